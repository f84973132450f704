// The statements of the web accounting base's catch-up, built without a server: which blocks a
// stored version queues, how the guards read the schema, the bank copy and the text literals.
// hors-description-fichier: the statements below are the builder's expected texts; none is run.
#include "data/U_LitteralMySQL.h"
#include "upgrade/comptaweb/U_MajStructureComptaMySQL.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <gtest/gtest.h>

namespace {

// A schema given as "TABLE.CHAMP" -> length (0 for a column that is not text) and the names of
// its indexes as "TABLE.INDEX".
class SchemaDonne : public ISchemaComptaMySQL {
public:
    QHash<QString, int> champs;
    QSet<QString> index;
    bool TableExiste(const QString& Table) override {
        for (auto it = champs.cbegin(); it != champs.cend(); ++it)
            if (it.key().startsWith(Table.toUpper() + u'.'))
                return true;
        return false;
    }
    bool ChampExiste(const QString& Table, const QString& Champ) override {
        return champs.contains(Table.toUpper() + u'.' + Champ.toUpper());
    }
    int LongueurChamp(const QString& Table, const QString& Champ) override {
        return champs.value(Table.toUpper() + u'.' + Champ.toUpper());
    }
    bool IndexExiste(const QString& Table, const QString& Index) override {
        return index.contains(Table.toUpper() + u'.' + Index.toUpper());
    }
};

QStringList construire(SchemaDonne& schema, int version, bool accesClient = false,
                       std::vector<TBanqueJet> banques = {}) {
    TRequetesStructureComptaMySQL r(schema, accesClient);
    r.Construire(version, [&] { return banques; });
    return r.Requetes();
}

QStringList versions(const QStringList& requetes) {
    QStringList v;
    for (const QString& r : requetes)
        if (r.startsWith(QStringLiteral("UPDATE VERSION SET VER_NUM = ")))
            v << r.mid(29);
    return v;
}

int compter(const QStringList& requetes, const QString& debut) {
    int n = 0;
    for (const QString& r : requetes)
        n += r.startsWith(debut, Qt::CaseInsensitive) ? 1 : 0;
    return n;
}

// The blocks queued for a stored version: each one ends with its own version, there is no 303,
// and a base at 316 or above gets nothing.
TEST(ConstructeurComptaMySQL, BlocsAuDessusDeLaVersionStockee) {
    const struct {
        int version;
        const char* attendu;
    } cas[] = {
        {0, "295 296 297 298 299 300 301 302 304 305 306 307 308 309 310 311 312 313 314 315 316"},
        {302, "304 305 306 307 308 309 310 311 312 313 314 315 316"},
        {314, "315 316"},
        {315, "316"},
        {316, ""},
        {400, ""},
    };
    for (const auto& c : cas) {
        SchemaDonne schema;
        const QStringList r = construire(schema, c.version);
        EXPECT_EQ(versions(r).join(u' '), QString::fromLatin1(c.attendu)) << c.version;
        if (!r.isEmpty()) {
            EXPECT_EQ(r.last(), QStringLiteral("UPDATE VERSION SET VER_NUM = 316")) << c.version;
        }
    }
}

// Guards read the schema: a column the schema has is never added, a column of the right length
// is left alone (block 307 then writes only its version), a missing index is added once.
TEST(ConstructeurComptaMySQL, GardesSurLeSchema) {
    const struct {
        const char* nom;
        int version;
        std::vector<std::pair<const char*, int>> champs;
        std::vector<const char*> index;
        std::vector<const char*> attendues;
    } cas[] = {
        {"libellé déjà de 50", 306, {{"COMPTE.CPT_LIB", 50}}, {}, {"UPDATE VERSION SET VER_NUM = 307"}},
        {"libellé de 30 élargi",
         306,
         {{"COMPTE.CPT_LIB", 30}},
         {},
         {"ALTER TABLE COMPTE MODIFY CPT_LIB VARCHAR(50)", "UPDATE VERSION SET VER_NUM = 307"}},
        {"libellé absent", 306, {}, {}, {"UPDATE VERSION SET VER_NUM = 307"}},
        {"index présents",
         310,
         {},
         {"ECRITURE.ECR_CODE_MDB", "LIGNE_ECRITURE.LE_CODE_MDB"},
         {"UPDATE VERSION SET VER_NUM = 311"}},
        {"index absents",
         310,
         {},
         {},
         {"ALTER TABLE ECRITURE ADD INDEX (ECR_CODE_MDB)",
          "ALTER TABLE LIGNE_ECRITURE ADD INDEX (LE_CODE_MDB)", "UPDATE VERSION SET VER_NUM = 311"}},
        {"clé des lignes par compte présente",
         315,
         {},
         {"LIGNE_ECRITURE.CPT_CODE"},
         {"UPDATE VERSION SET VER_NUM = 316"}},
        {"clé des lignes par compte absente",
         315,
         {},
         {"TIERS.CPT_CODE"},
         {"ALTER TABLE LIGNE_ECRITURE ADD INDEX CPT_CODE (CPT_CODE, LE_CODE_MDB)",
          "UPDATE VERSION SET VER_NUM = 316"}},
        {"colonne déjà là",
         313,
         {{"ECRITURE.ECR_CODE_TEMP", 0}},
         {},
         {"ALTER TABLE LIGNE_ECRITURE ADD LE_CODE_TEMP DOUBLE DEFAULT 0",
          "UPDATE VERSION SET VER_NUM = 314"}},
    };
    for (const auto& c : cas) {
        SchemaDonne schema;
        for (const auto& [champ, longueur] : c.champs)
            schema.champs.insert(QString::fromLatin1(champ), longueur);
        for (const char* i : c.index)
            schema.index.insert(QString::fromLatin1(i));
        QStringList attendues;
        for (const char* a : c.attendues)
            attendues << QString::fromLatin1(a);
        QStringList r = construire(schema, c.version);
        // Only the block right above the version is compared.
        r = r.mid(0,
                  r.indexOf(QStringLiteral("UPDATE VERSION SET VER_NUM = %1").arg(versions(r).value(0))) + 1);
        EXPECT_EQ(r, attendues) << c.nom;
    }
}

// The web publication flag: an existing one is reset only in client access; a missing one is
// added and set to 0 in client access, 1 otherwise.
TEST(ConstructeurComptaMySQL, DrapeauDePublicationWeb) {
    const struct {
        bool present, accesClient;
        std::vector<const char*> attendues;
    } cas[] = {
        {true, true, {"UPDATE PARAMETRE SET PAR_QUOREL = 0"}},
        {true, false, {}},
        {false,
         true,
         {"ALTER TABLE PARAMETRE ADD PAR_QUOREL TINYINT(1) DEFAULT 0",
          "UPDATE PARAMETRE SET PAR_QUOREL = 0"}},
        {false,
         false,
         {"ALTER TABLE PARAMETRE ADD PAR_QUOREL TINYINT(1) DEFAULT 0",
          "UPDATE PARAMETRE SET PAR_QUOREL = 1"}},
    };
    for (const auto& c : cas) {
        SchemaDonne schema;
        if (c.present)
            schema.champs.insert(QStringLiteral("PARAMETRE.PAR_QUOREL"), 0);
        QStringList quorel;
        for (const QString& r : construire(schema, 0, c.accesClient))
            if (r.contains(QStringLiteral("PAR_QUOREL")))
                quorel << r;
        QStringList attendues;
        for (const char* a : c.attendues)
            attendues << QString::fromLatin1(a);
        EXPECT_EQ(quorel, attendues) << c.present << c.accesClient;
    }
}

// A column is added once, with its follow-up only when added; a table the run creates has its
// columns for the later blocks (widened, never added again), and a column it adds to an existing
// table is seen by a later guard.
TEST(ConstructeurComptaMySQL, CeQueLaMiseANiveauAjouteElleMeme) {
    SchemaDonne vide;
    const QStringList r = construire(vide, 0);
    QSet<QString> ajouts;
    for (const QString& s : r)
        if (s.startsWith(QStringLiteral("ALTER TABLE")) && s.contains(QStringLiteral(" ADD ")) &&
            !s.contains(QStringLiteral("ADD INDEX"))) {
            const QString cle = s.section(u' ', 2, 2).toUpper() + u'.' + s.section(u' ', 4, 4).toUpper();
            EXPECT_FALSE(ajouts.contains(cle)) << cle.toStdString();
            ajouts.insert(cle);
        }
    // DOCUMENT_COMPTE is created with a label of 40, widened in block 299.
    EXPECT_EQ(r.count(QStringLiteral("ALTER TABLE DOCUMENT_COMPTE MODIFY DCPT_LIB VARCHAR(200)")), 1);
    // ZUV_BANQUE_INFO is created with ZUV_LIB at 50: no change; completed in blocks 300 and 309.
    EXPECT_EQ(compter(r, QStringLiteral("ALTER TABLE ZUV_BANQUE_INFO MODIFY")), 0);
    EXPECT_EQ(r.count(QStringLiteral("ALTER TABLE ZUV_BANQUE_INFO ADD ZUV_LI_OPE VARCHAR(2) DEFAULT ''")), 1);
    EXPECT_EQ(r.count(QStringLiteral("ALTER TABLE ZUV_BANQUE_INFO ADD ZUV_LI_GED VARCHAR(32) DEFAULT ''")),
              1);
    // Follow-ups of an added column, and the one that always runs.
    const qsizetype ajout =
        r.indexOf(QStringLiteral("ALTER TABLE LIGNE_ECRITURE ADD LE_VAL_ECR INT(11) NULL DEFAULT 0"));
    ASSERT_GE(ajout, 0);
    EXPECT_EQ(r.value(ajout + 1),
              QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_VAL_ECR = LE_VAL WHERE (LE_VAL IS NOT NULL)"));
    EXPECT_EQ(
        r.count(QStringLiteral("UPDATE PARAMETRE SET PAR_CHOIX_SAISIE = 1 WHERE (PAR_CHOIX_SAISIE IS NULL)")),
        1);
    EXPECT_EQ(compter(r, QStringLiteral("CREATE TABLE IF NOT EXISTS `WUSER_DROIT`")), 1);
    EXPECT_TRUE(r.filter(QStringLiteral("`WUSER_DROIT`"))
                    .value(0)
                    .endsWith(QStringLiteral(") ENGINE=MyISAM AUTO_INCREMENT=76 DEFAULT CHARSET=latin1")));
    EXPECT_EQ(compter(r, QStringLiteral("insert ignore into fonction")), 7);

    SchemaDonne complet;
    complet.champs.insert(QStringLiteral("LIGNE_ECRITURE.LE_VAL_ECR"), 0);
    complet.champs.insert(QStringLiteral("DOCUMENT_COMPTE.DCPT_LIB"), 200);
    const QStringList s = construire(complet, 0);
    EXPECT_EQ(compter(s, QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_VAL_ECR")), 0);
    EXPECT_EQ(compter(s, QStringLiteral("ALTER TABLE DOCUMENT_COMPTE MODIFY")), 0);
}

// Bank rows: every text reaches the literal so that the server reads it back as it was; the
// dates are dates, an empty one the stores' zero date. Without a Jet row the copy only empties.
TEST(ConstructeurComptaMySQL, CopieDesBanques) {
    EXPECT_EQ(LitteralTexteMySQL(QStringLiteral("a\"b\\c'é")), QStringLiteral("a\"\"b\\\\c'é"));
    EXPECT_EQ(LitteralTexteMySQL(QString(QChar(0))), QStringLiteral("\\0"));

    TBanqueJet b;
    b.BQE_CODE = 3;
    b.TIER_CODE = 12;
    b.BQE_LIB = QStringLiteral("Crédit \"Sud\" %2");
    b.BQE_IBAN = QStringLiteral("FR76\\1");
    b.BQE_DATE_RUM = QDate(2024, 3, 5);
    SchemaDonne schema;
    schema.champs.insert(QStringLiteral("PARAMETRE.PAR_QUOREL"), 0);
    int appels = 0;
    TRequetesStructureComptaMySQL r(schema, false);
    r.Construire(295, [&] {
        ++appels;
        return std::vector<TBanqueJet>{b};
    });
    EXPECT_EQ(appels, 1);
    const QStringList q = r.Requetes();
    ASSERT_GE(q.size(), 2);
    EXPECT_EQ(q[0], QStringLiteral("delete from banque"));
    EXPECT_EQ(
        q[1],
        QStringLiteral(
            "insert into banque (bqe_code, bqe_lib, bqe_dom, bqe_etab, bqe_guichet, bqe_cpt, bqe_regl, "
            "tier_code, bqe_num_voie, bqe_nat_voie, bqe_hameau, bqe_cplt, bqe_postal, bqe_bureau, "
            "bqe_iban, bqe_swift, bqe_rum, bqe_date_rum, bqe_date_frst) values (3, \"Crédit \"\"Sud\"\" "
            "%2\", "
            "\"\", \"\", \"\", \"\", \"\", 12, \"\", \"\", \"\", \"\", \"\", \"\", \"FR76\\\\1\", \"\", "
            "\"\", DATE('2024-3-5'), DATE('1899-12-30'))"));
    EXPECT_EQ(q[2], QStringLiteral("UPDATE VERSION SET VER_NUM = 296"));

    // Above 296 the Jet rows are not read.
    TRequetesStructureComptaMySQL s(schema, false);
    s.Construire(296, [&] {
        ++appels;
        return std::vector<TBanqueJet>{};
    });
    EXPECT_EQ(appels, 1);
    EXPECT_EQ(compter(s.Requetes(), QStringLiteral("delete from banque")), 0);
}

TEST(ConstructeurComptaMySQL, ReparationDesDates) {
    EXPECT_EQ(RequeteDateQuorel(42, QDate(2025, 1, 9)),
              QStringLiteral("UPDATE ECRITURE SET ECR_QUOREL = DATE(CONCAT('2025','-', '1','-', '9')) WHERE "
                             "(ECR_CODE_MDB = 42)"));
}

} // namespace
