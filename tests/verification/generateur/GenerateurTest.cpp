// The demo firm generator: a generated firm opens through the commons and the accounting data
// module, and the verification run finds exactly the faults it planted.
#include "data/U_EnregistrementDonnees.h"
#include "generateur/BasesServeur.h"
#include "generateur/GenerateurCabinet.h"

#include "OutilGenerateur.h"
#include "ReferencesDossiers.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvTable.h"
#include "environment/configuration/U_ChargementEnvironnement.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_Cryptage.h"
#include "platform/CodePages.h"
#include "platform/DateJour.h"
#include "platform/Plateforme.h"
#include "platform/jet/JetStore.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Serveur.h"
#include "verification/U_VerificationDossiers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtCore/QSysInfo>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace generateur;

namespace {

QVariant valeur(const QString& base, const QString& sql, const QString& mdp = QString()) {
    return TJetStore(base, mdp).requete(sql).lignes.value(0).value(0);
}

// What the upgrade steps of the catalogue convert or read in the generated firm, table by table:
// the rows of a query ("value|value|...", NULL as empty) as the generator writes them.
struct TLignesEtapes {
    const char* famille; // "C_PAIE" (the firm's payroll commons) or "D_COMPTA" (dossier 0001)
    const char* table;
    const char* colonnes;
    const char* suite; // condition and order
    std::vector<const char*> lignes;
    bool copieWeb; // the dossier's web copy holds the same rows
};
const TLignesEtapes kLignesEtapes[] = {
    // Grids: the firm's copy of the reference grid, and its own by months of seniority and age
    // with bounds of the former convention, not yet marked as converted.
    {"C_PAIE",
     "GRILLE",
     "GRI_CODE, GRI_REF_VAL_E1, GRI_REF_VAL_E2, GRI_TYPE_SORTIE",
     "ORDER BY GRI_CODE",
     {"GENGR1|ANC||1", "GENGRC|MOISANCIEN|AGE|1"},
     false},
    {"C_PAIE",
     "LIGNE_GRILLE",
     "GRI_CODE, LGR_VAL_E1, LGR_VAL_E2",
     "ORDER BY LGR_CODE",
     {"GENGRC|0|", "GENGRC|12|", "GENGRC|36|50"},
     false},
    // Return labels: the firm's fund's, and URSSAF labels of a former layout.
    {"C_PAIE",
     "LIBELLE_DUCS",
     "TB_CODE, LD_CODE, LD_LIB",
     "ORDER BY TB_CODE, LD_CODE",
     {"GENURS|M01|Maladie", "GENURS|R01|Retraite", "URSSAF|100|CAS GENERAL", "URSSAF|999|CODE SUPPRIME"},
     false},
    // The firm's rubriques, one computed from elements 4 and 5 of variable 2551.
    {"C_PAIE",
     "RUBRIQUE",
     "RUB_CODE, RUB_FORMULE",
     "ORDER BY RUB_CODE",
     {"8210|V4[2551]*V5[2551]/100", "8220|F1[8220]"},
     false},
    {"C_PAIE",
     "LIGNE_RUBRIQUE",
     "RUB_CODE, LR_ORDRE, LR_F1, LR_R1, LR_E1",
     "ORDER BY RUB_CODE, LR_ORDRE",
     {"8210|1|V|2551|4", "8210|2|V|2551|5", "8220|1|F|8220|1"},
     false},
    // Reciprocal accounts, one without its counterpart's firm, and pointing details without their
    // account number, one on an account the dossier no longer holds.
    {"D_COMPTA",
     "COMPTE_RECIPROQUE",
     "CR_CODE, CR_NUM, CR_CAB_PARA",
     "ORDER BY CR_CODE",
     {"1|4511|", "2|4512|1"},
     false},
    {"D_COMPTA",
     "DETAIL_CR_POINTAGE",
     "CR_CODE, CR_NUM",
     "ORDER BY DCP_CODE",
     {"1|0", "1|0", "2|0", "9|0"},
     false},
    // Dividends paid before 2018, in 2018 at the former social levy rate, and in the exercise.
    {"D_COMPTA",
     "DIVIDENDE",
     "DIV_CODE, DIV_NBPART, DIV_PRVT_SOCIAUX",
     "ORDER BY DIV_CODE",
     {"1|1000|15.5", "2|1000|15.5", "3|1200|17.2"},
     true},
    // The closed exercise's supplier lines, lettered together.
    {"D_COMPTA",
     "HISTO_LIGNE_ECRITURE",
     "CPT_CODE, HLE_LET",
     "WHERE HLE_LET <> '' ORDER BY HLE_CODE",
     {"FGEN001|A", "FGEN001|A"},
     true},
};

// The private server's administrator connection.
void connecterAdmin(TZuvDataBase& admin, const test::ServeurMariaDB& s) {
    admin.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), QStringLiteral("%1:%2").arg(s.hote).arg(s.port),
                      s.motDePasse, QStringLiteral("mysql.MDB"), QString(), s.utilisateur);
}

QStringList lignesJet(const QString& base, const TLignesEtapes& t) {
    QStringList r;
    for (const QVariantList& l :
         TJetStore(base)
             .requete(QStringLiteral("SELECT %1 FROM %2 %3")
                          .arg(QLatin1String(t.colonnes), QLatin1String(t.table), QLatin1String(t.suite)))
             .lignes) {
        QStringList v;
        for (const QVariant& x : l)
            v << x.toString();
        r << v.join(u'|');
    }
    return r;
}
QStringList lignesServeur(TZuvDataBase& admin, const QString& schema, const TLignesEtapes& t) {
    QStringList colonnes;
    for (const QString& c : QString::fromLatin1(t.colonnes).split(QStringLiteral(", ")))
        colonnes << QStringLiteral("IFNULL(%1, '')").arg(c);
    QStringList r;
    admin.Moteur()->Executer(
        QStringLiteral("SELECT CONCAT_WS('|', %1) FROM %2.%3 %4")
            .arg(colonnes.join(QStringLiteral(", ")), schema, QLatin1String(t.table), QLatin1String(t.suite)),
        r);
    return r;
}
QStringList attendues(const TLignesEtapes& t) {
    QStringList r;
    for (const char* l : t.lignes)
        r << QString::fromUtf8(l);
    return r;
}

class Generateur : public ::testing::Test {
protected:
    void SetUp() override {
        EnregistrerCoucheDonnees();
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("generateur.rpt"), true));
        options.racine = dossier.fichier(QStringLiteral("cabinet"));
        contexte = ContexteGestion();
    }
    void TearDown() override {
        LibererDataModuleBDDCompta();
        LibererDataModuleBDDCommun();
        ViderReglagesEnvironnement();
        ContexteGestion() = contexte;
        FermerFichierErreurs();
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
        AnnulerFinApplication();
    }
    QString journal() const { return AnsiVersUnicode(test::lireFichier(NomFichierErreurs())); }
    // The firm's central tables on the private server, in a schema of this process named after
    // the prefix.
    test::ServeurMariaDB surServeur(const char* prefixe) {
        const test::ServeurMariaDB s = test::serveurMariaDB();
        options.serveurCentral = TConnexionMariaDB{s.socket, s.hote, s.utilisateur, s.motDePasse, s.port};
        options.schemaCentral =
            QStringLiteral("%1_%2").arg(QLatin1String(prefixe)).arg(QCoreApplication::applicationPid());
        return s;
    }

    test::DossierTemporaire dossier;
    TOptionsCabinet options;
    TContexteGestion contexte;
};

} // namespace

// A row written without a column its base defaults, as the upgrade steps write them: the
// generated base gives the column the firm's default, through the structure file the program
// reads (its DEFAUT column).
TEST(BasesGenerees, UneLigneEcriteSansSaColonneParDefautLaRecoit) {
    const struct {
        const char* famille;
        const char* insertion;
        const char* lecture;
        int attendu;
    } cas[] = {
        // A form value, written without its month (the 2036 carry-over's page count).
        {"D_COMPTA", "INSERT INTO EXTRA_COMPTABLE (EC_CODE, EC_V0) VALUES (\"365NBPAGE\", 1)",
         "SELECT EC_MOIS FROM EXTRA_COMPTABLE WHERE EC_CODE = \"365NBPAGE\"", 0},
        // An establishment's variable, written without an activity (the 2021 health-crisis
        // exemption's months).
        {"D_PAIE",
         "INSERT INTO VARIABLE(VAR_CODE, ETA_CODE, VAR_PERIODE, VAR_ELT_9, VAR_ELT_10) VALUES (2988, \"E1\", "
         "3, 1, 2)",
         "SELECT ACT_CODE FROM VARIABLE WHERE VAR_CODE = 2988", 0},
    };
    test::DossierTemporaire dossier;
    for (const auto& c : cas) {
        const QString famille = QString::fromLatin1(c.famille);
        TJetStore base = test::creerBaseFamille(famille, dossier.fichier(famille + QStringLiteral(".MDB")));
        base.executer(QString::fromLatin1(c.insertion));
        const QList<QVariantList> lignes = base.requete(QString::fromLatin1(c.lecture)).lignes;
        ASSERT_EQ(lignes.size(), 1) << c.famille;
        EXPECT_EQ(lignes[0].value(0), QVariant(c.attendu)) << c.famille;
    }
}

// The generator's columns are the verification's nineteen.
TEST(ColonnesGenerees, SontCellesDeLaVerification) {
    ASSERT_EQ(ColonnesGenerees().size(), ColonnesReference.size());
    for (size_t i = 0; i < ColonnesReference.size(); ++i) {
        const TColonneGeneree& g = ColonnesGenerees()[i];
        const TColonneReference& v = ColonnesReference[i];
        EXPECT_STREQ(g.base, v.base);
        EXPECT_STREQ(g.table, v.table);
        EXPECT_STREQ(g.colonne, v.colonne);
        EXPECT_EQ(g.numerique, v.numerique) << g.table;
        EXPECT_STREQ(g.compagnon ? g.compagnon : "", v.compagnon ? v.compagnon : "");
    }
}

// The commons connect from the generated environment file and open for the firm and its
// administrator, the accounting commons open and a dossier opens.
TEST_F(Generateur, CabinetOuvertParLesCommunsEtLaCompta) {
    const TCabinetGenere c = GenererCabinet(options);
    ASSERT_EQ(c.codesDossiers,
              (QStringList{QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003")}));
    EXPECT_TRUE(QFileInfo::exists(c.repCompta + QStringLiteral("/10001/D_REVISION.MDB")));

    AjouterParametre(QStringLiteral("/FICHIERCONFIG=") + c.fichierConfiguration);
    TDataModuleBDDCommun& m = DataModuleBDDCommun();
    m.InitialiserCommun();
    ASSERT_TRUE(m.DatabaseC_COMMUN.Connected());
    EXPECT_TRUE(m.DatabaseTEMP.Connected());
    EXPECT_EQ(RepCommun, c.repCommun);
    EXPECT_EQ(RepCompta, c.repCompta);
    EXPECT_TRUE(m.AdminExiste());

    TAttente attente;
    m.OuvrirCommunGeneral(c.codeCabinet, QStringLiteral("ADMIN"), aCompta, &attente);
    EXPECT_TRUE(m.CommunValide);
    EXPECT_EQ(m.EnregCabinet().CAB_TYPE, u'E');
    EXPECT_EQ(m.EnregCabinet().CAB_RS, options.raisonSociale);
    EXPECT_EQ(m.NbCollaborateurs, 1);
    EXPECT_EQ(m.kbmMemTableFONCTION.RecordCount(), 5);
    EXPECT_EQ(m.kbmMemTableDOSSIER_COLLABORATEUR_SECURITE.RecordCount(), 1);
    EXPECT_EQ(m.TableMENU_COMPLEMENTAIRE->RecordCount(), 1);
    m.InitialiserDossier(QStringLiteral("0002"));
    EXPECT_EQ(m.EnregDossier().DOS_RS, QStringLiteral("Dossier 0002"));
    EXPECT_GT(m.EnregDossier().DOS_FIN_EX0, m.EnregDossier().DOS_DEB_EX0);
    EXPECT_EQ(m.NbRacineReference, 5);

    TDataModuleBDDCompta& compta = DataModuleBDDCompta();
    compta.OuvrirCommun(false);
    ASSERT_TRUE(compta.DatabaseC_COMPTA.Connected());
    EXPECT_EQ(compta.CycleAutres(), QStringLiteral("K"));
    EXPECT_EQ(compta.TableCABINET_PARAMETRE()->RecordCount(), 1);

    ASSERT_TRUE(compta.OuvrirDossier(QStringLiteral("0002"))) << journal().toStdString();
    EXPECT_TRUE(compta.DossierValide());
    EXPECT_EQ(compta.TableJOURNAL()->RecordCount(), 4);
    // The dossier's parameters answer the management routines.
    EXPECT_EQ(compta.NbAnneesAnterieures(), 1);
    EXPECT_FALSE(GestionQuantites());
    EXPECT_EQ(ModeRapprochementBancaire(), 1);
    EXPECT_DOUBLE_EQ(PariteJour(QStringLiteral("USD"), false, DateEnJour(QDate(2025, 6, 1))), 1.1);
    compta.FermerDossier();
    // The upgrade scripts of the Base folder find every base up to date.
    EXPECT_FALSE(journal().contains(QStringLiteral("InitBDD"))) << journal().toStdString();
}

// The report of a verification run over the generated firm lists exactly the planted faults.
TEST_F(Generateur, LaVerificationTrouveLesAnomaliesPlantees) {
    options.nbDossiers = 4;
    options.referencesParColonne = 3;
    const TCabinetGenere c = GenererCabinet(options);
    EXPECT_EQ(c.anomalies.size(), 8);
    EXPECT_EQ(c.nbReferences, 4 * (19 * 3 + 2));

    TInstantaneYav yav;
    for (const TDocumentCentral& d : c.documentsCentraux)
        yav.Ajouter(d.adrCode, d.daaId);
    yav.MarquerCharge(true);
    QList<TDossierAVerifier> dossiers;
    for (const QString& code : c.codesDossiers)
        dossiers.append({code, code});
    TParametresVerification p;
    p.codeCabinet = c.codeCabinet;
    p.repCompta = c.repCompta;
    p.repTemporaire = c.repTemporaire;
    TVerificationDossiers v;
    v.VerifierDossiers(dossiers, yav, p);

    QStringList attendu = {QStringLiteral("***Liste des enregistrements en anomalie***")};
    for (const TReferenceFautive& f : c.anomalies) {
        const auto colonne =
            std::find_if(ColonnesReference.begin(), ColonnesReference.end(),
                         [&](const TColonneReference& r) { return f.table == QLatin1String(r.table); });
        ASSERT_NE(colonne, ColonnesReference.end());
        const TLigneReference l = LigneReference(*colonne, f.dossier, f.valeur, f.compagnon);
        attendu << (f.autreDossier.isEmpty() ? LigneNonReferencee(l) : LigneAutreDossier(l, f.autreDossier));
    }
    attendu << QStringLiteral("***8 Enregistrement trouvés***");
    EXPECT_EQ(v.ListeRapport, attendu);
    EXPECT_FALSE(journal().contains(QStringLiteral("RecupereLigneTable"))) << journal().toStdString();

    // The same options give the same firm, whatever the number of workers.
    TOptionsCabinet encore = options;
    encore.racine = dossier.fichier(QStringLiteral("encore"));
    encore.fils = 1;
    const TCabinetGenere d = GenererCabinet(encore);
    ASSERT_EQ(d.anomalies.size(), c.anomalies.size());
    for (qsizetype i = 0; i < c.anomalies.size(); ++i)
        EXPECT_EQ(d.anomalies[i].valeur + d.anomalies[i].table, c.anomalies[i].valeur + c.anomalies[i].table);
}

// Collaborators: none at all, or with their profiles, stored passwords and rights rows.
TEST_F(Generateur, Collaborateurs) {
    options.nbDossiers = 0;
    struct Cas {
        std::vector<TCollaborateurGenere> collaborateurs;
        QStringList droits; // COL_CODE/SECU_CODE/CAB_CODE of the rights rows
    };
    const Cas cas[] = {
        {{}, {}},
        {{{QStringLiteral("ADMIN"), QStringLiteral("adm"), QStringLiteral("ADMI")},
          {QStringLiteral("JD"), QStringLiteral("secret"), QStringLiteral("COMP"),
           QStringLiteral("Jean Dupont"), QStringLiteral("*")},
          {QStringLiteral("ZZ"), QStringLiteral("x"), QStringLiteral("AUDI")}},
         {QStringLiteral("ADMIN/ADMI/1"), QStringLiteral("JD/COMP/*"), QStringLiteral("ZZ/AUDI/1")}},
    };
    int n = 0;
    for (const Cas& k : cas) {
        SCOPED_TRACE(n);
        options.racine = dossier.fichier(QStringLiteral("c%1").arg(n++));
        options.collaborateurs = k.collaborateurs;
        const TCabinetGenere c = GenererCabinet(options);
        TJetStore s(c.repCommun + QStringLiteral("/C_COMMUN.MDB"));
        QStringList droits;
        for (const QVariantList& l :
             s
                 .requete(QStringLiteral(
                     "SELECT COL_CODE, SECU_CODE, CAB_CODE, DOS_CODE FROM DOSSIER_COLLABORATEUR_SECURITE "
                     "ORDER BY COL_CODE"))
                 .lignes) {
            droits << l[0].toString() + u'/' + l[1].toString() + u'/' + l[2].toString();
            EXPECT_EQ(l[3].toString(), QString()); // the firm's default rights: no dossier
        }
        EXPECT_EQ(droits, k.droits);
        EXPECT_EQ(s.requete(QStringLiteral("SELECT COUNT(*) FROM COLLABORATEUR")).lignes[0][0].toInt(),
                  int(k.collaborateurs.size()));
        for (const TCollaborateurGenere& col : k.collaborateurs) {
            const QString stocke =
                s.requete(QStringLiteral("SELECT COL_MDP FROM COLLABORATEUR WHERE COL_CODE = ?"), {col.code})
                    .lignes[0][0]
                    .toString();
            // The administrator's password is kept in the administrator form.
            EXPECT_EQ(stocke.left(1), col.code == u"ADMIN" ? QStringLiteral("$") : QStringLiteral("#"));
            EXPECT_EQ(DecrypterMotDePasse(stocke, CleMotDePasse()), col.motDePasse);
            // Every profile given exists.
            EXPECT_EQ(
                s.requete(QStringLiteral("SELECT COUNT(*) FROM SECURITE WHERE SECU_CODE = ?"), {col.securite})
                    .lignes[0][0]
                    .toInt(),
                1);
        }
    }
}

// Firm options: dossier passwords, the firm's PDF and central settings; and the refusals.
TEST_F(Generateur, OptionsDuCabinet) {
    options.nbDossiers = 2;
    options.referencesParColonne = 0;
    options.anomalies = false;
    options.motsDePasseDossiers.insert(QStringLiteral("0002"), QStringLiteral("SECRET"));
    options.protegerPdf = true;
    options.yavClient = QStringLiteral("O");
    options.codeCabinet = QStringLiteral("AB");
    const TCabinetGenere c = GenererCabinet(options);
    EXPECT_TRUE(c.anomalies.isEmpty());
    EXPECT_EQ(c.nbReferences, 0);
    const QString commun = c.repCommun + QStringLiteral("/C_COMMUN.MDB");
    // Without web copies, no dossier is published and no central client's file is written.
    EXPECT_EQ(valeur(commun, QStringLiteral("SELECT COUNT(*) FROM DOSSIER WHERE DOS_PUBLI_WEB")).toInt(), 0);
    EXPECT_TRUE(c.fichierYavClient.isEmpty());
    EXPECT_EQ(valeur(commun, QStringLiteral("SELECT CAB_PROTEGER_PDF FROM CABINET")).toBool(), true);
    EXPECT_EQ(valeur(commun, QStringLiteral("SELECT CAB_YAV_CLIENT FROM CABINET")).toString(),
              QStringLiteral("O"));
    EXPECT_EQ(
        DecrypterMotDePasse(
            valeur(commun, QStringLiteral("SELECT DOS_MDP FROM DOSSIER WHERE DOS_CODE = '0002'")).toString(),
            CleMotDePasse()),
        QStringLiteral("SECRET"));
    EXPECT_EQ(
        valeur(commun, QStringLiteral("SELECT DOS_MDP FROM DOSSIER WHERE DOS_CODE = '0001'")).toString(),
        QString());
    // A firm code of two characters: "AB 0002".
    const QString protegee = c.repCompta + QStringLiteral("/AB 0002/D_COMPTA.MDB");
    EXPECT_THROW(TJetStore{protegee}, EJetStore);
    EXPECT_EQ(DecrypterMotDePasse(valeur(protegee, QStringLiteral("SELECT PAR_MDP FROM PARAMETRE_COMPTA"),
                                         MotDePasseBaseJetDossier())
                                      .toString(),
                                  CleMotDePasse()),
              QStringLiteral("SECRET"));
    EXPECT_NO_THROW(TJetStore{c.repCompta + QStringLiteral("/AB 0001/D_COMPTA.MDB")});

    struct Refus {
        const char* cas;
        std::function<void(TOptionsCabinet&)> changer;
        const char* message;
    };
    const Refus refus[] = {
        {"type vide", [](TOptionsCabinet& o) { o.typeCabinet.clear(); },
         "Le type du cabinet (CAB_TYPE) ne peut pas être vide !"},
        {"type long", [](TOptionsCabinet& o) { o.typeCabinet = QStringLiteral("EC"); },
         "tient en un caractère"},
        // The firm code names folders: nothing that leaves the firm's folder.
        {"code chemin", [](TOptionsCabinet& o) { o.codeCabinet = QStringLiteral("../x"); },
         "Code cabinet invalide : \"../x\""},
        {"déjà là", [](TOptionsCabinet&) {}, "contient déjà un cabinet"},
        {"taille négative", [](TOptionsCabinet& o) { o.nbDossiers = -1; },
         "Les tailles du cabinet doivent être positives"},
        // The firm takes the place of a new or an empty folder, whole.
        {"répertoire non vide",
         [&](TOptionsCabinet& o) {
             o.racine = dossier.fichier(QStringLiteral("occupe"));
             dossier.ecrire(QStringLiteral("occupe/notes.txt"), QByteArray("x"));
         },
         "occupe\" n'est pas vide : le cabinet se génère dans un répertoire nouveau ou vide !"},
    };
    for (const Refus& r : refus) {
        SCOPED_TRACE(r.cas);
        TOptionsCabinet o = options;
        r.changer(o);
        try {
            GenererCabinet(o);
            ADD_FAILURE();
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(r.message))) << e.what();
        }
    }
}

// On the private MariaDB server: the central tables are loaded into the schema, the commons'
// central base connects to it from the generated environment file with the system account of
// the command line, and the snapshot taken there makes the run find the planted faults. Each
// dossier's web copy holds its chart and entry lines, the local keys in the "_MDB" columns.
TEST_F(Generateur, TablesCentralesSurMariaDB) {
    EXIGER_SERVEUR_MARIADB();
    const test::ServeurMariaDB s = surServeur("test_generateur");
    options.nbDossiers = 2;
    options.copieWeb = true;
    options.fichierYavClient = dossier.fichier(QStringLiteral("config/ombrisel/yavclient.json"));
    const TCabinetGenere c = GenererCabinet(options);
    EXPECT_EQ(c.schemaCentral, options.schemaCentral);
    // Every dossier is published, and the central client's file, asked for, names the server.
    EXPECT_EQ(
        valeur(c.repCommun + QStringLiteral("/C_COMMUN.MDB"),
               QStringLiteral("SELECT COUNT(*) FROM DOSSIER WHERE DOS_PUBLI_WEB AND NOT DOS_PUBLI_WEB_PAIE"))
            .toInt(),
        2);
    EXPECT_EQ(c.fichierYavClient, options.fichierYavClient);
    EXPECT_TRUE(test::lireFichier(c.fichierYavClient).contains("\"compteSysteme\""));
    {
        TZuvDataBase admin;
        connecterAdmin(admin, s);
        for (qsizetype i = 0; i < c.codesDossiers.size(); ++i) {
            const QString web = QStringLiteral("d_") + c.codesDossiers[i];
            TJetStore local(c.repertoiresDossiers[i] + QStringLiteral("/D_COMPTA.MDB"));
            auto lignesLocales = [&](const QString& sql) {
                QStringList r;
                for (const QVariantList& l : local.requete(sql).lignes) {
                    QStringList v;
                    for (const QVariant& x : l)
                        v << x.toString();
                    r << v.join(u'|');
                }
                return r;
            };
            QStringList lignesWeb, comptesWeb, ecrituresWeb;
            admin.Moteur()->Executer(
                QStringLiteral(
                    "SELECT CONCAT_WS('|', LE_CODE, LE_CODE_MDB, ECR_CODE, CPT_CODE, "
                    "CAST(IFNULL(LE_DEB_PIV, 0) * 100 AS SIGNED), CAST(IFNULL(LE_CRE_PIV, 0) * 100 "
                    "AS SIGNED)) FROM %1.LIGNE_ECRITURE ORDER BY LE_CODE")
                    .arg(web),
                lignesWeb);
            EXPECT_EQ(lignesWeb,
                      lignesLocales(QStringLiteral(
                          "SELECT LE_CODE, LE_CODE, ECR_CODE, CPT_CODE, CLNG(NZ(LE_DEB_PIV, 0) * "
                          "100), CLNG(NZ(LE_CRE_PIV, 0) * 100) FROM LIGNE_ECRITURE ORDER BY LE_CODE")));
            EXPECT_GT(lignesWeb.size(), 20);
            admin.Moteur()->Executer(
                QStringLiteral("SELECT CPT_CODE FROM %1.COMPTE ORDER BY CPT_CODE").arg(web), comptesWeb);
            EXPECT_EQ(comptesWeb,
                      lignesLocales(QStringLiteral("SELECT CPT_CODE FROM COMPTE ORDER BY CPT_CODE")));
            admin.Moteur()->Executer(
                QStringLiteral("SELECT COUNT(*) FROM %1.ECRITURE WHERE ECR_CODE_MDB = ECR_CODE").arg(web),
                ecrituresWeb);
            EXPECT_EQ(ecrituresWeb, lignesLocales(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")));
            // The tables keyed otherwise than by a counter are published too: the review cycles'
            // documents made from models, and the archive of the exercise before.
            QStringList modelesWeb, archivesWeb;
            admin.Moteur()->Executer(
                QStringLiteral("SELECT CONCAT_WS('|', CYC_CODE, DAA_ID_MODELE, NOM_ORIGINE, DAA_ID_DOCUMENT) "
                               "FROM %1.CORRESP_MODELES_CYCLES ORDER BY DAA_ID_MODELE")
                    .arg(web),
                modelesWeb);
            EXPECT_FALSE(modelesWeb.isEmpty());
            EXPECT_EQ(modelesWeb, lignesLocales(QStringLiteral(
                                      "SELECT CYC_CODE, DAA_ID_MODELE, NOM_ORIGINE, DAA_ID_DOCUMENT FROM "
                                      "CORRESP_MODELES_CYCLES ORDER BY DAA_ID_MODELE")));
            admin.Moteur()->Executer(
                QStringLiteral("SELECT CONCAT_WS('|', ARC_MOIS, ARC_ANNEE, CPT_CODE, CAST(ARC_DEB_CUM * 100 "
                               "AS SIGNED), CAST(ARC_CRE_CUM * 100 AS SIGNED)) FROM %1.ARCHIVAGE "
                               "ORDER BY CPT_CODE, ARC_MOIS")
                    .arg(web),
                archivesWeb);
            EXPECT_EQ(archivesWeb.size(), 8);
            EXPECT_EQ(archivesWeb,
                      lignesLocales(QStringLiteral(
                          "SELECT ARC_MOIS, ARC_ANNEE, CPT_CODE, CLNG(ARC_DEB_CUM * 100), "
                          "CLNG(ARC_CRE_CUM * 100) FROM ARCHIVAGE ORDER BY CPT_CODE, ARC_MOIS")));
            admin.Executer(QStringLiteral("DROP DATABASE ") + web);
        }
    }

    AjouterParametre(QStringLiteral("/FICHIERCONFIG=") + c.fichierConfiguration);
    AjouterParametre(QStringLiteral("/UTIL_SQL=") + s.utilisateur);
    AjouterParametre(QStringLiteral("/MDPC_SQL=") + s.motDePasse);
    TDataModuleBDDCommun& m = DataModuleBDDCommun();
    m.InitialiserCommun();
    TZuvDataBase& central = m._MySQLDataBaseDB_YAV_CLIENT();
    // The schema is dropped from another connection (the central base's own stands in it).
    struct Nettoyage {
        test::ServeurMariaDB s;
        QString schema;
        ~Nettoyage() {
            try {
                TZuvDataBase admin;
                connecterAdmin(admin, s);
                admin.Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
    } nettoyage{s, options.schemaCentral};
    TInstantaneYav yav;
    yav.Charger(central);
    EXPECT_EQ(yav.Nombre(), int(c.documentsCentraux.size()));

    QList<TDossierAVerifier> dossiers;
    for (const QString& code : c.codesDossiers)
        dossiers.append({code, code});
    TParametresVerification p;
    p.codeCabinet = c.codeCabinet;
    p.repCompta = RepCompta;
    p.repTemporaire = RepTemporaire;
    TVerificationDossiers v;
    v.VerifierDossiers(dossiers, yav, p);
    EXPECT_EQ(v.ListeRapport.size(), c.anomalies.size() + 2);
    EXPECT_EQ(v.ListeRapport.last(), QStringLiteral("***4 Enregistrement trouvés***"));

    // A schema name that is not a plain name is refused before anything is sent.
    EXPECT_THROW(
        ChargerTablesCentrales(*options.serveurCentral, QStringLiteral("x`; DROP DATABASE mysql; --"), {}),
        Exception);
}

// A firm whose commons and dossier accounting bases live on the MariaDB server: the schemas the
// program opens there ("prod_commun", "compta_<dossier>") hold the generated rows (every document
// reference of the dossiers as in their files, each base's version under its own name), and the
// environment file names that server as data and dossiers server.
TEST_F(Generateur, BasesSurServeur) {
    EXIGER_SERVEUR_MARIADB();
    const test::ServeurMariaDB s = surServeur("test_serveur");
    options.nbDossiers = 2;
    options.basesSurServeur = true;
    options.copieWeb = true;
    options.millesimesPaie = {2025};
    options.donneesPaie = true;
    const TCabinetGenere c = GenererCabinet(options);
    TZuvDataBase admin;
    connecterAdmin(admin, s);
    // What the upgrade steps convert, as in the files: the payroll commons beside the other
    // commons, the dossier's bases in their schema, and in the web copy what it publishes.
    for (const TLignesEtapes& t : kLignesEtapes) {
        const bool paie = qstrcmp(t.famille, "C_PAIE") == 0;
        EXPECT_EQ(
            lignesServeur(admin, paie ? QStringLiteral("prod_commun") : QStringLiteral("compta_0001"), t),
            attendues(t))
            << t.table;
        if (t.copieWeb) {
            EXPECT_EQ(lignesServeur(admin, QStringLiteral("d_0001"), t), attendues(t)) << t.table;
        }
    }
    // The firm's settings of the accounting and the payroll commons are one table there, the
    // firm's row holding the accounting's columns; the payroll commons' version under its name.
    QStringList parametres, versionPaie;
    admin.Moteur()->Executer(
        QStringLiteral("SELECT CONCAT_WS('|', CAB_CODE, ARBOGED_ID_AC, ARBOGED_ID_VE) FROM "
                       "prod_commun.CABINET_PARAMETRE"),
        parametres);
    EXPECT_EQ(parametres, QStringList{QStringLiteral("1|1|2")});
    admin.Moteur()->Executer(QStringLiteral("SELECT VER_NUM FROM prod_commun.VERSION_PAIE"), versionPaie);
    EXPECT_EQ(versionPaie, QStringList{QStringLiteral("100")});
    // Every reference of the dossiers, in their files and on the server.
    ASSERT_EQ(test::ReferencesDossiers(c, &admin), test::ReferencesDossiers(c));

    for (const char* table :
         {"prod_commun.VERSION_COMMUN", "prod_commun.VERSION_COMPTA", "compta_0001.VERSION_COMPTA",
          "compta_0001.VERSION_IMMO", "compta_0002.VERSION_REVISION"}) {
        QStringList version;
        admin.Moteur()->Executer(QStringLiteral("SELECT VER_NUM FROM ") + QLatin1String(table), version);
        EXPECT_EQ(version, QStringList{QStringLiteral("100")}) << table;
    }
    // A form value written without its month, as the tax-form steps write them, takes the month 0
    // there as in the files.
    admin.Executer(
        QStringLiteral("INSERT INTO compta_0001.EXTRA_COMPTABLE (EC_CODE, EC_V0) VALUES ('365NBPAGE', 1)"));
    QStringList mois;
    admin.Moteur()->Executer(
        QStringLiteral("SELECT EC_MOIS FROM compta_0001.EXTRA_COMPTABLE WHERE EC_CODE = '365NBPAGE'"), mois);
    EXPECT_EQ(mois, QStringList{QStringLiteral("0")});
    QStringList dossiersServeur;
    admin.Moteur()->Executer(QStringLiteral("SELECT DOS_CODE FROM prod_commun.DOSSIER ORDER BY DOS_CODE"),
                             dossiersServeur);
    EXPECT_EQ(dossiersServeur, c.codesDossiers);
    const QString adresse =
        QStringLiteral("%1:%2").arg(s.hote.isEmpty() ? QStringLiteral("127.0.0.1") : s.hote).arg(s.port);
    const QString cfg = AnsiVersUnicode(test::lireFichier(c.fichierConfiguration));
    EXPECT_TRUE(cfg.contains(QStringLiteral("\r\nAdrSrvDonnees=") + adresse + QStringLiteral("\r\n")))
        << cfg.toStdString();
    EXPECT_TRUE(cfg.contains(QStringLiteral("\r\nAdrSrvDossiers=") + adresse + QStringLiteral("\r\n")))
        << cfg.toStdString();

    for (const QString& schema : QStringList{options.schemaCentral, QStringLiteral("prod_commun")} +
                                     QStringList{QStringLiteral("compta_0001"), QStringLiteral("compta_0002"),
                                                 QStringLiteral("d_0001"), QStringLiteral("d_0002")})
        admin.Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema);
}

// The tables the upgrade steps of the catalogue convert or read hold rows in the firm's files
// (that the steps find something to act on), the closed exercise's lines their lettering codes,
// and the upgrade's data script the account categories' section; a firm without working data
// leaves those tables to the tests that write every row they count.
TEST_F(Generateur, CeQueLesEtapesDeMiseAJourConvertissent) {
    options.nbDossiers = 1;
    options.millesimesPaie = {2025};
    options.donneesPaie = true;
    TOptionsCabinet sansDonnees = options;
    sansDonnees.racine = dossier.fichier(QStringLiteral("sans-donnees"));
    sansDonnees.donneesDeTravail = false;
    sansDonnees.donneesPaie = false;
    for (const TOptionsCabinet& o : {options, sansDonnees}) {
        SCOPED_TRACE(o.racine.toStdString());
        const TCabinetGenere c = GenererCabinet(o);
        for (const TLignesEtapes& t : kLignesEtapes) {
            const QString base = qstrcmp(t.famille, "C_PAIE") == 0
                                     ? c.repCommun + QStringLiteral("/C_PAIE.MDB")
                                     : c.repertoiresDossiers[0] + QStringLiteral("/D_COMPTA.MDB");
            EXPECT_EQ(lignesJet(base, t), o.donneesDeTravail ? attendues(t) : QStringList()) << t.table;
        }
        // The section as the upgrade reads one: its header, a line passed over, the column line,
        // the rows (roots as comma text, a chart the firm does not use among them); the end mark.
        const QStringList script =
            AnsiVersUnicode(test::lireFichier(c.repBase + QStringLiteral("/donnees.ver")))
                .split(QStringLiteral("\r\n"));
        EXPECT_EQ(script,
                  (QStringList{QStringLiteral("@CATEGORIE"),
                               QStringLiteral("Catégories de comptes des plans de référence"),
                               QStringLiteral("CAT_LIB;CAT_RACINES;PR_CODE"),
                               QStringLiteral("Fournisseurs;401;PCG"), QStringLiteral("Clients;411;PCG"),
                               QStringLiteral("Charges externes;\"6065,6265,6068\";PCG"),
                               QStringLiteral("Prestations de services;7065;PCG"),
                               QStringLiteral("Fournisseurs;401;AGR"), QStringLiteral("@FIN"), QString()}));
    }
}

// Two firms with web copies on one server: the program names a web copy after the dossier code
// alone, so the second firm is refused, naming the first, before it writes anything; the first
// firm's copies stay whole. Once the first firm's folder is removed, its schemas are left over
// and the second firm takes them.
TEST_F(Generateur, DeuxCabinetsSurUnMemeServeur) {
    EXIGER_SERVEUR_MARIADB();
    const test::ServeurMariaDB s = surServeur("test_deux");
    options.nbDossiers = 1;
    options.referencesParColonne = 1;
    options.copieWeb = true;
    TZuvDataBase admin;
    connecterAdmin(admin, s);
    const auto nettoyage = qScopeGuard([&] {
        for (const QString& schema : {options.schemaCentral, QStringLiteral("d_0001")})
            admin.Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema);
    });
    const TCabinetGenere premier = GenererCabinet(options);
    // The web copy's owner and rows.
    auto copieWeb = [&] {
        QStringList r;
        admin.Moteur()->Executer(
            QStringLiteral(
                "SELECT CONCAT_WS('|', SCHEMA_COMMENT, (SELECT COUNT(*) FROM d_0001.LIGNE_ECRITURE)) "
                "FROM INFORMATION_SCHEMA.SCHEMATA WHERE SCHEMA_NAME = 'd_0001'"),
            r);
        return r.value(0);
    };
    const QString avant = copieWeb();
    ASSERT_TRUE(avant.contains(premier.racine + u'|')) << avant.toStdString();

    TOptionsCabinet second = options;
    second.racine = dossier.fichier(QStringLiteral("second"));
    try {
        GenererCabinet(second);
        ADD_FAILURE() << "second firm generated";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
            QStringLiteral(
                "Le serveur MariaDB contient déjà le schéma \"d_0001\" du cabinet généré dans \"%1\" : ")
                .arg(premier.racine)))
            << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(second.racine));
    EXPECT_EQ(copieWeb(), avant);

    ASSERT_TRUE(QDir(premier.racine).removeRecursively());
    const TCabinetGenere c = GenererCabinet(second);
    EXPECT_TRUE(copieWeb().contains(c.racine + u'|')) << copieWeb().toStdString();
}

// A firm with payroll, its bases on a server that holds no firm yet, made by the tool: the
// rows the upgrade steps convert are on the server (payroll commons beside the commons, the
// dossier's schema and its web copy). The same command for a second firm on that server is
// refused before it writes anything: no folder, the first firm's rows and central client's file
// as they were.
TEST_F(Generateur, OutilCabinetDePaieSurUnServeurNeuf) {
    EXIGER_SERVEUR_MARIADB();
    const test::ServeurMariaDB s = surServeur("test_outil");
    TZuvDataBase admin;
    connecterAdmin(admin, s);
    const auto supprimerSchemas = [&] {
        for (const QString& schema : {options.schemaCentral, QStringLiteral("prod_commun"),
                                      QStringLiteral("compta_0001"), QStringLiteral("d_0001")})
            admin.Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema);
    };
    supprimerSchemas();
    const auto nettoyage = qScopeGuard(supprimerSchemas);
    const QString config = dossier.fichier(QStringLiteral("config"));
    const auto arguments = [&](const QString& racine) {
        return QStringList{racine,
                           QStringLiteral("--dossiers"),
                           QStringLiteral("1"),
                           QStringLiteral("--references"),
                           QStringLiteral("1"),
                           QStringLiteral("--paie"),
                           QStringLiteral("2025"),
                           QStringLiteral("--mariadb"),
                           QStringLiteral("--bases-serveur"),
                           QStringLiteral("--schema"),
                           options.schemaCentral,
                           QStringLiteral("--config-yavclient"),
                           config,
                           QStringLiteral("--silencieux")};
    };
    const auto lignesDuServeur = [&](bool attenduesSeules) {
        QStringList r;
        for (const TLignesEtapes& t : kLignesEtapes) {
            const bool paie = qstrcmp(t.famille, "C_PAIE") == 0;
            for (const QString& schema :
                 t.copieWeb
                     ? QStringList{QStringLiteral("compta_0001"), QStringLiteral("d_0001")}
                     : QStringList{paie ? QStringLiteral("prod_commun") : QStringLiteral("compta_0001")})
                r << (attenduesSeules ? attendues(t) : lignesServeur(admin, schema, t));
        }
        return r;
    };

    const QString premier = dossier.fichier(QStringLiteral("premier"));
    const test::TExecutionOutil a = test::GenererAvecOutil(arguments(premier));
    ASSERT_EQ(a.statut, 0) << a.erreurs.toStdString();
    const QStringList avant = lignesDuServeur(false);
    EXPECT_EQ(avant, lignesDuServeur(true));
    const QByteArray fichierYavClient =
        test::lireFichier(config + QStringLiteral("/ombrisel/yavclient.json"));
    ASSERT_FALSE(fichierYavClient.isEmpty());

    const QString second = dossier.fichier(QStringLiteral("second"));
    const test::TExecutionOutil b = test::GenererAvecOutil(arguments(second));
    EXPECT_EQ(b.statut, 1);
    EXPECT_TRUE(b.erreurs.startsWith(QStringLiteral("Erreur : Le serveur MariaDB contient déjà le schéma "
                                                    "\"compta_0001\" du cabinet généré dans \"%1\" : ")
                                         .arg(premier)))
        << b.erreurs.toStdString();
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_EQ(lignesDuServeur(false), avant);
    EXPECT_EQ(test::lireFichier(config + QStringLiteral("/ombrisel/yavclient.json")), fichierYavClient);
}

// The schemas a firm is about to make on a server: free when absent, without the generator's
// mark, marked for this very folder or for a firm since removed; refused, naming the firm, when
// another firm of this machine or a firm of another machine holds them.
TEST(SchemasDuServeur, UnSchemaDUnAutreCabinetEstRefuse) {
    EXIGER_SERVEUR_MARIADB();
    EnregistrerCoucheDonnees();
    const test::ServeurMariaDB s = test::serveurMariaDB();
    const TConnexionMariaDB serveur{s.socket, s.hote, s.utilisateur, s.motDePasse, s.port};
    TZuvDataBase admin;
    connecterAdmin(admin, s);
    test::DossierTemporaire dossier;
    const QString vivant = dossier.fichier(QStringLiteral("vivant"));
    dossier.ecrire(QStringLiteral("vivant/Commun/C_COMMUN.MDB"), "x");
    const QString ici = dossier.fichier(QStringLiteral("ici"));
    const QString schema = QStringLiteral("test_libre_%1").arg(QCoreApplication::applicationPid());
    const auto nettoyage =
        qScopeGuard([&] { admin.Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema); });
    // The same folder's mark written by another machine: only its host name changes (the folder's
    // own path may hold this machine's name too).
    const auto marqueAutreMachine = [&] {
        QString m = MarqueCabinet(vivant);
        const qsizetype hote = QSysInfo::machineHostName().size();
        const qsizetype fin = m.size() - QDir(vivant).absolutePath().size() - 1;
        return m.replace(fin - hote, hote, QStringLiteral("autre-poste"));
    };
    const struct {
        const char* cas;
        std::optional<QString> marque; // the schema's comment; none: no schema
        QString refus;                 // the start of the refusal; empty: free
    } cas[] = {
        {"absent", std::nullopt, {}},
        {"sans marque", QString(), {}},
        {"ce répertoire", MarqueCabinet(ici), {}},
        {"cabinet supprimé", MarqueCabinet(dossier.fichier(QStringLiteral("supprime"))), {}},
        {"autre cabinet", MarqueCabinet(vivant),
         QStringLiteral("Le serveur MariaDB contient déjà le schéma \"%1\" du cabinet généré dans \"%2\" : ")
             .arg(schema, vivant)},
        {"autre machine", marqueAutreMachine(),
         QStringLiteral(
             "Le serveur MariaDB contient déjà le schéma \"%1\" du cabinet généré dans \"%2\" sur la machine "
             "\"autre-poste\" : ")
             .arg(schema, vivant)},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        admin.Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema);
        if (c.marque)
            admin.Executer(QStringLiteral("CREATE DATABASE %1 COMMENT '%2'").arg(schema, *c.marque));
        try {
            VerifierSchemasLibres(serveur, {schema.toUpper()}, ici);
            EXPECT_TRUE(c.refus.isEmpty());
        } catch (const std::exception& e) {
            EXPECT_TRUE(!c.refus.isEmpty() && QString::fromUtf8(e.what()).startsWith(c.refus)) << e.what();
        }
    }
}
