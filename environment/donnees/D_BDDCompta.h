// The process-wide accounting data module: the firm's accounting commons "DB_C_COMPTA", the base
// of the dossier open "DB_D_COMPTA", their tables reached by index, the year-end dates of the
// previous exercises and the table-use registry of worker threads. Callers always reach the
// tables through the module: several are replaced at each dossier opening.
#pragma once
#include "data/U_ZuvDataBase.h"
#include "environment/ouverture/U_ModuleCompta.h"

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/Monnaie.h"

#include <functional>

class TAttente;
struct TLigneBalance;
class TMemDataSet;
class TZuvQuery;
class TZuvTable;
class TDataModuleBDDCompta;

// Amounts of one previous exercise of an account, from the year-end archives.
struct TAnneeAnterieure {
    Monnaie BAL_DEB, BAL_CRE, BAL_SOLDE, BAL_DEB_REV, BAL_CRE_REV, BAL_SOLDE_REV;
};
using TAnteriorite = std::array<TAnneeAnterieure, 4>; // entry 0 = exercise N-1

// Currency letter ("E", "F") of exercise N-k: the dossier's for k = 0 or an exercise without
// start date, else PAR_MON_EX<k> of the dossier's parameters. Replaceable (tests).
extern std::function<QChar(int k)> MonnaieExerciceAnterieur;

// Cache of the previous-year amounts of the accounts, filled as they are asked for and emptied at
// each dossier opening.
class TBalanceAnterieure {
public:
    explicit TBalanceAnterieure(TDataModuleBDDCompta& module) : module_(module) {}
    void ToutSupprimer() { comptes_.clear(); }
    // The account's amounts, read from the archives on first request.
    TAnteriorite AnterioriteCompte(const QString& CptCode);
    int Count() const { return int(comptes_.size()); }

private:
    const TAnteriorite& charger(const QString& CptCode);
    TDataModuleBDDCompta& module_;
    std::map<QString, TAnteriorite> comptes_;
};

struct TMoisAnneeJour {
    quint16 Mois = 0, Annee = 0, Jour = 0;
};
using TNMoins = std::array<TMoisAnneeJour, 9>; // entry 0 = index 1

// Year-end dates of the nine previous exercises and the review date moved back as many years:
// the stored ends are read until the first empty one; the number of previous years counts at
// most four. A review date on the last day of its month stays on the last day of the month.
struct TExercicesAnterieurs {
    TNMoins NMoins{}, NMoinsRev{};
    int NbAnneesAnterieures = 0;
};
TExercicesAnterieurs CalculerExercicesAnterieurs(const std::array<double, 9>& finsExercices,
                                                 double dateRevision);

enum TIndexTableCompta : int {
    itECRITURE,
    itLIGNE_ECRITURE,
    itBALANCE,
    itBALANCEBrute,
    itARCHIVAGE,
    itPARAMETRE,
    itPARAMETRE_SAISIE,
    itJOURNAL,
    itEXTRA_COMPTABLE,
    itPARAMETRAGE,
    itCABINET_PARAMETRE,
    itLETTRE,
    itCYCLE,
    itRACINE_CYCLE,
    itSECTION_ANA,
    itSECTION_ANA_REV,
    itARCHIVAGE_NOTES,
    itNOTES_CYCLE,
    itTVA,
    itCOMPTE_DEREVISE,
    itCOMPTE,
    itCOLLECTIF,
    itNOTES_TIERS,
    NbTablesCompta
};

class TSynchroDocuments;

// The accounting module: its bases (U_ModuleCompta), the dossier's tables, its parameters and
// balances.
class TDataModuleBDDCompta : public TModuleCompta {
public:
    TDataModuleBDDCompta();
    ~TDataModuleBDDCompta() override;

    TZuvDataBase MySQLDataBaseDB_D_COMPTA; // web mirror of the dossier base, named when connected
    TZuvDataBase MySQLDatabaseDB_C_COMPTA; // the firm's web commons, named when connected

    // The table of an index; an index outside the list raises EGestion. Both wait while another
    // thread has reserved the table.
    TZuvTable* GetTableParIndex(int Index);
    void SetTableParIndex(int Index, std::unique_ptr<TZuvTable> Table);

    TZuvTable* TableECRITURE() { return GetTableParIndex(itECRITURE); }
    TZuvTable* TableLIGNE_ECRITURE() { return GetTableParIndex(itLIGNE_ECRITURE); }
    TZuvTable* TableBALANCE() { return GetTableParIndex(itBALANCE); }
    TZuvTable* TableBALANCEBrute() { return GetTableParIndex(itBALANCEBrute); }
    TZuvTable* TableARCHIVAGE() { return GetTableParIndex(itARCHIVAGE); }
    TZuvTable* TablePARAMETRE() { return GetTableParIndex(itPARAMETRE); }
    TZuvTable* TablePARAMETRE_SAISIE() { return GetTableParIndex(itPARAMETRE_SAISIE); }
    TZuvTable* TableJOURNAL() { return GetTableParIndex(itJOURNAL); }
    TZuvTable* TableEXTRA_COMPTABLE() { return GetTableParIndex(itEXTRA_COMPTABLE); }
    TZuvTable* TablePARAMETRAGE() { return GetTableParIndex(itPARAMETRAGE); }
    TZuvTable* TableCABINET_PARAMETRE() { return GetTableParIndex(itCABINET_PARAMETRE); }
    TZuvTable* TableLETTRE() { return GetTableParIndex(itLETTRE); }
    TZuvTable* TableCYCLE() { return GetTableParIndex(itCYCLE); }
    TZuvTable* TableRACINE_CYCLE() { return GetTableParIndex(itRACINE_CYCLE); }
    TZuvTable* TableSECTION_ANA() { return GetTableParIndex(itSECTION_ANA); }
    TZuvTable* TableSECTION_ANA_REV() { return GetTableParIndex(itSECTION_ANA_REV); }
    TZuvTable* TableARCHIVAGE_NOTES() { return GetTableParIndex(itARCHIVAGE_NOTES); }
    TZuvTable* TableNOTES_CYCLE() { return GetTableParIndex(itNOTES_CYCLE); }
    TZuvTable* TableTVA() { return GetTableParIndex(itTVA); }
    TZuvTable* TableCOMPTE_DEREVISE() { return GetTableParIndex(itCOMPTE_DEREVISE); }
    TZuvTable* TableCOMPTE() { return GetTableParIndex(itCOMPTE); }
    TZuvTable* TableCOLLECTIF() { return GetTableParIndex(itCOLLECTIF); }
    TZuvTable* TableNOTES_TIERS() { return GetTableParIndex(itNOTES_TIERS); }

    // Table-use registry: a worker thread reserves a table while it uses it.
    void AjouterUtilisationTableDansThread(TZuvTable* Table);
    void RetirerUtilisationTableDansThread(TZuvTable* Table);
    // Longest wait of an accessor for a table reserved by another thread, in milliseconds.
    int DelaiAttenteTableMs = 30000;

    // Year-end dates: index 1 to 9 (a range error otherwise).
    TMoisAnneeJour LNMoins(int Index) const;
    TMoisAnneeJour LNMoinsRev(int Index) const;
    int NbAnneesAnterieures() const { return exercices_.NbAnneesAnterieures; }
    const QString& CycleAutres() const { return cycleAutres_; }
    TBalanceAnterieure& BalanceAnterieure() { return balanceAnterieure_; }
    int NbCompteSansCol() const { return nbCompteSansCol_; }

    bool OuvertureEIC = false;
    bool RazParCabDos = false;
    bool NePasUtiliserBalanceArchiveeN = false;
    bool DemanderArchivage = true;
    bool ModeMasque = false;
    // The exercise result last computed (ResultatExercice), for the column choice ResultatRevision;
    // ResultatAJour is cleared whenever the balance changes.
    bool ResultatAJour = false;
    bool ResultatRevision = false;
    Monnaie Resultat;
    QString CodeSocieteYav;
    bool DossierValide() const { return dossierValide_; }

    // ---- Services reading the tables
    // Whether an account of the dossier is active (CPT_ACT "O").
    bool DossierAvecCompteActif();
    // GED folder of a journal; an unknown journal raises EGestion.
    int ArbogedIdJournal(const QString& JnlCode);
    // GED folder of a journal nature for the current firm (1 purchases, 2 sales, else -1); an
    // unknown firm raises EGestion.
    int ArbogedIDNature(int NatureJnl);
    int ArbogedIDNature(const QString& JnlCode);

    // ---- Commons
    // Opens "C_COMPTA.MDB" of the commons folder with its upgrade, its integrity definition, the
    // cycles, the firm parameters and the firm's row of CABINET_PARAMETRE (added when missing);
    // in its wait window with GestionAttente (a failure is shown there and raises EAbort).
    void OuvrirCommun(bool GestionAttente = false) override;
    void AttenteOuvrirCommunSurTraitement(TAttente& Attente);
    void FermerCommun() override;
    // Code of the cycle of the accounts that no account root matches, from the firm's cycles.
    void AffectationORICycles();

    // ---- Dossier
    // Opens the dossier's "D_COMPTA.MDB" with its integrity definition, then its parameters and
    // tables in the wait window; false when it cannot be opened (the reason shown by the window or
    // in the error log).
    // OuvrirDossierQuorel: a dossier published on the web opens its web mirror too (the
    // accounting and payroll programs only).
    bool OuvrirDossier(const QString& DosCode, bool Script = false, bool LeverErreurSiPasOuvert = false,
                       bool OuvrirDossierQuorel = true) override;
    void AttenteOuvrirDossierSurTraitement(TAttente& Attente);
    void FermerDossier() override;
    // Payment mode of the dossier's bank in the commons ("R" when none).
    void ChargerModeReglBqDossier();
    QChar ModeReglBqDossier() const { return modeReglBqDossier_; }
    // (Re)opens the parameter tables and recomputes the previous exercises.
    void MAJParametres();

    // ---- Web mirror of the dossier and web commons of the firm (D_BDDComptaWeb.cpp)
    // Prepares the mirror "d_<dossier>" and, with ConnecterBase, connects it and brings its
    // structure up to date (DefinirMiseAJourStructureComptaMySQL); false (after a message) when it
    // cannot. From the connection on, its exchanges are bounded by kDelaiBaseWebInteractif: a
    // server that stops answering ends the opening at the first bound reached, with one box saying
    // that the web copy does not answer.
    bool OuvrirDossierMySQL(bool ConnecterBase);
    // Closes the mirror once the sends of other threads on it have ended (U_TachesMiroir) and the
    // web copy's writer has kept what they left (CrochetsCopieWeb().Fermeture).
    void FermerDossierMySQL();
    // The firm's web commons "C_COMPTA", connected on first use when its schema exists; a failure
    // raises EGestion.
    TZuvDataBase& _MySQLDatabaseDB_C_COMPTA();
    // The dossier is published for the web accounting module; setting it also writes the mirror
    // through the web copy's writer (as MAJBalanceMySQL sends, no account marked).
    bool ParQuorel() const { return parQuorel_; }
    void SetParQuorel(bool Valeur);
    // Integrates what was entered on the web (the entries layer registers it; EGestion until then).
    bool IntegrerDonneesQuorel(bool PForcerIntegration);
    // Function codes of the web user in client access (FONC_CODE, unique key "PrimaryKey"),
    // filled at the opening of a published dossier: the user's rights on the mirror when it has
    // some, else every function of the mirror.
    TMemDataSet& kbmMemTableFonctionAccesClient() { return *fonctionsAccesClient_; }
    void ChargerFonctionsAccesClient();
    // Name of the running program, which decides whether a published dossier opens its mirror
    // (replaceable in tests).
    QString (*NomProgrammeCourant)() = &NomExecutable;

    // ---- Balance and cycles (D_BDDComptaBalance.cpp). The balance lock "MAJBALANCE" of the
    // dossier (TSemaphore: it dies with its holder) serialises the writers of all workstations:
    // every transaction of the dossier base takes it before anything else and holds it to its end,
    // a balance write outside one takes it for the write, the rebuild from its computation to its
    // rows. A writer waits for it 10 s at most, then EGestion naming the holder its row names (a
    // long work's: the rebuild), nothing written.
    // Adds an entry line's amounts to its account's balance row (created when missing), resets the
    // review visas the line invalidates and repeats the change on the web mirror. The row is judged
    // as the base holds it under the lock (read locked on a server) and changed by statements in
    // the caller's transaction that add the amounts to the totals the base holds when they run:
    // nothing the module's table read earlier decides a stored total, and the table then shows the
    // row as written. The mirror follows inside the road of the web copy's writer under way on
    // this thread, else inside a road of its own that the writer opens (CrochetsCopieWeb().Route),
    // the account marked behind before its row is written.
    void MAJBalance(const QString& CptCode, Monnaie Debit, Monnaie Credit, double DateEcr,
                    bool IgnorerSynchroMySQL, bool IgnorerRazVisasNp1, bool ActiverCompte,
                    bool RazVisasRevCompte);
    // The web mirror's balance row of the account brought to the dossier's stored N and N+1 totals
    // (rounded to the cent) plus the amounts of the web lines the dossier does not hold yet (the
    // client's entries typed on the web, not integrated nor copied here: summed by the web server
    // when the statement runs, past the exercise end in N+1), the row created with CptCateg and
    // CycCode when missing and the account active there: set, not added, so that a second run
    // changes nothing more and the next update of the account mends an earlier failure. Once the
    // local row is written: inside a road of the web copy's writer under way on this thread
    // (RouteBaseWebEnCours: an entry's write), the statements join it, the account kept behind
    // until they reach the web copy; else the writer sends them in a road of their own (the account
    // marked, then levelled with them). A road whose send levels the account (NiveleComptes) takes
    // the account alone: its levelling sets the row. False when that road's web part failed
    // (logged, shown; the account stays marked).
    bool MAJBalanceMySQL(const QString& CptCode, const QString& CycCode, QChar CptCateg);
    // Its statements, for a road that sends them with its own after its local commit; without
    // cycle and category, those of the account's local row (no category there: ObtenirTypeCompte;
    // no row there: no total here, the web row goes, or takes the web lines' amounts alone when
    // the web copy has lines of the account; none is made). Inside a levelling of web balance rows
    // (TNiveauBalancesWeb), the web lines' amounts are left to the levelling's statement.
    QStringList RequetesBalanceMySQL(const QString& CptCode, const QString& CycCode, QChar CptCateg);
    QStringList RequetesBalanceMySQL(const QString& CptCode);
    // The review visas an entry's lines take away (as MAJBalance resets them), each line given
    // by its account and date, in the entry's order: each account's row read once as the base
    // holds it (locked), judged line by line, its visas then set by one statement only where the
    // row holds a review mark (those of the lines before a line that takes their N+1 visas from the
    // result accounts written before that one); the module's table then shows the rows. The first
    // account without a row stops the lines there (those before it written): its code, else empty.
    QString RazVisasRevision(const QList<std::pair<QString, double>>& Lignes, bool IgnorerRazVisasNp1);
    // The module's copy of the account's balance row made what the base holds (after a statement
    // changed it).
    void RelireBalance(const QString& CptCode);
    // Records in COMPTE_DEREVISE the review visas an entry line takes away, judged on the balance
    // row as the base holds it and written by statements (the row created when missing); the
    // module's table then shows the rows written.
    void GererDerevision(const QString& CptCode, Monnaie Debit, Monnaie Credit, double DateEcr,
                         bool IgnorerRazVisasNp1);
    // Rebuilds BALANCE from the balance engine in its wait window, keeping the review visas: the
    // rows, the accounts they activate and the rows' cycles in one transaction, under the balance
    // lock from the computation on. No row for a line without an account. When the web copy
    // follows the dossier, the accounts whose rows it writes or drops are marked in that
    // transaction and levelled on the web copy from the dossier base once it committed.
    void CreerBalance();
    void AttenteCreerBalanceSurTraitement(TAttente& Attente);
    // CPT_ACT of every account from its use in the archives and the entries.
    void RecadrerCompteActiveDesactive();
    void AttenteRecadrerCompteActDesactSurTraitement(TAttente& Attente);
    // Review cycle of an account: the cycle of its longest root, else CycleAutres.
    QString TrouverCycle(const QString& CptCode);
    // CYC_CODE of every balance row from the firm's account roots, in one transaction (in its wait
    // window), then the dossier's cycles version made the firm's.
    void MAJCycleBalance();
    void AttenteMAJCycleSurTraitement(TAttente& Attente);

    // Calculated fields: balances and previous-year amounts of the balance rows; the journal's
    // last entry month and blocking date, computed only while CalculerDateJnl(true) holds.
    void TableBALANCECalcFields(TMemDataSet* DataSet);
    void TableJOURNALCalcFields(TMemDataSet* DataSet);
    void CalculerDateJnl(bool Activer);

    // Wait windows of the long tasks.
    TAttente& AttenteOuvrirDossier() { return *attenteOuvrirDossier_; }
    TAttente& AttenteOuvrirCommun() { return *attenteOuvrirCommun_; }
    TAttente& AttenteCreerBalance() { return *attenteCreerBalance_; }
    TAttente& AttenteMAJCycle() { return *attenteMAJCycle_; }
    TAttente& AttenteRecadrerCompteActDesact() { return *attenteRecadrer_; }

private:
    void attendreTableLibre(TZuvTable* table);
    void ouvrirTableDossier(TZuvTable* table);
    void ouvrirParametre();
    // DOS_OBS of the current dossier in the commons, without a final NUL.
    QString lireObservationDossier();
    // At dossier opening: the rebuild a balance without its review amounts or the parameter
    // PAR_RECALCULER_BALANCE asks for.
    void recalculerBalanceSiDemande();
    // The web mirror of a published dossier at its opening; false when the dossier must not open.
    bool ouvrirMiroirALOuverture(bool OuvrirDossierQuorel);
    // Connects the prepared mirror and brings its structure up to date, under the short bound.
    void connecterBaseWeb();
    // The sends of other threads ended and the writer told, the mirror closed.
    void fermerBaseWeb();
    // The module's own statements for the mirror (MAJBalanceMySQL, SetParQuorel), through the web
    // copy's writer only (dansRouteBaseWeb); nothing while the mirror is not connected.
    bool envoyerBaseWeb(const QString& Operation, const QStringList& Requetes, const QString& Compte);
    // Runs Ecriture inside a road of the web copy's writer: the one under way on this thread, else
    // one of its own (CrochetsCopieWeb().Route: Compte marked before Ecriture, what joined the road
    // sent after it; false when that failed). Without the writer installed, EGestion before
    // anything is written.
    bool dansRouteBaseWeb(const QString& Operation, const QString& Compte,
                          const std::function<void()>& Ecriture);
    bool parQuorel_ = false;
    std::unique_ptr<TMemDataSet> fonctionsAccesClient_;
    // Persistent fields of the balance and journal tables for the open dossier's structure (the
    // columns it has), with their calculated fields (D_BDDComptaChamps.cpp).
    void preparerChampsTable(TZuvTable* Table);
    static void definirChampsExtraComptable(TZuvTable& Table);
    // Every transaction of the dossier base takes the balance lock first (DatabaseD_COMPTA.AvantBloc).
    void installerVerrouBalance();
    // The rebuild's work (AttenteCreerBalanceSurTraitement, inside the web copy's road when the web
    // copy follows the dossier).
    void creerBalance(TAttente& Attente);
    // The statements giving every balance row its cycle, in the transaction open.
    void majCycles(TAttente& Attente);
    // The dossier's cycles version made the firm's.
    void prendreVersionCycles();
    void ajouterComptesActif(const QString& Table);
    void restaurerVisasRevision(const QString& CptCode, TLigneBalance& Ligne);
    void insererLigneBalance(const QString& CptCode, const std::array<Monnaie, 8>& Montants);

    std::unique_ptr<TAttente> attenteOuvrirDossier_, attenteOuvrirCommun_, attenteCreerBalance_,
        attenteMAJCycle_, attenteRecadrer_;
    // Rebuild state: review marks saved before the rebuild and the accounts given a row.
    std::map<QString, QStringList> visasSauves_;
    QStringList comptesBalance_;

    std::unique_ptr<TSynchroDocuments> synchroDocuments_; // a dossier on the data service
    std::array<std::unique_ptr<TZuvTable>, NbTablesCompta> tables_;
    std::map<const TZuvTable*, Qt::HANDLE> tablesDansThread_;
    QMutex scTablesDansThread_;
    TExercicesAnterieurs exercices_;
    TBalanceAnterieure balanceAnterieure_{*this};
    QString cycleAutres_, dosObs_;
    int nbCompteSansCol_ = 0;
    bool dossierValide_ = false;
    QChar modeReglBqDossier_ = u'R';
};

// Registered by the entries layer: integration of the data entered on the web, and the catch-up
// of the mirror's structure after its connection.
void DefinirIntegrationDonneesWeb(std::function<bool(bool ForcerIntegration)> Integration);
bool IntegrationDonneesWebDefinie();
void DefinirMiseAJourStructureComptaMySQL(std::function<void(TZuvDataBase&)> MiseAJour);
bool MiseAJourStructureComptaMySQLDefinie();

// Statements giving the balance rows their cycle from the firm's roots, taken longest first
// (pairs root, cycle, in that order): one per run of one cycle, at most 30 roots each.
QStringList RequetesCyclesBalance(const std::vector<std::pair<QString, QString>>& RacinesCycles);

// Whether writes are to be repeated on the dossier's web mirror: never while it is not connected;
// else when forced or when the dossier is published in the mode that keeps the mirror in step
// (PAR_MODE_PUBLICATION_TESSALD 0).
bool RepliquerSurBaseWeb(bool Forcer = false);

// One levelling of web balance rows (the items of one send of the web copy's writer, made under
// its writers' lock from one view of the dossier base): while it lives on this thread,
// TDataModuleBDDCompta::RequetesBalanceMySQL sets an account's web row to the dossier's totals
// alone, and Requetes then gives the one statement that adds to all those rows the web lines the
// dossier does not hold yet, read once (grouped by account, through the web copy's key of the lines
// by account: those accounts' waiting lines alone), the web entries copied here read once. The
// caller sends it after the others, in the same web transaction: each row is then set as
// RequetesBalanceMySQL sets it outside a levelling. A levelling made inside another one leaves
// the lines to the outer one.
class TNiveauBalancesWeb {
public:
    TNiveauBalancesWeb();
    ~TNiveauBalancesWeb();
    TNiveauBalancesWeb(const TNiveauBalancesWeb&) = delete;
    TNiveauBalancesWeb& operator=(const TNiveauBalancesWeb&) = delete;
    // An account (its MySQL literal) whose row was set to the dossier's totals.
    void Ajouter(const QString& Code);
    // The statement adding the waiting lines to the rows set since the last call (none: empty).
    QStringList Requetes();

private:
    QStringList comptes_;
};

// The dossier's web mirror while it is connected, else null. For reads: the roads write it through
// the web copy's writer (accounting/copieweb).
TZuvDataBase* BaseWebDossier();
// Whether Base is the dossier's web mirror (connected or not).
bool EstBaseWebDossier(const TZuvDataBase& Base);
// The same, raising EGestion "Base web du dossier non disponible !" while it is not connected.
TZuvDataBase& BaseWebDossierConnectee();
// A query opened on the connected web mirror (BaseWebDossierConnectee).
std::unique_ptr<TZuvQuery> RequeteBaseWeb(const QString& SQL);

// The bound of each exchange with the web mirror's server from the opening on, in seconds (the
// structure check, the roads, the catch-up, the integration): a person waits no longer on a server
// that stopped answering. Only the changes of its structure (SousDelaisReglagesBaseWeb) keep the
// settings' bounds.
constexpr unsigned kDelaiBaseWebInteractif = 15;
// Runs Changement, a change of Base's structure (long on a large copy), under the settings'
// bounds; on the dossier's web mirror the short bound comes back after it, whatever it raised. On
// another base it just runs it.
void SousDelaisReglagesBaseWeb(TZuvDataBase& Base, const std::function<void()>& Changement);

// A query of the dossier base inside the local transaction open on it, whose rows stay as read
// until the transaction ends: a locking read (FOR UPDATE) where the base is on a server, which
// another workstation's writes of those rows, and its own locking reads of them, wait for; on the
// Jet store the transaction already holds the whole base.
std::unique_ptr<TZuvQuery> RequeteVerrouillee(const QString& SQL);

// Reserves a table for the calling thread for its lifetime, so that a worker that ends by an
// exception never leaves the table reserved.
class TUtilisationTableDansThread {
public:
    TUtilisationTableDansThread(TDataModuleBDDCompta& module, TZuvTable* table);
    ~TUtilisationTableDansThread();
    TUtilisationTableDansThread(const TUtilisationTableDansThread&) = delete;
    TUtilisationTableDansThread& operator=(const TUtilisationTableDansThread&) = delete;

private:
    TDataModuleBDDCompta& module_;
    TZuvTable* table_;
};

// The instance, created on first use.
TDataModuleBDDCompta& DataModuleBDDCompta();
// Frees the instance (end of the process, tests).
void LibererDataModuleBDDCompta();
// Start-up: the module answers the accounting commons opening, the firm parameters, the kept
// exercise result, the current entry line, the dossier's web base and whether its commons are
// connected.
void EnregistrerDataModuleBDDCompta();
