// The rules of the code/label edit control without a display: display texts, sorting, the filter
// of the rows, the pre-selection and best match, the binding of a text or a code, picking a row
// and the placement of the list.
#include "accounting/entries/analytique/U_EditListeRegles.h"
#include "tests/support/Textes.h"

#include <QtCore/QObject>
#include <gtest/gtest.h>

namespace {

QStringList liste(std::initializer_list<const char*> textes) {
    QStringList r;
    for (const char* t : textes)
        r << S(t);
    return r;
}

// Four sections given out of order, one object per code.
class ReglesEditListe : public ::testing::Test {
protected:
    void SetUp() override {
        TListeTextes codes;
        for (const char* c : {"VEN", "ACH", "ADM", "AVE"}) {
            auto* o = new QObject;
            o->setObjectName(S(c));
            objets.append(o);
            codes.Ajouter(S(c), o);
        }
        r.SetListeCode(codes);
        r.SetListeLibelle(TListeTextes(liste({"Ventes", "Achats", "Administration", "Avances sur ventes"})));
    }
    QStringList codes() const { return r.ListeCode().Textes(); }

    TReglesEditListe r;
    QList<QObject*> objets;
};

TEST_F(ReglesEditListe, TextesAffichesSelonLesOptions) {
    EXPECT_EQ(r.ListeAffichage().first(), S("VEN - Ventes"));
    const struct {
        bool code, libelle;
        const char* attendu;
        bool rechercheParLib; // what SetRechercheParLib(true) keeps
    } cas[] = {
        {true, true, "ACH - Achats", true},
        {true, false, "ACH", false},
        {false, true, "Achats", true},
    };
    for (const auto& c : cas) {
        r.SetAfficherLibelle(c.libelle);
        r.SetAfficherCode(c.code);
        r.SetRechercheParLib(true);
        EXPECT_EQ(r.ListeAffichage().first(), S(c.attendu)) << c.code << c.libelle;
        EXPECT_EQ(r.RechercheParLib(), c.rechercheParLib);
    }
    // Hiding the labels ends the label search; a code without label shows alone.
    r.SetAfficherCode(true);
    r.SetAfficherLibelle(false);
    EXPECT_FALSE(r.RechercheParLib());
    r.SetAfficherLibelle(true);
    r.SetListeLibelle(TListeTextes(liste({"Achats"})));
    EXPECT_EQ(r.ListeAffichage(), liste({"ACH - Achats", "ADM", "AVE", "VEN"}));
}

TEST_F(ReglesEditListe, TriDesPairesDansLesDeuxListes) {
    r.Trier();
    EXPECT_EQ(codes(), liste({"ACH", "ADM", "AVE", "VEN"}));
    EXPECT_EQ(r.ListeLibelle().Textes(), liste({"Achats", "Administration", "Avances sur ventes", "Ventes"}));
    EXPECT_EQ(r.ListeCode().Objet(3), objets[0]) << "the objects follow their codes";
    // Labels alone: by label; ordinal order puts upper case first.
    r.SetListeLibelle(TListeTextes(liste({"achats", "Zone", "Avances", "Ventes"})));
    r.SetAfficherCode(false);
    EXPECT_EQ(r.ListeLibelle().Textes(), liste({"Avances", "Ventes", "Zone", "achats"}));
    EXPECT_EQ(codes(), liste({"AVE", "VEN", "ADM", "ACH"}));
    // The caller's order: it receives the key list first.
    r.SurOrdonnerListes = [](TListeTextes& cle, TListeTextes& autre) {
        cle.Echanger(0, cle.Count() - 1);
        autre.Echanger(0, autre.Count() - 1);
    };
    r.SetAfficherCode(true);
    EXPECT_EQ(codes(), liste({"ACH", "VEN", "ADM", "AVE"}));
    EXPECT_EQ(r.ListeAffichage().first(), S("ACH - achats"));
}

TEST_F(ReglesEditListe, FiltreDesLignes) {
    r.Trier();
    const struct {
        const char* texte;
        bool parLib, filtrer;
        std::initializer_list<const char*> lignes;
        int selection;
    } cas[] = {
        {"A", false, true, {"ACH - Achats", "ADM - Administration", "AVE - Avances sur ventes"}, 0},
        {"ad", false, true, {"ADM - Administration"}, 0},
        {"AD",
         false,
         false,
         {"ACH - Achats", "ADM - Administration", "AVE - Avances sur ventes", "VEN - Ventes"},
         1},
        {"X",
         false,
         false,
         {"ACH - Achats", "ADM - Administration", "AVE - Avances sur ventes", "VEN - Ventes"},
         0},
        {"Z", false, true, {}, -1},
        // "*" alone lists every row, now sorted by label.
        {"*",
         true,
         true,
         {"ACH - Achats", "ADM - Administration", "AVE - Avances sur ventes", "VEN - Ventes"},
         0},
        {"*ven", true, true, {"AVE - Avances sur ventes", "VEN - Ventes"}, 0},
        // Without label search the star is a character of the text.
        {"*ven", false, true, {}, -1},
    };
    for (const auto& c : cas) {
        r.SetRechercheParLib(c.parLib);
        r.Filtrer = c.filtrer;
        r.ChoisirModeRecherche(S(c.texte));
        const TLignesListe l = r.Lignes(S(c.texte));
        EXPECT_EQ(l.Textes, liste(c.lignes)) << c.texte << c.parLib << c.filtrer;
        EXPECT_EQ(l.Selection, c.selection) << c.texte;
        for (int i = 0; i < l.Textes.size(); ++i)
            EXPECT_TRUE(l.Textes[i].startsWith(r.ListeCode()[l.Index[i]])) << c.texte << i;
    }
    r.PreSelectionAuto = false;
    EXPECT_EQ(r.Lignes(S("A")).Selection, -1);
}

TEST_F(ReglesEditListe, LibellesTriesParEtoile) {
    r.SetListeLibelle(TListeTextes(liste({"Ventes", "Zoo", "Achats", "Bureau"})));
    r.SetRechercheParLib(true);
    EXPECT_TRUE(r.ChoisirModeRecherche(S("*")));
    EXPECT_EQ(r.ListeLibelle().Textes(), liste({"Achats", "Bureau", "Ventes", "Zoo"}));
    EXPECT_EQ(codes(), liste({"ADM", "AVE", "VEN", "ACH"}));
    EXPECT_TRUE(r.ChoisirModeRecherche(S("*Z"))) << "other texts keep the mode";
    EXPECT_FALSE(r.ChoisirModeRecherche(QString()));
    EXPECT_EQ(codes(), liste({"ACH", "ADM", "AVE", "VEN"}));
}

TEST(MeilleureCorrespondance, Cas) {
    const QStringList lignes = liste({"ab - x", "AB - y", "Abc - z"});
    const struct {
        const char* texte;
        int selection, attendu;
    } cas[] = {
        {"", 1, -1},   {"AB", 1, 1},  {"Ab", 2, 2}, {"AB", 0, 0}, {"ab", 1, 0},
        {"Abc", 0, 2}, {"abc", 0, 2}, {"X", 0, -1}, {"AB", 7, 0}, {"ab", -1, 0},
    };
    for (const auto& c : cas)
        EXPECT_EQ(MeilleureCorrespondance(lignes, c.selection, S(c.texte)), c.attendu)
            << c.texte << c.selection;
}

TEST_F(ReglesEditListe, LiaisonDuTexteEtDuCode) {
    r.LierTexte(S("adm"));
    EXPECT_EQ(r.Code(), S("ADM"));
    EXPECT_EQ(r.Libelle(), S("Administration"));
    EXPECT_EQ(r.Data(), objets[2]);
    r.LierTexte(S("XYZ"));
    EXPECT_TRUE(r.Code().isEmpty() && r.Libelle().isEmpty() && !r.Data());
    bool trouve = true;
    EXPECT_EQ(r.LierCode(S("ZZ"), trouve), QString());
    EXPECT_FALSE(trouve);
    EXPECT_EQ(r.LierCode(S("VEN"), trouve), S("VEN"));
    EXPECT_TRUE(trouve);
    EXPECT_EQ(r.Data(), objets[0]);

    // Label mode: texts are labels, a code shows its label.
    r.SetAfficherCode(false);
    EXPECT_EQ(r.LierCode(S("ACH"), trouve), S("Achats"));
    EXPECT_EQ(r.Libelle(), S("Achats"));
    r.LierTexte(S("Ventes"));
    EXPECT_EQ(r.Code(), S("VEN"));
    EXPECT_EQ(r.Data(), objets[0]);
    r.LierTexte(S("VEN"));
    EXPECT_TRUE(r.Code().isEmpty()) << "a code is no label";

    // Picking rows; a code without label leaves no label of the previous pair.
    r.SetAfficherCode(true);
    r.SetListeLibelle(TListeTextes(liste({"Achats"})));
    TLignesListe l = r.Lignes(S("A"));
    EXPECT_EQ(r.ChoisirLigne(l, 0), S("ACH"));
    EXPECT_EQ(r.Libelle(), S("Achats"));
    EXPECT_EQ(r.ChoisirLigne(l, 1), S("ADM"));
    EXPECT_EQ(r.Libelle(), QString());
    EXPECT_EQ(r.ChoisirLigne(l, -1), QString());
    EXPECT_TRUE(r.Code().isEmpty() && !r.Data());
    r.LierTexte(S("AVE"));
    EXPECT_TRUE(r.Libelle().isEmpty());
}

TEST_F(ReglesEditListe, ObjetsLiberes) {
    QList<bool> detruit(objets.size(), false);
    for (int i = 0; i < objets.size(); ++i)
        QObject::connect(objets[i], &QObject::destroyed, [&detruit, i] { detruit[i] = true; });
    r.LierTexte(S("VEN"));
    // A new list frees the objects it no longer carries.
    TListeTextes garde;
    garde.Ajouter(S("ACH"), objets[1]);
    r.SetListeCode(garde);
    EXPECT_EQ(detruit, QList<bool>({true, false, true, true}));
    EXPECT_EQ(r.Data(), nullptr);
    r.LibererData();
    EXPECT_TRUE(detruit[1]);
    EXPECT_EQ(r.ListeCode().Count(), 1);
    EXPECT_EQ(r.ListeCode().Objet(0), nullptr);
}

TEST(PlacerListeEdit, SousAuDessusRaccourcieAlignee) {
    // Edit at (10, y) 100 x 20 in a 400 x 300 parent; rows of 16 pixels.
    const struct {
        int y, x, lignes, largeur;
        bool autoPos;
        QRect attendu;
    } cas[] = {
        {20, 10, 3, 100, true, QRect(10, 39, 100, 52)},     // under, one pixel over the edit
        {20, 10, 40, 100, true, QRect(10, 39, 100, 244)},   // 15 rows at most
        {250, 10, 3, 100, true, QRect(10, 199, 100, 52)},   // no room under: above
        {100, 10, 15, 100, true, QRect(10, 119, 100, 165)}, // no room either side: shortened
        {150, 10, 15, 100, true, QRect(10, 169, 100, 115)},
        {20, 350, 3, 150, true, QRect(300, 39, 150, 52)}, // right-aligned with the edit
        {20, 350, 3, 150, false, QRect(350, 39, 150, 52)},
        {20, 20, 3, 500, true, QRect(20, 39, 500, 52)}, // too wide to align: stays
    };
    for (const auto& c : cas) {
        TPlacementListe p;
        p.Edit = QRect(c.x, c.y, 100, 20);
        p.LargeurParent = 400;
        p.HauteurParent = 300;
        p.HauteurElement = 16;
        p.NbLignes = c.lignes;
        p.Largeur = c.largeur;
        p.PositionnementAuto = c.autoPos;
        EXPECT_EQ(PlacerListeEdit(p), c.attendu) << c.y << " " << c.x << " " << c.lignes;
    }
}

} // namespace
