/*
 * Keeps the ordered lists of a sheet's components and bands, stacks the bands under one another,
 * and hands each component to the band that holds its top left corner. Callers use positions
 * starting at 1, while FItems starts at 0. Component lists also hold an index from code to dynamic
 * field, which Champ completes when an entry is absent. Bands must be stacked before components
 * are attached, because the attachment compares coordinates. Bands and ruptures also save
 * themselves to records, reload from them and draw themselves.
 */
#include "editions/cde/U_BandesCDE.h"

#include "editions/cde/U_LabelsCDE.h"
#include "editions/cde/U_UtilsCDE.h"
#include "platform/rendu/Dessin.h"

#include <QtGui/QPainter>

// ---- TListeComposants ----

int TListeComposants::RechercherComposant(const TCComposant* Composant) const {
    // The result can be passed back to Supprime or Echange as it is; -1 means absent.
    const qsizetype i = FItems.indexOf(Composant);
    return i < 0 ? -1 : int(i) + 1;
}

void TListeComposants::Indexer(TCComposant* Composant) {
    auto* champ = dynamic_cast<TCChampDynamique*>(Composant);
    // With duplicate codes the first field indexed keeps the entry, since a plain insert would
    // replace it. Fields without a code stay out of the index.
    if (champ && !champ->Code.isEmpty() && !FIndexChamp.contains({champ->Code}))
        FIndexChamp.insert({champ->Code}, champ);
}

void TListeComposants::Ajoute(TCComposant* Composant) {
    FItems.append(Composant);
    Indexer(Composant);
}

void TListeComposants::Insere(int n, TCComposant* Composant) {
    FItems.insert(n - 1, Composant);
    Indexer(Composant);
}

// Takes the component out without deleting it, so the caller becomes responsible for it.
TCComposant* TListeComposants::Supprime(int n) {
    TCComposant* c = FItems.takeAt(n - 1);
    if (auto* champ = dynamic_cast<TCChampDynamique*>(c)) {
        // The entry goes even when it points to another field with the same code; Champ then scans
        // the list and indexes the remaining one.
        const auto it = FIndexChamp.find({champ->Code});
        if (it != FIndexChamp.end())
            FIndexChamp.erase(it);
    }
    return c;
}

void TListeComposants::Echange(int n1, int n2) {
    // The index holds pointers, not positions, so a swap leaves it valid.
    FItems.swapItemsAt(n1 - 1, n2 - 1);
}

// Forgets the components without deleting them, which lets a band's child list be emptied and
// refilled while the objects live on.
void TListeComposants::ToutEffacer() {
    FIndexChamp.clear();
    FItems.clear();
}

void TListeComposants::DetruireComposants() {
    for (TCComposant* c : std::as_const(FItems))
        delete c;
    // Clears both containers at once so that no pointer to a deleted component remains.
    ToutEffacer();
}

TCChampDynamique* TListeComposants::Champ(const QString& Code) {
    const QString code = Code.left(128);
    const auto it = FIndexChamp.constFind({code});
    if (it != FIndexChamp.constEnd())
        return it.value();
    // The scan catches fields whose code was set after they were added, and duplicates left by
    // Supprime; the hit is indexed for the next call.
    for (TCComposant* c : std::as_const(FItems)) {
        auto* champ = dynamic_cast<TCChampDynamique*>(c);
        if (champ && champ->Code == code) {
            FIndexChamp.insert({code}, champ);
            return champ;
        }
    }
    return nullptr;
}

void TListeComposants::InvaliderChampsdeCalcul() {
    for (TCComposant* c : std::as_const(FItems))
        if (auto* champ = dynamic_cast<TCChampDynamique*>(c))
            champ->InvaliderCalcul();
}

// ---- TListeBandes ----

TCBande* TListeBandes::LComposant(int n) const {
    // The cast is unchecked, so this list must hold nothing but bands.
    return static_cast<TCBande*>(TListeComposants::LComposant(n));
}

int TListeBandes::DebutX() const {
    // The first band anchors the whole stack; 20 stands in while the list is empty.
    return FItems.isEmpty() ? 20 : FItems.first()->Left();
}
int TListeBandes::DebutY() const {
    return FItems.isEmpty() ? 20 : FItems.first()->Top();
}

void TListeBandes::Ajoute(TCBande* Bande, bool Recalculer) {
    TListeComposants::Ajoute(Bande);
    // Passing false lets a caller make several changes and restack once at the end.
    if (Recalculer)
        RecalculerHauteurBandes();
}

TCBande* TListeBandes::Supprime(int n, bool Recalculer) {
    auto* b = static_cast<TCBande*>(TListeComposants::Supprime(n));
    if (Recalculer)
        RecalculerHauteurBandes();
    return b;
}

void TListeBandes::Insere(int n, TCBande* Bande, bool Recalculer) {
    TListeComposants::Insere(n, Bande);
    if (Recalculer)
        RecalculerHauteurBandes();
}

// The first band keeps its place, and its left edge and width pass down from band to band; heights
// are kept. With a top of 20 and heights 128 and 64, the second band starts at 148 and a third at
// 212.
void TListeBandes::RecalculerHauteurBandes() {
    const int x = DebutX(), y = DebutY();
    for (int i = 1; i <= NbComposants(); ++i) {
        TCBande* b = LComposant(i);
        if (i == 1) {
            b->SetBounds(x, y, b->Width(), b->Height());
        } else {
            const TCBande* p = LComposant(i - 1);
            b->SetBounds(p->Left(), p->Bottom(), p->Width(), b->Height());
        }
    }
}

TCBande* TListeBandes::TrouverBandeMere(const TCComposant* Composant) const {
    const int x = Composant->Left(), y = Composant->Top();
    for (int i = 1; i <= NbComposants(); ++i) {
        TCBande* b = LComposant(i);
        // Right and bottom edges are excluded, so a corner on a shared edge belongs to the lower
        // band: with an edge at 148, y = 147 is in the upper one and 148 in the lower.
        if (b->Left() <= x && x < b->Right() && b->Top() <= y && y < b->Bottom())
            return b;
    }
    return nullptr;
}

void TListeBandes::TrouverComposantsEnfants(const TListeComposants& Composants) {
    // Old child lists are emptied first, otherwise a second call would list the components twice.
    for (int i = 1; i <= NbComposants(); ++i)
        LComposant(i)->ComposantsEnfants().ToutEffacer();
    for (TCComposant* c : Composants.Items()) {
        TCBande* b = TrouverBandeMere(c);
        // An anchored component lying outside the bands falls back to the first one; an unanchored
        // one gets a null parent and joins no child list.
        if (!b && c->AncreStyle != esAucun && NbComposants() > 0)
            b = LComposant(1);
        c->SetBandeMere(b);
        if (b)
            b->ComposantsEnfants().Ajoute(c);
    }
}

int TListeBandes::RechercherBande(TTypeBande Type, int Premier) const {
    // The search includes Premier, so passing the previous result plus 1 finds the next band of
    // that kind; values below 1 start at the first band.
    for (int i = std::max(Premier, 1); i <= NbComposants(); ++i)
        if (LComposant(i)->TypeBande() == Type)
            return i;
    return -1;
}

TCBande* TListeBandes::TrouverBande(const QString& Nom) const {
    for (int i = 1; i <= NbComposants(); ++i)
        if (LComposant(i)->Nom == Nom)
            return LComposant(i);
    return nullptr;
}

void TListeBandes::DetruireComposants() {
    // Children go before the bands because their lists live inside the bands. Any other list
    // holding the same components must then be cleared, not destroyed.
    for (int i = 1; i <= NbComposants(); ++i)
        LComposant(i)->ComposantsEnfants().DetruireComposants();
    TListeComposants::DetruireComposants();
}

// ---- TCBande ----

TCBande::TCBande() {
    BrushStyle = sbSolide;
    Color = 0xFFFFFF;
    Font = QFont(QStringLiteral("Arial"));
    SetBounds(20, 20, 748, Height());
    SetTypeBande(tbFDP);
}

// Changing the kind also replaces the height by that kind's default, except for tbComplementaire
// and tbEnfant, which keep theirs. A custom height must therefore be set afterwards.
void TCBande::SetTypeBande(TTypeBande Valeur) {
    FTypeBande = Valeur;
    int h = Height();
    switch (Valeur) {
    case tbFDP:
        h = 1078;
        break;
    case tbDetail:
        h = 64;
        break;
    case tbDebutRupture:
    case tbFinRupture:
        h = 96;
        break;
    case tbHautDePage:
    case tbBasDePage:
        h = 128;
        break;
    case tbComplementaire:
    case tbEnfant:
        break;
    }
    SetHeight(h);
}

void TCBande::SetActive(bool Valeur) {
    // The page background and bands in an entry window ignore the request, so FActive keeps its
    // value.
    if (FenetreSaisie || FTypeBande == tbFDP || Valeur == FActive)
        return;
    FActive = Valeur;
}

void TCBande::CollerBande(const TEnregBande& e) {
    // The kind first: its height must not replace the stored one.
    SetTypeBande(TTypeBande(e.TypeBande));
    CollerCadre(e.Cadre);
    Color = e.Couleur;
    CodeEnreg = e.CodeEnreg;
    Nom = e.Nom;
}

void TCBande::CopierBande(TEnregBande& e) const {
    e.Cadre = CopierCadre();
    e.Couleur = Color;
    e.TypeBande = FTypeBande;
    e.CodeEnreg = CodeEnreg;
    e.Nom = Nom.left(64);
}

TEnregComposant TCBande::Copier() const {
    TEnregBande e;
    CopierBande(e);
    return e;
}

void TCBande::Coller(const TEnregComposant& Enreg) {
    // std::get throws std::bad_variant_access when the record is of another type, including a
    // TEnregRupture.
    CollerBande(std::get<TEnregBande>(Enreg));
}

void TCBande::Imprime(TDestinationImpression Destination, QRect& Rect) {
    // The outline is set to 0 for printing and put back afterwards, so the component's own setting
    // survives.
    const int contour = Contour();
    SetContour(0);
    // A white band draws nothing but still reports its area. QRect corners are inclusive, hence
    // the -1: left 20 and right 768 give 20 to 767, a width of 748.
    if ((Color & 0xFFFFFF) == 0xFFFFFF)
        Rect = QRect(QPoint(Left(), Top()), QPoint(Right() - 1, Bottom() - 1));
    else
        TCShape::Imprime(Destination, Rect);
    SetContour(contour);
}

QString TCBande::Legende() const {
    QString t;
    switch (FTypeBande) {
    case tbFDP:
        return {};
    case tbHautDePage:
        t = QStringLiteral("Haut de page");
        break;
    case tbDetail:
        t = QStringLiteral("Détail");
        break;
    case tbBasDePage:
        t = QStringLiteral("Bas de page");
        break;
    case tbDebutRupture:
        t = QStringLiteral("Début de rupture ");
        break;
    case tbFinRupture:
        t = QStringLiteral("Fin de rupture");
        break;
    case tbComplementaire:
        break;
    case tbEnfant:
        t = QStringLiteral("Bande enfant");
        break;
    }
    return t + QStringLiteral(" (") + Nom + u')';
}

void TCBande::Peindre(QPainter& Canvas) {
    const int w = Width(), h = Height();
    Canvas.fillRect(QRect(0, 0, w, h), CouleurCDE(Color));
    // Marks are light grey, or darker on a band that is itself that light grey, where they would
    // vanish.
    const QColor marque = CouleurCDE((Color & 0xFFFFFF) == 0xC0C0C0 ? 0x808080 : 0xC0C0C0);
    const QColor plume = FActive ? CouleurCDE(0x0000FF) : marque;
    if (!FenetreSaisie) {
        Canvas.setPen(plume);
        Canvas.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel past the given size, so w - 1 and h - 1 keep it
        // inside the band.
        Canvas.drawRect(0, 0, w - 1, h - 1);
    }
    if (FGrille) {
        QFont f = Font;
        // Converts 6 points to pixels: 8 at 96 pixels per inch.
        f.setPixelSize(MulDiv(6, PixelsParPouceEcran, 72));
        Canvas.setFont(f);
        Canvas.setPen(marque);
        const int bord = Pen.Style == spAucun ? 0 : 1;
        // One vertical line per centimetre, numbered at the top and bottom, until the band's width
        // is reached; the second loop does the same downwards.
        for (int n = 1;; ++n) {
            const int d = CmEnPixels(float(n));
            if (d >= w)
                break;
            Canvas.drawLine(d, bord, d, h - 1 - bord);
            const QString t = QString::number(n);
            TextOutCDE(Canvas, d + 2, bord, t);
            TextOutCDE(Canvas, d + 2, h - bord - MesureTexte().HauteurTexte(f), t);
        }
        for (int n = 1;; ++n) {
            const int d = CmEnPixels(float(n));
            if (d >= h)
                break;
            Canvas.drawLine(bord, d, w - 1 - bord, d);
            const QString t = QString::number(n);
            TextOutCDE(Canvas, bord, d + 2, t);
            TextOutCDE(Canvas, w - bord - MesureTexte().LargeurTexte(f, t), d + 2, t);
        }
    }
    if (!FenetreSaisie && FTypeBande != tbFDP) {
        QFont f = Font;
        f.setItalic(true);
        f.setPixelSize(MulDiv(8, PixelsParPouceEcran, 72));
        const QString t = Legende();
        // The caption is left out when the band is too low for its text plus 4 pixels.
        if (MesureTexte().HauteurTexte(f) + 4 < h) {
            Canvas.setFont(f);
            Canvas.setPen(CouleurCDE(0));
            TextOutCDE(Canvas, 2, h - 16, t);
        }
    }
}

// ---- TCRupture ----

TCRupture::TCRupture() {
    // Replaces the page kind and height of 1078 set by the base constructor with a rupture's 96.
    SetTypeBande(tbDebutRupture);
}

TEnregComposant TCRupture::Copier() const {
    TEnregRupture e;
    // Fills the part shared with plain bands; the rupture's own values follow.
    CopierBande(e);
    e.SautPage = NouvellePage;
    e.Lecture = Lecture;
    e.ChampRupture = Champ;
    return e;
}

void TCRupture::Coller(const TEnregComposant& Enreg) {
    const auto& e = std::get<TEnregRupture>(Enreg);
    CollerBande(e);
    NouvellePage = e.SautPage;
    Lecture = e.Lecture;
    Champ = e.ChampRupture;
}

QString TCRupture::Legende() const {
    // A rupture switched to another kind, such as tbFinRupture, takes the plain band caption
    // without the field. Otherwise field C1 and name B2 give "Début de rupture C1 (B2)".
    if (TypeBande() != tbDebutRupture)
        return TCBande::Legende();
    return QStringLiteral("Début de rupture ") + Champ + QStringLiteral(" (") + Nom + u')';
}
