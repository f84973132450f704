// The one writer of the dossier's web copy on the private MariaDB server, and the roads that write
// both bases with the web copy failing at each of its statements in turn: the local write stands,
// the web copy is never ahead of it, the failure is logged and shown, and a second run gives every
// row once. A failure is a trigger of the web schema refusing one kind of change on one table.
#include "tests/accounting/suppression/FixtureSuppression.h"

#include "accounting/U_EnregistrementCompta.h"
#include "accounting/copieweb/U_EcrituresWeb.h"
#include "accounting/copieweb/U_EnvoiWeb.h"
#include "accounting/copieweb/U_MarquesWeb.h"
#include "accounting/copieweb/U_RattrapageWeb.h"
#include "accounting/entries/U_GenEcr.h"
#include "accounting/entries/U_SuppressionEcriture.h"
#include "environment/donnees/U_TachesMiroir.h"
#include "foundation/noyau/U_Test.h"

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
            QStringLiteral(
                "SELECT LE_CODE, CPT_CODE, LE_LET, LE_LET_PARTIEL, LE_ORDRE FROM LIGNE_ECRITURE WHERE "
                "ECR_CODE = %1")
                .arg(ecr));
        for (q->First(); !q->Eof(); q->Next())
            executerWeb(
                QStringLiteral(
                    "INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_CODE_MDB, CPT_CODE, LE_LET, LE_LET_PARTIEL, "
                    "LE_ORDRE) VALUES (%1, %2, \"%3\", \"%4\", %5, %6)")
                    .arg(codeWeb, q->Fields(0)->AsString(), q->Fields(1)->AsString(),
                         q->Fields(2)->AsString(), q->Fields(3)->AsBoolean() ? u"1"_qs : u"0"_qs,
                         q->Fields(4)->AsString()));
    }
    // "debit|credit" of year N of the account's web balance row (none: empty).
    static QString balanceWeb(const char* compte) {
        return valeurWeb(QStringLiteral("SELECT BAL_DEB_N, BAL_CRE_N FROM BALANCE WHERE CPT_CODE = '%1'")
                             .arg(QLatin1String(compte)));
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
    // An invoice of C000001 lettered "A" with its payment, both on the web copy: their codes. A
    // partial lettering pays 50 of the invoice.
    static std::pair<int, int> factureEtReglement(bool Partiel = false) {
        const int facture =
            ecriture(5, "OD", QStringLiteral("FAC"),
                     {{"C000001", "120", "0", Partiel ? "A?" : "A"}, {"70700000", "0", "120"}});
        const int reglement = ecriture(6, "OD", QStringLiteral("REG"),
                                       {{"C000001", "0", Partiel ? "50" : "120", Partiel ? "A?" : "A"},
                                        {"60700000", Partiel ? "50" : "120"}});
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
    // The web balance took the dossier's new totals in the first run.
    bool balanceEnvoyee;
    // The letter group is partial (the deletion leaves the payment alone in it: dissolved).
    bool partiel = false;
};

class SuppressionWeb : public RepliqueWeb, public ::testing::WithParamInterface<TPanne> {};

// An invoice lettered with its payment is deleted: locally at once; on the web copy the
// unlettering, the lines, the balances and the header go together after every local write, all or
// none. The second run finds the entry gone locally and finishes the web copy, its letters
// included.
TEST_P(SuppressionWeb, LaSuppressionLocaleResteEtLeSecondPassageFinitLeWeb) {
    const auto [facture, reglement] = factureEtReglement(GetParam().partiel);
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
    // The web balance is never ahead of the dossier's: it has its totals or none yet.
    EXPECT_EQ(balanceWeb("70700000"), GetParam().balanceEnvoyee ? balance("70700000") : QString());
    EXPECT_TRUE(journal().contains(QStringLiteral("Suppression de l'écriture %1").arg(facture)))
        << journal().toStdString();

    reparer();
    TInterceptionMessages messages;
    EXPECT_EQ(SupprimerEcriture(facture, false, false, nullptr, true, false, false), eeEcritureInexistante);
    EXPECT_EQ(messages.Textes(), QStringList());
    EXPECT_EQ(ecritureWeb(facture), QStringLiteral("0|0"));
    EXPECT_EQ(ecritureWeb(reglement), QStringLiteral("2|1"));
    EXPECT_EQ(lettrageWeb(client), QString());
    EXPECT_EQ(balanceWeb("70700000"), balance("70700000"));
    EXPECT_EQ(balance("70700000"), QStringLiteral("0|-120"));
}
INSTANTIATE_TEST_SUITE_P(Pannes, SuppressionWeb,
                         ::testing::Values(TPanne{"LIGNE_ECRITURE", "UPDATE", "2|1", "A", false},
                                           TPanne{"LIGNE_ECRITURE", "DELETE", "2|1", "A", false},
                                           TPanne{"BALANCE", "INSERT", "2|1", "A", false},
                                           TPanne{"ECRITURE", "DELETE", "2|1", "A", false},
                                           TPanne{"LIGNE_ECRITURE", "UPDATE", "2|1", "A", false, true},
                                           TPanne{"LIGNE_ECRITURE", "DELETE", "2|1", "A", false, true},
                                           TPanne{"ECRITURE", "DELETE", "2|1", "A", false, true}),
                         [](const ::testing::TestParamInfo<TPanne>& i) {
                             return std::string(i.param.operation) + '_' + i.param.table +
                                    (i.param.partiel ? "_Partiel" : "");
                         });

// A deletion that fails locally (a line held by another table) sends nothing to the web copy:
// its letters stay on both sides.
TEST_F(RepliqueWeb, UneSuppressionAnnuleeLocalementNeTouchePasLeWeb) {
    const auto [facture, reglement] = factureEtReglement();
    retenirLigne(premiereLigne(facture) + 1);
    EXPECT_EQ(SupprimerEcriture(facture, false, false, nullptr, true, false, false), eeFichier);
    EXPECT_EQ(lettrage(premiereLigne(reglement)), QStringLiteral("A|False"));
    EXPECT_EQ(lettrageWeb(premiereLigne(reglement)), QStringLiteral("A"));
    EXPECT_EQ(lettrageWeb(premiereLigne(facture)), QStringLiteral("A"));
    EXPECT_EQ(ecritureWeb(facture), QStringLiteral("2|1"));
}

// ---- Entry save

// A line on an account the web copy lacks, through the program's start-up registration: the
// account module's insert puts the account on the web copy without a word, the line reaches the
// web copy and its balance row follows locally. When the web copy refuses the line, the local line and
// balance stand and saving the line again sends it once.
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
        EXPECT_EQ(messages.Textes(), QStringList());
    }
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT COUNT(*) FROM COMPTE WHERE CPT_CODE = '21540000'")),
              QStringLiteral("1"));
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

// The save puts the lines in date order and sends the whole order to the web copy with its own
// road. A refused order leaves the web copy as it was, the entry kept behind and the failure
// shown once; saving again sends it whole.
TEST_F(RepliqueWeb, OrdreDesLignesRenvoyeEntierApresUnRefus) {
    TGenererEcriture moteur;
    moteur.SetAnalytique(false);
    ASSERT_EQ(moteur._InitEcriture(2025, 3, u'E', QStringLiteral("OD")), eeOk);
    ASSERT_EQ(moteur._AjouterLigne(20, QString(), QString(), QStringLiteral("Vente"), Monnaie(),
                                   test::euros("100"), QStringLiteral("70700000")),
              eeOk);
    ASSERT_EQ(moteur._AjouterLigne(5, QString(), QString(), QStringLiteral("Client"), test::euros("100"),
                                   Monnaie(), QStringLiteral("C000001")),
              eeOk);
    const int ecr = moteur.GetEcriture().ECR_CODE;
    const auto ordres = [&](bool web) {
        const QString sql = QStringLiteral("SELECT LE_ORDRE FROM LIGNE_ECRITURE WHERE %1 = %2");
        QStringList r;
        for (int i = 0; i < 2; ++i) {
            const int le = moteur.LLignes(i).LE_CODE;
            r << (web ? valeurWeb(sql.arg(QStringLiteral("LE_CODE_MDB")).arg(le))
                      : valeurDossier(sql.arg(QStringLiteral("LE_CODE")).arg(le)));
        }
        return r.join(u'|');
    };
    ASSERT_EQ(ordres(true), QStringLiteral("0|1"));

    panne("LIGNE_ECRITURE", "UPDATE");
    {
        TInterceptionMessages messages;
        ASSERT_EQ(moteur.Valider(true), eeOk);
        AttendreTachesMiroir();
        EXPECT_EQ(messages.Textes().size(), 1) << messages.Textes().join(u'\n').toStdString();
    }
    EXPECT_EQ(ordres(false), QStringLiteral("1|0"));
    EXPECT_EQ(ordres(true), QStringLiteral("0|1"));
    EXPECT_TRUE(journal().contains(QStringLiteral("Enregistrement de l'écriture %1").arg(ecr)))
        << journal().toStdString();
    EXPECT_TRUE(BaseWebEnRetard());

    reparer();
    ASSERT_EQ(moteur.Valider(true), eeOk);
    AttendreTachesMiroir();
    EXPECT_EQ(ordres(false), QStringLiteral("1|0"));
    EXPECT_EQ(ordres(true), QStringLiteral("1|0"));
}

// A save while the client's entry waits on the web copy (60700000 debit 5, 70700000 credit 5):
// each line's road and the save set the web balance rows of their accounts by one statement that
// sums the waiting lines (a multi-table update), not by one of the line's own and another of the
// levelling; every web row is the dossier's totals plus the waiting lines, counted once.
TEST_F(RepliqueWeb, UnEnregistrementSommeLesLignesDuClientUneFoisParRoute) {
    executerWeb(QStringLiteral("INSERT INTO ECRITURE (ECR_ANNEE, ECR_MOIS, ECR_MON, JNL_CODE, ECR_CODE_MDB) "
                               "VALUES (2025, 5, 'E', 'OD', 0)"));
    const QString client = valeurWeb(QStringLiteral("SELECT MAX(ECR_CODE) FROM ECRITURE"));
    executerWeb(
        QStringLiteral("INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_JOUR, CPT_CODE, LE_DEB_PIV, LE_CRE_PIV) "
                       "VALUES (%1, 12, '60700000', 5, 0), (%1, 12, '70700000', 0, 5)")
            .arg(client));
    const auto sommes = [this] {
        return AccesMoteur::LignesServeur(*moteurWeb,
                                          QStringLiteral("SHOW SESSION STATUS LIKE 'Com_update_multi'"))
            .value(0)
            .value(1)
            .toInt();
    };
    TGenererEcriture moteur;
    moteur.SetAnalytique(false);
    ASSERT_EQ(moteur._InitEcriture(2025, 5, u'E', QStringLiteral("OD")), eeOk);
    const struct {
        const char *compte, *debit, *credit;
    } lignes[] = {
        {"70700000", "0", "100"}, {"C000001", "100", "0"}, {"70700000", "0", "20"}, {"C000001", "20", "0"}};
    for (const auto& l : lignes) {
        const int avant = sommes();
        ASSERT_EQ(moteur._AjouterLigne(12, QString(), QString(), QStringLiteral("Ligne"),
                                       test::euros(l.debit), test::euros(l.credit), QLatin1String(l.compte)),
                  eeOk);
        EXPECT_EQ(sommes() - avant, 1) << l.compte;
    }
    const int avant = sommes();
    ASSERT_EQ(moteur.Valider(true), eeOk);
    AttendreTachesMiroir();
    EXPECT_EQ(sommes() - avant, 1);
    EXPECT_FALSE(BaseWebEnRetard());
    EXPECT_EQ(balance("70700000"), QStringLiteral("0|120"));
    EXPECT_EQ(balanceWeb("70700000"), QStringLiteral("0|125"));
    EXPECT_EQ(balanceWeb("C000001"), QStringLiteral("120|0"));
}

// ---- Reversal

// The reversing entry reaches the web copy with its lines, and the reversed entry's new reference
// follows, in one transaction. A refused reference is shown; the local reversal stands (reported
// done), both entries are kept behind on the web copy and its catch-up puts them there.
TEST_F(RepliqueWeb, ExtourneEtSaReferenceSurLeWeb) {
    for (const bool refus : {false, true}) {
        SCOPED_TRACE(refus ? "refus" : "sans refus");
        const int facture = ecriture(5, "OD", QStringLiteral("FAC%1").arg(int(refus)),
                                     {{"C000001", "120"}, {"70700000", "0", "120"}});
        copieWeb(facture);
        if (refus)
            panne("ECRITURE", "UPDATE");
        {
            TInterceptionMessages messages;
            EXPECT_EQ(ExtournerEcriture(facture, 0), eeOk);
            EXPECT_EQ(messages.Textes().size(), refus ? 1 : 0);
        }
        reparer();
        const QString ext = QStringLiteral("EXT-FAC%1").arg(int(refus));
        EXPECT_EQ(reference(facture), ext);
        const int extourne =
            valeurDossier(QStringLiteral("SELECT MAX(ECR_CODE) FROM ECRITURE WHERE ECR_REF = '%1'").arg(ext))
                .toInt();
        ASSERT_NE(extourne, facture);
        EXPECT_EQ(ecritureWeb(extourne), refus ? QStringLiteral("0|0") : QStringLiteral("2|1"));
        EXPECT_EQ(BaseWebEnRetard(), refus);
        EXPECT_TRUE(RattraperBaseWeb());
        EXPECT_EQ(ecritureWeb(extourne), QStringLiteral("2|1"));
        EXPECT_EQ(
            valeurWeb(QStringLiteral("SELECT ECR_REF FROM ECRITURE WHERE ECR_CODE_MDB = %1").arg(facture)),
            ext);
    }
}

// ---- Levelling

// An entry whose period and currency the dossier leaves empty is levelled with them empty on the
// web copy too (Null, not 0 nor an empty text).
TEST_F(RepliqueWeb, UnePeriodeEtUneMonnaieVidesLeRestentSurLeWeb) {
    const int e = ecriture(5, "OD", QStringLiteral("VIDE"), {{"60700000", "10"}, {"70700000", "0", "10"}});
    executerDossier(QStringLiteral("UPDATE ECRITURE SET ECR_ANNEE = NULL, ECR_MOIS = NULL, ECR_MON = NULL "
                                   "WHERE ECR_CODE = %1")
                        .arg(e));
    NoterRetardsWeb({{TGenreRetardWeb::Ecriture, QString::number(e)}}, QStringLiteral("Essai"));
    EXPECT_TRUE(RattraperBaseWeb());
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT ISNULL(ECR_ANNEE), ISNULL(ECR_MOIS), ISNULL(ECR_MON), "
                                       "COUNT(*) FROM ECRITURE WHERE ECR_CODE_MDB = %1")
                            .arg(e)),
              QStringLiteral("1|1|1|1"));
}

} // namespace
