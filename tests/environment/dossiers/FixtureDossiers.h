// A small firm for the dossier bases' tests: firm "1", the commons C_COMMUN.MDB with their DOSSIER
// rows opened as "DB_C_COMMUN", the accounting and payroll roots, and every setting and hook these
// units read restored afterwards.
#pragma once
#include "data/U_ZuvDAL.h"
#include "environment/D_BDDCompta.h"
#include "environment/U_BasesDossier.h"
#include "environment/U_InitBDD.h"
#include "foundation/U_Cryptage.h"
#include "tests/environment/communs/FixtureCommuns.h"
#include "tests/environment/compta/BaseDecrite.h"

// Three kinds of global state are borrowed here: the path and address settings, the management
// context and the dossier hooks. SetUp takes a copy of each before changing it, and TearDown
// closes the bases before writing the copies back.
class FixtureDossiers : public FixtureCommuns {
protected:
    void SetUp() override {
        FixtureCommuns::SetUp();
        // TearDown reads this list by position, from 0 for RepCommun to 4 for AdrSrvDossiers, so a
        // setting added here needs the same index there.
        sauvegarde = {RepCommun, RepCompta, RepPaie, AdrSrvDonnees, AdrSrvDossiers};
        contexte = ContexteGestion();
        crochets = CrochetsBasesDossier();
        RepCommun = dossier.fichier(QStringLiteral("Commun"));
        RepCompta = dossier.fichier(QStringLiteral("Compta"));
        RepPaie = dossier.fichier(QStringLiteral("Paie"));
        // creerCommuns writes its file straight into RepCommun, so the folder has to exist by
        // then. mkpath also succeeds on a folder that is already there.
        for (const QString& r : {RepCommun, RepCompta, RepPaie})
            QDir().mkpath(r);
        AdrSrvDonnees.clear();
        AdrSrvDossiers.clear();
        ContexteGestion().EnregCabinet.CAB_CODE = QStringLiteral("1");
        ContexteGestion().EnregDossier = {};
        // The dossier record as the common data module loads it.
        CrochetsBasesDossier().InitialiserDossier = [](const QString& cabinet, const QString& code) {
            // Only the two codes are written; the other fields keep the blank values given to
            // EnregDossier above, unless a test fills them.
            ContexteGestion().EnregDossier.CAB_CODE = cabinet;
            ContexteGestion().EnregDossier.DOS_CODE = code;
        };
        EnregistrerBasesDossier();
    }
    void TearDown() override {
        // Bases are closed while the settings still point to the test folders, and before the
        // parent fixture's own TearDown.
        LibererDataModuleBDDCompta();
        DataModuleBDDCommun().DatabaseC_COMMUN.Close();
        DefinirBaseDossierSurServeur({});
        DefinirNomSchemaBase({});
        CrochetsBasesDossier() = crochets;
        ContexteGestion() = contexte;
        RepCommun = sauvegarde[0];
        RepCompta = sauvegarde[1];
        RepPaie = sauvegarde[2];
        AdrSrvDonnees = sauvegarde[3];
        AdrSrvDossiers = sauvegarde[4];
        FixtureCommuns::TearDown();
    }

    // The commons with one DOSSIER row per (code, stored password, DOS_APPLI), opened as DB_C_COMMUN.
    TJetStore creerCommuns(const std::vector<std::array<QString, 3>>& dossiers) {
        TJetStore c = test::creerBaseDecrite(
            RepCommun + QStringLiteral("/C_COMMUN.MDB"), repBase + QStringLiteral("/DB_C_COMMUN.STRUCT"),
            {{QStringLiteral("VERSION"), {QStringLiteral("VER_NUM:INTEGER")}, {}},
             {QStringLiteral("DOSSIER"),
              {QStringLiteral("CAB_CODE:VARCHAR:10"), QStringLiteral("DOS_CODE:VARCHAR:10"),
               QStringLiteral("DOS_MDP:VARCHAR:41"), QStringLiteral("DOS_APPLI:VARCHAR:10"),
               QStringLiteral("DOS_MIGRE:BOOLEAN"), QStringLiteral("DOS_OBS:MEMO"), QStringLiteral("BQE_CODE:INTEGER")},
              {QStringLiteral("CAB_CODE"), QStringLiteral("DOS_CODE")}}});
        c.executer(QStringLiteral("INSERT INTO VERSION VALUES (100)"));
        // DOS_MDP receives the text exactly as given, so a test that wants an enciphered password
        // passes it through brouille first. DOS_OBS is not in the column list and stays unset.
        for (const auto& [code, mdp, applis] : dossiers)
            c.executer(QStringLiteral("INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, DOS_MDP, DOS_APPLI, DOS_MIGRE, BQE_CODE) "
                                      "VALUES ('1', ?, ?, ?, FALSE, 0)"),
                       {code, mdp, applis});
        // The shared connection is opened once the rows are in. The returned store lets the test
        // query or change the same file afterwards.
        InitBDD(&DataModuleBDDCommun().DatabaseC_COMMUN, RepCommun + QStringLiteral("/C_COMMUN.MDB"), false);
        return c;
    }
    static QString brouille(const QString& mdp) { return CrypterMotDePasse(mdp, CleMotDePasse()); }

    QStringList sauvegarde;
    TContexteGestion contexte;
    TCrochetsBasesDossier crochets;
};
