#include "accounting/copieweb/U_EnvoiWeb.h"

#include "data/U_AccesMoteur.h"
#include "data/U_BlocImmediat.h"
#include "data/U_LitteralMySQL.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_VerrouMoteur.h"
#include "data/U_ZuvDataBase.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/donnees/U_AttenteBaseWeb.h"
#include "environment/donnees/U_CrochetsCopieWeb.h"
#include "environment/donnees/U_TachesMiroir.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "platform/DateJour.h"
#include "platform/Exception.h"

#include <QtCore/QDateTime>
#include <atomic>
#include <mutex>
#include <optional>
#include <utility>

QString TexteWeb(const QString& Texte) {
    return ChaineMySQL(Texte);
}

QString BooleenWeb(bool Valeur) {
    return Valeur ? QStringLiteral("1") : QStringLiteral("0");
}

QString CaractereWeb(QChar Caractere) {
    return TexteWeb(Caractere.isNull() ? QString() : QString(Caractere));
}

QString DateWeb(double Jour) {
    return Jour == 0 ? QStringLiteral("'0000-00-00'") : FormaterDateMySQL(JourEnDate(Jour));
}

QString MessageEchecBaseWeb() {
    return QStringLiteral("Erreur lors de la mise à jour de la base web du dossier !");
}

namespace {

// How long a writer waits for another one to end its send on the same web copy, in seconds.
const int kAttenteVerrouBaseWeb = 10;
// The idle time-out of the writer's session on the server while it holds the lock, in seconds: a
// holder that falls silent without the server seeing its connection die (a machine suspended, a
// network cut) loses its session, and the lock with it, once it has said nothing for that long.
const int kInactiviteVerrouBaseWeb = 60;
// Once the lock was found held past the wait, how long the writers of this process fail at once
// instead of waiting for it again, in ms: the next parts of the same road, and the next roads.
const qint64 kPauseVerrouBaseWeb = 30000;
// When the lock was last found held past the wait (ms since the epoch; 0: not since it was last
// taken or the web copy opened).
std::atomic<qint64> g_verrouOccupe{0};

EBaseWebOccupee verrouOccupe() {
    return EBaseWebOccupee(QStringLiteral("La base web du dossier est mise à jour par un autre poste depuis "
                                          "plus de %1 secondes.")
                               .arg(kAttenteVerrouBaseWeb));
}

// One writer at a time on a dossier's web copy: a named lock of its server, for the copy's schema,
// taken before the writer reads what it levels and held to its web commit. Every workstation of
// the dossier takes the same; the server releases it when a connection dies, or when the holder's
// session said nothing for kInactiviteVerrouBaseWeb.
class TVerrouBaseWeb {
public:
    explicit TVerrouBaseWeb(TZuvDataBase& Web)
        : moteur_(*Web.Moteur()), nom_(QStringLiteral("ombrisel-web-") + Web.DatabaseName()) {
        const qint64 occupe = g_verrouOccupe.load();
        if (occupe != 0 && QDateTime::currentMSecsSinceEpoch() - occupe < kPauseVerrouBaseWeb)
            throw verrouOccupe();
        if (!AccesMoteur::PrendreVerrouServeur(moteur_, nom_, kAttenteVerrouBaseWeb, session_,
                                               kInactiviteVerrouBaseWeb)) {
            g_verrouOccupe = QDateTime::currentMSecsSinceEpoch();
            throw verrouOccupe();
        }
        g_verrouOccupe = 0;
    }
    ~TVerrouBaseWeb() { AccesMoteur::LibererVerrouServeur(moteur_, nom_, session_); }
    TVerrouBaseWeb(const TVerrouBaseWeb&) = delete;
    TVerrouBaseWeb& operator=(const TVerrouBaseWeb&) = delete;

private:
    TZuvDAL& moteur_;
    QString nom_;
    int session_ = 0;
};

// Sends Requetes in one transaction of the web copy, on a server under its connection's lock, then
// the statements Niveau makes (when given) inside the same transaction: on the dossier's web copy
// they are made under its writers' lock, from the bases as they then are. Returns the failure
// (none: null), with the statement that failed in EnCours.
std::exception_ptr envoyerRequetes(TZuvDataBase& Web, const QStringList& Requetes,
                                   const std::function<QStringList()>& Niveau, QString& EnCours) {
    std::optional<std::lock_guard<std::recursive_mutex>> verrou;
    const bool serveur = AccesMoteur::ConnexionServeur(Web.Moteur());
    if (serveur)
        verrou.emplace(*VerrouInstructionsMoteur(Web.Moteur()));
    try {
        // The window shows the wait on the dossier's web copy until its commit.
        std::optional<TAttenteBaseWeb> attente;
        std::optional<TVerrouBaseWeb> exclusif;
        if (EstBaseWebDossier(Web))
            attente.emplace();
        if (serveur && EstBaseWebDossier(Web))
            exclusif.emplace(Web);
        TBlocTransactionnelImmediat bloc(Web);
        const auto executer = [&](const QStringList& Liste) {
            for (const QString& sql : Liste) {
                EnCours = sql;
                ExecuterSQLDAL(Web, sql);
            }
        };
        executer(Requetes);
        if (Niveau) {
            EnCours.clear();
            QStringList niveau;
            {
                // The items' state read from the dossier base in one view of it.
                std::optional<AccesMoteur::TLectureGroupee> lecture;
                TZuvDataBase& dossier = DataModuleBDDCompta().DatabaseD_COMPTA;
                if (EstBaseWebDossier(Web) && dossier.Connected() && dossier.Moteur())
                    lecture.emplace(*dossier.Moteur());
                niveau = Niveau();
            }
            executer(niveau);
        }
        EnCours.clear();
        bloc.Valider();
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

// Whether this process showed a failure that left the web copy behind since it last saw it level:
// the roads that fail after it while it stays behind (the next parts of the same save, a server
// still down) log theirs only. A web copy behind for another reason (another workstation's marks)
// does not count.
bool g_echecMontre = false;

} // namespace

void EnvoyerSurBaseWebOuLever(TZuvDataBase& Base, const QString& Operation, const QStringList& Requetes) {
    EnvoyerSurBaseWebOuLever(Base, Operation, Requetes, {});
}

void EnvoyerSurBaseWebOuLever(TZuvDataBase& Base, const QString& Operation, const QStringList& Requetes,
                              const std::function<QStringList()>& Niveau) {
    if (Requetes.isEmpty() && !Niveau)
        return;
    // The background sends share the web copy's connection: none may slip a statement into this
    // transaction (a background send itself has none of its own left to wait for).
    if (EstBaseWebDossier(Base) && SurThreadPrincipal())
        AttendreTachesMiroir();
    QString enCours;
    if (const std::exception_ptr echec = envoyerRequetes(Base, Requetes, Niveau, enCours)) {
        try {
            std::rethrow_exception(echec);
        } catch (const std::exception& e) {
            JournaliserEchecBaseWeb(Operation, e, enCours, &Base);
        }
        std::rethrow_exception(echec);
    }
}

void ReprendreVerrouBaseWeb() {
    g_verrouOccupe = 0;
}

TSansRoute::TSansRoute() : route_(std::exchange(RouteBaseWebEnCours(), nullptr)) {}

TSansRoute::~TSansRoute() {
    RouteBaseWebEnCours() = route_;
}

// ---- Failures

void JournaliserEchecBaseWeb(const QString& Operation, const std::exception& Erreur, const QString& Requete,
                             const TZuvDataBase* Base) {
    const QString base = !Base || EstBaseWebDossier(*Base)
                             ? QStringLiteral("Base web du dossier ") + CodeDossierCourant()
                             : QStringLiteral("Base web ") + Base->DatabaseName();
    EcrireLigneErreur(QStringLiteral("%1, %2 : %3%4")
                          .arg(base, Operation, MessageException(Erreur),
                               Requete.isEmpty() ? QString() : QStringLiteral(" (") + Requete + u')'));
}

void MontrerEchecBaseWeb(const QString& MessageEchec, const std::exception& Erreur, const QString& Operation,
                         bool RetardsGardes) {
    if (!SurThreadPrincipal() || (RetardsGardes && std::exchange(g_echecMontre, true)))
        return;
    const QString dossier = CodeDossierCourant();
    QString texte = (MessageEchec.isEmpty() ? MessageEchecBaseWeb() : MessageEchec) +
                    QStringLiteral("\r\n\r\n") + MessageException(Erreur) +
                    QStringLiteral("\r\n\r\nDossier %1 : %2.").arg(dossier, Operation);
    if (RetardsGardes)
        texte += QStringLiteral("\r\nLa base web du dossier sera mise à niveau à sa prochaine ouverture.");
    _MessageDlg(texte, mtError, mbOK);
}

bool EchecBaseWebMontre() {
    return g_echecMontre;
}

void BaseWebVueANiveau() {
    g_echecMontre = false;
}

void SignalerEchecBaseWeb(const QString& Operation, const std::exception& Erreur, const QString& Requete,
                          const QString& MessageEchec) {
    JournaliserEchecBaseWeb(Operation, Erreur, Requete);
    MontrerEchecBaseWeb(MessageEchec, Erreur, Operation, false);
}

void JournaliserEchecLocal(const QString& Operation, const std::exception& Erreur) {
    EcrireLigneErreur(
        QStringLiteral("Dossier %1, %2 : %3").arg(CodeDossierCourant(), Operation, MessageException(Erreur)));
}

void SignalerEchecLocal(const QString& Operation, const std::exception& Erreur) {
    JournaliserEchecLocal(Operation, Erreur);
    if (SurThreadPrincipal())
        _MessageDlg(MessageException(Erreur) +
                        QStringLiteral("\r\n\r\nDossier %1 : %2.").arg(CodeDossierCourant(), Operation),
                    mtError, mbOK);
}
