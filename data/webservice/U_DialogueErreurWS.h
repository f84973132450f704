// The retry dialog of the remote data service engine as the engine sees it, and its count-down
// without its window (F_ErreurServeur.h is the window).
#pragma once
#include <QtCore/QString>
#include <functional>

// The retry dialog "Problème de connexion": shown modally with its attempt counter; answers
// true for "Réessayer" (pressed or by the count-down) and false for a confirmed "Annuler".
class TDialogueErreurServeur {
public:
    virtual ~TDialogueErreurServeur() = default;
    virtual bool Afficher(int nbEssai, int maxEssais) = 0;
};

// Count-down and attempt counter of the retry dialog, without its window: the window calls
// Afficher when shown, Tic every second, and asks the confirmation when Annuler is pressed.
class TCompteARebours {
public:
    int NbEssai = 1;
    int MaxEssais = 5;
    int TempsRestant = 30;
    bool TimerActif = false;
    void Reinitialiser() { NbEssai = 1; }
    QString Titre() const;            // "Problème de connexion (%d/%d)"
    QString LibelleReessayer() const; // "Réessayer [%d]"
    void Afficher();
    // One second: true when the count-down reaches 0 (the retry button is then pressed).
    bool Tic();
    void Reessayer(); // attempt counted, timer off
    // "Annuler" (or the window's closing): confirmer answers "Etes-vous sûr de vouloir fermer
    // l'application ?"; false keeps the dialog open with the timer running again.
    bool Annuler(const std::function<bool(const QString&)>& confirmer);
};
