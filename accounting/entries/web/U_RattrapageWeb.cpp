#include "accounting/entries/web/U_RattrapageWeb.h"

#include "accounting/accounts/U_SauvegardeCompte.h"
#include "accounting/entries/U_GenEcr.h"
#include "accounting/entries/web/U_IntegrationEcrWeb.h"
#include "accounting/entries/web/U_RecupCptZuvBanque.h"
#include "data/U_AccesMoteur.h"
#include "data/U_LitteralMySQL.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/donnees/U_EcrituresWeb.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"

#include <QtCore/QMap>
#include <QtCore/QSet>
#include <algorithm>
#include <cmath>
#include <exception>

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
        // A period the dossier leaves empty stays empty there.
        for (const char* colonne : {"ECR_ANNEE", "ECR_MOIS"})
            if (champ(colonne)->IsNull())
                r << QStringLiteral("UPDATE ECRITURE SET %1 = NULL WHERE (ECR_CODE_MDB = %2)")
                         .arg(QLatin1String(colonne), QString::number(EcrCode));
        auto lignes = CreerObjetRequete(
            kDCompta, QStringLiteral("SELECT * FROM LIGNE_ECRITURE WHERE ECR_CODE = %1 ORDER BY LE_ORDRE")
                          .arg(EcrCode));
        QSet<int> locales;
        for (lignes->First(); !lignes->Eof(); lignes->Next()) {
            Monnaie debit, credit;
            const TLigneEcriture l = LigneEcritureStockee(*lignes, debit, credit);
            r << RequetesLigneWeb(l, EcrCode, debit, credit);
            locales.insert(l.LE_CODE);
            comptes.insert(l.CPT_CODE);
        }
        for (int code : std::as_const(lignesWeb))
            if (!locales.contains(code))
                r << RequetesSuppressionLigneWeb(code);
    }
    QStringList tries(comptes.begin(), comptes.end());
    std::sort(tries.begin(), tries.end());
    for (const QString& compte : std::as_const(tries))
        if (!compte.trimmed().isEmpty())
            r << DataModuleBDDCompta().RequetesBalanceMySQL(compte);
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

// The items in the order they are levelled: by kind, a renumbering after the one that gave its
// account the number it starts from (A to B, then B to C).
void ordonner(QList<TRetardWeb>& Retards) {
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
    ordonner(tries);
    QStringList r;
    for (const TRetardWeb& t : std::as_const(tries))
        r << RequetesRattrapageWeb(t);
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
        ordonner(retards);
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
                                             [&r] { return RequetesRattrapageWeb(r); });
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
