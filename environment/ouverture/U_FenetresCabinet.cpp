/*
 * Gives the start-up dialogs a common frame, button row and caption, and keeps their last choices
 * in the registry under one fixed key. The list functions build on each other: an item's first
 * word is its code, and a given code is compared with those words to choose the selected item.
 */
#include "environment/ouverture/U_FenetresCabinet.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "foundation/fichiers/U_Registre.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

namespace {
const QString kCleAutres = QStringLiteral("Software\\TILGO-DREMU\\Global\\Autres");
}

void PreparerFenetreConnexion(QDialog* Fenetre, const QString& Nom, const QString& Titre) {
    Fenetre->setObjectName(Nom);
    Fenetre->setWindowTitle(Titre);
    // Replaces the whole set of flags, so a hint not listed here is dropped. Qt hides a visible
    // window when its flags change, so this belongs before the dialog is shown.
    Fenetre->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint);
    Fenetre->setModal(true);
}

void AjouterBoutonsOkAnnuler(QDialog* Fenetre, QBoxLayout* Disposition, QPushButton*& Ok,
                             QPushButton*& Annuler) {
    Ok = new QPushButton(QStringLiteral("&OK"), Fenetre);
    Ok->setObjectName(QStringLiteral("BitBtnOk"));
    Ok->setDefault(true);
    Annuler = new QPushButton(QStringLiteral("A&nnuler"), Fenetre);
    Annuler->setObjectName(QStringLiteral("BitBtnAnnuler"));
    // The row has no parent until addLayout hands it to Disposition, while Fenetre already owns
    // both buttons. Connecting their signals is left to the caller.
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(Ok);
    boutons->addWidget(Annuler);
    Disposition->addLayout(boutons);
}

void AmenerAuPremierPlan(QWidget* Fenetre) {
    QWidget* w = Fenetre->window();
    w->raise();
    w->activateWindow();
}

void AppliquerTitreVersion(QWidget* Fenetre) {
    const QString nom = NomApplication();
    int majeure = 0, mineure = 0, edition = 0, construction = 0;
    VersionFichier(QString(), majeure, mineure, edition, construction);
    if (!nom.isEmpty() && majeure + mineure + edition + construction != 0)
        Fenetre->setWindowTitle(QStringLiteral("%1 version %2.%3.%4.%5")
                                    .arg(nom)
                                    .arg(majeure)
                                    .arg(mineure)
                                    .arg(edition)
                                    .arg(construction));
}

QString LireDernierChoix(const QString& Nom) {
    return LireRegistreIni(HKEY_CURRENT_USER, kCleAutres, Nom);
}

void EcrireDernierChoix(const QString& Nom, const QString& Valeur) {
    EcrireRegistreIni(HKEY_CURRENT_USER, kCleAutres, Nom, Valeur);
}

QString CodeDeLItem(const QString& Item) {
    const QString t = Item.trimmed();
    // Only a space ends the code: "AB12 North" gives position 4 and "AB12". Without a space
    // indexOf returns -1 and the whole trimmed text is the code.
    const qsizetype blanc = t.indexOf(u' ');
    return (blanc < 0 ? t : t.left(blanc)).trimmed();
}

void SelectionnerParCodeDeLItem(QComboBox* Liste, const QString& Code) {
    if (Liste->count() == 0)
        return;
    // Index 0 serves both an empty Code and a code found nowhere; the break below keeps the first
    // of several equal codes.
    int index = 0;
    if (!Code.isEmpty()) {
        const QString cherche = Code.toUpper();
        for (int i = 0; i < Liste->count(); ++i)
            if (CodeDeLItem(Liste->itemText(i)).toUpper() == cherche) {
                index = i;
                break;
            }
    }
    Liste->setCurrentIndex(index);
}
