/*
 * Runs a tabbed ribbon whose pages hold containers of buttons. When a page becomes current,
 * pageActive gives it a horizontal container if it has no child widget, then Disposer compares the
 * width of the groups inside with the ribbon's and shows the scroll arrows when they do not fit.
 * Buttons come from CreerBouton, called directly or by a drop that carries an action's name. The
 * fold icon and the arrows are plain labels, so their clicks arrive through eventFilter.
 */
#include "foundation/fenetres/U_ZuvMenuRuban.h"
#include "foundation/fenetres/U_ZuvMenuBouton.h"
#include "foundation/theme/D_Theme.h"
#include "foundation/theme/U_StylesTheme.h"
#include "foundation/theme/U_ZuvUtilsStyle.h"
#include "foundation/theme/U_ZuvUtilsTheme.h"
#include <QtCore/QMimeData>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabBar>

namespace {

constexpr int kHauteurTitre = 16;
constexpr int kPasDefilement = 95;

// Shared by the tab row and the ribbon's background, so that the two show no seam.
QColor couleurPanneau(bool Acrylique) {
    const QColor c = PaletteMenu().color(QPalette::Active, QPalette::Window);
    return Acrylique ? CouleurEnQColor(ZuvUtilsTheme::ObtenirCouleurPourAcrylic(QColorEnCouleur(c))) : c;
}

// The tab row of the ribbon: panel colour, bold active caption underlined in the highlight colour.
class TZuvOngletsRuban : public QTabBar {
public:
    explicit TZuvOngletsRuban(TZuvMenuRuban* Ruban) : QTabBar(Ruban), ruban_(Ruban) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QPalette pal = PaletteMenu();
        p.fillRect(rect(), couleurPanneau(ruban_->LAcrylic()));
        for (int i = 0; i < count(); ++i)
            if (i != currentIndex())
                dessinerOnglet(p, pal, i, false);
        // The active tab is drawn after the others so that its underline stays on top.
        if (currentIndex() >= 0)
            dessinerOnglet(p, pal, currentIndex(), true);
    }
    // A double click on the tabs is delivered to this widget and not to the ribbon, so it is
    // passed on by hand.
    void mouseDoubleClickEvent(QMouseEvent*) override { ruban_->BasculerRepli(); }

private:
    void dessinerOnglet(QPainter& p, const QPalette& pal, int i, bool actif) {
        const QRect r = tabRect(i);
        QFont f = font();
        f.setBold(actif);
        if (ruban_->LAcrylic() && !ObtenirDataModuleTheme()->CollectionSegoeUIVariable().isEmpty())
            f.setFamily(ObtenirDataModuleTheme()->CollectionSegoeUIVariable());
        p.setFont(f);
        p.setPen(pal.color(QPalette::Active, QPalette::WindowText));
        p.drawText(r, Qt::AlignCenter | Qt::TextShowMnemonic, tabText(i));
        // For a tab from y 0 to 29 the underline covers y 25 to 27, leaving two pixels free below
        // it.
        if (actif)
            p.fillRect(QRect(r.left(), r.bottom() - 4, r.width(), 3),
                       pal.color(QPalette::Active, QPalette::Highlight));
    }
    TZuvMenuRuban* ruban_;
};

} // namespace

// --- containers -----------------------------------------------------------------------------

TZuvMenuConteneur::TZuvMenuConteneur(QWidget* AOwner, bool Vertical, bool AutoTaille)
    : QWidget(AOwner), vertical_(Vertical), autoTaille_(AutoTaille) {
    pile_ = new QBoxLayout(Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    pile_->setContentsMargins(0, 0, 0, 0);
    pile_->setSpacing(0);
    pile_->addStretch(); // children go before it, packed at the start
    setAcceptDrops(true);
    if (autoTaille_)
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void TZuvMenuConteneur::SetTitre(const QString& Valeur) {
    titre_ = Valeur;
    // The bottom margin keeps the children off the strip where paintEvent writes the title; an
    // empty title gives the strip back.
    pile_->setContentsMargins(0, 0, 0, MargeBas());
    update();
}

int TZuvMenuConteneur::MargeBas() const {
    return titre_.isEmpty() ? 0 : kHauteurTitre;
}

void TZuvMenuConteneur::Inserer(QWidget* Enfant) {
    // The stretch is the last item, at count() - 1. With two children the count is 3, so the new
    // one goes in at 2 and the stretch moves to 3.
    pile_->insertWidget(pile_->count() - 1, Enfant);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    Enfant->show();
    ajusterLargeur();
}

// Only a self-sizing container has its width fixed to its layout's hint; the others keep the width
// they are given.
void TZuvMenuConteneur::ajusterLargeur() {
    if (autoTaille_)
        setFixedWidth(pile_->sizeHint().width());
}

bool TZuvMenuConteneur::event(QEvent* e) {
    const bool r = QWidget::event(e);
    // Qt sends this event when a child's size hint or visibility changes, so the width follows
    // changes that do not go through Inserer.
    if (e->type() == QEvent::LayoutRequest)
        ajusterLargeur();
    return r;
}

void TZuvMenuConteneur::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette pal = PaletteMenu();
    p.fillRect(rect(), pal.color(QPalette::Active, QPalette::Window));
    QFont f = font();
    f.setPointSize(8);
    p.setFont(f);
    p.setPen(pal.color(QPalette::Active, QPalette::WindowText));
    if (!titre_.isEmpty())
        p.drawText(QRect(0, height() - kHauteurTitre, width(), kHauteurTitre),
                   Qt::AlignCenter | Qt::TextWordWrap, titre_);
    // A separator at x 40 gets its line at 42, the middle of its 5 pixels. Drawn here, the line
    // runs on through the title strip, which the separator's own paintEvent cannot reach.
    for (auto* s : findChildren<TZuvMenuSeparateur*>(QString(), Qt::FindDirectChildrenOnly))
        if (!s->isHidden())
            TZuvMenuUtil::DessinerSeparateur(p, QPoint(s->x() + 2, s->y() + 4),
                                             QPoint(s->x() + 2, height() - 4));
}

namespace {
bool glisserAccepte(const QMimeData* d) {
    return d && (d->hasFormat(TZuvMenuUtil::MimeListeActions) ||
                 d->hasFormat(TZuvMenuUtil::MimeGestionnaireActions));
}
} // namespace

// A drag refused on entry gets no move or drop events on this widget, so the test must let through
// the same formats as dropEvent.
void TZuvMenuConteneur::dragEnterEvent(QDragEnterEvent* e) {
    if (glisserAccepte(e->mimeData()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TZuvMenuConteneur::dragMoveEvent(QDragMoveEvent* e) {
    if (glisserAccepte(e->mimeData()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TZuvMenuConteneur::dropEvent(QDropEvent* e) {
    const QMimeData* d = e->mimeData();
    // The drag carries only a name, which has to be resolved in this container's own
    // ActionManager; without a manager, or with a name it does not know, the drop is refused and
    // no button is made.
    if (!glisserAccepte(d) || !ActionManager) {
        e->ignore();
        return;
    }
    // If both formats are present, the one from the action list is used.
    const QByteArray nom = d->hasFormat(TZuvMenuUtil::MimeListeActions)
                               ? d->data(TZuvMenuUtil::MimeListeActions)
                               : d->data(TZuvMenuUtil::MimeGestionnaireActions);
    QAction* act = ActionManager->TrouverAction(QString::fromUtf8(nom));
    if (!act) {
        e->ignore();
        return;
    }
    TZuvMenuUtil::CreerBouton(this, act, ActionManager);
    e->acceptProposedAction();
}

// This form fits its width to its content, as suits a group; the form taking a manager leaves the
// width free, which pageActive needs for the container that fills a page.
TZuvMenuConteneurHorizontal::TZuvMenuConteneurHorizontal(QWidget* AOwner)
    : TZuvMenuConteneur(AOwner, false, true) {}

TZuvMenuConteneurHorizontal::TZuvMenuConteneurHorizontal(QWidget* AOwner, TZuvActionManager* ActionM)
    : TZuvMenuConteneur(AOwner, false, false) {
    ActionManager = ActionM;
}

TZuvMenuConteneurVertical::TZuvMenuConteneurVertical(QWidget* AOwner)
    : TZuvMenuConteneur(AOwner, true, false) {}

TZuvMenuConteneurVertical::TZuvMenuConteneurVertical(QWidget* AOwner, TZuvActionManager* ActionM)
    : TZuvMenuConteneur(AOwner, true, false) {
    ActionManager = ActionM;
}

// --- separator --------------------------------------------------------------------------------

TZuvMenuSeparateur::TZuvMenuSeparateur(QWidget* AOwner) : QWidget(AOwner) {
    // An odd width puts the line drawn at x 2 exactly in the middle.
    setFixedWidth(5);
}

void TZuvMenuSeparateur::paintEvent(QPaintEvent*) {
    QPainter p(this);
    TZuvMenuUtil::DessinerSeparateur(p, QPoint(2, 4), QPoint(2, height() - 4));
}

// --- helpers ----------------------------------------------------------------------------------

const QString TZuvMenuUtil::MimeListeActions = QStringLiteral("application/x-ombrisel-liste-actions");
// The two formats tell where a drag began; both carry the action's object name in UTF-8.
const QString TZuvMenuUtil::MimeGestionnaireActions =
    QStringLiteral("application/x-ombrisel-gestionnaire-actions");

QString TZuvMenuUtil::ObtenirNom(const QObject* AOwner, const QString& Nom) {
    // Searches all descendants of AOwner, ignoring case, but not AOwner's own name. Without an
    // owner any name is free.
    const auto libre = [AOwner](const QString& n) {
        if (!AOwner)
            return true;
        for (const QObject* o : AOwner->findChildren<QObject*>())
            if (o->objectName().compare(n, Qt::CaseInsensitive) == 0)
                return false;
        return true;
    };
    if (libre(Nom))
        return Nom;
    // With "Bouton" and "Bouton1" taken, the result is "Bouton2". The loop ends because an owner
    // has a finite number of descendants.
    for (int i = 1;; ++i)
        if (const QString n = Nom + QString::number(i); libre(n))
            return n;
}

QString TZuvMenuUtil::ObtenirNomConteneurH(int Index) {
    return QStringLiteral("ZuvMenuConteneurHorizontal") + QString::number(Index);
}

QString TZuvMenuUtil::ObtenirNomConteneurV(const QObject* AOwner) {
    return ObtenirNom(AOwner, QStringLiteral("ZuvMenuConteneurVertical"));
}

QString TZuvMenuUtil::ObtenirNomSeparateur(const QObject* AOwner) {
    return ObtenirNom(AOwner, QStringLiteral("ZuvMenuSeparateur"));
}

QString TZuvMenuUtil::ObtenirNomBouton(const QObject* AOwner, const QString& NomAction) {
    QString n = NomAction;
    // The action's prefix is dropped so that "ActionZuvBoutonImprimer" gives
    // "ZuvMenuBoutonImprimer".
    n.remove(QStringLiteral("ActionZuvBouton"), Qt::CaseInsensitive);
    return ObtenirNom(AOwner, QStringLiteral("ZuvMenuBouton") + n);
}

TZuvMenuBouton* TZuvMenuUtil::CreerBouton(TZuvMenuConteneur* Conteneur, QAction* Act,
                                          TZuvActionManager* ActionM) {
    if (!Conteneur || !Act)
        return nullptr;
    // The name is made unique over the whole window, not just in this container.
    const QString nom = ObtenirNomBouton(Conteneur->window(), Act->objectName());
    auto* b = new TZuvMenuBouton(Conteneur);
    b->setObjectName(nom);
    b->WordWrap = true;
    b->setDefaultAction(Act);
    // A plain QAction has no ImageIndex; -1 then yields a null icon, and the button keeps the one
    // from its action.
    const auto* act = qobject_cast<const TActionZuvBouton*>(Act);
    const int index = act ? act->ImageIndex : -1;
    // Static, so that the reference below stays valid without a manager; its default size then
    // sets the icon size.
    static const TZuvListeImages sansImages;
    const TZuvListeImages& images = !ActionM                   ? sansImages
                                    : Conteneur->EstVertical() ? ActionM->Images
                                                               : ActionM->LargeImages;
    // Comes after setDefaultAction, which puts the action's own icon on the button and would
    // replace this one.
    if (const QIcon ic = images.Icone(index); !ic.isNull())
        b->setIcon(ic);
    b->setIconSize(images.Taille);
    if (Conteneur->EstVertical()) {
        // Three buttons fit one above the other: a titled container 85 high gives (85 - 16) / 3 =
        // 23. The height is read once, so the container must have its final height before buttons
        // are added.
        b->setFixedHeight((Conteneur->height() - Conteneur->MargeBas()) / 3);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->ImageAlignment = iaLeft;
        b->ImageMargins = QMargins(5, 0, 0, 0);
    } else {
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->ImageAlignment = iaTop;
        b->ImageMargins = QMargins(0, 10, 0, 0);
    }
    // Inserer shows the button and may refit the container to its size hint, which depends on the
    // icon size and margins, so they are set before this call.
    Conteneur->Inserer(b);
    return b;
}

void TZuvMenuUtil::DessinerSeparateur(QPainter& Canvas, const QPoint& TopLeft, const QPoint& BottomRight) {
    // Saving the painter's state leaves the caller's pen unchanged.
    Canvas.save();
    Canvas.setPen(QPen(PaletteMenu().color(QPalette::Active, QPalette::Mid), 1));
    Canvas.drawLine(TopLeft, BottomRight);
    Canvas.restore();
}

// The caller owns the result until it hands it to a QDrag. A null action gives an empty name,
// which TrouverAction does not resolve, so such a drop creates nothing.
QMimeData* TZuvMenuUtil::DonneesGlisserAction(const QAction* Act, bool DepuisGestionnaire) {
    auto* d = new QMimeData;
    d->setData(DepuisGestionnaire ? MimeGestionnaireActions : MimeListeActions,
               Act ? Act->objectName().toUtf8() : QByteArray());
    return d;
}

// --- ribbon -----------------------------------------------------------------------------------

TZuvMenuRuban::TZuvMenuRuban(QWidget* AOwner) : QTabWidget(AOwner) {
    // Qt requires the tab bar to be replaced before any tab is added.
    setTabBar(new TZuvOngletsRuban(this));
    setFont(PoliceMenu());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(120);

    // A child of the ribbon and not of a page, so the same arrows serve whichever page is current.
    panelNavig_ = new QWidget(this);
    panelNavig_->setObjectName(QStringLiteral("PanelNavig"));
    panelNavig_->setAutoFillBackground(true);
    QPalette pp = panelNavig_->palette();
    pp.setColor(QPalette::Window, CouleurEnQColor(clBtnFace));
    panelNavig_->setPalette(pp);
    const TCollectionSVG& icones = ObtenirDataModuleTheme()->SVGIconImageCollection;
    virtualImageDecalGauche_ = new QLabel(panelNavig_);
    virtualImageDecalGauche_->setPixmap(icones.Bitmap(QStringLiteral("Commun\\Precedent"), 10, 16));
    virtualImageDecalDroite_ = new QLabel(panelNavig_);
    virtualImageDecalDroite_->setPixmap(icones.Bitmap(QStringLiteral("Commun\\Suivant"), 10, 16));
    virtualImageDecalGauche_->installEventFilter(this);
    virtualImageDecalDroite_->installEventFilter(this);
    panelNavig_->hide();

    virtualImage_ = new QLabel(this);
    virtualImage_->setFixedSize(18, 18);
    virtualImage_->installEventFilter(this);
    afficherIconeRepli(QStringLiteral("Compta\\Haut"));
    placerIcone();

    // Adding the first tab to an empty QTabWidget also emits this signal, so the first page gets
    // its container without a click.
    connect(this, &QTabWidget::currentChanged, this, &TZuvMenuRuban::pageActive);
}

bool TZuvMenuRuban::LAcrylic() const {
    return Acrylic && ZuvUtilsStyle::EstParentAcrylic(this);
}

// Takes the page's first direct child widget, whatever its type, or null when there is no page or
// the page is empty. pageActive uses the same test, so a page that already has content is left
// alone.
QWidget* TZuvMenuRuban::ConteneurPage() const {
    QWidget* page = currentWidget();
    return page ? page->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void TZuvMenuRuban::afficherIconeRepli(const QString& Nom) {
    iconeRepli_ = Nom;
    virtualImage_->setPixmap(ObtenirDataModuleTheme()->SVGIconImageCollection.Bitmap(Nom, 18, 18));
}

void TZuvMenuRuban::placerIcone() {
    virtualImage_->move(width() - virtualImage_->width(), 5);
    // The panel covers the last 30 pixels: an arrow of 10 at each end and a gap of 10 between
    // them.
    panelNavig_->setGeometry(width() - 30, 0, 30, height());
    const int milieu = (height() - 16) / 2;
    virtualImageDecalGauche_->setGeometry(0, milieu, 10, 16);
    virtualImageDecalDroite_->setGeometry(20, milieu, 10, 16);
    // The icon lies over the right part of the panel and must stay in front of it to be seen and
    // clicked.
    virtualImage_->raise();
}

void TZuvMenuRuban::BasculerRepli() {
    // Taken once, at the first toggle, while the ribbon is still unfolded; 0 means not taken yet.
    if (heightOriginal_ == 0)
        heightOriginal_ = height();
    const int hauteurOnglets = tabBar()->sizeHint().height();
    // The height itself tells the state: with a tab row of 24, a ribbon of 120 folds to 24, and at
    // the next call 24 < 24 is false, so 120 comes back.
    if (hauteurOnglets < height()) {
        setFixedHeight(hauteurOnglets);
        afficherIconeRepli(QStringLiteral("Compta\\Bas"));
    } else {
        setFixedHeight(heightOriginal_);
        afficherIconeRepli(QStringLiteral("Compta\\Haut"));
    }
}

void TZuvMenuRuban::pageActive(int index) {
    QWidget* page = widget(index);
    // The page is null when the index is -1, as after the last tab is removed; Disposer copes with
    // that too.
    if (page && !page->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // The container receives the ribbon's ActionManager as it is now; one set on the ribbon
        // later does not reach it.
        auto* c = new TZuvMenuConteneurHorizontal(page, ActionManager);
        c->setObjectName(TZuvMenuUtil::ObtenirNomConteneurH(index));
        c->setGeometry(page->rect());
        c->show();
    }
    Disposer();
}

void TZuvMenuRuban::Disposer() {
    QWidget* c = ConteneurPage();
    // Adds up only groups that are direct children of the page's container. isHidden() is true
    // just for groups hidden explicitly, so those on a page not yet on screen still count.
    int largeur = 0;
    if (c)
        for (auto* g : c->findChildren<TZuvMenuConteneurHorizontal*>(QString(), Qt::FindDirectChildrenOnly))
            if (!g->isHidden())
                largeur += g->width();
    widthBtn_ = largeur;
    // With groups totalling 900 in a ribbon of 800, the arrows appear and the container is widened
    // to 2500 so that the groups beyond the edge keep their room. Its x is kept, so a resize does
    // not lose the scroll position; the other branch puts it back to the page's rectangle.
    if (c && width() < widthBtn_) {
        panelNavig_->show();
        panelNavig_->raise();
        virtualImage_->raise();
        c->setGeometry(c->x(), 0, 2500, 85);
    } else {
        panelNavig_->hide();
        if (c)
            c->setGeometry(c->parentWidget()->rect());
    }
}

void TZuvMenuRuban::DecalerGauche() {
    QWidget* c = ConteneurPage();
    // Steps are equal both ways, so from an offset of -190 two moves land exactly on 0, where this
    // stops.
    if (c && c->x() < 0)
        c->move(c->x() + kPasDefilement, c->y());
}

void TZuvMenuRuban::DecalerDroite() {
    QWidget* c = ConteneurPage();
    // With groups totalling 900 the limit is -720: from -665 one more step goes to -760, where it
    // stops with the last 140 pixels still in view.
    if (c && c->x() > 180 - widthBtn_)
        c->move(c->x() - kPasDefilement, c->y());
}

void TZuvMenuRuban::resizeEvent(QResizeEvent* e) {
    // The base class lays out the tab row and pages first; the icon and panel are in no layout and
    // are placed by hand afterwards.
    QTabWidget::resizeEvent(e);
    placerIcone();
    Disposer();
}

void TZuvMenuRuban::mouseDoubleClickEvent(QMouseEvent*) {
    BasculerRepli();
}

void TZuvMenuRuban::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor panneau = couleurPanneau(LAcrylic());
    p.fillRect(rect(), panneau);
    // Working in HSL darkens the bottom line without changing its hue: a lightness of 0.90 becomes
    // 0.81.
    QColor ligne = panneau.toHsl();
    ligne.setHslF(ligne.hslHueF(), ligne.hslSaturationF(), ligne.lightnessF() * 0.9);
    p.fillRect(QRect(0, height() - 1, width(), 1), ligne);
}

void TZuvMenuRuban::tabInserted(int index) {
    QTabWidget::tabInserted(index);
    // Pages are resized by the tab widget's own layout, so each is watched for eventFilter to call
    // Disposer when the current one changes size.
    if (QWidget* page = widget(index))
        page->installEventFilter(this);
}

// A press on one of the three labels is consumed by returning true. A resize of the current page
// only triggers Disposer and still goes on to the page.
bool TZuvMenuRuban::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress) {
        if (o == virtualImage_) {
            BasculerRepli();
            return true;
        }
        if (o == virtualImageDecalGauche_) {
            DecalerGauche();
            return true;
        }
        if (o == virtualImageDecalDroite_) {
            DecalerDroite();
            return true;
        }
    } else if (e->type() == QEvent::Resize && o == currentWidget())
        Disposer();
    return QTabWidget::eventFilter(o, e);
}
