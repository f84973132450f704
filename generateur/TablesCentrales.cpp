// The central tables of a generated firm in a MariaDB schema, through the connector's C API:
// multi-row inserts inside one transaction per table; and the generator's MariaDB link itself.
#include "generateur/ConnexionMariaDB.h"
#include "platform/Exception.h"

#include <QtCore/QByteArray>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

namespace generateur {

// A non-empty socket path wins over host and port; otherwise the link is TCP. No schema is given,
// because it may not exist yet: ChargerTablesCentrales creates it and then selects it with USE.
TConnexionServeur ConnecterMariaDB(const TConnexionMariaDB& serveur) {
    TConnexionServeur m(mysql_init(nullptr));
    if (!m)
        throw Exception(QStringLiteral("Impossible d'initialiser la connexion MariaDB"));
    const QByteArray hote = serveur.hote.toUtf8(), utilisateur = serveur.utilisateur.toUtf8(),
                     mdp = serveur.motDePasse.toUtf8(), socket = serveur.socket.toUtf8();
    const bool parSocket = !serveur.socket.isEmpty();
    if (!mysql_real_connect(m.get(), parSocket ? nullptr : (hote.isEmpty() ? "127.0.0.1" : hote.constData()),
                            utilisateur.isEmpty() ? nullptr : utilisateur.constData(), mdp.constData(),
                            nullptr, static_cast<unsigned int>(serveur.port),
                            parSocket ? socket.constData() : nullptr, 0))
        throw Exception(QStringLiteral("Connexion au serveur MariaDB impossible : %1")
                            .arg(QString::fromUtf8(mysql_error(m.get()))));
    mysql_set_character_set(m.get(), "utf8mb4");
    return m;
}

// For statements that return no rows: no result is fetched here, and an unread one would block the
// next statement on the link.
void ExecuterMariaDB(MYSQL* m, const QByteArray& sql) {
    if (mysql_real_query(m, sql.constData(), static_cast<unsigned long>(sql.size())) != 0)
        throw Exception(
            QStringLiteral("Erreur du serveur MariaDB : %1").arg(QString::fromUtf8(mysql_error(m))));
}

QByteArray LitteralMariaDB(MYSQL* m, const QString& texte) {
    const QByteArray u = texte.toUtf8();
    // Escaping can at most double the text, plus the closing zero byte the C API writes: 3 bytes
    // need 7. For O'X the call returns n = 4, the length without that zero byte.
    QByteArray r(u.size() * 2 + 1, Qt::Uninitialized);
    const unsigned long n =
        mysql_real_escape_string(m, r.data(), u.constData(), static_cast<unsigned long>(u.size()));
    r.truncate(qsizetype(n));
    return '\'' + r + '\'';
}

// A name cannot go through LitteralMariaDB, which makes quoted texts, so it must match this
// pattern before it is put between backquotes. One character plus up to 63 more makes 64, the
// longest name MariaDB takes.
void VerifierNomSchema(const QString& schema) {
    static const QRegularExpression nomSimple(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    if (!nomSimple.match(schema).hasMatch())
        throw Exception(
            QStringLiteral("Nom de schéma invalide : \"%1\" (lettres, chiffres et \"_\" seulement)")
                .arg(schema));
}

void TInsertionGroupee::ajouter(const QByteArray& ligne) {
    if (!texte_.isEmpty())
        texte_ += ',';
    texte_ += ligne;
    // Full batches leave by themselves: with 4500 rows two inserts of 2000 go out here and the
    // last 500 wait for the caller's vider.
    if (++n_ == 2000)
        vider();
}

void TInsertionGroupee::vider() {
    // An empty batch sends nothing, since VALUES without a row is a syntax error.
    if (n_ == 0)
        return;
    ExecuterMariaDB(m_, entete_ + texte_ + fin_);
    texte_.clear();
    n_ = 0;
}

void ChargerTablesCentrales(const TConnexionMariaDB& serveur, const QString& schema,
                            const std::vector<TDocumentCentral>& documents,
                            const std::function<void(int, int, const QString&)>& progression) {
    VerifierNomSchema(schema);
    TConnexionServeur m = ConnecterMariaDB(serveur);
    const QByteArray nom = '`' + schema.toLatin1() + '`';
    ExecuterMariaDB(m.get(), "CREATE DATABASE IF NOT EXISTS " + nom);
    ExecuterMariaDB(m.get(), "USE " + nom);
    // Dropping and creating tables commits implicitly in MariaDB, so all of it comes before START
    // TRANSACTION. The earlier rows are gone from here on, even if the load then fails.
    ExecuterMariaDB(m.get(), "DROP TABLE IF EXISTS DOC_ARBO_ADR, ADRESSE");
    ExecuterMariaDB(
        m.get(),
        "CREATE TABLE ADRESSE (ADR_ID INT NOT NULL PRIMARY KEY, ADR_CODE VARCHAR(20) NOT NULL DEFAULT '')");
    ExecuterMariaDB(m.get(), "CREATE TABLE DOC_ARBO_ADR (DAA_ID BIGINT NOT NULL, ADR_ID INT NOT NULL, "
                             "PRIMARY KEY (DAA_ID, ADR_ID), KEY ADR_ID (ADR_ID))");

    const int total = int(documents.size());
    auto progresser = [&](int fait, const QString& texte) {
        if (progression)
            progression(fait, total, texte);
    };
    // One transaction covers both tables: no row is committed until the links are loaded too.
    ExecuterMariaDB(m.get(), "START TRANSACTION");
    {
        TInsertionGroupee adresses(m.get(), "INSERT INTO ADRESSE (ADR_ID, ADR_CODE) VALUES ");
        QSet<qint64> vues;
        for (const TDocumentCentral& d : documents)
            if (!vues.contains(d.adrId)) {
                // ADR_ID is the primary key and several documents may share an address: the first
                // one met gives the code.
                vues.insert(d.adrId);
                adresses.ajouter('(' + QByteArray::number(d.adrId) + ',' +
                                 LitteralMariaDB(m.get(), d.adrCode) + ')');
            }
        adresses.vider();
    }
    {
        TInsertionGroupee liens(m.get(), "INSERT INTO DOC_ARBO_ADR (DAA_ID, ADR_ID) VALUES ");
        int fait = 0;
        for (const TDocumentCentral& d : documents) {
            // A document without a positive daaId gets no link, but its address was inserted above
            // and it still counts in the progress.
            if (d.daaId > 0)
                liens.ajouter('(' + QByteArray::number(d.daaId) + ',' + QByteArray::number(d.adrId) + ')');
            if (++fait % 50000 == 0)
                progresser(fait, QStringLiteral("Documents centraux : %1 sur %2").arg(fait).arg(total));
        }
        liens.vider();
    }
    ExecuterMariaDB(m.get(), "COMMIT");
    progresser(total, QStringLiteral("Tables centrales chargées"));
}

} // namespace generateur
