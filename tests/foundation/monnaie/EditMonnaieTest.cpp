/*
 * Checks controls that display and edit amounts of money, by sending them key and focus events and
 * comparing the text, the stored amount, the colours and the drawn pixels. Amounts are whole
 * numbers of ten-thousandths, so M(12345000) is shown as "1 234,50". A fixture builds an unshown
 * window, finds its controls by object name, forces the global number of decimals to 2 and puts
 * the old value back afterwards. Most tests run a table of cases on one control, so each row has
 * to set every option it depends on, and the assertions after a loop start from the state the last
 * row left. The report label is checked without a window, and the theme case runs on its own
 * fixture.
 */
#include "foundation/monnaie/U_EditMonnaie.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/theme/U_ZuvUtilsTheme.h"
#include "platform/Formats.h"
#include "platform/dataset/TMemDataSet.h"
#include "platform/rendu/Dessin.h"
#include "tests/foundation/theme/FixtureTheme.h"
#include "tests/support/Montants.h"

#include <QtGui/QClipboard>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A window holding the amount controls, found by their object names as scripts find them.
class FicheMontants : public QWidget {
public:
    // The controls get this window as parent, so Qt deletes them with it. The two edit boxes have
    // the same type and differ only by object name, which is what the lookup in controle relies
    // on. The window is not shown: events are sent straight to the controls and drawing goes
    // through render.
    FicheMontants() {
        setObjectName(QStringLiteral("FicheMontants"));
        auto* l = new QVBoxLayout(this);
        for (const char* nom : {"EditMontant", "EditTaux"}) {
            auto* e = new TEditMonnaie(this);
            e->setObjectName(QString::fromLatin1(nom));
            l->addWidget(e);
        }
        auto* label = new TLabelMonnaie(this);
        label->setObjectName(QStringLiteral("LabelTotal"));
        l->addWidget(label);
    }
    // Looks the control up by name, then casts it, so a wrong name and a wrong type both give
    // null. The function returns a value, which rules out ASSERT: the failure is recorded but the
    // test goes on with the null pointer.
    template <class T> T* controle(const char* nom) {
        auto* c = qobject_cast<T*>(TrouverComposantMacro(this, QString::fromLatin1(nom)));
        EXPECT_TRUE(c) << nom;
        return c;
    }
};

// Gives a typed character its Qt key code. Digits and letters are offsets from the first of their
// range, as Qt numbers them in order: '7' gives Key_0 + 7 and 'b' gives Key_A + 1.
Qt::Key CodeTouche(QChar c) {
    if (c >= u'0' && c <= u'9')
        return Qt::Key(Qt::Key_0 + (c.unicode() - u'0'));
    switch (c.unicode()) {
    case u',':
        return Qt::Key_Comma;
    case u'.':
        return Qt::Key_Period;
    case u'-':
        return Qt::Key_Minus;
    case u'+':
        return Qt::Key_Plus;
    case u'*':
        return Qt::Key_Asterisk;
    case u'/':
        return Qt::Key_Slash;
    case u'(':
        return Qt::Key_ParenLeft;
    case u')':
        return Qt::Key_ParenRight;
    case u'\b':
        return Qt::Key_Backspace;
    default:
        return c.isLetter() ? Qt::Key(Qt::Key_A + (c.toUpper().unicode() - u'A')) : Qt::Key_unknown;
    }
}

// Sends one key press per character, carrying both the key code and the text, with no release.
// sendEvent returns once the control has handled the event, so the next key and the assertions see
// its result.
void taper(QWidget* w, const QString& texte) {
    for (QChar c : texte) {
        QKeyEvent appui(QEvent::KeyPress, CodeTouche(c), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &appui);
    }
}

// For keys that taper cannot express: function and navigation keys, and shortcuts with a modifier.
// The text stays empty unless the caller supplies what the key would type.
void touche(QWidget* w, int code, Qt::KeyboardModifiers modificateurs = Qt::NoModifier,
            const QString& texte = {}) {
    QKeyEvent appui(QEvent::KeyPress, code, modificateurs, texte);
    QCoreApplication::sendEvent(w, &appui);
}

// Delivers the focus event directly, so the control behaves as if entered although the window is
// neither shown nor active. Entering replaces the formatted amount with its plain, selected value.
void entrer(QWidget* w) {
    QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &e);
}

// Leaving is what makes the box read its text back into the amount, or evaluate the formula in
// calculator mode.
void sortir(QWidget* w) {
    QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &e);
}

class Montants : public ::testing::Test {
protected:
    void SetUp() override {
        // The number of decimals is a global shared by the whole test program. It is saved before
        // it is changed, and TearDown restores it even when an ASSERT ends the test early.
        decimales_ = NbDecimalesMonnaie;
        NbDecimalesMonnaie = 2;
        edit = fiche.controle<TEditMonnaie>("EditMontant");
        label = fiche.controle<TLabelMonnaie>("LabelTotal");
    }
    void TearDown() override { NbDecimalesMonnaie = decimales_; }

    // Text, caret and selection, then the keys typed.
    void preparer(const QString& texte, int debut, int longueur = 0) {
        // The text goes in first because the caret and selection positions refer to it.
        edit->setText(texte);
        if (longueur > 0)
            edit->setSelection(debut, longueur);
        else
            edit->setCursorPosition(debut);
    }

    // Owns the controls; the two pointers below only borrow them and are filled by SetUp.
    FicheMontants fiche;
    TEditMonnaie* edit = nullptr;
    TLabelMonnaie* label = nullptr;
    // Collects the message boxes raised during a test, so their text, type and buttons can be
    // checked. Messages add up until Vider is called.
    TInterceptionMessages messages;
    int decimales_ = 0;
};

} // namespace

// The filter judges the text as it would be after the key, selection included. In "12,34" a 5
// typed at the end is refused as a third decimal, yet a 9 typed over the selected "4" gives
// "12,39". A separator typed over the whole text finds no digits before it and becomes "0,".
TEST_F(Montants, FiltreDesTouches) {
    const struct {
        const char* nom;
        const char* texte;
        int debut, longueur;
        bool quatre, modeOp, lectureSeule;
        const char* tape;
        const char* attendu;
    } cas[] = {
        {"separateur dans une boite vide", "", 0, 0, false, false, false, ",", "0,"},
        {"point devient le separateur", "", 0, 0, false, false, false, ".", "0,"},
        {"separateur puis chiffres", "", 0, 0, false, false, false, ",5", "0,5"},
        {"separateur sur tout le texte", "12,34", 0, 5, false, false, false, ",", "0,"},
        {"second separateur refuse", "12,3", 4, 0, false, false, false, ",", "12,3"},
        {"separateur en fin de partie entiere", "12", 2, 0, false, false, false, ".", "12,"},
        {"troisieme decimale refusee", "12,34", 5, 0, false, false, false, "5", "12,34"},
        {"chiffre dans la partie entiere accepte", "12,34", 1, 0, false, false, false, "9", "192,34"},
        {"troisieme decimale sur selection", "12,34", 4, 1, false, false, false, "9", "12,39"},
        {"quatre decimales : quatrieme acceptee", "12,345", 6, 0, true, false, false, "6", "12,3456"},
        {"quatre decimales : cinquieme refusee", "12,3456", 7, 0, true, false, false, "7", "12,3456"},
        {"moins apres des chiffres refuse", "12", 2, 0, false, false, false, "-", "12"},
        {"moins en tete accepte", "12", 0, 0, false, false, false, "-", "-12"},
        {"moins dans une boite vide", "", 0, 0, false, false, false, "-5", "-5"},
        {"moins en mode calculatrice", "12", 2, 0, false, true, false, "-3", "12-3"},
        {"operateurs hors calculatrice", "1", 1, 0, false, false, false, "+*/()", "1"},
        {"operateurs en calculatrice", "", 0, 0, false, true, false, "(1+2)*3/4", "(1+2)*3/4"},
        {"decimales libres en calculatrice", "1,23", 4, 0, false, true, false, "45", "1,2345"},
        {"lettres refusees", "1", 1, 0, false, true, false, "abc", "1"},
        {"retour arriere", "12,34", 5, 0, false, false, false, "\b", "12,3"},
        {"lecture seule", "12", 2, 0, false, false, true, "3,\b", "12"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        // The same box serves all the rows, so the three options are assigned each time, including
        // when they are false.
        edit->SetModeOp(c.modeOp);
        edit->QuatreDecimales = c.quatre;
        edit->setReadOnly(c.lectureSeule);
        // Setting the text from the program still works on a read-only box; only the keys sent
        // next are refused.
        preparer(QString::fromUtf8(c.texte), c.debut, c.longueur);
        taper(edit, QString::fromUtf8(c.tape));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.attendu));
    }
    // The last row leaves the box read-only, which would block the comma typed below.
    edit->setReadOnly(false);
    edit->SetModeOp(false);
    // "0," leaves the caret at the end with nothing selected
    preparer(QStringLiteral("7"), 0, 1);
    taper(edit, QStringLiteral(","));
    EXPECT_EQ(edit->cursorPosition(), 2);
    EXPECT_FALSE(edit->hasSelectedText());
}

TEST_F(Montants, SansCentimesNiSeparateurNiLongueurExcessive) {
    edit->SetAffCentimes(false);
    preparer(QStringLiteral("12"), 2);
    taper(edit, QStringLiteral(","));
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    // 15 characters at most are typed; 64 in calculator mode
    preparer(QString(), 0);
    taper(edit, QString(20, u'9'));
    EXPECT_EQ(edit->text().size(), TEditMonnaie::LongueurMax);
    // F12 switches to calculator mode, where the limit is higher, so the same 20 digits now all
    // fit.
    touche(edit, Qt::Key_F12);
    edit->clear();
    taper(edit, QString(20, u'9'));
    EXPECT_EQ(edit->text().size(), 20);
    // an amount the program sets is never cut
    edit->SetAffCentimes(true);
    // This amount takes 17 characters once formatted, two more than can be typed outside
    // calculator mode.
    edit->SetMontant(M(123456789012300));
    EXPECT_EQ(edit->text(), QStringLiteral("12 345 678 901,23"));
}

TEST_F(Montants, RaccourcisDuPressePapiersAvales) {
    // The clipboard holds digits the key filter would accept, so a paste that got through would
    // change "12" into "12999".
    QGuiApplication::clipboard()->setText(QStringLiteral("999"));
    preparer(QStringLiteral("12"), 2);
    touche(edit, Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
    touche(edit, Qt::Key_Insert, Qt::ShiftModifier);
    touche(edit, Qt::Key_X, Qt::ControlModifier, QString(QChar(0x18)));
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    // keys that type nothing still move the caret
    touche(edit, Qt::Key_Home);
    EXPECT_EQ(edit->cursorPosition(), 0);
}

// F12 opens the mode; Return evaluates the formula, stores the result and restores the normal
// limit. The result is rounded to the decimals shown: 10/3 is stored as 33300 (3,33) with two
// decimals and 33333 (3,3333) with four. A formula that cannot be evaluated warns and gives 0,
// while an empty one gives 0 without a message.
TEST_F(Montants, ModeCalculatrice) {
    const struct {
        bool quatre;
        const char* formule;
        qint64 attendu;
        const char* message;
    } cas[] = {
        {false, "10/3", 33300, nullptr},
        {true, "10/3", 33333, nullptr},
        {false, "(2+3)*4,5", 225000, nullptr},
        {false, "-1/8", -1300, nullptr}, // -0,125 -> -0,13 (away from zero)
        {false, "", 0, nullptr},
        {false, "2*/3", 0, "Erreur de syntaxe !"},
        {false, "1/0", 0, "Erreur de syntaxe !"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.formule);
        messages.Vider();
        edit->QuatreDecimales = c.quatre;
        // The starting amount, 5, differs from every expected result, so a row that expects 0
        // shows that the old amount was really replaced.
        edit->SetMontant(M(50000));
        touche(edit, Qt::Key_F12);
        // Without the mode the filter would refuse the operators typed below, so the test stops
        // here if F12 had no effect.
        ASSERT_TRUE(edit->ModeOp());
        EXPECT_EQ(edit->MaxLength(), TEditMonnaie::LongueurMaxModeOp);
        EXPECT_EQ(edit->palette().color(QPalette::Base), CouleurEnQColor(0x80FF00));
        edit->clear();
        taper(edit, QString::fromUtf8(c.formule));
        touche(edit, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        EXPECT_EQ(edit->Montant(), M(c.attendu));
        EXPECT_FALSE(edit->ModeOp());
        EXPECT_EQ(edit->MaxLength(), TEditMonnaie::LongueurMax);
        // The result is left fully selected, so the next key typed replaces it.
        EXPECT_EQ(edit->selectedText(), edit->text());
        if (c.message) {
            ASSERT_EQ(messages.Messages().size(), 1);
            EXPECT_EQ(messages.Messages()[0].Texte, QString::fromUtf8(c.message));
            EXPECT_EQ(messages.Messages()[0].Type, mtWarning);
            EXPECT_EQ(messages.Messages()[0].Boutons, TMsgDlgButtons(mbOK));
        } else {
            EXPECT_TRUE(messages.Messages().isEmpty());
        }
    }
    EXPECT_EQ(edit->text(), QStringLiteral("0,00"));
    // leaving the box validates the formula too
    touche(edit, Qt::Key_F12);
    // Nothing clears the box here, so the expected 2 also requires the typed formula to replace
    // the "0,00" shown. Appended to it, "0,001+1" would give about 1.
    taper(edit, QStringLiteral("1+1"));
    sortir(edit);
    EXPECT_EQ(edit->Montant(), M(20000));
}

TEST_F(Montants, ValidationNormale) {
    // The stored amount keeps four decimals whatever is displayed: "0,00015" is 1.5
    // ten-thousandths, rounds to the even 2 and still shows "0,00". GestionVide decides what an
    // empty text or a lone "-" means: the empty marker when it is set, 0 when it is not.
    const struct {
        bool gestionVide;
        const char* texte;
        Monnaie attendu;
        const char* affiche;
    } cas[] = {
        {false, "1 234,5", M(12345000), "1 234,50"},
        {false, "-12,3", M(-123000), "-12,30"},
        {false, "0,00005", M(0), "0,00"}, // beyond four decimals: ties to even
        {false, "0,00015", M(2), "0,00"},
        {false, "", M(0), "0,00"},
        {false, "-", M(0), "0,00"},
        {true, "", Monnaie::vide(), ""},
        {true, "-", Monnaie::vide(), ""},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.texte);
        edit->GestionVide = c.gestionVide;
        edit->SetMontant(M(10000));
        // Entering shows the plain value, "1" and not "1,00", and selects it.
        entrer(edit);
        EXPECT_EQ(edit->text(), QStringLiteral("1"));
        EXPECT_EQ(edit->selectedText(), QStringLiteral("1"));
        // setText bypasses the key filter, which lets a row contain a grouping space as a pasted
        // or programmed text could.
        edit->setText(QString::fromUtf8(c.texte));
        sortir(edit);
        EXPECT_EQ(edit->Montant(), c.attendu);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.affiche));
    }
    // Checked once after the loop, since messages add up: neither an empty text nor a lone "-"
    // counts as an error.
    EXPECT_TRUE(messages.Messages().isEmpty());

    // an unreadable text warns and changes nothing
    edit->SetMontant(M(70000));
    // A letter can only get in through setText, as the key filter refuses it. After the warning
    // the box keeps the wrong text while the amount stays at 7.
    edit->setText(QStringLiteral("12a"));
    sortir(edit);
    EXPECT_EQ(messages.Textes(), QStringList{QStringLiteral("Attention: montant incorrect !")});
    EXPECT_EQ(edit->Montant(), M(70000));
    EXPECT_EQ(edit->text(), QStringLiteral("12a"));

    // entering an empty amount shows an empty box; entering a negative one its plain value
    edit->GestionVide = true;
    edit->SetMontant(Monnaie::vide());
    entrer(edit);
    EXPECT_EQ(edit->text(), QString());
    edit->SetMontant(M(-12345678));
    entrer(edit);
    // On entry all four decimals appear, without grouping, although the box displays two.
    // Otherwise leaving it again would store the rounded value.
    EXPECT_EQ(edit->text(), QStringLiteral("-1234,5678"));
}

TEST_F(Montants, AffichageEtCouleurs) {
    // Only the display is rounded: 12345678 is 1234,5678 and shows as "1 234,57", "1 234,5678" or
    // "1 235" depending on the options. VideAZero empties the box for zero alone, so -1 is still
    // shown.
    const struct {
        bool quatre, centimes, videAZero;
        qint64 montant;
        const char* attendu;
    } cas[] = {
        {false, true, false, 12345678, "1 234,57"},
        {true, true, false, 12345678, "1 234,5678"},
        {false, false, false, 12345678, "1 235"},
        {false, true, true, 0, ""},
        {false, true, false, 0, "0,00"},
        {false, true, true, -10000, "-1,00"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.attendu);
        edit->QuatreDecimales = c.quatre;
        edit->SetAffCentimes(c.centimes);
        edit->SetVideAZero(c.videAZero);
        edit->SetMontant(M(c.montant));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.attendu));
        // Zero takes the colour of positive amounts.
        const TCouleur couleur = c.montant < 0 ? 0x0000FF : 0xFF0000;
        EXPECT_EQ(edit->palette().color(QPalette::Text), CouleurEnQColor(couleur));
    }
    // disabled: the inactive caption colour; enabled again: the amount's
    edit->setEnabled(false);
    EXPECT_EQ(edit->palette().color(QPalette::Text), CouleurEnQColor(clSystemColor | 19));
    // The last row left the amount at -1, so enabling the box has to bring back the negative
    // colour.
    edit->setEnabled(true);
    EXPECT_EQ(edit->palette().color(QPalette::Text), CouleurEnQColor(0x0000FF));
    // VideAZero empties a zero already shown; AffCentimes false drops four decimals
    edit->SetVideAZero(false);
    edit->SetMontant(M(0));
    edit->SetVideAZero(true);
    EXPECT_EQ(edit->text(), QString());
    edit->QuatreDecimales = true;
    edit->SetAffCentimes(false);
    EXPECT_FALSE(edit->QuatreDecimales);
    // the empty marker without GestionVide is a value like any other
    edit->SetAffCentimes(true);
    edit->SetMontant(Monnaie::vide());
    EXPECT_EQ(edit->Montant(), Monnaie::vide());
    EXPECT_FALSE(edit->text().isEmpty());
}

TEST_F(Montants, MontantEnCoursSaisie) {
    // Reads the amount while the text is still being typed, without validating it. The cleaned
    // text uses "." as its decimal point and drops what is not part of a number: "(1+2)*3" is not
    // calculated but read as 123. An "e" between digits is kept, so "1e3" is 1000.
    const struct {
        const char* texte;
        qint64 attendu;
        const char* nettoye;
    } cas[] = {
        {"1 234,5", 12345000, "1234.5"},
        {"", 0, ""},
        {"-", 0, ""},
        {"12,", 120000, "12."},
        {"1,2,3", 1230000, "123"}, // the separator made ".", then the second "." refused
        {"-0,00005", 0, "-0.00005"},
        {"(1+2)*3", 1230000, "123"},
        {"1e3", 10000000, "1e3"},
        {"abc", 0, ""},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.texte);
        edit->setText(QString::fromUtf8(c.texte));
        EXPECT_EQ(edit->MontantEnCoursSaisie(), M(c.attendu));
        EXPECT_EQ(edit->TexteNumeriqueEnCoursSaisie(), QString::fromUtf8(c.nettoye));
    }
    // with "." as the settings' separator the reader still ends
    const QChar separateur = FormatSettings().DecimalSeparator;
    FormatSettings().DecimalSeparator = u'.';
    edit->setText(QStringLiteral("1.2.3"));
    EXPECT_EQ(edit->MontantEnCoursSaisie(), M(1230000));
    // The settings are global, so a "." left here would change how later tests read and display
    // amounts. The EXPECT above does not return on failure, so this line is reached.
    FormatSettings().DecimalSeparator = separateur;
}

TEST_F(Montants, ActionMacroSaisir) {
    auto* taux = fiche.controle<TEditMonnaie>("EditTaux");
    // The script action goes through to a validated amount: the text comes back as "-12,50", not
    // as the "-12,5" passed in.
    EXPECT_EQ(ExecuterActionMacro(taux, QStringLiteral("SAISIR"), QStringLiteral("-12,5")),
              TResultatActionMacro::Executee);
    EXPECT_EQ(taux->Montant(), M(-125000));
    EXPECT_EQ(taux->text(), QStringLiteral("-12,50"));
    // The amount is also readable by property name as a plain number, which is how the theme code
    // learns its sign.
    EXPECT_EQ(taux->property("Montant").toDouble(), -12.5);
}

TEST_F(Montants, Etiquette) {
    // The label puts a space on each side of the amount. It is wholly empty, without those spaces,
    // for a zero when AffZero is false and for the empty marker when GestionVide is true.
    const struct {
        bool affZero, centimes, quatre, gestionVide;
        Monnaie montant;
        const char* attendu;
    } cas[] = {
        {true, true, false, false, M(0), " 0,00 "},
        {false, true, false, false, M(0), ""},
        {false, true, false, false, M(-12345000), " -1 234,50 "},
        {true, false, false, false, M(12345000), " 1 235 "},
        {true, true, true, false, M(12345678), " 1 234,5678 "},
        {true, true, false, true, Monnaie::vide(), ""},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.attendu);
        label->GestionVide = c.gestionVide;
        label->SetAffZero(c.affZero);
        // These two setters act on each other: dropping the cents drops the four decimals, and
        // asking for four decimals brings the cents back. No row asks for four decimals without
        // cents, a pair the label cannot hold.
        label->SetAffCentimes(c.centimes);
        label->SetQuatreDecimales(c.quatre);
        label->SetMontant(c.montant);
        EXPECT_EQ(label->text(), QString::fromUtf8(c.attendu));
    }
    // the setters keep the formats together and redisplay
    label->SetMontant(M(12345678));
    label->SetAffCentimes(false);
    EXPECT_FALSE(label->QuatreDecimales());
    EXPECT_EQ(label->text(), QStringLiteral(" 1 235 "));
    label->SetQuatreDecimales(true);
    EXPECT_TRUE(label->AffCentimes());
    EXPECT_EQ(label->text(), QStringLiteral(" 1 234,5678 "));
    // The smallest negative amount, -0,0001, already takes the negative colour.
    label->SetMontant(M(-1));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), CouleurEnQColor(0x0000FF));
    EXPECT_EQ(label->alignment(), Qt::AlignRight | Qt::AlignVCenter);

    // the frame is drawn in CouleurBords on the white ground
    label->resize(80, 20);
    label->SetCouleurBords(0x00FF00);
    QImage image(label->size(), QImage::Format_RGB32);
    label->render(&image);
    // x = 0 at mid-height lies on the left edge of the frame; x = 5 is inside it, on the ground
    // left of the right-aligned text.
    EXPECT_EQ(QColor(image.pixel(0, 10)), QColor(0, 255, 0));
    EXPECT_EQ(QColor(image.pixel(5, 10)), QColor(Qt::white));
    label->SetBords(false);
    // Drawn into the same image, so the green edge pixel has to be painted over in white.
    label->render(&image);
    EXPECT_EQ(QColor(image.pixel(0, 10)), QColor(Qt::white));
}

TEST_F(Montants, EtiquetteDEtat) {
    // Unlike the window label, the report label puts no spaces around its caption, and it shows a
    // zero until told otherwise.
    TQRLabelMonnaie etat;
    EXPECT_EQ(etat.Caption(), QStringLiteral("0,00"));
    EXPECT_EQ(etat.Alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    const struct {
        bool affZero, centimes, quatre;
        qint64 montant;
        const char* attendu;
    } cas[] = {
        {false, true, false, 0, ""},
        {true, true, false, 12345000, "1 234,50"},
        {true, true, true, -12345678, "-1 234,5678"},
        {true, false, false, 12345678, "1 235"},
        {false, false, false, 0, ""},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.attendu);
        etat.SetAffZero(c.affZero);
        etat.SetAffCentimes(c.centimes);
        etat.SetQuatreDecimales(c.quatre);
        etat.SetMontant(M(c.montant));
        EXPECT_EQ(etat.Caption(), QString::fromUtf8(c.attendu));
    }
    // the settings re-apply the amount
    etat.SetMontant(M(12345678));
    // The last row left the cents off, so asking for four decimals has to turn them on again for
    // this caption to appear.
    etat.SetQuatreDecimales(true);
    EXPECT_EQ(etat.Caption(), QStringLiteral("1 234,5678"));
    etat.SetAffCentimes(false);
    EXPECT_FALSE(etat.QuatreDecimales());
    EXPECT_EQ(etat.Caption(), QStringLiteral("1 235"));
    etat.SetMontant(M(0));
    etat.SetAffZero(false);
    EXPECT_EQ(etat.Caption(), QString());
}

// On a report, the amount label prints its caption right-aligned in its place and is found with
// the other labels.
TEST_F(Montants, EtiquetteDEtatImprimee) {
    struct Mesure7 final : TMesureTexte {
        int LargeurTexte(const QFont&, const QString& t) const override { return int(t.size()) * 7; }
        int HauteurTexte(const QFont&) const override { return 13; }
    };
    // Records each printed text with its position, in print order; the page events are not needed
    // here.
    struct Filtre final : TQRExportFilter {
        QList<std::pair<QPointF, QString>> textes;
        void Start(int, int, const QFont&) override {}
        void NewPage() override {}
        void TextOut(double x, double y, const QFont&, const QColor&, Qt::Alignment,
                     const QString& t) override {
            textes.append({QPointF(x, y), t});
        }
        void EndPage() override {}
        void Finish() override {}
    };
    // The text measure is shared by the program, so the previous one is kept to be put back at the
    // end.
    const auto precedente = DefinirMesureTexte(std::make_shared<Mesure7>());
    QuickRep rapport;
    TQRBand* detail = rapport.AjouterBande(rbDetail, QStringLiteral("QRBandDetail"));
    TQRLabel* libelle = detail->Ajouter<TQRLabel>(QStringLiteral("QRLabelLibelle"));
    libelle->SetCaption(QStringLiteral("Solde"));
    auto* montant = detail->Ajouter<TQRLabelMonnaie>(QStringLiteral("QRLabelMontant"));
    // With a fixed width of 120 the right edge stays at 300 + 120, whatever the length of the
    // amount.
    montant->AutoSize = false;
    montant->Left = 300;
    montant->Top = 4;
    montant->Width = 120;
    // The search by type also returns derived labels, in the order they were added to the band.
    EXPECT_EQ(rapport.ControlesDeType<TQRLabel>(), (QList<TQRLabel*>{libelle, montant}));

    // The band prints once over a dataset of one record.
    TMemDataSet un;
    // The detail band prints once per record, so one record gives each label a single chance to
    // print.
    un.CreerChamp(QStringLiteral("N"), ftInteger);
    un.Open();
    un.Append();
    un.Post();
    rapport.DataSet = &un;
    const QRect zone = rapport.ZoneImprimable();
    const struct {
        qint64 montant;
        bool affZero;
        const char* texte;
    } cas[] = {{-12345000, true, "-1 234,50"}, {0, false, ""}, {0, true, "0,00"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.texte);
        montant->SetAffZero(c.affZero);
        montant->SetMontant(M(c.montant));
        // A new filter for each pass, so that the texts of the previous export are not counted.
        Filtre filtre;
        rapport.ExportToFilter(filtre);
        const QString attendu = QString::fromUtf8(c.texte);
        if (attendu.isEmpty()) {
            EXPECT_EQ(filtre.textes.size(), 1); // the label alone
            continue;
        }
        ASSERT_EQ(filtre.textes.size(), 2);
        EXPECT_EQ(filtre.textes.at(1).second, attendu);
        // Right alignment makes x depend on the length: "-1 234,50" has 9 characters, 63 wide, and
        // starts at 420 - 63 = 357 from the left margin; "0,00" starts at 392.
        EXPECT_EQ(filtre.textes.at(1).first,
                  QPointF(zone.left() + 300 + 120 - 7 * attendu.size(), zone.top() + 4));
    }
    DefinirMesureTexte(precedente);
}

// Takes its setup from the theme fixture, which provides appliquer, so the test creates its own
// window instead of using the one in Montants.
class ThemeMontants : public ThemeTest {};

TEST_F(ThemeMontants, AdaptationParNomDeClasse) {
    FicheMontants fiche;
    auto* edit = fiche.controle<TEditMonnaie>("EditMontant");
    auto* label = fiche.controle<TLabelMonnaie>("LabelTotal");
    edit->SetMontant(M(-10000));
    TDataModuleTheme* m = appliquer(QStringLiteral("Compta"), tasCompta, true);
    // The colours expected below exist only with an active theme, so there is no point in going on
    // without it.
    ASSERT_TRUE(m->EstThemeActif());
    // the theme's amount colours reach the box by its class name and its Montant read as a number
    ZuvUtilsTheme::AdapterComposantsAuTheme(edit);
    EXPECT_EQ(edit->palette().color(QPalette::Text),
              CouleurEnQColor(ZuvUtilsTheme::ObtenirCouleurMontantNegatif()));
    // The number is checked as well, since the comparison above would still pass if the theme's
    // own value changed.
    EXPECT_EQ(QColorEnCouleur(edit->palette().color(QPalette::Text)), 0x4646FF);
    edit->SetMontant(M(10000));
    QPalette p = edit->palette();
    p.setColor(QPalette::Text, Qt::black);
    // Black is forced in after SetMontant has coloured the text, so the positive colour found
    // below can only come from the theme call.
    edit->setPalette(p);
    ZuvUtilsTheme::AdapterComposantsAuTheme(edit);
    EXPECT_EQ(QColorEnCouleur(edit->palette().color(QPalette::Text)), 0xFF5B5B);
    // the label's ground follows the theme, its text colour stays its amount's
    label->SetMontant(M(-1));
    ZuvUtilsTheme::AdapterComposantsAuTheme(label);
    EXPECT_EQ(QColorEnCouleur(label->palette().color(QPalette::Window)),
              ZuvUtilsTheme::ObtenirCouleurFond(clWhite, afcEdit));
    EXPECT_EQ(QColorEnCouleur(label->palette().color(QPalette::WindowText)), 0x4646FF);
    // with a theme, the white label's frame takes the window-frame colour
    label->resize(80, 20);
    // Under the theme this green has to give way to the window-frame colour, both in the property
    // read back after drawing and in the edge pixel.
    label->SetCouleurBords(0x00FF00);
    QImage image(label->size(), QImage::Format_RGB32);
    label->render(&image);
    EXPECT_EQ(label->CouleurBords(), ColorToRGB(clSystemColor | 6));
    EXPECT_EQ(QColor(image.pixel(0, 10)), CouleurEnQColor(clSystemColor | 6));
}
