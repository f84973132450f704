/*
 * Exercises a form derived from TFicheMacro as it is shown: its activation, the names mode with
 * the F10 key, and the form colour. One small form with a panel, a label, an edit and a menu
 * action is the common subject. ModeNoms and CouleurFiches are global settings, set before the
 * form is built, and a guard object puts them back to neutral when the test ends. Boxes raised by
 * the form are captured by a TInterceptionMessages.
 */
#include "Outils.h"
#include "foundation/macros/U_FicheMacro.h"
#include "foundation/noyau/U_UtilsDivers.h"

#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <gtest/gtest.h>

namespace {

class FicheTest : public TFicheMacro {
public:
    // Every child has the form, its panel or its menu as parent, so Qt deletes it with the form
    // and the raw pointers are valid only while the form lives. Only the edit gets a tooltip, to
    // tell a hint already present from one added by the names mode.
    FicheTest() {
        setObjectName(QStringLiteral("FicheTest"));
        panneau = new QFrame(this);
        panneau->setObjectName(QStringLiteral("PanelHaut"));
        etiquette = new QLabel(QStringLiteral("Nom"), panneau);
        etiquette->setObjectName(QStringLiteral("LabelNom"));
        saisie = new QLineEdit(panneau);
        saisie->setObjectName(QStringLiteral("EditNom"));
        saisie->setToolTip(QStringLiteral("Nom du client"));
        auto* menu = new QMenu(this);
        action = menu->addAction(QStringLiteral("Fichier"));
        action->setObjectName(QStringLiteral("MenuFichier"));
    }
    std::function<void()> surActivation;
    int activations = 0;
    QFrame* panneau;
    QLabel* etiquette;
    QLineEdit* saisie;
    QAction* action;

protected:
    void FormActivate() override {
        ++activations;
        // The hook may be unset, and calling an empty std::function would throw.
        if (surActivation)
            surActivation();
    }
};

struct ReglagesFiches {
    // The destructor also runs when an ASSERT leaves the test early, so a setting cannot leak into
    // the next test.
    ~ReglagesFiches() {
        ModeNoms = false;
        CouleurFiches = 0;
    }
};

} // namespace

// The window's activation runs without a window manager; a modal result posted from it closes
// the window with that result once the activation has ended.
TEST(FicheMacro, ActivationEtResultatModalPoste) {
    FicheTest fiche;
    bool visiblePendantActivation = false;
    fiche.surActivation = [&] {
        visiblePendantActivation = fiche.isVisible();
        fiche.PosterResultatModal(mrYes);
    };
    EXPECT_EQ(fiche.exec(), mrYes);
    EXPECT_EQ(fiche.activations, 1);
    EXPECT_TRUE(visiblePendantActivation);
}

TEST(FicheMacro, ModeNomsHintsMenusEtF10) {
    ReglagesFiches reglages;
    ModeNoms = true;
    TInterceptionMessages interception;
    FicheTest fiche;
    fiche.show();
    EXPECT_EQ(fiche.etiquette->toolTip(), QStringLiteral("LabelNom"));
    EXPECT_EQ(fiche.saisie->toolTip(), QStringLiteral("Nom du client")) << "a hint of its own is kept";
    EXPECT_EQ(fiche.action->text(), QStringLiteral("Fichier (MenuFichier)"));
    // If the second show appended the name again, the text would become "Fichier (MenuFichier)
    // (MenuFichier)".
    fiche.hide();
    fiche.show();
    EXPECT_EQ(fiche.action->text(), QStringLiteral("Fichier (MenuFichier)")) << "adapted once";

    test::Touche(&fiche, Qt::Key_F10);
    ASSERT_EQ(interception.Messages().size(), 1);
    EXPECT_EQ(interception.Messages()[0].Texte, QStringLiteral("FicheTest"));
    EXPECT_EQ(interception.Messages()[0].Type, mtInformation);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("FicheTest"));
}

TEST(FicheMacro, HorsModeNomsF10NeFaitRien) {
    TInterceptionMessages interception;
    FicheTest fiche;
    fiche.show();
    test::Touche(&fiche, Qt::Key_F10);
    EXPECT_TRUE(interception.Messages().isEmpty());
    EXPECT_TRUE(fiche.etiquette->toolTip().isEmpty());
}

// The form colour is a platform colour (blue-green-red): it paints the window and its panels.
TEST(FicheMacro, CouleurFiches) {
    ReglagesFiches reglages;
    // From high byte to low: blue 0x00, green 0x80, red 0xFF, hence QColor(0xFF, 0x80, 0x00)
    // below.
    CouleurFiches = 0x0080FF; // orange
    FicheTest fiche;
    fiche.show();
    const QColor orange(0xFF, 0x80, 0x00);
    EXPECT_EQ(fiche.palette().color(QPalette::Window), orange);
    EXPECT_EQ(fiche.panneau->palette().color(QPalette::Window), orange);
    EXPECT_TRUE(fiche.panneau->autoFillBackground());
    EXPECT_FALSE(fiche.etiquette->autoFillBackground()) << "only panels and group boxes";

    // Zero means "no colour" and not black: the panel of the new form is left unfilled.
    CouleurFiches = 0;
    FicheTest sansCouleur;
    sansCouleur.show();
    EXPECT_FALSE(sansCouleur.panneau->autoFillBackground());
}
