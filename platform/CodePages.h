// Conversions between Unicode text and the two Windows code pages the stored files use:
// "ANSI" is Windows-1252 and "OEM" is CP850, whatever the machine's locale. Characters that the
// code page cannot represent become "?".
#pragma once
#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QStringView>

QString AnsiVersUnicode(QByteArrayView bytes);
QByteArray UnicodeVersAnsi(QStringView text);
QString OemVersUnicode(QByteArrayView bytes);
QByteArray UnicodeVersOem(QStringView text);
