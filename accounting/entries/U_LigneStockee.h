// A line of the dossier's LIGNE_ECRITURE as its row holds it (TLigneStockee), and the one list of
// its columns (ColonnesLigneStockee) that the reader, the writer and the merge of a change of a
// loaded line all go through: a column added to the line is added to the list, and is then read,
// written and merged like the others.
#pragma once
#include "platform/Monnaie.h"

#include <QtCore/QChar>
#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <map>
#include <span>
#include <utility>
#include <variant>

// Every column of the row the engine reads and writes (its pivot amounts apart, which the engine
// works out at each write, and its entry's code).
struct TLigneStockee {
    int LE_CODE = -1; // -1 not yet written, -3 in the export mode
    quint8 LE_JOUR = 0;
    QString LE_PIECE;
    QString LE_FACTURE;
    QString LE_LIB;
    QString LE_LET;
    bool LE_LETP1 = false;
    bool LE_LET_PARTIEL = false;
    double LE_ANC = 0;
    double LE_RAPP = 0; // 0 = not reconciled
    Monnaie LE_DEB_ORG;
    Monnaie LE_CRE_ORG;
    int LE_VAL_ECR = 0;
    int LE_FOLIO = 0;
    int LE_BQE_DOSSIER = 0;
    int LE_BQE_TIERS = 0;
    QChar LE_REGL;
    int LE_ORDRE = 0; // position in the entry, from 0
    Monnaie LE_QTE;
    QString LE_CPT_TRF;
    QString CPT_CODE;
    QString TVA_CODE;
    QString LE_GED;
    double LE_DATE_TVA = 0;
    QString UN_CODE;
    double LE_TAUX = 1.0; // entry currency to dossier currency
    bool LE_CONV = false; // conversion-difference line
    QString LE_NOTE;
    QString LE_CHAMP_LIBRE1;
    QString LE_CHAMP_LIBRE2;
    double LE_DATE_LET = 0;
    Monnaie LE_QTE2;
    QString UN_CODE2;

    bool operator==(const TLigneStockee&) const = default;
};

// The columns a change of a loaded line merges together with the row as the base holds it: each
// column alone, but the lettering (code, marks and date), the amount (debit and credit) and each
// quantity with its unit, which go as one. The line's code is its key and is never merged.
enum class TGroupeColonne : quint8 { Cle, Seule, Lettrage, Montant, Quantite, Quantite2 };
// How the writer writes a column: always, never (the key, given by the base), or only when it
// differs from the stored row's (the note).
enum class TEcritureColonne : quint8 { Toujours, Jamais, SiDifferente };

struct TColonneLigne {
    const char* Nom;
    std::variant<int TLigneStockee::*, quint8 TLigneStockee::*, bool TLigneStockee::*,
                 double TLigneStockee::*, Monnaie TLigneStockee::*, QChar TLigneStockee::*,
                 QString TLigneStockee::*>
        Membre;
    bool Date; // a double holding a day number (else a rate)
    TGroupeColonne Groupe;
    TEcritureColonne Ecriture;
};
// The columns, in the row's order.
std::span<const TColonneLigne> ColonnesLigneStockee();

class TMemDataSet;
// The line of the row Rang stands on, every column as the dossier base holds it (units as stored,
// the transfer account included): the one reader of a stored line.
TLigneStockee LireLigneStockee(TMemDataSet& Rang);
// Writes Ligne's columns into the row Rang inserts or edits: its code never, its note only when it
// differs from Stockee's (the row as the base holds it; null for a new row).
void EcrireLigneStockee(TMemDataSet& Rang, const TLigneStockee& Ligne, const TLigneStockee* Stockee);
// A change made on what the engine held of a line (Vue, changed by the caller into Demande) put
// together with the row as the base holds it now (Stocke), one group of columns at a time: a group
// the change leaves as the engine held it takes the stored values; a group it changes keeps the
// change, unless the base changed it too since, otherwise than the change: then the change cannot
// be made soundly from the stored row (false).
bool FusionnerLigneStockee(const TLigneStockee& Vue, const TLigneStockee& Stocke, TLigneStockee& Demande);
// The columns of group Groupe of De copied into Vers.
void CopierGroupeLigne(TGroupeColonne Groupe, const TLigneStockee& De, TLigneStockee& Vers);

// What a person was shown of a line before asking to letter it, which the caller gives with the
// request: the row of a list of lines (LigneMontree), or the entry engine's own line (its pivot
// amounts, which it works out at each write, unknown: Pivot false). A lettering refused on the
// amounts the base holds tells a line changed elsewhere since from a request that never balanced
// by comparing the two (U_Lettrage).
struct TLigneMontree {
    QString CPT_CODE;
    Monnaie LE_DEB_ORG, LE_CRE_ORG;
    bool Pivot = false;
    Monnaie LE_DEB_PIV, LE_CRE_PIV;
    double LE_TAUX = 1.0;
};
// By LE_CODE.
using TLignesMontrees = std::map<int, TLigneMontree>;
// The line of LIGNE_ECRITURE the row Rang of a list stands on, as the list shows it: its LE_CODE
// and CPT_CODE, LE_DEB_ORG, LE_CRE_ORG, and LE_TAUX, LE_DEB_PIV and LE_CRE_PIV when it has them.
std::pair<int, TLigneMontree> LigneMontree(TMemDataSet& Rang);
// The entry engine's own line as it holds it.
TLigneMontree LigneMontree(const TLigneStockee& Ligne);
