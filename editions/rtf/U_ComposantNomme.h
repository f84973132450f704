// A child widget of the rich-text editor's dialogs, made with the arguments of its constructor and
// named as the form names it, so that tests and macros find it.
#pragma once
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <utility>

template <class T, class... A> T* creerComposant(QWidget* parent, const char* nom, A&&... a) {
    T* w = new T(std::forward<A>(a)..., parent);
    w->setObjectName(QString::fromLatin1(nom));
    return w;
}
