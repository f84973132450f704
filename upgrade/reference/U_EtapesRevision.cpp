/*
 * Corrects amounts and flags of a dossier's review base by SQL updates, and completes the CO2
 * ceilings of the accounting commons. Three steps open the review base under the logical name
 * kMajDRevision; their statements reach it by that name, so the connection object must be opened
 * first and live until the last one. Two of them take their criterion from another base: the third
 * parties' accounts from the neighbouring D_COMPTA, the closing year from the dossier's row in the
 * commons. The steps share no state with each other.
 */
#include "upgrade/reference/U_EtapesRevision.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "platform/DateJour.h"
#include "upgrade/U_EtapeMiseAJour.h"

#include <QtCore/QHash>

// From one year to the next only the last threshold changes: 155 in 2017, then 150, 140, 135 and
// 130 in 2021. The size 20 is also written in the header, so adding rows means changing both.
const TPlafondCO2 PlafondsCO2[20] = {
    {2017, -1, 30000}, {2017, 19, 20300}, {2017, 59, 18300}, {2017, 155, 9900}, {2018, -1, 30000},
    {2018, 19, 20300}, {2018, 59, 18300}, {2018, 150, 9900}, {2019, -1, 30000}, {2019, 19, 20300},
    {2019, 59, 18300}, {2019, 140, 9900}, {2020, -1, 30000}, {2020, 19, 20300}, {2020, 59, 18300},
    {2020, 135, 9900}, {2021, -1, 30000}, {2021, 19, 20300}, {2021, 59, 18300}, {2021, 130, 9900},
};

void TMajReinitCpt6DAS2::Executer() {
    TConnexionEtape revision(kMajDRevision);
    revision.OuvrirBaseDossier(Param);
    // The third parties' accounts come from the D_COMPTA beside the review base: the dossier being
    // upgraded, whichever dossier the application has open.
    TConnexionEtape connexionCompta(kMajDCompta);
    connexionCompta.OuvrirBaseDossier(CheminBaseVoisine(Param, kFichierDCompta));
    // Accounts by third-party code, read once because TIERS and DAS2 are in different bases and no
    // single query here joins them.
    QHash<qint32, QString> comptes;
    auto tiers = CreerObjetRequete(kMajDCompta, QStringLiteral("SELECT TIER_CODE, CPT_CODE FROM TIERS"));
    for (tiers->First(); !tiers->Eof(); tiers->Next())
        comptes.insert(tiers->Fields(0)->AsInteger(), tiers->Fields(1)->AsString());

    auto das2 = CreerObjetRequete(kMajDRevision,
                                  QStringLiteral("SELECT TIER_CODE, TIER_COM FROM DAS2 ORDER BY TIER_CODE"));
    // Opened on the review base alone, the only one written to. Leaving before Valider, by an
    // exception for instance, keeps none of the updates.
    TBlocTransactionnel transaction(revision.Base());
    for (das2->First(); !das2->Eof(); das2->Next()) {
        if (das2->Fields(1)->AsString() == u"C")
            continue;
        const qint32 code = das2->Fields(0)->AsInteger();
        const auto it = comptes.constFind(code);
        // A third party unknown to TIERS is passed over like one on another class: "622600" goes
        // on to the update, "401000" does not.
        if (it == comptes.cend() || !it->startsWith(u'6'))
            continue;
        // Detail rows whose two entry codes are 0 or null do not match and keep their amount.
        ExecuterSQL(kMajDRevision,
                    QStringLiteral("UPDATE DAS2_DETAIL SET DAS2_D_MT = 0 WHERE (((LE_CODE <> 0) OR "
                                   "(HLE_CODE <> 0)) AND (TIER_CODE = %1))")
                        .arg(code));
    }
    transaction.Valider();
}

void TMajCVAEInitMtGroupe::Executer() {
    // No row or no date: day 0, in 1899.
    auto fin = RequeteDossierBase(Param, QStringLiteral("DOS_FIN_EX0"));
    const QDate date = fin->IsEmpty() ? QDate() : JourEnDate(fin->Fields(0)->AsDateTime());
    const int annee = date.isValid() ? date.year() : DateOrigineJours().year();
    // Up to 2015 the step ends without opening the review base. Beyond it the tests add up: a
    // closing in 2017 resets N1 and N2 but keeps N3, since 2017 > 2017 is false.
    if (annee <= 2015)
        return;
    TConnexionEtape revision(kMajDRevision);
    revision.OuvrirBaseDossier(Param);
    ExecuterSQL(kMajDRevision, QStringLiteral("UPDATE CET_CVAE SET CVAE_CAGR_N1 = 0"));
    if (annee > 2016)
        ExecuterSQL(kMajDRevision, QStringLiteral("UPDATE CET_CVAE SET CVAE_CAGR_N2 = 0"));
    if (annee > 2017)
        ExecuterSQL(kMajDRevision, QStringLiteral("UPDATE CET_CVAE SET CVAE_CAGR_N3 = 0"));
}

void TMajTVS2020::Executer() {
    TConnexionEtape revision(kMajDRevision);
    revision.OuvrirBaseDossier(Param);
    // The flag is only ever set, never cleared, so a second run gives the same result. A vehicle
    // without a first registration date does not match and stays as it is.
    ExecuterSQL(kMajDRevision,
                QStringLiteral("UPDATE TVTS SET TVTS_WLTP = TRUE WHERE TVTS_DATE_PREMIER >= DATESERIAL(2020, "
                               "01, 01) AND (TVTS_GENRE = \"VP\" OR TVTS_GENRE = \"CTTE\")"));
}

void TMajPlafond::Executer() {
    // The accounting commons being upgraded: the application's once they are open.
    TBaseApplicationOuEtape commun(kCCompta, kMajCCompta, Param);
    for (const TPlafondCO2& p : PlafondsCO2) {
        const QString date = QStringLiteral("DATESERIAL(%1, 1, 1)").arg(p.Millesime);
        // The three values together identify a ceiling: a row with the same date and threshold but
        // another amount counts as absent, and the ceiling is inserted beside it. This test is
        // what lets the step run again without duplicates.
        if (!CreerObjetRequete(commun.Nom(),
                               QStringLiteral("SELECT PLC_DATE FROM PLAFOND_CO2 WHERE (PLC_DATE = %1) AND "
                                              "(PLC_TX_CO2 = %2) AND (PLC_MONTANT = %3)")
                                   .arg(date)
                                   .arg(p.TauxCO2)
                                   .arg(p.Montant))
                 ->IsEmpty())
            continue;
        ExecuterSQL(commun.Nom(),
                    QStringLiteral("INSERT INTO PLAFOND_CO2 (PLC_DATE, PLC_TX_CO2, PLC_MONTANT) VALUES (%1, "
                                   "%2, %3)")
                        .arg(date)
                        .arg(p.TauxCO2)
                        .arg(p.Montant));
    }
}
