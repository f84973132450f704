/*
 * Lays out the printed list of groupings and holds its query without running it. The constructor
 * builds a page header, a detail band fed by the rows of QueryRegroupement, and a page footer; the
 * window that wants the print then gives the query its statement, opens it and asks for the
 * preview. The dossier's name, the title and the firm's name are created empty and filled by
 * BeforePrint. The report object belongs to rapport_, and the inherited QuickRep only points to
 * it.
 */
#include "accounting/accounts/F_EditionRegroupementPC.h"

#include "data/U_NomsBases.h"
#include "data/U_ZuvQuery.h"
#include "editions/impression/U_ElementsEdition.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "platform/rendu/Rapport.h"

TFormEditionRegroupementPC::TFormEditionRegroupementPC(QWidget* Owner)
    : TFicheBDDEdition(Owner), rapport_(NouveauRapportEdition()) {
    setObjectName(QStringLiteral("FormEditionRegroupementPC"));
    QueryRegroupement = new TZuvQuery(this);
    QueryRegroupement->setObjectName(QStringLiteral("QueryRegroupement"));
    QueryRegroupement->SetDatabaseName(kDCompta);

    ::QuickRep& r = *rapport_;
    QuickRep = rapport_.get();
    r.DataSet = QueryRegroupement;
    r.ReportTitle = QStringLiteral("Edition des regroupements");
    const int largeur = r.ZoneImprimable().width();
    const int colonne = 150; // the vertical line between the code and the label

    TQRBand* entete = r.AjouterBande(rbPageHeader, QStringLiteral("QRBandEntete"));
    // The 90 units hold the dossier's name at 0, the rule at 20, the title from 30 to 54 and the
    // box of the column titles from 64 to 88.
    entete->Height = 90;
    QRLabelNomDossier = AjouterLibelleEdition(*entete, QStringLiteral("QRLabelNomDossier"), QString(), 0, 0,
                                              largeur / 2, PoliceEdition(10));
    AjouterFormeEdition(*entete, QStringLiteral("QRShapeEntete"), qrsHorLine, 0, 20, largeur, 5);
    QRLabelTitre = AjouterLibelleEdition(*entete, QStringLiteral("QRLabelTitre"), QString(), 0, 30, largeur,
                                         PoliceEdition(14, true));
    QRLabelTitre->Height = 24;
    QRLabelTitre->SetAlignment(Qt::AlignHCenter);
    AjouterFormeEdition(*entete, QStringLiteral("QRShapeColonnes"), qrsRectangle, 0, 64, largeur, 24);
    AjouterLibelleEdition(*entete, QStringLiteral("QRLabelCode"), QStringLiteral("Code"), 6, 68, colonne - 12,
                          PoliceEdition(9, true));
    AjouterLibelleEdition(*entete, QStringLiteral("QRLabelLibelle"), QStringLiteral("Libellé"), colonne + 6,
                          68, largeur - colonne - 12, PoliceEdition(9, true));

    TQRBand* detail = r.AjouterBande(rbDetail, QStringLiteral("QRBandDetail"));
    detail->Top = 100;
    detail->Height = 18;
    // No top line is drawn: the bottom line of the row above already closes the cell.
    detail->Frame.DrawLeft = detail->Frame.DrawRight = detail->Frame.DrawBottom = true;
    const auto champ = [&](const char* Nom, const char* Champ, int Gauche, int Largeur) {
        auto* t = detail->Ajouter<TQRDBText>(QLatin1String(Nom));
        t->DataSet = QueryRegroupement;
        t->DataField = QLatin1String(Champ);
        t->Left = Gauche;
        t->Top = 2;
        t->Width = Largeur;
        t->Font = PoliceEdition(9);
        t->AutoSize = false;
        return t;
    };
    // The code runs from 6 to 144 and the label starts at 156, which leaves 6 units on each side
    // of the line at 150. The column titles use the same offsets, so a change here must be made
    // there too.
    QRDBTextCode = champ("QRDBTextCode", "REG_CODE", 6, colonne - 12);
    QRDBTextLibelle = champ("QRDBTextLibelle", "REG_LIBELLE", colonne + 6, largeur - colonne - 12);
    // As tall as the band (18), so that the pieces of successive rows join into one continuous
    // line.
    AjouterFormeEdition(*detail, QStringLiteral("QRShapeSeparation"), qrsVertLine, colonne - 2, 0, 5, 18);

    TQRBand* pied = r.AjouterBande(rbPageFooter, QStringLiteral("QRBandPiedPage"));
    pied->Top = 1000;
    pied->Height = 24;
    AjouterFormeEdition(*pied, QStringLiteral("QRShapePiedPage"), qrsHorLine, 0, 0, largeur, 5);
    QRLabelNomCabinet = AjouterLibelleEdition(*pied, QStringLiteral("QRLabelNomCabinet"), QString(), 0, 6,
                                              largeur / 2, PoliceEdition(8));
    AjouterDonneesSystemeEdition(*pied, largeur, 6);

    // The names are read when a print starts, not at construction, because the form is kept and
    // used again for later prints.
    r.BeforePrint = [this](::QuickRep& Rapport, bool&) {
        const QString titre = QStringLiteral("Edition des regroupements");
        Rapport.ReportTitle = titre;
        QRLabelTitre->SetCaption(titre);
        QRLabelNomDossier->SetCaption(
            QStringLiteral(" %1 - %2").arg(NomRepertoireDossierCourant(), NomDossierCourant()));
        QRLabelNomCabinet->SetCaption(RaisonSocialeCabinetCourant());
    };
    TerminerCreation();
}

TFormEditionRegroupementPC::~TFormEditionRegroupementPC() {
    // rapport_ is destroyed before the base class's destructor runs, so the inherited pointer is
    // cleared first and cannot be left pointing to a deleted report.
    QuickRep = nullptr;
}
