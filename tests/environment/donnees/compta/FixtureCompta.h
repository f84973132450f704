// A firm for the accounting data module's tests: the accounting commons C_COMPTA.MDB (cycles,
// account roots, firm parameters) and, on demand, the dossier D1 with its D_COMPTA.MDB.
#pragma once
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/U_UtilsDivers.h"
#include "platform/DateJour.h"
#include "tests/environment/donnees/communs/FixtureCommuns.h"
#include "tests/environment/donnees/compta/BaseDecrite.h"

#include <QtCore/QDate>

inline double jour(int a, int m, int j) { return DateEnJour(QDate(a, m, j)); }

class BDDCompta : public FixtureCommuns {
protected:
    void SetUp() override {
        FixtureCommuns::SetUp();
        repCommun = RepCommun;
        repCompta = RepCompta;
        contexte = ContexteGestion();
        RepCommun = dossier.fichier(QStringLiteral("Commun"));
        RepCompta = dossier.fichier(QStringLiteral("Compta"));
        QDir().mkpath(RepCommun);
        // Most cases open the dossier without the commons, as the autonomous upgrade does.
        AjouterParametre(QStringLiteral("/MAJ_AUTONOME"));
        ContexteGestion().EnregCabinet.CAB_CODE = QStringLiteral("C");
        ContexteGestion().EnregDossier.DOS_CODE = QStringLiteral("D1");
        ContexteGestion().EnregDossier.DOS_DEB_EX0 = jour(2021, 1, 1);
        ContexteGestion().EnregDossier.DOS_FIN_EX0 = jour(2021, 12, 31);
        TJetStore c = test::creerBaseDecrite(
            RepCommun + QStringLiteral("/C_COMPTA.MDB"), repBase + QStringLiteral("/DB_C_COMPTA.STRUCT"),
            {{QStringLiteral("VERSION"), {QStringLiteral("VER_NUM:INTEGER")}, {}},
             {QStringLiteral("CYCLE"), {QStringLiteral("CYC_CODE:VARCHAR:1"), QStringLiteral("CYC_AUTRES:BOOLEAN")},
              {QStringLiteral("CYC_CODE")}},
             {QStringLiteral("RACINE_CYCLE"), {QStringLiteral("RC_RACINE:VARCHAR:10"), QStringLiteral("CYC_CODE:VARCHAR:1")},
              {QStringLiteral("RC_RACINE")}, {QStringLiteral("RAC_CODE=RC_RACINE"), QStringLiteral("IDX_CYC=CYC_CODE")}},
             {QStringLiteral("CYCLE_ORI"), {QStringLiteral("ORI_CODE:INTEGER"), QStringLiteral("CYC_CODE:VARCHAR:1")},
              {QStringLiteral("ORI_CODE"), QStringLiteral("CYC_CODE")}},
             {QStringLiteral("PARAMETRAGE"), {QStringLiteral("PRM_CODE:AUTOINC"), QStringLiteral("PAR_VER_CYCLE:INTEGER")},
              {QStringLiteral("PRM_CODE")}},
             {QStringLiteral("CABINET_PARAMETRE"), {QStringLiteral("CAB_CODE:VARCHAR:1"), QStringLiteral("CAB_LA0:VARCHAR:10"),
               QStringLiteral("ARBOGED_ID_AC:INTEGER"), QStringLiteral("ARBOGED_ID_VE:INTEGER")},
              {QStringLiteral("CAB_CODE")}}});
        for (const char* sql : {
                 "INSERT INTO VERSION (VER_NUM) VALUES (100)",
                 "INSERT INTO CYCLE VALUES ('A', FALSE)",
                 "INSERT INTO CYCLE VALUES ('B', TRUE)",
                 "INSERT INTO CABINET_PARAMETRE VALUES ('Z', 'autre', 3, 4)",
             })
            c.executer(QString::fromLatin1(sql));
    }
    void TearDown() override {
        LibererDataModuleBDDCompta();
        RepCommun = repCommun;
        RepCompta = repCompta;
        ContexteGestion() = contexte;
        AffichageSansCentimes = false;
        FixtureCommuns::TearDown();
    }
    static QStringList cols(std::initializer_list<const char*> l) {
        QStringList r;
        for (const char* c : l)
            r << QString::fromLatin1(c);
        return r;
    }
    // The dossier D1 of firm C, with its parameter rows.
    TJetStore creerDossier(const QStringList& parametres) {
        const QString rep = RepCompta + QStringLiteral("/CD1");
        QDir().mkpath(rep);
        auto tab = [&](const char* nom, std::initializer_list<const char*> c, std::initializer_list<const char*> cle,
                       std::initializer_list<const char*> index = {}) {
            return test::TableDecrite{QString::fromLatin1(nom), cols(c), cols(cle), cols(index)};
        };
        QStringList fins;
        for (int i = 1; i <= 9; ++i)
            fins << QStringLiteral("PAR_FIN_EX%1:DATETIME").arg(i) << QStringLiteral("PAR_DEB_EX%1:DATETIME").arg(i)
                 << QStringLiteral("PAR_MON_EX%1:VARCHAR:1").arg(i);
        test::TableDecrite parametre{
            QStringLiteral("PARAMETRE_COMPTA"),
            cols({"PAR_CODE:INTEGER", "PAR_REV_DATE:DATETIME", "PAR_RETIRER_CTS:BOOLEAN", "PAR_CABDOS:VARCHAR:20",
                  "PAR_NIV_ANA:INTEGER", "PAR_INIT_ECR_SIMU:BOOLEAN", "PAR_VER_CYCLE:INTEGER",
                  "PAR_MODE_PUBLICATION_TESSALD:INTEGER", "PAR_RECALCULER_BALANCE:VARCHAR:1"}) +
                fins,
            {QStringLiteral("PAR_CODE")}};
        TJetStore d = test::creerBaseDecrite(
            rep + QStringLiteral("/D_COMPTA.MDB"), repBase + QStringLiteral("/DB_D_COMPTA.STRUCT"),
            {tab("VERSION", {"VER_NUM:INTEGER"}, {}), parametre,
             tab("PARAMETRE_SAISIE", {"PS_CODE:AUTOINC", "PS_X:VARCHAR:5"}, {"PS_CODE"}),
             tab("COMPTE", {"CPT_CODE:VARCHAR:13", "CPT_COL:BOOLEAN", "CPT_ACT:VARCHAR:1"}, {"CPT_CODE"}),
             tab("BALANCE",
                 {"CPT_CODE:VARCHAR:13", "CPT_CATEG:VARCHAR:1", "CYC_CODE:VARCHAR:1", "BAL_DEB_N:FLOAT", "BAL_CRE_N:FLOAT",
                  "BAL_DEB_NP1:FLOAT", "BAL_CRE_NP1:FLOAT", "BAL_DEB_N_REV:FLOAT", "BAL_CRE_N_REV:FLOAT",
                  "BAL_DEB_NP1_REV:FLOAT", "BAL_CRE_NP1_REV:FLOAT", "BAL_REV:VARCHAR:1", "COL_CODE_REV:VARCHAR:10",
                  "COL_CODE_SUP:VARCHAR:10", "BAL_REV_NP1:VARCHAR:1", "COL_CODE_REV_NP1:VARCHAR:10",
                  "COL_CODE_SUP_NP1:VARCHAR:10"},
                 {"CPT_CODE"}),
             tab("ARCHIVAGE", {"ARC_MOIS:SMALLINT", "ARC_ANNEE:SMALLINT", "CPT_CODE:VARCHAR:13", "ARC_DEB_CUM:FLOAT",
                  "ARC_CRE_CUM:FLOAT"},
                 {"ARC_MOIS", "ARC_ANNEE", "CPT_CODE"}, {"MOIS_ANNEE_CPT=ARC_MOIS;ARC_ANNEE;CPT_CODE"}),
             tab("COMPTE_DEREVISE", {"CPT_CODE:VARCHAR:13", "CD_N:BOOLEAN", "CD_NP1:BOOLEAN"}, {"CPT_CODE"}),
             tab("SEMAPHORE", {"SE_CODE:VARCHAR:50", "SE_VAL:VARCHAR:50"}, {"SE_CODE"}),
             tab("UTILISATEUR", {"UTI_CODE:VARCHAR:100", "UTI_DATE_HEURE:DATETIME"}, {}),
             tab("HISTO_LIGNE_ECRITURE", {"HLE_ID:INTEGER", "CPT_CODE:VARCHAR:13"}, {"HLE_ID"}),
             tab("ARCHIVAGE_NOTES", {"AN_ID:INTEGER"}, {"AN_ID"}), tab("NOTES_CYCLE", {"NC_ID:INTEGER"}, {"NC_ID"}),
             tab("TVA", {"TVA_CODE:INTEGER"}, {"TVA_CODE"}), tab("NOTES_TIERS", {"NT_ID:INTEGER"}, {"NT_ID"}),
             tab("EXTRA_COMPTABLE", {"EC_CODE:VARCHAR:32"}, {"EC_CODE"}),
             tab("JOURNAL", {"JNL_CODE:VARCHAR:4", "JNL_NATURE:INTEGER", "ARBOGED_ID:INTEGER", "JNL_DER_MOIS:SMALLINT",
                              "JNL_DER_ANNEE:SMALLINT", "JNL_DATE_BLOQ:DATETIME"},
                 {"JNL_CODE"}),
             tab("ECRITURE", {"ECR_CODE:INTEGER", "ECR_REF:VARCHAR:20"}, {"ECR_CODE"}),
             tab("SECTION_ANA", {"N1:VARCHAR:5", "N2:VARCHAR:5", "N3:VARCHAR:5"}, {"N1", "N2", "N3"},
                 {"N1_N2_N3=N1;N2;N3"}),
             tab("SECTION_ANA_REV", {"N1:VARCHAR:5", "N2:VARCHAR:5", "N3:VARCHAR:5"}, {"N1", "N2", "N3"},
                 {"N1_N2_N3=N1;N2;N3"}),
             tab("LIGNE_ECRITURE", {"ECR_CODE:INTEGER", "LE_ORDRE:INTEGER", "CPT_CODE:VARCHAR:13"},
                 {"ECR_CODE", "LE_ORDRE"})});
        QStringList sql = {QStringLiteral("INSERT INTO VERSION (VER_NUM) VALUES (100)")};
        sql << QStringLiteral("INSERT INTO COMPTE VALUES ('401', FALSE, 'N')")
            << QStringLiteral("INSERT INTO COMPTE VALUES ('512', FALSE, 'N')")
            << QStringLiteral("INSERT INTO COMPTE VALUES ('40', TRUE, 'N')");
        sql << parametres;
        for (const QString& s : sql)
            d.executer(s);
        return d;
    }

    QString repCommun, repCompta;
    TContexteGestion contexte;
};
