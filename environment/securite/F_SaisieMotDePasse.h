// The password input box: a title, a prompt and a password edit (at most 255 characters), OK and
// Cancel. The typed text is never shown nor traced.
#pragma once
#include <QtCore/QString>
#include <QtWidgets/QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class TFormSaisieMotDePasse : public QDialog {
    Q_OBJECT
public:
    TFormSaisieMotDePasse(const QString& Titre, const QString& Invite, QWidget* parent = nullptr);

    QString MotDePasse() const;

    QLabel* LabelInvite;
    QLineEdit* EditMotDePasse;
    QPushButton* BitBtnOK;
    QPushButton* BitBtnAnnuler;
};

// Asks for a password in the box; false when cancelled.
bool SaisirMotDePasse(const QString& Titre, const QString& Invite, QString& MotDePasse);

// Replaces the box (tests, unattended runs); an empty function restores it. Returns the previous one.
using TSaisieMotDePasse =
    std::function<bool(const QString& Titre, const QString& Invite, QString& MotDePasse)>;
TSaisieMotDePasse DefinirSaisieMotDePasse(TSaisieMotDePasse Saisie);
