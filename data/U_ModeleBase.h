// Empty model bases made from a structure file: every table with its columns, keys and indexes,
// and a VERSION row. The demo firm generator and the tests build the firm's bases with it.
#pragma once
#include <QtCore/QString>

// Creates the Jet store `cheminBase` (an existing file is an error) from the structure file
// `fichierStruct` (full path). `version`: the VERSION row written (-1: the structure file's
// version; no row when that is -1 too).
void CreerBaseModele(const QString& fichierStruct, const QString& cheminBase, int version = -1,
                     const QString& motDePasse = QString());
// Jet column type of a structure type and size ("VARCHAR", 20 gives "TEXT(20)").
QString TypeJetStructure(const QString& type, int taille);
