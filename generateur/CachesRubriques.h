// The two rubrique cache files of the payroll commons folder, "CacheRUBRIQUE.ZUV" (the rubriques,
// index "PrimaryKey" on RUB_CODE) and "CacheLIGNE_RUBRIQUE.ZUV" (their calculation lines, index
// "RUB_ORDRE" on RUB_CODE;LR_ORDRE), written in the memory dataset's own stream format from the
// RUBRIQUE and LIGNE_RUBRIQUE tables of a reference commons base (C_PAIECD). Used by the
// generator, the tests and tools/caches_rubriques; the maker's own cache files are in another
// format and cannot be read.
#pragma once
#include <QtCore/QString>

namespace generateur {

// Writes both files into Dossier (created when missing); raises Exception on failure.
void EcrireCachesRubriques(const QString& BaseCPaieCD, const QString& Dossier);

} // namespace generateur
