// Class operations on texts (ZuvChaine) and on the elements of an argument list (ZuvVarRec).
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <initializer_list>
#include <variant>

#include "foundation/texte/U_ZuvException.h"
#include "platform/Monnaie.h"

struct TShortString;

// One element of an argument list ("array of constants"): the kinds the engines substitute into
// query texts and the formatting routine fills into a format.
class TVarRec {
public:
    struct Pointeur {
        const void* adresse = nullptr;
    };
    using Valeur = std::variant<int, qint64, bool, QChar, QString, double, Monnaie, QVariant, Pointeur>;

    TVarRec(int v) : m_valeur(v) {}
    TVarRec(unsigned int v) : m_valeur(qint64(v)) {}
    TVarRec(long v) : m_valeur(qint64(v)) {}
    TVarRec(long long v) : m_valeur(qint64(v)) {}
    TVarRec(unsigned long v) : m_valeur(qint64(v)) {}
    TVarRec(unsigned long long v) : m_valeur(qint64(v)) {}
    TVarRec(bool v) : m_valeur(v) {}
    TVarRec(QChar v) : m_valeur(v) {}
    TVarRec(char16_t v) : m_valeur(QChar(v)) {}
    TVarRec(const QString& v) : m_valeur(v) {}
    TVarRec(const char16_t* v) : m_valeur(QString::fromUtf16(v)) {}
    TVarRec(QLatin1String v) : m_valeur(QString(v)) {}
    TVarRec(const char* v) : m_valeur(QString::fromUtf8(v)) {} // UTF-8 text
    TVarRec(double v) : m_valeur(v) {}
    TVarRec(Monnaie v) : m_valeur(v) {}
    TVarRec(const QVariant& v) : m_valeur(v) {}
    TVarRec(const void* v) : m_valeur(Pointeur{v}) {}

    const Valeur& valeur() const { return m_valeur; }

private:
    Valeur m_valeur;
};

using TArrayOfConst = std::initializer_list<TVarRec>;

class ZuvChaine {
public:
    ZuvChaine() = delete;

    // Non-overlapping occurrences, each search resuming after the previous match; 0 for an empty SousChaine.
    static int CompterOccurences(const QString& Chaine, const QString& SousChaine);
    static bool PossedeOccurence(const QString& Chaine, const QString& SousChaine);
    // First / last NbCars characters; a negative count raises EZuvException.
    static QString Gauche(const QString& Chaine, int NbCars);
    static QString Droite(const QString& Chaine, int NbCars);
    // Code padded on the left with zeros to NbDigits digits; empty for -1.
    static QString ConvertirCodeNumSurNDigits(int Code, int NbDigits);
    static QString ConvertirCodeNumSurNDigits(const QString& Code, int NbDigits);
    static QString ConvertirCodeNumSur2Digits(int Code);
    static QString ConvertirCodeNumSur2Digits(const QString& Code);
    // Accented Latin letters folded to their plain letters ("Œ" -> "OE", "à" -> "a").
    static QString ConvertirCaracteresEtendus(const QString& Chaine);
    // Without any blank (U+0020).
    static QString SupprimerEspaces(const QString& Chaine);
    // The whole text of the list read back from the OEM code page.
    static void ConvertirListeOEMEnChar(QStringList& ListeOEM);
    // Short-string form (length byte and Windows-1252 bytes); more than 255 characters raises EZuvException.
    static void ConvertirEnShortString(const QString& Chaine, TShortString& Resultat);
    // Repairs a UTF-8 line that was read as Windows-1252 characters; empty when the bytes are not UTF-8.
    static QString ConvertirUTF8EnString(const QString& Ligne);
};

class ZuvVarRec {
public:
    ZuvVarRec() = delete;
    // Text of one element; pointers raise EZuvException.
    static QString ConvertirEnChaine(const TVarRec& Value);
};

// Text of a variant: floats as shortest text, amounts and dates with the process's format settings,
// empty for a null variant.
QString ConvertirVariantEnChaine(const QVariant& Valeur);

// The platform's format routine: "%[index:][-][width][.precision]type" with the types d, u, x, s,
// f, n, m, e, g, p and "%%"; "*" takes a width or precision from the arguments. Numbers use the
// process's format settings. A missing or incompatible argument raises EConvertError.
QString Formater(const QString& Format, TArrayOfConst Args);
QString Formater(const QString& Format, const QList<TVarRec>& Args);
