// The texts made from the description: the structure file the program reads, the MySQL and the
// SQLite creation statements of a family's tables.
#include "generateur/StructuresCabinet.h"
#include "platform/CodePages.h"

#include <QtCore/QStringList>
#include <stdexcept>

namespace generateur {

namespace {

QStringList mots(const char* texte) { return QString::fromLatin1(texte).split(u' ', Qt::SkipEmptyParts); }

} // namespace

QByteArray TexteStructure(const TFamilleBase& famille) {
    QString champs = QStringLiteral("#STRUCTURE VERSION: %1\r\n").arg(famille.version);
    QString index = QStringLiteral("#INDEX\r\n"), liste = QStringLiteral("#TABLES\r\n");
    for (const TTableStructure& t : famille.tables) {
        const QString nom = QLatin1String(t.nom);
        const QStringList cle = QString::fromLatin1(t.cle).split(u';', Qt::SkipEmptyParts);
        for (const QString& c : mots(t.colonnes)) {
            const QStringList p = c.split(u':');
            const bool estCle = cle.contains(p[0]);
            const bool texte = p[1] == u"VARCHAR" || p[1] == u"MEMO";
            // TABLE;FIELD;TYPE;SIZE;EMPTY ALLOWED;NULL FORBIDDEN;
            // A TINYINT is a Yes/No column of the server that the program reads as a number.
            champs += nom + u';' + p[0] + u';' + (p[1] == u"TINYINT" ? QStringLiteral("SMALLINT") : p[1]) +
                      u';' + p.value(2) + u';' + (texte && !estCle ? u'O' : u'N') + u';' +
                      (estCle ? u'O' : u'N') + QStringLiteral(";\r\n");
        }
        if (!cle.isEmpty())
            index += nom + QStringLiteral(";PrimaryKey;P;") + cle.join(QStringLiteral(";A;")) + QStringLiteral(";A\r\n");
        for (const QString& i : mots(t.index)) {
            const QStringList p = i.split(u'=');
            index += nom + u';' + p[0] + QStringLiteral(";N");
            for (const QString& champ : p[1].split(u';'))
                index += champ.endsWith(u'-') ? u';' + champ.chopped(1) + QStringLiteral(";D") : u';' + champ + QStringLiteral(";A");
            index += QStringLiteral("\r\n");
        }
        liste += nom + QStringLiteral("\r\n");
    }
    return UnicodeVersAnsi(QString(champs + index + liste));
}

QString CreationTableMySQL(const TTableStructure& t, const QString& schema) {
    QStringList defs;
    for (const QString& c : mots(t.colonnes)) {
        const QStringList p = c.split(u':');
        const QString& type = p[1];
        const int taille = p.value(2).toInt();
        QString sql;
        if (type == u"VARCHAR")
            sql = taille > 0 && taille <= 255 ? QStringLiteral("VARCHAR(%1)").arg(taille) : QStringLiteral("LONGTEXT");
        else if (type == u"MEMO")
            sql = QStringLiteral("LONGTEXT");
        else if (type == u"INTEGER")
            sql = QStringLiteral("INT");
        else if (type == u"AUTOINC")
            sql = QStringLiteral("INT NOT NULL AUTO_INCREMENT");
        else if (type == u"BOOLEAN" || type == u"TINYINT")
            sql = QStringLiteral("TINYINT(1) DEFAULT 0"); // as the program adds Yes/No columns there
        else if (type == u"FLOAT")
            sql = QStringLiteral("DOUBLE");
        else if (type == u"DECIMAL")
            sql = QStringLiteral("DECIMAL(19,4)");
        else if (type == u"SMALLINT" || type == u"BIGINT" || type == u"DATETIME" || type == u"DATE")
            sql = type;
        else
            throw std::invalid_argument("type de colonne inconnu");
        defs << p[0] + u' ' + sql;
    }
    const QString cle = QString::fromLatin1(t.cle).replace(u';', u',');
    if (!cle.isEmpty())
        defs << QStringLiteral("PRIMARY KEY (%1)").arg(cle);
    for (const QString& i : mots(t.index)) {
        const QStringList p = i.split(u'=');
        defs << QStringLiteral("KEY %1 (%2)").arg(p[0], QString(p[1]).remove(u'-').replace(u';', u','));
    }
    const QString nom = schema.isEmpty() ? QString::fromLatin1(t.nom) : schema + u'.' + QLatin1String(t.nom);
    // A counter behind the key's first column numbers the rows within each value of the columns
    // before it: only MyISAM does that (the web copy's reciprocal accounts, numbered by batch).
    const QString premiere = cle.section(u',', 0, 0);
    const bool compteurInterne = !premiere.isEmpty() && std::any_of(defs.cbegin(), defs.cend(), [&](const QString& d) {
        return d.endsWith(QStringLiteral("AUTO_INCREMENT")) && cle.split(u',').contains(d.section(u' ', 0, 0)) &&
               d.section(u' ', 0, 0) != premiere;
    });
    return QStringLiteral("CREATE TABLE %1 (%2) ENGINE=%3")
        .arg(nom, defs.join(QStringLiteral(", ")), compteurInterne ? QStringLiteral("MyISAM") : QStringLiteral("InnoDB"));
}

QStringList CreationTablesMySQL(const TFamilleBase& famille, const QString& schema) {
    QStringList r;
    for (const TTableStructure& t : famille.tables)
        r << CreationTableMySQL(t, schema);
    return r;
}

QStringList CreationTablesSQLite(const TFamilleBase& famille) {
    QStringList r;
    for (const TTableStructure& t : famille.tables) {
        QStringList defs;
        for (const QString& c : mots(t.colonnes)) {
            const QStringList p = c.split(u':');
            const QString type = p[1] == u"VARCHAR"   ? QStringLiteral("VARCHAR(%1)").arg(p.value(2))
                                 : p[1] == u"DECIMAL" ? QStringLiteral("CURRENCY")
                                 : p[1] == u"AUTOINC" ? QStringLiteral("INTEGER")
                                                      : p[1];
            defs << p[0] + u' ' + type;
        }
        const QString cle = QString::fromLatin1(t.cle).replace(u';', u',');
        if (!cle.isEmpty())
            defs << QStringLiteral("CONSTRAINT PrimaryKey PRIMARY KEY (%1)").arg(cle);
        r << QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(t.nom), defs.join(QStringLiteral(", ")));
        for (const QString& i : mots(t.index)) {
            const QStringList p = i.split(u'=');
            r << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                     .arg(p[0], QLatin1String(t.nom), QString(p[1]).remove(u'-').replace(u';', u','));
        }
    }
    return r;
}

} // namespace generateur
