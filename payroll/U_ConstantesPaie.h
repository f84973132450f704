// Names the payroll units share: the data module's payroll bases (kCPaie, kCPaieCD, kDPaie of
// data/U_NomsBases.h) and the commands of an update file's records.
#pragma once
#include "data/U_NomsBases.h"

#include <QtCore/QString>

inline const QString kAjout = QStringLiteral("AJOU");
inline const QString kModification = QStringLiteral("AMOD");
inline const QString kSuppression = QStringLiteral("ASUP");
