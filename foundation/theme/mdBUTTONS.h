// XP-look button and the image referential: a process-wide registry of button glyphs by caption.
#pragma once
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QPushButton>

class QFontMetrics;

// Glyphs by caption key (lower case). The theme module fills it; empty otherwise.
class TReferentielImage {
public:
    // Loads the picture file or resource (":/...") and adds it under Libelle; nothing when it
    // cannot be read.
    void Ajouter(const QString& Libelle, const QString& NomRessource);
    // Adds the picture under Libelle (an existing entry of that key is kept).
    void Ajouter(const QString& Libelle, const QPixmap& Image);
    // The glyph of a caption: key = caption in lower case without "&" and "."; null when none.
    QPixmap TrouverImage(const QString& Libelle) const;
    void Vider();
    int Nombre() const { return int(images_.size()); }
    static QString Cle(const QString& Libelle);

private:
    QMap<QString, QPixmap> images_;
};

TReferentielImage& ReferentielImageGlobal();

// Where glyph and caption go in a button (the rule of the XP-look buttons).
struct TDispositionBouton {
    QString Texte;  // the caption drawn
    int Espacement; // space between glyph and caption
};
// When glyph + spacing + caption do not fit in the button width minus the spacing, the spacing
// becomes 2 and a caption ending with "..." loses those dots. Largeur: button width; LargeurGlyphe:
// 0 without glyph.
TDispositionBouton DisposerBouton(const QString& Texte, const QFontMetrics& Mesure, int Largeur,
                                  int LargeurGlyphe, int Espacement = 4);
// A glyph drawn in grey: each pixel becomes the average of its red, green and blue (alpha kept).
QImage GlypheGrise(const QImage& Glyphe);

// Push button whose glyph comes from the referential by caption (ImageAuto), else CustomGlyph,
// else its own icon; the caption is fitted by DisposerBouton and the glyph greyed when disabled.
class TXPBitBtn : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(bool ImageAuto READ ImageAuto WRITE SetImageAuto)
public:
    explicit TXPBitBtn(QWidget* AOwner = nullptr);
    bool ImageAuto() const { return imageAuto_; }
    void SetImageAuto(bool v);
    QPixmap CustomGlyph() const { return customGlyph_; }
    void SetCustomGlyph(const QPixmap& Glyphe);
    // The glyph the button shows now (null when none).
    QPixmap GlypheEnCours() const;
    // The caption as drawn at the current width.
    QString TexteDessine() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool imageAuto_ = true;
    QPixmap customGlyph_;
};
