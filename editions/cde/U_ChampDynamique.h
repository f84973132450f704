// Values of the dynamic fields of sheets and notes: a code such as DATE_FEX_N or SIREN replaced by
// a value of the current firm, dossier or period.
#pragma once
#include "environment/gestion/U_DatesExercice.h"

#include <QtCore/QChar>
#include <QtCore/QString>

class TCChampDynamique;

// Sets the field's value from its code (compared exactly): context and presentation codes, dates
// of the exercises and of the five periods, month and day counts (numbers), dossier, firm and
// approved-association codes. A code without rule reads "#REF". Dates are written with the short
// date format, a missing date empty. Query and data-layer failures reach the caller, except in the
// counts and the SIRET/APE character codes, which then read empty.
void EvaluerChampDynamique(TCChampDynamique& Champ, const TPeriodes& Periodes, QChar Monnaie);

// The text of one code for the current dossier: its exercise and the four previous ones as the
// periods, the dossier's currency.
QString ValeurChampDynamique(const QString& Code);
