/*
 * Turns a report made of bands and controls into recorded pages, then replays those pages on a
 * printer or into a PDF. Preparation walks the records of the data set and the items of the
 * strings bands, lays each band out in screen pixels and draws it into a QPicture, closing a page
 * when the next body band does not fit. Printing and PDF export prepare the report first if needed
 * and then scale the same pictures to the resolution of the output, so the line breaks are decided
 * once. An export filter receives its calls during the preparation itself, not from the stored
 * pages.
 */
#include "platform/rendu/Rapport.h"
#include "platform/Exception.h"
#include "platform/Formats.h"
#include "platform/dataset/TMemDataSet.h"
#include "platform/rendu/Dessin.h"
#include "platform/rendu/ImpressionPDF.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QScopeGuard>
#include <QtCore/QThread>
#include <QtGui/QPainter>
#include <QtGui/QPicture>
#include <QtPrintSupport/QPrinter>
#include <algorithm>
#include <cmath>

namespace {

// Millimetres to screen pixels.
int MillimetresEnPixels(double Millimetres) {
    // 25.4 mm gives exactly PixelsParPouceEcran pixels; other lengths are rounded to the nearest
    // pixel.
    return int(std::lround(Millimetres * PixelsParPouceEcran / 25.4));
}

// A Delphi-style date or time pattern of the format settings as a Qt pattern: "/" and ":" stand
// for the settings' separators; in a date "m" is the month, in a time "n" is the minute.
QString MotifQt(const QString& Motif, bool Heure) {
    // Separators are put between quotes so that Qt copies them as they are. With "-" as date
    // separator, "dd/mm/yyyy" becomes "dd'-'MM'-'yyyy"; with ":" as time separator, "hh:nn:ss"
    // becomes "hh':'mm':'ss". Letters that need no translation pass through unchanged.
    const TFormatSettings& f = FormatSettings();
    QString resultat;
    for (const QChar c : Motif) {
        if (c == u'/')
            resultat += u'\'' + QString(f.DateSeparator) + u'\'';
        else if (c == u':')
            resultat += u'\'' + QString(f.TimeSeparator) + u'\'';
        else if (!Heure && c == u'm')
            resultat += u'M';
        else if (Heure && c == u'n')
            resultat += u'm';
        else
            resultat += c;
    }
    return resultat;
}

// Raises Exception when called from a thread other than the one the application object lives in.
// Without an application object there is nothing to compare with, and the call passes.
void VerifierThreadPrincipal() {
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        throw Exception(
            QStringLiteral("Un état ne peut être préparé que par le fil principal du programme !"));
}

} // namespace

// Splits a text into the lines to print and measures each of them: Lignes and Largeurs are emptied
// first and then grow together, so they end with the same size. An empty text still gives one
// empty line. Without WordWrap the text is split at its line breaks alone, whatever the width.
void DecouperLignes(const QFont& Police, const QString& Texte, int Largeur, bool WordWrap,
                    QStringList& Lignes, QList<int>& Largeurs) {
    Lignes.clear();
    Largeurs.clear();
    const TMesureTexte& mesure = MesureTexte();
    const auto ajouter = [&](const QString& ligne, int largeur) {
        Lignes.append(ligne);
        Largeurs.append(largeur);
    };
    const auto ajouterParagraphe = [&](const QString& paragraphe) {
        const int largeurParagraphe = mesure.LargeurTexte(Police, paragraphe);
        if (!WordWrap || largeurParagraphe <= Largeur) {
            ajouter(paragraphe, largeurParagraphe);
            return;
        }
        // Each line takes the most words that fit, found by halving (widths grow with the words),
        // so a long paragraph costs a few measurements a line.
        QStringList mots = paragraphe.split(u' ');
        // Words are split at single spaces and empty parts are kept, so joining them again
        // restores runs of spaces inside a line. The space at which a line is broken is dropped.
        const auto joindre = [&](qsizetype debut, qsizetype fin) {
            return mots.mid(debut, fin - debut).join(u' ');
        };
        qsizetype debut = 0;
        while (debut < mots.size()) {
            const QString& premier = mots.at(debut);
            const int largeurPremier = mesure.LargeurTexte(Police, premier);
            if (largeurPremier > Largeur && premier.size() > 1) {
                // A word wider than the line is cut at characters (at least one a line); its rest
                // begins the next line.
                qsizetype ok = 1, haut = premier.size() - 1;
                // The search keeps "ok" as the longest start known to fit (one character is
                // accepted even if too wide) and "haut" as the longest still possible. The whole
                // word is already known not to fit, hence size - 1. For 9 characters of which 6
                // fit: 5 fits, 7 does not, 6 fits, so 6 are printed and 3 remain.
                int largeurOk = mesure.LargeurTexte(Police, premier.left(1));
                while (ok < haut) {
                    // Rounded up so that milieu is greater than ok: rounded down, ok = 4 and haut
                    // = 5 would try 4 again without end.
                    const qsizetype milieu = (ok + haut + 1) / 2;
                    const int l = mesure.LargeurTexte(Police, premier.left(milieu));
                    if (l <= Largeur) {
                        ok = milieu;
                        largeurOk = l;
                    } else {
                        haut = milieu - 1;
                    }
                }
                ajouter(premier.left(ok), largeurOk);
                // The rest takes the word's place in the list and debut does not move, so the next
                // turn treats it like a whole word and may join the following words to it.
                // "premier" refers to this same element, which is why its start is added to the
                // lines before the element is overwritten.
                mots[debut] = premier.mid(ok);
                continue;
            }
            // The first word is taken without condition: it fits, or is a single character that
            // cannot be cut. Each turn therefore moves debut forward and the loop ends. "haut" is
            // an exclusive end, so ok = debut + 1 means one word.
            qsizetype ok = debut + 1, haut = mots.size();
            int largeurOk = largeurPremier;
            while (ok < haut) {
                const qsizetype milieu = (ok + haut + 1) / 2;
                const int l = mesure.LargeurTexte(Police, joindre(debut, milieu));
                if (l <= Largeur) {
                    ok = milieu;
                    largeurOk = l;
                } else {
                    haut = milieu - 1;
                }
            }
            ajouter(joindre(debut, ok), largeurOk);
            debut = ok;
        }
    };
    // A text without line breaks, the simple case, is handled without copying or splitting it.
    if (!Texte.contains(u'\n') && !Texte.contains(u'\r')) {
        ajouterParagraphe(Texte);
        return;
    }
    QString texte = Texte;
    // The pair must be replaced before the lone carriage return: the other way round "a\r\nb"
    // would become "a\n\nb" and gain an empty line.
    texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    for (const QString& paragraphe : texte.split(u'\n'))
        ajouterParagraphe(paragraphe);
}

// Same split as DecouperLignes, for callers that have no use for the widths.
QStringList LignesTexteRapport(const QFont& Police, const QString& Texte, int Largeur, bool WordWrap) {
    QStringList lignes;
    QList<int> largeurs;
    DecouperLignes(Police, Texte, Largeur, WordWrap, lignes, largeurs);
    return lignes;
}

namespace {

// The font drawn on a page: a point size becomes the whole number of screen pixels it covers, so
// that recorded pages do not depend on the resolution of the display.
QFont PoliceDessin(const QFont& Police) {
    // A font defined in pixels has no positive point size and is returned unchanged. Otherwise 72
    // points give PixelsParPouceEcran pixels, and a tiny size is raised to 1 because Qt does not
    // accept a pixel size of zero.
    QFont dessin = Police;
    if (Police.pointSizeF() > 0)
        dessin.setPixelSize(std::max(1, int(std::lround(Police.pointSizeF() * PixelsParPouceEcran / 72.0))));
    return dessin;
}

} // namespace

// =============================================================================================
// Controls

TQRPrintable::TQRPrintable() : Font(QStringLiteral("Arial"), 10) {}
TQRPrintable::~TQRPrintable() = default;

// Null for a control that has not been added to a band; callers must test it.
QuickRep* TQRPrintable::Report() const {
    return parent_ ? parent_->ParentReport() : nullptr;
}

// The order of the list is the drawing order, so the last control covers the others. The rotation
// shifts the following controls down by one and keeps their order: A, B, C becomes B, C, A when A
// is brought to front.
void TQRPrintable::BringToFront() {
    if (!parent_)
        return;
    auto& liste = parent_->controles_;
    const auto it =
        std::find_if(liste.begin(), liste.end(), [this](const auto& c) { return c.get() == this; });
    std::rotate(it, it + 1, liste.end());
}

// Resolved in order: a text between quotes is printed without them, the name of a strings band
// gives that band's Item(), and anything else is printed as written. The size test keeps a lone
// quote from counting as both the opening and the closing one.
QString TQRExpr::TexteImprime() const {
    if (Expression.size() >= 2 && Expression.startsWith(u'\'') && Expression.endsWith(u'\''))
        return Expression.mid(1, Expression.size() - 2);
    if (const QuickRep* rapport = Report())
        if (const TQRStringsBand* bande = rapport->StringsBandCourante(Expression))
            return bande->Item();
    return Expression;
}

// Text serves as a prefix to the value. The date and time come from the report's print date when
// it is valid, so controls printed on different pages agree; otherwise the current time is used.
// Outside a report the page number is 0.
QString TQRSysData::TexteImprime() const {
    const QuickRep* rapport = Report();
    const QDateTime moment = rapport && rapport->DateImpression().isValid() ? rapport->DateImpression()
                                                                            : QDateTime::currentDateTime();
    const TFormatSettings& f = FormatSettings();
    switch (Data) {
    case qrsDate:
        return Text + moment.date().toString(MotifQt(f.ShortDateFormat, false));
    case qrsTime:
        return Text + moment.time().toString(MotifQt(f.LongTimeFormat, true));
    case qrsDateTime:
        return Text + moment.date().toString(MotifQt(f.ShortDateFormat, false)) + u' ' +
               moment.time().toString(MotifQt(f.LongTimeFormat, true));
    case qrsPageNumber:
        return Text + QString::number(rapport ? rapport->PageNumber() : 0);
    }
    return Text;
}

// A missing or closed data set and an unknown field all print as an empty text rather than raising
// an error. The value is that of the record the data set stands on, which the preparation moves
// forward.
QString TQRDBText::TexteImprime() const {
    if (!DataSet || !DataSet->Active())
        return QString();
    const TField* champ = DataSet->FindField(DataField);
    return champ ? champ->DisplayText() : QString();
}

// =============================================================================================
// Bands

TQRCustomBand::TQRCustomBand(TQRBandType Type, const QString& Name) : Name(Name), type_(Type) {}
TQRCustomBand::~TQRCustomBand() = default;

// The band becomes the owner; the returned pointer is valid as long as the band keeps the control.
// Controls are laid out and drawn in the order they were added.
TQRPrintable* TQRCustomBand::Ajouter(std::unique_ptr<TQRPrintable> Controle) {
    Controle->parent_ = this;
    controles_.push_back(std::move(Controle));
    return controles_.back().get();
}

// =============================================================================================
// Printer

TQRPrinter::TQRPrinter() = default;
TQRPrinter::~TQRPrinter() = default;

int TQRPrinter::PageCount() const {
    return int(pages_.size());
}

// Pages are numbered from 1, so Page(1) is pages_[0]. The result refers to the stored picture and
// no longer holds after Cleanup, which a new preparation calls.
const QPicture& TQRPrinter::Page(int Numero) const {
    if (Numero < 1 || Numero > PageCount())
        throw Exception(QStringLiteral("La page %1 de l'état n'existe pas !").arg(Numero));
    return pages_[size_t(Numero - 1)];
}

void TQRPrinter::Cleanup() {
    pages_.clear();
    pages_.shrink_to_fit();
}

// Created on first use. Print() tests imprimante_ directly instead of calling this, so that
// printing does not create a QPrinter just to look at its settings.
QPrinter& TQRPrinter::Imprimante() {
    if (!imprimante_)
        imprimante_ = std::make_unique<QPrinter>();
    return *imprimante_;
}

// =============================================================================================
// Report

QuickRep::QuickRep(const QString& Name) : Name(Name), Font(QStringLiteral("Arial"), 10) {}
QuickRep::~QuickRep() = default;

// The report owns its bands, and their order here is the order in which bands of the same type
// print.
TQRCustomBand* QuickRep::ajouter(std::unique_ptr<TQRCustomBand> Bande) {
    Bande->report_ = this;
    bandes_.push_back(std::move(Bande));
    return bandes_.back().get();
}

TQRBand* QuickRep::AjouterBande(TQRBandType Type, const QString& Name) {
    // These two types have their own methods: a child needs a parent, and a band of type rbStrings
    // is cast to TQRStringsBand elsewhere, which a plain TQRBand would not withstand.
    if (Type == rbChild || Type == rbStrings)
        throw Exception(QStringLiteral("Type de bande incorrect pour %1 !").arg(Name));
    return static_cast<TQRBand*>(ajouter(std::make_unique<TQRBand>(Type, Name)));
}

TQRStringsBand* QuickRep::AjouterStringsBand(const QString& Name) {
    return static_cast<TQRStringsBand*>(ajouter(std::make_unique<TQRStringsBand>(Name)));
}

TQRChildBand* QuickRep::AjouterEnfant(TQRCustomBand& Parent, const QString& Name) {
    // The parent must belong to this report and have no child yet. A child may in turn receive
    // one, so several bands are chained rather than attached to the same parent.
    if (Parent.report_ != this || Parent.child_)
        throw Exception(
            QStringLiteral("La bande %1 ne peut pas recevoir de bande enfant !").arg(Parent.Name));
    auto* enfant = static_cast<TQRChildBand*>(ajouter(std::make_unique<TQRChildBand>(Name)));
    // Both directions are linked: the child is stored among the report's bands, which own it, but
    // it is printed by following child_ from its parent.
    enfant->parentBand_ = &Parent;
    Parent.child_ = enfant;
    return enfant;
}

// Controls come band by band, each band in its drawing order. The pointers stay owned by the
// bands.
QList<TQRPrintable*> QuickRep::Controles() const {
    QList<TQRPrintable*> resultat;
    for (const auto& bande : bandes_)
        for (const auto& controle : bande->Controles())
            resultat.append(controle.get());
    return resultat;
}

QList<TQRPrintable*> QuickRep::ControlesCommencantPar(const QString& Prefixe) const {
    QList<TQRPrintable*> resultat;
    for (TQRPrintable* c : Controles())
        if (c->Name.startsWith(Prefixe, Qt::CaseInsensitive))
            resultat.append(c);
    return resultat;
}

// The comparison ignores case; when two bands share a name, the first one added is returned. Null
// when there is none.
TQRCustomBand* QuickRep::ChercherBande(const QString& Nom) const {
    for (const auto& bande : bandes_)
        if (bande->Name.compare(Nom, Qt::CaseInsensitive) == 0)
            return bande.get();
    return nullptr;
}

// The type is tested before the name, which makes the cast valid and lets a band of another type
// carry the same name without hiding the strings band.
TQRStringsBand* QuickRep::StringsBandCourante(const QString& Nom) const {
    for (const auto& bande : bandes_)
        if (bande->type_ == rbStrings && bande->Name.compare(Nom, Qt::CaseInsensitive) == 0)
            return static_cast<TQRStringsBand*>(bande.get());
    return nullptr;
}

namespace {
// The sheet in tenths of a millimetre, turned with the orientation.
QSize PapierEnDixiemes(const TQRPage& Page) {
    // Custom dimensions are read as those of the upright sheet, and landscape swaps them: A4
    // becomes 2970 by 2100.
    const QSize portrait = Page.PaperSize == A4 ? QSize(2100, 2970) : QSize(Page.Width, Page.Length);
    return Page.Orientation == TOrientationImpression::poPortrait ? portrait : portrait.transposed();
}
} // namespace

QSize QuickRep::TaillePapier() const {
    const QSize papier = PapierEnDixiemes(Page);
    // Tenths are divided by 10.0, not 10, so that a custom size such as 2105 keeps its half
    // millimetre until the final rounding.
    return QSize(MillimetresEnPixels(papier.width() / 10.0), MillimetresEnPixels(papier.height() / 10.0));
}

// The sheet less its margins, in screen pixels from the corner of the sheet. The margins are in
// millimetres and each is rounded by itself.
QRect QuickRep::ZoneImprimable() const {
    const QSize papier = TaillePapier();
    const int gauche = MillimetresEnPixels(Page.LeftMargin);
    const int haut = MillimetresEnPixels(Page.TopMargin);
    return QRect(gauche, haut, papier.width() - gauche - MillimetresEnPixels(Page.RightMargin),
                 papier.height() - haut - MillimetresEnPixels(Page.BottomMargin));
}

// Nothing is closed here: the request waits for the next body band that prints. As imprimer looks
// at it after the band's own handler has run, a call from that handler moves the band itself to
// the new page.
void QuickRep::NewPage() {
    nouvellePageDemandee_ = true;
}

// ---------------------------------------------------------------------------------------------
// Preparation

struct QuickRep::TPreparation {
    // A control laid out in its band: its rectangle (band coordinates) and, for text, its lines.
    struct TControlePlace {
        const TQRPrintable* controle = nullptr;
        QRect rect;
        QStringList lignes;
        int hauteurLigne = 0;
        QList<int> largeurs; // of each line
    };

    QuickRep& r;
    TQRExportFilter* filtre;
    // Printable area in screen pixels; the coordinates of the bands are relative to its left edge,
    // those of the pages to the sheet.
    QRect zone;
    std::unique_ptr<QPicture> page; // declared before the painter: the painter ends first
    std::unique_ptr<QPainter> peintre;
    // Where the next band starts on the page.
    int y = 0;
    // Value of y just after the page headers; y still equal to it means that no body band has
    // taken up height on the page.
    int debutCorps = 0;
    int hauteurPieds = 0;
    // Layout of the band being handled. imprimer takes it away before opening another page,
    // because the headers printed there fill it again.
    std::vector<TControlePlace> places;
    // Working lists of hauteurImprimee, separate from the layouts so that measuring a footer does
    // not disturb them.
    QStringList lignes;
    QList<int> largeurs;
    // The last font drawn and the whole-pixel font it gives.
    QFont policeSource, policeDessin;
    // Progress.
    int total = 0;
    int faits = 0;
    // Starts at -1 so that a first value of 0 percent is reported too.
    int pourcent = -1;

    TPreparation(QuickRep& rapport, TQRExportFilter* f)
        : r(rapport), filtre(f), zone(rapport.ZoneImprimable()) {}

    // Lays the band's printing controls out; returns the band's height.
    int mettreEnPage(TQRCustomBand& bande) {
        places.clear();
        int hauteur = bande.Height;
        for (const auto& c : bande.controles_) {
            if (!c->Enabled || !c->Visible)
                continue;
            bool imprimer = true;
            // The handler runs before the text is read and measured, so what it changes on the
            // control counts in this layout. It may also refuse the control for this printing.
            if (c->BeforePrint())
                c->BeforePrint()(*c, imprimer);
            if (!imprimer)
                continue;
            TControlePlace place;
            place.controle = c.get();
            place.rect = QRect(c->Left, c->Top, c->Width, c->Height);
            if (const auto* label = dynamic_cast<const TQRCustomLabel*>(c.get())) {
                const TMesureTexte& mesure = MesureTexte();
                DecouperLignes(c->Font, label->TexteImprime(), c->Width, label->WordWrap, place.lignes,
                               place.largeurs);
                place.hauteurLigne = mesure.HauteurTexte(c->Font);
                const int plusLarge = place.largeurs.isEmpty()
                                          ? 0
                                          : *std::max_element(place.largeurs.cbegin(), place.largeurs.cend());
                // The rectangle takes the width of the widest line while the side given by the
                // alignment stays in place. With Left 10, Width 100 and a widest line of 40, the
                // control starts at 70 when aligned right, at 40 when centred and at 10 otherwise.
                if (label->AutoSize && !label->WordWrap) {
                    const Qt::Alignment h = c->Alignment() & Qt::AlignHorizontal_Mask;
                    if (h & Qt::AlignRight)
                        place.rect.setLeft(place.rect.right() + 1 - plusLarge);
                    else if (h & Qt::AlignHCenter)
                        place.rect.moveLeft(place.rect.left() + (place.rect.width() - plusLarge) / 2);
                    place.rect.setWidth(plusLarge);
                }
                // The band grows with the control. With Top 5, a height of 20 and 3 lines of 15,
                // the control becomes 45 high, its bottom() is 49 and the band is at least 50
                // high. A control that does not stretch leaves the band's height alone.
                const int necessaire = int(place.lignes.size()) * place.hauteurLigne;
                if (label->AutoStretch && necessaire > place.rect.height()) {
                    place.rect.setHeight(necessaire);
                    hauteur = std::max(hauteur, place.rect.bottom() + 1);
                }
            }
            places.push_back(std::move(place));
        }
        return hauteur;
    }

    void dessinerTexte(const TControlePlace& place, int haut) {
        const TQRPrintable& c = *place.controle;
        // Converting the font is skipped while successive controls share it. The resolve mask,
        // which tells the attributes set explicitly, is compared as well because two fonts can be
        // equal and still differ in it.
        if (!(policeSource == c.Font) || policeSource.resolveMask() != c.Font.resolveMask()) {
            policeSource = c.Font;
            policeDessin = PoliceDessin(c.Font);
        }
        peintre->setFont(policeDessin);
        peintre->setPen(c.Color);
        const Qt::Alignment h = c.Alignment() & Qt::AlignHorizontal_Mask;
        const int gauche = zone.left() + place.rect.left();
        for (qsizetype i = 0; i < place.lignes.size(); ++i) {
            // The first line is printed even when the control is lower than one line. With a
            // height of 30 and lines of 14, two lines print and the third, which would end at 42,
            // does not.
            const int ligneY = haut + place.rect.top() + int(i) * place.hauteurLigne;
            // Lines that do not fit a control that does not stretch are not printed.
            if ((i + 1) * place.hauteurLigne > place.rect.height() && i > 0)
                break;
            const int largeur = place.largeurs.at(i);
            int x = gauche;
            if (h & Qt::AlignRight)
                x = gauche + place.rect.width() - largeur;
            else if (h & Qt::AlignHCenter)
                x = gauche + (place.rect.width() - largeur) / 2;
            const QString& ligne = place.lignes.at(i);
            // The position comes from the line's index, so an empty line keeps its height on the
            // page although nothing is drawn or sent to the filter.
            if (ligne.isEmpty())
                continue;
            // The alignment is already included in x, so the text is drawn from the left. The
            // width measured earlier gets a small margin and clipping is off, so a slight
            // difference in measurement does not cut the last character.
            peintre->drawText(QRect(x, ligneY, std::max(largeur, 1) + 2, place.hauteurLigne),
                              Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, ligne);
            // The filter gets page coordinates in screen pixels and the control's own font, not
            // the pixel-sized copy used for drawing.
            if (filtre)
                filtre->TextOut(x, ligneY, c.Font, QColor(Qt::transparent), c.Alignment(), ligne);
        }
    }

    void dessiner(TQRCustomBand& bande, const std::vector<TControlePlace>& controles, int haut, int hauteur) {
        for (const TControlePlace& place : controles) {
            const TQRPrintable& c = *place.controle;
            const QRect rect = place.rect.translated(zone.left(), haut);
            if (dynamic_cast<const TQRCustomLabel*>(&c)) {
                dessinerTexte(place, haut);
            } else if (const auto* forme = dynamic_cast<const TQRShape*>(&c)) {
                peintre->setPen(QPen(c.Color, forme->PenWidth));
                // An invalid colour means a shape that is not filled.
                peintre->setBrush(forme->BrushColor.isValid() ? QBrush(forme->BrushColor)
                                                              : QBrush(Qt::NoBrush));
                switch (forme->Shape) {
                case qrsRectangle:
                    // Qt draws the right and bottom sides of an outline one pixel beyond the
                    // rectangle's size, hence the reduction by one.
                    peintre->drawRect(rect.adjusted(0, 0, -1, -1));
                    break;
                case qrsHorLine:
                    peintre->drawLine(rect.left(), rect.center().y(), rect.right(), rect.center().y());
                    break;
                case qrsVertLine:
                    peintre->drawLine(rect.center().x(), rect.top(), rect.center().x(), rect.bottom());
                    break;
                }
                // The painter is shared by the whole page; without this reset the fill would carry
                // over to whatever is drawn next.
                peintre->setBrush(Qt::NoBrush);
            } else if (const auto* image = dynamic_cast<const TQRImage*>(&c)) {
                // Without Stretch the image keeps its size and is cut to the control: a 300 by 80
                // image in a 200 by 100 control shows its left 200 by 80 pixels.
                if (image->Stretch)
                    peintre->drawImage(rect, image->Picture);
                else
                    peintre->drawImage(rect.topLeft(), image->Picture,
                                       QRect(0, 0, std::min(rect.width(), image->Picture.width()),
                                             std::min(rect.height(), image->Picture.height())));
            }
        }
        const TQRFrame& cadre = bande.Frame;
        if (cadre.DrawTop || cadre.DrawBottom || cadre.DrawLeft || cadre.DrawRight) {
            peintre->setPen(QPen(cadre.Color, cadre.Width));
            // The frame spans the whole printable width, whatever the controls occupy, and is
            // drawn last, over them. b is the last pixel row of the band.
            const int g = zone.left(), d = zone.right(), b = haut + hauteur - 1;
            if (cadre.DrawTop)
                peintre->drawLine(g, haut, d, haut);
            if (cadre.DrawBottom)
                peintre->drawLine(g, b, d, b);
            if (cadre.DrawLeft)
                peintre->drawLine(g, haut, g, b);
            if (cadre.DrawRight)
                peintre->drawLine(d, haut, d, b);
        }
    }

    void ouvrirPage() {
        // Counted before the headers are printed, so that their handlers and page numbers already
        // see the new page.
        ++r.pageNumber_;
        page = std::make_unique<QPicture>();
        peintre = std::make_unique<QPainter>(page.get());
        if (filtre)
            filtre->NewPage();
        y = zone.top();
        // The body stops above the footers as they will print on this page.
        hauteurPieds = 0;
        // Whether this page will be the last is not known yet, so room is kept for the footers
        // even if LastPageFooter later leaves them out.
        for (const auto& b : r.bandes_)
            if (b->type_ == rbPageFooter)
                hauteurPieds += hauteurImprimee(*b);
        // Headers are printed with corps false: they never ask for a page themselves, which would
        // call this method again.
        if (r.pageNumber_ > 1 || r.Options.FirstPageHeader)
            for (const auto& b : r.bandes_)
                if (b->type_ == rbPageHeader)
                    imprimer(*b, false);
        debutCorps = y;
    }

    void fermerPage(bool derniere) {
        if (!derniere || r.Options.LastPageFooter) {
            // The footers stand at the bottom of the printable area, in band order.
            std::vector<TQRCustomBand*> pieds;
            for (const auto& b : r.bandes_)
                if (b->type_ == rbPageFooter)
                    pieds.push_back(b.get());
            // Starts just below the printable area and goes up by the height of each footer, so
            // that the first one begins where all of them together end at the bottom.
            int bas = zone.bottom() + 1;
            for (auto it = pieds.rbegin(); it != pieds.rend(); ++it)
                bas -= hauteurImprimee(**it);
            y = bas;
            for (TQRCustomBand* pied : pieds)
                imprimer(*pied, false);
        }
        // The painter must end before the picture is moved: until then it is still recording into
        // it.
        peintre->end();
        peintre.reset();
        r.printer_.pages_.push_back(std::move(*page));
        page.reset();
        if (filtre)
            filtre->EndPage();
        // Called once the page is stored, so the handler can already read the page of that number.
        if (r.OnPageAvailable)
            r.OnPageAvailable(r.pageNumber_);
    }

    // Height a footer will take (its design height, or more when its controls stretch).
    int hauteurImprimee(TQRCustomBand& bande) {
        // Only measures: the handlers of the band and of its controls are not run, so they are not
        // called twice for one printing. The texts are read as they stand when the page opens.
        if (!bande.Enabled)
            return 0;
        int h = bande.Height;
        for (const auto& c : bande.controles_) {
            const auto* label = dynamic_cast<const TQRCustomLabel*>(c.get());
            if (!label || !label->AutoStretch || !c->Enabled || !c->Visible)
                continue;
            DecouperLignes(c->Font, label->TexteImprime(), c->Width, label->WordWrap, lignes, largeurs);
            h = std::max(h, c->Top + int(lignes.size()) * MesureTexte().HauteurTexte(c->Font));
        }
        return h;
    }

    // Prints a band and its child; Corps: a band of the body, which goes to a new page when it
    // does not fit or a new page was asked for.
    void imprimer(TQRCustomBand& bande, bool corps) {
        // A disabled band is passed over entirely, without calling its handlers and without
        // printing its child.
        if (!bande.Enabled)
            return;
        bool imprimerBande = true;
        if (bande.beforePrint_)
            bande.beforePrint_(bande, imprimerBande);
        // When the handler refuses the band, afterPrint_ is still told, with false, and the child
        // is skipped along with its parent.
        if (!imprimerBande) {
            if (bande.afterPrint_)
                bande.afterPrint_(bande, false);
            return;
        }
        // The first page opens only when a body band really prints, so a report whose bands are
        // all refused has no page yet. It opens before the layout because the texts may contain
        // the page number.
        if (corps && !peintre)
            ouvrirPage();
        const int hauteur = mettreEnPage(bande);
        // The headers of a new page are laid out in their turn: keep this band's layout aside.
        std::vector<TControlePlace> miennes = std::move(places);
        if (corps) {
            // With a printable area ending at 800 and 50 of footers, bas is 750: a band of 60 at y
            // = 700 would end at 760 and goes to a new page. The test on debutCorps prevents a
            // band too tall for any page from leaving empty pages behind it.
            const int bas = zone.bottom() + 1 - hauteurPieds;
            // A band taller than an empty page prints on it all the same, cut at its bottom.
            if (r.nouvellePageDemandee_ || (y + hauteur > bas && y > debutCorps)) {
                // Cleared before the footers and headers are printed, so that the request is used
                // once and one made by their handlers remains for a later band.
                r.nouvellePageDemandee_ = false;
                fermerPage(false);
                ouvrirPage();
            }
        }
        dessiner(bande, miennes, y, hauteur);
        y += hauteur;
        miennes.clear();
        places = std::move(miennes); // its storage serves the next band
        if (bande.afterPrint_)
            bande.afterPrint_(bande, true);
        // The child is placed as a band of its own: in the body it may fall on the page after its
        // parent's.
        if (bande.child_)
            imprimer(*bande.child_, corps);
    }

    void progresser() {
        ++faits;
        if (!r.OnProgress || total == 0)
            return;
        // Computed in 64 bits because the count times 100 could overflow an int. The handler is
        // called when the whole percentage changes: 3 steps report 33, 66 and 100, and 1000 steps
        // make 101 calls rather than 1000.
        const int p = int(qint64(faits) * 100 / total);
        if (p != pourcent) {
            pourcent = p;
            r.OnProgress(p);
        }
    }

    void executer() {
        std::vector<TQRCustomBand*> details;
        std::vector<TQRStringsBand*> listes;
        for (const auto& b : r.bandes_) {
            if (b->type_ == rbDetail)
                details.push_back(b.get());
            else if (b->type_ == rbStrings)
                listes.push_back(static_cast<TQRStringsBand*>(b.get()));
        }
        // The records are read only when a detail band exists to print them; without one, or with
        // a closed data set, neither the printing nor the progress total takes them into account.
        TMemDataSet* donnees = r.DataSet && r.DataSet->Active() && !details.empty() ? r.DataSet : nullptr;
        if (donnees)
            total += donnees->RecordCount();
        for (TQRStringsBand* l : listes)
            total += int(l->Items.size());
        if (filtre)
            filtre->Start(r.TaillePapier().width(), r.TaillePapier().height(), r.Font);
        if (donnees) {
            // Each record prints all detail bands in the order they were added. The data set is
            // moved from its first record to its end and is left there.
            for (donnees->First(); !donnees->Eof(); donnees->Next()) {
                for (TQRCustomBand* d : details)
                    imprimer(*d, true);
                progresser();
            }
        }
        for (TQRStringsBand* l : listes) {
            for (int i = 0; i < l->Items.size(); ++i) {
                // Set before printing so that the controls and handlers of the band work on the
                // item in progress; -1 afterwards means that no item is being printed.
                l->index_ = i;
                imprimer(*l, true);
                progresser();
            }
            l->index_ = -1;
        }
        // A report with nothing in its body still gives one page, with the headers and footers its
        // options allow, when PrintIfEmpty is set; otherwise it has no page at all.
        if (!peintre && r.PrintIfEmpty)
            ouvrirPage();
        if (peintre)
            fermerPage(true);
        if (filtre)
            filtre->Finish();
    }
};

void QuickRep::preparer(TQRExportFilter* Filtre) {
    VerifierThreadPrincipal();
    // A handler that prepares its own report again would free the pages being made.
    if (enPreparation_)
        throw Exception(QStringLiteral("L'état %1 est déjà en cours de préparation !").arg(Name));
    // Set after the test above and cleared by the guard on every way out, exceptions included, so
    // a failed preparation does not block the next one.
    enPreparation_ = true;
    const auto fin = qScopeGuard([this] { enPreparation_ = false; });
    printer_.Cleanup();
    // Stays false until the end: after an exception the report counts as not prepared, and the
    // next Print starts again from nothing.
    prepare_ = false;
    pageNumber_ = 0;
    nouvellePageDemandee_ = false;
    // Taken once for the whole preparation, so that a long report does not show different times
    // from page to page.
    dateImpression_ = QDateTime::currentDateTime();
    try {
        bool imprimer = true;
        if (BeforePrint)
            BeforePrint(*this, imprimer);
        // When BeforePrint refuses, the report ends up prepared with zero pages, and the filter
        // receives no call at all.
        if (imprimer) {
            TPreparation preparation(*this, Filtre);
            preparation.executer();
        }
    } catch (...) {
        // An exception may have interrupted the loop over the items, so the indexes are put back
        // here; the pages already made are dropped, so a partial report cannot be printed.
        for (const auto& b : bandes_)
            if (b->type_ == rbStrings)
                static_cast<TQRStringsBand*>(b.get())->index_ = -1;
        printer_.Cleanup();
        pageNumber_ = 0;
        nouvellePageDemandee_ = false;
        throw;
    }
    prepare_ = true;
}

void QuickRep::Prepare() {
    preparer(nullptr);
}

void QuickRep::ExportToFilter(TQRExportFilter& Filtre) {
    preparer(&Filtre);
}

// ---------------------------------------------------------------------------------------------
// Printing

void QuickRep::Print(TImprimanteSysteme& Imprimante) {
    if (!prepare_)
        Prepare();
    const int nombre = PageCount();
    // A first page below 1 means 1, and a last page of 0 or less means up to the end. With 5
    // pages, a range of 2 to 9 prints 2 to 5. An empty range returns before the printer is
    // touched, and AfterPrint is not called.
    const int premiere = std::max(1, printer_.FirstPage);
    const int derniere = printer_.LastPage > 0 ? std::min(printer_.LastPage, nombre) : nombre;
    if (premiere > derniere)
        return;
    if (printer_.PrinterIndex >= 0)
        Imprimante.SetPrinterIndex(printer_.PrinterIndex);
    Imprimante.SetTitle(ReportTitle);
    Imprimante.SetOrientation(Page.Orientation);
    // A device that makes the copies itself gets the job once; the others get each copy drawn.
    const int copies = std::max(1, printer_.Copies);
    const int copiesAppareil = Imprimante.Copies();
    // The number is set and then read back: if 3 copies are asked for and the device answers 3,
    // the pages are drawn once; if it still answers 1, they are drawn three times, each copy
    // complete before the next.
    Imprimante.SetCopies(copies);
    // The printer object belongs to the caller, so its number of copies is restored on every way
    // out, after an error as well.
    const auto remettreCopies = qScopeGuard([&] { Imprimante.SetCopies(copiesAppareil); });
    const int copiesDessinees = Imprimante.Copies() == copies ? 1 : copies;
    Imprimante.BeginDoc();
    try {
        const TGeometrieImpression g = Imprimante.Geometrie();
        bool premierePage = true;
        for (int copie = 0; copie < copiesDessinees; ++copie) {
            for (int numero = premiere; numero <= derniere; ++numero) {
                // BeginDoc has already given the first page; a call before it would put out a
                // blank sheet.
                if (!premierePage)
                    Imprimante.NewPage();
                premierePage = false;
                QPainter* canevas = Imprimante.Canvas();
                // The shift of the origin is undone after each page; otherwise it would add up if
                // the next page uses the same painter state.
                canevas->save();
                // The page is the whole sheet: its corner lies outside the printable area.
                canevas->translate(-g.DecalageX, -g.DecalageY);
                DessinerPageEcran(*canevas, printer_.Page(numero),
                                  double(g.PixelsParPouceX) / PixelsParPouceEcran,
                                  double(g.PixelsParPouceY) / PixelsParPouceEcran);
                canevas->restore();
            }
        }
        Imprimante.EndDoc();
    } catch (...) {
        // Aborts only if the document is still open, since the error may have come from an EndDoc
        // that had already closed it.
        if (Imprimante.Printing())
            Imprimante.Abort();
        throw;
    }
    if (AfterPrint)
        AfterPrint(*this);
}

void QuickRep::Print() {
    // A printer set to PDF output with a file name goes through ExportPDF instead of the system
    // printer. That path writes all the pages: the page range and the copies of printer_ are not
    // used there.
    if (printer_.imprimante_ && printer_.imprimante_->outputFormat() == QPrinter::PdfFormat &&
        !printer_.imprimante_->outputFileName().isEmpty())
        ExportPDF(printer_.imprimante_->outputFileName());
    else
        Print(ImprimanteCourante());
}

void QuickRep::ExportPDF(const QString& Fichier) {
    TWPPDFPrinter pdf;
    pdf.Filename = Fichier;
    pdf.Title = ReportTitle;
    // Opened before the report is prepared, so a file that cannot be written is reported before
    // the long work starts. It stands outside the try because there is nothing to abort if it
    // fails.
    pdf.BeginDoc();
    try {
        EcrirePagesPDF(pdf);
        pdf.EndDoc();
    } catch (...) {
        // Leaves no file behind when preparing or drawing fails; AfterPrint is called only after a
        // complete export.
        pdf.Abort();
        throw;
    }
    if (AfterPrint)
        AfterPrint(*this);
}

// Adds the report's pages to a document the caller has begun and will end, so the pages of several
// reports can follow one another in one file.
void QuickRep::EcrirePagesPDF(TWPPDFPrinter& Pdf) {
    if (!prepare_)
        Prepare();
    const QSize papier = PapierEnDixiemes(Page);
    // Tenths of a millimetre: 254 dots per inch.
    constexpr int Resolution = 254;
    // At 254 dots per inch one pixel is a tenth of a millimetre, so the paper size serves directly
    // as the page size: 2100 by 2970 for upright A4. The recorded pages are in screen pixels and
    // are enlarged by this factor.
    constexpr double echelle = double(Resolution) / PixelsParPouceEcran;
    for (int numero = 1; numero <= PageCount(); ++numero) {
        Pdf.StartPage(papier.width(), papier.height(), Resolution, Resolution);
        // The page is ended even if drawing raises an exception, before the caller gets to abandon
        // the document.
        const auto fin = qScopeGuard([&Pdf] { Pdf.EndPage(); });
        if (QPainter* canevas = Pdf.Canvas())
            DessinerPageEcran(*canevas, printer_.Page(numero), echelle, echelle);
    }
}
