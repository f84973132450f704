// The bookmark dialogs of the formatted-text editor (the manager and the add dialog) and its
// integer value dialog (column width, line height).
#pragma once
#include <QtCore/QString>
#include <QtWidgets/QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

// "Ajout d'un signet": the name typed in upper case, a blank typed becomes "_", only digits,
// letters A to Z, "_" and backspace are taken, at most 68 characters; "&OK" only with a name.
class TFormRTFAjoutSignet : public QDialog {
    Q_OBJECT
public:
    explicit TFormRTFAjoutSignet(QWidget* Parent = nullptr);
    // The proposed name, cleaned as typed names are and trimmed.
    void SetNom(const QString& Nom);
    // The trimmed edit.
    QString Nom() const;
    QLineEdit* EditNom() const { return editNom_; }
    QPushButton* BoutonOK() const { return ok_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QLineEdit* editNom_;
    QPushButton* ok_;
};

// "Largeur de colonne": an integer edit under the caller's label; only digits and backspace are
// taken as typed characters; OK on a text that is not an integer warns "La valeur saisie est
// incorrecte!" and keeps the dialog open.
class TFormRTFSelectionValeur : public QDialog {
    Q_OBJECT
public:
    explicit TFormRTFSelectionValeur(QWidget* Parent = nullptr);
    void SetLibelle(const QString& Libelle);
    void SetValeur(int Valeur);
    // The edit's integer, 0 when it is not one.
    int Valeur() const;
    QLineEdit* EditValeur() const { return edit_; }
    QPushButton* BoutonOK() const { return ok_; }
    void accept() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QLabel* libelle_;
    QLineEdit* edit_;
    QPushButton* ok_;
};

// "Gestion des signets": the text's bookmarks, the display switch, add, delete and go to.
class TFormRTFGestionSignet : public QDialog {
    Q_OBJECT
public:
    TFormRTFGestionSignet(QTextEdit* RichText, bool AfficherSignets, QWidget* Parent = nullptr);
    bool AfficherSignets() const;
    QListWidget* Liste() const { return liste_; }
    QCheckBox* CaseAfficher() const { return afficher_; }
    QPushButton* BoutonAjouter() const { return ajouter_; }
    QPushButton* BoutonSupprimer() const { return supprimer_; }
    QPushButton* BoutonAller() const { return aller_; }

    // The commands of the buttons.
    void Ajouter();
    void Supprimer();
    void AllerAuSignetSelectionne();
    // Reloads the list and selects the entry at Index (the last one when the list is shorter).
    void Recharger(int Index);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void AppliquerAffichage();
    QTextEdit* richText_;
    QListWidget* liste_;
    QCheckBox* afficher_;
    QPushButton *ajouter_, *supprimer_, *aller_, *fermer_;
};
