// "Détail connexions": the workstations and users present in the firm's commons (table
// UTILISATEUR of DB_C_COMMUN), with the application and the connection time of each. Opened by
// the database upgrade when a common base is in use elsewhere (ModeMajBase): it then names the
// base and the programs everybody must leave, and lists only the users of that base.
#pragma once
#include "data/fenetres/U_FicheBDD.h"

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class TZuvQuery;
class TModeleDetailsConnexions;

class TFormAProposDetailsConnexions : public TFicheBDD {
    Q_OBJECT
public:
    explicit TFormAProposDetailsConnexions(QWidget* Owner = nullptr);
    ~TFormAProposDetailsConnexions() override;

    bool ModeMajBase = false;
    QString NomBase;
    // Load-balancing mode, read at show time (default: the commons' flag).
    std::function<bool()> LireModeLoadBalancing;

    // Texts of the window, built from the mode and the base.
    static QString ProgrammesAQuitter(const QString& NomBase);
    QString FiltreRequete() const;
    QString TexteRequete(int Colonne) const;

    // "&Rafraichir": the query refreshed in place, the count recomputed.
    void Rafraichir();
    // A click on the title of a column: the marker moves to it and the rows are sorted by it.
    void TitreClick(int Colonne);
    // Titles of the grid's columns, in order.
    QStringList Titres() const;
    int ColonneTriee() const { return colonneTriee_; }

    QFrame* PanelHaut = nullptr;
    QLabel* LabelMaj1 = nullptr;
    QLabel* LabelMaj2 = nullptr;
    QLabel* LabelMaj3 = nullptr;
    TDBGrid* DBGridDetailsConnexions = nullptr;
    QLabel* StaticTextNbrUtilisateurs = nullptr;
    QLabel* LabelGestionLB = nullptr;
    QPushButton* BitBtnRafraichir = nullptr;
    QPushButton* BitBtnFermer = nullptr;
    TZuvQuery* QueryUTILISATEUR = nullptr;
    bool GestionLB = false;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void Ouvrir(int Colonne);
    void MettreAJourNombre();
    void CalculerChamps();
    int colonneTriee_ = 0;
    TModeleDetailsConnexions* modele_ = nullptr;
};

// Installs the window as the upgrade's connection details (shown modally in ModeMajBase);
// ModeLoadBalancing reads the commons' load-balancing flag for every window made after.
void EnregistrerFenetreDetailsConnexions(std::function<bool()> ModeLoadBalancing);
