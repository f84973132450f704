// A Jet store file in a temporary folder with the tables the cases read: scratch tables named apart
// from the firm's own (T_ECRITURE, T_COMPTE), the engine being tested below any base family.
#pragma once
#include "platform/jet/JetStore.h"
#include "tests/support/Dossiers.h"
#include <gtest/gtest.h>
#include <optional>

class BaseJetTest : public ::testing::Test {
protected:
    void SetUp() override {
        chemin_ = dossier_.fichier(QStringLiteral("D_COMPTA.MDB"));
        store_.emplace(TJetStore::creer(chemin_));
        TJetStore& s = *store_;
        s.executer(QStringLiteral("CREATE TABLE UN (X LONG)"));
        s.executer(QStringLiteral("INSERT INTO UN (X) VALUES (1)"));
        s.executer(QStringLiteral(
            "CREATE TABLE [T_ECRITURE] (ID COUNTER, LE_COMPTE TEXT(20), LE_LIB TEXT(50), LE_DATE DATETIME, "
            "LE_DEB_PIV CURRENCY, LE_CRE_PIV CURRENCY, LE_LETTRE YESNO, LE_QTE LONG, LE_NOTE MEMO)"));
    }

    TJetStore& store() { return *store_; }

    // Four entries of T_ECRITURE: 411A twice (a date, a date and time), 411a, 512 without a date.
    void remplirEcritures() {
        const char* lignes[] = {
            "INSERT INTO T_ECRITURE (LE_COMPTE, LE_LIB, LE_DATE, LE_DEB_PIV, LE_CRE_PIV, LE_LETTRE, LE_QTE) "
            "VALUES (\"411A\", \"Facture\", DATESERIAL(2024,3,5), 0.10, 0, TRUE, 1)",
            "INSERT INTO T_ECRITURE (LE_COMPTE, LE_LIB, LE_DATE, LE_DEB_PIV, LE_CRE_PIV, LE_LETTRE, LE_QTE) "
            "VALUES (\"411A\", \"Facture\", '05-03-2024 14:05:09', 0.20, 0, TRUE, 2)",
            "INSERT INTO T_ECRITURE (LE_COMPTE, LE_LIB, LE_DATE, LE_DEB_PIV, LE_CRE_PIV, LE_LETTRE, LE_QTE) "
            "VALUES (\"411a\", \"Règlement\", #3/6/2024#, 0, 0.30, FALSE, 3)",
            "INSERT INTO T_ECRITURE (LE_COMPTE, LE_LIB, LE_DATE, LE_DEB_PIV, LE_CRE_PIV, LE_LETTRE, LE_QTE) "
            "VALUES (\"512\", \"LE_COMPTE\", 0, 10.01, 0.01, FALSE, 4)",
        };
        for (const char* l : lignes)
            store().executer(QString::fromUtf8(l));
    }

    // First value of the first row.
    QVariant valeur(const QString& jet) {
        const TJetResultat r = store().requete(jet);
        return r.lignes.isEmpty() ? QVariant(QStringLiteral("<aucune ligne>")) : r.lignes[0].value(0);
    }

    qint64 compter(const QString& jet) { return valeur(jet).toLongLong(); }

    test::DossierTemporaire dossier_;
    QString chemin_;
    std::optional<TJetStore> store_;
};
