/*
 * Loads one entry's due dates or analytic lines into a memory table sorted by line. Each derived
 * constructor first lets the base create the empty table, then hands Remplir a query that reaches
 * the rows through LIGNE_ECRITURE. Remplir copies structure and rows before it builds and selects
 * the index.
 */
#include "accounting/entries/U_CacheEcriture.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "platform/dataset/TMemDataSet.h"

#include <QtCore/QString>

namespace {
const QString kIndex = QStringLiteral("LeCodeKey");
} // namespace

TCacheEcriture::TCacheEcriture(int) : FKbmMemTableCache(std::make_unique<TMemDataSet>()) {}

TCacheEcriture::~TCacheEcriture() = default;

void TCacheEcriture::Remplir(const QString& SQL) {
    auto requete = CreerObjetRequete(kDCompta, SQL);
    TMemDataSet& t = *FKbmMemTableCache;
    t.Close();
    // The current index is deselected before the one of that name is dropped, so the table can be
    // filled again.
    t.SetIndexName(QString());
    for (const TIndexDef& i : t.IndexDefs)
        if (i.Name == kIndex) {
            t.DeleteIndex(kIndex);
            // Leaving at once matters: DeleteIndex may change the list this loop is walking.
            break;
        }
    t.LoadFromDataSet(requete.get(), cpStructure);
    // Equal keys keep their loading order: one line's rows stay in the query's order.
    t.AddIndex(kIndex, QStringLiteral("LE_CODE"));
    t.SetIndexName(kIndex);
}

TCacheEcheanceEcriture::TCacheEcheanceEcriture(int EcrCode) : TCacheEcriture(EcrCode) {
    Remplir(QStringLiteral(
                "SELECT ECHEANCE.* FROM LIGNE_ECRITURE INNER JOIN ECHEANCE ON LIGNE_ECRITURE.LE_CODE = "
                "ECHEANCE.LE_CODE WHERE (LIGNE_ECRITURE.ECR_CODE = %1) ORDER BY ECHEANCE.LE_CODE, ECH_DATE, "
                "ECH_CODE")
                .arg(EcrCode));
}

TCacheAnalytiqueEcriture::TCacheAnalytiqueEcriture(int EcrCode) : TCacheEcriture(EcrCode) {
    Remplir(
        QStringLiteral(
            "SELECT ANALYTIQUE.* FROM LIGNE_ECRITURE INNER JOIN ANALYTIQUE ON LIGNE_ECRITURE.LE_CODE = "
            "ANALYTIQUE.LE_CODE WHERE (LIGNE_ECRITURE.ECR_CODE = %1) ORDER BY ANALYTIQUE.LE_CODE, ANA_CODE")
            .arg(EcrCode));
}
