// The stock account assignment: the list loaded with the stock accounts of each purchase account,
// the display filter of the two boxes and the root, ticking, and the additions and removals
// written on "&Ok" (the removals in statements of at most 150 accounts each time).
#include "accounting/accounts/F_AffectationCompteStock.h"
#include "accounting/accounts/U_EditCompte.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/theme/mdBUTTONS.h"
#include "platform/CodePages.h"
#include "platform/dataset/TModeleDataSet.h"
#include "tests/accounting/support/FixtureCompta.h"

#include <QtCore/QFile>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QRegularExpression>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <gtest/gtest.h>

namespace {

// Purchase accounts 60110000 (assigned to 31000000 and 35000000), 60200000 (free), 60600000 (free, from
// the generated dossier), 60700000 (assigned to 37000000), "60A B" (free) and "60A B.1" (assigned to
// 31000000); 60300000 is a stock variation and never offered.
class AffectationStock : public FixtureDossierCompta {
protected:
    // The inherited step runs first and the accounts go in before the links that name them.
    // 60700000 is linked below but not inserted here, so it has to exist already.
    void completerDossier(TJetStore& base) override {
        FixtureDossierCompta::completerDossier(base);
        // "60A B" is the start of "60A B.1", so a blank and a dot inside a code go through the
        // loading, the root filter and the writing.
        const char* comptes[][2] = {{"60110000", "Achats matières"},
                                    {"60200000", "Fournitures"},
                                    {"60300000", "Variation des stocks"},
                                    {"60A B", "Achats A"},
                                    {"60A B.1", "Achats A 1"}};
        for (const auto& c : comptes)
            base.executer(
                QStringLiteral("INSERT INTO COMPTE (CPT_CODE, CPT_LIB, CPT_COL) VALUES (?, ?, FALSE)"),
                {QString::fromUtf8(c[0]), QString::fromUtf8(c[1])});
        // Each pair is the stock account, then the purchase account: in COMPTE_STOCK, CPT_CODE
        // holds the stock side and STK_CPT_AFF the purchase side. The link to 60300000 gives an
        // assignment that the list does not offer but that must still be in the base after "&Ok".
        const char* liens[][2] = {{"31000000", "60110000"},
                                  {"35000000", "60110000"},
                                  {"37000000", "60700000"},
                                  {"31000000", "60A B.1"},
                                  {"31000000", "60300000"}};
        for (const auto& l : liens)
            base.executer(QStringLiteral("INSERT INTO COMPTE_STOCK (CPT_CODE, STK_CPT_AFF) VALUES (?, ?)"),
                          {QString::fromLatin1(l[0]), QString::fromLatin1(l[1])});
    }
    // The rows the list shows now, as "code" or, with details, "code:tick:assignments".
    static QStringList lignes(TFormAffectationCompteStock& f, bool details = false) {
        // Walks the form's own dataset, so the display filter applies and the cursor is left at
        // the end. A test that then acts on the current row has to call allerA first.
        QStringList r;
        TMemDataSet& t = *f.kbmMemTableAffectCompte;
        for (t.First(); !t.Eof(); t.Next())
            r << (details ? QStringLiteral("%1:%2:%3")
                                .arg(t.FieldByName(QStringLiteral("CPT_CODE"))->AsString(),
                                     t.FieldByName(QStringLiteral("CPT_SELECT"))->AsBoolean()
                                         ? QStringLiteral("X")
                                         : QStringLiteral("-"),
                                     t.FieldByName(QStringLiteral("CPT_AFFECTATION"))->AsString())
                          : t.FieldByName(QStringLiteral("CPT_CODE"))->AsString());
        return r;
    }
    // The purchase accounts of a stock account in the dossier base, joined by ",".
    static QString affectes(const char* stock) {
        // Reads the base and not the form, so it shows what was really written. The sort makes the
        // joined text comparable, and a stock account without links gives an empty text.
        auto q = CreerObjetRequete(
            QStringLiteral("DB_D_COMPTA"),
            QStringLiteral("SELECT STK_CPT_AFF FROM COMPTE_STOCK WHERE CPT_CODE = \"%1\" ORDER BY "
                           "STK_CPT_AFF")
                .arg(QLatin1String(stock)));
        QStringList r;
        for (; !q->Eof(); q->Next())
            r << q->Fields(0)->AsString();
        return r.join(u',');
    }
    // Makes the row of that account current in the grid.
    static void allerA(TFormAffectationCompteStock& f, const QString& code) {
        // A failed ASSERT leaves only this helper, not the test that called it, hence the code in
        // the message.
        ASSERT_TRUE(f.kbmMemTableAffectCompte->Locate(QStringLiteral("CPT_CODE"), code))
            << code.toStdString();
    }
};

// A row is ticked when its assignments include the loaded account: 60700000 is, while 60110000,
// held by 31000000 and 35000000, is not. 60300000 stays out although it has a link.
TEST_F(AffectationStock, LoadingShowsThePurchaseAccountsWithTheirStockAccounts) {
    TInterceptionMessages messages;
    TFormAffectationCompteStock f;
    ASSERT_TRUE(f.ChargerFeuille(QStringLiteral("37000000")));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Affectation du compte de stock \"37000000\""));
    // Both boxes start unticked, which hides the rows that are ticked or assigned elsewhere;
    // without the filter all six rows can be compared.
    f.kbmMemTableAffectCompte->SetFiltered(false);
    EXPECT_EQ(lignes(f, true),
              (QStringList{QStringLiteral("60110000:-:31000000;35000000"), QStringLiteral("60200000:-:"),
                           QStringLiteral("60600000:-:"), QStringLiteral("60700000:X:37000000"),
                           QStringLiteral("60A B:-:"), QStringLiteral("60A B.1:-:31000000")}));
    EXPECT_TRUE(messages.Textes().isEmpty());
}

TEST_F(AffectationStock, DisplayFilterOfTheBoxesAndTheRoot) {
    // With both boxes ticked and a root of blanks only there is nothing to restrict, so the filter
    // is empty.
    EXPECT_EQ(FiltreAffectationComptes(true, true, QStringLiteral("37000000"), QStringLiteral("  ")),
              QString());
    // The root is trimmed and quotes are doubled in both values: " 6'0 " becomes '6''0*'. The
    // stars around the stock account find it anywhere in the joined assignments.
    EXPECT_EQ(FiltreAffectationComptes(true, false, QStringLiteral("3'7"), QStringLiteral(" 6'0 ")),
              QStringLiteral(
                  "((CPT_AFFECTATION = '') OR (CPT_AFFECTATION LIKE '*3''7*')) AND (CPT_CODE LIKE '6''0*')"));
    // Free accounts show in each case that the root lets through. The first box adds the accounts
    // of 37000000, here 60700000, and the second those held only by other stock accounts, here
    // 60110000 and "60A B.1". The root "6'0" matches no code and must give an empty list without
    // any message.
    const struct {
        bool coches, affectes;
        const char* racine;
        const char* attendu;
    } cas[] = {
        {true, true, "", "60110000,60200000,60600000,60700000,60A B,60A B.1"},
        {true, false, "", "60200000,60600000,60700000,60A B"},
        {false, true, "", "60110000,60200000,60600000,60A B,60A B.1"},
        {false, false, "", "60200000,60600000,60A B"},
        {true, true, "60A", "60A B,60A B.1"},
        {true, false, "60A", "60A B"},
        {false, true, "60A", "60A B,60A B.1"},
        {false, false, "60A", "60A B"},
        {true, true, "6'0", ""},
        {false, false, "6'0", ""},
    };
    TInterceptionMessages messages;
    TFormAffectationCompteStock f;
    ASSERT_TRUE(f.ChargerFeuille(QStringLiteral("37000000")));
    EXPECT_EQ(lignes(f).join(u','), QStringLiteral("60200000,60600000,60A B"));
    for (const auto& k : cas) {
        f.EditRacineFiltre->setText(QString::fromLatin1(k.racine));
        // A click toggles the box, so it is made only when the state differs. Unlike setChecked,
        // it also emits the clicked signal, as a user's click does.
        if (f.CheckBoxVisible->isChecked() != k.coches)
            f.CheckBoxVisible->click();
        if (f.CheckBoxCptAffect->isChecked() != k.affectes)
            f.CheckBoxCptAffect->click();
        EXPECT_EQ(lignes(f).join(u','), QString::fromLatin1(k.attendu)) << k.coches << k.affectes << k.racine;
        // The model behind the grid must follow the filter too, not just the dataset.
        EXPECT_EQ(f.DataSourceAffectCompte->rowCount(), int(lignes(f).size()))
            << k.coches << k.affectes << k.racine;
    }
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
}

TEST_F(AffectationStock, OkWritesTheDifferencesOnly) {
    TInterceptionMessages messages;
    TFormAffectationCompteStock f;
    ASSERT_TRUE(f.ChargerFeuille(QStringLiteral("37000000")));
    f.show();
    f.CheckBoxVisible->click();
    f.CheckBoxCptAffect->click();
    // 60200000 ticked then unticked: nothing for it.
    allerA(f, QStringLiteral("60200000"));
    // With no row selected, Cocher acts on the current row, and the second call undoes the first.
    f.Cocher();
    f.Cocher();
    // The space key on the grid ticks "60A B"; two selected rows are toggled together.
    allerA(f, QStringLiteral("60A B"));
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
    QKeyEvent espace(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(f.DBGridAffectCptStock, &espace);
    QItemSelectionModel& selection = *f.DBGridAffectCptStock->selectionModel();
    // These row numbers hold only while both boxes are ticked and the root is empty, as the six
    // accounts then show in code order.
    for (int ligne : {0, 3}) // 60110000 and 60700000
        selection.select(f.DataSourceAffectCompte->index(ligne, 0),
                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Each selected row is inverted on its own: 60110000 becomes ticked and 60700000 unticked.
    // "60A B", ticked just before, keeps its tick.
    f.Cocher();
    // The selection must be dropped after the toggle, or the next call would invert the same rows
    // again.
    EXPECT_TRUE(selection.selectedRows().isEmpty());
    f.kbmMemTableAffectCompte->SetFiltered(false);
    // Ticking leaves the assignments column as loaded: 60110000 does not list 37000000 yet, and
    // 60700000 still does.
    EXPECT_EQ(lignes(f, true),
              (QStringList{QStringLiteral("60110000:X:31000000;35000000"), QStringLiteral("60200000:-:"),
                           QStringLiteral("60600000:-:"), QStringLiteral("60700000:-:37000000"),
                           QStringLiteral("60A B:X:"), QStringLiteral("60A B.1:-:31000000")}));
    f.Valider();
    EXPECT_EQ(f.result(), mrOk);
    // From 60700000 alone, two accounts are added and one is removed.
    EXPECT_EQ(affectes("37000000"), QStringLiteral("60110000,60A B"));
    // 60110000 now belongs to both stock accounts; the links of 31000000 must not move.
    EXPECT_EQ(affectes("31000000"), QStringLiteral("60110000,60300000,60A B.1"));
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
    // Closing lets the tables and the root go.
    EXPECT_FALSE(f.kbmMemTableAffectCompte->Active());
}

// One addition (60200000) and one removal ("60A B.1") are pending when the form is cancelled, so
// both kinds of change are seen to be dropped.
TEST_F(AffectationStock, CancelWritesNothing) {
    TInterceptionMessages messages;
    TFormAffectationCompteStock f;
    ASSERT_TRUE(f.ChargerFeuille(QStringLiteral("31000000")));
    f.CheckBoxVisible->click();
    f.CheckBoxCptAffect->click();
    allerA(f, QStringLiteral("60200000"));
    f.Cocher();
    allerA(f, QStringLiteral("60A B.1"));
    f.Cocher();
    f.BitBtnAnnuler->click();
    EXPECT_EQ(f.result(), mrCancel);
    EXPECT_EQ(affectes("31000000"), QStringLiteral("60110000,60300000,60A B.1"));
}

TEST_F(AffectationStock, RemovalsGoBy150AccountsWithoutEmptyingTheList) {
    const struct {
        int comptes;
        // Accounts named by each statement, in order. The list is not emptied between statements,
        // so the counts add up: 151 accounts give one statement of 150, then one naming all 151.
        // Exactly 150 gives the same list twice, and no account gives no statement.
        QList<int> nombres;
    } cas[] = {{0, {}}, {1, {1}}, {150, {150, 150}}, {151, {150, 151}}, {200, {150, 200}}};
    for (const auto& k : cas) {
        QStringList comptes;
        for (int i = 0; i < k.comptes; ++i)
            comptes << QStringLiteral("604%1").arg(i, 5, 10, QLatin1Char('0'));
        const QStringList sql = InstructionsRetraitComptesStock(QStringLiteral("3\"7"), comptes);
        // This must stop the test, since the loop below reads nombres at each index of sql.
        ASSERT_EQ(sql.size(), k.nombres.size()) << k.comptes;
        for (int i = 0; i < sql.size(); ++i) {
            // Each statement starts again at the first account, and the quote in the stock account
            // is doubled.
            EXPECT_TRUE(sql.at(i).startsWith(
                QStringLiteral("DELETE FROM COMPTE_STOCK WHERE (CPT_CODE = \"3\"\"7\") AND "
                               "(STK_CPT_AFF IN (\"60400000\"")))
                << sql.at(i).left(100).toStdString();
            // Commas occur only between the accounts, so their number plus one is the number of
            // accounts.
            EXPECT_EQ(sql.at(i).count(u',') + 1, k.nombres.at(i)) << k.comptes;
        }
    }
    // On the dossier: 200 accounts removed from 37000000 at once, by two statements.
    for (int i = 0; i < 200; ++i) {
        const QString code = QStringLiteral("604%1").arg(i, 5, 10, QLatin1Char('0'));
        executerDossier(
            QStringLiteral(
                "INSERT INTO COMPTE (CPT_CODE, CPT_LIB, CPT_COL) VALUES (\"%1\", \"Achat\", FALSE)")
                .arg(code));
        executerDossier(
            QStringLiteral("INSERT INTO COMPTE_STOCK (CPT_CODE, STK_CPT_AFF) VALUES (\"37000000\", \"%1\")")
                .arg(code));
    }
    TInterceptionMessages messages;
    TFormAffectationCompteStock f;
    ASSERT_TRUE(f.ChargerFeuille(QStringLiteral("37000000")));
    f.CheckBoxVisible->click();
    f.CheckBoxCptAffect->click();
    // The root keeps 60700000 out of the list, so selectAll takes just the 200 new accounts, all
    // ticked at loading, and Cocher unticks them.
    f.EditRacineFiltre->setText(QStringLiteral("604"));
    ASSERT_EQ(f.DataSourceAffectCompte->rowCount(), 200);
    f.DBGridAffectCptStock->selectAll();
    f.Cocher();
    // The journal may already hold lines; only what is written after this point is read.
    const qint64 debut = QFile(NomFichierErreurs()).size();
    // The flag outlives the form, so it is on only around Valider, where the statements have to be
    // traced.
    ModeTrace = true;
    f.Valider();
    ModeTrace = false;
    // 60700000 was hidden by the root but still ticked: a row out of sight is not taken for a
    // removal.
    EXPECT_EQ(affectes("37000000"), QStringLiteral("60700000"));
    QFile journal(NomFichierErreurs());
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    journal.seek(debut);
    // The trace cuts long statements: it shows how many ran, the accounts each names are checked above.
    int retraits = 0;
    for (const QString& ligne : AnsiVersUnicode(journal.readAll()).split(QStringLiteral("\r\n")))
        if (ligne.contains(
                QStringLiteral("ExecuterSQL -> DB_D_COMPTA|DELETE FROM COMPTE_STOCK WHERE (CPT_CODE = "
                               "\"37000000\") AND (STK_CPT_AFF IN (\"60400000\",")))
            ++retraits;
    EXPECT_EQ(retraits, 2);
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
}

TEST_F(AffectationStock, NoPurchaseAccountShowsNothing) {
    // 60300000 stays in the base, which shows that a stock variation account does not count as
    // available.
    executerDossier(
        QStringLiteral("DELETE * FROM COMPTE WHERE CPT_CODE LIKE \"60*\" AND CPT_CODE NOT LIKE \"603*\""));
    TInterceptionMessages messages;
    TFormAffectationCompteStock f;
    // Loading reports failure by returning false after a single message, and the form is not
    // shown.
    EXPECT_FALSE(f.ChargerFeuille(QStringLiteral("37000000")));
    EXPECT_EQ(messages.Textes(), QStringList{QStringLiteral("Aucun compte disponible pour l'affectation")});
    EXPECT_FALSE(f.isVisible());
}

} // namespace
