// Loading a text into a rich-text edit control.
#pragma once

#include <QtCore/QString>

class QTextEdit;

// Loads the text followed by CR LF into the control: an RTF text shows with its formatting, any
// other text is shown as it is.
void ChargerTexteRichEdit(const QString& Texte, QTextEdit* Editeur);
