// The control actions of the script on each kind of Qt control, and how components are found.
#include "foundation/macros/U_ControlesMacro.h"
#include "foundation/texte/U_ZuvException.h"
#include "tests/support/Textes.h"

#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabBar>
#include <gtest/gtest.h>

using R = TResultatActionMacro;

namespace {

// Records the key presses it receives.
class ClavierEnregistreur : public QWidget {
public:
    // The defaulted equality lets a whole list of presses be compared at once, so the count, the
    // order, the codes and the texts are all checked together.
    struct Touche {
        int Code;
        QString Texte;
        bool operator==(const Touche&) const = default;
    };
    QList<Touche> Appuis;

protected:
    // The base handler is not called because it would ignore the event; here the press counts as
    // consumed.
    void keyPressEvent(QKeyEvent* e) override { Appuis.append({e->key(), e->text()}); }
};

} // namespace

// Arrow and function keys carry no text, while a space, a return or a single character carries its
// own. "F0" and "F13" fall outside F1 to F12, and "AB" is neither a key name nor one character, so
// nothing is sent.
TEST(ControlesMacro, ToucheEnvoieLesTouchesDuTexte) {
    struct Cas {
        const char* texte;
        int code; // 0: nothing sent
        const char* caractere;
    } cas[] = {
        {"BAS", Qt::Key_Down, ""},
        {"HAUT", Qt::Key_Up, ""},
        {"DROITE", Qt::Key_Right, ""},
        {"GAUCHE", Qt::Key_Left, ""},
        {"F1", Qt::Key_F1, ""},
        {"F12", Qt::Key_F12, ""},
        {"ESPACE", Qt::Key_Space, " "},
        {"ENTRER", Qt::Key_Return, "\r"},
        {"A", Qt::Key_A, "A"},
        {"5", Qt::Key_5, "5"},
        {"*", Qt::Key_Asterisk, "*"},
        {"F13", 0, ""},
        {"F0", 0, ""},
        {"AB", 0, ""},
        {"", 0, ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.texte);
        // A new recorder for each case keeps the presses of one text out of the next comparison.
        ClavierEnregistreur clavier;
        const R r = ExecuterActionMacro(&clavier, S("TOUCHE"), S(c.texte));
        if (c.code == 0) {
            EXPECT_EQ(r, R::SansEffet);
            EXPECT_TRUE(clavier.Appuis.isEmpty());
        } else {
            EXPECT_EQ(r, R::Executee);
            // The list must hold exactly one entry: a key sent twice would fail here even with the
            // right code.
            EXPECT_EQ(clavier.Appuis, QList<ClavierEnregistreur::Touche>({{c.code, S(c.caractere)}}));
        }
    }
}

// Keys a control leaves go on to the window: "ENTRER" in an edit presses the default button.
TEST(ControlesMacro, EntrerDansUneSaisieValideLaFenetre) {
    QDialog fenetre;
    auto* saisie = new QLineEdit(&fenetre);
    auto* ok = new QPushButton(S("OK"), &fenetre);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &fenetre, &QDialog::accept);
    // QDialog looks for a visible default button when Enter reaches it, so the window has to be
    // shown before "ENTRER" is played.
    fenetre.show();
    ExecuterActionMacro(saisie, S("TOUCHE"), S("X"));
    ExecuterActionMacro(saisie, S("TOUCHE"), S("GAUCHE"));
    ExecuterActionMacro(saisie, S("TOUCHE"), S("Y"));
    // "X" is typed, "GAUCHE" moves the cursor before it, and "Y" goes in at the cursor: "YX", not
    // "XY".
    EXPECT_EQ(saisie->text(), S("YX"));
    ExecuterActionMacro(saisie, S("TOUCHE"), S("ENTRER"));
    EXPECT_EQ(fenetre.result(), QDialog::Accepted);
}

// For "SAISIR", a leading "+" appends to what the control holds, a text without it replaces the
// content, and an empty text clears it.
TEST(ControlesMacro, SaisirDansLesControlesDeSaisie) {
    QLineEdit ligne(S("DÉBUT"));
    // Only the first "+" is the append mark; the "-" after it is ordinary text.
    EXPECT_EQ(ExecuterActionMacro(&ligne, S("SAISIR"), S("+-SUITE")), R::Executee);
    EXPECT_EQ(ligne.text(), S("DÉBUT-SUITE"));
    ExecuterActionMacro(&ligne, S("SAISIR"), S("+") + QString(300, u'x'));
    // "DÉBUT-SUITE" has 11 characters, and 255 of the 300 "x" are kept, so the length is 266.
    EXPECT_EQ(ligne.text().size(), 11 + 255) << "at most 255 characters appended";
    ExecuterActionMacro(&ligne, S("SAISIR"), QString());
    EXPECT_TRUE(ligne.text().isEmpty());

    QPlainTextEdit memo(S("L1"));
    // The space after the "+" belongs to the appended text and is not trimmed.
    ExecuterActionMacro(&memo, S("SAISIR"), S("+ L2"));
    EXPECT_EQ(memo.toPlainText(), S("L1 L2"));

    QSpinBox nombre;
    nombre.setRange(0, 100);
    EXPECT_EQ(ExecuterActionMacro(&nombre, S("SAISIR"), S("42")), R::Executee);
    EXPECT_EQ(nombre.value(), 42);

    QLabel etiquette;
    // A label takes no input: the action is known but has nothing to act on, hence SansEffet and
    // no exception.
    EXPECT_EQ(ExecuterActionMacro(&etiquette, S("SAISIR"), S("X")), R::SansEffet);
}

// Buttons and menu items are clicked only with an empty text, "GAUCHE", "VRAI" or "FAUX"; a
// disabled one is not clicked, as a person could not click it.
TEST(ControlesMacro, CliquerSurBoutonsEtMenus) {
    QPushButton bouton;
    int clics = 0;
    QObject::connect(&bouton, &QPushButton::clicked, [&] { ++clics; });
    for (const char* texte : {"", "GAUCHE", "VRAI", "FAUX"})
        EXPECT_EQ(ExecuterActionMacro(&bouton, S("CLIQUER"), S(texte)), R::Executee) << texte;
    EXPECT_EQ(ExecuterActionMacro(&bouton, S("CLIQUER"), S("DROITE")), R::SansEffet);
    // The four accepted texts give one click each; "DROITE" adds none.
    EXPECT_EQ(clics, 4);
    bouton.setEnabled(false);
    ExecuterActionMacro(&bouton, S("CLIQUER"), QString());
    EXPECT_EQ(clics, 4);

    QMenu menu;
    QAction* action = menu.addAction(S("Ouvrir"));
    int declenchements = 0;
    QObject::connect(action, &QAction::triggered, [&] { ++declenchements; });
    // A menu item is a QAction, not a widget, so the click shows as its triggered signal.
    EXPECT_EQ(ExecuterActionMacro(action, S("CLIQUER"), QString()), R::Executee);
    EXPECT_EQ(declenchements, 1);
    EXPECT_EQ(ExecuterActionMacro(action, S("TOUCHE"), S("A")), R::SansEffet) << "not a windowed control";
}

// Check boxes and radio buttons take the state the text gives ("VRAI" checked, else unchecked);
// the change is a click when a click gives it, so the window's handlers run.
TEST(ControlesMacro, CliquerSurCasesEtBoutonsRadio) {
    QCheckBox caseACocher;
    int clics = 0;
    QObject::connect(&caseACocher, &QCheckBox::clicked, [&] { ++clics; });
    ExecuterActionMacro(&caseACocher, S("CLIQUER"), S("VRAI"));
    EXPECT_TRUE(caseACocher.isChecked());
    ExecuterActionMacro(&caseACocher, S("CLIQUER"), S("VRAI"));
    EXPECT_TRUE(caseACocher.isChecked()) << "not toggled";
    ExecuterActionMacro(&caseACocher, S("CLIQUER"), QString());
    EXPECT_FALSE(caseACocher.isChecked());
    // The first "VRAI" clicks, the second finds the box already checked and does nothing, and the
    // empty text clicks to uncheck: two clicks for three actions.
    EXPECT_EQ(clics, 2);
    caseACocher.setTristate(true);
    // From the partial state a click on a tristate box leads to Checked, so "FAUX" cannot be
    // obtained with one click and the state has to be set.
    caseACocher.setCheckState(Qt::PartiallyChecked);
    ExecuterActionMacro(&caseACocher, S("CLIQUER"), S("FAUX"));
    EXPECT_EQ(caseACocher.checkState(), Qt::Unchecked);
    caseACocher.setEnabled(false);
    ExecuterActionMacro(&caseACocher, S("CLIQUER"), S("VRAI"));
    EXPECT_TRUE(caseACocher.isChecked()) << "a state is assigned even to a disabled box";

    // Radio buttons under the same parent exclude each other by default, so checking the second
    // one unchecks the first.
    QWidget parent;
    auto* un = new QRadioButton(&parent);
    auto* deux = new QRadioButton(&parent);
    ExecuterActionMacro(un, S("CLIQUER"), S("VRAI"));
    ExecuterActionMacro(deux, S("CLIQUER"), S("VRAI"));
    EXPECT_FALSE(un->isChecked());
    EXPECT_TRUE(deux->isChecked());
    // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity has to be
    // lifted for this; the last check of the test makes sure it is put back.
    ExecuterActionMacro(deux, S("CLIQUER"), S("FAUX"));
    EXPECT_FALSE(deux->isChecked()) << "a radio button can be unchecked by the script";
    EXPECT_TRUE(deux->autoExclusive());
}

TEST(ControlesMacro, ListesFocaliserEtCocher) {
    QListWidget liste;
    liste.addItems({S("a"), S("b")});
    for (int i = 0; i < liste.count(); ++i) {
        liste.item(i)->setFlags(liste.item(i)->flags() | Qt::ItemIsUserCheckable);
        liste.item(i)->setCheckState(Qt::Unchecked);
    }
    EXPECT_EQ(ExecuterActionMacro(&liste, S("CLIQUER"), QString()), R::SansEffet) << "no selected item";
    // Starting from row 1 makes the move to row 0 by "FOCALISER" visible.
    liste.setCurrentRow(1);
    EXPECT_EQ(ExecuterActionMacro(&liste, S("FOCALISER"), QString()), R::Executee);
    EXPECT_EQ(liste.currentRow(), 0);
    // On a list, "CLIQUER" toggles the tick of the current item whatever the text says: the first
    // call checks it, the second unchecks it. This differs from a check box, where the text gives
    // the state.
    ExecuterActionMacro(&liste, S("CLIQUER"), S("PEU IMPORTE"));
    EXPECT_EQ(liste.item(0)->checkState(), Qt::Checked);
    ExecuterActionMacro(&liste, S("CLIQUER"), QString());
    EXPECT_EQ(liste.item(0)->checkState(), Qt::Unchecked);

    QListWidget vide;
    // An empty list still answers Executee, although there is no row to make current.
    EXPECT_EQ(ExecuterActionMacro(&vide, S("FOCALISER"), QString()), R::Executee);
    EXPECT_EQ(vide.currentRow(), -1);
}

TEST(ControlesMacro, IndexDesListesOngletsEtGroupes) {
    QComboBox combo;
    combo.addItems({S("a"), S("b")});
    QList<int> choix;
    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so this list
    // shows that the action announces the choice itself.
    QObject::connect(&combo, &QComboBox::activated, [&](int i) { choix.append(i); });
    ExecuterActionMacro(&combo, S("INDEX"), S("1"));
    ExecuterActionMacro(&combo, S("INDEX"), S("1"));
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(choix, QList<int>({1, 1})) << "the choice is announced even when unchanged";
    // A text that is not a number raises to the caller instead of returning a result.
    EXPECT_THROW(ExecuterActionMacro(&combo, S("INDEX"), S("UN")), EConvertError);

    QTabBar onglets;
    onglets.addTab(S("1"));
    onglets.addTab(S("2"));
    ExecuterActionMacro(&onglets, S("INDEX"), S("1"));
    EXPECT_EQ(onglets.currentIndex(), 1);

    // A radio group as a button group: past the last item is the last, -1 is none.
    QWidget parent;
    QButtonGroup groupe;
    QList<QRadioButton*> boutons;
    for (int i = 0; i < 3; ++i) {
        boutons.append(new QRadioButton(&parent));
        // The ids 0 to 2 match the positions in the list, so index 9 must end on boutons[2].
        groupe.addButton(boutons.last(), i);
    }
    ExecuterActionMacro(&groupe, S("INDEX"), S("9"));
    EXPECT_EQ(groupe.checkedButton(), boutons[2]);
    // An exclusive QButtonGroup keeps one button checked once there is one, so clearing it means
    // suspending exclusivity; the check on exclusive() below verifies that it comes back.
    ExecuterActionMacro(&groupe, S("INDEX"), S("-1"));
    EXPECT_EQ(groupe.checkedButton(), nullptr);
    EXPECT_TRUE(groupe.exclusive());

    QGroupBox sansBoutons;
    // Without radio buttons even index 0 designates nothing.
    EXPECT_EQ(ExecuterActionMacro(&sansBoutons, S("INDEX"), S("0")), R::SansEffet);
}

namespace {

// A control of a higher layer that plays "SAISIR" itself.
class SaisieMontant : public QLineEdit, public TControleMacro {
public:
    // The return value tells the caller whether the control played the action: false hands it back
    // to the generic handling, true ends it there.
    bool ExecuterActionMacro(const QString& Action, const QString& Texte) override {
        if (Action != QStringLiteral("SAISIR"))
            return false;
        // The prefix proves that this version ran, since the generic "SAISIR" would leave "12,50"
        // alone.
        setText(QStringLiteral("montant ") + Texte);
        return true;
    }
};

} // namespace

TEST(ControlesMacro, ControlesQuiJouentLesActionsEuxMemes) {
    SaisieMontant montant;
    EXPECT_EQ(ExecuterActionMacro(&montant, S("SAISIR"), S("12,50")), R::Executee);
    EXPECT_EQ(montant.text(), S("montant 12,50"));
    ExecuterActionMacro(&montant, S("TOUCHE"), S("X"));
    // setText leaves the cursor at the end, so the key's character lands after "12,50".
    EXPECT_EQ(montant.text(), S("montant 12,50X")) << "other actions take the generic handling";
    // "TAPER" is declined by the control and then unknown to the generic handling too, which gives
    // ActionInconnue rather than SansEffet.
    EXPECT_EQ(ExecuterActionMacro(&montant, S("TAPER"), S("X")), R::ActionInconnue);
}

// Components are found by name without regard to case, nearest first, menus included, never in
// another window that belongs to this one.
TEST(ControlesMacro, TrouverComposant) {
    QDialog fenetre;
    auto* cadre = new QWidget(&fenetre);
    // Created first and one level deeper than its namesake, this edit would be the one found by a
    // depth-first search; the test wants the direct child.
    auto* profond = new QLineEdit(cadre);
    profond->setObjectName(S("EditNom"));
    auto* direct = new QLineEdit(&fenetre);
    direct->setObjectName(S("EditNom"));
    auto* menu = new QMenu(&fenetre);
    QAction* action = menu->addAction(S("Quitter"));
    action->setObjectName(S("MenuQuitter"));
    auto* dialogue = new QDialog(&fenetre);
    auto* autre = new QLineEdit(dialogue);
    autre->setObjectName(S("EditAutre"));

    EXPECT_EQ(TrouverComposantMacro(&fenetre, S("EDITNOM")), direct);
    EXPECT_EQ(TrouverComposantMacro(&fenetre, S("MENUQUITTER")), action);
    EXPECT_EQ(TrouverComposantMacro(&fenetre, S("EDITAUTRE")), nullptr);
    // The dialog's contents are hidden only from its owner: a search that starts at the dialog
    // finds them.
    EXPECT_EQ(TrouverComposantMacro(dialogue, S("EDITAUTRE")), autre);
    // The unnamed frame has an empty object name, so an empty search must be refused rather than
    // compared.
    EXPECT_EQ(TrouverComposantMacro(&fenetre, QString()), nullptr);
}
