// A MySQL schema made from a base family described for the structure files (tables with columns
// "NAME:TYPE[:SIZE]" separated by blanks and keys "A;B"), on the private MariaDB server.
#pragma once
#include "data/U_ZuvDAL.h"

#include <QtCore/QStringList>

namespace test {

inline QString typeMySQL(const QString& type, const QString& taille) {
    if (type == u"VARCHAR")
        return QStringLiteral("VARCHAR(%1)").arg(taille);
    if (type == u"MEMO")
        return QStringLiteral("LONGTEXT");
    if (type == u"AUTOINC")
        return QStringLiteral("INT NOT NULL AUTO_INCREMENT");
    if (type == u"BOOLEAN")
        return QStringLiteral("TINYINT(1)");
    if (type == u"FLOAT")
        return QStringLiteral("DOUBLE");
    if (type == u"INTEGER")
        return QStringLiteral("INT");
    return type; // SMALLINT, BIGINT, DATETIME
}

// Drops and makes the schema again with the tables (each with `nom`, `colonnes`, `cle`).
template <class Tables> void creerSchemaMySQL(TZuvDAL& admin, const QString& schema, const Tables& tables) {
    admin.Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema);
    admin.Executer(QStringLiteral("CREATE DATABASE ") + schema);
    for (const auto& t : tables) {
        QStringList ddl;
        for (const QString& c : QString::fromLatin1(t.colonnes).split(u' ', Qt::SkipEmptyParts)) {
            const QStringList p = c.split(u':');
            ddl << p[0] + u' ' + typeMySQL(p[1], p.value(2));
        }
        const QString cle = QString::fromLatin1(t.cle);
        if (!cle.isEmpty())
            ddl << QStringLiteral("PRIMARY KEY (%1)").arg(cle.split(u';').join(u','));
        admin.Executer(QStringLiteral("CREATE TABLE %1.%2 (%3)").arg(schema, QString::fromLatin1(t.nom), ddl.join(u',')));
    }
}

} // namespace test
