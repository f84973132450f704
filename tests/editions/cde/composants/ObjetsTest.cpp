// Comments (codes, missing file), pictures that cannot be found, charts and their series.
#include "FixtureComposants.h"
#include "editions/cde/U_BandesCDE.h"
#include "editions/cde/U_ObjetsCDE.h"
#include "editions/cde/U_UtilsCDE.h"
#include "platform/dataset/TMemDataSet.h"
#include "platform/rendu/Graphique.h"

#include <QtCore/QFile>
#include <QtGui/QTextDocument>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>

namespace {

using namespace test;

// Stands in for a report field with a known value: Evaluer is overridden to do nothing, so
// evaluation leaves the text given to the constructor in place.
class ChampValeur final : public TCChampDynamique {
public:
    ChampValeur(const QString& code, const QString& valeur) {
        Code = code;
        Valeur = valeur;
    }
    void Evaluer() override {}
};

TEST_F(ComposantsTest, CodesDesCommentaires) {
    TMemDataSet donnees;
    donnees.CreerChamp(QStringLiteral("TOTAL"), ftString, 20);
    donnees.CreerChamp(QStringLiteral("NOM"), ftString, 20);
    donnees.Open();
    donnees.AppendRecord({QStringLiteral("1234"), QStringLiteral("Dupont")});
    TCCommentaire c;
    c.Donnees = &donnees;
    QStringList valeursDemandees;
    // Answers each request with "v-" plus the code it received, and records that code, so the test
    // can tell values supplied here from those read in the dataset.
    c.SurCodeCommentaire = [&](TCChampDynamique* champ) {
        valeursDemandees << champ->Code;
        champ->Valeur = QStringLiteral("v-") + champ->Code;
    };
    const QString montant = FormaterValeur(QStringLiteral("1234"), tcMonnetaire);
    struct Cas {
        const char* code;
        QString attendu;
    };
    // With #R the value comes from the dataset column. M formats 1234 as an amount, and a further
    // D pads it on the left to 12 characters. An incomplete or unknown suffix, or #R on a column
    // that does not exist, gives #VALEUR.
    const QList<Cas> cas = {
        {"TOTAL#RMD", montant.rightJustified(12, u' ')},
        {"total#rm", montant},
        {"NOM#RA", QStringLiteral("Dupont")},
        {"client", QStringLiteral("v-CLIENT")},
        {"VILLE#DA", QStringLiteral("v-VILLE")},
        {"TOTAL#X", QStringLiteral("#VALEUR")},
        {"TOTAL#R", QStringLiteral("#VALEUR")},
        {"TOTAL#RQ", QStringLiteral("#VALEUR")},
        {"TOTAL#RMX", QStringLiteral("#VALEUR")},
        {"ABSENT#RA", QStringLiteral("#VALEUR")},
    };
    for (const Cas& x : cas)
        EXPECT_EQ(c.EvaluerCodeCommentaire(QString::fromUtf8(x.code)), x.attendu) << x.code;
    // The exact list shows that codes reach the callback in upper case and without their suffix
    // ("VILLE#DA" asks for VILLE), and that neither dataset columns nor refused codes reach it.
    EXPECT_EQ(valeursDemandees, QStringList({QStringLiteral("CLIENT"), QStringLiteral("VILLE")}));
    EXPECT_TRUE(donnees.Active());
}

TEST_F(ComposantsTest, CommentaireChargeRemplaceOuCree) {
    const QString rtf =
        QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Total : [TOTAL]\\par   \\par}");
    dossier.ecrire(QStringLiteral("com/Note.cmt"), rtf.toLatin1());
    TCCommentaire c;
    // The folder and the file name differ in case from what was written on disk, and the separator
    // is a backslash, yet the file must be found. No dataset is set here, so [TOTAL] gets its 42
    // from the callback.
    c.Chemin = dossier.chemin() + QStringLiteral("\\COM");
    c.Fichier = QStringLiteral("note.CMT");
    c.SurCodeCommentaire = [](TCChampDynamique* champ) { champ->Valeur = QStringLiteral("42"); };
    c.ChargerFichierRTF();
    // The blank paragraph that ends the RTF must be gone: the plain text stops right after 42.
    EXPECT_EQ(c.Document().toPlainText(), QStringLiteral("Total : 42"));

    TCCommentaire absent;
    absent.Chemin = dossier.chemin();
    absent.Fichier = QStringLiteral("nouveau.cmt");
    absent.ChargerFichierRTF();
    EXPECT_TRUE(absent.Document().isEmpty());
    // Loading a name that does not exist creates the file with the empty comment text, and the
    // document stays empty.
    EXPECT_EQ(lireFichier(dossier.fichier(QStringLiteral("nouveau.cmt"))), TexteCommentaireVide());
}

TEST_F(ComposantsTest, CommentaireImprimeSurPlusieursPages) {
    TCCommentaire c;
    c.SetBounds(0, 0, 300, 12 * 2 + 2 + 30); // room for three lines of 10 pixels
    c.SetContour(1);
    QString texte;
    // Keep the count below 10: the check at the end searches for "ligne 1", which would also match
    // inside "ligne 10".
    for (int i = 1; i <= 7; ++i)
        texte += QStringLiteral("ligne %1\n").arg(i);
    // Trimming removes the last line break, which would otherwise add an empty eighth paragraph.
    c.Document().setPlainText(texte.trimmed());
    QFont f;
    f.setPixelSize(10);
    c.Document().setDefaultFont(f);
    int pages = 0;
    // LgnDebut carries the position from one page to the next and returns to 0 when the text is
    // finished. It is also 0 before the first page, hence a do-while. The limit of 20 ends the
    // loop if the position never comes back to 0.
    do {
        imprimer(c);
        ++pages;
    } while (c.LgnDebut != 0 && pages < 20);
    EXPECT_EQ(c.LgnDebut, 0);
    EXPECT_GT(pages, 1);
    EXPECT_LT(pages, 20);
    QString imprime;
    // Traces from the successive pages accumulate in the device, so the joined text covers the
    // whole run. A count of exactly 1 per line shows that none is lost or printed twice at a page
    // break.
    for (const Trace& t : device.filtrer(Trace::Texte))
        imprime += t.texte;
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(imprime.count(QStringLiteral("ligne %1").arg(i)), 1) << i;
}

TEST_F(ComposantsTest, ImageIntrouvableJournaliseeEtNommee) {
    DefinirRepertoireImagesCDE(dossier.chemin());
    TCImage image;
    // The directory in the given path is dropped and the bare name is looked up in the pictures
    // folder, as the logged path shows. The caption with its question mark is then printed in
    // place of the picture.
    image.ChargerFichier(QStringLiteral("C:\\Images\\Logo.bmp"), true);
    EXPECT_EQ(image.Caption, QStringLiteral("Logo.bmp?"));
    EXPECT_TRUE(journal().contains(
        QStringLiteral("Fichier \"%1\" non trouvé !").arg(dossier.fichier(QStringLiteral("Logo.bmp")))));
    image.SetBounds(0, 0, 100, 50);
    imprimer(image);
    ASSERT_EQ(device.filtrer(Trace::Texte).size(), 1);
    EXPECT_EQ(device.filtrer(Trace::Texte)[0].texte, QStringLiteral("Logo.bmp?"));
    // Without this reset, the caption printed just before would still be in the traces and hide
    // the result for diNeant.
    device.moteur.traces.clear();
    imprimer(image, diNeant);
    EXPECT_TRUE(device.moteur.traces.isEmpty());

    // Found without regard to case in the pictures folder.
    QImage png(4, 3, QImage::Format_RGB32);
    png.fill(Qt::red);
    ASSERT_TRUE(png.save(dossier.fichier(QStringLiteral("logo.png"))));
    image.ChargerFichier(QStringLiteral("C:\\Autre\\LOGO.PNG"), true);
    EXPECT_EQ(image.Caption, QString());
    // The bounds set earlier to 100 by 50 are replaced by the size of the loaded picture.
    EXPECT_EQ(image.BoundsRect().size(), QSize(4, 3));
    // The folder and the picture list are reached through free functions, not through the image,
    // so they are put back to empty for the tests that follow.
    DefinirRepertoireImagesCDE(QString());
    ListeImages().ToutSupprimer();
}

TEST_F(ComposantsTest, GraphiqueSeriesEtValeurs) {
    TListeComposants liste;
    ChampValeur ca(QStringLiteral("CA"), QStringLiteral("1 250,5")),
        marge(QStringLiteral("MARGE"), QStringLiteral("abc"));
    liste.Ajoute(&ca);
    liste.Ajoute(&marge);
    TCChart chart;
    chart.ListeComposants = &liste;
    // Elements are separated by a backslash, each a label and a quoted code. The three cover a
    // convertible value, a text that is no number and a code missing from the list.
    const QString elements = QStringLiteral("Chiffre=\"CA\"\\Marge=\"MARGE\"\\Autre=\"ABSENT\"");
    chart.AjouterSerie({QStringLiteral("Ventes"), 0, QStringLiteral("V"), 0xFF, elements});
    chart.AjouterSerie({QStringLiteral("Parts"), 1, QString(), 0xFF0000, elements});
    EXPECT_EQ(chart.NbSeries(), 2);
    // Series are numbered from 1, so the second one gives 2. The search respects case and returns
    // -1 when nothing matches.
    EXPECT_EQ(chart.RechercherSerie(QStringLiteral("Parts")), 2);
    EXPECT_EQ(chart.RechercherSerie(QStringLiteral("parts")), -1);
    const TGraphique& g = chart.Graphique();
    ASSERT_EQ(g.Series.size(), 2);
    EXPECT_TRUE(g.Series[0].Marques);
    EXPECT_FALSE(g.Series[0].Couleur.isValid()); // bars keep the palette
    // The stored colour has red in its low byte: 0xFF0000 is therefore pure blue.
    EXPECT_EQ(g.Series[1].Couleur, QColor(0, 0, 0xFF));
    ASSERT_EQ(g.Series[0].Points.size(), 3);
    EXPECT_EQ(g.Series[0].Points[0].Libelle, QStringLiteral("Chiffre"));
    // The space is read as a thousands separator and the comma as the decimal one. The two other
    // elements keep their points with value 0, so positions still match the labels.
    EXPECT_DOUBLE_EQ(g.Series[0].Points[0].Valeur, 1250.5);
    EXPECT_DOUBLE_EQ(g.Series[0].Points[1].Valeur, 0);
    EXPECT_DOUBLE_EQ(g.Series[0].Points[2].Valeur, 0);
    EXPECT_TRUE(journal().contains(QStringLiteral("Rubrique MARGE non convertible pour le graphique")));

    chart.EffacerSerie(1);
    // Erasing renumbers the rest: "Parts" was series 2 and is now series 1.
    EXPECT_EQ(chart.LSeries(1).NomSerie, QStringLiteral("Parts"));
    TCSerie s = chart.LSeries(1);
    s.TypeSerie = 3;
    try {
        chart.ESeries(1, s);
        ADD_FAILURE();
    } catch (const EMoteurImpression& e) {
        EXPECT_EQ(e.CodeErreur(), ceAutreErreur);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Type de série graphique non correct !")));
    }

    // The series text is kept to 4,096 bytes.
    chart.SetSeries(QByteArray(5000, 'x'));
    EXPECT_EQ(chart.Series().size(), TailleSeriesChart);

    // Taking a band takes its components.
    TCBande bande;
    bande.ComposantsEnfants().Ajoute(&ca);
    TCChart autre;
    autre.AjouterSerie({QStringLiteral("Ventes"), 2, QString(), 0, QStringLiteral("Chiffre=\"CA\"")});
    // No component list is set, so the series has no points yet. SetBandeMere must rebuild the
    // points of series already added, not just those added later.
    EXPECT_TRUE(autre.Graphique().Series[0].Points.isEmpty());
    autre.SetBandeMere(&bande);
    EXPECT_DOUBLE_EQ(autre.Graphique().Series[0].Points.value(0).Valeur, 1250.5);
}

TEST_F(ComposantsTest, BoutonAttacheALaFenetre) {
    QWidget fenetre;
    TCBouton b;
    b.SetBounds(30, 40, 75, 25);
    int clics = 0;
    // The comparison adds 1 only when the handler receives this very button, so the count checks
    // the sender as well as the click.
    b.SurClick = [&](TCBouton* x) { clics += x == &b; };
    EXPECT_EQ(b.BitBtn(), nullptr);
    b.AttacherFenetre(&fenetre);
    ASSERT_NE(b.BitBtn(), nullptr);
    EXPECT_EQ(b.BitBtn()->geometry(), QRect(30, 40, 75, 25));
    b.BitBtn()->click();
    EXPECT_EQ(clics, 1);
    b.DetacherFenetre();
    EXPECT_EQ(b.BitBtn(), nullptr);
    // A button belongs to the window and leaves no trace on the printed page.
    imprimer(b);
    EXPECT_TRUE(device.moteur.traces.isEmpty());
}

} // namespace
