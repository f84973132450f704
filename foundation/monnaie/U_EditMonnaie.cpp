/*
 * Enters and shows money amounts: an edit field that doubles as a calculator, a screen label and a
 * report label. Typed characters pass through CaractereToucheMontant and FiltrerToucheMontant
 * before Qt inserts them. The typed text becomes FMontant only in Valider, when the field loses
 * the focus or on Enter in calculator mode; SetMontant then rewrites mode, colour and text from
 * the amount. Until then FMontant lags behind the text, and MontantEnCoursSaisie gives the value
 * being typed. Both labels leave their display settings to TReglagesMontant and rebuild their text
 * from the stored amount.
 */
#include "foundation/monnaie/U_EditMonnaie.h"

#include "foundation/monnaie/U_Evaluateur.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "foundation/theme/D_Theme.h"
#include "foundation/theme/U_ZuvUtilsTheme.h"
#include "platform/Formats.h"
#include "platform/Plateforme.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

namespace {

constexpr TCouleur clWindowFrame = clSystemColor | 6;
constexpr TCouleur clInactiveCaptionText = clSystemColor | 19;
constexpr TCouleur CouleurModeOp = 0x80FF00;

bool ThemeActif() {
    return ObtenirDataModuleTheme()->EstThemeActif();
}

// Zero takes the positive colour.
TCouleur CouleurMontant(Monnaie Montant) {
    return Montant >= Monnaie() ? ZuvUtilsTheme::ObtenirCouleurMontantPositif()
                                : ZuvUtilsTheme::ObtenirCouleurMontantNegatif();
}

void DefinirCouleur(QWidget* w, QPalette::ColorRole Role, TCouleur Couleur) {
    QPalette p = w->palette();
    p.setColor(Role, CouleurEnQColor(Couleur));
    w->setPalette(p);
}

// The plain number reader: optional sign, digits, "." and digits, exponent. 0 when the whole
// text reads (into Valeur), else the index of the first character refused; the text's length
// when it ends too early ("-", "1e").
qsizetype LireNombreSimple(const QString& Texte, double& Valeur) {
    // The index returned is where the caller must repair the text: "12,5" gives 2, the comma, and
    // "1e" gives 2, its length, because the exponent has no digits.
    const qsizetype n = Texte.size();
    qsizetype i = 0;
    const auto chiffres = [&] {
        const qsizetype debut = i;
        while (i < n && Texte[i] >= u'0' && Texte[i] <= u'9')
            ++i;
        return i - debut;
    };
    // Success is -1, because 0 is the index of a refused first character. An empty text reads as
    // zero.
    if (n == 0) {
        Valeur = 0;
        return -1;
    }
    if (Texte[i] == u'+' || Texte[i] == u'-')
        ++i;
    qsizetype nb = chiffres();
    if (i < n && Texte[i] == u'.') {
        ++i;
        nb += chiffres();
    }
    // At least one digit is needed on either side of the point: ".5" and "5." read, "." alone does
    // not.
    if (nb == 0)
        return i < n ? i : n;
    if (i < n && (Texte[i] == u'e' || Texte[i] == u'E')) {
        ++i;
        if (i < n && (Texte[i] == u'+' || Texte[i] == u'-'))
            ++i;
        if (chiffres() == 0)
            return i < n ? i : n;
    }
    if (i < n)
        return i;
    Valeur = Texte.toDouble(); // C locale: "." and the exponent, nothing else
    return -1;
}

} // namespace

QString TexteMontant(Monnaie Montant, bool GestionVide, bool CacherZero, bool QuatreDecimales,
                     bool AffCentimes) {
    if ((GestionVide && Montant.estVide()) || (CacherZero && Montant == Monnaie()))
        return QString();
    // Four decimals count only when cents are shown; without cents the amount takes the format
    // without them, whatever QuatreDecimales says.
    const TTypeChamp type = QuatreDecimales && AffCentimes ? tc4Decimales
                            : AffCentimes                  ? tcMonnetaire
                                                           : tcMonnetaireSansCts;
    return FormaterNombre(type, Montant.versDouble());
}

void FiltrerToucheMontant(QChar& Key, bool QuatreDecimales, bool AffCentimes, int SelStart, int SelLength,
                          QLineEdit* Controle, bool ModeOp) {
    // Key is both input and answer: null on return means the key is to be dropped, another
    // character means that one is to be typed instead.
    if (Key.isNull() || !Controle)
        return;
    if (Controle->isReadOnly()) {
        Key = QChar();
        return;
    }
    const QChar separateur = FormatSettings().DecimalSeparator;
    const QString texte = Controle->text();
    // Also true for an empty text, where both lengths are 0.
    const bool toutSelectionne = SelLength == texte.size();
    // The period stands for the decimal separator of the format settings, so either key types the
    // same character.
    if (Key == separateur || Key == u'.') {
        Key = separateur;
        if (ModeOp)
            return;
        if (!AffCentimes) {
            Key = QChar();
        } else if (texte.contains(separateur) && !toutSelectionne) {
            Key = QChar();
        } else if (texte.isEmpty() || toutSelectionne) {
            // A separator typed first, or over the whole text, becomes "0" and the separator with
            // the cursor behind it. The text is already written here, so the key itself must be
            // dropped.
            Controle->setText(QStringLiteral("0") + separateur);
            Controle->setCursorPosition(int(Controle->text().size()));
            Key = QChar();
        }
        return;
    }
    if (Key == u'\b' || Key == QChar(0x1B))
        return;
    if (Key == u'(' || Key == u')' || Key == u'*' || Key == u'+' || Key == u'/') {
        if (!ModeOp)
            Key = QChar();
        return;
    }
    // Outside calculator mode a minus is accepted only at the very start of the text; in
    // calculator mode it is also an operator.
    if (Key == u'-') {
        if (!ModeOp && !texte.isEmpty() && SelStart != 0)
            Key = QChar();
        return;
    }
    if (Key >= u'0' && Key <= u'9') {
        if (ModeOp)
            return;
        const qsizetype p = texte.indexOf(separateur) + 1; // 1-based, 0: none
        const int decimales = QuatreDecimales ? 4 : NbDecimalesMonnaie;
        // Refuses a digit typed behind the separator once the decimals are full. With four
        // decimals, "1,2345" has p = 2 and 6 - 4 = 2, so the digit is dropped; before the
        // separator, or over a selection, it still goes in.
        if (p > 0 && SelLength == 0 && SelStart >= p && p == texte.size() - decimales)
            Key = QChar();
        return;
    }
    // Letters end here, and so do the control characters that stand for the editing shortcuts,
    // such as 0x16 for paste: they are dropped in both modes.
    Key = QChar();
}

QChar CaractereToucheMontant(const QKeyEvent& Evenement) {
    // Tested before the key codes, because a shortcut can be built on a key listed below:
    // Shift+Delete, where it means cut, must not be taken for a plain Delete.
    const struct {
        QKeySequence::StandardKey touche;
        char16_t caractere;
    } raccourcis[] = {
        {QKeySequence::Paste, 0x16}, {QKeySequence::Cut, 0x18},  {QKeySequence::Copy, 0x03},
        {QKeySequence::Undo, 0x1A},  {QKeySequence::Redo, 0x19}, {QKeySequence::SelectAll, 0x01},
    };
    for (const auto& r : raccourcis)
        if (Evenement.matches(r.touche))
            return QChar(r.caractere);
    // A null answer means that the filter is skipped and Qt handles the key itself. Enter, Tab and
    // Delete need naming because their events can carry a control character as text, which the
    // filter would drop; arrow keys have no text and end up null anyway.
    switch (Evenement.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return QChar();
    case Qt::Key_Backspace:
        return QChar(u'\b');
    case Qt::Key_Escape:
        return QChar(0x1B);
    default:
        break;
    }
    const QString t = Evenement.text();
    return t.size() == 1 ? t[0] : QChar();
}

bool TReglagesMontant::DefinirAffZero(bool Value) {
    const bool change = Value != AffZero;
    AffZero = Value;
    return change;
}

bool TReglagesMontant::DefinirAffCentimes(bool Value) {
    const bool change = Value != AffCentimes;
    AffCentimes = Value;
    // Four decimals cannot be shown without cents, so the two settings move together;
    // DefinirQuatreDecimales keeps the same rule from the other side.
    if (!Value)
        QuatreDecimales = false;
    return change;
}

bool TReglagesMontant::DefinirQuatreDecimales(bool Value) {
    const bool change = Value != QuatreDecimales;
    QuatreDecimales = Value;
    if (Value)
        AffCentimes = true;
    return change;
}

// =============================================================================================
// TEditMonnaie

TEditMonnaie::TEditMonnaie(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setToolTip(QStringLiteral("Appuyez sur F12 pour activer le mode calculatrice"));
    SetMontant(Monnaie());
}

void TEditMonnaie::SetModeOp(bool Value) {
    if (Value == FModeOp)
        return;
    FModeOp = Value;
    FMaxLength = Value ? LongueurMaxModeOp : LongueurMax;
    if (Value) {
        DefinirCouleur(this, QPalette::Base, CouleurModeOp);
    } else {
        // Only the base brush is put back, taken from the application's palette; the text colour
        // set by AppliquerCouleurPolice stays.
        QPalette p = palette();
        p.setBrush(QPalette::Base, QApplication::palette(this).brush(QPalette::Base));
        setPalette(p);
    }
    update();
}

void TEditMonnaie::SetVideAZero(bool Value) {
    FVideAZero = Value;
    if (Value && FMontant == Monnaie())
        setText(QString());
}

void TEditMonnaie::SetAffCentimes(bool Value) {
    if (Value == FAffCentimes)
        return;
    FAffCentimes = Value;
    if (!Value)
        QuatreDecimales = false;
    AfficherMontant();
}

void TEditMonnaie::SetMontant(Monnaie Value) {
    // Stored first, because the colour and the text below are both worked out from FMontant.
    FMontant = Value;
    // Any new amount ends calculator mode, which is how Valider leaves it after a formula.
    SetModeOp(false);
    AppliquerCouleurPolice();
    AfficherMontant();
}

void TEditMonnaie::AfficherMontant() {
    setText(TexteMontant(FMontant, GestionVide, FVideAZero, QuatreDecimales, FAffCentimes));
}

void TEditMonnaie::AppliquerCouleurPolice() {
    DefinirCouleur(this, QPalette::Text, isEnabled() ? CouleurMontant(FMontant) : clInactiveCaptionText);
}

void TEditMonnaie::changeEvent(QEvent* Evenement) {
    QLineEdit::changeEvent(Evenement);
    if (Evenement->type() == QEvent::EnabledChange)
        AppliquerCouleurPolice();
}

QString TEditMonnaie::TexteSansFormat() const {
    // Blanks inside the text go too, so that grouped digits can be read: "1 234,56" becomes
    // "1234,56".
    QString t = text().trimmed();
    t.removeIf([](QChar c) { return c.isSpace(); });
    return t;
}

Monnaie TEditMonnaie::MontantEnCoursSaisie() const {
    const QChar separateur = FormatSettings().DecimalSeparator;
    QString t = text();
    double valeur = 0;
    // Repairs the text until it reads as a number, one refusal at a time. With a comma as
    // separator, "1 234,5" loses its blank, then "1234,5" becomes "1234.5" and reads. A lone "-"
    // is cut to an empty text, which gives 0.
    for (qsizetype refus; (refus = LireNombreSimple(t, valeur)) >= 0;) {
        if (refus >= t.size()) {
            t.chop(1); // the number ends too early: its last character goes
            continue;
        }
        const QChar c = t[refus];
        // When the separator is itself a period, a refused one must be removed: replacing it with
        // a period would change nothing and the loop would not end.
        if (c == separateur && c != u'.')
            t.replace(c, u'.');
        else
            t.remove(c);
    }
    FTexteNumeriqueEnCoursSaisie = t;
    return Monnaie::depuisDouble(valeur, Arrondi::AuPlusProchePair);
}

QString TEditMonnaie::TexteNumeriqueEnCoursSaisie() const {
    // Called for its side effect: it refreshes the stored text from what the field holds now.
    MontantEnCoursSaisie();
    return FTexteNumeriqueEnCoursSaisie;
}

void TEditMonnaie::Valider() {
    if (FModeOp) {
        const QString formule = text();
        // An empty formula gives zero, even when GestionVide is set; only the plain mode below can
        // produce an empty amount.
        if (formule.isEmpty()) {
            SetMontant(Monnaie());
            return;
        }
        Monnaie resultat;
        try {
            TEvaluateur evaluateur;
            evaluateur.Formule = formule;
            const double valeur = evaluateur.Calculer();
            resultat = QuatreDecimales
                           ? Monnaie::depuisDouble(ArrondirDecimales(4, valeur), Arrondi::AuPlusProchePair)
                           : ArrondirMontant(valeur);
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception&) {
            // A formula that fails is replaced by zero, and SetMontant below still ends calculator
            // mode.
            _MessageDlg(QStringLiteral("Erreur de syntaxe !"), mtWarning, mbOK);
            resultat = Monnaie();
        }
        SetMontant(resultat);
        return;
    }
    const QString t = text();
    // A minus with no digits counts as nothing typed.
    if (t.isEmpty() || t == u"-") {
        SetMontant(GestionVide ? Monnaie::vide() : Monnaie());
        return;
    }
    Monnaie lu;
    try {
        lu = TexteEnMontant(TexteSansFormat());
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        _MessageDlg(QStringLiteral("Attention: montant incorrect !"), mtWarning, mbOK);
        // Unlike a failed formula, a refused amount changes nothing: the typed text stays and
        // FMontant keeps its last value.
        return;
    }
    SetMontant(lu);
}

bool TEditMonnaie::ExecuterActionMacro(const QString& Action, const QString& Texte) {
    if (Action.compare(u"SAISIR", Qt::CaseInsensitive) != 0)
        return false;
    // Goes around Valider, so a text that cannot be read opens no message box: the exception
    // reaches the macro replay, which reports it.
    SetMontant(TexteEnMontant(Texte.trimmed()));
    return true;
}

void TEditMonnaie::keyPressEvent(QKeyEvent* Evenement) {
    // F12 only switches the mode on; pressing it again does nothing. The mode ends through
    // SetMontant.
    if (Evenement->key() == Qt::Key_F12 && Evenement->modifiers() == Qt::NoModifier) {
        SetModeOp(true);
        Evenement->accept();
        return;
    }
    // Enter is kept from the base class and the window, so that it computes the formula without
    // also pressing a dialog's default button. The result is left selected for the next key to
    // replace.
    if (FModeOp && (Evenement->key() == Qt::Key_Return || Evenement->key() == Qt::Key_Enter)) {
        Evenement->accept();
        Valider();
        selectAll();
        return;
    }
    QChar touche = CaractereToucheMontant(*Evenement);
    if (touche.isNull()) {
        QLineEdit::keyPressEvent(Evenement);
        return;
    }
    const QChar tapee = touche;
    // selectionStart() is -1 without a selection; the cursor position then tells the filter where
    // the character would go.
    FiltrerToucheMontant(touche, QuatreDecimales, FAffCentimes,
                         selectionStart() < 0 ? cursorPosition() : selectionStart(),
                         int(selectedText().size()), this, FModeOp);
    // The length limit applies to printable characters only, so Backspace still works in a full
    // field. Selected characters are not counted, since the new one replaces them.
    const bool insere = touche.isPrint();
    if (touche.isNull() || (insere && text().size() - selectedText().size() >= FMaxLength)) {
        Evenement->accept();
        return;
    }
    if (touche == tapee) {
        QLineEdit::keyPressEvent(Evenement);
        return;
    }
    // The filter chose another character, for instance a comma for a period, so Qt gets a copy of
    // the event carrying it. The copy's accepted state is handed back, as the original decides
    // whether the key goes on to the parent.
    QKeyEvent change(Evenement->type(), Evenement->key(), Evenement->modifiers(), QString(touche));
    QLineEdit::keyPressEvent(&change);
    Evenement->setAccepted(change.isAccepted());
}

void TEditMonnaie::focusInEvent(QFocusEvent* Evenement) {
    QLineEdit::focusInEvent(Evenement);
    // Coming back from a popup menu or another window is not a new entry: text being typed and its
    // selection are kept.
    if (Evenement->reason() == Qt::PopupFocusReason || Evenement->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (text() != u"-")
        setText(GestionVide && FMontant.estVide() ? QString() : MontantEnTexte(FMontant));
    selectAll();
}

void TEditMonnaie::focusOutEvent(QFocusEvent* Evenement) {
    // Valider can open a message box, which may take the focus again while it runs; the flag keeps
    // that from starting a second validation.
    if (Evenement->reason() != Qt::PopupFocusReason && Evenement->reason() != Qt::ActiveWindowFocusReason &&
        !FValidationEnCours) {
        FValidationEnCours = true;
        Valider();
        FValidationEnCours = false;
    }
    // Called after Valider because QLineEdit emits editingFinished from here: its receivers then
    // find the new amount.
    QLineEdit::focusOutEvent(Evenement);
}

// =============================================================================================
// TLabelMonnaie

TLabelMonnaie::TLabelMonnaie(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Without this the label would not paint the background colour given to SetCouleur.
    setAutoFillBackground(true);
    SetCouleur(clWhite);
    SetMontant(Monnaie());
}

void TLabelMonnaie::SetMontant(Monnaie Value) {
    FMontant = Value;
    DefinirCouleur(this, QPalette::WindowText,
                   isEnabled() ? CouleurMontant(FMontant) : clInactiveCaptionText);
    AfficherMontant();
}

void TLabelMonnaie::AfficherMontant() {
    const QString t = FReglages.Texte(FMontant, GestionVide);
    // One blank on each side keeps the figures off the border; a text that is empty stays empty.
    setText(t.isEmpty() ? t : u' ' + t + u' ');
}

void TLabelMonnaie::SetAffZero(bool Value) {
    if (FReglages.DefinirAffZero(Value))
        AfficherMontant();
}

void TLabelMonnaie::SetAffCentimes(bool Value) {
    if (FReglages.DefinirAffCentimes(Value))
        AfficherMontant();
}

void TLabelMonnaie::SetQuatreDecimales(bool Value) {
    if (FReglages.DefinirQuatreDecimales(Value))
        AfficherMontant();
}

void TLabelMonnaie::SetBords(bool Value) {
    FBords = Value;
    update();
}

void TLabelMonnaie::SetCouleurBords(TCouleur Value) {
    FCouleurBords = Value;
    update();
}

void TLabelMonnaie::SetCouleur(TCouleur Value) {
    FCouleur = Value;
    DefinirCouleur(this, QPalette::Window, Value);
}

void TLabelMonnaie::paintEvent(QPaintEvent* Evenement) {
    QLabel::paintEvent(Evenement);
    if (!FBords)
        return;
    // With a theme active, the low byte of the background colour is looked up as a system colour,
    // and white passes without that test. The frame colour then overwrites FCouleurBords itself,
    // not just the colour of this painting.
    if (ThemeActif() && (ColorToRGB(clSystemColor | (FCouleur & 0xFF)) != clBlack || FCouleur == clWhite))
        FCouleurBords = ColorToRGB(clWindowFrame);
    QPainter peintre(this);
    peintre.setPen(CouleurEnQColor(FCouleurBords));
    peintre.setBrush(Qt::NoBrush);
    // A one-pixel outline extends one pixel beyond the rectangle's width and height, so both are
    // reduced by 1 to keep the right and bottom edges inside the label.
    peintre.drawRect(rect().adjusted(0, 0, -1, -1));
}

// =============================================================================================
// TQRLabelMonnaie

void TQRLabelMonnaie::Afficher() {
    // Passes false where the screen label passes GestionVide: the report label has no special
    // handling of an empty amount.
    SetCaption(FReglages.Texte(FMontant, false));
}

void TQRLabelMonnaie::SetMontant(Monnaie Value) {
    FMontant = Value;
    Afficher();
}

void TQRLabelMonnaie::SetAffZero(bool Value) {
    // The answer is not used: unlike on the screen label, the caption is rebuilt even when the
    // setting has not changed.
    FReglages.DefinirAffZero(Value);
    Afficher();
}

void TQRLabelMonnaie::SetAffCentimes(bool Value) {
    FReglages.DefinirAffCentimes(Value);
    Afficher();
}

void TQRLabelMonnaie::SetQuatreDecimales(bool Value) {
    FReglages.DefinirQuatreDecimales(Value);
    Afficher();
}
