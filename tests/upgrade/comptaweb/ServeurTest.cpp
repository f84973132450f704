// The catch-up of a dossier's web accounting base on the private MariaDB server: the described
// copy taken back to version 0 brought to 316 with exactly the described layout and left as it is by a second
// run, a refused statement that stops the run at the last block applied, the bank copy from the Jet base, the
// date repair of the published entries, the session mode the statements need, and the catch-up run by the
// opening of a published dossier.
#include "tests/support/Serveur.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvQuery.h"
#include "data/mysql/U_ConnexionMySQL.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "generateur/StructuresCabinet.h"
#include "platform/CodePages.h"
#include "tests/accounting/support/FixtureCompta.h"
#include "tests/support/CopieWebAncienne.h"
#include "upgrade/U_CatalogueEtapes.h"
#include "upgrade/comptaweb/U_MajStructureComptaMySQL.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A statement run on the server outside any schema (creating and dropping schemas).
std::function<void(const QString&)> connexionServeur() {
    const test::ServeurMariaDB s = test::serveurMariaDB();
    auto c = std::make_shared<TConnexionMySQL>();
    c->Host = s.hote;
    c->Port = s.port;
    c->UserName = s.utilisateur;
    c->Password = s.motDePasse;
    c->Connecter();
    return [c](const QString& sql) { c->Executer(sql.toUtf8()); };
}
void executerServeur(const QString& sql) {
    connexionServeur()(sql);
}

// The web copy at version 0 in a schema, with one parameter row, two entry lines (the former
// validation column LE_VAL set on the first) and four entries.
void creerCopieVersionZero(const QString& schema) {
    const auto executer = connexionServeur();
    test::CreerCopieWebVersionZero(executer, schema);
    for (const char* sql :
         {"INSERT INTO %1.PARAMETRE (PAR_CODE) VALUES (1)",
          "INSERT INTO %1.LIGNE_ECRITURE (LE_CODE_MDB, LE_VAL, LE_REGL) VALUES (1, 7, 'B'), (2, NULL, 'R')",
          "INSERT INTO %1.ECRITURE (ECR_CODE_MDB) VALUES (5), (6), (7), (8)"})
        executer(QString::fromLatin1(sql).arg(schema));
}

// Bank texts that the Jet-to-MySQL rewriting must leave alone once inside their literal.
QString libelleBanque() {
    return QStringLiteral("Crédit \"Sud\" [agence]; = TRUE \\");
}

class ComptaWeb : public FixtureBaseWeb {
protected:
    static QString schema() { return schemaWeb(); }
    static QString miroirDossier() { return QStringLiteral("d_") + dossierCompta().toLower(); }

    void SetUp() override {
        FixtureBaseWeb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // As the accounting data module sets up the web base.
        web().Moteur()->GestionCaractereEchappement = false;
    }
    void TearDown() override {
        FixtureBaseWeb::TearDown();
        if (moteurWeb) {
            try {
                executerServeur(QStringLiteral("DROP DATABASE IF EXISTS ") + miroirDossier());
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
    }
    void creerTablesWeb() override { creerCopieVersionZero(schemaWeb()); }

    void completerDossier(TJetStore& base) override {
        FixtureDossierCompta::completerDossier(base);
        base.executer(
            QStringLiteral(
                "INSERT INTO BANQUE (BQE_CODE, BQE_LIB, BQE_DOM, BQE_REGL, TIER_CODE, BQE_IBAN, BQE_RUM, "
                "BQE_DATE_RUM) VALUES (1, ?, ?, \"B\", 12, \"FR76 3000\", \"RUM-1\", ?)"),
            {libelleBanque(), QStringLiteral("C:\\Banques\\été"), test::jourCompta(2024, 3, 5)});
        base.executer(QStringLiteral("INSERT INTO BANQUE (BQE_CODE, BQE_LIB) VALUES (2, \"Seconde\")"));
        // Entries published on the web: 5 and 7 have a date, 6 has none.
        base.executer(
            QStringLiteral("INSERT INTO ECRITURE (ECR_CODE, JNL_CODE, ECR_QUOREL) VALUES (5, \"OD\", ?), "
                           "(6, \"OD\", 0), (7, \"OD\", ?)"),
            {test::jourCompta(2024, 2, 3), test::jourCompta(2023, 11, 30)});
    }

    static TZuvDataBase& web() { return DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA; }
    static QString valeur(const QString& sql) {
        auto q = CreerObjetRequeteDAL(web(), sql);
        QStringList r;
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList ligne;
            for (int i = 0; i < q->FieldCount(); ++i)
                ligne << q->Fields(i)->AsString();
            r << ligne.join(u'|');
        }
        return r.join(u'\n');
    }
    // Columns (with type and default), indexes and a few rows of the schema, in a stable order.
    QString empreinte() {
        const QString s = schema();
        return valeur(QStringLiteral(
                          "SELECT TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, COALESCE(COLUMN_DEFAULT, 'nul') FROM "
                          "information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' ORDER BY 1, 2")
                          .arg(s)) +
               valeur(
                   QStringLiteral(
                       "SELECT TABLE_NAME, INDEX_NAME, COLUMN_NAME FROM information_schema.STATISTICS WHERE "
                       "TABLE_SCHEMA = '%1' ORDER BY 1, 2, 3")
                       .arg(s)) +
               valeur(QStringLiteral("SELECT * FROM FONCTION ORDER BY FONC_CODE")) +
               valeur(QStringLiteral(
                   "SELECT BQE_CODE, HEX(BQE_LIB), BQE_DATE_RUM FROM BANQUE ORDER BY BQE_CODE")) +
               valeur(QStringLiteral("SELECT * FROM PARAMETRE")) +
               valeur(QStringLiteral("SELECT * FROM VERSION"));
    }
    // The layout of a schema as the server reports it: one line per column with its type (the
    // display width and sign of an integer apart: the description does not note them) and one
    // per column of each key, in position order.
    QStringList structure(const QString& s) {
        static const QRegularExpression entier(QStringLiteral("^int\\(\\d+\\)( unsigned)?$"));
        QStringList r;
        for (const QString& l :
             valeur(QStringLiteral("SELECT UPPER(TABLE_NAME), UPPER(COLUMN_NAME), COLUMN_TYPE FROM "
                                   "information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1'")
                        .arg(s))
                 .split(u'\n', Qt::SkipEmptyParts)) {
            QStringList p = l.split(u'|');
            p[2].replace(entier, QStringLiteral("int"));
            r << p.join(u' ');
        }
        r << valeur(QStringLiteral(
                        "SELECT UPPER(TABLE_NAME), UPPER(INDEX_NAME), SEQ_IN_INDEX, UPPER(COLUMN_NAME) FROM "
                        "information_schema.STATISTICS WHERE TABLE_SCHEMA = '%1'")
                        .arg(s))
                 .replace(u'|', u' ')
                 .split(u'\n', Qt::SkipEmptyParts);
        r.sort();
        return r;
    }
    bool colonne(const char* table, const char* nom) {
        return valeur(QStringLiteral(
                          "SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' AND "
                          "TABLE_NAME = '%2' AND COLUMN_NAME = '%3'")
                          .arg(schema(), QString::fromLatin1(table), QString::fromLatin1(nom))) == u"1";
    }
};

// A base line at version 0 ends at 316 with the tables, columns and indexes of every block; a run
// at 316 changes nothing, nor does a run of every block again (a version row lost).
TEST_F(ComptaWeb, DeLaVersionZeroA316PuisPlusRien) {
    MettreAJourStructureComptaMySQL(web());
    EXPECT_EQ(valeur(QStringLiteral("SELECT VER_NUM FROM VERSION")), QStringLiteral("316"));
    const struct {
        const char *table, *colonne;
    } colonnes[] = {
        {"ZUV_BANQUE_INFO", "ZUV_LI_OPE"},
        {"ZUV_BANQUE_INFO", "ZUV_LI_GED"},
        {"ZUV_BANQUE_RELEVE", "BQR_LIB"},
        {"AUTRE_COMPTE_HT", "ACH_ID"},
        {"TVA", "TVA_ID"},
        {"EXTRA_COMPTABLE", "EC_ID"},
        {"UNITE_COMPTE", "UC_NUM_QTE"},
        {"PARAMETRE", "PAR_SAISIE"},
        {"PARAMETRE", "PAR_LET_PARTIEL"},
        {"ECRITURE", "ECR_VERIF"},
        {"HISTO_ECRITURE", "HE_VERIF"},
        {"LIGNE_ECRITURE", "LE_DATE_LET"},
        {"HISTO_LIGNE_ECRITURE", "UN_CODE2"},
        {"CERFA_TVA", "CT_SAISIE_DEC"},
        {"BANQUE", "BQE_DATE_FRST"},
        {"WUSER_DROIT", "WUSERDRT_I_TYPE"},
    };
    for (const auto& c : colonnes)
        EXPECT_TRUE(colonne(c.table, c.colonne)) << c.table << "." << c.colonne;
    // Widened text columns, the one of a table this run created included.
    EXPECT_EQ(
        valeur(QStringLiteral(
                   "SELECT TABLE_NAME, COLUMN_NAME, CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS "
                   "WHERE TABLE_SCHEMA = '%1' AND COLUMN_NAME IN ('CPT_LIB', 'LE_LET', 'LE_LIB', 'DCPT_LIB') "
                   "ORDER BY 2")
                   .arg(schema()))
            .toUpper(),
        QStringLiteral("COMPTE|CPT_LIB|50\nDOCUMENT_COMPTE|DCPT_LIB|200\nLIGNE_ECRITURE|LE_LET|5\n"
                       "LIGNE_ECRITURE|LE_LIB|50"));
    EXPECT_EQ(valeur(QStringLiteral(
                         "SELECT DISTINCT TABLE_NAME, INDEX_NAME FROM information_schema.STATISTICS WHERE "
                         "TABLE_SCHEMA = '%1' AND (INDEX_NAME IN ('ECR_GED', 'ECR_CODE_MDB', 'LE_CODE_MDB', "
                         "'ACH_ID_UNIQUE') OR "
                         "(TABLE_NAME = 'LIGNE_ECRITURE' AND INDEX_NAME = 'CPT_CODE')) ORDER BY 2, 1")
                         .arg(schema()))
                  .toUpper(),
              QStringLiteral("AUTRE_COMPTE_HT|ACH_ID_UNIQUE\nLIGNE_ECRITURE|CPT_CODE\nECRITURE|ECR_CODE_MDB\n"
                             "ECRITURE|ECR_GED\nLIGNE_ECRITURE|LE_CODE_MDB"));
    // New columns filled: the choice of entry, the publication flag outside client access, the
    // entry lines' validation copy; the settlement code "B" became "X".
    EXPECT_EQ(valeur(QStringLiteral(
                  "SELECT PAR_CHOIX_SAISIE, PAR_QUOREL, PAR_MODE_PUBLICATION_TESSALD FROM PARAMETRE")),
              QStringLiteral("1|1|0"));
    EXPECT_EQ(
        valeur(QStringLiteral("SELECT LE_CODE_MDB, LE_VAL_ECR, LE_REGL FROM LIGNE_ECRITURE ORDER BY 1")),
        QStringLiteral("1|7|X\n2|0|R"));
    EXPECT_EQ(valeur(QStringLiteral(
                  "SELECT FONC_CODE, FONC_LIB FROM FONCTION WHERE FONC_CODE IN ('OEBA', 'OTAB') ORDER BY 1")),
              QStringLiteral("OEBA|Edition des balances âgées\nOTAB|Tableau de bord"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM FONCTION")), QStringLiteral("7"));

    const QString apres = empreinte();
    MettreAJourStructureComptaMySQL(web());
    EXPECT_EQ(empreinte(), apres);
    executerServeur(QStringLiteral("UPDATE %1.VERSION SET VER_NUM = 0").arg(schema()));
    MettreAJourStructureComptaMySQL(web());
    EXPECT_EQ(empreinte(), apres);
}

// A copy already at 315 (every earlier block applied, lines there) takes the key of the lines by
// account (then by dossier line) and keeps its rows.
TEST_F(ComptaWeb, UneCopieEn315PrendLaCleDesLignesParCompte) {
    MettreAJourStructureComptaMySQL(web());
    executerServeur(QStringLiteral("ALTER TABLE %1.LIGNE_ECRITURE DROP INDEX CPT_CODE").arg(schema()));
    executerServeur(QStringLiteral("UPDATE %1.VERSION SET VER_NUM = 315").arg(schema()));
    executerServeur(
        QStringLiteral("INSERT INTO %1.LIGNE_ECRITURE (LE_CODE_MDB, CPT_CODE) VALUES (3, '401'), (4, '512')")
            .arg(schema()));
    const QString cle =
        QStringLiteral(
            "SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM information_schema.STATISTICS "
            "WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = 'LIGNE_ECRITURE' AND INDEX_NAME = 'CPT_CODE'")
            .arg(schema());
    ASSERT_EQ(valeur(cle), QString());
    MettreAJourStructureComptaMySQL(web());
    EXPECT_EQ(valeur(QStringLiteral("SELECT VER_NUM FROM VERSION")), QStringLiteral("316"));
    EXPECT_EQ(valeur(cle).toUpper(), QStringLiteral("CPT_CODE,LE_CODE_MDB"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT LE_CODE_MDB, CPT_CODE FROM LIGNE_ECRITURE WHERE CPT_CODE <> '' "
                                    "ORDER BY 1")),
              QStringLiteral("3|401\n4|512"));
}

// From version 0 the catch-up gives the copy exactly the described layout (tables, columns with
// their types and sizes, keys), and a second run leaves it so: the description and the orders
// cannot drift apart.
TEST_F(ComptaWeb, DeLaVersionZeroALaCopieDecrite) {
    const QString decrit = schema() + QStringLiteral("_decrit");
    const auto executer = connexionServeur();
    executer(QStringLiteral("DROP DATABASE IF EXISTS ") + decrit);
    executer(QStringLiteral("CREATE DATABASE ") + decrit);
    const auto suppression =
        qScopeGuard([&] { executer(QStringLiteral("DROP DATABASE IF EXISTS ") + decrit); });
    for (const QString& sql :
         generateur::CreationTablesMySQL(generateur::FamilleBase(QStringLiteral("D_QUOREL")), decrit))
        executer(sql);
    const QStringList attendu = structure(decrit);
    ASSERT_FALSE(attendu.isEmpty());
    for (int passage = 1; passage <= 2; ++passage) {
        MettreAJourStructureComptaMySQL(web());
        const QStringList obtenu = structure(schema());
        QStringList manquants, enTrop;
        for (const QString& l : attendu)
            if (!obtenu.contains(l))
                manquants << l;
        for (const QString& l : obtenu)
            if (!attendu.contains(l))
                enTrop << l;
        EXPECT_TRUE(manquants.isEmpty())
            << "passage " << passage << ", absent : " << manquants.join(u'\n').toStdString();
        EXPECT_TRUE(enTrop.isEmpty())
            << "passage " << passage << ", en trop : " << enTrop.join(u'\n').toStdString();
    }
}

// A statement the server refuses in block 298 ends the call with its error: VERSION holds 297,
// nothing later is applied, and the next run goes on from there once the cause is gone.
TEST_F(ComptaWeb, UnRefusArreteAuDernierBlocApplique) {
    MettreAJourStructureComptaMySQL(web());
    for (const char* sql : {"UPDATE %1.VERSION SET VER_NUM = 297", "ALTER TABLE %1.ECRITURE DROP ECR_VERIF",
                            "DROP TABLE %1.HISTO_ECRITURE",
                            "ALTER TABLE %1.LIGNE_ECRITURE DROP LE_LET_PARTIEL", "DELETE FROM %1.FONCTION"})
        executerServeur(QString::fromLatin1(sql).arg(schema()));
    EXPECT_ANY_THROW(MettreAJourStructureComptaMySQL(web()));
    EXPECT_EQ(valeur(QStringLiteral("SELECT VER_NUM FROM VERSION")), QStringLiteral("297"));
    EXPECT_TRUE(colonne("ECRITURE", "ECR_VERIF")); // applied before the refusal
    EXPECT_FALSE(colonne("LIGNE_ECRITURE", "LE_LET_PARTIEL"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM FONCTION")), QStringLiteral("0"));

    // The cause gone: the table back as the copy's description has it.
    for (const generateur::TTableStructure& t : generateur::FamilleBase(QStringLiteral("D_QUOREL")).tables)
        if (QLatin1String(t.nom) == QLatin1String("HISTO_ECRITURE"))
            executerServeur(generateur::CreationTableMySQL(t, schema()));
    MettreAJourStructureComptaMySQL(web());
    EXPECT_EQ(valeur(QStringLiteral("SELECT VER_NUM FROM VERSION")), QStringLiteral("316"));
    EXPECT_TRUE(colonne("HISTO_ECRITURE", "HE_VERIF"));
    EXPECT_TRUE(colonne("LIGNE_ECRITURE", "LE_LET_PARTIEL"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM FONCTION")), QStringLiteral("7"));
}

// The bank accounts of the Jet base replace the web ones; quotes, backslashes, brackets and
// accented letters come back byte for byte, dates as dates (an empty one the zero date).
TEST_F(ComptaWeb, CopieDesBanquesOctetPourOctet) {
    executerServeur(
        QStringLiteral("INSERT INTO %1.BANQUE (BQE_CODE, BQE_LIB) VALUES (9, 'ancienne')").arg(schema()));
    MettreAJourStructureComptaMySQL(web());
    const QByteArray latin1Lib = UnicodeVersAnsi(libelleBanque()),
                     latin1Dom = UnicodeVersAnsi(QStringLiteral("C:\\Banques\\été"));
    EXPECT_EQ(valeur(QStringLiteral(
                  "SELECT BQE_CODE, HEX(BQE_LIB), HEX(BQE_DOM), BQE_REGL, TIER_CODE, BQE_IBAN, BQE_RUM, "
                  "DATE_FORMAT(BQE_DATE_RUM, '%Y-%m-%d'), DATE_FORMAT(BQE_DATE_FRST, '%Y-%m-%d') FROM "
                  "BANQUE ORDER BY BQE_CODE")),
              QStringLiteral("1|%1|%2|X|12|FR76 3000|RUM-1|2024-03-05|1899-12-30\n"
                             "2|5365636F6E6465|||0|||1899-12-30|1899-12-30")
                  .arg(QString::fromLatin1(latin1Lib.toHex().toUpper()),
                       QString::fromLatin1(latin1Dom.toHex().toUpper())));
    EXPECT_EQ(valeur(QStringLiteral("SELECT BQE_LIB FROM BANQUE WHERE BQE_CODE = 1")), libelleBanque());
}

// The entries' web dates are taken from the Jet base by record code while no web entry has one;
// once one has, the repair is skipped.
TEST_F(ComptaWeb, ReparationDesDatesTantQuAucuneEcritureWebNEnA) {
    MettreAJourStructureComptaMySQL(web());
    const QString dates = QStringLiteral("5|2024-02-03\n6|\n7|2023-11-30\n8|");
    const QString requete = QStringLiteral(
        "SELECT ECR_CODE_MDB, DATE_FORMAT(ECR_QUOREL, '%Y-%m-%d') FROM ECRITURE ORDER BY ECR_CODE_MDB");
    EXPECT_EQ(valeur(requete), dates);
    executerDossier(QStringLiteral("UPDATE ECRITURE SET ECR_QUOREL = #2020-01-01# WHERE ECR_CODE = 6"));
    MettreAJourStructureComptaMySQL(web());
    EXPECT_EQ(valeur(requete), dates);
}

// The session accepts double-quoted literals, backslash escapes and zero dates whatever the
// server's own mode: the connection takes those modes off; and it is strict on every table, so
// that a value too long or out of range is refused, never cut.
TEST_F(ComptaWeb, ModeDeLaSession) {
    const QString mode = valeur(QStringLiteral("SELECT @@SESSION.sql_mode"));
    for (const char* refuse : {"ANSI_QUOTES", "NO_BACKSLASH_ESCAPES", "NO_ZERO_DATE", "NO_ZERO_IN_DATE"})
        EXPECT_FALSE(mode.contains(QString::fromLatin1(refuse))) << mode.toStdString();
    EXPECT_TRUE(mode.contains(QStringLiteral("STRICT_ALL_TABLES"))) << mode.toStdString();
    const struct {
        const char *serveur, *session;
    } cas[] = {
        {"", "STRICT_ALL_TABLES"},
        {"NO_ENGINE_SUBSTITUTION", "NO_ENGINE_SUBSTITUTION,STRICT_ALL_TABLES"},
        {"ANSI_QUOTES,STRICT_TRANS_TABLES,NO_ZERO_DATE", "STRICT_TRANS_TABLES,STRICT_ALL_TABLES"},
        {"REAL_AS_FLOAT,PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE,ONLY_FULL_GROUP_BY,ANSI,NO_BACKSLASH_"
         "ESCAPES",
         "REAL_AS_FLOAT,PIPES_AS_CONCAT,IGNORE_SPACE,ONLY_FULL_GROUP_BY,STRICT_ALL_TABLES"},
        {"STRICT_ALL_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,TRADITIONAL,x';DROP", "STRICT_ALL_TABLES"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(ModeSQLCompatible(QString::fromLatin1(c.serveur)), QString::fromLatin1(c.session))
            << c.serveur;
}

// Opening a published dossier of a generated firm in the accounting program connects its web
// base "d_<dossier>" and brings it from version 0 to 316 through the hook the upgrade library
// registers (empty before).
TEST_F(ComptaWeb, OuvertureDUnDossierPublie) {
    const QString miroir = miroirDossier();
    executerServeur(QStringLiteral("DROP DATABASE IF EXISTS ") + miroir);
    executerServeur(QStringLiteral("CREATE DATABASE ") + miroir);
    creerCopieVersionZero(miroir);
    FermerDossierGeneral(aCompta);
    DefinirMiseAJourStructureComptaMySQL({});
    ASSERT_FALSE(MiseAJourStructureComptaMySQLDefinie());
    EnregistrerEtapesMiseAJour();
    ASSERT_TRUE(MiseAJourStructureComptaMySQLDefinie());
    const auto remise = qScopeGuard([] { DefinirMiseAJourStructureComptaMySQL({}); });

    const test::ServeurMariaDB s = test::serveurMariaDB();
    YavClientSQLServeur = QStringLiteral("%1:%2").arg(s.hote).arg(s.port);
    AjouterParametre(QStringLiteral("/UTIL_SQL=") + s.utilisateur);
    AjouterParametre(QStringLiteral("/MDPC_SQL=") + s.motDePasse);
    if (!EnregExiste(QStringLiteral("DB_C_COMMUN"), QStringLiteral("COLLABORATEUR"),
                     QStringLiteral("COL_CODE"), QStringLiteral("ADMIN")))
        ExecuterSQL(QStringLiteral("DB_C_COMMUN"),
                    QStringLiteral("INSERT INTO COLLABORATEUR (COL_CODE) VALUES (\"ADMIN\")"));
    DataModuleBDDCompta().NomProgrammeCourant = [] { return QStringLiteral("DAZADOROZ.EXE"); };
    DataModuleBDDCommun().ServeurYavAccessible = true;
    DataModuleBDDCommun().ModeAccesClient = false;

    TInterceptionMessages messages;
    DataModuleBDDCommun().InitialiserDossier(dossierCompta());
    ContexteGestion().EnregDossier.DOS_PUBLI_WEB = true; // published on the web
    ASSERT_TRUE(DataModuleBDDCompta().OuvrirDossier(dossierCompta())) << journal().toStdString();
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
    ASSERT_TRUE(web().Connected());
    EXPECT_EQ(web().DatabaseName(), miroir);
    EXPECT_EQ(valeur(QStringLiteral("SELECT VER_NUM FROM VERSION")), QStringLiteral("316"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM BANQUE")), QStringLiteral("2"));
}

} // namespace
