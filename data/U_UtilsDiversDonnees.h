// Data utility routines offered to every subsystem on top of the query routines: temporary
// tables, memory tables filled from a query, the name of a base's parameter table, the copy of a
// data grid to the clipboard, and the statement batch. The database component for a base file
// (CreerDataBase) comes with U_ZuvDataBase.h.
#pragma once
#include "data/U_ZuvDataBase.h"
#include "platform/Exception.h"
#include "platform/dataset/TMemDataSet.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

class QDate;
class QTableView;

// ---- Fields of the current row read by name where the dataset may lack them (columns that vary
// with the base's version): a missing field reads as the empty text, 0, false or no date; so does
// a Null number or date, and a date at 0.

QString TexteChamp(const TMemDataSet& DataSet, const char* Nom);
int EntierChamp(const TMemDataSet& DataSet, const char* Nom);
bool BooleenChamp(const TMemDataSet& DataSet, const char* Nom);
QDate DateChamp(const TMemDataSet& DataSet, const char* Nom);

// ---- Temporary tables (names beginning with "TMP_", letter case counting)

// Raised when a table that is not temporary is asked to be dropped.
class EDetruireTableTemp : public Exception {
public:
    using Exception::Exception;
};

// Drops the temporary table of the logical database Base: true when done, false when the
// statement failed (the table does not exist...). A name that does not begin with "TMP_" or that
// is not a plain table name (letters, digits, "_") raises EDetruireTableTemp.
bool DetruireTableTemp(const QString& Base, const QString& Table);

// ---- Memory tables from a query (the caller owns the result)

// The rows and structure of the query SQL opened on the logical database Base (the copy options
// given, the structure always).
std::unique_ptr<TMemDataSet> CreerMemTableRequete(const QString& Base, const QString& SQL,
                                                  TCopieOptions Options = 0);
// The same, then one index per entry (name, ";"-separated fields, options) and IndexCourant, when
// not empty, as the current index. The three lists must have the same length.
std::unique_ptr<TMemDataSet> CreerMemTableRequeteIndexee(const QString& Base, const QString& SQL,
                                                         TCopieOptions Options, const QStringList& NomsIndex,
                                                         const QStringList& ChampsIndex,
                                                         const QList<TIndexOptions>& OptionsIndex,
                                                         const QString& IndexCourant = QString());

// ---- Parameter table of a base
// "PARAMETRE_COMPTA" when the logical database holds it, else "PARAMETRE_PAIE" when it holds
// that one, else "PARAMETRE".
QString NomTableParametre(const QString& Base);

// ---- Copy of a data grid to the clipboard
// The rows of a grid over a dataset model (TModeleDataSet) as text: the fields of its visible
// columns, a title line when the titles show, the selected rows only when several are selected in
// a multiple-selection grid; values separated by tabs, lines ended by CR LF. With
// ConserverPosition the current record is kept and the grid is not repainted meanwhile. A grid
// without a dataset model copies nothing. Returns the text put on the clipboard.
QString CopierGrillePressePapier(QTableView& Grille, bool ConserverPosition);

// ---- Statement batch

// Collects statements for one database component and sends them in joined groups of MaxRequetes
// (each ended by ";") through ExecuterSQLDAL, rewritten from the Jet dialect when CompatibiliteJET.
// On the MySQL engine a group is one multi-statement request. The batch must not outlive its
// component; unsent statements are dropped with it.
class TTransaction {
public:
    explicit TTransaction(TZuvDataBase& MySQLDataBase);

    int MaxRequetes() const { return maxRequetes_; }
    void SetMaxRequetes(int n) { maxRequetes_ = n; }
    const QStringList& Requetes() const { return requetes_; }
    bool CompatibiliteJET = true;
    TZuvDataBase& Connexion() const { return connexion_; }

    // Adds a statement; sends everything at once when MaxRequetes statements are held.
    void ExecuterSQL(const QString& Requete);
    // Sends the statements, group after group, and empties the list. When a group fails, the
    // groups already sent leave the list (a second Valider does not send them again), the failing
    // group and the following ones stay, and the error goes to the caller.
    void Valider();
    // 0 drops every statement; n keeps the first n; a value past the last index changes nothing.
    void Annuler(int APartirDe);

private:
    TZuvDataBase& connexion_;
    int maxRequetes_ = 1000;
    QStringList requetes_;
};
