/*
 * Loads a text into a QTextEdit, parsed as RTF when it starts with the RTF signature and set as
 * plain text otherwise.
 */
#include "foundation/fenetres/U_UtilsDiversRichEdit.h"

#include <QtWidgets/QTextEdit>

#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/CodePages.h"
#include "platform/CodecRTF.h"

void ChargerTexteRichEdit(const QString& Texte, QTextEdit* Editeur) {
    if (!Editeur)
        return;
    const QString texte = AjouterFinLigne(Texte);
    if (texte.startsWith(QLatin1String("{\\rtf"))) {
        LireRTF(UnicodeVersAnsi(texte), *Editeur->document());
        return;
    }
    QString brut = texte;
    // Each CR LF pair must count as a single line break in the document.
    brut.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    Editeur->setPlainText(brut);
}
