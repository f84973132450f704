/*
 * Reads and builds the "GED;" and "PANIERE;" text references, classes account numbers by their
 * leading characters, turns entry error codes into French messages and prepares the -PASSCRYPTE
 * argument. The reference functions first check the prefix, then hand the remainder to one digit
 * reader shared by the UTF-16 and UTF-8 forms. The account tests look at the text alone and build
 * on one another. Nothing is kept between calls, so they can be made in any order.
 */
#include "foundation/texte/U_UtilsGestionGeneral.h"

#include <algorithm>
#include <limits>

#include "foundation/texte/U_Cryptage.h"

namespace {
// The semicolon is part of the prefix and the comparison is case-sensitive: "GED" or "ged;12" is
// not a reference.
const QString kPrefixeGED = QStringLiteral("GED;");
const QString kPrefixePaniere = QStringLiteral("PANIERE;");

// An optional "-" then decimal digits fitting 32 bits; -1 for anything else (a UTF-16 or UTF-8 view).
char16_t Unite(QStringView texte, qsizetype i) {
    return texte[i].unicode();
}
// Bytes of a multi-byte UTF-8 character are 128 or more, so none of them can pass for a digit.
char16_t Unite(QByteArrayView texte, qsizetype i) {
    return char16_t(uchar(texte[i]));
}

// Negative numbers come back as read ("-5" gives -5); blanks, a "+" or trailing characters make
// the whole text fail.
template <class Vue> qint64 LireNumero(Vue texte) {
    qsizetype i = 0;
    const bool negatif = !texte.isEmpty() && Unite(texte, 0) == u'-';
    if (negatif)
        ++i;
    // Catches both the empty text and a lone "-".
    if (i >= texte.size())
        return -1;
    qint64 v = 0;
    for (; i < texte.size(); ++i) {
        const char16_t c = Unite(texte, i);
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
        // Tested at each digit, so v cannot overflow 64 bits however long the text. The limit is
        // one above the 32-bit maximum to let 2147483648 through, which "-2147483648" needs.
        if (v > qint64(std::numeric_limits<qint32>::max()) + 1)
            return -1;
    }
    if (negatif)
        v = -v;
    // Once the sign is applied, only a positive 2147483648 is still out of range here.
    if (v > std::numeric_limits<qint32>::max())
        return -1;
    return v;
}
} // namespace

bool EstReferenceGED(const QString& Texte) {
    return Texte.startsWith(kPrefixeGED);
}

int NumeroReferenceGED(const QString& Texte) {
    if (!EstReferenceGED(Texte))
        return -1;
    // The narrowing loses nothing, as LireNumero stays within 32 bits.
    return int(LireNumero(QStringView(Texte).mid(kPrefixeGED.size())));
}

int NumeroReferenceGED(QByteArrayView Utf8) {
    if (!Utf8.startsWith("GED;"))
        return -1;
    // 4 is the length of "GED;" and must follow any change of the prefix; the test above
    // guarantees that many bytes.
    return int(LireNumero(Utf8.sliced(4)));
}

QString ReferenceGED(int Numero) {
    return kPrefixeGED + QString::number(Numero);
}

bool EstReferencePaniere(const QString& Texte) {
    return Texte.startsWith(kPrefixePaniere);
}

qint64 NumeroReferencePaniere(const QString& Texte) {
    if (!EstReferencePaniere(Texte))
        return -1;
    return LireNumero(QStringView(Texte).mid(kPrefixePaniere.size()));
}

// Only the text picked by Choix is examined; 0 covers an empty text as well as an ordinary one.
int TypeReferenceDocument(bool Choix, const QString& Texte1, const QString& Texte2) {
    const QString& texte = Choix ? Texte1 : Texte2;
    if (EstReferenceGED(texte))
        return 1;
    if (EstReferencePaniere(texte))
        return 2;
    return 0;
}

// Anything but a capital "C" or "F" in front gives "G", the empty text included.
QChar ObtenirTypeCompte(const QString& NumCompte) {
    if (!NumCompte.isEmpty() && (NumCompte[0] == u'C' || NumCompte[0] == u'F'))
        return NumCompte[0];
    return u'G';
}

bool EstCompteTiers(const QString& NumCompte) {
    return ObtenirTypeCompte(NumCompte) != u'G';
}

// Only the first character is checked, but a second must exist: "4" fails, "41" passes.
bool EstNumeroCompte(const QString& NumCompte) {
    if (NumCompte.size() <= 1)
        return false;
    const char16_t c = NumCompte[0].unicode();
    return (c >= '0' && c <= '9') || c == 'C' || c == 'F';
}

// Accepts "20" to "27" with whatever follows; "28" and "29" are left out.
bool EstCompteImmobilisation(const QString& NumCompte) {
    if (NumCompte.size() < 2 || NumCompte[0] != u'2')
        return false;
    const char16_t c = NumCompte[1].unicode();
    return c >= '0' && c <= '7';
}

bool EstCompte4886Ou4887(const QString& NumCompte) {
    return NumCompte.startsWith(QLatin1String("4886")) || NumCompte.startsWith(QLatin1String("4887"));
}

bool EstCompteImmoChargeProduit(const QString& NumCompte) {
    if (NumCompte.isEmpty())
        return false;
    return EstCompteImmobilisation(NumCompte) || NumCompte[0] == u'6' || NumCompte[0] == u'7' ||
           EstCompte4886Ou4887(NumCompte);
}

bool EstCodePositif(int Valeur) {
    return Valeur > 0;
}

// A Code of zero or less gives 0 whatever the account. With Code 3, "607" gives SiClasse6 and
// "401" gives SiAutre, while "9" or "0" in front gives 0.
quint8 ChoisirSelonClasseCompte(const QString& NumCompte, int Code, quint8 SiClasse6, quint8 SiClasse7,
                                quint8 SiAutre) {
    if (!EstCodePositif(Code) || NumCompte.isEmpty())
        return 0;
    switch (NumCompte[0].unicode()) {
    case u'6':
        return SiClasse6;
    case u'7':
        return SiClasse7;
    case u'1':
    case u'2':
    case u'3':
    case u'4':
    case u'5':
    case u'8':
    case u'C':
    case u'F':
        return SiAutre;
    default:
        return 0;
    }
}

bool CommencePar(const QString& Prefixe, const QString& Texte) {
    return Texte.startsWith(Prefixe);
}

QString TexteErreurEcriture(int Code) {
    static const char16_t* const textes[] = {
        u"Erreur lors de l'écriture sur disque !",
        u"Compte client dans un journal d'achat ! ",
        u"Compte fournisseur dans un journal de vente !",
        u"Journal d'achat avec crédit du compte fournisseur à 0 !",
        u"Journal de trésorerie avec crédit du compte client à 0 !",
        u"Journal de vente avec débit du compte client à 0 !",
        u"Journal de trésorerie avec débit du compte fournisseur à 0 !",
        u"Débit différent du crédit !",
        u"TVA supérieure au hors taxe !",
        u"La date du passage d'écriture ne peut pas être inférieure à la date de début d'exercice !",
        u"La date de l'écriture ne peut être inférieure à la date d'édition définitive !",
        u"Passage d'écriture supérieure à N+1 interdite !",
        u"Passage d'écriture en N+1 !",
        u"Date incorrecte !",
        u"L'écriture ne comporte aucune ligne !",
        u"Ecriture inexistante !",
        u"Saisie d'un collectif interdite !",
        u"Compte non créé !",
        u"Ecriture bloquée !",
        u"Journal bloqué !",
        u"Ecriture verrouillée !",
        u"Ecriture validée !",
        u"Compte supervisé mais collaborateur non superviseur!",
    };
    // Bit 7 is dropped before the lookup: 136 (0x88) becomes 8 and gives "Débit différent du
    // crédit !".
    const int code = Code & 0x7F;
    // Codes start at 1 and the table at 0; 23 is the table's length and must grow with it.
    if (code < 1 || code > 23)
        return QString();
    return QString::fromUtf16(textes[code - 1]);
}

namespace {
// "#" or "$" followed by pairs of upper-case hexadecimal digits.
bool EstFormeBrouillee(const QString& texte) {
    // A lone "#" or "$" is accepted, since zero digits count as whole pairs.
    if (texte.isEmpty() || (texte[0] != u'#' && texte[0] != u'$') || (texte.size() - 1) % 2 != 0)
        return false;
    return std::all_of(texte.cbegin() + 1, texte.cend(), [](QChar c) {
        return (c.unicode() >= '0' && c.unicode() <= '9') || (c.unicode() >= 'A' && c.unicode() <= 'F');
    });
}
} // namespace

// With Crypte, a text already in scrambled form passes unchanged and another is scrambled without
// the admin flag. Otherwise the text is decrypted, lower-cased and scrambled again, the flag
// coming from a leading "$" in the text received.
QString ArgumentMotDePasse(const QString& MotDePasse, bool Crypte) {
    const unsigned char cle = CleMotDePasse();
    const bool admin = MotDePasse.startsWith(u'$');
    QString brouille;
    if (Crypte && EstFormeBrouillee(MotDePasse))
        brouille = MotDePasse;
    else if (Crypte)
        brouille = CrypterMotDePasse(MotDePasse, cle, false);
    else
        brouille = CrypterMotDePasse(DecrypterMotDePasse(MotDePasse, cle).toLower(), cle, admin);
    return QStringLiteral("-PASSCRYPTE=\"") + brouille + QLatin1Char('"');
}
