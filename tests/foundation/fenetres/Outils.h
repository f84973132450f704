// Helpers of the window tests: acting inside a modal loop and sending keys without a display.
#pragma once
#include "foundation/noyau/U_Test.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QWidget>
#include <functional>

namespace test {

// Runs the action once the event loop (a modal window's) processes its queue.
inline void Plus_tard(std::function<void()> action) {
    QTimer::singleShot(0, std::move(action));
}

inline void Touche(QWidget* cible, int touche) {
    QKeyEvent appui(QEvent::KeyPress, touche, Qt::NoModifier);
    QCoreApplication::sendEvent(cible, &appui);
}

// Resets the macro state after a test that loaded a script.
struct SansMacro {
    ~SansMacro() { LibererMacros(); }
};

} // namespace test
