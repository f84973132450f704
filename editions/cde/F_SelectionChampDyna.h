// "Sélection d'un champ dynamique": the dialog in which the user picks the dynamic field that a
// note gets at its cursor. Child objects carry the form's component names ("StringGridChampDyna",
// "BitBtnOK", "BitBtnAnnuler", "AttenteChargement").
#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QDialog>

class QPushButton;
class QTableWidget;
class TAttente;

// A field's code and label.
struct TEnregCodeLibelle {
    QString Code;
    QString Libelle;
};

class TFormSelectionChampDyna : public QDialog {
    Q_OBJECT
public:
    explicit TFormSelectionChampDyna(QWidget* Parent = nullptr);
    ~TFormSelectionChampDyna() override;

    // Lines made of a code, a semicolon and a label.
    QStringList LstChamp;
    // The selected row; both texts empty when no row is selected.
    TEnregCodeLibelle EnregCodeLibelle() const;

    // Fills the grid from LstChamp in the wait window, then shows the dialog modally; true when
    // it closes with OK.
    bool AfficherFeuille();
    // Fills the grid from LstChamp: one row per line, cut at its first ";".
    void RemplirGrille();

    QTableWidget* Grille() const { return grille_; }
    QPushButton* BoutonOK() const { return ok_; }
    TAttente* Attente() const { return attente_; }

private:
    QTableWidget* grille_;
    QPushButton* ok_;
    QPushButton* annuler_;
    TAttente* attente_;
};
