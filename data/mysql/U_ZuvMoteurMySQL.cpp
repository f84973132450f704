/*
 * Runs the data layer's statements on a MySQL server: loads into datasets, generated writes,
 * transaction blocks and catalogue questions. Statements are rewritten if need be, sent under the
 * connection's lock, and their rows converted through CurseurMySQL. The connection may be the
 * engine's own, one shared with another engine, or one borrowed from an open unit; MySQLDataBase
 * decides which at every access. A block either collects its writes and sends them in batches or,
 * when immediate, runs them as they come; in both cases a failure undoes the whole block and its
 * end reports it.
 */
#include "data/mysql/U_ZuvMoteurMySQL.h"
#include "data/U_BlancsFinaux.h"
#include "data/U_ZuvDALException.h"
#include "data/U_ZuvDataSet.h"
#include "data/mysql/U_CurseurMySQL.h"
#include "data/mysql/U_DialecteMySQL.h"
#include "data/sql/U_AdaptationSQL.h"
#include "data/sql/U_OutilsTexteSQL.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/Plateforme.h"
#include <QtCore/QDate>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtCore/QTime>
#include <algorithm>
#include <cmath>
#include <errmsg.h>
#include <mysql.h>

using CurseurMySQL::TResultat;

// The comparison ignores case and the first match wins; -1 means the result has no such column.
int TDataSetReferenceMySQL::IndexChamp(const QString& nom) const {
    for (size_t i = 0; i < Champs.size(); ++i)
        if (QString::fromUtf8(Champs[i]).compare(nom, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// ---------------------------------------------------------------------------------------------
// TZuvMoteurMySQL

TZuvMoteurMySQL::TZuvMoteurMySQL() : TZuvDAL(ClasseMoteur(TGenreMoteur::MySQL)) {
    // Limits how many keys one call of RecupererEnregistrements reads.
    NbEnregLecture = 50;
}

// FermerConnexion raises when collected statements were not sent, and an exception must not leave
// a destructor. The database object is detached only if it still points to this engine, as another
// one may have replaced it.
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
    // The loan of a unit's connection is given back first, so that the value is compared with the
    // engine's own connection and not with the unit's.
    membre = valeur;
    rendreEmprunt();
    if (!connexion_ || connexion_.get()->*champ == valeur)
        return;
    // Only this engine's reference to a shared connection is dropped. MySQLDataBase builds a new
    // connection from the engine's settings at the next use.
    if (!createur_) {
        connexion_.reset();
        return;
    }
    // For a database name that differs by more than case, Verrouiller itself swaps in a new
    // connection object, because MySQLDataBase compares the names. For the other settings the
    // object stays and its session is closed.
    auto verrou = Verrouiller();
    connexion_.get()->*champ = valeur;
    connexion_->Deconnecter();
}

void TZuvMoteurMySQL::SetNomUtilisateur(const QString& v) {
    Changer(nomUtilisateur_, v, &TConnexionMySQL::UserName);
}
void TZuvMoteurMySQL::SetMotDePasse(const QString& v) {
    Changer(motDePasse_, v, &TConnexionMySQL::Password);
}
void TZuvMoteurMySQL::SetNomBaseDeDonnees(const QString& v) {
    Changer(nomBaseDeDonnees_, v, &TConnexionMySQL::DatabaseName);
}
void TZuvMoteurMySQL::SetHost(const QString& v) {
    Changer(host_, v, &TConnexionMySQL::Host);
}
void TZuvMoteurMySQL::SetPort(int v) {
    Changer(port_, v, &TConnexionMySQL::Port);
}

// Moves the engine onto the connection of an open unit with the same host, port, user and
// database, and back once that unit has ended. An open transaction forbids any move, since its
// commit or rollback must reach the session that started it.
void TZuvMoteurMySQL::suivreUnite() {
    if (transactionOuverte_)
        return;
    if (emprunt_) {
        if (connexion_ && connexion_->UniteActive())
            return;
        rendreEmprunt();
    }
    if (!UnitesMySQLOuvertes())
        return;
    std::shared_ptr<TConnexionMySQL> unite =
        ConnexionUniteOuverte(host_, port_, nomUtilisateur_, nomBaseDeDonnees_);
    if (!unite || unite == connexion_)
        return;
    // The engine's own connection is parked with its ownership flag. Clearing createur_ keeps
    // FermerConnexion from releasing the unit's connection as if it were the engine's.
    propre_ = std::move(connexion_);
    proprietaire_ = createur_;
    connexion_ = std::move(unite);
    createur_ = false;
    emprunt_ = true;
}

void TZuvMoteurMySQL::rendreEmprunt() {
    if (!emprunt_)
        return;
    connexion_ = std::move(propre_);
    // Ownership comes back only if a connection was parked: the engine may have borrowed before it
    // ever created one.
    createur_ = proprietaire_ && connexion_;
    proprietaire_ = false;
    emprunt_ = false;
}

std::shared_ptr<TConnexionMySQL> TZuvMoteurMySQL::ConnexionPartagee() {
    // Called for its effect: it follows an open unit and creates the connection when there is
    // none, so the pointer returned below is set.
    MySQLDataBase();
    return connexion_;
}

// Gives the connection to use now, creating it if needed. The object may change from one call to
// the next when a unit opens or ends or the database name changes, so a caller keeps one reference
// for the length of its work.
TConnexionMySQL& TZuvMoteurMySQL::MySQLDataBase() {
    suivreUnite();
    if (!connexion_ || connexion_->DatabaseName.compare(nomBaseDeDonnees_, Qt::CaseInsensitive) != 0) {
        auto c = std::make_shared<TConnexionMySQL>();
        c->UserName = nomUtilisateur_;
        c->Password = motDePasse_;
        c->Host = host_;
        // A port of 0 means that none was set, and MySQL's usual 3306 is taken.
        c->Port = port_ == 0 ? 3306 : port_;
        c->DatabaseName = nomBaseDeDonnees_;
        connexion_ = std::move(c);
        createur_ = true;
        VerrouConnexionMySQL(connexion_.get());
    }
    return *connexion_;
}

std::recursive_mutex* TZuvMoteurMySQL::VerrouInstructions() {
    return &VerrouConnexionMySQL(&MySQLDataBase());
}

// The mutex is recursive: a method that holds it can call others of this class that take it again
// on the same thread.
std::unique_lock<std::recursive_mutex> TZuvMoteurMySQL::Verrouiller() {
    return std::unique_lock<std::recursive_mutex>(VerrouConnexionMySQL(&MySQLDataBase()));
}

// Runs a statement on a session without a default database, then restores the name and the former
// connected state, also after a failure. On a connected engine this costs two reconnections, and
// session state such as temporary tables does not survive it. When a reconnection would do harm,
// the statement runs on the current session.
template <class F> auto TZuvMoteurMySQL::SansSchema(F&& executer) {
    TConnexionMySQL& c = MySQLDataBase();
    const QString schema = c.DatabaseName;
    const bool connecte = c.Connected();
    // A new session would end the block's or the unit's open transaction: the statement runs on
    // this one.
    if (schema.isEmpty() || (transactionOuverte_ && connecte) || c.UniteActive() || c.VerrousSession())
        return executer(c);
    auto restaurer = [&] {
        c.Deconnecter();
        c.DatabaseName = schema;
        if (connecte)
            c.Connecter();
    };
    c.Deconnecter();
    // While the name is empty, `executer` must use the connection it receives: MySQLDataBase would
    // see a name different from the engine's and create another connection.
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

void TZuvMoteurMySQL::ParametrerCreation(const QString& cheminBase, const QString& mdp,
                                         const QString& nomBase, const QString&, const QString& user) {
    SetMotDePasse(mdp);
    // The host may carry a port: "srv:3307" gives host srv and port 3307. When the text after the
    // colon is not a number, the port keeps its former value.
    const qsizetype deuxPoints = cheminBase.indexOf(u':');
    SetHost(deuxPoints < 0 ? cheminBase.trimmed() : cheminBase.left(deuxPoints).trimmed());
    if (deuxPoints >= 0) {
        bool ok = false;
        const int port = cheminBase.mid(deuxPoints + 1).trimmed().toInt(&ok);
        if (ok)
            SetPort(port);
    }
    // The database name is the file name without folder or last extension: "C:\data\ventes.mdb"
    // gives "ventes". Backslashes are turned into slashes because QFileInfo does not split on them
    // on every platform.
    SetNomBaseDeDonnees(QFileInfo(QString(nomBase).replace(u'\\', u'/')).completeBaseName());
    SetNomUtilisateur(user);
}

void TZuvMoteurMySQL::PartagerConnexion(TZuvDAL& reference) {
    auto* autre = dynamic_cast<TZuvMoteurMySQL*>(&reference);
    if (!autre || autre == this)
        return;
    rendreEmprunt();
    propre_.reset();
    // The call comes before the copy of connexion_ because it makes sure the other engine has a
    // connection. The settings are copied too: with a different database name, the next
    // MySQLDataBase would leave the shared connection for a new one.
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
    return SansSchema([&](TConnexionMySQL& c) { return int(c.Executer(TexteVersMySQL(sql))); });
}

// Appends each row to `liste` as one text, its values joined by kSeparateurValeurs, and returns
// the number of rows. A null adds nothing between its separators, so it reads like an empty text:
// (7, NULL, x) gives 7, two separators, then x.
int TZuvMoteurMySQL::Executer(const QString& requete, QStringList& liste) {
    Tracer(QStringLiteral("TZuvMoteurMySQL.Executer"), requete);
    QString sql = requete;
    AdapterRequete(sql);
    auto verrou = Verrouiller();
    return SansSchema([&](TConnexionMySQL& c) {
        TResultat r{c.Interroger(TexteVersMySQL(sql), true)};
        if (!r.r)
            return 0;
        const unsigned nb = mysql_num_fields(r.r);
        int lignes = 0;
        while (MYSQL_ROW ligne = mysql_fetch_row(r.r)) {
            const unsigned long* longueurs = mysql_fetch_lengths(r.r);
            QString texteLigne;
            for (unsigned i = 0; i < nb; ++i) {
                if (i > 0)
                    texteLigne += kSeparateurValeurs;
                if (ligne[i])
                    texteLigne += QString::fromUtf8(ligne[i], qsizetype(longueurs[i]));
            }
            liste << texteLigne;
            ++lignes;
        }
        // With a streamed result, mysql_fetch_row returns null both after the last row and on an
        // error; the error number tells them apart. The result is freed first because Erreur may
        // close the connection it refers to.
        if (mysql_errno(c.Brut()) != 0) {
            r.Liberer();
            c.Erreur();
        }
        return lignes;
    });
}

void TZuvMoteurMySQL::ParcourirRequete(const QString& requete,
                                       const std::function<void(const TLigneLue&)>& surLigne) {
    Tracer(QStringLiteral("TZuvMoteurMySQL.ParcourirRequete"), requete);
    QString sql = requete;
    AdapterRequete(sql);
    auto verrou = Verrouiller();
    TConnexionMySQL& c = MySQLDataBase();
    // The rows stream from the server: none is kept once handed over. Inside a unit, whose
    // connection other engines share, they are read whole first: the one who reads them may write
    // on the same connection before the last one.
    TResultat r{c.Interroger(TexteVersMySQL(sql), !c.UniteActive())};
    if (!r.r)
        throw TZuvDALException(QStringLiteral("Ordre SQL non reconnu !"));
    CurseurMySQL::TLigne l;
    l.nb = int(mysql_num_fields(r.r));
    // The fields a load would make for the columns.
    const MYSQL_FIELD* champs = mysql_fetch_fields(r.r);
    for (int i = 0; i < l.nb; ++i) {
        int taille = 0;
        const TFieldType type = CurseurMySQL::TypeChamp(champs[i], nullptr, taille);
        l.rogner.push_back(BlancsFinauxRetires(type, taille));
    }
    // The row's pointers belong to the connector and hold until the next fetch, so `surLigne` must
    // copy what it keeps. It runs while this thread holds the connection's lock, and a slow
    // callback makes the other users of the connection wait.
    while ((l.ligne = mysql_fetch_row(r.r))) {
        l.longueurs = mysql_fetch_lengths(r.r);
        surLigne(l);
    }
    if (mysql_errno(c.Brut()) != 0) {
        r.Liberer();
        c.Erreur();
    }
}

void TZuvMoteurMySQL::AdapterRequete(QString& requete) {
    AdapterRequeteMySQL(requete, true, GestionCaractereEchappement);
}

void TZuvMoteurMySQL::AdapterRequeteGeneree(QString& requete) {
    AdapterRequeteGenereeMySQL(requete);
}

QString TZuvMoteurMySQL::ValeurDateHeure(double dateHeure, int annee, int mois, int jour) {
    VerifierDateAdmise(dateHeure);
    // The time of the day number's fraction (to the nearest millisecond).
    const double fraction = std::fabs(dateHeure - std::trunc(dateHeure));
    // A day number ending in .75 gives 64800000 ms, that is 18:00:00. The cap matters for a
    // fraction such as 0.9999999999, which rounds to 86400000, one past the last millisecond of a
    // QTime. The absolute value makes the time of -1.25 06:00.
    const QTime t =
        QTime::fromMSecsSinceStartOfDay(int(std::min(86399999.0, std::round(fraction * 86400000.0))));
    // Year, month and day all at 0 stand for the null date, which keeps its time alone. A time
    // under one second counts as none, since the texts below carry whole seconds.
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

[[noreturn]] void BlocEchoue() {
    throw TZuvDALException(
        QStringLiteral("Le bloc transactionnel n'a pas été enregistré : un de ses ordres a échoué "
                       "et tous ont été annulés !"));
}

} // namespace

// Nothing reaches the server yet. The writes are collected, and the first batch sent opens the
// transaction.
void TZuvMoteurMySQL::DebutBlocTransactionnel() {
    Tracer(QStringLiteral("TZuvMoteurMySQL.DebutBlocTransactionnel"));
    ActiverBlocTransactionnel();
    blocEchoue_ = false;
    blocImmediat_ = false;
}

void TZuvMoteurMySQL::DebutBlocTransactionnelImmediat() {
    Tracer(QStringLiteral("TZuvMoteurMySQL.DebutBlocTransactionnelImmediat"));
    ActiverBlocTransactionnel();
    blocEchoue_ = false;
    blocImmediat_ = true;
    try {
        auto verrou = Verrouiller();
        TConnexionMySQL& c = MySQLDataBase();
        MYSQL* h = c.Handle();
        // marquerDebut chooses between a savepoint and a full transaction, and texteDebut writes
        // the matching statement, so their order matters.
        marquerDebut(c);
        const QByteArray debut = texteDebut();
        if (mysql_real_query(h, debut.constData(), static_cast<unsigned long>(debut.size())) != 0)
            c.Erreur();
        // The number of connections made so far identifies the session. If it differs later, the
        // server has already dropped this transaction. The copy on the connection makes Rafraichir
        // leave the session alone.
        sessionTransaction_ = c.NbConnexions();
        c.SessionTransaction = sessionTransaction_;
        transactionOuverte_ = true;
    } catch (...) {
        // The block was activated before the server was asked; without this call a failed opening
        // would leave it active.
        TerminerBloc();
        throw;
    }
}

// Returns the engine to its state outside a block, whatever the way out. The rollback comes first
// because its text is built from pointSauvegarde_, which is cleared afterwards.
void TZuvMoteurMySQL::TerminerBloc() noexcept {
    AnnulerTransactionServeur(); // left open only by a failure
    ordresCollectes_.clear();
    blocEchoue_ = false;
    blocImmediat_ = false;
    if (connexion_)
        connexion_->FinTransactionBloc();
    pointSauvegarde_.clear();
    DesactiverBlocTransactionnel();
}

// Runs a write of an immediate block. The first failure rolls back the whole block and marks it,
// and later writes are then refused: they would otherwise be applied without the ones undone.
template <class F> void TZuvMoteurMySQL::EcrireDansBlocImmediat(F&& ecrire) {
    if (blocEchoue_)
        BlocEchoue();
    try {
        ecrire();
    } catch (...) {
        AnnulerTransactionServeur();
        blocEchoue_ = true;
        throw;
    }
}

void TZuvMoteurMySQL::FinBlocTransactionnel() {
    Tracer(QStringLiteral("TZuvMoteurMySQL.FinBlocTransactionnel"));
    // The guard runs on the normal way out and on exceptions alike, so a block whose commit fails
    // is rolled back and closed too.
    const auto fin = qScopeGuard([this] { TerminerBloc(); });
    if (blocEchoue_) {
        ordresCollectes_.clear();
        BlocEchoue();
    }
    // Each turn sends one batch, and the one that empties the queue carries the commit.
    // transactionOuverte_ is then false and the part below is skipped.
    while (!ordresCollectes_.isEmpty())
        EnvoyerBloc(true);
    if (transactionOuverte_) {
        // The last batch went when it filled, or the block ran its statements as they came: only
        // the commit is left.
        auto verrou = Verrouiller();
        TConnexionMySQL& c = MySQLDataBase();
        if (!c.Connected() || c.NbConnexions() != sessionTransaction_) {
            // Cleared before the error is raised, so that the guard sends no rollback to a session
            // that does not know this transaction.
            transactionOuverte_ = false;
            ErreurTransactionInterrompue();
        }
        const QByteArray fin = texteValider();
        // A savepoint whose unit transaction has ended no longer exists, so no release is sent for
        // it.
        if (!pointPerime(c) &&
            mysql_real_query(c.Brut(), fin.constData(), static_cast<unsigned long>(fin.size())) != 0)
            c.Erreur(); // the guard above rolls back what the server kept
        transactionOuverte_ = false;
    }
}

void TZuvMoteurMySQL::AnnulerBlocTransactionnel() noexcept {
    TerminerBloc();
}

void TZuvMoteurMySQL::AnnulerTransactionServeur() noexcept {
    if (!transactionOuverte_)
        return;
    // Clearing the flag first makes a second call do nothing. From here on connexion_ is used
    // directly: with the flag down, MySQLDataBase could move to another connection, where this
    // transaction does not exist.
    transactionOuverte_ = false;
    if (!connexion_)
        return;
    // A session that ended took its transaction with it; a savepoint of a unit is gone once the
    // unit's transaction it belonged to ended.
    if (connexion_->Connected() && connexion_->NbConnexions() == sessionTransaction_ &&
        !pointPerime(*connexion_)) {
        std::lock_guard verrou(VerrouConnexionMySQL(connexion_.get()));
        const QByteArray annuler = texteAnnuler();
        // The server drops the transaction with the session (never a unit's: only its savepoint).
        if (mysql_real_query(connexion_->Brut(), annuler.constData(),
                             static_cast<unsigned long>(annuler.size())) != 0 &&
            pointSauvegarde_.isEmpty())
            connexion_->Deconnecter();
    }
}

QString TZuvMoteurMySQL::NomMoteur() const {
    return QStringLiteral("MySQL");
}

void TZuvMoteurMySQL::Rafraichir() {
    // A new session would end the unit or the block's transaction open on the connection, or the
    // locks held on it.
    if (!connexion_ || connexion_->UniteActive() || connexion_->SessionTransaction != 0 ||
        connexion_->VerrousSession())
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
        // An open connection that serves no linked dataset is closed if this engine created it,
        // and the next use builds a new one. With linked datasets it stays as it is.
        if (!ZuvDataBaseReliee || ZuvDataBaseReliee->ZuvDataSetsRelies().isEmpty())
            FermerConnexion();
        return;
    }
    // A connection object that is not connected: connecting now reports a failure at opening.
    auto verrou = Verrouiller();
    MySQLDataBase().Connecter();
}

// The rollback comes first, while connexion_ still points to the session that holds the
// transaction; then a borrowed connection is given back and an own one released. A shared
// connection is kept. The exception about unsent statements comes last, when the connection has
// already been dealt with.
void TZuvMoteurMySQL::FermerConnexion() {
    AnnulerTransactionServeur();
    rendreEmprunt();
    if (createur_ && connexion_) {
        connexion_.reset(); // the connection and its lock go with the last engine using it
        createur_ = false;
    }
    if (!ordresCollectes_.isEmpty()) {
        const qsizetype n = ordresCollectes_.size();
        ordresCollectes_.clear(); // reported once
        const QString base = ZuvDataBaseReliee ? ZuvDataBaseReliee->DatabaseName() : nomBaseDeDonnees_;
        throw TZuvDALException(
            QStringLiteral("%1 - %2 transactions n'ont pas été envoyées au serveur de données !")
                .arg(base)
                .arg(n));
    }
}

void TZuvMoteurMySQL::CreerTable(bool, TZuvDataSet&, TZuvDataSet&) {
    throw TZuvDALException(
        QStringLiteral("Il n'est pas possible de créer une table avec le moteur web service !"));
}

void TZuvMoteurMySQL::DetruireTable(TZuvDataSet& dataSet) {
    Tracer(QStringLiteral("TZuvMoteurMySQL.DetruireTable"));
    const QString table = dataSet.NomTable(false);
    QStringList tables;
    ObtenirListeTables(tables);
    // A table absent from the catalogue is not an error: there is nothing to drop.
    if (!tables.contains(table, Qt::CaseInsensitive))
        return;
    ExecuterModification(QStringLiteral("DROP TABLE ") + NomTableMotReserve(table));
    // The cached index description would otherwise outlive the table and be used for a new one of
    // the same name.
    if (ZuvDataBaseReliee)
        ZuvDataBaseReliee->SupprimerTableIndexEnCache(table);
}

void TZuvMoteurMySQL::OuvrirTable(TZuvDataSet& dataSet) {
    Tracer(QStringLiteral("TZuvMoteurMySQL.OuvrirTable"));
    // Fields are created only for a closed dataset that has neither fields nor definitions, so a
    // structure set up beforehand is respected.
    const bool creerChamps = !dataSet.Active() && dataSet.FieldCount() == 0 && dataSet.FieldDefs.empty();
    ExecuterSQL(&dataSet, RequeteSelect(dataSet, QString(), true), creerChamps, false, false, false);
}

void TZuvMoteurMySQL::ViderTable(const QString& table) {
    // DELETE can be rolled back with the transaction it runs in, whereas a TRUNCATE commits
    // implicitly on MySQL.
    ExecuterModification(QStringLiteral("DELETE FROM ") + NomTableMotReserve(table));
}

// The engine of the second database that receives the same writes, or null outside a
// synchronisation block. Callers test the result before using it.
TZuvDAL* TZuvMoteurMySQL::Compagnon() const {
    return BlocSynchronisationActif() && ZuvDatabaseSynchro ? ZuvDatabaseSynchro->Moteur() : nullptr;
}

// Statements the layer generates hold values already escaped for MySQL: they are never rewritten.
void TZuvMoteurMySQL::Ajouter(TZuvDataSet& dataSet, const QVariantList& valeurChamps) {
    Tracer(QStringLiteral("TZuvMoteurMySQL.Ajouter"));
    if (TZuvDAL* compagnon = Compagnon()) {
        compagnon->EnvoyerRequeteInsert(dataSet, valeurChamps);
        // Tells ExecuterSQLInterne that the companion has already had this write in its own
        // dialect. Without the flag it would be sent there a second time.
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
    ExecuterSQLInterne(&dataSet,
                       RequeteUpdate(dataSet, champsModifies, valeurChamps, champsClePrimaireModifies), false,
                       false);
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
    // The index goes one past the end so that a last statement without semicolon is cut as well:
    // "a;b" is cut at 1 and at 3 and gives a and b.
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
    // A collected statement is not run yet, so its errors appear when its batch is sent and not
    // here.
    if (Collecter())
        AjouterTransaction(sql);
    else
        ExecuterTexte(sql);
}

void TZuvMoteurMySQL::EnvoyerRequeteSansAdaptation(const QString& requete) {
    Tracer(QStringLiteral("TZuvMoteurMySQL.EnvoyerRequete"), requete);
    QString sql = requete;
    // No Jet rewriting is done, but the literals are still escaped if the engine's setting asks
    // for it, and a SELECT still has its homonymous columns aliased.
    AdapterRequeteMySQL(sql, false, GestionCaractereEchappement);
    if (Collecter())
        AjouterTransaction(sql);
    else
        ExecuterTexte(sql);
}

void TZuvMoteurMySQL::ExecuterTexte(const QString& requete) {
    // Several statements (a statement batch's group) travel as one multi-statement request, in
    // one transaction: a failing statement leaves none of the group applied on InnoDB tables.
    const QStringList ordres = OrdresSepares(requete);
    if (!BlocTransactionnelActif()) {
        if (ordres.size() > 1)
            ExecuterLot(ordres);
        else
            ExecuterModification(requete);
        return;
    }
    // Inside an immediate block the group joins the block's open transaction.
    EcrireDansBlocImmediat([&] {
        // The two false arguments neither open nor commit: the transaction started by
        // DebutBlocTransactionnelImmediat goes on until the end of the block.
        if (ordres.size() > 1)
            ExecuterLot(ordres, false, false);
        else
            ExecuterModification(requete);
    });
}

void TZuvMoteurMySQL::AjouterTransaction(const QString& requete, const std::function<void(int)>& surLignes) {
    if (blocEchoue_)
        return; // the block was rolled back: its end reports it
    PremiereEcritureBloc();
    ordresCollectes_.append({requete, surLignes});
    // A full queue is sent at once, inside the block's transaction. This call can therefore raise
    // the error of a statement added earlier.
    if (ordresCollectes_.size() >= NbOrdresParLot)
        EnvoyerBloc();
}

QStringList TZuvMoteurMySQL::ListeTransactions() const {
    QStringList textes;
    for (const TOrdreCollecte& o : ordresCollectes_)
        textes << o.texte;
    return textes;
}

void TZuvMoteurMySQL::ExecuterModification(const QString& requete) {
    auto verrou = Verrouiller();
    TConnexionMySQL& c = MySQLDataBase();
    // Set to -1 beforehand, so that the count of an earlier write is not taken for this one's if
    // the statement fails.
    lignesAffectees_ = -1;
    lignesAffectees_ = int(c.Executer(TexteVersMySQL(requete)));
    // Read under the same lock as the statement, before another engine sharing the connection can
    // insert and change it.
    dernierAutoInc_ = c.DernierId;
}

void TZuvMoteurMySQL::ExecuterSQL(TZuvDataSet* dataSet, const QString& requete, bool creerChampsPersistants,
                                  bool forcerAdapterRequete, bool, bool) {
    // The text of a table or of a modifiable query is passed on as it is, and so is a call without
    // dataset, unless the caller forces the rewriting.
    const bool adapter =
        (dataSet && !dataSet->EstTable() && !dataSet->RequeteModifiable()) || forcerAdapterRequete;
    ExecuterSQLInterne(dataSet, requete, creerChampsPersistants, adapter);
}

void TZuvMoteurMySQL::ExecuterSQLCompte(const QString& requete, const std::function<void(int)>& surLignes) {
    ExecuterSQLInterne(nullptr, requete, false, true, surLignes);
}

// Runs one statement according to its first word: SELECT and SHOW read, INSERT, UPDATE and DELETE
// write, DROP TABLE needs a dataset, and another word raises an exception. Inside a collecting
// block a statement that is not a read is queued before that sorting. `surLignes` receives the
// number of rows written, or -1 for a read.
void TZuvMoteurMySQL::ExecuterSQLInterne(TZuvDataSet* dataSet, const QString& requete,
                                         bool creerChampsPersistants, bool adapter,
                                         const std::function<void(int)>& surLignes) {
    auto verrou = Verrouiller();
    QString sql = requete.trimmed();
    Tracer(QStringLiteral("TZuvMoteurMySQL.ExecuterSQL"), sql);
    const QString mot = PremierMot(sql);
    const bool lecture = mot == QStringLiteral("SELECT") || mot == QStringLiteral("SHOW");
    // The companion gets the text before its rewriting for MySQL, as it adapts it to its own
    // server. Reads are not repeated there.
    if (TZuvDAL* compagnon = Compagnon(); compagnon && !lecture && !SynchroEffectuee)
        compagnon->EnvoyerRequete(sql);
    // The flag holds for one statement. Left set, it would keep the next write from the companion.
    SynchroEffectuee = false;
    if (adapter)
        AdapterRequete(sql);
    // Kept before the load starts because AlimenterDataSet takes its text from this member, not
    // from a parameter.
    requeteCourante_ = sql;
    Tracer(QStringLiteral("TZuvMoteurMySQL.ExecuterSQL (adaptée au moteur)"), sql);

    if (lecture) {
        if (dataSet)
            AlimenterDataSetSansEvenements(*dataSet, creerChampsPersistants);
        else
            MySQLDataBase().Executer(TexteVersMySQL(sql));
        // The lock is released before the caller's function runs, so that this call does not hold
        // up the connection during foreign code.
        verrou.unlock();
        if (surLignes)
            surLignes(-1);
        return;
    }
    TField* champAutoInc = nullptr;
    if (mot == QStringLiteral("INSERT") && dataSet && !dataSet->ChampAutoInc.isEmpty() && dataSet->Active())
        champAutoInc = dataSet->FindField(dataSet->ChampAutoInc);
    if (Collecter()) {
        // The insert of a collecting block runs later, with its batch, so its counter value cannot
        // be known now. ChampAutoAIgnorer lets a caller do without it.
        if (champAutoInc && !ChampAutoAIgnorer)
            throw TZuvDALException(QStringLiteral(
                "Impossible d'obtenir un champ auto-incrémenté quand le bloc transactionnel est actif !"));
        verrou.unlock();
        lignesAffectees_ = -1;
        // its count comes with its batch's answer
        AjouterTransaction(sql, surLignes);
        return;
    }
    // Outside a block each write is its own; inside an immediate one it joins the block's.
    auto ecrire = [&] {
        if (BlocTransactionnelActif())
            EcrireDansBlocImmediat([&] { ExecuterModification(sql); });
        else
            ExecuterModification(sql);
    };
    if (mot == QStringLiteral("INSERT")) {
        ecrire();
        // The counter value goes into the row being inserted or edited; in another state the
        // dataset has no row open for writing.
        if (champAutoInc && (dataSet->State() == dsInsert || dataSet->State() == dsEdit)) {
            EcrireValeurCompteur(*champAutoInc, dernierAutoInc_);
        }
    } else if (mot == QStringLiteral("UPDATE") || mot == QStringLiteral("DELETE")) {
        ecrire();
    } else if (mot == QStringLiteral("DROP") &&
               sql.contains(QStringLiteral(" TABLE "), Qt::CaseInsensitive) && dataSet) {
        verrou.unlock();
        // The table dropped is the dataset's own: its name does not come from the statement's
        // text.
        DetruireTable(*dataSet);
    } else {
        throw TZuvDALException(QStringLiteral("Ordre SQL non reconnu !"));
    }
    if (surLignes) {
        if (verrou.owns_lock())
            verrou.unlock();
        surLignes(lignesAffectees_);
    }
}

qint64 TZuvMoteurMySQL::ExecuterSQLInsert(TZuvDataSet* dataSet, const QString& requete,
                                          bool renvoyerAutoInc) {
    Tracer(QStringLiteral("TZuvMoteurMySQL.ExecuterSQLInsert"), requete);
    QString sql = requete;
    AdapterRequete(sql);
    if (renvoyerAutoInc && Collecter())
        throw TZuvDALException(QStringLiteral(
            "Impossible d'obtenir un champ auto-incrémenté quand le bloc transactionnel est actif !"));
    // Held from the statement to the reading of dernierAutoInc_, so that another thread's insert
    // cannot slip in between. The locks taken further down re-enter this one.
    auto verrou = Verrouiller();
    ExecuterSQLInterne(dataSet, sql, false, false); // already rewritten: a second pass would escape twice
    // The value the server gave on this connection to this statement's row.
    return renvoyerAutoInc ? dernierAutoInc_ : -1;
}

// Sends one batch taken from the head of the queue; what does not fit stays for the next call. A
// batch is bounded by NbOrdresParLot statements and by TailleMaxLot characters. With `finBloc`,
// the batch that empties the queue also commits the block.
void TZuvMoteurMySQL::EnvoyerBloc(bool finBloc) {
    Tracer(QStringLiteral("TZuvMoteurMySQL.EnvoyerBloc"));
    QStringList lot;
    std::vector<std::function<void(int)>> comptes; // who is told each statement's rows
    bool compter = false;
    qsizetype taille = 0;
    while (!ordresCollectes_.isEmpty() && lot.size() < NbOrdresParLot) {
        QString ordre = ordresCollectes_.first().texte.trimmed();
        if (!ordre.endsWith(u';'))
            ordre += u';';
        // The extra character is the line feed that joins two statements: lengths of 40 and 30
        // count as 40 + 31 = 71.
        const qsizetype ajout = ordre.size() + (lot.isEmpty() ? 0 : 1);
        if (!lot.isEmpty() && taille + ajout > TailleMaxLot)
            break; // a statement longer than the limit goes alone
        lot << ordre;
        taille += ajout;
        // The function is tested before the next line moves it out of the queue, after which its
        // content is no longer reliable.
        compter = compter || bool(ordresCollectes_.first().surLignes);
        comptes.push_back(std::move(ordresCollectes_.first().surLignes));
        ordresCollectes_.removeFirst();
    }
    if (lot.isEmpty())
        return;
    // The server answers each statement of the request with its own count: those that ran are
    // told, in order, whether the batch then succeeds or fails.
    std::vector<int> lignes;
    auto signaler = [&] {
        // A count still at -1 belongs to a statement that gave none, so the telling stops there.
        // After a failure in the third statement, the first two are told.
        for (size_t i = 0; i < comptes.size() && i < lignes.size() && lignes[i] >= 0; ++i)
            if (comptes[i])
                comptes[i](lignes[i]);
    };
    std::vector<int>* parOrdre = compter ? &lignes : nullptr;
    // Inside a block, the block is one server transaction whatever its number of batches: opened
    // with the first, committed with the last, rolled back when any fails.
    const bool bloc = BlocTransactionnelActif();
    try {
        // A block whose three batches all leave at its end passes (open, no commit), (neither),
        // (no open, commit). A batch sent because the queue was full does not commit, even when it
        // empties the queue.
        if (bloc)
            ExecuterLot(lot, !transactionOuverte_, finBloc && ordresCollectes_.isEmpty(), parOrdre);
        else
            ExecuterLot(lot, true, true, parOrdre);
    } catch (...) {
        if (bloc) {
            ordresCollectes_.clear(); // none of them may be applied now
            blocEchoue_ = true;
        }
        try {
            signaler();
        } catch (...) {
            // the batch's own error is the one reported
        }
        throw;
    }
    signaler();
}

// Sends the statements as one request, with an opening before them if `ouvrir` and a commit after
// them if `valider`, then reads the answers one by one. On failure it rolls back what the server
// still holds and raises an exception naming the statement. `lignes`, when given, receives one
// count per statement, -1 for those that did not run.
void TZuvMoteurMySQL::ExecuterLot(const QStringList& ordres, bool ouvrir, bool valider,
                                  std::vector<int>* lignes) {
    QStringList lot = ordres;
    for (QString& ordre : lot)
        if (!ordre.endsWith(u';'))
            ordre += u';';
    auto verrou = Verrouiller();
    TConnexionMySQL& c = MySQLDataBase();
    MYSQL* h = c.Handle();
    if (!ouvrir && (!transactionOuverte_ || c.NbConnexions() != sessionTransaction_)) {
        // The session of the block's transaction ended (and the server rolled it back).
        transactionOuverte_ = false;
        ErreurTransactionInterrompue();
    }
    // Inside a unit, a batch of its own holding a change of structure cannot be a savepoint of it
    // (the server commits before the change): it runs as it stands, the unit told first.
    const bool structure =
        ouvrir && valider && c.UniteActive() &&
        std::any_of(lot.cbegin(), lot.cend(), [](const QString& o) { return ValideImplicitement(o); });
    if (ouvrir && !structure)
        marquerDebut(c);
    const QByteArray debut = ouvrir && !structure ? texteDebut() + ";\n" : QByteArray();
    const QByteArray fin =
        valider && !structure && !pointPerime(c) ? "\n" + texteValider() + ';' : QByteArray();
    const QByteArray texte = debut + TexteVersMySQL(lot.join(u'\n')) + fin;
    // The server accepts several statements in one request only with this option. It is switched
    // off again after the batch, so that ordinary statements stay single.
    if (mysql_set_server_option(h, MYSQL_OPTION_MULTI_STATEMENTS_ON) != 0)
        c.Erreur();
    // Index of the statement that failed in the text (0: the opening, lot.size() + 1: the commit;
    // a batch without an opening starts at 1).
    int rang = debut.isEmpty() ? 1 : 0;
    if (lignes)
        lignes->assign(size_t(lot.size()), -1);
    bool echec = false;
    // (a wait of the batch on another session's lock is said, as a statement's is)
    auto envoyer = [&] {
        c.EnvoyerSurveille(texte, [&] {
            echec = mysql_real_query(h, texte.constData(), static_cast<unsigned long>(texte.size())) != 0;
            while (!echec) {
                // the count of the statement whose answer is being read
                if (lignes && rang >= 1 && rang <= lot.size())
                    (*lignes)[size_t(rang - 1)] = int(mysql_affected_rows(h));
                // Any result set must be read and freed before the next answer is asked for;
                // otherwise the connector reports commands out of sync.
                if (MYSQL_RES* r = mysql_store_result(h))
                    mysql_free_result(r);
                // The connector returns -1 when there is no further answer, 0 when one follows and
                // a positive number when the next statement failed. The rank therefore goes up
                // before the failure is noted, and points to the failing statement.
                const int suite = mysql_next_result(h);
                if (suite == -1)
                    break;
                ++rang;
                echec = suite > 0;
            }
        });
    };
    if (structure)
        c.ExecuterValidantImplicitement(envoyer);
    else
        envoyer();
    if (!echec) {
        mysql_set_server_option(h, MYSQL_OPTION_MULTI_STATEMENTS_OFF);
        // The session is noted when a transaction stays open, so that the following batches and
        // the commit can check that they still reach it.
        if (ouvrir && !valider)
            sessionTransaction_ = c.NbConnexions();
        transactionOuverte_ = !valider;
        return;
    }
    const bool lotsPrecedents = !ouvrir; // batches of the same transaction already sent
    // Cleared here because this method does its own rollback; the end of the block will not send a
    // second one.
    transactionOuverte_ = false;
    // Code and message are read before any other call on the handle, which would overwrite them.
    const unsigned code = mysql_errno(h);
    const QString message = TexteDepuisMySQL(mysql_error(h));
    if (code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST) {
        c.Deconnecter();        // the server drops the open transaction with the connection
        VerifierInterruption(); // broken by a stop asked by a signal: the block is undone, no fault
        throw TZuvDALException(c.TexteSessionPerdue());
    } else {
        mysql_set_server_option(h, MYSQL_OPTION_MULTI_STATEMENTS_OFF);
        if (!structure && !pointPerime(c)) {
            const QByteArray annuler = texteAnnuler();
            mysql_real_query(h, annuler.constData(), static_cast<unsigned long>(annuler.size()));
        }
    }
    const int n = int(lot.size());
    // With three statements the rank runs from 0 to 4. A failed opening (0) is reported as
    // statement 1 and a failed commit (4) as statement 3.
    const int numero = std::clamp(rang, 1, n);
    throw TZuvDALException(
        QStringLiteral(
            "Erreur lors de l'envoi d'un lot de %1 ordres au serveur de données : %2\n"
            "Ordre n°%3 : %4\nLes ordres %3 à %1 du lot n'ont pas été exécutés et les précédents ont été "
            "annulés (tables transactionnelles)%5.")
            .arg(n)
            .arg(message)
            .arg(numero)
            .arg(lot.at(numero - 1),
                 lotsPrecedents ? QStringLiteral(", avec les lots déjà envoyés du bloc transactionnel")
                                : QString()));
}

// Inside a unit the block becomes a savepoint of the unit's transaction, since a START TRANSACTION
// would commit what the unit has done so far. An empty name means a transaction of its own. The
// unit's generation is kept to recognise later a savepoint that has lapsed.
void TZuvMoteurMySQL::marquerDebut(TConnexionMySQL& c) {
    pointSauvegarde_ = c.UniteActive() ? c.NouveauPointSauvegarde() : QByteArray();
    generationPoint_ = c.GenerationUnite();
}

// The opening, commit and rollback texts depend on pointSauvegarde_ alone. As long as it does not
// change between marquerDebut and the end, the three refer to the same transaction or savepoint.
QByteArray TZuvMoteurMySQL::texteDebut() const {
    return pointSauvegarde_.isEmpty() ? QByteArray("START TRANSACTION") : "SAVEPOINT " + pointSauvegarde_;
}
QByteArray TZuvMoteurMySQL::texteValider() const {
    return pointSauvegarde_.isEmpty() ? QByteArray("COMMIT") : "RELEASE SAVEPOINT " + pointSauvegarde_;
}
QByteArray TZuvMoteurMySQL::texteAnnuler() const {
    return pointSauvegarde_.isEmpty() ? QByteArray("ROLLBACK") : "ROLLBACK TO SAVEPOINT " + pointSauvegarde_;
}
// True when the unit's transaction holding the savepoint is over. Releasing or rolling back to it
// would then be an error on the server. A plain transaction has no savepoint and gives false.
bool TZuvMoteurMySQL::pointPerime(const TConnexionMySQL& c) const {
    return !pointSauvegarde_.isEmpty() && c.GenerationUnite() != generationPoint_;
}

std::unique_ptr<TDataSetReference>
TZuvMoteurMySQL::ObtenirDataSetReference(TZuvDataSet& dataSet, const QString& champsClePrimaire) {
    auto ref = std::make_unique<TDataSetReferenceMySQL>();
    // Written without a condition, because RecupererEnregistrements appends its own WHERE to this
    // text.
    ref->SelectBase = RequeteSelect(dataSet, QString(), false);
    for (const QString& c : champsClePrimaire.split(u';', Qt::SkipEmptyParts))
        ref->ChampsCle << c.trimmed();
    return ref;
}

bool TZuvMoteurMySQL::BaseDeDonneesExiste(const QString& nomBase) {
    auto verrou = Verrouiller();
    // Run without a default database, because the server refuses a connection that names a
    // database it does not have.
    return SansSchema([&](TConnexionMySQL& c) {
               return c.Executer(
                   TexteVersMySQL(QStringLiteral("SELECT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA "
                                                 "WHERE SCHEMA_NAME = '%1'")
                                      .arg(c.Echapper(nomBase))));
           }) > 0;
}

void TZuvMoteurMySQL::ObtenirListeTables(QStringList& liste) {
    auto verrou = Verrouiller();
    TConnexionMySQL& c = MySQLDataBase();
    const QByteArray sql = TexteVersMySQL(
        QStringLiteral("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = '%1'")
            .arg(c.Echapper(c.DatabaseName.toLower())));
    TResultat r{c.Interroger(sql, false)};
    // Names are added to what `liste` already holds. A null result ends the loop at once.
    while (MYSQL_ROW ligne = r.r ? mysql_fetch_row(r.r) : nullptr)
        liste << TexteDepuisMySQL(ligne[0]);
}

// The server's own description of the table's columns (its name resolved as the server resolves
// it): the length of each CHAR and VARCHAR column.
QHash<QString, int> TZuvMoteurMySQL::LargeursTexte(const QString& table) {
    // Only types that start with char or varchar match: "varchar(50)" gives 50, while "int(11)"
    // and "text" give no entry.
    static const QRegularExpression texte(QStringLiteral("^(?:var)?char\\((\\d+)\\)"),
                                          QRegularExpression::CaseInsensitiveOption);
    auto verrou = Verrouiller();
    TConnexionMySQL& c = MySQLDataBase();
    // A backtick inside the name is doubled so that it does not end the quoted identifier.
    const QByteArray sql =
        TexteVersMySQL(QStringLiteral("SHOW COLUMNS FROM `%1`")
                           .arg(QString(table).replace(QStringLiteral("`"), QStringLiteral("``"))));
    TResultat r{c.Interroger(sql, false)};
    QHash<QString, int> largeurs;
    while (MYSQL_ROW ligne = r.r ? mysql_fetch_row(r.r) : nullptr) {
        if (!ligne[0] || !ligne[1])
            continue;
        const QRegularExpressionMatch m = texte.match(TexteDepuisMySQL(ligne[1]));
        // Keys are in upper case, so a lookup must convert the column name likewise.
        if (m.hasMatch())
            largeurs.insert(TexteDepuisMySQL(ligne[0]).toUpper(), m.captured(1).toInt());
    }
    return largeurs;
}

// Runs a query, appends its rows to the dataset and returns their number. A negative `maxLignes`
// loads everything as a stream. Otherwise the result is fetched whole, and more rows than allowed
// raise an exception before the dataset is touched; with no row the dataset is not even opened.
int TZuvMoteurMySQL::ChargerLignes(TZuvDataSet& ds, const QString& requete, bool creerChampsPersistants,
                                   int maxLignes) {
    auto verrou = Verrouiller();
    TConnexionMySQL& c = MySQLDataBase();
    // A bounded load counts the rows before copying any; a full load streams them.
    TResultat r{c.Interroger(TexteVersMySQL(requete), maxLignes < 0)};
    if (!r.r)
        throw TZuvDALException(QStringLiteral("Ordre SQL non reconnu !"));
    MYSQL* h = c.Brut();
    if (maxLignes >= 0) {
        // The row count is known in advance only because a bounded result was stored whole; a
        // streamed one knows it after its last row.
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
            // A field that already exists is kept with its settings. This also covers a second
            // result column of the same name.
            if (ds.FindField(nom))
                continue;
            int taille = 0;
            const TFieldType type = CurseurMySQL::TypeChamp(champs[i], base, taille);
            const bool memo = type == ftBlob || type == ftMemo || type == ftWideMemo;
            // A counter column is not required although it is NOT NULL, as the server fills it
            // itself. Memo and blob columns are left optional too.
            const bool requis =
                (champs[i].flags & NOT_NULL_FLAG) && !(champs[i].flags & AUTO_INCREMENT_FLAG) && !memo;
            if (base && type != ftTime)
                base->CreerChamp(ds, type, nom, nom, taille, true, requis);
            else
                ds.CreerChamp(nom, type, taille)->Required = requis;
        }
    }
    if (!ds.Active())
        ds.Open();

    // Each dataset field takes the value of the result column of the same name.
    std::vector<CurseurMySQL::TColonne> colonnes;
    std::vector<bool> bit(nbColonnes, false);
    // BIT values arrive as raw bytes and not as digits: bytes 1 and 2 mean 1 * 256 + 2 = 258. They
    // are noted here by result column and go through TexteBit before conversion.
    for (unsigned i = 0; i < nbColonnes; ++i)
        bit[i] = champs[i].type == MYSQL_TYPE_BIT;
    for (int k = 0; k < std::min(ds.FieldCount(), 1024); ++k) {
        TField* f = ds.Fields(k);
        // Fields that are not data fields take nothing from the result, even when a column has
        // their name.
        if (f->FieldKind() != fkData)
            continue;
        for (unsigned i = 0; i < nbColonnes; ++i) {
            if (f->FieldName().compare(QString::fromUtf8(champs[i].name), Qt::CaseInsensitive) == 0) {
                colonnes.push_back({f, int(i), f->DataType(), BlancsFinauxRetires(*f)});
                // The first column of a given name wins. A column without field is ignored, and a
                // field without column is not written.
                break;
            }
        }
    }

    // Grids and details see the load once, at its end.
    ds.DisableControls();
    const auto affichage = qScopeGuard([&ds] { ds.EnableControls(); });
    int lignes = 0;
    // Declared after `r`, so it is destroyed first: on an exception its reading thread is stopped
    // before the result it reads is freed.
    CurseurMySQL::TLecteurLignes lecteur(r.r, nbColonnes, maxLignes < 0);
    while (lecteur.Suivante()) {
        ds.Append();
        for (const CurseurMySQL::TColonne& col : colonnes) {
            // A null from the server leaves this value as constructed, and it is written all the
            // same.
            TValeurChamp v;
            if (const char* p = lecteur.Valeur(col.source)) {
                try {
                    if (bit[size_t(col.source)]) {
                        const QByteArray t = CurseurMySQL::TexteBit(p, lecteur.Longueur(col.source));
                        CurseurMySQL::Convertir(t.constData(), static_cast<unsigned long>(t.size()), col, v);
                    } else {
                        CurseurMySQL::Convertir(p, lecteur.Longueur(col.source), col, v);
                    }
                } catch (const EAbort&) {
                    // An EAbort goes on unchanged instead of being reported as a conversion error.
                    throw;
                } catch (const std::exception& e) {
                    // The row being added is dropped before the error is raised; the rows already
                    // posted stay in the dataset.
                    ds.Cancel();
                    throw TZuvDALException(
                        QStringLiteral("Erreur de conversion pour le champ \"%1\"\n%2")
                            .arg(QString::fromUtf8(champs[col.source].name), MessageException(e)));
                }
            }
            col.champ->EcrireValeur(std::move(v));
        }
        ds.Post();
        ++lignes;
    }
    // The reading thread uses the same connection handle, so it must have ended before the error
    // number is read from this one.
    lecteur.Arreter();
    if (mysql_errno(h) != 0) {
        r.Liberer();
        c.Erreur();
    }
    return lignes;
}

void TZuvMoteurMySQL::AlimenterDataSet(TZuvDataSet& dataSet, bool creerChampsPersistants) {
    QString sql = requeteCourante_;
    // The text may come from the layer itself without any rewriting, so the light one is applied
    // here. It reads literals in MySQL form and leaves their escaping alone.
    AdapterRequeteGeneree(sql);
    ChargerLignes(dataSet, sql, creerChampsPersistants);
}

void TZuvMoteurMySQL::RenseignerTableDetail(TZuvDataSet& dataSet, const QString& champsCle,
                                            const QVariantList& valeursCle) {
    ChargerDetail(dataSet, champsCle, valeursCle,
                  [this](TZuvDataSet& d, const QString& sql) { ChargerLignes(d, sql, false); });
}

bool TZuvMoteurMySQL::ChargerEnregistrement(TZuvDataSet& dataSet, const QString& champsIndex,
                                            const QVariantList& valeurs) {
    QStringList conditions;
    const QStringList champs = champsIndex.split(u';', Qt::SkipEmptyParts);
    // Fields and values go by position: with "ID;CODE", the first value is compared with ID and
    // the second with CODE.
    for (int i = 0; i < champs.size(); ++i) {
        const TField* f = dataSet.FieldByName(champs[i].trimmed());
        conditions << QStringLiteral("%1=%2").arg(NomChampMotReserve(f->FieldName()),
                                                  ValeurChampVariant(*f, valeurs.value(i)));
    }
    QString sql =
        QStringLiteral("%1 WHERE %2")
            .arg(RequeteSelect(dataSet, QString(), false), conditions.join(QStringLiteral(" AND ")));
    AdapterRequeteGeneree(sql);
    // The limit of 1 means that a second matching row raises an exception in ChargerLignes; false
    // means that no row matched.
    return ChargerLignes(dataSet, sql, false, 1) == 1;
}

// Reads in one query the rows of several primary keys and keeps copies of them in the reference,
// for ObtenirValeurChamp. Each key is a text whose values follow the order of ChampsCle, joined by
// kSeparateurValeurs. Keys beyond NbEnregLecture are not read.
void TZuvMoteurMySQL::RecupererEnregistrements(TZuvDataSet& dataSet, TDataSetReference* reference,
                                               const QString&, const QStringList& valeurClesPrimaires) {
    auto* ref = dynamic_cast<TDataSetReferenceMySQL*>(reference);
    if (!ref)
        return;
    auto verrou = Verrouiller();
    TConnexionMySQL& c = MySQLDataBase();
    // Emptied first, so that an early return leaves no rows of the previous call behind.
    ref->Lignes.clear();
    ref->Champs.clear();
    ref->Types.clear();
    ref->Courante = 0;
    QStringList groupes;
    for (int n = 0; n < std::min<qsizetype>(valeurClesPrimaires.size(), NbEnregLecture); ++n) {
        const QStringList valeurs = valeurClesPrimaires[n].split(kSeparateurValeurs);
        QStringList termes;
        for (int k = 0; k < ref->ChampsCle.size(); ++k) {
            const QString valeur = valeurs.value(k);
            // The field's type decides how the key text becomes a literal; a key column without a
            // field in the dataset is treated as text.
            const TField* f = dataSet.FindField(ref->ChampsCle[k]);
            const TFieldType type = f ? f->DataType() : ftString;
            QString litteral;
            if (type == ftBoolean) {
                litteral =
                    valeur.toUpper() == QStringLiteral("VRAI") ? QStringLiteral("1") : QStringLiteral("0");
            } else if (type == ftDate || type == ftDateTime) {
                // Dates come as day/month/year and the time part is cut off: "05/03/2024 10:00"
                // gives '2024-03-05'. The null date 30/12/1899 and an unreadable text both become
                // 0.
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
    // Two keys on ID and CODE give WHERE (ID=.. AND CODE=..) OR (ID=.. AND CODE=..). The
    // parentheses keep each key's terms together.
    QString sql = ref->SelectBase + QStringLiteral(" WHERE ") + groupes.join(QStringLiteral(" OR "));
    AdapterRequeteGeneree(sql);
    TResultat r{c.Interroger(TexteVersMySQL(sql), false)};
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
        // The bytes are copied because the connector's pointers end with the result. An empty
        // optional keeps a null apart from an empty text.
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
    // A foreign reference, a position past the last row or an unknown column gives an invalid
    // QVariant, the same answer as a null value.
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
    // Tested before the server's type, since a boolean field rests on a numeric column and would
    // otherwise come back as a number.
    if (f && f->DataType() == ftBoolean)
        return CurseurMySQL::LireEntier(p, n) != 0;
    // Returned as text so that an unsigned value above the signed 64-bit range keeps its digits
    // instead of turning negative.
    if (type == MYSQL_TYPE_LONGLONG)
        return QString::fromLatin1(*valeur);
    if (CurseurMySQL::TypeEntier(type))
        return CurseurMySQL::LireEntier(p, n);
    if (type == MYSQL_TYPE_DECIMAL || type == MYSQL_TYPE_NEWDECIMAL || type == MYSQL_TYPE_FLOAT ||
        type == MYSQL_TYPE_DOUBLE)
        return CurseurMySQL::LireReel(p, n);
    if (CurseurMySQL::TypeDate(type))
        return CurseurMySQL::LireDateHeure(p, n);
    // Blob bytes are handed over before the UTF-8 decoding below, which would damage binary
    // content.
    if (f && f->DataType() == ftBlob)
        return *valeur;
    QString texte = QString::fromUtf8(*valeur);
    // Final blanks are removed as a load does, so that a text read here equals the one in the
    // dataset.
    if (f && BlancsFinauxRetires(*f))
        texte = SansBlancsFinaux(texte);
    return texte;
}

int TZuvMoteurMySQL::NbEnregFindKey(TZuvDataSet&) {
    return 1;
}

// Registers the function that creates the engine. It must run before a MySQL engine is asked for
// by its kind.
void EnregistrerMoteurMySQL() {
    EnregistrerClasseMoteur(TGenreMoteur::MySQL, [] { return std::make_unique<TZuvMoteurMySQL>(); });
}
