/*
 * Converts workbooks and documents to PDF and to pictures through three providers: a real
 * LibreOffice, a shell script that plays soffice, and an in-memory double that records its calls.
 * A test first installs its provider in a local guard, then calls the function under test and
 * compares the file, the arguments or calls received and the error log with what it expects. PDFs
 * made from workbooks land in the private temporary folder, outside the fixture's own folder, so
 * the tests that leave one there remove it themselves. The guard's scope matters: once it ends,
 * the double is no longer in use.
 */
#include "FixtureOffice.h"
#include "editions/cde/U_UtilsCDE.h"
#include "editions/cde/U_ZuvExcel.h"
#include "platform/Plateforme.h"
#include "platform/rendu/DocumentPDF.h"
#include "tests/support/DoubleOffice.h"
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtPdf/QPdfDocument>
#include <QtPdf/QPdfSelection>

namespace {

using Excel = FixtureOffice;

// The converted PDF is expected under the source's base name in the private temporary folder,
// whatever folder the source was in: Données/Bilan 2024.xlsx gives Bilan 2024.pdf directly in that
// folder.
QString cibleAttendue(const QString& nom) {
    return RepertoireTemporairePrive() + u'/' + nom;
}

// A small workbook and a small text document converted for real, read back as PDF.
TEST_F(Excel, ConversionReelleParLibreOffice) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice absent";
    // The account numbers serve as markers: 401000 is looked for later in the text of the PDF
    // page.
    const QString tableur =
        dossier.ecrire(QStringLiteral("Soldes.csv"), "Compte,Solde\n401000,1200\n512000,-35\n");
    const QString texte =
        dossier.ecrire(QStringLiteral("Lettre.fodt"), R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.text">
<office:body><office:text><text:p>Bonjour Madame Lebrun</text:p></office:text></office:body>
</office:document>
)");
    // The limit is in milliseconds. Three minutes leave room for a slow first start, when the
    // private profile has to be created.
    test::InstallationOffice garde(std::make_shared<TFournisseurOfficeLibreOffice>(180000));
    const QString pdf = ZuvExcel::EnregistrerFichierExcelEnPdf(tableur);
    // The rest reads this file, so a wrong path stops the test here, and the log is printed to
    // tell why the conversion failed.
    ASSERT_EQ(pdf, cibleAttendue(QStringLiteral("Soldes.pdf"))) << log().toStdString();
    const struct {
        QString pdf, mot;
    } cas[] = {{pdf, QStringLiteral("401000")},
               {dossier.fichier(QStringLiteral("Lettre.pdf")), QStringLiteral("Lebrun")}};
    // Here the provider is called directly and the caller chooses the target, so Lettre.pdf goes
    // to the fixture's folder and not to the private one.
    FournisseurOffice()->ConvertirEnPdf(texte, cas[1].pdf);
    for (const auto& c : cas) {
        TDocumentPDF document;
        document.Ouvrir(c.pdf);
        EXPECT_EQ(document.NombrePages(), 1);
        EXPECT_TRUE(document.Document().getAllText(0).text().contains(c.mot)) << c.pdf.toStdString();
    }
    // The private profile, as LibreOffice left it, still keeps macros off.
    EXPECT_TRUE(
        test::lireFichier(RepertoireTemporairePrive() +
                          QStringLiteral("/office/user/registrymodifications.xcu"))
            .contains("<prop oor:name=\"DisableMacrosExecution\" oor:op=\"fuse\"><value>true</value>"));
    // The picture of the document is its first page, dark text on white.
    const QImage image = BitmapFichierOle(texte);
    // 24 bits means three colour bytes and no alpha, which is why the background has to be really
    // white in the picture.
    EXPECT_EQ(image.depth(), 24);
    EXPECT_GT(image.width(), 500);
    int sombres = 0;
    // Counts the pixels whose grey level is in the darker half, below 128. A blank page gives 0,
    // while one short line of black text gives well over the 20 asked for below.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sombres += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(sombres, 20);
    QFile::remove(pdf);
}

TEST_F(Excel, ConversionParLeFauxSoffice) {
    const QString classeur = dossier.ecrire(QStringLiteral("Données/Bilan 2024.xlsx"), "PK");
    const QString modele = dossier.ecrire(QStringLiteral("modele.pdf"), test::PdfUnePage(Qt::black));
    const QString cible = cibleAttendue(QStringLiteral("Bilan 2024.pdf"));
    {
        // An older PDF of the same name is put in place first. The block closes the file, so its
        // text is on disk before the conversion starts.
        QFile ancien(cible);
        ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
        ancien.write("ancien");
    }
    // installerFauxSoffice does not set this variable, and the "ok" mode copies the file it names,
    // so it must be set before the conversion runs. TearDown unsets it.
    qputenv("FAUX_SOFFICE_PDF", QFile::encodeName(modele));
    installerFauxSoffice("ok");
    test::InstallationOffice garde(std::make_shared<TFournisseurOfficeLibreOffice>(20000));

    // Windows separators are accepted; the old file of that name is replaced.
    EXPECT_EQ(ZuvExcel::EnregistrerFichierExcelEnPdf(QDir::toNativeSeparators(classeur).replace(u'/', u'\\')),
              cible);
    // Equal bytes show both that the script's output was moved to the target and that nothing of
    // the old text remains.
    EXPECT_EQ(test::lireFichier(cible), test::lireFichier(modele));
    // The converter gets each value as one argument and a private profile where macros are off.
    const QStringList args = argumentsFauxSoffice().split(u'\n', Qt::SkipEmptyParts);
    const QString profil = RepertoireTemporairePrive() + QStringLiteral("/office");
    ASSERT_FALSE(args.isEmpty());
    EXPECT_TRUE(args.contains(QStringLiteral("--headless")));
    EXPECT_TRUE(args.contains(QStringLiteral("-env:UserInstallation=") +
                              QUrl::fromLocalFile(profil).toString(QUrl::FullyEncoded)));
    // If the option were missing, indexOf would give -1 and the first argument would be compared
    // instead, so the check fails without reading out of range. The list is known not to be empty
    // at this point.
    EXPECT_EQ(args.value(args.indexOf(QStringLiteral("--convert-to")) + 1), QStringLiteral("pdf"));
    EXPECT_TRUE(args.value(args.indexOf(QStringLiteral("--outdir")) + 1)
                    .startsWith(RepertoireTemporairePrive() + u'/'));
    // The source comes last, where the script looks for it, and with forward slashes again
    // although the call passed backslashes.
    EXPECT_EQ(args.last(), classeur);
    EXPECT_TRUE(
        test::lireFichier(profil + QStringLiteral("/user/registrymodifications.xcu"))
            .contains("<prop oor:name=\"DisableMacrosExecution\" oor:op=\"fuse\"><value>true</value>"));
    EXPECT_FALSE(log().contains(QStringLiteral("Erreur"))) << log().toStdString();
    QFile::remove(cible);
}

// Failing and hanging converters: empty result, one line in the log, the old PDF gone.
TEST_F(Excel, ConvertisseurEnEchec) {
    const QString classeur = dossier.ecrire(QStringLiteral("Liasse.xls"), "x");
    const QString cible = cibleAttendue(QStringLiteral("Liasse.pdf"));
    // "vide" ends with 0 but prints a message and makes no PDF, so the reason is that message.
    // "code" prints nothing, so the exit code is given instead. "bloque" sleeps 30 s against a
    // limit of 1500 ms, which the message shows as 2 s.
    const struct {
        QByteArray mode;
        QString raison;
    } cas[] = {
        {"vide", QStringLiteral("a échoué : Error: source file could not be loaded")},
        {"code", QStringLiteral("a échoué : code de sortie 1")},
        {"bloque", QStringLiteral("n'a pas abouti en 2 s !")},
    };
    // One provider serves the three rounds. The mode is an environment variable that the script
    // reads when it starts, so changing it between rounds is enough.
    test::InstallationOffice garde(std::make_shared<TFournisseurOfficeLibreOffice>(1500));
    for (const auto& c : cas) {
        SCOPED_TRACE(c.mode.constData());
        // The old PDF is put back in each round, since the failing conversion before it has
        // removed the file; otherwise the check that it is gone would prove nothing after the
        // first round.
        QFile ancien(cible);
        ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
        ancien.close();
        installerFauxSoffice(c.mode);
        QElapsedTimer chrono;
        chrono.start();
        EXPECT_EQ(ZuvExcel::EnregistrerFichierExcelEnPdf(classeur), QString());
        // Far below the 30 s that the hanging script sleeps, so the conversion must have given up
        // at its own limit instead of waiting for the process to end.
        EXPECT_LT(chrono.elapsed(), 5000);
        EXPECT_FALSE(QFileInfo::exists(cible));
        // The log grows over the rounds, but the three reasons differ, so a line from an earlier
        // round cannot satisfy a later check.
        EXPECT_TRUE(log().contains(QStringLiteral("Erreur EnregistrerFichierExcelEnPdf: ") + classeur +
                                   QStringLiteral("|La conversion en PDF de \"") + classeur +
                                   QStringLiteral("\" ") + c.raison))
            << log().toStdString();
    }
}

// A workbook that cannot be opened, and no office suite: the reason alone is logged.
TEST_F(Excel, OuvertureImpossible) {
    const QString absent = dossier.fichier(QStringLiteral("absent.xlsx"));
    const QString present = dossier.ecrire(QStringLiteral("present.xlsx"), "x");
    // This is the name that converting absent.xlsx would produce. Its survival shows that the
    // source is checked before the old target is removed.
    const QString ancienne = cibleAttendue(QStringLiteral("absent.pdf"));
    QFile f(ancienne);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The test keeps its own pointer, so it can switch the double off while it is installed and
    // read its calls after the guard is gone.
    auto office = std::make_shared<test::DoubleOffice>();
    {
        test::InstallationOffice garde(office);
        EXPECT_EQ(ZuvExcel::EnregistrerFichierExcelEnPdf(absent), QString());
        EXPECT_TRUE(QFileInfo::exists(ancienne)); // nothing opened, nothing replaced
        // From here the double reports that no office suite is there, while the workbook itself
        // exists.
        office->Present = false;
        EXPECT_EQ(ZuvExcel::EnregistrerFichierExcelEnPdf(present), QString());
    }
    EXPECT_TRUE(office->Appels.empty());
    // The guard has ended, so the next conversion goes through the ordinary provider, which now
    // finds no soffice on PATH.
    sansSoffice();
    EXPECT_EQ(ZuvExcel::EnregistrerFichierExcelEnPdf(present), QString());
    const QString journal = log();
    EXPECT_TRUE(journal.contains(QStringLiteral("Le fichier \"%1\" est introuvable !").arg(absent)));
    // One message comes from the double that was switched off and one from the ordinary provider
    // without soffice.
    EXPECT_EQ(journal.count(MessageOfficeIndisponible(present)), 2);
    // This prefix belongs to conversions that started and failed, as in ConvertisseurEnEchec; a
    // refusal before the start is logged without it.
    EXPECT_FALSE(journal.contains(QStringLiteral("Erreur EnregistrerFichierExcelEnPdf")));
    QFile::remove(ancienne);
}

// Add-ins cannot be loaded here: no call, no program, no copy; one line each.
TEST_F(Excel, MacrosComplementairesNonGerees) {
    auto office = std::make_shared<test::DoubleOffice>();
    test::InstallationOffice garde(office);
    const QString xla = dossier.ecrire(QStringLiteral("Outils.xla"), "xla");
    // The server script creates this file when it runs, so its absence later shows that the
    // program was not started.
    const QString marque = dossier.fichier(QStringLiteral("enregistre"));
    const QString exe =
        dossier.ecrire(QStringLiteral("serveur.sh"), "#!/bin/sh\ntouch " + QFile::encodeName(marque) + "\n");
    // The script is made executable so that a missing marker means it was not launched, not that
    // launching it was refused.
    QFile::setPermissions(exe, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ZuvExcel::ExcelMacroComplInstalle(QStringLiteral("OUTILS.XLA")), -1);
    EXPECT_FALSE(ZuvExcel::ExcelActiverMacroCompl(xla, exe));
    EXPECT_FALSE(ZuvExcel::ExcelActiverMacroCompl(xla));
    EXPECT_TRUE(office->Appels.empty());
    EXPECT_FALSE(QFileInfo::exists(marque));
    EXPECT_EQ(QDir(dossier.chemin()).entryList(QDir::Files).size(), 3); // log, add-in, server: nothing copied
    // Three lines for three calls: the query and both activations, with and without a server
    // program.
    EXPECT_EQ(log().count(QStringLiteral("les macros complémentaires d'Excel ne sont pas gérées")), 3);
}

TEST(ExcelNoms, RenommerPrintAreaTitles) {
    // A sheet prefix up to "!" is kept and the name after it is replaced as a whole:
    // Feuil1!Print_Area becomes Feuil1!Zone_d_impression, and Ancien_Print_Area_2 loses its ends
    // as well. Names without either word, such as Total, stay as they are, and an empty list stays
    // empty.
    const struct {
        QStringList avant, apres;
    } cas[] = {
        {{QStringLiteral("Print_Area"), QStringLiteral("Print_Titles")},
         {QStringLiteral("Zone_d_impression"), QStringLiteral("Impression_des_titres")}},
        {{QStringLiteral("Feuil1!Print_Area"), QStringLiteral("Total"),
          QStringLiteral("'Bilan actif'!Print_Titles"), QStringLiteral("Feuil2!Print_Area")},
         {QStringLiteral("Feuil1!Zone_d_impression"), QStringLiteral("Total"),
          QStringLiteral("'Bilan actif'!Impression_des_titres"), QStringLiteral("Feuil2!Zone_d_impression")}},
        // Case counts; the whole name is replaced; the first rule wins on a name holding both.
        {{QStringLiteral("print_area"), QStringLiteral("Ancien_Print_Area_2"),
          QStringLiteral("Print_Area_Print_Titles")},
         {QStringLiteral("print_area"), QStringLiteral("Zone_d_impression"),
          QStringLiteral("Zone_d_impression")}},
        {{}, {}},
    };
    for (const auto& c : cas) {
        // The function edits the list in place, so it works on a copy and c.avant remains
        // available for the failure message.
        QStringList noms = c.avant;
        ZuvExcel::ExcelRenommerPrintAreaTitles(noms);
        EXPECT_EQ(noms, c.apres) << c.avant.join(u',').toStdString();
    }
}

// Pictures of documents come from their PDF, never through the clipboard.
TEST_F(Excel, ImagesDeDocumentsSansPressePapier) {
    auto office = std::make_shared<test::DoubleOffice>();
    office->Pdf = test::PdfUnePage(QColor(0, 0, 255));
    test::InstallationOffice garde(office);
    // The text is a witness: any use of the clipboard for the pictures would replace it.
    QGuiApplication::clipboard()->setText(QStringLiteral("à garder"));
    const QString classeur = dossier.ecrire(QStringLiteral("Immobilisations.xlsx"), "x");
    QImage donnee;
    const QImage feuille = CopierFeuilleExcelEnImage(classeur, true, &donnee);
    // Equal cache keys mean that the returned picture and the one stored through the pointer share
    // the same pixels, not two renderings.
    EXPECT_EQ(feuille.cacheKey(), donnee.cacheKey());
    // At 72 points per inch this is a page of 297 by 420 points: 297 * 96 / 72 = 396 and 420 * 96
    // / 72 = 560.
    EXPECT_EQ(feuille.size(), QSize(396, 560)); // A6 at 96 pixels per inch
    EXPECT_EQ(feuille.depth(), 24);
    EXPECT_EQ(feuille.pixel(200, 300), qRgb(0, 0, 255));
    const QImage ole = BitmapFichierOle(dossier.ecrire(QStringLiteral("Note.docx"), "x"));
    EXPECT_EQ(ole.size(), QSize(396, 560));
    // One conversion for each of the two pictures. The entries are indexed below, so a wrong count
    // has to stop the test.
    ASSERT_EQ(office->Appels.size(), 2u);
    EXPECT_EQ(office->Appels[0].Source, classeur);
    EXPECT_TRUE(office->Appels[0].Cible.startsWith(RepertoireTemporairePrive() + u'/'));
    EXPECT_FALSE(QFileInfo::exists(office->Appels[0].Cible)); // work folder removed
    // A PDF is read as it is; a failing conversion passes its error on.
    EXPECT_EQ(
        BitmapFichierOle(dossier.ecrire(QStringLiteral("Scan.PDF"), test::PdfUnePage(Qt::red))).pixel(10, 10),
        qRgb(255, 0, 0));
    // The count has not moved: Scan.PDF was rendered without a conversion, and its extension was
    // recognised in capitals.
    EXPECT_EQ(office->Appels.size(), 2u);
    office->Erreur = QStringLiteral("refus");
    EXPECT_THROW(CopierFeuilleExcelEnImage(classeur, false), EOffice);
    // Checked last so that it covers the failing conversion too.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("à garder"));
}

} // namespace
