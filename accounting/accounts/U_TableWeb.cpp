/*
 * Walks a table once, queues one statement per record behind the initial one in a TEcrituresWeb,
 * and returns the result of its single send.
 */
#include "accounting/accounts/U_TableWeb.h"

#include "accounting/copieweb/U_EcrituresWeb.h"
#include "data/U_ZuvTable.h"

bool RecrireTableWeb(const QString& Operation, TZuvTable& Table, const QString& Suppression,
                     const std::function<QString()>& Insertion) {
    TEcrituresWeb web(Operation);
    web.Ajouter(Suppression);
    const TBookmark signet = Table.GetBookmark();
    Table.DisableControls();
    for (Table.First(); !Table.Eof(); Table.Next())
        web.Ajouter(Insertion());
    if (signet.Valide() && Table.BookmarkValid(signet))
        Table.GotoBookmark(signet);
    Table.EnableControls();
    // Inside an outer road, true only means the statements were handed over to it.
    return web.Envoyer();
}
