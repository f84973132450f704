#include "data/mysql/U_ConnexionMySQL.h"
#include "data/U_ZuvDALException.h"
#include "data/sql/U_AdaptationSQL.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/Plateforme.h"
#include "platform/Registre.h"
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <errmsg.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <mysql.h>
#include <mysqld_error.h>
#include <optional>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <tuple>
#include <variant>

namespace {

// Dictionary of connection locks
std::mutex& mutexDictionnaire() {
    static std::mutex m;
    return m;
}
std::map<const TConnexionMySQL*, std::unique_ptr<std::recursive_mutex>>& dictionnaireVerrous() {
    static std::map<const TConnexionMySQL*, std::unique_ptr<std::recursive_mutex>> d;
    return d;
}

bool estLecture(const QString& sql) {
    const QString mot = PremierMot(sql);
    return mot == QStringLiteral("SELECT") || mot == QStringLiteral("SHOW");
}

// The open units by schema, server and account.
struct TCleUnite {
    QString hote, utilisateur, schema;
    int port = 3306;
    bool operator<(const TCleUnite& autre) const {
        return std::tie(hote, port, utilisateur, schema) <
               std::tie(autre.hote, autre.port, autre.utilisateur, autre.schema);
    }
};
TCleUnite cleUnite(const QString& hote, int port, const QString& utilisateur, const QString& schema) {
    return {(hote.isEmpty() ? QStringLiteral("localhost") : hote).toLower(), utilisateur, schema.toLower(),
            port == 0 ? 3306 : port};
}
std::mutex& mutexUnites() {
    static std::mutex m;
    return m;
}
std::map<TCleUnite, std::weak_ptr<TConnexionMySQL>>& unitesOuvertes() {
    static std::map<TCleUnite, std::weak_ptr<TConnexionMySQL>> u;
    return u;
}
std::atomic<int> nbUnitesOuvertes{0};

// The sockets of the open connections, so that a stop asked by a signal breaks a wait for the
// server (a table locked by another session holds a read up to the read bound): the socket is
// shut down, the wait ends as a lost connection and the server rolls back what was not committed.
std::mutex& mutexSockets() {
    static std::mutex m;
    return m;
}
std::map<const TConnexionMySQL*, int>& sockets() {
    static std::map<const TConnexionMySQL*, int> s;
    return s;
}
void enregistrerSocket(const TConnexionMySQL* connexion, int socket) {
    static std::once_flag inscrite;
    std::call_once(inscrite, [] {
        AjouterInterruptionAttentes([] {
            std::lock_guard garde(mutexSockets());
            for (const auto& [connexion, fd] : sockets())
                ::shutdown(fd, SHUT_RDWR);
        });
    });
    std::lock_guard garde(mutexSockets());
    sockets()[connexion] = socket;
}

// The statement a connection of this thread has sent and waits the answer of (nullptr: none).
struct TOrdreEnCours {
    const TConnexionMySQL* connexion;
    const QByteArray* sql;
    bool examine = false; // its wait was looked at already
};
thread_local TOrdreEnCours* ordreEnCours = nullptr;

// While it lives, the statement is the one this thread waits for.
class TGardeOrdre {
public:
    TGardeOrdre(const TConnexionMySQL& connexion, const QByteArray& sql)
        : ordre_{&connexion, &sql}, precedent_(ordreEnCours) {
        ordreEnCours = &ordre_;
    }
    ~TGardeOrdre() { ordreEnCours = precedent_; }
    TGardeOrdre(const TGardeOrdre&) = delete;
    TGardeOrdre& operator=(const TGardeOrdre&) = delete;

private:
    TOrdreEnCours ordre_;
    TOrdreEnCours* precedent_;
};

// How long a statement waits for its answer before the program looks whether a lock another
// session holds is what it waits for.
constexpr int kAttenteAvantExamen = 5000;

// The tables a statement names after FROM, JOIN, UPDATE, INTO or TABLE ("schema.table" when the
// statement names the schema, else the connection's), as written.
QStringList tablesDeLOrdre(const QByteArray& sql, const QString& schema) {
    static const QRegularExpression nom(QStringLiteral("\\b(?:FROM|JOIN|UPDATE|INTO|TABLE)\\s+((?:`[^`]+`|[A-"
                                                       "Za-z0-9_$]+)(?:\\.(?:`[^`]+`|[A-Za-z0-9_$]+))?)"),
                                        QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    auto it = nom.globalMatch(QString::fromUtf8(sql.left(20000)));
    while (it.hasNext()) {
        QString table = it.next().captured(1);
        table.remove(u'`');
        if (!table.contains(u'.') && !schema.isEmpty())
            table = schema + u'.' + table;
        if (!tables.contains(table, Qt::CaseInsensitive))
            tables << table;
    }
    return tables;
}

// The first column of a query's rows on the examination's connection (empty on failure).
QStringList premiereColonne(MYSQL* m, const QByteArray& sql) {
    QStringList lignes;
    if (mysql_real_query(m, sql.constData(), static_cast<unsigned long>(sql.size())) != 0)
        return lignes;
    if (MYSQL_RES* r = mysql_store_result(m)) {
        while (MYSQL_ROW l = mysql_fetch_row(r))
            lignes << TexteDepuisMySQL(l[0]);
        mysql_free_result(r);
    }
    return lignes;
}

// A statement that has waited kAttenteAvantExamen for its answer: from a connection of its own,
// the program asks the server what the statement's session waits for; a lock held by another
// session (a table's, by LOCK TABLES or a change of structure, or a row's) is said once in the
// error log, naming the table. The wait itself and its bound do not change.
void examinerAttente(TOrdreEnCours& ordre, unsigned lecture) {
    ordre.examine = true;
    const TConnexionMySQL& c = *ordre.connexion;
    const unsigned long session = c.Brut() ? mysql_thread_id(c.Brut()) : 0;
    if (session == 0)
        return;
    // (the examination's own waits are plain ones)
    TOrdreEnCours* const attente = ordreEnCours;
    ordreEnCours = nullptr;
    const auto retablir = qScopeGuard([attente] { ordreEnCours = attente; });
    MYSQL* m = mysql_init(nullptr);
    if (!m)
        return;
    const auto fermer = qScopeGuard([m] { mysql_close(m); });
    AppliquerDelaisServeur(m, 5);
    const QByteArray hote = TexteVersMySQL(c.Host.isEmpty() ? QStringLiteral("localhost") : c.Host),
                     util = TexteVersMySQL(c.UserName), mdp = TexteVersMySQL(c.Password);
    if (!mysql_real_connect(m, hote.constData(), util.constData(), mdp.constData(), nullptr,
                            static_cast<unsigned>(c.Port == 0 ? 3306 : c.Port), nullptr, 0))
        return;
    const QStringList etat =
        premiereColonne(m, "SELECT STATE FROM information_schema.PROCESSLIST WHERE ID = " +
                               QByteArray::number(quint64(session)));
    if (etat.isEmpty())
        return;
    QStringList tables;
    QString attenteServeur = etat.first();
    if (attenteServeur.startsWith(QStringLiteral("Waiting for table"), Qt::CaseInsensitive) ||
        attenteServeur.contains(QStringLiteral("lock"), Qt::CaseInsensitive)) {
        // The statement's tables that another session holds: those a read without waiting is
        // refused (the lock's time-out at once), else all of them.
        const QStringList ordreTables = tablesDeLOrdre(*ordre.sql, c.DatabaseName);
        for (const QString& t : ordreTables) {
            const QByteArray lecture = "SET STATEMENT lock_wait_timeout = 0 FOR SELECT 1 FROM `" +
                                       TexteVersMySQL(t).replace('.', "`.`") + "` LIMIT 0";
            if (mysql_real_query(m, lecture.constData(), static_cast<unsigned long>(lecture.size())) == 0) {
                if (MYSQL_RES* r = mysql_store_result(m))
                    mysql_free_result(r);
            } else if (mysql_errno(m) == ER_LOCK_WAIT_TIMEOUT) {
                tables << t;
            }
        }
        if (tables.isEmpty())
            tables = ordreTables;
    } else {
        // A row another transaction holds: the table of the lock asked for.
        const QStringList ligne = premiereColonne(
            m,
            "SELECT l.lock_table FROM information_schema.INNODB_TRX t JOIN information_schema.INNODB_LOCKS l "
            "ON l.lock_id = t.trx_requested_lock_id WHERE t.trx_state = 'LOCK WAIT' AND "
            "t.trx_mysql_thread_id = " +
                QByteArray::number(quint64(session)));
        if (ligne.isEmpty())
            return; // no lock: a long statement
        tables << QString(ligne.first()).remove(u'`');
        attenteServeur = QStringLiteral("verrou d'une ligne");
    }
    const QString hoteNomme = c.Host.isEmpty() ? QStringLiteral("localhost") : c.Host;
    const QString serveur =
        c.Port == 0 || c.Port == 3306 ? hoteNomme : QStringLiteral("%1:%2").arg(hoteNomme).arg(c.Port);
    const QString action = estLecture(QString::fromUtf8(ordre.sql->left(64))) ? QStringLiteral("la lecture")
                                                                              : QStringLiteral("l'écriture");
    const QString quoi =
        tables.isEmpty() ? QStringLiteral("un ordre")
        : tables.size() == 1
            ? QStringLiteral("%1 de la table %2").arg(action, tables.first())
            : QStringLiteral("%1 des tables %2").arg(action, tables.join(QStringLiteral(", ")));
    EcrireLigneErreur(
        QStringLiteral("Serveur de données \"%1\" : %2 attend depuis %3 secondes un verrou qu'une "
                       "autre session tient (%4) ; l'ordre attend au plus le délai de lecture de "
                       "%5 secondes (réglage DelaiLecture).")
            .arg(serveur, quoi)
            .arg(kAttenteAvantExamen / 1000)
            .arg(attenteServeur)
            .arg(lecture));
}

// Every wait of the client library for the server (the connection being made, its handshake,
// each answer, each write) goes through this one, so that a stop asked by a signal breaks it
// within a tenth of a second, even before the connection has a socket to shut down. A statement
// that waits long for its answer is looked at once (examinerAttente).
int attendreServeur(my_socket socket, my_bool lecture, int delaiMs) {
    TOrdreEnCours* const ordre = ordreEnCours;
    if (!lecture || !ordre || ordre->examine || (delaiMs >= 0 && delaiMs <= kAttenteAvantExamen))
        return AttendreDescripteur(int(socket), lecture != 0, delaiMs);
    const auto debut = std::chrono::steady_clock::now();
    const int pret = AttendreDescripteur(int(socket), true, kAttenteAvantExamen);
    if (pret != 0)
        return pret;
    examinerAttente(*ordre, unsigned(delaiMs / 1000));
    if (delaiMs < 0)
        return AttendreDescripteur(int(socket), true, delaiMs);
    // (the examination's time is the wait's: its bound stays the same)
    const auto ecoule =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - debut)
            .count();
    return AttendreDescripteur(int(socket), true, int(std::max<qint64>(0, delaiMs - ecoule)));
}

// What a connection's failure comes from, by the client library's error number.
TCauseConnexion causeConnexion(unsigned code) {
    switch (code) {
    case ER_ACCESS_DENIED_ERROR:
    case ER_DBACCESS_DENIED_ERROR:
    case ER_ACCESS_DENIED_NO_PASSWORD_ERROR:
    case ER_PASSWORD_NO_MATCH:
        return TCauseConnexion::CompteRefuse;
    case ER_BAD_DB_ERROR:
        return TCauseConnexion::BaseInconnue;
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR:
    case CR_UNKNOWN_HOST:
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
        return TCauseConnexion::ServeurInjoignable;
    default:
        return TCauseConnexion::Autre;
    }
}

// Server errors of a value its column refuses (strict mode).
bool erreurDeValeur(unsigned code) {
    return code == ER_DATA_TOO_LONG || code == ER_WARN_DATA_OUT_OF_RANGE || code == WARN_DATA_TRUNCATED ||
           code == ER_TRUNCATED_WRONG_VALUE_FOR_FIELD || code == ER_TRUNCATED_WRONG_VALUE ||
           code == ER_DIVISION_BY_ZERO;
}

} // namespace

TDelaisServeur DelaisServeur() {
    TDelaisServeur d;
    const FichierRegistre registre = Registre(HKEY_CURRENT_USER);
    const QString cle = QStringLiteral("Software\\TILGO-DREMU\\Global\\ServeursSQL");
    const auto lire = [&](const char* nom, unsigned& valeur) {
        const std::optional<TValeurRegistre> v = registre.valeur(cle, QString::fromLatin1(nom));
        if (!v)
            return;
        qint64 n = 0;
        bool nombre = true;
        QString texte;
        if (const auto* entier = std::get_if<qint32>(&v->donnee)) {
            n = *entier;
            texte = QString::number(n);
        } else if (const auto* chaine = std::get_if<QString>(&v->donnee)) {
            texte = QStringLiteral("\"%1\"").arg(chaine->left(100));
            n = chaine->trimmed().toLongLong(&nombre);
        } else {
            nombre = false;
            texte = std::holds_alternative<bool>(v->donnee) ? QStringLiteral("booléen")
                                                            : QStringLiteral("binaire");
        }
        if (nombre && n >= 1 && n <= 86400) {
            valeur = unsigned(n);
            return;
        }
        // Read at each connection: the value refused is named once a process.
        static std::mutex verrou;
        static std::set<QString> dejaDits;
        const QString ligne =
            QStringLiteral("Registre : valeur %1 de la clé HKEY_CURRENT_USER\\%2 refusée (%3 ; un nombre de "
                           "secondes de 1 à 86400 est attendu) : sa valeur par défaut, %4 s, s'applique")
                .arg(QString::fromLatin1(nom), cle, texte)
                .arg(valeur);
        std::lock_guard garde(verrou);
        if (dejaDits.insert(ligne).second)
            EcrireLigneErreur(ligne);
    };
    lire("DelaiConnexion", d.Connexion);
    lire("DelaiLecture", d.Lecture);
    lire("DelaiEcriture", d.Ecriture);
    return d;
}

void AppliquerDelaisServeur(st_mysql* Connexion, unsigned Plafond) {
    const TDelaisServeur d = DelaisServeur();
    const auto borne = [Plafond](unsigned v) { return Plafond != 0 ? std::min(v, Plafond) : v; };
    const unsigned connexion = borne(d.Connexion), lecture = borne(d.Lecture), ecriture = borne(d.Ecriture);
    mysql_options(Connexion, MYSQL_OPT_CONNECT_TIMEOUT, &connexion);
    mysql_options(Connexion, MYSQL_OPT_READ_TIMEOUT, &lecture);
    mysql_options(Connexion, MYSQL_OPT_WRITE_TIMEOUT, &ecriture);
    mysql_optionsv(Connexion, MARIADB_OPT_IO_WAIT, attendreServeur);
}

std::recursive_mutex& VerrouConnexionMySQL(const TConnexionMySQL* connexion) {
    std::lock_guard garde(mutexDictionnaire());
    auto& entree = dictionnaireVerrous()[connexion];
    if (!entree)
        entree = std::make_unique<std::recursive_mutex>();
    return *entree;
}

TConnexionMySQL::TConnexionMySQL() = default;

TConnexionMySQL::~TConnexionMySQL() {
    Deconnecter();
    std::lock_guard garde(mutexDictionnaire());
    dictionnaireVerrous().erase(this);
}

namespace {
qint64 maintenant() {
    return QDateTime::currentMSecsSinceEpoch();
}
// How long a silent server is not waited for again, in ms.
const qint64 kSilenceServeur = 30000;
} // namespace

void TConnexionMySQL::noterSilence(qint64 Debut, unsigned Secondes) {
    if (PlafondDelais == 0)
        return;
    const unsigned borne = std::min(Secondes, PlafondDelais);
    if (maintenant() - Debut >= qint64(borne) * 1000 - 500)
        SilenceServeur = maintenant();
}

void TConnexionMySQL::Connecter() {
    if (mysql_)
        return;
    // A bound session is never replaced by a new one.
    exigerSessionLiee();
    if (PlafondDelais != 0 && SilenceServeur != 0 && maintenant() - SilenceServeur < kSilenceServeur)
        throw TZuvDALException(
            QStringLiteral("Le serveur de données \"%1\" ne répond pas (aucune réponse dans le délai il y a "
                           "moins de %2 secondes).")
                .arg(Host)
                .arg(kSilenceServeur / 1000));
    const qint64 debut = maintenant();
    MYSQL* m = mysql_init(nullptr);
    if (!m)
        throw TZuvDALException(
            QStringLiteral("Connexion au serveur de données impossible : mémoire insuffisante !"));
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    AppliquerDelaisServeur(m, PlafondDelais);
    const my_bool non = 0;
    mysql_options(m, MYSQL_OPT_LOCAL_INFILE, &non);
    const QByteArray hote = TexteVersMySQL(Host.isEmpty() ? QStringLiteral("localhost") : Host),
                     util = TexteVersMySQL(UserName), mdp = TexteVersMySQL(Password),
                     schema = TexteVersMySQL(DatabaseName);
    if (!mysql_real_connect(m, hote.constData(), util.constData(), mdp.constData(),
                            DatabaseName.isEmpty() ? nullptr : schema.constData(),
                            static_cast<unsigned>(Port == 0 ? 3306 : Port), nullptr, CLIENT_MULTI_RESULTS)) {
        const QString message = TexteDepuisMySQL(mysql_error(m));
        const TCauseConnexion cause = causeConnexion(mysql_errno(m));
        mysql_close(m);
        // A connection broken by a stop asked by a signal is no fault of the server.
        VerifierInterruption();
        noterSilence(debut, DelaisServeur().Connexion);
        throw EConnexionServeur(message, cause);
    }
    mysql_ = m;
    ++connexions_;
    if (const int fd = static_cast<int>(mysql_get_socket(m)); fd >= 0) {
        // A program this process starts does not inherit the session (a killed holder's session,
        // and its locks, would live on in it).
        if (const int drapeaux = fcntl(fd, F_GETFD); drapeaux >= 0)
            fcntl(fd, F_SETFD, drapeaux | FD_CLOEXEC);
        enregistrerSocket(this, fd);
    }
    // The layer writes literals between double quotes, escaped with backslashes, and the zero
    // date as its empty date: a session mode that refuses any of these is set back.
    try {
        MYSQL_RES* r = Interroger("SELECT @@SESSION.sql_mode", false);
        QString mode;
        if (r) {
            if (MYSQL_ROW l = mysql_fetch_row(r); l && l[0])
                mode = QString::fromUtf8(l[0]);
            mysql_free_result(r);
        }
        const QString compatible = ModeSQLCompatible(mode);
        if (compatible != mode)
            Executer("SET SESSION sql_mode = '" + compatible.toUtf8() + '\'');
    } catch (...) {
        Deconnecter();
        throw;
    }
}

QString ModeSQLCompatible(const QString& mode) {
    const QString strict = QStringLiteral("STRICT_ALL_TABLES");
    // The combined modes are taken off too (the server lists their parts beside them): set again,
    // they would bring back the modes refused.
    static const QStringList refuses = {
        QStringLiteral("ANSI_QUOTES"),  QStringLiteral("NO_BACKSLASH_ESCAPES"),
        QStringLiteral("NO_ZERO_DATE"), QStringLiteral("NO_ZERO_IN_DATE"),
        QStringLiteral("ANSI"),         QStringLiteral("TRADITIONAL"),
        QStringLiteral("DB2"),          QStringLiteral("ORACLE"),
        QStringLiteral("MSSQL"),        QStringLiteral("POSTGRESQL"),
        QStringLiteral("MAXDB")};
    QStringList gardes;
    for (const QString& brut : mode.split(u',', Qt::SkipEmptyParts)) {
        const QString m = brut.trimmed();
        const bool nom = !m.isEmpty() && std::all_of(m.cbegin(), m.cend(), [](QChar c) {
            return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                   c == u'_';
        });
        if (nom && !refuses.contains(m, Qt::CaseInsensitive))
            gardes << m;
    }
    if (!gardes.contains(strict, Qt::CaseInsensitive))
        gardes << strict;
    return gardes.join(u',');
}

void TConnexionMySQL::Deconnecter() noexcept {
    {
        // (the socket closed only once it can no longer be shut down by a stop)
        std::lock_guard garde(mutexSockets());
        sockets().erase(this);
    }
    if (mysql_)
        mysql_close(mysql_);
    mysql_ = nullptr;
}

bool TConnexionMySQL::Perdue() {
    // An idle connection has nothing to read unless the server closed it (or said why it did).
    pollfd p{};
    p.fd = static_cast<int>(mysql_get_socket(mysql_));
    if (p.fd < 0)
        return true;
    p.events = POLLIN | POLLRDHUP;
    return poll(&p, 1, 0) > 0;
}

namespace {
QString texteTransactionInterrompue() {
    return QStringLiteral("La connexion au serveur de données a été interrompue pendant le bloc "
                          "transactionnel : tous ses ordres ont été annulés, rien n'a été enregistré. "
                          "Vérifiez le réseau et le serveur, puis recommencez le travail.");
}
QString texteVerrouSessionPerdu() {
    return QStringLiteral("La connexion au serveur de données a été perdue pendant un travail qui tenait un "
                          "verrou du dossier : ce verrou est perdu et le travail n'a pas été enregistré. "
                          "Vérifiez le réseau et le serveur, puis recommencez le travail.");
}
} // namespace

void ErreurTransactionInterrompue() {
    throw TZuvDALException(texteTransactionInterrompue());
}

void ErreurVerrouSessionPerdu() {
    throw TZuvDALException(texteVerrouSessionPerdu());
}

QString TConnexionMySQL::TexteSessionPerdue() const {
    if (SessionTransaction != 0)
        return texteTransactionInterrompue();
    if (verrousSession_ > 0)
        return texteVerrouSessionPerdu();
    return QStringLiteral(
        "La connexion au serveur de données a été perdue pendant un ordre, qui n'a peut-être "
        "pas été exécuté. Vérifiez le réseau et le serveur, puis recommencez.");
}

void TConnexionMySQL::exigerSessionLiee() {
    // A new session would run the rest of an open transaction's statements outside it, or the
    // rest of a work without the lock it holds.
    if (SessionTransaction != 0 && (!mysql_ || connexions_ != SessionTransaction))
        ErreurTransactionInterrompue();
    if (verrousSession_ > 0 && (!mysql_ || connexions_ != sessionVerrous_))
        ErreurVerrouSessionPerdu();
}

void TConnexionMySQL::NoterVerrouSession(int Session) {
    if (verrousSession_ > 0 && Session != sessionVerrous_)
        ErreurVerrouSessionPerdu();
    sessionVerrous_ = Session;
    ++verrousSession_;
}

void TConnexionMySQL::RendreVerrouSession(int Session) noexcept {
    if (verrousSession_ > 0 && Session == sessionVerrous_ && --verrousSession_ == 0)
        sessionVerrous_ = 0;
}

st_mysql* TConnexionMySQL::Handle() {
    if (mysql_ && Perdue()) {
        Deconnecter();
        ++reconnexions_;
    }
    exigerSessionLiee();
    Connecter();
    return mysql_;
}

void TConnexionMySQL::Erreur(const QByteArray& ordre) {
    // what the system said of the wait that failed (a time-out: no answer within the bound)
    const int erreurSysteme = errno;
    const unsigned code = mysql_ ? mysql_errno(mysql_) : 0;
    QString message = mysql_ ? TexteDepuisMySQL(mysql_error(mysql_)) : QString();
    if (code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST) {
        const unsigned lecture =
            PlafondDelais != 0 ? std::min(DelaisServeur().Lecture, PlafondDelais) : DelaisServeur().Lecture;
        const bool borneAtteinte = maintenant() - debutOrdre_ >= qint64(lecture) * 1000 - 500 &&
                                   (erreurSysteme == ETIMEDOUT || erreurSysteme == EAGAIN);
        noterSilence(debutOrdre_, DelaisServeur().Lecture);
        Deconnecter(); // the next statement reconnects
        // A connection broken by a stop asked by a signal is no fault of the server.
        VerifierInterruption();
        if (code == CR_SERVER_LOST && borneAtteinte)
            message = QStringLiteral("Le serveur de données n'a pas répondu dans le délai de lecture de %1 "
                                     "secondes (réglage DelaiLecture) : l'ordre est abandonné.")
                          .arg(lecture);
        else
            message = TexteSessionPerdue();
    }
    // A value refused by its column: which statement wrote it.
    if (erreurDeValeur(code) && !ordre.isEmpty())
        message += QStringLiteral(" -> ") + QString::fromUtf8(ordre.left(2000));
    throw TZuvDALException(message);
}

quint64 TConnexionMySQL::Executer(const QByteArray& sql) {
    if (unite_ && ValideImplicitement(QString::fromUtf8(sql.left(64)))) {
        quint64 r = 0;
        ExecuterValidantImplicitement([&] { r = executer(sql); });
        return r;
    }
    return executer(sql);
}

quint64 TConnexionMySQL::executer(const QByteArray& sql) {
    for (int essai = 0;; ++essai) {
        MYSQL* h = Handle();
        const TGardeOrdre garde(*this, sql);
        debutOrdre_ = maintenant();
        if (mysql_real_query(h, sql.constData(), static_cast<unsigned long>(sql.size())) != 0) {
            const unsigned code = mysql_errno(h);
            // A read is run again once on a new connection when the old one was lost.
            if (essai == 0 && (code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST) &&
                estLecture(QString::fromUtf8(sql.left(64))) && !InterruptionDemandee() &&
                !(PlafondDelais != 0 && maintenant() - debutOrdre_ >= qint64(PlafondDelais) * 1000 - 500)) {
                Deconnecter();
                ++reconnexions_;
                continue;
            }
            Erreur(sql);
        }
        DernierId = qint64(mysql_insert_id(h));
        if (MYSQL_RES* r = mysql_store_result(h)) {
            const quint64 lignes = mysql_num_rows(r);
            mysql_free_result(r);
            return lignes;
        }
        if (mysql_field_count(h) != 0)
            Erreur();
        return mysql_affected_rows(h);
    }
}

st_mysql_res* TConnexionMySQL::Interroger(const QByteArray& sql, bool flux) {
    if (unite_ && ValideImplicitement(QString::fromUtf8(sql.left(64)))) {
        st_mysql_res* r = nullptr;
        ExecuterValidantImplicitement([&] { r = interroger(sql, flux); });
        return r;
    }
    return interroger(sql, flux);
}

void TConnexionMySQL::EnvoyerSurveille(const QByteArray& sql, const std::function<void()>& envoyer) {
    const TGardeOrdre garde(*this, sql);
    envoyer();
}

st_mysql_res* TConnexionMySQL::interroger(const QByteArray& sql, bool flux) {
    MYSQL* h = Handle();
    const TGardeOrdre garde(*this, sql);
    debutOrdre_ = maintenant();
    if (mysql_real_query(h, sql.constData(), static_cast<unsigned long>(sql.size())) != 0)
        Erreur(sql);
    MYSQL_RES* r = flux ? mysql_use_result(h) : mysql_store_result(h);
    if (!r && mysql_field_count(h) != 0)
        Erreur();
    return r;
}

QString TConnexionMySQL::Echapper(const QString& valeur) {
    const QByteArray source = TexteVersMySQL(valeur);
    QByteArray cible(source.size() * 2 + 1, Qt::Uninitialized);
    const unsigned long n = mysql_real_escape_string(Handle(), cible.data(), source.constData(),
                                                     static_cast<unsigned long>(source.size()));
    cible.truncate(qsizetype(n));
    return QString::fromUtf8(cible);
}

// ---- Units of work

bool ValideImplicitement(const QString& sql) {
    static const QStringList mots = {
        QStringLiteral("ALTER"),   QStringLiteral("CREATE"),   QStringLiteral("DROP"),
        QStringLiteral("RENAME"),  QStringLiteral("TRUNCATE"), QStringLiteral("GRANT"),
        QStringLiteral("REVOKE"),  QStringLiteral("LOCK"),     QStringLiteral("UNLOCK"),
        QStringLiteral("ANALYZE"), QStringLiteral("OPTIMIZE"), QStringLiteral("REPAIR"),
        QStringLiteral("FLUSH")};
    const QString texte = sql.trimmed();
    const QString mot = PremierMot(texte);
    if (!mots.contains(mot))
        return false;
    // CREATE TEMPORARY TABLE and DROP TEMPORARY TABLE stay inside the transaction.
    const QString suite = texte.mid(mot.size()).trimmed();
    return !((mot == u"CREATE" || mot == u"DROP") &&
             suite.startsWith(QStringLiteral("TEMPORARY"), Qt::CaseInsensitive));
}

QByteArray TConnexionMySQL::NouveauPointSauvegarde() {
    return "ombrisel_pt" + QByteArray::number(++pointsSauvegarde_);
}

int TConnexionMySQL::GenerationUnite() const {
    return unite_ ? unite_->generation_ : 0;
}

void TConnexionMySQL::FinTransactionBloc() {
    SessionTransaction = unite_ ? unite_->session_ : 0;
}

void TConnexionMySQL::ExecuterValidantImplicitement(const std::function<void()>& executer) {
    TUniteMySQL* unite = unite_;
    if (!unite) {
        executer();
        return;
    }
    if (unite->AvantValidationImplicite)
        unite->AvantValidationImplicite();
    // The server commits before the statement, whether it then succeeds or not.
    const auto suite = qScopeGuard([unite] { unite->reprendre(); });
    executer();
}

std::shared_ptr<TConnexionMySQL> ConnexionUniteOuverte(const QString& hote, int port,
                                                       const QString& utilisateur, const QString& schema) {
    if (!UnitesMySQLOuvertes())
        return nullptr;
    std::lock_guard garde(mutexUnites());
    const auto it = unitesOuvertes().find(cleUnite(hote, port, utilisateur, schema));
    return it == unitesOuvertes().end() ? nullptr : it->second.lock();
}

bool UnitesMySQLOuvertes() {
    return nbUnitesOuvertes.load() > 0;
}

TUniteMySQL::TUniteMySQL(std::shared_ptr<TConnexionMySQL> connexion) : connexion_(std::move(connexion)) {
    TConnexionMySQL& c = *connexion_;
    if (c.unite_)
        throw TZuvDALException(
            QStringLiteral("Une unité de travail est déjà ouverte sur la connexion au serveur de données !"));
    std::lock_guard verrou(VerrouConnexionMySQL(&c));
    MYSQL* h = c.Handle();
    if (mysql_real_query(h, "START TRANSACTION", 17) != 0)
        c.Erreur();
    session_ = c.NbConnexions();
    c.SessionTransaction = session_;
    c.unite_ = this;
    ouverte_ = true;
    {
        std::lock_guard garde(mutexUnites());
        unitesOuvertes()[cleUnite(c.Host, c.Port, c.UserName, c.DatabaseName)] = connexion_;
    }
    ++nbUnitesOuvertes;
}

TUniteMySQL::~TUniteMySQL() {
    if (!ouverte_)
        return;
    TConnexionMySQL& c = *connexion_;
    std::lock_guard verrou(VerrouConnexionMySQL(&c));
    // A session that ended took the transaction with it.
    if (c.Connected() && c.NbConnexions() == session_ && mysql_real_query(c.Brut(), "ROLLBACK", 8) != 0)
        c.Deconnecter();
    fermer();
}

void TUniteMySQL::Valider() {
    TConnexionMySQL& c = *connexion_;
    std::lock_guard verrou(VerrouConnexionMySQL(&c));
    const auto fin = qScopeGuard([this] { fermer(); });
    if (!c.Connected() || c.NbConnexions() != session_)
        ErreurTransactionInterrompue();
    if (mysql_real_query(c.Brut(), "COMMIT", 6) != 0)
        c.Erreur();
}

void TUniteMySQL::fermer() noexcept {
    if (!ouverte_)
        return;
    ouverte_ = false;
    TConnexionMySQL& c = *connexion_;
    c.unite_ = nullptr;
    c.SessionTransaction = 0;
    {
        std::lock_guard garde(mutexUnites());
        const auto it = unitesOuvertes().find(cleUnite(c.Host, c.Port, c.UserName, c.DatabaseName));
        if (it != unitesOuvertes().end() && it->second.lock() == connexion_)
            unitesOuvertes().erase(it);
    }
    --nbUnitesOuvertes;
}

void TUniteMySQL::reprendre() noexcept {
    TConnexionMySQL& c = *connexion_;
    ++generation_;
    // A session that ended cannot go on: the next statement reports it (SessionTransaction).
    if (!c.Connected() || c.NbConnexions() != session_)
        return;
    if (mysql_real_query(c.Brut(), "START TRANSACTION", 17) != 0)
        c.Deconnecter();
}

bool EssayerConnexionMySQL(const QString& adresse, const QString& utilisateur, const QString& motDePasse,
                           bool tls, QString& erreur, QString* version) {
    erreur.clear();
    QByteArray hote, socket;
    unsigned int port = 0;
    const QString a = adresse.trimmed();
    if (a.startsWith(u'/')) {
        socket = QFile::encodeName(a);
        hote = "localhost";
    } else {
        QString h = a, p;
        if (a.startsWith(u'[')) { // [v6]:port
            const qsizetype fin = a.indexOf(u']');
            h = a.mid(1, fin - 1);
            if (fin > 0 && a.mid(fin + 1).startsWith(u':'))
                p = a.mid(fin + 2);
        } else if (a.count(u':') == 1) {
            h = a.section(u':', 0, 0);
            p = a.section(u':', 1);
        }
        if (!p.isEmpty()) {
            bool ok = false;
            port = p.toUInt(&ok);
            if (!ok || port == 0 || port > 65535) {
                erreur = QStringLiteral("Adresse de serveur invalide : ") + adresse;
                return false;
            }
        }
        if (h.isEmpty()) {
            erreur = QStringLiteral("Adresse de serveur invalide : ") + adresse;
            return false;
        }
        hote = h.toUtf8();
    }
    MYSQL* m = mysql_init(nullptr);
    if (!m) {
        erreur = QStringLiteral("Le client MySQL n'a pas pu être initialisé.");
        return false;
    }
    // A quick check: the servers' bounds, 5 s at most.
    AppliquerDelaisServeur(m, 5);
    if (tls) {
        const my_bool oui = 1;
        mysql_options(m, MYSQL_OPT_SSL_ENFORCE, &oui);
        mysql_options(m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &oui);
    }
    if (socket.isEmpty()) {
        const unsigned int protocole = MYSQL_PROTOCOL_TCP; // "localhost" with a port stays on TCP
        mysql_options(m, MYSQL_OPT_PROTOCOL, &protocole);
    }
    const QByteArray u = utilisateur.toUtf8(), mdp = motDePasse.toUtf8();
    const bool ok = mysql_real_connect(m, hote.constData(), u.constData(), mdp.constData(), nullptr, port,
                                       socket.isEmpty() ? nullptr : socket.constData(), 0) != nullptr;
    if (!ok)
        erreur = QString::fromUtf8(mysql_error(m));
    else if (version)
        *version = QString::fromUtf8(mysql_get_server_info(m));
    mysql_close(m);
    return ok;
}
