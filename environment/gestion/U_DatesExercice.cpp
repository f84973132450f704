/*
 * Moves and compares dates held as day numbers, going through QDate only where calendar months
 * matter. Year shifts go through the month shift, so they share its month-end rule. The exercise
 * functions read the current bounds afresh on each call and keep nothing between calls, so their
 * answers follow the open dossier and its revision date.
 */
#include "environment/gestion/U_DatesExercice.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/DateJour.h"
#include "platform/Exception.h"
#include <cmath>

namespace {

QDate jour(double d) {
    return JourEnDate(d);
}
double numero(const QDate& d) {
    return DateEnJour(d);
}
bool finDeMois(const QDate& d) {
    return d.day() == d.daysInMonth();
}

} // namespace

double AjouterJours(int nbJours, double date) {
    // The fraction is dropped first, so the result falls on a whole day.
    return std::trunc(date) + nbJours;
}

double AjouterMois(int nbMois, double date) {
    if (nbMois == 0)
        return date;
    const QDate d = jour(date);
    if (!d.isValid())
        return date;
    QDate r = d.addMonths(nbMois); // clamps the day to the target month
    // Clamping alone would turn 28 February 2023 plus one month into 28 March; a month-end start
    // gives 31 March instead.
    if (finDeMois(d))
        r = QDate(r.year(), r.month(), r.daysInMonth());
    return numero(r);
}

double AjouterAnnees(int nbAnnees, double date) {
    return AjouterMois(12 * nbAnnees, date);
}

double DatePlusUnAn(bool moinsUnJour, double date) {
    const double r = AjouterAnnees(1, date);
    // With moinsUnJour, 1 January 2023 gives 31 December 2023, the last day of a year that starts
    // on that date.
    return moinsUnJour ? r - 1 : r;
}

int NombreJoursBase360(double debut, double fin) {
    if (debut == fin)
        return 0;
    const QDate a = jour(debut), b = jour(fin);
    // Both ends count and real day numbers are used, so 1 January to 31 December gives 31 + 330 =
    // 361; NombreMois rounds 361 / 30 to 12.
    return (b.day() - a.day() + 1) + 30 * (b.month() - a.month()) + 360 * (b.year() - a.year());
}

int NombreMois(double debut, double fin) {
    const double m = NombreJoursBase360(debut, fin) / 30.0;
    return int(std::round(m)); // halves away from zero
}

int NombreJours30(double debut, double fin) {
    const QDate a = jour(debut), b = jour(fin);
    // Month ends count as day 30, so 1 January to 31 December gives exactly 330 + 30 - 1 + 1 =
    // 360.
    const int ja = finDeMois(a) ? 30 : a.day();
    const int jb = finDeMois(b) ? 30 : b.day();
    const int mois = (b.year() - a.year()) * 12 + (b.month() - a.month());
    if (mois < 0)
        throw Exception(QStringLiteral("Dépassement de capacité !"));
    return 30 * mois + jb - ja + 1;
}

double DebutExerciceDecale(int n) {
    const double debut = DateDebutExerciceCourant();
    if (n == 0)
        return debut;
    const double fin = DateFinExerciceCourant();
    const QDate d = jour(debut);
    if (NombreMois(debut, fin) == 12 && d.isValid() && d.day() == 1)
        return numero(d.addYears(n));
    // An exercise of irregular length can't be shifted by its own start, so whole years are
    // counted from the day after its end.
    const double lendemain = AjouterJours(1, fin);
    if (n == 1)
        return lendemain;
    return AjouterAnnees(n - 1, lendemain);
}

double DateFinExerciceDecalee(int n) {
    const double fin = DateFinExerciceCourant();
    return n == 0 ? fin : AjouterAnnees(n, fin);
}

int SituerPeriodeExercice(const TPeriode& p) {
    const double debut = DateDebutExerciceCourant(), fin = DateFinExerciceCourant();
    if (p.Deb == debut)
        return p.Fin == fin ? 0 : 1;
    if (p.Deb == AjouterJours(1, fin))
        return 6;
    // Start 2 is provisional: a match in the loop replaces it, the highest matching index winning,
    // and 5 applies only if none matched.
    int r = 2;
    for (int i = 1; i <= 9; ++i)
        if (DateDebutExercice(i) == p.Deb)
            r = DateFinExercice(i) == p.Fin ? 4 : 3;
    if (r == 2 && p.Deb < debut)
        r = 5;
    return r;
}

QChar MonnaieDate(double date) {
    for (int i = 1; i <= 9; ++i)
        if (DateDebutExercice(i) <= date && date <= DateFinExercice(i))
            return MonnaieExercice(i);
    return MonnaieDossierCourant();
}

bool EstRevisionSituation() {
    const double r = DateRevisionDossier();
    // A revision date past the end of the exercise also counts as a situation.
    return r >= DateDebutExerciceCourant() && r != DateFinExerciceCourant();
}

bool RevisionApresFinExercice() {
    return DateRevisionDossier() > DateFinExerciceCourant();
}

QString LibelleExerciceSituation() {
    const double debut = DateDebutExerciceCourant(), fin = DateFinExerciceCourant();
    const double revision = DateRevisionDossier();
    if (revision == fin)
        return QStringLiteral("Exercice du %1 au %2").arg(DateEnTexteOuVide(debut), DateEnTexteOuVide(fin));
    // Past the end of the exercise, the situation covers only the days since that end.
    const double depuis = revision > fin ? AjouterJours(1, fin) : debut;
    return QStringLiteral("Situation du %1 au %2")
        .arg(DateEnTexteOuVide(depuis), DateEnTexteOuVide(revision));
}

void ChargerBornesExercices(TPeriodes& periodes) {
    for (int i = 0; i < 5; ++i)
        periodes[size_t(i)] = {DateDebutExercice(i), DateFinExercice(i)};
}

void ChargerFourchettesComptes(TFourchettes& f) {
    f[0] = {QStringLiteral("C"), QStringLiteral("Czzzzzzzzzzzz")};
    f[1] = {QStringLiteral("F"), QStringLiteral("Fzzzzzzzzzzzz")};
    f[2] = {QStringLiteral("1"), QStringLiteral("999999999999")};
}
