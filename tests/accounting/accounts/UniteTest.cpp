// The quantity units: the checks of a unit, the decimal buttons, the defaults, deleting, the web
// copy rewritten on closing, and the transfer of the entry lines from one unit to another.
#include "accounting/accounts/F_Unite.h"
#include "data/U_ZuvTable.h"
#include "foundation/monnaie/U_EditMonnaie.h"
#include "foundation/theme/mdBUTTONS.h"
#include "tests/accounting/accounts/FixtureAutresComptesHT.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <gtest/gtest.h>

namespace {

// Three units (KG 4 decimals, L 2, U none) and entry lines: LE_CODE 1 in L, 2 with L as its
// second unit only, 3 in U; one archived line in L.
template <class Base> class AvecUnites : public Base {
protected:
    // The base class fills the dossier first, and the units and lines below are then added to it.
    // AvecUnites is a template so that the purely local fixture and the web one share the same
    // rows.
    void completerDossier(TJetStore& base) override {
        Base::completerDossier(base);
        // The three units differ in decimals so that a transfer has a direction: L to KG goes from
        // 2 decimals to 4, KG to L would lose two. The bounds differ from unit to unit as well, so
        // a window still showing the previous unit is noticed.
        const struct {
            const char *code, *lib;
            int dec;
            double minQ, maxQ, minPU, maxPU;
        } unites[] = {{"KG", "Kilogrammes", 4, 0.0001, 5000, 0.01, 200},
                      {"L", "Litres", 2, 0.01, 1000, 0.5, 100},
                      {"U", "Unités", 0, 1, 99, 1, 10}};
        // The values are bound in the order of the column list. Labels are read as UTF-8 because
        // "Unités" has an accent, while the codes are plain ASCII.
        for (const auto& u : unites)
            base.executer(
                QStringLiteral(
                    "INSERT INTO UNITE (UN_CODE, UN_LIB, UN_DEC, UN_MINQTE, UN_MAXQTE, UN_MINPRIXUNI, "
                    "UN_MAXPRIXUNI) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {QString::fromLatin1(u.code), QString::fromUtf8(u.lib), u.dec, u.minQ, u.maxQ, u.minPU,
                 u.maxPU});
        // This line holds L as its first unit, the column a transfer rewrites.
        base.executer(QStringLiteral(
            "INSERT INTO LIGNE_ECRITURE (LE_CODE, UN_CODE, UN_CODE2) VALUES (1, \"L\", \"\")"));
        // L stands here in UN_CODE2 alone. Such a line is enough to keep L from being deleted, yet
        // a transfer from L must leave it untouched.
        base.executer(QStringLiteral(
            "INSERT INTO LIGNE_ECRITURE (LE_CODE, UN_CODE, UN_CODE2) VALUES (2, \"\", \"L\")"));
        base.executer(QStringLiteral(
            "INSERT INTO LIGNE_ECRITURE (LE_CODE, UN_CODE, UN_CODE2) VALUES (3, \"U\", \"\")"));
        base.executer(QStringLiteral(
            "INSERT INTO HISTO_LIGNE_ECRITURE (HE_CODE, CPT_CODE, UN_CODE) VALUES (1, \"C000001\", "
            "\"L\")"));
    }
    // UN_CODE of the lines 1 to 3 and of the archived line, joined by "|".
    static QString unitesLignes() {
        QStringList r;
        for (int i = 1; i <= 3; ++i)
            r << Base::valeurDossier(
                QStringLiteral("SELECT UN_CODE FROM LIGNE_ECRITURE WHERE LE_CODE = %1").arg(i));
        // No WHERE is needed as long as the archive holds the single row of the fixture; a second
        // one would make the value read here ambiguous.
        r << Base::valeurDossier(QStringLiteral("SELECT UN_CODE FROM HISTO_LIGNE_ECRITURE"));
        return r.join(u'|');
    }
    static Monnaie m(const char* texte) { return test::euros(texte); }
};

// The key dialog of the add command answers with a code, or cancels when it is empty.
class SaisieCle {
public:
    // Installing the answer returns the handler that was in force, which is kept for the
    // destructor. The code is captured by value, so the handler does not depend on the argument
    // staying alive.
    explicit SaisieCle(QString code)
        : precedente_(DefinirSaisieCleAjout([code](const TParametresSaisieCle&, QString& cle) {
              // The key is written even on a cancel, where it becomes empty; the returned false is
              // what tells the caller that the user gave up.
              cle = code;
              return !code.isEmpty();
          })) {}
    // The handler is global to the program, so it is put back at the end of the scope. Objects of
    // this class must therefore be nested, the last one created being the first destroyed.
    ~SaisieCle() { DefinirSaisieCleAjout(precedente_); }

private:
    TSaisieCle precedente_;
};

class Unite : public AvecUnites<FixtureDossierCompta> {};

// Most rows hold several faults at once, and the one message expected gives the order: label,
// quantity minimum against maximum, price minimum against maximum, lowest price, lowest quantity.
// Row 2, for instance, has prices 5 > 2 and quantities 3 > 1, and only the quantities are
// reported. Row 5 shows that a blank amount counts as zero.
TEST_F(Unite, ChecksRunInOrderAndStopAtTheFirstFault) {
    const struct {
        const char *lib, *minPU, *maxPU, *minQ, *maxQ, *message, *focus;
    } cas[] = {
        {"", "5", "2", "0", "1", "Vous devez saisir un libellé pour l'unité", "DBEditLIB"},
        {"Kilos", "5", "2", "3", "1", "La quantité minimale ne peut être supérieure à celle maximale",
         "EditMonnaieMinQ"},
        {"Kilos", "5", "2", "0", "1", "Le prix unitaire minimum ne peut être supérieure à celui maximum",
         "EditMonnaieMinPU"},
        {"Kilos", "0", "2", "0", "1", "Le prix unitaire minimum ne peut être inférieur à 0.0001",
         "EditMonnaieMinPU"},
        {"Kilos", "", "2", "", "1", "Le prix unitaire minimum ne peut être inférieur à 0.0001",
         "EditMonnaieMinPU"},
        {"Kilos", "1", "2", "0", "1", "La quantité minimale ne peut être inférieure à 0.0001",
         "EditMonnaieMinQ"},
    };
    TFormUnite f;
    f.show();
    // The rest of the test edits and then reads back KG, so it stops here if the window opens on
    // another unit.
    ASSERT_EQ(f.DBEditCODE->text(), QStringLiteral("KG"));
    for (const auto& k : cas) {
        // A new interception for each row starts with an empty list, so the comparison below sees
        // the messages of this row alone.
        TInterceptionMessages messages;
        f.DBEditLIB->setText(QString::fromUtf8(k.lib));
        f.EditMonnaieMinPU->setText(QString::fromLatin1(k.minPU));
        f.EditMonnaieMaxPU->setText(QString::fromLatin1(k.maxPU));
        f.EditMonnaieMinQ->setText(QString::fromLatin1(k.minQ));
        f.EditMonnaieMaxQ->setText(QString::fromLatin1(k.maxQ));
        EXPECT_FALSE(f.ValiderUnite()) << k.message;
        EXPECT_EQ(messages.Textes(), QStringList{QString::fromUtf8(k.message)});
        // The next check dereferences the focused widget, hence an ASSERT that leaves the test
        // when there is none.
        ASSERT_TRUE(f.focusWidget());
        EXPECT_EQ(f.focusWidget()->objectName(), QString::fromLatin1(k.focus)) << k.message;
        // A failed check keeps the window on its unit.
        f.Naviguer(1);
        EXPECT_EQ(f.DBEditCODE->text(), QStringLiteral("KG"));
    }
    // Six refused validations have stored nothing, so the window must not report changed data.
    EXPECT_FALSE(f.DonneesModifiees);
    // All good: the unit is stored with the decimals chosen.
    TInterceptionMessages messages;
    f.DBEditLIB->setText(QStringLiteral("Kilos"));
    // The button is pressed before the minimum quantity is typed, because choosing decimals
    // replaces a quantity bound that is zero. In the other order the result would depend on what
    // the field held.
    f.RadioButtonDeux->click();
    // The last row of the table left prices 1 and 2 and a maximum quantity of 1; its zero minimum
    // quantity was the only fault. Typing 0,5 is thus enough to make the unit valid, and the
    // stored row reads 2 decimals, quantities 0,5 to 1, prices 1 to 2.
    f.EditMonnaieMinQ->setText(QStringLiteral("0,5"));
    f.Naviguer(1);
    EXPECT_TRUE(messages.Textes().isEmpty());
    EXPECT_EQ(f.DBEditCODE->text(), QStringLiteral("L"));
    EXPECT_TRUE(f.DonneesModifiees);
    // Joining with & turns the numbers into text with a decimal comma, which is why 0,5 is
    // expected here while the amounts of the window are written 0.5.
    EXPECT_EQ(valeurDossier(QStringLiteral(
                  "SELECT UN_LIB & \"|\" & UN_DEC & \"|\" & UN_MINQTE & \"|\" & UN_MAXQTE & \"|\" & "
                  "UN_MINPRIXUNI & \"|\" & UN_MAXPRIXUNI FROM UNITE WHERE UN_CODE = \"KG\"")),
              QStringLiteral("Kilos|2|0,5|1|1|2"));
    // Showing a unit selects its decimals and its bounds.
    EXPECT_TRUE(f.RadioButtonDeux->isChecked());
    EXPECT_EQ(f.EditMonnaieMinPU->Montant(), m("0.5"));
    EXPECT_EQ(f.EditMonnaieMaxQ->Montant(), m("1000"));
    // U is the unit without decimals, so the checked button shows that the window has left L.
    f.Naviguer(2);
    EXPECT_TRUE(f.RadioButtonZero->isChecked());
    f.hide();
}

// The quantity that replaces a zero bound is the smallest one the chosen decimals can express: 1
// for none, 0.01 for two, 0.0001 for four.
TEST_F(Unite, DecimalButtonsReplaceZeroQuantityBounds) {
    // The pointer to member names the button before any window exists and is applied to the window
    // inside the loop.
    const struct {
        QRadioButton* TFormUnite::*bouton;
        const char* attendu;
    } cas[] = {{&TFormUnite::RadioButtonZero, "1"},
               {&TFormUnite::RadioButtonDeux, "0.01"},
               {&TFormUnite::RadioButtonQuatre, "0.0001"}};
    TFormUnite f;
    f.show();
    for (const auto& k : cas) {
        // The bounds go back to zero before each click, since the previous click has filled them
        // and a bound that is not zero is kept.
        f.EditMonnaieMinQ->SetMontant(Monnaie());
        f.EditMonnaieMaxQ->SetMontant(Monnaie());
        f.EditMonnaieMinPU->SetMontant(Monnaie());
        (f.*k.bouton)->click();
        EXPECT_EQ(f.EditMonnaieMinQ->Montant(), m(k.attendu)) << k.attendu;
        EXPECT_EQ(f.EditMonnaieMaxQ->Montant(), m(k.attendu)) << k.attendu;
        EXPECT_EQ(f.EditMonnaieMinPU->Montant(), Monnaie()) << k.attendu; // prices are left alone
    }
    // 12.5 does not fit a unit without decimals, yet the click neither rounds nor replaces it:
    // only zero bounds are changed by the buttons.
    f.EditMonnaieMaxQ->SetMontant(m("12.5"));
    f.RadioButtonZero->click();
    EXPECT_EQ(f.EditMonnaieMaxQ->Montant(), m("12.5"));
    f.hide();
}

// The answer Yes is prepared for the whole test, so a unit that stays in the table was kept by the
// check on its lines and not by the answer to a question.
TEST_F(Unite, AddingGivesTheDefaultsAndDeletingKeepsUsedUnits) {
    TInterceptionMessages messages(mrYes);
    TFormUnite f;
    f.show();
    {
        // The prepared key lasts for this block only; the later commands run with the usual
        // handler back in place.
        SaisieCle cle(QStringLiteral("M3"));
        f.DBEditLIB->setText(QStringLiteral("Kilogrammes"));
        f.AjouterCmd();
    }
    EXPECT_EQ(f.DBEditCODE->text(), QStringLiteral("M3"));
    EXPECT_TRUE(f.RadioButtonQuatre->isChecked());
    // A new unit starts with four decimals and the widest bounds, 0.0001 to 999999.9999, for
    // prices and quantities alike.
    EXPECT_EQ(f.EditMonnaieMinPU->Montant(), m("0.0001"));
    EXPECT_EQ(f.EditMonnaieMaxPU->Montant(), m("999999.9999"));
    EXPECT_EQ(f.EditMonnaieMinQ->Montant(), m("0.0001"));
    EXPECT_EQ(f.EditMonnaieMaxQ->Montant(), m("999999.9999"));
    f.DBEditLIB->setText(QStringLiteral("Mètres cubes"));
    // In Qt setText does not emit textEdited, which is reserved for typing. The signal is emitted
    // by hand so that the window reacts as it would to the user.
    f.DBEditLIB->textEdited(f.DBEditLIB->text());
    ASSERT_TRUE(f.ValiderUnite());
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT UN_LIB FROM UNITE WHERE UN_CODE = \"M3\"")),
              QStringLiteral("Mètres cubes"));
    // L is used as the second unit of a line only, U as the first: both stay.
    for (const char* code : {"L", "U"}) {
        // The delete command works on the unit the table stands on, so moving the table chooses
        // what is deleted.
        f.TableUNITE->Locate(QStringLiteral("UN_CODE"), QString::fromLatin1(code));
        messages.Vider();
        f.SupprimerCmd();
        // The list must hold the refusal alone: a unit in use is turned down before any
        // confirmation is asked.
        EXPECT_EQ(
            messages.Textes(),
            QStringList{QStringLiteral("Vous ne pouvez pas supprimer une unité contenant des écritures !")});
        EXPECT_EQ(
            valeurDossier(
                QStringLiteral("SELECT COUNT(*) FROM UNITE WHERE UN_CODE = \"%1\"").arg(QLatin1String(code))),
            QStringLiteral("1"));
    }
    // M3 was created above and no line uses it, so the confirmation is asked, answered Yes, and
    // the row disappears.
    f.TableUNITE->Locate(QStringLiteral("UN_CODE"), QStringLiteral("M3"));
    messages.Vider();
    f.SupprimerCmd();
    EXPECT_EQ(messages.Textes(),
              QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer cette unité ?")});
    EXPECT_TRUE(valeurDossier(QStringLiteral("SELECT UN_CODE FROM UNITE WHERE UN_CODE = \"M3\"")).isEmpty());
    f.hide();
}

// AjouterUnite serves a caller that needs one new unit: it returns whether a unit was added and
// gives the code through its second argument.
TEST_F(Unite, AnotherWindowAddsAUnitThroughItAlone) {
    TInterceptionMessages messages;
    TFormUnite f;
    // The "?" matches no unit, so finding "T" afterwards proves that the call wrote the argument.
    QString code = QStringLiteral("?");
    {
        SaisieCle cle(QStringLiteral("T"));
        EXPECT_TRUE(f.AjouterUnite(QStringLiteral("T"), code));
    }
    EXPECT_EQ(code, QStringLiteral("T"));
    // isHidden looks at the panel's own state, whether or not the window itself is on screen.
    EXPECT_TRUE(f.PanelModif->isHidden());
    // The unit is already stored with the default decimals and bounds when the call returns, with
    // no validation by the test.
    EXPECT_EQ(valeurDossier(
                  QStringLiteral("SELECT UN_DEC & \"|\" & UN_MINQTE & \"|\" & UN_MAXPRIXUNI FROM UNITE WHERE "
                                 "UN_CODE = \"T\"")),
              QStringLiteral("4|0,0001|999999,9999"));
    f.hide();
    // Cancelled: nothing added and the window closes itself.
    SaisieCle annulee{QString()};
    TFormUnite g;
    EXPECT_FALSE(g.AjouterUnite(QStringLiteral("X"), code));
    // The variable still held "T" from the first window, so an empty value shows that a cancelled
    // call clears it.
    EXPECT_TRUE(code.isEmpty());
    // Pending events are run first, so a close that was only posted to the event loop has taken
    // place before the window is looked at.
    QApplication::processEvents();
    EXPECT_FALSE(g.isVisible());
    EXPECT_TRUE(messages.Textes().isEmpty());
}

// The transfer is accepted from L (2 decimals) to KG (4) and from U (0) to L (2), and declared
// incompatible in the direction that loses decimals. The same unit twice, an unknown code or an
// empty one leaves the button disabled without the incompatibility label.
TEST_F(Unite, TransferIsOfferedBetweenCompatibleUnitsOnly) {
    const struct {
        const char *source, *destination;
        bool ok, incompatible;
    } cas[] = {{"L", "KG", true, false}, {"KG", "L", false, true}, {"L", "U", false, true},
               {"U", "L", true, false},  {"L", "L", false, false}, {"L", "XX", false, false},
               {"", "KG", false, false}};
    TFormTrfUnite f;
    // The source unit has to be set before the window is shown, as it is then expected in the
    // source field. With no destination yet, the OK button stays disabled.
    f.FCptTrf = QStringLiteral("L");
    f.show();
    EXPECT_EQ(f.EditCptTrf->text(), QStringLiteral("L"));
    EXPECT_FALSE(f.BitBtnOK->isEnabled());
    for (const auto& k : cas) {
        f.EditCptTrf->setText(QString::fromLatin1(k.source));
        f.EditCptDest->setText(QString::fromLatin1(k.destination));
        EXPECT_EQ(f.BitBtnOK->isEnabled(), k.ok) << k.source << ">" << k.destination;
        // isVisibleTo answers for the label relative to the window, so the result does not depend
        // on the window really being displayed.
        EXPECT_EQ(f.LabelCompatibilite->isVisibleTo(&f), k.incompatible) << k.source << ">" << k.destination;
    }
    // The fields still hold the last row of the table: an empty source gives an empty caption, and
    // KG gives its label.
    EXPECT_TRUE(f.LabelUniteTrf->text().isEmpty());
    EXPECT_EQ(f.LabelUniteDest->text(), QStringLiteral("Kilogrammes"));
    f.hide();
}

class UniteWeb : public AvecUnites<FixtureWebComptes> {
protected:
    // The parent creates the web tables, then rows are added that differ from the dossier: the
    // unit OLD exists on the web alone, so its presence or absence later tells whether the copy
    // was rewritten.
    void creerTablesWeb() override {
        FixtureWebComptes::creerTablesWeb();
        for (const char* sql :
             {"INSERT INTO %1.UNITE (UN_CODE, UN_LIB, UN_DEC) VALUES ('OLD', 'Ancienne', 0)",
              "INSERT INTO %1.LIGNE_ECRITURE (LE_CODE, UN_CODE, UN_CODE2) VALUES (1, 'L', '')",
              "INSERT INTO %1.LIGNE_ECRITURE (LE_CODE, UN_CODE, UN_CODE2) VALUES (2, '', 'L')",
              "INSERT INTO %1.HISTO_LIGNE_ECRITURE (HE_CODE, CPT_CODE, UN_CODE) VALUES (1, 'C000001', 'L')"})
            AccesMoteur::Executer(*moteurWeb, QString::fromLatin1(sql).arg(schemaWeb()));
    }
    static QString web(const char* sql) { return valeurWeb(QString::fromLatin1(sql)); }
};

TEST_F(UniteWeb, ClosingRewritesTheWebUnitsWithFullBounds) {
    TInterceptionMessages messages;
    TFormUnite f;
    f.show();
    // Double quotes and a backslash are special inside a MySQL string literal; the label has to
    // come back from the web copy exactly as typed.
    f.DBEditLIB->setText(QStringLiteral("Kilos \"nets\" \\ bruts"));
    f.EditMonnaieMinQ->setText(QStringLiteral("0,0001"));
    f.EditMonnaieMaxQ->setText(QStringLiteral("999999,9999"));
    // Closing is the only action here: it must validate and store the unit being edited, then send
    // the units to the web copy.
    f.close();
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
    // OLD must be gone and the three local units present. The ORDER BY inside GROUP_CONCAT fixes
    // the order of the codes, which MySQL would otherwise not guarantee.
    EXPECT_EQ(web("SELECT COUNT(*), GROUP_CONCAT(UN_CODE ORDER BY UN_CODE) FROM UNITE"),
              QStringLiteral("3|KG,L,U"));
    // The casts compare the numbers as the server writes them, with a point and without padding:
    // 200, not 200.0000. The largest bound must not have been rounded.
    EXPECT_EQ(web("SELECT UN_LIB, UN_DEC, CAST(UN_MINQTE AS CHAR), CAST(UN_MAXQTE AS CHAR), "
                  "CAST(UN_MINPRIXUNI AS CHAR), "
                  "CAST(UN_MAXPRIXUNI AS CHAR) FROM UNITE WHERE UN_CODE = 'KG'"),
              QStringLiteral("Kilos \"nets\" \\ bruts|4|0.0001|999999.9999|0.01|200"));
}

// The web copy refusing a unit: the rewrite leaves it as it was and is shown; the local units
// stand, and the next close writes every unit once.
TEST_F(UniteWeb, ARefusedRewriteKeepsTheWebUnitsAndTheNextCloseWritesThemOnce) {
    // The two rounds break the rewrite at different steps. When the INSERT is refused, OLD must
    // still be there, so no earlier removal of the web rows may remain.
    for (const char* operation : {"DELETE", "INSERT"}) {
        SCOPED_TRACE(operation);
        panne("UNITE", operation);
        {
            // The block ends the window and its interception before the two bases are read and the
            // fault is lifted.
            TInterceptionMessages messages;
            TFormUnite f;
            f.show();
            f.DBEditLIB->setText(QStringLiteral("Kilos ") + QLatin1String(operation));
            f.close();
            // The first message is read just below, so an empty list must stop the test here.
            ASSERT_EQ(messages.Textes().size(), 1);
            EXPECT_TRUE(messages.Textes()[0].contains(QStringLiteral("panne web")))
                << messages.Textes()[0].toStdString();
        }
        EXPECT_EQ(web("SELECT COUNT(*), GROUP_CONCAT(UN_CODE ORDER BY UN_CODE) FROM UNITE"),
                  QStringLiteral("1|OLD"));
        // The local label carries the name of the operation, which proves that this round stored
        // its own text although the web copy refused it.
        EXPECT_EQ(valeurDossier(QStringLiteral("SELECT UN_LIB FROM UNITE WHERE UN_CODE = \"KG\"")),
                  QStringLiteral("Kilos ") + QLatin1String(operation));
        // Without this the fault would still be in force for the next round and for the final
        // close, which has to succeed.
        reparer();
    }
    TInterceptionMessages messages;
    TFormUnite f;
    f.show();
    f.DBEditLIB->setText(QStringLiteral("Kilos nets"));
    f.close();
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
    // The count would exceed 3 if one of the failed attempts had left rows behind.
    EXPECT_EQ(web("SELECT COUNT(*), GROUP_CONCAT(UN_CODE ORDER BY UN_CODE) FROM UNITE"),
              QStringLiteral("3|KG,L,U"));
    EXPECT_EQ(web("SELECT UN_LIB FROM UNITE WHERE UN_CODE = 'KG'"), QStringLiteral("Kilos nets"));
}

TEST_F(UniteWeb, TheLastUnitDeletedAndNoNewOneSendsNothing) {
    executerDossier(QStringLiteral("DELETE * FROM LIGNE_ECRITURE"));
    executerDossier(QStringLiteral("DELETE * FROM UNITE WHERE UN_CODE <> \"U\""));
    TInterceptionMessages messages(mrYes);
    // The braces matter: with parentheses, SaisieCle annulee(QString()) would declare a function
    // and no handler would be installed.
    SaisieCle annulee{QString()};
    TFormUnite f;
    f.show();
    f.SupprimerCmd();
    QApplication::processEvents();
    EXPECT_FALSE(f.isVisible());
    // With no unit left locally the web copy is not emptied: OLD stays as it was.
    EXPECT_EQ(web("SELECT GROUP_CONCAT(UN_CODE) FROM UNITE"), QStringLiteral("OLD"));
}

TEST_F(UniteWeb, TransferMovesTheFirstUnitOfTheLinesOnBothBases) {
    for (bool histo : {false, true}) {
        TInterceptionMessages messages(mrYes);
        TFormTrfUnite f;
        f.FCptTrf = QStringLiteral("L");
        f.show();
        f.EditCptTrf->setText(QStringLiteral("L"));
        f.EditCptDest->setText(QStringLiteral("KG"));
        f.CheckBoxHisto->setChecked(histo);
        ASSERT_TRUE(f.BitBtnOK->isEnabled());
        f.BitBtnOK->click();
        EXPECT_EQ(messages.Textes(),
                  QStringList{QStringLiteral(
                      "Attention ! Toutes les lignes d'écritures ayant pour unité \"L\" vont maintenant "
                      "avoir pour unité \"KG\"\r\nVoulez-vous vraiment continuer ?")});
        EXPECT_EQ(unitesLignes(), histo ? QStringLiteral("KG||U|KG") : QStringLiteral("KG||U|L"));
        EXPECT_EQ(
            web("SELECT GROUP_CONCAT(UN_CODE ORDER BY LE_CODE), GROUP_CONCAT(UN_CODE2 ORDER BY LE_CODE) FROM "
                "LIGNE_ECRITURE"),
            QStringLiteral("KG,|,L"));
        EXPECT_EQ(web("SELECT UN_CODE FROM HISTO_LIGNE_ECRITURE"),
                  histo ? QStringLiteral("KG") : QStringLiteral("L"));
        EXPECT_EQ(valeurDossier(QStringLiteral("SELECT UN_CODE2 FROM LIGNE_ECRITURE WHERE LE_CODE = 2")),
                  QStringLiteral("L"));
    }
}

// After the refusal the window stays open, so the user can change the units, and the lines keep
// their starting values.
TEST_F(UniteWeb, AnAnswerOtherThanYesMovesNothing) {
    TInterceptionMessages messages(mrNo);
    TFormTrfUnite f;
    f.FCptTrf = QStringLiteral("L");
    f.show();
    f.EditCptDest->setText(QStringLiteral("KG"));
    f.BitBtnOK->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(unitesLignes(), QStringLiteral("L||U|L"));
    f.hide();
}

} // namespace
