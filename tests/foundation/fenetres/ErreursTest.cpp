#include "Outils.h"
#include "foundation/fenetres/F_IntErreurs.h"
#include "tests/support/Dossiers.h"

#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// Installs a text printer for the test's lifetime and records what it receives.
struct ImprimeurTest {
    ImprimeurTest() {
        precedent = DefinirImprimeurTexte([this](const TTexteAImprimer& t) { recus.append(t); });
    }
    ~ImprimeurTest() { DefinirImprimeurTexte(std::move(precedent)); }
    QList<TTexteAImprimer> recus;
    TImprimeurTexte precedent;
};

} // namespace

TEST(FormErreurs, ComposantsEtBoutonContinuer) {
    TFormErreurs f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Contrôles"));
    for (const char* nom : {"ListBoxErreurs", "BitBtnFermer", "BitBtnImprimer", "BitBtnContinuer"})
        EXPECT_NE(f.findChild<QWidget*>(QString::fromLatin1(nom)), nullptr) << nom;
    EXPECT_FALSE(f.BoutonContinuer());
    EXPECT_EQ(f.BitBtnFermer->text(), QStringLiteral("&Fermer"));
    f.SetBoutonContinuer(true);
    EXPECT_EQ(f.BitBtnFermer->text(), QStringLiteral("A&nnuler"));
    EXPECT_FALSE(f.BitBtnContinuer->isHidden());
    f.SetBoutonContinuer(false);
    EXPECT_EQ(f.BitBtnFermer->text(), QStringLiteral("&Fermer"));
    EXPECT_TRUE(f.BitBtnContinuer->isHidden());
}

// With "&Continuer" shown, Enter (or the button) continues and Escape (or the close button) does not.
TEST(FormErreurs, AfficherFeuilleContinuerOuAnnuler) {
    struct Cas {
        const char* nom;
        std::function<void(TFormErreurs&)> action;
        bool attendu;
    };
    const Cas cas[] = {
        {"entree", [](TFormErreurs& f) { test::Touche(&f, Qt::Key_Return); }, true},
        {"echap", [](TFormErreurs& f) { test::Touche(&f, Qt::Key_Escape); }, false},
        {"continuer", [](TFormErreurs& f) { f.BitBtnContinuer->click(); }, true},
        {"annuler", [](TFormErreurs& f) { f.BitBtnFermer->click(); }, false},
    };
    for (const auto& c : cas) {
        TFormIntErreurs f;
        f.AjouterLigne(QStringLiteral("Dossier 12 : référence absente"));
        f.SetBoutonContinuer(true);
        bool visible = false;
        test::Plus_tard([&] {
            visible = f.isVisible() && f.ListBoxErreurs->count() == 1;
            c.action(f);
        });
        EXPECT_EQ(f.AfficherFeuille(), c.attendu) << c.nom;
        EXPECT_TRUE(visible) << c.nom;
    }
}

TEST(FormErreurs, ImprimerUneListeVideAvertitSansImprimer) {
    ImprimeurTest imprimeur;
    TInterceptionMessages interception;
    TFormErreurs f;
    f.BitBtnImprimer->click();
    EXPECT_TRUE(imprimeur.recus.isEmpty());
    ASSERT_EQ(interception.Messages().size(), 1);
    EXPECT_EQ(interception.Messages()[0].Texte, QStringLiteral("Aucune information à imprimer !"));
    EXPECT_EQ(interception.Messages()[0].Type, mtWarning);
}

// The list is printed under the window's caption; the report window asks for the firm and dossier
// header.
TEST(FormErreurs, ImpressionParLeCrochetDesEditions) {
    ImprimeurTest imprimeur;
    TFormErreurs erreurs;
    TFormIntErreurs rapport;
    for (TFormErreurs* f : {static_cast<TFormErreurs*>(&erreurs), static_cast<TFormErreurs*>(&rapport)}) {
        f->setWindowTitle(QStringLiteral("Vérification des références"));
        f->AjouterLigne(QStringLiteral("ligne 1"));
        f->AjouterLigne(QStringLiteral("ligne 2"));
        f->BitBtnImprimer->click();
    }
    ASSERT_EQ(imprimeur.recus.size(), 2);
    for (const auto& t : imprimeur.recus) {
        EXPECT_EQ(t.Titre, QStringLiteral("Vérification des références"));
        EXPECT_EQ(t.Donnees, QStringList({QStringLiteral("ligne 1"), QStringLiteral("ligne 2")}));
        EXPECT_TRUE(t.Apercu);
    }
    EXPECT_FALSE(imprimeur.recus[0].EnteteGestion);
    EXPECT_TRUE(imprimeur.recus[1].EnteteGestion);
}

TEST(FormErreurs, SansModuleDImpressionUnMessageLeDit) {
    const TImprimeurTexte precedent = DefinirImprimeurTexte({});
    TInterceptionMessages interception;
    TFormIntErreurs f;
    f.AjouterLigne(QStringLiteral("ligne"));
    f.BitBtnImprimerAvecGEDClick();
    ASSERT_EQ(interception.Messages().size(), 1);
    EXPECT_EQ(interception.Messages()[0].Texte, MessageImpressionIndisponible());
    EXPECT_FALSE(ImpressionTexteDisponible());
    DefinirImprimeurTexte(precedent);
}

// In macro mode the window shows a moment, copies its lines to the macro report and answers
// whether the list is empty.
TEST(FormErreurs, ModeMacroCopieLesLignesAuCompteRendu) {
    test::DossierTemporaire dossier;
    test::SansMacro sansMacro;
    InitialiserMacros(dossier.ecrire(QStringLiteral("script.txt"), "#FORMPRINCIPALE\nFINCR\n"));
    ASSERT_TRUE(EstModeMacro());
    TFormIntErreurs avecLignes;
    avecLignes.AjouterLigne(QStringLiteral("Erreur \"A\""));
    avecLignes.AjouterLigne(QStringLiteral("Erreur B"));
    EXPECT_FALSE(avecLignes.AfficherFeuille());
    EXPECT_FALSE(avecLignes.isVisible());
    EXPECT_EQ(CompteRenduMacro->Donnees,
              QStringList({QStringLiteral("Erreur A"), QStringLiteral("Erreur B")}));
    TFormIntErreurs vide;
    EXPECT_TRUE(vide.AfficherFeuille());
}
