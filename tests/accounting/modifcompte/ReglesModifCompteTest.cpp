// The account window's rules without a display: the VAT column rule, the defaults of a new
// account, the reference-chart label, the display predicates and the pickers' filters.
#include "accounting/accounts/U_ModifCompteRegles.h"
#include "environment/gestion/U_TypesGestion.h"
#include "platform/dataset/TMemDataSet.h"
#include "tests/accounting/support/MessageGestion.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// An account record with the autoliquidation box.
class CompteMemoire : public ::testing::Test {
protected:
    // The record is appended but not posted, so it stays open for writing and compte() can change
    // its fields without a further Append or Edit. The box is given an explicit false so that it
    // does not start out as null.
    void SetUp() override {
        table.CreerChamp(QStringLiteral("CPT_CODE"), ftString, 13);
        table.CreerChamp(QStringLiteral("CPT_INTRA_COMM"), ftBoolean);
        table.Open();
        table.Append();
        table.FieldByName(QStringLiteral("CPT_INTRA_COMM"))->SetAsBoolean(false);
    }
    // Both fields are rewritten on the same pending record. Leaving out intra therefore also
    // unticks the box, and a case never inherits the box from the one before.
    void compte(const char* code, bool intra = false) {
        table.FieldByName(QStringLiteral("CPT_CODE"))->SetAsString(QString::fromLatin1(code));
        table.FieldByName(QStringLiteral("CPT_INTRA_COMM"))->SetAsBoolean(intra);
    }
    TMemDataSet table;
    // Each list can hold several roots separated by ";". 606 stands among the investment roots
    // although it belongs to class 6, while 6071 stays outside 606, so the cases can show which
    // rule wins when a class 6 number also falls under a root.
    const TRacinesTVA racines{QStringLiteral("4457;467"), QStringLiteral("2154;606"), QStringLiteral("6071")};
};

TEST_F(CompteMemoire, VatColumnsFollowTheAccountKindAndTheRoots) {
    // Expected "does not apply" for the columns 0 to 8 (3 raises, marked '-').
    const struct {
        const char* compte;
        bool intra;
        const char* colonnes; // columns 0..8: 'X' does not apply, '.' applies
    } cas[] = {
        {"C000001", false, "XX.-X..XX"},  // customer
        {"F000123", false, "XX.-X..XX"},  // supplier
        {"44571000", false, "XX.-XXXXX"}, // tax-inclusive root
        {"21540000", false, "XXX-....."}, // investment root (not class 6): CA lines apply
        {"60710000", false, "XXX-....."}, // purchase-exemption root wins over class 6
        {"60600000", false, "XXX-....."}, // class 6 under an investment root
        {"60100000", false, "XXX-...XX"}, // class 6
        {"60100000", true, "XXX-....."},  // class 6 with autoliquidation
        {"70700000", false, "XXX-....."}, // sales
    };
    // The position in the string is the column number. For 60100000, "XXX-...XX" reads: columns 0
    // to 2 do not apply, 4 to 6 do, 7 and 8 do not. With the autoliquidation box ticked, 7 and 8
    // become '.', which is the whole effect of the box in this table.
    for (const auto& k : cas) {
        compte(k.compte, k.intra);
        for (int c = 0; c <= 8; ++c) {
            if (c == 3)
                continue;
            EXPECT_EQ(ColonneCompteNonApplicable(table, c, racines.TTC, racines.Investissement,
                                                 racines.AchatsFranchise),
                      k.colonnes[c] == 'X')
                << k.compte << (k.intra ? " intra" : "") << " column " << c;
        }
    }
    // The number given wins over the record's.
    compte("60100000");
    // The record holds 60100000, for which column 2 does not apply. Passing C000009 makes the
    // customer rule decide, and there column 2 applies, so the result turns to false without the
    // record being touched.
    EXPECT_FALSE(ColonneCompteNonApplicable(table, 2, racines.TTC, racines.Investissement,
                                            racines.AchatsFranchise, QStringLiteral("C000009")));
    // -1 and 9 lie just outside the range 0 to 8, and 3 is the gap inside it. The record holds an
    // ordinary account, so the column number alone causes the error.
    for (int c : {-1, 3, 9})
        EXPECT_EQ(test::messageEGestion([&] {
                      // The result of the call is dropped because only the text it raises matters
                      // here.
                      ColonneCompteNonApplicable(table, c, racines.TTC, racines.Investissement,
                                                 racines.AchatsFranchise);
                  }),
                  QStringLiteral("Colonne non gérée !"))
            << c;
}

TEST_F(CompteMemoire, VatTabGroups) {
    const struct {
        const char* compte;
        bool onglet, compteHT, codeTVA, autoliquidation;
        // In these cases the left position is 8 exactly when the VAT code group is shown without
        // the net-of-tax group. It is 240 otherwise, even when neither group is shown, as for
        // 51200000 and the empty number.
        int gaucheCode;
    } cas[] = {
        {"F000123", true, true, false, true, 240},   // supplier: net-of-tax group, no VAT code
        {"60610000", true, false, true, true, 8},    // 6061: the reverse
        {"44571000", true, true, false, false, 240}, // tax-inclusive root: no autoliquidation
        {"41910000", true, false, true, true, 8},    // customer advance
        {"48870000", true, false, true, true, 8},    // 4887
        {"51200000", false, false, false, true, 240}, {"", false, false, false, false, 240},
    };
    for (const auto& k : cas) {
        compte(k.compte);
        // The number is passed in addition to the record, and both are kept equal here. The box
        // stays unticked throughout this loop, so the differences between the cases come from the
        // number and the roots.
        const TAffichageTVA a = AffichageTVA(table, QString::fromLatin1(k.compte), racines);
        EXPECT_EQ(a.Onglet, k.onglet) << k.compte;
        EXPECT_EQ(a.CompteHT, k.compteHT) << k.compte;
        EXPECT_EQ(a.CodeTVA, k.codeTVA) << k.compte;
        // Autoliquidation does not depend on the tab: 51200000 expects it to be true while the tab
        // itself is hidden. Among these cases only the tax-inclusive root and the empty number
        // turn it off.
        EXPECT_EQ(a.Autoliquidation, k.autoliquidation) << k.compte;
        EXPECT_EQ(a.GaucheCodeTVA, k.gaucheCode) << k.compte;
    }
    // References group and the placement of the VAT type group (60110000 is under no root).
    compte("60110000");
    TAffichageTVA a = AffichageTVA(table, QStringLiteral("60110000"), racines);
    // Without the box, the references group is hidden and the VAT type group sits at 8. Ticking
    // the box for the same number shows CA3, CA12 and the references, and the type group moves to
    // 240 to stand beside them.
    EXPECT_FALSE(a.References);
    EXPECT_EQ(a.GaucheTypeTVA, 8);
    compte("60110000", true);
    a = AffichageTVA(table, QStringLiteral("60110000"), racines);
    EXPECT_TRUE(a.CA3 && a.CA12 && a.References);
    EXPECT_EQ(a.GaucheTypeTVA, 240);
}

TEST(ReglesModifCompte, DefaultsOfANewAccount) {
    // One flag is set in each of two objects, and aucun sets none. The cases cross them with both
    // kinds of account: F000001 with the customer flag keeps "D", and only its own supplier flag
    // turns it into "E".
    TEncaissementTVA aucun, clients, fournisseurs;
    clients.SaisieClient = true;
    fournisseurs.ExisteFournisseur = true;
    const struct {
        const char* compte;
        // The cases point to the three objects above instead of copying them, so those must
        // outlive the table.
        const TEncaissementTVA* encaissement;
        const char *lettrable, *typeTVA;
    } cas[] = {
        {"4011", &aucun, "O", "D"},           {"41100000", &aucun, "O", "D"},
        {"6061", &aucun, "N", "D"},           {"70600000", &aucun, "N", "E"},
        {"61100000", &aucun, "N", "E"},       {"C000001", &aucun, "O", "D"},
        {"C000001", &clients, "O", "E"},      {"F000001", &clients, "O", "D"},
        {"F000001", &fournisseurs, "O", "E"}, {"40800000", &fournisseurs, "N", "D"},
    };
    // Two independent defaults are checked per number. 70600000 and 61100000 get "E" with no flag
    // set at all, whereas 40800000 keeps "D" even with the supplier flag and is also not "O" for
    // lettrable, unlike 4011.
    for (const auto& k : cas) {
        EXPECT_EQ(LettrableParDefaut(QString::fromLatin1(k.compte)), QString::fromLatin1(k.lettrable))
            << k.compte;
        EXPECT_EQ(TypeTVAParDefaut(QString::fromLatin1(k.compte), *k.encaissement),
                  QString::fromLatin1(k.typeTVA))
            << k.compte;
    }
}

TEST(ReglesModifCompte, ReferenceLabelTakesTheLongestRootFromSixCharactersDown) {
    TMemDataSet racines;
    racines.CreerChamp(QStringLiteral("RR_RAC"), ftString, 13);
    racines.CreerChamp(QStringLiteral("RR_LIB"), ftString, 50);
    racines.Open();
    // Two rows are traps. "6061000" is a prefix of 60610000 but has seven characters, beyond the
    // longest root tried, and "6" is shorter than the roots that may answer. The first element
    // names std::pair and thereby gives the others their type.
    for (const auto& [rac, lib] : {std::pair{"60", "Achats"},
                                   {"606", "Achats non stockés"},
                                   {"6061", "Fournitures non stockables"},
                                   {"6", "Charges"},
                                   {"6061000", "Trop long"},
                                   {"401", "Fournisseurs"}})
        racines.AppendRecord({QString::fromUtf8(rac), QString::fromUtf8(lib)});
    // The cursor starts on the first record so that the last check of the test can tell whether
    // the lookups moved it.
    racines.First();
    const struct {
        const char *compte, *libelle;
    } cas[] = {{"60610000", "Fournitures non stockables"},
               {"60620000", "Achats non stockés"},
               {"60100000", "Achats"},
               {"70000000", ""},
               {"6", ""},
               {"606", "Achats non stockés"},
               {"40100000", "Fournisseurs"}};
    // For 60610000 the tries 606100 and 60610 find nothing, then 6061 matches. 60620000 falls back
    // to 606 and 60100000 to 60. The account "6" gets an empty text although a root "6" exists,
    // and "606" shows that an account may equal its root.
    for (const auto& k : cas)
        EXPECT_EQ(LibelleReferenceCompte(QString::fromLatin1(k.compte), racines),
                  QString::fromUtf8(k.libelle))
            << k.compte;
    // The lookup must leave the caller's cursor where it was, whether or not it found a label.
    EXPECT_EQ(racines.RecNo(), 1);
}

TEST(ReglesModifCompte, DisplayPredicates) {
    // DAS2 box.
    for (const char* c : {"61100000", "62200000", "60400000", "70690000"}) {
        // The same numbers are tried with the flag on and off: a matching root is not enough
        // without the flag.
        EXPECT_TRUE(AfficherDAS2(QString::fromLatin1(c), true)) << c;
        EXPECT_FALSE(AfficherDAS2(QString::fromLatin1(c), false)) << c;
    }
    // 70600000 and 60610000 are close neighbours of the accepted 70690000 and 60400000, so a rule
    // widened to 706 or 60 would fail here.
    EXPECT_FALSE(AfficherDAS2(QStringLiteral("70600000"), true));
    EXPECT_FALSE(AfficherDAS2(QStringLiteral("60610000"), true));
    // Stock accounts and the units caption.
    for (const char* c : {"31000000", "35500000", "38000000"})
        EXPECT_EQ(LibelleSelectionUnites(QString::fromLatin1(c)),
                  QStringLiteral("Sélectionnez une seule unité par quantité"))
            << c;
    // 30 and 39 lie just outside the accepted range, whose ends 31 and 38 are tested above. "3"
    // has no second digit to compare and must fall back to the general caption.
    for (const char* c : {"30000000", "39100000", "3", "60100000"})
        EXPECT_EQ(LibelleSelectionUnites(QString::fromLatin1(c)),
                  QStringLiteral("Pour un usage restrictif sélectionnez des unités."))
            << c;
    // "Ne pas conserver le détail RAN".
    const struct {
        bool lettrable;
        const char* code;
        bool attendu;
    } ran[] = {{true, "40100000", true},  {false, "40100000", false}, {true, "", false},
               {true, "60100000", false}, {true, "70100000", false},  {true, "C000001", false},
               {true, "F000001", false},  {true, "51200000", true}};
    // The flag is necessary but not sufficient: with it set, the box is still refused for an empty
    // code, for classes 6 and 7, and for customer and supplier numbers.
    for (const auto& k : ran)
        EXPECT_EQ(AfficherNePasConserverRAN(k.lettrable, QString::fromLatin1(k.code)), k.attendu) << k.code;
    // Due-date plan, reminders, quantities, budget, free-field types.
    EXPECT_TRUE(AfficherPlanEcheancier(QStringLiteral("4011"), true));
    // Both the general root and an individual supplier number qualify. The reminder rule below is
    // narrower: it takes C000001 but refuses the general account 41100000.
    EXPECT_TRUE(AfficherPlanEcheancier(QStringLiteral("F000001"), true));
    EXPECT_FALSE(AfficherPlanEcheancier(QStringLiteral("4011"), false));
    EXPECT_FALSE(AfficherPlanEcheancier(QStringLiteral("6061"), true));
    EXPECT_TRUE(AfficherRelanceClient(QStringLiteral("C000001"), true));
    EXPECT_FALSE(AfficherRelanceClient(QStringLiteral("C000001"), false));
    EXPECT_FALSE(AfficherRelanceClient(QStringLiteral("41100000"), true));
    EXPECT_TRUE(AfficherQuantite(QStringLiteral("60100000"), true));
    EXPECT_FALSE(AfficherQuantite(QStringLiteral("C000001"), true));
    EXPECT_FALSE(AfficherQuantite(QStringLiteral("60100000"), false));
    EXPECT_TRUE(AfficherBudget(QStringLiteral("70100000"), true, true));
    // Both flags must be set, and the account must also be of a fitting class, since 51200000 is
    // refused with both of them on.
    EXPECT_FALSE(AfficherBudget(QStringLiteral("70100000"), true, false));
    EXPECT_FALSE(AfficherBudget(QStringLiteral("51200000"), true, true));
    const struct {
        const char *types, *compte;
        bool attendu;
    } types[] = {{"C", "60100000", true}, {"C", "70100000", false}, {"P", "70100000", true},
                 {"B", "51200000", true}, {"B", "60100000", false}, {"CPB", "C000001", false},
                 {"", "60100000", false}};
    // The letters work as a set and an empty set accepts nothing. "C" goes with class 6, "P" with
    // class 7 and "B" with 51200000. "C" does not mean a customer: C000001 is refused even by
    // "CPB".
    for (const auto& k : types)
        EXPECT_EQ(CompteDeTypesChampLibre(QString::fromLatin1(k.compte), QString::fromLatin1(k.types)),
                  k.attendu)
            << k.types << " " << k.compte;
    // Category roots: lists separated by ";" or ",".
    const QStringList categories{QStringLiteral("60;61"), QStringLiteral("512, 53")};
    // 61 is the second root of the first list, so the lists are split before comparing.
    EXPECT_TRUE(CompteDansRacinesCategories(QStringLiteral("61100000"), categories));
    // 53 follows a comma and a blank in "512, 53", so the blank must not become part of the root.
    EXPECT_TRUE(CompteDansRacinesCategories(QStringLiteral("53000000"), categories));
    // The account has to start with the root, not the other way round: "5" is a prefix of both 512
    // and 53 and is still refused.
    EXPECT_FALSE(CompteDansRacinesCategories(QStringLiteral("5"), categories));
    EXPECT_FALSE(CompteDansRacinesCategories(QStringLiteral("70000000"), categories));
}

TEST(ReglesModifCompte, CollectivesOfferedByAccountKind) {
    const struct {
        const char *collectif, *compte;
        bool propose;
    } cas[] = {
        {"41 CLIENTS", "C000001", true},  {"411", "C000001", false},         {"40 FOURN", "C000001", false},
        {"40 FOURN", "F000001", true},    {"41 CLIENTS", "F000001", false},  {"411", "41100001", true},
        {"411 AUTRES", "41100001", true}, {"41 CLIENTS", "41100001", false}, {"40 FOURN", "40100000", false},
        {"512", "41100001", false},
    };
    // The part before the blank decides. Customers are offered 41 but not 411, and suppliers are
    // offered 40. A general account is the reverse: 41100001 gets 411, with or without a label,
    // but not 41, although its number starts with it.
    for (const auto& k : cas)
        EXPECT_EQ(CollectifPropose(QString::fromLatin1(k.collectif), QString::fromLatin1(k.compte)),
                  k.propose)
            << k.collectif << " / " << k.compte;

    // The collective filter in the memory dataset's language.
    TMemDataSet t;
    t.CreerChamp(QStringLiteral("CPT_CODE"), ftString, 13);
    t.CreerChamp(QStringLiteral("CPT_COL"), ftBoolean);
    t.Open();
    // Each row but one fails a different part of the filter: 40 and 41 are collectives reserved
    // for suppliers and customers, and 41100001 is not a collective. That leaves 411.
    for (const auto& [code, col] : {std::pair{"40", true}, {"41", true}, {"411", true}, {"41100001", false}})
        t.AppendRecord({QString::fromLatin1(code), col});
    t.SetFilter(FiltreCollectifs());
    t.SetFiltered(true);
    // The cursor is moved after the filter is switched on, so that the field read below comes from
    // a row that passes it.
    t.First();
    EXPECT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(t.FieldByName(QStringLiteral("CPT_CODE"))->AsString(), QStringLiteral("411"));
}

TEST(ReglesModifCompte, NetOfTaxFilterTexts) {
    const QString ttc = QStringLiteral("4457");
    const struct {
        const char *compte, *condition;
    } cas[] = {
        {"C000001", "((CPT_CODE = '7*') OR (CPT_CODE = '4887*'))"},
        {"F000001",
         "((CPT_CODE = '6*') OR (CPT_CODE = '20*') OR (CPT_CODE = '21*') OR (CPT_CODE = '4886*'))"},
        {"44571000", "((CPT_CODE = '6*') OR (CPT_CODE = '7*') OR (CPT_CODE = '20*') OR (CPT_CODE = '21*') OR "
                     "(CPT_CODE = '4886*') OR (CPT_CODE = '4887*'))"},
    };
    for (const auto& k : cas) {
        const QString c = QString::fromLatin1(k.condition);
        // The filter for the memory table writes the boolean as FAUX and uses "=" with a trailing
        // "*" for "starts with".
        EXPECT_EQ(FiltreComptesHT(QString::fromLatin1(k.compte), ttc),
                  QStringLiteral("(CPT_COL = FAUX) AND ") + c);
        // The query text carries the same condition with FALSE and LIKE. The replacement is
        // applied to the condition alone, before joining, because the "=" of the CPT_COL test has
        // to remain.
        EXPECT_EQ(WhereQueryCompteHT(QString::fromLatin1(k.compte), ttc),
                  QStringLiteral("(CPT_COL = FALSE) AND ") +
                      QString(c).replace(QStringLiteral("="), QStringLiteral("LIKE")));
    }
    // One query is also spelled out in full, so the expected text does not rest on the replacement
    // used in the loop.
    EXPECT_EQ(WhereQueryCompteHT(QStringLiteral("C000001"), ttc),
              QStringLiteral("(CPT_COL = FALSE) AND ((CPT_CODE LIKE '7*') OR (CPT_CODE LIKE '4887*'))"));

    // The memory filter keeps what the condition names, collectives aside.
    TMemDataSet t;
    t.CreerChamp(QStringLiteral("CPT_CODE"), ftString, 13);
    t.CreerChamp(QStringLiteral("CPT_COL"), ftBoolean);
    t.Open();
    for (const auto& [code, col] : {std::pair{"70600000", false},
                                    {"70000000", true},
                                    {"48870000", false},
                                    {"60100000", false},
                                    {"C000001", false}})
        t.AppendRecord({QString::fromLatin1(code), col});
    // For a customer the condition keeps 7* and 4887*. 70600000 and 48870000 pass, 70000000 is
    // dropped as a collective, and 60100000 and C000001 match neither pattern. The survivors are
    // expected in the order in which they were added.
    t.SetFilter(FiltreComptesHT(QStringLiteral("C000001"), ttc));
    t.SetFiltered(true);
    QStringList vus;
    for (t.First(); !t.Eof(); t.Next())
        vus << t.FieldByName(QStringLiteral("CPT_CODE"))->AsString();
    EXPECT_EQ(vus, (QStringList{QStringLiteral("70600000"), QStringLiteral("48870000")}));
}

TEST(ReglesModifCompte, MultiNetOfTaxButtonAndMaskLabel) {
    EXPECT_EQ(AspectMultiHT(0).Bulle,
              QStringLiteral("Multi hors-taxe pour la saisie comptable (aucun compte)"));
    // The button turns bold from the first account on. The caption has three forms, for none, one
    // and several.
    EXPECT_FALSE(AspectMultiHT(0).Gras);
    EXPECT_EQ(AspectMultiHT(1).Bulle, QStringLiteral("Multi hors-taxe pour la saisie comptable (1 compte)"));
    EXPECT_TRUE(AspectMultiHT(1).Gras);
    EXPECT_EQ(AspectMultiHT(12).Bulle,
              QStringLiteral("Multi hors-taxe pour la saisie comptable (12 comptes)"));
    // An empty code gives an empty label and no error text. The error text, which quotes the code,
    // is for a code that was entered but not found.
    EXPECT_EQ(LibelleMasqueSaisie(QString(), false, QString()), QString());
    EXPECT_EQ(LibelleMasqueSaisie(QStringLiteral("AC1"), true, QStringLiteral("Achats")),
              QStringLiteral("Achats"));
    EXPECT_EQ(LibelleMasqueSaisie(QStringLiteral("ZZ"), false, QString()),
              QStringLiteral("!!! Code écriture type inexistant: ZZ !!!"));
}

} // namespace

// ---- Checks at validation

TEST(ReglesModifCompte, SubstituteRootQuestionsAcrossManagementAndBalanceSheet) {
    const QString versBilan = QStringLiteral(
        "ATTENTION ! Un compte de gestion vers un compte de bilan est incompatible ! \r\nEtes vous sûr ?");
    const QString versGestion = QStringLiteral(
        "ATTENTION ! Un compte de bilan vers un compte de gestion est incompatible ! \r\nEtes vous sûr ?");
    const struct {
        // origine is the root held before the check. The function takes it by reference and may
        // replace it, hence the separate value expected afterwards.
        const char *numero, *radical, *origine;
        bool oui;
        QString question;
        int resultat;
        const char* origineApres;
    } cas[] = {
        {"60610000", "401", "", true, versBilan, 1, "401"},
        {"70610000", "512", "", false, versBilan, 0, ""},
        {"40110000", "607", "", true, versGestion, 1, "607"},
        {"21540000", "7", "21", false, versGestion, 0, "21"},
        {"60610000", "401", "401", false, QString(), 1, "401"}, // unchanged root: no question
        {"60610000", "607", "", false, QString(), 1, ""},       // same side
        {"40110000", "", "411", false, QString(), 1, "411"},    // emptied root
    };
    for (const auto& c : cas) {
        QString origine = QString::fromLatin1(c.origine);
        QStringList questions;
        // The callback records each question and gives the prepared answer. From 60610000 to 401,
        // Yes returns 1 and stores 401 as the new origin. No returns 0 and leaves the origin
        // alone. A root on the same side returns 1 without a question and does not store the new
        // root either.
        const int r = ControlerRadicalAssimile(QString::fromLatin1(c.numero), QString::fromLatin1(c.radical),
                                               origine, [&](const QString& q) {
                                                   questions << q;
                                                   return c.oui;
                                               });
        SCOPED_TRACE(std::string(c.numero) + " / " + c.radical);
        EXPECT_EQ(r, c.resultat);
        // An empty question in the table stands for no question at all, so the list must be empty
        // rather than hold one blank text.
        EXPECT_EQ(questions, c.question.isEmpty() ? QStringList() : QStringList{c.question});
        EXPECT_EQ(origine, QString::fromLatin1(c.origineApres));
    }
}

TEST(ReglesModifCompte, CollectiveMustFitTheAccount) {
    const struct {
        const char *collectif, *numero;
        bool accepte;
    } cas[] = {
        {"", "40110000", true},      {"41 X", "C000001", true}, {"41 X", "40110000", false},
        {"41 X", "41100000", false}, {"40 F", "F000001", true}, {"40 F", "C000001", false},
        {"4011 X", "40111", true},   {"4011 X", "4012", false}, {"4011", "40110000", true},
        {" X", "60610000", true}, // nothing before the blank
    };
    // Code 41 accepts only customer numbers and 40 only supplier numbers, so "41 X" refuses even
    // 41100000. Another code must be a prefix of the number: 4011 fits 40111 but not 4012. An
    // empty code, including one that is only a blank and a label, accepts the account.
    for (const auto& c : cas)
        EXPECT_EQ(CollectifCompatible(QString::fromLatin1(c.collectif), QString::fromLatin1(c.numero)),
                  c.accepte)
            << c.collectif << " / " << c.numero;
}

// The window and the bases as the chain sees them, with a trace of what it did.
class ServicesFactices : public TServicesValidationCompte {
public:
    // The defaults let the chain run through to a successful save, so a case changes only what it
    // is about.
    int radical = 1, sauvegarde = 1;
    // The lookups compare whole strings, so the chart knows 401 and 60610000 but not 60620000,
    // even though they share a beginning.
    QStringList reference{QStringLiteral("401"), QStringLiteral("60610000")}, codesTVA{QStringLiteral("N20")},
        regroupements{QStringLiteral("R1")};
    bool lignesBloquees = false;
    // Answers are consumed in order, one per question.
    QList<bool> reponses;
    // Warnings, questions, focus moves, creations and saves all go into this one list, so a test
    // can check their order as well as their presence.
    QStringList trace;

    int ControlerRadicalAssimile() override { return radical; }
    bool DansPlanReference(const QString& c) override { return reference.contains(c); }
    bool CodeTVAExiste(const QString& c) override { return codesTVA.contains(c); }
    bool CompteAvecLignesBloquees(const QString&) override { return lignesBloquees; }
    bool RegroupementExiste(const QString& c) override { return regroupements.contains(c); }
    void CreerRegroupement(const QString& c) override { trace << QStringLiteral("creer ") + c; }
    void Avertir(const QString& t) override { trace << t; }
    bool Question(const QString& t) override {
        trace << QStringLiteral("? ") + t;
        // With no answer left the reply is No. The emptiness test must come first, because
        // takeFirst needs a non-empty list.
        return !reponses.isEmpty() && reponses.takeFirst();
    }
    void Montrer(TFocusValidationCompte f) override { trace << QStringLiteral("focus %1").arg(int(f)); }
    TResultatSauvegardeCompte Enregistrer() override {
        trace << QStringLiteral("enregistrer");
        // The number is cast to the result type, so a case can choose the outcome of the save; 2
        // is the failed one.
        return TResultatSauvegardeCompte(sauvegarde);
    }
};

TEST(ReglesModifCompte, ValidationChainStopsAtTheFirstRefusal) {
    using F = TFocusValidationCompte;
    // This builds the same text as Montrer in the fake services; the two formats must stay
    // identical or the traces no longer match.
    const auto focus = [](F f) { return QStringLiteral("focus %1").arg(int(f)); };
    const QString save = QStringLiteral("enregistrer");
    const QString poste =
        QStringLiteral("? Vous allez créer un poste sans paramétrage de TVA, voulez-vous continuer ?");
    const QString regroupement =
        QStringLiteral("? Le code regroupement saisi n'existe pas !\r\nVoulez-vous le créer ?");
    const QString bloque =
        QStringLiteral("Impossible de modifier un compte possédant des écritures validées ou historisées !");
    const struct {
        const char* nom;
        // Each case receives a valid entry and willing services, and spoils only what it needs.
        // Several leave the services unnamed because they change the entry alone.
        std::function<void(TSaisieValidationCompte&, ServicesFactices&)> preparer;
        // 0 is expected whenever the chain stops before saving. Otherwise the result is that of
        // the save: 1, or 2 when it fails.
        int resultat;
        QStringList trace;
    } cas[] = {
        {"saved", [](auto&, auto&) {}, 1, {save}},
        {"save failed", [](auto&, auto& v) { v.sauvegarde = 2; }, 2, {save}},
        {"root refused", [](auto&, auto& v) { v.radical = 0; }, 0, {}},
        {"root outside the reference chart",
         [](auto& s, auto&) { s.Assimile = QStringLiteral("999"); },
         0,
         {QStringLiteral("Le radical assimilé ne fait pas partie du plan de référence !"),
          focus(F::Assimile)}},
        {"incorrect number",
         [](auto& s, auto&) { s.NumeroCorrect = false; },
         0,
         {QStringLiteral("Numéro de compte comptable incorrect !")}},
        {"firm check: number outside the chart",
         [](auto& s, auto&) {
             s.ControleCabinet = true;
             // Numero and CptCode move together, since a difference between them would count as a
             // renumbering, which is a separate check.
             s.Numero = s.CptCode = QStringLiteral("60620000");
         },
         0,
         {QStringLiteral("Compte \"60620000\" non présent dans le plan de référence \"PCG\" !")}},
        {"firm check: a substitute root in the chart stands for the number",
         [](auto& s, auto&) {
             s.ControleCabinet = true;
             s.Numero = s.CptCode = QStringLiteral("60620000");
             // The number is still outside the chart, but 401 is in it, so the check passes on the
             // substitute root.
             s.Assimile = QStringLiteral("401");
         },
         1,
         {save}},
        {"missing VAT code",
         [](auto& s, auto&) { s.CodeTVA = QStringLiteral(" ZZ "); },
         0,
         {QStringLiteral("Le code TVA n'existe pas !"), focus(F::CodeTVA)}},
        {"VAT code edit disabled",
         [](auto& s, auto&) { s.CodeTVA = QStringLiteral("ZZ"), s.CodeTVAActif = false; },
         1,
         {save}},
        {"collective of customers on a general account",
         [](auto& s, auto&) { s.Collectif = QStringLiteral("41 X"); },
         0,
         {QStringLiteral("Le collectif n'est pas compatible avec le compte !"), focus(F::Collectif)}},
        {"post without VAT: No",
         [](auto& s, auto&) {
             // A post label with no VAT code is what triggers the question. No answer is prepared,
             // so the fake replies No.
             s.PosteLib = QStringLiteral("Fournitures");
             s.CodeTVA.clear();
         },
         0,
         {poste, focus(F::CompteHT)}},
        {"post without VAT: No, net-of-tax group hidden",
         [](auto& s, auto&) {
             s.PosteLib = QStringLiteral("Fournitures");
             s.CodeTVA.clear();
             // With the net-of-tax group hidden, the focus has to go to the VAT code instead of a
             // field that cannot be seen.
             s.GroupeCompteHTVisible = false;
         },
         0,
         {poste, focus(F::CodeTVA)}},
        {"post without VAT: Yes",
         [](auto& s, auto& v) {
             s.PosteLib = QStringLiteral("Fournitures");
             s.CodeTVA.clear();
             v.reponses = {true};
         },
         1,
         {poste, save}},
        {"renumbering with validated or archived lines",
         [](auto& s, auto& v) {
             // Only Numero changes while CptCode keeps 60610000, which makes this a renumbering.
             // Blocked lines then refuse it, while the next case shows the same change being saved
             // without them.
             s.Numero = QStringLiteral("60620000");
             v.lignesBloquees = true;
         },
         0,
         {bloque, focus(F::Numero)}},
        {"renumbering without such lines",
         [](auto& s, auto&) { s.Numero = QStringLiteral("60620000"); },
         1,
         {save}},
        {"missing grouping: No",
         [](auto& s, auto&) { s.Regroupement = QStringLiteral("R9"); },
         0,
         {regroupement, focus(F::Regroupement)}},
        {"missing grouping: Yes",
         [](auto& s, auto& v) {
             // R9 is unknown to the fake. After a Yes the trace must show the creation before the
             // save, so the grouping exists by the time the account refers to it.
             s.Regroupement = QStringLiteral("R9");
             v.reponses = {true};
         },
         1,
         {regroupement, QStringLiteral("creer R9"), save}},
    };
    for (const auto& c : cas) {
        // The entry and the services are rebuilt for each case, so no answer, trace or changed
        // field leaks into the next one.
        TSaisieValidationCompte s;
        s.Numero = s.CptCode = QStringLiteral("60610000");
        s.CodeTVA = QStringLiteral("N20");
        s.Regroupement = QStringLiteral("R1");
        s.PlanReference = QStringLiteral("PCG");
        // Everything is visible and editable by default; the cases about a hidden group or a
        // disabled edit switch off a single flag.
        s.CodeTVAActif = s.OngletsTVAPosteVisibles = s.GroupeCompteHTVisible = s.GroupeCodeTVAVisible = true;
        ServicesFactices v;
        c.preparer(s, v);
        EXPECT_EQ(int(ValiderCompte(s, v)), c.resultat) << c.nom; // the modal result
        // The whole trace is compared, so a refusal also proves that nothing was asked, created or
        // saved after it.
        EXPECT_EQ(v.trace, c.trace) << c.nom << ": " << v.trace.join(u'|').toStdString();
    }
}
