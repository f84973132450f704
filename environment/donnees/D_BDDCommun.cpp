/*
 * Opens, upgrades and closes the commons database and the run's own temporary base, and opens the
 * YavClient MySQL base on demand. One module, created at first use, holds them together with the
 * collaborator login and the system account. InitialiserCommun is the main path: connection
 * string, settings, engines, temporary base, then commons. The steps pass values to each other
 * through command-line parameters and globals, which a login rewrites, so their order matters.
 * Other layers reach the module through hooks installed when it is created.
 */
#include "environment/donnees/D_BDDCommun.h"

#include "data/U_AccesMoteur.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDALException.h"
#include "data/U_ZuvTable.h"
#include "environment/configuration/U_AdressesWeb.h"
#include "environment/configuration/U_ChargementEnvironnement.h"
#include "environment/configuration/U_Environnement.h"
#include "environment/donnees/U_RelationsCommuns.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/miseajour/U_InitBDD.h"
#include "environment/miseajour/U_MAJBase.h"
#include "environment/ouverture/U_BasesApplis.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "environment/securite/U_Utilisateur.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/fichiers/U_Registre.h"
#include "foundation/noyau/U_ErreurJournalisee.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_Cryptage.h"
#include "platform/Chemins.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"
#include "platform/Verrous.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <memory>

namespace {

// Null until DataModuleBDDCommun is first called. Hooks that only ask for a state test it, so that
// a question does not create the module.
std::unique_ptr<TDataModuleBDDCommun> g_module;

// The ".ldb" companion an open Jet-store base keeps locked.
QString cheminLdb(const QString& base) {
    // completeBaseName removes only the last extension, so a user name with a dot survives:
    // "TEMP(a.b_0).MDB" gives "TEMP(a.b_0).ldb".
    const QFileInfo fi(base);
    return fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".ldb"));
}

// Callers rely on this not returning: after a failed check they go on using the path or folder
// without testing it again.
[[noreturn]] void echecBaseTemp(const QString& raison) {
    MessageFinProgramme(
        QStringLiteral(
            "Erreur lors de la connexion de l'application à la base de données temporaire.\r\n\r\n") +
        raison + QStringLiteral("\r\n\r\nL'application va se fermer."));
    TerminerApplication();
}

// The setting that gives the Base folder (RepertoireBase), as a failure names it.
QString reglageRepertoireBase() {
    // Blames the command line only when /REPBASE has a value; otherwise the folder depends on
    // RepCommun, and the text also tells whether that setting is empty.
    if (!ValeurParametre(QStringLiteral("/REPBASE")).isEmpty())
        return QStringLiteral("\r\nParamètre /REPBASE de la ligne de commande");
    return ReglageEnCause(QStringLiteral("RepCommun"), RepCommun.trimmed().isEmpty());
}

} // namespace

QString PartieUtilisateurBaseTemp(const QString& utilisateur) {
    QString partie;
    // Spaces are dropped: "A B" gives "AB". An empty or blank name becomes "LOCAL", so the file
    // name always has a user part.
    for (QChar c : utilisateur)
        if (!c.isSpace())
            partie += c;
    return partie.isEmpty() ? QStringLiteral("LOCAL") : partie;
}

QString CheminBaseTemp(const QString& repertoire, const QString& utilisateur, int numero) {
    // User "A B" with number 3 gives "TEMP(AB_3).MDB". The number tells apart the simultaneous
    // runs of one user.
    return JoindreChemin(
        repertoire,
        QStringLiteral("TEMP(%1_%2).MDB").arg(PartieUtilisateurBaseTemp(utilisateur)).arg(numero));
}

namespace {

void choisirConfiguration(int numero) {
    // An installed hook makes the choice itself. Without one, the number is only checked: an empty
    // label, which numbers outside the accepted range also give, means that the configuration does
    // not exist.
    if (CrochetsCommun().ChoisirConfiguration) {
        CrochetsCommun().ChoisirConfiguration(numero);
        return;
    }
    if (LireConfigurationRegistreYav(numero).Libelle.trimmed().isEmpty())
        throw EGestion(QStringLiteral("La configuration n°%1 n'existe pas !!!").arg(numero));
}

// The commons server's database system must be MariaDB.
bool serveurMariaDB(TZuvDataBase& base) {
    // MySQL and MariaDB are reached through the same engine class, so only the server's own
    // version text, in which MariaDB names itself, tells them apart.
    QStringList version;
    AccesMoteur::Executer(*base.Moteur(), QStringLiteral("SELECT VERSION()"), version);
    return version.join(u' ').contains(QStringLiteral("MariaDB"), Qt::CaseInsensitive);
}

} // namespace

// ---- Module

TDataModuleBDDCommun::TDataModuleBDDCommun() {
    // Nothing is opened here: the constructor only names the bases and describes their content.
    // Engines are created in InitialiserCommun, once the settings are known.
    DatabaseC_COMMUN.Name = QStringLiteral("DatabaseC_COMMUN");
    DatabaseC_COMMUN.SetDatabaseName(kCCommun);
    DatabaseC_COMMUN.ListeTables = {
        QStringLiteral("CABINET"),         QStringLiteral("COLLABORATEUR"),
        QStringLiteral("CONTROLESECU"),    QStringLiteral("EDI_PAYS"),
        QStringLiteral("FONCTION"),        QStringLiteral("IDENTITE"),
        QStringLiteral("IMPRIMANTE"),      QStringLiteral("INST_FONCTION"),
        QStringLiteral("LETTRE_COMMUN"),   QStringLiteral("LIGNE_MODELE_MULTI_TR"),
        QStringLiteral("MODELE_MULTI_TR"), QStringLiteral("PARAMETRES_APPLICATION"),
        QStringLiteral("PARITE"),          QStringLiteral("PARITES"),
        QStringLiteral("PARITES_JOUR"),    QStringLiteral("PLAN_CLASSEMENT"),
        QStringLiteral("PLAN_REFERENCE"),  QStringLiteral("SECURITE"),
        QStringLiteral("STATUT"),          QStringLiteral("SYNCHRONISATION"),
        QStringLiteral("TAMPON"),          QStringLiteral("UTILISATEUR"),
        QStringLiteral("VERSION")};
    // Every table in the list is marked for complete loading, so a table added above is loaded
    // whole as well.
    DatabaseC_COMMUN.TablesChargeesEnComplet = DatabaseC_COMMUN.ListeTables;
    DatabaseTEMP.Name = QStringLiteral("DatabaseTEMP");
    DatabaseTEMP.SetDatabaseName(kTemp);
    MySQLDataBaseDB_YAV_CLIENT.Name = QStringLiteral("MySQLDataBaseDB_YAV_CLIENT");
    AccesCollabComptaDastelWeb = ParametrePresent(QStringLiteral("/ACCES_COLLAB_VOZ"));
    creerTables();
    const std::pair<TMemDataSet*, const char*> memoires[] = {
        {&kbmMemTableFONCTION, "kbmMemTableFONCTION"},
        {&kbmMemTableSECURITE_FONCTION, "kbmMemTableSECURITE_FONCTION"},
        {&kbmMemTableDOSSIER_COLLABORATEUR_SECURITE, "kbmMemTableDOSSIER_COLLABORATEUR_SECURITE"},
        {&KbmMemTableDOSSIER_SECU_EVOLUTION, "KbmMemTableDOSSIER_SECU_EVOLUTION"},
        {&kbmMemTableRACINE_REFERENCE, "kbmMemTableRACINE_REFERENCE"}};
    for (const auto& [table, nom] : memoires)
        table->setObjectName(QString::fromLatin1(nom));
    AttenteOuvrirCommun = std::make_unique<TAttente>();
    AttenteOuvrirCommun->setObjectName(QStringLiteral("AttenteOuvrirCommun"));
    AttenteOuvrirCommun->SetTitre(QStringLiteral("Patientez..."));
    AttenteOuvrirCommun->SetTexte(QStringLiteral("Ouverture des communs..."));
    AttenteOuvrirCommun->SetValeurMax(10);
    // Capturing this is possible because the module owns the window, which therefore does not
    // outlive it.
    AttenteOuvrirCommun->SurTraitement = [this](QObject*) {
        AttenteOuvrirCommunSurTraitement(AttenteOuvrirCommun.get());
    };
}

TDataModuleBDDCommun::~TDataModuleBDDCommun() {
    // An exception leaving a destructor would end the process, hence the catch of everything
    // below.
    try {
        MySQLDataBaseDB_YAV_CLIENT.Close();
        // A run stopped by a signal leaves no temporary base behind (the next start would find it,
        // and its lock file, in the temporary folder).
        libererBaseTemp(InterruptionDemandee() && baseTempSupprimable());
        DatabaseC_COMMUN.Close();
    } catch (...) {
        // closing at the end of the process: nothing more to do
    }
}

bool TDataModuleBDDCommun::baseTempSupprimable() const {
    // A base imposed through FBaseTemp belongs to someone else, and /NONRAZTEMP asks for the file
    // to be kept; in both cases it must not be deleted.
    return FBaseTemp.isEmpty() && !ParametrePresent(QStringLiteral("/NONRAZTEMP"));
}

void TDataModuleBDDCommun::libererBaseTemp(bool supprimer) {
    // The base is closed first, since Windows does not delete a file that is still open in the
    // usual way.
    DatabaseTEMP.Close();
    // Each file leaves the forced end's list once it is gone (or kept on purpose), never before:
    // a forced end may come at any moment of this.
    if (!ficBaseTemp_.isEmpty()) {
        if (supprimer)
            QFile::remove(ficBaseTemp_);
        DesinscrireFichierFinForcee(ficBaseTemp_);
    }
    // (removed while still held: a run taking the number now finds the base gone, never ours)
    if (verrouBaseTemp_.estPris()) {
        verrouBaseTemp_.libererEnSupprimant();
        DesinscrireVerrouFinForcee(cheminLdb(ficBaseTemp_));
    }
    // Cleared last, because the lock's name above is derived from it. A second call then finds
    // neither a file nor a lock to release.
    ficBaseTemp_.clear();
}

void TDataModuleBDDCommun::Parametrer() {
    // A configuration file, named on the command line or found at its automatic place, takes
    // precedence: the registry and /CONFIG: are then not consulted in this step.
    const bool fichierConfig =
        ParametrePresent(QStringLiteral("/FICHIERCONFIG=")) || QFileInfo::exists(FichierAutoConfig());
    if (!fichierConfig) {
        if (ConfigurationRegistreExiste()) {
            // With a registry configuration but no /CONFIG:, nothing is chosen here and loading
            // goes on with what is already in effect.
            if (ParametrePresent(QStringLiteral("/CONFIG:"))) {
                try {
                    const QString texte = ValeurParametre(QStringLiteral("/CONFIG:"), u':', u' ');
                    bool ok = false;
                    const int numero = texte.toInt(&ok);
                    // The conversion is strict: "12a" is refused with a message instead of falling
                    // back on the default, as the environment access does with -1.
                    if (!ok)
                        throw EGestion(
                            QStringLiteral("Le numéro de configuration indiqué est incorrect (\"%1\") !")
                                .arg(texte));
                    choisirConfiguration(numero);
                } catch (const EAbort&) {
                    // EAbort goes on to the caller without a message; other errors are shown and
                    // end the application.
                    throw;
                } catch (const std::exception& e) {
                    MessageFinProgramme(MessageException(e));
                    TerminerApplication();
                }
            }
        } else {
            bool environnementCentral = false;
            // The central service is asked only when number, server and base are all given. A
            // successful connection is enough to do without the configuration window.
            if (ParametrePresent(QStringLiteral("/CONFIG:")) &&
                ParametrePresent(QStringLiteral("/SERVER=")) && ParametrePresent(QStringLiteral("/BASE=")))
                environnementCentral = EnvironnementZuv().ObtenirEnvironnementYAV().RECUPERATION_OK;
            // Nobody answers the configuration window of a scheduled run: a run given no
            // configuration at all ends at once, before any folder or setting is made for it.
            if (!environnementCentral && EstExecutionScriptee())
                throw EGestion(QStringLiteral(
                    "Aucun fichier de configuration n'est indiqué (/FICHIERCONFIG=<fichier d'environnement>) "
                    "et ce poste n'a pas de configuration dans le registre : l'exécution programmée ne peut "
                    "pas trouver le cabinet. Donnez son fichier d'environnement avec /FICHIERCONFIG= !"));
            if (!environnementCentral && CrochetsCommun().ExecuterConfiguration)
                CrochetsCommun().ExecuterConfiguration();
        }
    }
    // Comes after the choice above, because it loads the settings of the configuration that is
    // then in effect.
    ChargerParametrageCommun();
    // The mode is only switched on here: a value that is already true is kept.
    if (!ModeAccesClient)
        ModeAccesClient = AccesDastel || ParametrePresent(QStringLiteral("/URLIORDANE"));
}

namespace {

// "-CONNEXION" deciphered with the key "-ZUVID": login, password, server, base and dossier go to
// the command line; the firm and the configuration then come from the dossier's environment.
void appliquerChaineConnexion() {
    // Both parameters are needed: the text cannot be deciphered without its key. With one missing,
    // the command line stays as it was.
    if (!ParametrePresent(QStringLiteral("-CONNEXION")) || !ParametrePresent(QStringLiteral("-ZUVID")))
        return;
    std::unique_ptr<TZuvERP> erp = CreerDialogueYavClient<TZuvERP>(true);
    if (!erp)
        return;
    const TZuvChaineCnxAES128 c = erp->DecrypterChaineConnexion(ValeurParametre(QStringLiteral("-CONNEXION")),
                                                                ValeurParametre(QStringLiteral("-ZUVID")));
    // On a decryption error the user is told and no parameter has been changed yet, so the start
    // goes on with the command line as given.
    if (!erp->MessageErreur().isEmpty() || !erp->MessageErreurComplet().isEmpty()) {
        const QString complet = erp->MessageErreurComplet();
        _MessageDlg(complet.isEmpty() ? erp->MessageErreur() : complet, mtWarning, mbOK, 0);
        return;
    }
    const QString egal = QStringLiteral("=");
    // Only fields that carry a value replace a parameter; an empty one leaves what the user gave
    // on the command line.
    if (!c.Login.isEmpty())
        ModifierParametre(QStringLiteral("/UTIL="), c.Login, egal);
    // Encrypted again with the application's own key, the one used wherever /PASSCRYPTE= is read.
    // As /PASSCRYPTE= wins over /MDPC=, this password is the one that counts.
    if (!c.MotDePasse.isEmpty())
        ModifierParametre(QStringLiteral("/PASSCRYPTE="), CrypterMotDePasse(c.MotDePasse, CleMotDePasse()),
                          egal);
    if (!c.Serveur.isEmpty())
        ModifierParametre(QStringLiteral("/SERVER="), c.Serveur, egal);
    if (!c.BDD.isEmpty())
        ModifierParametre(QStringLiteral("/BASE="), c.BDD, egal);
    if (!c.CodeDossier.isEmpty())
        ModifierParametre(QStringLiteral("/DOSSIER="), c.CodeDossier, egal);
    std::unique_ptr<TIConnexion> connexion = CreerDialogueYavClient<TIConnexion>(true);
    // When this connection fails, the parameters set above remain; only the firm and the
    // configuration number are not completed.
    if (!connexion || !connexion->Connecter(c.Login, c.MotDePasse, c.Serveur, c.BDD))
        return;
    const TZuvEnvironnement e = connexion->RecupererEnvironnementParDossier(c.CodeDossier);
    // CodeCabPaie is used only by the program "joxpaie" and only when filled. For example,
    // "joxpaie" with an empty CodeCabPaie takes CodeCabCompta, as the other programs do.
    const QString cabinet = NomProgramme() == QStringLiteral("joxpaie") && !e.CodeCabPaie.isEmpty()
                                ? e.CodeCabPaie
                                : e.CodeCabCompta;
    if (!cabinet.isEmpty())
        ModifierParametre(QStringLiteral("/CABINET="), cabinet, egal);
    // The separator is ":" here, unlike the parameters above, because /CONFIG: is read back with
    // ":".
    if (!e.Numero.isEmpty())
        ModifierParametre(QStringLiteral("/CONFIG:"), e.Numero, QStringLiteral(":"));
}

} // namespace

void TDataModuleBDDCommun::InitialiserCommun() {
    // Must run before Parametrer, which reads the /CONFIG:, /SERVER= and /BASE= values that this
    // may set.
    appliquerChaineConnexion();
    Parametrer();
    // Closing before the engine is replaced lets the method run again on a module whose commons
    // are already open.
    DatabaseC_COMMUN.Close();
    DatabaseC_COMMUN.CreerMoteur(ObtenirTypeMoteur(AdrSrvDonnees));
    // On a server the commons keep their version in VERSION_COMMUN.
    DatabaseC_COMMUN.NomTableVersion = NomTableVersionAppli(DatabaseC_COMMUN, QStringLiteral("C_COMMUN"));
    DatabaseTEMP.Close();
    // The temporary base is a local Jet file whatever engine the commons use.
    DatabaseTEMP.CreerMoteur(ClasseMoteur(TGenreMoteur::Jet));

    // Users listed in "ZuvAccesDistants.zuv" work on the local replica of the commons; structure
    // and upgrade files stay those of the real commons.
    if (NomProgramme() == QStringLiteral("dazadoroz")) {
        const QString liste = TrouverFichierSansCasse(RepCommun, QStringLiteral("ZuvAccesDistants.zuv"));
        const QString utilisateur = ValeurParametre(QStringLiteral("/UTIL="));
        QFile f(liste);
        if (!utilisateur.isEmpty() && !liste.isEmpty() && f.open(QIODevice::ReadOnly)) {
            // One user per line, with either kind of line ending; surrounding spaces and case are
            // ignored. A list that is missing or cannot be opened leaves the run on the real
            // commons.
            const QStringList lignes =
                QString::fromLatin1(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
            bool trouve = false;
            for (const QString& l : lignes)
                trouve = trouve || l.trimmed().compare(utilisateur, Qt::CaseInsensitive) == 0;
            if (trouve) {
                // Must be set before RepCommun changes on the way out of this block: it fixes the
                // Base folder to that of the real commons. A /REPBASE already given is respected.
                if (!ParametrePresent(QStringLiteral("/REPBASE")))
                    AjouterParametre(QStringLiteral("/REPBASE=") +
                                     JoindreChemin(RepCommun, QStringLiteral("Base")));
                RepCommun = JoindreChemin(RepCommun, QStringLiteral("Replicas/RCommun"));
            }
        }
    }

    ConnexionDBTemp();
    // Built only now, so that it points to the replica when the user was redirected to it.
    const QString fichierCommun = JoindreChemin(RepCommun, kFichierCCommun);
    InitBDDAvecMiseAJour(&DatabaseC_COMMUN, fichierCommun);

    // Commons on a SQL server with the former Access file still beside them: the file follows the
    // upgrades too, so that a synchronisation back to it finds the same structure.
    if (CommunsSurServeurSQL() && QFileInfo::exists(TrouverFichierSansCasse(RepCommun, kFichierCCommun))) {
        // Failing to upgrade the copy does not stop the start: the error is only traced, and only
        // in trace mode. A separate TZuvDataBase keeps the main connection untouched.
        try {
            TZuvDataBase copie;
            copie.SetDatabaseName(QStringLiteral("DB_C_COMMUN_ACCESS"));
            copie.Name = QStringLiteral("DatabaseC_COMMUN_ACCESS");
            copie.CreerMoteur(ClasseMoteur(TGenreMoteur::Jet));
            InitBDDAvecMiseAJour(&copie, TrouverFichierSansCasse(RepCommun, kFichierCCommun));
            copie.Close();
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            if (ModeTrace)
                Tracer(QStringLiteral("TDataModuleBDDCommun.InitialiserCommun"),
                       QStringLiteral("Erreur de mise à jour de la base de synchro : ") +
                           MessageException(e));
        }
    }
    // The integrity rules need an open base and are installed only when that base allows relations
    // to be managed.
    if (DatabaseC_COMMUN.Connected() && DatabaseC_COMMUN.AutoriserGestionRelations())
        TIntegritesBase::Installer<TIntegritesC_COMMUN>(DatabaseC_COMMUN);

    TZuvDAL* moteur = DatabaseC_COMMUN.Moteur();
    // The question is put only to an engine of the MySQL kind; commons in a Jet file skip this
    // test.
    if (AccesMoteur::EstDuGenre(moteur, TGenreMoteur::MySQL) && !serveurMariaDB(DatabaseC_COMMUN)) {
        MessageFinProgramme(QStringLiteral(
            "Le système de gestion de base de données du serveur des communs doit être en MariaDB !"));
        TerminerApplication();
    }

    const QString dossier = ValeurParametre(QStringLiteral("/DOSSIER="));
    // The code is rewritten in the command line itself, so that later readers all get one form:
    // "ab12" becomes "AB12".
    if (!dossier.isEmpty())
        ModifierParametre(QStringLiteral("/DOSSIER="), dossier.toUpper(), QStringLiteral("="));
}

void TDataModuleBDDCommun::ConnecterCollaborateurViaYAV() {
    const QString utilisateur = ValeurParametre(QStringLiteral("/UTIL="));
    const QString motDePasse =
        ParametrePresent(QStringLiteral("/PASSCRYPTE="))
            ? DecrypterMotDePasse(ValeurParametre(QStringLiteral("/PASSCRYPTE=")), CleMotDePasse())
            : ValeurParametre(QStringLiteral("/MDPC="));
    // The command line comes before the global, and presence decides: "/SERVER=" with an empty
    // value does not take the global, but leaves the gap to the registry below.
    QString serveur = ParametrePresent(QStringLiteral("/SERVER="))
                          ? ValeurParametre(QStringLiteral("/SERVER="))
                          : YavClientSQLServeur;
    QString base = ParametrePresent(QStringLiteral("/BASE=")) ? ValeurParametre(QStringLiteral("/BASE="))
                                                              : YavClientSqlBase;
    // The registry only fills what is still missing. With the server known and the base empty, for
    // example, just GedVantorBase is taken.
    if ((serveur.isEmpty() || base.isEmpty()) && ParametrePresent(QStringLiteral("/CONFIG:"))) {
        bool ok = false;
        const int numero = ValeurParametre(QStringLiteral("/CONFIG:"), u':', u' ').toInt(&ok);
        if (ok) {
            const TConfigRegistreYav config = LireConfigurationRegistreYav(numero);
            if (serveur.isEmpty())
                serveur = config.GedVantorServeur;
            if (base.isEmpty())
                base = config.GedVantorBase;
        }
    }
    ConnecterCollaborateurViaYAV(utilisateur, motDePasse, serveur, base);
}

void TDataModuleBDDCommun::ConnecterCollaborateurViaYAV(const QString& Utilisateur, const QString& MotDePasse,
                                                        const QString& Serveur, const QString& Base) {
    std::unique_ptr<TIConnexion> connexion = CreerDialogueYavClient<TIConnexion>(true);
    // Without a client the method ends quietly and ConnexionCollaborateurViaYav keeps its value,
    // which is why the environment hook reads that flag after the call.
    if (!connexion)
        return;
    const QString titre = QStringLiteral("Choix collaborateur");
    bool connecte = false;
    // An empty password is accepted for the silent attempt; a missing user, server or base leads
    // straight to the login window.
    if (!Utilisateur.isEmpty() && !Serveur.isEmpty() && !Base.isEmpty()) {
        connecte = connexion->Connecter(Utilisateur, MotDePasse, Serveur, Base);
        if (!connecte) {
            _MessageDlg(QStringLiteral(
                            "Une erreur est survenue lors de la connexion à YavClient, veuillez réessayer."),
                        mtWarning, mbOK, 0);
            // A refused silent login gets one more chance through the window.
            // ConnexionFenetreYavAuto is then cleared, as on the other path through the window.
            connecte = connexion->ConnectAvecIHM(Utilisateur, Serveur, Base, titre);
            ConnexionFenetreYavAuto = false;
        }
    } else {
        // Without a user, the window is offered the code stored in the registry under ColCode.
        const QString utilisateur =
            !Utilisateur.isEmpty()
                ? Utilisateur
                : LireRegistreIni(HKEY_CURRENT_USER, QStringLiteral("Software\\TILGO-DREMU\\Global\\Autres"),
                                  QStringLiteral("ColCode"));
        connecte = connexion->ConnectAvecIHM(utilisateur, Serveur, Base, titre);
        ConnexionFenetreYavAuto = false;
    }
    if (!connecte) {
        // No box of its own: the client's login window was the last one.
        EcrireLigneErreur(
            QStringLiteral(
                "Connexion à YavClient impossible (serveur \"%1\", base \"%2\", collaborateur \"%3\") : "
                "l'application va se fermer.")
                .arg(Serveur, Base, Utilisateur));
        TerminerApplication();
    }
    // From here on the login has succeeded, and its result is published for the other layers:
    // flags, globals, then command-line parameters.
    ConnexionCollaborateurViaYav = true;
    const QString serveur = connexion->GetServeur();
    const QString base = connexion->GetDatabase();
    // The user may have chosen another server in the window, so the client's answer wins; the
    // requested value serves only when the answer is empty.
    YavClientSQLServeur = serveur.isEmpty() ? Serveur : serveur;
    YavClientSqlBase = base.isEmpty() ? Base : base;
    const std::optional<TCollaborateurYav> collab = connexion->GetCollab();
    // The client's own code is preferred to the one requested, and is put in capitals because the
    // same text goes to /UTIL=, the global and the management context.
    const QString code = (collab && !collab->Code.isEmpty() ? collab->Code : Utilisateur).toUpper();
    ModifierParametre(QStringLiteral("/UTIL="), code, QStringLiteral("="));
    Collaborateur = code;
    ContexteGestion().Collaborateur = code;
    // A password typed in the window is not known here, so the already encrypted one of the
    // collaborator is used when no password was passed in.
    const QString crypte = !MotDePasse.isEmpty() ? CrypterMotDePasse(MotDePasse, CleMotDePasse())
                                                 : (collab ? collab->MotpasseCrypte : QString());
    // The password never stays in clear on the command line.
    if (ParametrePresent(QStringLiteral("/MDPC=")))
        ModifierParametre(QStringLiteral("/MDPC="), QString(), QStringLiteral("="));
    if (!crypte.isEmpty())
        ModifierParametre(QStringLiteral("/PASSCRYPTE="), crypte, QStringLiteral("="));
    // Later connections start from these two parameters: the environment access, for one, takes
    // their joint presence as a reason to use the command-line identifiers.
    ModifierParametre(QStringLiteral("/SERVER="), YavClientSQLServeur, QStringLiteral("="));
    ModifierParametre(QStringLiteral("/BASE="), YavClientSqlBase, QStringLiteral("="));
    const TZuvConnexionSysteme compte = connexion->GetCompteZuvSys(AuthentificationCompteZuvSys());
    // Kept so that GetCompteSysteme can answer without a new connection. An empty login does not
    // overwrite an account obtained earlier.
    if (!compte.Login.trimmed().isEmpty())
        compteSysteme_ = compte;
}

void TDataModuleBDDCommun::FermerCommun() {
    FermerCommunMySQL();
    // The user is signed off before the commons are closed, and only when they are connected.
    if (DatabaseC_COMMUN.Connected())
        TConnexionCommun::DeConnecterUtilisateur();
    DatabaseC_COMMUN.Close();
    // This is the ordinary place where the run's temporary file is deleted, unless it was imposed
    // or is to be kept.
    libererBaseTemp(baseTempSupprimable());
    AppliEnCours = 0;
    ContexteGestion().EnregCabinet.CAB_CODE.clear();
}

void TDataModuleBDDCommun::ConnexionDBTemp() {
    // An imposed base is opened as it stands: no number is searched, no lock taken and no empty
    // base copied. baseTempSupprimable then prevents its deletion.
    if (!FBaseTemp.isEmpty()) {
        EcrireLigneErreur(QStringLiteral("Connexion au temporaires : \"%1\"").arg(FBaseTemp));
        InitBDDLocale(&DatabaseTEMP, FBaseTemp, false);
        ficBaseTemp_ = FBaseTemp;
        return;
    }
    const QString utilisateur = NomUtilisateurWindows();
    QString fichier;
    if (ParametrePresent(QStringLiteral("/NONRAZTEMP"))) {
        // The file of an earlier run is kept and opened again.
        fichier = CheminBaseTemp(RepTemporaire, utilisateur, 0);
    } else {
        // Each running instance of the user holds its own file: the first number whose lock (the
        // base's ".ldb" companion, which an open base holds shared) this run takes alone is emptied
        // and taken, and the lock kept for the run's life. Two runs started together never take
        // the same file: the second one takes the next number.
        QDir().mkpath(QFileInfo(CheminBaseTemp(RepTemporaire, utilisateur, 0)).path());
        // Ten numbers, 0 to 9, are tried in order. While one run holds 0, a second is refused the
        // lock on 0, finds it in use and tries 1.
        for (int numero = 0; numero < 10 && fichier.isEmpty(); ++numero) {
            const QString candidat = CheminBaseTemp(RepTemporaire, utilisateur, numero);
            const QString ldb = cheminLdb(candidat);
            VerrouFichier verrou;
            bool pris = false;
            {
                // The number's lock file, as the base it is taken for, is the forced end's from
                // the moment it is made to the moment it is gone.
                const TGardeFinForcee garde;
                pris = verrou.prendre(ldb, TTypeVerrou::Exclusif, false, true);
                if (pris) {
                    InscrireVerrouFinForcee(ldb);
                    InscrireFichierFinForcee(candidat);
                }
            }
            // (a lock file that cannot be made is no holder: the copy below says what is wrong)
            if (!pris && FichierEnUtilisation(ldb))
                continue;
            // What an earlier run left under this number is discarded, so that the base starts
            // from a fresh copy. The file's existence is tested afterwards because remove also
            // returns false when there was nothing to delete.
            QFile::remove(candidat);
            if (!QFileInfo::exists(candidat)) {
                fichier = candidat;
                // Moved into the member because the local lock goes away at the end of each turn,
                // while the number must stay held for the rest of the run.
                verrouBaseTemp_ = std::move(verrou);
                // (the run's from now on, also when it cannot be made below)
                ficBaseTemp_ = fichier;
            } else if (pris) {
                // kept by something else than a run: not this run's to remove
                DesinscrireFichierFinForcee(candidat);
                verrou.libererEnSupprimant();
                DesinscrireVerrouFinForcee(ldb);
            }
        }
        // Reached with an empty path when each of the ten numbers is held or its old file could
        // not be removed. The message quotes number 9, the last one tried.
        if (fichier.isEmpty())
            echecBaseTemp(QStringLiteral("Toutes les bases de données temporaires sont utilisées !\r\n\"%1\"")
                              .arg(ValeurReglageCitee(CheminBaseTemp(RepTemporaire, utilisateur, 9))) +
                          ReglageEnCause(QStringLiteral("RepTemporaire")));
    }
    // After the loop the file is absent and is copied here. With /NONRAZTEMP an existing file
    // skips the copy and keeps its content; only the first such run needs it.
    if (!QFileInfo::exists(fichier)) {
        const QString repBase = RepertoireBase();
        if (repBase.isEmpty() || !QFileInfo(repBase).isDir())
            echecBaseTemp(QStringLiteral("Répertoire \"Base\" introuvable !\r\n\"%1\"")
                              .arg(ValeurReglageCitee(repBase)) +
                          reglageRepertoireBase());
        QString source = TrouverFichierSansCasse(repBase, kFichierTemp);
        if (source.isEmpty() || !QFileInfo::exists(source)) {
            // The search found nothing, so the expected path is put together just to have
            // something to name in the message.
            if (source.isEmpty())
                source = JoindreChemin(repBase, kFichierTemp);
            echecBaseTemp(
                QStringLiteral("Fichier source de base de données temporaire introuvable !\r\n\"%1\"")
                    .arg(ValeurReglageCitee(source)) +
                reglageRepertoireBase());
        }
        // Needed on the /NONRAZTEMP path, where the folder has not been created above.
        QDir().mkpath(QFileInfo(fichier).path());
        if (!QFile::copy(source, fichier))
            echecBaseTemp(
                QStringLiteral("Impossible de copier la base de données dans le répertoire temporaire !\r\n"
                               "Copie de \"%1\" vers \"%2\"")
                    .arg(ValeurReglageCitee(source), ValeurReglageCitee(fichier)) +
                ReglageEnCause(QStringLiteral("RepTemporaire")));
    }
    // The base opens with its shared lock beside this run's, which stays shared from now on; a
    // forced end removes the base (and its lock file) as a stop does: both are on its list since
    // the number was taken.
    verrouBaseTemp_.changer(TTypeVerrou::Partage);
    // Sets the path for the /NONRAZTEMP case; after the loop it already holds this value.
    ficBaseTemp_ = fichier;
    EcrireLigneErreur(QStringLiteral("Connexion au temporaires : \"%1\"").arg(fichier));
    InitBDDLocale(&DatabaseTEMP, fichier, false);
}

void TDataModuleBDDCommun::RafraichirDBTemp() {
    if (DatabaseTEMP.Moteur())
        AccesMoteur::Rafraichir(*DatabaseTEMP.Moteur());
    TZuvTable::OuvrirTablesAncrees();
}

bool TDataModuleBDDCommun::AdminExiste() {
    return EnregExiste(kCCommun, QStringLiteral("COLLABORATEUR"), QStringLiteral("COL_CODE"),
                       QStringLiteral("ADMIN"));
}

QString TDataModuleBDDCommun::ObtenirFicBaseTemp() const {
    // Without an engine the temporary base has not been prepared, so no path is given even if one
    // is stored.
    return DatabaseTEMP.Moteur() ? ficBaseTemp_ : QString();
}

TZuvDataBase& TDataModuleBDDCommun::_MySQLDataBaseDB_YAV_CLIENT() {
    TZuvDataBase& base = MySQLDataBaseDB_YAV_CLIENT;
    // An open connection is returned at once; the configuration below runs only at first use or
    // after a close.
    if (base.Connected())
        return base;
    if (YavClientSQLServeur.trimmed().isEmpty())
        throw EGestion(
            QStringLiteral("Le nom du serveur MySQL n'est pas configuré  !\r\n"
                           "Pour le paramétrer aller dans Outils / Configuration des applications - "
                           "Onglet \"YavClient SQL\""));
    // The old engine is closed before a new one is created, and the server, account and structure
    // settings must all be given before Open.
    base.Close();
    base.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL));
    base.SetDatabaseName(YavClientSqlBase);
    QString hote;
    int port = 0;
    DecomposerServeurMySQL(YavClientSQLServeur, hote, port);
    if (!AccesMoteur::ParametrerServeurMySQL(base.Moteur(), YavClientSqlBase, hote, port))
        throw EGestion(QStringLiteral("Erreur lors de la connexion à la base de données de YavClient !"));
    // Declared outside the try so that the error text can name the account. It stays empty when
    // GetCompteSysteme itself is what failed.
    QString compteUtilise;
    try {
        const TZuvConnexionSysteme compte = GetCompteSysteme();
        compteUtilise = compte.Login;
        AccesMoteur::ParametrerCompteMySQL(base.Moteur(), compte.Login, compte.Password);
        base.SetRepertoireStructure(RepertoireBase());
        base.SetNomFichierStruct(QStringLiteral("DB_YAV_CLIENT.STRUCT"));
        // (a connection that fails is said below with the server's words, not bare before)
        const TEchecsConnexionRapportes rapportes;
        base.Open();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // An error while closing is swallowed, so that it does not replace the connection error
        // about to be reported.
        try {
            base.Close();
        } catch (...) {
        }
        // What the server's refusal points at: the account and where it comes from, or the server.
        QString aVerifier;
        // Only a server connection error carries a cause. Other exceptions, such as a missing
        // system account, get the general text without this hint.
        if (const auto* connexion = dynamic_cast<const EConnexionServeur*>(&e)) {
            if (connexion->Cause == TCauseConnexion::CompteRefuse)
                aVerifier = QStringLiteral("\r\nLe serveur refuse le compte système \"%1\" (%2).")
                                .arg(ValeurReglageCitee(compteUtilise), OrigineCompteSysteme());
            else if (connexion->Cause == TCauseConnexion::ServeurInjoignable)
                aVerifier =
                    QStringLiteral("\r\nLe serveur ne répond pas : vérifiez qu'il est démarré et que son "
                                   "adresse (YavClientSQLServeur) est juste.");
        }
        throw EGestion(
            QStringLiteral(
                "Erreur lors de la connexion à la base de données de YavClient !\r\n\r\n"
                "Nous vous invitons à vérifier les noms du serveur et de la base MySQL dans le menu "
                "Configuration des applications / Onglet YavClient ainsi que les mots de passe des "
                "administrateurs de YavClient et de Ordane Vantor qui doivent être identiques.\r\n\r\n(%1)")
                .arg(MessageException(e)) +
            aVerifier);
    }
    return base;
}

QString TDataModuleBDDCommun::OrigineCompteSysteme() const {
    // The cached account may come from a login as well as from the parameters, so their presence
    // is not enough: the stored login must also equal /UTIL_SQL=.
    if (ParametrePresent(QStringLiteral("/UTIL_SQL=")) && ParametrePresent(QStringLiteral("/MDPC_SQL=")) &&
        compteSysteme_.Login == ValeurParametre(QStringLiteral("/UTIL_SQL=")))
        return QStringLiteral("/UTIL_SQL=%1 et /MDPC_SQL= de la ligne de commande")
            .arg(ValeurReglageCitee(compteSysteme_.Login));
    return QStringLiteral("compte système donné par YavClient");
}

void TDataModuleBDDCommun::FermerCommunMySQL() {
    MySQLDataBaseDB_YAV_CLIENT.Close();
}

TZuvConnexionSysteme TDataModuleBDDCommun::GetCompteSysteme() {
    // Three sources in order: the account already known, the command line, then the central
    // client. Once one has given a login, later calls stop here.
    if (!compteSysteme_.Login.trimmed().isEmpty())
        return compteSysteme_;
    // Both parameters are required; a login without its password falls through to the central
    // client.
    if (ParametrePresent(QStringLiteral("/UTIL_SQL=")) && ParametrePresent(QStringLiteral("/MDPC_SQL="))) {
        compteSysteme_ = {ValeurParametre(QStringLiteral("/UTIL_SQL=")),
                          ValeurParametre(QStringLiteral("/MDPC_SQL="))};
        return compteSysteme_;
    }
    std::unique_ptr<TIConnexion> connexion = CreerDialogueYavClient<TIConnexion>(true);
    // The client's server is tested before a connection is tried. Any of the three failures leads
    // to the same error, completed with what the command line would need.
    if (!connexion || !connexion->MySqlAccessible() || !connexion->Connecter()) {
        // What the command line lacks for the central client not to be asked.
        const bool util = ParametrePresent(QStringLiteral("/UTIL_SQL="));
        // Three cases: the login is there but not the password, the password but not the login, or
        // neither.
        const QString manque =
            util ? QStringLiteral("Le mot de passe du compte système \"%1\" n'est pas donné sur la ligne de "
                                  "commande (/MDPC_SQL=<mot de passe> avec /UTIL_SQL=%1) !")
                       .arg(ValeurReglageCitee(ValeurParametre(QStringLiteral("/UTIL_SQL="))))
            : ParametrePresent(QStringLiteral("/MDPC_SQL="))
                ? QStringLiteral(
                      "Le compte système n'est pas donné sur la ligne de commande (/UTIL_SQL=<compte> "
                      "avec /MDPC_SQL=) !")
                : QStringLiteral("Aucun compte système n'est donné sur la ligne de commande "
                                 "(/UTIL_SQL=<compte> /MDPC_SQL=<mot de passe>) !");
        throw EGestion(
            QStringLiteral("Impossible de dialoguer avec YavClient pour récupérer le compte système !\r\n") +
            manque);
    }
    const TZuvConnexionSysteme compte = connexion->GetCompteZuvSys(AuthentificationCompteZuvSys());
    // An empty login is refused before it is stored, so a failed retrieval is not remembered and
    // the next call tries again.
    if (compte.Login.trimmed().isEmpty())
        throw EGestion(QStringLiteral("Erreur lors de la récupération du compte système !\r\n") +
                       connexion->MessageErreur());
    compteSysteme_ = compte;
    return compteSysteme_;
}

bool TDataModuleBDDCommun::VerifierServeurYav() {
    // Reset first, so that each early return below leaves the flag at false instead of the result
    // of an earlier check.
    ServeurYavAccessible = false;
    if (YavClientSQLServeur.trimmed().isEmpty())
        return false;
    std::unique_ptr<TIConnexion> connexion = CreerDialogueYavClient<TIConnexion>(true);
    if (!connexion) {
        EcrireLigneErreur(QStringLiteral("Echec d'instanciation de l'objet ConnexionYav (DLL YavCOM)"));
        return false;
    }
    ServeurYavAccessible = connexion->MySqlAccessible();
    if (!ServeurYavAccessible) {
        // Both error texts go only to the log; the caller learns of the failure from the return
        // value.
        EcrireLigneErreur(QStringLiteral("ConnexionYav.MySqlAccessible(): MessageErreur = ") +
                          connexion->MessageErreur());
        EcrireLigneErreur(QStringLiteral("ConnexionYav.MySqlAccessible(): MessageErreurComplet = ") +
                          connexion->MessageErreurComplet());
    }
    return ServeurYavAccessible;
}

// ---- Instance

namespace {

// The hooks through which the layers read the module; installed with the module, and at start-up.
void installerCrochetsModule() {
    // Security and the openings reach the module through its state (U_ModuleCommuns).
    DefinirCreationModuleCommuns([]() -> TModuleCommuns& { return DataModuleBDDCommun(); });
    // The environment loading and the central client's wrappers read the module through hooks.
    CrochetsEnvironnement().ConnecterCollaborateurViaYAV = [] {
        DataModuleBDDCommun().ConnecterCollaborateurViaYAV();
        // The login returns nothing and may end early without a client, so its outcome is read
        // from the flag.
        return DataModuleBDDCommun().ConnexionCollaborateurViaYav;
    };
    TCrochetsYavClient& yav = CrochetsYavClient();
    // These two questions look at g_module directly: with no module the answer is false, and
    // asking does not build one.
    yav.ModeAccesClient = [] { return g_module && g_module->ModeAccesClient; };
    yav.ConnexionCollaborateurViaYav = [] { return g_module && g_module->ConnexionCollaborateurViaYav; };
    yav.ParametrerServicePortail = [](TWebPostService& service) { ParametrerServicePortailCommun(service); };
    yav.ConnecterCollaborateurViaYav = [](const QString& u, const QString& p, const QString& s,
                                          const QString& b) {
        // Unlike the two questions above, a login request creates the module when needed.
        DataModuleBDDCommun().ConnecterCollaborateurViaYAV(u, p, s, b);
    };
    // The commons opening of the firm opening comes here.
    CrochetsOuvertureCommuns().OuvrirCommuns = [](const QString& cabinet, const QString& collaborateur,
                                                  TAppli applis, TAttente& attente) {
        DataModuleBDDCommun().OuvrirCommunGeneral(cabinet, collaborateur, applis, &attente);
    };
    // The database openings, the dossier server's connections and the configuration window take
    // the system account from here; the module is created on demand, as a server base may be
    // opened before the commons.
    DefinirCompteSystemeServeurs([] {
        // The account is fetched first, because OrigineCompteSysteme compares the login that this
        // call has just stored.
        const TZuvConnexionSysteme c = DataModuleBDDCommun().GetCompteSysteme();
        return TCompteSystemeBDD{c.Login, c.Password, DataModuleBDDCommun().OrigineCompteSysteme()};
    });
}

} // namespace

void EnregistrerDataModuleBDDCommun() {
    // Installed without creating the module: the first hook that needs it will build it through
    // DataModuleBDDCommun.
    installerCrochetsModule();
    // The reference roots of the open dossier's plan (the caller sorts them).
    CrochetsParametresCompta().RacinesReference = [] {
        QStringList racines;
        // No module, an inactive table or an empty one all give an empty list, not an error.
        if (!g_module)
            return racines;
        TMemDataSet& t = g_module->kbmMemTableRACINE_REFERENCE;
        if (!t.Active() || t.IsEmpty())
            return racines;
        // The table is shared with the rest of the module, so the current record is noted before
        // the walk and restored after it.
        const int position = t.RecNo();
        for (t.First(); !t.Eof(); t.Next())
            racines.append(t.FieldByName(QStringLiteral("RR_RAC"))->AsString());
        t.SetRecNo(position);
        return racines;
    };
}

TDataModuleBDDCommun& DataModuleBDDCommun() {
    if (!g_module) {
        g_module = std::make_unique<TDataModuleBDDCommun>();
        // Installed again at each creation, because LibererDataModuleBDDCommun removes hooks that
        // the start-up call had set.
        installerCrochetsModule();
    }
    return *g_module;
}

bool DataModuleBDDCommunCree() {
    return g_module != nullptr;
}

void LibererDataModuleBDDCommun() {
    if (g_module) {
        // The hooks are emptied before the module goes: one called during or after its destruction
        // would go through DataModuleBDDCommun and could build a new module. Without a module, the
        // hooks set at start-up stay in place.
        DefinirCompteSystemeServeurs({});
        CrochetsOuvertureCommuns().OuvrirCommuns = {};
        CrochetsEnvironnement().ConnecterCollaborateurViaYAV = {};
        TCrochetsYavClient& yav = CrochetsYavClient();
        yav.ModeAccesClient = {};
        yav.ConnexionCollaborateurViaYav = {};
        yav.ConnecterCollaborateurViaYav = {};
        yav.ParametrerServicePortail = {};
    }
    // Runs the destructor, which closes the three bases; references to the module held elsewhere
    // are invalid afterwards.
    g_module.reset();
}
