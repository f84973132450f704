// The banded report engine: pagination with header and footer, stretching bands, handlers that
// skip a band or force a new page, frames, a detail band over a dataset, empty reports, printing
// a page range in copies, the PDF, the export filter and a failing handler.
#include "FixtureRapport.h"
#include "platform/Exception.h"
#include "platform/dataset/TMemDataSet.h"
#include "tests/support/Dossiers.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtGui/QPicture>
#include <QtPrintSupport/QPrinter>
#include <stdexcept>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

using Rapport = FixtureRapport;

// Twenty-five lines at 11 a page fill two pages and leave 3 lines on a third, so full and partial
// pages are both checked.
TEST_F(Rapport, UneListePagineAvecEnteteEtPiedSurChaquePage) {
    lignes->Items = Lignes(25);
    QList<int> disponibles;
    int progression = -1;
    rapport.OnPageAvailable = [&](int page) { disponibles << page; };
    rapport.OnProgress = [&](int pourcent) {
        // Progress must rise strictly: starting from -1 lets a first value of 0 pass, while a
        // repeated percentage fails.
        EXPECT_GT(pourcent, progression);
        progression = pourcent;
    };
    FiltreEnregistreur filtre;
    rapport.ExportToFilter(filtre);

    ASSERT_TRUE(rapport.Prepared());
    ASSERT_EQ(rapport.PageCount(), 3);
    EXPECT_EQ(disponibles, (QList<int>{1, 2, 3}));
    EXPECT_EQ(progression, 100);
    EXPECT_EQ(filtre.papier, QSize(378, 378));
    EXPECT_EQ(filtre.appels, (QStringList{u"Start"_s, u"NewPage"_s, u"EndPage"_s, u"NewPage"_s, u"EndPage"_s,
                                          u"NewPage"_s, u"EndPage"_s, u"Finish"_s}));
    // 11 lines a page: the 40-pixel header and the 30-pixel footer frame them.
    const QStringList toutes = Lignes(25);
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        // mid() stops at the end of the list, so for the third page, mid(22, 11) yields just L23
        // to L25.
        const QStringList attendu =
            QStringList{u"Titre"_s} + toutes.mid(page * 11, 11) + QStringList{u"Page - %1"_s.arg(page + 1)};
        EXPECT_EQ(filtre.textes(page), attendu);
        const QList<TexteRecu>& textes = filtre.pages.at(page);
        EXPECT_EQ(textes.first().y, 38 + 10);     // header at the top margin
        EXPECT_EQ(textes.at(1).y, 38 + 40 + 2);   // first line under the header
        EXPECT_EQ(textes.last().y, 340 - 30 + 5); // footer at the bottom of the area
        EXPECT_EQ(textes.last().x, 38 + 200);
    }
    // Index 11 is the eleventh line because index 0 holds the title. Ten lines of 20 precede it,
    // so y is 38 + 40 + 200 + 2 = 280.
    EXPECT_EQ(filtre.pages.at(0).at(11).y, 38 + 40 + 10 * 20 + 2); // the eleventh line
}

TEST_F(Rapport, EnteteDePremierePageEtPiedDeDernierePageSelonLesOptions) {
    const struct {
        bool entete1, piedDernier;
        // The body is 302 - 40 - 30 = 232 pixels, or 11 lines of 20. Without the first header it
        // is 262 pixels, or 13 lines. The footer option does not change page 1, which is not the
        // last page here.
        int lignesPage1;
    } cas[] = {{true, true, 11}, {false, true, 13}, {true, false, 11}, {false, false, 13}};
    for (const auto& c : cas) {
        SCOPED_TRACE(testing::Message() << c.entete1 << c.piedDernier);
        rapport.Options.FirstPageHeader = c.entete1;
        rapport.Options.LastPageFooter = c.piedDernier;
        // Twenty lines need exactly two pages in the four cases, 11 + 9 or 13 + 7, so page 2 is at
        // once the last page and one that keeps its header.
        lignes->Items = Lignes(20);
        FiltreEnregistreur filtre;
        rapport.ExportToFilter(filtre);
        ASSERT_EQ(filtre.pages.size(), 2);
        const QStringList p1 = filtre.textes(0), p2 = filtre.textes(1);
        EXPECT_EQ(p1.contains(QStringLiteral("Titre")), c.entete1);
        // The count is the body lines, plus one for the footer's number, plus one for the title
        // when the first header is on.
        EXPECT_EQ(p1.count(), c.lignesPage1 + 1 + (c.entete1 ? 1 : 0));
        EXPECT_TRUE(p1.contains(QStringLiteral("Page - 1")));
        EXPECT_TRUE(p2.contains(QStringLiteral("Titre")));
        EXPECT_EQ(p2.contains(QStringLiteral("Page - 2")), c.piedDernier);
    }
}

TEST_F(Rapport, LeRetourALaLigneEtireLaBandeEtRepousseLaSuivante) {
    // 41 characters fit the 290-pixel expression.
    const QString x30(30, u'x'), y30(30, u'y'), z50(50, u'z');
    // In the case of short words, eight words of 4 with seven spaces make 39 characters and a
    // ninth would make 44, so the line breaks after mo08. The \r\n pair counts as a single line
    // break.
    const struct {
        QString texte;
        QStringList lignes;
    } cas[] = {
        {QStringLiteral("court"), {QStringLiteral("court")}},
        {x30 + u' ' + y30 + u' ' + x30, {x30, y30, x30}},
        {z50, {QString(41, u'z'), QString(9, u'z')}},
        {QStringLiteral("un\r\ndeux"), {QStringLiteral("un"), QStringLiteral("deux")}},
        // Seven words of five make 41 characters: the most a line takes.
        {QStringLiteral("m01 m02 m03 m04 m05 m06 m07 m08 m09 m10 m11 m12")
             .replace(u'm', QStringLiteral("mo")),
         {QStringLiteral("mo01 mo02 mo03 mo04 mo05 mo06 mo07 mo08"), QStringLiteral("mo09 mo10 mo11 mo12")}},
        {QStringLiteral("court ") + z50, {QStringLiteral("court"), QString(41, u'z'), QString(9, u'z')}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.texte.toStdString());
        lignes->Items = QStringList{c.texte, u"suite"_s};
        FiltreEnregistreur filtre;
        rapport.ExportToFilter(filtre);
        QStringList attendu = QStringList{u"Titre"_s} + c.lignes;
        attendu << QStringLiteral("suite") << QStringLiteral("Page - 1");
        EXPECT_EQ(filtre.textes(0), attendu);
        // The band grows to 2 + 13 per line when that passes its 20 pixels.
        const int hauteur = std::max(20, 2 + 13 * int(c.lignes.size()));
        EXPECT_EQ(filtre.chercher(QStringLiteral("suite"))->y, 78 + hauteur + 2);
        // The filter receives a wrapped text as one entry per line, 13 pixels apart. Index 0 is
        // the title, hence 1 + i.
        for (int i = 0; i < c.lignes.size(); ++i)
            EXPECT_EQ(filtre.pages.at(0).at(1 + i).y, 78 + 2 + 13 * i);
    }
    // Without stretch the band keeps its height and the lines beyond the control are not printed.
    ligne->AutoStretch = false;
    lignes->Items = QStringList{x30 + u' ' + y30, u"suite"_s};
    FiltreEnregistreur filtre;
    rapport.ExportToFilter(filtre);
    EXPECT_EQ(filtre.textes(0), (QStringList{u"Titre"_s, x30, u"suite"_s, u"Page - 1"_s}));
    EXPECT_EQ(filtre.chercher(QStringLiteral("suite"))->y, 78 + 20 + 2);
}

TEST_F(Rapport, UnGestionnaireSauteUneBandeEtUnAutreForceUneNouvellePage) {
    // The page break line of the text lists: never printed, the lines after it on a new page.
    const auto saut = [](const TQRStringsBand& b) { return b.Item().trimmed() == QStringLiteral("#SDP"); };
    lignes->SetBeforePrint([&](TQRCustomBand& b, bool& imprimer) {
        // The cast is valid because this handler is set on the strings band alone.
        if (saut(static_cast<TQRStringsBand&>(b)))
            imprimer = false;
    });
    // The after-print handler must run for a band that was refused too, since it is the skipped
    // marker line that asks for the new page. That is why the second argument is ignored.
    lignes->SetAfterPrint([&](TQRCustomBand& b, bool) {
        if (saut(static_cast<TQRStringsBand&>(b)))
            rapport.NewPage();
    });
    lignes->Items = QStringList{u"A"_s, u" #SDP "_s, u"B"_s, u"#sdp"_s, u"#SDP"_s};
    FiltreEnregistreur filtre;
    rapport.ExportToFilter(filtre);
    // A break as the last line leaves no empty page behind it.
    ASSERT_EQ(rapport.PageCount(), 2);
    EXPECT_EQ(filtre.textes(0), (QStringList{u"Titre"_s, u"A"_s, u"Page - 1"_s}));
    EXPECT_EQ(filtre.textes(1), (QStringList{u"Titre"_s, u"B"_s, u"#sdp"_s, u"Page - 2"_s}));
    // B is the first line of the new page and sits directly under the header, which shows that the
    // marker took no height.
    EXPECT_EQ(filtre.pages.at(1).at(1).y, 78 + 2);
}

TEST_F(Rapport, LeCadreNeTraceQueLesBordsChoisis) {
    const QColor bleu(202, 222, 240);
    lignes->Frame.DrawLeft = lignes->Frame.DrawRight = true;
    lignes->Frame.Color = bleu;
    // The bottom edge under the last line only, closing the box.
    lignes->SetBeforePrint([](TQRCustomBand& b, bool&) {
        // Index() counts from 0, so the last of three lines has Index() 2. The edge is assigned
        // for each line, not just switched on at the end, because the frame's settings last from
        // one line to the next and into the next preparation.
        auto& liste = static_cast<TQRStringsBand&>(b);
        liste.Frame.DrawBottom = liste.Index() + 1 == liste.Items.size();
    });
    lignes->Items = QStringList{u"a"_s, u"b"_s, u"c"_s};
    rapport.Prepare();
    const QImage page = Image(1);
    // The last pixel column inside the area is 38 + 302 - 1 = 339. Column 250 is well right of the
    // one-letter texts, which end before pixel 50, so ink there can only come from a horizontal
    // edge.
    const int gauche = 38, droite = 38 + 302 - 1, x = 250;
    // The three lines cover rows 78 to 97, 98 to 117 and 118 to 137; their last rows are 78 + 19,
    // 78 + 39 and 78 + 59.
    const struct {
        int x, y;
        bool cadre;
    } points[] = {
        {gauche, 78 + 10, true},  {droite, 78 + 10, true},                 // left and right on every line
        {gauche, 78 + 50, true},  {droite, 78 + 50, true}, {x, 78, false}, // no top edge
        {x, 78 + 19, false},      {x, 78 + 39, false}, // no bottom edge under lines 1 and 2
        {x, 78 + 59, true},                            // under the third line
        {gauche, 78 + 70, false},                      // nothing below the box
    };
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        // Comparing the match with the flag checks both ways: an edge that should be there and one
        // that should not.
        EXPECT_EQ(page.pixelColor(p.x, p.y) == bleu, p.cadre);
    }
}

TEST_F(Rapport, LesFormesEtLesImagesSeDessinentALeurPlace) {
    const QColor rouge(Qt::red);
    const struct {
        TQRShapeType forme;
        // Points in encre must have the shape's colour and those in blanc must stay white. The
        // second list catches a line drawn at the edge instead of the middle, or a rectangle that
        // is filled.
        QList<QPoint> encre, blanc; // points of the sheet
    } cas[] = {
        // Control at (100, 10) of the header, 60 x 20: the sheet's (138, 48) to (197, 67).
        {qrsHorLine, {{138, 57}, {197, 57}}, {{138, 48}, {138, 67}}},
        {qrsVertLine, {{167, 48}, {167, 67}}, {{138, 57}, {197, 57}}},
        {qrsRectangle, {{138, 48}, {197, 67}, {138, 67}, {197, 48}}, {{167, 57}}},
    };
    // With Left 100, Top 10 and the 38-pixel margin, the control covers columns 138 to 197 and
    // rows 48 to 67. Its middle lines fall on column 167 and row 57, the points the table uses.
    auto* forme = entete->Ajouter<TQRShape>(QStringLiteral("QRShape"));
    forme->Left = 100;
    forme->Top = 10;
    forme->Width = 60;
    forme->Height = 20;
    forme->Color = rouge;
    // No list lines: the header alone is of interest, and the page is still produced.
    lignes->Items.clear();
    for (const auto& c : cas) {
        SCOPED_TRACE(int(c.forme));
        forme->Shape = c.forme;
        rapport.Prepare();
        const QImage page = Image(1);
        for (const QPoint& p : c.encre)
            EXPECT_EQ(page.pixelColor(p), rouge) << p.x() << "," << p.y();
        for (const QPoint& p : c.blanc)
            EXPECT_EQ(page.pixelColor(p), QColor(Qt::white)) << p.x() << "," << p.y();
    }
    // A picture stretched over its control.
    forme->Enabled = false;
    QImage vert(4, 4, QImage::Format_RGB32);
    vert.fill(Qt::green);
    auto* image = entete->Ajouter<TQRImage>(QStringLiteral("QRImage"));
    image->Picture = vert;
    image->Left = 200;
    image->Width = 40;
    image->Height = 30;
    image->Stretch = true;
    rapport.Prepare();
    QImage page = Image(1);
    // The control spans 238 to 277 across and 38 to 67 down. A point 38 to the right is inside it
    // and one 42 to the right is outside, so the 4-pixel picture really was enlarged to 40 x 30.
    EXPECT_EQ(page.pixelColor(238 + 38, 38 + 28), QColor(Qt::green));
    EXPECT_EQ(page.pixelColor(238 + 42, 38 + 28), QColor(Qt::white));
    // Unstretched, the picture covers 4 pixels from the corner: an offset of 3 is still green and
    // an offset of 5 is white.
    image->Stretch = false; // its own size from the corner
    rapport.Prepare();
    page = Image(1);
    EXPECT_EQ(page.pixelColor(238 + 3, 38 + 3), QColor(Qt::green));
    EXPECT_EQ(page.pixelColor(238 + 5, 38 + 5), QColor(Qt::white));
}

TEST_F(Rapport, UnPiedQuiSEtireRaccourcitLeCorpsDeLaPage) {
    auto* adresse = pied->Ajouter<TQRLabel>(QStringLiteral("QRLabelAdresse"));
    // The five line breaks are explicit, so the height of the footer does not depend on the
    // label's width.
    adresse->SetCaption(QStringLiteral("1\n2\n3\n4\n5"));
    adresse->Top = 5;
    adresse->AutoStretch = true;
    // Footer: 5 + 5 lines of 13 = 70 pixels from 270; the body stops there: 9 lines a page.
    lignes->Items = Lignes(12);
    FiltreEnregistreur filtre;
    rapport.ExportToFilter(filtre);
    ASSERT_EQ(filtre.pages.size(), 2);
    // The body runs from 78 to 270, which is 192 pixels: nine lines of 20 fit and a tenth would
    // need 200. The last three of the twelve go to page 2.
    EXPECT_EQ(filtre.textes(0).mid(1, 9), Lignes(9));
    // The number follows the title and nine lines, so it is at index 10. Its y keeps its offset of
    // 5 from the raised top of the footer.
    EXPECT_EQ(filtre.textes(0).at(10), u"Page - 1"_s);
    EXPECT_EQ(filtre.pages.at(0).at(10).y, 270 + 5);
    EXPECT_EQ(filtre.textes(1).mid(1, 3), Lignes(12).mid(9));
}

TEST_F(Rapport, UneBandeDeDetailParEnregistrement) {
    TMemDataSet donnees;
    TField* code = donnees.CreerChamp(QStringLiteral("REG_CODE"), ftString, 10);
    TField* libelle = donnees.CreerChamp(QStringLiteral("REG_LIBELLE"), ftString, 50);
    donnees.Open();
    // Each record is written between Append and Post. The prints below must come out in this
    // order.
    for (const char* c : {"A1", "B2", "C3"}) {
        donnees.Append();
        code->SetAsString(QString::fromLatin1(c));
        libelle->SetAsString(QStringLiteral("Libellé ") + QString::fromLatin1(c));
        donnees.Post();
    }
    // The strings band remains in the report but has no lines, so what prints in the body comes
    // from the detail band.
    lignes->Items.clear();
    TQRBand* detail = rapport.AjouterBande(rbDetail, QStringLiteral("QRBandDetail"));
    detail->Height = 18;
    auto* champCode = detail->Ajouter<TQRDBText>(QStringLiteral("QRDBTextCode"));
    // A data text needs both its dataset and a field name. The report's own DataSet, set below, is
    // what drives one detail band per record.
    champCode->DataSet = &donnees;
    champCode->DataField = QStringLiteral("REG_CODE");
    auto* champLibelle = detail->Ajouter<TQRDBText>(QStringLiteral("QRDBTextLibelle"));
    champLibelle->DataSet = &donnees;
    champLibelle->DataField = QStringLiteral("REG_LIBELLE");
    champLibelle->Left = 80;
    rapport.DataSet = &donnees;

    FiltreEnregistreur filtre;
    rapport.ExportToFilter(filtre);
    // Within a band, texts arrive in the order the controls were added: the code, then its label.
    EXPECT_EQ(filtre.textes(0), (QStringList{u"Titre"_s, u"A1"_s, u"Libellé A1"_s, u"B2"_s, u"Libellé B2"_s,
                                             u"C3"_s, u"Libellé C3"_s, u"Page - 1"_s}));
    // C3 is the third record, below two bands of 18, so its y is 78 + 36 = 114.
    EXPECT_EQ(filtre.chercher(QStringLiteral("C3"))->y, 78 + 2 * 18);
    EXPECT_EQ(filtre.chercher(QStringLiteral("Libellé B2"))->x, 38 + 80);

    // A child band follows each detail band.
    TQRChildBand* enfant = rapport.AjouterEnfant(*detail, QStringLiteral("QRChildBand"));
    enfant->Height = 10;
    enfant->Ajouter<TQRLabel>(QStringLiteral("QRLabelEnfant"))->SetCaption(QStringLiteral("+"));
    // The filter is replaced by a new one before the export, because it appends pages: without
    // this, textes(0) would still show the page of the previous export.
    rapport.ExportToFilter(filtre = FiltreEnregistreur());
    EXPECT_EQ(filtre.textes(0).mid(1, 6),
              (QStringList{u"A1"_s, u"Libellé A1"_s, u"+"_s, u"B2"_s, u"Libellé B2"_s, u"+"_s}));
    // The child's 10 pixels add to the detail's 18, so the second record starts 28 lower.
    EXPECT_EQ(filtre.chercher(QStringLiteral("B2"))->y, 78 + 28);

    // A closed dataset prints no detail band.
    donnees.Close();
    // Closing the dataset is not an error for the report: the body is empty and the header and
    // footer still print.
    rapport.ExportToFilter(filtre = FiltreEnregistreur());
    EXPECT_EQ(filtre.textes(0), (QStringList{u"Titre"_s, u"Page - 1"_s}));
}

TEST_F(Rapport, UnEtatVideSImprimeSeulementSiDemande) {
    lignes->Items.clear();
    for (const bool imprimerVide : {true, false}) {
        SCOPED_TRACE(imprimerVide);
        rapport.PrintIfEmpty = imprimerVide;
        FiltreEnregistreur filtre;
        rapport.ExportToFilter(filtre);
        EXPECT_TRUE(rapport.Prepared());
        // An empty report that may not print is prepared all the same: Prepared() is true with 0
        // pages, which differs from a preparation that failed.
        ASSERT_EQ(rapport.PageCount(), imprimerVide ? 1 : 0);
        // Without a page, the filter's list is empty and textes(0) must not be called.
        if (imprimerVide) {
            EXPECT_EQ(filtre.textes(0), (QStringList{u"Titre"_s, u"Page - 1"_s}));
        }
    }
    // Nothing to print: no job.
    auto journal = std::make_shared<QStringList>();
    TImprimanteSysteme imprimante(std::make_unique<PeripheriqueImages>(
        journal, TGeometrieImpression{378, 378, 0, 0, 96, 96, 378, 378}));
    // The loop ended with PrintIfEmpty false, so the report still has no page. An empty journal
    // shows that even BeginDoc was not called.
    rapport.Print(imprimante);
    EXPECT_TRUE(journal->isEmpty());
}

TEST_F(Rapport, ImprimeLesPages2A3EnDeuxExemplaires) {
    // Forty lines make 11 + 11 + 11 + 7, so pages 2 and 3 have neighbours on both sides that must
    // be left out.
    lignes->Items = Lignes(40); // 4 pages
    int apresImpression = 0;
    rapport.AfterPrint = [&](QuickRep&) { ++apresImpression; };
    // The range counts from 1 and includes both ends: 2 to 3 is two pages, and two copies make
    // four.
    rapport.QRPrinter().FirstPage = 2;
    rapport.QRPrinter().LastPage = 3;
    rapport.QRPrinter().Copies = 2;
    auto journal = std::make_shared<QStringList>();
    // A device of 96 pixels per inch whose printable area starts at the sheet's corner: each page
    // it receives is the prepared page itself.
    auto peripherique =
        std::make_unique<PeripheriqueImages>(journal, TGeometrieImpression{378, 378, 0, 0, 96, 96, 378, 378});
    // The printer takes ownership of the device, so this plain pointer is kept to look at the
    // images afterwards. It is valid while imprimante lives.
    PeripheriqueImages* images = peripherique.get();
    TImprimanteSysteme imprimante(std::move(peripherique));
    rapport.Print(imprimante);

    EXPECT_EQ(rapport.PageCount(), 4);
    // BeginDoc opens the first page itself, so four pages need three NewPage calls. The job title
    // is the report's ReportTitle.
    EXPECT_EQ(*journal,
              (QStringList{u"BeginDoc Liste"_s, u"NewPage"_s, u"NewPage"_s, u"NewPage"_s, u"EndDoc"_s}));
    ASSERT_EQ(images->images.size(), 4);
    const QImage p2 = Image(2), p3 = Image(3);
    // If the two pages looked alike, the order checks below would pass whatever was printed.
    EXPECT_NE(p2, p3);
    // Copies come out collated, 2 3 2 3, not 2 2 3 3. The images are compared pixel by pixel.
    EXPECT_EQ(images->images.at(0), p2);
    EXPECT_EQ(images->images.at(1), p3);
    EXPECT_EQ(images->images.at(2), p2);
    EXPECT_EQ(images->images.at(3), p3);
    // The handler runs once per print job, not once per copy or page.
    EXPECT_EQ(apresImpression, 1);

    // Twice the resolution with a printable area 10 pixels in: the page is scaled and moved.
    auto journal2 = std::make_shared<QStringList>();
    auto fin = std::make_unique<PeripheriqueImages>(
        journal2, TGeometrieImpression{756, 756, 10, 10, 192, 192, 736, 736});
    PeripheriqueImages* imagesFines = fin.get();
    TImprimanteSysteme imprimanteFine(std::move(fin));
    rapport.QRPrinter().Copies = 1;
    // FirstPage is still 2 from above, so the range is now that single page.
    rapport.QRPrinter().LastPage = 2;
    rapport.Print(imprimanteFine);
    ASSERT_EQ(imagesFines->images.size(), 1);
    // The footer's rule-free text "Page - 2" starts at (238, 315) on the sheet: scaled by 2, less 10.
    const QImage& fine = imagesFines->images.first();
    bool encre = false;
    // The area searched is rows 620 to 645 and columns 466 to 589. The search stops at the first
    // pixel that is not white, since the exact shape of the letters depends on the font.
    for (int y = 2 * 315 - 10; y < 2 * 328 - 10 && !encre; ++y)
        for (int x = 2 * 238 - 10; x < 2 * 300 - 10 && !encre; ++x)
            encre = fine.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(encre);
}

TEST_F(Rapport, UneErreurPendantLImpressionAbandonneLeTravail) {
    lignes->Items = Lignes(3);
    // This handler fails the test if it is called: it must run after a successful print alone.
    rapport.AfterPrint = [](QuickRep&) { FAIL() << "pas d'après-impression sur un échec"; };
    auto journal = std::make_shared<QStringList>();
    // A device whose canvas is missing fails on the first page.
    class SansCanevas final : public TPeripheriqueImpression {
    public:
        explicit SansCanevas(std::shared_ptr<QStringList> j) : journal(std::move(j)) {}
        std::shared_ptr<QStringList> journal;
        bool enCours = false;
        void BeginDoc(TOrientationImpression, const QString&) override { enCours = true; }
        void NewPage() override {}
        void EndDoc() override { enCours = false; }
        void Abort() override {
            // Abort is the one call written to the journal, so the check below proves that it came
            // exactly once.
            journal->append(QStringLiteral("Abort"));
            enCours = false;
        }
        bool Printing() const override { return enCours; }
        bool Aborted() const override { return false; }
        // The error comes from the canvas, after BeginDoc has opened the job, so there is a job in
        // progress to abandon.
        QPainter* Canvas() override { throw std::runtime_error("plus de papier"); }
        TGeometrieImpression Geometrie(TOrientationImpression) const override { return {}; }
    };
    TImprimanteSysteme imprimante(std::make_unique<SansCanevas>(journal));
    // The device's own exception must reach the caller after the job is aborted, neither swallowed
    // nor replaced.
    EXPECT_THROW(rapport.Print(imprimante), std::runtime_error);
    EXPECT_EQ(*journal, QStringList{u"Abort"_s});
}

TEST_F(Rapport, LeFiltreRecoitChaqueTexteASaPosition) {
    // Expected x values: 88 on the left, 88 + 151 = 239 on the right and 88 + 75 = 163 in the
    // centre, where the odd half pixel of 151 / 2 is dropped. AutoSize must give the same places
    // as a fixed width.
    const struct {
        Qt::Alignment alignement;
        bool autoSize;
        int x;
    } cas[] = {
        {Qt::AlignLeft, false, 38 + 50},
        {Qt::AlignRight, false, 38 + 50 + 200 - 49}, // "Montant" is 7 characters: 49 pixels
        {Qt::AlignHCenter, false, 38 + 50 + (200 - 49) / 2},
        {Qt::AlignRight, true, 38 + 50 + 200 - 49},
        {Qt::AlignHCenter, true, 38 + 50 + (200 - 49) / 2},
    };
    auto* label = entete->Ajouter<TQRLabel>(QStringLiteral("QRLabelMontant"));
    label->SetCaption(QStringLiteral("Montant"));
    label->Left = 50;
    label->Top = 20;
    label->Width = 200;
    lignes->Items.clear();
    for (const auto& c : cas) {
        SCOPED_TRACE(int(c.alignement));
        label->SetAlignment(c.alignement);
        label->AutoSize = c.autoSize;
        FiltreEnregistreur filtre;
        rapport.ExportToFilter(filtre);
        const TexteRecu* t = filtre.chercher(QStringLiteral("Montant"));
        // Stops here if the text was not received, since the checks that follow read through the
        // pointer.
        ASSERT_TRUE(t);
        EXPECT_EQ(t->x, c.x);
        EXPECT_EQ(t->y, 38 + 20);
    }
    // Disabled, hidden or refused by its handler, a control prints nothing.
    FiltreEnregistreur filtre;
    label->Enabled = false;
    rapport.ExportToFilter(filtre);
    EXPECT_FALSE(filtre.chercher(QStringLiteral("Montant")));
    // Each switch is put back before the next is tried, so that just one reason at a time can keep
    // the label from printing.
    label->Enabled = true;
    label->Visible = false;
    rapport.ExportToFilter(filtre = FiltreEnregistreur());
    EXPECT_FALSE(filtre.chercher(QStringLiteral("Montant")));
    label->Visible = true;
    label->SetBeforePrint([](TQRPrintable&, bool& imprimer) { imprimer = false; });
    rapport.ExportToFilter(filtre = FiltreEnregistreur());
    EXPECT_FALSE(filtre.chercher(QStringLiteral("Montant")));
    // The title still prints, so the label's absence is its own and not that of an empty page.
    EXPECT_TRUE(filtre.chercher(QStringLiteral("Titre")));
}

TEST_F(Rapport, UneExceptionDUnGestionnaireNeLaissePasDePage) {
    lignes->Items = Lignes(30);
    rapport.Prepare();
    // Thirty lines make 11 + 11 + 8. This good preparation comes first so that the failures below
    // have existing pages to discard.
    ASSERT_EQ(rapport.PageCount(), 3);
    // A band handler in the body, then a control handler in the header of the second page.
    lignes->SetBeforePrint([](TQRCustomBand& b, bool&) {
        // Index 15 is the sixteenth line, the fifth on page 2, so the failure comes when one page
        // is already finished.
        if (static_cast<TQRStringsBand&>(b).Index() == 15)
            throw std::runtime_error("bande");
    });
    EXPECT_THROW(rapport.Prepare(), std::runtime_error);
    // A failure leaves nothing behind: neither the pages built before it nor those of the earlier
    // successful preparation.
    EXPECT_FALSE(rapport.Prepared());
    EXPECT_EQ(rapport.PageCount(), 0);
    EXPECT_EQ(lignes->Index(), -1);

    // Setting a null handler removes the previous one, so that the header's failure can be tested
    // alone.
    lignes->SetBeforePrint(nullptr);
    titre->SetBeforePrint([this](TQRPrintable&, bool&) {
        if (rapport.PageNumber() == 2)
            throw std::runtime_error("entête");
    });
    FiltreEnregistreur filtre;
    EXPECT_THROW(rapport.ExportToFilter(filtre), std::runtime_error);
    EXPECT_EQ(rapport.PageCount(), 0);

    // A handler preparing its own report again.
    titre->SetBeforePrint([this](TQRPrintable&, bool&) { rapport.Prepare(); });
    // The nested call is refused with an Exception, which travels out through the handler and
    // makes the outer preparation fail as well.
    EXPECT_THROW(rapport.Prepare(), Exception);
    EXPECT_EQ(rapport.PageCount(), 0);

    titre->SetBeforePrint(nullptr);
    // The same report must work again after three failures, which would not hold if one of them
    // left it marked as being prepared.
    rapport.Prepare();
    EXPECT_EQ(rapport.PageCount(), 3);
}

TEST_F(Rapport, LePdfAUnePageParPageALaTailleDuPapier) {
    lignes->Items = Lignes(25);
    test::DossierTemporaire dossier;
    const QString fichier = dossier.fichier(QStringLiteral("liste.pdf"));
    rapport.ExportPDF(fichier);
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Latin-1 turns every byte into one character, so binary parts of the file cannot break the
    // searches.
    const QString contenu = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(contenu.startsWith(QStringLiteral("%PDF")));
    // The part that forbids a following letter keeps /Type /Pages, the node that groups the pages,
    // from being counted as a page.
    EXPECT_EQ(contenu.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"))), 3);
    // 100 mm square: 283.46 points.
    EXPECT_EQ(contenu.count(QRegularExpression(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+283\\.4"))), 3);

    // The report's printer set to PDF output prints into its file.
    const QString autre = dossier.fichier(QStringLiteral("autre.pdf"));
    rapport.QRPrinter().Imprimante().setOutputFormat(QPrinter::PdfFormat);
    rapport.QRPrinter().Imprimante().setOutputFileName(autre);
    // Print without an argument goes to the report's own printer, the one whose format and file
    // name were just set.
    rapport.Print();
    EXPECT_TRUE(QFile::exists(autre));
}

TEST_F(Rapport, DonneesSystemeEtExpressions) {
    lignes->Items.clear();
    // Data is not set here, and the text expected below is the date.
    auto* date = entete->Ajouter<TQRSysData>(QStringLiteral("QRSysDataDate"));
    auto* heure = entete->Ajouter<TQRSysData>(QStringLiteral("QRSysDataHeure"));
    heure->Data = qrsTime;
    heure->Text = QStringLiteral("- ");
    heure->Left = 100;
    auto* texte = entete->Ajouter<TQRExpr>(QStringLiteral("QRExprTexte"));
    texte->Expression = QStringLiteral("'Bilan'");
    texte->Left = 200;
    FiltreEnregistreur filtre;
    rapport.ExportToFilter(filtre);
    // The moment is taken from the report, not from the clock: a second read of the time could
    // fall in the next second and fail the comparison.
    const QDateTime moment = rapport.DateImpression();
    // The time carries its Text as a prefix, as the page number does. The quoted literal prints
    // without its quotes.
    EXPECT_EQ(filtre.textes(0),
              (QStringList{u"Titre"_s, moment.date().toString(u"dd/MM/yyyy"_s),
                           u"- "_s + moment.time().toString(u"hh:mm:ss"_s), u"Bilan"_s, u"Page - 1"_s}));
    EXPECT_EQ(date->Report(), &rapport);
    // Outside preparation a strings band has no line.
    EXPECT_EQ(lignes->Index(), -1);
    EXPECT_EQ(ligne->TexteImprime(), QString());
}

TEST_F(Rapport, PreparerDepuisUnAutreFilEstRefuse) {
    lignes->Items = Lignes(3);
    bool refuse = false;
    std::thread fil([&] {
        // The exception has to be caught inside the thread: one that leaves a thread's function
        // ends the whole program.
        try {
            rapport.Prepare();
        } catch (const Exception&) {
            refuse = true;
        }
    });
    // The join must come before refuse and the report are read, or both threads would use them at
    // once.
    fil.join();
    EXPECT_TRUE(refuse);
    EXPECT_EQ(rapport.PageCount(), 0);
}

TEST_F(Rapport, LesControlesSeTrouventParPrefixeEtParGenre) {
    auto* ligneHaut = entete->Ajouter<TQRShape>(QStringLiteral("QRShapeEnTete"));
    ligneHaut->Shape = qrsHorLine;
    // The prefix is compared without regard to case. The other controls start with QRExpr,
    // QRSysData and QRShape, so the title is the single match.
    EXPECT_EQ(rapport.ControlesCommencantPar(QStringLiteral("qrlabel")), QList<TQRPrintable*>{titre});
    // The search by type also finds derived classes, which is how a label, an expression and a
    // system data come out together. They follow the order of the bands, and the shape is left
    // out.
    EXPECT_EQ(rapport.ControlesDeType<TQRCustomLabel>(), (QList<TQRCustomLabel*>{titre, ligne, numero}));
    EXPECT_EQ(rapport.ControlesDeType<TQRShape>(), QList<TQRShape*>{ligneHaut});
    EXPECT_EQ(rapport.ChercherBande(QStringLiteral("qrstringsband")), lignes);
    EXPECT_EQ(titre->Report(), &rapport);
    EXPECT_FALSE(titre->HasBeforePrint());
    titre->SetBeforePrint([](TQRPrintable&, bool&) {});
    EXPECT_TRUE(titre->HasBeforePrint());
    // Brought to the front, a control draws after the others of its band.
    titre->BringToFront();
    // The last control in the list is drawn last, hence on top. The order of the others is kept,
    // so the shape moves up to first place.
    EXPECT_EQ(entete->Controles().back().get(), titre);
    EXPECT_EQ(entete->Controles().front().get(), ligneHaut);
    // Landscape turns the paper.
    rapport.Page.Length = 2000;
    rapport.Page.Orientation = TOrientationImpression::poLandscape;
    EXPECT_EQ(rapport.TaillePapier(), QSize(756, 378)); // 200 mm: 755.9 pixels
    // "abc def" measures 49 pixels and does not fit in 30, while "abc" takes 21. The space at the
    // break belongs to neither line.
    EXPECT_EQ(LignesTexteRapport(titre->Font, u"abc def"_s, 30, true), (QStringList{u"abc"_s, u"def"_s}));
    // One child per band.
    rapport.AjouterEnfant(*lignes, QStringLiteral("QRChildBand1"));
    // The first child stays valid; it is the second on the same band that is refused with an
    // Exception.
    EXPECT_THROW(rapport.AjouterEnfant(*lignes, QStringLiteral("QRChildBand2")), Exception);
}

} // namespace
