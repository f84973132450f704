// Pieces shared by the start-up windows that choose the firm and log the collaborator in: the
// caption with the program's version, the last choices kept in the registry, the items "CODE name"
// of their lists, and the password checks of the security unit reached through hooks.
#pragma once
#include <QtCore/QString>
#include <functional>

class QBoxLayout;
class QComboBox;
class QDialog;
class QPushButton;
class QWidget;

// Name, caption, fixed dialog border and modality of a start-up window.
void PreparerFenetreConnexion(QDialog* Fenetre, const QString& Nom, const QString& Titre);
// "&OK" (default button) and "A&nnuler", named BitBtnOk and BitBtnAnnuler, on a row added at the
// end of Disposition.
void AjouterBoutonsOkAnnuler(QDialog* Fenetre, QBoxLayout* Disposition, QPushButton*& Ok, QPushButton*& Annuler);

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

// Password checks of the collaborator, installed by the security unit. Until then the local check
// refuses and the central one is not reachable (EConnexionYav).
struct TCrochetsConnexionCabinet {
    // The password of a collaborator of the commons (COLLABORATEUR.COL_MDP).
    std::function<bool(const QString& CodeCollaborateur, const QString& MotDePasse)> VerifierMotDePasseCollaborateur;
    // The collaborator through the central client; raises EConnexionYav when it cannot be reached.
    std::function<bool(const QString& CodeCollaborateur, const QString& MotDePasse, const QString& CodeCabinet)>
        AuthentifierCollaborateurViaYav;
};
TCrochetsConnexionCabinet& CrochetsConnexionCabinet();
bool VerifierMotDePasseCollaborateurLocal(const QString& CodeCollaborateur, const QString& MotDePasse);
bool AuthentifierCollaborateurCentral(const QString& CodeCollaborateur, const QString& MotDePasse,
                                      const QString& CodeCabinet);
