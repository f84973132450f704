/*
 * Computes the check key of a social-security number as 97 minus its remainder by 97, and lays the
 * number out in groups followed by that key.
 */
#include "foundation/texte/U_NumeroSecu.h"

#include "foundation/texte/U_ZuvException.h"
#include "foundation/texte/U_ZuvType.h"

quint8 TNumeroSecu::_Mod(const QString& N, quint8 Diviseur) {
    if (N.size() >= 256)
        throw ERangeError(QStringLiteral("Erreur de vérification d'étendue"));
    if (Diviseur == 0)
        throw ERangeError(QStringLiteral("Division par zéro"));
    int reste = 0;
    // Long division digit by digit keeps the value small however long the number: "100" by 97 goes
    // through 1, 10, then 100 % 97 = 3.
    for (const QChar c : N) {
        if (c.unicode() < '0' || c.unicode() > '9')
            throw EConvertError(QLatin1Char('\'') + N +
                                QStringLiteral("' n'est pas une valeur entière correcte"));
        reste = (reste * 10 + (c.unicode() - '0')) % Diviseur;
    }
    return quint8(reste);
}

int TNumeroSecu::CalculCleSecu(const QString& NumSecu) {
    QString numero = NumSecu.trimmed().toUpper();
    if (numero.isEmpty())
        return 0;
    const QStringView departement = QStringView(numero).mid(5, 2);
    if (departement == u"2A")
        numero.replace(QLatin1String("2A"), QLatin1String("19"));
    else if (departement == u"2B")
        numero.replace(QLatin1String("2B"), QLatin1String("18"));
    // Missing digits count as zeros on the right: "1" becomes 1 followed by twelve zeros,
    // remainder 50, key 47.
    if (numero.size() < 13)
        numero = numero.leftJustified(13, QLatin1Char('0'));
    return 97 - _Mod(numero, 97);
}

QString TNumeroSecu::FormaterNumeroSecu(const QString& NumSecu, int Cle) {
    QString r = NumSecu;
    // Each position already counts the blanks inserted before it; qMin keeps insert from padding a
    // short number.
    for (const int position : {2, 5, 8, 11, 15})
        r.insert(qMin<qsizetype>(position - 1, r.size()), QLatin1Char(' '));
    if (Cle == -1)
        r.insert(qMin<qsizetype>(18, r.size()), QLatin1Char(' '));
    else
        r += QLatin1Char(' ') + Formater(QStringLiteral("%.2d"), {Cle});
    return r;
}
