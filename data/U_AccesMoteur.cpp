#include "data/U_AccesMoteur.h"
#include "data/U_VerrouMoteur.h"
#include "data/U_ZuvDAL.h"
#include "data/jet/U_ZuvMoteurJet.h"
#include "data/mysql/U_ConnexionMySQL.h"
#include "data/mysql/U_DialecteMySQL.h"
#include "data/mysql/U_InfoSchemaMySQL.h"
#include "data/mysql/U_ZuvMoteurMySQL.h"
#include "data/sqlite/U_ZuvMoteurSQLite.h"
#include "data/webservice/U_ZuvMoteurWebService.h"
#include "platform/jet/JetStore.h"

namespace {

TZuvMoteurMySQL* moteurMySQL(const TZuvDAL* moteur) {
    return dynamic_cast<TZuvMoteurMySQL*>(const_cast<TZuvDAL*>(moteur));
}
TZuvMoteurWebService* moteurWebService(const TZuvDAL* moteur) {
    return dynamic_cast<TZuvMoteurWebService*>(const_cast<TZuvDAL*>(moteur));
}

// The layer's refusal of an operation the engine does not offer.
[[noreturn]] void nonGere(const TZuvDAL& moteur, const char* operation) {
    throw TZuvDALException(QStringLiteral("\"%1\" - n'est pas géré par le moteur \"%2\" !")
                               .arg(QString::fromLatin1(operation), moteur.NomClasse()));
}

TZuvMoteurMySQL& exigerMySQL(TZuvDAL& moteur, const char* operation) {
    TZuvMoteurMySQL* m = moteurMySQL(&moteur);
    if (!m)
        nonGere(moteur, operation);
    return *m;
}

TZuvMoteurWebService& exigerWebService(TZuvDAL& moteur, const char* operation) {
    TZuvMoteurWebService* m = moteurWebService(&moteur);
    if (!m)
        nonGere(moteur, operation);
    return *m;
}

} // namespace

namespace AccesMoteur {

TTypeMoteurZuv Classe(const TZuvDAL& moteur) { return moteur.Classe(); }

bool EstDuGenre(const TZuvDAL* moteur, TGenreMoteur genre) {
    return moteur && moteur->Classe() && moteur->Classe()->genre == genre;
}

bool BaseMySQL(const TZuvDAL& moteur) { return moteur.BaseMySQL(); }
bool Connecte(const TZuvDAL& moteur) { return moteur.Connecte(); }
bool DialecteMySQL(const TZuvDAL* moteur, bool connecte) {
    return moteur && moteur->DialecteMySQL(connecte);
}
bool BlocTransactionnelActif(const TZuvDAL* moteur) {
    return moteur && moteur->BlocTransactionnelActif();
}
bool BlocEnAttente(const TZuvDAL* moteur) {
    return BlocTransactionnelActif(moteur) && !moteur->InstructionsAuFil();
}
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

void EnvoyerRequeteSansAdaptation(TZuvDAL& moteur, const QString& requete) {
    if (TZuvMoteurWebService* ws = moteurWebService(&moteur)) {
        ws->EnvoyerRequeteSansAdaptation(requete);
        return;
    }
    exigerMySQL(moteur, "EnvoyerRequeteSansAdaptation").EnvoyerRequeteSansAdaptation(requete);
}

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

void TraduireJetEnMySQL(QString& requete) {
    Jet2MySQL::Transformer(requete);
}

TLectureGroupee::TLectureGroupee(TZuvDAL& moteur) : moteur_(moteur) {
    moteur_.DebutLectureGroupee();
}
TLectureGroupee::~TLectureGroupee() {
    moteur_.FinLectureGroupee();
}

void ParametrerCreation(TZuvDAL& moteur, const QString& cheminBase, const QString& mdp, const QString& nomBase,
                        const QString& baseReference, const QString& user) {
    moteur.ParametrerCreation(cheminBase, mdp, nomBase, baseReference, user);
}

bool SourceJet(const TZuvDAL* moteur, QString& valeur) {
    auto* jet = dynamic_cast<const TZuvMoteurJet*>(moteur);
    if (jet)
        valeur = jet->Source;
    return jet;
}

bool SchemaMySQL(const TZuvDAL* moteur, QString& valeur) {
    TZuvMoteurMySQL* mysql = moteurMySQL(moteur);
    if (mysql)
        valeur = mysql->NomBaseDeDonnees();
    return mysql;
}

bool ParametrerServeurMySQL(TZuvDAL* moteur, const QString& schema, const QString& hote, int port) {
    TZuvMoteurMySQL* mysql = moteurMySQL(moteur);
    if (!mysql)
        return false;
    mysql->SetNomBaseDeDonnees(schema);
    mysql->SetHost(hote);
    if (port > 0)
        mysql->SetPort(port);
    return true;
}

bool ParametrerCompteMySQL(TZuvDAL* moteur, const QString& utilisateur, const QString& motDePasse) {
    TZuvMoteurMySQL* mysql = moteurMySQL(moteur);
    if (!mysql)
        return false;
    mysql->SetNomUtilisateur(utilisateur);
    mysql->SetMotDePasse(motDePasse);
    return true;
}

bool ParametrerConnexionMySQL(TZuvDAL* moteur, const QString& schema, const QString& hote, int port,
                              const QString& utilisateur, const QString& motDePasse) {
    if (!ParametrerServeurMySQL(moteur, schema, hote, port) ||
        !ParametrerCompteMySQL(moteur, utilisateur, motDePasse))
        return false;
    moteurMySQL(moteur)->SetPort(port);
    return true;
}

bool ParametrerServiceWeb(TZuvDAL* moteur, const QString& url, const QString& nomBase) {
    TZuvMoteurWebService* ws = moteurWebService(moteur);
    if (!ws)
        return false;
    ws->SetUrl(url);
    ws->SetNomBaseDeDonnees(nomBase);
    return true;
}

bool AdresseServiceWeb(const TZuvDAL* moteur, QString& adresse) {
    const TZuvMoteurWebService* ws = moteurWebService(moteur);
    if (!ws)
        return false;
    adresse = ws->Parametres.Url() + ws->Parametres.ParamsUrl;
    return true;
}

bool DefinirCleEncryptage(TZuvDAL* moteur, const QString& cle) {
    TZuvMoteurWebService* ws = moteurWebService(moteur);
    if (!ws)
        return false;
    ws->Parametres.SetCleEncryptage(cle);
    return true;
}

QString ObtenirFichiersModifies(TZuvDAL& moteur, const QString& rep, const QStringList& listeHash,
                                const QStringList& listeTailles, const QStringList& extensions,
                                QString& fichNonTrouves) {
    return exigerWebService(moteur, "ObtenirFichiersModifies")
        .ObtenirFichiersModifies(rep, listeHash, listeTailles, extensions, fichNonTrouves);
}

QString RecevoirFichier(TZuvDAL& moteur, const QString& fichier) {
    return exigerWebService(moteur, "RecevoirFichier").RecevoirFichier(fichier);
}

void EnvoyerFichiers(TZuvDAL& moteur, const QString& rep, const QString& fichiersASupprimer,
                     const QString& nomFichier, const QString& contenuFichier) {
    exigerWebService(moteur, "EnvoyerFichiers")
        .EnvoyerFichiers(rep, fichiersASupprimer, nomFichier, contenuFichier);
}

bool ConnexionServeur(const TZuvDAL* moteur) {
    return moteurMySQL(moteur);
}

QString EchapperServeur(TZuvDAL& moteur, const QString& valeur) {
    return EchapperMySQL(exigerMySQL(moteur, "EchapperServeur"), valeur);
}

quint64 ExecuterServeur(TZuvDAL& moteur, const QString& sql) {
    TConnexionMySQL& c = exigerMySQL(moteur, "ExecuterServeur").MySQLDataBase();
    std::lock_guard verrou(VerrouConnexionMySQL(&c));
    return c.Executer(sql.toUtf8());
}

QList<QStringList> LignesServeur(TZuvDAL& moteur, const QString& sql) {
    return LignesMySQL(exigerMySQL(moteur, "LignesServeur"), sql);
}

bool TableServeurExiste(TZuvDAL& moteur, const QString& table) {
    return TableSchemaMySQLExiste(exigerMySQL(moteur, "TableServeurExiste"), table);
}

TUniteServeur::TUniteServeur(std::unique_ptr<TUniteMySQL> unite) : unite_(std::move(unite)) {}
TUniteServeur::~TUniteServeur() = default;

std::unique_ptr<TUniteServeur> TUniteServeur::Ouvrir(TZuvDAL& moteur) {
    TZuvMoteurMySQL* mysql = moteurMySQL(&moteur);
    if (!mysql)
        return nullptr;
    return std::unique_ptr<TUniteServeur>(
        new TUniteServeur(std::make_unique<TUniteMySQL>(mysql->ConnexionPartagee())));
}

void TUniteServeur::Valider() {
    unite_->Valider();
}
void TUniteServeur::SurValidationImplicite(std::function<void()> avant) {
    unite_->AvantValidationImplicite = std::move(avant);
}

bool SchemaServeurExiste(const QString& hote, int port, const QString& utilisateur, const QString& motDePasse,
                         const QString& schema) {
    TConnexionMySQL c;
    c.Host = hote;
    c.Port = port;
    c.UserName = utilisateur;
    c.Password = motDePasse;
    c.Connecter();
    const quint64 lignes = c.Executer(
        (QStringLiteral("SELECT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA WHERE SCHEMA_NAME = '") +
         c.Echapper(schema) + u'\'')
            .toUtf8());
    c.Deconnecter();
    return lignes > 0;
}

bool EssayerConnexionServeur(const QString& adresse, const QString& utilisateur, const QString& motDePasse,
                             bool tls, QString& erreur, QString* version) {
    return EssayerConnexionMySQL(adresse, utilisateur, motDePasse, tls, erreur, version);
}

} // namespace AccesMoteur

std::recursive_mutex* VerrouInstructionsMoteur(TZuvDAL* Moteur) {
    if (auto* jet = dynamic_cast<TZuvMoteurJet*>(Moteur))
        return &jet->Store().verrou();
    if (auto* sqlite = dynamic_cast<TZuvMoteurSQLite*>(Moteur))
        return &sqlite->SCTransactionSQLiteEnCours();
    if (TZuvMoteurMySQL* mysql = moteurMySQL(Moteur))
        return &VerrouConnexionMySQL(&mysql->MySQLDataBase());
    return nullptr;
}
