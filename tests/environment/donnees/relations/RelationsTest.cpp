/*
 * Checks the integrity definitions of seven database families against freshly generated Jet bases,
 * then follows real changes and deletions through two of them. Each test builds its base in a
 * temporary folder, installs a definition on it and reaches the nodes by name. Rows are inserted
 * and read back through a direct store handle, while the changes under test go through the data
 * layer opened on the same file, so the results are checked independently of the layer that made
 * them. The definition must be installed before a node is asked for.
 */
#include "data/U_ZuvDataBase.h"
#include "environment/donnees/U_RelationsComptaVantor.h"
#include "platform/jet/JetStore.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/Dossiers.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

// A firm's base of one family, empty, as the firm's description makes it, its structure file
// beside it where the data layer reads the keys.
class BaseDefinie {
public:
    // The file is generated first, then the data layer is pointed at it. No definition is
    // installed here, so that each test can choose when and how to do it.
    explicit BaseDefinie(const QString& famille) {
        const QString chemin = dossier.fichier(famille + QStringLiteral(".MDB"));
        store.emplace(test::creerBaseFamille(famille, chemin, dossier.chemin()));
        EnregistrerMoteurJet();
        base.SetDatabaseName(QStringLiteral("DB_") + famille);
        base.SetRepertoireStructure(dossier.chemin() + u'/');
        base.CreerMoteur(ClasseMoteur(TGenreMoteur::Jet), chemin);
        base.Open();
    }
    void executer(const QString& jet) { store->executer(jet); }
    // Keeps the first column of each row, as text, so a numeric code 10 is compared with "10".
    // Rows come in the order of the query, hence the ORDER BY wherever several are expected.
    QStringList valeurs(const QString& select) {
        QStringList r;
        for (const QVariantList& l : store->requete(select).lignes)
            r << l.value(0).toString();
        return r;
    }
    // Both pointers are dereferenced here, so a definition must already be installed on the base
    // and the name must be one of its nodes.
    TTableIntegrite& noeud(const char* nom) {
        return *base.RelationsIntegrites()->Noeud(QString::fromLatin1(nom));
    }

    // Declared first so that it is destroyed last: the folder outlives the store and the data
    // layer, which both work on a file inside it.
    test::DossierTemporaire dossier;
    std::optional<TJetStore> store;
    TZuvDataBase base;
};

// Hides the definition class behind two functions, so that unrelated classes can serve as values
// of one test parameter type.
struct CasDefinition {
    const char* famille;
    std::function<const std::vector<TNoeudIntegrite>&()> definition;
    std::function<void(TZuvDataBase&)> installer;
    size_t nbNoeuds;
};

// The class is known only at compile time; this binds its static Definition and its Installer call
// into an ordinary value.
template <class T> CasDefinition cas(const char* famille, size_t nbNoeuds) {
    return {famille, &T::Definition, [](TZuvDataBase& b) { TIntegritesBase::Installer<T>(b); }, nbNoeuds};
}

class Definitions : public ::testing::TestWithParam<CasDefinition> {};

} // namespace

// The number is the count of nodes expected in the installed definition, so adding or removing a
// node means changing it here too. The family name becomes the end of the test's name and must
// therefore hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Relations, Definitions,
    ::testing::Values(cas<TIntegritesC_COMMUN>("C_COMMUN", 16), cas<TIntegritesC_COMPTA>("C_COMPTA", 13),
                      cas<TIntegritesC_GRPERS>("C_GRPERS", 2), cas<TIntegritesC_PLAQPERS>("C_PLAQPERS", 5),
                      cas<TIntegritesD_COMPTA>("D_COMPTA", 55), cas<TIntegritesD_IMMO>("D_IMMO", 5),
                      cas<TIntegritesD_REVISION>("D_REVISION", 34)),
    [](const auto& info) { return std::string(info.param.famille); });

// On the firm's base of its family, every node finds its table and its children, every table
// that others reference has its key in the structure the data layer reads, and the definition
// becomes the base's own.
TEST_P(Definitions, TrouveSesTablesEtSesLiens) {
    const CasDefinition& c = GetParam();
    BaseDefinie b(QString::fromLatin1(c.famille));
    c.installer(b.base);
    TIntegritesBase* d = b.base.RelationsIntegrites();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->NomsNoeuds().size(), qsizetype(c.nbNoeuds));
    for (const TNoeudIntegrite& n : c.definition()) {
        SCOPED_TRACE(n.Nom);
        TTableIntegrite* noeud = d->Noeud(QString::fromLatin1(n.Nom));
        ASSERT_NE(noeud, nullptr);
        // A node's name may carry a suffix after a double underscore, and the table is the part
        // before it: both T and T__2 stand for table T. One table can thus appear as several
        // nodes.
        EXPECT_EQ(noeud->NomTable(), QString::fromLatin1(n.Nom).section(QStringLiteral("__"), 0, 0));
        if (!n.Enfants.empty()) {
            EXPECT_FALSE(noeud->IndexTable().isEmpty());
        }
        // An assertion rather than an expectation, because the loop below indexes both lists in
        // step. The children must come in the order of the definition and be the very node objects
        // that the lookup by name returns.
        ASSERT_EQ(noeud->ListeTablesReliees().size(), qsizetype(n.Enfants.size()));
        for (size_t i = 0; i < n.Enfants.size(); ++i)
            EXPECT_EQ(noeud->ListeTablesReliees()[qsizetype(i)], d->Noeud(QString::fromLatin1(n.Enfants[i])));
    }
}

// The base is neither given an engine nor opened, and installing a definition on it must throw.
TEST_P(Definitions, RefuseeSurUneBaseFermee) {
    TZuvDataBase fermee;
    EXPECT_THROW(GetParam().installer(fermee), TZuvDALException);
}

// On the firm's commons as generated.
TEST(RelationsCommuns, CodeDeProfilChangeDansToutesLesTablesQuiLeCitent) {
    BaseDefinie b(QStringLiteral("C_COMMUN"));
    TIntegritesBase::Installer<TIntegritesC_COMMUN>(b.base);
    // S1 stands once in each of the two profile columns of DOSSIER_SECU_EVOLUTION, so the test can
    // tell whether both links to SECURITE are followed.
    for (const char* sql : {
             "INSERT INTO SECURITE (SECU_CODE) VALUES ('S1')",
             "INSERT INTO SECURITE (SECU_CODE) VALUES ('S2')",
             "INSERT INTO SECURITE_FONCTION (SECU_CODE, FONC_CODE) VALUES ('S1', 'F')",
             "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, SECU_CODE, CAB_CODE, DOS_CODE) "
             "VALUES ('C', 'S1', '1', '0001')",
             "INSERT INTO DOSSIER_SECU_EVOLUTION (CAB_CODE, DOS_CODE, SECU_CODE, DSE_SECU_EVO) VALUES ('1', "
             "'0001', 'S1', 'S2')",
             "INSERT INTO DOSSIER_SECU_EVOLUTION (CAB_CODE, DOS_CODE, SECU_CODE, DSE_SECU_EVO) VALUES ('1', "
             "'0002', 'S2', 'S1')",
         })
        b.executer(QString::fromLatin1(sql));

    // Row 0001 goes from S1>S2 to S9>S2 through its first column, and row 0002 from S2>S1 to S2>S9
    // through its second.
    b.noeud("SECURITE").Modifier(QStringLiteral("S1"), QStringLiteral("S9"), nullptr);
    EXPECT_EQ(b.valeurs(QStringLiteral("SELECT SECU_CODE FROM SECURITE_FONCTION")),
              QStringList{QStringLiteral("S9")});
    EXPECT_EQ(b.valeurs(QStringLiteral("SELECT SECU_CODE FROM DOSSIER_COLLABORATEUR_SECURITE")),
              QStringList{QStringLiteral("S9")});
    EXPECT_EQ(b.valeurs(QStringLiteral("SELECT SECU_CODE & '>' & DSE_SECU_EVO FROM DOSSIER_SECU_EVOLUTION "
                                       "ORDER BY DOS_CODE")),
              (QStringList{QStringLiteral("S9>S2"), QStringLiteral("S2>S9")}));

    // Deleting a profile removes the replacements in which it is the replacing one as well.
    b.noeud("SECURITE").Supprimer({QStringLiteral("S2")}, nullptr);
    // Row 0002 goes because S2 is its profile, row 0001 because S2 is its replacement; S9 itself
    // stays in SECURITE.
    EXPECT_TRUE(b.valeurs(QStringLiteral("SELECT SECU_CODE FROM DOSSIER_SECU_EVOLUTION")).isEmpty());
    EXPECT_EQ(b.valeurs(QStringLiteral("SELECT SECU_CODE FROM SECURITE")), QStringList{QStringLiteral("S9")});
}

// On the firm's dossier base as generated.
class RelationsDossier : public ::testing::Test {
protected:
    RelationsDossier() : b(QStringLiteral("D_COMPTA")) {
        TIntegritesBase::Installer<TIntegritesD_COMPTA>(b.base);
        for (const char* sql : {
                 "INSERT INTO COMPTE (CPT_CODE) VALUES ('401')",
                 "INSERT INTO COMPTE (CPT_CODE) VALUES ('512')",
                 "INSERT INTO AUTRE_COMPTE_HT (CPT_CODE, ACH_CPT_CODE) VALUES ('401', '512')",
                 "INSERT INTO AUTRE_COMPTE_HT (CPT_CODE, ACH_CPT_CODE) VALUES ('512', '401')",
                 "INSERT INTO AUTRE_COMPTE_HT (CPT_CODE, ACH_CPT_CODE) VALUES ('512', '512')",
                 "INSERT INTO TIERS (TIER_CODE, CPT_CODE) VALUES (7, '401')",
                 "INSERT INTO RECO_TIERS (RECO_CODE, TIER_CODE) VALUES (70, 7)",
                 "INSERT INTO JOURNAL (JNL_CODE) VALUES ('AC')",
                 "INSERT INTO ECRITURE (ECR_CODE, JNL_CODE) VALUES (1, 'AC')",
                 "INSERT INTO LIGNE_ECRITURE (LE_CODE, ECR_CODE, CPT_CODE) VALUES (10, 1, '512')",
                 "INSERT INTO ANALYTIQUE (ANA_CODE, LE_CODE) VALUES (100, 10)",
                 "INSERT INTO BORDEREAU (BOR_CODE, JNL_CODE) VALUES (2, 'AC')",
                 "INSERT INTO LIGNE_BORDEREAU (LB_CODE, BOR_CODE, CPT_CODE) VALUES (20, 2, '401')",
             })
            b.executer(QString::fromLatin1(sql));
    }
    // Google Test builds a new fixture object for each test, so each one starts from its own base
    // with these same rows.
    BaseDefinie b;
};

TEST_F(RelationsDossier, CompteSupprimeParSesDeuxLiensAvecLesAutresComptesHT) {
    b.noeud("COMPTE").Supprimer({QStringLiteral("401")}, nullptr);
    // 401>512 goes by its first column and 512>401 by its second; only the row that does not cite
    // 401 remains.
    EXPECT_EQ(b.valeurs(QStringLiteral("SELECT CPT_CODE & '>' & ACH_CPT_CODE FROM AUTRE_COMPTE_HT")),
              QStringList{QStringLiteral("512>512")});
    // Its third party goes with its recognition zones, two levels down.
    EXPECT_TRUE(b.valeurs(QStringLiteral("SELECT TIER_CODE FROM TIERS")).isEmpty());
    EXPECT_TRUE(b.valeurs(QStringLiteral("SELECT RECO_CODE FROM RECO_TIERS")).isEmpty());
    EXPECT_TRUE(b.valeurs(QStringLiteral("SELECT LB_CODE FROM LIGNE_BORDEREAU")).isEmpty());
    EXPECT_EQ(b.valeurs(QStringLiteral("SELECT LE_CODE FROM LIGNE_ECRITURE")),
              QStringList{QStringLiteral("10")});
}

// A journal's new code reaches its entries and slips; the entry lines, which hold no journal code,
// are not touched (a change carried further down would fail on them).
TEST_F(RelationsDossier, JournalSupprimeJusquAuxLignesAnalytiquesMaisSonCodeNeDescendQueDUnNiveau) {
    b.noeud("JOURNAL").Modifier(QStringLiteral("AC"), QStringLiteral("HA"), nullptr);
    EXPECT_EQ(b.valeurs(QStringLiteral("SELECT JNL_CODE FROM ECRITURE")), QStringList{QStringLiteral("HA")});
    EXPECT_EQ(b.valeurs(QStringLiteral("SELECT JNL_CODE FROM BORDEREAU")), QStringList{QStringLiteral("HA")});
    EXPECT_EQ(b.valeurs(QStringLiteral("SELECT ECR_CODE FROM LIGNE_ECRITURE")),
              QStringList{QStringLiteral("1")});

    // The journal must be named by its new code, since AC no longer exists. The deletion then runs
    // three levels down, from journal to entry to entry line to analytic line, and two levels on
    // the slip side.
    b.noeud("JOURNAL").Supprimer({QStringLiteral("HA")}, nullptr);
    for (const char* t :
         {"JOURNAL", "ECRITURE", "LIGNE_ECRITURE", "ANALYTIQUE", "BORDEREAU", "LIGNE_BORDEREAU"})
        EXPECT_TRUE(b.valeurs(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(t))).isEmpty()) << t;
    // Deletion goes from parent to child only: the accounts cited by the deleted lines remain.
    EXPECT_EQ(b.valeurs(QStringLiteral("SELECT CPT_CODE FROM COMPTE ORDER BY CPT_CODE")),
              (QStringList{QStringLiteral("401"), QStringLiteral("512")}));
}
