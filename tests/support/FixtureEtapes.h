// A firm for the coded upgrade steps' tests, layered on the generated firm of the environment's
// fixtures: commons, accounting commons and DB_TEMP open for ADMIN, one dossier whose D_COMPTA and
// D_REVISION the accounting and review modules open on request, payroll vintages of that dossier
// in the payroll folder, and a harness that runs a registered step by name on a base through the
// upgrade engine, as the line of a version block (or alone, for the step's own function).
#pragma once
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/miseajour/U_ExecuterDB.h"
#include "environment/miseajour/U_MAJBase.h"
#include "foundation/noyau/U_Executer.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Chemins.h"
#include "platform/CodePages.h"
#include "platform/jet/JetStore.h"
#include "tests/environment/donnees/applis/FixtureApplis.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <gtest/gtest.h>

#include <optional>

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
    QString baseDossier(const QString& nom) const {
        return TrouverFichierSansCasse(repertoireDossier(), nom);
    }
    // The dossier's payroll base of a vintage, made empty from the firm's description, then the
    // given statements run on it.
    QString creerBasePaie(int millesime, const QStringList& instructions) {
        const QString chemin = repDossierPaie + QStringLiteral("/D_PAIE%1.MDB").arg(millesime);
        TJetStore s = test::creerBaseFamille(QStringLiteral("D_PAIE"), chemin);
        for (const QString& sql : instructions)
            s.executer(sql);
        return chemin;
    }
    // The review base of the dossier opened as DB_D_REVISION.
    void ouvrirDossierRevision() { DataModuleBDDGuideRev().OuvrirDossier(); }

    // Runs the step registered under that name on a base as an upgrade does: the line
    // "EXE=<nom>" of a version block of the base's script, run by the upgrade engine (see
    // executerEtapeParMiseAJour); false when the name is not registered.
    bool executerEtape(const QString& nom, const QString& base, const QString& motDePasse = QString()) {
        if (!ClassesExecuter().Existe(nom))
            return false;
        executerEtapeParMiseAJour(nom, base, motDePasse);
        return true;
    }

    // The step called alone, outside any upgrade, as the engine would create it (its DAO database
    // for a TExecuterDB step; the step's exception passes on as it is). For the tests about the
    // step's own function that the engine's road hides: the exact type of its exception, a base
    // that does not exist, the script the step reads itself.
    bool executerEtapeSeule(const QString& nom, const QString& base, const QString& motDePasse = QString()) {
        std::unique_ptr<TExecuter> etape = CreerExecuter(nom);
        if (!etape)
            return false;
        std::unique_ptr<TBaseDAO> dao;
        if (auto* db = dynamic_cast<TExecuterDB*>(etape.get())) {
            // The engine closes its DAO database around a compaction step.
            const QString maj = nom.toUpper();
            if (maj != u"TCOMPACTERDATABASE" && maj != u"TMAJCOMPACTERBASE")
                dao = OuvrirBaseDAO(base, motDePasse);
            db->DB = dao.get();
            db->DBMdp = motDePasse;
            db->Donnees = cabinet.repBase + QStringLiteral("/donnees.ver");
        }
        etape->Param = base;
        etape->Executer();
        return true;
    }

    // The step as the line "EXE=<nom>" of the block after the base's version (every generated base
    // holds VERSION): the base must reach that version, a second upgrade must find nothing
    // to do, and the step's failure, which the engine logs and passes over, is raised here again
    // from its log line.
    void executerEtapeParMiseAJour(const QString& nom, const QString& base, const QString& motDePasse) {
        const QFileInfo info(base);
        const QString nomBase = info.completeBaseName().toUpper();
        int version = 0;
        {
            TJetStore s(base, motDePasse);
            version = s.requete(QStringLiteral("SELECT MAX(VER_NUM) FROM VERSION"))
                          .lignes.value(0)
                          .value(0)
                          .toInt();
        }
        const QString script =
            RepertoireBase() + QStringLiteral("/DB_") + SectionMiseAJour(nomBase) + QStringLiteral(".ver");
        const QString scriptGarde = script + QStringLiteral(".garde");
        const bool scriptExistant = QFile::rename(script, scriptGarde);
        const auto remise = qScopeGuard([&] {
            QFile::remove(script);
            if (scriptExistant)
                QFile::rename(scriptGarde, script);
        });
        {
            QFile f(script);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QStringLiteral("%1=%2\r\n#%2\r\nEXE=%3\r\n")
                        .arg(SectionMiseAJour(nomBase))
                        .arg(version + 1)
                        .arg(nom)
                        .toLatin1());
        }
        const qint64 debutJournal = QFileInfo(NomFichierErreurs()).size();
        // A step that cannot run stops the upgrade, which shows it once (and logs it): answered
        // here unless the test receives the boxes itself.
        TGestionnaireMessages boitesDuTest = DefinirGestionnaireMessages(nullptr);
        const bool boitesRecues = bool(boitesDuTest);
        DefinirGestionnaireMessages(std::move(boitesDuTest));
        std::optional<TInterceptionMessages> arret;
        if (!boitesRecues)
            arret.emplace(mrOk);
        auto miseAJour = [&](int courante) {
            TMiseAJourBase maj;
            maj.Emplacement = EmplacementBase(info.absoluteFilePath());
            maj.Donnees = cabinet.repBase + QStringLiteral("/donnees.ver");
            maj.Mdp = motDePasse;
            maj.CurrVer = courante;
            return maj.Executer();
        };
        const TResultatMiseAJour resultat = miseAJour(version);
        QString journal;
        if (QFile f(NomFichierErreurs());
            f.open(QIODevice::ReadOnly) && f.seek(qMax<qint64>(debutJournal, 0)))
            journal = AnsiVersUnicode(f.readAll());
        const QString fin = QStringLiteral(" -> EXE=") + nom;
        const QString entete = QStringLiteral("Mise à jour de la base (%1), version %2 : ")
                                   .arg(nomBase.toLower())
                                   .arg(version + 1);
        for (const QString& ligne : journal.split(QRegularExpression(QStringLiteral("[\r\n]+")))) {
            const qsizetype debut = ligne.indexOf(entete);
            if (debut >= 0 && ligne.endsWith(fin))
                throw EGestion(ligne.mid(debut + entete.size()).chopped(fin.size()));
        }
        ASSERT_EQ(resultat, TResultatMiseAJour::Effectuee)
            << nom.toStdString() << " " << journal.toStdString();
        ASSERT_EQ(TJetStore(base, motDePasse)
                      .requete(QStringLiteral("SELECT MAX(VER_NUM) FROM VERSION"))
                      .lignes.value(0)
                      .value(0)
                      .toInt(),
                  version + 1);
        // A workstation that read the old version finds the block done: the step does not run again.
        ASSERT_EQ(miseAJour(version), TResultatMiseAJour::AJour);
    }

    QString repPaie, repDossierPaie;
};
