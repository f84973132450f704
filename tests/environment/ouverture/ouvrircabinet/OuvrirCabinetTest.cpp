// Opening of the firm at start-up on a firm of Jet store files: the "/CABINET=" road with its
// password checks and the commons opened after their upgrade, the refusals, the interactive
// choice, the client access and the portal's session reply.
#include "data/U_EnregistrementDonnees.h"
#include "environment/U_EnregistrementEnvironnement.h"
#include "environment/ouverture/U_OuvrirCabinet.h"

#include "data/U_AccesMoteur.h"
#include "data/U_UtilsDiversRequetes.h"
#include "environment/configuration/U_ChargementEnvironnement.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "environment/securite/U_Securite.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "environment/yavclient/U_DialogueYavClientType.h"
#include "foundation/noyau/U_DemarrageFondation.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_Cryptage.h"
#include "generateur/GenerateurCabinet.h"
#include "platform/Chemins.h"
#include "platform/CodePages.h"
#include "platform/Plateforme.h"
#include "platform/jet/JetStore.h"
#include "tests/environment/support/FichiersEtBases.h"
#include "tests/support/Dossiers.h"
#include "tests/support/DoubleYavClient.h"
#include "tests/support/GardeCrochets.h"
#include "tests/support/ServeurHttp.h"
#include "tests/support/VariableEnvironnement.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

namespace {

using test::colonne;
using test::ecrireAnsi;

// Warnings of the trace mode (the hook is a plain function).
QStringList& avertissementsTrace() {
    static QStringList l;
    return l;
}

// The boxes of an opening, without the start-up's warning about the machine's date format (it
// depends on the machine's locale).
QStringList boitesOuverture(const TInterceptionMessages& messages) {
    QStringList r = messages.Textes();
    r.removeIf([](const QString& t) {
        return t.startsWith(QStringLiteral("ATTENTION : le format de date courte"));
    });
    return r;
}

QString crypte(const QString& motDePasse) {
    return CrypterMotDePasse(motDePasse, CleMotDePasse());
}

// A generated firm C with one dossier and a collaborator JEAN (password "secret", profile ADMI),
// its plain configuration file, and an upgrade script of the commons with one block to run.
class Firme : public ::testing::Test {
protected:
    void SetUp() override {
        EnregistrerCoucheDonnees();
        // The opening reaches the commons and accounting modules through what they install at
        // the program's start-up.
        EnregistrerDataModuleBDDCommun();
        EnregistrerDataModuleBDDCompta();
        AnnulerFinApplication();
        generateur::TOptionsCabinet options;
        options.racine = dossier.fichier(QStringLiteral("firme"));
        options.codeCabinet = QStringLiteral("C");
        options.raisonSociale = QStringLiteral("Cabinet C");
        options.nbDossiers = 1;
        options.collaborateurs = {{QStringLiteral("JEAN"), QStringLiteral("secret"), QStringLiteral("ADMI"),
                                   QStringLiteral("Jean")}};
        cabinet = generateur::GenererCabinet(options);
        commun = cabinet.repCommun + QStringLiteral("/C_COMMUN.MDB");
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("ouverture.rpt"), true));
        // One block after the stored version: it renames the firm, so the opening reads the
        // upgraded row.
        const int version =
            colonne(commun, QStringLiteral("SELECT MAX(VER_NUM) FROM VERSION")).value(0).toInt();
        ASSERT_GT(version, 0);
        versionMiseAJour = version + 1;
        ecrireAnsi(cabinet.repBase + QStringLiteral("/DB_C_COMMUN.ver"),
                   QStringLiteral("C_COMMUN=%1\n#%1\nSQL=UPDATE CABINET SET CAB_RS = \"Cabinet mis à jour\" "
                                  "WHERE CAB_CODE = \"C\"\n")
                       .arg(versionMiseAJour));
        if (!QFileInfo::exists(TrouverFichierSansCasse(cabinet.repBase, QStringLiteral("donnees.ver"))))
            ecrireAnsi(cabinet.repBase + QStringLiteral("/donnees.ver"), QStringLiteral("; rien\n@FIN\n"));
        ligneDeBase();
    }
    void TearDown() override {
        LibererDataModuleBDDCompta();
        LibererDataModuleBDDCommun();
        if (demarre) {
            LibererEnvironnement();
            ArreterUtilsDivers();
        }
        FermerFichierErreurs();
        ViderReglagesEnvironnement();
        ContexteGestion() = {};
        AppliEnCours = 0;
        ModeTrace = false;
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
        AnnulerFinApplication();
    }

    // The command line of a start with the firm's configuration file.
    void ligneDeBase() {
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
        AjouterParametre(QStringLiteral("/FICHIERCONFIG=") + cabinet.fichierConfiguration);
    }

    // The program's start: the library and the management layer started on the command line
    // (the firm's configuration file first), then the firm opening.
    bool demarrer(const QStringList& parametres) {
        demarre = true;
        DemarrerUtilsDivers(QStringList{QStringLiteral("/FICHIERCONFIG=") + cabinet.fichierConfiguration} +
                            parametres);
        EnregistrerCoucheDonnees();
        EnregistrerEnvironnement();
        TOuvrirCabinet o;
        o.Appli = aCompta;
        return o.Executer();
    }

    bool executer(const QStringList& parametres) {
        for (const QString& p : parametres)
            AjouterParametre(p);
        AnnulerFinApplication();
        TOuvrirCabinet o;
        o.Appli = aCompta;
        return o.Executer();
    }

    // "firm|collaborator|applications" of the open firm; empty when none is open.
    static QString ouverture() {
        if (!CabinetOuvert())
            return QString();
        return CodeCabinetCourant() + u'|' + CodeCollaborateurCourant() + u'|' +
               QString::number(AppliEnCours);
    }
    static void oublierOuverture() {
        ContexteGestion() = {};
        AppliEnCours = 0;
    }
    QString journal() const { return AnsiVersUnicode(test::lireFichier(NomFichierErreurs())); }

    // No box ever waits for an answer (tests that look at the boxes intercept them themselves).
    TInterceptionMessages boites;
    test::DossierTemporaire dossier;
    generateur::TCabinetGenere cabinet;
    QString commun;
    int versionMiseAJour = 0;
    bool demarre = false;
    test::GardeCrochets<TCrochetsOuvrirCabinet> crochets{CrochetsOuvrirCabinet(), test::vides};
};

// "/CABINET=" with a local collaborator and his password: the commons are upgraded by the one
// block of the script, then opened for the firm and the collaborator with the accounting commons.
TEST_F(Firme, CabinetOuvertAvecMotDePasseApresMiseAJour) {
    TInterceptionMessages messages;
    ASSERT_TRUE(demarrer({QStringLiteral("/CABINET=C"), QStringLiteral("/UTIL=jean"),
                          QStringLiteral("/PASSCRYPTE=") + crypte(QStringLiteral("secret"))}))
        << messages.Textes().join(u'\n').toStdString() << journal().toStdString();
    EXPECT_TRUE(boitesOuverture(messages).isEmpty()) << messages.Textes().join(u'\n').toStdString();
    EXPECT_EQ(colonne(commun, QStringLiteral("SELECT MAX(VER_NUM) FROM VERSION")),
              QStringList{QString::number(versionMiseAJour)})
        << journal().toStdString();
    EXPECT_EQ(ouverture(), QStringLiteral("C|JEAN|1"));
    // The firm's record was read after the upgrade.
    EXPECT_EQ(RaisonSocialeCabinetCourant(), QStringLiteral("Cabinet mis à jour"));
    EXPECT_TRUE(DataModuleBDDCommun().CommunValide);
    EXPECT_TRUE(DataModuleBDDCompta().DatabaseC_COMPTA.Connected());
    EXPECT_FALSE(FinApplicationDemandee());
}

// No collaborator given and no security row for the firm: the firm opens without any password
// (a check would refuse, since the firm has a collaborator).
TEST_F(Firme, SansSecuriteLeCabinetOuvreSansMotDePasse) {
    TJetStore(commun).executer(QStringLiteral("DELETE FROM DOSSIER_COLLABORATEUR_SECURITE"));
    TInterceptionMessages messages;
    ASSERT_TRUE(demarrer({QStringLiteral("/CABINET=C")})) << messages.Textes().join(u'\n').toStdString();
    EXPECT_EQ(ouverture(), QStringLiteral("C||1"));
    EXPECT_EQ(RaisonSocialeCabinetCourant(), QStringLiteral("Cabinet mis à jour"));
    EXPECT_TRUE(boitesOuverture(messages).isEmpty());
}

// Each refusal shows its warning and ends with false, without opening the commons and without
// creating the firm the server link asked for.
TEST_F(Firme, RefusSansOuvertureNiCreationDuCabinet) {
    struct Cas {
        const char* nom;
        QStringList parametres;
        QString message;
    };
    const QStringList lien = {QStringLiteral("/LIAISONSERVEUR"), QStringLiteral("/ACTION=RECUP"),
                              QStringLiteral("/CABINET=NEUF")};
    TJetStore c(commun);
    c.executer(
        QStringLiteral("INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE, SECU_CODE) "
                       "VALUES ('JEAN', '*', '', 'ADMI')"));
    // As in the shipped commons, a new firm gets its type from the column's default.
    c.modifierProprietesChamp(QStringLiteral("CABINET"), QStringLiteral("CAB_TYPE"), QStringLiteral("\"E\""),
                              false, true);
    const std::vector<Cas> cas = {
        {"mauvais mot de passe",
         {QStringLiteral("/UTIL=jean"), QStringLiteral("/PASSCRYPTE=") + crypte(QStringLiteral("faux"))},
         QStringLiteral(
             "Mot de passe incorrect pour le collaborateur \"JEAN\" !\r\nParamètre /PASSCRYPTE= de la "
             "ligne de commande")},
        {"mot de passe en clair faux",
         {QStringLiteral("/UTIL=jean"), QStringLiteral("/MDPC=faux")},
         QStringLiteral(
             "Mot de passe incorrect pour le collaborateur \"JEAN\" !\r\nParamètre /MDPC= de la ligne "
             "de commande")},
        {"sans profil",
         {QStringLiteral("/UTIL=paul")},
         QStringLiteral(
             "Le collaborateur \"PAUL\" n'existe pas ou n'a pas de sécurité par défaut !\r\nParamètre "
             "/UTIL=paul de la ligne de commande")},
        // (said as such, not as the wrong password of a collaborator without a name)
        {"sécurités sans collaborateur",
         {},
         QStringLiteral(
             "Aucun collaborateur n'est indiqué (/UTIL=) : le cabinet \"NEUF\" demande un collaborateur et "
             "son mot de passe (/UTIL=<collaborateur> /MDPC=<mot de passe>) !")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        ligneDeBase();
        TInterceptionMessages messages;
        EXPECT_FALSE(executer(lien + c.parametres));
        EXPECT_TRUE(FinApplicationDemandee());
        EXPECT_EQ(messages.Textes(), QStringList{c.message});
        EXPECT_TRUE(ouverture().isEmpty());
        EXPECT_TRUE(colonne(commun, QStringLiteral("SELECT CAB_CODE FROM CABINET WHERE CAB_CODE = 'NEUF'"))
                        .isEmpty());
    }
    // Once the collaborator is authenticated the firm is created and opened.
    ligneDeBase();
    TInterceptionMessages messages;
    EXPECT_TRUE(executer(lien + QStringList{QStringLiteral("/UTIL=jean"), QStringLiteral("/MDPC=secret")}))
        << messages.Textes().join(u'\n').toStdString();
    EXPECT_EQ(
        colonne(commun, QStringLiteral("SELECT CAB_CODE & '|' & CAB_RS & '|' & CAB_YAV_CLIENT FROM CABINET "
                                       "WHERE CAB_CODE = 'NEUF'")),
        QStringList{QStringLiteral("NEUF|NEUF|O")});
    EXPECT_EQ(ouverture(), QStringLiteral("NEUF|JEAN|1"));
}

// A firm code from the command line that could change a statement, or too long for the column,
// is refused before any statement.
TEST_F(Firme, CodeCabinetRefuse) {
    for (const char* code : {"C\"OR\"1", "ABCDEFGHIJK", "C'"}) {
        SCOPED_TRACE(code);
        ModifierParametre(QStringLiteral("/CABINET="), QString::fromUtf8(code), QStringLiteral("="));
        TOuvrirCabinet o;
        try {
            o.Executer();
            ADD_FAILURE();
        } catch (const EGestion& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("Code cabinet \"%1\" invalide !").arg(QString::fromUtf8(code)));
        }
        EXPECT_TRUE(ouverture().isEmpty());
    }
}

// Without "/CABINET=": one firm and no collaborator open without a window; otherwise the firm and
// collaborator window decides.
TEST_F(Firme, ChoixInteractif) {
    QStringList fenetres;
    bool accepter = false;
    CrochetsOuvrirCabinet().ChoixCabinetCollaborateur = [&](QString& cab, QString& col) {
        fenetres << QStringLiteral("choix");
        cab = QStringLiteral("C");
        col = QStringLiteral("JEAN");
        return accepter;
    };
    EXPECT_FALSE(executer({}));
    EXPECT_TRUE(FinApplicationDemandee());
    EXPECT_EQ(fenetres, QStringList{QStringLiteral("choix")});
    EXPECT_TRUE(ouverture().isEmpty());
    accepter = true;
    EXPECT_TRUE(executer({}));
    EXPECT_EQ(ouverture(), QStringLiteral("C|JEAN|1"));
    // The window itself takes the only firm when there is no collaborator to ask for.
    TJetStore(commun).executer(QStringLiteral("DELETE FROM COLLABORATEUR"));
    oublierOuverture();
    CrochetsOuvrirCabinet().ChoixCabinetCollaborateur = {};
    EXPECT_TRUE(executer({}));
    EXPECT_EQ(ouverture(), QStringLiteral("C||1"));
}

// A collaborator authenticated through the central client chooses among the firms (the selection
// also authenticates him again for that firm); a refused choice opens nothing and ends the program.
TEST_F(Firme, ChoixViaLeClientCentral) {
    auto yav = std::make_shared<test::DoubleYavClient>();
    test::InstallationYavClient garde(yav);
    DataModuleBDDCommun().InitialiserCommun();
    YavClientSQLServeur = yav->Serveur;
    YavClientSqlBase = yav->Base;
    DataModuleBDDCommun().ConnexionCollaborateurViaYav = true;
    QStringList choix;
    bool accepte = true;
    CrochetsOuvrirCabinet().SelectionCabinet = [&](const QString& col, QString& cab) {
        choix << col;
        cab = QStringLiteral("C");
        return accepte;
    };
    EXPECT_TRUE(executer({QStringLiteral("/UTIL=JEAN"), QStringLiteral("/MDPC=inconnu")}));
    EXPECT_EQ(choix, QStringList{QStringLiteral("JEAN")});
    EXPECT_EQ(ouverture(), QStringLiteral("C|JEAN|1"));

    oublierOuverture();
    AnnulerFinApplication();
    accepte = false;
    EXPECT_FALSE(executer({QStringLiteral("/UTIL=JEAN"), QStringLiteral("/MDPC=inconnu")}));
    EXPECT_TRUE(FinApplicationDemandee());
    EXPECT_EQ(ouverture(), QString());
}

// A firm tied to the central client: the central client decides; when it cannot be reached, the
// local check, and when that refuses, the interactive choice.
TEST_F(Firme, CabinetLieAuClientCentral) {
    TJetStore(commun).executer(QStringLiteral("UPDATE CABINET SET CAB_YAV_CLIENT = 'O'"));
    auto yav = std::make_shared<test::DoubleYavClient>();
    yav->AjouterCollaborateur(QStringLiteral("JEAN"), QStringLiteral("Jean"), QStringLiteral("secret"));
    test::InstallationYavClient garde(yav);
    int choix = 0;
    CrochetsOuvrirCabinet().ChoixCabinetCollaborateur = [&](QString&, QString&) {
        ++choix;
        return false;
    };
    // The configuration file names no central server: it is set once the commons are connected.
    DataModuleBDDCommun().InitialiserCommun();
    YavClientSQLServeur = yav->Serveur;
    YavClientSqlBase = yav->Base;
    struct Cas {
        const char* nom;
        bool centralAccessible;
        const char* motDePasse;
        bool resultat;
        int connexionsCentrales, choix;
        QStringList messages;
    };
    const Cas cas[] = {
        {"accepté par le client central", true, "secret", true, 1, 0, {}},
        {"refusé par le client central",
         true,
         "faux",
         false,
         1,
         0,
         {QStringLiteral("Mot de passe incorrect pour le collaborateur \"JEAN\" !\r\nParamètre /MDPC= de la "
                         "ligne de commande")}},
        {"client central injoignable, contrôle local", false, "secret", true, 0, 0, {}},
        {"client central injoignable, refus local puis choix", false, "faux", false, 0, 1, {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        oublierOuverture();
        OublierMotsDePasseVerifies();
        choix = 0;
        yav->MySqlAccessible = c.centralAccessible;
        yav->EffacerAppels();
        ligneDeBase();
        TInterceptionMessages messages;
        EXPECT_EQ(executer({QStringLiteral("/CABINET=C"), QStringLiteral("/UTIL=jean"),
                            QStringLiteral("/MDPC=") + QString::fromUtf8(c.motDePasse)}),
                  c.resultat)
            << messages.Textes().join(u'\n').toStdString();
        EXPECT_EQ(yav->NombreAppels(QStringLiteral("Connexion.Connect")), c.connexionsCentrales);
        EXPECT_EQ(choix, c.choix);
        EXPECT_EQ(messages.Textes(), c.messages);
        EXPECT_EQ(ouverture(), c.resultat ? QStringLiteral("C|JEAN|1") : QString());
    }
}

// A firm without dossier, opened by a known collaborator where the product line's client is
// installed and the central server answers, asks the central client for its environment.
TEST_F(Firme, LiaisonDuNouveauCabinetAuClientCentral) {
    test::VariableEnvironnement donnees("XDG_DATA_HOME", QFile::encodeName(dossier.chemin()));
    auto yav = std::make_shared<test::DoubleYavClient>();
    yav->AjouterCollaborateur(QStringLiteral("JEAN"), QStringLiteral("Jean"), QStringLiteral("secret"));
    test::InstallationYavClient garde(yav);
    InstallerSecurite();
    DataModuleBDDCommun().InitialiserCommun();
    YavClientSQLServeur = yav->Serveur;
    YavClientSqlBase = yav->Base;
    struct Cas {
        const char* nom;
        bool clientInstalle, avecDossier;
        int demandes;
    };
    const Cas cas[] = {{"cabinet avec dossier", true, true, 0},
                       {"client non installé", false, false, 0},
                       {"nouveau cabinet", true, false, 1}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        if (c.clientInstalle)
            dossier.ecrire(QStringLiteral("DareduDarera/NYLVESKEL.INI"), "[DAZEVARE]\r\n");
        else
            QFile::remove(dossier.fichier(QStringLiteral("DareduDarera/NYLVESKEL.INI")));
        if (!c.avecDossier)
            TJetStore(commun).executer(QStringLiteral("DELETE FROM DOSSIER"));
        oublierOuverture();
        yav->EffacerAppels();
        ligneDeBase();
        EXPECT_TRUE(executer(
            {QStringLiteral("/CABINET=C"), QStringLiteral("/UTIL=jean"), QStringLiteral("/MDPC=secret")}));
        const std::vector<test::AppelYav> demandes =
            yav->Appels(QStringLiteral("Connexion.RecupererEnvironnementParSociete"));
        EXPECT_EQ(int(demandes.size()), c.demandes);
        if (!demandes.empty()) {
            EXPECT_EQ(demandes.front().Arguments, QStringList{QStringLiteral("C")});
        }
        EXPECT_EQ(ouverture(), QStringLiteral("C|JEAN|1"));
    }
    DefinirMotDePasseCollaborateurYav(nullptr);
}

// Client access: the company user's login gives the central dossier, mapped to the firm and the
// dossier of the commons; a refused login ends the program.
TEST_F(Firme, AccesClientParLogin) {
    bool accepter = false;
    QList<bool> silencieux;
    CrochetsOuvrirCabinet().ConnexionAccesClient = [&](bool s, QString& code) {
        silencieux << s;
        if (!accepter)
            return false;
        code = QStringLiteral("0001");
        AjouterParametre(QStringLiteral("/UUID=session-1"));
        return true;
    };
    EXPECT_FALSE(executer({QStringLiteral("/URLIORDANE=https://portail/iordanevantor/")}));
    EXPECT_TRUE(FinApplicationDemandee());
    EXPECT_TRUE(ouverture().isEmpty());
    AnnulerFinApplication();
    accepter = true;
    EXPECT_TRUE(executer({QStringLiteral("/LOGIN=societe"), QStringLiteral("/MDPC=x")}));
    EXPECT_EQ(silencieux, QList<bool>({false, true}));
    EXPECT_EQ(ouverture(), QStringLiteral("C|#ACCES_CLI|1"));
    EXPECT_TRUE(DataModuleBDDCommun().ModeAccesClient);
    EXPECT_EQ(DataModuleBDDCommun().CodeDossierAccesClient, QStringLiteral("0001"));
    EXPECT_TRUE(LigneDeCommande.endsWith(QStringLiteral(" /DOSSIER=0001")));
}

// "#ACCES_CLI" needs its dossier; "/UUID=" needs commons on the data web service, else the session
// check fails with its message and the program ends.
TEST_F(Firme, AccesClientMalParametre) {
    EXPECT_THROW(
        {
            try {
                executer({QStringLiteral("/UTIL=#ACCES_CLI")});
            } catch (const EGestion& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()),
                          QStringLiteral("Paramètre dossier n'a pas été indiqué !"));
                throw;
            }
        },
        EGestion);
    TInterceptionMessages messages;
    EXPECT_FALSE(executer({QStringLiteral("/UUID=session-1")}));
    EXPECT_EQ(messages.Textes(),
              QStringList{QStringLiteral("Paramètre \"UUID\" non autorisé pour ce type de moteur !")});
    EXPECT_TRUE(FinApplicationDemandee());
    EXPECT_TRUE(ouverture().isEmpty());
}

// The session check posts the portal's identifiers as JSON to the portal of the commons' data web
// service; an empty reply is an expired session that ends the program.
TEST_F(Firme, SessionParIdentifiantDuPortail) {
    QByteArray reponse = "{\"dossierEnCours\":\"A1\",\"collabEnCours\":\"NULL\"}";
    test::ServeurHttp serveur([&](const test::RequeteHttp&) {
        test::ReponseHttp r;
        r.corps = reponse;
        return r;
    });
    TZuvDataBase& base = DataModuleBDDCommun().DatabaseC_COMMUN;
    base.CreerMoteur(ClasseMoteur(TGenreMoteur::WebService));
    ASSERT_TRUE(AccesMoteur::ParametrerServiceWeb(
        base.Moteur(), QStringLiteral("http://127.0.0.1:%1/quorel/service/").arg(serveur.port()), QString()));
    AjouterParametre(QStringLiteral("/UUID=u\"1"));
    AjouterParametre(QStringLiteral("/CNX=k1"));
    TOuvrirCabinet o;
    EXPECT_EQ(o.AuthentifierParUUID(), QStringLiteral("A1"));
    const test::RequeteHttp requete = serveur.derniereRequete();
    EXPECT_EQ(requete.methode, QByteArray("POST"));
    EXPECT_EQ(requete.cible, QByteArray("/iDareduDarera/ZuvPublic.svc/v1/authByUUID"));
    EXPECT_EQ(requete.entete("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(requete.corps, QByteArray("{\"parametres\":{\"CNX\":\"k1\",\"UUID\":\"u\\\"1\"}}"));
    EXPECT_FALSE(FinApplicationDemandee());
    reponse.clear();
    TInterceptionMessages messages;
    EXPECT_THROW(o.AuthentifierParUUID(), EAbort);
    EXPECT_EQ(messages.Textes(),
              QStringList{QStringLiteral("La connexion au dossier a expiré, veuillez vous reconnecter !")});
    EXPECT_TRUE(FinApplicationDemandee());
}

// The central dossier code mapped to the commons' firm and dossier.
TEST_F(Firme, CorrespondanceDuDossierCentral) {
    TJetStore c(commun);
    for (const char* ligne : {"'C', 'D1', 'A1'", "'C', 'D2', 'A2'", "'K', 'D2', 'A2'", "'K', 'D3', ''"})
        c.executer(QStringLiteral(
                       "INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, ADR_CODE, DOS_RS, DOS_DEB_EX0, DOS_FIN_EX0, "
                       "DOS_MON_EX0, DOS_IMP) VALUES (%1, 'x', #2024-01-01#, #2024-12-31#, 'E', 'N')")
                       .arg(QString::fromLatin1(ligne)));
    DataModuleBDDCommun().InitialiserCommun();
    struct Cas {
        const char *adr, *cabProd, *dosProd, *resultat; // "CAB/DOS" or the error text
    };
    const Cas cas[] = {
        {"A1", "", "", "C/D1"},
        {"A1", "K", "", "Code dossier \"A1\" ne correspond pas au cabinet \"C\" !"},
        {"A1", "", "D9",
         "Le code dossier en cours \"D1\" ne correspond pas au code de liaison avec la production \"D9\" de "
         "YavClient !"},
        {"A9", "", "", "Code dossier \"A9\" non trouvé !"},
        {"A9", "K", "", "Code dossier \"A9\" non trouvé !"},
        {"A9", "K", "D3", "K/D3"},
        {"A2", "", "", "Plusieurs dossiers sont reliés au même code dossier \"A2\" de YavClient !"},
        {"A2", "K", "", "K/D2"},
        {"A2", "", "D2", "Plusieurs dossiers sont reliés au même code dossier \"A2\" de YavClient !"},
        {"", "", "", "Dossier n'existe pas dans Yav !"},
        {"null", "", "", "Dossier n'existe pas dans Yav !"},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(std::string(k.adr) + " " + k.cabProd + " " + k.dosProd);
        DataModuleBDDCommun().CodeCabProdDeYavClient = QString::fromUtf8(k.cabProd);
        DataModuleBDDCommun().CodeDosProdDeYavClient = QString::fromUtf8(k.dosProd);
        QString dos, cab = QStringLiteral("reste");
        QString obtenu;
        try {
            EXPECT_TRUE(VerifierAccesClient(QString::fromUtf8(k.adr), dos, cab));
            obtenu = cab + u'/' + dos;
        } catch (const EGestion& e) {
            obtenu = QString::fromUtf8(e.what());
            EXPECT_TRUE(cab.isEmpty() || obtenu.contains(QStringLiteral("correspond")));
        }
        EXPECT_EQ(obtenu, QString::fromUtf8(k.resultat));
    }
    // The production dossier was tied to the central code.
    EXPECT_EQ(colonne(commun, QStringLiteral(
                                  "SELECT ADR_CODE FROM DOSSIER WHERE CAB_CODE = 'K' AND DOS_CODE = 'D3'")),
              QStringList{QStringLiteral("A9")});
    EXPECT_TRUE(DataModuleBDDCommun().ModeAccesClient);
}

// The portal's session reply: the session's codes and collaborator, the web user, and the trace
// mode (a trace asked for with "/TRACER" stays on; the session may switch it on, with a warning
// when it was off).
TEST_F(Firme, ReponseDeSession) {
    const QString reponse =
        QStringLiteral("{\"dossierEnCours\":\"A1\",\"collabEnCours\":\"jean\",\"variables\":["
                       "\"{\\\"Key\\\":\\\"CABCOMPTA\\\",\\\"Value\\\":\\\"K\\\"}\",\"{\\\"Key\\\":"
                       "\\\"DOSSCOMPTA\\\",\\\"Value\\\":\\\"D3\\\"}\"%1],"
                       "\"webuserEnCours\":{\"id\":42}}");
    const QString log = QStringLiteral(",\"{\\\"Key\\\":\\\"LOG\\\",\\\"Value\\\":\\\"1\\\"}\"");
    struct Cas {
        const char* nom;
        bool traceAvant, tracer, logSession, traceApres, avertissement;
    };
    const Cas cas[] = {
        {"trace demandée par la session", false, false, true, true, true},
        {"trace déjà active", true, false, true, true, false},
        {"trace de /TRACER gardée", true, true, false, true, false},
        {"trace sans /TRACER coupée", true, false, false, false, false},
    };
    test::GardeCrochets demarrage(CrochetsDemarrage());
    demarrage->AvertirModeTrace = [](const QString& t) { avertissementsTrace() << t; };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        avertissementsTrace().clear();
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
        if (c.tracer)
            AjouterParametre(QStringLiteral("/TRACER"));
        ModeTrace = c.traceAvant;
        const TSessionPortail session =
            LireReponseSessionPortail(reponse.arg(c.logSession ? log : QString()));
        EXPECT_EQ(session.DossierEnCours, QStringLiteral("A1"));
        EXPECT_EQ(session.CollabEnCours, QStringLiteral("JEAN"));
        EXPECT_EQ(ModeTrace, c.traceApres);
        EXPECT_EQ(avertissementsTrace().size(), c.avertissement ? 1 : 0);
    }
    EXPECT_EQ(DataModuleBDDCommun().CodeCabProdDeYavClient, QStringLiteral("K"));
    EXPECT_EQ(DataModuleBDDCommun().CodeDosProdDeYavClient, QStringLiteral("D3"));
    EXPECT_TRUE(DataModuleBDDCommun().AccesCollabComptaDastelWeb);
    EXPECT_EQ(DataModuleBDDCommun().WebUserId, 42);
    // The company itself, and a production code that could change a statement.
    LireReponseSessionPortail(QStringLiteral("{\"dossierEnCours\":\"A1\",\"collabEnCours\":\"NULL\"}"));
    EXPECT_FALSE(DataModuleBDDCommun().AccesCollabComptaDastelWeb);
    EXPECT_THROW(
        LireReponseSessionPortail(QStringLiteral(
            "{\"variables\":[\"{\\\"Key\\\":\\\"CABCOMPTA\\\",\\\"Value\\\":\\\"K\\\\\\\"\\\"}\"]}")),
        EGestion);
    EXPECT_THROW(LireReponseSessionPortail(QStringLiteral("pas du json")), EGestion);
}

} // namespace
