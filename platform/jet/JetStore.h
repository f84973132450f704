// The Jet store: the stand-in for Jet/Access files. A base keeps its file name (D_COMPTA.MDB) and
// holds an SQLite 3 database with the store's metadata tables (hidden like Jet's MSys tables);
// callers send Jet SQL, which the store translates. One SQLite connection serves each file in
// the process, shared by every TJetStore opened on it, with a statement lock.
//
// The base password is access control between programs, not encryption: its salted PBKDF2
// hash lies in the metadata and is checked at opening, as Jet checks a base password; the data
// itself is not enciphered.
//
// Values: texts as QString, whole numbers as qint64, YESNO as bool, reals as double; DATETIME
// columns give their day number (double, see platform/DateJour.h) and CURRENCY columns their
// amount as a double holding at most four decimals (Monnaie::depuisDouble with
// Arrondi::AuPlusProchePair is exact for it). Sums and averages of amounts are computed exactly.
#pragma once
#include "platform/jet/JetErreur.h"
#include "platform/jet/JetTypes.h"
#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <memory>
#include <mutex>

struct sqlite3_stmt;
struct TConnexionJet;
struct TTraductionJet;

struct TColonneResultat {
    QString nom;
    TTypeJet type = TTypeJet::Inconnu; // Jet type when known (column of the base or typed expression)
};

struct TJetResultat {
    QList<TColonneResultat> colonnes;
    QList<QVariantList> lignes;
};

// Rows of a query read one at a time. It holds the connection's statement lock while it lives.
// Its columns are those of the structure the statement runs on: its first row is read when it is
// made (a statement that gives no row has already ended then).
class TJetCurseur {
public:
    TJetCurseur(TJetCurseur&&) noexcept;
    TJetCurseur& operator=(TJetCurseur&&) = delete;
    ~TJetCurseur();

    // Moves to the next row; false at the end, where the statement ends and the connection's lock
    // is released (values can no longer be read).
    bool suivant();
    const QList<TColonneResultat>& colonnes() const { return colonnes_; }
    QVariant valeur(int colonne) const;
    QString texte(int colonne) const; // valeur(colonne).toString()
    bool estNul(int colonne) const;
    double reel(int colonne) const;
    qint64 entier(int colonne) const;
    // The value when it is a whole number that `valeur` gives as such (not a yes/no, date, amount
    // or real column's value); false otherwise.
    bool lireEntier(int colonne, qint64& nombre) const;
    // The UTF-8 bytes of a text value (valid until the next row); false for any other value.
    bool texteUtf8(int colonne, QByteArrayView& octets) const;

private:
    friend class TJetStore;
    TJetCurseur(std::shared_ptr<TConnexionJet> c, sqlite3_stmt* s, QList<TColonneResultat> col,
                std::unique_lock<std::recursive_mutex> verrou);
    // The statement finished and the connection's lock released.
    void terminer();
    std::shared_ptr<TConnexionJet> connexion_;
    sqlite3_stmt* stmt_ = nullptr;
    QList<TColonneResultat> colonnes_;
    std::unique_lock<std::recursive_mutex> verrou_;
    bool lignePrete_ = false; // the first row is read and not yet handed out
};

class TJetStore {
public:
    // Opens a base. An unprotected base ignores the password; a protected one refuses a wrong
    // one (TCategorieJet::MotDePasse). timeOutMs: how long a statement waits for a base locked
    // by another process.
    explicit TJetStore(const QString& chemin, const QString& motDePasse = QString(), int timeOutMs = 30000);
    TJetStore(TJetStore&&) noexcept;
    TJetStore& operator=(TJetStore&&) noexcept;
    ~TJetStore();

    // Creates an empty base (error when the file exists) and opens it.
    static TJetStore creer(const QString& chemin, const QString& motDePasse = QString());

    // True when another process has the base open (an exclusive lock on the ".ldb" companion
    // cannot be had). A base open only by this process is not in use elsewhere.
    static bool baseUtiliseeAilleurs(const QString& chemin);

    // Writes a compacted copy of a base into a new file (same tables, password and metadata, free
    // space dropped). The base must be open nowhere, this process included: its ".ldb" is locked
    // exclusively for the time of the copy.
    static void compacter(const QString& source, const QString& cible, const QString& motDePasse = QString());
    // Checks a closed base and, when it is damaged, puts in its place a new file holding what can
    // still be read (tables, the rows of undamaged pages, metadata, indexes, triggers, counter
    // sequences). True when it had to.
    static bool reparer(const QString& chemin, const QString& motDePasse = QString());

    // Closes this handle; the connection closes with its last handle.
    void fermer();
    bool estOuverte() const { return bool(c_); }
    QString chemin() const;
    void appliquerTimeOut(int millisecondes);

    // Runs a Jet statement (INSERT, UPDATE, DELETE, CREATE/DROP/ALTER); rows affected.
    // Parameters bind to "?" and ":nom" in order.
    int executer(const QString& jet, const QVariantList& parametres = {});
    TJetResultat requete(const QString& jet, const QVariantList& parametres = {});
    TJetCurseur curseur(const QString& jet, const QVariantList& parametres = {});

    // Counter value given by the last INSERT on this base's connection.
    qint64 dernierCompteur() const;

    // Tables of the base, metadata tables excluded, in name order.
    QStringList tables() const;
    QList<TColonneJet> colonnes(const QString& table) const;
    // Indexes of a table with their fields (a table's PRIMARY KEY constraint is "PrimaryKey").
    QList<TIndexJet> index(const QString& table) const;

    // Relations: kept in the metadata and enforced by the store (a referencing row needs its row;
    // changing or deleting a referenced row cascades or is refused, as the attributes say).
    QList<TRelationJet> relations() const;
    void creerRelation(const TRelationJet& relation);
    void supprimerRelation(const QString& nom);

    // Renames a table, or a field of a table, with its indexes, triggers, relations and metadata.
    void renommerTable(const QString& ancien, const QString& nouveau);
    void renommerChamp(const QString& table, const QString& ancien, const QString& nouveau);

    // Jet field properties: default value (a number or a quoted text, empty for none), required,
    // zero-length text allowed. The table is rebuilt; rows that break the new rules refuse it.
    void modifierProprietesChamp(const QString& table, const QString& champ, const QString& defaut,
                                 bool requis, bool videAutorise);
    // The same for several fields of one table, rebuilt once (all or nothing).
    struct TProprietesChamp {
        QString champ, defaut;
        bool requis = false, videAutorise = true;
    };
    void modifierProprietesChamps(const QString& table, const QList<TProprietesChamp>& champs);

    // Appends a field to a table, as DAO's Append of a table definition's Fields: the rows already
    // there hold no value in it (neither the default nor anything else), and "required" is checked
    // on the rows written from the next rebuild of the table on (as Jet checks it on later writes
    // only). The default: a number or a quoted text, as for modifierProprietesChamp.
    void ajouterChamp(const QString& table, const TColonneJet& champ);
    // Creates an index (a primary one becomes the table's primary key: its fields become required,
    // and rows with a null or a repeated key refuse it) and deletes one by its Jet name
    // ("PrimaryKey" for the primary key).
    void creerIndex(const QString& table, const TIndexJet& index);
    void supprimerIndex(const QString& table, const QString& nom);

    // Grouped readings: the statements read between debutLecture and finLecture share one read
    // lock of the file and one view of it, instead of taking the lock for each. They nest; a write,
    // a change of structure or a transaction inside them ends the sharing first (the readings go
    // on, each under its own lock). finLecture never raises.
    void debutLecture();
    void finLecture() noexcept;

    // The data layer's transactional block: one transaction, never nested. Inside a unit (below)
    // a transaction is a savepoint of the unit's: committing it keeps its changes in the unit,
    // abandoning it takes back its own changes only, and transactionActive() tells whether such a
    // transaction is open (not whether the unit is).
    void debutTransaction();
    void validerTransaction();
    void annulerTransaction();
    bool transactionActive() const;

    // A unit: one transaction on the connection that the transactions begun meanwhile through any
    // handle of the file join as savepoints, until validerUnite commits the whole of it or
    // annulerUnite (never raises) takes it back. Units do not nest.
    void debutUnite();
    void validerUnite();
    void annulerUnite() noexcept;
    bool uniteActive() const;

    // Named properties of the base (as DAO's user-defined database properties): kept in the
    // store's metadata, written inside the current transaction when there is one. An empty value
    // removes the property.
    QString propriete(const QString& nom) const;
    void definirPropriete(const QString& nom, const QString& valeur);

    // Sets, changes (ancien must match) or removes (empty nouveau) the base password.
    void changerMotDePasse(const QString& ancien, const QString& nouveau);

    // The SQLite text a Jet statement becomes (for traces and tests).
    QByteArray traduire(const QString& jet) const;

    // The connection's statement lock, for callers that chain several calls atomically.
    std::recursive_mutex& verrou() const;

private:
    TJetStore() = default;
    void modifierColonnes(const QString& table, const QList<TColonneJet>& cols, const QString& contexte);
    // executer's statement once translated, run under the write lock where it writes.
    int executerSous(const QString& jet, const QVariantList& parametres,
                     std::shared_ptr<const TTraductionJet> t);
    TConnexionJet& c() const;
    std::shared_ptr<TConnexionJet> c_;
};

// Commits with valider(); rolls back when destroyed without it (never throws from there).
class TJetTransaction {
public:
    explicit TJetTransaction(TJetStore& store);
    ~TJetTransaction();
    void valider();
    TJetTransaction(const TJetTransaction&) = delete;
    TJetTransaction& operator=(const TJetTransaction&) = delete;

private:
    TJetStore& store_;
    bool finie_ = false;
};
