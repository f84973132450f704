// The steps' firm (FixtureEtapes) with what the tax-form steps work on: INFOS_MODELE in the
// dossier's D_COMPTA, a few statement labels in ETAT of the plaquette reference base, which is
// opened as DB_C_PLAQCD, and a folder of the test as RepEtat.
#pragma once
#include "data/U_UtilsDiversRequetes.h"
#include "platform/jet/JetStore.h"
#include "tests/support/FixtureEtapes.h"
#include "upgrade/U_CatalogueEtapes.h"

class FixtureFiscal : public FixtureEtapes {
protected:
    void SetUp() override {
        FixtureEtapes::SetUp();
        compta = baseDossier(QStringLiteral("D_COMPTA.MDB"));
        TJetStore s(compta);
        s.executer(QStringLiteral("CREATE TABLE INFOS_MODELE (IM_CODE COUNTER, MOD_CODE LONG, IM_INFO TEXT(255), "
                                  "CONSTRAINT PrimaryKey PRIMARY KEY (IM_CODE))"));
        test::executerSQLite(cabinet.repBase + QStringLiteral("/C_PLAQCD.DB"),
                             {"INSERT INTO ETAT VALUES ('C2072C8', 'Annexe 2072 C8', 0)",
                              "INSERT INTO ETAT VALUES ('C2072C8_DET1', 'Détail C8 n°1', 0)",
                              "INSERT INTO ETAT VALUES ('C2072C5', 'Immeubles \"C5\" %2', 0)",
                              "INSERT INTO ETAT VALUES ('OGBIC00', 'OG BIC 0', 0)",
                              "INSERT INTO ETAT VALUES ('OGBA03_DET1', 'OG BA détail 1', 0)"});
        DataModuleBDDPlaq().OuvrirCommun();
        repEtat = RepEtat;
        RepEtat = dossier.fichier(QStringLiteral("Etats"));
        EnregistrerEtapesMiseAJour();
    }
    void TearDown() override {
        RepEtat = repEtat;
        FixtureEtapes::TearDown();
    }

    // Runs statements on the dossier's D_COMPTA.
    void executerCompta(std::initializer_list<const char*> instructions) {
        TJetStore s(compta);
        for (const char* sql : instructions)
            s.executer(QString::fromUtf8(sql));
    }
    // "model:text" of every INFOS_MODELE row, by key.
    QStringList selections() {
        QStringList r;
        for (const QVariantList& l : TJetStore(compta).requete(QStringLiteral("SELECT MOD_CODE, IM_INFO FROM INFOS_MODELE "
                                                                               "ORDER BY IM_CODE"))
                                         .lignes)
            r << l[0].toString() + u':' + l[1].toString();
        return r;
    }
    void definirProfession(const QString& code) {
        ExecuterSQL(QStringLiteral("DB_C_COMMUN"), QStringLiteral("UPDATE DOSSIER SET PR_CODE = %1 WHERE DOS_CODE = %2")
                                                       .arg(LitteralTexteJet(code), LitteralTexteJet(codeDossier())));
    }

    QString compta, repEtat;
};

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
