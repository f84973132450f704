// The engine's outside sources: PDF files page by page on each destination (orientations, the
// silent preview's single page, the preview over the document), workbooks turned into PDF once
// through the office double with their macros logged, documents printed through their PDF, and
// report classes found by name, their pages stretched over every destination.
#include "ErreurMoteur.h"
#include "editions/U_EnregistrementEditions.h"
#include "editions/cde/U_ImpressionCDE.h"
#include "editions/cde/U_IntegrationQR.h"
#include "editions/impression/U_PrinterPrevu.h"
#include "foundation/noyau/U_CreerFiches.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/CodePages.h"
#include "platform/rendu/DocumentPDF.h"
#include "platform/rendu/Rapport.h"
#include "tests/support/AppareilPeinture.h"
#include "tests/support/Dossiers.h"
#include "tests/support/DoubleOffice.h"

#include <QtCore/QBuffer>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtGui/QColor>
#include <QtGui/QPageSize>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtGui/QPicture>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

using test::DossierTemporaire;
using test::erreur;

// A printer at 96 pixels per inch (A4) that keeps each page as a picture.
class PeripheriquePages final : public TPeripheriqueImpression {
public:
    explicit PeripheriquePages(std::shared_ptr<QList<QImage>> pages) : pages_(std::move(pages)) {}
    void BeginDoc(TOrientationImpression, const QString&) override {
        pages_->clear();
        enCours_ = true;
        nouvellePage();
    }
    void NewPage() override { nouvellePage(); }
    void EndDoc() override { fin(); }
    void Abort() override { fin(); }
    bool Printing() const override { return enCours_; }
    bool Aborted() const override { return false; }
    QPainter* Canvas() override { return canevas_.get(); }
    TGeometrieImpression Geometrie(TOrientationImpression) const override {
        return {794, 1123, 0, 0, 96, 96, 794, 1123};
    }

private:
    void nouvellePage() {
        canevas_.reset();
        pages_->append(QImage(794, 1123, QImage::Format_RGB32));
        pages_->last().fill(Qt::white);
        canevas_ = std::make_unique<QPainter>(&pages_->last());
    }
    void fin() {
        canevas_.reset();
        enCours_ = false;
    }
    std::shared_ptr<QList<QImage>> pages_;
    bool enCours_ = false;
    std::unique_ptr<QPainter> canevas_;
};

// A PDF whose pages have the given orientations (true: landscape), each white with a black
// quarter at its top-left corner.
QByteArray Pdf(std::initializer_list<bool> paysages) {
    QBuffer tampon;
    tampon.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&tampon);
    pdf.setResolution(72);
    QPainter p;
    bool premiere = true;
    for (bool paysage : paysages) {
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A6),
                                      paysage ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
        if (premiere)
            p.begin(&pdf);
        else
            pdf.newPage();
        premiere = false;
        p.fillRect(QRect(0, 0, pdf.width() / 2, pdf.height() / 2), Qt::black);
    }
    p.end();
    return tampon.data();
}

bool Noir(const QImage& image, double x, double y) {
    return qGray(image.pixel(int(x * image.width()), int(y * image.height()))) < 64;
}

QList<bool> Orientations(const QString& fichier) {
    TDocumentPDF d;
    d.Ouvrir(fichier);
    QList<bool> r;
    for (int i = 0; i < d.NombrePages(); ++i)
        r.append(d.TaillePage(i).width() >= d.TaillePage(i).height());
    return r;
}

class SourcesExternes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("externes.rpt"), true));
        DemarrerImpression(std::make_unique<PeripheriquePages>(pages));
    }
    void TearDown() override {
        ArreterImpression();
        FermerFichierErreurs();
    }
    QString journal() const { return AnsiVersUnicode(test::lireFichier(NomFichierErreurs())); }
    // An engine on a source, with its own PDF target writing into the test folder.
    std::unique_ptr<TImpressionCDE> moteur(const QString& source, TDestinationImpression destination) {
        auto e = std::make_unique<TImpressionCDE>(&proprietaire);
        e->DestImp = destination;
        e->FichierDestination = dossier.fichier(QStringLiteral("sortie.pdf"));
        e->SetFichierSource(source);
        e->Charger();
        return e;
    }

    DossierTemporaire dossier;
    QObject proprietaire;
    std::shared_ptr<QList<QImage>> pages = std::make_shared<QList<QImage>>();
};

TEST_F(SourcesExternes, PdfPageParPageSelonLaDestination) {
    const QString source = dossier.ecrire(QStringLiteral("trois.pdf"), Pdf({false, true, false}));

    // The silent preview plays the first page only.
    auto neant = moteur(source, diNeant);
    neant->Imprimer();
    EXPECT_EQ(neant->NbPagesReel, 1);
    EXPECT_EQ(PrinterPrevuNeant().PageCount(), 1);
    EXPECT_FALSE(neant->BitMapEtiquette().isNull());

    // The PDF target follows each page's orientation.
    auto pdf = moteur(source, diPDF);
    pdf->Imprimer();
    EXPECT_EQ(pdf->NbPagesReel, 3);
    EXPECT_EQ(Orientations(pdf->FichierDestination), (QList<bool>{false, true, false}));

    // The printer keeps the sheet's orientation (the first page's): the landscape page is turned
    // a quarter clockwise, so its top-left corner lands at the top right.
    auto imprimante = moteur(source, diImprimante);
    EXPECT_EQ(imprimante->Header()._Orientation, 0);
    imprimante->Imprimer();
    ASSERT_EQ(pages->size(), 3);
    for (int i : {0, 2}) {
        EXPECT_TRUE(Noir(pages->at(i), 0.1, 0.1)) << i;
        EXPECT_FALSE(Noir(pages->at(i), 0.9, 0.1)) << i;
    }
    EXPECT_FALSE(Noir(pages->at(1), 0.1, 0.1));
    EXPECT_TRUE(Noir(pages->at(1), 0.9, 0.1));

    // A landscape first page makes a landscape sheet.
    auto paysage = moteur(dossier.ecrire(QStringLiteral("paysage.pdf"), Pdf({true})), diNeant);
    paysage->CreerPrevisualisateurPDF();
    EXPECT_EQ(paysage->Header()._Orientation, 1);
}

TEST_F(SourcesExternes, ApercuSurLeDocumentEtMoteurLibere) {
    const QString source = dossier.ecrire(QStringLiteral("trois.pdf"), Pdf({false, true, false}));
    auto e = moteur(source, diPrevu);
    e->Imprimer();
    TPrinterPrevu& prevu = PrinterPrevu();
    EXPECT_EQ(prevu.PageCount(), 3);
    prevu.SetPageNumber(2);
    ASSERT_NE(prevu.Page(), nullptr);
    EXPECT_EQ(prevu.Orientation(), TOrientationImpression::poLandscape);
    // The engine gone, a page change no longer reaches it.
    e.reset();
    prevu.SetPageNumber(3);
    SUCCEED();
}

TEST_F(SourcesExternes, PdfIllisible) {
    auto e = moteur(dossier.ecrire(QStringLiteral("abime.pdf"), "%PDF-1.4 tronqué"), diPDF);
    const auto x = erreur([&] { e->Imprimer(); });
    ASSERT_TRUE(x);
    EXPECT_EQ(x->CodeErreur(), ceGenerationImpossible);
    EXPECT_TRUE(x->Message().contains(QStringLiteral("Impossible de lire le fichier PDF")))
        << x->Message().toStdString();
    EXPECT_TRUE(e->Termine());
}

TEST_F(SourcesExternes, ClasseurConvertiUneFoisParSource) {
    auto office = std::make_shared<test::DoubleOffice>();
    test::InstallationOffice garde(office);
    office->Pdf = Pdf({false, true});
    const QString classeur = dossier.ecrire(QStringLiteral("bilan.xlsx"), "classeur");
    auto e = moteur(classeur, diPDF);
    // The loading shows the workbook's picture through the office suite too.
    const size_t avant = office->Appels.size();
    e->Imprimer();
    e->Imprimer();
    ASSERT_EQ(office->Appels.size(), avant + 1);
    // The office suite works on a copy, never on the workbook itself.
    EXPECT_NE(office->Appels.back().Source, classeur);
    EXPECT_FALSE(QFile::exists(office->Appels.back().Source));
    EXPECT_EQ(e->FichierSource(), classeur);
    EXPECT_FALSE(e->FichierExcelEnPdf.isEmpty());
    EXPECT_EQ(e->NbPagesReel, 2);
    EXPECT_EQ(Orientations(e->FichierDestination), (QList<bool>{false, true}));

    // Another workbook is converted in its turn.
    e->SetFichierSource(dossier.ecrire(QStringLiteral("compte.xlsx"), "autre"));
    const size_t autre = office->Appels.size();
    e->Imprimer();
    EXPECT_EQ(office->Appels.size(), autre + 1);
}

TEST_F(SourcesExternes, MacrosJamaisExecuteesMaisJournalisees) {
    auto office = std::make_shared<test::DoubleOffice>();
    test::InstallationOffice garde(office);
    office->Pdf = Pdf({false});
    const struct {
        TExecutionMacro mode;
        bool journalisee;
    } cas[] = {{emJamais, false}, {emImpression, true}, {emInteraction, false}, {emToujours, true}};
    for (const auto& c : cas) {
        const QString macro = QStringLiteral("Macro%1").arg(int(c.mode));
        auto e = moteur(dossier.ecrire(QStringLiteral("m%1.xlsx").arg(int(c.mode)), "x"), diPDF);
        e->Macro = macro + QStringLiteral(";SECRET;\"\"");
        e->ExecutionMacro = c.mode;
        e->Imprimer();
        EXPECT_EQ(journal().contains(u'"' + macro + u'"'), c.journalisee) << int(c.mode);
    }
    EXPECT_TRUE(journal().contains(QStringLiteral("\"CalcFull\" non supportée")));
    EXPECT_TRUE(journal().contains(QStringLiteral("\"MajLiaison\" non supportée")));
    EXPECT_FALSE(journal().contains(QStringLiteral("SECRET")));

    // The forced recalculation is asked on the printer only, where the spreadsheet printed.
    for (TDestinationImpression d : {diPDF, diImprimante}) {
        auto e = moteur(dossier.ecrire(QStringLiteral("calcul%1.xlsx").arg(int(d)), "x"), d);
        e->MacroForcerCalculExcel = QStringLiteral("Recalcul%1").arg(int(d));
        e->Imprimer();
        EXPECT_EQ(journal().contains(QStringLiteral("\"Recalcul%1\" non supportée").arg(int(d))),
                  d == diImprimante);
    }
}

TEST_F(SourcesExternes, ClasseursDeMemeNomConvertisChacunDansSonPdf) {
    auto office = std::make_shared<test::DoubleOffice>();
    test::InstallationOffice garde(office);
    office->Pdf = Pdf({false});
    auto a = moteur(dossier.ecrire(QStringLiteral("a/bilan.xlsx"), "a"), diPDF);
    auto b = moteur(dossier.ecrire(QStringLiteral("b/bilan.xlsx"), "b"), diPDF);
    a->ConvertirExcelEnPdf();
    b->ConvertirExcelEnPdf();
    ASSERT_FALSE(a->FichierExcelEnPdf.isEmpty());
    EXPECT_NE(a->FichierExcelEnPdf, b->FichierExcelEnPdf);
    EXPECT_TRUE(QFile::exists(a->FichierExcelEnPdf));
    // Each engine takes its PDF away with it.
    const QString pdfA = a->FichierExcelEnPdf;
    a.reset();
    EXPECT_FALSE(QFile::exists(pdfA));
    EXPECT_TRUE(QFile::exists(b->FichierExcelEnPdf));
    // The OLE picture of the workbook is made again through the office suite.
    const size_t avant = office->Appels.size();
    b->RafraichirLiensOLE();
    EXPECT_EQ(office->Appels.size(), avant + 1);
}

TEST_F(SourcesExternes, ClasseurOuDocumentSansConversion) {
    auto office = std::make_shared<test::DoubleOffice>();
    test::InstallationOffice garde(office);
    office->Present = false;
    // A workbook that could not be turned into PDF prints its sheet, but nothing on the printer.
    auto pdf = moteur(dossier.ecrire(QStringLiteral("sans.xlsx"), "x"), diPDF);
    pdf->Imprimer();
    EXPECT_TRUE(pdf->FichierExcelEnPdf.isEmpty());
    EXPECT_TRUE(QFile::exists(pdf->FichierDestination));
    auto imprimante = moteur(dossier.ecrire(QStringLiteral("sans2.xlsx"), "x"), diImprimante);
    const auto x = erreur([&] { imprimante->Imprimer(); });
    ASSERT_TRUE(x);
    EXPECT_EQ(x->CodeErreur(), ceGenerationImpossible);
    // A document that cannot be converted fails on the printer with the office layer's message.
    auto word = moteur(dossier.ecrire(QStringLiteral("lettre.docx"), "x"), diImprimante);
    const auto y = erreur([&] { word->Imprimer(); });
    ASSERT_TRUE(y);
    EXPECT_EQ(y->CodeErreur(), ceGenerationImpossible);
    EXPECT_TRUE(y->Message().contains(QStringLiteral("LibreOffice"))) << y->Message().toStdString();
}

TEST_F(SourcesExternes, DocumentImprimeParSonPdf) {
    auto office = std::make_shared<test::DoubleOffice>();
    test::InstallationOffice garde(office);
    office->Pdf = Pdf({false, false});
    const QString document = dossier.ecrire(QStringLiteral("lettre.docx"), "document");
    auto e = moteur(document, diImprimante);
    const size_t avant = office->Appels.size();
    e->Imprimer();
    e->Imprimer();
    EXPECT_EQ(office->Appels.size(), avant + 1);
    EXPECT_EQ(pages->size(), 2);
    EXPECT_TRUE(Noir(pages->at(1), 0.1, 0.1));
    EXPECT_EQ(e->FichierSource(), document);
    // Elsewhere the document prints its sheet, without the office suite.
    e->DestImp = diPDF;
    e->Imprimer();
    EXPECT_EQ(office->Appels.size(), avant + 1);
    EXPECT_TRUE(QFile::exists(e->FichierDestination));
}

// A report class: Param gives the number of lines, each a black band of half a printable page,
// so two lines fill a page; a form made through CreerFiches lives while the report prepares.
class TEtatEssai : public TIntegrationQR {
    Q_OBJECT
public:
    explicit TEtatEssai(const QString& libelle = QString(), bool enregistrer = false)
        : TIntegrationQR(libelle, enregistrer) {
        rapport.ReportTitle = QStringLiteral("Balance");
        lignes = rapport.AjouterStringsBand(QStringLiteral("Lignes"));
        lignes->Height = rapport.ZoneImprimable().height() / 2;
        auto* fond = lignes->Ajouter<TQRShape>(QStringLiteral("Fond"));
        fond->Width = rapport.ZoneImprimable().width();
        fond->Height = lignes->Height;
        fond->BrushColor = Qt::black;
    }
    ~TEtatEssai() override { Liberer(); }
    ::QuickRep* QuickRep() override { return &rapport; }
    void Preparer() override {
        parametres << Param;
        CreerFiches().CreerFiche<QWidget>(fiche);
        ficheVue = fiche != nullptr;
        lignes->Items.clear();
        for (int i = 0; i < Param.toInt(); ++i)
            lignes->Items << QString::number(i);
    }
    ::QuickRep rapport;
    TQRStringsBand* lignes;
    QStringList parametres;
    QWidget* fiche = nullptr;
    bool ficheVue = false;
};

// The same, landscape, made by name.
class TEtatPaysage : public TEtatEssai {
    Q_OBJECT
public:
    TEtatPaysage() { rapport.Page.Orientation = TOrientationImpression::poLandscape; }
};

// What reaches a paint engine as text: each text's top-left corner and font.
struct TexteDessine {
    QString texte;
    QPointF haut;
    QFont police;
};

class MoteurTextes final : public QPaintEngine {
public:
    MoteurTextes() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& e) override {
        if (e.state() & DirtyTransform)
            transformation_ = e.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& t) override {
        textes.append({t.text(), transformation_.map(p - QPointF(0, t.ascent())), t.font()});
    }
    QList<TexteDessine> textes;

private:
    QTransform transformation_;
};

// The texts of the shown preview's page.
QList<TexteDessine> TextesApercu(int numero) {
    TPrinterPrevu& prevu = PrinterPrevu();
    prevu.SetPageNumber(numero);
    MoteurTextes moteur;
    test::AppareilPeinture releve(moteur, QSize(prevu.LargeurPage(), prevu.HauteurPage()));
    if (const QPicture* page = prevu.Page()) {
        QPicture copie(*page);
        QPainter p(&releve);
        copie.play(&p);
    }
    return moteur.textes;
}

TEST_F(SourcesExternes, ClasseDEtatTrouveeParSonNom) {
    // A registered object, found without regard to case; its parameter is what follows the
    // first "|".
    auto* enregistre = new TEtatEssai(QStringLiteral("Balance des comptes"), true);
    const QPointer<TIntegrationQR> garde(enregistre);
    const auto retirer = qScopeGuard([] { ClassesIntegrationQR().Retirer(QStringLiteral("TEtatPaysage")); });
    ASSERT_TRUE(ClassesIntegrationQR().Enregistrer<TEtatPaysage>(QStringLiteral("TEtatPaysage")));
    EXPECT_EQ(ListeIntegrationQR().LibelleIQR(QStringLiteral("tetatessai")),
              QStringLiteral("Balance des comptes"));
    EXPECT_EQ(ListeIntegrationQR().LibelleIQR(QStringLiteral("TEtatPaysage")), QString());

    TImpressionCDE e;
    e.DestImp = diNeant;
    e.SetFichierSource(QStringLiteral("*tetatessai|2023"));
    e.Charger();
    EXPECT_EQ(e.IQR(), enregistre);
    EXPECT_EQ(enregistre->parametres, QStringList{QStringLiteral("2023")});
    // The forms of the report live while it prepares.
    EXPECT_TRUE(enregistre->ficheVue);
    EXPECT_EQ(enregistre->fiche, nullptr);

    // A class registered by name makes an object of the engine's own, with the report's
    // orientation; another class named later is looked up again.
    e.SetFichierSource(QStringLiteral("*TEtatPaysage|3|bis"));
    e.Charger();
    TIntegrationQR* propre = e.IQR();
    ASSERT_NE(propre, nullptr);
    EXPECT_NE(propre, enregistre);
    EXPECT_EQ(propre->Param, QStringLiteral("3|bis"));
    EXPECT_EQ(ListeIntegrationQR().TrouverIQR(QStringLiteral("TEtatPaysage")), nullptr);
    EXPECT_EQ(e.Header()._Orientation, 1);
    const QPointer<TIntegrationQR> objetPropre(propre);

    // Unknown class, and report classes in multi-thread mode.
    e.SetFichierSource(QStringLiteral("*TEtatAbsent|1"));
    try {
        e.Charger();
        ADD_FAILURE() << "classe inconnue acceptée";
    } catch (const EClassNotFound& x) {
        EXPECT_EQ(x.Message(), QStringLiteral("TImpressionCDE.IQR : Classe non trouvée \"TEtatAbsent\" !"));
    }
    EXPECT_TRUE(objetPropre.isNull());
    const auto x = erreur([&] { moteur(QStringLiteral("*TEtatEssai|1"), diPDF); });
    ASSERT_TRUE(x);
    EXPECT_EQ(x->CodeErreur(), ceQRNonMultiThread);
    EXPECT_FALSE(garde.isNull());
}

TEST_F(SourcesExternes, ClasseDEtatImprimeeSurChaqueDestination) {
    new TEtatEssai(QString(), true);
    // Five lines: three pages, the last one half black.
    TImpressionCDE e;
    e.SetFichierSource(QStringLiteral("*TEtatEssai|5"));
    e.DestImp = diImprimante;
    e.Executer();
    EXPECT_FALSE(e.EtatVide);
    EXPECT_EQ(e.NbPagesReel, 3);
    ASSERT_EQ(pages->size(), 3);
    // Each page is stretched over the printer's: black down to the margin, or to the middle.
    EXPECT_TRUE(Noir(pages->at(0), 0.5, 0.9));
    EXPECT_TRUE(Noir(pages->at(2), 0.5, 0.3));
    EXPECT_FALSE(Noir(pages->at(2), 0.5, 0.7));

    e.DestImp = diPDF;
    e.FichierDestination = dossier.fichier(QStringLiteral("etat.pdf"));
    ImprimantePDF(nullptr).Filename = e.FichierDestination;
    e.Executer();
    EXPECT_EQ(Orientations(e.FichierDestination), (QList<bool>{false, false, false}));

    // The preview's page is smaller than the report's paper: the right margin is kept.
    e.DestImp = diPrevu;
    e.Executer();
    TPrinterPrevu& prevu = PrinterPrevu();
    EXPECT_EQ(prevu.PageCount(), 3);
    EXPECT_TRUE(TextesApercu(1).isEmpty());
    QImage apercu(prevu.LargeurPage(), prevu.HauteurPage(), QImage::Format_RGB32);
    apercu.fill(Qt::white);
    {
        QPainter p(&apercu);
        QPicture copie(*prevu.Page());
        copie.play(&p);
    }
    EXPECT_TRUE(Noir(apercu, 0.5, 0.5));
    EXPECT_FALSE(Noir(apercu, 0.98, 0.5));
}

TEST_F(SourcesExternes, ClasseDEtatSansPage) {
    new TEtatEssai(QString(), true);
    const struct {
        TDestinationImpression destination;
        bool texte;
    } cas[] = {{diPrevu, true}, {diNeant, false}};
    for (const auto& c : cas) {
        TImpressionCDE e;
        e.SetFichierSource(QStringLiteral("*TEtatEssai|0"));
        e.DestImp = c.destination;
        // Nothing to print: the report's title says so in the page's corner.
        dynamic_cast<TEtatEssai*>(e.IQR())->rapport.PrintIfEmpty = false;
        e.Executer();
        EXPECT_TRUE(e.EtatVide);
        const TPrinterPrevu& cible = c.destination == diPrevu ? PrinterPrevu() : PrinterPrevuNeant();
        EXPECT_EQ(cible.PageCount(), 1);
        if (!c.texte)
            continue;
        const QList<TexteDessine> textes = TextesApercu(1);
        ASSERT_EQ(textes.size(), 1);
        EXPECT_EQ(textes[0].texte, QStringLiteral("(Balance : Aucune information à imprimer.)"));
        EXPECT_NEAR(textes[0].haut.x(), 32, 1);
        EXPECT_NEAR(textes[0].haut.y(), 32, 1);
        EXPECT_EQ(textes[0].police.family(), QStringLiteral("Arial"));
        EXPECT_EQ(textes[0].police.pointSize(), 12);
    }
}

} // namespace

#include "SourcesExternesTest.moc"
