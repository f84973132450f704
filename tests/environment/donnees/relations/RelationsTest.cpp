#include "data/U_ZuvDataBase.h"
#include "environment/donnees/U_RelationsComptaVantor.h"
#include "platform/jet/JetStore.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/Dossiers.h"

#include <QtCore/QMap>
#include <QtCore/QSet>
#include <gtest/gtest.h>
#include <functional>
#include <optional>

namespace {

// A base holding the tables of a definition: each table keyed on one text column (the names
// given, else table + "_ID"), with the referencing column of every link declared to it, plus
// any extra columns asked for. The structure file and the Jet store agree.
class BaseDefinie {
public:
    BaseDefinie(const QString& nomBase, const std::vector<TNoeudIntegrite>& def, const QMap<QString, QString>& cles,
                const QMap<QString, QStringList>& extras = {}) {
        QMap<QString, QStringList> colonnes; // table -> columns, key first
        QStringList ordre;
        auto table = [](const char* nom) { return QString::fromLatin1(nom).section(QStringLiteral("__"), 0, 0); };
        auto cle = [&](const QString& t) { return cles.value(t, t + QStringLiteral("_ID")); };
        auto ajouter = [&](const QString& t, const QString& c) {
            if (!colonnes.contains(t)) {
                ordre << t;
                colonnes[t] << cle(t);
            }
            if (!colonnes[t].contains(c))
                colonnes[t] << c;
        };
        for (const TNoeudIntegrite& n : def) {
            ajouter(table(n.Nom), cle(table(n.Nom)));
            for (const char* e : n.Enfants) {
                const auto enfant = std::find_if(def.begin(), def.end(),
                                                 [&](const TNoeudIntegrite& x) { return qstrcmp(x.Nom, e) == 0; });
                ajouter(table(e), enfant->ChampRenommeDetail ? QString::fromLatin1(enfant->ChampRenommeDetail)
                                                             : cle(table(n.Nom)));
            }
        }
        for (auto it = extras.begin(); it != extras.end(); ++it)
            for (const QString& c : it.value())
                ajouter(it.key(), c);
        QByteArray structure = "#STRUCTURE VERSION: 1\r\n";
        QByteArray index = "#INDEX\r\n", tables = "#TABLES\r\n";
        const QString chemin = dossier.fichier(nomBase + QStringLiteral(".MDB"));
        store.emplace(TJetStore::creer(chemin));
        for (const QString& t : ordre) {
            QStringList ddl;
            for (const QString& c : colonnes[t]) {
                structure += QStringLiteral("%1;%2;VARCHAR;20;%3;%4;\r\n")
                                 .arg(t, c, c == cle(t) ? QStringLiteral("N") : QStringLiteral("O"),
                                      c == cle(t) ? QStringLiteral("O") : QStringLiteral("N"))
                                 .toLatin1();
                ddl << c + QStringLiteral(" TEXT(20)");
            }
            index += QStringLiteral("%1;PK_%1;P;%2;A\r\n").arg(t, cle(t)).toLatin1();
            tables += t.toLatin1() + "\r\n";
            store->executer(QStringLiteral("CREATE TABLE %1 (%2, CONSTRAINT PK_%1 PRIMARY KEY (%3))")
                                .arg(t, ddl.join(QStringLiteral(", ")), cle(t)));
        }
        dossier.ecrire(nomBase + QStringLiteral(".STRUCT"), structure + index + tables);
        ouvrir(nomBase, chemin);
    }
    // The firm's base of that family, as the firm's description makes it.
    explicit BaseDefinie(const QString& famille) {
        const QString chemin = dossier.fichier(famille + QStringLiteral(".MDB"));
        store.emplace(test::creerBaseFamille(famille, chemin, dossier.chemin()));
        ouvrir(QStringLiteral("DB_") + famille, chemin);
    }
    void ouvrir(const QString& nomBase, const QString& chemin) {
        EnregistrerMoteurJet();
        base.SetDatabaseName(nomBase);
        base.SetRepertoireStructure(dossier.chemin() + u'/');
        base.CreerMoteur(ClasseMoteur(TGenreMoteur::Jet), chemin);
        base.Open();
    }
    void executer(const QString& jet) { store->executer(jet); }
    QStringList valeurs(const QString& select) {
        QStringList r;
        for (const QVariantList& l : store->requete(select).lignes)
            r << l.value(0).toString();
        return r;
    }
    TTableIntegrite& noeud(const char* nom) { return *base.RelationsIntegrites()->Noeud(QString::fromLatin1(nom)); }

    test::DossierTemporaire dossier;
    std::optional<TJetStore> store;
    TZuvDataBase base;
};

struct CasDefinition {
    const char* base;
    std::function<const std::vector<TNoeudIntegrite>&()> definition;
    std::function<void(TZuvDataBase&)> installer;
    size_t nbNoeuds;
};

template <class T>
CasDefinition cas(const char* base, size_t nbNoeuds) {
    return {base, &T::Definition, [](TZuvDataBase& b) { TIntegritesBase::Installer<T>(b); }, nbNoeuds};
}

class Definitions : public ::testing::TestWithParam<CasDefinition> {};

} // namespace

INSTANTIATE_TEST_SUITE_P(Relations, Definitions,
                         ::testing::Values(cas<TIntegritesC_COMMUN>("DB_C_COMMUN", 16),
                                           cas<TIntegritesC_COMPTA>("DB_C_COMPTA", 13),
                                           cas<TIntegritesC_GRPERS>("DB_C_GRPERS", 2),
                                           cas<TIntegritesC_PLAQPERS>("DB_C_PLAQPERS", 5),
                                           cas<TIntegritesD_COMPTA>("DB_D_COMPTA", 55),
                                           cas<TIntegritesD_IMMO>("DB_D_IMMO", 5),
                                           cas<TIntegritesD_REVISION>("DB_D_REVISION", 34)),
                         [](const auto& info) { return std::string(info.param.base); });

// Every node finds its table and its children in the base's structure, and the definition
// becomes the base's own.
TEST_P(Definitions, TrouveSesTablesEtSesLiens) {
    const CasDefinition& c = GetParam();
    BaseDefinie b(QString::fromLatin1(c.base), c.definition(), {});
    c.installer(b.base);
    TIntegritesBase* d = b.base.RelationsIntegrites();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->NomsNoeuds().size(), qsizetype(c.nbNoeuds));
    for (const TNoeudIntegrite& n : c.definition()) {
        SCOPED_TRACE(n.Nom);
        TTableIntegrite* noeud = d->Noeud(QString::fromLatin1(n.Nom));
        ASSERT_NE(noeud, nullptr);
        EXPECT_EQ(noeud->NomTable(), QString::fromLatin1(n.Nom).section(QStringLiteral("__"), 0, 0));
        ASSERT_EQ(noeud->ListeTablesReliees().size(), qsizetype(n.Enfants.size()));
        for (size_t i = 0; i < n.Enfants.size(); ++i)
            EXPECT_EQ(noeud->ListeTablesReliees()[qsizetype(i)], d->Noeud(QString::fromLatin1(n.Enfants[i])));
    }
}

TEST_P(Definitions, RefuseeSurUneBaseFermee) {
    TZuvDataBase fermee;
    EXPECT_THROW(GetParam().installer(fermee), TZuvDALException);
}

// On the firm's commons as generated.
TEST(RelationsCommuns, CodeDeProfilChangeDansToutesLesTablesQuiLeCitent) {
    BaseDefinie b(QStringLiteral("C_COMMUN"));
    TIntegritesBase::Installer<TIntegritesC_COMMUN>(b.base);
    for (const char* sql : {
             "INSERT INTO SECURITE (SECU_CODE) VALUES ('S1')",
             "INSERT INTO SECURITE (SECU_CODE) VALUES ('S2')",
             "INSERT INTO SECURITE_FONCTION (SECU_CODE, FONC_CODE) VALUES ('S1', 'F')",
             "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, SECU_CODE, CAB_CODE, DOS_CODE) "
             "VALUES ('C', 'S1', '1', '0001')",
             "INSERT INTO DOSSIER_SECU_EVOLUTION (CAB_CODE, DOS_CODE, SECU_CODE, DSE_SECU_EVO) VALUES ('1', '0001', 'S1', 'S2')",
             "INSERT INTO DOSSIER_SECU_EVOLUTION (CAB_CODE, DOS_CODE, SECU_CODE, DSE_SECU_EVO) VALUES ('1', '0002', 'S2', 'S1')",
         })
        b.executer(QString::fromLatin1(sql));

    b.noeud("SECURITE").Modifier(QStringLiteral("S1"), QStringLiteral("S9"), nullptr);
    EXPECT_EQ(b.valeurs(QStringLiteral("SELECT SECU_CODE FROM SECURITE_FONCTION")), QStringList{QStringLiteral("S9")});
    EXPECT_EQ(b.valeurs(QStringLiteral("SELECT SECU_CODE FROM DOSSIER_COLLABORATEUR_SECURITE")),
              QStringList{QStringLiteral("S9")});
    EXPECT_EQ(b.valeurs(QStringLiteral("SELECT SECU_CODE & '>' & DSE_SECU_EVO FROM DOSSIER_SECU_EVOLUTION "
                                       "ORDER BY DOS_CODE")),
              (QStringList{QStringLiteral("S9>S2"), QStringLiteral("S2>S9")}));

    // Deleting a profile removes the replacements in which it is the replacing one as well.
    b.noeud("SECURITE").Supprimer({QStringLiteral("S2")}, nullptr);
    EXPECT_TRUE(b.valeurs(QStringLiteral("SELECT SECU_CODE FROM DOSSIER_SECU_EVOLUTION")).isEmpty());
    EXPECT_EQ(b.valeurs(QStringLiteral("SELECT SECU_CODE FROM SECURITE")), QStringList{QStringLiteral("S9")});
}

class RelationsDossier : public ::testing::Test {
protected:
    RelationsDossier()
        : b(QStringLiteral("DB_D_COMPTA"), TIntegritesD_COMPTA::Definition(),
            {{QStringLiteral("COMPTE"), QStringLiteral("CPT_CODE")},
             {QStringLiteral("JOURNAL"), QStringLiteral("JNL_CODE")},
             {QStringLiteral("ECRITURE"), QStringLiteral("ECR_CODE")},
             {QStringLiteral("LIGNE_ECRITURE"), QStringLiteral("LE_ID")}},
            {{QStringLiteral("LIGNE_ECRITURE"), {QStringLiteral("JNL_CODE")}}}) {
        TIntegritesBase::Installer<TIntegritesD_COMPTA>(b.base);
        for (const char* sql : {
                 "INSERT INTO COMPTE (CPT_CODE) VALUES ('401')",
                 "INSERT INTO COMPTE (CPT_CODE) VALUES ('512')",
                 "INSERT INTO AUTRE_COMPTE_HT (AUTRE_COMPTE_HT_ID, CPT_CODE, ACH_CPT_CODE) VALUES ('A1', '401', '512')",
                 "INSERT INTO AUTRE_COMPTE_HT (AUTRE_COMPTE_HT_ID, CPT_CODE, ACH_CPT_CODE) VALUES ('A2', '512', '401')",
                 "INSERT INTO AUTRE_COMPTE_HT (AUTRE_COMPTE_HT_ID, CPT_CODE, ACH_CPT_CODE) VALUES ('A3', '512', '512')",
                 "INSERT INTO JOURNAL (JNL_CODE) VALUES ('AC')",
                 "INSERT INTO ECRITURE (ECR_CODE, JNL_CODE) VALUES ('E1', 'AC')",
                 "INSERT INTO LIGNE_ECRITURE (LE_ID, ECR_CODE, CPT_CODE, JNL_CODE) VALUES ('L1', 'E1', '512', 'AC')",
                 "INSERT INTO ANALYTIQUE (ANALYTIQUE_ID, LE_ID) VALUES ('N1', 'L1')",
                 "INSERT INTO BORDEREAU (BORDEREAU_ID, JNL_CODE) VALUES ('B1', 'AC')",
             })
            b.executer(QString::fromLatin1(sql));
    }
    BaseDefinie b;
};

TEST_F(RelationsDossier, CompteSupprimeParSesDeuxLiensAvecLesAutresComptesHT) {
    b.noeud("COMPTE").Supprimer({QStringLiteral("401")}, nullptr);
    EXPECT_EQ(b.valeurs(QStringLiteral("SELECT AUTRE_COMPTE_HT_ID FROM AUTRE_COMPTE_HT")), QStringList{QStringLiteral("A3")});
    EXPECT_EQ(b.valeurs(QStringLiteral("SELECT LE_ID FROM LIGNE_ECRITURE")), QStringList{QStringLiteral("L1")});
}

TEST_F(RelationsDossier, JournalSupprimeJusquAuxLignesAnalytiquesMaisSonCodeNeDescendQueDUnNiveau) {
    b.noeud("JOURNAL").Modifier(QStringLiteral("AC"), QStringLiteral("HA"), nullptr);
    EXPECT_EQ(b.valeurs(QStringLiteral("SELECT JNL_CODE FROM ECRITURE")), QStringList{QStringLiteral("HA")});
    EXPECT_EQ(b.valeurs(QStringLiteral("SELECT JNL_CODE FROM BORDEREAU")), QStringList{QStringLiteral("HA")});
    EXPECT_EQ(b.valeurs(QStringLiteral("SELECT JNL_CODE FROM LIGNE_ECRITURE")), QStringList{QStringLiteral("AC")});

    b.noeud("JOURNAL").Supprimer({QStringLiteral("HA")}, nullptr);
    for (const char* t : {"JOURNAL", "ECRITURE", "LIGNE_ECRITURE", "ANALYTIQUE", "BORDEREAU"})
        EXPECT_TRUE(b.valeurs(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(t))).isEmpty()) << t;
    EXPECT_EQ(b.valeurs(QStringLiteral("SELECT CPT_CODE FROM COMPTE ORDER BY CPT_CODE")),
              (QStringList{QStringLiteral("401"), QStringLiteral("512")}));
}
