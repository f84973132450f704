/*
 * Writes the payslips to compute again into TMP_RECALCUL: the constructor creates the table if
 * needed and keeps it open, then each call of Ajouter appends and validates one row. The table
 * outlives the object, so several objects in turn fill the same queue.
 */
#include "upgrade/paie/U_FileRecalcul.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCommun.h"

namespace {
const QString kTable = QStringLiteral("TMP_RECALCUL");

} // namespace

TFileRecalcul::TFileRecalcul() {
    // CREATE would fail on an existing table, and the rows already queued have to stay.
    if (!TableExiste(kTemp, kTable)) {
        ExecuterSQL(
            kTemp,
            QStringLiteral("CREATE TABLE TMP_RECALCUL (REC_IDX COUNTER, BUL_CODE INTEGER, BUL_PERIODE BYTE, "
                           "BUL_DEB DATE, BUL_FIN DATE, BUL_DATE_REGL DATE, ACT_CODE INTEGER, ETA_CODE "
                           "CHAR(4), RUB_RECALCULER MEMO, RUB_BORNE INTEGER, MILLESIME INTEGER)"));
        ExecuterSQL(kTemp,
                    QStringLiteral("CREATE UNIQUE INDEX PrimaryKey ON TMP_RECALCUL(REC_IDX) WITH PRIMARY"));
    }
    DataModuleBDDCommun().RafraichirDBTemp();
    table_ = CreerObjetTable(kTemp, kTable, QString(), mcPartiel);
}

// Defined here because the unique_ptr needs the complete TZuvTable to delete it.
TFileRecalcul::~TFileRecalcul() = default;

void TFileRecalcul::Ajouter(const TMemDataSet& Bulletin, int Millesime, const QString& Formule) {
    const auto champ = [&Bulletin](const char* nom) {
        return Bulletin.FieldByName(QString::fromLatin1(nom));
    };
    TZuvTable& t = *table_;
    const auto cible = [&t](const char* nom) { return t.FieldByName(QString::fromLatin1(nom)); };
    AjouterEnreg(t, -1);
    // REC_IDX is not written: as a COUNTER column it is numbered by Jet.
    cible("BUL_CODE")->SetAsInteger(champ("BUL_CODE")->AsInteger());
    cible("BUL_PERIODE")->SetAsInteger(champ("BUL_PERIODE")->AsInteger());
    for (const char* date : {"BUL_DEB", "BUL_FIN", "BUL_DATE_REGL"})
        cible(date)->SetAsDateTime(champ(date)->AsDateTime());
    cible("ACT_CODE")->SetAsInteger(champ("ACT_CODE")->AsInteger());
    cible("ETA_CODE")->SetAsString(champ("ETA_CODE")->AsString());
    cible("MILLESIME")->SetAsInteger(Millesime);
    cible("RUB_RECALCULER")->SetAsString(Formule);
    cible("RUB_BORNE")->SetAsInteger(0);
    ValiderEnreg(t);
}
