// A firm for the accounting data module's tests: the accounting commons C_COMPTA.MDB (cycles,
// account roots, firm parameters) and, on demand, the dossier D1 with its D_COMPTA.MDB.
#pragma once
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/DateJour.h"
#include "tests/environment/donnees/communs/FixtureCommuns.h"
#include "tests/support/BasesFamilles.h"

#include <QtCore/QDate>

inline double jour(int a, int m, int j) {
    return DateEnJour(QDate(a, m, j));
}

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
        TJetStore c = test::creerBaseFamille(QStringLiteral("C_COMPTA"),
                                             RepCommun + QStringLiteral("/C_COMPTA.MDB"), repBase);
        for (const char* sql : {
                 "INSERT INTO VERSION (VER_NUM) VALUES (100)",
                 "INSERT INTO CYCLE (CYC_CODE, CYC_AUTRES) VALUES ('A', FALSE)",
                 "INSERT INTO CYCLE (CYC_CODE, CYC_AUTRES) VALUES ('B', TRUE)",
                 "INSERT INTO CABINET_PARAMETRE (CAB_CODE, CAB_LA0, ARBOGED_ID_AC, ARBOGED_ID_VE) VALUES "
                 "('Z', 'autre', 3, 4)",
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
    // The row of an inactive account of the dossier.
    static QString compte(const QString& code, bool collectif = false) {
        return QStringLiteral("INSERT INTO COMPTE (CPT_CODE, CPT_COL, CPT_ACT) VALUES ('%1', %2, 'N')")
            .arg(code, collectif ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    }
    // The dossier D1 of firm C, made as the firm's dossier bases are, with the inactive accounts
    // 401, 512 and the collective 40, then the rows given.
    TJetStore creerDossier(const QStringList& lignes) {
        TJetStore d = test::creerBaseFamille(QStringLiteral("D_COMPTA"),
                                             RepCompta + QStringLiteral("/CD1/D_COMPTA.MDB"), repBase);
        const QStringList sql = QStringList{QStringLiteral("INSERT INTO VERSION (VER_NUM) VALUES (100)"),
                                            compte(QStringLiteral("401")), compte(QStringLiteral("512")),
                                            compte(QStringLiteral("40"), true)} +
                                lignes;
        for (const QString& s : sql)
            d.executer(s);
        return d;
    }
    // The firm's commons C_COMMUN.MDB, made as the firm's are, with its version row.
    TJetStore creerCommuns(const QString& fichier) {
        TJetStore c = test::creerBaseFamille(QStringLiteral("C_COMMUN"), fichier, repBase);
        c.executer(QStringLiteral("INSERT INTO VERSION (VER_NUM) VALUES (100)"));
        return c;
    }

    QString repCommun, repCompta;
    TContexteGestion contexte;
};
