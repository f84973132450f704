// Loading a stored entry into the engine (whole, partial then completed), its conversion line,
// and cancelling it; the web state and the web deletions on the web fixture.
#include "tests/accounting/suppression/FixtureSuppression.h"

#include "accounting/entries/U_GenEcr.h"
#include "accounting/entries/U_ListesEcriture.h"
#include "accounting/entries/U_SuppressionEcriture.h"

#include <gtest/gtest.h>

namespace {

using test::L;
using test::montantTexte;

// Records the balance calls as "account debit credit".
class BalanceEnregistreeChargement final : public IBalanceEcriture {
public:
    // The five flags and the rate are dropped, so only the account and the signed amounts count; a
    // line taken out shows as a negative amount, such as "60700000 -100.00 0.00".
    void MAJBalance(const QString& CptCode, Monnaie Debit, Monnaie Credit, double, bool, bool, bool,
                    bool) override {
        appels << QStringLiteral("%1 %2 %3").arg(CptCode, montantTexte(Debit), montantTexte(Credit));
    }
    // The prefix keeps these calls apart from MAJBalance's in the one list, so a test comparing
    // the whole list also fails if this method is called when it expects none.
    void GererDerevision(const QString& CptCode, Monnaie Debit, Monnaie Credit, double, bool) override {
        appels
            << QStringLiteral("derevision %1 %2 %3").arg(CptCode, montantTexte(Debit), montantTexte(Credit));
    }
    // Calls stay in the order received, which the cancelling test relies on; a test that goes on
    // with a second engine clears the list itself.
    QStringList appels;
};

// The dossier keeps due dates.
template <class Base> class FixtureChargementBase : public test::FixtureSuppressionBase<Base> {
protected:
    // The base's rows come first: the UPDATE needs the PARAMETRE_COMPTA row to exist already.
    void completerDossier(TJetStore& base) override {
        test::FixtureSuppressionBase<Base>::completerDossier(base);
        base.executer(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_ECH = \"O\""));
    }
    void SetUp() override {
        test::FixtureSuppressionBase<Base>::SetUp();
        moteur.SetBalance(&balance);
        moteur.SetAnalytique(false);
    }
    // The date is a day of June 2025. The amount is pasted into the SQL as text, so it must be a
    // valid SQL number.
    static void echeance(int leCode, int jour, const char* montant) {
        FixtureDossierCompta::executerDossier(
            QStringLiteral("INSERT INTO ECHEANCE (LE_CODE, ECH_DATE, ECH_MONTANT, ECH_VAL_ECR, "
                           "ECH_REGL) VALUES (%1, DATESERIAL(2025, 6, %2), %3, 0, \"R\")")
                .arg(leCode)
                .arg(jour)
                .arg(QLatin1String(montant)));
    }
    // The cached lines: code, account, unit, then the due dates "date=amount".
    static QStringList lignes(const TGenererEcriture& m) {
        QStringList r;
        for (int i = 0; i < m.GetNbLignes(); ++i) {
            const TLigneEcriture l = m.LLignes(i);
            // The brackets make an empty unit "[]" distinguishable from a blank one "[ ]", the
            // form the load is expected to give.
            QString t = QStringLiteral("%1 %2 [%3]").arg(l.LE_CODE).arg(l.CPT_CODE, l.UN_CODE);
            // The list pointer can be null, as on a line that has no due dates loaded; such a line
            // gets no suffix.
            if (l.ListeEcheances)
                for (int e = 0; e < l.ListeEcheances->Count(); ++e)
                    t += QStringLiteral(" %1=%2").arg(
                        JourEnDate(l.ListeEcheances->LEcheances(e).ECH_DATE)
                            .toString(QStringLiteral("dd/MM")),
                        montantTexte(l.ListeEcheances->LEcheances(e).ECH_MONTANT));
            r << t;
        }
        return r;
    }

    // Declared before the engine, which holds its address: members are destroyed in reverse order,
    // so the recorder outlives the engine. The name hides the base fixture's balance() function in
    // these tests.
    BalanceEnregistreeChargement balance;
    TGenererEcriture moteur;
};

using Chargement = FixtureChargementBase<FixtureDossierCompta>;

// The header as stored (a status outside the known ones as the default), every line with its
// due dates when it is a customer or supplier line, an empty unit as a blank; a partial load
// completed gives the same lines.
TEST_F(Chargement, EnteteLignesEtEcheances) {
    const int ecr =
        ecriture(5, "OD", QStringLiteral("R1"),
                 {{"C000001", "120", "0", "", "Client", ""}, {"70700000", "0", "120", "", "Vente", "KG"}},
                 QStringLiteral("ECR_STATUT = 9, ECR_EXT = TRUE, ECR_GED = \"GED;5\""));
    // The two lines are inserted one after the other, so the customer line has the lowest code and
    // the sales line is expected at client + 1.
    const int client = premiereLigne(ecr);
    // The 30th is written before the 10th, while the expected text has the 10th first: the load
    // must order due dates by date, not by insertion. Together they make the line's 120.
    echeance(client, 30, "70");
    echeance(client, 10, "50");
    QList<int> surCharger;
    // The callback keeps a reference to a local list while the engine belongs to the fixture, so
    // the engine must not load anything once this test body has ended.
    moteur.SetSurChargerEcriture([&](int leCode) { surCharger << leCode; });
    moteur.ChargerEcriture(ecr);
    const TEcriture e = moteur.GetEcriture();
    EXPECT_EQ(e.ECR_CODE, ecr);
    EXPECT_EQ(e.ECR_STATUT, tesDefaut);
    EXPECT_TRUE(e.ECR_EXT);
    EXPECT_EQ(QStringList({e.ECR_REF, e.JNL_CODE, e.ECR_GED, QString(e.ECR_MON)}),
              (QStringList{u"R1"_qs, u"OD"_qs, u"GED;5"_qs, u"E"_qs}));
    EXPECT_EQ(QStringList({QString::number(e.ECR_ANNEE), QString::number(e.ECR_MOIS)}),
              (QStringList{u"2025"_qs, u"5"_qs}));
    const QStringList complet = {QStringLiteral("%1 C000001 [ ] 10/06=50.00 30/06=70.00").arg(client),
                                 QStringLiteral("%1 70700000 [KG]").arg(client + 1)};
    EXPECT_EQ(lignes(moteur), complet);
    // One call per line, in line order. This is checked before the later loads through the same
    // engine, which could add to the list.
    EXPECT_EQ(surCharger, (QList<int>{client, client + 1}));
    EXPECT_FALSE(moteur.GetChargementPartiel());
    EXPECT_TRUE(moteur.AvertissementNp1Donne());

    // A new engine, so that nothing cached by the full load above can supply the due dates.
    TGenererEcriture partiel;
    partiel.ChargerEcriturePartiel(ecr);
    EXPECT_TRUE(partiel.GetChargementPartiel());
    // The blank unit is already there after a partial load; only the due dates are missing.
    EXPECT_EQ(lignes(partiel), (QStringList{QStringLiteral("%1 C000001 [ ]").arg(client),
                                            QStringLiteral("%1 70700000 [KG]").arg(client + 1)}));
    // The completion takes no code: it works on the entry the engine already holds.
    partiel.CplmtChgmtEcr();
    EXPECT_FALSE(partiel.GetChargementPartiel());
    EXPECT_EQ(lignes(partiel), complet);

    // An entry without lines, and a missing one.
    const int vide = ecriture(5, "OD", QStringLiteral("VIDE"), {});
    // The engine still holds the two lines of the previous entry; loading this one must drop them.
    moteur.ChargerEcriture(vide);
    EXPECT_EQ(moteur.GetNbLignes(), 0);
    moteur.Annuler();
    EXPECT_FALSE(enteteExiste(vide));
    EXPECT_EQ(test::messageEGestion([&] { moteur.ChargerEcriture(99999); }),
              QStringLiteral("Ecriture 99999 non trouvée !"));
}

// A franc entry's conversion line is left out of the cache, deleted and taken out of its balance
// (the other lines untouched); without the conversion management it is a line like the others.
TEST_F(Chargement, LigneDEcartDeConversion) {
    // Builds a fresh entry at each call, because loading one with the conversion management on
    // deletes its third line.
    auto ecritureFrancs = [&] {
        const int ecr =
            ecriture(5, "OD", QStringLiteral("FRF"), {{"60700000", "100"}, {"70700000", "0", "100"}});
        executerDossier(QStringLiteral("UPDATE ECRITURE SET ECR_MON = \"F\" WHERE ECR_CODE = %1").arg(ecr));
        // The helper wrote 100 in both the original and the pivot columns. The pivot amounts
        // become 15.24 debit and 15.25 credit, which leaves a gap of 0.01.
        executerDossier(
            QStringLiteral(
                "UPDATE LIGNE_ECRITURE SET LE_DEB_PIV = 15.24 WHERE LE_DEB_ORG = 100 AND ECR_CODE = %1")
                .arg(ecr));
        executerDossier(
            QStringLiteral(
                "UPDATE LIGNE_ECRITURE SET LE_CRE_PIV = 15.25 WHERE LE_CRE_ORG = 100 AND ECR_CODE = %1")
                .arg(ecr));
        // The third line, order 2 after 0 and 1, fills the gap: 15.24 + 0.01 = 15.25. Its original
        // amounts are zero, and LE_CONV marks it as the conversion line.
        executerDossier(
            QStringLiteral(
                "INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, CPT_CODE, LE_DEB_ORG, LE_CRE_ORG, "
                "LE_DEB_PIV, LE_CRE_PIV, LE_CONV, LE_LET, UN_CODE) VALUES (%1, 2, 15, \"44571000\", 0, 0, "
                "0.01, 0, TRUE, \"\", \"\")")
                .arg(ecr));
        return ecr;
    };
    const int ecr = ecritureFrancs();
    moteur.ChargerEcriture(ecr);
    EXPECT_EQ(moteur.GetNbLignes(), 2);
    // The load itself has written to the base: three rows were stored and two remain.
    EXPECT_EQ(nbLignes(ecr), 2);
    // The line's 0.01 debit leaves its account as a negative debit; no call for the other two
    // accounts.
    EXPECT_EQ(balance.appels, QStringList{u"44571000 -0.01 0.00"_qs});

    const int garde = ecritureFrancs();
    TGenererEcriture sansEcart;
    sansEcart.SetBalance(&balance);
    // Set before the load, since it is the load that removes the conversion line.
    sansEcart.SetGestionEcartConv(false);
    // Drops the call recorded by the first load, which would otherwise make the final emptiness
    // check fail.
    balance.appels.clear();
    sansEcart.ChargerEcriture(garde);
    EXPECT_EQ(sansEcart.GetNbLignes(), 3);
    EXPECT_TRUE(sansEcart.LLignes(2).LE_CONV);
    EXPECT_EQ(nbLignes(garde), 3);
    EXPECT_TRUE(balance.appels.isEmpty());
}

// Cancelling: the lines from the last out of the balances, then the header; the references to
// the entry cleared.
TEST_F(Chargement, Annuler) {
    const int ecr = ecriture(5, "OD", QStringLiteral("X1"), {{"60700000", "100"}, {"70700000", "0", "100"}});
    // Linked to the first entry only by its reference, ">" followed by "X1".
    const int lie = ecriture(6, "OD", QStringLiteral(">X1"), {{"60700000", "5"}, {"70700000", "0", "5"}});
    moteur.ChargerEcriture(ecr);
    moteur.Annuler();
    // The credit line, written second, comes out first.
    EXPECT_EQ(balance.appels, (QStringList{u"70700000 0.00 -100.00"_qs, u"60700000 -100.00 0.00"_qs}));
    EXPECT_EQ(moteur.GetNbLignes(), 0);
    EXPECT_EQ(nbLignes(ecr), 0);
    EXPECT_FALSE(enteteExiste(ecr));
    // Only the reference is emptied; the linked entry is not deleted with the cancelled one.
    EXPECT_EQ(reference(lie), QString());
    EXPECT_EQ(moteur.DerNumEcrValidee(), -2);
}

// ---- Web copy

using ChargementWeb = FixtureChargementBase<FixtureBaseWeb>;

// The web state read at the load; cancelling and deleting repeat themselves on the web base,
// the balance after the local commit.
TEST_F(ChargementWeb, EtatEtSuppressionsWeb) {
    executerDossier(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_MODE_PUBLICATION_TESSALD = 0"));
    // The parameter was changed by SQL, so the data module's table is refreshed before the code
    // under test uses it.
    rafraichir({&TDataModuleBDDCompta::TablePARAMETRE});
    for (const char* compte : {"60700000", "70700000"}) {
        executerWeb(QStringLiteral(
                        "INSERT INTO COMPTE (CPT_CODE, CPT_LIB, CPT_ACT) VALUES (\"%1\", \"Compte\", \"O\")")
                        .arg(QLatin1String(compte)));
        // Both balances start at zero, so the amounts read at the end are exactly what the
        // deletions sent.
        executerWeb(
            QStringLiteral(
                "INSERT INTO BALANCE (CPT_CODE, CPT_CATEG, BAL_DEB_N, BAL_CRE_N, BAL_DEB_NP1, BAL_CRE_NP1) "
                "VALUES (\"%1\", \"G\", 0, 0, 0, 0)")
                .arg(QLatin1String(compte)));
    }
    // Copies a local entry to the web base and returns the code the web base gave it. ECR_CODE_MDB
    // and LE_CODE_MDB carry the local codes that tie the two sides together.
    auto copieWeb = [&](int ecr) {
        executerWeb(QStringLiteral("INSERT INTO ECRITURE (ECR_ANNEE, ECR_MOIS, ECR_MON, JNL_CODE, "
                                   "ECR_CODE_MDB) VALUES (2025, 5, "
                                   "\"E\", \"OD\", %1)")
                        .arg(ecr));
        const QString codeWeb =
            valeurWeb(QStringLiteral("SELECT ECR_CODE FROM ECRITURE WHERE ECR_CODE_MDB = %1").arg(ecr));
        const int premiere = premiereLigne(ecr);
        // Both web lines name 60700000 and hold no amounts, so the movement later expected on
        // 70700000 can only come from the local lines.
        for (int i = 0; i < 2; ++i)
            executerWeb(QStringLiteral("INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_CODE_MDB, CPT_CODE) VALUES "
                                       "(%1, %2, \"60700000\")")
                            .arg(codeWeb)
                            .arg(premiere + i));
        return codeWeb.toInt();
    };
    const int annulee =
        ecriture(5, "OD", QStringLiteral("W1"), {{"60700000", "100"}, {"70700000", "0", "100"}});
    // Must be asked before the copy is made: without a web copy the entry is ignored, and with one
    // it no longer is.
    EXPECT_TRUE(IgnorerSynchroWebEcriture(annulee));
    const int codeWeb = copieWeb(annulee);
    EXPECT_FALSE(IgnorerSynchroWebEcriture(annulee));
    moteur.ChargerEcriture(annulee);
    EXPECT_TRUE(moteur.EcrQuorelExiste());
    EXPECT_EQ(moteur.GetEcriture().ECR_CODE_MYSQL, codeWeb);
    // A partial load of the same entry keeps the web state it knew, with its web code.
    moteur.ChargerEcriturePartiel(annulee);
    EXPECT_TRUE(moteur.EcrQuorelExiste());
    EXPECT_EQ(moteur.GetEcriture().ECR_CODE_MYSQL, codeWeb);
    // Cancels from the partial load, so removing the web row depends on the web state kept above.
    // The recorder receives this engine's balance calls, and the web balance checked later holds
    // nothing from this entry.
    moteur.Annuler();
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT COUNT(*) FROM ECRITURE WHERE ECR_CODE_MDB = %1").arg(annulee)),
              u"0"_qs);

    const int supprimee =
        ecriture(5, "OD", QStringLiteral("W2"), {{"60700000", "100"}, {"70700000", "0", "100"}});
    copieWeb(supprimee);
    // Read before the deletion, as the lowest line code can no longer be found once the local
    // lines are gone.
    const int ligneWeb = premiereLigne(supprimee);
    EXPECT_EQ(SupprimerEcriture(supprimee, false, false, nullptr, true, false, false), eeOk);
    EXPECT_EQ(
        valeurWeb(QStringLiteral("SELECT COUNT(*) FROM ECRITURE WHERE ECR_CODE_MDB = %1").arg(supprimee)),
        u"0"_qs);
    EXPECT_EQ(
        valeurWeb(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE LE_CODE_MDB = %1").arg(ligneWeb)),
        u"0"_qs);
    // Amounts are compared as whole cents to avoid depending on how the server prints decimals: a
    // credit of 100.00 taken out of zero reads -10000.
    EXPECT_EQ(valeurWeb(QStringLiteral(
                  "SELECT CAST(ROUND(BAL_DEB_N * 100) AS SIGNED), CAST(ROUND(BAL_CRE_N * 100) AS SIGNED) "
                  "FROM BALANCE WHERE CPT_CODE = \"70700000\"")),
              QStringLiteral("0|-10000"));
    // The web side asked for the deletion: nothing goes to the web balance.
    const int demandee =
        ecriture(5, "OD", QStringLiteral("W3"), {{"60700000", "100"}, {"70700000", "0", "100"}});
    // The copy exists here too, so the "ignored" answer below comes from the request row and not
    // from a missing copy.
    copieWeb(demandee);
    executerWeb(
        QStringLiteral("INSERT INTO SYNCHRO_ENREG (SE_FONC_CODE, SE_COMMENTAIRE) VALUES (\"CCOR\", \"%1\")")
            .arg(demandee));
    EXPECT_TRUE(IgnorerSynchroWebEcriture(demandee));
    EXPECT_EQ(SupprimerEcriture(demandee, false, false, nullptr, true, false, false), eeOk);
    // The deletion also consumes the request row, leaving the table empty.
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT COUNT(*) FROM SYNCHRO_ENREG")), u"0"_qs);
    // Unchanged since the previous deletion; a second movement sent to the web would have given
    // -20000.
    EXPECT_EQ(valeurWeb(QStringLiteral(
                  "SELECT CAST(ROUND(BAL_CRE_N * 100) AS SIGNED) FROM BALANCE WHERE CPT_CODE = "
                  "\"70700000\"")),
              QStringLiteral("-10000"));
}

} // namespace
