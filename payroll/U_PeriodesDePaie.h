// Payroll periods of the open payroll dossier: the shift flags of the vintages from four years
// back to one year ahead, the kind of shift of a vintage, its fiscal and social years, and the
// conversions between periods, months and dates. In a shifted vintage V, period 1 is December of
// V-1 and period 12 November of V. Nothing is cached: every call reads the parameters afresh,
// through a source that the tests replace.
#pragma once
#include "environment/gestion/U_DatesExercice.h"

#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <memory>

enum TTypePaieDecalee { tpdAucun, tpdTout, tpdAbandonTous, tpdAbandonSocial, tpdFiscal, tpdAbandonFiscal };

// What the period rules read of the payroll data module. Offsets are vintages relative to the one
// in progress (-4 to -1: the previous bases, 0: the dossier base, 1: the next one).
class TSourcePeriodesPaie {
public:
    virtual ~TSourcePeriodesPaie() = default;
    // A dossier is open and the payroll is among the running applications.
    virtual bool PaieOuverte() = 0;
    virtual int Millesime() = 0;
    // Field of the current row of the open parameter table of the vintage in progress.
    virtual QVariant ParametreEnCours(const QString& Champ) = 0;
    // Whether the base of an offset is connected (may raise for the previous bases).
    virtual bool BaseConnectee(int Decalage) = 0;
    // The column of the first row of the parameter table of an offset's base (may raise).
    virtual QVariant LireParametre(int Decalage, const QString& Champ) = 0;
};
// The source in use (the payroll data module unless replaced); null restores it.
void DefinirSourcePeriodesPaie(std::shared_ptr<TSourcePeriodesPaie> Source);

class TPeriodesDePaie {
public:
    TPeriodesDePaie() = delete;

    static int MillesimeEnCours();
    static bool PaieDecalee(int Millesime);
    static bool PaieDecalee();
    static bool PaieDecaleeFiscale(int Millesime);
    static bool PaieDecaleeFiscale();
    static TTypePaieDecalee TypePaieDecalee(int Millesime);
    static TTypePaieDecalee TypePaieDecalee();
    // Millesime of 0 or less: the vintage in progress.
    static TPeriode AnneeFiscale(int Periode, int Millesime);
    static TPeriode AnneeSociale(int Periode, int Millesime);
    // Millesime is used as given.
    static void PeriodeMillesimeToMoisAnnee(int Periode, int Millesime, int& Mois, int& Annee);
    static void PeriodeMillesimeToMoisAnnee(int Periode, int& Mois, int& Annee);
    // A period that gives no month raises EGestion.
    static TPeriode PeriodeToBornes(int Periode, int Millesime);
    static int DateToPeriode(const QDate& D);
    static quint16 DateToMillesime(const QDate& D);

private:
    static bool LireParametreBooleen(int Millesime, const QString& NomChamp);
    static QString LireParametreTexte(int Millesime, const QString& NomChamp);
    static QVariant lireParametre(int Millesime, const QString& NomChamp);
    static bool BaseMillesimeConnectee(int Millesime);
};

// First and last day of a month of a year; a month outside 1 to 12 raises EGestion naming the
// period.
TPeriode BornesMoisPaie(int Periode, int Mois, int Annee);

// The calendar rules of a vintage's periods, given its shift. Month and year of a period: month p
// of the vintage, or in a shifted payroll December of the year before for period 1 and month p-1
// for the others (a period outside 1 to 12 gives no month, which BornesMoisPaie refuses).
void MoisAnneePeriode(int Periode, int Millesime, bool Decale, int& Mois, int& Annee);
// First and last day of a period; EGestion for a period that gives no month.
TPeriode BornesPeriode(int Periode, int Millesime, bool Decale);
// Period of a calendar month: the month itself, or in a shifted payroll 1 for December and m+1
// for the others.
int PeriodeDuMois(int Mois, bool Decale);
