// Storage of one field of a memory dataset: one typed vector per column, indexed by record slot.
// Internal to platform/dataset.
#pragma once
#include "platform/dataset/TMemDataSet.h"
#include <QtCore/QLatin1String>
#include <unordered_map>

// Text of a stored record without copying: either Latin-1 bytes or UTF-16.
struct TVueTexte {
    QLatin1StringView latin1;
    QStringView utf16;
    bool estLatin1 = true;
    QString versQString() const { return estLatin1 ? QString(latin1) : utf16.toString(); }
};

int ComparerVues(const TVueTexte& a, const TVueTexte& b, bool sansCasse);
int ComparerVueTexte(const TVueTexte& a, QStringView b, bool sansCasse);
bool VueCommencePar(const TVueTexte& a, QStringView debut, bool sansCasse);

class TColonneMem {
public:
    enum Genre : quint8 { Entier32, Entier64, Reel, Booleen, TexteCourt, Texte, Octets };
    TColonneMem(TFieldType type, int taille);

    Genre genre() const { return genre_; }
    TFieldType type() const { return type_; }
    int taille() const { return taille_; }

    void ajouter();                      // one more slot, null
    void ajouter(const TValeurChamp& v); // one more slot holding v (as ecrire would)
    void vider();
    void reserver(size_t n);
    bool estNul(quint32 s) const { return (nuls_[s >> 6] >> (s & 63)) & 1; }
    void lire(quint32 s, TValeurChamp& v) const;
    void ecrire(quint32 s, const TValeurChamp& v);
    // Integer genres (with currency and booleans) as a 64-bit key; reals as double.
    qint64 entier(quint32 s) const {
        switch (genre_) {
        case Entier32:
            return e32_[s];
        case Entier64:
            return e64_[s];
        case Booleen:
            return bools_[s];
        default:
            return 0;
        }
    }
    double reel(quint32 s) const { return reels_[s]; }
    const QByteArray& octets(quint32 s) const { return octets_[s]; }
    TVueTexte texte(quint32 s) const {
        TVueTexte t;
        if (genre_ == TexteCourt) {
            const char* p = courts_.data() + size_t(s) * size_t(largeurCourt_);
            if (quint8(p[0]) == 0xFF) {
                t.estLatin1 = false;
                t.utf16 = debords_.at(s);
            } else {
                t.latin1 = QLatin1StringView(p + 1, quint8(p[0]));
            }
        } else {
            t.estLatin1 = false;
            t.utf16 = textes_[s];
        }
        return t;
    }
    // The text of a slot as a QString: a long text or one kept apart is shared with the column;
    // a short Latin-1 text is widened into reutilise when nothing else holds that string, so that
    // reading row after row allocates nothing, and into a new string otherwise.
    QString texteQString(quint32 s, QString& reutilise) const;
    // Order of two slots (null first); texts with or without case.
    int comparer(quint32 a, quint32 b, bool sansCasse) const;
    // Order of a slot against a value of this column's kind; with partiel a text value matches
    // the stored texts beginning with it.
    int comparerValeur(quint32 s, const TValeurChamp& v, bool sansCasse, bool partiel) const;
    size_t octetsUtilises() const;

private:
    void marquerNul(quint32 s, bool nul) {
        if (nul)
            nuls_[s >> 6] |= quint64(1) << (s & 63);
        else
            nuls_[s >> 6] &= ~(quint64(1) << (s & 63));
    }
    void ecrireCourt(quint32 s, const QString& texte);
    void elargirSiBesoin(const TValeurChamp& v);

    TFieldType type_;
    Genre genre_;
    int taille_;
    int largeurCourt_ = 0; // bytes per slot of a short text: length byte + taille
    std::vector<quint64> nuls_;
    std::vector<qint32> e32_;
    std::vector<qint64> e64_;
    std::vector<double> reels_;
    std::vector<quint8> bools_;
    std::vector<char> courts_;
    std::unordered_map<quint32, QString> debords_; // short texts that are not Latin-1
    std::vector<QString> textes_;
    std::vector<QByteArray> octets_;
};

// Conversions of values between kinds, shared by fields, searches and filters.
TValeurChamp ValeurDepuisVariant(TFieldType type, const QVariant& v);
TValeurChamp ValeurDepuisTexte(TFieldType type, const QString& texte);
QString TexteDepuisValeur(TFieldType type, const TValeurChamp& v);
QVariant VariantDepuisValeur(TFieldType type, const TValeurChamp& v);
// A real as a whole number, rounded half to even; EDatabaseError when no 64-bit number holds it.
qint64 EntierArrondi(double d);
// Stored in i.
inline bool EstTypeEntier(TFieldType t) {
    switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftCurrency:
    case ftBoolean:
        return true;
    default:
        return false;
    }
}
// Stored in d.
inline bool EstTypeReel(TFieldType t) {
    return t == ftFloat || t == ftDate || t == ftTime || t == ftDateTime;
}
// Stored in s.
inline bool EstTypeTexte(TFieldType t) {
    return t == ftString || t == ftWideString || t == ftMemo || t == ftWideMemo;
}
