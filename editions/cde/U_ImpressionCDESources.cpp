// Sheets whose source is an outside document: a PDF file shown and printed page by page, a
// workbook or a word-processing document turned into PDF first (on a copy, never the original),
// an OLE link refreshed, and the drawing surface of the current page of each destination.
#include "editions/cde/U_ImpressionCDE.h"

#include "editions/cde/U_ObjetsCDE.h"
#include "editions/cde/U_ZuvExcel.h"
#include "editions/impression/U_PrinterPrevu.h"
#include "foundation/echanges/U_Office.h"
#include "foundation/fenetres/F_Progression.h"
#include "foundation/fenetres/Progression.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/Chemins.h"
#include "platform/Plateforme.h"
#include "platform/rendu/DocumentPDF.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryFile>
#include <QtGui/QPainter>

namespace {

bool Paysage(const QSizeF& Taille) {
    return Taille.width() >= Taille.height();
}

QString DossierTemporaire() {
    return RepTempSysteme.isEmpty() ? RepertoireTemporairePrive() + u'/' : RepTempSysteme;
}

// A copy of an outside document in a folder of the temporary folder, the office suite working on
// it and never on the original; empty when the document cannot be copied. Each copy takes a name
// of its own (a unique prefix, the extension kept), so two documents of one name converted at the
// same time keep their own copies and their own PDF files, which are named after the copy.
QString CopieTemporaire(const QString& Fichier) {
    const QString dossier = DossierTemporaire() + QStringLiteral("SourcesExternes/");
    QDir().mkpath(dossier);
    QFile original(CheminUnix(Fichier));
    if (!original.open(QIODevice::ReadOnly))
        return QString();
    QTemporaryFile copie(dossier + QStringLiteral("XXXXXX_") + QFileInfo(original.fileName()).fileName());
    copie.setAutoRemove(false);
    if (!copie.open())
        return QString();
    bool ecrit = true;
    while (ecrit && !original.atEnd()) {
        const QByteArray bloc = original.read(1 << 20);
        ecrit = !bloc.isEmpty() && copie.write(bloc) == bloc.size();
    }
    ecrit = ecrit && copie.flush();
    if (!ecrit) {
        copie.remove();
        return QString();
    }
    return copie.fileName();
}

void MacroNonSupportee(const QString& Macro) {
    EcrireLigneErreur(
        QStringLiteral("Macro Excel \"%1\" non supportée : elle n'est pas exécutée.").arg(Macro));
}

} // namespace

// =============================================================================================
// Outside sources

void TImpressionCDE::CreerPrevisualisateurPDF() {
    if (FDocumentPDF && FDocumentPDF->Fichier() == CheminUnix(FFichierSource))
        return;
    LibererPrevisualisateurPDF();
    auto document = std::make_unique<TDocumentPDF>();
    document->Ouvrir(CheminUnix(FFichierSource));
    FHeader._Orientation = Paysage(document->TaillePage(0)) ? 1 : 0;
    FDocumentPDF = std::move(document);
}

void TImpressionCDE::LibererPrevisualisateurPDF() {
    FVisualisateurPDF.reset();
    FDocumentPDF.reset();
}

bool TImpressionCDE::SourceExcelEnPdf() const {
    return !FichierExcelEnPdf.isEmpty() && !FSourceExcelConvertie.isEmpty() &&
           (FFichierSource == FichierExcelEnPdf || FFichierSource == FSourceExcelConvertie);
}

void TImpressionCDE::ExecuterMacroXLS(bool Interaction) {
    if (Macro.isEmpty() || ExecutionMacro == emJamais || (ExecutionMacro == emInteraction && !Interaction))
        return;
    if (!FichierMacro.isEmpty())
        ZuvExcel::ExcelActiverMacroCompl(FichierMacro);
    // Only the macro's name is logged: its arguments may hold the firm's data.
    MacroNonSupportee(Macro.section(u';', 0, 0));
}

void TImpressionCDE::ForcerCalculExcel() {
    if (!MacroForcerCalculExcel.isEmpty())
        MacroNonSupportee(MacroForcerCalculExcel.section(u';', 0, 0));
}

void TImpressionCDE::RafraichirLiensOLE() {
    for (TCComposant* c : FComposantsOle.Items())
        if (auto* ole = dynamic_cast<TCOle*>(c))
            ole->Rafraichir();
}

void TImpressionCDE::ConvertirExcelEnPdf() {
    // Once per source: another workbook named since is converted in its turn.
    if (!FichierExcelEnPdf.isEmpty() && FSourceExcelConvertie == FFichierSource)
        return;
    if (!FSourceExcelConvertie.isEmpty() && !FichierExcelEnPdf.isEmpty()) {
        LibererPrevisualisateurPDF();
        QFile::remove(FichierExcelEnPdf);
    }
    FichierExcelEnPdf.clear();
    FSourceExcelConvertie.clear();
    const QString source = FFichierSource;
    ExecuterMacroXLS(false);
    MacroNonSupportee(QStringLiteral("MajLiaison"));
    MacroNonSupportee(QStringLiteral("CalcFull"));
    // The converted PDF stands for the workbook printed by the spreadsheet on the printer, which
    // forced its recalculation first.
    if (DestImp == diImprimante)
        ForcerCalculExcel();
    const QString copie = CopieTemporaire(source);
    // Without a copy the converter reports the missing workbook itself.
    FichierExcelEnPdf = ZuvExcel::EnregistrerFichierExcelEnPdf(copie.isEmpty() ? source : copie);
    if (!copie.isEmpty())
        QFile::remove(copie);
    if (!FichierExcelEnPdf.isEmpty())
        FSourceExcelConvertie = source;
}

void TImpressionCDE::ImprimerExcel() {
    if (DestImp == diImprimante)
        // The workbook could not be turned into PDF: nothing would reach the printer.
        throw EMoteurImpression(ceGenerationImpossible, FFichierSource);
    ImprimerCDE();
}

void TImpressionCDE::ImprimerWord() {
    if (DestImp != diImprimante) {
        ImprimerCDE();
        return;
    }
    if (FFichierWordEnPdf.isEmpty() || FSourceWordConvertie != FFichierSource ||
        !QFile::exists(FFichierWordEnPdf)) {
        if (!FFichierWordEnPdf.isEmpty()) {
            LibererPrevisualisateurPDF();
            QFile::remove(FFichierWordEnPdf);
        }
        FFichierWordEnPdf.clear();
        FSourceWordConvertie.clear();
        const QString copie = CopieTemporaire(FFichierSource);
        if (copie.isEmpty())
            throw EMoteurImpression(
                ceAutreErreur, QStringLiteral("Le fichier \"%1\" est introuvable !").arg(FFichierSource));
        const auto supprimer = qScopeGuard([&] { QFile::remove(copie); });
        const QString cible =
            DossierTemporaire() + QFileInfo(copie).completeBaseName() + QStringLiteral(".pdf");
        FournisseurOffice()->ConvertirEnPdf(copie, cible);
        FFichierWordEnPdf = cible;
        FSourceWordConvertie = FFichierSource;
    }
    ImprimerPDF(QString());
}

void TImpressionCDE::ImprimerPDF(const QString& Texte) {
    // A converted workbook or document prints from its PDF; the source is put back afterwards.
    QString pdf;
    if (FormatEtat() == feExcel && !FichierExcelEnPdf.isEmpty())
        pdf = FichierExcelEnPdf;
    else if (FormatEtat() == feWord && !FFichierWordEnPdf.isEmpty())
        pdf = FFichierWordEnPdf;
    if (pdf.isEmpty()) {
        ImprimerPagesPDF(Texte);
        return;
    }
    const QString source = FFichierSource;
    FFichierSource = pdf;
    const auto remettre = qScopeGuard([&] { FFichierSource = source; });
    ImprimerPagesPDF(Texte);
}

TCComposant* TImpressionCDE::OleAncre() const {
    for (TCComposant* c : FComposantsOle.Items())
        if (c->AncreStyle != esAucun)
            return c;
    return nullptr;
}

void TImpressionCDE::ImprimerPagesPDF(const QString& Texte) {
    CreerPrevisualisateurPDF();
    TDocumentPDF& document = *FDocumentPDF;
    const int nombre = document.NombrePages();
    const TOrientationImpression o = Orientation();
    switch (DestImp) {
    case diNeant:
    case diImprimante:
    case diPDF:
    case diEMF:
        DebutDocument(false);
        break;
    case diPrevu: {
        // The preview shows the document itself and draws the stamps at each page change.
        TPrinterPrevu& prevu = PrinterPrevu();
        prevu.SetOrientation(o);
        if (!FVisualisateurPDF) {
            FVisualisateurPDF = std::make_unique<TVisualisateurPDF>();
            FVisualisateurPDF->SetDocumentPDF(FDocumentPDF.get());
        }
        prevu.BeginDoc(FVisualisateurPDF.get());
        prevu.SurChangementDePage = [this](TPrinterPrevu& p) { SurChangementPagePDF(p); };
        FSurPrevuPDF = true;
        break;
    }
    default:
        // The per-page sheet files hold no PDF page.
        throw EMoteurImpression(ceGenerationImpossible, FFichierSource);
    }
    if (DestImp != diPrevu) {
        const int dernier = DestImp == diNeant ? 1 : nombre;
        TCComposant* ole = OleAncre();
        for (int i = 0; i < dernier; ++i) {
            if (FProgression && DestImp != diNeant)
                FProgression->SetTexte(Texte + QStringLiteral(" (Page %1/%2)").arg(i + 1).arg(nombre));
            const bool paysage = Paysage(document.TaillePage(i));
            if (i > 0) {
                // On the PDF target each page takes its own orientation.
                if (DestImp == diPDF)
                    ImprimantePDF().SetOrientation(paysage ? TOrientationImpression::poLandscape
                                                           : TOrientationImpression::poPortrait);
                NouvellePageEtat(true);
            }
            QRectF page;
            QPainter* c = CanvasPage(page);
            if (!c)
                continue;
            switch (DestImp) {
            case diImprimante: {
                const double echelle = ResolutionImprimante() / 96.0;
                if (ole)
                    page = QRectF(QPointF(ole->Left() * echelle, ole->Top() * echelle), page.bottomRight());
                c->save();
                if (paysage != (FHeader._Orientation == 1)) {
                    // The page is turned by a quarter to the sheet's orientation.
                    c->translate(page.left() + page.width(), page.top());
                    c->rotate(90);
                    document.DessinerPage(i, *c, QRectF(0, 0, page.height(), page.width()));
                } else
                    document.DessinerPage(i, *c, page);
                c->restore();
                if (ole)
                    ImprimerComposantsStyle(i + 1);
                break;
            }
            case diPDF:
                if (ole)
                    page = QRectF(QPointF(ole->Left(), ole->Top()),
                                  QPointF(page.width() - ole->Left(), page.height() - ole->Top()));
                document.DessinerPage(i, *c, page);
                if (ole)
                    ImprimerComposantsStyle(i + 1);
                break;
            default:
                document.DessinerPage(i, *c, page);
                break;
            }
        }
        ImprimerTampons();
    }
    if (FProgression && !Texte.isEmpty())
        FProgression->SetTexte(Texte);
    NumPageEnCoursImpression = DestImp == diNeant ? 1 : nombre;
    FinDocument();
}

void TImpressionCDE::ImprimerComposantsStyle(int Page) {
    if (!SourceExcelEnPdf() || (DestImp != diImprimante && DestImp != diPrevu && DestImp != diPDF))
        return;
    for (TCComposant* c : FComposants.Items()) {
        if (c->AncreStyle == esAucun || dynamic_cast<TCOle*>(c))
            continue;
        if (auto* systeme = dynamic_cast<TCSysteme*>(c)) {
            systeme->NumeroDePageLocal = Page;
            if (systeme->Code.toUpper() == u"PAGE(G)")
                systeme->NbPagesAvant = NbPagesAvant;
            systeme->Evaluer();
        } else if (auto* dyna = dynamic_cast<TCDyna*>(c))
            dyna->Evaluer();
        ImprimerComposant(*c);
    }
}

void TImpressionCDE::SurChangementPagePDF(TPrinterPrevu& Prevu) {
    ImprimerTampons();
    ImprimerComposantsStyle(Prevu.PageNumber());
}

QPainter* TImpressionCDE::CanvasPage(QRectF& Page) {
    switch (DestImp) {
    case diNeant:
    case diPrevu:
    case diEMF: {
        const TPrinterPrevu& cible = DestImp == diNeant ? PrinterPrevuNeant() : PrinterPrevu();
        Page = QRectF(0, 0, cible.LargeurPage(), cible.HauteurPage());
        return CanvasDestination(DestImp == diNeant ? diNeant : diPrevu);
    }
    case diImprimante:
        Page = QRectF(0, 0, Imprimante().PageWidth(), Imprimante().PageHeight());
        return Imprimante().Canvas();
    case diPDF: {
        TWPPDFPrinterOrientable& cible = ImprimantePDF();
        Page = QRectF(0, 0, cible.LargeurPageEnCours(), cible.HauteurPageEnCours());
        return cible.Canvas();
    }
    default:
        return nullptr;
    }
}
