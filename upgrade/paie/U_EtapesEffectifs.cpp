/*
 * Recomputes figures and flags of a payroll dossier base straight from its own tables. A step
 * first decides from the vintage, the neighbouring base or the current data whether it applies,
 * and returns without writing if not. It then reads what it needs through the connection opened on
 * Param and writes with plain UPDATE statements. The connection must be open before any query,
 * since they all go through the logical name kMajDPaie. Nothing is kept between steps, so each can
 * run alone.
 */
#include "upgrade/paie/U_EtapesEffectifs.h"
#include "data/U_NomsBases.h"
#include "data/U_ZuvDataBase.h"
#include "upgrade/paie/U_ConnexionsPaie.h"

#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvQuery.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "payroll/U_Paie.h"
#include "payroll/U_PeriodesDePaie.h"
#include "platform/DateJour.h"
#include "upgrade/U_EtapeMiseAJour.h"
#include "upgrade/paie/U_EtapesFichesParametres.h"

#include <array>
#include <utility>

namespace {

// A text as a single-quoted Jet literal, its quotes doubled.

} // namespace

// Both tests come before the connection, so a base they rule out is not even opened. The UPDATE
// has no WHERE: every row of the parameter table gets -1, whatever it held.
void TMajCalculEffectifMoyen::Executer() {
    if (MillesimeBase(Param) != 2019)
        return;
    QString cabinet, dossier;
    CabinetDossierBase(Param, cabinet, dossier);
    // The 2018 base is looked for in the same firm and dossier as Param, both taken from its path.
    if (!BaseExiste(QStringLiteral("D_PAIE2018.MDB"), cabinet, dossier))
        return;
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBaseDossier(Param);
    ExecuterSQL(kMajDPaie,
                QStringLiteral("UPDATE %1 SET PAR_EFF_3112_URSSAF = -1").arg(NomTableParametre(kMajDPaie)));
}

void TMajMasseSalariale::Executer() {
    const int millesime = MillesimeBase(Param);
    if (millesime != 2022)
        return;
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBaseDossier(Param);
    int periode = 0;
    {
        auto etablissements =
            CreerObjetRequete(kMajDPaie, QStringLiteral("SELECT ETA_AVANC FROM ETABLISSEMENT"));
        // One establishment at another month ends the whole step. The period becomes 1 only if at
        // least one row was read and none stopped the loop.
        for (etablissements->First(); !etablissements->Eof(); etablissements->Next()) {
            // Only while January is the last month closed everywhere.
            if (DernierePeriodeAvancement(Champ(*etablissements, "ETA_AVANC")->AsString()) != 1)
                return;
            periode = 1;
        }
    }
    // The first day of the period in the vintage and shift of the base upgraded; without any
    // establishment, period 0 has no bounds and the step ends on that error.
    const QDate jour = JourEnDate(BornesPeriode(periode, millesime, PaieDecaleeBase(kMajDPaie)).Deb);
    // The date is spelled out as a DATESERIAL call, so it does not depend on regional date
    // formats: 1 January 2022 gives DATESERIAL(2022, 1, 1).
    const QString date =
        QStringLiteral("DATESERIAL(%1, %2, %3)").arg(jour.year()).arg(jour.month()).arg(jour.day());
    // An exit date of 0 means the activity has not left, hence the second half of each date test.
    // The inner COUNT is not tied to the outer row: it looks at the whole dossier, so a single
    // activity on contract "04" or "05" lets every selected line count, and none at all empties
    // the sum.
    auto masse = CreerObjetRequete(
        kMajDPaie,
        QStringLiteral(
            "SELECT SUM(LB_MT_1) AS MTT FROM (LIGNE_BULLETIN INNER JOIN BULLETIN ON LIGNE_BULLETIN.BUL_CODE "
            "= BULLETIN.BUL_CODE) INNER JOIN  ACTIVITE ON BULLETIN.ACT_CODE = ACTIVITE.ACT_CODE WHERE "
            "(RUB_CODE IN (2100, 2141, 2243, 2344, 2360, 2364)) AND (BUL_PERIODE = %1) AND ((ACT_DATE_SOR >= "
            "%2) OR (ACT_DATE_SOR = 0)) AND ((SELECT COUNT(ACT_CODE) FROM ACTIVITE WHERE "
            "((ACT_CONTRAT_TRAVAIL = \"04\") OR (ACT_CONTRAT_TRAVAIL = \"05\")) AND ((ACT_DATE_SOR >= %2) "
            "OR (ACT_DATE_SOR = 0))) > 0)")
            .arg(QString::number(periode), date));
    masse->First();
    // An empty sum is written as 0.
    const Monnaie montant = masse->Eof() ? Monnaie() : Champ(*masse, "MTT")->AsCurrency();
    // Written even when the amount is 0, which replaces any earlier figure.
    ExecuterSQL(kMajDPaie, QStringLiteral("UPDATE %1 SET PAR_MASSE_SALARIALE_M1 = %2")
                               .arg(NomTableParametre(kMajDPaie), MontantEnTexteSQL(montant)));
}

void TMajRadioBoxTaxeAssujettissement::Executer() {
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBaseDossier(Param);
    {
        // Counts the establishments where all four flags are set together. One with only some of
        // them set does not stop the step, and its flags are rebuilt like the others.
        auto completes = CreerObjetRequete(
            kMajDPaie,
            QStringLiteral(
                "SELECT COUNT(*) AS ETA_NON_NULL FROM ETABLISSEMENT WHERE (ETA_ASS_TAXE_CPF_CDD) AND "
                "(ETA_ASS_TAXE_FORMA_PRO) AND (ETA_ASS_TAXE_CONSTRUCTION) AND "
                "(ETA_ASS_TAXE_APPRENTISSAGE)"));
        completes->First();
        // Settings already made by hand somewhere: nothing is touched.
        if (!completes->Eof() && Champ(*completes, "ETA_NON_NULL")->AsInteger() != 0)
            return;
    }
    ExecuterSQL(
        kMajDPaie,
        QStringLiteral("UPDATE ETABLISSEMENT SET ETA_ASS_TAXE_FORMA_PRO = False,ETA_ASS_TAXE_APPRENTISSAGE = "
                       "False, ETA_ASS_TAXE_CONSTRUCTION = False, ETA_ASS_TAXE_CPF_CDD = False, "
                       "ETA_ASS_TAXE_SUPP_APPRENTISSAGE = False"));
    // Each pay item switches on one flag. Item 4921 on a payslip of establishment X, for instance,
    // sets only ETA_ASS_TAXE_APPRENTISSAGE of X.
    static const std::array<std::pair<int, const char*>, 4> kTaxes = {{
        {4920, "UPDATE ETABLISSEMENT SET ETA_ASS_TAXE_FORMA_PRO = True WHERE ETA_CODE = %1"},
        {4921, "UPDATE ETABLISSEMENT SET ETA_ASS_TAXE_APPRENTISSAGE = True WHERE ETA_CODE =%1"},
        {4922, "UPDATE ETABLISSEMENT SET ETA_ASS_TAXE_CONSTRUCTION = True WHERE ETA_CODE = %1"},
        {4945, "UPDATE ETABLISSEMENT SET ETA_ASS_TAXE_CPF_CDD = True WHERE ETA_CODE = %1"},
    }};
    // The GROUP BY returns each pair of item and establishment once, so an item found on hundreds
    // of payslips costs a single UPDATE.
    auto items = CreerObjetRequete(
        kMajDPaie,
        QStringLiteral(
            "SELECT RUB_CODE, ETA_CODE AS ETAB_CODE FROM ((LIGNE_BULLETIN INNER JOIN BULLETIN  ON "
            "BULLETIN.BUL_CODE = LIGNE_BULLETIN.BUL_CODE) INNER JOIN ACTIVITE ON ACTIVITE.ACT_CODE = "
            "BULLETIN.ACT_CODE) WHERE RUB_CODE IN (4920, 4921, 4922, 4945) GROUP BY RUB_CODE, ETA_CODE "
            "ORDER BY ETA_CODE"));
    for (items->First(); !items->Eof(); items->Next()) {
        const int rubrique = Champ(*items, "RUB_CODE")->AsInteger();
        for (const auto& [code, instruction] : kTaxes)
            if (code == rubrique)
                ExecuterSQL(kMajDPaie, QString::fromLatin1(instruction)
                                           .arg(LitteralTexteSQL(Champ(*items, "ETAB_CODE")->AsString())));
    }
}
