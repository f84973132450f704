// Deleting and reversing stored entries: the outcomes by lock and answer, the reversal, the
// local deletion in one transaction (history rows, links, balances, unlettering) and its failure
// left without trace, on the Jet store and on a schema of the private MariaDB server; the origin
// marks of review-generated entries; the web copy; on the server, a line written while another
// session deletes its entry, and a header moved with a line the engine never loaded.
#include "tests/accounting/support/DossierMariaDB.h"
#include "tests/accounting/suppression/FixtureSuppression.h"

#include "accounting/U_EnregistrementCompta.h"
#include "accounting/entries/U_GenEcr.h"
#include "accounting/entries/U_SuppressionEcriture.h"
#include "data/U_AccesMoteur.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDGuideRev.h"
#include "environment/donnees/U_CreationTableBalArc.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/DateJour.h"

#include <QtCore/QDate>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QScopeGuard>
#include <QtCore/QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <tuple>
#include <utility>

namespace {

using test::jourCompta;
using test::L;

// ---- Outcomes by lock and answer (Jet store)

class Suppression : public test::FixtureSuppressionBase<FixtureDossierCompta> {};

// Final edition 31/01/2025, BQB locked to 31/03/2025, review date 30/06/2025.
TEST_F(Suppression, ResultatsSelonVerrousEtReponses) {
    const QString questionBloque =
        QStringLiteral("L'écriture déjà générée est sur un journal bloqué, souhaitez-vous "
                       "extourner cette écriture au 1er jour du mois suivant ?");
    const QString questionValidee =
        QStringLiteral("Cette écriture a été validée, souhaitez-vous l'extourner ?");
    const QString validee = QStringLiteral("ECR_DATE_VAL = #06/01/2025#, ECR_COL_VAL = \"DUPONT\"");
    const std::initializer_list<L> lignes = {{"60700000", "100"}, {"70700000", "0", "100"}};
    enum TIssue { Gardee, Supprimee, Extournee };
    const struct {
        const char* cas;
        int mois;
        const char* journal;
        QString entete;
        bool confirmer, proposer;
        QList<int> reponses;
        TErreurEcriture attendu;
        TIssue issue;
        QString question;
    } cas[] = {
        {"édition définitive", 1, "OD", {}, false, false, {}, eeInfDateEdDef, Gardee, {}},
        {"journal bloqué", 3, "BQB", {}, false, false, {}, eeJournalBloque, Gardee, {}},
        // The lock's warning comes first.
        {"journal bloqué, extourne acceptée",
         3,
         "BQB",
         {},
         false,
         true,
         {mrOk, mrYes},
         eeOk,
         Extournee,
         questionBloque},
        {"journal bloqué, extourne refusée",
         3,
         "BQB",
         {},
         false,
         true,
         {mrOk, mrNo},
         eeJournalBloque,
         Gardee,
         questionBloque},
        {"bloquée par un collaborateur",
         5,
         "OD",
         QStringLiteral("ECR_COL_BLOQUE = \"#PAS\""),
         false,
         false,
         {},
         eeEcritureBloquee,
         Gardee,
         {}},
        {"validée, extourne acceptée",
         5,
         "OD",
         validee,
         true,
         false,
         {mrYes},
         eeOk,
         Extournee,
         questionValidee},
        {"validée, extourne refusée",
         5,
         "OD",
         validee,
         true,
         false,
         {mrNo},
         eeEcritureValidee,
         Gardee,
         questionValidee},
        {"validée sans confirmation", 5, "OD", validee, false, false, {}, eeOk, Extournee, {}},
        {"libre", 5, "OD", {}, true, true, {}, eeOk, Supprimee, {}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        const QString ref = QStringLiteral("R-%1").arg(&c - cas);
        const int ecr = ecriture(c.mois, c.journal, ref, lignes, c.entete);
        TInterceptionMessages messages;
        for (int r : c.reponses)
            messages.AjouterReponse(r);
        EXPECT_EQ(SupprimerEcriture(ecr, false, c.confirmer, nullptr, true, c.proposer, false), c.attendu);
        EXPECT_EQ(messages.Textes().contains(c.question), !c.question.isEmpty())
            << messages.Textes().join(u'\n').toStdString();
        EXPECT_EQ(nbLignes(ecr), c.issue == Supprimee ? 0 : 2);
        EXPECT_EQ(enteteExiste(ecr), c.issue != Supprimee);
        EXPECT_EQ(reference(ecr),
                  c.issue == Extournee ? u"EXT-"_qs + ref : (c.issue == Gardee ? ref : QString()));
        const QStringList extourne =
            colonne(QStringLiteral("SELECT ECR_ANNEE, ECR_MOIS, ECR_EXT FROM ECRITURE WHERE ECR_REF = %1")
                        .arg(LitteralTexteJet(u"EXT-"_qs + ref)));
        // The reversed entry and, when reversed, its reversing entry carry the new reference.
        EXPECT_EQ(extourne.size(), c.issue == Extournee ? 2 : 0);
    }
    // Missing, header without lines (deleted), supervised account.
    EXPECT_EQ(SupprimerEcriture(99999, false, false, nullptr, true, false, false), eeEcritureInexistante);
    const int vide = ecriture(5, "OD", QStringLiteral("VIDE"), {});
    EXPECT_EQ(SupprimerEcriture(vide, false, false, nullptr, true, false, false), eeEcritureInexistante);
    EXPECT_FALSE(enteteExiste(vide));
    EXPECT_EQ(SupprimerEcriture(-4, false, false, nullptr, true, false, false), eeOk);
    const int supervisee = ecriture(5, "OD", QStringLiteral("SUP"), lignes);
    executerDossier(
        QStringLiteral("UPDATE BALANCE SET COL_CODE_SUP = \"SUP\" WHERE CPT_CODE = \"60700000\""));
    rafraichir({&TDataModuleBDDCompta::TableBALANCEBrute});
    TInterceptionMessages messages;
    EXPECT_EQ(SupprimerEcriture(supervisee, true, false, nullptr, true, false, false), eeCptSurpervise);
    EXPECT_EQ(nbLignes(supervisee), 2);
}

// The reversing entry: amounts exchanged, payment method "R", rate 1, dated on the entry's own day
// (or the day given); a refused reversal leaves nothing of it and the reference as it was.
TEST_F(Suppression, Extourne) {
    const int ecr = ecriture(5, "OD", QStringLiteral("FAC9"),
                             {{"60700000", "100", "0", "", "Achat"}, {"70700000", "0", "100", "", "Vente"}});
    ASSERT_EQ(ExtournerEcriture(ecr, 0), eeOk);
    EXPECT_EQ(reference(ecr), QStringLiteral("EXT-FAC9"));
    EXPECT_EQ(nbLignes(ecr), 2);
    const QStringList lignes =
        colonne(QStringLiteral("SELECT ECR_ANNEE, ECR_MOIS, ECR_EXT, LE_JOUR, CPT_CODE, LE_LIB, LE_DEB_PIV, "
                               "LE_CRE_PIV, LE_REGL, LE_TAUX FROM ECRITURE "
                               "INNER JOIN LIGNE_ECRITURE ON ECRITURE.ECR_CODE = LIGNE_ECRITURE.ECR_CODE "
                               "WHERE ECR_REF = \"EXT-FAC9\" AND "
                               "ECRITURE.ECR_CODE <> %1 ORDER BY CPT_CODE")
                    .arg(ecr));
    EXPECT_EQ(lignes, (QStringList{u"2025|5|True|15|60700000|Achat|0|100|R|1"_qs,
                                   u"2025|5|True|15|70700000|Vente|100|0|R|1"_qs}));
    // Lines on two days: the reversal stands on the first line's day.
    const int deuxJours =
        ecriture(5, "OD", QStringLiteral("FAC11"), {{"60700000", "100"}, {"70700000", "0", "100"}});
    executerDossier(
        QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_JOUR = 3 + 17 * LE_ORDRE WHERE ECR_CODE = %1")
            .arg(deuxJours));
    ASSERT_EQ(ExtournerEcriture(deuxJours, 0), eeOk);
    EXPECT_EQ(colonne(QStringLiteral("SELECT LE_JOUR FROM ECRITURE INNER JOIN LIGNE_ECRITURE ON "
                                     "ECRITURE.ECR_CODE = LIGNE_ECRITURE.ECR_CODE WHERE ECR_REF = "
                                     "\"EXT-FAC11\" AND ECRITURE.ECR_CODE <> %1")
                          .arg(deuxJours)),
              (QStringList{u"3"_qs, u"3"_qs}));

    // An account that no longer exists refuses the reversing line.
    const int refusee =
        ecriture(5, "OD", QStringLiteral("FAC10"), {{"60700000", "100"}, {"62200000", "0", "100"}});
    const int avant = valeurDossier(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")).toInt();
    TInterceptionMessages messages(mrNo);
    EXPECT_EQ(ExtournerEcriture(refusee, jourCompta(2025, 6, 3)), eeCptCodeNonTrouve);
    EXPECT_EQ(reference(refusee), QStringLiteral("FAC10"));
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")).toInt(), avant);
    EXPECT_EQ(valeurDossier(QStringLiteral(
                  "SELECT COUNT(*) FROM LIGNE_ECRITURE LEFT JOIN ECRITURE ON "
                  "LIGNE_ECRITURE.ECR_CODE = ECRITURE.ECR_CODE WHERE ECRITURE.ECR_CODE IS NULL")),
              QStringLiteral("0"));
    // Through the deletion of a validated entry, the refusal's code comes back.
    executerDossier(
        QStringLiteral("UPDATE ECRITURE SET ECR_DATE_VAL = #06/01/2025# WHERE ECR_CODE = %1").arg(refusee));
    EXPECT_EQ(SupprimerEcriture(refusee, false, false, nullptr, true, false, false), eeCptCodeNonTrouve);
    EXPECT_EQ(reference(refusee), QStringLiteral("FAC10"));
}

// An entry without reference (a row written by SQL) counts in the balance that the data module
// rebuilds, so that deleting it takes out exactly what it brought.
TEST_F(Suppression, EcritureSansReferenceDansLaBalanceReconstruite) {
    const int sansReference =
        ecriture(5, "OD", QString(), {{"60700000", "41.10"}, {"70700000", "0", "41.10"}});
    executerDossier(
        QStringLiteral("UPDATE ECRITURE SET ECR_REF = NULL WHERE ECR_CODE = %1").arg(sansReference));
    ecriture(6, "OD", QStringLiteral("R1"), {{"60700000", "100"}, {"70700000", "0", "100"}});
    EnregistrerComptabilite();
    const auto remettre = qScopeGuard([&] {
        DefinirCreationTableBalArc(nullptr);
        DefinirIntegrationDonneesWeb(nullptr);
    });
    TInterceptionMessages messages;
    DataModuleBDDCompta().CreerBalance();
    EXPECT_EQ(balance("60700000").replace(u',', u'.'), QStringLiteral("141.1|0"));
    EXPECT_EQ(SupprimerEcriture(sansReference, false, false, nullptr, true, false, false), eeOk);
    EXPECT_EQ(balance("60700000").replace(u',', u'.'), QStringLiteral("100|0"));
    EXPECT_EQ(balance("70700000").replace(u',', u'.'), QStringLiteral("0|100"));
}

// "EXT-" and the reference must fit ECR_REF (20 characters): a reversal is booked once with its
// reversed entry marked, or refused before anything is written; once marked, the entry's longer
// reference refuses a second reversal.
TEST_F(Suppression, ExtourneReferenceLongue) {
    const struct {
        int longueur;
        TErreurEcriture premiere, seconde; // first and second reversal of the same entry
    } cas[] = {{16, eeOk, eeFichier}, {17, eeFichier, eeFichier}, {20, eeFichier, eeFichier}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.longueur);
        const QString ref = QStringLiteral("L%1-").arg(c.longueur).leftJustified(c.longueur, u'X');
        const int ecr = ecriture(5, "OD", ref, {{"60700000", "100"}, {"70700000", "0", "100"}});
        const auto nbEcritures = [] {
            return valeurDossier(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")).toInt();
        };
        const int avant = nbEcritures();
        const bool extournee = c.premiere == eeOk;
        TInterceptionMessages messages(mrOk);
        EXPECT_EQ(ExtournerEcriture(ecr, 0), c.premiere);
        EXPECT_EQ(ExtournerEcriture(ecr, 0), c.seconde);
        EXPECT_EQ(reference(ecr), extournee ? u"EXT-"_qs + ref : ref);
        EXPECT_EQ(nbEcritures(), avant + (extournee ? 1 : 0));
        // The reversed entry and its reversing entry carry the whole reference, never a cut one.
        EXPECT_EQ(colonne(QStringLiteral("SELECT ECR_REF FROM ECRITURE WHERE ECR_REF LIKE %1")
                              .arg(LitteralTexteJet(QStringLiteral("EXT-L%1-*").arg(c.longueur)))),
                  extournee ? QStringList({u"EXT-"_qs + ref, u"EXT-"_qs + ref}) : QStringList());
        const QString refusee = extournee ? u"EXT-EXT-"_qs + ref : u"EXT-"_qs + ref;
        EXPECT_EQ(messages.Textes().value(0),
                  QStringLiteral(
                      "Extourne de l'écriture %1 impossible : la référence \"%2\" dépasse 20 caractères !")
                      .arg(ecr)
                      .arg(refusee));
    }
}

// The origin marks of a review-generated entry: the pattern equal to the reference first, else
// the first pattern found in it; only with the review application and Confirmer.
TEST_F(Suppression, ControleOrigine) {
    {
        TJetStore revision(RepCompta + u'/' + NomRepertoireDossier(cabinet.codeCabinet, dossierCompta()) +
                           QStringLiteral("/D_REVISION.MDB"));
        for (int code : {3, 7, 9})
            for (bool periodeN : {true, false})
                revision.executer(
                    QStringLiteral("INSERT INTO CONTROLE_ORI_GEN VALUES (?, ?, \"COL\", ?, \"VIS\", ?)"),
                    {code, periodeN, jourCompta(2025, 5, 5), jourCompta(2025, 5, 6)});
    }
    DataModuleBDDGuideRev().OuvrirDossier();
    const auto fermer = qScopeGuard([] {
        DataModuleBDDGuideRev().FermerDossier();
        LibererDataModuleBDDGuideRev(); // before the process's list of bases goes
    });
    const std::vector<TEnregORI> ori = TableORI();
    const TAppli applis = AppliEnCours;
    const auto remettre = qScopeGuard([&] {
        TableORI() = ori;
        AppliEnCours = applis;
    });
    TableORI() = {{3, QStringLiteral("Vide"), {}, {}, QString()},
                  {7, QStringLiteral("TVA"), {}, {}, QStringLiteral("ORI_TVA*")},
                  {9, QStringLiteral("TVA exacte"), {}, {}, QStringLiteral("ORI_TVA_CA3")}};
    auto marques = [] {
        QStringList r;
        auto q =
            CreerObjetRequete(QStringLiteral("DB_D_REVISION"),
                              QStringLiteral("SELECT COG_CODE_ORI, COG_PERIODE_N FROM CONTROLE_ORI_GEN WHERE "
                                             "COG_COLLAB_GEN = \"\" ORDER BY COG_CODE_ORI"));
        for (q->First(); !q->Eof(); q->Next())
            r << q->Fields(0)->AsString() + (q->Fields(1)->AsBoolean() ? u" N"_qs : u" N+1"_qs);
        return r;
    };
    AppliEnCours = aCompta;
    ReinitialiserControleOrigine(QStringLiteral("ORI_TVA_CA3"), jourCompta(2025, 5, 1), true);
    EXPECT_TRUE(marques().isEmpty());
    AppliEnCours = aCompta | aORI;
    ReinitialiserControleOrigine(QStringLiteral("ORI_TVA_CA3"), jourCompta(2025, 5, 1), false);
    EXPECT_TRUE(marques().isEmpty());
    ReinitialiserControleOrigine(QStringLiteral("ORI_TVA_CA3"), jourCompta(2025, 5, 1), true);
    EXPECT_EQ(marques(), QStringList{u"9 N"_qs});
    ReinitialiserControleOrigine(QStringLiteral("X_ORI_TVA_CA12"), jourCompta(2026, 2, 1), true);
    EXPECT_EQ(marques(), (QStringList{u"7 N+1"_qs, u"9 N"_qs}));
    ReinitialiserControleOrigine(QStringLiteral("ORI_AUTRE"), jourCompta(2025, 5, 1), true);
    EXPECT_EQ(marques().size(), 2); // the empty pattern matches nothing

    // Through the deletion.
    const int ecr =
        ecriture(5, "OD", QStringLiteral("ORI_TVA"), {{"60700000", "100"}, {"70700000", "0", "100"}});
    EXPECT_EQ(SupprimerEcriture(ecr, false, true, nullptr, true, false, true), eeOk);
    EXPECT_EQ(marques(), (QStringList{u"7 N"_qs, u"7 N+1"_qs, u"9 N"_qs}));
}

// ---- The local deletion, on the Jet store and on MariaDB

class SuppressionLignes : public test::FixtureSuppressionBase<FixtureDossierCompta>,
                          public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        if (GetParam())
            EXIGER_SERVEUR_MARIADB();
        test::FixtureSuppressionBase<FixtureDossierCompta>::SetUp();
        if (HasFatalFailure() || !GetParam())
            return;
        QStringList lignes = {
            QStringLiteral(
                "INSERT INTO %1.PARAMETRE_COMPTA (PAR_CODE, PAR_LET_PARTIEL, PAR_CONTR_DATE, PAR_CONTR_JNL, "
                "PAR_MODE_PUBLICATION_TESSALD, PAR_REV_DATE, PAR_ED_DEF, PAR_SAISIE_SUPERV, PAR_ECH) VALUES "
                "(1, 1, "
                "'N', 'OD', 0, '2025-06-30', '2025-01-31', 'C', 'N')"),
            QStringLiteral("INSERT INTO %1.JOURNAL (JNL_CODE, JNL_LIB, JNL_NATURE, ARBOGED_ID, "
                           "JNL_DATE_BLOQ) VALUES ('OD', "
                           "'Opérations diverses', 4, 0, NULL)"),
            test::kTriggerRefusLigneMariaDB};
        for (const char* c : {"C000001", "F000123", "60700000", "70700000", "44571000"})
            lignes << test::lignesCompteMariaDB(QLatin1String(c));
        mariaDB_.emplace(QStringLiteral("d_compta_supp"));
        mariaDB_->deplacer(cabinet.repBase, lignes);
    }
    void TearDown() override {
        test::FixtureSuppressionBase<FixtureDossierCompta>::TearDown();
        mariaDB_.reset();
    }

    std::optional<test::DossierMariaDB> mariaDB_;
};
INSTANTIATE_TEST_SUITE_P(Bases, SuppressionLignes, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "MariaDB" : "Jet"; });

// One deletion: a history row per line (none for a simulation entry), the links to the entry
// reset, each line's amounts out of its balance (two lines of one account both), the total group
// unlettered and the partial group left with one line dissolved, the references to it cleared.
// The reference holds quotes and a backslash: it reaches every statement as a literal.
TEST_P(SuppressionLignes, HistoriqueLiensBalancesLettrage) {
    const QString ref = QStringLiteral("F'A\"C\\1");
    const int facture = ecriture(5, "OD", ref,
                                 {{"C000001", "120", "0", "A"},
                                  {"70700000", "0", "60"},
                                  {"70700000", "0", "40"},
                                  {"F000123", "0", "20", "B?"},
                                  {"44571000", "0", "0"}});
    const int reglement =
        ecriture(6, "OD", QStringLiteral("REG1"),
                 {{"C000001", "0", "120", "A"}, {"F000123", "10", "0", "B?"}, {"60700000", "110", "0"}});
    const int lie = ecriture(6, "OD", u'>' + ref, {{"60700000", "5"}, {"70700000", "0", "5"}});
    executerDossier(QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_VAL_ECR = %1 WHERE ECR_CODE = %2")
                        .arg(facture)
                        .arg(lie));
    executerDossier(
        QStringLiteral("INSERT INTO ECHEANCE (LE_CODE, ECH_DATE, ECH_MONTANT, ECH_VAL_ECR) VALUES (%1, "
                       "DATESERIAL(2025, 6, 15), 5, %2)")
            .arg(premiereLigne(lie))
            .arg(facture));
    const int reglementClient = premiereLigne(reglement);
    QList<std::pair<int, int>> progression;
    EXPECT_EQ(SupprimerEcriture(
                  facture, false, false,
                  [&](int t, int p) {
                      progression.append({t, p});
                  },
                  true, false, false),
              eeOk);
    EXPECT_EQ(progression, (QList<std::pair<int, int>>{{5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}}));
    EXPECT_EQ(nbLignes(facture), 0);
    EXPECT_FALSE(enteteExiste(facture));
    EXPECT_EQ(
        colonne(
            QStringLiteral(
                "SELECT ECR_REF, ES_COL_SUPPR, JNL_CODE, ECR_MOIS, LE_JOUR, LE_ORDRE, CPT_CODE, LE_DEB_PIV, "
                "LE_CRE_PIV FROM ECRITURE_SUPPRIMEE WHERE ECR_CODE = %1 ORDER BY LE_ORDRE")
                .arg(facture)),
        (QStringList{u"%1|%2|OD|5|15|0|C000001|120|0"_qs.arg(ref, CodeCollaborateurCourant()),
                     u"%1|%2|OD|5|15|1|70700000|0|60"_qs.arg(ref, CodeCollaborateurCourant()),
                     u"%1|%2|OD|5|15|2|70700000|0|40"_qs.arg(ref, CodeCollaborateurCourant()),
                     u"%1|%2|OD|5|15|3|F000123|0|20"_qs.arg(ref, CodeCollaborateurCourant()),
                     u"%1|%2|OD|5|15|4|44571000|0|0"_qs.arg(ref, CodeCollaborateurCourant())}));
    EXPECT_EQ(balance("C000001"), QStringLiteral("-120|0"));
    EXPECT_EQ(balance("70700000"), QStringLiteral("0|-100"));
    EXPECT_EQ(balance("F000123"), QStringLiteral("0|-20"));
    EXPECT_EQ(colonne(QStringLiteral("SELECT LE_VAL_ECR FROM LIGNE_ECRITURE WHERE ECR_CODE = %1").arg(lie)),
              (QStringList{u"0"_qs, u"0"_qs}));
    EXPECT_EQ(
        valeurDossier(
            QStringLiteral("SELECT ECH_VAL_ECR FROM ECHEANCE WHERE LE_CODE = %1").arg(premiereLigne(lie))),
        QStringLiteral("0"));
    EXPECT_EQ(reference(lie), QString());
    EXPECT_EQ(lettrage(reglementClient), QStringLiteral("|False"));
    EXPECT_EQ(lettrage(reglementClient + 1), QStringLiteral("|False"));

    const int simulation =
        ecriture(7, "OD", QStringLiteral("SIMU_REP"), {{"60700000", "7"}, {"70700000", "0", "7"}});
    EXPECT_EQ(SupprimerEcriture(simulation, false, false, nullptr, true, false, false), eeOk);
    EXPECT_EQ(nbLignes(simulation), 0);
    EXPECT_EQ(
        valeurDossier(
            QStringLiteral("SELECT COUNT(*) FROM ECRITURE_SUPPRIMEE WHERE ECR_CODE = %1").arg(simulation)),
        QStringLiteral("0"));
}

// A line that cannot be deleted (the last one): nothing of the deletion stays, neither the other
// lines' rows, the balances, the unlettering nor the history; the error goes to the log.
TEST_P(SuppressionLignes, EchecSansTrace) {
    const int ecr =
        ecriture(5, "OD", QStringLiteral("FAC2"),
                 {{"C000001", "100", "0", "A"}, {"70700000", "0", "30"}, {"70700000", "0", "70"}});
    const int autre =
        ecriture(6, "OD", QStringLiteral("REG2"), {{"C000001", "0", "100", "A"}, {"60700000", "100"}});
    retenirLigne(premiereLigne(ecr) + 2);
    const QString avant = balance("70700000") + u' ' + balance("C000001");
    EXPECT_EQ(SupprimerEcriture(ecr, false, false, nullptr, true, false, false), eeFichier);
    EXPECT_EQ(nbLignes(ecr), 3);
    EXPECT_TRUE(enteteExiste(ecr));
    EXPECT_EQ(balance("70700000") + u' ' + balance("C000001"), avant);
    EXPECT_EQ(lettrage(premiereLigne(autre)), QStringLiteral("A|False"));
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT COUNT(*) FROM ECRITURE_SUPPRIMEE")), QStringLiteral("0"));
    EXPECT_TRUE(journal().contains(QStringLiteral("SupprimerLignesEcriture (écriture %1)").arg(ecr)))
        << journal().toStdString();
    // The module's copies follow the base again: the deletion succeeds once the line is free.
    libererLignes();
    EXPECT_EQ(SupprimerEcriture(ecr, false, false, nullptr, true, false, false), eeOk);
    EXPECT_EQ(balance("70700000"), QStringLiteral("0|-100"));
}

// ---- A line against another session's deletion, on the server

// On a dossier base held on the server, another session deletes an entry in a transaction it has
// not committed yet; this one then adds a line to the entry it had loaded. Its check of the entry
// waits for the other's transaction and finds the entry gone ("Ecriture N non trouvée !"):
// nothing is written, no line is left without its entry.
class SaisieSurServeur : public SuppressionLignes {
protected:
    // Per account, the year's and the next year's balances (debit less credit).
    static QMap<QString, QPair<double, double>> soldes() {
        QMap<QString, QPair<double, double>> r;
        for (const QString& l : colonne(QStringLiteral(
                 "SELECT CPT_CODE, BAL_DEB_N - BAL_CRE_N, BAL_DEB_NP1 - BAL_CRE_NP1 FROM BALANCE")))
            r[l.section(u'|', 0, 0)] = {l.section(u'|', 1, 1).toDouble(), l.section(u'|', 2, 2).toDouble()};
        return r;
    }
    // Each account's balances moved by (year, next year) as given.
    static void
    verifierMouvements(const QMap<QString, QPair<double, double>>& Avant,
                       std::initializer_list<std::tuple<const char*, double, double>> Mouvements) {
        const auto apres = soldes();
        for (const auto& [compte, n, np1] : Mouvements) {
            SCOPED_TRACE(compte);
            const QString c = QLatin1String(compte);
            EXPECT_DOUBLE_EQ(apres.value(c).first - Avant.value(c).first, n);
            EXPECT_DOUBLE_EQ(apres.value(c).second - Avant.value(c).second, np1);
        }
    }
};
INSTANTIATE_TEST_SUITE_P(Bases, SaisieSurServeur, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool>&) { return "MariaDB"; });

TEST_P(SaisieSurServeur, UneLigneAttendLaSuppressionDUneAutreSession) {
    const int ecr = ecriture(5, "OD", QStringLiteral("FAC3"), {{"60700000", "10"}, {"70700000", "0", "10"}});
    TGenererEcriture m;
    m.SetAnalytique(false);
    m.ChargerEcriture(ecr);
    const test::ServeurMariaDB s = test::serveurMariaDB();
    TZuvDataBase autreSession;
    autreSession.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL),
                             QStringLiteral("%1:%2").arg(s.hote).arg(s.port), s.motDePasse,
                             QStringLiteral("mysql.MDB"), QString(), s.utilisateur);
    TZuvDAL& session = *autreSession.Moteur();
    const QString schema = mariaDB_->schema();
    AccesMoteur::ExecuterServeur(session, QStringLiteral("START TRANSACTION"));
    for (const char* table : {"LIGNE_ECRITURE", "ECRITURE"})
        AccesMoteur::ExecuterServeur(session, QStringLiteral("DELETE FROM %1.%2 WHERE ECR_CODE = %3")
                                                  .arg(schema, QLatin1String(table))
                                                  .arg(ecr));
    // The other session commits once a statement of the dossier's schema has waited 0.2 s (for its
    // locks), at most 5 s.
    std::atomic<bool> attendue{false};
    std::thread valider([&] {
        for (int i = 0; i < 500 && !attendue; ++i) {
            attendue = AccesMoteur::LignesServeur(
                           session, QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                                   "WHERE DB = '%1' AND COMMAND = 'Query' AND TIME_MS > 200")
                                        .arg(schema))
                           .value(0)
                           .value(0)
                           .toInt() > 0;
            if (!attendue)
                QThread::msleep(10);
        }
        AccesMoteur::ExecuterServeur(session, QStringLiteral("COMMIT"));
    });
    QString erreur;
    {
        TInterceptionMessages messages;
        try {
            m._AjouterLigne(15, QString(), QString(), QStringLiteral("Ajout"), test::euros("5"),
                            test::euros("0"), QStringLiteral("60700000"));
        } catch (const EGestion& e) {
            erreur = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(messages.Textes(), QStringList());
    }
    valider.join();
    EXPECT_TRUE(attendue);
    EXPECT_EQ(erreur, QStringLiteral("Ecriture %1 non trouvée !").arg(ecr));
    EXPECT_EQ(
        colonne(QStringLiteral(
            "SELECT LE_CODE FROM LIGNE_ECRITURE WHERE ECR_CODE NOT IN (SELECT ECR_CODE FROM ECRITURE)")),
        QStringList());
}

// A header moved to the next year on the dossier base on the server: a line the entry gained after
// the engine loaded it (another session's) moves with it, its amounts out of the year's balance and
// into the next one's like the engine's own lines.
TEST_P(SaisieSurServeur, UnEnteteDeplaceEmporteUneLigneInconnueDuMoteur) {
    const int ecr = ecriture(5, "OD", QStringLiteral("FAC4"), {{"60700000", "10"}, {"70700000", "0", "10"}});
    TGenererEcriture m;
    m.SetAnalytique(false);
    m.ChargerEcriture(ecr);
    const int autre = ecriture(5, "OD", QString(), {{"60700000", "5"}, {"70700000", "0", "5"}});
    executerDossier(
        QStringLiteral("UPDATE LIGNE_ECRITURE SET ECR_CODE = %1 WHERE ECR_CODE = %2").arg(ecr).arg(autre));
    executerDossier(QStringLiteral("DELETE FROM ECRITURE WHERE ECR_CODE = %1").arg(autre));
    const auto avant = soldes();
    const QDate suivante = JourEnDate(DateFinExerciceCourant() + 1);
    {
        TInterceptionMessages messages;
        EXPECT_EQ(m.ModifierEcriture(suivante.year(), quint8(suivante.month()), QStringLiteral("OD"), false,
                                     QString()),
                  eeOk);
    }
    verifierMouvements(avant, {{"60700000", -15.0, 15.0}, {"70700000", 15.0, -15.0}});
}

// On a dossier base on the server, another engine moves the entry this one loaded to the next year;
// this one then changes its lines' amounts and saves: the change of the amounts goes to the next
// year's balances, where the lines are, the year's balances left as they were.
TEST_P(SaisieSurServeur, UnMontantChangeSuitLaPeriodeDeLaBase) {
    const int ecr = ecriture(5, "OD", QStringLiteral("FAC5"), {{"60700000", "10"}, {"70700000", "0", "10"}});
    TGenererEcriture m;
    m.SetAnalytique(false);
    m.ChargerEcriture(ecr);
    const QDate suivante = JourEnDate(DateFinExerciceCourant() + 1);
    {
        TInterceptionMessages messages;
        TGenererEcriture autre;
        autre.SetAnalytique(false);
        autre.ChargerEcriture(ecr);
        ASSERT_EQ(autre.ModifierEcriture(suivante.year(), quint8(suivante.month()), QStringLiteral("OD"),
                                         false, QStringLiteral("FAC5")),
                  eeOk);
    }
    const auto avant = soldes();
    {
        TInterceptionMessages messages;
        for (int i = 0; i < 2; ++i) {
            TLigneEcriture l = m.LLignes(i);
            (l.LE_DEB_ORG != Monnaie() ? l.LE_DEB_ORG : l.LE_CRE_ORG) = test::euros("12");
            ASSERT_EQ(m.ModifierEnregLigne(i, l), eeOk);
        }
        ASSERT_EQ(m.Valider(true), eeOk);
    }
    EXPECT_EQ(
        colonne(QStringLiteral("SELECT ECR_ANNEE, ECR_MOIS FROM ECRITURE WHERE ECR_CODE = %1").arg(ecr)),
        QStringList{QStringLiteral("%1|%2").arg(suivante.year()).arg(suivante.month())});
    EXPECT_EQ(m.GetEcriture().ECR_ANNEE, suivante.year());
    verifierMouvements(avant, {{"60700000", 0, 2}, {"70700000", 0, -2}});
}

} // namespace
