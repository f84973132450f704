#include "accounting/copieweb/U_RattrapageWeb.h"

#include "accounting/copieweb/U_CopiesWeb.h"
#include "accounting/copieweb/U_EnvoiWeb.h"
#include "accounting/copieweb/U_MarquesWeb.h"
#include "accounting/copieweb/U_NiveauComptesWeb.h"
#include "accounting/copieweb/U_NiveauEcrituresWeb.h"
#include "data/U_AccesMoteur.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/donnees/U_AttenteBaseWeb.h"
#include "environment/donnees/U_CrochetsCopieWeb.h"
#include "environment/donnees/U_TachesMiroir.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"

#include <QtCore/QPair>
#include <QtCore/QScopeGuard>
#include <QtCore/QSet>
#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <optional>

namespace {

TMiseANiveauWeb g_mode = TMiseANiveauWeb::Complete;
std::atomic<int> g_generationRattrapage{0};

// The failure of the last catch-up that did not bring the web copy level.
QString& derniereErreurRattrapage() {
    static QString e;
    return e;
}

// The kinds in the order they are levelled.
int rang(TGenreRetardWeb Genre) {
    switch (Genre) {
    case TGenreRetardWeb::Renumerotation:
        return -1;
    case TGenreRetardWeb::Reprise:
        return 0;
    case TGenreRetardWeb::Ecriture:
        return 1;
    case TGenreRetardWeb::Compte:
        return 2;
    case TGenreRetardWeb::Lettrage:
        return 3;
    case TGenreRetardWeb::Releve:
        return 4;
    case TGenreRetardWeb::DocumentGed:
        return 5;
    }
    return 6;
}

// Which of Comptes the base holds in its table COMPTE.
QSet<QString> comptesPresents(TZuvDataBase* Web, const QSet<QString>& Comptes) {
    QStringList valeurs;
    for (const QString& c : Comptes)
        valeurs << (Web ? TexteWeb(c) : LitteralTexteJet(c));
    const QString sql = QStringLiteral("SELECT CPT_CODE FROM COMPTE WHERE CPT_CODE IN (%1)")
                            .arg(valeurs.join(QStringLiteral(", ")));
    auto q = Web ? CreerObjetRequeteDAL(*Web, sql) : CreerObjetRequete(kDCompta, sql);
    QSet<QString> r;
    for (q->First(); !q->Eof(); q->Next())
        r.insert(q->Fields(0)->AsString().trimmed());
    return r;
}
// Several renumberings kept behind may take each other's numbers (A to C, B to A, C to B: a swap;
// A to B, then B back to A), and the marks do not say in which order they were made. They are
// levelled in the order that the web copy's accounts can go through from what it holds now to
// what the dossier holds: each renumbering moves an account the web copy has at that step, the
// fewest merges onto a number already there are made, then the most renumberings, and at the end
// no number of theirs stays there that the dossier no longer has. A renumbering that order leaves out
// is one the web copy has taken already: only its account is levelled (Deplacees: those to move).
// Without such an order (or with too many to try), they go as ordonner put them, each moved.
struct TPlanRenumerotations {
    QList<int> ordre;
    int fusions = 0;
};
void chercherPlan(const QList<QPair<QString, QString>>& Aretes, const QSet<QString>& Local,
                  QSet<QString>& Web, QList<int>& Ordre, int Fusions,
                  std::optional<TPlanRenumerotations>& Meilleur) {
    bool fini = true;
    for (const QString& c : std::as_const(Web))
        if (!Local.contains(c))
            fini = false;
    if (fini && (!Meilleur || Fusions < Meilleur->fusions ||
                 (Fusions == Meilleur->fusions && Ordre.size() > Meilleur->ordre.size())))
        Meilleur = TPlanRenumerotations{Ordre, Fusions};
    for (int i = 0; i < int(Aretes.size()); ++i) {
        const auto& [ancien, nouveau] = Aretes[i];
        if (Ordre.contains(i) || ancien == nouveau || !Web.contains(ancien))
            continue;
        const bool fusion = Web.contains(nouveau);
        Web.remove(ancien);
        Web.insert(nouveau);
        Ordre.append(i);
        chercherPlan(Aretes, Local, Web, Ordre, Fusions + (fusion ? 1 : 0), Meilleur);
        Ordre.removeLast();
        if (!fusion)
            Web.remove(nouveau);
        Web.insert(ancien);
    }
}

QSet<QString> planifierRenumerotations(QList<TRetardWeb>& Retards) {
    QList<int> positions;
    QList<QPair<QString, QString>> aretes;
    QSet<QString> comptes;
    for (int i = 0; i < int(Retards.size()); ++i)
        if (Retards[i].Genre == TGenreRetardWeb::Renumerotation) {
            positions << i;
            aretes.append({Retards[i].Cle, Retards[i].Valeur});
            comptes << Retards[i].Cle << Retards[i].Valeur;
        }
    QSet<QString> deplacees;
    for (const TRetardWeb& r : std::as_const(Retards))
        if (r.Genre == TGenreRetardWeb::Renumerotation)
            deplacees.insert(r.Cle);
    if (aretes.size() < 2 || aretes.size() > 6)
        return deplacees;
    QSet<QString> web = comptesPresents(&BaseWebDossierConnectee(), comptes);
    const QSet<QString> local = comptesPresents(nullptr, comptes);
    QList<int> ordre;
    std::optional<TPlanRenumerotations> plan;
    chercherPlan(aretes, local, web, ordre, 0, plan);
    if (!plan)
        return deplacees;
    // The renumberings in the plan's order, then those it leaves out, in the places they held.
    QList<TRetardWeb> renumerotations;
    deplacees.clear();
    for (int i : std::as_const(plan->ordre)) {
        renumerotations << Retards[positions[i]];
        deplacees.insert(Retards[positions[i]].Cle);
    }
    for (int i = 0; i < int(positions.size()); ++i)
        if (!plan->ordre.contains(i))
            renumerotations << Retards[positions[i]];
    for (int i = 0; i < int(positions.size()); ++i)
        Retards[positions[i]] = renumerotations[i];
    return deplacees;
}

// The items in the order they are levelled: by kind, a renumbering after the one that gave its
// account the number it starts from (A to B, then B to C), renumberings that take each other's
// numbers as the web copy can go through them (planifierRenumerotations). Returns the former
// numbers of the renumberings whose accounts are to move on the web copy.
QSet<QString> ordonner(QList<TRetardWeb>& Retards) {
    std::stable_sort(Retards.begin(), Retards.end(),
                     [](const TRetardWeb& a, const TRetardWeb& b) { return rang(a.Genre) < rang(b.Genre); });
    for (qsizetype i = 0, tours = 0; i < Retards.size() && tours < Retards.size() * Retards.size(); ++i) {
        if (Retards[i].Genre != TGenreRetardWeb::Renumerotation)
            continue;
        for (qsizetype j = i + 1; j < Retards.size(); ++j)
            if (Retards[j].Genre == TGenreRetardWeb::Renumerotation && Retards[j].Valeur == Retards[i].Cle) {
                Retards.move(j, i);
                i = -1;
                ++tours;
                break;
            }
    }
    return planifierRenumerotations(Retards);
}

// The item's levelling; a renumbering the web copy took already (not in Deplacees) only levels
// its account.
QStringList requetesItem(const TRetardWeb& Retard, const QSet<QString>& Deplacees) {
    switch (Retard.Genre) {
    case TGenreRetardWeb::Ecriture:
        return RequetesNiveauEcritureWeb(Retard.Cle.toInt());
    case TGenreRetardWeb::Compte:
        return RequetesNiveauCompteWeb(Retard.Cle);
    case TGenreRetardWeb::Lettrage:
        return RequetesNiveauLettrageWeb(Retard.Cle);
    case TGenreRetardWeb::Releve:
        return RequetesSuppressionReleveWeb(Retard.Cle.toInt());
    case TGenreRetardWeb::DocumentGed:
        return {QStringLiteral("UPDATE ECRITURE SET ECR_GED = %1 WHERE (ECR_CODE = %2)")
                    .arg(TexteWeb(Retard.Valeur), QString::number(Retard.Cle.toInt()))};
    case TGenreRetardWeb::Renumerotation:
        if (!Deplacees.contains(Retard.Cle))
            return RequetesNiveauCompteWeb(Retard.Valeur);
        return RequetesNiveauRenumerotationWeb(Retard.Cle, Retard.Valeur);
    case TGenreRetardWeb::Reprise:
        VerifierCopieEcritureWeb(Retard);
        break;
    }
    return {};
}

// The statements of one levelling (Niveau), followed by the one that adds to the web balance rows
// it set the web lines the dossier does not hold yet, read once for all its accounts.
QStringList avecBalancesWeb(const std::function<QStringList()>& Niveau) {
    TNiveauBalancesWeb balances;
    QStringList r = Niveau();
    r << balances.Requetes();
    return r;
}

// The renumberings an earlier version kept in the dossier's folder for the web copy, one
// "old;new" line each, in their order (RENUMWEB.TXT): they become marks of the dossier base, the
// file removed.
const QString kRenumerotationsWeb = QStringLiteral("RENUMWEB.TXT");

void reprendreRenumerotationsEnAttente() {
    QList<TRetardWeb> retards;
    for (const QString& ligne : LireListeWebDossier(kRenumerotationsWeb)) {
        const QStringList p = ligne.split(u';');
        if (p.size() == 2 && !p[0].isEmpty() && !p[1].isEmpty())
            retards.append({TGenreRetardWeb::Renumerotation, p[0], p[1]});
    }
    if (retards.isEmpty())
        return;
    NoterRetardsWeb(retards, QStringLiteral("Renumérotation des comptes"));
    EcrireListeWebDossier(kRenumerotationsWeb, {});
}

// Every item kept behind levelled, each in a web transaction of its own; the first failure raised
// at the end (the items that failed stay kept).
void rattraperRetards() {
    TZuvDataBase& web = BaseWebDossierConnectee();
    // The renumberings an earlier version kept in the dossier's folder join the marks (levelled
    // first: the other items name accounts by their numbers here).
    reprendreRenumerotationsEnAttente();
    std::exception_ptr premier;
    QList<TRetardWeb> echoues;
    bool perdue = false;
    // An item whose mark did not go was marked again while it was levelled (another road changed
    // it meanwhile: its own send levels it, and its mark stands until then) or levelled and
    // unmarked by another workstation's catch-up: it is levelled once more from its mark as it
    // then stands, with the items marked since, a few rounds at most. It is never marked anew here:
    // two catch-ups would take each other's marks away in turn.
    for (int tour = 0; tour < 3; ++tour) {
        QList<TRetardWeb> retards;
        for (const TRetardWeb& r : RetardsWeb())
            if (!echoues.contains(r))
                retards << r;
        const QSet<QString> deplacees = ordonner(retards);
        bool aRefaire = false;
        for (const TRetardWeb& r : std::as_const(retards)) {
            try {
                bool oublie = false;
                if (r.Genre == TGenreRetardWeb::Reprise) {
                    // A copy this process is integrating is its road's to link or settle.
                    if (CopieEcritureWebEnCours(r.Cle.toInt()))
                        continue;
                    oublie = TrancherCopieEcritureWeb(r);
                } else {
                    // Made under the writers' lock, from both bases as they then are.
                    EnvoyerSurBaseWebOuLever(
                        web, QStringLiteral("Mise à niveau : ") + TexteRetardWeb(r), {},
                        [&] { return avecBalancesWeb([&] { return requetesItem(r, deplacees); }); });
                    oublie = OublierRetardWeb(r);
                }
                if (!oublie)
                    aRefaire = true;
            } catch (const EAbort&) {
                throw;
            } catch (const EBaseWebOccupee&) {
                // Another workstation is writing the copy: it levels what it marked, the rest
                // waits for the next catch-up.
                if (!premier)
                    premier = std::current_exception();
                perdue = true;
                break;
            } catch (const std::exception&) {
                // The others are tried all the same; this one stays kept (logged by the sender).
                echoues << r;
                if (!premier)
                    premier = std::current_exception();
                // The server lost: the others would each wait for it in vain; they stay kept.
                if (AccesMoteur::ConnexionServeur(web.Moteur()) &&
                    !AccesMoteur::SessionServeurOuverte(web.Moteur())) {
                    perdue = true;
                    break;
                }
            }
        }
        if (!aRefaire || perdue)
            break;
    }
    if (premier)
        std::rethrow_exception(premier);
}

} // namespace

QStringList RequetesSuppressionReleveWeb(int Code) {
    QStringList r;
    for (const char* table : {"ZUV_BANQUE_INFO", "ZUV_BANQUE_VENTILE", "ZUV_BANQUE_RELEVE"})
        r << QStringLiteral("DELETE FROM %1 WHERE ZUV_CODE = %2").arg(QLatin1String(table)).arg(Code);
    r << QStringLiteral("DELETE FROM SYNCHRO_ENREG WHERE SE_REQUETE = %1").arg(Code)
      << QStringLiteral("DELETE FROM TACHE WHERE (ZUV_CODE = %1)").arg(Code);
    return r;
}

QStringList RequetesNiveauWeb(const QList<TRetardWeb>& Retards) {
    return avecBalancesWeb([&] {
        QList<TRetardWeb> tries = Retards;
        const QSet<QString> deplacees = ordonner(tries);
        QStringList r;
        for (const TRetardWeb& t : std::as_const(tries))
            r << requetesItem(t, deplacees);
        return r;
    });
}

bool RattraperBaseWeb() {
    static bool enCours = false;
    if (!SurThreadPrincipal() || enCours)
        return false;
    derniereErreurRattrapage().clear();
    if (!BaseWebEnRetard()) {
        BaseWebVueANiveau();
        return true;
    }
    if (!BaseWebDossier() || !CopieWebInstallee())
        return false;
    {
        enCours = true;
        const auto fin = qScopeGuard([] { enCours = false; });
        TSansRoute sans;
        try {
            TAttenteBaseWeb attente;
            rattraperRetards();
        } catch (const EAbort&) {
            ++g_generationRattrapage;
            throw;
        } catch (const std::exception& e) {
            JournaliserEchecBaseWeb(QStringLiteral("Mise à niveau"), e, QString());
            derniereErreurRattrapage() = MessageException(e);
        }
        ++g_generationRattrapage;
    }
    if (!derniereErreurRattrapage().isEmpty())
        return false;
    // Nothing failed: what is still marked was marked by roads under way elsewhere while this
    // catch-up ran (each levels its own in its send, or leaves it to the next catch-up), or is a
    // copy this process's road is linking. Nothing is left behind here.
    QStringList ailleurs;
    for (const TRetardWeb& r : RetardsWeb())
        ailleurs << TexteRetardWeb(r);
    EcrireLigneErreur(
        ailleurs.isEmpty()
            ? QStringLiteral("Base web du dossier %1 mise à niveau").arg(CodeDossierCourant())
            : QStringLiteral("Base web du dossier %1 mise à niveau, modifiée ailleurs entre-temps : %2")
                  .arg(CodeDossierCourant(), ailleurs.join(QStringLiteral(", "))));
    BaseWebVueANiveau();
    return true;
}

QString DerniereErreurRattrapageWeb() {
    return derniereErreurRattrapage();
}

QString MessageIntegrationReportee() {
    const QString cause = derniereErreurRattrapage();
    return QStringLiteral(
               "La base web du dossier %1 n'a pas pu être mise à niveau avec le dossier : l'intégration des "
               "données saisies sur le web est reportée.")
               .arg(CodeDossierCourant()) +
           (cause.isEmpty() ? QString() : QStringLiteral("\r\n\r\n(%1)").arg(cause));
}

int GenerationRattrapageWeb() {
    return g_generationRattrapage.load();
}

void EnregistrerCopieWeb(TMiseANiveauWeb Mode) {
    g_mode = Mode;
    TCrochetsCopieWeb& c = CrochetsCopieWeb();
    c.MiseANiveau = [] { return RattraperBaseWeb() ? QString() : MessageIntegrationReportee(); };
    c.EcrituresWebCopiees = &EcrituresWebCopiees;
    c.Fermeture = [] {
        // What the sends of other threads left is kept while the dossier base is open; the next
        // send tries the writers' lock again at once.
        if (SurThreadPrincipal())
            NoterRetardsEnAttente();
        ReprendreVerrouBaseWeb();
    };
}

bool CopieWebInstallee() {
    return bool(CrochetsCopieWeb().MiseANiveau);
}

bool NiveauDesRoutesWeb() {
    return CopieWebInstallee() && g_mode == TMiseANiveauWeb::Complete;
}
