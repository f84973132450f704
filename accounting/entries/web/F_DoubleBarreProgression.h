// Two-bar progress: TDoubleBarreProgression, the component a long task drives (title, an upper and
// a lower label and bar), and its window TFormDoubleBarreProgression, which runs the task on its
// first activation and closes once it ended. An error of the task ends the task; its message is
// kept in Erreur and shown once when the window closes, and the caller then goes on.
#pragma once
#include "accounting/entries/web/U_FicheProgression.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QLabel;
class QProgressBar;

class TFormDoubleBarreProgression : public TFicheProgression {
    Q_OBJECT
public:
    explicit TFormDoubleBarreProgression(QWidget* Owner = nullptr);

    // Shows the window modally; a task's exception outside the exception family is raised again
    // once the window has closed.
    void Executer() { ExecuterModal(); }

    // Message of the exception that stopped the task; empty when it did not fail.
    QString Erreur() const { return erreur_; }

    // Each setter sets its label (the caption for the title) or bar and the stored value, then
    // pumps the message queue.
    QString Titre() const { return windowTitle(); }
    void SetTitre(const QString& Valeur);
    QString IntituleHaut() const { return intituleHaut_; }
    void SetIntituleHaut(const QString& Valeur);
    QString IntituleBas() const { return intituleBas_; }
    void SetIntituleBas(const QString& Valeur);
    int MaxBarreHaut() const { return haut_.Max(); }
    void SetMaxBarreHaut(int Valeur) { Actualiser(haut_, &TBarreProgression::SetMax, Valeur); }
    int PositionBarreHaut() const { return haut_.Position(); }
    void SetPositionBarreHaut(int Valeur) { Actualiser(haut_, &TBarreProgression::SetPosition, Valeur); }
    int MaxBarreBas() const { return bas_.Max(); }
    void SetMaxBarreBas(int Valeur) { Actualiser(bas_, &TBarreProgression::SetMax, Valeur); }
    int PositionBarreBas() const { return bas_.Position(); }
    void SetPositionBarreBas(int Valeur) { Actualiser(bas_, &TBarreProgression::SetPosition, Valeur); }

    QLabel* LabelHaut;
    QLabel* LabelBas;
    QProgressBar* ProgressBarreHaut;
    QProgressBar* ProgressBarreBas;

protected:
    void ExecuterTraitement() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Actualiser(TBarreProgression& Barre, void (TBarreProgression::*Setter)(int), int Valeur);

    QString erreur_;
    bool erreurSignalee_ = false;
    QString intituleHaut_, intituleBas_;
    TBarreProgression haut_, bas_;
};

class TDoubleBarreProgression : public QObject {
    Q_OBJECT
public:
    // Creates its window (without owner).
    explicit TDoubleBarreProgression(QObject* Owner = nullptr);
    ~TDoubleBarreProgression() override;

    // The task; it receives this component as sender.
    TNotifyEvent SurTraitement;

    // Hands the task to the window and shows it modally. An error of the task was shown when the
    // window closed; an exception outside the exception family is raised again here.
    void Executer();
    // Shows or hides the window.
    void SetVisible(bool Visible);

    // The values are kept by the window: each setter passes its value to it.
    QString Titre() const { return fenetre_->Titre(); }
    void SetTitre(const QString& Valeur) { fenetre_->SetTitre(Valeur); }
    QString IntituleHaut() const { return fenetre_->IntituleHaut(); }
    void SetIntituleHaut(const QString& Valeur) { fenetre_->SetIntituleHaut(Valeur); }
    QString IntituleBas() const { return fenetre_->IntituleBas(); }
    void SetIntituleBas(const QString& Valeur) { fenetre_->SetIntituleBas(Valeur); }
    int MaxBarreHaut() const { return fenetre_->MaxBarreHaut(); }
    void SetMaxBarreHaut(int Valeur) { fenetre_->SetMaxBarreHaut(Valeur); }
    int PositionBarreHaut() const { return fenetre_->PositionBarreHaut(); }
    void SetPositionBarreHaut(int Valeur) { fenetre_->SetPositionBarreHaut(Valeur); }
    int MaxBarreBas() const { return fenetre_->MaxBarreBas(); }
    void SetMaxBarreBas(int Valeur) { fenetre_->SetMaxBarreBas(Valeur); }
    int PositionBarreBas() const { return fenetre_->PositionBarreBas(); }
    void SetPositionBarreBas(int Valeur) { fenetre_->SetPositionBarreBas(Valeur); }

    TFormDoubleBarreProgression* Fenetre() const { return fenetre_; }

private:
    QPointer<TFormDoubleBarreProgression> fenetre_;
};
