// Progress sheet: a counted loop run inside a modal window, one call of SurIncrementationValeur
// per step, until the counter reaches its maximum or the user cancels.
#pragma once
#include "foundation/noyau/U_Test.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class TFormProgression;

class TFeuilleProgression : public QObject {
    Q_OBJECT
public:
    explicit TFeuilleProgression(QObject* Owner = nullptr);
    ~TFeuilleProgression() override;

    QString Titre() const { return titre_; }
    void SetTitre(const QString& Valeur);
    QString Texte() const { return texte_; }
    void SetTexte(const QString& Valeur);
    // Whether the cancel button shows.
    bool BoutonAnnuler() const { return boutonAnnuler_; }
    void SetBoutonAnnuler(bool Valeur);
    // Number of steps; setting it also sets Valeur to 0.
    int ValeurMaxi() const { return valeurMaxi_; }
    void SetValeurMaxi(int Valeur);
    // The current step (1 to ValeurMaxi during the loop).
    int Valeur() const { return valeur_; }
    void SetValeur(int Valeur);

    // Called once per step with this component as sender.
    TNotifyEvent SurIncrementationValeur;

    // True when the user pressed cancel during the last run.
    bool Annuler() const { return annuler_; }
    // True when a step failed during the last run (its error was shown, unless it was the silent
    // abort).
    bool Erreur() const { return erreur_; }

    // Runs the loop; nothing when ValeurMaxi is 0 or less. Returns normally when the loop ended
    // or was cancelled; raises EAbort when a step failed, so that a failure is never taken for
    // success.
    void Executer();
    // Repaints the window when it exists.
    void Rafraichir();

    // The window while Executer runs, null otherwise.
    TFormProgression* Fenetre() const { return fenetre_; }

private:
    void Boucle();

    QString titre_;
    QString texte_;
    bool boutonAnnuler_ = false;
    int valeurMaxi_ = 0;
    int valeur_ = 0;
    bool annuler_ = false;
    bool erreur_ = false;
    bool boucleLancee_ = false;
    std::exception_ptr erreurEtrangere_;
    QPointer<TFormProgression> fenetre_;
};
