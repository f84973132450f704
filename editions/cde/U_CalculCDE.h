// The live fields of the sheets and how they get their values: plain dynamic fields valued by the
// program, rubrics merged from the sheet's data source (and written back from the entry window),
// calculations over the fields of their band, dynamic calculations whose formula comes from the
// data source, system fields (date, time, page numbers), and the cents display of the fields.
//
// Values are texts written with the process's number format (decimal ","); a value that cannot
// be computed shows "#CALCUL", or "#DPZ" after a division by zero; a merge that fails shows
// "#CHAMP".
#pragma once
#include "editions/cde/U_LabelsCDE.h"
#include "foundation/monnaie/U_Evaluateur.h"

#include <QtCore/QString>
#include <limits>

class TListeComposants;
class TMemDataSet;

// A field valued by the program through SurEvaluer.
class TCDyna : public TCChampDynamique {
public:
    TTypeEnreg GetTypeEnreg() const override { return teDyna; }
    TEnregComposant Copier() const override;
    void Coller(const TEnregComposant& Enreg) override;
    // SurEvaluer (this) when set; otherwise nothing.
    void Evaluer() override;
    TComposantEvnt SurEvaluer;
};

// A field merged from a field of the data source, by a key of the dataset's current index. Its
// code is "FIELD;KEY" (or "FIELD" alone: the current record).
class TCRubrique : public TCChampDynamique {
public:
    TTypeEnreg GetTypeEnreg() const override { return teRubrique; }
    TEnregComposant Copier() const override;
    void Coller(const TEnregComposant& Enreg) override;
    // Fusion.
    void Evaluer() override;

    // The record of the key (when there is one), then EnChaine = the text of the field
    // ChampDeFusion. Any failure writes "Fusion de la rubrique "<code>" impossible (<message>)" to
    // the error log and sets the caption to "#CHAMP".
    void Fusion();
    // Writes EnChaine back into the field of the key's record when it differs, entering edit mode
    // unless the dataset is already editing or inserting, then posts. The lookup, a missing field
    // and entering edit mode raise to the caller; a value that cannot be stored or posted cancels
    // the edit, writes an error-log line and raises too, so an entry is never lost silently.
    void MAJDonnees();
    // "0" when the current value is numeric, else empty; then Modifie set and cleared.
    void AnnulerSaisie();

    // The parts of the code before and after its first ";". Writing one (cut to 64 characters)
    // rebuilds the code: field + ";" + key, or the field alone when the key is empty.
    QString ChampDeFusion() const;
    QString CleDeFusion() const;
    void SetChampDeFusion(const QString& Valeur);
    void SetCleDeFusion(const QString& Valeur);

    bool Modifie() const { return FModifie; }
    // When it changes: true also marks the band as modified; with a CouleurModif, the colour
    // becomes CouleurModif while modified and 0x00BFD3AD otherwise.
    void SetModifie(bool Valeur);

    quint8 TailleChamp = 0;         // maximum entry length, 0: none
    TMemDataSet* Donnees = nullptr; // the data source, not owned
    qint64 CouleurModif = -1;       // -1: the colour does not change

private:
    bool FModifie = false;
};

// A calculation: its formula (Regle, upper case) over literal numbers and the "[CODE]" of other
// fields of ListeComposants, evaluated by the expression evaluator. The result is cached (in
// ten-thousandths) until it is invalidated, so chains of calculations resolve in any order and
// each is computed once.
class TCCalcul : public TCChampDynamique {
public:
    TCCalcul();
    ~TCCalcul() override;
    TTypeEnreg GetTypeEnreg() const override { return teCalcul; }
    TEnregComposant Copier() const override;
    void Coller(const TEnregComposant& Enreg) override;
    // Calculer without force.
    void Evaluer() override;
    void InvaliderCalcul() override { InvaliderResultat(); }
    // Without a list of its own, the calculation takes its band's children.
    void SetBandeMere(TCBande* Bande) override;

    // With Forcer the cached result goes first. A cached result becomes the value without any
    // evaluation; otherwise the formula (when there is one) is evaluated and, by TypeCalcul, gives
    // the value, is added to it or subtracted from it, and the new value is cached. No error
    // reaches the caller: a division by zero shows "#DPZ", any other failure (a missing operand,
    // a calculation met again while it is being computed) "#CALCUL". SurCalculer runs last.
    void Calculer(bool Forcer);
    void InvaliderResultat() { FResultatCalcul = SansResultat; }
    bool ResultatEnCache() const { return FResultatCalcul != SansResultat; }

    QString Regle() const { return FRegle; }
    void SetRegle(const QString& Valeur) { FRegle = Valeur.toUpper(); }
    TTypeCalcul TypeCalcul = tcAucun;
    TListeComposants* ListeComposants = nullptr; // where operands are found, not owned
    // A "[CODE]" that no field has: an error when true, 0 otherwise.
    bool OperandeObligatoire = true;
    // Value of an operand that is not a "[CODE]"; without it such an operand is an error.
    TSurErreurConversionEvnt SurRefNonTrouvee;
    TComposantEvnt SurCalculer;

protected:
    static constexpr qint64 SansResultat = std::numeric_limits<qint64>::max();
    void CollerCalcul(const TEnregCalcul& e);
    void CopierCalcul(TEnregCalcul& e) const;

private:
    double ConversionOperande(const QString& Operande);
    QString FRegle;
    TEvaluateur FEvaluateur;
    qint64 FResultatCalcul = SansResultat;
    bool FEnCalcul = false;
};

// A calculation whose formula is the text of the data source's field ChampDeFusion in the
// record of its key, and whose result goes back to the answer field. Its code is
// "ANSWER_FIELD;KEY".
class TCCalculDyna : public TCCalcul {
public:
    TCCalculDyna();
    TTypeEnreg GetTypeEnreg() const override { return teCalculDyna; }
    TEnregComposant Copier() const override;
    void Coller(const TEnregComposant& Enreg) override;
    // Fusion, then Calculer without force.
    void Evaluer() override;

    // Forgets the cached result and reads the formula (a final #0 removed); "#CHAMP_DESTINATION"
    // means the formula is the text of the answer field. Any failure empties the formula and
    // sets the caption to "#CHAMP".
    void Fusion();
    // As the rubric's, into the answer field.
    void MAJDonnees();

    QString ChampDeReponse() const;
    QString CleDeFusion() const;
    TMemDataSet* Donnees = nullptr; // the data source, not owned
    QString ChampDeFusion;          // 64 characters: the data field holding the formula

protected:
    // Framed in red one unit inside its bounds in design display.
    void Peindre(QPainter& Canvas) override;
};

// Date, time and page numbers, by code: "DATE", "HEURE", "PAGE(L)" (the page of the print run)
// and "PAGE(G)" (NbPagesAvant more); a page not above 0 shows nothing, another code keeps its value.
class TCSysteme : public TCChampDynamique {
public:
    TCSysteme();
    TTypeEnreg GetTypeEnreg() const override { return teSysteme; }
    TEnregComposant Copier() const override;
    void Coller(const TEnregComposant& Enreg) override;
    void Evaluer() override;
    int NbPagesAvant = 0;
};

// Cents display of the live fields of a sheet (the print engine's setting).
enum TTypeChampsVivants : quint8 { tcvOrigine, tcvCts, tcvSansCts };
// tcvOrigine: the type read from the file; tcvCts: the amount types without cents get them back;
// tcvSansCts: TypeChampSansCentimes of the current type.
void AppliquerTypeChampsVivants(TCChampDynamique& Champ, TTypeChampsVivants Type);
