// Base window of the product line's windows: replays its section of the UI macro script when it is
// activated, offers the names mode (component names as hints, F10 shows and copies the window's
// name) and paints itself with the process's form colour.
#pragma once
#include <QtCore/QtGlobal>
#include <QtWidgets/QDialog>

class TFicheMacro : public QDialog {
    Q_OBJECT
public:
    explicit TFicheMacro(QWidget* Owner = nullptr);

    // The window replays the script on activation (true after construction).
    bool GererMacros = true;
    // True while the window replays its section of the script.
    bool EnExecutionMacro() const { return enExecutionMacro_; }

    // Replays the window's section of the script when the current line is "#" followed by the
    // window's name in upper case: line by line, until the section's lines run out or the window
    // gets a result or is closed. Keywords: DEBUT, FIN, MESSAGE (text to the report), FINCR (text
    // to the report, then the report printed), TIMER (pause in ms after each control
    // instruction), SQL <base> <statement> (DefinirExecuteurSQLMacro), LANCEPRG <program>;<params>
    // (OuvrirDocument, the line's case kept), EXECUTER <class> (registered TExecuter step),
    // IMPRIMANTE (read by the print dialog); any other first word is a component of the window
    // followed by an action and its text (U_ControlesMacro). The control file is read before each
    // line; another window's section is passed with its DEBUT...FIN block. Script errors (unknown
    // component, action or class, SQL not available, a failing instruction) go to the report and
    // the error log, the script counts as stopped (ScriptMacroArrete) and the replay moves to the
    // last line; nothing is raised.
    // HandleJoxMacro: id of a process to end once the last line has passed (0 for none).
    // In a scripted run (EstExecutionScriptee) a modal window the script cannot drive (its section
    // is not the current line, or the script has played to its end with the window still open)
    // would wait for nobody: it is closed with Cancel, as Escape closes it, and the report and the
    // error log say so. Windows that do their work themselves (SeDerouleSeule) are left alone.
    void ExecuterMacro(qint64 HandleJoxMacro = 0);

    // Posts the modal result to the window: a modal window takes it (and closes) once the current
    // activation has ended.
    void PosterResultatModal(int Resultat);

    // Form colour and names mode applied to the window's components; done once, before the
    // window is first shown (descendants build their components after this base).
    void AdapterComposants();

    // Shown modally. A window that waits on a person is never shown while the thread holds a
    // transaction of a base open (U_GardeFenetres: refused in the test build, answered Cancel); a
    // window that does its work itself (SeDerouleSeule) is not held to it.
    int exec() override;

protected:
    // The window's own activation handler, run on each activation before the macro replay.
    virtual void FormActivate() {}
    // True for a window that runs its task on activation and closes itself (wait and progress
    // windows): a script need not drive it.
    virtual bool SeDerouleSeule() const { return false; }

    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void Activer();
    void fermerSiNonPilotee();

    bool enExecutionMacro_ = false;
    bool composantsAdaptes_ = false;
};

// Keeps a top-level window inside its screen's available area (the smallest screen the program
// supports is 800x600): a window larger than the area is brought down to it (never below its
// minimum size: a taller form scrolls rather than shrinks past that) and a window placed partly
// outside is moved back in. Maximized and full-screen windows are left alone. The base window
// does it each time it is shown.
void GarderDansEcran(QWidget* Fenetre);

// Colour of the platform (24 bits, blue-green-red byte order) as a Qt colour; false when the value
// is 0 (none) or a system colour.
bool CouleurPlateformeValide(int Couleur);
class QColor;
QColor CouleurPlateformeEnQColor(int Couleur);
// Paints a widget's background with the process's form colour when that is set.
void PeindreAvecCouleurFiches(QWidget* Widget);
