/*
 * Charts are handled in two steps: DisposerGraphique() computes each rectangle, angle and text box
 * into a TDispositionGraphique, then DessinerGraphique() paints that result without placing
 * anything itself. The layout cuts the rectangle down in turn, by the margin, the title and the
 * legend, and divides what remains into equal cells. DisposerSecteurs() fills one cell per pie,
 * and DisposerAxes() fills the last one with all the bar and line series together. Both append to
 * the same layout, and list order becomes painting order. Texts must be measured on the device
 * that paints them, or the boxes would not match the drawn text.
 */
#include "platform/rendu/Graphique.h"

#include <QtCore/QLocale>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr double Marge = 6;
constexpr double MarqueLegende = 10; // side of a legend entry's colour square

QFontMetricsF Mesures(const QFont& Police, const QPaintDevice* Peripherique) {
    return Peripherique ? QFontMetricsF(Police, Peripherique) : QFontMetricsF(Police);
}

// Rang is the place among all series, pies included; the legend and the plot both pass it, which
// keeps their colours matched.
QColor CouleurSerie(const TSerieGraphique& Serie, int Rang) {
    return Serie.Couleur.isValid() ? Serie.Couleur : CouleurPaletteGraphique(Rang);
}

// A text box of that text centred on a point.
TDispositionGraphique::TTexte TexteCentre(const QString& Texte, const QPointF& Centre,
                                          const QFontMetricsF& m) {
    // The 4 extra units leave 2 on each side between the text and the frame drawn around it. A
    // text 20 wide and 12 high centred on (50, 50) gets a 24 x 12 box starting at (38, 44).
    const QSizeF taille(m.horizontalAdvance(Texte) + 4, m.height());
    return {Texte, QRectF(Centre - QPointF(taille.width() / 2, taille.height() / 2), taille)};
}

// The disc and its 3D side together fill the height available. In a 200 x 150 cell without marks
// at 50 percent, the depth is 150 / 10 * 0.5 = 7.5 and the disc 142.5 wide, its top 75 above the
// cell's centre.
void DisposerSecteurs(TDispositionGraphique& d, const TSerieGraphique& s, int Rang, const QRectF& Cellule,
                      int Profondeur3D, const QFontMetricsF& m) {
    // room around the pie for the marks
    const double place = s.Marques ? m.height() + Marge : 0;
    double diametre = std::max(0.0, std::min(Cellule.width(), Cellule.height()) - 2 * place);
    d.ProfondeurSecteurs = diametre / 10 * std::clamp(Profondeur3D, 0, 100) / 100;
    diametre -= d.ProfondeurSecteurs;
    const QRectF cercle(Cellule.center() - QPointF(diametre / 2, (diametre + d.ProfondeurSecteurs) / 2),
                        QSizeF(diametre, diametre));
    double total = 0;
    for (const TPointGraphique& p : s.Points)
        total += std::abs(p.Valeur);
    // Without points, or with nothing but zeros, there is no share to compute: returning here
    // avoids dividing by zero and leaves the pie out.
    if (total <= 0 || diametre <= 0)
        return;
    double cumul = 0;
    // Angles are in sixteenths of a degree, counted anticlockwise from 3 o'clock, so 90 * 16 is 12
    // o'clock and a negative extent turns clockwise. Values 1, 1, 2 end at 0, -1440 and -4320,
    // giving extents of -1440, -1440 and -2880: a full turn of 5760.
    int debut = 90 * 16;
    for (int i = 0; i < s.Points.size(); ++i) {
        cumul += std::abs(s.Points[i].Valeur);
        // turning clockwise from 12 o'clock, ends rounded from the running total so the
        // slices close the circle exactly
        const int fin = 90 * 16 - int(std::lround(cumul / total * 360 * 16));
        TDispositionGraphique::TSecteur sec{Rang, i, cercle, debut, fin - debut, CouleurPaletteGraphique(i)};
        if (s.Marques) {
            // The mark stands on the slice's bisector: a slice from 1440 to 0 has its middle at
            // 720, or 45 degrees. The sine is negated below because y grows downwards.
            const double milieu = (debut + (fin - debut) / 2.0) / 16.0 * M_PI / 180.0;
            const double rayon = diametre / 2 + place / 2 + Marge / 2;
            const QPointF centre =
                cercle.center() + QPointF(std::cos(milieu) * rayon, -std::sin(milieu) * rayon);
            // The mark shows the signed value, although the slice is sized by its absolute value.
            d.Marques.append(TexteCentre(TexteMarqueGraphique(s.Points[i].Valeur), centre, m));
        }
        d.Secteurs.append(sec);
        debut = fin;
    }
}

void DisposerAxes(TDispositionGraphique& d, const TGraphique& g, const QRectF& Cellule,
                  const QFontMetricsF& m) {
    int categories = 0;
    int barres = 0;
    // Starting both at 0 keeps zero on the axis, where the bars have their base: values 3 to 8
    // give 0 to 8, and -5 to -2 give -5 to 0.
    double bas = 0, haut = 0;
    bool marques = false;
    for (const TSerieGraphique& s : g.Series) {
        if (s.Type == TTypeSerieGraphique::Secteurs)
            continue;
        categories = std::max(categories, int(s.Points.size()));
        barres += s.Type == TTypeSerieGraphique::Barres;
        marques = marques || s.Marques;
        for (const TPointGraphique& p : s.Points) {
            bas = std::min(bas, p.Valeur);
            haut = std::max(haut, p.Valeur);
        }
    }
    // Happens when there is no value other than 0; a range of 0 to 1 keeps the scale below from
    // dividing by zero.
    if (haut == bas)
        haut = bas + 1;
    const QString texteBas = TexteMarqueGraphique(bas), texteHaut = TexteMarqueGraphique(haut);
    // The left column is as wide as the longer of the two axis labels.
    const double gauche = std::max(m.horizontalAdvance(texteBas), m.horizontalAdvance(texteHaut)) + Marge;
    const double placeMarques = marques ? m.height() + 2 : 0;
    QRectF axes = Cellule.adjusted(gauche, placeMarques, 0, -(m.height() + Marge));
    const double largeurCategorie = categories > 0 ? axes.width() / categories : axes.width();
    // The depth is at most half a category's width, measured before the area shrinks: 400 wide
    // with 4 categories at 50 percent gives 25. The top and right then give up those 25 to the
    // receding faces, so the category width is computed again afterwards.
    d.Profondeur = std::clamp(g.Profondeur3D, 0, 100) / 100.0 * largeurCategorie * 0.5;
    axes.adjust(0, d.Profondeur, -d.Profondeur, 0);
    if (axes.width() <= 0 || axes.height() <= 0)
        return;
    // Set only once the area is known to have a size: an empty Axes tells the painter to skip the
    // axis lines.
    d.Axes = axes;
    const double categorie = axes.width() / std::max(categories, 1);
    // Maps bas to the bottom edge and haut to the top one. From -5 to 15 over a height of 200,
    // zero lies 50 above the bottom.
    auto y = [&](double v) { return axes.bottom() - (v - bas) / (haut - bas) * axes.height(); };
    d.Graduations.append(
        {texteHaut, QRectF(Cellule.left(), axes.top() - m.height() / 2, gauche - 2, m.height())});
    d.Graduations.append(
        {texteBas, QRectF(Cellule.left(), axes.bottom() - m.height() / 2, gauche - 2, m.height())});
    // A shorter series leaves its missing labels to the next ones: A, B followed by X, Y, Z is
    // labelled A, B, Z. An empty label still wins its place and is skipped when painting.
    for (int c = 0; c < categories; ++c) {
        for (const TSerieGraphique& s : g.Series)
            if (s.Type != TTypeSerieGraphique::Secteurs && c < s.Points.size()) {
                d.Categories.append({s.Points[c].Libelle, QRectF(axes.left() + c * categorie,
                                                                 axes.bottom() + 2, categorie, m.height())});
                break;
            }
    }
    // Bars take 70 percent of the category and the rest separates the groups. With a category of
    // 100 and two bar series, each bar is 35 wide, and they start at 15 and 50.
    const double groupe = categorie * 0.7;
    const double largeurBarre = barres > 0 ? groupe / barres : 0;
    // Counts bar series alone, unlike i, so a line or pie series between two bar series leaves no
    // gap in the group.
    int rangBarre = 0;
    for (int i = 0; i < g.Series.size(); ++i) {
        const TSerieGraphique& s = g.Series[i];
        const QColor couleur = CouleurSerie(s, i);
        if (s.Type == TTypeSerieGraphique::Barres) {
            for (int p = 0; p < s.Points.size(); ++p) {
                const double x =
                    axes.left() + p * categorie + (categorie - groupe) / 2 + rangBarre * largeurBarre;
                // Bars start from the zero line, so a negative one hangs below it; the min and max
                // keep the rectangle's height positive in both cases.
                const double y0 = y(0), y1 = y(s.Points[p].Valeur);
                TDispositionGraphique::TBarre b{
                    i,
                    p,
                    QRectF(QPointF(x, std::min(y0, y1)), QPointF(x + largeurBarre, std::max(y0, y1))),
                    couleur,
                    {},
                    {}};
                if (d.Profondeur > 0) {
                    // The back edge lies to the right and up, hence the negative y. The two faces
                    // share the front rectangle's top and right edges.
                    const QPointF e(d.Profondeur, -d.Profondeur);
                    const QRectF r = b.Rect;
                    b.Dessus = QPolygonF({r.topLeft(), r.topLeft() + e, r.topRight() + e, r.topRight()});
                    b.Cote =
                        QPolygonF({r.topRight(), r.topRight() + e, r.bottomRight() + e, r.bottomRight()});
                }
                // The mark goes beyond the bar's end: under a negative bar, or above a positive
                // one, raised by the depth and shifted by half of it to clear the top face.
                if (s.Marques)
                    d.Marques.append(TexteCentre(TexteMarqueGraphique(s.Points[p].Valeur),
                                                 s.Points[p].Valeur < 0
                                                     ? QPointF(b.Rect.center().x(), y1 + m.height() / 2 + 1)
                                                     : QPointF(b.Rect.center().x() + d.Profondeur / 2,
                                                               y1 - d.Profondeur - m.height() / 2 - 1),
                                                 m));
                d.Barres.append(b);
            }
            ++rangBarre;
        } else if (s.Type == TTypeSerieGraphique::Lignes) {
            TDispositionGraphique::TLigne l{i, {}, couleur};
            for (int p = 0; p < s.Points.size(); ++p) {
                // The half step puts the point in the middle of its category, which is also the
                // middle of the bar group.
                const QPointF pt(axes.left() + (p + 0.5) * categorie, y(s.Points[p].Valeur));
                l.Points.append(pt);
                if (s.Marques)
                    d.Marques.append(TexteCentre(TexteMarqueGraphique(s.Points[p].Valeur),
                                                 pt - QPointF(0, m.height() / 2 + 3), m));
            }
            d.Lignes.append(l);
        }
    }
}

} // namespace

QColor CouleurPaletteGraphique(int Rang) {
    static const QRgb palette[] = {0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF,
                                   0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080};
    constexpr int n = int(std::size(palette));
    // The double modulo accepts negative places too: 12 returns to the first colour and -1 gives
    // the last. fromRgb() ignores the alpha byte, which these constants leave at 0, so the colours
    // are opaque.
    return QColor::fromRgb(palette[((Rang % n) + n) % n]);
}

QString TexteMarqueGraphique(double Valeur) {
    QString t = QLocale(QLocale::French, QLocale::France).toString(Valeur, 'f', 3);
    const QChar virgule = u',';
    // Trailing zeros are cut only after a decimal comma, so the zeros of a whole number are not at
    // risk: 2.5 goes from "2,500" to "2,5", and 100 from "100,000" to "100".
    if (t.contains(virgule)) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(virgule))
            t.chop(1);
    }
    // A tiny negative value such as -0.0001 rounds to zero but keeps its sign, which is dropped
    // here.
    return t == QStringLiteral("-0") ? QStringLiteral("0") : t;
}

TDispositionGraphique DisposerGraphique(const TGraphique& g, const QRectF& Rect,
                                        const QPaintDevice* Peripherique) {
    TDispositionGraphique d;
    const QFontMetricsF m = Mesures(g.Police, Peripherique);
    QRectF reste = Rect.adjusted(Marge, Marge, -Marge, -Marge);
    if (!g.Titre.isEmpty()) {
        const QFontMetricsF mt = Mesures(g.PoliceTitre, Peripherique);
        d.Titre = {g.Titre, QRectF(reste.left(), reste.top(), reste.width(), mt.height())};
        reste.setTop(reste.top() + mt.height() + Marge);
    }
    if (g.Legende && !g.Series.isEmpty()) {
        double largeur = 0;
        for (const TSerieGraphique& s : g.Series)
            largeur = std::max(largeur, m.horizontalAdvance(s.Nom));
        // Three margins go before the square, between it and the name, and after the name. With a
        // widest name of 50 the legend takes 50 + 10 + 18 = 78.
        largeur += MarqueLegende + 3 * Marge;
        const double hauteurLigne = std::max(m.height(), MarqueLegende) + 2;
        // Centres the block on the remaining height: 3 entries of 14 start 21 above the middle.
        // Nothing limits the block, so many series can run past the top and bottom.
        double y = reste.center().y() - g.Series.size() * hauteurLigne / 2;
        const double x = reste.right() - largeur + Marge;
        for (int i = 0; i < g.Series.size(); ++i, y += hauteurLigne) {
            TDispositionGraphique::TEntreeLegende e;
            e.Serie = i;
            e.Couleur = CouleurSerie(g.Series[i], i);
            e.Marque = QRectF(x, y + (hauteurLigne - MarqueLegende) / 2, MarqueLegende, MarqueLegende);
            e.Nom = {g.Series[i].Nom,
                     QRectF(x + MarqueLegende + Marge, y, largeur - MarqueLegende - 2 * Marge, hauteurLigne)};
            d.Legende.append(e);
        }
        reste.setRight(reste.right() - largeur);
    }
    // When the title and legend leave no room, the layout is returned with them alone and no plot.
    d.Trace = reste.width() > 0 && reste.height() > 0 ? reste : QRectF();
    if (d.Trace.isEmpty())
        return d;

    int secteurs = 0;
    bool axes = false;
    for (const TSerieGraphique& s : g.Series) {
        if (s.Type == TTypeSerieGraphique::Secteurs)
            ++secteurs;
        else
            axes = true;
    }
    // The bar and line series count for one cell however many they are. Two pies and three bar
    // series over a width of 300 make 3 cells of 100.
    const int cellules = secteurs + (axes ? 1 : 0);
    if (cellules == 0)
        return d;
    const double largeurCellule = d.Trace.width() / cellules;
    int cellule = 0;
    // Pies take the cells from the left in series order, and the shared cell comes last wherever
    // its series stand in the list. The index passed on is the series' place, not the cell's.
    for (int i = 0; i < g.Series.size(); ++i)
        if (g.Series[i].Type == TTypeSerieGraphique::Secteurs) {
            const QRectF c(d.Trace.left() + cellule++ * largeurCellule, d.Trace.top(), largeurCellule,
                           d.Trace.height());
            DisposerSecteurs(d, g.Series[i], i, c.adjusted(Marge, Marge, -Marge, -Marge), g.Profondeur3D, m);
        }
    if (axes)
        DisposerAxes(
            d, g,
            QRectF(d.Trace.left() + cellule * largeurCellule, d.Trace.top(), largeurCellule, d.Trace.height())
                .adjusted(Marge, Marge, -Marge, -Marge),
            m);
    return d;
}

void DessinerGraphique(QPainter& p, const QRectF& Rect, const TGraphique& g) {
    const TDispositionGraphique d = DisposerGraphique(g, Rect, p.device());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(Rect, g.CouleurPanneau);
    if (!d.Trace.isEmpty())
        p.fillRect(d.Trace, g.CouleurFond);
    // Width 0 makes a cosmetic pen, one pixel wide whatever the painter's scale.
    const QPen noir(Qt::black, 0);

    if (!d.Titre.Texte.isEmpty()) {
        p.setFont(g.PoliceTitre);
        p.setPen(noir);
        p.drawText(d.Titre.Rect, Qt::AlignCenter, d.Titre.Texte);
    }
    p.setFont(g.Police);

    if (!d.Axes.isEmpty()) {
        p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 0));
        p.drawLine(d.Axes.topLeft(), d.Axes.bottomLeft());
        p.drawLine(d.Axes.bottomLeft(), d.Axes.bottomRight());
    }
    for (const TDispositionGraphique::TBarre& b : d.Barres) {
        p.setPen(QPen(b.Couleur.darker(150), 0));
        p.setBrush(b.Couleur);
        p.drawRect(b.Rect);
        if (!b.Dessus.isEmpty()) {
            p.setBrush(b.Couleur.lighter(120));
            p.drawPolygon(b.Dessus);
            p.setBrush(b.Couleur.darker(130));
            p.drawPolygon(b.Cote);
        }
    }
    // All the sides are painted before the first top face; in a single loop, the side of a later
    // slice could cover the face of an earlier one.
    for (const TDispositionGraphique::TSecteur& s : d.Secteurs) {
        if (d.ProfondeurSecteurs > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(s.Couleur.darker(130));
            p.drawPie(s.Cercle.translated(0, d.ProfondeurSecteurs), s.Debut, s.Etendue);
        }
    }
    for (const TDispositionGraphique::TSecteur& s : d.Secteurs) {
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(s.Couleur);
        p.drawPie(s.Cercle, s.Debut, s.Etendue);
    }
    for (const TDispositionGraphique::TLigne& l : d.Lignes) {
        p.setPen(QPen(l.Couleur, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(l.Points);
    }
    p.setPen(noir);
    // Without clipping, a text larger than its rectangle spills over instead of being cut, such as
    // a long label under a narrow category.
    for (const TDispositionGraphique::TTexte& t : d.Graduations)
        p.drawText(t.Rect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip, t.Texte);
    for (const TDispositionGraphique::TTexte& t : d.Categories)
        if (!t.Texte.isEmpty())
            p.drawText(t.Rect, Qt::AlignCenter | Qt::TextDontClip, t.Texte);
    // Marks come after the bars, slices and lines, and their filled box keeps the text readable
    // over them.
    for (const TDispositionGraphique::TTexte& t : d.Marques) {
        p.setBrush(QColor(0xFF, 0xFF, 0xE1));
        p.drawRect(t.Rect);
        p.drawText(t.Rect, Qt::AlignCenter | Qt::TextDontClip, t.Texte);
    }
    for (const TDispositionGraphique::TEntreeLegende& e : d.Legende) {
        p.setPen(noir);
        p.setBrush(e.Couleur);
        p.drawRect(e.Marque);
        p.drawText(e.Nom.Rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, e.Nom.Texte);
    }
    p.restore();
}
