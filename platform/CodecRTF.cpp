#include "platform/CodecRTF.h"
#include "platform/CodePages.h"
#include "platform/MesuresRTF.h"
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtCore/private/qobject_p.h>
#include <QtGui/QImage>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFragment>
#include <QtGui/QTextList>
#include <QtGui/QTextTable>
#include <QtGui/private/qtextobject_p.h>
#include <algorithm>
#include <vector>

namespace {

// Bounds that keep malformed or hostile input from costing more than its own size.
constexpr int ProfondeurMax = 128;      // nested groups; deeper groups are skipped whole
constexpr int TailleTableMax = 4096;    // fonts, colours
constexpr int TabulationsMax = 64;      // tab stops of a paragraph
constexpr int SignetsMax = 1024;        // bookmarks
constexpr int PiecesSignetsMax = 16384; // pieces of text the bookmarks are laid on, all together
constexpr int LongueurNomMax = 256;     // a font's or a bookmark's name, a field's instruction
constexpr int LongueurMotMax = 32;      // a control word's letters
constexpr int ChiffresMax = 10;         // a control word's parameter digits
constexpr int CellulesTableMax = 16384; // cells in one table; a longer table goes on as another
constexpr int FusionsMax = 1024;        // merges in one table
// Paragraphs in one list: once the text is read, Qt goes over a list's members for each member
// added or taken away (in the editor) and for each one it numbers (drawn, written), so that work
// grows with the list's length, and a longer list goes on as another one of the same format.
// Bullets look the same either way; a numbered list past its bound starts its numbering again
// (Qt keeps no start value), so its bound is far larger.
constexpr int ElementsListePucesMax = 16;
constexpr int ElementsListeNumeroteeMax = 1024;
constexpr int TaillePoliceDefaut = 24; // half points

// The character of a Windows-1252 byte.
QChar CaractereAnsi(char octet) {
    static const QString table = [] {
        char octets[256];
        for (int i = 0; i < 256; ++i)
            octets[i] = char(i);
        return AnsiVersUnicode(QByteArrayView(octets, 256));
    }();
    return table[static_cast<unsigned char>(octet)];
}

enum class Destination {
    Texte,
    Polices,
    Couleurs,
    Ignoree,
    Signet,
    FinSignet,
    Instruction,
    Image,
    Numerotation
};

// Paragraph formats; lengths in twips.
struct EtatParagraphe {
    Qt::Alignment alignement = Qt::AlignLeft;
    int gauche = 0, droite = 0, premiereLigne = 0;
    int avant = 0, apres = 0, interligne = 0;
    bool interligneMultiple = false;
    QList<QTextOption::Tab> tabulations;
    QTextOption::TabType typeTabulation = QTextOption::LeftTab;
    bool sautDePageAvant = false;
    QTextListFormat::Style liste = QTextListFormat::ListStyleUndefined;
    int niveau = 1;
    bool dansTable = false;

    // Same format of the paragraph itself (the list it joins aside).
    bool MemeFormat(const EtatParagraphe& a) const {
        return alignement == a.alignement && gauche == a.gauche && droite == a.droite &&
               premiereLigne == a.premiereLigne && avant == a.avant && apres == a.apres &&
               interligne == a.interligne && interligneMultiple == a.interligneMultiple &&
               sautDePageAvant == a.sautDePageAvant && tabulations == a.tabulations;
    }
};

struct Etat {
    Destination destination = Destination::Texte;
    bool gras = false, italique = false, souligne = false, barre = false, masque = false;
    int police = -1; // -1: the default font
    int taille = TaillePoliceDefaut;
    int couleur = 0, surlignage = 0; // 0: automatic
    int caracteresUnicode = 1;       // \ucN: characters standing in for each \uN
    QString champ;                   // the field whose shown text this is
    EtatParagraphe paragraphe;

    bool MemesCaracteres(const Etat& a) const {
        return gras == a.gras && italique == a.italique && souligne == a.souligne && barre == a.barre &&
               masque == a.masque && police == a.police && taille == a.taille && couleur == a.couleur &&
               surlignage == a.surlignage && champ == a.champ;
    }

    void ReinitialiserCaracteres() {
        gras = italique = souligne = barre = masque = false;
        police = -1;
        taille = TaillePoliceDefaut;
        couleur = surlignage = 0;
    }
};

enum class Fusion { Aucune, Premiere, Suite };

// A cell of a table row's definition (\clmgf ... \cellx).
struct DefinitionCellule {
    int droite = 0; // right edge, twips
    Fusion horizontale = Fusion::Aucune, verticale = Fusion::Aucune;
    int bordures[4] = {0, 0, 0, 0}; // top, left, bottom, right; twips
};

struct Image {
    QByteArray donnees;
    bool chiffreEnAttente = false;
    char premierChiffre = 0;
    const char* type = nullptr; // "PNG", "JPEG"; null: a kind the reader does not show
    int largeur = 0, hauteur = 0, largeurVoulue = 0, hauteurVoulue = 0, echelleX = 100, echelleY = 100;
};

struct Signet {
    int debut, fin;
    QString nom;
};

class Lecteur {
public:
    Lecteur(QByteArrayView source, QTextDocument& doc) : m_source(source), m_doc(doc), m_curseur(&doc) {}

    void Lire() {
        // Reading is not a step of the document's history, as with QTextDocument::setHtml: no
        // undo record is kept of it.
        const bool annulation = m_doc.isUndoRedoEnabled();
        m_doc.setUndoRedoEnabled(false);
        m_curseur.beginEditBlock();
        std::vector<Etat> pile;
        Etat etat;
        int profondeurIgnoree = 0; // groups opened past ProfondeurMax
        bool ouvert = false;
        while (m_pos < m_source.size()) {
            const char c = m_source[m_pos++];
            if (profondeurIgnoree > 0) {
                if (c == '{') {
                    ++profondeurIgnoree;
                } else if (c == '}') {
                    --profondeurIgnoree;
                } else if (c == '\\' && m_pos < m_source.size()) {
                    ++m_pos; // an escaped brace does not count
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
                    break; // end of the document: what follows (a final #0, say) is ignored
                const Etat fin = etat;
                etat = pile.back();
                pile.pop_back();
                if (fin.destination != etat.destination)
                    FinDestination(fin, etat);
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
        if (m_table)
            TerminerTable();
        if (!m_blocTermine)
            AppliquerParagraphe(etat);
        PoserSignets();
        m_curseur.endEditBlock();
        m_doc.setUndoRedoEnabled(annulation);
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
        const qsizetype debutMot = m_pos;
        while (m_pos < m_source.size() && EstLettre(m_source[m_pos]))
            ++m_pos;
        // the word's letters as they lie in the source (no copy)
        const QByteArray mot = QByteArray::fromRawData(m_source.data() + debutMot,
                                                       std::min<qsizetype>(m_pos - debutMot, LongueurMotMax));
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
        if (mot == "bin") {
            // raw bytes follow: they are data, never text or control words
            const qsizetype n = std::clamp<qsizetype>(parametre, 0, m_source.size() - m_pos);
            if (etat.destination == Destination::Image)
                m_image.donnees.append(m_source.sliced(m_pos, n));
            m_pos += n;
            return;
        }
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
        case '*':
            m_etoile = true;
            return;
        case '\\':
        case '{':
        case '}':
            Octet(etat, c);
            return;
        case '~':
            Caractere(etat, QChar(0x00A0));
            return;
        case '_':
            Caractere(etat, QChar(0x2011));
            return;
        case '\r':
        case '\n':
            Paragraphe(etat);
            return;
        default:
            return; // \- (optional hyphen) and unknown symbols
        }
    }

    // Destinations a word opens; true when the word was one.
    bool Destinations(Etat& etat, const QByteArray& mot, bool etoile) {
        static const QHash<QByteArray, Destination> connues = {
            {"fonttbl", Destination::Polices},     {"colortbl", Destination::Couleurs},
            {"bkmkstart", Destination::Signet},    {"bkmkend", Destination::FinSignet},
            {"fldinst", Destination::Instruction}, {"pict", Destination::Image},
            {"pn", Destination::Numerotation}};
        const auto d = connues.constFind(mot);
        if (d != connues.constEnd()) {
            etat.destination = *d;
            switch (*d) {
            case Destination::Couleurs:
                m_couleurs.clear();
                ++m_versionTables;
                m_rouge = m_vert = m_bleu = 0;
                m_couleurDefinie = false;
                break;
            case Destination::Signet:
            case Destination::FinSignet:
                m_nom.clear();
                break;
            case Destination::Instruction:
                m_instruction.clear();
                break;
            case Destination::Image:
                m_image = Image();
                break;
            case Destination::Numerotation:
                m_styleListe = QTextListFormat::ListStyleUndefined;
                m_niveauListe = 1;
                break;
            default:
                break;
            }
            return true;
        }
        if (mot == "shppict")
            return true; // a picture's wrapper: the picture inside is read
        static const QSet<QByteArray> ignorees = {"info",
                                                  "stylesheet",
                                                  "header",
                                                  "headerl",
                                                  "headerr",
                                                  "headerf",
                                                  "footer",
                                                  "footerl",
                                                  "footerr",
                                                  "footerf",
                                                  "object",
                                                  "listtable",
                                                  "listoverridetable",
                                                  "revtbl",
                                                  "filetbl",
                                                  "footnote",
                                                  "annotation",
                                                  "xe",
                                                  "tc",
                                                  "txe",
                                                  "themedata",
                                                  "colorschememapping",
                                                  "latentstyles",
                                                  "datastore",
                                                  "rsidtbl",
                                                  "generator",
                                                  "xmlnstbl",
                                                  "mmathPr",
                                                  "nonshppict",
                                                  "pntext",
                                                  "listtext",
                                                  "pntxta",
                                                  "pntxtb"};
        if (etoile || ignorees.contains(mot)) {
            etat.destination = Destination::Ignoree;
            return true;
        }
        return false;
    }

    void Mot(Etat& etat, const QByteArray& mot, bool aParametre, int p) {
        const bool etoile = m_etoile;
        m_etoile = false;
        const bool actif = !aParametre || p != 0;
        if (etat.destination == Destination::Ignoree)
            return;
        if (Destinations(etat, mot, etoile))
            return;
        switch (etat.destination) {
        case Destination::Couleurs: {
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
        case Destination::Image:
            MotImage(mot, p);
            return;
        case Destination::Numerotation:
            MotNumerotation(mot, p);
            return;
        case Destination::Polices:
            if (mot == "f") {
                m_policeLue = p;
                m_nomPolice.clear();
            }
            return;
        case Destination::Signet:
        case Destination::FinSignet:
        case Destination::Instruction:
            return;
        default:
            break;
        }
        if (mot == "f") {
            Vider();
            etat.police = p;
            return;
        }
        if (MotCaracteres(etat, mot, actif, p) || MotParagraphe(etat, mot, p) || MotTable(etat, mot, p))
            return;
        if (mot == "deff") {
            m_policeDefaut = p;
            ++m_versionTables;
        } else if (mot == "uc") {
            etat.caracteresUnicode = std::clamp(p, 0, 16);
        } else if (mot == "u") {
            const int code = p < 0 ? p + 65536 : p;
            if (code > 0 && code <= 0xFFFF)
                Caractere(etat, QChar(char16_t(code)));
            m_aSauter = etat.caracteresUnicode;
        } else if (mot == "field") {
            m_instruction.clear();
        } else if (mot == "fldrslt") {
            Vider();
            const QString nom = m_instruction.trimmed().section(u' ', 0, 0).toUpper();
            etat.champ = (nom == u"PAGE" || nom == u"NUMPAGES") ? nom : QString();
        } else {
            static const QHash<QByteArray, char16_t> caracteres = {
                {"tab", u'\t'},     {"line", 0x2028},      {"emdash", 0x2014},
                {"endash", 0x2013}, {"bullet", 0x2022},    {"lquote", 0x2018},
                {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D}};
            const auto c = caracteres.constFind(mot);
            if (c != caracteres.constEnd())
                Caractere(etat, QChar(*c));
        }
        // Other words (\ansi, \ansicpg1252, \rtf1, ...) change nothing the reader keeps: the text
        // is read as Windows-1252.
    }

    bool MotCaracteres(Etat& etat, const QByteArray& mot, bool actif, int p) {
        static const QSet<QByteArray> mots = {"b",   "i",     "strike", "ul", "ulnone",    "uld", "uldb",
                                              "ulw", "plain", "fs",     "cf", "highlight", "cb",  "v"};
        if (!mots.contains(mot))
            return false;
        Vider();
        if (mot == "b") {
            etat.gras = actif;
        } else if (mot == "i") {
            etat.italique = actif;
        } else if (mot == "strike") {
            etat.barre = actif;
        } else if (mot == "v") {
            etat.masque = actif;
        } else if (mot == "ulnone") {
            etat.souligne = false;
        } else if (mot.startsWith("ul")) {
            etat.souligne = actif;
        } else if (mot == "plain") {
            etat.ReinitialiserCaracteres();
        } else if (mot == "fs") {
            if (p > 0)
                etat.taille = std::min(p, 3276);
        } else if (mot == "cf") {
            etat.couleur = p;
        } else {
            etat.surlignage = p;
        }
        return true;
    }

    bool MotParagraphe(Etat& etat, const QByteArray& mot, int p) {
        EtatParagraphe& para = etat.paragraphe;
        const int longueur = std::clamp(p, -31680, 31680); // 22 inches
        if (mot == "par" || mot == "sect") {
            // a section ends its paragraph too: its text never runs into the next one
            Paragraphe(etat);
        } else if (mot == "page") {
            // QTextDocument breaks pages before a paragraph: the text after the break opens one
            Vider();
            if (!m_blocTermine && (!m_curseur.block().text().isEmpty() || m_table))
                Paragraphe(etat);
            m_sautDePage = true;
        } else if (mot == "pard") {
            para = EtatParagraphe();
        } else if (mot == "ql") {
            para.alignement = Qt::AlignLeft;
        } else if (mot == "qr") {
            para.alignement = Qt::AlignRight;
        } else if (mot == "qc") {
            para.alignement = Qt::AlignHCenter;
        } else if (mot == "qj") {
            para.alignement = Qt::AlignJustify;
        } else if (mot == "li") {
            para.gauche = longueur;
        } else if (mot == "ri") {
            para.droite = longueur;
        } else if (mot == "fi") {
            para.premiereLigne = longueur;
        } else if (mot == "sb") {
            para.avant = std::max(longueur, 0);
        } else if (mot == "sa") {
            para.apres = std::max(longueur, 0);
        } else if (mot == "sl") {
            para.interligne = longueur;
        } else if (mot == "slmult") {
            para.interligneMultiple = p != 0;
        } else if (mot == "tqr") {
            para.typeTabulation = QTextOption::RightTab;
        } else if (mot == "tqc") {
            para.typeTabulation = QTextOption::CenterTab;
        } else if (mot == "tqdec") {
            para.typeTabulation = QTextOption::DelimiterTab;
        } else if (mot == "tx") {
            if (para.tabulations.size() < TabulationsMax)
                para.tabulations.append(
                    QTextOption::Tab(std::max(longueur, 0) / TwipsParPoint, para.typeTabulation,
                                     para.typeTabulation == QTextOption::DelimiterTab ? u',' : QChar()));
            para.typeTabulation = QTextOption::LeftTab;
        } else if (mot == "pagebb") {
            para.sautDePageAvant = true;
        } else if (mot == "ls") {
            if (para.liste == QTextListFormat::ListStyleUndefined)
                para.liste = QTextListFormat::ListDisc;
        } else if (mot == "ilvl") {
            para.niveau = std::clamp(p + 1, 1, 9);
        } else {
            return false;
        }
        return true;
    }

    bool MotTable(Etat& etat, const QByteArray& mot, int p) {
        if (mot == "intbl") {
            etat.paragraphe.dansTable = true;
        } else if (mot == "trowd") {
            m_definition.clear();
            m_celluleLue = DefinitionCellule();
        } else if (mot == "clmgf") {
            m_celluleLue.horizontale = Fusion::Premiere;
        } else if (mot == "clmrg") {
            m_celluleLue.horizontale = Fusion::Suite;
        } else if (mot == "clvmgf") {
            m_celluleLue.verticale = Fusion::Premiere;
        } else if (mot == "clvmrg") {
            m_celluleLue.verticale = Fusion::Suite;
        } else if (mot == "clbrdrt" || mot == "clbrdrl" || mot == "clbrdrb" || mot == "clbrdrr") {
            m_bordure = int(QByteArrayView("tlbr").indexOf(mot.back()));
            m_celluleLue.bordures[m_bordure] = TwipsParPixel; // a border without a width: one pixel
        } else if (mot == "brdrw") {
            if (m_bordure >= 0)
                m_celluleLue.bordures[m_bordure] = std::clamp(p, 0, 255);
        } else if (mot == "brdrnone" || mot == "brdrnil") {
            if (m_bordure >= 0)
                m_celluleLue.bordures[m_bordure] = 0;
        } else if (mot == "cellx") {
            m_celluleLue.droite = std::clamp(p, 0, 31680);
            if (m_definition.size() < ColonnesMax)
                m_definition.append(m_celluleLue);
            m_celluleLue = DefinitionCellule();
            m_bordure = -1;
        } else if (mot == "cell") {
            Vider();
            Preparer(true);
            AppliquerParagraphe(etat);
            m_celluleTerminee = true;
        } else if (mot == "row") {
            Vider();
            if (m_table) {
                m_definitionsLignes.resize(m_ligne + 1);
                m_definitionsLignes[m_ligne] = m_definition;
                const int colonnes = std::min<int>(m_definition.size(), ColonnesMax);
                if (colonnes > m_table->columns())
                    m_table->appendColumns(colonnes - m_table->columns());
                m_finDeLigne = true;
                m_celluleTerminee = false;
            }
        } else if (mot == "nestcell") {
            Caractere(etat, u' ');
        } else {
            return false;
        }
        return true;
    }

    void MotImage(const QByteArray& mot, int p) {
        const int v = std::clamp(p, 0, 1 << 20);
        if (mot == "pngblip")
            m_image.type = "PNG";
        else if (mot == "jpegblip")
            m_image.type = "JPEG";
        else if (mot == "picw")
            m_image.largeur = v;
        else if (mot == "pich")
            m_image.hauteur = v;
        else if (mot == "picwgoal")
            m_image.largeurVoulue = v;
        else if (mot == "pichgoal")
            m_image.hauteurVoulue = v;
        else if (mot == "picscalex")
            m_image.echelleX = std::clamp(p, 1, 1000);
        else if (mot == "picscaley")
            m_image.echelleY = std::clamp(p, 1, 1000);
    }

    void MotNumerotation(const QByteArray& mot, int p) {
        static const QHash<QByteArray, QTextListFormat::Style> styles = {
            {"pnlvlblt", QTextListFormat::ListDisc},      {"pndec", QTextListFormat::ListDecimal},
            {"pnlcltr", QTextListFormat::ListLowerAlpha}, {"pnucltr", QTextListFormat::ListUpperAlpha},
            {"pnlcrm", QTextListFormat::ListLowerRoman},  {"pnucrm", QTextListFormat::ListUpperRoman}};
        const auto s = styles.constFind(mot);
        if (s != styles.constEnd())
            m_styleListe = *s;
        else if (mot == "pnlvl")
            m_niveauListe = std::clamp(p, 1, 9);
        else if (mot == "pnlvlbody" && m_styleListe == QTextListFormat::ListStyleUndefined)
            m_styleListe = QTextListFormat::ListDecimal;
    }

    void FinDestination(const Etat& fin, Etat& parent) {
        switch (fin.destination) {
        case Destination::Signet:
            Vider();
            if (!m_nom.isEmpty())
                m_signetsOuverts.insert(m_nom, Position());
            break;
        case Destination::FinSignet: {
            Vider();
            const auto debut = m_signetsOuverts.constFind(m_nom);
            if (debut != m_signetsOuverts.constEnd() && m_signets.size() < SignetsMax) {
                m_signets.append({*debut, Position(), m_nom});
                m_signetsOuverts.erase(debut);
            }
            break;
        }
        case Destination::Image:
            InsererImage(parent);
            break;
        case Destination::Numerotation:
            if (m_styleListe != QTextListFormat::ListStyleUndefined) {
                parent.paragraphe.liste = m_styleListe;
                parent.paragraphe.niveau = m_niveauListe;
            }
            break;
        default:
            break;
        }
    }

    void Octet(Etat& etat, char c) {
        switch (etat.destination) {
        case Destination::Polices:
            if (c == ';') {
                if (m_policeLue >= 0 && m_polices.size() < TailleTableMax)
                    m_polices.insert(m_policeLue, m_nomPolice.trimmed());
                ++m_versionTables;
                m_policeLue = -1;
                m_nomPolice.clear();
            } else if (m_nomPolice.size() < LongueurNomMax) {
                m_nomPolice += CaractereAnsi(c);
            }
            return;
        case Destination::Couleurs:
            if (c == ';' && m_couleurs.size() < TailleTableMax) {
                m_couleurs.append(m_couleurDefinie ? QColor(m_rouge, m_vert, m_bleu) : QColor());
                ++m_versionTables;
                m_rouge = m_vert = m_bleu = 0;
                m_couleurDefinie = false;
            }
            return;
        case Destination::Signet:
        case Destination::FinSignet:
            if (m_nom.size() < LongueurNomMax && c != ' ')
                m_nom += CaractereAnsi(c);
            return;
        case Destination::Instruction:
            if (m_instruction.size() < LongueurNomMax)
                m_instruction += CaractereAnsi(c);
            return;
        case Destination::Image: {
            const int h = Hexa(c);
            if (h < 0)
                return;
            if (m_image.chiffreEnAttente)
                m_image.donnees.append(char(Hexa(m_image.premierChiffre) * 16 + h));
            else
                m_image.premierChiffre = c;
            m_image.chiffreEnAttente = !m_image.chiffreEnAttente;
            return;
        }
        default:
            Caractere(etat, CaractereAnsi(c));
        }
    }

    void Caractere(const Etat& etat, QChar c) {
        // control characters carry no text (a literal tab stands for \tab)
        if (etat.destination != Destination::Texte || (c.unicode() < 0x20 && c != u'\t'))
            return;
        if (!m_enAttente.isEmpty() && m_tableEnAttente != etat.paragraphe.dansTable)
            Vider();
        if (m_enAttente.isEmpty()) {
            m_formatEnAttente = Format(etat);
            m_tableEnAttente = etat.paragraphe.dansTable;
        }
        m_enAttente.append(c);
    }

    // The character format of a state; the last two are kept, since the text and its paragraph
    // mark take turns.
    const QTextCharFormat& Format(const Etat& etat) {
        for (FormatRetenu& r : m_formatsRetenus)
            if (r.version == m_versionTables && r.etat.MemesCaracteres(etat))
                return r.format;
        FormatRetenu& r = m_formatsRetenus[m_prochainRetenu];
        m_prochainRetenu = 1 - m_prochainRetenu;
        r.version = m_versionTables;
        r.etat = etat;
        r.format = NouveauFormat(etat);
        return r.format;
    }

    QTextCharFormat NouveauFormat(const Etat& etat) const {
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
        if (etat.masque)
            f.setProperty(ProprieteTexteMasque, true);
        if (!etat.champ.isEmpty())
            f.setProperty(ProprieteChampRTF, etat.champ);
        return f;
    }

    // Where the next content goes: a new paragraph after one that ended, the next cell or row of
    // the table being read, or the paragraph after a table that has ended.
    void Preparer(bool dansTable) {
        m_formatAppliqueConnu = m_blocConnu = false;
        if (dansTable) {
            if (!m_table) {
                QTextTableFormat format;
                format.setBorder(0);
                format.setCellSpacing(0);
                format.setCellPadding(0);
                m_table = m_curseur.insertTable(1, std::max<int>(1, m_definition.size()), format);
                m_ligne = m_colonne = 0;
                m_definitionsLignes.clear();
                m_finDeLigne = m_celluleTerminee = m_blocTermine = false;
                m_curseur = m_table->cellAt(0, 0).firstCursorPosition();
                m_liste = nullptr;
                return;
            }
            if (m_finDeLigne && qint64(m_ligne + 2) * m_table->columns() > CellulesTableMax) {
                // a table this large goes on as another one
                TerminerTable();
                Preparer(true);
                return;
            }
            if (m_finDeLigne) {
                // Qt rebuilds a table's grid after each change of its rows: rows are added by
                // doubling, and those left over are taken away when the table ends
                if (m_ligne + 1 >= m_table->rows())
                    m_table->appendRows(
                        std::min(m_table->rows(),
                                 std::max(1, CellulesTableMax / m_table->columns() - m_table->rows())));
                ++m_ligne;
                m_colonne = 0;
                m_finDeLigne = m_celluleTerminee = m_blocTermine = false;
                m_curseur = m_table->cellAt(m_ligne, 0).firstCursorPosition();
                m_liste = nullptr;
                return;
            }
            if (m_celluleTerminee) {
                if (m_colonne + 1 < ColonnesMax) {
                    ++m_colonne;
                    if (m_colonne >= m_table->columns())
                        m_table->appendColumns(1);
                    m_curseur = m_table->cellAt(m_ligne, m_colonne).firstCursorPosition();
                    m_blocTermine = false;
                }
                m_celluleTerminee = false;
                m_liste = nullptr;
            }
        } else if (m_table) {
            TerminerTable();
        }
        if (m_blocTermine) {
            // The new paragraph gets its formats when it ends: it does not join the list of the
            // one before it meanwhile (leaving a list again costs a walk over all its members).
            QTextBlockFormat f = m_curseur.blockFormat();
            if (f.hasProperty(QTextFormat::ObjectIndex))
                f.clearProperty(QTextFormat::ObjectIndex);
            m_curseur.insertBlock(f);
            m_blocTermine = false;
        }
    }

    void TerminerTable() {
        QTextTable* table = m_table;
        m_table = nullptr;
        m_formatAppliqueConnu = m_blocConnu = false;
        if (table->rows() > m_ligne + 1)
            table->removeRows(m_ligne + 1, table->rows() - m_ligne - 1);
        const int lignes = table->rows(), colonnes = table->columns();
        m_definitionsLignes.resize(lignes);
        // Column widths from the first row that defines every column.
        for (const auto& definition : m_definitionsLignes) {
            if (definition.size() != colonnes)
                continue;
            QList<QTextLength> largeurs;
            int gauche = 0;
            for (const DefinitionCellule& d : definition) {
                largeurs.append(
                    QTextLength(QTextLength::FixedLength, std::max(d.droite - gauche, 0) / TwipsParPoint));
                gauche = d.droite;
            }
            QTextTableFormat format = table->format();
            format.setColumnWidthConstraints(largeurs);
            table->setFormat(format);
            break;
        }
        for (int l = 0; l < lignes; ++l) {
            const auto& definition = m_definitionsLignes[l];
            for (int c = 0; c < std::min<int>(colonnes, definition.size()); ++c) {
                const DefinitionCellule& d = definition[c];
                if (d.bordures[0] || d.bordures[1] || d.bordures[2] || d.bordures[3]) {
                    QTextTableCellFormat f;
                    f.setTopBorder(d.bordures[0] / TwipsParPoint);
                    f.setLeftBorder(d.bordures[1] / TwipsParPoint);
                    f.setBottomBorder(d.bordures[2] / TwipsParPoint);
                    f.setRightBorder(d.bordures[3] / TwipsParPoint);
                    f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                    QTextTableCell cellule = table->cellAt(l, c);
                    QTextCharFormat format = cellule.format();
                    format.merge(f);
                    cellule.setFormat(format);
                }
            }
        }
        // Merged cells: a first cell with the cells merged into it on its right and below. Each
        // merge costs a pass over the whole table: past FusionsMax the cells stay apart.
        int fusions = 0;
        for (int l = 0; l < lignes; ++l) {
            const auto& definition = m_definitionsLignes[l];
            for (int c = 0; c < std::min<int>(colonnes, definition.size()); ++c) {
                const DefinitionCellule& d = definition[c];
                int largeur = 1, hauteur = 1;
                if (d.horizontale == Fusion::Premiere)
                    while (c + largeur < std::min<int>(colonnes, definition.size()) &&
                           definition[c + largeur].horizontale == Fusion::Suite)
                        ++largeur;
                if (d.verticale == Fusion::Premiere)
                    while (l + hauteur < lignes && c < m_definitionsLignes[l + hauteur].size() &&
                           m_definitionsLignes[l + hauteur][c].verticale == Fusion::Suite)
                        ++hauteur;
                if ((largeur > 1 || hauteur > 1) && fusions < FusionsMax && table->cellAt(l, c).row() == l &&
                    table->cellAt(l, c).column() == c) {
                    table->mergeCells(l, c, hauteur, largeur);
                    ++fusions;
                }
            }
        }
        m_curseur = table->lastCursorPosition();
        m_curseur.movePosition(QTextCursor::NextBlock);
        m_blocTermine = false;
        m_liste = nullptr;
    }

    void Vider() {
        ViderSuite();
        if (m_enAttente.isEmpty())
            return;
        const bool dansListe = m_formatApplique.hasProperty(QTextFormat::ObjectIndex);
        if (m_blocTermine && !m_tableEnAttente && !m_table && m_formatAppliqueConnu &&
            (!dansListe || (m_liste && m_formatApplique.objectIndex() == m_liste->objectIndex()))) {
            // A paragraph that opens with text after one that ended outside a table: its mark and
            // its text go in one insertion. It has the formats of the paragraph before it, its list
            // included, and its text's until its own are applied when it ends.
            m_enAttente.prepend(QChar::ParagraphSeparator);
            if (dansListe)
                RejoindreListe([&] { m_curseur.insertText(m_enAttente, m_formatEnAttente); });
            else
                m_curseur.insertText(m_enAttente, m_formatEnAttente);
            m_blocTermine = m_formatAppliqueConnu = false;
            m_blocConnu = true;
            m_formatBlocConnu = m_formatApplique;
            m_caracteresBlocConnus = m_formatEnAttente;
        } else {
            Preparer(m_tableEnAttente);
            m_curseur.insertText(m_enAttente, m_formatEnAttente);
        }
        m_enAttente.resize(0); // its room is kept for the next text
    }

    int Position() const { return m_curseur.position(); }

    void Paragraphe(const Etat& etat) {
        if (etat.destination != Destination::Texte || Prolonger(etat))
            return;
        Vider();
        Preparer(etat.paragraphe.dansTable);
        AppliquerParagraphe(etat);
        m_blocTermine = true;
    }

    // A paragraph with text that ends outside a table and a list, after one that ended, with the
    // formats that paragraph and its own text give it anyway: it goes on the run of such
    // paragraphs, inserted as one text when something else comes (Vider). A text of plain
    // paragraphs is then put in with a few insertions rather than one or more a paragraph.
    bool Prolonger(const Etat& etat) {
        const EtatParagraphe& p = etat.paragraphe;
        if (m_enAttente.isEmpty() || m_tableEnAttente || m_table || p.dansTable || !m_blocTermine ||
            !m_formatAppliqueConnu || m_formatApplique.hasProperty(QTextFormat::ObjectIndex) ||
            p.liste != QTextListFormat::ListStyleUndefined || p.sautDePageAvant || m_sautDePage ||
            (!m_suite.isEmpty() && m_formatSuite != m_formatEnAttente) ||
            FormatParagraphe(p, false) != m_formatApplique || FormatMarque(etat) != m_formatEnAttente)
            return false;
        if (m_suite.isEmpty())
            m_formatSuite = m_formatEnAttente;
        m_suite += QChar::ParagraphSeparator;
        m_suite += m_enAttente;
        m_enAttente.resize(0);
        return true;
    }

    void ViderSuite() {
        if (m_suite.isEmpty())
            return;
        // each paragraph of the run takes the formats of the one the cursor is in, and its text's
        m_curseur.insertText(m_suite, m_formatSuite);
        m_suite.resize(0);
    }

    const QTextBlockFormat& FormatParagraphe(const EtatParagraphe& p, bool saut) {
        if (!m_formatParagrapheRetenu || !m_paragrapheRetenu.MemeFormat(p) || m_sautRetenu != saut) {
            m_formatParagraphe = NouveauFormatParagraphe(p, saut);
            m_paragrapheRetenu = p;
            m_sautRetenu = saut;
            m_formatParagrapheRetenu = true;
        }
        return m_formatParagraphe;
    }

    // The format of a paragraph's mark: its state's, neither hidden nor a field.
    const QTextCharFormat& FormatMarque(const Etat& etat) {
        if (!etat.masque && etat.champ.isEmpty())
            return Format(etat);
        Etat caracteres = etat;
        caracteres.masque = false;
        caracteres.champ.clear();
        return Format(caracteres);
    }

    // Puts the cursor's paragraph at the end of the list of the paragraph before it (m_liste) by
    // the edit given. Qt would go over the whole list again for each paragraph that joins it (a
    // walk up the document's tree for each member), which makes a list's cost grow as the square
    // of its length: the list's members are set aside while the paragraph joins, so that Qt only
    // sees the new one, then put back before it. Reading is one edit of the document, which the
    // layout takes whole when it ends: nothing that Qt's walk would have marked is missed. The
    // members are reached through Qt's private side of a list, from the private headers of the
    // very Qt version the build links with.
    template <class Edition> void RejoindreListe(Edition edition) {
        auto* groupe = static_cast<QTextBlockGroupPrivate*>(QObjectPrivate::get(m_liste.data()));
        QList<QTextBlock> membres;
        membres.swap(groupe->blocks);
        edition();
        membres.append(groupe->blocks);
        membres.swap(groupe->blocks);
    }

    void AppliquerParagraphe(const Etat& etat) {
        const EtatParagraphe& p = etat.paragraphe;
        const bool saut = p.sautDePageAvant || m_sautDePage;
        m_sautDePage = false;
        QTextBlockFormat f = FormatParagraphe(p, saut);
        // The paragraph goes on the list of the one before it when it has the same style and level.
        const bool puces = p.liste == QTextListFormat::ListDisc || p.liste == QTextListFormat::ListCircle ||
                           p.liste == QTextListFormat::ListSquare;
        const bool suite = p.liste != QTextListFormat::ListStyleUndefined && m_liste &&
                           m_styleListeCourante == p.liste && m_niveauListeCourant == p.niveau &&
                           m_elementsListe < (puces ? ElementsListePucesMax : ElementsListeNumeroteeMax);
        if (suite) {
            f.setObjectIndex(m_liste->objectIndex());
            ++m_elementsListe;
        }
        // Formats set only when they change: a paragraph takes those of the one before it.
        if ((m_blocConnu ? m_formatBlocConnu : m_curseur.blockFormat()) != f) {
            if (suite)
                RejoindreListe([&] { m_curseur.setBlockFormat(f); });
            else
                m_curseur.setBlockFormat(f);
        }
        const QTextCharFormat& fc = FormatMarque(etat);
        if ((m_blocConnu ? m_caracteresBlocConnus : m_curseur.blockCharFormat()) != fc)
            m_curseur.setBlockCharFormat(fc);
        m_blocConnu = false;
        m_formatApplique = f;
        if (p.liste == QTextListFormat::ListStyleUndefined) {
            m_liste = nullptr;
        } else if (!suite) {
            QTextListFormat liste;
            liste.setStyle(p.liste);
            liste.setIndent(p.niveau);
            m_liste = m_curseur.createList(liste);
            m_styleListeCourante = p.liste;
            m_niveauListeCourant = p.niveau;
            m_elementsListe = 1;
            m_formatApplique = m_curseur.blockFormat();
        }
        m_formatAppliqueConnu = true;
    }

    static QTextBlockFormat NouveauFormatParagraphe(const EtatParagraphe& p, bool saut) {
        QTextBlockFormat f;
        f.setAlignment(p.alignement);
        if (p.gauche)
            f.setLeftMargin(p.gauche / TwipsParPoint);
        if (p.droite)
            f.setRightMargin(p.droite / TwipsParPoint);
        if (p.premiereLigne)
            f.setTextIndent(p.premiereLigne / TwipsParPoint);
        if (p.avant)
            f.setTopMargin(p.avant / TwipsParPoint);
        if (p.apres)
            f.setBottomMargin(p.apres / TwipsParPoint);
        if (p.interligne > 0 && p.interligneMultiple)
            f.setLineHeight(p.interligne * 100.0 / 240, QTextBlockFormat::ProportionalHeight);
        else if (p.interligne > 0)
            f.setLineHeight(p.interligne / TwipsParPoint, QTextBlockFormat::MinimumHeight);
        else if (p.interligne < 0)
            f.setLineHeight(-p.interligne / TwipsParPoint, QTextBlockFormat::FixedHeight);
        if (!p.tabulations.isEmpty())
            f.setTabPositions(p.tabulations);
        if (saut)
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        return f;
    }

    void InsererImage(const Etat& etat) {
        if (etat.destination != Destination::Texte || !m_image.type)
            return;
        // the image readers refuse a picture larger than their allocation limit (128 MB)
        const QImage image = QImage::fromData(m_image.donnees, m_image.type);
        if (image.isNull())
            return;
        Vider();
        Preparer(etat.paragraphe.dansTable);
        const QString nom = u"rtf-image-%1"_qs.arg(++m_images);
        m_doc.addResource(QTextDocument::ImageResource, QUrl(nom), image);
        QTextImageFormat f;
        f.setName(nom);
        const double largeur =
            m_image.largeurVoulue > 0 ? m_image.largeurVoulue / double(TwipsParPixel) : image.width();
        const double hauteur =
            m_image.hauteurVoulue > 0 ? m_image.hauteurVoulue / double(TwipsParPixel) : image.height();
        f.setWidth(largeur * m_image.echelleX / 100);
        f.setHeight(hauteur * m_image.echelleY / 100);
        m_curseur.insertImage(f);
    }

    // A bookmark spans the text between its start and its end; an empty one takes the character
    // after it, where there is one. Each piece of text in another format costs a change of format:
    // past PiecesSignetsMax of them, the remaining bookmarks are left out.
    void PoserSignets() {
        const int fin = m_doc.characterCount() - 1;
        int budget = PiecesSignetsMax;
        for (const Signet& s : std::as_const(m_signets)) {
            const int debut = s.debut;
            const int arret = s.fin > debut ? s.fin : std::min(debut + 1, fin);
            // the pieces first: changing a format while walking the fragments would move them
            struct Piece {
                int debut, fin;
                QStringList noms;
            };
            std::vector<Piece> pieces;
            for (QTextBlock bloc = m_doc.findBlock(debut); bloc.isValid() && bloc.position() < arret;
                 bloc = bloc.next()) {
                for (auto it = bloc.begin(); !it.atEnd(); ++it) {
                    const QTextFragment fragment = it.fragment();
                    const int a = std::max(debut, fragment.position());
                    const int b = std::min(arret, fragment.position() + fragment.length());
                    QStringList noms = fragment.charFormat().anchorNames();
                    if (a >= b || noms.contains(s.nom))
                        continue;
                    noms.append(s.nom);
                    pieces.push_back({a, b, noms});
                }
            }
            budget -= int(pieces.size());
            if (budget < 0)
                return;
            for (const Piece& p : pieces) {
                QTextCharFormat f;
                f.setAnchorNames(p.noms);
                QTextCursor c(&m_doc);
                c.setPosition(p.debut);
                c.setPosition(p.fin, QTextCursor::KeepAnchor);
                c.mergeCharFormat(f);
            }
        }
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
    QTextDocument& m_doc;
    QTextCursor m_curseur;
    QString m_enAttente;
    QTextCharFormat m_formatEnAttente;
    QString m_suite; // the run of ended paragraphs not yet inserted, each behind its separator
    QTextCharFormat m_formatSuite;
    bool m_tableEnAttente = false;
    int m_aSauter = 0; // characters still to skip after a \uN
    bool m_etoile = false;
    bool m_blocTermine = false; // the current paragraph has ended: content opens a new one
    bool m_sautDePage = false;  // the next paragraph starts a page
    QHash<int, QString> m_polices;
    int m_policeDefaut = 0;
    int m_policeLue = -1;
    QString m_nomPolice;
    QList<QColor> m_couleurs;
    int m_rouge = 0, m_vert = 0, m_bleu = 0;
    bool m_couleurDefinie = false;
    QString m_nom;         // bookmark being read
    QString m_instruction; // field instruction being read
    QHash<QString, int> m_signetsOuverts;
    QList<Signet> m_signets;
    Image m_image;
    int m_images = 0;
    QTextListFormat::Style m_styleListe = QTextListFormat::ListStyleUndefined;
    int m_niveauListe = 1;
    QPointer<QTextList> m_liste; // the list the last paragraph joined; gone when Qt drops it
    QTextListFormat::Style m_styleListeCourante = QTextListFormat::ListStyleUndefined; // its style
    int m_niveauListeCourant = 0;                                                      // its level
    int m_elementsListe = 0;                                                           // its paragraphs
    // Formats already made: the character formats of two states, the last paragraph format.
    struct FormatRetenu {
        int version = -1;
        Etat etat;
        QTextCharFormat format;
    };
    FormatRetenu m_formatsRetenus[2];
    int m_prochainRetenu = 0;
    int m_versionTables = 0; // changes with the font and colour tables and the default font
    bool m_formatParagrapheRetenu = false;
    EtatParagraphe m_paragrapheRetenu;
    bool m_sautRetenu = false;
    QTextBlockFormat m_formatParagraphe;
    // The formats of the paragraph last formatted, while the cursor stays in it, and those of the
    // paragraph opened after it with its text, until it ends.
    bool m_formatAppliqueConnu = false;
    QTextBlockFormat m_formatApplique;
    bool m_blocConnu = false;
    QTextBlockFormat m_formatBlocConnu;
    QTextCharFormat m_caracteresBlocConnus;
    // Tables.
    QTextTable* m_table = nullptr;
    int m_ligne = 0, m_colonne = 0;
    bool m_finDeLigne = false, m_celluleTerminee = false;
    QList<DefinitionCellule> m_definition;
    DefinitionCellule m_celluleLue;
    int m_bordure = -1;
    QList<QList<DefinitionCellule>> m_definitionsLignes;
};

bool EstRTF(QByteArrayView rtf) {
    qsizetype i = 0;
    while (i < rtf.size() && (rtf[i] == ' ' || rtf[i] == '\t' || rtf[i] == '\r' || rtf[i] == '\n'))
        ++i;
    return rtf.sliced(i).startsWith("{\\rtf");
}

} // namespace

bool LireRTF(QByteArrayView rtf, QTextDocument& doc) {
    doc.clear();
    if (!EstRTF(rtf))
        return false;
    Lecteur(rtf, doc).Lire();
    return true;
}

QString TexteDeRTF(QByteArrayView rtf) {
    QTextDocument doc;
    if (!LireRTF(rtf, doc))
        return AnsiVersUnicode(rtf);
    return TexteVisible(doc);
}
