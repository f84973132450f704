// One integration run of the data the firm's client entered on the dossier's web base: the
// dossier must be published; the web tasks come over, the stored entry statements are replayed,
// and when something waits (web entries, journal rows of the run's mode, reminder texts that
// differ) the collaborator is asked, reviews it (TFormRecupEcrWeb) and the integration task runs
// under the progress window: entries, reminder texts, the replay of the web journal, lettering and
// reconciliation; then the bank-statement batches, the balance rebuild and the integration control.
// Every run ends with the synchronisation of the third parties.
//
// The web journal (SYNCHRO_ENREG) holds statements written by the web side. A row runs only when
// it names the dossier's base ("DB_D_COMPTA") and holds one INSERT, UPDATE or DELETE statement
// (read by the Jet store's translator); any other row is refused: written to the error log, listed
// in the error-list window at the end of the run and removed from the journal. Each row is removed
// on its own, right after it was handled (run, skipped or refused), so that rows the web adds
// during the run stay and a handled row never runs twice; a row whose statement fails stays, with
// the rows after it, for the next run. Every statement replayed is written to the error log.
#pragma once
#include "accounting/entries/web/U_RecupEcrWeb.h" // TRecupIOrdane

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class TAttente;
class TFormRecupEcrWeb;

// The program's setting of the run's mode: registry key HKEY_CURRENT_USER
// "Software\TILGO-DREMU\DazAdoroz\IntegrationWeb", integer value "Mode" (0 everything, 1 the
// bank-statement batches only, 2 everything but them). Missing or unreadable: everything.
extern const QString CleModeIntegrationWeb;
extern const QString ValeurModeIntegrationWeb;
TRecupIOrdane ModeIntegrationDonneesWeb();

// Why a statement of the web journal may not run on the base it names; empty when it may.
QString RefusOperationWeb(const QString& Base, const QString& Requete);

class TIntegrationDonneesWeb {
public:
    TIntegrationDonneesWeb();
    ~TIntegrationDonneesWeb();
    TIntegrationDonneesWeb(const TIntegrationDonneesWeb&) = delete;
    TIntegrationDonneesWeb& operator=(const TIntegrationDonneesWeb&) = delete;

    // No question is asked, and an empty run is reported to the user.
    bool ForcerIntegration = false;
    // Wait windows of the synchronisation of third parties and of tasks.
    std::unique_ptr<TAttente> AttenteRecupererTiersDossierMySQL;
    std::unique_ptr<TAttente> AttenteRecupererTachesDossierMySQL;
    // The mode of the run, read from the program's setting by Executer.
    TRecupIOrdane RecupIOrdane = risToutesLesEcritures;

    // Runs the integration. False when the dossier is not published, when the user answers No or
    // cancels the review; true when nothing was pending or the review was validated. A failure of
    // a wait window ends the run with the silent abort.
    bool Executer();

    // The journal rows refused during the last run, as listed at its end.
    const QStringList& OperationsRefusees() const { return refusees_; }

private:
    struct TOperationWeb;
    bool compterWeb(const QString& Sql) const;
    bool journalEnAttente() const;
    bool textesRelancesDifferents() const;
    bool question(const QString& Donnees) const;
    void rejouerSaisies();
    void rejouerJournal(const QStringList& References, const TListeEntier& SupprimerCoche,
                        const TListeEntier& SupprimerNonCoche);
    void executerOperation(const TOperationWeb& Operation);
    // The local change of one journal row of the replay.
    void appliquerOperationJournal(const TOperationWeb& Operation, const QStringList& References,
                                   const TListeEntier& SupprimerCoche, const TListeEntier& SupprimerNonCoche);
    bool revoir(bool TextesRelance, const std::function<void(TFormRecupEcrWeb&)>& Suite);
    void apresRevue(TFormRecupEcrWeb& Revue);
    void tacheIntegration(TFormRecupEcrWeb& Revue);
    void recupererTextesRelances();
    void recupererReleves();
    void afficherRefus();

    QStringList refusees_;
};

// The accounting data module's web integration: one run with ForcerIntegration as given.
bool IntegrerDonneesWeb(bool ForcerIntegration);
