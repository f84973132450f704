// The demo firm generator: a generated firm opens through the commons and the accounting data
// module, and the verification run finds exactly the faults it planted.
#include "data/U_EnregistrementDonnees.h"
#include "generateur/GenerateurCabinet.h"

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
#include "foundation/texte/U_Cryptage.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/CodePages.h"
#include "platform/DateJour.h"
#include "platform/Plateforme.h"
#include "platform/jet/JetStore.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Serveur.h"
#include "ReferencesDossiers.h"
#include "verification/U_VerificationDossiers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

using namespace generateur;

namespace {

QVariant valeur(const QString& base, const QString& sql, const QString& mdp = QString()) {
    return TJetStore(base, mdp).requete(sql).lignes.value(0).value(0);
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
        {"D_PAIE", "INSERT INTO VARIABLE(VAR_CODE, ETA_CODE, VAR_PERIODE, VAR_ELT_9, VAR_ELT_10) VALUES (2988, \"E1\", 3, 1, 2)",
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
    ASSERT_EQ(c.codesDossiers, (QStringList{QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003")}));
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
        const auto colonne = std::find_if(ColonnesReference.begin(), ColonnesReference.end(), [&](const TColonneReference& r) {
            return f.table == QLatin1String(r.table);
        });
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
          {QStringLiteral("JD"), QStringLiteral("secret"), QStringLiteral("COMP"), QStringLiteral("Jean Dupont"), QStringLiteral("*")},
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
             s.requete(QStringLiteral("SELECT COL_CODE, SECU_CODE, CAB_CODE, DOS_CODE FROM DOSSIER_COLLABORATEUR_SECURITE "
                                      "ORDER BY COL_CODE")).lignes) {
            droits << l[0].toString() + u'/' + l[1].toString() + u'/' + l[2].toString();
            EXPECT_EQ(l[3].toString(), QString()); // the firm's default rights: no dossier
        }
        EXPECT_EQ(droits, k.droits);
        EXPECT_EQ(s.requete(QStringLiteral("SELECT COUNT(*) FROM COLLABORATEUR")).lignes[0][0].toInt(), int(k.collaborateurs.size()));
        for (const TCollaborateurGenere& col : k.collaborateurs) {
            const QString stocke =
                s.requete(QStringLiteral("SELECT COL_MDP FROM COLLABORATEUR WHERE COL_CODE = ?"), {col.code}).lignes[0][0].toString();
            // The administrator's password is kept in the administrator form.
            EXPECT_EQ(stocke.left(1), col.code == u"ADMIN" ? QStringLiteral("$") : QStringLiteral("#"));
            EXPECT_EQ(DecrypterMotDePasse(stocke, CleMotDePasse()), col.motDePasse);
            // Every profile given exists.
            EXPECT_EQ(s.requete(QStringLiteral("SELECT COUNT(*) FROM SECURITE WHERE SECU_CODE = ?"), {col.securite}).lignes[0][0].toInt(), 1);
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
    EXPECT_EQ(valeur(commun, QStringLiteral("SELECT CAB_YAV_CLIENT FROM CABINET")).toString(), QStringLiteral("O"));
    EXPECT_EQ(DecrypterMotDePasse(valeur(commun, QStringLiteral("SELECT DOS_MDP FROM DOSSIER WHERE DOS_CODE = '0002'")).toString(),
                                  CleMotDePasse()),
              QStringLiteral("SECRET"));
    EXPECT_EQ(valeur(commun, QStringLiteral("SELECT DOS_MDP FROM DOSSIER WHERE DOS_CODE = '0001'")).toString(), QString());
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
        {"type vide", [](TOptionsCabinet& o) { o.typeCabinet.clear(); }, "Le type du cabinet (CAB_TYPE) ne peut pas être vide !"},
        {"type long", [](TOptionsCabinet& o) { o.typeCabinet = QStringLiteral("EC"); }, "tient en un caractère"},
        // The firm code names folders: nothing that leaves the firm's folder.
        {"code chemin", [](TOptionsCabinet& o) { o.codeCabinet = QStringLiteral("../x"); }, "Code cabinet invalide : \"../x\""},
        {"déjà là", [](TOptionsCabinet&) {}, "contient déjà un cabinet"},
        {"taille négative", [](TOptionsCabinet& o) { o.nbDossiers = -1; }, "Les tailles du cabinet doivent être positives"},
        // A worker's failure reaches the caller once the others have stopped.
        {"dossier impossible",
         [&](TOptionsCabinet& o) {
             o.racine = dossier.fichier(QStringLiteral("bloque"));
             o.nbDossiers = 40;
             dossier.ecrire(QStringLiteral("bloque/Compta/AB 0007"), QByteArray("x"));
         },
         "Impossible de créer le répertoire"},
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
    const test::ServeurMariaDB s = test::serveurMariaDB();
    options.serveurCentral = TConnexionMariaDB{s.socket, s.hote, s.utilisateur, s.motDePasse, s.port};
    options.schemaCentral = QStringLiteral("test_generateur_%1").arg(QCoreApplication::applicationPid());
    options.nbDossiers = 2;
    options.copieWeb = true;
    options.fichierYavClient = dossier.fichier(QStringLiteral("config/ombrisel/yavclient.json"));
    const TCabinetGenere c = GenererCabinet(options);
    EXPECT_EQ(c.schemaCentral, options.schemaCentral);
    // Every dossier is published, and the central client's file, asked for, names the server.
    EXPECT_EQ(valeur(c.repCommun + QStringLiteral("/C_COMMUN.MDB"),
                     QStringLiteral("SELECT COUNT(*) FROM DOSSIER WHERE DOS_PUBLI_WEB AND NOT DOS_PUBLI_WEB_PAIE"))
                  .toInt(),
              2);
    EXPECT_EQ(c.fichierYavClient, options.fichierYavClient);
    EXPECT_TRUE(test::lireFichier(c.fichierYavClient).contains("\"compteSysteme\""));
    {
        TZuvDataBase admin;
        admin.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), QStringLiteral("%1:%2").arg(s.hote).arg(s.port), s.motDePasse,
                          QStringLiteral("mysql.MDB"), QString(), s.utilisateur);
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
            admin.Moteur()->Executer(QStringLiteral("SELECT CONCAT_WS('|', LE_CODE, LE_CODE_MDB, ECR_CODE, CPT_CODE, "
                                                    "CAST(IFNULL(LE_DEB_PIV, 0) * 100 AS SIGNED), CAST(IFNULL(LE_CRE_PIV, 0) * 100 "
                                                    "AS SIGNED)) FROM %1.LIGNE_ECRITURE ORDER BY LE_CODE")
                                         .arg(web),
                                     lignesWeb);
            EXPECT_EQ(lignesWeb, lignesLocales(QStringLiteral("SELECT LE_CODE, LE_CODE, ECR_CODE, CPT_CODE, CLNG(NZ(LE_DEB_PIV, 0) * "
                                                              "100), CLNG(NZ(LE_CRE_PIV, 0) * 100) FROM LIGNE_ECRITURE ORDER BY LE_CODE")));
            EXPECT_GT(lignesWeb.size(), 20);
            admin.Moteur()->Executer(QStringLiteral("SELECT CPT_CODE FROM %1.COMPTE ORDER BY CPT_CODE").arg(web), comptesWeb);
            EXPECT_EQ(comptesWeb, lignesLocales(QStringLiteral("SELECT CPT_CODE FROM COMPTE ORDER BY CPT_CODE")));
            admin.Moteur()->Executer(QStringLiteral("SELECT COUNT(*) FROM %1.ECRITURE WHERE ECR_CODE_MDB = ECR_CODE").arg(web),
                                     ecrituresWeb);
            EXPECT_EQ(ecrituresWeb, lignesLocales(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")));
            // The tables keyed otherwise than by a counter are published too: the review cycles'
            // documents made from models, and the archive of the exercise before.
            QStringList modelesWeb, archivesWeb;
            admin.Moteur()->Executer(QStringLiteral("SELECT CONCAT_WS('|', CYC_CODE, DAA_ID_MODELE, NOM_ORIGINE, DAA_ID_DOCUMENT) "
                                                    "FROM %1.CORRESP_MODELES_CYCLES ORDER BY DAA_ID_MODELE")
                                         .arg(web),
                                     modelesWeb);
            EXPECT_FALSE(modelesWeb.isEmpty());
            EXPECT_EQ(modelesWeb, lignesLocales(QStringLiteral("SELECT CYC_CODE, DAA_ID_MODELE, NOM_ORIGINE, DAA_ID_DOCUMENT FROM "
                                                               "CORRESP_MODELES_CYCLES ORDER BY DAA_ID_MODELE")));
            admin.Moteur()->Executer(QStringLiteral("SELECT CONCAT_WS('|', ARC_MOIS, ARC_ANNEE, CPT_CODE, CAST(ARC_DEB_CUM * 100 "
                                                    "AS SIGNED), CAST(ARC_CRE_CUM * 100 AS SIGNED)) FROM %1.ARCHIVAGE "
                                                    "ORDER BY CPT_CODE, ARC_MOIS")
                                         .arg(web),
                                     archivesWeb);
            EXPECT_EQ(archivesWeb.size(), 8);
            EXPECT_EQ(archivesWeb, lignesLocales(QStringLiteral("SELECT ARC_MOIS, ARC_ANNEE, CPT_CODE, CLNG(ARC_DEB_CUM * 100), "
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
                admin.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), QStringLiteral("%1:%2").arg(s.hote).arg(s.port),
                                  s.motDePasse, QStringLiteral("mysql.MDB"), QString(), s.utilisateur);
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
    EXPECT_THROW(ChargerTablesCentrales(*options.serveurCentral, QStringLiteral("x`; DROP DATABASE mysql; --"), {}),
                 Exception);
}

// A firm whose commons and dossier accounting bases live on the MariaDB server: the schemas the
// program opens there ("prod_commun", "compta_<dossier>") hold the generated rows (every document
// reference of the dossiers as in their files, each base's version under its own name), and the
// environment file names that server as data and dossiers server.
TEST_F(Generateur, BasesSurServeur) {
    EXIGER_SERVEUR_MARIADB();
    const test::ServeurMariaDB s = test::serveurMariaDB();
    options.serveurCentral = TConnexionMariaDB{s.socket, s.hote, s.utilisateur, s.motDePasse, s.port};
    options.schemaCentral = QStringLiteral("test_serveur_%1").arg(QCoreApplication::applicationPid());
    options.nbDossiers = 2;
    options.basesSurServeur = true;
    const TCabinetGenere c = GenererCabinet(options);
    TZuvDataBase admin;
    admin.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), QStringLiteral("%1:%2").arg(s.hote).arg(s.port), s.motDePasse,
                      QStringLiteral("mysql.MDB"), QString(), s.utilisateur);
    // Every reference of the dossiers, in their files and on the server.
    ASSERT_EQ(test::ReferencesDossiers(c, &admin), test::ReferencesDossiers(c));

    for (const char* table : {"prod_commun.VERSION_COMMUN", "prod_commun.VERSION_COMPTA", "compta_0001.VERSION_COMPTA",
                              "compta_0001.VERSION_IMMO", "compta_0002.VERSION_REVISION"}) {
        QStringList version;
        admin.Moteur()->Executer(QStringLiteral("SELECT VER_NUM FROM ") + QLatin1String(table), version);
        EXPECT_EQ(version, QStringList{QStringLiteral("100")}) << table;
    }
    // A form value written without its month, as the tax-form steps write them, takes the month 0
    // there as in the files.
    admin.Executer(QStringLiteral("INSERT INTO compta_0001.EXTRA_COMPTABLE (EC_CODE, EC_V0) VALUES ('365NBPAGE', 1)"));
    QStringList mois;
    admin.Moteur()->Executer(QStringLiteral("SELECT EC_MOIS FROM compta_0001.EXTRA_COMPTABLE WHERE EC_CODE = '365NBPAGE'"), mois);
    EXPECT_EQ(mois, QStringList{QStringLiteral("0")});
    QStringList dossiersServeur;
    admin.Moteur()->Executer(QStringLiteral("SELECT DOS_CODE FROM prod_commun.DOSSIER ORDER BY DOS_CODE"), dossiersServeur);
    EXPECT_EQ(dossiersServeur, c.codesDossiers);
    const QString adresse = QStringLiteral("%1:%2").arg(s.hote.isEmpty() ? QStringLiteral("127.0.0.1") : s.hote).arg(s.port);
    const QString cfg = AnsiVersUnicode(test::lireFichier(c.fichierConfiguration));
    EXPECT_TRUE(cfg.contains(QStringLiteral("\r\nAdrSrvDonnees=") + adresse + QStringLiteral("\r\n"))) << cfg.toStdString();
    EXPECT_TRUE(cfg.contains(QStringLiteral("\r\nAdrSrvDossiers=") + adresse + QStringLiteral("\r\n"))) << cfg.toStdString();

    for (const QString& schema : QStringList{options.schemaCentral, QStringLiteral("prod_commun")} +
                                     QStringList{QStringLiteral("compta_0001"), QStringLiteral("compta_0002")})
        admin.Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema);
}
