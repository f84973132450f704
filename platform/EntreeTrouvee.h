// A name found without regard to case together with what it names on disk, learnt from the same
// look-up: the caller asks no second time whether it is a file or a folder.
#pragma once
#include <QtCore/QString>

enum class TGenreEntree { Absente, Fichier, Dossier, Autre };

// TrouverFichierSansCasse, also telling what the path returned is (a symbolic link counts as
// what it leads to). The exact spelling of each component is tried by the one call that also
// tells its kind.
QString TrouverEntreeSansCasse(const QString& dossier, const QString& nom, TGenreEntree& genre);
