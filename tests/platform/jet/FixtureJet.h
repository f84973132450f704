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
