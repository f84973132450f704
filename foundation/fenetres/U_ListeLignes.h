// Size hints of a list of text lines that do not shape every line. A list view lays its items out
// from each item's size hint, and the standard delegate shapes an item's whole text to give it:
// with hundreds of thousands of lines that shaping is nearly all the cost of showing the list.
// Yet in a list of one-line texts only two things of those hints reach the screen: the height of
// each line and the widest line's width (the width of every item's rectangle and the horizontal
// scroll range); the first line's width sets the horizontal scroll step.
//
// TDelegueListeLignes gives the same hints as the standard delegate from a few shaped lines:
// - "plain" lines (one line of text, the item holding nothing but that text, every character a
//   left-to-right letter, digit, blank or sign that the list's font has itself, none that joins,
//   combines or controls) all have the same height; a plain line is never wider than the sum of
//   its characters' advances (kept per character) and the overhang of its last one: shaping only
//   takes width away (kerning, ligatures). So the plain lines are shaped from the widest sum down,
//   one of each shape (digits set aside: lines that differ only by their numbers shape alike),
//   until the next sum falls below the widest shaped line: no line left can be wider. One pass
//   over the lines keeps those whose sum comes near the widest sum (kerning takes less than a
//   tenth of a line); the others are looked at again only when shaping took more than that. At
//   most GroupesMesures lines are shaped so (texts made of kerned pairs alone could ask for more);
// - every other line (a tab, a line break, a character of another script or of a fallback font,
//   an empty text, an item with an icon, a font, a check box or a size of its own) and the first
//   line are shaped as the standard delegate shapes them.
// A plain line that was not shaped is given the height of the plain lines and the widest shaped
// plain line's width. When shaped plain lines turn out not to have one height (a style that sizes
// items otherwise), or the font spaces its letters, every line is shaped as before. The hints are
// computed again after any change of the list's lines, font or style; a view that wraps its text
// gets the standard delegate's hints.
#pragma once
#include <QtCore/QHash>
#include <QtGui/QFont>
#include <QtWidgets/QStyledItemDelegate>
#include <vector>

class QFontMetricsF;
class QListWidget;

class TDelegueListeLignes : public QStyledItemDelegate {
public:
    // Installed on Liste, whose lines it watches.
    explicit TDelegueListeLignes(QListWidget* Liste);

    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

    // Lines shaped by the last computation of the hints (for the tests and the measures).
    int LignesMesurees() const { return mesurees_; }

    // The most plain lines shaped to find the widest.
    static constexpr int GroupesMesures = 256;

protected:
    bool eventFilter(QObject* Objet, QEvent* Evenement) override;

private:
    struct TMetriqueCaractere {
        float avance;  // -2: not yet known; -1: not a plain character
        float surplus; // how far its drawing passes its advance, as a line's last character
    };
    void invalider() { valide_ = false; }
    void calculer(const QStyleOptionViewItem& Option) const;
    // The bound of a plain text's shaped width: its characters' advances (trailing blanks take no
    // room) and its last character's overhang; negative when the text is not plain.
    qreal largeurMajorante(const QString& Texte, const QFontMetricsF& Metriques) const;
    QSize mesurer(const QStyleOptionViewItem& Option, int Ligne) const;

    QListWidget* liste_;
    mutable bool valide_ = false;
    mutable bool toutMesurer_ = false; // the plain lines' hints could not be shared
    mutable QFont police_;
    mutable const QStyle* style_ = nullptr;
    mutable QHash<int, QSize> tailles_; // the shaped lines' hints, by row
    mutable QSize tailleSimple_;        // a plain line's hint
    mutable int mesurees_ = 0;
    // The characters below U+2100 in policeMetriques_.
    mutable std::vector<TMetriqueCaractere> caracteres_;
    mutable QFont policeMetriques_;
};
