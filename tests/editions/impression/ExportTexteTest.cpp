// The text export of reports: the reading order of a page's texts with its tolerance of 6
// pixels, the quoted fields with ";", the replaced characters, Windows-1252 with CR LF, empty
// pages, several pages, a whole report exported through the engine, and file errors.
#include "FixtureImpression.h"

#include "editions/impression/U_ExportTexte.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "platform/rendu/Dessin.h"
#include "tests/support/Dossiers.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct Texte {
    double x, y;
    QString texte;
};

struct CasExport {
    const char* nom;
    QList<QList<Texte>> pages;
    QByteArray attendu;
};

class ExportTexte : public ::testing::TestWithParam<CasExport> {};

TEST_P(ExportTexte, EcritLesPagesDansLOrdreDeLecture) {
    const CasExport& c = GetParam();
    test::DossierTemporaire dossier;
    // The file is rewritten from empty.
    const QString fichier = dossier.ecrire(u"export.txt"_s, QByteArray(500, 'x'));
    TTexteExportFilter filtre(fichier);
    filtre.Start(378, 378, QFont());
    for (const QList<Texte>& page : c.pages) {
        filtre.NewPage();
        for (const Texte& t : page)
            filtre.TextOut(t.x, t.y, QFont(), Qt::white, Qt::AlignLeft, t.texte);
        filtre.EndPage();
    }
    filtre.Finish();
    EXPECT_EQ(test::lireFichier(fichier), c.attendu);
    EXPECT_EQ(filtre.NbPages, c.pages.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ExportTexte,
    ::testing::Values(
        // A and B differ by less than 6: one line, A first; C 17 lower: the next line.
        CasExport{"LigneParTolerance",
                  {{{50, 100, u"B"_s}, {10, 103, u"A"_s}, {10, 120, u"C"_s}}},
                  "\"A\";\"B\";\r\n\"C\";\r\n"},
        // Exactly 6 apart: the lower text on the left is read first and the other follows it on
        // its line; the higher text on the left is read first and the lower one starts a line.
        CasExport{"SixPlusBasAGauche", {{{50, 100, u"B"_s}, {10, 106, u"A"_s}}}, "\"A\";\"B\";\r\n"},
        CasExport{"SixPlusBasADroite", {{{10, 100, u"A"_s}, {50, 106, u"B"_s}}}, "\"A\";\r\n\"B\";\r\n"},
        // Top to bottom, whatever the drawing order.
        CasExport{"DeHautEnBas",
                  {{{10, 300, u"bas"_s}, {10, 10, u"haut"_s}, {10, 150, u"milieu"_s}}},
                  "\"haut\";\r\n\"milieu\";\r\n\"bas\";\r\n"},
        // ";", non-breaking spaces and "ÿ" become blanks; quotes stay; Windows-1252, "?" outside it.
        CasExport{"Caracteres",
                  {{{10, 10, u"1;2;3"_s},
                    {60, 10, u"a\u00A0b"_s},
                    {90, 10, u"\u00FFy"_s},
                    {120, 10, u"dit \"oui\""_s},
                    {200, 10, u"é €Ω"_s}}},
                  "\"1 2 3\";\"a b\";\" y\";\"dit \"oui\"\";\"\xE9 \x80?\";\r\n"},
        CasExport{"PageVide", {{}}, "\r\n"},
        CasExport{"DeuxPages",
                  {{{10, 10, u"A"_s}, {10, 40, u"B"_s}}, {{10, 10, u"C"_s}}},
                  "\"A\";\r\n\"B\";\r\n\"C\";\r\n"},
        CasExport{"AucunePage", {}, ""}),
    [](const ::testing::TestParamInfo<CasExport>& i) { return std::string(i.param.nom); });

TEST(ExportTexteEtat, UnEtatEntierPasseParLeMoteur) {
    const auto precedente = DefinirMesureTexte(std::make_shared<MesureFixe>());
    QuickRep rapport;
    rapport.Page.PaperSize = Custom;
    rapport.Page.Width = 1000;
    rapport.Page.Length = 550; // room for 4 lines of 20 under a 40-pixel header
    TQRBand* entete = rapport.AjouterBande(rbPageHeader, u"QRBandEntete"_s);
    entete->Height = 40;
    auto* titre = entete->Ajouter<TQRLabel>(u"QRLabelTitre"_s);
    titre->SetCaption(u"Balance"_s);
    auto* date = entete->Ajouter<TQRLabel>(u"QRLabelDate"_s);
    date->SetCaption(u"31/12/2024"_s);
    date->Left = 200;
    date->Top = 3; // drawn on the title's line
    TQRStringsBand* lignes = rapport.AjouterStringsBand(u"QRStringsBand"_s);
    lignes->Height = 20;
    auto* compte = lignes->Ajouter<TQRExpr>(u"QRExprCompte"_s);
    compte->Expression = u"QRSTRINGSBAND"_s;
    auto* montant = lignes->Ajouter<TQRLabel>(u"QRLabelMontant"_s);
    montant->SetCaption(u"1 234,56"_s);
    montant->Left = 150;
    lignes->Items = QStringList{u"401;Fournisseurs"_s, u"411"_s, u"512"_s, u"601"_s, u"606"_s};

    test::DossierTemporaire dossier;
    TTexteExportFilter filtre(dossier.fichier(u"etat.txt"_s));
    rapport.ExportToFilter(filtre);
    DefinirMesureTexte(precedente);
    ASSERT_EQ(rapport.PageCount(), 2);
    EXPECT_EQ(
        test::lireFichier(filtre.FileName),
        QByteArray(
            "\"Balance\";\"31/12/2024\";\r\n\"401 Fournisseurs\";\"1 234,56\";\r\n\"411\";\"1 234,56\";\r\n"
            "\"512\";\"1 234,56\";\r\n\"601\";\"1 234,56\";\r\n"
            "\"Balance\";\"31/12/2024\";\r\n\"606\";\"1 234,56\";\r\n"));
}

TEST(ExportTexteEtat, UnFichierImpossibleAEcrireEstUneErreurDEntreeSortie) {
    test::DossierTemporaire dossier;
    TTexteExportFilter filtre(dossier.fichier(u"absent"_s) + u"/sous/etat.txt"_s);
    QDir().rmdir(dossier.fichier(u"absent"_s));
    QuickRep rapport;
    rapport.AjouterStringsBand(u"QRStringsBand"_s)->Items = QStringList{u"ligne"_s};
    EXPECT_THROW(rapport.ExportToFilter(filtre), EInOutError);
    EXPECT_EQ(rapport.PageCount(), 0);
}

} // namespace
