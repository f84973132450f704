// The account window on the firm as the demo generator builds it, nothing added to its bases: an
// account created from a bare new record (its Yes/No columns left to the base, as the account
// number check makes it), then renumbered with its entry line, each save read back from the base.
#include "accounting/accounts/U_EditCompte.h"
#include "data/U_UtilsDiversRequetes.h"
#include "foundation/theme/mdBUTTONS.h"
#include "tests/accounting/modifcompte/FixtureModifCompte.h"
#include "tests/accounting/support/MessageGestion.h"

#include <QtWidgets/QLineEdit>
#include <gtest/gtest.h>

namespace {

class CabinetDemo : public AvecModifCompte<FixtureDossierCompta> {
protected:
    void completerDossier(TJetStore&) override {}
    void completerCommun(TJetStore&) override {}
};

TEST_F(CabinetDemo, CreatesRenumbersAndSavesAnAccount) {
    TInterceptionMessages messages;
    {
        TZuvTable t;
        t.SetDatabaseName(QStringLiteral("DB_D_COMPTA"));
        t.SetTableName(QStringLiteral("COMPTE"));
        t.Open();
        t.Append();
        TModifCompte m;
        m.TableCompte = &t;
        const bool vu =
            pendantModale<TFormModifCompte>([&] { EXPECT_TRUE(m.Executer()); },
                                            [](TFormModifCompte& f) {
                                                f.EntrerNumero();
                                                f.EditCompte->setText(QStringLiteral("62600000"));
                                                f.QuitterNumero();
                                                f.DBEditCPT_LIB->setText(QStringLiteral("Frais postaux"));
                                                f.BitBtnOK->click();
                                            });
        EXPECT_TRUE(vu);
    }
    // Not collective, not barred from entry.
    EXPECT_EQ(
        valeurDossier(QStringLiteral("SELECT CPT_LIB & \"|\" & IIF(CPT_COL, \"O\", \"N\") & "
                                     "IIF(CPT_INTERDIT_SAISIE, \"O\", \"N\") FROM COMPTE WHERE CPT_CODE = "
                                     "\"62600000\"")),
        QStringLiteral("Frais postaux|NN"));

    // The generated purchases account with one entry line moves to a new number.
    const int ecr =
        int(ExecuterSQLInsert(QStringLiteral("DB_D_COMPTA"),
                              QStringLiteral("INSERT INTO ECRITURE (ECR_ANNEE, ECR_MOIS, ECR_MON, JNL_CODE) "
                                             "VALUES (2025, 5, \"E\", \"AC\")"),
                              true));
    const int le = int(
        ExecuterSQLInsert(QStringLiteral("DB_D_COMPTA"),
                          QStringLiteral("INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, CPT_CODE, "
                                         "LE_DEB_ORG, LE_DEB_PIV) VALUES (%1, 0, 15, \"60600000\", 12.34, "
                                         "12.34)")
                              .arg(ecr),
                          true));
    auto t = tableCompte(QStringLiteral("60600000"));
    auto f = fenetre(*t);
    f->EntrerNumero();
    f->EditCompte->setText(QStringLiteral("60610000"));
    f->QuitterNumero();
    EXPECT_EQ(f->ValiderCompte(), 1);
    f->reject();
    EXPECT_EQ(lignesDossier(QStringLiteral("SELECT CPT_CODE FROM COMPTE WHERE CPT_CODE LIKE \"606*\"")),
              QStringList{QStringLiteral("60610000")});
    EXPECT_EQ(
        valeurDossier(
            QStringLiteral("SELECT CPT_CODE FROM LIGNE_ECRITURE WHERE LE_CODE = %1 AND LE_DEB_PIV = 12.34")
                .arg(le)),
        QStringLiteral("60610000"));
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
}

} // namespace
