// Amount entry box bound to a field of a dataset. While focused it edits the field's text (typed
// characters go through the amount key filter, the first one puts the dataset in edit state, and
// leaving the box writes the text to the field); without the focus it paints the field's amount
// formatted, right-aligned, in the amount colours.
#pragma once
#include "foundation/macros/U_ControlesMacro.h"
#include "platform/Monnaie.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLineEdit>

class TField;
class TZuvDataSet;

class TDBEditMonnaie : public QLineEdit, public TControleMacro {
    Q_OBJECT
    Q_PROPERTY(double Montant READ MontantEnUnites)
public:
    explicit TDBEditMonnaie(QWidget* parent = nullptr);

    static constexpr int LongueurMax = 15;

    bool QuatreDecimales = false;

    // The bound dataset and the name of its field; the box follows the dataset's record and state.
    TZuvDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TZuvDataSet* Value);
    const QString& DataField() const { return FDataField; }
    void SetDataField(const QString& Value);
    // The bound field, null when the dataset is closed or has no such field.
    TField* Field() const;

    // The field's amount (0 without a field or for a null value).
    Monnaie Montant() const;
    double MontantEnUnites() const { return Montant().versDouble(); }
    // What the box paints without the focus: the field's amount formatted, empty when the field's
    // text is empty. Empty while focused or without a field (the raw text is painted then).
    QString TexteAffiche() const;

    // Macro "SAISIR": edit state as needed, then the field's text := the text.
    bool ExecuterActionMacro(const QString& Action, const QString& Texte) override;

protected:
    void keyPressEvent(QKeyEvent* Evenement) override;
    void focusInEvent(QFocusEvent* Evenement) override;
    void focusOutEvent(QFocusEvent* Evenement) override;
    void paintEvent(QPaintEvent* Evenement) override;

private:
    void ChargerChamp();
    bool MettreEnEdition();
    bool EcrireChamp();
    void SignalerErreur(const std::exception& e);

    QPointer<TZuvDataSet> FDataSet;
    QString FDataField;
    bool ALeFocus = false;
    bool FModifie = false;
    bool FEcritureEnCours = false;
};
