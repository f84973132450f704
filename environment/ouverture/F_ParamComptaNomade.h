// Read-only window of the connection parameters of a configuration.
#pragma once
#include "foundation/macros/U_FicheMacro.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFormParamComptaNomade : public TFicheMacro {
    Q_OBJECT
public:
    explicit TFormParamComptaNomade(QWidget* Owner = nullptr);

    void SetFichierConnexion(const QString& v);
    void SetRepProgramme(const QString& v);
    void SetRepCommun(const QString& v);
    // The commons server address is not shown.
    void SetAdrSrvCommuns(const QString&) {}
    void SetRepCompta(const QString& v);
    void SetRepPaie(const QString& v);
    void SetRepTemporaire(const QString& v);
    void SetRepEtat(const QString& v);
    void SetRepImages(const QString& v);
    void SetYavClientServeur(const QString& v);
    void SetYavClientBase(const QString& v);
    void SetRepTransfert(const QString& v);
    void SetImageFond(const QString& v);
    // Item 1 ("Ged-Vantor") for "tpgGedVantor", else item 0.
    void SetProgrammeGed(const QString& nom);
    void SetLibelleFichier(const QString& libelle);

protected:
    void showEvent(QShowEvent* e) override;

private:
    QLineEdit* edit(const char* nom, const QString& libelle);
    QLabel* LabelFichier = nullptr;
    QRadioButton *RadioButtonAucun = nullptr, *RadioButtonGedVantor = nullptr;
    QPushButton* BitBtnFermer = nullptr;
};

class TConfigRep;
// Fills the window from a configuration (what AfficherInfoConfig shows).
void RemplirParamComptaNomade(TFormParamComptaNomade& f, const TConfigRep& c);
