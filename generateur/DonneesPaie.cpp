/*
 * Fills the payroll tables of a generated firm with fixed rows, at three levels: the shared
 * reference, the firm's own commons and one dossier. Rows go through InsererLigne as plain
 * insertions, and the levels are tied together only by literal codes: rubriques 7100 to 7400, fund
 * GENURS, agreement GENCC, pay plan G1. A code changed at one level therefore has to change at the
 * others. Within a dossier the order counts: establishments, employees and their activities come
 * first, then payslips are built from the activities read back from the database.
 */
#include "generateur/DonneesPaie.h"
#include "generateur/DonneesCabinet.h"

#include "platform/DateJour.h"
#include "platform/jet/JetStore.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <tuple>

namespace generateur {

namespace {

// Decodes literals holding accents. Read as Latin-1, the two UTF-8 bytes of an "é" would become
// two characters. The parenthesis in a call keeps u8 from being taken as the string literal
// prefix.
QString u8(const char* s) {
    return QString::fromUtf8(s);
}
// Turns a space-separated list into column names, in order; the values passed beside it must
// follow the same order and count. Lists split over several literals need a space at each join,
// otherwise two names merge into one; doubled spaces do no harm, since empty parts are dropped.
QStringList noms(const char* liste) {
    return QString::fromLatin1(liste).split(u' ', Qt::SkipEmptyParts);
}

using V = TValeursPaieGenerees;

// One rubrique of the reference. In the formulas, Fn[code] designates element n of a rubrique:
// 7200 takes its base from element 3 of 7100, the others from their own element 1. The table below
// gives type "1" to the pay items and "2" to the contributions.
struct TRubriquePaie {
    int code;
    const char* libelle;
    const char* typeCharge; // RUB_TYPE_CHARGE
    const char* formule;
    bool cotisation; // a contribution: rates entered, employer's part too
};

// Codes 7100, 7300 and 7400 come back as literals in the dossier's payslips, and 7200 in its
// establishment rows, so renumbering here means following them there.
const TRubriquePaie kRubriques[] = {
    {7100, "Salaire de base", "1", "F1[7100]*F2[7100]", false},
    {7200, "Prime d'ancienneté", "1", "F3[7100]*F2[7200]/100", false},
    {7300, "Cotisation maladie", "2", "F1[7300]*F2[7300]/100", true},
    {7400, "Retraite complémentaire", "2", "F1[7400]*F2[7400]/100", true},
};

} // namespace

// Writes the reference rows first, then the firm's. Nothing is cleared or updated beforehand, so a
// second run on the same databases would attempt the same insertions again. An empty millesimes
// leaves out only the yearly rates at the end.
void EcrireDonneesCommunsPaie(TJetStore& reference, TJetStore& cabinet, const QList<int>& millesimes) {
    for (const TRubriquePaie& r : kRubriques) {
        InsererLigne(
            reference, "RUBRIQUE",
            noms("RUB_CODE RUB_LIB RUB_IMPRIMER RUB_TYPE_CHARGE RUB_FORMULE RUB_SAI_TYPE RUB_SAI_BASE_SAL "
                 "RUB_SAI_TAUX_SAL RUB_SAI_TAUX_PAT"),
            {r.code, u8(r.libelle), true, QString::fromLatin1(r.typeCharge), QString::fromLatin1(r.formule),
             QStringLiteral("S"), true, true, r.cotisation});
        // Base times rate: element 1 of the rubrique, then element 2.
        InsererLigne(reference, "LIGNE_RUBRIQUE", noms("RUB_CODE LR_ORDRE LR_OPE LR_F1 LR_R1 LR_E1"),
                     {r.code, 1, QStringLiteral("="), QStringLiteral("F"), r.code, 1});
        // The calculation is held twice, as text in RUB_FORMULE and as ordered steps here. For
        // 7100, step 1 sets F1[7100] and step 2 multiplies by F2[7100], which gives
        // F1[7100]*F2[7100].
        InsererLigne(reference, "LIGNE_RUBRIQUE", noms("RUB_CODE LR_ORDRE LR_OPE LR_F1 LR_R1 LR_E1"),
                     {r.code, 2, QStringLiteral("*"), QStringLiteral("F"), r.code, 2});
        // Attaches the rubrique to plan G1, the code the dossier's payslips carry in PP_CODE.
        InsererLigne(reference, "LIGNE_PLAN_PAIE", noms("PP_CODE RUB_CODE LPP_PER_DEB_VAL LPP_PER_FIN_VAL"),
                     {QStringLiteral("G1"), r.code, 0.0, 0.0});
    }
    InsererLigne(reference, "PLAN_PAIE", noms("PP_CODE PP_LIB PP_MIL_VAL"),
                 {QStringLiteral("G1"), QStringLiteral("Plan général"), QString()});
    // The firm receives the same header further down, value for value, but the lines of GENGR1 are
    // written only in the reference. A change to this header has to be repeated in the copy.
    InsererLigne(reference, "GRILLE",
                 noms("GRI_CODE GRI_LIB GRI_REF_VAL_E1 GRI_LIB_VAL_E1 GRI_TYP_VAL_E1 GRI_SORTIE_TAUX_SAL "
                      "GRI_TYPE_SORTIE"),
                 {QStringLiteral("GENGR1"), u8("Prime d'ancienneté par années"), QStringLiteral("ANC"),
                  u8("Ancienneté"), QStringLiteral("N"), true, 1});
    // The input value is stored as text and the output as a number: the line "3" gives 3.0 and the
    // line "6" gives 6.0.
    for (const auto& [seuil, taux] :
         {std::pair{QStringLiteral("3"), 3.0}, std::pair{QStringLiteral("6"), 6.0}})
        InsererLigne(reference, "LIGNE_GRILLE", noms("GRI_CODE LGR_DATE LGR_VAL_E1 LGR_VAL_SORTIE"),
                     {QStringLiteral("GENGR1"), DateEnJour(QDate(2020, 1, 1)), seuil, taux});

    // The reference layout of the URSSAF and unemployment returns.
    const std::tuple<const char*, const char*, const char*, bool> libellesReference[] = {
        {"URSSAF", "100", "RG CAS GENERAL", true},
        {"URSSAF", "260", "CSG/CRDS", false},
        {"ASSEDIC", "772", "CONTRIBUTION ASSURANCE CHOMAGE", true}};
    // LD_DEPLAF is the inverse of LD_PLAF, so exactly one of them is set: code 100 gets true and
    // false, code 260 false and true.
    for (const auto& [type, code, libelle, plafonne] : libellesReference)
        InsererLigne(reference, "LIBELLE_DUCS",
                     noms("TB_CODE LD_CODE LD_LIB LD_FORMAT LD_PLAF LD_DEPLAF LD_VERSION_CAISSE"),
                     {QString::fromLatin1(type), QString::fromLatin1(code), QString::fromLatin1(libelle),
                      QStringLiteral("N"), plafonne, !plafonne, 0});

    // The firm's own: the labels of its fund, and the URSSAF labels of a former layout (a code
    // since withdrawn among them), which the reference replaces.
    const std::tuple<const char*, const char*, const char*> libellesCabinet[] = {
        {"GENURS", "M01", "Maladie"},
        {"GENURS", "R01", "Retraite"},
        {"URSSAF", "100", "CAS GENERAL"},
        {"URSSAF", "999", "CODE SUPPRIME"}};
    // Code 100 of URSSAF also exists in the reference, under the label "RG CAS GENERAL", while 999
    // exists only here. Both ceiling flags stay false on these rows, unlike the reference ones.
    for (const auto& [type, code, libelle] : libellesCabinet)
        InsererLigne(cabinet, "LIBELLE_DUCS",
                     noms("TB_CODE LD_CODE LD_LIB LD_FORMAT LD_PLAF LD_DEPLAF LD_VERSION_CAISSE"),
                     {QString::fromLatin1(type), QString::fromLatin1(code), QString::fromLatin1(libelle),
                      QStringLiteral("N"), false, false, 0});
    // The firm's grids: a copy of the reference grid, kept since the reference supplies it, and
    // its own seniority bonus by months of seniority and age, bounds in the former convention
    // (the line's first month), not yet marked as converted.
    InsererLigne(cabinet, "GRILLE",
                 noms("GRI_CODE GRI_LIB GRI_REF_VAL_E1 GRI_LIB_VAL_E1 GRI_TYP_VAL_E1 GRI_SORTIE_TAUX_SAL "
                      "GRI_TYPE_SORTIE"),
                 {QStringLiteral("GENGR1"), u8("Prime d'ancienneté par années"), QStringLiteral("ANC"),
                  u8("Ancienneté"), QStringLiteral("N"), true, 1});
    // This grid has two inputs, months of seniority and age, so its header fills the E2 columns
    // that GENGR1 leaves out.
    InsererLigne(
        cabinet, "GRILLE",
        noms("GRI_CODE GRI_LIB GRI_REF_VAL_E1 GRI_REF_VAL_E2 GRI_LIB_VAL_E1 GRI_LIB_VAL_E2 GRI_TYP_VAL_E1 "
             "GRI_TYP_VAL_E2 GRI_SORTIE_TAUX_SAL GRI_TYPE_SORTIE"),
        {QStringLiteral("GENGRC"), u8("Prime d'ancienneté du cabinet"), QStringLiteral("MOISANCIEN"),
         QStringLiteral("AGE"), u8("Mois d'ancienneté"), u8("Âge"), QStringLiteral("N"), QStringLiteral("N"),
         true, 1});
    // Bounds are text, as in the reference grid, and the rate is a number. The last line pairs 36
    // months with age 50 for an output of 5.0.
    const std::tuple<const char*, const char*, double> lignesGrille[] = {
        {"0", "", 0.0}, {"12", "", 2.0}, {"36", "50", 5.0}};
    for (const auto& [mois, age, taux] : lignesGrille)
        InsererLigne(cabinet, "LIGNE_GRILLE", noms("GRI_CODE LGR_DATE LGR_VAL_E1 LGR_VAL_E2 LGR_VAL_SORTIE"),
                     {QStringLiteral("GENGRC"), DateEnJour(QDate(2020, 1, 1)), QString::fromLatin1(mois),
                      QString::fromLatin1(age), taux});
    // The firm's own rubriques: one computed from the agreement's variable 2551 (elements 4 and
    // 5, before they moved to variable 33), one entered.
    InsererLigne(cabinet, "RUBRIQUE",
                 noms("RUB_CODE RUB_LIB RUB_IMPRIMER RUB_TYPE_CHARGE RUB_FORMULE RUB_SAI_TYPE "
                      "RUB_SAI_BASE_SAL RUB_SAI_TAUX_SAL"),
                 {8210, u8("Indemnité conventionnelle"), true, QStringLiteral("1"),
                  QStringLiteral("V4[2551]*V5[2551]/100"), QStringLiteral("S"), false, false});
    // "V" makes the step read a variable instead of a rubrique, so LR_R1 holds 2551 and not the
    // rubrique's own code 8210. These two steps mirror V4 and V5 in the formula text and have to
    // change with it.
    InsererLigne(cabinet, "LIGNE_RUBRIQUE", noms("RUB_CODE LR_ORDRE LR_OPE LR_F1 LR_R1 LR_E1"),
                 {8210, 1, QStringLiteral("="), QStringLiteral("V"), 2551, 4});
    InsererLigne(cabinet, "LIGNE_RUBRIQUE", noms("RUB_CODE LR_ORDRE LR_OPE LR_F1 LR_R1 LR_E1"),
                 {8210, 2, QStringLiteral("*"), QStringLiteral("V"), 2551, 5});
    InsererLigne(cabinet, "RUBRIQUE",
                 noms("RUB_CODE RUB_LIB RUB_IMPRIMER RUB_TYPE_CHARGE RUB_FORMULE RUB_SAI_TYPE "
                      "RUB_SAI_BASE_SAL RUB_SAI_TAUX_SAL"),
                 {8220, u8("Prime exceptionnelle"), true, QStringLiteral("1"), QStringLiteral("F1[8220]"),
                  QStringLiteral("S"), true, false});
    // A single step is enough, since the formula is just F1[8220]: the amount is entered as the
    // base and no rate applies.
    InsererLigne(cabinet, "LIGNE_RUBRIQUE", noms("RUB_CODE LR_ORDRE LR_OPE LR_F1 LR_R1 LR_E1"),
                 {8220, 1, QStringLiteral("="), QStringLiteral("F"), 8220, 1});

    // GENURS is the key shared by the firm's labels above, the fund lines and rates below, and the
    // dossier's own fund lines.
    InsererLigne(cabinet, "TYPE_BORDEREAU", noms("TB_CODE TB_LIB TB_OPS TB_VERSION_CAISSE"),
                 {QStringLiteral("GENURS"), QStringLiteral("URSSAF du cabinet"), QStringLiteral("U"), 0});
    // Only the two contributions go to the fund. The label is chosen by a two-way test, so a third
    // code added to this list would be labelled "Retraite".
    for (const int rub : {7300, 7400})
        InsererLigne(
            cabinet, "LIGNE_CAISSE",
            noms("TB_CODE RUB_CODE PODC_SAL_DEB PODC_CHG_DEB PODC_EXCLURE PODC_LIB PODC_VERSION_CAISSE"),
            {QStringLiteral("GENURS"), rub, QStringLiteral("431000"), QStringLiteral("645100"), false,
             rub == 7300 ? QStringLiteral("Maladie") : QStringLiteral("Retraite"), 0});
    // The agreement and its parameter set share the code GENCC; the dossier's main establishment
    // refers to it through PC_CODE.
    InsererLigne(cabinet, "CONV_COL", noms("CC_CODE CC_LIB"),
                 {QStringLiteral("GENCC"), QStringLiteral("Convention des cabinets")});
    InsererLigne(cabinet, "PARAMETRE_CONVENTIONNEL", noms("PC_CODE PC_LIB"),
                 {QStringLiteral("GENCC"), QStringLiteral("Convention des cabinets")});
    InsererLigne(cabinet, "LIBELLE", noms("LIB_TYPE LIB_CODE LIB_LIB"),
                 {QStringLiteral("B"), 7100, QStringLiteral("Salaire mensuel")});
    // Rates exist at several levels for each year, dated from month 1. The firm's retirement rate
    // of 4.01 differs from the agreement's, and the payslips use the agreement's: 2350.89 at 4.01
    // percent would give 94.27, not the 74.05 written there.
    for (const int annee : millesimes) {
        InsererLigne(
            cabinet, "VARIABLE", noms("VAR_CODE VAR_ANNEE VAR_MOIS VAR_LIB VAR_TX_SAL VAR_TX_PAT"),
            {7300, annee, 1, QStringLiteral("Maladie"), V::TauxSalarialMaladie, V::TauxPatronalMaladie});
        InsererLigne(cabinet, "VARIABLE", noms("VAR_CODE VAR_ANNEE VAR_MOIS VAR_LIB VAR_TX_SAL VAR_TX_PAT"),
                     {7400, annee, 1, QStringLiteral("Retraite"), 4.01, 6.01});
        // The fund has its own employer's sickness rate, held in a constant separate from the
        // firm's general one.
        InsererLigne(cabinet, "VAR_CAISSE",
                     noms("TB_CODE VARC_CODE VARC_ANNEE VARC_MOIS VARC_TX_PAT VC_VERSION_CAISSE"),
                     {QStringLiteral("GENURS"), 7300, annee, 1, V::TauxPatronalMaladieCaisse, 0});
        InsererLigne(cabinet, "VARIABLE_CONVENTIONNELLE",
                     noms("PC_CODE TB_CODE VC_CODE VC_ANNEE VC_MOIS VC_TX_SAL"),
                     {QStringLiteral("GENCC"), QString(), 7400, annee, 1, V::TauxSalarialRetraite});
    }
}

// Writes one dossier, using the dossier code as the code of its main establishment. It refers to
// the rubriques, fund, agreement and plan that EcrireDonneesCommunsPaie writes, without creating
// them here.
void EcrireDonneesDossierPaie(TJetStore& s, const QString& codeDossier, int millesime) {
    InsererLigne(s, "ETABLISSEMENT",
                 noms("ETA_CODE ETA_RS ETA_SIREN ETA_NIC ETA_APE ETA_NUM_VOIE ETA_NAT_VOIE ETA_POSTAL "
                      "ETA_BUREAU ETA_PAYS PC_CODE "
                      "ETA_ID_DSN"),
                 {codeDossier, u8("Établissement principal"), QStringLiteral("552100554"),
                  QStringLiteral("00012"), QStringLiteral("6920Z"), QStringLiteral("12"),
                  QStringLiteral("RUE"), QStringLiteral("75011"), QStringLiteral("PARIS"),
                  QStringLiteral("FR"), QStringLiteral("GENCC"), V::IdDsnEtablissement});
    // The code GE02 is repeated in the employee table below, which places the third employee here.
    // Its declaration identifier is the main establishment's plus one.
    InsererLigne(s, "ETABLISSEMENT",
                 noms("ETA_CODE ETA_RS ETA_SIREN ETA_NIC ETA_POSTAL ETA_BUREAU ETA_PAYS PC_CODE ETA_ID_DSN"),
                 {QStringLiteral("GE02"), QStringLiteral("Agence de Lyon"), QStringLiteral("552100554"),
                  QStringLiteral("00020"), QStringLiteral("69002"), QStringLiteral("LYON"),
                  QStringLiteral("FR"), QString(), V::IdDsnEtablissement + 1});
    InsererLigne(s, "LIEU_TRAVAIL", noms("LT_CODE LT_ID_DSN"), {1, V::IdDsnLieuTravail});
    // Attaches both contributions to the firm's fund for the main establishment only; GE02 gets no
    // such rows.
    for (const int rub : {7300, 7400})
        InsererLigne(s, "LIGNE_CAISSE", noms("ETA_CODE RUB_CODE TB_CODE"),
                     {codeDossier, rub, QStringLiteral("GENURS")});
    InsererLigne(s, "VARIABLE_BRUT_ETAB",
                 noms("ETA_CODE RUB_CODE VBE_SAL_RET VBE_ELEM_NON_AFFECT VBE_BASE_MIN_COT"),
                 {codeDossier, 7200, true, false, false});

    // First names go through u8 because one has an accent; codes and surnames are read as Latin-1
    // and must stay plain ASCII. A null etablissement stands for the main one, whose code is known
    // only at run time.
    struct TSalarie {
        const char *code, *nom, *prenom;
        QDate naissance, entree;
        const char* etablissement;
    };
    const QString eta = codeDossier;
    // The third hire date follows millesime, so that employee always enters on 1 January of the
    // generated year; the other dates are fixed.
    const TSalarie salaries[] = {
        {"GEN001", "DURAND", "Marie", QDate(1985, 3, 14), QDate(2015, 9, 1), nullptr},
        {"GEN002", "PETIT", "Paul", QDate(1992, 11, 2), QDate(2021, 2, 15), nullptr},
        {"GEN003", "ROUX", "Léa", QDate(1999, 6, 30), QDate(millesime, 1, 1), "GE02"},
    };
    // Zero means that no activity has been kept yet. The rank starts at 1 in the loop, so the
    // three employees get identifiers base + 1 to base + 3, and their activities likewise from
    // their own base.
    qint64 premiereActivite = 0;
    int rang = 0;
    for (const TSalarie& e : salaries) {
        ++rang;
        InsererLigne(
            s, "SALARIE", noms("SAL_CODE SAL_NOM SAL_PRE SAL_DATE_NAISS SAL_DATE_ENT SAL_NB_ENF SAL_ID_DSN"),
            {QString::fromLatin1(e.code), QString::fromLatin1(e.nom), u8(e.prenom), DateEnJour(e.naissance),
             DateEnJour(e.entree), QStringLiteral("0"), V::IdDsnSalarie + rang});
        // A permanent full-time contract of the general scheme, hired ("001"), in the monthly
        // declaration's lists: what the declaration upgrades leave on a current base.
        InsererLigne(
            s, "ACTIVITE",
            noms(
                "SAL_CODE ETA_CODE PC_CODE ACT_CONTRAT_TRAVAIL ACT_INTITULE_CONTRAT_TVL ACT_TEF "
                "ACT_MOD_EX_TVL "
                "ACT_CARACT_ACTIVITE ACT_SITUATION_ADMIN ACT_CP_CODE ACT_REG_BASE_OBLIG ACT_REG_RISQ_MALADIE "
                "ACT_REG_RISQ_ACC ACT_REG_RISQ_VIEIL_PP ACT_MOTIF_DEBUT ACT_DATE_DEB_CONTRAT ACT_ID_DSN"),
            {QString::fromLatin1(e.code), e.etablissement ? QString::fromLatin1(e.etablissement) : eta,
             QString(), QStringLiteral("01"), QStringLiteral("90"), QStringLiteral("10"),
             QStringLiteral("10"), QStringLiteral("90"), QStringLiteral("10"), QStringLiteral("01"),
             QStringLiteral("200"), QStringLiteral("200"), QStringLiteral("200"), QStringLiteral("200"),
             QStringLiteral("001"), DateEnJour(e.entree), V::IdDsnActivite + rang});
        // ACT_CODE is not among the inserted columns; it is read back from the counter. This has
        // to come straight after the ACTIVITE insertion, before another insertion can move the
        // counter.
        const qint64 activite = s.dernierCompteur();
        if (premiereActivite == 0)
            premiereActivite = activite;
        // Codes of the declaration's current lists (three digits).
        InsererLigne(s, "EVENEMENT_ACTIVITE", noms("ACT_CODE PAP_DADSU_CODE"),
                     {activite, QStringLiteral("501")});
        InsererLigne(s, "SITUATION_PARTICULIERE", noms("ACT_CODE SP_TYPE"),
                     {activite, QStringLiteral("100")});
    }
    // Own rows: the establishment's monthly hours, the first employee's hourly rate.
    InsererLigne(s, "VARIABLE", noms("ETA_CODE ACT_CODE VAR_CODE VAR_PERIODE VAR_BASE_SAL VAR_ORIGINE"),
                 {eta, 0, 7100, 1, V::HeuresMensuelles, QStringLiteral("S")});
    // The establishment's row has activity 0 and a base; this one has an activity, no
    // establishment and a rate. Together they supply the two factors of 7100, hours and hourly
    // rate.
    InsererLigne(s, "VARIABLE", noms("ETA_CODE ACT_CODE VAR_CODE VAR_PERIODE VAR_TX_SAL VAR_ORIGINE"),
                 {QString(), premiereActivite, 7100, 1, V::TauxHoraire, QStringLiteral("S")});
    InsererLigne(s, "LIBELLE", noms("ETA_CODE LIB_TYPE LIB_CODE LIB_LIB"),
                 {eta, QStringLiteral("B"), 7200, u8("Prime d'ancienneté de l'établissement")});
    InsererLigne(s, "JOUR_FERIE", noms("JF_ANNEE JF_MOIS JF_JOUR JF_LIBELLE JF_ACTIF"),
                 {millesime, 6, 20, u8("Journée de solidarité"), true});

    // Payslips of periods 1 to 3: base, rate and amount of each rubrique (cents exact).
    const QList<QVariantList> activites =
        s.requete(QStringLiteral("SELECT ACT_CODE FROM ACTIVITE ORDER BY ACT_CODE")).lignes;
    // Takes the activities from the table rather than from the loop above, so any row already in
    // ACTIVITE would get payslips too. The three employees over three periods give 9 payslips and
    // 27 lines.
    for (const QVariantList& a : activites)
        for (int periode = 1; periode <= V::NbPeriodes; ++periode) {
            InsererLigne(s, "BULLETIN", noms("ACT_CODE BUL_MONNAIE BUL_PERIODE BUL_GRP BUL_REG PP_CODE"),
                         {a[0], QStringLiteral("E"), periode, 0, 0, QStringLiteral("G1")});
            // Read before the lines are inserted, because they carry this number in BUL_CODE and
            // their own insertion could move the counter.
            const qint64 bulletin = s.dernierCompteur();
            const double brut = 2350.89;
            // The amounts are literals, not computed, so a change to a rate or to the hours has to
            // be carried over by hand. The gross pay is the base of both contributions: 17.63 is
            // about 0.75 percent of 2350.89, and 74.05 about 3.15 percent.
            const struct {
                int rub;
                double base, taux, montant;
            } lignes[] = {{7100, V::HeuresMensuelles, V::TauxHoraire, brut},
                          {7300, brut, V::TauxSalarialMaladie, 17.63},
                          {7400, brut, V::TauxSalarialRetraite, 74.05}};
            // LB_MT_1 to LB_MT_3 receive base, rate and amount in that order, matching elements 1,
            // 2 and 3 in the formulas.
            for (const auto& l : lignes)
                InsererLigne(s, "LIGNE_BULLETIN", noms("BUL_CODE RUB_CODE LB_LIB LB_MT_1 LB_MT_2 LB_MT_3"),
                             {bulletin, l.rub, QString(), l.base, l.taux, l.montant});
        }
}

} // namespace generateur
