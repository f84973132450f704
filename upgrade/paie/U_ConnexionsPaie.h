// What the payroll steps share: the connections they open their bases under (kMajDPaie,
// kMajDPaieNM1, kMajCPaie of data/U_NomsBases.h) beside the data module's own names, and a field
// of a step's dataset by its name.
#pragma once
#include "data/U_NomsBases.h"
#include "payroll/U_ConstantesPaie.h"
#include "platform/dataset/TMemDataSet.h"

#include <QtCore/QString>

inline TField* Champ(TMemDataSet& ds, const char* nom) {
    return ds.FieldByName(QLatin1String(nom));
}
