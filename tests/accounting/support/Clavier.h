// Keys typed into a widget as the user types them: each key pressed then released.
#pragma once
#include <QtCore/QCoreApplication>
#include <QtCore/QString>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QWidget>

namespace test {

inline void touche(QWidget* w, int code, const QString& texte = QString(),
                   Qt::KeyboardModifiers m = Qt::NoModifier) {
    QKeyEvent appui(QEvent::KeyPress, code, m, texte);
    QCoreApplication::sendEvent(w, &appui);
    QKeyEvent relache(QEvent::KeyRelease, code, m, texte);
    QCoreApplication::sendEvent(w, &relache);
}

// Each character as the key of its upper-case letter with the character as text.
inline void taper(QWidget* w, const QString& texte) {
    for (const QChar c : texte)
        touche(w, c.toUpper().unicode(), QString(c));
}

} // namespace test
