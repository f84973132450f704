// Start-up window of a collaborator who is not authenticated through the central client: the
// firm, the collaborator of that firm and his password. Three wrong passwords close it.
#pragma once
#include "data/fenetres/U_FicheBDD.h"

#include <QtCore/QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TZuvTable;

class TFormOuvrirCabinet : public TFicheBDD {
    Q_OBJECT
public:
    explicit TFormOuvrirCabinet(QWidget* Owner = nullptr);
    ~TFormOuvrirCabinet() override;

    // The selected firm item's first word; without a selection, CAB_CODE of the current CABINET row.
    QString GetCabinet() const;
    // The selected collaborator item's text before its first blank; empty without a selection.
    QString GetCollaborateur() const;

    // Opens the tables; with one firm and no collaborator the choice is accepted without showing
    // the window, else it is shown modally. The window's result (mrOk when a firm was chosen).
    int Executer();

    // Lists the collaborators with a profile for the selected firm (or every firm) and selects
    // the first.
    void ComboBoxCabinetChange();
    // Checks the password; a refusal keeps the window open until the third one.
    void BitBtnOkClick();

    // Refused passwords so far.
    int NbEssais = 0;

    QLabel* ImageHaut;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QComboBox* ComboBoxCabinet;
    QComboBox* ComboBoxCollaborateur;
    QLineEdit* EditMDP;
    QPushButton* BitBtnOk;
    QPushButton* BitBtnAnnuler;
    TZuvTable* TableCABINET;
    TZuvTable* TableCOLLABORATEUR;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
};

// The interactive choice of firm and collaborator through the window above (shown unless there is
// nothing to ask); true with the firm and the collaborator when accepted.
bool ChoisirCabinetEtCollaborateur(QString& CodeCabinet, QString& CodeCollaborateur);
