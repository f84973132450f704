/*
 * Runs two windows over the UNITE table: one edits a unit at a time, the other reassigns entry
 * lines from one unit to another. In the first, moving the table's cursor triggers AfficherUnite,
 * which loads the edits, and ValiderUnite carries them back into the record before a move, search,
 * addition, transfer or close goes ahead. Posts and deletions raise DonneesModifiees, which
 * closeEvent tests to decide whether the web copy's units are rewritten. The second window
 * rechecks both codes when either text changes, and its updates go to the dossier base first, then
 * to the web copy.
 */
#include "accounting/accounts/F_Unite.h"
#include "accounting/accounts/U_BoutonsFiche.h"
#include "accounting/accounts/U_LiaisonChamps.h"
#include "accounting/accounts/U_TableWeb.h"
#include "accounting/copieweb/U_EcrituresWeb.h"
#include "accounting/copieweb/U_EnvoiWeb.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "data/fenetres/F_ChoixEnreg.h"
#include "environment/donnees/D_BDDCompta.h"
#include "foundation/fenetres/GestionClavier.h"
#include "foundation/fenetres/U_AideEnLigne.h"
#include "foundation/monnaie/U_EditMonnaie.h"
#include "foundation/noyau/U_CreerFiches.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/Monnaie.h"
#include "platform/Plateforme.h"
#include "platform/dataset/TModeleDataSet.h"

#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace {
// Column names shared by both windows for creating and reading fields. The INSERT in
// EcrireUnitesWeb spells the same columns out, so a renamed column has to be changed there as
// well.
const QString kUnCode = QStringLiteral("UN_CODE");
const QString kUnLib = QStringLiteral("UN_LIB");
const QString kDec = QStringLiteral("UN_DEC");
const QString kMinQ = QStringLiteral("UN_MINQTE");
const QString kMaxQ = QStringLiteral("UN_MAXQTE");
const QString kMinPU = QStringLiteral("UN_MINPRIXUNI");
const QString kMaxPU = QStringLiteral("UN_MAXPRIXUNI");

// Only records the column name as a dynamic property on the edit. The exchange of text with the
// record comes from the Liaison->Lier calls in the constructor.
QLineEdit* editionChamp(QWidget* parent, const char* nom, const QString& champ) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(nom));
    e->setProperty("DataField", champ);
    return e;
}

Monnaie montantLitteral(const char* texte) {
    return Monnaie::depuisDouble(QString::fromLatin1(texte).toDouble(), Arrondi::AuPlusProcheLoinDeZero);
}

// The units table of a window: UNITE of the dossier base in code order.
TZuvTable* tableUnites(QObject* owner, const char* nom) {
    auto* t = new TZuvTable(owner);
    t->setObjectName(QLatin1String(nom));
    t->SetDatabaseName(kDCompta);
    t->SetTableName(QStringLiteral("UNITE"));
    return t;
}

// Opens a units table on its key (the indexes come from the base's structure once open).
void ouvrirUnites(TZuvTable& t) {
    t.Open();
    // TFormTrfUnite::Controler looks units up by code with FindKey, which needs the table to be on
    // this key.
    t.SetIndexName(QStringLiteral("PrimaryKey"));
}

// Moves the lines of one table from a unit to another on the dossier base and, when it is to be
// written, on the web copy.
void TransfererLignes(const QString& Table, const QString& Source, const QString& Destination) {
    // The table and both codes go in through a single arg call, so a code that itself contains a
    // mark such as %2 is not expanded a second time. Moving KG to T in LIGNE_ECRITURE sets UN_CODE
    // to T on the lines where it was KG.
    ExecuterSQL(kDCompta, QStringLiteral("UPDATE %1 SET UN_CODE = %2 WHERE UN_CODE = %3")
                              .arg(Table, LitteralTexteJet(Destination), LitteralTexteJet(Source)));
    // Reached only once the dossier base has accepted its update, since an exception there leaves
    // the function first. The web statement is built again because its text literals come from
    // TexteWeb and not from LitteralTexteJet.
    if (RepliquerSurBaseWeb(true))
        EnvoyerSurBaseWeb(QStringLiteral("Transfert de l'unité %1").arg(Source),
                          QStringLiteral("UPDATE %1 SET UN_CODE = %2 WHERE UN_CODE = %3")
                              .arg(Table, TexteWeb(Destination), TexteWeb(Source)));
}
} // namespace

// ---- TFormUnite

TFormUnite::TFormUnite(QWidget* Owner) : TFicheBDD(Owner) {
    setObjectName(QStringLiteral("FormUnite"));
    setWindowTitle(QStringLiteral("Gestion des unités"));

    TableUNITE = tableUnites(this, "TableUNITE");
    TField* code = TableUNITE->CreerChamp(kUnCode, ftString, 5);
    code->SetDisplayLabel(QStringLiteral("Code"));
    code->SetDisplayWidth(5);
    TField* lib = TableUNITE->CreerChamp(kUnLib, ftString, 50);
    lib->SetDisplayLabel(QStringLiteral("Libellé"));
    lib->SetDisplayWidth(50);
    // The decimals and the four bounds are hidden as columns but remain readable by name.
    // AfficherUnite and ValiderUnite exchange them with the window's own controls.
    TableUNITE->CreerChamp(kDec, ftInteger)->Visible = false;
    for (const QString& c : {kMinQ, kMaxQ, kMinPU, kMaxPU})
        TableUNITE->CreerChamp(c, ftFloat)->Visible = false;
    // Any move of the cursor, whether from the navigator, a search or a deletion, refreshes the
    // window through this hook, which is why Naviguer does not redisplay anything itself.
    TableUNITE->AfterScroll = [this](TMemDataSet*) { AfficherUnite(); };
    // Both hooks feed the flag that closeEvent reads. A change that bypassed Post and Delete on
    // this table would not cause the web copy to be rewritten.
    TableUNITE->AfterPost = [this](TMemDataSet*) { DonneesModifiees = true; };
    TableUNITE->AfterDelete = [this](TMemDataSet*) { DonneesModifiees = true; };
    DataSourceUNITE = new TModeleDataSet(TableUNITE, this);
    DataSourceUNITE->setObjectName(QStringLiteral("DataSourceUNITE"));

    DBEditCODE = editionChamp(this, "DBEditCODE", kUnCode);
    // The code is the key that entry lines refer to, so it cannot be typed over here. Moving lines
    // to another code is the work of the transfer window.
    DBEditCODE->setReadOnly(true);
    DBEditCODE->setProperty("CharCase", 1);
    QFont gras = DBEditCODE->font();
    gras.setBold(true);
    DBEditCODE->setFont(gras);
    DBEditLIB = editionChamp(this, "DBEditLIB", kUnLib);
    // Matches the 50 characters of the UN_LIB field created above; the two sizes have to change
    // together.
    DBEditLIB->setMaxLength(50);
    Liaison = new TLiaisonChamps(this);
    Liaison->setObjectName(QStringLiteral("Liaison"));
    // Only the code and the label are tied to the record. Amounts and decimals are copied by hand,
    // so a new field on this window needs a line in both AfficherUnite and ValiderUnite, and in
    // AjouterUnite if it has a default.
    Liaison->Lier(DBEditCODE, kUnCode);
    Liaison->Lier(DBEditLIB, kUnLib);
    Liaison->SetDataSet(TableUNITE);

    const auto editMonnaie = [this](const char* nom) {
        auto* e = new TEditMonnaie(this);
        e->setObjectName(QLatin1String(nom));
        // All four edits start with four decimals. The two price edits keep that setting, as
        // ChoisirDecimales changes the quantity edits alone.
        e->QuatreDecimales = true;
        e->setToolTip(QStringLiteral("Appuyez sur F12 pour activer le mode calculatrice"));
        return e;
    };
    EditMonnaieMinPU = editMonnaie("EditMonnaieMinPU");
    EditMonnaieMaxPU = editMonnaie("EditMonnaieMaxPU");
    EditMonnaieMinQ = editMonnaie("EditMonnaieMinQ");
    EditMonnaieMaxQ = editMonnaie("EditMonnaieMaxQ");
    RadioButtonZero = new QRadioButton(QStringLiteral("0"), this);
    RadioButtonZero->setObjectName(QStringLiteral("RadioButtonZero"));
    RadioButtonDeux = new QRadioButton(QStringLiteral("2"), this);
    RadioButtonDeux->setObjectName(QStringLiteral("RadioButtonDeux"));
    RadioButtonQuatre = new QRadioButton(QStringLiteral("4"), this);
    RadioButtonQuatre->setObjectName(QStringLiteral("RadioButtonQuatre"));
    RadioButtonQuatre->setChecked(true);
    // QRadioButton emits clicked for a user's action but not for setChecked. Code that checks a
    // button itself, as AfficherUnite and ValeursParDefaut do, therefore has to call
    // ChoisirDecimales explicitly.
    connect(RadioButtonZero, &QRadioButton::clicked, this, [this] { ChoisirDecimales(0); });
    connect(RadioButtonDeux, &QRadioButton::clicked, this, [this] { ChoisirDecimales(2); });
    connect(RadioButtonQuatre, &QRadioButton::clicked, this, [this] { ChoisirDecimales(4); });

    DBNavigatorUNITE = new QWidget(this);
    DBNavigatorUNITE->setObjectName(QStringLiteral("DBNavigatorUNITE"));
    auto* ln = new QHBoxLayout(DBNavigatorUNITE);
    ln->setContentsMargins(0, 0, 0, 0);
    for (const auto& [texte, sens] : {std::pair{"|<", -2}, {"<", -1}, {">", 1}, {">|", 2}}) {
        auto* b = new QPushButton(QString::fromLatin1(texte), DBNavigatorUNITE);
        ln->addWidget(b);
        // The init capture copies the direction into the lambda; a structured binding could not be
        // captured by its plain name before C++20.
        connect(b, &QPushButton::clicked, this, [this, sens = sens] { Naviguer(sens); });
    }
    PanelModif = new QWidget(this);
    PanelModif->setObjectName(QStringLiteral("PanelModif"));
    XPBitBtnChercher = CreerBoutonFiche(PanelModif, "XPBitBtnChercher", QStringLiteral("&Chercher..."));
    XPBitBtnAjouter = CreerBoutonFiche(PanelModif, "XPBitBtnAjouter", QStringLiteral("&Ajouter..."));
    XPBitBtnSupprimer = CreerBoutonFiche(PanelModif, "XPBitBtnSupprimer", QStringLiteral("&Supprimer..."));
    XPBitBtnAnnuler = CreerBoutonFiche(PanelModif, "XPBitBtnAnnuler", QStringLiteral("A&nnuler"));
    auto* lm = new QVBoxLayout(PanelModif);
    lm->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : {XPBitBtnChercher, XPBitBtnAjouter, XPBitBtnSupprimer, XPBitBtnAnnuler})
        lm->addWidget(w);
    XPBitBtnTransferer = CreerBoutonFiche(this, "XPBitBtnTransferer", QStringLiteral("&Transfert..."));
    XPBitBtnFermer = CreerBoutonFiche(this, "XPBitBtnFermer", QStringLiteral("&Fermer"));
    ChoixEnreg = new TChoixEnreg(this);
    ChoixEnreg->setObjectName(QStringLiteral("ChoixEnreg"));
    // The search works on the very table the window displays, so the record chosen there becomes
    // the current unit without any copying back.
    ChoixEnreg->DataSource = TableUNITE;
    GestionClavier = new TGestionClavier(this);
    GestionClavier->setObjectName(QStringLiteral("GestionClavier"));
    GestionClavier->DataSource = TableUNITE;

    auto* contraintes = new QGroupBox(QStringLiteral("Gestion des contraintes"), this);
    auto* lc = new QGridLayout(contraintes);
    lc->addWidget(new QLabel(QStringLiteral("Valeur minimum"), contraintes), 0, 1);
    lc->addWidget(new QLabel(QStringLiteral("Valeur maximum"), contraintes), 0, 2);
    auto* prix = new QGroupBox(QStringLiteral("Prix unitaire"), contraintes);
    auto* lp = new QHBoxLayout(prix);
    lp->addWidget(EditMonnaieMinPU);
    lp->addWidget(EditMonnaieMaxPU);
    auto* quantite = new QGroupBox(QStringLiteral("Quantité"), contraintes);
    auto* lq = new QGridLayout(quantite);
    lq->addWidget(EditMonnaieMinQ, 0, 0);
    lq->addWidget(EditMonnaieMaxQ, 0, 1);
    auto* ld = new QHBoxLayout;
    ld->addWidget(new QLabel(QStringLiteral("Nombre décimale :"), quantite));
    // Adding this layout to the group's grid gives the three buttons the same parent, which is
    // what makes Qt treat them as mutually exclusive.
    for (QWidget* w : {RadioButtonZero, RadioButtonDeux, RadioButtonQuatre})
        ld->addWidget(w);
    lq->addLayout(ld, 1, 0, 1, 2);
    lc->addWidget(prix, 1, 0, 1, 3);
    lc->addWidget(quantite, 2, 0, 1, 3);

    auto* l = new QHBoxLayout(this);
    auto* gauche = new QGridLayout;
    gauche->addWidget(new QLabel(QStringLiteral("Code"), this), 0, 0);
    gauche->addWidget(DBEditCODE, 0, 1);
    gauche->addWidget(new QLabel(QStringLiteral("Libellé de l'unité"), this), 1, 0);
    gauche->addWidget(DBEditLIB, 1, 1);
    gauche->addWidget(contraintes, 2, 0, 1, 2);
    l->addLayout(gauche, 1);
    auto* droite = new QVBoxLayout;
    droite->addWidget(DBNavigatorUNITE);
    droite->addWidget(PanelModif);
    droite->addWidget(XPBitBtnTransferer);
    droite->addStretch();
    droite->addWidget(XPBitBtnFermer);
    l->addLayout(droite);
    setFixedSize(520, 300);
    Cataloguer();

    connect(XPBitBtnChercher, &QPushButton::clicked, this, [this] { Chercher(); });
    connect(XPBitBtnAjouter, &QPushButton::clicked, this, [this] { AjouterCmd(); });
    connect(XPBitBtnSupprimer, &QPushButton::clicked, this, [this] { SupprimerCmd(); });
    connect(XPBitBtnAnnuler, &QPushButton::clicked, this, [this] { AnnulerCmd(); });
    connect(XPBitBtnTransferer, &QPushButton::clicked, this, [this] { Transferer(); });
    connect(XPBitBtnFermer, &QPushButton::clicked, this, [this] { close(); });
}

TFormUnite::~TFormUnite() = default;

// Prepares a fresh session at each real showing: the change flag is lowered, the commands are made
// visible and the table is opened if needed. An empty table leads straight to the entry of a first
// unit, otherwise the first record is displayed.
void TFormUnite::showEvent(QShowEvent* e) {
    TFicheBDD::showEvent(e);
    // A spontaneous event comes from the window system, for instance when a minimized window is
    // restored. Going on would lower DonneesModifiees and return to the first unit in the middle
    // of the user's work.
    if (e->spontaneous())
        return;
    DonneesModifiees = false;
    PanelModif->setVisible(true);
    if (!TableUNITE->Active())
        ouvrirUnites(*TableUNITE);
    if (TableUNITE->IsEmpty())
        PremiereUnite();
    else {
        TableUNITE->First();
        // Called explicitly so the edits are filled even if First did not have to move the cursor.
        AfficherUnite();
    }
}

// Used when the table has no unit, at showing and after the last deletion. The defaults are put
// into the edits only if a record was really added, so a refusal leaves them alone.
void TFormUnite::PremiereUnite() {
    if (AjouterPremierEnreg(TableUNITE, DBEditCODE, false))
        ValeursParDefaut();
}

// Loads the current record into the controls. With no record and no insertion under way it clears
// code and label and leaves the amounts as they are; a closed table is ignored, because the
// AfterScroll hook may call this at any time.
void TFormUnite::AfficherUnite() {
    TZuvTable& t = *TableUNITE;
    if (!t.Active())
        return;
    affichage_ = true;
    // A record being inserted counts as something to show even while the table still reports
    // itself empty.
    const bool vide = t.IsEmpty() && t.State() != dsInsert;
    if (vide) {
        DBEditCODE->clear();
        DBEditLIB->clear();
    } else {
        Liaison->Afficher();
    }
    if (!vide) {
        const int dec = t.FieldByName(kDec)->AsInteger();
        (dec == 0 ? RadioButtonZero : dec == 2 ? RadioButtonDeux : RadioButtonQuatre)->setChecked(true);
        const auto afficher = [&](TEditMonnaie* e, const QString& champ) {
            e->SetMontant(
                Monnaie::depuisDouble(t.FieldByName(champ)->AsFloat(), Arrondi::AuPlusProcheLoinDeZero));
        };
        afficher(EditMonnaieMinQ, kMinQ);
        afficher(EditMonnaieMaxQ, kMaxQ);
        afficher(EditMonnaieMinPU, kMinPU);
        afficher(EditMonnaieMaxPU, kMaxPU);
        // Comes after the amounts are loaded, because it examines the quantities and replaces
        // those that are zero. With two decimals, a stored minimum of 0 is displayed as 0.01.
        ChoisirDecimales(dec == 0 || dec == 2 ? dec : 4);
    }
    affichage_ = false;
}

// Applies a number of decimals to the two quantity edits and keeps them from being zero. It
// changes only the controls; UN_DEC is written from the radio buttons by ValiderUnite.
void TFormUnite::ChoisirDecimales(int Decimales) {
    // The replacement for a zero quantity is the smallest step of the chosen precision: 1 without
    // decimals, 0.01 with two (100 ten-thousandths) and 0.0001 with four.
    const Monnaie remplacement = Decimales == 0   ? Monnaie::depuisUnites(1)
                                 : Decimales == 2 ? Monnaie::depuisDixMilliemes(100)
                                                  : Monnaie::depuisDixMilliemes(1);
    for (TEditMonnaie* e : {EditMonnaieMinQ, EditMonnaieMaxQ}) {
        e->QuatreDecimales = Decimales == 4;
        e->SetAffCentimes(Decimales != 0);
        if (e->Montant() == Monnaie())
            e->SetMontant(remplacement);
        else
            e->SetMontant(e->Montant());
    }
}

// Fills the controls only. The record receives these values later, from ValiderUnite for a unit
// added in the window or from AjouterUnite for one added on request.
void TFormUnite::ValeursParDefaut() {
    RadioButtonQuatre->setChecked(true);
    EditMonnaieMinPU->SetMontant(montantLitteral("0.0001"));
    EditMonnaieMaxPU->SetMontant(montantLitteral("999999.9999"));
    EditMonnaieMinQ->SetMontant(montantLitteral("0.0001"));
    EditMonnaieMaxQ->SetMontant(montantLitteral("999999.9999"));
    // Checking the button in code emits no clicked signal, so the quantity edits are switched to
    // four decimals here. The amounts just set are not zero and are therefore kept.
    ChoisirDecimales(4);
}

// This is the gate that the other commands pass through: a caller goes on only when it returns
// true, and by then the record has been posted. Success thus has the side effect of saving, even
// when the caller only wanted to move or search.
bool TFormUnite::ValiderUnite() {
    for (TEditMonnaie* e : {EditMonnaieMinPU, EditMonnaieMaxPU, EditMonnaieMinQ, EditMonnaieMaxQ}) {
        // An emptied edit is given a zero so that it goes through the same checks as a typed
        // amount. An emptied minimum is then refused as too small, and an emptied maximum as lower
        // than any positive minimum.
        if (e->text().trimmed().isEmpty())
            e->setText(QStringLiteral("0,00"));
        // The typed text is validated before Montant() is read below, so that the comparisons bear
        // on what the user sees.
        e->Valider();
    }
    const auto refuser = [](const QString& message, QWidget* controle) {
        _MessageDlg(message, mtWarning, mbOK);
        controle->setFocus();
        return false;
    };
    const Monnaie zero;
    if (DBEditLIB->text().trimmed().isEmpty())
        return refuser(QStringLiteral("Vous devez saisir un libellé pour l'unité"), DBEditLIB);
    // Equal bounds are accepted, which fixes the quantity to one value: 5 and 5 pass, 5 and 4 are
    // refused.
    if (EditMonnaieMaxQ->Montant() < EditMonnaieMinQ->Montant())
        return refuser(QStringLiteral("La quantité minimale ne peut être supérieure à celle maximale"),
                       EditMonnaieMinQ);
    if (EditMonnaieMaxPU->Montant() < EditMonnaieMinPU->Montant())
        return refuser(QStringLiteral("Le prix unitaire minimum ne peut être supérieure à celui maximum"),
                       EditMonnaieMinPU);
    // Strictly positive is required, so 0.0001 passes and 0 does not. A pair of zeros gets through
    // the comparison of bounds above and is stopped only here, or just below for quantities.
    if (!(zero < EditMonnaieMinPU->Montant()))
        return refuser(QStringLiteral("Le prix unitaire minimum ne peut être inférieur à 0.0001"),
                       EditMonnaieMinPU);
    if (!(zero < EditMonnaieMinQ->Montant()))
        return refuser(QStringLiteral("La quantité minimale ne peut être inférieure à 0.0001"),
                       EditMonnaieMinQ);
    TZuvTable& t = *TableUNITE;
    // The checks are all behind at this point, so a refusal never leaves the bounds half written.
    // The record has to be in editing state before the fields are set, and Post ends that state.
    ModeEdition(&t);
    t.FieldByName(kUnLib)->SetAsString(DBEditLIB->text());
    t.FieldByName(kDec)->SetAsInteger(RadioButtonZero->isChecked()   ? 0
                                      : RadioButtonDeux->isChecked() ? 2
                                                                     : 4);
    t.FieldByName(kMinQ)->SetAsFloat(EditMonnaieMinQ->Montant().versDouble());
    t.FieldByName(kMaxQ)->SetAsFloat(EditMonnaieMaxQ->Montant().versDouble());
    t.FieldByName(kMinPU)->SetAsFloat(EditMonnaieMinPU->Montant().versDouble());
    t.FieldByName(kMaxPU)->SetAsFloat(EditMonnaieMaxPU->Montant().versDouble());
    t.Post();
    return true;
}

// The current unit is stored first because the search moves the cursor off it. If it is refused,
// the search does not open and the focus stays on the fault.
void TFormUnite::Chercher() {
    if (ValiderUnite())
        ChoixEnreg->Executer();
}

// Two steps can stop the addition: the unit on display is invalid, or Ajouter does not succeed.
// The defaults are applied only after both, so that the amounts of the previous unit are not
// carried into the new one.
void TFormUnite::AjouterCmd() {
    if (!ValiderUnite())
        return;
    if (Ajouter(TableUNITE, DBEditCODE, false))
        ValeursParDefaut();
}

// Refuses a unit that entry lines still use, asks for confirmation otherwise, then brings the
// window back to a usable state whatever the answer was.
void TFormUnite::SupprimerCmd() {
    TZuvTable& t = *TableUNITE;
    const QString code = LitteralTexteJet(DBEditCODE->text());
    const auto lignes = CreerObjetRequete(
        kDCompta,
        QStringLiteral("SELECT UN_CODE, UN_CODE2 FROM LIGNE_ECRITURE WHERE UN_CODE = %1 OR UN_CODE2 = %1")
            .arg(code));
    if (!lignes->IsEmpty()) {
        _MessageDlg(QStringLiteral("Vous ne pouvez pas supprimer une unité contenant des écritures !"),
                    mtWarning, mbOK);
        return;
    }
    Supprimer(&t, QStringLiteral("Etes-vous sûr de vouloir supprimer cette unité ?"));
    AfficherUnite();
    // The window does not stay on an empty table: deleting the last unit leads at once to the
    // entry of a new first one.
    if (t.IsEmpty() && t.State() != dsInsert)
        PremiereUnite();
}

// The amounts and the decimals are not tied to the record by Liaison, so cancelling the record is
// not enough: AfficherUnite has to load the stored values back over what was typed.
void TFormUnite::AnnulerCmd() {
    Annuler(TableUNITE);
    AfficherUnite();
}

// Stores the unit before leaving it; an invalid unit keeps the cursor where it is. The display
// follows from the table's AfterScroll hook.
void TFormUnite::Naviguer(int Sens) {
    if (!ValiderUnite())
        return;
    TZuvTable& t = *TableUNITE;
    switch (Sens) {
    case -2:
        t.First();
        break;
    case -1:
        t.Prior();
        break;
    case 1:
        t.Next();
        break;
    default:
        t.Last();
        break;
    }
}

void TFormUnite::Transferer() {
    // The transfer window reads units through a table of its own, so the current unit, and above
    // all its decimals, must be posted before the two are compared there.
    if (!ValiderUnite())
        return;
    CreerFiche<TFormTrfUnite>(FormTrfUnite);
    // Has to be set before exec, because the transfer window copies it into its source edit when
    // it is shown.
    FormTrfUnite->FCptTrf = TableUNITE->FieldByName(kUnCode)->AsString();
    FormTrfUnite->exec();
}

// Entry point for other windows that need a unit on the spot. Unlike AjouterCmd it posts the new
// record at once, so the code is usable on return while the window stays open for the label and
// the bounds.
bool TFormUnite::AjouterUnite(const QString& Code, QString& Result) {
    if (!isVisible())
        show();
    // Comes after show(), whose showEvent makes this panel visible again; the other order would
    // leave the commands on screen.
    PanelModif->setVisible(false);
    Result.clear();
    if (!Ajouter(TableUNITE, DBEditCODE, QString(), false, Code, false)) {
        // The close is queued for the event loop, so this function returns its refusal to the
        // caller before closeEvent runs.
        QTimer::singleShot(0, this, [this] { close(); });
        return false;
    }
    ValeursParDefaut();
    TZuvTable& t = *TableUNITE;
    // ValeursParDefaut has changed only the controls, so the values are copied into the record
    // here: 4 decimals, and 0.0001 to 999999.9999 for quantities and prices. ValiderUnite is not
    // used because it would refuse a unit whose label is still empty; closeEvent applies that
    // check later.
    t.FieldByName(kDec)->SetAsInteger(4);
    t.FieldByName(kMinQ)->SetAsFloat(EditMonnaieMinQ->Montant().versDouble());
    t.FieldByName(kMaxQ)->SetAsFloat(EditMonnaieMaxQ->Montant().versDouble());
    t.FieldByName(kMinPU)->SetAsFloat(EditMonnaieMinPU->Montant().versDouble());
    t.FieldByName(kMaxPU)->SetAsFloat(EditMonnaieMaxPU->Montant().versDouble());
    t.Post();
    Result = t.FieldByName(kUnCode)->AsString();
    return true;
}

// Closing passes through three stages: an empty table closes at once, an invalid unit keeps the
// window open, and a valid one is stored before the web copy is considered.
void TFormUnite::closeEvent(QCloseEvent* e) {
    TZuvTable& t = *TableUNITE;
    // With no unit and no code there is nothing to validate, and requiring a label would trap the
    // user in the window. A started insertion is dropped first so that it is not left pending.
    if (t.Active() && t.IsEmpty() && DBEditCODE->text().trimmed().isEmpty()) {
        if (t.State() == dsInsert)
            t.Cancel();
        TFicheBDD::closeEvent(e);
        return;
    }
    if (t.Active() && !ValiderUnite()) {
        e->ignore();
        return;
    }
    // Tested after ValiderUnite, since the post made there can raise the flag too. A failure of
    // the web copy is reported but does not prevent the window from closing, as the dossier base
    // already holds the units.
    if (DonneesModifiees && RepliquerSurBaseWeb(true)) {
        try {
            EcrireUnitesWeb();
        } catch (const EAbort&) {
            // the silent abort ends the closing quietly
        } catch (const std::exception& erreur) {
            _MessageDlg(TexteException(erreur), mtError, mbOK);
        }
    }
    TFicheBDD::closeEvent(e);
}

void TFormUnite::EcrireUnitesWeb() {
    // Passing through Monnaie rounds the stored double to an amount before it becomes SQL text, so
    // binary residue does not reach the web copy.
    const auto montantSQL = [](double v) {
        return MontantEnTexteSQL(Monnaie::depuisDouble(v, Arrondi::AuPlusProcheLoinDeZero));
    };
    TZuvTable& t = *TableUNITE;
    // All or nothing: a failure leaves the web copy's units as they were.
    RecrireTableWeb(QStringLiteral("Unités"), t, QStringLiteral("DELETE FROM UNITE"), [&]() -> QString {
        // Builds the statement from the record the table is on when it is called, so it depends on
        // RecrireTableWeb for the position.
        return QStringLiteral(
                   "INSERT INTO UNITE(UN_CODE, UN_LIB, UN_DEC, UN_MINQTE, UN_MAXQTE, UN_MINPRIXUNI, "
                   "UN_MAXPRIXUNI) VALUES(%1, %2, %3, %4, %5, %6, %7)")
            .arg(TexteWeb(t.FieldByName(kUnCode)->AsString()), TexteWeb(t.FieldByName(kUnLib)->AsString()))
            .arg(t.FieldByName(kDec)->AsInteger())
            .arg(montantSQL(t.FieldByName(kMinQ)->AsFloat()), montantSQL(t.FieldByName(kMaxQ)->AsFloat()),
                 montantSQL(t.FieldByName(kMinPU)->AsFloat()), montantSQL(t.FieldByName(kMaxPU)->AsFloat()));
    });
}

// ---- TFormTrfUnite

TFormTrfUnite::TFormTrfUnite(QWidget* Owner) : TFicheBDD(Owner) {
    setObjectName(QStringLiteral("FormTrfUnite"));
    setWindowTitle(QStringLiteral("Transfert d'unité"));
    TableUnite = tableUnites(this, "TableUnite");
    TField* code = TableUnite->CreerChamp(kUnCode, ftString, 5);
    code->SetDisplayLabel(QStringLiteral("Code"));
    code->SetDisplayWidth(16);
    TableUnite->CreerChamp(kUnLib, ftString, 50)->SetDisplayLabel(QStringLiteral("Intitulé"));
    TableUnite->CreerChamp(kDec, ftInteger)->Visible = false;
    DataSourceUnite = new TModeleDataSet(TableUnite, this);
    DataSourceUnite->setObjectName(QStringLiteral("DataSourceUnite"));
    ChoixEnreg = new TChoixEnreg(this);
    ChoixEnreg->setObjectName(QStringLiteral("ChoixEnreg"));
    ChoixEnreg->DataSource = TableUnite;

    // Builds one code group: edit, choice button and label. The pointers come in by reference so
    // that the window's members are assigned here, and both groups get the same behaviour.
    const auto groupe = [this](const QString& titre, QLineEdit*& edit, const char* nomEdit, TXPBitBtn*& choix,
                               const char* nomChoix, QLabel*& label, const char* nomLabel) {
        auto* g = new QGroupBox(titre, this);
        edit = new QLineEdit(g);
        edit->setObjectName(QLatin1String(nomEdit));
        choix = CreerBoutonFiche(g, nomChoix, QStringLiteral("..."));
        label = new QLabel(g);
        label->setObjectName(QLatin1String(nomLabel));
        auto* l = new QHBoxLayout(g);
        l->addWidget(edit);
        l->addWidget(choix);
        l->addWidget(label, 1);
        // Controler uses controls that are created further down, so no text may be set in these
        // edits before the constructor has finished.
        connect(edit, &QLineEdit::textChanged, this, [this] { Controler(); });
        // Capturing edit by copy keeps the pointer itself, already assigned above, and not a
        // reference to the parameter, which ends with this call.
        connect(choix, &QPushButton::clicked, this, [this, edit] { Choisir(edit); });
        return g;
    };
    QGroupBox* trf = groupe(QStringLiteral("Unité à transférer"), EditCptTrf, "EditCptTrf", XPBitBtnChoixTrf,
                            "XPBitBtnChoixTrf", LabelUniteTrf, "LabelUniteTrf");
    QGroupBox* dest = groupe(QStringLiteral("Unité de destination"), EditCptDest, "EditCptDest",
                             XPBitBtnChoixDest, "XPBitBtnChoixDest", LabelUniteDest, "LabelUniteDest");
    CheckBoxHisto = new QCheckBox(QStringLiteral("Transférer l'historique"), this);
    CheckBoxHisto->setObjectName(QStringLiteral("CheckBoxHisto"));
    LabelCompatibilite =
        new QLabel(QStringLiteral("Transfert impossible les unités ne sont pas compatible"), this);
    LabelCompatibilite->setObjectName(QStringLiteral("LabelCompatibilite"));
    LabelCompatibilite->setStyleSheet(QStringLiteral("color: red"));
    ContexteCompatible = new TContexte(this);
    ContexteCompatible->setObjectName(QStringLiteral("ContexteCompatible"));
    ContexteCompatible->setToolTip(QStringLiteral("L'unité de destination doit avoir le même paramétrage de "
                                                  "décimal ou supérieur que l'unité à transférer !"));
    ContexteInfo = new TContexte(this);
    ContexteInfo->setObjectName(QStringLiteral("ContexteInfo"));
    ContexteInfo->setToolTip(QStringLiteral("Cet outil permet de transférer toutes les lignes d'écritures "
                                            "contenant une unité sur une autre unité."));
    BitBtnOK = CreerBoutonFiche(this, "BitBtnOK", QStringLiteral("&OK"));
    BitBtnOK->setDefault(true);
    // Stays disabled until Controler finds a valid pair. Transferer does not repeat those checks,
    // so this state is its only guard.
    BitBtnOK->setEnabled(false);
    BitBtnAnnuler = CreerBoutonFiche(this, "BitBtnAnnuler", QStringLiteral("A&nnuler"));

    auto* l = new QVBoxLayout(this);
    l->addWidget(trf);
    l->addWidget(dest);
    l->addWidget(CheckBoxHisto);
    auto* compat = new QHBoxLayout;
    compat->addWidget(LabelCompatibilite, 1);
    compat->addWidget(ContexteCompatible);
    l->addLayout(compat);
    auto* bas = new QHBoxLayout;
    bas->addWidget(ContexteInfo);
    bas->addStretch();
    bas->addWidget(BitBtnOK);
    bas->addWidget(BitBtnAnnuler);
    l->addLayout(bas);
    setFixedSize(420, 260);
    Cataloguer();

    connect(BitBtnOK, &QPushButton::clicked, this, [this] { Transferer(); });
    connect(BitBtnAnnuler, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TFormTrfUnite::~TFormTrfUnite() = default;

// Starts from the unit given in FCptTrf and an empty destination, so a choice made in an earlier
// showing is not offered again.
void TFormTrfUnite::showEvent(QShowEvent* e) {
    TFicheBDD::showEvent(e);
    if (e->spontaneous())
        return;
    if (!TableUnite->Active())
        ouvrirUnites(*TableUnite);
    LabelUniteTrf->clear();
    LabelUniteDest->clear();
    EditCptTrf->setText(FCptTrf);
    EditCptDest->clear();
    LabelCompatibilite->setVisible(false);
    ContexteCompatible->setVisible(false);
    EditCptTrf->setFocus();
    // QLineEdit emits textChanged only when the text really changes. If the window is shown again
    // with the same source code, the edits stay silent, and this call is what fills the labels
    // cleared above.
    Controler();
}

void TFormTrfUnite::Choisir(QLineEdit* Edit) {
    if (!TableUnite->Active())
        ouvrirUnites(*TableUnite);
    if (ChoixEnreg->Executer())
        Edit->setText(TableUnite->FieldByName(kUnCode)->AsString());
}

void TFormTrfUnite::Controler() {
    if (!TableUnite->Active())
        ouvrirUnites(*TableUnite);
    struct Unite {
        bool trouvee = false;
        int dec = 0;
    };
    const auto chercher = [this](QLineEdit* edit, QLabel* label) {
        Unite u;
        const QString code = edit->text();
        // An empty code counts as not found without a search. A successful FindKey leaves the
        // table on the unit, and the label and the decimals are read from that position.
        u.trouvee = !code.isEmpty() && TableUnite->FindKey({QVariant(code)});
        label->setText(u.trouvee ? TableUnite->FieldByName(kUnLib)->AsString() : QString());
        if (u.trouvee)
            u.dec = TableUnite->FieldByName(kDec)->AsInteger();
        return u;
    };
    // Both lookups move the cursor of the same table, so the decimals of the first unit are kept
    // in the structure before the second search replaces the position.
    const Unite trf = chercher(EditCptTrf, LabelUniteTrf);
    const Unite dest = chercher(EditCptDest, LabelUniteDest);
    // The destination must hold at least as many decimals, or the quantities moved to it would not
    // fit its setting: from 2 to 4 or from 2 to 2 is accepted, from 4 to 2 is not. Nothing is
    // reported while either code is unknown.
    const bool incompatible = trf.trouvee && dest.trouvee && dest.dec < trf.dec;
    LabelCompatibilite->setVisible(incompatible);
    ContexteCompatible->setVisible(incompatible);
    BitBtnOK->setEnabled(!incompatible && !EditCptTrf->text().isEmpty() && !EditCptDest->text().isEmpty() &&
                         trf.trouvee && dest.trouvee && EditCptTrf->text() != EditCptDest->text());
}

void TFormTrfUnite::Transferer() {
    // The codes are copied before the question, so the units named in the message are those used
    // in the updates.
    const QString source = EditCptTrf->text(), destination = EditCptDest->text();
    if (_MessageDlg(
            QStringLiteral(
                "Attention ! Toutes les lignes d'écritures ayant pour unité \"%1\" vont maintenant avoir "
                "pour unité \"%2\"\r\nVoulez-vous vraiment continuer ?")
                .arg(source, destination),
            mtWarning, mbYesNo, 0, mrNo) != mrYes)
        return;
    TransfererLignes(QStringLiteral("LIGNE_ECRITURE"), source, destination);
    if (CheckBoxHisto->isChecked())
        TransfererLignes(QStringLiteral("HISTO_LIGNE_ECRITURE"), source, destination);
    done(mrOk);
}
