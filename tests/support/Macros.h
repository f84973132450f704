// Windows driven by a UI macro script in tests: the script loaded from a temporary file, the
// reports it prints kept, and a watchdog so that a window the script does not close fails the
// test instead of holding it.
#pragma once
#include "foundation/noyau/U_ImpressionTexte.h"
#include "tests/support/Dossiers.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QTimer>

namespace test {

// While it lives, a script is loaded (InitialiserMacros on a temporary file, no pause between
// control instructions unless the script sets one with "TIMER") and the reports it prints are
// kept instead of printed. The macro state is freed at the end.
class ScriptMacroTest {
public:
    explicit ScriptMacroTest(const QByteArray& Script);
    ~ScriptMacroTest();
    ScriptMacroTest(const ScriptMacroTest&) = delete;
    ScriptMacroTest& operator=(const ScriptMacroTest&) = delete;

    // Reports printed by the script ("FINCR"), in order.
    const QList<TTexteAImprimer>& ComptesRendus() const { return comptesRendus_; }
    // Lines of the last report printed; empty when none was.
    QStringList DernierCompteRendu() const;
    // Replaces the control file "MACRO.LPS" at once (PAUSE, LECTURE, STOP); safe from any thread.
    static void EcrireControle(const QByteArray& Texte);

private:
    DossierTemporaire dossier_;
    QList<TTexteAImprimer> comptesRendus_;
    TImprimeurTexte precedent_;
};

// Watchdog of windows run under a script: once Secondes have passed with the event loop running,
// it closes every visible dialog and message box (again every 100 ms) and Declenche() reads true.
class GardeFouFenetres : public QObject {
public:
    explicit GardeFouFenetres(int Secondes = 30);
    bool Declenche() const { return declenche_; }

private:
    QTimer minuteur_;
    bool declenche_ = false;
};

// Processes events until Condition holds or Secondes have passed; the condition's last value.
bool AttendreQue(const std::function<bool()>& Condition, int Secondes = 10);

} // namespace test
