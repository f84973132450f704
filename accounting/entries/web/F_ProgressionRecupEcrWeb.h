// Progress window of the integration of the data entered on the web: three bars (entries,
// lettering, bank reconciliation) with their labels, and the integration task run on the first
// activation. The window closes by itself once the task succeeded; after an error of the task
// (shown once) it stays open until the user closes it.
#pragma once
#include "accounting/entries/web/U_FicheProgression.h"

class QLabel;
class QProgressBar;

class TFormProgressionRecupEcrWeb : public TFicheProgression {
    Q_OBJECT
public:
    explicit TFormProgressionRecupEcrWeb(QWidget* Owner = nullptr);

    // Shows the window modally; a task's exception outside the exception family is raised again
    // once the window has closed.
    void Executer();

    // Each setter sets its bar or label and the stored value, repaints the window and pumps the
    // message queue.
    int PositionBarreEcritures() const { return ecritures_.Position(); }
    void SetPositionBarreEcritures(int Valeur) {
        Actualiser(ecritures_, &TBarreProgression::SetPosition, Valeur);
    }
    int MaxBarreEcritures() const { return ecritures_.Max(); }
    void SetMaxBarreEcritures(int Valeur) { Actualiser(ecritures_, &TBarreProgression::SetMax, Valeur); }
    int PositionBarreLet() const { return lettrage_.Position(); }
    void SetPositionBarreLet(int Valeur) { Actualiser(lettrage_, &TBarreProgression::SetPosition, Valeur); }
    int MaxBarreLet() const { return lettrage_.Max(); }
    void SetMaxBarreLet(int Valeur) { Actualiser(lettrage_, &TBarreProgression::SetMax, Valeur); }
    int PositionBarreRapp() const { return rapprochement_.Position(); }
    void SetPositionBarreRapp(int Valeur) {
        Actualiser(rapprochement_, &TBarreProgression::SetPosition, Valeur);
    }
    int MaxBarreRapp() const { return rapprochement_.Max(); }
    void SetMaxBarreRapp(int Valeur) { Actualiser(rapprochement_, &TBarreProgression::SetMax, Valeur); }
    QString IntituleLettrage() const { return intituleLettrage_; }
    void SetIntituleLettrage(const QString& Valeur);
    QString IntituleRapp() const { return intituleRapp_; }
    void SetIntituleRapp(const QString& Valeur);

    QProgressBar* AdvProgressBarEcritures;
    QProgressBar* AdvProgressBarLettrage;
    QProgressBar* AdvProgressBarRapp;
    QLabel* LabelEcritures;
    QLabel* LabelSynchroLettrage;
    QLabel* LabelSynchroRapp;

protected:
    void ExecuterTraitement() override;

private:
    void Actualiser(TBarreProgression& Barre, void (TBarreProgression::*Setter)(int), int Valeur);
    void Actualiser();

    TBarreProgression ecritures_, lettrage_, rapprochement_;
    QString intituleLettrage_, intituleRapp_;
};

// The progress window of the integration runs, created through the form factory and reused.
extern TFormProgressionRecupEcrWeb* FormProgressionRecupEcrWeb;
