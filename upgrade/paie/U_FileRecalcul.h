// The payroll recalculation queue: table TMP_RECALCUL of the per-user temporary base DB_TEMP, one
// row per payslip the payroll calculation is to compute again, with the formula lines it is to
// evaluate again. Upgrade steps append to it; the payroll calculation reads it; rows follow each
// other in REC_IDX order and MILLESIME tells the vintages apart.
#pragma once
#include <QtCore/QString>
#include <memory>

class TMemDataSet;
class TZuvTable;

// The queue, created in DB_TEMP when absent (so that every step of a run, for every base, appends
// after the rows already queued), DB_TEMP refreshed, the table open on its primary key.
class TFileRecalcul {
public:
    TFileRecalcul();
    ~TFileRecalcul();
    TFileRecalcul(const TFileRecalcul&) = delete;
    TFileRecalcul& operator=(const TFileRecalcul&) = delete;

    // Appends the payslip of the selection's current row (its fields ACT_CODE, ETA_CODE, BUL_CODE,
    // BUL_PERIODE, BUL_DEB, BUL_FIN, BUL_DATE_REGL) with the vintage and the formula text.
    void Ajouter(const TMemDataSet& Bulletin, int Millesime, const QString& Formule);

private:
    std::unique_ptr<TZuvTable> table_;
};
