/*
 * Connects to the test MariaDB server twice through the C client, first with a null host and the
 * socket path, then with the host and port, and on each connection reads lower_case_table_names,
 * which must be 1.
 */
#include "tests/support/Serveur.h"
#include <gtest/gtest.h>
#include <mysql.h>

// The private server that scripts/test starts answers on its socket and its loopback port.
TEST(ServeurMariaDB, RepondSurSocketEtPort) {
    EXIGER_SERVEUR_MARIADB();
    const auto s = test::serveurMariaDB();
    for (bool parSocket : {true, false}) {
        MYSQL* c = mysql_init(nullptr);
        ASSERT_NE(c, nullptr);
        MYSQL* ok = mysql_real_connect(c, parSocket ? nullptr : s.hote.toUtf8().constData(),
                                       s.utilisateur.toUtf8().constData(), s.motDePasse.toUtf8().constData(),
                                       nullptr, parSocket ? 0 : s.port,
                                       parSocket ? s.socket.toUtf8().constData() : nullptr, 0);
        // mysql_real_connect gives null on failure, so the error text is read from c, the handle
        // mysql_init returned.
        ASSERT_NE(ok, nullptr) << mysql_error(c);
        ASSERT_EQ(mysql_query(c, "SELECT @@lower_case_table_names"), 0) << mysql_error(c);
        MYSQL_RES* r = mysql_store_result(c);
        MYSQL_ROW row = mysql_fetch_row(r);
        EXPECT_STREQ(row[0], "1");
        mysql_free_result(r);
        mysql_close(c);
    }
}
