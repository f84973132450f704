// Loading a stored entry into the engine (whole, or header and lines only and completed later)
// and cancelling the entry the engine holds.
#include "accounting/entries/U_GenEcr.h"
#include "accounting/entries/U_GenEcrRouteWeb.h"
#include "data/U_NomsBases.h"

#include "accounting/accounts/U_Analytique.h"
#include "accounting/copieweb/U_MarquesWeb.h"
#include "accounting/copieweb/U_NiveauEcrituresWeb.h"
#include "accounting/entries/U_CacheEcriture.h"
#include "accounting/entries/U_ListesEcriture.h"
#include "data/U_BlocImmediat.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/DateJour.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"
#include "platform/dataset/TMemDataSet.h"

#include <algorithm>
#include <vector>

namespace {

TZuvTable& tableEcriture() {
    return *DataModuleBDDCompta().TableECRITURE();
}
TZuvTable& tableLignes() {
    return *DataModuleBDDCompta().TableLIGNE_ECRITURE();
}

QChar premier(const QString& s) {
    return s.isEmpty() ? QChar() : s.at(0);
}
// A stored empty unit is shown as a single blank.
QString unite(const QString& s) {
    return s.isEmpty() ? QStringLiteral(" ") : s;
}

} // namespace

void LireEntete(TMemDataSet& t, TEcriture& Ecriture) {
    const auto champ = [&t](const char* nom) { return t.FieldByName(QString::fromLatin1(nom)); };
    Ecriture.ECR_ANNEE = quint16(champ("ECR_ANNEE")->AsInteger());
    Ecriture.ECR_MOIS = quint8(champ("ECR_MOIS")->AsInteger());
    Ecriture.ECR_MON = premier(champ("ECR_MON")->AsString());
    Ecriture.ECR_EXT = champ("ECR_EXT")->AsBoolean();
    Ecriture.ECR_REF = champ("ECR_REF")->AsString();
    Ecriture.JNL_CODE = champ("JNL_CODE")->AsString();
    Ecriture.ECR_GED = champ("ECR_GED")->AsString();
    Ecriture.ECR_QUOREL = champ("ECR_QUOREL")->AsDateTime();
    Ecriture.ECR_STATUT = EcrStatutDepuisEntier(champ("ECR_STATUT")->AsInteger());
}

TLigneStockee TGenererEcriture::LireLigneMoteur(TMemDataSet& Rang) {
    TLigneStockee l = LireLigneStockee(Rang);
    l.UN_CODE = unite(l.UN_CODE);
    l.UN_CODE2 = unite(l.UN_CODE2);
    return l;
}

void RelireTablesModuleCompta(const QString& Contexte) {
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    for (TZuvTable* t :
         {m.TableECRITURE(), m.TableLIGNE_ECRITURE(), m.TableBALANCEBrute(), m.TableBALANCE(),
          m.TableCOMPTE(), m.TableCOMPTE_DEREVISE(), m.TablePARAMETRE(), m.TableSECTION_ANA()}) {
        try {
            if (t && t->Active())
                RafraichirTables({t});
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            EcrireLigneErreur(Contexte + QStringLiteral(" : ") + MessageException(e));
        }
    }
}

void TGenererEcriture::chargerListesLigne(TLigneEcriture& Ligne, std::unique_ptr<TCacheEcriture>& CacheEch,
                                          std::unique_ptr<TCacheEcriture>& CacheAna) {
    Ligne.ListeEcheances.reset();
    Ligne.ListeAnalytique.reset();
    const QChar type = ObtenirTypeCompte(Ligne.CPT_CODE);
    if (GestionEcheances() && (type == u'C' || type == u'F')) {
        if (!CacheEch)
            CacheEch = std::make_unique<TCacheEcheanceEcriture>(ecriture_.ECR_CODE);
        auto liste = std::make_shared<TListeEcheances>(Ligne.LE_CODE, ExportIN());
        liste->ChargerEcheances(Ligne.LE_CODE, CacheEch.get());
        Ligne.ListeEcheances = liste;
    }
    if (AnalytiqueActive()) {
        if (!CacheAna)
            CacheAna = std::make_unique<TCacheAnalytiqueEcriture>(ecriture_.ECR_CODE);
        auto liste = std::make_shared<TListeAnalytique>(Ligne.LE_CODE, ExportIN());
        liste->ChargerAnalytique(Ligne.LE_CODE, CacheAna.get());
        Ligne.ListeAnalytique = liste;
    }
}

void TGenererEcriture::ChargerEcriture(int EcrCode) {
    chargerEcriture(EcrCode, false);
}

void TGenererEcriture::ChargerEcriturePartiel(int EcrCode) {
    chargerEcriture(EcrCode, true);
}

void TGenererEcriture::chargerEcriture(int EcrCode, bool Partiel) {
    const bool etatWebGarde = Partiel && EcrCode == ecriture_.ECR_CODE;
    const int codeWeb = ecriture_.ECR_CODE_MYSQL;
    if (!etatWebGarde)
        ecrQuorelExisteConnu_ = ecrQuorelSupprimeConnu_ = false;
    chargementPartiel_ = Partiel;
    ecrSaisie_ = 0;
    ReinitialiserCache();
    avertiNp1_ = true;
    ecriture_.ECR_CODE = EcrCode;
    if (etatWebGarde)
        ecriture_.ECR_CODE_MYSQL = codeWeb; // the web state kept goes with its code
    // The entry as the dossier base holds it now, never as the data module's tables read it
    // before: another workstation may have changed or moved it since.
    prendreEntete(EnteteStocke());
    // The web state read now: a web copy that cannot answer leaves it to be read by the next
    // road, the load goes on.
    if (!Partiel) {
        try {
            calculerEtatWeb();
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& erreur) {
            EcrireLigneErreur(QStringLiteral("Base web du dossier %1, état de l'écriture %2 : %3")
                                  .arg(CodeDossierCourant())
                                  .arg(EcrCode)
                                  .arg(MessageException(erreur)));
        }
    }

    std::unique_ptr<TCacheEcriture> cacheEch, cacheAna;
    bool ecarts = false;
    auto q = CreerObjetRequete(
        kDCompta,
        QStringLiteral("SELECT * FROM LIGNE_ECRITURE WHERE ECR_CODE = %1 ORDER BY LE_ORDRE, LE_CODE")
            .arg(EcrCode));
    for (q->First(); !q->Eof(); q->Next()) {
        if (gestionEcartConv_ && q->FieldByName(QStringLiteral("LE_CONV"))->AsBoolean()) {
            ecarts = true;
            continue;
        }
        if (surChargerEcriture_)
            surChargerEcriture_(q->FieldByName(QStringLiteral("LE_CODE"))->AsInteger());
        TLigneEcriture l;
        static_cast<TLigneStockee&>(l) = LireLigneMoteur(*q);
        if (!Partiel)
            chargerListesLigne(l, cacheEch, cacheAna);
        ajouterLigneCache(l);
    }
    if (ecarts)
        retirerLignesConversion();
}

void TGenererEcriture::retirerLignesConversion() {
    // The stored conversion lines leave the entry and the balances together: the next save books
    // them again from the lines. They are read again inside the transaction, with the header whose
    // period dates them: what the base holds then goes. The web copy follows after (the lines and
    // the balances).
    const int code = ecriture_.ECR_CODE;
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    TRouteWeb route(*this, QStringLiteral("Ecriture %1").arg(code));
    AttendreThreadBalance();
    std::vector<std::pair<int, TSvgEcartConv>> ecarts;
    try {
        TBlocTransactionnelImmediat bloc(m.DatabaseD_COMPTA);
        route.MarquerAvecEcriture();
        prendreEntete(EnteteStocke());
        auto q =
            RequeteVerrouillee(QStringLiteral("SELECT LE_CODE, CPT_CODE, LE_DEB_PIV, LE_CRE_PIV, LE_JOUR "
                                              "FROM LIGNE_ECRITURE WHERE ECR_CODE = %1 AND LE_CONV = TRUE")
                                   .arg(code));
        for (q->First(); !q->Eof(); q->Next()) {
            TSvgEcartConv s;
            s.CPT_CODE = q->FieldByName(QStringLiteral("CPT_CODE"))->AsString();
            s.LE_DEB_PIV = q->FieldByName(QStringLiteral("LE_DEB_PIV"))->AsCurrency();
            s.LE_CRE_PIV = q->FieldByName(QStringLiteral("LE_CRE_PIV"))->AsCurrency();
            s.LE_JOUR = quint8(q->FieldByName(QStringLiteral("LE_JOUR"))->AsInteger());
            s.ECR_ANNEE = ecriture_.ECR_ANNEE;
            s.ECR_MOIS = ecriture_.ECR_MOIS;
            ecarts.emplace_back(q->FieldByName(QStringLiteral("LE_CODE"))->AsInteger(), s);
        }
        for (const auto& [leCode, s] : ecarts) {
            PositionnerLigne(leCode);
            SupprimerEnreg(tableLignes());
            const double date = DateDansPeriode(s.ECR_ANNEE, s.ECR_MOIS, s.LE_JOUR);
            if (GetMAJBalance()) {
                compteEnMemoire(s.CPT_CODE);
                compteRouteTouche(s.CPT_CODE);
                Balance().MAJBalance(s.CPT_CODE, -s.LE_DEB_PIV, -s.LE_CRE_PIV, date, true,
                                     IgnorerRazVisasRevNp1, true, true);
            } else
                Balance().GererDerevision(s.CPT_CODE, -s.LE_DEB_PIV, -s.LE_CRE_PIV, date,
                                          IgnorerRazVisasRevNp1);
        }
        bloc.Valider();
    } catch (...) {
        route.Web().Abandonner();
        RelireTablesModuleCompta(QStringLiteral("Ecriture %1").arg(code));
        throw;
    }
    if (route.Active()) {
        for (const auto& [leCode, s] : ecarts)
            route.Web().Ajouter(RequetesSuppressionLigneWeb(leCode));
        // The accounts the road touched are levelled by its send, when it levels them.
        if (GetMAJBalance() && !route.Web().NiveleComptes())
            for (const auto& [leCode, s] : ecarts)
                route.Web().Ajouter(m.RequetesBalanceMySQL(s.CPT_CODE));
    }
    route.Terminer();
}

void TGenererEcriture::CplmtChgmtEcr() {
    chargementPartiel_ = false;
    // The header and the lines as the dossier base holds them now (lines another workstation
    // removed leave, those it added come), each line with the due dates and analytic lines of the
    // account its row holds.
    prendreEntete(EnteteStocke());
    relireLignesCache(true);
    std::unique_ptr<TCacheEcriture> cacheEch, cacheAna;
    for (size_t i = 0; i < lignes_.size(); ++i) {
        TLigneEcriture l = lignes_[i];
        chargerListesLigne(l, cacheEch, cacheAna);
        ModifierEnregLigneCache(int(i), l);
    }
}

void TGenererEcriture::Annuler() {
    if (ecriture_.ECR_CODE <= 0)
        return;
    // The lines' removals and the header's are one road.
    TRouteWeb route(*this, QStringLiteral("Annulation de l'écriture %1").arg(ecriture_.ECR_CODE), true);
    if (ExportIN()) {
        for (int i = int(lignes_.size()) - 1; i >= 0; --i)
            SupprimerEnregLigne(i);
        route.Terminer();
        derNumEcrValidee_ = -2;
        return;
    }
    // The lines, their balances and the header in one local transaction with a fresh mark of the
    // entry (the balance thread, which shares the base's connection, done first): every line the
    // base holds for the entry goes, those another workstation added since the engine read it and
    // the conversion line of its last save included, each with its balance; a cached line the base
    // no longer holds leaves everything as it was ("Ligne écriture %d non trouvée !").
    AttendreThreadBalance();
    const std::vector<TLigneEcriture> cache = lignes_;
    try {
        TTransactionMarquee bloc;
        route.MarquerAvecEcriture();
        // The header as the base holds it: its period dates the lines whose amounts leave the
        // balances, its reference is the one whose references are cleared.
        prendreEntete(EnteteStocke());
        auto stockees = RequeteVerrouillee(
            QStringLiteral("SELECT * FROM LIGNE_ECRITURE WHERE ECR_CODE = %1 ORDER BY LE_ORDRE")
                .arg(ecriture_.ECR_CODE));
        for (stockees->First(); !stockees->Eof(); stockees->Next()) {
            TLigneEcriture l;
            static_cast<TLigneStockee&>(l) = LireLigneMoteur(*stockees);
            if (std::none_of(lignes_.begin(), lignes_.end(),
                             [&l](const TLigneEcriture& c) { return c.LE_CODE == l.LE_CODE; }))
                ajouterLigneCache(l);
        }
        for (int i = int(lignes_.size()) - 1; i >= 0; --i)
            SupprimerEnregLigne(i);
        PositionnerEcriture();
        TZuvTable& e = tableEcriture();
        if (e.IsEmpty() || e.FieldByName(QStringLiteral("ECR_CODE"))->AsInteger() != ecriture_.ECR_CODE)
            throw EGestion(QStringLiteral("Table écriture désynchronisée !"));
        SupprimerEnreg(e);
        if (lignes_.empty() && !ecriture_.ECR_REF.isEmpty())
            ExecuterSQL(kDCompta, QStringLiteral("UPDATE ECRITURE SET ECR_REF = \"\" WHERE (ECR_REF = %1)")
                                      .arg(LitteralTexteJet(u'>' + ecriture_.ECR_REF)));
        bloc.Valider();
    } catch (...) {
        // Rolled back: the engine keeps its lines, the data module's tables read the base again.
        lignes_ = cache;
        RelireTablesModuleCompta(QStringLiteral("Annulation de l'écriture %1").arg(ecriture_.ECR_CODE));
        throw;
    }
    if (route.Active())
        route.Web().Ajouter(
            QStringLiteral("DELETE FROM ECRITURE WHERE (ECR_CODE_MDB = %1)").arg(ecriture_.ECR_CODE));
    route.Terminer();
    derNumEcrValidee_ = -2;
}
