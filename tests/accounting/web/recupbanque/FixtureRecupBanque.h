// Bank statement batches assigned on the web, on the accounting fixture with its web base. VAT code
// 1 (20 %, deductible 44566000, collected 44571000) on 60700000 and 70700000; 21540000 has none.
// The web journal announces batches 7, 8, 9 and 7 again ("CIRB"):
//   7  group 1 of the local lines (highest order 6), task note "Relevé de janvier":
//      10 assigned earlier to C000001, not listed on the web        -> untouched
//      11 debit 120 assigned to 60700000                            -> 100 + VAT 44566000 20 (order 7)
//      12 debit 100 split into 60700000 80 and 44566000 20          -> bank line again (order 0, "M"),
//                                                                     rows as entered (orders 8, 9)
//      13 credit 120 assigned to 70700000                           -> 100 + VAT 44571000 20 (order 10)
//      14 debit 50 without account nor note                         -> untouched
//      15 debit 30 assigned to 21540000 (no VAT code)               -> assigned whole, reported
//   8  its web line (99) matches no local line                      -> kept on the web, progress -1
//   9  replica of batch 3 in the firm base: its web lines assign 31, 32 and 33 of the four local
//      lines of batch 3 to C000001                                  -> 75 % for 9 and 3
// Each batch has a task on both bases and a statement row on the web.
#pragma once
#include "accounting/entries/web/U_RecupCptZuvBanque.h"
#include "accounting/entries/web/U_RecupEcrWeb.h"
#include "data/U_AccesMoteur.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "tests/accounting/support/FixtureCompta.h"
#include "tests/support/ImpressionQString.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <ostream>

class FixtureRecupBanque : public FixtureBaseWeb {
protected:
    void completerDossier(TJetStore& base) override {
        using test::jourCompta;
        FixtureBaseWeb::completerDossier(base);
        base.executer(QStringLiteral(
            "UPDATE COMPTE SET TVA_CODE = \"1\" WHERE CPT_CODE IN (\"60700000\", \"70700000\")"));
        // The generated code 1 (20 %, without limit) gets its accounts.
        base.executer(QStringLiteral("UPDATE TVA SET TVA_CPT_COLLECTEE = \"44571000\", TVA_CPT_DEDUCTIBLE = "
                                     "\"44566000\" WHERE TVA_CODE = 1"));
        for (int lot : {7, 8, 9})
            base.executer(QStringLiteral(
                              "INSERT INTO TACHE (TA_SUJET, TA_TERMINE, ZUV_CODE) VALUES (\"Lot\", TRUE, ?)"),
                          {lot});
        const struct {
            int code, lot, ordre;
            const char* compte;
            const char* libelle;
            int debit, credit;
        } lignes[] = {{10, 7, 1, "C000001", "Virement", 0, 50}, {11, 7, 2, "", "Frais", 120, 0},
                      {12, 7, 3, "", "Facture", 100, 0},        {13, 7, 4, "", "Vente", 0, 120},
                      {14, 7, 5, "", "Retrait", 50, 0},         {15, 7, 6, "", "Matériel", 30, 0},
                      {31, 3, 1, "", "Ligne 31", 10, 0},        {32, 3, 2, "", "Ligne 32", 10, 0},
                      {33, 3, 3, "", "Ligne 33", 10, 0},        {34, 3, 4, "", "Ligne 34", 10, 0}};
        for (const auto& l : lignes)
            base.executer(
                QStringLiteral(
                    "INSERT INTO ZUV_BANQUE_LIGNE (ZUV_LI_CODE, ZUV_LI_LOT, ZUV_LI_ORDRE, ZUV_CODE, "
                    "ZUV_LI_CPT, ZUV_LI_LIB, ZUV_LI_LIBM, ZUV_LI_PIE, ZUV_LI_PIEM, ZUV_LI_DEB, "
                    "ZUV_LI_DEBM, ZUV_LI_CRE, ZUV_LI_CREM, ZUV_LI_NAT, ZUV_LI_NATM, ZUV_LI_NOTE, "
                    "ZUV_LI_DAT, ZUV_LI_DATM, ZUV_LI_GED) VALUES (?, 1, ?, ?, ?, ?, ?, \"\", \"\", "
                    "?, ?, ?, ?, \"O\", \"O\", \"\", ?, ?, \"\")"),
                {l.code, l.ordre, l.lot, QString::fromLatin1(l.compte), QString::fromUtf8(l.libelle),
                 QString::fromUtf8(l.libelle), l.debit, l.debit, l.credit, l.credit, jourCompta(2025, 1, 2),
                 jourCompta(2025, 1, 2)});
    }
    void completerCommun(TJetStore& commun) override {
        const int lots[][2] = {{7, 0}, {8, 0}, {9, 3}, {3, 0}};
        for (const auto& l : lots)
            commun.executer(
                QStringLiteral("INSERT INTO ZUV_BANQUE (ZUV_CODE, ZUV_CODE_REPLICA, ZUV_AVANC, CAB_CODE, "
                               "DOS_CODE) VALUES (?, ?, 0, \"\", \"\")"),
                {l[0], l[1]});
    }
    void creerTablesWeb() override {
        // As the accounting module connects the web copy: literals are escaped by their authors.
        AccesMoteur::SetGestionCaractereEchappement(*moteurWeb, false);
        FixtureBaseWeb::creerTablesWeb();
        executerSchemaWeb(
            QStringLiteral("INSERT INTO $.SYNCHRO_ENREG (SE_FONC_CODE, SE_REQUETE, SE_COMMENTAIRE) VALUES "
                           "('CIRB', '7', 'Janvier'), ('CIRB', '8', 'Février'), ('CIRB', '9', 'Mars'), "
                           "('CIRB', '7', 'Janvier')"));
        executerSchemaWeb(QStringLiteral(
            "INSERT INTO $.TACHE (TA_CODE, TA_SUJET, TA_NOTE, TA_TERMINE, ZUV_CODE) VALUES "
            "(971, 'Lot 7', 'Relevé de janvier', 1, 7), (972, 'Lot 8', 'Relevé de février', 1, 8), "
            "(973, 'Lot 9', NULL, 1, 9)"));
        executerSchemaWeb(QStringLiteral(
            "INSERT INTO $.ZUV_BANQUE_RELEVE (ZUV_CODE, BQR_ETAB) VALUES (7, '30004'), (8, '30004'), "
            "(9, '30004')"));
        executerSchemaWeb(QStringLiteral(
            "INSERT INTO $.ZUV_BANQUE_INFO (ZUV_CODE, ZUV_LI_CODE, ZUV_CPT, ZUV_LIB, ZUV_LIBCPLT, ZUV_NOTE, "
            "ZUV_DEB, "
            "ZUV_CRE, ZUV_DATE, ZUV_PIECE, ZUV_LI_GED) VALUES "
            "(7, 11, '60700000', 'Frais', '', '', 120, 0, '2025-01-05', 'R1', 'GED;42'), "
            "(7, 12, '', 'Facture \"Martin\"', '', '', 100, 0, '2025-01-06', 'R2', 'PANIERE;555'), "
            "(7, 13, '70700000', 'Vente', '', '', 0, 120, '2025-01-07', 'R3', ''), "
            "(7, 14, '', 'Retrait', '', '  ', 50, 0, '2025-01-08', 'R4', ''), "
            "(7, 15, '21540000', 'Matériel', '', '', 30, 0, '2025-01-09', 'R5', ''), "
            "(8, 99, '60700000', 'Inconnue', '', '', 10, 0, '2025-02-01', 'R6', ''), "
            "(9, 31, 'C000001', 'Ligne 31', '', '', 10, 0, '2025-03-01', 'R7', ''), "
            "(9, 32, 'C000001', 'Ligne 32', '', '', 10, 0, '2025-03-01', 'R8', ''), "
            "(9, 33, 'C000001', 'Ligne 33', '', '', 10, 0, '2025-03-01', 'R9', '')"));
        executerSchemaWeb(QStringLiteral(
            "INSERT INTO $.ZUV_BANQUE_VENTILE (ZUV_CODE, ZUV_LI_CODE, ZUV_CPT, ZUV_LIB, ZUV_NOTE, "
            "ZUV_DEB, ZUV_CRE) VALUES (7, 12, '60700000', 'Marchandises', '', 80, 0), "
            "(7, 12, '44566000', 'TVA', 'TVA à 20 %', 20, 0)"));
    }

    // The local lines of a batch in order: "order|account|label|debit|credit|assigned debit|
    // assigned credit|nature|assigned nature|note|document|assigned date".
    static QStringList lignesLocales(int lot) {
        auto q =
            CreerObjetRequete(QStringLiteral("DB_D_COMPTA"),
                              QStringLiteral("SELECT * FROM ZUV_BANQUE_LIGNE WHERE ZUV_CODE = %1 ORDER BY "
                                             "ZUV_LI_ORDRE, ZUV_LI_CODE")
                                  .arg(lot));
        QStringList r;
        const auto t = [&](const char* c) { return q->FieldByName(QLatin1String(c))->AsString(); };
        const auto m = [&](const char* c) {
            return MontantEnTexteSQL(q->FieldByName(QLatin1String(c))->AsCurrency());
        };
        for (q->First(); !q->Eof(); q->Next())
            r << QStringList{t("ZUV_LI_ORDRE"),
                             t("ZUV_LI_CPT"),
                             t("ZUV_LI_LIB"),
                             m("ZUV_LI_DEB"),
                             m("ZUV_LI_CRE"),
                             m("ZUV_LI_DEBM"),
                             m("ZUV_LI_CREM"),
                             t("ZUV_LI_NAT"),
                             t("ZUV_LI_NATM"),
                             t("ZUV_LI_NOTE"),
                             t("ZUV_LI_GED"),
                             DateEnTexteOuVide(q->FieldByName(QStringLiteral("ZUV_LI_DATM"))->AsDateTime())}
                     .join(u'|');
        return r;
    }
    // Rows of each web table of the batches, "table batch:count" joined by blanks.
    static QString tablesWeb() {
        QStringList r;
        for (const char* table : {"ZUV_BANQUE_INFO", "ZUV_BANQUE_VENTILE", "ZUV_BANQUE_RELEVE", "TACHE"})
            r << QString::fromLatin1(table) + u' ' +
                     valeurWeb(QStringLiteral(
                                   "SELECT GROUP_CONCAT(CONCAT(ZUV_CODE, ':', N) ORDER BY ZUV_CODE) FROM "
                                   "(SELECT ZUV_CODE, COUNT(*) AS N FROM %1 GROUP BY ZUV_CODE) T")
                                   .arg(QLatin1String(table)));
        r << QStringLiteral("CIRB ") +
                 valeurWeb(QStringLiteral(
                     "SELECT GROUP_CONCAT(SE_REQUETE ORDER BY SE_CODE) FROM SYNCHRO_ENREG WHERE "
                     "SE_FONC_CODE = 'CIRB'"));
        return r.join(u' ');
    }
    static QString avancements() {
        auto q =
            CreerObjetRequete(QStringLiteral("DB_C_COMPTA"),
                              QStringLiteral("SELECT ZUV_CODE, ZUV_AVANC FROM ZUV_BANQUE ORDER BY ZUV_CODE"));
        QStringList r;
        for (q->First(); !q->Eof(); q->Next())
            r << q->Fields(0)->AsString() + u':' + q->Fields(1)->AsString();
        return r.join(u' ');
    }
    static QString tachesLocales() {
        auto q = CreerObjetRequete(
            QStringLiteral("DB_D_COMPTA"),
            QStringLiteral("SELECT ZUV_CODE FROM TACHE WHERE ZUV_CODE > 0 ORDER BY ZUV_CODE"));
        QStringList r;
        for (q->First(); !q->Eof(); q->Next())
            r << q->Fields(0)->AsString();
        return r.join(u' ');
    }
};
