// What the editor does to its text: codes, bookmarks, tables, tool-bar configurations.
#include "editions/rtf/U_EditeurRTF.h"
#include "foundation/monnaie/U_UtilsDiversFormat.h"
#include "tests/editions/rtf/editeur/FixtureEditeur.h"

#include <QtGui/QTextBlock>
#include <QtGui/QTextTable>
#include <QtWidgets/QTextEdit>
#include <gtest/gtest.h>

using namespace test;

namespace {

// Selects from the first to the last position of the cell and returns the selected text. An empty
// cell gives an empty string because both positions are the same.
QString Cellule(QTextTable* t, int l, int k) {
    QTextCursor c = t->cellAt(l, k).firstCursorPosition();
    c.setPosition(t->cellAt(l, k).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return c.selectedText();
}

// Walks the paragraphs in document order and asks for the table around each one. A table comes up
// once per paragraph in its cells, so the contains test keeps a single entry. The result is in the
// order in which the tables appear, which the splitting tests rely on when they index it.
QList<QTextTable*> Tableaux(QTextDocument& doc) {
    QList<QTextTable*> r;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (QTextTable* t = QTextCursor(b).currentTable(); t && !r.contains(t))
            r.append(t);
    return r;
}

} // namespace

TEST(ConfigurationBarres, ParMode) {
    // The configuration is one string of two-character codes, with "|" standing alone as a
    // separator. ElementsConfiguration cuts it into those pieces.
    EXPECT_EQ(ElementsConfiguration(ConfigurationBarreOutils1(tmuVisuSeul)),
              Liste({"F2", "F4", "|", "F9", "Fa", "Fb", "|", "E9"}));
    EXPECT_EQ(ConfigurationBarreOutils1(tmuUnFichier),
              QStringLiteral("D4F2F4|F9FaFb|E1E2E6E7E5E9Ea||1b1cB1B2B4B5B6B9|B7B81d1e|"));
    // Ten characters are the first five codes of the bar.
    EXPECT_EQ(ConfigurationBarreOutils1(tmuPlusieurFichier).left(10), QStringLiteral("D2D3D4F2F4"));
    EXPECT_TRUE(ConfigurationBarreOutils2(tmuVisuSeul).isEmpty());
    EXPECT_EQ(ConfigurationBarreOutils2(tmuSansFichier),
              QStringLiteral("CaCbJbCcCd|C1C2C4C3Jc|||H1H2H3H4H5H6H7H8HaHbHgHhHiHjHkHlHmHn|J1J2|"));
}

// The expected shares follow 255 / n - 1, with one more for the first 255 mod n - 1 columns. For 7
// columns: 255 / 7 is 36, less one is 35; 255 mod 7 is 3, so 2 columns get 36. The sum therefore
// stays below 255, and zero columns give an empty list.
TEST(LargeursColonnes, PartsDe255) {
    const struct {
        int n;
        QList<int> attendu;
    } cas[] = {
        {0, {}},
        {1, {254}},
        {3, {84, 84, 84}},     // 255 mod 3 = 0: nobody gets more
        {4, {63, 63, 62, 62}}, // 255 mod 4 - 1 = 2 columns one more
        {7, {36, 36, 35, 35, 35, 35, 35}},
    };
    for (const auto& c : cas)
        EXPECT_EQ(LargeursColonnesRequete(c.n), c.attendu) << c.n;
}

TEST(CodesCommentaire, RemplacesParLesReponsesSansCrochets) {
    QTextEdit e;
    // The text mixes the cases that matter: a plain code, two codes side by side, a "[" with no
    // end in its paragraph, and an empty pair.
    e.setPlainText(QStringLiteral("Total : [TOTAL] ; [A][B]\nsans fin [X\n[] vide"));
    QStringList vus;
    QList<int> positions;
    RemplacerCodesCommentaire(&e, [&](QTextEdit* t, int p, const QString& code) {
        EXPECT_EQ(t, &e);
        EXPECT_EQ(t->textCursor().position(), p);
        vus.append(code);
        positions.append(p);
        // The first answer carries brackets of its own to show that they are taken off: "[42]"
        // arrives in the text as "42". It is also shorter than "[TOTAL]", so the codes behind it
        // move and must still be found.
        return code == QLatin1String("TOTAL") ? QStringLiteral("[42]") : QStringLiteral("<%1>").arg(code);
    });
    // a code ends at the first "]"; one never spans two paragraphs; the answers are not searched
    EXPECT_EQ(vus, Liste({"TOTAL", "A", "B", ""}));
    // "Total : " has 8 characters, so the position handed over is that of the opening bracket.
    EXPECT_EQ(positions.value(0), 8);
    // The unfinished "[X" is left as it was, while "[]" counts as a code with an empty name and
    // gets its answer.
    EXPECT_EQ(e.toPlainText(), QStringLiteral("Total : 42 ; <A><B>\nsans fin [X\n<> vide"));
}

TEST(CodesCommentaire, UnGestionnaireQuiInsereUnTableau) {
    QTextEdit e;
    e.setPlainText(QStringLiteral("Avant [BALANCE] milieu [TOTAL] fin"));
    auto requete = RequeteComptes();
    QStringList vus;
    // Here the handler changes the document itself and returns an empty answer. The search has to
    // go on behind the inserted table although all later positions have moved, otherwise [TOTAL]
    // would be missed or left in place.
    RemplacerCodesCommentaire(&e, [&](QTextEdit* t, int, const QString& code) {
        vus.append(code);
        if (code == QLatin1String("BALANCE")) {
            InsererTableauRequete(t, requete.get(), false);
            return QString();
        }
        return QStringLiteral("42");
    });
    EXPECT_EQ(vus, Liste({"BALANCE", "TOTAL"}));
    const QString texte = TexteVisible(*e.document());
    EXPECT_FALSE(texte.contains(u'['));
    EXPECT_TRUE(texte.contains(QStringLiteral("milieu 42 fin")));
    ASSERT_EQ(Tableaux(*e.document()).size(), 1);
    // One header row and two rows of data.
    EXPECT_EQ(Tableaux(*e.document())[0]->rows(), 3);
}

TEST(TableauRequete, EnteteLignesEtLargeurs) {
    QTextEdit e;
    e.setPlainText(QStringLiteral("Ligne"));
    auto requete = RequeteComptes();
    InsererTableauRequete(&e, requete.get(), true);
    const auto tableaux = Tableaux(*e.document());
    ASSERT_EQ(tableaux.size(), 1);
    QTextTable* t = tableaux[0];
    ASSERT_EQ(t->rows(), 3);
    ASSERT_EQ(t->columns(), 3); // the hidden field stays out
    EXPECT_EQ(Cellule(t, 0, 0), QStringLiteral("Compte"));
    EXPECT_EQ(Cellule(t, 0, 1), QStringLiteral("Solde"));
    EXPECT_EQ(Cellule(t, 0, 2), QStringLiteral("NB"));
    EXPECT_EQ(Cellule(t, 1, 0), QStringLiteral("401000"));
    // The expected amount comes from FormaterNombre itself, so the test does not fix the
    // separators it uses.
    EXPECT_EQ(Cellule(t, 1, 1), FormaterNombre(tcMonnetaireSansZero, 1234.5));
    EXPECT_EQ(Cellule(t, 2, 1), QString()); // an amount of zero shows nothing
    EXPECT_EQ(Cellule(t, 2, 2), QStringLiteral("7"));
    const QTextCursor entete = t->cellAt(0, 1).firstCursorPosition();
    // An alignment value can also hold vertical flags; the mask keeps the horizontal part for an
    // exact comparison.
    EXPECT_EQ(entete.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(entete.charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(t->cellAt(1, 1).firstCursorPosition().blockFormat().alignment() & Qt::AlignRight);
    EXPECT_TRUE(t->cellAt(1, 0).firstCursorPosition().blockFormat().alignment() & Qt::AlignLeft);
    const auto largeurs = t->format().columnWidthConstraints();
    ASSERT_EQ(largeurs.size(), 3);
    for (const QTextLength& l : largeurs) {
        EXPECT_EQ(l.type(), QTextLength::PercentageLength);
        // Three columns get 84 shares of 255 each, which is about 32.94 percent. The shares of
        // LargeursColonnes thus become percentages, and the table follows the width of the page.
        EXPECT_DOUBLE_EQ(l.rawValue(), 84 * 100.0 / 255.0);
    }
    // the new line came first: the text stays above, the cursor ends after the table
    EXPECT_EQ(e.document()->begin().text(), QStringLiteral("Ligne"));
    EXPECT_FALSE(e.textCursor().currentTable());
}

TEST(TableauRequete, DansUnTableauLeFractionne) {
    QTextEdit e;
    QTextCursor c(e.document());
    QTextTable* t = c.insertTable(3, 2);
    for (int l = 0; l < 3; ++l)
        t->cellAt(l, 0).firstCursorPosition().insertText(QStringLiteral("L%1").arg(l));
    // The cursor stands in the middle row. The table is cut above that row, so row 0 forms the
    // first part, rows 1 and 2 the last, and the query's table goes between them.
    e.setTextCursor(t->cellAt(1, 1).firstCursorPosition());
    auto requete = RequeteComptes();
    InsererTableauRequete(&e, requete.get(), false);
    const auto tableaux = Tableaux(*e.document());
    ASSERT_EQ(tableaux.size(), 3);
    EXPECT_EQ(tableaux[0]->rows(), 1);
    EXPECT_EQ(Cellule(tableaux[0], 0, 0), QStringLiteral("L0"));
    EXPECT_EQ(Cellule(tableaux[1], 0, 0), QStringLiteral("Compte"));
    EXPECT_EQ(tableaux[2]->rows(), 2);
    EXPECT_EQ(Cellule(tableaux[2], 0, 0), QStringLiteral("L1"));
    EXPECT_EQ(Cellule(tableaux[2], 1, 0), QStringLiteral("L2"));
}

TEST(TableauRequete, SansChampVisibleRienNestInsere) {
    QTextEdit e;
    auto requete = RequeteComptes();
    // With every field hidden there is no column to build.
    for (int i = 0; i < requete->FieldCount(); ++i)
        requete->Fields(i)->Visible = false;
    InsererTableauRequete(&e, requete.get(), true);
    EXPECT_TRUE(Tableaux(*e.document()).isEmpty());
    // The request for a new line is dropped as well, so the document stays completely empty rather
    // than gaining a blank paragraph.
    EXPECT_TRUE(e.document()->isEmpty());
}

TEST(FractionnerTableau, PremiereLigneEtSuivantes) {
    // Row 0 has nothing above it to split off, so the table stays whole and the free paragraph
    // goes before it. Row 2 cuts three rows into two and one.
    for (int ligne : {0, 2}) {
        QTextDocument doc;
        QTextCursor c(&doc);
        QTextTable* t = c.insertTable(3, 1);
        for (int l = 0; l < 3; ++l)
            t->cellAt(l, 0).firstCursorPosition().insertText(QStringLiteral("L%1").arg(l));
        QTextCursor dans = t->cellAt(ligne, 0).firstCursorPosition();
        // The call moves the cursor it is given, which is why the same cursor is examined
        // afterwards.
        FractionnerTableau(dans);
        EXPECT_FALSE(dans.currentTable()) << ligne; // in the paragraph between
        const auto tableaux = Tableaux(doc);
        if (ligne == 0) {
            ASSERT_EQ(tableaux.size(), 1);
            EXPECT_EQ(tableaux[0]->rows(), 3);
            EXPECT_LT(dans.position(), tableaux[0]->firstPosition());
        } else {
            ASSERT_EQ(tableaux.size(), 2);
            EXPECT_EQ(tableaux[0]->rows(), 2);
            EXPECT_EQ(tableaux[1]->rows(), 1);
            EXPECT_EQ(Cellule(tableaux[1], 0, 0), QStringLiteral("L2"));
        }
    }
}

TEST(Signets, CreesDepuisLaSelectionAfficheOuMasques) {
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Le clé été ici"));
    c = doc.find(QStringLiteral("clé été"));
    // The name is made from the selected words: accents are removed but their letters kept, and
    // the space becomes "_". Typed names differ, since there the "é" is dropped altogether. The
    // selection collapses to its start, position 3, so the bookmark will go before the words and
    // not replace them.
    const QString nom = NomSignetSelection(c);
    EXPECT_EQ(nom, QStringLiteral("CLE_ETE"));
    EXPECT_FALSE(c.hasSelection());
    EXPECT_EQ(c.position(), 3);
    ASSERT_TRUE(CreerSignet(c, nom, false));
    EXPECT_EQ(ListeSignets(doc), Liste({"CLE_ETE"}));
    // toPlainText also returns hidden characters, so this shows what the document holds and
    // TexteVisible what the user sees. The two spaces after "Le" are the original one and the one
    // that opens the bookmark.
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Le  CLE_ETE clé été ici"));
    EXPECT_EQ(TexteVisible(doc), QStringLiteral("Le clé été ici")); // hidden
    // what is typed next is outside the bookmark
    c.insertText(QStringLiteral("x"));
    EXPECT_EQ(TexteVisible(doc), QStringLiteral("Le xclé été ici"));
    // made again: nothing
    const QString avant = doc.toPlainText();
    EXPECT_FALSE(CreerSignet(c, nom, false));
    EXPECT_EQ(doc.toPlainText(), avant);

    AppliquerAffichageSignets(doc, true);
    // Once the bookmarks are shown, no character is hidden any more and both texts agree.
    EXPECT_EQ(TexteVisible(doc), doc.toPlainText());
    QTextCursor va(&doc);
    ASSERT_TRUE(AllerAuSignet(va, nom));
    EXPECT_EQ(va.position(), 3);
    EXPECT_FALSE(AllerAuSignet(va, QStringLiteral("AUTRE")));

    // written and read back in RTF, the bookmark stays
    QTextDocument relu;
    ASSERT_TRUE(LireRTF(EcrireRTF(doc), relu));
    EXPECT_EQ(ListeSignets(relu), Liste({"CLE_ETE"}));

    // deleted, its text stays and shows
    AppliquerAffichageSignets(doc, false);
    EXPECT_TRUE(SupprimerSignet(doc, nom));
    EXPECT_TRUE(ListeSignets(doc).isEmpty());
    EXPECT_EQ(TexteVisible(doc), doc.toPlainText());
    EXPECT_FALSE(SupprimerSignet(doc, nom));
}

TEST(Signets, SelectionVideNeProposeRien) {
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("a   b"));
    c.setPosition(1);
    c.setPosition(4, QTextCursor::KeepAnchor);
    // Positions 1 to 4 cover the three spaces. Blank text gives no name, and the selection is left
    // alone, whereas a usable one is collapsed.
    EXPECT_TRUE(NomSignetSelection(c).isEmpty());
    EXPECT_TRUE(c.hasSelection());
}

TEST(Signets, NomsNettoyes) {
    const struct {
        QString saisi, garde;
    } cas[] = {
        {QStringLiteral("ab c"), QStringLiteral("AB_C")},
        {QStringLiteral("é-1.z"), QStringLiteral("1Z")},
        {QString(70, u'a'), QString(68, u'A')},
        {QStringLiteral("  "), QStringLiteral("__")},
    };
    // The last case shows that cleaning does not trim: two spaces become two underscores.
    // NomSignetSelection treats blank text differently and returns an empty name.
    for (const auto& c : cas)
        EXPECT_EQ(NettoyerNomSignet(c.saisi), c.garde) << c.saisi.toStdString();
}

TEST(ImpressionRTF, DocumentSansTexteMasque) {
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("vu "));
    QTextCharFormat masque;
    masque.setProperty(ProprieteTexteMasque, true);
    c.insertText(QStringLiteral("caché"), masque);
    // The explicit plain format keeps this text from taking over the hidden property of the
    // insertion before it.
    c.insertText(QStringLiteral(" encore"), QTextCharFormat());
    // The function returns a new document that belongs to the caller, hence the unique_ptr.
    std::unique_ptr<QTextDocument> copie(DocumentSansTexteMasque(doc));
    // Both spaces around the hidden word were visible text, so they now stand next to each other.
    EXPECT_EQ(copie->toPlainText(), QStringLiteral("vu  encore"));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("vu caché encore"));
}
