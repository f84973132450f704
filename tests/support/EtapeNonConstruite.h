// A step of the catalogue that has no class yet (the last one), for the tests of an unknown class.
#pragma once
#include "upgrade/U_CatalogueEtapes.h"

#include <QtCore/QStringList>

inline QString etapeNonConstruite() {
    const QStringList construites = EtapesConstruites();
    const auto catalogue = CatalogueEtapes();
    for (auto it = catalogue.rbegin(); it != catalogue.rend(); ++it)
        if (!construites.contains(QString::fromLatin1(it->Nom)))
            return QString::fromLatin1(it->Nom);
    return QString();
}
