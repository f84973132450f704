/*
 * Provides the dialogs of a rich text editor, from table size and paragraph settings to search and
 * print preview. The settings dialogs share one pattern: the constructor loads the current values
 * into widgets, and the caller reads the result through const methods once the dialog is accepted,
 * so cancelling changes nothing. Lengths are held in document pixels at 96 per inch and shown in
 * centimetres or points, except page margins, which travel in twips. The search dialog differs in
 * that it acts directly on the QTextEdit it is given. The preview lays out a clone of the document
 * and paints each page into an image.
 */
#include "editions/rtf/F_DialoguesRTF.h"
#include "editions/rtf/U_ComposantNomme.h"

#include "foundation/noyau/U_Test.h"
#include "platform/rendu/Impression.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QImage>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFrame>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>
#include <memory>

namespace {

// Range and decimals are set before the value because setValue clamps and rounds to them: with a
// minimum of 0, a value of -1 shows as 0, and 1.257 shows as 1.26 with two decimals. The step is
// 0.1 whatever the unit.
QDoubleSpinBox* Mesure(QWidget* parent, const char* nom, double valeur, double min, double max,
                       const QString& unite, int decimales = 2) {
    auto* s = creerComposant<QDoubleSpinBox>(parent, nom);
    s->setRange(min, max);
    s->setDecimals(decimales);
    s->setSingleStep(0.1);
    s->setSuffix(QLatin1Char(' ') + unite);
    s->setValue(valeur);
    return s;
}

// Text units: the document's pixels at 96 per inch.
constexpr double PixelsParCm = 96.0 / 2.54;
// An inch is 2.54 cm or 72 points, so 12 pt make 16 pixels and 1 cm makes about 37.8.
constexpr double PixelsParPoint = 96.0 / 72.0;

} // namespace

// Appends the button row to Disposition, so dialogs call it last to have it at the bottom. OK is
// the default button and answers Enter. It is returned so that a caller can adapt it.
QPushButton* AjouterBoutonsOkAnnuler(QDialog* Dialogue, QBoxLayout* Disposition) {
    auto* boutons = new QHBoxLayout;
    auto* ok = creerComposant<QPushButton>(Dialogue, "BtnOK", QStringLiteral("&OK"));
    ok->setDefault(true);
    auto* annuler = creerComposant<QPushButton>(Dialogue, "BtnAnnuler", QStringLiteral("A&nnuler"));
    boutons->addStretch();
    boutons->addWidget(ok);
    boutons->addWidget(annuler);
    Disposition->addLayout(boutons);
    // OK accepts without any check of its own; the dialogs rely on their widgets to keep values
    // within bounds.
    QObject::connect(ok, &QPushButton::clicked, Dialogue, &QDialog::accept);
    QObject::connect(annuler, &QPushButton::clicked, Dialogue, &QDialog::reject);
    return ok;
}

// ---- TFormRTFTableau

TFormRTFTableau::TFormRTFTableau(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("FormRTFTableau"));
    setWindowTitle(QStringLiteral("Insérer un tableau"));
    auto* d = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    lignes_ = creerComposant<QSpinBox>(this, "EditLignes");
    // The spin boxes hold typed numbers within their range, so an accepted dialog gives 1 to 500
    // rows and 1 to 63 columns, never an empty table.
    lignes_->setRange(1, 500);
    lignes_->setValue(2);
    colonnes_ = creerComposant<QSpinBox>(this, "EditColonnes");
    colonnes_->setRange(1, 63);
    colonnes_->setValue(2);
    f->addRow(QStringLiteral("Nombre de lignes :"), lignes_);
    f->addRow(QStringLiteral("Nombre de colonnes :"), colonnes_);
    d->addLayout(f);
    AjouterBoutonsOkAnnuler(this, d);
}

int TFormRTFTableau::Lignes() const {
    return lignes_->value();
}
int TFormRTFTableau::Colonnes() const {
    return colonnes_->value();
}

// ---- TFormRTFSymbole

TFormRTFSymbole::TFormRTFSymbole(const QFont& Police, QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("FormRTFSymbole"));
    setWindowTitle(QStringLiteral("Symbole"));
    auto* d = new QVBoxLayout(this);
    // 14 rows of 16 cells hold exactly the 224 characters filled in below; the three numbers have
    // to change together.
    grille_ = creerComposant<QTableWidget>(this, "GrilleSymboles", 14, 16);
    // The grid is drawn in the caller's font, so the characters look as they do in that font.
    grille_->setFont(Police);
    grille_->horizontalHeader()->hide();
    grille_->verticalHeader()->hide();
    grille_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Codes 32 to 255 are laid out row by row: i = 33 is code 65, "A", at row 2, column 1, and the
    // last one, 255, falls at row 13, column 15.
    for (int i = 0; i < 224; ++i) {
        auto* item = new QTableWidgetItem(QString(QChar(char16_t(32 + i))));
        item->setTextAlignment(Qt::AlignCenter);
        grille_->setItem(i / 16, i % 16, item);
    }
    grille_->horizontalHeader()->setDefaultSectionSize(26);
    // The first cell, the space, is selected from the start, so OK without a click returns a space
    // and not a null character.
    grille_->setCurrentCell(0, 0);
    d->addWidget(grille_);
    // The first press of a double click already makes the cell current, so Caractere returns the
    // character that was clicked.
    connect(grille_, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    AjouterBoutonsOkAnnuler(this, d);
    resize(460, 420);
}

// Gives a null QChar when no cell is current; a caller should test for it before inserting.
QChar TFormRTFSymbole::Caractere() const {
    const QTableWidgetItem* item = grille_->currentItem();
    return item && !item->text().isEmpty() ? item->text()[0] : QChar();
}

// ---- TFormRTFParagraphe

TFormRTFParagraphe::TFormRTFParagraphe(const QTextBlockFormat& Format, QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("FormRTFParagraphe"));
    setWindowTitle(QStringLiteral("Paragraphe"));
    auto* d = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    alignement_ = creerComposant<QComboBox>(this, "ComboAlignement");
    // AlignAbsolute keeps left and right as physical sides, without mirroring in right-to-left
    // text.
    alignement_->addItem(QStringLiteral("Gauche"), int(Qt::AlignLeft | Qt::AlignAbsolute));
    alignement_->addItem(QStringLiteral("Centré"), int(Qt::AlignHCenter));
    alignement_->addItem(QStringLiteral("Droite"), int(Qt::AlignRight | Qt::AlignAbsolute));
    alignement_->addItem(QStringLiteral("Justifié"), int(Qt::AlignJustify));
    const Qt::Alignment a = Format.alignment() & Qt::AlignHorizontal_Mask;
    // The bits are tested one by one instead of comparing whole values, since AlignAbsolute may be
    // set beside left or right. The numbers are the positions in the combo box above, so they must
    // follow its order. An alignment with none of the tested bits counts as left.
    alignement_->setCurrentIndex(a & Qt::AlignHCenter   ? 1
                                 : a & Qt::AlignRight   ? 2
                                 : a & Qt::AlignJustify ? 3
                                                        : 0);
    const QString cm = QStringLiteral("cm"), pt = QStringLiteral("pt");
    gauche_ = Mesure(this, "EditRetraitGauche", Format.leftMargin() / PixelsParCm, 0, 50, cm);
    droite_ = Mesure(this, "EditRetraitDroite", Format.rightMargin() / PixelsParCm, 0, 50, cm);
    // The only indent that may be negative: -1 cm starts the first line to the left of the others,
    // as a hanging indent does.
    premiere_ = Mesure(this, "EditPremiereLigne", Format.textIndent() / PixelsParCm, -50, 50, cm);
    avant_ = Mesure(this, "EditEspaceAvant", Format.topMargin() / PixelsParPoint, 0, 500, pt);
    apres_ = Mesure(this, "EditEspaceApres", Format.bottomMargin() / PixelsParPoint, 0, 500, pt);
    interligne_ = creerComposant<QSpinBox>(this, "EditInterligne");
    interligne_->setRange(50, 500);
    interligne_->setSuffix(QStringLiteral(" %"));
    // Only a proportional height is a percentage. Single, fixed and minimum heights are shown as
    // 100 %, since their number would mean something else here.
    interligne_->setValue(
        Format.lineHeightType() == QTextBlockFormat::ProportionalHeight ? int(Format.lineHeight()) : 100);
    f->addRow(QStringLiteral("Alignement :"), alignement_);
    f->addRow(QStringLiteral("Retrait à gauche :"), gauche_);
    f->addRow(QStringLiteral("Retrait à droite :"), droite_);
    f->addRow(QStringLiteral("Première ligne :"), premiere_);
    f->addRow(QStringLiteral("Espacement avant :"), avant_);
    f->addRow(QStringLiteral("Espacement après :"), apres_);
    f->addRow(QStringLiteral("Interligne :"), interligne_);
    d->addLayout(f);
    AjouterBoutonsOkAnnuler(this, d);
}

// Builds a new format holding just the properties of this dialog. Merged into a paragraph it
// leaves the others, such as tab stops, as they are; set as the whole format it would drop them. 6
// pt before the paragraph come back as 8 pixels. The line height is always returned as
// proportional, whatever type was received.
QTextBlockFormat TFormRTFParagraphe::Format() const {
    QTextBlockFormat f;
    f.setAlignment(Qt::Alignment(alignement_->currentData().toInt()));
    f.setLeftMargin(gauche_->value() * PixelsParCm);
    f.setRightMargin(droite_->value() * PixelsParCm);
    f.setTextIndent(premiere_->value() * PixelsParCm);
    f.setTopMargin(avant_->value() * PixelsParPoint);
    f.setBottomMargin(apres_->value() * PixelsParPoint);
    f.setLineHeight(interligne_->value(), QTextBlockFormat::ProportionalHeight);
    return f;
}

// ---- TFormRTFPuces

TFormRTFPuces::TFormRTFPuces(QTextListFormat::Style Style, QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("FormRTFPuces"));
    setWindowTitle(QStringLiteral("Puces et numéros"));
    auto* d = new QVBoxLayout(this);
    liste_ = creerComposant<QListWidget>(this, "ListeStyles");
    // The order here is only the order shown: each row carries its style as data, so entries can
    // be moved or added without touching Style().
    const std::pair<QString, QTextListFormat::Style> styles[] = {
        {QStringLiteral("Aucun"), QTextListFormat::ListStyleUndefined},
        {QStringLiteral("● Puces rondes"), QTextListFormat::ListDisc},
        {QStringLiteral("○ Cercles"), QTextListFormat::ListCircle},
        {QStringLiteral("■ Carrés"), QTextListFormat::ListSquare},
        {QStringLiteral("1. 2. 3."), QTextListFormat::ListDecimal},
        {QStringLiteral("a. b. c."), QTextListFormat::ListLowerAlpha},
        {QStringLiteral("A. B. C."), QTextListFormat::ListUpperAlpha},
        {QStringLiteral("i. ii. iii."), QTextListFormat::ListLowerRoman},
        {QStringLiteral("I. II. III."), QTextListFormat::ListUpperRoman},
    };
    for (const auto& [libelle, style] : styles) {
        // Giving the list as parent both inserts the item and makes the list its owner.
        auto* item = new QListWidgetItem(libelle, liste_);
        item->setData(Qt::UserRole, int(style));
        if (style == Style)
            liste_->setCurrentItem(item);
    }
    // A style that is not in the table selects the first row, "Aucun".
    if (!liste_->currentItem())
        liste_->setCurrentRow(0);
    d->addWidget(liste_);
    connect(liste_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    AjouterBoutonsOkAnnuler(this, d);
}

// Without a selected row the answer is the same as for "Aucun", so the caller has a single case
// for no list.
QTextListFormat::Style TFormRTFPuces::Style() const {
    const QListWidgetItem* item = liste_->currentItem();
    return item ? QTextListFormat::Style(item->data(Qt::UserRole).toInt())
                : QTextListFormat::ListStyleUndefined;
}

// ---- TFormRTFBordures

TFormRTFBordures::TFormRTFBordures(const QTextTableFormat& Format, QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("FormRTFBordures"));
    setWindowTitle(QStringLiteral("Bordures et trames"));
    auto* d = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    // A border of 1 pixel shows as 0.75 pt and comes back as 1 pixel.
    epaisseur_ = Mesure(this, "EditEpaisseur", Format.border() / PixelsParPoint, 0, 20, QStringLiteral("pt"));
    style_ = creerComposant<QComboBox>(this, "ComboStyle");
    style_->addItem(QStringLiteral("Aucune"), int(QTextFrameFormat::BorderStyle_None));
    style_->addItem(QStringLiteral("Continue"), int(QTextFrameFormat::BorderStyle_Solid));
    style_->addItem(QStringLiteral("Pointillés"), int(QTextFrameFormat::BorderStyle_Dotted));
    style_->addItem(QStringLiteral("Tirets"), int(QTextFrameFormat::BorderStyle_Dashed));
    style_->addItem(QStringLiteral("Double"), int(QTextFrameFormat::BorderStyle_Double));
    // findData returns -1 for a border style the list does not offer, such as a groove; the
    // maximum with 0 then selects "Aucune".
    style_->setCurrentIndex(std::max(0, style_->findData(int(Format.borderStyle()))));
    marge_ =
        Mesure(this, "EditMargeCellules", Format.cellPadding() / PixelsParPoint, 0, 50, QStringLiteral("pt"));
    // The colour has no widget that holds it, so it is kept in couleur_ from here until Format
    // reads it.
    couleur_ = Format.borderBrush().color();
    auto* couleur = creerComposant<QPushButton>(this, "BtnCouleur", QStringLiteral("Couleur..."));
    connect(couleur, &QPushButton::clicked, this, [this] {
        // Cancelling the colour picker returns an invalid colour; the earlier choice is then kept.
        const QColor c = QColorDialog::getColor(couleur_, this, QStringLiteral("Couleur de la bordure"));
        if (c.isValid())
            couleur_ = c;
    });
    f->addRow(QStringLiteral("Épaisseur :"), epaisseur_);
    f->addRow(QStringLiteral("Style :"), style_);
    f->addRow(QStringLiteral("Couleur :"), couleur);
    f->addRow(QStringLiteral("Marge des cellules :"), marge_);
    d->addLayout(f);
    AjouterBoutonsOkAnnuler(this, d);
}

// Depart is taken by value and only four of its properties are replaced, so column widths,
// alignment and the rest of the table's format pass through. Give it the table's current format,
// as a blank one would lose them.
QTextTableFormat TFormRTFBordures::Format(QTextTableFormat Depart) const {
    Depart.setBorder(epaisseur_->value() * PixelsParPoint);
    Depart.setBorderStyle(QTextFrameFormat::BorderStyle(style_->currentData().toInt()));
    Depart.setBorderBrush(couleur_);
    Depart.setCellPadding(marge_->value() * PixelsParPoint);
    return Depart;
}

// ---- TFormRTFTabulations

TFormRTFTabulations::TFormRTFTabulations(const QList<QTextOption::Tab>& Tabulations, QWidget* Parent)
    : QDialog(Parent), tabs_(Tabulations) {
    setObjectName(QStringLiteral("FormRTFTabulations"));
    setWindowTitle(QStringLiteral("Tabulations"));
    auto* d = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    position_ = Mesure(this, "EditPosition", 0, 0, 50, QStringLiteral("cm"));
    alignement_ = creerComposant<QComboBox>(this, "ComboAlignement");
    alignement_->addItem(QStringLiteral("Gauche"), int(QTextOption::LeftTab));
    alignement_->addItem(QStringLiteral("Centrée"), int(QTextOption::CenterTab));
    alignement_->addItem(QStringLiteral("Droite"), int(QTextOption::RightTab));
    alignement_->addItem(QStringLiteral("Décimale"), int(QTextOption::DelimiterTab));
    f->addRow(QStringLiteral("Position :"), position_);
    f->addRow(QStringLiteral("Alignement :"), alignement_);
    d->addLayout(f);
    liste_ = creerComposant<QListWidget>(this, "ListeTabulations");
    d->addWidget(liste_);
    auto* boutons = new QHBoxLayout;
    auto* ajouter = creerComposant<QPushButton>(this, "BtnDefinir", QStringLiteral("&Définir"));
    auto* supprimer = creerComposant<QPushButton>(this, "BtnSupprimer", QStringLiteral("&Supprimer"));
    auto* tout = creerComposant<QPushButton>(this, "BtnToutSupprimer", QStringLiteral("&Tout supprimer"));
    for (QPushButton* b : {ajouter, supprimer, tout}) {
        // Push buttons in a dialog are auto-default unless told otherwise. Turning this off keeps
        // Enter on OK even when one of these three has the focus.
        b->setAutoDefault(false);
        boutons->addWidget(b);
    }
    d->addLayout(boutons);
    connect(ajouter, &QPushButton::clicked, this, [this] { Ajouter(); });
    connect(supprimer, &QPushButton::clicked, this, [this] { Supprimer(); });
    connect(tout, &QPushButton::clicked, this, [this] { ToutSupprimer(); });
    AjouterBoutonsOkAnnuler(this, d);
    Afficher();
}

// Returns the working copy. The list given to the constructor is never changed, so the edits of a
// cancelled dialog are simply not read.
QList<QTextOption::Tab> TFormRTFTabulations::Tabulations() const {
    return tabs_;
}

// Adds a stop at the position entered, or replaces the one already there, then sorts and shows the
// list again.
void TFormRTFTabulations::Ajouter() {
    const qreal position = position_->value() * PixelsParCm;
    const auto type = QTextOption::TabType(alignement_->currentData().toInt());
    // Only a decimal stop has a delimiter, the comma, on which numbers such as 12,50 line up.
    const QChar delimiteur = type == QTextOption::DelimiterTab ? QChar(u',') : QChar();
    bool remplace = false;
    // Stops less than half a pixel apart count as the same one, because positions are
    // floating-point numbers. A step of 0.01 cm is about 0.38 pixel, so 2.51 cm replaces a stop at
    // 2.50, while 2.52 cm, about 0.76 pixel away, is added as a new one.
    for (QTextOption::Tab& t : tabs_)
        if (qAbs(t.position - position) < 0.5) {
            t = QTextOption::Tab(position, type, delimiteur);
            remplace = true;
        }
    if (!remplace)
        tabs_.append(QTextOption::Tab(position, type, delimiteur));
    // Adding may append anywhere in the order, so the list is sorted by position before it is
    // shown.
    std::sort(tabs_.begin(), tabs_.end(),
              [](const QTextOption::Tab& a, const QTextOption::Tab& b) { return a.position < b.position; });
    Afficher();
}

// The row number serves directly as the index in tabs_, which holds because Afficher lists the
// stops in that same order. Without a selection the row is -1 and nothing is removed.
void TFormRTFTabulations::Supprimer() {
    const int i = liste_->currentRow();
    if (i >= 0 && i < tabs_.size())
        tabs_.removeAt(i);
    Afficher();
}

void TFormRTFTabulations::ToutSupprimer() {
    tabs_.clear();
    Afficher();
}

// Rebuilds the whole list from tabs_, so every change to tabs_ must be followed by this call.
// QString::number writes a point whatever the locale, and it is turned into the French comma:
// 94.49 pixels show as "2,50 cm".
void TFormRTFTabulations::Afficher() {
    liste_->clear();
    for (const QTextOption::Tab& t : tabs_)
        liste_->addItem(QStringLiteral("%1 cm").arg(
            QString::number(t.position / PixelsParCm, 'f', 2).replace(u'.', u',')));
}

// ---- TFormRTFMiseEnPage

TFormRTFMiseEnPage::TFormRTFMiseEnPage(bool Paysage, const int MargesTwips[4], QWidget* Parent)
    : QDialog(Parent) {
    setObjectName(QStringLiteral("FormRTFMiseEnPage"));
    setWindowTitle(QStringLiteral("Mise en page"));
    auto* d = new QVBoxLayout(this);
    d->addWidget(creerComposant<QLabel>(this, "LabelFormat", QStringLiteral("Format : A4 (21 x 29,7 cm)")));
    portrait_ = creerComposant<QRadioButton>(this, "RadioPortrait", QStringLiteral("&Portrait"));
    paysage_ = creerComposant<QRadioButton>(this, "RadioPaysage", QStringLiteral("Pa&ysage"));
    (Paysage ? paysage_ : portrait_)->setChecked(true);
    auto* orientation = new QHBoxLayout;
    orientation->addWidget(portrait_);
    orientation->addWidget(paysage_);
    d->addLayout(orientation);
    auto* f = new QFormLayout;
    // The order left, top, right, bottom is shared by both arrays here, by MargesTwips and by
    // Marges; changing one means changing all.
    const char* noms[4] = {"EditMargeGauche", "EditMargeHaut", "EditMargeDroite", "EditMargeBas"};
    const QString libelles[4] = {QStringLiteral("Marge gauche :"), QStringLiteral("Marge haute :"),
                                 QStringLiteral("Marge droite :"), QStringLiteral("Marge basse :")};
    // A twip is 1/1440 inch: 1134 twips are 2.00025 cm, shown as 2.000, and 2.000 cm gives
    // 1133.86, rounded back to 1134. With two decimals the display could be off by nearly 3 twips.
    for (int i = 0; i < 4; ++i) {
        // three decimals: a margin in twips comes back unchanged
        marges_[i] = Mesure(this, noms[i], MargesTwips[i] * 2.54 / 1440.0, 0, 10, QStringLiteral("cm"), 3);
        f->addRow(libelles[i], marges_[i]);
    }
    d->addLayout(f);
    AjouterBoutonsOkAnnuler(this, d);
}

// The two radio buttons exclude each other, so looking at one is enough.
bool TFormRTFMiseEnPage::Paysage() const {
    return paysage_->isChecked();
}

// MargesTwips must have room for four numbers. Rounding to the nearest twip completes the round
// trip begun in the constructor. The fields stop at 10 cm, so no result exceeds 5669.
void TFormRTFMiseEnPage::Marges(int MargesTwips[4]) const {
    for (int i = 0; i < 4; ++i)
        MargesTwips[i] = qRound(marges_[i]->value() * 1440.0 / 2.54);
}

// ---- TFormRTFRecherche

TFormRTFRecherche::TFormRTFRecherche(QTextEdit* RichText, bool Remplacer, QWidget* Parent)
    : QDialog(Parent), richText_(RichText) {
    setObjectName(QStringLiteral("FormRTFRecherche"));
    setWindowTitle(Remplacer ? QStringLiteral("Remplacer") : QStringLiteral("Rechercher"));
    auto* d = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    recherche_ = creerComposant<QLineEdit>(this, "EditRecherche");
    // The editor is read at once, so RichText must not be null. Its selection becomes the proposed
    // search text, and is empty when nothing is selected.
    recherche_->setText(RichText->textCursor().selectedText());
    // Created in both modes and merely hidden for a plain search, so remplacement_ always points
    // to a field.
    remplacement_ = creerComposant<QLineEdit>(this, "EditRemplacement");
    f->addRow(QStringLiteral("Rechercher :"), recherche_);
    if (Remplacer)
        f->addRow(QStringLiteral("Remplacer par :"), remplacement_);
    else
        remplacement_->hide();
    d->addLayout(f);
    casse_ = creerComposant<QCheckBox>(this, "CheckBoxCasse", QStringLiteral("Respecter la &casse"));
    motEntier_ = creerComposant<QCheckBox>(this, "CheckBoxMotEntier", QStringLiteral("&Mot entier"));
    d->addWidget(casse_);
    d->addWidget(motEntier_);
    auto* boutons = new QHBoxLayout;
    auto* suivant = creerComposant<QPushButton>(this, "BtnSuivant", QStringLiteral("&Suivant"));
    suivant->setDefault(true);
    boutons->addWidget(suivant);
    connect(suivant, &QPushButton::clicked, this, [this] { Suivant(); });
    if (Remplacer) {
        auto* un = creerComposant<QPushButton>(this, "BtnRemplacer", QStringLiteral("&Remplacer"));
        auto* tout = creerComposant<QPushButton>(this, "BtnToutRemplacer", QStringLiteral("&Tout remplacer"));
        boutons->addWidget(un);
        boutons->addWidget(tout);
        // The constructor's parameter Remplacer hides the method of the same name, hence the
        // explicit this.
        connect(un, &QPushButton::clicked, this, [this] { this->Remplacer(); });
        connect(tout, &QPushButton::clicked, this, [this] { ToutRemplacer(); });
    }
    auto* fermer = creerComposant<QPushButton>(this, "BtnFermer", QStringLiteral("&Fermer"));
    boutons->addWidget(fermer);
    connect(fermer, &QPushButton::clicked, this, &QDialog::close);
    d->addLayout(boutons);
}

// Tells whether Texte as a whole is the searched text, with or without regard to case as the box
// says. Remplacer uses it to avoid overwriting a selection the user made elsewhere.
bool TFormRTFRecherche::Occurrence(const QString& Texte) const {
    return casse_->isChecked() ? Texte == recherche_->text()
                               : Texte.compare(recherche_->text(), Qt::CaseInsensitive) == 0;
}

// Selects the next occurrence after the cursor and returns whether there was one. An empty search
// text returns false without a message.
bool TFormRTFRecherche::Suivant() {
    if (recherche_->text().isEmpty())
        return false;
    QTextDocument::FindFlags options;
    if (casse_->isChecked())
        options |= QTextDocument::FindCaseSensitively;
    if (motEntier_->isChecked())
        options |= QTextDocument::FindWholeWords;
    // With a selection, the search starts at its end, so repeated calls move from one occurrence
    // to the next. When none is left, the second search starts again from the top; a single
    // occurrence is thus found again each time.
    QTextCursor trouve = richText_->document()->find(recherche_->text(), richText_->textCursor(), options);
    if (trouve.isNull())
        trouve = richText_->document()->find(recherche_->text(), 0, options);
    if (trouve.isNull()) {
        _MessageDlg(QStringLiteral("Texte introuvable."), mtInformation, mbOK);
        return false;
    }
    // Putting the cursor into the editor selects the occurrence and scrolls to it; until here the
    // user's selection was untouched.
    richText_->setTextCursor(trouve);
    return true;
}

// Replaces the selection only if it is an occurrence, then moves on. With nothing selected, the
// first click just selects a match, and the second replaces it and selects the next. In a
// read-only editor it only searches.
void TFormRTFRecherche::Remplacer() {
    QTextCursor c = richText_->textCursor();
    if (c.hasSelection() && Occurrence(c.selectedText()) && !richText_->isReadOnly()) {
        // insertText takes the place of the selection and leaves the cursor after the new text,
        // from where Suivant goes on.
        c.insertText(remplacement_->text());
        richText_->setTextCursor(c);
    }
    Suivant();
}

// Replaces every occurrence from the top of the document, wherever the cursor is, and returns how
// many. An empty search text or a read-only editor gives 0.
int TFormRTFRecherche::ToutRemplacer() {
    if (recherche_->text().isEmpty() || richText_->isReadOnly())
        return 0;
    QTextDocument::FindFlags options;
    if (casse_->isChecked())
        options |= QTextDocument::FindCaseSensitively;
    if (motEntier_->isChecked())
        options |= QTextDocument::FindWholeWords;
    QTextDocument* doc = richText_->document();
    // An edit block belongs to the document, so opening it with this separate cursor groups all
    // the insertions made through c into one undo step. It must be closed after the loop, whatever
    // the number found.
    QTextCursor bloc(doc);
    bloc.beginEditBlock();
    int nombre = 0;
    QTextCursor c = doc->find(recherche_->text(), 0, options);
    while (!c.isNull()) {
        c.insertText(remplacement_->text());
        ++nombre;
        // The search resumes after the inserted text, so the loop ends even when the replacement
        // contains the searched text: replacing "a" by "aa" in "a a" makes two replacements and
        // gives "aa aa".
        c = doc->find(recherche_->text(), c, options);
    }
    bloc.endEditBlock();
    return nombre;
}

// ---- TFormApercuRTF

std::unique_ptr<QTextDocument> MiseEnPageApercuRTF(const QTextDocument& Document, bool Paysage,
                                                   const QMarginsF& MargesMm) {
    // The pages at 96 pixels per inch, A4, the margins kept inside.
    std::unique_ptr<QTextDocument> copie(Document.clone());
    QSizeF page = QPageSize(QPageSize::A4).sizePixels(96);
    if (Paysage)
        page.transpose();
    // The margins go on the root frame of the clone, and the layout applies them to each page. At
    // 96 / 25.4 pixels per millimetre, 20 mm become about 75.6 pixels.
    QTextFrameFormat cadre = copie->rootFrame()->frameFormat();
    const double parMm = 96 / 25.4;
    cadre.setLeftMargin(MargesMm.left() * parMm);
    cadre.setTopMargin(MargesMm.top() * parMm);
    cadre.setRightMargin(MargesMm.right() * parMm);
    cadre.setBottomMargin(MargesMm.bottom() * parMm);
    copie->rootFrame()->setFrameFormat(cadre);
    // Giving the document a page height is what makes its layout break into pages.
    copie->setPageSize(page);
    // Comes after the margins and the page size, since the division into pages depends on both. It
    // acts on the clone, so the caller's document is left alone.
    RemplirChampsPages(*copie);
    return copie;
}

// The layout stacks the pages in one tall strip, page Numero (counted from 0) starting at Numero
// times the page height. With pages 1000 high, page 2 covers 2000 to 3000 and is moved up by 2000
// to the painter's origin.
void DessinerPageApercuRTF(QPainter& Peintre, const QTextDocument& Pages, int Numero) {
    const QSizeF page = Pages.pageSize();
    const QRectF vue(0, Numero * page.height(), page.width(), page.height());
    Peintre.save();
    Peintre.translate(0, -vue.top());
    // Set after the translation because vue is in document coordinates; set before it, the clip
    // would cover the wrong area for every page but the first.
    Peintre.setClipRect(vue);
    QAbstractTextDocumentLayout::PaintContext contexte;
    // This clip tells the layout which part is wanted, while the painter's clip cuts off what
    // overlaps from the neighbouring pages.
    contexte.clip = vue;
    Pages.documentLayout()->draw(&Peintre, contexte);
    // Gives the caller back its own translation and clip, so it can go on drawing.
    Peintre.restore();
}

TFormApercuRTF::TFormApercuRTF(const QTextDocument& Document, bool Paysage, const QMarginsF& MargesMm,
                               QWidget* Parent)
    : QDialog(Parent) {
    setObjectName(QStringLiteral("FormApercuRTF"));
    setWindowTitle(QStringLiteral("Aperçu avant impression"));
    auto* d = new QVBoxLayout(this);
    auto* zone = creerComposant<QScrollArea>(this, "ZonePages");
    auto* pages = new QWidget;
    auto* colonne = new QVBoxLayout(pages);

    // The laid-out copy is needed only during construction: the pages become pictures, and later
    // changes to Document do not show in an open preview.
    const std::unique_ptr<QTextDocument> copie = MiseEnPageApercuRTF(Document, Paysage, MargesMm);
    const QSizeF page = copie->pageSize();
    // Keeps at least one page, so the preview is never blank.
    pages_ = std::max(1, copie->pageCount());
    for (int i = 0; i < pages_; ++i) {
        QImage image(page.toSize(), QImage::Format_RGB32);
        // A new QImage has undefined pixels, and the page drawing does not have to cover them all.
        image.fill(Qt::white);
        QPainter p(&image);
        DessinerPageApercuRTF(p, *copie, i);
        // Painting is ended before the image is read to make the pixmap.
        p.end();
        auto* etiquette = new QLabel(pages);
        // Object names count from 1, while the drawing index i counts from 0.
        etiquette->setObjectName(QStringLiteral("Page%1").arg(i + 1));
        etiquette->setPixmap(QPixmap::fromImage(image));
        etiquette->setFrameShape(QFrame::Box);
        colonne->addWidget(etiquette, 0, Qt::AlignHCenter);
    }
    // The container is handed over once its layout holds all the pages, because with resizing off
    // the area does not adapt it later. The scroll area becomes its owner.
    zone->setWidget(pages);
    zone->setWidgetResizable(false);
    d->addWidget(zone, 1);
    auto* boutons = new QHBoxLayout;
    auto* imprimer = creerComposant<QPushButton>(this, "BtnImprimer", QStringLiteral("&Imprimer"));
    auto* fermer = creerComposant<QPushButton>(this, "BtnFermer", QStringLiteral("&Fermer"));
    boutons->addWidget(creerComposant<QLabel>(this, "LabelPages", QStringLiteral("%1 page(s)").arg(pages_)));
    boutons->addStretch();
    boutons->addWidget(imprimer);
    boutons->addWidget(fermer);
    d->addLayout(boutons);
    // The dialog does not print by itself: it emits the signal, and only then closes as accepted,
    // so a directly connected handler runs while the preview still exists.
    connect(imprimer, &QPushButton::clicked, this, [this] {
        emit ImpressionDemandee();
        accept();
    });
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
    // The width follows the page, so a landscape preview opens wider; the height is fixed and the
    // rest is reached by scrolling.
    resize(int(page.width()) + 60, 700);
}
