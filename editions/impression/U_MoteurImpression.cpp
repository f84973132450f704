/*
 * Sends an edition's pages to the application printer, a PDF target or a preview target.
 * DebutImpression, NouvellePageImpression and FinImpression must be called in that order with the
 * same destination and the same Pdf, because the target is looked up again at each call. The
 * printer, the default PDF target and the wrapper live in one process-wide structure that
 * DemarrerMoteurImpression fills and ArreterMoteurImpression empties; the preview targets in it
 * belong to whoever registers them. Asking for a target that does not exist raises
 * EMoteurImpression.
 */
#include "editions/impression/U_MoteurImpression.h"

#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/Plateforme.h"
#include "platform/rendu/Dessin.h"

#include <QtCore/QDir>
#include <cmath>

// =============================================================================================
// Engine errors

namespace {
// The message of each code; %1 takes the given text where the message has a place for it.
QString FormatMessage(TCodeErreur Code) {
    // The last two codes have no text of their own: their empty string makes
    // MessageMoteurImpression show the code's number. A code added to TCodeErreur without a case
    // here ends the same way.
    switch (Code) {
    case ceMauvaisFormat:
        return QStringLiteral("Format de fichier incorrect (%1) !");
    case ceOuvertureImpossible:
        return QStringLiteral("Ouverture du fichier impossible (%1) !");
    case ceLectureImpossible:
        return QStringLiteral("Lecture du fichier impossible (%1) !");
    case ceEcritureImpossible:
        return QStringLiteral("Ecriture du fichier impossible (%1) !");
    case ceFichierEndommage:
        return QStringLiteral("Fichier endommagé (%1) !");
    case ceGenerationImpossible:
        return QStringLiteral("Génération de l'état impossible (%1) !");
    case ceErreurCommentaires:
        return QStringLiteral("Erreur de fichier de commentaires (%1) !");
    case ceErreurFormatCommentaires:
        return QStringLiteral("Erreur le fichier doit comporter une zone de commentaires !");
    case ceRienAImprimer:
        return QStringLiteral("Erreur: rien à imprimer !");
    case ceNumEtatIncorrect:
        return QStringLiteral("Numéro d'état incorrect (%1)");
    case ceErreurFormatage:
        return QStringLiteral("Erreur de formatage (%1) !");
    case ceErreurBDD:
        return QStringLiteral("La source de donnée n'est pas spécifiée !");
    case ceCompressionImpossible:
        return QStringLiteral("Compression du fichier impossible (%1)");
    case ceDecompressionImpossible:
        return QStringLiteral("Décompression du fichier impossible (%1)");
    case ceInteractionImpossible:
        return QStringLiteral("Interaction impossible (%1) !");
    case ceQRNonMultiThread:
        return QStringLiteral("La génération d'un état QR en multithread est impossible !");
    case ceAutreErreur:
        return QStringLiteral("Erreur du moteur d'impression (%1) !");
    case ceOk:
    case ceRubriqueNonTrouvee:
        break;
    }
    return QString();
}
} // namespace

QString MessageMoteurImpression(TCodeErreur Code, const QString& Texte) {
    const QString format = FormatMessage(Code);
    // The number is written in hexadecimal and follows the order of TCodeErreur:
    // ceRubriqueNonTrouvee gives "n°7". A code inserted in the middle of the enumeration shifts
    // the later numbers.
    if (format.isEmpty())
        return QStringLiteral("Erreur du moteur d'édition CDE. Code n°%1").arg(int(Code), 0, 16);
    // The text is put in as it is: a "%" inside it is never read as a placeholder.
    return format.contains(QLatin1String("%1")) ? format.arg(Texte) : format;
}

EMoteurImpression::EMoteurImpression(TCodeErreur Code, const QString& Texte)
    : Exception(MessageMoteurImpression(Code, Texte)), FCodeErreur(Code) {}

// =============================================================================================
// Application printer

namespace {
// 6 mm in inches.
constexpr double kMargeMinimalePouces = 0.23622047244094488;
} // namespace

// The 6 mm are counted from the sheet's edge while the result starts at the printable area, so the
// unprintable border is taken off each margin. At 600 pixels per inch 6 mm make 142 pixels; on a
// sheet 4960 wide with 4760 printable and an offset of 100, the right border is 100, the page runs
// from 42 to 4718 and Largeur is 4676, which is 4960 less twice 142.
TInfosMargesImp CalculerMargesImp(const TGeometrieImpression& g) {
    const int mX = int(std::lround(g.PixelsParPouceX * kMargeMinimalePouces));
    const int mY = int(std::lround(g.PixelsParPouceY * kMargeMinimalePouces));
    const int bordDroit = g.LargeurPhysique - g.LargeurImprimable - g.DecalageX;
    const int bordBas = g.HauteurPhysique - g.HauteurImprimable - g.DecalageY;
    TInfosMargesImp m;
    const int gauche = std::max(0, mX - g.DecalageX);
    const int haut = std::max(0, mY - g.DecalageY);
    const int droite = g.LargeurImprimable - std::max(0, mX - bordDroit);
    const int bas = g.HauteurImprimable - std::max(0, mY - bordBas);
    m.Page = QRect(QPoint(gauche, haut), QPoint(droite, bas));
    // Largeur and Hauteur are plain differences of the edges. QRect counts its right and bottom
    // pixels in, so Page.width() and Page.height() are one more than these.
    m.Largeur = droite - gauche;
    m.Hauteur = bas - haut;
    return m;
}

void TImprimante::BeginDoc(TOrientationImpression Orientation, const QString& NomSpool) {
    if (Printing())
        Abort();
    SetOrientation(Orientation);
    // The geometry is read after the orientation is set, so that the margins match the sheet of
    // the new job.
    FInfosMargesImp = CalculerMargesImp(Geometrie());
    SetTitle(NomSpool);
    TImprimanteSysteme::BeginDoc();
}

// =============================================================================================
// PDF target

TWPPDFPrinterOrientable::TWPPDFPrinterOrientable() {
    Options.AfficherSommaire = true;
    FMarge = int(std::lround(PixelsParPouceEcran * kMargeMinimalePouces));
    // Read once, when the target is built. A later password change reaches the default target
    // through the hook set in DemarrerMoteurImpression; that hook does not touch a target made by
    // a caller.
    Options.MotDePasseProprietaire = MotDePassePDF;
    Options.Producteur = QStringLiteral("Ombrisel");
    Options.Compresser = !ParametrePresent(QStringLiteral("/COMPRESSPDF-"));
}

// The page size is fixed when the page starts, so SetOrientation acts from the next DebutPage on.
// The margin is added on both sides: with a margin of 20 a portrait page measures 788 by 1118 and
// a landscape one 1118 by 788.
void TWPPDFPrinterOrientable::DebutPage() {
    const bool paysage = FOrientation == TOrientationImpression::poLandscape;
    FLargeurPageEnCours = 2 * FMarge + (paysage ? 1078 : 748);
    FHauteurPageEnCours = 2 * FMarge + (paysage ? 748 : 1078);
    StartPage(FLargeurPageEnCours, FHauteurPageEnCours, PixelsParPouceEcran, PixelsParPouceEcran);
}

void TWPPDFPrinterOrientable::CreerSignet(const QString& Nom) {
    AjouterSignet(Nom, 1, 1);
    AjouterEntreeSommaire(Nom, Nom);
}

// =============================================================================================
// Process-wide objects

namespace {
// The three unique_ptr own the engine's objects. The raw pointers own nothing: the previous
// printer and wrapper are kept to be put back at the stop, and the preview targets must be
// withdrawn before their owner frees them.
struct TObjetsImpression {
    std::unique_ptr<TImprimante> imprimante;
    std::unique_ptr<TWPPDFPrinterOrientable> pdfDefaut;
    std::unique_ptr<TSpecialPrinterWrapper> wrapper;
    TImprimanteSysteme* imprimantePrecedente = nullptr;
    TWPPrinterWrapper* wrapperPrecedent = nullptr;
    TCiblePrevu* prevuMontree = nullptr;
    TCiblePrevu* prevuSilencieuse = nullptr;
};

TObjetsImpression& Objets() {
    static TObjetsImpression objets;
    return objets;
}

TCiblePrevu& CiblePrevu(TDestinationImpression Destination) {
    TCiblePrevu* cible = Destination == diNeant ? Objets().prevuSilencieuse : Objets().prevuMontree;
    if (!cible)
        throw EMoteurImpression(ceAutreErreur,
                                QStringLiteral("L'aperçu avant impression n'est pas disponible !"));
    return *cible;
}

// Reached by diFichiers, diFenModif and diEMF, which the three destination routines do not serve;
// the message carries the enumeration's number, 5 for diEMF.
[[noreturn]] void DestinationIncorrecte(TDestinationImpression Destination) {
    throw EMoteurImpression(
        ceAutreErreur,
        QStringLiteral("La destination d'impression n'est pas correcte (%1) !").arg(int(Destination)));
}
} // namespace

void ImpressionNonDemarree() {
    throw EMoteurImpression(ceAutreErreur, QStringLiteral("L'impression n'est pas démarrée !"));
}

TImprimante& Imprimante() {
    if (!Objets().imprimante)
        ImpressionNonDemarree();
    return *Objets().imprimante;
}

TSpecialPrinterWrapper& SpecialPrinterWrapper() {
    if (!Objets().wrapper)
        ImpressionNonDemarree();
    return *Objets().wrapper;
}

void DefinirCiblesPrevu(TCiblePrevu* Montree, TCiblePrevu* Silencieuse) {
    Objets().prevuMontree = Montree;
    Objets().prevuSilencieuse = Silencieuse;
}

TWPPDFPrinterOrientable& ImprimantePDF(TWPPDFPrinterOrientable* Pdf) {
    // A given target is returned before the test, so only a null Pdf needs the engine to be
    // started.
    if (Pdf)
        return *Pdf;
    if (!Objets().pdfDefaut)
        ImpressionNonDemarree();
    return *Objets().pdfDefaut;
}

// =============================================================================================
// Destination routines

void DebutImpression(TDestinationImpression Destination, TOrientationImpression Orientation,
                     const QString& NomSpool, TWPPDFPrinterOrientable* Pdf) {
    switch (Destination) {
    case diNeant:
    case diPrevu: {
        TCiblePrevu& cible = CiblePrevu(Destination);
        // The orientation comes before BeginDoc because the preview opens its first page there,
        // with the size then in force.
        cible.SetOrientation(Orientation);
        cible.BeginDoc();
        return;
    }
    case diImprimante:
        Imprimante().BeginDoc(Orientation, NomSpool);
        return;
    case diPDF: {
        TWPPDFPrinterOrientable& pdf = ImprimantePDF(Pdf);
        pdf.BeginDoc();
        pdf.SetOrientation(Orientation);
        // DebutPage reads the orientation, so it comes last. The document thus begins with its
        // first page open, and NouvellePageImpression is needed only from the second page on.
        pdf.DebutPage();
        return;
    }
    default:
        DestinationIncorrecte(Destination);
    }
}

void NouvellePageImpression(TDestinationImpression Destination, TWPPDFPrinterOrientable* Pdf) {
    switch (Destination) {
    case diNeant:
    case diPrevu:
        CiblePrevu(Destination).NewPage();
        return;
    case diImprimante:
        Imprimante().NewPage();
        return;
    case diPDF: {
        TWPPDFPrinterOrientable& pdf = ImprimantePDF(Pdf);
        if (pdf.Printing())
            pdf.EndPage();
        pdf.DebutPage();
        return;
    }
    default:
        DestinationIncorrecte(Destination);
    }
}

void FinImpression(TDestinationImpression Destination, TWPPDFPrinterOrientable* Pdf) {
    switch (Destination) {
    case diNeant:
    case diPrevu:
        CiblePrevu(Destination).EndDoc();
        return;
    case diImprimante:
        Imprimante().EndDoc();
        return;
    case diPDF: {
        TWPPDFPrinterOrientable& pdf = ImprimantePDF(Pdf);
        if (pdf.Printing())
            pdf.EndPage();
        pdf.EndDoc();
        EcrireLigneErreur(QStringLiteral("Génération du PDF terminée : \"%1\"")
                              .arg(QDir::toNativeSeparators(pdf.Filename)));
        return;
    }
    default:
        DestinationIncorrecte(Destination);
    }
}

// Both corners move together, so the size stays the same: (10, 10)-(50, 30) becomes (30, 30)-(70,
// 50). The new rectangle is built before it is assigned, which lets Source and Resultat be the
// same object.
void AjouterDecalageConception(const QRect& Source, QRect& Resultat) {
    Resultat = QRect(QPoint(Source.left() + 20, Source.top() + 20),
                     QPoint(Source.right() + 20, Source.bottom() + 20));
}

void RetirerDecalageConception(const QRect& Source, QRect& Resultat) {
    Resultat = QRect(QPoint(Source.left() - 20, Source.top() - 20),
                     QPoint(Source.right() - 20, Source.bottom() - 20));
}

// =============================================================================================
// Wrapper

void TSpecialPrinterWrapper::SetTitle(const QString& Titre) {
    // Like the other forwarding methods below, this asks Imprimante() at each call, so the wrapper
    // keeps no pointer to the printer and the call raises when the engine is not started.
    Imprimante().SetTitle(Titre);
}
QString TSpecialPrinterWrapper::GetTitle() const {
    return Imprimante().Title();
}
QPainter* TSpecialPrinterWrapper::GetCanvas() {
    return Imprimante().Canvas();
}
int TSpecialPrinterWrapper::GetCopies() const {
    return Imprimante().Copies();
}

void TSpecialPrinterWrapper::SetCopies(int Nombre) {
    if (!Imprimante().Printing())
        Imprimante().SetCopies(Nombre);
}

void TSpecialPrinterWrapper::GetPrinter(QString& Device, QString& Driver, QString& Port) const {
    Imprimante().GetPrinter(Device, Driver, Port);
}

void TSpecialPrinterWrapper::SetPrinter(const QString& Device) {
    Imprimante().SetPrinter(Device);
}
bool TSpecialPrinterWrapper::Printing() const {
    return Imprimante().Printing();
}
int TSpecialPrinterWrapper::PageWidth() const {
    return Imprimante().PageWidth();
}
int TSpecialPrinterWrapper::PageHeight() const {
    return Imprimante().PageHeight();
}
TGeometrieImpression TSpecialPrinterWrapper::Geometrie() const {
    return Imprimante().Geometrie();
}
bool TSpecialPrinterWrapper::Aborted() const {
    return Imprimante().Aborted();
}
void TSpecialPrinterWrapper::NewPage() {
    Imprimante().NewPage();
}

// ImpressionSeparee tells EndDoc who began the job. As it is a single flag, BeginDoc and EndDoc
// must come in pairs and not be nested. The base BeginDoc is called directly, so InfosMargesImp
// keeps the values of the last job begun with an orientation.
void TSpecialPrinterWrapper::BeginDoc() {
    ImpressionSeparee = !Imprimante().Printing();
    if (ImpressionSeparee)
        Imprimante().TImprimanteSysteme::BeginDoc();
}

void TSpecialPrinterWrapper::EndDoc() {
    if (!ImpressionSeparee)
        return;
    // Cleared first, so that a failure in EndDoc does not leave the wrapper claiming the job.
    ImpressionSeparee = false;
    Imprimante().EndDoc();
}

// =============================================================================================
// Start-up and shut-down

void DemarrerMoteurImpression(std::unique_ptr<TPeripheriqueImpression> Peripherique) {
    TObjetsImpression& o = Objets();
    if (o.imprimante)
        return;
    o.imprimante = std::make_unique<TImprimante>(std::move(Peripherique));
    o.pdfDefaut = std::make_unique<TWPPDFPrinterOrientable>();
    // The foundation's private folder; never the working folder, should it not be set yet.
    const QString dossier =
        RepTempSysteme.isEmpty() ? RepertoireTemporairePrive() + QLatin1Char('/') : RepTempSysteme;
    // The file name is appended as it is, so the folder must end with a separator; the fallback
    // above adds its own.
    o.pdfDefaut->Filename = dossier + QStringLiteral("defaut.pdf");
    o.wrapper = std::make_unique<TSpecialPrinterWrapper>();
    o.wrapperPrecedent = DefinirWrapperImpression(o.wrapper.get());
    o.imprimantePrecedente = DefinirImprimanteCourante(o.imprimante.get());
    // The hook looks the target up when it runs instead of capturing its address, so it does
    // nothing once the target is gone.
    CrochetsPDF().MotDePasseChange = [](const QString& MotDePasse) {
        if (Objets().pdfDefaut)
            Objets().pdfDefaut->Options.MotDePasseProprietaire = MotDePasse;
    };
}

void ArreterMoteurImpression() {
    TObjetsImpression& o = Objets();
    if (!o.imprimante)
        return;
    // The hook goes and the previous printer and wrapper return before anything is freed, so that
    // no registration is left pointing at a destroyed object.
    CrochetsPDF().MotDePasseChange = nullptr;
    DefinirImprimanteCourante(o.imprimantePrecedente);
    DefinirWrapperImpression(o.wrapperPrecedent);
    o.imprimantePrecedente = nullptr;
    o.wrapperPrecedent = nullptr;
    o.imprimante.reset();
    o.pdfDefaut.reset();
    o.wrapper.reset();
}

bool ImpressionDemarree() {
    return Objets().imprimante != nullptr;
}
