// Reading PDF files written by our own PDF output: page count, sizes as the pages show, rotation
// (a page turned by qpdf), drawing and rendering of a page, a damaged or missing file refused with
// its name, and the viewer's page moves, zoom and fit modes.
#include "platform/rendu/DocumentPDF.h"
#include "platform/rendu/ImpressionPDF.h"
#include "tests/support/Dossiers.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Two pages at 96 per inch: an A4 portrait page with a black square in its top-left corner, then
// an A4 landscape page.
QString EcrirePdf(const QString& fichier) {
    TWPPDFPrinter pdf;
    pdf.Filename = fichier;
    pdf.BeginDoc();
    pdf.StartPage(794, 1123, 96, 96);
    pdf.Canvas()->fillRect(QRect(0, 0, 200, 200), Qt::black);
    pdf.EndPage();
    pdf.StartPage(1123, 794, 96, 96);
    pdf.Canvas()->drawText(100, 100, u"Paysage"_s);
    pdf.EndPage();
    pdf.EndDoc();
    return fichier;
}

class DocumentPDF : public ::testing::Test {
protected:
    test::DossierTemporaire dossier;
    QString fichier = EcrirePdf(dossier.fichier(u"etat.pdf"_s));
};

TEST_F(DocumentPDF, PagesTaillesEtRendu) {
    TDocumentPDF document;
    document.Ouvrir(fichier);
    ASSERT_EQ(document.NombrePages(), 2);
    EXPECT_EQ(document.TaillePagePixels(0, 96), QSize(794, 1123));
    EXPECT_EQ(document.TaillePagePixels(1, 96), QSize(1123, 794));
    EXPECT_NEAR(document.TaillePage(0).width(), 595.3, 0.5); // points
    EXPECT_EQ(document.Rotation(0), 0);
    EXPECT_THROW(document.TaillePage(2), EDocumentPDF);

    const QImage image = document.ImagePage(0, 48);
    EXPECT_EQ(image.size(), QSize(397, 562));
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(200, 300), QColor(Qt::white));

    // Drawn into a rectangle of a painter: the square lands in the rectangle's corner.
    QImage cible(600, 600, QImage::Format_RGB32);
    cible.fill(Qt::white);
    {
        QPainter p(&cible);
        document.DessinerPage(0, p, QRectF(100, 100, 397, 562));
    }
    EXPECT_EQ(cible.pixelColor(110, 110), QColor(Qt::black));
    EXPECT_EQ(cible.pixelColor(90, 90), QColor(Qt::white));
    EXPECT_EQ(cible.pixelColor(300, 300), QColor(Qt::white));
}

TEST_F(DocumentPDF, UnePageTourneeMontreSaRotation) {
    const QString qpdf = QStandardPaths::findExecutable(u"qpdf"_s);
    if (qpdf.isEmpty())
        GTEST_SKIP() << "qpdf absent";
    const QString tourne = dossier.fichier(u"tourne.pdf"_s);
    ASSERT_EQ(QProcess::execute(qpdf, {u"--rotate=+90:1"_s, fichier, tourne}), 0);
    TDocumentPDF document;
    document.Ouvrir(tourne);
    EXPECT_EQ(document.Rotation(0), 90);
    EXPECT_EQ(document.Rotation(1), 0);
    // The turned portrait page shows as a landscape one.
    EXPECT_EQ(document.TaillePagePixels(0, 96), QSize(1123, 794));
}

TEST_F(DocumentPDF, UnFichierIllisibleEstRefuseAvecSonNom) {
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray octets = f.readAll();
    const QString tronque = dossier.ecrire(u"tronqué.pdf"_s, octets.left(octets.size() / 3));
    const QString texte = dossier.ecrire(u"texte.pdf"_s, "pas un PDF");
    for (const QString& mauvais : {tronque, texte, dossier.fichier(u"absent.pdf"_s)}) {
        SCOPED_TRACE(mauvais.toStdString());
        TDocumentPDF document;
        try {
            document.Ouvrir(mauvais);
            ADD_FAILURE() << "opened";
        } catch (const EDocumentPDF& e) {
            EXPECT_EQ(e.Message(), u"Impossible de lire le fichier PDF \"%1\" !"_s.arg(mauvais));
        }
        EXPECT_EQ(document.NombrePages(), 0);
    }
}

TEST_F(DocumentPDF, LeVisualisateurChangeDePageEtDeZoom) {
    TDocumentPDF document;
    document.Ouvrir(fichier);
    TVisualisateurPDF vue;
    vue.resize(400, 300);
    vue.SetDocumentPDF(&document);
    vue.show();
    EXPECT_EQ(vue.PageCount(), 2);
    EXPECT_EQ(vue.PageCourante(), 0);
    vue.PageSuivante();
    EXPECT_EQ(vue.PageCourante(), 1);
    vue.PageSuivante();
    EXPECT_EQ(vue.PageCourante(), 1);
    vue.AllerALaPage(-3);
    EXPECT_EQ(vue.PageCourante(), 0);
    vue.SetZoom(150);
    EXPECT_EQ(vue.Zoom(), 150);
    EXPECT_EQ(vue.zoomMode(), QPdfView::ZoomMode::Custom);
    vue.AjusterALaLargeur();
    EXPECT_EQ(vue.zoomMode(), QPdfView::ZoomMode::FitToWidth);
    vue.AjusterALaPage();
    EXPECT_EQ(vue.zoomMode(), QPdfView::ZoomMode::FitInView);

    // At 200 % the page overflows the view: the scroll position is kept as set.
    vue.SetZoom(200);
    QApplication::processEvents();
    vue.SetPositionDefilement(QPoint(30, 120));
    EXPECT_EQ(vue.PositionDefilement(), QPoint(30, 120));
}

} // namespace
