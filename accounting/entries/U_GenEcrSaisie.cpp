// Building an entry: the header write, the line writer with its balance changes, the line
// changes, insertions and removals, account creation, the counterpart lines and the lettering
// helpers of the entry engine.
#include "accounting/entries/U_GenEcr.h"
#include "accounting/entries/U_GenEcrRouteWeb.h"
#include "data/U_NomsBases.h"
#include "data/U_UniteTravail.h"

#include "accounting/accounts/U_Analytique.h"
#include "accounting/accounts/U_UtilsTVA.h"
#include "accounting/copieweb/U_EcrituresWeb.h"
#include "accounting/copieweb/U_MarquesWeb.h"
#include "accounting/copieweb/U_NiveauEcrituresWeb.h"
#include "accounting/entries/U_Lettrage.h"
#include "accounting/entries/U_LigneStockee.h"
#include "accounting/entries/U_ListesEcriture.h"
#include "accounting/entries/U_ThreadBalanceCpt.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_VerrouMoteur.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/monnaie/U_UtilsDiversFormat.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_UtilsGestionGeneral.h"
#include "platform/DateJour.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"
#include "platform/dataset/TMemDataSet.h"

#include <QtCore/QDate>
#include <QtCore/QSet>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace {

// The accounting data module's balance updates.
class TBalanceModule final : public IBalanceEcriture {
public:
    void MAJBalance(const QString& CptCode, Monnaie Debit, Monnaie Credit, double DateEcr,
                    bool IgnorerSynchroMySQL, bool IgnorerRazVisasNp1, bool ActiverCompte,
                    bool RazVisasRevCompte) override {
        DataModuleBDDCompta().MAJBalance(CptCode, Debit, Credit, DateEcr, IgnorerSynchroMySQL,
                                         IgnorerRazVisasNp1, ActiverCompte, RazVisasRevCompte);
    }
    void GererDerevision(const QString& CptCode, Monnaie Debit, Monnaie Credit, double DateEcr,
                         bool IgnorerRazVisasNp1) override {
        DataModuleBDDCompta().GererDerevision(CptCode, Debit, Credit, DateEcr, IgnorerRazVisasNp1);
    }
};

int joursDansMois(int annee, int mois) {
    const QDate d(annee, mois, 1);
    return d.isValid() ? d.daysInMonth() : 0;
}

// The two sides of a date that decide whether balance amounts move: in N, and reviewed.
struct TCotes {
    bool n, revise;
    bool operator==(const TCotes&) const = default;
};
TCotes cotes(double date) {
    const double d = std::floor(date);
    return {d <= std::floor(DateFinExerciceCourant()), d <= std::floor(DateRevisionDossier())};
}

// An unlettered line keeps no lettering date.
void lettrageEffacer(TLigneStockee& l) {
    CopierGroupeLigne(TGroupeColonne::Lettrage, TLigneStockee(), l);
}

// A change made on what the engine held of a record (Vue, changed by the caller into Demande) put
// together with the record as the base holds it now (Stocke), one group of columns at a time: a
// group the change leaves as the engine held it takes the stored values; a group it changes keeps
// the change, unless the base changed it too since, otherwise than the change: then the change
// cannot be made soundly from the stored record (false).
template <class T, class... M>
bool fusionnerGroupe(const T& Vue, const T& Stocke, T& Demande, M T::*... Champs) {
    const auto egales = [&](const T& a, const T& b) { return ((a.*Champs == b.*Champs) && ...); };
    if (egales(Demande, Vue)) {
        ((Demande.*Champs = Stocke.*Champs), ...);
        return true;
    }
    return egales(Stocke, Vue) || egales(Stocke, Demande);
}

bool fusionnerEntete(const TEcriture& Vue, const TEcriture& Stocke, TEcriture& Demande) {
    using E = TEcriture;
    const auto groupe = [&](auto... Champs) { return fusionnerGroupe(Vue, Stocke, Demande, Champs...); };
    // The period is one: a move in the year and another workstation's move to the next one do not
    // make a third period.
    return groupe(&E::ECR_ANNEE, &E::ECR_MOIS) && groupe(&E::ECR_MON) && groupe(&E::ECR_EXT) &&
           groupe(&E::ECR_REF) && groupe(&E::JNL_CODE) && groupe(&E::ECR_GED);
}

// The stored columns of two headers are the same.
bool memeEntete(const TEcriture& a, const TEcriture& b) {
    return a.ECR_ANNEE == b.ECR_ANNEE && a.ECR_MOIS == b.ECR_MOIS && a.ECR_MON == b.ECR_MON &&
           a.ECR_EXT == b.ECR_EXT && a.ECR_REF == b.ECR_REF && a.JNL_CODE == b.JNL_CODE &&
           a.ECR_GED == b.ECR_GED;
}

// What a change of a written line (Avant, into Ligne) does beyond its columns: a changed amount
// drops the reconciliation Avant holds; a changed amount or account of a lettered line unletters
// it. Whether the group Avant is lettered in is to be unlettered: then, and also when the caller
// letters the line otherwise itself (another code, or none), the line leaves that group, which is
// never left on its other lines unless it is partial and the line only leaves it.
bool reglesModification(const TLigneStockee& Avant, TLigneStockee& Ligne) {
    const bool montantChange = (Ligne.LE_DEB_ORG - Ligne.LE_CRE_ORG) != (Avant.LE_DEB_ORG - Avant.LE_CRE_ORG);
    if (montantChange && Avant.LE_RAPP != 0)
        Ligne.LE_RAPP = 0;
    if (Avant.LE_LET.isEmpty())
        return false;
    if (montantChange || Avant.CPT_CODE != Ligne.CPT_CODE) {
        lettrageEffacer(Ligne);
        return true;
    }
    return Avant.LE_LET.compare(Ligne.LE_LET, Qt::CaseInsensitive) != 0;
}

TZuvTable& lignesTable() {
    return *DataModuleBDDCompta().TableLIGNE_ECRITURE();
}

bool localiserLigne(int LeCode) {
    return lignesTable().Locate(QStringLiteral("LE_CODE"), QVariant(qlonglong(LeCode)));
}

// A table whose read is deferred is read before a row is appended to it (the deferred read would
// otherwise bring the new row a second time).
void ajouterRang(TZuvTable& t, int Position) {
    t.RecordCount();
    AjouterEnreg(t, Position);
}

[[noreturn]] void ligneNonTrouvee(int LeCode) {
    throw EGestion(QString::asprintf("Ligne écriture %d non trouvée !", LeCode));
}

// Restores a table's deferred detail loading on every path.
class TSansChargementDetail {
public:
    explicit TSansChargementDetail(TZuvTable& t) : t_(t), avant_(t.DesactiverChargementDetail) {
        t_.DesactiverChargementDetail = true;
    }
    ~TSansChargementDetail() { t_.DesactiverChargementDetail = avant_; }
    TSansChargementDetail(const TSansChargementDetail&) = delete;
    TSansChargementDetail& operator=(const TSansChargementDetail&) = delete;

private:
    TZuvTable& t_;
    bool avant_;
};

} // namespace

TCrochetsSaisieEcriture& CrochetsSaisieEcriture() {
    static TCrochetsSaisieEcriture c;
    return c;
}

IBalanceEcriture& TGenererEcriture::Balance() {
    static TBalanceModule module;
    return balance_ ? *balance_ : module;
}

void TGenererEcriture::AttendreThreadBalance() {
    if (!threadBalance_)
        return;
    threadBalance_->AttendreInactif();
    if (const QString echec = threadBalance_->PrendreErreur(); !echec.isEmpty())
        throw EGestion(echec);
}

void TGenererEcriture::MettreAJourBalanceCompte(const QString& CptCode, Monnaie Debit, Monnaie Credit,
                                                double DateEcr, bool IgnorerSynchro,
                                                bool IgnorerRazVisasNp1) {
    if (!balanceThreadSecondaire_) {
        Balance().MAJBalance(CptCode, Debit, Credit, DateEcr, IgnorerSynchro, IgnorerRazVisasNp1, true,
                             razVisasRevCompte_);
        return;
    }
    if (!threadBalance_)
        threadBalance_ = std::make_unique<TThreadBalanceCpt>([this](const TRequeteBalance& r) {
            // Lock order: the thread's section (taken by the thread), then BALANCEBrute, then
            // COMPTE; released in reverse order, also on a failure.
            try {
                TDataModuleBDDCompta& m = DataModuleBDDCompta();
                TUtilisationTableDansThread balance(m, m.TableBALANCEBrute());
                TUtilisationTableDansThread comptes(m, m.TableCOMPTE());
                // The base under its engine's statement lock: no statement of the engine's
                // thread slips into the update.
                std::unique_lock<std::recursive_mutex> instructions;
                if (std::recursive_mutex* v = VerrouInstructionsMoteur(m.DatabaseD_COMPTA.Moteur()))
                    instructions = std::unique_lock(*v);
                // The web balance row the update repeats goes by a road of this thread, once the
                // local row is written.
                TEcrituresWeb web(QStringLiteral("Balance du compte %1").arg(r.CptCode));
                Balance().MAJBalance(r.CptCode, r.Debit, r.Credit, r.DateEcr, r.IgnorerSynchroMySQL,
                                     r.IgnorerRazVisasNp1, false, r.RazVisasRevCptCode);
                web.Envoyer();
            } catch (const std::exception& e) {
                EcrireLigneErreur(QStringLiteral("Mise à jour de la balance du compte %1 : %2")
                                      .arg(r.CptCode, MessageException(e)));
                throw;
            }
        });
    // The previous update is over: COMPTE is free, the account is activated here (the thread's
    // update does not activate accounts).
    threadBalance_->AttendreInactif();
    const QString echec = threadBalance_->PrendreErreur();
    TZuvTable* c = DataModuleBDDCompta().TableCOMPTE();
    if (!c->FindKey({QVariant(CptCode)}, false))
        throw EGestion(QStringLiteral("Compte \"%1\" non trouvé !").arg(CptCode));
    if (c->FieldByName(QStringLiteral("CPT_ACT"))->AsString() != u"O") {
        ModeEdition(*c);
        c->FieldByName(QStringLiteral("CPT_ACT"))->SetAsString(QStringLiteral("O"));
        c->Post();
    }
    threadBalance_->Resume(
        {CptCode, Debit, Credit, DateEcr, IgnorerSynchro, IgnorerRazVisasNp1, razVisasRevCompte_});
    // An earlier update that failed in the thread is reported now; this one is handed over.
    if (!echec.isEmpty())
        throw EGestion(echec);
}

// ---- Header

void TGenererEcriture::PositionnerLigne(int LeCode) {
    PositionnerEcriture();
    if (localiserLigne(LeCode))
        return;
    // Read again when it does not show the line the base holds (one another workstation wrote
    // since the table was read).
    RafraichirTables({&lignesTable()});
    PositionnerEcriture();
    if (!localiserLigne(LeCode))
        ligneNonTrouvee(LeCode);
}

void TGenererEcriture::PositionnerEcriture() {
    if (!DataModuleBDDCompta().TableECRITURE()->FindKey({QVariant(qlonglong(ecriture_.ECR_CODE))}, true))
        throw EGestion(QString::asprintf("Ecriture %d non trouvée !", ecriture_.ECR_CODE));
}

TEcriture TGenererEcriture::EnteteStocke() {
    auto q = RequeteVerrouillee(
        QStringLiteral("SELECT * FROM ECRITURE WHERE ECR_CODE = %1").arg(ecriture_.ECR_CODE));
    if (q->IsEmpty())
        throw EGestion(QString::asprintf("Ecriture %d non trouvée !", ecriture_.ECR_CODE));
    TEcriture e = ecriture_;
    LireEntete(*q, e);
    return e;
}

void TGenererEcriture::prendreEntete(const TEcriture& Stocke) {
    // Its codes and carried fields are the engine's (EnteteStocke keeps them).
    ecriture_ = Stocke;
}

TGenererEcriture::TLigneVerifiee TGenererEcriture::VerifierLigneStockee(int LeCode) {
    auto q =
        RequeteVerrouillee(QStringLiteral("SELECT * FROM LIGNE_ECRITURE WHERE LE_CODE = %1 AND ECR_CODE = %2")
                               .arg(LeCode)
                               .arg(ecriture_.ECR_CODE));
    if (q->IsEmpty())
        ligneNonTrouvee(LeCode);
    TLigneVerifiee v;
    v.Ligne = LireLigneMoteur(*q);
    v.Debit = q->FieldByName(QStringLiteral("LE_DEB_PIV"))->AsCurrency();
    v.Credit = q->FieldByName(QStringLiteral("LE_CRE_PIV"))->AsCurrency();
    v.Date = DateDansPeriode(ecriture_.ECR_ANNEE, ecriture_.ECR_MOIS, v.Ligne.LE_JOUR);
    return v;
}

void TGenererEcriture::relireLignesCache(bool ToutesColonnes) {
    if (lignes_.empty() && !ToutesColonnes)
        return;
    auto q = CreerObjetRequete(
        kDCompta, QStringLiteral("SELECT * FROM LIGNE_ECRITURE WHERE ECR_CODE = %1 ORDER BY LE_ORDRE")
                      .arg(ecriture_.ECR_CODE));
    const auto localiser = [&q](int LeCode) {
        return q->Locate(QStringLiteral("LE_CODE"), QVariant(qlonglong(LeCode)));
    };
    for (int i = int(lignes_.size()) - 1; i >= 0; --i) {
        TLigneEcriture& l = lignes_[size_t(i)];
        if (!localiser(l.LE_CODE)) {
            if (ToutesColonnes)
                retirerLigneCache(i);
            continue;
        }
        const TLigneStockee stockee = LireLigneMoteur(*q);
        if (ToutesColonnes) {
            // Its place in the entry stays the engine's, from which the save orders the lines.
            const int ordre = l.LE_ORDRE;
            static_cast<TLigneStockee&>(l) = stockee;
            l.LE_ORDRE = ordre;
            continue;
        }
        CopierGroupeLigne(TGroupeColonne::Lettrage, stockee, l);
    }
    if (!ToutesColonnes)
        return;
    // The lines the engine lacks (written since it read the entry), conversion lines apart (the
    // engine's own, written by its save).
    for (q->First(); !q->Eof(); q->Next()) {
        TLigneEcriture l;
        static_cast<TLigneStockee&>(l) = LireLigneMoteur(*q);
        if (!l.LE_CONV && std::none_of(lignes_.begin(), lignes_.end(),
                                       [&l](const TLigneEcriture& c) { return c.LE_CODE == l.LE_CODE; }))
            ajouterLigneCache(l);
    }
}

void RefuserEcritureModifiee(int EcrCode) {
    throw EGestion(QStringLiteral("L'écriture %1 a été modifiée sur un autre poste depuis son chargement : "
                                  "rechargez-la !")
                       .arg(EcrCode));
}

void TGenererEcriture::compteEnMemoire(const QString& CptCode) {
    if (!DataModuleBDDCompta().TableCOMPTE()->FindKey({QVariant(CptCode)}, false))
        EtatCompteStocke(CptCode);
}

void TGenererEcriture::DeplacerLignesBalance(int Signe) {
    AttendreThreadBalance();
    // The lines as the base holds them inside the header's transaction: their accounts and amounts
    // as another workstation may have changed them, and the lines it added to the entry, which move
    // with it. A cached line the base no longer holds leaves everything as it was.
    const QString lignesStockees =
        QStringLiteral("SELECT LE_CODE, CPT_CODE, LE_DEB_PIV, LE_CRE_PIV, LE_JOUR FROM LIGNE_ECRITURE "
                       "WHERE ECR_CODE = %1")
            .arg(ecriture_.ECR_CODE);
    auto q = RequeteVerrouillee(lignesStockees);
    if (GetMAJBalance())
        for (const TLigneEcriture& l : lignes_) {
            if (!q->Locate(QStringLiteral("LE_CODE"), QVariant(qlonglong(l.LE_CODE))))
                ligneNonTrouvee(l.LE_CODE);
        }
    // Days beyond the period's last day are brought back to it.
    const int dernier = joursDansMois(ecriture_.ECR_ANNEE, ecriture_.ECR_MOIS);
    bool ramener = false;
    for (q->First(); !q->Eof() && dernier > 0 && !ramener; q->Next())
        ramener = q->FieldByName(QStringLiteral("LE_JOUR"))->AsInteger() > dernier;
    if (ramener) {
        ExecuterSQL(
            kDCompta,
            QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_JOUR = %1 WHERE ECR_CODE = %2 AND LE_JOUR > %1")
                .arg(dernier)
                .arg(ecriture_.ECR_CODE));
        RafraichirTables({&lignesTable()});
        PositionnerEcriture();
        q = RequeteVerrouillee(lignesStockees);
    }
    for (q->First(); !q->Eof(); q->Next()) {
        const QString compte = q->FieldByName(QStringLiteral("CPT_CODE"))->AsString();
        const Monnaie debit = q->FieldByName(QStringLiteral("LE_DEB_PIV"))->AsCurrency() * Signe;
        const Monnaie credit = q->FieldByName(QStringLiteral("LE_CRE_PIV"))->AsCurrency() * Signe;
        const double date = DateDansPeriode(ecriture_.ECR_ANNEE, ecriture_.ECR_MOIS,
                                            q->FieldByName(QStringLiteral("LE_JOUR"))->AsInteger());
        if (GetMAJBalance()) {
            compteEnMemoire(compte);
            compteRouteTouche(compte);
            Balance().MAJBalance(compte, debit, credit, date, ignorerBalanceWeb(), IgnorerRazVisasRevNp1,
                                 true, razVisasRevCompte_);
        } else
            Balance().GererDerevision(compte, debit, credit, date, IgnorerRazVisasRevNp1);
    }
}

TErreurEcriture TGenererEcriture::EnregistrerEntete(int EcrAnnee, quint8 EcrMois, QChar EcrMon,
                                                    const QString& JnlCode, bool EcrExt,
                                                    const QString& EcrRef, const QString& EcrGed,
                                                    TEcrStatut EcrStatut, bool Creation, bool ControleDate) {
    TEcriture nouvelle;
    nouvelle.ECR_CODE = ecriture_.ECR_CODE;
    nouvelle.ECR_CODE_MYSQL = ecriture_.ECR_CODE_MYSQL;
    nouvelle.ECR_ANNEE = quint16(EcrAnnee);
    nouvelle.ECR_MOIS = EcrMois;
    nouvelle.ECR_MON = EcrMon;
    nouvelle.ECR_EXT = EcrExt;
    nouvelle.ECR_REF = EcrRef;
    nouvelle.JNL_CODE = JnlCode;
    nouvelle.ECR_GED = EcrGed;
    nouvelle.ECR_STATUT = EcrStatut;
    nouvelle.ECR_QUOREL = JourAujourdhui();

    // A stored header's change takes what it leaves as the engine holds it from the base as it is
    // now (another workstation's move to another period, its journal or reference, stay); what it
    // changes must not have been changed there since.
    std::optional<TEcriture> stocke;
    if (!Creation && !ExportIN()) {
        stocke = EnteteStocke();
        if (!fusionnerEntete(ecriture_, *stocke, nouvelle))
            RefuserEcritureModifiee(ecriture_.ECR_CODE);
    }

    TErreurEcriture r = eeOk;
    if (ControleDate && !ExportIN()) {
        const int annee = nouvelle.ECR_ANNEE, mois = nouvelle.ECR_MOIS;
        const int dernier = joursDansMois(annee, mois);
        if (dernier == 0)
            r = eeDateIncorrecte;
        else if (std::floor(DateBlocageJournal(nouvelle.JNL_CODE)) <
                 DateEnJour(QDate(annee, mois, dernier))) {
            r = ControlerDate(1, mois, annee, nouvelle.JNL_CODE);
            if (r == eeInfDateDebEx || r == eeInfDateEdDef)
                r = ControlerDate(dernier, mois, annee, QString());
        } else
            r = eeJournalBloque;
        if (r != eeOk)
            TraiterErreurEcriture(r);
        if (r != eeOk)
            return r;
    }

    if (ExportIN()) {
        // Nothing is written: the header only changes in memory.
        if (!Creation)
            jnlOrg_ = ecriture_.JNL_CODE;
        nouvelle.ECR_CODE = -3;
        ecriture_ = nouvelle;
        return eeOk;
    }

    TZuvTable& t = *DataModuleBDDCompta().TableECRITURE();
    const auto ecrireColonnes = [&] {
        t.FieldByName(QStringLiteral("ECR_ANNEE"))->SetAsInteger(nouvelle.ECR_ANNEE);
        t.FieldByName(QStringLiteral("ECR_MOIS"))->SetAsInteger(nouvelle.ECR_MOIS);
        t.FieldByName(QStringLiteral("ECR_MON"))->SetAsString(QString(nouvelle.ECR_MON));
        t.FieldByName(QStringLiteral("ECR_EXT"))->SetAsBoolean(nouvelle.ECR_EXT);
        t.FieldByName(QStringLiteral("ECR_REF"))->SetAsString(nouvelle.ECR_REF);
        t.FieldByName(QStringLiteral("JNL_CODE"))->SetAsString(nouvelle.JNL_CODE);
        t.FieldByName(QStringLiteral("ECR_GED"))->SetAsString(nouvelle.ECR_GED);
        t.FieldByName(QStringLiteral("ECR_COL_SAI"))->SetAsString(CodeCollaborateurCourant());
        t.FieldByName(QStringLiteral("ECR_DATE_SAI"))->SetAsDateTime(JourAujourdhui());
        if (Creation) {
            t.FieldByName(QStringLiteral("ECR_COL_ORG"))->SetAsString(CodeCollaborateurCourant());
            t.FieldByName(QStringLiteral("ECR_DATE_ORG"))->SetAsDateTime(JourAujourdhui());
            t.FieldByName(QStringLiteral("ECR_STATUT"))->SetAsInteger(int(EcrStatut));
            if (DataModuleBDDCommun().ModeAccesClient)
                t.FieldByName(QStringLiteral("ECR_QUOREL"))->SetAsDateTime(JourAujourdhui());
        }
    };

    // A new entry starts without web state; a changed one reads it before anything is written.
    if (Creation) {
        ecrQuorelExiste_ = ecrQuorelExisteConnu_ = ecrQuorelSupprime_ = ecrQuorelSupprimeConnu_ = false;
        ecrSaisie_ = 0;
    }
    TRouteWeb route(*this, Creation ? QStringLiteral("Création d'une écriture")
                                    : QStringLiteral("Ecriture %1").arg(ecriture_.ECR_CODE));
    bool deplacer = false;
    // A changed header, with the balances its lines move, is written in one local transaction with
    // a fresh mark of the entry (the balance thread, which shares the base's connection, done
    // first).
    const bool existait = !Creation && route.Active() && EcrQuorelExiste();
    const bool supprimee = !Creation && route.Active() && EcrQuorelSupprime();
    std::optional<TTransactionMarquee> blocModification;
    if (!Creation) {
        AttendreThreadBalance();
        blocModification.emplace();
        route.MarquerAvecEcriture();
    }
    if (Creation) {
        // The new header and its mark for the web copy in one local transaction: a process ended
        // at any point leaves both or neither.
        TTransactionMarquee bloc;
        {
            TSansChargementDetail sans(t);
            ajouterRang(t, -1);
            ecrireColonnes();
            t.Post();
        }
        nouvelle.ECR_CODE = t.FieldByName(QStringLiteral("ECR_CODE"))->AsInteger();
        ecriture_ = nouvelle;
        route.EcritureConnue();
        bloc.Valider();
    } else {
        PositionnerEcriture();
        // The header the checks were made on, still as the base holds it; the balances leave the
        // period it holds.
        const TEcriture encore = EnteteStocke();
        if (!memeEntete(encore, *stocke))
            RefuserEcritureModifiee(ecriture_.ECR_CODE);
        prendreEntete(encore);
        const int ancienA = encore.ECR_ANNEE, ancienM = encore.ECR_MOIS;
        const int annee = nouvelle.ECR_ANNEE, mois = nouvelle.ECR_MOIS;
        if (ancienA == 0 || ancienM == 0 || annee == 0 || mois == 0)
            deplacer = ancienA != annee || ancienM != mois;
        else
            deplacer =
                !(cotes(DateDansPeriode(ancienA, ancienM, 1)) == cotes(DateDansPeriode(annee, mois, 1)));
        if (deplacer)
            DeplacerLignesBalance(-1);
        PositionnerEcriture();
        t.Edit();
        jnlOrg_ = encore.JNL_CODE;
        ecrireColonnes();
        t.Post();
    }
    // The header in the engine; the lines moved out of the old period's balances come back in the
    // new one's.
    ecriture_ = nouvelle;
    if (deplacer)
        DeplacerLignesBalance(+1);
    if (blocModification)
        blocModification->Valider();
    // The web copy follows the written header: set there when it has it, else inserted (unless
    // the web side asked for its deletion). A refusal leaves the entry behind on the web copy
    // until the catch-up puts it there.
    const bool insere = route.Active() && (Creation || (!existait && !supprimee));
    if (route.Active() && (Creation || existait || !supprimee))
        route.Web().Ajouter(
            RequetesEnteteWeb(EnteteWeb(ecriture_), DataModuleBDDCommun().ModeAccesClient, Creation));
    const bool envoye = route.Terminer();
    // The roads of the new entry's lines leave its levelling to its save.
    if (Creation) {
        ecrSaisie_ = ecriture_.ECR_CODE;
        marqueSaisie_.clear();
    }
    if (envoye && insere) {
        SetEcrQuorelExiste(true);
        SetEcrQuorelSupprime(false);
        // Its web code, once the header is there (outside another road: sent now).
        if (!TEcrituresWeb::EnCours()) {
            try {
                ecriture_.ECR_CODE_MYSQL = CodeEcritureWeb(ecriture_.ECR_CODE);
            } catch (const EAbort&) {
                throw;
            } catch (const std::exception&) {
                // Read again with the web state by the next road.
                ecrQuorelExisteConnu_ = false;
            }
        }
    }
    return eeOk;
}

TErreurEcriture TGenererEcriture::InitEcriture(int EcrAnnee, quint8 EcrMois, QChar EcrMon,
                                               const QString& JnlCode, bool EcrExt, const QString& EcrRef,
                                               const QString& EcrGed, TEcrStatut EcrStatut) {
    ReinitialiserCache();
    ecrQuorelExiste_ = ecrQuorelExisteConnu_ = false;
    ecrQuorelSupprime_ = ecrQuorelSupprimeConnu_ = false;
    chargementPartiel_ = false;
    avertiNp1_ = false;
    jnlOrg_.clear();
    if (const TErreurEcriture r = ControlerPeriode(EcrAnnee, EcrMois, JnlCode); r != eeOk)
        return r;
    return EnregistrerEntete(EcrAnnee, EcrMois, EcrMon, JnlCode, EcrExt, EcrRef, EcrGed, EcrStatut, true,
                             false);
}

TErreurEcriture TGenererEcriture::ControlerPeriode(int Annee, quint8 Mois, const QString& JnlCode) {
    const int dernier = joursDansMois(Annee, Mois);
    TErreurEcriture r = ControlerDate(1, Mois, Annee, JnlCode);
    if ((r == eeInfDateDebEx || r == eeInfDateEdDef) && dernier > 0)
        r = ControlerDate(dernier, Mois, Annee, QString());
    if (r != eeOk)
        TraiterErreurEcriture(r);
    return r;
}

TErreurEcriture TGenererEcriture::_InitEcriture(int EcrAnnee, quint8 EcrMois, QChar EcrMon,
                                                const QString& JnlCode) {
    return InitEcriture(EcrAnnee, EcrMois, EcrMon, JnlCode, false, QString(), QString(), tesDefaut);
}

TErreurEcriture TGenererEcriture::ModifierEcriture(int EcrAnnee, quint8 EcrMois, const QString& JnlCode,
                                                   bool EcrExt, const QString& EcrRef) {
    return ModifierEcriture(EcrAnnee, EcrMois, JnlCode, EcrExt, EcrRef, ecriture_.ECR_GED);
}

TErreurEcriture TGenererEcriture::ModifierEcriture(int EcrAnnee, quint8 EcrMois, const QString& JnlCode,
                                                   bool EcrExt, const QString& EcrRef,
                                                   const QString& EcrGed) {
    return EnregistrerEntete(EcrAnnee, EcrMois, ecriture_.ECR_MON, JnlCode, EcrExt, EcrRef, EcrGed, tesDefaut,
                             false, true);
}

// ---- Lines

TErreurEcriture TGenererEcriture::AjouterLigne(
    quint8 LeJour, const QString& LePiece, const QString& LeFacture, const QString& LeLib,
    const QString& LeLet, bool LeLetP1, double LeRapp, double LeAnc, Monnaie LeDebOrg, Monnaie LeCreOrg,
    const QString& CptCode, int LeFolio, int LeValEcr, int LeBqeDossier, int LeBqeTiers, QChar LeRegl,
    const QString& TvaCode, Monnaie LeQte, const QString& UnCode, const QString& LeCptTrf,
    const QString& LeGed, double LeTaux, double LeDateTva, const QString& LeNote, bool LeLetPartiel,
    const QString& LeChampLibre1, const QString& LeChampLibre2, Monnaie LeQte2, const QString& UnCode2,
    double LeDateLet, const QString& LeInfosEic) {
    TLigneEcriture l;
    l.LE_CODE = -1;
    l.LE_JOUR = LeJour;
    l.LE_PIECE = LePiece;
    l.LE_FACTURE = LeFacture;
    l.LE_LIB = LeLib;
    l.LE_LET = LeLet;
    l.LE_LETP1 = LeLetP1;
    l.LE_RAPP = LeRapp;
    l.LE_ANC = LeAnc;
    l.LE_DEB_ORG = ArrondirMontant(LeDebOrg.versDouble());
    l.LE_CRE_ORG = ArrondirMontant(LeCreOrg.versDouble());
    l.CPT_CODE = CptCode.trimmed().toUpper();
    l.LE_FOLIO = LeFolio;
    l.LE_VAL_ECR = LeValEcr;
    l.LE_BQE_DOSSIER = LeBqeDossier;
    l.LE_BQE_TIERS = LeBqeTiers;
    l.LE_REGL = LeRegl;
    l.TVA_CODE = TvaCode;
    l.LE_QTE = LeQte;
    l.UN_CODE = UnCode;
    l.LE_CPT_TRF = LeCptTrf;
    l.LE_GED = LeGed;
    l.LE_TAUX = LeTaux;
    l.LE_DATE_TVA = LeDateTva;
    l.LE_NOTE = LeNote;
    l.LE_LET_PARTIEL = LeLetPartiel;
    l.LE_CHAMP_LIBRE1 = LeChampLibre1;
    l.LE_CHAMP_LIBRE2 = LeChampLibre2;
    l.LE_QTE2 = LeQte2;
    l.UN_CODE2 = UnCode2;
    l.LE_DATE_LET = LeDateLet;
    l.LE_INFOS_EIC = LeInfosEic;
    l.LE_ORDRE = int(lignes_.size());
    return AjouterEnregLigne(l, -1);
}

TErreurEcriture TGenererEcriture::_AjouterLigne(
    quint8 LeJour, const QString& LePiece, const QString& LeFacture, const QString& LeLib, Monnaie LeDebOrg,
    Monnaie LeCreOrg, const QString& CptCode, const QString& TvaCode, double LeTaux, double LeDateTva,
    QChar LeRegl, Monnaie LeQte, const QString& UnCode, const QString& LeGed, const QString& LeNote,
    bool LeLetPartiel, Monnaie LeQte2, const QString& UnCode2, const QString& LeInfosEic) {
    return AjouterLigne(LeJour, LePiece, LeFacture, LeLib, QString(), false, 0, 0, LeDebOrg, LeCreOrg,
                        CptCode, 0, 0, 0, 0, LeRegl, TvaCode, LeQte, UnCode, QString(), LeGed, LeTaux,
                        LeDateTva, LeNote, LeLetPartiel, QString(), QString(), LeQte2, UnCode2, 0,
                        LeInfosEic);
}

TErreurEcriture TGenererEcriture::AjouterEnregLigne(const TLigneEcriture& EnregLigne, int IndexInsert) {
    TLigneEcriture l = EnregLigne;
    TErreurEcriture r;
    if (ExportIN()) {
        r = ControlerLigne(l);
        l.LE_CODE = -3;
    } else
        r = EnregistrerLigne(l);
    if (r != eeOk)
        return r;
    if (IndexInsert < 0)
        ajouterLigneCache(l);
    else
        insererLigneCache(IndexInsert, l);
    return eeOk;
}

void TGenererEcriture::CreerCompteLigne(const QString& CptCode, const QString& Libelle) {
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    // The chart as the dossier base holds it: another workstation may have renumbered the account
    // or made this number since the tables were read.
    if (EtatCompteStocke(CptCode) != TEtatCompte::Absent)
        return;
    const QString lib = Libelle.trimmed();
    TZuvTable& t = *m.TableCOMPTE();
    const QChar categ = ObtenirTypeCompte(CptCode);
    if (!tvaEncaissementClientCharge_) {
        tvaEncaissementClient_ = ExisteCompteTVAEncaissementClient() || SaisieEncaissementClient();
        tvaEncaissementClientCharge_ = true;
    }
    if (!tvaEncaissementFournisseurCharge_) {
        tvaEncaissementFournisseur_ =
            ExisteCompteTVAEncaissementFournisseur() || SaisieEncaissementFournisseur();
        tvaEncaissementFournisseurCharge_ = true;
    }
    const bool encaissement = EstComptePrestationVente(CptCode) || EstComptePrestationAchat(CptCode) ||
                              (categ == u'C' && tvaEncaissementClient_) ||
                              (categ == u'F' && tvaEncaissementFournisseur_);
    const bool lettrable = categ != u'G' || CptCode.startsWith(QStringLiteral("401")) ||
                           CptCode.startsWith(QStringLiteral("411"));
    const QString libelle = lib.isEmpty() ? QStringLiteral("Compte %1").arg(CptCode) : lib;
    ajouterRang(t, -1);
    t.FieldByName(QStringLiteral("CPT_CODE"))->SetAsString(CptCode);
    t.FieldByName(QStringLiteral("CPT_COL"))->SetAsBoolean(false); // the module's COMPTE shows no collective
    t.FieldByName(QStringLiteral("CPT_CATEG"))->SetAsString(QString(categ));
    t.FieldByName(QStringLiteral("CPT_LIB"))->SetAsString(libelle);
    t.FieldByName(QStringLiteral("CPT_TYPE_TVA"))
        ->SetAsString(encaissement ? QStringLiteral("E") : QStringLiteral("D"));
    t.FieldByName(QStringLiteral("CPT_LETTRABLE"))
        ->SetAsString(lettrable ? QStringLiteral("O") : QStringLiteral("N"));
    t.Post();
    if (!t.FindKey({QVariant(CptCode)}, true))
        throw EGestion(QStringLiteral("Impossible de créer le compte !"));
    const auto fenetre = CrochetsSaisieEcriture().ModifCompte;
    if (GenCompteAuto || !fenetre) {
        if (ListMsgGen)
            ListMsgGen->append(
                QString::asprintf("Compte Créé: [%s] %s", qUtf8Printable(CptCode), qUtf8Printable(libelle)));
        return;
    }
    // The window waits on the person: inside a caller's transaction (a line it writes, a
    // conversion line of an entry it saves), it opens once that transaction committed, on the
    // account as the base then holds it.
    ExecuterApresValidation(m.DatabaseD_COMPTA, [fenetre, CptCode] {
        TZuvTable& comptes = *DataModuleBDDCompta().TableCOMPTE();
        if (!comptes.FindKey({QVariant(CptCode)}, true))
            throw EGestion(QStringLiteral("Impossible de créer le compte !"));
        for (;;) {
            ModeEdition(comptes);
            if (fenetre(comptes, false))
                break;
            _MessageDlg(QStringLiteral("Vous devez impérativement valider le compte !"), mtWarning, mbOK);
            if (!comptes.FindKey({QVariant(CptCode)}, true))
                throw EGestion(QStringLiteral("Impossible de créer le compte !"));
        }
    });
}

namespace {

// Passes of a line through its checks when its account keeps changing under them.
constexpr int kPassagesLigne = 3;

} // namespace

TErreurEcriture TGenererEcriture::EnregistrerLigne(TLigneEcriture& Ligne, const TLigneEcriture* Vue) {
    for (int passage = 1;; ++passage)
        if (const std::optional<TErreurEcriture> r = enregistrerLigne(Ligne, Vue, passage < kPassagesLigne))
            return *r;
}

std::optional<TErreurEcriture> TGenererEcriture::enregistrerLigne(TLigneEcriture& Ligne,
                                                                  const TLigneEcriture* Vue, bool Reprendre) {
    // The account creation and the checks read the account table, which the balance thread
    // updates: they wait for the previous line's update to end (its failure is reported at this
    // line's hand-over).
    if (threadBalance_)
        threadBalance_->AttendreInactif();
    // The entry as the dossier base holds it: its period dates the line, its journal checks it. A
    // changed line takes from its row there what the change leaves as the engine held it.
    const TEcriture entete = EnteteStocke();
    prendreEntete(entete);
    const bool nouvelle = Ligne.LE_CODE == -1;
    TLigneEcriture l = Ligne;
    std::optional<TLigneVerifiee> avant;
    bool delettrer = false;
    if (!nouvelle) {
        avant = VerifierLigneStockee(Ligne.LE_CODE);
        if (Vue) {
            if (!FusionnerLigneStockee(*Vue, avant->Ligne, l))
                RefuserEcritureModifiee(ecriture_.ECR_CODE);
            delettrer = reglesModification(avant->Ligne, l);
        }
    }
    if (CreerCompte)
        CreerCompteLigne(l.CPT_CODE, l.LE_LIB);
    ControlerLigneAvantEcriture(l, ecriture_.ECR_ANNEE, ecriture_.ECR_MOIS);
    const TEtatCompte compteVerifie = EtatCompteStocke(l.CPT_CODE);
    if (const TErreurEcriture r = controlerLigne(l, compteVerifie); r != eeOk)
        return r;

    TRouteWeb route(
        *this, nouvelle ? QStringLiteral("Ajout d'une ligne à l'écriture %1").arg(ecriture_.ECR_CODE)
                        : QStringLiteral("Ligne %1 de l'écriture %2").arg(l.LE_CODE).arg(ecriture_.ECR_CODE));
    TZuvTable& t = lignesTable();
    if (nouvelle) {
        PositionnerEcriture();
        ajouterRang(t, -1);
    } else {
        PositionnerLigne(l.LE_CODE);
        t.Edit();
    }
    const auto champ = [&](const char* nom) { return t.FieldByName(QString::fromLatin1(nom)); };
    const double date = DateDansPeriode(ecriture_.ECR_ANNEE, ecriture_.ECR_MOIS, l.LE_JOUR);
    Monnaie debit = l.LE_DEB_ORG, credit = l.LE_CRE_ORG;
    try {
        // A line the engine writes is no conversion line; in the dossier's currency its rate is 1.
        const QChar monnaieDossier = MonnaieDossierCourant();
        l.LE_CONV = false;
        if (ecriture_.ECR_MON == monnaieDossier)
            l.LE_TAUX = 1.0;
        else {
            const auto pivot = [&](Monnaie montant) {
                return ArrondirMontant(
                    ConvertirMontantMonnaie(monnaieDossier, ecriture_.ECR_MON, date, montant, l.LE_TAUX)
                        .versDouble());
            };
            debit = pivot(debit);
            credit = pivot(credit);
        }
        EcrireLigneStockee(t, l, nouvelle ? nullptr : &avant->Ligne);
        champ("LE_DEB_PIV")->SetAsCurrency(debit);
        champ("LE_CRE_PIV")->SetAsCurrency(credit);
        champ("ECR_CODE")->SetAsInteger(ecriture_.ECR_CODE);
        if (surAvantValiderLigne_)
            surAvantValiderLigne_(*this);
    } catch (...) {
        if (t.State() != dsBrowse)
            t.Cancel();
        throw;
    }
    // The line, its unlettering, analytic rows and balances are written in one local transaction
    // with a fresh mark of the entry (the caller's, when it has one open): once the line is
    // written, a mark written with it stands until a levelling that saw the line.
    std::optional<TTransactionMarquee> bloc(std::in_place);
    // What the checks read, read again inside the transaction (held there until its end): an entry
    // another workstation deleted meanwhile, or a changed line it deleted, takes nothing; a header
    // or line it changed, or an account it renumbered, removed or made a collective meanwhile,
    // sends the line through the checks again (its account created there when the road creates
    // missing accounts, else refused).
    try {
        const bool enteteChangee = !memeEntete(EnteteStocke(), entete);
        const bool ligneChangee = !nouvelle && !(VerifierLigneStockee(l.LE_CODE) == *avant);
        const TEtatCompte compte = EtatCompteStocke(l.CPT_CODE);
        const bool compteChange = compte != compteVerifie && compte != TEtatCompte::Compte;
        if (enteteChangee || ligneChangee || compteChange) {
            t.Cancel();
            // Nothing written: a caller's transaction is left as it was.
            bloc->Renoncer();
            if (Reprendre)
                return std::nullopt;
            if (!compteChange)
                RefuserEcritureModifiee(ecriture_.ECR_CODE);
            throw EGestion(
                TexteErreurEcriture(compte == TEtatCompte::Collectif ? eeColInterdit : eeCptCodeNonTrouve));
        }
    } catch (...) {
        if (t.State() != dsBrowse)
            t.Cancel();
        bloc->Renoncer();
        throw;
    }
    t.Post();
    l.LE_CODE = champ("LE_CODE")->AsInteger();
    route.MarquerAvecEcriture();
    // The line as the base holds it now: the engine's line from now on, and what the web copy
    // takes.
    const auto ecrite =
        RequeteVerrouillee(QStringLiteral("SELECT * FROM LIGNE_ECRITURE WHERE LE_CODE = %1").arg(l.LE_CODE));
    if (ecrite->IsEmpty())
        ligneNonTrouvee(l.LE_CODE);
    static_cast<TLigneStockee&>(l) = LireLigneMoteur(*ecrite);
    // A changed amount or account, or another lettering the caller gives the line, leaves the group
    // the base held the line in (its other lines with it; a partial group only loses the line when
    // the line is left unlettered), on the account the base held it on.
    if (delettrer) {
        if (avant->Ligne.LE_LET_PARTIEL && l.LE_LET.isEmpty())
            TLettrage(avant->Ligne.CPT_CODE, Monnaie(), 0, 0).DelettrerLignePartiel(l.LE_CODE);
        else
            SupprimerLettrage(avant->Ligne.CPT_CODE, avant->Ligne.LE_LET);
    }

    if (GetAnalytique() && CompteAnalytiqueActif(l.CPT_CODE) && !l.ListeAnalytique && !NePasCalculerAna) {
        QString cle = CleRepartitionAutoCompte(l.CPT_CODE);
        if (cle.isEmpty() && SaisieAnaAuto) {
            CreerCleRepartitionDefaut();
            if (ListMsgGen)
                ListMsgGen->append(
                    QStringLiteral("Aucune clé de répartition automatique trouvé pour le compte '%1', "
                                   "utilisation de la clé par défaut '%2'")
                        .arg(l.CPT_CODE, CleRepartitionDefaut));
            cle = CleRepartitionDefaut;
        }
        if (!cle.isEmpty())
            RepartirLigneSelonCle(l.LE_CODE, cle);
        else if (AfficherSaisieAna) {
            if (const auto fenetre = CrochetsSaisieEcriture().SaisieAnalytique)
                // The window waits on the user: it opens once the line's transaction (the caller's,
                // when the line is written inside it) committed.
                bloc->ApresValidation([fenetre, leCode = l.LE_CODE] { fenetre(leCode); });
            else
                EcrireLigneErreur(
                    QStringLiteral("Saisie analytique non disponible : ligne %1 du compte %2 sans "
                                   "ventilation")
                        .arg(l.LE_CODE)
                        .arg(l.CPT_CODE));
        }
    }

    // The balance thread shares the base's connection: it must not write inside the transaction,
    // which ends before it (the accounts are marked before their balances are handed to it). Only
    // the transaction's owner may end it: inside a caller's, the balances are written here.
    const bool parLeFil = balanceThreadSecondaire_ && GetMAJBalance() && bloc->Proprietaire();
    const auto majBalance = [&](const QString& compte, Monnaie d, Monnaie c, double jour) {
        if (GetMAJBalance()) {
            compteEnMemoire(compte);
            compteRouteTouche(compte);
            if (parLeFil)
                MettreAJourBalanceCompte(compte, d, c, jour, ignorerBalanceWeb(), IgnorerRazVisasRevNp1);
            else {
                AttendreThreadBalance();
                Balance().MAJBalance(compte, d, c, jour, ignorerBalanceWeb(), IgnorerRazVisasRevNp1, true,
                                     razVisasRevCompte_);
            }
        } else
            Balance().GererDerevision(compte, d, c, jour, IgnorerRazVisasRevNp1);
    };
    // A changed line moves the balances from its account, amounts and date as the base held them.
    const auto balances = [&] {
        if (nouvelle)
            majBalance(l.CPT_CODE, debit, credit, date);
        else if (avant->Ligne.CPT_CODE != l.CPT_CODE || !(cotes(avant->Date) == cotes(date))) {
            majBalance(avant->Ligne.CPT_CODE, -avant->Debit, -avant->Credit, avant->Date);
            majBalance(l.CPT_CODE, debit, credit, date);
        } else if (debit != avant->Debit || credit != avant->Credit)
            majBalance(l.CPT_CODE, debit - avant->Debit, credit - avant->Credit, date);
    };
    if (parLeFil) {
        bloc->Valider();
        bloc.reset();
    }
    balances();
    if (bloc)
        bloc->Valider();
    Ligne = l;

    // The web copy follows the written line (with the account it needs) and its balances, after
    // them; a refusal leaves the entry behind there, the line standing here.
    if (route.Active() && EcrQuorelExiste())
        route.Web().Ajouter(RequetesLigneWeb(*ecrite, ecriture_.ECR_CODE, AnalytiqueActiveStockee()));
    route.Terminer();
    return eeOk;
}

TErreurEcriture TGenererEcriture::InsererEnregLigne(int Index, const TLigneEcriture& EnregLigne) {
    // The line's write and the shift of the following ones are one road.
    TRouteWeb route(*this,
                    QStringLiteral("Insertion d'une ligne dans l'écriture %1").arg(ecriture_.ECR_CODE));
    const TErreurEcriture r = AjouterEnregLigne(EnregLigne, Index);
    if (r != eeOk)
        return r;
    const TLigneEcriture& inseree = lignes_[size_t(Index)];
    if (!ExportIN()) {
        TTransactionMarquee bloc;
        route.MarquerAvecEcriture();
        ExecuterSQL(
            kDCompta,
            QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_ORDRE = LE_ORDRE + 1 WHERE ((ECR_CODE = %1) AND "
                           "(LE_ORDRE >= %2) AND (LE_CODE <> %3))")
                .arg(ecriture_.ECR_CODE)
                .arg(inseree.LE_ORDRE)
                .arg(inseree.LE_CODE));
        bloc.Valider();
        RafraichirTables({DataModuleBDDCompta().TableLIGNE_ECRITURE()});
        if (route.Active() && EcrQuorelExiste())
            route.Web().Ajouter(
                QStringLiteral("update ecriture inner join ligne_ecriture on ecriture.ecr_code = "
                               "ligne_ecriture.ecr_code set ligne_ecriture.le_ordre = le_ordre + 1 where "
                               "((ecr_code_mdb = %1) and (le_ordre >= %2) and (le_code_mdb <> %3))")
                    .arg(ecriture_.ECR_CODE)
                    .arg(inseree.LE_ORDRE)
                    .arg(inseree.LE_CODE));
    }
    for (size_t i = size_t(Index) + 1; i < lignes_.size(); ++i)
        ++lignes_[i].LE_ORDRE;
    route.Terminer();
    return eeOk;
}

TErreurEcriture TGenererEcriture::ModifierEnregLigne(int Index, const TLigneEcriture& EnregLigne) {
    const TLigneEcriture ancienne = LLignes(Index);
    TLigneEcriture l = EnregLigne;

    // Vouchers numbered with the journal the entry had before its last change take the current one.
    if (!jnlOrg_.isEmpty() && jnlOrg_ != ecriture_.JNL_CODE) {
        const auto prefixe = [&](const QString& journal) -> QString {
            return QString::asprintf("%02d", ecriture_.ECR_ANNEE % 100) +
                   QString::asprintf("%2.2d-%-4.4s-", int(ecriture_.ECR_MOIS), qUtf8Printable(journal));
        };
        const QString ancien = prefixe(jnlOrg_);
        if (l.LE_PIECE.contains(ancien)) {
            if (!messageRenumerotationAffiche_) {
                _MessageDlg(
                    QStringLiteral("Des numéros de pièces formatés avec l'ancien code de journal vont être "
                                   "modifiés"),
                    mtInformation, mbOK);
                messageRenumerotationAffiche_ = true;
            }
            l.LE_PIECE.replace(ancien, prefixe(ecriture_.JNL_CODE));
        }
    }
    if (Index == int(lignes_.size()) - 1)
        messageRenumerotationAffiche_ = false;

    // The line's write and its unlettering are one road.
    TRouteWeb route(
        *this, QStringLiteral("Ligne %1 de l'écriture %2").arg(ancienne.LE_CODE).arg(ecriture_.ECR_CODE));
    if (ExportIN()) {
        // Nothing stored: the rules go by the cached line.
        if (reglesModification(ancienne, l) && !(ancienne.LE_LET_PARTIEL && l.LE_LET.isEmpty()))
            SupprimerLettrage(ancienne.CPT_CODE, ancienne.LE_LET);
    } else if (const TErreurEcriture r = EnregistrerLigne(l, &ancienne); r != eeOk)
        return r;
    ModifierEnregLigneCache(Index, l);
    route.Terminer();
    return eeOk;
}

TErreurEcriture TGenererEcriture::ModifierLigne(int Index, quint8 LeJour, const QString& LePiece,
                                                const QString& LeLib, Monnaie LeDebOrg, Monnaie LeCreOrg,
                                                const QString& CptCode, const QString& TvaCode, Monnaie LeQte,
                                                const QString& UnCode, const QString& LeFacture,
                                                Monnaie LeQte2, const QString& UnCode2) {
    TLigneEcriture l = LLignes(Index);
    l.LE_JOUR = LeJour;
    l.LE_PIECE = LePiece;
    l.LE_FACTURE = LeFacture;
    l.LE_LIB = LeLib;
    l.LE_DEB_ORG = LeDebOrg;
    l.LE_CRE_ORG = LeCreOrg;
    l.CPT_CODE = CptCode;
    l.TVA_CODE = TvaCode;
    l.LE_QTE = LeQte;
    l.UN_CODE = UnCode;
    l.LE_QTE2 = LeQte2;
    l.UN_CODE2 = UnCode2;
    return ModifierEnregLigne(Index, l);
}

namespace {

template <class T>
TErreurEcriture modifierChamp(TGenererEcriture& Moteur, int Index, T TLigneStockee::*Champ, const T& Valeur) {
    TLigneEcriture l = Moteur.LLignes(Index);
    l.*Champ = Valeur;
    return Moteur.ModifierEnregLigne(Index, l);
}

} // namespace

TErreurEcriture TGenererEcriture::ModifierJourLigne(int Index, quint8 LeJour) {
    return modifierChamp(*this, Index, &TLigneEcriture::LE_JOUR, LeJour);
}
TErreurEcriture TGenererEcriture::ModifierPieceLigne(int Index, const QString& LePiece) {
    return modifierChamp(*this, Index, &TLigneEcriture::LE_PIECE, LePiece);
}
TErreurEcriture TGenererEcriture::ModifierFactureLigne(int Index, const QString& LeFacture) {
    return modifierChamp(*this, Index, &TLigneEcriture::LE_FACTURE, LeFacture);
}
TErreurEcriture TGenererEcriture::ModifierLibelleLigne(int Index, const QString& LeLibelle) {
    return modifierChamp(*this, Index, &TLigneEcriture::LE_LIB, LeLibelle);
}
TErreurEcriture TGenererEcriture::ModifierGedLigne(int Index, const QString& LeGed) {
    return modifierChamp(*this, Index, &TLigneEcriture::LE_GED, LeGed);
}
TErreurEcriture TGenererEcriture::ModifierReglementLigne(int Index, QChar LeRegl) {
    return modifierChamp(*this, Index, &TLigneEcriture::LE_REGL, LeRegl);
}

void TGenererEcriture::SupprimerEnregLigne(int NumLgn) {
    const TLigneEcriture l = LLignes(NumLgn);
    TRouteWeb route(
        *this,
        QStringLiteral("Suppression de la ligne %1 de l'écriture %2").arg(l.LE_CODE).arg(ecriture_.ECR_CODE));
    if (!ExportIN()) {
        // The balance thread shares the base's connection: it must not write inside the
        // transaction.
        AttendreThreadBalance();
        // The line's deletion, its balance, lettering and analytic rows in one local transaction
        // with a fresh mark of the entry.
        TTransactionMarquee bloc;
        route.MarquerAvecEcriture();
        // The line as the base holds it: a line another workstation deleted meanwhile (with its
        // entry) moves no balance again; its amounts leave the balance of its account at its date
        // in the entry's period there, and the lettering it holds there is undone.
        prendreEntete(EnteteStocke());
        const TLigneVerifiee stockee = VerifierLigneStockee(l.LE_CODE);
        const QString compte = stockee.Ligne.CPT_CODE;
        if (GetMAJBalance()) {
            compteEnMemoire(compte);
            compteRouteTouche(compte);
            Balance().MAJBalance(compte, -stockee.Debit, -stockee.Credit, stockee.Date, ignorerBalanceWeb(),
                                 IgnorerRazVisasRevNp1, true, razVisasRevCompte_);
        } else
            Balance().GererDerevision(compte, -stockee.Debit, -stockee.Credit, stockee.Date,
                                      IgnorerRazVisasRevNp1);
        if (!stockee.Ligne.LE_LET.isEmpty()) {
            if (stockee.Ligne.LE_LET_PARTIEL)
                TLettrage(compte, Monnaie(), 0, 0).DelettrerLignePartiel(l.LE_CODE);
            else
                SupprimerLettrage(compte, stockee.Ligne.LE_LET);
        }
        SupprimerAnalytiqueLigne(l.LE_CODE);
        PositionnerLigne(l.LE_CODE);
        lignesTable().Delete();
        bloc.Valider();
        if (route.Active() && !IgnorerSynchroMySQL())
            route.Web().Ajouter(RequetesSuppressionLigneWeb(l.LE_CODE));
    }
    retirerLigneCache(NumLgn);
    route.Terminer();
}

// ---- Counterpart and lettering

TErreurEcriture TGenererEcriture::Contrepartie(quint8 LeJour, const QString& LePiece,
                                               const QString& LeFacture, const QString& LeLib,
                                               Monnaie LeDebOrg, Monnaie LeCreOrg, const QString& CptCode1,
                                               const QString& CptCode2, const QString& CptTVA,
                                               const QString& TVACode, const QString& LePieceTVA,
                                               const QString& LeFactureTVA, const QString& LeLibTVA,
                                               Monnaie LeDebOrgTVA, Monnaie LeCreOrgTVA) {
    TErreurEcriture r =
        _AjouterLigne(LeJour, LePiece, LeFacture, LeLib, LeDebOrg, LeCreOrg, CptCode1, TVACode, 1.0, 0, u'R');
    if (r == eeOk && !CptTVA.isEmpty())
        r = _AjouterLigne(LeJour, LePieceTVA, LeFactureTVA, LeLibTVA, LeDebOrgTVA, LeCreOrgTVA, CptTVA,
                          QString(), 1.0, 0, u'R');
    if (r == eeOk)
        r = _AjouterLigne(LeJour, LePiece, LeFacture, LeLib, LeCreOrg + LeCreOrgTVA, LeDebOrg + LeDebOrgTVA,
                          CptCode2, QString(), 1.0, 0, u'R');
    return r;
}

void TGenererEcriture::SupprimerLettrage(const QString& CptCode, const QString& LeLet) {
    for (TLigneEcriture& l : lignes_)
        if (l.CPT_CODE == CptCode && l.LE_LET == LeLet)
            lettrageEffacer(l);
    if (ExportIN())
        return;
    TLettrage(CptCode, Monnaie(), 0, 0).DelettrerGroupe(LeLet, true);
    relireLignesCache(false);
}

void TGenererEcriture::SupprimerTousLesLettrages() {
    if (ExportIN()) {
        for (TLigneEcriture& l : lignes_) {
            if (l.LE_LET.isEmpty())
                continue;
            if (l.LE_LET_PARTIEL)
                lettrageEffacer(l);
            else
                SupprimerLettrage(l.CPT_CODE, l.LE_LET);
        }
        return;
    }
    // The lettering each line holds in the base, whatever the engine saw of it (another
    // workstation may have lettered or unlettered it since).
    QSet<QString> groupes;
    lettrageStocke(QStringLiteral("Délettrage"), [&](const TLigneEcriture& l, const TLigneStockee& Stockee) {
        if (Stockee.LE_LET.isEmpty())
            return;
        TLettrage lettrage(Stockee.CPT_CODE, Monnaie(), 0, 0);
        if (Stockee.LE_LET_PARTIEL)
            lettrage.DelettrerLignePartiel(l.LE_CODE);
        else if (const QString groupe = Stockee.CPT_CODE + u'|' + Stockee.LE_LET; !groupes.contains(groupe)) {
            groupes.insert(groupe);
            lettrage.DelettrerGroupe(Stockee.LE_LET, true);
        }
    });
}

void TGenererEcriture::lettrageStocke(
    const QString& Operation,
    const std::function<void(const TLigneEcriture&, const TLigneStockee&)>& ParLigne,
    const std::function<void()>& Ensuite) {
    TRouteWeb route(*this, QStringLiteral("%1 de l'écriture %2").arg(Operation).arg(ecriture_.ECR_CODE));
    AttendreThreadBalance();
    {
        TTransactionMarquee bloc;
        route.MarquerAvecEcriture();
        if (ParLigne) {
            auto q = RequeteVerrouillee(
                QStringLiteral("SELECT * FROM LIGNE_ECRITURE WHERE ECR_CODE = %1").arg(ecriture_.ECR_CODE));
            for (const TLigneEcriture& l : lignes_)
                if (q->Locate(QStringLiteral("LE_CODE"), QVariant(qlonglong(l.LE_CODE))))
                    ParLigne(l, LireLigneStockee(*q));
        }
        if (Ensuite)
            Ensuite();
        bloc.Valider();
    }
    relireLignesCache(false);
    route.Terminer();
}

QString TGenererEcriture::AjouterLettrage(const QString& Compte, const std::map<int, double>& ListeLeCode,
                                          const QString& CodeLettrage, bool LettragePartiel,
                                          const TLignesMontrees& Montrees) {
    TLettrage lettrage(Compte, Monnaie(), 0, 0);
    // What the person was shown: the caller's lines, and the engine's own as it holds them.
    TLignesMontrees montrees = Montrees;
    for (const TLigneEcriture& l : lignes_)
        if (ListeLeCode.count(l.LE_CODE))
            montrees.try_emplace(l.LE_CODE, LigneMontree(l));
    const auto lettrer = [&] {
        if (LettragePartiel)
            lettrage.LettrerLignesPartiel(ListeLeCode, CodeLettrage);
        else {
            TDictionnaireLeCodeDate liste = ListeLeCode;
            lettrage.LettrerLignes(liste, Monnaie(), montrees);
        }
    };
    if (ExportIN() || lignes_.empty()) {
        lettrer();
        return lettrage.DernierLettrage();
    }
    // A cached line whose lettering another workstation changed since the engine read it is not
    // lettered over (its group there would lose it), nor one whose account or amount it changed
    // (the caller matched the lines on what the engine showed): the lettering's own reads of the
    // request's lines, before the road starts and again inside its transaction, serve this check
    // too. Nor is any line of the request lettered that holds another group's code there, that is
    // on another account, or whose amounts no longer balance the group (TLettrage::VerifierDemande).
    lettrage.SetControleLigne(
        {QStringLiteral("LE_LET_PARTIEL"), QStringLiteral("LE_DEB_ORG"), QStringLiteral("LE_CRE_ORG"),
         QStringLiteral("LE_TAUX")},
        [this](TMemDataSet& Ligne) {
            const auto champ = [&Ligne](const char* Nom) { return Ligne.FieldByName(QLatin1String(Nom)); };
            const int leCode = champ("LE_CODE")->AsInteger();
            for (const TLigneEcriture& l : lignes_)
                if (l.LE_CODE == leCode && (champ("LE_LET")->AsString() != l.LE_LET ||
                                            champ("LE_LET_PARTIEL")->AsBoolean() != l.LE_LET_PARTIEL ||
                                            champ("CPT_CODE")->AsString() != l.CPT_CODE ||
                                            champ("LE_DEB_ORG")->AsCurrency() != l.LE_DEB_ORG ||
                                            champ("LE_CRE_ORG")->AsCurrency() != l.LE_CRE_ORG ||
                                            champ("LE_TAUX")->AsFloat() != l.LE_TAUX))
                    RefuserEcritureModifiee(ecriture_.ECR_CODE);
        });
    lettrage.VerifierDemande(ListeLeCode, LettragePartiel, CodeLettrage, Monnaie(), montrees);
    lettrageStocke(QStringLiteral("Lettrage"), nullptr, lettrer);
    return lettrage.DernierLettrage();
}
