// A generated firm whose commons and dossier bases live on the MariaDB server, run by the program
// as the demo runs it: its own start-up with the firm's environment file and accounts on the
// command line, the central client's local file the generator wrote (found through
// XDG_CONFIG_HOME, as the program's user has it), and a UI macro script that arms the repair of
// faulty links and runs the verification. The two report files list the planted faults, and the
// repair removed them from the server's bases, not from the dossiers' files.
#include "CabinetSurServeur.h"
#include "OutilGenerateur.h"
#include "ReferencesDossiers.h"
#include "data/U_AccesMoteur.h"
#include "data/U_EnregistrementDonnees.h"
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDataBase.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/donnees/D_BDDGuideRev.h"
#include "environment/donnees/D_BDDPlaq.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "environment/ouverture/U_OuvrirCabinet.h"
#include "environment/yavclient/U_FournisseurYavClientLocal.h"
#include "environment/yavclient/U_ServicesYavClient.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/noyau/U_Executer.h"
#include "foundation/noyau/U_ImpressionTexte.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_UtilsGestionGeneral.h"
#include "generateur/GenerateurCabinet.h"
#include "payroll/D_BDDPaie.h"
#include "platform/CodePages.h"
#include "platform/Plateforme.h"
#include "platform/jet/JetStore.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Macros.h"
#include "tests/support/Programme.h"
#include "tests/support/Serveur.h"
#include "verification/U_ProgrammeOmbrisel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

using namespace generateur;

namespace {

// "EXECUTER CTRLSUPPR": the repair chord (Ctrl + the deletion key) pressed on the focused control,
// as a person arms it; a script's own keys carry no modifier.
class TChordReparation : public TExecuter {
public:
    void Executer() override {
        QWidget* cible = QApplication::focusWidget() ? QApplication::focusWidget() : FenetrePrincipale;
        QKeyEvent appui(QEvent::KeyPress, ToucheSuppression, Qt::ControlModifier);
        QCoreApplication::sendEvent(cible, &appui);
    }
};

// A report file's lines (Windows-1252, CR LF).
QStringList lignesRapport(const QString& chemin) {
    QString texte = AnsiVersUnicode(test::lireFichier(chemin));
    if (texte.endsWith(QStringLiteral("\r\n")))
        texte.chop(2);
    return texte.isEmpty() ? QStringList() : texte.split(QStringLiteral("\r\n"));
}

class CabinetServeur : public ::testing::Test {
protected:
    void SetUp() override {
        EXIGER_SERVEUR_MARIADB();
        EnregistrerCoucheDonnees();
        serveur = test::serveurMariaDB();
        options.racine = dossier.fichier(QStringLiteral("cabinet"));
        options.nbDossiers = 2;
        options.referencesParColonne = 1;
        options.serveurCentral = TConnexionMariaDB{serveur.socket, serveur.hote, serveur.utilisateur,
                                                   serveur.motDePasse, serveur.port};
        options.schemaCentral = QStringLiteral("test_cabserveur_%1").arg(QCoreApplication::applicationPid());
        options.basesSurServeur = true;
    }
    void TearDown() override {
        if (!serveur.disponible())
            return;
        surServeur.supprimerSchemas(QStringList{options.schemaCentral} + schemasDossiers);
        test::OublierProgramme();
    }
    // The demo's command line: the firm's environment file, its administrator, the server's account.
    QStringList argumentsDemo(const TCabinetGenere& c) const {
        return {QStringLiteral("/FICHIERCONFIG=") + c.fichierConfiguration,
                QStringLiteral("/CABINET=") + c.codeCabinet,
                QStringLiteral("/UTIL=ADMIN"),
                QStringLiteral("/MDPC=ADMIN"),
                QStringLiteral("/UTIL_SQL=") + serveur.utilisateur,
                QStringLiteral("/MDPC_SQL=") + serveur.motDePasse};
    }
    // The accounting program opens dossier 0001 of a firm whose dossiers the generator published,
    // through its own start-up on the given command line (the central server's check made with
    // the central client's file the generator wrote) and its own dossier opening: the dossier's
    // web copy is connected, the copy named after the dossier, and the writes of the dossier are
    // repeated there.
    void ouvrirDossierPublie(const TCabinetGenere& c, const QStringList& arguments) {
        EXPECT_EQ(c.fichierYavClient, FichierYavClientLocal());
        schemasDossiers << QStringLiteral("d_0001") << QStringLiteral("d_0002");
        TInterceptionMessages boites;
        DemarrerProgrammeOmbrisel(arguments);
        TDataModuleBDDCompta& compta = DataModuleBDDCompta();
        const auto fin = qScopeGuard([&] {
            FermerDossierGeneral(aCompta);
            compta.NomProgrammeCourant = {};
            ArreterProgrammeOmbrisel();
        });
        test::GardeFouFenetres gardeFou;
        TOuvrirCabinet ouverture;
        ouverture.Appli = aCompta;
        ASSERT_TRUE(ouverture.Executer()) << boites.Textes().join(u'\n').toStdString();
        EXPECT_TRUE(DataModuleBDDCommun().ServeurYavAccessible) << journalErreurs().toStdString();
        // What the start-up told the user (the workstation's date format) is not the dossier's.
        boites.Vider();
        compta.NomProgrammeCourant = [] { return QStringLiteral("DAZADOROZ.EXE"); };
        OuvrirDossierGeneral(QStringLiteral("0001"), aCompta);
        ASSERT_TRUE(DossierOuvert()) << boites.Textes().join(u'\n').toStdString();
        EXPECT_TRUE(ContexteGestion().EnregDossier.DOS_PUBLI_WEB);
        EXPECT_TRUE(compta.MySQLDataBaseDB_D_COMPTA.Connected()) << boites.Textes().join(u'\n').toStdString();
        EXPECT_EQ(compta.MySQLDataBaseDB_D_COMPTA.DatabaseName(), QStringLiteral("d_0001"));
        EXPECT_TRUE(RepliquerSurBaseWeb(false));
        EXPECT_EQ(boites.Textes(), QStringList());
        EXPECT_FALSE(gardeFou.Declenche()) << "a window waited for an answer";
    }
    // The program's error logs of the private temporary folder.
    static void viderJournalErreurs() {
        for (const QString& f :
             QDir(RepertoireTemporairePrive()).entryList({QStringLiteral("erreurs_*.rpt")}))
            QFile::remove(RepertoireTemporairePrive() + u'/' + f);
    }
    static QString journalErreurs() {
        QString journal;
        for (const QString& f :
             QDir(RepertoireTemporairePrive()).entryList({QStringLiteral("erreurs_*.rpt")}))
            journal += AnsiVersUnicode(test::lireFichier(RepertoireTemporairePrive() + u'/' + f));
        return journal;
    }
    TZuvDataBase& admin() { return surServeur.admin(); }
    test::DossierTemporaire dossier;
    // the user's configuration in the test's folder until the end
    test::CabinetSurServeur surServeur{dossier.fichier(QStringLiteral("config"))};
    test::ServeurMariaDB serveur;
    TOptionsCabinet options;
    QStringList schemasDossiers;
};

TEST_F(CabinetServeur, LeProgrammeVerifieEtRepareLesBasesDuServeur) {
    // The user's own central client file is kept aside, not overwritten.
    QDir().mkpath(QFileInfo(FichierYavClientLocal()).absolutePath());
    {
        QFile mien(FichierYavClientLocal());
        ASSERT_TRUE(mien.open(QIODevice::WriteOnly));
        mien.write("{\"serveur\": \"le mien\"}\n");
    }
    const TCabinetGenere c = GenererCabinet(options);
    ASSERT_FALSE(c.fichierYavClientPrecedent.isEmpty());
    EXPECT_EQ(test::lireFichier(c.fichierYavClientPrecedent), QByteArray("{\"serveur\": \"le mien\"}\n"));
    schemasDossiers = test::SchemasDossiers(c);

    // The central client's file: where the program reads it, for the user alone, the firm's
    // central server and base, the server's login, and the collaborator by a hash of its password.
    EXPECT_EQ(c.fichierYavClient, FichierYavClientLocal());
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(c.fichierYavClient).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const QByteArray contenu = test::lireFichier(c.fichierYavClient);
    const auto jo = nlohmann::json::parse(contenu.toStdString());
    const QString hote = serveur.hote.isEmpty() ? QStringLiteral("127.0.0.1") : serveur.hote;
    EXPECT_EQ(jo.value("serveur", ""), QStringLiteral("%1:%2").arg(hote).arg(serveur.port).toStdString());
    EXPECT_EQ(jo.value("base", ""), options.schemaCentral.toStdString());
    EXPECT_EQ(jo["compteSysteme"].value("login", ""), serveur.utilisateur.toStdString());
    ASSERT_EQ(jo["collaborateurs"].size(), 1u);
    EXPECT_EQ(jo["collaborateurs"][0].value("code", ""), "ADMIN");
    EXPECT_TRUE(VerifierEmpreinteMotDePasseYav(
        QStringLiteral("ADMIN"), QString::fromStdString(jo["collaborateurs"][0].value("empreinte", ""))));
    EXPECT_FALSE(contenu.contains("\"ADMIN\"}")) << "no clear collaborator password";

    const QStringList fichiersAvant = test::ReferencesDossiers(c);
    ASSERT_EQ(test::ReferencesDossiers(c, &admin()), fichiersAvant);
    viderJournalErreurs();

    // The program's run, with the demo's command line and a script that arms the repair.
    EnregistrerClasseExecuter<TChordReparation>(QStringLiteral("CTRLSUPPR"));
    const QByteArray script = "#FORMOMBRISEL\nTIMER 0\nDEBUT Réparation\n"
                              "EXECUTER CTRLSUPPR\n"
                              "BitBtnTraitement CLIQUER\n"
                              "CONFIRMATION OUI\n"
                              "XPBitBtnFermer CLIQUER\n"
                              "FINCR Fin\n";
    const QStringList arguments = argumentsDemo(c)
                                  << QStringLiteral("/MACRO=") +
                                         dossier.ecrire(QStringLiteral("reparation.mac"), script);
    QList<QStringList> comptesRendus;
    const TImprimeurTexte precedent =
        DefinirImprimeurTexte([&](const TTexteAImprimer& t) { comptesRendus.append(t.Donnees); });
    TInterceptionMessages boites;
    {
        test::GardeFouFenetres gardeFou;
        EXPECT_EQ(ExecuterProgrammeOmbrisel(arguments), 0);
        EXPECT_FALSE(gardeFou.Declenche()) << "a window waited for an answer";
    }
    DefinirImprimeurTexte(precedent);
    EXPECT_TRUE(FournisseurYavClientInstalle());
    // Every base opened on the server read its version under its own table's name.
    const QString journal = journalErreurs();
    EXPECT_FALSE(journal.contains(QStringLiteral("doesn't exist"))) << journal.toStdString();

    // Both report files: every planted fault, and no line to verify.
    const QStringList anomalies =
        lignesRapport(c.repTemporaire + QStringLiteral("/Vérification lien GED COMPTA.txt"));
    ASSERT_EQ(anomalies.size(), c.anomalies.size() + 2) << anomalies.join(u'\n').toStdString();
    EXPECT_EQ(anomalies.first(), QStringLiteral("***Liste des enregistrements en anomalie***"));
    EXPECT_EQ(anomalies.last(), QStringLiteral("***%1 Enregistrement trouvés***").arg(c.anomalies.size()));
    for (qsizetype i = 0; i < c.anomalies.size(); ++i) {
        const TReferenceFautive& f = c.anomalies[i];
        const QString ligne = anomalies[i + 1];
        EXPECT_TRUE(ligne.contains(f.dossier) && ligne.contains(f.table) &&
                    ligne.contains(QString::number(f.daaId)))
            << ligne.toStdString();
    }
    EXPECT_EQ(lignesRapport(c.repTemporaire + QStringLiteral("/Ligne à vérifier lien GED Compta.txt")),
              (QStringList{QStringLiteral("***Liste des lignes à vérifier lien GED Compta***"),
                           QStringLiteral("***0 Lignes à vérifier lien GED Compta***")}));

    // The repair went to the server's bases: the planted faults are gone there, every other
    // reference stays; the dossiers' files, which the firm no longer uses, are as generated.
    QStringList attendues = fichiersAvant;
    for (const TReferenceFautive& f : c.anomalies)
        EXPECT_EQ(
            attendues.removeAll(QStringLiteral("%1 %2.%3=%4").arg(f.dossier, f.table, f.colonne, f.valeur)),
            1)
            << f.valeur.toStdString();
    EXPECT_EQ(test::ReferencesDossiers(c, &admin()), attendues);
    EXPECT_EQ(test::ReferencesDossiers(c), fichiersAvant);
}

// A firm in files with web copies, the central client's file asked where the program reads it.
TEST_F(CabinetServeur, LeDossierPublieDUnCabinetEnFichiersOuvreSaCopieWeb) {
    options.basesSurServeur = false;
    options.copieWeb = true;
    options.fichierYavClient = FichierYavClientLocal();
    const TCabinetGenere c = GenererCabinet(options);
    ouvrirDossierPublie(c, {QStringLiteral("/FICHIERCONFIG=") + c.fichierConfiguration,
                            QStringLiteral("/CABINET=") + c.codeCabinet, QStringLiteral("/UTIL=ADMIN"),
                            QStringLiteral("/MDPC=ADMIN")});
}

// The firm the tool makes with its central tables on the server and its bases in files, given no
// option about the central client's file: the program, started as the user starts it after that
// (same configuration folder), answers the central server's check and opens dossier 0001 on its
// web copy.
TEST_F(CabinetServeur, LeCabinetDeLOutilOuvreSaCopieWeb) {
    TCabinetGenere c;
    c.racine = options.racine;
    c.codeCabinet = QStringLiteral("1");
    c.fichierConfiguration = c.racine + QStringLiteral("/ombrisel.cfg");
    c.fichierYavClient = FichierYavClientLocal();
    const test::TExecutionOutil r = test::GenererAvecOutil(
        {c.racine, QStringLiteral("--dossiers"), QStringLiteral("2"), QStringLiteral("--references"),
         QStringLiteral("1"), QStringLiteral("--mariadb"), QStringLiteral("--schema"), options.schemaCentral,
         QStringLiteral("--silencieux")});
    ASSERT_EQ(r.statut, 0) << r.erreurs.toStdString();
    ASSERT_TRUE(QFileInfo::exists(c.fichierYavClient));
    ouvrirDossierPublie(c, {QStringLiteral("/FICHIERCONFIG=") + c.fichierConfiguration,
                            QStringLiteral("/CABINET=") + c.codeCabinet, QStringLiteral("/UTIL=ADMIN"),
                            QStringLiteral("/MDPC=ADMIN")});
}

// A firm on the server with web copies.
TEST_F(CabinetServeur, LeDossierPublieDUnCabinetSurLeServeurOuvreSaCopieWeb) {
    options.copieWeb = true;
    const TCabinetGenere c = GenererCabinet(options);
    for (const QString& code : c.codesDossiers)
        schemasDossiers << QStringLiteral("compta_") + code;
    ouvrirDossierPublie(c, argumentsDemo(c));
}

// A firm whose bases stay in its folders, checked against its central tables, on a workstation where
// the central client's file of a firm on another server remains (its port and password of then):
// the program's check of the central server does not offer that file's account to the firm's
// server, and the run lists the planted faults.
TEST_F(CabinetServeur, LeFichierDUnAutreServeurNOffrePasSonCompte) {
    options.basesSurServeur = false;
    const TCabinetGenere c = GenererCabinet(options);
    QDir().mkpath(QFileInfo(FichierYavClientLocal()).absolutePath());
    const QByteArray autre = QStringLiteral(R"({"serveur": "127.0.0.1:1", "base": "yav_ancien",
                          "compteSysteme": {"login": "%1", "motDePasse": "mot-de-passe-perime"},
                          "collaborateurs": [{"code": "ADMIN", "nom": "ADMIN", "empreinte": "%2"}]})")
                                 .arg(serveur.utilisateur, EmpreinteMotDePasseYav(QStringLiteral("ADMIN")))
                                 .toUtf8();
    dossier.ecrire(QStringLiteral("config/ombrisel/yavclient.json"), autre);
    ASSERT_EQ(::chmod(QFile::encodeName(FichierYavClientLocal()).constData(), 0600), 0);
    viderJournalErreurs();

    const QByteArray script = "#FORMOMBRISEL\nTIMER 0\nDEBUT Vérification\nBitBtnTraitement CLIQUER\n"
                              "XPBitBtnFermer CLIQUER\nFINCR Fin\n";
    const QStringList arguments = argumentsDemo(c)
                                  << QStringLiteral("/MACRO=") +
                                         dossier.ecrire(QStringLiteral("verification.mac"), script);
    const TImprimeurTexte precedent = DefinirImprimeurTexte([](const TTexteAImprimer&) {});
    TInterceptionMessages boites;
    {
        test::GardeFouFenetres gardeFou;
        EXPECT_EQ(ExecuterProgrammeOmbrisel(arguments), 0);
        EXPECT_FALSE(gardeFou.Declenche()) << "a window waited for an answer";
    }
    DefinirImprimeurTexte(precedent);

    const QStringList anomalies =
        lignesRapport(c.repTemporaire + QStringLiteral("/Vérification lien GED COMPTA.txt"));
    EXPECT_EQ(anomalies.value(anomalies.size() - 1),
              QStringLiteral("***%1 Enregistrement trouvés***").arg(c.anomalies.size()));
    const QString journal = journalErreurs();
    EXPECT_FALSE(journal.contains(QStringLiteral("Access denied"))) << journal.toStdString();
    const QString hote = serveur.hote.isEmpty() ? QStringLiteral("127.0.0.1") : serveur.hote;
    EXPECT_TRUE(journal.contains(
        QStringLiteral("Serveur inconnu du fichier de YavClient : %1:%2").arg(hote).arg(serveur.port)))
        << journal.toStdString();
}

// The firm's review guide, booklet and review commons, opened as the program opens them for the
// applications that hold the booklet and the review guide: on the data server named by the
// environment file, in the commons' schema, the maker's references from the Base folder.
TEST_F(CabinetServeur, LesCommunsDuGuideEtDeLaPlaquetteSOuvrentSurLeServeur) {
    const TCabinetGenere c = GenererCabinet(options);
    schemasDossiers = test::SchemasDossiers(c);
    // The local files the server's bases came from are not what opens.
    for (const char* f : {"C_GRPERS.MDB", "C_PLAQPERS.MDB", "C_REVISION.MDB"})
        ASSERT_TRUE(QFile::remove(c.repCommun + u'/' + QString::fromLatin1(f))) << f;

    TInterceptionMessages boites;
    DemarrerProgrammeOmbrisel(argumentsDemo(c));
    {
        test::GardeFouFenetres gardeFou;
        TOuvrirCabinet ouverture;
        ouverture.Appli = aCompta | aPlaq | aORI;
        EXPECT_TRUE(ouverture.Executer()) << boites.Textes().join(u'\n').toStdString();
        EXPECT_FALSE(gardeFou.Declenche()) << "a window waited for an answer";
        for (TZuvDataBase* base :
             {&DataModuleBDDGuideRev().DatabaseC_GRPERS, &DataModuleBDDGuideRev().DatabaseC_REVISION,
              &DataModuleBDDPlaq().DatabaseC_PLAQPERS}) {
            EXPECT_TRUE(base->Connected()) << base->Name.toStdString();
            EXPECT_TRUE(AccesMoteur::EstDuGenre(base->Moteur(), TGenreMoteur::MySQL))
                << base->Name.toStdString();
        }
        EXPECT_TRUE(DataModuleBDDGuideRev().DatabaseC_GRCD.Connected());
        EXPECT_TRUE(DataModuleBDDPlaq().DatabaseC_PLAQCD.Connected());
    }
    ArreterProgrammeOmbrisel();
}

// A firm with payroll generated on a server that never held a firm: the payroll commons share
// the commons' schema, where the program opens them for the payroll (the local file they came
// from gone), and finds there the firm's grids and rubriques the generator wrote.
TEST_F(CabinetServeur, LesCommunsDePaieSOuvrentSurLeServeur) {
    for (const QString& s :
         {QStringLiteral("prod_commun"), QStringLiteral("compta_0001"), QStringLiteral("compta_0002")})
        admin().Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + s);
    options.millesimesPaie = {2025};
    options.donneesPaie = true;
    const TCabinetGenere c = GenererCabinet(options);
    for (const QString& code : c.codesDossiers)
        schemasDossiers << QStringLiteral("compta_") + code;
    ASSERT_TRUE(QFile::remove(c.repCommun + QStringLiteral("/C_PAIE.MDB")));

    TInterceptionMessages boites;
    DemarrerProgrammeOmbrisel(argumentsDemo(c));
    const auto fin = qScopeGuard([] {
        LibererDataModuleBDDPaie();
        ArreterProgrammeOmbrisel();
    });
    test::GardeFouFenetres gardeFou;
    TOuvrirCabinet ouverture;
    ouverture.Appli = aCompta | aPaie;
    ASSERT_TRUE(ouverture.Executer()) << boites.Textes().join(u'\n').toStdString();
    // What the start-up told the user (the workstation's date format) is not the payroll's.
    boites.Vider();
    TAttente attente;
    DataModuleBDDPaie().OuvrirCommun(&attente);
    TZuvDataBase& paie = DataModuleBDDPaie().DatabaseC_PAIE;
    ASSERT_TRUE(paie.Connected()) << boites.Textes().join(u'\n').toStdString();
    EXPECT_TRUE(AccesMoteur::EstDuGenre(paie.Moteur(), TGenreMoteur::MySQL));
    QString schema;
    ASSERT_TRUE(AccesMoteur::SchemaMySQL(paie.Moteur(), schema));
    EXPECT_EQ(schema, QStringLiteral("prod_commun"));
    QStringList grilles, rubriques;
    paie.Moteur()->Executer(
        QStringLiteral("SELECT CONCAT_WS('|', GRI_CODE, GRI_REF_VAL_E1) FROM %1.GRILLE ORDER BY GRI_CODE")
            .arg(schema),
        grilles);
    EXPECT_EQ(grilles, (QStringList{QStringLiteral("GENGR1|ANC"), QStringLiteral("GENGRC|MOISANCIEN")}));
    paie.Moteur()->Executer(QStringLiteral("SELECT RUB_CODE FROM %1.RUBRIQUE ORDER BY RUB_CODE").arg(schema),
                            rubriques);
    EXPECT_EQ(rubriques, (QStringList{QStringLiteral("8210"), QStringLiteral("8220")}));
    EXPECT_EQ(boites.Textes(), QStringList());
    EXPECT_FALSE(gardeFou.Declenche()) << "a window waited for an answer";
}

} // namespace
