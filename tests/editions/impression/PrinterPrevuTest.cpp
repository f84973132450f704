// The preview print target: recording pages, page selection and its notification, the states and
// the calls made in the wrong one, the pages saved as SVG files, the clipboard, viewer mode over a
// PDF document, the missing preview window, and the two targets the print unit makes.
#include "FixtureImpression.h"

#include "editions/U_EnregistrementEditions.h"
#include "editions/impression/U_PrinterPrevu.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/noyau/U_Test.h"
#include "platform/rendu/DocumentPDF.h"
#include "platform/rendu/ImpressionPDF.h"
#include "tests/support/Dossiers.h"

#include <QtCore/QDir>
#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPicture>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Page n carries a black square 30 pixels wide at x = 40 n.
void Enregistrer(TPrinterPrevu& cible, int pages) {
    // BeginDoc already opens page 1, so NewPage is only called from n = 2 on. Three pages take two
    // calls; calling it for the first page as well would leave a blank page in front.
    cible.BeginDoc();
    for (int n = 1; n <= pages; ++n) {
        if (n > 1)
            cible.NewPage();
        // The squares of two pages never overlap: page 2 covers x from 80 to 109, page 3 from 120
        // to 149. The place of the black is therefore enough to tell which page was recorded.
        cible.Canvas()->fillRect(QRect(40 * n, 10, 30, 30), Qt::black);
    }
    cible.EndDoc();
}

// Draws a recorded page on white, since a new QImage holds undefined pixels. Pixel positions match
// page positions only because the recorded rectangle starts at (0, 0), which the tests check
// apart.
QImage Image(const QPicture& page) {
    QImage image(page.boundingRect().size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.drawPicture(0, 0, page);
    return image;
}

// Which page's square the picture shows (0: none).
int NumeroMontre(const QPicture* page) {
    if (!page)
        return 0;
    const QImage image = Image(*page);
    // Looks at one pixel well inside each possible square: for page 2 that is (95, 25), inside 80
    // to 109 by 10 to 39. The search stops at 5, so a longer document needs a higher bound.
    for (int n = 1; n <= 5; ++n)
        if (image.pixelColor(40 * n + 15, 25) == QColor(Qt::black))
            return n;
    // A blank page also gives 0, like a null pointer. A test that must tell the two apart has to
    // check Page() itself.
    return 0;
}

TEST(PrinterPrevu, TaillesSelonLOrientation) {
    TPrinterPrevu cible;
    EXPECT_EQ(cible.Status(), mpReady);
    EXPECT_EQ(cible.Resolution(), 96);
    EXPECT_EQ(cible.Page(), nullptr);
    const struct {
        TOrientationImpression orientation;
        int largeur, hauteur;
    } cas[] = {{Portrait, 748, 1078}, {Paysage, 1078, 748}};
    // Both orientations go through the same target with no document begun, so the second pass
    // shows that the sizes follow SetOrientation at once. The margins of 19 stay put while width
    // and height swap: 748 + 38 = 786 becomes 1078 + 38 = 1116.
    for (const auto& c : cas) {
        cible.SetOrientation(c.orientation);
        EXPECT_EQ(cible.LargeurPage(), c.largeur);
        EXPECT_EQ(cible.HauteurPage(), c.hauteur);
        EXPECT_EQ(cible.LeftWaste, 19);
        EXPECT_EQ(cible.TopWaste, 19);
        EXPECT_EQ(cible.TotalLargeurPage, c.largeur + 38);
        EXPECT_EQ(cible.TotalHauteurPage, c.hauteur + 38);
    }
}

TEST(PrinterPrevu, TroisPagesEnregistreesPuisChoisies) {
    TPrinterPrevu cible;
    Enregistrer(cible, 3);
    EXPECT_EQ(cible.Status(), mpFinished);
    EXPECT_EQ(cible.PageCount(), 3);
    // Page 3 was recorded last, yet EndDoc comes back to page 1, and the canvas is gone once
    // recording ends.
    EXPECT_EQ(cible.PageNumber(), 1);
    EXPECT_EQ(NumeroMontre(cible.Page()), 1);
    EXPECT_EQ(cible.Canvas(), nullptr);
    // The rectangle is the whole page, not the 30 pixel square drawn on it. Image() relies on this
    // to get an image of full page size.
    EXPECT_EQ(cible.Page()->boundingRect(), QRect(0, 0, 748, 1078));

    int signaux = 0;
    // The handler is set after recording because BeginDoc clears it; the count then covers only
    // the SetPageNumber calls below.
    cible.SurChangementDePage = [&](TPrinterPrevu& s) {
        EXPECT_EQ(&s, &cible);
        ++signaux;
    };
    // The rows run in order on one target. Requests 4 and 0 lie just outside 1 to 3 and keep the
    // page chosen by the row before, which is 2, so moving a row changes the expected numbers.
    const struct { int demande, numero; } cas[] = {{3, 3}, {2, 2}, {4, 2}, {0, 2}, {1, 1}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.demande);
        cible.SetPageNumber(c.demande);
        EXPECT_EQ(cible.PageNumber(), c.numero);
        EXPECT_EQ(NumeroMontre(cible.Page()), c.numero);
    }
    // Out of range or not, every call signals.
    EXPECT_EQ(signaux, 5);
}

// While the handler runs, the target lends a canvas that adds to the page just selected, and takes
// it back afterwards. The square at (500, 500) is far from those of Enregistrer, so old and new
// drawing can be checked separately.
TEST(PrinterPrevu, LeGestionnaireDeChangementDessineEncoreSurLaPage) {
    TPrinterPrevu cible;
    Enregistrer(cible, 2);
    cible.SurChangementDePage = [](TPrinterPrevu& s) {
        // ASSERT leaves only the lambda, not the test; it keeps the next line from drawing through
        // a null canvas.
        ASSERT_NE(s.Canvas(), nullptr);
        s.Canvas()->fillRect(QRect(500, 500, 20, 20), Qt::black);
    };
    cible.SetPageNumber(2);
    EXPECT_EQ(cible.Canvas(), nullptr);
    const QImage image = Image(*cible.Page());
    EXPECT_EQ(image.pixelColor(510, 510), QColor(Qt::black));
    EXPECT_EQ(NumeroMontre(cible.Page()), 2); // what was there stays
    EXPECT_EQ(cible.Page()->boundingRect(), QRect(0, 0, 748, 1078));
}

TEST(PrinterPrevu, LesAppelsHorsDeLeurEtatNeFontRien) {
    TPrinterPrevu cible;
    cible.NewPage();
    cible.EndDoc();
    cible.CleanUp();
    // None of the three calls has anything to act on before BeginDoc: the state stays ready and no
    // page appears.
    EXPECT_EQ(cible.Status(), mpReady);
    EXPECT_EQ(cible.PageCount(), 0);

    cible.BeginDoc();
    QPainter* canevas = cible.Canvas();
    ASSERT_NE(canevas, nullptr);
    cible.NewPage();
    cible.CleanUp();  // while recording: nothing
    cible.BeginDoc(); // while recording: ignored
    EXPECT_EQ(cible.Status(), mpBusy);
    // One page from BeginDoc and one from NewPage. Had the second BeginDoc started over, the count
    // would be 1; had CleanUp acted, the state would no longer be busy.
    EXPECT_EQ(cible.PageCount(), 2);
    cible.EndDoc();
    EXPECT_EQ(cible.PageCount(), 2);

    // A finished document is freed by the next one, which starts from one page.
    cible.SurChangementDePage = [](TPrinterPrevu&) { FAIL() << "cleared by BeginDoc"; };
    // Cancel comes before BeginDoc so that the Canceled check below bears on a newly started
    // document.
    cible.Cancel();
    cible.BeginDoc();
    EXPECT_EQ(cible.Status(), mpBusy);
    // There is no page to show while recording; Page() gives one again only after EndDoc.
    EXPECT_EQ(cible.Page(), nullptr);
    EXPECT_EQ(cible.PageCount(), 1);
    EXPECT_FALSE(cible.Canceled());
    cible.EndDoc();
    EXPECT_EQ(NumeroMontre(cible.Page()), 0);
    // Unlike the call made while recording, CleanUp on a finished document does act: it drops the
    // pages and returns to the ready state.
    cible.CleanUp();
    EXPECT_EQ(cible.Status(), mpReady);
    EXPECT_EQ(cible.Page(), nullptr);
}

TEST(PrinterPrevu, LesPagesSEnregistrentEnSvg) {
    test::DossierTemporaire dossier;
    TPrinterPrevu cible;
    // No page: nothing written.
    cible.SauverEtatEMF(dossier.fichier(u"vide"_s));
    EXPECT_TRUE(QDir(dossier.chemin()).entryList(QDir::Files).isEmpty());

    Enregistrer(cible, 3);
    // Page 2 is chosen before the handler is set, so the list below holds only the page changes
    // made by the export.
    cible.SetPageNumber(2);
    QList<int> vues;
    cible.SurChangementDePage = [&](TPrinterPrevu& s) { vues << s.PageNumber(); };
    cible.SauverEtatEMF(dossier.fichier(u"etat"_s));
    // The caller gives a base name, and the export adds _pg, the page number and .svg. QDir sorts
    // by name, which fixes the order expected here.
    EXPECT_EQ(QDir(dossier.chemin()).entryList(QDir::Files),
              (QStringList{u"etat_pg1.svg"_s, u"etat_pg2.svg"_s, u"etat_pg3.svg"_s}));
    EXPECT_EQ(cible.PageNumber(), 2);
    // The export selects each page in turn, with its notification, then goes back to the page
    // shown before: 1, 2, 3, then 2. Whatever a handler draws on a page change thus happens during
    // the export too.
    EXPECT_EQ(vues, (QList<int>{1, 2, 3, 2}));
    const QByteArray svg = test::lireFichier(dossier.fichier(u"etat_pg3.svg"_s));
    EXPECT_TRUE(svg.contains("<svg")) << svg.left(200).toStdString();
    EXPECT_TRUE(svg.contains("viewBox=\"0 0 748 1078\"")) << svg.left(400).toStdString();

    // SauverPageEMF takes the full file name. The folders absent/x do not exist, and a file that
    // cannot be created must raise an exception rather than go unnoticed.
    EXPECT_THROW(cible.SauverPageEMF(dossier.fichier(u"absent"_s) + u"/x/page.svg"_s), EInOutError);
}

TEST(PrinterPrevu, LaPageVaAuPressePapiersEnPngEtSvg) {
    TPrinterPrevu cible;
    Enregistrer(cible, 2);
    cible.SetPageNumber(2);
    cible.CopierPageDansClipBoard();
    const QMimeData* donnees = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(donnees, nullptr);
    QImage image;
    // The bitmap must decode before its size and pixels are read, hence ASSERT. Its size is the
    // full page, so page coordinates apply to it directly.
    ASSERT_TRUE(image.loadFromData(donnees->data(u"image/png"_s), "PNG"));
    EXPECT_EQ(image.size(), QSize(748, 1078));
    EXPECT_EQ(image.pixelColor(95, 25), QColor(Qt::black)); // page 2's square
    EXPECT_TRUE(donnees->data(u"image/svg+xml"_s).contains("<svg"));
}

TEST(PrinterPrevu, SansEcranDePrevisualisationUnMessage) {
    TPrinterPrevu cible;
    {
        // The inner block ends this interception before the second one starts, so each list holds
        // only the messages of its own Preview call.
        TInterceptionMessages messages;
        cible.Preview();
        ASSERT_EQ(messages.Messages().size(), 1);
        EXPECT_EQ(messages.Messages().first().Texte, u"Aucun écran de prévisualisation n'a été défini !"_s);
        EXPECT_EQ(messages.Messages().first().Type, mtError);
    }
    int appels = 0;
    cible.OnPreview = [&] { ++appels; };
    TInterceptionMessages messages;
    cible.Preview();
    EXPECT_EQ(appels, 1);
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST(PrinterPrevu, EnModeVisualisateurLaPageDonneLOrientation) {
    test::DossierTemporaire dossier;
    TWPPDFPrinter pdf;
    pdf.Filename = dossier.fichier(u"source.pdf"_s);
    pdf.BeginDoc();
    pdf.StartPage(794, 1123, 96, 96);
    pdf.EndPage();
    // The first page stays blank and upright; the second lies on its side and alone carries black,
    // so the pixel check further down can only pass on page 2.
    pdf.StartPage(1123, 794, 96, 96);
    pdf.Canvas()->fillRect(QRect(0, 0, 100, 100), Qt::black);
    pdf.EndPage();
    // The file must be finished before TDocumentPDF opens it.
    pdf.EndDoc();
    TDocumentPDF document;
    document.Ouvrir(pdf.Filename);
    TVisualisateurPDF vue;
    vue.SetDocumentPDF(&document);

    TPrinterPrevu cible;
    // With a viewer there is nothing to record: the page count comes from the document and no
    // canvas is offered. EndDoc then selects page 1, which sets the orientation.
    cible.BeginDoc(&vue);
    EXPECT_EQ(cible.Canvas(), nullptr);
    EXPECT_EQ(cible.PageCount(), 2);
    cible.EndDoc();
    EXPECT_EQ(cible.Orientation(), Portrait);
    EXPECT_EQ(cible.LargeurPage(), 748);
    cible.SetPageNumber(2);
    EXPECT_EQ(cible.Orientation(), Paysage);
    EXPECT_EQ(cible.LargeurPage(), 1078);
    ASSERT_NE(cible.Page(), nullptr);
    // The picture has the size of the PDF page, 1123 by 794, and not that of the target's drawing
    // area, 1078 by 748.
    EXPECT_EQ(cible.Page()->boundingRect().size(), QSize(1123, 794));
    EXPECT_EQ(Image(*cible.Page()).pixelColor(50, 50), QColor(Qt::black));
    // The next document frees the viewed page.
    cible.BeginDoc();
    EXPECT_EQ(cible.Page(), nullptr);
    cible.EndDoc();

    // A viewer freed while its pages are shown leaves them empty.
    auto autre = std::make_unique<TVisualisateurPDF>();
    autre->SetDocumentPDF(&document);
    cible.BeginDoc(autre.get());
    cible.EndDoc();
    ASSERT_NE(cible.Page(), nullptr);
    autre.reset();
    cible.SetPageNumber(2);
    EXPECT_EQ(cible.Page(), nullptr);
    // The page number still moves although there is no picture left to show for it.
    EXPECT_EQ(cible.PageNumber(), 2);
}

TEST(PrinterPrevu, LUniteDImpressionFaitLesDeuxCibles) {
    // The targets exist only between DemarrerImpression and ArreterImpression; asking for one
    // outside that span throws.
    EXPECT_THROW(PrinterPrevu(), EMoteurImpression);
    auto journal = std::make_shared<QStringList>();
    DemarrerImpression(std::make_unique<TPeripheriqueEnregistreur>(journal));
    TPrinterPrevu& montree = PrinterPrevu();
    TPrinterPrevu& silencieuse = PrinterPrevuNeant();
    EXPECT_NE(&montree, &silencieuse);
    DebutImpression(diPrevu, Paysage, u"Etat"_s, nullptr);
    EXPECT_EQ(montree.Status(), mpBusy);
    EXPECT_EQ(montree.Orientation(), Paysage);
    EXPECT_EQ(silencieuse.Status(), mpReady);
    NouvellePageImpression(diPrevu, nullptr);
    FinImpression(diPrevu, nullptr);
    // DebutImpression opens the first page and NouvellePageImpression adds the second.
    EXPECT_EQ(montree.PageCount(), 2);
    // A run without output goes to the silent one and leaves the shown pages alone.
    DebutImpression(diNeant, Portrait, u"Vignette"_s, nullptr);
    FinImpression(diNeant, nullptr);
    EXPECT_EQ(silencieuse.PageCount(), 1);
    EXPECT_EQ(montree.PageCount(), 2);
    EXPECT_EQ(montree.Status(), mpFinished);
    // From here on the unit hands out no target, so the references taken above must not be used
    // any more.
    ArreterImpression();
    EXPECT_THROW(PrinterPrevuNeant(), EMoteurImpression);
    EXPECT_THROW(DebutImpression(diPrevu, Portrait, u"Etat"_s, nullptr), EMoteurImpression);
}

} // namespace
