/*
 * Shows a loaded sheet in a window and lets the user fill in its fields. TCFenetre holds the bands
 * and their components, the scroll position and the zoom, and TPageCDE paints from them.
 * TCModification adds data entry: one field at a time is selected by a TCCase frame, whose TCEdit
 * takes the typed text. A validated value goes into the field, then to the fields with the same
 * code, then into the totals. The frame, the editor and the field lists hold plain pointers to the
 * components, so they must be dropped before the sheet is emptied.
 */
#include "editions/cde/U_FenetreCDE.h"

#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/fenetres/F_ChoixEnreg.h"
#include "editions/cde/U_CalculCDE.h"
#include "editions/cde/U_ChargerCDE.h"
#include "editions/cde/U_LabelsCDE.h"
#include "editions/cde/U_ObjetsCDE.h"
#include "editions/cde/U_UtilsCDE.h"
#include "foundation/monnaie/U_Evaluateur.h"
#include "foundation/monnaie/U_UtilsDiversFormat.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/Formats.h"
#include "platform/Monnaie.h"
#include "platform/Plateforme.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <cmath>

namespace {

constexpr quint32 CouleurJaune = 0x0000FFFF;
constexpr quint32 CouleurCalculatrice = 0x0080FF00;
constexpr quint32 CouleurModifiable = 0x00BFD3AD;
constexpr quint32 CouleurVerte = 0x008000;
constexpr quint32 CouleurRouge = 0x0000FF;
// A coordinate well outside the sheet, used as the starting point of a tab search when no field is
// selected or when the search wraps round.
constexpr int Loin = 10240;

bool EstRubrique(const TCComposant* c) {
    return c && c->TypeEnreg() == teRubrique;
}

// The record type alone decides the cast, so a class answering teRubrique must derive from
// TCRubrique. A null pointer gives null.
TCRubrique* CommeRubrique(TCComposant* c) {
    return EstRubrique(c) ? static_cast<TCRubrique*>(c) : nullptr;
}

bool EstCalcul(const TCComposant* c) {
    return c && c->TypeEnreg() == teCalcul;
}

bool EstDate(const TCChampDynamique& c) {
    return EstTypeChampDate(c.TypeChamp, c.FormatPerso);
}

bool EstNumerique(TTypeChamp t) {
    // The range test relies on the order of TTypeChamp. tc5Decimales is tested on its own, so a
    // numeric type added outside the range needs the same.
    return (t >= tcNumerique && t <= tcMonnetaireSansCtsCpt) || t == tc5Decimales;
}

void Palette(QWidget* w, quint32 Couleur) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, CouleurCDE(Couleur));
    w->setPalette(p);
}

// Tab order search from a reference point; Suivant: the candidate wins over the one kept so far.
TCComposant* ChercherTabulation(QPoint Ref, const TListeComposants& Liste, TNiveauTab Niveau, bool Arriere) {
    TCComposant* trouve = nullptr;
    // Same row first.
    for (TCComposant* c : Liste.Items()) {
        auto* d = dynamic_cast<TCChampDynamique*>(c);
        // Fields whose tops differ by at most 5 pixels count as one row, so slightly misaligned
        // fields keep their left-to-right order.
        if (!d || d->NiveauTab != Niveau || std::abs(c->Top() - Ref.y()) > 5)
            continue;
        // The strict comparison excludes the reference field itself, and of the fields to its
        // right the nearest wins.
        if (!Arriere && c->Left() > Ref.x() && (!trouve || c->Left() < trouve->Left()))
            trouve = c;
        if (Arriere && c->Left() < Ref.x() && (!trouve || c->Left() > trouve->Left()))
            trouve = c;
    }
    if (trouve)
        return trouve;
    for (TCComposant* c : Liste.Items()) {
        auto* d = dynamic_cast<TCChampDynamique*>(c);
        if (!d || d->NiveauTab != Niveau)
            continue;
        // A candidate of the reference row was refused above: taking it here would send Tab back
        // and forth between two fields of one row.
        if (!Arriere && c->Top() > Ref.y() + 5) {
            // The nearest row below wins, and within it the leftmost field. From a top of 100, a
            // field at left 50, top 120 gives way to one at left 10, top 123, since 120 and 123
            // are one row.
            if (!trouve || (std::abs(c->Top() - trouve->Top()) <= 5 ? c->Left() < trouve->Left()
                                                                    : c->Top() < trouve->Top()))
                trouve = c;
        } else if (Arriere && c->Top() < Ref.y() - 5) {
            // The mirror case: the nearest row above, and its rightmost field.
            if (!trouve || (std::abs(c->Top() - trouve->Top()) <= 5 ? c->Left() > trouve->Left()
                                                                    : c->Top() > trouve->Top()))
                trouve = c;
        }
    }
    return trouve;
}

bool EstIdentifiant(const QString& t) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(t).hasMatch();
}

} // namespace

// ---- TPageCDE ----

TPageCDE::TPageCDE(TCFenetre* Fenetre) : QWidget(Fenetre), FFenetre(Fenetre) {
    setObjectName(QStringLiteral("Page"));
}

void TPageCDE::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Scaling comes first so that the scroll offset is counted in design pixels. A point then
    // lands at (position - scroll) * zoom, the same mapping as VersEcran, which places the
    // selector over its field.
    p.scale(FFenetre->Zoom(), FFenetre->Zoom());
    p.translate(-FFenetre->PositionDefilement());
    auto peindre = [&](TCComposant* c) {
        p.save();
        // A component paints from (0, 0), so the origin is moved to its corner and put back
        // afterwards.
        p.translate(c->Left(), c->Top());
        c->Paint(p);
        p.restore();
    };
    // Each band is painted before its own components, which therefore appear on top of it.
    for (TCComposant* b : FFenetre->FondDePage().Items()) {
        peindre(b);
        for (TCComposant* c : static_cast<TCBande*>(b)->ComposantsEnfants().Items())
            if (c->Visible)
                peindre(c);
    }
}

void TPageCDE::mousePressEvent(QMouseEvent* Event) {
    // The inverse of the painting transform: with a zoom of 2 and a scroll of 100, a click at y =
    // 50 falls on design y = 125.
    const QPointF p = Event->position() / FFenetre->Zoom() + QPointF(FFenetre->PositionDefilement());
    FFenetre->CliquerPage(p.toPoint(), Event->button(), Event->modifiers());
}

// ---- TCFenetre ----

TCFenetre::TCFenetre(QWidget* Owner) : QWidget(Owner), FPage(new TPageCDE(this)) {
    setObjectName(QStringLiteral("Fenetre"));
    setFocusPolicy(Qt::StrongFocus);
    FInformations = TEnregHeader();
    FNomFichier = FNomFichierReel = QStringLiteral("SANSTITRE.CDE");
    MettreAJourPage();
    MAJTitre();
}

TCFenetre::~TCFenetre() {
    FeuilleVierge();
}

void TCFenetre::MAJTitre() {
    setWindowTitle(RaccourcirChemin(FNomFichier) + QStringLiteral(" [") + FInformations._NomEtat +
                   QStringLiteral(" (") + FInformations._Auteur + QStringLiteral(")]"));
}

void TCFenetre::SetNomFichier(const QString& Valeur) {
    // The title is not refreshed for an unchanged name, so a caller that has changed the header
    // must call MAJTitre itself.
    if (Valeur == FNomFichierReel)
        return;
    // The name is kept as given for comparison, and in capitals for the title.
    FNomFichierReel = Valeur;
    FNomFichier = Valeur.toUpper();
    MAJTitre();
}

void TCFenetre::SetBandeActive(TCBande* Bande) {
    // The old band is switched off before the new one is switched on, so choosing the active band
    // again leaves it active. A null band leaves none active.
    if (FBandeActive)
        FBandeActive->SetActive(false);
    FBandeActive = Bande;
    if (Bande)
        Bande->SetActive(true);
    FPage->update();
}

void TCFenetre::AffilierComposant(TCComposant* Composant) {
    if (auto* bande = dynamic_cast<TCBande*>(Composant)) {
        FFondDePage.Ajoute(bande, true);
        return;
    }
    // A component that already has a band is left where it is. Otherwise the band is looked up,
    // with the first one as fallback. Bands must therefore be affiliated before their components:
    // with no band on the sheet, the component is attached to nothing.
    if (!Composant->BandeMere()) {
        TCBande* bande = FFondDePage.TrouverBandeMere(Composant);
        if (!bande && FFondDePage.NbComposants() > 0)
            bande = FFondDePage.LComposant(1);
        if (bande) {
            Composant->SetBandeMere(bande);
            bande->ComposantsEnfants().Ajoute(Composant);
        }
    }
}

void TCFenetre::RecupererSurFeuille(const QString& Fichier) {
    TListeBandes bandes;
    TListeComposants composants;
    TEnregHeader entete;
    ChargerFichierCDE(Fichier, entete, bandes, QString(), composants);
    FInformations = entete;
    SetNomFichier(Fichier);
    // Needed even after SetNomFichier, which returns early when the same file is loaded again
    // while its header may have changed.
    MAJTitre();
    // The loader's components carry the design offset already.
    for (TCComposant* b : bandes.Items())
        static_cast<TCBande*>(b)->ComposantsEnfants().ToutEffacer();
    // The bands go in first, because AffilierComposant looks for each component's band among them.
    for (TCComposant* b : bandes.Items())
        AffilierComposant(b);
    // The local list lets go of the bands, which FFondDePage now holds.
    bandes.ToutEffacer();
    for (TCComposant* c : composants.Items()) {
        if (dynamic_cast<TCBande*>(c))
            continue;
        // Without this, AffilierComposant would see the loader's band and skip the component,
        // whose band list was emptied above.
        c->SetBandeMere(nullptr);
        AffilierComposant(c);
    }
    composants.ToutEffacer();
    if (FFondDePage.NbComposants() > 0)
        SetBandeActive(FFondDePage.LComposant(1));
    MettreAJourPage();
}

TCComposant* TCFenetre::ComposantEn(QPoint Point) const {
    // Runs backwards through bands and components, the reverse of the painting order, so the
    // component drawn on top is found first. LComposant counts from 1. Hidden components are
    // passed over, and the bands themselves are not returned.
    for (int n = FFondDePage.NbComposants(); n >= 1; --n) {
        const TListeComposants& enfants = FFondDePage.LComposant(n)->ComposantsEnfants();
        for (int i = enfants.NbComposants(); i >= 1; --i)
            if (enfants.LComposant(i)->Visible && enfants.LComposant(i)->BoundsRect().contains(Point))
                return enfants.LComposant(i);
    }
    return nullptr;
}

void TCFenetre::CliquerPage(QPoint Point, Qt::MouseButton Bouton, Qt::KeyboardModifiers Shift) {
    Q_UNUSED(Bouton);
    if (TCComposant* c = ComposantEn(Point)) {
        // Shift asks for a multiple selection. A click outside the components activates the band
        // under it instead.
        ChangerSelection(c, Shift & Qt::ShiftModifier);
        return;
    }
    for (TCComposant* b : FFondDePage.Items())
        if (b->BoundsRect().contains(Point)) {
            SetBandeActive(static_cast<TCBande*>(b));
            return;
        }
}

void TCFenetre::FeuilleVierge() {
    // Cleared before the bands are destroyed, so that no later SetBandeActive reaches a band that
    // is gone.
    FBandeActive = nullptr;
    FFondDePage.DetruireComposants();
    FDefX = FDefY = 0;
}

void TCFenetre::EnregistrerFeuille(const QString& Fichier) {
    SetNomFichier(Fichier);
    const QPoint defilement(FDefX, FDefY);
    // The records are copied with the scroll at zero. The guard below restores the position on
    // leaving, also when the writing raises an exception.
    ScrollingXY(0, 0);
    const auto remettre = qScopeGuard([&] { ScrollingXY(defilement.x(), defilement.y()); });
    QList<TBandeCDE> bandes;
    for (TCComposant* b : FFondDePage.Items()) {
        // Each band's record travels with those of its components, and OrdonnerEnregsCDE then sets
        // their order in the file.
        TBandeCDE bande{b->Copier(), {}};
        for (TCComposant* c : static_cast<TCBande*>(b)->ComposantsEnfants().Items())
            bande.Composants << c->Copier();
        bandes << bande;
    }
    // The index is requested only when FDP() also holds.
    EcrireFichierCDE(Fichier, FInformations, OrdonnerEnregsCDE(bandes),
                     TOptionsEcritureCDE{FCompresserCDE, FIndexer && FDP()});
}

void TCFenetre::RecalculerYComposants(int y, int Pas) {
    const int debut = FFondDePage.DebutY();
    for (TCComposant* b : FFondDePage.Items())
        for (TCComposant* c : static_cast<TCBande*>(b)->ComposantsEnfants().Items())
            if (c->Top() >= y)
                c->SetTop(std::max(debut, c->Top() + Pas));
    FPage->update();
}

void TCFenetre::ScrollingXY(int x, int y) {
    // No limits are applied here; the callers keep the position within the sheet.
    FDefX = x;
    FDefY = y;
    FPage->update();
}

QRect TCFenetre::VersEcran(const QRect& m) const {
    // With a zoom of 1.25 and a scroll of 40, a top of 200 gives (200 - 40) * 1.25 = 200 on the
    // page widget.
    return QRect(qRound((m.left() - FDefX) * FZoom), qRound((m.top() - FDefY) * FZoom),
                 qRound(m.width() * FZoom), qRound(m.height() * FZoom));
}

void TCFenetre::MettreAJourPage() {
    FPage->setGeometry(0, 0, std::max(width(), 1), std::max(height(), 1));
    FPage->update();
}

TCComposant* TCFenetre::FocaliserAvecTabulation(TCComposant* Courant, const TListeComposants& Liste,
                                                TNiveauTab Niveau, bool Arriere) {
    // Without a current field the search starts beyond the top-left corner, or beyond the
    // bottom-right one when going backwards, and so finds the first or the last field.
    const QPoint ref = Courant ? QPoint(Courant->Left(), Courant->Top())
                               : (Arriere ? QPoint(Loin, Loin) : QPoint(-Loin, -Loin));
    TCComposant* trouve = ChercherTabulation(ref, Liste, Niveau, Arriere);
    // Wraps round: Tab on the last field goes to the first. With a single field of that level, the
    // same one is found again. Null means that the list has no field of that level.
    if (!trouve)
        trouve =
            ChercherTabulation(Arriere ? QPoint(Loin, Loin) : QPoint(-Loin, -Loin), Liste, Niveau, Arriere);
    if (trouve)
        ChangerSelection(trouve, false);
    return trouve;
}

TCComposant* TCFenetre::FocaliserComposant(TCComposant* Courant, const TListeComposants& Liste, int Touche) {
    if (!Courant)
        return nullptr;
    // The middle of one side of a component. The search compares the side the user leaves with the
    // facing side of each candidate.
    auto milieu = [](const TCComposant* c, int cote) {
        switch (cote) {
        case Qt::Key_Left:
            return QPoint(c->Left(), c->Top() + c->Height() / 2);
        case Qt::Key_Right:
            return QPoint(c->Right(), c->Top() + c->Height() / 2);
        case Qt::Key_Up:
            return QPoint(c->Left() + c->Width() / 2, c->Top());
        default:
            return QPoint(c->Left() + c->Width() / 2, c->Bottom());
        }
    };
    int oppose;
    switch (Touche) {
    case Qt::Key_Left:
        oppose = Qt::Key_Right;
        break;
    case Qt::Key_Right:
        oppose = Qt::Key_Left;
        break;
    case Qt::Key_Up:
        oppose = Qt::Key_Down;
        break;
    case Qt::Key_Down:
        oppose = Qt::Key_Up;
        break;
    default:
        return nullptr;
    }
    // For the Right key this is the middle of the current right side, compared with the middle of
    // each candidate's left side.
    const QPoint ref = milieu(Courant, Touche);
    const bool horizontal = Touche == Qt::Key_Left || Touche == Qt::Key_Right;
    TCComposant* trouve = nullptr;
    float meilleure = 0;
    for (TCComposant* c : Liste.Items()) {
        if (c == Courant)
            continue;
        const QPoint p = milieu(c, oppose);
        // A candidate must lie wholly on the side of the key; touching edges are accepted.
        const bool dansLeSens =
            (Touche == Qt::Key_Left && p.x() <= ref.x()) || (Touche == Qt::Key_Right && p.x() >= ref.x()) ||
            (Touche == Qt::Key_Up && p.y() <= ref.y()) || (Touche == Qt::Key_Down && p.y() >= ref.y());
        if (!dansLeSens)
            continue;
        // The offset across the direction of travel counts double, which favours aligned fields.
        // For Right from (100, 50), a field at (130, 50) is 30 away, while one at (110, 70) counts
        // as 10 across and 40 down, so the first wins.
        const QPoint a = horizontal ? QPoint(ref.x(), ref.y() * 2) : QPoint(ref.x() * 2, ref.y());
        const QPoint b = horizontal ? QPoint(p.x(), p.y() * 2) : QPoint(p.x() * 2, p.y());
        const float d = DistancePoints(a, b);
        // A candidate at distance zero is passed over. Between equal distances, the first in the
        // list is kept.
        if (d != 0 && (!trouve || d < meilleure)) {
            trouve = c;
            meilleure = d;
        }
    }
    if (trouve)
        ChangerSelection(trouve, false);
    return trouve;
}

void TCFenetre::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) {
    // One handler runs per key: Ctrl wins over Shift, and Shift over Alt.
    if (Shift & Qt::ControlModifier)
        ToucheCtrl(Key);
    else if (Shift & Qt::ShiftModifier)
        ToucheMaj(Key);
    else if (Shift & Qt::AltModifier)
        ToucheAlt(Key);
    else
        Touche(Key);
}

void TCFenetre::Touche(int& Key) {
    switch (Key) {
    case Qt::Key_PageUp:
        ScrollingXY(FDefX, std::max(0, FDefY - 32));
        break;
    case Qt::Key_PageDown:
        // FPlage is the limit of the scroll, and it is measured when the sheet is loaded.
        ScrollingXY(FDefX, std::min(FPlage.height(), FDefY + 32));
        break;
    case Qt::Key_End:
        ScrollingXY(FDefX, FPlage.height());
        break;
    case Qt::Key_Home:
        ScrollingXY(0, 0);
        break;
    default:
        break;
    }
}

void TCFenetre::keyPressEvent(QKeyEvent* Event) {
    int key = Event->key();
    // The key is passed by reference: a handler that sets it to 0 uses it up, and its character
    // does not reach FormKeyPress.
    FormKeyDown(key, Event->modifiers());
    const QString texte = Event->text();
    if (key != 0 && texte.size() == 1) {
        QChar c = texte.at(0);
        FormKeyPress(c);
    }
}

// ---- TCCellule, TCCase ----

TCCellule::TCCellule(TCFenetre* Fenetre, TCComposant* Contenu)
    : QWidget(Fenetre->Page()), FFenetre(Fenetre), FContenu(Contenu) {
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setCursor(Qt::PointingHandCursor);
}

void TCCellule::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(FCouleur, FEpaisseur, FStyle));
    p.setBrush(Qt::NoBrush);
    // The outline is drawn inwards by half the pen so that the whole line stays inside the widget.
    // For a thickness of 3 the insets are 1 at the left and top and 2 at the right and bottom,
    // because drawRect's last line falls one pixel further.
    p.drawRect(rect().adjusted(FEpaisseur / 2, FEpaisseur / 2, -(FEpaisseur + 1) / 2, -(FEpaisseur + 1) / 2));
}

TCCase::TCCase(TCModification* Fenetre, TCRubrique* Rubrique)
    : TCCellule(Fenetre, Rubrique), Edit(new TCEdit(Fenetre)), FModif(Fenetre) {
    setObjectName(QStringLiteral("Selecteur"));
    FStyle = Qt::SolidLine;
    FEpaisseur = 3;
    FCouleur = CouleurCDE(Rubrique->NiveauTab == ntInter ? CouleurRouge : CouleurVerte);
    // The field is given to the editor before the frame is placed and shown. The editor itself
    // stays hidden until Edition or Calculatrice.
    Edit->SetFils(Rubrique);
    MAJPosEdition();
    show();
}

TCCase::~TCCase() {
    // The editor's Qt parent is the page, not this frame, so it would outlive the frame without
    // this.
    delete Edit;
}

TCRubrique* TCCase::Rubrique() const {
    // The cast holds because the constructor accepts nothing but a TCRubrique.
    return static_cast<TCRubrique*>(FContenu);
}

bool TCCase::ModeEdition() const {
    // isHidden tells whether the editor itself was hidden; isVisible would also be false whenever
    // the window is not on screen.
    return !Edit->isHidden();
}

void TCCase::MAJPosEdition() {
    // The 3 pixels are added after the zoom, so the frame keeps its thickness around the field at
    // any scale. This must be called again after each scroll or zoom.
    const QRect r = FFenetre->VersEcran(FContenu->BoundsRect()).adjusted(-3, -3, 3, 3);
    setGeometry(r);
    Edit->setGeometry(r);
}

void TCCase::Edition(QChar Key) {
    // Fields of other levels can be selected but not typed into.
    if (Rubrique()->NiveauTab != ntModif)
        return;
    Palette(Edit, CouleurJaune);
    Edit->show();
    Edit->setFocus();
    // Entrer comes before the typed character: it records the old value and loads the field's
    // text, which the character then replaces.
    Edit->Entrer();
    // The filter may change the character, a point becoming the local decimal separator. On a list
    // field it opens the choice and returns false, so nothing is typed.
    if (!Key.isNull() && Edit->FiltrerTouche(Key)) {
        Edit->setText(QString(Key));
        Edit->setCursorPosition(1);
    }
}

void TCCase::Calculatrice() {
    if (Rubrique()->NiveauTab != ntModif)
        return;
    // Set before the entry so that the filter accepts operators and the validation leaves the
    // formula to Quitter.
    Edit->FModeCalc = true;
    Palette(Edit, CouleurCalculatrice);
    Edit->show();
    Edit->setFocus();
    Edit->Entrer();
}

void TCCase::Valider() {
    // Return validates without moving the selection, so the frame still exists afterwards.
    Edit->ToucheValidation(Qt::Key_Return, Qt::NoModifier);
}

void TCCase::mouseDoubleClickEvent(QMouseEvent*) {
    // An installed handler replaces the normal entry.
    if (FModif->FSurCaseDblClick)
        FModif->FSurCaseDblClick(this);
    else
        Edition();
}

void TCCase::mousePressEvent(QMouseEvent* e) {
    if (FModif->FSurCaseMouseDown)
        FModif->FSurCaseMouseDown(this, e->button(), e->modifiers(), int(e->position().x()),
                                  int(e->position().y()));
}

// ---- TCEdit ----

TCEdit::TCEdit(TCModification* Fenetre) : QLineEdit(Fenetre->Page()), FFenetre(Fenetre) {
    setObjectName(QStringLiteral("Edit"));
    hide();
    setFrame(false);
    Palette(this, CouleurJaune);
    setToolTip(QStringLiteral("Saisissez vos informations"));
}

TCEdit::~TCEdit() {
    // The hint is a child of the window, not of this editor, so it must be deleted here.
    delete FHint;
}

void TCEdit::SetFils(TCRubrique* Rubrique) {
    FFils = Rubrique;
    setFont(Rubrique->Font);
    // A size of 0 or less means no limit of its own; 32767 is QLineEdit's usual maximum.
    setMaxLength(Rubrique->TailleChamp > 0 ? Rubrique->TailleChamp : 32767);
    if (FormatListe())
        setToolTip(
            QStringLiteral("Pour accéder à la liste des choix possible appuyer sur la barre d'espacement"));
}

bool TCEdit::FormatListe() const {
    // A custom format starting with @ names a list of choices, which ChoisirValeur takes apart.
    return FFils && FFils->TypeChamp == tcPersonnalise && FFils->FormatPerso.startsWith(u'@');
}

bool TCEdit::FiltrerTouche(QChar& Key) {
    const QChar retour(u'\r'), echap(u'\x1b'), effacement(u'\b');
    if (FormatListe()) {
        if (Key == effacement || Key == echap)
            return true;
        if (Key == retour)
            return false;
        // A list field takes no free text: the character opens the choice, and a chosen value is
        // validated at once. The result is false either way, because the character itself must not
        // be inserted.
        if (ChoisirValeur(Key))
            ToucheValidation(Qt::Key_Return, Qt::NoModifier);
        return false;
    }
    if (FFils->TypeChamp == tcAlphaNum)
        return Key != retour;
    const bool date = EstDate(*FFils);
    const QChar decimal = FormatSettings().DecimalSeparator;
    if (Key == effacement)
        return true;
    // Operators are for formulas only. The minus sign is handled apart because it also starts a
    // negative number.
    if (QStringLiteral("()*+/").contains(Key))
        return FModeCalc;
    if (Key == u'-')
        return !date;
    if (Key == u'.') {
        if (date)
            return false;
        // Changes the caller's character, so the point of the keypad works whatever the local
        // separator is.
        Key = decimal;
        return true;
    }
    if (Key >= u'0' && Key <= u'9') {
        // Adds the slash after the day and after the month: "1" then 2 gives "12/", and "12/0"
        // then 5 gives "12/05/". The digit is already inserted, hence false. With a selection the
        // digit replaces it, so no slash is added.
        if (date && (text().size() == 1 || text().size() == 4) && selectedText().isEmpty()) {
            insert(QString(Key) + u'/');
            return false;
        }
        return true;
    }
    return Key == decimal;
}

void TCEdit::Entrer() {
    FEnEdition = true;
    const QString hint = FSurHint ? FSurHint(FFils) : QString();
    if (!hint.isEmpty()) {
        if (!FHint) {
            FHint = new QLabel(FFenetre);
            FHint->setObjectName(QStringLiteral("Hint"));
            FHint->setWordWrap(true);
            FHint->setMaximumWidth(800);
        }
        FHint->setText(hint);
        FHint->adjustSize();
        // Placed just above the editor, but not above the window's top. The editor's coordinates
        // belong to the page and serve for the window too, because the page sits at (0, 0) in it.
        FHint->move(geometry().left(), std::max(0, geometry().top() - FHint->height()));
        FHint->show();
    }
    // Kept to restore the field after a wrong entry and to tell in Quitter whether the value
    // changed.
    AncienneValeur = FFils->EnChaine();
    // A date is stored as a number, so its formatted text is what the user edits.
    setText(EstDate(*FFils) ? FFils->EnChaineFormatee() : FFils->EnChaine());
    selectAll();
}

bool TCEdit::ToucheValidation(int Key, Qt::KeyboardModifiers Shift) {
    // False lets the caller treat the key as ordinary typing.
    if (Key != Qt::Key_Tab && Key != Qt::Key_Backtab && Key != Qt::Key_Return && Key != Qt::Key_Enter &&
        Key != Qt::Key_Up && Key != Qt::Key_Down)
        return false;
    const QString saisie = text();
    QString valeur = saisie;
    bool converti = true;
    if (FFils->TypeChamp == tcAlphaNum) {
    } else if ((FFils->TypeChamp == tcPersonnalise && EstMasqueDate(FFils->FormatPerso)) ||
               FFils->TypeChamp == tcDate1 || FFils->TypeChamp == tcDate2) {
        // A date goes into the field as the text of its number, and an empty entry as 0.
        if (saisie.trimmed().isEmpty())
            valeur = QStringLiteral("0");
        else {
            QDate d;
            converti = EssayerTexteEnDate(saisie, d);
            if (converti)
                valeur = FlottantEnTexte(ChaineEnDateOuZero(saisie));
        }
    } else if (FFils->TypeChamp != tcPersonnalise) {
        if (valeur.isEmpty())
            valeur = QStringLiteral("0");
        double v;
        // A formula such as 12*3 is not a number yet, so in calculator mode it is stored as typed
        // and evaluated in Quitter. The converted number serves only as a test; the field receives
        // the text.
        if (!FModeCalc)
            converti = EssayerTexteEnFlottant(valeur, v);
    }
    if (converti)
        FFils->SetEnChaine(valeur);
    else {
        _MessageDlg(QStringLiteral("Erreur de conversion (%1) !").arg(saisie), mtError, TMsgDlgButtons(mbOK));
        // After the message the field returns to the value it had when the entry began.
        FFils->SetEnChaine(AncienneValeur);
    }
    FFils->SetModifie(true);
    Fermer();
    // Moving the selection deletes the current frame, and this editor with it. The field is
    // therefore kept in a local variable, and no member may be used after the two calls below.
    TCRubrique* rubrique = FFils;
    if (Key == Qt::Key_Up || Key == Qt::Key_Down)
        FFenetre->FocaliserComposant(rubrique, FFenetre->ListeRubriques(), Key);
    else if (Key == Qt::Key_Tab || Key == Qt::Key_Backtab)
        FFenetre->FocaliserAvecTabulation(rubrique, FFenetre->ListeRubriques(), ntModif,
                                          Key == Qt::Key_Backtab || (Shift & Qt::ShiftModifier));
    return true;
}

void TCEdit::Abandonner() {
    // The typed text was not yet written to the field, so leaving the entry state is enough: a
    // later Quitter finds nothing to do.
    FEnEdition = false;
    FModeCalc = false;
    if (FHint)
        FHint->hide();
    hide();
    FFenetre->setFocus();
}

void TCEdit::Fermer() {
    hide();
    // Quitter runs after the text has been stored in the field, since it works on the field's
    // value and not on the editor's.
    Quitter();
    FFenetre->setFocus();
}

void TCEdit::Quitter() {
    // Ends each entry once, even if it is called again.
    if (!FEnEdition)
        return;
    FEnEdition = false;
    if (FHint)
        FHint->hide();
    // A formula is replaced by its rounded result: 12*3 becomes 36. If it cannot be evaluated, the
    // old value comes back and the comparison below sees no change.
    if (FModeCalc && EstNumerique(FFils->TypeChamp) && !FFils->EnChaine().trimmed().isEmpty()) {
        try {
            TEvaluateur eval;
            eval.Formule = FFils->EnChaine();
            FFils->SetEnChaine(FlottantEnTexte(ArrondirMontant(eval.Calculer()).versDouble()));
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception&) {
            _MessageDlg(QStringLiteral("Erreur de conversion (%1) !").arg(FFils->EnChaine()), mtError,
                        TMsgDlgButtons(mbOK));
            FFils->SetEnChaine(AncienneValeur);
        }
    }
    FModeCalc = false;
    // Compared after the formula is evaluated, so 6*6 typed over 36 changes nothing. The order is
    // the handler, then the fields of the same code, then the totals, which need the old value to
    // take out its share.
    if (FFils->EnChaine() != AncienneValeur) {
        if (FSurValider)
            FSurValider(FFils, AncienneValeur);
        FFenetre->PropagerValeur(FFils);
        if (FFils->TypeChamp != tcAlphaNum)
            FFenetre->RecalculerTotaux(FFils, AncienneValeur);
    }
    FFenetre->Page()->update();
}

bool TCEdit::ChoisirValeur(QChar Premier) {
    // The format reads @base;field;table. A missing part comes back as an empty text and is
    // refused by the identifier test.
    const QStringList elements = FFils->FormatPerso.split(u';');
    const QString base = elements.value(0).mid(1), champ = elements.value(1), table = elements.value(2);
    // The names go into the statement's text: plain identifiers and a base we know, nothing else.
    if (!EstIdentifiant(champ) || !EstIdentifiant(table) || !TrouverDataBase(base)) {
        _MessageDlg(
            QStringLiteral("La liste de choix \"%1\" est invalide : base inconnue, ou champ ou table qui "
                           "n'est pas un nom simple !")
                .arg(FFils->FormatPerso),
            mtError, TMsgDlgButtons(mbOK));
        return false;
    }
    std::unique_ptr<TZuvQuery> requete =
        CreerObjetRequete(base, QStringLiteral("SELECT %1 FROM %2").arg(champ, table));
    if (!requete || !requete->Active())
        return false;
    if (requete->FieldCount() > 0)
        requete->Fields(0)->SetDisplayWidth(84);
    // Declared after the query, and so destroyed before it, since it works on the query through a
    // plain pointer.
    TChoixEnreg choix;
    choix.Titre = QStringLiteral("Choix possibles");
    choix.ChampRech = champ;
    choix.PremierCar = Premier;
    choix.DataSource = requete.get();
    if (!choix.Executer())
        return false;
    // Only the editor's text changes here; the caller validates it.
    setText(requete->FieldByName(champ)->AsString());
    selectAll();
    return true;
}

bool TCEdit::event(QEvent* Event) {
    if (Event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(Event);
        // Tab must be caught here, because Qt would otherwise use it to move the keyboard focus
        // before keyPressEvent sees it.
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            ToucheValidation(k->key(), k->modifiers());
            return true;
        }
    }
    return QLineEdit::event(Event);
}

void TCEdit::keyPressEvent(QKeyEvent* Event) {
    const int key = Event->key();
    // Return at once when the key is taken: the editor may have been deleted by the change of
    // selection.
    if (ToucheValidation(key, Event->modifiers()))
        return;
    if (key == Qt::Key_Escape) {
        Abandonner();
        return;
    }
    // The value of a list field is erased as a whole, since a partly erased choice would no longer
    // match the list.
    if (FormatListe() && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
        clear();
        return;
    }
    const QString t = Event->text();
    // Printable characters pass through the filter and stop here even when refused, so QLineEdit
    // cannot insert them a second time.
    if (t.size() == 1 && t.at(0).isPrint()) {
        QChar c = t.at(0);
        if (FiltrerTouche(c))
            insert(QString(c));
        return;
    }
    if (key == Qt::Key_Backspace) {
        QChar c(u'\b');
        if (!FiltrerTouche(c))
            return;
    }
    // Cursor keys and editing shortcuts keep the standard behaviour.
    QLineEdit::keyPressEvent(Event);
}

// ---- TCModification ----

TCModification::TCModification(QWidget* Owner) : TCFenetre(Owner) {
    setObjectName(QStringLiteral("Modification"));
    // The base constructor has set its own title, so this class sets it again.
    MAJTitre();
}

TCModification::~TCModification() {
    // The frame points to a field that the base destructor is about to destroy, so it goes first.
    delete FSelecteur;
    FSelecteur = nullptr;
}

void TCModification::MAJTitre() {
    setWindowTitle(QStringLiteral("Modification d'état"));
}

void TCModification::RecupererSurFeuille(const QString& Fichier) {
    // The frame and the three lists point to components of the old sheet. They must be emptied
    // before FeuilleVierge destroys those components, and are filled again by Initialisation once
    // the new sheet is loaded.
    delete FSelecteur;
    FSelecteur = nullptr;
    FListeRubriques.ToutEffacer();
    FListeCalcul.ToutEffacer();
    FListeCalculDynas.ToutEffacer();
    FeuilleVierge();
    TCFenetre::RecupererSurFeuille(Fichier);
    Initialisation();
}

void TCModification::AffilierComposant(TCComposant* Composant) {
    // The band is marked as belonging to an entry window before it joins the sheet.
    if (auto* b = dynamic_cast<TCBande*>(Composant))
        b->FenetreSaisie = true;
    TCFenetre::AffilierComposant(Composant);
    const TTypeEnreg t = Composant->TypeEnreg();
    auto* rubrique = CommeRubrique(Composant);
    // Text of the same colour as its background could not be read, so it turns green. The test
    // uses the colours of the file and must come before the background is replaced below.
    if ((t == teLabel || t == teLabelCourt || (rubrique && rubrique->NiveauTab == ntModif)) &&
        Composant->FontColor == Composant->Color)
        Composant->FontColor = CouleurVerte;
    if (rubrique && rubrique->NiveauTab == ntModif) {
        rubrique->Transparent = false;
        rubrique->Color = CouleurModifiable;
    }
    if (t == teBouton) {
        auto* bouton = static_cast<TCBouton*>(Composant);
        // The handler is looked up at the click, so it may be installed after the sheet is loaded.
        bouton->SurClick = [this](TCBouton* b) {
            if (FSurClickBoutons)
                FSurClickBoutons(b);
        };
        bouton->AttacherFenetre(FPage);
    }
    // Called last, so the handler sees the field with its final colours and band.
    if (rubrique && FSurAffilierRubrique)
        FSurAffilierRubrique(this, rubrique);
}

void TCModification::SetBandeActive(TCBande* Bande) {
    TCFenetre::SetBandeActive(Bande);
}

void TCModification::CliquerPage(QPoint Point, Qt::MouseButton Bouton, Qt::KeyboardModifiers Shift) {
    Q_UNUSED(Shift);
    auto* r = CommeRubrique(ComposantEn(Point));
    // A field of level ntDispo cannot be selected, and clicks elsewhere leave the selection as it
    // is, unlike in the base class.
    if (Bouton == Qt::LeftButton && r && r->NiveauTab != ntDispo)
        ChangerSelection(r, false);
}

void TCModification::ClasserRubriques() {
    // The lists are rebuilt from the bands each time, which avoids duplicates. Fields of level
    // ntDispo and dynamic calculations without an answer field go into none of them.
    FListeRubriques.ToutEffacer();
    FListeCalcul.ToutEffacer();
    FListeCalculDynas.ToutEffacer();
    for (TCComposant* b : FFondDePage.Items())
        for (TCComposant* c : static_cast<TCBande*>(b)->ComposantsEnfants().Items()) {
            if (c->TypeEnreg() == teCalculDyna) {
                if (!static_cast<TCCalculDyna*>(c)->ChampDeReponse().isEmpty())
                    FListeCalculDynas.Ajoute(c);
            } else if (EstCalcul(c))
                FListeCalcul.Ajoute(c);
            else if (auto* r = CommeRubrique(c); r && r->NiveauTab != ntDispo)
                FListeRubriques.Ajoute(c);
        }
}

void TCModification::Initialisation() {
    QFont police = font();
    police.setPointSize(8);
    setFont(police);
    // The zoom fits the sheet to the window's width: 788 pixels give 1.0 and 1182 give 1.5. It
    // must be set before a field is selected, because the frame's position depends on it. The
    // initial value is the reference for F3 and F4.
    FZoom = FZoomInitial = std::max(1, width()) / 788.0;
    FHauteurModif = FFondDePage.NbComposants() > 0 ? FFondDePage.LComposant(1)->Height() : 0;
    if (FFondDePage.NbComposants() > 0) {
        // The scroll range ends 20 pixels past the last band.
        const TCBande* derniere = FFondDePage.LComposant(FFondDePage.NbComposants());
        FPlage = QSize(derniere->Right() + 20, derniere->Bottom() + 20);
    }
    ClasserRubriques();
    // Starts on the first field open to typing or, if the sheet has none, on the first interactive
    // one.
    if (!FocaliserAvecTabulation(nullptr, FListeRubriques, ntModif, false))
        FocaliserAvecTabulation(nullptr, FListeRubriques, ntInter, false);
    MettreAJourPage();
}

void TCModification::ChangerSelection(TCComposant* Composant, bool Multiple) {
    Q_UNUSED(Multiple);
    auto* rubrique = CommeRubrique(Composant);
    // Anything other than a field leaves the current selection in place.
    if (!rubrique)
        return;
    // Also deletes the editor, which may be the one that asked for this change.
    delete FSelecteur;
    FSelecteur = nullptr;
    if (rubrique->BandeMere())
        SetBandeActive(rubrique->BandeMere());
    FSelecteur = new TCCase(this, rubrique);
    // The handlers are copied into the new editor, so one installed later takes effect at the next
    // selection.
    FSelecteur->Edit->FSurValider = FSurCaseValider;
    if (FSurEditHint) {
        FSelecteur->Edit->FSurHint = FSurEditHint;
        const QString hint = FSurEditHint(rubrique);
        if (!hint.isEmpty())
            FSelecteur->setToolTip(hint);
    }
    // Scroll the selector into view.
    const QRect r = rubrique->BoundsRect();
    // The height of the view in design pixels: a window of 600 at a zoom of 1.5 shows 400.
    const int hauteurVue = int(height() / FZoom);
    if (r.top() < FDefY || r.bottom() > FDefY + hauteurVue)
        ScrollingXY(FDefX, std::max(0, r.top() - 20));
    // Repeated because the scroll may have moved since the frame was created.
    FSelecteur->MAJPosEdition();
}

void TCModification::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) {
    // The handler runs first and may change the key before it is dispatched.
    if (FSurCaseKeyDown)
        FSurCaseKeyDown(FSelecteur, Key, Shift);
    TCFenetre::FormKeyDown(Key, Shift);
}

void TCModification::Touche(int& Key) {
    switch (Key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (FSelecteur)
            FocaliserComposant(FSelecteur->Rubrique(), FListeRubriques, Key);
        break;
    case Qt::Key_F2:
        if (FSelecteur)
            FSelecteur->Edition();
        break;
    case Qt::Key_F3: {
        // The height of the first band relative to the initial zoom. The limit is tested before
        // the step: from 1 the scale goes 0.8, 0.64, 0.512 and 0.41, where F3 stops acting. A
        // sheet without bands has a height of 0, so its zoom does not change.
        const int hauteur = qRound(FHauteurModif * FZoom / FZoomInitial);
        if (hauteur * 2 > FHauteurModif) {
            FZoom *= 0.8;
            MettreAJourPage();
            if (FSelecteur)
                FSelecteur->MAJPosEdition();
        }
        break;
    }
    case Qt::Key_F4: {
        const int hauteur = qRound(FHauteurModif * FZoom / FZoomInitial);
        if (hauteur < FHauteurModif * 2) {
            // The inverse of the F3 step, so one press of each returns to the same scale.
            FZoom *= 1.25;
            MettreAJourPage();
            if (FSelecteur)
                FSelecteur->MAJPosEdition();
        }
        break;
    }
    case Qt::Key_F7:
        // Set before closing, so that the closing handler can already read which sheet is wanted
        // next.
        FDirection = dPrecedent;
        close();
        break;
    case Qt::Key_F8:
        FDirection = dSuivant;
        close();
        break;
    case Qt::Key_F12:
        if (FSelecteur)
            FSelecteur->Calculatrice();
        break;
    default:
        TCFenetre::Touche(Key);
    }
}

void TCModification::FormKeyPress(QChar& Key) {
    if (FSurCaseKeyPress)
        FSurCaseKeyPress(FSelecteur, Key);
    if (Key == u'\r') {
        if (FSelecteur)
            FSelecteur->Edition();
    } else if (Key == u'\x1b')
        close();
    else if (Key.unicode() >= 32 && Key.unicode() != 127 && Key.isPrint()) {
        // Every printable character starts an entry, accented letters included.
        if (FSelecteur)
            FSelecteur->Edition(Key);
    }
}

void TCModification::GererTabulation(bool Arriere, bool Ctrl) {
    // During an entry the editor handles Tab itself, after validating.
    if (FSelecteur && FSelecteur->ModeEdition())
        return;
    TCComposant* courant = FSelecteur ? FSelecteur->Rubrique() : nullptr;
    // Ctrl+Tab goes straight to the interactive fields. Without Ctrl, the search wraps round, so
    // null means that the sheet has no field open to typing.
    TCComposant* trouve =
        Ctrl ? nullptr : FocaliserAvecTabulation(courant, FListeRubriques, ntModif, Arriere);
    const bool interactif = courant && static_cast<TCRubrique*>(courant)->NiveauTab == ntInter;
    if (!trouve && (interactif || Ctrl))
        FocaliserAvecTabulation(courant, FListeRubriques, ntInter, Arriere);
}

bool TCModification::event(QEvent* Event) {
    if (Event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(Event);
        // Caught before Qt turns Tab into a change of focus, as in TCEdit.
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            GererTabulation(k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier),
                            k->modifiers() & Qt::ControlModifier);
            return true;
        }
    }
    return TCFenetre::event(Event);
}

void TCModification::showEvent(QShowEvent* Event) {
    TCFenetre::showEvent(Event);
    // Each display starts without a direction, so a choice made with F7 or F8 last time does not
    // remain.
    FDirection = dAucune;
    if (FSurFormShow)
        FSurFormShow();
}

bool TCModification::EtatModifie() const {
    // The answer rests on the bands' own flags; the fields are not examined.
    for (TCComposant* b : FFondDePage.Items())
        if (static_cast<TCBande*>(b)->Modifie)
            return true;
    return false;
}

void TCModification::closeEvent(QCloseEvent* Event) {
    FEnregistre = false;
    bool garder = false;
    if (EtatModifie()) {
        if (FermeOp == foDemander) {
            const int r = _MessageDlg(QStringLiteral("Voulez-vous valider les modifications ?"),
                                      mtConfirmation, TMsgDlgButtons(mbYes | mbNo | mbCancel));
            // Cancel leaves the window open, and neither the saving nor the closing handler runs.
            if (r == mrCancel) {
                Event->ignore();
                return;
            }
            garder = r == mrYes;
        } else
            garder = FermeOp == foValider;
    }
    if (garder) {
        // Saving comes first, then the flag, then the refresh, so the refresh handler finds the
        // changes already recorded.
        EnregistrerModifications();
        FEnregistre = true;
        if (FSurRafraichissement)
            FSurRafraichissement(this);
    }
    if (FSurFormClose)
        FSurFormClose();
    Event->accept();
}

void TCModification::LancerCalculs() {
    // All results are invalidated before the first calculation, so none can pick up the old result
    // of another. The ordinary calculations then run before the dynamic ones.
    for (TCComposant* c : FListeCalcul.Items())
        static_cast<TCCalcul*>(c)->InvaliderResultat();
    for (TCComposant* c : FListeCalculDynas.Items())
        static_cast<TCCalcul*>(c)->InvaliderResultat();
    for (TCComposant* c : FListeCalcul.Items())
        static_cast<TCCalcul*>(c)->Calculer(false);
    for (TCComposant* c : FListeCalculDynas.Items())
        static_cast<TCCalcul*>(c)->Calculer(false);
}

double TCModification::ValeurDecimalRubrique(QString Code) const {
    // Codes are accepted with or without brackets: [A1] and A1 name the same field.
    Code.remove(u'[').remove(u']');
    for (TCComposant* c : FListeRubriques.Items()) {
        auto* r = static_cast<TCRubrique*>(c);
        if (r->Code == Code) {
            double v = 0;
            // The first field with that code decides. A text that is not a number counts as 0, as
            // does an unknown code.
            return EssayerTexteEnFlottant(r->EnChaine(), v) ? v : 0;
        }
    }
    return 0;
}

void TCModification::EnDecimalRubrique(QString Code, double Valeur, bool Ajouter) {
    Code.remove(u'[').remove(u']');
    for (TCComposant* c : FListeRubriques.Items()) {
        auto* r = static_cast<TCRubrique*>(c);
        if (r->Code != Code)
            continue;
        double v = 0;
        // Applies to each field with the code. Adding 5 to 10 gives 15, but if the present text is
        // not a number, Valeur replaces it.
        if (Ajouter && EssayerTexteEnFlottant(r->EnChaine(), v))
            r->SetEnDecimal(v + Valeur);
        else
            r->SetEnDecimal(Valeur);
        r->SetModifie(true);
    }
}

void TCModification::EnChaineRubrique(QString Code, const QString& Texte) {
    Code.remove(u'[').remove(u']');
    for (TCComposant* c : FListeRubriques.Items()) {
        auto* r = static_cast<TCRubrique*>(c);
        if (r->Code == Code) {
            r->SetEnChaine(Texte);
            r->SetModifie(true);
        }
    }
}

void TCModification::PropagerValeur(TCRubrique* Rubrique) {
    // Goes through the bands and not FListeRubriques, so fields of level ntDispo showing the same
    // code are updated as well.
    for (TCComposant* b : FFondDePage.Items())
        for (TCComposant* c : static_cast<TCBande*>(b)->ComposantsEnfants().Items())
            if (auto* r = CommeRubrique(c); r && r != Rubrique && r->Code == Rubrique->Code)
                r->SetEnChaine(Rubrique->EnChaine());
}

void TCModification::RecalculerTotaux(TCRubrique* Rubrique, const QString& AncienneValeur) {
    TCBande* bandeRubrique = Rubrique->BandeMere();
    const QString nouvelle = Rubrique->EnChaine();
    double v = 0;
    EssayerTexteEnFlottant(nouvelle, v);
    for (TCComposant* b : FFondDePage.Items()) {
        TListeComposants& enfants = static_cast<TCBande*>(b)->ComposantsEnfants();
        // Earlier results are dropped before the charts and calculations of the band use the new
        // value.
        enfants.InvaliderChampsdeCalcul();
        for (TCComposant* c : enfants.Items())
            if (c->TypeEnreg() == teChart)
                static_cast<TCChart*>(c)->MAJSeries();
        for (TCComposant* c : enfants.Items()) {
            if (!EstCalcul(c))
                continue;
            auto* calcul = static_cast<TCCalcul*>(c);
            if (calcul->TypeCalcul == tcSomme || calcul->TypeCalcul == tcDifference) {
                // The calculation is pointed at the edited field's band, so both runs below cover
                // the components among which the value changed.
                if (bandeRubrique)
                    calcul->ListeComposants = &bandeRubrique->ComposantsEnfants();
                double total = 0;
                EssayerTexteEnFlottant(calcul->EnChaine(), total);
                // The old value is put back for a moment to measure what this band contributed
                // before the change; the second run measures it with the new one.
                Rubrique->SetEnChaine(AncienneValeur);
                calcul->SetEnDecimal(0);
                calcul->Calculer(true);
                double c1 = 0, c2 = 0;
                EssayerTexteEnFlottant(calcul->EnChaine(), c1);
                Rubrique->SetEnDecimal(ArrondirDecimales(4, v));
                calcul->SetEnDecimal(0);
                calcul->Calculer(true);
                EssayerTexteEnFlottant(calcul->EnChaine(), c2);
                // Only the band's share is replaced, so the part of the total that comes from
                // elsewhere is kept. A total of 150 with shares of 100 before and 115 after
                // becomes 165. Counting in whole ten-thousandths keeps binary fractions from
                // building up.
                const qint64 dixMilliemes =
                    std::llround(total * 10000) - std::llround(c1 * 10000) + std::llround(c2 * 10000);
                calcul->SetEnDecimal(double(dixMilliemes) / 10000);
                // Puts back the exact text of the entry, which the rounded number replaced for the
                // calculation.
                Rubrique->SetEnChaine(nouvelle);
            } else if (calcul->BandeMere() == bandeRubrique) {
                calcul->Calculer(true);
            }
        }
    }
    FPage->update();
}
