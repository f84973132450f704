/*
 * Tool bar that remembers the button last pressed and lets grouped check buttons all be up. Each
 * action added gets its group loosened and its widget watched by this bar; the watcher sees a
 * press before the button does, so it records the button and loosens the group in time for that
 * same click.
 */
#include "foundation/fenetres/mdCONTROLS.h"
#include <QtGui/QActionEvent>
#include <QtGui/QActionGroup>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionToolButton>
#include <QtWidgets/QToolButton>

namespace {
// A group of check buttons of this tool bar lets every button be up.
void permettreToutRelever(QAction* action) {
    // Changes only strictly exclusive groups; groups with another policy, and actions without a
    // group, stay as they are.
    if (QActionGroup* groupe = action ? action->actionGroup() : nullptr;
        groupe && groupe->exclusionPolicy() == QActionGroup::ExclusionPolicy::Exclusive)
        groupe->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
}
} // namespace

TXPToolBar::TXPToolBar(QWidget* AOwner) : QToolBar(AOwner) {
    setMovable(false);
    setAttribute(Qt::WA_TranslucentBackground, false);
}

void TXPToolBar::actionEvent(QActionEvent* e) {
    // The base class must run first: it creates the button that widgetForAction looks up below.
    QToolBar::actionEvent(e);
    if (e->type() == QEvent::ActionAdded) {
        permettreToutRelever(e->action());
        if (QWidget* w = widgetForAction(e->action()))
            w->installEventFilter(this);
    } else if (e->type() == QEvent::ActionRemoved) {
        // Drops the pointer so that BoutonActif does not return the button of an action that has
        // left.
        if (fActiveButton && fActiveButton->defaultAction() == e->action())
            fActiveButton = nullptr;
    }
}

bool TXPToolBar::eventFilter(QObject* o, QEvent* e) {
    auto* bouton = qobject_cast<QToolButton*>(o);
    if (bouton && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)) {
        const auto* souris = static_cast<QMouseEvent*>(e);
        if (souris->button() == Qt::LeftButton) {
            bool surFleche = false;
            // Only this popup mode gives the arrow its own area, so the style is asked for its
            // rectangle.
            if (bouton->popupMode() == QToolButton::MenuButtonPopup) {
                QStyleOptionToolButton opt;
                opt.initFrom(bouton);
                opt.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
                opt.features = QStyleOptionToolButton::MenuButtonPopup;
                const QRect fleche = bouton->style()->subControlRect(QStyle::CC_ToolButton, &opt,
                                                                     QStyle::SC_ToolButtonMenu, bouton);
                surFleche = fleche.contains(souris->position().toPoint());
            }
            fActiveButton = surFleche ? nullptr : bouton;
            // Repeated at each press because the action may have joined a group after it was
            // added.
            permettreToutRelever(bouton->defaultAction());
        }
    }
    return QToolBar::eventFilter(o, e);
}
