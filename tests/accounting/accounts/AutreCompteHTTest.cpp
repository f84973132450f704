// The dialog of the other net-of-tax accounts on a dossier base: renumbering, percentages, moving,
// adding, removing and resetting, and what reaches the web copy.
#include "accounting/accounts/F_AutreCompteHT.h"
#include "data/U_ZuvTable.h"
#include "foundation/theme/mdBUTTONS.h"
#include "platform/dataset/TModeleDataSet.h"
#include "tests/accounting/accounts/FixtureAutresComptesHT.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <gtest/gtest.h>

namespace {

// "account:order:percentage" of each row of the dialog's table, in its order.
QStringList lignesDialogue(TFormAutreCompteHT& f) {
    QStringList r;
    // The walk ends past the last row and does not restore the cursor, so a test that acts on a
    // current row has to call First, Last or Locate after calling this.
    TZuvTable& t = *f.TableAutreCompteHT;
    for (t.First(); !t.Eof(); t.Next())
        r << t.FieldByName(QStringLiteral("ACH_CPT_CODE"))->AsString() + u':' +
                 t.FieldByName(QStringLiteral("ACH_ORDRE"))->AsString() + u':' +
                 t.FieldByName(QStringLiteral("Pourcentage"))->AsString();
    return r;
}

class AutreCompteHT : public AvecAutresComptesHT<FixtureDossierCompta> {};

TEST_F(AutreCompteHT, ShowsTheListInTheModeGivenWithItsPercentages) {
    TFormAutreCompteHT f;
    // Automatic mode: the manual order becomes the frequency order (ties by code).
    f.ChargerCompte(QStringLiteral("C000001"), QStringLiteral("Client Dupont"), true);
    EXPECT_TRUE(f.CptHtAuto());
    // The stored frequencies of C000001 are 3 for 60700000, 1 for 21540000 and 0 for 70700000.
    // Their sum, 4, is the divisor of the percentages: 3/4 gives 75 and 1/4 gives 25.
    EXPECT_EQ(f.SommeFrequence, 4);
    EXPECT_EQ(lignesDialogue(f),
              (QStringList{QStringLiteral("60700000:1:75"), QStringLiteral("21540000:2:25"),
                           QStringLiteral("70700000:3:0")}));
    // ligneHT gives "frequency/order" as stored. This account had order 1 before the load, so
    // "0/3" shows that loading in automatic mode writes the new order to the base and leaves the
    // frequency alone.
    EXPECT_EQ(ligneHT(QStringLiteral("C000001"), QStringLiteral("70700000")), QStringLiteral("0/3"));
    f.TableAutreCompteHT->First();
    EXPECT_EQ(f.TableAutreCompteHT->FieldByName(QStringLiteral("CPT_LIB"))->AsString(),
              QStringLiteral("Achats de marchandises"));
    // The headings are read from the model the grid uses. The order decides the sequence of the
    // rows but must not appear as a column.
    QStringList colonnes;
    for (int i = 0; i < f.DataSourceAutreCompteHT->columnCount(); ++i)
        colonnes << f.DataSourceAutreCompteHT->headerData(i, Qt::Horizontal).toString();
    EXPECT_EQ(colonnes, (QStringList{QStringLiteral("Compte HT"), QStringLiteral("Intitulé"),
                                     QStringLiteral("Fréquence (%)")}));
    EXPECT_TRUE(f.XPBitBtnAjouter->isHidden());
    EXPECT_FALSE(f.XPBitBtnHaut->isEnabled());
    // The current row is the first of three, so its position alone would still allow a move down.
    // Both move buttons are off because of the mode: in automatic mode the frequency decides the
    // order.
    EXPECT_FALSE(f.XPBitBtnBas->isEnabled());
    EXPECT_TRUE(f.XPBitBtnSupprimer->isEnabled());

    // Manual mode: the stored order closed up; 1/3 rounded to four decimals.
    executerDossier(
        QStringLiteral("UPDATE AUTRE_COMPTE_HT SET ACH_FREQUENCE = 1 WHERE CPT_CODE = \"F000123\""));
    // The same dialog is loaded again with another account, which must replace the list, the sum
    // and the mode. The frequencies were changed just before because they are read during the
    // load: three rows of 1 give a sum of 3.
    f.ChargerCompte(QStringLiteral("F000123"), QStringLiteral("Fournisseur Martin"), false);
    EXPECT_FALSE(f.CptHtAuto());
    EXPECT_EQ(lignesDialogue(f),
              (QStringList{QStringLiteral("70700000:1:33,3333"), QStringLiteral("21540000:2:33,3333"),
                           QStringLiteral("60700000:3:33,3333")}));
    EXPECT_FALSE(f.XPBitBtnAjouter->isHidden());

    // Switching the mode orders the rows again without touching the stored order.
    f.RadioButtonFrequence->setChecked(true);
    EXPECT_TRUE(f.XPBitBtnAjouter->isHidden());
    // The change of index is what reorders the rows. The orders stay as they were, so the next
    // load in manual mode finds 70700000, 21540000, 60700000 again.
    EXPECT_EQ(f.TableAutreCompteHT->IndexName(), QStringLiteral("CptFreqCptKeyDesc"));

    // No frequency at all: every percentage is 0.
    executerDossier(QStringLiteral("UPDATE AUTRE_COMPTE_HT SET ACH_FREQUENCE = 0"));
    f.ChargerCompte(QStringLiteral("F000123"), QString(), false);
    // A zero sum cannot serve as a divisor, so the percentages must come out as 0 and not as an
    // error or an undefined number.
    EXPECT_EQ(f.SommeFrequence, 0);
    EXPECT_EQ(lignesDialogue(f), (QStringList{QStringLiteral("70700000:1:0"), QStringLiteral("21540000:2:0"),
                                              QStringLiteral("60700000:3:0")}));
}

TEST_F(AutreCompteHT, MovesSwapTheOrdersOfNeighboursOnly) {
    TFormAutreCompteHT f;
    f.ChargerCompte(QStringLiteral("F000123"), QString(), false);
    // Reference for the two moves that follow. Neither has a neighbour on its side, so a move that
    // still wrote an order would show up as a different number or sequence.
    const QStringList depart = lignesDialogue(f);
    f.TableAutreCompteHT->First();
    f.Deplacer(true); // first row up
    f.TableAutreCompteHT->Last();
    f.Deplacer(false); // last row down
    EXPECT_EQ(lignesDialogue(f), depart);
    // The middle row goes up and stays current: a second move finds no neighbour.
    f.TableAutreCompteHT->First();
    f.TableAutreCompteHT->Next();
    EXPECT_TRUE(f.XPBitBtnHaut->isEnabled());
    f.Deplacer(true);
    EXPECT_EQ(f.TableAutreCompteHT->FieldByName(QStringLiteral("ACH_CPT_CODE"))->AsString(),
              QStringLiteral("21540000"));
    // The first move exchanged orders 1 and 2 and the cursor followed 21540000 to the top, so this
    // one has nothing above it. Had the cursor stayed on the second position, it would now be on
    // 70700000 and this call would undo the exchange.
    f.Deplacer(true);
    // Only the orders are exchanged; the frequencies 2, 0 and 5 stay with their accounts, and the
    // third row is not touched.
    EXPECT_EQ(ligneHT(QStringLiteral("F000123"), QStringLiteral("21540000")), QStringLiteral("2/1"));
    EXPECT_EQ(ligneHT(QStringLiteral("F000123"), QStringLiteral("70700000")), QStringLiteral("0/2"));
    EXPECT_EQ(ligneHT(QStringLiteral("F000123"), QStringLiteral("60700000")), QStringLiteral("5/3"));
}

TEST_F(AutreCompteHT, AddsAnAbsentAccountAfterTheLastOrder) {
    TInterceptionMessages messages;
    TFormAutreCompteHT f;
    f.ChargerCompte(QStringLiteral("F000123"), QString(), false);
    // 21540000 is already in the list. The call must neither add a second row, which would repeat
    // the account for the same code, nor show a message, as checked further down.
    f.AjouterCompte(QStringLiteral("21540000"), QStringLiteral("Matériel industriel"));
    EXPECT_EQ(f.TableAutreCompteHT->RecordCount(), 3);
    f.AjouterCompte(QStringLiteral("60100000"), QStringLiteral("Achats stockés"));
    // The new row starts with frequency 0, since nothing has been counted on it, and takes order 3
    // + 1 = 4. It also becomes the current row, which the label read next relies on.
    EXPECT_EQ(ligneHT(QStringLiteral("F000123"), QStringLiteral("60100000")), QStringLiteral("0/4"));
    EXPECT_EQ(f.TableAutreCompteHT->FieldByName(QStringLiteral("CPT_LIB"))->AsString(),
              QStringLiteral("Achats stockés"));
    EXPECT_TRUE(messages.Textes().isEmpty());
    // An empty list starts at 1.
    f.ChargerCompte(QStringLiteral("C999999"), QString(), false);
    // There is nothing to reset in an empty list, yet adding must still work on it, even with an
    // empty label.
    EXPECT_FALSE(f.XPBitBtnRaz->isEnabled());
    f.AjouterCompte(QStringLiteral("60700000"), QString());
    EXPECT_EQ(ligneHT(QStringLiteral("C999999"), QStringLiteral("60700000")), QStringLiteral("0/1"));
}

TEST_F(AutreCompteHT, RemovalsAskFirstAndLeaveTheWebCopyAloneWhenItIsNotConnected) {
    TInterceptionMessages messages;
    TFormAutreCompteHT f;
    f.ChargerCompte(QStringLiteral("F000123"), QString(), false);
    f.TableAutreCompteHT->Last();
    // The question is asked inside SupprimerCompte, so its answer has to be queued before the
    // call.
    messages.AjouterReponse(mrNo);
    f.SupprimerCompte();
    // The refusal leaves the stored row in place. Its order is 3 and no longer 5 because the load
    // had already closed up the orders. The cursor also stays on it, so the second attempt needs
    // no repositioning.
    EXPECT_EQ(ligneHT(QStringLiteral("F000123"), QStringLiteral("60700000")), QStringLiteral("5/3"));
    messages.AjouterReponse(mrYes);
    f.SupprimerCompte();
    EXPECT_TRUE(ligneHT(QStringLiteral("F000123"), QStringLiteral("60700000")).isEmpty());
    messages.AjouterReponse(mrYes);
    f.Reinitialiser();
    EXPECT_EQ(f.SommeFrequence, 0);
    EXPECT_EQ(f.TableAutreCompteHT->RecordCount(), 0);
    // The reset is limited to the account loaded. C000001 was never loaded here, so it even keeps
    // its original order 2.
    EXPECT_EQ(ligneHT(QStringLiteral("C000001"), QStringLiteral("60700000")), QStringLiteral("3/2"));
    // With no row left, the call tells the user so instead of asking, and no answer is queued for
    // it.
    f.SupprimerCompte();
    EXPECT_EQ(
        messages.Textes(),
        (QStringList{
            QStringLiteral("Etes-vous sûr de vouloir supprimer le compte \"60700000\" ?"),
            QStringLiteral("Etes-vous sûr de vouloir supprimer le compte \"60700000\" ?"),
            QStringLiteral("Etes-vous sûr de vouloir supprimer les comptes HT pour le compte \"F000123\" ?"),
            QStringLiteral("Aucun compte à supprimer")}));
    EXPECT_FALSE(f.XPBitBtnSupprimer->isEnabled());
}

// These tests need a connected web copy, which changes both the wording of the question and the
// set of rows deleted.
class AutreCompteHTWeb : public FixtureWebComptes {};

TEST_F(AutreCompteHTWeb, RemovalsReachTheWebCopy) {
    // The web copy numbers its rows itself (ACH_ID): the inserts name their columns.
    for (const char* valeurs :
         {"('F000123', '60700000', 5, 3)", "('F000123', '70700000', 0, 1)", "('C000001', '60700000', 3, 2)"})
        executerWeb(
            QStringLiteral(
                "INSERT INTO AUTRE_COMPTE_HT (CPT_CODE, ACH_CPT_CODE, ACH_FREQUENCE, ACH_ORDRE) VALUES ") +
            QLatin1String(valeurs));
    const auto web = [](const char* cpt) {
        return valeurWeb(QStringLiteral("SELECT COUNT(*) FROM AUTRE_COMPTE_HT WHERE CPT_CODE = '%1'")
                             .arg(QLatin1String(cpt)));
    };
    // One default answer covers the questions of both the removal and the reset.
    TInterceptionMessages messages(mrYes);
    TFormAutreCompteHT f;
    f.ChargerCompte(QStringLiteral("F000123"), QString(), false);
    f.TableAutreCompteHT->Last();                           // 60700000
    f.AjouterCompte(QStringLiteral("60100000"), QString()); // adding sends nothing
    // AjouterCompte made 60100000 the current row. Without this Locate the removal would take that
    // row, which the web copy does not hold, and 60700000 would stay there.
    f.TableAutreCompteHT->Locate(QStringLiteral("ACH_CPT_CODE"), QStringLiteral("60700000"));
    f.SupprimerCompte();
    EXPECT_EQ(
        valeurWeb(QStringLiteral("SELECT ACH_CPT_CODE FROM AUTRE_COMPTE_HT WHERE CPT_CODE = 'F000123'")),
        QStringLiteral("70700000"));
    f.Reinitialiser();
    EXPECT_EQ(web("F000123"), QStringLiteral("0"));
    EXPECT_EQ(web("C000001"), QStringLiteral("1"));
    // One question for the removal and one for the reset; adding asks nothing. The size is
    // asserted first because the next check indexes the second text.
    ASSERT_EQ(messages.Textes().size(), 2);
    EXPECT_EQ(messages.Textes()[1],
              QStringLiteral("Etes-vous sûr de vouloir supprimer les comptes HT pour le compte "
                             "\"F000123\" ?\r\nCette opération sera également appliquée au "
                             "dossier i-Ordane Vantor."));
}

// The web copy refusing a removal or a reset: the local rows are gone, the web rows stay as they
// were (the web copy never ahead), the failure is shown; once the web copy takes statements again,
// a reset of what the list still holds leaves no row of the account there.
TEST_F(AutreCompteHTWeb, ARefusedRemovalLeavesTheWebRowsAsTheyWere) {
    const struct {
        const char* nom;
        bool reinitialiser;
    } cas[] = {{"removal", false}, {"reset", true}};
    // Both cases use the same two bases, so each pass rebuilds the web rows at its start and the
    // local rows at its end.
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        executerWeb(QStringLiteral("DELETE FROM AUTRE_COMPTE_HT"));
        for (const char* ach : {"60700000", "70700000", "21540000"})
            executerWeb(QStringLiteral(
                            "INSERT INTO AUTRE_COMPTE_HT (CPT_CODE, ACH_CPT_CODE, ACH_FREQUENCE, ACH_ORDRE) "
                            "VALUES ('C000001', '%1', 1, 1)")
                            .arg(QLatin1String(ach)));
        // The sorted concatenation makes the result independent of the row order. Without a row,
        // GROUP_CONCAT yields NULL, which the check after the repair expects as an empty text.
        const auto web = [] {
            return valeurWeb(
                QStringLiteral("SELECT GROUP_CONCAT(ACH_CPT_CODE ORDER BY ACH_CPT_CODE) FROM AUTRE_COMPTE_HT "
                               "WHERE CPT_CODE = 'C000001'"));
        };
        // The failure is set only once the web rows are prepared, because that preparation itself
        // deletes from the same table.
        panne("AUTRE_COMPTE_HT", "DELETE");
        TInterceptionMessages messages(mrYes);
        TFormAutreCompteHT f;
        f.ChargerCompte(QStringLiteral("C000001"), QString(), false);
        f.TableAutreCompteHT->Locate(QStringLiteral("ACH_CPT_CODE"), QStringLiteral("21540000"));
        if (c.reinitialiser)
            f.Reinitialiser();
        else
            f.SupprimerCompte();
        // The first text is the question, the second the failure reported by the web copy.
        ASSERT_EQ(messages.Textes().size(), 2);
        EXPECT_TRUE(messages.Textes()[1].contains(QStringLiteral("panne web")))
            << messages.Textes()[1].toStdString();
        EXPECT_TRUE(ligneHT(QStringLiteral("C000001"), QStringLiteral("21540000")).isEmpty());
        // 60700000 tells the cases apart: a removal takes only the located row 21540000, while a
        // reset takes the whole list.
        EXPECT_EQ(ligneHT(QStringLiteral("C000001"), QStringLiteral("60700000")).isEmpty(), c.reinitialiser);
        EXPECT_EQ(web(), QStringLiteral("21540000,60700000,70700000"));
        reparer();
        if (!c.reinitialiser) {
            // Clearing the texts lets the count below cover the second reset alone: one question
            // and no failure. Locally 21540000 is already gone, so the web row of that account
            // disappears only if the reset deletes by account and not row by row from the list.
            messages.Vider();
            f.Reinitialiser();
            EXPECT_EQ(messages.Textes().size(), 1) << messages.Textes().join(u'\n').toStdString();
            EXPECT_EQ(web(), QString());
        }
        EXPECT_EQ(f.TableAutreCompteHT->RecordCount(), 0);
        executerDossier(QStringLiteral("DELETE * FROM AUTRE_COMPTE_HT WHERE CPT_CODE = \"C000001\""));
        for (const char* ach : {"60700000", "70700000", "21540000"})
            executerDossier(
                QStringLiteral(
                    "INSERT INTO AUTRE_COMPTE_HT (CPT_CODE, ACH_CPT_CODE, ACH_FREQUENCE, ACH_ORDRE) "
                    "VALUES (\"C000001\", \"%1\", 1, 1)")
                    .arg(QLatin1String(ach)));
    }
}

} // namespace
