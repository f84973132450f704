/*
 * Fills a band list and a component list from a sheet, a workbook, a Word document or a PDF, then
 * lays a style file over them. Charger picks the route from the file name. A sheet goes through
 * LireFichierCDE, which gets each component from LireComposant, while other documents get a
 * made-up page from ChargerDocumentExterne. The same LireFichierCDE then reads the style file into
 * a temporary list, which AppliquerStyle matches to the loaded components by anchor. The free
 * functions at the end wrap a short-lived TChargerCDE, and the start-up and shut-down pair
 * connects the loader to other modules through hooks.
 */
#include "editions/cde/U_ChargerCDE.h"

#include "editions/cde/U_BandesCDE.h"
#include "editions/cde/U_CalculCDE.h"
#include "editions/cde/U_FichierCDE.h"
#include "editions/cde/U_FormesCDE.h"
#include "editions/cde/U_LabelsCDE.h"
#include "editions/cde/U_ObjetsCDE.h"
#include "editions/impression/U_MoteurImpression.h"
#include "environment/configuration/U_ChargementEnvironnement.h"
#include "environment/donnees/D_BDDPlaq.h"
#include "foundation/fichiers/U_ZuvFichier.h"
#include "platform/Chemins.h"
#include "platform/Plateforme.h"

#include <QtCore/QFileInfo>
#include <QtCore/QIODevice>
#include <QtCore/QScopeGuard>
#include <memory>

namespace {

// Searches the last path segment, so a dot in a folder name does not count: "v1.2/bilan" gives an
// empty string, "v1.2/bilan.cde" gives ".CDE", dot included.
QString extension(const QString& Fichier) {
    const QString nom = CheminUnix(Fichier).section(u'/', -1);
    const qsizetype p = nom.lastIndexOf(u'.');
    return p < 0 ? QString() : nom.mid(p).toUpper();
}

// One string, created at first use and returned by reference, so that the hook, the getter and the
// shut-down all work on the same value.
QString& nomBaseCommune() {
    static QString nom;
    return nom;
}

std::unique_ptr<TCComposant> creerComposant(TTypeEnreg Type) {
    switch (Type) {
    case teLabel:
        return std::make_unique<TCLabel>();
    case teShape:
        return std::make_unique<TCShape>();
    case teImage:
        return std::make_unique<TCImage>();
    case teXLabel:
        return std::make_unique<TCXLabel>();
    case teBande:
        return std::make_unique<TCBande>();
    case teRubrique:
        return std::make_unique<TCRubrique>();
    case teRupture:
        return std::make_unique<TCRupture>();
    case teCalcul:
        return std::make_unique<TCCalcul>();
    case teChart:
        return std::make_unique<TCChart>();
    case teSysteme:
        return std::make_unique<TCSysteme>();
    case teLabelCourt:
        return std::make_unique<TCLabelCourt>();
    case teCalculDyna:
        return std::make_unique<TCCalculDyna>();
    case teDyna:
        return std::make_unique<TCDyna>();
    case teCommentaire:
        return std::make_unique<TCCommentaire>();
    case teLigneDer:
        return std::make_unique<TCLigneDer>();
    case teBouton:
        return std::make_unique<TCBouton>();
    case teOle:
        return std::make_unique<TCOle>();
    case teIndefini:
        break;
    }
    // Reached for teIndefini and for a value outside the enumeration, so a caller never receives a
    // null component.
    throw EMoteurImpression(ceFichierEndommage, QString());
}

// Destroys what the lists hold: the components, then the bands (whose children are views).
void detruire(TListeBandes& Bandes, TListeComposants& Composants) {
    // The bands' child lists now point to destroyed components, hence they are emptied before the
    // bands themselves go. LComposant counts from 1, so the loop includes NbComposants().
    Composants.DetruireComposants();
    for (int i = 1; i <= Bandes.NbComposants(); ++i)
        Bandes.LComposant(i)->ComposantsEnfants().ToutEffacer();
    Bandes.DetruireComposants();
}

// The lists through which the plaquette module reads a sheet's header.
class TListesChargeur final : public TListesFichierCDE {
public:
    // Also runs after an explicit DetruireComposants, so detruire has to accept lists that are
    // already empty.
    ~TListesChargeur() override { detruire(FBandes, FComposants); }
    QString ChargerFichierCDE(const QString& Fichier) override {
        // The style name passed is empty, so no style is applied. The lists are not emptied first:
        // a second load adds to the first unless DetruireComposants is called in between.
        TEnregHeader entete;
        ::ChargerFichierCDE(Fichier, entete, FBandes, QString(), FComposants);
        return entete._Commentaires;
    }
    void DetruireComposants() override { detruire(FBandes, FComposants); }

private:
    TListeBandes FBandes;
    TListeComposants FComposants;
};

} // namespace

// ---- Kinds of sources ----

bool EstFichierCDE(const QString& Fichier) {
    return extension(Fichier).left(4) == u".CDE";
}

bool EstFichierExcel(const QString& Fichier) {
    const QString e = extension(Fichier);
    return e == u".XLS" || e == u".XLSX" || e == u".XLSM";
}

bool EstFichierWord(const QString& Fichier) {
    const QString e = extension(Fichier);
    return e == u".DOC" || e == u".DOCX";
}

bool EstFichierPDF(const QString& Fichier) {
    return extension(Fichier) == u".PDF";
}
bool EstFichierCMT(const QString& Fichier) {
    return extension(Fichier) == u".CMT";
}
bool EstEtatQuickRep(const QString& Fichier) {
    return Fichier.startsWith(u'*');
}

// The extension tests come before the "*" test, so "*Bilan.pdf" is fePDF and "*Bilan" is
// feQuickRep.
TFormatEtat FormatFichierEtat(const QString& Fichier) {
    if (EstFichierCDE(Fichier))
        return feCDE;
    if (EstFichierExcel(Fichier))
        return feExcel;
    if (EstFichierWord(Fichier))
        return feWord;
    if (EstFichierPDF(Fichier))
        return fePDF;
    if (EstFichierCMT(Fichier))
        return feCmt;
    if (EstEtatQuickRep(Fichier))
        return feQuickRep;
    return feInconnu;
}

TEnregHeader EnteteCDEVide() {
    TEnregHeader h;
    h._TypeAcces = taNormal;
    h._NomEtat.clear();
    h._Auteur.clear();
    h._TailleGrille = 0;
    return h;
}

// ---- TChargerCDE ----

TChargerCDE::TChargerCDE() : FHeader(EnteteCDEVide()) {}

// A null engine is stored, but the lists and names already set stay as they are. Otherwise the two
// lists are borrowed from the engine, which must outlive their use here.
void TChargerCDE::SetImpressionCDE(IImpressionCDEChargee* Moteur) {
    FImpressionCDE = Moteur;
    if (!Moteur)
        return;
    Composants = &Moteur->Composants();
    Bandes = &Moteur->Bandes();
    Fichier = Moteur->FichierSource();
    FichierStyle = Moteur->FichierStyle();
}

// Bandes and Composants must be set beforehand: they are dereferenced without a test.
void TChargerCDE::Charger() {
    if (!EstEtatQuickRep(Fichier)) {
        if (!ZuvFichier::Existe(Fichier))
            throw EMoteurImpression(ceOuvertureImpossible, Fichier);
        // Tested before anything is read, so a missing style file leaves the lists and the header
        // untouched.
        if (!FichierStyle.isEmpty() && !ZuvFichier::Existe(FichierStyle))
            throw EMoteurImpression(ceOuvertureImpossible, FichierStyle);
    }
    const TFormatEtat format = FormatFichierEtat(Fichier);
    bool appliquerStyle = false;
    switch (format) {
    case feCDE:
        // The reading must stay the left operand: with the style test first, a sheet without style
        // would never be loaded.
        appliquerStyle = !LireFichierCDE(Fichier, nullptr, QString()) && !FichierStyle.isEmpty();
        break;
    case feExcel:
    case feWord:
    case fePDF:
        ChargerDocumentExterne();
        appliquerStyle = !FichierStyle.isEmpty();
        break;
    case feInconnu:
    case feCmt:
    case feQuickRep:
        return;
    }
    if (appliquerStyle) {
        const QString document = format == feExcel || format == feWord ? Fichier : QString();
        TListeComposants style;
        // Frees the style's components on every exit, even when the reading fails halfway. The
        // page backgrounds are not in this list, since LireFichierCDE puts them straight into
        // Composants, and they survive.
        const auto liberer = qScopeGuard([&] { style.DetruireComposants(); });
        LireFichierCDE(FichierStyle, &style, document);
        if (style.NbComposants() > 0)
            AppliquerStyle(style);
    }
    // Comes last because the style may have inserted page backgrounds into the component list.
    Bandes->TrouverComposantsEnfants(*Composants);
}

bool TChargerCDE::LireFichierCDE(const QString& NomFichier, TListeComposants* ListeStyle,
                                 const QString& Document) {
    TLectureFichierCDE lecture(NomFichier);
    QIODevice& flux = lecture.Flux();
    // Version, header and records are read in sequence from one stream, and the version is passed
    // to each later read.
    const int version = LireVersionCDE(flux);
    if (version < 0)
        throw EMoteurImpression(ceMauvaisFormat, NomFichier);
    TEnregHeader entete;
    LireEnteteCDE(version, flux, entete);
    if (!ListeStyle)
        FHeader = entete;
    bool sansAncre = true;
    int devant = 0; // page-background components of the style put in front so far
    while (!flux.atEnd()) {
        std::unique_ptr<TCComposant> c(LireComposant(version, flux));
        // Noted before anything is dropped. A sheet whose one anchor is a page background still
        // returns false, so Charger reads the style that supplies the replacement.
        if (c->AncreStyle != esAucun)
            sansAncre = false;
        if (dynamic_cast<TCBande*>(c.get())) {
            if (!ListeStyle)
                Bandes->Ajoute(static_cast<TCBande*>(c.release()), true);
            continue;
        }
        if (!ListeStyle) {
            // The style's page background replaces the sheet's.
            if (c->AncreStyle == esFDP && !FichierStyle.isEmpty())
                continue;
            Composants->Ajoute(c.release());
        } else if (c->AncreStyle == esFDP) {
            if (auto* ole = dynamic_cast<TCOle*>(c.get())) {
                // Leaving the iteration here destroys the component, which the unique_ptr still
                // owns.
                if (Document.isEmpty())
                    continue;
                ole->AutoSize = false;
                ole->ChargerOle(Document);
            }
            c->ComposantStyle = true;
            // The position is incremented first: two backgrounds land at 1 and 2, in the order of
            // the style file, and the sheet's former first component becomes number 3.
            Composants->Insere(++devant, c.release());
        } else {
            ListeStyle->Ajoute(c.release());
        }
    }
    return sansAncre;
}

// The caller owns the returned pointer. Until the release, a failure in Lire destroys the
// half-read component.
TCComposant* TChargerCDE::LireComposant(int Version, QIODevice& Flux) {
    try {
        TTypeEnreg type = teIndefini;
        if (!LireTypeEnregCDE(Flux, type))
            throw EMoteurImpression(ceFichierEndommage, QString());
        std::unique_ptr<TCComposant> c = creerComposant(type);
        c->ImpressionCDE = FImpressionCDE;
        c->Lire(Version, Flux);
        return c.release();
    } catch (const EAbort&) {
        // An abort passes through unchanged; this handler must precede the general one so that it
        // is not reported as a damaged file.
        throw;
    } catch (const std::exception&) {
        // The cause is not kept: even a failed allocation while reading comes out as
        // ceFichierEndommage.
        throw EMoteurImpression(ceFichierEndommage, QString());
    }
}

void TChargerCDE::ChargerDocumentExterne() {
    FHeader = EnteteCDEVide();
    FHeader._TypeAcces = taEnreg;
    FHeader._Orientation = 0;
    auto bande = std::make_unique<TCBande>();
    bande->SetTypeBande(tbFDP);
    QRect r;
    // QRect takes a width and a height: the frame starts at (20, 20) and is 748 wide by 1078 high
    // before RetirerDecalageConception writes the band's rectangle into r.
    RetirerDecalageConception(QRect(20, 20, 748, 1078), r);
    bande->SetBoundsRect(r);
    bande->ImpressionCDE = FImpressionCDE;
    Bandes->Ajoute(bande.release(), false);
    // With a style, a workbook or Word document is shown by the style's OLE page background,
    // loaded in LireFichierCDE; another component here would show it twice.
    if (!FichierStyle.isEmpty())
        return;
    auto ole = std::make_unique<TCOle>();
    ole->ImpressionCDE = FImpressionCDE;
    ole->AutoSize = true;
    ole->FeuilleExcelComplete = true;
    ole->ChargerOle(Fichier);
    Composants->Ajoute(ole.release());
}

// Page backgrounds inserted from the style are walked too but find no partner, because
// LireFichierCDE never puts that anchor into ListeStyle.
void TChargerCDE::AppliquerStyle(const TListeComposants& ListeStyle) {
    for (TCComposant* c : Composants->Items()) {
        if (c->AncreStyle == esAucun)
            continue;
        TCComposant* s = nullptr;
        for (TCComposant* candidat : ListeStyle.Items())
            if (candidat->AncreStyle == c->AncreStyle) {
                // The first match ends the search whatever its kind: if it is a shape and the
                // component a label, a later label with the same anchor is not tried.
                s = candidat;
                break;
            }
        if (!s)
            continue;
        auto* label = dynamic_cast<TCLabel*>(c);
        auto* labelStyle = dynamic_cast<TCLabel*>(s);
        auto* forme = dynamic_cast<TCShape*>(c);
        auto* formeStyle = dynamic_cast<TCShape*>(s);
        if (label && labelStyle) {
            // Must be read before the font is replaced. Both fonts need a size in pixels, as
            // pixelSize() gives -1 for one sized in points.
            const int avant = label->Font.pixelSize();
            label->Font = labelStyle->Font;
            label->FontColor = labelStyle->FontColor;
            label->Color = labelStyle->Color;
            label->Transparent = labelStyle->Transparent;
            // The text keeps its lower edge.
            const int apres = label->Font.pixelSize();
            // From 12 to 16 pixels, a Top of 100 becomes 100 + 12 - 16 = 96; a smaller font moves
            // the label down instead.
            if (apres != avant)
                label->SetTop(label->Top() + avant - apres);
        } else if (forme && formeStyle) {
            forme->SetContour(formeStyle->Contour());
            forme->Pen = formeStyle->Pen;
            forme->BrushStyle = formeStyle->BrushStyle;
            forme->Color = formeStyle->Color;
            // Works one way: a rounded rectangle stays rounded when the style's shape is a plain
            // one.
            if (forme->Shape() == cstRectangle && formeStyle->Shape() == cstRoundRect)
                forme->SetShape(cstRoundRect);
        }
    }
}

// ---- Routines ----

void ChargerFichierCDE(const QString& Fichier, TEnregHeader& Header, TListeBandes& Bandes,
                       const QString& FichierStyle, TListeComposants& Composants) {
    // No engine is set, so the components read carry a null ImpressionCDE. Header is assigned
    // after a successful load; on an exception it keeps its old value, while the lists may already
    // hold part of the sheet, which the caller must destroy.
    TChargerCDE chargeur;
    chargeur.Fichier = Fichier;
    chargeur.FichierStyle = FichierStyle;
    chargeur.Bandes = &Bandes;
    chargeur.Composants = &Composants;
    chargeur.Charger();
    Header = chargeur.Header();
}

// SetHeader is not reached when Charger throws, so the engine then keeps its previous header.
void ChargerImpressionCDE(IImpressionCDEChargee& Moteur) {
    TChargerCDE chargeur;
    chargeur.SetImpressionCDE(&Moteur);
    chargeur.Charger();
    Moteur.SetHeader(chargeur.Header());
}

std::optional<TPoliceCDE> PoliceZoneCommentaire(const QString& FichierStyle) {
    TListeBandes bandes;
    TListeComposants composants;
    // Declared after the lists so that it runs before they go out of scope. The font to return is
    // built before the guard destroys the label it comes from.
    const auto liberer = qScopeGuard([&] { detruire(bandes, composants); });
    TChargerCDE chargeur;
    chargeur.Bandes = &bandes;
    chargeur.Composants = &composants;
    // The style file is read as an ordinary sheet: with a null ListeStyle and no FichierStyle, all
    // its components, page backgrounds included, land in the local list. Charger's existence test
    // is bypassed.
    chargeur.LireFichierCDE(FichierStyle, nullptr, QString());
    for (const TCComposant* c : composants.Items())
        if (const auto* label = dynamic_cast<const TCLabel*>(c); label && label->AncreStyle == esCommentaire)
            return PoliceVersCDE(label->Font, label->FontColor);
    return std::nullopt;
}

QString NomBaseCommuneCDE() {
    return nomBaseCommune();
}

void DemarrerChargeurCDE() {
    // The factory makes a new set of lists at each call, so two users never share components.
    DefinirListesFichierCDE([] { return std::make_unique<TListesChargeur>(); });
    CrochetsCommun().NomBaseCommuneEtats = [](const QString& nom) { nomBaseCommune() = nom; };
}

// The hook is removed before the name is cleared, and NomBaseCommuneCDE then returns an empty
// string until a new start-up and a new call of the hook.
void ArreterChargeurCDE() {
    DefinirListesFichierCDE({});
    CrochetsCommun().NomBaseCommuneEtats = nullptr;
    nomBaseCommune().clear();
}
