/*
 * Drives an amount edit box bound to a currency field and compares three things that can differ:
 * the text being edited, the field's value and the amount painted over the box. The fixture puts
 * the box on a form that is never shown, with a dataset of two records. Typing changes the edit
 * text and opens the dataset's edit state, losing the focus writes the text to the field, and Post
 * keeps the record. Focus and keys are simulated by events sent straight to the box, so their
 * effects can be checked on the next line.
 */
#include "data/U_ZuvDataSet.h"
#include "data/fenetres/U_DBEditMonnaie.h"
#include "foundation/macros/U_ControlesMacro.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/theme/U_StylesTheme.h"
#include "tests/support/Montants.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFocusEvent>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class TableMontants : public TZuvDataSet {
public:
    using TZuvDataSet::TZuvDataSet;
    QString NomTable(bool) const override { return QStringLiteral("ECRITURES"); }
    bool EstTable() const override { return true; }
};

// sendEvent delivers before returning, and the event does not move Qt's real focus: the box knows
// of its focus through this event alone.
void envoyer(QWidget* w, QEvent::Type type, Qt::FocusReason raison = Qt::TabFocusReason) {
    QFocusEvent e(type, raison);
    QCoreApplication::sendEvent(w, &e);
}

// Sends the press without a release. Both code and texte matter: the first identifies keys such as
// Escape, the second carries the character to insert.
void taper(QWidget* w, int code, const QString& texte) {
    QKeyEvent appui(QEvent::KeyPress, code, Qt::NoModifier, texte);
    QCoreApplication::sendEvent(w, &appui);
}

// Number of pixels whose colour is mostly the given channel (text drawn in the amount colours).
int pixelsDominants(const QImage& image, bool bleu) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));
            const int principal = bleu ? c.blue() : c.red();
            const int autre = bleu ? c.red() : c.blue();
            // White (255, 255, 255) fails the two upper limits and black fails the lower one, so
            // background and ordinary text are not counted. Pure red counts when bleu is false and
            // pure blue when it is true.
            if (principal > 150 && autre < 100 && c.green() < 100)
                ++n;
        }
    return n;
}

class DBEditMonnaie : public ::testing::Test {
protected:
    void SetUp() override {
        // The number of decimals is a global, saved before the fixture sets its own so that
        // TearDown can put it back.
        decimales_ = NbDecimalesMonnaie;
        NbDecimalesMonnaie = 2;
        fiche.setObjectName(QStringLiteral("FicheEcriture"));
        auto* l = new QVBoxLayout(&fiche);
        auto* e = new TDBEditMonnaie(&fiche);
        e->setObjectName(QStringLiteral("DBEditMontant"));
        l->addWidget(e);
        table = new TableMontants(&fiche);
        table->CreerChamp(QStringLiteral("LIBELLE"), ftString, 20);
        table->CreerChamp(QStringLiteral("MONTANT"), ftCurrency);
        table->Open();
        // Amounts are given in ten-thousandths: -12345000 is -1234.50 and 25000 is 2.50.
        ajouter(QStringLiteral("Achat"), M(-12345000));
        ajouter(QStringLiteral("Vente"), M(25000));
        // Appending leaves the last record current; the tests start from the negative one.
        table->First();
        // The box is looked up by its object name as a macro would find it, so the name set above
        // has to match.
        edit = qobject_cast<TDBEditMonnaie*>(TrouverComposantMacro(&fiche, QStringLiteral("DBEditMontant")));
        ASSERT_TRUE(edit);
        edit->SetDataSet(table);
        edit->SetDataField(QStringLiteral("MONTANT"));
        edit->resize(160, 24);
    }
    // googletest also calls this after a fatal failure in SetUp, which is why decimales_ is saved
    // before the assertion there.
    void TearDown() override { NbDecimalesMonnaie = decimales_; }

    void ajouter(const QString& libelle, Monnaie montant) {
        table->Append();
        table->FieldByName(QStringLiteral("LIBELLE"))->SetAsString(libelle);
        table->FieldByName(QStringLiteral("MONTANT"))->SetAsCurrency(montant);
        table->Post();
    }
    TField* champ() { return table->FieldByName(QStringLiteral("MONTANT")); }
    QImage rendu() {
        QImage image(edit->size(), QImage::Format_RGB32);
        // A new QImage has undefined contents, so it is filled before the box is drawn and its
        // pixels counted.
        image.fill(Qt::white);
        edit->render(&image);
        return image;
    }

    QWidget fiche;
    TableMontants* table = nullptr;
    TDBEditMonnaie* edit = nullptr;
    // Keeps the message boxes raised during a test as a list, so an error can be checked without
    // anyone answering it.
    TInterceptionMessages messages;
    int decimales_ = 0;
};

} // namespace

TEST_F(DBEditMonnaie, PeintLeMontantDuChampSansLeFocus) {
    EXPECT_EQ(edit->text(), champ()->Text());
    EXPECT_EQ(edit->TexteAffiche(), QStringLiteral("-1 234,50"));
    EXPECT_EQ(edit->property("Montant").toDouble(), -1234.5);
    const QImage negatif = rendu();
    // A negative amount is painted in red with no blue; the positive one further down is the
    // reverse.
    EXPECT_GT(pixelsDominants(negatif, false), 0);
    EXPECT_EQ(pixelsDominants(negatif, true), 0);

    // the box follows the dataset's record
    table->Next();
    EXPECT_EQ(edit->TexteAffiche(), QStringLiteral("2,50"));
    // Takes precedence over the global setting of two decimals: 2,50 becomes 2,5000 with the value
    // unchanged.
    edit->QuatreDecimales = true;
    EXPECT_EQ(edit->TexteAffiche(), QStringLiteral("2,5000"));
    const QImage positif = rendu();
    EXPECT_GT(pixelsDominants(positif, true), 0);
    EXPECT_EQ(pixelsDominants(positif, false), 0);

    // focused, the raw field text is painted; a null field paints nothing
    envoyer(edit, QEvent::FocusIn);
    EXPECT_EQ(edit->TexteAffiche(), QString());
    envoyer(edit, QEvent::FocusOut);
    table->Edit();
    // Clear needs the edit state opened just above; Cancel then gives the record its amount back.
    champ()->Clear();
    EXPECT_EQ(edit->TexteAffiche(), QString());
    const QImage vide = rendu();
    EXPECT_EQ(pixelsDominants(vide, true) + pixelsDominants(vide, false), 0);
    table->Cancel();

    // without a field the box is a plain edit
    edit->SetDataField(QStringLiteral("INCONNU"));
    EXPECT_EQ(edit->Field(), nullptr);
    EXPECT_EQ(edit->TexteAffiche(), QString());
}

TEST_F(DBEditMonnaie, SaisieEcriteDansLeChamp) {
    envoyer(edit, QEvent::FocusIn);
    edit->selectAll();
    // the separator over the whole text gives "0," and puts the dataset in edit state
    taper(edit, Qt::Key_Period, QStringLiteral("."));
    EXPECT_EQ(table->State(), dsEdit);
    EXPECT_EQ(edit->text(), QStringLiteral("0,"));
    taper(edit, Qt::Key_7, QStringLiteral("7"));
    taper(edit, Qt::Key_5, QStringLiteral("5"));
    taper(edit, Qt::Key_1, QStringLiteral("1")); // third decimal refused
    taper(edit, Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(edit->text(), QStringLiteral("0,75"));
    envoyer(edit, QEvent::FocusOut);
    // The focus loss alone has written 0.75 to the field, as 7500 ten-thousandths; Post comes
    // after.
    EXPECT_EQ(champ()->AsCurrency(), M(7500));
    table->Post();
    EXPECT_EQ(edit->TexteAffiche(), QStringLiteral("0,75"));

    // Escape restores the field's text
    envoyer(edit, QEvent::FocusIn);
    edit->setCursorPosition(0);
    taper(edit, Qt::Key_Minus, QStringLiteral("-"));
    EXPECT_EQ(edit->text(), QStringLiteral("-0,75"));
    taper(edit, Qt::Key_Escape, QString(QChar(0x1B)));
    EXPECT_EQ(edit->text(), champ()->Text());
    envoyer(edit, QEvent::FocusOut);
    table->Cancel();
    EXPECT_EQ(champ()->AsCurrency(), M(7500));

    // a read-only field takes no key
    champ()->ReadOnly = true;
    envoyer(edit, QEvent::FocusIn);
    taper(edit, Qt::Key_1, QStringLiteral("1"));
    // The key is turned away before the dataset enters its edit state, and no message is shown.
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(edit->text(), champ()->Text());
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(DBEditMonnaie, ActionMacroSaisir) {
    // No focus event is sent: the action itself brings the value to the field. The dataset is left
    // in edit state, so posting remains to be done.
    EXPECT_EQ(ExecuterActionMacro(edit, QStringLiteral("SAISIR"), QStringLiteral("-3,5")),
              TResultatActionMacro::Executee);
    EXPECT_EQ(table->State(), dsEdit);
    EXPECT_EQ(champ()->AsCurrency(), M(-35000));
    EXPECT_EQ(edit->TexteAffiche(), QStringLiteral("-3,50"));
}

TEST_F(DBEditMonnaie, TexteRefuseParLeChamp) {
    envoyer(edit, QEvent::FocusIn);
    edit->selectAll();
    // A lone minus is accepted while typing because it may begin a negative number; it is no
    // amount by itself, so the conversion fails when the focus leaves.
    taper(edit, Qt::Key_Minus, QStringLiteral("-"));
    EXPECT_EQ(edit->text(), QStringLiteral("-"));
    envoyer(edit, QEvent::FocusOut);
    // the field refuses the text: the error is shown, the typing and the edit state are kept
    ASSERT_EQ(messages.Messages().size(), 1);
    EXPECT_EQ(messages.Messages()[0].Type, mtError);
    EXPECT_EQ(edit->text(), QStringLiteral("-"));
    EXPECT_EQ(table->State(), dsEdit);
    // The refused exit leaves the box in its focused mode, where no formatted amount is painted,
    // so the typed text stays visible for correction.
    EXPECT_EQ(edit->TexteAffiche(), QString()); // still focused
    EXPECT_EQ(champ()->AsCurrency(), M(-12345000));
}
