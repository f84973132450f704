// Lettering: the lines of an account that settle each other (an invoice and its payments) carry
// the same code in LIGNE_ECRITURE.LE_LET of the dossier base.
//
// A group is not lettered (LE_LET ""), partial (code, LE_LET_PARTIEL true, no date) or total
// (code, LE_LET_PARTIEL false, LE_DATE_LET set). A partial group turns total once at least two of
// its lines balance to zero, and is dissolved when an unlettering leaves it a single line.
// LE_LETP1 marks the groups holding lines dated after the end of the current exercise. Each new
// code is the next of the account's sequence kept in COMPTE.CPT_DER_LET (CodeLettrageSuivant),
// skipping any code still carried by a line of the account.
//
// Every statement that changes LIGNE_ECRITURE or COMPTE is repeated on the dossier's web copy
// when writes are replicated there (RepliquerSurBaseWeb), web rows found through LE_CODE_MDB, once
// the operation's local statements have run (U_EcrituresWeb).
#pragma once
#include "accounting/entries/U_LigneStockee.h"
#include "environment/gestion/U_DatesExercice.h"
#include "platform/Monnaie.h"

#include <QtCore/QChar>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class TEcrituresWeb;
class TMemDataSet;
class TListeEntier;
class TListeMontants;
class TCleValeur;

// Lines to letter: LE_CODE -> the line's lettering date (day number). The caller owns it.
using TDictionnaireLeCodeDate = std::map<int, double>;

// The code after Code in the sequence A..Z, AA..ZZ, AAA..ZZZ, AAAA..ZZZZ, then A again; the
// code is upper-cased first. A code longer than four characters raises EGestion.
QString CodeLettrageSuivant(const QString& Code);

// The state a lettering group is left in: partial (no date), or total with its lettering date.
struct TEtatLettrage {
    bool Total = false;
    double Date = 0;
    bool operator==(const TEtatLettrage&) const = default;
};

// One judgement of the lines of a lettering group as the dossier base holds them, for every road
// that letters or settles a group: the lettering engine (the entry engine's helpers through it),
// its completion of a partial group and its clean-up after an unlettering, and the web
// synchronisation of the lettering.
class TJugementLettrage {
public:
    // The account lettered (empty: none, every line fits).
    explicit TJugementLettrage(QString Compte);
    // A line of the group as the row Ligne of LIGNE_ECRITURE holds it: LE_CODE, CPT_CODE and the
    // amounts in the dossier's currency and in its entry's (LE_DEB_PIV, LE_CRE_PIV, LE_DEB_ORG,
    // LE_CRE_ORG), with, when the row has them, LE_TAUX, its entry's currency ECR_MON and its date
    // DATE_LIGNE (a day number). False, the line not taken, when it stands on another account.
    bool Ajouter(TMemDataSet& Ligne);
    int NombreLignes() const { return int(lignes_.size()); }
    // Its lines' codes.
    std::set<int> Codes() const;
    // What the lines leave in the dossier's currency, less the counterpart Somme.
    Monnaie Ecart(Monnaie Somme) const { return soldePivot_ - Somme; }
    // A total group balances: its lines, less the counterpart Somme, sum to zero in the dossier's
    // currency; or, without a counterpart, they are all of entries in one other currency and sum
    // to zero in it (what they leave in the dossier's currency is then the conversion's rounding).
    // The entries' currencies, when the rows did not give them, are read (locked when
    // Verrouiller) only when it comes to that.
    bool Solde(Monnaie Somme, bool Verrouiller) const;
    // The state the group is to stand in, the one decision for every road that settles a group:
    // total when it balances (Solde, read locked) on two lines or more, dated DateTotal when given,
    // else on its latest line (DATE_LIGNE); partial otherwise.
    TEtatLettrage EtatFinal(double DateTotal = 0) const;
    // A line, as the base holds it, differs from what the person was shown of it (Montrees:
    // account, amounts in its entry's currency and, when shown, in the dossier's, rate), or was
    // not shown (what it was is then unknown); the line Ignoree (a counterpart the lettering
    // booked itself) apart.
    bool DiffereDe(const TLignesMontrees& Montrees, int Ignoree = 0) const;

private:
    struct TLigne {
        int LeCode;
        QString Compte;
        Monnaie DebitPivot, CreditPivot, DebitOrigine, CreditOrigine;
        std::optional<double> Taux;
        QChar Devise; // its entry's currency (null: not read)
        double Date;
    };
    QString compte_;
    std::vector<TLigne> lignes_;
    Monnaie soldePivot_;
};

// Lettering groups by their code, as the base compares codes (whatever their case).
struct TCodesLettrageSansCasse {
    bool operator()(const QString& A, const QString& B) const {
        return A.compare(B, Qt::CaseInsensitive) < 0;
    }
};
using TGroupesLettrage = std::map<QString, TJugementLettrage, TCodesLettrageSansCasse>;
// The lines of the lettering groups of Compte that Condition selects (a condition on LIGNE_ECRITURE's
// columns, which the statement names through the alias L), read locked from the dossier base with
// their entry's currency and date, each group (by its code as its first line holds it) judged on
// them.
TGroupesLettrage LireGroupesLettrage(const QString& Compte, const QString& Condition);
// Puts the group Code of Compte in the state Etat in the dossier base (every line of the group alike);
// the same statement for the web copy.
QString EcrireEtatLettrage(const QString& Compte, const QString& Code, const TEtatLettrage& Etat);

// A queued lettering request, with its own copy of the lines (and of what the person was shown of
// them).
class TListeALettrer {
public:
    TListeALettrer(const TDictionnaireLeCodeDate& DictionaryLCodeDate, Monnaie V, bool Partiel,
                   const QString& LettrePart, TLignesMontrees Montrees = {})
        : DictionaryLeCodeDate(DictionaryLCodeDate), Valeur(V), LettragePartiel(Partiel),
          LettrePartielActuelle(LettrePart), LignesMontrees(std::move(Montrees)) {}

    TDictionnaireLeCodeDate DictionaryLeCodeDate;
    Monnaie Valeur; // the counterpart amount
    bool LettragePartiel;
    QString LettrePartielActuelle; // code of the partial lettering
    TLignesMontrees LignesMontrees;
};

// Three lists handed together; none is owned.
class TLigneLeCodeMontant {
public:
    TLigneLeCodeMontant(TListeEntier* ListeLeCode, TListeMontants* ListeMontants,
                        TCleValeur* ListLCodeDateLet)
        : LeCode(ListeLeCode), Montants(ListeMontants), ListeLeCodeDateLet(ListLCodeDateLet) {}

    TListeEntier* LeCode;
    TListeMontants* Montants;
    TCleValeur* ListeLeCodeDateLet;
};

class TLettrage {
public:
    // One account; DateFinLettrage is the last date taken into account (0 = none).
    TLettrage(const QString& Compte, Monnaie SeuilTolerance, int CodeContrep, double DateFinLettrage);
    // Account ranges: ListeLE_NP1 holds the lines of every lettrable account dated after the end
    // of the current exercise (and not after DateFinLettrage when set).
    TLettrage(const TFourchettes& FourCompte, Monnaie SeuilTolerance, int CodeContrep,
              double DateFinLettrage);
    // An account list (not owned) and ranges; range mode only when a range start is given.
    TLettrage(const QStringList* ListeComptes, const TFourchettes& FourCompte, Monnaie SeuilTolerance,
              int CodeContrep, double DateFinLettrage);
    virtual ~TLettrage();
    TLettrage(const TLettrage&) = delete;
    TLettrage& operator=(const TLettrage&) = delete;

    // Runs, then drops, every queued request of the account CptCode.
    virtual void LettrageContinu();
    // With an account: it must exist and be lettrable ("Compte %s non trouvé ou non lettrable").
    virtual void Lettrage();

    QString CptCode() const { return cptCode_; }
    void SetCptCode(const QString& Compte) { cptCode_ = Compte; }
    const TFourchettes& Fourchettes() const { return fourchettes_; }
    Monnaie Seuil() const { return seuil_; }
    // LE_CODE of the account line of the last counterpart entry.
    int CodeContrepartie() const { return codeContrepartie_; }
    // Reading it makes the VAT-on-receipts table when the flag is set and the table is missing.
    bool AffecterTVAEncDec();
    void SetAffecterTVAEncDec(bool Affecter) { affecterTVAEncDec_ = Affecter; }

    // CPT_DER_LET of the account as the base holds it ("Compte "%s" non trouvé !").
    QString DernierLettrage();
    // Takes the account's next free code after the one the base holds (read locked), stores it
    // with CPT_NIV_REL 0 and returns it.
    QString IncDernierLettrage();
    // A lettering is judged by its lines as the dossier base holds them, whoever changed them:
    // - it never takes a line out of another group: each line must hold no lettering code, or
    //   CodeLettre for a partial lettering adding to that group (which must not have become total
    //   on the account meanwhile), else EGestion "La ligne N est déjà lettrée avec le code X !"
    //   (N a line of the total group there); a line the base no longer holds: EGestion "Ligne
    //   écriture N non trouvée !";
    // - the partial group CodeLettre a partial lettering adds lines to still holds a line of the
    //   account, else EGestion "Le lettrage partiel X du compte Y n'existe plus : ...rechargez-le !";
    // - each line is on the account lettered, else EGestion "La ligne N est sur le compte X : elle
    //   ne peut pas être lettrée sur le compte Y !";
    // - a total lettering balances (TJugementLettrage::Solde): its lines by the amounts the base
    //   holds, less the counterpart SommeContrepartie books, sum to zero, else EGestion "Les lignes
    //   à lettrer ne sont pas soldées (écart de D) : elles ont pu être modifiées sur un autre poste,
    //   rechargez-les !" (D the lines' debit less credit left over) when a line as the base holds
    //   it differs from what the person was shown of it (Montrees, given by the caller with the
    //   request), or when what was shown of a line is not known; "Les lignes à lettrer ne sont pas
    //   soldées (écart de D) !" when every line is as it was shown: the request never balanced.
    // The lettering operations check it before anything (no counterpart booked: a request the
    // caller checked here just before is not read again), and again inside their own local
    // transaction, where the account's row is read locked first and the counterpart's line counts
    // in the sum; nothing is written when refused.
    void VerifierDemande(const TDictionnaireLeCodeDate& DictionaryLeCodeDateLet, bool Partiel,
                         const QString& CodeLettre, Monnaie SommeContrepartie = Monnaie(),
                         const TLignesMontrees& Montrees = {});
    // A caller's own check of each line of a request, wherever the lettering reads them (its row
    // of LIGNE_ECRITURE, read with the lettering's columns, LE_CODE among them, and Colonnes,
    // before the lettering's checks of that line).
    void SetControleLigne(const QStringList& Colonnes, std::function<void(TMemDataSet& Ligne)> Controle);
    // The lines lettered totally with a new code, after booking the counterpart of a non-zero sum,
    // whose account line joins DictionaryLeCodeDateLet: the counterpart entry and the lettering are
    // one local transaction (after a process is killed, both or neither). Refused, nothing of it
    // stands on either copy and the dictionary and CodeContrepartie are left as they were. The
    // counterpart's questions (its date, its journal's checks) and its analytic window wait for no
    // transaction: a question ends the transaction, is asked once it rolled back and the lettering
    // made again with the answer; the window opens once the lettering committed. Montrees: what the
    // person was shown of the lines (VerifierDemande).
    void LettrerLignes(TDictionnaireLeCodeDate& DictionaryLeCodeDateLet, Monnaie SommeContrepartie,
                       const TLignesMontrees& Montrees = {});
    // The lines added to the partial lettering CodeLettre, or to a new one when it is empty.
    void LettrerLignesPartiel(const TDictionnaireLeCodeDate& DictionaryLeCodeDateLet,
                              const QString& CodeLettre);
    void DelettrerLignes(const TDictionnaireLeCodeDate& DictionaryLeCodeDateLet);
    void DelettrerLignePartiel(int CodeLE);
    // Unletters whole groups given as "A;B;C" on the accounts of the list, the ranges or CptCode.
    void DelettrerGroupe(const QString& Groupe, bool RafraichirTableLigneEcriture);
    // Date of a counterpart entry for the lines (PAR_CONTR_DATE "J": today while not later than
    // the day after the end of the next exercise; else the lines' latest entry date, 0 for none).
    double DateContrepartie(const TDictionnaireLeCodeDate& DictionaryLeCodeDateLet);
    // VAT-on-receipts table: LECODE, CPTCODE, JNLNATURE, LECODEFACTURE; index "PrimaryKey" on LECODE.
    void CreerTableTVAEncDec();

    std::unique_ptr<TMemDataSet> kbmMemTableTVAEncDec;

protected:
    // Queued requests: account, request.
    std::vector<std::pair<QString, std::unique_ptr<TListeALettrer>>> ListeLettrage;

private:
    void MettreAJourLettrage(const TDictionnaireLeCodeDate& Dictionnaire, const QString& Code, bool Partiel,
                             bool CodeExistant);
    void MarquerExerciceSuivant(const TDictionnaireLeCodeDate& Dictionnaire, const QStringList& Conditions,
                                const QString& Code, bool Partiel);
    void CompleterLettragePartiel(const QString& Code);
    void NettoyerApresDelettrage();
    void AffecterFacturesTVA(const TDictionnaireLeCodeDate& Dictionnaire);
    // Books the counterpart entry inside the lettering's transaction: its code; its account line
    // joins Dictionnaire.
    int Contrepartie(TDictionnaireLeCodeDate& Dictionnaire, Monnaie S);
    // VerifierDemande's checks, read locked when Verrouiller; Solde: the sum of debit less credit
    // the lines must make (a total lettering), none for a partial one; Montrees: what the person
    // was shown of the lines.
    void verifierLignes(const TDictionnaireLeCodeDate& Dictionnaire, const QString& CodeAdmis,
                        bool Verrouiller, const Monnaie* Solde, const TLignesMontrees& Montrees);
    // Before a lettering: its checks unless the caller's VerifierDemande just made them.
    void verifierAvant(const TDictionnaireLeCodeDate& Dictionnaire, bool Partiel, const QString& CodeLettre,
                       Monnaie SommeContrepartie, const TLignesMontrees& Montrees);
    // A lettering's writes in one local transaction (the caller's when it has one open): the
    // account's row read locked, the counterpart of SommeContrepartie booked (its line joining
    // Dictionnaire), the lines checked there (a total lettering's, the counterpart's among them, to
    // balance), then Ecrire. Refused or failed, nothing of it stands and Dictionnaire is as given.
    void lettrerEnTransaction(TDictionnaireLeCodeDate& Dictionnaire, bool Partiel, const QString& CodeAdmis,
                              Monnaie SommeContrepartie, const TLignesMontrees& Montrees,
                              const std::function<void()>& Ecrire);
    // Web: with the texts as literals of the web copy's statements.
    QString ConditionCompte(bool Web = false) const;
    QString ConditionDateFin() const;
    void remplirListeNp1();
    void web(const QString& SQL);

    QString cptCode_;
    TFourchettes fourchettes_;
    Monnaie seuil_;
    int codeContrepartie_;
    double dateFin_;
    bool fourchetteDeComptes_ = false;
    bool affecterTVAEncDec_ = false;
    std::set<int> ListeLE_NP1;
    const QStringList* listeCompte_ = nullptr;
    // Each lettering and unlettering is one road of the web copy's writer: its web statements
    // are sent after its local ones (with those of the road it runs in, when there is one), the
    // lettering of its accounts kept behind there when they do not reach it.
    void enRoute(const std::function<void()>& Operation);
    void delettrerGroupe(const QString& Groupe, bool RafraichirTableLigneEcriture);
    TEcrituresWeb* route_ = nullptr;
    // The road's lettering was refused before anything was written.
    bool refus_ = false;
    std::function<void(TMemDataSet&)> controleLigne_;
    // The columns verifierLignes reads.
    QStringList colonnesLues_{QStringLiteral("LE_CODE"),    QStringLiteral("CPT_CODE"),
                              QStringLiteral("LE_LET"),     QStringLiteral("LE_DEB_PIV"),
                              QStringLiteral("LE_CRE_PIV"), QStringLiteral("LE_DEB_ORG"),
                              QStringLiteral("LE_CRE_ORG"), QStringLiteral("LE_TAUX")};
    // The request VerifierDemande found sound, until a lettering takes it (a total one's code and a
    // partial one's counterpart play no part).
    struct TDemandeVerifiee {
        TDictionnaireLeCodeDate Lignes;
        bool Partiel;
        QString CodeLettre;
        Monnaie SommeContrepartie;
        bool operator==(const TDemandeVerifiee&) const = default;
        static TDemandeVerifiee De(const TDictionnaireLeCodeDate& Lignes, bool Partiel, const QString& Code,
                                   Monnaie Somme) {
            return {Lignes, Partiel, Partiel ? Code.trimmed() : QString(), Partiel ? Monnaie() : Somme};
        }
    };
    std::optional<TDemandeVerifiee> demandeVerifiee_;
    // The account's last code as the lettering's transaction read it with the account's row.
    std::optional<QString> dernierLu_;
    // The counterpart's account line being booked in the lettering's transaction (0: none).
    int ligneContrepartieEnCours_ = 0;
};
