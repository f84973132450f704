/*
 * Lays out a rich text document with the platform's text measurement and draws, from a given line
 * on, the lines that fit a rectangle; the result is the number of the first line left over, or -1
 * at the end of the text. DessinerLignesRTF walks the blocks, Composition cuts each into lines of
 * placed pieces, and Dessiner paints them. Lines are numbered from 0 across the whole document, so
 * a number keeps its meaning only while the text, width and measurement stay the same. When lines
 * remain, the block reached is kept per document and thread for the next call.
 */
#include "platform/rendu/DessinRTF.h"
#include "platform/CodecRTF.h"
#include "platform/rendu/Dessin.h"
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFragment>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Formats hold lengths in points: a margin of 36 becomes 48 pixels.
constexpr double PixelsParPoint = PixelsParPouceEcran / 72.0;
constexpr int TabulationDefaut = PixelsParPouceEcran / 2;

// A piece of a line: text in one format.
struct Morceau {
    QString texte;
    QTextCharFormat format;
    QFont police;
    // Counted from the line's own indent; Dessiner adds the indent and the zone's left edge.
    int x = 0, largeur = 0;
};

struct Ligne {
    std::vector<Morceau> morceaux;
    // A height of 0 means that nothing has been placed yet. The width is the one used for
    // alignment, without the spaces that end the last piece.
    int hauteur = 0, largeur = 0, decalage = 0; // decalage: the left indent of this line
    // Set on the paragraph's first line and last line respectively, 0 on the others.
    int espaceAvant = 0, espaceApres = 0;
};

// Cuts a paragraph's visible text into lines that fit the width.
class Composition {
public:
    Composition(const QTextBlock& bloc, int largeurZone) : m_bloc(bloc), m_format(bloc.blockFormat()) {
        const int gauche = qRound(m_format.leftMargin() * PixelsParPoint);
        const int droite = qRound(m_format.rightMargin() * PixelsParPoint);
        const int retrait = qRound(m_format.textIndent() * PixelsParPoint);
        // A negative first-line indent gives a hanging paragraph: in a zone of 400 with a left
        // margin of 48 and an indent of -24, the first line starts at 24 and is 376 wide, the next
        // start at 48 and are 352 wide.
        m_largeurPremiere = std::max(1, largeurZone - gauche - droite - retrait);
        m_largeurSuivantes = std::max(1, largeurZone - gauche - droite);
        m_decalagePremiere = std::max(0, gauche + retrait);
        m_decalageSuivantes = std::max(0, gauche);
    }

    // Can be called only once per object, as the lines are moved out at the end. The line opened
    // first makes an empty paragraph count as one line.
    std::vector<Ligne> Lignes() {
        NouvelleLigne();
        for (auto it = m_bloc.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            if (!fragment.isValid() || f.isImageFormat() || f.property(ProprieteTexteMasque).toBool())
                continue;
            const QFont police = f.font();
            const QString texte = fragment.text();
            qsizetype debut = 0;
            // Goes one step past the last character, so that the word ending the fragment is
            // placed too.
            for (qsizetype i = 0; i <= texte.size(); ++i) {
                const bool fin = i == texte.size();
                const QChar c = fin ? QChar() : texte[i];
                if (fin || c == u' ' || c == u'\t' || c == QChar(0x2028)) {
                    // a word with the space after it
                    Mot(texte.mid(debut, i - debut + (!fin && c == u' ' ? 1 : 0)), f, police);
                    if (c == u'\t')
                        Tabulation(police);
                    else if (c == QChar(0x2028))
                        NouvelleLigne();
                    debut = i + 1;
                }
            }
        }
        // NouvelleLigne closes the line before the one it opens, so the last one has to be closed
        // here.
        Terminer();
        if (!m_lignes.empty()) {
            m_lignes.front().espaceAvant = qRound(m_format.topMargin() * PixelsParPoint);
            m_lignes.back().espaceApres = qRound(m_format.bottomMargin() * PixelsParPoint);
        }
        return std::move(m_lignes);
    }

private:
    // The first line's width holds as long as it is the only line.
    int Largeur() const { return m_lignes.size() == 1 ? m_largeurPremiere : m_largeurSuivantes; }

    void Mot(const QString& mot, const QTextCharFormat& f, const QFont& police) {
        if (mot.isEmpty())
            return;
        const TMesureTexte& mesure = MesureTexte();
        const QString sansEspace = mot.endsWith(u' ') ? mot.chopped(1) : mot;
        // Measured without its space, so that a word does not move down for the space alone: at 60
        // in a line of 100, a word of 40, or 44 with its space, stays. At the line's start no
        // break is made, as it would leave an empty line.
        if (m_x > 0 && m_x + mesure.LargeurTexte(police, sansEspace) > Largeur())
            NouvelleLigne();
        QString reste = mot;
        while (!reste.isEmpty()) {
            const int largeur = mesure.LargeurTexte(police, reste);
            // The rest goes in whole when it fits, when only spaces are left, or when it fits once
            // its spaces are ignored.
            if (m_x + largeur <= Largeur() || reste.trimmed().isEmpty() ||
                m_x + mesure.LargeurTexte(police, reste.trimmed()) <= Largeur()) {
                Ajouter(reste, f, police, largeur);
                return;
            }
            // a word longer than the line: as many characters as fit, at least one
            qsizetype n = 1;
            // Starting from one character shortens the rest at each pass, so the loop ends even in
            // a zone narrower than a character.
            while (n < reste.size() && m_x + mesure.LargeurTexte(police, reste.left(n + 1)) <= Largeur())
                ++n;
            Ajouter(reste.left(n), f, police, mesure.LargeurTexte(police, reste.left(n)));
            reste = reste.mid(n);
            NouvelleLigne();
        }
    }

    void Tabulation(const QFont& police) {
        int arret = 0;
        // Takes the first stop past the position in the list's order, and so relies on ascending
        // stops.
        for (const QTextOption::Tab& t : m_format.tabPositions()) {
            const int x = qRound(t.position * PixelsParPoint);
            if (x > m_x) {
                arret = x;
                break;
            }
        }
        // Next multiple of 48 strictly past the position: 50 and 48 both lead to 96.
        if (arret == 0)
            arret = (m_x / TabulationDefaut + 1) * TabulationDefaut;
        if (arret > Largeur()) {
            NouvelleLigne();
            return;
        }
        // A line holding only a tab gets its height from the tab's font.
        m_lignes.back().hauteur = std::max(m_lignes.back().hauteur, MesureTexte().HauteurTexte(police));
        m_x = arret;
        // The width reaches the stop at once, so that a tab ending the line still counts in
        // Terminer.
        m_lignes.back().largeur = m_x;
    }

    void Ajouter(const QString& texte, const QTextCharFormat& f, const QFont& police, int largeur) {
        Ligne& l = m_lignes.back();
        l.morceaux.push_back({texte, f, police, m_x, largeur});
        l.hauteur = std::max(l.hauteur, MesureTexte().HauteurTexte(police));
        m_x += largeur;
    }

    void NouvelleLigne() {
        Terminer();
        Ligne l;
        l.decalage = m_lignes.empty() ? m_decalagePremiere : m_decalageSuivantes;
        m_lignes.push_back(l);
        m_x = 0;
    }

    // The last line's height and width once it is full.
    void Terminer() {
        if (m_lignes.empty())
            return;
        Ligne& l = m_lignes.back();
        // A line with nothing in it takes the height of the block's own font.
        if (l.hauteur == 0)
            l.hauteur = MesureTexte().HauteurTexte(m_bloc.charFormat().font());
        // A last piece starting before the recorded width is followed by a tab, whose stop must
        // remain the width: in "ab" then a tab, 0 is below 48 and 48 stays. With text after the
        // tab, that text starts at 48 and the width is worked out from it.
        if (!l.morceaux.empty() && l.morceaux.back().x >= l.largeur) {
            // the spaces that end a line take no room
            const Morceau& m = l.morceaux.back();
            QString visible = m.texte;
            while (visible.endsWith(u' '))
                visible.chop(1);
            l.largeur =
                m.x + (visible.size() == m.texte.size() ? m.largeur
                                                        : MesureTexte().LargeurTexte(m.police, visible));
        }
        switch (m_format.lineHeightType()) {
        case QTextBlockFormat::FixedHeight:
            l.hauteur = std::max(1, qRound(m_format.lineHeight() * PixelsParPoint));
            break;
        case QTextBlockFormat::MinimumHeight:
            l.hauteur = std::max(l.hauteur, qRound(m_format.lineHeight() * PixelsParPoint));
            break;
        case QTextBlockFormat::ProportionalHeight:
            // Multiplies the height it finds, so a line must be closed only once: 20 at 150 %
            // gives 30, and a second pass would give 45.
            l.hauteur = std::max(1, qRound(l.hauteur * m_format.lineHeight() / 100));
            break;
        default:
            break;
        }
    }

    const QTextBlock m_bloc;
    const QTextBlockFormat m_format;
    int m_largeurPremiere, m_largeurSuivantes, m_decalagePremiere, m_decalageSuivantes;
    std::vector<Ligne> m_lignes;
    int m_x = 0;
};

void Dessiner(QPainter& p, const Ligne& l, const QTextBlockFormat& format, const QRect& zone, int y) {
    // In a zone of 400 without right margin, an indent of 48 and a width of 200 leave 152: right
    // alignment shifts by 152, centring by 76. A negative rest shifts nothing, and justified text
    // is drawn from the left.
    const int libre = zone.width() - qRound(format.rightMargin() * PixelsParPoint) - l.decalage - l.largeur;
    int x = zone.left() + l.decalage;
    const Qt::Alignment a = format.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignRight)
        x += std::max(0, libre);
    else if (a & Qt::AlignHCenter)
        x += std::max(0, libre / 2);
    for (const Morceau& m : l.morceaux) {
        // The whole line's height, so that backgrounds join up and pieces of different sizes share
        // the line's bottom.
        const QRect r(x + m.x, y, m.largeur, l.hauteur);
        if (m.format.background().style() != Qt::NoBrush)
            p.fillRect(r, m.format.background());
        p.setFont(m.police);
        p.setPen(m.format.foreground().style() != Qt::NoBrush ? m.format.foreground().color()
                                                              : QColor(Qt::black));
        p.drawText(r, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine | Qt::TextDontClip, m.texte);
    }
}

// Where the last drawing of a document stopped: the block holding the next line to draw, the
// index of its first line and its lines. A text printed page by page goes on from there instead
// of laying out every block again from the start. Any change of the document forgets it.
struct Reprise {
    // Becomes null when the document is destroyed, so a new document at the same address is not
    // taken for it.
    QPointer<const QTextDocument> doc;
    std::unique_ptr<QObject> ecoute; // its connections go with it
    const TMesureTexte* mesure = nullptr;
    int largeur = 0;
    QFont police; // the document's default font: it fills in the fonts of its formats
    // True only between a drawing that left lines over and the next drawing or change of the
    // document.
    bool valide = false;
    QTextBlock bloc;
    int indiceBloc = 0;
    std::vector<Ligne> lignes;
};

// A few documents at a time: a sheet prints its comments one page of each after the other.
constexpr std::size_t ReprisesMax = 8;
// Held by pointer because the entries move inside the vector, while the connection and the caller
// keep the address of the Reprise itself.
thread_local std::vector<std::unique_ptr<Reprise>> t_reprises;

Reprise& RepriseDe(const QTextDocument& doc) {
    std::erase_if(t_reprises, [](const std::unique_ptr<Reprise>& r) { return r->doc.isNull(); });
    for (auto it = t_reprises.begin(); it != t_reprises.end(); ++it)
        if ((*it)->doc == &doc) {
            std::rotate(t_reprises.begin(), it, it + 1); // the most recent first
            return *t_reprises.front();
        }
    // Drops the document used longest ago. It loses only time: its next drawing lays the blocks
    // out from the start.
    if (t_reprises.size() >= ReprisesMax)
        t_reprises.pop_back();
    auto r = std::make_unique<Reprise>();
    r->doc = &doc;
    r->ecoute = std::make_unique<QObject>();
    Reprise* brut = r.get();
    // Called directly, so the kept lines are already marked stale when the edit returns.
    QObject::connect(
        &doc, &QTextDocument::contentsChanged, r->ecoute.get(), [brut] { brut->valide = false; },
        Qt::DirectConnection);
    t_reprises.insert(t_reprises.begin(), std::move(r));
    return *brut;
}

} // namespace

int DessinerLignesRTF(QPainter& Peintre, const QTextDocument& Doc, int Premiere, const QRect& Zone) {
    Peintre.save();
    Peintre.setClipRect(Zone, Qt::IntersectClip);
    Reprise& reprise = RepriseDe(Doc);
    const TMesureTexte* mesure = &MesureTexte();
    QTextBlock bloc = Doc.begin();
    int indice = 0; // index of the block's first line
    std::vector<Ligne> lignes;
    // The kept block serves only under the same measurement, width and default font, and when the
    // requested line is not before it; going back to an earlier page starts again from the first
    // block.
    if (reprise.valide && reprise.mesure == mesure && reprise.largeur == Zone.width() &&
        reprise.police == Doc.defaultFont() && reprise.indiceBloc <= Premiere && reprise.bloc.isValid()) {
        bloc = reprise.bloc;
        indice = reprise.indiceBloc;
        lignes = std::move(reprise.lignes);
    } else if (bloc.isValid()) {
        lignes = Composition(bloc, Zone.width()).Lignes();
    }
    // Its lines may just have been moved out, so the entry stays unusable until it is filled again
    // below.
    reprise.valide = false;
    int y = Zone.top();
    bool dessinee = false;
    int suivante = -1;
    for (; bloc.isValid(); bloc = bloc.next()) {
        if (indice + int(lignes.size()) > Premiere) {
            for (std::size_t k = std::size_t(std::max(0, Premiere - indice)); k < lignes.size(); ++k) {
                const Ligne& l = lignes[k];
                // The space before a paragraph is dropped at the top of the zone.
                const int avant = dessinee ? l.espaceAvant : 0;
                // The first line is drawn even when too tall, so that successive calls move
                // forward. QRect's bottom is the last row inside, hence the + 1: in a zone of rows
                // 0 to 99, a line may end at 100.
                if (dessinee && y + avant + l.hauteur > Zone.bottom() + 1) {
                    suivante = indice + int(k);
                    break;
                }
                y += avant;
                Dessiner(Peintre, l, bloc.blockFormat(), Zone, y);
                y += l.hauteur + l.espaceApres;
                dessinee = true;
            }
        }
        // Leaves before the index and the lines pass to the next block, as they are kept below
        // with this one.
        if (suivante >= 0)
            break;
        indice += int(lignes.size());
        const QTextBlock apres = bloc.next();
        lignes = apres.isValid() ? Composition(apres, Zone.width()).Lignes() : std::vector<Ligne>();
    }
    if (suivante >= 0) {
        reprise.valide = true;
        reprise.mesure = mesure;
        reprise.largeur = Zone.width();
        reprise.police = Doc.defaultFont();
        reprise.bloc = bloc;
        reprise.indiceBloc = indice;
        reprise.lignes = std::move(lignes);
    }
    Peintre.restore();
    return suivante;
}
