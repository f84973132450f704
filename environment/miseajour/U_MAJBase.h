// Upgrade engine of the firm's databases: brings a base (a Jet file or a MySQL base of a database
// family) from the version of its VERSION table to the last version of the family's upgrade
// script "DB_<family>.ver" of the Base folder, line by line (SQL=, DAO=, MAJ=, CHG=, FCT=, EXE=).
// Rows of reference data come from the data script "donnees.ver".
#pragma once
#include "environment/gestion/U_TypesGestion.h"
#include "environment/miseajour/U_BaseDAO.h"
#include "environment/miseajour/U_EmplacementBase.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class TAttente;
class TJetStore;
class TUniteBloc;
class TZuvDataBase;

struct TTableRenommee {
    QString NomBase, AncienNomTable, NouveauNomTable;
};
extern const TTableRenommee TablesRenommees[2];

// The database opening the engine uses for its own components ("DB_MAJ_BASE_SQL",
// "DB_C_COMMUN_TEMP") at the location it hands over: the opening without version check of the
// environment. The default gives the component an engine of the class of the location's server
// (of its path when it has none) and opens it.
using TOuvertureBaseMiseAJour =
    std::function<void(TZuvDataBase& base, const TEmplacementBase& emplacement, const QString& motDePasse)>;
void DefinirOuvertureBaseMiseAJour(TOuvertureBaseMiseAJour ouverture); // empty: the default

// The connection details window in its upgrade mode (commons in use elsewhere); until that window
// exists, nothing is shown.
using TFenetreConnexionsMiseAJour = std::function<void(const QString& nomBase)>;
void DefinirFenetreConnexionsMiseAJour(TFenetreConnexionsMiseAJour fenetre);

// Folder of the structure and upgrade files: "/REPBASE=", else RepProgramme + "/Base" when it
// exists, else RepCommun + "/Base".
QString RepertoireBase();
// Family of a base name: "C_PLAQ" (other than C_PLAQCD), "D_PAIE", else the name, upper-cased.
QString SectionMiseAJour(const QString& nomBase);

// Lines of a Windows-1252 text file (the scripts, the data script, the word lists), without their
// line ends; EInOutError when it cannot be opened.
QStringList LireLignesAnsi(const QString& fichier);
// RepertoireBase + "/DB_" + family + ".ver" (found without regard to case).
QString FichierScriptMiseAJour(const QString& nomBase);
// Stored version of an open logical database: MAX(VER_NUM) of its version table (VERSION when
// empty); 0 for "DB_TEMP"; a 0 result is reported to the user.
int VersionBase(const QString& nomBase, const QString& tableVersion = QString());
// "VERSION_" + the last "_"-separated word of the base name (VERSION_COMPTA for D_COMPTA).
QString NomTableVersionAvecSuffixe(const QString& nomBase);

enum class TResultatMiseAJour {
    AJour,       // nothing to do
    Effectuee,   // the script ran to its end and VERSION holds the last version
    Interrompue, // the run stopped on an error (shown); VERSION unchanged
    Occupee,     // another process upgrades the base: the caller must not open it
    BaseUtilisee // the base is open elsewhere: not upgraded this time
};

class TMiseAJourBase {
public:
    TMiseAJourBase();
    ~TMiseAJourBase();
    TMiseAJourBase(const TMiseAJourBase&) = delete;
    TMiseAJourBase& operator=(const TMiseAJourBase&) = delete;

    // Where the base lives, as its opening reached it: the one source of its path (the file the
    // opening found), its name, its engine, its server and its codes. A schema of a server (MySQL,
    // the remote data service) is upgraded through a component on that server, a file through its
    // DAO face.
    TEmplacementBase Emplacement;
    QString Donnees, Mdp;
    int CurrVer = 0;

    QString Base() const { return Emplacement.NomBase; }

    TResultatMiseAJour Executer();

    int DerniereVersion(const QString& fichierScript) const {
        return DerniereVersion(fichierScript, NomFamille());
    }
    static int DerniereVersion(const QString& fichierScript, const QString& nomBase);
    static bool VerifierVersionBaseAJour(const QString& nomBase);
    static void ExtraireCabinetDossier(const QString& chemin, QString& codeCabinet, QString& codeDossier);

    void ConnexionDB();
    void DeconnecterDB();
    bool TableExiste(const QString& table);

    QString CheminBase() const { return Emplacement.Chemin; }
    QString NomFamille() const { return SectionMiseAJour(Emplacement.NomBase); }
    int DerVer = 0;
    int VerEnCoursLecture = 0;
    QString Script;
    // Failed SQL= and DAO= lines of the last run (logged and passed over).
    int ErreursSQL = 0;

    TAttente& Attente() { return *FAttente; }
    TBaseDAO* DB() const { return FDB.get(); }
    TZuvDataBase* DataBaseMAJ_SQL() const { return FDataBaseMAJ_SQL.get(); }
    bool FonctionAjoutee = false;

    // The wait window's task (public for the tests that run it without the window).
    void ExecuterScript();

private:
    bool surServeur() const { return Emplacement.SurServeur(); }
    void traiterLigne(const QString& ligne);
    void traitementCmdSQL(const QString& operande);
    void traitementCmdDAO(const QString& operande);
    void traitementCmdFCT(const QString& operande);
    void traitementCmdExec(const QString& operande);
    void traitementCmdCPY(const QString& table, bool modeCPY);
    void ajouterFonction(TZuvDataBase& base, const QString& table, const QString& code,
                         const QString& libelle, int niveau);
    QString remplacerTableRenommee(const QString& operande, QChar separateur);
    TBaseDAO& baseDAO();
    void envoyer(const QString& sql);
    void ecrireVersion(int version);
    void commencerUnite();
    void terminerBloc(int version);
    void suspendreUnite(bool abandon);
    void reprendreUniteDansEtape();
    void reprendreUnite(bool ligneFaite);
    TJetStore& storeReprise();
    void ecrireReprise(const QStringList& lignesFaites);
    bool tableVersionTransactionnelle();
    int lignesDejaFaites(const QStringList& lignes, qsizetype entete);
    QString contexte() const;
    QString messageArret(const std::exception& e) const;
    void journaliserErreur(const std::exception& e, const QString& operande);

    enum class TEtatScript { Arrete, DejaAJour, Termine };
    TEtatScript FEtatScript = TEtatScript::Arrete;
    std::unique_ptr<TAttente> FAttente;
    std::unique_ptr<TBaseDAO> FDB;
    std::unique_ptr<TZuvDataBase> FDataBaseMAJ_SQL;
    // The transaction of the version block being run (see commencerUnite).
    std::unique_ptr<TUniteBloc> FUnite;
    bool FRepriseServeurPossible = false; // the server rolls the version table back with a unit
    bool FRepriseServeurEcrite = false;   // a resume point may stand in the version table
    bool FTravailSurFichier = false;      // the step being run committed the unit to work on the file
    int FVersionMarquee = 0;              // last version mark written by this run
    QStringList FLignesBloc;              // command lines of the current block done so far
    QString FLigneEnCours;                // the command line being run
};
