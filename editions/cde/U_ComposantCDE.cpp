/*
 * Gives sheet components their common behaviour: conversions between the sheet file's colours and
 * fonts and Qt's, the canvas of a print destination, and the base class that reads, writes, paints
 * and prints a component. Reading goes through Lire, which hands the record to the descendant's
 * Coller and then enforces a minimum size. Painting goes through Paint, which calls the
 * descendant's Peindre and then adds the style tag, while printing starts from the rectangle
 * computed by Imprime. With an engine in ImpressionCDE, the canvas and printer geometry come from
 * it, otherwise from the process-wide targets.
 */
#include "editions/cde/U_ComposantCDE.h"

#include "editions/impression/U_PrinterPrevu.h"
#include "platform/rendu/Dessin.h"

#include <QtCore/QIODevice>
#include <QtCore/QStringList>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <array>
#include <cmath>
#include <mutex>

namespace {

// Guards the pictures folder, which worker threads may read while another thread sets it.
std::mutex verrouImages;
QString& repertoireImages() {
    static QString r;
    return r;
}

const QString crlf = QStringLiteral("\r\n");

} // namespace

int HauteurPageCDE(TOrientationImpression Orientation) {
    return Orientation == TOrientationImpression::poLandscape ? 748 : 1078;
}

QColor CouleurCDE(quint32 Couleur) {
    // Red is the lowest byte: 0x008000 gives red 0, green 128, blue 0.
    return QColor(int(Couleur & 0xFF), int((Couleur >> 8) & 0xFF), int((Couleur >> 16) & 0xFF));
}

quint32 CouleurDepuisQColor(const QColor& Couleur) {
    return quint32(Couleur.red()) | (quint32(Couleur.green()) << 8) | (quint32(Couleur.blue()) << 16);
}

QFont PoliceDepuisCDE(const TPoliceCDE& Police) {
    // A sheet file may hold a font without name or size: the application's font stands in for
    // what is missing (a font without family cannot be recorded on a preview page).
    const QFont defaut = QGuiApplication::font();
    QFont f(Police.Nom);
    if (f.families().isEmpty())
        f.setFamilies(defaut.families());
    // 8 points give 8 * 96 / 72 = 10.67, so 11 pixels. The floor of 1 is needed because Qt refuses
    // a pixel size of 0 or less. For a font set in points pixelSize() is -1, so the default font's
    // size is then converted from its points.
    if (Police.Taille > 0)
        f.setPixelSize(std::max(1, MulDiv(Police.Taille, PixelsParPouceEcran, 72)));
    else
        f.setPixelSize(defaut.pixelSize() > 0
                           ? defaut.pixelSize()
                           : std::max(1, qRound(defaut.pointSizeF() * PixelsParPouceEcran / 72)));
    // The style bits must stay the same as in PoliceVersCDE: 1 bold, 2 italic, 4 underline, 8
    // strike-out. Bold italic is 3.
    f.setBold(Police.Style & 1);
    f.setItalic(Police.Style & 2);
    f.setUnderline(Police.Style & 4);
    f.setStrikeOut(Police.Style & 8);
    return f;
}

TPoliceCDE PoliceVersCDE(const QFont& Police, quint32 Couleur) {
    TPoliceCDE p;
    p.Nom = Police.family();
    // Expects a font sized in pixels. 11 pixels give 8.25, stored as 8, so an 8-point font
    // survives the round trip through PoliceDepuisCDE.
    p.Taille = MulDiv(Police.pixelSize(), 72, PixelsParPouceEcran);
    p.Style = quint8((Police.bold() ? 1 : 0) | (Police.italic() ? 2 : 0) | (Police.underline() ? 4 : 0) |
                     (Police.strikeOut() ? 8 : 0));
    p.Couleur = Couleur;
    return p;
}

QPainter& CanvasDestination(TDestinationImpression Destination) {
    QPainter* c = nullptr;
    switch (Destination) {
    case diNeant:
        c = PrinterPrevuNeant().Canvas();
        break;
    case diImprimante:
        c = Imprimante().Canvas();
        break;
    case diPrevu:
    case diEMF:
        c = PrinterPrevu().Canvas();
        break;
    case diPDF:
        c = ImprimantePDF(nullptr).Canvas();
        break;
    default:
        break;
    }
    if (!c)
        throw EMoteurImpression(ceAutreErreur, QStringLiteral("Canvas non défini pour cette destination !"));
    return *c;
}

QString TexteMarqueStyle(TEltStyle Ancre) {
    // Indexed by the anchor's value minus 1, so the order must follow TEltStyle up to
    // esCommentaire. A new style element needs its tag at the matching place.
    static const std::array<const char*, 23> textes = {
        "(fdp)", "(t)",  "(t1)", "(t2)", "(t3)", "(t4)", "(t5)", "(tx1)", "(tx2)", "(tx3)", "(tx4)", "(tx5)",
        "(n1)",  "(n2)", "(n3)", "(n4)", "(n5)", "(f1)", "(f2)", "(f3)",  "(f4)",  "(f5)",  "(comm)"};
    // Keeps the index below within the 23 entries.
    if (Ancre == esAucun || Ancre > esCommentaire)
        return {};
    return QString::fromLatin1(textes[Ancre - 1]);
}

const TEnregLabel& EnregLabelDefaut() {
    // Built once on the first call and then shared by reference; the language makes this
    // initialisation thread-safe.
    static const TEnregLabel e = [] {
        TEnregLabel l;
        l.Libelle = QStringLiteral("#VIDE");
        l.Transparent = true;
        l.AutoTaille = true;
        l.CouleurFond = 0xFFFFFF;
        l.Alignement = 0;
        l.Style = esAucun;
        l.Police.Nom = QStringLiteral("Times New Roman");
        l.Police.Taille = 8;
        l.Police.Style = 0;
        l.Police.Couleur = 0;
        return l;
    }();
    return e;
}

QString RepertoireImagesCDE() {
    // The folder is copied while the lock is held, so the caller's text cannot change under it.
    std::lock_guard l(verrouImages);
    return repertoireImages();
}

void DefinirRepertoireImagesCDE(const QString& Repertoire) {
    std::lock_guard l(verrouImages);
    repertoireImages() = Repertoire;
}

void TextOutCDE(QPainter& Canvas, int x, int y, const QString& Texte) {
    // The 1 x 1 rectangle only fixes the top-left corner, and TextDontClip lets the text run past
    // it. Drawing at a plain point would take y as the baseline instead.
    Canvas.drawText(QRect(x, y, 1, 1), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine,
                    Texte);
}

// ---- TCComposant ----

TCComposant::TCComposant() = default;
TCComposant::~TCComposant() = default;

void TCComposant::SetBounds(int Left, int Top, int Width, int Height) {
    FLeft = Left;
    FTop = Top;
    FWidth = Width;
    FHeight = Height;
}

int TCComposant::GetTailleEnreg() const {
    return TailleEnregCDE(GetTypeEnreg(), VersionCDE);
}

void TCComposant::Lire(int Version, QIODevice& Fichier) {
    if (Version < 4 || Version > VersionCDE)
        throw EMoteurImpression(ceMauvaisFormat, QString());
    bool lu = false;
    // A descendant that returns true has consumed its record, so nothing more is read here. One
    // that returns false must leave the device where it was, because the general reading below
    // starts from that position.
    if (Version < VersionCDE)
        lu = ConvertirFormat(Version, Fichier);
    if (!lu)
        Coller(LireEnregCDE(GetTypeEnreg(), Version, Fichier));
    // Goes through the virtual SetBounds, so descendants see the corrected size too. Both reading
    // paths come here, before ConvertirDonnees.
    SetBounds(FLeft, FTop, std::max(FWidth, 5), std::max(FHeight, 5));
    ConvertirDonnees(Version);
}

void TCComposant::Ecrire(QIODevice& Fichier) const {
    EcrireEnregCDE(Fichier, Copier());
}

bool TCComposant::ConvertirFormat(int, QIODevice&) {
    return false;
}
void TCComposant::ConvertirDonnees(int) {}

void TCComposant::CollerCadre(const TCadreCDE& Cadre) {
    QRect r;
    AjouterDecalageConception(RectCadre(Cadre), r);
    SetBoundsRect(r);
}

TCadreCDE TCComposant::CopierCadre() const {
    QRect r;
    RetirerDecalageConception(BoundsRect(), r);
    return CadreRect(r);
}

void TCComposant::Paint(QPainter& Canvas) {
    // The save and restore undo any pen, font, clip or transform left by Peindre, so the tag is
    // drawn from the component's own origin, on top of its content.
    Canvas.save();
    Peindre(Canvas);
    Canvas.restore();
    DessinerMarqueStyle(Canvas);
}

void TCComposant::Peindre(QPainter&) {}

void TCComposant::DessinerMarqueStyle(QPainter& Canvas) {
    if (!FModeConception || AncreStyle == esAucun || !MarqueStyleVisible())
        return;
    const QString t = TexteMarqueStyle(AncreStyle);
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(MulDiv(6, PixelsParPouceEcran, 72));
    Canvas.save();
    Canvas.setFont(f);
    Canvas.setPen(CouleurCDE(0x008000));
    // Right-aligned with a 2-pixel margin: in a component 100 wide, a tag measuring 20 starts at x
    // = 78.
    TextOutCDE(Canvas, FWidth - MesureTexte().LargeurTexte(f, t) - 2, 2, t);
    Canvas.restore();
}

TInfosMargesImp TCComposant::MargesImprimante() const {
    return ImpressionCDE ? ImpressionCDE->InfosMargesImp() : Imprimante().InfosMargesImp();
}

int TCComposant::ResolutionImprimante() const {
    // The vertical resolution is taken because PoliceImpression scales font heights with it.
    return ImpressionCDE ? ImpressionCDE->ResolutionImprimante() : Imprimante().Geometrie().PixelsParPouceY;
}

TOrientationImpression TCComposant::OrientationImpression() const {
    return ImpressionCDE ? ImpressionCDE->Orientation() : Imprimante().Orientation();
}

QFont TCComposant::PoliceImpression(TDestinationImpression Destination, QFont Police) const {
    // At 600 pixels per inch an 11-pixel font becomes 11 * 600 / 96 = 68.75, so 69. A font without
    // a pixel size is returned as it is.
    if (Destination == diImprimante && Police.pixelSize() > 0)
        Police.setPixelSize(
            std::max(1, MulDiv(Police.pixelSize(), ResolutionImprimante(), PixelsParPouceEcran)));
    return Police;
}

void TCComposant::Imprime(TDestinationImpression Destination, QRect& Rect) {
    // Right and bottom are the last pixels inside: a component at 100 with a width of 10 runs from
    // 100 to 109.
    int l = FLeft, t = FTop, r = FLeft + FWidth - 1, b = FTop + FHeight - 1;
    if (Destination == diImprimante) {
        const TInfosMargesImp m = MargesImprimante();
        const bool paysage = OrientationImpression() == TOrientationImpression::poLandscape;
        // The design page swaps its two sides in landscape. In portrait, a top of 539 is half of
        // 1078, so on a printable height of 6600 it lands at 3300 plus the top of the printable
        // area.
        const int dv = paysage ? 748 : 1078, dh = paysage ? 1078 : 748;
        t = MulDiv(t, m.Hauteur, dv) + m.Page.top();
        b = MulDiv(b, m.Hauteur, dv) + m.Page.top();
        l = MulDiv(l, m.Largeur, dh) + m.Page.left();
        r = MulDiv(r, m.Largeur, dh) + m.Page.left();
    } else if (Destination == diPDF) {
        // The PDF margin is read from the engine's target, so this destination has no process-wide
        // fallback, unlike the printer.
        if (!ImpressionCDE)
            throw EMoteurImpression(ceAutreErreur, QStringLiteral("\"ImpressionCDE\" non assigné !"));
        const int marge = ImpressionCDE->ImprimantePDF().Marge();
        l += marge;
        t += marge;
        r += marge;
        b += marge;
    }
    // This QRect constructor counts both corners as inside, which matches the inclusive values
    // above.
    Rect = QRect(QPoint(l, t), QPoint(r, b));
}

QPainter& TCComposant::CanvasDestination(TDestinationImpression Destination) {
    if (ImpressionCDE) {
        // An assigned engine without a canvas raises an error; the process-wide targets are not
        // tried in its place.
        if (QPainter* c = ImpressionCDE->CanvasDestination(Destination))
            return *c;
        throw EMoteurImpression(ceAutreErreur, QStringLiteral("Canvas non défini pour cette destination !"));
    }
    // The leading :: is required: the member hides the free function of the same name, and the
    // call would otherwise recurse without end.
    return ::CanvasDestination(Destination);
}

QString TCComposant::CouperLignes(TDestinationImpression Destination, int Largeur,
                                  const QFont& Police) const {
    if (Destination == diNeant || Caption.isEmpty())
        return Caption;
    QString texte = Caption;
    texte.replace(crlf, QStringLiteral("§"));
    const QStringList paragraphes = texte.split(u'§');
    QStringList resultat;
    for (const QString& p : paragraphes) {
        const int largeurP = MesureTexte().LargeurTexte(Police, p);
        // Also avoids the division by zero below when the measured width is nothing.
        if (p.isEmpty() || largeurP <= 0) {
            resultat << p;
            continue;
        }
        // An estimate from the average character width: a paragraph of 100 characters measuring
        // 500 pixels averages 5, so a width of 200 holds n = 40.
        const int n = int(std::lround(double(Largeur) / (double(largeurP) / p.size())));
        QString ligne;  // the current line
        QString sortie; // the paragraph with its breaks
        for (const QChar c : p) {
            ligne += c;
            // The break comes one character early, at 39 when n is 40. What follows the last blank
            // starts the next line. Without a blank the line goes on growing, and breaks at the
            // first blank that comes.
            if (ligne.size() >= n - 1) {
                const int blanc = ligne.lastIndexOf(u' ');
                if (blanc >= 0) {
                    sortie += ligne.left(blanc + 1) + crlf;
                    ligne = ligne.mid(blanc + 1);
                }
            }
        }
        resultat << sortie + ligne;
    }
    return resultat.join(crlf);
}

QFont TCComposant::AjusterPoliceLargeur(int Largeur, QFont Police) const {
    if (Caption.size() <= 3)
        return Police;
    // The longest line is chosen by its number of characters, not by its measured width.
    QString ligne;
    for (const QString& l : Caption.split(crlf))
        if (l.size() > ligne.size())
            ligne = l;
    const int cible = Largeur + 2;
    // A measurement that never grows or shrinks must not hold the printing: the height stays
    // between 1 and 1,000 pixels.
    constexpr int hauteurMax = 1000;
    auto largeur = [&] { return MesureTexte().LargeurTexte(Police, ligne); };
    // With a width of 7 pixels per pixel of height and a target of 102, a font of 20 shrinks to 14
    // (98). A font of 10 grows to 15 (105), then steps back to 14.
    if (largeur() > cible) {
        while (largeur() > cible && Police.pixelSize() > 1)
            Police.setPixelSize(Police.pixelSize() - 1);
    } else {
        while (largeur() < cible && Police.pixelSize() < hauteurMax)
            Police.setPixelSize(Police.pixelSize() + 1);
        Police.setPixelSize(std::max(1, Police.pixelSize() - 1));
    }
    return Police;
}
