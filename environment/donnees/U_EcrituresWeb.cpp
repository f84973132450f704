#include "environment/donnees/U_EcrituresWeb.h"

#include "data/U_AccesMoteur.h"
#include "data/U_BlocImmediat.h"
#include "data/U_LitteralMySQL.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvTable.h"
#include "data/mysql/U_ConnexionMySQL.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/donnees/U_TachesMiroir.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Chemins.h"
#include "platform/DateJour.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QThread>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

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

TZuvDataBase& BaseWebDossierConnectee() {
    TZuvDataBase* b = BaseWebDossier();
    if (!b)
        throw EGestion(QStringLiteral("Base web du dossier non disponible !"));
    return *b;
}

QString MessageEchecBaseWeb() {
    return QStringLiteral("Erreur lors de la mise à jour de la base web du dossier !");
}

QString TexteWeb(const QString& Texte) {
    return u'"' + LitteralTexteMySQL(Texte) + u'"';
}

QString DateWeb(double Jour) {
    return Jour == 0 ? QStringLiteral("'0000-00-00'") : FormaterDateMySQL(JourEnDate(Jour));
}

namespace {

const QString kBaseDossier = QStringLiteral("DB_D_COMPTA");
// The rows of the dossier base's named-value table SEMAPHORE that keep what the web copy has not
// taken: "WEB|<kind>|<key>", the value being the item's (or the road that missed it).
const QString kPrefixeRetard = QStringLiteral("WEB|");

// The outermost road under way on each thread.
thread_local TEcrituresWeb* t_route = nullptr;

// Sends Requetes in one transaction of the web copy under its connection's lock. Returns the
// failure (none: null), with the statement that failed in EnCours.
std::exception_ptr envoyerRequetes(TZuvDataBase& Web, const QStringList& Requetes, QString& EnCours) {
    std::optional<std::lock_guard<std::recursive_mutex>> verrou;
    if (TConnexionMySQL* cx = AccesMoteur::ConnexionMySQL(Web.Moteur()))
        verrou.emplace(VerrouConnexionMySQL(cx));
    try {
        TBlocTransactionnelImmediat bloc(Web);
        for (const QString& sql : Requetes) {
            EnCours = sql;
            ExecuterSQLDAL(Web, sql);
        }
        EnCours.clear();
        bloc.Valider();
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

bool estBaseWebDossier(const TZuvDataBase& Base) {
    return &Base == &DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA;
}

// The failure's log line, naming the base: the dossier's web copy by the dossier's code.
void journaliserEchec(const QString& Operation, const std::exception& Erreur, const QString& Requete,
                      const TZuvDataBase* Base = nullptr) {
    const QString base = !Base || estBaseWebDossier(*Base) ? QStringLiteral("Base web du dossier ") + CodeDossierCourant()
                                                            : QStringLiteral("Base web ") + Base->DatabaseName();
    EcrireLigneErreur(QStringLiteral("%1, %2 : %3%4")
                          .arg(base, Operation, MessageException(Erreur),
                               Requete.isEmpty() ? QString() : QStringLiteral(" (") + Requete + u')'));
}

bool threadPrincipal() {
    const QCoreApplication* a = QCoreApplication::instance();
    return a && QThread::currentThread() == a->thread();
}

// What a background send could not deliver, kept by the GUI thread at its next road (the dossier
// base is written from there only).
struct TRetardsEnAttente {
    std::mutex sc;
    QList<std::pair<QList<TRetardWeb>, QString>> liste;
};
TRetardsEnAttente& retardsEnAttente() {
    static TRetardsEnAttente r;
    return r;
}

void mettreEnAttente(const QList<TRetardWeb>& Retards, const QString& Operation) {
    if (Retards.isEmpty())
        return;
    TRetardsEnAttente& r = retardsEnAttente();
    std::lock_guard verrou(r.sc);
    r.liste.append({Retards, Operation});
}

void noterRetardsEnAttente() {
    QList<std::pair<QList<TRetardWeb>, QString>> liste;
    {
        TRetardsEnAttente& r = retardsEnAttente();
        std::lock_guard verrou(r.sc);
        liste.swap(r.liste);
    }
    for (const auto& [retards, operation] : liste)
        NoterRetardsWeb(retards, operation);
}

// Kept behind, from any thread.
void garder(const QList<TRetardWeb>& Retards, const QString& Operation) {
    if (threadPrincipal())
        NoterRetardsWeb(Retards, Operation);
    else
        mettreEnAttente(Retards, Operation);
}

// The box of a failure: MessageEchec (else the general text) over the error, then the dossier and
// the road. On the GUI thread only, elsewhere the log line stands alone.
void montrerEchec(const QString& MessageEchec, const std::exception& Erreur, const QString& Operation,
                  bool RetardsGardes) {
    if (!threadPrincipal())
        return;
    const QString dossier = CodeDossierCourant();
    QString texte = (MessageEchec.isEmpty() ? MessageEchecBaseWeb() : MessageEchec) + QStringLiteral("\r\n\r\n") +
                    MessageException(Erreur) + QStringLiteral("\r\n\r\nDossier %1 : %2.").arg(dossier, Operation);
    if (RetardsGardes)
        texte += QStringLiteral("\r\nLa base web du dossier sera mise à niveau à sa prochaine ouverture.");
    _MessageDlg(texte, mtError, mbOK);
}

// The background sends under way.
struct TTachesMiroir {
    std::mutex sc;
    std::condition_variable fin;
    int enCours = 0;
};
TTachesMiroir& tachesMiroir() {
    static TTachesMiroir t;
    return t;
}

// The failure of the last catch-up that did not bring the web copy level.
QString& derniereErreurRattrapage() {
    static QString e;
    return e;
}

std::function<void()>& crochetRattrapage() {
    static std::function<void()> f;
    return f;
}

QString nomRetard(const TRetardWeb& Retard) {
    return kPrefixeRetard + QChar::fromLatin1(char(Retard.Genre)) + u'|' + Retard.Cle;
}

bool baseDossierOuverte() { return DataModuleBDDCompta().DatabaseD_COMPTA.Connected(); }

// While it lives, no road is under way on this thread (a send, a catch-up: what they run does not
// join the road that started them).
class TSansRoute {
public:
    TSansRoute() : route_(std::exchange(t_route, nullptr)) {}
    ~TSansRoute() { t_route = route_; }
    TSansRoute(const TSansRoute&) = delete;
    TSansRoute& operator=(const TSansRoute&) = delete;

private:
    TEcrituresWeb* route_;
};

} // namespace

// ---- What the web copy has not taken yet

QString TexteRetardWeb(const TRetardWeb& Retard) {
    switch (Retard.Genre) {
    case TGenreRetardWeb::Ecriture:
        return QStringLiteral("écriture ") + Retard.Cle;
    case TGenreRetardWeb::Compte:
        return QStringLiteral("compte ") + Retard.Cle;
    case TGenreRetardWeb::Lettrage:
        return QStringLiteral("lettrage du compte ") + Retard.Cle;
    case TGenreRetardWeb::Releve:
        return QStringLiteral("relevé bancaire ") + Retard.Cle;
    case TGenreRetardWeb::DocumentGed:
        return QStringLiteral("document de l'écriture web %1 (%2)").arg(Retard.Cle, Retard.Valeur);
    case TGenreRetardWeb::Reprise:
        return QStringLiteral("écriture %1 copiée de l'écriture web %2").arg(Retard.Cle, Retard.Valeur);
    }
    return Retard.Cle;
}

QList<TRetardWeb> RetardsWeb() {
    QList<TRetardWeb> r;
    if (!baseDossierOuverte())
        return r;
    auto q = CreerObjetRequete(kBaseDossier, QStringLiteral("SELECT SE_CODE, SE_VAL FROM SEMAPHORE WHERE SE_CODE LIKE %1")
                                                 .arg(LitteralTexteJet(kPrefixeRetard + u'*')));
    for (q->First(); !q->Eof(); q->Next()) {
        const QString nom = q->Fields(0)->AsString();
        const QStringList p = nom.mid(kPrefixeRetard.size()).split(u'|');
        if (p.size() != 2 || p[0].size() != 1 || p[1].isEmpty())
            continue;
        const char genre = char(p[0].at(0).toLatin1());
        if (QByteArrayView("ECLZGX").indexOf(genre) < 0)
            continue;
        r.append({TGenreRetardWeb(genre), p[1], q->Fields(1)->AsString()});
    }
    return r;
}

bool BaseWebEnRetard() {
    if (!baseDossierOuverte())
        return false;
    return NbEnregRequete(kBaseDossier, QStringLiteral("SELECT SE_CODE FROM SEMAPHORE WHERE SE_CODE LIKE %1")
                                            .arg(LitteralTexteJet(kPrefixeRetard + u'*'))) > 0;
}

void NoterRetardsWeb(const QList<TRetardWeb>& Retards, const QString& Operation) {
    if (Retards.isEmpty())
        return;
    QStringList textes;
    for (const TRetardWeb& r : Retards) {
        textes << TexteRetardWeb(r);
        try {
            if (!baseDossierOuverte())
                throw EGestion(QStringLiteral("Base du dossier fermée !"));
            const QString nom = LitteralTexteJet(nomRetard(r));
            if (NbEnregRequete(kBaseDossier, QStringLiteral("SELECT SE_CODE FROM SEMAPHORE WHERE SE_CODE = ") + nom) > 0)
                continue;
            ExecuterSQL(kBaseDossier, QStringLiteral("INSERT INTO SEMAPHORE (SE_CODE, SE_VAL) VALUES (%1, %2)")
                                          .arg(nom, LitteralTexteJet((r.Valeur.isEmpty() ? Operation : r.Valeur).left(100))));
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            // Another workstation keeping the same item at the same time is no loss.
            try {
                if (baseDossierOuverte() &&
                    NbEnregRequete(kBaseDossier, QStringLiteral("SELECT SE_CODE FROM SEMAPHORE WHERE SE_CODE = ") +
                                                     LitteralTexteJet(nomRetard(r))) > 0)
                    continue;
            } catch (const std::exception&) {
            }
            EcrireLigneErreur(QStringLiteral("Dossier %1, %2 : %3 non gardé pour la base web : %4")
                                  .arg(CodeDossierCourant(), Operation, TexteRetardWeb(r), MessageException(e)));
        }
    }
    EcrireLigneErreur(QStringLiteral("Base web du dossier %1 en retard (%2) : %3")
                          .arg(CodeDossierCourant(), Operation, textes.join(QStringLiteral(", "))));
}

void OublierRetardWeb(const TRetardWeb& Retard) {
    ExecuterSQL(kBaseDossier,
                QStringLiteral("DELETE * FROM SEMAPHORE WHERE SE_CODE = %1").arg(LitteralTexteJet(nomRetard(Retard))));
}

void DefinirRattrapageWeb(std::function<void()> Rattrapage) { crochetRattrapage() = std::move(Rattrapage); }

bool RattrapageWebDefini() { return bool(crochetRattrapage()); }

namespace {
std::atomic<int> g_generationRattrapage{0};
} // namespace

int GenerationRattrapageWeb() { return g_generationRattrapage.load(); }

QString MessageIntegrationReportee() {
    return QStringLiteral("La base web du dossier %1 n'a pas pu être mise à niveau avec le dossier : l'intégration des "
                          "données saisies sur le web est reportée.")
        .arg(CodeDossierCourant());
}

bool RattraperBaseWeb() {
    static bool enCours = false;
    if (!threadPrincipal() || enCours)
        return false;
    noterRetardsEnAttente();
    if (!BaseWebEnRetard())
        return true;
    if (!BaseWebDossier() || !crochetRattrapage())
        return false;
    {
        enCours = true;
        const auto fin = qScopeGuard([] { enCours = false; });
        TSansRoute sans;
        try {
            crochetRattrapage()();
        } catch (const EAbort&) {
            ++g_generationRattrapage;
            throw;
        } catch (const std::exception& e) {
            journaliserEchec(QStringLiteral("Mise à niveau"), e, QString());
            derniereErreurRattrapage() = MessageException(e);
        }
        ++g_generationRattrapage;
    }
    if (BaseWebEnRetard())
        return false;
    EcrireLigneErreur(QStringLiteral("Base web du dossier %1 mise à niveau").arg(CodeDossierCourant()));
    return true;
}

// ---- Roads

TEcrituresWeb::TEcrituresWeb(QString Operation, QString MessageEchec)
    : operation_(std::move(Operation)), messageEchec_(std::move(MessageEchec)), englobante_(t_route) {
    if (!t_route)
        t_route = this;
}

TEcrituresWeb::~TEcrituresWeb() {
    if (t_route == this)
        t_route = nullptr;
    if (retards_.isEmpty())
        return;
    try {
        if (englobante_) {
            // What this road changed is the outer road's to carry.
            for (const TRetardWeb& r : std::as_const(retards_))
                englobante_->Noter(r.Genre, r.Cle, r.Valeur);
        } else if (BaseWebDossier()) {
            garder(retards_, operation_);
        }
    } catch (...) {
        // Never raised from a destructor: the next catch-up of the dossier finds the rest.
    }
}

void TEcrituresWeb::Ajouter(const QString& SQL) {
    if (!SQL.isEmpty())
        requetes_ << SQL;
}

void TEcrituresWeb::Ajouter(const QStringList& SQL) {
    for (const QString& s : SQL)
        Ajouter(s);
}

void TEcrituresWeb::Noter(TGenreRetardWeb Genre, const QString& Cle, const QString& Valeur) {
    const TRetardWeb r{Genre, Cle, Valeur};
    if (!Cle.isEmpty() && !retards_.contains(r))
        retards_.append(r);
}

void TEcrituresWeb::NoterEcriture(int EcrCode) {
    if (EcrCode > 0)
        Noter(TGenreRetardWeb::Ecriture, QString::number(EcrCode));
}

void TEcrituresWeb::NoterCompte(const QString& CptCode) { Noter(TGenreRetardWeb::Compte, CptCode.trimmed()); }

void TEcrituresWeb::Abandonner() {
    requetes_.clear();
    retards_.clear();
}

TEcrituresWeb* TEcrituresWeb::EnCours() { return t_route; }

void TEcrituresWeb::transmettre() {
    englobante_->Ajouter(std::exchange(requetes_, QStringList()));
    for (const TRetardWeb& r : std::exchange(retards_, QList<TRetardWeb>()))
        englobante_->Noter(r.Genre, r.Cle, r.Valeur);
}

bool TEcrituresWeb::Envoyer() { return envoyer(false); }

void TEcrituresWeb::EnvoyerOuLever() { envoyer(true); }

bool TEcrituresWeb::envoyer(bool Lever) {
    if (englobante_) {
        transmettre();
        return true;
    }
    // The road ends with its send: what runs afterwards on this thread is no part of it.
    if (t_route == this)
        t_route = nullptr;
    const QStringList requetes = std::exchange(requetes_, QStringList());
    const QList<TRetardWeb> retards = std::exchange(retards_, QList<TRetardWeb>());
    TZuvDataBase* web = BaseWebDossier();
    if (!web || requetes.isEmpty())
        return true;
    // What runs now (the catch-up, the send) is no part of this road.
    TSansRoute sans;
    // A web copy already behind was shown behind (by the failure that left it so, or at the
    // opening of the dossier): a further failure is logged, not shown again.
    bool dejaEnRetard = false;
    if (threadPrincipal()) {
        noterRetardsEnAttente();
        dejaEnRetard = BaseWebEnRetard();
        // The web copy takes first what it missed: this road's statements may lean on it. Still
        // behind, what this road changes waits with the rest (the catch-up takes it from the
        // dossier base as it then is).
        if (!retards.isEmpty() && RattrapageWebDefini() && BaseWebEnRetard() && !RattraperBaseWeb()) {
            NoterRetardsWeb(retards, operation_);
            const EGestion differe(QStringLiteral("La base web du dossier est en retard sur le dossier et n'a pas pu "
                                                  "être mise à niveau : %1")
                                       .arg(derniereErreurRattrapage()));
            journaliserEchec(operation_, differe, QString());
            if (Lever)
                throw differe;
            return false;
        }
    }
    try {
        EnvoyerSurBaseWebOuLever(*web, operation_, requetes);
        return true;
    } catch (const EAbort&) {
        garder(retards, operation_);
        throw;
    } catch (const std::exception& e) {
        // Logged by the sender.
        garder(retards, operation_);
        if (Lever)
            throw;
        if (!dejaEnRetard)
            montrerEchec(messageEchec_, e, operation_, !retards.isEmpty());
        return false;
    }
}

void TEcrituresWeb::Echouer(const std::exception& Erreur) {
    const QList<TRetardWeb> retards = std::exchange(retards_, QList<TRetardWeb>());
    requetes_.clear();
    if (englobante_) {
        for (const TRetardWeb& r : retards)
            englobante_->Noter(r.Genre, r.Cle, r.Valeur);
        journaliserEchec(operation_, Erreur, QString());
        return;
    }
    journaliserEchec(operation_, Erreur, QString());
    if (!BaseWebDossier())
        return;
    const bool dejaEnRetard = threadPrincipal() && BaseWebEnRetard();
    garder(retards, operation_);
    if (!dejaEnRetard)
        montrerEchec(messageEchec_, Erreur, operation_, !retards.isEmpty());
}

void AttendreTachesMiroir() {
    TTachesMiroir& t = tachesMiroir();
    std::unique_lock verrou(t.sc);
    t.fin.wait(verrou, [&t] { return t.enCours == 0; });
}

void EnvoyerSurBaseWebEnArrierePlan(const QString& Operation, const QString& SQL, const QList<TRetardWeb>& Retards) {
    if (SQL.isEmpty() || !BaseWebDossier())
        return;
    // Inside a road, the statement goes with the road's own, after its local writes.
    if (TEcrituresWeb* route = TEcrituresWeb::EnCours()) {
        route->Ajouter(SQL);
        for (const TRetardWeb& r : Retards)
            route->Noter(r.Genre, r.Cle, r.Valeur);
        return;
    }
    TTachesMiroir& t = tachesMiroir();
    {
        std::lock_guard verrou(t.sc);
        ++t.enCours;
    }
    // The task owns its statement and nothing of its caller: the caller may go on or end.
    const auto tache = [&t, Operation, SQL, Retards] {
        try {
            TEcrituresWeb web(Operation);
            web.Ajouter(SQL);
            for (const TRetardWeb& r : Retards)
                web.Noter(r.Genre, r.Cle, r.Valeur);
            web.EnvoyerOuLever();
        } catch (...) {
            // Logged by the writer, its items kept for the GUI thread.
        }
        std::lock_guard verrou(t.sc);
        --t.enCours;
        t.fin.notify_all();
    };
    try {
        std::thread(tache).detach();
    } catch (...) {
        std::lock_guard verrou(t.sc);
        --t.enCours;
        throw;
    }
}

void EnvoyerSurBaseWebOuLever(TZuvDataBase& Base, const QString& Operation, const QStringList& Requetes) {
    if (Requetes.isEmpty())
        return;
    // The background sends share the web copy's connection: none may slip a statement into this
    // transaction (a background send itself has none of its own left to wait for).
    if (estBaseWebDossier(Base) && threadPrincipal())
        AttendreTachesMiroir();
    QString enCours;
    if (const std::exception_ptr echec = envoyerRequetes(Base, Requetes, enCours)) {
        try {
            std::rethrow_exception(echec);
        } catch (const std::exception& e) {
            journaliserEchec(Operation, e, enCours, &Base);
        }
        std::rethrow_exception(echec);
    }
}

void OuvrirBaseWebDossier(const std::function<void(TZuvDataBase&)>& MiseAJourStructure) {
    TZuvDataBase& web = DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA;
    web.Open();
    if (MiseAJourStructure)
        MiseAJourStructure(web);
}

void FermerBaseWebDossier() {
    AttendreTachesMiroir();
    // What the background sends could not deliver is kept while the dossier base is open.
    if (threadPrincipal())
        noterRetardsEnAttente();
    TZuvDataBase& web = DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA;
    if (web.Connected())
        web.Close();
}

void SignalerEchecBaseWeb(const QString& Operation, const std::exception& Erreur, const QString& Requete,
                          const QString& MessageEchec) {
    journaliserEchec(Operation, Erreur, Requete);
    montrerEchec(MessageEchec, Erreur, Operation, false);
}

void JournaliserEchecLocal(const QString& Operation, const std::exception& Erreur) {
    EcrireLigneErreur(QStringLiteral("Dossier %1, %2 : %3").arg(CodeDossierCourant(), Operation, MessageException(Erreur)));
}

void SignalerEchecLocal(const QString& Operation, const std::exception& Erreur) {
    JournaliserEchecLocal(Operation, Erreur);
    if (threadPrincipal())
        _MessageDlg(MessageException(Erreur) + QStringLiteral("\r\n\r\nDossier %1 : %2.").arg(CodeDossierCourant(), Operation),
                    mtError, mbOK);
}

bool EnvoyerSurBaseWeb(const QString& Operation, const QString& SQL, const QList<TRetardWeb>& Retards) {
    TEcrituresWeb e(Operation);
    e.Ajouter(SQL);
    for (const TRetardWeb& r : Retards)
        e.Noter(r.Genre, r.Cle, r.Valeur);
    return e.Envoyer();
}

namespace {

QString fichierListeWebDossier(const QString& Nom) {
    return JoindreChemin(RepertoireDossierCourant(), Nom);
}

} // namespace

QStringList LireListeWebDossier(const QString& Nom) {
    QStringList lignes;
    QFile f(fichierListeWebDossier(Nom));
    if (!f.open(QIODevice::ReadOnly))
        return lignes;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (const QString t = QString::fromUtf8(l).trimmed(); !t.isEmpty())
            lignes << t;
    return lignes;
}

void EcrireListeWebDossier(const QString& Nom, const QStringList& Lignes) {
    const QString chemin = fichierListeWebDossier(Nom);
    if (Lignes.isEmpty()) {
        if (QFile::exists(chemin) && !QFile::remove(chemin))
            throw EGestion(QStringLiteral("Impossible de supprimer le fichier \"%1\" !").arg(chemin));
        return;
    }
    const QByteArray texte = (Lignes.join(u'\n') + u'\n').toUtf8();
    QSaveFile f(chemin);
    if (!f.open(QIODevice::WriteOnly) || f.write(texte) != texte.size() || !f.commit())
        throw EGestion(QStringLiteral("Impossible de créer le fichier \"%1\" !").arg(chemin));
}
