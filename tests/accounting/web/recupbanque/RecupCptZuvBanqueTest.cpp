// The recovery of the bank statement batches on the dossier, its web base and the firm base: what
// it writes, what it removes from the web, the progress of each batch, its report, and a failure
// that leaves every base as it was.
#include "FixtureRecupBanque.h"

#include "accounting/copieweb/U_EcrituresWeb.h"
#include "accounting/copieweb/U_EnvoiWeb.h"
#include "accounting/copieweb/U_RattrapageWeb.h"
#include "foundation/fenetres/F_IntErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_ZuvException.h"
#include "foundation/texte/U_ZuvType.h"
#include "tests/accounting/support/DossierMariaDB.h"

#include <QtWidgets/QListWidget>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

class RecupBanque : public FixtureRecupBanque {
protected:
    void SetUp() override {
        FixtureRecupBanque::SetUp();
        if (HasFatalFailure())
            return;
        // The review window stored the web assignments in the temporary table.
        ASSERT_TRUE(revue.ChargerReleves());
        recuperation = std::make_unique<TRecuperationCptZuvBanque>();
    }
    void TearDown() override {
        recuperation.reset();
        FixtureRecupBanque::TearDown();
    }
    // Runs the recovery, which answers Reussite; the message boxes shown meanwhile go to messages.
    QStringList executer(bool Reussite = true) {
        TInterceptionMessages messages;
        EXPECT_EQ(recuperation->Executer(), Reussite);
        return messages.Textes();
    }
    QStringList rapport() { return recuperation->FormErreurZuvBanque().Lignes(); }

    TRecupEcrWeb revue;
    std::unique_ptr<TRecuperationCptZuvBanque> recuperation;
};

TEST_F(RecupBanque, LinesAreAssignedSplitAndAddedInTheirGroupOrder) {
    EXPECT_EQ(executer(), QStringList());

    EXPECT_EQ(lignesLocales(7),
              (QStringList{
                  // 12, written again first, without assigned amount (its label as the web has it)
                  QStringLiteral("0||Facture \"Martin\"|100|0|0|0|M|M|||06/01/2025"),
                  QStringLiteral("1|C000001|Virement|0|50|0|50|O|O|||02/01/2025"),
                  // 11: the net, then its VAT below
                  QString::fromUtf8("2|60700000|Frais|120|0|100|0|O|M|Ligne ventilée|GED;42|02/01/2025"),
                  // 13: an income credit, the collected VAT below
                  QString::fromUtf8("4|70700000|Vente|0|120|0|100|O|M|Ligne ventilée||02/01/2025"),
                  // 14: neither account nor note (a blank one)
                  QStringLiteral("5||Retrait|50|0|50|0|O|O|||02/01/2025"),
                  // 15: no VAT code, assigned whole
                  QString::fromUtf8("6|21540000|Matériel|30|0|30|0|O|O|Ligne ventilée||02/01/2025"),
                  QStringLiteral("7|44566000|Frais|0|0|20|0|A|A|||05/01/2025"),
                  // 12's rows as entered: a 445 row forbids the split
                  QString::fromUtf8("8|60700000|Marchandises|80|0|80|0|A|A|Ligne ventilée||06/01/2025"),
                  QString::fromUtf8("9|44566000|TVA|20|0|20|0|A|A|TVA à 20 %||06/01/2025"),
                  QStringLiteral("10|44571000|Vente|0|0|0|20|A|A|||07/01/2025"),
              }));
    // The lines of the replicated batch, three of them assigned.
    EXPECT_EQ(lignesLocales(3),
              (QStringList{
                  QString::fromUtf8("1|C000001|Ligne 31|10|0|10|0|O|O|Ligne ventilée||02/01/2025"),
                  QString::fromUtf8("2|C000001|Ligne 32|10|0|10|0|O|O|Ligne ventilée||02/01/2025"),
                  QString::fromUtf8("3|C000001|Ligne 33|10|0|10|0|O|O|Ligne ventilée||02/01/2025"),
                  QStringLiteral("4||Ligne 34|10|0|10|0|O|O|||02/01/2025"),
              }));
}

TEST_F(RecupBanque, HandledBatchesLeaveTheWebAndEveryBatchGetsItsProgress) {
    EXPECT_EQ(tablesWeb(),
              QStringLiteral("ZUV_BANQUE_INFO 7:5,8:1,9:3 ZUV_BANQUE_VENTILE 7:2 ZUV_BANQUE_RELEVE "
                             "7:1,8:1,9:1 TACHE 7:1,8:1,9:1 CIRB 7,8,9,7"));
    EXPECT_EQ(executer(), QStringList());

    // Batch 8 matched no local line: it stays on the web with its task, for a later run.
    EXPECT_EQ(
        tablesWeb(),
        QStringLiteral("ZUV_BANQUE_INFO 8:1 ZUV_BANQUE_VENTILE  ZUV_BANQUE_RELEVE 8:1 TACHE 8:1 CIRB 8"));
    EXPECT_EQ(tachesLocales(), QStringLiteral("8"));
    // 7: 9 of its 10 lines assigned (14 is not); 8: no local line; 9 counts the lines of batch 3
    // that it replicates, and both get 3 of 4.
    EXPECT_EQ(avancements(), QStringLiteral("3:75 7:90 8:-1 9:75"));

    const QString solde = Formater(QStringLiteral("%m"), {test::euros("30")});
    EXPECT_EQ(rapport(),
              (QStringList{
                  QString::fromUtf8("Compte-rendu de la ventilation automatique de la TVA lors de "
                                    "l'intégration des relevés bancaires"),
                  QString::fromUtf8("1 ligne(s) non ventilée(s) automatiquement."),
                  QString(),
                  QString::fromUtf8("Relevé de janvier"),
                  QString(),
                  QString::fromUtf8("Le compte \"21540000\" pour la ligne \"Matériel\" avec un solde de ") +
                      solde + QString::fromUtf8(" n'a pas de code de TVA associé."),
                  QString(),
                  QString::fromUtf8("Relevé de février"),
                  QString(),
                  QString(),
                  QString(),
                  QString(),
                  QString(),
              }));
}

TEST_F(RecupBanque, AReportWithoutUnsplitLineIsEmptied) {
    // 21540000 gets the VAT code: every line splits cleanly.
    executerDossier(QStringLiteral("UPDATE COMPTE SET TVA_CODE = \"1\" WHERE CPT_CODE = \"21540000\""));
    rafraichir({&TDataModuleBDDCompta::TableCOMPTE});
    EXPECT_EQ(executer(), QStringList());
    EXPECT_EQ(rapport(), QStringList());
    EXPECT_TRUE(lignesLocales(7).contains(
        QStringLiteral("6|21540000|Matériel|30|0|25|0|O|M|Ligne ventilée||02/01/2025")));
}

// The web copy refuses the deletions of the handled batches, at each of its tables in turn: the
// local lines are written and the recovery answers done, the failure is shown, every batch stays
// listed on the web and is kept for the catch-up of the web copy; the next run levels the web copy
// first: it writes no line again (no second VAT line) and the batches are off the web.
class RecupBanqueWeb : public RecupBanque, public ::testing::WithParamInterface<const char*> {};

TEST_P(RecupBanqueWeb, AFailureAfterTheCommitIsReportedAndTheNextRunWritesEachLineOnce) {
    executerSchemaWeb(
        QStringLiteral("CREATE TRIGGER $.panne BEFORE DELETE ON $.%1 FOR EACH ROW SIGNAL SQLSTATE '45000' "
                       "SET MESSAGE_TEXT = 'panne web'")
            .arg(QLatin1String(GetParam())));
    const QString web = tablesWeb();
    const QStringList messages = executer();
    EXPECT_TRUE(recuperation->WebEnRetard());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(MessageEchecBaseWeb())) << messages.first().toStdString();
    EXPECT_TRUE(messages.first().contains(QStringLiteral("panne web"))) << messages.first().toStdString();
    EXPECT_EQ(tablesWeb(), web);
    const QStringList lignes7 = lignesLocales(7), lignes3 = lignesLocales(3);
    EXPECT_EQ(lignes7.filter(QStringLiteral("|44566000|Frais|")).size(), 1);
    EXPECT_TRUE(journal().contains(QStringLiteral("Intégration des relevés bancaires")))
        << journal().toStdString();
    executerSchemaWeb(QStringLiteral("DROP TRIGGER $.panne"));

    // The review window is validated again on the batches still listed; the program's catch-up
    // of the web copy is there.
    EnregistrerCopieWeb(TMiseANiveauWeb::Rattrapage);
    ASSERT_TRUE(revue.ChargerReleves());
    recuperation = std::make_unique<TRecuperationCptZuvBanque>();
    EXPECT_EQ(executer(), QStringList());
    EXPECT_EQ(lignesLocales(7), lignes7);
    EXPECT_EQ(lignesLocales(3), lignes3);
    EXPECT_EQ(
        tablesWeb(),
        QStringLiteral("ZUV_BANQUE_INFO 8:1 ZUV_BANQUE_VENTILE  ZUV_BANQUE_RELEVE 8:1 TACHE 8:1 CIRB 8"));
}
INSTANTIATE_TEST_SUITE_P(TablesWeb, RecupBanqueWeb,
                         ::testing::Values("ZUV_BANQUE_INFO", "ZUV_BANQUE_VENTILE", "ZUV_BANQUE_RELEVE",
                                           "SYNCHRO_ENREG", "TACHE"));

TEST_F(RecupBanque, ABatchCodeThatIsNotANumberRaisesBeforeAnyWrite) {
    executerWeb(
        QStringLiteral("INSERT INTO SYNCHRO_ENREG (SE_FONC_CODE, SE_REQUETE) VALUES ('CIRB', 'lot 10')"));
    const QStringList avant = lignesLocales(7);
    EXPECT_THROW(recuperation->Executer(), EConvertError);
    EXPECT_EQ(lignesLocales(7), avant);
}

// The local task table is gone: the deletion of batch 7's task fails after the statements of its
// lines ran, before those of batch 9.
class RecupBanqueEchec : public RecupBanque {
protected:
    void completerDossier(TJetStore& base) override {
        RecupBanque::completerDossier(base);
        base.executer(QStringLiteral("DROP TABLE TACHE"));
    }
};

TEST_F(RecupBanqueEchec, AFailureInTheMiddleLeavesTheLocalAndWebBasesAsTheyWere) {
    const QStringList lignes7 = lignesLocales(7), lignes3 = lignesLocales(3);
    const QString web = tablesWeb(), avancement = avancements();

    const QStringList messages = executer(false);

    // The failure is shown once, when the progress window closes.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("TACHE"))) << messages.first().toStdString();
    EXPECT_EQ(lignesLocales(7), lignes7);
    EXPECT_EQ(lignesLocales(3), lignes3);
    EXPECT_EQ(tablesWeb(), web);
    EXPECT_EQ(avancements(), avancement);
}

} // namespace

namespace {

// The same failure with the dossier on a schema of the private MariaDB server, whose engine runs
// the statements in its immediate transaction.
class RecupBanqueEchecMariaDB : public RecupBanque {
protected:
    void SetUp() override {
        EXIGER_SERVEUR_MARIADB();
        RecupBanque::SetUp();
        if (HasFatalFailure())
            return;
        QStringList lignes = {
            QStringLiteral(
                "INSERT INTO %1.PARAMETRE_COMPTA (PAR_CODE, PAR_REV_DATE, PAR_ED_DEF, PAR_SAISIE_SUPERV, "
                "PAR_ECH, PAR_LONG_CPT, PAR_CONTR_DATE, PAR_CONTR_JNL) VALUES (1, '2025-06-30', "
                "'2025-01-31', 'C', 'N', 8, 'N', 'OD')"),
            QStringLiteral("INSERT INTO %1.TVA (TVA_CODE, TVA_TAUX, TVA_CPT_COLLECTEE, TVA_CPT_DEDUCTIBLE, "
                           "TVA_DATE_VALIDITE) VALUES (1, 20, '44571000', '44566000', '1899-12-30')"),
            QStringLiteral("DROP TABLE %1.TACHE"),
        };
        for (const char* c : {"60700000", "70700000", "21540000", "44566000", "44571000", "C000001"})
            lignes << test::lignesCompteMariaDB(QLatin1String(c));
        lignes << QStringLiteral(
            "UPDATE %1.COMPTE SET TVA_CODE = '1' WHERE CPT_CODE IN ('60700000', '70700000')");
        // The local lines as the Jet base holds them.
        auto q = CreerObjetRequete(QStringLiteral("DB_D_COMPTA"),
                                   QStringLiteral("SELECT * FROM ZUV_BANQUE_LIGNE"));
        for (q->First(); !q->Eof(); q->Next()) {
            const auto t = [&](const char* c) { return q->FieldByName(QLatin1String(c))->AsString(); };
            lignes << QStringLiteral(
                          "INSERT INTO %1.ZUV_BANQUE_LIGNE (ZUV_LI_CODE, ZUV_LI_LOT, ZUV_LI_ORDRE, ZUV_CODE, "
                          "ZUV_LI_CPT, ZUV_LI_LIB, ZUV_LI_LIBM, ZUV_LI_PIE, ZUV_LI_PIEM, ZUV_LI_DEB, "
                          "ZUV_LI_DEBM, ZUV_LI_CRE, ZUV_LI_CREM, ZUV_LI_NAT, ZUV_LI_NATM, ZUV_LI_NOTE, "
                          "ZUV_LI_DAT, ZUV_LI_DATM, ZUV_LI_GED) VALUES (") +
                          QStringList{
                              t("ZUV_LI_CODE"),
                              t("ZUV_LI_LOT"),
                              t("ZUV_LI_ORDRE"),
                              t("ZUV_CODE"),
                              u'\'' + t("ZUV_LI_CPT") + u'\'',
                              u'\'' + t("ZUV_LI_LIB") + u'\'',
                              u'\'' + t("ZUV_LI_LIB") + u'\'',
                              QStringLiteral("''"),
                              QStringLiteral("''"),
                              MontantEnTexteSQL(q->FieldByName(QStringLiteral("ZUV_LI_DEB"))->AsCurrency()),
                              MontantEnTexteSQL(q->FieldByName(QStringLiteral("ZUV_LI_DEBM"))->AsCurrency()),
                              MontantEnTexteSQL(q->FieldByName(QStringLiteral("ZUV_LI_CRE"))->AsCurrency()),
                              MontantEnTexteSQL(q->FieldByName(QStringLiteral("ZUV_LI_CREM"))->AsCurrency()),
                              QStringLiteral("'O'"),
                              QStringLiteral("'O'"),
                              QStringLiteral("''"),
                              QStringLiteral("'2025-01-02'"),
                              QStringLiteral("'2025-01-02'"),
                              QStringLiteral("''")}
                              .join(QStringLiteral(", ")) +
                          u')';
        }
        lignesJet_ = lignesLocales(7) + lignesLocales(3);
        mariaDB_.emplace(QStringLiteral("d_compta_recupbanque"));
        mariaDB_->deplacer(cabinet.repBase, lignes);
    }
    void TearDown() override {
        RecupBanque::TearDown();
        mariaDB_.reset();
    }

    QStringList lignesJet_;

private:
    std::optional<test::DossierMariaDB> mariaDB_;
};

TEST_F(RecupBanqueEchecMariaDB, AFailureInTheMiddleLeavesTheDossierAsItWas) {
    ASSERT_EQ(lignesLocales(7) + lignesLocales(3), lignesJet_);
    const QString web = tablesWeb();

    const QStringList messages = executer(false);

    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("TACHE"), Qt::CaseInsensitive))
        << messages.first().toStdString();
    EXPECT_EQ(lignesLocales(7) + lignesLocales(3), lignesJet_);
    EXPECT_EQ(tablesWeb(), web);
}

} // namespace
