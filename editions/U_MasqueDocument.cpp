/*
 * Turns a typed code into an SQL comparison: O'B* gives LIKE 'O''B*', and AB12 gives = 'AB12'.
 */
#include "editions/U_MasqueDocument.h"

QString ConditionSQLMasque(const QString& Valeur) {
    QString v = Valeur;
    v.replace(u'\'', QStringLiteral("''"));
    const bool masque = Valeur.contains(u'*') || Valeur.contains(u'?') || Valeur.contains(u'[') || Valeur.contains(u']');
    return (masque ? QStringLiteral("LIKE '%1'") : QStringLiteral("= '%1'")).arg(v);
}
