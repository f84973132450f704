// The RTF writer: what EcrireRTF emits is what LireRTF reads back.
#include "platform/CodePages.h"
#include "platform/CodecRTF.h"
#include "platform/MesuresRTF.h"
#include <QtCore/QBuffer>
#include <QtCore/QList>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFragment>
#include <QtGui/QTextList>
#include <QtGui/QTextTable>
#include <algorithm>
#include <vector>

namespace {

// Works on one UTF-16 unit at a time, so a character beyond U+FFFF is handled as two separate
// surrogates. The backslash and the braces are RTF syntax and would open a control word or a group
// if written bare.
void EcrireTexte(QByteArray& sortie, const QString& texte) {
    for (const QChar c : texte) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            sortie += '\\';
            sortie += char(u);
        } else if (u == '\t') {
            sortie += "\\tab ";
        } else if (u == 0x2028 || u == '\n') {
            sortie += "\\line ";
        } else if (u == 0x00A0) {
            sortie += "\\~";
        } else if (u >= 0x20 && u < 0x7F) {
            sortie += char(u);
        } else if (u < 0x20 || u == 0xFFFC) {
            continue; // control characters and object placeholders carry no text
        } else {
            const QByteArray ansi = UnicodeVersAnsi(QStringView(&c, 1));
            // "?" is taken as the sign that the code page has no such character. A real question
            // mark cannot be confused with it, being written by the printable ASCII case above.
            if (ansi != "?") {
                sortie += "\\'" + ansi.toHex();
            } else {
                sortie += "\\u" + QByteArray::number(u > 32767 ? int(u) - 65536 : int(u)) + '?';
            }
        }
    }
}

QByteArray NombreRTF(double valeur) {
    return QByteArray::number(qRound(valeur));
}

class Redacteur {
public:
    explicit Redacteur(const QTextDocument& doc) : m_doc(doc) {
        IndicePolice(QTextCharFormat()); // the default font is font 0
    }

    // The body is built first because writing it fills the font and colour tables, which must
    // stand ahead of it in the output. m_corps is appended to and never cleared, so an object
    // serves for one call only.
    QByteArray Ecrire() {
        Contenu(m_doc.rootFrame()->begin(), false, false);
        // Ends the bookmarks that the last fragment left open, so that every start written has its
        // end.
        FermerSignets({});
        QByteArray sortie = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
        for (qsizetype i = 0; i < m_polices.size(); ++i) {
            QString nom = m_polices[i];
            // A semicolon ends an entry of the font table, so one inside a name would cut it
            // short.
            nom.remove(u';');
            sortie += "{\\f" + QByteArray::number(i) + "\\fnil ";
            EcrireTexte(sortie, nom);
            sortie += ";}";
        }
        // The lone semicolon is entry 0, the automatic colour. The collected colours therefore
        // start at 1, which is the numbering IndiceCouleur returns.
        sortie += "}\n{\\colortbl;";
        for (const QColor& c : std::as_const(m_couleurs))
            sortie += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) +
                      "\\blue" + QByteArray::number(c.blue()) + ';';
        sortie += "}\n" + m_corps + "}";
        return sortie;
    }

private:
    // The blocks and tables of a frame or a cell. In a cell, a table is written as paragraphs of
    // the cell (a row cannot hold another), and the cell's last paragraph ends with the cell.
    void Contenu(QTextFrame::iterator it, bool dansTable, bool finitCellule) {
        std::vector<QTextBlock> blocs; // written one step behind, to know which one is last
        // Writes the pending blocks and tells whether the cell was closed, which takes both the
        // final flush and at least one block to carry the \cell mark.
        const auto ecrireEnAttente = [&](bool dernier) {
            // The loop variable must stay a reference: the last block is recognised by its address
            // in the vector.
            for (const QTextBlock& b : blocs)
                Bloc(b, dansTable, dernier && &b == &blocs.back());
            const bool cellule = dernier && !blocs.empty();
            blocs.clear();
            return cellule;
        };
        for (; !it.atEnd(); ++it) {
            if (const QTextFrame* sous = it.currentFrame()) {
                ecrireEnAttente(false);
                const auto* table = qobject_cast<const QTextTable*>(sous);
                if (table && !dansTable)
                    Table(table);
                else
                    Contenu(sous->begin(), dansTable, false);
            } else {
                blocs.push_back(it.currentBlock());
            }
        }
        // With no block pending at the end (an empty iterator, or content ending in a nested
        // frame) nothing has closed the cell yet. An empty paragraph does it, since a row needs
        // one \cell for each \cellx it defines.
        if (!ecrireEnAttente(finitCellule) && finitCellule)
            m_corps += "\\pard\\intbl{" + Caracteres(QTextCharFormat()) + "\\cell}\n";
    }

    // \pard puts the paragraph properties back to their defaults, so only what differs from them
    // is written after it, and nothing carries over from the paragraph before. Left alignment, for
    // one, needs no word.
    void Bloc(const QTextBlock& bloc, bool dansTable, bool finDeCellule) {
        const QTextBlockFormat f = bloc.blockFormat();
        m_corps += "\\pard";
        if (dansTable)
            m_corps += "\\intbl";
        const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignRight)
            m_corps += "\\qr";
        else if (a & Qt::AlignHCenter)
            m_corps += "\\qc";
        else if (a & Qt::AlignJustify)
            m_corps += "\\qj";
        // A length that rounds to zero is left out, zero being what \pard has just set.
        const auto longueur = [&](const char* mot, double points) {
            if (qRound(points * TwipsParPoint) != 0)
                m_corps += QByteArray("\\") + mot + NombreRTF(points * TwipsParPoint);
        };
        longueur("li", f.leftMargin());
        longueur("ri", f.rightMargin());
        longueur("fi", f.textIndent());
        longueur("sb", f.topMargin());
        longueur("sa", f.bottomMargin());
        switch (f.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            // With \slmult1, \sl counts 240 for a single line: 150 percent gives 150 * 240 / 100 =
            // 360.
            if (qRound(f.lineHeight()) != 100)
                m_corps += "\\sl" + NombreRTF(f.lineHeight() * 240 / 100) + "\\slmult1";
            break;
        case QTextBlockFormat::MinimumHeight:
            m_corps += "\\sl" + NombreRTF(f.lineHeight() * TwipsParPoint) + "\\slmult0";
            break;
        case QTextBlockFormat::FixedHeight:
            // The sign carries the meaning: a negative \sl is an exact height, a positive one a
            // minimum.
            m_corps += "\\sl-" + NombreRTF(f.lineHeight() * TwipsParPoint) + "\\slmult0";
            break;
        default:
            break;
        }
        for (const QTextOption::Tab& t : f.tabPositions()) {
            // Indexed by Qt's tab type: left, right, centre, delimiter. The alignment word has to
            // come before the \tx it applies to, and a left tab has none.
            static const char* const types[] = {"", "\\tqr", "\\tqc", "\\tqdec"};
            m_corps += types[std::clamp(int(t.type), 0, 3)];
            m_corps += "\\tx" + NombreRTF(t.position * TwipsParPoint);
        }
        if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            m_corps += "\\pagebb";
        m_corps += ' ';
        if (const QTextList* liste = bloc.textList())
            Liste(liste, bloc);
        for (auto it = bloc.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                Fragment(fragment);
        }
        // the paragraph mark carries the format of an empty paragraph
        m_corps += '{' + Caracteres(bloc.charFormat()) + (finDeCellule ? "\\cell}" : "\\par}") + '\n';
    }

    // Writes the item twice: \pntext holds the marker as ready text for readers that do not know
    // paragraph numbering, and the \pn destination describes the numbering itself. Styles other
    // than the five numbered ones come out as bullets.
    void Liste(const QTextList* liste, const QTextBlock& bloc) {
        const QTextListFormat f = liste->format();
        QByteArray style;
        switch (f.style()) {
        case QTextListFormat::ListDecimal:
            style = "\\pndec";
            break;
        case QTextListFormat::ListLowerAlpha:
            style = "\\pnlcltr";
            break;
        case QTextListFormat::ListUpperAlpha:
            style = "\\pnucltr";
            break;
        case QTextListFormat::ListLowerRoman:
            style = "\\pnlcrm";
            break;
        case QTextListFormat::ListUpperRoman:
            style = "\\pnucrm";
            break;
        default:
            break;
        }
        // Keeps the level within the nine that \pnlvl has; an indent of 0 becomes level 1.
        const int niveau = std::clamp(f.indent(), 1, 9);
        if (style.isEmpty()) {
            m_corps += "{\\pntext\\bullet\\tab}{\\*\\pn\\pnlvlblt";
            if (niveau > 1)
                m_corps += "\\pnlvl" + QByteArray::number(niveau);
            m_corps += "{\\pntxtb\\bullet}}";
        } else {
            m_corps += "{\\pntext ";
            EcrireTexte(m_corps, liste->itemText(bloc));
            m_corps +=
                "\\tab}{\\*\\pn\\pnlvl" + QByteArray::number(niveau) + style + "\\pnstart1{\\pntxta .}}";
        }
    }

    // Each row takes two passes over the same columns: first the cell definitions, then the
    // contents. Both must go through the same count, or contents would land in the wrong cells.
    // Columns beyond ColonnesMax are not written.
    void Table(const QTextTable* table) {
        const QTextTableFormat format = table->format();
        const QList<QTextLength> largeurs = format.columnWidthConstraints();
        const int lignes = table->rows(), colonnes = std::min(table->columns(), ColonnesMax);
        for (int l = 0; l < lignes; ++l) {
            m_corps += "\\trowd\\trgaph0";
            // \cellx gives the right edge of a cell measured from the start of the row, not its
            // width, so the widths add up here. Rounding only the sum keeps rounding errors from
            // building up.
            double droite = 0;
            for (int c = 0; c < colonnes; ++c) {
                const QTextTableCell cellule = table->cellAt(l, c);
                // cellAt returns the same merged cell for every position it covers, so a row or
                // column smaller than the current one marks a continuation. A cell spanning
                // columns 1 and 2 gives \clmgf at c = 1 and \clmrg at c = 2.
                if (cellule.row() < l)
                    m_corps += "\\clvmrg";
                else if (cellule.rowSpan() > 1)
                    m_corps += "\\clvmgf";
                if (cellule.column() < c)
                    m_corps += "\\clmrg";
                else if (cellule.columnSpan() > 1)
                    m_corps += "\\clmgf";
                const QTextTableCellFormat fc = cellule.format().toTableCellFormat();
                const auto bordure = [&](const char* mot, int propriete, double valeur) {
                    // A border set on the cell wins over the table's, even when it is 0, which
                    // removes that side.
                    const double largeur = fc.hasProperty(propriete) ? valeur : format.border();
                    if (qRound(largeur * TwipsParPoint) > 0)
                        m_corps += QByteArray("\\clbrdr") + mot + "\\brdrs\\brdrw" +
                                   NombreRTF(largeur * TwipsParPoint);
                };
                bordure("t", QTextFormat::TableCellTopBorder, fc.topBorder());
                bordure("l", QTextFormat::TableCellLeftBorder, fc.leftBorder());
                bordure("b", QTextFormat::TableCellBottomBorder, fc.bottomBorder());
                bordure("r", QTextFormat::TableCellRightBorder, fc.rightBorder());
                // The size check comes first because it guards the indexing: the constraint list
                // may be empty. A column without a fixed width takes 1440 twips, one inch, so two
                // of them end at 1440 and 2880.
                const bool fixe =
                    largeurs.size() == table->columns() && largeurs[c].type() == QTextLength::FixedLength;
                droite += fixe ? largeurs[c].rawValue() * TwipsParPoint : 1440;
                m_corps += "\\cellx" + NombreRTF(droite);
            }
            m_corps += '\n';
            for (int c = 0; c < colonnes; ++c) {
                const QTextTableCell cellule = table->cellAt(l, c);
                if (cellule.row() == l && cellule.column() == c)
                    Contenu(cellule.begin(), true, true);
                else
                    Contenu(QTextFrame::iterator(), true, true); // merged into another cell: empty
            }
            m_corps += "\\row\n";
        }
    }

    // Bookmarks follow the anchor names from one fragment to the next: going from names A, B to B,
    // C ends A, leaves B open and starts C. A bookmark can thus run over several fragments and
    // paragraphs.
    void Fragment(const QTextFragment& fragment) {
        const QTextCharFormat f = fragment.charFormat();
        const QStringList signets = f.anchorNames();
        FermerSignets(signets);
        for (const QString& nom : signets) {
            if (m_signetsOuverts.contains(nom))
                continue;
            m_signetsOuverts.append(nom);
            m_corps += "{\\*\\bkmkstart ";
            EcrireTexte(m_corps, nom);
            m_corps += '}';
        }
        if (f.isImageFormat()) {
            // Neighbouring images of equal format share one fragment, with one placeholder
            // character for each, so the picture is written once per character.
            for (qsizetype i = 0; i < fragment.text().size(); ++i)
                Image(f.toImageFormat());
            return;
        }
        // The field holds its instruction in one group and the shown text in another. For "PAGE"
        // this gives {\field{\*\fldinst PAGE}{\fldrslt {...}}}, the last two braces being written
        // after the text.
        const QString champ = f.property(ProprieteChampRTF).toString();
        if (!champ.isEmpty()) {
            m_corps += "{\\field{\\*\\fldinst ";
            EcrireTexte(m_corps, champ);
            m_corps += "}{\\fldrslt ";
        }
        // The group confines the character format to this text. The space ends the last control
        // word; without it, a text starting with digits would be read as part of a number such as
        // the one in \fs24.
        m_corps += '{' + Caracteres(f) + ' ';
        EcrireTexte(m_corps, fragment.text());
        m_corps += '}';
        if (!champ.isEmpty())
            m_corps += "}}";
    }

    void FermerSignets(const QStringList& restants) {
        // Runs backwards so that removing an entry does not shift those still to be looked at.
        for (qsizetype i = m_signetsOuverts.size() - 1; i >= 0; --i) {
            if (restants.contains(m_signetsOuverts[i]))
                continue;
            m_corps += "{\\*\\bkmkend ";
            EcrireTexte(m_corps, m_signetsOuverts[i]);
            m_corps += '}';
            m_signetsOuverts.removeAt(i);
        }
    }

    // The resource may be held as an image or as encoded bytes; either way it is encoded again as
    // PNG. A picture that cannot be found, decoded or encoded is left out without any sign to the
    // caller.
    void Image(const QTextImageFormat& f) {
        const QVariant ressource = m_doc.resource(QTextDocument::ImageResource, QUrl(f.name()));
        QImage image;
        if (ressource.canConvert<QImage>())
            image = ressource.value<QImage>();
        else if (ressource.typeId() == QMetaType::QByteArray)
            image = QImage::fromData(ressource.toByteArray());
        if (image.isNull())
            return;
        QByteArray png;
        QBuffer tampon(&png);
        tampon.open(QIODevice::WriteOnly);
        if (!image.save(&tampon, "PNG"))
            return;
        // The size set in the format wins over the image's own. \picw and \pich keep the real
        // pixel counts, while the goal sizes carry the size to show.
        const double largeur = f.width() > 0 ? f.width() : image.width();
        const double hauteur = f.height() > 0 ? f.height() : image.height();
        m_corps += "{\\pict\\pngblip\\picw" + QByteArray::number(image.width()) + "\\pich" +
                   QByteArray::number(image.height()) + "\\picwgoal" + NombreRTF(largeur * TwipsParPixel) +
                   "\\pichgoal" + NombreRTF(hauteur * TwipsParPixel) + '\n';
        const QByteArray hexa = png.toHex();
        // Breaks the data into lines of 128 digits, 64 bytes each; line ends inside the
        // hexadecimal data are ignored on reading.
        for (qsizetype i = 0; i < hexa.size(); i += 128)
            m_corps += hexa.mid(i, 128) + '\n';
        m_corps += '}';
    }

    // Returns the control words without a closing space, so the caller must add one or go on with
    // another control word. Calling it may add to the font and colour tables.
    QByteArray Caracteres(const QTextCharFormat& f) {
        QByteArray s = "\\f" + QByteArray::number(IndicePolice(f));
        const double points = f.fontPointSize() > 0 ? f.fontPointSize() : m_doc.defaultFont().pointSizeF();
        // \fs counts half-points, so 10.5 points gives 21. A default font sized in pixels reports
        // -1 point, and the size is then left out.
        if (points > 0)
            s += "\\fs" + QByteArray::number(qRound(points * 2));
        if (f.fontWeight() >= QFont::Bold)
            s += "\\b";
        if (f.fontItalic())
            s += "\\i";
        if (f.fontUnderline())
            s += "\\ul";
        if (f.fontStrikeOut())
            s += "\\strike";
        if (f.property(ProprieteTexteMasque).toBool())
            s += "\\v";
        if (const qsizetype c = IndiceCouleur(f.foreground()))
            s += "\\cf" + QByteArray::number(c);
        if (const qsizetype c = IndiceCouleur(f.background()))
            s += "\\highlight" + QByteArray::number(c);
        return s;
    }

    // Only the first family of the format is kept. An unknown name is added at the end, so the
    // numbers already written in the body stay right.
    qsizetype IndicePolice(const QTextCharFormat& f) {
        const QStringList familles = f.fontFamilies().toStringList();
        const QString nom = familles.isEmpty() ? m_doc.defaultFont().family() : familles.first();
        qsizetype i = m_polices.indexOf(nom);
        if (i < 0) {
            m_polices.append(nom);
            i = m_polices.size() - 1;
        }
        return i;
    }

    qsizetype IndiceCouleur(const QBrush& b) {
        if (b.style() == Qt::NoBrush)
            return 0;
        // Alpha is dropped and the colour rebuilt from RGB, so that colours stored in different
        // models but equal in RGB share one entry.
        const QColor c = b.color().toRgb();
        const QColor opaque(c.red(), c.green(), c.blue());
        qsizetype i = m_couleurs.indexOf(opaque);
        if (i < 0) {
            m_couleurs.append(opaque);
            i = m_couleurs.size() - 1;
        }
        return i + 1;
    }

    const QTextDocument& m_doc;
    QByteArray m_corps;
    QStringList m_polices;
    QList<QColor> m_couleurs;
    // Names whose start is written and whose end is not yet.
    QStringList m_signetsOuverts;
};

} // namespace

QByteArray EcrireRTF(const QTextDocument& doc) {
    return Redacteur(doc).Ecrire();
}

QString TexteVisible(const QTextDocument& doc) {
    QString texte;
    for (QTextBlock bloc = doc.begin(); bloc.isValid(); bloc = bloc.next()) {
        // Separates by position and not by whether text was found, so empty or fully hidden
        // paragraphs still count as lines. Table cells are blocks too and need no case of their
        // own.
        if (bloc != doc.begin())
            texte += u'\n';
        for (auto it = bloc.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.charFormat().property(ProprieteTexteMasque).toBool() ||
                fragment.charFormat().isImageFormat())
                continue;
            texte += fragment.text();
        }
    }
    texte.replace(QChar(0x2028), u'\n');
    texte.replace(QChar(0x00A0), u' ');
    return texte;
}
