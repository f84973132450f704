// The account window on a generated dossier, offscreen: the tool's run in creation and
// modification and in macro mode, the number change, the lettering, analytic, unit, free-field and
// reminder handlers, the display of a few accounts, and a picker writing its code.
#include "accounting/U_EnregistrementCompta.h"
#include "accounting/accounts/F_GestionRegroupementPC.h"
#include "accounting/accounts/F_ModifCompte.h"
#include "accounting/accounts/U_EditCompte.h"
#include "accounting/accounts/U_EditCompteRegles.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/fenetres/F_ChoixEnreg.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/donnees/U_CreationTableBalArc.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "foundation/theme/mdBUTTONS.h"
#include "tests/accounting/modifcompte/FixtureModifCompte.h"
#include "tests/accounting/support/MessageGestion.h"
#include "tests/support/GardeCrochets.h"
#include "tests/support/Macros.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

namespace {

// Drives the account window through its own handlers and checks the outcome in three places: the
// fields of the open record, the widgets, and the base read back by SQL. Most cases open a record
// with tableCompte, without a code for a new account or with one for an existing account, build
// the window on it with fenetre, act, then end it with reject. The cases that run a window modally
// go through pendantModale, which acts on it while the call under test is blocked. Derived
// fixtures override parametrer to write the parameters their cases need.
class ModifCompte : public FixtureModifCompte {
protected:
    // Reads the field as text, so a numeric column such as the reminder level is compared as "3"
    // and an emptied one as an empty string. The name goes through Latin-1, which is enough for
    // plain ASCII column names.
    static QString champ(TZuvTable& t, const char* nom) {
        return t.FieldByName(QString::fromLatin1(nom))->AsString();
    }
    // Asks the tab bar instead of the page: a page that is not the current one is not visible as a
    // widget even when its tab is shown. A page missing from the tab widget has index -1 and
    // counts as not visible.
    static bool ongletVisible(TFormModifCompte& f, QWidget* onglet) {
        return f.PageControlCompte->isTabVisible(f.PageControlCompte->indexOf(onglet));
    }
};

// Covers both results of Executer: true when the window ends by OK, false when it ends by the
// cancel button. The creation block comes first and leaves account 62600000 in the base.
TEST_F(ModifCompte, ExecuterInCreationAndModification) {
    TInterceptionMessages messages;
    // Creation: the number may be typed even without ModifNum; OK posts the record.
    {
        // Without a code the table comes positioned on a new record, which is what makes the
        // window open with the creation title.
        auto t = tableCompte();
        TModifCompte m;
        m.TableCompte = t.get();
        m.ModifNum = false;
        const bool vu = pendantModale<TFormModifCompte>(
            [&] { EXPECT_TRUE(m.Executer()); },
            [](TFormModifCompte& f) {
                EXPECT_EQ(f.windowTitle(), QStringLiteral("Création de compte"));
                EXPECT_TRUE(f.EditCompte->isEnabled());
                EXPECT_FALSE(f.DBNavigatorCOMPTE->isVisible());
                // OK starts disabled and is checked again once the number and the label are in,
                // just before the click: clicking a disabled button does nothing, and the modal
                // loop would go on.
                EXPECT_FALSE(f.BitBtnOK->isEnabled());
                // Setting the text from code moves no focus, so the enter and leave handlers are
                // called by hand around it, in the order a user would trigger them: enter, change
                // the number, leave.
                f.EntrerNumero();
                f.EditCompte->setText(QStringLiteral("62600000"));
                f.QuitterNumero();
                f.DBEditCPT_LIB->setText(QStringLiteral("Frais postaux"));
                EXPECT_TRUE(f.BitBtnOK->isEnabled());
                f.BitBtnOK->click();
            });
        // The expectations inside the second lambda run only if the window appears. Without this
        // check a window that did not open would leave them unrun and unnoticed.
        EXPECT_TRUE(vu);
        // CptCode was left unset before the call, so the value found here is the number typed,
        // handed back to the caller after OK.
        EXPECT_EQ(m.CptCode, QStringLiteral("62600000"));
    }
    // Three columns are joined with "|" to be compared at once. Only the label was typed; N for
    // the lettering and E for the VAT type are values the window filled in for the new account.
    EXPECT_EQ(valeurDossier(
                  QStringLiteral("SELECT CPT_LIB & \"|\" & CPT_LETTRABLE & \"|\" & CPT_TYPE_TVA FROM COMPTE "
                                 "WHERE CPT_CODE = \"62600000\"")),
              QStringLiteral("Frais postaux|N|E"));

    // Modification without ModifNum: the number is locked and the label has the focus; a cancel
    // leaves the record as it was.
    const struct { bool modifNum; } cas[] = {{false}, {true}};
    for (const auto& k : cas) {
        auto t = tableCompte(QStringLiteral("60700000"));
        TModifCompte m;
        m.TableCompte = t.get();
        m.ModifNum = k.modifNum;
        const bool vu = pendantModale<TFormModifCompte>(
            [&] { EXPECT_FALSE(m.Executer()); },
            [&](TFormModifCompte& f) {
                EXPECT_EQ(f.windowTitle(), QStringLiteral("Modification du compte n° 60700000"));
                EXPECT_EQ(f.EditCompte->isEnabled(), k.modifNum);
                EXPECT_EQ(f.focusWidget(), f.DBEditCPT_LIB);
                EXPECT_TRUE(f.DBNavigatorCOMPTE->isVisible());
                // Gives the cancel something to undo; without a changed label, the checks on the
                // table state and on the stored label would prove nothing.
                f.DBEditCPT_LIB->setText(QStringLiteral("Changé"));
                f.BitBtnAnnuler->click();
            });
        EXPECT_TRUE(vu);
        // The table belongs to the caller, and a cancelled window must hand it back with no edit
        // pending.
        EXPECT_EQ(t->State(), dsBrowse);
    }
    // Read from the base and not from the table, so that a label posted by mistake in either pass
    // would be seen.
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT CPT_LIB FROM COMPTE WHERE CPT_CODE = \"60700000\"")),
              QStringLiteral("Achats de marchandises"));
    // The interceptor collects the texts of the messages raised during the test. An empty list
    // means none came up, and the joined texts are printed if one did.
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
}

// The account-number check with creation allowed, through the program's registration: the window
// opens on the record the check added with its number alone, and OK saves it (Yes/No columns
// false, which the dossier base refuses empty).
TEST_F(ModifCompte, AccountCreatedByTheNumberCheckIsSaved) {
    test::GardeCrochets creation(CreationCompte());
    // Resets both registrations to null when the test leaves its scope, whichever way it ends, so
    // that what is registered here does not reach the tests that follow. It is set up before the
    // registration call to cover it too.
    const auto remettre = qScopeGuard([] {
        DefinirCreationTableBalArc(nullptr);
        DefinirIntegrationDonneesWeb(nullptr);
    });
    EnregistrerComptabilite();
    std::unique_ptr<TZuvTable> comptes =
        CreerObjetTable(QStringLiteral("DB_D_COMPTA"), QStringLiteral("COMPTE"), QString(), true, mcComplet);
    TParamsControleCompte p;
    // A working length of 8 with trailing zeros turns the short number into a full one: "626" gets
    // five zeros and becomes "62600000".
    p.LongueurTravail = 8;
    p.ZerosTerminaux = true;
    QString texte = QStringLiteral("626");
    TInterceptionMessages messages;
    // The text is passed by reference and comes back completed, as checked below. Accepting the
    // creation window is what makes the check itself succeed.
    const bool vu = pendantModale<TFormModifCompte>(
        [&] { EXPECT_TRUE(ControlerNumeroCompte(texte, p, *comptes, QString(), true, nullptr, 0)); },
        [](TFormModifCompte& f) {
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Création de compte"));
            f.DBEditCPT_LIB->setText(QStringLiteral("Frais postaux"));
            f.BitBtnOK->click();
        });
    EXPECT_TRUE(vu);
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
    EXPECT_EQ(texte, QStringLiteral("62600000"));
    // Each row comes back as one string with its columns joined by "|". Comparing with a list of
    // one string also proves that the account was added once. The eight Yes/No columns must read
    // False, not empty.
    EXPECT_EQ(lignesDossier(QStringLiteral(
                  "SELECT CPT_LIB, CPT_COL, CPT_DAS2, CPT_INTRA_COMM, CPT_INTERDIT_SAISIE, "
                  "CPT_LET_NON_RAN, CPT_CH_LIBRE1, CPT_CH_LIBRE2, CPT_HT_AUTO FROM COMPTE WHERE "
                  "CPT_CODE = \"62600000\"")),
              QStringList{QStringLiteral("Frais postaux|False|False|False|False|False|False|False|False")});
}

// An opening that fails (a table of the window missing from the base) shows its error and ends
// the window as cancelled instead of leaving it half built.
TEST_F(ModifCompte, FailedOpeningEndsTheWindow) {
    // The account's grouping label is read at the opening, from a table that is gone.
    executerDossier(
        QStringLiteral("UPDATE COMPTE SET CPT_REGROUP_EC = \"ACHATS\" WHERE CPT_CODE = \"60700000\""));
    executerDossier(QStringLiteral("DROP TABLE REGROUPEMENT"));
    auto t = tableCompte(QStringLiteral("60700000"));
    TModifCompte m;
    m.TableCompte = t.get();
    TInterceptionMessages messages;
    // A window still up once its modal loop has run a while was left open (then closed here, so
    // that the test ends).
    bool resteOuverte = false;
    // Executer blocks in its own modal loop, and a timer is still served inside that loop. The
    // flag is declared before the timer, so it outlives the lambda that refers to it.
    QTimer garde;
    garde.setSingleShot(true);
    QObject::connect(&garde, &QTimer::timeout, [&] {
        // The cast lets the timer act on the account window alone; with no modal window, or
        // another kind on top, it does nothing.
        if (auto* f = qobject_cast<TFormModifCompte*>(QApplication::activeModalWidget())) {
            resteOuverte = true;
            f->reject();
        }
    });
    // Started before the call because nothing after Executer runs until the window has ended. An
    // opening that fails as expected returns long before the 2000 ms.
    garde.start(2000);
    EXPECT_FALSE(m.Executer());
    EXPECT_FALSE(resteOuverte);
    ASSERT_EQ(messages.Textes().size(), 1);
    // Only the name of the dropped table is looked for, so the rest of the error's wording is free
    // to change.
    EXPECT_TRUE(messages.Textes().value(0).contains(QStringLiteral("REGROUPEMENT")))
        << messages.Textes().value(0).toStdString();
}

// A grouping created from the save's check: the groupings are read again, so the label shows
// the new one and the next check finds it without asking.
TEST_F(ModifCompte, GroupingCreatedFromTheCheckIsReadAgain) {
    const QString question =
        QStringLiteral("Le code regroupement saisi n'existe pas !\r\nVoulez-vous le créer ?");
    auto t = tableCompte(QStringLiteral("60700000"));
    // The window works on the table it is given, so the table is declared first and destroyed
    // last.
    auto f = fenetre(*t);
    // Written straight to the field, past the widget and its handlers, so that the unknown code is
    // met for the first time by ValiderCompte.
    t->FieldByName(QStringLiteral("CPT_REGROUP_EC"))->SetAsString(QStringLiteral("R9"));
    TInterceptionMessages messages; // the first question answered Yes, any later one No
    messages.AjouterReponse(mrYes);
    // ValiderCompte asks its question, then opens the grouping window from within and waits for
    // it. It returns 1 only after that window is closed, with the account saved.
    const bool vu = pendantModale<TFormGestionRegroupementPC>(
        [&] { EXPECT_EQ(f->ValiderCompte(), 1); },
        [](TFormGestionRegroupementPC& g) {
            g.TableREGROUPEMENT->FieldByName(QStringLiteral("REG_LIBELLE"))
                ->SetAsString(QStringLiteral("Neuf"));
            // No separate save is needed: closing the window is enough for the new label to be
            // found by the account window just after.
            g.XPBitBtnFermer->click();
        });
    EXPECT_TRUE(vu);
    EXPECT_EQ(messages.Textes(), QStringList{question});
    EXPECT_EQ(f->LabelRegroupement->text(), QStringLiteral("Neuf"));
    EXPECT_EQ(
        valeurDossier(QStringLiteral("SELECT CPT_REGROUP_EC FROM COMPTE WHERE CPT_CODE = \"60700000\"")),
        QStringLiteral("R9"));
    messages.Vider();
    // The first validation posted the record, so it must be put back in edit mode before a second
    // one can be tried on it.
    ModeEdition(*t);
    EXPECT_EQ(f->ValiderCompte(), 1);
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
    f->reject();
}

// While the script object lives the program is in macro mode, and Executer returns true without
// opening a window. It finds the account from CptCode, sets its lettering and leaves the record in
// edit.
TEST_F(ModifCompte, MacroModeSetsLetteringWithoutWindow) {
    test::ScriptMacroTest script("ATTENDRE 1\n");
    const struct {
        const char *compte, *lettrable;
    } cas[] = {{"41100000", "O"}, {"51200000", "N"}, {"C000003", "O"}, {"40100009", "O"}};
    // The expected lettering depends on the number: 41100000, C000003 and 40100009 get O, while
    // 51200000 gets N.
    for (const auto& k : cas) {
        auto t = tableCompte(QStringLiteral("60700000"));
        // The table arrives with 60700000 open. Cancelling that edit first lets Executer move to
        // the account named in CptCode, which is an input here and not a result as in creation.
        t->Cancel();
        TModifCompte m;
        m.TableCompte = t.get();
        m.CptCode = QString::fromLatin1(k.compte);
        EXPECT_TRUE(m.Executer()) << k.compte;
        // Executer does not post in this mode. The record stays in edit, and it is up to the
        // caller to save or cancel it, as the loop does at its end.
        EXPECT_EQ(t->State(), dsEdit);
        EXPECT_EQ(champ(*t, "CPT_LETTRABLE"), QString::fromLatin1(k.lettrable)) << k.compte;
        EXPECT_FALSE(QApplication::activeModalWidget());
        t->Cancel();
    }
}

TEST_F(ModifCompte, DefaultsAndLabelOfANewAccount) {
    TInterceptionMessages messages;
    executerDossier(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_ECH = \"O\""));
    // The update goes straight to the base, so the data module's parameter table has to be read
    // again before a window relies on it.
    rafraichir({&TDataModuleBDDCompta::TablePARAMETRE});
    const struct {
        const char* compte;
        const char* lettrable;
        bool plan;
    } cas[] = {{"4011", "O", true}, {"6061", "N", false}};
    // With the due-date parameter on, 4011 is made letterable and shows the payment plan group;
    // 6061 gets N and no plan group.
    for (const auto& k : cas) {
        auto t = tableCompte();
        auto f = fenetre(*t);
        f->EntrerNumero();
        f->EditCompte->setText(QString::fromLatin1(k.compte));
        f->QuitterNumero();
        // The number is kept as typed: 4011 is not filled up to eight digits here, unlike "626" in
        // the number check above.
        EXPECT_EQ(champ(*t, "CPT_CODE"), QString::fromLatin1(k.compte));
        EXPECT_EQ(champ(*t, "CPT_LETTRABLE"), QString::fromLatin1(k.lettrable)) << k.compte;
        EXPECT_EQ(f->RadioButtonLettrableOui->isChecked(), QString::fromLatin1(k.lettrable) == u"O");
        // isHidden tells whether the widget itself was hidden, whatever the state of its parents.
        // isVisible would also be false for a widget whose window is not shown or whose tab is not
        // the current one.
        EXPECT_EQ(!f->GroupBoxPlanEcheancier->isHidden(), k.plan) << k.compte;
        f->reject();
    }
    // A customer gets the number without its first character as label when the label is entered.
    auto t = tableCompte();
    auto f = fenetre(*t);
    f->EntrerNumero();
    f->EditCompte->setText(QStringLiteral("CDURAND"));
    f->QuitterNumero();
    f->EntrerLibelle();
    EXPECT_EQ(champ(*t, "CPT_LIB"), QStringLiteral("DURAND"));
    // The field and the widget are both checked, since a handler that writes the record must also
    // bring the display up to date.
    EXPECT_EQ(f->DBEditCPT_LIB->text(), QStringLiteral("DURAND"));
    EXPECT_TRUE(f->DBEditCPT_ASSIMILE->isHidden());
    f->reject();
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
}

TEST_F(ModifCompte, DisplayFollowsTheNumberAndTheParameters) {
    TInterceptionMessages messages;
    // The same number is entered under both values of the parameter, so the DAS2 box can only
    // differ because of it: hidden with FALSE, shown with TRUE.
    for (const bool depensesRecettes : {false, true}) {
        executerDossier(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_DEPENSES_RECETTES = %1")
                            .arg(depensesRecettes ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
        rafraichir({&TDataModuleBDDCompta::TablePARAMETRE});
        auto t = tableCompte();
        auto f = fenetre(*t);
        f->EntrerNumero();
        f->EditCompte->setText(QStringLiteral("70690000"));
        f->QuitterNumero();
        EXPECT_EQ(!f->DBCheckBoxDAS2->isHidden(), depensesRecettes);
        f->reject();
    }
    // A supplier: the net-of-tax group without the VAT code; a stock account: its button and caption.
    auto t = tableCompte(QStringLiteral("F000123"));
    auto f = fenetre(*t);
    EXPECT_TRUE(ongletVisible(*f, f->TabSheetTVA));
    EXPECT_FALSE(f->GroupBoxCompteHT->isHidden());
    EXPECT_TRUE(f->GroupBoxCodeTVA->isHidden());
    // The filter offered to the picker keeps accounts that are not collective and begin with 6,
    // 20, 21 or 4886, "*" being the Jet wildcard. 60610000 passes and 44566000 does not. The text
    // is compared as a whole, so even a change of spacing shows up here.
    EXPECT_EQ(
        f->EditCompteHT->WhereQueryCompte,
        QStringLiteral(
            "(CPT_COL = FALSE) AND ((CPT_CODE LIKE '6*') OR (CPT_CODE LIKE '20*') OR (CPT_CODE LIKE '21*') "
            "OR (CPT_CODE LIKE '4886*'))"));
    f->reject();
    auto s = tableCompte(QStringLiteral("31000000"));
    auto g = fenetre(*s);
    EXPECT_FALSE(g->XPBitBtnAffectationStock->isHidden());
    EXPECT_EQ(g->LabelUnites->text(), QStringLiteral("Sélectionnez une seule unité par quantité"));
    EXPECT_FALSE(ongletVisible(*g, g->TabSheetTVA));
    g->reject();
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
}

// The refusal comes when the number field is left: one message, then both the widget and the
// record go back to C000001.
TEST_F(ModifCompte, ForcedAmountKeepsTheCustomerNumber) {
    TInterceptionMessages messages;
    auto t = tableCompte(QStringLiteral("C000001"));
    auto f = fenetre(*t);
    f->EntrerNumero();
    f->EditCompte->setText(QStringLiteral("C000009"));
    f->QuitterNumero();
    EXPECT_EQ(messages.Textes(),
              QStringList{QStringLiteral(
                  "Le compte client a un (des) montant(s) forcé(s) de renseigné(s). \r\nPour modifier le "
                  "compte, vous devez supprimer ces montants dans les prélèvements clients !")});
    EXPECT_EQ(f->EditCompte->text(), QStringLiteral("C000001"));
    EXPECT_EQ(champ(*t, "CPT_CODE"), QStringLiteral("C000001"));
    // A supplier without forced amount may change.
    messages.Vider();
    auto u = tableCompte(QStringLiteral("F000123"));
    f->reject();
    auto g = fenetre(*u);
    g->EntrerNumero();
    g->EditCompte->setText(QStringLiteral("F000124"));
    g->QuitterNumero();
    EXPECT_TRUE(messages.Textes().isEmpty());
    EXPECT_EQ(g->EditCompte->text(), QStringLiteral("F000124"));
    g->reject();
}

TEST_F(ModifCompte, LetteringRefusedWhileEntriesAreLettered) {
    TInterceptionMessages messages;
    auto t = tableCompte(QStringLiteral("40110000"));
    auto f = fenetre(*t);
    // Asserted and not just expected: the refusal below means something only if the account is
    // letterable to begin with.
    ASSERT_TRUE(f->RadioButtonLettrableOui->isChecked());
    EXPECT_FALSE(f->CheckBoxLetNonRAN->isHidden());
    f->ChoisirLettrable(false);
    EXPECT_EQ(messages.Textes(), QStringList{QStringLiteral(
                                     "Opération impossible : des écritures de ce compte sont lettrées !")});
    EXPECT_EQ(champ(*t, "CPT_LETTRABLE"), QStringLiteral("O"));
    // The record and the radio button must agree after the refusal, so the button goes back to yes
    // along with the field staying at O.
    EXPECT_TRUE(f->RadioButtonLettrableOui->isChecked());
    f->reject();
    // Without a lettering code the account may leave the lettering; the RAN box goes with it.
    messages.Vider();
    auto u = tableCompte(QStringLiteral("44566000"));
    auto g = fenetre(*u);
    // Lettering is first switched on to see the box appear, then off, so that its disappearance is
    // a real change and not its starting state.
    g->ChoisirLettrable(true);
    EXPECT_FALSE(g->CheckBoxLetNonRAN->isHidden());
    g->ChoisirLettrable(false);
    EXPECT_TRUE(messages.Textes().isEmpty());
    EXPECT_EQ(champ(*u, "CPT_LETTRABLE"), QStringLiteral("N"));
    EXPECT_TRUE(g->CheckBoxLetNonRAN->isHidden());
    g->reject();
}

class ModifCompteAnalytique : public ModifCompte {
protected:
    // The parameters put class 6 in analytics and leave class 7 out, which is why 60610000 and
    // 60200000 are concerned below and 70700000 is not. The test calls no rafraichir, so these
    // values must be in the base before the data module reads its parameters.
    void parametrer(TJetStore& base) override {
        base.executer(
            QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_NIV_ANA = 1, PAR_ANA6 = TRUE, PAR_ANA7 = FALSE, "
                           "PAR_ANA12345 = FALSE"));
        base.executer(QStringLiteral("UPDATE COMPTE SET CR_CODE = \"CLE1\" WHERE CPT_CODE = \"60610000\""));
    }
};

TEST_F(ModifCompteAnalytique, RemovingAnAccountFromAnalyticsAsksFirst) {
    const struct {
        int reponse;
        bool coche;
        const char *ana, *cle;
    } cas[] = {{mrNo, true, "O", "CLE1"}, {mrYes, false, "N", ""}};
    // No leaves the box ticked, the flag at O and the key at CLE1. Yes clears both the flag and
    // the key. The second pass still finds CLE1 because the first one ends with a reject.
    for (const auto& k : cas) {
        TInterceptionMessages messages(k.reponse);
        auto t = tableCompte(QStringLiteral("60610000"));
        auto f = fenetre(*t);
        ASSERT_FALSE(f->GroupBoxAnalytique->isHidden());
        ASSERT_TRUE(f->CheckBoxGestionAnalytique->isChecked());
        // click changes the box before its handler asks, so after a No the handler has to tick it
        // again. The single message checked next proves that putting it back does not ask a second
        // time.
        f->CheckBoxGestionAnalytique->click();
        ASSERT_EQ(messages.Textes().size(), 1);
        EXPECT_TRUE(messages.Textes()[0].startsWith(
            QStringLiteral("ATTENTION ! Vous venez de retirer un compte de la gestion "
                           "analytique\r\n")));
        EXPECT_EQ(f->CheckBoxGestionAnalytique->isChecked(), k.coche);
        EXPECT_EQ(f->DBEditCR_CODE->isEnabled(), k.coche);
        EXPECT_EQ(champ(*t, "CPT_ANA"), QString::fromLatin1(k.ana));
        EXPECT_EQ(champ(*t, "CR_CODE"), QString::fromLatin1(k.cle));
        f->reject();
    }
    // A class 7 account has no analytic group; in creation a class 6 one is put in analytics.
    TInterceptionMessages messages;
    auto t = tableCompte(QStringLiteral("70700000"));
    auto f = fenetre(*t);
    EXPECT_TRUE(f->GroupBoxAnalytique->isHidden());
    f->reject();
    auto n = tableCompte();
    auto g = fenetre(*n);
    g->EntrerNumero();
    g->EditCompte->setText(QStringLiteral("60200000"));
    g->QuitterNumero();
    EXPECT_EQ(champ(*n, "CPT_ANA"), QStringLiteral("O"));
    g->reject();
}

class ModifCompteQuantites : public ModifCompte {
protected:
    // Gives the stock account one unit, KG, for its first quantity and none for its second. This
    // is the starting state the grid checks rely on.
    void parametrer(TJetStore& base) override {
        base.executer(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_QTE = TRUE"));
        base.executer(QStringLiteral(
            "INSERT INTO UNITE_COMPTE (UN_CODE, CPT_CODE, UC_NUM_QTE) VALUES (\"KG\", \"31000000\", 1)"));
    }
};

TEST_F(ModifCompteQuantites, UnitGridsRefuseTheSameUnitTwiceAndASecondStockUnit) {
    TInterceptionMessages messages;
    auto t = tableCompte(QStringLiteral("31000000"));
    auto f = fenetre(*t);
    ASSERT_TRUE(ongletVisible(*f, f->TabSheetQuantite));
    ASSERT_TRUE(f->RadioButtonQuantiteOui->isChecked());
    EXPECT_EQ(f->UnitesCochees(1), QStringList{QStringLiteral("KG")});
    EXPECT_TRUE(f->UnitesCochees(2).isEmpty());
    // KG is row 0 in both grids.
    f->CocherUnite(2, 0, true);
    EXPECT_EQ(messages.Textes(), QStringList{QStringLiteral(
                                     "Impossible de sélectionner la même unité pour les deux quantités !")});
    // A refused tick must be taken back: the second quantity is as empty as before the attempt.
    EXPECT_TRUE(f->UnitesCochees(2).isEmpty());
    messages.Vider();
    // Grids are numbered from 1 and rows from 0, so this ticks the second unit, L, in the first
    // grid where KG is already ticked. An account in 31 may hold one unit per quantity, hence the
    // refusal.
    f->CocherUnite(1, 1, true);
    EXPECT_EQ(messages.Textes(), QStringList{QStringLiteral(
                                     "Pour les comptes stock, il n'est possible de sélectionner aucune ou "
                                     "qu'une seule unité par quantité.")});
    EXPECT_EQ(f->UnitesCochees(1), QStringList{QStringLiteral("KG")});
    messages.Vider();
    // The same unit L is accepted in the second grid: it differs from KG in the first and is alone
    // in its own, so neither rule is broken.
    f->CocherUnite(2, 1, true);
    EXPECT_TRUE(messages.Textes().isEmpty());
    EXPECT_EQ(f->UnitesCochees(2), QStringList{QStringLiteral("L")});
    EXPECT_TRUE(f->ModificationUnite);
    // "Non" unchecks every unit and hides the grids.
    f->RadioButtonQuantiteNon->click();
    EXPECT_EQ(champ(*t, "CPT_QTE"), QStringLiteral("N"));
    EXPECT_TRUE(f->UnitesCochees(1).isEmpty());
    EXPECT_TRUE(f->UnitesCochees(2).isEmpty());
    EXPECT_TRUE(f->StringGridQuantite1->isHidden());
    f->reject();
}

class ModifCompteChampsLibres : public ModifCompte {
protected:
    // Only free field 1 is managed, with nature M, and it is switched on for 60610000. Field 2 is
    // off, so its box must be hidden.
    void parametrer(TJetStore& base) override {
        base.executer(QStringLiteral(
            "UPDATE PARAMETRE_SAISIE SET PS_CHAMP_LIBRE1_GESTION = TRUE, PS_CHAMP_LIBRE2_GESTION = "
            "FALSE, PS_CHAMP_LIBRE1_TYPE_CPT = \"C\", PS_CHAMP_LIBRE1_NATURE = \"M\""));
        base.executer(QStringLiteral("UPDATE COMPTE SET CPT_CH_LIBRE1 = TRUE WHERE CPT_CODE = \"60610000\""));
    }
};

TEST_F(ModifCompteChampsLibres, UncheckingAFreeFieldOfAnAccountInUseAsks) {
    auto t = tableCompte(QStringLiteral("60610000"));
    auto f = fenetre(*t);
    ASSERT_TRUE(ongletVisible(*f, f->TabSheetChampsLibres));
    EXPECT_TRUE(f->RadioButtonConcerneOui->isChecked());
    EXPECT_TRUE(f->CheckBoxChampLibre1->isChecked());
    EXPECT_TRUE(f->CheckBoxChampLibre2->isHidden());
    EXPECT_EQ(f->LabelNature1->text(), QStringLiteral("Nature du champ : Montant"));
    {
        // The interceptor answers No to every question in this block. Its list is not emptied
        // between the two actions, so the second message is read at index 1 and the size goes from
        // 1 to 2.
        TInterceptionMessages messages(mrNo);
        f->CheckBoxChampLibre1->click();
        ASSERT_EQ(messages.Textes().size(), 1);
        EXPECT_TRUE(messages.Textes()[0].startsWith(QStringLiteral(
            "ATTENTION ! Vous allez désactiver la gestion du champ libre 1 pour ce compte. \r\n")));
        EXPECT_TRUE(f->CheckBoxChampLibre1->isChecked());
        EXPECT_TRUE(t->FieldByName(QStringLiteral("CPT_CH_LIBRE1"))->AsBoolean());
        // The flag stays false after a No. It is raised only once the user has agreed, as the next
        // block shows.
        EXPECT_FALSE(f->SupprimerChampsLibres);
        // "Compte concerné" = "Non", answered No: back to "Oui".
        f->RadioButtonConcerneNon->click();
        ASSERT_EQ(messages.Textes().size(), 2);
        EXPECT_TRUE(messages.Textes()[1].startsWith(QStringLiteral(
            "ATTENTION ! Vous allez désactiver la gestion des champs libres pour ce compte. \r\n")));
        EXPECT_TRUE(f->RadioButtonConcerneOui->isChecked());
        EXPECT_TRUE(t->FieldByName(QStringLiteral("CPT_CH_LIBRE1"))->AsBoolean());
    }
    {
        // The first interceptor ended with its block, so this one is alone in answering, and its
        // list starts empty.
        TInterceptionMessages messages(mrYes);
        f->CheckBoxChampLibre1->click();
        EXPECT_EQ(messages.Textes().size(), 1);
        EXPECT_FALSE(f->CheckBoxChampLibre1->isChecked());
        EXPECT_FALSE(t->FieldByName(QStringLiteral("CPT_CH_LIBRE1"))->AsBoolean());
        EXPECT_TRUE(f->SupprimerChampsLibres);
        // Field 1 was the only one managed, so switching it off leaves the account with no free
        // field and the choice moves to "Non" by itself. The count of one message shows that this
        // move asks nothing more.
        EXPECT_TRUE(f->RadioButtonConcerneNon->isChecked());
    }
    f->reject();
}

class ModifCompteRelances : public ModifCompte {
protected:
    void parametrer(TJetStore& base) override {
        base.executer(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_REL_DOSSIER = TRUE"));
    }
};

TEST_F(ModifCompteRelances, ReminderLevelCombo) {
    TInterceptionMessages messages;
    auto t = tableCompte(QStringLiteral("C000001"));
    auto f = fenetre(*t);
    ASSERT_TRUE(ongletVisible(*f, f->TabSheetRelance));
    QComboBox* c = f->ComboBoxNiveauRelance;
    // A value outside the list can be typed in the combo. Leaving it reports the bad level and
    // falls back to the first entry, stored as 0.
    c->setEditText(QStringLiteral("12"));
    f->QuitterNiveauRelance();
    EXPECT_EQ(messages.Textes(), QStringList{QStringLiteral("Niveau \"12\" incorrect")});
    EXPECT_EQ(c->currentIndex(), 0);
    EXPECT_EQ(champ(*t, "CPT_NIV_REL"), QStringLiteral("0"));
    messages.Vider();
    // The field holds the level and not the position in the list: the entry at index 2 is stored
    // as 3.
    c->setCurrentIndex(2);
    f->QuitterNiveauRelance();
    EXPECT_EQ(champ(*t, "CPT_NIV_REL"), QStringLiteral("3"));
    // A letter typed selects "Sans relance" (level 10); digits go through.
    QKeyEvent lettre(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // The key is sent to the combo's inner line edit, where typed characters arrive. sendEvent
    // returns once the event is handled, so the text can be checked straight away.
    QCoreApplication::sendEvent(c->lineEdit(), &lettre);
    EXPECT_EQ(c->currentText(), QStringLiteral("Sans relance"));
    f->QuitterNiveauRelance();
    EXPECT_EQ(champ(*t, "CPT_NIV_REL"), QStringLiteral("10"));
    EXPECT_TRUE(messages.Textes().isEmpty());
    f->reject();
}

TEST_F(ModifCompte, CollectivePickerWritesTheChosenCode) {
    TInterceptionMessages messages;
    auto t = tableCompte(QStringLiteral("41100000"));
    auto f = fenetre(*t);
    // Starts at -1 so that a picker that did not open cannot be mistaken for one with no rows.
    int lignes = -1;
    const bool vu =
        pendantModale<TFormChoixEnreg>([&] { EXPECT_TRUE(f->ChoisirCollectif()); },
                                       [&](TFormChoixEnreg& c) {
                                           EXPECT_EQ(c.windowTitle(), QStringLiteral("Sélection"));
                                           // Counted while the picker is up, and before OK,
                                           // because its grid is reachable only from inside this
                                           // lambda. With a single row, OK takes that row.
                                           lignes = c.DataSetGrille()->RecordCount();
                                           c.BitBtnOK->click();
                                       });
    EXPECT_TRUE(vu);
    // "41 CLIENTS" is a customers' collective: only "411" begins the account.
    EXPECT_EQ(lignes, 1);
    EXPECT_EQ(champ(*t, "CPT_CPT_COL"), QStringLiteral("411"));
    EXPECT_EQ(f->DBEditCPT_CPT_COL->text(), QStringLiteral("411"));
    // Goes back to no collective with no question asked, and the field ends empty.
    f->AucunCollectif();
    EXPECT_EQ(champ(*t, "CPT_CPT_COL"), QString());
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
    f->reject();
}

TEST_F(ModifCompte, NavigatorSavesBeforeMoving) {
    TInterceptionMessages messages;
    auto t = tableCompte(QStringLiteral("60700000"));
    auto f = fenetre(*t);
    f->DBEditCPT_LIB->setText(QStringLiteral("Achats revus"));
    // Moving to another record posts the pending edit first. The new label is then read from the
    // base, since the table itself already stands on another account.
    f->Naviguer(1);
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT CPT_LIB FROM COMPTE WHERE CPT_CODE = \"60700000\"")),
              QStringLiteral("Achats revus"));
    // The test does not say which account comes next, only that it is a different one, so it does
    // not depend on the order of the accounts.
    const QString code = champ(*t, "CPT_CODE");
    EXPECT_NE(code, QStringLiteral("60700000"));
    // The number is shown and remembered without its surrounding blanks, while the title takes the
    // field's text as it is.
    EXPECT_EQ(f->EditCompte->text(), code.trimmed());
    EXPECT_EQ(f->DBEditCPT_LIB->text(), champ(*t, "CPT_LIB"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Modification du compte n° ") + code);
    EXPECT_EQ(f->CompteOrigine, code.trimmed());
    f->reject();
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
}

TEST_F(ModifCompte, ReferenceChartGivesTheLabelAndWarns) {
    TMemDataSet& racines = DataModuleBDDCommun().kbmMemTableRACINE_REFERENCE;
    ASSERT_TRUE(racines.Active());
    for (const auto& [rac, lib] : {std::pair{"60", "Achats"}, {"6061", "Fournitures non stockables"}}) {
        racines.Append();
        racines.FieldByName(QStringLiteral("RR_RAC"))->SetAsString(QString::fromLatin1(rac));
        racines.FieldByName(QStringLiteral("RR_LIB"))->SetAsString(QString::fromLatin1(lib));
        racines.Post();
    }
    // The reference check reads the roots through the commons module's hook, as the start-up installs it.
    test::GardeCrochets crochets(CrochetsParametresCompta());
    // The roots are read from the memory table at each call, in the table's order, so the check
    // sees the rows added above.
    crochets->RacinesReference = [] {
        QStringList r;
        TMemDataSet& t = DataModuleBDDCommun().kbmMemTableRACINE_REFERENCE;
        for (t.First(); !t.Eof(); t.Next())
            r << t.FieldByName(QStringLiteral("RR_RAC"))->AsString();
        return r;
    };
    // This switch is in the DB_C_COMPTA base and not in the dossier, hence ExecuterSQL with the
    // base's name. The module's table is then read again, as for the dossier's parameters.
    ExecuterSQL(QStringLiteral("DB_C_COMPTA"),
                QStringLiteral("UPDATE CABINET_PARAMETRE SET CAB_CTRL_CPT = TRUE"));
    rafraichir({&TDataModuleBDDCompta::TableCABINET_PARAMETRE});
    TInterceptionMessages messages;
    const struct {
        const char *compte, *libelle, *message;
    } cas[] = {{"60610000", "Fournitures non stockables", ""},
               {"60100000", "Achats", ""},
               {"45500000", "", "Le compte ne fait pas partie du plan de référence !"}};
    // The longest matching root gives the label: 60610000 begins with both 60 and 6061 and takes
    // the label of 6061, while 60100000 matches only 60. 45500000 matches neither, so its label
    // stays empty and the warning appears.
    for (const auto& k : cas) {
        messages.Vider();
        auto t = tableCompte();
        auto f = fenetre(*t);
        f->EntrerNumero();
        f->EditCompte->setText(QString::fromLatin1(k.compte));
        f->QuitterNumero();
        // The expected texts go through UTF-8 because the warning holds accented letters. The
        // account numbers are plain digits, for which Latin-1 is enough.
        EXPECT_EQ(champ(*t, "CPT_LIB"), QString::fromUtf8(k.libelle)) << k.compte;
        EXPECT_EQ(f->DBEditCPT_LIB->text(), QString::fromUtf8(k.libelle)) << k.compte;
        // Joining the messages gives an empty string when there are none, so one comparison serves
        // both the silent cases and the one that warns.
        EXPECT_EQ(messages.Textes().join(u'|'), QString::fromUtf8(k.message)) << k.compte;
        f->reject();
    }
    // The substitute root must be in the plan too.
    messages.Vider();
    auto t = tableCompte(QStringLiteral("60700000"));
    auto f = fenetre(*t);
    f->DBEditCPT_ASSIMILE->setText(QStringLiteral("455"));
    f->QuitterAssimile();
    EXPECT_EQ(messages.Textes(),
              QStringList{QStringLiteral("Le radical assimilé ne fait pas partie du plan de référence !")});
    // A refused root is not kept as the remembered one, which is still empty as it was at the
    // opening.
    EXPECT_EQ(f->RadicalOrigine, QString());
    messages.Vider();
    f->DBEditCPT_ASSIMILE->setText(QStringLiteral("6061"));
    f->QuitterAssimile();
    EXPECT_TRUE(messages.Textes().isEmpty());
    EXPECT_EQ(champ(*t, "CPT_ASSIMILE"), QStringLiteral("6061"));
    // Leaving it runs the compatibility check too: a balance-sheet root for a management account
    // asks, and No empties it.
    messages.Vider();
    messages.AjouterReponse(mrNo);
    f->DBEditCPT_ASSIMILE->setText(QStringLiteral("401"));
    f->QuitterAssimile();
    ASSERT_EQ(messages.Textes().size(), 1);
    EXPECT_TRUE(messages.Textes().first().startsWith(
        QStringLiteral("ATTENTION ! Un compte de gestion vers un compte de bilan")));
    // After the No both the widget and the field are empty: the 6061 accepted just before is not
    // brought back.
    EXPECT_EQ(f->DBEditCPT_ASSIMILE->text(), QString());
    EXPECT_EQ(champ(*t, "CPT_ASSIMILE"), QString());
    f->reject();
}

TEST_F(ModifCompte, PosteTabFollowsTheCategoriesAndTheEntryBan) {
    TInterceptionMessages messages;
    // Ties the roots 60 and 61 to the dossier's own reference plan, whose code is turned into a
    // Jet text literal before it is put in the statement. 60700000 begins with 60 and gets the
    // tab; 70700000 and F000123 match neither root.
    ExecuterSQL(QStringLiteral("DB_C_COMPTA"),
                QStringLiteral("INSERT INTO CATEGORIE (CAT_CODE, PR_CODE, CAT_RACINES) VALUES "
                               "(1, %1, \"60, 61\")")
                    .arg(LitteralTexteJet(CodePlanReferenceDossier())));
    executerDossier(QStringLiteral(
        "UPDATE COMPTE SET CPT_POSTE_LIB = \"Achats\", CPT_POSTE_NOTE = \"Note\" WHERE CPT_CODE "
        "= \"60700000\""));
    const struct {
        const char* compte;
        bool poste;
    } cas[] = {{"60700000", true}, {"70700000", false}, {"F000123", false}};
    for (const auto& k : cas) {
        auto t = tableCompte(QString::fromLatin1(k.compte));
        auto f = fenetre(*t);
        EXPECT_EQ(ongletVisible(*f, f->TabSheetPoste), k.poste) << k.compte;
        f->reject();
    }
    // Banning entries on the account empties its post and hides the tab.
    auto t = tableCompte(QStringLiteral("60700000"));
    auto f = fenetre(*t);
    // Shows that the label was there before the ban, so that finding it empty afterwards is the
    // work of the click.
    EXPECT_EQ(f->DBEditCPT_POSTE_LIB->text(), QStringLiteral("Achats"));
    f->DBCheckBoxInterditSaisie->click();
    EXPECT_TRUE(t->FieldByName(QStringLiteral("CPT_INTERDIT_SAISIE"))->AsBoolean());
    EXPECT_EQ(champ(*t, "CPT_POSTE_LIB"), QString());
    EXPECT_EQ(champ(*t, "CPT_POSTE_NOTE"), QString());
    EXPECT_EQ(f->DBEditCPT_POSTE_LIB->text(), QString());
    EXPECT_FALSE(ongletVisible(*f, f->TabSheetPoste));
    f->reject();
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
}

class ModifCompteMultiHT : public ModifCompte {
protected:
    void parametrer(TJetStore& base) override {
        base.executer(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_GESTION_MULTI_HT = TRUE"));
        // Two rows for the same supplier, one per account, with the account passed as a parameter
        // of the insert. They are the two accounts counted in the button's tooltip.
        for (const char* ht : {"60700000", "60610000"})
            base.executer(
                QStringLiteral(
                    "INSERT INTO AUTRE_COMPTE_HT (CPT_CODE, ACH_CPT_CODE, ACH_FREQUENCE, ACH_ORDRE) "
                    "VALUES (\"F000123\", ?, 1, 1)"),
                {QString::fromLatin1(ht)});
    }
};

TEST_F(ModifCompteMultiHT, PlusButtonShowsTheOtherNetOfTaxAccounts) {
    TInterceptionMessages messages;
    const struct {
        const char* compte;
        bool gras;
        const char* bulle;
    } cas[] = {{"F000123", true, "Multi hors-taxe pour la saisie comptable (2 comptes)"},
               {"C000001", false, "Multi hors-taxe pour la saisie comptable (aucun compte)"}};
    // The button is there in both cases; only its look changes. F000123 has two rows, so it is
    // bold and its tooltip says 2 comptes; C000001 has none, so it stays plain and says aucun
    // compte.
    for (const auto& k : cas) {
        auto t = tableCompte(QString::fromLatin1(k.compte));
        auto f = fenetre(*t);
        EXPECT_FALSE(f->XPBitBtnMultiHT->isHidden());
        EXPECT_EQ(f->XPBitBtnMultiHT->font().bold(), k.gras) << k.compte;
        EXPECT_EQ(f->XPBitBtnMultiHT->toolTip(), QString::fromUtf8(k.bulle)) << k.compte;
        f->reject();
    }
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
}

class ModifCompteMasques : public ModifCompte {
protected:
    // AC1 is an entry mask and OD1 is not, yet the supplier points to OD1. The account thus starts
    // with a code that exists in the table but cannot serve as a mask.
    void parametrer(TJetStore& base) override {
        base.executer(
            QStringLiteral("INSERT INTO ECRITURE_TYPE (ET_CODE, ET_LIB, ET_MASQUE_SAISIE) VALUES (\"AC1\", "
                           "\"Achat courant\", TRUE)"));
        base.executer(
            QStringLiteral("INSERT INTO ECRITURE_TYPE (ET_CODE, ET_LIB, ET_MASQUE_SAISIE) VALUES (\"OD1\", "
                           "\"Ecriture type\", FALSE)"));
        base.executer(
            QStringLiteral("UPDATE COMPTE SET CPT_ECR_TYPE = \"OD1\" WHERE CPT_CODE = \"F000123\""));
    }
};

TEST_F(ModifCompteMasques, EntryMaskPickerAndVatCode) {
    TInterceptionMessages messages;
    auto t = tableCompte(QStringLiteral("F000123"));
    auto f = fenetre(*t);
    EXPECT_FALSE(f->GroupBoxMasque->isHidden());
    // OD1 has a row in ECRITURE_TYPE but is reported as missing, because it is not flagged as an
    // entry mask.
    EXPECT_EQ(f->EditMasque->text(), QStringLiteral("!!! Code écriture type inexistant: OD1 !!!"));
    // With such a code on the account the picker does not open: the call ends with an error whose
    // text is returned here. The code has to be cleared by AucunMasque before a choice can be
    // made.
    EXPECT_EQ(test::messageEGestion([&] { f->ChoisirMasque(); }),
              QStringLiteral("Compte \"OD1\" non trouvé !"));
    f->AucunMasque();
    EXPECT_EQ(champ(*t, "CPT_ECR_TYPE"), QString());
    EXPECT_FALSE(f->XPBitBtnAucunMasque->isEnabled());
    // Only entry masks are offered; the one chosen is written with its label.
    int lignes = -1;
    const bool vu = pendantModale<TFormChoixEnreg>([&] { EXPECT_TRUE(f->ChoisirMasque()); },
                                                   [&](TFormChoixEnreg& c) {
                                                       EXPECT_EQ(c.windowTitle(),
                                                                 QStringLiteral("Choix du masque de saisie"));
                                                       lignes = c.DataSetGrille()->RecordCount();
                                                       c.BitBtnOK->click();
                                                   });
    EXPECT_TRUE(vu);
    // Two types are in the table, but OD1 is filtered out and leaves AC1 as the only row.
    EXPECT_EQ(lignes, 1);
    EXPECT_EQ(champ(*t, "CPT_ECR_TYPE"), QStringLiteral("AC1"));
    EXPECT_EQ(f->EditMasque->text(), QStringLiteral("Achat courant"));
    EXPECT_TRUE(f->XPBitBtnAucunMasque->isEnabled());
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();

    // The VAT code typed must exist.
    f->EditCodeTVA->setText(QStringLiteral(" 9 "));
    // The code is checked when the field is left. An unknown one is reported and the record's code
    // stays empty, while the existing code 1 is written without a message.
    f->QuitterCodeTVA();
    EXPECT_EQ(messages.Textes(), QStringList{QStringLiteral("Le code TVA n'existe pas !")});
    EXPECT_EQ(champ(*t, "TVA_CODE"), QString());
    messages.Vider();
    f->EditCodeTVA->setText(QStringLiteral("1"));
    f->QuitterCodeTVA();
    EXPECT_TRUE(messages.Textes().isEmpty());
    EXPECT_EQ(champ(*t, "TVA_CODE"), QStringLiteral("1"));

    // Without any VAT code the mask picker is refused.
    executerDossier(QStringLiteral("DELETE * FROM TVA"));
    // The window's VAT table was opened before the rows were deleted. Closing it makes the next
    // check see the emptied base instead of the rows already read.
    f->TableTVA->Close();
    EXPECT_FALSE(f->ChoisirMasque());
    EXPECT_EQ(messages.Textes(),
              QStringList{QStringLiteral("Il n'existe aucun code de TVA de paramétré sur le dossier !")});
    f->reject();
}

} // namespace
