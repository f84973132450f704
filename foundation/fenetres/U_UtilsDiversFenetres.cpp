/*
 * Paints grid cells and sorted column titles, and holds helpers for amounts in labels, focus
 * order, tree icons and window placement. The cell painters take their state from the painter: its
 * brush is the cell's background and also tells whether the cell is selected, so callers set it
 * first. After drawing they put the pen back to the theme's normal grid text colour. For titles,
 * MarquerTriColonne splits the sort mark from the model's header text and DessinerTitreTriColonne
 * paints the result through DessinerTexteCellule.
 */
#include "foundation/fenetres/U_UtilsDiversFenetres.h"
#include "foundation/noyau/U_UtilsDiversImages.h"
#include "foundation/theme/U_ZuvUtilsTheme.h"
#include "platform/Formats.h"
#include <QtGui/QFocusEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTreeWidget>

namespace {

// Selection is read from the brush alone: a background equal to clHighlight counts as selected,
// whatever the view's own selection says.
bool EstCelluleSelectionnee(const QPainter& Canevas) {
    return Canevas.brush().color() == CouleurEnQColor(clHighlight);
}

// Back to the theme's normal grid text colour once a cell is drawn.
void RetablirCouleurTexte(QPainter& Canevas) {
    Canevas.setPen(CouleurEnQColor(ZuvUtilsTheme::ObtenirCouleurTexteGrille(atcNormal, clWindowText)));
}

// Rect does the cutting, within any clip already set; TextDontClip keeps Zone from cutting as
// well, so Zone only places the text. Save and restore keep the clip from reaching the next cell.
void DessinerTexteDecoupe(QPainter& Canevas, const QRect& Rect, const QRect& Zone, int Drapeaux,
                          const QString& Texte) {
    Canevas.save();
    Canevas.setClipRect(Rect, Qt::IntersectClip);
    Canevas.drawText(Zone, Drapeaux | Qt::TextSingleLine | Qt::TextDontClip, Texte);
    Canevas.restore();
}

double ValeurTexteNumerique(const QString& Texte, bool& Ok) {
    QString t = Texte.trimmed();
    // Thousand separators must go first. With "." for thousands and "," for decimals, "1.234,56"
    // becomes "1234,56", then "1234.56"; the other order would delete the new decimal point too.
    t.remove(FormatSettings().ThousandSeparator);
    t.replace(FormatSettings().DecimalSeparator, u'.');
    return t.toDouble(&Ok);
}

} // namespace

// Alignement is 1 for right, 2 for centre, anything else for left. The font set here stays on the
// painter after the call; only the pen is put back.
void DessinerTexteCellule(QPainter& Canevas, const QRect& Rect, const QString& Texte, bool Gras,
                          int Alignement, TCouleur Couleur, bool ForcerCouleur) {
    Canevas.fillRect(Rect, Canevas.brush());
    QFont police = Canevas.font();
    police.setBold(Gras);
    Canevas.setFont(police);
    TCouleur couleurTexte;
    // ForcerCouleur keeps a selected cell out of the selection colours; its text colour is then
    // worked out from the brush, as for an ordinary cell.
    if (EstCelluleSelectionnee(Canevas) && !ForcerCouleur)
        couleurTexte = ZuvUtilsTheme::ObtenirCouleurTexteGrille(atcSelection, Couleur);
    else
        couleurTexte = ZuvUtilsTheme::ObtenirCouleurTexteAuto(
            QColorEnCouleur(Canevas.brush().color()),
            ZuvUtilsTheme::ObtenirCouleurTexteGrille(atcNormal, Couleur));
    Canevas.setPen(CouleurEnQColor(couleurTexte));
    const QFontMetrics fm(police);
    const int largeur = fm.horizontalAdvance(Texte);
    int x = Rect.left() + 2;
    // QRect::right() is the last pixel inside, hence the + 1. In a cell from 0, 100 wide, a text
    // of 40 starts at 58 when right-aligned and at 30 when centred. A centred text wider than the
    // cell falls back to the left margin, so its beginning stays readable.
    if (Alignement == 1)
        x = Rect.right() + 1 - 2 - largeur;
    else if (Alignement == 2 && largeur <= Rect.width())
        x = Rect.left() + (Rect.width() - largeur) / 2;
    DessinerTexteDecoupe(Canevas, Rect, QRect(x, Rect.top() + 2, largeur + 1, fm.height()),
                         Qt::AlignLeft | Qt::AlignTop, Texte);
    RetablirCouleurTexte(Canevas);
}

void DessinerMontantCellule(QPainter& Canevas, const QRect& Rect, const QString& Texte, bool AfficherZero,
                            TTypeChamp TypeChamp, int Decalage) {
    // An empty text leaves the cell wholly untouched, background included, whereas a hidden zero
    // still gets its background filled.
    if (Texte.isEmpty())
        return;
    Canevas.fillRect(Rect, Canevas.brush());
    bool ok = false;
    // A text that cannot be converted yields 0, so it is drawn only with AfficherZero.
    const double valeur = ValeurTexteNumerique(Texte, ok);
    if (valeur != 0 || AfficherZero) {
        TCouleur couleur;
        if (EstCelluleSelectionnee(Canevas))
            couleur = ZuvUtilsTheme::ObtenirCouleurTexteGrille(atcSelection, clHighlightText);
        else
            couleur = valeur < 0 ? ZuvUtilsTheme::ObtenirCouleurMontantNegatif()
                                 : ZuvUtilsTheme::ObtenirCouleurMontantPositif();
        Canevas.setPen(CouleurEnQColor(couleur));
        const QString affiche = FormaterValeur(Texte, TypeChamp);
        const QFontMetrics fm(Canevas.font());
        const int largeur = fm.horizontalAdvance(affiche);
        // Decalage is both the right margin and the top offset.
        DessinerTexteDecoupe(
            Canevas, Rect,
            QRect(Rect.right() + 1 - Decalage - largeur, Rect.top() + Decalage, largeur + 1, fm.height()),
            Qt::AlignLeft | Qt::AlignTop, affiche);
    }
    RetablirCouleurTexte(Canevas);
}

// Zero takes the positive colour; without AfficherZero it is the format, not a test here, that
// deals with it.
void AfficherMontantStatique(QLabel* Texte, bool AfficherZero, Monnaie Montant) {
    if (!Texte)
        return;
    const double valeur = Montant.versDouble();
    Texte->setText(FormaterNombre(AfficherZero ? tcMonnetaire : tcMonnetaireSansZero, valeur));
    QPalette p = Texte->palette();
    p.setColor(QPalette::WindowText,
               CouleurEnQColor(valeur >= 0 ? ZuvUtilsTheme::ObtenirCouleurMontantPositif()
                                           : ZuvUtilsTheme::ObtenirCouleurMontantNegatif()));
    Texte->setPalette(p);
}

// The return value is an index into ListeImagesTri: "Montant >" gives 0 and the title "Montant",
// "<" gives 1, and no mark gives -1 with the caption unchanged. The mark must be the very last
// character.
int MarqueurTriTitre(const QString& Legende, QString& Titre) {
    Titre = Legende;
    if (Legende.endsWith(u'>') || Legende.endsWith(u'<')) {
        Titre = Legende.chopped(1).trimmed();
        return Legende.endsWith(u'>') ? 0 : 1;
    }
    return -1;
}

void MarquerTriColonne(QPainter& Canevas, QTableView* Grille, int Index, bool SansMarge) {
    if (!Grille || !Grille->model())
        return;
    QString titre;
    const int image = MarqueurTriTitre(
        Grille->model()->headerData(Index, Qt::Horizontal, Qt::DisplayRole).toString(), titre);
    if (image >= 0)
        DessinerTitreTriColonne(Canevas, Grille, Index, image, titre, true, SansMarge);
}

void DessinerTitreTriColonne(QPainter& Canevas, QTableView* Grille, int Index, int ImageTri,
                             const QString& Texte, bool Relief, bool SansMarge) {
    if (!Grille || !Grille->model())
        return;
    QHeaderView* entete = Grille->horizontalHeader();
    // The position is relative to the header's viewport and follows horizontal scrolling, so the
    // painter must use those coordinates.
    const QRect cellule(entete->sectionViewportPosition(Index), 0, entete->sectionSize(Index),
                        entete->height());
    QFont police = entete->font();
    police.setBold(true);
    const QFontMetrics fm(police);
    const int largeurTexte = fm.horizontalAdvance(Texte);
    // A title of 50 pixels needs a section of 72, or 68 with SansMarge; in a narrower one nothing
    // is painted. A blank title skips the test.
    if (!Texte.trimmed().isEmpty() && cellule.width() < largeurTexte + 18 + (SansMarge ? 0 : 4))
        return;
    const QPalette palette = entete->palette();
    Canevas.save();
    Canevas.setFont(police);
    // DessinerTexteCellule fills with this brush and derives the text colour from it, so it must
    // be set before that call.
    Canevas.setBrush(CouleurEnQColor(ZuvUtilsTheme::ObtenirCouleurFondCellule(
        atcFixe, QColorEnCouleur(palette.color(QPalette::Button)), attDefaut)));
    const Qt::Alignment alignementTitre =
        Qt::Alignment(Grille->model()->headerData(Index, Qt::Horizontal, Qt::TextAlignmentRole).toInt()) &
        Qt::AlignHorizontal_Mask;
    const int alignement = (alignementTitre & Qt::AlignRight)     ? 1
                           : (alignementTitre & Qt::AlignHCenter) ? 2
                                                                  : 0;
    DessinerTexteCellule(Canevas, cellule, Texte, true, alignement,
                         QColorEnCouleur(palette.color(QPalette::ButtonText)), false);
    const QList<QPixmap>& images = ListeImagesTri();
    if (ImageTri >= 0 && ImageTri < images.size()) {
        const QPixmap& marqueur = images[ImageTri];
        int x;
        if (alignement == 1)
            x = cellule.right() + 1 - marqueur.width() - 2;
        else if (alignement == 2)
            x = cellule.left() + (cellule.width() + largeurTexte) / 2 + 4;
        else
            x = cellule.left() + 2 + largeurTexte + 4;
        Canevas.drawPixmap(x, cellule.top() + (cellule.height() - marqueur.height()) / 2, marqueur);
    }
    if (Relief) {
        const QRect r = cellule.adjusted(0, 0, -1, -1);
        Canevas.setPen(Qt::white);
        Canevas.drawLine(r.topLeft(), r.topRight());
        Canevas.drawLine(r.topLeft(), r.bottomLeft());
        // The darker lines come last and so take the two corners they share with the white ones.
        Canevas.setPen(CouleurEnQColor(10070188));
        Canevas.drawLine(r.topRight(), r.bottomRight());
        Canevas.drawLine(r.bottomLeft(), r.bottomRight());
    }
    Canevas.restore();
}

QWidget* ObtenirControleSuivant(QWidget* Fiche, bool Avant) {
    if (!Fiche)
        return nullptr;
    QList<QWidget*> chaine;
    // Qt's focus chain is a ring through the whole window, so the walk stops on returning to Fiche
    // and keeps only its descendants.
    for (QWidget* w = Fiche->nextInFocusChain(); w && w != Fiche; w = w->nextInFocusChain())
        if (Fiche->isAncestorOf(w))
            chaine.append(w);
    const int n = int(chaine.size());
    if (n == 0)
        return nullptr;
    const int actif = int(chaine.indexOf(Fiche->focusWidget()));
    // When no control of the chain has the focus, the search starts just outside it: the first
    // step lands on index 0 going forward, on n - 1 going back.
    const int depart = actif >= 0 ? actif : (Avant ? -1 : n);
    for (int k = 1; k <= n; ++k) {
        // The second modulo brings negatives back into range: from 0 backwards with n = 5, -1
        // becomes 4. The last step returns to the active control itself, which is the result if no
        // other qualifies.
        const int i = ((Avant ? depart + k : depart - k) % n + n) % n;
        QWidget* w = chaine[i];
        // isVisibleTo also accepts controls of a form not shown yet. A control with a focus proxy
        // is passed over, as setFocus would send the focus elsewhere.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(Fiche) &&
            !w->focusProxy()) {
            w->setFocus(Avant ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return w;
        }
    }
    return nullptr;
}

void AffecterImageNoeud(QTreeWidgetItem* Noeud, int Image, bool Rafraichir) {
    if (!Noeud)
        return;
    // The numbers are stored even for a node outside a tree, which gets no icon then.
    Noeud->setData(0, RoleImageNoeud, Image);
    Noeud->setData(0, RoleImageSelectionNoeud, Image);
    QTreeWidget* arbre = Noeud->treeWidget();
    if (arbre) {
        const QList<QIcon> images = arbre->property("Images").value<QList<QIcon>>();
        // An index outside the list clears the previous icon.
        Noeud->setIcon(0, Image >= 0 && Image < images.size() ? images[Image] : QIcon());
        if (Rafraichir)
            arbre->viewport()->update();
    }
}

void MettreAuPremierPlan(QWidget* Fiche) {
    if (!Fiche)
        return;
    // A minimised window can still count as visible, so this state is tested first.
    if (Fiche->isMinimized())
        Fiche->showNormal();
    else if (!Fiche->isVisible())
        Fiche->show();
    Fiche->raise();
    Fiche->activateWindow();
}

int HauteurBarreTaches(const QRect& Ecran, const QRect& Disponible) {
    if (Ecran == Disponible)
        return -1;
    const int hauteur = Ecran.height() - Disponible.height();
    // A bar at the side changes the available width but not the height: the difference is 0 and 30
    // is returned. With 1080 against 1040 the result is 40.
    if (hauteur <= 0 || hauteur >= Ecran.height())
        return 30;
    return hauteur;
}

int HauteurBarreTaches() {
    const QScreen* ecran = QGuiApplication::primaryScreen();
    return ecran ? HauteurBarreTaches(ecran->geometry(), ecran->availableGeometry()) : -1;
}

void PositionnerSurEcranActif(QWidget* Fiche, TFormMultiEcrans& Infos) {
    // Reset first, so that an early exit leaves Valorise at its default.
    Infos = TFormMultiEcrans();
    if (!Fiche)
        return;
    QScreen* ecran = nullptr;
    TDefaultMonitor choix = dmPrimary;
    // Fiche's own window is not a reference for the choice; the primary screen then serves.
    if (QWidget* active = QApplication::activeWindow(); active && active != Fiche->window()) {
        ecran = active->screen();
        choix = dmActiveForm;
    }
    if (!ecran) {
        ecran = QGuiApplication::primaryScreen();
        choix = dmPrimary;
    }
    if (!ecran)
        return;
    const QRect g = ecran->geometry();
    const int barre = HauteurBarreTaches(g, ecran->availableGeometry());
    // Without a task bar the whole height is used.
    const QRect cible(g.left(), g.top(), g.width(), g.height() - qMax(0, barre));
    Fiche->setGeometry(cible);
    Infos.Valorise = true;
    Infos.DefaultMonitor = choix;
    Infos.Left = cible.left();
    Infos.Height = cible.height();
    Infos.Top = cible.top();
    Infos.Width = cible.width();
}

// Switching windows or opening a popup takes the focus only for a while, so neither counts as
// leaving the control.
bool SortieFocusReelle(const QFocusEvent* e) {
    return e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
}

QProgressBar* NouvelleBarreProgression(QWidget* Parent, const QString& Nom) {
    auto* barre = new QProgressBar(Parent);
    barre->setObjectName(Nom);
    return barre;
}
