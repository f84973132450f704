// What the review of the web data finds and what the collaborator decides, without widgets: the
// web entries by journal (held back by an open task, unbalanced, eligible), their selection, the
// basket links removed, the tasks written during the review, and the checks and the summary of
// the validation. The review window (F_RecupEcrWeb) shows it; the integration reads its lists once
// the window is closed. Every read goes to the dossier's web base unless the local base is named.
#pragma once
#include "foundation/texte/U_Conteneurs.h"
#include "platform/Monnaie.h"

#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

class TAttente;
class TMemDataSet;
class TZuvTable;
class TVarloYav;

// What an integration run takes.
enum TRecupIOrdane {
    risToutesLesEcritures, // everything, bank-statement batches included
    risFennorUniquement,   // the bank-statement batches only
    risSansFennor          // everything but the bank-statement batches
};

// A journal holding web entries that wait for the integration.
struct TJournalWeb {
    QString JNL_CODE;
    QString JNL_TYPE;
};

// One line of a web entry of the journal shown, with its shown values.
struct TLigneEcrWeb {
    int ECR_CODE = 0;
    int LE_CODE = 0;
    QDate LE_DATE;
    QString LE_PIECE, CPT_CODE, TVA_CODE, LE_LIB;
    QString LE_LET_AFF; // LE_LET followed by "*" when LE_LETP1
    bool ECR_EXT_AFF = false;
    Monnaie LE_DEB_PIV, LE_CRE_PIV;
    // Kind of the entry's document reference: 1 GED, 2 basket, 0 other (always 0 outside "P"
    // journals).
    int TMP_GED = 0;
    QString ECR_GED, LE_GED, ECR_NOTE;
    bool DebutEcr = false; // first line of its entry
};

// One analytic line of a web entry line.
struct TLigneAnaWeb {
    QString ANA_N1, ANA_N2, ANA_N3, SEC_LIB;
    Monnaie ANA_MONTANT; // ANA_DEB_PIV + ANA_CRE_PIV
};

// What the check of a listed deletion reads of the local entry.
struct TEnteteSuppression {
    int ECR_CODE = 0;
    int ECR_ANNEE = 0;
    int ECR_MOIS = 0;
    double JNL_DATE_BLOQ = 0; // day number, 0 for none
    QString ECR_COL_BLOQUE;
    double ECR_DATE_VAL = 0; // day number, 0 for none
};

// Why a local entry whose deletion the client asked for cannot be deleted, read on the dossier's
// base: 11 final edition, 20 locked journal, 19 locked by a collaborator, 22 validated, 23 an
// account under supervision for a collaborator who is not a supervisor, 14 when the check itself
// fails (no valid entry date), 0 when it can be deleted.
int CodeControleSuppression(const TEnteteSuppression& Entete, bool Superviseur);
// The text of a code of CodeControleSuppression.
QString TexteCodeSuppression(int Code);

// A group of account changes of the web journal: one function code and its references (the
// journal's SE_COMMENTAIRE, "<kind>§<account>").
struct TGroupeModifCompte {
    QString SE_FONC_CODE;
    QString Libelle; // "Opérations de modifications sur le plan comptable" for "CPLC"
    QStringList References;
};

// One value of the account panel: its caption, the web value shown and whether the client
// changed it (it differs from the local account).
struct TValeurCompteWeb {
    QString Titre;
    QString Valeur;
    bool Modifiee = false;
};

// The account of a reference, after its first "§".
QString CompteReference(const QString& Reference);

class TRecupEcrWeb {
public:
    TRecupEcrWeb();
    ~TRecupEcrWeb();
    TRecupEcrWeb(const TRecupEcrWeb&) = delete;
    TRecupEcrWeb& operator=(const TRecupEcrWeb&) = delete;

    TRecupIOrdane FRecupIOrdane = risToutesLesEcritures;

    // Decisions read by the integration.
    TListeEntier FListeEcr;            // web entries selected
    TListeEntier FListeSupVarlo;       // web entries whose basket link was removed
    QStringList FListeRef;             // account changes kept
    TListeEntier FListeSupEcrCoche;    // local entries whose deletion is confirmed
    TListeEntier FListeSupEcrNonCoche; // listed deletions not confirmed (filled on validation)
    TListeEntier FListeEcrTache;       // web entries given a task during the review

    // Working lists.
    TListeEntier ListeTache;            // web entries held back by an open task
    TListeEntier ListeEcrDesequilibree; // unbalanced web entries
    TListeEntier ListeRuptureTrait;     // LE_CODE of the first line of each entry shown
    TListeEntier ListeEcrSelect;        // the current entry
    QStringList LstLongCpt;             // accounts of wrong length found by the last check

    // Filled by the pages of account changes, bank statements and deletions: the batches listed
    // and every local entry whose deletion is listed.
    int NombreLotsReleves = 0;
    TListeEntier ListeSupEcr;

    bool Superviseur = false;         // right "RSUP" on the dossier
    bool DeplacerParEcriture = false; // arrow keys move by entry (no analytics)

    // Start of a showing: empties the unbalanced, task, written-task, selection and current-entry
    // lists, and establishes Superviseur and DeplacerParEcriture.
    void Preparer();
    // The loading of the entries page and of the other operations, with its texts in Attente when
    // given: tasks, journals, then for each journal its lines and its automatic selection; the
    // first journal is shown at the end.
    void Charger(TAttente* Attente = nullptr);

    // The text of the page "Autres opérations".
    QString TexteAutresOperations() const;
    // ListeTache: the web entries with an open task.
    void ChargerTaches();
    // The journals holding a web entry not held back by a task (empty when the web base is not
    // connected); empties FListeSupVarlo.
    void ChargerJournaux();
    const QList<TJournalWeb>& Journaux() const { return journaux_; }

    // The lines of a journal, without the entries held back by a task; checks the balance of each
    // entry. EGestion for a journal that is not listed.
    void ChargerLignes(const QString& JnlCode);
    QString JournalCourant() const { return journalCourant_; }
    const QList<TLigneEcrWeb>& Lignes() const { return lignes_; }
    // The local lock date of the journal shown (0 for none, or a journal the dossier lacks).
    double DateBlocageJournalCourant() const;
    // The entries of the journal shown, in order.
    QList<int> EcrituresJournal() const;
    // The analytic lines of a web entry line.
    QList<TLigneAnaWeb> LignesAnalytiques(int LeCode) const;

    // States of a web entry.
    bool EstSelectionnee(int EcrCode) const { return FListeEcr.Trouver(EcrCode) >= 0; }
    bool EstDesequilibree(int EcrCode) const { return ListeEcrDesequilibree.Trouver(EcrCode) >= 0; }
    bool AvecTacheEcrite(int EcrCode) const { return FListeEcrTache.Trouver(EcrCode) >= 0; }
    bool LienVarloSupprime(int EcrCode) const { return FListeSupVarlo.Trouver(EcrCode) >= 0; }
    int EcritureCourante() const { return ListeEcrSelect.Count() > 0 ? ListeEcrSelect[0] : 0; }
    void DefinirEcritureCourante(int EcrCode);

    // Eligibility: the entry's general, numeric accounts all have the dossier's length. The
    // accounts of wrong length join LstLongCpt.
    bool Eligible(int EcrCode);
    // The reason of the last checks: empty, one account or several.
    QString TexteEligibilite() const;

    // Selection of the journal shown: every entry balanced, eligible and without a task written
    // here. SelectionnerJournal gives the warning to show when some entry is not eligible.
    void SelectionAuto();
    QString SelectionnerJournal();
    void DeselectionnerJournal();
    void DeselectionnerTout();
    // Toggles one entry; gives the message to show when it cannot be selected.
    QString Basculer(int EcrCode);

    // The portal document client: created and connected on first use outside client-access mode
    // (the error shown and nullptr on failure); nullptr in client-access mode.
    TVarloYav* GetVarlo();
    void LibererVarlo();
    // Extracts the entry's basket document and opens it; gives the message to show when the
    // reference is not a number.
    QString VisualiserDocumentVarlo(int EcrCode);
    void SupprimerLienVarlo(int EcrCode);
    void RetablirLienVarlo(int EcrCode);
    // A note cut at its line feeds and trimmed line by line.
    static QString TexteNote(const QString& Note);
    // Forgets the task written here for the entry and deletes it on both bases.
    void SupprimerTache(int EcrCode);

    // Validation. Each check gives the refusal to show, empty when it passes.
    QString ControlePlanClassement() const;
    QString ControleJournauxBloques() const;
    void ListerSuppressionsNonConfirmees();
    QString TexteResume(bool RecupTextRelance) const;
    // Account changes: the groups of the web journal; every reference is kept at first
    // (FListeRef). The page is shown when the web journal counts "CPLC" rows.
    QList<TGroupeModifCompte> GroupesModifCompte;
    bool ModificationsComptes = false;
    void ChargerModificationsComptes(TAttente* Attente = nullptr);
    bool ReferenceGardee(const QString& Reference) const { return FListeRef.contains(Reference); }
    void GarderReference(const QString& Reference);
    void ExclureReference(const QString& Reference);
    // The web account of a reference against the local one (empty when the web lacks it).
    QList<TValeurCompteWeb> ValeursCompteWeb(const QString& CptCode) const;

    // Deletions asked by the client of entries that came from the local base: one row per line of
    // each entry in kbmMemTableSupEcr (deleting one is refused with the silent abort). The page is
    // shown when the web journal lists some (SuppressionsListees).
    std::unique_ptr<TMemDataSet> kbmMemTableSupEcr;
    bool SuppressionsListees = false;
    void ChargerSuppressions(TAttente* Attente = nullptr);
    // Adds the lines of a local entry; an entry the local base lacks adds nothing. Code 0 confirms
    // its deletion at once.
    void ChargerEcritureASupprimer(int EcrCode);
    int CodeSuppression(int EcrCode) const;
    // The entry of each row of kbmMemTableSupEcr, in order.
    const QList<int>& LignesSupEcr() const { return lignesSupEcr_; }
    bool SuppressionConfirmee(int EcrCode) const { return FListeSupEcrCoche.Trouver(EcrCode) >= 0; }
    // Toggles a listed deletion: a confirmed one is unconfirmed, one with code 0 confirmed. The
    // refusal to show for any other code is given when Explicite (a double click), else nothing.
    QString BasculerSuppression(int EcrCode, bool Explicite);
    // The hint of a listed deletion.
    QString TexteIndicationSuppression(int EcrCode) const;

    // Bank statements: the batches of the web journal ("CIRB") with their notes, and their lines
    // in TableTmpZuv (TMP_RECUP_ZUV_BANQUE of the temporary base), whose accounts the collaborator
    // may change before the recovery reads them.
    std::unique_ptr<TMemDataSet> kbmMemTableReleve;
    std::unique_ptr<TZuvTable> TableTmpZuv;
    // Drops and creates TMP_RECUP_ZUV_BANQUE again (empty).
    void CreerTableTmpZuv();
    // Lists the batches (NombreLotsReleves) and, when there is one, fills TMP_RECUP_ZUV_BANQUE;
    // true when there is a batch.
    bool ChargerReleves(TAttente* Attente = nullptr);
    // The batch codes listed, separated by ", ".
    QString LotsReleves() const;
    // Cancels the recovery and asks the client again: the web journal's "CIRB" rows deleted, the
    // batches' tasks reopened on both bases, the batch list emptied.
    void Retransmettre();
    // An amount of TMP_RECUP_ZUV_BANQUE (a DOUBLE column) read through a table or a query, rounded
    // to the currency's precision.
    static Monnaie MontantTmpZuv(const TMemDataSet& Table, const QString& Champ);

    // The web task that tells the client that the dossier must be analysed (unbalanced entries).
    void EcrireTacheDesequilibre() const;

private:
    QString typeJournal(const QString& JnlCode) const;

    QList<TJournalWeb> journaux_;
    QHash<int, int> codesSuppression_;
    QList<int> lignesSupEcr_;
    bool tmpZuvCreee_ = false;
    QString journalCourant_;
    QList<TLigneEcrWeb> lignes_;
    std::unique_ptr<TVarloYav> varlo_;
};

// Removes every occurrence of Valeur from the list.
void RetirerDeListe(TListeEntier& Liste, int Valeur);
