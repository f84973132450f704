// Error window of the central client: the caller's text, and the component's own explanation
// behind a "&Détail" button.
#pragma once
#include <QtWidgets/QDialog>

class QLabel;
class QPushButton;

class TFormMessageZuvYavClientCom : public QDialog {
public:
    explicit TFormMessageZuvYavClientCom(QWidget* Owner = nullptr);

    QLabel* ImageErreur;
    QLabel* StaticTextMessage;
    QPushButton* BitBtnOK;
    QPushButton* BitBtnDetail;

    // Fills the window (see Preparer) and shows it modally.
    void AfficherFeuille(const QString& MessageBase, const QString& MessageErreur,
                         const QString& MessageErreurComplet);
    // MsgErreur := the trimmed full message, or the trimmed short one when the full one is blank;
    // "&Détail" is enabled only when MsgErreur is not empty; the static text shows MessageBase.
    void Preparer(const QString& MessageBase, const QString& MessageErreur,
                  const QString& MessageErreurComplet);
    const QString& MsgErreur() const { return msgErreur_; }

    // "&Détail": MsgErreur in an error box.
    void BitBtnDetailClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QString msgErreur_;
};
