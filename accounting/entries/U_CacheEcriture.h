// Caches of one entry's due dates and analytic lines: one query per entry fills a memory table
// indexed "LeCodeKey" on LE_CODE, from which each line's list reads its rows (ChargerEcheances,
// ChargerAnalytique) in place of two queries per line. A cache is a snapshot taken at its
// creation, never updated; the rows of one line keep the query's order.
#pragma once
#include <memory>

class QString;
class TMemDataSet;

class TCacheEcriture {
public:
    // The empty memory table.
    explicit TCacheEcriture(int EcrCode);
    virtual ~TCacheEcriture();
    TCacheEcriture(const TCacheEcriture&) = delete;
    TCacheEcriture& operator=(const TCacheEcriture&) = delete;

    TMemDataSet& Table() const { return *FKbmMemTableCache; }

protected:
    // The query's rows and structure loaded into the memory table (the dossier base), then
    // indexed on LE_CODE.
    void Remplir(const QString& SQL);

private:
    std::unique_ptr<TMemDataSet> FKbmMemTableCache;
};

// The entry's due dates, by line, date and code.
class TCacheEcheanceEcriture final : public TCacheEcriture {
public:
    explicit TCacheEcheanceEcriture(int EcrCode);
};

// The entry's analytic lines, by line and code.
class TCacheAnalytiqueEcriture final : public TCacheEcriture {
public:
    explicit TCacheAnalytiqueEcriture(int EcrCode);
};
