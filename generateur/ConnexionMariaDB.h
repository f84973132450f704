// The generator's link to a MariaDB server, through the connector's C API: a connection, plain
// statements, quoted texts and multi-row inserts sent by groups.
#pragma once
#include "generateur/GenerateurCabinet.h"

#include <QtCore/QByteArray>
#include <memory>
#include <mysql.h>

namespace generateur {

struct TFermetureMariaDB {
    void operator()(MYSQL* m) const { mysql_close(m); }
};
using TConnexionServeur = std::unique_ptr<MYSQL, TFermetureMariaDB>;

// Connected in utf8mb4, without schema; Exception with the server's message on failure.
TConnexionServeur ConnecterMariaDB(const TConnexionMariaDB& serveur);
void ExecuterMariaDB(MYSQL* m, const QByteArray& sql);
// The text as a quoted literal of the connection's character set.
QByteArray LitteralMariaDB(MYSQL* m, const QString& texte);
// Refuses a schema name that is not a plain name (it goes into statements as a name).
void VerifierNomSchema(const QString& schema);

// Rows sent by groups, so that a statement stays well below the server's packet limit; `fin`
// ends each statement (an "ON DUPLICATE KEY UPDATE ..." clause).
class TInsertionGroupee {
public:
    TInsertionGroupee(MYSQL* m, QByteArray entete, QByteArray fin = {})
        : m_(m), entete_(std::move(entete)), fin_(std::move(fin)) {}
    void ajouter(const QByteArray& ligne);
    void vider();

private:
    MYSQL* m_;
    QByteArray entete_, fin_, texte_;
    int n_ = 0;
};

} // namespace generateur
