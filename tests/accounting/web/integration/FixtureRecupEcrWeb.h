// The web entries of the review tests: the accounting fixture (accounts of 8 characters, local
// journals AC, VT, BQ, OD and BQB locked up to 31/03/2025) with its web base holding, not yet
// integrated:
//   AC  101  15/01/2025  60700000 / F000123, balanced            -> selected
//       102  16/01/2025  607000 (6 characters) / C000001         -> not eligible, one account
//       103  17/01/2025  debit 100,00 / credit 90,00             -> unbalanced, never selected
//       104  18/01/2025  open task on the web                    -> held back, shown nowhere
//       105  19/01/2025  6070, 4456600, ABC, F12, 44566000       -> not eligible, two accounts
//       106  20/01/2025  integrated already (ECR_CODE_MDB 9)     -> not listed
//   TK  201  open task                                           -> journal without tab
//   BQB 301  10/03/2025, 302 20/03/2025 (on or before the web lock date 31/03/2025),
//       303  10/04/2025                                          -> all selected at loading
//   VT  401  "PANIERE;555", note; 402 "PANIERE;abc" (type "P")   -> selected
// The first line of 101 has two analytic lines. A finished task of 101 holds nothing back. The web tasks have
// codes the dossier's own do not reach.
#pragma once
#include "accounting/entries/web/U_RecupEcrWeb.h"
#include "data/U_AccesMoteur.h"
#include "tests/accounting/support/FixtureCompta.h"

#include <QtCore/QString>

class FixtureRecupEcrWeb : public FixtureBaseWeb {
protected:
    void completerDossier(TJetStore& base) override {
        FixtureBaseWeb::completerDossier(base);
        base.executer(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_LONG_CPT = 8"));
        // VT has no GED folder of its own; the others have one.
        base.executer(QStringLiteral("UPDATE JOURNAL SET ARBOGED_ID = 3"));
        base.executer(QStringLiteral("UPDATE JOURNAL SET ARBOGED_ID = -1 WHERE JNL_CODE = \"VT\""));
    }
    void creerTablesWeb() override {
        // As the accounting module connects the web copy: literals are escaped by their authors.
        AccesMoteur::SetGestionCaractereEchappement(*moteurWeb, false);
        FixtureBaseWeb::creerTablesWeb();
        executerSchemaWeb(QStringLiteral(
            "INSERT INTO $.JOURNAL (JNL_CODE, JNL_LIB, JNL_NATURE, JNL_TYPE, JNL_DATE_BLOQ) VALUES "
            "('AC', 'Achats', 1, '', NULL), ('TK', 'Tâches', 4, '', NULL), "
            "('BQB', 'Banque bloquée', 3, '', '2025-03-31'), ('VT', 'Ventes', 2, 'P', NULL)"));
        struct Ligne {
            int ecr;
            const char* compte;
            const char* debit;
            const char* credit;
        };
        const struct {
            int ecr;
            const char* jnl;
            const char* date; // yyyy-mm-dd
            const char* ged;
            const char* note;
            int mdb;
        } ecritures[] = {{101, "AC", "2025-01-15", "", "", 0},
                         {102, "AC", "2025-01-16", "", "", 0},
                         {103, "AC", "2025-01-17", "", "", 0},
                         {104, "AC", "2025-01-18", "", "", 0},
                         {105, "AC", "2025-01-19", "", "", 0},
                         {106, "AC", "2025-01-20", "", "", 9},
                         {201, "TK", "2025-02-01", "", "", 0},
                         {301, "BQB", "2025-03-10", "", "", 0},
                         {302, "BQB", "2025-03-20", "", "", 0},
                         {303, "BQB", "2025-04-10", "", "", 0},
                         {401, "VT", "2025-05-02", "PANIERE;555", "  Facture jointe  \n   à vérifier ", 0},
                         {402, "VT", "2025-05-03", "PANIERE;abc", "", 0}};
        const Ligne lignes[] = {
            {101, "60700000", "100", "0"}, {101, "F000123", "0", "100"},  {102, "607000", "50", "0"},
            {102, "C000001", "0", "50"},   {103, "60700000", "100", "0"}, {103, "F000123", "0", "90"},
            {104, "60700000", "10", "0"},  {104, "F000123", "0", "10"},   {105, "6070", "10", "0"},
            {105, "4456600", "2", "0"},    {105, "ABC", "1", "0"},        {105, "F12", "0", "13"},
            {105, "44566000", "0", "0"},   {106, "60700000", "5", "0"},   {106, "F000123", "0", "5"},
            {201, "60700000", "7", "0"},   {201, "F000123", "0", "7"},    {301, "60700000", "1", "0"},
            {301, "F000123", "0", "1"},    {302, "60700000", "2", "0"},   {302, "F000123", "0", "2"},
            {303, "60700000", "3", "0"},   {303, "F000123", "0", "3"},    {401, "C000001", "120", "0"},
            {401, "70700000", "0", "120"}, {402, "C000001", "60", "0"},   {402, "70700000", "0", "60"}};
        int ordre = 0;
        for (const auto& e : ecritures) {
            const QDate d = QDate::fromString(QLatin1String(e.date), Qt::ISODate);
            executerSchemaWeb(
                QStringLiteral("INSERT INTO $.ECRITURE (ECR_CODE, ECR_ANNEE, ECR_MOIS, JNL_CODE, ECR_GED, "
                               "ECR_NOTE, ECR_EXT, "
                               "ECR_CODE_MDB) VALUES (%1, %2, %3, '%4', '%5', '%6', %7, %8)")
                    .arg(e.ecr)
                    .arg(d.year())
                    .arg(d.month())
                    .arg(QLatin1String(e.jnl), QLatin1String(e.ged), QString::fromUtf8(e.note))
                    .arg(e.ecr == 301 ? 1 : 0)
                    .arg(e.mdb));
            for (const Ligne& l : lignes)
                if (l.ecr == e.ecr)
                    executerSchemaWeb(
                        QStringLiteral("INSERT INTO $.LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, LE_PIECE, "
                                       "CPT_CODE, LE_LIB, "
                                       "LE_LET, LE_LETP1, LE_DEB_PIV, LE_CRE_PIV) VALUES (%1, %2, %3, 'P%1', "
                                       "'%4', 'Ligne', "
                                       "'', 0, %5, %6)")
                            .arg(l.ecr)
                            .arg(++ordre)
                            .arg(d.day())
                            .arg(QLatin1String(l.compte), QLatin1String(l.debit), QLatin1String(l.credit)));
        }
        // Two analytic lines on the first line of 101 (the first line written).
        executerSchemaWeb(QStringLiteral(
            "INSERT INTO $.ANALYTIQUE (LE_CODE, ANA_N1, ANA_DEB_PIV, ANA_CRE_PIV) VALUES (1, 'A1', 60, 0), "
            "(1, 'A2', 40, 0)"));
        executerSchemaWeb(QStringLiteral(
            "INSERT INTO $.TACHE (TA_CODE, ECR_CODE, TA_TERMINE, TA_SUJET) VALUES (901, 104, 0, "
            "'Ouverte'), (902, 201, 0, 'Ouverte'), (903, 101, 1, 'Terminée'), (904, 0, 0, 'Sans écriture')"));
    }

    // The list as text, "101 301".
    static QString liste(const TListeEntier& l) { return l.EnChaine(u' '); }
};

// Local entries, one per check code (final edition 31/01/2025, BQB locked up to 31/03/2025):
//   501 OD 20/01/2025 -> 11    502 BQB 15/03/2025 -> 20    503 OD, locked by "ABC" -> 19
//   504 OD validated   -> 22   505 OD on a supervised account -> 23 (non-supervisor)
//   506 OD 10/05/2025, two lines -> 0                          507 OD month 13 -> 14
// The web journal lists 501 to 507 and "abc", "0" and 999 (no such entry).
class FixtureSuppressionsRecupEcrWeb : public FixtureRecupEcrWeb {
protected:
    void completerDossier(TJetStore& base) override {
        FixtureRecupEcrWeb::completerDossier(base);
        base.executer(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_SAISIE_SUPERV = \"N\""));
        base.executer(
            QStringLiteral("UPDATE BALANCE SET COL_CODE_SUP = \"SUP\" WHERE CPT_CODE = \"21540000\""));
        base.executer(QStringLiteral("UPDATE JOURNAL SET JNL_TYPE = \"B\" WHERE JNL_CODE = \"BQB\""));
        const struct {
            int ecr;
            const char* jnl;
            int mois, jour;
            const char* bloque;
            double validee;
            const char* compte;
        } ecritures[] = {{501, "OD", 1, 20, "", 0, "60700000"},    {502, "BQB", 3, 15, "", 0, "60700000"},
                         {503, "OD", 5, 10, "ABC", 0, "60700000"}, {504, "OD", 5, 10, "", 45800, "60700000"},
                         {505, "OD", 5, 10, "", 0, "21540000"},    {506, "OD", 5, 10, "  ", 0, "60700000"},
                         {507, "OD", 13, 10, "", 0, "60700000"}};
        int ordre = 0;
        for (const auto& e : ecritures) {
            base.executer(
                QStringLiteral("INSERT INTO ECRITURE (ECR_CODE, ECR_ANNEE, ECR_MOIS, ECR_MON, JNL_CODE, "
                               "ECR_COL_BLOQUE, ECR_DATE_VAL, ECR_GED) VALUES (?, 2025, ?, \"E\", ?, ?, ?, "
                               "\"\")"),
                {e.ecr, e.mois, QString::fromLatin1(e.jnl), QString::fromLatin1(e.bloque),
                 e.validee > 0 ? QVariant(e.validee) : QVariant()});
            base.executer(
                QStringLiteral("INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, CPT_CODE, LE_LIB, "
                               "LE_DEB_PIV, LE_CRE_PIV, LE_LET, LE_LETP1, LE_GED) VALUES (?, ?, ?, ?, "
                               "\"Ligne\", 10, 0, \"AA\", TRUE, ?)"),
                {e.ecr, ++ordre, e.jour, QString::fromLatin1(e.compte),
                 e.ecr == 502 ? QStringLiteral("GED;77") : QString()});
        }
        base.executer(
            QStringLiteral("INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, CPT_CODE, LE_LIB, "
                           "LE_DEB_PIV, LE_CRE_PIV, LE_LET, LE_LETP1) VALUES (506, 1, 3, \"F000123\", "
                           "\"Contrepartie\", 0, 10, \"\", FALSE)"));
    }
    void creerTablesWeb() override {
        FixtureRecupEcrWeb::creerTablesWeb();
        for (const char* c : {"501", "502", "503", "504", "505", " 506 ", "507", "abc", "0", "999"})
            AccesMoteur::Executer(*moteurWeb, QStringLiteral("INSERT INTO %1.SYNCHRO_ENREG (SE_FONC_CODE, "
                                                             "SE_COMMENTAIRE) VALUES ('CCOR', '%2')")
                                                  .arg(schemaWeb(), QLatin1String(c)));
    }
};

// Two bank-statement batches listed by the web journal ("CIRB", batch 7 twice):
//   7  "Relevé janvier": line 11 plain (debit 12,5), line 12 split into 60700000 (80) and
//      44566000 (20), both with their line's date and document
//   12 "Relevé février": line 21 plain, with a GED document
// A finished task of each batch on both bases.
class FixtureRelevesRecupEcrWeb : public FixtureRecupEcrWeb {
protected:
    void completerDossier(TJetStore& base) override {
        FixtureRecupEcrWeb::completerDossier(base);
        base.executer(
            QStringLiteral("INSERT INTO TACHE (TA_CODE, TA_SUJET, TA_TERMINE, ZUV_CODE) VALUES (951, "
                           "\"Lot 7\", TRUE, 7)"));
        base.executer(
            QStringLiteral("INSERT INTO TACHE (TA_CODE, TA_SUJET, TA_TERMINE, ZUV_CODE) VALUES (952, "
                           "\"Lot 12\", TRUE, 12)"));
    }
    void creerTablesWeb() override {
        FixtureRecupEcrWeb::creerTablesWeb();
        executerSchemaWeb(
            QStringLiteral("INSERT INTO $.SYNCHRO_ENREG (SE_FONC_CODE, SE_REQUETE, SE_COMMENTAIRE) VALUES "
                           "('CIRB', '7', 'Relevé janvier'), ('CIRB', '7', 'Relevé janvier'), "
                           "('CIRB', '12', 'Relevé février')"));
        executerSchemaWeb(QStringLiteral(
            "INSERT INTO $.ZUV_BANQUE_INFO (ZUV_CODE, ZUV_LI_CODE, ZUV_CPT, ZUV_LIB, ZUV_LIBCPLT, ZUV_NOTE, "
            "ZUV_DEB, "
            "ZUV_CRE, ZUV_DATE, ZUV_PIECE, ZUV_LI_GED) VALUES "
            "(7, 11, '60700000', 'Frais', 'Frais de tenue de compte', '', 12.5, 0, '2025-01-05', 'R1', ''), "
            "(7, 12, '', 'Facture', 'Facture Martin', 'A ventiler', 100, 0, '2025-01-06', 'R2', "
            "'PANIERE;555'), "
            "(12, 21, '70700000', 'Vente', '', '', 0, 300, '2025-02-01', 'R3', 'GED;42')"));
        executerSchemaWeb(QStringLiteral(
            "INSERT INTO $.ZUV_BANQUE_VENTILE (ZUV_CODE, ZUV_LI_CODE, ZUV_CPT, ZUV_LIB, ZUV_NOTE, "
            "ZUV_DEB, ZUV_CRE) VALUES (7, 12, '60700000', 'Marchandises', '', 80, 0), "
            "(7, 12, '44566000', 'TVA', '', 20, 0)"));
        executerSchemaWeb(QStringLiteral(
            "INSERT INTO $.TACHE (TA_CODE, TA_SUJET, TA_TERMINE, ZUV_CODE) VALUES (951, 'Lot 7', 1, 7), "
            "(952, 'Lot 12', 1, 12)"));
    }
};

// Account changes listed by the web journal ("CPLC"): the client renamed 60700000 and made it
// letterable, set the reminder level of F000123, and removed ABC ("S").
class FixtureModifsCompteRecupEcrWeb : public FixtureRecupEcrWeb {
protected:
    void completerDossier(TJetStore& base) override {
        FixtureRecupEcrWeb::completerDossier(base);
        base.executer(
            QStringLiteral("UPDATE COMPTE SET CPT_LETTRABLE = \"N\", CPT_JNL_CENTR = \"A\", CPT_REGROUP_EC "
                           "= \"\", CPT_COMPTE_REF = \"\", TVA_CODE = \"\" WHERE CPT_CODE = \"60700000\""));
    }
    void creerTablesWeb() override {
        FixtureRecupEcrWeb::creerTablesWeb();
        executerSchemaWeb(QStringLiteral(
            "INSERT INTO $.COMPTE (CPT_CODE, CPT_LIB, CPT_REGROUP_EC, CPT_JNL_CENTR, CPT_LETTRABLE, "
            "CPT_COMPTE_REF, TVA_CODE, CPT_NIV_REL) VALUES ('60700000', 'Achats modifiés', '', 'A', "
            "'O', '', '', 0), ('F000123', 'Fournisseur Martin', '', 'X', 'N', '', '', 2)"));
        executerSchemaWeb(QStringLiteral(
            "INSERT INTO $.SYNCHRO_ENREG (SE_FONC_CODE, SE_COMMENTAIRE) VALUES "
            "('CPLC', 'S§ABC'), ('CPLC', 'C§60700000'), ('CPLC', 'C§F000123'), ('CPLC', 'C§60700000')"));
    }
};
