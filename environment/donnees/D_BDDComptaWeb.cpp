// The dossier's web mirror (a copy of the dossier base on the central server or the remote data
// service, used by the web accounting module) and the firm's web commons, as the accounting data
// module opens, uses and closes them. The writer of the roads' statements, with the marks of what
// the mirror has not taken and their levelling, is the accounting layer's (accounting/copieweb),
// reached through CrochetsCopieWeb and the road under way (RouteBaseWebEnCours).
#include "data/U_NomsBases.h"
#include "data/U_ZuvDataBase.h"
#include "environment/donnees/D_BDDCompta.h"

#include "data/U_AccesMoteur.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/U_AttenteBaseWeb.h"
#include "environment/donnees/U_CrochetsCopieWeb.h"
#include "environment/donnees/U_TachesMiroir.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/miseajour/U_MAJBase.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_ZuvException.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"
#include "platform/dataset/TMemDataSet.h"

#include <QtCore/QScopeGuard>
#include <exception>

namespace {

std::function<bool(bool)>& crochetIntegration() {
    static std::function<bool(bool)> f;
    return f;
}

std::function<void(TZuvDataBase&)>& crochetStructureMySQL() {
    static std::function<void(TZuvDataBase&)> f;
    return f;
}

// Engine of the web bases: the central MySQL server when the commons are files, else the
// engine of the given server address.
TTypeMoteurZuv classeMoteurWeb(const QString& adresse) {
    if (ObtenirTypeMoteur(AdrSrvDonnees)->genre == TGenreMoteur::Jet)
        return ClasseMoteur(TGenreMoteur::MySQL);
    return ObtenirTypeMoteur(adresse);
}

// Sets a web base's engine: on MySQL the central server with the system account, on the remote
// data service the commons' address; the schema or base name is Nom.
void preparerBaseWeb(TZuvDataBase& base, TTypeMoteurZuv classe, const QString& nom,
                     const QString& structure) {
    base.Close();
    if (classe->genre == TGenreMoteur::MySQL) {
        const TZuvConnexionSysteme compte = DataModuleBDDCommun().GetCompteSysteme();
        base.CreerMoteur(classe, YavClientSQLServeur.trimmed(), compte.Password, nom, QString(),
                         compte.Login);
    } else {
        base.CreerMoteur(classe, AdrSrvDonnees, QString(), nom);
    }
    AccesMoteur::SetGestionCaractereEchappement(*base.Moteur(), false);
    base.SetDatabaseName(nom);
    base.SetRepertoireStructure(RepertoireBase());
    base.SetNomFichierStruct(structure);
}

// The web mirror's server stopped answering (an exchange ran to its bound) while the opening
// connected it or checked its structure: the message is the exchange's error. The opening says
// that the web copy does not answer, not that its names are wrong.
class EBaseWebMuette : public EGestion {
public:
    using EGestion::EGestion;
};

// The box of an opening whose web copy did not answer (Cause: its error): the dossier is not
// opened.
QString messageBaseWebPerdue(const QString& Cause) {
    return QStringLiteral(
               "La base web du dossier %1 ne répond pas : le dossier n'est pas ouvert.\r\n\r\n(%2)")
        .arg(CodeDossierCourant(), Cause);
}

void plafonnerBaseWeb(TZuvDataBase& Web, unsigned Plafond) {
    if (Web.Moteur() && AccesMoteur::ConnexionServeur(Web.Moteur()))
        AccesMoteur::PlafonnerDelaisServeur(*Web.Moteur(), Plafond);
}

QString serveurEtPort() {
    const QString s = YavClientSQLServeur.trimmed();
    const QString hote = s.section(u':', 0, 0);
    bool numerique = false;
    const int port = s.section(u':', 1).toInt(&numerique);
    return QStringLiteral("serveur=\"%1\" port=\"%2\"").arg(hote).arg(numerique ? port : 0);
}

} // namespace

bool RepliquerSurBaseWeb(bool Forcer) {
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    if (!m.MySQLDataBaseDB_D_COMPTA.Connected())
        return false;
    if (Forcer)
        return true;
    return m.TablePARAMETRE()->FieldByName(QStringLiteral("PAR_MODE_PUBLICATION_TESSALD"))->AsInteger() == 0;
}

TZuvDataBase* BaseWebDossier() {
    TZuvDataBase& b = DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA;
    return b.Connected() ? &b : nullptr;
}

bool EstBaseWebDossier(const TZuvDataBase& Base) {
    return &Base == &DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA;
}

TZuvDataBase& BaseWebDossierConnectee() {
    TZuvDataBase* b = BaseWebDossier();
    if (!b)
        throw EGestion(QStringLiteral("Base web du dossier non disponible !"));
    return *b;
}

std::unique_ptr<TZuvQuery> RequeteBaseWeb(const QString& SQL) {
    return CreerObjetRequeteDAL(BaseWebDossierConnectee(), SQL);
}

void SousDelaisReglagesBaseWeb(TZuvDataBase& Base, const std::function<void()>& Changement) {
    if (!EstBaseWebDossier(Base)) {
        Changement();
        return;
    }
    plafonnerBaseWeb(Base, 0);
    const auto retour = qScopeGuard([&Base] { plafonnerBaseWeb(Base, kDelaiBaseWebInteractif); });
    Changement();
}

void DefinirIntegrationDonneesWeb(std::function<bool(bool ForcerIntegration)> Integration) {
    crochetIntegration() = std::move(Integration);
}

bool IntegrationDonneesWebDefinie() {
    return bool(crochetIntegration());
}

void DefinirMiseAJourStructureComptaMySQL(std::function<void(TZuvDataBase&)> MiseAJour) {
    crochetStructureMySQL() = std::move(MiseAJour);
}

bool MiseAJourStructureComptaMySQLDefinie() {
    return bool(crochetStructureMySQL());
}

bool TDataModuleBDDCompta::OuvrirDossierMySQL(bool ConnecterBase) {
    const QString admin = QStringLiteral("ADMIN");
    if (!EnregExiste(kCCommun, QStringLiteral("COLLABORATEUR"), QStringLiteral("COL_CODE"), admin)) {
        _MessageDlg(
            QStringLiteral(
                "Vous devez créer le code collaborateur \"%1\" pour vous connecter à la base YavClient !")
                .arg(admin),
            mtWarning, mbOK);
        return false;
    }
    TDataModuleBDDCommun& commun = DataModuleBDDCommun();
    bool accessible = commun.ModeAccesClient || commun.ServeurYavAccessible;
    if (accessible) {
        TZuvDataBase& miroir = MySQLDataBaseDB_D_COMPTA;
        try {
            // Prepared anew: what used it ends first, and the writers' lock is tried again at once.
            fermerBaseWeb();
            const TTypeMoteurZuv classe = classeMoteurWeb(AdrSrvDossiers);
            const QString nom = (QStringLiteral("d_") + CodeDossierCourant()).toLower();
            preparerBaseWeb(miroir, classe, nom, QStringLiteral("DB_D_QUOREL.STRUCT"));
            // The web user's identifier long enough gives the remote service's key.
            const QString uuid = ValeurParametre(QStringLiteral("/UUID="));
            if (uuid.size() > 15)
                AccesMoteur::DefinirCleEncryptage(miroir.Moteur(), uuid.left(16));
            const bool mysql = classe->genre == TGenreMoteur::MySQL;
            if (mysql)
                Tracer(
                    QStringLiteral("TDataModuleBDDCompta.OuvrirDossierMySQL"),
                    QStringLiteral("Préparation de la connexion à la base de données MySQL: %1 base=\"%2\"")
                        .arg(serveurEtPort(), nom));
            if (ConnecterBase) {
                connecterBaseWeb();
                if (mysql)
                    Tracer(QStringLiteral("TDataModuleBDDCompta.OuvrirDossierMySQL"),
                           QStringLiteral("Fin de la préparation de la connexion à la base de données MySQL: "
                                          "%1 base=\"%2\" "
                                          "OUVERTURE=%3")
                               .arg(serveurEtPort(), nom,
                                    miroir.Connected() ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
            }
        } catch (const EAbort&) {
            throw;
        } catch (const EBaseWebMuette& e) {
            // A server that stopped answering: one box says so (not a question of names), and the
            // dossier is not opened.
            const QString texte = messageBaseWebPerdue(MessageException(e));
            EcrireLigneErreur(texte);
            _MessageDlg(texte, mtError, mbOK);
            return false;
        } catch (const std::exception& e) {
            _MessageDlg(
                QStringLiteral(
                    "Erreur lors de la connexion à la base de données du dossier accessible sur le web !\r\n"
                    "Nous vous invitons à vérifier les noms du serveur et de la base MySQL dans le menu \r\n"
                    "Configuration des applications / Onglet YavClient.\r\n\r\n(%1)")
                    .arg(MessageException(e)),
                mtError, mbOK);
            accessible = false;
        }
    }
    if (accessible)
        return true;
    _MessageDlg(QStringLiteral("ATTENTION !!!\r\nComptabilité ") +
                    (commun.ModeAccesClient ? QStringLiteral("Dastel") : QStringLiteral("Vantor")) +
                    QStringLiteral(" ne peut plus se connecter au dossier sous i-Ordane Vantor,\r\n"
                                   "les données ne seront plus synchronisées.\r\nLe dossier va être fermé !"),
                mtWarning, mbOK);
    return false;
}

void TDataModuleBDDCompta::connecterBaseWeb() {
    TZuvDataBase& web = MySQLDataBaseDB_D_COMPTA;
    // The connection and the questions of the structure's check under the short bound: a frozen
    // server costs the opening one bound, and what follows of it is not waited for again.
    plafonnerBaseWeb(web, kDelaiBaseWebInteractif);
    TAttenteBaseWeb attente;
    try {
        web.Open();
        if (crochetStructureMySQL())
            crochetStructureMySQL()(web);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // A server that stopped answering is said so, not taken for a wrong name.
        if (web.Moteur() && AccesMoteur::ConnexionServeur(web.Moteur()) &&
            AccesMoteur::ServeurSilencieux(web.Moteur()))
            throw EBaseWebMuette(MessageException(e));
        throw;
    }
}

void TDataModuleBDDCompta::fermerBaseWeb() {
    AttendreTachesMiroir();
    if (const auto& fermeture = CrochetsCopieWeb().Fermeture)
        fermeture();
    TZuvDataBase& web = MySQLDataBaseDB_D_COMPTA;
    if (web.Connected())
        web.Close();
}

void TDataModuleBDDCompta::FermerDossierMySQL() {
    fermerBaseWeb();
}

bool TDataModuleBDDCompta::envoyerBaseWeb(const QString& Operation, const QStringList& Requetes,
                                          const QString& Compte) {
    if (Requetes.isEmpty() || (!RouteBaseWebEnCours() && !BaseWebDossier()))
        return true;
    // With the statements of a road of the web copy's writer, after its local writes, under the
    // writers' lock.
    return dansRouteBaseWeb(Operation, Compte,
                            [&] { RouteBaseWebEnCours()->Joindre(Operation, Requetes, Compte); });
}

bool TDataModuleBDDCompta::dansRouteBaseWeb(const QString& Operation, const QString& Compte,
                                            const std::function<void()>& Ecriture) {
    if (RouteBaseWebEnCours()) {
        Ecriture();
        return true;
    }
    // One writer reaches the web copy: without it, nothing is written that it would not follow.
    const QString sansEcrivain =
        QStringLiteral("%1 : l'écrivain de la base web du dossier %2 n'est pas installé, rien n'est écrit !")
            .arg(Operation, CodeDossierCourant());
    const auto& route = CrochetsCopieWeb().Route;
    if (!route)
        throw EGestion(sansEcrivain);
    return route(Operation, Compte, [&] {
        if (!RouteBaseWebEnCours())
            throw EGestion(sansEcrivain);
        Ecriture();
    });
}

TZuvDataBase& TDataModuleBDDCompta::_MySQLDatabaseDB_C_COMPTA() {
    TZuvDataBase& base = MySQLDatabaseDB_C_COMPTA;
    if (base.Connected())
        return base;
    try {
        const QString nom = QStringLiteral("C_COMPTA");
        preparerBaseWeb(base, classeMoteurWeb(AdrSrvDonnees), nom, QStringLiteral("DB_C_QUOREL.STRUCT"));
        // The schema may not exist yet: the base then stays closed.
        if (base.Executer(
                QStringLiteral("SELECT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA WHERE SCHEMA_NAME = %1")
                    .arg(LitteralTexteJet(nom))) > 0)
            base.Open();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        throw EGestion(
            QStringLiteral(
                "Erreur lors de la connexion à la base de données de YavClient !\r\n\r\nNous vous invitons à "
                "vérifier les noms du serveur et de la base MySQL dans le menu Configuration des "
                "applications / Onglet YavClient ainsi que les mots de passe des administrateurs de "
                "YavClient et de DareduDarera qui doivent être identiques.\r\n\r\n(%1)")
                .arg(MessageException(e)));
    }
    return base;
}

void TDataModuleBDDCompta::SetParQuorel(bool Valeur) {
    parQuorel_ = Valeur;
    if (RepliquerSurBaseWeb(true))
        envoyerBaseWeb(QStringLiteral("Publication du dossier"),
                       {QStringLiteral("UPDATE PARAMETRE SET PAR_QUOREL = %1").arg(Valeur ? 1 : 0)},
                       QString());
}

bool TDataModuleBDDCompta::IntegrerDonneesQuorel(bool PForcerIntegration) {
    if (!crochetIntegration())
        throw EGestion(QStringLiteral("L'intégration des données saisies sur le web n'est pas disponible !"));
    return crochetIntegration()(PForcerIntegration);
}

bool TDataModuleBDDCompta::ouvrirMiroirALOuverture(bool OuvrirDossierQuorel) {
    const QString programme = NomProgrammeCourant();
    const bool compta = MemeNomExecutable(programme, QStringLiteral("dazadoroz.exe"));
    const bool paie = MemeNomExecutable(programme, QStringLiteral("joxpaie.exe"));
    if (!(compta || paie) || !ContexteGestion().EnregDossier.DOS_PUBLI_WEB || !OuvrirDossierQuorel ||
        EstModeMacro())
        return true;
    if (paie)
        return OuvrirDossierMySQL(true);
    if (!OuvrirDossierMySQL(true))
        return false;
    // What the web copy missed of this dossier's writes goes there first (the web copy's writer):
    // while it is behind, the integration waits.
    const QString report = CrochetsCopieWeb().MiseANiveau ? CrochetsCopieWeb().MiseANiveau() : QString();
    if (ParametrePresent(QStringLiteral("/SAISIEPANIERE")))
        return true;
    TDataModuleBDDCommun& commun = DataModuleBDDCommun();
    try {
        if (RepliquerSurBaseWeb(true))
            parQuorel_ = LireValeurChampEntierDAL(BaseWebDossierConnectee(), QStringLiteral("PARAMETRE"),
                                                  QStringLiteral("0"), 0, QStringLiteral("PAR_QUOREL")) != 0;
        if (commun.ModeAccesClient)
            ChargerFonctionsAccesClient();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The web copy lost (during its catch-up, or right after): the dossier is not opened, what
        // its web copy has not taken stays marked; one box says why.
        const QString texte = messageBaseWebPerdue(MessageException(e));
        EcrireLigneErreur(texte);
        _MessageDlg(texte, mtError, mbOK);
        return false;
    }
    if (commun.ModeAccesClient && parQuorel_ && !commun.AccesCollabComptaDastelWeb) {
        _MessageDlg(
            QStringLiteral(
                "Ce dossier a été publié pour Quorel ! \r\nVeuillez-vous rapprocher de votre cabinet si "
                "toutefois vous souhaitez utiliser Comptabilité Dastel Web.\r\n\r\nL'application va se "
                "fermer !"),
            mtWarning, mbOK);
        return false;
    }
    // While the web copy is not level with the dossier, the integration waits: it decides from
    // the web copy's marks.
    if (!report.isEmpty()) {
        _MessageDlg(report, mtWarning, mbOK);
        return true;
    }
    if (crochetIntegration())
        IntegrerDonneesQuorel(false);
    return true;
}

void TDataModuleBDDCompta::ChargerFonctionsAccesClient() {
    TZuvDataBase& miroir = BaseWebDossierConnectee();
    QString sql = QStringLiteral("SELECT FONC_CODE FROM FONCTION");
    const int utilisateur = DataModuleBDDCommun().WebUserId;
    if (utilisateur != -1) {
        const QString droits =
            QStringLiteral("SELECT WUSERDRT_CODE AS FONC_CODE FROM WUSER_DROIT WHERE (WUSER_ID = %1) AND "
                           "(WUSERDRT_I_TYPE = 1)")
                .arg(utilisateur);
        if (NbEnregRequeteDAL(miroir, droits) > 0)
            sql = droits;
    }
    auto q = CreerObjetRequeteDAL(miroir, sql);
    TMemDataSet& t = *fonctionsAccesClient_;
    t.Close();
    t.SupprimerChamps();
    t.IndexDefs.clear();
    t.FieldDefs.clear();
    t.CreerChamp(QStringLiteral("FONC_CODE"), ftString, 50);
    t.AddIndex(kIndexClePrimaire, QStringLiteral("FONC_CODE"),
               TIndexOptions(ixPrimary | ixUnique | ixCaseInsensitive));
    t.Open();
    for (q->First(); !q->Eof(); q->Next()) {
        t.Append();
        t.FieldByName(QStringLiteral("FONC_CODE"))
            ->SetAsString(q->FieldByName(QStringLiteral("FONC_CODE"))->AsString());
        t.Post();
    }
    t.SetIndexName(kIndexClePrimaire);
}
