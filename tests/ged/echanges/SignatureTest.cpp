/*
 * Seals a document through a fake client program and checks what reaches that client, what stays
 * on disk and which errors come back. The fixture writes the registry key that the code under test
 * reads, then calls ClientSignatureInstalle(), which must succeed before any sealing. FAUX_SORTIE
 * and FAUX_CODE steer the fake client through the environment: where its traces go and which exit
 * code it returns. Each test then alters one of these inputs and compares the traces, the
 * exception or the next session number.
 */
#include "FauxProgrammes.h"
#include "foundation/texte/U_Cryptage.h"
#include "ged/U_SignVantor.h"
#include "platform/Registre.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

namespace {

const QString kCle = QStringLiteral("SOFTWARE\\ZuvOrdane\\ZuvSignVantor");

// The sealing client installed in "client/" of a temporary folder and named by the registry; the
// file to seal is "pdf/doc.pdf".
class Signature : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the folder part is wanted: "client/x" names a file that is never created, and
        // path() drops the "x".
        client = QFileInfo(dossier.fichier(QStringLiteral("client/x"))).path();
        QDir().mkpath(client);
        test::installerFauxClientSignature(client + QStringLiteral("/ZuvSignVantorClt.exe"));
        document = dossier.ecrire(QStringLiteral("pdf/doc.pdf"), "%PDF");
        mdp = dossier.fichier(QStringLiteral("pdf/MdpDoc.ini"));
        sortie = dossier.fichier(QStringLiteral("sortie"));
        qputenv("FAUX_SORTIE", QFile::encodeName(sortie));
        // 2 is the exit code that counts as success, so tests that do not touch it get a
        // successful sealing.
        qputenv("FAUX_CODE", "2");
        Registre(HKEY_CURRENT_USER)
            .ecrireValeurs(kCle, {TValeurRegistre::chaine(QStringLiteral("RepInstall"), client),
                                  TValeurRegistre::chaine(QStringLiteral("Session"), QStringLiteral("41"))});
        ASSERT_TRUE(ClientSignatureInstalle());
    }
    void TearDown() override {
        Registre(HKEY_CURRENT_USER).supprimerCle(QStringLiteral("SOFTWARE\\ZuvOrdane"));
        // Called again once the key is gone, so that the folder found by this test is not carried
        // into the next one.
        ClientSignatureInstalle();
        qunsetenv("FAUX_SORTIE");
        qunsetenv("FAUX_CODE");
    }
    static void session(const TValeurRegistre& v) { Registre(HKEY_CURRENT_USER).ecrireValeur(kCle, v); }

    test::DossierTemporaire dossier;
    QString client, document, mdp, sortie;
};

// The next number is the stored one plus one, and anything unusable restarts at 1: text that is
// not a number, an empty string, or 2147483647, where adding one would overflow an int. A registry
// integer is read as well as a string, so 7 gives 8.
TEST_F(Signature, SessionSuivante) {
    struct Cas {
        TValeurRegistre valeur;
        int attendu;
    };
    const Cas cas[] = {
        {TValeurRegistre::chaine(QStringLiteral("Session"), QStringLiteral("41")), 42},
        {TValeurRegistre::chaine(QStringLiteral("Session"), QStringLiteral("0")), 1},
        {TValeurRegistre::chaine(QStringLiteral("Session"), QStringLiteral("quarante")), 1},
        {TValeurRegistre::chaine(QStringLiteral("Session"), QString()), 1},
        {TValeurRegistre::chaine(QStringLiteral("Session"), QStringLiteral("2147483647")), 1},
        {TValeurRegistre::entier(QStringLiteral("Session"), 7), 8},
    };
    for (const Cas& c : cas) {
        session(c.valeur);
        EXPECT_EQ(NumeroSessionSignature(), c.attendu);
    }
    // First the value alone is missing, then the whole key; both must give 1.
    Registre(HKEY_CURRENT_USER).supprimerValeur(kCle, QStringLiteral("Session"));
    EXPECT_EQ(NumeroSessionSignature(), 1);
    Registre(HKEY_CURRENT_USER).supprimerCle(kCle);
    EXPECT_EQ(NumeroSessionSignature(), 1);
    EXPECT_FALSE(Registre(HKEY_CURRENT_USER).cleExiste(kCle)); // nothing written back
}

// Two ways of not being installed: the key is there with an empty folder, then there is no key at
// all.
TEST_F(Signature, ClientInstalle) {
    Registre(HKEY_CURRENT_USER)
        .ecrireValeur(kCle, TValeurRegistre::chaine(QStringLiteral("RepInstall"), QString()));
    EXPECT_FALSE(ClientSignatureInstalle());
    Registre(HKEY_CURRENT_USER).supprimerCle(kCle);
    EXPECT_FALSE(ClientSignatureInstalle());
    // No folder kept: sealing fails without starting anything.
    EXPECT_THROW(CertifierDocument(document, QStringLiteral("x"), QString()), EGestionZuvSignVantor);
    EXPECT_TRUE(test::vuParFaux(sortie).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(mdp));
}

// The command line, the password chosen and written scrambled beside the file, the parameter
// file's mode while the client runs and its removal after.
TEST_F(Signature, CertificationReussie) {
    struct Cas {
        const char* motDePasse;
        const char* defaut;
        const char* utilise;
    };
    const Cas cas[] = {
        {"Doc1", "Defaut", "Doc1"}, {"", "Defaut", "Defaut"}, {"", "", ""}, {"Doc1", "", "Doc1"}};
    for (const Cas& c : cas) {
        // Removes the copy left by the previous round, so that a client that wrote nothing cannot
        // pass on old content.
        QFile::remove(sortie + QStringLiteral(".mdp"));
        EXPECT_TRUE(
            CertifierDocument(document, QString::fromUtf8(c.motDePasse), QString::fromUtf8(c.defaut)));
        const QStringList vu = test::vuParFaux(sortie);
        // The first entry is skipped and the rest compared in order. The session is 42 in all four
        // rounds, because the registry still holds 41: sealing does not store the number it used.
        EXPECT_EQ(vu.mid(1), (QStringList{QStringLiteral("-CHEMIN_REP=") + document,
                                          QStringLiteral("-SESSION=42"), QStringLiteral("-FORCE_CERTIF=1")}));
        const QByteArray ini = test::lireFichier(sortie + QStringLiteral(".mdp"));
        ASSERT_TRUE(ini.startsWith("[MDPDOC]\r\nDOC_doc.pdf=#")) << ini.constData();
        ASSERT_TRUE(ini.endsWith("\r\n"));
        EXPECT_EQ(ini.count('\n'), 2);
        // The header with its line end takes 10 characters and "DOC_doc.pdf=" 12 more, so position
        // 22 is the "#", which is kept as part of the scrambled text; chopped(2) drops the final
        // CR LF.
        const QString brouille = QString::fromLatin1(ini.mid(22).chopped(2));
        EXPECT_EQ(DecrypterMotDePasse(brouille, CleMotDePasse()), QString::fromUtf8(c.utilise))
            << c.motDePasse;
        EXPECT_FALSE(ini.contains("Doc1") || ini.contains("Defaut"));
        // Read and write for the owner alone, as the file holds a password.
        EXPECT_EQ(test::lireFichier(sortie + QStringLiteral(".mode")), "600\n");
        EXPECT_FALSE(QFileInfo::exists(mdp));
    }
}

// Any exit code but 2, or a client that does not start: the error names the file only, and the
// parameter file is gone.
TEST_F(Signature, EchecsDeLaCertification) {
    const QString attendu =
        QStringLiteral("ZuvSignVantor : erreur lors de la procédure de certification du fichier \"doc.pdf\"");
    for (const char* code : {"0", "1", "3"}) {
        qputenv("FAUX_CODE", code);
        try {
            CertifierDocument(document, QStringLiteral("x"), QString());
            ADD_FAILURE() << code;
        } catch (const EGestionZuvSignVantor& e) {
            EXPECT_EQ(e.Message(), attendu) << code;
        }
        EXPECT_FALSE(QFileInfo::exists(mdp)) << code;
    }
    // The folder is still the one found in SetUp, so the call gets as far as starting the program
    // and fails there.
    QFile::remove(client + QStringLiteral("/ZuvSignVantorClt.exe"));
    try {
        CertifierDocument(document, QStringLiteral("x"), QString());
        ADD_FAILURE();
    } catch (const EGestionZuvSignVantor& e) {
        EXPECT_EQ(e.Message(), attendu);
    }
    EXPECT_FALSE(QFileInfo::exists(mdp));
}

// A "MdpDoc.ini" left as a link elsewhere is replaced, never followed.
TEST_F(Signature, LienRemplace) {
    // The target's content must survive, while the client still receives a real parameter file
    // under the usual name.
    const QString cible = dossier.ecrire(QStringLiteral("ailleurs.txt"), "intact");
    ASSERT_TRUE(QFile::link(cible, mdp));
    EXPECT_TRUE(CertifierDocument(document, QStringLiteral("x"), QString()));
    EXPECT_EQ(test::lireFichier(cible), "intact");
    EXPECT_TRUE(test::lireFichier(sortie + QStringLiteral(".mdp")).startsWith("[MDPDOC]"));
}

} // namespace
