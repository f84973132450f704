/*
 * Builds the message texts of EZuvException and finds the class name of any std::exception. The
 * wrapping constructors turn the inner exception into text at once through DetailsEnveloppe, then
 * delegate to the plain constructor, which passes the joined message to Exception and keeps
 * operation, details and code apart.
 */
#include "foundation/texte/U_ZuvException.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

QString NomClasseException(const std::exception& e) {
    const char* brut = typeid(e).name();
    int statut = 0;
    // The buffer comes from malloc, or is null on failure. Its text is copied into complet before
    // free(), which accepts null.
    char* nom = abi::__cxa_demangle(brut, nullptr, nullptr, &statut);
    const QString complet = QString::fromUtf8(statut == 0 && nom ? nom : brut);
    std::free(nom);
    // The last name outside template arguments, without the scopes around it.
    qsizetype debut = 0;
    int niveau = 0;
    // Only a "::" outside angle brackets moves debut: "a::B<c::D>" sets it to 3 and gives
    // "B<c::D>", template arguments included.
    for (qsizetype i = 0; i < complet.size(); ++i) {
        const QChar c = complet.at(i);
        if (c == u'<')
            ++niveau;
        else if (c == u'>')
            --niveau;
        else if (niveau == 0 && c == u':' && i + 1 < complet.size() && complet.at(i + 1) == u':')
            debut = ++i + 1;
    }
    return complet.mid(debut);
}

QString TexteClasseException(const std::exception& e) {
    return NomClasseException(e) + QLatin1String(" : ") + MessageException(e);
}

QString EZuvException::ConstruireMessage(const QString& fonction, const QString& details, quint16 code) {
    if (code != 0)
        return fonction + QLatin1String(" (") + QString::number(code) + QLatin1String(") : ") + details;
    return fonction + QLatin1String(" : ") + details;
}

EZuvException::EZuvException(const QString& fonction, const QString& details, quint16 code)
    : Exception(ConstruireMessage(fonction, details, code)), m_fonction(fonction), m_details(details),
      m_code(code) {}

EZuvException::EZuvException(const QString& fonction, const std::exception& e, bool masquerClasse,
                             quint16 code)
    : EZuvException(fonction, QString(), e, masquerClasse, code) {}

namespace {
QString DetailsEnveloppe(const QString& details, const std::exception& e, bool masquerClasse) {
    // The line break is added even when details is empty, so the wrapped error starts on its own
    // line.
    QString texte = details + QLatin1String("\n  ");
    if (!masquerClasse)
        texte += QLatin1Char('[') + NomClasseException(e) + QLatin1Char(']');
    return texte + MessageException(e);
}
} // namespace

EZuvException::EZuvException(const QString& fonction, const QString& details, const std::exception& e,
                             bool masquerClasse, quint16 code)
    : EZuvException(fonction, DetailsEnveloppe(details, e, masquerClasse), code) {}
