// The windows of the program's roads on the smallest screen it supports, 800x600 (Xvfb alone,
// without a window manager): each window inside the screen, the buttons it shows in view.
#include "accounting/accounts/F_AffectationCompteStock.h"
#include "accounting/accounts/F_AutreCompteHT.h"
#include "accounting/accounts/F_GestionRegroupementPC.h"
#include "accounting/accounts/F_ModifCompte.h"
#include "accounting/accounts/F_Unite.h"
#include "accounting/entries/analytique/F_RechSectionAna.h"
#include "accounting/entries/analytique/F_SaisieAna.h"
#include "data/fenetres/F_AjoutEnreg.h"
#include "data/fenetres/F_ChoixEnreg.h"
#include "editions/rtf/F_EditeurRTFEtendu.h"
#include "environment/configuration/F_Configuration.h"
#include "environment/ouverture/F_OuvrirCabinet.h"
#include "environment/ouverture/F_SelectionCabinet.h"
#include "environment/securite/F_SaisieMotDePasse.h"
#include "tests/accounting/modifcompte/FixtureModifCompte.h"
#include "tests/verification/support/RouteApercu.h"

#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTabWidget>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string texteRect(const QRect& r) {
    return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()).toStdString();
}

// Whether a control lies in a scrolled area of its window: scrolling brings it in view.
bool dansZoneDefilee(const QWidget* Controle, const QWidget* Fenetre) {
    for (const QWidget* p = Controle->parentWidget(); p && p != Fenetre; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p))
            return true;
    return false;
}

// The window inside the screen's available area; every button it shows (outside scrolled areas)
// inside the window and the screen; the buttons named in Requis shown.
void verifierDansLEcran(QWidget* Fenetre, const std::vector<const char*>& Requis = {}) {
    SCOPED_TRACE(Fenetre->metaObject()->className());
    const QRect ecran = Fenetre->screen()->availableGeometry();
    EXPECT_EQ(ecran.size(), QSize(800, 600)) << "the test's screen";
    EXPECT_TRUE(ecran.contains(Fenetre->frameGeometry())) << "window " << texteRect(Fenetre->frameGeometry());
    const QRect fenetre(Fenetre->mapToGlobal(QPoint()), Fenetre->size());
    for (QAbstractButton* b : Fenetre->findChildren<QAbstractButton*>()) {
        if (b->window() != Fenetre || !b->isVisibleTo(Fenetre) || dansZoneDefilee(b, Fenetre))
            continue;
        const QRect r(b->mapToGlobal(QPoint()), b->size());
        EXPECT_TRUE(fenetre.contains(r) && ecran.contains(r))
            << "button " << (b->objectName().isEmpty() ? b->text() : b->objectName()).toStdString() << " at "
            << texteRect(r);
    }
    for (const char* nom : Requis) {
        const auto* b = Fenetre->findChild<QAbstractButton*>(QString::fromLatin1(nom));
        ASSERT_NE(b, nullptr) << nom;
        EXPECT_TRUE(b->isVisibleTo(Fenetre)) << nom << " not shown";
    }
}

// Shows the window as its callers do and checks it.
void montrerEtVerifier(QWidget* Fenetre, const std::vector<const char*>& Requis = {}) {
    Fenetre->show();
    EXPECT_TRUE(test::AttendreQue(
        [Fenetre] { return Fenetre->windowHandle() && Fenetre->windowHandle()->isExposed(); }));
    verifierDansLEcran(Fenetre, Requis);
    Fenetre->hide();
}

class Ecran800 : public FixtureRouteApercu {};

} // namespace

// The verification road: the main window, the run's wait window, the report, the preview of its
// printout (full screen, every tool button shown), the print-choice dialog and the password box.
TEST_F(Ecran800, LaRouteDuProgrammeTientDansLEcran) {
    int vues = 0;
    const TEtape fin = ParcourirRoute(
        dossier.fichier(QStringLiteral("sortie/rapport.pdf")), [&](TEtape Etape, QWidget* Fenetre) {
            ++vues;
            switch (Etape) {
            case TEtape::Attente:
                verifierDansLEcran(Fenetre);
                break;
            case TEtape::Rapport:
                verifierDansLEcran(fenetre, {"BitBtnTraitement", "XPBitBtnFermer"});
                verifierDansLEcran(Fenetre, {"BitBtnImprimer", "BitBtnFermer"});
                break;
            case TEtape::Apercu:
                verifierDansLEcran(Fenetre, {"ToolButtonPremier", "ToolButtonPrecedent", "ToolButtonSuivant",
                                             "ToolButtonDernier", "ToolButtonAjustement", "ToolButtonZoom",
                                             "ToolButtonCopier", "ToolButtonImprimer", "ToolButtonFermer"});
                break;
            case TEtape::ChoixImpression:
                verifierDansLEcran(Fenetre, {"XPBitBtnGenerer", "XPBitBtnAnnuler"});
                break;
            case TEtape::MotDePasse:
                verifierDansLEcran(Fenetre);
                break;
            case TEtape::Fin:
                break;
            }
        });
    EXPECT_EQ(fin, TEtape::Fin);
    EXPECT_GE(vues, 4);
}

namespace {

// A generated firm opened with its commons and dossier "0001" opened for accounting.
class Cabinet800 : public FixtureModifCompte {};

} // namespace

// The account window, taller than the screen at its natural size, and the dialogs it opens: OK
// and Annuler in view, the tab pages scrolling instead.
TEST_F(Cabinet800, LaFenetreDuCompteEtSesDialoguesTiennentDansLEcran) {
    auto table = tableCompte(QStringLiteral("40110000"));
    auto f = fenetre(*table);
    EXPECT_TRUE(test::AttendreQue([&] { return f->windowHandle() && f->windowHandle()->isExposed(); }));
    for (int i = 0; i < f->PageControlCompte->count(); ++i) {
        if (!f->PageControlCompte->isTabVisible(i))
            continue;
        f->PageControlCompte->setCurrentIndex(i);
        SCOPED_TRACE(f->PageControlCompte->tabText(i).toStdString());
        verifierDansLEcran(f.get(), {"BitBtnOK", "BitBtnAnnuler"});
    }
    f->hide();
    f.reset();
    for (const auto& creer : std::initializer_list<std::function<QWidget*()>>{
             [] { return new TFormUnite(); }, [] { return new TFormAutreCompteHT(); },
             [] { return new TFormGestionRegroupementPC(); },
             [] { return new TFormAffectationCompteStock(); }}) {
        std::unique_ptr<QWidget> dialogue(creer());
        montrerEtVerifier(dialogue.get());
    }
}

// The windows of the firm's opening, the record picker, the rich-text editor and the analytic
// entry of an entry line.
TEST_F(Cabinet800, LesFenetresDeLaBibliothequeTiennentDansLEcran) {
    const struct {
        const char* nom;
        std::function<QWidget*()> creer;
        std::vector<const char*> requis;
    } cas[] = {
        {"Configuration", [] { return new TFormConfiguration(); }, {}},
        {"OuvrirCabinet", [] { return new TFormOuvrirCabinet(); }, {}},
        {"SelectionCabinet", [] { return new TFormSelectionCabinet(); }, {}},
        {"SaisieMotDePasse",
         [] {
             return new TFormSaisieMotDePasse(QStringLiteral("Mot de passe"),
                                              QStringLiteral("Mot de passe :"));
         },
         {}},
        {"ChoixEnreg", [] { return new TFormChoixEnreg(); }, {"BitBtnOK", "BitBtnAnnuler"}},
        {"AjoutEnreg", [] { return new TFormAjoutEnreg(); }, {}},
        {"EditeurRTF", [] { return new TFormEditeurRTFEtendu(); }, {}},
        {"SaisieAna", [] { return new TFormSaisieAna(); }, {}},
        {"RechSectionAna", [] { return new TFormRechSectionAna(); }, {}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        std::unique_ptr<QWidget> f(c.creer());
        montrerEtVerifier(f.get(), c.requis);
    }
}
