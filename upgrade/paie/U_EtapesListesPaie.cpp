/*
 * Cleans and completes payroll lists: public holidays, contribution labels, pay plan lines, fund
 * lines and the variable 7951. The steps generally read the rows they need into memory, then
 * delete or insert one row at a time through the connection opened on Param. TMajLibelleDUCS and
 * TMajFussionAA also read the product's commons through kCPaieCD, which must already be open.
 * TMajFussionAA ends by writing through the application's own payroll module, so it first checks
 * that this module has the same file open.
 */
#include "upgrade/paie/U_EtapesListesPaie.h"
#include "data/U_NomsBases.h"
#include "upgrade/paie/U_ConnexionsPaie.h"

#include "data/U_AccesMoteur.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/fichiers/U_ZuvFichier.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "foundation/texte/U_ZuvException.h"
#include "payroll/D_BDDPaie.h"
#include "payroll/U_GestJourFerie.h"
#include "payroll/U_Paie.h"
#include "platform/Chemins.h"
#include "upgrade/U_EtapeMiseAJour.h"
#include "upgrade/paie/U_LecturesPaie.h"

#include <QtCore/QDate>
#include <QtCore/QFileInfo>
#include <cmath>

namespace {

// TNettoyageJFPerso's own connection to the product line's payroll commons (C_PAIECD.MDB), whose
// standard holidays it reads: "DB_C_PAIE_CD", an underscore before "CD", a name of this step's
// alone. It is not the payroll data module's connection to the same file, `kCPaieCD`
// ("DB_C_PAIECD", no underscore there), which the step neither opens nor closes.
const QString kReferencePaieJoursFeries = QStringLiteral("DB_C_PAIE_CD");

// A rate to the fourth decimal.
qint64 Taux(const TZuvQuery& q, const char* champ) {
    // Rates are compared as whole numbers to avoid floating-point noise: 10.25 and 10.25001 both
    // give 102500 and count as equal.
    return std::llround(q.FieldByName(QLatin1String(champ))->AsFloat() * 10000.0);
}

QString SupprimerJourFerie(int annee, int mois, int jour) {
    // The three parts must match exactly, year included. Year 0 marks a holiday without a
    // particular year, so deleting a dated row leaves the row of year 0 for the same day in place.
    return QStringLiteral(
               "DELETE FROM JOUR_FERIE WHERE (JF_ANNEE = %1) AND (JF_MOIS = %2) AND (JF_JOUR = %3)")
        .arg(annee)
        .arg(mois)
        .arg(jour);
}

struct TJourFerie {
    int annee, mois, jour;
};

// Every holiday of a JOUR_FERIE table, read whole before the step deletes any.
QList<TJourFerie> JoursFeries(const QString& base, const QString& condition) {
    QList<TJourFerie> r;
    // The condition is appended as it stands, so it must be empty or begin with a space and WHERE.
    auto q = CreerObjetRequete(base, QStringLiteral("SELECT JF_ANNEE, JF_MOIS, JF_JOUR FROM JOUR_FERIE") +
                                         condition);
    for (q->First(); !q->Eof(); q->Next())
        r.push_back({q->FieldByName(QStringLiteral("JF_ANNEE"))->AsInteger(),
                     q->FieldByName(QStringLiteral("JF_MOIS"))->AsInteger(),
                     q->FieldByName(QStringLiteral("JF_JOUR"))->AsInteger()});
    return r;
}

// Whether the application's payroll dossier base (the base TGestionVariable writes to) is the file
// of that path.
bool BaseVariablesEst(const QString& chemin) {
    // Tested first so that asking the question does not reach for a data module that has not been
    // created.
    if (!DataModuleBDDPaieCree())
        return false;
    TZuvDataBase& base = DataModuleBDDPaie().DatabaseD_PAIE;
    QString source;
    if (!base.Connected() || !AccesMoteur::SourceJet(base.Moteur(), source))
        return false;
    const QString ouverte = QFileInfo(CheminUnix(source)).canonicalFilePath();
    // Canonical paths make two spellings or a symbolic link to one file compare equal. Qt returns
    // an empty path for a file that does not exist, and without the first test two such files
    // would pass for the same base.
    return !ouverte.isEmpty() && ouverte == QFileInfo(CheminUnix(chemin)).canonicalFilePath();
}

const char* const kSerie4400 = "4400, 4401, 4403, 4404, 4405, 4406, 4407";
const char* const kSerie4300 = "4300, 4302, 4304, 4305, 4307, 4315, 4323, 4333";

std::unique_ptr<TZuvQuery> VariablesAvecTaux(const char* serie) {
    // One filled rate is enough for a variable to be kept. Both series go through this query, so
    // their rows are chosen on the same terms.
    return CreerObjetRequete(
        kMajDPaie, QStringLiteral("SELECT ETA_CODE, ACT_CODE, VAR_CODE, VAR_TX_SAL, VAR_TX_PAT FROM VARIABLE "
                                  "WHERE (VAR_CODE IN (%1)) AND ((VAR_TX_SAL IS NOT NULL) OR (VAR_TX_PAT "
                                  "IS NOT NULL))")
                       .arg(QLatin1String(serie)));
}

} // namespace

void TNettoyageJFPerso::Executer() {
    TConnexionEtape commun(kMajCPaie);
    commun.OuvrirBase(Param);
    const QString repCommun = CheminUnix(RepCommun);
    // The file is searched without regard to case, as its name on disk may differ from the
    // constant on a case-sensitive system. If nothing is found, the plain joined path is used.
    const QString trouve = TrouverFichierSansCasse(repCommun, kFichierCPaieCD);
    TConnexionEtape reference(kReferencePaieJoursFeries);
    reference.OuvrirBase(trouve.isEmpty() ? JoindreChemin(repCommun, kFichierCPaieCD) : trouve);
    // Only active holidays are candidates; inactive ones stay. The year of the row is ignored in
    // the comparison: an active 1 May 2019 is deleted if the reference has day 1 of month 5 under
    // year 0.
    for (const TJourFerie& j : JoursFeries(kMajCPaie, QStringLiteral(" WHERE JF_ACTIF")))
        if (!RequeteVide(
                kReferencePaieJoursFeries,
                QStringLiteral("SELECT JF_JOUR FROM JOUR_FERIE WHERE (JF_ANNEE = 0) AND (JF_MOIS = %1) "
                               "AND (JF_JOUR = %2)")
                    .arg(j.mois)
                    .arg(j.jour)))
            ExecuterSQL(kMajCPaie, SupprimerJourFerie(j.annee, j.mois, j.jour));
}

void TNettoyageJFDossier::Executer() {
    TConnexionEtape dossier(kMajDPaie);
    dossier.OuvrirBase(Param);
    for (const TJourFerie& j : JoursFeries(kMajDPaie, QString())) {
        // A row of year 0 has no calendar date. Qt treats year 0 as invalid, so without this skip
        // such a row would raise the error below.
        if (j.annee == 0)
            continue;
        const QDate date(j.annee, j.mois, j.jour);
        // An impossible date such as 31 April stops the step; the rows after it are not examined.
        if (!date.isValid())
            throw EConvertError(QStringLiteral("Argument de codage de date incorrect"));
        const auto annee = quint16(j.annee);
        // Only the three holidays that move with Easter are removed, each worked out for the row's
        // own year. For 2019 these are 22 April, 30 May and 10 June; a row for 1 May 2019 stays.
        if (date == TGestJourFerie::ObtenirDateLundiPaques(annee) ||
            date == TGestJourFerie::ObtenirDateJeudiAscension(annee) ||
            date == TGestJourFerie::ObtenirDateLundiPentecote(annee))
            ExecuterSQL(kMajDPaie, SupprimerJourFerie(j.annee, j.mois, j.jour));
    }
}

void TMajLibelleDUCS::Executer() {
    VerifierBasesOuvertes({kCPaieCD});
    TConnexionEtape commun(kMajCPaie);
    commun.OuvrirBase(Param);
    // The same filter serves the reading and the deletion, so labels of other types are neither
    // removed nor reloaded.
    const QString types = QStringLiteral(" WHERE (TB_CODE = \"URSSAF\") OR (TB_CODE = \"ASSEDIC\")");
    QStringList insertions;
    {
        // All the INSERT statements are prepared before the transaction starts, so a failure while
        // reading the reference leaves the labels untouched.
        auto q = CreerObjetRequete(
            kCPaieCD, QStringLiteral("SELECT TB_CODE, LD_CODE, LD_LIB, LD_FORMAT, LD_PLAF, LD_DEPLAF, "
                                     "LD_VERSION_CAISSE FROM LIBELLE_DUCS") +
                          types);
        for (q->First(); !q->Eof(); q->Next())
            insertions
                << QStringLiteral(
                       "INSERT INTO LIBELLE_DUCS (TB_CODE, LD_CODE, LD_LIB, LD_FORMAT, LD_PLAF, LD_DEPLAF, "
                       "LD_VERSION_CAISSE) VALUES (%1, %2, %3, %4, %5, %6, %7)")
                       .arg(LitteralTexteJet(q->FieldByName(QStringLiteral("TB_CODE"))->AsString()),
                            LitteralTexteJet(q->FieldByName(QStringLiteral("LD_CODE"))->AsString()),
                            LitteralTexteJet(q->FieldByName(QStringLiteral("LD_LIB"))->AsString()),
                            LitteralTexteJet(q->FieldByName(QStringLiteral("LD_FORMAT"))->AsString()),
                            BooleenEnTexteAnglais(q->FieldByName(QStringLiteral("LD_PLAF"))->AsBoolean()),
                            BooleenEnTexteAnglais(q->FieldByName(QStringLiteral("LD_DEPLAF"))->AsBoolean()))
                       .arg(q->FieldByName(QStringLiteral("LD_VERSION_CAISSE"))->AsInteger());
    }
    // The labels are deleted and reloaded together: a failed insert leaves the former ones.
    TBlocTransactionnel transaction(commun.Base());
    // The deletion comes first, otherwise the reloaded labels would be added beside the former
    // ones. If the reference has no label of these two types, none remains here either.
    ExecuterSQL(kMajCPaie, QStringLiteral("DELETE FROM LIBELLE_DUCS") + types);
    for (const QString& sql : insertions)
        ExecuterSQL(kMajCPaie, sql);
    transaction.Valider();
}

void TMajVareskPerso::Executer() {
    // The payroll commons being upgraded: the application's once they are open.
    TBaseApplicationOuEtape commun(kCPaie, kMajCPaie, Param);
    for (const QStringList& l :
         LignesRequete(commun.Nom(), QStringLiteral("SELECT PP_CODE FROM PLAN_PAIE"))) {
        const QString plan = LitteralTexteJet(l.value(0));
        // A plan that already has item 2561 is left alone, so running the step again adds no
        // second line.
        if (RequeteVide(commun.Nom(),
                        QStringLiteral(
                            "SELECT PP_CODE FROM LIGNE_PLAN_PAIE WHERE (PP_CODE = %1) AND (RUB_CODE = 2561)")
                            .arg(plan)))
            ExecuterSQL(commun.Nom(),
                        QStringLiteral("INSERT INTO LIGNE_PLAN_PAIE (PP_CODE, RUB_CODE) VALUES (%1, 2561)")
                            .arg(plan));
    }
}

void TMajFussionAA::Executer() {
    if (MillesimeBase(Param) != 2019)
        return;
    // The path of the 2018 base is derived from Param; without that base on disk the step does
    // nothing, fund lines included.
    const QString base2018 = CheminMillesimePrecedent(Param);
    if (base2018.isEmpty() || !ZuvFichier::Existe(base2018))
        return;
    // Required only once the step is known to apply, so a base of another vintage does not need
    // the product's commons open.
    VerifierBasesOuvertes({kCPaieCD});
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBaseDossier(Param);

    // Fund lines: the general retirement items go to the funds of each establishment whose single
    // "R" return is the one its lines name.
    QStringList rubriques;
    for (const QStringList& l :
         LignesRequete(kCPaieCD, QStringLiteral("SELECT RUB_CODE FROM LIGNE_CAISSE WHERE (TB_CODE = "
                                                "\"#RET_GEN\") AND ((LD_CODE = \"CEG\") OR (LD_CODE = "
                                                "\"CET\") OR (LD_CODE = \"COT_SUP\"))")))
        rubriques << EntierSQL(l.value(0));
    // The groups are read whole because the loop inserts into this same table. The GROUP BY keeps
    // one row for each combination of establishment, return and type.
    const QList<QStringList> groupes = LignesRequete(
        kMajDPaie,
        QStringLiteral("SELECT ETA_CODE, BDX_CODE, TB_CODE FROM LIGNE_CAISSE GROUP BY ETA_CODE, BDX_CODE, "
                       "TB_CODE"));
    for (const QStringList& g : groupes) {
        const QString etablissement = g.value(0), bordereau = g.value(1), type = g.value(2);
        // A fund line points to its return by type when it has one, otherwise by return code; the
        // type wins if both are filled.
        const bool parType = !type.isEmpty();
        const QList<QStringList> retours = LignesRequete(
            kMajDPaie,
            QStringLiteral(
                "SELECT BDX_CODE, TB_CODE FROM BORDEREAUX WHERE (ETA_CODE = %1) AND (BDX_TYPE = \"R\")")
                .arg(LitteralTexteJet(etablissement)));
        // With no "R" return, or several, the destination would be ambiguous and the group is
        // skipped. Otherwise the single return must match the group: its TB_CODE if the group has
        // a type, its BDX_CODE if not.
        if (retours.size() != 1 || retours.first().value(parType ? 1 : 0) != (parType ? type : bordereau))
            continue;
        // The check covers the establishment and item whatever the return, so an existing line is
        // kept, and when several groups match, the first one processed decides where the item
        // goes.
        for (const QString& rubrique : rubriques)
            if (RequeteVide(kMajDPaie,
                            QStringLiteral(
                                "SELECT RUB_CODE FROM LIGNE_CAISSE WHERE (ETA_CODE = %1) AND (RUB_CODE = %2)")
                                .arg(LitteralTexteJet(etablissement), rubrique)))
                ExecuterSQL(
                    kMajDPaie,
                    QStringLiteral("INSERT INTO LIGNE_CAISSE (ETA_CODE, RUB_CODE, BDX_CODE, TB_CODE) VALUES "
                                   "(%1, %2, %3, %4)")
                        .arg(LitteralTexteJet(etablissement), rubrique, LitteralTexteJet(bordereau),
                             LitteralTexteJet(type)));
    }

    // Rates: the first variable of the 4400 series against the first of the 4300 series of the
    // same establishment and activity.
    auto serie4400 = VariablesAvecTaux(kSerie4400);
    serie4400->First();
    // Without any 4400 variable carrying a rate there is nothing to compare, and the step ends
    // with the fund lines already inserted.
    if (serie4400->Eof())
        return;
    const QString etablissement = serie4400->FieldByName(QStringLiteral("ETA_CODE"))->AsString();
    const int activite = serie4400->FieldByName(QStringLiteral("ACT_CODE"))->AsInteger();
    // Stays false if no 4300 variable has the same establishment and activity; that case counts as
    // a difference and leads to writing 7951.
    bool egaux = false;
    {
        auto serie4300 = VariablesAvecTaux(kSerie4300);
        for (serie4300->First(); !serie4300->Eof(); serie4300->Next())
            if (serie4300->FieldByName(QStringLiteral("ETA_CODE"))->AsString() == etablissement &&
                serie4300->FieldByName(QStringLiteral("ACT_CODE"))->AsInteger() == activite) {
                // Employee and employer rates must both agree. The loop stops at the first
                // variable of the same establishment and activity, even if a later one would
                // match.
                egaux = Taux(*serie4300, "VAR_TX_SAL") == Taux(*serie4400, "VAR_TX_SAL") &&
                        Taux(*serie4300, "VAR_TX_PAT") == Taux(*serie4400, "VAR_TX_PAT");
                break;
            }
    }
    if (egaux)
        return;
    // The variable writer works on the application's payroll dossier base: it writes only when
    // that base is this one, never into another vintage.
    if (!BaseVariablesEst(Param)) {
        // A mismatch is logged rather than raised: the step ends normally, keeps its fund lines
        // and leaves a trace of the variable not written.
        EcrireLigneErreur(
            QStringLiteral(
                "TMajFussionAA : la variable 7951 n'est pas écrite, la base de paie ouverte n'est pas "
                "\"%1\"")
                .arg(Param));
        return;
    }
    QString etablissementVariable = etablissement;
    // The variable may carry no establishment; the writer is then given the one of its activity,
    // or an empty code if that activity is not found.
    if (etablissementVariable.isEmpty()) {
        const QList<QStringList> l = LignesRequete(
            kMajDPaie, QStringLiteral("SELECT ETA_CODE FROM ACTIVITE WHERE (ACT_CODE = %1)").arg(activite));
        if (!l.isEmpty())
            etablissementVariable = l.first().value(0);
    }
    TGestionVariable variables;
    variables.SetSaisieRapide(false);
    // Called once, for the activity of the first 4400 variable; other activities of the dossier
    // are not looked at.
    variables.MAJVariable(activite, 7951, 1, 1, etablissementVariable, QStringLiteral("F"), QString(),
                          QStringLiteral("1"), false, u'A', QString());
}
