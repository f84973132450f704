// A base's engine for callers that need not the engine interface (U_ZuvDAL.h): the layers above the
// data layer, and the data layer's routines that only ask an engine its class or run a statement.
// Its class, the statements run on it, and its MySQL or data-service face; each call does what the
// engine's own member of the same name does, so that a change of the interface rebuilds none of them.
#pragma once
#include "data/U_ZuvDataBase.h"
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class TConnexionMySQL;
class TField;
class TLigneLue;
class TParametresServiceWeb;
class TZuvDAL;
class TZuvDataSet;
class TZuvMoteurMySQL;
class TZuvMoteurWebService;

namespace AccesMoteur {

TTypeMoteurZuv Classe(const TZuvDAL& moteur);
// Whether there is an engine and its class is of the genre.
bool EstDuGenre(const TZuvDAL* moteur, TGenreMoteur genre);
bool BaseMySQL(const TZuvDAL& moteur);
bool Connecte(const TZuvDAL& moteur);
void SetGestionCaractereEchappement(TZuvDAL& moteur, bool gerer);

int Executer(TZuvDAL& moteur, const QString& requete);
int Executer(TZuvDAL& moteur, const QString& requete, QStringList& liste);
void ExecuterSQL(TZuvDAL& moteur, TZuvDataSet* dataSet, const QString& requete, bool creerChampsPersistants,
                 bool forcerAdapterRequete, bool forcerSynchrone, bool forcerEnvoi);
int LignesAffectees(const TZuvDAL& moteur);
void ExecuterSQLCompte(TZuvDAL& moteur, const QString& requete, const std::function<void(int)>& surLignes);
void EnvoyerRequete(TZuvDAL& moteur, const QString& requete);
void ParcourirRequete(TZuvDAL& moteur, const QString& requete,
                      const std::function<void(const TLigneLue&)>& surLigne);
void ObtenirListeTables(TZuvDAL& moteur, QStringList& liste);
bool TableExiste(TZuvDAL& moteur, const QString& table);
bool BaseDeDonneesExiste(TZuvDAL& moteur, const QString& nomBase);
void Rafraichir(TZuvDAL& moteur);
void CreerTable(TZuvDAL& moteur, bool ajouterIndex, TZuvDataSet& source, TZuvDataSet& destination);
void AttribuerValeurChamp(TZuvDAL& moteur, TField& champ, const QString& valeur);
void ParametrerCreation(TZuvDAL& moteur, const QString& cheminBase, const QString& mdp,
                        const QString& nomBase, const QString& baseReference, const QString& user);

// The engine as the MySQL engine, as the data-service engine; nullptr when it is not one.
TZuvMoteurMySQL* MoteurMySQL(TZuvDAL* moteur);
TZuvMoteurWebService* MoteurWebService(TZuvDAL* moteur);
// The settings of a data-service engine (its address, key...); nullptr for another engine.
TParametresServiceWeb* ParametresWebService(TZuvDAL* moteur);
// The file of a Jet engine (`TZuvMoteurJet::Source`), the schema of a MySQL engine
// (`TZuvMoteurMySQL::NomBaseDeDonnees`): false, `valeur` untouched, for another engine.
bool SourceJet(TZuvDAL* moteur, QString& valeur);
bool SchemaMySQL(TZuvDAL* moteur, QString& valeur);
// The settings of a MySQL engine, as its setters take them (the port only when above 0); false,
// nothing set, for another engine.
bool ParametrerServeurMySQL(TZuvDAL* moteur, const QString& schema, const QString& hote, int port);
bool ParametrerCompteMySQL(TZuvDAL* moteur, const QString& utilisateur, const QString& motDePasse);
// The connection of a MySQL engine (`TZuvMoteurMySQL::MySQLDataBase`); nullptr for another engine.
TConnexionMySQL* ConnexionMySQL(TZuvDAL* moteur);

} // namespace AccesMoteur
