// The text components of the sheets: labels, short labels, rotated labels and stamps, and the base
// of the dynamic fields whose value is computed or merged from data.
#pragma once
#include "editions/cde/U_ComposantCDE.h"
#include "foundation/texte/U_ZuvException.h"

#include <functional>

// Arithmetic that cannot be carried out (a rotation whose geometry is undefined).
class EMathError : public Exception {
public:
    using Exception::Exception;
};

class TCLabel : public TCComposant {
public:
    // The default label record, cursor cross, no auto-size from the base.
    TCLabel();
    TTypeEnreg GetTypeEnreg() const override { return teLabel; }
    TEnregComposant Copier() const override;
    void Coller(const TEnregComposant& Enreg) override;
    // Nothing when invisible. On diNeant a black line stands for the text; elsewhere the
    // background (once, when opaque) and the caption's lines, cut to the rectangle's width when
    // auto-size is off, wrapped with word wrap, the font fitted to the width on the printer with
    // auto-size.
    void Imprime(TDestinationImpression Destination, QRect& Rect) override;

    bool RetourALaLigne = false; // word wrap
    bool DessinerTexte = true;   // the base draws the caption

protected:
    void Peindre(QPainter& Canvas) override;
    void CollerLabel(const TEnregLabel& e);
    void CopierLabel(TEnregLabel& e) const;
    // A text whose font colour is its background's.
    bool Invisible() const { return FontColor == Color; }
};

// A label of at most 64 characters.
class TCLabelCourt : public TCLabel {
public:
    TTypeEnreg GetTypeEnreg() const override { return teLabelCourt; }
    TEnregComposant Copier() const override;
    void Coller(const TEnregComposant& Enreg) override;
};

// A label drawn at an angle, optionally in relief (a grey shadow one unit right and down).
class TCXLabel : public TCLabel {
public:
    TCXLabel();
    TTypeEnreg GetTypeEnreg() const override { return teXLabel; }
    TEnregComposant Copier() const override;
    void Coller(const TEnregComposant& Enreg) override;
    // The label's background, then the rotated text at the rectangle's top-left (not on diNeant).
    void Imprime(TDestinationImpression Destination, QRect& Rect) override;

    int Angle() const { return FAngle; }
    // Degrees modulo 360 with the value's sign, then brought into -180..180.
    void SetAngle(int Valeur);
    bool Relief = false;
    // Draws the caption rotated in its box at (x, y); with Redimensionner the component takes
    // the box's size. -180 raises EMathError "XLabel : angle impossible à calculer !".
    QSize TracerTexteIncline(QPainter& Canvas, int x, int y, bool Redimensionner);

protected:
    void Peindre(QPainter& Canvas) override;

private:
    int FAngle = 0;
};

// A stamp: a rotated label the engine prints separately.
class TCTampon : public TCXLabel {
public:
    bool Temporaire = false;
};

class TCChampDynamique;
using TComposantEvnt = std::function<void(TCChampDynamique* Composant)>;

// Base of the dynamic fields: a label whose text is a value found by its code (the kinds are in
// U_CalculCDE). A new field shows numbers, holds "0" and the code "AUCUN_CODE", its caption
// "[AUCUN_CODE]".
class TCChampDynamique : public TCLabel {
public:
    TCChampDynamique();
    // The code, up to 128 characters; writing it through SetCode also sets the caption "[code]".
    QString Code;
    void SetCode(const QString& Valeur);
    TTypeChamp TypeChamp = tcNumerique;
    TTypeChamp TypeChampOrg = tcNumerique; // the type the file holds
    TComposantEvnt SurAvantImpression, SurApresImpression;
    TNiveauTab NiveauTab = ntDispo;
    QString FormatPerso; // 32 characters; "@..." a list of choices in the entry window
    QString Valeur;      // the raw value
    virtual void Evaluer() = 0;
    // A calculation forgets its result (calculations override it).
    virtual void InvaliderCalcul() {}

    // The raw value; writing it also sets the caption to EnChaineFormatee.
    QString EnChaine() const { return Valeur; }
    void SetEnChaine(const QString& Texte);
    // The value as the field shows it (FormaterValeur by TypeChamp, the custom format for
    // tcPersonnalise, the raw value for tcAlphaNum); "#VALEUR" when it cannot be formatted.
    QString EnChaineFormatee() const;
    // The value as a number read with the process's number format: "#DPZ" raises
    // EEvaluateur(DivisionParZero, "Divisé par zéro !"), an empty or non-numeric value
    // EConvertError. Writing stores the number's text with 15 significant digits and the
    // process's decimal separator, and sets the caption.
    double EnDecimal() const;
    void SetEnDecimal(double Valeur);

    // SurAvantImpression; in design display the code (the caption between its brackets) printed
    // in 6 points, left aligned, then the size, alignment and caption put back; otherwise the
    // label's printing; then SurApresImpression.
    void Imprime(TDestinationImpression Destination, QRect& Rect) override;

protected:
    void CollerDyna(const TEnregDyna& e);
    void CopierDyna(TEnregDyna& e) const;
};
