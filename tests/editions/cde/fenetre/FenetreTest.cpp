// The sheet windows driven headless: the entry edit's key filters and validation, the spreading of
// a change to the other rubrics and the totals, tab order and arrow focus, the keys, the closing
// question, and saving through the atomic sheet writer.
#include "data/U_EnregistrementDonnees.h"
#include "data/U_ZuvDataBase.h"
#include "data/fenetres/F_ChoixEnreg.h"
#include "editions/cde/U_CalculCDE.h"
#include "editions/cde/U_FenetreCDE.h"
#include "editions/cde/U_LabelsCDE.h"
#include "editions/cde/U_ObjetsCDE.h"
#include "editions/impression/U_MoteurImpression.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/jet/JetStore.h"
#include "tests/support/Dossiers.h"

#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Stands in for a real entry window: it counts the requests to save instead of carrying them out,
// which lets the closing test see whether a save was asked for.
class Saisie : public TCModification {
public:
    void EnregistrerModifications() override { ++enregistrements; }
    int enregistrements = 0;
};

// Describes a rubric to be created. The defaults give a numeric field that can be entered, holding
// 0, so a test names only what matters to it.
struct DefRubrique {
    QString code;
    int left, top;
    TTypeChamp type = tcNumerique;
    TNiveauTab niveau = ntModif;
    QString valeur = QStringLiteral("0");
};

// Each test gets a new window and builds its sheet with the helpers, then calls initialiser(),
// which picks the first selection. Components are created with new and handed to the window; a
// test deletes only those it has taken out again.
class Fenetre : public ::testing::Test {
protected:
    // The band has to be added before the components meant for it. It spans 20 to 768 across, and
    // components are placed in page coordinates, not relative to it.
    TCBande* bande(int hauteur) {
        auto* b = new TCBande;
        b->SetTypeBande(tbDetail);
        b->SetBounds(20, 20, 748, hauteur);
        f.AffilierComposant(b);
        return b;
    }
    TCRubrique* rubrique(const DefRubrique& d) {
        auto* r = new TCRubrique;
        r->SetCode(d.code);
        r->SetBounds(d.left, d.top, 60, 16);
        r->TypeChamp = d.type;
        r->NiveauTab = d.niveau;
        r->SetEnChaine(d.valeur);
        f.AffilierComposant(r);
        return r;
    }
    // The type decides how the rule is used: tcAucun computes it as a formula, while tcSomme and
    // tcDifference make a running total that changes of the rubric add to or take from.
    TCCalcul* calcul(const QString& code, const QString& regle, TTypeCalcul type, int top) {
        auto* c = new TCCalcul;
        c->SetCode(code);
        c->SetRegle(regle);
        c->TypeCalcul = type;
        c->SetBounds(400, top, 60, 16);
        f.AffilierComposant(c);
        return c;
    }
    void initialiser() {
        // 788 is the band's right edge, 768, plus a margin of 20. At this width the zoom is 1, so
        // tests can use component coordinates directly as click positions.
        f.resize(788, 600);
        f.Initialisation();
    }
    TCRubrique* selection() const { return f.Selecteur() ? f.Selecteur()->Rubrique() : nullptr; }
    void touche(QWidget* w, int key, const QString& texte = {}, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, key, m, texte);
        // sendEvent delivers the key at once and returns when it has been handled, so the effect
        // can be checked on the next line. The window needs neither to be shown nor to have the
        // focus.
        QApplication::sendEvent(w, &e);
    }
    void taper(const QString& texte) {
        // The key code is 0, so the edit can judge by the character alone. The selector must
        // exist, and it is asked for again at each character.
        for (QChar c : texte)
            touche(f.Selecteur()->Edit, 0, QString(c));
    }

    Saisie f;
};

// A point becomes the decimal comma, and brackets and operators pass only in calculator mode.
// Dates get their slashes by themselves after the day and the month, so 1203 gives 12/03/, and
// separators typed by hand are dropped. Text is not filtered.
TEST_F(Fenetre, FiltreDesTouchesParType) {
    struct Cas {
        TTypeChamp type;
        bool calculatrice;
        QString frappe;
        QString attendu;
    } cas[] = {
        {tcNumerique, false, QStringLiteral("12.5"), QStringLiteral("12,5")},
        {tcNumerique, false, QStringLiteral("-3a(+"), QStringLiteral("-3")},
        {tcNumerique, true, QStringLiteral("(2+3)*4/2"), QStringLiteral("(2+3)*4/2")},
        {tcDate1, false, QStringLiteral("1203"), QStringLiteral("12/03/")},
        {tcDate1, false, QStringLiteral("12032024"), QStringLiteral("12/03/2024")},
        {tcDate2, false, QStringLiteral("1-.2"), QStringLiteral("12/")},
        {tcAlphaNum, false, QStringLiteral("é.-x"), QStringLiteral("é.-x")},
    };
    bande(300);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.frappe.toStdString());
        TCRubrique* r = rubrique({QStringLiteral("R"), 40, 40, c.type, ntModif, QString()});
        initialiser();
        ASSERT_EQ(selection(), r);
        if (c.calculatrice)
            f.Selecteur()->Calculatrice();
        else
            f.Selecteur()->Edition();
        ASSERT_TRUE(f.Selecteur()->ModeEdition());
        // Emptied so that the result depends on the typed characters alone and not on the value
        // the rubric brought into the edit.
        f.Selecteur()->Edit->clear();
        taper(c.frappe);
        EXPECT_EQ(f.Selecteur()->Edit->text(), c.attendu);
        // The edit must let go of the rubric before it is deleted. Positions count from 1: the
        // first component is the band and its first child is the rubric, which belongs to the test
        // once removed.
        f.Selecteur()->Edit->Abandonner();
        f.FondDePage().LComposant(1)->ComposantsEnfants().Supprime(1);
        delete r;
    }
}

TEST_F(Fenetre, UnCaractereCommenceLaSaisieDUneDateOuDUnTexte) {
    bande(300);
    TCRubrique* date = rubrique({QStringLiteral("D"), 40, 40, tcDate1, ntModif, QString()});
    TCRubrique* texte = rubrique({QStringLiteral("T"), 140, 40, tcAlphaNum, ntModif, QString()});
    initialiser();
    ASSERT_EQ(selection(), date);
    // The key goes to the window and not to the edit. It opens the entry and becomes its first
    // character, so with the 2 that follows the day is complete and the slash appears.
    touche(&f, Qt::Key_1, QStringLiteral("1"));
    ASSERT_TRUE(f.Selecteur()->ModeEdition());
    taper(QStringLiteral("2"));
    EXPECT_EQ(f.Selecteur()->Edit->text(), QStringLiteral("12/"));
    taper(QStringLiteral("03"));
    EXPECT_EQ(f.Selecteur()->Edit->text(), QStringLiteral("12/03/"));
    f.Selecteur()->Edit->Abandonner();

    f.ChangerSelection(texte, false);
    QChar e(u'é');
    f.FormKeyPress(e);
    ASSERT_TRUE(f.Selecteur()->ModeEdition());
    EXPECT_EQ(f.Selecteur()->Edit->text(), QStringLiteral("é"));
}

// The rubric starts at 7, so a stored 7 means that the text was refused. An empty number or date
// is stored as 0, not refused, and a date is kept as its numeric value in text form.
TEST_F(Fenetre, ValidationParTypeEtErreurDeConversion) {
    struct Cas {
        TTypeChamp type;
        bool calculatrice;
        QString saisie;
        QString valeur;  // stored value
        QString message; // empty: none
    } cas[] = {
        {tcNumerique, false, QStringLiteral("12,5"), QStringLiteral("12,5"), {}},
        {tcMonnetaire, false, QString(), QStringLiteral("0"), {}},
        {tcNumerique, false, QStringLiteral("1,2,3"), QStringLiteral("7"),
         QStringLiteral("Erreur de conversion (1,2,3) !")},
        {tcNumerique, true, QStringLiteral("1/3+2"), QStringLiteral("2,33"), {}}, // currency decimals
        {tcNumerique, true, QStringLiteral("2+"), QStringLiteral("7"),
         QStringLiteral("Erreur de conversion (2+) !")},
        {tcDate1,
         false,
         QStringLiteral("12/03/2024"),
         FlottantEnTexte(ChaineEnDateOuZero(QStringLiteral("12/03/2024"))),
         {}},
        {tcDate1, false, QString(), QStringLiteral("0"), {}},
        {tcDate2, false, QStringLiteral("31/02/2024"), QStringLiteral("7"),
         QStringLiteral("Erreur de conversion (31/02/2024) !")},
        {tcAlphaNum, false, QStringLiteral(" a b "), QStringLiteral(" a b "), {}},
    };
    bande(300);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.saisie.toStdString());
        TInterceptionMessages boites;
        TCRubrique* r = rubrique({QStringLiteral("R"), 40, 40, c.type, ntModif, QStringLiteral("7")});
        initialiser();
        QStringList anciennes;
        // The callback receives the value from before the change. It is expected once with 7 when
        // a new value is stored, and not at all after a conversion error.
        f.Selecteur()->Edit->FSurValider = [&](TCRubrique*, const QString& a) { anciennes << a; };
        c.calculatrice ? f.Selecteur()->Calculatrice() : f.Selecteur()->Edition();
        f.Selecteur()->Edit->setText(c.saisie);
        touche(f.Selecteur()->Edit, Qt::Key_Return);
        // Return closes the entry even when the text cannot be converted. The old value then
        // stays, one message is shown, and the rubric still counts as modified.
        EXPECT_FALSE(f.Selecteur()->ModeEdition());
        EXPECT_EQ(r->EnChaine(), c.valeur);
        EXPECT_EQ(boites.Textes(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(anciennes, c.valeur == u"7" ? QStringList() : QStringList{QStringLiteral("7")});
        EXPECT_TRUE(r->Modifie());
        f.FondDePage().LComposant(1)->ComposantsEnfants().Supprime(1);
        delete r;
    }
}

// A rubric validated with a new value passes it to the others with the same code, corrects the
// totals by the difference and recomputes the plain formulas. Escape does none of this and leaves
// the sheet unmodified.
TEST_F(Fenetre, EchapLaisseLaValeurEtUnChangementSeRepandEtCorrigeLesTotaux) {
    TCBande* detail = bande(200);
    auto* pied = new TCBande;
    pied->SetTypeBande(tbBasDePage);
    f.AffilierComposant(pied);
    TCRubrique* r = rubrique({QStringLiteral("MONTANT"), 40, 40, tcNumerique, ntModif, QStringLiteral("30")});
    TCRubrique* copie =
        rubrique({QStringLiteral("MONTANT"), 300, 100, tcNumerique, ntDispo, QStringLiteral("30")});
    TCRubrique* autre =
        rubrique({QStringLiteral("montant"), 300, 140, tcNumerique, ntDispo, QStringLiteral("30")});
    // The positions decide which band a calculation belongs to: the two totals lie in the footer,
    // the plain formula in the detail band. The asserts below make sure of it before the amounts
    // are checked.
    TCCalcul* total = calcul(QStringLiteral("TOTAL"), QStringLiteral("[MONTANT]"), tcSomme, pied->Top() + 10);
    TCCalcul* reste =
        calcul(QStringLiteral("RESTE"), QStringLiteral("[MONTANT]"), tcDifference, pied->Top() + 40);
    TCCalcul* double_ = calcul(QStringLiteral("DOUBLE"), QStringLiteral("[MONTANT]*2"), tcAucun, 160);
    ASSERT_EQ(total->BandeMere(), pied);
    ASSERT_EQ(double_->BandeMere(), detail);
    // The totals start at 100 although the amounts on the sheet do not add up to that. This shows
    // that they are adjusted and not summed again, and that the initialisation leaves them alone.
    total->SetEnChaine(QStringLiteral("100"));
    reste->SetEnChaine(QStringLiteral("100"));
    initialiser();
    ASSERT_EQ(selection(), r);

    f.Selecteur()->Edition(QChar(u'9'));
    touche(f.Selecteur()->Edit, Qt::Key_Escape);
    EXPECT_FALSE(f.Selecteur()->ModeEdition());
    EXPECT_EQ(r->EnChaine(), QStringLiteral("30"));
    EXPECT_FALSE(f.EtatModifie());

    // The amount goes from 30 to 45, a difference of 15. The sum becomes 100 + 15 = 115, the
    // difference 100 - 15 = 85, and the formula is computed from the new value, 45 * 2 = 90.
    f.Selecteur()->Edition(QChar(u'4'));
    taper(QStringLiteral("5"));
    touche(f.Selecteur()->Edit, Qt::Key_Return);
    EXPECT_EQ(r->EnChaine(), QStringLiteral("45"));
    EXPECT_EQ(copie->EnChaine(), QStringLiteral("45"));
    // The copy takes the value without being marked as modified; only the rubric that was entered
    // is.
    EXPECT_FALSE(copie->Modifie());
    EXPECT_EQ(autre->EnChaine(), QStringLiteral("30")); // codes compared exactly
    EXPECT_EQ(total->EnChaine(), QStringLiteral("115"));
    EXPECT_EQ(reste->EnChaine(), QStringLiteral("85"));
    EXPECT_EQ(double_->EnChaine(), QStringLiteral("90"));
    EXPECT_TRUE(f.EtatModifie());
}

// Tab follows rows, and small differences in height do not make a new row: A at 40 and B at 43 are
// read left to right, and so are D at 122 and C at 120. Tab skips I, which Ctrl+Tab reaches, and X
// cannot be selected at all.
TEST_F(Fenetre, TabulationEtFlechesChoisissentLaRubriqueVoisine) {
    bande(400);
    TCRubrique* a = rubrique({QStringLiteral("A"), 40, 40});
    TCRubrique* b = rubrique({QStringLiteral("B"), 200, 43});
    TCRubrique* c = rubrique({QStringLiteral("C"), 300, 120});
    TCRubrique* d = rubrique({QStringLiteral("D"), 30, 122});
    TCRubrique* i = rubrique({QStringLiteral("I"), 100, 200, tcNumerique, ntInter});
    rubrique({QStringLiteral("X"), 100, 300, tcNumerique, ntDispo});
    initialiser();
    ASSERT_EQ(selection(), a);
    ASSERT_DOUBLE_EQ(f.Zoom(), 1.0);

    const QList<TCRubrique*> avant{b, d, c, a};
    for (TCRubrique* attendue : avant) {
        touche(&f, Qt::Key_Tab);
        EXPECT_EQ(selection(), attendue) << attendue->Code.toStdString();
    }
    const QList<TCRubrique*> arriere{c, d, b, a};
    for (TCRubrique* attendue : arriere) {
        touche(&f, Qt::Key_Backtab, {}, Qt::ShiftModifier);
        EXPECT_EQ(selection(), attendue) << attendue->Code.toStdString();
    }
    touche(&f, Qt::Key_Tab, {}, Qt::ControlModifier);
    EXPECT_EQ(selection(), i);

    // A click selects a rubric that can be entered, not a display-only one nor a band.
    auto clic = [&](QPoint p) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), QPointF(p), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(f.Page(), &e);
    };
    // The first point lies inside C, which covers 300 to 360 by 120 to 136. The next two fall on X
    // and on the bare band, and must leave C selected.
    clic(QPoint(310, 125));
    EXPECT_EQ(selection(), c);
    clic(QPoint(110, 305));
    clic(QPoint(600, 380));
    EXPECT_EQ(selection(), c);

    struct Cas {
        TCRubrique* depart;
        int touche;
        TCRubrique* attendue;
    } cas[] = {
        {a, Qt::Key_Right, b}, {b, Qt::Key_Left, a}, {a, Qt::Key_Down, d}, {c, Qt::Key_Up, b},
        {d, Qt::Key_Right, i}, {a, Qt::Key_Up, a},   {d, Qt::Key_Down, i}, {i, Qt::Key_Left, d},
    };
    for (const Cas& k : cas) {
        f.ChangerSelection(k.depart, false);
        touche(&f, k.touche);
        EXPECT_EQ(selection(), k.attendue) << k.depart->Code.toStdString() << " " << k.touche;
    }
}

TEST_F(Fenetre, F3EtF4BornentLeZoom) {
    bande(400);
    rubrique({QStringLiteral("A"), 40, 40});
    initialiser();
    ASSERT_DOUBLE_EQ(f.Zoom(), 1.0);
    // Each F3 multiplies the zoom by 0.8. The step from 0.512 to 0.4096 is still taken, but the
    // fifth press changes nothing.
    const double zooms[] = {0.8, 0.64, 0.512, 0.4096, 0.4096};
    for (double z : zooms) {
        touche(&f, Qt::Key_F3);
        EXPECT_NEAR(f.Zoom(), z, 1e-9);
    }
    for (int n = 0; n < 10; ++n)
        touche(&f, Qt::Key_F4);
    // F4 multiplies by 1.25, the inverse of F3, so four presses return to 1 and four more give
    // about 2.44. The third of these reaches only 1.95, below twice the size, so one more is
    // allowed, and the last two of the ten presses do nothing.
    EXPECT_NEAR(f.Zoom(), 0.4096 * std::pow(1.25, 8), 1e-9); // stops once twice the first height
}

// Covers the closing modes: never save, save when modified, or ask when modified. Yes saves and
// closes, No closes only, and Cancel keeps the window open. Without a modification nothing is
// asked or saved.
TEST_F(Fenetre, FermetureSelonLeMode) {
    struct Cas {
        TFermeOp mode;
        bool modifie;
        int reponse;
        bool ferme, enregistre;
        int questions;
    } cas[] = {
        {foJamaisValider, true, mrNone, true, false, 0}, {foValider, true, mrNone, true, true, 0},
        {foValider, false, mrNone, true, false, 0},      {foDemander, true, mrYes, true, true, 1},
        {foDemander, true, mrNo, true, false, 1},        {foDemander, true, mrCancel, false, false, 1},
        {foDemander, false, mrNone, true, false, 0},
    };
    TCBande* b = bande(300);
    rubrique({QStringLiteral("A"), 40, 40});
    initialiser();
    for (const Cas& c : cas) {
        SCOPED_TRACE(int(&c - cas));
        TInterceptionMessages boites;
        // A reply is queued only for the cases that should ask, and the number of questions is
        // checked afterwards, so an unexpected box fails the case.
        if (c.reponse != mrNone)
            boites.AjouterReponse(c.reponse);
        int rafraichi = 0;
        f.FSurRafraichissement = [&](TCModification*) { ++rafraichi; };
        f.enregistrements = 0;
        f.FermeOp = c.mode;
        // Marking the band is enough for the window to count as modified. It is set again for each
        // case because the previous one may have changed it.
        b->Modifie = c.modifie;
        f.show();
        EXPECT_EQ(f.close(), c.ferme);
        EXPECT_EQ(f.isVisible(), !c.ferme);
        EXPECT_EQ(f.enregistrements, c.enregistre ? 1 : 0);
        EXPECT_EQ(rafraichi, c.enregistre ? 1 : 0);
        EXPECT_EQ(f.Enregistre(), c.enregistre);
        ASSERT_EQ(boites.Textes().size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(boites.Textes().first(), QStringLiteral("Voulez-vous valider les modifications ?"));
        }
        // After a cancelled close the window is still visible, so it is hidden here to let the
        // next case start from the same state.
        f.hide();
    }
    // The last case left the sheet unmodified, so F8 can close without a question. This matters
    // because the interception of message boxes ended with the loop.
    f.show();
    touche(&f, Qt::Key_F8);
    EXPECT_EQ(f.Direction(), dSuivant);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(Fenetre, EnregistrementAvecIndexEtEchecSansPerte) {
    test::DossierTemporaire dossier;
    const QString fichier = dossier.chemin() + QStringLiteral("/Bilan.cde");
    const QString index = dossier.chemin() + QStringLiteral("/Bilan.idx");
    bande(300);
    rubrique({QStringLiteral("A"), 40, 40});
    f.FIndexer = true;
    // Scrolled away from the origin before saving, so that the later checks show that neither a
    // successful nor a failed save moves the view.
    f.ScrollingXY(5, 70);
    f.EnregistrerFeuille(fichier);
    // Two names are kept: one in capitals, and the real one with its case as given, which is
    // needed to find the file again where case counts.
    EXPECT_EQ(f.NomFichier(), fichier.toUpper());
    EXPECT_EQ(f.NomFichierReel(), fichier);
    EXPECT_TRUE(QFile::exists(index));
    EXPECT_EQ(f.PositionDefilement(), QPoint(5, 70));
    const QByteArray premier = test::lireFichier(fichier);

    // Two bands: the previous index goes and none is written.
    auto* seconde = new TCBande;
    seconde->SetTypeBande(tbBasDePage);
    f.AffilierComposant(seconde);
    f.EnregistrerFeuille(fichier);
    EXPECT_FALSE(QFile::exists(index));
    const QByteArray second = test::lireFichier(fichier);
    EXPECT_NE(second, premier);

    // A record that cannot be written: the previous sheet stays whole.
    auto* label = new TCLabel;
    // 300 characters do not fit the caption of a label record, so the encoding fails and the sheet
    // saved just before must keep its bytes.
    label->Caption = QString(300, u'x');
    f.AffilierComposant(label);
    try {
        f.EnregistrerFeuille(fichier);
        ADD_FAILURE() << "no error";
    } catch (const EMoteurImpression& e) {
        EXPECT_EQ(e.CodeErreur(), ceEcritureImpossible);
    }
    EXPECT_EQ(test::lireFichier(fichier), second);
    EXPECT_EQ(f.PositionDefilement(), QPoint(5, 70));

    // Read back into an entry window: the bands and the rubric come back at their places.
    Saisie relue;
    // The label must leave the sheet or the next save would fail in the same way. Supprime takes a
    // position, found by the search, and returns the component, which is then the test's to
    // delete.
    delete f.FondDePage().LComposant(1)->ComposantsEnfants().Supprime(
        f.FondDePage().LComposant(1)->ComposantsEnfants().RechercherComposant(label));
    f.EnregistrerFeuille(fichier);
    relue.resize(788, 600);
    relue.RecupererSurFeuille(fichier);
    ASSERT_EQ(relue.FondDePage().NbComposants(), 2);
    ASSERT_NE(relue.Selecteur(), nullptr);
    EXPECT_EQ(relue.Selecteur()->Rubrique()->Code, QStringLiteral("A"));
    EXPECT_EQ(relue.Selecteur()->Rubrique()->Left(), 40);
    EXPECT_EQ(relue.windowTitle(), QStringLiteral("Modification d'état"));

    // Zipped: read back the same.
    f.FCompresserCDE = true;
    // Saving zipped replaces the plain sheet under the same name, with no backup copy left. The
    // second window reads it with no option set and finds both bands again.
    f.EnregistrerFeuille(fichier);
    EXPECT_TRUE(test::lireFichier(fichier).startsWith("PK"));
    EXPECT_FALSE(QFile::exists(dossier.chemin() + QStringLiteral("/Bilan.sav")));
    Saisie zippee;
    zippee.RecupererSurFeuille(fichier);
    EXPECT_EQ(zippee.FondDePage().NbComposants(), 2);
    EXPECT_EQ(zippee.NomFichier(), fichier.toUpper());
}

// Keeps the last component chosen, which lets the test see what a click selects without an editor
// behind it.
class Conception : public TCFenetre {
public:
    void ChangerSelection(TCComposant* Composant, bool) override { choisi = Composant; }
    TCComposant* choisi = nullptr;
};

TEST(FenetreConception, TitreEtDeplacementDesComposants) {
    Conception f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("SANSTITRE.CDE [Sans titre (Auteur inconnu)]"));
    f.FInformations._NomEtat = QStringLiteral("Bilan");
    f.SetNomFichier(QStringLiteral("/srv/etats/comptabilite/annuelle/bilan.cde"));
    // The title shows the path in capitals with its middle folders shortened, while the real name
    // below keeps the path whole.
    EXPECT_EQ(f.windowTitle(), QStringLiteral("/S/.../BILAN.CDE [Bilan (Auteur inconnu)]"));
    EXPECT_EQ(f.NomFichierReel(), QStringLiteral("/srv/etats/comptabilite/annuelle/bilan.cde"));

    auto* b = new TCBande;
    b->SetTypeBande(tbDetail);
    b->SetBounds(20, 20, 748, 300);
    f.AffilierComposant(b);
    auto* haut = f.CreerComposantSurFeuille<TCLabel>(40, 30);
    auto* bas = f.CreerComposantSurFeuille<TCLabel>(40, 200);
    // Automatic sizing is turned off before the bounds are set so that the label keeps its 50 by
    // 20, on which the click at the end relies.
    haut->AutoSize = false;
    haut->SetBounds(40, 30, 50, 20);
    EXPECT_EQ(haut->BandeMere(), b);
    EXPECT_EQ(b->ComposantsEnfants().NbComposants(), 2);
    // Moves the components from height 100 down by -500. The label at 30 lies above that line and
    // stays. The one at 200 would land at -300 and is held at the top of the page. The second call
    // moves the first label from 30 to 45.
    f.RecalculerYComposants(100, -500);
    EXPECT_EQ(haut->Top(), 30);
    EXPECT_EQ(bas->Top(), f.FondDePage().DebutY());
    f.RecalculerYComposants(20, 15);
    EXPECT_EQ(haut->Top(), 45);

    // Page keys scroll; a click on a component selects it.
    const struct {
        int touche;
        QPoint attendu;
    } cas[] = {{Qt::Key_PageDown, {0, 32}}, {Qt::Key_PageDown, {0, 64}}, {Qt::Key_PageUp, {0, 32}},
               {Qt::Key_End, {0, 1500}},    {Qt::Key_Home, {0, 0}},      {Qt::Key_PageUp, {0, 0}}};
    for (const auto& c : cas) {
        int k = c.touche;
        f.FormKeyDown(k, Qt::NoModifier);
        EXPECT_EQ(f.PositionDefilement(), c.attendu) << c.touche;
    }
    // The last key left the view at the origin, so the point needs no scroll correction. After its
    // move the label covers 40 to 90 by 45 to 65, and the point 45, 50 falls inside.
    f.CliquerPage(QPoint(45, 50), Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(f.choisi, haut);
}

TEST_F(Fenetre, AffiliationEtRubriquesParCode) {
    QStringList affiliees;
    // The callbacks are installed before the components are added, so no addition is missed. The
    // list below expects each rubric once, in order of addition, with its code as given, brackets
    // included.
    f.FSurAffilierRubrique = [&](TCModification*, TCRubrique* r) { affiliees << r->Code; };
    int clics = 0;
    f.FSurClickBoutons = [&](TCBouton*) { ++clics; };
    TCBande* b = bande(300);
    auto* invisible = new TCLabel;
    invisible->SetBounds(40, 250, 50, 10);
    // Text in the colour of its background would not be seen, and the initialisation is expected
    // to give it a green that can be read.
    invisible->FontColor = invisible->Color = 0xFFFFFF;
    f.AffilierComposant(invisible);
    TCRubrique* m = rubrique({QStringLiteral("[A]"), 40, 40});
    TCRubrique* m2 = rubrique({QStringLiteral("A"), 140, 40, tcNumerique, ntInter, QStringLiteral("2")});
    TCRubrique* d = rubrique({QStringLiteral("A"), 240, 40, tcNumerique, ntDispo, QStringLiteral("3")});
    auto* bouton = new TCBouton;
    bouton->SetBounds(300, 200, 40, 20);
    f.AffilierComposant(bouton);
    initialiser();
    EXPECT_EQ(invisible->FontColor, 0x008000u);
    EXPECT_EQ(m->Color, 0x00BFD3ADu);
    EXPECT_FALSE(m->Transparent);
    EXPECT_EQ(affiliees, (QStringList{QStringLiteral("[A]"), QStringLiteral("A"), QStringLiteral("A")}));
    ASSERT_NE(bouton->BitBtn(), nullptr);
    bouton->BitBtn()->click();
    EXPECT_EQ(clics, 1);

    // Codes cleaned of their brackets, then compared exactly with the enterable rubrics only.
    EXPECT_DOUBLE_EQ(f.ValeurDecimalRubrique(QStringLiteral("[A]")), 2);
    EXPECT_DOUBLE_EQ(f.ValeurDecimalRubrique(QStringLiteral("a")), 0);
    // With true the amount is added to the present value: 2 + 1.5 = 3.5. The display-only rubric
    // of the same code keeps its 3, unlike after an entry made in the edit.
    f.EnDecimalRubrique(QStringLiteral("[A]"), 1.5, true);
    EXPECT_EQ(m2->EnChaine(), QStringLiteral("3,5"));
    EXPECT_EQ(d->EnChaine(), QStringLiteral("3"));
    EXPECT_EQ(m->EnChaine(), QStringLiteral("0"));
    EXPECT_TRUE(m2->Modifie());
    EXPECT_TRUE(b->Modifie);
    f.EnChaineRubrique(QStringLiteral("A]"), QStringLiteral("9"));
    EXPECT_EQ(m2->EnChaine(), QStringLiteral("9"));

    // The scroll range follows the last band; the calculations are all computed again.
    EXPECT_EQ(f.PlageDefilement(), QSize(b->Right() + 20, b->Bottom() + 20));
    TCCalcul* somme = calcul(QStringLiteral("S"), QStringLiteral("[A]+1"), tcAucun, 100);
    // The calculation was added after the first initialisation, so the window is initialised
    // again. It then gives 9 + 1 = 10, and after the value is changed by code, LancerCalculs
    // brings it to 4 + 1 = 5.
    initialiser();
    somme->Calculer(false);
    EXPECT_EQ(somme->EnChaine(), QStringLiteral("10"));
    f.EnChaineRubrique(QStringLiteral("A"), QStringLiteral("4"));
    f.LancerCalculs();
    EXPECT_EQ(somme->EnChaine(), QStringLiteral("5"));
}

TEST_F(Fenetre, TouchesDeLaFenetreDeSaisie) {
    bande(300);
    TCRubrique* r = rubrique({QStringLiteral("A"), 40, 40, tcNumerique, ntModif, QStringLiteral("4")});
    f.FSurEditHint = [](TCRubrique* x) -> QString { return QStringLiteral("Aide de ") + x->Code; };
    QList<int> touches;
    f.FSurCaseKeyDown = [&](TCCase*, int& k, Qt::KeyboardModifiers) { touches << k; };
    initialiser();
    ASSERT_EQ(selection(), r);
    EXPECT_EQ(f.Selecteur()->toolTip(), QStringLiteral("Aide de A"));

    // Return on the window opens the entry with the present value selected, so the next character
    // typed replaces it. The hint comes from the callback, for the tooltip of the selector as well
    // as for the small window of the edit.
    touche(&f, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_TRUE(f.Selecteur()->ModeEdition());
    EXPECT_EQ(f.Selecteur()->Edit->text(), QStringLiteral("4"));
    EXPECT_EQ(f.Selecteur()->Edit->selectedText(), QStringLiteral("4"));
    ASSERT_NE(f.Selecteur()->Edit->FenetreHint(), nullptr);
    EXPECT_EQ(f.Selecteur()->Edit->FenetreHint()->text(), QStringLiteral("Aide de A"));
    f.Selecteur()->Edit->Abandonner();
    EXPECT_TRUE(f.Selecteur()->Edit->FenetreHint()->isHidden());

    // F12 opens the entry as a calculator, where 4*(2+1) is stored as its result, 12. Validating
    // ends this mode, so the next entry is an ordinary one.
    touche(&f, Qt::Key_F12);
    EXPECT_TRUE(f.Selecteur()->Edit->FModeCalc);
    f.Selecteur()->Edit->setText(QStringLiteral("4*(2+1)"));
    touche(f.Selecteur()->Edit, Qt::Key_Return);
    EXPECT_EQ(r->EnChaine(), QStringLiteral("12"));
    EXPECT_FALSE(f.Selecteur()->Edit->FModeCalc);
    // Only the keys sent to the window are reported to this callback. The Return that validated
    // the calculation went to the edit and does not appear.
    EXPECT_EQ(touches, (QList<int>{Qt::Key_Return, Qt::Key_F12}));

    // The value entered above leaves the sheet modified, so F7 and Escape each ask whether to
    // save, and both get No. Showing the window again in between clears the direction that F7 had
    // set.
    TInterceptionMessages boites(mrNo);
    f.show();
    touche(&f, Qt::Key_F7);
    EXPECT_EQ(f.Direction(), dPrecedent);
    EXPECT_FALSE(f.isVisible());
    f.show();
    EXPECT_EQ(f.Direction(), dAucune);
    touche(&f, Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(boites.Textes().size(), 2);
}

TEST_F(Fenetre, ListeDeChoixParLeSelecteurDEnregistrements) {
    test::DossierTemporaire dossier;
    EnregistrerCoucheDonnees();
    dossier.ecrire(QStringLiteral("DB_VILLES.STRUCT"), "#STRUCTURE VERSION: 1\r\n"
                                                       "VILLE;VIL_NOM;VARCHAR;40;N;O;\r\n"
                                                       "#INDEX\r\n"
                                                       "VILLE;PrimaryKey;P;VIL_NOM;A\r\n"
                                                       "#TABLES\r\n"
                                                       "VILLE\r\n");
    const QString mdb = dossier.fichier(QStringLiteral("VILLES.MDB"));
    {
        TJetStore s = TJetStore::creer(mdb);
        s.executer(QStringLiteral("CREATE TABLE VILLE (VIL_NOM TEXT(40) NOT NULL PRIMARY KEY)"));
        s.executer(QStringLiteral("INSERT INTO VILLE VALUES ('Lyon')"));
        s.executer(QStringLiteral("INSERT INTO VILLE VALUES ('Nantes')"));
    }
    TZuvDataBase base;
    base.SetDatabaseName(QStringLiteral("DB_VILLES"));
    base.SetRepertoireStructure(dossier.chemin() + u'/');
    base.SetNomFichierStruct(QStringLiteral("DB_VILLES.STRUCT"));
    base.CreerMoteur(ClasseMoteur(TGenreMoteur::Jet), mdb);
    base.Open();

    bande(300);
    TCRubrique* r = rubrique({QStringLiteral("VILLE"), 40, 40, tcPersonnalise, ntModif, QString()});
    initialiser();
    const QString refus = QStringLiteral("n'est pas un nom simple !");
    // The format reads @database;field;table. Each entry spoils one part: an unknown database, a
    // condition after the table, more SQL after the field, or an empty field. All are refused by a
    // message as not being simple names, and the entry stays open.
    const QString formats[] = {
        QStringLiteral("@DB_INCONNUE;VIL_NOM;VILLE"), QStringLiteral("@DB_VILLES;VIL_NOM;VILLE WHERE 1=1"),
        QStringLiteral("@DB_VILLES;VIL_NOM FROM VILLE--;VILLE"), QStringLiteral("@DB_VILLES;;VILLE")};
    for (const QString& format : formats) {
        SCOPED_TRACE(format.toStdString());
        TInterceptionMessages boites;
        r->FormatPerso = format;
        f.Selecteur()->Edit->FSurValider = {};
        f.Selecteur()->Edition();
        taper(QStringLiteral("N"));
        ASSERT_EQ(boites.Textes().size(), 1);
        EXPECT_TRUE(boites.Textes().first().contains(refus));
        EXPECT_TRUE(f.Selecteur()->ModeEdition());
        f.Selecteur()->Edit->Abandonner();
    }

    r->FormatPerso = QStringLiteral("@DB_VILLES;VIL_NOM;VILLE");
    f.ChangerSelection(r, false);
    f.Selecteur()->Edition();
    QString titre, recherche;
    // The choice window is modal, so the typing below does not return until it closes. The timer
    // is set beforehand and fires inside the window's own event loop, where it notes the title and
    // the search text and then presses OK.
    QTimer::singleShot(0, [&] {
        auto* choix = qobject_cast<TFormChoixEnreg*>(QApplication::activeModalWidget());
        ASSERT_NE(choix, nullptr);
        titre = choix->windowTitle();
        recherche = choix->EditIdent->text();
        choix->BitBtnOK->click();
    });
    // The typed letter is carried into the choice window as the search text. Of Lyon and Nantes it
    // finds the second, whose name goes into the rubric and ends the entry.
    taper(QStringLiteral("N"));
    EXPECT_EQ(titre, QStringLiteral("Choix possibles"));
    EXPECT_EQ(recherche, QStringLiteral("N"));
    EXPECT_FALSE(f.Selecteur()->ModeEdition());
    EXPECT_EQ(r->EnChaine(), QStringLiteral("Nantes"));
    base.Close();
}

} // namespace
