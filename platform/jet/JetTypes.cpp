#include "platform/jet/JetTypes.h"

QString NomTypeJet(TTypeJet type) {
    switch (type) {
    case TTypeJet::Texte:
        return QStringLiteral("TEXT");
    case TTypeJet::Memo:
        return QStringLiteral("MEMO");
    case TTypeJet::Octet:
        return QStringLiteral("BYTE");
    case TTypeJet::Entier:
        return QStringLiteral("SHORT");
    case TTypeJet::EntierLong:
        return QStringLiteral("LONG");
    case TTypeJet::Compteur:
        return QStringLiteral("COUNTER");
    case TTypeJet::Monnaie:
        return QStringLiteral("CURRENCY");
    case TTypeJet::ReelSimple:
        return QStringLiteral("SINGLE");
    case TTypeJet::Reel:
        return QStringLiteral("DOUBLE");
    case TTypeJet::Decimal:
        return QStringLiteral("DECIMAL");
    case TTypeJet::DateHeure:
        return QStringLiteral("DATETIME");
    case TTypeJet::OuiNon:
        return QStringLiteral("YESNO");
    case TTypeJet::Binaire:
        return QStringLiteral("LONGBINARY");
    case TTypeJet::GrandEntier:
        return QStringLiteral("BIGINT");
    case TTypeJet::Inconnu:
        break;
    }
    return QString();
}
