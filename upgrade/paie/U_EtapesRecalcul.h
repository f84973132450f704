// Upgrade steps that queue payslips for a new calculation after a legal change: each selects, in
// the payroll dossier base of its vintage, the payslips concerned and appends one row per payslip
// to the recalculation queue (U_FileRecalcul) with the formula lines to evaluate again. Their
// vintage, connection, queue creation, selection and formula are data (EtapesRecalcul); three of
// them build their formula or their selection (fund items of the commons, periods of COVID relief
// by establishment). A base of another vintage is left alone: nothing is opened.
#pragma once
#include "environment/miseajour/U_ExecuterDB.h"
#include "foundation/noyau/U_Executer.h"

#include <QtCore/QString>
#include <span>

// How a step opens the base it upgrades, as "DB_MAJ_D_PAIE": plainly, or as a dossier base.
enum TConnexionRecalcul { crSimple, crDossier };
// When the queue is made: before the selection (cfToujours, cfSiAbsente: both only when the table
// is absent, so that a second step of the run appends instead of failing on CREATE), or only when
// the selection has rows (cfSiLignes).
enum TCreationFileRecalcul { cfToujours, cfSiAbsente, cfSiLignes };

struct TEtapeRecalcul {
    const char* Nom;
    int Annee;
    TConnexionRecalcul Connexion;
    TCreationFileRecalcul Creation;
    // A whole SELECT, or the condition that follows the payslips' common selection.
    const char* Selection;
    // The fixed formula text; empty for the steps that build theirs.
    const char* Formule;
};

// The fifteen steps in catalogue order.
std::span<const TEtapeRecalcul> EtapesRecalcul();
// The SELECT a step runs on "DB_MAJ_D_PAIE" (not for TMajEditionExoCovidEff2020).
QString SelectionRecalcul(const TEtapeRecalcul& Etape);

// Period list of the COVID relief of one establishment: "(BUL_PERIODE IN (...))" from its three
// settings and the relief items (7099, 7098, 7089) whose lines add up to zero; Retenu tells
// whether the establishment is to be queued.
struct TPeriodesExoCovid {
    QString Condition;
    bool Retenu = false;
};
TPeriodesExoCovid PeriodesExoCovid(int PerExo, int JuinSept, int OctDec, bool Zero7099, bool Zero7098,
                                   bool Zero7089);
// The formula of a payslip of that period.
QString FormuleExoCovid(int Periode);

#define OMBRISEL_ETAPE_RECALCUL(Classe, Base)                                                                \
    class Classe : public Base {                                                                             \
    public:                                                                                                  \
        void Executer() override;                                                                            \
    };

OMBRISEL_ETAPE_RECALCUL(TMaj7561, TExecuter)
OMBRISEL_ETAPE_RECALCUL(TMajAF2016, TExecuter)
OMBRISEL_ETAPE_RECALCUL(TMajLODEOM2016, TExecuter)
OMBRISEL_ETAPE_RECALCUL(TMajLODEOM2016SansAf, TExecuter)
OMBRISEL_ETAPE_RECALCUL(TMajRecalculExoACCRE, TExecuter)
OMBRISEL_ETAPE_RECALCUL(TMaj7560, TExecuter)
OMBRISEL_ETAPE_RECALCUL(TMajHSDefiscalisee, TExecuter)
OMBRISEL_ETAPE_RECALCUL(TMajVareskOct2019, TExecuterDB)
OMBRISEL_ETAPE_RECALCUL(TMajVareskDec2019, TExecuterDB)
OMBRISEL_ETAPE_RECALCUL(TMajAbattVaresk2020, TExecuterDB)
OMBRISEL_ETAPE_RECALCUL(TMajReguleCOVID, TExecuterDB)
// Also adds, before queueing, the fund items' missing variables of the periods before each
// establishment's next period.
OMBRISEL_ETAPE_RECALCUL(TMajRegulePlafondOC, TExecuterDB)
OMBRISEL_ETAPE_RECALCUL(TMajReguleOC, TExecuterDB)
OMBRISEL_ETAPE_RECALCUL(TMajEditionExoCovidEff2020, TExecuter)
OMBRISEL_ETAPE_RECALCUL(TMajVareskRemInfSmic, TExecuter)

#undef OMBRISEL_ETAPE_RECALCUL
