/*
 * Checks the error list windows TFormErreurs and TFormIntErreurs: their buttons and answer, their
 * printing, their behaviour in macro mode and the layout of their list. Lines go in through
 * AjouterLigne or AjouterLignes, and results are read from the answer of AfficherFeuille, the
 * intercepted messages, a recording printer or the macro report. The layout tests give the same
 * lines and changes to a second window from test::FenetreOrdinaire and use its view as the
 * reference. The text printer is shared by the whole program, so the tests that replace it put the
 * former one back.
 */
#include "Outils.h"
#include "foundation/fenetres/F_IntErreurs.h"
#include "foundation/fenetres/U_ListeLignes.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Macros.h"
#include "tests/support/VueListe.h"

#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtGui/QWindow>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Installs a text printer for the test's lifetime and records what it receives.
struct ImprimeurTest {
    ImprimeurTest() {
        // The installed function keeps this object's address, so the object has to stay where it
        // was built. DefinirImprimeurTexte returns the printer it replaces, which is kept for the
        // destructor.
        precedent = DefinirImprimeurTexte([this](const TTexteAImprimer& t) { recus.append(t); });
    }
    ~ImprimeurTest() { DefinirImprimeurTexte(std::move(precedent)); }
    // One entry per print request, in the order received, so tests can match an index to the
    // window that printed.
    QList<TTexteAImprimer> recus;
    TImprimeurTexte precedent;
};

} // namespace

TEST(FormErreurs, ComposantsEtBoutonContinuer) {
    TFormErreurs f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Contrôles"));
    for (const char* nom : {"ListBoxErreurs", "BitBtnFermer", "BitBtnImprimer", "BitBtnContinuer"})
        EXPECT_NE(f.findChild<QWidget*>(QString::fromLatin1(nom)), nullptr) << nom;
    // The continue button is off by default. Turning it on also changes the close button's
    // caption, and turning it off must restore the first caption, hence the round trip.
    EXPECT_FALSE(f.BoutonContinuer());
    EXPECT_EQ(f.BitBtnFermer->text(), QStringLiteral("&Fermer"));
    f.SetBoutonContinuer(true);
    EXPECT_EQ(f.BitBtnFermer->text(), QStringLiteral("A&nnuler"));
    // isHidden is used rather than isVisible because the window was never shown: a child of an
    // unshown window is not visible even when nothing hid it.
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
        // Queued before AfficherFeuille, which returns only once the window is answered, so the
        // action runs while the window is open. It writes to visible by reference, and that is
        // read after the return.
        test::Plus_tard([&] {
            // Read before the action, since the action closes the window.
            visible = f.isVisible() && f.ListBoxErreurs->count() == 1;
            c.action(f);
        });
        EXPECT_EQ(f.AfficherFeuille(), c.attendu) << c.nom;
        EXPECT_TRUE(visible) << c.nom;
    }
}

TEST(FormErreurs, ImprimerUneListeVideAvertitSansImprimer) {
    // With a printer in place, an empty record shows that the empty list stopped the printing, not
    // the lack of a printer.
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
    // The casts give both elements one pointer type, which the braced list needs. The order
    // matters below: the plain window prints first and fills recus[0], the report window fills
    // recus[1].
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
    // An empty function means that no printer is installed; the former one is kept to be put back
    // at the end.
    const TImprimeurTexte precedent = DefinirImprimeurTexte({});
    TInterceptionMessages interception;
    TFormIntErreurs f;
    // An empty list has its own warning, so a line is added to reach the message about the missing
    // printer.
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
    // Declared after the folder, so it is destroyed first and the script's folder outlives it.
    test::SansMacro sansMacro;
    InitialiserMacros(dossier.ecrire(QStringLiteral("script.txt"), "#FORMPRINCIPALE\nFINCR\n"));
    // Stops here if macro mode is not on: the windows below would otherwise wait for an answer,
    // and CompteRenduMacro is dereferenced.
    ASSERT_TRUE(EstModeMacro());
    TFormIntErreurs avecLignes;
    avecLignes.AjouterLigne(QStringLiteral("Erreur \"A\""));
    avecLignes.AjouterLigne(QStringLiteral("Erreur B"));
    EXPECT_FALSE(avecLignes.AfficherFeuille());
    EXPECT_FALSE(avecLignes.isVisible());
    // The report receives the lines without their double quotes: Erreur "A" arrives as Erreur A.
    EXPECT_EQ(CompteRenduMacro->Donnees,
              QStringList({QStringLiteral("Erreur A"), QStringLiteral("Erreur B")}));
    TFormIntErreurs vide;
    EXPECT_TRUE(vide.AfficherFeuille());
}

namespace {

// The report window beside the same window whose list shapes every line: both show the same.
void comparerAvecLaListeOrdinaire(const QStringList& Lignes,
                                  const std::function<void(TFormErreurs&)>& Modifier = {}) {
    TFormErreurs rapport;
    const auto ordinaire = test::FenetreOrdinaire();
    for (TFormErreurs* f : {&rapport, ordinaire.get()}) {
        f->AjouterLignes(Lignes);
        // Runs after the lines are added because some modifiers reach items by row, for example
        // item(11), which must exist by then.
        if (Modifier)
            Modifier(*f);
    }
    test::ComparerVues(test::VoirListe(rapport), test::VoirListe(*ordinaire));
}

// A report's lines: a header, faulty references whose widest is the longest of neither the first
// nor the last lines by its characters, the count line.
QStringList lignesDeRapport(int n) {
    // Returns n + 3 lines: the header, n references in three alternating forms, one extra wide
    // reference and the count line. With n = 40 that is 43 lines.
    QStringList l = {QStringLiteral("***Liste des enregistrements en anomalie***")};
    for (int i = 0; i < n; ++i) {
        if (i % 3 == 0)
            l << QStringLiteral("VT - 0042 - D_COMPTA - ECRITURE - ECR_GED - %1 n'est pas référencée dans la "
                                "base YAV")
                     .arg(1000 + i * 7);
        else if (i % 3 == 1)
            l << QStringLiteral("0042 - D_COMPTA - LIGNE_ECRITURE - LE_GED - %1 - %2 est référencée dans le "
                                "dossier YAV Z0042")
                     .arg(20 + i)
                     .arg(i % 97);
        else
            l << QStringLiteral("0042 - D_REVISION - VMP - DAA_ID - %1 n'est pas référencée dans la base YAV")
                     .arg(i);
    }
    // Index n / 2 puts the wide line far from both ends: with n = 40 it is row 20 of 43. A layout
    // that looked only at the first and last lines would get too small a horizontal range.
    l.insert(n / 2, QStringLiteral("MMW - 0042 - D_COMPTA - HISTO_ECRITURE - HE_GED - 2147483647 n'est pas "
                                   "référencée dans la base YAV"));
    // Counts the n references plus the inserted one, so 41 for n = 40.
    l << QStringLiteral("***%1 Enregistrement trouvés***").arg(n + 1);
    return l;
}

} // namespace

// Whatever the lines (proportional widths, tabs, breaks, other scripts, kerning, blanks, lines an
// item sizes itself), the report window's list shows what a list shaping every line shows: same
// scroll ranges and steps (the horizontal range fits the widest line), same rectangles, same
// line under the pointer, same pixels.
TEST(FormErreurs, LaListeMontreCeQueMontreUneListeOrdinaire) {
    QPixmap image(16, 16);
    image.fill(Qt::darkRed);
    const QIcon icone(image);
    const struct {
        const char* nom;
        QStringList lignes;
        std::function<void(TFormErreurs&)> modifier;
    } cas[] = {
        {"rapport", lignesDeRapport(600), {}},
        {"largeurs proportionnelles",
         {QStringLiteral("courte"),
          QStringLiteral("iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii"),
          QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"),
          QStringLiteral("lllllllllllllllllllllllllll")},
         {}},
        {"tabulations",
         {QStringLiteral("une ligne de texte un peu plus longue que les autres"),
          QStringLiteral("a\tb\tc\td\te\tf\tg"), QStringLiteral("\t\t\t\t\t\t\tfin")},
         {}},
        // trailing blanks take room at the end of a line
        {"blancs et lignes vides",
         {QStringLiteral("ligne"), QString(), QStringLiteral(""), QStringLiteral(" "),
          QStringLiteral("une ligne ordinaire un peu plus longue que la fenêtre"),
          QStringLiteral("suivie de blancs") + QString(90, u' '),
          QStringLiteral("insécable") + QString(90, QChar(0x00a0)),
          QString(60, u' ') + QStringLiteral("en retrait")},
         {}},
        {"sauts de ligne",
         {QStringLiteral("une"), QStringLiteral("deux\nlignes"), QStringLiteral("trois\r\nlignes\nici"),
          QStringLiteral("une ligne ordinaire un peu plus longue que la fenêtre"),
          QString(QStringLiteral("plusieurs lignes dont une longue\n")).repeated(3)},
         {}},
        {"autres écritures",
         {QString(QStringLiteral("Ελληνικά και Кириллица ")).repeated(3),
          QString(QStringLiteral("العربية من اليمين إلى اليسار ")).repeated(3),
          QString(QStringLiteral("漢字のテキスト")).repeated(6),
          QString(QStringLiteral("e\u0301 accent combiné, trait d\u2019union et \u2026 ")).repeated(2),
          QString(QStringLiteral("tiret\u00adconditionnel ")).repeated(3),
          QStringLiteral("ligne latine ordinaire de longueur moyenne, plus longue que la fenêtre")},
         {}},
        {"crénage",
         {QString(QStringLiteral("AV")).repeated(24), QString(QStringLiteral("AB")).repeated(22) + u'A',
          QString(QStringLiteral("To ")).repeated(20), QString(QStringLiteral("WA")).repeated(15) + u'.',
          QString(QStringLiteral("AB")).repeated(21)},
         {}},
        {"lignes qui se dimensionnent elles-mêmes", lignesDeRapport(40),
         [&](TFormErreurs& f) {
             // Each changed row gets its size from something other than its text in the list's
             // font: an icon, a larger bold font, a fixed size hint of 3000 by 40, a check box.
             // The 43 lines of this case make rows 3 to 11 valid.
             f.ListBoxErreurs->item(3)->setIcon(icone);
             QFont grasse = f.ListBoxErreurs->font();
             grasse.setBold(true);
             grasse.setPointSize(grasse.pointSize() + 6);
             f.ListBoxErreurs->item(7)->setFont(grasse);
             f.ListBoxErreurs->item(9)->setSizeHint(QSize(3000, 40));
             f.ListBoxErreurs->item(11)->setCheckState(Qt::Checked);
         }},
        {"police de la liste", lignesDeRapport(40),
         [](TFormErreurs& f) {
             // If this family is not installed, Qt substitutes another one, the same for both
             // windows, so the comparison still holds.
             QFont police(QStringLiteral("DejaVu Serif"));
             police.setPointSize(15);
             f.ListBoxErreurs->setFont(police);
         }},
        {"espacement des lettres", lignesDeRapport(40),
         [](TFormErreurs& f) {
             QFont police = f.ListBoxErreurs->font();
             // Adds 2 pixels per character, so a line of 50 characters grows by about 100 pixels
             // and widths taken without the spacing would be wrong.
             police.setLetterSpacing(QFont::AbsoluteSpacing, 2);
             f.ListBoxErreurs->setFont(police);
         }},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        comparerAvecLaListeOrdinaire(c.lignes, c.modifier);
    }
}

// Lines added, changed, removed or sorted once the window was shown are laid out again as the
// ordinary list lays them out.
TEST(FormErreurs, LaListeSuitSesChangements) {
    // The two windows live through all the steps, so each step starts from the list the previous
    // one left. Reordering the steps changes what they test.
    TFormErreurs rapport;
    const auto ordinaire = test::FenetreOrdinaire();
    const std::function<void(TFormErreurs&)> etapes[] = {
        [](TFormErreurs& f) { f.AjouterLignes(lignesDeRapport(50)); },
        [](TFormErreurs& f) {
            f.AjouterLigne(QStringLiteral("une ligne ajoutée bien plus longue que toutes celles du rapport, "
                                          "qui élargit la liste"));
        },
        [](TFormErreurs& f) { f.ListBoxErreurs->item(0)->setText(QStringLiteral("première")); },
        [](TFormErreurs& f) { delete f.ListBoxErreurs->takeItem(f.ListBoxErreurs->count() - 1); },
        [](TFormErreurs& f) { f.ListBoxErreurs->sortItems(); },
        [](TFormErreurs& f) {
            // The list was sorted once, not set to stay sorted, so these two lines stay at the
            // top.
            f.ListBoxErreurs->insertItems(0, {QStringLiteral("a\tb"), QString()});
        },
        [](TFormErreurs& f) { f.ListBoxErreurs->clear(); },
        [](TFormErreurs& f) { f.AjouterLignes({QStringLiteral("seule")}); },
    };
    int etape = 0;
    for (const auto& e : etapes) {
        SCOPED_TRACE(etape++);
        e(rapport);
        e(*ordinaire);
        // Compared after every step, so a difference is reported at the step that caused it, whose
        // index from 0 is in the trace.
        test::ComparerVues(test::VoirListe(rapport), test::VoirListe(*ordinaire));
    }
}

// A long report is laid out from a few shaped lines, not from every line.
TEST(FormErreurs, UnLongRapportNeMesureQueQuelquesLignes) {
    TFormIntErreurs f;
    f.AjouterLignes(lignesDeRapport(20000));
    f.show();
    // windowHandle is null until the native window exists, so it is tested before isExposed.
    ASSERT_TRUE(test::AttendreQue([&] { return f.windowHandle() && f.windowHandle()->isExposed(); }));
    // Lets pending layout and paint events run before the count of measured lines is read.
    QCoreApplication::processEvents();
    // The cast gives null if the list uses another delegate, and the next check then stops the
    // test before the pointer is used.
    const auto* delegue = dynamic_cast<const TDelegueListeLignes*>(f.ListBoxErreurs->itemDelegate());
    ASSERT_NE(delegue, nullptr);
    // Guards the upper bound below, which a counter that never moved would also satisfy.
    EXPECT_GT(delegue->LignesMesurees(), 0);
    // The bound is a constant that does not depend on the number of lines, here 20003.
    EXPECT_LE(delegue->LignesMesurees(), 1 + TDelegueListeLignes::GroupesMesures);
    // 20000 references plus the header, the wide line and the count line: measuring few lines must
    // not drop any.
    EXPECT_EQ(f.ListBoxErreurs->count(), 20003);
    f.hide();
}
