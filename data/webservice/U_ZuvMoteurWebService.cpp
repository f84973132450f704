/*
 * Runs SQL statements and file calls as POST requests to a remote service. Opening the connection
 * creates two clients and a background thread. Selects go through Poster on the waiting client and
 * leave their answer in json_; writes are queued in file_ for the thread, or held until the
 * transactional block ends. scTransaction_ guards the queue and scPoster_ the clients and repeat
 * cache, in that order when both are needed. Errors of background writes wait in erreurAsynchrone_
 * for the next request. Callers connect first, since the SQL dialect comes from the opening
 * answer, and let the queue drain before sending directly.
 */
#include "data/webservice/U_ZuvMoteurWebService.h"

#include "data/U_ZuvDataSet.h"
#include "data/webservice/F_ErreurServeur.h"
#include "foundation/echanges/U_WebPostService.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_Cryptage.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QScopeGuard>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// Milliseconds. These values are also steps of a ladder: TraiterErreurServeur compares the
// client's current time-out with the first two to choose the next one, so they must stay distinct.
constexpr int kTimeOutNormal = 10000;
constexpr int kTimeOutOuverture = 30000;
constexpr int kTimeOutLong = 90000;
constexpr int kReponseRepeter = 6;
constexpr int kReponseArreter = 7;

QString texteConnexion() {
    return QString::fromUtf16(TexteErreurWS::Connexion);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Count-down of the retry dialog

QString TCompteARebours::Titre() const {
    return QStringLiteral("Problème de connexion (%1/%2)").arg(NbEssai).arg(MaxEssais);
}

QString TCompteARebours::LibelleReessayer() const {
    return QStringLiteral("Réessayer [%1]").arg(TempsRestant);
}

// Restarts the seconds only; NbEssai keeps its value so that the attempts add up from one showing
// to the next.
void TCompteARebours::Afficher() {
    TempsRestant = 30;
    TimerActif = true;
}

// Returns true once, on the tick that reaches 0: from 2 it goes to 1 and answers false, from 1 it
// goes to 0, counts the attempt and answers true. Later ticks do nothing, since Reessayer has
// turned the timer off.
bool TCompteARebours::Tic() {
    if (!TimerActif)
        return false;
    --TempsRestant;
    if (TempsRestant > 0)
        return false;
    Reessayer();
    return true;
}

void TCompteARebours::Reessayer() {
    ++NbEssai;
    TimerActif = false;
}

bool TCompteARebours::Annuler(const std::function<bool(const QString&)>& confirmer) {
    // Turned off before asking, because ticks may still arrive while the confirmation is open and
    // would otherwise count down to a retry behind it.
    TimerActif = false;
    if (confirmer(QStringLiteral("Etes-vous sûr de vouloir fermer l'application ?")))
        return true;
    TimerActif = true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Engine

void EnregistrerMoteurWebService() {
    EnregistrerClasseMoteur(TGenreMoteur::WebService,
                            [] { return std::make_unique<TZuvMoteurWebService>(); });
}

TZuvMoteurWebService::TZuvMoteurWebService() : TZuvDAL(ClasseMoteur(TGenreMoteur::WebService)) {
    NbEnregLecture = 50;
    Parametres.SetService(QStringLiteral("ServiceZuvProd.svc"));
    // The dialog belongs to the user's thread, and only a program with windows has one.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) &&
        QThread::currentThread() == QCoreApplication::instance()->thread())
        DialogueErreur = std::make_shared<TFormErreurServeur>(Essais);
    // The default ending leaves through _Exit, which runs no destructors and no exit handlers.
    // Anything worth keeping must be written before this is called, as Terminer does with the
    // queue.
    Terminateur = [](const QString&) {
        DemanderFinApplication();
        std::_Exit(1);
    };
}

// Stopping the thread first lets it send what is queued outside a block. What remains is only
// logged, since nothing may be thrown from a destructor, and the catch covers the rest. The
// database is detached only if it still points to this engine, so that a replacement engine is
// left in place.
TZuvMoteurWebService::~TZuvMoteurWebService() {
    try {
        if (Connecte()) {
            arreterThread();
            {
                std::lock_guard g(scDivers_);
                connecte_ = false;
            }
            RapportNonEnvoyes(false);
        }
    } catch (...) {
    }
    if (ZuvDataBaseReliee && ZuvDataBaseReliee->Moteur() == this)
        ZuvDataBaseReliee->SetMoteur(nullptr);
}

void TZuvMoteurWebService::ParametrerCreation(const QString& cheminBase, const QString&,
                                              const QString& nomBase, const QString& baseReference,
                                              const QString&) {
    Parametres.SetUrl(cheminBase);
    Parametres.NomBaseDeDonnees = nomBase;
    Parametres.BaseDeReference = baseReference;
}

bool TZuvMoteurWebService::Connecte() const {
    std::lock_guard g(scDivers_);
    return connecte_;
}

bool TZuvMoteurWebService::TransactionsBloquees() const {
    std::lock_guard g(scDivers_);
    return transactionsBloquees_;
}

// Blocking also discards the queued statements, without logging them. The two locks are taken one
// after the other and not nested, so this adds no lock order of its own.
void TZuvMoteurWebService::SetTransactionsBloquees(bool v) {
    if (v) {
        std::lock_guard t(scTransaction_);
        file_.clear();
    }
    std::lock_guard g(scDivers_);
    transactionsBloquees_ = v;
}

QString TZuvMoteurWebService::ErreurAsynchrone() const {
    std::lock_guard g(scDivers_);
    return erreurAsynchrone_;
}

void TZuvMoteurWebService::SetErreurAsynchrone(const QString& v) {
    std::lock_guard g(scDivers_);
    erreurAsynchrone_ = v;
}

int TZuvMoteurWebService::NbTransactionsEnAttente() const {
    std::lock_guard t(scTransaction_);
    return int(file_.size());
}

QString TZuvMoteurWebService::NomBaseReliee() const {
    return ZuvDataBaseReliee ? ZuvDataBaseReliee->Name : Parametres.NomBaseDeDonnees;
}

void TZuvMoteurWebService::AppliquerTimeOutClient(TWebPostService& client, int ms) {
    client.SetTimeOut(ms);
    if (SurTimeOut)
        SurTimeOut(ms);
}

// Changes the clients that exist and remembers the value for those OuvrirConnexion creates later.
void TZuvMoteurWebService::AppliquerTimeOut(int millisecondes) {
    if (synchrone_)
        AppliquerTimeOutClient(*synchrone_, millisecondes);
    if (asynchrone_)
        AppliquerTimeOutClient(*asynchrone_, millisecondes);
    tempsTimeOut_ = millisecondes;
}

// Last step of a fatal error. It can be reached from Poster with the request lock held, which is
// why the report is told not to wait for the queue lock. fermerAppli_ is reset so that, with a
// terminator that returns, the next request does not end the application again.
void TZuvMoteurWebService::Terminer(const QString& message) {
    // Whatever is still queued is lost with the process: it goes to the log first.
    RapportNonEnvoyes(false, false);
    fermerAppli_ = false;
    Terminateur(message);
    // A terminator that returns (tests) must not let the caller go on as if the request succeeded.
    Abort();
}

// ---- Connection

void TZuvMoteurWebService::ExecuterDirect(TWebPostService& client, const QString& action,
                                          const QString& body) {
    // Posts without Poster's services: no repeat cache, no retry, no raising of a pending
    // background error. The client is shared, so callers working on an open connection hold
    // scPoster_ around the call and until they have read PostResult.
    client.SetAction(adresse_.ActionWebPost + action);
    client.SetMethode(TMethode::POST);
    client.SetBody(body);
    client.Execute();
}

// Also serves as the second half of ReinitialiserConnexion. In that case the parameter checks, the
// creation of the clients, the update warning and the thread start are skipped, and only the
// opening request is sent again.
void TZuvMoteurWebService::OuvrirConnexion() {
    if (Connecte())
        return;
    // Grants Poster one silent repeat of the first request that fails after the opening.
    premiereConnexion_ = true;
    // The existing clients must survive a reopening: Poster is then in the middle of its loop and
    // holds a reference to one of them.
    if (!reinitialisationConnexion_) {
        if (Parametres.NomBaseDeDonnees.trimmed().isEmpty())
            throw TZuvDALException(
                QStringLiteral("Nom de la base de données n'a pas été indiqué pour l'ZuvMoteurWebService !"));
        if (Parametres.Service().isEmpty())
            throw TZuvDALException(QStringLiteral("Le service du WebServie n'a pas été renseigné !"));
        if (Parametres.Url().isEmpty())
            throw TZuvDALException(QStringLiteral("L'url du service n'a pas été renseigné !"));
        // Must come before any body is built, since the opening request and ObtenirListeTables use
        // the enciphered name computed here.
        corps_.CalculerNomBaseEncrypte();
        adresse_ = AnalyserAdresseServiceWeb(Parametres);
        if (!synchrone_) {
            synchrone_ = std::make_unique<TWebPostService>();
            ParametrerClientServiceWeb(*synchrone_, adresse_, tempsTimeOut_);
            synchrone_->SetWaitResponse(true);
        }
        if (!asynchrone_) {
            asynchrone_ = std::make_unique<TWebPostService>();
            ParametrerClientServiceWeb(*asynchrone_, adresse_, tempsTimeOut_);
            asynchrone_->SetWaitResponse(false);
        }
    }
    TWebPostService& client = *synchrone_;
    TReponseOuverture reponse;
    try {
        AppliquerTimeOutClient(client, kTimeOutOuverture);
        // The opening is tried twice. The first failure is dropped without a trace; the second is
        // turned into a TZuvDALException and ends in the message box and Terminer below.
        try {
            ExecuterDirect(client, QStringLiteral("OuvrirConnexion"), corps_.OuvrirConnexion());
        } catch (const Exception&) {
            try {
                ExecuterDirect(client, QStringLiteral("OuvrirConnexion"), corps_.OuvrirConnexion());
            } catch (const Exception& e) {
                throw TZuvDALException(e.Message());
            }
        }
        reponse = LireReponseOuverture(client.PostResult());
        AppliquerTimeOutClient(client, kTimeOutNormal);
    } catch (const Exception& e) {
        // Restored on the failure path too, before the box is shown, so the client does not keep
        // the longer opening time-out.
        AppliquerTimeOutClient(client, kTimeOutNormal);
        _MessageDlg(texteConnexion() + QStringLiteral("\r\n") + e.Message() +
                        QStringLiteral("\r\n\r\nL'application va se fermer !"),
                    mtError, mbOK);
        Terminer(e.Message());
    }
    // Selects the dialect used by the adaptation of requests and dates. It is unknown before this
    // answer, hence the rule of connecting before rewriting SQL.
    baseMySQL_ = reponse.TypeMoteur.toUpper() == u"MYSQL";
    if (!reinitialisationConnexion_ &&
        reponse.Message.contains(QStringLiteral("mise à jour"), Qt::CaseInsensitive))
        _MessageDlg(reponse.Message, mtWarning, mbOK);
    {
        std::lock_guard g(scDivers_);
        connecte_ = true;
    }
    // One thread serves the whole life of the connection. The flags are set before it starts: with
    // threadSuspendu_ already true, a caller of AttendreThreadSuspendu that arrives before the
    // thread's first turn is not held up while the queue is empty.
    if (!reinitialisationConnexion_ && !thread_.joinable()) {
        threadTerminer_ = false;
        threadSuspendu_ = true;
        thread_ = std::thread([this] { BoucleThread(); });
    }
}

// Waits for the queue to empty, or for a block to hold it back, then ends the thread. It must not
// run on the background thread, which would join itself, nor with scPoster_ held, which the thread
// needs to finish its statements.
void TZuvMoteurWebService::arreterThread() {
    if (!thread_.joinable())
        return;
    AttendreThreadSuspendu();
    {
        // The flag is set under the queue lock so that it cannot change between the thread's test
        // of its condition and its going to sleep; the wake-up would then be missed.
        std::lock_guard t(scTransaction_);
        threadTerminer_ = true;
    }
    reveil_.notify_all();
    thread_.join();
    // Put back to the initial state so that a later OuvrirConnexion can start a new thread.
    idThread_ = std::thread::id();
    threadTerminer_ = false;
    threadSuspendu_ = true;
}

void TZuvMoteurWebService::FermerConnexion() {
    if (!Connecte())
        return;
    // During a reopening only the flag falls. The thread and its queue stay, because this may be
    // running on that very thread, or under the request lock it is waiting for.
    if (reinitialisationConnexion_) {
        std::lock_guard g(scDivers_);
        connecte_ = false;
        return;
    }
    arreterThread();
    {
        std::lock_guard g(scDivers_);
        connecte_ = false;
    }
    // Comes last because it may raise: by then the thread has ended and the connection is marked
    // closed, whatever the report says.
    RapportNonEnvoyes(true);
}

// Takes the unsent statements and the pending background error out of the engine and writes them
// to the log. `lever` also raises the summary; `attendreFile` false gives up on the queue if its
// lock is busy, and the report then counts no statement. Nothing is logged or raised when there is
// neither a statement nor an error.
void TZuvMoteurWebService::RapportNonEnvoyes(bool lever, bool attendreFile) {
    std::deque<Transaction> restants;
    {
        // On the way out of a request (request lock held) the queue lock is only tried, to keep
        // the lock order.
        std::unique_lock t(scTransaction_, std::defer_lock);
        if (attendreFile)
            t.lock();
        else
            (void)t.try_lock();
        if (t.owns_lock()) {
            // Swapped out under the lock and logged after its release, so the logging does not
            // hold up the queue.
            restants.swap(file_);
            std::lock_guard r(scResultat_);
            resultats_.clear();
        }
    }
    // Reading the error clears it, so the same failure is not reported a second time by the next
    // request.
    const QString erreur = [this] {
        std::lock_guard g(scDivers_);
        return std::exchange(erreurAsynchrone_, QString());
    }();
    // The block whose statements were dropped is over.
    DesactiverBlocTransactionnel();
    if (restants.empty() && erreur.isEmpty())
        return;
    const QString libelle = QStringLiteral("%1 - Transaction non envoyée").arg(NomBaseReliee());
    for (const Transaction& t : restants) {
        QString texte;
        // The queue holds enciphered bodies. One that cannot be deciphered is logged as it stands,
        // so that it still leaves a trace and does not stop the report of the others.
        try {
            texte = CryptageAES::Decrypter(Parametres.CleEncryptage(), t.requete);
        } catch (const Exception&) {
            texte = t.requete;
        }
        Tracer(libelle, texte);
    }
    QString rapport = QStringLiteral("%1 : %2 transaction(s) non envoyée(s) au serveur")
                          .arg(NomBaseReliee())
                          .arg(restants.size());
    if (!erreur.isEmpty())
        rapport += QStringLiteral("\r\nErreur en attente : ") + erreur;
    EcrireLigneErreur(rapport);
    if (lever)
        LeverErreurBloc(rapport);
}

void TZuvMoteurWebService::ConnecterSiBesoin() {
    if (!Connecte())
        OuvrirConnexion();
}

// Called by Poster between two passes. The opening request reuses the synchronous client and
// overwrites its body, action, method and time-out, so these are saved and put back. Poster sets
// the body again at each pass but not the action: without this, the repeated request would go to
// "OuvrirConnexion".
void TZuvMoteurWebService::ReinitialiserConnexion() {
    TWebPostService* client = synchrone_.get();
    const QString body = client->Body();
    const QString action = client->Action();
    const TMethode methode = client->Methode();
    const int timeOut = client->TimeOut();
    reinitialisationConnexion_ = true;
    try {
        FermerConnexion();
        OuvrirConnexion();
    } catch (...) {
        reinitialisationConnexion_ = false;
        throw;
    }
    reinitialisationConnexion_ = false;
    client->SetBody(body);
    client->SetAction(action);
    client->SetMethode(methode);
    client->SetTimeOut(timeOut);
}

// ---- Requests

void TZuvMoteurWebService::Poster(const QString& action, const QString& body, bool synchrone,
                                  QString& reponse, const QString& texteClair) {
    // The repeat cache compares the request in clear: enciphered values differ at every sending.
    const QString message = texteClair.isEmpty() ? body : action + u'\n' + texteClair;
    // Held for the whole exchange: the clients, the repeat cache and the retry state are shared by
    // the user's thread and the background thread. EnvoyerRequeteInterne already holds this lock
    // when it calls here, so the mutex has to be recursive.
    std::lock_guard poster(scPoster_);
    {
        QString erreur;
        {
            std::lock_guard g(scDivers_);
            // A queued write that failed earlier is reported here, in place of the new request,
            // which is not sent. The exchange makes it a single report: calling again goes
            // through.
            erreur = std::exchange(erreurAsynchrone_, QString());
        }
        if (!erreur.isEmpty())
            LeverErreurBloc(erreur);
    }
    // Only a Select identical to the request just before it is answered from memory. Select A
    // twice posts once; Select A, Update, Select A posts three times, because the Update replaces
    // dernierMessage_. Requests sent by other ways than Poster must clear dernierMessage_
    // themselves if they can change the data.
    if (message == dernierMessage_ && action.compare(QStringLiteral("Select"), Qt::CaseInsensitive) == 0) {
        reponse = dernierResultat_;
        return;
    }
    dernierMessage_ = message;
    TWebPostService& client = synchrone ? *synchrone_ : *asynchrone_;
    Tracer(QStringLiteral("ZuvMoteurWebService.Poster"), QStringLiteral("Serveur: ") + client.Server());
    client.SetAction(adresse_.ActionWebPost + action);
    client.SetMethode(TMethode::POST);
    // Retries may lengthen the time-out through AppliquerTimeOut, so each way out of this method
    // puts this client's value back.
    const int timeOutSauve = client.TimeOut();
    if (volumeImportantActif_ || BlocTransactionnelActif())
        AppliquerTimeOutClient(client, kTimeOutLong);
    int erreursCache = 0;
    bool premierePasse = true;
    do {
        // Stopping is the default at each pass: a request is repeated only if the error handling
        // below asks for it.
        reponseDlg_ = kReponseArreter;
        client.SetBody(body);
        try {
            // A request sent again after a failure waits in the window "Envoi au serveur".
            if (!std::exchange(premierePasse, false) && client.WaitResponse() && FenetresDisponibles())
                ExecuterDansAttente(client);
            else
                client.Execute();
        } catch (const Exception& e) {
            // Cleared at once, so that a request that failed cannot be matched later and answered
            // with the previous result.
            dernierMessage_.clear();
            const QString recu = client.PostResult();
            if (ErreurCacheWS(recu)) {
                // The first cache error reopens the connection and repeats the request; a second
                // one within the same call ends the application, which keeps the loop from
                // reopening for ever.
                if (++erreursCache == 1) {
                    ReinitialiserConnexion();
                    reponseDlg_ = kReponseRepeter;
                } else {
                    FermerApplicationSurErreur(recu);
                }
            } else if (premiereConnexion_) {
                // First request after the opening: it is repeated once without a word. The flag
                // falls here, so a second failure takes one of the branches below.
                premiereConnexion_ = false;
                reponseDlg_ = kReponseRepeter;
            } else if (client.WaitResponse() &&
                       action.compare(QStringLiteral("Select"), Qt::CaseInsensitive) != 0) {
                // A write sent on the waiting client is not repeated: the service may have carried
                // it out before the failure, and sending it again could apply it twice. The caller
                // gets the error.
                client.SetTimeOut(timeOutSauve);
                throw TZuvDALException(e.Message());
            } else if (!client.WaitResponse() && client.TimeOut() != timeOutSauve) {
                // The statement's failure is the caller's: it is never taken for a success.
                client.SetTimeOut(timeOutSauve);
                throw TZuvDALException(recu.isEmpty() ? e.Message() : recu);
            } else {
                try {
                    // Reached by Selects, and by requests of the other client when their time-out
                    // was not lengthened here. This may show the retry dialog, and sets
                    // reponseDlg_ to tell the loop what to do.
                    TraiterErreurServeur(e.Message(), client);
                } catch (...) {
                    client.SetTimeOut(timeOutSauve);
                    throw;
                }
            }
        }
    } while (reponseDlg_ == kReponseRepeter);
    client.SetTimeOut(timeOutSauve);
    // The closing decided during the loop is carried out only here, once the loop is over and the
    // time-out restored.
    if (fermerAppli_)
        Terminer(client.PostResult());
    // The attempt counter belongs to the dialog, hence to the user's thread; a background success
    // must not reset it while the dialog may be showing it.
    if (!EstThreadFond())
        Essais.Reinitialiser();
    premiereConnexion_ = false;
    reponse = client.PostResult();
    // The client can also report an error without throwing. Such an answer is handed to the caller
    // but not kept for the repeat cache.
    if (client.PostErreur())
        dernierMessage_.clear();
    else
        dernierResultat_ = reponse;
}

// Windows need a QApplication, not just a core application, and must be used from the thread that
// owns it.
bool TZuvMoteurWebService::FenetresDisponibles() const {
    return !EstThreadFond() && qobject_cast<QApplication*>(QCoreApplication::instance()) &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

void TZuvMoteurWebService::ExecuterDansAttente(TWebPostService& client) {
    TAttente attente;
    attente.SetTitre(QStringLiteral("Envoi au serveur"));
    attente.SetTexte(QStringLiteral("Veuillez patienter..."));
    // The window shows nothing of the request's failure: the answer decides below.
    QString erreur;
    // The exception is kept in `erreur` and raised again once the window has finished, so that it
    // does not cross the window's own processing. The lambda refers to local variables, so it must
    // not run after Executer has returned.
    attente.SurTraitement = [&client, &erreur](QObject*) {
        try {
            client.Execute();
        } catch (const Exception& e) {
            erreur = e.Message();
        }
    };
    attente.Executer();
    // The server's own answer is preferred to the exception's message when there is one.
    if (client.PostErreur() || !erreur.isEmpty())
        throw TZuvDALException(client.PostResult().isEmpty() ? erreur : client.PostResult());
}

// Chooses between raising, repeating and closing after a failed request. A status 400 is raised at
// once, since sending the same request again would not help, and so is an error on the background
// thread, which cannot open a dialog.
void TZuvMoteurWebService::TraiterErreurServeur(const QString& message, TWebPostService& client) {
    if (client.StatusCode() == u"400" || EstThreadFond())
        throw TZuvDALException(message);
    reponseDlg_ = kReponseArreter;
    // No retry inside a block: it closes the application as if the attempts were used up. With
    // MaxEssais at 5, that point is a counter of 6 or more.
    if (Essais.MaxEssais < Essais.NbEssai || BlocTransactionnelActif()) {
        FermerApplicationSurErreur(message);
        return;
    }
    // The first failure at the normal time-out is repeated at 30000 without asking the user. A
    // request already running with a longer time-out skips this step.
    if (client.TimeOut() == kTimeOutNormal) {
        AppliquerTimeOut(kTimeOutOuverture);
        reponseDlg_ = kReponseRepeter;
        return;
    }
    // With MaxEssais at 5, attempt 3 moves from 30000 to 60000, or to 90000 if it was already
    // longer, and attempt 5 uses 90000. Other attempts keep the current time-out.
    if (Essais.NbEssai == Essais.MaxEssais)
        AppliquerTimeOut(kTimeOutLong);
    else if (Essais.NbEssai == 3)
        AppliquerTimeOut(client.TimeOut() == kTimeOutOuverture ? 60000 : kTimeOutLong);
    // Without a dialog (no screen) there is nobody to ask: the error is the caller's.
    if (!DialogueErreur)
        throw TZuvDALException(message);
    if (DialogueErreur->Afficher(Essais.NbEssai, Essais.MaxEssais)) {
        Essais.Reessayer();
        reponseDlg_ = kReponseRepeter;
    } else {
        // Only records the decision. Poster leaves its loop and then calls Terminer.
        fermerAppli_ = true;
        DemanderFinApplication();
        reponseDlg_ = kReponseArreter;
    }
}

// Does not end the process itself: it informs the user and sets the flags, and Poster calls
// Terminer after its loop.
void TZuvMoteurWebService::FermerApplicationSurErreur(const QString& message) {
    // Boxes belong to the user's thread: the background thread's error waits for the next request.
    if (EstThreadFond())
        throw TZuvDALException(message);
    _MessageDlg(message + QStringLiteral("\r\n\r\nFermer l'application"), mtError, mbOK);
    DemanderFinApplication();
    fermerAppli_ = true;
    reponseDlg_ = kReponseArreter;
}

// Returns when the thread is idle and the queue empty, or at once in a block, whose statements
// stay queued on purpose. It must not be called with scPoster_ held: the thread needs that lock to
// send, and the queue would never empty.
void TZuvMoteurWebService::AttendreThreadSuspendu() {
    std::unique_lock t(scTransaction_);
    repos_.wait(t, [this] {
        return threadSuspendu_ && (file_.empty() || BlocTransactionnelActif() || !thread_.joinable());
    });
}

// Waits for the queued writes so that the Select sees them. In a block they are not sent yet, so a
// Select there does not see the block's own writes. The answer stays in json_, which callers must
// use before the next Select replaces it.
void TZuvMoteurWebService::ExecuterSelect(const QString& sql, const QString& table, bool champs) {
    Tracer(QStringLiteral("ZuvMoteurWebService.ExecuterSelect"), sql);
    AttendreThreadSuspendu();
    // The last argument is the request in clear, used as the cache key. The table and the field
    // flag are part of it, as they are part of the body sent.
    Poster(QStringLiteral("Select"), corps_.Select(sql, table, champs), true, json_,
           sql + u'\n' + table + (champs ? u"\n1" : u"\n0"));
    if (synchrone_->PostErreur())
        throw TZuvDALException(json_);
    Tracer(QStringLiteral("ZuvMoteurWebService.ExecuterSelect (retour serveur)"), json_);
}

int TZuvMoteurWebService::Executer(const QString& requete) {
    ConnecterSiBesoin();
    Tracer(QStringLiteral("TZuvMoteurWebService.Executer"), requete);
    QString sql = requete;
    AdapterRequete(sql);
    Tracer(QStringLiteral("TZuvMoteurWebService.Executer (adaptée au moteur)"), sql);
    // The queue is drained before the request lock is taken; in the reverse order the thread could
    // not post and both would wait for ever.
    AttendreThreadSuspendu();
    std::lock_guard poster(scPoster_);
    const int sauve = synchrone_->TimeOut();
    synchrone_->SetTimeOut(kTimeOutLong);
    // This request goes round Poster and may change the data, so the next Select must not be
    // answered from memory.
    dernierMessage_.clear();
    try {
        ExecuterDirect(*synchrone_, QStringLiteral("Executer"), corps_.Executer(sql));
    } catch (const Exception&) {
        synchrone_->SetTimeOut(sauve);
        LeverErreurExecuter(synchrone_->PostResult());
    }
    synchrone_->SetTimeOut(sauve);
    qint64 n = 0;
    // An answer that is not an integer is the service's error text, even when the client threw
    // nothing.
    if (!LireEntierWS(synchrone_->PostResult(), n))
        LeverErreurExecuter(synchrone_->PostResult());
    return int(n);
}

// The statement is sent twice, once for the count and once as a Select for its rows, so it has to
// be one that can run twice without harm.
int TZuvMoteurWebService::Executer(const QString& requete, QStringList& liste) {
    const int n = Executer(requete);
    QString sql = requete;
    AdapterRequete(sql);
    std::lock_guard poster(scPoster_);
    try {
        ExecuterDirect(*synchrone_, QStringLiteral("Select"), corps_.SelectListe(sql));
    } catch (const Exception&) {
        LeverErreurExecuter(synchrone_->PostResult());
    }
    liste = LireListeLignes(synchrone_->PostResult());
    return n;
}

void TZuvMoteurWebService::AdapterRequete(QString& requete) {
    AdapterRequeteWS(requete, baseMySQL_, true, GestionCaractereEchappement);
}

void TZuvMoteurWebService::AdapterRequeteGeneree(QString& requete) {
    AdapterRequeteGenereeWS(requete, baseMySQL_, GestionCaractereEchappement);
}

// Reads the answer ExecuterSelect left in json_, so it must follow that call with no other Select
// between. A dataset without a database falls back on the one linked to the engine.
void TZuvMoteurWebService::AlimenterDataSet(TZuvDataSet& dataSet, bool creerChampsPersistants) {
    AlimenterDataSetWS(*this, dataSet.DataBase() ? dataSet.DataBase() : ZuvDataBaseReliee, dataSet,
                       LireJeuResultat(json_), creerChampsPersistants);
}

QString TZuvMoteurWebService::ValeurDateHeure(double dateHeure, int annee, int mois, int jour) {
    return ValeurDateHeureWS(baseMySQL_, dateHeure, annee, mois, jour);
}

void TZuvMoteurWebService::CreerTable(bool, TZuvDataSet&, TZuvDataSet&) {
    throw TZuvDALException(
        QStringLiteral("Il n'est pas possible de créer une table avec le moteur web service !"));
}

void TZuvMoteurWebService::OuvrirTable(TZuvDataSet& dataSet) {
    Tracer(QStringLiteral("ZuvMoteurWebService.OuvrirTable"));
    ExecuterSQL(&dataSet, RequeteSelect(dataSet, QString(), false), false, false, false, false);
}

void TZuvMoteurWebService::ViderTable(const QString& table) {
    EnvoyerRequete(QStringLiteral("DELETE FROM ") + table);
}

// Goes to the background queue unless ForcerOrdreSynchrone is set. A queued failure is therefore
// not seen here: it is raised by a later request. Modifier and Supprimer work the same way.
void TZuvMoteurWebService::Ajouter(TZuvDataSet& dataSet, const QVariantList& valeurChamps) {
    Tracer(QStringLiteral("ZuvMoteurWebService.Ajouter"));
    ExecuterSQL(&dataSet, RequeteInsert(dataSet, valeurChamps), false, false, dataSet.ForcerOrdreSynchrone,
                false);
}

void TZuvMoteurWebService::Modifier(TZuvDataSet& dataSet, const QString& champsModifies,
                                    QStringList& champsClePrimaireModifies,
                                    const QVariantList& valeurChamps) {
    Tracer(QStringLiteral("ZuvMoteurWebService.Modifier"));
    ExecuterSQL(&dataSet, RequeteUpdate(dataSet, champsModifies, valeurChamps, champsClePrimaireModifies),
                false, false, dataSet.ForcerOrdreSynchrone, false);
}

void TZuvMoteurWebService::Supprimer(TZuvDataSet& dataSet) {
    Tracer(QStringLiteral("ZuvMoteurWebService.Supprimer"));
    ExecuterSQL(&dataSet, RequeteDelete(dataSet), false, false, dataSet.ForcerOrdreSynchrone, false);
}

void TZuvMoteurWebService::EnvoyerRequete(const QString& requete) {
    EnvoyerRequeteInterne(requete, true);
}

void TZuvMoteurWebService::EnvoyerRequeteSansAdaptation(const QString& requete) {
    EnvoyerRequeteInterne(requete, false);
}

// Sends a statement as it is, whatever its kind. `reecrireMySQL` is false for callers whose text
// must not go through the MySQL rewriting.
void TZuvMoteurWebService::EnvoyerRequeteInterne(const QString& requete, bool reecrireMySQL) {
    ConnecterSiBesoin();
    Tracer(QStringLiteral("TZuvMoteurWebService.EnvoyerRequete"), requete.trimmed());
    QString sql = requete;
    AdapterRequeteWS(sql, baseMySQL_, reecrireMySQL, GestionCaractereEchappement);
    Tracer(QStringLiteral("TZuvMoteurWebService.EnvoyerRequete (adaptée au moteur)"), sql);
    if (BlocTransactionnelActif()) {
        // Kept for the block's request. The "Requete" action would be refused by
        // ExecuterTransaction, but the thread takes nothing while a block is active, and
        // EnvoyerBlocVerrouille posts the queue without that check.
        AjouterTransaction(QStringLiteral("Requete"), corps_.Transaction(sql, QString()), false, false);
        return;
    }
    // Statements queued before must reach the base first.
    AttendreThreadSuspendu();
    std::lock_guard poster(scPoster_);
    dernierMessage_.clear();
    // Put back on both ways out. Poster saves and restores the time-out too, but it starts from
    // the long value set here, so its own restoring is not enough.
    const int sauve = asynchrone_->TimeOut();
    AppliquerTimeOutClient(*asynchrone_, kTimeOutLong);
    QString reponse;
    try {
        Poster(QStringLiteral("Requete"), corps_.Requete(sql), false, reponse);
    } catch (...) {
        asynchrone_->SetTimeOut(sauve);
        throw;
    }
    asynchrone_->SetTimeOut(sauve);
}

// Sorts the statement by its nature. Selects run at once and fill the dataset; Update and Delete
// are queued, or sent at once with forcerSynchrone; an Insert that needs its counter value is
// queued and waited for.
void TZuvMoteurWebService::ExecuterSQL(TZuvDataSet* dataSet, const QString& requete,
                                       bool creerChampsPersistants, bool forcerAdapterRequete,
                                       bool forcerSynchrone, bool forcerEnvoi) {
    ConnecterSiBesoin();
    Tracer(QStringLiteral("ZuvMoteurWebService.ExecuterSQL"), requete);
    QString sql = requete;
    // Only free SQL is rewritten here: a dataset that is a table or has a modifiable request is
    // taken as it is, and so is a call without a dataset, unless the caller forces the rewriting.
    if ((dataSet && !dataSet->EstTable() && !dataSet->RequeteModifiable()) || forcerAdapterRequete)
        AdapterRequete(sql);
    // Read by Poster, which then uses the long time-out. It stays set until the next call of
    // ExecuterSQL.
    volumeImportantActif_ = dataSet && dataSet->VolumeImportant;
    if (forcerEnvoi) {
        std::lock_guard poster(scPoster_);
        // Forces a real sending: without it, a Select equal to the last request would get the
        // remembered answer.
        dernierMessage_.clear();
    }
    const QString table = dataSet ? dataSet->NomTable(true) : QString();
    const TNatureRequeteWS nature = NatureRequeteWS(sql, NomMoteur());
    switch (nature) {
    case TNatureRequeteWS::Requete:
        if (!dataSet)
            throw TZuvDALException(QStringLiteral("Ordre SQL non reconnu !"));
        ExecuterSelect(sql, table, creerChampsPersistants);
        AlimenterDataSetSansEvenements(*dataSet, creerChampsPersistants);
        break;
    case TNatureRequeteWS::Update:
    case TNatureRequeteWS::Delete:
        AjouterTransaction(ActionNature(nature), corps_.Transaction(sql, table), forcerSynchrone, false);
        break;
    case TNatureRequeteWS::Insert: {
        const bool autoInc =
            dataSet && !dataSet->ChampAutoInc.isEmpty() && !dataSet->ChampAutoIncForce && !ChampAutoAIgnorer;
        if (!autoInc) {
            AjouterTransaction(QStringLiteral("Insert"), corps_.Transaction(sql, table), forcerSynchrone,
                               false);
            break;
        }
        // The block's statements are sent only at its end, so waiting here for the value would
        // never finish.
        if (BlocTransactionnelActif())
            throw TZuvDALException(QStringLiteral(
                "Impossible d'obtenir un champ auto-incrémenté quand le bloc transactionnel est actif !"));
        // Goes through the queue, so it runs after the writes already waiting there. The code
        // returned is the key under which the thread will store the result.
        const int code = AjouterTransaction(
            QStringLiteral("Insert"), corps_.Transaction(sql, table, dataSet->ChampAutoInc), false, true);
        QString message;
        qint64 valeur = -1;
        std::unique_lock r(scResultat_);
        // The condition looks in the table before sleeping, so a result stored before this point
        // is not missed. Each result is removed when read, as its code is not used again.
        resultatPret_.wait(r, [&] {
            auto it = resultats_.find(code);
            if (it == resultats_.end())
                return false;
            valeur = it->second.valeur;
            message = it->second.message;
            resultats_.erase(it);
            return true;
        });
        r.unlock();
        // The thread stores -2 with the message when the insert failed. The dataset leaves its
        // edit state before the error is raised, so that it is usable afterwards.
        if (valeur < 0) {
            if (dataSet->State() == dsInsert || dataSet->State() == dsEdit)
                dataSet->Cancel();
            LeverErreurBloc(message);
        }
        if (TField* f = dataSet->FindField(dataSet->ChampAutoInc))
            EcrireValeurCompteur(*f, valeur);
        break;
    }
    }
}

// Returns -1 when the value is not asked for; the insert then follows the usual path of
// ExecuterSQL. Otherwise it is posted on the calling thread and its answer read as the new value.
qint64 TZuvMoteurWebService::ExecuterSQLInsert(TZuvDataSet* dataSet, const QString& requete,
                                               bool renvoyerAutoInc) {
    Tracer(QStringLiteral("ZuvMoteurWebService.ExecuterSQLInsert"), requete);
    if (!renvoyerAutoInc) {
        ExecuterSQL(dataSet, requete, false, false, false, false);
        return -1;
    }
    if (BlocTransactionnelActif())
        throw TZuvDALException(QStringLiteral(
            "Impossible d'obtenir un champ auto-incrémenté quand le bloc transactionnel est actif !"));
    ConnecterSiBesoin();
    QString sql = requete;
    AdapterRequete(sql);
    const QString table = dataSet ? dataSet->NomTable(false) : QString();
    const QString champ = ZuvDataBaseReliee ? ZuvDataBaseReliee->ObtenirChampAutoInc(table) : QString();
    // The writes already queued reach the base before this one, which does not go through the
    // queue.
    AttendreThreadSuspendu();
    QString reponse;
    Poster(QStringLiteral("Insert"), corps_.Transaction(sql, table, champ), true, reponse);
    qint64 n = 0;
    if (!LireEntierWS(reponse, n))
        LeverErreurBloc(reponse);
    return n;
}

bool TZuvMoteurWebService::BaseDeDonneesExiste(const QString& nomBase) {
    ConnecterSiBesoin();
    std::lock_guard poster(scPoster_);
    try {
        ExecuterDirect(*synchrone_, QStringLiteral("Existe"), corps_.Existe(nomBase));
    } catch (const Exception&) {
        LeverErreurExecuter(synchrone_->PostResult());
    }
    return LireReponseExiste(synchrone_->PostResult());
}

void TZuvMoteurWebService::ObtenirListeTables(QStringList& liste) {
    Tracer(QStringLiteral("ZuvMoteurWebService.ObtenirListeTables"));
    // Needed before the text below is built: the schema name it contains is computed when the
    // connection opens.
    ConnecterSiBesoin();
    Executer(QStringLiteral("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = '%1'")
                 .arg(corps_.NomBaseDeDonneesEncrypte()),
             liste);
}

bool TZuvMoteurWebService::ChargerEnregistrement(TZuvDataSet& dataSet, const QString& champsIndex,
                                                 const QVariantList& valeurs) {
    ConnecterSiBesoin();
    QString sql = QStringLiteral("SELECT * FROM ") + NomTableMotReserve(dataSet.NomTable(false)) +
                  QStringLiteral(" WHERE ") + ConditionChargementWS(*this, dataSet, champsIndex, valeurs);
    AdapterRequeteGeneree(sql);
    ExecuterSelect(sql, dataSet.NomTable(false), false);
    return ChargerEnregistrementWS(*this, dataSet, LireJeuResultat(json_));
}

// Copies only the data fields of the model, in their order, so indexes differ as soon as a field
// is skipped. For data, calculated, data, the third field of the model has index 1 in Lignes.
TDataSetReferenceWS::TDataSetReferenceWS(const TZuvDataSet& modele) {
    Lignes.Table = modele.NomTable(false);
    for (int i = 0; i < modele.FieldCount(); ++i) {
        const TField* f = modele.Fields(i);
        if (f->FieldKind() != fkData)
            continue;
        TField* c = Lignes.CreerChamp(f->FieldName(), f->DataType(), f->Size());
        c->Required = f->Required;
        c->Visible = f->Visible;
        c->SetDisplayLabel(f->DisplayLabel());
    }
}

std::unique_ptr<TDataSetReference> TZuvMoteurWebService::ObtenirDataSetReference(TZuvDataSet& dataSet,
                                                                                 const QString&) {
    return std::make_unique<TDataSetReferenceWS>(dataSet);
}

void TZuvMoteurWebService::RenseignerTableDetail(TZuvDataSet& dataSet, const QString& champsCle,
                                                 const QVariantList& valeursCle) {
    ConnecterSiBesoin();
    ChargerDetail(dataSet, champsCle, valeursCle, [this](TZuvDataSet& ds, const QString& requete) {
        QString sql = requete;
        AdapterRequeteGeneree(sql);
        ExecuterSelect(sql, ds.NomTable(false), false);
        AlimenterDataSetWS(*this, ds.DataBase() ? ds.DataBase() : ZuvDataBaseReliee, ds,
                           LireJeuResultat(json_), false);
    });
}

void TZuvMoteurWebService::RecupererEnregistrements(TZuvDataSet& dataSet, TDataSetReference* reference,
                                                    const QString& champsClePrimaire,
                                                    const QStringList& valeurClesPrimaires) {
    auto* ref = dynamic_cast<TDataSetReferenceWS*>(reference);
    // A reference made by another engine is ignored without an error, and its rows stay as they
    // were.
    if (!ref)
        return;
    ConnecterSiBesoin();
    ref->Lignes.Close(); // closing empties it
    QString sql = RequeteSelectCles(dataSet, champsClePrimaire, valeurClesPrimaires);
    AdapterRequeteGeneree(sql);
    ExecuterSelect(sql, dataSet.NomTable(false), false);
    ref->Lignes.Open();
    // The rows are written without the required checks (a value the base left empty is still a
    // row to copy); the fields keep their description.
    std::vector<bool> requis;
    for (int i = 0; i < ref->Lignes.FieldCount(); ++i)
        requis.push_back(std::exchange(ref->Lignes.Fields(i)->Required, false));
    try {
        AlimenterDataSetWS(*this, nullptr, ref->Lignes, LireJeuResultat(json_), false);
    } catch (...) {
        for (int i = 0; i < ref->Lignes.FieldCount(); ++i)
            ref->Lignes.Fields(i)->Required = requis[size_t(i)];
        throw;
    }
    for (int i = 0; i < ref->Lignes.FieldCount(); ++i)
        ref->Lignes.Fields(i)->Required = requis[size_t(i)];
    // Filling moves the cursor, and the reader starts from the current row.
    ref->Lignes.First();
}

// An empty value stands for several cases alike: a foreign reference, no current row, an index out
// of range or a null field. The index counts the fields of Lignes, not those of the dataset.
QVariant TZuvMoteurWebService::ObtenirValeurChamp(TZuvDataSet&, TDataSetReference* reference, int,
                                                  int noDataSetChamp) {
    auto* ref = dynamic_cast<TDataSetReferenceWS*>(reference);
    if (!ref || ref->Eof() || noDataSetChamp < 0 || noDataSetChamp >= ref->Lignes.FieldCount())
        return {};
    const TField* f = ref->Lignes.Fields(noDataSetChamp);
    return f->IsNull() ? QVariant() : f->Value();
}

// A tenth of the rows, kept between 10 and 50: 0 rows give 10, 245 give 24 (24.5 goes to the even
// side), 250 give 25 and 1000 give 50.
int TZuvMoteurWebService::NbEnregFindKey(TZuvDataSet& table) {
    const double n = std::nearbyint(table.RecordCount() / 10.0); // the default rounding: halves to even
    return int(std::clamp(n, 10.0, 50.0));
}

// ---- Queue

int TZuvMoteurWebService::AjouterTransaction(const QString& ordre, const QString& requete, bool synchrone,
                                             bool autoInc) {
    // Inside a block a write marked synchronous waits for the block's end too: nothing of a block
    // is posted alone, so that its writes commit together or not at all.
    if (synchrone && !autoInc && !BlocTransactionnelActif()) {
        // Sent at once on the calling thread, after the queued writes. The copy is needed because
        // ExecuterTransaction replaces its argument with the answer. The 0 returned is not a queue
        // code, as there is no result to wait for.
        AttendreThreadSuspendu();
        QString r = requete;
        ExecuterTransaction(ordre, r, true, -1);
        return 0;
    }
    std::lock_guard t(scTransaction_);
    // Numbered under the queue lock, so codes follow the order of sending. The thread also uses
    // the code to recognise its statement at the head of the queue.
    const int code = prochainCode_++;
    file_.push_back({code, ordre, requete, autoInc});
    Tracer(QStringLiteral("ZuvMoteurWebService.AjouterTransaction - ") + QString::number(code));
    // A block's statements wait for its end, however many they are.
    if (!BlocTransactionnelActif())
        reveil_.notify_all();
    return code;
}

// Writes apart from the current block. With apresBloc inside a block the write is put aside until
// the block ends, committed or abandoned; in the other cases it is posted immediately, even while
// a block is open.
void TZuvMoteurWebService::EcrireHorsBloc(const QString& table, const QString& requete, bool apresBloc) {
    ConnecterSiBesoin();
    Tracer(QStringLiteral("ZuvMoteurWebService.EcrireHorsBloc"), requete);
    QString sql = requete;
    AdapterRequete(sql);
    const TNatureRequeteWS nature = NatureRequeteWS(sql, NomMoteur());
    if (nature == TNatureRequeteWS::Requete)
        throw TZuvDALException(QStringLiteral("Ordre SQL non reconnu !"));
    QString corps = corps_.Transaction(sql, table);
    if (apresBloc && BlocTransactionnelActif()) {
        std::lock_guard t(scTransaction_);
        apresBloc_.push_back({0, ActionNature(nature), corps, false});
        return;
    }
    // The statements queued before it reach the base first.
    AttendreThreadSuspendu();
    ExecuterTransaction(ActionNature(nature), corps, true, -1);
}

// Must not throw: it runs from a scope guard and from a noexcept method. The writes are taken out
// under the lock and posted without it, and a failure is logged without stopping those that
// follow.
void TZuvMoteurWebService::EcrireApresBloc() noexcept {
    std::deque<Transaction> ecritures;
    {
        std::lock_guard t(scTransaction_);
        ecritures.swap(apresBloc_);
    }
    for (Transaction& e : ecritures) {
        try {
            ExecuterTransaction(e.ordre, e.requete, true, -1);
        } catch (const EAbort&) {
            EcrireLigneErreur(
                QStringLiteral("%1 : écriture après le bloc transactionnel abandonnée").arg(NomBaseReliee()));
        } catch (const std::exception& ex) {
            EcrireLigneErreur(MessageException(ex));
        }
    }
}

// `requete` goes in as the body and comes out as the server's answer or the error text. True means
// failure. With `synchrone` an exception from the client is raised again; otherwise it is reported
// only through the result, for BoucleThread to store.
bool TZuvMoteurWebService::ExecuterTransaction(const QString& ordre, QString& requete, bool synchrone,
                                               int code) {
    const QString suffixe = code == -1 ? QString() : QStringLiteral(" - ") + QString::number(code);
    Tracer(QStringLiteral("ZuvMoteurWebService.ExecuterTransaction (demande%1)").arg(suffixe), requete);
    static const QStringList autorises{QStringLiteral("Insert"), QStringLiteral("Update"),
                                       QStringLiteral("Delete")};
    if (!autorises.contains(ordre, Qt::CaseInsensitive))
        throw TZuvDALException(
            QStringLiteral("Ordre de transaction inconnu ou non autorisé pour ce type de moteur !"));
    TWebPostService& client = synchrone ? *synchrone_ : *asynchrone_;
    try {
        QString reponse;
        Poster(ordre, requete, synchrone, reponse);
        requete = reponse;
    } catch (const EAbort&) {
        // Passed on unchanged, or the handler below could turn an abandon into an ordinary
        // statement error.
        throw;
    } catch (const Exception& e) {
        requete = client.PostResult().isEmpty() ? e.Message() : client.PostResult();
        if (synchrone)
            throw TZuvDALException(requete);
        Tracer(QStringLiteral("ZuvMoteurWebService.ExecuterTransaction (retour serveur%1)").arg(suffixe),
               requete);
        return true;
    }
    Tracer(QStringLiteral("ZuvMoteurWebService.ExecuterTransaction (retour serveur%1)").arg(suffixe),
           requete);
    return client.PostErreur();
}

// Body of the background thread: sends the queue in order, one statement at a time, and sleeps
// when it is empty or a block holds it back. When told to end, it first sends what is left, unless
// a block is active. A failed statement is not tried again.
void TZuvMoteurWebService::BoucleThread() {
    // EstThreadFond must recognise this thread, so that errors here do not open windows.
    idThread_ = std::this_thread::get_id();
    std::unique_lock t(scTransaction_);
    while (true) {
        if (file_.empty() || BlocTransactionnelActif()) {
            threadSuspendu_ = true;
            repos_.notify_all();
            reveil_.wait(
                t, [this] { return threadTerminer_ || (!file_.empty() && !BlocTransactionnelActif()); });
            // A statement of a block left unfinished is not sent.
            if (threadTerminer_ && (file_.empty() || BlocTransactionnelActif()))
                break;
            threadSuspendu_ = false;
        }
        // Copied, not removed: the statement stays at the head until it has been sent, so the
        // queue does not look empty to those waiting for it.
        Transaction ligne = file_.front();
        bool erreur = false;
        QString reponse = ligne.requete;
        // The lock is released during the sending so that the user's thread can go on queueing. An
        // auto-increment insert keeps it, as its caller is waiting anyway. That path takes the
        // request lock under the queue lock, so a holder of the request lock must not block on the
        // queue lock.
        if (!ligne.autoInc)
            t.unlock();
        try {
            // An auto-increment insert uses the synchronous client, because its answer carries the
            // value.
            erreur = ExecuterTransaction(ligne.ordre, reponse, ligne.autoInc, ligne.code);
        } catch (const Exception& e) {
            erreur = true;
            // If `reponse` still equals the body, the failure left no text of its own and the
            // exception's message is used; otherwise the server's text is kept.
            if (reponse == ligne.requete)
                reponse = e.Message();
        } catch (...) {
            erreur = true;
        }
        if (!ligne.autoInc)
            t.lock();
        if (erreur) {
            // Someone is waiting for an auto-increment result, so the failure goes to that caller
            // as -2. Other failures are kept for the next request, and a newer one replaces an
            // error not yet read.
            if (ligne.autoInc)
                AjouterResultat(ligne.code, -2, reponse);
            else
                SetErreurAsynchrone(reponse);
        } else if (ligne.autoInc) {
            qint64 n = 0;
            if (LireEntierWS(reponse, n))
                AjouterResultat(ligne.code, n, QString());
            else
                AjouterResultat(ligne.code, -2, reponse);
        }
        // The queue may have been emptied while the lock was released. Comparing the code avoids
        // removing a statement that was not sent.
        if (!file_.empty() && file_.front().code == ligne.code)
            file_.pop_front();
    }
    threadSuspendu_ = true;
    repos_.notify_all();
}

void TZuvMoteurWebService::AjouterResultat(int code, qint64 resultat, const QString& message) {
    {
        std::lock_guard r(scResultat_);
        resultats_[code] = {resultat, message};
    }
    resultatPret_.notify_all();
}

// Does not wait: -1 means no result yet, another negative value a failed insert with its message,
// and the rest is the counter value. Reading removes the result, so a second call with the same
// code gives -1.
qint64 TZuvMoteurWebService::LireResultat(int code, QString& message) {
    std::lock_guard r(scResultat_);
    auto it = resultats_.find(code);
    if (it == resultats_.end())
        return -1;
    const qint64 v = it->second.valeur;
    message = it->second.message;
    resultats_.erase(it);
    return v;
}

// Sends one batch from the head of the queue; the caller must hold scTransaction_. The statements
// are removed before the posting, so a failed batch is not left for another try. The service
// answers with an empty text on success, and any other text is an error.
void TZuvMoteurWebService::EnvoyerBlocVerrouille() {
    Tracer(QStringLiteral("ZuvMoteurWebService.EnvoyerBloc"));
    QList<QPair<QString, QString>> requetes;
    while (!file_.empty() && requetes.size() < TCorpsServiceWeb::NbMaxBloc) {
        requetes.append({file_.front().ordre, file_.front().requete});
        file_.pop_front();
    }
    QString reponse;
    Poster(QStringLiteral("BlocTransactionnel"), TCorpsServiceWeb::Bloc(requetes), true, reponse);
    if (!reponse.isEmpty())
        LeverErreurBloc(reponse);
}

void TZuvMoteurWebService::DebutBlocTransactionnel() {
    Tracer(QStringLiteral("ZuvMoteurWebService.DebutBlocTransactionnel"));
    // Earlier writes are sent first, or they would still be in the queue when the block starts and
    // would become part of it.
    AttendreThreadSuspendu();
    std::lock_guard t(scTransaction_);
    ActiverBlocTransactionnel();
}

// Posts the statements held since DebutBlocTransactionnel. The block stays active during the
// sending, which keeps the thread away from the queue and gives Poster the long time-out.
void TZuvMoteurWebService::FinBlocTransactionnel() {
    Tracer(QStringLiteral("ZuvMoteurWebService.FinBlocTransactionnel"));
    if (!BlocTransactionnelActif())
        throw TZuvDALException(QStringLiteral("Bloc transactionnel n'est pas activé !"));
    // The writes waiting for the block's end follow its statements, whatever became of them.
    const auto apres = qScopeGuard([this] { EcrireApresBloc(); });
    std::lock_guard t(scTransaction_);
    try {
        // The whole block at its end, in as few requests as the service takes (one up to its
        // maximum of statements a request, each request one transaction on the service's side).
        while (!file_.empty())
            EnvoyerBlocVerrouille();
    } catch (...) {
        // The statements not yet sent are dropped. Batches already accepted are not undone here.
        file_.clear();
        DesactiverBlocTransactionnel();
        throw;
    }
    DesactiverBlocTransactionnel();
}

// Nothing of a block has been sent before its end, so emptying the queue is enough and no request
// is needed. The writes put aside for after the block are still made.
void TZuvMoteurWebService::AnnulerBlocTransactionnel() noexcept {
    {
        std::lock_guard t(scTransaction_);
        file_.clear();
        DesactiverBlocTransactionnel();
    }
    EcrireApresBloc();
}

// ---- Service calls outside the statements

void TZuvMoteurWebService::DetruireTable(TZuvDataSet& dataSet) {
    Tracer(QStringLiteral("ZuvMoteurWebService.DetruireTable"));
    const QString table = dataSet.NomTable(false);
    // The cached index description is dropped with the table, so that a table created later under
    // the same name is not read with the old one.
    if (TZuvDataBase* base = dataSet.DataBase() ? dataSet.DataBase() : ZuvDataBaseReliee)
        base->SupprimerTableIndexEnCache(table);
    EnvoyerRequete(QStringLiteral("DROP TABLE IF EXISTS ") + table);
}

// Asks the service to close its side after the queued writes are sent; the engine's own state and
// thread are left alone. Without a client nothing was opened and there is nothing to ask. A
// failure here ends the application.
void TZuvMoteurWebService::FermerConnexionService() {
    if (!synchrone_)
        return;
    AttendreThreadSuspendu();
    std::lock_guard poster(scPoster_);
    dernierMessage_.clear();
    try {
        ExecuterDirect(*synchrone_, QStringLiteral("FermerConnexion"), QString());
    } catch (const Exception& e) {
        _MessageDlg(texteConnexion(), mtError, mbOK);
        Terminer(e.Message());
    }
}

TZuvMoteurWebService::TTempsTransmission
TZuvMoteurWebService::RecupererTempsTransmission(const QString& sql) {
    ConnecterSiBesoin();
    const QString action = QStringLiteral("RecupererTempsTransmission");
    std::lock_guard poster(scPoster_);
    TTempsTransmission t;
    QElapsedTimer chrono;
    // Started once the lock is held, so waiting for another request is not measured.
    chrono.start();
    try {
        ExecuterDirect(*synchrone_, action, corps_.TempsTransmission(sql));
    } catch (const Exception& e) {
        const QString recu = synchrone_->PostResult();
        LeverErreurTempsTransmission(recu.isEmpty() ? e.Message() : recu, action);
    }
    // Elapsed time of the whole exchange, the service's work included; the second value is the
    // number the service returns.
    t.TpsClientVersServeur = int(chrono.elapsed());
    qint64 ms = 0;
    if (!LireEntierWS(synchrone_->PostResult(), ms))
        LeverErreurTempsTransmission(synchrone_->PostResult(), action);
    t.TpsServeurVersService = int(ms);
    return t;
}

// Returns the files to fetch and fills `fichNonTrouves` with those not found. On failure a fixed
// text is raised without the client's message, and `fichNonTrouves` is left unchanged.
QString TZuvMoteurWebService::ObtenirFichiersModifies(const QString& rep, const QStringList& listeHash,
                                                      const QStringList& listeTailles,
                                                      const QStringList& extensionsARecuperer,
                                                      QString& fichNonTrouves) {
    ConnecterSiBesoin();
    std::lock_guard poster(scPoster_);
    try {
        ExecuterDirect(
            *synchrone_, QStringLiteral("SynchroOuvertureDossier"),
            corps_.SynchroOuverture(RepertoireDossier(rep), extensionsARecuperer, listeHash, listeTailles));
    } catch (const Exception&) {
        throw TZuvDALException(QString::fromUtf16(TexteErreurWS::SynchroOuverture));
    }
    const TReponseSynchroOuverture r = LireReponseSynchroOuverture(synchrone_->PostResult());
    fichNonTrouves = r.FichiersNonTrouves;
    return r.FichiersARecuperer;
}

QString TZuvMoteurWebService::RecevoirFichier(const QString& fichier) {
    ConnecterSiBesoin();
    std::lock_guard poster(scPoster_);
    try {
        ExecuterDirect(*synchrone_, QStringLiteral("SynchroRecuperationFichier"),
                       corps_.SynchroRecuperation(fichier));
    } catch (const Exception&) {
        throw TZuvDALException(
            QString::fromUtf16(TexteErreurWS::SynchroFichier).replace(QStringLiteral("%s"), fichier));
    }
    return LireReponseSynchroRecuperation(synchrone_->PostResult());
}

void TZuvMoteurWebService::EnvoyerFichiers(const QString& rep, const QString& fichiersASupprimer,
                                           const QString& nomFichier, const QString& contenuFichier) {
    ConnecterSiBesoin();
    // Held until the answer is read in PostResult, because another request on the same client
    // would overwrite it. The other file calls follow the same rule.
    std::lock_guard poster(scPoster_);
    try {
        ExecuterDirect(
            *synchrone_, QStringLiteral("SynchroFermetureDossier"),
            corps_.SynchroFermeture(RepertoireDossier(rep), fichiersASupprimer, nomFichier, contenuFichier));
    } catch (const Exception&) {
        throw TZuvDALException(
            QString::fromUtf16(TexteErreurWS::SynchroFichier).replace(QStringLiteral("%s"), nomFichier));
    }
}
