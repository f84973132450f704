// The dossier of the entry fixtures with what the account controls read: an account length of 8,
// a second customer account, a collective and a banned account, a stock account whose label begins
// with "March", and the purchase journal AC with a frequent account for "4" and the forbidden
// root "445".
#pragma once
#include "tests/accounting/support/FixtureCompta.h"

class FixtureComptes : public FixtureDossierCompta {
protected:
    void completerDossier(TJetStore& base) override {
        FixtureDossierCompta::completerDossier(base);
        base.executer(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_LONG_CPT = 8, PAR_RECH_CPT = TRUE"));
        const struct {
            const char* code;
            const char* libelle;
            bool collectif, interdit;
            const char* categorie;
        } comptes[] = {{"41100001", "Clients \"export\"", false, false, "G"},
                       {"41000000", "Clients collectif", true, false, "G"},
                       {"40800000", "Factures non parvenues", false, true, "G"},
                       {"37000000", "Marchandises en stock", false, false, "G"},
                       {"C000002", "Client Durand", false, false, "C"}};
        for (const auto& c : comptes)
            base.executer(
                QStringLiteral(
                    "INSERT INTO COMPTE (CPT_CODE, CPT_LIB, CPT_COL, CPT_INTERDIT_SAISIE, CPT_CATEG, "
                    "CPT_ACT, CPT_QTE) VALUES (?, ?, ?, ?, ?, \"N\", \"N\")"),
                {QString::fromLatin1(c.code), QString::fromUtf8(c.libelle), c.collectif, c.interdit,
                 QString::fromLatin1(c.categorie)});
        base.executer(QStringLiteral("UPDATE COMPTE SET CPT_CATEG = \"G\" WHERE CPT_CATEG Is Null"));
        base.executer(QStringLiteral(
            "UPDATE COMPTE SET CPT_INTERDIT_SAISIE = FALSE WHERE CPT_INTERDIT_SAISIE Is Null"));
        base.executer(QStringLiteral(
            "INSERT INTO BALANCE (CPT_CODE, CPT_CATEG, CYC_CODE, BAL_REV, BAL_REV_NP1, COL_CODE_SUP, "
            "COL_CODE_SUP_NP1) SELECT CPT_CODE, \"G\", \"\", \"N\", \"N\", \"\", \"\" FROM COMPTE "
            "WHERE CPT_COL = FALSE AND CPT_CODE NOT IN (SELECT CPT_CODE FROM BALANCE)"));
        base.executer(QStringLiteral(
            "UPDATE JOURNAL SET JNL_CF4 = \"41100000\", JNL_RI0 = \"445\" WHERE JNL_CODE = \"AC\""));
    }

    // A statement on the firm's accounting commons, then the data module's tables read again.
    static void executerCommun(const QString& sql) {
        ExecuterSQL(QStringLiteral("DB_C_COMPTA"), sql);
        rafraichir({&TDataModuleBDDCompta::TableCABINET_PARAMETRE});
    }
};
