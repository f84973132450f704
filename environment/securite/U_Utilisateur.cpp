/*
 * Tracks who is at work through rows of UTILISATEUR, in the commons and in the open dossier's
 * base. A connection purges stale rows, then inserts its own when a count finds none; a timer
 * stamps the dossier row, and other workstations take a recent stamp as a live user. Rows are
 * found again by the text of NomConnexion, so connecting, refreshing and disconnecting must run
 * under the same modes. Commons errors reach the caller, while the dossier side catches them,
 * EAbort apart. A separate method gathers the collaborator's name, photo or initials for display.
 */
#include "environment/securite/U_Utilisateur.h"

#include "data/U_AccesMoteur.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvTable.h"
#include "environment/configuration/U_ChargementEnvironnement.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/securite/U_ModuleCommuns.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_Conteneurs.h"
#include "foundation/texte/U_ZuvException.h"
#include "foundation/theme/D_Theme.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTimer>

namespace {
const QString kMarqueAccesClient = QStringLiteral("#AC");

bool dialecteMySQL(const QString& base) {
    // A base that TrouverDataBase does not find counts as not MySQL, so the callers then build the
    // Jet form of their SQL.
    const TZuvDataBase* b = TrouverDataBase(base);
    return b && AccesMoteur::DialecteMySQL(b->Moteur());
}

// Rows written more than `secondes` ago, measured on the clock of the engine that wrote them
// (rows are stamped with the engine's NOW()), compared as dates and times.
QString plusAncienQue(const QString& base, int secondes) {
    if (dialecteMySQL(base))
        return QStringLiteral("(UTI_DATE_HEURE < NOW() - INTERVAL %1 SECOND)").arg(secondes);
    // Outside MySQL, date arithmetic counts in days: 12 hours is 43200 / 86400 = 0.5. Format 'f'
    // with 10 decimals rules out an exponent in the SQL and keeps a point as decimal sign.
    return QStringLiteral("(UTI_DATE_HEURE < NOW() - %1)").arg(QString::number(secondes / 86400.0, 'f', 10));
}
QString recenteDe(const QString& base, int secondes) {
    if (dialecteMySQL(base))
        return QStringLiteral("(UTI_DATE_HEURE >= NOW() - INTERVAL %1 SECOND)").arg(secondes);
    // The same conversion for the activity window: 135 seconds give 0.0015625000 day.
    return QStringLiteral("(UTI_DATE_HEURE >= NOW() - %1)").arg(QString::number(secondes / 86400.0, 'f', 10));
}

// Deletes by age alone, whoever owns the row, so one workstation clears what others left behind
// after a crash.
void purgerPerimees(const QString& base) {
    ExecuterSQL(base,
                QStringLiteral("DELETE * FROM UTILISATEUR WHERE ") +
                    plusAncienQue(base, HeuresConnexionPerimee * 3600),
                true);
}

// The single value of a counting query; the data layer's errors pass on.
int compter(const QString& base, const QString& sql) {
    std::unique_ptr<TZuvQuery> q = CreerObjetRequete(base, sql, false);
    q->Open();
    return q->Eof() ? 0 : q->Fields(0)->AsInteger();
}

// First column of each row as text, in the order the query returns them; an empty list when there
// is none. Data-layer errors pass on, as with compter.
QStringList codes(const QString& base, const QString& sql) {
    std::unique_ptr<TZuvQuery> q = CreerObjetRequete(base, sql, false);
    q->Open();
    QStringList r;
    for (q->First(); !q->Eof(); q->Next())
        r << q->Fields(0)->AsString();
    return r;
}

void tracerErreur(const std::exception& e) {
    Tracer(NomClasseException(e), QStringLiteral(" | ") + MessageException(e));
}

// True for a client access without the collaborator flag. Such a session has its own "#AC" name
// and stays out of the commons table. Before the common module exists the answer is false, which
// also avoids calling ModuleCommuns too early.
bool accesClientSansCollab() {
    if (!ModuleCommunsCree())
        return false;
    const TModuleCommuns& m = ModuleCommuns();
    return m.ModeAccesClient && !m.AccesCollabComptaDastelWeb;
}

bool programmeComptaOuPaie() {
    const QString p = NomProgramme();
    return p == QStringLiteral("dazadoroz") || p == QStringLiteral("joxpaie");
}

} // namespace

QString NomConnexionPour(const QString& ordinateur, const QString& utilisateur, bool loadBalancing,
                         bool accesClient) {
    // The computer part is cut before the user is added, so a long machine name cannot push the
    // user out: 15 characters and "@" leave 14 of the 30 for the user. "COMPTA-SERVEUR-PARIS" and
    // "martin" give "COMPTA-SERVEUR-@martin".
    const QString nom = loadBalancing
                            ? utilisateur
                            : (accesClient ? kMarqueAccesClient : ordinateur.left(15)) + u'@' + utilisateur;
    return nom.left(30).trimmed();
}

QString LettreAppliConnexion(TListeAppli appli) {
    // aCompta and aPlaq share the letter "C", hence one row for both. An empty result tells
    // ConnexionUtilisateur to write nothing.
    switch (appli) {
    case aCompta:
    case aPlaq:
        return QStringLiteral("C");
    case aImmo:
        return QStringLiteral("I");
    case aPaie:
        return QStringLiteral("P");
    case aORI:
        return QStringLiteral("O");
    default:
        return QString();
    }
}

bool EstModeLoadBalancing() {
    return ModuleCommunsCree() && ModuleCommuns().ModeLoadBalancing;
}

QString TConnexionUtilisateur::NomConnexion() {
    // Computed again at each call from the current modes. A mode that changes between connection
    // and disconnection gives another name, and the first row then stays until the purge.
    return NomConnexionPour(QSysInfo::machineHostName(), NomUtilisateurWindows(), EstModeLoadBalancing(),
                            accesClientSansCollab());
}

// ---- Commons

void TConnexionCommun::ConnecterUtilisateur() {
    if (!programmeComptaOuPaie())
        return;
    // AppliEnCours is tested as a bit mask and accounting wins over payroll. The client portal
    // (aORI) is also recorded as aCompta here, so its row carries "C"; "O" is written by a direct
    // call with aORI.
    if (AppliEnCours & (aCompta | aORI))
        ConnexionUtilisateur(aCompta);
    else if (AppliEnCours & aPaie)
        ConnexionUtilisateur(aPaie);
}

void TConnexionCommun::DeConnecterUtilisateur() {
    if (!programmeComptaOuPaie())
        return;
    // Same order of tests as in ConnecterUtilisateur, so that the application removed is the one
    // that was recorded.
    if (AppliEnCours & (aCompta | aORI))
        DeconnexionUtilisateur(aCompta);
    else if (AppliEnCours & aPaie)
        DeconnexionUtilisateur(aPaie);
}

bool TConnexionCommun::ConnexionUtilisateur(TListeAppli appli) {
    // The purge comes before the early returns: even a session that records no row of its own
    // cleans the table.
    purgerPerimees(kCCommun);
    if (accesClientSansCollab())
        return true;
    // The payroll executable does not announce itself as accounting, even when the accounting bit
    // of AppliEnCours led here.
    if (NomProgramme() == QStringLiteral("joxpaie") && appli == aCompta)
        return true;
    const QString lettre = LettreAppliConnexion(appli);
    if (lettre.isEmpty())
        return true;
    const QString nom = NomConnexion();
    // Counting first keeps a second connection under the same name and letter from adding a
    // duplicate. A row already there keeps its old date. Both values go through one arg call, so a
    // "%2" inside a user name is not taken for a placeholder.
    if (compter(kCCommun,
                QStringLiteral(
                    "SELECT COUNT(*) AS NB FROM UTILISATEUR WHERE (UTI_CODE = %1) AND (UTI_APPLI = %2)")
                    .arg(LitteralTexteJet(nom), LitteralTexteJet(lettre))) == 0)
        ExecuterSQL(
            kCCommun,
            QStringLiteral(
                "INSERT INTO UTILISATEUR (UTI_CODE, UTI_APPLI, UTI_DATE_HEURE) VALUES (%1, %2, NOW())")
                .arg(LitteralTexteJet(nom), LitteralTexteJet(lettre)),
            true);
    // Each path that returns gives true; a failure shows as an exception from the data layer.
    return true;
}

void TConnexionCommun::DeconnexionUtilisateur(TListeAppli appli) {
    QString clause;
    if (appli == aCompta)
        clause = QStringLiteral("(UTI_APPLI = \"C\") OR (UTI_APPLI = \"O\")");
    else if (appli == aPaie)
        clause = QStringLiteral("UTI_APPLI = \"P\"");
    else if (appli == aORI)
        clause = QStringLiteral("UTI_APPLI = \"O\"");
    // An application without a clause, such as aImmo, has nothing to delete here; a client access
    // without the collaborator flag wrote no row.
    if (clause.isEmpty() || accesClientSansCollab())
        return;
    // The brackets around %2 matter: AND binds tighter than OR, so without them the accounting
    // clause would also delete the "O" rows of every other user.
    ExecuterSQL(kCCommun,
                QStringLiteral("DELETE * FROM UTILISATEUR WHERE (UTI_CODE = %1) AND (%2)")
                    .arg(LitteralTexteJet(NomConnexion()), clause),
                true);
}

// ---- Dossier

void TConnexionDossier::ConnecterUtilisateur() {
    try {
        purgerPerimees(kDCompta);
        const QString nom = NomConnexion();
        // One row per name in the dossier, with no application letter, unlike the commons. An
        // existing row is left as it is; MAJConnexion renews its date.
        if (compter(kDCompta, QStringLiteral("SELECT COUNT(*) AS NB FROM UTILISATEUR WHERE (UTI_CODE = %1)")
                                  .arg(LitteralTexteJet(nom))) == 0)
            ExecuterSQL(
                kDCompta,
                QStringLiteral("INSERT INTO UTILISATEUR (UTI_CODE, UTI_DATE_HEURE) VALUES (%1, NOW())")
                    .arg(LitteralTexteJet(nom)),
                true);
    } catch (const EAbort&) {
        // EAbort is rethrown ahead of the general handler, so a cancellation still reaches the
        // caller while other errors end in the log. The dossier methods below follow the same
        // pattern.
        throw;
    } catch (const std::exception& e) {
        tracerErreur(e);
    }
}

void TConnexionDossier::DeConnecterUtilisateur() {
    DeConnecterUtilisateur(NomConnexion());
}

// Takes the exact stored name, so it can also remove another workstation's row, for instance one
// listed by RecupererListeUtilisateursConnectes.
void TConnexionDossier::DeConnecterUtilisateur(const QString& NomUtilisateur) {
    try {
        ExecuterSQL(kDCompta,
                    QStringLiteral("DELETE * FROM UTILISATEUR WHERE (UTI_CODE = %1)")
                        .arg(LitteralTexteJet(NomUtilisateur)),
                    true);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        tracerErreur(e);
    }
}

void TConnexionDossier::MAJConnexion() {
    try {
        // An update alone: if the row was purged or deleted, nothing is written and the user stays
        // absent until ConnecterUtilisateur runs again.
        ExecuterSQL(kDCompta,
                    QStringLiteral("UPDATE UTILISATEUR SET UTI_DATE_HEURE = NOW() WHERE (UTI_CODE = %1)")
                        .arg(LitteralTexteJet(NomConnexion())),
                    true);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        tracerErreur(e);
    }
}

bool TConnexionDossier::VerifierUtilisateursConnectes(bool AfficherErreur, bool DossierOuvert, const QString&,
                                                      const QString&) {
    // In client-access mode the check is skipped, with or without the collaborator flag, and the
    // answer is that nobody else is connected.
    if (accesClientSansCollab() || (ModuleCommunsCree() && ModuleCommuns().ModeAccesClient))
        return false;
    if (!DossierOuvert)
        return false;
    QStringList trouves;
    try {
        // The 135-second window covers two refreshes of 60 seconds plus 15, so a workstation that
        // misses one refresh still counts as present. Rows under this session's own name are left
        // out.
        trouves =
            codes(kDCompta,
                  QStringLiteral("SELECT UTI_CODE FROM UTILISATEUR WHERE (UTI_CODE <> %1) AND %2")
                      .arg(LitteralTexteJet(NomConnexion()), recenteDe(kDCompta, SecondesConnexionActive)));
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        // A failed query answers false like an empty one, and here the error is not traced.
        return false;
    }
    if (trouves.isEmpty())
        return false;
    QString noms;
    // Client-access rows are kept out of the displayed names but still count for the result. If
    // they are the only ones found, noms stays empty and the second message is shown.
    for (const QString& code : trouves)
        if (!code.contains(kMarqueAccesClient))
            noms += QStringLiteral("\r\n") + code;
    if (AfficherErreur) {
        if (!noms.isEmpty())
            _MessageDlg(QStringLiteral(
                            "Un ou plusieurs collaborateurs sont actuellement connectés sur ce dossier :") +
                            noms,
                        mtWarning, mbOK, 0);
        else
            _MessageDlg(QStringLiteral("Un ou plusieurs utilisateurs i-Ordane Vantor sont actuellement "
                                       "connectés sur ce dossier"),
                        mtWarning, mbOK, 0);
    }
    // True as soon as one other recent row exists, whether or not a message was shown.
    return true;
}

std::unique_ptr<TCleValeur> TConnexionDossier::RecupererListeUtilisateursConnectes() {
    QStringList trouves;
    try {
        // No age condition here, unlike VerifierUtilisateursConnectes: a row whose owner stopped
        // refreshing is listed until it is deleted or purged.
        trouves = codes(kDCompta, QStringLiteral("SELECT UTI_CODE FROM UTILISATEUR WHERE (UTI_CODE <> %1)")
                                      .arg(LitteralTexteJet(NomConnexion())));
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        tracerErreur(e);
        // nullptr stands for an error as well as for an empty list, so the caller must test it
        // before use.
        return nullptr;
    }
    if (trouves.isEmpty())
        return nullptr;
    auto liste = std::make_unique<TCleValeur>();
    for (const QString& code : trouves)
        liste->Ajouter(code, code.contains(kMarqueAccesClient) ? QStringLiteral("2") : QStringLiteral("1"));
    return liste;
}

bool TConnexionDossier::RecupererUtilisateursDastelConnecte() {
    try {
        // "#" is a wildcard of Jet's LIKE: written between brackets; MySQL's LIKE takes it as is.
        const QString motif =
            dialecteMySQL(kDCompta) ? QStringLiteral("\"#AC@%\"") : QStringLiteral("\"[#]AC@*\"");
        // The pattern is anchored at the start of the code, where NomConnexionPour puts the
        // marker. This session's own row is not excluded.
        return !codes(kDCompta,
                      QStringLiteral("SELECT UTI_CODE FROM UTILISATEUR WHERE (UTI_CODE LIKE %1) AND %2")
                          .arg(motif, recenteDe(kDCompta, SecondesConnexionActive)))
                    .isEmpty();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        tracerErreur(e);
        return false;
    }
}

// ---- Refresh of the open dossier's row

TRafraichissementConnexionDossier::TRafraichissementConnexionDossier(QObject* parent)
    : QObject(parent), timer_(new QTimer(this)) {
    // The first stamp comes 60000 ms after construction, so the row must already have been written
    // by ConnecterUtilisateur.
    timer_->setInterval(SecondesRafraichissementConnexion * 1000);
    // Passing this as context ties the connection to the object: once it is destroyed, no refresh
    // runs.
    QObject::connect(timer_, &QTimer::timeout, this, [] { TConnexionDossier::MAJConnexion(); });
    timer_->start();
}

// timer_ is a child of this object, so QObject deletes it; a delete here would free it twice.
TRafraichissementConnexionDossier::~TRafraichissementConnexionDossier() = default;

int TRafraichissementConnexionDossier::Intervalle() const {
    return timer_->interval();
}

TZuvInfosUtilisateur TConnexionUtilisateur::RecupererInfosUtilisateur() {
    TZuvInfosUtilisateur r;
    r.CodeCollaborateur = CodeCollaborateurCourant();
    const auto& libelle = CrochetsEnvironnement().LibelleConfigurationCourante;
    r.LibelleConfigEnCours = libelle ? libelle() : LibelleEnvironnement;
    // A long label is cut to 40 characters and then takes "...", so up to 43 characters are
    // returned.
    if (r.LibelleConfigEnCours.size() > 40)
        r.LibelleConfigEnCours = r.LibelleConfigEnCours.left(40) + QStringLiteral("...");

    if (CabinetLieYavClient()) {
        std::unique_ptr<TIConnexion> connexion = CreerDialogueYavClient<TIConnexion>(true);
        // If any of these steps fails, control falls through to the initials. Once logged in, the
        // method returns even without a name or a photo, and those fields keep their defaults.
        if (connexion && connexion->MySqlAccessible() && connexion->Connecter()) {
            if (const std::optional<TCollaborateurYav> c = connexion->GetCollab())
                r.Nom = c->Nom;
            const QString photo = connexion->RecupererPhotoCollaborateur();
            // The path is kept only if the file is there, so the display is not handed a missing
            // image.
            if (!photo.isEmpty() && QFileInfo::exists(photo))
                r.CheminImage = photo;
            return r;
        }
    }

    QString nom;
    if (ModuleCommunsCree() && ModuleCommuns().ModeAccesClient) {
        nom = NomUtilisateurWindows();
    } else if (!r.CodeCollaborateur.isEmpty()) {
        TZuvTable& t = *ModuleCommuns().TableCOLLABORATEUR;
        if (!t.Active())
            t.Open();
        if (!t.FindKey(QVariantList{r.CodeCollaborateur}, true))
            throw EGestion(QStringLiteral("Le collaborateur %1 n'est pas présent dans la base !")
                               .arg(r.CodeCollaborateur));
        nom = t.FieldByName(QStringLiteral("COL_LIB"))->AsString();
    }
    // Initials: the first letters of the first two words, or the first two letters of a single word.
    const QStringList mots = nom.split(u' ', Qt::SkipEmptyParts);
    // "Jean Paul Martin" gives Nom "J" and Prenom "P"; "martin" gives Nom "ma" and no Prenom.
    // Repeated spaces make no empty word, and an empty name leaves both fields untouched.
    if (mots.size() >= 2) {
        r.Nom = mots[0].left(1);
        r.Prenom = mots[1].left(1);
    } else if (!mots.isEmpty()) {
        r.Nom = mots[0].left(2);
    }
    return r;
}
