// Window of the progress sheet: a text, a progress bar and an optional cancel button.
#pragma once
#include <QtWidgets/QDialog>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

class TFormProgression : public QDialog {
    Q_OBJECT
public:
    explicit TFormProgression(QWidget* Owner = nullptr);

    QFrame* PanelInfos;
    QLabel* LabelInfos;
    QProgressBar* AdvProgressBar;
    QFrame* PanelAnnuler;
    QPushButton* BitBtnAnnuler;

    // Blocks closing by the user while the loop runs.
    bool BoucleEnCours = false;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};
