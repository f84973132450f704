// Database administration outside the normal data flow: compaction of a Jet-store base (with a
// repair when compaction fails, and the ".AOK"/".AER" copies beside the base), the reduction of a
// compacted base's version table to one row, and ready-made database components for a Jet file,
// a MySQL/MariaDB schema or the remote data service.
//
// "In use" is decided by the exclusive lock of the base's ".ldb" companion: it is held from the
// check to the end of the compaction, so nobody opens the base meanwhile; a stale ".ldb" that
// nobody holds does not stop it. The working folder goes in the private per-user temporary folder.
#pragma once
#include <QtCore/QString>
#include <memory>

class TZuvDataBase;

namespace ZuvBdd {

// Compacts one base file. Errors: EDatabaseError with the administration texts, or the store's
// error when neither the compaction nor the repair followed by the compaction succeeded (the
// base is then unchanged and the working copy kept as ".AER" unless one is there already).
void CompacterBase(const QString& NomFichierBase, const QString& MotDePasse);
// The file of the database's Jet engine (another engine: invalid cast); the database is
// disconnected, compacted, its version table reduced to its highest version, and connected again
// when it was connected before, also after an error.
void CompacterBase(TZuvDataBase& Base, const QString& MotDePasse);
// The same inside the wait window "Compactage de la base "<file>"..."; an error goes to the error
// log and gives false.
bool CompacterBaseAvecAttente(TZuvDataBase& Base, const QString& MotDePasse);

// Reduces the version table of a database (its NomTableVersion) to the row of its highest
// version, in one transaction; errors are logged, never raised. The database ends closed.
void ReduireTableVersion(TZuvDataBase& Base, const QString& MotDePasse);

// New database components (the caller owns them; no DatabaseName); the structure file is
// NomFicStruct, or "DB_<name>.STRUCT" (the Jet file's name without extension, else NomConnexion).
std::unique_ptr<TZuvDataBase> CreerConnexionJET(const QString& SrcConnexion, const QString& MdpConnexion,
                                                const QString& RepBase, const QString& NomFicStruct,
                                                bool Connecter);
// An empty port gives 0, which the engine takes as 3306.
std::unique_ptr<TZuvDataBase> CreerConnexionMariaDB(const QString& NomConnexion, const QString& HostConnexion,
                                                    const QString& PortConnexion,
                                                    const QString& UtilConnexion, const QString& MdpConnexion,
                                                    const QString& RepBase, const QString& NomFicStruct,
                                                    bool Connecter);
std::unique_ptr<TZuvDataBase> CreerConnexionWebService(const QString& UrlConnexion,
                                                       const QString& NomConnexion, const QString& RepBase,
                                                       const QString& NomFicStruct, bool Connecter);

} // namespace ZuvBdd
