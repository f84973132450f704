/*
 * Plugs the payroll library into the layers below it: registration fills their hook structures
 * with functions, so that those layers can open, close and query payroll without depending on it.
 * The lambdas capture nothing and reach the data module only when they are called, so registering
 * does not itself call the module. Closing and reading the vintage test first that the module
 * exists; opening and setting the vintage go straight to it.
 */
#include "payroll/U_EnregistrementPaie.h"
#include "payroll/D_BDDInfosVariables.h"
#include "payroll/D_BDDPaie.h"
#include "payroll/U_CaissesPaie.h"
#include "payroll/U_GestJourFerie.h"
#include "payroll/U_GestionDsn.h"
#include "payroll/U_MajPaie.h"
#include "payroll/U_Paie.h"
#include "payroll/U_PeriodesDePaie.h"
#include "payroll/U_ServicesPaie.h"

#include "data/U_ZuvTable.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "environment/ouverture/U_BasesDossier.h"

QString TitrePaie() {
    // The creation test comes first, so asking for the caption does not reach for a module that
    // has not been created.
    if (!DataModuleBDDPaieCree() || !DataModuleBDDPaie().DatabaseC_PAIE.Connected())
        return QString();
    TDataModuleBDDPaie& m = DataModuleBDDPaie();
    QString titre = QStringLiteral(" - Millésime %1 en Euros").arg(m.Millesime());
    TZuvTable* p = m.TablePARAMETRE();
    // PAR_CLOTURE is read only from an open table that has a row; otherwise the caption stops at
    // the vintage.
    if (m.DatabaseD_PAIE.Connected() && p->Active() && !p->IsEmpty() &&
        p->FieldByName(QStringLiteral("PAR_CLOTURE"))->AsBoolean())
        titre += QStringLiteral(" (millésime clôturé)");
    return titre;
}

void EnregistrerPaie() {
    TCrochetsBasesDossier& dossier = CrochetsBasesDossier();
    dossier.OuvrirDossierPaie = [](const QString& code, bool script, bool verifier) {
        return DataModuleBDDPaie().OuvrirDossier(code, script, false, verifier);
    };
    dossier.FermerDossierPaie = [] {
        if (DataModuleBDDPaieCree())
            DataModuleBDDPaie().FermerDossier();
    };
    // 0 stands for no vintage while the module does not exist.
    dossier.MillesimePaie = [] { return DataModuleBDDPaieCree() ? DataModuleBDDPaie().Millesime() : 0; };
    dossier.DernierMillesimePaie = &DernierMillesimePaie;
    dossier.AnneeSociale = &TPeriodesDePaie::AnneeSociale;
    dossier.DefinirMillesimePaie = [](int millesime) { DataModuleBDDPaie().SetMillesime(millesime); };
    dossier.BornesPeriodePaie = [](int periode) { return BornesPeriodePaie(periode); };
    CrochetsOuvertureCommuns().OuvrirCommunsPaie = [](TAttente& attente) {
        DataModuleBDDPaie().OuvrirCommun(&attente);
    };
    CrochetsGestion().TitrePaie = &TitrePaie;
    TCrochetsPaie& paie = CrochetsPaie();
    // Each call builds a new calendar, which the caller owns through the unique_ptr.
    paie.CreerGestJourFerie = []() -> std::unique_ptr<TCalendrierJoursFeries> {
        return std::make_unique<TGestJourFerie>();
    };
    paie.SynchroniserCaisses = &SynchroniserCaisses;
    paie.CopierBordereauDossier = &CopierBordereauDossier;
    paie.VersionCaisseReference = []() -> std::optional<int> { return VersionCaisseReference(); };
    paie.AjouterNouvellesLignesCaisse = &AjouterNouvellesLignesCaisse;
    paie.MettreAJourReferences = [](bool AvecRapport) {
        TMajPaie maj;
        maj.MettreAJour(AvecRapport);
    };
    paie.LibererObjetComDsn = &TGestionDsn::LibererObjetComDsn;
    paie.CreerModuleInfosVariables = []() -> std::unique_ptr<TCacheRubriquesPaie> {
        return std::make_unique<TModuleInfosVariables>();
    };
}
