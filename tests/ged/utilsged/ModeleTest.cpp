// The request model of the GED program: criteria texts, typed tags, answer items, documents and
// their cycles.
#include "environment/gestion/U_ContexteGestion.h"
#include "ged/U_UtilsGed.h"
#include <gtest/gtest.h>

// The GED utilities' names are seen by this file's code alone: in a unity unit a directive at
// file scope would make them meet the client library's document classes in the headers that
// follow.
namespace test_modele {
using namespace U_UtilsGed;
using U_UtilsGed::TDocument;

namespace {

// Gives the XML text of each tag in list order, so one comparison checks the order, the count and
// the escaping of a whole list.
QStringList balises(const TListeBalise& l) {
    QStringList r;
    for (int i = 0; i < l.Count(); ++i)
        r << l[i].ChaineXML();
    return r;
}

// The text is cut at each ";" and a piece at its first "=", so "N=a=b" gives the name N with the
// value "a=b". Names and values are trimmed. A piece lacking its name, its value or its "=" gives
// no tag: of the five pieces in the first case, only A and B remain.
TEST(ModeleGed, CriteresDUnTexte) {
    const struct {
        const char* texte;
        QStringList attendu;
    } cas[] = {
        {"  A=1; B = x ;C=;=3;D", {QStringLiteral("<A>1</A>"), QStringLiteral("<B>x</B>")}},
        {"", {}},
        {";;", {}},
        {"N=a=b", {QStringLiteral("<N>a=b</N>")}},
        {"R&D=<1>", {QStringLiteral("<R&amp;D>&lt;1&gt;</R&amp;D>")}},
    };
    for (const auto& c : cas) {
        TAction a(aOuvrirDossierGed);
        a.AjouterCriteres(QString::fromUtf8(c.texte));
        EXPECT_EQ(balises(a.Criteres()), c.attendu) << c.texte;
        // The criteria have a list of their own and must not spill into the parameters or the
        // rubrics.
        EXPECT_EQ(a.Parametres().Count() + a.Rubriques().Count(), 0);
    }
}

// The ";" is added only when the text is not empty and does not end with one already. A blank name
// or value leaves the text as it was, so no half criterion is ever joined.
TEST(ModeleGed, CritereAjouteDansUnTexte) {
    const struct {
        const char *nom, *valeur, *texte, *attendu;
    } cas[] = {
        {"A", "1", "X=2", "X=2;A=1"}, {"A", "1", "X=2;", "X=2;A=1"}, {"A", "1", "", "A=1"},
        {" A ", " 1 ", "", "A=1"},    {"", "1", "X=2", "X=2"},       {"A", "  ", "X=2", "X=2"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(TAction::AjouterCritereDansChaine(QString::fromUtf8(c.nom), QString::fromUtf8(c.valeur),
                                                    QString::fromUtf8(c.texte)),
                  QString::fromUtf8(c.attendu))
            << c.nom << "|" << c.valeur << "|" << c.texte;
}

// Adding never replaces: three MODE tags stand side by side, two from typed values and one from
// plain texts, in the order of the calls.
TEST(ModeleGed, BalisesTypeesEtCopie) {
    TAction a(aCreeDocModele);
    a.AjouterParametre(tmLettreMission);
    a.AjouterParametre(vmAuto);
    a.AjouterParametre(vtmExiste);
    a.AjouterParametre(QStringLiteral("MODE"), QStringLiteral("MODELE"));
    const QStringList attendu{
        QStringLiteral("<MODE>LETTRE_MISSION</MODE>"), QStringLiteral("<MODE>AUTO</MODE>"),
        QStringLiteral("<TYPE_MAJ>EXISTE</TYPE_MAJ>"), QStringLiteral("<MODE>MODELE</MODE>")};
    EXPECT_EQ(balises(a.Parametres()), attendu);
    // The opening text leaves the ACTION element unclosed.
    EXPECT_EQ(a.ChaineXMLDebut(), QStringLiteral("<ACTION>CREE_DOC_MODELE"));

    // A copy holds plain tags with the texts, and appends.
    TListeParametre copie;
    // A tag is put in the target first so that appending shows: 1 + 4 gives 5, and the first
    // copied tag is at index 1.
    copie.Ajouter(std::make_unique<TBalise>(QStringLiteral("X"), QStringLiteral("1")));
    a.Parametres().Copier(copie);
    ASSERT_EQ(copie.Count(), 5);
    EXPECT_EQ(copie[1].GetValeur(), QStringLiteral("LETTRE_MISSION"));
    const auto& copiee = copie[1];
    // typeid reads the dynamic type through the reference, so a copy that kept the typed tag's
    // class would fail here.
    EXPECT_EQ(typeid(copiee), typeid(TBalise));
}

// Payroll wins when both application flags are set, and no flag at all falls back to COMPTA.
TEST(ModeleGed, OrigineSelonLesApplications) {
    const TAppli avant = AppliEnCours;
    for (const auto& [applis, attendu] :
         {std::pair{TAppli(aCompta), "COMPTA"}, std::pair{TAppli(aCompta | aPaie), "PAIE"},
          std::pair{TAppli(0), "COMPTA"}}) {
        AppliEnCours = applis;
        TAction a(aArchiverDocument);
        a.AjouterParametreOrigine();
        EXPECT_EQ(a.Parametres()[0].ChaineXML(),
                  QStringLiteral("<ORIGINE>%1</ORIGINE>").arg(QLatin1String(attendu)));
    }
    // The applications are a global value. The checks above are EXPECT, which do not leave the
    // function, so this restoration is reached even when one fails.
    AppliEnCours = avant;
}

TEST(ModeleGed, ValeurBaliseEtDocuments) {
    TDocument d;
    d.Rubriques().Ajouter(std::make_unique<TBalise>(QStringLiteral("DOC_NOM"), QStringLiteral("rubrique")));
    d.Parametres().Ajouter(std::make_unique<TBalise>(QStringLiteral("DOC_NOM"), QStringLiteral("paramètre")));
    d.Parametres().Ajouter(std::make_unique<TParametreMode>(vmAuto));
    // The parameters are searched before the rubrics, although the rubric was added first. The
    // name is compared with its case, and an unknown name gives an empty text.
    EXPECT_EQ(d.ValeurBalise(QStringLiteral("DOC_NOM")), QStringLiteral("paramètre"));
    EXPECT_EQ(d.ValeurBalise(QStringLiteral("MODE")), QStringLiteral("AUTO"));
    EXPECT_EQ(d.ValeurBalise(QStringLiteral("doc_nom")), QString());

    TStructFicRep copie;
    // Copying twice shows that a copy appends: two parameters become four and one rubric becomes
    // two.
    d.Copier(copie);
    d.Copier(copie);
    EXPECT_EQ(copie.Parametres().Count(), 4);
    EXPECT_EQ(copie.Rubriques().Count(), 2);
}

// A cycle is put in its sorted place and a repeated one is dropped: "BBA" gives "AB", and the
// digit of "1A1" comes before the letter.
TEST(ModeleGed, CyclesCroissantsSansDoublon) {
    const struct {
        const char *entree, *attendu;
    } cas[] = {{"ABC", "ABC"}, {"CAB", "ABC"}, {"BBA", "AB"}, {"1A1", "1A"}, {"", ""}};
    for (const auto& c : cas) {
        TDocument d;
        for (const char* l = c.entree; *l; ++l)
            d.AjouterCycle(QChar::fromLatin1(*l));
        EXPECT_EQ(d.Cycles(), QString::fromLatin1(c.attendu)) << c.entree;
    }
}

// Builds the smallest document the list tests need: DAA_ID tells documents apart and ARBOGED_CH is
// the sort key. The caller owns the result.
std::unique_ptr<TDocument> document(const char* id, const char* chemin) {
    auto d = std::make_unique<TDocument>();
    d->Parametres().Ajouter(std::make_unique<TBalise>(QStringLiteral("DAA_ID"), QString::fromLatin1(id)));
    d->Parametres().Ajouter(
        std::make_unique<TBalise>(QStringLiteral("ARBOGED_CH"), QString::fromLatin1(chemin)));
    return d;
}

TEST(ModeleGed, TriParPlanDeClassementEtDoublons) {
    U_UtilsGed::TListeDocument l;
    const std::pair<const char*, const char*> documents[] = {
        {"1", "B"}, {"2", "a"}, {"3", "A"}, {"4", "B"}, {"5", "A\\x"}};
    for (const auto& [id, chemin] : documents)
        l.Ajouter(document(id, chemin));
    // Capitals come before small letters by code unit, so "B" precedes "a", and "A" precedes the
    // longer "A\x". Documents 1 and 4 share the path "B" and keep the order in which they were
    // added.
    l.TrierParPlanClass();
    QStringList ordre;
    for (int i = 0; i < l.Count(); ++i)
        ordre << l.Lire(i).ValeurBalise(QStringLiteral("ARBOGED_CH")) + u':' +
                     l.Lire(i).ValeurBalise(QStringLiteral("DAA_ID"));
    // Code-unit order, equal paths in their order.
    EXPECT_EQ(ordre, (QStringList{QStringLiteral("A:3"), QStringLiteral("A\\x:5"), QStringLiteral("B:1"),
                                  QStringLiteral("B:4"), QStringLiteral("a:2")}));
    // Only the whole DAA_ID counts: "4" is found under another path, while "40" is not found even
    // with a path present in the list.
    EXPECT_TRUE(l.DocumentExiste(*document("4", "autre")));
    EXPECT_FALSE(l.DocumentExiste(*document("40", "B")));
}

// The root is followed by a tab, while the levels below keep their backslashes. An empty path
// gives the root without a tab, and a path that already has the root is left alone, so the call
// can be repeated.
TEST(ModeleGed, RacineDuChemin) {
    EXPECT_EQ(CheminAvecRacine(QString()), QStringLiteral("Racine"));
    EXPECT_EQ(CheminAvecRacine(QStringLiteral("Clients\\Paie")), QStringLiteral("Racine\tClients\\Paie"));
    EXPECT_EQ(CheminAvecRacine(QStringLiteral("Racine\tX")), QStringLiteral("Racine\tX"));
}

} // namespace

} // namespace test_modele
