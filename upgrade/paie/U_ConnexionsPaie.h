// The connections the payroll steps open their bases under: the dossier's payroll base being
// upgraded "DB_MAJ_D_PAIE" with its previous vintage, and the commons being upgraded
// "DB_MAJ_C_PAIE" (the data module's own bases are in payroll/U_ConstantesPaie.h); and a field of
// a step's dataset by its name.
#pragma once
#include "payroll/U_ConstantesPaie.h"
#include "platform/dataset/TMemDataSet.h"

#include <QtCore/QString>

inline const QString kMajDPaie = QStringLiteral("DB_MAJ_D_PAIE");
inline const QString kMajDPaieNM1 = QStringLiteral("DB_MAJ_D_PAIE_NM1");
inline const QString kMajCPaie = QStringLiteral("DB_MAJ_C_PAIE");

inline TField* Champ(TMemDataSet& ds, const char* nom) {
    return ds.FieldByName(QLatin1String(nom));
}
