// Every component writes its record and reads it back unchanged; reading fixes the smallest size
// and refuses versions the format does not know; the print rectangle on each destination.
#include "FixtureComposants.h"
#include "editions/cde/U_BandesCDE.h"
#include "editions/cde/U_LabelsCDE.h"
#include "editions/cde/U_ObjetsCDE.h"

#include <QtCore/QBuffer>
#include <functional>
#include <memory>

namespace {

using namespace test;

// Passes components through in-memory buffers and the recording canvas to check their file
// records, their design position and the rectangle they print in. A record goes out through
// EcrireEnregCDE, into a component through Lire, and out again through Ecrire, and the result is
// compared with the starting value. The type byte comes first in the buffer, so a reader either
// consumes it or starts at position 1. The printing tests use the fixture's engine, whose margins
// and orientation they set before each call.
TCadreCDE cadreEnreg(int l, int t, int r, int b) {
    return {l, t, r, b};
}

TPoliceCDE policeEnreg() {
    return {5, QStringLiteral("Arial"), 12, 0x00112233};
}

// The record written by Ecrire, after its type byte.
TEnregComposant ecrireEtRelire(const TCComposant& c, int* typeLu = nullptr) {
    // One buffer serves for both writing and reading, so its position must be brought back to the
    // start in between.
    QBuffer b;
    b.open(QIODevice::ReadWrite);
    c.Ecrire(b);
    b.seek(0);
    TTypeEnreg type{};
    // This consumes the type byte and leaves the buffer on the record's body, which is where
    // LireEnregCDE has to start.
    EXPECT_TRUE(LireTypeEnregCDE(b, type));
    if (typeLu)
        *typeLu = type;
    return LireEnregCDE(type, VersionCDE, b);
}

struct CasEnreg {
    const char* nom;
    // A factory rather than an object, so that each case reads into a component that no earlier
    // case has touched.
    std::function<std::unique_ptr<TCComposant>()> creer;
    TEnregComposant enreg;
};

TEST_F(ComposantsTest, ChaqueEnregistrementSeRelitALIdentique) {
    // The label's numbers differ from field to field, so two fields swapped on writing or reading
    // would show up in the comparison.
    TEnregLabel label{cadreEnreg(10, 20, 300, 45),
                      QStringLiteral("Total général"),
                      false,
                      true,
                      0x00AABBCC,
                      policeEnreg(),
                      2,
                      esTexte2};
    TEnregLabelCourt court;
    // Assigning through a reference to the base copies the label part only; fields that the
    // derived record adds keep their own values.
    static_cast<TEnregLabel&>(court) = label;
    TEnregXLabel xlabel;
    static_cast<TEnregLabel&>(xlabel) = label;
    xlabel.Alignement = 0;
    xlabel.Angle = -45;
    TEnregShape shape{cadreEnreg(0, 0, 80, 40), sbFDiagonale, 3, 0xFF, cstEllipse, 0x0000FF00, esForme2};
    TEnregLigneDer ligne;
    static_cast<TEnregShape&>(ligne) = shape;
    // Replaces the ellipse copied from the shape just above, so it has to come after that copy.
    ligne.Forme = cstHBLigne;
    TEnregCommentaire comm;
    static_cast<TEnregShape&>(comm) = shape;
    comm.Police = policeEnreg();
    comm.CheminCom = QStringLiteral("C:\\Etats\\Com");
    comm.FichierCom = QStringLiteral("note.cmt");
    comm.Alignement = 1;
    TEnregImage image{cadreEnreg(5, 5, 105, 55), QStringLiteral("absente.bmp"), esFDP, true};
    TEnregOle ole{cadreEnreg(5, 5, 105, 55), QString(), esForme1, false};
    TEnregChart chart{cadreEnreg(0, 0, 400, 300),
                      15,
                      0x00FFEEDD,
                      0x00CCBBAA,
                      QStringLiteral("Ventes"),
                      esAucun,
                      true,
                      EncoderSeriesChart({{QStringLiteral("S1"), 1, QStringLiteral("V"), 0xFF, QString()}})};
    TEnregBande bande{cadreEnreg(0, 100, 748, 160), 0x00C0C0C0, tbDetail, 7, QStringLiteral("lignes")};
    TEnregRupture rupture;
    static_cast<TEnregBande&>(rupture) = bande;
    rupture.TypeBande = tbFinRupture;
    rupture.SautPage = true;
    rupture.Lecture = true;
    rupture.ChampRupture = QStringLiteral("CPT_CODE");
    // Same record type and same component class as the plain band, with only the band type
    // changed.
    TEnregBande complementaire = bande;
    complementaire.TypeBande = tbComplementaire;
    TEnregBouton bouton{cadreEnreg(10, 10, 85, 35), QStringLiteral("Calculer"), QStringLiteral("CALCUL(1)"),
                        esAucun};

    // The inclined label and the stamp share one record: both must write the type byte that
    // TypeEnreg gives for it, so the file alone does not tell the two classes apart.
    const QList<CasEnreg> cas = {
        {"label", [] { return std::make_unique<TCLabel>(); }, label},
        {"label court", [] { return std::make_unique<TCLabelCourt>(); }, court},
        {"label incliné", [] { return std::make_unique<TCXLabel>(); }, xlabel},
        {"tampon", [] { return std::make_unique<TCTampon>(); }, xlabel},
        {"forme", [] { return std::make_unique<TCShape>(); }, shape},
        {"dernière ligne", [] { return std::make_unique<TCLigneDer>(); }, ligne},
        {"commentaire", [] { return std::make_unique<TCCommentaire>(); }, comm},
        {"image", [] { return std::make_unique<TCImage>(); }, image},
        {"ole", [] { return std::make_unique<TCOle>(); }, ole},
        {"graphique", [] { return std::make_unique<TCChart>(); }, chart},
        {"bande", [] { return std::make_unique<TCBande>(); }, bande},
        {"bande complémentaire", [] { return std::make_unique<TCBande>(); }, complementaire},
        {"rupture", [] { return std::make_unique<TCRupture>(); }, rupture},
        {"bouton", [] { return std::make_unique<TCBouton>(); }, bouton},
    };
    for (const CasEnreg& c : cas) {
        SCOPED_TRACE(c.nom);
        auto composant = c.creer();
        QBuffer b;
        b.open(QIODevice::ReadWrite);
        EcrireEnregCDE(b, c.enreg);
        // Position 0 holds the type byte; Lire expects the buffer to be already past it.
        b.seek(1);
        composant->Lire(VersionCDE, b);
        // Starts at a value that the helper replaces with the type it reads.
        int type = -1;
        // The component's own output is compared with the record it was fed, so a field lost
        // either by Lire or by Ecrire fails here.
        EXPECT_EQ(ecrireEtRelire(*composant, &type), c.enreg);
        EXPECT_EQ(type, int(TypeEnreg(c.enreg)));
        // The size a component announces must agree with the format's table for the same type and
        // version.
        EXPECT_EQ(composant->GetTailleEnreg(), TailleEnregCDE(TypeEnreg(c.enreg), VersionCDE));
    }
}

TEST_F(ComposantsTest, LecturePositionneEnConceptionEtImposeLaTailleMinimale) {
    TEnregLabel e = EnregLabelDefaut();
    e.Cadre = cadreEnreg(100, 200, 102, 201); // 2 x 1
    QBuffer b;
    b.open(QIODevice::ReadWrite);
    EcrireEnregCDE(b, e);
    b.seek(1);
    TCLabel l;
    l.Lire(VersionCDE, b);
    // The design position is the record's corner moved by 20 on each axis, 100 + 20 = 120 and 200
    // + 20 = 220, and the 2 x 1 size is raised to 5 x 5.
    EXPECT_EQ(l.BoundsRect(), QRect(120, 220, 5, 5));
}

TEST_F(ComposantsTest, VersionsInconnuesRefusees) {
    for (int version : {3, 14}) {
        QBuffer b;
        b.open(QIODevice::ReadWrite);
        // The record itself is well formed and is read without error elsewhere with VersionCDE, so
        // the refusal can only come from the version number passed to Lire.
        EcrireEnregCDE(b, TEnregComposant(EnregLabelDefaut()));
        b.seek(1);
        TCLabel l;
        try {
            l.Lire(version, b);
            ADD_FAILURE() << version;
        } catch (const EMoteurImpression& e) {
            EXPECT_EQ(e.CodeErreur(), ceMauvaisFormat);
        }
    }
}

TEST_F(ComposantsTest, RectangleDImpressionSelonLaDestination) {
    TCShape s;
    s.SetContour(0);
    // The arguments are left, top, width and height, so the last pixel inside is 100 + 374 - 1 =
    // 473 across and 539 + 539 - 1 = 1077 down.
    s.SetBounds(100, 539, 374, 539); // right 473, bottom 1077 inside
    moteur.marges.Page = QRect(QPoint(50, 60), QPoint(4850, 6660));
    moteur.marges.Largeur = 4800;
    moteur.marges.Hauteur = 6600;
    // Portrait: 748 wide, 1078 high; each coordinate through MulDiv, then the area's corner.
    EXPECT_EQ(imprimer(s, diImprimante),
              QRect(QPoint(MulDiv(100, 4800, 748) + 50, MulDiv(539, 6600, 1078) + 60),
                    QPoint(MulDiv(473, 4800, 748) + 50, MulDiv(1077, 6600, 1078) + 60)));
    // Landscape swaps the sheet's two dimensions but leaves the printer area as set: left becomes
    // 100 x 4800 / 1078 = 445.3, so 445 + 50 = 495.
    moteur.orientation = TOrientationImpression::poLandscape;
    EXPECT_EQ(imprimer(s, diImprimante),
              QRect(QPoint(MulDiv(100, 4800, 1078) + 50, MulDiv(539, 6600, 748) + 60),
                    QPoint(MulDiv(473, 4800, 1078) + 50, MulDiv(1077, 6600, 748) + 60)));
    EXPECT_EQ(moteur.pdf.Marge(), 23);
    // The PDF applies no scale, only the margin of 23 on both axes: 100 + 23 = 123, 539 + 23 =
    // 562, 473 + 23 = 496 and 1077 + 23 = 1100.
    EXPECT_EQ(imprimer(s, diPDF), QRect(QPoint(123, 562), QPoint(496, 1100)));
    EXPECT_EQ(imprimer(s, diPrevu), QRect(QPoint(100, 539), QPoint(473, 1077)));

    // A component without an engine must raise an error that names the unset property; the
    // fixture's imprimer is avoided here because it would assign one.
    s.ImpressionCDE = nullptr;
    QRect r;
    try {
        s.Imprime(diPDF, r);
        ADD_FAILURE();
    } catch (const EMoteurImpression& e) {
        EXPECT_EQ(e.CodeErreur(), ceAutreErreur);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"ImpressionCDE\" non assigné !")));
    }
    try {
        CanvasDestination(diFenModif);
        ADD_FAILURE();
    } catch (const EMoteurImpression& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Canvas non défini pour cette destination !")));
    }
}

TEST_F(ComposantsTest, MarqueDeStyleEnConceptionSeulement) {
    EXPECT_EQ(TexteMarqueStyle(esFDP), QStringLiteral("(fdp)"));
    EXPECT_EQ(TexteMarqueStyle(esTexte1), QStringLiteral("(tx1)"));
    EXPECT_EQ(TexteMarqueStyle(esCommentaire), QStringLiteral("(comm)"));
    EXPECT_EQ(TexteMarqueStyle(esAucun), QString());
    TCLabel l;
    l.SetBounds(0, 0, 200, 30);
    l.AncreStyle = esNombre3;
    l.Caption.clear();
    // Outside design mode nothing is drawn as text, and the traces are not cleared afterwards, so
    // the single text found later comes from the second Paint.
    l.Paint(peintre);
    EXPECT_TRUE(device.filtrer(Trace::Texte).isEmpty());
    l.SetModeConception(true);
    l.Paint(peintre);
    const QList<Trace> t = device.filtrer(Trace::Texte);
    // ASSERT leaves the test at once, which protects the access to t[0] below.
    ASSERT_EQ(t.size(), 1);
    EXPECT_EQ(t[0].texte, QStringLiteral("(n3)"));
    EXPECT_EQ(t[0].plume, QColor(0, 0x80, 0));
    // Verdana 6 points is 8 pixels high: 4 pixels a character.
    EXPECT_EQ(qRound(t[0].rect.left()), 200 - 4 * 4 - 2);
}

} // namespace
