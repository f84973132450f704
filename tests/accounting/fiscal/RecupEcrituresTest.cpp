// The frame of the fillers on the small dossier of FixtureRecup: the model chosen, the copy
// rebuilt (and kept on failure), the registry, an upgrade script naming a filler, and the rows of
// the six ledger fillers.
#include "FixtureRecup.h"

#include "accounting/fiscal/U_RecupEcritures.h"
#include "data/U_UtilsDiversRequetes.h"
#include "environment/miseajour/U_MAJBase.h"
#include "foundation/noyau/U_Executer.h"
#include "tests/support/BasesFamilles.h"

namespace {

const QString kEntete2053 = QStringLiteral(
    "Merci d'utiliser le bouton Détail des produits et charges exceptionnels,en interaction du cerfa "
    "2053#(Libellé) "
    "LIBELLE TEXT(90);(Charges exceptionnelles) CE DOUBLE;(Produits exceptionnels) PE DOUBLE|(Récup. détail) "
    "TRecup2053Detail;(Récup. solde) TRecup2053Soldes");
const QString kEntete2035 =
    QStringLiteral("Aide#(Libellé) LIBELLE TEXT(120);(Montant) MONTANT DOUBLE|(Récup.) TRecup2035ADET1");

QStringList avecEntete(const QString& entete, std::initializer_list<const char*> lignes) {
    QStringList r{entete};
    for (const char* l : lignes)
        r << QString::fromUtf8(l);
    return r;
}

} // namespace

class RecupEcritures : public FixtureRecup {};

TEST_F(RecupEcritures, LignesDesSixRemplisseurs) {
    for (const char* nom : {"2053_DET1-1", "2035A_DET1-1", "2035A_DET2-1", "2035B_DET1-1", "2035B_DET2-1"})
        modele(QString::fromLatin1(nom),
               (QString::fromLatin1(nom).startsWith(u"2053") ? kEntete2053 : kEntete2035) +
                   QStringLiteral("\r\n"));
    const struct {
        const char* classe;
        const char* detail;
        double dateFin;
        QStringList attendu;
    } cas[] = {
        {"TRecup2053Detail", "2053_DET1-1", 0,
         avecEntete(kEntete2053,
                    {"Cession;300;0,00;", "Amende  pénalité;1234,5;0,00;", "Annulation;-200;0,00;",
                     "Les deux;50;0,00;", "Novembre;10;0,00;", "Produit;0,00;500;",
                     "Produit et débit;0,00;40;", "Crédit;0,00;100;", "Débit;0,00;-100;"})},
        // An end date before the exercise end stops the lines there.
        {"TRecup2053Detail", "2053_DET1-1", jour(2025, 10, 31),
         avecEntete(kEntete2053, {"Cession;300;0,00;", "Amende  pénalité;1234,5;0,00;",
                                  "Annulation;-200;0,00;", "Les deux;50;0,00;", "Produit;0,00;500;",
                                  "Produit et débit;0,00;40;", "Crédit;0,00;100;", "Débit;0,00;-100;"})},
        {"TRecup2053Soldes", "2053_DET1-1", 0,
         avecEntete(kEntete2053, {"61000000 - Sous-traitance;300;0,00;", "67100000 - Pénalités;1064,5;0,00;",
                                  "77100000 - Produits exceptionnels;0,00;530;",
                                  "77200000 - Produits antérieurs;0,00;0;"})},
        {"TRecup2035ADet1", "2035A_DET1-1", 0,
         avecEntete(kEntete2035, {"75800000 - Divers;120,25;", "77100000 - Produit;500;",
                                  "77100000 - Produit et débit;40;", "77200000 - Crédit;100;",
                                  "77200000 - Débit;-100;", "79700000 - Transfert;70;"})},
        {"TRecup2035ADet2", "2035A_DET2-1", 0,
         avecEntete(kEntete2035, {"65400000 - Perte;45;", "67100000 - Amende  pénalité;1234,5;",
                                  "67100000 - Annulation;-200;", "67100000 - Les deux;50;",
                                  "67100000 - Novembre;10;", "67400000 - Hors racine;99;"})},
        {"TRecup2035BDet1", "2035B_DET1-1", 0,
         avecEntete(kEntete2035, {"79100000 - Transfert B;25;", "80100000 - Produit B;15;"})},
        {"TRecup2035BDet2", "2035B_DET2-1", 0,
         avecEntete(kEntete2035, {"64890000 - Charge B;-35;", "80500000 - Charge N;12;"})},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.classe);
        etat(2025, c.dateFin);
        executer(QString::fromLatin1(c.classe));
        EXPECT_EQ(lignes(copie(QString::fromLatin1(c.detail))), c.attendu);
    }
}

TEST_F(RecupEcritures, ModeleChoisiOuMessage) {
    const QString nom = QStringLiteral("2035B_DET1-1");
    const QString lignesB = QStringLiteral("79100000 - Transfert B;25;|80100000 - Produit B;15;");
    etat(2025);
    EXPECT_EQ(test::messageEGestion([] { executer(QStringLiteral("TRecup2035BDet1")); }),
              QStringLiteral("Etat \"2035B_DET1-1\": Fichier non trouvé !"));
    EXPECT_FALSE(QFile::exists(copie(nom)));
    // The annexes name the vintage model they looked for.
    DataModuleBDDGuideRev().OuvrirDossier();
    const QString modeleAnnexe = RepEtat + QStringLiteral("/2025/CA18CHAPAY_DET1-1.det");
    EXPECT_EQ(test::messageEGestion(
                  [] { executer(QStringLiteral("TRecupAnnexeCAP"), QStringLiteral("2025;31/12/2025")); }),
              QStringLiteral("Etat \"CA18CHAPAY_DET1-1\": Fichier \"%1\" non trouvé !").arg(modeleAnnexe));

    modele(nom, QStringLiteral("Millésime#(L) L TEXT(10);(M) M DOUBLE\r\nligne du modèle;1;\r\n"));
    executer(QStringLiteral("TRecup2035BDet1"));
    EXPECT_EQ(lignes(copie(nom)).join(u'|'),
              QStringLiteral("Millésime#(L) L TEXT(10);(M) M DOUBLE|ligne du modèle;1;|") + lignesB);
    // The personal model wins, found in another letter case; the copy already there in another
    // letter case is the one replaced.
    QFile::rename(copie(nom), RepertoireDossierCourant() + QStringLiteral("/2035b_det1-1_2025.DET"));
    QDir().mkpath(RepEtat + QStringLiteral("/PERS"));
    ecrire(RepEtat + QStringLiteral("/PERS/2035b_DET1-1.DET"),
           UnicodeVersAnsi(QStringLiteral("Personnel#(L) L TEXT(10)\r\n")));
    executer(QStringLiteral("TRecup2035BDet1"));
    const QStringList copies =
        QDir(RepertoireDossierCourant()).entryList({QStringLiteral("*.det")}, QDir::Files);
    ASSERT_EQ(copies, QStringList{QStringLiteral("2035b_det1-1_2025.DET")});
    EXPECT_EQ(lignes(RepertoireDossierCourant() + u'/' + copies.first()).join(u'|'),
              QStringLiteral("Personnel#(L) L TEXT(10)|") + lignesB);
}

// Each run starts again from the model; the model's encoding and bytes are kept; a failure leaves
// the previous copy, with what the user keyed, as it was.
TEST_F(RecupEcritures, CopieRefaiteOuGardee) {
    const QString nom = QStringLiteral("2053_DET1-1");
    etat(2025);
    // UTF-8 with its mark, and a model row with a "é" the copy keeps.
    ecrire(RepEtat + QStringLiteral("/2025/2053_DET1-1.det"),
           QByteArray("\xEF\xBB\xBF") + (kEntete2053 + QStringLiteral("\r\nModèle;1;0,00;\r\n")).toUtf8());
    executer(QStringLiteral("TRecup2053Soldes"));
    const QByteArray premier = test::lireFichier(copie(nom));
    EXPECT_TRUE(premier.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(premier.endsWith("77200000 - Produits antérieurs;0,00;0;\r\n")) << premier.constData();
    EXPECT_TRUE(premier.contains(QStringLiteral("\r\nModèle;1;0,00;\r\n61000000").toUtf8()));
    // The rebuilt copy keeps the permissions of the one it replaces, whatever they are.
    for (const QFileDevice::Permissions droits :
         {QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup,
          QFileDevice::ReadOwner | QFileDevice::WriteOwner}) {
        ASSERT_TRUE(QFile::setPermissions(copie(nom), droits));
        executer(QStringLiteral("TRecup2053Soldes"));
        EXPECT_EQ(test::lireFichier(copie(nom)), premier);
        EXPECT_EQ(QFile::permissions(copie(nom)) & 0x7077, droits) << int(droits); // owner, group, others
    }

    // No line in the period: the copy is the model, byte for byte (Windows-1252, 0xE9 kept).
    const QByteArray modeleAnsi =
        UnicodeVersAnsi(QStringLiteral("En-tête#(L) LIBELLE TEXT(120);(M) MONTANT DOUBLE\r\n"));
    ecrire(RepEtat + QStringLiteral("/2025/2035B_DET1-1.det"), modeleAnsi);
    etat(2025, jour(2025, 1, 31));
    executer(QStringLiteral("TRecup2035BDet1"));
    EXPECT_EQ(test::lireFichier(copie(QStringLiteral("2035B_DET1-1"))), modeleAnsi);

    // The user's rows stay when the filling fails.
    const QByteArray saisi =
        UnicodeVersAnsi(QString(kEntete2053 + QStringLiteral("\r\nSaisi à la main;12;0,00;\r\n")));
    ecrire(copie(nom), saisi);
    // The filling fails on a base that lost its entries table (a damaged base).
    ExecuterSQL(QStringLiteral("DB_D_COMPTA"), QStringLiteral("DROP TABLE ECRITURE"));
    EXPECT_ANY_THROW(executer(QStringLiteral("TRecup2053Detail")));
    EXPECT_EQ(test::lireFichier(copie(nom)), saisi);
    EXPECT_EQ(
        QDir(RepertoireDossierCourant()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")),
        QStringList());
}

TEST_F(RecupEcritures, RegistreEtContexte) {
    const QStringList attendus = {QStringLiteral("TRecupAnnexeCCA"),  QStringLiteral("TRecupAnnexePCA"),
                                  QStringLiteral("TRecupAnnexeCAP"),  QStringLiteral("TRecupAnnexePAR"),
                                  QStringLiteral("TRecup2053Detail"), QStringLiteral("TRecup2053Soldes"),
                                  QStringLiteral("TValid2079CICE1"),  QStringLiteral("TValid2079CICE2"),
                                  QStringLiteral("TValid2079CICE3"),  QStringLiteral("TValid2079CICE4"),
                                  QStringLiteral("TRecup2035ADet1"),  QStringLiteral("TRecup2035ADet2"),
                                  QStringLiteral("TRecup2035BDet1"),  QStringLiteral("TRecup2035BDet2")};
    QStringList enregistres;
    for (const QString& n : ClassesExecuter().Noms())
        if (n.startsWith(QStringLiteral("TRecup")) || n.startsWith(QStringLiteral("TValid")))
            enregistres << n;
    EXPECT_EQ(enregistres, attendus);
    for (const char* base :
         {"TRecup2053", "TRecup2035A", "TRecupAnnexeORI", "TRecupAnnexeCAP_PAR", "TCalculDetailPointDet"})
        EXPECT_FALSE(ClassesExecuter().Existe(QString::fromLatin1(base))) << base;
    EXPECT_NE(dynamic_cast<TRecup2035ADet1*>(CreerExecuter(QStringLiteral("TRECUP2035ADET1")).get()),
              nullptr);
    EXPECT_EQ(CreerExecuter(QStringLiteral("TRecup2035ADet9")), nullptr);

    // Without a statement context the ledger fillers and the checks refuse to run.
    modele(QStringLiteral("2035A_DET1-1"), kEntete2035);
    for (const char* nom : {"TRecup2035ADet1", "TValid2079CICE1"})
        EXPECT_EQ(test::messageEGestion([&] { executer(QString::fromLatin1(nom)); }),
                  QStringLiteral("Aucun état n'est en cours de préparation : récupération impossible !"))
            << nom;
    EXPECT_FALSE(QFile::exists(copie(QStringLiteral("2035A_DET1-1"))));

    // The plaquette module finds a numbered grouping under its generic code.
    TDataModuleBDDPlaq& plaquette = DataModuleBDDPlaq();
    plaquette.OuvrirCommun();
    TZuvTable* t = plaquette.TrouverTableRegroupement(QStringLiteral("ACT°012"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->FieldByName(QStringLiteral("REG_CODE"))->AsString(), QStringLiteral("ACT#"));
}

// An "EXE=" line of an upgrade script runs a filler (its name in another letter case); a filler
// that fails there, or a name that is none, is written to the error log and the script goes on.
TEST_F(RecupEcritures, LigneEXEDUnScriptDeMiseAJour) {
    modele(QStringLiteral("2035B_DET2-1"), kEntete2035);
    etat(2025);
    const QString rep = dossier.fichier(QStringLiteral("maj"));
    QDir().mkpath(rep);
    // A review commons base of its own at version 1, upgraded by a script of that family.
    test::creerBaseFamille(QStringLiteral("C_REVISION"), rep + QStringLiteral("/C_REVISION.MDB"))
        .executer(QStringLiteral("UPDATE VERSION SET VER_NUM = 1"));
    ecrire(
        cabinet.repBase + QStringLiteral("/DB_C_REVISION.ver"),
        QByteArray("C_REVISION=2\r\n#2\r\nEXE=trecup2035bdet2\r\nEXE=TRecupAnnexeCAP\r\nEXE=TRecup2035\r\n"));
    TMiseAJourBase maj;
    maj.Emplacement = EmplacementBase(rep + QStringLiteral("/C_REVISION.MDB"));
    maj.Donnees = cabinet.repBase + QStringLiteral("/donnees.ver");
    maj.CurrVer = 1;
    maj.Executer();
    EXPECT_EQ(lignes(copie(QStringLiteral("2035B_DET2-1"))),
              avecEntete(kEntete2035, {"64890000 - Charge B;-35;", "80500000 - Charge N;12;"}));
    const QString j = journal();
    EXPECT_TRUE(j.contains(QStringLiteral("Récupération impossible. ORI non installés !")))
        << j.toStdString();
    EXPECT_TRUE(j.contains(QStringLiteral("TraitementCmdExec : Classe non trouvée \"TRecup2035\"")))
        << j.toStdString();
}
