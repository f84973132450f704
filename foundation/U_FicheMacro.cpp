/*
 * Base dialog that recolours itself, shows component names in a naming mode, checks the macro
 * script when activated and accepts a modal result posted as an event. The first show adapts the
 * widgets that exist by then; the activation callback runs FormActivate before any macro.
 * PosterResultatModal only queues its event, and the dialog closes when event() receives it.
 */
#include "foundation/U_FicheMacro.h"

#include "foundation/U_Activation.h"
#include "foundation/U_JournalErreurs.h"
#include "foundation/U_Test.h"
#include "foundation/U_UtilsDivers.h"

#include <QtCore/QEvent>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QColor>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTabWidget>

namespace {

// The platform's window message 0x0500: its parameter becomes the modal result.
const QEvent::Type EvenementResultatModal = QEvent::Type(QEvent::User + 0x0500);

class TEvenementResultatModal : public QEvent {
public:
    explicit TEvenementResultatModal(int resultat) : QEvent(EvenementResultatModal), Resultat(resultat) {}
    int Resultat;
};

} // namespace

bool CouleurPlateformeValide(int Couleur) {
    // Zero counts as "no colour", so pure black cannot be chosen; a value with one of the top
    // eight bits set is refused too, which covers negative numbers.
    return Couleur != 0 && (quint32(Couleur) & 0xFF000000u) == 0;
}

QColor CouleurPlateformeEnQColor(int Couleur) {
    // Red is in the low byte: 0x00FF8000 gives red 0, green 128, blue 255.
    const quint32 c = quint32(Couleur);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

void PeindreAvecCouleurFiches(QWidget* Widget) {
    if (!CouleurPlateformeValide(CouleurFiches))
        return;
    QPalette p = Widget->palette();
    p.setColor(QPalette::Window, CouleurPlateformeEnQColor(CouleurFiches));
    Widget->setPalette(p);
    // Without this a child widget would not fill its background with the new Window colour.
    Widget->setAutoFillBackground(true);
}

TFicheMacro::TFicheMacro(QWidget* Owner) : QDialog(Owner) {
    ConnecterActivation(this, [this] { Activer(); });
}

void TFicheMacro::AdapterComposants() {
    if (composantsAdaptes_)
        return;
    // A second pass would append the names again, turning "Text (name)" into "Text (name) (name)".
    composantsAdaptes_ = true;
    if (CouleurPlateformeValide(CouleurFiches)) {
        // A Window colour that differs from the application's is taken as the dialog's own and
        // kept; the frames and group boxes below are painted in either case.
        if (palette().color(QPalette::Window) == QApplication::palette(this).color(QPalette::Window))
            PeindreAvecCouleurFiches(this);
        for (QTabWidget* pages : findChildren<QTabWidget*>())
            if (pages->tabPosition() == QTabWidget::North)
                pages->setDocumentMode(true);
        // The exact class is compared because a cast to QFrame would also match labels and
        // scrolling editors, which derive from it.
        for (QWidget* w : findChildren<QWidget*>())
            if (w->metaObject() == &QFrame::staticMetaObject || qobject_cast<QGroupBox*>(w))
                PeindreAvecCouleurFiches(w);
    }
    if (ModeNoms) {
        for (QAction* action : findChildren<QAction*>())
            if (!action->isSeparator() && !action->objectName().isEmpty())
                action->setText(QStringLiteral("%1 (%2)").arg(action->text(), action->objectName()));
        for (QWidget* w : findChildren<QWidget*>())
            if (w->toolTip().isEmpty() && !w->objectName().isEmpty())
                w->setToolTip(w->objectName());
    }
}

void TFicheMacro::showEvent(QShowEvent* e) {
    AdapterComposants();
    QDialog::showEvent(e);
}

void TFicheMacro::Activer() {
    FormActivate();
    if (GererMacros)
        ExecuterMacro(0);
}

void TFicheMacro::ExecuterMacro(qint64 HandleJoxMacro) {
    Q_UNUSED(HandleJoxMacro);
    Tracer(QStringLiteral("TFicheMacro.ExecuterMacro"), QStringLiteral("(%1) Entrée").arg(objectName()));
    if (enExecutionMacro_ || !EstModeMacro())
        return;
    // The current script line must be "#" and the upper-cased object name: a dialog named
    // ficheClient answers to "#FICHECLIENT".
    if (ScriptMacro->at(LigneMacro) != QLatin1Char('#') + objectName().toUpper())
        return;
    // The replay of the window's section (control instructions, SQL, programs, steps, control
    // file) belongs to the macro player, which is not part of this build: the section is left in
    // place and the script goes no further in this window.
}

void TFicheMacro::PosterResultatModal(int Resultat) {
    // The event queue takes ownership of the event, and the caller's code goes on before done()
    // runs.
    QCoreApplication::postEvent(this, new TEvenementResultatModal(Resultat));
}

bool TFicheMacro::event(QEvent* e) {
    if (e->type() == EvenementResultatModal) {
        // The cast relies on this event type being used for TEvenementResultatModal alone.
        done(static_cast<TEvenementResultatModal*>(e)->Resultat);
        return true;
    }
    return QDialog::event(e);
}

void TFicheMacro::keyPressEvent(QKeyEvent* e) {
    if (ModeNoms && e->key() == Qt::Key_F10) {
        _MessageDlg(objectName(), mtInformation, mbOK);
        QGuiApplication::clipboard()->setText(objectName());
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
