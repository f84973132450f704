/*
 * Wraps the services handed out by FournisseurYavClient (connection, production environments,
 * connection strings) so that callers work with plain records and neutral results. A wrapper takes
 * its service in its constructor, and its methods then pass a lambda to Appel, with the result to
 * start from, or to Executer when nothing comes back. Optional answers from the service are copied
 * field by field into default-made records, so an absent answer reaches the caller as a default
 * record. Connecting has to come before the questions that depend on a session, and both Connecter
 * methods also settle the error texts and the nomad flag. The trace file flag and the message form
 * are shared by the whole process. InstancierDialogueYavClient is the guarded way to build a
 * wrapper, since constructors may throw.
 */
#include "environment/yavclient/U_DialogueYavClientCrossTalk.h"

#include "environment/yavclient/F_MessageZuvYavClientCom.h"
#include "foundation/noyau/U_CreerFiches.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_ZuvException.h"
#include "platform/Plateforme.h"

#include <atomic>

namespace {

// Whether one assignment of the trace file has succeeded in this process. Atomic because wrappers
// may be created from several threads.
std::atomic<bool> g_fichierTraceRemis{false};
// One form for the process: CreerFiche receives this pointer before it is used, so wrappers share
// the form instead of holding their own.
TFormMessageZuvYavClientCom* g_formMessage = nullptr;

// Number, label and servers of an environment object.
void CopierEnvironnement(const TEnvironnementYav& e, TZuvEnvironnement& r) {
    // These four fields are what both readers have in common. The callers add the rest: the firm
    // codes for TIConnexionBase, the JSON text for TZuvProductionBase. A field that neither adds
    // keeps its default.
    r.Numero = e.code;
    r.Libelle = e.libelle;
    r.SrvSQLCommuns = e.srvCommun;
    r.SrvSQLDossiers = e.srvData;
}

} // namespace

// ---- Base

TDialogueYavClient::~TDialogueYavClient() = default;

// The system's temporary folder comes first, the private one replaces it when it is empty.
QString CheminFichierTraceYavClient() {
    QString dossier = RepTempSysteme;
    if (dossier.isEmpty())
        dossier = RepertoireTemporairePrive();
    // Avoids a doubled separator: "/tmp" and "/tmp/" both give "/tmp/ZuvYavClientCOM.rpt".
    if (!dossier.endsWith(u'/'))
        dossier += u'/';
    return dossier + QStringLiteral("ZuvYavClientCOM.rpt");
}

// Touches the flag and not the file: the next Create() in trace mode will again pass true to
// AffecterFichierTrace.
void ReinitialiserFichierTraceYavClient() {
    g_fichierTraceRemis = false;
}

// Called at the end of a wrapper's constructor. Outside trace mode it does nothing; in trace mode
// a refused trace file throws, which makes the construction itself fail.
void TDialogueYavClient::Create() {
    if (!ModeTrace)
        return;
    // The second argument is true until an assignment succeeds and false afterwards, so later
    // wrappers in the same run are told apart from the first one.
    if (!AffecterFichierTrace(CheminFichierTraceYavClient(), !g_fichierTraceRemis))
        throw EZuvException(
            NomClasse() + QStringLiteral(".Create()"),
            QStringLiteral("Echec d'affectation du fichier de traces auprès de la librairie"));
    // Set after the check on purpose: when the assignment fails the flag stays false, and the next
    // wrapper still counts as the first.
    g_fichierTraceRemis = true;
}

// In macro mode nobody is there to close a window, so nothing is shown. Otherwise the form gets
// the caller's text plus the short and full error texts this wrapper holds at that moment, so call
// it before another service call can replace them.
void TDialogueYavClient::AfficherErreurAvance(const QString& LibErreurBase) {
    if (EstModeMacro())
        return;
    CreerFiche<TFormMessageZuvYavClientCom>(g_formMessage);
    g_formMessage->AfficherFeuille(LibErreurBase, MessageErreur(), MessageErreurComplet());
}

// The full text is the short one with the exception's class in front: class "EZuvException" and
// message "Echec" give "Echec" and "[EZuvException] Echec".
void TextesExceptionYav(const std::exception& e, QString& court, QString& complet) {
    court = MessageException(e);
    complet = u'[' + NomClasseException(e) + QStringLiteral("] ") + court;
}

// ---- Safe creation

std::unique_ptr<TDialogueYavClient> InstancierDialogueYavClient(const TClasseDialogueYavClient& Classe,
                                                                bool ClientYav, bool Silencieux) {
    // ClientYav changes the wording alone, naming either YavClient or the GED; creation goes the
    // same way for both.
    const QString modele =
        ClientYav
            ? QStringLiteral("Configuration incorrecte : impossible de dialoguer avec YavClient !\r\n"
                             "Vérifiez que YavClient est bien à jour puis redémarrez l'application.\r\n")
            : QStringLiteral("Configuration incorrecte : impossible de dialoguer avec la GED !\r\n"
                             "Vérifiez que la GED est bien à jour puis redémarrez l'application.\r\n");
    // Traced before the attempt, so the name of the class is known even when its constructor
    // fails.
    Tracer(QString(), QStringLiteral("Dialogue avec YavClient \"") + Classe.Nom + u'"');
    std::unique_ptr<TDialogueYavClient> resultat;
    try {
        resultat = Classe.Creer();
    } catch (const std::exception& e) {
        // This failure must stay distinguishable from an ordinary one, so it goes on to the caller
        // as an exception. Other std::exception failures end as a null pointer, and the caller has
        // to test for it.
        if (MessageException(e).contains(QStringLiteral("(sandbox)")))
            throw;
        resultat.reset();
    }
    // In silent mode the error log is the sole sign of the failure besides the null result. In the
    // other mode nothing is written here, and reporting is left to the caller.
    if (!resultat && Silencieux)
        EcrireErreur(modele); // the last line, the component's detail, is left empty
    return resultat;
}

// ---- Connection service

namespace {

// The nomad flag after a connection (false when it cannot be read; the connection's own error
// texts are kept); a nomad base is noted in the error log.
template <class S> bool LireNomade(S& service, const QString& prefixe) {
    // The question goes straight to the service instead of through Appel. A failure therefore
    // counts as "not nomad" and cannot turn a successful connection into an error.
    bool nomade = false;
    try {
        nomade = service.isConnexionNomade();
    } catch (const std::exception&) {
        nomade = false;
    }
    if (nomade)
        EcrireErreur(prefixe + QStringLiteral(":YavClientNomade=OUI"));
    return nomade;
}

} // namespace

TIConnexionBase::TIConnexionBase() : TIConnexionBase(ClassName()) {}

// Derived wrappers pass their own class name, which Create() puts in its exception. The service is
// obtained first and Create() comes last; if either throws, the destructor does not run, as the
// object was never completed.
TIConnexionBase::TIConnexionBase(QString nomClasse) : TDialogueYavClientService(std::move(nomClasse)) {
    FService = FournisseurYavClient()->CreerConnexion();
    Create();
}

// Closes the session with the wrapper's life, so callers need no disconnect call of their own.
TIConnexionBase::~TIConnexionBase() {
    if (!FService)
        return;
    // A destructor is noexcept by default: an exception leaving it would end the program, hence
    // the catch of everything.
    try {
        FService->Deconnect();
    } catch (...) {
        // the service goes anyway
    }
}

// The one connection method of this class that freezes the error texts and updates
// BaseYavClientNomade; after the other ways of connecting below, the flag keeps its earlier value.
bool TIConnexionBase::Connecter(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                                const QString& NomBase) {
    const bool r =
        Appel(false, [&](IZuvConnexion& s) { return s.Connect(Utilisateur, MotDePasse, Adresse, NomBase); });
    // The test is on the service and not on r: the nomad question is asked after a refused
    // connection too.
    if (FService) {
        FigerErreur(); // the connection's texts, not those of the nomad question
        BaseYavClientNomade = LireNomade(*FService, QStringLiteral("TIConnexionBaseBase"));
    }
    return r;
}

bool TIConnexionBase::ConnecterService(const QString& Utilisateur, const QString& MotDePasse,
                                       const QString& Adresse, const QString& NomBase) {
    return Appel(
        false, [&](IZuvConnexion& s) { return s.ConnectService(Utilisateur, MotDePasse, Adresse, NomBase); });
}

bool TIConnexionBase::ConnectMaintenance(const QString& Utilisateur, const QString& MotDePasse,
                                         const QString& Adresse) {
    return Appel(false,
                 [&](IZuvConnexion& s) { return s.ConnectMaintenance(Utilisateur, MotDePasse, Adresse); });
}

bool TIConnexionBase::ConnectMaintenanceAvecIHM(const QString& Serveur, const QString& TitreFenetre) {
    return Appel(false, [&](IZuvConnexion& s) { return s.ConnectMaintenanceavecIHM(Serveur, TitreFenetre); });
}

bool TIConnexionBase::ConnectAvecIHM(const QString& Utilisateur, const QString& Serveur, const QString& Base,
                                     const QString& TitreFenetre) {
    return Appel(
        false, [&](IZuvConnexion& s) { return s.ConnectavecIHM(Utilisateur, Serveur, Base, TitreFenetre); });
}

bool TIConnexionBase::CreerUtilisateur(const QString& Utilisateur, const QString& MotDePasse) {
    return Appel(false, [&](IZuvConnexion& s) { return s.creerUtilisateur(Utilisateur, MotDePasse); });
}

QString TIConnexionBase::GetServeur() {
    return Appel(QString(), [](IZuvConnexion& s) { return s.getServer(); });
}

QString TIConnexionBase::GetDatabase() {
    return Appel(QString(), [](IZuvConnexion& s) { return s.getDatabase(); });
}

std::optional<TCollaborateurYav> TIConnexionBase::GetCollab() {
    return Appel(std::optional<TCollaborateurYav>(), [](IZuvConnexion& s) { return s.getCollab(); });
}

QString TIConnexionBase::RecupererPhotoCollaborateur() {
    return Appel(QString(), [](IZuvConnexion& s) { return s.RecupererPhotoCollaborateur(); });
}

// Just the login and the password are carried over. When the service gives no account, the caller
// receives the default record, not an error.
TZuvConnexionSysteme TIConnexionBase::GetCompteZuvSys(const QString& authentification) {
    return Appel(TZuvConnexionSysteme(), [&](IZuvConnexion& s) {
        TZuvConnexionSysteme r;
        if (const std::optional<TZuvConnexionSysteme> compte = s.getCompteZuvSys(authentification)) {
            r.Login = compte->Login;
            r.Password = compte->Password;
        }
        return r;
    });
}

bool TIConnexionBase::AvacActif(const QString& AdrCode) {
    return Appel(false, [&](IZuvConnexion& s) { return s.IsAvac(AdrCode); });
}

int TIConnexionBase::NbDossiersAVAC() {
    return Appel(0, [](IZuvConnexion& s) { return s.getNbDossiersAVAC(); });
}

bool TIConnexionBase::CodeDossierAutorise(int IAdrId) {
    return Appel(false, [&](IZuvConnexion& s) { return s.isDossierAutorise(IAdrId); });
}

bool TIConnexionBase::MySqlAccessible(const QString& AdresseServeurYav) {
    return Appel(false, [&](IZuvConnexion& s) { return s.isMySQLAccessible(AdresseServeurYav); });
}

bool TIConnexionBase::IsMariaDb() {
    return Appel(false, [](IZuvConnexion& s) { return s.isMariaDb(); });
}

bool TIConnexionBase::DossierExiste(const QString& AdrCode) {
    return Appel(false, [&](IZuvConnexion& s) { return s.isDossierExiste(AdrCode); });
}

namespace {

// Turns bare codes into dossier records in which Code alone is filled: "A1" and "B2" give two
// entries, their other fields left at default. A missing list and an empty one both give an empty
// array, so callers cannot tell them apart.
TArrayOfIDossier dossiersDesCodes(const std::optional<QStringList>& codes) {
    TArrayOfIDossier r;
    if (!codes)
        return r;
    r.resize(codes->size());
    // The Qt list is indexed with a signed type and the array with size_t, hence the cast.
    for (qsizetype i = 0; i < codes->size(); ++i)
        r[size_t(i)].Code = codes->at(i);
    return r;
}

} // namespace

TArrayOfIDossier TIConnexionBase::CodesDossiersAutorises() {
    return Appel(TArrayOfIDossier(),
                 [](IZuvConnexion& s) { return dossiersDesCodes(s.CodesDossiersAutorises()); });
}

TArrayOfIDossier TIConnexionBase::CodesDossierAutorisesProduction(int CodeProduit,
                                                                  const QString& CodeSociete) {
    return Appel(TArrayOfIDossier(), [&](IZuvConnexion& s) {
        return dossiersDesCodes(s.CodesDossierAutorisesProduction(CodeProduit, CodeSociete));
    });
}

// Reads a list in two stages within one Appel: the count, then the dossiers by position from 0.
// The order matters, because the production readers receive just a position: the product and
// company are given to the count call alone.
TArrayOfIDossier
TIConnexionBase::listeDossiers(const std::function<int(IZuvConnexion&)>& nombre,
                               const std::function<std::optional<TypeIDossier>(IZuvConnexion&, int)>& dossier,
                               bool avecSociete) {
    return Appel(TArrayOfIDossier(), [&](IZuvConnexion& s) {
        TArrayOfIDossier r;
        const int n = nombre(s);
        // Zero or a negative count ends here; a negative value cast to size_t would ask for an
        // enormous array.
        if (n <= 0)
            return r;
        r.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            const std::optional<TypeIDossier> d = dossier(s, i);
            // A missing dossier leaves its place at default and the array is not shortened: with a
            // count of 3 and nothing at position 1, the result has 3 entries and entry 1 is blank.
            // Callers should expect such blanks.
            if (!d)
                continue;
            TypeIDossier& e = r[size_t(i)];
            e.Nom = d->Nom;
            e.Code = d->Code;
            e.AdrId = d->AdrId;
            // Linked company data is copied on request; the portfolio list passes false, and its
            // entries keep a default Societe.
            if (avecSociete)
                e.Societe = d->Societe;
            e.CodePaie = d->CodePaie;
            e.CodeCompta = d->CodeCompta;
        }
        return r;
    });
}

TArrayOfIDossier TIConnexionBase::DossiersAutorises() {
    return listeDossiers([](IZuvConnexion& s) { return s.getNbDossiersAutorises(); },
                         [](IZuvConnexion& s, int i) { return s.getDossierAutorise(i); }, true);
}

TArrayOfIDossier TIConnexionBase::DossiersAutorisesProduction(int CodeProduit, const QString& CodeSociete) {
    return listeDossiers(
        [&](IZuvConnexion& s) { return s.getNbDossierAutorisesProduction(CodeProduit, CodeSociete); },
        [](IZuvConnexion& s, int i) { return s.DossierAutoriseProduction(i); }, true);
}

// Differs from DossiersAutorisesProduction by its pair of service calls and by leaving out
// Societe. The count and the reader must come from the same pair, or positions would refer to
// another list.
TArrayOfIDossier TIConnexionBase::PortefeuilleProduction(int CodeProduit, const QString& CodeSociete) {
    return listeDossiers(
        [&](IZuvConnexion& s) { return s.getNbDossiersPortefeuilleProduction(CodeProduit, CodeSociete); },
        [](IZuvConnexion& s, int i) { return s.getPortefeuilleProductionAvecParcours(i); }, false);
}

TArrayOfIDossier TIConnexionBase::ListeDossiersJFE() {
    return listeDossiers([](IZuvConnexion& s) { return s.getNbDossierJFE(); },
                         [](IZuvConnexion& s, int i) { return s.getDossierJFE(i); }, true);
}

// Shared by the lookups that return a reduced dossier: six fields are copied, and Societe and the
// other linked data stay at default. Use RecupererDossierComplet when those are needed.
TypeIDossier
TIConnexionBase::unDossier(const std::function<std::optional<TypeIDossier>(IZuvConnexion&)>& lire) {
    return Appel(TypeIDossier(), [&](IZuvConnexion& s) {
        TypeIDossier r;
        if (const std::optional<TypeIDossier> d = lire(s)) {
            r.Code = d->Code;
            r.AdrId = d->AdrId;
            r.CodePaie = d->CodePaie;
            r.CodeCompta = d->CodeCompta;
            // Absent options become an empty list, so a dossier that was found can have its
            // options read without a test for absence.
            r.OptionIOrdane = d->OptionIOrdane ? *d->OptionIOrdane : QStringList();
            r.Nom = d->Nom;
        }
        return r;
    });
}

// An unknown code gives a default record, so the result itself has to be examined to know whether
// the dossier was found.
TypeIDossier TIConnexionBase::GetDossier(const QString& AdrCode) {
    return unDossier([&](IZuvConnexion& s) { return s.getDossier(AdrCode); });
}

TypeIDossier TIConnexionBase::RecupererDossierParSIRET(const QString& CodeSiret) {
    return unDossier([&](IZuvConnexion& s) { return s.getDossierParSIRET(CodeSiret); });
}

// Same service call as GetDossier, but the service's record is returned whole, and an empty
// optional makes "not found" explicit.
std::optional<TypeIDossier> TIConnexionBase::RecupererDossierComplet(const QString& AdrCode) {
    return Appel(std::optional<TypeIDossier>(), [&](IZuvConnexion& s) { return s.getDossier(AdrCode); });
}

std::optional<TypeIDossier> TIConnexionBase::RecupererDossierProduction(const QString& CodeDossierProd,
                                                                        int CodeProduit) {
    return Appel(std::optional<TypeIDossier>(),
                 [&](IZuvConnexion& s) { return s.getDossierProduction(CodeDossierProd, CodeProduit); });
}

// Releases the linked parts of a dossier. Plain fields such as Code, Nom and AdrId are not
// touched, so the record can still be identified afterwards.
void TIConnexionBase::LibererTypeIDossier(TypeIDossier& d) {
    d.OptionIOrdane.Liberer();
    d.Societe.Liberer();
    d.Prescripteur.Liberer();
    d.SocieteMere.Liberer();
    d.SIE.Liberer();
    d.Conseil.Liberer();
    d.OGA.Liberer();
    d.ExerciceCourant.Liberer();
}

// Common to the lookups by company and by dossier, which differ in the lambda they pass.
// JsonConfig is not filled here; TZuvProductionBase::getEnvironnement is the reader that supplies
// it.
TZuvEnvironnement
TIConnexionBase::environnement(const std::function<std::optional<TEnvironnementYav>(IZuvConnexion&)>& lire) {
    return Appel(TZuvEnvironnement(), [&](IZuvConnexion& s) {
        TZuvEnvironnement r;
        if (const std::optional<TEnvironnementYav> e = lire(s)) {
            CopierEnvironnement(*e, r);
            r.CodeCabCompta = e->codeCabinetCompta;
            r.CodeCabPaie = e->codeCabinetPaie;
        }
        return r;
    });
}

TZuvEnvironnement TIConnexionBase::RecupererEnvironnementParSociete(const QString& CodeSocieteYav) {
    return environnement(
        [&](IZuvConnexion& s) { return s.RecupererEnvironnementParSociete(CodeSocieteYav); });
}

TZuvEnvironnement TIConnexionBase::RecupererEnvironnementParDossier(const QString& CodeDossierProd) {
    return environnement(
        [&](IZuvConnexion& s) { return s.RecupererEnvironnementParDossier(CodeDossierProd); });
}

// Call this before RecupererSocieteProduction: that method takes a position and no product, so the
// product is chosen here.
int TIConnexionBase::RecupererListeSocietesProduction(int CodeProduit) {
    return Appel(0, [&](IZuvConnexion& s) { return s.RecupererListeSocietesProduction(CodeProduit); });
}

// A position for which the service has nothing gives a default company.
TZuvSociete TIConnexionBase::RecupererSocieteProduction(int Position) {
    return Appel(TZuvSociete(), [&](IZuvConnexion& s) {
        return s.RecupererSocieteProduction(Position).value_or(TZuvSociete());
    });
}

QString TIConnexionBase::RecupererVersionProduit(int CodeProduit) {
    return Appel(QString(), [&](IZuvConnexion& s) { return s.getVersionProduit(CodeProduit); });
}

// Goes through Executer because the service call returns nothing; the same holds for
// ModifierParametres and ActiverLog. The caller gets no success value back.
void TIConnexionBase::AjouterVersionProduit(int CodeProduit, const QString& Version) {
    Executer([&](IZuvConnexion& s) { s.setVersionProduit(CodeProduit, Version); });
}

QString TIConnexionBase::RecupererParmetres(int CodeProduit, const QString& Entree) {
    return Appel(QString(), [&](IZuvConnexion& s) { return s.getValeurParametre(CodeProduit, Entree); });
}

void TIConnexionBase::ModifierParametres(int CodeProduit, const QString& Entree, const QString& Valeur) {
    Executer([&](IZuvConnexion& s) { s.setParametre(CodeProduit, Entree, Valeur); });
}

bool TIConnexionBase::MajNecessaire(const QString& NomBaseDeDonnees, const QString& FichierDescription) {
    return Appel(false,
                 [&](IZuvConnexion& s) { return s.isMajNecessaire(NomBaseDeDonnees, FichierDescription); });
}

bool TIConnexionBase::MettreAJourBaseSQL(const QString& NomBaseDeDonnees, const QString& FichierDescription,
                                         const QString& FichierDumpSQL) {
    return Appel(false, [&](IZuvConnexion& s) {
        return s.majBDD(NomBaseDeDonnees, FichierDescription, FichierDumpSQL);
    });
}

bool TIConnexionBase::CreerBaseDeDonneesSQL(const QString& NomBaseDeDonnees,
                                            const QString& FichierDescription,
                                            const QString& FichierDumpSQL) {
    return Appel(false, [&](IZuvConnexion& s) {
        return s.creeBDD(NomBaseDeDonnees, FichierDescription, FichierDumpSQL);
    });
}

// The second argument is fixed at true, so this method can start the log but not stop it.
void TIConnexionBase::ActiverLog(const QString& CheminFichier) {
    Executer([&](IZuvConnexion& s) { s.setLog(CheminFichier, true); });
}

// ---- Production environments service

TZuvProductionBase::TZuvProductionBase() : TZuvProductionBase(ClassName()) {}

TZuvProductionBase::TZuvProductionBase(QString nomClasse) : TDialogueYavClientService(std::move(nomClasse)) {
    FService = FournisseurYavClient()->CreerProduction();
}

// Same sequence as TIConnexionBase::Connecter: connect, freeze the error texts, then ask the nomad
// question, whatever the connection returned. Freezing later would mix in what the nomad question
// leaves behind.
bool TZuvProductionBase::Connecter(const QString& Utilisateur, const QString& MotDePasse,
                                   const QString& Adresse, const QString& NomBase) {
    const bool r =
        Appel(false, [&](IZuvProduction& s) { return s.Connect(Utilisateur, MotDePasse, Adresse, NomBase); });
    if (FService) {
        FigerErreur();
        BaseYavClientNomade = LireNomade(*FService, QStringLiteral("TZuvProductionBase"));
    }
    return r;
}

// The JSON is handed over as raw text in JsonConfig, without being parsed. An unknown number gives
// a default record, whose Numero is not the one asked for.
TZuvEnvironnement TZuvProductionBase::getEnvironnement(const QString& Numero) {
    return Appel(TZuvEnvironnement(), [&](IZuvProduction& s) {
        TZuvEnvironnement r;
        if (const std::optional<TEnvironnementYav> e = s.getEnvironnement(Numero)) {
            CopierEnvironnement(*e, r);
            r.JsonConfig = e->jsnSup;
        }
        return r;
    });
}

// Updates or creates, depending on whether the number is already stored. The four texts replace
// the stored ones even when empty, so a caller must pass every value it wants to keep.
bool TZuvProductionBase::setEnvironnement(const QString& Numero, const QString& Lib,
                                          const QString& SrvSQLCommuns, const QString& SrvSQLDossiers,
                                          const QString& JSonConfig) {
    return Appel(false, [&](IZuvProduction& s) {
        TEnvironnementYav e;
        // Starting from the stored record keeps what the parameters do not cover: an environment
        // whose codeCabinetPaie is "P1" still has "P1" after its label is changed. If this read
        // throws, the write below is not reached.
        if (const std::optional<TEnvironnementYav> existant = s.getEnvironnement(Numero))
            e = *existant;
        else
            e.code = Numero;
        e.libelle = Lib;
        e.srvCommun = SrvSQLCommuns;
        e.srvData = SrvSQLDossiers;
        e.jsnSup = JSonConfig;
        return s.setEnvironnement(e);
    });
}

bool TZuvProductionBase::SupprimerEnvironnement(const QString& Numero) {
    return Appel(false, [&](IZuvProduction& s) { return s.supprimerEnvironnement(Numero); });
}

// ---- Connection-string service

TZuvERPBase::TZuvERPBase() : TZuvERPBase(ClassName()) {}

// As for the connection service, Create() follows the service and may make the construction fail.
TZuvERPBase::TZuvERPBase(QString nomClasse) : TDialogueYavClientService(std::move(nomClasse)) {
    FService = FournisseurYavClient()->CreerERP();
    Create();
}

// Splits an encrypted connection string into its five parts with the key given by the caller. When
// the service returns nothing, the parts stay at default, so check them before connecting with
// them.
TZuvChaineCnxAES128 TZuvERPBase::DecrypterChaineConnexion(const QString& ChaineCryptee,
                                                          const QString& CleCryptage) {
    return Appel(TZuvChaineCnxAES128(), [&](IZuvERP& s) {
        TZuvChaineCnxAES128 r;
        if (const std::optional<TChaineConnexionYav> c =
                s.DecrypterChaineConnexion(ChaineCryptee, CleCryptage)) {
            r.Login = c->login;
            r.MotDePasse = c->motDePasse;
            r.Serveur = c->serveur;
            r.BDD = c->bDD;
            r.CodeDossier = c->codeDossier;
        }
        return r;
    });
}
