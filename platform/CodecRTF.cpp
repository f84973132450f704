#include "platform/CodecRTF.h"
#include "platform/CodePages.h"
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFragment>
#include <algorithm>
#include <vector>

namespace {

// Bounds that keep malformed or hostile input from costing more than its own size.
constexpr int ProfondeurMax = 128;      // nested groups; deeper groups are skipped whole
constexpr int TailleTableMax = 4096;    // fonts and colours
constexpr int LongueurNomMax = 256;     // a font's name
constexpr int LongueurMotMax = 32;      // a control word's letters
constexpr int ChiffresMax = 10;         // a control word's parameter digits
constexpr int TaillePoliceDefaut = 24;  // half points

enum class Destination { Texte, Polices, Couleurs, Ignoree };

struct Etat {
    Destination destination = Destination::Texte;
    bool gras = false, italique = false, souligne = false, barre = false;
    int police = -1;  // -1: the default font
    int taille = TaillePoliceDefaut;
    int couleur = 0, surlignage = 0;  // 0: automatic
    int caracteresUnicode = 1;        // \ucN: characters standing in for each \uN
    Qt::Alignment alignement = Qt::AlignLeft;

    void ReinitialiserCaracteres() {
        gras = italique = souligne = barre = false;
        police = -1;
        taille = TaillePoliceDefaut;
        couleur = surlignage = 0;
    }
};

class Lecteur {
public:
    Lecteur(QByteArrayView source, QTextDocument& doc) : m_source(source), m_curseur(&doc) {}

    void Lire() {
        m_curseur.beginEditBlock();
        std::vector<Etat> pile;
        Etat etat;
        int profondeurIgnoree = 0;  // groups opened past ProfondeurMax
        bool ouvert = false;
        while (m_pos < m_source.size()) {
            const char c = m_source[m_pos++];
            if (profondeurIgnoree > 0) {
                if (c == '{') {
                    ++profondeurIgnoree;
                } else if (c == '}') {
                    --profondeurIgnoree;
                } else if (c == '\\' && m_pos < m_source.size()) {
                    ++m_pos;  // an escaped brace does not count
                }
                continue;
            }
            if (c == '{') {
                m_aSauter = 0;
                if (int(pile.size()) >= ProfondeurMax) {
                    profondeurIgnoree = 1;
                    continue;
                }
                pile.push_back(etat);
                ouvert = true;
                m_etoile = false;
            } else if (c == '}') {
                m_aSauter = 0;
                Terminer(etat);
                if (pile.empty())
                    break;
                if (pile.size() == 1 && ouvert)
                    break;  // end of the document: what follows (a final #0, say) is ignored
                etat = pile.back();
                pile.pop_back();
            } else if (c == '\\') {
                MotDeControle(etat);
            } else if (c == '\r' || c == '\n' || c == '\0') {
                continue;
            } else if (m_aSauter > 0) {
                --m_aSauter;
            } else {
                Octet(etat, c);
            }
        }
        Terminer(etat);
        Vider();
        AppliquerParagraphe(etat);
        m_curseur.endEditBlock();
    }

private:
    void MotDeControle(Etat& etat) {
        if (m_pos >= m_source.size())
            return;
        const char c = m_source[m_pos];
        if (!EstLettre(c)) {
            ++m_pos;
            Symbole(etat, c);
            return;
        }
        QByteArray mot;
        while (m_pos < m_source.size() && EstLettre(m_source[m_pos])) {
            if (mot.size() < LongueurMotMax)
                mot.append(m_source[m_pos]);
            ++m_pos;
        }
        bool aParametre = false;
        long long parametre = 0;
        bool negatif = false;
        if (m_pos < m_source.size() && m_source[m_pos] == '-') {
            negatif = true;
            ++m_pos;
        }
        int chiffres = 0;
        while (m_pos < m_source.size() && m_source[m_pos] >= '0' && m_source[m_pos] <= '9') {
            if (chiffres++ < ChiffresMax)
                parametre = parametre * 10 + (m_source[m_pos] - '0');
            aParametre = true;
            ++m_pos;
        }
        parametre = std::clamp(negatif ? -parametre : parametre, -2147483647LL, 2147483647LL);
        if (m_pos < m_source.size() && m_source[m_pos] == ' ')
            ++m_pos;
        if (m_aSauter > 0) {
            --m_aSauter;
            return;
        }
        Mot(etat, mot, aParametre, int(parametre));
    }

    void Symbole(Etat& etat, char c) {
        if (c == '\'') {
            int valeur = 0;
            int n = 0;
            while (n < 2 && m_pos < m_source.size()) {
                const int h = Hexa(m_source[m_pos]);
                if (h < 0)
                    break;
                valeur = valeur * 16 + h;
                ++m_pos;
                ++n;
            }
            if (m_aSauter > 0) {
                --m_aSauter;
            } else if (n > 0) {
                Octet(etat, char(valeur));
            }
            return;
        }
        if (m_aSauter > 0) {
            --m_aSauter;
            return;
        }
        switch (c) {
        case '*': m_etoile = true; return;
        case '\\': case '{': case '}': Octet(etat, c); return;
        case '~': Caractere(etat, QChar(0x00A0)); return;
        case '_': Caractere(etat, QChar(0x2011)); return;
        case '\r': case '\n': Paragraphe(etat); return;
        default: return;  // \- (optional hyphen) and unknown symbols
        }
    }

    void Mot(Etat& etat, const QByteArray& mot, bool aParametre, int p) {
        const bool etoile = m_etoile;
        m_etoile = false;
        const bool actif = !aParametre || p != 0;
        // Destinations.
        if (mot == "fonttbl") {
            etat.destination = Destination::Polices;
            return;
        }
        if (mot == "colortbl") {
            etat.destination = Destination::Couleurs;
            m_couleurs.clear();
            m_rouge = m_vert = m_bleu = 0;
            m_couleurDefinie = false;
            return;
        }
        static const QList<QByteArray> ignorees = {
            "info", "stylesheet", "header", "headerl", "headerr", "headerf", "footer",
            "footerl", "footerr", "footerf", "pict", "object", "fldinst", "listtable",
            "listoverridetable", "revtbl", "filetbl", "footnote", "annotation", "xe", "tc",
            "txe", "bkmkstart", "bkmkend", "themedata", "colorschememapping", "latentstyles",
            "datastore", "rsidtbl", "generator", "xmlnstbl", "mmathPr"};
        if (etoile || ignorees.contains(mot)) {
            etat.destination = Destination::Ignoree;
            return;
        }
        if (etat.destination == Destination::Ignoree)
            return;
        if (etat.destination == Destination::Couleurs) {
            const int v = std::clamp(p, 0, 255);
            if (mot == "red") {
                m_rouge = v;
                m_couleurDefinie = true;
            } else if (mot == "green") {
                m_vert = v;
                m_couleurDefinie = true;
            } else if (mot == "blue") {
                m_bleu = v;
                m_couleurDefinie = true;
            }
            return;
        }
        if (mot == "f") {
            if (etat.destination == Destination::Polices) {
                m_policeLue = p;
                m_nomPolice.clear();
            } else {
                Vider();
                etat.police = p;
            }
            return;
        }
        if (etat.destination == Destination::Polices)
            return;
        // Character formats.
        if (mot == "b" || mot == "i" || mot == "strike" || mot == "ul" || mot == "ulnone" ||
            mot == "uld" || mot == "uldb" || mot == "ulw" || mot == "plain" || mot == "fs" ||
            mot == "cf" || mot == "highlight" || mot == "cb")
            Vider();
        if (mot == "b") {
            etat.gras = actif;
        } else if (mot == "i") {
            etat.italique = actif;
        } else if (mot == "strike") {
            etat.barre = actif;
        } else if (mot == "ul" || mot == "uld" || mot == "uldb" || mot == "ulw") {
            etat.souligne = actif;
        } else if (mot == "ulnone") {
            etat.souligne = false;
        } else if (mot == "plain") {
            etat.ReinitialiserCaracteres();
        } else if (mot == "fs") {
            if (p > 0)
                etat.taille = std::min(p, 3276);
        } else if (mot == "cf") {
            etat.couleur = p;
        } else if (mot == "highlight" || mot == "cb") {
            etat.surlignage = p;
        } else if (mot == "deff") {
            m_policeDefaut = p;
        } else if (mot == "uc") {
            etat.caracteresUnicode = std::clamp(p, 0, 16);
        } else if (mot == "u") {
            const int code = p < 0 ? p + 65536 : p;
            if (code > 0 && code <= 0xFFFF)
                Caractere(etat, QChar(char16_t(code)));
            m_aSauter = etat.caracteresUnicode;
        } else if (mot == "par" || mot == "sect") {
            // a section ends its paragraph too: its text never runs into the next one
            Paragraphe(etat);
        } else if (mot == "pard") {
            etat.alignement = Qt::AlignLeft;
        } else if (mot == "ql") {
            etat.alignement = Qt::AlignLeft;
        } else if (mot == "qr") {
            etat.alignement = Qt::AlignRight;
        } else if (mot == "qc") {
            etat.alignement = Qt::AlignHCenter;
        } else if (mot == "qj") {
            etat.alignement = Qt::AlignJustify;
        } else {
            static const QHash<QByteArray, char16_t> caracteres = {
                {"tab", u'\t'},       {"line", 0x2028},      {"emdash", 0x2014},
                {"endash", 0x2013},   {"bullet", 0x2022},    {"lquote", 0x2018},
                {"rquote", 0x2019},   {"ldblquote", 0x201C}, {"rdblquote", 0x201D}};
            const auto c = caracteres.constFind(mot);
            if (c != caracteres.constEnd())
                Caractere(etat, QChar(*c));
        }
        // Other words (\ansi, \ansicpg1252, \rtf1, ...) change nothing the reader keeps: the text
        // is read as Windows-1252.
    }

    void Octet(Etat& etat, char c) {
        if (etat.destination == Destination::Polices) {
            if (c == ';') {
                if (m_policeLue >= 0 && m_polices.size() < TailleTableMax)
                    m_polices.insert(m_policeLue, m_nomPolice.trimmed());
                m_policeLue = -1;
                m_nomPolice.clear();
            } else if (m_nomPolice.size() < LongueurNomMax) {
                m_nomPolice += AnsiVersUnicode(QByteArrayView(&c, 1));
            }
            return;
        }
        if (etat.destination == Destination::Couleurs) {
            if (c == ';' && m_couleurs.size() < TailleTableMax) {
                m_couleurs.append(m_couleurDefinie ? QColor(m_rouge, m_vert, m_bleu) : QColor());
                m_rouge = m_vert = m_bleu = 0;
                m_couleurDefinie = false;
            }
            return;
        }
        Caractere(etat, AnsiVersUnicode(QByteArrayView(&c, 1)).at(0));
    }

    void Caractere(const Etat& etat, QChar c) {
        if (etat.destination != Destination::Texte)
            return;
        if (m_enAttente.isEmpty())
            m_formatEnAttente = Format(etat);
        m_enAttente.append(c);
    }

    QTextCharFormat Format(const Etat& etat) const {
        QTextCharFormat f;
        f.setFontWeight(etat.gras ? QFont::Bold : QFont::Normal);
        f.setFontItalic(etat.italique);
        f.setFontUnderline(etat.souligne);
        f.setFontStrikeOut(etat.barre);
        f.setFontPointSize(etat.taille / 2.0);
        const auto police = m_polices.constFind(etat.police < 0 ? m_policeDefaut : etat.police);
        if (police != m_polices.constEnd() && !police->isEmpty())
            f.setFontFamilies(QStringList{*police});
        if (etat.couleur > 0 && etat.couleur < m_couleurs.size() && m_couleurs[etat.couleur].isValid())
            f.setForeground(m_couleurs[etat.couleur]);
        if (etat.surlignage > 0 && etat.surlignage < m_couleurs.size() &&
            m_couleurs[etat.surlignage].isValid())
            f.setBackground(m_couleurs[etat.surlignage]);
        return f;
    }

    void Vider() {
        if (m_enAttente.isEmpty())
            return;
        m_curseur.insertText(m_enAttente, m_formatEnAttente);
        m_enAttente.clear();
    }

    void Paragraphe(const Etat& etat) {
        if (etat.destination != Destination::Texte)
            return;
        Vider();
        AppliquerParagraphe(etat);
        m_curseur.insertBlock();
    }

    void AppliquerParagraphe(const Etat& etat) {
        QTextBlockFormat f = m_curseur.blockFormat();
        f.setAlignment(etat.alignement);
        m_curseur.setBlockFormat(f);
    }

    // The text of a group ends with it: it takes the group's format before the group is left.
    void Terminer(const Etat& etat) {
        if (etat.destination == Destination::Texte)
            Vider();
    }

    static bool EstLettre(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static int Hexa(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    QByteArrayView m_source;
    qsizetype m_pos = 0;
    QTextCursor m_curseur;
    QString m_enAttente;
    QTextCharFormat m_formatEnAttente;
    int m_aSauter = 0;  // characters still to skip after a \uN
    bool m_etoile = false;
    QHash<int, QString> m_polices;
    int m_policeDefaut = 0;
    int m_policeLue = -1;
    QString m_nomPolice;
    QList<QColor> m_couleurs;
    int m_rouge = 0, m_vert = 0, m_bleu = 0;
    bool m_couleurDefinie = false;
};

bool EstRTF(QByteArrayView rtf) {
    qsizetype i = 0;
    while (i < rtf.size() && (rtf[i] == ' ' || rtf[i] == '\t' || rtf[i] == '\r' || rtf[i] == '\n'))
        ++i;
    return rtf.sliced(i).startsWith("{\\rtf");
}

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
            continue;  // control characters and object placeholders carry no text
        } else {
            const QByteArray ansi = UnicodeVersAnsi(QStringView(&c, 1));
            if (ansi != "?") {
                sortie += "\\'" + ansi.toHex();
            } else {
                sortie += "\\u" + QByteArray::number(u > 32767 ? int(u) - 65536 : int(u)) + '?';
            }
        }
    }
}

QByteArray EchapperNom(const QString& nom) {
    QByteArray sortie;
    QString propre = nom;
    propre.remove(u';');
    EcrireTexte(sortie, propre);
    return sortie;
}

}  // namespace

bool LireRTF(QByteArrayView rtf, QTextDocument& doc) {
    doc.clear();
    if (!EstRTF(rtf))
        return false;
    Lecteur(rtf, doc).Lire();
    return true;
}

QByteArray EcrireRTF(const QTextDocument& doc) {
    QStringList polices;
    QList<QColor> couleurs;
    const auto indicePolice = [&](const QTextCharFormat& f) {
        const QStringList familles = f.fontFamilies().toStringList();
        const QString nom = familles.isEmpty() ? doc.defaultFont().family() : familles.first();
        qsizetype i = polices.indexOf(nom);
        if (i < 0) {
            polices.append(nom);
            i = polices.size() - 1;
        }
        return i;
    };
    const auto indiceCouleur = [&](const QBrush& b) {
        if (b.style() == Qt::NoBrush)
            return qsizetype(0);
        const QColor c = b.color().toRgb();
        const QColor opaque(c.red(), c.green(), c.blue());
        qsizetype i = couleurs.indexOf(opaque);
        if (i < 0) {
            couleurs.append(opaque);
            i = couleurs.size() - 1;
        }
        return i + 1;
    };

    QByteArray corps;
    indicePolice(QTextCharFormat());  // the default font is font 0
    for (QTextBlock bloc = doc.begin(); bloc.isValid(); bloc = bloc.next()) {
        if (bloc != doc.begin())
            corps += "\\par\n";
        corps += "\\pard";
        const Qt::Alignment a = bloc.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignRight)
            corps += "\\qr";
        else if (a & Qt::AlignHCenter)
            corps += "\\qc";
        else if (a & Qt::AlignJustify)
            corps += "\\qj";
        corps += ' ';
        for (auto it = bloc.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat f = fragment.charFormat();
            corps += "{\\f" + QByteArray::number(indicePolice(f));
            const double points = f.fontPointSize() > 0 ? f.fontPointSize() : doc.defaultFont().pointSizeF();
            if (points > 0)
                corps += "\\fs" + QByteArray::number(qRound(points * 2));
            if (f.fontWeight() >= QFont::Bold)
                corps += "\\b";
            if (f.fontItalic())
                corps += "\\i";
            if (f.fontUnderline())
                corps += "\\ul";
            if (f.fontStrikeOut())
                corps += "\\strike";
            if (const qsizetype c = indiceCouleur(f.foreground()))
                corps += "\\cf" + QByteArray::number(c);
            if (const qsizetype c = indiceCouleur(f.background()))
                corps += "\\highlight" + QByteArray::number(c);
            corps += ' ';
            EcrireTexte(corps, fragment.text());
            corps += '}';
        }
    }

    QByteArray sortie = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
    for (qsizetype i = 0; i < polices.size(); ++i)
        sortie += "{\\f" + QByteArray::number(i) + "\\fnil " + EchapperNom(polices[i]) + ";}";
    sortie += "}\n{\\colortbl;";
    for (const QColor& c : couleurs)
        sortie += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) +
                  "\\blue" + QByteArray::number(c.blue()) + ';';
    sortie += "}\n" + corps + "}";
    return sortie;
}

QString TexteDeRTF(QByteArrayView rtf) {
    QTextDocument doc;
    if (!LireRTF(rtf, doc))
        return AnsiVersUnicode(rtf);
    return doc.toPlainText();
}
