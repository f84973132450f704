// The small modal dialog in which the database windows ask for the key of a record to add: the
// key is typed as a code (letters upper-cased, a blank becomes "_", "#" only when allowed, no
// wildcards) and "&OK" is enabled only while the key is not blank.
#pragma once
#include "foundation/macros/U_FicheMacro.h"
#include <QtCore/QString>

class QLabel;
class QLineEdit;
class QPushButton;
struct TParametresSaisieCle;

class TFormAjoutEnreg : public TFicheMacro {
    Q_OBJECT
public:
    explicit TFormAjoutEnreg(QWidget* Owner = nullptr);

    // "#" accepted in the key.
    bool CarDiese = false;
    // Initial key text, put in the edit and selected when the dialog shows.
    QString Code;
    // Letter case of the edit: 0 or 1 upper case (the code filter's), 2 lower case.
    int CasseCaracteres = 0;

    QLabel* LabelClePrimaire;
    QLineEdit* MaskEditClePrimaire;
    QPushButton* BitBtnOK;
    QPushButton* BitBtnAnnuler;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
};

// The key dialog of TFicheBDD::Ajouter (installed by EnregistrerCoucheDonnees): label, default
// key, letter case, maximum length and "#" from the parameters; true with the typed key when
// confirmed. The parameters' edit mask is not applied (the code filter already holds the key to
// letters, digits and "_").
bool SaisirCleAjoutEnreg(const TParametresSaisieCle& Parametres, QString& Cle);
