// The current firm and dossier context of the management layer: the folder and server settings
// the environment loading fills, the records of the open firm and dossier, the running
// applications, and the small accessors every subsystem reads them through.
#pragma once
#include "platform/Monnaie.h"
#include <QtCore/QChar>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QtGlobal>
#include <functional>
#include <memory>

class TAttente;

// Folder and server settings (filled by the environment loading; empty at start-up).
extern QString RepProgramme, RepCommun, RepEtat, RepCompta, RepPaie, RepTransfert, RepScanBank, RepTemporaire;
extern QString AdrSrvDonnees, AdrSrvDossiers, YavClientSQLServeur, YavClientSqlBase, ImageFond,
    LibelleEnvironnement;
extern bool AccesDastel;
// Where the settings above came from, as a failure caused by one of them names it; the
// environment loading sets it: 'du fichier d'environnement "<path>"', 'de la configuration
// "Repertoires" du registre', 'de l'environnement central "<label>"'. Empty before any loading.
extern QString OrigineReglages;
// Empties the settings (start-up of the management layer).
void ViderReglagesEnvironnement();
// What a failure caused by a setting appends to its message: "\r\nParamètre <Nom> <origin>", with
// " vide" after the name when the setting is empty; for several settings "\r\nParamètres A et B
// <origin>".
QString ReglageEnCause(const QString& Nom, bool Vide = false);
QString ReglagesEnCause(const QStringList& Noms);
// A setting's value as a message quotes it: at most 300 characters, so that the rest of the
// message (the setting's name) stays readable whatever the value's length; the session's
// identifiers and passwords an address carries in its query masked (the data server's address
// "host?cnx=****&UUID=****").
QString ValeurReglageCitee(const QString& Valeur);
// The folder actually used for files written into the configured temporary folder (reports,
// request files of the product line's programs): that folder, without trailing separator, or the
// private per-user folder (RepertoireTemporairePrive) when it is empty or the shared system
// temporary folder. Empty only when the private folder cannot be made.
QString RepertoireTemporaireEffectif(const QString& Rep = RepTemporaire);

// Running applications.
enum TListeAppli : quint8 {
    aCompta = 1,
    aImmo = 2,
    aPlaq = 4,
    aPaie = 8,
    aORI = 16,
    aSecurite = 32,
    aAnalyse = 64
};
using TAppli = quint8;
extern TAppli AppliEnCours;

// Record of the current firm (one field per CABINET column the program reads).
struct TEnregCabinet {
    QString CAB_CODE, CAB_RS, CAB_NUM_VOIE, CAB_NAT_VOIE, CAB_HAMEAU, CAB_CPLT, CAB_POSTAL, CAB_BUREAU,
        CAB_TEL, CAB_FAX, CAB_EXPERT, CAB_SIREN, CAB_NIC, CAB_FRP, CAB_NUM_EMET, CAB_ENVOIMAIL_EMET,
        CAB_ENVOIMAIL_EMET_PAIE, CAB_PAYS, CAB_ADR_EMAIL, CAB_DISTRI_ETRANGER, CAB_WS_CPT_UTIL_PAIE;
    QChar CAB_TYPE, CAB_YAV_CLIENT;
    bool CAB_WS_ENVOI = false, CAB_VISEUR_CONV = false;
};

// Record of the current dossier (empty DOS_CODE: no dossier open).
struct TEnregDossier {
    QString DOS_CODE, DOS_RS, DOS_SIREN, DOS_REG_FISC, DOS_REG, PR_CODE, DOS_TITRE, DOS_PRENOM, ADR_CODE,
        CAB_CODE, TIER_REGL, DOS_PAYS, DOS_IMPLANTATION, DOS_ASSOCIE, DOS_ADR_EMAIL, DOS_ADR_EMAIL_PAIE,
        DOS_GRP_MERE, DOS_TEL, DOS_TEL2;
    double DOS_DEB_EX0 = 0, DOS_FIN_EX0 = 0; // day numbers
    QChar DOS_MON_EX0, DOS_IMP, DOS_GRP_TYPE;
    bool DOS_PUBLI_WEB = false, DOS_PUBLI_WEB_PAIE = false, DOS_MORALE = false, DOS_ETRANGER = false,
         DOS_TENUE = false, DOS_IMPOSITION_FR = false, DOS_GRP_NON_INTEGRE_FISC = false;
    int DOS_BLOQUE_PAIE = 0, DOS_BLOQUE = 0, BQE_CODE = 0;
};

// The process's context: the common data module keeps it up to date.
struct TContexteGestion {
    TEnregCabinet EnregCabinet;
    TEnregDossier EnregDossier;
    QString Collaborateur;
};
TContexteGestion& ContexteGestion();

QString CodeCabinetCourant();
QString RaisonSocialeCabinetCourant();
bool CabinetOuvert();
QString CodeDossierCourant();
bool DossierOuvert();
QString CodeCollaborateurCourant();
QString RegimeDossier();
QString CodePlanReferenceDossier();
QChar MonnaieDossierCourant();
bool EstDossierFilleIntegre();
bool EstDossierMereIntegre();
double DateDebutExerciceCourant();
double DateFinExerciceCourant();
QString TitreDossierCourant();
// "euros" for "E", "francs" for "F", "?" otherwise.
QString NomMonnaie(QChar lettre);

// Folder name of a dossier: firm code + dossier code when the firm code has one character,
// else firm code + " " + dossier code. Codes come from the bases and the command line: a code
// that could lead the path out of its parent folder (a separator, "..", a control character, a
// drive prefix) is refused with an EGestion naming the dossier.
QString NomRepertoireDossier(const QString& codeCabinet, const QString& codeDossier);
inline QString ObtenirNomRepertoireDossier(const QString& c, const QString& d) {
    return NomRepertoireDossier(c, d);
}
QString NomRepertoireDossierCourant();
// The firm and dossier codes of a folder name; false for a blank name.
bool DecomposerNomRepertoireDossier(const QString& nom, QString& codeCabinet, QString& codeDossier);
// The folder of a dossier under a root (RepCompta, RepPaie): the root with "%AppData%" expanded,
// the folder's name (NomRepertoireDossier of the codes) found there without regard to case, as
// built when absent. Every road that looks for a dossier's folder takes it from here.
QString RepertoireDossier(const QString& Racine, const QString& CodeCabinet, const QString& CodeDossier);
QString RepertoireDossier(const QString& Racine, const QString& NomRepertoire);
// The current dossier's folder under RepCompta.
QString RepertoireDossierCourant();
QString NomDossierCourant();
QString NomCompletDossierCourant();

// Dossier parameters read from the PARAMETRE table of the accounting data module (installed by
// that module). Reading a column the table does not have raises.
extern QVariant (*ParametreDossierCrochet)(const QString& colonne);
// Value of a dossier parameter; raises EGestion when no accounting data module is available.
QVariant ParametreDossier(const QString& colonne);

// 0: DOS_DEB_EX0; 1 to 9: "PAR_DEB_EX%d"; 10 or more: 0.
double DateDebutExercice(int n);
// 0: DOS_FIN_EX0; other N: "PAR_FIN_EX%d" (a missing column raises).
double DateFinExercice(int n);
double DateRevisionDossier();
double DateEditionDefinitive();
bool DossierMultiDevise();
bool PariteDiviseur();
bool DossierPasExprimeEuro();
// 0, or an exercise whose start is 0: the dossier's currency; else the first letter of
// "PAR_MON_EX%d".
QChar MonnaieExercice(int n);

// Whether GED codes of the firm's dossiers are forced to the dossier folder name (accounting
// parameter routine, installed by the parameter unit; false until then).
extern bool (*ForcerCodeCabinetGedCrochet)(const QString& codeCabinet, const QString& codeDossier);
// The dossier's code as the central database knows it: ADR_CODE when set, else the folder name
// when the firm forces it, else DOS_CODE.
QString CodeDossierGed();
// The same rule for any dossier of a firm, from its ADR_CODE.
QString CodeDossierGedPour(const QString& adrCode, const QString& codeCabinet, const QString& codeDossier);

// Expands the first "%AppData%" (any case) of a path into the user's application-data folder.
QString DevelopperAppData(const QString& chemin);

// Name of a dossier of the commons' DOSSIER table by the rule of NomDossierCourant; empty when the
// row is absent.
QString NomDossier(const QString& codeCabinet, const QString& codeDossier);
// Mail address of the current dossier (payroll address when payroll runs and it is set); empty
// without dossier; EGestion when the DOSSIER row is missing.
QString EmailDossierCourant();
// CAB_ADR_EMAIL of the current firm; empty without dossier; EGestion when the CABINET row is missing.
QString EmailCabinetCourant();

// Conversions between francs, euros and the dossier's other currencies (6.55957 francs for a euro).
Monnaie ConvertirEuroFranc(QChar monnaieCible, Monnaie montant);
// Rate of a currency on a day from PARITES_JOUR of the dossier base (DB_D_COMPTA): the row of that
// date (DateExacte; 0 when there is none), else the last row not after the date; with a single
// row its rate whatever its date. The divisor form when PariteDiviseur.
double PariteJour(const QString& codeMonnaie, bool dateExacte, double date);
Monnaie ConvertirMontantMonnaie(QChar monnaieCible, QChar monnaieSource, double date, Monnaie montant,
                                double parite);

// Openings of the commons done by the data modules (installed by each module when it exists).
// A missing one makes the opening fail with "not available".
struct TCrochetsOuvertureCommuns {
    std::function<void(const QString& cabinet, const QString& collaborateur, TAppli applis,
                       TAttente& attente)>
        OuvrirCommuns;                                        // common data module
    std::function<void()> OuvrirCommunsCompta;                // accounting data module
    std::function<void()> OuvrirCommunsPlaquette;             // plaquette data module
    std::function<void()> OuvrirCommunsORI;                   // review-guide data module
    std::function<void(TAttente& attente)> OuvrirCommunsPaie; // payroll data module
};
TCrochetsOuvertureCommuns& CrochetsOuvertureCommuns();

// Opens a firm's commons for a collaborator and a set of applications in a wait window.
class TAttenteOuvrirCommun {
public:
    TAttenteOuvrirCommun(const QString& cabinet, const QString& collaborateur, TAppli applis);
    ~TAttenteOuvrirCommun();
    // Runs the opening once; raises EAbort when it failed (the wait window showed the error).
    void Executer();

    QString FCabinetOuverture, FCollabOuverture;
    TAppli FAppliOuverture;
    std::unique_ptr<TAttente> AttenteOuvrirCommun;

private:
    void ouvrir();
};
void OuvrirCommunsCabinet(const QString& codeCabinet, const QString& codeCollaborateur, TAppli applis);
