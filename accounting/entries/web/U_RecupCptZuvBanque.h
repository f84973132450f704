// Recovery of the bank statement batches assigned on the web: after the review window stored the
// assignments in TMP_RECUP_ZUV_BANQUE of "DB_TEMP", TRecuperationCptZuvBanque writes them into the
// local ZUV_BANQUE_LIGNE rows (splitting the VAT off where the account calls for it), removes the
// handled batches from the web base and updates each batch's progress percentage in the firm base.
//
// Every local statement of the run is collected first and runs in one transaction of
// "DB_D_COMPTA": a failure leaves the local base as it was. The web deletions are sent, in one
// transaction of the web base, only once the local one is committed.
//
// The rules that need no base (the VAT split of a line, the statements of a line) are free
// functions, so that they test on their own.
#pragma once
#include "platform/Monnaie.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class TFormIntErreurs;

// One line of ZUV_BANQUE_LIGNE as the recovery writes it. The plain amounts are the bank amounts,
// those ending in M the amounts as assigned.
struct TEnregZuvBanqueLigne {
    int Lot = 0; // ZUV_LI_LOT
    int Ordre = 0;
    int ZuvCode = 0;
    QString Compte;
    QString Piece;
    QString Libelle;
    QString Note;
    QString Document;
    Monnaie Debit, DebitM, Credit, CreditM;
    double DateM = 0; // day number, 0 for none
    // "O" a bank line assigned whole, "M" a bank line whose assigned amounts a split changed,
    // "A" a line added by a split.
    QChar Nature = QLatin1Char('O');
};

// The split of a bank amount at a VAT rate (in percent): the net rounded to the currency's
// decimals, the tax the rest, so that the two always add up to the amount.
struct TVentilationTVA {
    Monnaie HT;
    Monnaie TVA;
};
TVentilationTVA VentilerMontantTVA(Monnaie Montant, Monnaie Taux);

// Whether the VAT of a bank line may be split automatically, from the accounts of its assigned
// rows: one row on a fixed-asset, expense or income account; several rows with at least one such
// account and none on a VAT account (445..., three characters or more).
bool VentilationTVAAutorisee(const QStringList& Comptes);

// The two VAT accounts and the rate of a VAT code at a date.
struct TInfosCodeTVA {
    QString CompteDeductible;
    QString CompteCollectee;
    Monnaie Taux;
};
using TLecteurInfosTVA = std::function<TInfosCodeTVA(const QString& CodeTVA, double Date)>;

// One write of a line: the insertion of a new row, else the update of the bank line itself.
struct TEcritureZuvBanque {
    TEnregZuvBanqueLigne Enreg;
    bool Insertion = false;
};
struct TResultatVentilation {
    QList<TEcritureZuvBanque> Ecritures;
    QString Erreur; // the report line of a line that could not be split; empty otherwise
};
// The split of the VAT of a record, in update mode (the bank line itself) or insert mode (a row
// of a split line), CodeTVA being the VAT code of its account (empty for an unknown account).
// Lire is asked only for a real code ("NON_AFFECTE" is none) of an account of two characters or
// more. The record's Ordre moves past the tax line it adds.
TResultatVentilation VentilerTVA(TEnregZuvBanqueLigne& Enreg, bool Insertion, const QString& CodeTVA,
                                 const TLecteurInfosTVA& Lire);

// The local statements of a record: its insertion (without document), and the update of the bank
// line Code (empty when neither account nor note is given; an empty note reads "Ligne ventilée").
// Every text is a quoted literal.
QString TexteInsertionZuvBanqueLigne(const TEnregZuvBanqueLigne& Enreg);
QString TexteModificationZuvBanqueLigne(const TEnregZuvBanqueLigne& Enreg, int Code);

class TRecuperationCptZuvBanque {
public:
    TRecuperationCptZuvBanque();
    ~TRecuperationCptZuvBanque();
    TRecuperationCptZuvBanque(const TRecuperationCptZuvBanque&) = delete;
    TRecuperationCptZuvBanque& operator=(const TRecuperationCptZuvBanque&) = delete;

    // Runs the recovery of every batch announced by a "CIRB" row of the web journal, in its
    // two-bar progress window (a batch handled here whose web deletions the web copy has not taken
    // yet is not handled again). A failure of the recovery is shown when the window closes and
    // makes the answer false; a failure of the web deletions after the local commit is shown in a
    // box of its own and leaves the batches for the catch-up of the web copy: the recovery is done
    // (true) and WebEnRetard says so. The report then holds lines only when some line could not be
    // split automatically.
    bool Executer();
    bool WebEnRetard() const;

    // The report; the caller shows it (AfficherFeuille) when it holds lines.
    TFormIntErreurs& FormErreurZuvBanque();

private:
    struct TDonnees;
    std::unique_ptr<TDonnees> d_;
};
