// The entry engine: one accounting entry of the current dossier at a time, a header and its lines
// (each with optional due dates and analytic lines), written to the dossier base "DB_D_COMPTA" as
// lines are added and checked before anything is written.
//
// This unit holds the records, the engine's state and options, the read-only helpers on the
// cached lines, the checks with their codes (TErreurEcriture) and the default error method that
// asks the user, and the lock predicates (journal lock date, collaborator lock, validation,
// supervision) that the deletion routines use too.
//
// Amounts are Monnaie from column to sum; only LE_TAUX is a double. Dates are day numbers, 0
// meaning none. Callers hold the engine (std::unique_ptr) and hand out IGenererEcriture pointers,
// which never own it.
#pragma once
#include "accounting/accounts/U_UtilsTVA.h" // TTypeTVAEncaissDecaiss
#include "accounting/entries/U_LigneStockee.h"
#include "environment/gestion/U_TypesGestion.h"     // EGestion
#include "foundation/texte/U_UtilsGestionGeneral.h" // TErreurEcriture
#include "platform/Monnaie.h"

#include <QtCore/QChar>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// Origin of an entry, stored as the integer column ECR_STATUT.
enum TEcrStatut : quint8 {
    tesDefaut,
    tesImport,
    tesXum,
    tesZuvBanque,
    tesYav,
    tesIOrdane,
    tesPaniere,
    tesRobot
};
// The stored value read back: anything outside 0..7 is tesDefaut.
TEcrStatut EcrStatutDepuisEntier(qint64 Valeur);

// Entry header.
struct TEcriture {
    quint16 ECR_ANNEE = 0;
    quint8 ECR_MOIS = 0;
    QChar ECR_MON;        // 'E' euro, 'F' franc
    bool ECR_EXT = false; // reversal flag
    int ECR_CODE = 0;     // 0 before creation, -3 in the export mode
    QString ECR_REF;
    QString JNL_CODE;
    QString ECR_GED;            // "GED;%d"
    double ECR_DATE_IMPORT = 0; // carried, never written by the engine
    double ECR_QUOREL = 0;
    int ECR_CODE_MYSQL = 0; // code of the entry on the web base
    TEcrStatut ECR_STATUT = tesDefaut;
    int ECR_EIC = 0; // only carried
};

// Due date of a line.
struct TEcheance {
    int LE_CODE = -1;
    int ECH_CODE = -1; // -1 when not read back, -3 in the export mode
    double ECH_DATE = 0;
    Monnaie ECH_MONTANT;
    int ECH_VAL_ECR = 0;
    int ECH_BQE_DOSSIER = 0;
    int ECH_BQE_TIERS = 0;
    QChar ECH_REGL;
};

// Analytic line of a line.
struct TAnalytique {
    int LE_CODE = -1;
    int ANA_CODE = -1; // -1 when not read back, -3 in the export mode
    QString ANA_N1, ANA_N2, ANA_N3;
    Monnaie ANA_DEB, ANA_CRE;
};

// The due dates and analytic lines of a line are lists shared by the copies of the line record
// (U_ListesEcriture.h): a copy of a line sees the same list, the last record to drop a list frees
// it, and freeing a list never deletes rows. Null when the line has none.
class IListeEcheances;
class IListeAnalytique;

class TMemDataSet;
struct TEcriture;
// The stored columns of the header of the row Rang stands on (period, currency, reversal flag,
// reference, journal, document, web date, origin) into Ecriture; its codes are left as they are.
void LireEntete(TMemDataSet& Rang, TEcriture& Ecriture);

// Entry line: its columns as its row holds them, with its due dates and analytic lines.
struct TLigneEcriture : TLigneStockee {
    std::shared_ptr<IListeEcheances> ListeEcheances;
    std::shared_ptr<IListeAnalytique> ListeAnalytique;
    QString LE_INFOS_EIC; // only carried, never written
};

// The conversion-difference line written by the last save.
struct TLigneEcartConv {
    int LE_CODE = -1;
    int LE_ORDRE = 0;
    quint8 LE_JOUR = 0;
    QString CPT_CODE;
    QString LE_LIB;
    Monnaie LE_DEB_PIV, LE_CRE_PIV;
};

// A conversion-difference line found while loading.
struct TSvgEcartConv {
    QString CPT_CODE;
    Monnaie LE_DEB_PIV, LE_CRE_PIV;
    quint16 ECR_ANNEE = 0;
    quint8 ECR_MOIS = 0;
    quint8 LE_JOUR = 0;
};

class TCacheEcriture;
class TGenererEcriture;
class TThreadBalanceCpt;
class TZuvDataSet;
class TZuvTable;

// The balance updates an entry makes, by default those of the accounting data module (each takes
// the dossier's balance lock and raises EGestion naming its holder when it cannot).
class IBalanceEcriture {
public:
    virtual ~IBalanceEcriture() = default;
    virtual void MAJBalance(const QString& CptCode, Monnaie Debit, Monnaie Credit, double DateEcr,
                            bool IgnorerSynchroMySQL, bool IgnorerRazVisasNp1, bool ActiverCompte,
                            bool RazVisasRevCompte) = 0;
    virtual void GererDerevision(const QString& CptCode, Monnaie Debit, Monnaie Credit, double DateEcr,
                                 bool IgnorerRazVisasNp1) = 0;
};

// ---- Hooks into the windows of the chart of accounts and of analytic entry (installed by their
// owners at start-up; each is "not available" until then)
struct TCrochetsSaisieEcriture {
    // The account window on the row TableCompte stands on (already in edit), the number not
    // changeable unless ModifNum; true when the user validated. Without it a created account is
    // only reported in ListMsgGen.
    bool (*ModifCompte)(TZuvTable& TableCompte, bool ModifNum) = nullptr;
    // Copies account CptCode of the COMPTE dataset to the dossier's web base.
    void (*AjouterCompteWeb)(TZuvDataSet& DataSet, const QString& CptCode) = nullptr;
    // The analytic entry window on line LeCode, written with its balances (not yet in the
    // engine's cache), once no transaction is open. Without it the line is written without
    // analytic lines and the error log says so.
    void (*SaisieAnalytique)(int LeCode) = nullptr;
};
TCrochetsSaisieEcriture& CrochetsSaisieEcriture();

// The error method sees every refused check; setting the code to eeOk lets the operation go on.
using TMethodeErreurEcriture = std::function<void(TErreurEcriture& ErreurEcriture)>;

// ---- A check's box met inside a transaction. No box waits on a person while the thread holds a
// transaction of a base open (U_GardeFenetres): the default error method, asked to show the box of
// a refused check there (a question or a warning), ends the road instead with TQuestionDifferee,
// unless the road's owner was answered Yes to that question before (TQuestionsRoute). The
// road's transaction rolls back; its owner asks the question once no transaction is open and runs
// the road again with the answer.
class TQuestionDifferee : public EGestion {
public:
    // The check's text: what a caller that does not ask shows.
    explicit TQuestionDifferee(TErreurEcriture Erreur);
    TErreurEcriture Erreur;
};

// The questions of a road that opens its own transaction, asked outside it. While one lives, the
// questions its road's checks met and that were answered Yes let the same checks through when the
// road runs again inside its transaction. A road inside another one (a transaction already open
// when it begins) asks nothing: its questions go on to the outer road's owner.
class TQuestionsRoute {
public:
    TQuestionsRoute();
    ~TQuestionsRoute();
    TQuestionsRoute(const TQuestionsRoute&) = delete;
    TQuestionsRoute& operator=(const TQuestionsRoute&) = delete;
    // The road may ask: no transaction was open when it began.
    bool PeutDemander() const { return peutDemander_; }
    // After the road ended on Question and its transaction rolled back: the question asked (its
    // box, through the default error method). True when the check was confirmed: the road runs
    // again, the check letting it through; false: the road ends with the check's code.
    bool Demander(const TQuestionDifferee& Question);
    // Inside a transaction: the road under way on this thread had Erreur's question answered Yes.
    static bool Confirmee(TErreurEcriture Erreur);

private:
    bool peutDemander_ = false;
    QList<int> confirmees_;
    TQuestionsRoute* precedente_ = nullptr;
};
using TSurChargerEcriture = std::function<void(int LeCode)>;
using TEvenementEcriture = std::function<void(TGenererEcriture& Sender)>;

// The interface most callers use. It never owns the engine.
class IGenererEcriture {
public:
    virtual TEcriture GetEcriture() const = 0;
    // A copy of a cached line; an index outside the cache raises.
    virtual TLigneEcriture LLignes(int Index) const = 0;
    virtual int GetNbLignes() const = 0;
    virtual bool GetChargementPartiel() const = 0;
    virtual Monnaie GetSolde() const = 0;
    virtual TMethodeErreurEcriture GetMethodeErreurEcriture() const = 0;
    virtual void SetMethodeErreurEcriture(TMethodeErreurEcriture Methode) = 0;
    virtual TSurChargerEcriture GetSurChargerEcriture() const = 0;
    virtual void SetSurChargerEcriture(TSurChargerEcriture Evenement) = 0;
    virtual void SetGestionEcartConv(bool Valeur) = 0;
    virtual bool GetRazVisasRevCompte() const = 0;
    virtual void SetRazVisasRevCompte(bool Valeur) = 0;
    virtual void SetBalanceThreadSecondaire(bool Valeur) = 0;
    virtual TLigneEcartConv GetLigneEcartConv() const = 0;
    virtual bool GetMAJBalance() const = 0;
    virtual void SetMAJBalance(bool Valeur) = 0;
    virtual bool GetControles() const = 0;
    virtual void SetControles(bool Valeur) = 0;
    virtual bool GetAnalytique() const = 0;
    virtual void SetAnalytique(bool Valeur) = 0;
    virtual TEvenementEcriture GetSurAvantValiderECRITURE() const = 0;
    virtual void SetSurAvantValiderECRITURE(TEvenementEcriture Evenement) = 0;
    virtual TEvenementEcriture GetSurAvantValiderLIGNE_ECRITURE() const = 0;
    virtual void SetSurAvantValiderLIGNE_ECRITURE(TEvenementEcriture Evenement) = 0;
    virtual bool IndiceLigneExiste(int IndiceLigne) const = 0;
    virtual int NumLigneTVA() const = 0;
    virtual Monnaie MontantLigne(int NumLigne) const = 0;
    virtual int NumLigneTiers() const = 0;
    virtual int NumLigneRacineCpt(const QString& Racine, int Position = 0) const = 0;
    virtual void MethodeErreurEcritureDefaut(TErreurEcriture& ErreurEcriture) = 0;
    virtual Monnaie ObtenirSoldePivot() const = 0;
    // Due dates and analytic lines of cached line NumLgn, written at once (U_ListesEcriture.h).
    virtual void AjouterAnalytique(int NumLgn, const QString& AnaN1, const QString& AnaN2,
                                   const QString& AnaN3, const QString& SecLib, Monnaie AnaDeb,
                                   Monnaie AnaCre, bool ModeRapide) = 0;
    virtual void SupprimerEcheances(int NumLgn) = 0;
    virtual void AjouterEcheance(int NumLgn, double EchDate, Monnaie EchMontant, int EchValEcr,
                                 int EchBqeDossier, int EchBqeTiers, QChar EchRegl, bool ModeRapide) = 0;
    // Empties the line cache (rows untouched) and zeroes the header.
    virtual void ReinitialiserCache() = 0;
    // Replaces a cached line without writing anything; an index outside the cache raises.
    virtual void ModifierEnregLigneCache(int Index, const TLigneEcriture& Ligne) = 0;
    // Deferred updates and review marks (see TGenererEcriture).
    virtual void MajVisasRevCompte() = 0;
    virtual void AjouterRepartTVA(int NumLgn, TTypeTVAEncaissDecaiss TypeTVA, const QString& Operation,
                                  const QString& CodeTVA, Monnaie Montant, double DateTaux) = 0;
    virtual void ValiderRepartTVA() = 0;
    virtual void AjouterUrlEcriture(const QString& CodeURL, int Code, bool SynchroTessald) = 0;
    virtual void AjouterUrlLigneEcriture(const QString& CodeURL, int Code, bool SynchroTessald) = 0;
    virtual void ValiderUrls() = 0;
    virtual void AjouterNoteEcriture(const QString& CodeNote, int Code) = 0;
    virtual void AjouterNoteLigneEcriture(const QString& CodeNote, int Code) = 0;
    virtual void ValiderNotes() = 0;
    virtual void AjouterGEDEcriture(const QString& CodeGED, int Code, bool SynchroTessald) = 0;
    virtual void AjouterGEDLigneEcriture(const QString& CodeGED, int Code, bool SynchroTessald) = 0;
    virtual void ValiderLiensGED() = 0;
    virtual void AjouterInfosEcriture(int CodeECR, int NFec, quint16 AVa, quint16 MVa, quint16 JVa,
                                      quint16 ASa, quint16 MSa, quint16 JSa, quint16 AnneeDuJour,
                                      quint16 MoisDuJour, quint16 JourDuJour, const QString& CollVal,
                                      const QString& CollSai, const QString& CodeCollaborateurEnCours) = 0;
    virtual void ValiderInfosEcriture() = 0;
    virtual void MAJParametrageAnalytique() = 0;

protected:
    ~IGenererEcriture() = default;
};

class TGenererEcriture : public IGenererEcriture {
public:
    TGenererEcriture();
    virtual ~TGenererEcriture();
    TGenererEcriture(const TGenererEcriture&) = delete;
    TGenererEcriture& operator=(const TGenererEcriture&) = delete;

    // ---- Options (defaults: Controles, MAJBalance, Analytique, GestionEcartConv and
    // RazVisasRevCompte on, everything else off or empty)
    bool GetMAJBalance() const override { return majBalance_; }
    void SetMAJBalance(bool v) override { majBalance_ = v; }
    bool GetControles() const override { return controles_; }
    void SetControles(bool v) override { controles_ = v; }
    bool GetAnalytique() const override { return analytique_; }
    void SetAnalytique(bool v) override { analytique_ = v; }
    bool GetRazVisasRevCompte() const override { return razVisasRevCompte_; }
    void SetRazVisasRevCompte(bool v) override { razVisasRevCompte_ = v; }
    void SetGestionEcartConv(bool v) override { gestionEcartConv_ = v; }
    void SetBalanceThreadSecondaire(bool v) override { balanceThreadSecondaire_ = v; }
    bool CreerCompte = false;
    bool GenCompteAuto = false;
    bool SaisieAnaAuto = false;
    bool AfficherSaisieAna = false;
    bool NePasCalculerAna = false;
    bool SaisieMasque = false; // lines without amount allowed
    bool IgnorerRazVisasRevNp1 = false;
    QString FichierIN; // not empty: the export mode
    bool ExportIN() const { return !FichierIN.isEmpty(); }
    // Message list the caller creates and assigns; the engine adds to it with GenCompteAuto or
    // SaisieAnaAuto.
    QStringList* ListMsgGen = nullptr;

    // ---- Events
    TMethodeErreurEcriture GetMethodeErreurEcriture() const override { return methodeErreur_; }
    void SetMethodeErreurEcriture(TMethodeErreurEcriture m) override { methodeErreur_ = std::move(m); }
    TSurChargerEcriture GetSurChargerEcriture() const override { return surChargerEcriture_; }
    void SetSurChargerEcriture(TSurChargerEcriture e) override { surChargerEcriture_ = std::move(e); }
    TEvenementEcriture GetSurAvantValiderECRITURE() const override { return surAvantValiderEcriture_; }
    void SetSurAvantValiderECRITURE(TEvenementEcriture e) override {
        surAvantValiderEcriture_ = std::move(e);
    }
    TEvenementEcriture GetSurAvantValiderLIGNE_ECRITURE() const override { return surAvantValiderLigne_; }
    void SetSurAvantValiderLIGNE_ECRITURE(TEvenementEcriture e) override {
        surAvantValiderLigne_ = std::move(e);
    }

    // ---- State
    TEcriture GetEcriture() const override { return ecriture_; }
    TLigneEcriture LLignes(int Index) const override;
    // Cached lines; -1 while the header's year is 0.
    int GetNbLignes() const override;
    bool GetChargementPartiel() const override { return chargementPartiel_; }
    // Sum of debits minus credits of the cached lines.
    Monnaie GetSolde() const override;
    Monnaie SommeDebit() const;
    Monnaie SommeCredit() const;
    int DerNumEcrValidee() const { return derNumEcrValidee_; }
    TLigneEcartConv GetLigneEcartConv() const override { return ligneEcartConv_; }
    // Whether the N+1 warning was already given for this entry.
    bool AvertissementNp1Donne() const { return avertiNp1_; }

    // The seven statement queues of the deferred updates (U_GenEcrDiffere.cpp).
    QStringList ListeUpdateNote, ListeUpdateUrl, ListeUpdateURLMySQL, ListeUpdateGED, ListeUpdateGEDMySQL,
        ListeUpdateInfosEcriture, ListeRepartTVA;
    // Line code -> account of the lines that received analytic lines.
    std::map<int, QString> ListeCompteLigneAna;

    // ---- Deferred updates. Each Ajouter... queues one statement, every value as a literal of its
    // dialect; each Valider... runs its queues in order on the dossier base and, for the web
    // statements (queued with SynchroTessald), on the web base while writes are replicated there.
    // The engine never empties its queues: a runner sends everything queued since the engine was
    // created, so a caller runs each runner once per engine (ValiderRepartTVA run twice inserts
    // every share twice). A failing statement raises; those before it stay applied.
    // ECR_URL / LE_URL of entry or line Code (on the web base: the row whose _CODE_MDB is Code).
    void AjouterUrlEcriture(const QString& CodeURL, int Code, bool SynchroTessald) override;
    void AjouterUrlLigneEcriture(const QString& CodeURL, int Code, bool SynchroTessald) override;
    void ValiderUrls() override;
    // ECR_NOTE / LE_NOTE, dossier base only.
    void AjouterNoteEcriture(const QString& CodeNote, int Code) override;
    void AjouterNoteLigneEcriture(const QString& CodeNote, int Code) override;
    void ValiderNotes() override;
    // ECR_GED / LE_GED.
    void AjouterGEDEcriture(const QString& CodeGED, int Code, bool SynchroTessald) override;
    void AjouterGEDLigneEcriture(const QString& CodeGED, int Code, bool SynchroTessald) override;
    void ValiderLiensGED() override;
    // Validation and entry collaborators and dates, FEC number, and the origin (the current
    // collaborator and today) of entry CodeECR.
    void AjouterInfosEcriture(int CodeECR, int NFec, quint16 AVa, quint16 MVa, quint16 JVa, quint16 ASa,
                              quint16 MSa, quint16 JSa, quint16 AnneeDuJour, quint16 MoisDuJour,
                              quint16 JourDuJour, const QString& CollVal, const QString& CollSai,
                              const QString& CodeCollaborateurEnCours) override;
    void ValiderInfosEcriture() override;
    // A VAT-on-receipts (or on-payments) share of cached line NumLgn; an index outside the cache
    // raises std::out_of_range.
    void AjouterRepartTVA(int NumLgn, TTypeTVAEncaissDecaiss TypeTVA, const QString& Operation,
                          const QString& CodeTVA, Monnaie Montant, double DateTaux) override;
    void ValiderRepartTVA() override;
    // The accounts of ListeCompteLigneAna (a line recorded without account: the account of its
    // row) become analytic (CPT_ANA "O"), and PAR_ANA12345 is set when one of them is a class 1
    // to 5, customer or supplier account; in one transactional block.
    void MAJParametrageAnalytique() override;
    // The review marks each cached line takes away from its account's balance row (N marks up
    // to the end of year N, N+1 marks within the review of N+1, the N+1 marks of the "12"
    // accounts when a result account of N changes). An account without balance row raises
    // EGestion; an account without marks is left alone.
    void MajVisasRevCompte() override;

    // ---- Export mode: appends the entry to FichierIN (U_GenEcrExportIN.cpp): a block "1", one
    // record of 692 characters per cached line followed by one of 516 per analytic line, "3";
    // CP850, CR LF. The records are made before the file opens (a failing read leaves the file
    // as it was); the file is created when missing and closed on every path; EInOutError when it
    // cannot be opened or written (lines already written stay). An account "root;label" whose
    // account has no label is split, also in the cached line.
    void ExporterIN();

    // ---- Read-only helpers on the cached lines
    bool IndiceLigneExiste(int IndiceLigne) const override;
    // First line on a VAT account (445...), else -1.
    int NumLigneTVA() const override;
    // The line's credit when not 0, else its debit; 0 for an index outside the cache.
    Monnaie MontantLigne(int NumLigne) const override;
    // First line on a customer or supplier account ("C", "F"), else -1.
    int NumLigneTiers() const override;
    // First line whose account begins with Racine (Position 0), or the Position-th one (from 1);
    // -1 when there is none.
    int NumLigneRacineCpt(const QString& Racine, int Position = 0) const override;
    // Debit minus credit in the dossier's currency of the row the accounting data module's
    // LIGNE_ECRITURE table stands on (not of the cache).
    Monnaie ObtenirSoldePivot() const override;

    // ---- Checks. All answer eeOk while Controles is off.
    // The date rule with the final-edition test, for the entry's journal when JnlCode is given; a
    // result of eeSupN records that the N+1 warning was given. Not passed to the error method.
    TErreurEcriture ControlerDate(int J, int M, int A, const QString& JnlCode);
    // The date check of a new entry's period (its first day with the journal, its last one without
    // when the first falls before the exercise or the final edition), a refusal handed to the error
    // method; what InitEcriture checks before it writes anything.
    TErreurEcriture ControlerPeriode(int Annee, quint8 Mois, const QString& JnlCode);
    // Collective or unknown account (as the dossier base holds it now), date, journal nature
    // against the account kind; a refusal has been through the error method. A missing journal
    // raises EGestion.
    TErreurEcriture ControlerLigne(const TLigneEcriture& Ligne);
    // No line, debits differing from credits, VAT above the taxable amount in a purchase or sales
    // journal; a refusal has been through the error method.
    TErreurEcriture ControlerEcriture();
    // The checks made before every write of a line whatever Controles says; each raises EGestion.
    // The line's date is (Annee, Mois, Ligne.LE_JOUR).
    void ControlerLigneAvantEcriture(const TLigneEcriture& Ligne, int Annee, int Mois) const;
    // ---- Due dates and analytic lines of a cached line. The line takes a list on its first item;
    // an index outside the cache raises std::out_of_range.
    // The amount rounded to the cent; in the export mode a second due date raises EGestion.
    void AjouterEcheance(int NumLgn, double EchDate, Monnaie EchMontant, int EchValEcr, int EchBqeDossier,
                         int EchBqeTiers, QChar EchRegl, bool ModeRapide) override;
    // Payment method 'R' unless given.
    void _AjouterEcheance(int NumLgn, double EchDate, Monnaie EchMontant, QChar EchRegl = u'R');
    // Deletes the line's due dates with their rows and drops its list.
    void SupprimerEcheances(int NumLgn) override;
    // Both amounts rounded to the cent; exactly one must be non-zero. SecLib is not used. The line
    // is recorded in ListeCompteLigneAna.
    void AjouterAnalytique(int NumLgn, const QString& AnaN1, const QString& AnaN2, const QString& AnaN3,
                           const QString& SecLib, Monnaie AnaDeb, Monnaie AnaCre, bool ModeRapide) override;
    // A positive or zero amount on the debit, a negative one as a credit of its absolute value.
    void _AjouterAnalytique(int NumLgn, const QString& SecAna1, const QString& SecAna2,
                            const QString& SecAna3, Monnaie Montant);

    // ---- Building an entry. Every change is written at once (nothing in the export mode, where
    // the header gets code -3 and lines are checked and cached with code -3); a refused check has
    // been through the error method and leaves the cache and the base unchanged.
    // Starts a new entry: the date of its period checked, then the header created.
    virtual TErreurEcriture InitEcriture(int EcrAnnee, quint8 EcrMois, QChar EcrMon, const QString& JnlCode,
                                         bool EcrExt, const QString& EcrRef, const QString& EcrGed,
                                         TEcrStatut EcrStatut);
    TErreurEcriture _InitEcriture(int EcrAnnee, quint8 EcrMois, QChar EcrMon, const QString& JnlCode);
    // Rewrites the header (period, journal, reversal flag, reference; the document too in the
    // second form); the balances follow when the period crosses the review date or the exercise end.
    // What the call leaves as the engine holds it is taken from the base (another workstation's
    // move or journal stays, and the balances leave the period the base holds); a column it changes
    // that the base changed too since the engine read it: refused (RefuserEcritureModifiee).
    TErreurEcriture ModifierEcriture(int EcrAnnee, quint8 EcrMois, const QString& JnlCode, bool EcrExt,
                                     const QString& EcrRef);
    TErreurEcriture ModifierEcriture(int EcrAnnee, quint8 EcrMois, const QString& JnlCode, bool EcrExt,
                                     const QString& EcrRef, const QString& EcrGed);
    // A new line at the end: amounts rounded to the cent, account trimmed and upper-cased.
    virtual TErreurEcriture AjouterLigne(quint8 LeJour, const QString& LePiece, const QString& LeFacture,
                                         const QString& LeLib, const QString& LeLet, bool LeLetP1,
                                         double LeRapp, double LeAnc, Monnaie LeDebOrg, Monnaie LeCreOrg,
                                         const QString& CptCode, int LeFolio, int LeValEcr, int LeBqeDossier,
                                         int LeBqeTiers, QChar LeRegl, const QString& TvaCode, Monnaie LeQte,
                                         const QString& UnCode, const QString& LeCptTrf, const QString& LeGed,
                                         double LeTaux, double LeDateTva, const QString& LeNote,
                                         bool LeLetPartiel, const QString& LeChampLibre1,
                                         const QString& LeChampLibre2, Monnaie LeQte2, const QString& UnCode2,
                                         double LeDateLet, const QString& LeInfosEic);
    TErreurEcriture _AjouterLigne(quint8 LeJour, const QString& LePiece, const QString& LeFacture,
                                  const QString& LeLib, Monnaie LeDebOrg, Monnaie LeCreOrg,
                                  const QString& CptCode, const QString& TvaCode = QString(),
                                  double LeTaux = 1.0, double LeDateTva = 0, QChar LeRegl = QChar(),
                                  Monnaie LeQte = Monnaie(), const QString& UnCode = QString(),
                                  const QString& LeGed = QString(), const QString& LeNote = QString(),
                                  bool LeLetPartiel = false, Monnaie LeQte2 = Monnaie(),
                                  const QString& UnCode2 = QString(), const QString& LeInfosEic = QString());
    // Writes a prepared line and caches it at the end (IndexInsert < 0) or before IndexInsert.
    TErreurEcriture AjouterEnregLigne(const TLigneEcriture& EnregLigne, int IndexInsert = -1);
    // Inserts a line before cached line Index; the following lines move one place down.
    TErreurEcriture InsererEnregLigne(int Index, const TLigneEcriture& EnregLigne);
    // Rewrites cached line Index (EnregistrerLigne: what the change leaves as the engine held it is
    // taken from the row as the base holds it): a reconciled line whose amount changes loses its
    // reconciliation, a lettered line whose amount or account changes is unlettered with the group
    // the base holds it in, vouchers numbered with the former journal take the current one.
    TErreurEcriture ModifierEnregLigne(int Index, const TLigneEcriture& EnregLigne);
    // Amounts and account as given.
    TErreurEcriture ModifierLigne(int Index, quint8 LeJour, const QString& LePiece, const QString& LeLib,
                                  Monnaie LeDebOrg, Monnaie LeCreOrg, const QString& CptCode,
                                  const QString& TvaCode, Monnaie LeQte, const QString& UnCode,
                                  const QString& LeFacture, Monnaie LeQte2, const QString& UnCode2);
    TErreurEcriture ModifierJourLigne(int Index, quint8 LeJour);
    TErreurEcriture ModifierPieceLigne(int Index, const QString& LePiece);
    TErreurEcriture ModifierFactureLigne(int Index, const QString& LeFacture);
    TErreurEcriture ModifierLibelleLigne(int Index, const QString& LeLibelle);
    TErreurEcriture ModifierGedLigne(int Index, const QString& LeGed);
    TErreurEcriture ModifierReglementLigne(int Index, QChar LeRegl);
    // Removes line NumLgn: its amounts, account and date as the base holds them leave the balances,
    // the lettering it holds there and its analytic rows go.
    void SupprimerEnregLigne(int NumLgn);

    // The two or three lines of a counterpart: CptCode1, the VAT line when CptTVA is given, and
    // CptCode2 with both amounts exchanged; stops at the first refused line.
    TErreurEcriture Contrepartie(quint8 LeJour, const QString& LePiece, const QString& LeFacture,
                                 const QString& LeLib, Monnaie LeDebOrg, Monnaie LeCreOrg,
                                 const QString& CptCode1, const QString& CptCode2, const QString& CptTVA,
                                 const QString& TVACode, const QString& LePieceTVA,
                                 const QString& LeFactureTVA, const QString& LeLibTVA, Monnaie LeDebOrgTVA,
                                 Monnaie LeCreOrgTVA);
    // ---- Lettering of the entry's lines
    // Unletters group LeLet of the account, in the cache and (outside the export mode) in the base.
    // Outside the export mode the cached lines then take the lettering their rows hold.
    void SupprimerLettrage(const QString& CptCode, const QString& LeLet);
    // Unletters every cached line lettered as its row holds it in the base (in the cache alone in
    // the export mode), whatever the engine saw of it.
    void SupprimerTousLesLettrages();
    // Letters the lines (partially with CodeLettrage); the account's last lettering code. A cached
    // line whose row another workstation lettered, unlettered, moved or changed the amounts of
    // since the engine read it is not lettered (RefuserEcritureModifiee), nor is any line of the
    // request that holds another code in the base, is on another account, or leaves a total group
    // unbalanced there (TLettrage::VerifierDemande, told what the person was shown of the lines:
    // Montrees, given by the caller for the lines of other entries, and the cached lines as the
    // engine holds them); the cached lines take what was written.
    QString AjouterLettrage(const QString& Compte, const std::map<int, double>& ListeLeCode,
                            const QString& CodeLettrage, bool LettragePartiel,
                            const TLignesMontrees& Montrees = {});

    // One balance change of a written line: directly on this thread, or with
    // BalanceThreadSecondaire handed to the balance thread (created on first need) once it has
    // finished the previous one; the account is activated here first (missing: EGestion). A
    // failure of an earlier update in the thread is raised after the hand-over.
    void MettreAJourBalanceCompte(const QString& CptCode, Monnaie Debit, Monnaie Credit, double DateEcr,
                                  bool IgnorerSynchroMySQL, bool IgnorerRazVisasNp1);
    // The balance updates used (not owned); null: the accounting data module's.
    void SetBalance(IBalanceEcriture* Balance) { balance_ = Balance; }
    IBalanceEcriture& Balance();
    // The balance thread; null until the first update that needs it.
    TThreadBalanceCpt* ThreadBalanceCpt() const { return threadBalance_.get(); }
    // Waits until the balance thread (when there is one) is idle, then raises the failure of an
    // update it ran meanwhile (EGestion with its message). Made before every direct balance
    // update and before a save.
    void AttendreThreadBalance();

    // ---- Loading and cancelling a stored entry (U_GenEcrChargement.cpp)
    // Loads the entry as the dossier base holds it at that moment (never as the data module's
    // tables read it before): its header, then its lines in their order (SurChargerEcriture called
    // with each LE_CODE first), each with its due dates (a customer or supplier line of a dossier
    // keeping them) and analytic lines (a dossier keeping analytics); an empty unit reads as " ".
    // With GestionEcartConv the stored conversion-difference lines are left out, deleted and taken
    // out of the balances in one transaction (the next save books them again). The web state is
    // read again. A missing entry raises EGestion "Ecriture %d non trouvée !".
    void ChargerEcriture(int EcrCode);
    // The same without due dates or analytic lines (ChargementPartiel); the web state is kept when
    // the same entry is loaded again.
    void ChargerEcriturePartiel(int EcrCode);
    // Completes a partial load: the header and the lines as the base holds them then (as
    // relireLignesCache), each line with the lists of the account its row holds.
    void CplmtChgmtEcr();
    // Deletes the loaded entry (header code above 0): its lines from the last (balances,
    // lettering, analytic rows, web copy), then its header; the references ">" + its reference
    // are cleared and the web header deleted. Outside the export mode all of it is one local
    // transaction, which takes every line the base holds for the entry (those another workstation
    // added since the load, and the conversion line of the last save, included), each line's
    // amounts leaving the balances at its date in the period, and under the account, the base
    // holds, its lettering there undone, and the references of the reference the base holds; a
    // failure leaves the entry, its lines in the engine and its balances as they were. Table ECRITURE on
    // another entry raises EGestion "Table écriture désynchronisée !".
    void Annuler();

    // ---- Saving an entry and the web mirror (U_GenEcrValidation.cpp)
    // Checks the whole entry (outside the export mode its header and lines as the dossier base
    // holds them, which the engine takes), stamps the collaborator
    // (MajAutoCollaborateur), puts the lines in date order, books the conversion difference of a
    // foreign-currency entry and calls SurAvantValiderECRITURE. The stamp and the order are one
    // transaction, rolled back on an exception. Fewer than two lines: EGestion after these steps.
    // In the export mode the entry is appended to FichierIN instead.
    virtual TErreurEcriture Valider(bool MajAutoCollaborateur);
    // The web state of the entry, computed on first use (false while writes are not replicated):
    // it exists on the web base (its code there becomes ECR_CODE_MYSQL), or the web side asked
    // for its deletion.
    bool EcrQuorelExiste();
    void SetEcrQuorelExiste(bool Valeur);
    bool EcrQuorelSupprime();
    void SetEcrQuorelSupprime(bool Valeur);
    // EcrQuorelSupprime or not EcrQuorelExiste: balance updates leave the web balance alone and
    // line removals are not repeated there.
    bool IgnorerSynchroMySQL();
    // Copies the loaded entry to the web base with a task telling the firm; EGestion "Copie
    // d'écriture impossible. ..." when writes are not replicated, no entry is loaded, the entry is
    // already there or its journal is not.
    void CopierDansQuorel();
    // Journal of the header before the last ModifierEcriture.
    QString JnlOrg() const { return jnlOrg_; }

    // ---- Line cache
    void ReinitialiserCache() override;
    void ModifierEnregLigneCache(int Index, const TLigneEcriture& Ligne) override;

    // Hands a refused check to the assigned error method, else to the default one.
    void TraiterErreurEcriture(TErreurEcriture& ErreurEcriture);
    // The default error method: the code's message; Yes on a confirmable code clears it.
    void MethodeErreurEcritureDefaut(TErreurEcriture& ErreurEcriture) override;

protected:
    // The cached records: appended, inserted before Index, removed (its lists dropped).
    void ajouterLigneCache(const TLigneEcriture& Ligne);
    void insererLigneCache(int Index, const TLigneEcriture& Ligne);
    void retirerLigneCache(int Index);

    // The header write of InitEcriture and ModifierEcriture.
    TErreurEcriture EnregistrerEntete(int EcrAnnee, quint8 EcrMois, QChar EcrMon, const QString& JnlCode,
                                      bool EcrExt, const QString& EcrRef, const QString& EcrGed,
                                      TEcrStatut EcrStatut, bool Creation, bool ControleDate);
    // Table ECRITURE on the entry; missing: EGestion.
    void PositionnerEcriture();
    // The data module's LIGNE_ECRITURE on line LeCode of the entry (the table read again when it
    // does not show it); missing: EGestion "Ligne écriture %d non trouvée !".
    void PositionnerLigne(int LeCode);
    // ---- The entry as the dossier base holds it. Another workstation may have changed the entry
    // since this engine loaded or last wrote it (moved it, changed its journal, a line's account,
    // amounts or lettering) or deleted it: every write that starts from the entry the engine holds
    // reads, inside its own local transaction (RequeteVerrouillee, D_BDDCompta.h: a locking read
    // where the base is on a server), what it does not itself change, and writes nothing for an
    // entry or line the base no longer holds.
    // The header as the base holds it (its code and web code the engine's); missing: EGestion
    // "Ecriture %d non trouvée !".
    TEcriture EnteteStocke();
    // The engine's header takes the stored columns of Stocke (period, currency, reversal flag,
    // reference, journal, document, web date, origin), as EnteteStocke read them.
    void prendreEntete(const TEcriture& Stocke);
    // A line as the base holds it: every column as a load reads it, its pivot amounts, and its
    // date in the period of the engine's header (which the caller took from the base): what its
    // balances hold of it. Missing: EGestion "Ligne écriture %d non trouvée !".
    struct TLigneVerifiee {
        TLigneStockee Ligne;
        Monnaie Debit, Credit;
        double Date = 0;
        bool operator==(const TLigneVerifiee&) const = default;
    };
    TLigneVerifiee VerifierLigneStockee(int LeCode);
    // The line of the row Rang stands on as a load puts it in the engine (an empty unit as " ").
    static TLigneStockee LireLigneMoteur(TMemDataSet& Rang);
    // The cached lines the base holds take their rows' columns as a load reads them (their due
    // dates and analytic lines kept): their lettering alone (ToutesColonnes false, after a
    // lettering or an unlettering), or every column but their place (LE_ORDRE), the engine then
    // holding the entry's lines as the base holds them (those it no longer holds leave, those
    // another workstation added since come last, conversion lines apart).
    void relireLignesCache(bool ToutesColonnes);
    // A lettering or unlettering of the entry's lines as one road and one local transaction:
    // ParLigne gets each cached line with its row as the base holds it (a locking read), then
    // Ensuite runs; the cached lines then take the lettering their rows hold.
    void lettrageStocke(const QString& Operation,
                        const std::function<void(const TLigneEcriture&, const TLigneStockee&)>& ParLigne,
                        const std::function<void()>& Ensuite = {});
    // The amounts of every line the base holds for the entry in or out of the balances at the
    // header's period (read inside the header's transaction; a cached line the base lacks raises).
    void DeplacerLignesBalance(int Signe);
    // Writes one line (creating its account when asked), dated in the period the base holds and
    // checked with its journal there; Ligne takes what was written, as the base holds it. A change
    // of a written line (Vue: the line as the engine held it, which the caller changed into Ligne)
    // takes from the row as the base holds it every column the caller leaves as it was (its
    // account, amounts, day, lettering...), and is refused (EGestion, RefuserEcritureModifiee)
    // when a column it changes was changed there too since; a changed amount or account unletters
    // the group the row is lettered in there and drops a reconciliation it holds. What the checks
    // read (the header, the row, the account) changed between them and the write's local
    // transaction (read again inside it) sends the line through the checks again, a few times at
    // most, then raises EGestion with the check's text; nothing is written meanwhile.
    TErreurEcriture EnregistrerLigne(TLigneEcriture& Ligne, const TLigneEcriture* Vue = nullptr);
    // One pass of it; nothing (the transaction rolled back) when something read changed meanwhile
    // and Reprendre.
    std::optional<TErreurEcriture> enregistrerLigne(TLigneEcriture& Ligne, const TLigneEcriture* Vue,
                                                    bool Reprendre);
    // Creates the account when the dossier base has it neither as an account nor as a collective.
    void CreerCompteLigne(const QString& CptCode, const QString& Libelle);
    // An account as the dossier base holds it now (inside a local transaction, a locking read where
    // the base is on a server): an account, a collective, or missing. The accounting data module's
    // COMPTE and COLLECTIF tables are read again when they show it otherwise (another workstation
    // created, renumbered or removed it since they were read).
    enum class TEtatCompte { Compte, Collectif, Absent };
    TEtatCompte EtatCompteStocke(const QString& CptCode);
    // Before a balance update on an account the data module's account table lacks (another
    // workstation made it, or renumbered another to it): the table read again when the base holds
    // it, so that the update finds it.
    void compteEnMemoire(const QString& CptCode);
    // ControlerLigne with the account's state known.
    TErreurEcriture controlerLigne(const TLigneEcriture& Ligne, TEtatCompte Etat);
    // ---- The web part of the engine's roads (a header write, a line write or removal, a save, a
    // load that drops conversion lines, a cancel; U_GenEcrValidation.cpp). A road reads the web
    // state of the entry before its local writes, collects its web statements (the header, the
    // lines with their analytic rows and due dates, the accounts they need, the balances of the
    // accounts whose amounts moved) and sends them after its local writes; a road run inside
    // another one of the same engine joins it. A web copy that could not tell the state, or that
    // refuses the statements, gets the entry and those accounts kept behind (U_EcrituresWeb): the
    // local write stands and the caller is not told of a failure.
    class TRouteWeb;
    enum class TEtatWebRoute { Aucun, Connu, Inconnu };
    // The web state before a road's local writes: Aucun while writes are not repeated there.
    TEtatWebRoute preparerWebRoute();
    // Whether a balance change of the road under way leaves the web balance alone: no road, no
    // replication, a web state unknown (the road keeps the account behind) or IgnorerSynchroMySQL.
    bool ignorerBalanceWeb();
    // A balance of the road under way changed on Compte.
    void compteRouteTouche(const QString& Compte);
    // Puts the lines in date order in the base and the cache; the web statement of the new
    // order, empty when nothing is to be sent.
    QString ClassementEcriture();
    // Books the conversion-difference line of a foreign-currency entry.
    void GererEcartConversion();
    // The web state computed once.
    void calculerEtatWeb();
    // ChargerEcriture and ChargerEcriturePartiel.
    void chargerEcriture(int EcrCode, bool Partiel);
    // The conversion-difference lines the base holds for the loaded entry leave it, and their
    // amounts the balances (one local transaction, their web part after).
    void retirerLignesConversion();
    // The due-date and analytic lists of a line loaded from its row (caches made on first need).
    void chargerListesLigne(TLigneEcriture& Ligne, std::unique_ptr<TCacheEcriture>& CacheEch,
                            std::unique_ptr<TCacheEcriture>& CacheAna);

    TEcriture ecriture_;
    std::vector<TLigneEcriture> lignes_;
    bool avertiNp1_ = false;
    bool messageRenumerotationAffiche_ = false;
    QString jnlOrg_;
    TLigneEcartConv ligneEcartConv_;
    int derNumEcrValidee_ = -1; // -2 after a cancel
    bool chargementPartiel_ = false;
    // Web state: whether the entry exists on, or was deleted from, the web base, once known; read
    // again after a catch-up of the web copy (GenerationRattrapageWeb).
    bool ecrQuorelExiste_ = false, ecrQuorelExisteConnu_ = false;
    bool ecrQuorelSupprime_ = false, ecrQuorelSupprimeConnu_ = false;
    int generationEtatWeb_ = -1;
    // The road under way, null outside one.
    TRouteWeb* route_ = nullptr;
    // A new entry this engine is building (0: none): the roads of its lines and header leave its
    // levelling on the web copy to its save (Valider), which levels it once; marqueSaisie_: the
    // mark the last of them left on it.
    int ecrSaisie_ = 0;
    QString marqueSaisie_;
    // VAT on receipts of the dossier, loaded on first need.
    bool tvaEncaissementClient_ = false, tvaEncaissementClientCharge_ = false;
    bool tvaEncaissementFournisseur_ = false, tvaEncaissementFournisseurCharge_ = false;

private:
    bool majBalance_ = true, controles_ = true, analytique_ = true, gestionEcartConv_ = true,
         razVisasRevCompte_ = true;
    bool balanceThreadSecondaire_ = false;
    IBalanceEcriture* balance_ = nullptr;
    std::unique_ptr<TThreadBalanceCpt> threadBalance_;
    TMethodeErreurEcriture methodeErreur_;
    TSurChargerEcriture surChargerEcriture_;
    TEvenementEcriture surAvantValiderEcriture_, surAvantValiderLigne_;
};

// A change of an entry that another workstation changed since the engine read it, in what the
// change touches (or a reversal of an entry changed while it was being booked): EGestion "L'écriture
// N a été modifiée sur un autre poste depuis son chargement : rechargez-la !"; nothing is written.
[[noreturn]] void RefuserEcritureModifiee(int EcrCode);

// "DATESERIAL(year, month, day)" of a day number (0: the day of origin, which reads back as 0).
QString DateSerialSQL(double Date);
// After a rolled-back transaction of "DB_D_COMPTA": the data module's entry, balance, account,
// parameter and section tables read the base again; a failure goes to the error log after Contexte.
void RelireTablesModuleCompta(const QString& Contexte);
// Web state of a stored entry, both neutral while writes are not replicated: its code on the web
// base (0 when it is not there), and whether the web side asked for its deletion.
int CodeEcritureWeb(int EcrCode);
bool SuppressionEcritureWebDemandee(int EcrCode);

// ---- Date rule: first hit wins: no such date (eeDateIncorrecte); the journal locked up to the
// month's last day or later (eeJournalBloque); before the exercise start (eeInfDateDebEx); with
// the final-edition test, not after the final edition date (eeInfDateEdDef); after the end of N+1
// (eeSupNp1); after the end of the exercise (eeSupN).
TErreurEcriture ControleDateEcriture(int J, int M, int A, bool TestEditionDefinitive, const QString& JnlCode);
// The end of N+1: the exercise end one year later, 29/02 giving 28/02 and 28/02 giving 29/02 in a
// leap year.
double FinExerciceNp1(double FinExercice);

// ---- Lock predicates
// JNL_DATE_BLOQ of the journal (0 when none); a missing journal raises EGestion.
double DateBlocageJournal(const QString& JnlCode);
// The journal is locked on or after Date; with Afficher, a warning naming the operation
// (0 "Saisie", 1 "Modification", 2 "Suppression").
bool JournalBloque(const QString& JnlCode, int Operation, bool Afficher, double Date);
// ECR_COL_BLOQUE of the entry; a missing entry raises EGestion.
void CollaborateurBlocageEcriture(int EcrCode, QString& Collaborateur);
bool EcritureBloquee(int EcrCode, bool Afficher);
// ECR_DATE_VAL is set; a missing entry raises EGestion.
bool EcritureValidee(int EcrCode, bool Afficher);
// A line's account was supervised for the entry's period and the collaborator may not change it.
bool CompteSuperviseDansEcriture(int EcrCode, bool Afficher);
