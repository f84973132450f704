// The generated firm's payroll commons opened by the payroll data module, with a firm rubrique
// 100 and a reference rubrique 200, the plans 01 to 03, the temporary folder and the error log in
// the test's folder.
#pragma once
#include "payroll/U_MajPaie.h"

#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "tests/payroll/seqrub/FixtureSeqRub.h"
#include "tests/support/FixtureEtapesPaie.h"

using namespace Qt::StringLiterals;

class FixtureMajPaie : public FixtureEtapesPaie {
protected:
    void SetUp() override {
        FixtureEtapesPaie::SetUp();
        repTemporaire_ = RepTemporaire;
        RepTemporaire = dossier.fichier(u"tmp"_s);
        QDir().mkpath(RepTemporaire);
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), u"majpaie.rpt"_s, true));
        QStringList instructions{
            u"INSERT INTO RUBRIQUE (RUB_CODE, RUB_LIB) VALUES (100, 'Salaire')"_s,
            u"INSERT INTO PLAN_PAIE (PP_CODE) VALUES ('01')"_s,
            u"INSERT INTO PLAN_PAIE (PP_CODE) VALUES ('02')"_s,
            u"INSERT INTO PLAN_PAIE (PP_CODE) VALUES ('03')"_s,
        };
        TJetStore s(cPaie());
        for (const QString& sql : instructions)
            s.executer(sql);
        executer(cPaieCD(), {u"INSERT INTO RUBRIQUE (RUB_CODE, RUB_LIB) VALUES (200, 'Prime')"_s});
    }
    void TearDown() override {
        FermerFichierErreurs();
        RepTemporaire = repTemporaire_;
        FixtureEtapesPaie::TearDown();
    }

    // A change record from its line (version included).
    static TypeMajPaie enreg(const QString& ligne) {
        TypeMajPaie e;
        LireLigneMJP(ligne, 0, e);
        return e;
    }
    QStringList paie(const QString& sql) const { return lignes(cPaie(), sql); }
    static QString journal() { return AnsiVersUnicode(test::lireFichier(NomFichierErreurs())); }

private:
    QString repTemporaire_;
};
