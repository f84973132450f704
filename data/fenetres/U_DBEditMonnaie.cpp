/*
 * Keeps an amount box and its dataset field in step. Dataset signals reach ChargerChamp, which
 * reloads the field's text unless FModifie says that typing in the current edit is to be kept;
 * keyPressEvent sets that flag and EcrireChamp clears it once the field has taken the text, when
 * the focus leaves. ALeFocus chooses between the raw text drawn by QLineEdit and the formatted
 * amount drawn by paintEvent.
 */
#include "data/fenetres/U_DBEditMonnaie.h"

#include "data/U_ZuvDataSet.h"
#include "foundation/monnaie/U_EditMonnaie.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/theme/U_ZuvUtilsTheme.h"
#include "platform/Plateforme.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFrame>

namespace {
constexpr TCouleur clInactiveCaptionText = clSystemColor | 19;

bool EnEdition(const TMemDataSet* ds) {
    return ds->State() == dsEdit || ds->State() == dsInsert;
}
} // namespace

TDBEditMonnaie::TDBEditMonnaie(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void TDBEditMonnaie::SetDataSet(TZuvDataSet* Value) {
    if (FDataSet == Value)
        return;
    // Without this, signals of the former dataset would still reload the box.
    if (FDataSet)
        disconnect(FDataSet, nullptr, this, nullptr);
    FDataSet = Value;
    if (Value) {
        connect(Value, &TMemDataSet::donneesChangees, this, &TDBEditMonnaie::ChargerChamp);
        connect(Value, &TMemDataSet::enregistrementChange, this, &TDBEditMonnaie::ChargerChamp);
        connect(Value, &TMemDataSet::etatChange, this, &TDBEditMonnaie::ChargerChamp);
    }
    // Text typed for the former dataset must not be written to the new one, so the flag falls
    // before the reload.
    FModifie = false;
    ChargerChamp();
}

void TDBEditMonnaie::SetDataField(const QString& Value) {
    FDataField = Value;
    FModifie = false;
    ChargerChamp();
}

TField* TDBEditMonnaie::Field() const {
    if (!FDataSet || !FDataSet->Active() || FDataField.isEmpty())
        return nullptr;
    return FDataSet->FindField(FDataField);
}

Monnaie TDBEditMonnaie::Montant() const {
    const TField* champ = Field();
    return champ && !champ->IsNull() ? champ->AsCurrency() : Monnaie();
}

QString TDBEditMonnaie::TexteAffiche() const {
    const TField* champ = Field();
    // The test is on the text, not on the amount: a field holding 0 is shown as a formatted zero,
    // a field with no text as an empty box.
    if (ALeFocus || !champ || champ->Text().isEmpty())
        return QString();
    return FormaterNombre(QuatreDecimales ? tc4Decimales : tcMonnetaire, champ->AsCurrency().versDouble());
}

// The field's text, unless the user's typing of the current edit is to be kept.
void TDBEditMonnaie::ChargerChamp() {
    TField* champ = Field();
    // Once the dataset has left edit or insert state, by a post or a cancel, the flag no longer
    // protects the typing and the field's text replaces it.
    if (FModifie && champ && EnEdition(FDataSet))
        return;
    FModifie = false;
    // The same text is left alone, so that the caret and the selection stay.
    if (const QString t = champ ? champ->Text() : QString(); t != text())
        setText(t);
    update();
}

bool TDBEditMonnaie::MettreEnEdition() {
    TField* champ = Field();
    if (!champ || champ->ReadOnly)
        return false;
    if (!EnEdition(FDataSet))
        FDataSet->Edit();
    return true;
}

void TDBEditMonnaie::SignalerErreur(const std::exception& e) {
    _MessageDlg(TexteException(e), mtError, mbOK);
}

// Writes the typed text to the field; false (after the message) when the field refuses it.
bool TDBEditMonnaie::EcrireChamp() {
    // True means that the focus may leave. The second test stops a nested call made while SetText
    // is still running.
    if (!FModifie || FEcritureEnCours)
        return true;
    TField* champ = Field();
    // With no edit in progress there is nowhere to write, so the typing is forgotten without
    // holding the user in the box.
    if (!champ || !EnEdition(FDataSet)) {
        FModifie = false;
        return true;
    }
    FEcritureEnCours = true;
    try {
        champ->SetText(text());
    } catch (const EAbort&) {
        // Called on leaving the field: the silent abort refuses the value without a box.
        FEcritureEnCours = false;
        return false;
    } catch (const std::exception& e) {
        FEcritureEnCours = false;
        SignalerErreur(e);
        return false;
    }
    FEcritureEnCours = false;
    // Cleared before the reload, otherwise ChargerChamp would keep the typed text instead of
    // showing the field's own version of it.
    FModifie = false;
    ChargerChamp();
    return true;
}

bool TDBEditMonnaie::ExecuterActionMacro(const QString& Action, const QString& Texte) {
    if (Action.compare(u"SAISIR", Qt::CaseInsensitive) != 0)
        return false;
    TField* champ = Field();
    // True tells the caller that the action is known, even though nothing can be written.
    // Exceptions raised further down go through to the caller.
    if (!champ)
        return true;
    if (!EnEdition(FDataSet))
        FDataSet->Edit();
    champ->SetText(Texte);
    return true;
}

void TDBEditMonnaie::keyPressEvent(QKeyEvent* Evenement) {
    QChar touche = CaractereToucheMontant(*Evenement);
    if (touche.isNull()) {
        QLineEdit::keyPressEvent(Evenement);
        return;
    }
    Evenement->accept();
    if (touche == QChar(0x1B)) { // Escape: back to the field's value
        // Only the box goes back: the dataset stays in edit state if typing had put it there.
        FModifie = false;
        ChargerChamp();
        selectAll();
        return;
    }
    // Other control characters (the clipboard keys) are swallowed, as the amount filter does.
    if ((!touche.isPrint() && touche != u'\b') || isReadOnly())
        return;
    // The dataset goes into edit state before the filter, which may itself write "0," in the box.
    try {
        if (!MettreEnEdition())
            return;
    } catch (const EAbort&) {
        return; // the silent abort: the key is refused without a box
    } catch (const std::exception& e) {
        SignalerErreur(e);
        return;
    }
    FModifie = true;
    const QChar tapee = touche;
    // selectionStart() is -1 without a selection; the caret then gives the insertion point.
    const int debut = selectionStart() < 0 ? cursorPosition() : selectionStart();
    FiltrerToucheMontant(touche, QuatreDecimales, true, debut, int(selectedText().size()), this, false);
    // The selection is about to be replaced, so it doesn't count: with 15 characters of which 3
    // are selected, 12 < 15 and the key goes in. Backspace isn't printable and works in a full
    // box.
    if (touche.isNull() || (touche.isPrint() && text().size() - selectedText().size() >= LongueurMax))
        return;
    // A character changed by the filter needs an event of its own, because QLineEdit inserts the
    // text carried by the event.
    QKeyEvent change(Evenement->type(), Evenement->key(), Evenement->modifiers(), QString(touche));
    QLineEdit::keyPressEvent(touche == tapee ? Evenement : &change);
}

void TDBEditMonnaie::focusInEvent(QFocusEvent* Evenement) {
    ALeFocus = true;
    QLineEdit::focusInEvent(Evenement);
    update();
}

void TDBEditMonnaie::focusOutEvent(QFocusEvent* Evenement) {
    const Qt::FocusReason raison = Evenement->reason();
    QLineEdit::focusOutEvent(Evenement);
    // A popup menu or a switch to another window isn't leaving the box: the typing stays unwritten
    // and ALeFocus stays true.
    if (raison == Qt::PopupFocusReason || raison == Qt::ActiveWindowFocusReason)
        return;
    // A refused value brings the focus back, selected so that the next key replaces it.
    if (!EcrireChamp()) {
        selectAll();
        setFocus();
        return;
    }
    ALeFocus = false;
    update();
}

void TDBEditMonnaie::paintEvent(QPaintEvent* Evenement) {
    const TField* champ = Field();
    if (ALeFocus || !champ) {
        QLineEdit::paintEvent(Evenement);
        return;
    }
    QPainter peintre(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QPalette::ColorGroup groupe = isEnabled() ? QPalette::Active : QPalette::Disabled;
    peintre.fillRect(rect(), palette().brush(groupe, QPalette::Base));
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &peintre, this);
    const QString texte = TexteAffiche();
    if (texte.isEmpty())
        return;
    // The disabled state wins over the sign, and an amount of exactly 0 takes the positive colour.
    const TCouleur couleur = !isEnabled() ? clInactiveCaptionText
                             : champ->AsCurrency() < Monnaie()
                                 ? ZuvUtilsTheme::ObtenirCouleurMontantNegatif()
                                 : ZuvUtilsTheme::ObtenirCouleurMontantPositif();
    peintre.setPen(CouleurEnQColor(couleur));
    peintre.setFont(font());
    const QRect zone = rect().adjusted(0, 2, -2, 0);
    peintre.setClipRect(rect());
    peintre.drawText(zone, int(Qt::AlignRight | Qt::AlignTop), texte);
}
