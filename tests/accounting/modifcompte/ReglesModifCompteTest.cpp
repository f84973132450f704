// The account window's rules without a display: the VAT column rule, the defaults of a new
// account, the reference-chart label, the display predicates and the pickers' filters.
#include "accounting/accounts/U_ModifCompteRegles.h"
#include "environment/gestion/U_TypesGestion.h"
#include "platform/dataset/TMemDataSet.h"
#include "tests/accounting/support/MessageGestion.h"

#include <gtest/gtest.h>

namespace {

// An account record with the autoliquidation box.
class CompteMemoire : public ::testing::Test {
protected:
    void SetUp() override {
        table.CreerChamp(QStringLiteral("CPT_CODE"), ftString, 13);
        table.CreerChamp(QStringLiteral("CPT_INTRA_COMM"), ftBoolean);
        table.Open();
        table.Append();
        table.FieldByName(QStringLiteral("CPT_INTRA_COMM"))->SetAsBoolean(false);
    }
    void compte(const char* code, bool intra = false) {
        table.FieldByName(QStringLiteral("CPT_CODE"))->SetAsString(QString::fromLatin1(code));
        table.FieldByName(QStringLiteral("CPT_INTRA_COMM"))->SetAsBoolean(intra);
    }
    TMemDataSet table;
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
        {"21540000", false, "XXX-....."},  // investment root (not class 6): CA lines apply
        {"60710000", false, "XXX-....."}, // purchase-exemption root wins over class 6
        {"60600000", false, "XXX-....."}, // class 6 under an investment root
        {"60100000", false, "XXX-...XX"}, // class 6
        {"60100000", true, "XXX-....."},  // class 6 with autoliquidation
        {"70700000", false, "XXX-....."}, // sales
    };
    for (const auto& k : cas) {
        compte(k.compte, k.intra);
        for (int c = 0; c <= 8; ++c) {
            if (c == 3)
                continue;
            EXPECT_EQ(ColonneCompteNonApplicable(table, c, racines.TTC, racines.Investissement, racines.AchatsFranchise),
                      k.colonnes[c] == 'X')
                << k.compte << (k.intra ? " intra" : "") << " column " << c;
        }
    }
    // The number given wins over the record's.
    compte("60100000");
    EXPECT_FALSE(ColonneCompteNonApplicable(table, 2, racines.TTC, racines.Investissement, racines.AchatsFranchise,
                                            QStringLiteral("C000009")));
    for (int c : {-1, 3, 9})
        EXPECT_EQ(test::messageEGestion([&] {
                      ColonneCompteNonApplicable(table, c, racines.TTC, racines.Investissement, racines.AchatsFranchise);
                  }),
                  QStringLiteral("Colonne non gérée !"))
            << c;
}

TEST_F(CompteMemoire, VatTabGroups) {
    const struct {
        const char* compte;
        bool onglet, compteHT, codeTVA, autoliquidation;
        int gaucheCode;
    } cas[] = {
        {"F000123", true, true, false, true, 240},   // supplier: net-of-tax group, no VAT code
        {"60610000", true, false, true, true, 8},    // 6061: the reverse
        {"44571000", true, true, false, false, 240}, // tax-inclusive root: no autoliquidation
        {"41910000", true, false, true, true, 8},    // customer advance
        {"48870000", true, false, true, true, 8},    // 4887
        {"51200000", false, false, false, true, 240},
        {"", false, false, false, false, 240},
    };
    for (const auto& k : cas) {
        compte(k.compte);
        const TAffichageTVA a = AffichageTVA(table, QString::fromLatin1(k.compte), racines);
        EXPECT_EQ(a.Onglet, k.onglet) << k.compte;
        EXPECT_EQ(a.CompteHT, k.compteHT) << k.compte;
        EXPECT_EQ(a.CodeTVA, k.codeTVA) << k.compte;
        EXPECT_EQ(a.Autoliquidation, k.autoliquidation) << k.compte;
        EXPECT_EQ(a.GaucheCodeTVA, k.gaucheCode) << k.compte;
    }
    // References group and the placement of the VAT type group (60110000 is under no root).
    compte("60110000");
    TAffichageTVA a = AffichageTVA(table, QStringLiteral("60110000"), racines);
    EXPECT_FALSE(a.References);
    EXPECT_EQ(a.GaucheTypeTVA, 8);
    compte("60110000", true);
    a = AffichageTVA(table, QStringLiteral("60110000"), racines);
    EXPECT_TRUE(a.CA3 && a.CA12 && a.References);
    EXPECT_EQ(a.GaucheTypeTVA, 240);
}

TEST(ReglesModifCompte, DefaultsOfANewAccount) {
    TEncaissementTVA aucun, clients, fournisseurs;
    clients.SaisieClient = true;
    fournisseurs.ExisteFournisseur = true;
    const struct {
        const char* compte;
        const TEncaissementTVA* encaissement;
        const char *lettrable, *typeTVA;
    } cas[] = {
        {"4011", &aucun, "O", "D"},     {"41100000", &aucun, "O", "D"}, {"6061", &aucun, "N", "D"},
        {"70600000", &aucun, "N", "E"}, {"61100000", &aucun, "N", "E"}, {"C000001", &aucun, "O", "D"},
        {"C000001", &clients, "O", "E"}, {"F000001", &clients, "O", "D"}, {"F000001", &fournisseurs, "O", "E"},
        {"40800000", &fournisseurs, "N", "D"},
    };
    for (const auto& k : cas) {
        EXPECT_EQ(LettrableParDefaut(QString::fromLatin1(k.compte)), QString::fromLatin1(k.lettrable)) << k.compte;
        EXPECT_EQ(TypeTVAParDefaut(QString::fromLatin1(k.compte), *k.encaissement), QString::fromLatin1(k.typeTVA))
            << k.compte;
    }
}

TEST(ReglesModifCompte, ReferenceLabelTakesTheLongestRootFromSixCharactersDown) {
    TMemDataSet racines;
    racines.CreerChamp(QStringLiteral("RR_RAC"), ftString, 13);
    racines.CreerChamp(QStringLiteral("RR_LIB"), ftString, 50);
    racines.Open();
    for (const auto& [rac, lib] : {std::pair{"60", "Achats"}, {"606", "Achats non stockés"},
                                   {"6061", "Fournitures non stockables"}, {"6", "Charges"},
                                   {"6061000", "Trop long"}, {"401", "Fournisseurs"}})
        racines.AppendRecord({QString::fromUtf8(rac), QString::fromUtf8(lib)});
    racines.First();
    const struct {
        const char *compte, *libelle;
    } cas[] = {{"60610000", "Fournitures non stockables"}, {"60620000", "Achats non stockés"},
               {"60100000", "Achats"}, {"70000000", ""}, {"6", ""}, {"606", "Achats non stockés"},
               {"40100000", "Fournisseurs"}};
    for (const auto& k : cas)
        EXPECT_EQ(LibelleReferenceCompte(QString::fromLatin1(k.compte), racines), QString::fromUtf8(k.libelle)) << k.compte;
    EXPECT_EQ(racines.RecNo(), 1);
}

TEST(ReglesModifCompte, DisplayPredicates) {
    // DAS2 box.
    for (const char* c : {"61100000", "62200000", "60400000", "70690000"}) {
        EXPECT_TRUE(AfficherDAS2(QString::fromLatin1(c), true)) << c;
        EXPECT_FALSE(AfficherDAS2(QString::fromLatin1(c), false)) << c;
    }
    EXPECT_FALSE(AfficherDAS2(QStringLiteral("70600000"), true));
    EXPECT_FALSE(AfficherDAS2(QStringLiteral("60610000"), true));
    // Stock accounts and the units caption.
    for (const char* c : {"31000000", "35500000", "38000000"})
        EXPECT_EQ(LibelleSelectionUnites(QString::fromLatin1(c)), QStringLiteral("Sélectionnez une seule unité par quantité"))
            << c;
    for (const char* c : {"30000000", "39100000", "3", "60100000"})
        EXPECT_EQ(LibelleSelectionUnites(QString::fromLatin1(c)),
                  QStringLiteral("Pour un usage restrictif sélectionnez des unités."))
            << c;
    // "Ne pas conserver le détail RAN".
    const struct {
        bool lettrable;
        const char* code;
        bool attendu;
    } ran[] = {{true, "40100000", true}, {false, "40100000", false}, {true, "", false}, {true, "60100000", false},
               {true, "70100000", false}, {true, "C000001", false}, {true, "F000001", false}, {true, "51200000", true}};
    for (const auto& k : ran)
        EXPECT_EQ(AfficherNePasConserverRAN(k.lettrable, QString::fromLatin1(k.code)), k.attendu) << k.code;
    // Due-date plan, reminders, quantities, budget, free-field types.
    EXPECT_TRUE(AfficherPlanEcheancier(QStringLiteral("4011"), true));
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
    EXPECT_FALSE(AfficherBudget(QStringLiteral("70100000"), true, false));
    EXPECT_FALSE(AfficherBudget(QStringLiteral("51200000"), true, true));
    const struct {
        const char *types, *compte;
        bool attendu;
    } types[] = {{"C", "60100000", true}, {"C", "70100000", false}, {"P", "70100000", true}, {"B", "51200000", true},
                 {"B", "60100000", false}, {"CPB", "C000001", false}, {"", "60100000", false}};
    for (const auto& k : types)
        EXPECT_EQ(CompteDeTypesChampLibre(QString::fromLatin1(k.compte), QString::fromLatin1(k.types)), k.attendu)
            << k.types << " " << k.compte;
    // Category roots: lists separated by ";" or ",".
    const QStringList categories{QStringLiteral("60;61"), QStringLiteral("512, 53")};
    EXPECT_TRUE(CompteDansRacinesCategories(QStringLiteral("61100000"), categories));
    EXPECT_TRUE(CompteDansRacinesCategories(QStringLiteral("53000000"), categories));
    EXPECT_FALSE(CompteDansRacinesCategories(QStringLiteral("5"), categories));
    EXPECT_FALSE(CompteDansRacinesCategories(QStringLiteral("70000000"), categories));
}

TEST(ReglesModifCompte, CollectivesOfferedByAccountKind) {
    const struct {
        const char *collectif, *compte;
        bool propose;
    } cas[] = {
        {"41 CLIENTS", "C000001", true},  {"411", "C000001", false},      {"40 FOURN", "C000001", false},
        {"40 FOURN", "F000001", true},    {"41 CLIENTS", "F000001", false}, {"411", "41100001", true},
        {"411 AUTRES", "41100001", true}, {"41 CLIENTS", "41100001", false}, {"40 FOURN", "40100000", false},
        {"512", "41100001", false},
    };
    for (const auto& k : cas)
        EXPECT_EQ(CollectifPropose(QString::fromLatin1(k.collectif), QString::fromLatin1(k.compte)), k.propose)
            << k.collectif << " / " << k.compte;

    // The collective filter in the memory dataset's language.
    TMemDataSet t;
    t.CreerChamp(QStringLiteral("CPT_CODE"), ftString, 13);
    t.CreerChamp(QStringLiteral("CPT_COL"), ftBoolean);
    t.Open();
    for (const auto& [code, col] : {std::pair{"40", true}, {"41", true}, {"411", true}, {"41100001", false}})
        t.AppendRecord({QString::fromLatin1(code), col});
    t.SetFilter(FiltreCollectifs());
    t.SetFiltered(true);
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
        {"F000001", "((CPT_CODE = '6*') OR (CPT_CODE = '20*') OR (CPT_CODE = '21*') OR (CPT_CODE = '4886*'))"},
        {"44571000", "((CPT_CODE = '6*') OR (CPT_CODE = '7*') OR (CPT_CODE = '20*') OR (CPT_CODE = '21*') OR "
                     "(CPT_CODE = '4886*') OR (CPT_CODE = '4887*'))"},
    };
    for (const auto& k : cas) {
        const QString c = QString::fromLatin1(k.condition);
        EXPECT_EQ(FiltreComptesHT(QString::fromLatin1(k.compte), ttc), QStringLiteral("(CPT_COL = FAUX) AND ") + c);
        EXPECT_EQ(WhereQueryCompteHT(QString::fromLatin1(k.compte), ttc),
                  QStringLiteral("(CPT_COL = FALSE) AND ") + QString(c).replace(QStringLiteral("="), QStringLiteral("LIKE")));
    }
    EXPECT_EQ(WhereQueryCompteHT(QStringLiteral("C000001"), ttc),
              QStringLiteral("(CPT_COL = FALSE) AND ((CPT_CODE LIKE '7*') OR (CPT_CODE LIKE '4887*'))"));

    // The memory filter keeps what the condition names, collectives aside.
    TMemDataSet t;
    t.CreerChamp(QStringLiteral("CPT_CODE"), ftString, 13);
    t.CreerChamp(QStringLiteral("CPT_COL"), ftBoolean);
    t.Open();
    for (const auto& [code, col] : {std::pair{"70600000", false}, {"70000000", true}, {"48870000", false},
                                    {"60100000", false}, {"C000001", false}})
        t.AppendRecord({QString::fromLatin1(code), col});
    t.SetFilter(FiltreComptesHT(QStringLiteral("C000001"), ttc));
    t.SetFiltered(true);
    QStringList vus;
    for (t.First(); !t.Eof(); t.Next())
        vus << t.FieldByName(QStringLiteral("CPT_CODE"))->AsString();
    EXPECT_EQ(vus, (QStringList{QStringLiteral("70600000"), QStringLiteral("48870000")}));
}

TEST(ReglesModifCompte, MultiNetOfTaxButtonAndMaskLabel) {
    EXPECT_EQ(AspectMultiHT(0).Bulle, QStringLiteral("Multi hors-taxe pour la saisie comptable (aucun compte)"));
    EXPECT_FALSE(AspectMultiHT(0).Gras);
    EXPECT_EQ(AspectMultiHT(1).Bulle, QStringLiteral("Multi hors-taxe pour la saisie comptable (1 compte)"));
    EXPECT_TRUE(AspectMultiHT(1).Gras);
    EXPECT_EQ(AspectMultiHT(12).Bulle, QStringLiteral("Multi hors-taxe pour la saisie comptable (12 comptes)"));
    EXPECT_EQ(LibelleMasqueSaisie(QString(), false, QString()), QString());
    EXPECT_EQ(LibelleMasqueSaisie(QStringLiteral("AC1"), true, QStringLiteral("Achats")), QStringLiteral("Achats"));
    EXPECT_EQ(LibelleMasqueSaisie(QStringLiteral("ZZ"), false, QString()),
              QStringLiteral("!!! Code écriture type inexistant: ZZ !!!"));
}

} // namespace
