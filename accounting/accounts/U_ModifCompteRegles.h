// Rules of the account window, kept apart from the widgets so that they run without a display: the
// VAT column rule, the defaults of a new account, the label proposed from the reference chart, the
// display predicates of the tabs and groups, and the filters of the pickers.
#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class TMemDataSet;

// ---- Account kinds (by the number's first character)

bool EstNumeroClient(const QString& Numero);      // "C..."
bool EstNumeroFournisseur(const QString& Numero); // "F..."
bool EstNumeroTiers(const QString& Numero);       // customer or supplier
// A stock account: 31 to 38.
bool EstCompteStock(const QString& Numero);

// ---- VAT root lists

// The three ";"-separated root lists of the dossier's VAT settings.
struct TRacinesTVA {
    QString TTC, Investissement, AchatsFranchise;
};
// The lists of the open dossier (empty without the review application).
TRacinesTVA RacinesTVADossier();

// ---- VAT column rule

// True when the column does not apply to the account (its control is hidden, its value emptied at
// save). Columns: 0 and 1 never apply; 2 the associated net-of-tax account; 4 the VAT code; 5 and 6
// the autoliquidation; 7 and 8 the CA3 and CA12 lines. A root list given as "#" is read from the
// dossier; an empty number stands for the table's CPT_CODE; CPT_INTRA_COMM is read from the
// table's current record. Another column raises EGestion "Colonne non gérée !".
bool ColonneCompteNonApplicable(TMemDataSet& TableCompte, int Colonne, QString RacinesTTC,
                                QString RacinesInvestissement, QString RacinesAchatsFranchise,
                                const QString& NumCompte = QString());

// ---- Defaults of a new account

// "O" for a customer or supplier, or a number beginning with 401 or 411; else "N".
QString LettrableParDefaut(const QString& Numero);

// How the dossier enters VAT on receipts, read once for a decision.
struct TEncaissementTVA {
    bool SaisieClient = false, ExisteClient = false, SaisieFournisseur = false, ExisteFournisseur = false;
};
TEncaissementTVA EncaissementTVADossier();
// "E" (VAT on receipts) for a service-sales or service-purchase account, a customer while the
// dossier enters customers' receipts or holds an account on receipts on that side, and the same
// for a supplier; else "D" (VAT on debits).
QString TypeTVAParDefaut(const QString& Numero, const TEncaissementTVA& Encaissement);

// ---- Reference chart

// RR_LIB of the longest prefix of the number (6 characters down to 2) that is a root (RR_RAC) of
// Racines; empty when none. The cursor of Racines does not move.
QString LibelleReferenceCompte(const QString& Numero, TMemDataSet& Racines);
// The same on the reference roots of the open dossier (common data module).
QString LibelleReferenceCompte(const QString& Numero);
// The account is at least as long as one of the roots and begins with it; each entry of
// CatRacines is a list of roots separated by ";" or ",".
bool CompteDansRacinesCategories(const QString& Numero, const QStringList& CatRacines);

// ---- Display rules

bool AfficherDAS2(const QString& Numero, bool DepensesRecettes);
// The caption over the unit grids.
QString LibelleSelectionUnites(const QString& Numero);
// Due-date plan group: customers, suppliers, 401 and 411 while due dates are kept.
bool AfficherPlanEcheancier(const QString& Numero, bool GestionEcheances);
// "Ne pas conserver le détail RAN": a lettered account that is no customer, supplier, class 6 or 7.
bool AfficherNePasConserverRAN(bool Lettrable, const QString& CptCode);
bool AfficherRelanceClient(const QString& Numero, bool RelanceDossier);
bool AfficherQuantite(const QString& Numero, bool GestionQuantites);
bool AfficherBudget(const QString& Numero, bool GestionBudget, bool DroitBudget);
// The account is of one of the types given by their letters: "C" charges (6), "P" products (7),
// "B" balance sheet (1 to 5).
bool CompteDeTypesChampLibre(const QString& Numero, const QString& Types);

// The "TVA" tab and its groups for a number.
struct TAffichageTVA {
    bool Onglet = false;
    bool CompteHT = false; // "Compte hors taxe associé"
    bool CodeTVA = false;
    bool CA3 = false, CA12 = false;
    bool References = false; // "Références déclarations"
    bool Autoliquidation = false;
    int GaucheCodeTVA = 8, GaucheTypeTVA = 8;
};
TAffichageTVA AffichageTVA(TMemDataSet& TableCompte, const QString& Numero, const TRacinesTVA& Racines);

// ---- Pickers

// The filter of the collective accounts offered.
QString FiltreCollectifs();
// The collective is offered for the account: for a customer only collectives beginning with "41 ",
// for a supplier "40 "; for another account neither, and only those whose code up to its first
// blank begins the account.
bool CollectifPropose(const QString& CodeCollectif, const QString& CptCode);
// The accounts a net-of-tax account may be: any of 6, 7, 20, 21, 4886, 4887 under a tax-inclusive
// root, 7 and 4887 for a customer, else 6, 20, 21 and 4886.
QString ConditionComptesHT(const QString& CptCode, const QString& RacinesTTC);
// The filter of the memory table of net-of-tax accounts.
QString FiltreComptesHT(const QString& CptCode, const QString& RacinesTTC);
// The search condition of the net-of-tax edit (LIKE in place of "=").
QString WhereQueryCompteHT(const QString& CptCode, const QString& RacinesTTC);

// The look of the "+" button for the number of other net-of-tax accounts.
struct TAspectMultiHT {
    bool Gras = false;
    QString Bulle;
};
TAspectMultiHT AspectMultiHT(int NbComptes);

// The label shown for an entry-mask code: its label, a warning for an unknown code, nothing for none.
QString LibelleMasqueSaisie(const QString& Code, bool Trouve, const QString& Libelle);

// The reminder levels of the combo: "1" ... "9" then "Sans relance" (level 10).
QStringList NiveauxRelance();

// ---- Checks at validation

// The question asked when the substitute root R of account N crosses management (6, 7) and balance
// sheet (1 to 5); empty when none is due (R unchanged from RadicalOrigine, or no crossing).
QString QuestionRadicalAssimile(const QString& Numero, const QString& Radical, const QString& RadicalOrigine);
// 1 when the substitute root is accepted (RadicalOrigine takes it after a Yes), 0 when refused.
int ControlerRadicalAssimile(const QString& Numero, const QString& Radical, QString& RadicalOrigine,
                             const std::function<bool(const QString&)>& Question);
// The collective fits the account: the code up to its first blank, empty fits; "41" only a
// customer, "40" only a supplier; another code when the number begins with it.
bool CollectifCompatible(const QString& Collectif, const QString& Numero);

// How the validation and save of an account ended; the values are the window's modal results.
enum class TResultatSauvegardeCompte {
    Refuse = 0,     // refused: the user corrects it, the window stays open
    Enregistre = 1, // saved
    Echec = 2,      // failed: the window closes as cancelled
};

// Where a refusal takes the user.
enum class TFocusValidationCompte { Assimile, Numero, CodeTVA, CompteHT, Collectif, Regroupement };

// What the window shows at validation.
struct TSaisieValidationCompte {
    QString Numero;        // the number edit
    QString CptCode;       // the record's current number
    QString Assimile;      // CPT_ASSIMILE
    QString CodeTVA;       // the VAT code edit
    QString Collectif;     // CPT_CPT_COL
    QString Regroupement;  // CPT_REGROUP_EC
    QString PosteLib;      // "Libellé simplifié" of the "Poste" tab
    QString PlanReference; // the dossier's reference chart code
    bool NumeroCorrect = true;
    bool ControleCabinet = false; // the firm checks numbers against the reference chart
    bool CodeTVAActif = false;
    bool OngletsTVAPosteVisibles = false;
    bool GroupeCompteHTVisible = false, GroupeCodeTVAVisible = false;
};

// What the chain asks of the window and the bases.
class TServicesValidationCompte {
public:
    virtual ~TServicesValidationCompte() = default;
    virtual int ControlerRadicalAssimile() = 0;
    virtual bool DansPlanReference(const QString& Compte) = 0;
    virtual bool CodeTVAExiste(const QString& Code) = 0;
    virtual bool CompteAvecLignesBloquees(const QString& CptCode) = 0; // validated or archived lines
    virtual bool RegroupementExiste(const QString& Code) = 0;
    virtual void CreerRegroupement(const QString& Code) = 0;
    virtual void Avertir(const QString& Texte) = 0;
    virtual bool Question(const QString& Texte) = 0;
    virtual void Montrer(TFocusValidationCompte Focus) = 0;
    virtual TResultatSauvegardeCompte Enregistrer() = 0;
};

// The checks of the account in order (a refusal stops them), then the save.
TResultatSauvegardeCompte ValiderCompte(const TSaisieValidationCompte& Saisie,
                                        TServicesValidationCompte& Services);
