/*
 * Takes the bank lines assigned on the web into the dossier's ZUV_BANQUE_LIGNE, splitting an
 * amount into net and VAT where the accounts allow it. Executer lists the announced batches and
 * opens the progress window, which calls Recuperer back. For each batch TraiterReleve,
 * AppliquerLigne, Ventiler and Ecrire only read and collect: SQL texts in FListeRequetes, web
 * deletions in the TEcrituresWeb of the run. Recuperer then runs the local statements in one
 * transaction, refreshes the progress of the batches and sends the web deletions last, so that a
 * batch leaves the web copy only once its lines are stored. The rows to apply are read from
 * TMP_RECUP_ZUV_BANQUE, which must be filled before the run.
 */
#include "accounting/entries/web/U_RecupCptZuvBanque.h"

#include "accounting/accounts/U_UtilsTVA.h"
#include "accounting/copieweb/U_EcrituresWeb.h"
#include "accounting/copieweb/U_EnvoiWeb.h"
#include "accounting/copieweb/U_MarquesWeb.h"
#include "accounting/copieweb/U_RattrapageWeb.h"
#include "accounting/entries/U_GenEcr.h" // DateSerialSQL
#include "accounting/entries/web/F_DoubleBarreProgression.h"
#include "accounting/entries/web/U_RecupEcrWeb.h"
#include "data/U_BlocImmediat.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/miseajour/U_InitBDD.h"
#include "foundation/fenetres/F_IntErreurs.h"
#include "foundation/monnaie/U_UtilsDiversFormat.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "foundation/texte/U_UtilsGestionGeneral.h"
#include "foundation/texte/U_ZuvType.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"

#include <QtCore/QHash>
#include <QtCore/QPair>
#include <QtCore/QScopeGuard>
#include <QtWidgets/QListWidget>
#include <algorithm>

namespace {
const QString kOperation = QStringLiteral("Intégration des relevés bancaires");
// An account with this VAT code is left unsplit without a word, whereas an empty code is reported.
const QString kNonAffecte = QStringLiteral("NON_AFFECTE");
// Stands in for a missing note on an assigned line. TexteModificationZuvBanqueLigne and PorteDeja
// must substitute it in the same way, or a line already written would no longer be recognised.
const QString kLigneVentilee = QStringLiteral("Ligne ventilée");

// A VAT account the split may use: given, and not the "no VAT" mark.
bool compteTVAUtilisable(const QString& compte) {
    return !compte.isEmpty() && compte != u"ONI";
}

// The balance shown is debit minus credit, so a credit of 120 is passed as -120.
QString texteCompteTVAVide(const QString& codeTVA, const TEnregZuvBanqueLigne& e) {
    return Formater(
        QStringLiteral("Le compte de TVA pour le code \"%s\" n'est pas renseigné. Impossible de ventiler "
                       "automatiquement la ligne \"%s\" (solde: %m) avec le compte \"%s\"."),
        {codeTVA, e.Libelle, e.Debit - e.Credit, e.Compte});
}

QString texteSansCodeTVA(const TEnregZuvBanqueLigne& e) {
    return Formater(
        QStringLiteral("Le compte \"%s\" pour la ligne \"%s\" avec un solde de %m n'a pas de code de TVA "
                       "associé."),
        {e.Compte, e.Libelle, e.Debit - e.Credit});
}

// The VAT code of an account of the local chart; empty for an unknown account.
QString codeTVACompte(const QString& compte) {
    // An empty result does not pass silently: VentilerTVA reports the line as having no VAT code
    // and writes it unsplit.
    TZuvTable* comptes = DataModuleBDDCompta().TableCOMPTE();
    if (!comptes->FindKey({QVariant(compte)}, false))
        return QString();
    const TField* code = comptes->FindField(QStringLiteral("TVA_CODE"));
    return code ? code->AsString() : QString();
}

// Gives LireInfosCodeTVA the shape of a TLecteurInfosTVA, so that VentilerTVA receives its reader
// as a parameter and touches no table itself.
TInfosCodeTVA lireInfosCodeTVA(const QString& code, double date) {
    TInfosCodeTVA infos;
    LireInfosCodeTVA(code, infos.CompteDeductible, infos.CompteCollectee, infos.Taux, date);
    return infos;
}

} // namespace

// ---- Rules

TVentilationTVA VentilerMontantTVA(Monnaie Montant, Monnaie Taux) {
    // The tax is what remains after rounding the net amount, not a second rounded product, so net
    // plus tax always gives back the amount. With rounding to the cent, 100.00 at 20 gives 83.33
    // net and 16.67 tax.
    TVentilationTVA v;
    v.HT = ArrondirMontant(Montant.versDouble() / (1.0 + Taux.versDouble() / 100.0));
    v.TVA = Montant - v.HT;
    return v;
}

// Decides for all the rows of one bank line together. A single account is judged on its own; among
// several, one account starting with 445 refuses the split, because the tax already has a row of
// its own, and otherwise one fixed-asset, expense or income account is enough. An empty list gives
// false.
bool VentilationTVAAutorisee(const QStringList& Comptes) {
    if (Comptes.size() == 1)
        return EstCompteImmoChargeProduit(Comptes.first());
    bool chargeProduit = false;
    for (const QString& c : Comptes) {
        if (c.size() > 2 && c.startsWith(u"445"))
            return false;
        chargeProduit = chargeProduit || EstCompteImmoChargeProduit(c);
    }
    return chargeProduit;
}

// Computes the writes for one row without running any. The result holds either the row unsplit, or
// the net row followed by its tax row. Enreg is changed on the way: its nature when unsplit, its
// order when a tax row takes the next number, and callers rely on that order to go on numbering.
TResultatVentilation VentilerTVA(TEnregZuvBanqueLigne& Enreg, bool Insertion, const QString& CodeTVA,
                                 const TLecteurInfosTVA& Lire) {
    TResultatVentilation r;
    // The unsplit outcome: the row keeps its full amounts and gets nature A when added, O when an
    // existing line is updated.
    const auto nonVentile = [&] {
        Enreg.Nature = Insertion ? u'A' : u'O';
        r.Ecritures.append({Enreg, Insertion});
    };
    const QString& compte = Enreg.Compte;
    // Three ways out before any VAT lookup: an account of at most one character, an empty code,
    // and the unassigned mark. Only the empty code leaves an error text.
    if (compte.size() <= 1 || CodeTVA.isEmpty() || CodeTVA == kNonAffecte) {
        if (CodeTVA.isEmpty())
            r.Erreur = texteSansCodeTVA(Enreg);
        nonVentile();
        return r;
    }
    const TInfosCodeTVA infos = Lire(CodeTVA, Enreg.DateM);
    // Debit side: deductible VAT, credit side: collected VAT, unless the account's class decides.
    QString compteDebit = infos.CompteDeductible, compteCredit = infos.CompteCollectee;
    // The class of the account outweighs the side: a debit on a class 7 account, such as a
    // customer refund, still goes to collected VAT, and a credit on class 6 or 2 to deductible
    // VAT. Other classes keep the choice by side.
    if (compte.startsWith(u'7'))
        compteDebit = compteCredit = infos.CompteCollectee;
    else if (compte.startsWith(u'6') || compte.startsWith(u'2'))
        compteDebit = compteCredit = infos.CompteDeductible;
    const Monnaie zero;
    const bool aDebit = Enreg.Debit != zero, aCredit = Enreg.Credit != zero;
    if ((aDebit && compteTVAUtilisable(compteDebit)) || (aCredit && compteTVAUtilisable(compteCredit))) {
        const Monnaie montant = aDebit ? Enreg.Debit : Enreg.Credit;
        const QString compteTVA = aDebit ? compteDebit : compteCredit;
        // Reached only when both amounts are non-zero: the credit side let the test above pass,
        // but the debit side, which takes precedence, has no account.
        if (compteTVA.isEmpty()) {
            r.Erreur = texteCompteTVAVide(CodeTVA, Enreg);
            nonVentile();
            return r;
        }
        const TVentilationTVA v = VentilerMontantTVA(montant, infos.Taux);
        // The net row keeps the account of the line and carries the amount without tax in the M
        // fields. A debit of 120 at 20 gives DebitM 100 here and DebitM 20 on the tax row.
        TEnregZuvBanqueLigne net = Enreg;
        net.Nature = Insertion ? u'A' : u'M';
        // An added row has no bank amount of its own, only an assigned one. For an update the two
        // fields stay filled, but the UPDATE text does not write them.
        if (Insertion)
            net.Debit = net.Credit = zero;
        net.DebitM = aDebit ? v.HT : zero;
        net.CreditM = aDebit ? zero : v.HT;
        r.Ecritures.append({net, Insertion});
        // Advanced in the caller's record, not in a copy, so that the next row of the group is
        // numbered after the tax row.
        ++Enreg.Ordre;
        // Copied from the net row to share its batch, piece, label, date and note; order, nature,
        // amounts and account are then its own.
        TEnregZuvBanqueLigne taxe = net;
        taxe.Ordre = Enreg.Ordre;
        taxe.Nature = u'A';
        taxe.Debit = taxe.Credit = zero;
        taxe.DebitM = aDebit ? v.TVA : zero;
        taxe.CreditM = aDebit ? zero : v.TVA;
        taxe.Compte = compteTVA;
        // The tax row is an insertion even when the net row updates an existing line, since
        // nothing stored stands for it yet.
        r.Ecritures.append({taxe, true});
        return r;
    }
    // No side can be split: an account left empty is reported, the "no VAT" mark is not.
    if ((aDebit && compteDebit.isEmpty()) || (!aDebit && aCredit && compteCredit.isEmpty()))
        r.Erreur = texteCompteTVAVide(CodeTVA, Enreg);
    // A row with neither debit nor credit also ends here, unsplit and without an error.
    nonVentile();
    return r;
}

// The values must stay in the order of the column list, where each M amount comes before its plain
// one (DEBM then DEB, CREM then CRE). Piece, label, nature and date fill both their plain and
// their M column with the same value; only the amounts can differ between the two. The row's own
// code, ZUV_LI_CODE, is not given.
QString TexteInsertionZuvBanqueLigne(const TEnregZuvBanqueLigne& Enreg) {
    const QString piece = EntourerDeGuillemets(Enreg.Piece);
    const QString libelle = EntourerDeGuillemets(Enreg.Libelle);
    const QString nature = EntourerDeGuillemets(QString(Enreg.Nature));
    const QString date = DateSerialSQL(Enreg.DateM);
    return QStringLiteral(
               "INSERT INTO ZUV_BANQUE_LIGNE (ZUV_LI_LOT, ZUV_LI_ORDRE, ZUV_CODE, ZUV_LI_CPT, ZUV_LI_PIE, "
               "ZUV_LI_PIEM, ZUV_LI_LIB, ZUV_LI_LIBM, ZUV_LI_DEBM, ZUV_LI_DEB, ZUV_LI_CREM, ZUV_LI_CRE, "
               "ZUV_LI_NAT, ZUV_LI_NATM, ZUV_LI_NOTE, ZUV_LI_DAT, ZUV_LI_DATM) Values (") +
           QStringList{QString::number(Enreg.Lot),
                       QString::number(Enreg.Ordre),
                       QString::number(Enreg.ZuvCode),
                       EntourerDeGuillemets(Enreg.Compte),
                       piece,
                       piece,
                       libelle,
                       libelle,
                       MontantEnTexteSQL(Enreg.DebitM),
                       MontantEnTexteSQL(Enreg.Debit),
                       MontantEnTexteSQL(Enreg.CreditM),
                       MontantEnTexteSQL(Enreg.Credit),
                       nature,
                       nature,
                       EntourerDeGuillemets(Enreg.Note),
                       date,
                       date}
               .join(QStringLiteral(", ")) +
           u')';
}

// Returns an empty text when there is neither account nor note, and Ecrire then queues nothing.
// The update touches only the assignment columns: the bank's own amounts, label, date and order
// stay as stored.
QString TexteModificationZuvBanqueLigne(const TEnregZuvBanqueLigne& Enreg, int Code) {
    if (Enreg.Compte.trimmed().isEmpty() && Enreg.Note.trimmed().isEmpty())
        return QString();
    // Only a truly empty note is replaced; a note made of blanks is written as it is.
    const QString note = Enreg.Note.isEmpty() ? kLigneVentilee : Enreg.Note;
    return QStringLiteral("UPDATE ZUV_BANQUE_LIGNE SET ZUV_LI_CPT = ") + EntourerDeGuillemets(Enreg.Compte) +
           QStringLiteral(", ZUV_LI_NOTE = ") + EntourerDeGuillemets(note) +
           QStringLiteral(", ZUV_LI_DEBM = ") + MontantEnTexteSQL(Enreg.DebitM) +
           QStringLiteral(", ZUV_LI_CREM = ") + MontantEnTexteSQL(Enreg.CreditM) +
           QStringLiteral(", ZUV_LI_NATM = ") + EntourerDeGuillemets(QString(Enreg.Nature)) +
           QStringLiteral(", ZUV_LI_GED = ") + EntourerDeGuillemets(Enreg.Document) +
           QStringLiteral(" WHERE ZUV_LI_CODE = ") + QString::number(Code);
}

// ---- The recovery

struct TRecuperationCptZuvBanque::TDonnees {
    TDoubleBarreProgression DoubleBarreRecup;
    // The batch codes of the run, each once. Executer adds to this list without emptying it, and
    // does not reset NbErreurs either, so an object serves for one run.
    TListeEntier FListeReleve;
    TFormIntErreurs FFormErreurZuvBanque;
    // Its current row matters: TraiterReleve places it on the bank line by code and PorteDeja
    // reads it later, so nothing may move it in between.
    std::unique_ptr<TZuvTable> TableZuvBanqueLigne;
    // Run in the order collected, inside one transaction. The order counts: a bank line that is
    // written again is deleted before its new row is inserted.
    QStringList FListeRequetes;
    // The web deletions of the handled batches (the run's road, while it lasts), sent once the
    // local statements are committed and the progress written.
    TEcrituresWeb* TransactionSynchro = nullptr;
    // The batches whose deletions are collected.
    QList<int> RelevesTraites;
    // Counts the rows reported as not split; at zero, Executer empties the whole report.
    int NbErreurs = 0;
    // The local statements are committed.
    bool Termine = false;
    // Their web deletions are kept for the catch-up of the web copy.
    bool WebEnRetard = false;
    // The last order given in each line group (batch, ZUV_LI_LOT): the statements run only once
    // all are collected, so the stored maximum does not see the rows added before.
    QHash<QPair<int, int>, int> DerniersOrdres;

    void Recuperer();
    void TraiterReleve(int Code);
    void AppliquerLigne(int Code, int CodeLigne, int Lot, TZuvQuery& Lignes);
    void Ecrire(const TEcritureZuvBanque& Ecriture, int CodeLigne);
    void Ventiler(TEnregZuvBanqueLigne& Enreg, bool Insertion, int CodeLigne);
    bool PorteDeja(const TEnregZuvBanqueLigne& Enreg) const;
    void MettreAJourAvancement(int Code);
    void Rapport(const QString& Ligne) { FFormErreurZuvBanque.AjouterLigne(Ligne); }
};

// Worth reading after Executer: true together with a true result means that the lines are stored
// in the dossier while the web copy still holds their batches.
bool TRecuperationCptZuvBanque::WebEnRetard() const {
    return d_->WebEnRetard;
}

TRecuperationCptZuvBanque::TRecuperationCptZuvBanque() : d_(std::make_unique<TDonnees>()) {
    // Only hooks the work up; it starts when Executer opens the window. The window belongs to d_,
    // so the captured pointer does not outlive this object.
    d_->DoubleBarreRecup.SurTraitement = [this](QObject*) { d_->Recuperer(); };
}

// Defined here because the unique_ptr needs the complete TDonnees to destroy it.
TRecuperationCptZuvBanque::~TRecuperationCptZuvBanque() = default;

TFormIntErreurs& TRecuperationCptZuvBanque::FormErreurZuvBanque() {
    return d_->FFormErreurZuvBanque;
}

bool TRecuperationCptZuvBanque::Executer() {
    TDonnees& d = *d_;
    // Having no batch to handle counts as success. The flag drops to false just before the window
    // opens and rises again only once the local statements are committed, so the returned value
    // speaks of the dossier, not of the web copy.
    d.Termine = true;
    d.WebEnRetard = false;
    // A batch handled here whose web deletions the web copy has not taken yet is not handled
    // again: its statements would otherwise run twice.
    RattraperBaseWeb();
    // Filled after the catch-up above, so it holds only the batches whose deletions could still
    // not be sent.
    QList<int> dejaTraites;
    for (const TRetardWeb& r : RetardsWeb())
        if (r.Genre == TGenreRetardWeb::Releve)
            dejaTraites << r.Cle.toInt();
    QStringList annonces;
    try {
        auto synchro =
            CreerObjetRequeteDAL(BaseWebDossierConnectee(),
                                 QStringLiteral("select * from synchro_enreg where se_fonc_code = \"CIRB\""));
        // SE_REQUETE holds the code of the batch as text; it is converted below.
        for (synchro->First(); !synchro->Eof(); synchro->Next())
            annonces << synchro->FieldByName(QStringLiteral("SE_REQUETE"))->AsString();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The batches could not be listed: nothing is written, the web copy keeps them.
        SignalerEchecBaseWeb(kOperation, e);
        return false;
    }
    for (const QString& annonce : std::as_const(annonces)) {
        const int code = TexteEnEntier(annonce);
        // A batch announced twice is handled once: its statements would otherwise run twice.
        if (d.FListeReleve.Trouver(code) < 0 && !dejaTraites.contains(code))
            d.FListeReleve.Ajouter(code);
    }
    if (d.FListeReleve.Count() > 0) {
        TDoubleBarreProgression& p = d.DoubleBarreRecup;
        p.SetTitre(QStringLiteral("Intégration des relevés bancaires..."));
        p.SetIntituleHaut(QStringLiteral("Traitement des relevés..."));
        // One step for each batch and one for the writing phase: 3 batches give a maximum of 4,
        // reached at the end of Recuperer.
        p.SetMaxBarreHaut(d.FListeReleve.Count() + 1);
        d.TableZuvBanqueLigne =
            CreerObjetTable(kDCompta, QStringLiteral("ZUV_BANQUE_LIGNE"), QString(), true, mcRecherche);
        d.Termine = false;
        p.Executer();
    }
    QListWidget& rapport = *d.FFormErreurZuvBanque.ListBoxErreurs;
    // Each insertion goes to the top, so they are written in reverse: the title ends up first,
    // then the count, a blank line and the details.
    if (d.NbErreurs != 0) {
        rapport.insertItem(0, QString());
        rapport.insertItem(0,
                           QStringLiteral("%1 ligne(s) non ventilée(s) automatiquement.").arg(d.NbErreurs));
        rapport.insertItem(0, QStringLiteral("Compte-rendu de la ventilation automatique de la TVA lors de "
                                             "l'intégration des relevés bancaires"));
    } else {
        // Without an error the batch notes put in by TraiterReleve are dropped too, leaving the
        // report empty.
        rapport.clear();
    }
    return d.Termine;
}

void TRecuperationCptZuvBanque::TDonnees::Recuperer() {
    // One road: the local statements, the progress of the batches, then the web deletions.
    TEcrituresWeb web(kOperation);
    // Points to a local object, so the guard clears it on every way out, Abort included.
    // TraiterReleve may therefore be called only from within this method.
    TransactionSynchro = &web;
    const auto fin = qScopeGuard([this] { TransactionSynchro = nullptr; });
    TDoubleBarreProgression& p = DoubleBarreRecup;
    p.SetIntituleBas(QStringLiteral("Récupération des données..."));
    // A failure is shown here, once, with the dossier; the window then closes without a word.
    try {
        for (int i = 0; i < FListeReleve.Count(); ++i) {
            TraiterReleve(FListeReleve[i]);
            p.SetPositionBarreHaut(p.PositionBarreHaut() + 1);
        }
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // Nothing is written yet: the web copy keeps the batches for the next run.
        SignalerEchecBaseWeb(kOperation, e);
        // Termine is still false here, so the run does not count as done.
        Abort();
    }

    // One step for each statement, plus one for the progress update that follows.
    p.SetMaxBarreBas(int(FListeRequetes.size()) + 1);
    p.SetPositionBarreBas(0);
    p.SetIntituleBas(QStringLiteral("Enregistrement des données..."));
    try {
        // All or nothing: a failing statement leaves the local base as it was, and the web keeps
        // the batches for the next run.
        TBlocTransactionnelImmediat bloc(DataModuleBDDCompta().DatabaseD_COMPTA);
        for (const QString& sql : std::as_const(FListeRequetes)) {
            ExecuterSQL(kDCompta, sql, true);
            p.SetPositionBarreBas(p.PositionBarreBas() + 1);
        }
        // Handled here, with the local writes: the batches are what the web copy must follow
        // from now on.
        for (int code : std::as_const(RelevesTraites))
            web.Noter(TGenreRetardWeb::Releve, QString::number(code));
        bloc.Valider();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The dossier has taken nothing, so the collected deletions must not be sent: the batches
        // would leave the web copy without their lines being stored anywhere.
        web.Abandonner();
        SignalerEchecLocal(kOperation, e);
        Abort();
    }
    FListeRequetes.clear();
    // Set before the progress update and the sending, because a failure in either no longer undoes
    // the stored lines.
    Termine = true;

    p.SetIntituleBas(QStringLiteral("Mise à jour de l'avancement..."));
    try {
        // Must come after the commit, since the percentage is counted from the stored rows. It
        // covers every listed batch, including those where no line was found.
        for (int i = 0; i < FListeReleve.Count(); ++i)
            MettreAJourAvancement(FListeReleve[i]);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The lines are written: the web copy follows them all the same.
        SignalerEchecLocal(QStringLiteral("%1, avancement des relevés").arg(kOperation), e);
    }
    p.SetPositionBarreBas(p.PositionBarreBas() + 1);
    p.SetPositionBarreHaut(p.PositionBarreHaut() + 1);
    // A failure there is shown; the batches are kept for the catch-up, which takes them off the
    // web copy (a next run does not handle them again).
    WebEnRetard = !web.Envoyer();
}

// A batch counts as handled once at least one of its lines is still found in ZUV_BANQUE_LIGNE,
// even if no assigned row exists for it. If none is found, neither its web rows nor its task are
// deleted and it remains announced for a later run.
void TRecuperationCptZuvBanque::TDonnees::TraiterReleve(int Code) {
    TDoubleBarreProgression& p = DoubleBarreRecup;
    QString note;
    LireValeurChampDAL(BaseWebDossierConnectee(), QStringLiteral("TACHE"), QStringLiteral("ZUV_CODE"), Code,
                       QStringLiteral("TA_NOTE"), note);
    Rapport(note);
    Rapport(QString());

    auto infos = CreerObjetRequeteDAL(
        BaseWebDossierConnectee(),
        QStringLiteral("select zuv_cpt, zuv_li_code from zuv_banque_info where (zuv_code = %1) order by "
                       "zuv_li_code")
            .arg(Code));
    p.SetPositionBarreBas(0);
    p.SetMaxBarreBas(infos->RecordCount());
    bool traite = false;
    for (infos->First(); !infos->Eof(); infos->Next()) {
        const int codeLigne = infos->FieldByName(QStringLiteral("ZUV_LI_CODE"))->AsInteger();
        // Besides testing that the line exists, this places the table on it, for the group number
        // just below and for PorteDeja.
        if (TableZuvBanqueLigne->FindKey({QVariant(codeLigne)})) {
            traite = true;
            const int lot = TableZuvBanqueLigne->FieldByName(QStringLiteral("ZUV_LI_LOT"))->AsInteger();
            auto lignes = CreerObjetRequete(
                kTemp,
                QStringLiteral(
                    "SELECT * FROM TMP_RECUP_ZUV_BANQUE WHERE (ZUV_LI_CODE = %1) ORDER BY TMP_ZUV_CODE")
                    .arg(codeLigne));
            if (!lignes->IsEmpty())
                AppliquerLigne(Code, codeLigne, lot, *lignes);
        }
        p.SetPositionBarreBas(p.PositionBarreBas() + 1);
    }

    if (traite) {
        // Queued here, sent only at the end of Recuperer. The deletion of the local task, by
        // contrast, joins the local statements and is committed or undone with them.
        TransactionSynchro->Ajouter(RequetesSuppressionReleveWeb(Code));
        RelevesTraites << Code;
        FListeRequetes << QStringLiteral("DELETE FROM TACHE WHERE (ZUV_CODE = %1)").arg(Code);
    }
    Rapport(QString());
}

// Turns the assigned rows of one bank line into statements. A single row updates the line in
// place. Several rows replace it by a rewritten bank line at order 0 plus one added row for each
// assignment, with its tax row if split.
void TRecuperationCptZuvBanque::TDonnees::AppliquerLigne(int Code, int CodeLigne, int Lot,
                                                         TZuvQuery& Lignes) {
    // All the accounts are read first because the VAT decision holds for the whole line: its rows
    // are all submitted to the split or none is.
    QStringList comptes;
    for (Lignes.First(); !Lignes.Eof(); Lignes.Next())
        comptes << Lignes.FieldByName(QStringLiteral("ZUV_CPT"))->AsString();
    const bool ventiler = VentilationTVAAutorisee(comptes);

    auto max = CreerObjetRequete(kDCompta,
                                 QStringLiteral("SELECT MAX(ZUV_LI_ORDRE) AS MAX_ORDRE FROM ZUV_BANQUE_LIGNE "
                                                "WHERE (ZUV_CODE = %1) and (ZUV_LI_LOT = %2)")
                                     .arg(Code)
                                     .arg(Lot));
    TEnregZuvBanqueLigne e;
    e.Lot = Lot;
    e.Ordre = max->IsEmpty() ? 0 : max->FieldByName(QStringLiteral("MAX_ORDRE"))->AsInteger();
    const QPair<int, int> groupe(Code, Lot);
    // If the stored maximum is 3 and an earlier line of the same group has already queued orders 4
    // and 5, numbering goes on from 5 instead of giving 4 twice.
    e.Ordre = std::max(e.Ordre, DerniersOrdres.value(groupe));
    // Runs on every return, the early ones included, so the next line of the group sees the orders
    // taken here.
    const auto memoriserOrdre = qScopeGuard([&] { DerniersOrdres.insert(groupe, e.Ordre); });
    // Refills everything except Lot and Ordre, which carry over from row to row. The plain and M
    // amounts start equal; VentilerTVA then separates them.
    const auto remplir = [&] {
        e.Piece = Lignes.FieldByName(QStringLiteral("ZUV_PIECE"))->AsString();
        e.Compte = Lignes.FieldByName(QStringLiteral("ZUV_CPT"))->AsString();
        e.Debit = e.DebitM = TRecupEcrWeb::MontantTmpZuv(Lignes, QStringLiteral("ZUV_DEB"));
        e.Credit = e.CreditM = TRecupEcrWeb::MontantTmpZuv(Lignes, QStringLiteral("ZUV_CRE"));
        e.Libelle = Lignes.FieldByName(QStringLiteral("ZUV_LIB"))->AsString();
        const TField* date = Lignes.FieldByName(QStringLiteral("ZUV_DATE"));
        // A missing date becomes 0 in the record.
        e.DateM = date->IsNull() ? 0 : date->AsDateTime();
        e.Note = Lignes.FieldByName(QStringLiteral("ZUV_NOTE"))->AsString();
        e.Nature = u'O';
        e.Document = Lignes.FieldByName(QStringLiteral("ZUV_LI_GED"))->AsString();
        e.ZuvCode = Code;
    };

    Lignes.First();
    remplir();
    if (Lignes.RecordCount() == 1) {
        // A line assigned whole; without account nor note nothing changes.
        if (e.Compte.trimmed().isEmpty() && e.Note.trimmed().isEmpty())
            return;
        // False asks for an update of the existing line, found by CodeLigne; a split still inserts
        // its tax row beside it.
        if (ventiler)
            Ventiler(e, false, CodeLigne);
        else
            Ecrire({e, false}, CodeLigne);
        return;
    }
    for (Lignes.First(); !Lignes.Eof(); Lignes.Next()) {
        remplir();
        if (e.Note.trimmed().isEmpty() && !e.Compte.isEmpty())
            e.Note = kLigneVentilee;
        if (Lignes.FieldByName(QStringLiteral("ZUV_VENTILE"))->AsBoolean()) {
            // The bank line itself: written again first in its group, without assigned amount.
            FListeRequetes
                << QStringLiteral("DELETE FROM ZUV_BANQUE_LIGNE WHERE ZUV_LI_CODE = %1").arg(CodeLigne);
            // Works on a copy so that order 0 does not disturb e.Ordre, from which the following
            // rows are numbered. Debit and Credit keep the bank's amounts; only the assigned ones
            // are cleared.
            TEnregZuvBanqueLigne banque = e;
            banque.Ordre = 0;
            banque.Nature = u'M';
            banque.DebitM = banque.CreditM = Monnaie();
            Ecrire({banque, true}, CodeLigne);
            continue;
        }
        // From a last order of 3, a split row takes 4 and its tax row 5, and the next row starts
        // at 6; unsplit rows simply follow one another.
        ++e.Ordre;
        e.Nature = u'A';
        if (ventiler)
            Ventiler(e, true, CodeLigne);
        else
            Ecrire({e, true}, CodeLigne);
    }
}

void TRecuperationCptZuvBanque::TDonnees::Ventiler(TEnregZuvBanqueLigne& Enreg, bool Insertion,
                                                   int CodeLigne) {
    // The split is computed before the check below because the stored line must be compared with
    // the net amount: for 120 at 20, a line already split carries 100. The order taken for a
    // skipped tax row stays used and leaves a gap.
    const TResultatVentilation r =
        VentilerTVA(Enreg, Insertion, codeTVACompte(Enreg.Compte), lireInfosCodeTVA);
    // A bank line that already carries its split (a run whose web deletions failed wrote it) is
    // not split again: its tax line is there too.
    if (!Insertion && !r.Ecritures.isEmpty() && !r.Ecritures.first().Insertion &&
        r.Ecritures.first().Enreg.Nature == u'M' && PorteDeja(r.Ecritures.first().Enreg))
        return;
    // A reported row is still written, unsplit; the report only tells the user to handle its VAT
    // by hand.
    if (!r.Erreur.isEmpty()) {
        Rapport(r.Erreur);
        ++NbErreurs;
    }
    for (const TEcritureZuvBanque& ecriture : r.Ecritures)
        Ecrire(ecriture, CodeLigne);
}

// Compares exactly the columns that TexteModificationZuvBanqueLigne writes, with the same default
// note. A column added to one must be added to the other.
bool TRecuperationCptZuvBanque::TDonnees::PorteDeja(const TEnregZuvBanqueLigne& Enreg) const {
    // The table stands on the bank line (found by its code just before).
    const TZuvTable& t = *TableZuvBanqueLigne;
    return t.FieldByName(QStringLiteral("ZUV_LI_CPT"))->AsString() == Enreg.Compte &&
           t.FieldByName(QStringLiteral("ZUV_LI_NOTE"))->AsString() ==
               (Enreg.Note.isEmpty() ? kLigneVentilee : Enreg.Note) &&
           t.FieldByName(QStringLiteral("ZUV_LI_DEBM"))->AsCurrency() == Enreg.DebitM &&
           t.FieldByName(QStringLiteral("ZUV_LI_CREM"))->AsCurrency() == Enreg.CreditM &&
           t.FieldByName(QStringLiteral("ZUV_LI_NATM"))->AsString() == QString(Enreg.Nature) &&
           t.FieldByName(QStringLiteral("ZUV_LI_GED"))->AsString() == Enreg.Document;
}

// Queues the text without running it. CodeLigne serves only the update; an insertion does not use
// it.
void TRecuperationCptZuvBanque::TDonnees::Ecrire(const TEcritureZuvBanque& Ecriture, int CodeLigne) {
    const QString sql = Ecriture.Insertion ? TexteInsertionZuvBanqueLigne(Ecriture.Enreg)
                                           : TexteModificationZuvBanqueLigne(Ecriture.Enreg, CodeLigne);
    if (!sql.isEmpty())
        FListeRequetes << sql;
}

// Recomputes the percentage of assigned lines of a batch. When the batch has a replica code above
// 0, the lines are counted under that code and the result is written to both records.
void TRecuperationCptZuvBanque::TDonnees::MettreAJourAvancement(int Code) {
    auto replica = CreerObjetRequete(
        kCCompta, QStringLiteral("SELECT ZUV_CODE_REPLICA FROM ZUV_BANQUE WHERE ZUV_CODE = %1").arg(Code));
    const int codeReplica =
        replica->IsEmpty() ? 0 : replica->FieldByName(QStringLiteral("ZUV_CODE_REPLICA"))->AsInteger();
    const int codeLignes = codeReplica > 0 ? codeReplica : Code;
    const auto compter = [](const QString& sql) {
        auto q = CreerObjetRequete(kDCompta, sql);
        return q->IsEmpty() ? 0 : q->Fields(0)->AsInteger();
    };
    // A line counts as done when it has an account, when it has an empty account and nature I, or
    // when both assigned amounts are zero. The last case covers the bank line rewritten by
    // AppliquerLigne, whose amounts lie on its added rows.
    const qint64 ventilees = compter(
        QStringLiteral(
            "SELECT COUNT(*) AS VENTIL FROM ZUV_BANQUE_LIGNE WHERE ((ZUV_LI_CPT <> \"\") OR ((ZUV_LI_CPT = "
            "\"\") AND (ZUV_LI_NATM = \"I\")) OR ((ZUV_LI_DEBM = 0) AND (ZUV_LI_CREM = 0))) AND (ZUV_CODE = "
            "%1)")
            .arg(codeLignes));
    const qint64 total =
        compter(QStringLiteral("SELECT COUNT(*) AS LI_TOT FROM ZUV_BANQUE_LIGNE  WHERE (ZUV_CODE = %1)")
                    .arg(codeLignes));
    // Integer division rounds down, so 199 lines out of 200 give 99 and only a complete batch
    // reaches 100. A batch without lines gets -1, which also avoids dividing by zero.
    const qint64 avancement = total == 0 ? -1 : ventilees * 100 / total;
    const QString sql = QStringLiteral("UPDATE ZUV_BANQUE SET ZUV_AVANC = %1 WHERE (ZUV_CODE = %2) ");
    ExecuterSQL(kCCompta, sql.arg(avancement).arg(Code));
    if (codeReplica > 0)
        ExecuterSQLCommunEtOrigine(kCCompta, sql.arg(avancement).arg(codeReplica));
}
