// The generated firm's working data, beside the document references: what every subsystem reads
// in a live firm. The same for every dossier and independent of the seed, so that a firm's
// references and planted faults stay those of the seed, and none of these rows carries a
// document reference (the verification's reports are those of the references alone).
//
//   commons C_COMPTA: the account categories of the reference chart, the word lists of the reading
//             of scanned invoices (MIRF) and the firm's 2561 tele-declaration
//   D_COMPTA: a chart of accounts of its own (general, customer and supplier accounts with their
//             third parties, VAT accounts, a grouping, analytic sections, a budget section and
//             its amounts), entries over the exercise and the next one in the four journals
//             (lettered and unlettered lines, VAT lines, analytic lines, due dates, bank lines
//             reconciled on a statement, a simulation entry, references empty, null and of the
//             column's full width), the BALANCE rows of those lines, tax-form values
//             (EXTRA_COMPTABLE), the year-end archive of the exercise before (ARCHIVAGE), the
//             closed exercise's entries (a purchase and its payment, lettered: HISTO_ECRITURE,
//             HISTO_LIGNE_ECRITURE), buildings of an entity (IMMEUBLE, LISTE_IMMEUBLE_ENTITE),
//             reciprocal accounts with their pointing details (COMPTE_RECIPROQUE,
//             DETAIL_CR_POINTAGE) and dividends (DIVIDENDE). Some rows keep the state the upgrade
//             steps of their tables convert (a reciprocal account without its counterpart's firm,
//             pointing details without their account number, a 2018 dividend at the former social
//             levy rate), so that those steps find rows to act on
#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

class TJetStore;

namespace generateur {

// "INSERT INTO <table> (<colonnes>) VALUES (?, ...)", and the same run with the values given.
QString TexteInsertion(const char* table, const QStringList& colonnes);
void InsererLigne(TJetStore& s, const char* table, const QStringList& colonnes, const QVariantList& valeurs);

// The accounting commons' part.
void EcrireDonneesCommunCompta(TJetStore& s, const QString& codeCabinet);

// The dossier's accounting data; the entries take their numbers from premiereEcriture on (the
// reference rows written before keep theirs).
void EcrireDonneesDossierCompta(TJetStore& s, int anneeExercice, int premiereEcriture,
                                const QString& codeCabinet);

// The accounts, the exercise's and the next one's balance of the generated entries (simulation
// entries left out), for the tests: "<account>|<debit N>|<credit N>|<debit N+1>|<credit N+1>"
// with amounts in cents, sorted on the account.
QStringList BalanceGeneree(int anneeExercice);

} // namespace generateur
