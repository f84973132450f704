// Mail through a fake "xdg-email" put first on PATH (it writes its arguments to a file and exits
// with a chosen code), and the sending rules through the recording double.
#include "foundation/echanges/U_UtilsDiversMail.h"
#include "tests/support/Dossiers.h"
#include "tests/support/ImpressionQString.h"
#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace {

// Runs the real sending path up to the external program. SetUp changes environment variables of
// the whole process, which the child inherits, and TearDown puts them back so that later tests do
// not search this folder.
class FauxXdgEmail : public ::testing::Test {
protected:
    test::DossierTemporaire dossier;
    QByteArray ancienPath;
    QString sortie;

    void SetUp() override {
        sortie = dossier.fichier(QStringLiteral("arguments"));
        // The script empties its output file first, so each run leaves only its own arguments. It
        // ends each argument with a zero byte, the one character an argument cannot contain, so
        // spaces, line breaks and quotes come back unchanged.
        const QString programme =
            dossier.ecrire(QStringLiteral("bin/xdg-email"),
                           "#!/bin/sh\n"
                           ": > \"$FAUX_XDG_SORTIE\"\n"
                           "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$FAUX_XDG_SORTIE\"; done\n"
                           "exit \"${FAUX_XDG_CODE:-0}\"\n");
        // Without the execute permission the script could not be started.
        QFile::setPermissions(programme,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ancienPath = qgetenv("PATH");
        // In front of the old value, so the fake is found before any installed xdg-email.
        qputenv("PATH", QFile::encodeName(dossier.chemin()) + "/bin:" + ancienPath);
        qputenv("FAUX_XDG_SORTIE", QFile::encodeName(sortie));
        qputenv("FAUX_XDG_CODE", "0");
        // With no provider set, mail goes through xdg-email; this undoes a provider left by an
        // earlier test.
        DefinirMessagerie(nullptr);
    }
    void TearDown() override {
        qputenv("PATH", ancienPath);
        qunsetenv("FAUX_XDG_SORTIE");
        qunsetenv("FAUX_XDG_CODE");
    }
    // Arguments the fake program received; empty when it did not run.
    QStringList arguments() const {
        QStringList r;
        // Two arguments a and b are stored as a, zero, b, zero, and split into a, b and an empty
        // piece, which is dropped below. An empty file gives one empty piece and so an empty list.
        for (const QByteArray& a : test::lireFichier(sortie).split('\0'))
            r << QString::fromUtf8(a);
        if (!r.isEmpty())
            r.removeLast(); // after the last separator
        return r;
    }
};

TEST_F(FauxXdgEmail, QuaranteePiecesJointesEnDonnentTrenteDeux) {
    QStringList pieces;
    for (int i = 1; i <= 40; ++i)
        pieces << dossier.fichier(QStringLiteral("piece %1.pdf").arg(i));
    ASSERT_TRUE(EnvoyerMailMAPIListe(QStringLiteral("a@x.fr"), QStringLiteral("Sujet"),
                                     QStringLiteral("Corps"), pieces));
    const QStringList a = arguments();
    QStringList jointes;
    // Collects the value after each --attach; the bound i + 1 keeps a[i + 1] in range.
    for (qsizetype i = 0; i + 1 < a.size(); ++i)
        if (a[i] == QStringLiteral("--attach"))
            jointes << a[i + 1];
    // The first 32 are kept in order, the other 8 are dropped, and the call still succeeds.
    EXPECT_EQ(jointes, pieces.mid(0, 32));
}

TEST_F(FauxXdgEmail, ArgumentsEtDestinataires) {
    // Addresses are split at ";", trimmed, and joined with commas behind one mailto: prefix, which
    // also keeps an address starting with "-" from being read as an option. Inside an address, ","
    // becomes %2C and "?" becomes %3F, because in a mailto: link they would separate addresses or
    // start header fields; "=" and "+" are encoded too, while "@" stays.
    const struct {
        const char* cas;
        QString destinataires;
        QString adresse; // last argument, empty for none
    } cas[] = {
        {"morceau vide et ; final", QStringLiteral("a@x.fr;; b@y.fr;"),
         QStringLiteral("mailto:a@x.fr,b@y.fr")},
        {"adresse commençant par -", QStringLiteral(" -oProxyCommand=x@y.fr ;c+d@z.fr"),
         QStringLiteral("mailto:-oProxyCommand%3Dx@y.fr,c%2Bd@z.fr")},
        {"adresse avec virgule et ?", QStringLiteral("a,b?cc=e@f.fr"),
         QStringLiteral("mailto:a%2Cb%3Fcc%3De@f.fr")},
        {"sans destinataire", QStringLiteral(" ; "), QString()},
    };
    // Quotes, backslashes, the tab and the CR LF pair must arrive unchanged, which fails if the
    // arguments are joined into one command line without exact quoting.
    const QString sujet = QStringLiteral("Devis \"2024\" \\\\serveur\\ é");
    const QString corps = QStringLiteral("ligne 1\r\nligne 2\t\"fin\\\\");
    const QString piece = dossier.fichier(QStringLiteral("-rf dossier/a b.pdf"));
    for (const auto& c : cas) {
        ASSERT_TRUE(EnvoyerMailMAPI(c.destinataires, sujet, corps, piece)) << c.cas;
        QStringList attendu{QStringLiteral("--utf8"),
                            QStringLiteral("--subject"),
                            sujet,
                            QStringLiteral("--body"),
                            corps,
                            QStringLiteral("--attach"),
                            piece};
        // Without a recipient the mail is still sent, and the address argument is left out rather
        // than passed as a bare mailto:.
        if (!c.adresse.isEmpty())
            attendu << c.adresse;
        EXPECT_EQ(arguments(), attendu) << c.cas;
    }
}

TEST_F(FauxXdgEmail, SansSujetNiCorpsNiPieceJointe) {
    ASSERT_TRUE(EnvoyerMailMAPI(QStringLiteral("a@x.fr"), QString(), QString(), QString()));
    // Empty texts drop their option as well as its value; no empty argument is passed.
    EXPECT_EQ(arguments(), (QStringList{QStringLiteral("--utf8"), QStringLiteral("mailto:a@x.fr")}));
}

TEST_F(FauxXdgEmail, ProgrammeQuiEchoueOuAbsent) {
    qputenv("FAUX_XDG_CODE", "3");
    EXPECT_FALSE(EnvoyerMailMAPI(QStringLiteral("a@x.fr"), QStringLiteral("S"), QString(), QString()));
    // Tells a program that ran and exited with 3 from one that never started; both make the call
    // return false.
    EXPECT_FALSE(arguments().isEmpty()); // it ran
    qputenv("FAUX_XDG_CODE", "0");
    // Removing the last two characters turns the path ending in "vide/x" into the folder "vide".
    // PATH then holds only that folder, so neither the fake nor an installed xdg-email is found.
    qputenv("PATH", QFile::encodeName(dossier.fichier(QStringLiteral("vide/x"))).chopped(2));
    // The earlier run left its arguments here; without this, the last check would read them.
    QFile::remove(sortie);
    EXPECT_FALSE(EnvoyerMailMAPI(QStringLiteral("a@x.fr"), QStringLiteral("S"), QString(), QString()));
    EXPECT_TRUE(arguments().isEmpty());
}

// The recording double sees what remains after the limits and filters are applied, so these rules
// hold for a provider set through DefinirMessagerie and not just for xdg-email.
TEST(Messagerie, LesReglesSAppliquentAvantLeFournisseur) {
    auto double_ = std::make_shared<TMessagerieEnregistreuse>();
    DefinirMessagerie(double_);
    QStringList destinataires;
    for (int i = 0; i < 300; ++i)
        destinataires << QStringLiteral("d%1@x.fr").arg(i);
    EXPECT_TRUE(
        EnvoyerMailMAPIListe(destinataires.join(u';'), QStringLiteral("S"), QStringLiteral("C"),
                             {QStringLiteral("a.pdf"), QStringLiteral("  "), QStringLiteral("b.pdf")}));
    // Fatal, because Envois[0] is read next.
    ASSERT_EQ(double_->Envois.size(), 1);
    // Of the 300 addresses, d0 to d254 are kept in order. The blank attachment name is dropped
    // below.
    EXPECT_EQ(double_->Envois[0].Destinataires, destinataires.mid(0, 255));
    EXPECT_EQ(double_->Envois[0].PiecesJointes,
              (QStringList{QStringLiteral("a.pdf"), QStringLiteral("b.pdf")}));
    EXPECT_EQ(double_->Envois[0].Sujet, QStringLiteral("S"));
    EXPECT_EQ(double_->Envois[0].Corps, QStringLiteral("C"));

    // The provider's refusal must come back to the caller as false, and the attempt is still
    // recorded, with empty lists for empty texts.
    double_->Reponses = {false};
    EXPECT_FALSE(EnvoyerMailMAPI(QString(), QString(), QString(), QString()));
    EXPECT_TRUE(double_->Envois.last().Destinataires.isEmpty());
    EXPECT_TRUE(double_->Envois.last().PiecesJointes.isEmpty());
    double_->Erreur = QStringLiteral("client de messagerie en panne");
    EXPECT_FALSE(EnvoyerMailMAPI(QStringLiteral("a@x.fr"), QString(), QString(), QString())); // never raises
    // The attempt that ended in an error is recorded too: one accepted, one refused, one in error.
    EXPECT_EQ(double_->Envois.size(), 3);
    // The provider is shared by the whole process; left in place, it would receive the mail of
    // later tests.
    DefinirMessagerie(nullptr);
}

} // namespace
