#include "accounting/U_EnregistrementCompta.h"

#include "accounting/accounts/F_ModifCompte.h"
#include "accounting/accounts/U_EditCompteRegles.h"
#include "accounting/accounts/U_SauvegardeCompte.h"
#include "accounting/copieweb/U_EcrituresWeb.h"
#include "accounting/copieweb/U_RattrapageWeb.h"
#include "accounting/entries/U_CreationTableBalArcEcritures.h"
#include "accounting/entries/U_GenEcr.h"
#include "accounting/entries/analytique/F_SaisieAna.h"
#include "accounting/entries/web/U_IntegrationDonneesWeb.h"
#include "accounting/fiscal/U_RecupDetail.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/donnees/U_CrochetsCopieWeb.h"
#include "environment/gestion/U_UtilsGestion.h"

void EnregistrerComptabilite() {
    // The themed dossier caption shows the review date of the open dossier.
    CrochetsGestion().DateRevision = &ObtenirDateRevision;
    // The accounting data module rebuilds BALANCE with the entries' balance engine.
    DefinirCreationTableBalArc(&CreerMoteurBalanceEcritures);
    // The data module's web integration (and the opening of a published dossier) runs the
    // integration of the data entered on the web.
    DefinirIntegrationDonneesWeb(&IntegrerDonneesWeb);
    // The writer of the dossier's web copy: a road's send levels its own items inside its web
    // transaction, and what the web copy missed is caught up at the opening of the dossier and
    // before the next road's web statements; the accounting data module reaches it at a published
    // dossier's opening and when it closes the web copy.
    EnregistrerCopieWeb();
    // The data module's own writes that the web copy follows, made outside the writer's roads (a
    // balance updated, the publication flag set, by a caller of the module), go through a road of
    // the writer of their own.
    CrochetsCopieWeb().Route = &RouteDuModuleCompta;
    // The fillers of tax-form detail files, created by class name, and the generic form of the
    // statement models' grouping codes that the plaquette module looks groupings up by.
    EnregistrerRecuperationsDetail();
    // The entry engine opens the analytic entry window on a line that has no automatic key.
    CrochetsSaisieEcriture().SaisieAnalytique = &SaisieAnalytiqueLigne;
    // The entries copy an account the dossier's web copy lacks with the account module's insert.
    CrochetsSaisieEcriture().AjouterCompteWeb = &AjouterCompteWeb;
    // A typed account that does not exist is created in the account window.
    CreationCompte() = [](TZuvTable& TableCompte, QWidget* CentrerSurForm, QString& CptCode) {
        TModifCompte modif;
        modif.TableCompte = &TableCompte;
        modif.CentrerSurForm = CentrerSurForm;
        const bool ok = modif.Executer();
        if (ok)
            CptCode = modif.CptCode;
        return ok;
    };
}
