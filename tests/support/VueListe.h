// What a person sees of an error-list window's list and gets from it, to compare a report window
// with the same window whose list lays its lines out with the standard delegate, which shapes
// every line (test::FenetreOrdinaire).
#pragma once
#include "foundation/fenetres/F_Erreurs.h"
#include "tests/support/Macros.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QWindow>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyledItemDelegate>
#include <gtest/gtest.h>

#include <memory>

namespace test {

// The list's scroll bars, every line's rectangle, the line under a few points, and the window's
// pixels at the top, at the far end and midway.
struct TVueListe {
    QList<int> barres;
    QList<QRect> rectangles;
    QList<int> lignesSousPoints;
    QList<QImage> images;
};

// The window shown at 320 x 240 (narrower than most lines: the horizontal range and the
// rectangles' width come from the widest), looked at, then hidden.
inline TVueListe VoirListe(TFormErreurs& f) {
    TVueListe v;
    f.resize(320, 240);
    f.show();
    EXPECT_TRUE(AttendreQue([&] { return f.windowHandle() && f.windowHandle()->isExposed(); }));
    QCoreApplication::processEvents();
    QListWidget* l = f.ListBoxErreurs;
    for (QScrollBar* b : {l->horizontalScrollBar(), l->verticalScrollBar()})
        v.barres << b->minimum() << b->maximum() << b->singleStep() << b->pageStep() << int(b->isVisible());
    for (int i = 0; i < l->count(); ++i)
        v.rectangles << l->visualRect(l->model()->index(i, 0));
    const QRect zone = l->viewport()->rect();
    for (const QPoint& p : {zone.topLeft(), zone.center(), zone.bottomRight(), QPoint(zone.right(), 3)})
        v.lignesSousPoints << l->indexAt(p).row();
    for (const double part : {0.0, 1.0, 0.5}) {
        for (QScrollBar* b : {l->horizontalScrollBar(), l->verticalScrollBar()})
            b->setValue(b->minimum() + int(part * (b->maximum() - b->minimum())));
        QCoreApplication::processEvents();
        v.images << f.grab().toImage();
        v.lignesSousPoints << l->indexAt(zone.center()).row();
    }
    l->horizontalScrollBar()->setValue(0);
    l->verticalScrollBar()->setValue(0);
    f.hide();
    return v;
}

inline void ComparerVues(const TVueListe& a, const TVueListe& b) {
    EXPECT_EQ(a.barres, b.barres);
    EXPECT_EQ(a.rectangles, b.rectangles);
    EXPECT_EQ(a.lignesSousPoints, b.lignesSousPoints);
    ASSERT_EQ(a.images.size(), b.images.size());
    for (qsizetype i = 0; i < a.images.size(); ++i)
        EXPECT_TRUE(a.images[i] == b.images[i]) << "image " << i;
}

// An error-list window whose list lays its lines out with the standard delegate.
inline std::unique_ptr<TFormErreurs> FenetreOrdinaire() {
    auto f = std::make_unique<TFormErreurs>();
    f->ListBoxErreurs->setItemDelegate(new QStyledItemDelegate(f->ListBoxErreurs));
    return f;
}

} // namespace test
