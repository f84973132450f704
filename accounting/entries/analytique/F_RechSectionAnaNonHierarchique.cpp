/*
 * Searches sections in a dossier whose levels are independent: each level has its own edit and its
 * own grid, and no choice at one level limits another. Preparer loads the grids and keeps the same
 * sections in sections_. Typing in an edit selects the first row whose code begins with the text;
 * clicking a row emits ligneCliquee, and ChoisirLigne writes the full code into the edit. Valider
 * returns what the edits hold, so the grids only help to fill them.
 */
#include "accounting/entries/analytique/F_RechSectionAnaNonHierarchique.h"

#include "accounting/entries/analytique/U_EditListe.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "foundation/theme/U_GestionCouleurs.h"

#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

// ---- Grid of a level

TGrilleSectionsAna::TGrilleSectionsAna(QWidget* Parent) : QTableWidget(0, 2, Parent) {
    setHorizontalHeaderLabels({QStringLiteral("Code"), QStringLiteral("Libellé")});
    QFont gras = horizontalHeader()->font();
    gras.setBold(true);
    horizontalHeader()->setFont(gras);
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(18);
    setColumnWidth(0, 95);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    connect(this, &QTableWidget::cellClicked, this, [this](int ligne, int) { emit ligneCliquee(ligne); });
}

void TGrilleSectionsAna::Charger(const QList<TSectionAna>& Sections) {
    clearContents();
    // At least one row, so an empty level shows a blank line. Clicking it makes ChoisirLigne raise
    // its error, as sections_ holds no such code.
    setRowCount(std::max<int>(1, int(Sections.size())));
    QFont gras = font();
    gras.setBold(true);
    const QColor fond = CouleurEnQColor(TGestionCouleur::CouleurMiseEnEvidence());
    for (int i = 0; i < rowCount(); ++i) {
        auto* code = new QTableWidgetItem(i < Sections.size() ? Sections.at(i).N1 : QString());
        code->setFont(gras);
        code->setBackground(fond);
        setItem(i, 0, code);
        setItem(i, 1, new QTableWidgetItem(i < Sections.size() ? Sections.at(i).Lib : QString()));
    }
}

QString TGrilleSectionsAna::CodeLigne(int Ligne) const {
    const QTableWidgetItem* e = item(Ligne, 0);
    return e ? e->text().trimmed() : QString();
}

// The first row in grid order wins, whatever the case: with rows 601 and 62, "6" gives row 0 and
// "62" row 1. An empty text begins every code and so gives row 0; -1 means no match.
int TGrilleSectionsAna::ChercherCode(const QString& Texte) const {
    for (int i = 0; i < rowCount(); ++i)
        if (item(i, 0) && item(i, 0)->text().startsWith(Texte, Qt::CaseInsensitive))
            return i;
    return -1;
}

void TGrilleSectionsAna::SelectionnerLigne(int Ligne) {
    // Takes the -1 of a failed search: the row selected before stays selected.
    if (Ligne < 0 || Ligne >= rowCount())
        return;
    selectRow(Ligne);
    scrollToItem(item(Ligne, 0));
}

// INDEX takes a row number counted from 0, SAISIR a whole code, compared without regard to case or
// outer spaces. False is returned only for another action; a row or code not found still counts as
// handled.
bool TGrilleSectionsAna::ExecuterActionMacro(const QString& Action, const QString& Texte) {
    int ligne = -1;
    if (Action.compare(u"INDEX", Qt::CaseInsensitive) == 0) {
        ligne = TexteEnEntier(Texte);
    } else if (Action.compare(u"SAISIR", Qt::CaseInsensitive) == 0) {
        for (int i = 0; i < rowCount() && ligne < 0; ++i)
            if (CodeLigne(i).compare(Texte.trimmed(), Qt::CaseInsensitive) == 0)
                ligne = i;
    } else {
        return false;
    }
    if (ligne < 0 || ligne >= rowCount())
        return true; // nothing to select
    SelectionnerLigne(ligne);
    // Selecting a row from code does not emit cellClicked, so the signal is sent here and the
    // window reacts as to a real click.
    emit ligneCliquee(ligne);
    return true;
}

// ---- Window

TFormRechSectionAnaNonHierarchique::TFormRechSectionAnaNonHierarchique(QWidget* Owner)
    : TFicheRechSectionAna(Owner) {
    setObjectName(QStringLiteral("FormRechSectionAnaNonHierarchique"));
    setWindowTitle(QStringLiteral("Recherche de section analytique non hierarchisée"));
    // The level-1 list opens on showing, whatever the codes given.
    ListeNiveau1ToujoursOuverte = true;
    QGroupBox** groupes[] = {&GroupBoxSecN1, &GroupBoxSecN2, &GroupBoxSecN3};
    TGrilleSectionsAna** grilles[] = {&AdvColumnGridNiv1, &AdvColumnGridNiv2, &AdvColumnGridNiv3};
    auto* l = new QVBoxLayout(this);
    for (int n = 1; n <= 3; ++n) {
        auto* g = new QGroupBox(this);
        g->setObjectName(QStringLiteral("GroupBoxSecN%1").arg(n));
        auto* grille = new TGrilleSectionsAna(g);
        grille->setObjectName(QStringLiteral("AdvColumnGridNiv%1").arg(n));
        grille->setProperty("Tag", n);
        auto* lg = new QVBoxLayout(g);
        lg->addWidget(grille);
        *groupes[n - 1] = g;
        *grilles[n - 1] = grille;
        auto* ligne = new QHBoxLayout;
        ligne->addWidget(LabelNiveau(n));
        ligne->addWidget(EditNiveau(n));
        ligne->addStretch();
        l->addLayout(ligne);
        l->addWidget(g);
        connect(grille, &TGrilleSectionsAna::ligneCliquee, this, [this, n](int ligne) {
            std::exception_ptr etrangere;
            // ChoisirLigne can throw, and Qt does not support exceptions that leave a slot, so it
            // is run through ExecuterTacheFenetre.
            ExecuterTacheFenetre([&] { ChoisirLigne(n, ligne); }, {}, etrangere);
        });
    }
    auto* bas = new QHBoxLayout;
    bas->addWidget(BitBtnEffacer);
    bas->addStretch();
    bas->addWidget(BitBtnOK);
    bas->addWidget(BitBtnAnnuler);
    l->addLayout(bas);
    l->addStretch();
    resize(460, 560);
}

TFormRechSectionAnaNonHierarchique::~TFormRechSectionAnaNonHierarchique() = default;

QGroupBox* TFormRechSectionAnaNonHierarchique::GroupBoxNiveau(int Niveau) const {
    EditNiveau(Niveau); // checks the level
    return Niveau == 1 ? GroupBoxSecN1 : Niveau == 2 ? GroupBoxSecN2 : GroupBoxSecN3;
}

TGrilleSectionsAna* TFormRechSectionAnaNonHierarchique::GrilleNiveau(int Niveau) const {
    EditNiveau(Niveau);
    return Niveau == 1 ? AdvColumnGridNiv1 : Niveau == 2 ? AdvColumnGridNiv2 : AdvColumnGridNiv3;
}

void TFormRechSectionAnaNonHierarchique::AfficherNiveaux() {
    TFicheRechSectionAna::AfficherNiveaux();
    GroupBoxSecN2->setVisible(nbNiveauAna_ > 1);
    GroupBoxSecN3->setVisible(nbNiveauAna_ == 3);
}

void TFormRechSectionAnaNonHierarchique::Preparer() {
    // Trimmed first, because the rows are found below by exact comparison.
    N1 = N1.trimmed();
    N2 = N2.trimmed();
    N3 = N3.trimmed();
    source_ = std::make_unique<TSourceSectionsAna>(DatabaseName());
    nbNiveauAna_ = NombreNiveauxAnalytiquesBase(DatabaseName());
    // The visible boxes share about the same total height: 1 x 405, 2 x 200 = 400 or 3 x 136 =
    // 408.
    const int hauteur = nbNiveauAna_ <= 1 ? 405 : nbNiveauAna_ == 2 ? 200 : 136;
    const QString codes[] = {N1, N2, N3};
    // Capped at 3, the number of edits, grids and entries of sections_.
    for (int n = 1; n <= std::min(nbNiveauAna_, 3); ++n) {
        GroupBoxNiveau(n)->setFixedHeight(hauteur);
        sections_[n - 1] = source_->SectionsNiveauIndependant(n);
        TGrilleSectionsAna* g = GrilleNiveau(n);
        g->Charger(sections_[n - 1]);
        for (int i = 0; i < sections_[n - 1].size(); ++i)
            if (sections_[n - 1].at(i).N1 == codes[n - 1])
                g->SelectionnerLigne(i);
    }
    for (int n = 1; n <= std::min(nbNiveauAna_, 3); ++n) {
        const QString libelle = LibelleNiveauAnalytique(n, DatabaseName());
        LabelNiveau(n)->setText(libelle);
        GroupBoxNiveau(n)->setTitle(libelle);
    }
    AfficherNiveaux();
    // Silent, because the rows are already selected by exact code. EditChange searches by prefix:
    // for the code 60 it would stop at a row 601 placed before it, and for an empty code it would
    // select the first row.
    PlacerCodes(N1, N2, N3, true);
    // Filled once for good: a level's codes do not depend on the other edits, so no refill on
    // focus is needed.
    for (int n = 1; n <= 3; ++n)
        RemplirCodes(n, source_->CodesNiveauIndependant(n));
}

void TFormRechSectionAnaNonHierarchique::EditChange(int Niveau) {
    // Effacer changes all three edits, including hidden ones whose grid was not loaded.
    if (Niveau > nbNiveauAna_)
        return;
    TGrilleSectionsAna* g = GrilleNiveau(Niveau);
    g->SelectionnerLigne(g->ChercherCode(EditNiveau(Niveau)->text().trimmed()));
}

// The code must be among the sections loaded for the level, whatever its case; otherwise EGestion
// is raised and the edit keeps its text.
void TFormRechSectionAnaNonHierarchique::ChoisirLigne(int Niveau, int Ligne) {
    const QString code = GrilleNiveau(Niveau)->CodeLigne(Ligne);
    const QList<TSectionAna>& sections = sections_[Niveau - 1];
    const bool connu = std::any_of(sections.begin(), sections.end(), [&](const TSectionAna& s) {
        return s.N1.compare(code, Qt::CaseInsensitive) == 0;
    });
    if (!connu)
        throw EGestion(QStringLiteral("Compte \"%1\" non trouvé !").arg(code));
    const bool avant = remplissage_;
    // Keeps EditChange from running its prefix search, which could move the selection from the
    // clicked row to an earlier one that begins with the same code.
    remplissage_ = true;
    EditNiveau(Niveau)->SetText(code);
    remplissage_ = avant;
}

void TFormRechSectionAnaNonHierarchique::Valider() {
    // With Detail each level in use needs a text, and the focus goes to the first empty one.
    // Without it, empty levels are accepted and returned empty.
    if (Detail)
        for (int n = 1; n <= std::min(nbNiveauAna_, 3); ++n)
            if (EditNiveau(n)->text().trimmed().isEmpty()) {
                _MessageDlg(QStringLiteral("Vous devez sélectionner tous les niveaux !"), mtWarning, mbOK);
                EditNiveau(n)->setFocus(Qt::OtherFocusReason);
                return;
            }
    // Read from the edits, whatever row is selected in the grids.
    N1 = EditListeN1->text();
    N2 = EditListeN2->text();
    N3 = EditListeN3->text();
    done(mrOk);
}

bool TRechSectionAnaNonHierarchique::Executer() {
    TFormRechSectionAnaNonHierarchique fenetre;
    return ExecuterFenetre(fenetre);
}
