// What reaches paper and PDF files, set against what the previews draw. Each kind of document
// (the text-list report, a sheet, a rich text, a picture) goes to each of its destinations (a PDF
// file, a printer of a private CUPS server, the report preview's PDF export); the file or the job
// is read back with Qt Pdf and compared with the preview's pages drawn at 96 pixels per inch:
// page size, the ink's extent (margins, every line whole, the footer), the place and size of
// known strings within a millimetre, the page count and the copies.
#include "FixtureImpression.h"

#include "editions/U_EnregistrementEditions.h"
#include "editions/cde/U_FichierCDE.h"
#include "editions/cde/U_ImpressionCDE.h"
#include "editions/impression/F_ChoixImpression.h"
#include "editions/impression/F_PrevisuGen.h"
#include "editions/impression/U_MoteurImpression.h"
#include "editions/impression/U_PrinterPrevu.h"
#include "editions/impression/U_QRTexte.h"
#include "editions/rtf/F_DialoguesRTF.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/rendu/Rapport.h"
#include "tests/support/Dossiers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtGui/QPicture>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtPdf/QPdfDocument>
#include <QtPdf/QPdfSelection>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Converts both units met here: 595 points at 72 per inch make 209.9 mm, and 794 pixels at 96 per
// inch make 210.1 mm.
constexpr double MmParPouce = 25.4;

// A PDF as Qt Pdf reads it, in millimetres from each page's top-left corner.
class PdfLu {
public:
    // The other methods presuppose a loaded document, so a caller checks lu() first.
    explicit PdfLu(const QString& fichier) { lu_ = doc_.load(fichier) == QPdfDocument::Error::None; }
    bool lu() const { return lu_; }
    int pages() const { return doc_.pageCount(); }
    QSizeF taille(int page) const { return doc_.pagePointSize(page) * MmParPouce / 72; }
    // The first occurrence of Texte on the page (empty when absent).
    QRectF texte(int page, const QString& texte) {
        // The position found in the page's text serves as the character index of the selection,
        // whose rectangle comes in points. A string broken over two lines is not found as such and
        // gives an empty rectangle.
        const QString tout = doc_.getAllText(page).text();
        const qsizetype i = tout.indexOf(texte);
        if (i < 0)
            return {};
        const QRectF r = doc_.getSelectionAtIndex(page, int(i), int(texte.size())).boundingRectangle();
        return QRectF(r.topLeft() * MmParPouce / 72, r.size() * MmParPouce / 72);
    }
    // The extent of the ink of the page rendered at 96 pixels per inch.
    QRectF encre(int page) {
        // Points become pixels: a page of 595 by 842 points is rendered at 793 by 1123.
        const QSize taille = (doc_.pagePointSize(page) * 96 / 72).toSize();
        const QImage image = doc_.render(page, taille).convertToFormat(QImage::Format_ARGB32);
        // The bounds start inside out, so the first dark pixel sets all four. If d is still -1
        // after the loops, the page has no ink.
        int g = image.width(), h = image.height(), d = -1, b = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // A fully transparent pixel has a grey value of 0 and would pass for black, so
                // opacity is tested as well. The grey limit leaves out white and pale tints.
                if (qAlpha(p) > 128 && qGray(p) < 160) {
                    g = std::min(g, x), h = std::min(h, y), d = std::max(d, x), b = std::max(b, y);
                }
            }
        if (d < 0)
            return {};
        // Both end pixels belong to the ink, hence the + 1: dark columns 100 to 199 are 100 pixels
        // wide, or 26.5 mm.
        return QRectF(g * MmParPouce / 96, h * MmParPouce / 96, (d + 1 - g) * MmParPouce / 96,
                      (b + 1 - h) * MmParPouce / 96);
    }

private:
    QPdfDocument doc_;
    bool lu_ = false;
};

// The preview's pages drawn as the preview draws them, at 96 pixels per inch, into a PDF.
void EcrireReference(const QString& fichier, QSizeF taillePixels, int pages,
                     const std::function<void(QPainter&, int)>& dessiner) {
    QPdfWriter w(fichier);
    // At 96 per inch one painter unit is one preview pixel, so the preview's drawing code runs
    // here unscaled.
    w.setResolution(96);
    // A page of 748 by 1078 pixels becomes 561 by 808.5 points. ExactMatch keeps it from being
    // taken for a nearby standard size, and the zero margins put the painter's origin on the
    // corner of the sheet.
    w.setPageLayout(
        QPageLayout(QPageSize(taillePixels * 72 / 96, QPageSize::Point, QString(), QPageSize::ExactMatch),
                    QPageLayout::Portrait, QMarginsF()));
    // Declared after the writer, the painter is destroyed first, which completes the file before
    // the function returns.
    QPainter p(&w);
    for (int i = 0; i < pages; ++i) {
        // The writer already has its first page when the painter begins; a new page at i = 0 would
        // put a blank one in front.
        if (i > 0)
            w.newPage();
        dessiner(p, i);
    }
}

// Where a point of the preview (millimetres) stands on the output: scaled, then moved.
struct Passage {
    // The defaults change nothing. They are kept where the output must match the preview in place
    // and size, as for the report and the rich text.
    double echelleX = 1, echelleY = 1;
    QPointF decalage;
    // The position is scaled and moved, the size only scaled. With a scale of 1 and a shift of 6
    // mm, a left edge at 10 goes to 16 and a width of 50 stays 50.
    QRectF operator()(const QRectF& r) const {
        return QRectF(r.left() * echelleX + decalage.x(), r.top() * echelleY + decalage.y(),
                      r.width() * echelleX, r.height() * echelleY);
    }
};

enum class Document { Rapport, Feuille, TexteRiche, Image };
enum class Sortie { FichierPDF, Imprimante, ExportApercu };

struct CasRendu {
    // Also serves as the test's name, so it must be unique and made of letters and digits only.
    const char* nom;
    Document document;
    Sortie sortie;
    int copies;
};

// GoogleTest uses this to print the parameter in its messages; without it a failure would show raw
// bytes.
std::ostream& operator<<(std::ostream& o, const CasRendu& c) {
    return o << c.nom;
}

// What one case produced: the output and the preview's reference, and how they relate.
struct Resultat {
    QString sortie, reference;
    Passage passage;
    QSizeF page;        // expected size of every output page, mm
    QStringList textes; // known strings
    int copies = 1;     // copies the job asked for
};

const QString Titre = u"Relevé des références"_s;
const QStringList Lignes = {u"0001 - D_COMPTA - CERFA_TVA - CT_DAA_ID - 10"_s,
                            u"0002 - D_IMMO - IMMOBILISATION - IM_DAA_ID - 2740"_s,
                            u"0003 - D_REVISION - REVISION - RV_GED - 99"_s};

// Each case has its own folder, temporary directory, error file and print unit, while the CUPS
// server is shared by the suite. One builder, rapport, feuille or texteRiche, makes both the
// output and the reference from the same content, and the test body compares them without knowing
// the route taken.
class RenduImpression : public ::testing::TestWithParam<CasRendu> {
protected:
    static void SetUpTestSuite() { cups = new ServeurCups; }
    static void TearDownTestSuite() {
        delete cups;
        cups = nullptr;
    }
    void SetUp() override {
        // Only the printer cases need the server; the PDF cases still run when it could not start.
        if (GetParam().sortie == Sortie::Imprimante && !cups->erreur().isEmpty())
            GTEST_SKIP() << cups->erreur().toStdString();
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), u"rendu.rpt"_s, true));
        // The temporary directory is a global: its value is kept here and put back by TearDown,
        // because the folder it now points to goes away with the fixture.
        repTemp = RepTempSysteme;
        RepTempSysteme = dossier.chemin() + QLatin1Char('/');
        // The system's printers: the private server's queue, A4.
        DemarrerImpression();
        if (auto* p = dynamic_cast<TPeripheriqueImprimante*>(&Imprimante().Peripherique()))
            p->Imprimante().setPageSize(QPageSize(QPageSize::A4));
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: printing stops while its temporary directory and
        // error file are still in place.
        ArreterImpression();
        RepTempSysteme = repTemp;
        FermerFichierErreurs();
    }

    // The job just sent to the queue, as a file.
    QString job(Resultat& r) {
        // Jobs are numbered over the whole suite, like the server's output: the third printer case
        // waits for job 3. Each printer case must therefore send exactly one job and collect it
        // here, or the following cases would read the wrong one.
        const int numero = ++travaux;
        const QByteArray octets = cups->attendreSortie(numero);
        EXPECT_FALSE(octets.isEmpty()) << "no job arrived: " << cups->journal().toStdString();
        r.copies = cups->copies(numero);
        return dossier.ecrire(u"travail%1.pdf"_s.arg(numero), octets);
    }

    // The sheet's page on the printer: 748 x 1078 units over the printable area inside its margins.
    static Passage PassageImprimante() {
        const TInfosMargesImp m = Imprimante().InfosMargesImp();
        const TGeometrieImpression g = Imprimante().Geometrie();
        Passage p;
        // The width of the printed area in inches over that of the sheet, 748 / 96. At 600 pixels
        // per inch a width of 4675 is 7.79 inches, the same as 748 / 96, so the scale is 1. The
        // two axes are computed apart because the area need not keep the sheet's proportions.
        p.echelleX = double(m.Largeur) / 748 * 96 / g.PixelsParPouceX;
        p.echelleY = double(m.Hauteur) / 1078 * 96 / g.PixelsParPouceY;
        // The two offsets add up because PdfLu measures from the corner of the paper: 150 pixels
        // in all at 600 per inch are 6.35 mm.
        p.decalage = QPointF((g.DecalageX + m.Page.left()) * MmParPouce / g.PixelsParPouceX,
                             (g.DecalageY + m.Page.top()) * MmParPouce / g.PixelsParPouceY);
        return p;
    }
    static QSizeF PapierImprimante() {
        // The whole sheet, not the printable area: pages read back from a job have the size of the
        // paper.
        const TGeometrieImpression g = Imprimante().Geometrie();
        return QSizeF(g.LargeurPhysique * MmParPouce / g.PixelsParPouceX,
                      g.HauteurPhysique * MmParPouce / g.PixelsParPouceY);
    }

    Resultat rapport(Sortie sortie) {
        Resultat r;
        r.textes = QStringList{Titre, Lignes.first(), Lignes.last(), u"Page - 1"_s};
        TFormQRTexte fiche;
        fiche.Remplir(Titre, Lignes);
        QuickRep& etat = *fiche.QuickRep;
        etat.Prepare();
        const QSize papier = etat.TaillePapier();
        r.page = QSizeF(papier) * MmParPouce / 96;
        r.reference = dossier.fichier(u"reference.pdf"_s);
        // Report pages count from 1 and the reference's from 0, hence i + 1.
        EcrireReference(r.reference, papier, etat.PageCount(),
                        [&](QPainter& p, int i) { p.drawPicture(0, 0, etat.QRPrinter().Page(i + 1)); });
        r.sortie = dossier.fichier(u"sortie.pdf"_s);
        switch (sortie) {
        case Sortie::FichierPDF: {
            // This road builds its own report from the same title and lines, whereas the other two
            // reuse the one already prepared for the reference.
            TQRTexte texte;
            texte.Titre = Titre;
            texte.SetDonnees(Lignes);
            texte.ExportPDF(r.sortie);
            break;
        }
        case Sortie::ExportApercu: {
            TFormPrevisuGen apercu;
            apercu.SetQuickRepActif(&etat);
            EXPECT_TRUE(apercu.ExportQuickRepFichierPDF(r.sortie, false, false, false));
            break;
        }
        case Sortie::Imprimante: {
            // The preview's print button, printing ticked in the print-choice dialog.
            ImprimanteCourante().SetCopies(GetParam().copies);
            TFormPrevisuGen apercu;
            apercu.SetQuickRepActif(&etat);
            apercu.show();
            TFormChoixImpression& choix = *apercu.FormChoixImpression();
            choix.SetCheminEtats(u"Software\\TILGO-DREMU\\DazAdoroz\\RenduImpressionTest"_s);
            // The answer is queued before Imprimer is called, because the dialog can only be
            // clicked from the event loop that runs during that call. With the dialog as context,
            // the timer is dropped if the dialog goes first.
            QTimer::singleShot(0, &choix, [&choix] {
                for (QCheckBox* c : choix.findChildren<QCheckBox*>())
                    c->setChecked(c->objectName() == u"CheckBoxImprimer"_s);
                choix.findChild<QPushButton*>(u"XPBitBtnGenerer"_s)->click();
            });
            apercu.Imprimer();
            r.sortie = job(r);
            // Replaces the size taken from the preview's paper. The passage stays the identity, so
            // the content must still fall in the same place.
            r.page = PapierImprimante();
            break;
        }
        }
        return r;
    }

    // A page sheet: two labels, or one picture, in one band over the whole page.
    QString feuille(Document document) {
        QList<TEnregComposant> enregs;
        TEnregBande bande;
        bande.Cadre = {0, 0, 748, 1078};
        bande.TypeBande = tbFDP;
        // White, so the band covers the page without counting as ink; only the labels or the
        // picture set the extent.
        bande.Couleur = 0xFFFFFF;
        enregs.append(bande);
        if (document == Document::Image) {
            QImage image(120, 60, QImage::Format_RGB32);
            image.fill(Qt::black);
            const QString png = dossier.fichier(u"logo.png"_s);
            image.save(png);
            TEnregImage i;
            // The frame reads left, top, right, bottom: 420 - 300 = 120 by 460 - 400 = 60, the
            // picture's own size, so the preview shows it without stretching.
            i.Cadre = {300, 400, 420, 460};
            i.Fichier = png;
            enregs.append(i);
        } else {
            auto label = [&](const QString& texte, TCadreCDE cadre, int taille) {
                TEnregLabel l;
                l.Cadre = cadre;
                l.Libelle = texte;
                l.Transparent = true;
                l.Police = {1, u"Arial"_s, taille, 0};
                enregs.append(l);
            };
            // One label stands near the top left and the other near the bottom right, so a small
            // error of scale shows: 1% at y = 1000 is 10 pixels, or 2.6 mm, beyond the tolerance
            // of 1 mm.
            label(u"Relevé"_s, {40, 30, 300, 60}, 16);
            label(u"Total général"_s, {500, 1000, 720, 1020}, 10);
        }
        TEnregHeader entete;
        entete._TypeAcces = taEnreg;
        const QString f = dossier.fichier(u"feuille.cde"_s);
        EcrireFichierCDE(f, entete, enregs);
        return f;
    }

    void imprimerFeuille(const QString& source, TDestinationImpression destination) {
        TImpressionCDE e;
        e.SetFichierSource(source);
        e.DestImp = destination;
        e.Executer();
    }

    Resultat feuille(Document document, Sortie sortie) {
        Resultat r;
        // A picture has no text to look for; with an empty list it is judged by its ink alone.
        if (document == Document::Feuille)
            r.textes = QStringList{u"Relevé"_s, u"Total général"_s};
        const QString source = feuille(document);
        // The preview: its pages as recorded.
        imprimerFeuille(source, diPrevu);
        TPrinterPrevu& apercu = PrinterPrevu();
        r.reference = dossier.fichier(u"reference.pdf"_s);
        // The reference holds only the 748 by 1078 drawing area, without the margins around it.
        // This is why the sheet cases need a passage while the report does not.
        EcrireReference(r.reference, QSizeF(apercu.LargeurPage(), apercu.HauteurPage()), apercu.PageCount(),
                        [&](QPainter& p, int i) {
                            // Page() gives the selected page only, so each one is selected,
                            // counting from 1, just before it is drawn.
                            apercu.SetPageNumber(i + 1);
                            p.drawPicture(0, 0, *apercu.Page());
                        });
        if (sortie == Sortie::FichierPDF) {
            r.sortie = dossier.fichier(u"sortie.pdf"_s);
            ImprimantePDF(nullptr).Filename = r.sortie;
            imprimerFeuille(source, diPDF);
            // The PDF target adds the same margin on each side without scaling, so the passage
            // only shifts. A margin of 23 pixels would move everything by 6.1 mm and make the page
            // 748 + 46 = 794 pixels wide.
            const double marge = ImprimantePDF(nullptr).Marge() * MmParPouce / 96;
            r.passage.decalage = QPointF(marge, marge);
            r.page =
                QSizeF(748 + 2 * ImprimantePDF(nullptr).Marge(), 1078 + 2 * ImprimantePDF(nullptr).Marge()) *
                MmParPouce / 96;
        } else {
            Imprimante().SetCopies(GetParam().copies);
            imprimerFeuille(source, diImprimante);
            r.passage = PassageImprimante();
            r.page = PapierImprimante();
            r.sortie = job(r);
        }
        return r;
    }

    // The editor's road: a letter with margins of 20 mm, printed through the rich-text wrapper.
    Resultat texteRiche() {
        Resultat r;
        r.textes = QStringList{u"Lettre de mission"_s, u"Fin de la lettre."_s};
        QTextDocument lettre;
        QTextCursor c(&lettre);
        QTextCharFormat titre;
        titre.setFontFamilies({u"Arial"_s});
        titre.setFontPointSize(16);
        c.insertText(u"Lettre de mission"_s, titre);
        QTextCharFormat corps;
        corps.setFontFamilies({u"Arial"_s});
        corps.setFontPointSize(10);
        for (int i = 0; i < 3; ++i) {
            c.insertBlock();
            // Repeated three times so that each paragraph wraps over several lines. A line broken
            // elsewhere than on the preview can add or drop one, which moves the closing sentence.
            c.insertText(
                u"Le cabinet tient la comptabilité du dossier, établit les comptes annuels et les "
                "déclarations fiscales de l'exercice, dans les délais convenus avec le client. "_s.repeated(
                    3),
                corps);
        }
        c.insertBlock();
        c.insertText(u"Fin de la lettre."_s, corps);
        const QMarginsF marges(20, 20, 20, 20);
        // The preview works on a laid-out document of its own, which must live until the reference
        // is written. The printer gets the original letter with the same margins, so the two
        // layouts are compared, not one copied from the other.
        const std::unique_ptr<QTextDocument> pages = MiseEnPageApercuRTF(lettre, false, marges);
        r.reference = dossier.fichier(u"reference.pdf"_s);
        EcrireReference(r.reference, pages->pageSize(), pages->pageCount(),
                        [&](QPainter& p, int i) { DessinerPageApercuRTF(p, *pages, i); });
        TWPPrinterWrapper& wrapper = WrapperImpression();
        wrapper.SetCopies(GetParam().copies);
        wrapper.SetTitle(u"Lettre"_s);
        ImprimerTexteRiche(lettre, wrapper, marges);
        r.page = PapierImprimante();
        r.sortie = job(r);
        return r;
    }

    static ServeurCups* cups;
    static int travaux;
    // One folder per case, so fixed names such as reference.pdf do not clash between cases.
    test::DossierTemporaire dossier;
    QString repTemp;
};

ServeurCups* RenduImpression::cups = nullptr;
int RenduImpression::travaux = 0;

// One millimetre is a little under 4 pixels at 96 per inch. EXPECT is used so that a failure
// reports every side that is off.
void Proche(const QRectF& obtenu, const QRectF& attendu, const std::string& quoi) {
    EXPECT_NEAR(obtenu.left(), attendu.left(), 1.0) << quoi;
    EXPECT_NEAR(obtenu.top(), attendu.top(), 1.0) << quoi;
    EXPECT_NEAR(obtenu.width(), attendu.width(), 1.0) << quoi;
    EXPECT_NEAR(obtenu.height(), attendu.height(), 1.0) << quoi;
}

TEST_P(RenduImpression, LaPageEstCelleDeLApercu) {
    const CasRendu& cas = GetParam();
    Resultat r;
    switch (cas.document) {
    case Document::Rapport:
        r = rapport(cas.sortie);
        break;
    case Document::Feuille:
    case Document::Image:
        r = feuille(cas.document, cas.sortie);
        break;
    case Document::TexteRiche:
        r = texteRiche();
        break;
    }
    PdfLu sortie(r.sortie), reference(r.reference);
    ASSERT_TRUE(sortie.lu()) << r.sortie.toStdString();
    ASSERT_TRUE(reference.lu());
    // One set of pages, however many copies: the queue makes them.
    ASSERT_GT(reference.pages(), 0);
    EXPECT_EQ(sortie.pages(), reference.pages());
    // Only a printer job reports its copies; elsewhere the result keeps its initial 1.
    EXPECT_EQ(r.copies, cas.sortie == Sortie::Imprimante ? cas.copies : 1);
    // Stops at the shorter of the two, so a wrong page count, already reported above, does not
    // lead to reading a page that is not there.
    for (int i = 0; i < std::min(sortie.pages(), reference.pages()); ++i) {
        EXPECT_NEAR(sortie.taille(i).width(), r.page.width(), 1.0) << "page " << i + 1;
        EXPECT_NEAR(sortie.taille(i).height(), r.page.height(), 1.0) << "page " << i + 1;
        // Margins, lines and footer: the ink covers what it covers on the preview.
        const QRectF attendue = reference.encre(i);
        // Without ink on the reference, a blank output would match it, so an empty extent stops
        // the test.
        ASSERT_FALSE(attendue.isEmpty());
        Proche(sortie.encre(i), r.passage(attendue), "ink of page " + std::to_string(i + 1));
    }
    for (const QString& t : std::as_const(r.textes)) {
        // Strings are looked for on the first page only; a document whose strings ran onto page 2
        // would fail on the preview check just below.
        const QRectF attendu = reference.texte(0, t);
        ASSERT_FALSE(attendu.isEmpty()) << t.toStdString() << " not on the preview";
        const QRectF obtenu = sortie.texte(0, t);
        ASSERT_FALSE(obtenu.isEmpty()) << t.toStdString() << " not printed whole";
        Proche(obtenu, r.passage(attendu), t.toStdString());
    }
}

// The printer cases ask for 2 or 3 copies, so a number lost on the way, falling back to 1, makes
// them fail. Rich text has only the printer as destination, and texteRiche takes no other.
INSTANTIATE_TEST_SUITE_P(
    DocumentsEtDestinations, RenduImpression,
    ::testing::Values(CasRendu{"RapportFichierPDF", Document::Rapport, Sortie::FichierPDF, 1},
                      CasRendu{"RapportExportApercu", Document::Rapport, Sortie::ExportApercu, 1},
                      CasRendu{"RapportImprimante", Document::Rapport, Sortie::Imprimante, 2},
                      CasRendu{"FeuilleFichierPDF", Document::Feuille, Sortie::FichierPDF, 1},
                      CasRendu{"FeuilleImprimante", Document::Feuille, Sortie::Imprimante, 2},
                      CasRendu{"ImageFichierPDF", Document::Image, Sortie::FichierPDF, 1},
                      CasRendu{"ImageImprimante", Document::Image, Sortie::Imprimante, 3},
                      CasRendu{"TexteRicheImprimante", Document::TexteRiche, Sortie::Imprimante, 2}),
    [](const ::testing::TestParamInfo<CasRendu>& i) { return std::string(i.param.nom); });

} // namespace
