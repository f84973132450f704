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

TZuvMoteurMySQL* moteurServeur(const TZuvDAL* moteur) {
    return dynamic_cast<TZuvMoteurMySQL*>(const_cast<TZuvDAL*>(moteur));
}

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
    moteurServeur(moteur)->SetPort(port);
    return true;
}

bool ConnexionServeur(const TZuvDAL* moteur) {
    return moteurServeur(moteur);
}

QString EchapperServeur(TZuvDAL& moteur, const QString& valeur) {
    return EchapperMySQL(exigerServeur(moteur, "EchapperServeur"), valeur);
}

quint64 ExecuterServeur(TZuvDAL& moteur, const QString& sql) {
    TConnexionMySQL& c = exigerServeur(moteur, "ExecuterServeur").MySQLDataBase();
    std::lock_guard verrou(VerrouConnexionMySQL(&c));
    return c.Executer(sql.toUtf8());
}

QList<QStringList> LignesServeur(TZuvDAL& moteur, const QString& sql) {
    return LignesMySQL(exigerServeur(moteur, "LignesServeur"), sql);
}

bool PrendreVerrouServeur(TZuvDAL& moteur, const QString& nom, int attente, int& session, int inactivite) {
    TZuvMoteurMySQL& m = exigerServeur(moteur, "PrendreVerrouServeur");
    TConnexionMySQL& c = m.MySQLDataBase();
    std::lock_guard verrou(VerrouConnexionMySQL(&c));
    const QByteArray delai = "SET SESSION wait_timeout = " + QByteArray::number(inactivite);
    if (inactivite > 0)
        c.Executer(delai);
    const int avant = c.NbConnexions();
    const QList<QStringList> r = LignesMySQL(
        m, QStringLiteral("SELECT GET_LOCK('%1', %2)").arg(c.Echapper(nom)).arg(std::max(0, attente)));
    session = c.NbConnexions();
    const bool pris = r.value(0).value(0) == u"1";
    // The lock taken on a new session (the former one lost and the read run again): the time-out
    // goes to the session that holds it.
    if (pris && inactivite > 0 && session != avant)
        c.Executer(delai);
    // Not taken: the session idles as the server has it.
    if (!pris && inactivite > 0)
        c.Executer("SET SESSION wait_timeout = @@GLOBAL.wait_timeout");
    return pris;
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
    c.SilenceServeur = 0;
    if (c.PlafondDelais == plafond)
        return;
    c.PlafondDelais = plafond;
    if (c.Connected() && c.SessionTransaction == 0 && !c.UniteActive())
        c.Deconnecter();
}

void LibererVerrouServeur(TZuvDAL& moteur, const QString& nom, int session, bool garderInactivite) noexcept {
    try {
        TZuvMoteurMySQL* m = moteurServeur(&moteur);
        if (!m)
            return;
        TConnexionMySQL& c = m->MySQLDataBase();
        std::lock_guard verrou(VerrouConnexionMySQL(&c));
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

bool EntretenirSessionServeur(TZuvDAL& moteur, int session) noexcept {
    try {
        TZuvMoteurMySQL* m = moteurServeur(&moteur);
        if (!m)
            return false;
        TConnexionMySQL& c = m->MySQLDataBase();
        std::lock_guard verrou(VerrouConnexionMySQL(&c));
        // The connection as it is: a lost one is not opened again for this.
        return c.Brut() && c.NbConnexions() == session && mysql_ping(c.Brut()) == 0;
    } catch (...) {
        return false;
    }
}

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

std::unique_ptr<TUniteServeur> TUniteServeur::Ouvrir(TZuvDAL& moteur) {
    TZuvMoteurMySQL* mysql = moteurServeur(&moteur);
    if (!mysql)
        return nullptr;
    return std::unique_ptr<TUniteServeur>(
        new TUniteServeur(std::make_unique<TUniteMySQL>(mysql->ConnexionPartagee())));
}

void TUniteServeur::Valider() {
    unite_->Valider();
}
void TUniteServeur::SurValidationImplicite(std::function<void()> avant) {
    unite_->AvantValidationImplicite = std::move(avant);
}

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
