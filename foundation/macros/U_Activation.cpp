/*
 * Watches a window's events and runs a callback once for each period of activity. A flag records
 * whether the current period has been announced; showing, hiding and deactivation clear it. The
 * watcher is a child of the window and is destroyed with it.
 */
#include "foundation/macros/U_Activation.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

namespace {

class TSurveillanceActivation : public QObject {
public:
    TSurveillanceActivation(QWidget* fenetre, std::function<void()> surActivation)
        : QObject(fenetre), fenetre_(fenetre), surActivation_(std::move(surActivation)) {
        fenetre->installEventFilter(this);
    }

    bool eventFilter(QObject* objet, QEvent* evenement) override {
        if (objet != fenetre_)
            return false;
        switch (evenement->type()) {
        case QEvent::Show:
            actif_ = false;
            // The delay of 0 lets pending events go first, so a real activation sets the flag and
            // this fallback does nothing. Passing this as context cancels the call if the watcher
            // is destroyed.
            QTimer::singleShot(0, this, [this] {
                if (!actif_ && fenetre_->isVisible())
                    activer();
            });
            break;
        case QEvent::WindowActivate:
            if (!actif_)
                activer();
            break;
        case QEvent::WindowDeactivate:
        case QEvent::Hide:
            actif_ = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    void activer() {
        // The flag is set before the callback, which may run an event loop and receive another
        // activation. The local copy keeps the function alive if the callback destroys the window.
        actif_ = true;
        const auto rappel = surActivation_;
        rappel();
    }

    QWidget* fenetre_;
    std::function<void()> surActivation_;
    bool actif_ = false;
};

} // namespace

void ConnecterActivation(QWidget* Fenetre, std::function<void()> SurActivation) {
    new TSurveillanceActivation(Fenetre, std::move(SurActivation));
}
