// The remote data service's part of the narrow engine access (U_AccesMoteur.h).
#include "data/U_AccesMoteur.h"
#include "data/webservice/U_ZuvMoteurWebService.h"

namespace {

// Gives null both for a null pointer and for an engine of another class, so callers test one
// result. The const_cast lets the same helper serve const and non-const callers.
TZuvMoteurWebService* moteurServiceWeb(const TZuvDAL* moteur) {
    return dynamic_cast<TZuvMoteurWebService*>(const_cast<TZuvDAL*>(moteur));
}

// For operations that only this engine offers. NonGere must not return when the cast fails,
// because the pointer is dereferenced right after it.
TZuvMoteurWebService& exigerServiceWeb(TZuvDAL& moteur, const char* operation) {
    TZuvMoteurWebService* m = moteurServiceWeb(&moteur);
    if (!m)
        moteur.NonGere(operation);
    return *m;
}

} // namespace

namespace AccesMoteur {

// Returns false, with nothing changed, when the engine is of another kind. The values are read
// when the connection opens, so they must be set before that.
bool ParametrerServiceWeb(TZuvDAL* moteur, const QString& url, const QString& nomBase) {
    TZuvMoteurWebService* ws = moteurServiceWeb(moteur);
    if (!ws)
        return false;
    ws->SetUrl(url);
    ws->SetNomBaseDeDonnees(nomBase);
    return true;
}

// On false, `adresse` keeps the value the caller gave it.
bool AdresseServiceWeb(const TZuvDAL* moteur, QString& adresse) {
    const TZuvMoteurWebService* ws = moteurServiceWeb(moteur);
    if (!ws)
        return false;
    adresse = ws->Parametres.Url() + ws->Parametres.ParamsUrl;
    return true;
}

bool DefinirCleEncryptage(TZuvDAL* moteur, const QString& cle) {
    TZuvMoteurWebService* ws = moteurServiceWeb(moteur);
    if (!ws)
        return false;
    ws->Parametres.SetCleEncryptage(cle);
    return true;
}

// False means that nothing was written and the caller must write by its own means. A failed write
// is raised as an exception, not reported through the result.
bool EcrireHorsBloc(TZuvDAL& moteur, const QString& table, const QString& requete, bool apresBloc) {
    TZuvMoteurWebService* ws = moteurServiceWeb(&moteur);
    if (!ws)
        return false;
    ws->EcrireHorsBloc(table, requete, apresBloc);
    return true;
}

QString ObtenirFichiersModifies(TZuvDAL& moteur, const QString& rep, const QStringList& listeHash,
                                const QStringList& listeTailles, const QStringList& extensions,
                                QString& fichNonTrouves) {
    return exigerServiceWeb(moteur, "ObtenirFichiersModifies")
        .ObtenirFichiersModifies(rep, listeHash, listeTailles, extensions, fichNonTrouves);
}

QString RecevoirFichier(TZuvDAL& moteur, const QString& fichier) {
    return exigerServiceWeb(moteur, "RecevoirFichier").RecevoirFichier(fichier);
}

void EnvoyerFichiers(TZuvDAL& moteur, const QString& rep, const QString& fichiersASupprimer,
                     const QString& nomFichier, const QString& contenuFichier) {
    exigerServiceWeb(moteur, "EnvoyerFichiers")
        .EnvoyerFichiers(rep, fichiersASupprimer, nomFichier, contenuFichier);
}

} // namespace AccesMoteur
