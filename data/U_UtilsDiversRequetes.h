// How the rest of the system reads and writes data: queries created on a logical database name
// (or on a database component), statements run, single values read, existence of tables and
// records, and the editing and refreshing of datasets with tracing. Statements are written in the
// Jet dialect; the query dataset and the engines adapt them. Queries returned belong to the
// caller. Values these routines put into SQL are written as escaped literals.
#pragma once
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>

// ---- Queries
// A new query on the logical database Base (ParamCheck, then DatabaseName, then the SQL, whose Jet
// escapes "[#]", "[?]", "[*]" are removed outside the WHERE of an INSERT or UPDATE), opened when
// Ouvrir. An opening failure writes Base + " " + SQL and the message to the error log and goes on.
std::unique_ptr<TZuvQuery> CreerObjetRequete(const QString& Base, const QString& SQL, bool Ouvrir = true,
                                             bool ParamCheck = true, bool VolumeImportant = false,
                                             bool Synchrone = false, bool ForcerEnvoi = false);
// A query on the component's name, not opened, linked to the component itself.
std::unique_ptr<TZuvQuery> CreerRequeteDAL(TZuvDataBase& ZuvDataBase, const QString& SQL);
std::unique_ptr<TZuvQuery> CreerObjetRequeteDAL(TZuvDataBase& ZuvDataBase, const QString& SQL,
                                                bool Ouvrir = true);
int NbEnregRequete(const QString& Base, const QString& SQL);
// Whether the query on the base gives no row.
bool RequeteVide(const QString& Base, const QString& SQL);
int NbEnregRequeteDAL(TZuvDataBase& ZuvDataBase, const QString& SQL);
// The rows of a query on the component's engine, streamed from it, each value as its text (null:
// the empty text).
QList<QStringList> LignesTexteDAL(TZuvDataBase& ZuvDataBase, const QString& SQL);

// ---- Statements
void ExecuterSQL(const QString& Base, const QString& SQL, bool Synchrone = false);
// A write whose values are given apart, "?" standing for each in SQL (outside its quoted texts and
// bracketed names) and Parametres giving them in order: a text (any characters, stored as given:
// the Jet escapes "[?]", "[*]", "[#]" of the statement's own text are removed, never a value's), a
// whole or real number, a Monnaie amount (exact), a Boolean, a QDate, QDateTime or QTime (stored
// as the engine stores dates); null is NULL. A real that is no finite number, a date no Jet base
// holds or a count of values other than of marks is refused before anything runs, the message
// naming the value's column (VerifierValeursDonnees). The same text with other values is the same
// statement, which an engine that keeps its statements keeps (the Jet store: adapted, translated
// and prepared once, the values bound). Elsewhere each value is written into the text as the
// engine's literal of it (ValeurDonneeSQL of U_ValeursDonnees) and it runs as ExecuterSQL runs a
// caller's write. The table written leaves the base's cache, as with ExecuterSQL.
void ExecuterSQLParametre(const QString& Base, const QString& SQL, const QVariantList& Parametres,
                          bool Synchrone = false);
// Straight to the engine's EnvoyerRequete (no dataset, no cache update); AdapterJetMySQL first
// rewrites the text for MySQL.
void ExecuterSQLDAL(TZuvDataBase& ZuvDataBase, const QString& SQL, bool AdapterJetMySQL = false);
// Runs an INSERT and returns the new auto-increment value (RenvoyerAutoInc) or -1. The
// auto-increment field comes from the structure; ChampAutoInc is not used.
qint64 ExecuterSQLInsert(const QString& Base, const QString& SQL, bool RenvoyerAutoInc = false,
                         const QString& ChampAutoInc = QString());
// "DATE('2023-2-1')".
QString FormaterDateMySQL(const QDate& Date);

// ---- Tables
// A new table dataset on the logical database Base (table, index, load mode), opened when Ouvrir.
std::unique_ptr<TZuvTable> CreerObjetTable(const QString& Base, const QString& Table, const QString& Index,
                                           bool Ouvrir, TZuvModeChargement ModeChargement,
                                           bool VolumeImportant = false);
// The same, always opened.
std::unique_ptr<TZuvTable> CreerObjetTable(const QString& Base, const QString& Table, const QString& Index,
                                           TZuvModeChargement ModeChargement, bool VolumeImportant = false);
// The same with the persistent fields Champs created from the structure before opening; a name
// that no database component bears raises.
std::unique_ptr<TZuvTable> CreerObjetTable(const QString& Base, const QString& Table, const QString& Index,
                                           const QStringList& Champs, bool Ouvrir,
                                           TZuvModeChargement ModeChargement, bool VolumeImportant = false);
// Records of an open table, else NbEnreg of its table.
int NbEnregTable(TZuvTable& Table);
bool TableVide(TZuvTable& Table);

// ---- Datasets
// Rows of a table: those of the database's cached table when it holds some, else a COUNT query.
int NbEnreg(const QString& Base, const QString& Table);
// Insert at the cursor (Position 0 on a filtered or detail dataset, -1 on an empty one), else append.
void AjouterEnreg(TZuvDataSet& Table, int Position = 0);
// Edit unless already editing or inserting.
void ModeEdition(TMemDataSet& DataSet);
// Post when editing or inserting; a failure writes "ValiderEnreg | <table>" and the message to the
// error log and goes on.
void ValiderEnreg(TZuvDataSet& Table);
// Cancel an insert, else delete the current record.
void SupprimerEnreg(TZuvDataSet& Table);
void RafraichirDataBase(TZuvDataBase& ZuvDataBase);
// Each dataset in order: a table leaves the cache; an open one on a record is refreshed (closed and
// opened when that fails), an open one past its last record closed and opened, a closed one opened.
void RafraichirTables(const QList<TZuvDataSet*>& Tables);
// Refreshed when open, opened when closed; a dataset that is not one of the layer's raises.
void RafraichirTablesMySQL(const QList<TMemDataSet*>& Tables);
// Closes and opens the query, back on the record whose ChampPosition text was current (partial
// key), else on the first record.
void RafraichirRequete(TZuvQuery& Query, const QString& ChampPosition = QString());
bool LocaliserValeur(TMemDataSet& DataSet, const QString& Champs, const QString& Valeur,
                     TLocateOptions Options = 0);

// ---- Single values and existence
void LireValeurChamp(const QString& Base, const QString& Table, const QString& ChampCle,
                     const QString& ValeurCle, const QString& Champ, QString& Resultat);
void LireValeurChampCleEntier(const QString& Base, const QString& Table, const QString& ChampCle,
                              int ValeurCle, const QString& Champ, QString& Resultat);
int LireValeurChampEntier(const QString& Base, const QString& Table, const QString& ChampCle, int ValeurCle,
                          const QString& Champ);
void LireValeurChampDAL(TZuvDataBase& ZuvDataBase, const QString& Table, const QString& ChampCle,
                        int ValeurCle, const QString& Champ, QString& Resultat);
int LireValeurChampEntierDAL(TZuvDataBase& ZuvDataBase, const QString& Table, const QString& ChampCle,
                             int ValeurCle, const QString& Champ);
// Asked of the base's catalogue through the engine; connection and lock errors go on.
bool TableExiste(const QString& Base, const QString& Table);
bool TableMySQLExiste(TZuvDataBase& ZuvDataBase, const QString& Table);
bool EnregExiste(const QString& Base, const QString& Table, const QString& Champ, const QString& Valeur);
// Clause is the caller's SQL (with its own WHERE).
bool EnregExisteCondition(const QString& Base, const QString& Table, const QString& Clause);
bool EnregExisteDAL(TZuvDataBase& ZuvDataBase, const QString& Table, const QString& Champ,
                    const QString& Valeur);
bool EnregExisteNumDAL(TZuvDataBase& ZuvDataBase, const QString& Table, const QString& Champ, int Valeur);
// Size of a field of a Jet-store file's table: characters of a text, bytes of the other types.
int TailleChampDAO(const QString& CheminBase, const QString& Table, const QString& Champ);

// ---- Jet escapes in query texts
bool ContientEchappementsJet(const QString& SQL);
QString RetirerEchappementsJet(const QString& SQL);
QString RemplacerEchappementsJet(const QString& SQL);

// ---- Macro script
// The macro script's "SQL" line: ExecuterSQL(Base, SQL).
void ExecuterSQLMacroDonnees(const QString& Base, const QString& SQL);
