// The integration control without its window: account by account, the totals of the dossier's
// local accounting base against those of its web base, kept in a memory table with the
// differences (local minus web), and the grand totals of both sides.
//
// The local side is filtered by the dossier's publication mode on the web and its value date; the
// web side takes the same filter, or, given the highest web entry code of an integration, the web
// entries up to that code that exist locally. Amounts are exact: every sum and difference is a
// Monnaie rounded to the currency's decimals.
#pragma once
#include "platform/Monnaie.h"

#include <QtCore/QString>
#include <functional>

class TMemDataSet;
class TZuvDataBase;

// Debit, credit and balance totals of one column of the control.
struct TTotauxControle {
    Monnaie Debit;
    Monnaie Credit;
    Monnaie Solde;
};

struct TResultatControleRecupWeb {
    TTotauxControle Local;  // the dossier's base
    TTotauxControle Web;    // the web base
    TTotauxControle Ecarts; // local minus web
    // Differences counted: web accounts missing locally, web rows with a non-zero difference.
    int NbEcarts = 0;
    // Web rows were read and no difference was counted.
    bool ControlOK = false;
};

class TControleRecupWeb {
public:
    // The fields of the control table, in the order the grid shows them (CPT_CODE, CPT_LIB,
    // SOLDE, SOLDE_I, ECART_SOLDE, SOMME_DEBIT, SOMME_DEBIT_I, ECART_DEBIT, SOMME_CREDIT,
    // SOMME_CREDIT_I, ECART_CREDIT) with the grid's captions and amount texts, its primary index
    // on CPT_CODE and its filter "(ECART_SOLDE <> 0)" (off); the table is left open and empty.
    static void PreparerTable(TMemDataSet& Table);

    // The local condition of a publication mode and value date (day number): mode 0 (and any mode
    // outside 1 to 4) none; 1, 2 and 4 the entry lines dated up to the value date; 3 the entries
    // validated up to the value date.
    static QString FiltreLocal(int ModePublication, double DateValeur);
    // Totals per account of the lines the condition keeps (both bases understand it).
    static QString RequeteTotaux(const QString& Filtre);
    // Totals per account of the web lines of entries up to DerEcritureQuorel that exist locally,
    // the lines of accounts missing from the web chart included.
    static QString RequeteTotauxWeb(int DerEcritureQuorel);
    // The sentence saying how the web accounts are kept up to date.
    static QString LibellePublication(int ModePublication, double DateValeur);
    // An amount as the control shows and prints it (thousands grouped, the currency's decimals).
    static QString TexteMontant(Monnaie Montant);

    // Called with the number of rows to read, then once per row read.
    std::function<void(int Total)> SurNombreLignes;
    std::function<void()> SurLigneLue;

    // Fills Table (prepared by PreparerTable, emptied with its filter off first) from the local
    // base named NomBaseLocale and the web base. DerEcritureQuorel 0 or less compares both bases
    // under the publication filter; above 0 the web side is read by RequeteTotauxWeb. A failing
    // query raises.
    TResultatControleRecupWeb Comparer(TMemDataSet& Table, const QString& NomBaseLocale,
                                       TZuvDataBase& BaseWeb, int DerEcritureQuorel, int ModePublication,
                                       double DateValeur);
};
