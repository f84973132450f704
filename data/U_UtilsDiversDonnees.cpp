/*
 * Helpers around data sets and queries: field reads with a neutral value for a missing field,
 * removal of temporary tables, memory copies of query results, grid copy to the clipboard and a
 * queue of SQL statements. The grid copy moves the current record of the data set behind the view,
 * and a guard object puts position and painting back when asked. The queue sends its statements in
 * groups; after a failure it keeps the failed group and what follows.
 */
#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/DateJour.h"
#include "platform/Plateforme.h"
#include "platform/dataset/TModeleDataSet.h"
#include <QtCore/QFileInfo>
#include <QtCore/QItemSelectionModel>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>
#include <algorithm>

QString TexteChamp(const TMemDataSet& DataSet, const char* Nom) {
    const TField* f = DataSet.FindField(QString::fromLatin1(Nom));
    return f ? f->AsString() : QString();
}

// A missing field, a null and a stored 0 all give 0; a caller that must tell them apart has to
// look at the field itself.
int EntierChamp(const TMemDataSet& DataSet, const char* Nom) {
    const TField* f = DataSet.FindField(QString::fromLatin1(Nom));
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

bool BooleenChamp(const TMemDataSet& DataSet, const char* Nom) {
    const TField* f = DataSet.FindField(QString::fromLatin1(Nom));
    return f && f->AsBoolean();
}

// Day 0 counts as no date, so it gives an invalid QDate just as a null or a missing field does.
QDate DateChamp(const TMemDataSet& DataSet, const char* Nom) {
    const TField* f = DataSet.FindField(QString::fromLatin1(Nom));
    return f && !f->IsNull() && f->AsDateTime() != 0 ? JourEnDate(f->AsDateTime()) : QDate();
}

// ---- Temporary tables

namespace {

// Accented letters, spaces and brackets fail, because the name is written without brackets in the
// DROP statement.
bool EstNomTableSimple(const QString& nom) {
    return !nom.isEmpty() && std::all_of(nom.begin(), nom.end(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
    });
}

} // namespace

// False means the DROP failed, for instance because the table does not exist. An unsuitable name
// raises instead.
bool DetruireTableTemp(const QString& Base, const QString& Table) {
    Tracer(QStringLiteral("DetruireTableTemp"), Table);
    // The name goes into the statement as it is: only plain temporary names are accepted.
    if (!Table.startsWith(QStringLiteral("TMP_")) || !EstNomTableSimple(Table))
        throw EDetruireTableTemp(QStringLiteral("Nom de table temporaire incorrect \"%1\" ! ").arg(Table));
    try {
        ExecuterSQL(Base, QStringLiteral("DROP TABLE %1").arg(Table));
        return true;
    } catch (const EAbort&) {
        // An abort goes on to the caller; this handler stands first so that the general one cannot
        // turn it into false.
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- Memory tables from a query

std::unique_ptr<TMemDataSet> CreerMemTableRequete(const QString& Base, const QString& SQL,
                                                  TCopieOptions Options) {
    auto requete = CreerObjetRequete(Base, SQL);
    auto table = std::make_unique<TMemDataSet>();
    // The structure is always copied, whatever the options, since the new table has no fields to
    // receive the rows.
    table->LoadFromDataSet(requete.get(), Options | cpStructure);
    return table;
}

std::unique_ptr<TMemDataSet> CreerMemTableRequeteIndexee(const QString& Base, const QString& SQL,
                                                         TCopieOptions Options, const QStringList& NomsIndex,
                                                         const QStringList& ChampsIndex,
                                                         const QList<TIndexOptions>& OptionsIndex,
                                                         const QString& IndexCourant) {
    // The three lists are read in parallel by position, so their lengths are checked before the
    // query runs.
    if (NomsIndex.size() != ChampsIndex.size())
        throw Exception(QStringLiteral("Le nombre d'index diffère du nombre de champs index !"));
    if (NomsIndex.size() != OptionsIndex.size())
        throw Exception(QStringLiteral("Le nombre d'index diffère du nombre d'options d'index !"));
    auto table = CreerMemTableRequete(Base, SQL, Options);
    // The indexes are declared while indexing is off and put in force together; the current index
    // is chosen after that, once it exists.
    table->DesactiverIndex();
    for (qsizetype i = 0; i < NomsIndex.size(); ++i)
        table->AddIndex(NomsIndex[i], ChampsIndex[i], OptionsIndex[i]);
    table->ActiverIndex();
    if (!IndexCourant.isEmpty())
        table->SetIndexName(IndexCourant);
    return table;
}

// ---- Parameter table

QString NomTableParametre(const QString& Base) {
    // The first table found wins, accounting before payroll. The fallback name is returned without
    // checking that the table exists.
    for (const QString& nom : {QStringLiteral("PARAMETRE_COMPTA"), QStringLiteral("PARAMETRE_PAIE")})
        if (TableExiste(Base, nom))
            return nom;
    return QStringLiteral("PARAMETRE");
}

// ---- Grid copy

namespace {

QString ValeurCopiee(TMemDataSet& ds, const TField* champ) {
    QString texte;
    const TBookmark b = ds.GetBookmark();
    if (champ->DataType() == ftBoolean) {
        // A null boolean is copied as N, like false.
        const TValeurChamp v = ds.ValeurEnregistrement(b, champ);
        texte = (!v.nul && v.i) ? QStringLiteral("O") : QStringLiteral("N");
    } else {
        const TFieldType t = champ->DataType();
        // The empty date (day 0, 30/12/1899) gives an empty value.
        if ((t == ftDate || t == ftDateTime) && ds.ValeurEnregistrement(b, champ).d == 0)
            texte.clear();
        else
            texte = ds.TexteEnregistrement(b, champ, false);
    }
    // Tabs and line ends separate cells and rows in the copied text, so they cannot stay inside a
    // value. The pair is replaced first: "A\r\nB" gives one space, not two.
    texte.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    texte.replace(u'\r', u' ').replace(u'\n', u' ').replace(u'\t', u' ');
    texte.remove(u'"');
    return texte;
}

// Restores what a copy with ConserverPosition changed, also when the copy fails.
struct GardePosition {
    TMemDataSet& ds;
    QTableView& grille;
    bool actif;
    TBookmark marque;
    bool repeint = true;
    GardePosition(TMemDataSet& d, QTableView& g, bool a) : ds(d), grille(g), actif(a) {
        if (!actif)
            return;
        marque = ds.GetBookmark();
        ds.DisableControls();
        // The earlier state is kept so that a grid already frozen by the caller stays frozen
        // afterwards.
        repeint = grille.updatesEnabled();
        grille.setUpdatesEnabled(false);
    }
    ~GardePosition() {
        if (!actif)
            return;
        // An exception must not leave a destructor, and the controls have to be enabled again even
        // when the move back fails.
        try {
            if (ds.BookmarkValid(marque))
                ds.GotoBookmark(marque);
        } catch (...) {
        }
        ds.EnableControls();
        grille.setUpdatesEnabled(repeint);
    }
};

} // namespace

QString CopierGrillePressePapier(QTableView& Grille, bool ConserverPosition) {
    auto* modele = qobject_cast<TModeleDataSet*>(Grille.model());
    TMemDataSet* ds = modele ? modele->DataSet() : nullptr;
    if (!ds || !ds->Active())
        return QString();

    // Hidden columns and those without a field are left out. The order is the model's, even if
    // columns were moved on screen.
    std::vector<std::pair<int, TField*>> colonnes;
    for (int c = 0; c < modele->columnCount(); ++c)
        if (!Grille.isColumnHidden(c))
            if (TField* f = modele->ChampColonne(c))
                colonnes.emplace_back(c, f);

    QString texte;
    if (!Grille.horizontalHeader()->isHidden()) {
        QStringList titres;
        for (const auto& [c, f] : colonnes) {
            const QString titre = modele->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            titres << (titre.isEmpty() ? f->DisplayLabel() : titre);
        }
        texte += titres.join(u'\t') + QStringLiteral("\r\n");
    }

    // Made before the first move of the current record. When ConserverPosition is false it does
    // nothing, and the data set stays where the copy ended.
    GardePosition garde(*ds, Grille, ConserverPosition);
    // Writes the current record, so the loops below must move to a row before calling it.
    const auto ligne = [&] {
        QStringList valeurs;
        for (const auto& col : colonnes)
            valeurs << ValeurCopiee(*ds, col.second);
        texte += valeurs.join(u'\t') + QStringLiteral("\r\n");
    };
    const QAbstractItemView::SelectionMode mode = Grille.selectionMode();
    const bool multiple =
        mode == QAbstractItemView::MultiSelection || mode == QAbstractItemView::ExtendedSelection;
    QList<int> selection;
    if (multiple && Grille.selectionModel()) {
        // Rows in the order they were selected.
        for (const QItemSelectionRange& r : Grille.selectionModel()->selection())
            for (int l = r.top(); l <= r.bottom(); ++l)
                if (!selection.contains(l))
                    selection << l;
    }
    // With one selected row or none, the whole data set is copied.
    if (selection.size() > 1) {
        for (int l : selection) {
            // View rows count from 0 and data set positions from 1: view row 4 is position 5.
            const TBookmark b = ds->BookmarkALaPosition(l + 1);
            if (!ds->BookmarkValid(b))
                continue;
            ds->GotoBookmark(b);
            ligne();
        }
    } else {
        for (ds->First(); !ds->Eof(); ds->Next())
            ligne();
    }
    // A NUL would cut the text short for a program that reads it as zero-terminated.
    texte.remove(QChar(0));
    QGuiApplication::clipboard()->setText(texte);
    return texte;
}

// ---- Statement batch

TTransaction::TTransaction(TZuvDataBase& MySQLDataBase) : connexion_(MySQLDataBase) {}

// Reaching the limit sends the queue at once, so this call can raise an error caused by an earlier
// statement.
void TTransaction::ExecuterSQL(const QString& Requete) {
    requetes_.append(Requete);
    if (requetes_.size() >= maxRequetes_)
        Valider();
}

void TTransaction::Valider() {
    // A limit of 0 or less would never match the counter; it is treated as groups of one.
    const int parGroupe = std::max(1, maxRequetes_);
    qsizetype envoyees = 0; // statements of the groups sent so far
    try {
        QString texte;
        int nb = 0;
        for (qsizetype i = 0; i < requetes_.size(); ++i) {
            texte += requetes_[i];
            if (!requetes_[i].endsWith(u';'))
                texte += u';';
            // With a limit of 2, five queued statements go as groups of 2, 2 and 1.
            if (++nb == parGroupe || i == requetes_.size() - 1) {
                ExecuterSQLDAL(connexion_, texte, CompatibiliteJET);
                envoyees = i + 1;
                texte.clear();
                nb = 0;
            }
        }
    } catch (...) {
        // Groups already sent leave the queue so that a new attempt does not run them twice. If
        // the second group in that example fails, statements 3 to 5 remain.
        requetes_.remove(0, envoyees);
        throw;
    }
    requetes_.clear();
}

// Keeps the first APartirDe statements: with 5 queued, 3 leaves the first three. A negative or too
// large value changes nothing, and statements already sent are out of reach.
void TTransaction::Annuler(int APartirDe) {
    if (APartirDe == 0)
        requetes_.clear();
    else if (APartirDe > 0 && APartirDe < requetes_.size())
        requetes_.resize(APartirDe);
}
