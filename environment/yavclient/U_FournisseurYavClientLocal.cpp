/*
 * Provides the connection and production services from a JSON file belonging to the user, or from
 * the system account on the command line when that file does not exist. Each of these services
 * gets its own freshly read configuration and its own TSessionLocale, which holds the login state
 * and the last error texts. A login is decided entirely from the configuration; a real server is
 * contacted only by ConnectMaintenance and isMySQLAccessible, through AccesMoteur. Operations that
 * the local provider does not offer leave an error text and return a neutral value, whereas the
 * other kinds of service throw EConnexionYav at creation.
 */
#include "environment/yavclient/U_FournisseurYavClientLocal.h"

#include "data/U_AccesMoteur.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/texte/U_Cryptage.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using json = nlohmann::json;

// Length in bytes of the derived key. VerifierEmpreinteMotDePasseYav refuses a stored key of
// another length, so changing this value invalidates the hashes already written in configuration
// files.
constexpr int LongueurCle = 32;

// The password is hashed as UTF-8, so accented characters give the same bytes on any system
// locale. A failed derivation returns an empty array, which the verification recognises by its
// length.
QByteArray deriverPbkdf2(const QString& motDePasse, const QByteArray& sel, int iterations) {
    const QByteArray mdp = motDePasse.toUtf8();
    QByteArray cle(LongueurCle, '\0');
    if (PKCS5_PBKDF2_HMAC(mdp.constData(), int(mdp.size()),
                          reinterpret_cast<const unsigned char*>(sel.constData()), int(sel.size()),
                          iterations, EVP_sha256(), LongueurCle,
                          reinterpret_cast<unsigned char*>(cle.data())) != 1)
        return QByteArray();
    return cle;
}

// ---- Configuration file

struct TCollaborateurLocal {
    // The field empreinte holds the text made by EmpreinteMotDePasseYav, not the password itself.
    QString code, nom, empreinte;
};

struct TConfigLocale {
    QString serveur, base;
    // Without a file: the server check reaches whatever server the program names, with the system
    // account of its command line.
    bool serveurDuProgramme = false;
    // Passed to the server trials of TConnexionLocale. It stays false unless the file holds a JSON
    // boolean true; the text "true" in quotes is ignored.
    bool tls = false;
    TZuvConnexionSysteme systeme;
    std::vector<TCollaborateurLocal> collaborateurs;
    std::vector<TEnvironnementYav> environnements;
};

// Does not return, so callers need no return after it, but they must close their own file
// descriptor before calling.
[[noreturn]] void refuser(const QString& fichier, const QString& raison) {
    throw EConnexionYav(QStringLiteral("Le fichier de configuration de YavClient \"") + fichier +
                        QStringLiteral("\" ") + raison);
}

// Reads a text value without failing: a missing key and a value of another type both give an empty
// string, so the number 12 gives an empty text and not "12".
QString texte(const json& jo, const char* cle) {
    const auto it = jo.find(cle);
    return it != jo.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

QByteArray lireFichierPrive(const QString& fichier) {
    const QByteArray chemin = QFile::encodeName(fichier);
    // O_NOFOLLOW makes the opening fail when the last part of the path is a symbolic link, and
    // O_NONBLOCK keeps it from waiting for a writer if the path is a named pipe. The type of file
    // is then checked below.
    const int fd = ::open(chemin.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        refuser(fichier, QStringLiteral("est introuvable ou illisible."));
    struct stat st {};
    // The checks use the open descriptor rather than the path, so they concern the very file that
    // is read afterwards even if the path is replaced meanwhile. Any right for the group or others
    // is refused: 0640 leaves 0040 after the mask and fails, while 0600 and 0400 pass.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::close(fd);
        refuser(fichier,
                QStringLiteral("doit être un fichier de l'utilisateur lisible par lui seul (droits 0600) : "
                               "il est refusé."));
    }
    QByteArray contenu;
    char tampon[4096];
    for (;;) {
        const ssize_t n = ::read(fd, tampon, sizeof tampon);
        if (n < 0) {
            ::close(fd);
            refuser(fichier, QStringLiteral("n'a pas pu être lu."));
        }
        if (n == 0)
            break;
        // Only the n bytes just read are appended, since a read may fill less than the buffer; a
        // return of 0 marks the end of the file.
        contenu.append(tampon, n);
    }
    ::close(fd);
    return contenu;
}

TConfigLocale lireConfiguration(const QString& fichier) {
    // An existing file takes precedence over the command line, even when it turns out to be
    // invalid. QFileInfo::exists follows links and is false for a dangling one, hence the separate
    // link test: such a path goes on to lireFichierPrive, which refuses it instead of falling back
    // to the command line.
    if (!QFileInfo(fichier).exists() && !QFileInfo(fichier).isSymLink() && CompteSystemeLigneCommande()) {
        TConfigLocale c;
        // Server, base and collaborators stay empty here, so Connecter finds nobody to log in.
        // This configuration serves the server check of isMySQLAccessible.
        c.serveurDuProgramme = true;
        c.systeme = {ValeurParametre(QStringLiteral("/UTIL_SQL=")),
                     ValeurParametre(QStringLiteral("/MDPC_SQL="))};
        return c;
    }
    // With exceptions turned off, a syntax error gives a discarded value, which is not an object.
    // Broken JSON and a valid array thus end in the same refusal.
    const json jo = json::parse(lireFichierPrive(fichier).toStdString(), nullptr, false);
    if (!jo.is_object())
        refuser(fichier, QStringLiteral("n'est pas un objet JSON valide."));
    TConfigLocale c;
    c.serveur = texte(jo, "serveur");
    c.base = texte(jo, "base");
    if (const auto it = jo.find("tls"); it != jo.end() && it->is_boolean())
        c.tls = it->get<bool>();
    if (const auto it = jo.find("compteSysteme"); it != jo.end() && it->is_object()) {
        c.systeme.Login = texte(*it, "login");
        c.systeme.Password = texte(*it, "motDePasse");
    }
    // Elements that are not objects are skipped without an error. The fields are filled by
    // position, so the order of the texts must follow the order of the fields in the structure;
    // the same goes for the environments below.
    if (const auto it = jo.find("collaborateurs"); it != jo.end() && it->is_array())
        for (const json& e : *it)
            if (e.is_object())
                c.collaborateurs.push_back({texte(e, "code"), texte(e, "nom"), texte(e, "empreinte")});
    if (const auto it = jo.find("environnements"); it != jo.end() && it->is_array())
        for (const json& e : *it)
            if (e.is_object())
                c.environnements.push_back({texte(e, "code"), texte(e, "libelle"), texte(e, "srvCommun"),
                                            texte(e, "srvData"), texte(e, "codeCabinetCompta"),
                                            texte(e, "codeCabinetPaie"), texte(e, "jsnSup")});
    return c;
}

bool memeNom(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString messageNonDisponible(const char* operation) {
    return QStringLiteral("Opération non disponible avec le fournisseur local de YavClient : ") +
           QString::fromLatin1(operation);
}

// Login state shared by the connection and production services.
class TSessionLocale {
public:
    explicit TSessionLocale(TConfigLocale config) : config_(std::move(config)) {}

    QString errmsg, errmsgcomplet;
    void ViderErreur() {
        errmsg.clear();
        errmsgcomplet.clear();
    }
    // Without a detailed text the short one is used for both, so a caller that shows only
    // errmsgcomplet still gets the message.
    void Erreur(const QString& court, const QString& complet = QString()) {
        errmsg = court;
        errmsgcomplet = complet.isEmpty() ? court : complet;
    }

    // Checks server and base first, both without regard to case, then looks for a collaborator
    // whose code and password match.
    bool Connecter(const QString& utilisateur, const QString& motDePasse, const QString& adresse,
                   const QString& nomBase) {
        ViderErreur();
        // The earlier login is dropped before anything is checked, so a failed attempt leaves the
        // session disconnected even if it was connected before.
        connecte_ = false;
        if (!memeNom(adresse, config_.serveur) || !memeNom(nomBase, config_.base)) {
            Erreur(QStringLiteral("Serveur ou base de données inconnu : ") + adresse + QStringLiteral(" / ") +
                   nomBase);
            return false;
        }
        // The empty-name test keeps an entry without a code from matching an empty login. The code
        // is compared before the password because the key derivation is slow by design; if two
        // entries share a code, the second is tried when the first refuses the password.
        for (const TCollaborateurLocal& c : config_.collaborateurs)
            if (!utilisateur.isEmpty() && memeNom(c.code, utilisateur) &&
                VerifierEmpreinteMotDePasseYav(motDePasse, c.empreinte)) {
                connecte_ = true;
                collaborateur_ = {c.code, c.nom, CrypterMotDePasse(motDePasse, CleMotDePasse())};
                return true;
            }
        // An unknown code and a wrong password give the same message.
        Erreur(QStringLiteral("Identifiant ou mot de passe incorrect."));
        return false;
    }
    void Deconnecter() {
        connecte_ = false;
        collaborateur_ = {};
    }
    bool Connecte() const { return connecte_; }
    const TCollaborateurYav& Collaborateur() const { return collaborateur_; }
    const TConfigLocale& Config() const { return config_; }

private:
    TConfigLocale config_;
    bool connecte_ = false;
    TCollaborateurYav collaborateur_;
};

// Error reporting follows one pattern: an operation that can fail clears or replaces the error
// texts of the session, and the caller reads them through errmsg after a false, zero or empty
// result.
class TConnexionLocale final : public IZuvConnexion {
public:
    explicit TConnexionLocale(TConfigLocale config) : s_(std::move(config)) {}

    QString errmsg() const override { return s_.errmsg; }
    QString errmsgcomplet() const override { return s_.errmsgcomplet; }
    bool setLog(const QString&, bool) override {
        s_.ViderErreur();
        return true; // the local provider writes no trace of its own
    }

    bool Connect(const QString& u, const QString& p, const QString& a, const QString& b) override {
        return s_.Connecter(u, p, a, b);
    }
    bool ConnectService(const QString& u, const QString& p, const QString& a, const QString& b) override {
        return s_.Connecter(u, p, a, b);
    }
    bool isConnexionNomade() override { return false; }
    void Deconnect() override { s_.Deconnecter(); }
    // Tries the given account directly on the server, without needing a collaborator's login or
    // changing the login state.
    bool ConnectMaintenance(const QString& u, const QString& p, const QString& adresse) override {
        s_.ViderErreur();
        QString erreur;
        // Cleared before the trial so that isMariaDb does not answer from the version of a server
        // reached earlier.
        versionMaintenance_.clear();
        if (AccesMoteur::EssayerConnexionServeur(adresse, u, p, s_.Config().tls, erreur,
                                                 &versionMaintenance_))
            return true;
        s_.Erreur(QStringLiteral("Connexion impossible au serveur ") + adresse, erreur);
        return false;
    }
    bool ConnectMaintenanceavecIHM(const QString&, const QString&) override {
        return non("ConnectMaintenanceavecIHM");
    }
    bool ConnectavecIHM(const QString&, const QString&, const QString&, const QString&) override {
        return non("ConnectavecIHM");
    }
    bool creerUtilisateur(const QString&, const QString&) override { return non("creerUtilisateur"); }
    // Returns the spelling of the configuration, which may differ in case from the one typed at
    // login. Without a login the result is empty and connecte has set the error.
    QString getServer() override { return connecte() ? s_.Config().serveur : QString(); }
    QString getDatabase() override { return connecte() ? s_.Config().base : QString(); }
    std::optional<TCollaborateurYav> getCollab() override {
        if (!connecte())
            return std::nullopt;
        return s_.Collaborateur();
    }
    QString RecupererPhotoCollaborateur() override { return vide("RecupererPhotoCollaborateur"); }
    std::optional<TZuvConnexionSysteme> getCompteZuvSys(const QString& authentification) override {
        if (!connecte())
            return std::nullopt;
        // The caller must pass exactly the text of AuthentificationCompteZuvSys, with case
        // respected, and the configuration must hold a login. Either failure gives the same
        // message, so the text does not tell which one occurred.
        if (authentification != AuthentificationCompteZuvSys() || s_.Config().systeme.Login.isEmpty()) {
            s_.Erreur(QStringLiteral("Compte système non disponible."));
            return std::nullopt;
        }
        return s_.Config().systeme;
    }
    bool IsAvac(const QString&) override { return non("IsAvac"); }
    int getNbDossiersAVAC() override { return zero("getNbDossiersAVAC"); }
    bool isDossierAutorise(int) override { return non("isDossierAutorise"); }
    bool isMySQLAccessible(const QString& adresse) override {
        s_.ViderErreur();
        // The file's system account is that of the server it names: it is never sent to another
        // one (a file left by a firm on another server would offer it a stale password). The
        // command line's account is the one the program uses on the server it names.
        if (!s_.Config().serveurDuProgramme && !memeNom(adresse.trimmed(), s_.Config().serveur)) {
            s_.Erreur(QStringLiteral("Serveur inconnu du fichier de YavClient : ") + adresse);
            return false;
        }
        QString erreur;
        const TZuvConnexionSysteme& compte = s_.Config().systeme;
        if (AccesMoteur::EssayerConnexionServeur(adresse, compte.Login, compte.Password, s_.Config().tls,
                                                 erreur))
            return true;
        s_.Erreur(QStringLiteral("Le serveur MySQL ") + adresse + QStringLiteral(" ne répond pas."), erreur);
        return false;
    }
    // Relies on the version stored by ConnectMaintenance, so that call must come first; before it
    // the answer is false. isMySQLAccessible does not store a version.
    bool isMariaDb() override {
        s_.ViderErreur();
        return versionMaintenance_.contains(QStringLiteral("MariaDB"), Qt::CaseInsensitive);
    }
    bool isDossierExiste(const QString&) override { return non("isDossierExiste"); }
    std::optional<QStringList> CodesDossiersAutorises() override {
        return aucun<QStringList>("CodesDossiersAutorises");
    }
    std::optional<QStringList> CodesDossierAutorisesProduction(int, const QString&) override {
        return aucun<QStringList>("CodesDossierAutorisesProduction");
    }
    int getNbDossiersAutorises() override { return zero("getNbDossiersAutorises"); }
    std::optional<TypeIDossier> getDossierAutorise(int) override {
        return aucun<TypeIDossier>("getDossierAutorise");
    }
    int getNbDossierAutorisesProduction(int, const QString&) override {
        return zero("getNbDossierAutorisesProduction");
    }
    std::optional<TypeIDossier> DossierAutoriseProduction(int) override {
        return aucun<TypeIDossier>("DossierAutoriseProduction");
    }
    int getNbDossiersPortefeuilleProduction(int, const QString&) override {
        return zero("getNbDossiersPortefeuilleProduction");
    }
    std::optional<TypeIDossier> getPortefeuilleProductionAvecParcours(int) override {
        return aucun<TypeIDossier>("getPortefeuilleProductionAvecParcours");
    }
    int getNbDossierJFE() override { return zero("getNbDossierJFE"); }
    std::optional<TypeIDossier> getDossierJFE(int) override { return aucun<TypeIDossier>("getDossierJFE"); }
    std::optional<TypeIDossier> getDossier(const QString&) override {
        return aucun<TypeIDossier>("getDossier");
    }
    std::optional<TypeIDossier> getDossierParSIRET(const QString&) override {
        return aucun<TypeIDossier>("getDossierParSIRET");
    }
    std::optional<TypeIDossier> getDossierProduction(const QString&, int) override {
        return aucun<TypeIDossier>("getDossierProduction");
    }
    std::optional<TEnvironnementYav> RecupererEnvironnementParSociete(const QString&) override {
        return aucun<TEnvironnementYav>("RecupererEnvironnementParSociete");
    }
    std::optional<TEnvironnementYav> RecupererEnvironnementParDossier(const QString&) override {
        return aucun<TEnvironnementYav>("RecupererEnvironnementParDossier");
    }
    int RecupererListeSocietesProduction(int) override { return zero("RecupererListeSocietesProduction"); }
    std::optional<TZuvSociete> RecupererSocieteProduction(int) override {
        return aucun<TZuvSociete>("RecupererSocieteProduction");
    }
    QString getVersionProduit(int) override { return vide("getVersionProduit"); }
    void setVersionProduit(int, const QString&) override { non("setVersionProduit"); }
    QString getValeurParametre(int, const QString&) override { return vide("getValeurParametre"); }
    void setParametre(int, const QString&, const QString&) override { non("setParametre"); }
    bool isMajNecessaire(const QString&, const QString&) override { return non("isMajNecessaire"); }
    bool majBDD(const QString&, const QString&, const QString&) override { return non("majBDD"); }
    bool creeBDD(const QString&, const QString&, const QString&) override { return non("creeBDD"); }

private:
    // More than a getter: it clears the previous error and sets a new one when nobody is logged
    // in. Callers can therefore return an empty result straight away.
    bool connecte() {
        s_.ViderErreur();
        if (!s_.Connecte())
            s_.Erreur(QStringLiteral("Aucun collaborateur n'est connecté."));
        return s_.Connecte();
    }
    bool non(const char* operation) {
        s_.Erreur(messageNonDisponible(operation));
        return false;
    }
    // A count of 0 from here means that the operation is not offered, not that nothing was found;
    // the error text makes the difference.
    int zero(const char* operation) {
        non(operation);
        return 0;
    }
    QString vide(const char* operation) {
        non(operation);
        return QString();
    }
    // The type cannot be deduced from the argument, so callers must name it, as in
    // aucun<TypeIDossier>.
    template <class T> std::optional<T> aucun(const char* operation) {
        non(operation);
        return std::nullopt;
    }

    // Holds the configuration as it was when the service was created; later changes to the file
    // are seen only by services created afterwards.
    TSessionLocale s_;
    QString versionMaintenance_;
};

// Has a session of its own, so a login made on a TConnexionLocale does not carry over to it.
// Reading an environment needs no login.
class TProductionLocale final : public IZuvProduction {
public:
    explicit TProductionLocale(TConfigLocale config) : s_(std::move(config)) {}

    QString errmsg() const override { return s_.errmsg; }
    QString errmsgcomplet() const override { return s_.errmsgcomplet; }
    bool setLog(const QString&, bool) override {
        s_.ViderErreur();
        return true;
    }
    bool Connect(const QString& u, const QString& p, const QString& a, const QString& b) override {
        return s_.Connecter(u, p, a, b);
    }
    bool isConnexionNomade() override { return false; }
    std::optional<TEnvironnementYav> getEnvironnement(const QString& numero) override {
        s_.ViderErreur();
        // The code is compared exactly, case included, unlike the names checked at login, and the
        // first match wins. An unknown number returns nothing and leaves the error texts empty, so
        // it can be told from an operation that is not offered.
        for (const TEnvironnementYav& e : s_.Config().environnements)
            if (e.code == numero)
                return e;
        return std::nullopt;
    }
    bool setEnvironnement(const TEnvironnementYav&) override {
        s_.Erreur(messageNonDisponible("setEnvironnement"));
        return false;
    }
    bool supprimerEnvironnement(const QString&) override {
        s_.Erreur(messageNonDisponible("supprimerEnvironnement"));
        return false;
    }

private:
    TSessionLocale s_;
};

[[noreturn]] void serviceIndisponible() {
    throw EConnexionYav(MessageYavClientIndisponible());
}

} // namespace

// The login must have a value, whereas the password argument only has to be present, so an empty
// password is accepted. lireConfiguration uses this test before it builds a configuration from the
// command line.
bool CompteSystemeLigneCommande() {
    return !ValeurParametre(QStringLiteral("/UTIL_SQL=")).isEmpty() &&
           ParametrePresent(QStringLiteral("/MDPC_SQL="));
}

// Gives the path whether or not the file exists; callers test for it themselves.
QString FichierYavClientLocal() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/ombrisel/yavclient.json");
}

// Builds four parts separated by "$": the scheme, the number of iterations, the salt and the key.
// In Base64 the 16-byte salt takes 24 characters and the 32-byte key 44. The salt is drawn afresh
// at each call, so the same password gives a different text each time and can only be checked by
// deriving the key again.
QString EmpreinteMotDePasseYav(const QString& motDePasse, int iterations) {
    // A zero or negative count is raised to 1, the lowest value that the verification accepts.
    iterations = qMax(1, iterations);
    QByteArray sel(16, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(sel.data()), int(sel.size())) != 1)
        throw EConnexionYav(QStringLiteral("Le générateur aléatoire n'a pas répondu."));
    return QStringLiteral("pbkdf2-sha256$%1$").arg(iterations) + QString::fromLatin1(sel.toBase64()) + u'$' +
           QString::fromLatin1(deriverPbkdf2(motDePasse, sel, iterations).toBase64());
}

// Derives the key again with the salt and iteration count stored in the text, so hashes made with
// different counts remain valid side by side. A malformed text gives false rather than an
// exception.
bool VerifierEmpreinteMotDePasseYav(const QString& motDePasse, const QString& empreinte) {
    // "$" is not in the Base64 alphabet, so a well-formed text splits into exactly four parts.
    const QStringList parties = empreinte.split(u'$');
    if (parties.size() != 4 || parties[0] != QStringLiteral("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parties[1].toInt(&ok);
    if (!ok || iterations < 1)
        return false;
    const auto decoder = [](const QString& t) {
        // By default Qt skips invalid characters when decoding; this option makes the decoding
        // fail instead, so a damaged salt or key is refused by the test below.
        return QByteArray::fromBase64Encoding(t.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    };
    const auto sel = decoder(parties[2]);
    const auto attendue = decoder(parties[3]);
    if (!sel || !attendue || attendue.decoded.size() != LongueurCle)
        return false;
    const QByteArray cle = deriverPbkdf2(motDePasse, sel.decoded, iterations);
    // The length is tested first because a failed derivation gives an empty array, and the
    // comparison would then read past its end. CRYPTO_memcmp takes a time that does not depend on
    // where the bytes differ.
    return cle.size() == LongueurCle &&
           CRYPTO_memcmp(cle.constData(), attendue.decoded.constData(), LongueurCle) == 0;
}

// The file is read here and not when the provider is constructed, so a missing or refused file
// raises EConnexionYav at this call.
std::unique_ptr<IZuvConnexion> TFournisseurYavClientLocal::CreerConnexion() {
    return std::make_unique<TConnexionLocale>(lireConfiguration(fichier_));
}

std::unique_ptr<IZuvProduction> TFournisseurYavClientLocal::CreerProduction() {
    return std::make_unique<TProductionLocale>(lireConfiguration(fichier_));
}

std::unique_ptr<IZuvERP> TFournisseurYavClientLocal::CreerERP() {
    serviceIndisponible();
}
std::unique_ptr<IZuvVarlo> TFournisseurYavClientLocal::CreerVarlo() {
    serviceIndisponible();
}
std::unique_ptr<IZuvGed> TFournisseurYavClientLocal::CreerGed() {
    serviceIndisponible();
}
std::unique_ptr<IZuvXum> TFournisseurYavClientLocal::CreerXum() {
    serviceIndisponible();
}
std::unique_ptr<IZuvPaie> TFournisseurYavClientLocal::CreerPaie() {
    serviceIndisponible();
}
std::unique_ptr<IZuvWSVovUzo> TFournisseurYavClientLocal::CreerWSVovUzo() {
    serviceIndisponible();
}
