// The chart painter of the sheets: bar, pie and line series with a title, a colour and value
// marks, a legend by series, a 3D depth in percent, back and panel colours. It draws into any
// QPainter rectangle (screen, printer, picture, image), from any thread, without a widget.
//
// Layout: the panel colour fills the rectangle; the title stands centred at the top; the legend
// (one entry per series: its colour and name) stands on the right; the rest is the plot area,
// filled with the back colour. Each pie series gets a cell of its own and the bar and line series
// share one more cell, side by side. In the shared cell the categories are the points' places (a
// series' n-th point in the n-th category, labelled by the first series that has it); the value
// axis runs from the lowest value (or 0) to the highest (or 0); bars of the bar series stand side
// by side in each category, lines join the category centres. A pie starts at 12 o'clock and turns
// clockwise, each slice in the palette's colour of its point, its size the share of the point's
// absolute value. The 3D depth is that percentage (0 to 100) of a category's width for bars, of
// a tenth of the pie's diameter for pies; 0 draws flat.
#pragma once
#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPolygonF>

class QPainter;
class QPaintDevice;

enum class TTypeSerieGraphique { Barres, Secteurs, Lignes };

struct TPointGraphique {
    QString Libelle;
    double Valeur = 0;
};

struct TSerieGraphique {
    QString Nom;
    TTypeSerieGraphique Type = TTypeSerieGraphique::Barres;
    QColor Couleur;       // invalid: the palette's colour of the series' place
    bool Marques = false; // value marks shown
    QList<TPointGraphique> Points;
};

struct TGraphique {
    QString Titre;
    QFont PoliceTitre;
    QFont Police; // legend, marks and axis labels
    QList<TSerieGraphique> Series;
    bool Legende = true;
    int Profondeur3D = 0; // percent, 0 flat
    QColor CouleurFond = Qt::white;
    QColor CouleurPanneau = Qt::white;
};

// The palette's colour of a place (series or pie slice), cycling.
QColor CouleurPaletteGraphique(int Rang);
// The text of a value mark: up to three decimals, grouped digits, French separators.
QString TexteMarqueGraphique(double Valeur);

// Where everything goes, in the painter's coordinates.
struct TDispositionGraphique {
    struct TBarre {
        int Serie = 0, Point = 0;
        QRectF Rect;
        QColor Couleur;
        QPolygonF Dessus, Cote; // 3D faces, empty when flat
    };
    struct TSecteur {
        int Serie = 0, Point = 0;
        QRectF Cercle;
        int Debut = 0, Etendue = 0; // sixteenths of a degree, as QPainter::drawPie
        QColor Couleur;
    };
    struct TLigne {
        int Serie = 0;
        QPolygonF Points;
        QColor Couleur;
    };
    struct TTexte {
        QString Texte;
        QRectF Rect;
    };
    struct TEntreeLegende {
        int Serie = 0;
        QRectF Marque;
        QColor Couleur;
        TTexte Nom;
    };
    TTexte Titre;
    QRectF Trace;          // plot area (back colour)
    QRectF Axes;           // the shared cell's axes area, empty without bar or line series
    double Profondeur = 0; // 3D offset in pixels of the bars
    double ProfondeurSecteurs = 0;
    QList<TBarre> Barres;
    QList<TSecteur> Secteurs;
    QList<TLigne> Lignes;
    QList<TTexte> Marques;
    QList<TTexte> Categories;  // labels under the categories
    QList<TTexte> Graduations; // the value axis' lowest and highest values
    QList<TEntreeLegende> Legende;
};

// The layout of the chart in Rect, texts measured with the fonts on that device (null: screen).
TDispositionGraphique DisposerGraphique(const TGraphique& Graphique, const QRectF& Rect,
                                        const QPaintDevice* Peripherique = nullptr);
// Draws the chart into Rect; the painter's state is restored afterwards.
void DessinerGraphique(QPainter& Painter, const QRectF& Rect, const TGraphique& Graphique);
