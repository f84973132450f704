// The texts made from the description: the structure file the program reads, the MySQL and the
// SQLite creation statements of a family's tables.
#include "data/U_ZuvDataBase.h"
#include "generateur/StructuresCabinet.h"
#include "platform/CodePages.h"

#include <QtCore/QStringList>
#include <stdexcept>

namespace generateur {

namespace {

// Words are separated by one or more spaces, so no name, index or default in a description may
// contain one.
QStringList mots(const char* texte) {
    return QString::fromLatin1(texte).split(u' ', Qt::SkipEmptyParts);
}

bool colonneTexte(const TColonneDecrite& c) {
    return c.type == u"VARCHAR" || c.type == u"MEMO";
}

// The DEFAULT clause of a column that has a default (Yes/No columns always have one: false
// unless "VRAI"; a text default is quoted, "" standing for the empty text as in the structure
// file), for the MySQL and SQLite creation texts.
QString clauseDefaut(const TColonneDecrite& c) {
    // A BOOLEAN without default gives DEFAULT 0, an INTEGER with 5 gives DEFAULT 5 and a VARCHAR
    // with "" gives DEFAULT ''. An INTEGER or a text without default gives no clause.
    QString v = c.defaut;
    if (c.type == u"BOOLEAN" || c.type == u"TINYINT")
        v = v.compare(QStringLiteral("VRAI"), Qt::CaseInsensitive) == 0 ? QStringLiteral("1")
                                                                        : QStringLiteral("0");
    else if (v.isEmpty())
        return QString();
    else if (colonneTexte(c))
        v = v == u"\"\"" ? QStringLiteral("''") : LitteralTexteSQL(v);
    return QStringLiteral(" DEFAULT ") + v;
}

} // namespace

// Reads each word as NAME:TYPE:SIZE=DEFAULT, where size and default may be missing:
// CODE:VARCHAR:10=A gives CODE, VARCHAR, 10 and A. Without an equals sign egal is -1, and left(-1)
// keeps the whole word.
QList<TColonneDecrite> ColonnesDecrites(const char* colonnes) {
    QList<TColonneDecrite> r;
    for (const QString& mot : mots(colonnes)) {
        // Only the first equals sign separates, and the default is cut off before the colons are
        // split, so a default may hold either character.
        const qsizetype egal = mot.indexOf(u'=');
        const QStringList p = mot.left(egal).split(u':');
        r.append({p[0], p.value(1), p.value(2), egal < 0 ? QString() : mot.mid(egal + 1)});
    }
    return r;
}

// Fills the three sections in one pass over the tables and joins them at the end, when the whole
// text is converted to the ANSI code page.
QByteArray TexteStructure(const TFamilleBase& famille) {
    QString champs = QStringLiteral("#STRUCTURE VERSION: %1\r\n").arg(famille.version);
    QString index = QStringLiteral("#INDEX\r\n"), liste = QStringLiteral("#TABLES\r\n");
    for (const TTableStructure& t : famille.tables) {
        const QString nom = QLatin1String(t.nom);
        const QStringList cle = QString::fromLatin1(t.cle).split(u';', Qt::SkipEmptyParts);
        for (const TColonneDecrite& c : ColonnesDecrites(t.colonnes)) {
            // A key column is written N;O, neither empty nor null. Other text columns get O;N and
            // the remaining types N;N.
            const bool estCle = cle.contains(c.nom);
            // TABLE;FIELD;TYPE;SIZE;EMPTY ALLOWED;NULL FORBIDDEN;DEFAULT (left out when none)
            // A TINYINT is a Yes/No column of the server that the program reads as a number.
            champs += nom + u';' + c.nom + u';' +
                      (c.type == u"TINYINT" ? QStringLiteral("SMALLINT") : c.type) + u';' + c.taille + u';' +
                      (colonneTexte(c) && !estCle ? u'O' : u'N') + u';' + (estCle ? u'O' : u'N') + u';' +
                      (c.defaut.isEmpty() ? QString() : c.defaut + u';') + QStringLiteral("\r\n");
        }
        // Each key column is followed by its direction: the key ETA;CODE of a table T gives
        // T;PrimaryKey;P;ETA;A;CODE;A.
        if (!cle.isEmpty())
            index += nom + QStringLiteral(";PrimaryKey;P;") + cle.join(QStringLiteral(";A;")) +
                     QStringLiteral(";A\r\n");
        // An index word is NAME=COL1;COL2, where a trailing minus marks a descending column:
        // I1=A;B- in table T gives T;I1;N;A;A;B;D. The equals sign is required, since p[1] is read
        // for every word.
        for (const QString& i : mots(t.index)) {
            const QStringList p = i.split(u'=');
            index += nom + u';' + p[0] + QStringLiteral(";N");
            for (const QString& champ : p[1].split(u';'))
                index += champ.endsWith(u'-') ? u';' + champ.chopped(1) + QStringLiteral(";D")
                                              : u';' + champ + QStringLiteral(";A");
            index += QStringLiteral("\r\n");
        }
        liste += nom + QStringLiteral("\r\n");
    }
    return UnicodeVersAnsi(QString(champs + index + liste));
}

// Builds the column definitions, then the primary key, then the other keys, and picks the engine
// last from the finished definitions. A type outside the list throws std::invalid_argument, so a
// mistyped description stops here.
QString CreationTableMySQL(const TTableStructure& t, const QString& schema) {
    QStringList defs;
    for (const TColonneDecrite& c : ColonnesDecrites(t.colonnes)) {
        const QString& type = c.type;
        // A missing size reads as 0, so a VARCHAR without size becomes LONGTEXT, like one above
        // 255.
        const int taille = c.taille.toInt();
        QString sql;
        if (type == u"VARCHAR")
            sql = taille > 0 && taille <= 255 ? QStringLiteral("VARCHAR(%1)").arg(taille)
                                              : QStringLiteral("LONGTEXT");
        else if (type == u"MEMO")
            sql = QStringLiteral("LONGTEXT");
        else if (type == u"INTEGER")
            sql = QStringLiteral("INT");
        else if (type == u"AUTOINC")
            sql = QStringLiteral("INT NOT NULL AUTO_INCREMENT");
        else if (type == u"BOOLEAN" || type == u"TINYINT")
            sql = QStringLiteral("TINYINT(1)"); // with the default false, as the program adds them there
        else if (type == u"FLOAT")
            sql = QStringLiteral("DOUBLE");
        else if (type == u"DECIMAL")
            sql = QStringLiteral("DECIMAL(19,4)");
        else if (type == u"SMALLINT" || type == u"BIGINT" || type == u"DATETIME" || type == u"DATE")
            sql = type;
        else
            throw std::invalid_argument("type de colonne inconnu");
        defs << c.nom + u' ' + sql + clauseDefaut(c);
    }
    const QString cle = QString::fromLatin1(t.cle).replace(u';', u',');
    if (!cle.isEmpty())
        defs << QStringLiteral("PRIMARY KEY (%1)").arg(cle);
    for (const QString& i : mots(t.index)) {
        const QStringList p = i.split(u'=');
        // The descending mark is dropped here: I1=A;B- gives KEY I1 (A,B).
        defs << QStringLiteral("KEY %1 (%2)").arg(p[0], QString(p[1]).remove(u'-').replace(u';', u','));
    }
    const QString nom = schema.isEmpty() ? QString::fromLatin1(t.nom) : schema + u'.' + QLatin1String(t.nom);
    // A counter behind the key's first column numbers the rows within each value of the columns
    // before it: only MyISAM does that (the web copy's reciprocal accounts, numbered by batch).
    const QString premiere = cle.section(u',', 0, 0);
    // With the key LOT;NUM and NUM of type AUTOINC this is true and the engine is MyISAM. With the
    // key NUM alone, NUM is the first column and the table stays InnoDB.
    const bool compteurInterne =
        !premiere.isEmpty() && std::any_of(defs.cbegin(), defs.cend(), [&](const QString& d) {
            // A counter is recognised by the end of its definition, so an AUTOINC column must be
            // described without a default, which would come after AUTO_INCREMENT.
            return d.endsWith(QStringLiteral("AUTO_INCREMENT")) &&
                   cle.split(u',').contains(d.section(u' ', 0, 0)) && d.section(u' ', 0, 0) != premiere;
        });
    // Giving the three values to one arg call replaces the markers in a single pass, so a percent
    // sign inside a default is not taken for a marker.
    return QStringLiteral("CREATE TABLE %1 (%2) ENGINE=%3")
        .arg(nom, defs.join(QStringLiteral(", ")),
             compteurInterne ? QStringLiteral("MyISAM") : QStringLiteral("InnoDB"));
}

QStringList CreationTablesMySQL(const TFamilleBase& famille, const QString& schema) {
    QStringList r;
    for (const TTableStructure& t : famille.tables)
        r << CreationTableMySQL(t, schema);
    return r;
}

// Returns for each table its CREATE TABLE and then its CREATE INDEX statements, to be run in that
// order since an index needs its table.
QStringList CreationTablesSQLite(const TFamilleBase& famille) {
    QStringList r;
    for (const TTableStructure& t : famille.tables) {
        QStringList defs;
        for (const TColonneDecrite& c : ColonnesDecrites(t.colonnes)) {
            // INTEGER matters for a counter: SQLite numbers the rows itself when a column of
            // exactly that type is the whole primary key. Types not named here pass unchanged.
            const QString type = c.type == u"VARCHAR"   ? QStringLiteral("VARCHAR(%1)").arg(c.taille)
                                 : c.type == u"DECIMAL" ? QStringLiteral("CURRENCY")
                                 : c.type == u"AUTOINC" ? QStringLiteral("INTEGER")
                                                        : c.type;
            // Unlike in the MySQL text, a Yes/No column without a described default gets no
            // DEFAULT clause.
            defs << c.nom + u' ' + type + (c.defaut.isEmpty() ? QString() : clauseDefaut(c));
        }
        const QString cle = QString::fromLatin1(t.cle).replace(u';', u',');
        if (!cle.isEmpty())
            defs << QStringLiteral("CONSTRAINT PrimaryKey PRIMARY KEY (%1)").arg(cle);
        r << QStringLiteral("CREATE TABLE %1 (%2)")
                 .arg(QLatin1String(t.nom), defs.join(QStringLiteral(", ")));
        for (const QString& i : mots(t.index)) {
            const QStringList p = i.split(u'=');
            // SQLite has no KEY clause inside CREATE TABLE, and its index names are shared by the
            // whole database instead of belonging to one table.
            r << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                     .arg(p[0], QLatin1String(t.nom), QString(p[1]).remove(u'-').replace(u';', u','));
        }
    }
    return r;
}

} // namespace generateur
