/*
 * Loads a sheet, ties it to its data and prints it to the chosen destination. Executer loads when
 * needed, prepares the data source and calls Imprimer, which holds a process-wide lock and picks
 * the path for the source's format. A sheet with a page band prints whole pages; a list flows its
 * bands down the page through ImprimerBandeEnPage, with FY as the shared vertical position.
 * Components end in ImprimerComposant, which either draws them or hands a copy of their record to
 * the per-page file writer. Ordinary failures are logged in Imprimer and leave it as engine
 * exceptions.
 */
#include "editions/cde/U_ImpressionCDE.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "editions/cde/U_IntegrationQR.h"
#include "editions/cde/U_ObjetsCDE.h"
#include "editions/impression/U_PrinterPrevu.h"
#include "foundation/fenetres/F_Progression.h"
#include "foundation/fenetres/Progression.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Traduction.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/Plateforme.h"
#include "platform/dataset/TMemDataSet.h"
#include "platform/rendu/Dessin.h"
#include "platform/rendu/DocumentPDF.h"
#include "platform/rendu/Rapport.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPicture>
#include <mutex>
#include <utility>

namespace {

// Object name given to the data sets the engine creates itself. SetPortee, LibererDonneesPropres
// and ImprimerCDE test it before they change, delete or close a data set, so a caller's data set
// must not carry this name.
const QString kNomDonnees = QStringLiteral("TImpressionCDE_Donnees");

// One sheet prints at a time in the whole process.
std::recursive_mutex& VerrouImpression() {
    // Recursive, so a callback that prints another sheet on the same thread does not block on
    // itself; other threads wait for their turn.
    static std::recursive_mutex verrou;
    return verrou;
}

bool IdentifiantSimple(const QString& Nom) {
    // Table and field names go into the query without quotes, so a name that is empty or holds a
    // space or an accented letter does not match.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]+$"));
    return re.match(Nom).hasMatch();
}

bool EstDestinationFichiers(TDestinationImpression d) {
    return d == diFichiers || d == diFenModif;
}

bool Blanc(quint32 Couleur) {
    // The top byte of the colour is ignored. White bands get no extra unit of space after them in
    // ImprimerBandeEnPage.
    return (Couleur & 0xFFFFFF) == 0xFFFFFF;
}

QString ChampRupture(const TCBande* Bande) {
    // The cast gives null for a null band or one that is not a break band, and the field name is
    // then empty.
    const auto* r = dynamic_cast<const TCRupture*>(Bande);
    return r ? r->Champ : QString();
}

// Plays a recorded page stretched over a rectangle of the painter.
void DessinerPageEtiree(QPainter& Peintre, const QPicture& Page, const QSizeF& Source, const QRectF& Cible) {
    // An empty source would make the scale factors below divide by zero. With a source 1000 wide
    // and a target 500 wide the page is played at 0.5; width and height are scaled separately, so
    // the proportions may change.
    if (Source.isEmpty() || Cible.isEmpty())
        return;
    Peintre.save();
    Peintre.setClipRect(Cible);
    Peintre.translate(Cible.topLeft());
    DessinerPageEcran(Peintre, Page, Cible.width() / Source.width(), Cible.height() / Source.height());
    Peintre.restore();
}

} // namespace

// The prepared pages of a report class, each at the report's paper size.
struct TQRPageListCDE {
    QList<QPicture> Pages;
    QSize TaillePage;
    QString ReportTitle;
};

// =============================================================================================
// Progress bar

void TBarreProgressionCDE::SetMax(int Valeur) {
    FMax = Valeur;
    // The callback runs after the value is stored, and also when the value is the same as before.
    if (SurChangement)
        SurChangement(*this);
}

void TBarreProgressionCDE::SetPosition(int Valeur) {
    FPosition = Valeur;
    if (SurChangement)
        SurChangement(*this);
}

void TBarreProgressionCDE::SetVisible(bool Valeur) {
    FVisible = Valeur;
    if (SurChangement)
        SurChangement(*this);
}

// =============================================================================================
// Per-page files

void TIVFImprimante::DebutDocument(const QString& NomBase, const TEnregHeader& Entete) {
    // FOuvert tells whether a page is accepting records. Clearing FEnregs drops what an earlier
    // document may have left unwritten, so its components do not turn up on the first page of this
    // one.
    NomFichier = NomBase;
    Header = Entete;
    NbPages = 1;
    FEnregs.clear();
    FOuvert = true;
}

void TIVFImprimante::EcrirePage() {
    if (!FOuvert)
        return;
    // The page is closed and its records are taken out before the write. If EcrirePageCDE raises,
    // a later call finds no open page and does not write it a second time.
    FOuvert = false;
    const QList<TEnregComposant> enregs = std::exchange(FEnregs, {});
    EcrirePageCDE(NomFichier, NbPages, Header, FichierSource, enregs);
}

void TIVFImprimante::NouvellePage() {
    // The current page is written under its own number before the counter moves on, so the first
    // page gets number 1 and the next one 2.
    EcrirePage();
    ++NbPages;
    FOuvert = true;
}

void TIVFImprimante::Imprimer(const TCComposant& Composant) {
    // Components that arrive while no page is open are dropped.
    if (FOuvert)
        FEnregs.append(Composant.Copier());
}

void TIVFImprimante::FinDocument() {
    EcrirePage();
}

// =============================================================================================
// Engine: properties

TImpressionCDE::TImpressionCDE(QObject* Owner) : QObject(Owner), MultiThread(Owner != nullptr) {}

TImpressionCDE::~TImpressionCDE() {
    Tracer(QStringLiteral("TImpressionCDE.Destroy"), FFichierSource + QStringLiteral("-Libération mémoire"));
    Reinitialiser();
    LibererDonneesPropres();
    FBitMapEtiquette = QImage();
    FPDFInterne.reset();
    // The preview printer outlives this engine, so its page-change callback is removed here; it
    // would otherwise call into a destroyed object.
    if (FSurPrevuPDF && ImpressionDemarree())
        PrinterPrevu().SurChangementDePage = nullptr;
    LibererPrevisualisateurPDF();
    // The PDF files the engine made of its workbooks and documents go with it.
    if (!FSourceExcelConvertie.isEmpty() && !FichierExcelEnPdf.isEmpty())
        QFile::remove(FichierExcelEnPdf);
    if (!FFichierWordEnPdf.isEmpty())
        QFile::remove(FFichierWordEnPdf);
    Tracer(QStringLiteral("TImpressionCDE.Destroy"), QStringLiteral("Nettoyage références"));
}

void TImpressionCDE::SetFichierSource(const QString& Valeur) {
    FFichierSource = Valeur;
    // The first source set is remembered as the origin and stays the same when the source is
    // replaced later.
    if (FFichierSourceOrigine.isEmpty())
        FFichierSourceOrigine = Valeur;
    // A workbook or document as source is also loaded into the sheet's first OLE component, when
    // there is one. Component lists count from 1.
    if ((EstFichierExcel(Valeur) || EstFichierWord(Valeur)) && FComposantsOle.NbComposants() > 0)
        if (auto* ole = dynamic_cast<TCOle*>(FComposantsOle.LComposant(1)))
            ole->ChargerOle(Valeur);
}

void TImpressionCDE::SetPortee(const QString& Valeur) {
    // When the engine's query already exists its SQL is rebuilt at once, and a refused name raises
    // here. Otherwise the scope is kept until InitialiserSourceDeDonnees builds the query.
    FPortee = Valeur;
    // Only the engine's own list query follows the scope.
    if (auto* q = qobject_cast<TZuvQuery*>(FDonnees.data()); q && q->objectName() == kNomDonnees)
        q->SetSQL(PreparerRequete());
}

TMemDataSet* TImpressionCDE::Donnees() const {
    return FDonnees.data();
}

void TImpressionCDE::SetDonnees(TMemDataSet* Valeur) {
    if (FDonnees == Valeur)
        return;
    // A data set made by the engine is deleted before it is replaced; one supplied by a caller is
    // merely let go. Setting null allows InitialiserSourceDeDonnees to create a new one from the
    // header.
    LibererDonneesPropres();
    FDonnees = Valeur;
}

void TImpressionCDE::LibererDonneesPropres() {
    TMemDataSet* d = FDonnees.data();
    // Both the name and the parent must match before the data set is deleted, so a caller's data
    // set is left alone.
    if (!d || d->objectName() != kNomDonnees || d->parent() != this)
        return;
    FDonnees = nullptr;
    d->Close();
    delete d;
}

bool TImpressionCDE::FDP() const {
    // A sheet without bands counts as a page sheet, so a true result does not mean that
    // LComposant(1) exists; callers check the number of bands first.
    return FBandes.NbComposants() == 0 || FBandes.LComposant(1)->TypeBande() == tbFDP;
}

int TImpressionCDE::NbRubriques(TNiveauTab Niveau) const {
    int n = 0;
    for (TCComposant* c : FComposants.Items())
        if (auto* r = dynamic_cast<TCRubrique*>(c); r && r->NiveauTab == Niveau)
            ++n;
    return n;
}

// =============================================================================================
// What the components need

QPainter* TImpressionCDE::CanvasDestination(TDestinationImpression Destination) {
    // The engine's own PDF printer comes before the shared one. For the others, an engine
    // exception from the global function becomes a null canvas, which callers have to test.
    if (Destination == diPDF && FPDFInterne)
        return FPDFInterne->Canvas();
    try {
        return &::CanvasDestination(Destination);
    } catch (const EMoteurImpression&) {
        return nullptr;
    }
}

TWPPDFPrinterOrientable& TImpressionCDE::ImprimantePDF() {
    return FPDFInterne ? *FPDFInterne : ::ImprimantePDF(nullptr);
}

TInfosMargesImp TImpressionCDE::InfosMargesImp() const {
    return ImpressionDemarree() ? Imprimante().InfosMargesImp() : TInfosMargesImp{};
}

int TImpressionCDE::ResolutionImprimante() const {
    // Before a print has started there is no printer geometry to ask, and 600 is the answer.
    return ImpressionDemarree() ? Imprimante().Geometrie().PixelsParPouceY : 600;
}

TOrientationImpression TImpressionCDE::Orientation() const {
    return FHeader._Orientation == 1 ? TOrientationImpression::poLandscape
                                     : TOrientationImpression::poPortrait;
}

// =============================================================================================
// Loading

void TImpressionCDE::Reinitialiser() {
    // Lists that merely point at components are emptied first, and the bands then destroy their
    // children. Components without a band are collected before that, because BandeMere() could not
    // be called on destroyed ones, and are deleted last.
    FListeRuptures.clear();
    FNumBandeDetail = -1;
    FRemplissage.reset();
    FComposantsVivants.ToutEffacer();
    FComposantsOle.ToutEffacer();
    // The bands destroy their children, which are every component the loader kept.
    QList<TCComposant*> orphelins;
    for (TCComposant* c : FComposants.Items())
        if (!c->BandeMere())
            orphelins.append(c);
    FComposants.ToutEffacer();
    FBandes.DetruireComposants();
    qDeleteAll(orphelins);
}

TCCommentaire* TImpressionCDE::CommentairePage() const {
    if (FBandes.NbComposants() == 0)
        return nullptr;
    for (TCComposant* c : FBandes.LComposant(1)->ComposantsEnfants().Items())
        if (auto* com = dynamic_cast<TCCommentaire*>(c))
            return com;
    return nullptr;
}

void TImpressionCDE::Charger() {
    Reinitialiser();
    ChargerImpressionCDE(*this);
    // A report class is run here, at loading, and its pages are kept for ImprimerQuickRep.
    // MultiThread starts as true for an engine created with an owner, and such an engine refuses
    // report classes.
    if (EstEtatQuickRep(FFichierSource)) {
        if (MultiThread)
            throw EMoteurImpression(ceQRNonMultiThread, FFichierSource);
        ChargerQuickRep();
    }
    ChargerCDE();
    if (SurApresChargement)
        SurApresChargement(this);
}

void TImpressionCDE::ChargerCDE() {
    // A page sheet paged by its comment file.
    if (FDP() && !FHeader._FichierCom.isEmpty() && FBandes.NbComposants() > 0) {
        bool trouve = false;
        for (TCComposant* c : FComposants.Items())
            if (dynamic_cast<TCCommentaire*>(c)) {
                trouve = true;
                break;
            }
        if (trouve) {
            if (!FFichierStyle.isEmpty())
                FFontZoneCommentaire = PoliceZoneCommentaire(FFichierStyle);
        } else {
            // The header names a comment file but the sheet has no comment component, so one is
            // created over the whole page band. It goes into both lists: FComposants is used for
            // the wiring below, and the band's children for printing and destruction.
            auto* com = new TCCommentaire();
            com->ImpressionCDE = this;
            TCBande* b = FBandes.LComposant(1);
            com->SetBoundsRect(b->BoundsRect());
            FComposants.Ajoute(com);
            com->SetBandeMere(b);
            b->ComposantsEnfants().Ajoute(com);
            com->SetPageComplete(true);
        }
    }

    const int nbBandes = FBandes.NbComposants();
    for (TCComposant* c : FComposants.Items()) {
        // The order of the tests matters. A dynamic field is caught by this first branch, so its
        // caption never reaches the translation of plain labels at the end of the chain.
        if (auto* champ = dynamic_cast<TCChampDynamique*>(c)) {
            FComposantsVivants.Ajoute(champ);
            AppliquerTypeChampsVivants(*champ, TypeChampsVivants);
            if (auto* dyna = dynamic_cast<TCDyna*>(c); dyna && SurEvaluerDynas)
                dyna->SurEvaluer = SurEvaluerDynas;
            if (auto* calcul = dynamic_cast<TCCalcul*>(c); calcul && SurRefsNonTrouvees)
                calcul->SurRefNonTrouvee = SurRefsNonTrouvees;
            if (auto* rubrique = dynamic_cast<TCRubrique*>(c); rubrique && FHeader._TypeAcces == taNormal)
                rubrique->SetCleDeFusion(QString());
        } else if (auto* ligne = dynamic_cast<TCLigneDer*>(c)) {
            if (nbBandes > 0)
                ligne->HauteurBDP = FBandes.LComposant(nbBandes)->Height();
        } else if (auto* com = dynamic_cast<TCCommentaire*>(c)) {
            if (SurEvaluerCommentaires)
                com->SurCodeCommentaire = SurEvaluerCommentaires;
        } else if (dynamic_cast<TCOle*>(c)) {
            FComposantsOle.Ajoute(c);
        } else if (Langue != 0 && dynamic_cast<TCLabel*>(c)) {
            c->Caption = TraduireLibelle(ContexteTraduction, c->Caption, Langue);
        }
    }

    if (!FDP()) {
        ConstruireRuptures();
        FNumBandeDetail = FBandes.RechercherBande(tbDetail, 1);
        // Lists get a filler band that covers the space between the last line and the foot. It
        // borrows the left edge, width and colour of the detail band, so the column looks
        // continuous; its height is set at each use by ImprimerRemplissage.
        FRemplissage = std::make_unique<TCBande>();
        FRemplissage->ImpressionCDE = this;
        FRemplissage->SetTypeBande(tbComplementaire);
        if (FNumBandeDetail > 0) {
            const TCBande* d = FBandes.LComposant(FNumBandeDetail);
            FRemplissage->SetBounds(d->Left(), 0, d->Width(), FRemplissage->Height());
            FRemplissage->Color = d->Color;
        }
    }
}

// Pairs break bands from the outside in: starts are taken from the top, and ends are searched from
// the bottom, above the last end used. With header, D1, D2, detail, F2, F1, foot as bands 1 to 7,
// the list becomes D1, F1, D2, F2. A start with no end left below it raises ceMauvaisFormat. The
// result puts level N's start at index 2 * (N - 1) and its end right after it.
void TImpressionCDE::ConstruireRuptures() {
    FListeRuptures.clear();
    const int n = FBandes.NbComposants();
    int fin = n - 1;
    for (int i = 2; i <= n; ++i) {
        TCBande* debut = FBandes.LComposant(i);
        if (debut->TypeBande() != tbDebutRupture)
            continue;
        int j = fin;
        while (j > i && FBandes.LComposant(j)->TypeBande() != tbFinRupture)
            --j;
        if (j <= i)
            throw EMoteurImpression(ceMauvaisFormat, FFichierSource);
        FListeRuptures << debut << FBandes.LComposant(j);
        fin = j - 1;
    }
}

// =============================================================================================
// Data source

void TImpressionCDE::InitialiserSourceDeDonnees() {
    // The callback runs first and may supply a data set through SetDonnees. The engine builds its
    // own when there is still none and the header names an alias or a table.
    if (SurInitialiserSourceDeDonnees)
        SurInitialiserSourceDeDonnees(this);
    if (!FDonnees && (!FHeader._Alias.isEmpty() || !FHeader._Table.isEmpty())) {
        // Without break bands a table read in primary key order is enough. Breaks need the rows
        // sorted by their fields, which takes a query.
        if (FDP() || FListeRuptures.isEmpty()) {
            auto* table = new TZuvTable(this);
            table->setObjectName(kNomDonnees);
            table->SetDatabaseName(FHeader._Alias);
            table->SetTableName(FHeader._Table);
            table->SetIndexName(QStringLiteral("PrimaryKey"));
            FDonnees = table;
        } else {
            // The SQL is prepared before the query object is created, so a refused name leaves no
            // unused object behind.
            const QStringList sql = PreparerRequete();
            auto* requete = new TZuvQuery(this);
            requete->setObjectName(kNomDonnees);
            requete->SetDatabaseName(FHeader._Alias);
            requete->SetSQL(sql);
            FDonnees = requete;
        }
    }
    // Rubrics and dynamic calculations cannot work without data, so a sheet that holds one raises
    // ceErreurBDD when there is no data set. A comment accepts a null one.
    for (TCComposant* c : FComposants.Items()) {
        if (auto* r = dynamic_cast<TCRubrique*>(c))
            r->Donnees = &VerifierSourceDeDonnees();
        else if (auto* cd = dynamic_cast<TCCalculDyna*>(c))
            cd->Donnees = &VerifierSourceDeDonnees();
        else if (auto* com = dynamic_cast<TCCommentaire*>(c))
            com->Donnees = FDonnees.data();
    }
}

TMemDataSet& TImpressionCDE::VerifierSourceDeDonnees() {
    if (!FDonnees)
        throw EMoteurImpression(ceErreurBDD, QString());
    return *FDonnees;
}

QStringList TImpressionCDE::PreparerRequete() const {
    const auto refuser = [](const QString& Valeur) {
        return EMoteurImpression(ceAutreErreur,
                                 QStringLiteral("Nom refusé dans la requête de l'état : \"%1\"").arg(Valeur));
    };
    // The alias must belong to a known database, and the table and break fields must be simple
    // names; anything else raises before any text of the query is built.
    if (!TrouverDataBase(FHeader._Alias))
        throw refuser(FHeader._Alias);
    if (!IdentifiantSimple(FHeader._Table))
        throw refuser(FHeader._Table);
    QStringList champs;
    // Steps by two because the list alternates start and end bands, and the field belongs to the
    // start.
    for (int i = 0; i < FListeRuptures.size(); i += 2) {
        const QString champ = ChampRupture(FListeRuptures.at(i));
        if (!IdentifiantSimple(champ))
            throw refuser(champ);
        champs << champ;
    }
    QStringList lignes{QStringLiteral("SELECT * FROM ") + FHeader._Table};
    int conditions = 0;
    if (!FPortee.isEmpty()) {
        // The scope holds values separated by semicolons, matched with the break fields from the
        // outermost inwards. With fields PAYS and CLIENT, "FR;12" keeps the rows where PAYS is FR
        // and CLIENT is 12. Extra values are ignored, and levels without a value are not filtered.
        const QStringList valeurs = FPortee.split(u';');
        for (int i = 0; i < valeurs.size() && i < champs.size(); ++i, ++conditions)
            lignes << (conditions == 0 ? QStringLiteral("WHERE ") : QStringLiteral("AND ")) + champs.at(i) +
                          QStringLiteral(" = ") + LitteralTexteJet(valeurs.at(i));
    }
    // With the index, rows of type "S" are left out and CDE_NUM alone gives the order, in place of
    // the break fields. The count of conditions decides between WHERE and AND, since the scope may
    // have added none.
    if (UtiliseCDEIndex) {
        lignes << (conditions == 0 ? QStringLiteral("WHERE ") : QStringLiteral("AND ")) +
                      QStringLiteral("CDE_TYPE <> \"S\"");
        lignes << QStringLiteral("ORDER BY CDE_NUM");
    } else if (!champs.isEmpty()) {
        // Sorting by the break fields keeps the rows of a group together. ImprimerRupture closes a
        // group as soon as its key changes, so unsorted rows would print the same group several
        // times.
        lignes << QStringLiteral("ORDER BY ") + champs.at(0);
        for (int i = 1; i < champs.size(); ++i)
            lignes << QStringLiteral(", ") + champs.at(i);
    }
    return lignes;
}

// =============================================================================================
// Components

void TImpressionCDE::AffilierComposant(TCComposant* Composant) {
    FComposants.Ajoute(Composant);
    // A component that lies in no band stays in FComposants without a parent. ImprimerBande does
    // not reach it, and Reinitialiser deletes it separately.
    if (TCBande* b = FBandes.TrouverBandeMere(Composant)) {
        Composant->SetBandeMere(b);
        b->ComposantsEnfants().Ajoute(Composant);
    }
}

void TImpressionCDE::AffilierTampon(TCTampon* Tampon, bool ArrierePlan) {
    if (!ArrierePlan || !FDP()) {
        AffilierComposant(Tampon);
        return;
    }
    TCBande* b = FBandes.TrouverBandeMere(Tampon);
    if (!b)
        return;
    FComposants.Ajoute(Tampon);
    TListeComposants& enfants = b->ComposantsEnfants();
    QList<TCComposant*> labels;
    // Children are printed in list order, so plain labels are taken out here and put back after
    // the stamp, which leaves them drawn on top of it. Going backwards keeps the remaining indexes
    // valid while items are removed, and prepend restores the labels' own order.
    for (int i = enfants.NbComposants(); i >= 1; --i) {
        TCComposant* c = enfants.LComposant(i);
        if (dynamic_cast<TCLabel*>(c) && !dynamic_cast<TCTampon*>(c) && !dynamic_cast<TCChampDynamique*>(c) &&
            !c->ComposantStyle)
            labels.prepend(enfants.Supprime(i));
    }
    Tampon->SetBandeMere(b);
    enfants.Ajoute(Tampon);
    for (TCComposant* l : labels)
        enfants.Ajoute(l);
}

void TImpressionCDE::RetirerComposant(TCComposant* Composant) {
    // The lists hold plain pointers, so the component has to leave its band and the engine's three
    // lists before it is deleted. RechercherComposant's result is used only when it is above 0,
    // since positions start at 1.
    if (TCBande* b = Composant->BandeMere()) {
        TListeComposants& enfants = b->ComposantsEnfants();
        if (const int n = enfants.RechercherComposant(Composant); n > 0)
            enfants.Supprime(n);
    }
    if (const int n = FComposants.RechercherComposant(Composant); n > 0)
        FComposants.Supprime(n);
    if (const int n = FComposantsVivants.RechercherComposant(Composant); n > 0)
        FComposantsVivants.Supprime(n);
    if (const int n = FComposantsOle.RechercherComposant(Composant); n > 0)
        FComposantsOle.Supprime(n);
    delete Composant;
}

// =============================================================================================
// Printing

void TImpressionCDE::Executer() {
    // A report class is loaded again at each run, because its pages are produced by loading. A
    // sheet that is already loaded is printed as it stands.
    if (EstEtatQuickRep(FFichierSource) || !EtatCharge())
        Charger();
    InitialiserSourceDeDonnees();
    Imprimer(nullptr, QString());
}

void TImpressionCDE::Imprimer(TFeuilleProgression* Progression, const QString& Texte) {
    EcrireLigneErreur(
        QStringLiteral("Génération de l'état \"%1\" (mode : %2)").arg(FFichierSource).arg(int(DestImp)));
    // Held until the function returns, callbacks included. FTermine turns false after the lock is
    // obtained, so an engine still waiting for its turn does not yet show as printing.
    std::unique_lock<std::recursive_mutex> verrou(VerrouImpression());
    FTermine = false;
    // Runs on exceptions too. It is declared after the lock and is therefore destroyed before it,
    // so the state is reset while the lock is still held.
    const auto fin = qScopeGuard([this] {
        FTermine = true;
        FProgression = nullptr;
    });
    FProgression = Progression;
    try {
        if (Progression && !Texte.isEmpty())
            Progression->SetTexte(Texte);
        if (DestImp == diPDF && MultiThread) {
            if (!FPDFInterne)
                FPDFInterne = std::make_unique<TWPPDFPrinterOrientable>();
            if (PDFModes)
                FPDFInterne->Options = *PDFModes;
            // While the PDF printer has a document open its file name is left alone, so that
            // further sheets can be added to the same document.
            if (!FichierDestination.isEmpty() && !FPDFInterne->Printing()) {
                QFile::remove(FichierDestination);
                FPDFInterne->Filename = FichierDestination;
            }
        }
        const TFormatEtat format = FormatEtatImpression();
        // Formats other than the sheet's own do not advance the bar row by row, so it is shown
        // full while they print.
        if (format != feCDE && BarreDeProgression)
            BarreDeProgression->SetPosition(BarreDeProgression->Max());
        NumPageEnCoursImpression = 1;
        switch (format) {
        case feExcel:
            // The workbook goes through PDF when the conversion gives a file; with no file name
            // after it, the direct path is used.
            ConvertirExcelEnPdf();
            if (!FichierExcelEnPdf.isEmpty())
                ImprimerPDF(Texte);
            else
                ImprimerExcel();
            break;
        case feWord:
            ImprimerWord();
            break;
        case fePDF:
            ImprimerPDF(Texte);
            break;
        case feQuickRep:
            ImprimerQuickRep();
            break;
        case feCmt:
            throw EMoteurImpression(ceAutreErreur,
                                    QStringLiteral("Etat \"cmt\" non imprimable directement !"));
        default:
            ImprimerCDE();
            break;
        }
        // The counter started at 1 and rose at each page change, so it now equals the number of
        // pages. NbPagesReel takes it in any case, NbPages when pagination is automatic.
        if (GestionAutoPagination)
            NbPages = NumPageEnCoursImpression;
        NbPagesReel = NumPageEnCoursImpression;
        if (BarreDeProgression)
            BarreDeProgression->SetPosition(0);
        if (DestImp == diNeant)
            CreerEtiquette();
    } catch (const EAbort&) {
        // A cancelled print passes on as it is, with no entry in the error log.
        throw;
    } catch (const std::exception& e) {
        // A document the engine began on its own PDF printer is abandoned, so that the next
        // print takes its own destination file.
        if (FPDFInterne && GestionSpool && FPDFInterne->Printing())
            FPDFInterne->Abort();
        const QString message = MessageException(e);
        EcrireErreur(QStringLiteral("Génération de l'état impossible (%1) !").arg(FFichierSource) + u' ' +
                     u'(' + u'"' + message + u'"' + u')');
        // Engine exceptions keep their own code and text. Other failures are wrapped in
        // ceGenerationImpossible, so callers have a single exception type to handle besides the
        // abort.
        if (dynamic_cast<const EMoteurImpression*>(&e))
            throw;
        throw EMoteurImpression(ceGenerationImpossible,
                                FFichierSource + QStringLiteral(" / \"") + message + u'"');
    }
}

void TImpressionCDE::DebutDocument(bool AvecTitre) {
    const TOrientationImpression o = Orientation();
    switch (DestImp) {
    case diNeant:
        DebutImpression(diNeant, o, FFichierSource, nullptr);
        break;
    case diFichiers:
    case diFenModif:
        // The files record which sheet they were printed from: the source name, cut to 64
        // characters, replaces the sheet's title in the header kept by this engine.
        FHeader._NomEtat = FFichierSource.left(64);
        FIVF.FichierSource = FFichierSource;
        FIVF.DebutDocument(FichierDestination, FHeader);
        break;
    case diPrevu:
    case diEMF:
        // An EMF print is made as a preview. FinDocument then saves the preview's pages to the
        // destination, once the preview itself has been finished.
        DebutImpression(diPrevu, o, FFichierSource, nullptr);
        break;
    case diImprimante:
    case diPDF:
        // Without GestionSpool the engine neither opens nor closes the document. The caller does
        // both, which lets several sheets share one print job.
        if (GestionSpool)
            DebutImpression(DestImp, o, AvecTitre ? FFichierSource : QString(), FPDFInterne.get());
        break;
    }
}

void TImpressionCDE::FinDocument() {
    switch (DestImp) {
    case diNeant:
        FinImpression(diNeant, nullptr);
        break;
    case diFichiers:
    case diFenModif:
        FIVF.FinDocument();
        break;
    case diPrevu:
    case diEMF:
        FinImpression(diPrevu, nullptr);
        if (DestImp == diEMF)
            PrinterPrevu().SauverEtatEMF(FichierDestination);
        break;
    case diImprimante:
    case diPDF:
        if (GestionSpool)
            FinImpression(DestImp, FPDFInterne.get());
        break;
    }
}

void TImpressionCDE::ImprimerCDE() {
    if (BarreDeProgression) {
        BarreDeProgression->SetVisible(true);
        BarreDeProgression->SetMax(100);
        BarreDeProgression->SetPosition(100);
    }
    DebutDocument();
    if (TMemDataSet* d = FDonnees.data()) {
        // A data set that is already open may stand anywhere, so it goes back to the first row. A
        // closed table is set to complete loading before it is opened.
        if (d->Active())
            d->First();
        else if (auto* t = qobject_cast<TZuvTable*>(d)) {
            t->SetModeChargement(mcComplet);
            t->FastOpen();
        } else
            d->Open();
    }
    // Results and running totals are cleared, so printing the same loaded sheet twice does not
    // start from the previous totals.
    for (TCComposant* c : FComposantsVivants.Items())
        if (auto* calcul = dynamic_cast<TCCalcul*>(c)) {
            calcul->InvaliderResultat();
            calcul->SetEnDecimal(0);
        }
    if (FDP())
        ImprimerEtatPage();
    else
        ImprimerEtatDetail();
    // Only the engine's own data set is closed; a caller's stays open, at the row where the print
    // stopped.
    if (TMemDataSet* d = FDonnees.data(); d && d->objectName() == kNomDonnees)
        d->Close();
    FinDocument();
    if (BarreDeProgression)
        BarreDeProgression->SetVisible(false);
}

void TImpressionCDE::NouvellePageEtat(bool AvecTampons) {
    // Stamps belong to the page being left, so they are printed before the page changes. The last
    // page has no page change after it, and its stamps are printed separately.
    if (AvecTampons)
        ImprimerTampons();
    switch (DestImp) {
    case diNeant:
    case diImprimante:
        NouvellePageImpression(DestImp, nullptr);
        break;
    case diFichiers:
    case diFenModif:
        FIVF.NouvellePage();
        break;
    case diPrevu:
    case diEMF:
        NouvellePageImpression(diPrevu, nullptr);
        break;
    case diPDF:
        NouvellePageImpression(diPDF, FPDFInterne.get());
        break;
    }
    ++NumPageEnCoursImpression;
}

void TImpressionCDE::ImprimerComposant(TCComposant& Composant) {
    // For file destinations a copy of the record is stored instead of a drawing. It is taken at
    // the component's current position, so it holds the place that ImprimerBande has just given
    // it.
    if (EstDestinationFichiers(DestImp)) {
        FIVF.Imprimer(Composant);
        return;
    }
    QRect r;
    Composant.Imprime(DestImp, r);
}

void TImpressionCDE::ImprimerTampons() {
    for (TCComposant* c : FComposants.Items())
        if (auto* t = dynamic_cast<TCTampon*>(c))
            ImprimerComposant(*t);
}

void TImpressionCDE::ImprimerEtatPage() {
    if (FBandes.NbComposants() == 0)
        return;
    TCBande* page = FBandes.LComposant(1);
    // The access type decides the number of pages: one for taEnreg, as many as the comment needs
    // for taCommentaire, and otherwise one per row of the data set.
    switch (FHeader._TypeAcces) {
    case taEnreg:
        if (TCCommentaire* com = CommentairePage())
            com->LgnDebut = 0;
        ImprimerBande(0, page, true);
        break;
    case taCommentaire: {
        TCCommentaire* com = CommentairePage();
        if (!com)
            throw EMoteurImpression(ceErreurFormatCommentaires, QString());
        com->LgnDebut = 0;
        ImprimerBande(0, page, true);
        // LgnDebut is where the comment resumes, and 0 once it is finished. If it goes 40, 80, 0
        // after successive prints, three pages come out. If it stays at 40, precedente is 40 too
        // and the loop ends for a comment that is not a full-page one.
        int precedente = 0;
        // A comment that does not move on (nothing fits on a page) ends the sheet.
        while (com->LgnDebut > 0 && (com->PageComplete() || com->LgnDebut > precedente)) {
            precedente = com->LgnDebut;
            NouvellePageEtat(false);
            ImprimerBande(0, page, true);
        }
        break;
    }
    default: {
        TMemDataSet& d = VerifierSourceDeDonnees();
        while (!d.Eof()) {
            ImprimerBande(0, page, true);
            d.Next();
            // The page changes only when another row follows, which avoids a blank page at the
            // end.
            if (!d.Eof())
                NouvellePageEtat(false);
        }
        break;
    }
    }
}

void TImpressionCDE::EvaluerEnfants(TCBande& Bande, bool Fusion) {
    const QList<TCComposant*> enfants = Bande.ComposantsEnfants().Items();
    // A first pass merges the dynamic formulas and drops old results before anything is computed.
    // The second pass can then evaluate in list order without picking up the previous row's result
    // from a calculation further down.
    for (TCComposant* c : enfants) {
        if (auto* cd = dynamic_cast<TCCalculDyna*>(c))
            cd->Fusion();
        else if (auto* calcul = dynamic_cast<TCCalcul*>(c))
            calcul->InvaliderResultat();
    }
    for (TCComposant* c : enfants) {
        if (auto* chart = dynamic_cast<TCChart*>(c)) {
            chart->MAJSeries();
        } else if (auto* r = dynamic_cast<TCRubrique*>(c)) {
            if (Fusion)
                r->Fusion();
        } else if (auto* s = dynamic_cast<TCSysteme*>(c)) {
            if (s->Code.compare(QLatin1String("PAGE(G)"), Qt::CaseInsensitive) == 0)
                s->NbPagesAvant = NbPagesAvant;
            s->Evaluer();
        } else if (auto* cd = dynamic_cast<TCCalculDyna*>(c)) {
            cd->Calculer(false);
            try {
                cd->MAJDonnees();
            } catch (const EAbort&) {
                throw;
            } catch (const std::exception& e) {
                // The print goes on; the failure is kept in the log.
                EcrireErreur(QStringLiteral("Mise à jour du calcul \"%1\" impossible (%2)")
                                 .arg(cd->Code, MessageException(e)));
            }
        } else if (auto* calcul = dynamic_cast<TCCalcul*>(c)) {
            // Running totals are left out here; ImprimerBandeEnPage adds to them after each
            // printed detail line.
            if (calcul->TypeCalcul == tcAucun)
                calcul->Calculer(false);
        } else if (auto* dyna = dynamic_cast<TCDyna*>(c)) {
            dyna->Evaluer();
        }
    }
}

bool TImpressionCDE::ImprimerBande(int y, TCBande* Bande, bool Fusion) {
    // The callback comes before the test, so it can set Masquer to hide this band. The flag serves
    // once and is cleared, and the false result tells callers not to move down the page.
    if (SurImprimerBande)
        SurImprimerBande(Bande);
    if (Bande->Masquer) {
        Bande->Masquer = false;
        return false;
    }
    for (TCComposant* c : Bande->ComposantsEnfants().Items()) {
        c->NumeroDePageLocal = NumPageEnCoursImpression;
        if (auto* com = dynamic_cast<TCCommentaire*>(c)) {
            // A path or file named in the header replaces the comment's own. The file is loaded
            // again at each print of the band.
            if (!FHeader._CheminCom.isEmpty())
                com->Chemin = FHeader._CheminCom;
            if (!FHeader._FichierCom.isEmpty())
                com->Fichier = FHeader._FichierCom;
            if (!com->Fichier.isEmpty())
                com->ChargerFichierRTF();
        }
    }
    // The silent preview shows the layout as it was loaded, so nothing is merged or computed for
    // it.
    if (DestImp != diNeant)
        EvaluerEnfants(*Bande, Fusion);

    // The band and its children are moved to the print position and then put back, since the same
    // components serve for each row. With the band at 300, a child at 320 and y = 100, the child
    // prints at 120.
    const int topBande = Bande->Top();
    Bande->SetTop(y);
    ImprimerComposant(*Bande);
    Bande->SetTop(topBande);

    const bool liste = !FDP();
    for (TCComposant* c : Bande->ComposantsEnfants().Items()) {
        // In a list, stamps belong to the page and not to the row. ImprimerTampons prints them
        // once, at the end of each page.
        if (liste && dynamic_cast<TCTampon*>(c))
            continue;
        const int top = c->Top();
        c->SetTop(y + (top - topBande));
        const auto remettre = qScopeGuard([c, top] { c->SetTop(top); });
        ImprimerComposant(*c);
        if (DestImp != diNeant)
            if (auto* calcul = dynamic_cast<TCCalcul*>(c); calcul && calcul->TypeCalcul != tcAucun) {
                // A total restarts from zero once it has been printed, so the next group does not
                // include this one.
                calcul->InvaliderResultat();
                calcul->SetEnDecimal(0);
            }
    }
    return true;
}

bool TImpressionCDE::AjouteUnite() const {
    // On these destinations a coloured band is followed by one extra unit. PDF and file pages
    // place the bands edge to edge.
    return DestImp == diImprimante || DestImp == diNeant || DestImp == diPrevu || DestImp == diEMF;
}

void TImpressionCDE::Progresser() {
    if (BarreDeProgression)
        BarreDeProgression->Avancer();
}

void TImpressionCDE::ImprimerBandeEnPage(TCBande* Bande) {
    const int hauteurPage = HauteurPageOrg();
    TCBande* pied = FBandes.LComposant(FBandes.NbComposants());
    const int hPied = pied->Height();
    // FY at 0 means that nothing is on the page yet, so the header has to come first. With a page
    // of 1000, a foot of 80 and a band of 30, a line at 880 ends at 990 and fits, while one at 900
    // would need 1010 and goes to a new page.
    if (FY == 0 || FY + Bande->Height() + hPied > hauteurPage) {
        if (FY > 0)
            ImprimerBande(hauteurPage - hPied, pied, false);
        // Tested again because the first band of a sheet enters this block just to get its header;
        // when it fits, no page change is made.
        if (FY + Bande->Height() + hPied > hauteurPage) {
            ImprimerRemplissage();
            NouvellePageEtat(true);
        }
        TCBande* entete = FBandes.LComposant(1);
        if (ImprimerBande(0, entete, false)) {
            FY = entete->Height();
            if (AjouteUnite() && !Blanc(entete->Color))
                FY += 1;
        } else {
            FY = 0;
        }
    }
    const bool imprimee = ImprimerBande(FY, Bande, true);
    const bool detail = Bande->TypeBande() == tbDetail;
    const auto* rupture = dynamic_cast<const TCRupture*>(Bande);
    // The bar counts rows read. A break band with Lecture uses up a row itself, so it counts like
    // a detail line.
    if (detail || (rupture && Bande->TypeBande() == tbDebutRupture && rupture->Lecture))
        Progresser();
    // A hidden line does not count in the totals. The operands are looked up in ListeComposants,
    // which points at this band's children for the time of the calculation and is put back even if
    // it raises.
    if (detail && imprimee && DestImp != diNeant) {
        for (TCComposant* c : FComposantsVivants.Items()) {
            auto* calcul = dynamic_cast<TCCalcul*>(c);
            if (!calcul || calcul->TypeCalcul == tcAucun)
                continue;
            TListeComposants* liste = calcul->ListeComposants;
            calcul->ListeComposants = &Bande->ComposantsEnfants();
            const auto remettre = qScopeGuard([calcul, liste] { calcul->ListeComposants = liste; });
            calcul->Calculer(true);
        }
    }
    if (imprimee) {
        FY += Bande->Height();
        if (AjouteUnite() && !Blanc(Bande->Color))
            FY += 1;
    }
    // A child band directly below this one is printed with it, by recursion, so a chain of child
    // bands follows its parent. This happens even when the parent was hidden.
    const int n = FBandes.RechercherComposant(Bande);
    if (n > 0 && n < FBandes.NbComposants() && FBandes.LComposant(n + 1)->TypeBande() == tbEnfant)
        ImprimerBandeEnPage(FBandes.LComposant(n + 1));
}

void TImpressionCDE::ImprimerRemplissage() {
    if (!FRemplissage)
        return;
    const TCBande* pied = FBandes.LComposant(FBandes.NbComposants());
    // With a page of 1000, a foot of 80 and FY at 700, the filler is 220 high and FY ends at 920.
    // Any band with a height then no longer fits, so calling this also forces the next band onto a
    // new page.
    const int hauteur = HauteurPageOrg() - pied->Height() - FY;
    if (hauteur <= 0)
        return;
    FRemplissage->SetHeight(hauteur);
    ImprimerBande(FY, FRemplissage.get(), false);
    FY += hauteur;
}

void TImpressionCDE::ImprimerEtatDetail() {
    if (DestImp == diFenModif)
        throw EMoteurImpression(
            ceAutreErreur,
            QStringLiteral("Impossible de transférer un état de détail sur une fenêtre de modification !"));
    TMemDataSet& d = VerifierSourceDeDonnees();
    if (BarreDeProgression) {
        BarreDeProgression->SetPosition(0);
        BarreDeProgression->SetMax(d.RecordCount());
    }
    // Starting at 0 makes the first band print the page header.
    FY = 0;
    if (!FListeRuptures.isEmpty()) {
        while (!d.Eof())
            ImprimerRupture(1);
    } else if (FNumBandeDetail > 0) {
        TCBande* detail = FBandes.LComposant(FNumBandeDetail);
        while (!d.Eof()) {
            ImprimerBandeEnPage(detail);
            d.Next();
        }
    }
    if (!FHeader._FichierCom.isEmpty())
        ImprimerCommentaire();
    // The last page is closed by hand, with filler, foot and stamps, because no further band will
    // come to trigger the page change.
    ImprimerRemplissage();
    TCBande* pied = FBandes.LComposant(FBandes.NbComposants());
    ImprimerBande(HauteurPageOrg() - pied->Height(), pied, false);
    ImprimerTampons();
}

QString TImpressionCDE::CleRupture(int Niveau) {
    TMemDataSet& d = VerifierSourceDeDonnees();
    QStringList valeurs;
    // The key joins the values of the outer levels as well, so an inner group also ends when an
    // outer value changes. With levels country and city, FR/1 followed by BE/1 differs at level 2
    // although the city is the same. A break without a field adds an empty value.
    for (int i = 1; i <= Niveau; ++i) {
        const QString champ = ChampRupture(FListeRuptures.at(2 * (i - 1)));
        valeurs << (champ.trimmed().isEmpty() ? QString() : d.FieldByName(champ)->AsString());
    }
    return valeurs.join(u'\t');
}

void TImpressionCDE::ImprimerRupture(int Niveau) {
    TMemDataSet& d = VerifierSourceDeDonnees();
    const QString cle = CleRupture(Niveau);
    TCBande* debut = FListeRuptures.at(2 * (Niveau - 1));
    TCBande* fin = FListeRuptures.at(2 * (Niveau - 1) + 1);
    const auto* rupture = dynamic_cast<const TCRupture*>(debut);
    // The filler uses up the page, so the start band that follows moves to a new one. The first
    // row is excluded, as its group already begins on a fresh page.
    if (d.RecNo() > 1 && !debut->Masquer && rupture && rupture->NouvellePage)
        ImprimerRemplissage();
    ImprimerBandeEnPage(debut);
    // With Lecture the start band has shown the current row itself, so the detail lines begin with
    // the next one.
    if (rupture && rupture->Lecture && !d.Eof())
        d.Next();
    // With two levels the list holds four bands, so level 2 is the innermost: it prints the detail
    // lines and advances the data set. Outer levels call the next one, which consumes the rows.
    const bool interieur = 2 * Niveau >= FListeRuptures.size();
    while (!d.Eof() && CleRupture(Niveau) == cle) {
        if (interieur) {
            if (FNumBandeDetail > 0)
                ImprimerBandeEnPage(FBandes.LComposant(FNumBandeDetail));
            d.Next();
        } else {
            ImprimerRupture(Niveau + 1);
        }
    }
    // The data set already stands on the next group's first row, or at the end, when this band
    // prints. Its totals are the ones built up line by line.
    ImprimerBandeEnPage(fin);
}

void TImpressionCDE::ImprimerCommentaire() {
    try {
        const TCBande* detail =
            FNumBandeDetail > 0 ? FBandes.LComposant(FNumBandeDetail) : FBandes.LComposant(1);
        auto bande = std::make_unique<TCBande>();
        bande->ImpressionCDE = this;
        bande->SetTypeBande(tbComplementaire);
        bande->Color = detail->Color;
        auto com = std::make_unique<TCCommentaire>();
        com->ImpressionCDE = this;
        com->Chemin = FHeader._CheminCom;
        com->Fichier = FHeader._FichierCom;
        com->SetContour(0);
        com->SurCodeCommentaire = SurEvaluerCommentaires;
        com->Donnees = FDonnees.data();
        com->ChargerFichierRTF();
        // The band reloads the file of its comment at each print; the comment keeps its place.
        com->SetBandeMere(bande.get());
        bande->ComposantsEnfants().Ajoute(com.get());
        const int hauteurPage = HauteurPageOrg();
        const int hPied = FBandes.LComposant(FBandes.NbComposants())->Height();
        const int hEntete = FBandes.LComposant(1)->Height();
        int precedente = -1;
        do {
            // The comment gets what is left of the page, or a full page's height when less than an
            // eighth remains. With a page of 1000, a header of 100, a foot of 80 and FY at 850, 70
            // is under 125, so place becomes 820 and the band moves to a new page.
            int place = hauteurPage - hPied - FY;
            if (place < hauteurPage / 8)
                place = hauteurPage - hEntete - hPied;
            bande->SetBounds(detail->Left(), 0, detail->Width(), place);
            com->SetBounds(detail->Left(), 0, detail->Width(), place);
            // The loop goes on as long as the start line advances. A comment that fits leaves it
            // at 0, which is not above 0, so it prints once.
            precedente = com->LgnDebut;
            ImprimerBandeEnPage(bande.get());
        } while (com->LgnDebut > precedente);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The comment is an addition to the list, so its failure is logged and the foot of the
        // page still prints.
        EcrireErreur(QStringLiteral("Impression du commentaire \"%1\" impossible (%2)")
                         .arg(FHeader._FichierCom, MessageException(e)));
    }
}

// =============================================================================================
// Thumbnail

void TImpressionCDE::CreerEtiquette() {
    // The thumbnail is made once and kept; later silent previews by the same engine return here.
    if (!FBitMapEtiquette.isNull())
        return;
    TPrinterPrevu& prevu = PrinterPrevuNeant();
    const bool paysage = prevu.Orientation() == TOrientationImpression::poLandscape;
    // In landscape both sides are reduced by 210/297, which gives 105 by 74 instead of 105 by 148.
    // TailleEtiq multiplies both, and a zero leaves the image null.
    int largeur = paysage ? MulDiv(148, 210, 297) : 105;
    int hauteur = paysage ? MulDiv(105, 210, 297) : 148;
    largeur *= TailleEtiq;
    hauteur *= TailleEtiq;
    if (largeur <= 0 || hauteur <= 0)
        return;
    QImage image(largeur, hauteur, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // conversion to 16 colours reads it.
        QPainter p(&image);
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, largeur - 1, hauteur - 1);
        if (prevu.PageCount() > 0) {
            prevu.SetPageNumber(1);
            if (const QPicture* page = prevu.Page())
                DessinerPageEtiree(p, *page, QSizeF(prevu.LargeurPage(), prevu.HauteurPage()),
                                   QRectF(5, 5, largeur - 10, hauteur - 10));
        }
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawLine(largeur - 1, 0, largeur - 1, hauteur - 1);
        p.drawLine(0, hauteur - 1, largeur - 1, hauteur - 1);
    }
    // 16 colours, as the thumbnails have always been.
    QList<QRgb> palette;
    for (const QColor& c :
         {QColor(Qt::black), QColor(Qt::darkRed), QColor(Qt::darkGreen), QColor(Qt::darkYellow),
          QColor(Qt::darkBlue), QColor(Qt::darkMagenta), QColor(Qt::darkCyan), QColor(0x80, 0x80, 0x80),
          QColor(0xC0, 0xC0, 0xC0), QColor(Qt::red), QColor(Qt::green), QColor(Qt::yellow), QColor(Qt::blue),
          QColor(Qt::magenta), QColor(Qt::cyan), QColor(Qt::white)})
        palette.append(c.rgb());
    FBitMapEtiquette = image.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither);
}

// =============================================================================================
// Report classes

TIntegrationQR* TImpressionCDE::IQR() {
    // The first character of the source is skipped; then comes the class name and, after an
    // optional "|", its parameter. "TEtat|A" after that character gives the class TEtat and the
    // parameter A.
    const QString texte = FFichierSource.mid(1, 255);
    const qsizetype barre = texte.indexOf(u'|');
    const QString classe = barre < 0 ? texte : texte.left(barre);
    if (!FIQR || FClasseIQR.compare(classe, Qt::CaseInsensitive) != 0) {
        // The old object is forgotten before the search, so a class that is not found leaves no
        // pointer to a destroyed one. An object from the shared list is used without being owned;
        // one created here belongs to FIQRPropre.
        FIQR = nullptr;
        FIQRPropre.reset();
        FClasseIQR.clear();
        TIntegrationQR* objet = ListeIntegrationQR().TrouverIQR(classe);
        if (!objet) {
            FIQRPropre = ClassesIntegrationQR().Creer(classe);
            if (!FIQRPropre)
                throw EClassNotFound(
                    QStringLiteral("TImpressionCDE.IQR : Classe non trouvée \"%1\" !").arg(classe));
            objet = FIQRPropre.get();
        }
        FIQR = objet;
        FClasseIQR = classe;
    }
    // Set at each call, because the same class may be asked for again with another parameter while
    // its object is reused.
    FIQR->Param = barre < 0 ? QString() : texte.mid(barre + 1);
    if (!FPagesQR)
        FPagesQR = std::make_unique<TQRPageListCDE>();
    return FIQR;
}

void TImpressionCDE::ChargerQuickRep() {
    TIntegrationQR* objet = IQR();
    // The report's forms go on every way out.
    const auto liberer = qScopeGuard([objet] { objet->Liberer(); });
    objet->Preparer();
    objet->Executer();
    ::QuickRep* rapport = objet->QuickRep();
    if (!rapport)
        throw EMoteurImpression(ceGenerationImpossible, FFichierSource);
    // DebutDocument reads the orientation from the header, so the report's own is copied there.
    // The pages are copied as well, since the report is released when this function ends.
    FHeader._Orientation = rapport->Page.Orientation == TOrientationImpression::poLandscape ? 1 : 0;
    FPagesQR->ReportTitle = rapport->ReportTitle;
    FPagesQR->TaillePage = rapport->TaillePapier();
    FPagesQR->Pages.clear();
    for (int i = 1; i <= rapport->PageCount(); ++i)
        FPagesQR->Pages.append(rapport->QRPrinter().Page(i));
    EtatVide = FPagesQR->Pages.isEmpty();
}

void TImpressionCDE::ImprimerQuickRep() {
    // Not loaded, or the per-page sheet files, which hold no report page.
    if (!FPagesQR || EstDestinationFichiers(DestImp))
        throw EMoteurImpression(ceGenerationImpossible, FFichierSource);
    DebutDocument(false);
    const QList<QPicture>& pages = FPagesQR->Pages;
    QRectF page;
    if (pages.isEmpty()) {
        if (DestImp != diNeant)
            if (QPainter* c = CanvasPage(page)) {
                QFont police(QStringLiteral("Arial"));
                police.setPointSize(12);
                c->save();
                c->setFont(police);
                c->setPen(Qt::black);
                const QFontMetricsF mesure(police, c->device());
                // Text is placed by its baseline, so the ascent is added to put the top of the
                // letters at 32.
                c->drawText(QPointF(32, 32 + mesure.ascent()),
                            u'(' + FPagesQR->ReportTitle +
                                QStringLiteral(" : Aucune information à imprimer.)"));
                c->restore();
            }
    } else {
        for (qsizetype i = 0; i < pages.size(); ++i) {
            // The document opens with its first page, so the page changes from the second report
            // page on. Each one is then stretched over the area that CanvasPage gives.
            if (i > 0)
                NouvellePageEtat(true);
            if (QPainter* c = CanvasPage(page))
                DessinerPageEtiree(*c, pages.at(i), FPagesQR->TaillePage, page);
        }
    }
    ImprimerTampons();
    FinDocument();
}
