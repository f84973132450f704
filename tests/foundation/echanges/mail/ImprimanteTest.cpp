// Printer settings copied between two PDF-output printers and to a report's printer.
#include "foundation/fenetres/U_UtilsDiversImprimante.h"
#include "foundation/noyau/U_Test.h"
#include "platform/rendu/Rapport.h"
#include "tests/support/Dossiers.h"
#include "tests/support/ImpressionQString.h"
#include <QtCore/QFileInfo>
#include <QtGui/QPageLayout>
#include <QtPrintSupport/QPrinter>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Stands in for a report and records what QRReprendreParametres gives it. The printer is a real
// QPrinter, so the copied settings can be read back from it.
class RapportDouble : public TImprimanteRapport {
public:
    void DefinirIndexImprimante(int Index) override { index = Index; }
    QPrinter& PreparerImprimante() override {
        // Built on the first call and then kept, so a second copy reaches the same object and
        // references handed out earlier stay valid while the double lives.
        if (!imprimante)
            imprimante = std::make_unique<QPrinter>();
        ++preparations;
        return *imprimante;
    }
    void DefinirNombreCopies(int Copies) override { copies = Copies; }
    // Differs from the -1 expected for PDF output, so the check on -1 proves that the index was
    // really set.
    int index = -99;
    int copies = 0;
    int preparations = 0;
    std::unique_ptr<QPrinter> imprimante;
};

class Imprimantes : public ::testing::Test {
protected:
    // Declared before source and so destroyed after it: the folder object outlives the printer
    // whose output path lies in it.
    test::DossierTemporaire dossier;
    QPrinter source;
    void SetUp() override {
        // PDF output needs no installed printer, so the tests do not depend on the machine's print
        // setup.
        source.setOutputFormat(QPrinter::PdfFormat);
        source.setOutputFileName(dossier.fichier(QStringLiteral("source.pdf")));
        source.setCopyCount(3);
        source.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape,
                                         QMarginsF(10, 20, 30, 40), QPageLayout::Millimeter));
        source.setDuplex(QPrinter::DuplexLongSide);
        source.setColorMode(QPrinter::GrayScale);
        source.setResolution(300);
    }
    // Comparing with literals as well as with source shows that source itself kept its settings;
    // two printers both left at their defaults would not pass. The duplex mode and paper source
    // are compared only with what source reports.
    void verifierCopie(const QPrinter& d) const {
        EXPECT_EQ(d.outputFormat(), QPrinter::PdfFormat);
        EXPECT_EQ(d.outputFileName(), source.outputFileName());
        EXPECT_EQ(d.copyCount(), 3);
        EXPECT_TRUE(d.pageLayout().isEquivalentTo(source.pageLayout()));
        EXPECT_EQ(d.pageLayout().pageSize().id(), QPageSize::A5);
        EXPECT_EQ(d.pageLayout().orientation(), QPageLayout::Landscape);
        EXPECT_EQ(d.duplex(), source.duplex()); // PDF output keeps no duplex setting
        EXPECT_EQ(d.colorMode(), QPrinter::GrayScale);
        EXPECT_EQ(d.paperSource(), source.paperSource());
        EXPECT_EQ(d.resolution(), 300);
    }
};

TEST_F(Imprimantes, CopieEntreDeuxImprimantesPdf) {
    QPrinter destination;
    destination.setOutputFormat(QPrinter::PdfFormat);
    // A name of its own, so that finding source.pdf afterwards proves the file name was copied
    // too.
    destination.setOutputFileName(dossier.fichier(QStringLiteral("destination.pdf")));
    // Must exist before the copy to catch messages raised during it; a normal copy raises none.
    TInterceptionMessages messages;
    ReprendreParamImp(source, destination);
    verifierCopie(destination);
    EXPECT_TRUE(messages.Textes().isEmpty());
}

TEST_F(Imprimantes, CopieVersLImprimanteDuRapport) {
    RapportDouble rapport;
    QRReprendreParametres(source, rapport);
    // Fatal, because the printer is dereferenced below.
    ASSERT_TRUE(rapport.imprimante);
    EXPECT_EQ(rapport.index, -1); // PDF output: no system printer
    EXPECT_EQ(rapport.copies, 3);
    verifierCopie(*rapport.imprimante);

    // The report's printer, once prepared, is the one used again.
    QPrinter* premiere = rapport.imprimante.get();
    // Only the copy count changes: the second call must replace 3 with 1 in the printer that
    // already exists.
    source.setCopyCount(1);
    QRReprendreParametres(source, rapport);
    EXPECT_EQ(rapport.imprimante.get(), premiere);
    EXPECT_EQ(rapport.copies, 1);
    EXPECT_EQ(premiere->copyCount(), 1);
}

// A report of the engine takes the printer, the copies and the layout of the printer it is given.
TEST_F(Imprimantes, CopieVersUnEtatDuMoteur) {
    QuickRep rapport;
    source.setCopyCount(2);
    QRReprendreParametres(source, rapport);
    EXPECT_EQ(rapport.QRPrinter().PrinterIndex, -1);
    EXPECT_EQ(rapport.QRPrinter().Copies, 2);
    // Fatal, so that the printer is not asked for unless the copy has prepared it.
    ASSERT_TRUE(rapport.QRPrinter().ImprimantePreparee());
    const QPrinter& imprimante = rapport.QRPrinter().Imprimante();
    EXPECT_EQ(imprimante.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(imprimante.outputFileName(), source.outputFileName());
    EXPECT_EQ(imprimante.copyCount(), 2);
    EXPECT_EQ(imprimante.pageLayout().orientation(), QPageLayout::Landscape);

    // Printed, the report goes into that PDF file.
    rapport.AjouterStringsBand(QStringLiteral("QRStringsBand"))->Items = QStringList{QStringLiteral("ligne")};
    rapport.Print();
    // QFileInfo gives size 0 for a file that does not exist, so this one check covers both a
    // missing and an empty PDF.
    EXPECT_TRUE(QFileInfo(source.outputFileName()).size() > 0);
}

TEST(BlocGlobal, Duplication) {
    // Null and empty are kept apart: a null block gives a null copy, while an empty block gives a
    // copy that is empty but not null.
    EXPECT_TRUE(DupliquerBlocGlobal(QByteArray()).isNull());
    const QByteArray vide("", 0);
    EXPECT_FALSE(DupliquerBlocGlobal(vide).isNull());
    EXPECT_TRUE(DupliquerBlocGlobal(vide).isEmpty());
    // The explicit length keeps the zero byte in the block; measured as a C string, it would stop
    // after one byte.
    const QByteArray bloc("\x01\x00\x02\xFF", 4);
    const QByteArray copie = DupliquerBlocGlobal(bloc);
    EXPECT_EQ(copie, bloc);
    // QByteArray shares its data on plain assignment, which would pass the equality check above;
    // different addresses prove a real copy. constData does not detach, so reading the addresses
    // changes nothing.
    EXPECT_NE(copie.constData(), bloc.constData()); // its own memory
}

} // namespace
