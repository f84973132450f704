// The connections the accounting steps open their bases under: the dossier's accounting base being
// upgraded "DB_MAJ_D_COMPTA" and its review base "DB_MAJ_D_REVISION".
#pragma once
#include <QtCore/QString>

inline const QString kMajDCompta = QStringLiteral("DB_MAJ_D_COMPTA");
inline const QString kMajDRevision = QStringLiteral("DB_MAJ_D_REVISION");
