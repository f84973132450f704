// A base described once, written both as a Jet store file and as its structure file.
#pragma once
#include "platform/jet/JetStore.h"
#include "tests/support/Dossiers.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <vector>

namespace test {

// One table: "NAME", columns "COL:TYPE[:SIZE]" (structure types), the key columns, and further
// indexes "NAME=COL;COL".
struct TableDecrite {
    QString nom;
    QStringList colonnes;
    // The order given here is the column order of the primary key. Each name must match its
    // column's name exactly, case included. An empty list gives a table with no key.
    QStringList cle;
    QStringList index = {};
};

// The size is used for VARCHAR only: VARCHAR with 20 gives TEXT(20). A type not tested here passes
// through unchanged, so it must already be a word Jet accepts.
inline QString typeJet(const QString& type, const QString& taille) {
    if (type == QLatin1String("VARCHAR"))
        return QStringLiteral("TEXT(%1)").arg(taille);
    if (type == QLatin1String("INTEGER"))
        return QStringLiteral("LONG");
    if (type == QLatin1String("SMALLINT"))
        return QStringLiteral("SHORT");
    if (type == QLatin1String("BOOLEAN"))
        return QStringLiteral("YESNO");
    if (type == QLatin1String("AUTOINC"))
        return QStringLiteral("COUNTER");
    if (type == QLatin1String("FLOAT"))
        return QStringLiteral("DOUBLE");
    return type; // DATETIME, MEMO
}

// Creates `fichier` and writes `structure` (full paths).
inline TJetStore creerBaseDecrite(const QString& fichier, const QString& structure,
                                  const std::vector<TableDecrite>& tables) {
    TJetStore s = TJetStore::creer(fichier);
    // The three sections grow side by side in a single pass over the tables, then are joined at
    // the end so that each stays in one block under its heading.
    QByteArray champs = "#STRUCTURE VERSION: 1\r\n", index = "#INDEX\r\n", liste = "#TABLES\r\n";
    for (const TableDecrite& t : tables) {
        QStringList ddl;
        for (const QString& c : t.colonnes) {
            // At least one colon is required, because p[1] is read directly. The size may be
            // missing: value(2) then gives an empty string.
            const QStringList p = c.split(u':');
            const bool cle = t.cle.contains(p[0]);
            // For table T with key CODE, "CODE:VARCHAR:10" gives "T;CODE;VARCHAR;10;N;O;", and a
            // column outside the key ends in "O;N;".
            champs += QStringLiteral("%1;%2;%3;%4;%5;%6;\r\n")
                          .arg(t.nom, p[0], p[1], p.value(2), cle ? QStringLiteral("N") : QStringLiteral("O"),
                               cle ? QStringLiteral("O") : QStringLiteral("N"))
                          .toLatin1();
            ddl << p[0] + u' ' + typeJet(p[1], p.value(2));
        }
        if (!t.cle.isEmpty()) {
            ddl << QStringLiteral("CONSTRAINT PK_%1 PRIMARY KEY (%2)").arg(t.nom, t.cle.join(u','));
            // The separator puts an A after each column but the last, whose A comes from the
            // pattern: CODE and NUM give "T;PrimaryKey;P;CODE;A;NUM;A".
            index += QStringLiteral("%1;PrimaryKey;P;%2;A\r\n")
                         .arg(t.nom, t.cle.join(QStringLiteral(";A;")))
                         .toLatin1();
        }
        // These indexes go to the structure file only; the CREATE TABLE statement carries just the
        // columns and the primary key.
        for (const QString& i : t.index) {
            const QStringList p = i.split(u'=');
            index += QStringLiteral("%1;%2;N;%3;A\r\n")
                         .arg(t.nom, p[0], p[1].split(u';').join(QStringLiteral(";A;")))
                         .toLatin1();
        }
        liste += t.nom.toLatin1() + "\r\n";
        s.executer(QStringLiteral("CREATE TABLE %1 (%2)").arg(t.nom, ddl.join(QStringLiteral(", "))));
    }
    QFile f(structure);
    if (f.open(QIODevice::WriteOnly))
        f.write(champs + index + liste);
    return s;
}

} // namespace test
