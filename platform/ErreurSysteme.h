// The French text of a system error (errno), for the messages that name why a file or a folder
// could not be made, read or written.
#pragma once
#include <QtCore/QString>

// The cause a system error number gives, in French for the common ones ("plus de place sur le
// disque", "fichier ou répertoire introuvable", "accès refusé"...), whatever the machine's
// language; else the system's own text.
QString TexteErreurSysteme(int Erreur);
