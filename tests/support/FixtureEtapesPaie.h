// The steps' firm with its payroll: the generated commons C_PAIECD and C_PAIE opened by the
// payroll data module under "DB_C_PAIECD" and "DB_C_PAIE", and the first dossier's payroll bases
// of two vintages (the fixture's choice, 2013 and 2014 unless a test asks for others), with
// helpers to shape and read those bases through the Jet store.
#pragma once
#include "foundation/fenetres/F_Attente.h"
#include "payroll/D_BDDPaie.h"
#include "platform/jet/JetStore.h"
#include "tests/support/FixtureEtapes.h"
#include "tests/support/LignesJet.h"

#include <initializer_list>

class FixtureEtapesPaie : public FixtureEtapes {
protected:
    explicit FixtureEtapesPaie(QList<int> millesimes = {2013, 2014}) {
        millesimesPaie = std::move(millesimes);
    }

    void SetUp() override {
        FixtureEtapes::SetUp();
        TAttente attente;
        DataModuleBDDPaie().OuvrirCommun(&attente);
    }
    void TearDown() override {
        LibererDataModuleBDDPaie();
        FixtureEtapes::TearDown();
    }

    QString cPaie() const { return TrouverFichierSansCasse(cabinet.repCommun, QStringLiteral("C_PAIE.MDB")); }
    QString cPaieCD() const {
        return TrouverFichierSansCasse(cabinet.repCommun, QStringLiteral("C_PAIECD.MDB"));
    }
    // The generated payroll base of the first dossier for a vintage.
    QString basePaie(int millesime) const {
        return JoindreChemin(cabinet.repPaie, NomRepertoireDossier(cabinet.codeCabinet, codeDossier())) +
               QStringLiteral("/D_PAIE%1.MDB").arg(millesime);
    }

    // Statements run on a base through the Jet store (the data module's own connection, if any,
    // sees them at its next read).
    static void executer(const QString& base, std::initializer_list<QString> instructions) {
        TJetStore s(base);
        for (const QString& sql : instructions)
            s.executer(sql);
    }
    // The rows of a query, each as its values joined by "|" (NULL as "<nul>").
    static QStringList lignes(const QString& base, const QString& sql) { return test::LignesJet(base, sql); }
};
