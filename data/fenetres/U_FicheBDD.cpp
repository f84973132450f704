/*
 * Runs the life of a database window and its grid. Showing the window catalogues its child
 * objects, places it and opens its tables; hiding it posts pending edits, closes queries and
 * memory tables and saves the placement; destroying it closes the tables. The other methods work
 * on the lists filled by Cataloguer, and the integer "Tag" property of a component exempts it from
 * some of these steps. The key dialog, the workbook and the print preview come from functions
 * installed from outside, and each feature gives up when its function is not installed.
 */
#include "data/fenetres/U_FicheBDD.h"

#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvDataSet.h"
#include "data/U_ZuvTable.h"
#include "foundation/echanges/U_UtilsDiversProcessus.h"
#include "foundation/fenetres/U_AideEnLigne.h"
#include "foundation/fenetres/U_UtilsDiversFenetres.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Exception.h"
#include "platform/Formats.h"
#include "platform/Plateforme.h"
#include "platform/Registre.h"
#include "platform/dataset/TModeleDataSet.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabWidget>
#include <utility>

namespace {

// A local static is built at the first call, so a dialog can be installed during the start of the
// program whatever the initialisation order of the units.
TSaisieCle& SaisieCle() {
    static TSaisieCle saisie;
    return saisie;
}

TFabriqueClasseurExcel& FabriqueExcel() {
    static TFabriqueClasseurExcel fabrique;
    return fabrique;
}

bool EnEditionOuInsertion(const TMemDataSet* ds) {
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

// The table's filter text as a clause of a Jet statement: 'False'/'True' become FALSE/TRUE and
// every quoted literal (single or double quotes) is written again as an escaped text literal, so
// a filter value never ends its literal early whatever quotes it holds.
QString FiltreEnClauseJet(const QString& filtre) {
    QString sortie;
    const qsizetype n = filtre.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = filtre.at(i);
        if (c != QLatin1Char('\'') && c != QLatin1Char('"')) {
            sortie += c;
            continue;
        }
        QString contenu;
        qsizetype j = i + 1;
        for (; j < n; ++j) {
            // A doubled quote inside a literal stands for one quote: 'l''eau' gives l'eau. A
            // single one ends the literal.
            if (filtre.at(j) == c) {
                if (j + 1 < n && filtre.at(j + 1) == c) {
                    contenu += c;
                    ++j;
                    continue;
                }
                break;
            }
            contenu += filtre.at(j);
        }
        if (j >= n)
            throw Exception(QStringLiteral("TFicheBDD.Ajouter : filtre incorrect !"));
        // i is left on the closing quote, and the loop's own increment moves past it.
        i = j;
        // Only single quotes make a boolean: Actif = 'True' becomes Actif = TRUE, while "True"
        // stays a text literal.
        if (c == QLatin1Char('\'') && contenu.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
            sortie += QStringLiteral("FALSE");
        else if (c == QLatin1Char('\'') && contenu.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
            sortie += QStringLiteral("TRUE");
        else
            sortie += ValeurSQL(ftString, contenu);
    }
    return sortie;
}

bool EstChampEntier(const TField* f) {
    switch (f->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return true;
    default:
        return false;
    }
}

// True when the field appears at any position of the current index or of a defined index, so the
// second field of "A;B" counts too. Ajouter refuses duplicates only on such fields.
bool EstChampIndex(TZuvDataSet* table, const QString& champ) {
    const auto contient = [&](const QString& champs) {
        for (const QString& c : champs.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (c.trimmed().compare(champ, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    if (contient(table->IndexFieldNames()))
        return true;
    for (const TIndexDef& d : table->IndexDefs)
        if (contient(d.Fields))
            return true;
    return false;
}

QRect GeometrieEcran(const QWidget* w) {
    QScreen* ecran = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return ecran ? ecran->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Accepts a number stored as an integer or as text, so "640" gives 640. A missing value, another
// type or unreadable text gives the default.
int LireEntier(const FichierRegistre& reg, const QString& cle, const QString& nom, int defaut) {
    const auto v = reg.valeur(cle, nom);
    if (!v)
        return defaut;
    if (const auto* i = std::get_if<qint32>(&v->donnee))
        return *i;
    if (const auto* s = std::get_if<QString>(&v->donnee)) {
        bool ok = false;
        const int n = s->toInt(&ok);
        return ok ? n : defaut;
    }
    return defaut;
}

} // namespace

// Returns the function that was installed before, so that a caller can put it back afterwards.
TSaisieCle DefinirSaisieCleAjout(TSaisieCle Saisie) {
    return std::exchange(SaisieCle(), std::move(Saisie));
}

TFabriqueClasseurExcel DefinirFabriqueClasseurExcel(TFabriqueClasseurExcel Fabrique) {
    return std::exchange(FabriqueExcel(), std::move(Fabrique));
}

// A null object and one without the property both give 0, the value that exempts from nothing.
int TagComposant(const QObject* Composant) {
    return Composant ? Composant->property("Tag").toInt() : 0;
}

// ---- TDBGrid

// Titles of the unit's grid: a title ending with ">" or "<" is drawn with its sort marker when
// the grid manages the sort icons.
class TEnteteGrille : public QHeaderView {
public:
    explicit TEnteteGrille(TDBGrid* grille) : QHeaderView(Qt::Horizontal, grille), grille_(grille) {
        setHighlightSections(true);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        // The standard titles come first, since the markers are painted over them.
        QHeaderView::paintEvent(e);
        if (!grille_->GestionIconeTrieAuto || !model())
            return;
        QPainter peintre(viewport());
        for (int section = 0; section < count(); ++section)
            if (!isSectionHidden(section))
                MarquerTriColonne(peintre, grille_, section, false);
    }

private:
    TDBGrid* grille_;
};

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent) {
    // Replacing the header discards the settings of the former one, so this comes before the
    // header is configured below.
    setHorizontalHeader(new TEnteteGrille(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->setSectionsClickable(true);
    PopupMenuCopier = new QMenu(this);
    PopupMenuCopier->setObjectName(QStringLiteral("PopupMenuCopier"));
    connect(PopupMenuCopier->addAction(QStringLiteral("Copier dans Excel")), &QAction::triggered, this,
            [this] { CopierVersExcel(); });
    connect(PopupMenuCopier->addAction(QStringLiteral("Copier dans presse papier")), &QAction::triggered,
            this, [this] { CopierPressePapier(); });
    // The top-left corner of the titles opens the copy menu instead of selecting everything.
    setCornerButtonEnabled(true);
    // The corner button is a child created by QTableView itself and has no accessor, hence the
    // search by type.
    if (QAbstractButton* coin = findChild<QAbstractButton*>())
        coin->installEventFilter(this);
}

bool TDBGrid::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress && qobject_cast<QAbstractButton*>(o) && o->parent() == this &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        if (model() && horizontalHeader()->isVisible() && verticalHeader()->isVisible())
            PopupMenuCopier->popup(QCursor::pos());
        // The press is swallowed even when the menu isn't shown; otherwise the button would select
        // the whole grid.
        return true;
    }
    return QTableView::eventFilter(o, e);
}

void TDBGrid::SetCacherScrollBars(bool v) {
    cacherScrollBars_ = v;
    const auto politique = v ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    setHorizontalScrollBarPolicy(politique);
    setVerticalScrollBarPolicy(politique);
}

// One tab-separated line per row, without the titles. Columns follow the model's order, so a
// column dragged elsewhere on screen keeps its original place in the copy; hidden ones are left
// out.
QStringList TDBGrid::LignesGrille() const {
    QStringList lignes;
    const QAbstractItemModel* m = model();
    if (!m)
        return lignes;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList champs;
        for (int c = 0; c < m->columnCount(); ++c)
            if (!isColumnHidden(c))
                champs << m->index(r, c).data(Qt::DisplayRole).toString();
        lignes << champs.join(QLatin1Char('\t'));
    }
    return lignes;
}

void TDBGrid::CopierPressePapier() {
    copieEnCours_ = true;
    setUpdatesEnabled(false);
    const QStringList lignes = LignesGrille();
    QString texte;
    for (const QString& l : lignes)
        texte += l + QStringLiteral("\r\n");
    QGuiApplication::clipboard()->setText(texte);
    setUpdatesEnabled(true);
    copieEnCours_ = false;
}

bool TDBGrid::CopierVersExcel(int TailleBloc) {
    CopierPressePapier();
    const QString texte = QGuiApplication::clipboard()->text();
    QStringList lignes = texte.split(QStringLiteral("\r\n"));
    // Each row ends with a line break, so the split leaves an empty last item that is not a row.
    if (!lignes.isEmpty() && lignes.last().isEmpty())
        lignes.removeLast();
    QGuiApplication::clipboard()->clear();
    try {
        std::unique_ptr<IClasseurExcel> classeur = FabriqueExcel() ? FabriqueExcel()() : nullptr;
        if (!classeur)
            throw Exception(QStringLiteral("Excel non disponible"));
        int debut = 0;
        QString bloc;
        for (int i = 0; i < lignes.size(); ++i) {
            bloc += lignes[i] + QStringLiteral("\r\n");
            // The test on i makes the first block one row longer: with TailleBloc 2 and 5 rows,
            // rows 1 to 3 are pasted at i = 2 and rows 4 and 5 at i = 4. A size of 0 or less sends
            // a single block, and it is tested before the modulo to avoid a division by zero.
            if ((i != 0 && TailleBloc > 0 && i % TailleBloc == 0) || i == lignes.size() - 1) {
                // All rows have the same visible columns, so the tabs of the block's last row give
                // its width: 2 tabs make 3 columns.
                const int nbColonnes = int(lignes[i].count(QLatin1Char('\t'))) + 1;
                classeur->Coller(debut + 1, i + 1, nbColonnes, bloc);
                bloc.clear();
                debut = i + 1;
            }
        }
        classeur->Afficher();
        return true;
    } catch (const EAbort&) {
        // A silent abort goes on to the caller without a box; the other failures below give a
        // warning and false.
        throw;
    } catch (const std::exception&) {
        _MessageDlg(QStringLiteral("Echec de l'ouverture de l'application Excel !"), mtWarning, mbOK);
        return false;
    }
}

void TDBGrid::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) {
        // The row under the pointer becomes current first, so that a context menu acts on it. A
        // click outside the rows leaves the current one alone.
        const QModelIndex ix = indexAt(e->position().toPoint());
        if (ix.isValid())
            setCurrentIndex(ix);
    }
    QTableView::mousePressEvent(e);
}

// ---- TFicheBDD

namespace {
TFabriquePrevisuFiche& fabriquePrevisu() {
    static TFabriquePrevisuFiche fabrique;
    return fabrique;
}
} // namespace

TFabriquePrevisuFiche DefinirFabriquePrevisuFiche(TFabriquePrevisuFiche Fabrique) {
    return std::exchange(fabriquePrevisu(), std::move(Fabrique));
}

const TFabriquePrevisuFiche& FabriquePrevisuFiche() {
    return fabriquePrevisu();
}

TFormPrevisuGen* TFicheBDD::Previsualiser() {
    if (!QuickRep || !fabriquePrevisu())
        return nullptr;
    return fabriquePrevisu()(*this);
}

TFicheBDD::TFicheBDD(QWidget* Owner) : TFicheMacro(Owner) {
    etatOrigine_ = windowState();
}

TFicheBDD::~TFicheBDD() {
    Tracer(QStringLiteral("%1.Destroy").arg(objectName()), windowTitle());
    try {
        // The destructors of derived windows have already run, so the lists are rebuilt from the
        // children that still exist before anything is closed. An exception must not leave a
        // destructor, hence the log below.
        Cataloguer();
        FermerTables();
        FermerRequetes();
    } catch (const std::exception& e) {
        EcrireLigneErreur(QStringLiteral("%1.Destroy : %2").arg(objectName(), TexteException(e)));
    }
}

// Rebuilds the lists from nothing, so it can be called again after components have been added or
// removed; until then OuvrirTables and the others don't know about the change.
void TFicheBDD::Cataloguer() {
    catalogue_ = true;
    Tables.clear();
    Requetes.clear();
    DataSources.clear();
    KbmMemTables.clear();
    PanelsRedim.clear();
    PageControl = nullptr;
    for (QObject* o : findChildren<QObject*>()) {
        // This test must precede the next one: a TZuvDataSet is also a TMemDataSet and would
        // otherwise be listed as a memory table.
        if (auto* ds = qobject_cast<TZuvDataSet*>(o)) {
            (ds->EstTable() ? Tables : Requetes) << ds;
        } else if (auto* mem = qobject_cast<TMemDataSet*>(o)) {
            KbmMemTables << mem;
        } else if (auto* m = qobject_cast<TModeleDataSet*>(o)) {
            DataSources << m;
        } else if (auto* onglets = qobject_cast<QTabWidget*>(o)) {
            if (!PageControl)
                PageControl = onglets;
        } else if (auto* grille = qobject_cast<QAbstractItemView*>(o)) {
            // A grid of a detail table posts its master's pending edit when it takes the focus.
            auto* m = qobject_cast<TModeleDataSet*>(grille->model());
            auto* detail = m ? qobject_cast<TZuvTable*>(m->DataSet()) : nullptr;
            // Qt keeps a single installation of the same filter on an object, so cataloguing twice
            // doesn't double the posts.
            if (detail && detail->MasterSource())
                grille->installEventFilter(this);
        } else if (auto* w = qobject_cast<QWidget*>(o); w && TagComposant(w) == -2) {
            PanelsRedim << w;
        }
    }
}

void TFicheBDD::OuvrirTable(TZuvDataSet* Table) {
    if (!Table)
        return;
    Tracer(QStringLiteral("%1.OuvrirTable").arg(objectName()),
           Table->DatabaseName() + QLatin1Char('/') + Table->NomTable(false));
    // A table that is already open is refreshed rather than opened again.
    if (Table->Active()) {
        RafraichirTables({Table});
        return;
    }
    auto* table = qobject_cast<TZuvTable*>(Table);
    bool affichee = false;
    for (TModeleDataSet* m : std::as_const(DataSources))
        affichee = affichee || m->DataSet() == Table;
    // FastOpen is kept for tables that no model of this window displays; a displayed one takes the
    // ordinary Open.
    if (table && !affichee)
        table->FastOpen();
    else
        Table->Open();
}

void TFicheBDD::OuvrirTables(bool ToutOuvrir) {
    if (!catalogue_)
        Cataloguer();
    for (TZuvDataSet* t : std::as_const(Tables))
        if (ToutOuvrir || TagComposant(t) != -1)
            OuvrirTable(t);
}

void TFicheBDD::FermerTables() {
    Tracer(QStringLiteral("%1.FermerTable").arg(objectName()), QStringLiteral("Nb : %1").arg(Tables.size()));
    // Closes in the reverse of the opening order, and ignores the tags.
    for (qsizetype i = Tables.size() - 1; i >= 0; --i)
        Tables[i]->Close();
}

void TFicheBDD::FermerRequetes() {
    Tracer(QStringLiteral("%1.FermerRequetes").arg(objectName()),
           QStringLiteral("Nb : %1").arg(Requetes.size()));
    // Tag -2 keeps a query open, including when the window is hidden.
    for (TZuvDataSet* r : std::as_const(Requetes))
        if (TagComposant(r) != -2)
            r->Close();
}

void TFicheBDD::FermerKbmMemTables() {
    Tracer(QStringLiteral("%1.FermerKbmMemTable").arg(objectName()),
           QStringLiteral("Nb : %1").arg(KbmMemTables.size()));
    for (TMemDataSet* m : std::as_const(KbmMemTables))
        if (TagComposant(m) != -2)
            m->Close();
}

void TFicheBDD::Valider(TMemDataSet* Table) {
    // Datasets of the data layer go through ValiderEnreg, plain memory ones are posted only if an
    // edit is pending. A null pointer does nothing.
    if (auto* zuv = qobject_cast<TZuvDataSet*>(Table))
        ValiderEnreg(*zuv);
    else if (EnEditionOuInsertion(Table))
        Table->Post();
}

void TFicheBDD::ToutValider() {
    if (!catalogue_)
        Cataloguer();
    for (TZuvDataSet* t : std::as_const(Tables))
        Valider(t);
}

void TFicheBDD::Annuler(TMemDataSet* Table) {
    if (EnEditionOuInsertion(Table))
        Table->Cancel();
}

void TFicheBDD::ModeEdition(TMemDataSet* Table) {
    if (Table)
        ::ModeEdition(*Table);
}

bool TFicheBDD::Ajouter(TZuvDataSet* Table, QLineEdit* DBEdit, bool UtiliserFiltre) {
    return Ajouter(Table, DBEdit, QString(), false, QString(), UtiliserFiltre);
}

// Asks for a key, refuses it if an indexed field already holds it, otherwise starts a new record
// with it. False means that no record was added; the new record is not posted here.
bool TFicheBDD::Ajouter(TZuvDataSet* Table, QLineEdit* DBEdit, const QString& LibCle, bool Diese,
                        const QString& ValDefaut, bool UtiliserFiltre) {
    if (!Table)
        throw Exception(QStringLiteral("TFicheBDD.Ajouter : \"Table\" non affectée !"));
    if (!DBEdit)
        throw Exception(QStringLiteral("TFicheBDD.Ajouter : \"DbEdit\" non affecté !"));
    // A pending edit is posted first, since the steps below move the table to another record.
    Valider(Table);
    if (PageControl)
        PageControl->setCurrentIndex(0);
    TField* champ = Table->FieldByName(DBEdit->property("DataField").toString());

    TParametresSaisieCle p;
    p.ValDefaut = ValDefaut;
    p.Libelle = LibCle.isEmpty() ? champ->DisplayLabel() : LibCle;
    p.CasseCaracteres = DBEdit->property("CharCase").toInt();
    p.LongueurMax = champ->Size();
    p.Masque = champ->EditMask;
    p.Diese = Diese;
    QString cle;
    // No installed dialog counts as a cancelled one.
    if (!SaisieCle() || !SaisieCle()(p, cle))
        return false;
    cle = cle.trimmed();

    QString clauseFiltre;
    if (UtiliserFiltre && Table->Filtered() && !Table->Filter().isEmpty())
        clauseFiltre = QStringLiteral("AND ") + FiltreEnClauseJet(Table->Filter());
    // The typed key reaches the statement as a literal of the field's type, whatever the dialog let
    // through (a paste bypasses its key filter).
    QString valeur;
    if (EstChampEntier(champ)) {
        bool ok = false;
        // The number is written again from its parsed value, so "007" is compared as 7, and text
        // such as "12a" or an empty key is refused below.
        valeur = QString::number(cle.toLongLong(&ok));
        if (!ok)
            throw Exception(TexteValeurIncorrecte(cle, TGenreValeur::Entiere));
    } else {
        valeur = ValeurSQL(ftString, cle);
    }
    // The four values go in through one arg call, which replaces in a single pass: a "%4" typed
    // inside the key stays as it is, where chained calls would substitute it.
    const QString sql = QStringLiteral("SELECT COUNT(*) AS NB FROM %1 WHERE (%2 = %3) %4")
                            .arg(Table->NomTable(false), champ->FieldName(), valeur, clauseFiltre);
    Table->Moteur(); // a table without a database or engine says so
    const auto requete = CreerObjetRequeteDAL(*Table->DataBase(), sql);
    const qint64 nb = requete->FieldCount() > 0 && !requete->IsEmpty() ? requete->Fields(0)->AsLargeInt() : 0;

    if (EstChampIndex(Table, champ->FieldName()) && nb > 0) {
        // FindKey searches on the current index, so it serves only when the field comes first in
        // it; for "CODE;DATE" that is CODE. Any other field goes through Locate.
        const bool surIndex = Table->IndexFieldNames()
                                  .section(QLatin1Char(';'), 0, 0)
                                  .trimmed()
                                  .compare(champ->FieldName(), Qt::CaseInsensitive) == 0;
        const bool trouve =
            surIndex ? Table->FindKey({QVariant(cle)}) : Table->Locate(champ->FieldName(), cle, 0);
        // The count found the key, so failing to reach it is an error, except under a table
        // filter, which may hide the existing record. When the search succeeds, the user is left
        // on that record.
        if (!trouve && !Table->Filtered())
            throw Exception(QStringLiteral("Code non trouvé !"));
        _MessageDlg(QStringLiteral("Code déjà existant !"), mtWarning, mbOK);
        return false;
    }
    AjouterEnreg(*Table, -1);
    champ->SetAsString(cle);
    // The box shows the field's own text, which may differ from what was typed.
    DBEdit->setText(champ->AsString());
    focusNextChild();
    return true;
}

bool TFicheBDD::Supprimer(TMemDataSet* Table, const QString& Msg) {
    const QString question = Msg.isEmpty() ? QStringLiteral("Etes-vous sûr ?") : Msg;
    // A record being inserted can be given up even when the table holds nothing else, so the empty
    // test doesn't apply to it.
    if (Table->State() != dsInsert && Table->IsEmpty()) {
        _MessageDlg(QStringLiteral("Il n'y a plus d'enregistrement à supprimer !"), mtWarning, mbOK);
        return false;
    }
    if (_MessageDlg(question, mtConfirmation, mbYesNo, 0, mrNo) != mrYes)
        return false;
    // An inserted record isn't stored yet: cancelling the insertion is enough to remove it.
    if (Table->State() == dsInsert)
        Table->Cancel();
    else
        Table->Delete();
    return true;
}

bool TFicheBDD::SupprimerEtFermer(TMemDataSet* Table, const QString& Msg) {
    const bool resultat = Supprimer(Table, Msg);
    if (resultat && Table->IsEmpty())
        close();
    return resultat;
}

bool TFicheBDD::AjouterPremierEnreg(TZuvDataSet* Table, QLineEdit* DBEdit, bool Diese) {
    if (!Table->IsEmpty())
        return false;
    const bool resultat = Ajouter(Table, DBEdit, QString(), Diese, QString(), true);
    // The close waits for the event loop, so that a caller still busy showing the window finishes
    // first. Passing the window as context drops the call if it is destroyed meanwhile.
    if (!resultat)
        QTimer::singleShot(0, this, [this] { close(); });
    return resultat;
}

void TFicheBDD::MAJTitre(const QString& S) {
    QString titre = windowTitle();
    // Cuts at the first separator so that suffixes don't pile up: "Articles - A1" with "B2"
    // becomes "Articles - B2", and with an empty text "Articles".
    const qsizetype p = titre.indexOf(QStringLiteral(" - "));
    if (p >= 0)
        titre.truncate(p);
    setWindowTitle(S.isEmpty() ? titre : titre + QStringLiteral(" - ") + S);
}

void TFicheBDD::ChangerDataBase(const QString& NomDB) {
    if (!catalogue_)
        Cataloguer();
    // The tables are closed before their database name changes, even those that keep it through
    // tag -2. Nothing is opened again here.
    FermerTables();
    for (TZuvDataSet* t : std::as_const(Tables))
        if (TagComposant(t) != -2)
            t->SetDatabaseName(NomDB);
}

void TFicheBDD::ChangerDataBaseRequete(const QString& NomDB) {
    if (!catalogue_)
        Cataloguer();
    FermerRequetes();
    for (TZuvDataSet* r : std::as_const(Requetes))
        if (TagComposant(r) != -3)
            r->SetDatabaseName(NomDB);
}

void TFicheBDD::ChangerDataBaseTblReq(const QString& NomDB) {
    ChangerDataBase(NomDB);
    ChangerDataBaseRequete(NomDB);
}

QString TFicheBDD::SectionRegistre(const QString& Sous) const {
    QString s = RacineBaseRegistre + QLatin1Char('\\') + objectName();
    if (!Sous.isEmpty())
        s += QLatin1Char('\\') + Sous;
    return s;
}

void TFicheBDD::ChargerCoordonnees(bool TesterHorsEcran) {
    const FichierRegistre reg = Registre(HKEY_CURRENT_USER);
    const QString section = SectionRegistre();
    const QRect ecran = GeometrieEcran(this);
    const bool plusieursEcrans = QGuiApplication::screens().size() > 1;
    int etat = 0;
    // The state codes are 0 normal, 1 minimised and 2 maximised, as written by
    // SauvegarderCoordonnees. A window already maximised at construction stays so whatever was
    // saved; with nothing saved, one whose name contains "Menu" is maximised.
    if (etatOrigine_ & Qt::WindowMaximized)
        etat = 2;
    else
        etat = LireEntier(reg, section, QStringLiteral("WindowState"),
                          objectName().contains(QStringLiteral("Menu"), Qt::CaseInsensitive) ? 2 : 0);
    if (etat == 2) {
        resize(ecran.size());
        // With several screens the saved position is applied before maximising, so that the window
        // fills the screen it was on.
        if (plusieursEcrans)
            move(LireEntier(reg, section, QStringLiteral("Left"), 0),
                 LireEntier(reg, section, QStringLiteral("Top"), 0));
        setWindowState(Qt::WindowMaximized);
    } else if (etat == 1) {
        setWindowState(Qt::WindowMinimized);
    } else {
        const int w = LireEntier(reg, section, QStringLiteral("Width"), 0);
        const int h = LireEntier(reg, section, QStringLiteral("Height"), 0);
        const int top = LireEntier(reg, section, QStringLiteral("Top"), 0);
        const int left = LireEntier(reg, section, QStringLiteral("Left"), 0);
        const auto centrer = [&] {
            // On a screen 1920 wide starting at 0, a window 800 wide goes to 960 - 400 = 560.
            move(ecran.left() + ecran.width() / 2 - width() / 2,
                 ecran.top() + ecran.height() / 2 - height() / 2);
        };
        // QRect::bottom() and right() are one less than the real edge, hence the + 1. The sides
        // allow 7 pixels of overflow: on a screen starting at 0, a left of -7 passes and -8
        // centres the window.
        if (TesterHorsEcran &&
            (top + height() > ecran.bottom() + 1 || left + width() > ecran.right() + 1 + 7 ||
             top < ecran.top() || left < ecran.left() - 7)) {
            centrer();
            return;
        }
        // A size of 0 means that nothing was saved. The window is then centred on a single screen,
        // and left where it is with several.
        if (w != 0 && h != 0) {
            move(left, top);
            resize(w, h);
        } else if (!plusieursEcrans) {
            centrer();
        }
    }
    for (QWidget* p : std::as_const(PanelsRedim)) {
        const QString sp = SectionRegistre(p->objectName());
        p->resize(LireEntier(reg, sp, QStringLiteral("Width"), p->width()),
                  LireEntier(reg, sp, QStringLiteral("Height"), p->height()));
    }
}

void TFicheBDD::SauvegarderCoordonnees() {
    FichierRegistre reg = Registre(HKEY_CURRENT_USER);
    // Qt can combine both flags, and maximised is tested first: a maximised window that has been
    // minimised is saved as maximised.
    const int etat = (windowState() & Qt::WindowMaximized)   ? 2
                     : (windowState() & Qt::WindowMinimized) ? 1
                                                             : 0;
    reg.ecrireValeurs(SectionRegistre(), {TValeurRegistre::entier(QStringLiteral("Top"), y()),
                                          TValeurRegistre::entier(QStringLiteral("Left"), x()),
                                          TValeurRegistre::entier(QStringLiteral("Width"), width()),
                                          TValeurRegistre::entier(QStringLiteral("Height"), height()),
                                          TValeurRegistre::entier(QStringLiteral("WindowState"), etat)});
    for (QWidget* p : std::as_const(PanelsRedim))
        reg.ecrireValeurs(SectionRegistre(p->objectName()),
                          {TValeurRegistre::entier(QStringLiteral("Width"), p->width()),
                           TValeurRegistre::entier(QStringLiteral("Height"), p->height())});
}

void TFicheBDD::PlacerSurFenetre() {
    QWidget* autre = CentrerSurFenetre;
    const QRect ecran = GeometrieEcran(this);
    int top = autre->y() + autre->height() / 2 - height() / 2;
    // A window taller than the other one starts 10 pixels below its top: with the other at 100 and
    // 200 high, a height of 300 gives 50, replaced by 110. The bottom of the screen then has the
    // last word.
    if (top < autre->y())
        top = autre->y() + 10;
    if (top + height() > ecran.bottom() + 1)
        top = ecran.bottom() + 1 - height();
    move(autre->x() + autre->width() / 2 - width() / 2, top);
}

void TFicheBDD::_Show() {
    // Set before the window appears, because event() reads it to undo a disabling.
    multiFenetrage_ = true;
    show();
}

void TFicheBDD::showEvent(QShowEvent* e) {
    if (!e->spontaneous()) {
        // A spontaneous show comes from the window system, for instance on restoring, and must not
        // place or open anything again. The catalogue comes first because the placement also
        // restores the panels it lists.
        if (!catalogue_)
            Cataloguer();
        if (!FenetreAncree) {
            if (CentrerSurFenetre)
                PlacerSurFenetre();
            else if (!RacineBaseRegistre.isEmpty()) {
                ChargerCoordonnees(true);
                // A resizable window larger than the only screen takes the whole screen.
                const QRect ecran = GeometrieEcran(this);
                // Equal minimum and maximum sizes mean a fixed window, which is not resized.
                const bool dimensionnable = minimumSize() != maximumSize();
                if (QGuiApplication::screens().size() == 1 && TestTaille && dimensionnable &&
                    !(windowState() & Qt::WindowMaximized) &&
                    (width() > ecran.width() || height() > ecran.height())) {
                    move(0, 0);
                    resize(ecran.width(), ecran.height() - 20);
                }
            }
        }
        // Set on the application to see the keys before the controls do; eventFilter then keeps
        // only those of this window.
        if (GererTouchePoint)
            qApp->installEventFilter(this);
        OuvrirTables();
        if (PageControl)
            PageControl->setCurrentIndex(0);
    }
    TFicheMacro::showEvent(e);
    if (!e->spontaneous())
        activateWindow();
}

void TFicheBDD::hideEvent(QHideEvent* e) {
    if (!e->spontaneous()) {
        qApp->removeEventFilter(this);
        // Edits are posted before the closing and saving steps. The tables themselves stay open
        // until the window is destroyed or FermerTables is called.
        ToutValider();
        FermerRequetes();
        FermerKbmMemTables();
        // Same conditions as for loading, so a centred or anchored window doesn't overwrite a
        // saved placement.
        if (!CentrerSurFenetre && !RacineBaseRegistre.isEmpty() && !FenetreAncree)
            SauvegarderCoordonnees();
    }
    TFicheMacro::hideEvent(e);
}

void TFicheBDD::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
        // The window's own document comes before the general help. The key is consumed even when
        // there is neither.
        if (!AidePDF.isEmpty())
            OuvrirDocument(AidePDF, QString(), false);
        else if (AideEnLigneGlobale)
            AideEnLigneGlobale->AppelAide(objectName());
        e->accept();
        return;
    }
    if (e->matches(QKeySequence::Copy) && AutoriserCopierDBGrid) {
        if (auto* grille = qobject_cast<TDBGrid*>(focusWidget())) {
            copierCollerEnCours_ = true;
            grille->CopierPressePapier();
            copierCollerEnCours_ = false;
            e->accept();
            return;
        }
    }
    TFicheMacro::keyPressEvent(e);
}

bool TFicheBDD::event(QEvent* e) {
    // Enabling sends a second EnabledChange, but isEnabled() is then true and the exchange stops
    // there.
    if (e->type() == QEvent::EnabledChange && multiFenetrage_ && !isEnabled() && !isModal())
        setEnabled(true);
    return TFicheMacro::event(e);
}

bool TFicheBDD::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        if (auto* grille = qobject_cast<QAbstractItemView*>(o)) {
            auto* m = qobject_cast<TModeleDataSet*>(grille->model());
            auto* detail = m ? qobject_cast<TZuvTable*>(m->DataSet()) : nullptr;
            // Posting the master first means that the detail is worked on under a stored record.
            // The event is not consumed, so the grid still takes the focus.
            if (detail && detail->MasterSource())
                Valider(detail->MasterSource());
        }
    }
    // A "." typed in one of the window's controls becomes ",".
    if (GererTouchePoint && e->type() == QEvent::KeyPress && o->isWidgetType() &&
        (o == this || isAncestorOf(static_cast<QWidget*>(o)))) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->text() == QStringLiteral(".")) {
            // The new event carries "," and so passes through this filter without being converted
            // again; the original is swallowed so that both aren't typed.
            QKeyEvent virgule(QEvent::KeyPress, Qt::Key_Comma, k->modifiers(), QStringLiteral(","));
            QApplication::sendEvent(o, &virgule);
            return true;
        }
    }
    return TFicheMacro::eventFilter(o, e);
}
