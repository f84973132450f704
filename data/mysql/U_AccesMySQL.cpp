// The MySQL engine's part of the narrow engine access (U_AccesMoteur.h): its settings, a server's
// escaping, straight statements, catalogue and unit of work, and a server reached without engine.
#include "data/U_AccesMoteur.h"
#include "data/mysql/U_ConnexionMySQL.h"
#include "data/mysql/U_DialecteMySQL.h"
#include "data/mysql/U_InfoSchemaMySQL.h"
#include "data/mysql/U_ZuvMoteurMySQL.h"

#include <mysql.h>

#include <algorithm>
#include <mutex>

namespace {

// Gives nullptr both for a null engine and for an engine of another kind, so callers test a single
// pointer. The const is cast away so that const questions such as SchemaMySQL can use the engine's
// non-const members.
TZuvMoteurMySQL* moteurServeur(const TZuvDAL* moteur) {
    return dynamic_cast<TZuvMoteurMySQL*>(const_cast<TZuvDAL*>(moteur));
}

// For operations that have no neutral answer on another engine. The dereference at the end relies
// on NonGere not returning.
TZuvMoteurMySQL& exigerServeur(TZuvDAL& moteur, const char* operation) {
    TZuvMoteurMySQL* m = moteurServeur(&moteur);
    if (!m)
        moteur.NonGere(operation);
    return *m;
}

} // namespace

namespace AccesMoteur {

void TraduireJetEnMySQL(QString& requete) {
    Jet2MySQL::Transformer(requete);
}

// On another engine the result is false and valeur keeps what the caller had put in it.
bool SchemaMySQL(const TZuvDAL* moteur, QString& valeur) {
    TZuvMoteurMySQL* mysql = moteurServeur(moteur);
    if (mysql)
        valeur = mysql->NomBaseDeDonnees();
    return mysql;
}

bool ParametrerServeurMySQL(TZuvDAL* moteur, const QString& schema, const QString& hote, int port) {
    TZuvMoteurMySQL* mysql = moteurServeur(moteur);
    if (!mysql)
        return false;
    mysql->SetNomBaseDeDonnees(schema);
    mysql->SetHost(hote);
    // A port of 0 or less leaves the engine's port as it was.
    if (port > 0)
        mysql->SetPort(port);
    return true;
}

bool ParametrerCompteMySQL(TZuvDAL* moteur, const QString& utilisateur, const QString& motDePasse) {
    TZuvMoteurMySQL* mysql = moteurServeur(moteur);
    if (!mysql)
        return false;
    mysql->SetNomUtilisateur(utilisateur);
    mysql->SetMotDePasse(motDePasse);
    return true;
}

bool ParametrerConnexionMySQL(TZuvDAL* moteur, const QString& schema, const QString& hote, int port,
                              const QString& utilisateur, const QString& motDePasse) {
    if (!ParametrerServeurMySQL(moteur, schema, hote, port) ||
        !ParametrerCompteMySQL(moteur, utilisateur, motDePasse))
        return false;
    // Set again without the test ParametrerServeurMySQL makes: here a port of 0 must replace an
    // earlier one too, and TConnexionMySQL connects to 3306 when its port is 0. The engine is a
    // MySQL one, since both calls above returned true.
    moteurServeur(moteur)->SetPort(port);
    return true;
}

bool ConnexionServeur(const TZuvDAL* moteur) {
    return moteurServeur(moteur);
}

QString EchapperServeur(TZuvDAL& moteur, const QString& valeur) {
    return EchapperMySQL(exigerServeur(moteur, "EchapperServeur"), valeur);
}

// Returns the number of rows for a statement that gives some, else the number of rows affected.
quint64 ExecuterServeur(TZuvDAL& moteur, const QString& sql) {
    TConnexionMySQL& c = exigerServeur(moteur, "ExecuterServeur").MySQLDataBase();
    std::lock_guard verrou(VerrouConnexionMySQL(&c));
    return c.Executer(sql.toUtf8());
}

QList<QStringList> LignesServeur(TZuvDAL& moteur, const QString& sql) {
    return LignesMySQL(exigerServeur(moteur, "LignesServeur"), sql);
}

// GET_LOCK ties the lock to the server session, so the caller gets that session's number (the
// connection's count of sessions opened) and hands it back to test, keep alive or release the
// lock. The number is written even when the lock is not taken.
bool PrendreVerrouServeur(TZuvDAL& moteur, const QString& nom, int attente, int& session, int inactivite,
                          TJetonSession* jeton) {
    TZuvMoteurMySQL& m = exigerServeur(moteur, "PrendreVerrouServeur");
    // Held for the whole call, and the source of the token: the latter observes the connection
    // without keeping it open.
    const std::shared_ptr<TConnexionMySQL> partagee = m.ConnexionPartagee();
    TConnexionMySQL& c = *partagee;
    std::lock_guard verrou(VerrouConnexionMySQL(&c));
    const QByteArray delai = "SET SESSION wait_timeout = " + QByteArray::number(inactivite);
    if (inactivite > 0)
        c.Executer(delai);
    // Read after the time-out was sent, as that statement may itself have opened a new session. If
    // the count then goes from 3 to 4 during the lock's query, session 4 never had the time-out
    // and it is sent again below.
    const int avant = c.NbConnexions();
    // The server may take a negative wait as endless: -1 becomes 0, a single try.
    const QList<QStringList> r = LignesMySQL(
        m, QStringLiteral("SELECT GET_LOCK('%1', %2)").arg(c.Echapper(nom)).arg(std::max(0, attente)));
    session = c.NbConnexions();
    // Anything but 1 counts as not taken: 0 (wait over), NULL (error) or no row at all.
    const bool pris = r.value(0).value(0) == u"1";
    // The lock taken on a new session (the former one lost and the read run again): the time-out
    // goes to the session that holds it.
    if (pris && inactivite > 0 && session != avant)
        c.Executer(delai);
    // Not taken: the session idles as the server has it.
    if (!pris && inactivite > 0)
        c.Executer("SET SESSION wait_timeout = @@GLOBAL.wait_timeout");
    // Once noted, the connection refuses to replace this session by a new one: a loss raises an
    // error instead of letting the work go on without its lock.
    if (pris) {
        c.NoterVerrouSession(session);
        if (jeton)
            *jeton = partagee;
    }
    return pris;
}

// Two things must hold: the server names the current session as the holder, and that session is
// the one the caller took the lock on. If the connection was lost while locks are still noted on
// it, the query throws rather than answering false.
bool VerrouServeurTenu(TZuvDAL& moteur, const QString& nom, int session) {
    TZuvMoteurMySQL& m = exigerServeur(moteur, "VerrouServeurTenu");
    TConnexionMySQL& c = m.MySQLDataBase();
    std::lock_guard verrou(VerrouConnexionMySQL(&c));
    const QByteArray question =
        "SELECT IS_USED_LOCK('" + TexteVersMySQL(c.Echapper(nom)) + "') = CONNECTION_ID()";
    MYSQL_RES* r = c.Interroger(question, false);
    bool tenu = false;
    if (r) {
        // A free lock makes IS_USED_LOCK, and so the comparison, NULL: l[0] is then null and the
        // answer stays false.
        if (MYSQL_ROW l = mysql_fetch_row(r); l && l[0])
            tenu = qstrcmp(l[0], "1") == 0;
        mysql_free_result(r);
    }
    // The count is compared after the query, which may have opened a new session.
    return tenu && c.NbConnexions() == session;
}

bool ServeurSilencieux(const TZuvDAL* moteur) {
    TZuvMoteurMySQL* m = moteurServeur(moteur);
    if (!m)
        return false;
    TConnexionMySQL& c = m->MySQLDataBase();
    std::lock_guard verrou(VerrouConnexionMySQL(&c));
    return c.SilenceServeur != 0;
}

bool SessionServeurOuverte(const TZuvDAL* moteur) {
    TZuvMoteurMySQL* m = moteurServeur(moteur);
    return m && m->MySQLDataBase().Connected();
}

void PlafonnerDelaisServeur(TZuvDAL& moteur, unsigned plafond) {
    TConnexionMySQL& c = exigerServeur(moteur, "PlafonnerDelaisServeur").MySQLDataBase();
    std::lock_guard verrou(VerrouConnexionMySQL(&c));
    // Cleared even when the cap does not change, so that the next connection tries the server at
    // once instead of being refused for the rest of the 30 seconds.
    c.SilenceServeur = 0;
    if (c.PlafondDelais == plafond)
        return;
    c.PlafondDelais = plafond;
    // The time-outs are set when a connection is made, so a new cap needs a new session. One that
    // carries a transaction, a unit of work or a lock is kept, as closing it would lose them; the
    // cap then waits for the next connection.
    if (c.Connected() && c.SessionTransaction == 0 && !c.UniteActive() && !c.VerrousSession())
        c.Deconnecter();
}

namespace {
void libererVerrou(TConnexionMySQL& c, const QString& nom, int session, bool garderInactivite) noexcept {
    try {
        std::lock_guard verrou(VerrouConnexionMySQL(&c));
        // Counted down before the server is asked: whatever fails next, the connection is no
        // longer bound to this lock.
        c.RendreVerrouSession(session);
        // Another session does not hold the lock, so there is nothing to release there. SET puts
        // the release's result in a variable, which leaves no rows to read, and can restore the
        // idle time-out in the same statement.
        if (c.Connected() && c.NbConnexions() == session)
            c.Executer((QStringLiteral("SET %1@ombrisel_verrou = RELEASE_LOCK('")
                            .arg(garderInactivite
                                     ? QString()
                                     : QStringLiteral("SESSION wait_timeout = @@GLOBAL.wait_timeout, ")) +
                        c.Echapper(nom) + QStringLiteral("')"))
                           .toUtf8());
    } catch (...) {
        // The session is gone with its lock.
    }
}
} // namespace

void LibererVerrouServeur(TZuvDAL& moteur, const QString& nom, int session, bool garderInactivite) noexcept {
    if (TZuvMoteurMySQL* m = moteurServeur(&moteur))
        libererVerrou(m->MySQLDataBase(), nom, session, garderInactivite);
}

void LibererVerrouServeur(const TJetonSession& jeton, const QString& nom, int session,
                          bool garderInactivite) noexcept {
    // (gone with its connection, the lock went with the session)
    if (const std::shared_ptr<void> c = jeton.lock())
        libererVerrou(*static_cast<TConnexionMySQL*>(c.get()), nom, session, garderInactivite);
}

// The ping counts as activity and so restarts the server's idle count for the session. False tells
// the caller that the session, and the lock with it, can no longer be relied on.
bool EntretenirSessionServeur(const TJetonSession& jeton, int session) noexcept {
    try {
        const std::shared_ptr<void> tenue = jeton.lock();
        if (!tenue)
            return false;
        TConnexionMySQL& c = *static_cast<TConnexionMySQL*>(tenue.get());
        std::lock_guard verrou(VerrouConnexionMySQL(&c));
        // The connection as it is: a lost one is not opened again for this.
        return c.Brut() && c.NbConnexions() == session && mysql_ping(c.Brut()) == 0;
    } catch (...) {
        return false;
    }
}

// True only for that instant: another session may take the lock right after, so
// PrendreVerrouServeur alone decides. A lock held by this very session is not free either.
bool VerrouServeurLibre(TZuvDAL& moteur, const QString& nom) {
    TZuvMoteurMySQL& m = exigerServeur(moteur, "VerrouServeurLibre");
    TConnexionMySQL& c = m.MySQLDataBase();
    std::lock_guard verrou(VerrouConnexionMySQL(&c));
    return LignesMySQL(m, QStringLiteral("SELECT IS_FREE_LOCK('%1')").arg(c.Echapper(nom)))
               .value(0)
               .value(0) == u"1";
}

bool TableServeurExiste(TZuvDAL& moteur, const QString& table) {
    return TableSchemaMySQLExiste(exigerServeur(moteur, "TableServeurExiste"), table);
}

TUniteServeur::TUniteServeur(std::unique_ptr<TUniteMySQL> unite) : unite_(std::move(unite)) {}
TUniteServeur::~TUniteServeur() = default;

// The transaction starts here, and TUniteMySQL throws if the connection already has a unit open.
// Destroying the unit without Valider rolls it back.
std::unique_ptr<TUniteServeur> TUniteServeur::Ouvrir(TZuvDAL& moteur) {
    TZuvMoteurMySQL* mysql = moteurServeur(&moteur);
    if (!mysql)
        return nullptr;
    return std::unique_ptr<TUniteServeur>(
        new TUniteServeur(std::make_unique<TUniteMySQL>(mysql->ConnexionPartagee())));
}

// Ends the unit whether the COMMIT succeeds or throws; it cannot be tried again.
void TUniteServeur::Valider() {
    unite_->Valider();
}
// Called before a statement that makes the server commit by itself, such as ALTER TABLE; the unit
// then goes on in a new transaction. A second call replaces the first function.
void TUniteServeur::SurValidationImplicite(std::function<void()> avant) {
    unite_->AvantValidationImplicite = std::move(avant);
}

// DatabaseName stays empty, because connecting to a schema that does not exist would fail. An
// unreachable server or a refused account throws, so neither is mistaken for a missing schema.
bool SchemaServeurExiste(const QString& hote, int port, const QString& utilisateur, const QString& motDePasse,
                         const QString& schema) {
    TConnexionMySQL c;
    c.Host = hote;
    c.Port = port;
    c.UserName = utilisateur;
    c.Password = motDePasse;
    c.Connecter();
    const quint64 lignes = c.Executer(
        (QStringLiteral("SELECT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA WHERE SCHEMA_NAME = '") +
         c.Echapper(schema) + u'\'')
            .toUtf8());
    c.Deconnecter();
    return lignes > 0;
}

bool EssayerConnexionServeur(const QString& adresse, const QString& utilisateur, const QString& motDePasse,
                             bool tls, QString& erreur, QString* version) {
    return EssayerConnexionMySQL(adresse, utilisateur, motDePasse, tls, erreur, version);
}

} // namespace AccesMoteur
