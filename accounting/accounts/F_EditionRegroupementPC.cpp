#include "accounting/accounts/F_EditionRegroupementPC.h"

#include "data/U_ZuvQuery.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "platform/Rapport.h"

namespace {

QFont arial(int Taille, bool Gras = false) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(Taille);
    f.setBold(Gras);
    return f;
}

TQRLabel* libelle(TQRCustomBand& Bande, const char* Nom, const QString& Texte, int Gauche, int Haut, int Largeur,
                  const QFont& Police) {
    auto* l = Bande.Ajouter<TQRLabel>(QLatin1String(Nom));
    l->SetCaption(Texte);
    l->Left = Gauche;
    l->Top = Haut;
    l->Width = Largeur;
    l->Font = Police;
    l->AutoSize = false;
    return l;
}

TQRShape* forme(TQRCustomBand& Bande, const char* Nom, TQRShapeType Type, int Gauche, int Haut, int Largeur,
                int Hauteur) {
    auto* s = Bande.Ajouter<TQRShape>(QLatin1String(Nom));
    s->Shape = Type;
    s->Left = Gauche;
    s->Top = Haut;
    s->Width = Largeur;
    s->Height = Hauteur;
    return s;
}

} // namespace

TFormEditionRegroupementPC::TFormEditionRegroupementPC(QWidget* Owner)
    : TFicheBDDEdition(Owner), rapport_(std::make_unique<::QuickRep>(QStringLiteral("QuickRep"))) {
    setObjectName(QStringLiteral("FormEditionRegroupementPC"));
    QueryRegroupement = new TZuvQuery(this);
    QueryRegroupement->setObjectName(QStringLiteral("QueryRegroupement"));
    QueryRegroupement->SetDatabaseName(QStringLiteral("DB_D_COMPTA"));

    // A4 portrait, 10 mm margins, first-page header, last-page footer, printed even when empty.
    ::QuickRep& r = *rapport_;
    QuickRep = rapport_.get();
    r.Page = TQRPage{};
    r.Options.FirstPageHeader = true;
    r.Options.LastPageFooter = true;
    r.PrintIfEmpty = true;
    r.Font = arial(8);
    r.DataSet = QueryRegroupement;
    r.ReportTitle = QStringLiteral("Edition des regroupements");
    const int largeur = r.ZoneImprimable().width();
    const int colonne = 150; // the vertical line between the code and the label

    TQRBand* entete = r.AjouterBande(rbPageHeader, QStringLiteral("QRBandEntete"));
    entete->Height = 90;
    QRLabelNomDossier = libelle(*entete, "QRLabelNomDossier", QString(), 0, 0, largeur / 2, arial(10));
    forme(*entete, "QRShapeEntete", qrsHorLine, 0, 20, largeur, 5);
    QRLabelTitre = libelle(*entete, "QRLabelTitre", QString(), 0, 30, largeur, arial(14, true));
    QRLabelTitre->Height = 24;
    QRLabelTitre->SetAlignment(Qt::AlignHCenter);
    forme(*entete, "QRShapeColonnes", qrsRectangle, 0, 64, largeur, 24);
    libelle(*entete, "QRLabelCode", QStringLiteral("Code"), 6, 68, colonne - 12, arial(9, true));
    libelle(*entete, "QRLabelLibelle", QStringLiteral("Libellé"), colonne + 6, 68, largeur - colonne - 12, arial(9, true));

    TQRBand* detail = r.AjouterBande(rbDetail, QStringLiteral("QRBandDetail"));
    detail->Top = 100;
    detail->Height = 18;
    detail->Frame.DrawLeft = detail->Frame.DrawRight = detail->Frame.DrawBottom = true;
    const auto champ = [&](const char* Nom, const char* Champ, int Gauche, int Largeur) {
        auto* t = detail->Ajouter<TQRDBText>(QLatin1String(Nom));
        t->DataSet = QueryRegroupement;
        t->DataField = QLatin1String(Champ);
        t->Left = Gauche;
        t->Top = 2;
        t->Width = Largeur;
        t->Font = arial(9);
        t->AutoSize = false;
        return t;
    };
    QRDBTextCode = champ("QRDBTextCode", "REG_CODE", 6, colonne - 12);
    QRDBTextLibelle = champ("QRDBTextLibelle", "REG_LIBELLE", colonne + 6, largeur - colonne - 12);
    forme(*detail, "QRShapeSeparation", qrsVertLine, colonne - 2, 0, 5, 18);

    TQRBand* pied = r.AjouterBande(rbPageFooter, QStringLiteral("QRBandPiedPage"));
    pied->Top = 1000;
    pied->Height = 24;
    forme(*pied, "QRShapePiedPage", qrsHorLine, 0, 0, largeur, 5);
    QRLabelNomCabinet = libelle(*pied, "QRLabelNomCabinet", QString(), 0, 6, largeur / 2, arial(8));
    const struct {
        const char* nom;
        TQRSysDataType donnee;
        const char* texte;
        int droite;
    } systeme[] = {{"QRSysDataDate", qrsDate, "", 170}, {"QRSysDataHeure", qrsTime, "- ", 90},
                   {"QRSysDataPage", qrsPageNumber, "Page - ", 0}};
    for (const auto& s : systeme) {
        auto* d = pied->Ajouter<TQRSysData>(QLatin1String(s.nom));
        d->Data = s.donnee;
        d->Text = QLatin1String(s.texte);
        d->Width = 75;
        d->Left = largeur - s.droite - d->Width;
        d->Top = 6;
        d->Font = arial(8);
        d->SetAlignment(Qt::AlignRight);
    }

    r.BeforePrint = [this](::QuickRep& Rapport, bool&) {
        const QString titre = QStringLiteral("Edition des regroupements");
        Rapport.ReportTitle = titre;
        QRLabelTitre->SetCaption(titre);
        QRLabelNomDossier->SetCaption(QStringLiteral(" %1 - %2").arg(NomRepertoireDossierCourant(), NomDossierCourant()));
        QRLabelNomCabinet->SetCaption(RaisonSocialeCabinetCourant());
    };
    TerminerCreation();
}

TFormEditionRegroupementPC::~TFormEditionRegroupementPC() {
    QuickRep = nullptr;
}
