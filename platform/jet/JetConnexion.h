// The shared connection of one Jet-store file and what the store's units share about it: the
// connection's schema and text rules (JetConnexion.cpp), the opening and the statements
// (JetStore.cpp), the changes of structure (JetStructure.cpp). Not for the store's callers.
#pragma once
#include "platform/jet/JetInstructions.h"
#include "platform/jet/JetTraduction.h"
#include "platform/jet/JetTypes.h"
#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <memory>
#include <mutex>
#include <sqlite3.h>

// The columns of a base as its metadata describes them, with the translations made for them.
// Bases with the same columns (all the bases of one kind) share one: a statement is translated
// once for all of them.
struct TSchemaPartage {
    TSchemaJet schema;
    std::mutex verrou;
    QHash<QString, std::shared_ptr<const TTraductionJet>> traductions;
};

// ---------------------------------------------------------------------------------------------
// The shared connection of one file
// ---------------------------------------------------------------------------------------------
// Closes a ".ldb" descriptor. The last user of the base (no other lock held on the file) removes
// the file first, under an exclusive lock that keeps a newcomer out for that moment: a lock file goes
// with the run that made it. Openers take their lock again when the file was removed meanwhile.
void FermerLdb(int fd, const QByteArray& chemin);

struct TConnexionJet {
    QString chemin; // absolute path without links in its last part
    sqlite3* db = nullptr;
    std::recursive_mutex verrou;
    int fdLdb = -1;
    QByteArray cheminLdb; // encoded path of the ".ldb" the lock is held on
    bool protege = false;
    QByteArray sel, empreinte;
    QByteArray dejaAccepte; // quick digest of the password accepted last (see MotDePasseValide)
    int iterations = 0;
    std::shared_ptr<TSchemaPartage> schema = std::make_shared<TSchemaPartage>();
    QByteArray empreinteSchema; // "<schema version>:<digest>" as read in the header or last written
    // SQLite's schema version of the base when `schema` was read: a change of structure by any
    // program moves it, and the schema is then read again before the next statement.
    qint64 versionSchema = -1;
    // The text rules kept on write by temporary triggers of this connection, made for a table when
    // a statement first writes it (itself or through its triggers) and dropped after a change of
    // the base's structure: the tables whose rules are in place, as long as the schema versions of
    // the base and of the temporary triggers stay those recorded (a rollback changes them too).
    qint64 versionRegles[2] = {-1, -1};
    QSet<QString> tablesReglees;      // names as the base holds them
    QSet<QString> tablesDatesReglees; // those whose date rule alone is in place
    // The columns of the tables the writes were judged on, read once for as long as the rules:
    // dropped with them (retirerRegles), whenever the base's structure changed.
    QHash<QString, QList<TColonneJet>> colonnesEcrites;
    TEcrituresNotees* ecrituresNotees = nullptr; // while a write is prepared: what it writes
    bool noteEcritures = false;                  // the authorizer that fills tablesEcrites is set
    bool fonctions = true; // every Jet function registered (a shared connection registers them on first need)
    // Grouped readings (TJetStore::debutLecture) open on this connection, and whether the read
    // transaction they share is open. A write, a change of structure or a transaction ends it first.
    int lectures = 0;
    bool lectureOuverte = false;
    bool schemaVuEnLecture = false; // the schema's version looked at inside that read transaction
    // A unit open on the connection (TJetStore::debutUnite) and the savepoints of the
    // transactions begun inside it, innermost last.
    bool unite = false;
    int savepoints = 0;
    sqlite3_stmt* lectureVersions[2] = {nullptr, nullptr};
    // The statements that write, kept prepared while the structure and the rules they were
    // compiled with hold: emptied with the rules (retirerRegles), and when the schema versions
    // are no longer those the rules were made at (preparerEcriture). SQLite prepares a kept
    // statement again by itself after a change of structure, but with the triggers in place
    // then: rules dropped and not yet made again would be missing from it.
    TInstructionsPreparees ecritures{32};
    sqlite3_stmt* lectureReel = nullptr; // a real literal read as SQLite reads it (lireReels)
    // "BEGIN IMMEDIATE", "COMMIT", "ROLLBACK": the transaction of a write run outside any (see
    // TVerrouEcriture), prepared once.
    sqlite3_stmt* transactionEcriture[3] = {nullptr, nullptr, nullptr};

    ~TConnexionJet() {
        ecritures.vider();
        sqlite3_finalize(lectureReel);
        for (sqlite3_stmt* s : transactionEcriture)
            sqlite3_finalize(s);
        for (sqlite3_stmt* s : lectureVersions)
            sqlite3_finalize(s);
        if (db)
            sqlite3_close_v2(db);
        if (fdLdb >= 0)
            FermerLdb(fdLdb, cheminLdb); // drops the shared lock
    }

    [[noreturn]] void erreur(int rc, const QString& contexte) const;
    void executerBrut(const char* sql);
    void terminerLecture();
    void lireEntete(const QString& nomDonne, const QString& motDePasse);
    // The connection's schema of the columns, read from MSysJetColonnes unless the store's stamp
    // of its columns (empreinteSchema) names one this process has read.
    void chargerSchema();
    // The schema read again when the base's structure changed since it was read (by this
    // connection, another one of this process or another program).
    void verifierSchema();
    // The schema read again and its stamp written, inside a change of structure before it ends.
    void noterSchema();
    // Reads the columns into the connection's schema; gives their digest.
    QByteArray lireSchema();
    std::shared_ptr<const TTraductionJet> traduction(const QString& jet);
    void declencheursNormalisation(const QString& table, const QString& jet);
    void supprimerDeclencheurs(const QString& table);
    void exigerFonctions();
    void versions(qint64 (&v)[2]);
    // The schema version of the base (0) or of the connection's temporary schema (1).
    qint64 version(int i);
    // Prepares a statement that may write, the text rules of every table it writes in place
    // first (SQLite's return code, as sqlite3_prepare_v2's).
    int preparerEcriture(const QByteArray& sql, sqlite3_stmt** s);
    // Before a write: the rules known to be in place and the kept statements forgotten when the
    // schema versions moved since the rules were made (every rule dropped when the base's did).
    void verifierRegles();
    // Prepares a statement noting what it writes.
    int preparerNotant(const QByteArray& sql, sqlite3_stmt** s, TEcrituresNotees& notees);
    // The rules of these tables (names as the base holds them, as the authorizer gives them) put
    // in place where they are not known to be, and the date rule alone of those of datesSeules
    // (see RegleDesDates in JetConnexion.cpp); whether the temporary schema changed. The caller
    // records the versions (versionRegles).
    bool mettreReglesEnPlace(const QSet<QString>& tables, const QSet<QString>& datesSeules = {});
    // JetEcritures.cpp: a translated INSERT, UPDATE or DELETE run with its parameters through
    // the kept statements (rows changed); the kept or newly prepared statement of a text; the
    // literal values of a translated write as parameters (t.instruction), real numbers read as
    // SQLite reads them.
    int executerEcriture(const TTraductionJet& t, const QVariantList& parametres, const QString& jet);
    TInstructionGardee instructionEcriture(const QByteArray& sql, TOrdreJet ordre, const QString& jet);
    void parametrer(TTraductionJet& t);
    // The rule triggers a table needs: name -> statement making it.
    QHash<QString, QString> reglesVoulues(const QString& table);
    // table: only that table's (a null name: every table's).
    void retirerRegles(const QString& table = QString());
    QStringList nomsRegles(const QString& table = QString());
    QList<TColonneJet> lireColonnes(const QString& table) const;
    // lireColonnes, kept in colonnesEcrites (for the writes, under the structure of their rules).
    const QList<TColonneJet>& colonnesDeLEcriture(const QString& table);
    // The default of a column of the table as the column keeps it (a literal read and checked as a
    // value written into the column; an expression as it is); refused as such a value.
    QString defautGarde(const QString& table, const TColonneJet& col, const QString& jet);
    // Refuses a literal text default that breaks the column's text rules (too long for it).
    void verifierDefautTexte(const QString& table, const TColonneJet& col, const QString& jet);
    QList<TRelationJet> lireRelations(const QString& table = QString()) const;
    void declencheursRelations(const QString& table, bool recreer, const QString& jet);
    // clePrimaire: when given, the table's primary key constraint is replaced by one on these
    // fields (none when empty).
    void reconstruireTable(const QString& table, const QString& jet,
                           const QStringList* clePrimaire = nullptr);
};

// A statement that writes or changes the structure, run outside any transaction of the
// connection, holds the base's write lock from before the structure it runs on is looked at until
// it ends: its own transaction (BEGIN IMMEDIATE), committed by valider, taken back when the guard
// goes without. Its translation and its rules are then those of the structure it runs on: no other
// program can change that structure meanwhile, where SQLite would otherwise prepare the statement
// again on a structure changed while it waited for the lock, without the rules chosen for it.
// Inside a transaction or a unit (which hold the lock already) it does nothing. The statement
// lock of the connection must be held.
class TVerrouEcriture {
public:
    explicit TVerrouEcriture(TConnexionJet& c);
    ~TVerrouEcriture();
    TVerrouEcriture(const TVerrouEcriture&) = delete;
    TVerrouEcriture& operator=(const TVerrouEcriture&) = delete;
    // Whether this guard took the lock (and the structure may have changed since it was looked at).
    bool pris() const { return pris_; }
    void valider();

private:
    TConnexionJet& c_;
    bool pris_ = false;
};

namespace jet {

// The store's format version, written at creation and checked at opening.
inline constexpr int VersionFormatStore = 1;

// A prepared statement finalised at the end of its scope.
struct TStmt {
    sqlite3_stmt* s = nullptr;
    ~TStmt() { sqlite3_finalize(s); }
};

// Binds the parameters of a statement; their number must be the statement's.
void Lier(const TConnexionJet& c, sqlite3_stmt* s, const QVariantList& parametres, const QString& jet);
// The salted PBKDF2 hash of a base password.
QByteArray Empreinte(const QString& motDePasse, const QByteArray& sel, int iterations);
// Whether the password opens the connection's base (always so for a base without one).
bool MotDePasseValide(TConnexionJet& c, const QString& motDePasse);
// A path as messages show it.
QString Nom(const QString& chemin);
// Jet type of a column created outside the store, from its declared SQLite type.
TTypeJet TypeDepuisDeclaration(const char* decl);

} // namespace jet
