/*
 * Converts between Unicode text and length-prefixed Windows-1252 records, refusing what does not
 * fit in 255 bytes.
 */
#include "foundation/texte/U_ZuvWPChaine.h"

#include <cstring>

#include "platform/CodePages.h"

QString TShortString::texte() const {
    return AnsiVersUnicode(QByteArrayView(Octets.data(), Longueur));
}

EZuvWPTailleChaineException::EZuvWPTailleChaineException()
    : Exception(QStringLiteral("La chaine ne peut pas être convertie car elle dépasse les 255 caractères.")) {
}

void TZuvWPChaine::ConvertirEnShortString(const QString& Chaine, TShortString& Resultat) {
    if (Chaine.size() > 255)
        throw EZuvWPTailleChaineException();
    const QByteArray octets = UnicodeVersAnsi(Chaine);
    if (octets.size() > 255)
        throw EZuvWPTailleChaineException();
    // Reached only after both size checks, so a refused text leaves Resultat unchanged; the reset
    // zeroes the bytes beyond the new length.
    Resultat = TShortString();
    Resultat.Longueur = quint8(octets.size());
    std::memcpy(Resultat.Octets.data(), octets.constData(), size_t(octets.size()));
}
