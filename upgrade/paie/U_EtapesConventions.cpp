/*
 * Moves a dossier's payroll values from variable 2551 to variable 33 and brings the firm's commons
 * in line with the move. TMajConvCollD_Paie writes the rows of variable 33 over the periods
 * PeriodesPresence finds for an activity, and TMajConvCollC_Paie points the rubrique lines and
 * formulas at the elements where the values now sit, so the two mappings have to change together.
 * TMajGrilleC_PAIE and TMajLgnGrilleDesc1 work on the commons' grids and do not depend on that
 * move.
 */
#include "upgrade/paie/U_EtapesConventions.h"
#include "data/U_NomsBases.h"
#include "upgrade/paie/U_ConnexionsPaie.h"

#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "foundation/texte/U_ZuvException.h"
#include "platform/DateJour.h"
#include "upgrade/U_EtapeMiseAJour.h"
#include "upgrade/paie/U_LecturesPaie.h"

#include <QtCore/QSet>
#include <cmath>

namespace {

// The six values of a variable, in the order of its elements 1 to 6.
const char* const kMontants[] = {"VAR_BASE_SAL", "VAR_TX_SAL", "VAR_MT_SAL",
                                 "VAR_BASE_PAT", "VAR_TX_PAT", "VAR_MT_PAT"};

// A new row of variable 33, a fixed value, being inserted.
void NouvelleVariable33(TZuvTable& variables, const QString& etablissement, int activite, int periode) {
    variables.Append();
    Champ(variables, "ETA_CODE")->SetAsString(etablissement);
    Champ(variables, "ACT_CODE")->SetAsInteger(activite);
    Champ(variables, "VAR_CODE")->SetAsInteger(33);
    Champ(variables, "VAR_PERIODE")->SetAsInteger(periode);
    Champ(variables, "VAR_NAT")->SetAsString(QStringLiteral("F"));
}

// One row of variable 33 at activity level per period of the activity's presence; TauxSal null
// stays empty.
void AjouterVariable33(TZuvTable& variables, int activite, const TPeriodesPresence& p, double baseSal,
                       const QVariant& tauxSal) {
    // An activity absent from the vintage has -1 at one end, and one whose entry period is later
    // than its leaving period has Premiere above Derniere; neither gets a row.
    if (p.Premiere <= 0 || p.Derniere <= 0 || p.Premiere > p.Derniere)
        return;
    for (int periode = p.Premiere; periode <= p.Derniere; ++periode) {
        NouvelleVariable33(variables, QString(), activite, periode);
        for (const char* nom : kMontants)
            Champ(variables, nom)->SetAsFloat(0);
        Champ(variables, "VAR_BASE_SAL")->SetAsFloat(baseSal);
        Champ(variables, "VAR_TX_SAL")->SetValue(tauxSal);
        variables.Post();
    }
}

// The payroll's amount of a grid bound, or nothing when the text is not one.
bool MontantBorne(const QString& valeur, Monnaie& montant) {
    if (!EstVideOuNumerique(valeur))
        return false;
    try {
        montant = TexteVersMontant(valeur);
    } catch (const EConvertError&) {
        // A text can pass the check above and still fail to convert; the caller then leaves that
        // bound as it is and the step goes on.
        return false;
    }
    return true;
}

} // namespace

// Each end is worked out on its own, so a caller has to test both: an entry after the vintage
// leaves only Premiere at -1, a leaving date before it only Derniere. Unshifted, an entry on 15
// March and a leaving on 10 June of the vintage give 3 and 6.
TPeriodesPresence PeriodesPresence(int Millesime, bool Decale, double DateEntree, double DateSortie) {
    const double debut = DateEnJour(Decale ? QDate(Millesime - 1, 12, 1) : QDate(Millesime, 1, 1));
    const double fin = DateEnJour(Decale ? QDate(Millesime, 11, 30) : QDate(Millesime, 12, 31));
    // The day of a date; its time does not count.
    const double entree = std::trunc(DateEntree), sortie = std::trunc(DateSortie);
    // With a shifted payroll December gives 12 % 12 + 1 = 1, January 1 % 12 + 1 = 2 and November
    // 11 % 12 + 1 = 12.
    const auto periode = [Decale](double jour) {
        const int mois = JourEnDate(jour).month();
        return Decale ? mois % 12 + 1 : mois;
    };
    TPeriodesPresence p;
    // Zero has to be tested first: it means no leaving date, but as a number it is below debut and
    // would read as gone before the vintage.
    if (sortie == 0)
        p.Derniere = 12;
    else if (sortie < debut)
        p.Derniere = -1;
    else if (sortie < fin)
        p.Derniere = periode(sortie);
    else
        p.Derniere = 12;
    if (entree <= debut)
        p.Premiere = 1;
    else if (entree <= fin)
        p.Premiere = periode(entree);
    return p;
}

// Three passes whose order matters: the hours, then the employer values of variable 2551 laid over
// them, then rows without hours for the activities still lacking variable 33. avec33 is read
// before the first insertion, so the activities served by the first pass are not in it and the
// second pass can still complete their rows.
void TMajConvCollD_Paie::Executer() {
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBase(Param);
    bool decale = false;
    {
        auto parametres = CreerObjetRequete(kMajDPaie, QStringLiteral("SELECT PAR_PAIE_DECAL FROM ") +
                                                           NomTableParametre(kMajDPaie));
        parametres->First();
        decale = !parametres->Eof() && parametres->Fields(0)->AsBoolean();
    }
    // The activities that already have variable 33 are left as they are.
    QSet<int> avec33;
    for (const QStringList& l : LignesRequete(
             kMajDPaie, QStringLiteral("SELECT DISTINCT ACT_CODE FROM VARIABLE WHERE VAR_CODE = 33")))
        avec33.insert(l.value(0).trimmed().toInt());
    const int millesime = MillesimeBaseExige(Param);
    auto variables = CreerObjetTable(kMajDPaie, QStringLiteral("VARIABLE"), QString(), true, mcPartiel);
    variables->SetIndexName(QStringLiteral("PrimaryKey"));

    // Working hours: monthly hours for an activity paid by the month, the hourly hours otherwise.
    {
        auto activites = CreerObjetRequete(
            kMajDPaie,
            QStringLiteral(
                "SELECT ACT_CODE, ACT_HRES_MENS, ACT_HRES_HOR, ETA_CODE, ACT_DATE_ENT, ACT_DATE_SOR FROM "
                "ACTIVITE WHERE (ACT_ANC_CODE = 0) AND (((ACT_HRES_MENS <> NULL) AND (ACT_HRES_MENS <> "
                "0)) OR ((ACT_HRES_HOR <> NULL) AND (ACT_HRES_HOR <> 0))) "));
        for (activites->First(); !activites->Eof(); activites->Next()) {
            const int activite = Champ(*activites, "ACT_CODE")->AsInteger();
            if (avec33.contains(activite))
                continue;
            const double mensuelles = Champ(*activites, "ACT_HRES_MENS")->AsFloat();
            const double horaires = Champ(*activites, "ACT_HRES_HOR")->AsFloat();
            // The hourly value decides: 151.67 monthly and 0 hourly hours give base 151.67 and
            // rate 0, while 7 hourly hours give base 0 and rate 7 whatever the monthly value.
            AjouterVariable33(*variables, activite,
                              PeriodesPresence(millesime, decale,
                                               Champ(*activites, "ACT_DATE_ENT")->AsDateTime(),
                                               Champ(*activites, "ACT_DATE_SOR")->AsDateTime()),
                              horaires == 0 ? mensuelles : 0, QVariant(horaires));
        }
    }

    // Employer base and rate of variable 2551 moved into variable 33.
    {
        auto lignes2551 = CreerObjetRequete(
            kMajDPaie,
            QStringLiteral(
                "SELECT ETA_CODE, ACT_CODE, VAR_CODE, VAR_PERIODE, VAR_NAT, VAR_BASE_SAL, VAR_TX_SAL, "
                "VAR_MT_SAL, VAR_BASE_PAT, VAR_TX_PAT, VAR_MT_PAT FROM VARIABLE WHERE ((ETA_CODE = \"\") "
                "OR (ETA_CODE = NULL)) AND (VAR_CODE = 2551) AND (((VAR_BASE_PAT <> 0) AND "
                "(VAR_BASE_PAT <> NULL)) OR ((VAR_TX_PAT <> 0) AND (VAR_TX_PAT <> NULL))) ORDER BY "
                "ACT_CODE, VAR_PERIODE"));
        int activitePrecedente = 0;
        bool premiere = true;
        for (lignes2551->First(); !lignes2551->Eof(); lignes2551->Next()) {
            const int activite = Champ(*lignes2551, "ACT_CODE")->AsInteger();
            if (avec33.contains(activite))
                continue;
            // The rows are sorted by activity, so the pay type is set once, from the activity's
            // first row: an employer base of 12 gives "20", a base of 0 with a rate of 3 gives
            // "21". premiere is needed because an activity code of 0 would equal the starting
            // value of activitePrecedente.
            if (premiere || activite != activitePrecedente)
                ExecuterSQL(kMajDPaie,
                            QStringLiteral("UPDATE ACTIVITE SET ACT_REM_TYPE = %1 WHERE (ACT_CODE = %2) AND "
                                           "((ACT_REM_TYPE = \"\") OR (ACT_REM_TYPE = NULL))")
                                .arg(LitteralTexteJet(Champ(*lignes2551, "VAR_BASE_PAT")->AsFloat() != 0
                                                          ? QStringLiteral("20")
                                                          : QStringLiteral("21")))
                                .arg(activite));
            premiere = false;
            activitePrecedente = activite;

            const QString etablissement = Champ(*lignes2551, "ETA_CODE")->AsString();
            const int periode = Champ(*lignes2551, "VAR_PERIODE")->AsInteger();
            // The hours pass may already have made this row, and a second one would break the
            // primary key. A period outside the activity's presence has none yet and gets a new
            // row.
            if (variables->FindKey(
                    {QVariant(etablissement), QVariant(activite), QVariant(33), QVariant(periode)})) {
                variables->Edit();
            } else {
                NouvelleVariable33(*variables, etablissement, activite, periode);
            }
            // An employer base of 12 and a rate of 3 become VAR_MT_PAT 12 and VAR_MT_SAL 3, which
            // are elements 6 and 3, the ones TMajConvCollC_Paie writes into the rubriques.
            Champ(*variables, "VAR_MT_SAL")->SetValue(Champ(*lignes2551, "VAR_TX_PAT")->Value());
            Champ(*variables, "VAR_MT_PAT")->SetValue(Champ(*lignes2551, "VAR_BASE_PAT")->Value());
            for (const char* nom : {"VAR_BASE_SAL", "VAR_TX_SAL", "VAR_BASE_PAT", "VAR_TX_PAT"})
                Champ(*variables, nom)->SetAsFloat(0);
            variables->Post();

            if (!variables->FindKey(
                    {QVariant(etablissement), QVariant(activite), QVariant(2551), QVariant(periode)}))
                continue;
            // The row goes only when nothing but the two moved values was in it. The test is on
            // NULL, so a 0 in one of these four fields keeps the row, with its employer base and
            // rate emptied.
            if (Champ(*variables, "VAR_BASE_SAL")->IsNull() && Champ(*variables, "VAR_TX_SAL")->IsNull() &&
                Champ(*variables, "VAR_MT_SAL")->IsNull() && Champ(*variables, "VAR_MT_PAT")->IsNull()) {
                variables->Delete();
            } else {
                variables->Edit();
                Champ(*variables, "VAR_BASE_PAT")->Clear();
                Champ(*variables, "VAR_TX_PAT")->Clear();
                variables->Post();
            }
        }
    }

    // The activities still without variable 33: rows without hours.
    {
        // The subquery runs after both passes, so it leaves out the activities they served as well
        // as those of avec33.
        auto activites = CreerObjetRequete(
            kMajDPaie,
            QStringLiteral(
                "SELECT ACT_CODE, ACT_DATE_SOR, ACT_DATE_ENT FROM ACTIVITE WHERE (ACT_ANC_CODE = 0) AND "
                "(NOT (ACT_CODE IN (SELECT DISTINCT(ACT_CODE) FROM VARIABLE WHERE (VAR_CODE = 33))))"));
        for (activites->First(); !activites->Eof(); activites->Next())
            AjouterVariable33(*variables, Champ(*activites, "ACT_CODE")->AsInteger(),
                              PeriodesPresence(millesime, decale,
                                               Champ(*activites, "ACT_DATE_ENT")->AsDateTime(),
                                               Champ(*activites, "ACT_DATE_SOR")->AsDateTime()),
                              0, QVariant());
    }

    // This has to come last: before the 2551 pass it would fill the empty pay types with "10" and
    // leave none to receive "20" or "21".
    ExecuterSQL(kMajDPaie,
                QStringLiteral("UPDATE ACTIVITE SET ACT_REM_TYPE = \"10\" WHERE ((ACT_REM_TYPE = \"\") OR "
                               "(ACT_REM_TYPE = NULL))"));
}

void TMajConvCollC_Paie::Executer() {
    TConnexionEtape connexion(kMajCPaie);
    connexion.OuvrirBase(Param);
    // The three groups of columns of a line are tested and rewritten one by one. The two updates
    // cannot chain, since the first sets the reference to 33 and the second looks for 2551: "V",
    // 2551, 5 ends as "V", 33, 3.
    for (int n = 1; n <= 3; ++n) {
        const QString nature = QStringLiteral("LR_F%1").arg(n), reference = QStringLiteral("LR_R%1").arg(n),
                      element = QStringLiteral("LR_E%1").arg(n);
        ExecuterSQL(
            kMajCPaie,
            QStringLiteral("UPDATE LIGNE_RUBRIQUE SET %2 = 33, %3 = 6 WHERE (%1 = \"V\") AND (%2 = 2551) AND "
                           "(%3 = 4)")
                .arg(nature, reference, element));
        ExecuterSQL(
            kMajCPaie,
            QStringLiteral("UPDATE LIGNE_RUBRIQUE SET %2 = 33, %3 = 3 WHERE (%1 = \"V\") AND (%2 = 2551) AND "
                           "(%3 = 5)")
                .arg(nature, reference, element));
    }
    auto rubriques = CreerObjetTable(kMajCPaie, QStringLiteral("RUBRIQUE"), QString(), true, mcComplet);
    rubriques->SetIndexName(QStringLiteral("PrimaryKey"));
    const std::pair<QString, QString> remplacements[] = {
        {QStringLiteral("V4[2551]"), QStringLiteral("V6[33]")},
        {QStringLiteral("V5[2551]"), QStringLiteral("V3[33]")}};
    // The second walk reads formulas the first has already posted, so one that holds both names is
    // fully converted: V4[2551]*V5[2551] becomes V6[33]*V5[2551], then V6[33]*V3[33].
    for (const auto& [ancien, nouveau] : remplacements)
        for (rubriques->First(); !rubriques->Eof(); rubriques->Next()) {
            const QString formule = Champ(*rubriques, "RUB_FORMULE")->AsString();
            if (!formule.contains(ancien))
                continue;
            rubriques->Edit();
            Champ(*rubriques, "RUB_FORMULE")->SetAsString(QString(formule).replace(ancien, nouveau));
            rubriques->Post();
        }
}

// Grids are matched on GRI_CODE alone, not on their content. The codes are read into a list before
// the first deletion, so the loop does not walk a table it is emptying.
void TMajGrilleC_PAIE::Executer() {
    VerifierBasesOuvertes({kCPaieCD});
    TConnexionEtape connexion(kMajCPaie);
    connexion.OuvrirBase(Param);
    for (const QStringList& g : LignesRequete(kMajCPaie, QStringLiteral("SELECT GRI_CODE FROM GRILLE")))
        if (EnregExiste(kCPaieCD, QStringLiteral("GRILLE"), QStringLiteral("GRI_CODE"), g.value(0)))
            ExecuterSQL(
                kMajCPaie,
                QStringLiteral("DELETE FROM GRILLE WHERE (GRI_CODE = %1)").arg(LitteralTexteJet(g.value(0))));
}

void TMajLgnGrilleDesc1::Executer() {
    TConnexionEtape connexion(kMajCPaie);
    connexion.OuvrirBase(Param);
    // One marked grid is enough to stop the step, because the mark is set on all grids together at
    // the end.
    if (!RequeteVide(kMajCPaie,
                     QStringLiteral("SELECT GRI_TYPE_SORTIE FROM GRILLE WHERE GRI_TYPE_SORTIE = 255")))
        return;
    const QList<QStringList> lignes = LignesRequete(
        kMajCPaie,
        QStringLiteral(
            "SELECT LGR_CODE, LGR_VAL_E1, LGR_VAL_E2, GRI_REF_VAL_E1, GRI_REF_VAL_E2 FROM LIGNE_GRILLE "
            "INNER JOIN GRILLE ON (LIGNE_GRILLE.GRI_CODE = GRILLE.GRI_CODE)"));
    // The bounds and the mark go together: a second run after a half-done one would shift the
    // bounds already shifted.
    TBlocTransactionnel bloc(connexion.Base());
    for (const QStringList& l : lignes) {
        for (int dimension = 1; dimension <= 2; ++dimension) {
            // Columns 1 and 2 hold the bounds, 3 and 4 their references, so dimension 1 pairs
            // column 1 with column 3 and dimension 2 pairs column 2 with column 4.
            const QString reference = l.value(2 + dimension);
            if (reference != QLatin1String("MOISANCIEN") && reference != QLatin1String("AGE"))
                continue;
            Monnaie montant;
            // A bound of 0 stays 0 and does not turn into -1, while a bound of 12 becomes 11.
            if (!MontantBorne(l.value(dimension), montant) || montant == Monnaie())
                continue;
            ExecuterSQL(kMajCPaie,
                        QStringLiteral("UPDATE LIGNE_GRILLE SET LGR_VAL_E%1 = %2 WHERE (LGR_CODE = %3)")
                            .arg(dimension)
                            .arg(LitteralTexteJet(MontantEnTexteSQL(montant - Monnaie::depuisUnites(1))),
                                 EntierSQL(l.value(0))));
        }
    }
    ExecuterSQL(kMajCPaie, QStringLiteral("UPDATE GRILLE SET GRI_TYPE_SORTIE = 255 "));
    bloc.Valider();
}
