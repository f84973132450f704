// Pieces shared by the start-up windows that choose the firm and log the collaborator in: the
// caption with the program's version, the last choices kept in the registry and the items
// "CODE name" of their lists.
#pragma once
#include <QtCore/QString>

class QBoxLayout;
class QComboBox;
class QDialog;
class QPushButton;
class QWidget;

// Name, caption, fixed dialog border and modality of a start-up window.
void PreparerFenetreConnexion(QDialog* Fenetre, const QString& Nom, const QString& Titre);
// "&OK" (default button) and "A&nnuler", named BitBtnOk and BitBtnAnnuler, on a row added at the
// end of Disposition.
void AjouterBoutonsOkAnnuler(QDialog* Fenetre, QBoxLayout* Disposition, QPushButton*& Ok,
                             QPushButton*& Annuler);

// Brings the window (and the application) to the front.
void AmenerAuPremierPlan(QWidget* Fenetre);
// "<name> version a.b.c.d" when the running module has a display name and a version whose numbers
// do not add up to 0; otherwise the caption is left as it is.
void AppliquerTitreVersion(QWidget* Fenetre);

// Last choices, HKCU "Software\TILGO-DREMU\Global\Autres": "CabCode" (firm), "ColCode" (collaborator).
QString LireDernierChoix(const QString& Nom);
void EcrireDernierChoix(const QString& Nom, const QString& Valeur);

// The first word of a list item ("CODE name" gives "CODE"), trimmed.
QString CodeDeLItem(const QString& Item);
// Selects the first item whose first word equals Code (upper case on both sides), else the first
// item; nothing for an empty list.
void SelectionnerParCodeDeLItem(QComboBox* Liste, const QString& Code);
