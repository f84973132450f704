// A generated firm with the payroll bases (commons C_PAIECD and C_PAIE, dossier 0001's vintages),
// its commons opened for the applications asked, and the payroll module, its hooks and the
// upgrade notice restored afterwards; the payroll registration made as the start-up makes it. `journalAppels`
// records the payroll hooks' calls in order.
#pragma once
#include "payroll/D_BDDPaie.h"
#include "payroll/U_EnregistrementPaie.h"
#include "payroll/U_ServicesPaie.h"

#include "data/U_ZuvTable.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "environment/miseajour/U_GardeMiseAJour.h"
#include "tests/environment/ouverture/dossiers/FixtureDossiers.h"
#include "tests/support/GardeCrochets.h"

class FixturePaie : public FixtureDossiers {
protected:
    void SetUp() override {
        FixtureDossiers::SetUp();
        EnregistrerPaie();
        // The local copies of the reference commons go to this test's own folder.
        qputenv("APPDATA", dossier.fichier(QStringLiteral("appdata")).toUtf8());
        DefinirAvisMajEnCours([this](const QString& utilisateur) { avis << utilisateur; });
    }
    void TearDown() override {
        LibererDataModuleBDDPaie();
        DefinirAvisMajEnCours({});
        qunsetenv("APPDATA");
        FixtureDossiers::TearDown();
    }

    // The firm with dossiers 0001 (and 0002...) holding the vintages, commons opened for `applis`;
    // with the generator's payroll working data when `donneesPaie`; under the generator's firm code
    // unless `codeCabinet` is given.
    void ouvrirCabinetPaie(const QList<int>& millesimes, TAppli applis = aPaie, int nbDossiers = 1,
                           bool donneesPaie = false, const QString& codeCabinet = QString()) {
        generateur::TOptionsCabinet options;
        options.racine = dossier.fichier(QStringLiteral("cabinet"));
        options.nbDossiers = nbDossiers;
        options.referencesParColonne = 0;
        options.documentsNonReferences = 0;
        options.anomalies = false;
        options.millesimesPaie = millesimes;
        options.donneesPaie = donneesPaie;
        if (!codeCabinet.isEmpty())
            options.codeCabinet = codeCabinet;
        cabinet = generateur::GenererCabinet(options);
        test::ParametrerCabinetGenere(cabinet);
        test::OuvrirCommunsGeneres(cabinet, applis);
    }
    QString repPaieDossier(const QString& code = QStringLiteral("0001")) const {
        return cabinet.repPaie + u'/' + NomRepertoireDossier(cabinet.codeCabinet, code);
    }
    QString baseMillesime(int annee, const QString& code = QStringLiteral("0001")) const {
        return repPaieDossier(code) + QStringLiteral("/D_PAIE%1.MDB").arg(annee);
    }
    QString cPaie() const { return cabinet.repCommun + QStringLiteral("/C_PAIE.MDB"); }
    QString cPaieCD() const { return cabinet.repCommun + QStringLiteral("/C_PAIECD.MDB"); }

    // Payroll commons, then the dossier for the vintage.
    bool ouvrirDossierPaie(int millesime, const QString& code = QStringLiteral("0001")) {
        TDataModuleBDDPaie& m = DataModuleBDDPaie();
        if (!m.DatabaseC_PAIE.Connected()) {
            TAttente attente;
            m.OuvrirCommun(&attente);
        }
        m.SetMillesime(millesime);
        return m.OuvrirDossier(code);
    }

    // Hooks that write their calls into journalAppels.
    void enregistrerCrochetsTraces(std::optional<int> versionCaisse = std::nullopt) {
        TCrochetsPaie& c = CrochetsPaie();
        c.SynchroniserCaisses = [this] { journalAppels << QStringLiteral("SynchroniserCaisses"); };
        c.MettreAJourReferences = [this](bool rapport) {
            journalAppels << QStringLiteral("MettreAJourReferences(%1)").arg(rapport ? 1 : 0);
        };
        c.CopierBordereauDossier = [this](const QString& b) {
            journalAppels << QStringLiteral("CopierBordereauDossier ") + b;
        };
        c.VersionCaisseReference = [this, versionCaisse] {
            journalAppels << QStringLiteral("VersionCaisseReference");
            return versionCaisse;
        };
        c.AjouterNouvellesLignesCaisse = [this] {
            journalAppels << QStringLiteral("AjouterNouvellesLignesCaisse");
        };
        c.LibererObjetComDsn = [this] { journalAppels << QStringLiteral("LibererObjetComDsn"); };
        struct Calendrier : TCalendrierJoursFeries {
            QStringList* journal;
            explicit Calendrier(QStringList* j) : journal(j) {}
            void ChargerListeDossier() override { *journal << QStringLiteral("ChargerListeDossier"); }
            void DechargerListeDossier() override { *journal << QStringLiteral("DechargerListeDossier"); }
        };
        c.CreerGestJourFerie = [this] {
            journalAppels << QStringLiteral("CreerGestJourFerie");
            return std::make_unique<Calendrier>(&journalAppels);
        };
    }

    test::GardeCrochets<TCrochetsPaie> crochetsPaie{CrochetsPaie()};
    test::GardeCrochets<TCrochetsOuvertureCommuns> crochetsCommuns{CrochetsOuvertureCommuns()};
    test::GardeCrochets<TCrochetsGestion> crochetsGestion{CrochetsGestion()};
    QStringList avis, journalAppels;
};
