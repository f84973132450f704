// Error-list window: the lines that a batch collected, shown at the end in a resizable list that
// can be printed, with an optional "continue" choice.
#pragma once
#include <QtWidgets/QDialog>

class QListWidget;
class QPushButton;
struct TTexteAImprimer;

class TFormErreurs : public QDialog {
    Q_OBJECT
public:
    explicit TFormErreurs(QWidget* Owner = nullptr);

    QListWidget* ListBoxErreurs;
    QPushButton* BitBtnFermer;
    QPushButton* BitBtnImprimer;
    QPushButton* BitBtnContinuer;

    // Whether "&Continuer" shows; the close button then reads "A&nnuler".
    bool BoutonContinuer() const { return boutonContinuer_; }
    void SetBoutonContinuer(bool Valeur);

    // Outside macro mode: shows the window modally and returns true when it was closed with
    // "&Continuer". In macro mode: shows it a second, copies its lines to the macro report and
    // returns true when the list is empty.
    bool AfficherFeuille();

    // Lines of the list.
    QStringList Lignes() const;
    void AjouterLigne(const QString& Ligne);
    // Adds lines at the end of the list, in their order, in one insertion.
    void AjouterLignes(const QStringList& Lignes);

public Q_SLOTS:
    void BitBtnImprimerClick();

protected:
    // Prints the non-empty list (plain text-list report).
    virtual void ImprimerListe(const TTexteAImprimer& Texte);

private:
    bool boutonContinuer_ = false;
};
