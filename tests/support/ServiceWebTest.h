// A loopback stand-in for the remote data service, for tests: it answers the service's actions
// (POST <prefix>/<action>, JSON bodies, values enciphered with CryptageAES and the key) by running
// the statements on a Jet store file, keeps every request, and injects faults on demand.
// It is a stand-in written from the request and answer shapes the client sends and reads: what
// the tests show against it is conformance to those shapes, not to the product's real service.
//
// The statements run on a Jet store file, or on a schema of the private MariaDB server.
// Answers: "OuvrirConnexion" {"typeMoteurStr","Msg"}; "Executer", "Existe",
// "RecupererTempsTransmission" plain integers; "Select" result sets {"C","P","V"} ("P" only when
// fields are asked for; values as text, NULL for a null, reals with "."); "Insert" the new counter
// value when "Cai" is given; "BlocTransactionnel" runs its statements in one transaction and
// answers the first error's text (empty on success); the three synchronisation actions work on a
// server-side folder (hashes are MD5 in hexadecimal, sizes in bytes).
#pragma once
#include "tests/support/ServeurHttp.h"

#include <QtCore/QString>
#include <memory>

namespace test {

struct RequeteServiceWeb {
    QString action;
    QByteArray corps;
    QByteArray cible;
};

// Faults of the next answers (each stays until changed, except erreurCacheUneFois).
struct PannesServiceWeb {
    int statut = 0;                  // an HTTP status other than 200 for every request (0: none)
    QByteArray texteStatut;          // body of that answer
    QString actionEnPanne;           // only this action fails with statut (empty: all)
    int delaiMs = 0;                 // wait before each answer
    QString requeteLente;            // only a request whose statement contains this text waits
                                     // delaiMs (empty: every request)
    bool erreurCacheUneFois = false; // the next answer is "ERREUR CACHE" (status 500)
    bool ouvertureVide = false;      // "OuvrirConnexion" answers nothing
    QString messageOuverture;        // "Msg" of the opening answer
    bool insertNonEntier = false;    // an insert with "Cai" answers a text that is not an integer
    QString requeteEnErreur;         // a statement containing this text fails (status 500, or the
                                     // block's error text)
};

class ServiceWebTest {
public:
    // cheminBase: the Jet store file the statements run on; nomMoteur: the "typeMoteurStr" answer.
    // With a certificate the service speaks HTTPS.
    explicit ServiceWebTest(const QString& cheminBase,
                            const QString& cle = QStringLiteral("@QX_Vemlor_#5830"),
                            const QString& nomMoteur = QStringLiteral("ACCESS"),
                            const CertificatServeur* certificat = nullptr);
    ~ServiceWebTest();

    // The same service on a schema of the private MariaDB server (tests/support/Serveur.h); it
    // answers "MYSQL" and runs the statements as MySQL statements. Raises std::runtime_error when
    // the server cannot be reached.
    static std::unique_ptr<ServiceWebTest>
    surMariaDB(const QString& schema, const QString& cle = QStringLiteral("@QX_Vemlor_#5830"));

    int port() const;
    // "http://127.0.0.1:<port>/zuv" (or https), to give to the client with a query suffix if wanted.
    QString url() const;
    // Folder the synchronisation actions work in (one sub-folder per dossier name).
    void definirDossierServeur(const QString& chemin);
    void definirPannes(const PannesServiceWeb& pannes);
    // On a Jet store file, answers the catalogue's table list ("SELECT TABLE_NAME FROM
    // INFORMATION_SCHEMA.TABLES ...") with the store's tables, as the layers above the engine
    // need; off by default, where the store refuses the statement.
    void repondreCatalogue(bool oui);
    QList<RequeteServiceWeb> requetes() const;
    // The deciphered text of an enciphered value, for the tests' checks.
    QString dechiffrer(const QString& valeur) const;

private:
    ServiceWebTest() = default;
    struct Etat;
    std::unique_ptr<Etat> etat_;
    std::unique_ptr<ServeurHttp> serveur_;
};

} // namespace test
