/*
 * Brings data entered on a dossier's web base into the local accounting base, under the control of
 * a collaborator. Executer drives the run: it checks that the web copy is published and level,
 * brings the tasks over, replays the stored entry statements, then looks for pending work and, if
 * the user agrees, opens the review and hands its result to a follow-up function. Journal rows
 * pass through appliquerPuisRetirer, which couples the local change to the removal of the web row,
 * and the statements they carry pass through executerOperation, which collects refusals in
 * refusees_ for display at the end. The progress and review windows are shared global forms, so
 * apresRevue must create the progress window before tacheIntegration uses it.
 */
#include "accounting/entries/web/U_IntegrationDonneesWeb.h"

#include "accounting/copieweb/U_EcrituresWeb.h"
#include "accounting/copieweb/U_MarquesWeb.h"
#include "accounting/copieweb/U_RattrapageWeb.h"
#include "accounting/entries/U_GenEcr.h"
#include "accounting/entries/U_SuppressionEcriture.h"
#include "accounting/entries/web/F_ControlRecupWeb.h"
#include "accounting/entries/web/F_ProgressionRecupEcrWeb.h"
#include "accounting/entries/web/F_RecupEcrWeb.h"
#include "accounting/entries/web/U_IntegrationEcrWeb.h"
#include "accounting/entries/web/U_RecupCptZuvBanque.h"
#include "accounting/entries/web/U_SynchroWeb.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/fenetres/F_IntErreurs.h"
#include "foundation/fichiers/U_Registre.h"
#include "foundation/noyau/U_CreerFiches.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"
#include "platform/Registre.h"
#include "platform/jet/JetTraducteur.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QScopeGuard>
#include <QtWidgets/QListWidget>

const QString CleModeIntegrationWeb = QStringLiteral("Software\\TILGO-DREMU\\DazAdoroz\\IntegrationWeb");
const QString ValeurModeIntegrationWeb = QStringLiteral("Mode");

namespace {

// The condition on SE_FONC_CODE of the journal rows a mode takes.
QString conditionMode(TRecupIOrdane mode) {
    // A bare chain of OR terms without outer parentheses. It works because journalEnAttente uses
    // it as the whole WHERE clause; joining another condition with AND would require parentheses
    // around it.
    const QString sansFennor =
        QStringLiteral("(SE_FONC_CODE = \"CPLC\") OR (SE_FONC_CODE = \"CRBQ\") OR (SE_FONC_CODE = "
                       "\"CLET\") OR (SE_FONC_CODE = \"CCOR\")");
    switch (mode) {
    case risFennorUniquement:
        return QStringLiteral("(SE_FONC_CODE = \"CIRB\")");
    case risSansFennor:
        return sansFennor;
    case risToutesLesEcritures:
        break;
    }
    // The widest mode takes the four codes plus CIRB. CSAI is in no mode's condition, since
    // rejouerSaisies has handled those rows before the pending rows are counted.
    return sansFennor + QStringLiteral(" OR (SE_FONC_CODE = \"CIRB\")");
}

} // namespace

TRecupIOrdane ModeIntegrationDonneesWeb() {
    // A missing key is an ordinary case: it gives the full mode without a line in the error log,
    // unlike an unreadable or unknown value.
    if (!Registre(HKEY_CURRENT_USER).cleExiste(CleModeIntegrationWeb))
        return risToutesLesEcritures;
    TRegistre registre;
    registre.Chemin = CleModeIntegrationWeb;
    qint32 valeur = 0;
    try {
        registre.Charger();
        if (!registre.Existe(ValeurModeIntegrationWeb))
            return risToutesLesEcritures;
        valeur = registre.Champ(ValeurModeIntegrationWeb, qint32(0)).GetAsInteger();
    } catch (const EAbort&) {
        // Caught ahead of the general handler, so that an abort goes up to the caller and is not
        // turned into the default mode.
        throw;
    } catch (const std::exception& e) {
        EcrireLigneErreur(
            QStringLiteral("Mode de l'intégration des données web illisible : %1").arg(MessageException(e)));
        return risToutesLesEcritures;
    }
    // The stored number is mapped by hand, so the setting does not depend on the order of the
    // enumerators. A stored 1 gives risFennorUniquement; a stored 7 is logged and gives
    // everything.
    switch (valeur) {
    case 0:
        return risToutesLesEcritures;
    case 1:
        return risFennorUniquement;
    case 2:
        return risSansFennor;
    default:
        EcrireLigneErreur(QStringLiteral("Mode de l'intégration des données web inconnu : %1").arg(valeur));
        return risToutesLesEcritures;
    }
}

QString RefusOperationWeb(const QString& Base, const QString& Requete) {
    // The base is compared without regard to case or surrounding blanks, and before the statement
    // is read: a row naming another base is refused whatever it holds.
    if (Base.trimmed().compare(kDCompta, Qt::CaseInsensitive) != 0)
        return QStringLiteral("la base \"%1\" n'est pas celle du dossier").arg(Base);
    TOrdreJet ordre = TOrdreJet::Autre;
    try {
        // The translator is run only to learn the kind of statement; its translated text is
        // dropped and an empty schema is passed. A statement it cannot read becomes a reason for
        // refusal, not an error of the run.
        ordre = TraduireJet(Requete, TSchemaJet{}).ordre;
    } catch (const std::exception& e) {
        return QStringLiteral("instruction illisible (%1)").arg(MessageException(e));
    }
    if (ordre != TOrdreJet::Insert && ordre != TOrdreJet::Update && ordre != TOrdreJet::Delete)
        return QStringLiteral("seule une instruction INSERT, UPDATE ou DELETE est admise");
    return {};
}

// One row of SYNCHRO_ENREG held in memory. What SE_COMMENTAIRE means depends on the function code:
// a reference for CPLC, an entry code for CCOR.
struct TIntegrationDonneesWeb::TOperationWeb {
    int SE_CODE = 0;
    QString SE_FONC_CODE, SE_REQUETE, SE_BASE, SE_COMMENTAIRE;
};

namespace {

// The rows of the web journal the statement selects, read whole before any is handled.
template <class Operation> QList<Operation> lireOperations(const QString& sql) {
    // The row type is a template parameter because TOperationWeb is private to the class: a free
    // function cannot name it, while the calling methods can supply it.
    QList<Operation> operations;
    auto q = RequeteBaseWeb(sql);
    for (q->First(); !q->Eof(); q->Next()) {
        Operation o;
        o.SE_CODE = q->FieldByName(QStringLiteral("SE_CODE"))->AsInteger();
        // Trimmed because the code is later compared exactly; the other fields keep their stored
        // text, which also enters the fingerprint.
        o.SE_FONC_CODE = q->FieldByName(QStringLiteral("SE_FONC_CODE"))->AsString().trimmed();
        o.SE_REQUETE = q->FieldByName(QStringLiteral("SE_REQUETE"))->AsString();
        o.SE_BASE = q->FieldByName(QStringLiteral("SE_BASE"))->AsString();
        o.SE_COMMENTAIRE = q->FieldByName(QStringLiteral("SE_COMMENTAIRE"))->AsString();
        operations << o;
    }
    return operations;
}

// Journal rows whose local change is written while the web journal still holds them (the web copy
// refused their removal): noted so that the next run removes them without applying them again.
// One "code;fingerprint" line each, the fingerprint that of the row's contents.
const QString kOperationsWebAppliquees = QStringLiteral("JOURNALWEB.TXT");

QString marqueOperationWeb(int SeCode, const QString& Fonction, const QString& Requete,
                           const QString& Commentaire) {
    // The contents count as well as the number, so a new row that reuses the number of a noted one
    // is not mistaken for it. Row 12 gives "12;" followed by 40 hexadecimal digits.
    const QByteArray contenu = (Fonction + u'\n' + Requete + u'\n' + Commentaire).toUtf8();
    return QString::number(SeCode) + u';' +
           QString::fromLatin1(QCryptographicHash::hash(contenu, QCryptographicHash::Sha1).toHex());
}

// A row is applied (Appliquer: its local change) unless an earlier run did, then leaves the web
// journal. When the web copy refuses the removal (shown), the row is noted as applied and the
// replay stops there: the row stays for the next run, which only removes it.
void appliquerPuisRetirer(int SeCode, const QString& Marque, const std::function<void()>& Appliquer) {
    // Read again for each row, so the list includes what the preceding rows of the same replay
    // added or removed.
    QStringList appliquees = LireListeWebDossier(kOperationsWebAppliquees);
    const bool dejaAppliquee = appliquees.contains(Marque);
    // An exception from Appliquer leaves here before the removal: the row stays in the web journal
    // and the caller's loop ends. A plain return, even after a refusal or a skip, leads to the
    // removal.
    if (!dejaAppliquee)
        Appliquer();
    if (EnvoyerSurBaseWeb(QStringLiteral("Journal web, opération %1").arg(SeCode),
                          QStringLiteral("DELETE FROM SYNCHRO_ENREG WHERE SE_CODE = %1").arg(SeCode))) {
        // Once the row has left the web journal its note has no further use, and it is taken out
        // of the list.
        if (dejaAppliquee) {
            appliquees.removeAll(Marque);
            EcrireListeWebDossier(kOperationsWebAppliquees, appliquees);
        }
        return;
    }
    // A row noted by an earlier run is still in the list, so a second refused removal writes
    // nothing.
    if (!dejaAppliquee) {
        try {
            appliquees << Marque;
            EcrireListeWebDossier(kOperationsWebAppliquees, appliquees);
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            EcrireLigneErreur(QStringLiteral("Opération web n° %1 intégrée, non notée : %2")
                                  .arg(SeCode)
                                  .arg(MessageException(e)));
            _MessageDlg(TexteException(e), mtError, mbOK);
        }
    }
    // Raises the silent abort, also when the note could not be written. Ending the loop here keeps
    // the journal's order: no later row is applied ahead of one that is still waiting.
    Abort();
}

} // namespace

TIntegrationDonneesWeb::TIntegrationDonneesWeb()
    : AttenteRecupererTiersDossierMySQL(std::make_unique<TAttente>()),
      AttenteRecupererTachesDossierMySQL(std::make_unique<TAttente>()) {
    AttenteRecupererTiersDossierMySQL->SetTexte(QStringLiteral("Synchronisation des tiers..."));
    // The tasks are only attached here; they run when Executer opens each window. This one
    // captures the object's address, which stays valid because the class cannot be copied.
    AttenteRecupererTiersDossierMySQL->SurTraitement = [this](QObject*) {
        SynchroniserTiersWeb(AttenteRecupererTiersDossierMySQL.get());
    };
    AttenteRecupererTachesDossierMySQL->SetTexte(QStringLiteral("Intégration en cours..."));
    AttenteRecupererTachesDossierMySQL->SurTraitement = [](QObject*) { SynchroniserTachesWeb(); };
}

// Defined here, where TAttente is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete its window.
TIntegrationDonneesWeb::~TIntegrationDonneesWeb() = default;

bool TIntegrationDonneesWeb::compterWeb(const QString& Sql) const {
    auto q = RequeteBaseWeb(Sql);
    // Expects a statement whose first column is a count; an empty result counts as nothing
    // pending.
    return !q->IsEmpty() && q->Fields(0)->AsInteger() > 0;
}

bool TIntegrationDonneesWeb::journalEnAttente() const {
    // The table's existence is tested first, so a web base without a journal answers false instead
    // of failing on the count.
    return TableMySQLExiste(BaseWebDossierConnectee(), QStringLiteral("SYNCHRO_ENREG")) &&
           compterWeb(QStringLiteral("SELECT COUNT(*) AS NB FROM SYNCHRO_ENREG WHERE ") +
                      conditionMode(RecupIOrdane));
}

bool TIntegrationDonneesWeb::textesRelancesDifferents() const {
    auto q = RequeteBaseWeb(QStringLiteral("SELECT * FROM LETTRE ORDER BY LET_CODE"));
    if (q->IsEmpty())
        return false;
    // This is the data module's shared table, left open after the comparison.
    // recupererTextesRelances closes it after its updates, so the next comparison reads the new
    // texts.
    TZuvTable& locale = *DataModuleBDDCompta().TableLETTRE();
    if (!locale.Active())
        locale.Open();
    static const char* const colonnes[] = {"LET_TXT_HAUT", "LET_TXT_BAS", "LET_LIB"};
    for (q->First(); !q->Eof(); q->Next()) {
        if (!locale.Locate(QStringLiteral("LET_CODE"),
                           q->FieldByName(QStringLiteral("LET_CODE"))->AsInteger()))
            continue; // a web text without local twin counts as equal
        // Both flags cover the three columns together. A web row with all three blank never counts
        // as different, so an empty web text does not prompt an integration that would erase a
        // local one.
        bool webRenseigne = false, different = false;
        for (const char* c : colonnes) {
            const QString web = q->FieldByName(QLatin1String(c))->AsString().trimmed();
            // The local text is reduced from RTF to plain text before comparing, otherwise its
            // formatting codes alone would make it differ from the web text.
            const QString local = RTFEnTexte(locale.FieldByName(QLatin1String(c))->AsString()).trimmed();
            webRenseigne = webRenseigne || !web.isEmpty();
            different = different || web != local;
        }
        if (webRenseigne && different)
            return true;
    }
    return false;
}

bool TIntegrationDonneesWeb::question(const QString& Donnees) const {
    if (ForcerIntegration)
        return true;
    return _MessageDlg(QStringLiteral("Dossier \"%1\" : \r\nVoulez-vous intégrer les données %2 maintenant ?")
                           .arg(NomDossierCourant(), Donnees),
                       mtConfirmation, mbYesNo) == mrYes;
}

void TIntegrationDonneesWeb::executerOperation(const TOperationWeb& Operation) {
    const QString numero =
        QStringLiteral("Opération web n° %1 (%2)").arg(Operation.SE_CODE).arg(Operation.SE_FONC_CODE);
    // A refusal returns normally, so appliquerPuisRetirer then removes the row; a failed statement
    // throws, so the row stays. Replacing one with the other would change what becomes of the row.
    const QString refus = RefusOperationWeb(Operation.SE_BASE, Operation.SE_REQUETE);
    if (!refus.isEmpty()) {
        const QString ligne =
            numero + QStringLiteral(" refusée, ") + refus + QStringLiteral(" : ") + Operation.SE_REQUETE;
        EcrireLigneErreur(ligne);
        refusees_ << ligne;
        return;
    }
    // Logged before execution, so the statement is on record even when it fails.
    EcrireLigneErreur(numero + QStringLiteral(" rejouée sur ") + kDCompta + QStringLiteral(" : ") +
                      Operation.SE_REQUETE);
    try {
        ExecuterSQL(kDCompta, Operation.SE_REQUETE);
    } catch (const std::exception& e) {
        EcrireLigneErreur(numero + QStringLiteral(" en échec, elle reste à intégrer : ") +
                          MessageException(e));
        throw;
    }
}

void TIntegrationDonneesWeb::rejouerSaisies() {
    // These rows are replayed whatever the run's mode and before any question is asked: a later No
    // does not undo them.
    if (!TableMySQLExiste(BaseWebDossierConnectee(), QStringLiteral("SYNCHRO_ENREG")))
        return;
    for (const TOperationWeb& o : lireOperations<TOperationWeb>(QStringLiteral(
             "select * from synchro_enreg where (se_fonc_code = \"CSAI\") order by se_code"))) {
        // The lambda refers to the loop's row, which is sound because appliquerPuisRetirer calls
        // it before returning and does not keep it.
        appliquerPuisRetirer(o.SE_CODE,
                             marqueOperationWeb(o.SE_CODE, o.SE_FONC_CODE, o.SE_REQUETE, o.SE_COMMENTAIRE),
                             [&] { executerOperation(o); });
    }
}

void TIntegrationDonneesWeb::rejouerJournal(const QStringList& References, const TListeEntier& SupprimerCoche,
                                            const TListeEntier& SupprimerNonCoche) {
    if (!RepliquerSurBaseWeb(true))
        return;
    // Apart from CIRB rows, which are left in the journal, all rows are taken, including codes
    // that conditionMode does not list. The lists from the review decide only what is done with
    // CPLC and CCOR rows.
    for (const TOperationWeb& o : lireOperations<TOperationWeb>(QStringLiteral(
             "SELECT * FROM SYNCHRO_ENREG WHERE SE_FONC_CODE <> \"CIRB\" ORDER BY SE_CODE ASC")))
        appliquerPuisRetirer(
            o.SE_CODE, marqueOperationWeb(o.SE_CODE, o.SE_FONC_CODE, o.SE_REQUETE, o.SE_COMMENTAIRE),
            [&] { appliquerOperationJournal(o, References, SupprimerCoche, SupprimerNonCoche); });
    // Reached only when the whole journal has been handled; a failure or an abort in the loop
    // skips it.
    CompleterRegroupements(kDCompta);
}

void TIntegrationDonneesWeb::appliquerOperationJournal(const TOperationWeb& o, const QStringList& References,
                                                       const TListeEntier& SupprimerCoche,
                                                       const TListeEntier& SupprimerNonCoche) {
    if (o.SE_FONC_CODE == QStringLiteral("CPLC")) {
        // A reference absent from the review's list applies nothing, yet the row is still removed
        // from the journal because this method returns normally.
        if (References.contains(o.SE_COMMENTAIRE))
            executerOperation(o);
    } else if (o.SE_FONC_CODE == QStringLiteral("CCOR")) {
        // For CCOR the row's statement is not executed: its comment gives the entry to act on. "
        // 152 " is read as 152, while "abc" gives 0 and nothing is done.
        bool numerique = false;
        int ecrCode = o.SE_COMMENTAIRE.trimmed().toInt(&numerique);
        if (!numerique)
            ecrCode = 0;
        // Trouver returns a position, so 0 is a match too. The checked list is searched first: a
        // code present in both lists is deleted, not copied again.
        if (ecrCode > 0 && SupprimerCoche.Trouver(ecrCode) >= 0) {
            SupprimerEcriture(ecrCode, false, true, {}, true, false, true);
        } else if (ecrCode > 0 && SupprimerNonCoche.Trouver(ecrCode) >= 0) {
            // The web entry exists again. Loaded without the conversion-line handling, which
            // would delete the stored conversion line that this load never saves back.
            TGenererEcriture moteur;
            moteur.SetGestionEcartConv(false);
            moteur.ChargerEcriture(ecrCode);
            moteur.CopierDansQuorel();
        }
    } else if (!o.SE_REQUETE.trimmed().isEmpty()) {
        // A blank statement is skipped without being reported, whereas executerOperation would
        // have it examined and possibly listed as refused.
        executerOperation(o);
    }
}

void TIntegrationDonneesWeb::recupererTextesRelances() {
    auto q = RequeteBaseWeb(QStringLiteral("SELECT * FROM LETTRE "));
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    {
        // All the texts are updated in one transaction, committed by Valider after the last row.
        // The inner scope ends it before the shared table is closed.
        TBlocTransactionnel bloc(m.DatabaseD_COMPTA);
        for (q->First(); !q->Eof(); q->Next()) {
            const QString haut = q->FieldByName(QStringLiteral("LET_TXT_HAUT"))->AsString().trimmed();
            const QString bas = q->FieldByName(QStringLiteral("LET_TXT_BAS"))->AsString().trimmed();
            // A web text with neither top nor bottom leaves the local row as it is, label
            // included.
            if (haut.isEmpty() && bas.isEmpty())
                continue;
            // One substitution pass: the client's texts are never read for placeholders.
            ExecuterSQL(
                kDCompta,
                QStringLiteral("UPDATE LETTRE SET LET_TXT_HAUT = %1, LET_TXT_BAS = %2, LET_LIB = %3 "
                               "WHERE LET_CODE = %4")
                    .arg(LitteralTexteJet(haut), LitteralTexteJet(bas),
                         LitteralTexteJet(q->FieldByName(QStringLiteral("LET_LIB"))->AsString().trimmed()),
                         QString::number(q->FieldByName(QStringLiteral("LET_CODE"))->AsInteger())));
        }
        bloc.Valider();
    }
    // Read again by the next comparison.
    if (TZuvTable* lettres = m.TableLETTRE(); lettres->Active())
        lettres->Close();
}

void TIntegrationDonneesWeb::recupererReleves() {
    TRecuperationCptZuvBanque recuperation;
    recuperation.Executer();
    TFormIntErreurs& rapport = recuperation.FormErreurZuvBanque();
    // The report is opened only when the batches produced lines; a run without any stays silent.
    if (rapport.ListBoxErreurs->count() > 0)
        rapport.AfficherFeuille();
}

void TIntegrationDonneesWeb::tacheIntegration(TFormRecupEcrWeb& Revue) {
    // The steps run in sequence and an exception in one skips those after it. The entries come
    // first, and the journal replay then uses the lists that the review filled in the same model.
    TIntegrationEcrWeb(Revue.Modele, FormProgressionRecupEcrWeb).IntegrerEcritures();
    if (Revue.RecupTextRelance())
        recupererTextesRelances();
    rejouerJournal(Revue.Modele.FListeRef, Revue.Modele.FListeSupEcrCoche, Revue.Modele.FListeSupEcrNonCoche);
    SynchroniserLettrageWeb(*FormProgressionRecupEcrWeb);
    SynchroniserRapprochementWeb(*FormProgressionRecupEcrWeb);
}

void TIntegrationDonneesWeb::afficherRefus() {
    if (refusees_.isEmpty())
        return;
    // The error window is shared with other steps, so its former lines are cleared and its title
    // set again before the refusals are added.
    CreerFiche<TFormIntErreurs>(FormIntErreurs);
    FormIntErreurs->setWindowTitle(QStringLiteral("Opérations web refusées"));
    FormIntErreurs->SetBoutonContinuer(false);
    FormIntErreurs->ListBoxErreurs->clear();
    FormIntErreurs->AjouterLigne(
        QStringLiteral("Ces opérations saisies sur le web n'ont pas été intégrées et ont été "
                       "retirées du journal de synchronisation :"));
    for (const QString& l : refusees_)
        FormIntErreurs->AjouterLigne(l);
    FormIntErreurs->AfficherFeuille();
}

bool TIntegrationDonneesWeb::revoir(bool TextesRelance, const std::function<void(TFormRecupEcrWeb&)>& Suite) {
    CreerFiche<TFormRecupEcrWeb>(FormRecupEcrWeb);
    TFormRecupEcrWeb& revue = *FormRecupEcrWeb;
    // Released on every way out, cancel and exception included, but only after Suite has returned:
    // copying the entries may still use this connection to transfer their documents.
    const auto liberer = qScopeGuard([&revue] { revue.LibererVarlo(); });
    revue.SetRecupTextRelance(TextesRelance);
    revue.Modele.FRecupIOrdane = RecupIOrdane;
    const bool valide = revue.AfficherFeuille();
    // The result tells only whether the review was validated. Suite reports nothing back, so a
    // task failure shown by the progress window still ends with true.
    if (valide)
        Suite(revue);
    return valide;
}

void TIntegrationDonneesWeb::apresRevue(TFormRecupEcrWeb& Revue) {
    CreerFiche<TFormProgressionRecupEcrWeb>(FormProgressionRecupEcrWeb);
    TFormProgressionRecupEcrWeb& progression = *FormProgressionRecupEcrWeb;
    // The review is captured by reference, so it must outlive the task; Executer below runs the
    // task while the review window still exists.
    progression.SurTraitement = [this, &Revue](QObject*) { tacheIntegration(Revue); };
    progression.SetPositionBarreEcritures(0);
    progression.SetPositionBarreLet(0);
    progression.SetPositionBarreRapp(0);
    progression.SetIntituleLettrage(QStringLiteral("Synchronisation du lettrage..."));
    progression.SetIntituleRapp(QStringLiteral("Synchronisation du rapprochement bancaire..."));
    // A failure of the task is shown by the window, which stays open until closed; the run goes on.
    progression.Executer();
    // Only the full mode fetches the statements here. The mode limited to them never enters this
    // method: Executer gives revoir a shorter follow-up that calls recupererReleves alone.
    if (RecupIOrdane == risToutesLesEcritures)
        recupererReleves();
    DataModuleBDDCompta().CreerBalance();
    if (ModePublicationTessald() == 0) {
        // The highest web entry code among those linked to a local entry, as ECR_CODE_MDB receives
        // the local code when an entry is copied. The control gets 0 when the query returns no
        // row.
        auto q = RequeteBaseWeb(
            QStringLiteral("SELECT MAX(ECR_CODE) as MAX_ECR FROM ECRITURE WHERE (ECR_CODE_MDB > 0)"));
        ControlerRecupWeb(q->IsEmpty() ? 0 : q->Fields(0)->AsInteger(), false);
    }
}

bool TIntegrationDonneesWeb::Executer() {
    // Cleared first, so a second run on the same object does not list the refusals of the first.
    refusees_.clear();
    if (!RepliquerSurBaseWeb(true)) {
        _MessageDlg(QStringLiteral("Le dossier doit être publié sur le web !"), mtError, mbOK);
        return false;
    }
    // The run decides from the web copy's marks: it waits while the web copy is not level with
    // the dossier's writes.
    if (!RattraperBaseWeb()) {
        _MessageDlg(MessageIntegrationReportee(), mtWarning, mbOK);
        return false;
    }
    RecupIOrdane = ModeIntegrationDonneesWeb();
    bool resultat = false;
    try {
        // Tasks come over before pending entries are counted, because an entry tied to a task
        // counts only once that task is finished.
        if (compterWeb(QStringLiteral("SELECT COUNT(*) AS NB FROM TACHE")))
            AttenteRecupererTachesDossierMySQL->Executer();
        rejouerSaisies();
        const bool textesDifferents = textesRelancesDifferents();

        // In this mode only journal rows count. With none waiting, the next condition fails on its
        // mode test and control reaches the last branch, which returns true; web entries and
        // differing texts are not looked at.
        if (RecupIOrdane == risFennorUniquement && journalEnAttente()) {
            if (question(QStringLiteral("Fennor")))
                resultat = revoir(false, [this](TFormRecupEcrWeb&) { recupererReleves(); });
        } else if (
            RecupIOrdane != risFennorUniquement &&
            (compterWeb(QStringLiteral(
                 "select count(*) as nb from ecriture left join tache on ecriture.ecr_code = tache.ecr_code "
                 "where ((ecr_code_mdb = 0) or (ecr_code_mdb is null)) and ((tache.ecr_code is null) or "
                 "(ta_termine))")) ||
             journalEnAttente() || textesDifferents)) {
            // Answering No leaves the result false, but the run continues to the synchronisation
            // of the third parties below.
            if (question(QStringLiteral("i-Ordane Vantor")))
                resultat = revoir(textesDifferents, [this](TFormRecupEcrWeb& revue) { apresRevue(revue); });
        } else {
            if (ForcerIntegration)
                _MessageDlg(QStringLiteral("Aucune donnée à intégrer !"), mtInformation, mbOK);
            resultat = true;
        }
        AttenteRecupererTiersDossierMySQL->Executer();
    } catch (...) {
        // Refused rows have already left the web journal, so they are shown even when the run
        // fails or aborts; the next run would not find them again.
        afficherRefus();
        throw;
    }
    afficherRefus();
    return resultat;
}

bool IntegrerDonneesWeb(bool ForcerIntegration) {
    TIntegrationDonneesWeb integration;
    integration.ForcerIntegration = ForcerIntegration;
    return integration.Executer();
}
