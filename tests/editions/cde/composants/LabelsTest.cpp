// Labels printed with fixed metrics on a recording canvas: background, cut and wrapped lines,
// alignment, the font fitted to the printer's width, the rotated text's box.
#include "FixtureComposants.h"
#include "editions/cde/U_CalculCDE.h"
#include "editions/cde/U_LabelsCDE.h"
#include "editions/impression/U_PrinterPrevu.h"
#include "foundation/texte/U_ZuvException.h"

#include <QtCore/QFile>
#include <QtGui/QGuiApplication>
#include <QtGui/QPicture>

namespace {

using namespace test;

// A label of the given frame with a 10-pixel font: 5 pixels a character, lines 10 high.
void preparer(TCLabel& l, const QRect& cadre, const QString& texte) {
    l.SetBoundsRect(cadre);
    l.Caption = texte;
    // Tests that need auto-size must turn it on after this call.
    l.AutoSize = false;
    // The size must be given in pixels, since the fixed metrics read pixelSize.
    l.Font.setPixelSize(10);
}

QStringList liste(std::initializer_list<const char*> l) {
    QStringList r;
    for (const char* t : l)
        r << QString::fromUtf8(t);
    return r;
}

// Texts come back in the order they were drawn, so comparing with a list also checks the order of
// the lines.
QStringList textes(const QList<Trace>& t) {
    QStringList r;
    for (const Trace& x : t)
        r << x.texte;
    return r;
}

TEST_F(ComposantsTest, FondOpaqueRempliUneSeuleFois) {
    for (bool transparent : {false, true}) {
        SCOPED_TRACE(transparent);
        device.moteur.traces.clear();
        TCLabel l;
        preparer(l, QRect(10, 10, 201, 40), QStringLiteral("un\r\ndeux\r\n\r\ntrois"));
        l.Transparent = transparent;
        l.Color = 0x00FFFF;
        imprimer(l);
        // The four lines share a single background rectangle; one fill per line would paint over
        // text already printed.
        EXPECT_EQ(device.filtrer(Trace::Rect).size(), transparent ? 0 : 1);
        const QList<Trace> t = device.filtrer(Trace::Texte);
        // An empty line is printed as one space and still takes its height, so the tops run 10,
        // 20, 30 and 40.
        ASSERT_EQ(textes(t), liste({"un", "deux", " ", "trois"}));
        for (int i = 0; i < t.size(); ++i)
            EXPECT_EQ(qRound(t[i].rect.top()), 10 + 10 * i);
    }
}

TEST_F(ComposantsTest, LigneTropLargeCoupeeSelonLAlignement) {
    const QString texte =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd"); // 40 characters, 200 pixels
    struct Cas {
        quint8 alignement;
        bool autoTaille;
        QString attendu;
        int x;
    };
    // A cut line keeps 19 characters, 95 pixels, because 20 would fill the 100 exactly. Right
    // alignment (1) keeps the end of the text and starts at 100 - 95 = 5; centring (2) keeps the
    // beginning and starts at 5 / 2 = 2. With auto-size and right alignment the whole text starts
    // at 100 - 200 = -100.
    const QList<Cas> cas = {
        {0, false, texte.left(19), 0},
        {1, false, texte.right(19), 100 - 95},
        {2, false, texte.left(19), (100 - 95) / 2},
        {0, true, texte, 0}, // auto-size: never cut, printed beyond the rectangle
        {1, true, texte, 100 - 200},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.attendu.toStdString());
        device.moteur.traces.clear();
        TCLabel l;
        preparer(l, QRect(0, 0, 101, 20), texte); // the print rectangle is 100 wide
        l.Alignment = c.alignement;
        l.AutoSize = c.autoTaille;
        imprimer(l);
        const QList<Trace> t = device.filtrer(Trace::Texte);
        ASSERT_EQ(t.size(), 1);
        EXPECT_EQ(t[0].texte, c.attendu);
        EXPECT_EQ(qRound(t[0].rect.left()), c.x);
    }
}

TEST_F(ComposantsTest, CoupureDesLignesAuDernierBlanc) {
    struct Cas {
        const char* texte;
        int largeur;
        const char* attendu;
    };
    // 5 pixels a character: 50 pixels hold 10, a break comes once a line reaches 9.
    const QList<Cas> cas = {
        {"un deux trois quatre", 50, "un deux \r\ntrois \r\nquatre"},
        {"ab ABCDEFGHIJKLMNOPQRST", 50, "ab \r\nABCDEFGHIJKLMNOPQRST"},
        {"ABCDEFGHIJKLMNOPQRST", 50, "ABCDEFGHIJKLMNOPQRST"},
        {"un deux trois\r\nquatre cinq six", 50, "un deux \r\ntrois\r\nquatre \r\ncinq six"},
        {"court", 50, "court"},
        {"", 50, ""},
    };
    TCLabel l;
    l.Font.setPixelSize(10);
    // In the first case the line reaches nine characters at "un deux t" and is broken after the
    // last blank, which stays at the end of the line. A word with no blank is left whole. A break
    // already in the text starts the count again: "cinq six" has only eight characters and is not
    // cut.
    for (const Cas& c : cas) {
        l.Caption = QString::fromUtf8(c.texte);
        EXPECT_EQ(l.CouperLignes(diPrevu, c.largeur, l.Font), QString::fromUtf8(c.attendu)) << c.texte;
    }
    l.Caption = QStringLiteral("un deux trois quatre");
    // Without a destination the text comes back unchanged, even though it is wider than the 50
    // pixels allowed.
    EXPECT_EQ(l.CouperLignes(diNeant, 50, l.Font), l.Caption);

    // Printed: the long word whole on its own line.
    TCLabel m;
    preparer(m, QRect(0, 0, 101, 60), QStringLiteral("ab ABCDEFGHIJKLMNOPQR"));
    m.RetourALaLigne = true;
    imprimer(m);
    // The 21 characters take 105 pixels and exceed the 100 available; the word alone takes 18 x 5
    // = 90 and fits once it has its own line.
    EXPECT_EQ(textes(device.filtrer(Trace::Texte)), liste({"ab ", "ABCDEFGHIJKLMNOPQR"}));
}

TEST_F(ComposantsTest, PoliceAjusteeALaLargeur) {
    TCLabel l;
    l.Caption = QStringLiteral("abcdefghij\r\nabc"); // the longest line has 10 characters: 5 x height
    QFont f;
    f.setPixelSize(10);                                       // 50 pixels wide
    EXPECT_EQ(l.AjusterPoliceLargeur(30, f).pixelSize(), 6);  // 50 > 32 ... 35 > 32, then 30
    // At 15 pixels the text is 75 wide and at 16 it reaches 80, which ends the growth; the step
    // back gives 15.
    EXPECT_EQ(l.AjusterPoliceLargeur(78, f).pixelSize(), 15); // grows while below 80, then one back
    EXPECT_EQ(l.AjusterPoliceLargeur(-50, f).pixelSize(), 1); // never below one pixel
    l.Caption = QStringLiteral("abc");
    // Three characters take only 15 of the 30 pixels, yet the height stays at 10, unlike the
    // ten-character text, which is enlarged to fill its width.
    EXPECT_EQ(l.AjusterPoliceLargeur(30, f).pixelSize(), 10);

    // Only on the printer with auto-size.
    TCLabel p;
    preparer(p, QRect(0, 0, 31, 20), QStringLiteral("abcdefghij"));
    p.AutoSize = true;
    // An area of 748 x 1078 makes the printer scale 1, so the label keeps its 30 pixels and the
    // ten characters fit at height 6.
    moteur.marges = {QRect(QPoint(0, 0), QPoint(748, 1078)), 748, 1078};
    imprimer(p, diImprimante);
    EXPECT_EQ(device.filtrer(Trace::Texte).size(), 1);
    // The painter still holds the last font used, which is how the fitted size can be read after
    // printing.
    EXPECT_EQ(peintre.font().pixelSize(), 6);
}

TEST_F(ComposantsTest, ApercuSilencieuxUneLignePourLeTexte) {
    TCLabel l;
    preparer(l, QRect(0, 0, 101, 21), QStringLiteral("texte"));
    imprimer(l, diNeant);
    EXPECT_TRUE(device.filtrer(Trace::Texte).isEmpty());
    const QList<Trace> lignes = device.filtrer(Trace::Ligne);
    ASSERT_EQ(lignes.size(), 1);
    // The stroke stands at half of the 20-pixel height and leaves 16 pixels on either side: 16 on
    // the left and 100 - 84 on the right.
    EXPECT_EQ(lignes[0].rect, QRectF(QPointF(16, 10), QPointF(84, 10)));
    device.moteur.traces.clear();
    l.Visible = false;
    imprimer(l);
    EXPECT_TRUE(device.moteur.traces.isEmpty());
}

TEST_F(ComposantsTest, TexteInclineBoiteEtAngles) {
    TCXLabel x;
    x.Caption = QStringLiteral("ABCDEFGHIJ"); // 50 x 10
    x.Font.setPixelSize(10);
    struct Cas {
        int angle;
        bool relief;
        QSize boite;
    };
    // The box encloses the turned text: at 30 degrees it is 50 x 0.866 + 10 x 0.5 = 48.3 wide and
    // 50 x 0.5 + 10 x 0.866 = 33.7 high, rounded to 48 x 34. Relief adds one pixel in each
    // direction, so 10 x 50 becomes 11 x 51.
    const QList<Cas> cas = {{0, false, {50, 10}},   {90, false, {10, 50}}, {-90, false, {10, 50}},
                            {180, false, {50, 10}}, {90, true, {11, 51}},  {30, false, {48, 34}}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.angle);
        x.SetAngle(c.angle);
        x.Relief = c.relief;
        EXPECT_EQ(x.TracerTexteIncline(peintre, 0, 0, true), c.boite);
        // The call with true also resizes the component, so its bounds follow the angle and the
        // relief.
        EXPECT_EQ(x.BoundsRect().size(), c.boite);
    }
    x.Relief = true;
    x.SetAngle(0);
    device.moteur.traces.clear();
    x.TracerTexteIncline(peintre, 0, 0, false);
    const QList<Trace> t = device.filtrer(Trace::Texte);
    ASSERT_EQ(t.size(), 2);
    // Relief draws the text twice, the grey copy first so that the real text covers it.
    EXPECT_EQ(t[0].plume, QColor(0x80, 0x80, 0x80));

    x.SetAngle(-180);
    EXPECT_THROW(x.TracerTexteIncline(peintre, 0, 0, true), EMathError);

    struct Norm {
        int valeur, angle;
    };
    // One full turn is added or taken away beyond 180 on either side: 190 - 360 = -170 and -190 +
    // 360 = 170. Both limits are kept with their sign, so 540 gives 180 and -540 gives -180.
    for (const Norm& n : {Norm{370, 10}, Norm{-370, -10}, Norm{190, -170}, Norm{-190, 170}, Norm{540, 180},
                          Norm{-540, -180}}) {
        x.SetAngle(n.valeur);
        EXPECT_EQ(x.Angle(), n.angle) << n.valeur;
    }
}

TEST_F(ComposantsTest, ChampDynamiqueEnConceptionImprimeSonCode) {
    TCDyna d;
    preparer(d, QRect(10, 10, 200, 20), QString());
    d.SetCode(QStringLiteral("TOTAL"));
    // Right alignment is chosen because design printing ignores it: the left edge found below is
    // then proof that the alignment was changed for the printing, and the later check proves it
    // was restored.
    d.Alignment = 1;
    QStringList appels;
    // Both callbacks note the caption at the time of the call; both see it with brackets, so the
    // bare code exists only between them.
    d.SurAvantImpression = [&](TCChampDynamique* c) { appels << QStringLiteral("avant ") + c->Caption; };
    d.SurApresImpression = [&](TCChampDynamique* c) { appels << QStringLiteral("après ") + c->Caption; };
    d.SetModeConception(true);
    imprimer(d);
    // The code without brackets, left aligned in 6 points; then everything is put back.
    const QList<Trace> t = device.filtrer(Trace::Texte);
    ASSERT_EQ(textes(t), QStringList{QStringLiteral("TOTAL")});
    EXPECT_EQ(t.first().rect.left(), 10);
    EXPECT_EQ(d.Caption, QStringLiteral("[TOTAL]"));
    EXPECT_EQ(d.Alignment, 1);
    EXPECT_EQ(d.Font.pixelSize(), 10);
    EXPECT_EQ(appels, (QStringList{QStringLiteral("avant [TOTAL]"), QStringLiteral("après [TOTAL]")}));

    // Out of design display the value prints as a label does.
    device.moteur.traces.clear();
    d.SetModeConception(false);
    d.TypeChamp = tcAlphaNum;
    d.SetEnChaine(QStringLiteral("12"));
    imprimer(d);
    const QList<Trace> v = device.filtrer(Trace::Texte);
    ASSERT_EQ(textes(v), QStringList{QStringLiteral("12")});
    // The value is right aligned again: the last pixel is 10 + 200 - 1 = 209, less two characters
    // of 5 pixels.
    EXPECT_EQ(v.first().rect.left(), 209 - 10);
}

// A sheet file's font without name or size takes the application's font; the label is then
// recorded on a preview page and drawn into a PDF. A valid font is kept as read.
TEST_F(ComposantsTest, PoliceSansNomNiTailleImprimeeAvecCelleDeLApplication) {
    TEnregLabel e = EnregLabelDefaut();
    e.Libelle = QStringLiteral("texte");
    e.Cadre = CadreRect(QRect(10, 10, 201, 40));
    e.Police = {1, QStringLiteral("Courier New"), 12, 0xFF};
    TCLabel valide;
    valide.Coller(e);
    // Converting the font back to its record form must give the same number, name, size and colour
    // that were read.
    EXPECT_EQ(PoliceVersCDE(valide.Font, valide.FontColor), e.Police);

    e.Police = {0, QString(), 0, 0};
    TCLabel l;
    l.Coller(e);
    const QFont defaut = QGuiApplication::font();
    EXPECT_EQ(l.Font.family(), defaut.family());
    // Qt returns no positive pixel size for a font set in points, so the expected height is then
    // worked out at 96 dots per inch: 9 points give 9 x 96 / 72 = 12 pixels.
    EXPECT_EQ(l.Font.pixelSize(),
              defaut.pixelSize() > 0 ? defaut.pixelSize() : qRound(defaut.pointSizeF() * 96 / 72));

    TPrinterPrevu prevu;
    prevu.BeginDoc();
    // Each destination has its own canvas, so the label gets a new engine for each; the canvas is
    // asked for only after the document has begun.
    MoteurFactice surPage(prevu.Canvas());
    l.ImpressionCDE = &surPage;
    QRect r;
    l.Imprime(diPrevu, r);
    prevu.EndDoc();
    ASSERT_NE(prevu.Page(), nullptr);
    QPicture page = *prevu.Page();
    // Replaying the recorded page on the fixture's painter turns it into traces, so the same
    // filter can read its text.
    page.play(&peintre);
    EXPECT_EQ(textes(device.filtrer(Trace::Texte)), liste({"texte"}));

    TWPPDFPrinterOrientable pdf;
    pdf.Filename = dossier.chemin() + QStringLiteral("/police.pdf");
    pdf.BeginDoc();
    // Both the document and a page must be open before the canvas is taken and drawn on.
    pdf.DebutPage();
    MoteurFactice surPdf(pdf.Canvas());
    l.ImpressionCDE = &surPdf;
    l.Imprime(diPDF, r);
    pdf.EndDoc();
    QFile f(pdf.Filename);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A PDF describes the fonts it uses under this key, so finding it shows that the text was
    // written with a real font. The file is read only after EndDoc has completed it.
    EXPECT_TRUE(f.readAll().contains("/FontDescriptor"));
}

} // namespace
