// Shared types of the management layer: the refusal exception `EGestion` and the sorted memory
// table of debit, credit and budget amounts by account and period `TTableMemBalArc`.
#pragma once
#include "foundation/noyau/U_Traduction.h"
#include "platform/Exception.h"
#include "platform/Monnaie.h"
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <array>
#include <memory>
#include <vector>

// Refusal of the management layer: a French text (trimmed), and whether the error was not foreseen
// by the code that raised it.
class EGestion : public Exception {
public:
    explicit EGestion(const QString& message, bool erreurInattendue = false)
        : Exception(message.trimmed()), ErreurInattendue(erreurInattendue) {}
    bool ErreurInattendue;
};

class TZuvQuery;

// Loader of the label translations: table LANGUES of the firm commons (DB_C_COMMUN), read once
// on first use and kept. The label columns keep their trailing blanks.
class TChargementTableLANGUES : public TChargementLangages {
public:
    TChargementTableLANGUES();
    ~TChargementTableLANGUES() override;
    QList<QStringList> DataSet() override;
    TZuvQuery* QueryLANGUES() const { return queryLANGUES_.get(); }

private:
    std::unique_ptr<TZuvQuery> queryLANGUES_;
};

struct TDebitCredit {
    Monnaie Debit, Credit, Budget;
};
using TPerDC = std::array<TDebitCredit, 5>;
using TPerDCDyn = std::vector<TDebitCredit>;
enum TChoixDebitCredit { cdcDebit, cdcCredit, cdcBudget };

// Rows sorted by key (an account), each with its amounts for periods 0 to 4 (static periods) or
// for the number of periods given at creation (dynamic periods). The two kinds never mix.
class TTableMemBalArc {
public:
    TTableMemBalArc(); // static periods
    explicit TTableMemBalArc(quint8 longueurPeriodesDynamiques);

    // Adds a key with all amounts zero; its index in the sorted order.
    int Ajouter(const QString& cle);
    void Supprimer(int index);
    void ToutSupprimer();
    int Count() const { return int(cles_.size()); }
    const QString& Cle(int index) const { return cles_.at(index); }
    // Index of a key, -1 when absent.
    int IndexDe(const QString& cle) const;

    TPerDC PerDC(int idx) const;
    void SetPerDC(int idx, const TPerDC& valeur);
    TPerDCDyn PerDCDyn(int idx) const;
    void SetPerDCDyn(int idx, const TPerDCDyn& valeur);

    Monnaie Lire(int idx, int periode, TChoixDebitCredit dc) const;
    Monnaie LireSolde(int idx, int periode) const;
    void Ecrire(int idx, int periode, TChoixDebitCredit dc, Monnaie montant);

private:
    TDebitCredit& cellule(int idx, int periode);
    const TDebitCredit& cellule(int idx, int periode) const;

    bool dyn_;
    int longueur_;
    QStringList cles_;
    std::vector<TPerDCDyn> montants_; // one row per key, `longueur_` periods
};
