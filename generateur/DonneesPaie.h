// The generated firm's payroll working data: what the payroll data units and the payroll
// upgrade steps read in a live firm. The same for every dossier and independent of the seed, no
// document reference; codes chosen apart from those the tests write.
//
//   C_PAIECD (reference): rubriques 7100 "Salaire de base", 7200 "Prime d'ancienneté", 7300
//             "Cotisation maladie", 7400 "Retraite complémentaire" with their lines, the payroll
//             plan "G1" holding the four, the grid "GENGR1" (by seniority, two dated lines), the
//             URSSAF and ASSEDIC return labels
//   C_PAIE (the firm's): the general values of 7300 and 7400 in January of each vintage, the
//             firm's fund "GENURS" (lines of 7300 and 7400, values of 7300 in January, its return
//             labels), the firm's agreement "GENCC" (values of 7400 in January), its label of
//             7100; and what the payroll commons' upgrade steps convert: URSSAF return labels of a
//             former layout, a copy of the reference grid "GENGR1", the firm's grid "GENGRC" (by
//             months of seniority and age, bounds of the former convention, not marked converted),
//             rubriques 8210 (computed from elements 4 and 5 of variable 2551, formula and lines)
//             and 8220 (entered)
//   D_PAIE<year>: the establishment named by the dossier code (agreement "GENCC", fund lines
//             to "GENURS", own row of 7100 in period 1) and "GE02" (no agreement), a workplace,
//             employees GEN001 to GEN003 with one activity each (the first with its own row of
//             7100 in period 1; each with a permanent contract, an event and a special situation
//             in the declaration's current codes), the DSN identifiers of all of them, payslips
//             of periods 1 to 3 with a line per rubrique, a public holiday of the dossier
#pragma once
#include <QtCore/QList>
#include <QtCore/QString>

class TJetStore;

namespace generateur {

// The payroll commons' part: the reference base and the firm's own, for the vintages given.
void EcrireDonneesCommunsPaie(TJetStore& reference, TJetStore& cabinet, const QList<int>& millesimes);

// A dossier's vintage base.
void EcrireDonneesDossierPaie(TJetStore& s, const QString& codeDossier, int millesime);

// The values the generated rows give, for the tests.
struct TValeursPaieGenerees {
    static constexpr double TauxSalarialMaladie = 0.75;      // general value of 7300
    static constexpr double TauxPatronalMaladie = 7.0;       // general value of 7300
    static constexpr double TauxPatronalMaladieCaisse = 7.3; // the fund's value of 7300
    static constexpr double TauxSalarialRetraite = 3.15;     // the agreement's value of 7400
    static constexpr double HeuresMensuelles = 151.67;       // the establishment's base of 7100
    static constexpr double TauxHoraire = 15.5;              // the first activity's rate of 7100
    static constexpr int NbPeriodes = 3;                     // payslips of periods 1 to 3
    // Identifiers in the monthly declaration: the establishments' (this one and the next), the
    // employees' and activities' (plus their rank, 1 to 3), the workplace's.
    static constexpr int IdDsnEtablissement = 501;
    static constexpr int IdDsnSalarie = 600;
    static constexpr int IdDsnActivite = 700;
    static constexpr int IdDsnLieuTravail = 801;
};

} // namespace generateur
