// Data utility routines offered to every subsystem on top of the query routines.
#pragma once
#include <QtCore/QString>
#include <memory>

class TZuvDataBase;

// A new database component for a base file (or server address): DatabaseName NomBase, structure
// file NomFichierStruct or "DB_" + the file name up to its first "."; the engine chosen from the
// path. Opened when asked. The caller owns the result.
std::unique_ptr<TZuvDataBase> CreerDataBase(const QString& cheminBase, const QString& nomBase, bool ouvrir,
                                            const QString& motDePasse, const QString& repertoireStructure,
                                            const QString& nomFichierStruct, const QString& utilisateur = QString());
