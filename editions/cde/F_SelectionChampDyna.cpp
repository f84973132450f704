/*
 * Lets the user pick one code and label pair from a grid. The caller fills LstChamp first, then
 * calls AfficherFeuille, which loads the grid through the wait window before opening the dialog
 * modally. Once it returns true, EnregCodeLibelle reads the choice straight from the grid's
 * selection, so no separate copy of the result is kept.
 */
#include "editions/cde/F_SelectionChampDyna.h"

#include "foundation/fenetres/F_Attente.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

namespace {
// Pixel widths for RemplirGrille: the fixed code column, and the allowance taken off the grid's
// width or added to the widest label.
constexpr int LargeurCode = 180;
constexpr int Marge = 22;
} // namespace

TFormSelectionChampDyna::TFormSelectionChampDyna(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("FormSelectionChampDyna"));
    setWindowTitle(QStringLiteral("Sélection d'un champ dynamique"));
    resize(560, 420);

    grille_ = new QTableWidget(0, 2, this);
    grille_->setObjectName(QStringLiteral("StringGridChampDyna"));
    grille_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grille_->setSelectionMode(QAbstractItemView::SingleSelection);
    grille_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille_->verticalHeader()->setVisible(false);
    grille_->setHorizontalHeaderLabels({QStringLiteral("Code"), QStringLiteral("Libellé")});
    ok_ = new QPushButton(QStringLiteral("&OK"), this);
    ok_->setObjectName(QStringLiteral("BitBtnOK"));
    ok_->setDefault(true);
    annuler_ = new QPushButton(QStringLiteral("A&nnuler"), this);
    annuler_->setObjectName(QStringLiteral("BitBtnAnnuler"));
    attente_ = new TAttente(this);
    attente_->setObjectName(QStringLiteral("AttenteChargement"));
    attente_->SetTitre(QStringLiteral("Patientez"));
    attente_->SetTexte(QStringLiteral("Traitement en cours..."));

    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(ok_);
    boutons->addWidget(annuler_);
    auto* disposition = new QVBoxLayout(this);
    disposition->addWidget(grille_, 1);
    disposition->addLayout(boutons);

    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(annuler_, &QPushButton::clicked, this, &QDialog::reject);
    // A double click goes through the OK button, so it closes the dialog by the same path and does
    // nothing while that button is disabled.
    connect(grille_, &QTableWidget::cellDoubleClicked, ok_, [this] { ok_->click(); });
}

TFormSelectionChampDyna::~TFormSelectionChampDyna() = default;

TEnregCodeLibelle TFormSelectionChampDyna::EnregCodeLibelle() const {
    // Whole rows are selected, so whichever cell comes first gives the right row; a cell without
    // an item reads as an empty text.
    const QList<QTableWidgetItem*> choisis = grille_->selectedItems();
    if (choisis.isEmpty())
        return {};
    const int ligne = choisis.first()->row();
    auto texte = [&](int colonne) {
        const QTableWidgetItem* i = grille_->item(ligne, colonne);
        return i ? i->text() : QString();
    };
    return {texte(0), texte(1)};
}

void TFormSelectionChampDyna::RemplirGrille() {
    grille_->clearContents();
    // The rows must exist before setItem is called, as the table ignores an item placed outside
    // its range.
    grille_->setRowCount(int(LstChamp.size()));
    attente_->SetValeurMax(int(LstChamp.size()));
    const QFontMetrics mesure(grille_->font());
    int plusLarge = 0;
    for (int i = 0; i < LstChamp.size(); ++i) {
        attente_->SetPosition(i + 1);
        const QString& ligne = LstChamp[i];
        const qsizetype separateur = ligne.indexOf(u';');
        // "A;B;C" gives code "A" and label "B;C"; a line without a semicolon becomes a code with
        // an empty label.
        const QString code = separateur < 0 ? ligne : ligne.left(separateur);
        const QString libelle = separateur < 0 ? QString() : ligne.mid(separateur + 1);
        grille_->setItem(i, 0, new QTableWidgetItem(code));
        grille_->setItem(i, 1, new QTableWidgetItem(libelle));
        plusLarge = std::max(plusLarge, mesure.horizontalAdvance(libelle));
    }
    grille_->setColumnWidth(0, LargeurCode);
    // The label column fills the remaining width or grows to its widest text: in a grid 500 wide,
    // 298 is left, but a label measuring 400 makes the column 422.
    grille_->setColumnWidth(1, std::max(grille_->width() - LargeurCode - Marge, plusLarge + Marge));
}

bool TFormSelectionChampDyna::AfficherFeuille() {
    // The handler has to be in place before Executer, which runs the filling behind the progress
    // display.
    attente_->SurTraitement = [this](QObject*) { RemplirGrille(); };
    attente_->Executer();
    return exec() == QDialog::Accepted;
}
