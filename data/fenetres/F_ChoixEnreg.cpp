/*
 * Lets the user pick one record of a dataset in a grid, with incremental search and a word filter,
 * and leaves the source dataset on the chosen record. TChoixEnreg::Executer creates and configures
 * the window, and its first display runs FormShow, which prepares the data. With TriColonne the
 * grid shows a sortable copy of the source, and Valider finds the chosen key again in the source;
 * otherwise the grid works on the source itself, whose filter handler is borrowed until done or
 * the destructor gives it back. DataSetGrille hides that choice from the search, filter and button
 * code.
 */
#include "data/fenetres/F_ChoixEnreg.h"

#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataSet.h"
#include "foundation/fenetres/F_HintFenetre.h"
#include "foundation/fichiers/U_Registre.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Formats.h"
#include "platform/Plateforme.h"
#include "platform/dataset/TModeleDataSet.h"

#include <QtGui/QFont>
#include <QtGui/QKeyEvent>
#include <QtGui/QValidator>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <memory>

namespace {

const QString CleRegistre = QStringLiteral("Software\\TILGO-DREMU");
// Registry value, under a subkey named after CleFenetre, that holds the mode and the filter words
// of one window: done writes it and FormShow reads it back.
const QString ValeurMode = QStringLiteral("TagBoutonAvance");

// ---- Look of the grid.

// Background of a record row (odd record numbers: normal; even ones: alternate).
QColor CouleurFondLigne(bool alternee) {
    return alternee ? QColor(0xF2, 0xF2, 0xF2) : QColor(Qt::white);
}

bool EstFlottant(const TField* f) {
    return f && (f->DataType() == ftFloat || f->DataType() == ftCurrency);
}

bool EstEntier(const TField* f) {
    if (!f)
        return false;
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

// Decides how RechercheIncrementale searches: these types go through a partial-key search, the
// others through a comparison of their displayed text.
bool EstChampTexte(const TField* f) {
    return f && (f->DataType() == ftString || f->DataType() == ftWideString);
}

// Upper or lower case typed text (the search edit's character case).
class TValidateurCasse : public QValidator {
public:
    TValidateurCasse(TCasseSaisie casse, QObject* parent) : QValidator(parent), casse_(casse) {}
    // Rewrites the text in place and accepts it, so a key is never refused, only its case changed:
    // with ecUpperCase "ab" becomes "AB". Any other value lowers the text, which is why Executer
    // installs no validator for ecNormal.
    State validate(QString& texte, int&) const override {
        texte = casse_ == ecUpperCase ? texte.toUpper() : texte.toLower();
        return Acceptable;
    }

private:
    TCasseSaisie casse_;
};

} // namespace

// The grid's model: the sort column's title in bold with ">" appended, alternate row colours.
class TModeleChoixEnreg : public TModeleDataSet {
public:
    using TModeleDataSet::TModeleDataSet;
    // Column whose title is marked; -1 marks none. ChoisirColonneTri sets it and must then call
    // TitresChanges, because assigning the field tells the view nothing.
    int ColonneTri = -1;
    bool MarquerTri = false;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && MarquerTri && section == ColonneTri) {
            if (role == Qt::DisplayRole)
                return QString(TModeleDataSet::headerData(section, orientation, role).toString() +
                               QLatin1Char('>'));
            if (role == Qt::FontRole) {
                QFont f;
                f.setBold(true);
                return f;
            }
        }
        return TModeleDataSet::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::BackgroundRole)
            return CouleurFondLigne((index.row() + 1) % 2 == 0);
        return TModeleDataSet::data(index, role);
    }

    void TitresChanges() { emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); }
};

// Lowering the case first means that only lower-case accented letters need a branch: "Élève"
// becomes "élève", then "eleve". Accented letters without a branch, such as "ü", are kept.
// FiltrerMots passes both the typed words and the field's text through here, so that they compare
// on the same footing.
QString TexteSansAccentMinuscule(const QString& Texte) {
    QString t = Texte.toLower();
    for (QChar& c : t) {
        switch (c.unicode()) {
        case u'à':
        case u'â':
            c = u'a';
            break;
        case u'ç':
            c = u'c';
            break;
        case u'é':
        case u'è':
        case u'ê':
        case u'ë':
            c = u'e';
            break;
        case u'ï':
        case u'î':
            c = u'i';
            break;
        case u'ù':
        case u'û':
            c = u'u';
            break;
        case u'ô':
            c = u'o';
            break;
        default:
            break;
        }
    }
    return t;
}

// ---- TFormChoixEnreg

TFormChoixEnreg::TFormChoixEnreg(QWidget* Owner) : TFicheBDD(Owner) {
    setObjectName(QStringLiteral("FormChoixEnreg"));
    setWindowTitle(QStringLiteral("Sélection"));
    resize(501, 505);

    auto* principal = new QVBoxLayout(this);
    auto* panelHaut = new QWidget(this);
    panelHaut->setObjectName(QStringLiteral("PanelHaut"));
    auto* lHaut = new QHBoxLayout(panelHaut);
    lHaut->setContentsMargins(0, 0, 0, 0);
    GroupBoxNomChamp = new QGroupBox(panelHaut);
    GroupBoxNomChamp->setObjectName(QStringLiteral("GroupBoxNomChamp"));
    auto* lGroupe = new QHBoxLayout(GroupBoxNomChamp);
    EditIdent = new QLineEdit(GroupBoxNomChamp);
    EditIdent->setObjectName(QStringLiteral("EditIdent"));
    EditIdent->setStyleSheet(QStringLiteral("QLineEdit { background-color: #FFFFE1; }"));
    lGroupe->addWidget(EditIdent);
    lHaut->addWidget(GroupBoxNomChamp, 1);
    XPBitBtnAvance = new QPushButton(QStringLiteral("Avancé >>>"), panelHaut);
    XPBitBtnAvance->setObjectName(QStringLiteral("XPBitBtnAvance"));
    // Push buttons of a QDialog are auto-default. Turning that off here and on the cancel button
    // leaves Enter to BitBtnOK even when one of them has the focus.
    XPBitBtnAvance->setAutoDefault(false);
    lHaut->addWidget(XPBitBtnAvance);
    principal->addWidget(panelHaut);

    PanelFiltre = new QWidget(this);
    PanelFiltre->setObjectName(QStringLiteral("PanelFiltre"));
    auto* lFiltre = new QVBoxLayout(PanelFiltre);
    lFiltre->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("Contenant les mots :"), PanelFiltre);
    label->setObjectName(QStringLiteral("LabelFiltre"));
    lFiltre->addWidget(label);
    MemoFiltre = new QPlainTextEdit(PanelFiltre);
    MemoFiltre->setObjectName(QStringLiteral("MemoFiltre"));
    MemoFiltre->setMaximumHeight(60);
    lFiltre->addWidget(MemoFiltre);
    PanelFiltre->hide();
    principal->addWidget(PanelFiltre);

    DBGrid = new TDBGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid->GestionIconeTrieAuto = true;
    principal->addWidget(DBGrid, 1);

    auto* panelBas = new QWidget(this);
    panelBas->setObjectName(QStringLiteral("PanelBas"));
    auto* lBas = new QHBoxLayout(panelBas);
    lBas->addStretch();
    BitBtnOK = new QPushButton(QStringLiteral("&OK"), panelBas);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnOK->setDefault(true);
    BitBtnAnnuler = new QPushButton(QStringLiteral("A&nnuler"), panelBas);
    BitBtnAnnuler->setObjectName(QStringLiteral("BitBtnAnnuler"));
    BitBtnAnnuler->setAutoDefault(false);
    lBas->addWidget(BitBtnOK);
    lBas->addWidget(BitBtnAnnuler);
    principal->addWidget(panelBas);

    kbmMemTable = new TMemDataSet(this);
    kbmMemTable->setObjectName(QStringLiteral("kbmMemTable"));
    // Installed once for the copy, but without effect until BasculerMode turns the copy's filter
    // on. The source gets an equivalent handler from InstallerFiltre.
    kbmMemTable->OnFilterRecord = [this](TMemDataSet* ds, bool& accepte) { FiltrerMots(ds, accepte); };

    connect(EditIdent, &QLineEdit::textChanged, this, [this](const QString& t) { RechercheIncrementale(t); });
    connect(XPBitBtnAvance, &QPushButton::clicked, this, [this] { BasculerMode(!modeAvance_); });
    connect(MemoFiltre, &QPlainTextEdit::textChanged, this, [this] { Refiltrer(); });
    connect(BitBtnOK, &QPushButton::clicked, this, [this] { Valider(); });
    connect(BitBtnAnnuler, &QPushButton::clicked, this, [this] { AnnulerChoix(); });
    connect(DBGrid, &QAbstractItemView::clicked, this, [this] { RemplirSaisieDepuisEnreg(); });
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, [this] {
        if (BitBtnOK->isEnabled())
            BitBtnOK->click();
    });
    connect(DBGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { ClicTitre(c); });
    EditIdent->installEventFilter(this);
    MemoFiltre->installEventFilter(this);
    DBGrid->installEventFilter(this);
    // An item view receives its mouse events on the viewport, so the right-click information needs
    // this second filter; the one on the grid itself sees the keys.
    DBGrid->viewport()->installEventFilter(this);
}

// The filter handler put on the source captures this window, so it must be taken off before the
// window goes. The model is deleted by hand because Qt deletes children in creation order, which
// would destroy kbmMemTable before the model reading it.
TFormChoixEnreg::~TFormChoixEnreg() {
    RestaurerFiltre();
    delete modele_;
    modele_ = nullptr;
}

// The dataset that the grid shows: the copy with TriColonne, else the source, which may be null.
// TriColonne must therefore not change once the window is shown.
TMemDataSet* TFormChoixEnreg::DataSetGrille() const {
    return TriColonne ? kbmMemTable : dataSetOrg_;
}

TField* TFormChoixEnreg::ChampColonne(int Colonne) const {
    return modele_ && Colonne >= 0 && Colonne < modele_->columnCount() ? modele_->ChampColonne(Colonne)
                                                                       : nullptr;
}

// Field that the typed text is compared with: the sort column with TriColonne, else the first
// field named in ChampRech ("CODE;NOM" gives CODE), else the dataset's first field. Returns null
// without a dataset or without fields.
TField* TFormChoixEnreg::ChampRecherche() const {
    TMemDataSet* ds = DataSetGrille();
    if (!ds)
        return nullptr;
    if (TriColonne)
        if (TField* f = ChampColonne(colonneTri_))
            return f;
    if (!ChampRech.isEmpty())
        if (TField* f = ds->FindField(ChampRech.section(QLatin1Char(';'), 0, 0)))
            return f;
    return ds->FieldCount() > 0 ? ds->Fields(0) : nullptr;
}

void TFormChoixEnreg::showEvent(QShowEvent* e) {
    TFicheBDD::showEvent(e);
    // A spontaneous show comes from the window system, for example after minimising. Running
    // FormShow again then would reload the data and lose the user's position.
    if (!e->spontaneous())
        FormShow();
}

// Prepares the window in a fixed order: key field, bookmark of the source, data, model, sort
// column, current record, and last the saved mode. The later steps read the columns of the model
// and the fields of the dataset, so neither may be built after them.
void TFormChoixEnreg::FormShow() {
    cptLigneGrid_ = 0;
    if (!dataSetOrg_)
        return;
    TMemDataSet* org = dataSetOrg_;

    // Key field: the search field, else the table's primary key, else the first field.
    cleOrg_ = ChampRech;
    if (cleOrg_.isEmpty()) {
        if (auto* zuv = qobject_cast<TZuvDataSet*>(org); zuv && zuv->EstTable()) {
            // Only the first field of the primary key is kept, whereas a ChampRech given by the
            // caller is kept whole, with its semicolons.
            for (const TIndexDef& d : zuv->IndexDefs)
                if (d.Name.compare(QStringLiteral("PrimaryKey"), Qt::CaseInsensitive) == 0)
                    cleOrg_ = d.Fields.section(QLatin1Char(';'), 0, 0).trimmed();
            if (cleOrg_.isEmpty())
                cleOrg_ = zuv->ChampsClePrimaire.section(QLatin1Char(';'), 0, 0).trimmed();
        }
        if (cleOrg_.isEmpty() || !org->FindField(cleOrg_))
            cleOrg_ = org->FieldCount() > 0 ? org->Fields(0)->FieldName() : QString();
    }
    // Taken before the copy or the filter can move the source: AnnulerChoix goes back to it.
    signet_ = org->GetBookmark();

    // The old model goes first, because ChargerCopie removes the fields of the dataset it was
    // showing.
    delete modele_;
    modele_ = nullptr;
    if (TriColonne) {
        ChargerCopie();
    } else {
        InstallerFiltre();
    }
    modele_ = new TModeleChoixEnreg(DataSetGrille(), this);
    modele_->setObjectName(QStringLiteral("DataSource"));
    modele_->MarquerTri = TriColonne;
    DBGrid->setModel(modele_);
    modele_->AttacherVue(DBGrid);

    if (TriColonne) {
        // Column 0 stands when no column bears the key's name, which is also the case when cleOrg_
        // lists several fields.
        int colonne = 0;
        for (int c = modele_->columnCount() - 1; c >= 0; --c)
            if (modele_->ChampColonne(c)->FieldName().toUpper() == cleOrg_.toUpper()) {
                colonne = c;
                break;
            }
        ChoisirColonneTri(colonne);
        // Puts the copy on the record where the source stands, which works because ChargerCopie
        // brought the source back to it. Locate receives a bare value for a single key field and a
        // list for several.
        if (!PremierEnreg && signet_.Valide() && !cleOrg_.isEmpty()) {
            const auto cles = org->ChampsListe(cleOrg_);
            QVariantList valeurs;
            for (TField* f : cles)
                valeurs << f->Value();
            kbmMemTable->Locate(cleOrg_, valeurs.size() == 1 ? valeurs[0] : QVariant(valeurs), 0);
        }
    }
    TMemDataSet* ds = DataSetGrille();
    if (PremierEnreg && ds->Active())
        ds->First();
    // RechercheIncrementale does nothing while this is set. From here on the grid is ready, and
    // any text already in the edit is searched explicitly, since its textChanged may have come too
    // early.
    saisieSuspendue_ = false;
    if (!EditIdent->text().isEmpty()) {
        RechercheIncrementale(EditIdent->text());
        EditIdent->setFocus();
        EditIdent->end(false);
    } else {
        RemplirSaisieDepuisEnreg();
    }

    // Mode and filter words kept in the registry.
    bool avance = false;
    QString mots;
    if (!CleFenetre.isEmpty()) {
        const QString sauve =
            LireRegistreIni(HKEY_CURRENT_USER, CleRegistre + QLatin1Char('\\') + CleFenetre, ValeurMode);
        if (!sauve.isEmpty()) {
            // "0,rouge, vert" gives the advanced mode and the words "rouge, vert": only the first
            // comma separates, so the words may contain others.
            avance = sauve.section(QLatin1Char(','), 0, 0).trimmed() == QStringLiteral("0");
            mots = sauve.section(QLatin1Char(','), 1);
        }
    }
    if (avance) {
        // Without the blocker, textChanged would refilter before the mode is set; BasculerMode
        // filters once with both in place.
        const QSignalBlocker bloque(MemoFiltre);
        MemoFiltre->setPlainText(mots);
    }
    BasculerMode(avance);

    // Comes after BasculerMode so that the search started by textChanged uses the column and the
    // filter just chosen.
    if (!CptSelect.isEmpty())
        EditIdent->setText(CptSelect);
    MettreAJourOK();
    Redimensionner();
}

// Rebuilds kbmMemTable from the source: old fields and indexes removed, fields recreated, rows
// copied, then indexes added. The copy is emptied completely first because this runs again at each
// FormShow and the source's fields may differ.
void TFormChoixEnreg::ChargerCopie() {
    TMemDataSet* org = dataSetOrg_;
    kbmMemTable->Close();
    kbmMemTable->SupprimerChamps();
    kbmMemTable->IndexDefs.clear();
    kbmMemTable->SetIndexName(QString());
    kbmMemTable->SetFiltered(false);

    // Visible fields (calculated and lookup ones included) and the key fields, hidden when they
    // are not visible, so that OK finds the chosen record in the source.
    const QStringList cles = cleOrg_.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    std::vector<std::pair<TField*, TField*>> paires;
    for (int i = 0; i < org->FieldCount(); ++i) {
        TField* s = org->Fields(i);
        bool cle = false;
        for (const QString& c : cles)
            cle = cle || c.trimmed().compare(s->FieldName(), Qt::CaseInsensitive) == 0;
        if (!s->Visible && !cle)
            continue;
        // The numbers come from the source, so an auto-increment field becomes a plain integer in
        // the copy.
        const TFieldType type = s->DataType() == ftAutoInc ? ftInteger : s->DataType();
        TField* d = kbmMemTable->CreerChamp(s->FieldName(), type, s->Size());
        d->SetDisplayLabel(s->DisplayLabel());
        d->SetDisplayWidth(s->DisplayWidth());
        d->Alignment = s->Alignment;
        d->Visible = s->Visible;
        d->EditMask = s->EditMask;
        d->OnGetText = s->OnGetText;
        paires.emplace_back(d, s);
    }
    kbmMemTable->Open();

    if (org->Active()) {
        // The source's scroll events and controls are suspended during the copy and its record
        // restored after it, whatever happens.
        struct TSuspensionSource {
            // Declaration order matters: members are initialised in this order, and the
            // initialisers of the bookmark and of the two handlers read org. The exchanges also
            // clear the source's handlers as they save them.
            TMemDataSet* org;
            TMemDataSet* copie;
            TBookmark signet = org->GetBookmark();
            TEvenementsDataSet::TNotify avant = std::exchange(org->BeforeScroll, nullptr);
            TEvenementsDataSet::TNotify apres = std::exchange(org->AfterScroll, nullptr);
            TSuspensionSource(TMemDataSet* o, TMemDataSet* c) : org(o), copie(c) {
                org->DisableControls();
                copie->DesactiverIndex();
            }
            ~TSuspensionSource() {
                copie->ActiverIndex();
                // The source returns to its record while its scroll handlers are still cleared, so
                // the move does not call them. The handlers come back next and the controls last.
                if (signet.Valide() && org->BookmarkValid(signet))
                    org->GotoBookmark(signet);
                org->BeforeScroll = avant;
                org->AfterScroll = apres;
                org->EnableControls();
            }
        } suspension(org, kbmMemTable);
        for (org->First(); !org->Eof(); org->Next()) {
            kbmMemTable->Append();
            for (auto& [d, s] : paires)
                d->SetValue(s->Value());
            kbmMemTable->Post();
        }
    }
    // One index per sortable column, named after the field's position (IDX_0, IDX_2...). Hidden
    // key fields, booleans and blobs get none, and ClicTitre ignores a title whose field has no
    // index.
    for (int i = 0; i < kbmMemTable->FieldCount(); ++i) {
        const TField* f = kbmMemTable->Fields(i);
        if (f->Visible && f->DataType() != ftBoolean && !f->IsBlob())
            kbmMemTable->AddIndex(QStringLiteral("IDX_%1").arg(i), f->FieldName(), ixCaseInsensitive);
    }
}

// Puts the word filter on the source itself, for the mode without a copy. The flag keeps a second
// call from saving our own handler as the original, which would make FiltrerMots call itself
// without end.
void TFormChoixEnreg::InstallerFiltre() {
    if (filtreInstalle_)
        return;
    formFilterOrigine_ = dataSetOrg_->OnFilterRecord;
    filtreOrigineActif_ = dataSetOrg_->Filtered();
    dataSetOrg_->OnFilterRecord = [this](TMemDataSet* ds, bool& accepte) { FiltrerMots(ds, accepte); };
    filtreInstalle_ = true;
    if (dataSetOrg_->Active()) {
        const TBookmark b = dataSetOrg_->GetBookmark();
        // Turning the filter off and on again makes the rows pass through the new handler even if
        // the source was already filtered. The bookmark taken before brings back the current
        // record if it is still valid.
        dataSetOrg_->SetFiltered(false);
        dataSetOrg_->SetFiltered(true);
        if (b.Valide() && dataSetOrg_->BookmarkValid(b))
            dataSetOrg_->GotoBookmark(b);
    } else {
        dataSetOrg_->SetFiltered(true);
    }
}

// Called by done and again by the destructor; the flag makes the second call do nothing. It must
// run before the window is destroyed, and the bookmark is taken first because changing the filter
// can move the source.
void TFormChoixEnreg::RestaurerFiltre() {
    if (!filtreInstalle_ || !dataSetOrg_)
        return;
    filtreInstalle_ = false;
    TMemDataSet* org = dataSetOrg_;
    const TBookmark b = org->Active() ? org->GetBookmark() : TBookmark{};
    org->OnFilterRecord = formFilterOrigine_;
    // Refiltered with the source's own handler and state; the source stays on its record.
    org->SetFiltered(false);
    if (filtreOrigineActif_)
        org->SetFiltered(true);
    if (b.Valide() && org->Active() && org->BookmarkValid(b))
        org->GotoBookmark(b);
}

void TFormChoixEnreg::BasculerMode(bool Avance) {
    // Set before any filter call below, because FiltrerMots reads it for each record and ignores
    // the words in simple mode.
    modeAvance_ = Avance;
    TMemDataSet* ds = DataSetGrille();
    if (!Avance) {
        XPBitBtnAvance->setText(QStringLiteral("Avancé >>>"));
        PanelFiltre->hide();
        const bool motsEffaces = !MemoFiltre->toPlainText().isEmpty();
        {
            const QSignalBlocker bloque(MemoFiltre);
            MemoFiltre->clear();
        }
        ChoisirColonneTri(0);
        if (TriColonne && ds)
            ds->SetFiltered(false);
        else if (motsEffaces)
            Refiltrer();
    } else {
        XPBitBtnAvance->setText(QStringLiteral("Simplifié <<<"));
        PanelFiltre->show();
        const int n = modele_ ? modele_->columnCount() : 0;
        ChoisirColonneTri(ColonneAvancee >= 0 && ColonneAvancee < n ? ColonneAvancee : 0);
        MemoFiltre->setFocus();
        // The copy is unfiltered in simple mode and Refiltrer skips an unfiltered dataset, so the
        // filter is turned on first. The source needs nothing here, InstallerFiltre having left it
        // filtered.
        if (TriColonne && ds)
            ds->SetFiltered(true);
        Refiltrer();
    }
    MettreAJourOK();
}

// Makes a column the one used for sorting, searching and filtering; an index out of range is
// ignored. Without TriColonne the source's index is left alone, and only the remembered column and
// the title above the edit change.
void TFormChoixEnreg::ChoisirColonneTri(int Colonne) {
    if (!modele_ || Colonne < 0 || Colonne >= modele_->columnCount())
        return;
    colonneTri_ = Colonne;
    TField* f = modele_->ChampColonne(Colonne);
    if (TriColonne) {
        // The copy's own index on that field; a field without one keeps the record order.
        QString index;
        for (const TIndexDef& d : kbmMemTable->IndexDefs)
            if (d.Fields.compare(f->FieldName(), Qt::CaseInsensitive) == 0)
                index = d.Name;
        if (kbmMemTable->Active()) {
            // Changing the index reorders the rows, so the bookmark keeps the same record current.
            const TBookmark b = kbmMemTable->GetBookmark();
            kbmMemTable->SetIndexName(index);
            if (b.Valide() && kbmMemTable->BookmarkValid(b))
                kbmMemTable->GotoBookmark(b);
        }
    }
    const bool titres = !DBGrid->horizontalHeader()->isHidden();
    GroupBoxNomChamp->setTitle(titres ? f->DisplayLabel().remove(QLatin1Char('>')) : QString());
    modele_->ColonneTri = Colonne;
    modele_->TitresChanges();
}

void TFormChoixEnreg::ClicTitre(int Colonne) {
    if (!TriColonne)
        return;
    TField* f = ChampColonne(Colonne);
    if (!f)
        return;
    bool indexe = false;
    for (const TIndexDef& d : kbmMemTable->IndexDefs)
        indexe = indexe || d.Fields.compare(f->FieldName(), Qt::CaseInsensitive) == 0;
    if (!indexe)
        return;
    ChoisirColonneTri(Colonne);
    RemplirSaisieDepuisEnreg();
}

// Moves the grid to the first record matching the typed text; a text without a match leaves the
// non-text scan where it was. The first call with an empty text does not move either, while a
// later one, after the user clears the edit, goes back to the first record.
void TFormChoixEnreg::RechercheIncrementale(const QString& TexteSaisi) {
    if (saisieSuspendue_)
        return;
    const bool premier = !dejaPasse_;
    dejaPasse_ = true;
    cptLigneGrid_ = 1;
    TMemDataSet* ds = DataSetGrille();
    TField* f = ChampRecherche();
    if (!ds || !ds->Active() || !f)
        return;
    QString texte = TexteSaisi;
    // A text longer than the field could match nothing: with a size of 5, "ABCDEFG" is searched as
    // "ABCDE".
    if (EstChampTexte(f) && f->Size() > 0)
        texte.truncate(f->Size());
    if (texte.isEmpty()) {
        if (!premier)
            ds->First();
        return;
    }
    // Brings the text to the form of a displayed number: with a comma as separator, "1.5" becomes
    // "1,5" and a lone "." becomes "0,".
    if (EstFlottant(f)) {
        const QChar sep = FormatSettings().DecimalSeparator;
        texte.replace(QLatin1Char('.'), sep);
        if (texte == QString(sep))
            texte = QLatin1Char('0') + texte;
    }
    if (EstChampTexte(f)) {
        LocaliserValeur(*ds, f->FieldName(), texte, loCaseInsensitive | loPartialKey);
        return;
    }
    // Other types: the first record, in the grid's order, whose text starts with the typed one.
    const int n = ds->RecordCount();
    for (int i = 1; i <= n; ++i) {
        const TBookmark b = ds->BookmarkALaPosition(i);
        if (CommenceParSansCasse(ds->TexteEnregistrement(b, f, false), texte)) {
            ds->GotoBookmark(b);
            return;
        }
    }
}

void TFormChoixEnreg::RemplirSaisieDepuisEnreg() {
    TMemDataSet* ds = DataSetGrille();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    TField* f = nullptr;
    if (TriColonne)
        f = ChampColonne(colonneTri_);
    else if (!ChampAffZoneDeSaisie.isEmpty())
        f = ds->FindField(ChampAffZoneDeSaisie);
    if (!f)
        f = ds->FindField(cleOrg_.section(QLatin1Char(';'), 0, 0));
    if (!f)
        return;
    // Without the blocker, writing the value would start a search and could leave the clicked
    // record for an earlier one with the same beginning.
    const QSignalBlocker bloque(EditIdent);
    EditIdent->setText(f->AsString());
}

// Accepts a record when its field contains every typed word, in any order and anywhere in the
// text: "ete PARIS" keeps "Paris en été". On the source, the handler it had before is asked first
// and its refusal is final. An empty memo or the simple mode adds no condition.
void TFormChoixEnreg::FiltrerMots(TMemDataSet* ds, bool& Accepte) {
    Accepte = true;
    if (!TriColonne && formFilterOrigine_)
        formFilterOrigine_(ds, Accepte);
    if (!Accepte || !modeAvance_)
        return;
    const QString memo = MemoFiltre->toPlainText();
    if (memo.isEmpty())
        return;
    TField* f = nullptr;
    if (TriColonne)
        f = ChampColonne(colonneTri_);
    else if (!ChampRech.isEmpty())
        f = ds->FindField(ChampRech.section(QLatin1Char(';'), 0, 0));
    if (!f)
        f = ds->FieldCount() > 0 ? ds->Fields(0) : nullptr;
    if (!f)
        return;
    QString mots = TexteSansAccentMinuscule(memo);
    mots.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString valeur = TexteSansAccentMinuscule(f->AsString());
    for (const QString& mot : mots.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (!valeur.contains(mot)) {
            Accepte = false;
            return;
        }
}

// Has the filter evaluated again after a change of words, by turning it off and on. A dataset
// whose filter is off is left as it is.
void TFormChoixEnreg::Refiltrer() {
    cptLigneGrid_ = 1;
    TMemDataSet* ds = DataSetGrille();
    if (!ds || !ds->Active() || !ds->Filtered())
        return;
    ds->SetFiltered(false);
    ds->SetFiltered(true);
    MettreAJourOK();
}

void TFormChoixEnreg::MettreAJourOK() {
    TMemDataSet* ds = DataSetGrille();
    BitBtnOK->setEnabled(ds && ds->Active() && !ds->IsEmpty());
}

// With TriColonne the choice was made in the copy, so the source is moved to the same key before
// the window closes. Without it the grid moved the source directly and there is nothing to carry
// over.
void TFormChoixEnreg::Valider() {
    if (!BitBtnOK->isEnabled())
        return;
    if (TriColonne && dataSetOrg_ && !kbmMemTable->IsEmpty()) {
        TMemDataSet* org = dataSetOrg_;
        const auto cles = kbmMemTable->ChampsListe(cleOrg_);
        QVariantList valeurs;
        for (TField* f : cles)
            valeurs << f->Value();
        if (valeurs.size() > 1) {
            try {
                org->Locate(cleOrg_, QVariant(valeurs), 0);
            } catch (const EAbort&) {
                return; // the silent abort ends the validation quietly, the window stays
            } catch (const std::exception& e) {
                EcrireLigneErreur(QStringLiteral("TFormChoixEnreg : %1").arg(TexteException(e)));
                // When the search on several fields raises an error, it is logged and the first
                // key field alone is tried.
                org->Locate(cleOrg_.section(QLatin1Char(';'), 0, 0).trimmed(), valeurs[0], 0);
            }
        } else if (valeurs.size() == 1) {
            org->Locate(cleOrg_, valeurs[0], 0);
        }
    }
    accept();
}

// Returns the source to the record it had at opening. This must come before reject, because done
// drops the bookmark. The memo is emptied here first, so a window cancelled this way saves its
// mode without its words.
void TFormChoixEnreg::AnnulerChoix() {
    {
        const QSignalBlocker bloque(MemoFiltre);
        MemoFiltre->clear();
    }
    if (dataSetOrg_ && dataSetOrg_->Active() && signet_.Valide() && dataSetOrg_->BookmarkValid(signet_))
        dataSetOrg_->GotoBookmark(signet_);
    reject();
}

// Common exit of accept and reject: saves "0," (advanced) or "1," (simple) followed by the words,
// then gives the source its own filter back. The memo is emptied with its signals blocked so that
// this does not refilter the grid on the way out.
void TFormChoixEnreg::done(int r) {
    if (!CleFenetre.isEmpty()) {
        const QString valeur = (modeAvance_ ? QStringLiteral("0") : QStringLiteral("1")) + QLatin1Char(',') +
                               MemoFiltre->toPlainText();
        if (!EcrireRegistreIni(HKEY_CURRENT_USER, CleRegistre + QLatin1Char('\\') + CleFenetre, ValeurMode,
                               valeur))
            EcrireLigneErreur(QStringLiteral("TFormChoixEnreg : mode non enregistré (%1)").arg(CleFenetre));
    }
    {
        const QSignalBlocker bloque(MemoFiltre);
        MemoFiltre->clear();
    }
    signet_ = TBookmark{};
    RestaurerFiltre();
    TFicheBDD::done(r);
}

bool TFormChoixEnreg::SaisieNumerique(bool& Flottant) const {
    const TField* f = ChampRecherche();
    Flottant = EstFlottant(f);
    return Flottant || EstEntier(f);
}

bool TFormChoixEnreg::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (o == EditIdent) {
            if (k->key() == Qt::Key_Down) {
                DBGrid->setFocus();
                return true;
            }
            bool flottant = false;
            const QString t = k->text();
            // Only printable characters are checked, so Backspace and the like pass. On a numeric
            // field, "." and the local separator both insert the separator, once: after "12", "."
            // gives "12," with a comma locale and a second one is swallowed.
            if (t.size() == 1 && t.at(0).isPrint() && SaisieNumerique(flottant)) {
                const QChar c = t.at(0);
                const QChar sep = FormatSettings().DecimalSeparator;
                if (flottant && (c == QLatin1Char('.') || c == sep)) {
                    if (!EditIdent->text().contains(sep))
                        EditIdent->insert(QString(sep));
                    return true;
                }
                // isDigit also accepts the digits of other scripts, hence the limit to ASCII.
                if (!c.isDigit() || c.unicode() > 127)
                    return true;
            }
        } else if (o == MemoFiltre && k->key() == Qt::Key_Escape) {
            // Goes through the button so that AnnulerChoix puts the source back on its record.
            BitBtnAnnuler->click();
            return true;
        } else if (o == DBGrid && k->key() == Qt::Key_Space) {
            if (BitBtnOK->isEnabled())
                BitBtnOK->click();
            return true;
        }
    } else if (e->type() == QEvent::MouseButtonRelease && o == DBGrid->viewport() && !ChampInfo.isEmpty()) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::RightButton) {
            const QModelIndex ix = DBGrid->indexAt(m->position().toPoint());
            TMemDataSet* ds = DataSetGrille();
            if (ix.isValid() && ds && ds->Active()) {
                if (TField* f = ds->FindField(ChampInfo); f && !f->AsString().trimmed().isEmpty()) {
                    const QPoint position = m->globalPosition().toPoint();
                    AfficherFenetreInformation(DBGrid, position.x(), position.y(), f->AsString(),
                                               QStringLiteral("Information"));
                }
            }
        }
    }
    return TFicheBDD::eventFilter(o, e);
}

void TFormChoixEnreg::resizeEvent(QResizeEvent* e) {
    TFicheBDD::resizeEvent(e);
    Redimensionner();
}

// Gives one column the width left by the others, never below 20: a 500-wide grid with 260 in other
// columns gives 500 - 260 - 40 = 200. A negative or too large ColonneDimensionnable means the last
// column. Resize events can come before FormShow has made the model, hence the first test.
void TFormChoixEnreg::Redimensionner() {
    if (!Dimensionnable || !modele_ || modele_->columnCount() == 0)
        return;
    const int n = modele_->columnCount();
    const int cible = ColonneDimensionnable < 0 || ColonneDimensionnable >= n ? n - 1 : ColonneDimensionnable;
    int autres = 0;
    for (int c = 0; c < n; ++c)
        if (c != cible)
            autres += DBGrid->columnWidth(c);
    DBGrid->setColumnWidth(cible, std::max(20, DBGrid->width() - autres - 40));
}

// ---- TChoixEnreg

TChoixEnreg::TChoixEnreg(QObject* Owner) : QObject(Owner) {}

void TChoixEnreg::AffecterFormClass(TFabriqueFormChoixEnreg FormClass, const QStringList& ValeursProps) {
    formClass_ = std::move(FormClass);
    valeursProps_ = ValeursProps;
}

// Runs one selection and returns true when it is confirmed, the source then being the place to
// read the chosen record. Everything must be set on the window before exec, because FormShow reads
// it at display. A factory that returns null ends the call with false.
bool TChoixEnreg::Executer() {
    if (!DataSource)
        return false; // nothing to pick from
    std::unique_ptr<TFormChoixEnreg> f(formClass_ ? formClass_() : new TFormChoixEnreg());
    if (!f)
        return false;
    f->CptSelect = CptSelect;
    f->CleFenetre = CleFenetre;
    f->GroupBoxNomChamp->setTitle(NomChamp);
    f->setWindowTitle(Titre);
    f->ChampRech = ChampRech;
    f->ChampAffZoneDeSaisie = ChampAffZoneDeSaisie;
    f->ChampInfo = ChampInfo;
    f->PremierEnreg = PremierEnreg;
    f->ColonneAvancee = ColonneAvancee;
    f->Dimensionnable = Dimensionnable;
    f->ColonneDimensionnable = ColonneDimensionnable;
    for (const QString& nv : std::as_const(valeursProps_)) {
        // Entries read "name=value" and split at the first "=": "A=b=c" gives the value "b=c".
        // Those without "=" or with nothing before it are skipped.
        const qsizetype egal = nv.indexOf(QLatin1Char('='));
        if (egal <= 0)
            continue;
        const QByteArray nom = nv.left(egal).trimmed().toUtf8();
        // setProperty with an unknown name would silently create a dynamic property, so the name
        // is checked against the declared ones first.
        if (f->metaObject()->indexOfProperty(nom.constData()) >= 0)
            f->setProperty(nom.constData(), nv.mid(egal + 1));
    }
    if (f->Dimensionnable)
        f->setMinimumSize(507, 428);
    else
        f->setFixedSize(f->size());

    // Sorting is chosen by clicking the titles, so it is dropped when they are hidden.
    f->TriColonne = TriColonne && TitreGrille;
    if (Majuscule != ecNormal)
        f->EditIdent->setValidator(new TValidateurCasse(Majuscule, f->EditIdent));
    if (NbCar > 0)
        f->EditIdent->setMaxLength(NbCar);
    // A blank means no initial character. Any other is put in the edit now and searched by
    // FormShow once the grid is ready.
    if (PremierCar != QLatin1Char(' '))
        f->EditIdent->setText(QString(PremierCar));
    f->SetDataSetSource(DataSource);

    f->DBGrid->horizontalHeader()->setVisible(TitreGrille);
    if (!ChampInfo.isEmpty())
        f->DBGrid->setToolTip(
            QStringLiteral("Cliquez avec le bouton droit de la souris pour avoir plus d'informations."));
    return f->exec() == QDialog::Accepted;
}
