// The record-add dialog: key typing rules, the OK button, and the key dialog installed for the
// database windows.
#include "data/U_EnregistrementDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/fenetres/F_AjoutEnreg.h"
#include "data/fenetres/U_FicheBDD.h"
#include "foundation/noyau/U_Test.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// Sends one key press per character with key code 0, so the event text alone tells the characters
// apart. sendEvent delivers at once: on return the widget has handled the whole text.
void Taper(QWidget* w, const QString& texte) {
    for (const QChar c : texte) {
        QKeyEvent appui(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &appui);
    }
}

} // namespace

TEST(AjoutEnreg, SaisieDeLaCle) {
    struct Cas {
        bool diese;
        int casse;
        QString tape, attendu;
    };
    // Letters follow CasseCaracteres (0 gives upper case, 2 lower), a space becomes an underscore,
    // and # passes when CarDiese is set. In the second case just a and b get through, giving AB.
    const Cas cas[] = {
        {false, 0, QStringLiteral("ab 1"), QStringLiteral("AB_1")},
        {false, 0, QStringLiteral("a#*?-[]b.,é"), QStringLiteral("AB")},
        {true, 0, QStringLiteral("a#b"), QStringLiteral("A#B")},
        {false, 2, QStringLiteral("aB c"), QStringLiteral("ab_c")},
    };
    for (const Cas& c : cas) {
        TFormAjoutEnreg f;
        f.CarDiese = c.diese;
        f.CasseCaracteres = c.casse;
        f.show();
        EXPECT_FALSE(f.BitBtnOK->isEnabled());
        Taper(f.MaskEditClePrimaire, c.tape);
        EXPECT_EQ(f.MaskEditClePrimaire->text(), c.attendu) << c.tape.toStdString();
        EXPECT_TRUE(f.BitBtnOK->isEnabled());
    }

    // The initial code is shown selected; a blank key keeps OK disabled.
    TFormAjoutEnreg f;
    f.Code = QStringLiteral("C01");
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Ajouter"));
    EXPECT_EQ(f.MaskEditClePrimaire->selectedText(), QStringLiteral("C01"));
    EXPECT_TRUE(f.BitBtnOK->isEnabled());
    f.MaskEditClePrimaire->setText(QStringLiteral("   "));
    EXPECT_FALSE(f.BitBtnOK->isEnabled());
}

TEST(AjoutEnreg, DialogueDesFenetresDeDonnees) {
    // Each call installs a function and returns the one it replaces. The second call therefore
    // yields what the registration installed and puts the earlier function back, before the
    // assertion can end the test.
    const TSaisieCle precedente = DefinirSaisieCleAjout({});
    EnregistrerCoucheDonnees();
    const TSaisieCle installee = DefinirSaisieCleAjout(precedente);
    ASSERT_TRUE(installee);

    TParametresSaisieCle p;
    p.Libelle = QStringLiteral("Code client");
    p.ValDefaut = QStringLiteral("c");
    p.LongueurMax = 3;
    const auto repondre = [](bool valider, const QString& tape) {
        // Queued before the dialog exists: the modal loop started by installee runs it, and the
        // click is what lets that call return. The text is captured by copy because repondre has
        // ended by then.
        QTimer::singleShot(0, [valider, tape] {
            auto* f = qobject_cast<TFormAjoutEnreg*>(QApplication::activeModalWidget());
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->LabelClePrimaire->text(), QStringLiteral("Code client"));
            // Drops the selection and goes to the end, so typing adds to the default instead of
            // replacing it.
            f->MaskEditClePrimaire->end(false);
            Taper(f->MaskEditClePrimaire, tape);
            (valider ? f->BitBtnOK : f->BitBtnAnnuler)->click();
        });
    };
    QString cle;
    // The default c takes one of the three places, so l and i fit and the rest is dropped.
    repondre(true, QStringLiteral("li ent"));
    EXPECT_TRUE(installee(p, cle));
    EXPECT_EQ(cle, QStringLiteral("cLI")); // the default kept as given, then three characters at most

    // A cancelled dialog must leave the caller's string as it was.
    cle = QStringLiteral("inchangée");
    repondre(false, QStringLiteral("x"));
    EXPECT_FALSE(installee(p, cle));
    EXPECT_EQ(cle, QStringLiteral("inchangée"));
}
