// Base of the progress windows of the web data integration: a database window that runs its task
// once, on its first activation after being shown, while the task's setters pump the message
// queue. Close requests and Escape are ignored while the task runs, and a later activation (after
// a message box of the task, say) does not run it again. An exception outside the exception family
// cannot cross the event loop: it is kept for the caller of exec to raise again.
#pragma once
#include "data/fenetres/U_FicheBDD.h"
#include "foundation/noyau/U_Test.h"

#include <exception>
#include <functional>

class QProgressBar;

// A bar of a progress window with its stored maximum and position. A maximum of 0 shows an empty
// bar (never Qt's busy indicator); a position outside the range shows clamped.
class TBarreProgression {
public:
    explicit TBarreProgression(QProgressBar* Barre);
    int Max() const { return max_; }
    void SetMax(int Valeur);
    int Position() const { return position_; }
    void SetPosition(int Valeur);

private:
    void Appliquer();
    QProgressBar* barre_;
    int max_ = 0, position_ = 0;
};

class TFicheProgression : public TFicheBDD {
    Q_OBJECT
public:
    explicit TFicheProgression(QWidget* Owner = nullptr);

    // The task; it receives the window (or the window's component) as sender.
    TNotifyEvent SurTraitement;

    bool TraitementEnCours() const { return enCours_; }
    // A task's exception that is not of the exception family, raised again after exec.
    std::exception_ptr ErreurEtrangere() const { return erreurEtrangere_; }

protected:
    // Before each modal show: the task may run once more.
    void Rearmer() {
        traitementLance_ = false;
        erreurEtrangere_ = nullptr;
    }
    // Shows the window modally (armed again first); raises again an exception of the task outside
    // the exception family once the window has closed.
    void ExecuterModal();
    // The run of the task: called on the first activation that finds a task set, once per window.
    virtual void ExecuterTraitement() = 0;
    // Runs Tache as windows run the work of their events (an error of the family shown once, once
    // the window can be closed again; any other kept in ErreurEtrangere); true when it succeeded.
    bool ExecuterTache(const std::function<void()>& Tache);
    // Posts a close request, taken once the current activation has ended.
    void PosterFermeture();
    // Pumps the application's messages while the window is shown.
    void Rafraichir();

    void FormActivate() override;
    // until its task has run: a window left open after it waits for a person
    bool SeDerouleSeule() const override { return enCours_ || !traitementLance_; }
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool enCours_ = false;
    bool traitementLance_ = false;
    std::exception_ptr erreurEtrangere_;
};
