// A published dossier with everything an integration run handles, on the accounting fixture
// (accounts of 8 characters, journal AC) and its web base:
//   web entry 101 (AC, 15/01/2025, 60700000 100,00 / F000123)          -> integrated
//   a finished web task                                                -> brings the task synchronisation
//   reminder text 1: web "Nouveau haut..." against the local RTF text  -> differs, taken
//   reminder text 2: no web text                                       -> left alone
//   local entries 601 (deletable) and 602 (validated: 60700000 50,00 / F000123 49,99 and a
//   conversion line of 0,01 on 44566000)
//   bank-statement batch 7: local line 11, assigned on the web to 60700000
//   the web journal, in this order:
//     CSAI  70700000 label + "+"                                       -> replayed before any question
//     CPLC  "C§60700000": label and grouping RG9                       -> run when kept
//     CCOR  601                                                        -> deleted locally (confirmed)
//     CCOR  602                                                        -> back on the web (refused)
//     CCOR  999                                                        -> in neither list: nothing
//     CLET  F000123 label "Lettré"                                     -> replayed
//     CRBQ  "DELETE FROM DOSSIER" on DB_C_COMMUN                       -> refused (another base)
//     CLET  an UPDATE followed by a DELETE                             -> refused (two statements)
//     CRBQ  "DROP TABLE TACHE"                                         -> refused (DDL)
//     CIRB  batch 7                                                    -> the bank-statement recovery
//   web third party of F000123 "Martin SA"                             -> added locally (report)
// A web trigger adds a "CLET" row when an entry is inserted on the web (the refused deletion of
// 602 does it in the middle of the replay).
#pragma once
#include "data/U_AccesMoteur.h"
#include "tests/accounting/support/FixtureCompta.h"
#include "tests/accounting/suppression/FixtureSuppression.h"

#include <QtCore/QString>

class FixtureDonneesWeb : public FixtureBaseWeb {
protected:
    // Web journal rows, in order.
    enum Ligne {
        lCSAI = 1,
        lCPLC,
        lCCOR601,
        lCCOR602,
        lCCOR999,
        lCLET,
        lAutreBase,
        lDeuxInstructions,
        lDDL,
        lCIRB
    };

    void SetUp() override {
        FixtureBaseWeb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        executerDossier(QStringLiteral(
            "INSERT INTO LETTRE (LET_CODE, LET_LETTRE, LET_TXT_HAUT, LET_TXT_BAS, LET_LIB) VALUES "
            "(1, \"R1\", \"{\\rtf1\\ansi Ancien haut\\par}\", \"\", \"Relance 1\")"));
        executerDossier(QStringLiteral(
            "INSERT INTO LETTRE (LET_CODE, LET_LETTRE, LET_TXT_HAUT, LET_TXT_BAS, LET_LIB) VALUES "
            "(2, \"R2\", \"\", \"\", \"Relance 2\")"));
    }
    void completerDossier(TJetStore& base) override {
        FixtureBaseWeb::completerDossier(base);
        base.executer(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_LONG_CPT = 8"));
        base.executer(QStringLiteral(
            "INSERT INTO ECRITURE (ECR_CODE, ECR_ANNEE, ECR_MOIS, ECR_MON, JNL_CODE, ECR_COL_BLOQUE, "
            "ECR_DATE_VAL, ECR_GED, ECR_REF) VALUES (601, 2025, 5, \"E\", \"AC\", \"\", NULL, \"\", \"\"), "
            "(602, 2025, 5, \"E\", \"AC\", \"\", 45800, \"\", \"\")"));
        const struct {
            int ecr;
            const char* compte;
            const char* debit;
            const char* credit;
            bool conversion;
        } lignes[] = {{601, "60700000", "30", "0", false},
                      {601, "F000123", "0", "30", false},
                      {602, "60700000", "50", "0", false},
                      {602, "F000123", "0", "49.99", false},
                      {602, "44566000", "0", "0.01", true}};
        int ordre = 0;
        for (const auto& l : lignes)
            base.executer(
                QStringLiteral(
                    "INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, CPT_CODE, LE_LIB, LE_DEB_PIV, "
                    "LE_CRE_PIV, LE_DEB_ORG, LE_CRE_ORG, LE_LET, LE_LETP1, LE_CONV) VALUES (?, ?, 10, ?, "
                    "\"Ligne\", ?, ?, ?, ?, \"\", FALSE, ?)"),
                {l.ecr, ++ordre, QString::fromLatin1(l.compte), QString::fromLatin1(l.debit).toDouble(),
                 QString::fromLatin1(l.credit).toDouble(), QString::fromLatin1(l.debit).toDouble(),
                 QString::fromLatin1(l.credit).toDouble(), l.conversion});
        base.executer(QStringLiteral(
            "INSERT INTO ZUV_BANQUE_LIGNE (ZUV_LI_CODE, ZUV_LI_LOT, ZUV_LI_ORDRE, ZUV_CODE, ZUV_LI_CPT, "
            "ZUV_LI_LIB, ZUV_LI_DEB, ZUV_LI_CRE, ZUV_LI_NAT) VALUES (11, 1, 0, 7, \"\", \"Frais\", "
            "12.5, 0, \"O\")"));
    }

    void creerTablesWeb() override {
        // As the accounting module connects the web copy: literals are escaped by their authors.
        AccesMoteur::SetGestionCaractereEchappement(*moteurWeb, false);
        FixtureBaseWeb::creerTablesWeb();
        executerSchemaWeb(
            QStringLiteral("INSERT INTO $.TIERS (CPT_CODE, TIER_RS) VALUES ('F000123', 'Martin SA')"));
        executerSchemaWeb(QStringLiteral(
            "INSERT INTO $.COMPTE (CPT_CODE, CPT_LIB, CPT_COL, CPT_ACT) VALUES ('60700000', 'Achats', 0, "
            "'N'), "
            "('F000123', 'Martin', 0, 'N'), ('44566000', 'TVA', 0, 'N'), ('C000001', 'Dupont', 0, 'N'), "
            "('70700000', 'Ventes', 0, 'N')"));
        executerSchemaWeb(QStringLiteral(
            "INSERT INTO $.JOURNAL (JNL_CODE, JNL_LIB, JNL_NATURE, JNL_TYPE, JNL_DATE_BLOQ) VALUES "
            "('AC', 'Achats', 1, '', NULL)"));
        executerSchemaWeb(QStringLiteral(
            "INSERT INTO $.ECRITURE (ECR_CODE, ECR_ANNEE, ECR_MOIS, JNL_CODE, ECR_GED, ECR_NOTE, ECR_EXT, "
            "ECR_MON, ECR_CODE_MDB) VALUES (101, 2025, 1, 'AC', '', '', 0, 'E', 0)"));
        executerSchemaWeb(QStringLiteral(
            "INSERT INTO $.LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, LE_PIECE, CPT_CODE, LE_LIB, LE_LET, "
            "LE_LETP1, LE_DEB_PIV, LE_CRE_PIV, LE_DEB_ORG, LE_CRE_ORG) VALUES "
            "(101, 1, 15, 'P101', '60700000', 'Achat', '', 0, 100, 0, 100, 0), "
            "(101, 2, 15, 'P101', 'F000123', 'Achat', '', 0, 0, 100, 0, 100)"));
        executerSchemaWeb(QStringLiteral(
            "INSERT INTO $.TACHE (TA_CODE, ECR_CODE, ZUV_CODE, TA_TERMINE, TA_SUJET, TA_NOTE) VALUES "
            "(901, 0, 0, 1, 'Tâche du client', ''), (952, 0, 7, 1, 'Lot 7', 'Relevé de janvier')"));
        executerSchemaWeb(
            QStringLiteral("INSERT INTO $.LETTRE (LET_CODE, LET_LETTRE, LET_TXT_HAUT, LET_TXT_BAS, LET_LIB) "
                           "VALUES (1, 'R1', ") +
            litteralWeb(texteRelanceWeb()) +
            QStringLiteral(", '  Bas de page  ', 'Relance 1'), (2, 'R2', '', ' ', 'Relance 2 web')"));
        const struct {
            const char* code;
            const char* requete;
            const char* base;
            const char* commentaire;
        } journal[] = {
            {"CSAI", "UPDATE COMPTE SET CPT_LIB = CPT_LIB & \"+\" WHERE CPT_CODE = \"70700000\"",
             "DB_D_COMPTA", ""},
            {"CPLC",
             "UPDATE COMPTE SET CPT_LIB = \"Achats modifiés\", CPT_REGROUP_EC = \"RG9\" WHERE CPT_CODE = "
             "\"60700000\"",
             "DB_D_COMPTA", "C§60700000"},
            {"CCOR", "", "", "601"},
            {"CCOR", "", "", " 602 "},
            {"CCOR", "", "", "999"},
            {"CLET", "UPDATE COMPTE SET CPT_LIB = \"Lettré\" WHERE CPT_CODE = \"F000123\"", "DB_D_COMPTA",
             ""},
            {"CRBQ", "DELETE FROM DOSSIER", "DB_C_COMMUN", ""},
            {"CLET",
             "UPDATE COMPTE SET CPT_LIB = \"Piraté\" WHERE CPT_CODE = \"C000001\"; DELETE FROM ECRITURE",
             "DB_D_COMPTA", ""},
            {"CRBQ", "DROP TABLE TACHE", "DB_D_COMPTA", ""},
            {"CIRB", "7", "", "Relevé janvier"},
        };
        for (const auto& j : journal)
            executerSchemaWeb(
                QStringLiteral("INSERT INTO $.SYNCHRO_ENREG (SE_FONC_CODE, SE_REQUETE, SE_BASE, "
                               "SE_COMMENTAIRE) VALUES (%1, %2, "
                               "%3, %4)")
                    .arg(litteralWeb(QLatin1String(j.code)), litteralWeb(QString::fromUtf8(j.requete)),
                         litteralWeb(QLatin1String(j.base)), litteralWeb(QString::fromUtf8(j.commentaire))));
        executerSchemaWeb(QStringLiteral(
            "INSERT INTO $.ZUV_BANQUE_INFO (ZUV_CODE, ZUV_LI_CODE, ZUV_CPT, ZUV_LIB, ZUV_LIBCPLT, ZUV_NOTE, "
            "ZUV_DEB, ZUV_CRE, ZUV_DATE, ZUV_PIECE, ZUV_LI_GED) VALUES (7, 11, '60700000', 'Frais', '', '', "
            "12.5, 0, '2025-01-05', 'R1', '')"));
        executerSchemaWeb(QStringLiteral(
            "CREATE TRIGGER $.AJOUT_PENDANT_REJEU AFTER INSERT ON $.ECRITURE FOR EACH ROW INSERT INTO "
            "$.SYNCHRO_ENREG (SE_FONC_CODE, SE_REQUETE, SE_BASE, SE_COMMENTAIRE) VALUES ('CLET', '', "
            "'DB_D_COMPTA', 'Ajoutée pendant le rejeu')"));
    }

    // The reminder text the client typed: quotes, a backslash and a placeholder-like "%1".
    static QString texteRelanceWeb() { return QStringLiteral("  Nouveau haut \"cité\" l'été \\ 100%1  "); }

    // A text as a literal of the web server.
    static QString litteralWeb(QString t) {
        return u'\'' + t.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("''")) + u'\'';
    }
    // The web journal's codes left, in order.
    static QString journalWeb() {
        auto q = CreerObjetRequeteDAL(
            DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA,
            QStringLiteral("SELECT SE_CODE, SE_FONC_CODE FROM SYNCHRO_ENREG ORDER BY SE_CODE"));
        QStringList r;
        for (q->First(); !q->Eof(); q->Next())
            r << q->Fields(0)->AsString() + u':' + q->Fields(1)->AsString();
        return r.join(u' ');
    }
};
