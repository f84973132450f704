// Byte helpers of the sheet file tests: little-endian values, short strings and records built
// field by field at their offsets.
#pragma once
#include <QtCore/QByteArray>
#include <QtCore/QtEndian>

namespace test {

inline QByteArray le32(qint32 v) {
    QByteArray o(4, '\0');
    qToLittleEndian(v, o.data());
    return o;
}
inline QByteArray le16(quint16 v) {
    QByteArray o(2, '\0');
    qToLittleEndian(v, o.data());
    return o;
}
inline QByteArray octet(int v) {
    return QByteArray(1, char(v));
}
// A short string of that capacity holding Latin-1 text, unused bytes zero.
inline QByteArray chaine(int capacite, const QByteArray& texte) {
    QByteArray o(capacite + 1, '\0');
    o[0] = char(texte.size());
    o.replace(1, texte.size(), texte);
    return o;
}

// A zero-filled record with fields put at their offsets.
class Enreg {
public:
    explicit Enreg(int taille) : o_(taille, '\0') {}
    Enreg& a(int pos, const QByteArray& champ) {
        o_.replace(pos, champ.size(), champ);
        return *this;
    }
    const QByteArray& octets() const { return o_; }

private:
    QByteArray o_;
};

} // namespace test
