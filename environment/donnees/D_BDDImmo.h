// The process-wide fixed-asset data module: the dossier's base "DB_D_IMMO" beside the accounting
// base, its tables, the asset accounts of the accounting base in memory, and the ranges of the
// assets (numbers, accounts, sections, groupings, dates) the screens offer as bounds.
#pragma once
#include "data/U_ZuvDataBase.h"
#include "platform/dataset/TMemDataSet.h"

#include <QtCore/QString>
#include <memory>

class TZuvQuery;
class TZuvTable;

// Smallest and largest asset number, asset account, section and grouping, latest and earliest
// acquisition date ("dd/mm/yyyy", empty when none).
struct TMasquesImmo {
    QString NumMin, NumMax, NpciMin, NpciMax, SecMin, SecMax, RegMin, RegMax, DateMax, DateMin;
};

class TDataModuleBDDImmo {
public:
    TDataModuleBDDImmo();
    ~TDataModuleBDDImmo();
    TDataModuleBDDImmo(const TDataModuleBDDImmo&) = delete;
    TDataModuleBDDImmo& operator=(const TDataModuleBDDImmo&) = delete;

    TZuvDataBase DatabaseD_IMMO; // "DB_D_IMMO"
    std::unique_ptr<TZuvTable> TableIMMOBILISATIONS, TableSECTION, TableREGROUPEMENT_IMMO, TablePARAMS,
        TableCESSIONS, TableIMMO_MANUELLES, TableARCHIVAGE_IMMO, TableIMMO_MANUELLES_FIS,
        TablePLAFOND_VEH_PART;
    std::unique_ptr<TZuvQuery> QueryCOMPTE_IMMO; // asset accounts ("2...") of DB_D_COMPTA
    TMemDataSet kbmMemTableCOMPTE_IMMO;          // its rows, indexed "PrimaryKey" on CPT_CODE

    const TMasquesImmo& MasquesImmo() const { return FMasquesImmo; }

    // Opens the current dossier's "D_IMMO.MDB", its tables, the ranges, a new PARAMS table (its row
    // created when empty) and the asset accounts. "Dossier de comptabilité non ouvert !" without
    // a dossier; errors of the tables propagate.
    void OuvrirDossier(bool VerifierReparerCompacterSiBesoin = false);
    void FermerDossier();
    // Reads every open table again, then the ranges.
    void Rafraichir();
    // The ranges, read from the stored assets.
    void ChargementMasque();
    // Posts every table being edited or inserted into.
    void ToutValider();
    // Attaches again the asset table's events that keep the ranges (the screens detach them
    // during bulk work).
    void BrancherEvenementImmo();
    int NBImmo();
    int NBManuelle();
    int NBManuelleFis();

private:
    void chargerComptes();
    QList<TZuvTable*> tables() const;

    TMasquesImmo FMasquesImmo;
    bool RechargerMasque = false;
    bool insertionEnCours_ = false;
};

// The instance, created on first use.
TDataModuleBDDImmo& DataModuleBDDImmo();
// Frees the instance (end of the process, tests).
void LibererDataModuleBDDImmo();
// Makes the dossier opening open and close the fixed-asset base through this module.
void EnregistrerDataModuleBDDImmo();
