/*
 * Puts RTF comments, pictures, documents shown as pictures, charts and buttons on a sheet. Coller
 * restores a component from its stored record and, for pictures, documents and charts, loads or
 * rebuilds the content at once; a comment's text waits for ChargerFichierRTF. Peindre and Imprime
 * then draw what is in memory without reading the files again. For pictures and documents Caption
 * doubles as the state: when empty the picture is drawn, otherwise its text is framed in the
 * picture's place. Comments keep LgnDebut from one drawing to the next so that a long text can
 * continue.
 */
#include "editions/cde/U_ObjetsCDE.h"

#include "editions/cde/U_BandesCDE.h"
#include "editions/cde/U_ChargerCDE.h"
#include "editions/cde/U_UtilsCDE.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/Chemins.h"
#include "platform/CodecRTF.h"
#include "platform/Plateforme.h"
#include "platform/dataset/TMemDataSet.h"
#include "platform/rendu/Dessin.h"
#include "platform/rendu/DessinRTF.h"
#include "platform/rendu/Graphique.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QPainter>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>
#include <cmath>

namespace {

// Twips per screen pixel.
constexpr int TwipsParPixel = 1440 / PixelsParPouceEcran;

// The name's file part, whatever its separators.
QString partieFichier(const QString& Nom) {
    return QFileInfo(CheminUnix(Nom)).fileName();
}

// A path read from a sheet: both separators, the file found without regard to case.
QString cheminLu(const QString& Nom) {
    const QString chemin = CheminUnix(Nom);
    if (chemin.startsWith(u'/'))
        return TrouverFichierSansCasse(QStringLiteral("/"), chemin.mid(1));
    const QFileInfo f(chemin);
    return TrouverFichierSansCasse(f.path(), f.fileName());
}

// The framed caption of a picture or document that could not be shown.
void dessinerCadreLibelle(QPainter& Canvas, const QRect& Rect, const QString& Libelle, const QFont& Police) {
    Canvas.save();
    Canvas.setPen(Qt::black);
    Canvas.setBrush(Qt::NoBrush);
    Canvas.drawRect(QRect(Rect.topLeft(), QSize(Rect.right() - Rect.left(), Rect.bottom() - Rect.top())));
    QFont f = Police;
    f.setPixelSize(MulDiv(10, PixelsParPouceEcran, 72));
    Canvas.setFont(f);
    TextOutCDE(Canvas, Rect.left() + 2, Rect.top() + 2, Libelle);
    Canvas.restore();
}

// A dynamic field made for one comment code.
class TChampCommentaire final : public TCChampDynamique {
public:
    void Evaluer() override {}
};

} // namespace

// ---- TCCommentaire ----

TCCommentaire::TCCommentaire() : FDocument(std::make_unique<QTextDocument>()) {
    const TEnregLabel& d = EnregLabelDefaut();
    Font = PoliceDepuisCDE(d.Police);
    FontColor = d.Police.Couleur;
    SetBounds(Left(), Top(), 256, 128);
    Alignment = 0;
}

TCCommentaire::~TCCommentaire() = default;

TEnregComposant TCCommentaire::Copier() const {
    TEnregCommentaire e;
    CopierShape(e);
    e.CheminCom = Chemin;
    e.FichierCom = Fichier;
    e.Alignement = Alignment;
    e.Police = PoliceVersCDE(Font, FontColor);
    return e;
}

void TCCommentaire::Coller(const TEnregComposant& Enreg) {
    const auto& e = std::get<TEnregCommentaire>(Enreg);
    CollerShape(e);
    Chemin = e.CheminCom;
    Fichier = e.FichierCom;
    Alignment = e.Alignement;
    Font = PoliceDepuisCDE(e.Police);
    FontColor = e.Police.Couleur;
}

void TCCommentaire::SetPageComplete(bool Valeur) {
    FPageComplete = Valeur;
    // Turning the mode off changes the flag alone; the band's bounds, the empty brush and the
    // contour of 0 stay.
    if (!Valeur)
        return;
    if (const TCBande* b = BandeMere())
        SetBoundsRect(b->BoundsRect());
    BrushStyle = sbAucun;
    SetContour(0);
}

TCCommentaire::TPageCommentaire TCCommentaire::MesurerPageCommentaire() const {
    const int pen = Pen.Style == spAucun ? 0 : Pen.Largeur;
    TPageCommentaire p;
    // Sizes are in twips. At 96 pixels per inch a pixel is 15 twips, so a pen of 1 gives a margin
    // of 13 * 15 = 195, and a width of 256 leaves 3840 - 195 = 3645.
    p.Marge = (pen + 12) * TwipsParPixel;
    p.Largeur = Width() * TwipsParPixel - p.Marge;
    p.Hauteur = Height() * TwipsParPixel - p.Marge;
    return p;
}

// Rebuilds FDocument in a fixed order: read the file, apply the common font, replace the codes,
// trim the end. A missing file is not an error: CreerFichierCommentaire is called for it and the
// document stays empty. A file that exists but cannot be opened raises EMoteurImpression, with the
// document already cleared.
void TCCommentaire::ChargerFichierRTF() {
    const QString fichier = cheminLu(JoindreChemin(CheminUnix(Chemin), CheminUnix(Fichier)));
    QFile f(fichier);
    if (!f.exists()) {
        CreerFichierCommentaire(fichier);
        FDocument->clear();
        return;
    }
    FDocument->clear();
    if (!f.open(QIODevice::ReadOnly))
        throw EMoteurImpression(ceErreurCommentaires, fichier);
    LireRTF(f.readAll(), *FDocument);
    if (ImpressionCDE)
        if (const TPoliceCDE* police = ImpressionCDE->PoliceCommentaire()) {
            QTextCursor c(FDocument.get());
            c.select(QTextCursor::Document);
            QTextCharFormat fmt;
            fmt.setFontFamilies({police->Nom});
            fmt.setFontPointSize(police->Taille);
            fmt.setForeground(CouleurCDE(police->Couleur));
            // Merging sets the family, size and colour alone, so bold, italic and the file's other
            // attributes survive.
            c.mergeCharFormat(fmt);
        }
    // Without a handler the bracketed codes stay in the text, including those that would read
    // Donnees. The replacement comes before the trimming so that blanks left at the end by an
    // empty value go too.
    if (SurCodeCommentaire)
        RemplacerCodesCommentaire();
    // Trailing blanks and empty lines removed.
    QTextCursor c(FDocument.get());
    c.movePosition(QTextCursor::End);
    while (c.position() > 0) {
        const QChar ch = FDocument->characterAt(c.position() - 1);
        if (!ch.isSpace() && ch != QChar::ParagraphSeparator)
            break;
        c.deletePreviousChar();
    }
}

void TCCommentaire::RemplacerCodesCommentaire() {
    static const QRegularExpression code(QStringLiteral("\\[[^\\]]*\\]"));
    QTextCursor c = FDocument->find(code);
    while (!c.isNull()) {
        QString texte = c.selectedText();
        texte.remove(u'[').remove(u']');
        c.insertText(EvaluerCodeCommentaire(texte));
        // The search resumes after the inserted text, so a value that itself contains brackets is
        // not evaluated again and cannot keep the loop going.
        c = FDocument->find(code, c.position());
    }
}

// A code is a name, optionally followed by #, a source letter, a type letter and a D for right
// alignment. Source R reads the field of that name in Donnees, D asks the handler. "total#RMD" is
// upper-cased, then gives the field TOTAL, tcMonnetaire and right alignment. Without # the handler
// is asked and the text is shown as it is. A failure puts "#VALEUR" in the code's place, except
// that EAbort passes through.
QString TCCommentaire::EvaluerCodeCommentaire(const QString& Code) {
    try {
        QString code = Code.toUpper();
        bool rubrique = false, droite = false;
        TTypeChamp type = tcAlphaNum;
        if (const qsizetype p = code.indexOf(u'#'); p >= 0) {
            const QString suite = code.mid(p + 1);
            auto erreur = [&] { return EMoteurImpression(ceErreurFormatage, Code); };
            if (suite.size() < 2)
                throw erreur();
            if (suite[0] == u'R')
                rubrique = true;
            else if (suite[0] != u'D')
                throw erreur();
            switch (suite[1].unicode()) {
            case 'A':
                type = tcAlphaNum;
                break;
            case 'C':
                type = tcDate1;
                break;
            case 'L':
                type = tcDate2;
                break;
            case 'M':
                type = tcMonnetaire;
                break;
            case 'N':
                type = tcNumerique;
                break;
            case 'P':
                type = tcPourcentage;
                break;
            case 'V':
                type = tcMonnetaireSansCts;
                break;
            case 'W':
                type = tcMonnetaireSansZero;
                break;
            case 'Z':
                type = tcMonnetaireSansZeroEtCts;
                break;
            default:
                throw erreur();
            }
            if (suite.size() > 2) {
                // One extra letter is accepted and it must be D: "#RN" and "#RND" pass, "#RNX" and
                // "#RNDD" fail.
                if (suite.size() > 3 || suite[2] != u'D')
                    throw erreur();
                droite = true;
            }
            code = code.left(p);
        }
        // A new field holds "0", so that value is shown when there is no handler or the handler
        // leaves Valeur alone. Code and Valeur are written directly because Caption is not used
        // here.
        TChampCommentaire champ;
        champ.Code = code;
        champ.TypeChamp = type;
        if (rubrique) {
            if (!Donnees)
                throw EMoteurImpression(ceRubriqueNonTrouvee, code);
            // A dataset found closed is opened for this one reading and closed again even if the
            // field lookup throws; one already open stays open.
            const bool ouvert = Donnees->Active();
            if (!ouvert)
                Donnees->Open();
            const auto fermer = qScopeGuard([&] {
                if (!ouvert)
                    Donnees->Close();
            });
            champ.Valeur = Donnees->FieldByName(code)->AsString();
        } else if (SurCodeCommentaire) {
            SurCodeCommentaire(&champ);
        }
        QString texte = champ.EnChaineFormatee();
        // Pads to 12 characters without cutting: "12,50" gets 7 blanks in front, a longer text
        // stays whole.
        if (droite)
            texte = texte.rightJustified(12, u' ');
        return texte;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        return QStringLiteral("#VALEUR");
    }
}

// For diFenModif the shape is drawn alone. Otherwise LgnDebut ends at 0 when the text is finished
// and at another value when some remains. Outside full-page mode it is also the line to start
// from, so a second call continues a long text instead of repeating it.
void TCCommentaire::Dessiner(QPainter& Canvas, const QRect& Rect, TDestinationImpression Destination) {
    TCShape::Dessiner(Canvas, Rect, Destination);
    if (Destination == diFenModif)
        return;
    Canvas.save();
    const auto restaurer = qScopeGuard([&] { Canvas.restore(); });
    const int largeur = Rect.right() - Rect.left(), hauteur = Rect.bottom() - Rect.top();
    if (FPageComplete) {
        FDocument->setPageSize(QSizeF(largeur, hauteur));
        const int pages = FDocument->pageCount();
        const int page = std::max(1, NumeroDePageLocal);
        // Shifts the document up by the pages before this one: for page 3 at a height of 1000, the
        // content from y 2000 to 3000 lands in Rect and the clip hides the rest.
        Canvas.translate(Rect.left(), Rect.top() - (page - 1) * hauteur);
        const QRectF zone(0, (page - 1) * hauteur, largeur, hauteur);
        Canvas.setClipRect(zone);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = zone;
        FDocument->documentLayout()->draw(&Canvas, ctx);
        // Here LgnDebut is a flag, not a line number: with 3 pages, page 2 leaves 1 and page 3
        // leaves 0.
        LgnDebut = pages > NumeroDePageLocal ? 1 : 0;
        return;
    }
    const int pen = Pen.Style == spAucun ? 0 : Pen.Largeur;
    int marge = 12 + pen;
    if (Destination == diImprimante) {
        const int h = MargesImprimante().Hauteur;
        // The printer margin follows the height: with h at 2156 and a pen of 1, 12 becomes 24 and
        // the pen 2, a margin of 26.
        marge = MulDiv(12, h, 1078) + MulDiv(pen, h, 1078);
    }
    const QRect zone(QPoint(Rect.left() + marge, Rect.top() + marge),
                     QPoint(Rect.right() - marge, Rect.bottom() - marge));
    const int suivante = DessinerLignesRTF(Canvas, *FDocument, LgnDebut, zone);
    LgnDebut = suivante < 0 ? 0 : suivante;
}

// ---- TCImage ----

TCImage::TCImage() {
    Font.setPixelSize(MulDiv(10, PixelsParPouceEcran, 72));
    Caption = QStringLiteral("#AUCUNE");
}

TEnregComposant TCImage::Copier() const {
    TEnregImage e;
    e.Cadre = CopierCadre();
    e.Style = AncreStyle;
    e.Transparent = Transparence;
    e.Fichier = FNomFichier;
    return e;
}

void TCImage::Coller(const TEnregComposant& Enreg) {
    const auto& e = std::get<TEnregImage>(Enreg);
    CollerCadre(e.Cadre);
    AncreStyle = TEltStyle(e.Style);
    Transparence = e.Transparent;
    ChargerFichier(e.Fichier, false);
}

// With a picture directory set, the folder part of Nom is dropped and the file is looked for
// there; FNomFichier still keeps the name as given, which is what Copier stores. A standard
// exception is logged and not passed on: FImage becomes null and Caption the file name followed by
// "?", as in "logo.bmp?".
void TCImage::ChargerFichier(const QString& Nom, bool Redimensionner) {
    FNomFichier = Nom;
    const QString repertoire = RepertoireImagesCDE();
    const QString fichier =
        cheminLu(repertoire.isEmpty() ? Nom : JoindreChemin(CheminUnix(repertoire), partieFichier(Nom)));
    try {
        if (!QFileInfo(fichier).isFile())
            throw EInvalidGraphic(QStringLiteral("Fichier \"%1\" non trouvé !").arg(fichier));
        FImage = ListeImages().LImages(fichier);
        if (Redimensionner)
            SetBounds(Left(), Top(), FImage.width(), FImage.height());
        Caption.clear();
    } catch (const std::exception& e) {
        EcrireErreur(MessageException(e));
        FImage = QImage();
        Caption = partieFichier(Nom) + u'?';
    }
}

void TCImage::DessinerImage(QPainter& Canvas, const QRect& Rect, TDestinationImpression Destination) {
    if (!Visible)
        return;
    if (!Caption.isEmpty()) {
        if (Destination != diNeant)
            dessinerCadreLibelle(Canvas, Rect, Caption, Font);
        return;
    }
    if (FImage.isNull())
        return;
    // Transparence has no effect on these destinations; Peindre passes diPrevu and so draws the
    // same way.
    if (Destination == diNeant || Destination == diPrevu) {
        Canvas.drawImage(Rect, FImage);
        return;
    }
    if (Destination == diImprimante && Transparence) {
        try {
            DessinerBitmapTransparent(Canvas, FImage, Rect);
            return;
        } catch (const EInvalidGraphic&) {
            // Pictures of other depths keep their white out through the stretch below.
        }
    }
    DessinerBitmapDIB(Canvas, FImage, Rect, Transparence);
}

void TCImage::Peindre(QPainter& Canvas) {
    DessinerImage(Canvas, QRect(0, 0, Width(), Height()), diPrevu);
}

void TCImage::Imprime(TDestinationImpression Destination, QRect& Rect) {
    TCComposant::Imprime(Destination, Rect);
    DessinerImage(CanvasDestination(Destination), Rect, Destination);
}

// ---- TCOle ----

TCOle::TCOle() {
    AutoSize = true;
    SetBounds(Left(), Top(), 50, 50);
    Font.setPixelSize(MulDiv(10, PixelsParPouceEcran, 72));
    Caption = QStringLiteral("(OLE)");
}

TEnregComposant TCOle::Copier() const {
    TEnregOle e;
    e.Cadre = CopierCadre();
    e.Style = AncreStyle;
    e.AutoTaille = AutoSize;
    e.Fichier = FNomFichier;
    return e;
}

void TCOle::Coller(const TEnregComposant& Enreg) {
    const auto& e = std::get<TEnregOle>(Enreg);
    CollerCadre(e.Cadre);
    AncreStyle = TEltStyle(e.Style);
    AutoSize = e.AutoTaille;
    // AutoSize has to be set before this call, which reads it to replace the record's size by the
    // picture's.
    ChargerOle(e.Fichier);
}

// Loads on a change of name: the same name returns at once, even when its last load failed or the
// file has changed since. An empty name on a new component returns there too, so "(OLE)" stays.
void TCOle::ChargerOle(const QString& Fichier) {
    if (Fichier == FNomFichier)
        return;
    FNomFichier = Fichier;
    Caption.clear();
    if (Fichier.isEmpty())
        return;
    try {
        const QString chemin = cheminLu(Fichier);
        FPicture = EstFichierExcel(chemin) ? CopierFeuilleExcelEnImage(chemin, !FeuilleExcelComplete)
                                           : BitmapFichierOle(chemin);
        if (AutoSize)
            SetBounds(Left(), Top(), FPicture.width(), FPicture.height());
    } catch (const std::exception& e) {
        EcrireErreur(MessageException(e));
        FPicture = QImage();
        Caption = Fichier + u'?';
    }
}

void TCOle::Rafraichir() {
    // The name is copied because the first call empties FNomFichier. Passing through the empty
    // name gets past the same-name test in ChargerOle and forces a new load.
    const QString fichier = FNomFichier;
    ChargerOle(QString());
    ChargerOle(fichier);
}

void TCOle::DessinerOle(QPainter& Canvas, const QRect& Rect, TDestinationImpression Destination) {
    if (Caption.isEmpty()) {
        if (!FPicture.isNull())
            Canvas.drawImage(Rect, FPicture);
    } else if (Destination != diNeant) {
        dessinerCadreLibelle(Canvas, Rect, Caption, Font);
    }
}

void TCOle::Peindre(QPainter& Canvas) {
    DessinerOle(Canvas, QRect(0, 0, Width(), Height()), diFenModif);
}

void TCOle::Imprime(TDestinationImpression Destination, QRect& Rect) {
    TCComposant::Imprime(Destination, Rect);
    DessinerOle(CanvasDestination(Destination), Rect, Destination);
}

// ---- TCChart ----

TCChart::TCChart() : FBuffer(TailleSeriesChart, '\0'), FGraphique(std::make_unique<TGraphique>()) {
    FGraphique->Titre = QStringLiteral("Sans titre");
    FGraphique->PoliceTitre.setPixelSize(MulDiv(12, PixelsParPouceEcran, 72));
    appliquer();
}

TCChart::~TCChart() = default;

QString TCChart::Titre() const {
    return FGraphique->Titre;
}
void TCChart::SetTitre(const QString& Titre) {
    FGraphique->Titre = Titre;
}

// The settings are plain members that can change without a call, so Peindre and Imprime copy them
// to FGraphique before drawing. The title is not copied: it lives in FGraphique alone.
void TCChart::appliquer() {
    FGraphique->Profondeur3D = Pourcentage3D;
    FGraphique->CouleurFond = CouleurCDE(Color);
    FGraphique->CouleurPanneau = CouleurCDE(CouleurPanneau);
    FGraphique->Legende = Legende;
}

TEnregComposant TCChart::Copier() const {
    TEnregChart e;
    e.Cadre = CopierCadre();
    e.Pourcentage3D = Pourcentage3D;
    e.CouleurFond = Color;
    e.CouleurPanneau = CouleurPanneau;
    e.Titre = Titre();
    e.Style = AncreStyle;
    e.Legende = Legende;
    e.Series = Series();
    return e;
}

void TCChart::Coller(const TEnregComposant& Enreg) {
    const auto& e = std::get<TEnregChart>(Enreg);
    CollerCadre(e.Cadre);
    Pourcentage3D = e.Pourcentage3D;
    Color = e.CouleurFond;
    CouleurPanneau = e.CouleurPanneau;
    SetTitre(e.Titre);
    AncreStyle = TEltStyle(e.Style);
    Legende = e.Legende;
    SetSeries(e.Series);
}

QByteArray TCChart::Series() const {
    const qsizetype fin = FBuffer.indexOf('\0');
    return fin < 0 ? FBuffer : FBuffer.left(fin);
}

void TCChart::SetSeries(const QByteArray& Texte) {
    // Filling with zeros first removes the tail of a longer earlier text, since Series stops at
    // the first zero byte. Text beyond TailleSeriesChart bytes is dropped. The graph is rebuilt at
    // the end, so ESeries, AjouterSerie and EffacerSerie need no rebuild of their own.
    FBuffer.fill('\0');
    const qsizetype n = std::min<qsizetype>(Texte.size(), TailleSeriesChart);
    std::copy_n(Texte.constData(), n, FBuffer.data());
    TmpBuf = QString::fromLatin1(Series());
    MAJSeries();
}

int TCChart::NbSeries() const {
    return int(Series().count(char(0xFF)));
}

QList<TCSerie> TCChart::series() const {
    return DecoderSeriesChart(Series());
}
void TCChart::ecrireSeries(const QList<TCSerie>& Liste) {
    SetSeries(EncoderSeriesChart(Liste));
}

TCSerie TCChart::LSeries(int n) const {
    // Series are numbered from 1; value() returns a default TCSerie for 0 or a number past the
    // end.
    return series().value(n - 1);
}

void TCChart::ESeries(int n, const TCSerie& Serie) {
    QList<TCSerie> l = series();
    if (n >= 1 && n <= l.size()) {
        l[n - 1] = Serie;
        ecrireSeries(l);
    }
}

void TCChart::AjouterSerie(const TCSerie& Serie) {
    ecrireSeries(series() << Serie);
}

void TCChart::EffacerSerie(int n) {
    QList<TCSerie> l = series();
    if (n >= 1 && n <= l.size()) {
        l.removeAt(n - 1);
        ecrireSeries(l);
    }
}

// Returns a number usable with LSeries and ESeries, or -1 when the name is absent; case counts and
// the first match wins.
int TCChart::RechercherSerie(const QString& Nom) const {
    const QList<TCSerie> l = series();
    for (int i = 0; i < l.size(); ++i)
        if (l[i].NomSerie == Nom)
            return i + 1;
    return -1;
}

double TCChart::ValeurRubriqueGraphique(const QString& Code) const {
    TCChampDynamique* champ = ListeComposants ? ListeComposants->Champ(Code) : nullptr;
    if (!champ)
        return 0;
    QString t = SupprimerEspaces(champ->Valeur);
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) {
        EcrireErreur(QStringLiteral("Rubrique %1 non convertible pour le graphique").arg(Code));
        return 0;
    }
    return v;
}

// Rebuilds the graph's series from the buffer with the fields' present values. The points are
// copies, so a field that changes later shows only after another call, and drawing does not make
// one. A type other than 0, 1 or 2 raises EMoteurImpression, with the earlier series already
// added.
void TCChart::MAJSeries() {
    FGraphique->Series.clear();
    appliquer();
    for (const TCSerie& s : series()) {
        TSerieGraphique g;
        switch (s.TypeSerie) {
        case 0:
            g.Type = TTypeSerieGraphique::Barres;
            break;
        case 1:
            g.Type = TTypeSerieGraphique::Secteurs;
            break;
        case 2:
            g.Type = TTypeSerieGraphique::Lignes;
            break;
        default:
            throw EMoteurImpression(ceAutreErreur, QStringLiteral("Type de série graphique non correct !"));
        }
        g.Nom = s.NomSerie;
        if (s.TypeSerie != 0)
            g.Couleur = CouleurCDE(s.Couleur);
        g.Marques = s.Marques == u"V";
        if (ListeComposants)
            for (const TEltSerie& e : ElementsSerie(s.Champs))
                g.Points.append({e.Libelle, ValeurRubriqueGraphique(e.Code)});
        FGraphique->Series.append(g);
    }
}

void TCChart::SetBandeMere(TCBande* Bande) {
    TCComposant::SetBandeMere(Bande);
    if (Bande) {
        ListeComposants = &Bande->ComposantsEnfants();
        // Series read by Coller before the chart had a band have no points; with the band's fields
        // now in reach they get them.
        MAJSeries();
    }
}

void TCChart::Peindre(QPainter& Canvas) {
    appliquer();
    DessinerGraphique(Canvas, QRectF(0, 0, Width(), Height()), *FGraphique);
}

void TCChart::Imprime(TDestinationImpression Destination, QRect& Rect) {
    TCComposant::Imprime(Destination, Rect);
    appliquer();
    QPainter& c = CanvasDestination(Destination);
    // The graph is laid out on an area 1.5 times the component's and scaled to Rect, so fixed font
    // sizes come out smaller relative to the chart than on screen. A width of 200 gives 300, drawn
    // at a scale of 4 in a Rect 1200 wide.
    const double w = Width() * 1.5, h = Height() * 1.5;
    c.save();
    c.translate(Rect.left(), Rect.top());
    c.scale((Rect.right() - Rect.left()) / w, (Rect.bottom() - Rect.top()) / h);
    DessinerGraphique(c, QRectF(0, 0, w, h), *FGraphique);
    c.restore();
}

// ---- TCBouton ----

TCBouton::TCBouton() {
    SetBounds(Left(), Top(), 75, 25);
    Caption = QStringLiteral("...");
}

TCBouton::~TCBouton() {
    // The click handler holds this component's address, so the button must not outlive it.
    DetacherFenetre();
}

TEnregComposant TCBouton::Copier() const {
    TEnregBouton e;
    e.Cadre = CopierCadre();
    e.Libelle = Caption;
    e.Instructions = Instructions;
    e.Style = AncreStyle;
    return e;
}

void TCBouton::Coller(const TEnregComposant& Enreg) {
    const auto& e = std::get<TEnregBouton>(Enreg);
    CollerCadre(e.Cadre);
    Caption = e.Libelle;
    Instructions = e.Instructions;
    AncreStyle = TEltStyle(e.Style);
    if (FBitBtn)
        FBitBtn->setText(Caption);
}

void TCBouton::SetBounds(int Left, int Top, int Width, int Height) {
    TCComposant::SetBounds(Left, Top, Width, Height);
    if (FBitBtn)
        FBitBtn->setGeometry(BoundsRect());
}

void TCBouton::AttacherFenetre(QWidget* Fenetre) {
    // Attaching again replaces the earlier button, so there is one at most.
    DetacherFenetre();
    auto* b = new QToolButton(Fenetre);
    b->setFocusPolicy(Qt::NoFocus);
    b->setText(Caption);
    b->setGeometry(BoundsRect());
    QObject::connect(b, &QToolButton::clicked, b, [this, Fenetre] {
        if (SurClick)
            SurClick(this);
        // The button takes no focus, so the field being edited keeps it while SurClick runs and
        // loses it here, after the handler.
        if (QWidget* actif = Fenetre->focusWidget())
            actif->clearFocus();
    });
    b->show();
    FBitBtn = b;
}

QToolButton* TCBouton::BitBtn() const {
    return FBitBtn.data();
}

void TCBouton::DetacherFenetre() {
    // Nothing resets FBitBtn here, so it has to be a pointer that clears itself when the button
    // dies, as QPointer does. Deleting null does nothing, which lets this run with no button
    // attached.
    delete FBitBtn.data();
}

void TCBouton::Imprime(TDestinationImpression Destination, QRect& Rect) {
    TCComposant::Imprime(Destination, Rect);
}

void TCBouton::Peindre(QPainter& Canvas) {
    // Outside design mode the QToolButton made by AttacherFenetre is what the user sees, so
    // nothing is painted under it.
    if (!ModeConception())
        return;
    const QRect r(0, 0, Width(), Height());
    Canvas.fillRect(r, QColor(0xF0, 0xF0, 0xF0));
    Canvas.setPen(Qt::white);
    Canvas.drawLine(r.topLeft(), r.topRight());
    Canvas.drawLine(r.topLeft(), r.bottomLeft());
    Canvas.setPen(QColor(0xA0, 0xA0, 0xA0));
    Canvas.drawLine(r.bottomLeft(), r.bottomRight());
    Canvas.drawLine(r.topRight(), r.bottomRight());
    Canvas.setFont(Font);
    Canvas.setPen(Qt::black);
    Canvas.drawText(r, Qt::AlignCenter, Caption);
}
