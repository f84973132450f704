#include "platform/jet/JetSqlite.h"
#include "platform/jet/JetComparaisons.h"
#include <QtCore/QStringList>

QString NomSqlite(const QString& nom) {
    QString n = nom;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

QString LitteralSqlite(const QString& texte) {
    return u'\'' + QString(texte).replace(u'\'', QStringLiteral("''")) + u'\'';
}

bool DefautLitteral(const QString& d) {
    if (d.startsWith(u'\'') && d.endsWith(u'\'') && d.size() >= 2)
        return true;
    bool ok = false;
    d.toDouble(&ok);
    return ok;
}

QString DefinitionColonneSqlite(const TColonneJet& col) {
    QString sql = NomSqlite(col.nom) + u' ';
    switch (col.type) {
    case TTypeJet::Texte:
    case TTypeJet::Memo:
        sql += QStringLiteral("TEXT COLLATE ") + QLatin1String(jet::NomCollation);
        break;
    case TTypeJet::Compteur:
        return sql + QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case TTypeJet::Octet:
    case TTypeJet::Entier:
    case TTypeJet::EntierLong:
    case TTypeJet::GrandEntier:
    case TTypeJet::OuiNon:
        sql += QStringLiteral("INTEGER");
        break;
    case TTypeJet::Binaire:
        sql += QStringLiteral("BLOB");
        break;
    default:
        sql += QStringLiteral("REAL");
        break;
    }
    if (col.requis)
        sql += QStringLiteral(" NOT NULL");
    if (!col.defaut.isEmpty())
        sql += QStringLiteral(" DEFAULT ") +
               (DefautLitteral(col.defaut) ? col.defaut : u'(' + col.defaut + u')');
    // The text rules (size, zero length) are not in the definition: the store enforces them on
    // write (see ConditionReglesTexte), so that the schema SQLite reads at each opening stays light.
    return sql;
}

QString ConditionReglesTexte(const TColonneJet& col, const QString& valeur, const QString& definitionTable) {
    // Bases made before the rules left the schema keep them as CHECK constraints of the columns.
    const QString nom = NomSqlite(col.nom);
    QStringList conditions;
    if (col.type == TTypeJet::Texte &&
        !definitionTable.contains(QStringLiteral("CHECK (length(%1) <=").arg(nom)))
        conditions << QStringLiteral("length(%1) > %2").arg(valeur).arg(col.taille);
    if (!col.videAutorise && (col.type == TTypeJet::Texte || col.type == TTypeJet::Memo) &&
        !definitionTable.contains(QStringLiteral("CHECK (%1 <> '')").arg(nom)))
        conditions << QStringLiteral("%1 = ''").arg(valeur);
    return conditions.join(QStringLiteral(" OR "));
}
