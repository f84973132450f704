// The final-blank rule of the texts read from a base: one routine for every engine's dataset loads
// and row cursors, so that a value reads the same whichever way it is read.
//
// A value of a text column (String or WideString field) of more than one character is read
// without its final blanks (characters up to U+0020, as the platform's right trim takes them),
// except a value of exactly one blank, which stays. Memos, blobs and one-character columns keep
// their values as stored; a dataset may switch the rule off for all its fields or for some.
#pragma once
#include "platform/dataset/TMemDataSet.h"
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

// Whether the values of a column of this dataset field type and size lose their final blanks.
bool BlancsFinauxRetires(TFieldType type, int taille);
// The same for a dataset field, unless its dataset switches the rule off (for all its fields or
// for this one). A field of another kind of dataset follows its type and size.
bool BlancsFinauxRetires(const TField& champ);

// The value without its final blanks; a value of exactly one blank stays.
QString SansBlancsFinaux(const QString& texte);
// The same on a value's UTF-8 bytes (a blank is one byte there).
QByteArrayView SansBlancsFinaux(QByteArrayView utf8);
