// Reading and writing rich text in RTF, the form every stored rich text takes (editor files,
// review notes, comment files). The reader understands the character formats, the font and colour
// tables, paragraphs and their alignment, Windows-1252 text with \'hh and \uN escapes; unknown
// control words and destinations are skipped. It never fails on malformed input: what it can read
// is kept. The writer emits what the reader reads, in Windows-1252.
#pragma once
#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

class QTextDocument;

// Replaces the content of doc with the RTF text. Returns false, leaving doc empty, when the bytes
// are not RTF (they do not open with "{\rtf").
bool LireRTF(QByteArrayView rtf, QTextDocument& doc);

// The RTF text of doc.
QByteArray EcrireRTF(const QTextDocument& doc);

// The plain text of an RTF text, paragraphs separated by "\n". Bytes that are not RTF are taken as
// Windows-1252 text and returned as they are.
QString TexteDeRTF(QByteArrayView rtf);
