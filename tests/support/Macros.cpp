/*
 * Runs windows under a macro script and keeps the reports they print. The script object swaps the
 * text printer for one that appends to its own list, loads the script, and puts the former printer
 * back when it ends. The watchdog and the wait both depend on the event loop: one acts from a
 * timer, the other processes events itself.
 */
#include "tests/support/Macros.h"

#include "foundation/noyau/U_Test.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QSaveFile>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>

namespace test {

ScriptMacroTest::ScriptMacroTest(const QByteArray& Script) {
    precedent_ = DefinirImprimeurTexte([this](const TTexteAImprimer& t) { comptesRendus_.append(t); });
    InitialiserMacros(dossier_.ecrire(QStringLiteral("script.mac"), Script));
    DelaiMacro = 0;
}

ScriptMacroTest::~ScriptMacroTest() {
    LibererMacros();
    QFile::remove(FichierControleMacro());
    DefinirImprimeurTexte(std::move(precedent_));
}

QStringList ScriptMacroTest::DernierCompteRendu() const {
    return comptesRendus_.isEmpty() ? QStringList() : comptesRendus_.last().Donnees;
}

void ScriptMacroTest::EcrireControle(const QByteArray& Texte) {
    QSaveFile f(FichierControleMacro());
    if (f.open(QIODevice::WriteOnly)) {
        f.write(Texte);
        f.commit();
    }
}

GardeFouFenetres::GardeFouFenetres(int Secondes) {
    minuteur_.setSingleShot(false);
    minuteur_.setInterval(Secondes * 1000);
    connect(&minuteur_, &QTimer::timeout, this, [this] {
        declenche_ = true;
        // The long delay counts once; the short one then catches a dialog that appears after
        // another was closed.
        minuteur_.setInterval(100);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                d->done(QDialog::Rejected);
    });
    minuteur_.start();
}

bool AttendreQue(const std::function<bool()>& Condition, int Secondes) {
    QDeadlineTimer limite(Secondes * 1000);
    // The condition is read before the deadline, so it is tested at least once even with Secondes
    // at 0.
    while (!Condition()) {
        if (limite.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

} // namespace test
