// A scrolled area for a page of a form that may be taller than the screen (the smallest screen
// the program supports is 800x600): where the screen has room the page keeps its natural size and
// looks as before; where it has not, the window can be made shorter and the page scrolls up and
// down. Its width never goes below what the page's controls need: it does not scroll sideways.
#pragma once
#include <QtCore/QSize>
#include <QtWidgets/QScrollArea>

class QWidget;

class TZoneDefilante : public QScrollArea {
public:
    explicit TZoneDefilante(QWidget* Parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

// Fills Page (a tab page, typically) with a scrolled area and returns the widget the page's
// controls and layout go in; the area is named after the page ("...Defilante", its content
// "...Contenu").
QWidget* ContenuDefilant(QWidget* Page);
