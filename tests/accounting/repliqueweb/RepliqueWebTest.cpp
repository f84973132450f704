// The one writer of the dossier's web copy on the private MariaDB server, and the roads that write
// both bases with the web copy failing at each of its statements in turn: the local write stands,
// the web copy is never ahead of it, the failure is logged and shown, and a second run gives every
// row once. A failure is a trigger of the web schema refusing one kind of change on one table.
#include "tests/accounting/suppression/FixtureSuppression.h"

#include "accounting/U_EnregistrementCompta.h"
#include "accounting/entries/U_GenEcr.h"
#include "accounting/entries/U_SuppressionEcriture.h"
#include "environment/donnees/U_EcrituresWeb.h"
#include "foundation/U_Test.h"

#include <gtest/gtest.h>
#include <utility>

namespace {

class RepliqueWeb : public test::FixtureSuppressionBase<FixtureBaseWeb> {
protected:
    void creerTablesWeb() override {
        // As the accounting module connects the web copy: literals are escaped by their authors.
        AccesMoteur::SetGestionCaractereEchappement(*moteurWeb, false);
        test::FixtureSuppressionBase<FixtureBaseWeb>::creerTablesWeb();
    }
    void SetUp() override {
        test::FixtureSuppressionBase<FixtureBaseWeb>::SetUp();
        if (HasFatalFailure())
            return;
        EnregistrerComptabilite();
        executerDossier(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_MODE_PUBLICATION_TESSALD = 0"));
        rafraichir({&TDataModuleBDDCompta::TablePARAMETRE});
        executerWeb(QStringLiteral(
            "INSERT INTO JOURNAL (JNL_CODE, JNL_LIB, JNL_NATURE) VALUES (\"OD\", \"Divers\", 0)"));
        for (const char* compte : {"C000001", "60700000", "70700000"})
            executerWeb(
                QStringLiteral(
                    "INSERT INTO COMPTE (CPT_CODE, CPT_LIB, CPT_ACT) VALUES (\"%1\", \"Compte\", \"O\")")
                    .arg(QLatin1String(compte)));
    }
    // The web copy refuses Operation ("INSERT", "UPDATE", "DELETE") on Table until repaired.
    void panne(const char* Table, const char* Operation) {
        executerSchemaWeb(
            QStringLiteral("CREATE TRIGGER $.panne BEFORE %1 ON $.%2 FOR EACH ROW SIGNAL SQLSTATE '45000' "
                           "SET MESSAGE_TEXT = 'panne web'")
                .arg(QLatin1String(Operation), QLatin1String(Table)));
    }
    void reparer() { executerSchemaWeb(QStringLiteral("DROP TRIGGER IF EXISTS $.panne")); }

    // The web copy of a stored entry, lines with their lettering.
    static void copieWeb(int ecr) {
        executerWeb(QStringLiteral("INSERT INTO ECRITURE (ECR_ANNEE, ECR_MOIS, ECR_MON, JNL_CODE, "
                                   "ECR_CODE_MDB) VALUES (2025, 5, "
                                   "\"E\", \"OD\", %1)")
                        .arg(ecr));
        const QString codeWeb =
            valeurWeb(QStringLiteral("SELECT ECR_CODE FROM ECRITURE WHERE ECR_CODE_MDB = %1").arg(ecr));
        auto q = CreerObjetRequete(
            QStringLiteral("DB_D_COMPTA"),
            QStringLiteral("SELECT LE_CODE, CPT_CODE, LE_LET FROM LIGNE_ECRITURE WHERE ECR_CODE = %1")
                .arg(ecr));
        for (q->First(); !q->Eof(); q->Next())
            executerWeb(
                QStringLiteral(
                    "INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_CODE_MDB, CPT_CODE, LE_LET) VALUES (%1, %2, "
                    "\"%3\", \"%4\")")
                    .arg(codeWeb, q->Fields(0)->AsString(), q->Fields(1)->AsString(),
                         q->Fields(2)->AsString()));
    }
    // "lines|header" of an entry on the web copy.
    static QString ecritureWeb(int ecr) {
        return valeurWeb(
            QStringLiteral(
                "SELECT (SELECT COUNT(*) FROM LIGNE_ECRITURE L INNER JOIN ECRITURE E ON L.ECR_CODE = "
                "E.ECR_CODE WHERE E.ECR_CODE_MDB = %1), (SELECT COUNT(*) FROM ECRITURE WHERE "
                "ECR_CODE_MDB = %1)")
                .arg(ecr));
    }
    // An invoice of C000001 lettered "A" with its payment, both on the web copy: their codes.
    static std::pair<int, int> factureEtReglement() {
        const int facture =
            ecriture(5, "OD", QStringLiteral("FAC"), {{"C000001", "120", "0", "A"}, {"70700000", "0", "120"}});
        const int reglement =
            ecriture(6, "OD", QStringLiteral("REG"), {{"C000001", "0", "120", "A"}, {"60700000", "120"}});
        copieWeb(facture);
        copieWeb(reglement);
        return {facture, reglement};
    }
    static QString lettrageWeb(int leCode) {
        return valeurWeb(
            QStringLiteral("SELECT LE_LET FROM LIGNE_ECRITURE WHERE LE_CODE_MDB = %1").arg(leCode));
    }
};

// ---- The writer

// The statements of one collection reach the web copy all or none; a failure is logged with the
// dossier, the road and the statement, shown once and answered; texts arrive as they were.
TEST_F(RepliqueWeb, UneCollectionPasseEntiereOuPasDuTout) {
    const QString sujet = QStringLiteral("L'été \"chaud\" \\ 100 %");
    const QStringList requetes = {
        QStringLiteral("INSERT INTO TACHE (TA_CODE, TA_SUJET) VALUES (1, %1)").arg(TexteWeb(sujet)),
        QStringLiteral("UPDATE COMPTE SET CPT_LIB = %1 WHERE CPT_CODE = '60700000'").arg(TexteWeb(sujet)),
        QStringLiteral("DELETE FROM JOURNAL WHERE JNL_CODE = 'OD'")};
    panne("JOURNAL", "DELETE");
    {
        TInterceptionMessages messages;
        TEcrituresWeb web(QStringLiteral("Essai"));
        web.Ajouter(requetes);
        EXPECT_FALSE(web.Envoyer());
        EXPECT_TRUE(web.Vide());
        ASSERT_EQ(messages.Textes().size(), 1);
        EXPECT_TRUE(messages.Textes()[0].startsWith(MessageEchecBaseWeb() + QStringLiteral("\r\n\r\n")));
    }
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT COUNT(*) FROM TACHE")), QStringLiteral("0"));
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT CPT_LIB FROM COMPTE WHERE CPT_CODE = '60700000'")),
              QStringLiteral("Compte"));
    EXPECT_TRUE(journal().contains(QStringLiteral("Base web du dossier %1, Essai : ").arg(dossierCompta())))
        << journal().toStdString();
    EXPECT_TRUE(journal().contains(requetes[2])) << journal().toStdString();

    reparer();
    TInterceptionMessages messages;
    TEcrituresWeb web(QStringLiteral("Essai"));
    web.Ajouter(requetes);
    EXPECT_TRUE(web.Envoyer());
    EXPECT_EQ(messages.Textes(), QStringList());
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT TA_SUJET FROM TACHE")), sujet);
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT CPT_LIB FROM COMPTE WHERE CPT_CODE = '60700000'")), sujet);
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT COUNT(*) FROM JOURNAL")), QStringLiteral("0"));
}

// ---- Deletion with its unlettering

struct TPanne {
    const char* table;
    const char* operation;
    // What the web copy keeps of the deleted entry until the second run: "lines|header", and the
    // lettering of the other entry's web line.
    const char* ecriture;
    const char* lettrage;
};

class SuppressionWeb : public RepliqueWeb, public ::testing::WithParamInterface<TPanne> {};

// An invoice lettered with its payment is deleted: locally at once; on the web copy the
// unlettering and the lines go together after the commit, the header after them only. The second
// run finds the entry gone locally and finishes the web copy, its letters included.
TEST_P(SuppressionWeb, LaSuppressionLocaleResteEtLeSecondPassageFinitLeWeb) {
    const auto [facture, reglement] = factureEtReglement();
    const int client = premiereLigne(reglement);
    panne(GetParam().table, GetParam().operation);
    {
        TInterceptionMessages messages;
        EXPECT_EQ(SupprimerEcriture(facture, false, false, nullptr, true, false, false), eeOk);
        ASSERT_EQ(messages.Textes().size(), 1);
        EXPECT_TRUE(messages.Textes()[0].contains(QStringLiteral("panne web")))
            << messages.Textes()[0].toStdString();
    }
    EXPECT_FALSE(enteteExiste(facture));
    EXPECT_EQ(nbLignes(facture), 0);
    EXPECT_EQ(lettrage(client), QStringLiteral("|False"));
    EXPECT_EQ(ecritureWeb(facture), QLatin1String(GetParam().ecriture));
    EXPECT_EQ(lettrageWeb(client), QLatin1String(GetParam().lettrage));
    EXPECT_TRUE(journal().contains(QStringLiteral("Suppression de l'écriture %1").arg(facture)))
        << journal().toStdString();

    reparer();
    TInterceptionMessages messages;
    EXPECT_EQ(SupprimerEcriture(facture, false, false, nullptr, true, false, false), eeEcritureInexistante);
    EXPECT_EQ(messages.Textes(), QStringList());
    EXPECT_EQ(ecritureWeb(facture), QStringLiteral("0|0"));
    EXPECT_EQ(ecritureWeb(reglement), QStringLiteral("2|1"));
    EXPECT_EQ(lettrageWeb(client), QString());
}
INSTANTIATE_TEST_SUITE_P(Pannes, SuppressionWeb,
                         ::testing::Values(TPanne{"LIGNE_ECRITURE", "UPDATE", "2|1", "A"},
                                           TPanne{"LIGNE_ECRITURE", "DELETE", "2|1", "A"},
                                           TPanne{"ECRITURE", "DELETE", "0|1", ""}),
                         [](const ::testing::TestParamInfo<TPanne>& i) {
                             return std::string(i.param.operation) + '_' + i.param.table;
                         });

// A deletion that fails locally (a line held by another table) sends nothing to the web copy:
// its letters stay on both sides.
TEST_F(RepliqueWeb, UneSuppressionAnnuleeLocalementNeTouchePasLeWeb) {
    const auto [facture, reglement] = factureEtReglement();
    executerDossier(
        QStringLiteral("INSERT INTO REFUS_LIGNE (LE_CODE) VALUES (%1)").arg(premiereLigne(facture) + 1));
    EXPECT_EQ(SupprimerEcriture(facture, false, false, nullptr, true, false, false), eeFichier);
    EXPECT_EQ(lettrage(premiereLigne(reglement)), QStringLiteral("A|False"));
    EXPECT_EQ(lettrageWeb(premiereLigne(reglement)), QStringLiteral("A"));
    EXPECT_EQ(lettrageWeb(premiereLigne(facture)), QStringLiteral("A"));
    EXPECT_EQ(ecritureWeb(facture), QStringLiteral("2|1"));
}

// ---- Entry save

// A line on an account the web copy lacks, through the program's start-up registration: the
// account module's insert is asked for the account (the generated web chart lacks the columns it
// names: its failure is shown with its own text), the line reaches the web copy and its balance
// row follows locally. When the web copy refuses the line, the local line and balance stand and
// saving the line again sends it once.
TEST_F(RepliqueWeb, LigneSurUnCompteAbsentDuWeb) {
    TGenererEcriture moteur;
    moteur.SetAnalytique(false);
    ASSERT_EQ(moteur._InitEcriture(2025, 3, u'E', QStringLiteral("OD")), eeOk);
    ASSERT_TRUE(moteur.EcrQuorelExiste());
    {
        TInterceptionMessages messages;
        ASSERT_EQ(moteur._AjouterLigne(5, QString(), QString(), QStringLiteral("Matériel"),
                                       test::euros("100"), Monnaie(), QStringLiteral("21540000")),
                  eeOk);
        ASSERT_EQ(messages.Textes().size(), 1);
        EXPECT_TRUE(
            messages.Textes()[0].startsWith(QStringLiteral("Erreur lors de l'ajout du compte web !")));
    }
    const int materiel = moteur.LLignes(0).LE_CODE;
    EXPECT_EQ(
        valeurWeb(QStringLiteral("SELECT CPT_CODE FROM LIGNE_ECRITURE WHERE LE_CODE_MDB = %1").arg(materiel)),
        QStringLiteral("21540000"));
    EXPECT_EQ(balance("21540000"), QStringLiteral("100|0"));

    panne("LIGNE_ECRITURE", "INSERT");
    {
        TInterceptionMessages messages;
        ASSERT_EQ(moteur._AjouterLigne(5, QString(), QString(), QStringLiteral("Vente"), Monnaie(),
                                       test::euros("100"), QStringLiteral("70700000")),
                  eeOk);
        EXPECT_EQ(messages.Textes().size(), 1);
    }
    const int vente = moteur.LLignes(1).LE_CODE;
    EXPECT_EQ(nbLignes(moteur.GetEcriture().ECR_CODE), 2);
    EXPECT_EQ(balance("70700000"), QStringLiteral("0|100"));
    EXPECT_EQ(
        valeurWeb(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE LE_CODE_MDB = %1").arg(vente)),
        QStringLiteral("0"));

    reparer();
    ASSERT_EQ(moteur.ModifierLibelleLigne(1, QStringLiteral("Vente de marchandises")), eeOk);
    EXPECT_EQ(
        valeurWeb(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE LE_CODE_MDB = %1").arg(vente)),
        QStringLiteral("1"));
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE")), QStringLiteral("2"));
    EXPECT_EQ(balance("70700000"), QStringLiteral("0|100"));
}

} // namespace
