/*
 * Four upgrade steps for a payroll dossier base: they complete contract start dates, carry
 * identifiers over from the previous vintage, tie hardship rows to activities and register active
 * period codes. Each takes the base path from Param and opens it under kMajDPaie; queries then
 * reach it by that name, so the local connection object has to live until the step ends. The first
 * two also look into the previous vintage through OuvrirMillesimePrecedent. Where a step changes
 * the table it reads, the rows are collected before the updates.
 */
#include "upgrade/paie/U_EtapesActivites.h"
#include "data/U_NomsBases.h"
#include "upgrade/paie/U_ConnexionsPaie.h"

#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/securite/U_Securite.h"
#include "foundation/fichiers/U_ZuvFichier.h"
#include "platform/DateJour.h"
#include "upgrade/U_EtapeMiseAJour.h"
#include "upgrade/paie/U_LecturesPaie.h"

#include <QtCore/QDate>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

QString DateSerial(const QDate& d) {
    return QStringLiteral("DATESERIAL(%1, %2, %3)").arg(d.year()).arg(d.month()).arg(d.day());
}

// The previous vintage's base beside the upgraded one, opened read-only in use under
// "DB_MAJ_D_PAIE_NM1" when its file exists; null otherwise.
std::unique_ptr<TConnexionEtape> OuvrirMillesimePrecedent(const QString& chemin) {
    const QString precedent = CheminMillesimePrecedent(chemin);
    if (precedent.isEmpty() || !ZuvFichier::Existe(precedent))
        return nullptr;
    auto connexion = std::make_unique<TConnexionEtape>(kMajDPaieNM1);
    connexion->OuvrirBase(precedent);
    return connexion;
}

// End reasons after which a new activity starts a new contract.
const char* const kMotifsFinRupture[] = {"008", "010", "012", "018", "096", "134", "136", "138"};

struct TActiviteSansContrat {
    int code = 0;
    QString motifDebut, salarie, nic, siren;
    double entree = 0;
};

} // namespace

// An activity that continues another inherits its contract start; otherwise its own entry date is
// used. Example: entered on 1 March 2022, with a predecessor that left on 28 February 2022 and has
// a contract start of 10 January 2021, it receives 10 January 2021.
void TMajACT_DATE_DEB_CONTRAT::Executer() {
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBase(Param);
    const std::unique_ptr<TConnexionEtape> precedente = OuvrirMillesimePrecedent(Param);
    const int millesime = MillesimeBase(Param);

    // Gathered in full first, so the reading query is gone before ACTIVITE is updated. A date of 0
    // counts as not set; activities already dated are left alone.
    std::vector<TActiviteSansContrat> activites;
    {
        auto q = CreerObjetRequete(
            kMajDPaie,
            QStringLiteral(
                "SELECT ACT_CODE, ACT_MOTIF_DEBUT, ACT_DATE_ENT, ACT_DATE_DEB_CONTRAT, SAL_CODE, ETA_NIC, "
                "ETA_SIREN FROM ACTIVITE A INNER JOIN ETABLISSEMENT E ON A.ETA_CODE = E.ETA_CODE WHERE "
                "(ACT_ANC_CODE = 0) ORDER BY ACT_DATE_ENT, ACT_DATE_SOR"));
        for (q->First(); !q->Eof(); q->Next())
            if (q->FieldByName(QStringLiteral("ACT_DATE_DEB_CONTRAT"))->AsDateTime() == 0)
                activites.push_back({q->FieldByName(QStringLiteral("ACT_CODE"))->AsInteger(),
                                     q->FieldByName(QStringLiteral("ACT_MOTIF_DEBUT"))->AsString().trimmed(),
                                     q->FieldByName(QStringLiteral("SAL_CODE"))->AsString(),
                                     q->FieldByName(QStringLiteral("ETA_NIC"))->AsString(),
                                     q->FieldByName(QStringLiteral("ETA_SIREN"))->AsString(),
                                     q->FieldByName(QStringLiteral("ACT_DATE_ENT"))->AsDateTime()});
    }

    // Each reason adds one condition, so a predecessor that ended for a listed reason is not found
    // and the activity starts a contract of its own.
    QString exclusions;
    for (const char* motif : kMotifsFinRupture)
        exclusions +=
            QStringLiteral(" AND (ACT_MOTIF_FIN <> %1)").arg(LitteralTexteJet(QLatin1String(motif)));

    for (const TActiviteSansContrat& a : activites) {
        double debut = 0;
        if (a.motifDebut != u"001" && a.motifDebut != u"089") {
            // A predecessor must have left exactly the day before. For vintage 2022, an entry on 2
            // January 2022 looks in the upgraded base and one on 1 January in the previous base,
            // as its eve is 31 December 2021. An older eve, or an absent previous base, leaves
            // base empty and no search is made.
            const QDate veille = JourEnDate(a.entree).addDays(-1);
            QString base;
            if (veille.year() == millesime)
                base = kMajDPaie;
            else if (veille.year() == millesime - 1 && precedente)
                base = kMajDPaieNM1;
            // The establishment is compared by ETA_NIC and ETA_SIREN, not by ETA_CODE, and a
            // predecessor whose ACT_ID_DSN is still 0 is not accepted.
            if (!base.isEmpty()) {
                // Activities are read in order of entry: a predecessor of this vintage already has
                // its own date when this one looks it up.
                auto q = CreerObjetRequete(
                    base,
                    QStringLiteral(
                        "SELECT ACT_DATE_DEB_CONTRAT, ACT_DATE_ENT FROM ACTIVITE A INNER JOIN ETABLISSEMENT "
                        "E "
                        "ON A.ETA_CODE = E.ETA_CODE WHERE (SAL_CODE = %1) AND (ACT_DATE_SOR = %2)%3 AND "
                        "(ETA_NIC = %4) AND (ETA_SIREN = %5) AND (ACT_ID_DSN <> 0) AND "
                        "(ACT_SITUATION_ADMIN <> \"42\")")
                        .arg(LitteralTexteJet(a.salarie), DateSerial(veille), exclusions,
                             LitteralTexteJet(a.nic), LitteralTexteJet(a.siren)));
                // The query sets no order, so if several predecessors match, the first row
                // returned decides.
                q->First();
                if (!q->Eof())
                    debut = q->FieldByName(QStringLiteral("ACT_DATE_DEB_CONTRAT"))->AsDateTime() != 0
                                ? q->FieldByName(QStringLiteral("ACT_DATE_DEB_CONTRAT"))->AsDateTime()
                                : q->FieldByName(QStringLiteral("ACT_DATE_ENT"))->AsDateTime();
            }
        }
        if (debut == 0)
            debut = a.entree;
        ExecuterSQL(kMajDPaie,
                    QStringLiteral("UPDATE ACTIVITE SET ACT_DATE_DEB_CONTRAT = %1 WHERE (ACT_CODE = %2)")
                        .arg(DateSerialSQL(debut))
                        .arg(a.code));
    }
}

// Copies five kinds of identifier, each under the key that finds the same record in both vintages.
// Without a previous base nothing is copied and the step ends normally.
void TMajID_DSN::Executer() {
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBase(Param);
    const std::unique_ptr<TConnexionEtape> precedente = OuvrirMillesimePrecedent(Param);
    if (!precedente)
        return;
    // Each pass reads the previous base and writes to the upgraded one, only where the
    // identifier is still 0.
    const auto passe = [](const QString& selection,
                          const std::function<QString(const TZuvQuery&)>& instruction) {
        // With 57 in the previous base, a target at 0 becomes 57 and a target at 12 keeps 12, so
        // running the step again does not disturb identifiers already set. If two source rows fit
        // one target, the first that is not 0 wins.
        auto q = CreerObjetRequete(kMajDPaieNM1, selection);
        for (q->First(); !q->Eof(); q->Next())
            ExecuterSQL(kMajDPaie, instruction(*q));
    };
    passe(QStringLiteral("SELECT ETA_CODE, ETA_ID_DSN FROM ETABLISSEMENT"), [](const TZuvQuery& q) {
        return QStringLiteral(
                   "UPDATE ETABLISSEMENT SET ETA_ID_DSN = %1  WHERE (ETA_CODE = %2) AND (ETA_ID_DSN = 0)")
            .arg(q.FieldByName(QStringLiteral("ETA_ID_DSN"))->AsInteger())
            .arg(LitteralTexteJet(q.FieldByName(QStringLiteral("ETA_CODE"))->AsString()));
    });
    // The birth date is part of the key: an employee code now held by somebody born on another day
    // receives nothing. The number fills %1, then the two-argument arg fills %2 and %3 in one
    // pass, so a "%" in a code is not taken for a placeholder.
    passe(QStringLiteral("SELECT SAL_CODE, SAL_ID_DSN, SAL_DATE_NAISS FROM SALARIE"), [](const TZuvQuery& q) {
        return QStringLiteral(
                   "UPDATE SALARIE SET SAL_ID_DSN = %1 WHERE (SAL_CODE = %2) AND (SAL_DATE_NAISS = %3) AND "
                   "(SAL_ID_DSN = 0)")
            .arg(q.FieldByName(QStringLiteral("SAL_ID_DSN"))->AsInteger())
            .arg(LitteralTexteJet(q.FieldByName(QStringLiteral("SAL_CODE"))->AsString()),
                 DateSerialSQL(q.FieldByName(QStringLiteral("SAL_DATE_NAISS"))->AsDateTime()));
    });
    // Activities are matched by employee, establishment and entry date: their codes differ from
    // one vintage to the next.
    passe(QStringLiteral("SELECT ACT_CODE, ACT_ID_DSN, SAL_CODE, ETA_CODE, ACT_DATE_ENT FROM ACTIVITE"),
          [](const TZuvQuery& q) {
              return QStringLiteral("UPDATE ACTIVITE SET ACT_ID_DSN = %1 WHERE (ACT_DATE_ENT = %2) AND "
                                    "(SAL_CODE = %3) AND "
                                    "(ETA_CODE = %4) AND (ACT_ID_DSN = 0)")
                  .arg(q.FieldByName(QStringLiteral("ACT_ID_DSN"))->AsInteger())
                  .arg(DateSerialSQL(q.FieldByName(QStringLiteral("ACT_DATE_ENT"))->AsDateTime()),
                       LitteralTexteJet(q.FieldByName(QStringLiteral("SAL_CODE"))->AsString()),
                       LitteralTexteJet(q.FieldByName(QStringLiteral("ETA_CODE"))->AsString()));
          });
    passe(QStringLiteral("SELECT LT_CODE, LT_ID_DSN FROM LIEU_TRAVAIL"), [](const TZuvQuery& q) {
        return QStringLiteral(
                   "UPDATE LIEU_TRAVAIL SET LT_ID_DSN = %1 WHERE (LT_CODE = %2) AND (LT_ID_DSN = 0)")
            .arg(q.FieldByName(QStringLiteral("LT_ID_DSN"))->AsInteger())
            .arg(q.FieldByName(QStringLiteral("LT_CODE"))->AsInteger());
    });
    // BDX_CODE is matched together with ETA_CODE, so the same code in another establishment is not
    // touched.
    passe(QStringLiteral("SELECT PREV_ID_DSN, BDX_CODE, ETA_CODE FROM BORDEREAUX"), [](const TZuvQuery& q) {
        return QStringLiteral(
                   "UPDATE BORDEREAUX SET PREV_ID_DSN = %1 WHERE (ETA_CODE = %2) AND (BDX_CODE = %3) AND "
                   "(PREV_ID_DSN = 0)")
            .arg(q.FieldByName(QStringLiteral("PREV_ID_DSN"))->AsInteger())
            .arg(LitteralTexteJet(q.FieldByName(QStringLiteral("ETA_CODE"))->AsString()),
                 LitteralTexteJet(q.FieldByName(QStringLiteral("BDX_CODE"))->AsString()));
    });
}

void TMajPenibilite::Executer() {
    // Read before the base is opened, so a file name without a numeric vintage stops the step with
    // nothing changed.
    const int millesime = MillesimeBaseExige(Param);
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBase(Param);
    const double premierJanvier = DateEnJour(QDate(millesime, 1, 1));

    // One row per hardship code, label, employee and activity of that employee, read whole before
    // the table changes.
    const QList<QStringList> lignes = LignesRequete(
        kMajDPaie,
        QStringLiteral(
            "SELECT DISTINCT PEN_CODE, PEN_LIBELLE, TMP_SAL_CODE, ACTIVITE.ACT_CODE FROM PENIBILITE "
            "INNER JOIN ACTIVITE ON PENIBILITE.TMP_SAL_CODE = ACTIVITE.SAL_CODE"));
    // Asks the table afresh at each call, because the loop changes it. The label is not compared,
    // so a second label for the same code, employee and activity adds no row.
    const auto existe = [](const QString& code, const QString& salarie, const QString& activite) {
        return !RequeteVide(kMajDPaie,
                            QStringLiteral("SELECT PEN_CODE FROM PENIBILITE WHERE (PEN_CODE = %1) AND "
                                           "(TMP_SAL_CODE = %2) AND (ACT_CODE = %3)")
                                .arg(LitteralTexteJet(code), LitteralTexteJet(salarie), activite));
    };
    // Example: an employee with activities 11 and 12 has one row for a code, at ACT_CODE 0. If 11
    // comes first, that row moves to 11; the turn of 12 then finds no row at 0 and inserts one. On
    // a second run both exist and just the dates are written again.
    for (const QStringList& l : lignes) {
        const QString code = l.value(0), libelle = l.value(1), salarie = l.value(2),
                      activite = EntierSQL(l.value(3));
        // The table is looked up as it stands now: the row entered for the employee goes to the
        // first activity, each further activity gets a row of its own, and a row already tied to
        // the activity is kept as it is.
        if (!existe(code, salarie, activite)) {
            if (existe(code, salarie, QStringLiteral("0")))
                ExecuterSQL(
                    kMajDPaie,
                    QStringLiteral("UPDATE PENIBILITE SET ACT_CODE = %1 WHERE (TMP_SAL_CODE = %2) AND "
                                   "(PEN_CODE = %3) AND (ACT_CODE = 0)")
                        .arg(activite, LitteralTexteJet(salarie), LitteralTexteJet(code)));
            else
                ExecuterSQL(
                    kMajDPaie,
                    QStringLiteral("INSERT INTO PENIBILITE (PEN_CODE, PEN_LIBELLE, ACT_CODE, TMP_SAL_CODE) "
                                   "VALUES (%1, %2, %3, %4)")
                        .arg(LitteralTexteJet(code), LitteralTexteJet(libelle), activite,
                             LitteralTexteJet(salarie)));
        }

        double debut = premierJanvier, fin = 0;
        {
            auto q = CreerObjetRequete(
                kMajDPaie, QStringLiteral("SELECT ACT_DATE_ENT, ACT_DATE_SOR FROM ACTIVITE INNER JOIN "
                                          "PENIBILITE ON ACTIVITE.ACT_CODE = PENIBILITE.ACT_CODE WHERE "
                                          "PENIBILITE.ACT_CODE = %1")
                               .arg(activite));
            q->First();
            if (!q->Eof()) {
                // The period does not begin before the vintage: for 2016, an entry on 15 March
                // 2010 gives 1 January 2016, while one on 4 April 2016 is kept.
                debut =
                    std::max(q->FieldByName(QStringLiteral("ACT_DATE_ENT"))->AsDateTime(), premierJanvier);
                fin = q->FieldByName(QStringLiteral("ACT_DATE_SOR"))->AsDateTime();
            }
        }
        // Filtered by activity alone, so all hardship rows of that activity share the same dates,
        // and repeating it for the next code writes the same values.
        ExecuterSQL(kMajDPaie,
                    QStringLiteral(
                        "UPDATE PENIBILITE SET PEN_DATE_DEBUT = %1, PEN_DATE_FIN = %2 WHERE (ACT_CODE = %3)")
                        .arg(DateSerialSQL(debut), DateSerialSQL(fin), activite));
    }
}

// Gives each active PAP_CODE of kCPaie and of the dossier a row in the dossier's
// PARAM_PERIODE_TOLVI. kCPaie must be open beforehand; the step itself opens just the dossier
// base.
void TMajMotifAbsTolvi::Executer() {
    VerifierBasesOuvertes({kCPaie});
    TConnexionEtape connexion(kMajDPaie);
    QString cabinet, dossier;
    CabinetDossierBase(Param, cabinet, dossier);
    if (!InitBDDDossier(cabinet, dossier, &connexion.Base(), Param, false))
        throw EGestion(
            QStringLiteral("TMajMotifAbsTolvi.Execute() : Erreur de connexion à la base dossier \"%1\"")
                .arg(Param));
    // The lookup is made in the dossier whichever base the code comes from, so a code active in
    // both is inserted on the first pass and found on the second.
    for (const QString& base : {kCPaie, kMajDPaie})
        for (const QStringList& l :
             LignesRequete(base, QStringLiteral("SELECT PAP_CODE FROM PARAM_PERIODE WHERE PAP_ACTIF"))) {
            const QString code = LitteralTexteJet(l.value(0));
            if (RequeteVide(kMajDPaie,
                            QStringLiteral("SELECT PAP_CODE FROM PARAM_PERIODE_TOLVI WHERE (PAP_CODE = %1)")
                                .arg(code)))
                ExecuterSQL(
                    kMajDPaie,
                    QStringLiteral("INSERT INTO PARAM_PERIODE_TOLVI (PAP_CODE) VALUES (%1)").arg(code));
        }
}
