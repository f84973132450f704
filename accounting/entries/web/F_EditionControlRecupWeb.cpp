/*
 * Builds the printed report of the balances per account and adds up its totals while it prints.
 * The constructor lays out the bands once and hangs the work on three report events: preparation
 * clears the totals and fills in the names, each printed detail line is added by AjouterLigne, and
 * the total band writes its captions just before it prints. The table comes from outside through
 * SetKbmmemTableCtrl and must be set before printing, since the lines and totals are read from its
 * current record.
 */
#include "accounting/entries/web/F_EditionControlRecupWeb.h"

#include "accounting/entries/web/U_ControleRecupWeb.h"
#include "editions/impression/U_ElementsEdition.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/noyau/U_ReglagesMonnaie.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/dataset/TMemDataSet.h"
#include "platform/rendu/Rapport.h"

TFormEditionControlRecupWeb* FormEditionControlRecupWeb = nullptr;

namespace {

const QString kTitre = QStringLiteral("Contrôle de l'intégration i-Ordane Vantor");

// Left edges of the columns: account, label, local balance, web balance, difference.
constexpr int kGaucheCompte = 0, kGaucheIntitule = 95, kGaucheSolde = 350, kGaucheSoldei = 475,
              kGaucheEcart = 600;
// The amount columns start 125 apart (350, 475, 600), so a width of 115 leaves a gap of 10 before
// the next one.
constexpr int kLargeurMontant = 115;

} // namespace

TFormEditionControlRecupWeb::TFormEditionControlRecupWeb(QWidget* Owner)
    : TFicheBDDEdition(Owner), rapport_(NouveauRapportEdition()) {
    setObjectName(QStringLiteral("FormEditionControlRecupWeb"));
    setWindowTitle(QStringLiteral("Contrôle de l'intégration Quorel"));

    ::QuickRep& r = *rapport_;
    // The base class works on a plain pointer; rapport_ keeps the ownership.
    QuickRep = rapport_.get();
    r.ReportTitle = kTitre;
    // Full-width items and the last column follow the printable width, while the other columns
    // stand at fixed positions. The width must therefore exceed kGaucheEcart (600) for the
    // difference column to have room.
    const int largeur = r.ZoneImprimable().width();

    TQRBand* entete = r.AjouterBande(rbPageHeader, QStringLiteral("QRBandEntete"));
    entete->Height = 56;
    QRLabelNomDossier = AjouterLibelleEdition(*entete, QStringLiteral("QRLabelNomDossier"), QString(), 0, 0,
                                              largeur / 2, PoliceEdition(10));
    AjouterFormeEdition(*entete, QStringLiteral("QRShapeEntete"), qrsHorLine, 0, 20, largeur, 5);
    QRLabelTitre = AjouterLibelleEdition(*entete, QStringLiteral("QRLabelTitre"), kTitre, 0, 28, largeur,
                                         PoliceEdition(14, true), Qt::AlignHCenter);
    QRLabelTitre->Height = 24;

    // The column heads, under the title on every page.
    TQRChildBand* colonnes = r.AjouterEnfant(*entete, QStringLiteral("QRChildBandColonnes"));
    colonnes->Top = 60;
    colonnes->Height = 36;
    AjouterFormeEdition(*colonnes, QStringLiteral("QRShapeColonnes"), qrsRectangle, 0, 0, largeur, 36);
    const QFont titreColonne = PoliceEdition(9, true);
    AjouterLibelleEdition(*colonnes, QStringLiteral("QRLabelCompte"), QStringLiteral("Compte"),
                          kGaucheCompte + 4, 10, kGaucheIntitule - 8, titreColonne);
    AjouterLibelleEdition(*colonnes, QStringLiteral("QRLabelIntitule"), QStringLiteral("Intitulé"),
                          kGaucheIntitule + 4, 10, kGaucheSolde - kGaucheIntitule - 8, titreColonne);
    AjouterLibelleEdition(*colonnes, QStringLiteral("QRLabelSoldeCE"), QStringLiteral("Solde"), kGaucheSolde,
                          2, kLargeurMontant, titreColonne, Qt::AlignHCenter);
    AjouterLibelleEdition(*colonnes, QStringLiteral("QRLabelComptaCE"), QStringLiteral("Comptabilité Vantor"),
                          kGaucheSolde, 18, kLargeurMontant, PoliceEdition(8), Qt::AlignHCenter);
    AjouterLibelleEdition(*colonnes, QStringLiteral("QRLabelSoldeIC"), QStringLiteral("Solde"), kGaucheSoldei,
                          2, kLargeurMontant, titreColonne, Qt::AlignHCenter);
    AjouterLibelleEdition(*colonnes, QStringLiteral("QRLabelComptaIC"), QStringLiteral("Quorel"),
                          kGaucheSoldei, 18, kLargeurMontant, PoliceEdition(8), Qt::AlignHCenter);
    AjouterLibelleEdition(*colonnes, QStringLiteral("QRLabelEcart"), QStringLiteral("Ecart"), kGaucheEcart,
                          10, largeur - kGaucheEcart, titreColonne, Qt::AlignHCenter);

    // One line per account.
    TQRBand* compte = r.AjouterBande(rbDetail, QStringLiteral("QRBandCompte"));
    compte->Top = 100;
    compte->Height = 18;
    compte->Frame.DrawLeft = compte->Frame.DrawRight = compte->Frame.DrawBottom = true;
    // Binds a text to its field by name only; the dataset is given later by SetKbmmemTableCtrl.
    // AutoSize is off so that the fixed width holds and right alignment lines the amounts up.
    const auto champ = [&](const char* Nom, const char* Champ, int Gauche, int Largeur,
                           Qt::Alignment Alignement) {
        auto* t = compte->Ajouter<TQRDBText>(QLatin1String(Nom));
        t->DataField = QLatin1String(Champ);
        t->Left = Gauche;
        t->Top = 2;
        t->Width = Largeur;
        t->Font = PoliceEdition(8);
        t->AutoSize = false;
        t->SetAlignment(Alignement);
        return t;
    };
    QRDBTextCompte =
        champ("QRDBTextCompte", "CPT_CODE", kGaucheCompte + 4, kGaucheIntitule - 8, Qt::AlignLeft);
    QRDBTextIntitule = champ("QRDBTextIntitule", "CPT_LIB", kGaucheIntitule + 4,
                             kGaucheSolde - kGaucheIntitule - 8, Qt::AlignLeft);
    // Four units narrower than the heading, so right-aligned amounts end short of the next
    // separator: 350 + 111 = 461, while that shape starts at 473.
    QRDBTextSolde = champ("QRDBTextSolde", "SOLDE", kGaucheSolde, kLargeurMontant - 4, Qt::AlignRight);
    QRDBTextSoldei = champ("QRDBTextSoldei", "SOLDE_I", kGaucheSoldei, kLargeurMontant - 4, Qt::AlignRight);
    QRDBTextEcart =
        champ("QRDBTextEcart", "ECART_SOLDE", kGaucheEcart, largeur - kGaucheEcart - 4, Qt::AlignRight);
    // The shapes start 2 before each column, at 93, 348, 473 and 598, and are as tall as the band
    // (18) so that the lines join from one account to the next.
    for (int x : {kGaucheIntitule, kGaucheSolde, kGaucheSoldei, kGaucheEcart})
        AjouterFormeEdition(*compte, QStringLiteral("QRShapeSeparation"), qrsVertLine, x - 2, 0, 5, 18);
    // Only a line that was really printed counts, which keeps the totals equal to what the reader
    // can add up on paper.
    compte->SetAfterPrint([this](TQRCustomBand&, bool Imprimee) {
        if (Imprimee)
            AjouterLigne();
    });

    // The totals, once after the last account (a strings band of one line prints after the
    // detail lines).
    QRBandTotal = r.AjouterStringsBand(QStringLiteral("QRBandTotal"));
    QRBandTotal->Items = QStringList{QString()};
    QRBandTotal->Top = 130;
    QRBandTotal->Height = 100;
    QRBandTotal->Frame.DrawTop = true;
    const QFont total = PoliceEdition(8, true);
    AjouterLibelleEdition(*QRBandTotal, QStringLiteral("QRLabelTotaux"), QStringLiteral("Totaux "),
                          kGaucheIntitule + 4, 4, kGaucheSolde - kGaucheIntitule - 8, total, Qt::AlignRight);
    // Creates an empty amount label whose caption comes later from AfficherTotaux. Callers pass
    // the left edges of the detail columns, so each total stands under the amounts it belongs to.
    const auto montant = [&](const char* Nom, int Gauche, int Haut) {
        return AjouterLibelleEdition(*QRBandTotal, QLatin1String(Nom), QString(), Gauche, Haut,
                                     kLargeurMontant - 4, total, Qt::AlignRight);
    };
    QRLabelTotalSolde = montant("QRLabelTotalSolde", kGaucheSolde, 4);
    QRLabelTotalSoldei = montant("QRLabelTotalSoldei", kGaucheSoldei, 4);
    QRLabelTotalEcart = montant("QRLabelTotalEcart", kGaucheEcart, 4);
    // Debit, credit and balance of both bases and of their differences.
    AjouterLibelleEdition(*QRBandTotal, QStringLiteral("QRLabelTitreCE"),
                          QStringLiteral("Comptabilité Vantor"), kGaucheSolde, 30, kLargeurMontant, total,
                          Qt::AlignHCenter);
    AjouterLibelleEdition(*QRBandTotal, QStringLiteral("QRLabelTitreIC"), QStringLiteral("Quorel"),
                          kGaucheSoldei, 30, kLargeurMontant, total, Qt::AlignHCenter);
    AjouterLibelleEdition(*QRBandTotal, QStringLiteral("QRLabelTitreEcarts"), QStringLiteral("Ecarts"),
                          kGaucheEcart, 30, largeur - kGaucheEcart, total, Qt::AlignHCenter);
    AjouterLibelleEdition(*QRBandTotal, QStringLiteral("QRLabelTotalDebit"), QStringLiteral("Total débit"),
                          kGaucheIntitule + 4, 48, kGaucheSolde - kGaucheIntitule - 8, PoliceEdition(8),
                          Qt::AlignRight);
    AjouterLibelleEdition(*QRBandTotal, QStringLiteral("QRLabelTotalCredit"), QStringLiteral("Total crédit"),
                          kGaucheIntitule + 4, 64, kGaucheSolde - kGaucheIntitule - 8, PoliceEdition(8),
                          Qt::AlignRight);
    AjouterLibelleEdition(*QRBandTotal, QStringLiteral("QRLabelSolde"), QStringLiteral("Solde"),
                          kGaucheIntitule + 4, 80, kGaucheSolde - kGaucheIntitule - 8, PoliceEdition(8),
                          Qt::AlignRight);
    QRLabelDebitCE = montant("QRLabelDebitCE", kGaucheSolde, 48);
    QRLabelCreditCE = montant("QRLabelCreditCE", kGaucheSolde, 64);
    QRLabelSoldeCE = montant("QRLabelSoldeCE", kGaucheSolde, 80);
    QRLabelDebitIC = montant("QRLabelDebitIC", kGaucheSoldei, 48);
    QRLabelCreditIC = montant("QRLabelCreditIC", kGaucheSoldei, 64);
    QRLabelSoldeIC = montant("QRLabelSoldeIC", kGaucheSoldei, 80);
    QRLabelEcartDebit = montant("QRLabelEcartDebit", kGaucheEcart, 48);
    QRLabelEcartCredit = montant("QRLabelEcartCredit", kGaucheEcart, 64);
    QRLabelEcartSolde = montant("QRLabelEcartSolde", kGaucheEcart, 80);
    // The captions are written at this point because the sums are complete only after the last
    // detail line.
    QRBandTotal->SetBeforePrint([this](TQRCustomBand&, bool&) { AfficherTotaux(); });

    TQRBand* pied = r.AjouterBande(rbPageFooter, QStringLiteral("QRBandPiedPage"));
    pied->Top = 1000;
    pied->Height = 24;
    AjouterFormeEdition(*pied, QStringLiteral("QRShapePiedPage"), qrsHorLine, 0, 0, largeur, 5);
    QRLabelNomCabinet = AjouterLibelleEdition(*pied, QStringLiteral("QRLabelNomCabinet"), QString(), 0, 6,
                                              largeur / 2, PoliceEdition(8));
    AjouterDonneesSystemeEdition(*pied, largeur, 6);

    // Each preparation starts the totals again from the first account.
    r.BeforePrint = [this](::QuickRep& Rapport, bool&) {
        Rapport.ReportTitle = kTitre;
        // Read at each preparation, since the window is kept for the process and the current
        // dossier may have changed since its creation.
        QRLabelNomDossier->SetCaption(
            QStringLiteral(" %1 - %2").arg(NomRepertoireDossierCourant(), NomDossierCourant()));
        QRLabelNomCabinet->SetCaption(RaisonSocialeCabinetCourant());
        RazTotaux();
    };
    SetFctCode(QStringLiteral("TDOS"));
    TerminerCreation();
}

TFormEditionControlRecupWeb::~TFormEditionControlRecupWeb() {
    // rapport_ is destroyed after this body but before the base class part, so the base must not
    // keep its address.
    QuickRep = nullptr;
}

// Accepts null to detach the report from its table. The report and each of its data texts hold
// their own dataset pointer, so all of them must follow the change, or a text would go on reading
// the former table.
void TFormEditionControlRecupWeb::SetKbmmemTableCtrl(TMemDataSet* Table) {
    // Without this, the destruction of a former table would later detach the current one.
    if (FKbmmemTableCtrl)
        disconnect(FKbmmemTableCtrl, nullptr, this, nullptr);
    FKbmmemTableCtrl = Table;
    rapport_->DataSet = Table;
    for (TQRDBText* t : rapport_->ControlesDeType<TQRDBText>())
        t->DataSet = Table;
    // The table belongs to the control window: the report lets go of it when it goes.
    if (Table)
        connect(Table, &QObject::destroyed, this, [this] {
            // Cleared before the nested call so that it skips the disconnect on a table already
            // being destroyed; the call then empties the dataset pointers of the report and its
            // texts.
            FKbmmemTableCtrl = nullptr;
            SetKbmmemTableCtrl(nullptr);
        });
}

void TFormEditionControlRecupWeb::RazTotaux() {
    // A new total must join this list, or it would carry over: a sum of 170.00 would come out as
    // 340.00 on a second preparation.
    for (Monnaie* m : {&TotalSolde, &TotalSoldei, &TotalEcart, &DebitCE, &CreditCE, &SoldeCE, &DebitIC,
                       &CreditIC, &SoldeIC, &EcartDebit, &EcartCredit, &EcartSolde})
        *m = Monnaie();
}

// Reads the record the table stands on, so it must run before the report moves to the next one.
// With local balances 120.00 and 50.00 against web balances 100.00 and 50.00, TotalSolde reaches
// 170.00, TotalSoldei 150.00 and EcartSolde 20.00.
void TFormEditionControlRecupWeb::AjouterLigne() {
    TMemDataSet& t = *FKbmmemTableCtrl;
    const auto ajouter = [&](Monnaie& Total, const char* Champ) {
        // Rounding at each step keeps fractions below the rounding unit from building up over many
        // lines.
        Total = ArrondiMonnaie(Total + t.FieldByName(QLatin1String(Champ))->AsCurrency());
    };
    ajouter(TotalSolde, "SOLDE");
    ajouter(TotalSoldei, "SOLDE_I");
    // Adds the table's own difference column, whereas EcartSolde below is the difference of two
    // sums; the total band prints both.
    ajouter(TotalEcart, "ECART_SOLDE");
    ajouter(DebitCE, "SOMME_DEBIT");
    ajouter(CreditCE, "SOMME_CREDIT");
    ajouter(SoldeCE, "SOLDE");
    ajouter(DebitIC, "SOMME_DEBIT_I");
    ajouter(CreditIC, "SOMME_CREDIT_I");
    ajouter(SoldeIC, "SOLDE_I");
    // Taken from the running sums at each line instead of being accumulated, so the differences
    // match the totals they are printed beside.
    EcartDebit = DebitCE - DebitIC;
    EcartCredit = CreditCE - CreditIC;
    EcartSolde = SoldeCE - SoldeIC;
}

// Pairs each label with its sum, so a new total needs an entry here as well as in RazTotaux and
// AjouterLigne. The references read the sums as they stand at the time of the call.
void TFormEditionControlRecupWeb::AfficherTotaux() {
    const struct {
        TQRLabel* label;
        const Monnaie& valeur;
    } totaux[] = {
        {QRLabelTotalSolde, TotalSolde}, {QRLabelTotalSoldei, TotalSoldei}, {QRLabelTotalEcart, TotalEcart},
        {QRLabelDebitCE, DebitCE},       {QRLabelCreditCE, CreditCE},       {QRLabelSoldeCE, SoldeCE},
        {QRLabelDebitIC, DebitIC},       {QRLabelCreditIC, CreditIC},       {QRLabelSoldeIC, SoldeIC},
        {QRLabelEcartDebit, EcartDebit}, {QRLabelEcartCredit, EcartCredit}, {QRLabelEcartSolde, EcartSolde}};
    for (const auto& t : totaux)
        t.label->SetCaption(TControleRecupWeb::TexteMontant(t.valeur));
}
