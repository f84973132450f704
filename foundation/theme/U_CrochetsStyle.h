// Colour rules of styled controls (edits, memos, list views, static texts, forms) and the cell
// drawing of the database windows' grids. The rules are pure functions; InstallerCrochetFiches
// applies them through palettes to every widget shown while a style is active.
#pragma once
#include "foundation/theme/U_StylesTheme.h"
#include <QtWidgets/QStyledItemDelegate>
#include <functional>

class QWidget;

struct TCouleursCrochet {
    TCouleur Fond;
    TCouleur Texte;
    bool operator==(const TCouleursCrochet&) const = default;
};

// A control colour that is a system colour resolving to something other than black.
bool EstControleCouleurSysteme(TCouleur Couleur);

// Edit boxes. Systeme: the control keeps the default colours. The amount boxes ("TDBEditMonnaie",
// "TDBEditMonnaieCalc") keep their font colour.
TCouleursCrochet CouleursCrochetEdit(const TStyleTheme& Style, bool Systeme, TCouleur Couleur,
                                     TCouleur CouleurPolice, bool Active,
                                     const QString& NomClasse = QString());
TCouleursCrochet CouleursCrochetMemo(const TStyleTheme& Style, bool Systeme, TCouleur Couleur,
                                     TCouleur CouleurPolice, bool Active);
// List views: the text is made readable on the background (ObtenirCouleurTexteAuto).
TCouleursCrochet CouleursCrochetListView(const TStyleTheme& Style, bool Systeme, TCouleur Couleur,
                                         TCouleur CouleurPolice, bool Active);
// Static texts: amounts keep blue/red in the theme's amount colours, other text made readable.
TCouleursCrochet CouleursCrochetStaticText(const TStyleTheme& Style, TCouleur Couleur, TCouleur CouleurPolice,
                                           bool Transparent);

// Applies the rule of its class to one widget (nothing without an active theme).
void AppliquerCrochetsStyle(QWidget* Controle);
// A window without icon gets the application's logo (active theme only).
void AppliquerCrochetFiche(QWidget* Fiche);
// From now on, every widget shown gets its rule and every window the form rule.
void InstallerCrochetFiches();

// Where a cell's text starts: 3 pixels from the left (left alignment), right edge - width - 3
// (right alignment) or centred; 2 pixels from the top. DroiteAGauche swaps left and right.
QPoint PositionTexteCellule(const QRect& Cellule, int LargeurTexte, Qt::Alignment Alignement,
                            bool DroiteAGauche);

enum TEtatGrille { egConsultation, egModification, egInsertion };

// Cell drawing of the database grids: the indicator column (model column 0 when
// ColonneIndicateur), highlighted cells, the theme's colours and the 3-pixel text margins.
class TDelegueGrilleBDD : public QStyledItemDelegate {
public:
    explicit TDelegueGrilleBDD(QObject* Parent = nullptr) : QStyledItemDelegate(Parent) {}
    bool ColonneIndicateur = true;
    // State of the grid's dataset (consultation when not set).
    std::function<TEtatGrille()> Etat;
    // The row last drawn as current.
    int LigneSelectionnee() const { return ligneSelectionnee_; }

    void paint(QPainter* Peintre, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override;

private:
    void dessinerIndicateur(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const;
    mutable int ligneSelectionnee_ = -1;
};
