// Enciphering of texts with AES, and the scrambled text form of stored passwords.
#pragma once
#include "platform/Exception.h"

#include <QtCore/QString>

// Failure of CryptageAES: "Erreur de cryptage AES !" or "Erreur de décryptage AES !", a line
// break and the reason.
class ECryptage : public Exception {
public:
    using Exception::Exception;
};

// AES-256-GCM enciphering of texts under a key text.
//
// Cipher text form (one line, safe inside JSON strings and text files):
//   "ZA1:" + Base64(nonce[12] + cipher[n] + tag[16])
// - the plain text is enciphered as its UTF-8 bytes;
// - the 256-bit key is HKDF-SHA-256 of the key text's UTF-8 bytes (salt "Ombrisel CryptageAES",
//   info "ZA1"), so any non-empty key text serves;
// - the nonce is random for each call, so the same text gives a different cipher text each time;
// - the tag authenticates the nonce, the cipher and the "ZA1:" prefix: a cipher text that was
//   altered, or deciphered under another key, is refused.
// Texts enciphered by the product line's former native library are not readable with this form.
// Thread-safe: each call has its own OpenSSL context.
class CryptageAES {
public:
    CryptageAES() = delete;
    // Raises ECryptage "Erreur de cryptage AES !" (empty key, OpenSSL failure).
    static QString Encrypter(const QString& cle, const QString& chaine);
    // Raises ECryptage "Erreur de décryptage AES !" (empty key, malformed or altered cipher text,
    // wrong key).
    static QString Decrypter(const QString& cle, const QString& chaine);
};

// ---------------------------------------------------------------------------------------------
// Scrambled passwords.
//
// This is obfuscation, not encryption: the one-byte key is fixed and the form is trivially
// reversed. It is kept because stored collaborator, dossier and administrator passwords are
// written in it. Form: "#" (ordinary) or "$" (administrator) followed by two upper-case hexadecimal
// digits per Windows-1252 byte of the password, each byte combined by exclusive or with the key
// (the key shifted right by one bit in the administrator form). An empty administrator password
// is written as the scrambled text of "PWZ_KOLEB_NIRA", which reads back as empty.

// The library's one-letter key of stored passwords: a setting whose default is the character
// code of "K".
unsigned char CleMotDePasse();
void DefinirCleMotDePasse(unsigned char cle);

QString CrypterMotDePasse(const QString& motDePasse, unsigned char cle, bool admin = false);
QString CrypterChaineMotDePasse(const QString& motDePasse, unsigned char cle, bool admin);
// The password of a scrambled text; the form is read from the first character ("$" is the
// administrator form). A text with neither prefix comes back unchanged (a password stored in clear).
QString DecrypterMotDePasse(const QString& texte, unsigned char cle);
QString DecrypterChaineMotDePasse(const QString& texte, unsigned char cle);
// The decoding itself, with the form given by the caller: a text without that form's prefix comes
// back unchanged.
QString DecoderChaineMotDePasse(const QString& texte, unsigned char cle, bool admin);
// Value of an upper-case hexadecimal text (each character other than "0"-"9" counts its code
// minus that of "A" plus 10; the arithmetic wraps on 32 bits). An empty text gives 0.
int HexaVersEntier(const QString& texte);
