/*
 * Draws push buttons whose picture can be found from their caption, and provides the shared store
 * of those pictures. At each paint TXPBitBtn picks a glyph, has DisposerBouton fit the caption to
 * the width and passes both to the style. Because the lookup is repeated each time, a new caption
 * or store entry takes effect at the next repaint.
 */
#include "foundation/theme/mdBUTTONS.h"
#include <QtGui/QFontMetrics>
#include <QtGui/QIcon>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QStylePainter>

void TReferentielImage::Ajouter(const QString& Libelle, const QString& NomRessource) {
    QPixmap image(NomRessource);
    if (!image.isNull())
        Ajouter(Libelle, image);
}

// The first image stored for a label stays; later ones are ignored. Only case is normalised here,
// whereas lookups also drop "&" and ".", so labels should be registered without those characters.
void TReferentielImage::Ajouter(const QString& Libelle, const QPixmap& Image) {
    const QString cle = Libelle.toLower();
    if (!images_.contains(cle))
        images_.insert(cle, Image);
}

// "&Ouvrir..." and "Ouvrir" both give "ouvrir".
QString TReferentielImage::Cle(const QString& Libelle) {
    QString cle = Libelle.toLower();
    cle.remove(u'&');
    cle.remove(u'.');
    return cle;
}

QPixmap TReferentielImage::TrouverImage(const QString& Libelle) const {
    return images_.value(Cle(Libelle));
}

void TReferentielImage::Vider() {
    images_.clear();
}

TReferentielImage& ReferentielImageGlobal() {
    static TReferentielImage referentiel;
    return referentiel;
}

TDispositionBouton DisposerBouton(const QString& Texte, const QFontMetrics& Mesure, int Largeur,
                                  int LargeurGlyphe, int Espacement) {
    QString affiche = Texte;
    // "&" marks the shortcut and takes no width, so it is left out of the measurement but kept in
    // the returned text.
    affiche.remove(u'&');
    const int largeurTexte = Mesure.horizontalAdvance(affiche);
    const int besoin = LargeurGlyphe > 0 && !Texte.isEmpty() ? LargeurGlyphe + Espacement + largeurTexte
                                                             : LargeurGlyphe + largeurTexte;
    // With a glyph of 16, a spacing of 4 and a text of 60 the need is 80: a width of 84 fits,
    // while at 83 the second value falls to 2 and a final "..." is cut.
    if (besoin <= Largeur - Espacement)
        return {Texte, Espacement};
    TDispositionBouton d{Texte, 2};
    if (d.Texte.endsWith(QStringLiteral("...")))
        d.Texte.chop(3);
    return d;
}

QImage GlypheGrise(const QImage& Glyphe) {
    // This format stores colours not multiplied by alpha, so the mean is taken on the true
    // channels and transparency is kept: (200, 100, 30) gives 110.
    QImage gris = Glyphe.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < gris.height(); ++y) {
        auto* ligne = reinterpret_cast<QRgb*>(gris.scanLine(y));
        for (int x = 0; x < gris.width(); ++x) {
            const QRgb p = ligne[x];
            const int m = (qRed(p) + qGreen(p) + qBlue(p)) / 3;
            ligne[x] = qRgba(m, m, m, qAlpha(p));
        }
    }
    return gris;
}

TXPBitBtn::TXPBitBtn(QWidget* AOwner) : QPushButton(AOwner) {}

void TXPBitBtn::SetImageAuto(bool v) {
    imageAuto_ = v;
    update();
}

void TXPBitBtn::SetCustomGlyph(const QPixmap& Glyphe) {
    customGlyph_ = Glyphe;
    update();
}

QPixmap TXPBitBtn::GlypheEnCours() const {
    // The caption's image comes first, then the custom glyph, then the button's ordinary icon. A
    // failed lookup falls through to the next source.
    if (imageAuto_) {
        const QPixmap p = ReferentielImageGlobal().TrouverImage(text());
        if (!p.isNull())
            return p;
    }
    if (!customGlyph_.isNull())
        return customGlyph_;
    return icon().isNull() ? QPixmap() : icon().pixmap(iconSize());
}

QString TXPBitBtn::TexteDessine() const {
    const QPixmap g = GlypheEnCours();
    return DisposerBouton(text(), fontMetrics(), width(), g.isNull() ? 0 : g.width()).Texte;
}

void TXPBitBtn::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const QPixmap g = GlypheEnCours();
    if (!g.isNull()) {
        QIcon icone;
        icone.addPixmap(g, QIcon::Normal);
        // An explicit grey image for the disabled state keeps the style from generating its own.
        icone.addPixmap(QPixmap::fromImage(GlypheGrise(g.toImage())), QIcon::Disabled);
        opt.icon = icone;
        opt.iconSize = g.size();
    }
    // The same computation as in TexteDessine; the two must stay alike for that method to report
    // what is painted.
    opt.text = DisposerBouton(text(), fontMetrics(), width(), g.isNull() ? 0 : g.width()).Texte;
    p.drawControl(QStyle::CE_PushButton, opt);
}
