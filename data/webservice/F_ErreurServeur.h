// The retry dialog "Problème de connexion" of the remote data service engine: a count-down of
// 30 seconds on "Réessayer", and "Annuler" (or closing the window) asking whether to end the
// application.
#pragma once
#include "data/webservice/U_DialogueErreurWS.h"

#include <QtWidgets/QDialog>

class QLabel;
class QTimer;
class TXPBitBtn;

class TFormErreurServeur : public QDialog, public TDialogueErreurServeur {
    Q_OBJECT
public:
    // essais: the engine's attempt counter, which the dialog advances on each retry.
    explicit TFormErreurServeur(TCompteARebours& essais, QWidget* parent = nullptr);

    bool Afficher(int nbEssai, int maxEssais) override;
    // What showing does: caption, count-down from 30, timer on, closing not yet allowed.
    void Preparer();
    // One second of the count-down; at 0 the retry button is pressed.
    void TimerTimer();

    TXPBitBtn* XPBitBtnReessayer = nullptr;
    TXPBitBtn* XPBitBtnAnnuler = nullptr;
    QTimer* Timer = nullptr;

protected:
    // "Annuler", Escape and the window's close box.
    void reject() override;

private:
    void XPBitBtnReessayerClick();
    TCompteARebours& essais_;
    QLabel* label_ = nullptr;
    bool autoriserFermeture_ = false;
};
