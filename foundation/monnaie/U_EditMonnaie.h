// The amount controls: an entry box, a display label and the label model of printed reports.
// Amounts are right-aligned, formatted by FormaterNombre (four decimals, cents or no cents), blue
// when positive and red when negative (the theme's amount colours), with an optional "empty"
// amount (Monnaie::vide()) distinct from zero. The entry box has a calculator mode (F12) that
// evaluates the typed formula with TEvaluateur.
//
// The theme (ZuvUtilsTheme::AdapterComposantsAuTheme) finds these controls by class name and reads
// their "Montant" property as a number (units, not ten-thousandths).
#pragma once
#include "foundation/macros/U_ControlesMacro.h"
#include "foundation/monnaie/U_UtilsDiversFormat.h"
#include "foundation/theme/U_StylesTheme.h"
#include "platform/Monnaie.h"
#include "platform/rendu/Rapport.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

// Text of an amount: empty for the empty marker with GestionVide and for a hidden zero; otherwise
// the value formatted with tc4Decimales (QuatreDecimales), tcMonnetaire (AffCentimes) or
// tcMonnetaireSansCts.
QString TexteMontant(Monnaie Montant, bool GestionVide, bool CacherZero, bool QuatreDecimales,
                     bool AffCentimes);

// Display settings of the amount labels: four decimals imply cents. The setters answer whether
// something changed.
struct TReglagesMontant {
    bool AffZero = true;
    bool AffCentimes = true;
    bool QuatreDecimales = false;

    bool DefinirAffZero(bool Value);
    bool DefinirAffCentimes(bool Value);     // false also clears QuatreDecimales
    bool DefinirQuatreDecimales(bool Value); // true also sets AffCentimes
    QString Texte(Monnaie Montant, bool GestionVide) const {
        return TexteMontant(Montant, GestionVide, !AffZero, QuatreDecimales, AffCentimes);
    }
};

// The key filter of the amount entry boxes. Key is a typed character; it may be changed (a "."
// becomes the settings' decimal separator) or swallowed (set to a null QChar). Typing the decimal
// separator into an empty or entirely selected box writes "0" and the separator into the box
// itself and swallows the key.
void FiltrerToucheMontant(QChar& Key, bool QuatreDecimales, bool AffCentimes, int SelStart, int SelLength,
                          QLineEdit* Controle, bool ModeOp);

// The character a key event types for the amount filter: its text, or for the clipboard and
// editing shortcuts (paste, cut, copy, undo, redo, select all) the control character the same
// keys type with Ctrl held, so that the filter swallows them. Null for keys that type nothing
// (arrows, function keys, Enter, Tab, Delete).
QChar CaractereToucheMontant(const QKeyEvent& Evenement);

// Right-aligned amount entry box. Typed characters go through FiltrerToucheMontant; leaving the
// box validates the text (Valider).
class TEditMonnaie : public QLineEdit, public TControleMacro {
    Q_OBJECT
    Q_PROPERTY(double Montant READ MontantEnUnites)
    Q_PROPERTY(bool VideAZero READ VideAZero WRITE SetVideAZero)
    Q_PROPERTY(bool AffCentimes READ AffCentimes WRITE SetAffCentimes)
    Q_PROPERTY(bool ModeOp READ ModeOp WRITE SetModeOp)
public:
    explicit TEditMonnaie(QWidget* parent = nullptr);

    static constexpr int LongueurMax = 15;
    static constexpr int LongueurMaxModeOp = 64;

    // Plain settings: changing them does not redisplay the amount.
    bool QuatreDecimales = false;
    bool GestionVide = false;

    Monnaie Montant() const { return FMontant; }
    double MontantEnUnites() const { return FMontant.versDouble(); }
    // Stores the amount, leaves calculator mode and displays it.
    void SetMontant(Monnaie Value);
    bool VideAZero() const { return FVideAZero; }
    void SetVideAZero(bool Value);
    bool AffCentimes() const { return FAffCentimes; }
    // False also clears QuatreDecimales; redisplays the amount.
    void SetAffCentimes(bool Value);
    bool ModeOp() const { return FModeOp; }
    // Calculator mode: longer text (64 characters) on a green ground.
    void SetModeOp(bool Value);
    // Longest text typed (15, 64 in calculator mode). Text set by the program is never cut.
    int MaxLength() const { return FMaxLength; }

    // The text trimmed, without any blank (thousands separators).
    QString TexteSansFormat() const;
    // Amount of the text being typed, read whatever it holds: characters the plain number reader
    // refuses are removed, the decimal separator becomes ".". Raises when beyond the range of amounts.
    Monnaie MontantEnCoursSaisie() const;
    // The cleaned text MontantEnCoursSaisie read.
    QString TexteNumeriqueEnCoursSaisie() const;

    // Takes the text as the amount: in calculator mode the formula's result (a bad formula warns
    // "Erreur de syntaxe !" and gives 0); otherwise the text read as an amount (an unreadable text
    // warns "Attention: montant incorrect !" and changes nothing). Lets no exception out.
    void Valider();

    // Macro "SAISIR": the amount := the text read as an amount.
    bool ExecuterActionMacro(const QString& Action, const QString& Texte) override;

protected:
    void keyPressEvent(QKeyEvent* Evenement) override;
    void focusInEvent(QFocusEvent* Evenement) override;
    void focusOutEvent(QFocusEvent* Evenement) override;
    void changeEvent(QEvent* Evenement) override;

private:
    void AppliquerCouleurPolice();
    void AfficherMontant();

    Monnaie FMontant;
    bool FVideAZero = false;
    bool FAffCentimes = true;
    bool FModeOp = false;
    int FMaxLength = LongueurMax;
    bool FValidationEnCours = false;
    mutable QString FTexteNumeriqueEnCoursSaisie;
};

// Amount display: right-aligned on a white ground, with an optional frame. The text holds one
// blank on each side of the number.
class TLabelMonnaie : public QLabel {
    Q_OBJECT
    Q_PROPERTY(double Montant READ MontantEnUnites)
public:
    explicit TLabelMonnaie(QWidget* parent = nullptr);

    bool GestionVide = false;

    Monnaie Montant() const { return FMontant; }
    double MontantEnUnites() const { return FMontant.versDouble(); }
    void SetMontant(Monnaie Value);
    bool AffZero() const { return FReglages.AffZero; }
    void SetAffZero(bool Value);
    bool AffCentimes() const { return FReglages.AffCentimes; }
    // False also clears QuatreDecimales.
    void SetAffCentimes(bool Value);
    bool QuatreDecimales() const { return FReglages.QuatreDecimales; }
    // True also sets AffCentimes.
    void SetQuatreDecimales(bool Value);
    bool Bords() const { return FBords; }
    void SetBords(bool Value);
    TCouleur CouleurBords() const { return FCouleurBords; }
    void SetCouleurBords(TCouleur Value);
    // Ground colour (white by default).
    TCouleur Couleur() const { return FCouleur; }
    void SetCouleur(TCouleur Value);

protected:
    void paintEvent(QPaintEvent* Evenement) override;

private:
    void AfficherMontant();

    Monnaie FMontant;
    TReglagesMontant FReglages;
    bool FBords = true;
    TCouleur FCouleurBords = clBlack;
    TCouleur FCouleur = clWhite;
};

// Amount label of printed reports: a label of the report engine whose caption is the amount,
// right-aligned, formatted as the amount displays.
class TQRLabelMonnaie : public TQRLabel {
public:
    TQRLabelMonnaie() {
        SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Afficher();
    }

    Monnaie Montant() const { return FMontant; }
    void SetMontant(Monnaie Value);
    // The settings below re-apply the amount.
    bool AffZero() const { return FReglages.AffZero; }
    void SetAffZero(bool Value);
    bool AffCentimes() const { return FReglages.AffCentimes; }
    void SetAffCentimes(bool Value);
    bool QuatreDecimales() const { return FReglages.QuatreDecimales; }
    void SetQuatreDecimales(bool Value);

private:
    void Afficher();

    Monnaie FMontant;
    TReglagesMontant FReglages;
};
