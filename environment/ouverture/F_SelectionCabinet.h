// Firm choice of a collaborator authenticated through the central client: the production
// companies of the central database and the firms of the commons on which he has rights. A chosen
// company becomes the firm code of the commons, switching to the company's configuration when the
// command line does not force one.
#pragma once
#include "data/fenetres/U_FicheBDD.h"

#include <QtCore/QString>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class TIConnexion;
class TZuvTable;

class TFormSelectionCabinet : public TFicheBDD {
    Q_OBJECT
public:
    explicit TFormSelectionCabinet(QWidget* Owner = nullptr);
    ~TFormSelectionCabinet() override;

    // Collaborator whose rights filter the list (set before the list is filled).
    QString FCodeCol;
    // The collaborator's password for the central client ("/PASSCRYPTE=" unscrambled).
    QString MotDePasseYAV;

    // Fills the list: the companies and firms allowed to FCodeCol, through the central client.
    // Nothing is offered when the client cannot be reached.
    void RemplirListe();
    // Code of the chosen firm of the commons; empty when nothing was offered or when the company
    // cannot be mapped because the central client cannot be reached.
    QString GetCabinet();
    // Opens the tables and fills the list; when the commons hold one firm and it is offered, the
    // choice is accepted without showing the window, else it is shown modally. The result
    // (mrOk when a firm was chosen).
    int Executer();
    // Keeps the chosen firm as the last choice.
    void BitBtnOkClick();

    QLabel* LabelCabinet;
    QComboBox* ComboBoxCabinet;
    QPushButton* BitBtnOk;
    QPushButton* BitBtnAnnuler;
    TZuvTable* TableCABINET;

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<TIConnexion> connecterYav();
    bool listeRemplie_ = false;
};

// What the firm choice needs of the common data module (tests replace it): connecting the commons
// again after a switch of configuration. Default: the module's InitialiserCommun.
struct TCrochetsSelectionCabinet {
    std::function<void()> ReconnecterCommuns;
};
TCrochetsSelectionCabinet& CrochetsSelectionCabinet();

// The interactive firm choice of a collaborator authenticated through the central client (his
// password from "/PASSCRYPTE=", or "/MDPC=" when empty): the window above, then the collaborator
// authenticated again for the chosen firm. False when nothing was chosen or when the central
// client refuses the collaborator for that firm (warning shown).
bool SelectionnerCabinetViaYav(const QString& Collaborateur, QString& CodeCabinet);
