/*
 * Splits a comma text into its items with one forward scan, and writes a list back so that the
 * scan gives the same items again.
 */
#include "foundation/texte/U_TexteVirgules.h"

namespace {

bool EstBlanc(QChar c) {
    return c.unicode() >= 1 && c.unicode() <= 32;
}

} // namespace

QStringList DecouperTexteVirgules(const QString& Texte) {
    QStringList r;
    const qsizetype n = Texte.size();
    qsizetype i = 0;
    while (i < n && EstBlanc(Texte[i]))
        ++i;
    // Each turn takes one item, then the blanks and at most one comma after it, so "a b" gives two
    // items, "a,,b" three with an empty middle one, and "," two empty ones.
    while (i < n) {
        QString element;
        if (Texte[i] == u'"') {
            // Up to the closing quote (the end of the text when there is none); "" is one quote.
            ++i;
            while (i < n) {
                if (Texte[i] == u'"') {
                    if (i + 1 < n && Texte[i + 1] == u'"') {
                        element += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                element += Texte[i++];
            }
        } else {
            const qsizetype debut = i;
            while (i < n && !EstBlanc(Texte[i]) && Texte[i] != u',')
                ++i;
            element = Texte.mid(debut, i - debut);
        }
        r << element;
        while (i < n && EstBlanc(Texte[i]))
            ++i;
        if (i < n && Texte[i] == u',') {
            // A comma that ends the text leaves an empty last item.
            if (i + 1 == n)
                r << QString();
            ++i;
            while (i < n && EstBlanc(Texte[i]))
                ++i;
        }
    }
    return r;
}

QString TexteVirgules(const QStringList& Elements) {
    // Joining a single empty item would give an empty text, which reads back as an empty list; the
    // quoted form keeps the item.
    if (Elements.size() == 1 && Elements.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList r;
    for (const QString& e : Elements) {
        bool guillemets = false;
        for (const QChar c : e)
            if (c.unicode() <= 32 || c == u'"' || c == u',') {
                guillemets = true;
                break;
            }
        // Inner quotes are doubled before the outer pair goes on: a"b is written "a""b".
        r << (guillemets ? u'"' + QString(e).replace(u'"', QStringLiteral("\"\"")) + u'"' : e);
    }
    return r.join(u',');
}
