/*
 * Turns texts into a storable form and back in two independent ways. The AES half derives a key
 * from the key text, seals the text with AES-256-GCM and packs the result into one line; failures
 * inside it travel as a private exception that the two public methods turn into ECryptage. The
 * password half combines each Windows-1252 byte with a one-byte key and writes it in hexadecimal
 * behind a prefix that tells the form. The configured key byte is kept in an atomic, but the
 * password functions work on the key they are given and do not read it.
 */
#include "foundation/texte/U_Cryptage.h"

#include "platform/CodePages.h"

#include <QtCore/QByteArray>
#include <atomic>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

// ---------------------------------------------------------------------------------------------
// AES-256-GCM

namespace {

constexpr char kPrefixe[] = "ZA1:";
constexpr int kTailleNonce = 12;
constexpr int kTailleTag = 16;
constexpr int kTailleCle = 32;

// Carries a reason from any step to Encrypter or Decrypter. It does not derive from Exception, so
// a new entry point into the AES code must catch it too.
struct ErreurInterne {
    QString raison;
};

[[noreturn]] void echouer(const QString& raison) {
    throw ErreurInterne{raison};
}

// Turns a key text of any non-zero length into the 32 bytes AES-256 needs. The salt and info
// strings are part of the stored form: changing either gives another key, and texts enciphered
// before would then be refused.
QByteArray deriverCle(const QString& cle) {
    if (cle.isEmpty())
        echouer(QStringLiteral("La clé est vide."));
    const QByteArray ikm = cle.toUtf8();
    static const char sel[] = "Ombrisel CryptageAES";
    static const char info[] = "ZA1";
    QByteArray sortie(kTailleCle, '\0');
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr), &EVP_PKEY_CTX_free);
    // Goes in as the room available and comes back as the number of bytes written, hence the
    // comparison after the call.
    std::size_t taille = kTailleCle;
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) <= 0 ||
        EVP_PKEY_CTX_set1_hkdf_salt(ctx.get(), reinterpret_cast<const unsigned char*>(sel), sizeof sel - 1) <=
            0 ||
        EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), reinterpret_cast<const unsigned char*>(ikm.constData()),
                                   static_cast<int>(ikm.size())) <= 0 ||
        EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), reinterpret_cast<const unsigned char*>(info),
                                    sizeof info - 1) <= 0 ||
        EVP_PKEY_derive(ctx.get(), reinterpret_cast<unsigned char*>(sortie.data()), &taille) <= 0 ||
        taille != kTailleCle)
        echouer(QStringLiteral("La dérivation de la clé a échoué."));
    return sortie;
}

using ContexteCipher = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* octets(const QByteArray& b) {
    return reinterpret_cast<const unsigned char*>(b.constData());
}
unsigned char* octets(QByteArray& b) {
    return reinterpret_cast<unsigned char*>(b.data());
}

// For n UTF-8 bytes the result holds 12 + n + 16 bytes before Base64. Five bytes of text give 33,
// which become 44 Base64 characters and 48 with the prefix.
QString chiffrer(const QString& cle, const QString& chaine) {
    const QByteArray cleAes = deriverCle(cle);
    const QByteArray clair = chaine.toUtf8();
    QByteArray nonce(kTailleNonce, '\0');
    // GCM must not see the same nonce twice under one key, so a failed generator stops the call
    // instead of leaving the zero-filled nonce in use.
    if (RAND_bytes(octets(nonce), kTailleNonce) != 1)
        echouer(QStringLiteral("Le générateur aléatoire n'a pas répondu."));
    QByteArray chiffre(clair.size(), '\0');
    QByteArray tag(kTailleTag, '\0');
    ContexteCipher ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int n = 0;
    int fin = 0;
    // The order matters to OpenSSL: cipher first without key, then the nonce length, then key and
    // nonce, then the prefix as authenticated data (null output), then the text. The second update
    // overwrites the count left by the prefix, so n is the offset for the final step, and the tag
    // exists only after that step.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kTailleNonce, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, octets(cleAes), octets(nonce)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(kPrefixe),
                          sizeof kPrefixe - 1) != 1 ||
        EVP_EncryptUpdate(ctx.get(), octets(chiffre), &n, octets(clair), static_cast<int>(clair.size())) !=
            1 ||
        EVP_EncryptFinal_ex(ctx.get(), octets(chiffre) + n, &fin) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTailleTag, tag.data()) != 1)
        echouer(QStringLiteral("Le chiffrement a échoué."));
    return QString::fromLatin1(kPrefixe) + QString::fromLatin1(QByteArray(nonce + chiffre + tag).toBase64());
}

QString dechiffrer(const QString& cle, const QString& chaine) {
    const QByteArray cleAes = deriverCle(cle);
    const QString texte = chaine.trimmed();
    const QString prefixe = QString::fromLatin1(kPrefixe);
    if (!texte.startsWith(prefixe))
        echouer(QStringLiteral("Le texte n'est pas un texte chiffré reconnu."));
    const auto decodage = QByteArray::fromBase64Encoding(texte.mid(prefixe.size()).toLatin1(),
                                                         QByteArray::AbortOnBase64DecodingErrors);
    // 28 bytes is the nonce and tag of an empty text. Below that the cuts that follow would
    // overlap and the middle length would be negative.
    if (!decodage || decodage.decoded.size() < kTailleNonce + kTailleTag)
        echouer(QStringLiteral("Le texte n'est pas un texte chiffré reconnu."));
    const QByteArray& tout = decodage.decoded;
    const QByteArray nonce = tout.left(kTailleNonce);
    const QByteArray chiffre = tout.mid(kTailleNonce, tout.size() - kTailleNonce - kTailleTag);
    QByteArray tag = tout.right(kTailleTag);
    QByteArray clair(chiffre.size(), '\0');
    ContexteCipher ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int n = 0;
    int fin = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kTailleNonce, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, octets(cleAes), octets(nonce)) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(kPrefixe),
                          sizeof kPrefixe - 1) != 1 ||
        EVP_DecryptUpdate(ctx.get(), octets(clair), &n, octets(chiffre), static_cast<int>(chiffre.size())) !=
            1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTailleTag, tag.data()) != 1)
        echouer(QStringLiteral("Le déchiffrement a échoué."));
    // The tag is compared here, so the bytes already written to clair must not be used before this
    // step succeeds. A wrong key also shows only at this point, which is why one message covers
    // both cases.
    if (EVP_DecryptFinal_ex(ctx.get(), octets(clair) + n, &fin) != 1)
        echouer(QStringLiteral("Le texte chiffré a été altéré ou la clé est incorrecte."));
    return QString::fromUtf8(clair);
}

} // namespace

QString CryptageAES::Encrypter(const QString& cle, const QString& chaine) {
    try {
        return chiffrer(cle, chaine);
    } catch (const ErreurInterne& e) {
        throw ECryptage(QStringLiteral("Erreur de cryptage AES !\r\n") + e.raison);
    }
}

QString CryptageAES::Decrypter(const QString& cle, const QString& chaine) {
    try {
        return dechiffrer(cle, chaine);
    } catch (const ErreurInterne& e) {
        throw ECryptage(QStringLiteral("Erreur de décryptage AES !\r\n") + e.raison);
    }
}

// ---------------------------------------------------------------------------------------------
// Scrambled passwords (obfuscation kept for the stored data, see the header).

namespace {

// Atomic so that DefinirCleMotDePasse can run while other threads read the key. Texts already
// scrambled are not converted when it changes: they read back only with the key they were written
// with.
std::atomic<unsigned char> cleMotDePasse{static_cast<unsigned char>('K')};

const QString& motDePasseAdminVide() {
    static const QString texte = QStringLiteral("PWZ_KOLEB_NIRA");
    return texte;
}

} // namespace

unsigned char CleMotDePasse() {
    return cleMotDePasse.load();
}
void DefinirCleMotDePasse(unsigned char cle) {
    cleMotDePasse.store(cle);
}

// With key 0x4B, "A" (0x41) becomes "#0A", since 0x41 xor 0x4B is 0x0A; in the administrator form
// the key is 0x25 and the result "$64". An empty ordinary password gives "#" alone.
QString CrypterChaineMotDePasse(const QString& motDePasse, unsigned char cle, bool admin) {
    QByteArray octetsClairs = UnicodeVersAnsi(motDePasse);
    QString resultat;
    unsigned char clef = cle;
    if (admin) {
        if (octetsClairs.isEmpty())
            octetsClairs = motDePasseAdminVide().toLatin1();
        resultat = QStringLiteral("$");
        clef = static_cast<unsigned char>(cle >> 1);
    } else {
        resultat = QStringLiteral("#");
    }
    static const char chiffres[] = "0123456789ABCDEF";
    resultat.reserve(1 + 2 * octetsClairs.size());
    for (const char c : octetsClairs) {
        const unsigned char v = static_cast<unsigned char>(c) ^ clef;
        resultat += QLatin1Char(chiffres[v >> 4]);
        resultat += QLatin1Char(chiffres[v & 0x0F]);
    }
    return resultat;
}

QString CrypterMotDePasse(const QString& motDePasse, unsigned char cle, bool admin) {
    return CrypterChaineMotDePasse(motDePasse, cle, admin);
}

int HexaVersEntier(const QString& texte) {
    quint32 valeur = 0;
    for (const QChar c : texte) {
        const quint32 chiffre = (c >= u'0' && c <= u'9') ? quint32(c.unicode() - u'0')
                                                         : quint32(c.unicode()) - quint32(u'A') + 10u;
        valeur = valeur * 16u + chiffre;
    }
    return static_cast<int>(valeur);
}

QString DecoderChaineMotDePasse(const QString& texte, unsigned char cle, bool admin) {
    if (!texte.startsWith(admin ? u'$' : u'#'))
        return texte;
    const unsigned char clef = admin ? static_cast<unsigned char>(cle >> 1) : cle;
    QByteArray octetsClairs;
    octetsClairs.reserve(texte.size() / 2);
    // Starts after the prefix and takes two digits at a time; an odd last digit is left out.
    // Applying the same exclusive or again restores the byte.
    for (qsizetype i = 1; i + 1 < texte.size(); i += 2)
        octetsClairs += static_cast<char>(static_cast<unsigned>(HexaVersEntier(texte.mid(i, 2))) ^ clef);
    const QString resultat = AnsiVersUnicode(octetsClairs);
    if (admin && resultat == motDePasseAdminVide())
        return QString();
    return resultat;
}

QString DecrypterChaineMotDePasse(const QString& texte, unsigned char cle) {
    return DecoderChaineMotDePasse(texte, cle, texte.startsWith(u'$'));
}

QString DecrypterMotDePasse(const QString& texte, unsigned char cle) {
    return DecrypterChaineMotDePasse(texte, cle);
}
