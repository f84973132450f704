// Local provider of the central client's connection services, for a firm without the component:
// collaborator login, the system account, reachability of the MySQL server, the server and base
// names and the numbered environments, all read from one private configuration file.
//
// The file is JSON, readable by its owner only (a regular file owned by the user running the
// program, no access for group or others, not a symbolic link); any other file is refused and
// the services cannot be created. It is read each time a service object is created:
//   {
//     "serveur": "db.cabinet.lan:3306",      central server as the program names it (host[:port],
//                                             or the path of a Unix socket)
//     "base": "YAVCLIENT",                    central base name
//     "tls": true,                            optional: connections to MySQL only over TLS with
//                                             the server's certificate verified (default false)
//     "compteSysteme": {"login": "...", "motDePasse": "..."},
//     "collaborateurs": [{"code": "ADM", "nom": "...",
//                         "empreinte": "pbkdf2-sha256$<iterations>$<salt base64>$<key base64>"}],
//     "environnements": [{"code": "1", "libelle": "...", "srvCommun": "...", "srvData": "...",
//                         "codeCabinetCompta": "", "codeCabinetPaie": "", "jsnSup": "{...}"}]
//   }
// A password's "empreinte" is PBKDF2-HMAC-SHA-256 over its UTF-8 bytes (32-byte key).
//
// Without the file, when the program was given the servers' system account on its command line
// ("/UTIL_SQL=" and "/MDPC_SQL=", the account its bases on a server and the dossiers' web copies
// are opened with), the provider still answers the server check: reachability of the server the
// program names with that account; nothing else (no collaborator, no environment).
//
// Reachability (`isMySQLAccessible`) and the maintenance login (`ConnectMaintenance`) make a real
// connection through MariaDB Connector/C, with the system account or the account given. The
// other operations of the services answer false or empty with the error text "Opération non
// disponible avec le fournisseur local de YavClient : <operation>"; the other services cannot be
// created.
#pragma once
#include "environment/yavclient/U_ServicesYavClient.h"

#include <QtCore/QString>

// The file's usual place: "$XDG_CONFIG_HOME/ombrisel/yavclient.json".
QString FichierYavClientLocal();
// The command line names the servers' system account ("/UTIL_SQL=" with a login, "/MDPC_SQL=").
bool CompteSystemeLigneCommande();

// The "empreinte" text of a password (random salt); Iterations at least 1.
QString EmpreinteMotDePasseYav(const QString& motDePasse, int iterations = 200000);
// True when the password matches the "empreinte" text (false for a malformed text).
bool VerifierEmpreinteMotDePasseYav(const QString& motDePasse, const QString& empreinte);

class TFournisseurYavClientLocal final : public IFournisseurYavClient {
public:
    explicit TFournisseurYavClientLocal(QString fichier) : fichier_(std::move(fichier)) {}

    std::unique_ptr<IZuvConnexion> CreerConnexion() override;
    std::unique_ptr<IZuvProduction> CreerProduction() override;
    std::unique_ptr<IZuvERP> CreerERP() override;
    std::unique_ptr<IZuvVarlo> CreerVarlo() override;
    std::unique_ptr<IZuvGed> CreerGed() override;
    std::unique_ptr<IZuvXum> CreerXum() override;
    std::unique_ptr<IZuvPaie> CreerPaie() override;
    std::unique_ptr<IZuvWSVovUzo> CreerWSVovUzo() override;

    const QString& Fichier() const { return fichier_; }

private:
    QString fichier_;
};
