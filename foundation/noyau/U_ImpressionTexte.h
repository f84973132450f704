// Printing a list of text lines under a title. The report engine of the editions registers the
// implementation at start-up; until then printing answers "not available" with a message.
#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

struct TTexteAImprimer {
    QString Titre;
    QString Encadre1;
    QString Encadre2;
    QStringList Donnees; // the lines to print
    bool Apercu = true;  // preview instead of printing directly
    // With the header of the current firm and dossier (management text report).
    bool EnteteGestion = false;
    QString CodeFonction; // function code of the management text report
};

using TImprimeurTexte = std::function<void(const TTexteAImprimer&)>;

// Installs the implementation (an empty function removes it); returns the previous one.
TImprimeurTexte DefinirImprimeurTexte(TImprimeurTexte Imprimeur);
bool ImpressionTexteDisponible();

// Message shown when no implementation is installed.
QString MessageImpressionIndisponible();

// Prints (or previews) the text through the installed implementation; its errors pass to the
// caller. Without an implementation, shows MessageImpressionIndisponible() as a warning and
// returns false.
bool ImprimerTexte(const TTexteAImprimer& Texte);
