/*
 * Compares the balances of the local dossier with those of its web copy and shows the differences
 * per account in a modal window. Verifier starts the comparison through the waiting dialog, whose
 * handler is Comparer; that fills the memory table and the result fields, from which
 * AfficherResultat then sets up the labels, filter and buttons. The memory table feeds both the
 * grid and the printed report, and its filter follows CheckBoxEcarts, so code that changes one
 * must keep the other in step.
 */
#include "accounting/entries/web/F_ControlRecupWeb.h"

#include "accounting/copieweb/U_MarquesWeb.h"
#include "accounting/entries/web/F_EditionControlRecupWeb.h"
#include "data/U_NomsBases.h"
#include "editions/impression/F_PrevisuGen.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/noyau/U_CreerFiches.h"
#include "foundation/noyau/U_Test.h"
#include "platform/dataset/TMemDataSet.h"
#include "platform/dataset/TModeleDataSet.h"
#include "platform/rendu/Rapport.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QVBoxLayout>

TFormControlRecupWeb* FormControlRecupWeb = nullptr;

namespace {

const QString kEnCours = QStringLiteral("Contrôle en cours...");

// Grid columns (the control table's field order): account, label, the three balances, then the
// debit and credit masses.
constexpr int kColIntitule = 1;
// Columns from this index to the last are shown or hidden together by AfficherMasses.
constexpr int kPremiereMasse = 5;
constexpr int kLargeurMinIntitule = 200;
// Indexed by grid column, so the table must not have more columns than there are entries here. The
// 0 stands for the label column, whose width AjusterColonnes calculates.
constexpr int kLargeurs[] = {90, 0, 100, 115, 100, 100, 115, 100, 100, 115, 100};

// Frames the rows the window asks for in red.
class TDelegueCadreRouge : public QStyledItemDelegate {
public:
    TDelegueCadreRouge(const TFormControlRecupWeb& Fenetre, QObject* Parent)
        : QStyledItemDelegate(Parent), fenetre_(Fenetre) {}

    // The view paints cell by cell, so a row's frame is assembled from pieces: top and bottom
    // lines on its cells, the left side on the first visible column and the right side on the
    // last.
    void paint(QPainter* Peintre, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override {
        // The normal painting comes first; done afterwards, it could cover the red lines.
        QStyledItemDelegate::paint(Peintre, Option, Index);
        if (!fenetre_.LigneEncadree(Index.row()))
            return;
        const QTableView& grille = *fenetre_.DBGridCtrl;
        int premiere = -1, derniere = -1;
        // The outer columns are looked up at each painting because the mass columns can be hidden,
        // which moves the right end of the frame.
        for (int c = 0; c < Index.model()->columnCount(); ++c)
            if (!grille.isColumnHidden(c)) {
                if (premiere < 0)
                    premiere = c;
                derniere = c;
            }
        const QRect r = Option.rect.adjusted(0, 0, -1, -1);
        // The painter is shared with the cells painted next, so the red pen must not outlive this
        // call.
        Peintre->save();
        Peintre->setPen(QPen(Qt::red, 1));
        Peintre->drawLine(r.topLeft(), r.topRight());
        Peintre->drawLine(r.bottomLeft(), r.bottomRight());
        if (Index.column() == premiere)
            Peintre->drawLine(r.topLeft(), r.bottomLeft());
        if (Index.column() == derniere)
            Peintre->drawLine(r.topRight(), r.bottomRight());
        Peintre->restore();
    }

private:
    // A plain reference is enough: the delegate belongs to the grid, itself a child of this
    // window, so it is destroyed with the window.
    const TFormControlRecupWeb& fenetre_;
};

QLabel* nouveauLibelle(QWidget* Parent, const char* Nom, const QString& Texte = QString(),
                       Qt::Alignment Alignement = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = new QLabel(Texte, Parent);
    l->setObjectName(QLatin1String(Nom));
    l->setAlignment(Alignement);
    return l;
}

} // namespace

// The answer is the verdict of the comparison, whether or not the window was shown.
bool ControlerRecupWeb(int DerEcrQuorel, bool ForcerAffichage) {
    CreerFiche<TFormControlRecupWeb>(FormControlRecupWeb);
    return FormControlRecupWeb->Verifier(DerEcrQuorel, ForcerAffichage);
}

TFormControlRecupWeb::TFormControlRecupWeb(QWidget* Owner) : TFicheBDD(Owner) {
    setObjectName(QStringLiteral("FormControlRecupWeb"));
    setWindowTitle(QStringLiteral("Contrôle de l'intégration i-Ordane Vantor"));
    RacineBaseRegistre = QStringLiteral("Software\\TILGO-DREMU\\Global\\Fenetres");

    kbmMemTableCtrl = new TMemDataSet(this);
    kbmMemTableCtrl->setObjectName(QStringLiteral("kbmMemTableCtrl"));
    // Kept open when the window hides: the caller may read the comparison afterwards.
    kbmMemTableCtrl->setProperty("Tag", -2);
    // The fields are prepared before the model is built on the table; the widths and hidden
    // columns set further down rely on the model's column count.
    TControleRecupWeb::PreparerTable(*kbmMemTableCtrl);
    DataSourceCtrl = new TModeleDataSet(kbmMemTableCtrl, this);
    DataSourceCtrl->setObjectName(QStringLiteral("DataSourceCtrl"));

    AttenteCtrl = new TAttente(this);
    AttenteCtrl->setObjectName(QStringLiteral("AttenteCtrl"));
    AttenteCtrl->SetTitre(QStringLiteral("Patientez..."));
    // Comparer is called from here alone: Verifier counts on Executer running this handler before
    // the results are displayed.
    AttenteCtrl->SurTraitement = [this](QObject*) { Comparer(); };

    ImageResultat = nouveauLibelle(this, "ImageResultat");
    LabelResultat = nouveauLibelle(this, "LabelResultat");
    QFont gras = LabelResultat->font();
    gras.setBold(true);
    LabelResultat->setFont(gras);
    LabelConseil =
        nouveauLibelle(this, "LabelConseil",
                       QStringLiteral("Si après vérification du dossier des écarts subsistent, nous vous "
                                      "conseillons de republier le dossier sur le web."));
    LabelConseil->setWordWrap(true);
    LabelPublication = nouveauLibelle(this, "LabelPublication");
    LabelRetardWeb = nouveauLibelle(this, "LabelRetardWeb");
    LabelRetardWeb->setWordWrap(true);
    QPalette rouge = LabelRetardWeb->palette();
    rouge.setColor(QPalette::WindowText, Qt::red);
    LabelRetardWeb->setPalette(rouge);
    LabelRetardWeb->setVisible(false);

    CheckBoxEcarts = new QCheckBox(QStringLiteral("Afficher uniquement les comptes ayant des écarts"), this);
    CheckBoxEcarts->setObjectName(QStringLiteral("CheckBoxEcarts"));
    // The repaint is needed besides the filter because LigneEncadree also depends on this box: the
    // red frames disappear when it is checked.
    connect(CheckBoxEcarts, &QCheckBox::toggled, this, [this](bool Coche) {
        kbmMemTableCtrl->SetFiltered(Coche);
        DBGridCtrl->viewport()->update();
    });
    CheckBoxMasses = new QCheckBox(QStringLiteral("Afficher les masses débit/crédit"), this);
    CheckBoxMasses->setObjectName(QStringLiteral("CheckBoxMasses"));
    connect(CheckBoxMasses, &QCheckBox::toggled, this, [this](bool Coche) { AfficherMasses(Coche); });

    DBGridCtrl = new TDBGrid(this);
    DBGridCtrl->setObjectName(QStringLiteral("DBGridCtrl"));
    DBGridCtrl->setModel(DataSourceCtrl);
    DataSourceCtrl->AttacherVue(DBGridCtrl);
    DBGridCtrl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridCtrl->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridCtrl->setItemDelegate(new TDelegueCadreRouge(*this, DBGridCtrl));
    DBGridCtrl->verticalHeader()->hide();
    DBGridCtrl->horizontalHeader()->setStretchLastSection(false);
    for (int c = 0; c < DataSourceCtrl->columnCount(); ++c)
        if (kLargeurs[c] > 0)
            DBGridCtrl->setColumnWidth(c, kLargeurs[c]);
    // The viewport's own resizing: the grid's comes before its viewport has its new width (and a
    // scroll bar that appears narrows the viewport alone).
    DBGridCtrl->viewport()->installEventFilter(this);
    // The box starts unchecked and has sent no signal yet, so the mass columns are hidden
    // explicitly to match it. The grid and its model must exist by now.
    AfficherMasses(false);

    // Totals: a row per total, a column per side.
    auto* totaux = new QGridLayout;
    const char* colonnes[] = {"Comptabilité Vantor", "i-Ordane Vantor", "Ecarts"};
    for (int c = 0; c < 3; ++c)
        totaux->addWidget(new QLabel(QString::fromUtf8(colonnes[c]), this), 0, c + 1, Qt::AlignRight);
    const char* lignes[] = {"Total débit", "Total crédit", "Solde"};
    for (int l = 0; l < 3; ++l)
        totaux->addWidget(new QLabel(QString::fromUtf8(lignes[l]), this), l + 1, 0);
    // Holds the addresses of the label members, which the loop below fills with the new labels.
    // Row 0 and column 0 of the layout are taken by the headings, hence positions starting at 1.
    const struct {
        QLabel** label;
        const char* nom;
        int ligne, colonne;
    } montants[] = {
        {&LabelDebitCE, "LabelDebitCE", 1, 1},       {&LabelCreditCE, "LabelCreditCE", 2, 1},
        {&LabelSoldeCE, "LabelSoldeCE", 3, 1},       {&LabelDebitIC, "LabelDebitIC", 1, 2},
        {&LabelCreditIC, "LabelCreditIC", 2, 2},     {&LabelSoldeIC, "LabelSoldeIC", 3, 2},
        {&LabelEcartDebit, "LabelEcartDebit", 1, 3}, {&LabelEcartCredit, "LabelEcartCredit", 2, 3},
        {&LabelEcartSolde, "LabelEcartSolde", 3, 3}};
    for (const auto& m : montants) {
        *m.label = nouveauLibelle(this, m.nom, QString(), Qt::AlignRight | Qt::AlignVCenter);
        (*m.label)->setMinimumWidth(110);
        totaux->addWidget(*m.label, m.ligne, m.colonne);
    }

    BitBtnEdition = new QPushButton(QStringLiteral("&Edition"), this);
    BitBtnEdition->setObjectName(QStringLiteral("BitBtnEdition"));
    connect(BitBtnEdition, &QPushButton::clicked, this, [this] {
        std::exception_ptr etrangere;
        ExecuterTacheFenetre([this] { BitBtnEditionClick(); }, {}, etrangere);
    });
    BitBtnFermer = new QPushButton(QStringLiteral("&Fermer"), this);
    BitBtnFermer->setObjectName(QStringLiteral("BitBtnFermer"));
    // Enter closes the window. The value returned by exec() is not used, so the way of closing
    // does not change the verdict.
    BitBtnFermer->setDefault(true);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::accept);

    auto* resultat = new QHBoxLayout;
    resultat->addWidget(ImageResultat);
    auto* textes = new QVBoxLayout;
    textes->addWidget(LabelResultat);
    textes->addWidget(LabelConseil);
    textes->addWidget(LabelPublication);
    textes->addWidget(LabelRetardWeb);
    resultat->addLayout(textes, 1);
    auto* cases = new QHBoxLayout;
    cases->addWidget(CheckBoxEcarts);
    cases->addWidget(CheckBoxMasses);
    cases->addStretch();
    auto* bas = new QHBoxLayout;
    bas->addLayout(totaux);
    bas->addStretch();
    auto* boutons = new QVBoxLayout;
    boutons->addStretch();
    boutons->addWidget(BitBtnEdition);
    boutons->addWidget(BitBtnFermer);
    bas->addLayout(boutons);
    auto* disposition = new QVBoxLayout(this);
    disposition->addLayout(resultat);
    disposition->addLayout(cases);
    disposition->addWidget(DBGridCtrl, 1);
    disposition->addLayout(bas);
    resize(900, 560);
}

TFormControlRecupWeb::~TFormControlRecupWeb() = default;

// The window opens when the caller forces it, when there are differences or when the web copy is
// late; otherwise the check stays silent. FDerEcritureQuorel has to be set before Executer, since
// Comparer reads it.
bool TFormControlRecupWeb::Verifier(int DerEcrQuorel, bool ForcerAffichage) {
    // Starts as a failure, so a comparison that does not reach its end cannot leave the success of
    // an earlier call behind.
    FControlOK = false;
    FDerEcritureQuorel = DerEcrQuorel;
    LabelResultat->setText(kEnCours);
    AttenteCtrl->SetTexte(kEnCours);
    AttenteCtrl->Executer();
    AfficherResultat();
    // A web copy behind the dossier is no sound comparison: the window says so.
    if (ForcerAffichage || resultat_.NbEcarts > 0 || enRetard_)
        exec();
    return FControlOK;
}

// Lists five delays at most: seven give five texts followed by "...", exactly five give no dots.
// Comparer calls it for a non-empty list only, as an empty one would leave empty parentheses in
// the sentence.
QString TFormControlRecupWeb::TexteRetardWeb(const QList<TRetardWeb>& Retards) {
    QStringList textes;
    // The :: prefix selects the free function for one delay; without it the member of the same
    // name would hide it.
    for (const TRetardWeb& r : Retards.mid(0, 5))
        textes << ::TexteRetardWeb(r);
    if (Retards.size() > 5)
        textes << QStringLiteral("...");
    return QStringLiteral(
               "La base web du dossier est en retard sur le dossier (%1) : elle sera mise à niveau à la "
               "prochaine ouverture du dossier.")
        .arg(textes.join(QStringLiteral(", ")));
}

void TFormControlRecupWeb::Comparer() {
    // The callbacks drive the progress bar: the number of lines sets its maximum and puts it back
    // to the start, then each line read moves it on by one.
    controle_.SurNombreLignes = [this](int Total) {
        AttenteCtrl->SetValeurMax(Total);
        AttenteCtrl->SetPosition(0);
    };
    controle_.SurLigneLue = [this] { AttenteCtrl->SetPosition(AttenteCtrl->Position() + 1); };
    // Cleared first so that an exception during the comparison does not leave the totals of the
    // previous run on display.
    resultat_ = TResultatControleRecupWeb{};
    resultat_ = controle_.Comparer(*kbmMemTableCtrl, kDCompta, BaseWebDossierConnectee(), FDerEcritureQuorel,
                                   ModePublicationTessald(), DateValeurTessald());
    const QList<TRetardWeb> retards = RetardsWeb();
    enRetard_ = !retards.isEmpty();
    texteRetard_ = enRetard_ ? TexteRetardWeb(retards) : QString();
    // Matching balances are not enough: a late web copy makes the check fail even without any
    // difference.
    FControlOK = resultat_.ControlOK && !enRetard_;
}

void TFormControlRecupWeb::AfficherResultat() {
    const struct {
        QLabel* label;
        Monnaie valeur;
    } totaux[] = {{LabelDebitCE, resultat_.Local.Debit},     {LabelCreditCE, resultat_.Local.Credit},
                  {LabelSoldeCE, resultat_.Local.Solde},     {LabelDebitIC, resultat_.Web.Debit},
                  {LabelCreditIC, resultat_.Web.Credit},     {LabelSoldeIC, resultat_.Web.Solde},
                  {LabelEcartDebit, resultat_.Ecarts.Debit}, {LabelEcartCredit, resultat_.Ecarts.Credit},
                  {LabelEcartSolde, resultat_.Ecarts.Solde}};
    for (const auto& t : totaux)
        t.label->setText(TControleRecupWeb::TexteMontant(t.valeur));

    const bool ecarts = resultat_.NbEcarts > 0;
    // With differences the grid opens on those accounts only, and the box lets the user see the
    // others. Without any, the box is unchecked and disabled, so the whole table stays visible.
    CheckBoxEcarts->setChecked(ecarts);
    CheckBoxEcarts->setEnabled(ecarts);
    // Set directly as well, because setChecked sends no toggled signal when the box already has
    // that state, for instance when two checks in a row find differences.
    kbmMemTableCtrl->SetFiltered(ecarts);
    kbmMemTableCtrl->First();
    // Starts from the window's palette rather than the label's, so the red of an earlier check
    // disappears when this one finds nothing.
    QPalette couleurs = palette();
    if (!ecarts) {
        LabelResultat->setText(QStringLiteral("Le contrôle n'a décelé aucun écart."));
        ImageResultat->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(32, 32));
    } else {
        LabelResultat->setText(QStringLiteral("Le contrôle a décelé des écarts."));
        couleurs.setColor(QPalette::WindowText, Qt::red);
        ImageResultat->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    }
    LabelResultat->setPalette(couleurs);
    LabelConseil->setVisible(ecarts);
    // Only the accounts with differences are printed, so there is nothing to print without them.
    BitBtnEdition->setEnabled(ecarts);
    LabelPublication->setText(
        TControleRecupWeb::LibellePublication(ModePublicationTessald(), DateValeurTessald()));
    // Independent of the differences: this warning can appear beside a result that found none.
    LabelRetardWeb->setText(texteRetard_);
    LabelRetardWeb->setVisible(enRetard_);
    DBGridCtrl->viewport()->update();
}

// Marks the accounts whose balances differ while the full list is shown. With the filter on no row
// is framed, since the list is already limited to differences. Rows outside the table and a closed
// table are refused because the grid may ask while painting.
bool TFormControlRecupWeb::LigneEncadree(int Ligne) const {
    if (CheckBoxEcarts->isChecked() || !kbmMemTableCtrl->Active() || Ligne < 0 ||
        Ligne >= kbmMemTableCtrl->RecordCount())
        return false;
    // Grid rows count from 0 and table positions from 1. The value is read by bookmark, without a
    // navigation call here that would disturb the current record during painting.
    const TBookmark b = kbmMemTableCtrl->BookmarkALaPosition(Ligne + 1);
    return kbmMemTableCtrl
               ->ValeurEnregistrement(b, kbmMemTableCtrl->FieldByName(QStringLiteral("ECART_SOLDE")))
               .i != 0;
}

// Showing the columns again puts their default widths back, so widths the user had dragged are
// lost. The label column is adjusted last, once the visible columns are known.
void TFormControlRecupWeb::AfficherMasses(bool Afficher) {
    for (int c = kPremiereMasse; c < DataSourceCtrl->columnCount(); ++c) {
        DBGridCtrl->setColumnHidden(c, !Afficher);
        if (Afficher)
            DBGridCtrl->setColumnWidth(c, kLargeurs[c]);
    }
    AjusterColonnes();
}

// The label column takes the width the other visible columns leave. With the masses hidden these
// use 90 + 100 + 115 + 100 = 405, so a viewport of 880 leaves 475. With the masses shown they use
// 1035, and the label falls back to its minimum of 200 while the grid exceeds the viewport.
void TFormControlRecupWeb::AjusterColonnes() {
    int autres = 0;
    for (int c = 0; c < DataSourceCtrl->columnCount(); ++c)
        if (c != kColIntitule && !DBGridCtrl->isColumnHidden(c))
            autres += DBGridCtrl->columnWidth(c);
    DBGridCtrl->setColumnWidth(kColIntitule,
                               std::max(kLargeurMinIntitule, DBGridCtrl->viewport()->width() - autres));
}

// The resize event is only observed: it goes on to the base class, whose answer decides whether it
// is consumed.
bool TFormControlRecupWeb::eventFilter(QObject* o, QEvent* e) {
    if (o == DBGridCtrl->viewport() && e->type() == QEvent::Resize)
        AjusterColonnes();
    return TFicheBDD::eventFilter(o, e);
}

// Prints the differences by turning the filter on for the duration of the preview, then gives the
// box back the state the user had chosen.
void TFormControlRecupWeb::BitBtnEditionClick() {
    CreerFiche<TFormEditionControlRecupWeb>(FormEditionControlRecupWeb);
    TFormEditionControlRecupWeb& edition = *FormEditionControlRecupWeb;
    const bool filtre = CheckBoxEcarts->isChecked();
    // Goes through the box so that its toggled handler filters the table; this must come before
    // Prepare, which reads the table.
    CheckBoxEcarts->setChecked(true);
    // Copies its captures because it runs after this method has returned, when the preview is
    // destroyed. The QPointer covers the case where the box has been deleted by then.
    const auto remettre = [box = QPointer<QCheckBox>(CheckBoxEcarts), filtre] {
        if (box)
            box->setChecked(filtre);
    };
    try {
        edition.SetKbmmemTableCtrl(kbmMemTableCtrl);
        // Shown over this modal window, so modal itself; prepared now, on the filtered table.
        edition.PrevisualisationModale = true;
        edition.QuickRep->Prepare();
        // While a preview exists the filter has to stay on; without one there is no destruction to
        // wait for, and the box is restored at once.
        TFormPrevisuGen* apercu = edition.Previsualiser();
        // A later preparation of the open preview (text copy, export) prints the same lines.
        if (apercu)
            connect(apercu, &QObject::destroyed, this, remettre);
        else
            remettre();
    } catch (...) {
        // No preview will restore the box after a failure, so it is done here before the exception
        // goes on to the caller.
        remettre();
        throw;
    }
}
