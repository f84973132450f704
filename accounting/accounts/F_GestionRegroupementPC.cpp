/*
 * Lets the user search, add, edit, delete and print the grouping codes of the REGROUPEMENT table,
 * then rewrites the web copy on closing if something changed. Grid edits go through
 * TModeleRegroupements to the table, whose events check the code, lock or unlock its column and
 * set DonneeModifie. Button commands, row changes and cell edits run inside ExecuterCommande, so a
 * check that throws EAbort stops the operation under way. CodeReg follows the current record and
 * tells SupprimerCmd what to delete. Closing goes through closeEvent, which validates the pending
 * row before anything is sent to the web.
 */
#include "accounting/accounts/F_GestionRegroupementPC.h"

#include "accounting/accounts/F_EditionRegroupementPC.h"
#include "accounting/accounts/U_BoutonsFiche.h"
#include "accounting/accounts/U_TableWeb.h"
#include "accounting/copieweb/U_EnvoiWeb.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "data/fenetres/F_ChoixEnreg.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/fenetres/GestionClavier.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/Plateforme.h"
#include "platform/dataset/TModeleDataSet.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QScopeGuard>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QVBoxLayout>

namespace {
const QString kRegCode = QStringLiteral("REG_CODE");
const QString kLibelle = QStringLiteral("REG_LIBELLE");

// The grid's model: the groupings, plus the row being inserted after the stored ones; both
// columns editable, the code column only while it is not read-only.
class TModeleRegroupements : public TModeleDataSet {
public:
    // Both signals lead to SuivreInsertion, which compares states and so does nothing when the
    // second one brings no news.
    TModeleRegroupements(TFormGestionRegroupementPC& Fiche, TMemDataSet* Table)
        : TModeleDataSet(Table, &Fiche), fiche_(Fiche), table_(*Table) {
        connect(Table, &TMemDataSet::etatChange, this, [this] { SuivreInsertion(); });
        connect(Table, &TMemDataSet::donneesChangees, this, [this] { SuivreInsertion(); });
    }

    // The base class's count is called by name because the override below adds the pending row.
    // With 3 stored rows the insertion row is index 3, while the override returns 4.
    bool LigneInsertion(int Ligne) const { return insertion_ && Ligne == TModeleDataSet::rowCount(); }
    int LigneAffichee() const { return insertion_ ? TModeleDataSet::rowCount() : LigneCourante(); }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : TModeleDataSet::rowCount() + (insertion_ ? 1 : 0);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::BackgroundRole)
            return index.column() == 0 ? QVariant(QColor(255, 255, 225)) : QVariant();
        if (!LigneInsertion(index.row()))
            return TModeleDataSet::data(index, role);
        // The table can leave insertion before insertion_ is updated; the extra row is then shown
        // blank instead of displaying the fields of another record.
        if (table_.State() != dsInsert || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        TField* champ = ChampColonne(index.column());
        return champ ? QVariant(champ->AsString()) : QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = TModeleDataSet::flags(index);
        if (index.isValid() && (index.column() != 0 || !fiche_.CodeEnLectureSeule()))
            f |= Qt::ItemIsEditable;
        return f;
    }
    // Brings the table to the edited row, puts it in edit mode and writes the field. Grid rows
    // count from 0 and records from 1, so row 4 is record 5. The insertion row has no record
    // number to go to and is written where the table stands. When the command fails, the false
    // result tells the view that the value was not taken.
    bool setData(const QModelIndex& index, const QVariant& valeur, int role) override {
        TField* champ = ChampColonne(index.column());
        if (role != Qt::EditRole || !champ)
            return false;
        const bool insertion = LigneInsertion(index.row());
        return fiche_.ExecuterCommande([&] {
            if (!insertion && (table_.State() == dsInsert || table_.RecNo() != index.row() + 1))
                table_.SetRecNo(index.row() + 1);
            ModeEdition(table_);
            champ->SetAsString(valeur.toString());
        });
    }

private:
    // Reacts only to entering or leaving insertion. The flag changes between beginResetModel and
    // endResetModel because rowCount depends on it, and the views must not see the count change
    // outside a reset. The signal comes last, so that the grid is placed with the new count.
    void SuivreInsertion() {
        const bool insertion = table_.Active() && table_.State() == dsInsert;
        if (insertion == insertion_)
            return;
        beginResetModel();
        insertion_ = insertion;
        endResetModel();
        emit ligneCouranteChangee(LigneAffichee());
    }

    TFormGestionRegroupementPC& fiche_;
    TMemDataSet& table_;
    // The insertion state as the views know it; it may lag behind the table's own state until
    // SuivreInsertion runs.
    bool insertion_ = false;
};

// The code column's editor lets through the keys of ToucheCodeRegroupement only.
class TFiltreCode : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true swallows the key and false lets the editor handle it. Keys without exactly
    // one printable character, such as the arrows, pass through.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const QString texte = k->text();
        if (texte.size() != 1 || !texte.at(0).isPrint())
            return false; // backspace and the editing keys
        const QChar c = ToucheCodeRegroupement(texte.at(0));
        if (c.isNull())
            return true;
        // A converted key is inserted by hand and the original swallowed: typing "a" puts "A" in
        // the field, whereas "7" is unchanged and takes the normal path.
        if (c != texte.at(0)) {
            static_cast<QLineEdit*>(o)->insert(QString(c));
            return true;
        }
        return false;
    }
};

class TDelegueRegroupement : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        auto* edit = qobject_cast<QLineEdit*>(w);
        if (edit) {
            edit->setObjectName(index.column() == 0 ? QStringLiteral("EditCode")
                                                    : QStringLiteral("EditLibelle"));
            // The same limits as the sizes of the two fields created in the window's constructor;
            // they must change together.
            edit->setMaxLength(index.column() == 0 ? 10 : 50);
            // The filter is a child of the editor and is deleted with it, so each new editor gets
            // its own.
            if (index.column() == 0)
                edit->installEventFilter(new TFiltreCode(edit));
        }
        return w;
    }
};

} // namespace

// Gives the character to store for a typed one, or a null character to refuse it. Space becomes
// "_", "b" becomes "B", "7" and "_" stay, while "-" and "é" are refused because only unaccented
// letters are accepted.
QChar ToucheCodeRegroupement(QChar Touche) {
    if (Touche == u' ')
        return u'_';
    if (Touche == u'_' || Touche.isDigit())
        return Touche;
    if ((Touche >= u'a' && Touche <= u'z') || (Touche >= u'A' && Touche <= u'Z'))
        return Touche.toUpper();
    return {};
}

TFormGestionRegroupementPC::TFormGestionRegroupementPC(QWidget* Owner) : TFicheBDD(Owner) {
    setObjectName(QStringLiteral("FormGestionRegroupementPC"));
    setWindowTitle(QStringLiteral("Codes regroupements"));

    TableREGROUPEMENT = new TZuvTable(this);
    TableREGROUPEMENT->setObjectName(QStringLiteral("TableREGROUPEMENT"));
    TableREGROUPEMENT->SetDatabaseName(kDCompta);
    TableREGROUPEMENT->SetTableName(QStringLiteral("REGROUPEMENT"));
    TField* code = TableREGROUPEMENT->CreerChamp(kRegCode, ftString, 10);
    code->SetDisplayLabel(QStringLiteral("Regroupement"));
    code->SetDisplayWidth(50);
    code->OnValidate = [this](TField*) { ControlerCode(); };
    TField* libelle = TableREGROUPEMENT->CreerChamp(kLibelle, ftString, 50);
    libelle->SetDisplayLabel(QStringLiteral("Libellé"));
    libelle->SetDisplayWidth(100);
    TZuvTable& t = *TableREGROUPEMENT;
    // The code can be typed only in a new row. In a stored row it is locked, since accounts refer
    // to it by value in CPT_REGROUP_EC and would keep the old code after a change.
    t.BeforeInsert = [this](TMemDataSet*) { SetCodeEnLectureSeule(false); };
    t.BeforeEdit = [this](TMemDataSet* ds) {
        CodeReg = ds->FieldByName(kRegCode)->AsString();
        SetCodeEnLectureSeule(true);
    };
    // The check on the field runs only if a code is entered; this one also catches a new row
    // posted with its code left blank.
    t.BeforePost = [this](TMemDataSet*) { ControlerCode(); };
    // Shared by post and cancel: both end the entry, so the code is locked again and the delete
    // button updated. A cancel also sets DonneeModifie, so it too leads to the web rewrite on
    // closing.
    const auto apresSaisie = [this](TMemDataSet*) {
        SetCodeEnLectureSeule(true);
        EtatSupprimer();
        DonneeModifie = true;
    };
    t.AfterPost = apresSaisie;
    t.AfterCancel = apresSaisie;
    t.AfterDelete = [this](TMemDataSet*) { DonneeModifie = true; };
    // Keeps CodeReg equal to the code of the current record. On an empty table it becomes empty,
    // which SupprimerCmd reads as no stored row to delete.
    t.AfterScroll = [this](TMemDataSet* ds) {
        CodeReg = ds->IsEmpty() ? QString() : ds->FieldByName(kRegCode)->AsString();
    };

    auto* modele = new TModeleRegroupements(*this, TableREGROUPEMENT);
    DataSourceREGROUPEMENT = modele;
    DataSourceREGROUPEMENT->setObjectName(QStringLiteral("DataSourceREGROUPEMENT"));
    DBGridRegroupement = new TDBGrid(this);
    DBGridRegroupement->setObjectName(QStringLiteral("DBGridRegroupement"));
    DBGridRegroupement->setModel(modele);
    DBGridRegroupement->setItemDelegate(new TDelegueRegroupement(DBGridRegroupement));
    DBGridRegroupement->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                        QAbstractItemView::AnyKeyPressed);
    DBGridRegroupement->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridRegroupement->setColumnWidth(0, 200);
    DBGridRegroupement->setColumnWidth(1, 250);
    // The grid's current row and the table's current record follow each other; a pending row that
    // its check refuses keeps the grid on it.
    auto suivre = std::make_shared<bool>(false);
    // Table to grid. The flag *suivre is shared with the handler below: setCurrentIndex raises
    // currentRowChanged, which would otherwise move the table again. The current column is kept,
    // or column 0 is used when the grid has no current cell.
    const auto placerGrille = [this, modele, suivre] {
        const int ligne = modele->LigneAffichee();
        if (*suivre || ligne < 0)
            return;
        *suivre = true;
        DBGridRegroupement->setCurrentIndex(
            modele->index(ligne, std::max(0, DBGridRegroupement->currentIndex().column())));
        *suivre = false;
    };
    connect(modele, &TModeleDataSet::ligneCouranteChangee, this, placerGrille);
    // Queued, so that the grid has finished its own handling of the reset, which drops the current
    // cell, before the row is set again.
    connect(modele, &QAbstractItemModel::modelReset, this, placerGrille, Qt::QueuedConnection);
    // Grid to table. Nothing is done on the insertion row or when the table is already on the
    // record. Otherwise the table is moved, and placerGrille then sets the grid on the row where
    // the table really stands, which is the old one if the move was refused.
    connect(DBGridRegroupement->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, modele, suivre, placerGrille](const QModelIndex& courant) {
                TZuvTable& table = *TableREGROUPEMENT;
                if (*suivre || !courant.isValid() || !table.Active() || modele->LigneInsertion(courant.row()))
                    return;
                if (table.State() != dsInsert && table.RecNo() == courant.row() + 1)
                    return;
                *suivre = true;
                ExecuterCommande([&] { table.SetRecNo(courant.row() + 1); });
                *suivre = false;
                placerGrille();
            });

    XPBitBtnChercher = CreerBoutonFiche(this, "XPBitBtnChercher", QStringLiteral("&Chercher..."));
    XPBitBtnAjouter = CreerBoutonFiche(this, "XPBitBtnAjouter", QStringLiteral("&Ajouter"));
    XPBitBtnSupprimer = CreerBoutonFiche(this, "XPBitBtnSupprimer", QStringLiteral("&Supprimer"));
    XPBitBtnEdition = CreerBoutonFiche(this, "XPBitBtnEdition", QStringLiteral("&Edition"));
    XPBitBtnRecuperation = CreerBoutonFiche(this, "XPBitBtnRecuperation", QStringLiteral("&Récupération"));
    XPBitBtnRecuperation->setVisible(false);
    XPBitBtnFermer = CreerBoutonFiche(this, "XPBitBtnFermer", QStringLiteral("&Fermer"));
    ChoixEnregReg = new TChoixEnreg(this);
    ChoixEnregReg->setObjectName(QStringLiteral("ChoixEnregReg"));
    ChoixEnregReg->DataSource = TableREGROUPEMENT;
    ChoixEnregReg->Titre = QStringLiteral("Sélection");
    ChoixEnregReg->TitreGrille = true;
    ChoixEnregReg->Majuscule = ecNormal;
    ChoixEnregReg->PremierCar = QLatin1Char(' ');
    GestionClavier = new TGestionClavier(this);
    GestionClavier->setObjectName(QStringLiteral("GestionClavier"));
    GestionClavier->DataSource = TableREGROUPEMENT;

    auto* l = new QHBoxLayout(this);
    l->addWidget(DBGridRegroupement, 1);
    auto* boutons = new QVBoxLayout;
    for (QWidget* b :
         {XPBitBtnChercher, XPBitBtnAjouter, XPBitBtnSupprimer, XPBitBtnEdition, XPBitBtnRecuperation})
        boutons->addWidget(b);
    boutons->addStretch();
    boutons->addWidget(XPBitBtnFermer);
    l->addLayout(boutons);
    setFixedSize(620, 360);
    Cataloguer();

    connect(XPBitBtnChercher, &QPushButton::clicked, this,
            [this] { ExecuterCommande([this] { Chercher(); }); });
    connect(XPBitBtnAjouter, &QPushButton::clicked, this,
            [this] { ExecuterCommande([this] { AjouterCmd(); }); });
    connect(XPBitBtnSupprimer, &QPushButton::clicked, this,
            [this] { ExecuterCommande([this] { SupprimerCmd(); }); });
    connect(XPBitBtnEdition, &QPushButton::clicked, this, [this] { ExecuterCommande([this] { Editer(); }); });
    connect(XPBitBtnFermer, &QPushButton::clicked, this, [this] { reject(); });
}

// Turns a request to leave, from the Fermer button or the Escape key, into close(), so that it
// passes the checks of closeEvent. While closeEvent is finishing, fermeture_ is set and the call
// goes to the base class; without that flag the two would call each other again. The result is set
// to mrOk after close() because the base class's reject leaves its own.
void TFormGestionRegroupementPC::reject() {
    if (fermeture_) {
        TFicheBDD::reject();
        return;
    }
    if (close())
        setResult(mrOk);
}

TFormGestionRegroupementPC::~TFormGestionRegroupementPC() = default;

// Gives false when the command did not complete, which setData and closeEvent rely on. An
// exception handed back in etrangere is thrown again for the caller.
bool TFormGestionRegroupementPC::ExecuterCommande(const std::function<void()>& Commande) {
    std::exception_ptr etrangere;
    const bool ok = ExecuterTacheFenetre(Commande, {}, etrangere);
    if (etrangere)
        std::rethrow_exception(etrangere);
    return ok;
}

void TFormGestionRegroupementPC::SetCodeEnLectureSeule(bool Valeur) {
    codeLectureSeule_ = Valeur;
}

void TFormGestionRegroupementPC::showEvent(QShowEvent* e) {
    TFicheBDD::showEvent(e);
    // A spontaneous event comes from the window system, for instance when a minimized window is
    // restored. Going on would clear DonneeModifie, and the changes already made would not reach
    // the web copy.
    if (e->spontaneous())
        return;
    DonneeModifie = false;
    TZuvTable& t = *TableREGROUPEMENT;
    if (!t.Active()) {
        t.Open();
        t.SetIndexName(QStringLiteral("PrimaryKey"));
    }
    // When the requested code is not in the table, a new row is started with that code already
    // filled in.
    if (!FCodeAjout.isEmpty() && !t.FindKey({QVariant(FCodeAjout)})) {
        ExecuterCommande([&] {
            AjouterEnreg(t, -1);
            t.FieldByName(kRegCode)->SetAsString(FCodeAjout);
        });
    }
    // With a first row being inserted the table may still count as empty, hence the test on the
    // state before the field is read.
    CodeReg = t.IsEmpty() && t.State() != dsInsert ? QString() : t.FieldByName(kRegCode)->AsString();
    // Comes after the insertion above, which unlocked the column: a code supplied through
    // FCodeAjout cannot be retyped, and the cursor is placed on the label, column 1.
    SetCodeEnLectureSeule(true);
    EtatSupprimer();
    const int ligne = static_cast<TModeleRegroupements*>(DataSourceREGROUPEMENT)->LigneAffichee();
    if (ligne >= 0)
        DBGridRegroupement->setCurrentIndex(DataSourceREGROUPEMENT->index(ligne, 1));
    DBGridRegroupement->setFocus();
}

// Called when the code field is validated, before a post and on closing. It refuses by throwing
// EAbort after its message, which stops the write or post under way. A code made only of spaces
// counts as missing.
void TFormGestionRegroupementPC::ControlerCode() {
    TZuvTable& t = *TableREGROUPEMENT;
    if (!(NbEnregTable(t) > 0 || t.State() == dsInsert))
        return;
    CodeReg = t.FieldByName(kRegCode)->AsString();
    if (CodeReg.trimmed().isEmpty()) {
        _MessageDlg(QStringLiteral("Opération annulée, la saisie d'un code regroupement est obligatoire"),
                    mtInformation, mbOK);
        setResult(0);
        throw EAbort();
    }
    // Only a new row is checked for duplicates. A stored row would find itself, with a count of 1,
    // and be refused at each edit of its label.
    if (t.State() != dsInsert)
        return;
    const auto q = CreerObjetRequete(
        kDCompta, QStringLiteral("SELECT COUNT(*) AS NBENREG FROM REGROUPEMENT WHERE REG_CODE = %1")
                      .arg(LitteralTexteJet(CodeReg)));
    if (q->Fields(0)->AsInteger() > 0) {
        _MessageDlg(QStringLiteral("Code déjà existant, veuillez modifier votre saisie."), mtWarning, mbOK);
        throw EAbort();
    }
}

void TFormGestionRegroupementPC::EtatSupprimer() {
    XPBitBtnSupprimer->setEnabled(TableREGROUPEMENT->Active() && NbEnregTable(*TableREGROUPEMENT) > 0);
}

void TFormGestionRegroupementPC::Chercher() {
    ChoixEnregReg->Executer();
}

// CodeReg is emptied so that Supprimer, pressed before a code is entered, cancels the new row
// instead of aiming at the record that was current. The row to show is read after the insertion,
// when the model already counts the extra row.
void TFormGestionRegroupementPC::AjouterCmd() {
    CodeReg.clear();
    AjouterEnreg(*TableREGROUPEMENT, -1);
    const int ligne = static_cast<TModeleRegroupements*>(DataSourceREGROUPEMENT)->LigneAffichee();
    DBGridRegroupement->setFocus();
    if (ligne >= 0)
        DBGridRegroupement->setCurrentIndex(DataSourceREGROUPEMENT->index(ligne, 0));
}

void TFormGestionRegroupementPC::SupprimerCmd() {
    TZuvTable& t = *TableREGROUPEMENT;
    // Without a code there is no stored record to delete, only perhaps an insertion to give up.
    if (CodeReg.isEmpty()) {
        if (t.State() == dsInsert)
            t.Cancel();
    } else {
        const QString code = LitteralTexteJet(CodeReg);
        const auto q = CreerObjetRequete(
            kDCompta,
            QStringLiteral("SELECT COUNT(*) AS NBENREG FROM COMPTE WHERE CPT_REGROUP_EC = %1").arg(code));
        // The two questions have different effects. No to the first abandons the deletion; No to
        // the second still deletes the grouping but leaves its code on the accounts. Yes to both
        // empties CPT_REGROUP_EC on those accounts before the record goes.
        if (q->Fields(0)->AsInteger() > 0) {
            if (_MessageDlg(QStringLiteral(
                                "Des comptes sont liés à ce code regroupement.\r\nVoulez-vous continuer ?"),
                            mtWarning, mbYesNo) != mrYes)
                return;
            if (_MessageDlg(QStringLiteral("Voulez-vous supprimer les affectations de ce code ?"),
                            mtConfirmation, mbYesNo) == mrYes)
                ExecuterSQL(kDCompta, QStringLiteral(
                                          "UPDATE COMPTE SET CPT_REGROUP_EC = \"\" WHERE CPT_REGROUP_EC = %1")
                                          .arg(code));
        }
        SupprimerEnreg(t);
    }
    EtatSupprimer();
}

void TFormGestionRegroupementPC::Editer() {
    // A child of the window: the process-wide form factory would outlive the variable.
    if (!FormEditionRegroupementPC)
        FormEditionRegroupementPC = new TFormEditionRegroupementPC(this);
    FormEditionRegroupementPC->PrevisualisationModale = true;
    TZuvQuery& q = *FormEditionRegroupementPC->QueryRegroupement;
    // The form is kept between prints, so the query may still be open from the last one; it is
    // closed before its statement is replaced.
    q.Close();
    q.SetSQL(QStringList{QStringLiteral("SELECT REG_CODE, REG_LIBELLE FROM REGROUPEMENT "),
                         QStringLiteral("ORDER BY REG_CODE")});
    q.Open();
    if (q.IsEmpty())
        _MessageDlg(QStringLiteral("Il n'y a aucune donnée à éditer !"), mtWarning, mbOK);
    else
        FormEditionRegroupementPC->Previsualiser();
}

// Works in three steps: validate the pending row, rewrite the web copy, then close. A refused row
// cancels the event and the window stays open, whereas a failure on the web side is at most
// reported and does not prevent the closing.
void TFormGestionRegroupementPC::closeEvent(QCloseEvent* e) {
    TZuvTable& t = *TableREGROUPEMENT;
    if (t.Active()) {
        const bool ok = ExecuterCommande([&] {
            const bool ligne = !t.IsEmpty() || t.State() == dsInsert;
            // A blank code is checked ahead of Valider, so the user gets the message and returns
            // to the row.
            if (ligne && t.FieldByName(kRegCode)->AsString().trimmed().isEmpty())
                ControlerCode();
            Valider(&t);
        });
        if (!ok) {
            e->ignore();
            return;
        }
    }
    if (DonneeModifie && RepliquerSurBaseWeb(true)) {
        try {
            EcrireRegroupementsWeb();
        } catch (const EAbort&) {
            // the silent abort ends the closing quietly
        } catch (const std::exception& erreur) {
            _MessageDlg(TexteException(erreur), mtError, mbOK);
        }
    }
    // Set only once the checks are passed, so that reject() reached from the base class really
    // closes. The guard resets it even on an exception, because the window can be shown again.
    fermeture_ = true;
    const auto fin = qScopeGuard([this] { fermeture_ = false; });
    TFicheBDD::closeEvent(e);
}

// Replaces the whole web table: one delete, then an insert built from each record. The lambda
// reads the current record of t, so it depends on RecrireTableWeb moving t from row to row.
void TFormGestionRegroupementPC::EcrireRegroupementsWeb() {
    TZuvTable& t = *TableREGROUPEMENT;
    // All or nothing: a failure leaves the web copy's groupings as they were.
    RecrireTableWeb(
        QStringLiteral("Regroupements"), t, QStringLiteral("delete from regroupement"), [&]() -> QString {
            // Both texts go into a single arg call, which replaces the markers in one pass. With
            // two chained calls, a code containing "%2" would itself be replaced by the label.
            return QStringLiteral("insert into regroupement (reg_code,reg_libelle) values (%1, %2)")
                .arg(TexteWeb(t.FieldByName(kRegCode)->AsString()),
                     TexteWeb(t.FieldByName(kLibelle)->AsString()));
        });
}
