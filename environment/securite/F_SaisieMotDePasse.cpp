/*
 * Asks the user for a password through a modal box built in code, or through a replacement
 * function when one is installed. SaisirMotDePasse looks at the replacement first and builds the
 * box only if there is none. The replacement lives in one static slot shared by the whole program,
 * so whoever installs one must put the previous one back.
 */
#include "environment/securite/F_SaisieMotDePasse.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {
// Built at first use, and empty until DefinirSaisieMotDePasse fills it.
TSaisieMotDePasse& saisieInstallee() {
    static TSaisieMotDePasse s;
    return s;
}
} // namespace

TFormSaisieMotDePasse::TFormSaisieMotDePasse(const QString& Titre, const QString& Invite, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("FormSaisieMotDePasse"));
    setWindowTitle(Titre);
    setModal(true);
    auto* disposition = new QVBoxLayout(this);
    LabelInvite = new QLabel(Invite, this);
    LabelInvite->setObjectName(QStringLiteral("LabelInvite"));
    EditMotDePasse = new QLineEdit(this);
    EditMotDePasse->setObjectName(QStringLiteral("EditMotDePasse"));
    EditMotDePasse->setEchoMode(QLineEdit::Password);
    EditMotDePasse->setMaxLength(255);
    LabelInvite->setBuddy(EditMotDePasse);
    auto* boutons = new QDialogButtonBox(this);
    BitBtnOK = boutons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnOK->setDefault(true);
    BitBtnAnnuler = boutons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    BitBtnAnnuler->setObjectName(QStringLiteral("BitBtnAnnuler"));
    connect(boutons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    disposition->addWidget(LabelInvite);
    disposition->addWidget(EditMotDePasse);
    disposition->addWidget(boutons);
    EditMotDePasse->setFocus();
}

QString TFormSaisieMotDePasse::MotDePasse() const {
    return EditMotDePasse->text();
}

// MotDePasse is written only after OK; when the box is cancelled the caller's text stays as it
// was.
bool SaisirMotDePasse(const QString& Titre, const QString& Invite, QString& MotDePasse) {
    if (const TSaisieMotDePasse& s = saisieInstallee())
        return s(Titre, Invite, MotDePasse);
    TFormSaisieMotDePasse fiche(Titre, Invite);
    if (fiche.exec() != QDialog::Accepted)
        return false;
    MotDePasse = fiche.MotDePasse();
    return true;
}

TSaisieMotDePasse DefinirSaisieMotDePasse(TSaisieMotDePasse Saisie) {
    // The former function has to be moved out before the slot is overwritten, otherwise the caller
    // could not restore it.
    TSaisieMotDePasse precedente = std::move(saisieInstallee());
    saisieInstallee() = std::move(Saisie);
    return precedente;
}
