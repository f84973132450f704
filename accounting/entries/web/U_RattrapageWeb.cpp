#include "accounting/entries/web/U_RattrapageWeb.h"

#include "accounting/accounts/U_SauvegardeCompte.h"
#include "accounting/copieweb/U_EcrituresWeb.h"
#include "accounting/entries/U_GenEcr.h"
#include "accounting/entries/web/U_IntegrationEcrWeb.h"
#include "accounting/entries/web/U_RecupCptZuvBanque.h"
#include "data/U_AccesMoteur.h"
#include "data/U_LitteralMySQL.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/donnees/U_CrochetsCopieWeb.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"

#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

namespace {

// The entry's web statements from the dossier base; deleted there when gone here. The balances
// of the accounts of its lines, here and there, follow.
QStringList requetesEcriture(int EcrCode) {
    TZuvDataBase& web = BaseWebDossierConnectee();
    QSet<QString> comptes;
    QList<int> lignesWeb;
    {
        auto q = CreerObjetRequeteDAL(
            web, QStringLiteral("SELECT L.LE_CODE_MDB, L.CPT_CODE FROM LIGNE_ECRITURE L INNER JOIN "
                                "ECRITURE E ON L.ECR_CODE = E.ECR_CODE WHERE E.ECR_CODE_MDB = %1")
                     .arg(EcrCode));
        for (q->First(); !q->Eof(); q->Next()) {
            if (const int code = q->Fields(0)->AsInteger(); code > 0)
                lignesWeb << code;
            comptes.insert(q->Fields(1)->AsString());
        }
    }
    QStringList r;
    auto entete = CreerObjetRequete(
        kDCompta, QStringLiteral("SELECT * FROM ECRITURE WHERE ECR_CODE = %1").arg(EcrCode));
    if (entete->IsEmpty()) {
        r << RequetesSuppressionEcritureWeb(EcrCode);
    } else {
        const auto champ = [&entete](const char* nom) {
            return entete->FieldByName(QString::fromLatin1(nom));
        };
        TEcriture e;
        e.ECR_CODE = EcrCode;
        e.ECR_ANNEE = quint16(champ("ECR_ANNEE")->AsInteger());
        e.ECR_MOIS = quint8(champ("ECR_MOIS")->AsInteger());
        const QString monnaie = champ("ECR_MON")->AsString();
        e.ECR_MON = monnaie.isEmpty() ? QChar() : monnaie.at(0);
        e.ECR_EXT = champ("ECR_EXT")->AsBoolean();
        e.ECR_REF = champ("ECR_REF")->AsString();
        e.JNL_CODE = champ("JNL_CODE")->AsString();
        e.ECR_GED = champ("ECR_GED")->AsString();
        e.ECR_QUOREL = champ("ECR_QUOREL")->AsDateTime();
        // Put back only when the web side did not ask for its deletion.
        r << RequetesEnteteWeb(e, DataModuleBDDCommun().ModeAccesClient, false);
        // A period or a currency the dossier leaves empty stays empty there.
        for (const char* colonne : {"ECR_ANNEE", "ECR_MOIS", "ECR_MON"})
            if (champ(colonne)->IsNull())
                r << QStringLiteral("UPDATE ECRITURE SET %1 = NULL WHERE (ECR_CODE_MDB = %2)")
                         .arg(QLatin1String(colonne), QString::number(EcrCode));
        auto lignes = CreerObjetRequete(
            kDCompta, QStringLiteral("SELECT * FROM LIGNE_ECRITURE WHERE ECR_CODE = %1 ORDER BY LE_ORDRE")
                          .arg(EcrCode));
        // Whether the dossier keeps analytics, as its parameter row says now (the table the data
        // module opened it from).
        const bool analytique =
            NbEnregRequete(kDCompta, QStringLiteral("SELECT PAR_NIV_ANA FROM %1 WHERE PAR_NIV_ANA > 0")
                                         .arg(DataModuleBDDCompta().TablePARAMETRE()->TableName())) > 0;
        QSet<int> locales;
        for (lignes->First(); !lignes->Eof(); lignes->Next()) {
            Monnaie debit, credit;
            const TLigneEcriture l = LigneEcritureStockee(*lignes, debit, credit);
            r << RequetesLigneWeb(l, EcrCode, debit, credit, analytique);
            locales.insert(l.LE_CODE);
            comptes.insert(l.CPT_CODE);
        }
        for (int code : std::as_const(lignesWeb))
            if (!locales.contains(code))
                r << RequetesSuppressionLigneWeb(code);
    }
    QStringList tries(comptes.begin(), comptes.end());
    std::sort(tries.begin(), tries.end());
    // An account the dossier no longer has (renumbered meanwhile) leaves the web copy once no web
    // line names it.
    for (const QString& compte : std::as_const(tries))
        if (!compte.trimmed().isEmpty())
            r << RequetesBalanceCompteWeb(compte);
    return r;
}

// The lettering of the account's web lines that differs from the dossier's, and its last code.
QStringList requetesLettrage(const QString& Compte) {
    struct TLettre {
        QString let;
        bool partiel = false, p1 = false;
        double date = 0;
        bool operator==(const TLettre&) const = default;
    };
    const auto lire = [](TZuvQuery& q) {
        const double date = q.Fields(4)->IsNull() ? 0 : std::floor(q.Fields(4)->AsDateTime());
        return TLettre{q.Fields(1)->AsString().trimmed(),
                       q.Fields(2)->AsBoolean() || q.Fields(2)->AsInteger() != 0,
                       q.Fields(3)->AsBoolean() || q.Fields(3)->AsInteger() != 0, date < 1 ? 0 : date};
    };
    QMap<int, TLettre> web;
    {
        auto q = CreerObjetRequeteDAL(
            BaseWebDossierConnectee(),
            QStringLiteral("SELECT LE_CODE_MDB, LE_LET, LE_LET_PARTIEL, LE_LETP1, LE_DATE_LET FROM "
                           "LIGNE_ECRITURE WHERE CPT_CODE = %1 AND LE_CODE_MDB > 0")
                .arg(TexteWeb(Compte)));
        for (q->First(); !q->Eof(); q->Next())
            web.insert(q->Fields(0)->AsInteger(), lire(*q));
    }
    QStringList r;
    auto q = CreerObjetRequete(
        kDCompta, QStringLiteral("SELECT LE_CODE, LE_LET, LE_LET_PARTIEL, LE_LETP1, LE_DATE_LET FROM "
                                 "LIGNE_ECRITURE WHERE CPT_CODE = %1")
                      .arg(LitteralTexteJet(Compte)));
    for (q->First(); !q->Eof(); q->Next()) {
        const int code = q->Fields(0)->AsInteger();
        const TLettre local = lire(*q);
        const auto it = web.constFind(code);
        if (it == web.constEnd() || *it == local)
            continue;
        r << QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LET = %1, LE_LET_PARTIEL = %2, LE_LETP1 = %3, "
                            "LE_DATE_LET = %4 WHERE "
                            "LE_CODE_MDB = %5")
                 .arg(TexteWeb(local.let), BooleenWeb(local.partiel), BooleenWeb(local.p1),
                      DateWeb(local.date), QString::number(code));
    }
    auto compte = CreerObjetRequete(
        kDCompta,
        QStringLiteral("SELECT CPT_DER_LET FROM COMPTE WHERE CPT_CODE = %1").arg(LitteralTexteJet(Compte)));
    if (!compte->IsEmpty())
        r << QStringLiteral("UPDATE COMPTE SET CPT_DER_LET = %1 WHERE CPT_CODE = %2")
                 .arg(TexteWeb(compte->Fields(0)->AsString()), TexteWeb(Compte));
    return r;
}

// A road's local copy of a web entry, as the road's send is about to link the web entry to it
// (under the writers' lock): the copy must still be here with the mark the road wrote, else
// another workstation's catch-up took it back meanwhile and nothing of the road may go (the web
// entry would point at a local entry that is no more; left unlinked, it is copied by a later run).
void verifierCopie(const TRetardWeb& Retard) {
    bool marquee = false;
    for (const TRetardWeb& r : RetardsWeb())
        if (r == Retard && r.Marque == Retard.Marque)
            marquee = true;
    if (!marquee ||
        NbEnregRequete(
            kDCompta,
            QStringLiteral("SELECT ECR_CODE FROM ECRITURE WHERE ECR_CODE = %1").arg(Retard.Cle.toInt())) == 0)
        throw EGestion(QStringLiteral("L'écriture %1, copiée de l'écriture web %2, a été reprise entre-temps "
                                      "par un autre poste : l'écriture web n'est pas marquée.")
                           .arg(Retard.Cle, Retard.Valeur));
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
    if (Retard.Genre == TGenreRetardWeb::Renumerotation && !Deplacees.contains(Retard.Cle))
        return RequetesNiveauCompteWeb(Retard.Valeur);
    return RequetesRattrapageWeb(Retard);
}

} // namespace

QStringList RequetesRattrapageWeb(const TRetardWeb& Retard) {
    switch (Retard.Genre) {
    case TGenreRetardWeb::Ecriture:
        return requetesEcriture(Retard.Cle.toInt());
    case TGenreRetardWeb::Compte:
        return RequetesNiveauCompteWeb(Retard.Cle);
    case TGenreRetardWeb::Lettrage:
        return requetesLettrage(Retard.Cle);
    case TGenreRetardWeb::Releve:
        return RequetesSuppressionReleveWeb(Retard.Cle.toInt());
    case TGenreRetardWeb::DocumentGed:
        return {QStringLiteral("UPDATE ECRITURE SET ECR_GED = %1 WHERE (ECR_CODE = %2)")
                    .arg(TexteWeb(Retard.Valeur), QString::number(Retard.Cle.toInt()))};
    case TGenreRetardWeb::Renumerotation:
        return RequetesNiveauRenumerotationWeb(Retard.Cle, Retard.Valeur);
    case TGenreRetardWeb::Reprise:
        verifierCopie(Retard);
        break;
    }
    return {};
}

QStringList RequetesNiveauWeb(const QList<TRetardWeb>& Retards) {
    QList<TRetardWeb> tries = Retards;
    const QSet<QString> deplacees = ordonner(tries);
    QStringList r;
    for (const TRetardWeb& t : std::as_const(tries))
        r << requetesItem(t, deplacees);
    return r;
}

void RattraperBaseWebDossier() {
    TZuvDataBase& web = BaseWebDossierConnectee();
    // The renumberings an earlier version kept in the dossier's folder join the marks (levelled
    // first: the other items name accounts by their numbers here).
    ReprendreRenumerotationsWebEnAttente();
    std::exception_ptr premier;
    QList<TRetardWeb> echoues;
    bool perdue = false;
    // An item marked again while it was levelled (another workstation changed it meanwhile, and
    // what was sent may be older than what that one sent) is marked anew and levelled again, with
    // the items marked since; a few rounds at most.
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
                    EnvoyerSurBaseWebOuLever(web, QStringLiteral("Mise à niveau : ") + TexteRetardWeb(r), {},
                                             [&] { return requetesItem(r, deplacees); });
                    oublie = OublierRetardWeb(r);
                }
                if (!oublie) {
                    NoterRetardsWeb({r}, QStringLiteral("Mise à niveau"));
                    aRefaire = true;
                }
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

void EnregistrerCopieWeb(TMiseANiveauWeb Mode) {
    DefinirRattrapageWeb(&RattraperBaseWebDossier,
                         Mode == TMiseANiveauWeb::Complete ? &RequetesNiveauWeb : nullptr);
    TCrochetsCopieWeb& c = CrochetsCopieWeb();
    c.MiseANiveau = [] { return RattraperBaseWeb() ? QString() : MessageIntegrationReportee(); };
    c.Fermeture = &FermetureBaseWebDossier;
}
