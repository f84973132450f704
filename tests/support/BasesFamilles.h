// A firm's base made empty from the generator's description of its family (C_COMMUN, D_COMPTA,
// D_IMMO, YAV_CLIENT...): every table, column, key and index the program reads, typed as the
// generator makes them. Tests that need a lone base of a firm take it from here and add rows only.
#pragma once
#include "data/U_ModeleBase.h"
#include "generateur/GenerateurCabinet.h"
#include "generateur/StructuresCabinet.h"
#include "platform/jet/JetStore.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <stdexcept>

namespace test {

// Creates the Jet store `fichier` (its folder made when missing) with the tables of `famille`.
// Given `repBase`, the family's structure file DB_<famille>.STRUCT is left there, where the
// program reads it.
inline TJetStore creerBaseFamille(const QString& famille, const QString& fichier,
                                  const QString& repBase = {}) {
    QTemporaryDir rep;
    const QString structure =
        (repBase.isEmpty() ? rep.path() : repBase) + QStringLiteral("/DB_%1.STRUCT").arg(famille);
    QFile f(structure);
    if ((repBase.isEmpty() && !rep.isValid()) || !QDir().mkpath(QFileInfo(structure).absolutePath()) ||
        !f.open(QIODevice::WriteOnly) ||
        f.write(generateur::TexteStructure(generateur::FamilleBase(famille))) < 0)
        throw std::runtime_error("structure file not written: " + structure.toStdString());
    f.close();
    QDir().mkpath(QFileInfo(fichier).absolutePath());
    // The family's empty base is made once (per run, when the run shares its models) and copied.
    if (const QString modele = generateur::BaseVideFamille(famille); !modele.isEmpty()) {
        QFile::remove(fichier);
        if (!QFile::copy(modele, fichier))
            throw std::runtime_error("base not copied: " + fichier.toStdString());
    } else {
        CreerBaseModele(structure, fichier);
    }
    return TJetStore(fichier);
}

} // namespace test
