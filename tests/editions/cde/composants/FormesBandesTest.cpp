// Shapes and their pen rules, the last line of a list page, component and band lists, bands.
#include "FixtureComposants.h"
#include "editions/cde/U_BandesCDE.h"
#include "editions/cde/U_LabelsCDE.h"

namespace {

using namespace test;

// Checks shapes, bands and the lists that hold them, by comparing recorded traces, positions and
// ownership after each operation. This small field stands in for a calculated one and counts its
// invalidations, so a test can see that a list reached it. Lists number their items from 1 and
// hold plain pointers: emptying a list leaves the objects alive, while DetruireComposants deletes
// bands together with their children. Objects on the stack must therefore be taken out before such
// a call.
class Champ final : public TCChampDynamique {
public:
    explicit Champ(const QString& code) { Code = code; }
    void Evaluer() override {}
    void InvaliderCalcul() override { ++invalidations; }
    int invalidations = 0;
};

TEST_F(ComposantsTest, PointillesTousLesQuatreCotes) {
    TCShape s;
    s.SetShape(cstPoints);
    // Choosing the dotted shape sets a height of its own; the bounds given next replace it.
    EXPECT_EQ(s.Height(), 5);
    s.SetBounds(0, 0, 100, 20);
    s.SetContour(2);
    s.Pen.Couleur = 0x0000FF;
    s.Paint(peintre);
    const QList<Trace> r = device.filtrer(Trace::Rect);
    ASSERT_EQ(r.size(), 13); // x = 0, 8 ... 96 (96 + 2 < 100)
    for (int i = 0; i < r.size(); ++i) {
        // The dots are 2 x 2 squares, as wide as the contour, in one row along the bottom edge: 20
        // - 2 = 18, one every 8 pixels.
        EXPECT_EQ(r[i].rect, QRectF(8 * i, 18, 2, 2));
        // Colours hold red in the lowest byte, so 0x0000FF comes out as pure red.
        EXPECT_EQ(r[i].brosse, QColor(0xFF, 0, 0));
    }
}

TEST_F(ComposantsTest, PlumeSelonLaDestination) {
    struct Cas {
        TDestinationImpression destination;
        int contour, resolution;
        quint32 couleur;
        qreal largeur;
        QColor plume;
    };
    // The scale comes from the height, 5390 / 1078 = 5.
    moteur.marges = {QRect(QPoint(0, 0), QPoint(4000, 5390)), 4000, 5390}; // s = 5
    // Without a destination, contour 4 is drawn 2 wide and black turns grey, while red is kept. On
    // the printer contour 1 is not scaled: it gives 2 at 600 dots and 1 at 300. Contour 3 becomes
    // 7.5, rounded to 8. The preview takes the contour as it is.
    const QList<Cas> cas = {
        {diNeant, 4, 600, 0, 2, QColor(0x80, 0x80, 0x80)},
        {diNeant, 4, 600, 0xFF, 2, QColor(0xFF, 0, 0)},
        {diImprimante, 1, 600, 0, 2, Qt::black}, // thin pens thickened on fine printers
        {diImprimante, 1, 300, 0, 1, Qt::black},
        {diImprimante, 3, 300, 0, 8, Qt::black}, // round(3 x 5 / 2)
        {diPrevu, 3, 600, 0, 3, Qt::black},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(int(c.destination));
        // The device serves all the cases, so traces of the previous one must go before lines are
        // counted.
        device.moteur.traces.clear();
        TCShape s;
        s.SetShape(cstHHLigne);
        s.SetContour(c.contour);
        s.Pen.Couleur = c.couleur;
        moteur.resolution = c.resolution;
        imprimer(s, c.destination);
        const QList<Trace> l = device.filtrer(Trace::Ligne);
        ASSERT_EQ(l.size(), 1);
        EXPECT_EQ(l[0].largeurPlume, c.largeur);
        EXPECT_EQ(l[0].plume, c.plume);
    }
    TCShape s;
    s.SetContour(0);
    // A contour of zero turns the pen off through its style, not through its width.
    EXPECT_EQ(s.Pen.Style, spAucun);
    s.SetShape(cstVDLigne);
    EXPECT_EQ(s.Width(), 5);
}

TEST_F(ComposantsTest, DerniereLigneSurLaDerniereLigneQuiTient) {
    TCBande detail;
    detail.SetTypeBande(tbDetail);
    detail.SetHeight(20);
    struct Cas {
        int bas;
        TTypeBande type;
        bool conception;
        bool imprimee;
    };
    // The line prints when no further detail line fits under it: 1000 + 20 + 60 = 1080 passes
    // 1078, but 900 + 20 + 60 = 980 does not. A page header never triggers it here, and design
    // mode prints it regardless of position.
    const QList<Cas> cas = {
        {1000, tbDetail, false, true}, // 1,000 + 20 + 60 > 1,078
        {900, tbDetail, false, false},
        {1000, tbHautDePage, false, false},
        {900, tbDetail, true, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.bas);
        device.moteur.traces.clear();
        detail.SetTypeBande(c.type);
        // Setting the type gives a detail band its standard height of 64, so the 20 that the sums
        // rely on has to be set again afterwards.
        detail.SetHeight(20);
        TCLigneDer l;
        // The top is placed 5 above the wanted bottom because the line is 5 high.
        l.SetBounds(0, c.bas - 5, 100, 5);
        l.HauteurBDP = 60;
        l.SetBandeMere(&detail);
        l.SetModeConception(c.conception);
        const QRect r = imprimer(l);
        EXPECT_EQ(device.filtrer(Trace::Ligne).size(), c.imprimee ? 1 : 0);
        EXPECT_EQ(r.isNull(), !c.imprimee);
    }
}

TEST_F(ComposantsTest, ListeNumeroteeDepuisUnEtIndexDesCodes) {
    TListeComposants liste;
    TCLabel a;
    Champ total(QStringLiteral("TOTAL")), autre(QStringLiteral("total")), vide{QString()};
    liste.Ajoute(&a);
    liste.Ajoute(&total);
    liste.Ajoute(&autre);
    liste.Ajoute(&vide);
    EXPECT_EQ(liste.LComposant(1), &a);
    EXPECT_EQ(liste.RechercherComposant(&total), 2);
    TCLabel absent;
    EXPECT_EQ(liste.RechercherComposant(&absent), -1);
    // The index keeps the first of a code and ignores case.
    EXPECT_EQ(liste.IndexChampCount(), 1);
    EXPECT_EQ(liste.Champ(QStringLiteral("total")), &total);
    EXPECT_EQ(liste.Champ(QStringLiteral("inconnu")), nullptr);

    // The scan that fills the index compares exactly.
    TListeComposants scan;
    scan.Ajoute(&a);
    scan.Ajoute(&total);
    scan.Supprime(2); // leaves the index
    EXPECT_EQ(scan.IndexChampCount(), 0);
    scan.Insere(1, &total);
    scan.Supprime(1);
    EXPECT_EQ(scan.NbComposants(), 1);
    scan.ToutEffacer();
    scan.Ajoute(&a);
    TListeComposants brute; // a field reaches the list without its code, then gets it
    Champ tardif{QString()};
    brute.Ajoute(&tardif);
    tardif.Code = QStringLiteral("TOTAL");
    // The order of these three lookups matters: the first finds neither an entry nor an exact
    // match, the second matches exactly and fills the index, and only then does the other case
    // succeed.
    EXPECT_EQ(brute.Champ(QStringLiteral("total")), nullptr);
    EXPECT_EQ(brute.Champ(QStringLiteral("TOTAL")), &tardif);
    EXPECT_EQ(brute.Champ(QStringLiteral("total")), &tardif); // indexed now

    liste.Echange(1, 4);
    EXPECT_EQ(liste.LComposant(1), &vide);
    EXPECT_EQ(liste.LComposant(4), &a);
    liste.InvaliderChampsdeCalcul();
    // Each of the three fields is expected once, including the one without a code and the
    // duplicate that the index ignores.
    EXPECT_EQ(total.invalidations + autre.invalidations + vide.invalidations, 3);
    liste.ToutEffacer();
    EXPECT_EQ(liste.NbComposants(), 0);
    EXPECT_EQ(liste.Champ(QStringLiteral("TOTAL")), nullptr);
}

TEST_F(ComposantsTest, BandesEmpileesEtHauteursParType) {
    TListeBandes bandes;
    EXPECT_EQ(bandes.DebutX(), 20);
    EXPECT_EQ(bandes.DebutY(), 20);
    auto* b1 = new TCBande;
    b1->SetTypeBande(tbHautDePage);
    auto* b2 = new TCBande;
    b2->SetTypeBande(tbDetail);
    // These bounds are deliberately out of place: adding the band with true must override the
    // position and the width, keeping only the height.
    b2->SetBounds(300, 700, 100, b2->Height());
    auto* b3 = new TCRupture;
    bandes.Ajoute(b1, true);
    bandes.Ajoute(b2, true);
    bandes.Ajoute(b3, true);
    EXPECT_EQ(b1->BoundsRect(), QRect(20, 20, 748, 128));
    // Each band starts where the one above ends: 20 + 128 = 148, then 148 + 64 = 212.
    EXPECT_EQ(b2->BoundsRect(), QRect(20, 148, 748, 64));
    EXPECT_EQ(b3->BoundsRect(), QRect(20, 212, 748, 96));
    EXPECT_EQ(bandes.LComposant(3), b3);

    struct Hauteur {
        TTypeBande type;
        int hauteur;
    };
    TCBande b;
    // One band goes through all the types, so the order counts: child and complementary bands keep
    // the height they find, first 33 and at the end the 128 left by the page footer, while the
    // others impose their own.
    b.SetHeight(33);
    for (const Hauteur& h :
         {Hauteur{tbEnfant, 33}, Hauteur{tbComplementaire, 33}, Hauteur{tbFDP, 1078}, Hauteur{tbDetail, 64},
          Hauteur{tbFinRupture, 96}, Hauteur{tbBasDePage, 128}, Hauteur{tbEnfant, 128}}) {
        b.SetTypeBande(h.type);
        EXPECT_EQ(b.Height(), h.hauteur) << int(h.type);
    }
    EXPECT_EQ(TCRupture().Champ, QStringLiteral("RIEN"));

    // Children: a component at a band's bottom belongs to the next band; an anchored orphan to
    // band 1; others to none.
    TListeComposants composants;
    TCLabel dansB2, auBasDeB1, orphelin, ancre;
    dansB2.SetBounds(30, 150, 10, 10);
    auBasDeB1.SetBounds(30, 148, 10, 10);
    orphelin.SetBounds(30, 2000, 10, 10);
    ancre.SetBounds(30, 2000, 10, 10);
    // The style anchor is the only difference from the orphan at the same place, so it alone
    // explains the link to band 1.
    ancre.AncreStyle = esTexte1;
    for (TCLabel* l : {&dansB2, &auBasDeB1, &orphelin, &ancre})
        composants.Ajoute(l);
    bandes.TrouverComposantsEnfants(composants);
    EXPECT_EQ(auBasDeB1.BandeMere(), b2);
    EXPECT_EQ(orphelin.BandeMere(), nullptr);
    EXPECT_EQ(ancre.BandeMere(), b1);
    EXPECT_EQ(b2->ComposantsEnfants().Items(), QList<TCComposant*>({&dansB2, &auBasDeB1}));
    EXPECT_EQ(b1->ComposantsEnfants().Items(), QList<TCComposant*>({&ancre}));

    // The second argument is the number to start from: the detail band is number 2, so a search
    // from 3 finds nothing and returns -1.
    EXPECT_EQ(bandes.RechercherBande(tbDetail, 1), 2);
    EXPECT_EQ(bandes.RechercherBande(tbDetail, 3), -1);
    b3->Nom = QStringLiteral("Groupe");
    EXPECT_EQ(bandes.TrouverBande(QStringLiteral("Groupe")), b3);
    // Band names are compared with their case, unlike indexed field codes.
    EXPECT_EQ(bandes.TrouverBande(QStringLiteral("groupe")), nullptr);

    // Removing a band leaves its components and its child list.
    TCBande* retiree = bandes.Supprime(2, true);
    EXPECT_EQ(retiree, b2);
    EXPECT_EQ(b2->ComposantsEnfants().NbComposants(), 2);
    // With true, the bands left are stacked again: the third moves up from 212 to 148, the place
    // of the one removed. The caller now owns the removed band and deletes it.
    EXPECT_EQ(b3->Top(), 148);
    delete retiree;
    composants.ToutEffacer();
    // The anchored label lives on the stack and is still a child of band 1; it must leave that
    // list before DetruireComposants, which also deletes the children.
    b1->ComposantsEnfants().ToutEffacer();
    bandes.DetruireComposants(); // the bands go; AddressSanitizer checks nothing leaks
    EXPECT_EQ(bandes.NbComposants(), 0);
}

TEST_F(ComposantsTest, BandesDetruitesAvecLeursEnfants) {
    TListeBandes bandes;
    auto* b = new TCBande;
    bandes.Ajoute(b, true);
    // These children are allocated because the destruction of the band is expected to free them
    // too.
    b->ComposantsEnfants().Ajoute(new TCLabel);
    b->ComposantsEnfants().Ajoute(new TCShape);
    bandes.DetruireComposants();
    EXPECT_EQ(bandes.NbComposants(), 0);
}

TEST_F(ComposantsTest, BandeImpressionEtActivation) {
    TCBande blanche;
    blanche.SetBounds(20, 100, 748, 64);
    // A shape going to the PDF is shifted by the margin, but a band keeps its frame: 20 + 748 - 1
    // = 767 and 100 + 64 - 1 = 163.
    EXPECT_EQ(imprimer(blanche, diPDF), QRect(QPoint(20, 100), QPoint(767, 163))); // not moved
    EXPECT_TRUE(device.moteur.traces.isEmpty());
    TCBande grise;
    grise.Color = 0xC0C0C0;
    grise.SetBounds(20, 100, 748, 64);
    imprimer(grise);
    const QList<Trace> r = device.filtrer(Trace::Rect);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].brosse, QColor(0xC0, 0xC0, 0xC0));
    // The invalid colour means that the background is filled without an outline, although the
    // contour is still 1 after printing.
    EXPECT_EQ(r[0].plume, QColor());
    EXPECT_EQ(grise.Contour(), 1);

    TCBande page; // tbFDP
    page.SetActive(true);
    // A full-page band refuses activation, and so does a detail band while FenetreSaisie is set;
    // neither raises an error.
    EXPECT_FALSE(page.Active());
    grise.SetTypeBande(tbDetail);
    grise.FenetreSaisie = true;
    grise.SetActive(true);
    EXPECT_FALSE(grise.Active());
    grise.FenetreSaisie = false;
    grise.SetActive(true);
    EXPECT_TRUE(grise.Active());

    TCRupture rupture;
    rupture.Champ = QStringLiteral("CPT");
    rupture.Nom = QStringLiteral("R1");
    EXPECT_EQ(rupture.Legende(), QStringLiteral("Début de rupture CPT (R1)"));
    rupture.SetTypeBande(tbEnfant);
    // The break field appears only in the legend of a break; once the type is child, the name
    // alone follows the type's text.
    EXPECT_EQ(rupture.Legende(), QStringLiteral("Bande enfant (R1)"));
}

} // namespace
