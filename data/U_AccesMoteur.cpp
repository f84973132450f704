// The calls of the narrow engine access that every engine answers through the engine interface;
// what one engine alone offers is in that engine's room (jet/U_AccesJet, mysql/U_AccesMySQL,
// webservice/U_AccesWebService).
#include "data/U_AccesMoteur.h"
#include "data/U_VerrouMoteur.h"
#include "data/U_ZuvDAL.h"

namespace AccesMoteur {

TTypeMoteurZuv Classe(const TZuvDAL& moteur) {
    return moteur.Classe();
}

// The tests run left to right, so a null engine, or an engine whose Classe() is null, gives false
// before `genre` is read.
bool EstDuGenre(const TZuvDAL* moteur, TGenreMoteur genre) {
    return moteur && moteur->Classe() && moteur->Classe()->genre == genre;
}

bool DialecteMySQL(const TZuvDAL* moteur, bool connecte) {
    return moteur && moteur->DialecteMySQL(connecte);
}
bool BlocTransactionnelActif(const TZuvDAL* moteur) {
    return moteur && moteur->BlocTransactionnelActif();
}
// Asks BlocCollecte rather than BlocTransactionnelActif: a block can be open while this is false,
// when its statements run as they come.
bool BlocEnAttente(const TZuvDAL* moteur) {
    return moteur && moteur->BlocCollecte();
}
// The flag belongs to the engine, not to one statement: it stays as set until something sets it
// again.
void SetGestionCaractereEchappement(TZuvDAL& moteur, bool gerer) {
    moteur.GestionCaractereEchappement = gerer;
}

int Executer(TZuvDAL& moteur, const QString& requete) {
    return moteur.Executer(requete);
}
int Executer(TZuvDAL& moteur, const QString& requete, QStringList& liste) {
    return moteur.Executer(requete, liste);
}

// The four flags are adjacent booleans, so two of them swapped would still compile; keep their
// order the same here, in the header and in the engine's call.
void ExecuterSQL(TZuvDAL& moteur, TZuvDataSet* dataSet, const QString& requete, bool creerChampsPersistants,
                 bool forcerAdapterRequete, bool forcerSynchrone, bool forcerEnvoi) {
    moteur.ExecuterSQL(dataSet, requete, creerChampsPersistants, forcerAdapterRequete, forcerSynchrone,
                       forcerEnvoi);
}

void ExecuterSQLCompte(TZuvDAL& moteur, const QString& requete, const std::function<void(int)>& surLignes) {
    moteur.ExecuterSQLCompte(requete, surLignes);
}
void EnvoyerRequete(TZuvDAL& moteur, const QString& requete) {
    moteur.EnvoyerRequete(requete);
}
bool ExecuterSQLParametre(TZuvDAL& moteur, const QString& requete, const QVariantList& parametres) {
    return moteur.ExecuterSQLParametre(requete, parametres);
}

void EnvoyerRequeteSansAdaptation(TZuvDAL& moteur, const QString& requete) {
    moteur.EnvoyerRequeteSansAdaptation(requete);
}

void ParcourirRequete(TZuvDAL& moteur, const QString& requete,
                      const std::function<void(const TLigneLue&)>& surLigne) {
    moteur.ParcourirRequete(requete, surLigne);
}

void ObtenirListeTables(TZuvDAL& moteur, QStringList& liste) {
    moteur.ObtenirListeTables(liste);
}
bool TableExiste(TZuvDAL& moteur, const QString& table) {
    return moteur.TableExiste(table);
}
bool BaseDeDonneesExiste(TZuvDAL& moteur, const QString& nomBase) {
    return moteur.BaseDeDonneesExiste(nomBase);
}
void Rafraichir(TZuvDAL& moteur) {
    moteur.Rafraichir();
}

// The guard keeps a reference, so the engine must outlive it. If DebutLectureGroupee throws, the
// destructor does not run and no FinLectureGroupee is called for a reading that never began.
TLectureGroupee::TLectureGroupee(TZuvDAL& moteur) : moteur_(moteur) {
    moteur_.DebutLectureGroupee();
}
// Runs on every way out of the scope, an exception included, so an early return cannot leave the
// grouped reading open.
TLectureGroupee::~TLectureGroupee() {
    moteur_.FinLectureGroupee();
}

// Five strings in a row: the compiler cannot tell a password from a base name, so callers must
// follow this order exactly.
void ParametrerCreation(TZuvDAL& moteur, const QString& cheminBase, const QString& mdp,
                        const QString& nomBase, const QString& baseReference, const QString& user) {
    moteur.ParametrerCreation(cheminBase, mdp, nomBase, baseReference, user);
}

} // namespace AccesMoteur

// Null without an engine, so callers test the result before locking. The mutex is recursive: a
// thread that holds it may lock it again, provided it unlocks as many times.
std::recursive_mutex* VerrouInstructionsMoteur(TZuvDAL* Moteur) {
    return Moteur ? Moteur->VerrouInstructions() : nullptr;
}
