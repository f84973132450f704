// The dossier's web copy as it stood before its structure catch-up (version 0), made from the
// complete description of the copy by undoing what the catch-up's orders do, so that the old
// layout follows the orders: the tables they create are dropped, the columns they add removed
// (with the unique keys added with them), the indexes they add dropped, and the columns they
// widen made one character narrower (their former width is not known: any narrower width is what
// the widening order looks for). VERSION holds 0 and no other table has rows.
#pragma once
#include "generateur/StructuresCabinet.h"
#include "upgrade/comptaweb/U_MajStructureComptaMySQL.h"

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

namespace test {

// `executer` runs one statement on the server; the tables are made in `schema`, which exists.
inline void CreerCopieWebVersionZero(const std::function<void(const QString&)>& executer,
                                     const QString& schema) {
    for (const QString& sql :
         generateur::CreationTablesMySQL(generateur::FamilleBase(QStringLiteral("D_QUOREL")), schema))
        executer(sql);
    // One ALTER TABLE a table, its changes taken from the last order back.
    QMap<QString, QStringList> changements;
    QSet<QString> supprimees;
    const auto ordres = OrdresStructureComptaMySQL();
    for (auto it = ordres.rbegin(); it != ordres.rend(); ++it) {
        const QString table = QString::fromLatin1(it->Table).toUpper(),
                      champ = QString::fromLatin1(it->Champ);
        if (supprimees.contains(table))
            continue;
        switch (it->Genre) {
        case TGenreOrdreStructure::CreerTable:
            executer(QStringLiteral("DROP TABLE %1.%2").arg(schema, table));
            supprimees.insert(table);
            changements.remove(table);
            break;
        case TGenreOrdreStructure::AjouterChamp:
        case TGenreOrdreStructure::ParQuorel:
            changements[table] << QStringLiteral("DROP COLUMN IF EXISTS ") + champ;
            break;
        case TGenreOrdreStructure::Index:
            changements[table] << QStringLiteral("DROP INDEX IF EXISTS ") + champ;
            break;
        case TGenreOrdreStructure::Longueur:
            changements[table] << QStringLiteral("MODIFY %1 VARCHAR(%2)")
                                      .arg(champ)
                                      .arg(QByteArray(it->Definition).toInt() - 1);
            break;
        case TGenreOrdreStructure::SiChampExiste:
        case TGenreOrdreStructure::Toujours:
            break;
        }
    }
    for (auto it = changements.cbegin(); it != changements.cend(); ++it)
        executer(QStringLiteral("ALTER TABLE %1.%2 %3")
                     .arg(schema, it.key(), it.value().join(QStringLiteral(", "))));
    executer(QStringLiteral("INSERT INTO %1.VERSION (VER_NUM) VALUES (0)").arg(schema));
}

} // namespace test
