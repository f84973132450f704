// Saving an entry (Valider: collaborator stamp, line order, conversion difference), the web state
// of the entry and the statements that repeat its writes on the dossier's web base, and the copy
// of a whole entry to the web base.
#include "accounting/entries/U_GenEcr.h"
#include "accounting/entries/U_GenEcrRouteWeb.h"
#include "accounting/entries/U_ListesEcriture.h"
#include "data/U_NomsBases.h"

#include "accounting/accounts/U_Analytique.h"
#include "accounting/accounts/U_EditCompteRegles.h"
#include "accounting/accounts/U_SauvegardeCompte.h"
#include "accounting/copieweb/U_EcrituresWeb.h"
#include "accounting/copieweb/U_EnvoiWeb.h"
#include "accounting/copieweb/U_MarquesWeb.h"
#include "accounting/copieweb/U_NiveauComptesWeb.h"
#include "accounting/copieweb/U_NiveauEcrituresWeb.h"
#include "accounting/copieweb/U_RattrapageWeb.h"
#include "accounting/entries/U_ThreadBalanceCpt.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/texte/U_Conteneurs.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/DateJour.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"

#include <QtCore/QDate>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <map>

namespace {

[[noreturn]] void copieImpossible(const QString& raison) {
    throw EGestion(QStringLiteral("Copie d'écriture impossible. %1").arg(raison));
}

} // namespace

// ---- Web state

QString DateSerialSQL(double Date) {
    const QDate d = Date == 0 ? DateOrigineJours() : JourEnDate(Date);
    return QStringLiteral("DATESERIAL(%1, %2, %3)")
        .arg(QString::number(d.year()), QString::number(d.month()), QString::number(d.day()));
}

int CodeEcritureWeb(int EcrCode) {
    if (EcrCode <= 0 || !RepliquerSurBaseWeb())
        return 0;
    return std::max(0, LireValeurChampEntierDAL(BaseWebDossierConnectee(), QStringLiteral("ECRITURE"),
                                                QStringLiteral("ECR_CODE_MDB"), EcrCode,
                                                QStringLiteral("ECR_CODE")));
}

bool SuppressionEcritureWebDemandee(int EcrCode) {
    if (EcrCode <= 0 || !RepliquerSurBaseWeb())
        return false;
    return NbEnregRequeteDAL(BaseWebDossierConnectee(),
                             QStringLiteral("select se_code from synchro_enreg where (se_fonc_code = 'CCOR') "
                                            "and (se_commentaire = '%1')")
                                 .arg(EcrCode)) > 0;
}

void TGenererEcriture::calculerEtatWeb() {
    // A catch-up of the web copy since the state was read may have changed it.
    const int generation = GenerationRattrapageWeb();
    if (generationEtatWeb_ != generation)
        ecrQuorelExisteConnu_ = ecrQuorelSupprimeConnu_ = false;
    if (ecrQuorelExisteConnu_ && ecrQuorelSupprimeConnu_)
        return;
    bool existe = false, supprime = false;
    if (!ExportIN()) {
        if (const int code = CodeEcritureWeb(ecriture_.ECR_CODE); code > 0) {
            existe = true;
            ecriture_.ECR_CODE_MYSQL = code;
        } else
            supprime = SuppressionEcritureWebDemandee(ecriture_.ECR_CODE);
    }
    if (!ecrQuorelExisteConnu_)
        ecrQuorelExiste_ = existe;
    if (!ecrQuorelSupprimeConnu_)
        ecrQuorelSupprime_ = supprime;
    ecrQuorelExisteConnu_ = ecrQuorelSupprimeConnu_ = true;
    generationEtatWeb_ = generation;
}

bool TGenererEcriture::EcrQuorelExiste() {
    calculerEtatWeb();
    return ecrQuorelExiste_;
}

void TGenererEcriture::SetEcrQuorelExiste(bool Valeur) {
    if (generationEtatWeb_ != GenerationRattrapageWeb())
        ecrQuorelSupprimeConnu_ = false;
    ecrQuorelExiste_ = Valeur;
    ecrQuorelExisteConnu_ = true;
    generationEtatWeb_ = GenerationRattrapageWeb();
}

bool TGenererEcriture::EcrQuorelSupprime() {
    calculerEtatWeb();
    return ecrQuorelSupprime_;
}

void TGenererEcriture::SetEcrQuorelSupprime(bool Valeur) {
    if (generationEtatWeb_ != GenerationRattrapageWeb())
        ecrQuorelExisteConnu_ = false;
    ecrQuorelSupprime_ = Valeur;
    ecrQuorelSupprimeConnu_ = true;
    generationEtatWeb_ = GenerationRattrapageWeb();
}

bool TGenererEcriture::IgnorerSynchroMySQL() {
    return EcrQuorelSupprime() || !EcrQuorelExiste();
}

// ---- Roads

TGenererEcriture::TEtatWebRoute TGenererEcriture::preparerWebRoute() {
    if (ExportIN() || !RepliquerSurBaseWeb())
        return TEtatWebRoute::Aucun;
    // A new entry has no web state to read.
    if (ecriture_.ECR_CODE <= 0)
        return TEtatWebRoute::Connu;
    calculerEtatWeb();
    return TEtatWebRoute::Connu;
}

bool TGenererEcriture::ignorerBalanceWeb() {
    return !route_ || !route_->Active() || IgnorerSynchroMySQL();
}

void TGenererEcriture::compteRouteTouche(const QString& Compte) {
    if (route_)
        route_->CompteTouche(Compte);
}

TGenererEcriture::TRouteWeb::TRouteWeb(TGenererEcriture& Moteur, const QString& Operation, bool FinSaisie)
    : web_(Operation), moteur_(Moteur), englobante_(Moteur.route_), exceptions_(std::uncaught_exceptions()) {
    if (englobante_) {
        // Inside another road of the engine, which levels the entry.
        if (FinSaisie)
            moteur_.ecrSaisie_ = 0;
        etat_ = englobante_->etat_;
        EcritureConnue();
        return;
    }
    // Read before the road's local writes: none waits on the web copy. A web copy that cannot
    // answer leaves the state unknown; the road's writes go on.
    try {
        etat_ = moteur_.preparerWebRoute();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        etat_ = TEtatWebRoute::Inconnu;
        erreur_ = MessageException(e);
    }
    moteur_.route_ = this;
    // A new entry being built: each road of its lines sends its own statements and leaves the
    // entry's levelling (all its lines) to the save, which levels it once. The entry stays marked
    // from one road to the next, each marking it again over the mark the previous one left.
    if (etat_ != TEtatWebRoute::Aucun && moteur_.ecrSaisie_ > 0 &&
        moteur_.ecrSaisie_ == moteur_.ecriture_.ECR_CODE) {
        laisse_ = !FinSaisie;
        web_.Poursuivre({TGenreRetardWeb::Ecriture, QString::number(moteur_.ecrSaisie_), QString(),
                         moteur_.marqueSaisie_},
                        laisse_);
    }
    if (FinSaisie)
        moteur_.ecrSaisie_ = 0;
    // The entry is marked behind before anything is written: a process that ends before the web
    // copy took the road's statements leaves it marked.
    EcritureConnue();
}

void TGenererEcriture::TRouteWeb::garderMarqueLaissee() {
    if (!laisse_)
        return;
    laisse_ = false;
    moteur_.marqueSaisie_.clear();
    for (const TRetardWeb& r : web_.Laisses())
        if (r.Genre == TGenreRetardWeb::Ecriture && r.Cle == QString::number(moteur_.ecrSaisie_))
            moteur_.marqueSaisie_ = r.Marque;
}

void TGenererEcriture::TRouteWeb::EcritureConnue() {
    if (etat_ != TEtatWebRoute::Aucun)
        web_.NoterEcriture(moteur_.ecriture_.ECR_CODE);
}

void TGenererEcriture::TRouteWeb::MarquerAvecEcriture() {
    if (etat_ != TEtatWebRoute::Aucun && moteur_.ecriture_.ECR_CODE > 0)
        web_.Remarquer(TGenreRetardWeb::Ecriture, QString::number(moteur_.ecriture_.ECR_CODE));
}

TGenererEcriture::TRouteWeb::~TRouteWeb() {
    if (moteur_.route_ == this)
        moteur_.route_ = nullptr;
    // A road left by an exception: what it may have written locally is kept behind (its
    // collection keeps it when it goes).
    if (std::uncaught_exceptions() > exceptions_ && etat_ != TEtatWebRoute::Aucun && !englobante_) {
        web_.NoterEcriture(moteur_.ecriture_.ECR_CODE);
        for (const QString& c : comptes_)
            web_.NoterCompte(c);
    } else if (etat_ != TEtatWebRoute::Aucun && !englobante_) {
        // Left without a write (a refused check): nothing to send.
        web_.Abandonner();
        garderMarqueLaissee();
    }
}

void TGenererEcriture::TRouteWeb::CompteTouche(const QString& Compte) {
    if (englobante_)
        englobante_->CompteTouche(Compte);
    else if (etat_ != TEtatWebRoute::Aucun) {
        comptes_.insert(Compte.trimmed());
        web_.NoterCompte(Compte);
    }
}

bool TGenererEcriture::TRouteWeb::Terminer() {
    if (englobante_) {
        web_.Envoyer(); // handed to the outer road
        return true;
    }
    if (moteur_.route_ == this)
        moteur_.route_ = nullptr;
    if (etat_ == TEtatWebRoute::Aucun) {
        web_.Abandonner();
        return true;
    }
    web_.NoterEcriture(moteur_.ecriture_.ECR_CODE);
    for (const QString& c : std::exchange(comptes_, {}))
        web_.NoterCompte(c);
    if (etat_ == TEtatWebRoute::Inconnu) {
        etat_ = TEtatWebRoute::Aucun;
        web_.Echouer(EGestion(erreur_));
        garderMarqueLaissee();
        return false;
    }
    etat_ = TEtatWebRoute::Aucun;
    const bool envoye = web_.Envoyer();
    garderMarqueLaissee();
    return envoye;
}

// ---- The engine's rows for the web copy's statements

TEnteteWeb EnteteWeb(const TEcriture& e) {
    TEnteteWeb w;
    w.ECR_CODE = e.ECR_CODE;
    w.ECR_ANNEE = e.ECR_ANNEE;
    w.ECR_MOIS = e.ECR_MOIS;
    w.ECR_MON = e.ECR_MON;
    w.ECR_EXT = e.ECR_EXT;
    w.ECR_REF = e.ECR_REF;
    w.JNL_CODE = e.JNL_CODE;
    w.ECR_GED = e.ECR_GED;
    w.ECR_QUOREL = e.ECR_QUOREL;
    return w;
}

// ---- Saving

QString TGenererEcriture::ClassementEcriture() {
    // Key: day on 2 digits, order on 6, then the code's text; compared as text, so lines of the
    // same day and order follow the text of their codes.
    std::map<QString, size_t> ordre;
    for (size_t i = 0; i < lignes_.size(); ++i) {
        const TLigneEcriture& l = lignes_[i];
        ordre.emplace(QString::asprintf("%.*d", 2, int(l.LE_JOUR)) +
                          QString::asprintf("%.*d", 6, l.LE_ORDRE) + QString::number(l.LE_CODE),
                      i);
    }
    const bool web = RepliquerSurBaseWeb();
    TStringListJoignable ordresWeb;
    int k = 0;
    for (const auto& [cle, index] : ordre) {
        TLigneEcriture& l = lignes_[index];
        if (l.LE_ORDRE != k) {
            ExecuterSQL(kDCompta, QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_ORDRE = %1 WHERE LE_CODE = %2")
                                      .arg(k)
                                      .arg(l.LE_CODE));
            l.LE_ORDRE = k;
        }
        // Every line's order goes to the web base, so that a save after a failed send there puts
        // the whole order right (the web rows then take the values they have here).
        if (web)
            ordresWeb << QStringLiteral("select %1 as LE_CODE, %2 as LE_ORDRE").arg(l.LE_CODE).arg(k);
        ++k;
    }
    if (ordresWeb.isEmpty())
        return QString();
    return QStringLiteral(
               "update LIGNE_ECRITURE LE set LE.LE_ORDRE = coalesce((  select LE_ORDRE   from (%1) "
               "LignesComptaVantor   where LE.LE_CODE_MDB = LignesComptaVantor.LE_CODE), LE.LE_ORDRE) where "
               "LE.ECR_CODE = (select ECR_CODE from ECRITURE where ECR_CODE_MDB = %2)")
        .arg(ordresWeb.Joindre(QStringLiteral(" union all ")))
        .arg(ecriture_.ECR_CODE);
}

void TGenererEcriture::GererEcartConversion() {
    ligneEcartConv_ = TLigneEcartConv();
    if (ecriture_.ECR_MON == MonnaieDossierCourant())
        return;
    PositionnerEcriture();
    Monnaie ecart;
    {
        auto q = CreerObjetRequete(kDCompta,
                                   QStringLiteral("SELECT LE_DEB_PIV, LE_CRE_PIV FROM LIGNE_ECRITURE WHERE "
                                                  "ECR_CODE = %1")
                                       .arg(ecriture_.ECR_CODE));
        for (q->First(); !q->Eof(); q->Next())
            ecart += q->FieldByName(QStringLiteral("LE_DEB_PIV"))->AsCurrency() -
                     q->FieldByName(QStringLiteral("LE_CRE_PIV"))->AsCurrency();
    }
    if (ecart == Monnaie())
        return;
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    const bool auCredit = ecart > Monnaie();
    const Monnaie debit = auCredit ? Monnaie() : -ecart, credit = auCredit ? ecart : Monnaie();
    QString compte;
    TZuvTable* parametrage = m.TablePARAMETRAGE();
    if (parametrage && parametrage->Active() && !parametrage->IsEmpty())
        if (TField* f = parametrage->FindField(auCredit ? QStringLiteral("PAR_CPT_EURO_CRE")
                                                        : QStringLiteral("PAR_CPT_EURO_DEB")))
            compte = AjouterZerosCompte(f->AsString().trimmed());
    if (!compte.isEmpty())
        CreerCompteLigne(compte, QStringLiteral("Ecart de conversion"));
    TZuvTable* comptes = m.TableCOMPTE();
    if (compte.isEmpty() || !comptes->FindKey({QVariant(compte)}, false))
        throw EGestion(QStringLiteral("Compte non renseigné !"));
    const QString libelle = comptes->FieldByName(QStringLiteral("CPT_LIB"))->AsString();
    const int jour = lignes_.empty() ? 1 : lignes_.back().LE_JOUR;
    const int ordre = lignes_.empty() ? 0 : lignes_.back().LE_ORDRE + 1;

    PositionnerEcriture();
    // The line and its balance in one local transaction with a fresh mark of the entry, written only
    // while the entry stands in the dossier base (the balance thread, which shares the base's
    // connection, done first).
    AttendreThreadBalance();
    TTransactionMarquee bloc;
    if (route_)
        route_->MarquerAvecEcriture();
    prendreEntete(EnteteStocke());
    TZuvTable& t = *m.TableLIGNE_ECRITURE();
    t.RecordCount(); // a deferred read is made before the row is appended
    AjouterEnreg(t, -1);
    const auto champ = [&](const char* nom) { return t.FieldByName(QString::fromLatin1(nom)); };
    champ("LE_JOUR")->SetAsInteger(jour);
    champ("LE_ORDRE")->SetAsInteger(ordre);
    champ("LE_LIB")->SetAsString(libelle);
    champ("CPT_CODE")->SetAsString(compte);
    champ("LE_DEB_PIV")->SetAsCurrency(debit);
    champ("LE_CRE_PIV")->SetAsCurrency(credit);
    champ("LE_CONV")->SetAsBoolean(true);
    champ("LE_TAUX")->SetAsFloat(1.0);
    champ("LE_DATE_TVA")->SetAsDateTime(0);
    champ("ECR_CODE")->SetAsInteger(ecriture_.ECR_CODE);
    t.Post();
    const int leCode = champ("LE_CODE")->AsInteger();

    const double dateLigne = DateDansPeriode(ecriture_.ECR_ANNEE, ecriture_.ECR_MOIS, jour);
    if (GetMAJBalance()) {
        compteRouteTouche(compte);
        // The web balance follows whatever the entry's web state, once the web state is known.
        Balance().MAJBalance(compte, debit, credit, dateLigne, !route_ || !route_->Active(),
                             IgnorerRazVisasRevNp1, true, true);
    } else
        Balance().GererDerevision(compte, debit, credit, dateLigne, IgnorerRazVisasRevNp1);
    bloc.Valider();
    ligneEcartConv_ = {leCode, ordre, quint8(jour), compte, libelle, debit, credit};
    // The web copy holds the entry whole: the conversion line goes there with the save.
    if (route_ && route_->Active() && EcrQuorelExiste())
        route_->Web().Ajouter(RequetesLigneStockeeWeb(leCode, ecriture_.ECR_CODE, AnalytiqueActiveStockee()));
}

TErreurEcriture TGenererEcriture::Valider(bool MajAutoCollaborateur) {
    // The checks go by the entry as the dossier base holds it: another workstation may have
    // changed its journal, or its lines (their amounts, added or removed ones), since this engine
    // read it (a change here wrote only the columns it made).
    if (!ExportIN() && ecriture_.ECR_CODE > 0) {
        prendreEntete(EnteteStocke());
        relireLignesCache(true);
    }
    const TErreurEcriture r = ControlerEcriture();
    if (r != eeOk)
        return r;
    if (ExportIN()) {
        ExporterIN();
        return r;
    }
    QString ordreWeb;
    {
        TRouteWeb route(*this, QStringLiteral("Enregistrement de l'écriture %1").arg(ecriture_.ECR_CODE),
                        true);
        // The balance thread shares the base's connection: it must not write inside the transaction.
        AttendreThreadBalance();
        {
            // One transaction with a fresh mark of the entry, or the caller's when it has one open
            // (an entry booked with the lettering it serves).
            TTransactionMarquee bloc;
            route.MarquerAvecEcriture();
            // An entry another workstation deleted meanwhile is not saved; the conversion line
            // is dated in the period the base holds.
            prendreEntete(EnteteStocke());
            if (MajAutoCollaborateur) {
                PositionnerEcriture();
                TZuvTable& t = *DataModuleBDDCompta().TableECRITURE();
                const QString collaborateur = CodeCollaborateurCourant();
                const double jour = JourAujourdhui();
                if (t.FieldByName(QStringLiteral("ECR_COL_SAI"))->AsString() != collaborateur ||
                    std::floor(t.FieldByName(QStringLiteral("ECR_DATE_SAI"))->AsDateTime()) != jour) {
                    t.Edit();
                    t.FieldByName(QStringLiteral("ECR_COL_SAI"))->SetAsString(collaborateur);
                    t.FieldByName(QStringLiteral("ECR_DATE_SAI"))->SetAsDateTime(jour);
                    t.Post();
                }
            }
            ordreWeb = ClassementEcriture();
            bloc.Valider();
        }
        RafraichirTables({DataModuleBDDCompta().TableLIGNE_ECRITURE()});
        GererEcartConversion();
        if (surAvantValiderEcriture_) {
            PositionnerEcriture();
            surAvantValiderEcriture_(*this);
        }
        // The web copy takes the lines' new order with the save's road (followed by the entry's
        // levelling).
        if (route.Active())
            route.Web().Ajouter(ordreWeb);
        route.Terminer();
    }
    if (lignes_.size() < 2)
        throw EGestion(QStringLiteral("L'écriture doit être composée d'au moins deux lignes !"));
    derNumEcrValidee_ = ecriture_.ECR_CODE;
    return eeOk;
}

// ---- Copy of the loaded entry to the web base

void TGenererEcriture::CopierDansQuorel() {
    if (!RepliquerSurBaseWeb())
        copieImpossible(
            QStringLiteral("Pas de connexion au dossier i-Ordane Vantor ou Dossier publié avec une date "
                           "arrêtée (mode photo) !"));
    if (ecriture_.ECR_CODE < 1)
        copieImpossible(QStringLiteral("Ecriture non chargée !"));
    // The entry as the dossier base holds it now: another workstation may have changed it since
    // the load.
    prendreEntete(EnteteStocke());
    if (EnregExisteNumDAL(BaseWebDossierConnectee(), QStringLiteral("ECRITURE"),
                          QStringLiteral("ECR_CODE_MDB"), ecriture_.ECR_CODE) ||
        EcrQuorelExiste())
        copieImpossible(QStringLiteral("Ecriture déjà présente dans Quorel !"));
    if (!EnregExisteDAL(BaseWebDossierConnectee(), QStringLiteral("JOURNAL"), QStringLiteral("JNL_CODE"),
                        ecriture_.JNL_CODE))
        copieImpossible(QStringLiteral("Journal Quorel introuvable !"));

    // The entry goes to the web copy as one transaction (the accounts it lacks, header, lines with
    // their analytic rows, balances, task): refused, the web copy holds nothing of it and the
    // caller's web journal row stays for the next run. The web rows find the web header by the
    // local code it carries.
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    const QString ecrWeb = EcritureWebParCle(ecriture_.ECR_CODE);
    TEcrituresWeb web(QStringLiteral("Copie de l'écriture %1").arg(ecriture_.ECR_CODE));
    TZuvTable& comptes = *m.TableCOMPTE();
    auto lignes = CreerObjetRequete(
        kDCompta, QStringLiteral("SELECT * FROM LIGNE_ECRITURE WHERE ECR_CODE = %1 ORDER BY LE_ORDRE")
                      .arg(ecriture_.ECR_CODE));
    const auto compteLigne = [&lignes] {
        return lignes->FieldByName(QStringLiteral("CPT_CODE"))->AsString();
    };
    for (lignes->First(); !lignes->Eof(); lignes->Next())
        if (comptes.Locate(QStringLiteral("CPT_CODE"), compteLigne()))
            web.Ajouter(RequeteAjoutCompteWeb(comptes, compteLigne()));
    web.Ajouter(InsererEcritureWeb(EnteteWeb(ecriture_), true, true));
    bool lettrageRetire = false;
    for (lignes->First(); !lignes->Eof(); lignes->Next()) {
        const QString compte = compteLigne();
        const int leCode = lignes->FieldByName(QStringLiteral("LE_CODE"))->AsInteger();
        lettrageRetire =
            lettrageRetire || !lignes->FieldByName(QStringLiteral("LE_LET"))->AsString().isEmpty();
        // Without its lettering, its pivot amounts those of the entry's currency.
        web.Ajouter(InsererLigneWeb(*lignes, ecriture_.ECR_CODE));
        web.Ajouter(
            QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LET = '', LE_DEB_PIV = LE_DEB_ORG, LE_CRE_PIV = "
                           "LE_CRE_ORG WHERE (LE_CODE_MDB = %1)")
                .arg(leCode));
        if (CompteAnalytiqueActif(compte))
            web.Ajouter(RequetesAnalytiqueWeb(leCode));
        // The web balance takes the dossier's totals of the account, which hold the line.
        if (m.ParQuorel()) {
            const QChar categorie = EstCompteTiers(compte) ? compte.at(0) : QChar(u'G');
            web.Ajouter(m.RequetesBalanceMySQL(compte, m.TrouverCycle(compte), categorie));
        }
    }

    const QString sujet = QStringLiteral("Annulation de suppression.");
    QString note = QStringLiteral("La suppression de cette écriture Quorel a été refusée par le cabinet.");
    if (lettrageRetire)
        note += QStringLiteral(" Veuillez vérifier le lettrage.");
    const QDate jour = QDate::currentDate();
    // The task is written here first, its web entry code set once the web copy holds the entry.
    // Its code is the counter the insert returns (never the largest code, which another
    // workstation's task could be).
    const qint64 taCode = ExecuterSQLInsert(
        kDCompta,
        QStringLiteral(
            "INSERT INTO TACHE (TA_DATE_CREATION, TA_SUJET, TA_NOTE, TA_TERMINE, TA_AVANCEMENT, "
            "TA_CATEGORIE, ECR_CODE) VALUES(DATESERIAL(%1, %2, %3), %4, %5, FALSE, 0, \"Client\", 0)")
            .arg(QString::number(jour.year()), QString::number(jour.month()), QString::number(jour.day()),
                 LitteralTexteJet(sujet), LitteralTexteJet(note)),
        true, QStringLiteral("TA_CODE"));
    web.Ajouter(
        QStringLiteral(
            "INSERT INTO TACHE (TA_CODE, TA_DATE_CREATION, TA_SUJET, TA_NOTE, TA_TERMINE, TA_AVANCEMENT, "
            "TA_CATEGORIE, ECR_CODE) SELECT %1, %2, %3, %4, 0, 0, \"Client\", %5 FROM DUAL")
            .arg(QString::number(taCode), FormaterDateMySQL(jour), TexteWeb(sujet), TexteWeb(note), ecrWeb));
    if (!web.Envoyer()) {
        // The task would tell of a copy that did not happen, and the next run writes its own.
        try {
            ExecuterSQL(kDCompta,
                        QStringLiteral("DELETE FROM TACHE WHERE TA_CODE = %1").arg(QString::number(taCode)));
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            EcrireLigneErreur(
                QStringLiteral("Copie de l'écriture %1 : tâche %2 non retirée : %3")
                    .arg(QString::number(ecriture_.ECR_CODE), QString::number(taCode), MessageException(e)));
        }
        Abort();
    }
    SetEcrQuorelExiste(true);
    // The task takes the web entry's code, read once the copy is there (a read that fails leaves
    // it without: logged).
    try {
        const int code =
            std::max(0, LireValeurChampEntierDAL(BaseWebDossierConnectee(), QStringLiteral("ECRITURE"),
                                                 QStringLiteral("ECR_CODE_MDB"), ecriture_.ECR_CODE,
                                                 QStringLiteral("ECR_CODE")));
        ecriture_.ECR_CODE_MYSQL = code;
        ExecuterSQL(kDCompta, QStringLiteral("UPDATE TACHE SET ECR_CODE = %1 WHERE TA_CODE = %2")
                                  .arg(QString::number(code), QString::number(taCode)));
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        JournaliserEchecLocal(
            QStringLiteral("Copie de l'écriture %1, tâche %2").arg(ecriture_.ECR_CODE).arg(taCode), e);
    }
}
