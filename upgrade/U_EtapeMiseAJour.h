// What the coded upgrade steps share: reading the base they upgrade from its path (the vintage,
// the firm and dossier codes of its folder, the previous vintage's file), the check of the
// application's bases a step expects open, and the step's own connection to a base under a
// logical name of its own ("DB_MAJ_D_COMPTA"...), never one of the application's names.
#pragma once
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class TExecuterDB;
class TZuvDataBase;
class TZuvQuery;

// The number made of the four characters just before the first "." of the file name of a base
// path (D_PAIE2019.MDB gives 2019); 0 when they are not a number. The folder never counts.
int MillesimeBase(const QString& chemin);
// The same number, for the steps written for given vintages: EConvertError when those four
// characters are not a number.
int MillesimeBaseExige(const QString& chemin);
// Whether the file name of a base path is that name, without regard to case ("d_paie2010.mdb" is
// "D_PAIE2010.MDB").
bool NomFichierBaseEst(const QString& chemin, const QString& nom);

// The firm and dossier codes of the folder that holds the base ("\" or "/" separators): the
// folder name split at its first blank, else its first character and the rest.
void CabinetDossierBase(const QString& chemin, QString& codeCabinet, QString& codeDossier);

// The file of the previous vintage beside the base (D_PAIE2019.MDB gives D_PAIE2018.MDB, found
// without regard to case); empty when the base has no vintage.
QString CheminMillesimePrecedent(const QString& chemin);

// Another base of the folder that holds this one ("D_COMPTA.MDB" beside a D_REVISION.MDB), found
// without regard to case; the joined path when there is none.
QString CheminBaseVoisine(const QString& chemin, const QString& nom);

// The columns (a select list) of the DOSSIER row of DB_C_COMMUN for the firm and dossier codes of
// the base's folder: the dossier being upgraded, whichever dossier the application has open. The
// query is empty when there is no such row; EGestion when DB_C_COMMUN is not open.
std::unique_ptr<TZuvQuery> RequeteDossierBase(const QString& chemin, const QString& colonnes);

// "DATESERIAL(y, m, d)" of a day number; 0 (no date) gives 30 December 1899. The entries' own
// function (accounting/entries/U_GenEcrValidation.cpp), declared here for the steps.
QString DateSerialSQL(double Date);

// Raises EEtapeNonExecutable naming the first of these logical bases ("DB_D_COMPTA"...) that is
// not open (the upgrade stops before the step's block, which a later opening runs); a step calls
// it before writing anything.
void VerifierBasesOuvertes(const QStringList& nomsLogiques);

// ---- The folders of a step's files
//
// A step that deletes, moves, copies, rewrites or reads files of its own (not the bases it opens
// through the data layer) finds them in a folder a firm setting names: the program folder
// (RepProgramme), the commons (RepCommun), the statement models (RepEtat), or the folder of the
// base being upgraded, which the opening built on the setting of the base's family (RepCompta,
// RepPaie, RepCommun). A setting that is empty or blank (or absent from the environment) names no
// folder: a path built on it is relative, taken in the process's current folder, which may be any
// folder of the workstation; so is a base path without a folder from the root. The step then
// touches none of its files and writes one line to the error log naming itself and the settings,
//   "<step> : <folder> non renseigné (<setting>)[, <folder> non renseigné (<setting>)], aucun
//   fichier <what it does to them>."
// and makes its statements as before.

enum class TReglageDossier {
    Programme, // RepProgramme, "dossier des programmes"
    Commun,    // RepCommun, "dossier des communs"
    Etats,     // RepEtat, "dossier des états"
    Compta,    // RepCompta, "dossier de la comptabilité"
    Paie       // RepPaie, "dossier de la paie"
};

// The setting's name ("RepEtat"...).
QString NomReglageDossier(TReglageDossier reglage);
// The folder the setting names, "/" separators; empty when it names none.
QString DossierReglage(TReglageDossier reglage);
// The setting that names the folder of a base by its family: RepPaie for a dossier's payroll
// bases (D_PAIE<year>, D_DSN), RepCompta for its other bases (D_COMPTA, D_IMMO, D_REVISION),
// RepCommun for the firm's commons (C_...).
TReglageDossier ReglageDossierBase(const QString& cheminBase);
// The folder of a base path ("/" separators) when it is a folder from the root; else empty.
QString DossierBase(const QString& cheminBase);

// The rule for one step.
class TDossiersEtape {
public:
    // `etape`: the step's class name; `action`: what the step does to its files, as its line ends
    // ("supprimé", "déplacé"...); `reglages`: the settings that name folders of its files;
    // `cheminBase`: the base being upgraded, when files of its folder are among them.
    TDossiersEtape(QString etape, QString action, QList<TReglageDossier> reglages,
                   QString cheminBase = QString());
    // True when each of those folders is named; else false, and the step's line is written to
    // the error log (a step asks once).
    bool Renseignes() const;
    // The step's line; empty when each folder is named.
    QString Manque() const;

private:
    QString etape_, action_;
    QList<TReglageDossier> reglages_;
    QString cheminBase_;
};

// The folder of the base being upgraded ("/" separators) when it is named (DossierBase); else
// empty, and the step's line is written to the error log.
QString DossierBaseEtape(const QString& etape, const QString& action, const QString& cheminBase);

// The change of a step that works on the engine's Jet base through DAO, made where its backup
// frame would copy and compact the base's file in a folder no setting names: in one transaction
// of the base instead (whole or not at all), no file copied. "La base "<path>" n'est pas
// ouverte." (EGestion) without the engine's DAO database; the step's own failure passes on, the
// DAO database emptied. The DAO database is closed on the way out, as the frame leaves it.
void ModifierSansSauvegarde(TExecuterDB& etape, const std::function<void()>& modification);

// A step's own connection: a database component under the given logical name, opened without
// version check (so that opening it never starts an upgrade), closed and freed with the object.
class TConnexionEtape {
public:
    explicit TConnexionEtape(const QString& nomLogique);
    ~TConnexionEtape();
    TConnexionEtape(const TConnexionEtape&) = delete;
    TConnexionEtape& operator=(const TConnexionEtape&) = delete;

    // A commons base (or any base opened plainly): InitBDD with no dossier, firm or password.
    void OuvrirBase(const QString& chemin);
    // The same, but a failure is shown and ends the program (InitBDDOuQuitter).
    void OuvrirBaseOuQuitter(const QString& chemin);
    // A dossier base: the codes of its folder, then the dossier opening with its password check;
    // "Erreur de connexion à la base <chemin> !" (EGestion) when it answers false.
    void OuvrirBaseDossier(const QString& chemin);

    TZuvDataBase& Base() { return *base_; }
    QString NomLogique() const;

private:
    std::unique_ptr<TZuvDataBase> base_;
};

// The application's base a step works through ("DB_C_COMPTA", "DB_C_PAIE"...) when it is open;
// else, as when the upgrade runs inside the opening of that very base (or of a module that leaves
// it closed), a connection of the step's own under `nomEtape` to the base of `chemin`, a file or
// a server schema as the opening decides. Nom() is the logical name to work through.
class TBaseApplicationOuEtape {
public:
    TBaseApplicationOuEtape(const QString& nomApplication, const QString& nomEtape, const QString& chemin);
    ~TBaseApplicationOuEtape();
    TBaseApplicationOuEtape(const TBaseApplicationOuEtape&) = delete;
    TBaseApplicationOuEtape& operator=(const TBaseApplicationOuEtape&) = delete;
    const QString& Nom() const { return nom_; }
    TZuvDataBase& Base();

private:
    QString nom_;
    std::unique_ptr<TConnexionEtape> connexion_;
};
