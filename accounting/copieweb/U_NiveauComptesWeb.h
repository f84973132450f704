// The web copy's statements of the dossier's accounts: an account's row, its balance row, a
// renumbering and the lettering of its lines. The levellings read the dossier base as it is when
// they are made (never the tables the process keeps in memory) and set values rather than add to
// them: made again, they change nothing more.
#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>

class TMemDataSet;
class TZuvDataSet;

// The insert of the account CptCode of DataSet (a COMPTE dataset) into the web copy, once: a web
// row already there is kept. EGestion when the dataset lacks the account.
QString RequeteAjoutCompteWeb(TZuvDataSet& DataSet, const QString& CptCode);
// The web row of the account Cle takes the values of the current record of Comptes.
QString RequeteCompteWeb(TMemDataSet& Comptes, const QString& Cle);
// An account's number carried from Ancien to Nouveau on the web copy, in its ten tables.
QStringList RequetesRenumerotationCompteWeb(const QString& Ancien, const QString& Nouveau);

// The levelling of an account: its web row put there when missing and set to the dossier's values
// (its last lettering code included), its web balance row set to the dossier's totals plus the
// web lines the dossier does not hold yet (the client's entries not integrated:
// TDataModuleBDDCompta::RequetesBalanceMySQL); for an account the dossier no longer has, its web
// row and balance row removed (kept while web lines still name it); nothing for a collective
// account.
QStringList RequetesNiveauCompteWeb(const QString& CptCode);
// The web balance row of an account set as above, or, for an account the dossier no longer has,
// its web rows removed as above (an entry's levelling, for the accounts of its lines here and
// there).
QStringList RequetesBalanceCompteWeb(const QString& CptCode);
// The insert of an account as the dossier base holds it, for a web copy that lacks it (a line's
// statements); nothing for an account the dossier does not have or a collective one.
QStringList RequetesCompteManquantWeb(const QString& CptCode);
// The levelling of a renumbering: whatever stage the web copy reached, the account still under
// Ancien there moves to Nouveau in its ten tables, then the account Nouveau is levelled
// (RequetesNiveauCompteWeb). Reads the web copy.
QStringList RequetesNiveauRenumerotationWeb(const QString& Ancien, const QString& Nouveau);
// The levelling of an account's lettering: the lettering columns of its web lines that differ
// from the dossier's, and its last code. Reads the web copy.
QStringList RequetesNiveauLettrageWeb(const QString& Compte);
