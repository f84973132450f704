#include "data/U_AccesMoteur.h"
#include "data/U_ZuvDAL.h"
#include "data/jet/U_ZuvMoteurJet.h"
#include "data/mysql/U_ZuvMoteurMySQL.h"
#include "data/webservice/U_ZuvMoteurWebService.h"
#include "data/U_VerrouMoteur.h"
#include "data/mysql/U_ConnexionMySQL.h"
#include "data/sqlite/U_ZuvMoteurSQLite.h"
#include "platform/jet/JetStore.h"

namespace AccesMoteur {

TTypeMoteurZuv Classe(const TZuvDAL& moteur) { return moteur.Classe(); }

bool EstDuGenre(const TZuvDAL* moteur, TGenreMoteur genre) {
    return moteur && moteur->Classe() && moteur->Classe()->genre == genre;
}

bool BaseMySQL(const TZuvDAL& moteur) { return moteur.BaseMySQL(); }
bool Connecte(const TZuvDAL& moteur) { return moteur.Connecte(); }
void SetGestionCaractereEchappement(TZuvDAL& moteur, bool gerer) { moteur.GestionCaractereEchappement = gerer; }

int Executer(TZuvDAL& moteur, const QString& requete) { return moteur.Executer(requete); }
int Executer(TZuvDAL& moteur, const QString& requete, QStringList& liste) { return moteur.Executer(requete, liste); }

void ExecuterSQL(TZuvDAL& moteur, TZuvDataSet* dataSet, const QString& requete, bool creerChampsPersistants,
                 bool forcerAdapterRequete, bool forcerSynchrone, bool forcerEnvoi) {
    moteur.ExecuterSQL(dataSet, requete, creerChampsPersistants, forcerAdapterRequete, forcerSynchrone, forcerEnvoi);
}

int LignesAffectees(const TZuvDAL& moteur) { return moteur.LignesAffectees(); }
void ExecuterSQLCompte(TZuvDAL& moteur, const QString& requete, const std::function<void(int)>& surLignes) {
    moteur.ExecuterSQLCompte(requete, surLignes);
}
void EnvoyerRequete(TZuvDAL& moteur, const QString& requete) { moteur.EnvoyerRequete(requete); }

void ParcourirRequete(TZuvDAL& moteur, const QString& requete, const std::function<void(const TLigneLue&)>& surLigne) {
    moteur.ParcourirRequete(requete, surLigne);
}

void ObtenirListeTables(TZuvDAL& moteur, QStringList& liste) { moteur.ObtenirListeTables(liste); }
bool TableExiste(TZuvDAL& moteur, const QString& table) { return moteur.TableExiste(table); }
bool BaseDeDonneesExiste(TZuvDAL& moteur, const QString& nomBase) { return moteur.BaseDeDonneesExiste(nomBase); }
void Rafraichir(TZuvDAL& moteur) { moteur.Rafraichir(); }

void CreerTable(TZuvDAL& moteur, bool ajouterIndex, TZuvDataSet& source, TZuvDataSet& destination) {
    moteur.CreerTable(ajouterIndex, source, destination);
}

void AttribuerValeurChamp(TZuvDAL& moteur, TField& champ, const QString& valeur) {
    moteur.AttribuerValeurChamp(champ, valeur);
}

void ParametrerCreation(TZuvDAL& moteur, const QString& cheminBase, const QString& mdp, const QString& nomBase,
                        const QString& baseReference, const QString& user) {
    moteur.ParametrerCreation(cheminBase, mdp, nomBase, baseReference, user);
}

TZuvMoteurMySQL* MoteurMySQL(TZuvDAL* moteur) { return dynamic_cast<TZuvMoteurMySQL*>(moteur); }
TZuvMoteurWebService* MoteurWebService(TZuvDAL* moteur) { return dynamic_cast<TZuvMoteurWebService*>(moteur); }

TParametresServiceWeb* ParametresWebService(TZuvDAL* moteur) {
    TZuvMoteurWebService* ws = MoteurWebService(moteur);
    return ws ? &ws->Parametres : nullptr;
}

bool SourceJet(TZuvDAL* moteur, QString& valeur) {
    auto* jet = dynamic_cast<TZuvMoteurJet*>(moteur);
    if (jet)
        valeur = jet->Source;
    return jet;
}

bool SchemaMySQL(TZuvDAL* moteur, QString& valeur) {
    TZuvMoteurMySQL* mysql = MoteurMySQL(moteur);
    if (mysql)
        valeur = mysql->NomBaseDeDonnees();
    return mysql;
}

bool ParametrerServeurMySQL(TZuvDAL* moteur, const QString& schema, const QString& hote, int port) {
    TZuvMoteurMySQL* mysql = MoteurMySQL(moteur);
    if (!mysql)
        return false;
    mysql->SetNomBaseDeDonnees(schema);
    mysql->SetHost(hote);
    if (port > 0)
        mysql->SetPort(port);
    return true;
}

bool ParametrerCompteMySQL(TZuvDAL* moteur, const QString& utilisateur, const QString& motDePasse) {
    TZuvMoteurMySQL* mysql = MoteurMySQL(moteur);
    if (!mysql)
        return false;
    mysql->SetNomUtilisateur(utilisateur);
    mysql->SetMotDePasse(motDePasse);
    return true;
}

TConnexionMySQL* ConnexionMySQL(TZuvDAL* moteur) {
    TZuvMoteurMySQL* mysql = MoteurMySQL(moteur);
    return mysql ? &mysql->MySQLDataBase() : nullptr;
}

} // namespace AccesMoteur

std::recursive_mutex* VerrouInstructionsMoteur(TZuvDAL* Moteur) {
    if (auto* jet = dynamic_cast<TZuvMoteurJet*>(Moteur))
        return &jet->Store().verrou();
    if (auto* sqlite = dynamic_cast<TZuvMoteurSQLite*>(Moteur))
        return &sqlite->SCTransactionSQLiteEnCours();
    if (TConnexionMySQL* cx = AccesMoteur::ConnexionMySQL(Moteur))
        return &VerrouConnexionMySQL(cx);
    return nullptr;
}
