// Grid cell drawing with the theme's colours, sort markers of grid titles, amounts in static
// texts, tab-order navigation, tree-node images, bringing a window to the foreground and placing
// a window on the monitor of the active window.
#pragma once
#include "foundation/monnaie/U_UtilsDiversFormat.h"
#include "foundation/theme/U_StylesTheme.h"
#include <QtCore/QRect>
#include <QtCore/QString>

class QFocusEvent;
class QPainter;
class QProgressBar;
class QWidget;
class QLabel;
class QTableView;
class QTreeWidgetItem;

// The platform's default-monitor choice of a form.
enum TDefaultMonitor { dmDesktop, dmPrimary, dmMainForm, dmActiveForm };

struct TFormMultiEcrans {
    bool Valorise = false;
    TDefaultMonitor DefaultMonitor = dmActiveForm;
    int Left = 0;
    int Height = 0;
    int Top = 0;
    int Width = 0;
};

// Fills Rect with the painter's brush and draws Texte clipped to it (Alignement: 0 left at 2
// pixels, 1 right at 2 pixels, 2 centred, falling back to the left when too wide). The colour is
// the theme's selection text colour on a highlighted cell (unless ForcerCouleur), otherwise a
// colour readable on the brush. Afterwards the pen is the theme's normal grid text colour.
void DessinerTexteCellule(QPainter& Canevas, const QRect& Rect, const QString& Texte, bool Gras,
                          int Alignement, TCouleur Couleur, bool ForcerCouleur);
// For a non-empty numeric text (settings' decimal separator): fills Rect; unless the value is 0
// and not AfficherZero, draws FormaterValeur(Texte, TypeChamp) right-aligned at Decalage pixels
// from the right edge and from the top, in the selection colour or the theme's amount colours.
void DessinerMontantCellule(QPainter& Canevas, const QRect& Rect, const QString& Texte, bool AfficherZero,
                            TTypeChamp TypeChamp, int Decalage);
// The label shows the amount (tcMonnetaire, or tcMonnetaireSansZero without AfficherZero) in the
// theme's positive colour from 0 up, negative colour below.
void AfficherMontantStatique(QLabel* Texte, bool AfficherZero, Monnaie Montant);

// The sort marker of a title: ">" at its end ascending (0), "<" descending (1), else -1; Titre
// receives the caption without the marker, trimmed.
int MarqueurTriTitre(const QString& Legende, QString& Titre);
// When the title of column Index ends with ">" or "<", draws it without that character and with
// its marker (DessinerTitreTriColonne); otherwise draws nothing. Canevas paints the grid's
// horizontal header.
void MarquerTriColonne(QPainter& Canevas, QTableView* Grille, int Index, bool SansMarge);
// Draws the title cell of column Index: nothing when Texte is not blank and the cell is narrower
// than its width + 18 (+ 4 without SansMarge); otherwise the fixed-cell ground, the bold title and
// the marker ImageTri of ListeImagesTri (none for -1); with Relief, a raised frame.
void DessinerTitreTriColonne(QPainter& Canevas, QTableView* Grille, int Index, int ImageTri,
                             const QString& Texte, bool Relief, bool SansMarge);

// The next (Avant) or previous control of the form's tab order after its focus widget, wrapping
// around, skipping controls that are disabled, hidden or that do not stop on Tab; that control
// receives the focus. Without a focus widget the search starts at the first (last) control.
QWidget* ObtenirControleSuivant(QWidget* Fiche, bool Avant);

// Item data roles of a node's image index and selected image index.
constexpr int RoleImageNoeud = 0x0100 + 71;
constexpr int RoleImageSelectionNoeud = 0x0100 + 72;
// Sets the node's image and selected image (the index in its tree's "Images" icon list, a
// property QList<QIcon> when the tree has one); repaints the tree when asked.
void AffecterImageNoeud(QTreeWidgetItem* Noeud, int Image, bool Rafraichir);

// Shows the form (restored when minimised), raises it and activates it.
void MettreAuPremierPlan(QWidget* Fiche);

// The task bar's height from a screen's geometry and its available geometry: -1 without a bar,
// 30 for a vertical bar (as high as the screen) or a zero-height one, otherwise the difference.
int HauteurBarreTaches(const QRect& Ecran, const QRect& Disponible);
// The same for the primary screen.
int HauteurBarreTaches();
// Puts the form on the monitor of the active window (else the primary one): its left, top and
// width become the monitor's, its height the monitor's minus the task bar. Infos receives the
// values; without a form Infos.Valorise is false.
void PositionnerSurEcranActif(QWidget* Fiche, TFormMultiEcrans& Infos);

// A focus leave of the user's own: neither another window activated nor a popup opened.
bool SortieFocusReelle(const QFocusEvent* e);
// A progress bar of the parent, with its component name.
QProgressBar* NouvelleBarreProgression(QWidget* Parent, const QString& Nom);
