// Date arithmetic of the accounting layer: dates moved by days, months and years with the
// month-end rule, exercises some years away, 360-day and 30-day counts, and the classification of
// a period against the dossier's exercises. Dates are day numbers (platform/DateJour.h).
#pragma once
#include <QtCore/QString>
#include <array>

struct TPeriode {
    double Deb = 0, Fin = 0;
};
using TPeriodes = std::array<TPeriode, 5>;
struct TFourchette {
    QString Deb, Fin;
};
using TFourchettes = std::array<TFourchette, 3>;

double AjouterJours(int nbJours, double date);
// A last day of month stays on the last day of the target month.
double AjouterMois(int nbMois, double date);
double AjouterAnnees(int nbAnnees, double date);
double DatePlusUnAn(bool moinsUnJour, double date);
double DebutExerciceDecale(int n);
double DateFinExerciceDecalee(int n);
int NombreJoursBase360(double debut, double fin);
int NombreMois(double debut, double fin);
// Raises when Fin is in an earlier month than Debut.
int NombreJours30(double debut, double fin);
// 0 current exercise, 1 starts with it and ends elsewhere, 2 anything else, 3 starts with a
// previous exercise and ends elsewhere, 4 a previous exercise, 5 starts before the current
// exercise, 6 starts the day after the current end.
int SituerPeriodeExercice(const TPeriode& periode);
QChar MonnaieDate(double date);
bool EstRevisionSituation();
bool RevisionApresFinExercice();
QString LibelleExerciceSituation();
void ChargerBornesExercices(TPeriodes& periodes);
void ChargerFourchettesComptes(TFourchettes& fourchettes);
