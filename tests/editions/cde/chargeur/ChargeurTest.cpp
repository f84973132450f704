// The sheet loader: kinds of sources, missing files, zipped sheets (their working copies always
// removed), damaged records, style files and their look, Excel sources shown through the office
// layer's double, and the loader's start-up with the print unit.
#include "editions/cde/U_BandesCDE.h"
#include "editions/cde/U_CalculCDE.h"
#include "editions/cde/U_ChargerCDE.h"
#include "editions/cde/U_FichierCDE.h"
#include "editions/cde/U_ObjetsCDE.h"
#include "environment/configuration/U_ConfigRep.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDPlaq.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/echanges/U_Zip.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "tests/editions/cde/etats/Fixtures.h"
#include "tests/support/Dossiers.h"
#include "tests/support/DoubleOffice.h"
#include "tests/support/GardeCrochets.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtGui/QColor>
#include <gtest/gtest.h>

namespace {

using namespace test;

// Runs a load and turns its outcome into a code that can be compared: ceOk when nothing is thrown.
// Another kind of exception is not caught and fails the test. The message is written on an error
// alone, so after a successful call it still holds the previous text.
TCodeErreur codeDe(const std::function<void()>& f, QString* message = nullptr) {
    try {
        f();
    } catch (const EMoteurImpression& e) {
        if (message)
            *message = e.Message();
        return e.CodeErreur();
    }
    return ceOk;
}

// Headers are compared whole, and the comments text is what tells one test header from another: it
// shows whether the sheet's or the style's header was kept.
TEnregHeader entete(const QString& commentaires) {
    TEnregHeader h;
    h._NomEtat = QStringLiteral("Bilan");
    h._Commentaires = commentaires;
    return h;
}

// The frame is left, top, right, bottom. The label is opaque so that a transparency found after
// loading can only have come from the style.
TEnregLabel labelAncre(const QString& libelle, TEltStyle ancre, int taille,
                       TCadreCDE c = {40, 300, 200, 330}) {
    TEnregLabel l = label<TEnregLabel>(libelle);
    l.Cadre = c;
    l.Style = ancre;
    l.Police.Taille = taille;
    l.Transparent = false;
    return l;
}

TEnregShape formeAncree(TEltStyle ancre, quint8 forme, qint32 trait, quint32 fond) {
    TEnregShape s = shape<TEnregShape>();
    s.Style = ancre;
    s.Forme = forme;
    s.EpaisseurTrait = trait;
    s.CouleurFond = fond;
    return s;
}

// A loaded sheet: its lists, freed with it.
struct Feuille {
    TListeBandes bandes;
    TListeComposants composants;
    TEnregHeader header;
    // The bands' child lists point to the same components as the main list. These are destroyed
    // once, through the main list; each child list is then emptied, not destroyed, before its band
    // goes. Lists count from 1.
    ~Feuille() {
        composants.DetruireComposants();
        for (int i = 1; i <= bandes.NbComposants(); ++i)
            bandes.LComposant(i)->ComposantsEnfants().ToutEffacer();
        bandes.DetruireComposants();
    }
    // An empty style name means that the sheet is loaded without a style file.
    void charger(const QString& fichier, const QString& style = {}) {
        ChargerFichierCDE(fichier, header, bandes, style, composants);
    }
    // Gives null when the component is of another class, so the tests check the pointer before
    // using it and thereby check the class too.
    template <class T> T* composant(int n) const { return dynamic_cast<T*>(composants.LComposant(n)); }
};

class Chargeur : public ::testing::Test {
protected:
    // RepTempSysteme is a global, so its value is kept for TearDown before it is pointed at a
    // folder of this test's own. Starting from an empty folder is what lets resteTemp show any
    // working copy left behind.
    void SetUp() override {
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("chargeur.rpt"), true));
        repTemp = RepTempSysteme;
        QDir().mkpath(temp());
        RepTempSysteme = temp() + u'/';
    }
    // The temporary folder is a member and outlives this call: the global stops pointing into it
    // and the error file is closed before it is destroyed.
    void TearDown() override {
        RepTempSysteme = repTemp;
        FermerFichierErreurs();
    }
    QString temp() const { return dossier.fichier(QStringLiteral("temp")); }
    // Hidden entries are listed too, so that a hidden leftover is seen; "." and ".." are left out,
    // so a clean folder gives an empty list.
    QStringList resteTemp() const {
        return QDir(temp()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    // The sheet is written by the program's own writer, so these tests also hold the reader and
    // the writer to the same format. Gives the full path of the file.
    QString ecrireEtat(const QString& nom, const QList<TEnregComposant>& enregs,
                       const TEnregHeader& h = entete({})) {
        const QString f = dossier.fichier(nom);
        EcrireFichierCDE(f, h, enregs);
        return f;
    }

    DossierTemporaire dossier;
    QString repTemp;
    test::GardeCrochets<TCrochetsConfiguration> crochets{CrochetsConfiguration()};
};

// No fixture is needed, since the format is judged on the name alone and none of these files
// exists. Case does not matter.
TEST(FormatEtat, SelonLeNom) {
    const struct {
        const char* nom;
        TFormatEtat attendu;
    } cas[] = {
        {"etat.cde", feCDE},
        {"C:\\Etats\\ETAT.CDEX", feCDE}, // an extension beginning with ".CDE"
        {"*bilan.cde", feCDE},           // the rules keep their order
        {"a.xls", feExcel},
        {"a.XLSX", feExcel},
        {"a.xlsm", feExcel},
        {"a.xlsb", feInconnu},
        {"a.doc", feWord},
        {"a.Docx", feWord},
        {"a.pdf", fePDF},
        {"note.cmt", feCmt},
        {"*TEtatBilan|2024", feQuickRep},
        {"sans-extension", feInconnu},
        {"dossier.cde/etat", feInconnu},
    };
    // The extension rule comes before the star rule: "*bilan.cde" is a sheet, "*TEtatBilan|2024" a
    // report class. Any extension beginning with ".cde" is accepted, but the Excel ones are
    // matched exactly, so ".xlsb" is unknown. A ".cde" in a folder name does not count.
    for (const auto& c : cas)
        EXPECT_EQ(FormatFichierEtat(QString::fromUtf8(c.nom)), c.attendu) << c.nom;
}

TEST_F(Chargeur, SourcesManquantesEtSourcesSansChargement) {
    const QString etat = ecrireEtat(QStringLiteral("etat.cde"), {bande()});
    const QString absent = dossier.fichier(QStringLiteral("absent.cde"));
    QString message;
    Feuille f1;
    EXPECT_EQ(codeDe([&] { f1.charger(absent); }, &message), ceOuvertureImpossible);
    EXPECT_TRUE(message.contains(absent)) << message.toStdString();
    // The sheet itself exists here and only the style is missing. No band may have been loaded
    // when the error comes, so the style is tested before the sheet is read.
    Feuille f2;
    EXPECT_EQ(codeDe([&] { f2.charger(etat, dossier.fichier(QStringLiteral("style.cde"))); }, &message),
              ceOuvertureImpossible);
    EXPECT_TRUE(message.contains(QStringLiteral("style.cde"))) << message.toStdString();
    EXPECT_EQ(f2.bandes.NbComposants(), 0);

    // Nothing loads, nothing is tested: an unknown kind, a report class, a comment file.
    const QString xlsb = dossier.ecrire(QStringLiteral("classeur.xlsb"), "x");
    const QString cmt = dossier.ecrire(QStringLiteral("note.cmt"), "x");
    // The report class names nothing that exists and the other two files hold a single letter:
    // ceOk for all three shows that their content is not looked at.
    for (const QString& source : {xlsb, QStringLiteral("*TEtatBilan|absent"), cmt}) {
        Feuille f;
        // Starts from a filled header, so that the comparison below proves the loader resets it
        // even when it loads nothing.
        f.header = entete(QStringLiteral("avant"));
        EXPECT_EQ(codeDe([&] { f.charger(source); }), ceOk) << source.toStdString();
        EXPECT_EQ(f.bandes.NbComposants() + f.composants.NbComposants(), 0) << source.toStdString();
        EXPECT_EQ(f.header, EnteteCDEVide()) << source.toStdString();
    }
}

TEST_F(Chargeur, FeuilleLueAvecSesBandesEtSesChamps) {
    TEnregBande b1 = bande(tbHautDePage), b2 = bande(tbDetail);
    b2.Cadre = {0, 500, 748, 564}; // stacked again under the first band at loading
    const QString etat = ecrireEtat(QStringLiteral("etat.cde"),
                                    {b1, b2, label<TEnregLabel>(QStringLiteral("Titre")),
                                     dyna<TEnregRubrique>(QStringLiteral("NOM;0002")),
                                     calcul(QStringLiteral("TOTAL"), QStringLiteral("[a]+1")),
                                     dyna<TEnregSysteme>(QStringLiteral("PAGE(L)")),
                                     dyna<TEnregDyna>(QStringLiteral("CLIENT"))},
                                    entete(QStringLiteral("2050")));
    Feuille f;
    f.charger(etat);
    EXPECT_EQ(f.header, entete(QStringLiteral("2050")));
    ASSERT_EQ(f.bandes.NbComposants(), 2);
    EXPECT_EQ(f.bandes.LComposant(2)->Top(), f.bandes.LComposant(1)->Bottom());
    ASSERT_EQ(f.composants.NbComposants(), 5);
    EXPECT_EQ(f.composants.LComposant(1)->TypeEnreg(), teLabel);
    const auto* rubrique = f.composant<TCRubrique>(2);
    ASSERT_NE(rubrique, nullptr);
    // The text "NOM;0002" is cut at the semicolon into field and key, and the caption puts both
    // back between brackets.
    EXPECT_EQ(rubrique->ChampDeFusion(), QStringLiteral("NOM"));
    EXPECT_EQ(rubrique->CleDeFusion(), QStringLiteral("0002"));
    EXPECT_EQ(rubrique->Caption, QStringLiteral("[NOM;0002]"));
    EXPECT_EQ(rubrique->TypeChampOrg, tcMonnetaireCpt);
    const auto* total = f.composant<TCCalcul>(3);
    ASSERT_NE(total, nullptr);
    // The rule was written as "[a]+1": loading puts its field names in capitals.
    EXPECT_EQ(total->Regle(), QStringLiteral("[A]+1"));
    EXPECT_EQ(total->TypeCalcul, tcSomme);
    EXPECT_NE(f.composant<TCSysteme>(4), nullptr);
    EXPECT_NE(f.composant<TCDyna>(5), nullptr);
    // Every component is a child of the band under it.
    EXPECT_EQ(f.bandes.LComposant(1)->ComposantsEnfants().NbComposants(), 5);
    // Addresses are compared, not contents: the calculated field must refer to the band's own
    // child list, not to a copy or to the sheet's main list.
    EXPECT_EQ(total->ListeComposants, &f.bandes.LComposant(1)->ComposantsEnfants());
    // A component written back gives the record it was read from.
    EXPECT_TRUE(f.composants.LComposant(2)->Copier() ==
                TEnregComposant(dyna<TEnregRubrique>(QStringLiteral("NOM;0002"))));
}

TEST_F(Chargeur, EnregistrementEndommage) {
    const QString etat =
        ecrireEtat(QStringLiteral("etat.cde"), {bande(), label<TEnregLabel>(QStringLiteral("un")),
                                                label<TEnregLabel>(QStringLiteral("deux"))});
    const QByteArray octets = lireFichier(etat);
    // On disk a record is one type byte followed by a body whose size depends on the type and the
    // format version.
    const int tailleLabel = 1 + TailleEnregCDE(teLabel, VersionCDE);
    struct Cas {
        const char* cas;
        QByteArray octets;
        int composantsLus;
    };
    QByteArray typeInconnu = octets;
    // The last record is a label that ends the file, so going back one label's size from the end
    // lands on its type byte. The length is unchanged, so the type alone can cause the error.
    typeInconnu[octets.size() - tailleLabel] = char(42);
    // Ten bytes less cut into the second label, so one label is read; the unknown type stops at
    // the same place. A lone type byte after the end comes once both labels are read, hence 2.
    const QList<Cas> cas = {
        {"third record cut short", octets.left(octets.size() - 10), 1},
        {"third record of an unknown type", typeInconnu, 1},
        {"type byte alone", octets + char(teLabel), 2},
    };
    for (const Cas& c : cas) {
        const QString f = dossier.ecrire(QStringLiteral("abime.cde"), c.octets);
        Feuille feuille;
        QString message;
        EXPECT_EQ(codeDe([&] { feuille.charger(f); }, &message), ceFichierEndommage) << c.cas;
        // Unlike the error for a missing file, this message does not name the file.
        EXPECT_FALSE(message.contains(QStringLiteral("abime"))) << c.cas;
        // What was read before stays in the lists, and is freed with them.
        EXPECT_EQ(feuille.bandes.NbComposants(), 1) << c.cas;
        EXPECT_EQ(feuille.composants.NbComposants(), c.composantsLus) << c.cas;
    }
    Feuille magique;
    // A file that does not start as a sheet should has its own code, separate from the one for a
    // sheet damaged further on.
    EXPECT_EQ(codeDe([&] { magique.charger(dossier.ecrire(QStringLiteral("faux.cde"), "XYZW\x0D")); }),
              ceMauvaisFormat);
}

TEST_F(Chargeur, EtatsZippes) {
    // The archive's entry has a name other than the sheet's.
    const QString interne =
        ecrireEtat(QStringLiteral("src/interne.cde"), {bande(), label<TEnregLabel>(QStringLiteral("zippé"))},
                   entete(QStringLiteral("Z")));
    const QString etat = dossier.fichier(QStringLiteral("partage/etat.cde"));
    QDir().mkpath(dossier.fichier(QStringLiteral("partage")));
    // The archive bears the ordinary ".cde" extension, so the loader has to recognise it by its
    // content and cannot count on the name of its entry.
    ASSERT_TRUE(ZuvZip::ArchiverFichier(etat, interne, QString(), QString(), QString(), false));
    // With the plain sheet gone, what is loaded below can only come from the archive.
    QFile::remove(interne);

    QStringList consultes;
    for (const bool reseau : {false, true}) {
        // Answers in place of the real drive test and notes each path asked about. The lambda
        // holds the loop variable by reference, so it is set again on each pass.
        CrochetsConfiguration().DisqueNonLocal = [&](const QString& chemin) {
            consultes << chemin;
            return reseau;
        };
        Feuille f;
        f.charger(etat);
        EXPECT_EQ(f.header._Commentaires, QStringLiteral("Z")) << reseau;
        ASSERT_EQ(f.composants.NbComposants(), 1) << reseau;
        EXPECT_EQ(f.composants.LComposant(1)->Caption, QStringLiteral("zippé")) << reseau;
        EXPECT_EQ(resteTemp(), QStringList()) << reseau;
    }
    // One question for each of the two loads, asked about the folder and not the file.
    EXPECT_EQ(consultes, QStringList(2, dossier.fichier(QStringLiteral("partage"))));

    // A failed extraction leaves nothing either, on a network drive too.
    const QString chiffre = dossier.fichier(QStringLiteral("chiffre.cde"));
    // The archive is encrypted and the loader is given no password, so the extraction has to fail.
    ASSERT_TRUE(
        ZuvZip::ArchiverFichier(chiffre, etat, QStringLiteral("secret"), QString(), QString(), false));
    for (const bool reseau : {false, true}) {
        CrochetsConfiguration().DisqueNonLocal = [reseau](const QString&) { return reseau; };
        Feuille f;
        QString message;
        EXPECT_EQ(codeDe([&] { f.charger(chiffre); }, &message), ceDecompressionImpossible) << reseau;
        EXPECT_TRUE(message.contains(QStringLiteral("chiffre.cde"))) << reseau;
        EXPECT_EQ(resteTemp(), QStringList()) << reseau;
    }
}

TEST_F(Chargeur, StyleIgnoreSansComposantAncre) {
    // The style has a page background, which would be put in front of the sheet if the style were
    // applied; it shows whether the file was left aside as a whole.
    const QString style =
        ecrireEtat(QStringLiteral("style.cde"), {bande(), labelAncre(QStringLiteral("fond"), esFDP, 8),
                                                 labelAncre(QStringLiteral("titre"), esTitre, 24)});
    TEnregLabel l = label<TEnregLabel>(QStringLiteral("Titre"));
    // The sheet's one component has no anchor, so nothing in it calls for the style.
    l.Style = esAucun;
    const QString etat = ecrireEtat(QStringLiteral("etat.cde"), {bande(), l});
    Feuille f;
    f.charger(etat, style);
    ASSERT_EQ(f.composants.NbComposants(), 1);
    EXPECT_TRUE(f.composants.LComposant(1)->Copier() == TEnregComposant(l));
}

TEST_F(Chargeur, StyleAppliqueAuxComposantsAncres) {
    // Font, colour and transparency all differ from those of the sheet's title, so each one found
    // there afterwards proves that it was copied.
    TEnregLabel titreStyle = labelAncre(QStringLiteral("style"), esTitre, 24);
    titreStyle.Police = {1, QStringLiteral("Verdana"), 24, 0x000000FF};
    titreStyle.CouleurFond = 0x00EEEEEE;
    titreStyle.Transparent = true;
    TEnregHeader enteteStyle = entete(QStringLiteral("STYLE"));
    // Two labels carry the title anchor, with sizes 24 and 30, to show that the first in the file
    // wins. The comment label serves PoliceZoneCommentaire below and is not added to the sheet.
    const QString style =
        ecrireEtat(QStringLiteral("style.cde"),
                   {bande(tbHautDePage), labelAncre(QStringLiteral("fond 1"), esFDP, 8), titreStyle,
                    labelAncre(QStringLiteral("second titre"), esTitre, 30),
                    formeAncree(esForme1, cstRoundRect, 3, 0x0000FF00), formeAncree(esFDP, cstEllipse, 1, 0),
                    labelAncre(QStringLiteral("commentaire"), esCommentaire, 9)},
                   enteteStyle);

    const TEnregLabel titre = labelAncre(QStringLiteral("Bilan"), esTitre, 10);
    const QString etat = ecrireEtat(QStringLiteral("etat.cde"),
                                    {bande(), titre, formeAncree(esForme1, cstRectangle, 1, 0x00FFFFFF),
                                     formeAncree(esForme2, cstRectangle, 1, 0),
                                     labelAncre(QStringLiteral("fond propre"), esFDP, 8),
                                     label<TEnregLabel>(QStringLiteral("libre"))},
                                    entete(QStringLiteral("2033")));
    Feuille f;
    f.charger(etat, style);
    // The style's header and bands never reach the sheet.
    EXPECT_EQ(f.header, entete(QStringLiteral("2033")));
    ASSERT_EQ(f.bandes.NbComposants(), 1);
    // The sheet's band is a detail band and the style's a page header, so the type tells which one
    // was kept.
    EXPECT_EQ(f.bandes.LComposant(1)->TypeBande(), tbDetail);
    // The style's page background in front, in its order; the sheet's own is gone.
    ASSERT_EQ(f.composants.NbComposants(), 6);
    // The count of six is the sheet's five components, less its own background, plus the style's
    // two, the label and the ellipse.
    EXPECT_EQ(f.composants.LComposant(1)->Caption, QStringLiteral("fond 1"));
    EXPECT_EQ(f.composants.LComposant(2)->TypeEnreg(), teShape);
    EXPECT_TRUE(f.composants.LComposant(1)->ComposantStyle && f.composants.LComposant(2)->ComposantStyle);
    for (int i = 3; i <= 6; ++i)
        EXPECT_FALSE(f.composants.LComposant(i)->ComposantStyle) << i;

    // The title takes the first style title's font, colour and transparency; its text keeps its
    // lower edge.
    const auto* t = f.composant<TCLabel>(3);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Caption, QStringLiteral("Bilan"));
    EXPECT_EQ(PoliceVersCDE(t->Font, t->FontColor), titreStyle.Police);
    EXPECT_EQ(t->Color, 0x00EEEEEEu);
    EXPECT_TRUE(t->Transparent);
    const int avant = PoliceDepuisCDE(titre.Police).pixelSize(),
              apres = PoliceDepuisCDE(titreStyle.Police).pixelSize();
    // The frame's top, 300, is moved down by a margin of 20, then by the difference in font
    // height. A larger font gives a negative difference and raises the label: with heights of 13
    // and 32 pixels, for example, the top would be 320 - 19 = 301, and the text would end where it
    // did before.
    EXPECT_EQ(t->Top(), 300 + 20 + avant - apres);
    // The rectangle anchored as the style's rounded one takes its pen and brush, and its corners.
    const auto* s = f.composant<TCShape>(4);
    ASSERT_NE(s, nullptr);
    // The sheet's shape was a plain rectangle: the anchor pairs the two shapes, and the style
    // gives even the kind of shape.
    EXPECT_EQ(s->Shape(), cstRoundRect);
    EXPECT_EQ(s->Contour(), 3);
    EXPECT_EQ(s->Color, 0x0000FF00u);
    EXPECT_EQ(s->Pen.Couleur, 0xFF000005u);
    // Nothing in the style for the second shape.
    EXPECT_EQ(f.composant<TCShape>(5)->Shape(), cstRectangle);
    EXPECT_EQ(f.composant<TCShape>(5)->Color, 0u);

    // The comment font of the style file.
    const std::optional<TPoliceCDE> police = PoliceZoneCommentaire(style);
    ASSERT_TRUE(police.has_value());
    EXPECT_EQ(police->Taille, 9);
    // A file without a comment label gives no value, not a default font.
    EXPECT_FALSE(PoliceZoneCommentaire(etat).has_value());
}

TEST_F(Chargeur, ClasseurExcelAvecOuSansStyle) {
    auto office = std::make_shared<DoubleOffice>();
    // The double hands back this one-page PDF as the workbook's rendering, so no office program is
    // needed to get a picture.
    office->Pdf = PdfUnePage(QColor(Qt::black));
    InstallationOffice garde(office);
    // The content is no real workbook: the extension decides the kind, and the double does not
    // depend on the bytes.
    const QString classeur = dossier.ecrire(QStringLiteral("bilan.xlsx"), "classeur");

    // Without style: one page band at the corner and the whole sheet shown, sized on its picture.
    {
        Feuille f;
        f.charger(classeur);
        // A workbook has no sheet header of its own, so the empty one is expected, with the access
        // type as its one difference.
        TEnregHeader attendu = EnteteCDEVide();
        attendu._TypeAcces = taEnreg;
        EXPECT_EQ(f.header, attendu);
        ASSERT_EQ(f.bandes.NbComposants(), 1);
        EXPECT_EQ(f.bandes.LComposant(1)->TypeBande(), tbFDP);
        EXPECT_EQ(f.bandes.LComposant(1)->BoundsRect(), QRect(0, 0, 748, 1078));
        ASSERT_EQ(f.composants.NbComposants(), 1);
        const auto* ole = f.composant<TCOle>(1);
        ASSERT_NE(ole, nullptr);
        EXPECT_TRUE(ole->FeuilleExcelComplete);
        EXPECT_TRUE(ole->AutoSize);
        EXPECT_EQ(ole->NomFichier(), classeur);
        EXPECT_FALSE(ole->Picture().isNull());
        // The component follows its picture, so the expected size is taken from the picture and
        // not written as numbers.
        EXPECT_EQ(QSize(ole->Width(), ole->Height()), ole->Picture().size());
    }
    // With a style: the style's page background in front, its OLE component showing the
    // workbook at its own size, and no whole-sheet component.
    TEnregOle oleStyle;
    // Left, top, right, bottom: 310 - 10 = 300 wide and 210 - 10 = 200 high, moved by the margin
    // of 20 to (30, 30) once loaded. Automatic size is asked for here to show that the loader
    // turns it off.
    oleStyle.Cadre = {10, 10, 310, 210};
    oleStyle.Style = esFDP;
    oleStyle.AutoTaille = true;
    const QString style = ecrireEtat(QStringLiteral("style.cde"),
                                     {bande(), oleStyle, labelAncre(QStringLiteral("fond"), esFDP, 8),
                                      labelAncre(QStringLiteral("titre"), esTitre, 20)});
    // Forgets the calls of the first load, so that the count at the end is that of the styled
    // load: one call for one OLE component.
    office->Appels.clear();
    Feuille f;
    f.charger(classeur, style);
    ASSERT_EQ(f.bandes.NbComposants(), 1);
    ASSERT_EQ(f.composants.NbComposants(), 2);
    const auto* ole = f.composant<TCOle>(1);
    ASSERT_NE(ole, nullptr);
    EXPECT_TRUE(ole->ComposantStyle);
    EXPECT_FALSE(ole->AutoSize);
    EXPECT_FALSE(ole->FeuilleExcelComplete);
    EXPECT_EQ(ole->NomFichier(), classeur);
    EXPECT_EQ(ole->BoundsRect(), QRect(30, 30, 300, 200));
    EXPECT_FALSE(ole->Picture().isNull());
    EXPECT_EQ(f.composants.LComposant(2)->Caption, QStringLiteral("fond"));
    EXPECT_EQ(office->Appels.size(), 1u);

    // A PDF source with the same style: no document for the style's OLE component, which goes.
    const QString pdf = dossier.ecrire(QStringLiteral("bilan.pdf"), PdfUnePage(QColor(Qt::red)));
    Feuille p;
    p.charger(pdf, style);
    ASSERT_EQ(p.composants.NbComposants(), 1);
    // The style's title does not appear either: of its labels, only the page background is added
    // to a document that has no anchored components.
    EXPECT_EQ(p.composants.LComposant(1)->Caption, QStringLiteral("fond"));
}

// A print engine as the loader sees it.
class MoteurCharge final : public IImpressionCDEChargee {
public:
    // Loading draws nothing, so the test engine can do without a canvas; the other printing
    // answers are plain fixed values.
    QPainter* CanvasDestination(TDestinationImpression) override { return nullptr; }
    TWPPDFPrinterOrientable& ImprimantePDF() override { return pdf; }
    TInfosMargesImp InfosMargesImp() const override { return {}; }
    int ResolutionImprimante() const override { return 600; }
    TOrientationImpression Orientation() const override { return TOrientationImpression::poPortrait; }
    // Gives the sheet's own lists by reference: the loader fills them in place, and the destructor
    // of Feuille frees the result.
    TListeComposants& Composants() override { return feuille.composants; }
    TListeBandes& Bandes() override { return feuille.bandes; }
    QString FichierSource() const override { return source; }
    QString FichierStyle() const override { return style; }
    void SetHeader(const TEnregHeader& h) override { feuille.header = h; }

    TWPPDFPrinterOrientable pdf;
    Feuille feuille;
    QString source, style;
};

TEST_F(Chargeur, ChargementDUnMoteur) {
    MoteurCharge moteur;
    moteur.source = ecrireEtat(QStringLiteral("etat.cde"),
                               {bande(), labelAncre(QStringLiteral("titre"), esTitre, 10),
                                dyna<TEnregDyna>(QStringLiteral("CLIENT"))},
                               entete(QStringLiteral("2058")));
    // This style file has a label and no band, which is enough for a style, since its bands are
    // not used.
    moteur.style = ecrireEtat(QStringLiteral("style.cde"), {labelAncre(QStringLiteral("fond"), esFDP, 8)});
    ChargerImpressionCDE(moteur);
    EXPECT_EQ(moteur.feuille.header, entete(QStringLiteral("2058")));
    // The style's background, then the title and the CLIENT field of the sheet.
    ASSERT_EQ(moteur.feuille.composants.NbComposants(), 3);
    EXPECT_TRUE(moteur.feuille.composants.LComposant(1)->ComposantStyle);
    // Components added by the style must be tied to the engine as well as those of the sheet, so
    // the whole list is gone through.
    for (TCComposant* c : moteur.feuille.composants.Items())
        EXPECT_EQ(c->ImpressionCDE, &moteur) << c->Caption.toStdString();
    EXPECT_EQ(moteur.feuille.bandes.LComposant(1)->ImpressionCDE, &moteur);
}

} // namespace
