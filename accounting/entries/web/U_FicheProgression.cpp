/*
 * Runs work inside a modal progress window. ExecuterModal opens it and FormActivate starts the
 * processing once. While ExecuterTache runs, enCours_ blocks Escape and closing, and an error held
 * in erreurEtrangere_ is rethrown after the window closes.
 */
#include "accounting/entries/web/U_FicheProgression.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QProgressBar>

#include <algorithm>

TBarreProgression::TBarreProgression(QProgressBar* Barre) : barre_(Barre) {
    barre_->setTextVisible(false);
    Appliquer();
}

void TBarreProgression::SetMax(int Valeur) {
    max_ = Valeur;
    Appliquer();
}

void TBarreProgression::SetPosition(int Valeur) {
    position_ = Valeur;
    Appliquer();
}

// Qt shows a busy animation for a 0 to 0 range, so the upper bound is at least 1. With a maximum
// of 10, position 12 displays as 10.
void TBarreProgression::Appliquer() {
    const int maximum = std::max(max_, 0);
    barre_->setRange(0, std::max(maximum, 1));
    barre_->setValue(maximum == 0 ? 0 : std::clamp(position_, 0, maximum));
}

TFicheProgression::TFicheProgression(QWidget* Owner) : TFicheBDD(Owner) {}

void TFicheProgression::FormActivate() {
    if (enCours_ || traitementLance_ || !SurTraitement)
        return;
    traitementLance_ = true;
    ExecuterTraitement();
}

void TFicheProgression::ExecuterModal() {
    Rearmer();
    exec();
    if (erreurEtrangere_)
        std::rethrow_exception(erreurEtrangere_);
}

bool TFicheProgression::ExecuterTache(const std::function<void()>& Tache) {
    enCours_ = true;
    const auto fin = [this] {
        unsetCursor();
        enCours_ = false;
    };
    setCursor(Qt::WaitCursor);
    const bool ok = ExecuterTacheFenetre(Tache, fin, erreurEtrangere_);
    // Running fin a second time is harmless because it only resets state.
    fin();
    return ok;
}

// The queued call closes from the event loop, after the current handler returns; closeEvent
// refuses while enCours_ is set.
void TFicheProgression::PosterFermeture() {
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TFicheProgression::Rafraichir() {
    if (isVisible())
        QCoreApplication::processEvents();
}

void TFicheProgression::keyPressEvent(QKeyEvent* e) {
    if (enCours_ && e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    TFicheBDD::keyPressEvent(e);
}

void TFicheProgression::closeEvent(QCloseEvent* e) {
    if (enCours_)
        e->ignore();
    else
        TFicheBDD::closeEvent(e);
}
