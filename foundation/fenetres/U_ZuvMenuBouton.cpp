/*
 * Draws the ribbon's buttons, answers their clicks and looks up the style, font, actions and
 * pictures they use. The palette is read again at each paint, so a change of active style shows at
 * the next repaint. Geometry goes from zoneContenu to RectImage to RectTexte, each built on the
 * one before, and paintEvent draws inside those rectangles. On a split button, apresClic opens the
 * menu and stamps TickOuvertureMenu, which mousePressEvent compares with the same clock to drop a
 * press that comes too soon.
 */
#include "foundation/fenetres/U_ZuvMenuBouton.h"
#include "foundation/fenetres/U_ZuvMenuRuban.h"
#include "foundation/theme/D_Theme.h"
#include "foundation/theme/U_StylesTheme.h"
#include "foundation/theme/U_ZuvUtilsTheme.h"
#include <QtCore/QElapsedTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyleOption>

TActionZuvBouton::TActionZuvBouton(QObject* AOwner) : QAction(AOwner) {}

// The range test lets callers pass -1 for "no picture" without checking first.
QIcon TZuvListeImages::Icone(int Index) const {
    return Index >= 0 && Index < Icones.size() ? Icones[Index] : QIcon();
}

QAction* TZuvActionManager::TrouverAction(const QString& Nom) const {
    if (Nom.isEmpty())
        return nullptr;
    // Actions nested deeper than the direct children are not found; if two names differ only by
    // case, the first child wins.
    for (QAction* a : findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
        if (a->objectName().compare(Nom, Qt::CaseInsensitive) == 0)
            return a;
    return nullptr;
}

const TStyleTheme* StyleMenu() {
    const TStyleTheme* actif = StyleActif();
    if (!actif)
        return nullptr;
    // With a style named "Bleu" active, this looks for "Bleu_MENU" and falls back to "Bleu"
    // itself.
    if (const TStyleTheme* menu = TrouverStyleTheme(actif->Nom + QStringLiteral("_MENU")))
        return menu;
    return actif;
}

QPalette PaletteMenu() {
    const TStyleTheme* s = StyleMenu();
    return s ? s->Palette : QApplication::palette();
}

namespace {

// One clock shared by all buttons. The local static is built at first use, so it does not depend
// on the initialisation order of other globals; an empty function means the built-in clock.
std::function<qint64()>& horloge() {
    static std::function<qint64()> h;
    return h;
}

constexpr int kLargeurFleche = 16; // the split button's arrow part

} // namespace

QFont PoliceMenu() {
    QFont f(QStringLiteral("Segoe UI Variable Static Text"));
    f.setPointSize(10);
    return f;
}

TZuvMenuBouton::TZuvMenuBouton(QWidget* AOwner) : QToolButton(AOwner) {
    setFont(PoliceMenu());
    // The clicked signal also comes from the keyboard, so the menu opens that way too.
    connect(this, &QAbstractButton::clicked, this, &TZuvMenuBouton::apresClic);
}

qint64 TZuvMenuBouton::Ticks() {
    // A replacement clock is returned as it is: a reading of 0 stored in TickOuvertureMenu would
    // count as "not opened".
    if (horloge())
        return horloge()();
    static QElapsedTimer depart = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return depart.elapsed() + 1; // never 0, the value of "not opened"
}

void TZuvMenuBouton::DefinirHorloge(std::function<qint64()> Horloge) {
    horloge() = std::move(Horloge);
}

// The parents are walked at each call, so a button moved to another ribbon takes on that ribbon's
// look.
bool TZuvMenuBouton::Acrylic() const {
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* r = qobject_cast<TZuvMenuRuban*>(p))
            return r->LAcrylic();
    return false;
}

void TZuvMenuBouton::apresClic() {
    if (!DropDownMenu || Style != bsSplitButton)
        return;
    DropDownMenu->popup(mapToGlobal(rect().bottomLeft()));
    // popup() returns without waiting for the menu to close, so the stamp is the moment of
    // opening. With a stamp of 5000, left presses up to tick 5099 are ignored and one at 5100 goes
    // through.
    TickOuvertureMenu = Ticks();
}

void TZuvMenuBouton::mousePressEvent(QMouseEvent* e) {
    // The click that closed the drop-down menu must not press the button again.
    if (e->button() == Qt::LeftButton && TickOuvertureMenu != 0 && Ticks() - TickOuvertureMenu < 100) {
        e->ignore();
        return;
    }
    QToolButton::mousePressEvent(e);
}

QSize TZuvMenuBouton::sizeHint() const {
    QSize t = QToolButton::sizeHint();
    t += QSize(ImageMargins.left() + ImageMargins.right(), ImageMargins.top() + ImageMargins.bottom());
    if (Style == bsSplitButton)
        t.rwidth() += kLargeurFleche;
    return t;
}

// The area inside a 2-pixel border, less the arrow strip of a split button. For a width of 100 it
// spans x 2 to 97, or 2 to 81 with the arrow, which paintEvent then draws from 82 to 97.
QRect TZuvMenuBouton::zoneContenu() const {
    QRect r = rect().adjusted(2, 2, -2, -2);
    if (Style == bsSplitButton)
        r.setRight(r.right() - kLargeurFleche);
    return r;
}

// Along the alignment axis a margin keeps the picture away from the edge; across it the two
// opposite margins work against each other, so a left picture with top 4 and bottom 0 sits 4
// pixels below the middle.
QRect TZuvMenuBouton::RectImage() const {
    if (icon().isNull())
        return QRect();
    const QRect zone = zoneContenu();
    const QSize t = iconSize();
    const QMargins& m = ImageMargins;
    switch (ImageAlignment) {
    case iaLeft:
        return QRect(zone.left() + m.left(), zone.center().y() - t.height() / 2 + m.top() - m.bottom(),
                     t.width(), t.height());
    case iaRight:
        // QRect::right() is the last pixel inside, hence the + 1. With the zone ending at 97, a
        // right margin of 5 and a width of 16, the picture starts at 77 and ends at 92, leaving 5
        // pixels free.
        return QRect(zone.right() + 1 - m.right() - t.width(),
                     zone.center().y() - t.height() / 2 + m.top() - m.bottom(), t.width(), t.height());
    case iaTop:
        return QRect(zone.center().x() - t.width() / 2 + m.left() - m.right(), zone.top() + m.top(),
                     t.width(), t.height());
    case iaBottom:
        return QRect(zone.center().x() - t.width() / 2 + m.left() - m.right(),
                     zone.bottom() + 1 - m.bottom() - t.height(), t.width(), t.height());
    case iaCenter:
        // A centred picture ignores ImageMargins, and RectTexte leaves the whole zone to the
        // caption, which is therefore drawn over it.
        break;
    }
    return QRect(zone.center().x() - t.width() / 2, zone.center().y() - t.height() / 2, t.width(),
                 t.height());
}

QRect TZuvMenuBouton::RectTexte() const {
    QRect zone = zoneContenu();
    const QRect img = RectImage();
    if (img.isNull())
        return zone;
    switch (ImageAlignment) {
    case iaLeft:
        // The margin on the caption's side becomes the gap between the two: a picture ending at 22
        // with a right margin of 3 starts the caption at 26.
        zone.setLeft(img.right() + 1 + ImageMargins.right());
        break;
    case iaRight:
        zone.setRight(img.left() - 1 - ImageMargins.left());
        break;
    case iaTop:
        zone.setTop(img.bottom() + 1 + ImageMargins.bottom());
        break;
    case iaBottom:
        zone.setBottom(img.top() - 1 - ImageMargins.top());
        break;
    case iaCenter:
        break;
    }
    return zone;
}

void TZuvMenuBouton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette pal = PaletteMenu();
    // the state picks the button colour: disabled, pressed, hot, focused or default, normal
    QColor fond = pal.color(QPalette::Active, QPalette::Button);
    QColor texte = pal.color(QPalette::Active, QPalette::ButtonText);
    // The first state that holds wins, so a pressed button under the mouse shows the pressed
    // colour. Only the disabled state also changes the caption's colour.
    if (!isEnabled()) {
        fond = pal.color(QPalette::Disabled, QPalette::Button);
        texte = pal.color(QPalette::Disabled, QPalette::ButtonText);
    } else if (isDown())
        fond = pal.color(QPalette::Active, QPalette::Mid);
    else if (underMouse())
        fond = pal.color(QPalette::Active, QPalette::Midlight);
    else if (hasFocus())
        fond = pal.color(QPalette::Active, QPalette::Light);

    if (Acrylic())
        ZuvUtilsTheme::DessinerElementAcrylic(p, QColorEnCouleur(fond), rect());
    else
        p.fillRect(rect(), fond);

    const QRect img = RectImage();
    if (!img.isNull())
        icon().paint(&p, img, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);

    if (Style == bsSplitButton) {
        QStyleOption o;
        // initFrom overwrites the option's rectangle and palette with the button's, so the arrow's
        // own values are set after it.
        o.initFrom(this);
        o.rect = QRect(zoneContenu().right() + 1, 0, kLargeurFleche, height());
        o.palette.setColor(QPalette::ButtonText, texte);
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &o, &p, this);
    }

    p.setPen(texte);
    QRect zone = RectTexte();
    const int drapeaux = Qt::AlignCenter | (WordWrap ? Qt::TextWordWrap : 0) | Qt::TextShowMnemonic;
    QFont f = font();
    if (Acrylic() && !ObtenirDataModuleTheme()->CollectionSegoeUIVariable().isEmpty())
        f.setFamily(ObtenirDataModuleTheme()->CollectionSegoeUIVariable());
    if (Style == bsCommandLink) {
        f.setPointSize(12);
        QFont note = font();
        note.setPointSize(8);
        // The hint takes a strip at the bottom of the zone only when there is one. With a zone
        // from y 2 to 77 and a 14-pixel line, the caption is centred in 2 to 63 and the hint drawn
        // in 64 to 77.
        const int hNote = CommandLinkHint.isEmpty() ? 0 : QFontMetrics(note).height();
        p.setFont(f);
        p.drawText(zone.adjusted(0, 0, 0, -hNote), drapeaux, text());
        if (hNote) {
            p.setFont(note);
            p.drawText(QRect(zone.left(), zone.bottom() + 1 - hNote, zone.width(), hNote), drapeaux,
                       CommandLinkHint);
        }
        return;
    }
    p.setFont(f);
    // measured first, then drawn centred
    const QRect mesure = p.boundingRect(zone, drapeaux, text());
    // A wrapped caption taller than the zone overflows equally above and below instead of being
    // pushed to one side.
    p.drawText(QRect(zone.left(), zone.center().y() - mesure.height() / 2, zone.width(), mesure.height()),
               drapeaux, text());
}
