// The steps that bring a dossier's tax-form detail files to a new year's layout: the column
// alignment on the model, the rate columns, header replacements, removed lines, renamed and
// deleted files.
#include "FixtureFiscal.h"
#include "accounting/fiscal/U_FichierDetail.h"
#include "tests/support/Dossiers.h"
#include "upgrade/fiscal/U_EtapesDetail.h"

namespace {

QStringList lignes(std::initializer_list<const char*> l) {
    QStringList r;
    for (const char* c : l)
        r << QString::fromUtf8(c);
    return r;
}

const char* const kModele =
    "Aide#(Num) NUM TEXT(3);(Adresse) ADR TEXT(80);(Ville) VIL TEXT(50)|(Récup.) TRecup2072DetailIM";

} // namespace

TEST(LignesDetail, AlignementSurLeModele) {
    struct Cas {
        const char* nom;
        QStringList avant;
        bool change;
        QStringList apres;
    };
    const QString modele = QString::fromUtf8(kModele);
    const Cas cas[] = {
        // Same columns in another order: the model's header, each value kept under its column.
        {"ordre",
         lignes({"Aide#(Ville) VIL TEXT(50);(Num) num TEXT(3);(Adresse) ADR TEXT(80)", "Paris;1;rue",
                 "Lyon;2;"}),
         true, QStringList{modele} + lignes({"1;rue;Paris;", "2;;Lyon;"})},
        // One column fewer, rows as wide as their header: rewritten in the model's order.
        {"moins", lignes({"Aide#(Num) NUM TEXT(3);(Ville) VIL TEXT(50)", "1;Paris", "2"}), true,
         QStringList{modele} + lignes({"1;;Paris;", "2;;;"})},
        // A renamed column, rows as wide as the model: the header changes, the rows stay.
        {"renommee",
         lignes({"Aide#(Num) NUM TEXT(3);(Adr) ADRESSE TEXT(80);(Ville) VIL TEXT(50)", "1;rue;Paris"}), true,
         QStringList{modele} + lignes({"1;rue;Paris"})},
        // Rows already as wide as the model under an old header; no row at all.
        {"large", lignes({"Aide#(Num) NUM TEXT(3);(Ville) VIL TEXT(50)", "1;rue;Paris"}), true,
         QStringList{modele} + lignes({"1;rue;Paris"})},
        {"vide", lignes({"Aide#(Num) NUM TEXT(3);(Ville) VIL TEXT(50)", "  "}), true,
         QStringList{modele} + lignes({"  "})},
        // Aligned (names compare without regard to case): nothing changes.
        {"aligne", lignes({"Autre aide#(N) num TEXT(3);(A) adr TEXT(80);(V) Vil TEXT(50)", "1;a;b"}), false,
         lignes({"Autre aide#(N) num TEXT(3);(A) adr TEXT(80);(V) Vil TEXT(50)", "1;a;b"})},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        QStringList l = c.avant;
        EXPECT_EQ(AlignerSurModele(modele, l, QStringLiteral("/d/f.det")), c.change);
        EXPECT_EQ(l, c.apres);
    }
    // A first row as wide as neither header: the file is left to the user.
    QStringList l = lignes({"Aide#(Num) NUM TEXT(3);(Ville) VIL TEXT(50)", "1;2;3;4"});
    try {
        AlignerSurModele(modele, l, QStringLiteral("/d/2072C4_DET2-1_2011.det"));
        ADD_FAILURE();
    } catch (const EGestion& e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("Le fichier \"/d/2072C4_DET2-1_2011.det\" comporte trop de différence pour être "
                           "mis à jour !"));
    }
}

TEST(LignesDetail, ColonnesDeTaux) {
    const QStringList avant =
        lignes({"Aide#(Code) A TEXT(3);(Lib) B TEXT(20);(Taux 1) AUT1 DOUBLE;(Taux n°5) AUT2 DOUBLE;"
                "(Total) T DOUBLE",
                "A;B;1;2", "A;B;1;2;X", ";B;1;2", "A;B", "A;B;1;2;  "});
    QStringList l = avant;
    ASSERT_TRUE(AjouterColonnesTaux(l));
    EXPECT_EQ(
        l,
        lignes(
            {"Aide#(Code) A TEXT(3);(Lib) B TEXT(20);(Taux 1) AUT1 DOUBLE;(Taux n°5) AUT2 DOUBLE;(Taux n°6) "
             "AUT3 DOUBLE;(Taux n°7) AUT4 DOUBLE;(Total) T DOUBLE",
             "A;B;1;2;0;0", "A;B;1;2;0;0;X", ";B;1;2;0;0", "A;B;;;0;0", "A;B;1;2;0;0"}));
    // Already there, or no second rate column: nothing changes.
    QStringList deja = l;
    EXPECT_FALSE(AjouterColonnesTaux(deja));
    EXPECT_EQ(deja, l);
    QStringList sans = lignes({"Aide#(Code) A TEXT(3);(Taux) AUT1 DOUBLE;", "A;1"});
    EXPECT_FALSE(AjouterColonnesTaux(sans));
    EXPECT_EQ(sans, lignes({"Aide#(Code) A TEXT(3);(Taux) AUT1 DOUBLE;", "A;1"}));
}

class Detail : public FixtureFiscal {
protected:
    QString chemin(const QString& nom) const { return repertoireDossier() + u'/' + nom; }
    // A detail file written in Windows-1252 with CR LF.
    static void ecrire(const QString& chemin, const QStringList& l) {
        QDir().mkpath(QFileInfo(chemin).path());
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(EncoderFichierDetail(TFichierDetail{TEncodageDetail::Ansi, l}));
    }
    static QStringList lire(const QString& chemin) { return LireFichierDetail(chemin).Lignes; }
};

// The four 2011 files of the 2072 in their order: a reordered header and a missing column are
// aligned on their models, found under RepEtat written with "\"; a file whose rows fit neither
// header ends the step at that file with its full path, later files left as they were.
TEST_F(Detail, Alignement2072) {
    const QString modeles = dossier.fichier(QStringLiteral("Etats/2011"));
    ecrire(modeles + QStringLiteral("/2072C4_DET1-1.det"), {QString::fromUtf8(kModele)});
    ecrire(modeles + QStringLiteral("/2072S3_DET1-1.DET"), {QString::fromUtf8(kModele)});
    ecrire(modeles + QStringLiteral("/2072S3_DET2-1.det"), {QString::fromUtf8(kModele)});
    RepEtat = QString(RepEtat).replace(u'/', u'\\');
    ecrire(chemin(QStringLiteral("2072C4_DET1-1_2011.det")),
           lignes({"Aide#(Num) NUM TEXT(3);(Ville) VIL TEXT(50)", "1;Évry"}));
    ecrire(chemin(QStringLiteral("2072s3_det1-1_2011.DET")),
           lignes({"Aide#(Ville) VIL TEXT(50);(Num) NUM TEXT(3);(Adresse) ADR TEXT(80)", "Paris;1;rue"}));
    ASSERT_TRUE(executerEtape(QStringLiteral("TMaj2072DET"), compta));
    EXPECT_EQ(lire(chemin(QStringLiteral("2072C4_DET1-1_2011.det"))),
              QStringList{QString::fromUtf8(kModele)} + lignes({"1;;Évry;"}));
    EXPECT_EQ(lire(chemin(QStringLiteral("2072s3_det1-1_2011.DET"))),
              QStringList{QString::fromUtf8(kModele)} + lignes({"1;rue;Paris;"}));
    EXPECT_EQ(test::lireFichier(chemin(QStringLiteral("2072C4_DET1-1_2011.det"))).right(10),
              QByteArray("1;;\xC9vry;\r\n"));

    ecrire(modeles + QStringLiteral("/2072C4_DET2-1.det"), {QString::fromUtf8(kModele)});
    ecrire(chemin(QStringLiteral("2072C4_DET2-1_2011.det")),
           lignes({"Aide#(Num) NUM TEXT(3);(Ville) VIL TEXT(50)", "1;2;3;4"}));
    const QStringList s3 = lignes({"Aide#(Num) NUM TEXT(3);(Ville) VIL TEXT(50)", "2;Lyon"});
    ecrire(chemin(QStringLiteral("2072S3_DET2-1_2011.det")), s3);
    try {
        executerEtape(QStringLiteral("TMaj2072DET"), compta);
        ADD_FAILURE();
    } catch (const EGestion& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Le fichier \"%1\" comporte trop de différence pour être mis à jour !")
                      .arg(chemin(QStringLiteral("2072C4_DET2-1_2011.det"))));
    }
    EXPECT_EQ(lire(chemin(QStringLiteral("2072S3_DET2-1_2011.det"))), s3);
}

// Header replacements keep the rows and write Windows-1252 bytes with CR LF; the reserved-words
// headers are replaced for 2016 to 2019 and not 2020; an empty file gets the header alone.
TEST_F(Detail, RemplacementsDEntete) {
    struct Cas {
        const char* etape;
        const char* fichier;
        const QString* entete; // nullptr: left as it was
    };
    const Cas cas[] = {
        {"TMaj2053DET", "2053_DET1-1_2017.det", &EntetesDetail::Detail2053},
        {"TMaj2035A", "2035A_DET1-1_2017.det", &EntetesDetail::Detail2035A1},
        {"TMaj2035A", "2035a_det2-1_2017.det", &EntetesDetail::Detail2035A2},
        {"TMajChangeNomChamp2072C3_DET", "2072C3_DET1-1_2018.det", &EntetesDetail::Immeubles2072C3},
        {"TMajChangeNomChamp2072C3_DET", "2072S3_DET1-1_2016.det", &EntetesDetail::Immeubles2072S3},
        {"TMajGestionMotsReserves_DET", "2083M3_DET1-1_2016.det", &EntetesDetail::Detail2083M3},
        {"TMajGestionMotsReserves_DET", "2083M4_DET1-1_2019.det", &EntetesDetail::Detail2083M4},
        {"TMajGestionMotsReserves_DET", "2083M5_DET1-1_2017.det", &EntetesDetail::Detail2083M5},
        {"TMajGestionMotsReserves_DET", "2083M4_DET1-1_2020.det", nullptr},
    };
    const QStringList avant = lignes({"Ancienne aide#(L) LIB TEXT(9)", "Réparations;12,5;", "Dons;3"});
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.fichier);
        const QString f = chemin(QString::fromLatin1(c.fichier));
        ecrire(f, avant);
        ASSERT_TRUE(executerEtape(QString::fromLatin1(c.etape), compta));
        EXPECT_EQ(lire(f), c.entete ? QStringList{*c.entete} + avant.mid(1) : avant);
    }
    EXPECT_TRUE(test::lireFichier(chemin(QStringLiteral("2053_DET1-1_2017.det")))
                    .startsWith("Merci d'utiliser le bouton D\xE9tail des produits"));
    EXPECT_TRUE(test::lireFichier(chemin(QStringLiteral("2053_DET1-1_2017.det"))).endsWith("\r\nDons;3\r\n"));
    QFile(chemin(QStringLiteral("2053_DET1-1_2017.det"))).resize(0);
    ASSERT_TRUE(executerEtape(QStringLiteral("TMaj2053DET"), compta));
    EXPECT_EQ(lire(chemin(QStringLiteral("2053_DET1-1_2017.det"))), QStringList{EntetesDetail::Detail2053});
}

// Rate columns in the files of the three masks (any letter case), once.
TEST_F(Detail, ColonnesDeTauxDesCentresDeGestion) {
    const QStringList avant =
        lignes({"A#(C) A TEXT(3);(L) B TEXT(9);(T1) AUT1 DOUBLE;(T5) AUT2 DOUBLE;", "A;B;1;2"});
    const QStringList apres =
        lignes({"A#(C) A TEXT(3);(L) B TEXT(9);(T1) AUT1 DOUBLE;(T5) AUT2 DOUBLE;(Taux n°6) AUT3 "
                "DOUBLE;(Taux n°7) AUT4 DOUBLE;",
                "A;B;1;2;0;0"});
    for (const char* f : {"OGBA03_DET1-1_2014.DET", "ogbic03_det2-1_2014.det", "OGBNC05_DET3-2_2014.det",
                          "OGBA03_DET1-1_2015.det"})
        ecrire(chemin(QString::fromLatin1(f)), avant);
    for (int passage = 0; passage < 2; ++passage) {
        ASSERT_TRUE(executerEtape(QStringLiteral("TMajOG_DET"), compta));
        for (const char* f : {"OGBA03_DET1-1_2014.DET", "ogbic03_det2-1_2014.det", "OGBNC05_DET3-2_2014.det"})
            EXPECT_EQ(lire(chemin(QString::fromLatin1(f))), apres) << f;
        EXPECT_EQ(lire(chemin(QStringLiteral("OGBA03_DET1-1_2015.det"))), avant);
    }
}

// Lines removed from the 2033-B files only when their first field is exactly the label.
TEST_F(Detail, LignesRetirees2033B) {
    ecrire(chemin(QStringLiteral("2033B_DET2-1_2019.det")),
           lignes({"A#(L) LIB TEXT(90);(M) MT DOUBLE", "AUT-Réintégrations diverses;100",
                   "AUT-Réintégrations diverses ;200", "Autres;AUT-Réintégrations diverses"}));
    ASSERT_TRUE(executerEtape(QStringLiteral("TMaj2033B_DET2_1"), compta));
    EXPECT_EQ(lire(chemin(QStringLiteral("2033B_DET2-1_2019.det"))),
              lignes({"A#(L) LIB TEXT(90);(M) MT DOUBLE", "AUT-Réintégrations diverses ;200",
                      "Autres;AUT-Réintégrations diverses"}));
}

// The 2021 file of the 2072 C10 goes when its first row holds 38 ";", and only then.
TEST_F(Detail, Suppression2072C10) {
    struct Cas {
        QStringList contenu;
        bool supprime;
    };
    const Cas cas[] = {{{QStringLiteral("E"), QString(37, u';')}, false},
                       {{QStringLiteral("E"), QStringLiteral("a") + QString(38, u';')}, true},
                       {{QStringLiteral("E"), QString(39, u';')}, false},
                       {{QString(38, u';')}, false}};
    const QString f = chemin(QStringLiteral("2072C10_DET1-1_2021.det"));
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.contenu.join(u'|').toStdString());
        ecrire(f, c.contenu);
        ASSERT_TRUE(executerEtape(QStringLiteral("TMajSupp2072C10"), compta));
        EXPECT_EQ(QFile::exists(f), !c.supprime);
    }
    EXPECT_NO_THROW(executerEtape(QStringLiteral("TMajSupp2072C10"), compta));
}

// The 2008 models of the OG 56 detail 3 go; the dossier's detail 3 takes the place of detail 2.
TEST_F(Detail, Renommage0G56) {
    const QString modeles = dossier.fichier(QStringLiteral("Etats/2008"));
    ecrire(modeles + QStringLiteral("/og56_det3-1.det"), lignes({"m"}));
    ecrire(modeles + QStringLiteral("/OG56_DET3-1.CDE"), lignes({"m"}));
    ecrire(chemin(QStringLiteral("OG56_DET2-1_2008.det")), lignes({"deux"}));
    ecrire(chemin(QStringLiteral("OG56_DET3-1_2008.det")), lignes({"trois"}));
    ASSERT_TRUE(executerEtape(QStringLiteral("TMajCdeOG56"), compta));
    EXPECT_FALSE(QFile::exists(modeles + QStringLiteral("/og56_det3-1.det")));
    EXPECT_FALSE(QFile::exists(modeles + QStringLiteral("/OG56_DET3-1.CDE")));
    EXPECT_FALSE(QFile::exists(chemin(QStringLiteral("OG56_DET3-1_2008.det"))));
    EXPECT_EQ(lire(chemin(QStringLiteral("OG56_DET2-1_2008.det"))), lignes({"trois"}));
    EXPECT_NO_THROW(executerEtape(QStringLiteral("TMajCdeOG56"), compta));
}
