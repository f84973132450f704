// Where each base of the firm lives, decided in this one place: a file of its folder (the Jet
// store, SQLite) or a schema of a server (MySQL, the remote data service), the engine class that
// opens it, the server that serves it, and a dossier's folder found without regard to case.
//
// A dossier opening resolves its dossier's folder once (EmplacementDossier) and hands the location
// of each base it opens (TEmplacementDossier::Base) down to the base's opening (InitBDD), its
// upgrade (TMiseAJourBase) and the dossier password checks (InitBDDDossier); a base opened from its
// path alone (the verification's run, an upgrade step's own connection) gets it from
// EmplacementBase, by the same rule.
#pragma once
#include <QtCore/QString>
#include <functional>

struct TClasseMoteur;

// Whether the dossier is marked as having this base on the dossiers server (the dossier bases'
// unit registers it: the accounting bases of a dossier whose schema the server holds; false for
// any other base); default false.
using TBaseDossierSurServeur = std::function<bool(const QString& nomBase, const QString& codeDossier)>;
void DefinirBaseDossierSurServeur(TBaseDossierSurServeur f);

// Base name of a path: the file name without extension, upper case ("d_compta.mdb" -> "D_COMPTA").
QString NomBaseInitBDD(const QString& chemin);
// Server address of a base: the dossiers server for a name beginning with "D", else the commons'.
QString AdresseServeurBase(const QString& nomBase);
// The firm and dossier codes of the folder that holds a base ("1 0042" or "10042"): false, both
// empty, for a path without folder.
bool CodesDossierDuChemin(const QString& Chemin, QString& CodeCabinet, QString& CodeDossier);

// The rule. "C_PLAQCD" and "C_GRCD" are SQLite files, "C_PAIECD" a Jet file; any other base is a
// file when its server address is blank, a base of the remote data service when the address
// begins with "HTTP", else a schema of that MySQL server, except a dossier base ("D..."): it stays
// a file while its dossier still keeps that base's family as files of its folder (`enFichiers`:
// D_COMPTA.MDB for the accounting bases D_COMPTA, D_IMMO, D_REVISION; a payroll vintage
// D_PAIE*.MDB for D_PAIE<year> and D_DSN; the base's own file for any other) and the dossier is
// not marked as on the server. A dossier with nothing left on files is on the server.
const TClasseMoteur* ClasseMoteurBase(const QString& nomBase, const QString& codeDossier, bool enFichiers);
// The server a base is reached on by an engine of the class: the address of its first letter for
// MySQL, the commons' address for the remote data service; empty for a file.
QString ServeurBase(const QString& nomBase, const TClasseMoteur* classe);

// A base as the openings, the upgrade engine, the security checks and the coded steps see it.
struct TEmplacementBase {
    QString Chemin;                        // the path it is opened from
    QString NomBase;                       // upper case, without extension ("D_COMPTA", "D_PAIE2019")
    QString CodeCabinet, CodeDossier;      // those given, else those of the folder of a dossier base
    const TClasseMoteur* Classe = nullptr; // nullptr: no engine known for it
    QString Serveur;                       // the address of its server; empty for a file
    bool SurServeur() const { return !Serveur.isEmpty(); }
};
// The location of the base of that path by the rule (the family's files looked for in the path's
// folder).
TEmplacementBase EmplacementBase(const QString& Chemin, const QString& CodeCabinet = QString(),
                                 const QString& CodeDossier = QString());

// Where a dossier's files are under one root (RepCompta or RepPaie): the codes and the dossier's
// folder (RepertoireDossier: found once without regard to case, as built when absent).
struct TEmplacementDossier {
    QString CodeCabinet, CodeDossier;
    QString Repertoire;
    // A file of the folder, its name found without regard to case (as given when absent).
    QString Fichier(const QString& Nom) const;
    // The location of the folder's base of that name, by the rule.
    TEmplacementBase Base(const QString& Nom) const;
};
TEmplacementDossier EmplacementDossier(const QString& Racine, const QString& CodeCabinet,
                                       const QString& CodeDossier);
