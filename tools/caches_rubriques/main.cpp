// caches_rubriques <C_PAIECD.MDB> [folder]: writes "CacheRUBRIQUE.ZUV" and "CacheLIGNE_RUBRIQUE.ZUV"
// from the rubriques of a reference payroll commons base, into the folder given or the base's own.
#include "generateur/CachesRubriques.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: caches_rubriques <C_PAIECD.MDB> [dossier]\n");
        return 2;
    }
    const QString dossier = args.size() == 3 ? args[2] : QFileInfo(args[1]).absolutePath();
    try {
        generateur::EcrireCachesRubriques(args[1], dossier);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
