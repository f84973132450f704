#include "data/mysql/U_ZuvMoteurMySQL.h"
#include "data/U_BlancsFinaux.h"
#include "data/U_ZuvDataSet.h"
#include "data/mysql/U_DialecteMySQL.h"
#include "data/sql/U_AdaptationSQL.h"
#include "data/sql/U_OutilsTexteSQL.h"
#include "foundation/U_JournalErreurs.h"
#include "platform/DateJour.h"
#include "platform/Monnaie.h"
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <thread>
#include <cmath>
#include <map>
#include <errmsg.h>
#include <mysql.h>
#include <poll.h>

namespace {

const QString kSeparateurLigne = QStringLiteral("£¤");

// ---------------------------------------------------------------------------------------------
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

// A connector result freed in every case.
struct Resultat {
    MYSQL_RES* r = nullptr;
    ~Resultat() { liberer(); }
    // Frees the result; done before a failed connection is closed, as the result refers to it.
    void liberer() {
        if (r)
            mysql_free_result(r);
        r = nullptr;
    }
};

bool estLecture(const QString& sql) {
    const QString mot = PremierMot(sql);
    return mot == QStringLiteral("SELECT") || mot == QStringLiteral("SHOW");
}

// ---------------------------------------------------------------------------------------------
// Conversion of the text of a value

[[noreturn]] void erreurValeur(const char* p, unsigned long n, const char* genre) {
    throw Exception(QStringLiteral("'%1' n'est pas une valeur %2 correcte")
                        .arg(QString::fromUtf8(p, qsizetype(n)), QString::fromUtf8(genre)));
}

qint64 lireEntier(const char* p, unsigned long n) {
    qint64 v = 0;
    const char* fin = p + n;
    const char* debut = (n > 0 && *p == '+') ? p + 1 : p;
    auto [ptr, ec] = std::from_chars(debut, fin, v);
    if (ec != std::errc() || ptr != fin || n == 0) {
        // An unsigned 64-bit value above the signed range keeps its bits.
        quint64 u = 0;
        auto [ptr2, ec2] = std::from_chars(debut, fin, u);
        if (ec2 != std::errc() || ptr2 != fin || n == 0)
            erreurValeur(p, n, "entière");
        v = qint64(u);
    }
    return v;
}

double lireReel(const char* p, unsigned long n) {
    double v = 0;
    const char* fin = p + n;
    const char* debut = (n > 0 && *p == '+') ? p + 1 : p;
    auto [ptr, ec] = std::from_chars(debut, fin, v);
    if (ec != std::errc() || ptr != fin || n == 0)
        erreurValeur(p, n, "en virgule flottante");
    return v;
}

// Decimal text to ten-thousandths, exactly (digits beyond the fourth rounded half away from zero).
qint64 lireMonnaie(const char* p, unsigned long n) {
    unsigned long i = 0;
    bool negatif = false;
    if (i < n && (p[i] == '-' || p[i] == '+'))
        negatif = p[i++] == '-';
    qint64 entier = 0;
    int chiffres = 0, decimales = 0;
    qint64 fraction = 0;
    bool arrondir = false;
    for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i, ++chiffres) {
        if (entier > (INT64_MAX / 10000 - 9) / 10)
            erreurValeur(p, n, "monétaire");
        entier = entier * 10 + (p[i] - '0');
    }
    if (i < n && p[i] == '.') {
        for (++i; i < n && p[i] >= '0' && p[i] <= '9'; ++i, ++chiffres) {
            if (decimales < 4) {
                fraction = fraction * 10 + (p[i] - '0');
                ++decimales;
            } else if (decimales++ == 4) {
                arrondir = p[i] >= '5';
            }
        }
    }
    if (i != n || chiffres == 0) {
        // Scientific notation and other forms: through a double.
        const double d = lireReel(p, n);
        return Monnaie::depuisDouble(d, Arrondi::AuPlusProcheLoinDeZero).dixMilliemes();
    }
    for (int k = std::min(decimales, 4); k < 4; ++k)
        fraction *= 10;
    qint64 v = entier * 10000 + fraction + (arrondir ? 1 : 0);
    return negatif ? -v : v;
}

int lireNombre(const char*& p, const char* fin) {
    int v = 0;
    bool un = false;
    while (p < fin && *p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        un = true;
    }
    if (!un)
        throw Exception(QString());
    return v;
}

// "hh:mm:ss[.ffffff]" as a fraction of a day (negative and long durations allowed).
double lireHeure(const char* p, const char* fin) {
    bool negatif = false;
    if (p < fin && *p == '-') {
        negatif = true;
        ++p;
    }
    const int h = lireNombre(p, fin);
    int m = 0, s = 0;
    double f = 0;
    if (p < fin && *p == ':') {
        ++p;
        m = lireNombre(p, fin);
        if (p < fin && *p == ':') {
            ++p;
            s = lireNombre(p, fin);
        }
    }
    if (p < fin && *p == '.') {
        const char* debut = p;
        ++p;
        while (p < fin && *p >= '0' && *p <= '9')
            ++p;
        f = lireReel(debut, static_cast<unsigned long>(p - debut));
    }
    if (p != fin)
        throw Exception(QString());
    const double jour = (h * 3600.0 + m * 60.0 + s + f) / 86400.0;
    return negatif ? -jour : jour;
}

// A date text of the server ("yyyy-mm-dd[ hh:mm:ss]", "hh:mm:ss") as a day number: a zero date
// gives its time alone (0 without time).
double lireDateHeure(const char* p, unsigned long n) {
    const char* fin = p + n;
    const char* blanc = std::find(p, fin, ' ');
    const char* tiret = std::find(p, blanc, '-');
    try {
        if (tiret == blanc || (tiret == p && std::find(p + 1, blanc, '-') == blanc))
            return lireHeure(p, fin); // a time alone
        const char* q = p;
        const int a = lireNombre(q, blanc);
        if (q >= blanc || *q++ != '-')
            throw Exception(QString());
        const int b = lireNombre(q, blanc);
        if (q >= blanc || *q++ != '-')
            throw Exception(QString());
        const int c = lireNombre(q, blanc);
        if (q != blanc)
            throw Exception(QString());
        // The first "-" at position 3 or less: day-month-year, else year-month-day.
        const bool jourDAbord = (tiret - p) + 1 <= 3;
        const int jour = jourDAbord ? a : c, mois = b, annee = jourDAbord ? c : a;
        const double heure = blanc < fin ? lireHeure(blanc + 1, fin) : 0.0;
        if (jour == 0 && mois == 0 && annee == 0)
            return heure;
        const QDate date(annee, mois, jour);
        if (!date.isValid())
            throw Exception(QString());
        const double j = DateEnJour(date);
        return j >= 0 ? j + heure : j - heure;
    } catch (const Exception&) {
        erreurValeur(p, n, "de date et heure");
    }
}

// The final-blank rule for a text value of a field.
bool rogner(const TZuvDataSet&, const TField& f) { return BlancsFinauxRetires(f); }
void rognerDroite(QString& s) { s = SansBlancsFinaux(s); }

bool typeEntier(enum_field_types t) {
    switch (t) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        return true;
    default:
        return false;
    }
}
bool typeDate(enum_field_types t) {
    return t == MYSQL_TYPE_DATE || t == MYSQL_TYPE_NEWDATE || t == MYSQL_TYPE_DATETIME || t == MYSQL_TYPE_TIMESTAMP ||
           t == MYSQL_TYPE_TIME;
}
bool typeBlob(enum_field_types t) {
    return t == MYSQL_TYPE_TINY_BLOB || t == MYSQL_TYPE_MEDIUM_BLOB || t == MYSQL_TYPE_LONG_BLOB ||
           t == MYSQL_TYPE_BLOB;
}

// The dataset field type of a result column.
TFieldType typeChamp(const MYSQL_FIELD& c, TZuvDataBase* base, int& taille) {
    taille = 0;
    const QString nom = QString::fromUtf8(c.name);
    if (typeEntier(c.type) || c.type == MYSQL_TYPE_BIT) {
        if ((c.type == MYSQL_TYPE_BIT && c.length == 1) || (base && base->ChampBoolean(nom)))
            return ftBoolean;
        if (c.type == MYSQL_TYPE_LONGLONG || c.type == MYSQL_TYPE_BIT ||
            (c.type == MYSQL_TYPE_LONG && (c.flags & UNSIGNED_FLAG)))
            return ftLargeint;
        return ftInteger;
    }
    switch (c.type) {
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return c.decimals <= 4 ? ftCurrency : ftFloat; // amounts stay exact
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return ftFloat;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return ftDateTime;
    case MYSQL_TYPE_TIME:
        return ftTime;
    default:
        break;
    }
    const bool binaire = c.charsetnr == 63;
    if (typeBlob(c.type) || c.type == MYSQL_TYPE_JSON || c.type == MYSQL_TYPE_GEOMETRY)
        return binaire ? ftBlob : ftWideMemo;
    if (binaire)
        return ftBlob;
    unsigned maxOctets = 1;
    if (const MARIADB_CHARSET_INFO* cs = mariadb_get_charset_by_nr(c.charsetnr))
        maxOctets = std::max(1u, cs->char_maxlen);
    taille = int(c.length / maxOctets);
    return taille == 0 ? ftWideMemo : ftString;
}

// One column of a load: the dataset field and the result column it takes its value from.
struct Colonne {
    TField* champ;
    int source;
    TFieldType type;
    bool rogner;
};

void convertir(const char* p, unsigned long n, const Colonne& c, TValeurChamp& v) {
    v.nul = false;
    switch (c.type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        v.i = lireEntier(p, n);
        break;
    case ftBoolean:
        v.i = lireEntier(p, n) != 0 ? 1 : 0;
        break;
    case ftFloat:
        v.d = lireReel(p, n);
        break;
    case ftCurrency:
        v.i = lireMonnaie(p, n);
        break;
    case ftDate:
    case ftTime:
    case ftDateTime:
        v.d = lireDateHeure(p, n);
        break;
    case ftBlob:
        v.b = QByteArray(p, qsizetype(n));
        break;
    default:
        v.s = QString::fromUtf8(p, qsizetype(n));
        if (c.rogner)
            rognerDroite(v.s);
        break;
    }
}

// The value of a BIT column (big-endian bytes) as text, so that the usual conversions apply.
QByteArray texteBit(const char* p, unsigned long n) {
    quint64 v = 0;
    for (unsigned long i = 0; i < n; ++i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return QByteArray::number(v);
}

// The rows of a result one after the other. A streamed result is read from the server by a
// thread of its own, in blocks, while the caller converts the rows already received: the load then
// takes about as long as the server takes to send the rows. The caller holds the connection's
// lock for the whole reading.
class LecteurLignes {
public:
    LecteurLignes(MYSQL_RES* r, unsigned nbColonnes, bool parallele)
        : r_(r), nb_(nbColonnes), valeurs_(nbColonnes), longueurs_(nbColonnes) {
        if (parallele)
            fil_ = std::thread([this] { lire(); });
    }
    ~LecteurLignes() { arreter(); }
    LecteurLignes(const LecteurLignes&) = delete;
    LecteurLignes& operator=(const LecteurLignes&) = delete;

    bool suivante() {
        if (!fil_.joinable() && !courant_) {
            MYSQL_ROW ligne = mysql_fetch_row(r_);
            if (!ligne)
                return false;
            const unsigned long* l = mysql_fetch_lengths(r_);
            for (unsigned i = 0; i < nb_; ++i) {
                valeurs_[i] = ligne[i];
                longueurs_[i] = l[i];
            }
            return true;
        }
        if (!courant_ || ++ligne_ >= courant_->lignes) {
            std::unique_lock verrou(m_);
            cv_.wait(verrou, [this] { return !file_.empty() || fin_; });
            if (file_.empty()) {
                courant_.reset();
                if (echecMemoire_)
                    throw std::bad_alloc();
                return false;
            }
            courant_ = std::move(file_.front());
            file_.pop_front();
            ligne_ = 0;
            verrou.unlock();
            cv_.notify_all();
        }
        const size_t base = size_t(ligne_) * nb_;
        for (unsigned i = 0; i < nb_; ++i) {
            const qint64 position = courant_->positions[base + i];
            valeurs_[i] = position < 0 ? nullptr : courant_->octets.data() + position;
            longueurs_[i] = courant_->longueurs[base + i];
        }
        return true;
    }
    const char* valeur(int i) const { return valeurs_[size_t(i)]; }
    unsigned long longueur(int i) const { return longueurs_[size_t(i)]; }
    // Stops the reading thread and waits for it.
    void arreter() {
        if (!fil_.joinable())
            return;
        {
            std::lock_guard verrou(m_);
            arret_ = true;
        }
        cv_.notify_all();
        fil_.join();
    }

private:
    struct Bloc {
        std::vector<char> octets;
        std::vector<qint64> positions; // per value: its place in octets, -1 for null
        std::vector<unsigned long> longueurs;
        int lignes = 0;
    };
    static constexpr int kLignesParBloc = 2048;
    static constexpr size_t kBlocsEnAttente = 8;

    void lire() {
        try {
            for (;;) {
                auto bloc = std::make_unique<Bloc>();
                bloc->octets.reserve(64 * 1024);
                bloc->positions.reserve(size_t(kLignesParBloc) * nb_);
                bloc->longueurs.reserve(size_t(kLignesParBloc) * nb_);
                bool fini = false;
                while (bloc->lignes < kLignesParBloc) {
                    MYSQL_ROW ligne = mysql_fetch_row(r_);
                    if (!ligne) {
                        fini = true;
                        break;
                    }
                    const unsigned long* l = mysql_fetch_lengths(r_);
                    for (unsigned i = 0; i < nb_; ++i) {
                        if (ligne[i]) {
                            bloc->positions.push_back(qint64(bloc->octets.size()));
                            bloc->octets.insert(bloc->octets.end(), ligne[i], ligne[i] + l[i]);
                        } else {
                            bloc->positions.push_back(-1);
                        }
                        bloc->longueurs.push_back(ligne[i] ? l[i] : 0);
                    }
                    ++bloc->lignes;
                }
                std::unique_lock verrou(m_);
                cv_.wait(verrou, [this] { return file_.size() < kBlocsEnAttente || arret_; });
                if (arret_)
                    return;
                if (bloc->lignes > 0)
                    file_.push_back(std::move(bloc));
                fin_ = fini;
                verrou.unlock();
                cv_.notify_all();
                if (fini)
                    return;
            }
        } catch (...) {
            std::lock_guard verrou(m_);
            echecMemoire_ = true;
            fin_ = true;
        }
        cv_.notify_all();
    }

    MYSQL_RES* r_;
    unsigned nb_;
    std::vector<const char*> valeurs_;
    std::vector<unsigned long> longueurs_;
    std::thread fil_;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::unique_ptr<Bloc>> file_;
    bool fin_ = false, arret_ = false, echecMemoire_ = false;
    std::unique_ptr<Bloc> courant_;
    int ligne_ = 0;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// TConnexionMySQL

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
    const unsigned int delai = 30;
    mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &delai);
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
    // Literals are escaped with backslashes: a session that would read them literally is set back.
    if (mysql_->server_status & SERVER_STATUS_NO_BACKSLASH_ESCAPES) {
        try {
            Executer("SET SESSION sql_mode = TRIM(BOTH ',' FROM REPLACE(REPLACE(CONCAT(',', @@SESSION.sql_mode, ','), "
                     "',NO_BACKSLASH_ESCAPES,', ','), ',,', ','))");
        } catch (...) {
            Deconnecter();
            throw;
        }
    }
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

st_mysql* TConnexionMySQL::Handle() {
    if (mysql_ && Perdue()) {
        Deconnecter();
        ++reconnexions_;
    }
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
        Resultat r{mysql_store_result(h)};
        if (r.r)
            return mysql_num_rows(r.r);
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

int TDataSetReferenceMySQL::IndexChamp(const QString& nom) const {
    for (size_t i = 0; i < Champs.size(); ++i)
        if (QString::fromUtf8(Champs[i]).compare(nom, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// ---------------------------------------------------------------------------------------------
// TZuvMoteurMySQL

TZuvMoteurMySQL::TZuvMoteurMySQL() : TZuvDAL(ClasseMoteur(TGenreMoteur::MySQL)) { NbEnregLecture = 50; }

TZuvMoteurMySQL::~TZuvMoteurMySQL() {
    try {
        FermerConnexion();
    } catch (...) {
        // Already written to the error log by the exception.
    }
    if (ZuvDataBaseReliee && ZuvDataBaseReliee->Moteur() == this)
        ZuvDataBaseReliee->SetMoteur(nullptr);
}

// A setting goes to the connection object this engine created (the next statement connects with
// it); an engine using another's connection leaves that connection alone and gets its own.
template <class T> void TZuvMoteurMySQL::Changer(T& membre, const T& valeur, T TConnexionMySQL::*champ) {
    membre = valeur;
    if (!connexion_ || connexion_.get()->*champ == valeur)
        return;
    if (!createur_) {
        connexion_.reset();
        return;
    }
    auto verrou = Verrouiller();
    connexion_.get()->*champ = valeur;
    connexion_->Deconnecter();
}

void TZuvMoteurMySQL::SetNomUtilisateur(const QString& v) { Changer(nomUtilisateur_, v, &TConnexionMySQL::UserName); }
void TZuvMoteurMySQL::SetMotDePasse(const QString& v) { Changer(motDePasse_, v, &TConnexionMySQL::Password); }
void TZuvMoteurMySQL::SetNomBaseDeDonnees(const QString& v) {
    Changer(nomBaseDeDonnees_, v, &TConnexionMySQL::DatabaseName);
}
void TZuvMoteurMySQL::SetHost(const QString& v) { Changer(host_, v, &TConnexionMySQL::Host); }
void TZuvMoteurMySQL::SetPort(int v) { Changer(port_, v, &TConnexionMySQL::Port); }

TConnexionMySQL& TZuvMoteurMySQL::MySQLDataBase() {
    if (!connexion_ || connexion_->DatabaseName.compare(nomBaseDeDonnees_, Qt::CaseInsensitive) != 0) {
        auto c = std::make_shared<TConnexionMySQL>();
        c->UserName = nomUtilisateur_;
        c->Password = motDePasse_;
        c->Host = host_;
        c->Port = port_ == 0 ? 3306 : port_;
        c->DatabaseName = nomBaseDeDonnees_;
        connexion_ = std::move(c);
        createur_ = true;
        VerrouConnexionMySQL(connexion_.get());
    }
    return *connexion_;
}

std::unique_lock<std::recursive_mutex> TZuvMoteurMySQL::Verrouiller() {
    return std::unique_lock<std::recursive_mutex>(VerrouConnexionMySQL(&MySQLDataBase()));
}

template <class F> auto TZuvMoteurMySQL::SansSchema(F&& executer) {
    TConnexionMySQL& c = MySQLDataBase();
    const QString schema = c.DatabaseName;
    const bool connecte = c.Connected();
    // A new session would end the block's open transaction: the statement runs on this one.
    if (schema.isEmpty() || (transactionOuverte_ && connecte))
        return executer(c);
    auto restaurer = [&] {
        c.Deconnecter();
        c.DatabaseName = schema;
        if (connecte)
            c.Connecter();
    };
    c.Deconnecter();
    c.DatabaseName.clear();
    try {
        if (connecte)
            c.Connecter();
        auto resultat = executer(c);
        restaurer();
        return resultat;
    } catch (...) {
        try {
            restaurer();
        } catch (...) {
            // The first error is the one reported.
        }
        throw;
    }
}

void TZuvMoteurMySQL::ParametrerCreation(const QString& cheminBase, const QString& mdp, const QString& nomBase,
                                         const QString&, const QString& user) {
    SetMotDePasse(mdp);
    const qsizetype deuxPoints = cheminBase.indexOf(u':');
    SetHost(deuxPoints < 0 ? cheminBase.trimmed() : cheminBase.left(deuxPoints).trimmed());
    if (deuxPoints >= 0) {
        bool ok = false;
        const int port = cheminBase.mid(deuxPoints + 1).trimmed().toInt(&ok);
        if (ok)
            SetPort(port);
    }
    SetNomBaseDeDonnees(QFileInfo(QString(nomBase).replace(u'\\', u'/')).completeBaseName());
    SetNomUtilisateur(user);
}

void TZuvMoteurMySQL::PartagerConnexion(TZuvDAL& reference) {
    auto* autre = dynamic_cast<TZuvMoteurMySQL*>(&reference);
    if (!autre || autre == this)
        return;
    TConnexionMySQL& c = autre->MySQLDataBase();
    connexion_ = autre->connexion_;
    createur_ = false;
    nomUtilisateur_ = c.UserName;
    motDePasse_ = c.Password;
    host_ = c.Host;
    port_ = c.Port;
    nomBaseDeDonnees_ = c.DatabaseName;
}

int TZuvMoteurMySQL::Executer(const QString& requete) {
    Tracer(QStringLiteral("TZuvMoteurMySQL.Executer"), requete);
    QString sql = requete;
    AdapterRequete(sql);
    auto verrou = Verrouiller();
    return SansSchema([&](TConnexionMySQL& c) { return int(c.Executer(utf8(sql))); });
}

int TZuvMoteurMySQL::Executer(const QString& requete, QStringList& liste) {
    Tracer(QStringLiteral("TZuvMoteurMySQL.Executer"), requete);
    QString sql = requete;
    AdapterRequete(sql);
    auto verrou = Verrouiller();
    return SansSchema([&](TConnexionMySQL& c) {
        Resultat r{c.Interroger(utf8(sql), true)};
        if (!r.r)
            return 0;
        const unsigned nb = mysql_num_fields(r.r);
        int lignes = 0;
        while (MYSQL_ROW ligne = mysql_fetch_row(r.r)) {
            const unsigned long* longueurs = mysql_fetch_lengths(r.r);
            QString texteLigne;
            for (unsigned i = 0; i < nb; ++i) {
                if (i > 0)
                    texteLigne += kSeparateurLigne;
                if (ligne[i])
                    texteLigne += QString::fromUtf8(ligne[i], qsizetype(longueurs[i]));
            }
            liste << texteLigne;
            ++lignes;
        }
        if (mysql_errno(c.Brut()) != 0) {
            r.liberer();
            c.Erreur();
        }
        return lignes;
    });
}

namespace {

// One row of a streamed result.
struct TLigneMySQL : TLigneLue {
    MYSQL_ROW ligne = nullptr;
    const unsigned long* longueurs = nullptr;
    int nb = 0;
    std::vector<bool> rogner; // per column: its texts lose their final blanks, as in a load
    QByteArrayView octets(int i) const {
        const QByteArrayView v(ligne[i], qsizetype(longueurs[i]));
        return rogner[size_t(i)] ? SansBlancsFinaux(v) : v;
    }
    int NbColonnes() const override { return nb; }
    bool EstNul(int i) const override { return ligne[i] == nullptr; }
    QString Texte(int i) const override { return ligne[i] ? QString::fromUtf8(octets(i)) : QString(); }
    QString TexteStocke(int i) const override {
        return ligne[i] ? QString::fromUtf8(ligne[i], qsizetype(longueurs[i])) : QString();
    }
    bool Utf8(int i, QByteArrayView& valeur) const override {
        if (!ligne[i])
            return false;
        valeur = octets(i);
        return true;
    }
    bool Entier(int i, qint64& v) const override {
        // Plain digits convert straight from the row; anything else as its text would.
        const char* debut = ligne[i];
        const char* fin = debut ? debut + longueurs[i] : nullptr;
        if (debut && debut != fin && *debut != '+' && *debut != ' ') {
            // up to 18 digits (the usual case) cannot overflow: read in one pass
            const bool negatif = *debut == '-';
            const char* c = debut + negatif;
            if (c != fin && fin - c <= 18) {
                quint64 n = 0;
                for (; c != fin && unsigned(*c - '0') <= 9; ++c)
                    n = n * 10 + unsigned(*c - '0');
                if (c == fin) {
                    v = negatif ? -qint64(n) : qint64(n);
                    return true;
                }
            }
            long long n = 0;
            const auto [p, erreur] = std::from_chars(debut, fin, n);
            if (erreur == std::errc() && p == fin) {
                v = n;
                return true;
            }
        }
        return TLigneLue::Entier(i, v);
    }
};

} // namespace

void TZuvMoteurMySQL::ParcourirRequete(const QString& requete, const std::function<void(const TLigneLue&)>& surLigne) {
    Tracer(QStringLiteral("TZuvMoteurMySQL.ParcourirRequete"), requete);
    QString sql = requete;
    AdapterRequete(sql);
    auto verrou = Verrouiller();
    TConnexionMySQL& c = MySQLDataBase();
    // The rows stream from the server: none is kept once handed over.
    Resultat r{c.Interroger(utf8(sql), true)};
    if (!r.r)
        throw TZuvDALException(QStringLiteral("Ordre SQL non reconnu !"));
    TLigneMySQL l;
    l.nb = int(mysql_num_fields(r.r));
    // The fields a load would make for the columns.
    const MYSQL_FIELD* champs = mysql_fetch_fields(r.r);
    for (int i = 0; i < l.nb; ++i) {
        int taille = 0;
        const TFieldType type = typeChamp(champs[i], nullptr, taille);
        l.rogner.push_back(BlancsFinauxRetires(type, taille));
    }
    while ((l.ligne = mysql_fetch_row(r.r))) {
        l.longueurs = mysql_fetch_lengths(r.r);
        surLigne(l);
    }
    if (mysql_errno(c.Brut()) != 0) {
        r.liberer();
        c.Erreur();
    }
}

void TZuvMoteurMySQL::AdapterRequete(QString& requete) { AdapterRequeteMySQL(requete, true, GestionCaractereEchappement); }

void TZuvMoteurMySQL::AdapterRequeteGeneree(QString& requete) { AdapterRequeteGenereeMySQL(requete); }

QString TZuvMoteurMySQL::ValeurDateHeure(double dateHeure, int annee, int mois, int jour) {
    // The time of the day number's fraction (to the nearest millisecond).
    const double fraction = std::fabs(dateHeure - std::trunc(dateHeure));
    const QTime t = QTime::fromMSecsSinceStartOfDay(int(std::min(86399999.0, std::round(fraction * 86400000.0))));
    if (annee == 0 && mois == 0 && jour == 0) {
        if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
            return QStringLiteral("DATE(0-0-0)");
        return QStringLiteral("'0-0-0 %1:%2:%3'").arg(t.hour()).arg(t.minute()).arg(t.second());
    }
    return QStringLiteral("TIMESTAMP('%1-%2-%3 %4:%5:%6')")
        .arg(annee)
        .arg(mois)
        .arg(jour)
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second());
}

namespace {

// The session of a block's transaction ended before its end: the server rolled it back.
[[noreturn]] void TransactionInterrompue() {
    throw TZuvDALException(QStringLiteral("La connexion au serveur de données a été interrompue pendant le bloc "
                                          "transactionnel : tous ses ordres ont été annulés !"));
}

} // namespace

void TZuvMoteurMySQL::DebutBlocTransactionnel() {
    Tracer(QStringLiteral("TZuvMoteurMySQL.DebutBlocTransactionnel"));
    ActiverBlocTransactionnel();
    blocEchoue_ = false;
}

void TZuvMoteurMySQL::FinBlocTransactionnel() {
    Tracer(QStringLiteral("TZuvMoteurMySQL.FinBlocTransactionnel"));
    struct Fin {
        TZuvMoteurMySQL& m;
        ~Fin() {
            m.AnnulerTransactionServeur(); // left open only by a failure
            m.blocEchoue_ = false;
            m.DesactiverBlocTransactionnel();
        }
    } fin{*this};
    if (blocEchoue_) {
        listeTransactions_.clear();
        throw TZuvDALException(QStringLiteral("Le bloc transactionnel n'a pas été enregistré : un de ses ordres a échoué "
                                              "et tous ont été annulés !"));
    }
    while (!listeTransactions_.isEmpty())
        EnvoyerBloc(true);
    if (transactionOuverte_) {
        // The last batch went when it filled: only the commit is left.
        auto verrou = Verrouiller();
        TConnexionMySQL& c = MySQLDataBase();
        if (!c.Connected() || c.NbConnexions() != sessionTransaction_) {
            transactionOuverte_ = false;
            TransactionInterrompue();
        }
        if (mysql_real_query(c.Brut(), "COMMIT", 6) != 0)
            c.Erreur(); // the guard above rolls back what the server kept
        transactionOuverte_ = false;
    }
}

void TZuvMoteurMySQL::AnnulerBlocTransactionnel() noexcept {
    AnnulerTransactionServeur();
    listeTransactions_.clear();
    blocEchoue_ = false;
    DesactiverBlocTransactionnel();
}

void TZuvMoteurMySQL::AnnulerTransactionServeur() noexcept {
    if (!transactionOuverte_)
        return;
    transactionOuverte_ = false;
    // A session that ended took its transaction with it.
    if (connexion_ && connexion_->Connected() && connexion_->NbConnexions() == sessionTransaction_) {
        std::lock_guard verrou(VerrouConnexionMySQL(connexion_.get()));
        if (mysql_real_query(connexion_->Brut(), "ROLLBACK", 8) != 0)
            connexion_->Deconnecter(); // the server drops the transaction with the session
    }
}

QString TZuvMoteurMySQL::NomMoteur() const { return QStringLiteral("MySQL"); }

void TZuvMoteurMySQL::Rafraichir() {
    if (!connexion_)
        return;
    auto verrou = Verrouiller();
    connexion_->Deconnecter();
    connexion_->Connecter();
}

void TZuvMoteurMySQL::OuvrirConnexion() {
    if (!connexion_) {
        MySQLDataBase().Connecter();
        return;
    }
    if (connexion_->Connected()) {
        if (!ZuvDataBaseReliee || ZuvDataBaseReliee->ZuvDataSetsRelies().isEmpty())
            FermerConnexion();
        return;
    }
    // A connection object that is not connected: connecting now reports a failure at opening.
    auto verrou = Verrouiller();
    MySQLDataBase().Connecter();
}

void TZuvMoteurMySQL::FermerConnexion() {
    AnnulerTransactionServeur();
    if (createur_ && connexion_) {
        connexion_.reset(); // the connection and its lock go with the last engine using it
        createur_ = false;
    }
    if (!listeTransactions_.isEmpty()) {
        const qsizetype n = listeTransactions_.size();
        listeTransactions_.clear(); // reported once
        const QString base = ZuvDataBaseReliee ? ZuvDataBaseReliee->DatabaseName() : nomBaseDeDonnees_;
        throw TZuvDALException(
            QStringLiteral("%1 - %2 transactions n'ont pas été envoyées au serveur de données !").arg(base).arg(n));
    }
}

void TZuvMoteurMySQL::CreerTable(bool, TZuvDataSet&, TZuvDataSet&) {
    throw TZuvDALException(QStringLiteral("Il n'est pas possible de créer une table avec le moteur web service !"));
}

void TZuvMoteurMySQL::DetruireTable(TZuvDataSet& dataSet) {
    Tracer(QStringLiteral("TZuvMoteurMySQL.DetruireTable"));
    const QString table = dataSet.NomTable(false);
    QStringList tables;
    ObtenirListeTables(tables);
    if (!tables.contains(table, Qt::CaseInsensitive))
        return;
    ExecuterModification(QStringLiteral("DROP TABLE ") + NomTableMotReserve(table));
    if (ZuvDataBaseReliee)
        ZuvDataBaseReliee->SupprimerTableIndexEnCache(table);
}

void TZuvMoteurMySQL::OuvrirTable(TZuvDataSet& dataSet) {
    Tracer(QStringLiteral("TZuvMoteurMySQL.OuvrirTable"));
    const bool creerChamps = !dataSet.Active() && dataSet.FieldCount() == 0 && dataSet.FieldDefs.empty();
    ExecuterSQL(&dataSet, RequeteSelect(dataSet, QString(), true), creerChamps, false, false, false);
}

void TZuvMoteurMySQL::ViderTable(const QString& table) {
    ExecuterModification(QStringLiteral("DELETE FROM ") + NomTableMotReserve(table));
}

TZuvDAL* TZuvMoteurMySQL::Compagnon() const {
    return BlocSynchronisationActif() && ZuvDatabaseSynchro ? ZuvDatabaseSynchro->Moteur() : nullptr;
}

// Statements the layer generates hold values already escaped for MySQL: they are never rewritten.
void TZuvMoteurMySQL::Ajouter(TZuvDataSet& dataSet, const QVariantList& valeurChamps) {
    Tracer(QStringLiteral("TZuvMoteurMySQL.Ajouter"));
    if (TZuvDAL* compagnon = Compagnon()) {
        compagnon->EnvoyerRequeteInsert(dataSet, valeurChamps);
        SynchroEffectuee = true;
    }
    ExecuterSQLInterne(&dataSet, RequeteInsert(dataSet, valeurChamps), false, false);
}

void TZuvMoteurMySQL::Modifier(TZuvDataSet& dataSet, const QString& champsModifies,
                               QStringList& champsClePrimaireModifies, const QVariantList& valeurChamps) {
    Tracer(QStringLiteral("TZuvMoteurMySQL.Modifier"));
    if (TZuvDAL* compagnon = Compagnon()) {
        compagnon->EnvoyerRequeteUpdate(dataSet, champsModifies, champsClePrimaireModifies, valeurChamps);
        SynchroEffectuee = true;
    }
    ExecuterSQLInterne(&dataSet, RequeteUpdate(dataSet, champsModifies, valeurChamps, champsClePrimaireModifies),
                       false, false);
}

void TZuvMoteurMySQL::Supprimer(TZuvDataSet& dataSet) {
    Tracer(QStringLiteral("TZuvMoteurMySQL.Supprimer"));
    if (TZuvDAL* compagnon = Compagnon()) {
        compagnon->EnvoyerRequeteDelete(dataSet);
        SynchroEffectuee = true;
    }
    ExecuterSQLInterne(&dataSet, RequeteDelete(dataSet), false, false);
}

namespace {

// The statements of a text (MySQL form), split at the semicolons outside literals, each trimmed;
// empty ones dropped. A compound statement (BEGIN ... END) stays whole.
QStringList OrdresSepares(const QString& texte) {
    QStringList ordres;
    if (!texte.contains(u';'))
        return {texte};
    const std::vector<bool> masque = OutilsTexteSQL::MasqueLitteraux(texte, TFormeLitteraux::MySQL);
    if (OutilsTexteSQL::ChercherHorsLitteraux(texte, u"BEGIN", masque, 0, Qt::CaseInsensitive, true) >= 0)
        return {texte};
    qsizetype debut = 0;
    for (qsizetype i = 0; i <= texte.size(); ++i) {
        if (i < texte.size() && (texte[i] != u';' || masque[size_t(i)]))
            continue;
        const QString ordre = OutilsTexteSQL::Rogner(QStringView(texte).mid(debut, i - debut));
        if (!ordre.isEmpty())
            ordres << ordre;
        debut = i + 1;
    }
    return ordres;
}

} // namespace

void TZuvMoteurMySQL::EnvoyerRequete(const QString& requete) {
    Tracer(QStringLiteral("TZuvMoteurMySQL.EnvoyerRequete"), requete);
    QString sql = requete;
    AdapterRequete(sql);
    if (BlocTransactionnelActif())
        AjouterTransaction(sql);
    else
        ExecuterTexte(sql);
}

void TZuvMoteurMySQL::EnvoyerRequeteSansAdaptation(const QString& requete) {
    Tracer(QStringLiteral("TZuvMoteurMySQL.EnvoyerRequete"), requete);
    QString sql = requete;
    AdapterRequeteMySQL(sql, false, GestionCaractereEchappement);
    if (BlocTransactionnelActif())
        AjouterTransaction(sql);
    else
        ExecuterTexte(sql);
}

void TZuvMoteurMySQL::ExecuterTexte(const QString& requete) {
    // Several statements (a statement batch's group) travel as one multi-statement request, in
    // one transaction: a failing statement leaves none of the group applied on InnoDB tables.
    const QStringList ordres = OrdresSepares(requete);
    if (ordres.size() > 1)
        ExecuterLot(ordres);
    else
        ExecuterModification(requete);
}

void TZuvMoteurMySQL::AjouterTransaction(const QString& requete) {
    if (blocEchoue_)
        return; // the block was rolled back: its end reports it
    listeTransactions_.append(requete);
    if (listeTransactions_.size() >= NbOrdresParLot)
        EnvoyerBloc();
}

void TZuvMoteurMySQL::ExecuterModification(const QString& requete) {
    auto verrou = Verrouiller();
    TConnexionMySQL& c = MySQLDataBase();
    lignesAffectees_ = -1;
    lignesAffectees_ = int(c.Executer(utf8(requete)));
    dernierAutoInc_ = c.DernierId;
}

void TZuvMoteurMySQL::ExecuterSQL(TZuvDataSet* dataSet, const QString& requete, bool creerChampsPersistants,
                                  bool forcerAdapterRequete, bool, bool) {
    const bool adapter = (dataSet && !dataSet->EstTable() && !dataSet->RequeteModifiable()) || forcerAdapterRequete;
    ExecuterSQLInterne(dataSet, requete, creerChampsPersistants, adapter);
}

void TZuvMoteurMySQL::ExecuterSQLInterne(TZuvDataSet* dataSet, const QString& requete, bool creerChampsPersistants,
                                         bool adapter) {
    auto verrou = Verrouiller();
    QString sql = requete.trimmed();
    Tracer(QStringLiteral("TZuvMoteurMySQL.ExecuterSQL"), sql);
    const QString mot = PremierMot(sql);
    const bool lecture = mot == QStringLiteral("SELECT") || mot == QStringLiteral("SHOW");
    if (TZuvDAL* compagnon = Compagnon(); compagnon && !lecture && !SynchroEffectuee)
        compagnon->EnvoyerRequete(sql);
    SynchroEffectuee = false;
    if (adapter)
        AdapterRequete(sql);
    requeteCourante_ = sql;
    Tracer(QStringLiteral("TZuvMoteurMySQL.ExecuterSQL (adaptée au moteur)"), sql);

    if (lecture) {
        if (dataSet)
            AlimenterDataSetSansEvenements(*dataSet, creerChampsPersistants);
        else
            MySQLDataBase().Executer(utf8(sql));
        return;
    }
    TField* champAutoInc = nullptr;
    if (mot == QStringLiteral("INSERT") && dataSet && !dataSet->ChampAutoInc.isEmpty() && dataSet->Active())
        champAutoInc = dataSet->FindField(dataSet->ChampAutoInc);
    if (BlocTransactionnelActif()) {
        if (champAutoInc && !ChampAutoAIgnorer)
            throw TZuvDALException(
                QStringLiteral("Impossible d'obtenir un champ auto-incrémenté quand le bloc transactionnel est actif !"));
        verrou.unlock();
        lignesAffectees_ = -1;
        AjouterTransaction(sql);
        return;
    }
    if (mot == QStringLiteral("INSERT")) {
        ExecuterModification(sql);
        if (champAutoInc && (dataSet->State() == dsInsert || dataSet->State() == dsEdit)) {
            EcrireValeurCompteur(*champAutoInc, dernierAutoInc_);
        }
    } else if (mot == QStringLiteral("UPDATE") || mot == QStringLiteral("DELETE")) {
        ExecuterModification(sql);
    } else if (mot == QStringLiteral("DROP") && sql.contains(QStringLiteral(" TABLE "), Qt::CaseInsensitive) &&
               dataSet) {
        verrou.unlock();
        DetruireTable(*dataSet);
    } else {
        throw TZuvDALException(QStringLiteral("Ordre SQL non reconnu !"));
    }
}

qint64 TZuvMoteurMySQL::ExecuterSQLInsert(TZuvDataSet* dataSet, const QString& requete, bool renvoyerAutoInc) {
    Tracer(QStringLiteral("TZuvMoteurMySQL.ExecuterSQLInsert"), requete);
    QString sql = requete;
    AdapterRequete(sql);
    if (renvoyerAutoInc && BlocTransactionnelActif())
        throw TZuvDALException(
            QStringLiteral("Impossible d'obtenir un champ auto-incrémenté quand le bloc transactionnel est actif !"));
    auto verrou = Verrouiller();
    ExecuterSQLInterne(dataSet, sql, false, false); // already rewritten: a second pass would escape twice
    // The value the server gave on this connection to this statement's row.
    return renvoyerAutoInc ? dernierAutoInc_ : -1;
}

void TZuvMoteurMySQL::EnvoyerBloc(bool finBloc) {
    Tracer(QStringLiteral("TZuvMoteurMySQL.EnvoyerBloc"));
    QStringList lot;
    qsizetype taille = 0;
    while (!listeTransactions_.isEmpty() && lot.size() < NbOrdresParLot) {
        QString ordre = listeTransactions_.first().trimmed();
        if (!ordre.endsWith(u';'))
            ordre += u';';
        const qsizetype ajout = ordre.size() + (lot.isEmpty() ? 0 : 1);
        if (!lot.isEmpty() && taille + ajout > TailleMaxLot)
            break; // a statement longer than the limit goes alone
        lot << ordre;
        taille += ajout;
        listeTransactions_.removeFirst();
    }
    if (lot.isEmpty())
        return;
    if (!BlocTransactionnelActif()) {
        ExecuterLot(lot);
        return;
    }
    // The block is one server transaction whatever its number of batches: opened with the first,
    // committed with the last, rolled back when any fails.
    try {
        ExecuterLot(lot, !transactionOuverte_, finBloc && listeTransactions_.isEmpty());
    } catch (...) {
        listeTransactions_.clear(); // none of them may be applied now
        blocEchoue_ = true;
        throw;
    }
}

void TZuvMoteurMySQL::ExecuterLot(const QStringList& ordres, bool ouvrir, bool valider) {
    QStringList lot = ordres;
    for (QString& ordre : lot)
        if (!ordre.endsWith(u';'))
            ordre += u';';
    auto verrou = Verrouiller();
    TConnexionMySQL& c = MySQLDataBase();
    const QByteArray texte = (ouvrir ? QByteArray("START TRANSACTION;\n") : QByteArray()) + utf8(lot.join(u'\n')) +
                             (valider ? QByteArray("\nCOMMIT;") : QByteArray());
    MYSQL* h = c.Handle();
    if (!ouvrir && (!transactionOuverte_ || c.NbConnexions() != sessionTransaction_)) {
        // The session of the block's transaction ended (and the server rolled it back).
        transactionOuverte_ = false;
        TransactionInterrompue();
    }
    if (mysql_set_server_option(h, MYSQL_OPTION_MULTI_STATEMENTS_ON) != 0)
        c.Erreur();
    // Index of the statement that failed in the text (0: START TRANSACTION, lot.size() + 1: COMMIT;
    // a batch that continues the block's transaction starts at 1).
    int rang = ouvrir ? 0 : 1;
    bool echec = mysql_real_query(h, texte.constData(), static_cast<unsigned long>(texte.size())) != 0;
    while (!echec) {
        if (MYSQL_RES* r = mysql_store_result(h))
            mysql_free_result(r);
        const int suite = mysql_next_result(h);
        if (suite == -1)
            break;
        ++rang;
        echec = suite > 0;
    }
    if (!echec) {
        mysql_set_server_option(h, MYSQL_OPTION_MULTI_STATEMENTS_OFF);
        if (ouvrir && !valider)
            sessionTransaction_ = c.NbConnexions();
        transactionOuverte_ = !valider;
        return;
    }
    const bool lotsPrecedents = !ouvrir; // batches of the same transaction already sent
    transactionOuverte_ = false;
    const unsigned code = mysql_errno(h);
    const QString message = depuisUtf8(mysql_error(h));
    if (code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST) {
        c.Deconnecter(); // the server drops the open transaction with the connection
    } else {
        mysql_set_server_option(h, MYSQL_OPTION_MULTI_STATEMENTS_OFF);
        mysql_real_query(h, "ROLLBACK", 8);
    }
    const int n = int(lot.size());
    const int numero = std::clamp(rang, 1, n);
    throw TZuvDALException(
        QStringLiteral("Erreur lors de l'envoi d'un lot de %1 ordres au serveur de données : %2\n"
                       "Ordre n°%3 : %4\nLes ordres %3 à %1 du lot n'ont pas été exécutés et les précédents ont été "
                       "annulés (tables transactionnelles)%5.")
            .arg(n)
            .arg(message)
            .arg(numero)
            .arg(lot.at(numero - 1), lotsPrecedents ? QStringLiteral(", avec les lots déjà envoyés du bloc transactionnel")
                                                    : QString()));
}

std::unique_ptr<TDataSetReference> TZuvMoteurMySQL::ObtenirDataSetReference(TZuvDataSet& dataSet,
                                                                            const QString& champsClePrimaire) {
    auto ref = std::make_unique<TDataSetReferenceMySQL>();
    ref->SelectBase = RequeteSelect(dataSet, QString(), false);
    for (const QString& c : champsClePrimaire.split(u';', Qt::SkipEmptyParts))
        ref->ChampsCle << c.trimmed();
    return ref;
}

bool TZuvMoteurMySQL::BaseDeDonneesExiste(const QString& nomBase) {
    auto verrou = Verrouiller();
    return SansSchema([&](TConnexionMySQL& c) {
               return c.Executer(utf8(QStringLiteral("SELECT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA "
                                                     "WHERE SCHEMA_NAME = '%1'")
                                          .arg(c.Echapper(nomBase))));
           }) > 0;
}

void TZuvMoteurMySQL::ObtenirListeTables(QStringList& liste) {
    auto verrou = Verrouiller();
    TConnexionMySQL& c = MySQLDataBase();
    const QByteArray sql = utf8(
        QStringLiteral("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = '%1'")
            .arg(c.Echapper(c.DatabaseName.toLower())));
    Resultat r{c.Interroger(sql, false)};
    while (MYSQL_ROW ligne = r.r ? mysql_fetch_row(r.r) : nullptr)
        liste << depuisUtf8(ligne[0]);
}

int TZuvMoteurMySQL::ChargerLignes(TZuvDataSet& ds, const QString& requete, bool creerChampsPersistants,
                                   int maxLignes) {
    auto verrou = Verrouiller();
    TConnexionMySQL& c = MySQLDataBase();
    // A bounded load counts the rows before copying any; a full load streams them.
    Resultat r{c.Interroger(utf8(requete), maxLignes < 0)};
    if (!r.r)
        throw TZuvDALException(QStringLiteral("Ordre SQL non reconnu !"));
    MYSQL* h = c.Brut();
    if (maxLignes >= 0) {
        const auto n = mysql_num_rows(r.r);
        if (n == 0)
            return 0;
        if (n > quint64(maxLignes))
            throw TZuvDALException(QStringLiteral("La requête a renvoyé plus qu'un enregistrement !"));
    }
    const unsigned nbColonnes = mysql_num_fields(r.r);
    const MYSQL_FIELD* champs = mysql_fetch_fields(r.r);
    TZuvDataBase* base = ds.DataBase();

    if (creerChampsPersistants && !ds.Active()) {
        for (unsigned i = 0; i < nbColonnes; ++i) {
            const QString nom = QString::fromUtf8(champs[i].name);
            if (ds.FindField(nom))
                continue;
            int taille = 0;
            const TFieldType type = typeChamp(champs[i], base, taille);
            const bool memo = type == ftBlob || type == ftMemo || type == ftWideMemo;
            const bool requis = (champs[i].flags & NOT_NULL_FLAG) && !(champs[i].flags & AUTO_INCREMENT_FLAG) && !memo;
            if (base && type != ftTime)
                base->CreerChamp(ds, type, nom, nom, taille, true, requis);
            else
                ds.CreerChamp(nom, type, taille)->Required = requis;
        }
    }
    if (!ds.Active())
        ds.Open();

    // Each dataset field takes the value of the result column of the same name.
    std::vector<Colonne> colonnes;
    std::vector<bool> bit(nbColonnes, false);
    for (unsigned i = 0; i < nbColonnes; ++i)
        bit[i] = champs[i].type == MYSQL_TYPE_BIT;
    for (int k = 0; k < std::min(ds.FieldCount(), 1024); ++k) {
        TField* f = ds.Fields(k);
        if (f->FieldKind() != fkData)
            continue;
        for (unsigned i = 0; i < nbColonnes; ++i) {
            if (f->FieldName().compare(QString::fromUtf8(champs[i].name), Qt::CaseInsensitive) == 0) {
                colonnes.push_back({f, int(i), f->DataType(), rogner(ds, *f)});
                break;
            }
        }
    }

    // Grids and details see the load once, at its end.
    struct Affichage {
        TZuvDataSet& ds;
        explicit Affichage(TZuvDataSet& d) : ds(d) { ds.DisableControls(); }
        ~Affichage() { ds.EnableControls(); }
    } affichage(ds);
    int lignes = 0;
    LecteurLignes lecteur(r.r, nbColonnes, maxLignes < 0);
    while (lecteur.suivante()) {
        ds.Append();
        for (const Colonne& col : colonnes) {
            TValeurChamp v;
            if (const char* p = lecteur.valeur(col.source)) {
                try {
                    if (bit[size_t(col.source)]) {
                        const QByteArray t = texteBit(p, lecteur.longueur(col.source));
                        convertir(t.constData(), static_cast<unsigned long>(t.size()), col, v);
                    } else {
                        convertir(p, lecteur.longueur(col.source), col, v);
                    }
                } catch (const std::exception& e) {
                    ds.Cancel();
                    throw TZuvDALException(QStringLiteral("Erreur de conversion pour le champ \"%1\"\n%2")
                                               .arg(QString::fromUtf8(champs[col.source].name), MessageException(e)));
                }
            }
            col.champ->EcrireValeur(std::move(v));
        }
        ds.Post();
        ++lignes;
    }
    lecteur.arreter();
    if (mysql_errno(h) != 0) {
        r.liberer();
        c.Erreur();
    }
    return lignes;
}

void TZuvMoteurMySQL::AlimenterDataSet(TZuvDataSet& dataSet, bool creerChampsPersistants) {
    QString sql = requeteCourante_;
    AdapterRequeteGeneree(sql);
    ChargerLignes(dataSet, sql, creerChampsPersistants);
}

void TZuvMoteurMySQL::RenseignerTableDetail(TZuvDataSet& dataSet, const QString& champsCle,
                                            const QVariantList& valeursCle) {
    ChargerDetail(dataSet, champsCle, valeursCle, [this](TZuvDataSet& d, const QString& sql) { ChargerLignes(d, sql, false); });
}

bool TZuvMoteurMySQL::ChargerEnregistrement(TZuvDataSet& dataSet, const QString& champsIndex,
                                            const QVariantList& valeurs) {
    QStringList conditions;
    const QStringList champs = champsIndex.split(u';', Qt::SkipEmptyParts);
    for (int i = 0; i < champs.size(); ++i) {
        const TField* f = dataSet.FieldByName(champs[i].trimmed());
        conditions << QStringLiteral("%1=%2").arg(NomChampMotReserve(f->FieldName()),
                                                  ValeurChampVariant(*f, valeurs.value(i)));
    }
    QString sql = QStringLiteral("%1 WHERE %2").arg(RequeteSelect(dataSet, QString(), false),
                                                    conditions.join(QStringLiteral(" AND ")));
    AdapterRequeteGeneree(sql);
    return ChargerLignes(dataSet, sql, false, 1) == 1;
}

void TZuvMoteurMySQL::RecupererEnregistrements(TZuvDataSet& dataSet, TDataSetReference* reference,
                                               const QString&, const QStringList& valeurClesPrimaires) {
    auto* ref = dynamic_cast<TDataSetReferenceMySQL*>(reference);
    if (!ref)
        return;
    auto verrou = Verrouiller();
    TConnexionMySQL& c = MySQLDataBase();
    ref->Lignes.clear();
    ref->Champs.clear();
    ref->Types.clear();
    ref->Courante = 0;
    QStringList groupes;
    for (int n = 0; n < std::min<qsizetype>(valeurClesPrimaires.size(), NbEnregLecture); ++n) {
        const QStringList valeurs = valeurClesPrimaires[n].split(kSeparateurLigne);
        QStringList termes;
        for (int k = 0; k < ref->ChampsCle.size(); ++k) {
            const QString valeur = valeurs.value(k);
            const TField* f = dataSet.FindField(ref->ChampsCle[k]);
            const TFieldType type = f ? f->DataType() : ftString;
            QString litteral;
            if (type == ftBoolean) {
                litteral = valeur.toUpper() == QStringLiteral("VRAI") ? QStringLiteral("1") : QStringLiteral("0");
            } else if (type == ftDate || type == ftDateTime) {
                const QDate d = QDate::fromString(valeur.left(10), QStringLiteral("dd/MM/yyyy"));
                litteral = (valeur == QStringLiteral("30/12/1899") || !d.isValid())
                               ? QStringLiteral("0")
                               : u'\'' + d.toString(QStringLiteral("yyyy-MM-dd")) + u'\'';
            } else {
                litteral = u'\'' + c.Echapper(valeur) + u'\'';
            }
            termes << QStringLiteral("%1=%2").arg(NomChampMotReserve(ref->ChampsCle[k]), litteral);
        }
        groupes << u'(' + termes.join(QStringLiteral(" AND ")) + u')';
    }
    if (groupes.isEmpty())
        return;
    QString sql = ref->SelectBase + QStringLiteral(" WHERE ") + groupes.join(QStringLiteral(" OR "));
    AdapterRequeteGeneree(sql);
    Resultat r{c.Interroger(utf8(sql), false)};
    if (!r.r)
        return;
    const unsigned nb = mysql_num_fields(r.r);
    const MYSQL_FIELD* champs = mysql_fetch_fields(r.r);
    for (unsigned i = 0; i < nb; ++i) {
        ref->Champs.push_back(QByteArray(champs[i].name));
        ref->Types.push_back(int(champs[i].type));
    }
    while (MYSQL_ROW ligne = mysql_fetch_row(r.r)) {
        const unsigned long* longueurs = mysql_fetch_lengths(r.r);
        std::vector<std::optional<QByteArray>> valeurs(nb);
        for (unsigned i = 0; i < nb; ++i)
            if (ligne[i])
                valeurs[i] = QByteArray(ligne[i], qsizetype(longueurs[i]));
        ref->Lignes.push_back(std::move(valeurs));
    }
}

QVariant TZuvMoteurMySQL::ObtenirValeurChamp(TZuvDataSet& dataSet, TDataSetReference* reference,
                                             int noZuvDataSetChamp, int noDataSetChamp) {
    auto* ref = dynamic_cast<TDataSetReferenceMySQL*>(reference);
    if (!ref || ref->Eof() || noDataSetChamp < 0 || noDataSetChamp >= int(ref->Champs.size()))
        return {};
    const std::optional<QByteArray>& valeur = ref->Lignes[size_t(ref->Courante)][size_t(noDataSetChamp)];
    if (!valeur)
        return {};
    const auto type = static_cast<enum_field_types>(ref->Types[size_t(noDataSetChamp)]);
    const TField* f = noZuvDataSetChamp >= 0 && noZuvDataSetChamp < dataSet.FieldCount()
                          ? dataSet.Fields(noZuvDataSetChamp)
                          : nullptr;
    const char* p = valeur->constData();
    const auto n = static_cast<unsigned long>(valeur->size());
    if (f && f->DataType() == ftBoolean)
        return lireEntier(p, n) != 0;
    if (type == MYSQL_TYPE_LONGLONG)
        return QString::fromLatin1(*valeur);
    if (typeEntier(type))
        return lireEntier(p, n);
    if (type == MYSQL_TYPE_DECIMAL || type == MYSQL_TYPE_NEWDECIMAL || type == MYSQL_TYPE_FLOAT ||
        type == MYSQL_TYPE_DOUBLE)
        return lireReel(p, n);
    if (typeDate(type))
        return lireDateHeure(p, n);
    if (f && f->DataType() == ftBlob)
        return *valeur;
    QString texte = QString::fromUtf8(*valeur);
    if (f && rogner(dataSet, *f))
        rognerDroite(texte);
    return texte;
}

int TZuvMoteurMySQL::NbEnregFindKey(TZuvDataSet&) { return 1; }

void EnregistrerMoteurMySQL() {
    EnregistrerClasseMoteur(TGenreMoteur::MySQL, [] { return std::make_unique<TZuvMoteurMySQL>(); });
}
