/*
 * Moves dates, rates and base types between rows keyed by payroll period and rows keyed by
 * calendar date. The steps that depend on the shift open their connection, read it with
 * PaieDecaleeBase, then turn periods into dates or months into periods with it. Evolutions are
 * edited row by row through a table, while variables and CICE details are changed by SQL. The
 * shift must come from the base being upgraded, because the same period number names a different
 * month in a shifted payroll.
 */
#include "upgrade/paie/U_EtapesFichesParametres.h"
#include "data/U_NomsBases.h"
#include "upgrade/paie/U_ConnexionsPaie.h"

#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "payroll/U_PeriodesDePaie.h"
#include "platform/DateJour.h"
#include "upgrade/U_EtapeMiseAJour.h"

#include <cmath>

namespace {

// The evolutions of the parameter sheets, in the order of their primary index.
std::unique_ptr<TZuvTable> TableEvolutions() {
    auto evolutions =
        CreerObjetTable(kMajDPaie, QStringLiteral("FICHE_PARAM_EVO"), QString(), true, mcComplet);
    evolutions->SetIndexName(QStringLiteral("PrimaryKey"));
    return evolutions;
}

// The month of a day number (0, no date, reads as December 1899).
int MoisDate(double jour) {
    // The time of day is dropped before the conversion: 43831.75 becomes 43831, 1 January 2020,
    // and gives 1.
    return JourEnDate(std::floor(jour)).month();
}

} // namespace

bool PaieDecaleeBase(const QString& NomLogique) {
    // The logical base must already be connected, so callers open their connection first. Only the
    // first row returned is looked at.
    auto parametres = CreerObjetRequete(NomLogique, QStringLiteral("SELECT PAR_PAIE_DECAL FROM ") +
                                                        NomTableParametre(NomLogique));
    parametres->First();
    return !parametres->Eof() && parametres->Fields(0)->AsBoolean();
}

int MoisPeriode2017(int Periode, bool Decale) {
    if (!Decale)
        return Periode;
    // Shifted, period 5 gives 4 and period 12 gives 11; the test on 1 or less keeps a period 0
    // from giving month -1.
    return Periode <= 1 ? 12 : Periode - 1;
}

void TMajDateGestionCaisses::Executer() {
    const int millesime = MillesimeBaseExige(Param);
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBase(Param);
    const bool decale = PaieDecaleeBase(kMajDPaie);
    // The rows are those of the base upgraded: the payroll data module may hold another vintage.
    auto evolutions = TableEvolutions();
    for (evolutions->First(); !evolutions->Eof(); evolutions->Next()) {
        // A start period of 0 has no bounds and stops the step with an error; only the end period
        // may be 0.
        const double debut =
            BornesPeriode(Champ(*evolutions, "FPE_PERIODE_DEBUT")->AsInteger(), millesime, decale).Deb;
        const int periodeFin = Champ(*evolutions, "FPE_PERIODE_FIN")->AsInteger();
        // The end also takes the first day of its period, not the last. In an unshifted 2018 base,
        // periods 3 to 5 give 1 March and 1 May 2018. The 0 is handled apart because it marks an
        // open end and cannot be converted.
        const double fin = periodeFin == 0 ? 0 : BornesPeriode(periodeFin, millesime, decale).Deb;
        ModeEdition(*evolutions);
        Champ(*evolutions, "FPE_DATE_DEBUT")->SetAsDateTime(debut);
        Champ(*evolutions, "FPE_DATE_FIN")->SetAsDateTime(fin);
        ValiderEnreg(*evolutions);
    }
}

// The two dates of a row are handled separately, each with its own edit and validation, so one may
// move while the other stays.
void TMajDatesContratsOC::Executer() {
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBaseDossier(Param);
    auto evolutions = TableEvolutions();
    for (evolutions->First(); !evolutions->Eof(); evolutions->Next())
        for (const char* nom : {"FPE_DATE_DEBUT", "FPE_DATE_FIN"}) {
            TField* date = Champ(*evolutions, nom);
            const double jour = std::floor(date->AsDateTime());
            // A date of 0 stands for no date. Without this test it would be turned into 1 December
            // 1899 and an open evolution would look closed.
            if (jour == 0)
                continue;
            const QDate d = JourEnDate(jour);
            // Dates already on the first are not rewritten, so a second run changes nothing. 17
            // March 2018 becomes 1 March 2018.
            if (d.day() == 1)
                continue;
            ModeEdition(*evolutions);
            date->SetAsDateTime(DateEnJour(QDate(d.year(), d.month(), 1)));
            ValiderEnreg(*evolutions);
        }
}

void TMajTypeBase::Executer() {
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBaseDossier(Param);
    const bool decale = PaieDecaleeBase(kMajDPaie);
    auto items = CreerObjetRequete(
        kMajDPaie,
        QStringLiteral(
            "SELECT A.ETA_CODE, FPA.ACT_CODE, FPR_RUB_CODE, FPE_DATE_DEBUT, FPE_DATE_FIN, FPR_TYPE_BASE FROM "
            "((FICHE_PARAM AS FP INNER JOIN FICHE_PARAM_ACTIVITE AS FPA ON FP.FP_ID = FPA.FP_ID) INNER JOIN "
            "(FICHE_PARAM_RUBRIQUE AS FPR INNER JOIN FICHE_PARAM_EVO AS FPE ON FPR.FPR_ID = FPE.FPR_ID) ON "
            "FP.FP_ID = FPR.FP_ID) INNER JOIN ACTIVITE A ON FPA.ACT_CODE = A.ACT_CODE WHERE (FPR_TYPE_BASE "
            "<> "
            "\"\") AND (FPR_TYPE_BASE <> NULL) ORDER BY A.ETA_CODE, FPR_RUB_CODE, FPA.ACT_CODE, "
            "FPE_DATE_DEBUT "));
    // In the order of the selection: of overlapping evolutions the later start writes last.
    for (items->First(); !items->Eof(); items->Next()) {
        // Variables are keyed by period, so the start month is turned back into one: March is
        // period 3, or period 4 in a shifted payroll.
        const int premiere = PeriodeDuMois(MoisDate(Champ(*items, "FPE_DATE_DEBUT")->AsDateTime()), decale);
        const double fin = Champ(*items, "FPE_DATE_FIN")->AsDateTime();
        // An open end covers the variables up to period 12, the last one.
        const int derniere = fin == 0 ? 12 : PeriodeDuMois(MoisDate(fin), decale);
        // Only variables of origin "P" are changed; those of another origin keep their base type
        // even inside the period range.
        ExecuterSQL(
            kMajDPaie,
            QStringLiteral("UPDATE VARIABLE SET VAR_TYPE_BASE = %1 WHERE (ACT_CODE = %2) AND (VAR_CODE = %3) "
                           "AND (VAR_PERIODE >= %4) AND (VAR_PERIODE <= %5) AND (VAR_ORIGINE = \"P\")")
                .arg(LitteralTexteJet(Champ(*items, "FPR_TYPE_BASE")->AsString()),
                     QString::number(Champ(*items, "ACT_CODE")->AsInteger()),
                     QString::number(Champ(*items, "FPR_RUB_CODE")->AsInteger()), QString::number(premiere),
                     QString::number(derniere)));
    }
}

void TMajReintegrationExeFP::Executer() {
    constexpr int kAnnee = 2017;
    if (MillesimeBase(Param) != kAnnee)
        return;
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBaseDossier(Param);
    const bool decale = PaieDecaleeBase(kMajDPaie);
    // The last period of each activity, item and rate.
    auto taux = CreerObjetRequete(
        kMajDPaie,
        QStringLiteral(
            "SELECT ACT_CODE, VAR_CODE, VAR_ELT_9, MAX(VAR_PERIODE) AS PER FROM VARIABLE WHERE "
            "(VAR_EXCEDENT_RETPREV = 1) AND (VAR_ORIGINE = \"P\") AND ((VAR_ELT_9 <> 0) OR (VAR_ELT_9 <> "
            "NULL)) AND (VAR_PERIODE > 0) GROUP BY ACT_CODE, VAR_CODE, VAR_ELT_9"));
    // One row per rate, not per item: a rate used up to period 5 and another from 6 to 12 give two
    // rows, with PER 5 and 12, and each goes to the evolution in force at its own month.
    for (taux->First(); !taux->Eof(); taux->Next()) {
        const int mois = MoisPeriode2017(Champ(*taux, "PER")->AsInteger(), decale);
        // An evolution is in force if it starts by the last day of the month and ends on or after
        // the first. For month 5 that means a start up to 31 May 2017 and an end from 1 May 2017,
        // or an open end stored as 0 or null. Comparing the end with the first day matters because
        // end dates may themselves be the first of their month.
        ExecuterSQL(
            kMajDPaie,
            QStringLiteral(
                "UPDATE (FICHE_PARAM FP INNER JOIN FICHE_PARAM_ACTIVITE FPA ON FP.FP_ID = FPA.FP_ID) INNER "
                "JOIN "
                "(FICHE_PARAM_RUBRIQUE FPR INNER JOIN FICHE_PARAM_EVO FPE ON FPR.FPR_ID = FPE.FPR_ID) ON "
                "FP.FP_ID = "
                "FPR.FP_ID SET FPE_TAUX_FORF_SOC = %1 WHERE (ACT_CODE = %2) AND (FPR_RUB_CODE = %3) AND "
                "(FPR_EXCEDENT_RETPREV = 1) AND (FPE_TAUX_FORF_SOC = NULL) AND (FPE_DATE_DEBUT <= "
                "DATESERIAL(%4, "
                "%5, %6)) AND ((FPE_DATE_FIN >= DATESERIAL(%4, %5, 1)) OR (FPE_DATE_FIN = 0) OR "
                "(FPE_DATE_FIN IS "
                "NULL)) ")
                .arg(MontantEnTexteSQL(Champ(*taux, "VAR_ELT_9")->AsCurrency()))
                .arg(Champ(*taux, "ACT_CODE")->AsInteger())
                .arg(Champ(*taux, "VAR_CODE")->AsInteger())
                .arg(kAnnee)
                .arg(mois)
                .arg(NbJoursMois(mois, kAnnee)));
    }
}

void TMajCICE2018::Executer() {
    const int millesime = MillesimeBaseExige(Param);
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBaseDossier(Param);
    // The vintage is filled in before anything else because the moves below select rows by it; a
    // detail left at 0 would not be shifted.
    ExecuterSQL(
        kMajDPaie,
        QStringLiteral("UPDATE CICE_DETAIL SET CD_MILLESIME = %1 WHERE (CD_MILLESIME = 0) OR (CD_MILLESIME = "
                       "NULL)")
            .arg(millesime));
    if (!PaieDecaleeBase(kMajDPaie))
        return;
    // The details of the previous vintage are the mark of a shift already made.
    if (NbEnregRequete(kMajDPaie,
                       QStringLiteral("SELECT CD_MILLESIME FROM CICE_DETAIL WHERE (CD_MILLESIME = %1)")
                           .arg(millesime - 1)) != 0)
        return;
    // Both moves or neither: after the first alone the mark would keep the second from ever running.
    TBlocTransactionnel bloc(connexion.Base());
    // Period 1 has to leave before the others move down. In the reverse order, period 2 would
    // become 1 and then be sent to the previous vintage by mistake.
    ExecuterSQL(
        kMajDPaie,
        QStringLiteral("UPDATE CICE_DETAIL SET CD_PERIODE = 12, CD_MILLESIME = %1 WHERE (CD_PERIODE = 1) AND "
                       "(CD_MILLESIME = %2)")
            .arg(millesime - 1)
            .arg(millesime));
    // The rows just moved carry the previous vintage and no longer match. In a 2018 base, period 1
    // is now period 12 of 2017, then period 2 becomes 1 and period 12 becomes 11. The test above 0
    // keeps a period 0 from turning negative.
    ExecuterSQL(
        kMajDPaie,
        QStringLiteral("UPDATE CICE_DETAIL SET CD_PERIODE = (CD_PERIODE - 1) WHERE (CD_MILLESIME = %1) AND "
                       "(CD_PERIODE > 0)")
            .arg(millesime));
    bloc.Valider();
}
