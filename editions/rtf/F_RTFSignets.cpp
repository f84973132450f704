/*
 * Provides three small dialogs around the RTF editor: one asks for a bookmark name, one for a
 * whole number, and one lists, adds, deletes and visits a document's bookmarks. The first two
 * filter keys as they are typed and are read by the caller after exec() is accepted. The list
 * dialog works directly on the caller's QTextEdit: it takes a copy of the text cursor, lets the
 * bookmark functions move it, then sets it back. After an addition or a deletion it rebuilds its
 * list from the document, which stays the only store of bookmarks.
 */
#include "editions/rtf/F_RTFSignets.h"
#include "editions/rtf/U_ComposantNomme.h"

#include "editions/rtf/F_DialoguesRTF.h"
#include "editions/rtf/U_EditeurRTF.h"
#include "foundation/noyau/U_Test.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QTextCursor>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <climits>

namespace {

// A key typed with a character: true when the event carries one.
bool CaractereTape(QEvent* e, QChar& c) {
    // c is written only when the result is true. Arrow and function keys have an empty text(), so
    // they give false and keep their normal effect.
    if (e->type() != QEvent::KeyPress)
        return false;
    const QString t = static_cast<QKeyEvent*>(e)->text();
    if (t.size() != 1)
        return false;
    c = t[0];
    return true;
}

} // namespace

// ---- TFormRTFAjoutSignet

TFormRTFAjoutSignet::TFormRTFAjoutSignet(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("FormRTFAjoutSignet"));
    setWindowTitle(QStringLiteral("Ajout d'un signet"));
    auto* disposition = new QVBoxLayout(this);
    disposition->addWidget(creerComposant<QLabel>(this, "LabelNom", QStringLiteral("Nom du signet :")));
    editNom_ = creerComposant<QLineEdit>(this, "EditNom");
    // Also limits pasted text, which does not pass through the key filter.
    editNom_->setMaxLength(LongueurMaxNomSignet);
    editNom_->installEventFilter(this);
    disposition->addWidget(editNom_);
    ok_ = AjouterBoutonsOkAnnuler(this, disposition);
    connect(editNom_, &QLineEdit::textChanged, this,
            [this](const QString& t) { ok_->setEnabled(!t.isEmpty()); });
    // textChanged has not fired for the field that starts empty, so the button is disabled by
    // hand.
    ok_->setEnabled(false);
}

void TFormRTFAjoutSignet::SetNom(const QString& Nom) {
    // setText fires textChanged, so OK becomes available as soon as a cleaned name remains.
    editNom_->setText(NettoyerNomSignet(Nom).trimmed());
}

QString TFormRTFAjoutSignet::Nom() const {
    return editNom_->text().trimmed();
}

bool TFormRTFAjoutSignet::eventFilter(QObject* o, QEvent* e) {
    QChar c;
    if (o == editNom_ && CaractereTape(e, c)) {
        // Backspace arrives as a character too; it is let through so that the field can erase.
        if (c == u'\b')
            return false;
        const QString propre = NettoyerNomSignet(QString(c));
        // The cleaned character is inserted here and the key press then swallowed; passing it on
        // as well would enter it twice. insert() could exceed no limit here, since the length is
        // tested first.
        if (!propre.isEmpty() && editNom_->text().size() < LongueurMaxNomSignet)
            editNom_->insert(propre);
        return true; // any other character is refused
    }
    return QDialog::eventFilter(o, e);
}

// ---- TFormRTFSelectionValeur

TFormRTFSelectionValeur::TFormRTFSelectionValeur(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("FormRTFSelectionValeur"));
    setWindowTitle(QStringLiteral("Largeur de colonne"));
    auto* disposition = new QVBoxLayout(this);
    libelle_ = creerComposant<QLabel>(this, "LabelValeur", QStringLiteral("Largeur de colonne"));
    disposition->addWidget(libelle_);
    edit_ = creerComposant<QLineEdit>(this, "EditValeur");
    edit_->installEventFilter(this);
    disposition->addWidget(edit_);
    ok_ = AjouterBoutonsOkAnnuler(this, disposition);
}

void TFormRTFSelectionValeur::SetLibelle(const QString& Libelle) {
    libelle_->setText(Libelle);
}

void TFormRTFSelectionValeur::SetValeur(int Valeur) {
    edit_->setText(QString::number(Valeur));
}

// Text that is not a number reads as 0, but after an accepted dialog the text has already been
// checked by accept().
int TFormRTFSelectionValeur::Valeur() const {
    bool ok = false;
    const int v = edit_->text().trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The key filter alone is not enough: an empty field, pasted letters or 99999999999, which
// overflows an int, all fail the conversion. Returning without calling QDialog::accept keeps the
// dialog open for a correction.
void TFormRTFSelectionValeur::accept() {
    bool ok = false;
    edit_->text().trimmed().toInt(&ok);
    if (!ok) {
        _MessageDlg(QStringLiteral("La valeur saisie est incorrecte!"), mtWarning, mbOK);
        edit_->setFocus();
        return;
    }
    QDialog::accept();
}

void TFormRTFSelectionValeur::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    edit_->setFocus();
    // With the whole value selected, the first digit typed replaces it.
    edit_->selectAll();
}

bool TFormRTFSelectionValeur::eventFilter(QObject* o, QEvent* e) {
    QChar c;
    // Swallows typed characters other than digits and backspace; digits go on to the field in the
    // usual way.
    if (o == edit_ && CaractereTape(e, c) && c != u'\b' && !c.isDigit())
        return true;
    return QDialog::eventFilter(o, e);
}

// ---- TFormRTFGestionSignet

TFormRTFGestionSignet::TFormRTFGestionSignet(QTextEdit* RichText, bool AfficherSignets, QWidget* Parent)
    : QDialog(Parent), richText_(RichText) {
    setObjectName(QStringLiteral("FormRTFGestionSignet"));
    setWindowTitle(QStringLiteral("Gestion des signets"));
    auto* disposition = new QHBoxLayout(this);
    auto* gauche = new QVBoxLayout;
    gauche->addWidget(creerComposant<QLabel>(this, "LabelListe", QStringLiteral("Liste des signets")));
    liste_ = creerComposant<QListWidget>(this, "ListBoxSignets");
    liste_->installEventFilter(this);
    gauche->addWidget(liste_);
    afficher_ = creerComposant<QCheckBox>(this, "CheckBoxAfficher", QStringLiteral("Afficher les signets"));
    afficher_->setChecked(AfficherSignets);
    gauche->addWidget(afficher_);
    disposition->addLayout(gauche);
    auto* droite = new QVBoxLayout;
    ajouter_ = creerComposant<QPushButton>(this, "BtnAjouter", QStringLiteral("&Ajouter"));
    supprimer_ = creerComposant<QPushButton>(this, "BtnSupprimer", QStringLiteral("&Supprimer"));
    aller_ = creerComposant<QPushButton>(this, "BtnAller", QStringLiteral("A&ller au signet"));
    fermer_ = creerComposant<QPushButton>(this, "BtnFermer", QStringLiteral("&Fermer"));
    for (QPushButton* b : {ajouter_, supprimer_, aller_, fermer_}) {
        // Keeps Enter from pressing one of these buttons merely because it has the focus.
        b->setAutoDefault(false);
        droite->addWidget(b);
    }
    droite->addStretch();
    disposition->addLayout(droite);

    // Connected after the box received its initial state, so opening the dialog does not touch the
    // document's display.
    connect(afficher_, &QCheckBox::toggled, this, [this] { AppliquerAffichage(); });
    connect(ajouter_, &QPushButton::clicked, this, [this] { Ajouter(); });
    connect(supprimer_, &QPushButton::clicked, this, [this] { Supprimer(); });
    // Goes to the bookmark and closes the dialog, whereas a click in the list moves the caret and
    // leaves it open.
    connect(aller_, &QPushButton::clicked, this, [this] {
        AllerAuSignetSelectionne();
        accept();
    });
    connect(fermer_, &QPushButton::clicked, this, &QDialog::reject);
    connect(liste_, &QListWidget::itemClicked, this, [this] { AllerAuSignetSelectionne(); });
    // Needs the list and the buttons to exist, as it fills the one and enables the others.
    Recharger(0);
}

bool TFormRTFGestionSignet::AfficherSignets() const {
    return afficher_->isChecked();
}

void TFormRTFGestionSignet::AppliquerAffichage() {
    AppliquerAffichageSignets(*richText_->document(), afficher_->isChecked());
}

void TFormRTFGestionSignet::Recharger(int Index) {
    liste_->clear();
    liste_->addItems(ListeSignets(*richText_->document()));
    // Index may lie past the end: after deleting row 2 of 3, two entries remain and row 1 is
    // selected. The test for an empty list must come first, since clamp needs an upper bound not
    // below 0.
    if (liste_->count() > 0)
        liste_->setCurrentRow(std::clamp(Index, 0, liste_->count() - 1));
    supprimer_->setEnabled(liste_->count() > 0);
    aller_->setEnabled(liste_->count() > 0);
}

void TFormRTFGestionSignet::AllerAuSignetSelectionne() {
    if (!liste_->currentItem())
        return;
    QTextCursor c = richText_->textCursor();
    // The editor's cursor is replaced only when the bookmark was found.
    if (AllerAuSignet(c, liste_->currentItem()->text()))
        richText_->setTextCursor(c);
}

void TFormRTFGestionSignet::Ajouter() {
    QTextCursor c = richText_->textCursor();
    const QString propose = NomSignetSelection(c);
    // Hands c back to the editor, so the selection there matches the one the proposed name was
    // taken from.
    richText_->setTextCursor(c);
    TFormRTFAjoutSignet dialogue(this);
    dialogue.SetNom(propose);
    if (dialogue.exec() != QDialog::Accepted)
        return;
    c = richText_->textCursor();
    CreerSignet(c, dialogue.Nom(), afficher_->isChecked());
    richText_->setTextCursor(c);
    // INT_MAX is clamped to the last row.
    Recharger(INT_MAX);
}

void TFormRTFGestionSignet::Supprimer() {
    if (!liste_->currentItem())
        return;
    // Name and row are copied before Recharger clears the list and deletes its items.
    const QString nom = liste_->currentItem()->text();
    if (_MessageDlg(QStringLiteral("Etes-vous sûr de vouloir supprimer le signet \"%1\" ?").arg(nom),
                    mtConfirmation, mbYesNo, 0, mrNo) != mrYes)
        return;
    const int index = liste_->currentRow();
    QTextDocument& doc = *richText_->document();
    // The display is switched off before the bookmark is looked up and removed; the last call of
    // this method puts it back as the check box says.
    AppliquerAffichageSignets(doc, false);
    QTextCursor c = richText_->textCursor();
    if (AllerAuSignet(c, nom))
        richText_->setTextCursor(c);
    SupprimerSignet(doc, nom);
    Recharger(index);
    AppliquerAffichage();
}

bool TFormRTFGestionSignet::eventFilter(QObject* o, QEvent* e) {
    // Space acts like a click on the current entry, and the key press is swallowed so that the
    // list does not handle it too.
    if (o == liste_ && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space) {
        AllerAuSignetSelectionne();
        return true;
    }
    return QDialog::eventFilter(o, e);
}
