/*
 * Decides whether a column's values lose their final blanks, and cuts them. The QString and UTF-8
 * forms share one length count, so both stop at the same character.
 */
#include "data/U_BlancsFinaux.h"
#include "data/U_ZuvDataSet.h"

namespace {

// Length of the value without its final blanks, given its code units.
template <class Unite> qsizetype longueurSansBlancs(const Unite* unites, qsizetype n) {
    // One blank stays, but two blanks shrink to an empty value: the test looks at the length
    // before any cut.
    if (n == 1 && unites[0] == Unite(0x20))
        return n;
    while (n > 0 && unites[n - 1] <= Unite(0x20))
        --n;
    return n;
}

} // namespace

bool BlancsFinauxRetires(TFieldType type, int taille) {
    return (type == ftString || type == ftWideString) && taille > 1;
}

bool BlancsFinauxRetires(const TField& champ) {
    if (!BlancsFinauxRetires(champ.DataType(), champ.Size()))
        return false;
    const auto* ds = qobject_cast<const TZuvDataSet*>(champ.DataSet());
    // Without a TZuvDataSet behind the field there is no switch to consult, so type and size
    // decide.
    return !ds || !(ds->IgnorerTrimRight || ds->IgnorerTrimRightSurChamp(champ.FieldName()));
}

QString SansBlancsFinaux(const QString& texte) {
    const qsizetype n = longueurSansBlancs(texte.utf16(), texte.size());
    return n == texte.size() ? texte : texte.left(n);
}

QByteArrayView SansBlancsFinaux(QByteArrayView utf8) {
    // Bytes are compared unsigned: as signed char, those of an accented letter would be negative
    // and pass for blanks.
    return utf8.first(longueurSansBlancs(reinterpret_cast<const uchar*>(utf8.data()), utf8.size()));
}
