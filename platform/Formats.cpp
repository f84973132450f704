#include "platform/Formats.h"

TFormatSettings::TFormatSettings() {
    LongMonthNames = {QStringLiteral("janvier"), QStringLiteral("février"),  QStringLiteral("mars"),
                      QStringLiteral("avril"),   QStringLiteral("mai"),      QStringLiteral("juin"),
                      QStringLiteral("juillet"), QStringLiteral("août"),     QStringLiteral("septembre"),
                      QStringLiteral("octobre"), QStringLiteral("novembre"), QStringLiteral("décembre")};
    ShortMonthNames = {QStringLiteral("janv."), QStringLiteral("févr."), QStringLiteral("mars"),
                       QStringLiteral("avr."),  QStringLiteral("mai"),   QStringLiteral("juin"),
                       QStringLiteral("juil."), QStringLiteral("août"),  QStringLiteral("sept."),
                       QStringLiteral("oct."),  QStringLiteral("nov."),  QStringLiteral("déc.")};
    LongDayNames = {QStringLiteral("dimanche"), QStringLiteral("lundi"), QStringLiteral("mardi"),
                    QStringLiteral("mercredi"), QStringLiteral("jeudi"), QStringLiteral("vendredi"),
                    QStringLiteral("samedi")};
    ShortDayNames = {QStringLiteral("dim."), QStringLiteral("lun."), QStringLiteral("mar."),
                     QStringLiteral("mer."), QStringLiteral("jeu."), QStringLiteral("ven."),
                     QStringLiteral("sam.")};
}

TFormatSettings& FormatSettings() {
    static TFormatSettings settings;
    return settings;
}

QString TexteValeurIncorrecte(const QString& texte, TGenreValeur genre) {
    switch (genre) {
    case TGenreValeur::Entiere:
        return QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(texte);
    case TGenreValeur::Numerique:
        return QStringLiteral("'%1' n'est pas une valeur numérique correcte").arg(texte);
    case TGenreValeur::Monetaire:
        return QStringLiteral("'%1' n'est pas une valeur monétaire correcte").arg(texte);
    case TGenreValeur::Booleenne:
        return QStringLiteral("'%1' n'est pas une valeur booléenne correcte").arg(texte);
    case TGenreValeur::Date:
        return QStringLiteral("'%1' n'est pas une date correcte").arg(texte);
    }
    return QString();
}
