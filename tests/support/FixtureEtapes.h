// A firm for the coded upgrade steps' tests, layered on the generated firm of the environment's
// fixtures: commons, accounting commons and DB_TEMP open for ADMIN, one dossier whose D_COMPTA and
// D_REVISION the accounting and review modules open on request, payroll vintages of that dossier
// in the payroll folder, and a harness that runs a registered step by name on a base as the
// upgrade engine does (its DAO database for a TExecuterDB step).
#pragma once
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/miseajour/U_ExecuterDB.h"
#include "environment/miseajour/U_MAJBase.h"
#include "foundation/U_Executer.h"
#include "platform/Chemins.h"
#include "tests/environment/donnees/applis/FixtureApplis.h"

#include <QtCore/QDir>

class FixtureEtapes : public FixtureApplis {
protected:
    void SetUp() override {
        FixtureApplis::SetUp();
        repPaie = RepPaie;
        RepPaie = dossier.fichier(QStringLiteral("cabinet/Paie"));
        repDossierPaie = JoindreChemin(RepPaie, NomRepertoireDossier(cabinet.codeCabinet, codeDossier()));
        QDir().mkpath(repDossierPaie);
    }
    void TearDown() override {
        RepPaie = repPaie;
        FixtureApplis::TearDown();
    }

    QString codeDossier() const { return cabinet.codesDossiers.first(); }
    QString baseDossier(const QString& nom) const { return TrouverFichierSansCasse(repertoireDossier(), nom); }
    // The dossier's payroll base of a vintage, created with the given statements.
    QString creerBasePaie(int millesime, const QStringList& instructions) {
        const QString chemin = repDossierPaie + QStringLiteral("/D_PAIE%1.MDB").arg(millesime);
        TJetStore s = TJetStore::creer(chemin);
        for (const QString& sql : instructions)
            s.executer(sql);
        return chemin;
    }
    // The review base of the dossier opened as DB_D_REVISION.
    void ouvrirDossierRevision() { DataModuleBDDGuideRev().OuvrirDossier(); }

    // Runs the step registered under that name on a base, as an "EXE=" line does (the step's
    // exception passes on); false when the name is not registered.
    bool executerEtape(const QString& nom, const QString& base, const QString& motDePasse = QString()) {
        std::unique_ptr<TExecuter> etape = CreerExecuter(nom);
        if (!etape)
            return false;
        std::unique_ptr<TBaseDAO> dao;
        if (auto* db = dynamic_cast<TExecuterDB*>(etape.get())) {
            dao = OuvrirBaseDAO(base, motDePasse);
            db->DB = dao.get();
            db->DBMdp = motDePasse;
            db->Donnees = cabinet.repBase + QStringLiteral("/donnees.ver");
        }
        etape->Param = base;
        etape->Executer();
        return true;
    }

    QString repPaie, repDossierPaie;
};
