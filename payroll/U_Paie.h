// Small payroll services read without going through the data module: the rubrique families, the
// vintage in progress and the last vintage of a dossier folder, the database of a vintage, the
// calendar bounds of a payroll period (shifted payroll: period 1 is December of the year before),
// the progress of an establishment through the year, the label of a payroll variable, the
// alignment of the dossier's establishments on the firm's dossier records and the franc/euro
// conversion of payslip-line amounts. The period, establishment and label routines need a payroll
// dossier open.
#pragma once
#include "data/U_NomsBases.h"
#include "environment/gestion/U_DatesExercice.h"
#include "platform/Monnaie.h"

#include <QtCore/QChar>
#include <QtCore/QList>
#include <QtCore/QString>
#include <array>
#include <map>
#include <memory>
#include <utility>

class TMemDataSet;
class TZuvDataBase;
class TZuvTable;

class TParamPaie {
public:
    TParamPaie() = delete;
    // The families of a rubrique: family="value" items joined by ",".
    static QString FamillesRubrique(int RubCode);
    // Whether the rubrique matches every item family=value or family=* of the list (an empty list
    // matches every rubrique).
    static bool TypeRubrique(int RubCode, const QString& Familles);
    // Codes of the matching rubriques joined by ";".
    static QString ListeRubriques(const QString& Familles);
};

// Vintage of the open payroll dossier (0 when none).
int MillesimePaieEnCours();
// Latest vintage among the files "D_PAIE<year>.MDB" of the dossier folder under RepPaie (names
// found without regard to case; a name without four digits after "D_PAIE" is passed over); 0
// when there is none.
int DernierMillesimePaie(const QString& Dossier);
// The database of a vintage from four years back to the next one (the next one only with
// AnneeSuivante), connected or not; EGestion "Millésime ... non géré !" for any other year.
TZuvDataBase& BaseDeDonneesMillesime(int Annee, bool AnneeSuivante);
// Month and year of a period by the open dossier's shift.
void MoisAnneePeriodePaie(int Periode, int Millesime, int& Mois, int& Annee);
// First and last day of a period; a period that gives no month raises EGestion.
TPeriode BornesPeriodeMillesime(int Periode, int Millesime);
TPeriode BornesPeriodePaie(int Periode);
// Last period marked done ("F" or "V") in a progress text ETA_AVANC, one letter per month
// (positions past its end read as not done); 0 when none.
int DernierePeriodeAvancement(const QString& Avancement);
// The same for an establishment; EGestion when it does not exist. Base: the logical payroll base
// read (the open dossier's by default; an upgrade step names its own).
int DernierePeriodeValidee(const QString& EtaCode, const QString& Base = kDPaie);
// The period after it; 0 when every month is done.
int PeriodeSuivanteEtablissement(const QString& EtaCode, const QString& Base = kDPaie);
// Label of a payroll variable: the dossier's label of the establishment, then of the whole
// dossier, then (payroll variables "B") the label of the establishment's fund line, the commons'
// label and the rubrique's own label. SansDossier: the dossier's labels are not read.
void LibelleVariable(int CodeVar, QChar TypeLibelle, const QString& EtaCode, QString& Libelle,
                     bool SansDossier = false);
// The dossier code for "#DOS", else the establishment code.
QString CodeDossierEtablissement(const QString& EtaCode);
// Gives the dossier's establishments the dossier's SIREN, and to those that are the dossier or a
// dossier of the same company the dossier's name, address and identifiers; a bank unknown to the
// commons is cleared. Nothing when the dossier has no SIREN. Etablissements: a dataset of the
// caller instead of the dossier's ETABLISSEMENT table (null: the table).
void MettreAJourEtablissementsDossier(TMemDataSet* Etablissements = nullptr);
// Converts to the currency Monnaie ("F" or "E") the amounts of a payslip line that the
// rubrique's conversion line (LR_OPE "CFE") marks.
void ConvertirMontantsLigneBulletin(int RubCode, std::array<Monnaie, 10>& Montants, QChar Monnaie);

// The URSSAF offices' former SIRET of the reference commons (LISTE_URSSAF of DB_C_PAIECD: each
// non-empty line of LU_ANC_SIRET), each paired with the office's LU_SIRET, in reading order.
QList<std::pair<QString, QString>> AnciensSiretURSSAF();

// Constant tables of the payroll parameters.
struct TEnregGrille {
    const char* Code;
    const char* Libelle;
    int Memoire, MemoireTexte, Taille;
};
extern const std::array<TEnregGrille, 19> GrillesParametres;
extern const std::array<const char*, 23> CodesFamillesRubriques;
extern const std::array<const char*, 6> ModelesBulletinClarifies;
extern const std::array<const char*, 11> SecteursPaie;
extern const std::array<const char*, 11> CodesAbreges;

// One row of the dossier's VARIABLE table as SQL-ready texts: an amount is "NULL" (inherited) or
// written with "." as decimal separator; an empty grid or list means none. Dates are day numbers.
struct TRecordVar {
    QString LibVar;
    QString BaseSal = QStringLiteral("NULL"), TxSal = QStringLiteral("NULL"), MtSal = QStringLiteral("NULL"),
            BasePat = QStringLiteral("NULL"), TxPat = QStringLiteral("NULL"), MtPat = QStringLiteral("NULL");
    QString GriBaseSal, GriTxSal, GriMtSal, GriBasePat, GriTxPat, GriMtPat;
    QString Elt7 = QStringLiteral("NULL"), Elt8 = QStringLiteral("NULL"), Elt9 = QStringLiteral("NULL"),
            Elt10 = QStringLiteral("NULL");
    QString ListeBaseSal, ListeTxSal, CodePopulation, CodeOption, TypeBase;
    bool FixeTemp = false, TCPP = false, CRDS = false, ForfSoc = false, ForfSoc16 = false;
    bool RegleMaintien = false, RegleDixieme = false;
    double DateRatDeb = 0, DateRatFin = 0, DateVersOrigine = 0;
    int BaseCotis = 0, NbrJoursPss = 0;

    // Elements 1 to 6 (amounts and their grids) and 7 to 10 (Montant only) by number.
    QString& Montant(int Element);
    QString& Grille(int Element);
};

// Writes one element of a payroll variable of the open dossier's vintage for an establishment or
// an activity: the entered value is compared with the level above (fund, agreement or
// establishment, kept in caches for the writer's lifetime) and the row is rewritten for the
// period and, unless the nature is "T", every later period of the year. A row that holds nothing
// of its own is not written (rubriques 100 to 119 keep one outside quick entry).
class TGestionVariable {
public:
    TGestionVariable();
    ~TGestionVariable();
    TGestionVariable(const TGestionVariable&) = delete;
    TGestionVariable& operator=(const TGestionVariable&) = delete;

    bool SaisieRapide() const { return FSaisieRapide; }
    void SetSaisieRapide(bool Valeur) { FSaisieRapide = Valeur; }

    // Elements: 0 label, 1 to 6 employee base, rate, amount and employer base, rate, amount, 7 to
    // 10 further elements (row rewritten as it is), 11 tenth rule, 12 maintenance rule. An
    // activity (ActCode not 0) of establishment EtabCode, else the establishment. GrilleEntree
    // "@ORIGINE" keeps the stored grid; ListeEntree is a rubrique list (elements 1 and 2). False
    // when the period is validated and IgnorerErreur; EGestion for an unknown establishment, a
    // validated period or a value that is not a number. The deletion and the insertions form one
    // transaction (joined to the caller's block when one is active).
    bool MAJVariable(int ActCode, int RubCode, int Periode, int Element, const QString& EtabCode,
                     const QString& Nature, const QString& GrilleEntree, const QString& ValeurEntree,
                     bool IgnorerErreur, QChar Origine, const QString& ListeEntree);

private:
    void ChargerVariableSuperieure(int ActCode, int RubCode, int Periode, const QString& EtabCode);
    // The stored row of the period, else a new row with the rubrique's rules.
    TRecordVar LireVariableStockee(int ActCode, int RubCode, int Periode, const QString& EtabCode);

    TRecordVar RecordVarSup;
    std::map<QString, TRecordVar> ListeVarSup;
    std::map<QString, QString> ListeActEtab;
    bool FSaisieRapide = false;
    std::unique_ptr<TZuvTable> TableETAB;
};
