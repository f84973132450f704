// The report preview window: navigation across a list of reports, the page and document edits,
// zoom, the PDF of every report read back with qpdf, copy as text, the user buttons, and the
// print button's outputs in order (printing with a page range, mail, PDF, GED, password and
// sealing), and the database windows' preview through the start-up hook.
#include "FixtureImpression.h"

#include "data/fenetres/U_FicheBDD.h"
#include "editions/U_EnregistrementEditions.h"
#include "editions/impression/F_ChoixImpression.h"
#include "editions/impression/F_PrevisuGen.h"
#include "editions/impression/U_MoteurImpression.h"
#include "foundation/echanges/U_UtilsDiversMail.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/Exception.h"
#include "platform/Registre.h"
#include "platform/rendu/ApercuRapport.h"
#include "platform/rendu/Dessin.h"
#include "platform/rendu/Rapport.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Macros.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Registry key under which the print dialog keeps its choices for these tests. It is deleted
// before and after each test, so no choice passes from one to the next.
const QString CleChoix = u"Software\\TILGO-DREMU\\DazAdoroz\\PrevisuGenTest"_s;

// A device with one printer that records its jobs: "BeginDoc <title>" and "Page".
class PeripheriqueJournalPrevisu final : public TPeripheriqueImpression {
public:
    explicit PeripheriqueJournalPrevisu(std::shared_ptr<QStringList> journal)
        : journal_(std::move(journal)) {}
    // The first page belongs to the start of the job, so one call records two entries: the title,
    // then "Page". The orientation is ignored.
    void BeginDoc(TOrientationImpression, const QString& Titre) override {
        journal_->append(u"BeginDoc "_s + Titre);
        nouvellePage();
        enCours_ = true;
    }
    void NewPage() override { nouvellePage(); }
    // Records nothing, which keeps the journal down to titles and pages. Releasing the painter
    // ends the drawing on the page image.
    void EndDoc() override {
        canevas_.reset();
        enCours_ = false;
    }
    void Abort() override {
        canevas_.reset();
        enCours_ = false;
    }
    bool Printing() const override { return enCours_; }
    bool Aborted() const override { return false; }
    // Null outside a job, since both EndDoc and Abort release the painter.
    QPainter* Canvas() override { return canevas_.get(); }
    // The same sheet for both orientations, which is enough because these tests check titles and
    // page counts, not positions.
    TGeometrieImpression Geometrie(TOrientationImpression) const override {
        return {4961, 7016, 47, 47, 600, 600, 4867, 6922};
    }
    // One printer, so that index 0 below designates an existing entry.
    QStringList Imprimantes() const override { return {u"Bureau"_s}; }
    int IndexImprimante() const override { return 0; }

private:
    // The old painter is released before its image is replaced: a QPainter must not outlive the
    // device it draws on. The small image is enough since nobody looks at it.
    void nouvellePage() {
        journal_->append(u"Page"_s);
        canevas_.reset();
        image_ = QImage(100, 100, QImage::Format_RGB32);
        canevas_ = std::make_unique<QPainter>(&image_);
    }
    std::shared_ptr<QStringList> journal_;
    bool enCours_ = false;
    QImage image_;
    // Declared after the image so that it is destroyed before it.
    std::unique_ptr<QPainter> canevas_;
};

// A report of Lignes lines, four to a page, on a custom paper Largeur tenths of a millimetre wide
// (each report of a test its own width, so that the PDF tells them apart).
std::unique_ptr<QuickRep> rapport(const QString& titre, int lignes, int largeur) {
    auto r = std::make_unique<QuickRep>();
    r->ReportTitle = titre;
    // Width and Length below describe the sheet of a custom paper size.
    r->Page.PaperSize = Custom;
    r->Page.Width = largeur;
    r->Page.Length = 550;
    // The page header repeats the title on each page and takes its share of the height, which
    // counts in the four lines a page can hold.
    TQRBand* entete = r->AjouterBande(rbPageHeader, u"QRBandEntete"_s);
    entete->Height = 40;
    entete->Ajouter<TQRLabel>(u"QRLabelTitre"_s)->SetCaption(titre);
    TQRStringsBand* bande = r->AjouterStringsBand(u"QRStringsBand"_s);
    bande->Height = 20;
    // Evaluates to the current item of the strings band, so each item prints as one line.
    bande->Ajouter<TQRExpr>(u"QRExprLigne"_s)->Expression = u"QRSTRINGSBAND"_s;
    // The items hold a semicolon on purpose, the separator of the text export: "Bilan;ligne 1" has
    // to come out as "Bilan ligne 1" in the copy.
    for (int i = 1; i <= lignes; ++i)
        bande->Items.append(u"%1;ligne %2"_s.arg(titre).arg(i));
    return r;
}

// Tenths of a millimetre to pixels at 96 per inch, 254 tenths being an inch. Rounded to the
// nearest: 1000 gives 378, 1100 gives 416 and 1200 gives 454, far enough apart to recognise the
// reports.
int largeurPixels(int dixiemes) {
    return int(std::lround(dixiemes * 96.0 / 254));
}

class PrevisuGen : public ::testing::Test {
protected:
    // Replaces what the window would otherwise reach outside the test: text measure, temporary
    // folder, printer, mail and stored choices. What is replaced is kept for TearDown.
    void SetUp() override {
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), u"previsu.rpt"_s, true));
        // Installed before any report is built, so that the page breaks, and the page counts
        // expected by the tests, do not depend on the fonts.
        mesure = DefinirMesureTexte(std::make_shared<MesureFixe>());
        repTemp = RepTempSysteme;
        RepTempSysteme = dossier.chemin() + QLatin1Char('/');
        DemarrerImpression(std::make_unique<PeripheriqueJournalPrevisu>(journal));
        messagerie = std::make_shared<TMessagerieEnregistreuse>();
        // Mails end up in a list in memory. The shared pointer keeps its concrete type so that the
        // tests can read Envois.
        messageriePrecedente = DefinirMessagerie(messagerie);
        Registre(HKEY_CURRENT_USER).supprimerCle(CleChoix);
    }
    // The window goes first because it holds bare pointers to the reports, then the reports, and
    // after them the services both may use.
    void TearDown() override {
        fenetre.reset();
        rapports.clear();
        Registre(HKEY_CURRENT_USER).supprimerCle(CleChoix);
        DefinirMessagerie(messageriePrecedente);
        ArreterImpression();
        RepTempSysteme = repTemp;
        DefinirMesureTexte(mesure);
        FermerFichierErreurs();
    }
    // The window over the three reports (2, 1 and 3 pages), shown.
    TFormPrevisuGen& troisEtats() {
        // At four lines a page, 8, 3 and 10 lines give 2, 1 and 3 pages. The widths differ so that
        // the pages of the PDF can be attributed.
        rapports.push_back(rapport(u"Bilan"_s, 8, 1000));
        rapports.push_back(rapport(u"Annexe"_s, 3, 1100));
        rapports.push_back(rapport(u"Compte"_s, 10, 1200));
        fenetre = std::make_unique<TFormPrevisuGen>();
        // The window gets bare pointers and the fixture keeps the ownership. The reports are on
        // the heap, so growth of the vector does not move them.
        for (auto& r : rapports)
            fenetre->ListeQuickReports().append(r.get());
        // Showing the window is what opens the first report of the list; hooks meant to see it
        // must be set earlier.
        fenetre->show();
        return *fenetre;
    }
    // The window over one report of Lignes lines, shown.
    TFormPrevisuGen& unEtat(const QString& titre, int lignes) {
        rapports.push_back(rapport(titre, lignes, 1000));
        // A report handed over directly is prepared first, unlike those of a list, which the
        // window prepares as it reaches them.
        rapports.back()->Prepare();
        // The new window is built before the previous one is destroyed. Reports of earlier calls
        // stay in the vector, so the old window still points at live objects as it goes.
        fenetre = std::make_unique<TFormPrevisuGen>();
        fenetre->SetQuickRepActif(rapports.back().get());
        fenetre->show();
        return *fenetre;
    }
    // The print button with the dialog answered: Regler ticks its boxes, then "Générer".
    void imprimer(const std::function<void(TFormChoixImpression&)>& regler) {
        TFormChoixImpression& choix = *fenetre->FormChoixImpression();
        // Directs the stored choices to the test key before the dialog opens.
        choix.SetCheminEtats(CleChoix);
        // Queued before Imprimer() is called, the answer runs once the dialog's event loop turns.
        // The handler is captured by value, and the dialog as context cancels the timer if it is
        // destroyed first.
        QTimer::singleShot(0, &choix, [&choix, regler] {
            // Starts from a known state, with every box but CheckBoxOuvrirPDF unticked, so each
            // test names just the outputs it wants.
            for (QCheckBox* c : choix.findChildren<QCheckBox*>())
                if (c->objectName() != u"CheckBoxOuvrirPDF"_s)
                    c->setChecked(false);
            regler(choix);
            choix.findChild<QPushButton*>(u"XPBitBtnGenerer"_s)->click();
        });
        fenetre->Imprimer();
    }
    // Ticks a box; the GED box with automatic filing.
    static void cocher(TFormChoixImpression& choix, const char* nom) {
        // The name must be that of an existing box, since the result of findChild is used
        // unchecked.
        choix.findChild<QCheckBox*>(QString::fromLatin1(nom))->setChecked(true);
        if (qstrcmp(nom, "CheckBoxGed") == 0)
            choix.findChild<QRadioButton*>(u"RadioButtonGedAuto"_s)->setChecked(true);
    }

    test::DossierTemporaire dossier;
    std::shared_ptr<QStringList> journal = std::make_shared<QStringList>();
    std::shared_ptr<const TMesureTexte> mesure;
    std::shared_ptr<TMessagerieEnregistreuse> messagerie;
    std::shared_ptr<TMessagerie> messageriePrecedente;
    QString repTemp;
    // Declared before the window, so the reports would outlive it even without the explicit order
    // in TearDown.
    std::vector<std::unique_ptr<QuickRep>> rapports;
    std::unique_ptr<TFormPrevisuGen> fenetre;
};

// Walks through the three reports as one continuous document, crossing from one to the next at the
// page limits. NumeroEtat counts from 0 while the document edit shows numbers from 1.
TEST_F(PrevisuGen, LaNavigationPasseDUnEtatALAutre) {
    TInterceptionMessages boites;
    TFormPrevisuGen& f = troisEtats();
    ASSERT_EQ(f.NumeroEtat(), 0);
    EXPECT_EQ(f.StaticTextNbDoc->text(), u"3"_s);
    EXPECT_TRUE(f.EditDoc->isEnabled());
    // The page count is that of the report shown, not the total of 6.
    EXPECT_EQ(f.NbPages(), 2);
    EXPECT_EQ(f.windowTitle(), u"Bilan"_s);
    f.Suivant();
    EXPECT_EQ(f.PageCourante(), 2);
    f.Suivant(); // last page of report 1: report 2 at page 1
    EXPECT_EQ(f.NumeroEtat(), 1);
    EXPECT_EQ(f.PageCourante(), 1);
    EXPECT_EQ(f.EditDoc->text(), u"2"_s);
    EXPECT_EQ(f.QuickRepActif(), rapports[1].get());
    f.Precedent(); // page 1 of report 2: report 1 at its last page
    EXPECT_EQ(f.NumeroEtat(), 0);
    EXPECT_EQ(f.PageCourante(), 2);
    EXPECT_EQ(f.EditPage->text(), u"2"_s);
    // Goes to the last page of the last report, not of the current one; Premier is its mirror.
    f.Dernier();
    EXPECT_EQ(f.NumeroEtat(), 2);
    EXPECT_EQ(f.PageCourante(), 3);
    f.Suivant(); // nothing after the last page of the last report
    EXPECT_EQ(f.NumeroEtat(), 2);
    EXPECT_EQ(f.PageCourante(), 3);
    f.Premier();
    EXPECT_EQ(f.NumeroEtat(), 0);
    EXPECT_EQ(f.PageCourante(), 1);
    // At the very start there is nothing before: the call changes nothing and raises no error.
    f.Precedent();
    EXPECT_EQ(f.NumeroEtat(), 0);
    // The document edit: 9 gives the last report, 0 the first.
    f.EditDoc->setText(u"9"_s);
    // The value is brought into 1 to 3 and the edit is rewritten with the result: "9" becomes "3".
    f.ValiderEditDoc();
    EXPECT_EQ(f.NumeroEtat(), 2);
    EXPECT_EQ(f.EditDoc->text(), u"3"_s);
    f.EditDoc->setText(u"0"_s);
    f.ValiderEditDoc();
    EXPECT_EQ(f.NumeroEtat(), 0);
    // Out-of-range numbers are corrected silently, without a message box.
    EXPECT_TRUE(boites.Messages().isEmpty());
}

// Sends real key events to the page edit, which must pass on the navigation and zoom keys, drop
// letters and keep digits. The cases form one sequence: each starts where the previous one ended.
TEST_F(PrevisuGen, LesTouchesDesEditionsNaviguentEtZooment) {
    rapports.push_back(rapport(u"Bilan"_s, 8, 1000));
    rapports.push_back(rapport(u"Annexe"_s, 3, 1100));
    fenetre = std::make_unique<TFormPrevisuGen>();
    for (auto& r : rapports)
        fenetre->ListeQuickReports().append(r.get());
    QList<int> avant;
    // Set before the window is shown, because showing it already opens report 0 and must be
    // recorded.
    fenetre->SurAvantImprimerEtat = [&](int numero, QuickRep* r) {
        EXPECT_EQ(r, rapports[numero].get());
        avant.append(numero);
    };
    fenetre->show();
    TFormPrevisuGen& f = *fenetre;
    struct Cas {
        const char* nom;
        int touche;
        Qt::KeyboardModifiers modificateurs;
        QString texte;
        // State expected after the key, not before it.
        int etat, page, zoom;
        QString edit; // text of EditPage afterwards
    };
    // Plain F7 and F8 move by page and spill over into the next report; with Shift they move by
    // report and land on page 1. So F7 returns from report 1 to page 2 of report 0, while Shift F7
    // returns to its page 1.
    const Cas cas[] = {
        {"F8", Qt::Key_F8, Qt::NoModifier, {}, 0, 2, 100, u"2"_s},
        {"F8 passe a l'etat suivant", Qt::Key_F8, Qt::NoModifier, {}, 1, 1, 100, u"1"_s},
        {"F7 revient a la derniere page", Qt::Key_F7, Qt::NoModifier, {}, 0, 2, 100, u"2"_s},
        {"Shift F8", Qt::Key_F8, Qt::ShiftModifier, {}, 1, 1, 100, u"1"_s},
        {"Shift F7", Qt::Key_F7, Qt::ShiftModifier, {}, 0, 1, 100, u"1"_s},
        {"plus", Qt::Key_Plus, Qt::NoModifier, u"+"_s, 0, 1, 110, u"1"_s},
        {"moins", Qt::Key_Minus, Qt::NoModifier, u"-"_s, 0, 1, 100, u"1"_s},
        {"lettre ignoree", Qt::Key_A, Qt::NoModifier, u"a"_s, 0, 1, 100, u"1"_s},
        {"chiffre saisi", Qt::Key_2, Qt::NoModifier, u"2"_s, 0, 1, 100, u"12"_s},
        {"Entree valide", Qt::Key_Return, Qt::NoModifier, u"\r"_s, 0, 2, 100, u"2"_s},
    };
    for (const Cas& c : cas) {
        // Puts the cursor at the end without a selection, so a digit is appended: "1" followed by
        // 2 reads "12". Enter then brings 12 down to the last page, 2.
        f.EditPage->setFocus();
        f.EditPage->end(false);
        QKeyEvent appui(QEvent::KeyPress, c.touche, c.modificateurs, c.texte);
        QCoreApplication::sendEvent(f.EditPage, &appui);
        EXPECT_EQ(f.NumeroEtat(), c.etat) << c.nom;
        EXPECT_EQ(f.PageCourante(), c.page) << c.nom;
        EXPECT_EQ(f.QRPreview->Zoom(), c.zoom) << c.nom;
        EXPECT_EQ(f.EditPage->text(), c.edit) << c.nom;
    }
    // One entry at the opening, then one for each change of report. Page moves inside a report and
    // zoom steps add none.
    EXPECT_EQ(avant, (QList<int>{0, 1, 0, 1, 0}));
}

// The rows run on the same window, so the page reached by one is the starting point of the next.
TEST_F(PrevisuGen, LEditionDePageRameneLaValeurDansLesPages) {
    TFormPrevisuGen& f = unEtat(u"Bilan"_s, 20); // five pages
    ASSERT_EQ(f.NbPages(), 5);
    // With a single report there is no other document to choose.
    EXPECT_FALSE(f.EditDoc->isEnabled());
    EXPECT_EQ(f.StaticTextNbDoc->text(), u"1"_s);
    struct Cas {
        QString saisie;
        int page;
        QString edit;
        bool avertissement;
    };
    // Numbers are brought into 1 to 5 without a word. Text that is no integer gives a warning,
    // keeps the page at 4 and resets the edit to "1", so the edit and the page differ in that row.
    const Cas cas[] = {{u"3"_s, 3, u"3"_s, false},  {u"9"_s, 5, u"5"_s, false}, {u"0"_s, 1, u"1"_s, false},
                       {u"-2"_s, 1, u"1"_s, false}, {u"4"_s, 4, u"4"_s, false}, {u"ab"_s, 4, u"1"_s, true}};
    for (const Cas& c : cas) {
        // A new interceptor for each row, so that its texts are those of this row alone.
        TInterceptionMessages boites(mrOk);
        f.EditPage->setText(c.saisie);
        f.ValiderEditPage();
        EXPECT_EQ(f.PageCourante(), c.page) << c.saisie.toStdString();
        EXPECT_EQ(f.EditPage->text(), c.edit) << c.saisie.toStdString();
        EXPECT_EQ(boites.Textes(), c.avertissement ? QStringList{u"Entier incorrect !"_s} : QStringList())
            << c.saisie.toStdString();
    }
}

// The zoom commands stop at 30 and 200, whereas a click first brings the zoom within these bounds
// and then steps by 10, so it can end one step outside.
TEST_F(PrevisuGen, LeZoomResteDansSesBornesSaufAuClic) {
    TFormPrevisuGen& f = unEtat(u"Bilan"_s, 3);
    TQRPreview& apercu = *f.QRPreview;
    EXPECT_EQ(apercu.Zoom(), 100);
    // Already at the upper bound, so the step that follows leaves 200.
    f.ZoomMaximum();
    f.ZoomAvant();
    EXPECT_EQ(apercu.Zoom(), 200);
    f.ClicPage(Qt::LeftButton);
    EXPECT_EQ(apercu.Zoom(), 210);
    f.ClicPage(Qt::LeftButton); // brought back to 200 first
    EXPECT_EQ(apercu.Zoom(), 210);
    // From 210 back to 200, then down by 10: 190, not 200.
    f.ClicPage(Qt::RightButton);
    EXPECT_EQ(apercu.Zoom(), 190);
    f.ZoomMinimum();
    f.ZoomArriere();
    EXPECT_EQ(apercu.Zoom(), 30);
    // From 30 down by 10, one step below the minimum.
    f.ClicPage(Qt::RightButton);
    EXPECT_EQ(apercu.Zoom(), 20);
    f.ZoomAvant(); // below the minimum, zoom in still works
    EXPECT_EQ(apercu.Zoom(), 30);
    f.ClicPage(Qt::MiddleButton); // brought into bounds only
    EXPECT_EQ(apercu.Zoom(), 30);
}

// The export has to take the reports from the first one on, whichever is shown, and leave the
// window where it was.
TEST_F(PrevisuGen, LePDFTientTousLesEtatsDansLOrdre) {
    if (!QpdfDisponible())
        GTEST_SKIP() << "qpdf absent";
    TFormPrevisuGen& f = troisEtats();
    // Two steps leave the two-page first report for the second, so an export starting at the
    // current report would miss pages.
    f.Suivant();
    f.Suivant(); // report 2 shown
    const QString fichier = dossier.fichier(u"tous.pdf"_s);
    ASSERT_TRUE(f.ExportQuickRepFichierPDF(fichier, false, false, false));
    const TPdfLu lu = LirePDF(fichier);
    ASSERT_TRUE(lu.lu);
    QList<int> largeurs;
    for (const QSize& s : lu.pages)
        largeurs.append(s.width());
    const int a = largeurPixels(1000), b = largeurPixels(1100), c = largeurPixels(1200);
    // Two pages of the first width, one of the second and three of the third: the widths prove
    // both the order and the completeness.
    EXPECT_EQ(largeurs, (QList<int>{a, a, b, c, c, c}));
    EXPECT_EQ(f.NumeroEtat(), 1);
    EXPECT_EQ(f.QuickRepActif(), rapports[1].get());

    // Without showing anything.
    auto seul = rapport(u"Seul"_s, 5, 1000);
    const QString autre = dossier.fichier(u"seul.pdf"_s);
    // The same export without a window. Five lines make two pages.
    ASSERT_TRUE(ExporterQuickRepEnPDF(*seul, autre));
    EXPECT_EQ(LirePDF(autre).pages.size(), 2);
}

// Each cell is quoted and followed by a tab, and each line ends with CR LF. The clipboard and the
// exported file must hold the same text.
TEST_F(PrevisuGen, LaCopieDuTexteRemplaceLesSeparateursParDesTabulations) {
    TFormPrevisuGen& f = unEtat(u"Bilan"_s, 1);
    f.CopierTexte();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"\"Bilan\"\t\r\n\"Bilan ligne 1\"\t\r\n"_s);
    // The mask covers the group and other bits of QFile's permissions: the intermediate file left
    // in the temporary folder is for its owner alone.
    EXPECT_EQ(QFile::permissions(RepTempSysteme + u"export.csv"_s) & 0x0077, 0);

    const QString fichier = dossier.fichier(u"etat.txt"_s);
    // Answers OK to the message that closes the export, so that the test is not held up.
    TInterceptionMessages boites(mrOk);
    f.ExporterFichierTexte(fichier);
    EXPECT_EQ(test::lireFichier(fichier), QByteArray("\"Bilan\"\t\r\n\"Bilan ligne 1\"\t\r\n"));
    EXPECT_EQ(boites.Textes(), QStringList{u"Export terminé !"_s});
}

// The panel is 8 pixels wide plus 30 for each visible button: 8 with none, 68 with two, 158 with
// five.
TEST_F(PrevisuGen, LesBoutonsUtilisateurDimensionnentLeurPanneau) {
    TFormPrevisuGen f;
    EXPECT_EQ(f.PanelUtil->width(), 8); // none shown
    TGestionBoutonPrevGen gestion;
    int clics = 0;
    // The handler arrays count from 0 and Boutons from 1, so this is button 1 and index 2 is
    // button 3. The different increments tell which one was clicked: 1 + 10 = 11.
    gestion.SurClickBouton[0] = [&](QObject*) { ++clics; };
    gestion.SurClickBouton[2] = [&](QObject*) { clics += 10; };
    gestion.HintBouton[0] = u"Lettrer"_s;
    // A hint made of spaces counts as no hint, and the tooltip stays empty.
    gestion.HintBouton[2] = u"  "_s;
    // Copies the handlers and hints to the window and shows the buttons that have a handler; index
    // 1 has none, so button 2 stays hidden.
    gestion.AffilierPrev(&f);
    EXPECT_TRUE(f.Boutons(1));
    EXPECT_FALSE(f.Boutons(2));
    EXPECT_TRUE(f.Boutons(3));
    EXPECT_EQ(f.PanelUtil->width(), 68);
    EXPECT_EQ(f.ToolButtonUtil[0]->toolTip(), u"Lettrer"_s);
    EXPECT_TRUE(f.ToolButtonUtil[2]->toolTip().isEmpty());
    f.ToolButtonUtil[0]->click();
    f.ToolButtonUtil[2]->click();
    EXPECT_EQ(clics, 11);
    for (int i = 1; i <= 5; ++i)
        f.SetBoutons(i, true);
    EXPECT_EQ(f.PanelUtil->width(), 158);
    // Buttons are numbered from 1 to 5; the values just outside are refused.
    EXPECT_THROW(f.SetBoutons(0, true), Exception);
    EXPECT_THROW(f.SetBoutons(6, true), Exception);
}

// The title names the attached file, and a slash in it would be taken for a folder. It is left out
// of the file name, while the report keeps its title.
TEST_F(PrevisuGen, UnTitreAvecBarreEstEnvoyeParMailSansLaBarre) {
    TFormPrevisuGen& f = unEtat(u"Bilan/Annexe"_s, 1);
    f.AdresseEMailDest = u"client@exemple.fr"_s;
    // The answers are queued before the button is pressed. OK with an empty entry means a PDF
    // without a password, which is different from a cancel.
    TInterceptionMessages boites;
    boites.AjouterReponse(mrOk); // the password question, left empty
    boites.AjouterSaisie(QString());
    imprimer([](TFormChoixImpression& c) { cocher(c, "CheckBoxMail"); });
    ASSERT_EQ(messagerie->Envois.size(), 1);
    const TMessageMail& mail = messagerie->Envois.at(0);
    const QString fichier = RepTempSysteme + u"BilanAnnexe.pdf"_s;
    EXPECT_EQ(mail.Destinataires, QStringList{u"client@exemple.fr"_s});
    EXPECT_EQ(mail.Sujet, u"Transfert d'une édition par e-mail"_s);
    EXPECT_TRUE(mail.Corps.startsWith(u"Edition générée le "_s)) << mail.Corps.toStdString();
    EXPECT_EQ(mail.PiecesJointes, QStringList{fichier});
    EXPECT_TRUE(QFile::exists(fichier));
    // The attachment waits in the temporary folder, readable by its owner alone.
    EXPECT_EQ(QFile::permissions(fichier) & 0x0077, 0);
    EXPECT_EQ(f.QuickRepActif()->ReportTitle, u"Bilan/Annexe"_s);
    ASSERT_FALSE(boites.Messages().isEmpty());
    EXPECT_EQ(boites.Messages().at(0).Titre, u"Mot de passe du fichier PDF"_s);

    // With a mail handler, the handler receives the file instead.
    QStringList recu;
    // A handler set on the window replaces the built-in sending, and gets the address and the path
    // of the finished file.
    f.SurMailClick = [&](TFormPrevisuGen* s, const QString& adresse, const QString& pdf) {
        EXPECT_EQ(s, &f);
        recu << adresse << pdf;
    };
    boites.AjouterReponse(mrOk);
    boites.AjouterSaisie(QString());
    imprimer([](TFormChoixImpression& c) { cocher(c, "CheckBoxMail"); });
    EXPECT_EQ(recu, (QStringList{u"client@exemple.fr"_s, fichier}));
    // Still the one mail of the first part: the second went to the handler instead.
    EXPECT_EQ(messagerie->Envois.size(), 1);
}

// A macro line supplies the path, so neither a file question nor a password question may appear.
// #TITREETAT is replaced by the report title with the slash turned into a dash: "Bilan/Annexe"
// gives "Bilan-Annexe.pdf".
TEST_F(PrevisuGen, UneLigneDeMacroDonneLeFichierPDFSansQuestion) {
    struct Cas {
        const char* nom;
        QString titre;
        QString ligne;   // after IMPRIMERPDF, with <dossier> for the test folder
        QString attendu; // relative to the working folder
    };
    const Cas cas[] = {
        {"DossierLinux", u"Bilan/Annexe"_s, u"<dossier>/sortie/#TITREETAT.pdf"_s,
         u"sortie/Bilan-Annexe.pdf"_s},
        {"ExempleWindows", u"Bilan"_s, u"C:\\T\\#TITREETAT.pdf"_s, u"C:\\T\\Bilan.pdf"_s},
    };
    // The target folder of the first case has to exist before the export.
    QDir().mkpath(dossier.fichier(u"sortie"_s));
    const QString courant = QDir::currentPath();
    // On Linux a path such as C:\T\Bilan.pdf is a plain file name with backslashes, relative to
    // the working folder. Moving there keeps the file inside the test folder.
    QDir::setCurrent(dossier.chemin());
    // Restores the working folder however the test is left, since it is shared by the whole
    // process.
    const auto retour = qScopeGuard([&] { QDir::setCurrent(courant); });
    for (const Cas& c : cas) {
        unEtat(c.titre, 1);
        QString ligne = c.ligne;
        ligne.replace(u"<dossier>"_s, dossier.chemin());
        // The script must live until the print is over; the macro line is read while the button
        // does its work.
        test::ScriptMacroTest script((u"IMPRIMERPDF "_s + ligne + u"\r\n"_s).toUtf8());
        TInterceptionMessages boites;
        imprimer([](TFormChoixImpression& c) { cocher(c, "CheckBoxPdf"); });
        EXPECT_TRUE(QFile::exists(dossier.fichier(c.attendu))) << c.nom;
        // An empty list shows that the line answered everything, with no box left to the user.
        EXPECT_TRUE(boites.Messages().isEmpty()) << c.nom << boites.Textes().join(u'|').toStdString();
    }
}

// A page range makes sense for one report only, so the others are left out. The second part prints
// without a range and must take them all.
TEST_F(PrevisuGen, UnePlageDePagesNImprimeQueLePremierEtat) {
    TFormPrevisuGen& f = troisEtats();
    TInterceptionMessages boites;
    imprimer([](TFormChoixImpression& c) {
        cocher(c, "CheckBoxImprimer");
        // The range is set on the dialog's own printer, as the user would do in the system print
        // dialog.
        QPrinter* imprimante = c.PrintDialog()->printer();
        imprimante->setPrintRange(QPrinter::PageRange);
        imprimante->setFromTo(2, 3);
    });
    // Pages 2 to 3 of a report of two pages leave one page to print.
    EXPECT_EQ(*journal, (QStringList{u"BeginDoc Bilan (1)"_s, u"Page"_s}));
    // The number in "Bilan (1)" is for the print job; the report has its own title back
    // afterwards.
    EXPECT_EQ(rapports[0]->ReportTitle, u"Bilan"_s);
    EXPECT_EQ(rapports[0]->QRPrinter().FirstPage, 2);

    // The whole of every report, each under its numbered title.
    journal->clear();
    imprimer([](TFormChoixImpression& c) { cocher(c, "CheckBoxImprimer"); });
    EXPECT_EQ(journal->filter(u"BeginDoc"_s),
              (QStringList{u"BeginDoc Bilan (1)"_s, u"BeginDoc Annexe (2)"_s, u"BeginDoc Compte (3)"_s}));
    // 2 + 1 + 3 pages over the three jobs.
    EXPECT_EQ(journal->count(u"Page"_s), 6);
    EXPECT_EQ(f.NumeroEtat(), 0);
}

// Mail and filing both depend on a finished PDF. Three runs on one window: the password question
// cancelled, the sealing failing, then a plain filing that works, which shows the handler was in
// place all along.
TEST_F(PrevisuGen, UnMotDePasseAnnuleOuUnScellementEchoueNeDonnentNiMailNiGED) {
    // With this key removed, the sealing asked for in the second run cannot succeed.
    Registre(HKEY_CURRENT_USER).supprimerCle(u"SOFTWARE\\ZuvOrdane\\ZuvSignVantor"_s);
    TFormPrevisuGen& f = unEtat(u"Bilan"_s, 1);
    int classements = 0;
    f.SetSurGEDClick(
        [&](TFormPrevisuGen*, const QString&, TEnsembleChoixUtilImpression, bool) { ++classements; });
    {
        TInterceptionMessages boites;
        boites.AjouterReponse(mrCancel); // the password question
        imprimer([](TFormChoixImpression& c) {
            cocher(c, "CheckBoxMail");
            cocher(c, "CheckBoxGed");
        });
        // The cancel comes before anything is written: neither the mail's file nor the filing's
        // exists.
        EXPECT_FALSE(QFile::exists(RepTempSysteme + u"Bilan.pdf"_s));
        EXPECT_FALSE(QFile::exists(RepTempSysteme + u"GED.PDF"_s));
        EXPECT_TRUE(messagerie->Envois.isEmpty());
        EXPECT_EQ(classements, 0);
    }
    {
        TInterceptionMessages boites(mrOk);
        boites.AjouterReponse(mrOk);
        boites.AjouterSaisie(QString());
        imprimer([](TFormChoixImpression& c) {
            cocher(c, "CheckBoxMail");
            cocher(c, "CheckBoxGed");
            cocher(c, "CheckBoxCertifier");
        });
        // A PDF that could not be sealed must not go out unsealed.
        EXPECT_TRUE(messagerie->Envois.isEmpty());
        EXPECT_EQ(classements, 0);
        // At least the password question and the message of the failure, so the user is told why
        // nothing was sent.
        EXPECT_GE(boites.Messages().size(), 2);
    }
    // Without sealing, the GED handler receives the file and the choices.
    TInterceptionMessages boites(mrOk);
    imprimer([](TFormChoixImpression& c) { cocher(c, "CheckBoxGed"); });
    EXPECT_EQ(classements, 1);
    EXPECT_TRUE(QFile::exists(RepTempSysteme + u"GED.PDF"_s));
}

// The database window builds the preview, passes its handlers and buttons on to it and shows it.
// The preview borrows the report, so it must not stay open after the window that supplied it.
TEST_F(PrevisuGen, UneFicheDeDonneesPrevisualiseSonEtatDansLaFenetre) {
    auto etat = rapport(u"Balance"_s, 6, 1000);
    auto fiche = std::make_unique<TFicheBDD>();
    fiche->QuickRep = etat.get();
    int mails = 0;
    fiche->SurMailClick = [&](TFormPrevisuGen*, const QString&, const QString&) { ++mails; };
    fiche->SurGEDClick = [](TFormPrevisuGen*, const QString&, TEnsembleChoixUtilImpression, bool) {};
    TGestionBoutonPrevGen gestion;
    // Index 1 is button 2, checked further down.
    gestion.SurClickBouton[1] = [](QObject*) {};
    fiche->GestionBoutonPrev = &gestion;
    TFormPrevisuGen* vu = nullptr;
    // Starts true, so the check below also fails if the hook is not called.
    bool visibleAvant = true;
    fiche->SurPrevisualiser = [&](TFicheBDD* s, TFormPrevisuGen* p) {
        EXPECT_EQ(s, fiche.get());
        vu = p;
        visibleAvant = p->isVisible();
    };
    // A QPointer turns null when the window is deleted, which is how the closing is observed at
    // the end.
    QPointer<TFormPrevisuGen> previsu = fiche->Previsualiser();
    ASSERT_TRUE(previsu);
    EXPECT_EQ(vu, previsu.data());
    // The hook runs before the window is shown, so a caller can still adjust it.
    EXPECT_FALSE(visibleAvant);
    EXPECT_TRUE(previsu->isVisible());
    EXPECT_FALSE(previsu->GererMacros);
    EXPECT_EQ(previsu->QuickRepActif(), etat.get());
    EXPECT_EQ(previsu->windowTitle(), u"Balance"_s);
    EXPECT_EQ(previsu->NbPages(), 2);
    EXPECT_TRUE(bool(previsu->SurGEDClick()));
    // A filing handler makes the GED box of the print dialog available.
    EXPECT_TRUE(previsu->FormChoixImpression()->findChild<QCheckBox*>(u"CheckBoxGed"_s)->isEnabled());
    ASSERT_TRUE(bool(previsu->SurMailClick));
    // Called through the preview, it must reach the handler set on the database window.
    previsu->SurMailClick(previsu, QString(), QString());
    EXPECT_EQ(mails, 1);
    EXPECT_TRUE(previsu->Boutons(2));
    // The database window goes first: the preview lets go of the report and closes.
    fiche.reset();
    // Deferred deletions wait for an event loop, which the test does not run; this carries them
    // out at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(previsu);

    // Without a report, or without the hook, nothing opens.
    TFicheBDD sansEtat;
    EXPECT_EQ(sansEtat.Previsualiser(), nullptr);
    // Swaps in an empty hook and keeps the installed one, so the next window has a report but
    // nothing to build a preview with.
    const TFabriquePrevisuFiche hook = DefinirFabriquePrevisuFiche({});
    TFicheBDD sansHook;
    sansHook.QuickRep = etat.get();
    EXPECT_EQ(sansHook.Previsualiser(), nullptr);
    // Put back because the hook is global; tests that follow would otherwise get no preview.
    DefinirFabriquePrevisuFiche(hook);
}

} // namespace
