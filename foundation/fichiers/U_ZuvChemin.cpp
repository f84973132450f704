/*
 * Supplies the temporary folder and rewrites a path that holds an IPv4 address so that it uses a
 * host name. The rewriting finds the address with a pattern, asks the system's resolver for its
 * name and raises when no usable name comes back. The lookup blocks the calling thread until the
 * resolver answers.
 */
#include "foundation/fichiers/U_ZuvChemin.h"
#include "platform/Plateforme.h"
#include <QtCore/QRegularExpression>
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

QString ZuvChemin::GetCheminTemp() {
    return RepertoireTemporairePrive();
}

namespace {

// Host name of an IPv4 address by reverse lookup; empty when the lookup fails.
QString nomHote(const QString& adresse) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    if (inet_pton(AF_INET, adresse.toLatin1().constData(), &sa.sin_addr) != 1)
        return QString();
    char hote[NI_MAXHOST];
    // NI_NAMEREQD makes a host without a name an error; otherwise the call would succeed and
    // return the address as text.
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&sa), sizeof sa, hote, sizeof hote, nullptr, 0,
                    NI_NAMEREQD) != 0)
        return QString();
    return QString::fromLatin1(hote);
}

} // namespace

QString ZuvChemin::ConvertirCheminIPVersHote(const QString& Chemin) {
    static const QRegularExpression ip(
        QStringLiteral("\\b(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\."
                       "(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\b"));
    const QRegularExpressionMatch m = ip.match(Chemin);
    if (!m.hasMatch() || m.capturedLength() == 0)
        return Chemin;
    const QString adresse = m.captured();
    const QString hote = nomHote(adresse);
    if (hote.isEmpty())
        throw EConversionChemin(QStringLiteral("Impossible de récupérer le nom d'hôte de l'adresse : ") +
                                adresse);
    QString r = Chemin;
    r.replace(ip, hote);
    if (r == Chemin)
        throw EConversionChemin(QStringLiteral("Impossible d'effectuer la conversion de l'adresse ") +
                                adresse + QStringLiteral(" avec le nom d'hôte ") + hote);
    return r;
}
