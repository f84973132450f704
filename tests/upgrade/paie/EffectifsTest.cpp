// Figures and flags of a payroll dossier's parameter row and establishments set by upgrade steps:
// the URSSAF headcount of 2019, the payroll mass of January 2022, the tax liabilities.
#include "environment/gestion/U_TypesGestion.h"
#include "tests/support/EnregistrementPaieTest.h"
#include "upgrade/U_CatalogueEtapes.h"

using namespace Qt::StringLiterals;

namespace {

class Effectifs : public FixtureEtapesPaieEnregistree {
protected:
    Effectifs() : FixtureEtapesPaieEnregistree({2019, 2022, 2023}) {}

    QStringList parametre(int a, const char* colonne) const {
        return lignes(basePaie(a), u"SELECT %1 FROM PARAMETRE"_s.arg(QLatin1String(colonne)));
    }
};

// Set to -1 at every run, once the dossier has a 2018 base; without one the row stays.
TEST_F(Effectifs, CalculEffectifMoyen) {
    executer(basePaie(2019), {u"UPDATE PARAMETRE SET PAR_EFF_3112_URSSAF = 12"_s});
    ASSERT_TRUE(executerEtape(u"TMajCalculEffectifMoyen"_s, basePaie(2019)));
    EXPECT_EQ(parametre(2019, "PAR_EFF_3112_URSSAF"), QStringList({u"12"_s}));
    creerBasePaie(2018, {});
    for (int passe = 0; passe < 2; ++passe) {
        ASSERT_TRUE(executerEtape(u"TMajCalculEffectifMoyen"_s, basePaie(2019)));
        EXPECT_EQ(parametre(2019, "PAR_EFF_3112_URSSAF"), QStringList({u"-1"_s}));
        executer(basePaie(2019), {u"UPDATE PARAMETRE SET PAR_EFF_3112_URSSAF = 5"_s});
    }
}

// The January mass of a shifted 2022 dossier: six items of period 1 of the activities present on
// 1 December 2021, the first day of that period in the base upgraded, while the payroll data
// module has the unshifted 2023 open. Written only when January is the last month closed in every
// establishment; 0 without a contract "04" or "05" present; no establishment: the period error.
TEST_F(Effectifs, MasseSalariale) {
    const int a = 2022;
    executer(
        basePaie(a),
        {u"UPDATE PARAMETRE SET PAR_PAIE_DECAL = TRUE, PAR_MASSE_SALARIALE_M1 = 99"_s,
         u"DELETE FROM ETABLISSEMENT"_s,
         u"INSERT INTO ETABLISSEMENT (ETA_CODE, ETA_AVANC) VALUES ('E1', 'F           ')"_s,
         u"INSERT INTO ETABLISSEMENT (ETA_CODE, ETA_AVANC) VALUES ('E2', 'FF')"_s,
         u"INSERT INTO ACTIVITE (ACT_CODE, ETA_CODE, ACT_DATE_SOR, ACT_CONTRAT_TRAVAIL) VALUES (1, 'E1', #2021-12-15#, '04')"_s,
         u"INSERT INTO ACTIVITE (ACT_CODE, ETA_CODE, ACT_DATE_SOR, ACT_CONTRAT_TRAVAIL) VALUES (2, 'E2', 0, '01')"_s,
         u"INSERT INTO ACTIVITE (ACT_CODE, ETA_CODE, ACT_DATE_SOR, ACT_CONTRAT_TRAVAIL) VALUES (3, 'E2', #2021-11-30#, '05')"_s,
         u"INSERT INTO BULLETIN (BUL_CODE, ACT_CODE, BUL_PERIODE) VALUES (1, 1, 1)"_s,
         u"INSERT INTO BULLETIN (BUL_CODE, ACT_CODE, BUL_PERIODE) VALUES (2, 2, 1)"_s,
         u"INSERT INTO BULLETIN (BUL_CODE, ACT_CODE, BUL_PERIODE) VALUES (3, 3, 1)"_s,
         u"INSERT INTO BULLETIN (BUL_CODE, ACT_CODE, BUL_PERIODE) VALUES (4, 2, 2)"_s,
         u"INSERT INTO LIGNE_BULLETIN (BUL_CODE, RUB_CODE, LB_MT_1) VALUES (1, 2100, 1000.25)"_s,
         u"INSERT INTO LIGNE_BULLETIN (BUL_CODE, RUB_CODE, LB_MT_1) VALUES (1, 2999, 7)"_s,
         u"INSERT INTO LIGNE_BULLETIN (BUL_CODE, RUB_CODE, LB_MT_1) VALUES (2, 2364, 500)"_s,
         u"INSERT INTO LIGNE_BULLETIN (BUL_CODE, RUB_CODE, LB_MT_1) VALUES (3, 2141, 300)"_s,
         u"INSERT INTO LIGNE_BULLETIN (BUL_CODE, RUB_CODE, LB_MT_1) VALUES (4, 2100, 400)"_s});
    executer(basePaie(2023), {u"UPDATE PARAMETRE SET PAR_PAIE_DECAL = FALSE, PAR_MASSE_SALARIALE_M1 = 99"_s});
    DataModuleBDDPaie().SetMillesime(2023);
    ASSERT_TRUE(DataModuleBDDPaie().OuvrirDossier(codeDossier())) << journal().toStdString();

    const struct {
        const char* nom;
        const char* instruction; // applied before the run
        const char* masse;       // PAR_MASSE_SALARIALE_M1 after it
    } cas[] = {
        {"FevrierClosAilleurs", "UPDATE PARAMETRE SET PAR_MASSE_SALARIALE_M1 = 99", "99"},
        {"JanvierClosPartout", "UPDATE ETABLISSEMENT SET ETA_AVANC = 'V' WHERE ETA_CODE = 'E2'", "1500.25"},
        {"SansContrat0405", "UPDATE ACTIVITE SET ACT_CONTRAT_TRAVAIL = '01' WHERE ACT_CODE = 1", "0"},
    };
    for (const auto& c : cas) {
        executer(basePaie(a), {QString::fromUtf8(c.instruction)});
        ASSERT_TRUE(executerEtape(u"TMajMasseSalariale"_s, basePaie(a))) << c.nom;
        EXPECT_EQ(parametre(a, "PAR_MASSE_SALARIALE_M1"), QStringList({QString::fromUtf8(c.masse)})) << c.nom;
    }
    executer(basePaie(a),
             {u"DELETE FROM ETABLISSEMENT"_s, u"UPDATE PARAMETRE SET PAR_MASSE_SALARIALE_M1 = 99"_s});
    EXPECT_THROW(executerEtape(u"TMajMasseSalariale"_s, basePaie(a)), EGestion);
    EXPECT_EQ(parametre(a, "PAR_MASSE_SALARIALE_M1"), QStringList({u"99"_s}));
    EXPECT_EQ(parametre(2023, "PAR_MASSE_SALARIALE_M1"), QStringList({u"99"_s}));
}

// The liabilities follow the tax items of each establishment's payslips (the supplementary
// apprenticeship tax always cleared), while no establishment has the four main ones; once one has
// them, a run changes nothing.
TEST_F(Effectifs, RadioBoxTaxeAssujettissement) {
    const int a = 2019;
    QStringList instructions({u"DELETE FROM ETABLISSEMENT"_s});
    // Establishment, its items.
    const struct {
        const char* code;
        QList<int> rubriques;
    } etablissements[] = {
        {"E1", {4920, 4945, 2100}}, {"E2", {4921, 4922}}, {"E3", {}}, {"E'4", {4922, 4922}}};
    int bulletin = 0;
    for (const auto& e : etablissements) {
        const QString code = QString::fromUtf8(e.code).replace(u'\'', u"''"_s);
        ++bulletin;
        instructions
            << u"INSERT INTO ETABLISSEMENT (ETA_CODE, ETA_ASS_TAXE_SUPP_APPRENTISSAGE, ETA_ASS_TAXE_CPF_CDD) "
               u"VALUES ('%1', "
               "TRUE, TRUE)"_s.arg(code)
            << u"INSERT INTO ACTIVITE (ACT_CODE, ETA_CODE) VALUES (%1, '%2')"_s.arg(bulletin).arg(code)
            << u"INSERT INTO BULLETIN (BUL_CODE, ACT_CODE, BUL_PERIODE) VALUES (%1, %1, 1)"_s.arg(bulletin);
        for (int r : e.rubriques)
            instructions
                << u"INSERT INTO LIGNE_BULLETIN (BUL_CODE, RUB_CODE) VALUES (%1, %2)"_s.arg(bulletin).arg(r);
    }
    for (const QString& i : instructions)
        executer(basePaie(a), {i});
    const QString taxes =
        u"SELECT ETA_CODE, ETA_ASS_TAXE_FORMA_PRO, ETA_ASS_TAXE_APPRENTISSAGE, ETA_ASS_TAXE_CONSTRUCTION, "
        "ETA_ASS_TAXE_CPF_CDD, ETA_ASS_TAXE_SUPP_APPRENTISSAGE FROM ETABLISSEMENT ORDER BY ETA_CODE"_s;
    const QStringList attendu({u"E'4|false|false|true|false|false"_s, u"E1|true|false|false|true|false"_s,
                               u"E2|false|true|true|false|false"_s, u"E3|false|false|false|false|false"_s});
    ASSERT_TRUE(executerEtape(u"TMajRadioBoxTaxeAssujettissement"_s, basePaie(a)));
    EXPECT_EQ(lignes(basePaie(a), taxes), attendu);

    // E2 now liable to the four: nothing moves, not even the flags items would clear.
    executer(
        basePaie(a),
        {u"UPDATE ETABLISSEMENT SET ETA_ASS_TAXE_FORMA_PRO = TRUE, ETA_ASS_TAXE_CPF_CDD = TRUE WHERE ETA_CODE = 'E2'"_s,
         u"UPDATE ETABLISSEMENT SET ETA_ASS_TAXE_SUPP_APPRENTISSAGE = TRUE WHERE ETA_CODE = 'E3'"_s});
    const QStringList avant = lignes(basePaie(a), taxes);
    ASSERT_TRUE(executerEtape(u"TMajRadioBoxTaxeAssujettissement"_s, basePaie(a)));
    EXPECT_EQ(lignes(basePaie(a), taxes), avant);
}

} // namespace
