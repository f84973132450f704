// Reading and writing rich text in RTF, the form every stored rich text takes (editor files,
// review notes, comment files). The reader understands the character formats, the font and colour
// tables, paragraphs (alignment, indents, spacing, tabs, page breaks, bullets and numbering),
// tables with merged cells and cell borders, PNG and JPEG pictures, bookmarks, page-number and
// page-count fields and hidden text, in Windows-1252 with \'hh and \uN escapes; unknown control
// words and destinations are skipped. It never fails on malformed input: what it can read is kept.
// The writer emits what the reader reads, in Windows-1252.
#pragma once
#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtGui/QTextFormat>

class QTextDocument;

// Character-format properties for what QTextDocument has no format of. Hidden text (bool) stays in
// the document but is neither drawn nor part of the plain text; a field's shown text carries the
// field's name ("PAGE": the page number, "NUMPAGES": the page count).
inline constexpr int ProprieteTexteMasque = QTextFormat::UserProperty + 1;
inline constexpr int ProprieteChampRTF = QTextFormat::UserProperty + 2;

// Replaces the content of doc with the RTF text. Returns false, leaving doc empty, when the bytes
// are not RTF (they do not open with "{\rtf"). A bookmark is the anchor name of the text it spans;
// a picture is an image resource of doc.
bool LireRTF(QByteArrayView rtf, QTextDocument& doc);

// The RTF text of doc.
QByteArray EcrireRTF(const QTextDocument& doc);

// The plain text of an RTF text, paragraphs (and table cells) separated by "\n", hidden text left
// out. Bytes that are not RTF are taken as Windows-1252 text and returned as they are.
QString TexteDeRTF(QByteArrayView rtf);

// The plain text of a document as TexteDeRTF gives it.
QString TexteVisible(const QTextDocument& doc);
