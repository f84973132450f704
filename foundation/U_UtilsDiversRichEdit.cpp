/*
 * Shows a text in an editor as plain text, after RTF conversion and with single "\n" line ends; a
 * null editor is ignored.
 */
#include "foundation/U_UtilsDiversRichEdit.h"

#include <QtWidgets/QTextEdit>

#include "foundation/U_UtilsDiversTexte.h"

void ChargerTexteRichEdit(const QString& Texte, QTextEdit* Editeur) {
    if (!Editeur)
        return;
    QString texte = RTFEnTexte(AjouterFinLigne(Texte));
    texte.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    Editeur->setPlainText(texte);
}
