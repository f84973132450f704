// The save of an account, apart from its window: the window gathers what its controls hold into a
// TSaisieSauvegardeCompte, SauvegarderCompte writes it and answers how it ended, the window shows
// the message and closes or stays open.
//
// The road: the record takes its derived columns and is posted to the dossier base (a new number
// is carried to the dependent tables by the base's cascade), the account and its renumbering
// marked for the web copy in the same local transaction; a saved account then goes through the
// follow-up steps on other tables (balance category, units, analytic entries, free fields); then
// the dossier's web copy follows through the one web-copy writer (accounting/copieweb:
// TEcrituresWeb), the account's statements and the levelling of the account and its renumbering
// in one transaction. A refusal of the web copy is shown and never undoes the local save: the
// account is kept behind there and the catch-up puts it right (a renumbering it did not take is
// kept and levelled first).
#pragma once
#include "accounting/accounts/U_ModifCompteRegles.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <utility>

class QObject;
class TEcrituresWeb;
class TField;
class TMemDataSet;
class TZuvDataSet;
class TZuvTable;

// The account as it was loaded, compared at save.
struct TEnregDetailOrigineCompte {
    QString CptCodeNum, CptCateg, CptLib, CptLettrable, CptJnlCentr, CptAct, CptRegroupEC, CptTvaCode,
        CptCompteRef, CptEcrType, CptPosteLib, CptPosteNote, CptAna, CrCode, CptTypeTVA;
    bool CptInterditSaisie = false, CptIntraComm = false, CptChampLibre1 = false, CptChampLibre2 = false;
};

// What the window holds at save, besides the record of its table.
struct TSaisieSauvegardeCompte {
    QString Numero;            // the number edit, trimmed
    QString CompteHT, CodeTVA; // the net-of-tax and VAT code edits, trimmed
    QString RacinesTTC, RacinesInvestissement, RacinesAchatsFranchise;
    TEnregDetailOrigineCompte Origine;
    QString CompteOrigine; // the number the window opened on
    bool FaireMajCptHtAuto = false, CptHtAuto = true;
    // The units were changed: the account's units are rewritten with Unites (unit code, grid 1 or
    // 2, in the grids' row order; empty when quantities are not kept).
    bool ModificationUnite = false;
    QList<std::pair<QString, int>> Unites;
    // The account had analytics (CompteAnalytique) and its "Gestion analytique" box is checked.
    bool CompteAnalytique = false, GestionAnalytique = false;
    // The free fields' boxes were changed: an unchecked one is emptied on the account's lines.
    bool SupprimerChampsLibres = false, ChampLibre1 = false, ChampLibre2 = false;
};

// How a save ended, and the text the window shows (a warning for a refusal, an error for a
// failure; empty once saved: the web copy's errors were shown on the way).
struct TIssueSauvegardeCompte {
    TResultatSauvegardeCompte Resultat = TResultatSauvegardeCompte::Enregistre;
    QString Message;
};

// Saves the current record of Table (a COMPTE table of the dossier base, in edit or insert state:
// insert is a creation). A failure of the post or of the web copy's lookup is answered: refused
// ("Le compte doit avoir un intitulé !", "Le compte indiqué existe déjà !") or failed (the error's
// text). A failure of a follow-up step is raised (the account stands saved). The wait window of a
// long step shows over Fenetre.
TIssueSauvegardeCompte SauvegarderCompte(TZuvTable& Table, const TSaisieSauvegardeCompte& Saisie,
                                         QObject* Fenetre = nullptr);

// The column of the current record takes the value when it differs (the table put in edit mode
// first); the field written, or null (no such column, or the value unchanged).
TField* DefinirColonneCompte(TMemDataSet& Table, const QString& Champ, const QString& Valeur);

// Inserts the account CptCode of DataSet (a COMPTE dataset) into the dossier's web copy when it
// lacks it (RequeteAjoutCompteWeb of the web copy's writer); EGestion when the account is missing,
// a failure of the insertion shown as an error (the account kept behind there).
void AjouterCompteWeb(TZuvDataSet& DataSet, const QString& CptCode);
// The account's number changed from Ancien to Nouveau on the web copy, in its ten tables, added to
// the caller's collection (sent by it as one transaction).
void RenumeroterCompteWeb(TEcrituresWeb& Web, const QString& Ancien, const QString& Nouveau);
// The account's other net-of-tax accounts copied to the web copy (left alone without local rows),
// added to the caller's collection.
void CopierAutresComptesHTWeb(TEcrituresWeb& Web, const QString& Compte);
