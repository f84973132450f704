// The analytic section search windows on the accounting fixture, their controls found by name:
// a hierarchical dossier of three levels with the sections
//   A Atelier / A B Bureau / A B C Chantier / A E Entrepôt / D Dépôt,
// a dossier of independent levels, a one-level dossier and another base reached by its logical
// name.
#include "accounting/entries/analytique/F_RechSectionAna.h"
#include "accounting/entries/analytique/F_RechSectionAnaNonHierarchique.h"
#include "accounting/entries/analytique/U_EditListe.h"
#include "data/U_ZuvTable.h"
#include "foundation/theme/U_GestionCouleurs.h"
#include "platform/Exception.h"
#include "tests/accounting/support/BaseAnalytiqueAutre.h"
#include "tests/accounting/support/FixtureCompta.h"
#include "tests/support/Textes.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Sends one key press per character straight to the widget, without a release. The key is the
// character's upper-case code, which equals the Qt key for ASCII letters and signs ("a" gives
// Key_A, "+" gives Key_Plus), while the event's text keeps the case typed. sendEvent returns once
// the press is handled, so a test can check the result on the next line.
void taperSections(QWidget* w, const QString& texte) {
    for (const QChar c : texte) {
        QKeyEvent appui(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &appui);
    }
}

// A control that is missing or of another type is recorded as a failure but still returned as
// null, because ASSERT_NE cannot be used in a function that returns a value. Callers use the
// result directly, so a wrong name stops the run at its first use.
template <class T> T* composantSections(QWidget* fenetre, const char* nom) {
    auto* c = qobject_cast<T*>(TrouverComposantMacro(fenetre, QLatin1String(nom)));
    EXPECT_NE(c, nullptr) << nom;
    return c;
}

QStringList codesListe(TEditListe* e) {
    return e->ListeCode().Textes();
}

// Runs Action on the modal window once it shows; the window is cancelled afterwards if Action
// left it open.
void pendantLaFenetreSections(std::function<void(QDialog*)> Action) {
    // The timer fires only once an event loop runs, so this must be called before the blocking
    // Executer, whose modal loop then runs the lambda. Action is captured by value because this
    // function has already returned by then; whatever Action itself holds by reference must live
    // until Executer returns.
    QTimer::singleShot(0, [Action] {
        auto* f = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        Action(f);
        if (f->isVisible())
            f->reject();
    });
}

// Dossier shared by the window tests: three hierarchical levels and five sections. In tree order
// the nodes are A 0, B 1, C 2, E 3 and D 4, which the expected indexes rely on.
class FenetresSections : public FixtureDossierCompta {
protected:
    void completerDossier(TJetStore& base) override {
        FixtureDossierCompta::completerDossier(base);
        base.executer(
            QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_NIV_ANA = 3, PAR_ANA_LIB_N1 = \"Activité\", "
                           "PAR_ANA_LIB_N2 = \"Site\", PAR_ANA_LIB_N3 = \"Projet\", "
                           "PAR_ANA_NON_HIERARCHIQUE = FALSE"));
        // Each string is a complete VALUES list with its own double quotes, so a single %1 takes
        // all four columns. fromUtf8 is needed for the accented labels.
        for (const char* s : {"\"A\", \"\", \"\", \"Atelier\"", "\"A\", \"B\", \"\", \"Bureau\"",
                              "\"A\", \"B\", \"C\", \"Chantier\"", "\"A\", \"E\", \"\", \"Entrepôt\"",
                              "\"D\", \"\", \"\", \"Dépôt\""})
            base.executer(
                QStringLiteral("INSERT INTO SECTION_ANA (SEC_N1, SEC_N2, SEC_N3, SEC_LIB) VALUES (%1)")
                    .arg(QString::fromUtf8(s)));
    }
    // Changes the level count through the data module's own table instead of SQL. The record must
    // be in Edit before the field is set, and Post writes it. The tests call it before preparing
    // the window that is to use the new count.
    static void niveaux(int n) {
        TZuvTable* t = DataModuleBDDCompta().TablePARAMETRE();
        t->Edit();
        t->FieldByName(QStringLiteral("PAR_NIV_ANA"))->SetAsInteger(n);
        t->Post();
    }
    // The texts of the selected node and of the three edits.
    static QStringList etat(TFormRechSectionAna& f) {
        // A negative index means that no node is selected; "-" then takes its place, so the list
        // keeps four texts and mid(1) always gives the three edits.
        const int i = f.NoeudSelectionne();
        return {i < 0 ? QStringLiteral("-") : f.Noeuds().at(i).Texte, f.EditListeN1->text(),
                f.EditListeN2->text(), f.EditListeN3->text()};
    }
};

TEST_F(FenetresSections, ArbreEtSaisieDesCodes) {
    TFormRechSectionAna f;
    f.Preparer();
    EXPECT_EQ(f.windowTitle(), S("Recherche de section analytique"));
    QTreeWidget* arbre = composantSections<QTreeWidget>(&f, "TreeView");
    ASSERT_EQ(arbre->topLevelItemCount(), 2);
    QTreeWidgetItem* a = arbre->topLevelItem(0);
    EXPECT_EQ(a->text(0), S("A - Atelier"));
    ASSERT_EQ(a->childCount(), 2);
    EXPECT_EQ(a->child(0)->child(0)->text(0), S("C - Chantier"));
    // The text colour tells the level: black for 1, blue for 2, green for 3.
    EXPECT_EQ(a->foreground(0).color(), QColor(Qt::black));
    EXPECT_EQ(a->child(0)->foreground(0).color(), QColor(0, 0, 255));
    EXPECT_EQ(a->child(0)->child(0)->foreground(0).color(), QColor(0, 128, 0));
    EXPECT_EQ(codesListe(f.EditListeN1), QStringList({S("A"), S("D")}));

    // Typing A then B selects B under A; the edits keep what is typed.
    taperSections(f.EditListeN1, S("a"));
    // The lower-case "a" ends up as "A" in the edit.
    EXPECT_EQ(etat(f), QStringList({S("A - Atelier"), S("A"), S(""), S("")}));
    taperSections(f.EditListeN2, S("b"));
    EXPECT_EQ(etat(f), QStringList({S("B - Bureau"), S("A"), S("B"), S("")}));
    // No section under A matches once x is typed, so the selection is dropped instead of staying
    // on B.
    taperSections(f.EditListeN2, S("x"));
    EXPECT_EQ(etat(f)[0], S("-"));

    // Choosing a node fills the edits, those below it emptied.
    arbre->setCurrentItem(a->child(0)->child(0));
    EXPECT_EQ(etat(f), QStringList({S("C - Chantier"), S("A"), S("B"), S("C")}));
    arbre->setCurrentItem(arbre->topLevelItem(1));
    EXPECT_EQ(etat(f), QStringList({S("D - Dépôt"), S("D"), S(""), S("")}));

    // "+" and "-" typed in an edit expand and collapse the tree.
    taperSections(f.EditListeN1, S("+"));
    EXPECT_TRUE(a->isExpanded() && a->child(0)->isExpanded());
    // The sign acts as a command and is not inserted: the edit still holds the D set by the node
    // chosen above.
    EXPECT_EQ(f.EditListeN1->text(), S("D"));
    taperSections(f.EditListeN1, S("-"));
    EXPECT_FALSE(a->isExpanded());
}

// The rules tested here run on focus changes, so the window has to be shown and made active, and
// events are processed after each move before the result is read.
TEST_F(FenetresSections, ListesDeCodesEtSortieDesNiveaux) {
    TFormRechSectionAna f;
    f.Preparer();
    f.show();
    QApplication::setActiveWindow(&f);
    f.EditListeN1->setFocus();
    taperSections(f.EditListeN1, S("A"));
    f.EditListeN2->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(codesListe(f.EditListeN2), QStringList({S("B"), S("E")})) << "the list follows level 1";
    taperSections(f.EditListeN2, S("B"));
    f.EditListeN3->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(codesListe(f.EditListeN3), QStringList({S("C")}));

    // Leaving level 2 on a level 3 that does not exist empties level 3 only.
    taperSections(f.EditListeN3, S("Z"));
    // Focus goes back to level 2 first, then to level 1: it is the second move that leaves level
    // 2, with A / B / Z, a chain that no section has.
    f.EditListeN2->setFocus();
    QCoreApplication::processEvents();
    f.EditListeN1->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(etat(f).mid(1), QStringList({S("A"), S("B"), S("")}));
    // Leaving level 1 with a level 2 that is not under it empties levels 2 and 3.
    f.EditListeN2->SetText(S("Q"));
    // C does exist under A / B, but it must go too once its level 2 is refused. Focus is already
    // on level 1 here, so the check comes with the move to level 2 below.
    f.EditListeN3->SetText(S("C"));
    f.EditListeN1->setFocus();
    QCoreApplication::processEvents();
    f.EditListeN2->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(etat(f).mid(1), QStringList({S("A"), S(""), S("")}));
}

// The same object runs three times, each run starting from the codes the previous one left: D kept
// by the cancel, A / B / C taken by OK, then A kept again.
TEST_F(FenetresSections, DetailEtAnnulation) {
    TInterceptionMessages boites;
    TRechSectionAna r;
    r.N1 = S("D");
    r.Detail = true;
    // Cancel leaves the codes as given.
    pendantLaFenetreSections([](QDialog* f) {
        auto* w = static_cast<TFormRechSectionAna*>(f);
        EXPECT_EQ(w->NoeudSelectionne(), 4) << "the given codes select their node";
        // Selecting B before cancelling changes the window's codes, which shows that they are not
        // copied back to the caller.
        w->TreeView->setCurrentItem(w->TreeView->topLevelItem(0)->child(0));
        composantSections<QPushButton>(f, "BitBtnAnnuler")->click();
    });
    EXPECT_FALSE(r.Executer());
    EXPECT_EQ(QStringList({r.N1, r.N2, r.N3}), QStringList({S("D"), S(""), S("")}));

    // With Detail a node above the last level is refused; the last level is taken.
    pendantLaFenetreSections([](QDialog* f) {
        auto* w = static_cast<TFormRechSectionAna*>(f);
        w->TreeView->setCurrentItem(w->TreeView->topLevelItem(0)->child(0));
        w->BitBtnOK->click();
        EXPECT_TRUE(f->isVisible());
        w->TreeView->setCurrentItem(w->TreeView->topLevelItem(0)->child(0)->child(0));
        w->BitBtnOK->click();
    });
    EXPECT_TRUE(r.Executer());
    // One message in all: the OK on B, level 2 of 3, was refused, and neither the cancelled run
    // nor the OK on C added another.
    EXPECT_EQ(boites.Textes(), QStringList({S("Vous devez sélectionner le niveau le plus fin !")}));
    EXPECT_EQ(QStringList({r.N1, r.N2, r.N3}), QStringList({S("A"), S("B"), S("C")}));

    // Without a selected node, OK closes as cancelled.
    r.Detail = false;
    pendantLaFenetreSections([](QDialog* f) {
        auto* w = static_cast<TFormRechSectionAna*>(f);
        // Detail is off, so the missing node alone decides the outcome here. The window must be
        // hidden before the lambda ends, otherwise the helper's own reject would hide the
        // difference.
        taperSections(w->EditListeN1, S("Z"));
        w->BitBtnOK->click();
        EXPECT_FALSE(f->isVisible());
    });
    EXPECT_FALSE(r.Executer());
    EXPECT_EQ(r.N1, S("A"));
}

TEST_F(FenetresSections, BaseAUnNiveau) {
    niveaux(1);
    TFormRechSectionAna h;
    h.Preparer();
    EXPECT_TRUE(h.EditListeN2->isHidden() && h.LabelN2->isHidden() && h.EditListeN3->isHidden());
    EXPECT_FALSE(h.EditListeN1->isHidden());
    EXPECT_EQ(h.TreeView->topLevelItemCount(), 2);
    // A has sections under it in the dossier, but with one level they are left out of the tree.
    EXPECT_EQ(h.TreeView->topLevelItem(0)->childCount(), 0);

    TFormRechSectionAnaNonHierarchique n;
    n.Preparer();
    // The group boxes share the height among the levels in use: 405 for one, 200 each for two, 136
    // for three.
    EXPECT_EQ(n.GroupBoxSecN1->height(), 405);
    EXPECT_TRUE(n.GroupBoxSecN2->isHidden() && n.GroupBoxSecN3->isHidden() && n.EditListeN2->isHidden());
    niveaux(2);
    TFormRechSectionAnaNonHierarchique deux;
    deux.Preparer();
    EXPECT_EQ(deux.GroupBoxSecN2->height(), 200);
    EXPECT_TRUE(deux.GroupBoxSecN3->isHidden());
    // Written as try and catch so that the message can be compared as well; ADD_FAILURE covers the
    // case where nothing is thrown.
    try {
        deux.GrilleNiveau(4);
        ADD_FAILURE() << "level 4";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), S("Le niveau d'analytique n'est pas correct."));
    }
}

class FenetreNonHierarchique : public FenetresSections {
protected:
    // The parent's rows are inserted first and then deleted, since they chain several codes. Here
    // each section fills a single code column, which gives its level: two for level 1, two for
    // level 2 and none for level 3, whose grid stays empty on purpose.
    void completerDossier(TJetStore& base) override {
        FenetresSections::completerDossier(base);
        base.executer(QStringLiteral("DELETE * FROM SECTION_ANA"));
        base.executer(
            QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_NIV_ANA = 3, PAR_ANA_NON_HIERARCHIQUE = TRUE"));
        for (const char* s : {"\"VEN\", \"\", \"\", \"Ventes\"", "\"ACH\", \"\", \"\", \"Achats\"",
                              "\"\", \"NORD\", \"\", \"Nord\"", "\"\", \"SUD\", \"\", \"Sud\""})
            base.executer(
                QStringLiteral("INSERT INTO SECTION_ANA (SEC_N1, SEC_N2, SEC_N3, SEC_LIB) VALUES (%1)")
                    .arg(QString::fromUtf8(s)));
    }
};

TEST_F(FenetreNonHierarchique, GrillesSaisieEtClic) {
    TInterceptionMessages boites;
    TRechSectionAnaNonHierarchique r;
    // The spaces around the code are dropped for display and search: the edit shows SUD and row 1,
    // after NORD, is selected.
    r.N2 = S(" SUD ");
    r.Detail = true;
    pendantLaFenetreSections([&boites](QDialog* f) {
        auto* w = static_cast<TFormRechSectionAnaNonHierarchique*>(f);
        EXPECT_EQ(w->windowTitle(), S("Recherche de section analytique non hierarchisée"));
        EXPECT_EQ(composantSections<QGroupBox>(f, "GroupBoxSecN2")->title(), S("Site"));
        EXPECT_EQ(w->LabelN1->text(), S("Activité"));
        EXPECT_EQ(w->GroupBoxSecN1->height(), 136);
        TGrilleSectionsAna* g1 = composantSections<TGrilleSectionsAna>(f, "AdvColumnGridNiv1");
        ASSERT_EQ(g1->rowCount(), 2);
        EXPECT_EQ(g1->horizontalHeaderItem(1)->text(), S("Libellé"));
        // ACH comes first although VEN was inserted before it, so the rows follow the code order.
        EXPECT_EQ(g1->item(0, 0)->text() + g1->item(0, 1)->text(), S("ACHAchats"));
        EXPECT_EQ(g1->columnWidth(0), 95);
        EXPECT_TRUE(g1->item(0, 0)->font().bold());
        EXPECT_EQ(g1->item(0, 0)->background().color(),
                  CouleurEnQColor(TGestionCouleur::CouleurMiseEnEvidence()));
        TGrilleSectionsAna* g2 = w->AdvColumnGridNiv2;
        EXPECT_EQ(g2->currentRow(), 1) << "the given code's row";
        EXPECT_EQ(w->EditListeN2->text(), S("SUD"));
        EXPECT_EQ(codesListe(w->EditListeN2), QStringList({S("NORD"), S("SUD")}));
        EXPECT_TRUE(w->EditListeN1->ListBox()->isVisible()) << "the level-1 list opens on showing";
        // A level without section shows one empty row; clicking it names the missing code.
        TGrilleSectionsAna* g3 = w->AdvColumnGridNiv3;
        EXPECT_EQ(g3->rowCount(), 1);
        EXPECT_EQ(ExecuterActionMacro(g3, S("INDEX"), S("0")), TResultatActionMacro::Executee);
        EXPECT_EQ(boites.Textes(), QStringList({S("Compte \"\" non trouvé !")}));

        // Typing selects the row; a click puts the code into the edit.
        taperSections(w->EditListeN1, S("v"));
        // A single letter is enough: "v" moves from no typed code to VEN, the second row.
        EXPECT_EQ(g1->currentRow(), 1);
        ExecuterActionMacro(g1, S("INDEX"), S("0"));
        EXPECT_EQ(w->EditListeN1->text(), S("ACH"));
        EXPECT_EQ(g1->currentRow(), 0);
        // Every level must be chosen with Detail.
        w->BitBtnOK->click();
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(boites.Textes().last(), S("Vous devez sélectionner tous les niveaux !"));
        // Levels 1 and 2 hold ACH and SUD, so the refusal puts the focus on the one edit still
        // empty.
        EXPECT_EQ(w->focusWidget(), w->EditListeN3);
        // Level 3 has no section at all, yet P1 is accepted and returned: OK asks for a code at
        // every level, not for an existing section.
        w->EditListeN3->SetText(S("P1"));
        w->BitBtnOK->click();
    });
    EXPECT_TRUE(r.Executer());
    EXPECT_EQ(QStringList({r.N1, r.N2, r.N3}), QStringList({S("ACH"), S("SUD"), S("P1")}));
}

TEST_F(FenetreNonHierarchique, AnnulationEtEffacer) {
    TRechSectionAnaNonHierarchique r;
    r.N1 = S("VEN ");
    pendantLaFenetreSections([](QDialog* f) {
        auto* w = static_cast<TFormRechSectionAnaNonHierarchique*>(f);
        // The edit shows the code trimmed, while the cancelled search must return it with its
        // trailing space.
        EXPECT_EQ(w->EditListeN1->text(), S("VEN"));
        composantSections<QPushButton>(f, "BitBtnEffacer")->click();
        EXPECT_TRUE(w->EditListeN1->text().isEmpty());
        EXPECT_TRUE(w->EditListeN1->ListBox()->isVisible());
        w->BitBtnAnnuler->click();
    });
    EXPECT_FALSE(r.Executer());
    EXPECT_EQ(r.N1, S("VEN ")) << "as given";
}

// Another base through its logical name: its levels, labels and sections; typed codes reach it
// as values.
TEST_F(FenetresSections, AutreBase) {
    // Declared before the windows so that it is destroyed after them. The rows are given out of
    // order, S before N and L before A, so that the sorted tree can be checked.
    BaseAnalytiqueAutre autre({"\"S\", \"\", \"\", \"Sud\"", "\"N\", \"L\", \"\", \"Lille\"",
                               "\"N\", \"\", \"\", \"Nord\"", "\"N\", \"A\", \"\", \"Arras\""});
    TFormRechSectionAna f;
    // The name has to be set before Preparer, which reads the levels, labels and sections.
    f.SetDatabaseName(QStringLiteral("DB_ANA_AUTRE"));
    f.Preparer();
    EXPECT_EQ(f.NbNiveauAna(), 2);
    EXPECT_TRUE(f.EditListeN3->isHidden());
    ASSERT_EQ(f.TreeView->topLevelItemCount(), 2);
    EXPECT_EQ(f.TreeView->topLevelItem(0)->text(0), S("N - Nord"));
    EXPECT_EQ(f.TreeView->topLevelItem(0)->child(0)->text(0), S("A - Arras"));
    EXPECT_EQ(codesListe(f.EditListeN1), QStringList({S("N"), S("S")}));

    TSourceSectionsAna source(QStringLiteral("DB_ANA_AUTRE"));
    QStringList codes2 = source.CodesNiveauHierarchique(2, S("N"), QString());
    // Sorted here because the test checks which codes come back, not their order.
    codes2.sort();
    EXPECT_EQ(codes2, QStringList({S("A"), S("L")}));
    // If this text were pasted into the query, its quote would end the literal and the OR would
    // match rows. An empty result shows that it is compared as one whole code.
    EXPECT_TRUE(source.CodesNiveauHierarchique(2, S("N\") OR (\"1\"=\"1"), QString()).isEmpty());
    EXPECT_TRUE(source.CombinaisonExiste(1, S("N"), S("L"), QString()));
    EXPECT_FALSE(source.CombinaisonExiste(1, S("N"), S("X\" OR \"\"=\""), QString()));
    // With 1 the pair N / L was found above; with 2 the third code counts too, and no section has
    // N / L / Q.
    EXPECT_FALSE(source.CombinaisonExiste(2, S("N"), S("L"), S("Q")));

    TFormRechSectionAnaNonHierarchique n;
    n.SetDatabaseName(QStringLiteral("DB_ANA_AUTRE"));
    n.Preparer();
    // "Ville" comes from the other base; the current dossier calls its level 2 "Site".
    EXPECT_EQ(n.LabelN2->text(), S("Ville"));
    EXPECT_EQ(n.AdvColumnGridNiv2->rowCount(), 2);
}

} // namespace
