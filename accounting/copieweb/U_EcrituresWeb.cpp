#include "accounting/copieweb/U_EcrituresWeb.h"

#include "accounting/copieweb/U_EnvoiWeb.h"
#include "accounting/copieweb/U_MarquesWeb.h"
#include "accounting/copieweb/U_RattrapageWeb.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/donnees/U_TachesMiroir.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"

#include <atomic>
#include <memory>
#include <thread>
#include <utility>

namespace {

// The innermost road under way on this thread (each road knows the one it joins): only roads of
// this writer are set there.
TEcrituresWeb* routeEnCours() {
    return static_cast<TEcrituresWeb*>(RouteBaseWebEnCours());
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

} // namespace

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
            GarderRetardsWeb(retards(), operation_);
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
    if (!MarquageImmediatWeb(Note.Retard.Genre == TGenreRetardWeb::Reprise))
        return;
    // What the background sends left is settled first: their marks are not taken for this road's.
    NoterRetardsEnAttente();
    try {
        const TMarqueEcrite m = EcrireMarqueWeb(Note.Retard, operation_, Suite);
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
    OublierMarquesWeb(propres);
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

bool TEcrituresWeb::NiveleComptes() const {
    // As the send decides its levelling (an account is never left to a later road).
    return NiveauDesRoutesWeb() && SurThreadPrincipal();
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
    const bool niveau =
        !lesRetards(TQuels::Niveles).isEmpty() && NiveauDesRoutesWeb() && SurThreadPrincipal();
    if (requetes.isEmpty() && !niveau) {
        // Nothing to repeat: nothing is behind but what was before.
        QList<TRetardWeb> nouveaux;
        for (const TNote& n : std::as_const(notes))
            if (!n.Anterieure && !n.Laisse)
                nouveaux << n.Retard;
        OublierMarquesWeb(nouveaux);
        return true;
    }
    // What runs now (the catch-up, the send) is no part of this road.
    TSansRoute sans;
    // A web copy already behind is levelled first.
    bool dejaEnRetard = false;
    if (SurThreadPrincipal()) {
        NoterRetardsEnAttente();
        // The marks not written yet go before any statement.
        for (TNote& n : notes) {
            if (n.Retard.Marque.isEmpty() && BaseDossierOuverte()) {
                try {
                    const TMarqueEcrite m = EcrireMarqueWeb(n.Retard, operation_, n.Suite);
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
            BaseWebVueANiveau();
        // The web copy takes first what it missed: this road's statements may lean on it. Still
        // behind, what this road changes waits with the rest (the catch-up takes it from the
        // dossier base as it then is).
        if (!notes.isEmpty() && CopieWebInstallee() && dejaEnRetard && !RattraperBaseWeb() &&
            !seulesSesCopies(notes)) {
            NoterRetardsWeb(lesRetards(), operation_);
            marquesPerdues();
            const EGestion differe(
                QStringLiteral("La base web du dossier est en retard sur le dossier et n'a pas pu "
                               "être mise à niveau : %1")
                    .arg(DerniereErreurRattrapageWeb()));
            JournaliserEchecBaseWeb(operation_, differe, QString());
            if (Lever)
                throw differe;
            MontrerEchecBaseWeb(messageEchec_, differe, operation_, true);
            return false;
        }
    }
    try {
        std::function<QStringList()> niveler;
        if (niveau)
            niveler = [&] { return RequetesNiveauWeb(lesRetards(TQuels::Niveles)); };
        EnvoyerSurBaseWebOuLever(*web, operation_, requetes, niveler);
    } catch (const EAbort&) {
        GarderRetardsWeb(lesRetards(), operation_);
        marquesPerdues();
        throw;
    } catch (const std::exception& e) {
        // Logged by the sender.
        GarderRetardsWeb(lesRetards(), operation_);
        marquesPerdues();
        if (Lever)
            throw;
        MontrerEchecBaseWeb(messageEchec_, e, operation_, !notes.isEmpty());
        return false;
    }
    // Committed there: the marks of what was levelled go, unless another road marked the item
    // again since.
    OublierMarquesWeb(lesRetards(TQuels::Niveles));
    if (EchecBaseWebMontre() && SurThreadPrincipal() && !BaseWebEnRetard())
        BaseWebVueANiveau();
    return true;
}

void TEcrituresWeb::Echouer(const std::exception& Erreur) {
    QList<TNote> notes = std::exchange(notes_, QList<TNote>());
    requetes_.clear();
    laisses_.clear();
    if (englobante_) {
        for (const TNote& n : std::as_const(notes))
            englobante_->fusionner(n);
        JournaliserEchecBaseWeb(operation_, Erreur, QString());
        return;
    }
    JournaliserEchecBaseWeb(operation_, Erreur, QString());
    if (!BaseWebDossier())
        return;
    QList<TRetardWeb> retards;
    for (const TNote& n : std::as_const(notes)) {
        retards << n.Retard;
        if (n.Laisse)
            laisses_ << TRetardWeb(n.Retard.Genre, n.Retard.Cle, n.Retard.Valeur);
    }
    GarderRetardsWeb(retards, operation_);
    MontrerEchecBaseWeb(messageEchec_, Erreur, operation_, !notes.isEmpty());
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

bool RouteDuModuleCompta(const QString& Operation, const QString& Compte,
                         const std::function<void()>& Ecriture) {
    TEcrituresWeb route(Operation);
    // Marked before the module writes: a process that ends after its local write leaves it behind.
    route.NoterCompte(Compte);
    Ecriture();
    return route.Envoyer();
}

bool EnvoyerSurBaseWeb(const QString& Operation, const QString& SQL, const QList<TRetardWeb>& Retards) {
    TEcrituresWeb e(Operation);
    e.Ajouter(SQL);
    for (const TRetardWeb& r : Retards)
        e.Noter(r.Genre, r.Cle, r.Valeur);
    return e.Envoyer();
}
