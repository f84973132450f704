// Names the payroll units share: the data module's payroll bases (the firm's commons, the product
// line's commons, the dossier's base of the vintage in progress) and the commands of an update
// file's records.
#pragma once
#include <QtCore/QString>

inline const QString kCPaie = QStringLiteral("DB_C_PAIE");
inline const QString kCPaieCD = QStringLiteral("DB_C_PAIECD");
inline const QString kDPaie = QStringLiteral("DB_D_PAIE");

inline const QString kAjout = QStringLiteral("AJOU");
inline const QString kModification = QStringLiteral("AMOD");
inline const QString kSuppression = QStringLiteral("ASUP");
