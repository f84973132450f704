/*
 * Walks the text one character at a time to escape it; callers of the bare form put the
 * surrounding double quotes in the statement themselves.
 */
#include "data/U_LitteralMySQL.h"

QString LitteralTexteMySQL(const QString& Texte) {
    QString r;
    r.reserve(Texte.size() + 8);
    for (const QChar c : Texte) {
        if (c == u'\\')
            r += QStringLiteral("\\\\");
        else if (c == u'"')
            r += QStringLiteral("\"\"");
        else if (c.unicode() == 0)
            r += QStringLiteral("\\0");
        else
            r += c;
    }
    return r;
}

QString ChaineMySQL(const QString& Texte) {
    return u'"' + LitteralTexteMySQL(Texte) + u'"';
}
