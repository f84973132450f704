// The analytic entry of one entry line on the dossier base, without widgets: the line read from
// the accounting data module's LIGNE_ECRITURE, its analytic rows (the query the window's grid
// shows), the recording, modification and deletion of rows with the remainders kept by
// TReglesSaisieAna, the section check with creation, the code lists of the section edits, the
// distribution keys and the split of the line's quantities over rows without quantities.
//
// Questions go through _MessageDlg and _InputQuery (tests and macro scripts answer them); texts
// reach SQL as Jet literals, numbers with "." as decimal separator.
#pragma once
#include "accounting/entries/analytique/U_SaisieAnaRegles.h"

#include <QtCore/QChar>
#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>
#include <utility>

class TZuvQuery;

// A row of the line.
struct TLigneAnalytiqueSaisie {
    int AnaCode = 0;
    QString N1, N2, N3, SecLib;
    Monnaie DebOrg, CreOrg, DebPiv, CrePiv, Qte, Qte2;
};

// A section check that failed: the level whose edit takes the focus.
struct TVerificationSections {
    int NiveauFocus = 0; // 0: the sections exist (or were created)
    QString Libelle;     // the section's label for the label field
};

class TSaisieAna {
public:
    TSaisieAna();
    ~TSaisieAna();
    TSaisieAna(const TSaisieAna&) = delete;
    TSaisieAna& operator=(const TSaisieAna&) = delete;

    TReglesSaisieAna Regles;

    // The line's header and context.
    int Jour = 0;
    QString Piece, Compte, LibEcr, UnCode, UnCode2;
    QChar EcrMon;       // the entry's currency letter
    double DateEcr = 0; // the line's date (day number)
    double FLeTaux = 1; // LE_TAUX
    // The three section codes, joined by "/", of the row last loaded for modification.
    QString ChaineRev;
    // The dossier's analytic settings, read by Charger.
    int NbNiveaux = 0;
    bool Hierarchique = true;

    int LeCode() const { return Regles.Ligne.LeCode; }
    // The rows of the line (ANA_CODE, sections, SEC_LIB for a hierarchical dossier, amounts and
    // quantities); null before Charger.
    TZuvQuery* QueryANALYTIQUE() const { return query_.get(); }

    // Loads line LeCode: the data module's LIGNE_ECRITURE positioned on it (EGestion "Saisie
    // Analytique : ligne analytique "%d" non trouvée !" when absent), its entry's currency and
    // period, its rows and the remainders; rows without quantities on a line with quantities left
    // get them split (RepartirQuantites).
    void Charger(int LeCode);
    // Each row of the line its share of the line's quantities (the last what is left), then the
    // line loaded again.
    void RepartirQuantites();

    // The entry's currency differs from the dossier's.
    bool MonnaieDifferente() const;
    // The amount in the dossier's currency.
    Monnaie MontantPivot(Monnaie Montant) const;
    // The rows as the query holds them.
    QList<TLigneAnalytiqueSaisie> Lignes() const;
    // A row's amount: on the line's side, negative on the other side.
    Monnaie MontantLigne(const TLigneAnalytiqueSaisie& Ligne) const;

    // Records a row: a new one is inserted, the one being modified is updated (and modification
    // ends); the remainders follow; the query is read again on the row.
    void AjouterLigneAnalytique(const QString& N1, const QString& N2, const QString& N3, Monnaie Montant,
                                Monnaie Qte, Monnaie Qte2);
    // Validation of the editor's row with the typed amount: a refusal (shown by the caller)
    // changes nothing; otherwise a non-zero amount (or a modified row) is recorded and the review
    // marks of its sections and of the row last modified are removed. True when recorded.
    bool ValiderLigne(const QString& N1, const QString& N2, const QString& N3, Monnaie MontantSaisi,
                      TRefusAna& Refus);
    // Starts modifying row AnaCode (its shares given back); false when it is not a row of the line
    // or a row is already being modified.
    bool ModifierLigne(int AnaCode, TLigneAnalytiqueSaisie* Ligne = nullptr);
    // Deletes row AnaCode after "Etes-vous-sûr ?"; its shares go back to what is left and the
    // editor proposes the next row. False when refused, absent, or while a row is modified.
    bool SupprimerLigne(int AnaCode);

    // The sections typed for a non-zero amount: every level filled ("Tous les niveaux doivent
    // être précisés !"), then each missing section offered for creation.
    TVerificationSections VerifierSections(const QString& N1, const QString& N2, const QString& N3);

    // The codes (and labels) offered in the edit of a level, under the codes typed above it.
    QList<std::pair<QString, QString>> CodesNiveau(int Niveau, const QString& N1, const QString& N2) const;

    // The account's default key (COMPTE.CR_CODE) when the key exists; empty otherwise.
    QString CleDefautCompte() const;
    // Applies key CrCode (percentages asked in the "Répartition" dialog for zero shares of a key
    // without CR_AUTO), then prepares the editor. True for a key with CR_AUTO.
    bool AppliquerCleRepartition(const QString& CrCode);

private:
    void chargerLignes();
    void rouvrir(int AnaCode);
    std::unique_ptr<TZuvQuery> query_;
};
