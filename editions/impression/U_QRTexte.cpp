/*
 * Prints lists of text lines through two report forms, one plain and one with a dossier heading
 * and a firm footer. Both constructors build their bands with the same small helpers, and Remplir
 * then supplies the title and the lines, so it has to run before the report does. The Imprimer and
 * ExportPDF methods create the form on the stack, fill it and pass it to executer or to
 * ExporterQuickRepEnPDF. Page break lines are dealt with while the lines band prints, in its
 * before and after callbacks. EnregistrerImpressionTexte links this to the foundation with a
 * handler that copies each request into one of the two front ends.
 */
#include "editions/impression/U_QRTexte.h"

#include "editions/impression/F_PrevisuGen.h"
#include "editions/impression/U_ElementsEdition.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/noyau/U_ImpressionTexte.h"
#include "platform/Exception.h"
#include "platform/rendu/Rapport.h"

#include <QtCore/QEventLoop>
#include <QtCore/QPointer>

namespace {

const QColor Orange(227, 119, 33);
const QColor Bleu(32, 120, 172);
const QColor BleuClair(202, 222, 240);
// Compared with the whole trimmed line, so "#SDP suite" prints as ordinary text.
const QString SautDePage = QStringLiteral("#SDP");

// Haut is the rule's top inside its band: the management header passes 20 to leave the dossier
// name above it, the other callers pass 0.
TQRShape* regle(TQRCustomBand& Bande, const QString& Nom, int Haut, int Largeur) {
    auto* s = Bande.Ajouter<TQRShape>(Nom);
    s->Shape = qrsHorLine;
    s->Top = Haut;
    s->Width = Largeur;
    s->Height = 5;
    s->PenWidth = 2;
    s->Color = Orange;
    return s;
}

// The caption set here only stands until Remplir replaces it. AutoSize is off so that the label
// keeps the full width given, over which the title is centred and wrapped.
TQRLabel* titre(TQRCustomBand& Bande, int Haut, int Largeur) {
    auto* l = Bande.Ajouter<TQRLabel>(QStringLiteral("QRLabelTitre"));
    l->SetCaption(QStringLiteral("Edition"));
    l->Top = Haut;
    l->Width = Largeur;
    l->Height = 24;
    l->Font = PoliceEdition(14);
    l->Color = Orange;
    l->SetAlignment(Qt::AlignHCenter);
    l->AutoSize = false;
    l->WordWrap = true;
    l->AutoStretch = true;
    return l;
}

// The expression names the strings band, so this one field yields the text of whichever line is
// being printed. It sits 4 pixels in from both sides: a width of 700 gives a field of 692.
TQRExpr* ligne(TQRStringsBand& Bande, int Largeur, bool Etirer) {
    auto* e = Bande.Ajouter<TQRExpr>(QStringLiteral("QRExprLigne"));
    e->Expression = QStringLiteral("QRSTRINGSBAND");
    e->Left = 4;
    e->Width = Largeur - 8;
    e->Height = 13;
    e->Font = PoliceEdition(8);
    e->AutoSize = false;
    e->WordWrap = true;
    e->AutoStretch = Etirer;
    return e;
}

// The page break line: never printed, the lines after it on a new page.
bool estSautDePage(const TQRCustomBand& Bande) {
    // The cast is unchecked, so this may only be given a strings band; gererSautsDePage, which
    // installs the two callers, accepts no other kind.
    return static_cast<const TQRStringsBand&>(Bande).Item().trimmed() == SautDePage;
}
// Installs both callbacks of the band. AvantLigne is captured by value because the callback is
// used long after this call has returned; it may be empty, and otherwise runs first for each line,
// page break lines included.
void gererSautsDePage(TQRStringsBand& Bande, const std::function<void(TQRStringsBand&)>& AvantLigne = {}) {
    Bande.SetBeforePrint([AvantLigne](TQRCustomBand& b, bool& Imprimer) {
        if (AvantLigne)
            AvantLigne(static_cast<TQRStringsBand&>(b));
        // Imprimer is only ever lowered here; for an ordinary line it keeps the value it came
        // with.
        if (estSautDePage(b))
            Imprimer = false;
    });
    // The printed flag is ignored on purpose: a page break line has just been refused printing,
    // and it is its text alone that asks for the new page.
    Bande.SetAfterPrint([](TQRCustomBand& b, bool) {
        if (estSautDePage(b))
            b.ParentReport()->NewPage();
    });
}

// Previews the form's report modally, or prints it.
void executer(TFicheBDD& Fiche, bool Apercu) {
    // Printing needs no window and no event loop, so the call ends with Print.
    if (!Apercu) {
        Fiche.QuickRep->Print();
        return;
    }
    // Set before Previsualiser, which creates the window.
    Fiche.PrevisualisationModale = true;
    QPointer<TFormPrevisuGen> previsu = Fiche.Previsualiser();
    if (!previsu)
        throw Exception(QStringLiteral("L'aperçu avant impression n'est pas disponible !"));
    // The form lives in the caller's stack frame, so returning earlier would destroy the report
    // while its preview is open. The loop ends when the window is destroyed; merely hiding it
    // would not end the wait.
    QEventLoop boucle;
    QObject::connect(previsu.data(), &QObject::destroyed, &boucle, &QEventLoop::quit);
    if (previsu)
        boucle.exec();
}

} // namespace

// ---------------------------------------------------------------------------------------------

TFormQRTexte::TFormQRTexte(QWidget* Owner) : TFicheBDD(Owner), rapport_(NouveauRapportEdition()) {
    setObjectName(QStringLiteral("FormQRTexte"));
    // QuickRep is a plain pointer for the base class; rapport_ keeps the ownership.
    QuickRep = rapport_.get();
    const int largeur = rapport_->ZoneImprimable().width();
    TQRBand* entete = rapport_->AjouterBande(rbPageHeader, QStringLiteral("QRBandEntete"));
    entete->Height = 40;
    regle(*entete, QStringLiteral("QRShapeEnTete"), 0, largeur);
    QRLabelTitre = titre(*entete, 8, largeur);
    QRStringsBand = rapport_->AjouterStringsBand(QStringLiteral("QRStringsBand"));
    QRStringsBand->Height = 14;
    ligne(*QRStringsBand, largeur, true);
    gererSautsDePage(*QRStringsBand);
    TQRBand* pied = rapport_->AjouterBande(rbPageFooter, QStringLiteral("QRBandPiedPage"));
    pied->Height = 22;
    regle(*pied, QStringLiteral("QRShapePiedPage"), 0, largeur);
    AjouterDonneesSystemeEdition(*pied, largeur, 5, Bleu);
}

TFormQRTexte::~TFormQRTexte() {
    // The members are destroyed after this body but before the base class, which would otherwise
    // be left with a pointer to a freed report.
    QuickRep = nullptr;
}

// Each call replaces the previous title and lines; nothing is appended.
void TFormQRTexte::Remplir(const QString& Titre, const QStringList& Donnees) {
    QRLabelTitre->SetCaption(Titre);
    rapport_->ReportTitle = Titre;
    QRStringsBand->Items = Donnees;
}

TFormQRTexteGestion::TFormQRTexteGestion(const QString& FctCode, QWidget* Owner)
    : TFicheBDDEdition(Owner), rapport_(NouveauRapportEdition()) {
    setObjectName(QStringLiteral("FormQRTexteGestion"));
    QuickRep = rapport_.get();
    SetFctCode(FctCode);
    const int largeur = rapport_->ZoneImprimable().width();
    TQRBand* entete = rapport_->AjouterBande(rbPageHeader, QStringLiteral("QRBandEnTete"));
    entete->Height = 52;
    QRLabelNomDossier = entete->Ajouter<TQRLabel>(QStringLiteral("QRLabelNomDossier"));
    QRLabelNomDossier->Width = largeur;
    QRLabelNomDossier->Font = PoliceEdition(10);
    QRLabelNomDossier->Color = Bleu;
    QRLabelNomDossier->AutoSize = false;
    regle(*entete, QStringLiteral("QRShapeEnTete"), 20, largeur);
    QRLabelTitre = titre(*entete, 28, largeur);

    QRStringsBand = rapport_->AjouterStringsBand(QStringLiteral("QRStringsBand"));
    QRStringsBand->Top = 100;
    QRStringsBand->Height = 14;
    // Each line draws its own left and right edges, which join into the sides of the box. The
    // bottom edge is decided line by line in the callback below: with 3 items, index 2 gets it,
    // since 2 + 1 equals the size.
    QRStringsBand->Frame.DrawLeft = QRStringsBand->Frame.DrawRight = true;
    QRStringsBand->Frame.Color = BleuClair;
    ligne(*QRStringsBand, largeur, false);
    // The box closes under the last line.
    gererSautsDePage(*QRStringsBand,
                     [](TQRStringsBand& b) { b.Frame.DrawBottom = b.Index() + 1 == b.Items.size(); });

    TQRBand* pied = rapport_->AjouterBande(rbPageFooter, QStringLiteral("QRBandPiedPage"));
    pied->Top = 1000;
    pied->Height = 22;
    regle(*pied, QStringLiteral("QRShapePiedPage"), 0, largeur);
    QRLabelNomCabinet = pied->Ajouter<TQRLabel>(QStringLiteral("QRLabelNomCabinet"));
    QRLabelNomCabinet->Top = 5;
    QRLabelNomCabinet->Width = largeur / 2;
    QRLabelNomCabinet->Font = PoliceEdition(10);
    QRLabelNomCabinet->Color = Bleu;
    QRLabelNomCabinet->AutoSize = false;
    AjouterDonneesSystemeEdition(*pied, largeur, 5, Bleu);

    // The firm and dossier names are read when a run starts, not when the form is built, so they
    // are those current at that moment. Capturing this is valid because the form owns the report
    // that holds the callback.
    rapport_->BeforePrint = [this](::QuickRep&, bool&) {
        QRLabelNomCabinet->SetCaption(RaisonSocialeCabinetCourant());
        QRLabelNomDossier->SetCaption(
            QStringLiteral(" %1 - %2").arg(NomRepertoireDossierCourant(), NomDossierCourant()));
    };
    TerminerCreation();
}

TFormQRTexteGestion::~TFormQRTexteGestion() {
    // Cleared for the same reason as in the plain form: rapport_ goes before the base class does.
    QuickRep = nullptr;
}

void TFormQRTexteGestion::Remplir(const QString& Titre, const QStringList& Donnees) {
    QRLabelTitre->SetCaption(Titre);
    rapport_->ReportTitle = Titre;
    QRStringsBand->Items = Donnees;
}

// ---------------------------------------------------------------------------------------------

void TQRTexte::Imprimer() {
    TFormQRTexte fiche;
    fiche.Remplir(Titre, FDonnees);
    executer(fiche, Apercu);
}

// Apercu plays no part in an export.
void TQRTexte::ExportPDF(const QString& Fichier) {
    TFormQRTexte fiche;
    fiche.Remplir(Titre, FDonnees);
    ExporterQuickRepEnPDF(*fiche.QuickRep, Fichier);
}

void TQRTexteGestion::Imprimer() {
    // The function code is given at construction, as the constructor passes it on before it builds
    // the bands.
    TFormQRTexteGestion fiche(FctCode);
    fiche.Remplir(Titre, FDonnees);
    executer(fiche, Apercu);
}

void TQRTexteGestion::ExportPDF(const QString& Fichier) {
    TFormQRTexteGestion fiche(FctCode);
    fiche.Remplir(Titre, FDonnees);
    ExporterQuickRepEnPDF(*fiche.QuickRep, Fichier);
}

void EnregistrerImpressionTexte() {
    // The handler captures nothing, so it can stay installed for as long as the program runs. With
    // Apercu set, the caller is held until the preview closes.
    DefinirImprimeurTexte([](const TTexteAImprimer& Texte) {
        if (Texte.EnteteGestion) {
            TQRTexteGestion q;
            q.Titre = Texte.Titre;
            q.FctCode = Texte.CodeFonction;
            q.SetDonnees(Texte.Donnees);
            q.Apercu = Texte.Apercu;
            q.Imprimer();
            return;
        }
        TQRTexte q;
        q.Titre = Texte.Titre;
        q.Encadre1 = Texte.Encadre1;
        q.Encadre2 = Texte.Encadre2;
        q.SetDonnees(Texte.Donnees);
        q.Apercu = Texte.Apercu;
        q.Imprimer();
    });
}
