/*
 * Turns key presses caught by an application-wide event filter into moves in a dataset, a tree or
 * the focus. eventFilter keeps only the presses delivered to the form's focus widget,
 * TraiterTouche derives the direction from the key and Shift, and DeplacerEnreg and DeplacerNoeud
 * carry it out. F7 and F8 drive both targets when both are set and still reach the focused
 * control, whereas Enter used as Tab is swallowed.
 */
#include "foundation/fenetres/GestionClavier.h"
#include "foundation/fenetres/U_UtilsDiversFenetres.h"
#include "platform/dataset/TMemDataSet.h"
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTreeWidgetItemIterator>

TGestionClavier::TGestionClavier(QWidget* AOwner) : QObject(AOwner), fiche_(AOwner) {
    // Key preview: the application's filter sees the keys of the form's controls before them.
    if (qApp)
        qApp->installEventFilter(this);
}

// qApp is null once the application object is gone, hence the test before removing the filter.
TGestionClavier::~TGestionClavier() {
    if (qApp)
        qApp->removeEventFilter(this);
}

bool TGestionClavier::eventFilter(QObject* Objet, QEvent* Evenement) {
    if (Evenement->type() != QEvent::KeyPress || !fiche_ || !Objet->isWidgetType())
        return false;
    // A key travels from the focused control up to its window: it is handled once, where it
    // starts (the form's focus widget, or the form itself when nothing inside has the focus).
    QWidget* focus = fiche_->focusWidget();
    if (Objet != (focus ? static_cast<QObject*>(focus) : fiche_.data()))
        return false;
    auto* touche = static_cast<QKeyEvent*>(Evenement);
    return TraiterTouche(touche->key(), touche->modifiers() & Qt::ShiftModifier);
}

bool TGestionClavier::TraiterTouche(int Touche, bool Maj) {
    if (Touche == Qt::Key_F7 || Touche == Qt::Key_F8) {
        const TTypeDeplacement type =
            Touche == Qt::Key_F7 ? (Maj ? tdFirst : tdPrior) : (Maj ? tdLast : tdNext);
        if (DataSource && DataSource->Active())
            DeplacerEnreg(type);
        if (TreeView && TreeView->currentItem())
            DeplacerNoeud(type);
        return false;
    }
    if ((Touche == Qt::Key_Return || Touche == Qt::Key_Enter) && EntreeCommeTab()) {
        ObtenirControleSuivant(fiche_, true);
        return true;
    }
    return false;
}

bool TGestionClavier::EntreeCommeTab() const {
    if (!Entree)
        return false;
    const QWidget* actif = fiche_->focusWidget();
    // Enter keeps its own meaning in multi-line editors and on buttons. Without a focus widget the
    // casts give null, so Enter moves the focus.
    return !qobject_cast<const QTextEdit*>(actif) && !qobject_cast<const QPlainTextEdit*>(actif) &&
           !qobject_cast<const QAbstractButton*>(actif);
}

// Needs a non-null DataSource, which TraiterTouche checks. Both callbacks also run when the
// dataset is already at its first or last record, and the first one cannot veto the move.
void TGestionClavier::DeplacerEnreg(TTypeDeplacement Type) {
    if (SurAvantDeplacementEnreg)
        SurAvantDeplacementEnreg(this, Type);
    switch (Type) {
    case tdFirst:
        DataSource->First();
        break;
    case tdPrior:
        DataSource->Prior();
        break;
    case tdNext:
        DataSource->Next();
        break;
    case tdLast:
        DataSource->Last();
        break;
    }
    if (SurApresDeplacementEnreg)
        SurApresDeplacementEnreg(this, Type);
}

void TGestionClavier::DeplacerNoeud(TTypeDeplacement Type) {
    // Nodes in depth-first order, collapsed branches included.
    QTreeWidgetItem* cible = nullptr;
    QTreeWidgetItemIterator it(TreeView);
    if (Type == tdFirst) {
        cible = *it;
    } else if (Type == tdLast) {
        // The last node in depth-first order is found by walking the whole tree and keeping the
        // last item seen.
        for (; *it; ++it)
            cible = *it;
    } else {
        QTreeWidgetItemIterator courant(TreeView->currentItem());
        Type == tdNext ? ++courant : --courant;
        cible = *courant;
    }
    // Stepping before the first node or past the last gives null, and the selection then stays
    // where it is.
    if (cible)
        TreeView->setCurrentItem(cible);
}
