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
#include "accounting/entries/U_RecupEcrWeb.h"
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
        const QString s = schemaWeb();
        const auto web = [&](const QString& sql) {
            AccesMoteur::Executer(*moteurWeb, QString(sql).replace(QStringLiteral("$."), s + u'.'));
        };
        web(QStringLiteral(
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
            web(QStringLiteral("INSERT INTO $.ECRITURE (ECR_CODE, ECR_ANNEE, ECR_MOIS, JNL_CODE, ECR_GED, "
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
                    web(QStringLiteral("INSERT INTO $.LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, LE_PIECE, "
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
        web(QStringLiteral(
            "INSERT INTO $.ANALYTIQUE (LE_CODE, ANA_N1, ANA_DEB_PIV, ANA_CRE_PIV) VALUES (1, 'A1', 60, 0), "
            "(1, 'A2', 40, 0)"));
        web(QStringLiteral(
            "INSERT INTO $.TACHE (TA_CODE, ECR_CODE, TA_TERMINE, TA_SUJET) VALUES (901, 104, 0, "
            "'Ouverte'), (902, 201, 0, 'Ouverte'), (903, 101, 1, 'Terminée'), (904, 0, 0, 'Sans écriture')"));
    }

    // The list as text, "101 301".
    static QString liste(const TListeEntier& l) { return l.EnChaine(u' '); }
};
