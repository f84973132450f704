#include "upgrade/reference/U_OutilsReference.h"

#include "accounting/copieweb/U_EnvoiWeb.h"
#include "data/U_ZuvDataBase.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/miseajour/U_ExecuterDB.h"
#include "environment/miseajour/U_MAJBase.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/texte/U_UtilsDiversTexte.h"

void CopierTableBaseWeb(const TExecuterDB& etape, const QString& table, const QString& creation,
                        const QString& colonnes, const QString& selection) {
    if (!CabinetLieYavClient())
        return;
    TZuvDataBase& web = DataModuleBDDCompta()._MySQLDatabaseDB_C_COMPTA();
    if (!web.Connected())
        return;
    // The DDL commits by itself: the drop and the creation stand once sent; the rows that follow
    // go in one transaction, and a second run starts again from the drop.
    QStringList requetes{QStringLiteral("DROP TABLE IF EXISTS `%1`;").arg(table), creation,
                         QStringLiteral("delete from %1;").arg(table)};
    // The first fields of the selection, one per column named.
    const qsizetype nbColonnes = colonnes.split(u',').size();
    for (const QStringList& ligne : etape.LignesBase(selection)) {
        QStringList valeurs;
        for (int i = 0; i < nbColonnes; ++i)
            valeurs << EntourerGuillemetsMySQL(ligne.value(i));
        requetes << QStringLiteral("insert into %1(%2) values(%3);")
                        .arg(table, colonnes, valeurs.join(QStringLiteral(", ")));
    }
    EnvoyerSurBaseWebOuLever(web, QStringLiteral("Copie de la table %1").arg(table), requetes);
}
