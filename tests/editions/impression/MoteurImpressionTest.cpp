// The print engine: its error messages, the printer's margins, the destinations (printer, PDF),
// rich text printed into a running job, the PDF files it writes (read back with qpdf), a job on a
// real CUPS queue, and the firm's PDF protection reaching the default PDF target.
#include "FixtureImpression.h"

#include "data/U_EnregistrementDonnees.h"
#include "editions/U_EnregistrementEditions.h"
#include "editions/impression/U_MoteurImpression.h"
#include "environment/configuration/U_ChargementEnvironnement.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "generateur/GenerateurCabinet.h"
#include "platform/CodePages.h"
#include "platform/Plateforme.h"
#include "tests/support/CommunsGeneres.h"
#include "tests/support/Dossiers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>
#include <gtest/gtest.h>

namespace {

// ---------------------------------------------------------------------------------------------
// Messages

struct CasMessage {
    // Given to the constructor and expected back unchanged from CodeErreur(), so callers can
    // branch on the code without parsing the message.
    TCodeErreur code;
    // UTF-8 bytes, as is attendu; both go through fromUtf8 because the messages hold accented
    // letters that a Latin-1 conversion would garble.
    const char* texte;
    // The complete message, compared for equality. Some codes drop the given text: ceRienAImprimer
    // with "x" expects a message without any "x".
    const char* attendu;
};

class MessageMoteur : public ::testing::TestWithParam<CasMessage> {};

// Builds the exception directly, without starting the engine. A code with a wording of its own
// puts the text in it: ceNumEtatIncorrect with "4" gives "Numéro d'état incorrect (4)". ceOk and
// ceRubriqueNonTrouvee get the generic sentence with their number, and the text is lost.
TEST_P(MessageMoteur, TexteDuCodeAutourDuTexteDonne) {
    const CasMessage& c = GetParam();
    const EMoteurImpression e(c.code, QString::fromUtf8(c.texte));
    EXPECT_EQ(e.Message(), QString::fromUtf8(c.attendu));
    EXPECT_EQ(e.CodeErreur(), c.code);
}

// The rows given "x" are the codes whose message ignores the text, so an "x" appearing there would
// fail the comparison. The two generic rows also pin the numeric values 0 and 7 of their codes.
INSTANTIATE_TEST_SUITE_P(
    Codes, MessageMoteur,
    ::testing::Values(CasMessage{ceOk, "bilan.cde", "Erreur du moteur d'édition CDE. Code n°0"},
                      CasMessage{ceRubriqueNonTrouvee, "R12", "Erreur du moteur d'édition CDE. Code n°7"},
                      CasMessage{ceMauvaisFormat, "bilan.cde", "Format de fichier incorrect (bilan.cde) !"},
                      CasMessage{ceFichierEndommage, "b", "Fichier endommagé (b) !"},
                      CasMessage{ceErreurFormatCommentaires, "x",
                                 "Erreur le fichier doit comporter une zone de commentaires !"},
                      CasMessage{ceRienAImprimer, "x", "Erreur: rien à imprimer !"},
                      CasMessage{ceNumEtatIncorrect, "4", "Numéro d'état incorrect (4)"},
                      CasMessage{ceErreurBDD, "x", "La source de donnée n'est pas spécifiée !"},
                      CasMessage{ceDecompressionImpossible, "z", "Décompression du fichier impossible (z)"},
                      CasMessage{ceQRNonMultiThread, "x",
                                 "La génération d'un état QR en multithread est impossible !"},
                      // A "%" of the text stays as it is.
                      CasMessage{ceAutreErreur, "100 %1 %", "Erreur du moteur d'impression (100 %1 %) !"}));

// ---------------------------------------------------------------------------------------------
// Margins

struct CasMarges {
    // Becomes the suffix of the test name, so it must be unique in the suite and made of letters,
    // digits or underscores.
    const char* nom;
    // In the order of the rows: sheet width and height, left and top offsets, horizontal and
    // vertical resolution, printable width and height. The right and bottom borders are what
    // remains: 4961 - 47 - 4867 = 47.
    TGeometrieImpression geometrie;
    QRect page; // Left, Top, Right, Bottom
};

class MargesImprimante : public ::testing::TestWithParam<CasMarges> {};

// The page is measured from the corner of the printable area, so each margin is 6 mm less the
// border the printer already imposes, and 0 when that border is wider. In the asymmetric row the
// bottom border is 7016 - 6992 = 24 pixels, leaving 142 - 24 = 118 to add.
TEST_P(MargesImprimante, SixMillimetresDeChaqueBord) {
    const CasMarges& c = GetParam();
    const TInfosMargesImp m = CalculerMargesImp(c.geometrie);
    EXPECT_EQ(m.Page.left(), c.page.left());
    EXPECT_EQ(m.Page.top(), c.page.top());
    EXPECT_EQ(m.Page.right(), c.page.right());
    EXPECT_EQ(m.Page.bottom(), c.page.bottom());
    // Plain difference of the edges, one less than QRect::width(), which counts both end pixels.
    // For the 2 mm border: 4772 - 95 = 4677.
    EXPECT_EQ(m.Largeur, c.page.right() - c.page.left());
    EXPECT_EQ(m.Hauteur, c.page.bottom() - c.page.top());
}

// 600 pixels per inch: 6 mm = 142 pixels, 2 mm = 47, 4 mm = 95, 8 mm = 189.
INSTANTIATE_TEST_SUITE_P(Bords, MargesImprimante,
                         ::testing::Values(
                             // A 2 mm border on every side: 4 mm more on each.
                             CasMarges{"Bord2mm",
                                       {4961, 7016, 47, 47, 600, 600, 4867, 6922},
                                       QRect(QPoint(95, 95), QPoint(4867 - 95, 6922 - 95))},
                             // An 8 mm border: nothing more.
                             CasMarges{"Bord8mm",
                                       {4961, 7016, 189, 189, 600, 600, 4583, 6638},
                                       QRect(QPoint(0, 0), QPoint(4583, 6638))},
                             // No border: the whole 6 mm.
                             CasMarges{"SansBord",
                                       {4961, 7016, 0, 0, 600, 600, 4961, 7016},
                                       QRect(QPoint(142, 142), QPoint(4961 - 142, 7016 - 142))},
                             // Asymmetric: 2 mm left, none at the top, 8 mm right, 1 mm at the bottom.
                             CasMarges{"Asymetrique",
                                       {4961, 7016, 47, 0, 600, 600, 4961 - 47 - 189, 7016 - 24},
                                       QRect(QPoint(95, 142), QPoint(4961 - 47 - 189, 7016 - 24 - 118))},
                             // Each axis with its own resolution (300 down: 6 mm = 71 pixels).
                             CasMarges{"Resolutions",
                                       {4961, 3508, 47, 12, 600, 300, 4867, 3484},
                                       QRect(QPoint(95, 59), QPoint(4867 - 95, 3484 - 59))}),
                         [](const ::testing::TestParamInfo<CasMarges>& i) {
                             // Names each case after its row instead of its index, so a failure
                             // tells which border is wrong.
                             return std::string(i.param.nom);
                         });

// ---------------------------------------------------------------------------------------------
// The unit started over a recording printer, its PDF outputs in a private folder.

class Impression : public ::testing::Test {
protected:
    // The error file is opened before the engine starts, and the globals are saved before they are
    // overwritten, since TearDown puts back the saved values.
    void SetUp() override {
        // Leaves the program path alone on the command line, so that a switch of the test runner
        // or of another test cannot change the PDF output.
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("impression.rpt"), true));
        repTemp = RepTempSysteme;
        motDePasse = MotDePassePDF;
        // The slash is part of the value: file names are appended to it directly. The default PDF
        // target is then expected at defaut.pdf in this folder.
        RepTempSysteme = dossier.chemin() + QLatin1Char('/');
        // Without this, a password left by another test would encrypt the files that are expected
        // to be plain.
        MotDePassePDF.clear();
        // The recording device takes the place of a real printer, so these tests need no CUPS. It
        // shares the journal, which stays readable after the engine has destroyed the device.
        DemarrerImpression(std::make_unique<TPeripheriqueEnregistreur>(journal));
    }
    // Undoes SetUp with the engine first, while the error file is still open and the temporary
    // folder setting still valid. A test that stops the engine itself has to start it again, so
    // that this stop has its start.
    void TearDown() override {
        ArreterImpression();
        FermerFichierErreurs();
        RepTempSysteme = repTemp;
        MotDePassePDF = motDePasse;
        // Drops the switches a test added, such as /COMPRESSPDF-.
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
    }
    // Reads the file again at each call, so it reflects the lines written so far. The file is in
    // the ANSI code page and must be converted before a comparison with accented text.
    QString log() const { return AnsiVersUnicode(test::lireFichier(NomFichierErreurs())); }

    // Built before SetUp and destroyed after TearDown, so the folder outlives the engine that
    // writes in it.
    test::DossierTemporaire dossier;
    std::shared_ptr<QStringList> journal = std::make_shared<QStringList>();
    // Values of the two globals before the test, put back by TearDown.
    QString repTemp, motDePasse;
};

// Starts and stops are counted: SetUp starts once, the nested start adds one, and its stop gives
// back just that one. The objects go at the stop that matches the first start.
TEST_F(Impression, DemarrageInstalleImprimanteEtWrapperPuisRemetLesPrecedents) {
    // Both sides are converted to the same base type before their addresses are compared, so the
    // check is about identity and not about equal content.
    EXPECT_EQ(&ImprimanteCourante(), static_cast<TImprimanteSysteme*>(&Imprimante()));
    EXPECT_EQ(&WrapperImpression(), static_cast<TWPPrinterWrapper*>(&SpecialPrinterWrapper()));
    // A null argument selects the default target; a target given by the caller comes back as it
    // is, as the next check shows.
    EXPECT_EQ(ImprimantePDF(nullptr).Filename, dossier.chemin() + QStringLiteral("/defaut.pdf"));
    TWPPDFPrinterOrientable propre;
    EXPECT_EQ(&ImprimantePDF(&propre), &propre);
    // A second start-up changes nothing; the matching shut-down keeps the objects.
    TImprimante* imprimante = &Imprimante();
    // Called without a device: since the engine already runs, the recording one must stay in
    // place.
    DemarrerImpression();
    ArreterImpression();
    EXPECT_EQ(&Imprimante(), imprimante);

    // This stop matches the start made in SetUp, so it really uninstalls the engine.
    ArreterImpression();
    // The platform's own object is back (made on first use: asking for it would reach CUPS).
    EXPECT_EQ(DefinirImprimanteCourante(nullptr), nullptr);
    // The password hook of the PDF layer has to be emptied too, otherwise a later password change
    // would call into a stopped engine.
    EXPECT_FALSE(CrochetsPDF().MotDePasseChange);
    // Once stopped, the accessor throws instead of creating a printer on demand.
    EXPECT_THROW(Imprimante(), EMoteurImpression);
    // Gives the stop in TearDown its matching start.
    DemarrerImpression(std::make_unique<TPeripheriqueEnregistreur>(journal));
}

// Every pair of refused destination and routine is tried. The expected text is nested: the inner
// sentence with the destination number is itself the text of a ceAutreErreur message, hence the
// doubled " !) !" at the end.
TEST_F(Impression, DestinationsRefuseesAvecLeurNumero) {
    for (TDestinationImpression d : {diFichiers, diFenModif, diEMF}) {
        const QString attendu =
            QStringLiteral(
                "Erreur du moteur d'impression (La destination d'impression n'est pas correcte (%1) !) !")
                .arg(int(d));
        // Each routine is called cold, without a job begun, so the refusal must come from the
        // destination and not from the state of the printer.
        for (int routine = 0; routine < 3; ++routine) {
            try {
                if (routine == 0)
                    DebutImpression(d, Portrait, QStringLiteral("Etat"), nullptr);
                else if (routine == 1)
                    NouvellePageImpression(d, nullptr);
                else
                    FinImpression(d, nullptr);
                // Reached when nothing was thrown. ADD_FAILURE does not leave the test, so the
                // remaining pairs are still tried.
                ADD_FAILURE() << "destination " << int(d) << " accepted by routine " << routine;
            } catch (const EMoteurImpression& e) {
                EXPECT_EQ(e.CodeErreur(), ceAutreErreur);
                EXPECT_EQ(e.Message(), attendu);
            }
        }
    }
    // The destination is checked before the device is touched: nine refused calls leave no trace
    // in the journal.
    EXPECT_TRUE(journal->isEmpty());
}

// The first job is left unfinished on purpose. The second start must abort it, not end it, because
// ending it would print a document cut short.
TEST_F(Impression, ImprimanteAbandonneLeTravailEnCoursAvantDeCommencer) {
    DebutImpression(diImprimante, Portrait, QStringLiteral("Etat 1"), nullptr);
    NouvellePageImpression(diImprimante, nullptr);
    DebutImpression(diImprimante, Paysage, QStringLiteral("Etat 2"), nullptr);
    FinImpression(diImprimante, nullptr);
    // The whole sequence is compared, so a stray EndDoc for the first job or an Abort in the wrong
    // place fails. NewPage appears once because BeginDoc opens the first page itself.
    EXPECT_EQ(*journal, (QStringList{QStringLiteral("BeginDoc Portrait Etat 1"), QStringLiteral("NewPage"),
                                     QStringLiteral("Abort"), QStringLiteral("BeginDoc Paysage Etat 2"),
                                     QStringLiteral("EndDoc")}));
    EXPECT_EQ(Imprimante().Title(), QStringLiteral("Etat 2"));
    // The margins of the landscape page (the recording printer's 2 mm border on each side).
    EXPECT_EQ(Imprimante().InfosMargesImp().Page, QRect(QPoint(95, 95), QPoint(6922 - 95, 4867 - 95)));
}

// Covers the two ways of printing rich text: joining a job that is already running, which must
// stay open for whatever follows, and opening a job of its own.
TEST_F(Impression, TexteRicheDansUnTravailOuvertAjouteSesPagesSansLeFinir) {
    QTextDocument texte;
    QString html;
    // 400 paragraphs are far more than a sheet holds, so the page breaks are certain whatever font
    // is installed.
    for (int i = 1; i <= 400; ++i)
        html += QStringLiteral("<p>Ligne %1 de la note</p>").arg(i);
    texte.setHtml(html);

    DebutImpression(diImprimante, Portrait, QStringLiteral("Feuille"), nullptr);
    // The cast is unchecked; it holds because SetUp installed this device type.
    const auto& peripherique = static_cast<const TPeripheriqueEnregistreur&>(Imprimante().Peripherique());
    ImprimerTexteRiche(texte, WrapperImpression());
    const int pages = peripherique.pages();
    EXPECT_GT(pages, 1);
    EXPECT_TRUE(Imprimante().Printing());
    // The first page comes from BeginDoc and the others from NewPage: five pages would give four
    // entries.
    EXPECT_EQ(journal->count(QStringLiteral("NewPage")), pages - 1);
    EXPECT_FALSE(journal->contains(QStringLiteral("EndDoc")));
    FinImpression(diImprimante, nullptr);
    EXPECT_EQ(journal->last(), QStringLiteral("EndDoc"));

    // Without a running job the wrapper opens its own and ends it.
    journal->clear();
    // The wrapper's own job has no title argument, so it takes the one set on the printer, as the
    // BeginDoc entry below shows.
    Imprimante().SetTitle(QStringLiteral("Note"));
    ImprimerTexteRiche(texte, WrapperImpression());
    EXPECT_EQ(journal->first(), QStringLiteral("BeginDoc Portrait Note"));
    EXPECT_EQ(journal->last(), QStringLiteral("EndDoc"));
    EXPECT_FALSE(Imprimante().Printing());
}

// Both corners move by the same 20 pixels, (5,7) to (25,27) and (105,57) to (125,77), so the size
// is kept. Removing the offset must give back the source exactly.
TEST(DecalageConception, VingtPixelsSurLesDeuxAxes) {
    const QRect source(QPoint(5, 7), QPoint(105, 57));
    QRect conception, retour;
    AjouterDecalageConception(source, conception);
    EXPECT_EQ(conception, QRect(QPoint(25, 27), QPoint(125, 77)));
    RetirerDecalageConception(conception, retour);
    EXPECT_EQ(retour, source);
}

// ---------------------------------------------------------------------------------------------
// PDF outputs

#define EXIGER_QPDF()                                                                                        \
    do {                                                                                                     \
        if (!QpdfDisponible())                                                                               \
            GTEST_SKIP() << "qpdf absent";                                                                   \
    } while (0)

// Needs a page already open. ASSERT_NE demands a function returning void and leaves this helper
// alone, not the test that called it.
void Ecrire(TWPPDFPrinterOrientable& pdf, const QString& texte) {
    ASSERT_NE(pdf.Canvas(), nullptr);
    pdf.Canvas()->drawText(40, 60, texte);
}

// Follows one document through the default target. A bookmark points at the page open when it is
// created, while an orientation applies to the next page opened, so the order of the calls decides
// the result.
TEST_F(Impression, PDFPagesDesDeuxOrientationsSignetsEtLigneDuJournal) {
    EXIGER_QPDF();
    TWPPDFPrinterOrientable& pdf = ImprimantePDF(nullptr);
    DebutImpression(diPDF, Portrait, QStringLiteral("Etat"), nullptr);
    EXPECT_EQ(pdf.Marge(), 23);
    pdf.CreerSignet(QStringLiteral("Bilan"));
    Ecrire(pdf, QStringLiteral("Page 1"));
    // Set before the new page is asked for; page 1, already open, keeps its portrait size.
    pdf.SetOrientation(Paysage);
    NouvellePageImpression(diPDF, nullptr);
    // The landscape width is the portrait height, 1124, which proves that the new orientation was
    // taken up.
    EXPECT_EQ(pdf.LargeurPageEnCours(), 1124);
    pdf.CreerSignet(QStringLiteral("Compte de résultat"));
    Ecrire(pdf, QStringLiteral("Page 2"));
    pdf.SetOrientation(Portrait);
    NouvellePageImpression(diPDF, nullptr);
    Ecrire(pdf, QStringLiteral("Page 3"));
    FinImpression(diPDF, nullptr);
    EXPECT_FALSE(pdf.Printing());

    const QString fichier = dossier.chemin() + QStringLiteral("/defaut.pdf");
    const TPdfLu lu = LirePDF(fichier);
    ASSERT_TRUE(lu.lu);
    EXPECT_EQ(lu.pages, (QList<QSize>{QSize(794, 1124), QSize(1124, 794), QSize(794, 1124)}));
    EXPECT_EQ(lu.sommaire, (QStringList{QStringLiteral("Bilan"), QStringLiteral("Compte de résultat")}));
    // The third page has no bookmark, so the outline stops at page 2.
    EXPECT_EQ(lu.pagesSommaire, (QList<int>{1, 2}));
    EXPECT_EQ(lu.modePage, QStringLiteral("/UseOutlines"));
    EXPECT_EQ(lu.producteur, QStringLiteral("Ombrisel"));
    // Streams are compressed when no switch says otherwise.
    EXPECT_TRUE(lu.fluxFlate);
    EXPECT_TRUE(lu.chiffrement.contains(QStringLiteral("not encrypted"))) << lu.chiffrement.toStdString();
    // The log must name the full path of the finished file.
    EXPECT_TRUE(log().contains(QStringLiteral("Génération du PDF terminée : \"%1\"").arg(fichier)))
        << log().toStdString();
    // Nothing but the file is left in the folder.
    EXPECT_EQ(QDir(dossier.chemin()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("defaut.pdf"), QStringLiteral("impression.rpt")}));
}

// Prints the same page without and then with the switch, and looks for a flate-encoded stream in
// each file. The second pass writes over the file of the first.
TEST_F(Impression, PDFSansCompressionAvecLeCommutateur) {
    EXIGER_QPDF();
    for (const bool commutateur : {false, true}) {
        // The switch is on the command line before the target is built and its document started.
        CollecterLigneDeCommande(commutateur ? QStringList{QStringLiteral("/COMPRESSPDF-")} : QStringList{});
        TWPPDFPrinterOrientable pdf;
        pdf.Filename = dossier.fichier(QStringLiteral("compression.pdf"));
        DebutImpression(diPDF, Portrait, QStringLiteral("Etat"), &pdf);
        Ecrire(pdf, QStringLiteral("Texte de la page"));
        FinImpression(diPDF, &pdf);
        const TPdfLu lu = LirePDF(pdf.Filename);
        ASSERT_TRUE(lu.lu);
        EXPECT_EQ(lu.fluxFlate, !commutateur) << "switch " << commutateur;
    }
}

// The password comes from the global setting, not from the target. The file must be encrypted and
// still open without a password, since an owner password restricts use but not reading.
TEST_F(Impression, PDFChiffreParLeMotDePasseProprietaireSansMotDePasseUtilisateur) {
    EXIGER_QPDF();
    // Set before the target is built, because this test gives the target no password itself.
    MotDePassePDF = QStringLiteral("Proprio-42");
    TWPPDFPrinterOrientable pdf;
    pdf.Filename = dossier.fichier(QStringLiteral("protege.pdf"));
    DebutImpression(diPDF, Portrait, QStringLiteral("Etat"), &pdf);
    pdf.CreerSignet(QStringLiteral("Annexe"));
    Ecrire(pdf, QStringLiteral("Confidentiel"));
    FinImpression(diPDF, &pdf);
    const TPdfLu lu = LirePDF(pdf.Filename);
    ASSERT_TRUE(lu.lu);
    EXPECT_TRUE(lu.chiffrement.contains(QStringLiteral("AESv2"))) << lu.chiffrement.toStdString();
    // Checked without a password: exit code 0 shows that none is asked to open the file.
    EXPECT_EQ(VerifierPDF(pdf.Filename), 0);
    // The outline has to survive the encryption.
    EXPECT_EQ(lu.sommaire, QStringList{QStringLiteral("Annexe")});
    // The log is a plain file, so the password must not be copied into it.
    EXPECT_FALSE(log().contains(MotDePassePDF));
}

// ---------------------------------------------------------------------------------------------
// Finishing options of the PDF target

struct CasFinition {
    // Suffix of the test name, with the same limits as in the margin cases.
    const char* nom;
    TChiffrementPDF chiffrement;
    // Wins over the encryption and the passwords when true.
    bool pdfa;
    // Password asked on opening; empty means none. It is also the one given to qpdf to read the
    // result.
    const char* utilisateur;
    const char* attendu; // in qpdf's report of the encryption
    // Whether "qpdf --check" without a password must return 0.
    bool ouvreSansMotDePasse;
};

// Needs no engine: the tests drive a PDF target directly, with options set on it rather than taken
// from the globals.
class FinitionPDF : public ::testing::TestWithParam<CasFinition> {
protected:
    test::DossierTemporaire dossier;
};

// The owner password is set in each case, so the differences come from the cipher, the archive
// mode and the user password.
TEST_P(FinitionPDF, ChiffrementSelonLesOptions) {
    EXIGER_QPDF();
    const CasFinition& c = GetParam();
    TWPPDFPrinter pdf;
    pdf.Filename = dossier.fichier(QStringLiteral("finition.pdf"));
    pdf.Options.MotDePasseProprietaire = QStringLiteral("proprietaire");
    pdf.Options.MotDePasseUtilisateur = QString::fromUtf8(c.utilisateur);
    pdf.Options.Chiffrement = c.chiffrement;
    pdf.Options.ModePDFA = c.pdfa;
    // The target's own sequence: options first, then BeginDoc, StartPage before the canvas is
    // used, and EndDoc, after which the file is read.
    pdf.BeginDoc();
    pdf.StartPage(794, 1123, 96, 96);
    pdf.Canvas()->drawText(20, 20, QStringLiteral("Texte"));
    pdf.EndDoc();
    // Read with the user password so that the protected file can be inspected as well.
    const TPdfLu lu = LirePDF(pdf.Filename, QString::fromUtf8(c.utilisateur));
    ASSERT_TRUE(lu.lu);
    EXPECT_TRUE(lu.chiffrement.contains(QString::fromUtf8(c.attendu))) << lu.chiffrement.toStdString();
    EXPECT_EQ(VerifierPDF(pdf.Filename) == 0, c.ouvreSansMotDePasse);
    // Also runs for the archive case, where giving a password to an unencrypted file must do no
    // harm.
    if (!QString::fromUtf8(c.utilisateur).isEmpty()) {
        EXPECT_EQ(VerifierPDF(pdf.Filename, QString::fromUtf8(c.utilisateur)), 0);
    }
}

// The third row differs from the second by the user password alone, which turns the opening
// without a password into a failure.
INSTANTIATE_TEST_SUITE_P(
    Options, FinitionPDF,
    ::testing::Values(CasFinition{"AES128", TChiffrementPDF::AES128, false, "", "AESv2", true},
                      CasFinition{"AES256", TChiffrementPDF::AES256, false, "", "AESv3", true},
                      CasFinition{"UtilisateurExige", TChiffrementPDF::AES256, false, "lecteur", "AESv3",
                                  false},
                      // An archive file is never encrypted.
                      CasFinition{"PDFA", TChiffrementPDF::AES128, true, "lecteur", "not encrypted", true}),
    [](const ::testing::TestParamInfo<CasFinition>& i) { return std::string(i.param.nom); });

// The target already holds a document, and the source is not a PDF. The finishing step must report
// the failure and leave the old content in place instead of a half-written file.
TEST(FinitionPDFEchec, LaCibleResteIntacteEtLErreurNommeLeFichier) {
    test::DossierTemporaire dossier;
    const QString cible = dossier.ecrire(QStringLiteral("etat.pdf"), "ancien contenu");
    const QString source = dossier.ecrire(QStringLiteral("abime.pdf"), "ceci n'est pas un PDF");
    try {
        FinaliserPDF(source, cible, {});
        ADD_FAILURE() << "a damaged source was accepted";
    } catch (const Exception& e) {
        // The message names the target, the file the user asked for, not the intermediate source.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("etat.pdf"))) << e.what();
    }
    EXPECT_EQ(test::lireFichier(cible), QByteArray("ancien contenu"));
    // Two files: the old target and the bad source. Hidden files are counted too, so a leftover
    // temporary file with a leading dot would show.
    EXPECT_EQ(QDir(dossier.chemin()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // A folder that does not exist: the document does not start.
    TWPPDFPrinter pdf;
    pdf.Filename = dossier.fichier(QStringLiteral("absent")) + QStringLiteral("/x/etat.pdf");
    // Makes sure no empty folder of that name exists; rmdir returns false when there is none.
    QDir().rmdir(dossier.fichier(QStringLiteral("absent")));
    // The error has to come at the start, before pages are drawn for nothing, and must not leave
    // the target in a printing state.
    EXPECT_THROW(pdf.BeginDoc(), Exception);
    EXPECT_FALSE(pdf.Printing());
}

// ---------------------------------------------------------------------------------------------
// A real CUPS queue

TEST(ImprimanteCups, UnTravailArriveAvecSesPagesEtLeTravailAbandonneNePartPas) {
    EXIGER_QPDF();
    // Declared before the printer, so that CUPS_SERVER points at the private server when the
    // queues are listed, and the server outlives the printer.
    ServeurCups cups;
    if (!cups.erreur().isEmpty())
        GTEST_SKIP() << cups.erreur().toStdString();
    TImprimante imprimante;
    ASSERT_TRUE(imprimante.Printers().contains(QStringLiteral("ombrisel")))
        << imprimante.Printers().join(u',').toStdString();
    imprimante.SetPrinter(QStringLiteral("ombrisel"));
    QString device, driver, port;
    imprimante.GetPrinter(device, driver, port);
    EXPECT_EQ(device, QStringLiteral("ombrisel"));
    // A job left running is abandoned by the next one.
    imprimante.BeginDoc(Paysage, QStringLiteral("Brouillon"));
    // Draws on the draft so that the abandoned job really has content that could have been sent.
    imprimante.Canvas()->drawText(100, 100, QStringLiteral("Brouillon"));
    imprimante.BeginDoc(Portrait, QStringLiteral("Balance"));
    EXPECT_GT(imprimante.InfosMargesImp().Largeur, 0);
    imprimante.Canvas()->drawText(100, 100, QStringLiteral("Page 1"));
    imprimante.NewPage();
    imprimante.Canvas()->drawText(100, 100, QStringLiteral("Page 2"));
    imprimante.EndDoc();
    // The draft must not use up a number: the first file to arrive is the finished job.
    const QByteArray sortie = cups.attendreSortie(1);
    ASSERT_FALSE(sortie.isEmpty()) << "no job arrived: " << cups.journal().toStdString();
    test::DossierTemporaire dossier;
    // qpdf reads files, so the bytes received by the queue are written to one first.
    const TPdfLu lu = LirePDF(dossier.ecrire(QStringLiteral("travail.pdf"), sortie));
    // Fatal when wrong, because the next line indexes the first page.
    ASSERT_EQ(lu.pages.size(), 2);
    EXPECT_LT(lu.pages[0].width(), lu.pages[0].height()); // the portrait job, not the landscape draft
    // A success here waits out the whole delay, hence one second instead of the default twenty.
    EXPECT_TRUE(cups.attendreSortie(2, 1000).isEmpty()) << "the abandoned job was printed";
}

// ---------------------------------------------------------------------------------------------
// The firm's PDF protection, from the commons opening to the default PDF target

class ProtectionCabinet : public Impression, public ::testing::WithParamInterface<bool> {
protected:
    // The base comes first, since the data layer is registered over a running engine. The context
    // is copied because opening the commons changes it.
    void SetUp() override {
        Impression::SetUp();
        EnregistrerCoucheDonnees();
        contexte = ContexteGestion();
    }
    // Releases the commons and the settings before the base stops the engine, in the reverse order
    // of SetUp.
    void TearDown() override {
        LibererDataModuleBDDCommun();
        ViderReglagesEnvironnement();
        ContexteGestion() = contexte;
        AnnulerFinApplication();
        Impression::TearDown();
    }
    TContexteGestion contexte;
};

// Run for both values. The encryption of the printed file must follow the generated firm's
// setting, not what the target held before the opening.
TEST_P(ProtectionCabinet, LeCibleParDefautSuitLeCabinet) {
    EXIGER_QPDF();
    const bool proteger = GetParam();
    generateur::TOptionsCabinet options;
    options.racine = dossier.fichier(QStringLiteral("cabinet"));
    options.nbDossiers = 1;
    options.protegerPdf = proteger;
    // No password is given to the generator, yet the protected case still expects an encrypted
    // file.
    options.motDePassePdf.clear();
    const generateur::TCabinetGenere c = generateur::GenererCabinet(options);
    // The target starts with the opposite protection: only the opening can give it the right one.
    ImprimantePDF(nullptr).Options.MotDePasseProprietaire = proteger ? QString() : QStringLiteral("KTRW");

    // Added before the opening, so that the generated configuration is the one in force when the
    // commons are opened.
    AjouterParametre(QStringLiteral("/FICHIERCONFIG=") + c.fichierConfiguration);
    test::OuvrirCommunsGeneres(c, aCompta);

    DebutImpression(diPDF, Portrait, QStringLiteral("Etat"), nullptr);
    Ecrire(ImprimantePDF(nullptr), QStringLiteral("Lettre de mission"));
    FinImpression(diPDF, nullptr);
    const TPdfLu lu = LirePDF(ImprimantePDF(nullptr).Filename);
    ASSERT_TRUE(lu.lu);
    // Tested together with its opposite below, so a report that holds neither text, or both, fails
    // in either case.
    EXPECT_EQ(lu.chiffrement.contains(QStringLiteral("AESv2")), proteger) << lu.chiffrement.toStdString();
    EXPECT_EQ(lu.chiffrement.contains(QStringLiteral("not encrypted")), !proteger)
        << lu.chiffrement.toStdString();
}

INSTANTIATE_TEST_SUITE_P(CabProtegerPdf, ProtectionCabinet, ::testing::Bool());

} // namespace
