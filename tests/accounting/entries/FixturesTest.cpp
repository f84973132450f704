// The entry fixtures themselves, and what the accounting data module gives the parameter
// routines once created: the firm parameters and the dossier's web base.
#include "tests/accounting/support/FixtureCompta.h"

#include "environment/gestion/U_ParametresCompta.h"
#include "environment/gestion/U_TypesGestion.h"

#include <gtest/gtest.h>

namespace {

using test::jourCompta;

TEST_F(FixtureDossierCompta, DossierComplet) {
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    EXPECT_EQ(m.TableJOURNAL()->RecordCount(), 5);
    EXPECT_EQ(DateRevisionDossier(), jourCompta(2025, 6, 30));
    EXPECT_EQ(DateEditionDefinitive(), jourCompta(2025, 1, 31));
    EXPECT_EQ(DateDebutExerciceCourant(), jourCompta(2025, 1, 1));
    EXPECT_EQ(DateFinExerciceCourant(), jourCompta(2025, 12, 31));
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT COUNT(*) FROM BALANCE")),
              valeurDossier(QStringLiteral("SELECT COUNT(*) FROM COMPTE WHERE CPT_COL = FALSE")));
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT CPT_LIB FROM COMPTE WHERE CPT_CODE = \"44566000\"")),
              QStringLiteral("TVA déductible"));
    // Amounts are exact from column to sum.
    executerDossier(
        QStringLiteral("INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, CPT_CODE, LE_DEB_ORG, LE_CRE_ORG) "
                       "VALUES (1, 0, \"60700000\", 0.1, 0)"));
    executerDossier(
        QStringLiteral("INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, CPT_CODE, LE_DEB_ORG, LE_CRE_ORG) "
                       "VALUES (1, 1, \"60700000\", 0.2, 0)"));
    executerDossier(
        QStringLiteral("INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, CPT_CODE, LE_DEB_ORG, LE_CRE_ORG) "
                       "VALUES (1, 2, \"51200000\", 0, 0.3)"));
    EXPECT_EQ(
        valeurDossier(QStringLiteral("SELECT IIF(SUM(LE_DEB_ORG - LE_CRE_ORG) = 0, \"zéro\", \"non\") FROM "
                                     "LIGNE_ECRITURE WHERE ECR_CODE = 1")),
        QStringLiteral("zéro"));
    // Line codes are counters.
    EXPECT_EQ(valeurDossier(
                  QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE ECR_CODE = 1 AND LE_CODE > 0")),
              QStringLiteral("3"));
}

// The data module installs the firm parameters: a dossier parameter "C" defers to the firm's.
TEST_F(FixtureDossierCompta, ParametresDuCabinet) {
    ASSERT_NE(CrochetsParametresCompta().ParametreCabinet, nullptr);
    EXPECT_FALSE(SaisieSupervisee());
    EXPECT_FALSE(GestionEcheances());
    ExecuterSQL(QStringLiteral("DB_C_COMPTA"),
                QStringLiteral("UPDATE CABINET_PARAMETRE SET CAB_SAISIE_SUPERV = \"O\", "
                               "CAB_ECH = TRUE"));
    DataModuleBDDCompta().TableCABINET_PARAMETRE()->Refresh();
    EXPECT_TRUE(SaisieSupervisee());
    executerDossier(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_SAISIE_SUPERV = \"N\", PAR_ECH = \"C\""));
    DataModuleBDDCompta().TablePARAMETRE()->Refresh();
    EXPECT_FALSE(SaisieSupervisee());
    EXPECT_TRUE(GestionEcheances());
    EXPECT_EQ(ParametreCabinet(QStringLiteral("CAB_CODE")).toString(), cabinet.codeCabinet);
    // Without the web base the count of web journal rows is not available.
    ASSERT_FALSE(DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA.Connected());
    EXPECT_EQ(test::messageEGestion([] { NombreSynchroEnreg(QStringLiteral("CRBQ")); }),
              QStringLiteral("Base web du dossier non disponible !"));
    // The hooks go with the module.
    LibererDataModuleBDDCompta();
    EXPECT_EQ(CrochetsParametresCompta().ParametreCabinet, nullptr);
    EXPECT_EQ(CrochetsParametresCompta().BaseWebDossier, nullptr);
}

TEST_F(FixtureBaseWeb, BaseWebDuDossier) {
    ASSERT_TRUE(RepliquerSurBaseWeb(false));
    EXPECT_EQ(CrochetsParametresCompta().BaseWebDossier(), &DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA);
    // Quotes, backslashes and accents survive the web schema (the engine escapes the literals of
    // the statements it is sent).
    const QString texte = QStringLiteral("L'é \"x\" \\n C:\\t\\ %_");
    executerWeb(
        QStringLiteral(
            "INSERT INTO ECRITURE (ECR_ANNEE, ECR_MOIS, JNL_CODE, ECR_REF, ECR_CODE_MDB) VALUES (2025, 5, "
            "\"AC\", %1, 7)")
            .arg(LitteralTexteJet(texte)));
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT ECR_REF FROM ECRITURE WHERE ECR_CODE_MDB = 7")), texte);
    // Amounts are DECIMAL: exact sums.
    for (const char* m : {"0.10", "0.20"})
        executerWeb(QStringLiteral(
                        "INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, CPT_CODE, LE_DEB_ORG, LE_CRE_ORG, "
                        "LE_CODE_MDB) VALUES (1, 0, \"60700000\", %1, 0, 0)")
                        .arg(QLatin1String(m)));
    executerWeb(QStringLiteral(
        "INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, CPT_CODE, LE_DEB_ORG, LE_CRE_ORG, LE_CODE_MDB) "
        "VALUES (1, 2, \"51200000\", 0, 0.30, 0)"));
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT SUM(LE_DEB_ORG - LE_CRE_ORG) = 0 FROM LIGNE_ECRITURE")),
              QStringLiteral("1"));
}

// The web journal rows of one function code.
TEST_F(FixtureBaseWeb, NombreSynchroEnreg) {
    EXPECT_EQ(NombreSynchroEnreg(QStringLiteral("CRBQ")), 0);
    for (const char* code : {"CRBQ", "CLET", "CRBQ"})
        executerWeb(
            QStringLiteral("INSERT INTO SYNCHRO_ENREG (SE_FONC_CODE, SE_REQUETE, SE_BASE) VALUES (\"%1\", "
                           "\"UPDATE LIGNE_ECRITURE SET LE_RAPP = 0\", \"DB_D_COMPTA\")")
                .arg(QLatin1String(code)));
    EXPECT_EQ(NombreSynchroEnreg(QStringLiteral("CRBQ")), 2);
    EXPECT_EQ(NombreSynchroEnreg(QStringLiteral("CLET")), 1);
    EXPECT_EQ(NombreSynchroEnreg(QStringLiteral("CR\"BQ")), 0);
}

} // namespace
