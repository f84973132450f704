/*
 * Locates, creates, opens and closes the bases of a dossier, whether they are Jet files or schemas
 * on a server. The engine of the commons and the server addresses decide where a base lives, and
 * the naming, existence and engine functions all follow from that decision. OuvrirDossierGeneral
 * is the main path: it creates a missing server base, opens accounting first, then the modules
 * registered as hooks, then payroll. FermerDossierGeneral undoes this and resets the current
 * dossier. The current firm and the dossier record in the common module are shared state, so the
 * order of calls matters.
 */
#include "environment/ouverture/U_BasesDossier.h"

#include "data/U_AccesMoteur.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvBdd.h"
#include "data/U_ZuvQuery.h"
#include "environment/configuration/U_Environnement.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/miseajour/U_InitBDD.h"
#include "environment/miseajour/U_MAJBase.h"
#include "environment/miseajour/U_ZuvGestionBdd.h"
#include "environment/ouverture/U_LiaisonBaseDossier.h"
#include "environment/ouverture/U_ModuleCompta.h"
#include "environment/securite/U_ModuleCommuns.h"
#include "environment/securite/U_Securite.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Chemins.h"
#include "platform/Plateforme.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <memory>

namespace {

// The engine of the commons component, nullptr when it has none (or the module does not exist).
TZuvDAL* moteurCommuns() {
    return ModuleCommunsCree() ? ModuleCommuns().DatabaseC_COMMUN.Moteur() : nullptr;
}

// Zero means that the caller named no application, and the running one is taken.
TAppli applisOuEnCours(TAppli applis) {
    return applis ? applis : AppliEnCours;
}

// A base name upper-cased, ".MDB" added when it has no extension.
QString nomNormalise(const QString& nomBase) {
    // Only the last part of a path counts: "data/d_compta" becomes "D_COMPTA.MDB". The tests below
    // compare with this form, so they must be given a normalised name.
    QString n = QFileInfo(CheminUnix(nomBase)).fileName().toUpper();
    if (!n.contains(u'.'))
        n += QStringLiteral(".MDB");
    return n;
}

bool estBaseCompta(const QString& n) {
    return n == kFichierDCompta || n == kFichierDImmo || n == kFichierDRevision;
}
bool estBaseReference(const QString& n) {
    return n == kFichierCPaieCD || n == kFichierCGrCD || n == kFichierCPlaqCD;
}
bool estBasePaie(const QString& n) {
    // The prefix test also accepts the yearly files, such as "D_PAIE2023.MDB".
    return n == u"D_DSN.MDB" || n.startsWith(QStringLiteral("D_PAIE"));
}

bool fichierExiste(const QString& chemin) {
    return QFileInfo(chemin).isFile();
}

QString clauseDossier(const QString& codeCabinet, const QString& codeDossier) {
    // Both codes are replaced in a single arg call, so a "%2" inside the first code is not taken
    // for a placeholder.
    return QStringLiteral("(CAB_CODE = %1) AND (DOS_CODE = %2)")
        .arg(LitteralTexteJet(codeCabinet), LitteralTexteJet(codeDossier));
}

// The synchronisation block of the commons on their file, ended whatever happens.
class TBlocSynchronisationCommuns {
public:
    TBlocSynchronisationCommuns() : base_(ModuleCommuns().DatabaseC_COMMUN) {
        base_.DebutBlocSynchronisation(TrouverFichierSansCasse(CheminUnix(RepCommun), kFichierCCommun),
                                       QString(), RepertoireBase(), QStringLiteral("DB_C_COMMUN.STRUCT"));
    }
    ~TBlocSynchronisationCommuns() {
        // A destructor that throws while another exception is unwinding ends the program, so an
        // error at the end of the block is logged instead.
        try {
            base_.FinBlocSynchronisation();
        } catch (const std::exception& e) {
            EcrireLigneErreur(MessageException(e));
        }
    }
    TBlocSynchronisationCommuns(const TBlocSynchronisationCommuns&) = delete;
    TBlocSynchronisationCommuns& operator=(const TBlocSynchronisationCommuns&) = delete;

private:
    TZuvDataBase& base_;
};

// A maintenance connection of the central client on the dossiers server with the system account.
std::unique_ptr<TIConnexion> connexionMaintenanceDossiers() {
    // A client that cannot be created leaves the pointer null, and the test after the try block
    // turns that into an EGestion. The function therefore returns a connected client or throws.
    std::unique_ptr<TIConnexion> connexion;
    try {
        connexion = std::make_unique<TIConnexion>();
    } catch (const std::exception&) {
    }
    if (!connexion)
        throw EGestion(QStringLiteral("Impossible de dialoguer avec YavClient !"));
    const TCompteSystemeBDD compte = CompteSystemeServeurs();
    if (!connexion->ConnectMaintenance(compte.Login, compte.Password, AdrSrvDossiers.trimmed()))
        throw EGestion(QStringLiteral("Erreur connexion Yav : ") + connexion->MessageErreurComplet());
    return connexion;
}

// A model of the Base folder copied to a missing base file; a missing model leaves nothing.
bool copierModele(const QString& modele, const QString& chemin) {
    // QFile::copy does not overwrite, so false also covers a base that already exists. Callers
    // protect a base only on true, which keeps them from changing the password of an existing one.
    if (!QFile::copy(TrouverFichierSansCasse(RepertoireBase(), modele), chemin))
        return false;
    // A model shipped read-only gives a base that must be written.
    QFile::setPermissions(chemin,
                          QFile::permissions(chemin) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

// A new base of a dossier protected by a password receives the dossier's password and the Jet
// password of the dossier bases (only while no dossier is open, as the dossier opening does).
void protegerNouvelleBase(const QString& codeCabinet, const QString& codeDossier, const QString& chemin) {
    if (DossierOuvert())
        return;
    const QString mdp = MotDePasseDossier(codeCabinet, codeDossier);
    if (mdp.isEmpty())
        return;
    TransfererMDPDossierDansBDD(chemin, QString(), mdp);
    ChangerMotDePasseBaseJet(chemin, false, true);
}

// The common data module loads the record of a dossier of the current firm.
void chargerDossier(const QString& codeDossier) {
    ModuleCommuns().InitialiserDossier(codeDossier);
}

// Turns a hook nobody registered into a readable error, where calling the empty std::function
// would throw std::bad_function_call.
void exiger(bool present, const QString& module) {
    if (!present)
        throw EGestion(QStringLiteral("Le module de données \"%1\" n'est pas disponible !").arg(module));
}

// Whether the dossiers server is a MariaDB server (asked through the central client).
bool serveurDossiersMariaDB() {
    const TCompteSystemeBDD compte = CompteSystemeServeurs();
    return ZuvGestionBddSQL::ConnexionMariaDB(compte.Login, compte.Password, AdrSrvDossiers.trimmed());
}

} // namespace

TCrochetsBasesDossier& CrochetsBasesDossier() {
    static TCrochetsBasesDossier crochets;
    return crochets;
}

void EnregistrerBasesDossier() {
    DefinirBaseDossierSurServeur(&BaseDossierSurServeur);
    DefinirNomSchemaBase(&NomSchemaBase);
}

bool SansServeurCommuns() {
    return AdrSrvDonnees.trimmed().isEmpty();
}

bool EstBaseSQL(TZuvDataBase& DataBase) {
    TZuvDAL* m = DataBase.Moteur();
    if (!m)
        throw EGestion(QStringLiteral("Le moteur de la base de donnée sélectionné n'est pas initialisé !"));
    return AccesMoteur::DialecteMySQL(m, true);
}

// The sources are tried in order of certainty: an engine already attached to the commons, then the
// type given by the server address, then the stored environment. Payroll answers false before any
// of them.
bool CommunsSurServeurSQL() {
    if (AppliEnCours == aPaie)
        return false;
    if (moteurCommuns())
        return EstBaseSQL(ModuleCommuns().DatabaseC_COMMUN);
    if (!SansServeurCommuns())
        return ObtenirTypeMoteur(AdrSrvDonnees.trimmed()) == ClasseMoteur(TGenreMoteur::MySQL);
    TEnvironnementZuv& environnement = EnvironnementZuv();
    environnement.UtiliserConnexionEnCours = true;
    const bool sql = environnement.EnvironnementCommunsSQL();
    environnement.UtiliserConnexionEnCours = false;
    return sql;
}

std::unique_ptr<TZuvDataBase> CreerComposantServeurDossiers(const QString& Schema) {
    // The port stays 0 when the address gives none, and an empty string is then passed on in its
    // place. The caller owns the component returned.
    QString hote;
    int port = 0;
    DecomposerServeurMySQL(AdrSrvDossiers, hote, port);
    const TCompteSystemeBDD compte = CompteSystemeServeurs();
    return ZuvBdd::CreerConnexionMariaDB(Schema, hote, port ? QString::number(port) : QString(), compte.Login,
                                         compte.Password, RepertoireBase(), QString(), false);
}

// An empty code stands for the open dossier, whose accounting engine gives the answer directly;
// with no dossier open this throws. For a named dossier, the existence of its accounting schema is
// tested on the server.
bool DossierSurServeurSQL(const QString& CodeDossier) {
    if (!CommunsSurServeurSQL() || AdrSrvDossiers.trimmed().isEmpty())
        return false;
    if (CodeDossier.isEmpty()) {
        if (!DossierOuvert())
            throw EGestion(
                QStringLiteral("La récupération du moteur est impossible lorsque le dossier est fermé !"));
        return EstBaseSQL(ModuleCompta().DatabaseD_COMPTA);
    }
    TZuvDAL* communs = moteurCommuns();
    // With the web service the engine of the commons can answer for the dossier bases too, so no
    // separate component is created.
    if (AccesMoteur::EstDuGenre(communs, TGenreMoteur::WebService))
        return AccesMoteur::BaseDeDonneesExiste(
            *communs, NomSchemaBase(*communs, kFichierDCompta, CodeCabinetCourant(), CodeDossier));
    // The component is created with an empty schema name, since the dossier's own schema may not
    // exist. It must outlive the engine reference taken from it.
    const auto base = CreerComposantServeurDossiers(QString());
    TZuvDAL& mysql = *base->Moteur();
    return AccesMoteur::BaseDeDonneesExiste(
        mysql, NomSchemaBase(mysql, kFichierDCompta, CodeCabinetCourant(), CodeDossier));
}

bool BaseDossierSurServeur(const QString& NomBase, const QString& CodeDossier) {
    // The name is tested first, so a payroll or reference base answers false without contacting
    // the server.
    return estBaseCompta(nomNormalise(NomBase)) && DossierSurServeurSQL(CodeDossier);
}

QString NomSchemaBase(TZuvDAL& Moteur, const QString& NomBase, const QString& CodeCabinet,
                      const QString& CodeDossier) {
    if (AccesMoteur::DialecteMySQL(&Moteur, true))
        return ZuvGestionBddSQL::ObtenirNomSchema(NomBase, CodeDossier);
    if (!AccesMoteur::EstDuGenre(&Moteur, TGenreMoteur::WebService))
        return NomBase;
    // The data service's own bases: a dossier's base is qualified by the firm and the dossier.
    const QString partie = NomBase.section(u'.', 0, 0);
    // For firm 01 and dossier 123, "D_COMPTA.MDB" is cut to "D_COMPTA" and gives
    // "d_01_123_COMPTA": the leading D is dropped and the underscore after it is kept. Without a
    // dossier code, or for a name that does not start with D, the bare name is returned.
    if (!CodeDossier.isEmpty() && partie.startsWith(u'D', Qt::CaseInsensitive))
        return QStringLiteral("d_") + CodeCabinet + u'_' + CodeDossier + partie.mid(1);
    return partie;
}

// Accounting bases lie under RepCompta and payroll ones under RepPaie, each in the dossier's
// folder. Reference bases are tested before the general "C_" prefix, so that a reference name with
// that prefix goes to the application data folder and not to the commons. An unknown name throws.
QString CheminBaseDossier(const QString& NomBase, const QString& CodeCabinet, const QString& CodeDossier) {
    const QString n = nomNormalise(NomBase);
    if (estBaseCompta(n))
        return TrouverFichierSansCasse(RepertoireDossier(RepCompta, CodeCabinet, CodeDossier), n);
    if (estBaseReference(n))
        return TrouverFichierSansCasse(RepertoireAppDataApplication(false), n);
    if (n.startsWith(QStringLiteral("C_")))
        return TrouverFichierSansCasse(CheminUnix(RepCommun), n);
    if (estBasePaie(n))
        return TrouverFichierSansCasse(RepertoireDossier(RepPaie, CodeCabinet, CodeDossier), n);
    throw Exception(
        QStringLiteral("Impossible d'identifier le chemin de la base de données \"%1\" !").arg(NomBase));
}

bool BaseExiste(const QString& NomBase, const QString& CodeCabinet, const QString& CodeDossier) {
    // Worked out first even when a server will answer, so an unknown base name throws in every
    // case.
    const QString chemin = CheminBaseDossier(NomBase, CodeCabinet, CodeDossier);
    const QString n = nomNormalise(NomBase);
    if (estBaseReference(n))
        return fichierExiste(chemin);
    TZuvDAL* communs = moteurCommuns();
    // Bases of the commons, and every non-reference base under the web service, are looked up
    // where the commons live. That is the file system when there is no engine or a Jet one, and
    // the server otherwise.
    if (n.startsWith(QStringLiteral("C_")) || AccesMoteur::EstDuGenre(communs, TGenreMoteur::WebService)) {
        if (!communs || AccesMoteur::EstDuGenre(communs, TGenreMoteur::Jet))
            return fichierExiste(chemin);
        return AccesMoteur::BaseDeDonneesExiste(*communs,
                                                NomSchemaBase(*communs, NomBase, CodeCabinet, CodeDossier));
    }
    if (!CommunsSurServeurSQL())
        return fichierExiste(chemin);
    // A dossier not yet on the server still counts as existing when its accounting file is there.
    if (estBaseCompta(n))
        return DossierSurServeurSQL(CodeDossier) || fichierExiste(chemin);
    return fichierExiste(chemin);
}

const TClasseMoteur* TypeMoteurDossier(const QString& CodeDossier, TAppli Applis,
                                       const TEmplacementDossier* DossierPaie) {
    const TAppli applis = applisOuEnCours(Applis);
    const QString cabinet = CodeCabinetCourant();
    // Accounting is tested before payroll, so it decides when both flags are set. An application
    // with neither flag falls through to the lookup on D_COMPTA.
    if (applis & aCompta)
        return EmplacementDossier(RepCompta, cabinet, CodeDossier).Base(kFichierDCompta).Classe;
    // A payroll location already worked out by the caller is used as it is, which saves computing
    // it again.
    if (applis & aPaie)
        return (DossierPaie ? *DossierPaie : EmplacementDossier(RepPaie, cabinet, CodeDossier))
            .Base(QStringLiteral("D_PAIE.MDB"))
            .Classe;
    // Without a reference base only a dossiers server that is not MySQL tells the engine.
    const TClasseMoteur* classe = ClasseMoteurBase(QStringLiteral("D_COMPTA"), CodeDossier, false);
    if (classe == ClasseMoteur(TGenreMoteur::MySQL))
        throw EGestion(QStringLiteral("Impossible d'identifier le type de moteur à utiliser !"));
    return classe;
}

bool OuvrirBaseDossier(const QString& CodeCabinet, const QString& CodeDossier, const QString& Racine,
                       const QString& NomBase, TZuvDataBase& DataBase, bool VerifierVersion) {
    return OuvrirBaseDossier(EmplacementDossier(Racine, CodeCabinet, CodeDossier), NomBase, DataBase,
                             VerifierVersion);
}

QString FichierBaseDossier(const QString& NomBase) {
    // Only the bare name "D_PAIE" needs a year; any other name, including "D_PAIE2023.MDB", passes
    // unchanged. With a year of 2023 the result is "D_PAIE2023.MDB". A missing hook counts as year
    // 0 and throws.
    if (NomBase.compare(QStringLiteral("D_PAIE"), Qt::CaseInsensitive) != 0)
        return NomBase;
    const int millesime = CrochetsBasesDossier().MillesimePaie ? CrochetsBasesDossier().MillesimePaie() : 0;
    if (millesime == 0)
        throw EGestion(
            QStringLiteral("Millesime de \"Paie\" non indiqué ! Ouverture du dossier impossible !"));
    return QStringLiteral("D_PAIE%1.MDB").arg(millesime);
}

bool OuvrirBaseDossier(const TEmplacementDossier& Emplacement, const QString& NomBase, TZuvDataBase& DataBase,
                       bool VerifierVersion) {
    return OuvrirBaseDossier(Emplacement, Emplacement.Base(FichierBaseDossier(NomBase)), DataBase,
                             VerifierVersion);
}

bool OuvrirBaseDossier(const TEmplacementDossier& Emplacement, const TEmplacementBase& Base,
                       TZuvDataBase& DataBase, bool VerifierVersion) {
    const QString& CodeCabinet = Emplacement.CodeCabinet;
    const QString& CodeDossier = Emplacement.CodeDossier;
    const QString& repertoire = Emplacement.Repertoire;
    const QString& chemin = Base.Chemin;
    // A payroll vintage is made from the payroll model; a new accounting or payroll base gets the
    // dossier's password.
    const bool paie = Base.NomBase.startsWith(QStringLiteral("D_PAIE"));
    const QString modele = paie ? QStringLiteral("D_PAIE.MDB") : QFileInfo(chemin).fileName();
    // An engine already attached to the component takes precedence over the one deduced from the
    // location.
    const TClasseMoteur* classe = DataBase.Moteur() ? AccesMoteur::Classe(*DataBase.Moteur()) : Base.Classe;
    const bool jet = classe && classe->genre == TGenreMoteur::Jet;
    if (jet || (classe && classe->genre == TGenreMoteur::MySQL)) {
        // The folder is made for a MySQL dossier as well, although the base is not a file there.
        // OuvrirDossierGeneral takes a missing folder as the sign that the server base has still
        // to be created.
        if (!QDir().mkpath(repertoire))
            throw EInOutError(QStringLiteral("Impossible de créer le répertoire \"%1\" !").arg(repertoire));
        // The order of the tests matters: the password step runs only when the copy has just
        // created the file, so an existing base keeps its own protection.
        if (jet && !fichierExiste(chemin) && copierModele(modele, chemin) &&
            (paie || Base.NomBase == u"D_COMPTA"))
            protegerNouvelleBase(CodeCabinet, CodeDossier, chemin);
    }
    // Comes after the copy because protegerNouvelleBase does nothing once a dossier is open.
    if (!DossierOuvert())
        chargerDossier(CodeDossier);
    return InitBDDDossier(Base, &DataBase, VerifierVersion);
}

void CompleterBasesDossier(const QString& CodeCabinet, const QString& CodeDossier) {
    const QString repertoire = RepertoireDossier(RepCompta, CodeCabinet, CodeDossier);
    // Files already present are left untouched, and the folder is created only when one of the
    // three is missing. Of the new copies, only the accounting one goes through the password step.
    for (const QString& nom : {kFichierDCompta, kFichierDImmo, kFichierDRevision}) {
        const QString chemin = TrouverFichierSansCasse(repertoire, nom);
        if (fichierExiste(chemin))
            continue;
        if (!QDir().mkpath(repertoire))
            throw EInOutError(QStringLiteral("Impossible de créer le répertoire \"%1\" !").arg(repertoire));
        if (copierModele(nom, chemin) && nom == kFichierDCompta)
            protegerNouvelleBase(CodeCabinet, CodeDossier, chemin);
    }
}

void CreerBaseDossierSQL(const QString& CodeDossier) {
    // The maintenance connection is obtained first, so an unreachable server stops the creation
    // before anything else is attempted.
    const std::unique_ptr<TIConnexion> connexion = connexionMaintenanceDossiers();
    TZuvDAL* communs = moteurCommuns();
    if (!communs)
        throw EGestion(QStringLiteral("Le moteur de la base de donnée sélectionné n'est pas initialisé !"));
    // The schema is named through the engine of the commons, the same rule that
    // DossierSurServeurSQL uses under the web service to find it again.
    const QString schema =
        NomSchemaBase(*communs, QStringLiteral("D_COMPTA"), CodeCabinetCourant(), CodeDossier);
    if (!connexion->CreerBaseDeDonneesSQL(
            schema, TrouverFichierSansCasse(RepertoireBase(), QStringLiteral("compta.ini")),
            TrouverFichierSansCasse(RepertoireBase(), QStringLiteral("compta.sql"))))
        throw EGestion(QStringLiteral("Erreur de création de dossier : ") +
                       connexion->MessageErreurComplet());
    // Reached only when the creation succeeded, so a failed one does not mark the dossier as
    // migrated.
    MarquerDossierMigre(CodeCabinetCourant(), CodeDossier);
}

void MarquerDossierMigre(const QString& CodeCabinet, const QString& CodeDossier) {
    // The flag is written only when the accounting schema is really found on the server; otherwise
    // the row stays as it was.
    if (!DossierSurServeurSQL(CodeDossier))
        return;
    // Lives until the end of the function, so the update runs inside the synchronisation block
    // even if it throws.
    TBlocSynchronisationCommuns bloc;
    ExecuterSQL(kCCommun, QStringLiteral("UPDATE DOSSIER SET DOS_MIGRE = TRUE WHERE ") +
                              clauseDossier(CodeCabinet, CodeDossier));
}

void OuvrirDossierGeneral(const QString& CodeDossier, TAppli Applis, bool Script,
                          bool /*OuvrirDossierQuorel*/, bool LeverErreurSiPasOuvert,
                          bool VerifierReparerCompacterSiBesoin, bool CreerBaseSQLSiMigre) {
    // Opening the dossier that is already active is accepted, which lets another application join
    // it; a different one is refused until the first is closed.
    if (DossierOuvert() && CodeDossierCourant() != CodeDossier)
        throw EGestion(
            QStringLiteral("Le dossier \"%1\" ne peut être ouvert car le dossier \"%2\" est déjà actif !")
                .arg(CodeDossier, CodeDossierCourant()));
    const TAppli applis = applisOuEnCours(Applis);
    if (!applis)
        throw EGestion(QStringLiteral("Impossible d'ouvrir le dossier aucune application active !"));
    const QString cabinet = CodeCabinetCourant();
    {
        // Held by pointer because the block is needed only with commons on a server. It starts
        // after CreerBaseDossierSQL, whose MarquerDossierMigre opens a block of its own, so the
        // two are not nested. The enclosing braces end it before the MariaDB check and payroll.
        std::unique_ptr<TBlocSynchronisationCommuns> bloc;
        if (CommunsSurServeurSQL()) {
            if (AccesMoteur::EstDuGenre(moteurCommuns(), TGenreMoteur::MySQL)) {
                if (!QFileInfo(RepertoireDossier(RepCompta, cabinet, CodeDossier)).isDir()) {
                    CreerBaseDossierSQL(CodeDossier);
                } else if (CreerBaseSQLSiMigre) {
                    auto q =
                        CreerObjetRequete(kCCommun, QStringLiteral("SELECT DOS_MIGRE FROM DOSSIER WHERE ") +
                                                        clauseDossier(cabinet, CodeDossier));
                    // The row says migrated but the schema is not on the server, so the base is
                    // created again. This happens only when the caller asked for it through
                    // CreerBaseSQLSiMigre.
                    if (!q->IsEmpty() && q->FieldByName(QStringLiteral("DOS_MIGRE"))->AsBoolean() &&
                        !DossierSurServeurSQL(CodeDossier))
                        CreerBaseDossierSQL(CodeDossier);
                }
            }
            bloc = std::make_unique<TBlocSynchronisationCommuns>();
        }
        // The fixed assets, plaquette and review guide flags open accounting too, and their own
        // hooks run only if that opening succeeds.
        if (applis & (aCompta | aImmo | aPlaq | aORI)) {
            // The accounting data module reads the current dossier's rows while it opens.
            if (!DossierOuvert())
                chargerDossier(CodeDossier);
            if (ModuleCompta().OuvrirDossier(CodeDossier, Script, false)) {
                TCrochetsBasesDossier& c = CrochetsBasesDossier();
                if (applis & aImmo) {
                    exiger(bool(c.OuvrirDossierImmo), QStringLiteral("Immobilisations"));
                    c.OuvrirDossierImmo(CodeDossier, VerifierReparerCompacterSiBesoin);
                }
                if (applis & aORI) {
                    exiger(bool(c.OuvrirDossierGuideRev), QStringLiteral("Guide de révision"));
                    c.OuvrirDossierGuideRev(CodeDossier, VerifierReparerCompacterSiBesoin);
                }
                // Missing accounting files are completed from the models only when the commons are
                // themselves a Jet file.
                if (AccesMoteur::EstDuGenre(moteurCommuns(), TGenreMoteur::Jet))
                    CompleterBasesDossier(cabinet, CodeDossier);
            } else {
                // A failed accounting opening does not throw here: the dossier is closed and
                // reset, and the function goes on to payroll, if requested, and to the last test.
                FermerDossierGeneral(AppliEnCours);
            }
        }
    }
    TZuvDataBase& compta = ModuleCompta().DatabaseD_COMPTA;
    // The server is questioned last, only for an accounting base that is connected and on an SQL
    // engine, so file dossiers do not need the central client here.
    if (compta.Connected() && EstBaseSQL(compta) && !serveurDossiersMariaDB()) {
        _MessageDlg(
            QStringLiteral(
                "Le système de gestion de base de données du serveur des dossiers doit être en MariaDB !"),
            mtError, mbOK);
        TerminerApplication();
    }
    // Payroll stands apart from the accounting branch, so it can be opened alone and then loads
    // the dossier record itself.
    if (applis & aPaie) {
        exiger(bool(CrochetsBasesDossier().OuvrirDossierPaie), QStringLiteral("Paie"));
        if (!DossierOuvert())
            chargerDossier(CodeDossier);
        if (!CrochetsBasesDossier().OuvrirDossierPaie(CodeDossier, Script, VerifierReparerCompacterSiBesoin))
            FermerDossierGeneral(AppliEnCours);
    }
    // Without LeverErreurSiPasOuvert a failure is silent, except in client access mode where the
    // application ends. Such a caller has to test DossierOuvert afterwards.
    if (!DossierOuvert()) {
        if (LeverErreurSiPasOuvert)
            throw EGestion(QStringLiteral("Impossible d'ouvrir le dossier !"));
        if (ModuleCommunsCree() && ModuleCommuns().ModeAccesClient)
            TerminerApplication();
    }
}

void FermerDossierGeneral(TAppli Applis) {
    const TAppli applis = applisOuEnCours(Applis);
    TCrochetsBasesDossier& c = CrochetsBasesDossier();
    if (applis & aCompta)
        ModuleCompta().FermerDossier();
    // When closing, a module without a hook is simply skipped, whereas opening it would throw.
    if ((applis & aImmo) && c.FermerDossierImmo)
        c.FermerDossierImmo();
    if ((applis & aORI) && c.FermerDossierGuideRev)
        c.FermerDossierGuideRev();
    if ((applis & aPaie) && c.FermerDossierPaie)
        c.FermerDossierPaie();
    // Done last and whatever the applications given, so closing a single application also resets
    // the current dossier record.
    ModuleCommuns().ReinitialiserDossier();
}

void MettreAJourApplisDossier(const QString& CodeCabinet, const QString& CodeDossier, TAppli Applis) {
    const QString clause = clauseDossier(CodeCabinet, CodeDossier);
    auto q = CreerObjetRequete(kCCommun, QStringLiteral("SELECT DOS_APPLI FROM DOSSIER WHERE ") + clause);
    // A dossier without a row throws, so callers such as OuvrirBaseDossierAppli stop before
    // touching the base.
    if (q->IsEmpty())
        throw EGestion(QStringLiteral("Dossier \"%1\" non trouvé !")
                           .arg(NomRepertoireDossier(CodeCabinet, CodeDossier)));
    const QString avant = q->FieldByName(QStringLiteral("DOS_APPLI"))->AsString();
    QString lettres = avant;
    // One letter per application kept with the dossier ("CICPO" by application; the review
    // guide's is not written here).
    const std::pair<TListeAppli, QChar> applications[] = {
        {aCompta, u'C'}, {aImmo, u'I'}, {aPlaq, u'C'}, {aPaie, u'P'}};
    const TAppli applis = applisOuEnCours(Applis);
    for (const auto& [appli, lettre] : applications)
        if ((applis & appli) && !lettres.contains(lettre))
            lettres += lettre;
    // Reopening with the same applications writes nothing to the commons. In the update, arg fills
    // the letters before the clause is appended, so a "%1" in a code is not replaced.
    if (lettres != avant)
        ExecuterSQL(
            kCCommun,
            QStringLiteral("UPDATE DOSSIER SET DOS_APPLI = %1 WHERE ").arg(LitteralTexteJet(lettres)) +
                clause);
}
