// The due dates (table ECHEANCE) and analytic lines (table ANALYTIQUE) of an entry line, kept in
// two lists attached to the line record, and the routines that insert one analytic row and
// distribute a line on the sections of a distribution key.
//
// Each change of a list is written at once to the dossier base "DB_D_COMPTA" and then, for due
// dates and analytic rows, to the dossier's web base when writes are replicated there (U_EcrituresWeb). In
// the export mode nothing is written. Codes of items: the row's code; -1 when it was not read back (fast
// mode): such an item cannot be changed or deleted through its list; -3 in the export mode.
//
// A list is shared by the copies of its line record (std::shared_ptr): the last record to drop it
// frees it, and freeing a list frees its items, never its rows.
#pragma once
#include "accounting/entries/U_GenEcr.h"

#include <QtCore/QChar>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <vector>

class TCacheEcriture;

// What the two lists share: the line they belong to, the export mode, the items.
class IListeDansLigneEcr {
public:
    virtual ~IListeDansLigneEcr() = default;
    // Frees every item without touching the base.
    virtual void Clear() = 0;
    // Fewer items: the last ones are freed (no row deleted); more: empty items (code -1) appended.
    virtual void SetCount(int Nombre) = 0;
    virtual int Count() const = 0;
    virtual void SetLeCode(int LeCode) = 0;
    virtual int LeCode() const = 0;
    virtual void SetExportIN(bool ExportIN) = 0;
    virtual bool ExportIN() const = 0;
    // Deletes one item and, outside the export mode, its row.
    virtual void Supprimer(int Num) = 0;
    // Deletes every item with its rows, last to first.
    virtual void ToutSupprimer() = 0;
};

class IListeEcheances : public IListeDansLigneEcr {
public:
    // Replaces an item in memory only. An index outside the list raises std::out_of_range.
    virtual void EEcheances(int Idx, const TEcheance& Value) = 0;
    virtual TEcheance LEcheances(int Idx) const = 0;
    // Appends an item without writing anything.
    virtual void AjouterEnregCache(const TEcheance& Echeance) = 0;
    // Writes a due date of the line and appends it; the code is read back unless ModeRapide.
    // EchCode is not used. In the export mode a second due date raises EGestion.
    virtual void Ajouter(double EchDate, Monnaie EchMontant, int EchValEcr, int EchBqeDossier,
                         int EchBqeTiers, QChar EchRegl, bool ModeRapide, int EchCode = -1) = 0;
    // Rewrites the item's row with the record's values; the item keeps its row code. An item
    // without code raises EGestion and stays as it was.
    virtual void Modifier(int Idx, const TEcheance& Echeance) = 0;
    // The line's due dates from the cache when given, else from the base, by date then code.
    virtual void ChargerEcheances(int LgnEcr, TCacheEcriture* CacheEchEcr) = 0;
};

class IListeAnalytique : public IListeDansLigneEcr {
public:
    virtual void EAnalytique(int Idx, const TAnalytique& Value) = 0;
    virtual TAnalytique LAnalytique(int Idx) const = 0;
    virtual void AjouterEnregCache(const TAnalytique& Analytique) = 0;
    // Exactly one of the two amounts must be non-zero, else EGestion. The row is written through
    // InsererAnalytique; the code is read back unless ModeRapide.
    virtual void Ajouter(const QString& AnaN1, const QString& AnaN2, const QString& AnaN3, Monnaie AnaDeb,
                         Monnaie AnaCre, bool ModeRapide) = 0;
    // Rewrites the item's row in the dossier base only (the web base keeps its row); the pivot
    // amounts are converted from MonnaieEcr at the rate LeTaux.
    virtual void Modifier(int Idx, const TAnalytique& Analytique, QChar MonnaieEcr, double LeTaux) = 0;
    // The line's analytic lines from the cache when given, else from the base, by code.
    virtual void ChargerAnalytique(int LgnEcr, TCacheEcriture* CacheAnaEcr) = 0;
};

// The common part of the two lists.
template <class TEnreg, class IListe> class TListeDansLigneEcr : public IListe {
public:
    void Clear() override { ToutSupprimerCache(); }
    void SetCount(int Nombre) override;
    int Count() const override { return int(items_.size()); }
    void SetLeCode(int LeCode) override { FLeCode = LeCode; }
    int LeCode() const override { return FLeCode; }
    void SetExportIN(bool ExportIN) override { FExportIN = ExportIN; }
    bool ExportIN() const override { return FExportIN; }
    // Frees every item, last to first, without touching the base.
    void ToutSupprimerCache();
    // Supprimer of every item from the last to the first, then ToutSupprimerCache.
    void ToutSupprimer() override;

protected:
    TListeDansLigneEcr(int LeCode, bool ExportIN) : FLeCode(LeCode), FExportIN(ExportIN) {}
    // Raises std::out_of_range outside the list.
    const TEnreg& item(int i) const;
    TEnreg& item(int i);
    // Frees item i and removes it.
    void retirer(int i);

    std::vector<TEnreg> items_;
    int FLeCode;
    bool FExportIN;
};

class TListeEcheances final : public TListeDansLigneEcr<TEcheance, IListeEcheances> {
public:
    explicit TListeEcheances(int LeCode = 0, bool ExportIN = false) : TListeDansLigneEcr(LeCode, ExportIN) {}
    void EEcheances(int Idx, const TEcheance& Value) override { item(Idx) = Value; }
    TEcheance LEcheances(int Idx) const override { return item(Idx); }
    void AjouterEnregCache(const TEcheance& Echeance) override { items_.push_back(Echeance); }
    void Ajouter(double EchDate, Monnaie EchMontant, int EchValEcr, int EchBqeDossier, int EchBqeTiers,
                 QChar EchRegl, bool ModeRapide, int EchCode = -1) override;
    void Modifier(int Idx, const TEcheance& Echeance) override;
    // Outside the export mode an item without code raises EGestion; its row goes from both bases.
    void Supprimer(int Num) override;
    void ChargerEcheances(int LgnEcr, TCacheEcriture* CacheEchEcr) override;
};

class TListeAnalytique final : public TListeDansLigneEcr<TAnalytique, IListeAnalytique> {
public:
    explicit TListeAnalytique(int LeCode = 0, bool ExportIN = false) : TListeDansLigneEcr(LeCode, ExportIN) {}
    void EAnalytique(int Idx, const TAnalytique& Value) override { item(Idx) = Value; }
    TAnalytique LAnalytique(int Idx) const override { return item(Idx); }
    void AjouterEnregCache(const TAnalytique& Analytique) override { items_.push_back(Analytique); }
    void Ajouter(const QString& AnaN1, const QString& AnaN2, const QString& AnaN3, Monnaie AnaDeb,
                 Monnaie AnaCre, bool ModeRapide) override;
    void Modifier(int Idx, const TAnalytique& Analytique, QChar MonnaieEcr, double LeTaux) override;
    // The row goes from the dossier base only (the web base keeps its row).
    void Supprimer(int Num) override;
    void ChargerAnalytique(int LgnEcr, TCacheEcriture* CacheAnaEcr) override;
};

// ---- Analytic rows and distribution keys

// Inserts one analytic row of line LeCode on the debit or credit side, with its pivot amount
// converted at the line's rate and date when the entry's currency is not the dossier's, copies it
// to the web base when the line is there, and drops the review marks of the section. The row's
// code when RenvoyerCode, else -1. A line missing from the base raises EGestion.
int InsererAnalytique(bool Credit, const QString& N1, const QString& N2, Monnaie Montant, const QString& N3,
                      int LeCode, Monnaie Qte, bool RenvoyerCode);
// The account's distribution key when it has one marked automatic, else empty.
QString CleRepartitionAutoCompte(const QString& CptCode);
// The default key, created with a single section of the same name when the dossier lacks it.
extern const QString CleRepartitionDefaut; // "#ANA"
void CreerCleRepartitionDefaut();
// Replaces the line's analytic rows by its amount distributed on the key's sections: each row its
// percentage rounded to the cent, the last row what is left; zero parts are skipped.
void RepartirLigneSelonCle(int LeCode, const QString& CrCode);
// The line's analytic rows of the dossier base, and of the web base, when the dossier keeps
// analytics.
void SupprimerAnalytiqueLigne(int LeCode);
void SupprimerAnalytiqueLigneWeb(int LeCode);
