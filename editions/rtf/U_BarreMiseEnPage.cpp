/*
 * Builds and drives a row of formatting buttons for a QTextEdit. One static table ties each button
 * value to a component name and a maker; the bar walks it to create or free buttons when its set
 * changes, and the names are how buttons are found again later. A click runs the button's action
 * on the attached edit, then the format under the cursor is read back into the pressed states;
 * cursor moves trigger the same refresh. FListeBouton is shared state: the bar writes it, and a
 * button being destroyed clears its own bit.
 */
#include "editions/rtf/U_BarreMiseEnPage.h"

#include <QtGui/QTextCharFormat>
#include <QtGui/QTextDocument>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QTextEdit>
#include <array>

namespace {

struct TEnregInfo {
    const char* Nom;
    TBoutonToolBar TypeBt;
    std::function<TBoutonMiseEnPage*(QWidget*)> Creer;
};

// Gives all the button constructors one signature, so that the table can hold them as values.
template <class T> TBoutonMiseEnPage* creerBouton(QWidget* Parent) {
    return new T(Parent);
}

// Entries must stay in the order of TBoutonToolBar, because NomBoutonToolBar uses the enum value
// as an index. A new enum value needs an entry here: a missing one would leave a null name and an
// empty maker at the end of the array.
const std::array<TEnregInfo, NbBoutonsToolBar>& infos() {
    static const std::array<TEnregInfo, NbBoutonsToolBar> t{{
        {"BitBtnGras", BtGras, creerBouton<TBoutonGras>},
        {"BitBtnItalique", BtItalique, creerBouton<TBoutonItalique>},
        {"BitBtnSouligne", BtSouligne, creerBouton<TBoutonSouligne>},
        {"BitBtnSeparateur1", BtSeparateur1, creerBouton<TBoutonSeparateur>},
        {"BitBtnGauche", BtGauche, creerBouton<TBoutonGauche>},
        {"BitBtnCentrer", BtCentrer, creerBouton<TBoutonCentrer>},
        {"BitBtnDroite", BtDroite, creerBouton<TBoutonDroite>},
        {"BitBtnSeparateur2", BtSeparateur2, creerBouton<TBoutonSeparateur>},
        {"BitBtnPolice", BtPolice, creerBouton<TBoutonPolice>},
        {"BitBtnAnnuler", BtAnnuler, creerBouton<TBoutonAnnuler>},
        {"BitBtnSeparateur3", BtSeparateur3, creerBouton<TBoutonSeparateur>},
        {"BitBtnCouper", BtCouper, creerBouton<TBoutonCouper>},
        {"BitBtnCopier", BtCopier, creerBouton<TBoutonCopier>},
        {"BitBtnColler", BtColler, creerBouton<TBoutonColler>},
    }};
    return t;
}

QString texteUtf8(const char* texte) {
    return QString::fromUtf8(texte);
}

} // namespace

QString NomBoutonToolBar(TBoutonToolBar Bouton) {
    return QLatin1String(infos()[Bouton].Nom);
}

// ---- Buttons

TBoutonMiseEnPage::TBoutonMiseEnPage(QWidget* Parent) : QToolButton(Parent) {
    setAutoRaise(true);
    connect(this, &QToolButton::clicked, this, [this] { cliquer(); });
}

TBoutonMiseEnPage::~TBoutonMiseEnPage() {
    // While the bar itself is being destroyed it is no longer a bar: nothing to update.
    auto* barre = dynamic_cast<TBarreMiseEnPage*>(parentWidget());
    if (!barre)
        return;
    // Clearing the bit keeps the set equal to the buttons that exist. Without it, asking again for
    // the same set would look unchanged to SetListeBouton and the freed button would not be made
    // again.
    for (const TEnregInfo& info : infos())
        if (objectName() == QLatin1String(info.Nom))
            barre->FListeBouton.reset(info.TypeBt);
}

// Throws on a foreign parent, whereas cliquer and the destructor just do nothing in that case.
TBarreMiseEnPage* TBoutonMiseEnPage::BarreMiseEnPage() const {
    auto* barre = dynamic_cast<TBarreMiseEnPage*>(parentWidget());
    if (!barre)
        throw EInvalidCast(
            texteUtf8("Transtypage incorrect : le parent du bouton n'est pas une barre de mise en page"));
    return barre;
}

void TBoutonMiseEnPage::Preparer(const QString& Indication, bool Bascule) {
    setToolTip(Indication);
    setText(Indication);
    setCheckable(Bascule);
}

void TBoutonMiseEnPage::cliquer() {
    auto* barre = dynamic_cast<TBarreMiseEnPage*>(parentWidget());
    // The edit is held by a QPointer, so a click after the edit has been destroyed finds null and
    // is ignored.
    if (barre && barre->RichEditValide()) {
        Executer(*barre->RichEditValide());
        // A format change does not move the cursor: the pressed states follow it here.
        barre->MettreAJourBoutons();
    }
}

namespace {
// Starts from an empty format so that the merge touches only the property set by Modifier: making
// a mixed selection bold keeps its fonts, sizes and italics. Without a selection, the change
// applies to the text typed next.
void appliquer(QTextEdit& Edit, const std::function<void(QTextCharFormat&)>& Modifier) {
    QTextCharFormat f;
    Modifier(f);
    Edit.mergeCurrentCharFormat(f);
}
} // namespace

TBoutonGras::TBoutonGras(QWidget* Parent) : TBoutonMiseEnPage(Parent) {
    Preparer(QStringLiteral("Gras"), true);
}
// The button has already toggled when this runs, so isChecked() is the state wanted, not the
// previous one.
void TBoutonGras::Executer(QTextEdit& Edit) {
    appliquer(Edit,
              [this](QTextCharFormat& f) { f.setFontWeight(isChecked() ? QFont::Bold : QFont::Normal); });
}
TBoutonItalique::TBoutonItalique(QWidget* Parent) : TBoutonMiseEnPage(Parent) {
    Preparer(QStringLiteral("Italique"), true);
}
void TBoutonItalique::Executer(QTextEdit& Edit) {
    appliquer(Edit, [this](QTextCharFormat& f) { f.setFontItalic(isChecked()); });
}
TBoutonSouligne::TBoutonSouligne(QWidget* Parent) : TBoutonMiseEnPage(Parent) {
    Preparer(texteUtf8("Souligné"), true);
}
void TBoutonSouligne::Executer(QTextEdit& Edit) {
    appliquer(Edit, [this](QTextCharFormat& f) { f.setFontUnderline(isChecked()); });
}

TBoutonAlignement::TBoutonAlignement(QWidget* Parent, const QString& Indication, Qt::Alignment Alignement)
    : TBoutonMiseEnPage(Parent), FAlignement(Alignement) {
    Preparer(Indication, true);
}
// Clicking the alignment already in force releases the button, and nothing is applied; the refresh
// that follows in cliquer then presses it again. That same refresh releases the other two
// alignment buttons after a change.
void TBoutonAlignement::Executer(QTextEdit& Edit) {
    if (isChecked())
        Edit.setAlignment(FAlignement);
}
TBoutonGauche::TBoutonGauche(QWidget* Parent)
    : TBoutonAlignement(Parent, QStringLiteral("Gauche"), Qt::AlignLeft) {}
TBoutonCentrer::TBoutonCentrer(QWidget* Parent)
    : TBoutonAlignement(Parent, QStringLiteral("Centrer"), Qt::AlignHCenter) {}
TBoutonDroite::TBoutonDroite(QWidget* Parent)
    : TBoutonAlignement(Parent, QStringLiteral("Droite"), Qt::AlignRight) {}

TBoutonPolice::TBoutonPolice(QWidget* Parent) : TBoutonMiseEnPage(Parent) {
    Preparer(QStringLiteral("Police"), false);
}
// Modal: the edit is changed only if the dialog is accepted, but it gets the focus back in both
// cases so that typing can go on.
void TBoutonPolice::Executer(QTextEdit& Edit) {
    QFontDialog dialogue(Edit.currentCharFormat().font(), window());
    if (dialogue.exec() == QDialog::Accepted)
        Edit.setCurrentFont(dialogue.selectedFont());
    Edit.setFocus();
}
TBoutonAnnuler::TBoutonAnnuler(QWidget* Parent) : TBoutonMiseEnPage(Parent) {
    Preparer(QStringLiteral("Annuler"), false);
}
void TBoutonAnnuler::Executer(QTextEdit& Edit) {
    if (Edit.document()->isUndoAvailable())
        Edit.undo();
}
TBoutonCouper::TBoutonCouper(QWidget* Parent) : TBoutonMiseEnPage(Parent) {
    Preparer(QStringLiteral("Couper"), false);
}
void TBoutonCouper::Executer(QTextEdit& Edit) {
    Edit.cut();
}
TBoutonCopier::TBoutonCopier(QWidget* Parent) : TBoutonMiseEnPage(Parent) {
    Preparer(QStringLiteral("Copier"), false);
}
void TBoutonCopier::Executer(QTextEdit& Edit) {
    Edit.copy();
}
TBoutonColler::TBoutonColler(QWidget* Parent) : TBoutonMiseEnPage(Parent) {
    Preparer(QStringLiteral("Coller"), false);
}
void TBoutonColler::Executer(QTextEdit& Edit) {
    Edit.paste();
}
// Being disabled, it emits no click, so its empty Executer is not reached by the user.
TBoutonSeparateur::TBoutonSeparateur(QWidget* Parent) : TBoutonMiseEnPage(Parent) {
    setFixedWidth(8);
    setEnabled(false);
}

// ---- Bar

TBarreMiseEnPage::TBarreMiseEnPage(QWidget* AOwner) : TXPToolBar(AOwner) {}

void TBarreMiseEnPage::SetListeBouton(const TListeBouton& Valeur) {
    if (Valeur == FListeBouton)
        return;
    FListeBouton = Valeur;
    reconstruire();
}

// Makes the owner's buttons match FListeBouton. The search starts at the bar's parent and goes
// through all its descendants, so a button already placed elsewhere on the form under a table name
// counts as present and is not duplicated. A bar without a parent searches itself.
void TBarreMiseEnPage::reconstruire() {
    QObject* proprietaire = parentWidget() ? static_cast<QObject*>(parentWidget()) : this;
    // A copy, because deleting a button runs its destructor, which writes to FListeBouton; the
    // wanted set is put back after the loop.
    const TListeBouton voulus = FListeBouton;
    for (const TEnregInfo& info : infos()) {
        const QString nom = QLatin1String(info.Nom);
        QObject* existant = proprietaire->findChild<QObject*>(nom);
        if (voulus.test(info.TypeBt)) {
            if (existant)
                continue;
            TBoutonMiseEnPage* bouton = info.Creer(this);
            // The name has to be set: later searches, the pressed states and the button's
            // destructor all depend on it.
            bouton->setObjectName(nom);
            addWidget(bouton);
        } else if (existant) {
            delete existant;
        }
    }
    FListeBouton = voulus;
}

void TBarreMiseEnPage::SetRichEditValide(QWidget* Edit) {
    auto* riche = qobject_cast<QTextEdit*>(Edit);
    // Checked before anything changes, so a refused control leaves the previous edit attached.
    if (Edit && !riche)
        throw EInvalidCast(texteUtf8("Seules les classes \"TRichEdit\" et \"TDBRichEdit\" sont gérées..."));
    if (riche == FRichEditValide)
        return; // already followed: one connection, the edit's other handlers untouched
    // Drops only the bar's own connection to the former edit; on the first attachment the
    // connection is empty and this does nothing.
    disconnect(FConnexion);
    FRichEditValide = riche;
    if (riche)
        FConnexion =
            connect(riche, &QTextEdit::cursorPositionChanged, this, [this] { MettreAJourBoutons(); });
}

// Looks the buttons up by name in the edit's whole window, so they need not be on this bar; names
// not found are skipped. setChecked does not emit clicked, so refreshing the states cannot run a
// button's action again.
void TBarreMiseEnPage::MettreAJourBoutons() {
    QTextEdit* edit = FRichEditValide;
    if (!edit)
        return;
    QObject* proprietaire = edit->parentWidget() ? static_cast<QObject*>(edit->window()) : edit;
    const auto presser = [proprietaire](TBoutonToolBar b, bool presse) {
        if (auto* bouton = proprietaire->findChild<QToolButton*>(NomBoutonToolBar(b)))
            bouton->setChecked(presse);
    };
    const QTextCharFormat f = edit->currentCharFormat();
    presser(BtGras, f.fontWeight() >= QFont::Bold);
    presser(BtItalique, f.fontItalic());
    presser(BtSouligne, f.fontUnderline());
    // The vertical flags are masked out before comparing. Justified text matches none of the three
    // tests and leaves all three alignment buttons released.
    const Qt::Alignment a = edit->alignment() & Qt::AlignHorizontal_Mask;
    presser(BtGauche, a == Qt::AlignLeft || a == Qt::AlignLeading);
    presser(BtCentrer, a == Qt::AlignHCenter);
    presser(BtDroite, a == Qt::AlignRight || a == Qt::AlignTrailing);
}

// Filled once, on the first call. The keys are class names, not the component names of the table
// above; TBoutonAlignement is left out because its constructor needs a hint and an alignment.
TRegistreClasses<TBoutonMiseEnPage>& ClassesBoutonsMiseEnPage() {
    static TRegistreClasses<TBoutonMiseEnPage> registre = [] {
        TRegistreClasses<TBoutonMiseEnPage> r;
        r.Enregistrer<TBoutonGras>(QStringLiteral("TBoutonGras"));
        r.Enregistrer<TBoutonItalique>(QStringLiteral("TBoutonItalique"));
        r.Enregistrer<TBoutonSouligne>(QStringLiteral("TBoutonSouligne"));
        r.Enregistrer<TBoutonGauche>(QStringLiteral("TBoutonGauche"));
        r.Enregistrer<TBoutonCentrer>(QStringLiteral("TBoutonCentrer"));
        r.Enregistrer<TBoutonDroite>(QStringLiteral("TBoutonDroite"));
        r.Enregistrer<TBoutonPolice>(QStringLiteral("TBoutonPolice"));
        r.Enregistrer<TBoutonAnnuler>(QStringLiteral("TBoutonAnnuler"));
        r.Enregistrer<TBoutonCouper>(QStringLiteral("TBoutonCouper"));
        r.Enregistrer<TBoutonCopier>(QStringLiteral("TBoutonCopier"));
        r.Enregistrer<TBoutonColler>(QStringLiteral("TBoutonColler"));
        r.Enregistrer<TBoutonSeparateur>(QStringLiteral("TBoutonSeparateur"));
        return r;
    }();
    return registre;
}
