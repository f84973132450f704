// The bookmark dialogs, the value dialog and the small formatting dialogs.
#include "editions/rtf/F_DialoguesRTF.h"
#include "editions/rtf/F_RTFSignets.h"
#include "editions/rtf/U_EditeurRTF.h"
#include "foundation/noyau/U_Test.h"
#include "tests/editions/rtf/editeur/FixtureEditeur.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include <gtest/gtest.h>

using namespace test;

// Keys sent to the edit go through a filter, character by character: letters become capitals, a
// space becomes an underscore, and "-" and "é" are dropped. So "ab c-é1" ends as "AB_C1". The OK
// button follows the field, enabled while it holds a name and disabled again once it is cleared.
TEST(AjoutSignet, SaisieFiltreeEtLimitee) {
    TFormRTFAjoutSignet d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Ajout d'un signet"));
    EXPECT_FALSE(d.BoutonOK()->isEnabled());
    Taper(d.EditNom(), QStringLiteral("ab c-é1"));
    EXPECT_EQ(d.EditNom()->text(), QStringLiteral("AB_C1"));
    EXPECT_TRUE(d.BoutonOK()->isEnabled());
    d.EditNom()->clear();
    EXPECT_FALSE(d.BoutonOK()->isEnabled());
    // A name stops at 68 characters, so the last two of these 70 keys are dropped.
    Taper(d.EditNom(), QString(70, u'z'));
    EXPECT_EQ(d.EditNom()->text(), QString(68, u'Z'));
    // A name set by code gets the same capitals and underscores as a typed one.
    d.SetNom(QStringLiteral("NOTE ANNUELLE"));
    EXPECT_EQ(d.Nom(), QStringLiteral("NOTE_ANNUELLE"));
}

TEST(SelectionValeur, EntierSeulementEtMessage) {
    TInterceptionMessages messages;
    TFormRTFSelectionValeur d;
    d.SetLibelle(QStringLiteral("Hauteur de ligne"));
    d.SetValeur(12);
    d.EditValeur()->clear();
    // Typed letters and the minus sign are refused key by key, which leaves the digits "12".
    Taper(d.EditValeur(), QStringLiteral("1a-2"));
    EXPECT_EQ(d.EditValeur()->text(), QStringLiteral("12"));
    // setText goes round the key filter, so the check on the whole text has to catch this one. An
    // unreadable text counts as 0, not as its leading 12.
    d.EditValeur()->setText(QStringLiteral("12a")); // pasted
    EXPECT_EQ(d.Valeur(), 0);
    // open() returns at once, unlike exec(), so the test can call accept() itself and see whether
    // the dialog stays up.
    d.open();
    d.accept();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(messages.Textes(), Liste({"La valeur saisie est incorrecte!"}));
    EXPECT_EQ(messages.Messages().value(0).Type, mtWarning);
    // A valid text lets the same accept() close the dialog, with no second message.
    d.EditValeur()->setText(QStringLiteral("40"));
    d.accept();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Valeur(), 40);
}

TEST(GestionSignets, SupprimerGardeLeTexte) {
    TInterceptionMessages messages;
    QTextEdit e;
    QTextCursor c = e.textCursor();
    c.insertText(QStringLiteral("début"));
    CreerSignet(c, QStringLiteral("A"), true);
    c.insertText(QStringLiteral("milieu"));
    CreerSignet(c, QStringLiteral("B"), true);
    TFormRTFGestionSignet g(&e, true);
    EXPECT_EQ(g.windowTitle(), QStringLiteral("Gestion des signets"));
    ASSERT_EQ(g.Liste()->count(), 2);
    EXPECT_EQ(g.Liste()->currentRow(), 0);

    g.Liste()->setCurrentRow(1);
    g.AllerAuSignetSelectionne();
    // A bookmark is text in the document, its name between two spaces. Going to it puts the cursor
    // on the leading space.
    EXPECT_EQ(e.textCursor().position(), e.document()->find(QStringLiteral(" B ")).selectionStart());

    // The answer is queued before the call because Supprimer asks its question while it runs. No
    // leaves the list whole; the second call's question is therefore entry 1 of the recorded
    // messages.
    messages.AjouterReponse(mrNo);
    g.Supprimer();
    EXPECT_EQ(g.Liste()->count(), 2);
    messages.AjouterReponse(mrYes);
    g.Supprimer();
    EXPECT_EQ(messages.Textes().value(1),
              QStringLiteral("Etes-vous sûr de vouloir supprimer le signet \"B\" ?"));
    ASSERT_EQ(g.Liste()->count(), 1);
    EXPECT_EQ(g.Liste()->currentRow(), 0); // the list became shorter: its last entry
    EXPECT_EQ(ListeSignets(*e.document()), Liste({"A"}));
    EXPECT_EQ(TexteVisible(*e.document()), QStringLiteral("début A milieu B "));

    // the display switch of the check box
    g.CaseAfficher()->setChecked(false);
    // Hiding takes away " A " but " B " stays, since a deleted bookmark leaves its name behind as
    // ordinary text.
    EXPECT_EQ(TexteVisible(*e.document()), QStringLiteral("débutmilieu B "));
    EXPECT_FALSE(g.AfficherSignets());

    messages.AjouterReponse(mrYes);
    g.Supprimer();
    EXPECT_EQ(g.Liste()->count(), 0);
    EXPECT_FALSE(g.BoutonSupprimer()->isEnabled());
    EXPECT_FALSE(g.BoutonAller()->isEnabled());
}

TEST(DialoguesFormat, ValeursRendues) {
    // page set-up: centimetres shown, twips kept
    const int marges[4] = {1420, 1420, 1420, 1420};
    TFormRTFMiseEnPage page(false, marges, nullptr);
    // 567 twips make a centimetre, so 1420 twips are 2.504 cm.
    EXPECT_NEAR(page.Marge(0)->value(), 2.5, 0.01);
    page.Marge(2)->setValue(1.0);
    int lues[4] = {};
    page.Marges(lues);
    // An untouched margin comes back exactly. Converted back from a displayed 2.50 it would be
    // about 1417.
    EXPECT_EQ(lues[0], 1420);
    EXPECT_EQ(lues[2], 567);
    EXPECT_FALSE(page.Paysage());

    // tab stops: a position set twice keeps one stop
    TFormRTFTabulations tabs({});
    tabs.Position()->setValue(2.0);
    tabs.Ajouter();
    tabs.Position()->setValue(1.0);
    tabs.Ajouter();
    tabs.Alignement()->setCurrentIndex(2);
    // This second stop at 2.0 replaces the first and brings its own alignment, right instead of
    // the default. The list is also sorted by position, though 2.0 was added before 1.0.
    tabs.Position()->setValue(2.0);
    tabs.Ajouter();
    ASSERT_EQ(tabs.Tabulations().size(), 2);
    EXPECT_LT(tabs.Tabulations()[0].position, tabs.Tabulations()[1].position);
    EXPECT_EQ(tabs.Tabulations()[1].type, QTextOption::RightTab);

    // search and replace on the text
    TInterceptionMessages messages;
    QTextEdit e;
    e.setPlainText(QStringLiteral("Un chat, un CHAT, une chatte."));
    TFormRTFRecherche r(&e, true);
    r.EditRecherche()->setText(QStringLiteral("chat"));
    r.EditRemplacement()->setText(QStringLiteral("chien"));
    r.CaseMotEntier()->setChecked(true);
    // Upper and lower case are treated alike, so "CHAT" is replaced too, while the whole-word box
    // protects "chatte". That makes two replacements.
    EXPECT_EQ(r.ToutRemplacer(), 2);
    EXPECT_EQ(e.toPlainText(), QStringLiteral("Un chien, un chien, une chatte."));
    r.EditRecherche()->setText(QStringLiteral("loup"));
    EXPECT_FALSE(r.Suivant());
    EXPECT_EQ(messages.Textes(), Liste({"Texte introuvable."}));
}
