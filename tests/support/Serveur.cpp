/*
 * Collects the MariaDB connection settings from the process environment at each call, so a change
 * of the variables shows at the next one.
 */
#include "tests/support/Serveur.h"
#include <QtCore/QProcessEnvironment>

namespace test {

ServeurMariaDB serveurMariaDB() {
    const auto env = QProcessEnvironment::systemEnvironment();
    ServeurMariaDB s;
    s.socket = env.value(QStringLiteral("OMBRISEL_MYSQL_SOCKET"));
    s.hote = env.value(QStringLiteral("OMBRISEL_MYSQL_HOST"), QStringLiteral("127.0.0.1"));
    // Unset or not a number gives 0.
    s.port = env.value(QStringLiteral("OMBRISEL_MYSQL_PORT")).toInt();
    s.utilisateur = env.value(QStringLiteral("OMBRISEL_MYSQL_USER"));
    s.motDePasse = env.value(QStringLiteral("OMBRISEL_MYSQL_PASSWORD"));
    return s;
}

} // namespace test
