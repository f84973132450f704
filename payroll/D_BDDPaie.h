// The process-wide payroll data module: the firm's payroll commons, the maker's reference
// commons "DB_C_PAIECD" and the firm's own "DB_C_PAIE", the dossier's payroll base of the vintage
// in progress "DB_D_PAIE" with the four previous vintages "DB_D_PAIE_NM1" to "DB_D_PAIE_NM4" and
// the next one "DB_D_PAIE_NP1" (each connected when its file exists), the tables the payroll units
// share, and the openings and closings of the commons and of a dossier.
//
// Every lookup of a rubrique, plan, grid or collective agreement tries the firm's own commons
// first and the reference commons second.
#pragma once
#include "data/U_ZuvDataBase.h"
#include "platform/dataset/TMemDataSet.h"

#include <QtCore/QString>
#include <array>
#include <memory>
#include <span>

class TAttente;
class TCalendrierJoursFeries;
class TMemDataSet;
class TZuvQuery;
class TZuvTable;

enum TBasePaie { bpCPaieCD, bpCPaie, bpDPaieNM4, bpDPaieNM3, bpDPaieNM2, bpDPaieNM1, bpDPaie, bpDPaieNP1 };

// One persistent field: its type, name, size (0: the type's default) and edit mask (empty: none).
struct TDefinitionChamp {
    TFieldType Champ;
    const char* Nom;
    int Taille = 0;
    const char* Masque = "";
};
// The persistent fields of the dossier's parameter table, in their order.
std::span<const TDefinitionChamp> DefinitionsChampsPARAMETRE();

enum TIndexTablePaie : int {
    itpPARAMETRE,
    itpVARIABLEDossier,
    itpVARIABLECommun,
    itpLIGNE_CAISSEDossier,
    itpCONV_COLCD,
    itpCONV_COLPers,
    itpLIBELLEDossier,
    itpLIBELLECommun,
    itpRUBRIQUECD,
    itpRUBRIQUEPers,
    itpPLAN_PAIECD,
    itpPLAN_PAIEPers,
    itpGRILLEPerso,
    itpGRILLECD,
    itpLIGNE_GRILLEPerso,
    itpLIGNE_GRILLECD,
    itpLIBELLE_DUCS,
    itpLIGNE_CAISSECommun,
    itpTYPE_BORDEREAU,
    itpVAR_CAISSE,
    NbTablesPaie
};

class TDataModuleBDDPaie {
public:
    TDataModuleBDDPaie();
    ~TDataModuleBDDPaie();
    TDataModuleBDDPaie(const TDataModuleBDDPaie&) = delete;
    TDataModuleBDDPaie& operator=(const TDataModuleBDDPaie&) = delete;

    TZuvDataBase DatabaseC_PAIE; // "DB_C_PAIE"
    TZuvDataBase DatabaseD_PAIE; // "DB_D_PAIE"
    TZuvDataBase DatabaseD_PAIE_NM1, DatabaseD_PAIE_NM2, DatabaseD_PAIE_NM3, DatabaseD_PAIE_NM4;
    TZuvDataBase DatabaseC_PAIECD;   // "DB_C_PAIECD"
    TZuvDataBase DatabaseD_PAIE_NP1; // "DB_D_PAIE_NP1"

    TZuvTable* Table(TIndexTablePaie Index) const { return tables_[size_t(Index)].get(); }
    TZuvTable* TablePARAMETRE() const { return Table(itpPARAMETRE); }
    TZuvTable* TableVARIABLEDossier() const { return Table(itpVARIABLEDossier); }
    TZuvTable* TableVARIABLECommun() const { return Table(itpVARIABLECommun); }
    TZuvTable* TableLIGNE_CAISSEDossier() const { return Table(itpLIGNE_CAISSEDossier); }
    TZuvTable* TableCONV_COLCD() const { return Table(itpCONV_COLCD); }
    TZuvTable* TableCONV_COLPers() const { return Table(itpCONV_COLPers); }
    TZuvTable* TableLIBELLEDossier() const { return Table(itpLIBELLEDossier); }
    TZuvTable* TableLIBELLECommun() const { return Table(itpLIBELLECommun); }
    TZuvTable* TableRUBRIQUECD() const { return Table(itpRUBRIQUECD); }
    TZuvTable* TableRUBRIQUEPers() const { return Table(itpRUBRIQUEPers); }
    TZuvTable* TablePLAN_PAIECD() const { return Table(itpPLAN_PAIECD); }
    TZuvTable* TablePLAN_PAIEPers() const { return Table(itpPLAN_PAIEPers); }
    TZuvTable* TableGRILLEPerso() const { return Table(itpGRILLEPerso); }
    TZuvTable* TableGRILLECD() const { return Table(itpGRILLECD); }
    TZuvTable* TableLIGNE_GRILLEPerso() const { return Table(itpLIGNE_GRILLEPerso); }
    TZuvTable* TableLIGNE_GRILLECD() const { return Table(itpLIGNE_GRILLECD); }
    TZuvTable* TableLIBELLE_DUCS() const { return Table(itpLIBELLE_DUCS); }
    TZuvTable* TableLIGNE_CAISSECommun() const { return Table(itpLIGNE_CAISSECommun); }
    TZuvTable* TableTYPE_BORDEREAU() const { return Table(itpTYPE_BORDEREAU); }
    TZuvTable* TableVAR_CAISSE() const { return Table(itpVAR_CAISSE); }

    // Payslip lines with their amounts in the other currency (LB_MT_PIV_1 to 10): francs when its
    // "Tag" property is non-zero, else euros. Nothing in the library opens it.
    TZuvQuery& QueryLIGNE_BULLETIN();
    TAttente& AttenteOuvrirCommun() { return *attenteOuvrirCommun_; }

    // Vintage of the dossier (0: none open); set before OuvrirDossier.
    int Millesime() const { return millesime_; }
    void SetMillesime(int Valeur) { millesime_ = Valeur; }
    // Whether opening the commons runs the payroll reference-data update.
    bool ExecuterMaj = true;
    // The establishment that stands for the dossier: "#DOS" for a dossier code of more than four
    // characters or when the dossier base has that establishment, else the dossier code (kept
    // until reset). Only an empty text may be written (Exception otherwise).
    QString EtaCodeDossierEnCours();
    void SetEtaCodeDossierEnCours(const QString& Valeur);
    // "PARAMETRE_PAIE" when the dossier base holds it, else "PARAMETRE".
    QString NomTableParametre() const;

    // ---- Commons
    // Opens the payroll commons in the wait window given, else in the module's own.
    void OuvrirCommun(TAttente* AttenteOuverture = nullptr);
    void AttenteOuvrirCommunSurTraitement(TAttente& Attente);
    void FermerCommun();

    // ---- Dossier
    // Opens the payroll bases of the dossier for the vintage Millesime; true when the dossier is
    // open and accepted.
    bool OuvrirDossier(const QString& DosCode, bool Script = false, bool LeverErreurSiPasOuvert = false,
                       bool VerifierReparerCompacterSiBesoin = false);
    // Nothing when DatabaseD_PAIE is not connected.
    void FermerDossier();
    // False (the dossier closed, after a message) when the dossier base's version is older than
    // the last version of the payroll upgrade script.
    bool VerifierVersionDossierPaie();

    // DatabaseD_PAIE_NM<N> for N from 1 to 4; EGestion otherwise.
    TZuvDataBase& ObtenirDataBaseNM(int N);
    TZuvDataBase& ObtenirDataBase(TBasePaie Base);
    // -1 when the base is not connected, else its VER_NUM.
    int ObtenirVersionBase(int BasePaie);
    bool BaseDPaieConnecte(const QString& Base) const;
    // The first period whose progress letter is neither "F" nor "V" (at most 12, 13 for Tolvi).
    int TrouverPeriodeEnCoursDossier(bool AppelTolvi = false);

    // ---- Finders: the table positioned on the row, or null.
    TZuvTable* TrouverTableRubrique(int RubCode);
    TZuvTable* TrouverTableConvCol(const QString& CCCode);
    TZuvTable* TrouverTablePlanPaie(const QString& PpCode);
    TZuvTable* TrouverTableGrille(const QString& GriCode);
    TZuvTable* TrouverTableLignesGrille(const QString& GriCode);
    QString TrouverBDDConvCol(const QString& CCCode);
    QString TrouverBDDGrille(const QString& GriCode);

    // Creates the persistent fields of a table; a null table raises EZuvException.
    static void CreerChampsTable(TZuvTable* Table, std::span<const TDefinitionChamp> Definitions);

    // The public-holiday calendar while the commons are open, else null.
    TCalendrierJoursFeries* Calendrier() const { return gestJourFerie_.get(); }

private:
    void ouvrirParametre(const QString& DosCode);
    void chargerMontantsPivot(TMemDataSet* DataSet);

    std::array<std::unique_ptr<TZuvTable>, NbTablesPaie> tables_;
    std::unique_ptr<TZuvQuery> queryLIGNE_BULLETIN_;
    std::unique_ptr<TAttente> attenteOuvrirCommun_;
    std::unique_ptr<TCalendrierJoursFeries> gestJourFerie_;
    int millesime_ = 0;
    QString etaCodeDossierEnCours_;
};

// The instance, created on first use.
TDataModuleBDDPaie& DataModuleBDDPaie();
bool DataModuleBDDPaieCree();
// Frees the instance (end of the process, tests).
void LibererDataModuleBDDPaie();
