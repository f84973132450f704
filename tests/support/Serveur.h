// Access to the private MariaDB server that scripts/test starts for the tests.
#pragma once
#include <QtCore/QString>

namespace test {

struct ServeurMariaDB {
    QString socket, hote, utilisateur, motDePasse;
    int port = 0;
    bool disponible() const { return !socket.isEmpty() || port > 0; }
};

// The server named by the OMBRISEL_MYSQL_* variables; disponible() is false when none runs.
ServeurMariaDB serveurMariaDB();

// Skips the current test when no private server runs (outside scripts/test).
#define EXIGER_SERVEUR_MARIADB()                                                                             \
    do {                                                                                                     \
        if (!::test::serveurMariaDB().disponible())                                                          \
            GTEST_SKIP() << "no private MariaDB server (run through scripts/test)";                          \
    } while (0)

} // namespace test
