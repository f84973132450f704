// Analytic parameters and sections on the accounting fixture: three levels "Activité", "Site",
// "Projet", analytics on classes 1 to 5 and 7, not on class 6.
#include "accounting/accounts/U_Analytique.h"
#include "data/U_ZuvTable.h"
#include "tests/accounting/support/BaseAnalytiqueAutre.h"
#include "tests/accounting/support/FixtureCompta.h"
#include "tests/support/Dossiers.h"

#include <gtest/gtest.h>

namespace {

class Analytique : public FixtureDossierCompta {
protected:
    // Three hierarchical levels are set on top of the base dossier, with class 6 left out of
    // analytics.
    void completerDossier(TJetStore& base) override {
        FixtureDossierCompta::completerDossier(base);
        base.executer(QStringLiteral(
            "UPDATE PARAMETRE_COMPTA SET PAR_NIV_ANA = 3, PAR_ANA12345 = TRUE, PAR_ANA6 = FALSE, "
            "PAR_ANA7 = TRUE, PAR_ANA_LIB_N1 = \"Activité\", PAR_ANA_LIB_N2 = \"Site\", "
            "PAR_ANA_LIB_N3 = \"Projet\", PAR_ANA_NON_HIERARCHIQUE = FALSE"));
        // Both accounts are marked as kept in analytics, but 60700000 belongs to the class that is
        // switched off. That separates the mark on the account from the setting of its class.
        base.executer(QStringLiteral(
            "UPDATE COMPTE SET CPT_ANA = \"O\" WHERE CPT_CODE IN (\"70700000\", \"60700000\")"));
    }

    // Changes parameters of the open dossier as its windows do.
    static void parametrer(std::initializer_list<std::pair<const char*, QVariant>> valeurs) {
        // The change goes through the open parameter table and not through SQL, so the routines
        // that read this table see it at once, with no refresh.
        TZuvTable* t = DataModuleBDDCompta().TablePARAMETRE();
        t->Edit();
        for (const auto& [colonne, valeur] : valeurs) {
            TField* f = t->FieldByName(QLatin1String(colonne));
            // The type of the QVariant chooses the setter, so a caller must pass a real bool or
            // int; other types are written as text.
            if (valeur.typeId() == QMetaType::Bool)
                f->SetAsBoolean(valeur.toBool());
            else if (valeur.typeId() == QMetaType::Int)
                f->SetAsInteger(valeur.toInt());
            else
                f->SetAsString(valeur.toString());
        }
        t->Post();
    }
    // Adds one section through the open table. An unused level is passed as an empty string, as in
    // "A", "", "" for a section of level 1.
    static void section(const char* n1, const char* n2, const char* n3, const char* lib) {
        TZuvTable* t = DataModuleBDDCompta().TableSECTION_ANA();
        t->First(); // reads the rows whose reading the opening deferred
        t->Append();
        t->FieldByName(QStringLiteral("SEC_N1"))->SetAsString(QString::fromUtf8(n1));
        t->FieldByName(QStringLiteral("SEC_N2"))->SetAsString(QString::fromUtf8(n2));
        t->FieldByName(QStringLiteral("SEC_N3"))->SetAsString(QString::fromUtf8(n3));
        t->FieldByName(QStringLiteral("SEC_LIB"))->SetAsString(QString::fromUtf8(lib));
        t->Post();
    }
    // The stored sections, "N1|N2|N3=label" in key order.
    static QStringList sections() {
        // The rows are read by a separate query, so the tests see what was posted to the base.
        // Empty codes sort first: "|B|" comes before "A||".
        auto q = CreerObjetRequete(
            QStringLiteral("DB_D_COMPTA"),
            QStringLiteral("SELECT SEC_N1, SEC_N2, SEC_N3, SEC_LIB FROM SECTION_ANA ORDER BY SEC_N1, "
                           "SEC_N2, SEC_N3"));
        QStringList r;
        for (q->First(); !q->Eof(); q->Next())
            r << QStringLiteral("%1|%2|%3=%4")
                     .arg(q->Fields(0)->AsString(), q->Fields(1)->AsString(), q->Fields(2)->AsString(),
                          q->Fields(3)->AsString());
        return r;
    }
};

TEST_F(Analytique, ComptesPorteursDAnalytique) {
    // The first character decides, whatever the length of the code: "512" and "8000" follow the
    // setting of classes 1 to 5, as do the codes starting with C and F. Class 9, another letter
    // and an empty code never carry analytics.
    const struct {
        const char* compte;
        bool avecA12345A7; // PAR_ANA12345 and PAR_ANA7 on, PAR_ANA6 off
        bool avecA6;       // the reverse
    } cas[] = {
        {"44566000", true, false}, {"512", true, false},       {"8000", true, false},
        {"C000001", true, false},  {"F000123", true, false},   {"60700000", false, true},
        {"70700000", true, false}, {"90000000", false, false}, {"X1", false, false},
        {"", false, false},
    };
    EXPECT_TRUE(AnalytiqueActive());
    EXPECT_EQ(NombreNiveauxAnalytiques(), 3);
    for (const auto& c : cas)
        EXPECT_EQ(CompteAnalytiquePossible(QString::fromLatin1(c.compte)), c.avecA12345A7) << c.compte;
    // With the three settings reversed, 60700000 is the one account of the table still accepted.
    parametrer({{"PAR_ANA12345", false}, {"PAR_ANA6", true}, {"PAR_ANA7", false}});
    for (const auto& c : cas)
        EXPECT_EQ(CompteAnalytiquePossible(QString::fromLatin1(c.compte)), c.avecA6) << c.compte;
    // The classes are all switched on here, so the refusals can only come from the number of
    // levels being zero.
    parametrer({{"PAR_ANA12345", true}, {"PAR_ANA6", true}, {"PAR_ANA7", true}, {"PAR_NIV_ANA", 0}});
    EXPECT_FALSE(AnalytiqueActive());
    for (const auto& c : cas)
        EXPECT_FALSE(CompteAnalytiquePossible(QString::fromLatin1(c.compte))) << c.compte;
}

// An account is active when its class allows analytics and the account itself is marked. Each
// refusal below lacks one of the two.
TEST_F(Analytique, CompteTenuEnAnalytique) {
    EXPECT_TRUE(CompteAnalytiqueActif(QStringLiteral("70700000")));
    EXPECT_FALSE(CompteAnalytiqueActif(QStringLiteral("60700000"))) << "class 6 carries no analytics here";
    EXPECT_FALSE(CompteAnalytiqueActif(QStringLiteral("44566000"))) << "not kept in analytics";
    // The double quote would end a text literal in the dossier's SQL; such a code must simply be
    // answered as not active.
    EXPECT_FALSE(CompteAnalytiqueActif(QStringLiteral("70\"0")));
    // Opening class 6 is enough to make 60700000 active, since the fixture had already marked the
    // account.
    parametrer({{"PAR_ANA6", true}});
    EXPECT_TRUE(CompteAnalytiqueActif(QStringLiteral("60700000")));
}

TEST_F(Analytique, ClesDesSectionsSelonLeMode) {
    const QString a = QStringLiteral("A"), b = QStringLiteral("B"), c = QStringLiteral("C");
    const struct {
        int niveau;
        bool hierarchique;
        const char *n1, *n2, *n3;
    } cas[] = {
        {1, true, "A", "", ""},  {2, true, "A", "B", ""}, {3, true, "A", "B", "C"},
        {1, false, "A", "", ""}, {2, false, "", "B", ""}, {3, false, "", "", "C"},
    };
    for (const auto& k : cas) {
        // The three codes are given every time and the mode decides which are kept. At level 2 a
        // hierarchical key is A, B and an empty code, while an independent one is an empty code, B
        // and an empty code.
        const TCleSectionAna cle = CleSectionAna(k.niveau, a, b, c, k.hierarchique);
        EXPECT_EQ(
            QStringList({cle.N1, cle.N2, cle.N3}),
            QStringList({QString::fromLatin1(k.n1), QString::fromLatin1(k.n2), QString::fromLatin1(k.n3)}))
            << k.niveau << k.hierarchique;
    }
}

// Missing levels are asked for one by one; Cancel stops the check with what was created kept.
TEST_F(Analytique, VerificationHierarchiqueAvecCreation) {
    TInterceptionMessages boites;
    // One text is prepared, for the first box. The second box has none and keeps its proposal,
    // which is why the level 2 section ends up labelled "A B".
    boites.AjouterSaisie(QStringLiteral("Atelier"));
    // The answers are used in order, one per missing level: OK for level 1, OK for level 2, Cancel
    // for level 3.
    boites.AjouterReponse(mrOk);
    boites.AjouterReponse(mrOk);
    boites.AjouterReponse(mrCancel);
    EXPECT_FALSE(VerifierSectionsAna(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")));
    // The loop below reads three messages by index, so the test stops if there are fewer.
    ASSERT_EQ(boites.Messages().size(), 3);
    const QString titres[] = {QStringLiteral("Ajout dans Activité"), QStringLiteral("Ajout dans Site"),
                              QStringLiteral("Ajout dans Projet")};
    // The prompt joins the three codes with blanks even when some are empty, so level 1 ends with
    // two blanks and level 2 with one. The proposed label has no such trailing blanks.
    const QString invites[] = {QStringLiteral("Section A  "), QStringLiteral("Section A B "),
                               QStringLiteral("Section A B C")};
    const QString proposes[] = {QStringLiteral("A"), QStringLiteral("A B"), QStringLiteral("A B C")};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(boites.Messages()[i].Titre, titres[i]);
        EXPECT_EQ(boites.Messages()[i].Texte, invites[i]);
        EXPECT_EQ(boites.Messages()[i].Saisie, proposes[i]);
    }
    // The two accepted levels stay although the check as a whole returned false; level 3, which
    // was cancelled, has no row.
    EXPECT_EQ(sections(), QStringList({QStringLiteral("A||=Atelier"), QStringLiteral("A|B|=A B")}));

    boites.Vider();
    EXPECT_TRUE(VerifierSectionsAna(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")));
    EXPECT_EQ(boites.Textes(), QStringList({QStringLiteral("Section A B C")}))
        << "only the missing level is asked";
    // Every level now exists, so the check succeeds without opening a box and the message count
    // remains 1.
    EXPECT_TRUE(VerifierSectionsAna(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")));
    EXPECT_EQ(boites.Messages().size(), 1);
    EXPECT_EQ(sections().size(), 3);

    // With no level in use the check fails at once and does not offer to create Z.
    parametrer({{"PAR_NIV_ANA", 0}});
    EXPECT_FALSE(VerifierSectionsAna(QStringLiteral("Z"), QString(), QString()));
    EXPECT_EQ(boites.Messages().size(), 1);
}

// Independent levels: a level-2 section is found by its own code whatever level 1 holds.
TEST_F(Analytique, VerificationNonHierarchique) {
    parametrer({{"PAR_ANA_NON_HIERARCHIQUE", true}, {"PAR_NIV_ANA", 2}});
    // In this mode a row holds the code of its own level and nothing else, so the two sections are
    // unrelated.
    section("A", "", "", "Vente");
    section("", "B", "", "Nord");
    TInterceptionMessages boites;
    EXPECT_TRUE(VerifierSectionsAna(QStringLiteral("A"), QStringLiteral("B"), QString()));
    EXPECT_TRUE(boites.Messages().isEmpty());
    // Z is missing at level 1 while B is found at level 2 although no row links it to Z. One box
    // is therefore shown, for Z.
    EXPECT_TRUE(VerifierSectionsAna(QStringLiteral("Z"), QStringLiteral("B"), QString()));
    // The prompt names the missing code alone, without the blanks of the hierarchical prompt, and
    // the proposal Z becomes the label.
    EXPECT_EQ(boites.Textes(), QStringList({QStringLiteral("Section Z")}));
    EXPECT_EQ(boites.Messages()[0].Saisie, QStringLiteral("Z"));
    EXPECT_EQ(sections(), QStringList({QStringLiteral("|B|=Nord"), QStringLiteral("A||=Vente"),
                                       QStringLiteral("Z||=Z")}));
}

TEST_F(Analytique, CreationSilencieuse) {
    const QString lib = QStringLiteral("Chantier \"Sud\"");
    // The label goes to the deepest level given, here level 2. Its missing parent A is created
    // first hand with the automatic text, as a section of level 2 needs one above it.
    CreerSectionAnaAuto(lib, QStringLiteral("A"), QStringLiteral("B"), QString());
    const QStringList attendu = {QStringLiteral("A||=Section créée automatiquement niveau 1"),
                                 QStringLiteral("A|B|=Chantier \"Sud\"")};
    EXPECT_EQ(sections(), attendu);
    // Both sections already exist and have labels, so the new text "Autre" is dropped.
    CreerSectionAnaAuto(QStringLiteral("Autre"), QStringLiteral("A"), QStringLiteral("B"), QString());
    EXPECT_EQ(sections(), attendu) << "nothing duplicated, labels kept";

    // An existing deepest section without label takes the label; one above it keeps its own.
    section("D", "", "", "");
    section("D", "E", "", "");
    // D and D/E both exist without a label. Only D/E, the deepest one, receives the text; D stays
    // blank and does not even get the automatic label.
    CreerSectionAnaAuto(lib, QStringLiteral("D"), QStringLiteral("E"), QString());
    // G is the deepest level given, so it takes the label passed, even an empty one, and not the
    // automatic text.
    CreerSectionAnaAuto(QString(), QStringLiteral("G"), QString(), QString());
    // mid(2) skips the two sections of A checked above.
    EXPECT_EQ(sections().mid(2), QStringList({QStringLiteral("D||="), QStringLiteral("D|E|=Chantier \"Sud\""),
                                              QStringLiteral("G||=")}));
}

TEST_F(Analytique, CreationSilencieuseNonHierarchique) {
    parametrer({{"PAR_ANA_NON_HIERARCHIQUE", true}});
    // Three separate rows are created, one per level. C is the deepest and takes "Lib"; A and B
    // get the automatic text with their level number.
    CreerSectionAnaAuto(QStringLiteral("Lib"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"));
    EXPECT_EQ(sections(), QStringList({QStringLiteral("||C=Lib"),
                                       QStringLiteral("|B|=Section créée automatiquement niveau 2"),
                                       QStringLiteral("A||=Section créée automatiquement niveau 1")}));
    // A level left empty is skipped.
    CreerSectionAnaAuto(QStringLiteral("Lib"), QString(), QString(), QStringLiteral("D"));
    // Only the row for D is added, which makes 3 + 1 = 4: the two empty levels create nothing.
    EXPECT_EQ(sections().size(), 4);
    EXPECT_EQ(sections().first(), QStringLiteral("||C=Lib"));
}

TEST_F(Analytique, LibellesSurLesTablesOuvertes) {
    // Code B has two labels: "Nord" under A and "Ouest" as an independent section. The label
    // returned thus shows which key was searched.
    section("A", "", "", "Vente");
    section("A", "B", "", "Nord");
    section("", "B", "", "Ouest");
    EXPECT_EQ(LibelleNiveauAnalytique(2), QStringLiteral("Site"));
    // The base name is recognised in lower case and with blanks around it, and the answer comes
    // from the open dossier.
    EXPECT_EQ(LibelleNiveauAnalytique(3, QStringLiteral(" db_d_compta ")), QStringLiteral("Projet"));
    // In hierarchical mode the label of the deepest section stands alone, so A/B gives "Nord".
    // With independent levels each one is searched by its own code and the labels are joined with
    // a slash, giving "Vente/Ouest"; a level without a section contributes "Aucun libellé", and an
    // empty code is left out.
    const struct {
        bool hierarchique, avecCodes;
        const char *n2, *attendu;
    } cas[] = {
        {true, true, "B", "(Nord)"},
        {true, false, "B", "Nord"},
        {true, true, "X", "Aucun libellé"},
        {false, false, "B", "A / B Vente/Ouest"},
        {false, true, "B", "(A / B) (Vente/Ouest)"},
        {false, false, "X", "A / X Vente/Aucun libellé"},
        {false, false, "", "A Vente"},
    };
    for (const auto& c : cas) {
        // The mode is set again for every row, so a row does not depend on the one before it.
        parametrer({{"PAR_ANA_NON_HIERARCHIQUE", !c.hierarchique}});
        EXPECT_EQ(LibelleSectionAna(QStringLiteral("A"), QString::fromLatin1(c.n2), QString(), QString(),
                                    c.avecCodes),
                  QString::fromUtf8(c.attendu))
            << c.hierarchique << c.avecCodes << c.n2;
    }
}

// Another base answers from its own parameter table and sections.
TEST_F(Analytique, AutreBase) {
    // Builds a second base with two sections, N and N/L. The object is kept for the whole test
    // because the calls below query that base by name.
    BaseAnalytiqueAutre autre({"\"N\", \"\", \"\", \"Nord\"", "\"N\", \"L\", \"\", \"Lille\""});
    const QString base = QStringLiteral("DB_ANA_AUTRE");
    // The two bases hold different numbers of levels, 2 and 3, so an answer taken from the wrong
    // one is visible.
    EXPECT_EQ(NombreNiveauxAnalytiquesBase(base), 2);
    EXPECT_EQ(NombreNiveauxAnalytiquesBase(QStringLiteral("DB_D_COMPTA")), 3);
    EXPECT_EQ(LibelleNiveauAnalytique(1, base), QStringLiteral("Région"));
    EXPECT_TRUE(AnalytiqueHierarchique(base));
    EXPECT_EQ(LibelleSectionAna(QStringLiteral("N"), QStringLiteral("L"), QString(), base, true),
              QStringLiteral("(Lille)"));
    EXPECT_EQ(LibelleSectionAna(QStringLiteral("N"), QStringLiteral("L"), QString(), base, false),
              QStringLiteral("Lille"));
    // Here the missing label is put in brackets, whereas on the open dossier a missing
    // hierarchical label comes back without them.
    EXPECT_EQ(LibelleSectionAna(QStringLiteral("S"), QString(), QString(), base, true),
              QStringLiteral("(Aucun libellé)"));
    // The parameter is changed straight in the other base, and the next call must already see it.
    ExecuterSQL(base, QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_ANA_NON_HIERARCHIQUE = TRUE"));
    EXPECT_FALSE(AnalytiqueHierarchique(base));
    // Each level by its own code; "/)" folded, the codes first.
    EXPECT_EQ(LibelleSectionAna(QStringLiteral("N"), QStringLiteral("L"), QString(), base, false),
              QStringLiteral("Nord/Lille"));
    // With independent levels the codes come first, then two blanks, then the labels in brackets.
    EXPECT_EQ(LibelleSectionAna(QStringLiteral("N"), QStringLiteral("L"), QString(), base, true),
              QStringLiteral("N / L  (Nord/Lille)"));
    EXPECT_EQ(LibelleSectionAna(QStringLiteral("S"), QString(), QString(), base, false),
              QStringLiteral("Aucun libellé"));
    // A code with a quote reaches the base as a value.
    EXPECT_EQ(LibelleSectionAna(QStringLiteral("N\" OR \"\"=\""), QString(), QString(), base, false),
              QStringLiteral("Aucun libellé"));
}

// The web copy receives the section the user created, its texts intact.
class AnalytiqueWeb : public FixtureBaseWeb {
protected:
    void creerTablesWeb() override {
        // As the accounting module connects the web copy: literals are escaped by their authors.
        AccesMoteur::SetGestionCaractereEchappement(*moteurWeb, false);
        FixtureBaseWeb::creerTablesWeb();
    }
    // A single level is enough: the check below then has one section to ask for and to copy.
    void completerDossier(TJetStore& base) override {
        FixtureBaseWeb::completerDossier(base);
        base.executer(
            QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_NIV_ANA = 1, PAR_ANA_LIB_N1 = \"Activité\""));
    }
};

TEST_F(AnalytiqueWeb, SectionCreeeCopieeSurLaBaseWeb) {
    TInterceptionMessages boites;
    // The apostrophe, the backslash, the double quotes and the accented letters must each survive
    // both the local write and the web one, whose literals follow different rules.
    boites.AjouterSaisie(QStringLiteral("L'atelier \\ \"été\""));
    EXPECT_TRUE(VerifierSectionsAna(QStringLiteral("A'1"), QString(), QString()));
    // The row reads code, two empty levels, label, hence the three bars in a row after A'1.
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT SEC_N1, SEC_N2, SEC_N3, SEC_LIB FROM SECTION_ANA")),
              QStringLiteral("A'1|||L'atelier \\ \"été\""));
    // The local section must hold the same label: what is escaped for the web copy must not leak
    // into the dossier.
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT SEC_LIB FROM SECTION_ANA")),
              QStringLiteral("L'atelier \\ \"été\""));
}

} // namespace
