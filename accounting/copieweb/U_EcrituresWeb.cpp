#include "accounting/copieweb/U_EcrituresWeb.h"

#include "data/U_AccesMoteur.h"
#include "data/U_BlocImmediat.h"
#include "data/U_LitteralMySQL.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_VerrouMoteur.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/donnees/U_AttenteBaseWeb.h"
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
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSaveFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QThread>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

QString MessageEchecBaseWeb() {
    return QStringLiteral("Erreur lors de la mise à jour de la base web du dossier !");
}

QString TexteWeb(const QString& Texte) {
    return u'"' + LitteralTexteMySQL(Texte) + u'"';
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

namespace {
// The rows of the dossier base's named-value table SEMAPHORE that keep what the web copy has not
// taken: "WEB|<kind>|<key>", the value being the item's (or the road that missed it).
const QString kPrefixeRetard = QStringLiteral("WEB|");

// The innermost road under way on this thread (each road knows the one it joins): only roads of
// this writer are set there.
TEcrituresWeb* routeEnCours() {
    return static_cast<TEcrituresWeb*>(RouteBaseWebEnCours());
}

bool estBaseWebDossier(const TZuvDataBase& Base);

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
        if (estBaseWebDossier(Web))
            attente.emplace();
        if (serveur && estBaseWebDossier(Web))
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
                if (estBaseWebDossier(Web) && dossier.Connected() && dossier.Moteur())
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

bool estBaseWebDossier(const TZuvDataBase& Base) {
    return &Base == &DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA;
}

// The failure's log line, naming the base: the dossier's web copy by the dossier's code.
void journaliserEchec(const QString& Operation, const std::exception& Erreur, const QString& Requete,
                      const TZuvDataBase* Base = nullptr) {
    const QString base = !Base || estBaseWebDossier(*Base)
                             ? QStringLiteral("Base web du dossier ") + CodeDossierCourant()
                             : QStringLiteral("Base web ") + Base->DatabaseName();
    EcrireLigneErreur(QStringLiteral("%1, %2 : %3%4")
                          .arg(base, Operation, MessageException(Erreur),
                               Requete.isEmpty() ? QString() : QStringLiteral(" (") + Requete + u')'));
}

bool threadPrincipal() {
    const QCoreApplication* a = QCoreApplication::instance();
    return a && QThread::currentThread() == a->thread();
}

// What a background send left for the GUI thread (the dossier base is written from there only):
// its items to keep behind (Garder) or whose marks go, its statements having reached the web copy.
struct TActionEnAttente {
    QList<TRetardWeb> retards;
    QString operation;
    bool garder = true;
};
struct TActionsEnAttente {
    std::mutex sc;
    QList<TActionEnAttente> liste;
};
TActionsEnAttente& actionsEnAttente() {
    static TActionsEnAttente r;
    return r;
}

void mettreEnAttente(const QList<TRetardWeb>& Retards, const QString& Operation, bool Garder) {
    if (Retards.isEmpty())
        return;
    TActionsEnAttente& r = actionsEnAttente();
    std::lock_guard verrou(r.sc);
    r.liste.append({Retards, Operation, Garder});
}

void oublierMarques(const QList<TRetardWeb>& Retards);

void noterRetardsEnAttente() {
    QList<TActionEnAttente> liste;
    {
        TActionsEnAttente& r = actionsEnAttente();
        std::lock_guard verrou(r.sc);
        liste.swap(r.liste);
    }
    for (const TActionEnAttente& a : std::as_const(liste)) {
        if (a.garder)
            NoterRetardsWeb(a.retards, a.operation);
        else
            oublierMarques(a.retards);
    }
}

// Kept behind, from any thread.
void garder(const QList<TRetardWeb>& Retards, const QString& Operation) {
    if (threadPrincipal())
        NoterRetardsWeb(Retards, Operation);
    else
        mettreEnAttente(Retards, Operation, true);
}

// The box of a failure: MessageEchec (else the general text) over the error, then the dossier and
// the road. On the GUI thread only, elsewhere the log line stands alone.
// Whether this process showed a failure that left the web copy behind since it last saw it level:
// the roads that fail after it while it stays behind (the next parts of the same save, a server
// still down) log theirs only. A web copy behind for another reason (another workstation's marks)
// does not count.
bool g_echecMontre = false;

void montrerEchec(const QString& MessageEchec, const std::exception& Erreur, const QString& Operation,
                  bool RetardsGardes) {
    if (!threadPrincipal() || (RetardsGardes && std::exchange(g_echecMontre, true)))
        return;
    const QString dossier = CodeDossierCourant();
    QString texte = (MessageEchec.isEmpty() ? MessageEchecBaseWeb() : MessageEchec) +
                    QStringLiteral("\r\n\r\n") + MessageException(Erreur) +
                    QStringLiteral("\r\n\r\nDossier %1 : %2.").arg(dossier, Operation);
    if (RetardsGardes)
        texte += QStringLiteral("\r\nLa base web du dossier sera mise à niveau à sa prochaine ouverture.");
    _MessageDlg(texte, mtError, mbOK);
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

std::function<QStringList(const QList<TRetardWeb>&)>& crochetNiveau() {
    static std::function<QStringList(const QList<TRetardWeb>&)> f;
    return f;
}

QString nomRetard(const TRetardWeb& Retard) {
    return kPrefixeRetard + QChar::fromLatin1(char(Retard.Genre)) + u'|' + Retard.Cle;
}

bool baseDossierOuverte() {
    return DataModuleBDDCompta().DatabaseD_COMPTA.Connected();
}

// ---- Marks: SE_VAL holds a stamp of 16 hexadecimal digits between "#" and "|", new at each
// marking, then the item's value (or the road's name). A row written before stamps has none: the
// whole text stands for its stamp.

const qsizetype kLongueurMarque = 18; // "#" + 16 digits + "|"

QString nouvelleMarque() {
    return u'#' + QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0') +
           u'|';
}

QString valeurMarque(const QString& Texte) {
    const bool marque =
        Texte.size() >= kLongueurMarque && Texte.at(0) == u'#' && Texte.at(kLongueurMarque - 1) == u'|';
    return marque ? Texte.mid(kLongueurMarque) : Texte;
}

// A write of the dossier base through its engine, with the count of rows it changed (-1: the
// engine cannot tell).
int executerCompte(const QString& SQL) {
    TZuvDAL* m = DataModuleBDDCompta().DatabaseD_COMPTA.Moteur();
    if (!m)
        throw EGestion(QStringLiteral("Base du dossier fermée !"));
    int lignes = -1;
    AccesMoteur::ExecuterSQLCompte(*m, SQL, [&lignes](int n) { lignes = n; });
    return lignes;
}

// Writes the mark of Retard with a new stamp, over the one there; returns the text written and
// whether a mark stood there before (the item was behind already, or another road is under way on
// it), unless it was Suite, the mark an earlier road of the same work left. Two workstations
// marking the same item at once: the second one's insertion finds the row and sets it.
struct TMarqueEcrite {
    QString Texte;
    bool Anterieure = false;
};
TMarqueEcrite ecrireMarque(const TRetardWeb& Retard, const QString& Operation, const QString& Suite = {}) {
    if (!baseDossierOuverte())
        throw EGestion(QStringLiteral("Base du dossier fermée !"));
    // Without final blanks, which a read drops: the mark compares as it was read.
    QString texte =
        QString(nouvelleMarque() + (Retard.Valeur.isEmpty() ? Operation : Retard.Valeur)).left(100);
    while (texte.endsWith(u' '))
        texte.chop(1);
    const QString nom = LitteralTexteJet(nomRetard(Retard)), valeur = LitteralTexteJet(texte);
    if (!Suite.isEmpty() &&
        executerCompte(QStringLiteral("UPDATE SEMAPHORE SET SE_VAL = %1 WHERE SE_CODE = %2 AND SE_VAL = %3")
                           .arg(valeur, nom, LitteralTexteJet(Suite))) > 0)
        return {texte, false};
    for (int essai = 0;; ++essai) {
        const int lignes = executerCompte(
            QStringLiteral("UPDATE SEMAPHORE SET SE_VAL = %1 WHERE SE_CODE = %2").arg(valeur, nom));
        if (lignes > 0)
            return {texte, true};
        try {
            executerCompte(
                QStringLiteral("INSERT INTO SEMAPHORE (SE_CODE, SE_VAL) VALUES (%1, %2)").arg(nom, valeur));
            return {texte, essai > 0};
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception&) {
            if (lignes < 0)
                return {texte, true};
            if (essai >= 2)
                throw;
        }
    }
}

// Whether the marks of a road go into the dossier base now: on the GUI thread, for a dossier
// whose writes the web copy follows (Toujours: whose web copy is connected, whatever it follows: a
// local copy of a web entry is marked in every mode), unless an engine that collects a block's
// statements has one open (the road's send writes them, after the block).
bool marquageImmediat(bool Toujours) {
    if (!threadPrincipal() || !baseDossierOuverte() || !RepliquerSurBaseWeb(Toujours))
        return false;
    const TZuvDAL* m = DataModuleBDDCompta().DatabaseD_COMPTA.Moteur();
    return m && !AccesMoteur::BlocEnAttente(m);
}

// The marks of Retards that reached the web copy go (each while it holds its stamp), from any
// thread; never raises.
void oublierMarques(const QList<TRetardWeb>& Retards) {
    QList<TRetardWeb> marques;
    for (const TRetardWeb& r : Retards)
        if (!r.Marque.isEmpty())
            marques << r;
    if (marques.isEmpty())
        return;
    if (!threadPrincipal()) {
        mettreEnAttente(marques, QString(), false);
        return;
    }
    for (const TRetardWeb& r : std::as_const(marques)) {
        try {
            if (baseDossierOuverte())
                OublierRetardWeb(r);
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            // Left: the next catch-up levels the item once more, which changes nothing.
            EcrireLigneErreur(QStringLiteral("Dossier %1 : marque de la base web non retirée (%2) : %3")
                                  .arg(CodeDossierCourant(), TexteRetardWeb(r), MessageException(e)));
        }
    }
}

// Whether the web copy was behind before a road: the dossier base marks something else than the
// road's items as the road marked them (another road, another workstation), or one of its items
// was marked already when the road marked it.
template <class TListe> bool enRetardAvant(const TListe& Notes) {
    for (const auto& n : Notes)
        if (n.Anterieure)
            return true;
    for (const TRetardWeb& r : RetardsWeb()) {
        bool propre = false;
        for (const auto& n : Notes)
            if (n.Retard == r && n.Retard.Marque == r.Marque)
                propre = true;
        if (!propre)
            return true;
    }
    return false;
}

// Whether all the catch-up left behind is this road's own local copies of web entries, as the road
// marked them: the catch-up leaves a copy whose road is under way to that road, which sends the
// copy's link itself.
template <class TListe> bool seulesSesCopies(const TListe& Notes) {
    for (const TRetardWeb& r : RetardsWeb()) {
        bool sienne = false;
        for (const auto& n : Notes)
            if (r.Genre == TGenreRetardWeb::Reprise && n.Retard == r && n.Retard.Marque == r.Marque)
                sienne = true;
        if (!sienne)
            return false;
    }
    return true;
}

// While it lives, no road is under way on this thread (a send, a catch-up: what they run does not
// join the road that started them).
class TSansRoute {
public:
    TSansRoute() : route_(std::exchange(RouteBaseWebEnCours(), nullptr)) {}
    ~TSansRoute() { RouteBaseWebEnCours() = route_; }
    TSansRoute(const TSansRoute&) = delete;
    TSansRoute& operator=(const TSansRoute&) = delete;

private:
    TRouteBaseWeb* route_;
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
    case TGenreRetardWeb::Renumerotation:
        return QStringLiteral("renumérotation du compte %1 en %2").arg(Retard.Cle, Retard.Valeur);
    }
    return Retard.Cle;
}

QList<TRetardWeb> RetardsWeb() {
    QList<TRetardWeb> r;
    if (!baseDossierOuverte())
        return r;
    if (threadPrincipal())
        noterRetardsEnAttente();
    auto q = CreerObjetRequete(kDCompta,
                               QStringLiteral("SELECT SE_CODE, SE_VAL FROM SEMAPHORE WHERE SE_CODE LIKE %1")
                                   .arg(LitteralTexteJet(kPrefixeRetard + u'*')));
    for (q->First(); !q->Eof(); q->Next()) {
        const QString nom = q->Fields(0)->AsString();
        const QStringList p = nom.mid(kPrefixeRetard.size()).split(u'|');
        if (p.size() != 2 || p[0].size() != 1 || p[1].isEmpty())
            continue;
        const char genre = char(p[0].at(0).toLatin1());
        if (QByteArrayView("ECLZGXR").indexOf(genre) < 0)
            continue;
        const QString marque = q->Fields(1)->AsString();
        r.append({TGenreRetardWeb(genre), p[1], valeurMarque(marque), marque});
    }
    return r;
}

bool BaseWebEnRetard() {
    if (!baseDossierOuverte())
        return false;
    if (threadPrincipal())
        noterRetardsEnAttente();
    return NbEnregRequete(kDCompta, QStringLiteral("SELECT SE_CODE FROM SEMAPHORE WHERE SE_CODE LIKE %1")
                                        .arg(LitteralTexteJet(kPrefixeRetard + u'*'))) > 0;
}

void NoterRetardsWeb(const QList<TRetardWeb>& Retards, const QString& Operation) {
    if (Retards.isEmpty())
        return;
    QStringList textes;
    for (const TRetardWeb& r : Retards) {
        textes << TexteRetardWeb(r);
        try {
            ecrireMarque(r, Operation);
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            EcrireLigneErreur(
                QStringLiteral("Dossier %1, %2 : %3 non gardé pour la base web : %4")
                    .arg(CodeDossierCourant(), Operation, TexteRetardWeb(r), MessageException(e)));
        }
    }
    EcrireLigneErreur(QStringLiteral("Base web du dossier %1 en retard (%2) : %3")
                          .arg(CodeDossierCourant(), Operation, textes.join(QStringLiteral(", "))));
}

bool OublierRetardWeb(const TRetardWeb& Retard) {
    if (Retard.Marque.isEmpty())
        return false;
    return executerCompte(QStringLiteral("DELETE * FROM SEMAPHORE WHERE SE_CODE = %1 AND SE_VAL = %2")
                              .arg(LitteralTexteJet(nomRetard(Retard)), LitteralTexteJet(Retard.Marque))) !=
           0;
}

void DefinirRattrapageWeb(std::function<void()> Rattrapage,
                          std::function<QStringList(const QList<TRetardWeb>&)> Niveau) {
    crochetRattrapage() = std::move(Rattrapage);
    crochetNiveau() = std::move(Niveau);
}

bool RattrapageWebDefini() {
    // Installed into the accounting data module (EnregistrerCopieWeb) as well.
    return crochetRattrapage() && CrochetsCopieWeb().MiseANiveau;
}

namespace {
std::atomic<int> g_generationRattrapage{0};
} // namespace

int GenerationRattrapageWeb() {
    return g_generationRattrapage.load();
}

QString MessageIntegrationReportee() {
    const QString cause = derniereErreurRattrapage();
    return QStringLiteral(
               "La base web du dossier %1 n'a pas pu être mise à niveau avec le dossier : l'intégration des "
               "données saisies sur le web est reportée.")
               .arg(CodeDossierCourant()) +
           (cause.isEmpty() ? QString() : QStringLiteral("\r\n\r\n(%1)").arg(cause));
}

bool RattraperBaseWeb() {
    static bool enCours = false;
    if (!threadPrincipal() || enCours)
        return false;
    derniereErreurRattrapage().clear();
    if (!BaseWebEnRetard()) {
        g_echecMontre = false;
        return true;
    }
    if (!BaseWebDossier() || !RattrapageWebDefini())
        return false;
    {
        enCours = true;
        const auto fin = qScopeGuard([] { enCours = false; });
        TSansRoute sans;
        try {
            TAttenteBaseWeb attente;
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
    if (BaseWebEnRetard()) {
        // Nothing failed: other workstations changed the dossier meanwhile.
        if (derniereErreurRattrapage().isEmpty())
            derniereErreurRattrapage() =
                QStringLiteral("le dossier a été modifié sur un autre poste pendant la mise à niveau");
        return false;
    }
    EcrireLigneErreur(QStringLiteral("Base web du dossier %1 mise à niveau").arg(CodeDossierCourant()));
    g_echecMontre = false;
    return true;
}

TTransactionMarquee::TTransactionMarquee() {
    TZuvDataBase& base = DataModuleBDDCompta().DatabaseD_COMPTA;
    if (!AccesMoteur::BlocTransactionnelActif(base.Moteur()))
        bloc_ = std::make_unique<TBlocTransactionnelImmediat>(base);
}

TTransactionMarquee::~TTransactionMarquee() = default;

void TTransactionMarquee::Valider() {
    if (bloc_)
        bloc_->Valider();
}

// ---- Roads

namespace {
// The order in which this process wrote its marks: of two notes of one item, the later one's
// mark is the one the dossier base holds.
std::atomic<quint64> g_ordreMarques{0};
} // namespace

TEcrituresWeb::TEcrituresWeb(QString Operation, QString MessageEchec)
    : operation_(std::move(Operation)), messageEchec_(std::move(MessageEchec)), englobante_(routeEnCours()) {
    RouteBaseWebEnCours() = this;
}

TEcrituresWeb::~TEcrituresWeb() {
    if (routeEnCours() == this)
        RouteBaseWebEnCours() = englobante_;
    if (notes_.isEmpty())
        return;
    try {
        if (englobante_) {
            // What this road changed is the outer road's to carry.
            for (const TNote& n : std::as_const(notes_))
                englobante_->fusionner(n);
        } else if (BaseWebDossier()) {
            garder(retards(), operation_);
        }
    } catch (...) {
        // Never raised from a destructor: the marks written stay for the next catch-up.
    }
}

QList<TRetardWeb> TEcrituresWeb::retards() const {
    QList<TRetardWeb> r;
    for (const TNote& n : notes_)
        r << n.Retard;
    return r;
}

TEcrituresWeb::TNote* TEcrituresWeb::trouver(const TRetardWeb& Retard) {
    for (TNote& n : notes_)
        if (n.Retard == Retard)
            return &n;
    return nullptr;
}

void TEcrituresWeb::fusionner(const TNote& Note) {
    // What this road is handed it levels itself, whatever the road that hands it left to later.
    TNote* n = trouver(Note.Retard);
    if (!n) {
        notes_.append(Note);
        notes_.last().Laisse = false;
    } else if (!Note.Retard.Marque.isEmpty() && (n->Retard.Marque.isEmpty() || Note.Ordre > n->Ordre)) {
        const bool anterieure = n->Anterieure, laisse = n->Laisse;
        *n = Note;
        n->Anterieure = n->Anterieure || anterieure;
        n->Laisse = laisse;
    } else {
        n->Anterieure = n->Anterieure || Note.Anterieure;
    }
}

void TEcrituresWeb::marquer(TNote& Note) {
    // A road this one joins (directly or through others) marked the item already: its mark serves.
    for (TEcrituresWeb* e = englobante_; e; e = e->englobante_)
        if (const TNote* autre = e->trouver(Note.Retard); autre && !autre->Retard.Marque.isEmpty()) {
            Note.Retard.Marque = autre->Retard.Marque;
            Note.Ordre = autre->Ordre;
            Note.Anterieure = autre->Anterieure;
            return;
        }
    ecrireNote(Note, Note.Suite);
}

void TEcrituresWeb::ecrireNote(TNote& Note, const QString& Suite) {
    if (!marquageImmediat(Note.Retard.Genre == TGenreRetardWeb::Reprise))
        return;
    // What the background sends left is settled first: their marks are not taken for this road's.
    noterRetardsEnAttente();
    try {
        const TMarqueEcrite m = ecrireMarque(Note.Retard, operation_, Suite);
        // Marked again: the item was behind if it was at the first marking, or if the mark this
        // road wrote was replaced since.
        Note.Anterieure = m.Anterieure || (Note.Anterieure && !Note.Retard.Marque.isEmpty());
        Note.Retard.Marque = m.Texte;
        Note.Propre = true;
        Note.Ordre = ++g_ordreMarques;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The send tries again before its statements leave.
        EcrireLigneErreur(
            QStringLiteral("Dossier %1, %2 : %3 non marqué pour la base web : %4")
                .arg(CodeDossierCourant(), operation_, TexteRetardWeb(Note.Retard), MessageException(e)));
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
    if (Cle.isEmpty())
        return;
    const TRetardWeb r{Genre, Cle, Valeur, QString()};
    TNote* n = trouver(r);
    if (!n) {
        notes_.append({r, false, false, 0, QString(), false});
        n = &notes_.last();
    }
    if (n->Retard.Marque.isEmpty())
        marquer(*n);
}

void TEcrituresWeb::Reprendre(const TRetardWeb& Retard) {
    if (!Retard.Cle.isEmpty())
        fusionner({Retard, !Retard.Marque.isEmpty(), false, Retard.Marque.isEmpty() ? 0 : ++g_ordreMarques,
                   QString(), false});
}

void TEcrituresWeb::Poursuivre(const TRetardWeb& Retard, bool Laisser) {
    if (Retard.Cle.isEmpty())
        return;
    const TRetardWeb r{Retard.Genre, Retard.Cle, Retard.Valeur, QString()};
    TNote* n = trouver(r);
    if (!n) {
        notes_.append({r, false, false, 0, QString(), false});
        n = &notes_.last();
    }
    n->Suite = Retard.Marque;
    n->Laisse = Laisser;
    if (n->Retard.Marque.isEmpty())
        marquer(*n);
}

void TEcrituresWeb::Remarquer(TGenreRetardWeb Genre, const QString& Cle) {
    TNote* n = Cle.isEmpty() ? nullptr : trouver({Genre, Cle});
    if (!n || n->Retard.Marque.isEmpty())
        Noter(Genre, Cle);
    else
        ecrireNote(*n, n->Retard.Marque);
}

void TEcrituresWeb::NoterEcriture(int EcrCode) {
    if (EcrCode > 0)
        Noter(TGenreRetardWeb::Ecriture, QString::number(EcrCode));
}

void TEcrituresWeb::NoterCompte(const QString& CptCode) {
    Noter(TGenreRetardWeb::Compte, CptCode.trimmed());
}

void TEcrituresWeb::Abandonner() {
    requetes_.clear();
    laisses_.clear();
    // A mark that stood before this road keeps the item behind, and so does one an earlier road of
    // the same work left for a later one.
    QList<TRetardWeb> propres;
    for (const TNote& n : std::as_const(notes_))
        if (n.Laisse)
            laisses_ << n.Retard;
        else if (n.Propre && !n.Anterieure && n.Suite.isEmpty())
            propres << n.Retard;
    notes_.clear();
    oublierMarques(propres);
}

TEcrituresWeb* TEcrituresWeb::EnCours() {
    return routeEnCours();
}

void TEcrituresWeb::Joindre(const QString& Operation, const QStringList& Requetes, const QString& Compte) {
    // A road of their own inside this one (the innermost under way): handed to it at its send.
    TEcrituresWeb route(Operation);
    if (!Compte.isEmpty())
        route.NoterCompte(Compte);
    route.Ajouter(Requetes);
    route.Envoyer();
}

void TEcrituresWeb::transmettre() {
    laisses_.clear();
    englobante_->Ajouter(std::exchange(requetes_, QStringList()));
    for (const TNote& n : std::exchange(notes_, QList<TNote>()))
        englobante_->fusionner(n);
}

bool TEcrituresWeb::Envoyer() {
    return envoyer(false);
}

void TEcrituresWeb::EnvoyerOuLever() {
    envoyer(true);
}

bool TEcrituresWeb::envoyer(bool Lever) {
    if (englobante_) {
        // The road ends with its send: what runs afterwards on this thread joins the outer one.
        if (routeEnCours() == this)
            RouteBaseWebEnCours() = englobante_;
        transmettre();
        return true;
    }
    // The road ends with its send: what runs afterwards on this thread is no part of it.
    if (routeEnCours() == this)
        RouteBaseWebEnCours() = nullptr;
    const QStringList requetes = std::exchange(requetes_, QStringList());
    QList<TNote> notes = std::exchange(notes_, QList<TNote>());
    // The road's items: all of them, those its send levels, or those it leaves to a later road.
    enum class TQuels { Niveles, Tous, Laisses };
    const auto lesRetards = [&notes](TQuels Quels = TQuels::Tous) {
        QList<TRetardWeb> r;
        for (const TNote& n : std::as_const(notes))
            if (Quels == TQuels::Tous || n.Laisse == (Quels == TQuels::Laisses))
                r << n.Retard;
        return r;
    };
    // What the road leaves to a later one, its marks as they stand, or unknown (marked anew by a
    // failure).
    laisses_ = lesRetards(TQuels::Laisses);
    const auto marquesPerdues = [this] {
        for (TRetardWeb& r : laisses_)
            r.Marque.clear();
    };
    TZuvDataBase* web = BaseWebDossier();
    // Without a web copy the marks stay for its next opening.
    if (!web)
        return true;
    // What the road changed is levelled from the dossier base inside its web transaction, under the
    // writers' lock: its marks go only once that is done (from the GUI thread, which reads the
    // dossier base).
    const bool niveau = !lesRetards(TQuels::Niveles).isEmpty() && crochetNiveau() && RattrapageWebDefini() &&
                        threadPrincipal();
    if (requetes.isEmpty() && !niveau) {
        // Nothing to repeat: nothing is behind but what was before.
        QList<TRetardWeb> nouveaux;
        for (const TNote& n : std::as_const(notes))
            if (!n.Anterieure && !n.Laisse)
                nouveaux << n.Retard;
        oublierMarques(nouveaux);
        return true;
    }
    // What runs now (the catch-up, the send) is no part of this road.
    TSansRoute sans;
    // A web copy already behind is levelled first.
    bool dejaEnRetard = false;
    if (threadPrincipal()) {
        noterRetardsEnAttente();
        // The marks not written yet go before any statement.
        for (TNote& n : notes) {
            if (n.Retard.Marque.isEmpty() && baseDossierOuverte()) {
                try {
                    const TMarqueEcrite m = ecrireMarque(n.Retard, operation_, n.Suite);
                    n.Retard.Marque = m.Texte;
                    n.Anterieure = m.Anterieure;
                } catch (const EAbort&) {
                    throw;
                } catch (const std::exception& e) {
                    EcrireLigneErreur(QStringLiteral("Dossier %1, %2 : %3 non marqué pour la base web : %4")
                                          .arg(CodeDossierCourant(), operation_, TexteRetardWeb(n.Retard),
                                               MessageException(e)));
                }
            }
            if (n.Laisse)
                for (TRetardWeb& r : laisses_)
                    if (r == n.Retard)
                        r.Marque = n.Retard.Marque;
        }
        dejaEnRetard = enRetardAvant(notes);
        // Level before this road: a failure of its own is news to the user.
        if (!dejaEnRetard)
            g_echecMontre = false;
        // The web copy takes first what it missed: this road's statements may lean on it. Still
        // behind, what this road changes waits with the rest (the catch-up takes it from the
        // dossier base as it then is).
        if (!notes.isEmpty() && RattrapageWebDefini() && dejaEnRetard && !RattraperBaseWeb() &&
            !seulesSesCopies(notes)) {
            NoterRetardsWeb(lesRetards(), operation_);
            marquesPerdues();
            const EGestion differe(
                QStringLiteral("La base web du dossier est en retard sur le dossier et n'a pas pu "
                               "être mise à niveau : %1")
                    .arg(derniereErreurRattrapage()));
            journaliserEchec(operation_, differe, QString());
            if (Lever)
                throw differe;
            montrerEchec(messageEchec_, differe, operation_, true);
            return false;
        }
    }
    try {
        std::function<QStringList()> niveler;
        if (niveau)
            niveler = [&] { return crochetNiveau()(lesRetards(TQuels::Niveles)); };
        EnvoyerSurBaseWebOuLever(*web, operation_, requetes, niveler);
    } catch (const EAbort&) {
        garder(lesRetards(), operation_);
        marquesPerdues();
        throw;
    } catch (const std::exception& e) {
        // Logged by the sender.
        garder(lesRetards(), operation_);
        marquesPerdues();
        if (Lever)
            throw;
        montrerEchec(messageEchec_, e, operation_, !notes.isEmpty());
        return false;
    }
    // Committed there: the marks of what was levelled go, unless another road marked the item
    // again since.
    oublierMarques(lesRetards(TQuels::Niveles));
    if (g_echecMontre && threadPrincipal() && !BaseWebEnRetard())
        g_echecMontre = false;
    return true;
}

void TEcrituresWeb::Echouer(const std::exception& Erreur) {
    QList<TNote> notes = std::exchange(notes_, QList<TNote>());
    requetes_.clear();
    laisses_.clear();
    if (englobante_) {
        for (const TNote& n : std::as_const(notes))
            englobante_->fusionner(n);
        journaliserEchec(operation_, Erreur, QString());
        return;
    }
    journaliserEchec(operation_, Erreur, QString());
    if (!BaseWebDossier())
        return;
    QList<TRetardWeb> retards;
    for (const TNote& n : std::as_const(notes)) {
        retards << n.Retard;
        if (n.Laisse)
            laisses_ << TRetardWeb(n.Retard.Genre, n.Retard.Cle, n.Retard.Valeur);
    }
    garder(retards, operation_);
    montrerEchec(messageEchec_, Erreur, operation_, !notes.isEmpty());
}

void EnvoyerSurBaseWebEnArrierePlan(const QString& Operation, const QString& SQL) {
    if (SQL.isEmpty() || !BaseWebDossier())
        return;
    // Inside a road, the statement goes with the road's own, after its local writes.
    if (TEcrituresWeb* route = TEcrituresWeb::EnCours()) {
        route->Ajouter(SQL);
        return;
    }
    // The task owns its statement and nothing of its caller: the caller may go on or end. It
    // neither writes nor removes a mark: what it carries is an item's levelling's to bring. It
    // counts among the mirror's sends of other threads from now until it ends (not started: at once).
    std::thread([tache = std::make_unique<TTacheMiroir>(), Operation, SQL] {
        try {
            TEcrituresWeb web(Operation);
            web.Ajouter(SQL);
            web.EnvoyerOuLever();
        } catch (...) {
            // Logged by the writer.
        }
    }).detach();
}

void EnvoyerSurBaseWebOuLever(TZuvDataBase& Base, const QString& Operation, const QStringList& Requetes) {
    EnvoyerSurBaseWebOuLever(Base, Operation, Requetes, {});
}

void EnvoyerSurBaseWebOuLever(TZuvDataBase& Base, const QString& Operation, const QStringList& Requetes,
                              const std::function<QStringList()>& Niveau) {
    if (Requetes.isEmpty() && !Niveau)
        return;
    // The background sends share the web copy's connection: none may slip a statement into this
    // transaction (a background send itself has none of its own left to wait for).
    if (estBaseWebDossier(Base) && threadPrincipal())
        AttendreTachesMiroir();
    QString enCours;
    if (const std::exception_ptr echec = envoyerRequetes(Base, Requetes, Niveau, enCours)) {
        try {
            std::rethrow_exception(echec);
        } catch (const std::exception& e) {
            journaliserEchec(Operation, e, enCours, &Base);
        }
        std::rethrow_exception(echec);
    }
}

void SignalerEchecBaseWeb(const QString& Operation, const std::exception& Erreur, const QString& Requete,
                          const QString& MessageEchec) {
    journaliserEchec(Operation, Erreur, Requete);
    montrerEchec(MessageEchec, Erreur, Operation, false);
}

void JournaliserEchecLocal(const QString& Operation, const std::exception& Erreur) {
    EcrireLigneErreur(
        QStringLiteral("Dossier %1, %2 : %3").arg(CodeDossierCourant(), Operation, MessageException(Erreur)));
}

void SignalerEchecLocal(const QString& Operation, const std::exception& Erreur) {
    JournaliserEchecLocal(Operation, Erreur);
    if (threadPrincipal())
        _MessageDlg(MessageException(Erreur) +
                        QStringLiteral("\r\n\r\nDossier %1 : %2.").arg(CodeDossierCourant(), Operation),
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

void FermetureBaseWebDossier() {
    // What the sends of other threads left is kept while the dossier base is open; the next send
    // tries the writers' lock again at once.
    if (threadPrincipal())
        noterRetardsEnAttente();
    g_verrouOccupe = 0;
}
