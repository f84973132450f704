// The payroll rubriques cache: the rubriques and their calculation lines, read from the commons'
// cache files "CacheRUBRIQUE.ZUV" and "CacheLIGNE_RUBRIQUE.ZUV" (the memory dataset's stream
// format) with the firm's own rubriques of "DB_C_PAIE" laid over them, and the family
// memberships of both commons. Built once per instance: the firm's later changes to its
// rubriques are seen when the commons are opened again.
#pragma once
#include "payroll/U_ServicesPaie.h"
#include "platform/Monnaie.h"

#include <QtCore/QMap>
#include <QtCore/QStringList>
#include <array>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

class TMemDataSet;
class TZuvTable;

// The entry settings of a rubrique.
struct TSAIVar {
    QString FixeTemp;
    bool BaseSal = false, TxSal = false, MtSal = false, BasePat = false, TxPat = false, MtPat = false;
};

// The value in force of a variable at one level. An element is given by its amount, or by a grid
// (GriCode, elements 1 to 6), or by the total of a list of rubriques (RubsTot, elements 1 and 2).
struct TInfosVariable {
    int VarCode = 0;
    int VarExcedentRetPrev = 3;
    int BaseCotis = 0, VarNbrJoursPss = 0;
    QString VarLib, VarLibMemo, VarCodePopulation, VarCodeOption, VarTypeBase, VarIdPas;
    QChar VarNat = u' ';
    std::array<Monnaie, 10> Montants{};
    std::array<bool, 10> ZeroNull{true, true, true, true, true, true, true, true, true, true};
    bool CRDS = false, TCPP = false, ForfaitSocial = false, ForfaitSocial16 = false;
    bool RegleDixieme = false, RegleMaintien = false;
    std::array<QString, 6> GriCode;
    std::array<QString, 2> RubsTot;
    double VarDateRatDeb = 0, VarDateRatFin = 0, VarDateVersOrigine = 0; // day numbers
};

class TModuleInfosVariables;

// The dated values of one payroll month: for each general variable of the firm's commons, the
// row of the latest month not after this one.
class TDataModuleInfosVariables {
public:
    TDataModuleInfosVariables(TModuleInfosVariables& Parent, int An, int Mo, bool EnCache);
    ~TDataModuleInfosVariables();
    int Annee() const { return annee_; }
    int Mois() const { return mois_; }
    TMemDataSet& kbmMemTableVARIABLE_GEN() const { return *variablesGen_; }
    TMemDataSet& kbmMemTableVAR_CAISSE() const { return *variablesCaisse_; }
    TMemDataSet& kbmMemTableVAR_CONV_COMMUN() const { return *conventionCommun_; }
    TMemDataSet& kbmMemTableVAR_CONV_PERSO() const { return *conventionPerso_; }
    // The open dossier's own rows of the period (closed when the cache is off).
    TMemDataSet& kbmMemTableVARIABLE_DOSSIER() const { return *variablesDossier_; }
    // Loads the dossier's rows of the period from the base of the module's vintage, when a dossier
    // is open and that base is connected; closes them otherwise.
    void InfosActEnCache(bool B);
    // The fields the levels read on these datasets, found again after each load.
    struct Champs;
    const Champs& ChampsLus() const { return *champs_; }

private:
    int annee_, mois_;
    std::unique_ptr<TMemDataSet> variablesGen_, variablesCaisse_, conventionCommun_, conventionPerso_,
        variablesDossier_;
    std::unique_ptr<Champs> champs_;
};

class TModuleInfosVariables : public TCacheRubriquesPaie {
public:
    // Raises Exception when "CacheRUBRIQUE.ZUV" is missing from RepCommun or a cache file is not
    // in the expected format.
    TModuleInfosVariables();
    ~TModuleInfosVariables() override;

    void ChargerRubriques();
    // The agreement of every establishment that has one and the establishment and agreement of
    // every activity, read from the open dossier (emptied, and off, when no dossier is open).
    void ParamConvEnCache(bool B) override;
    // The dossier's rows of each period module, kept in memory (off when no dossier is open).
    void InfosActEnCache(bool B);
    bool ParamConvEstEnCache() const { return paramConvEnCache_; }
    bool VarDossierEstEnCache() const { return varDossierEnCache_; }
    // Establishment code -> agreement code.
    const QMap<QString, QString>& ListeInfosEta() const { return infosEta_; }
    // Activity code -> establishment code ";" agreement code.
    const QMap<QString, QString>& ListeInfosAct() const { return infosAct_; }

    TInfosVariable InfosRubrique(int CodeVar);
    // The rubrique's settings with the general values in force in the period (its month is the
    // payroll period number) and the commons' label.
    TInfosVariable InfosVariableGenerale(int CodeVar, int Millesime, int Periode);
    // The general level with the fund's values and the commons' fund-line label; EGestion for a
    // fund the firm does not have.
    TInfosVariable InfosVariableCaisse(int CodeVar, int Millesime, int Periode, const QString& TbCode);
    // The fund (or general) level with the agreement's values, agreement-wide then for the fund:
    // a firm agreement reads the firm's values only; a reference agreement reads the reference
    // values, but the firm's for a firm fund (code without "#"). EGestion for an unknown agreement.
    TInfosVariable InfosVariableConventionnelle(int CodeVar, int Millesime, int Periode,
                                                const QString& ParamConv, const QString& TbCode);
    // The agreement (or fund, or general) level of the establishment with, unless NiveauSuperieur,
    // the establishment's own row of the period laid over it (when VariablesNivEtab is null or
    // holds the code) and the dossier's label. The fund is the one of the dossier's fund lines;
    // an empty ParamConv is the establishment's. EGestion without an open dossier; only the code
    // and label when the vintage's base is not connected.
    TInfosVariable InfosVariableEtablissement(int CodeVar, int Millesime, int Periode,
                                              const QString& EtabCode, const QString& ParamConv,
                                              const QString& TbCode, const QStringList* VariablesNivEtab,
                                              bool NiveauSuperieur);
    // The establishment level of the activity's establishment with the activity's agreement, then,
    // unless NiveauSuperieur, the activity's own row (when VariablesNivAct is null or holds the code).
    TInfosVariable InfosVariableActivite(int CodeVar, int Millesime, int Periode, int Activite,
                                         const QStringList* VariablesNivEtab,
                                         const QStringList* VariablesNivAct, bool NiveauSuperieur);
    TInfosVariable InfosVariableActivite(int CodeVar, int Millesime, int Periode, int Activite) {
        return InfosVariableActivite(CodeVar, Millesime, Periode, Activite, nullptr, nullptr, false);
    }
    // The sums "0 + F3[r] ..." of the establishment's rubriques marked for the restored salary,
    // the non-assigned elements and the minimum base; computed again when the establishment
    // changes (or after ReinitialiserVariableFormule).
    QString RetournerFormuleSalaireRetablit(const QString& EtaCode);
    QString RetournerFormuleEltNonAffAbs(const QString& EtaCode);
    QString RetournerFormuleBaseMinCot(const QString& EtaCode);
    void ReinitialiserVariableFormule() override { etabCodeEnCours_.clear(); }
    void FermerDossier() override;
    // MEM_NUM of a memory of the reference commons (read on first use); empty when unknown.
    QString GetNumMemoire(const QString& NomMemoire);
    void RazMemoires() { memoires_.clear(); }
    // The period modules made so far, keyed "%2d%4d" of month and year.
    const std::map<QString, std::unique_ptr<TDataModuleInfosVariables>>& ListeDataModules() const {
        return modules_;
    }
    // Frees the period modules.
    void Init();
    bool TrouverRubrique(int RubCode);
    QString FormuleRubrique(int RubCode);
    TSAIVar SAIRubrique(int RubCode);
    QString ValeursFamille(const QString& Famille);
    bool EstPlanPaiePerso(const QString& PpCode) const;
    QString TrouverBDDPlanPaie(const QString& PpCode) const;

    bool EstRubriquePerso(int RubCode) override;
    QString LibelleRubrique(int RubCode) override;
    QString FamillesRubrique(int RubCode) override;
    bool RubriqueEstDansFamilles(int RubCode, const QString& Familles) override;
    QString ListeRubriquesFamilles(const QString& Familles) override;

    TMemDataSet& kbmMemTableRUBRIQUE() const { return *rubriques_; }
    TMemDataSet& KbmMemTableLigneRUBRIQUE() const { return *lignes_; }
    TMemDataSet& KbmMemTableFamilleRUBRIQUE() const { return *appartenances_; }
    // The payroll-plan lines (PP_CODE, RUB_CODE) valid in the vintage of the open dossier.
    TMemDataSet& KbmMemTableLignePlanPaie() const { return *lignesPlans_; }

private:
    TDataModuleInfosVariables& moduleCourant(int Annee, int Mois);

    void calculerFormules(const QString& EtaCode);
    // Steps shared by both dossier levels, the tables already pointed at the vintage's base.
    void niveauEtablissement(TInfosVariable& infos, int CodeVar, int Millesime, int Periode,
                             const QString& EtabCode, const QString& ParamConv,
                             const QStringList* VariablesNivEtab, bool NiveauSuperieur);
    // Finds the dossier row of (EtabCode, Activite, CodeVar) of the period and lays it over infos.
    void lireLigneDossier(TInfosVariable& infos, const QString& EtabCode, int Activite, int CodeVar,
                          int Millesime, int Periode);
    void chargerLignesPlans(int Millesime);
    // The activity's establishment and agreement from the dossier cache.
    const std::pair<QString, QString>& activiteEnCache(int Activite) const;

    struct Champs; // the rubriques' fields the levels read, found again after each load
    std::unique_ptr<Champs> champs_;
    // ListeInfosAct by activity number, for the activities whose code is a number's own text.
    std::unordered_map<int, std::pair<QString, QString>> activites_;
    QString etabCodeEnCours_, formuleSalaireRetablit_, formuleEltNonAffAbs_, formuleBaseMinCot_;
    QMap<QString, QString> memoires_, infosEta_, infosAct_;
    bool paramConvEnCache_ = false, varDossierEnCache_ = false;
    std::map<QString, std::unique_ptr<TDataModuleInfosVariables>> modules_;
    TDataModuleInfosVariables* moduleEC_ = nullptr;
    std::unique_ptr<TMemDataSet> rubriques_, lignes_, appartenances_, familles_, lignesPlans_;
    std::unique_ptr<TZuvTable> paramConvPerso_, paramConvCommun_, typeBordereau_;
    QStringList rubriquesPerso_, plansPerso_; // sorted
};
