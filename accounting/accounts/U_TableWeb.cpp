#include "accounting/accounts/U_TableWeb.h"

#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCompta.h"

#include <QtCore/QStringList>

void RecrireTableWeb(TZuvTable& Table, const QString& Suppression, const std::function<QString()>& Insertion) {
    TZuvDataBase& web = DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA;
    QStringList insertions;
    const TBookmark signet = Table.GetBookmark();
    Table.DisableControls();
    for (Table.First(); !Table.Eof(); Table.Next())
        insertions << Insertion();
    if (signet.Valide() && Table.BookmarkValid(signet))
        Table.GotoBookmark(signet);
    Table.EnableControls();
    TBlocTransactionnel bloc(web, false);
    ExecuterSQLDAL(web, Suppression, true);
    for (const QString& sql : insertions)
        ExecuterSQLDAL(web, sql, true);
    bloc.Valider();
}
