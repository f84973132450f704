/*
 * Paints and prints captions with a QPainter and carries their settings to and from the stored
 * records. The record types share CollerLabel and CopierLabel, so the common settings are
 * converted in one place. Peindre draws on screen with the component's own font; Imprime lets the
 * base component print first, then measures and places the text for the destination. The rotated
 * label switches off the base's text and draws its own afterwards, while a dynamic field fills
 * Caption from its code or value and relies on the plain label's printing.
 */
#include "editions/cde/U_LabelsCDE.h"

#include "foundation/monnaie/U_Evaluateur.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "foundation/texte/U_ZuvException.h"
#include "platform/rendu/Dessin.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QPainter>
#include <cmath>
#include <numbers>

namespace {

const QString crlfLabels = QStringLiteral("\r\n");

Qt::Alignment alignementQt(quint8 a) {
    return a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
}

} // namespace

// ---- TCLabel ----

TCLabel::TCLabel() {
    CollerLabel(EnregLabelDefaut());
}

void TCLabel::CollerLabel(const TEnregLabel& e) {
    Caption = e.Libelle;
    AutoSize = e.AutoTaille;
    CollerCadre(e.Cadre);
    Transparent = e.Transparent;
    Color = e.CouleurFond;
    Alignment = e.Alignement;
    AncreStyle = TEltStyle(e.Style);
    Font = PoliceDepuisCDE(e.Police);
    FontColor = e.Police.Couleur;
}

void TCLabel::CopierLabel(TEnregLabel& e) const {
    e.Libelle = Caption;
    e.AutoTaille = AutoSize;
    e.Cadre = CopierCadre();
    e.Transparent = Transparent;
    e.CouleurFond = Color;
    e.Alignement = Alignment;
    e.Style = AncreStyle;
    e.Police = PoliceVersCDE(Font, FontColor);
}

TEnregComposant TCLabel::Copier() const {
    TEnregLabel e;
    CopierLabel(e);
    return e;
}

// std::get throws when the record holds another type, so a class with its own record type needs
// its own Coller.
void TCLabel::Coller(const TEnregComposant& Enreg) {
    CollerLabel(std::get<TEnregLabel>(Enreg));
}

void TCLabel::Peindre(QPainter& Canvas) {
    Canvas.setFont(Font);
    if (Invisible()) {
        if (ModeConception()) {
            Canvas.setPen(Qt::red);
            TextOutCDE(Canvas, 0, 0, Caption);
        }
        return;
    }
    const QRect client(0, 0, Width(), Height());
    if (!Transparent)
        Canvas.fillRect(client, CouleurCDE(Color));
    if (!DessinerTexte)
        return;
    Canvas.setPen(CouleurCDE(FontColor));
    QString texte = Caption;
    texte.replace(crlfLabels, QStringLiteral("\n"));
    Canvas.drawText(
        client, int(alignementQt(Alignment) | Qt::AlignTop) | (RetourALaLigne ? Qt::TextWordWrap : 0), texte);
}

void TCLabel::Imprime(TDestinationImpression Destination, QRect& Rect) {
    TCComposant::Imprime(Destination, Rect);
    if (!Visible)
        return;
    QPainter& c = CanvasDestination(Destination);
    if (Destination == diNeant) {
        if (DessinerTexte) {
            c.save();
            c.setPen(QPen(Qt::black, 1));
            const int y = Rect.top() + (Rect.bottom() - Rect.top()) / 2;
            c.drawLine(Rect.left() + 16, y, Rect.right() - 16, y);
            c.restore();
        }
        return;
    }
    const int largeur = Rect.right() - Rect.left();
    QFont police = PoliceImpression(Destination, Font);
    c.setFont(police);
    c.setPen(CouleurCDE(FontColor));
    c.setBrush(CouleurCDE(Color));
    if (!Transparent)
        c.fillRect(Rect, CouleurCDE(Color));
    if (!DessinerTexte)
        return;
    QString texte = Caption;
    if (!AutoSize && RetourALaLigne)
        texte = CouperLignes(Destination, largeur, police);
    // The fitted font must be set on the painter again, and before the measures below, which would
    // otherwise give the height and widths of the unfitted one.
    if (Destination == diImprimante && AutoSize) {
        police = AjusterPoliceLargeur(largeur, police);
        c.setFont(police);
    }
    const TMesureTexte& mesure = MesureTexte();
    const int hauteurLigne = mesure.HauteurTexte(police);
    int y = Rect.top();
    for (QString ligne : texte.split(crlfLabels)) {
        // A blank stands in for an empty line, so ligne.size() below is never 0 as a divisor.
        if (ligne.isEmpty())
            ligne = QStringLiteral(" ");
        int l = mesure.LargeurTexte(police, ligne);
        if (!AutoSize && l > largeur) {
            // Estimates how many characters fit from the line's average width, less one as a
            // margin. A line of 20 characters measuring 200 in a width of 100 averages 10, so 9
            // are kept, the last 9 when aligned right; at least 1 remains.
            const int n = std::max(1, int(std::lround(largeur / (double(l) / ligne.size()))) - 1);
            ligne = Alignment == 1 ? ligne.right(n) : ligne.left(n);
            l = mesure.LargeurTexte(police, ligne);
        }
        int x = Rect.left();
        if (Alignment == 1)
            x = Rect.right() - l;
        else if (Alignment == 2)
            x = Rect.left() + (largeur - l) / 2;
        TextOutCDE(c, x, y, ligne);
        y += hauteurLigne;
    }
}

// ---- TCLabelCourt ----

TEnregComposant TCLabelCourt::Copier() const {
    TEnregLabelCourt e;
    CopierLabel(e);
    e.Libelle = e.Libelle.left(64);
    return e;
}

void TCLabelCourt::Coller(const TEnregComposant& Enreg) {
    CollerLabel(std::get<TEnregLabelCourt>(Enreg));
}

// ---- TCXLabel ----

TCXLabel::TCXLabel() {
    // Keeps the base from drawing the caption flat; TracerTexteIncline draws it rotated.
    DessinerTexte = false;
    Transparent = true;
    Font.setFamily(QStringLiteral("Times New Roman"));
    Caption = QStringLiteral("#VIDE");
}

void TCXLabel::SetAngle(int Valeur) {
    // The remainder keeps its sign in C++: 270 becomes -90, -270 becomes 90, and both 180 and -180
    // stay as they are.
    int a = Valeur % 360;
    if (a > 180)
        a -= 360;
    else if (a < -180)
        a += 360;
    FAngle = a;
}

TEnregComposant TCXLabel::Copier() const {
    TEnregXLabel e;
    CopierLabel(e);
    e.Alignement = 0;
    e.Angle = FAngle;
    return e;
}

void TCXLabel::Coller(const TEnregComposant& Enreg) {
    const auto& e = std::get<TEnregXLabel>(Enreg);
    // CollerLabel overwrites Alignment with the record's, which Copier sets to 0, so the current
    // one is kept aside and put back.
    const quint8 alignement = Alignment;
    CollerLabel(e);
    Alignment = alignement; // not stored
    SetAngle(e.Angle);
}

QSize TCXLabel::TracerTexteIncline(QPainter& Canvas, int x, int y, bool Redimensionner) {
    // An empty caption returns an invalid QSize before the angle test and leaves the component's
    // bounds alone, even with Redimensionner.
    if (Caption.isEmpty())
        return {};
    if (FAngle == -180)
        throw EMathError(QStringLiteral("XLabel : angle impossible à calculer !"));
    const TMesureTexte& mesure = MesureTexte();
    const int w = mesure.LargeurTexte(Font, Caption), h = mesure.HauteurTexte(Font);
    const double a = FAngle * std::numbers::pi / 180;
    const double sa = std::sin(a), ca = std::cos(a);
    const int relief = Relief ? 1 : 0;
    // Size of the upright box around the rotated text. A text of 100 by 20 at 90 degrees needs 20
    // by 100; relief adds one unit each way for the shadow.
    const int W = int(std::lround(std::abs(sa * h) + std::abs(ca * w))) + relief;
    const int H = int(std::lround(std::abs(sa * w) + std::abs(ca * h))) + relief;
    // Where the text's top-left corner goes so that the turned text stays inside the box, one case
    // per quadrant: for 100 by 20, 90 degrees gives (0, 100) and -90 gives (20, 0). Angles are
    // whole degrees, so the ranges leave no gap.
    QPoint origine;
    if (FAngle >= 0 && FAngle <= 90)
        origine = QPoint(0, std::abs(int(std::lround(sa * w))));
    else if (FAngle >= -90 && FAngle <= -1)
        origine = QPoint(std::abs(int(std::lround(sa * h))), 0);
    else if (FAngle >= 91)
        origine = QPoint(std::abs(int(std::lround(ca * w))), H);
    else
        origine = QPoint(W, std::abs(int(std::lround(ca * h))));
    origine += QPoint(x, y);
    Canvas.save();
    if (!Transparent)
        Canvas.fillRect(QRect(x, y, W, H), CouleurCDE(Color));
    Canvas.setFont(Font);
    auto tracer = [&](QPoint o, const QColor& couleur) {
        Canvas.save();
        Canvas.translate(o);
        Canvas.rotate(-FAngle); // the platform's escapement turns counter-clockwise
        Canvas.setPen(couleur);
        TextOutCDE(Canvas, 0, 0, Caption);
        Canvas.restore();
    };
    if (Relief)
        tracer(origine + QPoint(1, 1), CouleurCDE(0x808080));
    tracer(origine, CouleurCDE(FontColor));
    Canvas.restore();
    if (Redimensionner)
        SetBounds(Left(), Top(), W, H);
    return QSize(W, H);
}

void TCXLabel::Peindre(QPainter& Canvas) {
    TracerTexteIncline(Canvas, 0, 0, true);
}

void TCXLabel::Imprime(TDestinationImpression Destination, QRect& Rect) {
    TCLabel::Imprime(Destination, Rect);
    if (!Visible || Destination == diNeant)
        return;
    const QFont police = Font;
    // TracerTexteIncline measures and draws with the member Font, so the printing font takes its
    // place during this call; the guard puts the screen font back even if an angle of -180 throws.
    const auto remettre = qScopeGuard([&] { Font = police; });
    Font = PoliceImpression(Destination, police);
    TracerTexteIncline(CanvasDestination(Destination), Rect.left(), Rect.top(), false);
}

// ---- TCChampDynamique ----

TCChampDynamique::TCChampDynamique() {
    // The code comes second because SetEnDecimal also writes Caption, which must end up as the
    // bracketed code.
    SetEnDecimal(0);
    SetCode(QStringLiteral("AUCUN_CODE"));
}

void TCChampDynamique::SetCode(const QString& Valeur) {
    Code = Valeur.left(128);
    Caption = u'[' + Code + u']';
}

void TCChampDynamique::SetEnChaine(const QString& Texte) {
    Valeur = Texte;
    Caption = EnChaineFormatee();
}

QString TCChampDynamique::EnChaineFormatee() const {
    if (TypeChamp == tcAlphaNum)
        return Valeur;
    try {
        // The custom format travels in the same string after a semicolon: the value 12 with the
        // format 0.00 is passed as "12;0.00".
        return FormaterValeur(TypeChamp == tcPersonnalise ? Valeur + u';' + FormatPerso : Valeur, TypeChamp);
    } catch (const std::exception&) {
        return QStringLiteral("#VALEUR");
    }
}

double TCChampDynamique::EnDecimal() const {
    if (Valeur == u"#DPZ")
        throw EEvaluateur(TCategorieEvaluateur::DivisionParZero, QStringLiteral("Divisé par zéro !"));
    return TexteEnFlottant(Valeur);
}

void TCChampDynamique::SetEnDecimal(double Valeur) {
    SetEnChaine(FlottantEnTexte(Valeur));
}

void TCChampDynamique::Imprime(TDestinationImpression Destination, QRect& Rect) {
    // Runs before the font, alignment and caption are saved, so what the handler changes in them
    // outlasts the printing; SurApresImpression finds them already restored.
    if (SurAvantImpression)
        SurAvantImpression(this);
    if (ModeConception()) {
        const QFont police = Font;
        const quint8 alignement = Alignment;
        const QString legende = Caption;
        const auto remettre = qScopeGuard([&] {
            Font = police;
            Alignment = alignement;
            Caption = legende;
        });
        Caption = QString(legende).remove(u'[').remove(u']');
        Font.setPixelSize(MulDiv(6, PixelsParPouceEcran, 72));
        Alignment = 0;
        TCLabel::Imprime(Destination, Rect);
    } else {
        TCLabel::Imprime(Destination, Rect);
    }
    if (SurApresImpression)
        SurApresImpression(this);
}

void TCChampDynamique::CollerDyna(const TEnregDyna& e) {
    CollerLabel(e);
    // Must follow CollerLabel, which puts the stored text in Caption; the bracketed code replaces
    // it. Valeur is left as it was.
    SetCode(e.Code);
    TypeChamp = TTypeChamp(e.TypeChamp);
    TypeChampOrg = TypeChamp;
    FormatPerso = e.FormatPerso;
    NiveauTab = TNiveauTab(e.Niveau);
}

void TCChampDynamique::CopierDyna(TEnregDyna& e) const {
    CopierLabel(e);
    e.Code = Code;
    e.TypeChamp = TypeChamp;
    e.FormatPerso = FormatPerso;
    e.Niveau = NiveauTab;
}
