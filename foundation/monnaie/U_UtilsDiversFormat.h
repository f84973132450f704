// Field types, rounding and the display of values by field type (number of decimals, text of a
// zero, thousands grouping, accounting parentheses, "N/S" percentages, dates and custom masks).
// Reads NbDecimalesMonnaie, LimitePourcentage and AffichageSansCentimes (U_UtilsDivers) and the
// process's format settings.
#pragma once

#include <QtCore/QString>

#include "platform/Monnaie.h"

enum TTypeChamp : quint8 {
    tcAlphaNum,
    tcNumerique,
    tcMonnetaire,
    tcPourcentage,
    tcMonnetaireSansZeroEtCts,
    tcMonnetaireSansZero,
    tc4Decimales,
    tcMonnetaireSansCts,
    tcMonnetaireCpt,
    tcMonnetaireSansZeroEtCtsCpt,
    tcMonnetaireSansZeroCpt,
    tcMonnetaireSansCtsCpt,
    tcPersonnalise,
    tcDate1,
    tcDate2,
    tc4DecimalesSansZeros,
    tc5Decimales
};

// ---- Rounding ----
// Nearest integer, halves (within 1e-8) away from zero.
qint64 ArrondirEntier(double Valeur);
// Nearest integer, the fraction compared at four decimals, halves away from zero.
qint64 ArrondirEntierProche(double Valeur);
// Smallest integer not below the value.
qint64 ArrondirSuperieur(double Valeur);
// Rounded to NbDecimales decimals, halves away from zero; integer values unchanged.
double ArrondirDecimales(int NbDecimales, double Valeur);
// Rounded to NbDecimalesMonnaie decimals as above, then made an amount (ties to even at the
// fifth decimal, the platform's conversion).
Monnaie ArrondirMontant(double Valeur);

// ---- Display by field type ----
// Texte: a number written with the settings' decimal separator (for tcPersonnalise: the value,
// ";" and the mask). Any failure raises EConvertError "Paramètre incorrect dans le formatage de chaine !".
void FormaterValeur(const QString& Texte, TTypeChamp TypeChamp, QString& Resultat);
QString FormaterValeur(const QString& Texte, TTypeChamp TypeChamp);
// FormaterValeur of the value written in fixed notation with 15 decimals.
void FormaterNombre(TTypeChamp TypeChamp, QString& Resultat, double Valeur);
QString FormaterNombre(TTypeChamp TypeChamp, double Valeur);
// The integer variant of an amount type, for the no-cents display.
TTypeChamp TypeChampSansCentimes(TTypeChamp TypeChamp);
// Text shown for a zero value (after the no-cents mapping when that display is on).
QString ValeurZero(TTypeChamp TypeChamp);
// A mask that does not begin with "@" and holds "a", "m", "j" or "dddd" (any case).
bool EstMasqueDate(const QString& Masque);
bool EstTypeChampDate(TTypeChamp TypeChamp, const QString& Masque);
