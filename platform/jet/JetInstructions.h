// The statements that write, prepared once by a connection and kept (the connection's side in
// JetEcritures.cpp, what it reads of the statements here and in JetInstructions.cpp). SQLite
// compiles a table's triggers, the store's rules among them, into every statement that writes it:
// a statement run again is not compiled again. Its literal values become parameters, so that the
// same statement with other values is the same prepared one. And a table's rules are made on a
// connection only once a value they could refuse or change is written to it: a statement that
// writes values no rule acts on (a number in its column's range, a text within its size...) runs
// without them. Not for the store's callers.
#pragma once
#include "platform/jet/JetTypes.h"
#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <list>
#include <memory>
#include <utility>

struct sqlite3_stmt;
class QVariant;

// A value of an SQLite statement, a literal or a bound parameter, as SQLite holds it.
struct TLitteralSqlite {
    enum Genre { Nul, Entier, Reel, Texte, Blob } genre = Nul;
    qint64 entier = 0;
    double reel = 0;
    QByteArray texte; // Texte: the value in UTF-8; Reel (a literal): the number as written; Blob
};

// A parameter's value as the store binds it (true as -1, a date as its day number...).
TLitteralSqlite ValeurLiee(const QVariant& valeur);
// Binds a value to the parameter `indice` (from 1); SQLite's return code. A text or blob is bound
// without copy unless asked: it must then outlive the statement's run.
int LierValeur(sqlite3_stmt* s, int indice, const TLitteralSqlite& valeur, bool copier = false);

// A statement whose literal values are parameters ("?" in their place), and those values in order.
struct TInstructionParametree {
    QByteArray sql; // empty: the statement keeps its literals
    QList<TLitteralSqlite> valeurs;
};

// The literal values of an SQLite statement as parameters: quoted texts and decimal numbers, but
// those whose place gives them another meaning than their value (a number of ORDER BY or GROUP BY
// names a column of the result, a text after AS is a name), those of LIMIT and OFFSET, numbers
// that do not fit 64 bits and blobs. Nothing (an empty text) when the statement has parameters of
// its own, holds a comment, or would have more than maxParametres. Real numbers are left for the
// connection to read as SQLite reads them (TConnexionJet::parametrer).
TInstructionParametree ParametrerLitteraux(const QByteArray& sql, int maxParametres);

// Where the values of an INSERT ... VALUES or an UPDATE ... SET go, each a parameter ("?") or
// Null: INSERT INTO t (c, ...) VALUES (v, ...) and UPDATE t SET c = v, ... [WHERE ...], where v is
// "?" (with a collation), "- ?", NULL, jet_dateserial(?, ?, ?), jet_now() or jet_date(). Anything
// else: not valide.
struct TCiblesEcriture {
    enum Forme { Valeur, Opposee, Annee, Mois, Jour };
    struct TCible {
        int colonne = -1; // index in `colonnes`; -1: a parameter of the condition, no value written
        Forme forme = Valeur;
    };
    bool valide = false;
    bool insertion = false;
    QString table;
    QStringList colonnes;       // the columns given a value, as the statement names them
    QList<TCible> cibles;       // per parameter, in order
    QList<bool> colonnesNul;    // per column: given Null
    QList<bool> colonnesDuJour; // per column: given the moment or the day (Now(), Date()), a real
};
TCiblesEcriture AnalyserCibles(const QByteArray& sql);

// The table of a kept statement whose rules wait until a value they act on is written: its
// columns given a value, and where each parameter goes.
struct TReglesDifferees {
    QString table; // as the base holds its name
    QList<TColonneJet> colonnes;
    QList<TCiblesEcriture::TCible> cibles;
};
// Whether no rule of the columns can refuse or change the values (in parameter order) the
// statement writes.
bool ValeursSansRegle(const TReglesDifferees& d, const QList<TLitteralSqlite>& valeurs);
// Whether no rule of a column can refuse or change a value written into it.
bool ValeurSansRegle(const TColonneJet& colonne, const TLitteralSqlite& valeur);
// A column's default (as the metadata writes it) as a value; false when it is not a literal.
bool ValeurDefaut(const QString& defaut, TLitteralSqlite& valeur);

// What the authorizer notes while a statement that writes is prepared (table names of the base,
// as it holds them): every table written (inserted, changed or deleted), those the statement itself
// inserts into or changes, and those a trigger inserts into or changes, with its name.
struct TEcrituresNotees {
    QSet<QString> toutes;
    QSet<QString> directes;
    QList<std::pair<QString, QString>> parDeclencheurs; // table, trigger
};

// A statement kept with what waits on its table's rules (null: nothing waits).
struct TInstructionGardee {
    sqlite3_stmt* s = nullptr;
    std::shared_ptr<const TReglesDifferees> differees;
};

// Statements kept by their text, at most `capacite`; the one least recently given back goes first.
class TInstructionsPreparees {
public:
    explicit TInstructionsPreparees(int capacite) : capacite_(capacite) {}
    ~TInstructionsPreparees() { vider(); }
    TInstructionsPreparees(const TInstructionsPreparees&) = delete;
    TInstructionsPreparees& operator=(const TInstructionsPreparees&) = delete;

    // The statement kept for this text, taken out of the cache (a null statement when none is
    // kept).
    TInstructionGardee prendre(const QByteArray& sql);
    // A statement taken or newly prepared, given back after its run: reset, its parameters
    // cleared, and kept (finalised when the text has one already).
    void rendre(const QByteArray& sql, TInstructionGardee i) noexcept;
    // Every statement finalised.
    void vider() noexcept;
    int taille() const { return int(index_.size()); }

private:
    using TListe = std::list<std::pair<QByteArray, TInstructionGardee>>;
    TListe ordre_; // most recently given back first
    QHash<QByteArray, TListe::iterator> index_;
    int capacite_;
};
