/*
 * Gives access to the numbered environment records held by the central service and ties them to
 * the registry configurations of the same numbers. Operations on those records go through
 * ConnecterProduction, which picks the identifiers and connects production_; when it returns false
 * they stop with an empty or false result. Storing a record continues with CreerComptesSysteme
 * when the record read back has a commons server. That step connects with identifiants_, which
 * ConnecterProduction fills on its registry path. AffecterEnvironnementZUV stands apart: it needs
 * only the registry and the text file in the commons folder.
 */
#include "environment/configuration/U_Environnement.h"

#include "environment/configuration/U_ChargementEnvironnement.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/fichiers/U_Registre.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/texte/U_Cryptage.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/CodePages.h"
#include "platform/Registre.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

namespace {

// A function-local static is built at the first call, so it does not depend on initialisation
// order between units. The reference lets ObtenirInstance fill the pointer and LibererInstance
// empty it.
std::unique_ptr<TEnvironnementZuv>& instanceEnvironnement() {
    static std::unique_ptr<TEnvironnementZuv> i;
    return i;
}

// User, password, server and base of the command line and the central server settings.
TEnregIdentifiantsYav identifiantsLigneDeCommande() {
    TEnregIdentifiantsYav r;
    r.Utilisateur = ValeurParametre(QStringLiteral("/UTIL="), u'=', u' ');
    // The encrypted parameter wins as soon as it is present, even with an empty value; /MDPC= is
    // read only without it.
    if (ParametrePresent(QStringLiteral("/PASSCRYPTE=")))
        r.MotDePasse =
            DecrypterMotDePasse(ValeurParametre(QStringLiteral("/PASSCRYPTE="), u'=', u' '), CleMotDePasse());
    else
        r.MotDePasse = ValeurParametre(QStringLiteral("/MDPC="), u'=', u' ');
    // Server and base come from the globals, not from /SERVER= and /BASE=, so a caller that needs
    // a login first must do it before calling this.
    r.Serveur = YavClientSQLServeur;
    r.Base = YavClientSqlBase;
    return r;
}

bool collaborateurConnecteViaYav() {
    const auto& f = CrochetsYavClient().ConnexionCollaborateurViaYav;
    // A hook that is not installed counts as "not connected".
    return f && f();
}

void connecterCollaborateurViaYav(const QString& u, const QString& p, const QString& s, const QString& b) {
    if (const auto& f = CrochetsYavClient().ConnecterCollaborateurViaYav)
        f(u, p, s, b);
}

int numeroConfigurationLigneDeCommande() {
    const QString v = ValeurParametre(QStringLiteral("/CONFIG:"), u':', u' ');
    // "/CONFIG:12" gives 12, while a missing or non-numeric value gives -1. Without the test,
    // toInt would turn such text into 0, which is itself a configuration number.
    return EstNumerique(v) ? v.toInt() : -1;
}

} // namespace

TConfigRegistreYav LireConfigurationRegistreYav(int ConfigNum) {
    TConfigRegistreYav c;
    // An out-of-range number such as 100 gives an empty record instead of an error, so callers
    // detect it by an empty field.
    if (ConfigNum < -1 || ConfigNum > 99)
        return c;
    const QString cle = CleConfiguration(ConfigNum);
    c.Libelle = LireRegistreIni(HKEY_CURRENT_USER, cle, QStringLiteral("Libelle"));
    c.WinCommun = LireRegistreIni(HKEY_CURRENT_USER, cle, QStringLiteral("WinCommun"));
    c.GedVantorServeur = LireRegistreIni(HKEY_CURRENT_USER, cle, QStringLiteral("GedVantorServeur"));
    c.GedVantorBase = LireRegistreIni(HKEY_CURRENT_USER, cle, QStringLiteral("GedVantorBase"));
    return c;
}

int NumeroConfigurationParDefaut(int ConfigNum) {
    if (ConfigNum != -1)
        return ConfigNum;
    const QString libelle = LireConfigurationRegistreYav(-1).Libelle;
    const FichierRegistre registre = Registre(HKEY_CURRENT_USER);
    // The scan stops at the first missing key, so numbers must follow one another: with 0, 1 and 3
    // present, 3 is not examined.
    for (int i = 0; registre.cleExiste(CleConfiguration(i)); ++i)
        if (LireConfigurationRegistreYav(i).Libelle.compare(libelle, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TEnvironnementZuv& TEnvironnementZuv::ObtenirInstance() {
    std::unique_ptr<TEnvironnementZuv>& i = instanceEnvironnement();
    if (!i)
        i = std::make_unique<TEnvironnementZuv>();
    return *i;
}

void TEnvironnementZuv::LibererInstance() {
    // References obtained earlier dangle after this. The next ObtenirInstance builds a new object
    // with empty identifiers and default flags.
    instanceEnvironnement().reset();
}

TEnvironnementZuv& EnvironnementZuv() {
    return TEnvironnementZuv::ObtenirInstance();
}

TEnvironnementZuv::TEnvironnementZuv() {
    // A central client that cannot be created leaves no production wrapper: every operation then
    // fails to connect.
    try {
        production_ = CreerDialogueYavClient<TZuvProduction>(false);
    } catch (const std::exception& e) {
        EcrireLigneErreur(QStringLiteral("TEnvironnementZuv : ") + MessageException(e));
    }
}

// Defined here because the header only forward-declares TZuvProduction, and unique_ptr needs the
// complete type to destroy it.
TEnvironnementZuv::~TEnvironnementZuv() = default;

bool TEnvironnementZuv::ConnecterProduction(int ConfigNum) {
    if (UtiliserConnexionEnCours && collaborateurConnecteViaYav())
        return true;
    try {
        TEnregIdentifiantsYav ids;
        // Both halves of a pair are needed: /SERVER= without /BASE= does not count, nor does one
        // global without the other.
        const bool ligneDeCommande =
            (ParametrePresent(QStringLiteral("/SERVER=")) && ParametrePresent(QStringLiteral("/BASE="))) ||
            (!YavClientSQLServeur.isEmpty() && !YavClientSqlBase.isEmpty());
        if (!autoriserConnexion_ && ligneDeCommande) {
            try {
                // Four empty identifiers make the module's login open the client's window, with
                // the user code taken from the registry.
                if (!collaborateurConnecteViaYav())
                    if (const auto& f = CrochetsYavClient().ConnecterCollaborateurViaYav)
                        f(QString(), QString(), QString(), QString());
                // Read after the login, which sets /UTIL= and the two globals this function uses.
                ids = identifiantsLigneDeCommande();
            } catch (const std::exception&) {
                ids = TEnregIdentifiantsYav();
            }
        } else {
            try {
                // -1 is first turned into the numbered configuration with the same label, so its
                // values are read under that number.
                const TConfigRegistreYav config =
                    LireConfigurationRegistreYav(NumeroConfigurationParDefaut(ConfigNum));
                if (config.GedVantorServeur.isEmpty()) {
                    YavClientSQLServeur.clear();
                    YavClientSqlBase.clear();
                } else if (config.GedVantorServeur.compare(identifiants_.Serveur, Qt::CaseInsensitive) != 0 &&
                           config.GedVantorServeur.compare(identifiants_.Serveur + QStringLiteral(":3306"),
                                                           Qt::CaseInsensitive) != 0) {
                    connecterCollaborateurViaYav(identifiants_.Utilisateur, identifiants_.MotDePasse,
                                                 config.GedVantorServeur, config.GedVantorBase);
                }
                // Must follow the login above, whose result comes back through the globals and the
                // command line.
                identifiants_ = identifiantsLigneDeCommande();
            } catch (const std::exception&) {
                identifiants_ = TEnregIdentifiantsYav();
            }
            ids = identifiants_;
        }
        // Thrown inside the try, so a missing wrapper ends like a refused connection: a trace and
        // false.
        if (!production_)
            throw EConnexionYav(QStringLiteral("TZuvProduction"));
        return production_->Connecter(ids.Utilisateur, ids.MotDePasse, ids.Serveur, ids.Base);
    } catch (const std::exception&) {
        Tracer(QString(), QStringLiteral("Connexion à la dll impossible"));
        return false;
    }
}

TZuvEnvironnement TEnvironnementZuv::RecupererConfigurationYAV(const QString& ConfigNum) {
    bool ok = false;
    const int numero = ConfigNum.trimmed().toInt(&ok);
    // Text that is not a number stops here, before a connection is attempted.
    if (!ok || !ConnecterProduction(numero))
        return TZuvEnvironnement();
    return production_->getEnvironnement(ConfigNum.trimmed());
}

void TEnvironnementZuv::SupprimerEnvironnementYAV(int ConfigNum) {
    if (ConnecterProduction(ConfigNum))
        production_->SupprimerEnvironnement(QString::number(ConfigNum));
}

void TEnvironnementZuv::AffecterEnvironnementYAV(const TZuvEnvironnement& Environnement, bool) {
    bool ok = false;
    const int numero = Environnement.Numero.trimmed().toInt(&ok);
    if (!ok || !ConnecterProduction(numero))
        return;
    production_->setEnvironnement(Environnement);
    // Reads the record back from the service, so accounts are created only when the stored
    // environment has a commons server.
    if (EnvironnementCommunsSQL(numero))
        CreerComptesSysteme(numero, Environnement.SrvSQLCommuns, Environnement.SrvSQLDossiers);
}

TEnregEnvironnement TEnvironnementZuv::ObtenirEnvironnementYAV(int ConfigNum) {
    TEnregEnvironnement r;
    if (!ConnecterProduction(ConfigNum))
        return r;
    const TZuvEnvironnement e =
        production_->getEnvironnement(QString::number(NumeroConfigurationParDefaut(ConfigNum)));
    r.SRV_COMMUN = e.SrvSQLCommuns;
    r.SRV_DOSSIER = e.SrvSQLDossiers;
    // Tells that the connection worked, not that the record has content; EnvironnementCommunsSQL
    // therefore tests SRV_COMMUN as well.
    r.RECUPERATION_OK = true;
    return r;
}

TEnregEnvironnement TEnvironnementZuv::ObtenirEnvironnementYAV() {
    return ObtenirEnvironnementYAV(numeroConfigurationLigneDeCommande());
}

bool TEnvironnementZuv::EnvironnementCommunsSQL(int ConfigNum) {
    const TEnregEnvironnement e = ObtenirEnvironnementYAV(ConfigNum);
    return e.RECUPERATION_OK && !e.SRV_COMMUN.isEmpty();
}

bool TEnvironnementZuv::EnvironnementCommunsSQL() {
    return EnvironnementCommunsSQL(numeroConfigurationLigneDeCommande());
}

void TEnvironnementZuv::CreerComptesSysteme(int ConfigNum, const QString& SRVCommun,
                                            const QString& SRVDonnee) {
    // Called for its effect on identifiants_, with which the separate connection below logs in.
    if (!ConnecterProduction(ConfigNum))
        return;
    std::unique_ptr<TIConnexion> connexion;
    try {
        connexion = CreerDialogueYavClient<TIConnexion>(false);
    } catch (const std::exception& e) {
        EcrireLigneErreur(QStringLiteral("TEnvironnementZuv.CreerComptesSysteme : ") + MessageException(e));
        return;
    }
    if (!connexion || !connexion->Connecter(identifiants_.Utilisateur, identifiants_.MotDePasse,
                                            identifiants_.Serveur, identifiants_.Base))
        return;
    const TZuvConnexionSysteme compte = connexion->GetCompteZuvSys(AuthentificationCompteZuvSys());
    const std::pair<QString, QString> serveurs[] = {
        {SRVCommun, QStringLiteral("Choix du serveur des communs")},
        {SRVDonnee, QStringLiteral("Choix du serveur des dossiers")}};
    for (const auto& [serveur, titre] : serveurs) {
        // A maintenance login that succeeds with the system account shows it already exists on
        // this server, so there is nothing to create.
        if (connexion->ConnectMaintenance(compte.Login, compte.Password, serveur))
            continue;
        // Until the interactive login succeeds or the user gives up (no server chosen); a
        // component that cannot show the window (an error text) counts as giving up.
        bool connecte = false;
        while (!connecte) {
            connecte = connexion->ConnectMaintenanceAvecIHM(serveur, titre);
            // The window comes back only when a server was chosen and no error text was given, for
            // instance after a mistyped password.
            if (!connecte && (!connexion->MessageErreur().isEmpty() || connexion->GetServeur().isEmpty()))
                break;
        }
        if (connecte)
            connexion->CreerUtilisateur(compte.Login, compte.Password);
    }
}

void TEnvironnementZuv::AffecterEnvironnementZUV(int ConfigNum, const QString& SRVCommun,
                                                 const QString& SRVDonnee) {
    const TConfigRegistreYav config = LireConfigurationRegistreYav(ConfigNum);
    if (config.WinCommun.isEmpty())
        return;
    // Qt paths use forward slashes: "C:\Communs" gives "C:/Communs/EnvironnementSQL.zuv".
    const QString chemin =
        QDir(QString(config.WinCommun).replace(u'\\', u'/')).filePath(QStringLiteral("EnvironnementSQL.zuv"));
    QFile f(chemin);
    if (!QFileInfo(chemin).isFile() || !f.open(QIODevice::ReadOnly))
        return;
    QStringList lignes = AnsiVersUnicode(f.readAll()).split(QStringLiteral("\r\n"));
    f.close();
    // The closing line break yields an empty last element: "A=1\r\n" splits into "A=1" and "".
    // Dropping it keeps added lines from following a blank one.
    if (!lignes.isEmpty() && lignes.last().isEmpty())
        lignes.removeLast();
    const auto affecter = [&](const QString& nom, const QString& valeur) {
        for (QString& l : lignes)
            if (l.section(u'=', 0, 0).compare(nom, Qt::CaseInsensitive) == 0 && l.contains(u'=')) {
                l = nom + u'=' + valeur;
                return;
            }
        lignes << nom + u'=' + valeur;
    };
    // Mind the names: SRVCommun goes under WinAdrSrvDonnees, and SRVDonnee under
    // WinAdrSrvDossiers.
    affecter(QStringLiteral("WinAdrSrvDonnees"), SRVCommun);
    affecter(QStringLiteral("WinAdrSrvDossiers"), SRVDonnee);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(UnicodeVersAnsi(QString(lignes.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")))) < 0)
        EcrireLigneErreur(QStringLiteral("Ecriture de \"%1\" impossible : %2").arg(chemin, f.errorString()));
}

void InstallerEnvironnementZuv() {
    CrochetsEnvironnement().EnvironnementCentral =
        [](const QString& numero) -> std::optional<TZuvEnvironnement> {
        // The optional returned here is always engaged: a failed connection arrives as an empty
        // record, not as nullopt.
        return EnvironnementZuv().RecupererConfigurationYAV(numero);
    };
}
