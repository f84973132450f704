// The rules of the analytic entry of one entry line, without widgets nor database: the line, what
// is left to distribute (amount, quantity 1, quantity 2), the row editor's linked amount,
// percentage and quantity fields with their caps, the check of a typed row, the application of a
// distribution key and the split of the line's quantities over existing rows.
//
// Amounts, quantities and percentages are all Monnaie (ten-thousandths): amounts rounded to the
// currency's decimals (NbDecimalesMonnaie, halves away from zero as ArrondirMontant does),
// quantities to 4 decimals, percentages to 2. Products and quotients are computed exactly.
#pragma once
#include "platform/Monnaie.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>

// Rounds A x B / C to Decimales decimals (0 to 4), halves away from zero; 0 when C is 0.
Monnaie ArrondiQuotient(Monnaie A, Monnaie B, Monnaie C, int Decimales);
// Montant x 100 / Total, to 2 decimals (0 for a zero total).
Monnaie PourcentageDe(Monnaie Montant, Monnaie Total);
// Pourcentage x Base / 100 to Decimales decimals.
Monnaie PartPourcentage(Monnaie Pourcentage, Monnaie Base, int Decimales);

// The entry line being distributed.
struct TLigneSaisieAna {
    int LeCode = 0;
    Monnaie Debit, Credit; // LE_DEB_ORG, LE_CRE_ORG
    Monnaie Qte, Qte2;     // LE_QTE, LE_QTE2
    // The dossier keeps quantities and the account is quantity-managed.
    bool Quantites = false;
    // The line's debit when it is not 0, else its credit.
    Monnaie Montant() const { return Debit != Monnaie() ? Debit : Credit; }
    bool AuDebit() const { return Debit != Monnaie(); }
    // "DEB" or "CRE": the side analytic rows are written on.
    QString LeDebCre() const;
};

// One row to record: its sections and shares.
struct TPartAna {
    QString N1, N2, N3;
    Monnaie Montant, Qte, Qte2;
};

// One line of a distribution key (LR_REPARTITION and its sections).
struct TLigneCle {
    Monnaie Pourcentage;
    QString N1, N2, N3;
};

// The row editor's fields.
enum TChampAna { caAucun, caMontant, caPourcentage, caQte, caQte2 };

// A typed row refused: the message to show and the field to focus.
struct TRefusAna {
    TChampAna Champ = caAucun;
    QString Message;
    explicit operator bool() const { return Champ != caAucun; }
};

class TReglesSaisieAna {
public:
    TLigneSaisieAna Ligne;
    // What is still to distribute.
    Monnaie FSolde, SoldeQte, SoldeQte2;
    // The row editor.
    Monnaie Montant, Pourcentage, Qte, Qte2;
    // The values proposed when the current row was started.
    Monnaie MtDepart, QteDepart, QteDepart2;
    // ANA_CODE of the row being modified, -1 for a new row.
    int NumLgnCourant = -1;

    bool ModifEnCours() const { return NumLgnCourant != -1; }
    Monnaie MontantLigne() const { return Ligne.Montant(); }

    // The line and the sums of its rows give the remainders: the line's side minus the rows' net
    // amount on that side, and each quantity minus the rows' sum.
    void DefinirLigne(const TLigneSaisieAna& L, Monnaie SommeDeb, Monnaie SommeCre, Monnaie SommeQte,
                      Monnaie SommeQte2);

    // ---- Linked fields
    Monnaie PourcentageMontant(Monnaie Mt) const { return PourcentageDe(Mt, MontantLigne()); }
    // Line amount x percentage / 100, rounded, at most FSolde.
    Monnaie MontantDepuisPourcentage(Monnaie P) const;
    // Line amount x quantity / LE_QTE, rounded, at most FSolde (0 for a line without quantity).
    Monnaie MontantDepuisQuantite(Monnaie Q) const;
    // LE_QTE (Numero 1) or LE_QTE2 (Numero 2) x amount / line amount, to 4 decimals, at most the
    // quantity left; 0 without quantities or for a zero amount.
    Monnaie QuantiteDepuisMontant(Monnaie Mt, int Numero) const;

    // The percentage field typed: the amount follows; on leaving, both quantities too.
    void PourcentageSaisi(bool Sortie);
    // Quantity 1 typed: the amount follows; on leaving, the percentage too.
    void QuantiteSaisie(bool Sortie);

    // The editor proposes what is left (amount, quantities and the amount's percentage) and
    // remembers it; with nothing left it is emptied. True when an amount is left.
    bool PreparerLigne();
    void ViderEditeur();
    // Puts the proposed values back.
    void RestaurerDepart();

    // Validation of the typed amount: an unchanged quantity follows a changed amount, the
    // percentage follows; a non-zero amount above FSolde or a quantity above what is left is
    // refused (proposed values put back).
    TRefusAna ControlerLigne(Monnaie MontantSaisi);

    // A row recorded: FSolde decreases by its amount; when nothing is left, quantity 1 takes all
    // of the quantity left; the quantities left decrease. Returns the row as recorded.
    TPartAna Retirer(TPartAna Part);
    // A row given back (modified or deleted).
    void Rendre(Monnaie Mt, Monnaie Q, Monnaie Q2);

    // Starts modifying a row: its values become the editor's and the proposed ones, and they are
    // given back to what is left.
    void CommencerModification(int AnaCode, Monnaie Mt, Monnaie Q, Monnaie Q2);

    // The message refusing to close, empty when the window may close.
    QString RefusFermeture() const;

    // ---- Distribution key
    // Asks a percentage for a section (Invite), true with the answer; the caller asks again
    // while false.
    using TDemandePourcentage = std::function<bool(const QString& Invite, Monnaie& Pourcentage)>;
    // Refusal of a percentage above the percentage field (its text in the message).
    using TAvertissement = std::function<void(const QString& Message)>;
    // Applies a key: with Auto the bases are what is left, else the line's amount and quantities.
    // While an amount is left each key line takes its share (the line that brings the running
    // total within a cent takes what is left); without Auto a zero share asks a percentage. Each
    // non-zero share goes to Enregistrer, which must record it (and call Retirer).
    void AppliquerCle(const QList<TLigneCle>& Cle, bool Auto, const TDemandePourcentage& Demander,
                      const TAvertissement& Avertir, const std::function<void(const TPartAna&)>& Enregistrer);
    // The prompt of the percentage question for a key line's sections.
    static QString InvitePourcentage(const QString& N1, const QString& N2, const QString& N3);
    // The typed percentage read ("," or "."; up to 3 integer digits and 2 decimals, not negative).
    static bool LirePourcentage(const QString& Texte, Monnaie& Pourcentage);

    // Quantities of rows without quantities, from their amounts: each row its percentage of the
    // line's quantities, the last one what is left. One pair (quantity 1, quantity 2) per amount.
    static QList<std::pair<Monnaie, Monnaie>> RepartirQuantites(const QList<Monnaie>& Montants,
                                                                const TLigneSaisieAna& Ligne);
};
