#include "upgrade/reference/U_OutilsReference.h"

#include "data/U_UtilsDiversDonnees.h"
#include "data/U_ZuvDataBase.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/miseajour/U_ExecuterDB.h"
#include "environment/miseajour/U_MAJBase.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/U_UtilsDiversTexte.h"
#include "platform/jet/JetDAO.h"

TBaseDAO& BaseDAOEtape(const TExecuterDB& etape, const QString& nomEtape) {
    if (!etape.DB)
        throw EGestion(QStringLiteral("%1 : la base mise à jour n'est pas ouverte en DAO !").arg(nomEtape));
    return *etape.DB;
}

void CopierTableBaseWeb(TBaseDAO& base, const QString& table, const QString& creation, const QString& colonnes,
                        const QString& selection) {
    if (!CabinetLieYavClient())
        return;
    TZuvDataBase& web = DataModuleBDDCompta()._MySQLDatabaseDB_C_COMPTA();
    if (!web.Connected())
        return;
    TTransaction transaction(web);
    transaction.ExecuterSQL(QStringLiteral("DROP TABLE IF EXISTS `%1`;").arg(table));
    transaction.ExecuterSQL(creation);
    transaction.ExecuterSQL(QStringLiteral("delete from %1;").arg(table));
    // The first fields of the selection, one per column named.
    const qsizetype nbColonnes = colonnes.split(u',').size();
    TRecordsetDAO lignes = base.DAO().OpenRecordset(selection);
    for (lignes.MoveFirst(); !lignes.Eof(); lignes.MoveNext()) {
        QStringList valeurs;
        for (int i = 0; i < nbColonnes; ++i)
            valeurs << EntourerGuillemetsMySQL(lignes.Fields(i).toString());
        transaction.ExecuterSQL(
            QStringLiteral("insert into %1(%2) values(%3);").arg(table, colonnes, valeurs.join(QStringLiteral(", "))));
    }
    lignes.Close();
    transaction.Valider();
}
