// Stored password hashes and the former scrambled form, the dossier bases' Jet password change,
// and the password input box.
#include "environment/securite/F_SaisieMotDePasse.h"
#include "environment/securite/U_Securite.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_Cryptage.h"
#include "platform/CodePages.h"
#include "platform/jet/JetErreur.h"
#include "platform/jet/JetStore.h"
#include "tests/support/Dossiers.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// Exercises passwords in three places: stored values that are verified and compared, the Jet
// password that is set on or removed from a dossier base, and the modal box where a password is
// typed. Former scrambled values come from brouille and current ones from EmpreinteMotDePasse, so
// the tables can mix both forms. The Jet tests share a fixture that opens an error log in a
// temporary folder before each test, then closes it and clears the environment setting afterwards.
// They judge a password change by reopening the base as well as by the returned value.
QString brouille(const char* clair, bool admin = false) {
    return CrypterMotDePasse(QString::fromUtf8(clair), CleMotDePasse(), admin);
}

// ---- Stored values ----

struct CasStocke {
    const char* nom;
    QString stocke;
    const char* saisi;
    bool accepte;
    // Expected only for an accepted, non-empty password that is not yet stored as a hash; refusals
    // and empty passwords expect false.
    bool aReecrire;
};

TEST(MotsDePasseStockes, VerificationSelonLaForme) {
    const QString hache = EmpreinteMotDePasse(QStringLiteral("Secret"));
    const CasStocke cas[] = {
        {"hash, same text", hache, "Secret", true, false},
        {"hash, other case and blanks", hache, "  sECRET ", true, false},
        {"hash, wrong password", hache, "Secret1", false, false},
        {"hash, empty password", hache, "", false, false},
        {"scrambled, other case", brouille("abc"), "ABC", true, true},
        {"scrambled, wrong", brouille("abc"), "abd", false, false},
        {"administrator form", brouille("Mdp", true), "mdp", true, true},
        {"kept in clear", QStringLiteral("clair"), "CLAIR", true, true},
        {"nothing stored, nothing given", QString(), "", true, false},
        {"nothing stored, a password given", QString(), "x", false, false},
        {"empty administrator form", brouille("", true), "", true, false},
        // A value with the hash's prefix and size but not Base64 never matches.
        {"malformed hash", QStringLiteral("$P1") + QString(36, u'*'), "x", false, false},
    };
    for (const CasStocke& c : cas) {
        SCOPED_TRACE(c.nom);
        // Starts from the opposite of the expected value, so a call that leaves the output
        // untouched fails the row. A row expecting false enters with true.
        bool reecrire = !c.aReecrire;
        EXPECT_EQ(VerifierMotDePasseStocke(QString::fromUtf8(c.saisi), c.stocke, &reecrire), c.accepte);
        EXPECT_EQ(reecrire, c.aReecrire);
    }
}

// The hash fits DOS_MDP (41 characters), starts like the administrator form that "ADMIN" needs,
// is salted, and is never mistaken for a scrambled value.
TEST(MotsDePasseStockes, FormeDeLEmpreinte) {
    const QString a = EmpreinteMotDePasse(QStringLiteral("Secret")),
                  b = EmpreinteMotDePasse(QStringLiteral("Secret"));
    // The 39 characters are the three of "$P1" plus 36 more, the same size as the malformed value
    // in VerificationSelonLaForme.
    EXPECT_EQ(a.size(), 39);
    EXPECT_TRUE(a.startsWith(u'$'));
    // The same text gives two different values, so a typed password cannot be checked by hashing
    // it again and comparing strings.
    EXPECT_NE(a, b);
    EXPECT_TRUE(EstEmpreinteMotDePasse(a));
    EXPECT_FALSE(a.contains(QStringLiteral("Secret"), Qt::CaseInsensitive));
    // The bare "$P1" has the right prefix but not the size, so the prefix alone must not be
    // enough.
    for (const QString& autre :
         {brouille("Secret"), brouille("Secret", true), QString(), QStringLiteral("$P1")})
        EXPECT_FALSE(EstEmpreinteMotDePasse(autre)) << autre.toStdString();
}

// A hash and a scrambled value can be matched in either argument order, ignoring case. Two hashes
// match when they are the same string, but not when the same text was hashed twice.
TEST(MotsDePasseStockes, ConcordanceDeDeuxValeurs) {
    const QString hache = EmpreinteMotDePasse(QStringLiteral("abc"));
    struct Cas {
        QString a, b;
        bool attendu;
    };
    const Cas cas[] = {
        {hache, hache, true},
        {hache, brouille("ABC"), true},
        {brouille("abc"), hache, true},
        {hache, brouille("abd"), false},
        {hache, EmpreinteMotDePasse(QStringLiteral("abc")), false}, // two salts: cannot tell
        {brouille("abc"), brouille("ABC", true), true},
        {brouille("abc"), QString(), false},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(MotsDePasseStockesConcordent(c.a, c.b), c.attendu)
            << c.a.toStdString() << " / " << c.b.toStdString();
}

// ---- Jet password of the dossier bases ----

class MotDePasseBaseJet : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("securite.rpt"), true));
        chemin = dossier.fichier(QStringLiteral("D_COMPTA.MDB"));
    }
    void TearDown() override {
        FermerFichierErreurs();
        // The variable belongs to the whole process. Left set, the value from
        // ReglageEtFichierAbsent would change the password used by later tests.
        qunsetenv("OMBRISEL_MOTDEPASSE_BASE_DOSSIER");
    }
    QString journal() const { return AnsiVersUnicode(test::lireFichier(NomFichierErreurs())); }
    // Whether the base opens with that password.
    bool ouvreAvec(const QString& motDePasse) const {
        // The constructor does the opening, so its exception is the answer. The local store is
        // destroyed on return and does not stay open for the next step. Any EJetStore reads as
        // false whatever its cause, so the result is only meaningful for a base that exists.
        try {
            TJetStore base(chemin, motDePasse);
            return true;
        } catch (const EJetStore&) {
            return false;
        }
    }
    bool protegee() const { return !ouvreAvec(QString()); }

    test::DossierTemporaire dossier;
    QString chemin;
};

TEST_F(MotDePasseBaseJet, PoseEtRetrait) {
    struct Cas {
        // protegeeAvant is the real state of the file, while ancien and nouveau are what the call
        // claims and asks for. The last row makes them disagree: a protected base announced as
        // unprotected.
        bool protegeeAvant, ancien, nouveau;
        bool resultat, protegeeApres;
    };
    const Cas cas[] = {
        {false, false, true, true, true}, // a dossier gets its password
        {true, true, false, true, false}, // and loses it
        {true, true, true, true, true},   // from the password to itself
        {false, false, false, true, false},
        {true, false, false, false, true}, // the former password is not the one given: refused
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(::testing::Message() << c.protegeeAvant << c.ancien << c.nouveau);
        // Each row needs a new file, otherwise the password left by the previous row would decide
        // the result.
        QFile::remove(chemin);
        TJetStore::creer(chemin, c.protegeeAvant ? MotDePasseBaseJetDossier() : QString())
            .executer(QStringLiteral("CREATE TABLE T (X INTEGER)"));
        EXPECT_EQ(ChangerMotDePasseBaseJet(chemin, c.ancien, c.nouveau), c.resultat);
        EXPECT_EQ(protegee(), c.protegeeApres);
        // Refusing the empty password does not show which password was set, so the expected one is
        // tried too.
        if (c.protegeeApres) {
            EXPECT_TRUE(ouvreAvec(MotDePasseBaseJetDossier()));
        }
    }
    // Failures are logged, never the password.
    EXPECT_TRUE(journal().contains(QStringLiteral("Erreur changement du mot de passe : ")));
    EXPECT_FALSE(journal().contains(MotDePasseBaseJetDossier()));
}

TEST_F(MotDePasseBaseJet, ReglageEtFichierAbsent) {
    // The variable takes the place of the built-in password, and must be set before the change is
    // requested.
    qputenv("OMBRISEL_MOTDEPASSE_BASE_DOSSIER", "Autre-Mdp-9");
    TJetStore::creer(chemin).fermer();
    EXPECT_TRUE(ChangerMotDePasseBaseJet(chemin, false, true));
    EXPECT_TRUE(ouvreAvec(QStringLiteral("Autre-Mdp-9")));
    EXPECT_FALSE(ouvreAvec(QStringLiteral("WOLFEN8264")));
    EXPECT_FALSE(ChangerMotDePasseBaseJet(dossier.fichier(QStringLiteral("absent.mdb")), false, true));
    EXPECT_TRUE(journal().contains(QStringLiteral("Erreur changement du mot de passe : ")));
}

// ---- Input box ----

TEST(SaisieMotDePasse, FenetreMasqueeEtLimitee) {
    for (const bool valider : {true, false}) {
        // SaisirMotDePasse blocks in its own event loop, so the action is queued first and runs
        // once the box is open.
        QTimer::singleShot(0, [valider] {
            auto* fiche = qobject_cast<TFormSaisieMotDePasse*>(QApplication::activeModalWidget());
            ASSERT_NE(fiche, nullptr);
            EXPECT_EQ(fiche->EditMotDePasse->echoMode(), QLineEdit::Password);
            EXPECT_EQ(fiche->EditMotDePasse->maxLength(), 255);
            EXPECT_EQ(fiche->LabelInvite->text(), QStringLiteral("Invite"));
            // The text is typed before either button is clicked, so the cancelled pass proves that
            // typed text is dropped and saisi stays empty.
            fiche->EditMotDePasse->setText(QStringLiteral("tapé"));
            (valider ? fiche->BitBtnOK : fiche->BitBtnAnnuler)->click();
        });
        QString saisi;
        EXPECT_EQ(SaisirMotDePasse(QStringLiteral("Titre"), QStringLiteral("Invite"), saisi), valider);
        EXPECT_EQ(saisi, valider ? QStringLiteral("tapé") : QString());
    }
}

} // namespace
