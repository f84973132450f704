/*
 * Corrects payroll variables and a few related columns in the base named by Param, mostly with
 * UPDATE statements run under a logical connection name. A step that works on a base declares its
 * TConnexionEtape, opens Param as a dossier base or plainly, and sends its statements under the
 * same name; vintage tests come either before the opening or just after it. Rows read to drive
 * updates are gathered in a list before those updates run. The two steps for the commons share
 * ReporterJanvier2012, which must run before their updates so that the rows it adds are updated
 * too. The last step only deletes files.
 */
#include "upgrade/paie/U_EtapesVariables.h"
#include "data/U_NomsBases.h"
#include "upgrade/paie/U_ConnexionsPaie.h"

#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "payroll/U_Paie.h"
#include "platform/Chemins.h"
#include "platform/DateJour.h"
#include "upgrade/U_EtapeMiseAJour.h"
#include "upgrade/paie/U_LecturesPaie.h"

#include <QtCore/QFile>

namespace {

// Logical names used by some of the steps. The name given to TConnexionEtape must be the one
// passed to the queries and statements of the same step.
const QString kDossierMaj = QStringLiteral("MAJ_DB_D_PAIE");
const QString kCommunMaj = QStringLiteral("MAJ_DB_C_PAIE");

// The flags are spliced into SQL text, where Jet expects the English words TRUE and FALSE.
QString TexteBooleen(bool valeur) {
    return BooleenEnTexteAnglais(valeur);
}

// A table of the commons dated by year and month. The fund variables are kept per fund: a code's
// rows of one fund never stand for another fund's.
struct TTableDatee {
    const char* Table;
    // Without its underscore: "VARC" gives VARC_CODE, VARC_ANNEE, VARC_MOIS.
    const char* Prefixe;
    // When true, TB_CODE is compared along with the code in both subqueries.
    bool ParCaisse;
};
// Both tables go through the same statement texts, so each must have every column suffix used
// there, such as _TCPP, _FORF_SOC and _CRDS.
constexpr TTableDatee kTablesDatees[] = {{"VARIABLE", "VAR", false}, {"VAR_CAISSE", "VARC", true}};

// Carries into January 2012 the last row before 2012 of each code (and fund) without a January
// 2012 row, when that row meets Condition; Suite ends the selection. Both are written with "%1"
// for the column prefix. Every column but the year and the month is copied as it is.
void ReporterJanvier2012(const QString& base, const TTableDatee& t, const QString& condition,
                         const QString& suite) {
    const QString table = QLatin1String(t.Table), prefixe = QLatin1String(t.Prefixe);
    // Without this test, a row of December 2011 in one fund would hide another fund's last row of
    // June 2011; without the next one, a January row in one fund would stop the other fund's from
    // being carried.
    const QString caisseMax = t.ParCaisse ? QStringLiteral(" AND (V2.TB_CODE = V1.TB_CODE)") : QString();
    const QString caisseJanvier = t.ParCaisse ? QStringLiteral(" AND (V3.TB_CODE = V1.TB_CODE)") : QString();
    // DATESERIAL turns year and month into one comparable date. For a code with rows in July 2010,
    // March 2011 and February 2012, the greatest date before 2012 is March 2011, and that row is
    // taken unless January 2012 exists. The condition applies to that last row alone: if March
    // 2011 fails it, July 2010 is not taken in its place.
    const QString selection =
        QStringLiteral(
            "SELECT * FROM %1 V1 WHERE %3 AND (DATESERIAL(%2_ANNEE, %2_MOIS, 1) IN (SELECT "
            "MAX(DATESERIAL(%2_ANNEE, %2_MOIS, 1)) FROM %1 V2 WHERE (V1.%2_CODE = V2.%2_CODE)%4 AND "
            "(%2_ANNEE < 2012))) AND (V1.%2_CODE NOT IN (SELECT %2_CODE FROM %1 V3 WHERE (%2_ANNEE = 2012) "
            "AND (%2_MOIS = 1)%5))%6")
            .arg(table, prefixe, condition.arg(prefixe), caisseMax, caisseJanvier,
                 suite.isEmpty() ? QString() : suite.arg(prefixe));
    auto lignes = CreerObjetRequete(base, selection);
    if (lignes->IsEmpty())
        return;
    auto cible = CreerObjetTable(base, table, QString(), true, mcPartiel);
    cible->SetIndexName(QStringLiteral("PrimaryKey"));
    const QString annee = prefixe + QStringLiteral("_ANNEE"), mois = prefixe + QStringLiteral("_MOIS");
    for (lignes->First(); !lignes->Eof(); lignes->Next()) {
        cible->Append();
        // The loop follows the target's fields and finds each source value by name, so the two
        // column orders need not agree.
        for (int i = 0; i < cible->FieldCount(); ++i) {
            TField* champ = cible->Fields(i);
            const QString nom = champ->FieldName();
            if (nom.compare(annee, Qt::CaseInsensitive) == 0)
                champ->SetAsInteger(2012);
            else if (nom.compare(mois, Qt::CaseInsensitive) == 0)
                champ->SetAsInteger(1);
            else
                champ->SetValue(lignes->FieldByName(nom)->Value());
        }
        cible->Post();
    }
}

// The codes of the provident, mutual and supplementary-pension rubriques, reference commons
// first, each once in the order met, joined by ",".
QString RubriquesCaisses() {
    // Both bases must already be open when this is called. ORDER BY sorts within one base only, so
    // the joined list is not sorted overall.
    const QString sql = QStringLiteral(
        "SELECT DISTINCT(RUB_CODE) FROM FAMILLE_RUBRIQUE WHERE (FAM_CODE = \"TYPCAISSE\") AND ((FR_VALEUR = "
        "\"PREVOYANCE\") OR (FR_VALEUR = \"MUTUELLE\") OR (FR_VALEUR = \"RETRAITE_SUP\")) ORDER BY "
        "RUB_CODE ");
    QStringList codes;
    for (const QString& base : {kCPaieCD, kCommunMaj})
        for (const QStringList& l : LignesRequete(base, sql)) {
            // Converting before the duplicate test makes " 12" and "12" the same code, and leaves
            // only integers to go into the IN list.
            const QString code = EntierSQL(l.value(0));
            if (!codes.contains(code))
                codes << code;
        }
    return codes.join(u',');
}

} // namespace

void TMAJForfaitSociale2010::Executer() {
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBaseDossier(Param);
    if (!NomFichierBaseEst(Param, QStringLiteral("D_PAIE2010.MDB")))
        return;
    const QList<QStringList> variables = LignesRequete(
        kMajDPaie,
        QStringLiteral("SELECT VAR_CODE, ETA_CODE, ACT_CODE FROM VARIABLE WHERE ((VAR_PERIODE = 1) AND "
                       "(VAR_FORF_SOC = TRUE))"));
    // The selection gives one code, establishment and activity per row of period 1. The update has
    // no period test, so it reaches every "F" row of that trio, period 1 included.
    for (const QStringList& v : variables)
        ExecuterSQL(
            kMajDPaie,
            QStringLiteral("UPDATE VARIABLE SET VAR_FORF_SOC = TRUE WHERE ((VAR_CODE = %1) AND (ETA_CODE "
                           "= %2) AND (ACT_CODE = %3) AND (VAR_NAT = \"F\"))")
                .arg(EntierSQL(v.value(0)), LitteralTexteJet(v.value(1)), EntierSQL(v.value(2))));
}

void TMajValeurPoint::Executer() {
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBaseDossier(Param);
    if (!NomFichierBaseEst(Param, QStringLiteral("D_PAIE2011.MDB")))
        return;
    // The query lives in its own scope, so it is released before the inserts start.
    QList<std::pair<QString, Monnaie>> etablissements;
    {
        auto q =
            CreerObjetRequete(kMajDPaie, QStringLiteral("SELECT ETA_CODE, ETA_VAL_PT FROM ETABLISSEMENT"));
        for (q->First(); !q->Eof(); q->Next())
            etablissements.append({q->Fields(0)->AsString(), q->Fields(1)->AsCurrency()});
    }
    // Only missing periods are inserted: an establishment with rows for periods 1 to 3 gets nine
    // more, 4 to 12. An existing row keeps its rate even when it differs from the point value, and
    // a second run adds nothing.
    for (const auto& [code, valeur] : etablissements)
        for (int periode = 1; periode <= 12; ++periode)
            if (RequeteVide(
                    kMajDPaie,
                    QStringLiteral("SELECT ETA_CODE FROM VARIABLE WHERE ((VAR_CODE = 23) AND (ETA_CODE = "
                                   "%1) AND (ACT_CODE = 0) AND (VAR_PERIODE = %2))")
                        .arg(LitteralTexteJet(code), QString::number(periode))))
                ExecuterSQL(
                    kMajDPaie,
                    QStringLiteral("INSERT INTO VARIABLE (ETA_CODE, ACT_CODE, VAR_CODE, VAR_PERIODE, "
                                   "VAR_NAT, VAR_TX_SAL) VALUES (%1, 0, 23, %2, \"F\", %3)")
                        .arg(LitteralTexteJet(code), QString::number(periode), MontantEnTexteSQL(valeur)));
}

void TMAJCocheCP::Executer() {
    // The charge types are read from this base further down, so it has to be open before the step
    // begins.
    VerifierBasesOuvertes({kCPaieCD});
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBaseDossier(Param);
    {
        // A single variable with either rule makes the step leave the whole base as it is, so
        // rules already set are not overwritten.
        auto nombre = CreerObjetRequete(
            kMajDPaie, QStringLiteral("SELECT COUNT(*) AS NB FROM VARIABLE WHERE "
                                      "(VAR_REGLE_DIXIEME = TRUE) OR  (VAR_REGLE_MAINTIEN = TRUE)"));
        if (nombre->FieldByName(QStringLiteral("NB"))->AsInteger() != 0)
            return;
    }
    const QList<QStringList> rubriques = LignesRequete(
        kCPaieCD,
        QStringLiteral("SELECT RUB_CODE, RUB_TYPE_CHARGE FROM RUBRIQUE WHERE (RUB_TYPE_CHARGE = \"1\") OR "
                       "(RUB_TYPE_CHARGE = \"2\") OR (RUB_TYPE_CHARGE = \"3\") ORDER BY RUB_CODE"));
    for (const QStringList& r : rubriques) {
        // "1": the tenth rule, "2": the upkeep rule, "3": both.
        const QString type = r.value(1).trimmed();
        // Each flag is found by excluding the other type: "1" gives TRUE and FALSE, "2" gives
        // FALSE and TRUE, "3" gives TRUE for both. This holds only because the selection lets no
        // other type through; a fourth value would set both flags.
        const bool dixieme = type != QLatin1String("2"), maintien = type != QLatin1String("1");
        // The code is the only criterion, so every period, establishment and activity of that
        // variable receives the same rules.
        ExecuterSQL(kMajDPaie,
                    QStringLiteral("UPDATE VARIABLE SET VAR_REGLE_DIXIEME = %1, VAR_REGLE_MAINTIEN = %2, "
                                   "VAR_ELT_8 = 100 WHERE (VAR_CODE = %3)")
                        .arg(TexteBooleen(dixieme), TexteBooleen(maintien), EntierSQL(r.value(0))));
    }
}

void TMajcoche10emeMaintien::Executer() {
    if (MillesimeBaseExige(Param) != 2012)
        return;
    TConnexionEtape connexion(kDossierMaj);
    connexion.OuvrirBaseDossier(Param);
    auto q = CreerObjetRequete(
        kDossierMaj, QStringLiteral("SELECT VAR_CODE, ACT_CODE, ETA_CODE, VAR_REGLE_DIXIEME, "
                                    "VAR_REGLE_MAINTIEN, VAR_ELT_8 FROM VARIABLE WHERE (VAR_PERIODE = "
                                    "1) AND ((VAR_REGLE_DIXIEME = TRUE) OR (VAR_REGLE_MAINTIEN = TRUE))"));
    // The statements are all built first and run after the read, because they change the table the
    // query is reading.
    QStringList instructions;
    // The field numbers follow the SELECT, not the placeholders: 0 is the variable code, 1 the
    // activity, 2 the establishment, 3 to 5 the values to copy. A variable with neither rule in
    // period 1 yields no statement, so its later periods keep what they have.
    for (q->First(); !q->Eof(); q->Next())
        instructions
            << QStringLiteral(
                   "UPDATE VARIABLE SET VAR_REGLE_DIXIEME = %1, VAR_REGLE_MAINTIEN = %2, VAR_ELT_8 = %3 "
                   "WHERE (VAR_PERIODE > 1) AND (VAR_CODE = %4) AND (ETA_CODE = %5) AND (ACT_CODE = %6)")
                   .arg(TexteBooleen(q->Fields(3)->AsBoolean()), TexteBooleen(q->Fields(4)->AsBoolean()),
                        MontantEnTexteSQL(q->Fields(5)->AsCurrency()), EntierSQL(q->Fields(0)->AsString()),
                        LitteralTexteJet(q->Fields(2)->AsString()), EntierSQL(q->Fields(1)->AsString()));
    for (const QString& sql : instructions)
        ExecuterSQL(kDossierMaj, sql);
}

void TMAJSupprTCPP_D_PAIE::Executer() {
    if (MillesimeBaseExige(Param) <= 2011)
        return;
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBaseDossier(Param);
    // This must come first: it finds its rows by VAR_TCPP, which the next statement clears. In the
    // reverse order no row would be left to receive VAR_FORF_SOC.
    ExecuterSQL(kMajDPaie, QStringLiteral("UPDATE VARIABLE SET VAR_FORF_SOC = TRUE WHERE (VAR_TCPP = TRUE)"));
    ExecuterSQL(kMajDPaie, QStringLiteral("UPDATE VARIABLE SET VAR_TCPP = FALSE WHERE (VAR_TCPP = TRUE)"));
}

void TMAJSupprTCPP_C_PAIE::Executer() {
    // Param is the payroll commons, which belong to no dossier: opened plainly (the dossier opening
    // could only fail on it).
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBase(Param);
    for (const TTableDatee& t : kTablesDatees) {
        // A code whose last row is June 2011 with the flag set first gets a copy in January 2012.
        // The updates below then move the flag on that copy, while the June 2011 row keeps its own
        // because of the year test.
        ReporterJanvier2012(kMajDPaie, t, QStringLiteral("(%1_TCPP = TRUE)"), QString());
        const QString table = QLatin1String(t.Table), prefixe = QLatin1String(t.Prefixe);
        // As for a dossier base, the new flag is set while the old one can still be used to find
        // the rows.
        ExecuterSQL(
            kMajDPaie,
            QStringLiteral("UPDATE %1 SET %2_FORF_SOC = TRUE WHERE (%2_TCPP = TRUE) AND (%2_ANNEE >= 2012)")
                .arg(table, prefixe));
        ExecuterSQL(
            kMajDPaie,
            QStringLiteral("UPDATE %1 SET %2_TCPP = FALSE WHERE (%2_TCPP = TRUE) AND (%2_ANNEE >= 2012)")
                .arg(table, prefixe));
    }
}

void TMajD_PAIE_CRDS2012::Executer() {
    if (MillesimeBaseExige(Param) <= 2011)
        return;
    TConnexionEtape connexion(kDossierMaj);
    connexion.OuvrirBaseDossier(Param);
    // DISTINCT has each code tested once; belonging to one of the three fund types is enough, and
    // the update then covers all the rows of the code.
    for (const QStringList& v :
         LignesRequete(kDossierMaj, QStringLiteral("SELECT DISTINCT(VAR_CODE) FROM VARIABLE"))) {
        const int code = v.value(0).trimmed().toInt();
        if (TParamPaie::TypeRubrique(code, QStringLiteral("TYPCAISSE=RETRAITE_SUP")) ||
            TParamPaie::TypeRubrique(code, QStringLiteral("TYPCAISSE=PREVOYANCE")) ||
            TParamPaie::TypeRubrique(code, QStringLiteral("TYPCAISSE=MUTUELLE")))
            ExecuterSQL(
                kDossierMaj,
                QStringLiteral("UPDATE VARIABLE SET VAR_CRDS = TRUE WHERE (VAR_CODE = %1)").arg(code));
    }
}

void TMajC_PAIE_CRDS2012::Executer() {
    VerifierBasesOuvertes({kCPaieCD});
    // The connection has to be open before RubriquesCaisses is called, since that function also
    // reads this base.
    TConnexionEtape connexion(kCommunMaj);
    connexion.OuvrirBase(Param);
    const QString codes = RubriquesCaisses();
    // An empty list would produce "IN ()", which is not valid SQL.
    if (codes.isEmpty())
        return;
    // The "%1" is left in the text on purpose: it is filled with the prefix of each table, once
    // inside ReporterJanvier2012 and once in the update below.
    const QString dansListe = QStringLiteral(" AND (%1_CODE IN (") + codes + QStringLiteral("))");
    for (const TTableDatee& t : kTablesDatees) {
        // The carry tests the last row before 2012, and the update then sets CRDS on the copy
        // along with the existing rows from 2012 on. Earlier years are not changed.
        ReporterJanvier2012(kCommunMaj, t, QStringLiteral("(%1_CRDS = FALSE)"), dansListe);
        ExecuterSQL(
            kCommunMaj,
            QStringLiteral("UPDATE %1 SET %2_CRDS = TRUE WHERE (%2_CRDS = FALSE) AND (%2_ANNEE >= 2012)")
                    .arg(QLatin1String(t.Table), QLatin1String(t.Prefixe)) +
                dansListe.arg(QLatin1String(t.Prefixe)));
    }
}

void TMajBonification::Executer() {
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBaseDossier(Param);
    for (const QStringList& b :
         LignesRequete(kMajDPaie, QStringLiteral("SELECT ACT_CODE FROM BONIFICATION"))) {
        const QString activite = EntierSQL(b.value(0));
        const QList<QStringList> salaries = LignesRequete(
            kMajDPaie, QStringLiteral("SELECT SAL_CODE FROM ACTIVITE WHERE ACT_CODE = %1 ").arg(activite));
        // Only the first row found is used; an activity that is not found leaves an empty text
        // rather than stopping the step.
        const QString salarie = salaries.isEmpty() ? QString() : salaries.first().value(0);
        // The update reaches every bonus row of the activity, so an activity met several times is
        // simply given the same employee again.
        ExecuterSQL(kMajDPaie, QStringLiteral("UPDATE BONIFICATION SET SAL_CODE = %1  WHERE (ACT_CODE = %2)")
                                   .arg(LitteralTexteJet(salarie), activite));
    }
}

void TMajDateAncienneteEtablissement::Executer() {
    // The base of Param, whichever vintage it is: the application's dossier base may be another one.
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBaseDossier(Param);
    // The inner join leaves out an activity without a matching employee, whose date then stays
    // null.
    auto q = CreerObjetRequete(
        kMajDPaie, QStringLiteral("SELECT SAL_DATE_ENT, ACTIVITE.ACT_CODE FROM SALARIE INNER JOIN "
                                  "ACTIVITE ON SALARIE.SAL_CODE = ACTIVITE.SAL_CODE WHERE "
                                  "(ACT_DATE_ENT_ETAB Is Null)"));
    // The updates fill the very column the query tests for null, so they wait until the reading
    // has ended.
    QStringList instructions;
    for (q->First(); !q->Eof(); q->Next()) {
        // No entry date gives the zero date.
        const double jour = q->Fields(0)->IsNull() ? 0 : q->Fields(0)->AsDateTime();
        const QDate date = jour == 0 ? DateOrigineJours() : JourEnDate(jour);
        // The date goes in as three numbers, independent of any regional format: 15 March 2009
        // becomes DateSerial(2009,3,15).
        instructions << QStringLiteral("UPDATE ACTIVITE SET ACT_DATE_ENT_ETAB = DateSerial(%1,%2,%3) WHERE "
                                       "(ACTIVITE.ACT_CODE = %4)")
                            .arg(date.year())
                            .arg(date.month())
                            .arg(date.day())
                            .arg(EntierSQL(q->Fields(1)->AsString()));
    }
    for (const QString& sql : instructions)
        ExecuterSQL(kMajDPaie, sql);
}

void TMajSupFdpage::Executer() {
    if (!TDossiersEtape(QStringLiteral("TMajSupFdpage"), QStringLiteral("supprimé"), {TReglageDossier::Etats})
             .Renseignes())
        return;
    const QString etats = DossierReglage(TReglageDossier::Etats);
    for (const char* nom : {"Paie/Solde_Tout_Compte/Solde_Tout_Compte_Detail.cmt",
                            "Paie/Solde_Tout_Compte/Solde_Tout_Compte_Detail1.cmt"}) {
        const QString chemin = TrouverFichierSansCasse(etats, QLatin1String(nom));
        // Testing for the file first makes an absent model pass without any effect, so the step
        // can run again.
        if (QFile::exists(chemin))
            QFile::remove(chemin);
    }
}
