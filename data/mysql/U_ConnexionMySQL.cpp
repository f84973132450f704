#include "data/mysql/U_ConnexionMySQL.h"
#include "data/U_ZuvDALException.h"
#include "data/sql/U_AdaptationSQL.h"
#include "platform/Registre.h"
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <errmsg.h>
#include <mysql.h>
#include <poll.h>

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

QByteArray utf8(const QString& s) { return s.toUtf8(); }
QString depuisUtf8(const char* p) { return p ? QString::fromUtf8(p) : QString(); }

bool estLecture(const QString& sql) {
    const QString mot = PremierMot(sql);
    return mot == QStringLiteral("SELECT") || mot == QStringLiteral("SHOW");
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
        if (const auto* entier = std::get_if<qint32>(&v->donnee))
            n = *entier;
        else if (const auto* texte = std::get_if<QString>(&v->donnee))
            n = texte->trimmed().toLongLong();
        if (n >= 1 && n <= 86400)
            valeur = unsigned(n);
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

void TConnexionMySQL::Connecter() {
    if (mysql_)
        return;
    MYSQL* m = mysql_init(nullptr);
    if (!m)
        throw TZuvDALException(QStringLiteral("Connexion au serveur de données impossible : mémoire insuffisante !"));
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    AppliquerDelaisServeur(m);
    const my_bool non = 0;
    mysql_options(m, MYSQL_OPT_LOCAL_INFILE, &non);
    const QByteArray hote = utf8(Host.isEmpty() ? QStringLiteral("localhost") : Host), util = utf8(UserName),
                     mdp = utf8(Password), schema = utf8(DatabaseName);
    if (!mysql_real_connect(m, hote.constData(), util.constData(), mdp.constData(),
                            DatabaseName.isEmpty() ? nullptr : schema.constData(),
                            static_cast<unsigned>(Port == 0 ? 3306 : Port), nullptr, CLIENT_MULTI_RESULTS)) {
        const QString message = depuisUtf8(mysql_error(m));
        mysql_close(m);
        throw TZuvDALException(message);
    }
    mysql_ = m;
    ++connexions_;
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
    // The combined modes are taken off too (the server lists their parts beside them): set again,
    // they would bring back the modes refused.
    static const QStringList refuses = {
        QStringLiteral("ANSI_QUOTES"), QStringLiteral("NO_BACKSLASH_ESCAPES"), QStringLiteral("NO_ZERO_DATE"),
        QStringLiteral("NO_ZERO_IN_DATE"), QStringLiteral("ANSI"),        QStringLiteral("TRADITIONAL"),
        QStringLiteral("DB2"),          QStringLiteral("ORACLE"),        QStringLiteral("MSSQL"),
        QStringLiteral("POSTGRESQL"),   QStringLiteral("MAXDB")};
    QStringList gardes;
    for (const QString& brut : mode.split(u',', Qt::SkipEmptyParts)) {
        const QString m = brut.trimmed();
        const bool nom = !m.isEmpty() && std::all_of(m.cbegin(), m.cend(), [](QChar c) {
            return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
        });
        if (nom && !refuses.contains(m, Qt::CaseInsensitive))
            gardes << m;
    }
    return gardes.join(u',');
}

void TConnexionMySQL::Deconnecter() noexcept {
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

void ErreurTransactionInterrompue() {
    throw TZuvDALException(QStringLiteral("La connexion au serveur de données a été interrompue pendant le bloc "
                                          "transactionnel : tous ses ordres ont été annulés !"));
}

st_mysql* TConnexionMySQL::Handle() {
    if (mysql_ && Perdue()) {
        Deconnecter();
        ++reconnexions_;
    }
    // A new session would run the rest of an open transaction's statements outside it.
    if (SessionTransaction != 0 && (!mysql_ || connexions_ != SessionTransaction))
        ErreurTransactionInterrompue();
    Connecter();
    return mysql_;
}

void TConnexionMySQL::Erreur() {
    const unsigned code = mysql_ ? mysql_errno(mysql_) : 0;
    const QString message = mysql_ ? depuisUtf8(mysql_error(mysql_)) : QString();
    if (code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST)
        Deconnecter(); // the next statement reconnects
    throw TZuvDALException(message);
}

quint64 TConnexionMySQL::Executer(const QByteArray& sql) {
    for (int essai = 0;; ++essai) {
        MYSQL* h = Handle();
        if (mysql_real_query(h, sql.constData(), static_cast<unsigned long>(sql.size())) != 0) {
            const unsigned code = mysql_errno(h);
            // A read is run again once on a new connection when the old one was lost.
            if (essai == 0 && (code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST) &&
                estLecture(QString::fromUtf8(sql.left(64)))) {
                Deconnecter();
                ++reconnexions_;
                continue;
            }
            Erreur();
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
    MYSQL* h = Handle();
    if (mysql_real_query(h, sql.constData(), static_cast<unsigned long>(sql.size())) != 0)
        Erreur();
    MYSQL_RES* r = flux ? mysql_use_result(h) : mysql_store_result(h);
    if (!r && mysql_field_count(h) != 0)
        Erreur();
    return r;
}

QString TConnexionMySQL::Echapper(const QString& valeur) {
    const QByteArray source = utf8(valeur);
    QByteArray cible(source.size() * 2 + 1, Qt::Uninitialized);
    const unsigned long n = mysql_real_escape_string(Handle(), cible.data(), source.constData(),
                                                     static_cast<unsigned long>(source.size()));
    cible.truncate(qsizetype(n));
    return QString::fromUtf8(cible);
}
