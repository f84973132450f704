/*
 * Checks that AES-encrypted texts come back intact and that altered ones are refused, then pins
 * the exact text forms of the password scrambler. The AES tests go through Encrypter and
 * Decrypter, which report failure by throwing ECryptage with a fixed opening to the message. The
 * password tests compare literal results, worked out by hand, before trying round trips over
 * several keys. Both password forms are told apart by their first character, "#" for the standard
 * one and "$" for the administrator one. The default password key is shared state that outlives a
 * test, so the test that changes it puts it back.
 */
#include "foundation/texte/U_Cryptage.h"

#include <QtCore/QByteArray>
#include <QtCore/QSet>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

const QString kCle = QStringLiteral("@QX_Vemlor_#5830");

TEST(CryptageAES, AllerRetourDeTextesVariesSousPlusieursCles) {
    // Covers the empty text, a single character, accents and quotes, and a text of over 5000
    // characters ending outside the Latin alphabet. A null and an empty QString compare equal, so
    // either may come back for the first one.
    const QString textes[] = {
        QString(),
        QStringLiteral("a"),
        QStringLiteral("SELECT * FROM ECRITURE WHERE LIBELLE = \"Café € œ\""),
        QString(5000, u'x') + QStringLiteral("Fin 日本"),
    };
    for (const QString& cle : {kCle, QStringLiteral("QWE_PLXM_ORNTSV"), QStringLiteral("k")}) {
        for (const QString& texte : textes) {
            const QString chiffre = CryptageAES::Encrypter(cle, texte);
            // One line of plain characters, fit for a JSON string or a line of a text file.
            EXPECT_TRUE(chiffre.startsWith(u"ZA1:"));
            for (const QChar c : chiffre)
                EXPECT_TRUE(c.unicode() > 0x20 && c.unicode() < 0x7F && c != u'"' && c != u'\\')
                    << int(c.unicode());
            EXPECT_EQ(CryptageAES::Decrypter(cle, chiffre), texte);
        }
    }
}

TEST(CryptageAES, AppelsSimultanes) {
    // The remote data service enciphers from the user's thread and from its sending thread.
    std::atomic<int> echecs{0};
    // Four threads do 200 round trips each, 800 in all, on the same key.
    std::vector<std::thread> fils;
    for (int f = 0; f < 4; ++f)
        fils.emplace_back([f, &echecs] {
            for (int i = 0; i < 200; ++i) {
                const QString texte = QStringLiteral("requête %1-%2").arg(f).arg(i);
                // The threads only count mismatches and the verdict comes after the joins. An
                // ECryptage thrown here would not be caught and would end the whole program.
                if (CryptageAES::Decrypter(kCle, CryptageAES::Encrypter(kCle, texte)) != texte)
                    ++echecs;
            }
        });
    // The joins must come before the count is read and before echecs, captured by reference, goes
    // out of scope.
    for (std::thread& t : fils)
        t.join();
    EXPECT_EQ(echecs.load(), 0);
}

TEST(CryptageAES, UnMemeTexteDonneDesChiffresDifferents) {
    // A set drops duplicates, so a size of 5 proves that no two results were equal.
    QSet<QString> chiffres;
    for (int i = 0; i < 5; ++i)
        chiffres.insert(CryptageAES::Encrypter(kCle, QStringLiteral("DB_COMPTA")));
    EXPECT_EQ(chiffres.size(), 5);
}

// Passes only if decryption throws ECryptage with the expected opening. ADD_FAILURE records the
// failure without throwing, so the catch below does not swallow it, and an exception of another
// type escapes and fails the calling test.
void attendreErreurDecryptage(const QString& cle, const QString& texte) {
    try {
        CryptageAES::Decrypter(cle, texte);
        ADD_FAILURE() << "no error for " << texte.toStdString();
    } catch (const ECryptage& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Erreur de décryptage AES !\r\n"))) << e.what();
    }
}

TEST(CryptageAES, TexteAltereOuMauvaiseCleRefuses) {
    const QString chiffre = CryptageAES::Encrypter(kCle, QStringLiteral("Montant 1 234,56"));
    // The four characters skipped are the "ZA1:" prefix; the rest is Base64.
    const QByteArray brut = QByteArray::fromBase64(chiffre.mid(4).toLatin1());
    // Every byte of nonce, cipher text and tag is covered by the authentication.
    for (qsizetype i = 0; i < brut.size(); ++i) {
        QByteArray altere = brut;
        // Flipping the lowest bit is the smallest possible change to a byte, and the other bytes
        // stay as they were.
        altere[i] = static_cast<char>(altere[i] ^ 0x01);
        attendreErreurDecryptage(kCle, u"ZA1:" + QString::fromLatin1(altere.toBase64()));
    }
    attendreErreurDecryptage(QStringLiteral("@QX_Vemlor_#5831"), chiffre);
    // Four characters are one whole Base64 group, so what remains is still well-formed and the
    // refusal must come from the missing bytes.
    attendreErreurDecryptage(kCle, chiffre.left(chiffre.size() - 4));
    // The content is untouched here: the prefix alone must cause the refusal.
    attendreErreurDecryptage(kCle, QStringLiteral("ZA2:") + chiffre.mid(4));
    attendreErreurDecryptage(kCle, QStringLiteral("pas un texte chiffré"));
    attendreErreurDecryptage(kCle, QStringLiteral("ZA1:!!!!"));
    attendreErreurDecryptage(QString(), chiffre);
}

TEST(CryptageAES, CleVideRefuseeAuChiffrement) {
    try {
        CryptageAES::Encrypter(QString(), QStringLiteral("x"));
        ADD_FAILURE();
    } catch (const ECryptage& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Erreur de cryptage AES !\r\n")));
    }
}

// ---------------------------------------------------------------------------------------------

TEST(MotDePasse, FormesConnues) {
    // "A" = 0x41, key 0x4B: 0x41 ^ 0x4B = 0x0A; administrator key 0x4B >> 1 = 0x25: 0x41 ^ 0x25 = 0x64.
    EXPECT_EQ(CrypterMotDePasse(QStringLiteral("A"), 0x4B), QStringLiteral("#0A"));
    EXPECT_EQ(CrypterMotDePasse(QStringLiteral("A"), 0x4B, true), QStringLiteral("$64"));
    // Characters are scrambled as their Windows-1252 bytes: "é" = 0xE9, "€" = 0x80.
    EXPECT_EQ(CrypterMotDePasse(QStringLiteral("é€"), 0x4B), QStringLiteral("#A2CB"));
    // An empty password leaves the prefix alone in the standard form, but the administrator form
    // checked next is 29 characters long, "$" and 28 more, and still decodes to an empty text.
    EXPECT_EQ(CrypterMotDePasse(QString(), 0x4B), QStringLiteral("#"));
    EXPECT_EQ(DecrypterMotDePasse(QStringLiteral("#"), 0x4B), QString());
    const QString adminVide = CrypterMotDePasse(QString(), 200, true);
    EXPECT_EQ(adminVide.size(), 29);
    EXPECT_TRUE(adminVide.startsWith(u'$'));
    EXPECT_EQ(DecrypterMotDePasse(adminVide, 200), QString());
}

TEST(MotDePasse, AllerRetour) {
    const QString motsDePasse[] = {QStringLiteral("secret"), QStringLiteral("Mot de passe é€ œ ÿ"),
                                   QStringLiteral("PWZ_KOLEB_NIRA_"), QStringLiteral("#commence par dièse")};
    // Keys 0 and 1 are edge cases: 1 >> 1 is 0, so the administrator form then XORs with zero and
    // the digits are the plain bytes. 255 is the largest key an unsigned char holds.
    for (const int cle : {0, 1, int('K'), int('Z'), 200, 255}) {
        for (const QString& mdp : motsDePasse) {
            for (const bool admin : {false, true}) {
                const QString brouille = CrypterMotDePasse(mdp, static_cast<unsigned char>(cle), admin);
                EXPECT_EQ(brouille.at(0), admin ? u'$' : u'#');
                // One prefix character, then two digits per Windows-1252 byte: "secret" gives 1 +
                // 2 * 6 = 13.
                EXPECT_EQ(brouille.size(), 1 + 2 * mdp.size());
                // The form is read from the prefix without being told.
                EXPECT_EQ(DecrypterMotDePasse(brouille, static_cast<unsigned char>(cle)), mdp)
                    << cle << ' ' << admin << ' ' << mdp.toStdString();
            }
        }
    }
}

TEST(MotDePasse, CleAdministrateurDivisee) {
    // Halving drops the lowest bit: 200 >> 1 and 201 >> 1 are both 100, so the two keys give one
    // administrator form, while the standard form uses the whole key.
    EXPECT_EQ(CrypterMotDePasse(QStringLiteral("Admin"), 200, true),
              CrypterMotDePasse(QStringLiteral("Admin"), 201, true));
    EXPECT_NE(CrypterMotDePasse(QStringLiteral("Admin"), 200),
              CrypterMotDePasse(QStringLiteral("Admin"), 201));
}

TEST(MotDePasse, TextesSansLaFormeAttendueInchanges) {
    EXPECT_EQ(DecrypterMotDePasse(QStringLiteral("enclair"), 'K'), QStringLiteral("enclair"));
    EXPECT_EQ(DecrypterMotDePasse(QString(), 'K'), QString());
    // The flag states which form is expected; a text with the other prefix is handed back as it
    // stands rather than decoded with the wrong key.
    EXPECT_EQ(DecoderChaineMotDePasse(QStringLiteral("#0A"), 0x4B, true), QStringLiteral("#0A"));
    EXPECT_EQ(DecoderChaineMotDePasse(QStringLiteral("$64"), 0x4B, false), QStringLiteral("$64"));
    EXPECT_EQ(DecoderChaineMotDePasse(QStringLiteral("$64"), 0x4B, true), QStringLiteral("A"));
    // An odd trailing digit is ignored.
    EXPECT_EQ(DecrypterMotDePasse(QStringLiteral("#0A4"), 0x4B), QStringLiteral("A"));
}

TEST(MotDePasse, HexaVersEntier) {
    EXPECT_EQ(HexaVersEntier(QString()), 0);
    EXPECT_EQ(HexaVersEntier(QStringLiteral("0A")), 10);
    EXPECT_EQ(HexaVersEntier(QStringLiteral("FF")), 255);
    // 1 * 256 + 15 * 16 + 4 = 500.
    EXPECT_EQ(HexaVersEntier(QStringLiteral("1F4")), 500);
    // Lower-case letters are not hexadecimal digits here: "a" counts 97 - 65 + 10 = 42.
    EXPECT_EQ(HexaVersEntier(QStringLiteral("a")), 42);
}

TEST(MotDePasse, CleParDefautReglable) {
    EXPECT_EQ(CleMotDePasse(), static_cast<unsigned char>('K'));
    DefinirCleMotDePasse('Q');
    EXPECT_EQ(CleMotDePasse(), static_cast<unsigned char>('Q'));
    // Without this, a second run of the test in the same process would fail on its first
    // expectation.
    DefinirCleMotDePasse('K');
}

} // namespace
