// Recovery of the bank statement batches assigned on the web: after the review window stored the
// assignments in TMP_RECUP_ZUV_BANQUE of "DB_TEMP", TRecuperationCptZuvBanque writes them into the
// local ZUV_BANQUE_LIGNE rows (splitting the VAT off where the account calls for it), removes the
// handled batches from the web base and updates each batch's progress percentage in the firm base.
//
// Every local statement of the run is collected first and runs in one transaction of
// "DB_D_COMPTA": a failure leaves the local base as it was. The web deletions are sent, in one
// transaction of the web base, only once the local one is committed.
#pragma once
#include "platform/Monnaie.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

class TDoubleBarreProgression;
class TFormIntErreurs;
class TTransaction;
class TZuvTable;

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

class TRecuperationCptZuvBanque {
public:
    TRecuperationCptZuvBanque();
    ~TRecuperationCptZuvBanque();
    TRecuperationCptZuvBanque(const TRecuperationCptZuvBanque&) = delete;
    TRecuperationCptZuvBanque& operator=(const TRecuperationCptZuvBanque&) = delete;

    // Runs the recovery of every batch announced by a "CIRB" row of the web journal; always true.
    // The report then holds lines only when some line could not be split automatically.
    bool Executer();

    // The report; the caller shows it (AfficherFeuille) when it holds lines.
    TFormIntErreurs& FormErreurZuvBanque();

private:
    struct TDonnees;
    std::unique_ptr<TDonnees> d_;
};
