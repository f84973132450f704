// The account window's sub-dialogs (other net-of-tax accounts, stock assignment, groupings) and
// its pickers, each writing the code chosen into its column.
#include "accounting/accounts/F_ModifCompte.h"

#include "accounting/accounts/F_AffectationCompteStock.h"
#include "accounting/accounts/F_AutreCompteHT.h"
#include "accounting/accounts/F_GestionRegroupementPC.h"
#include "accounting/accounts/U_EditCompte.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/noyau/U_CreerFiches.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/theme/mdBUTTONS.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace {

// The entry-mask picker window created on first use and kept for the process.
TFormChoixEnreg* g_FormMasques = nullptr;
// The groupings window shared by the account windows.
TFormGestionRegroupementPC* g_FormRegroupement = nullptr;

} // namespace

// ---- Sub-dialogs

void TFormModifCompte::AutresComptesHT() {
    // The sub-window opens only once the pending entry has been accepted; a refusal leaves the
    // flags and the cached table as they were.
    if (!validerAvantDeplacement())
        return;
    {
        // The block destroys the window before the refresh below. Number and label come from the
        // record's columns, not from the edits, and CptHtAuto goes in and is read back however the
        // window was closed.
        TFormAutreCompteHT f(this);
        f.AfficherFeuille(valeur(QStringLiteral("CPT_CODE")), valeur(QStringLiteral("CPT_LIB")), CptHtAuto);
        CptHtAuto = f.CptHtAuto();
    }
    // Dropped before the button is refreshed, so that the old content can no longer be read;
    // NbAutresComptesHT() loads the table again on the next need.
    nbHT_.reset();
    rafraichirBoutonMultiHT();
    FaireMajCptHtAuto = true;
}

void TFormModifCompte::AffectationStock() {
    // Gets the number as shown in the edit, which may not be in the record yet. Nothing is read
    // back afterwards.
    TFormAffectationCompteStock f(this);
    f.AfficherFeuille(Numero());
}

void TFormModifCompte::GestionRegroupements() {
    gererRegroupements(QString());
}

void TFormModifCompte::gererRegroupements(const QString& CodeAjout) {
    FabriqueFiches().CreerFiche<TFormGestionRegroupementPC>(g_FormRegroupement);
    // Set on each call, even to an empty code: the window is shared and would otherwise still hold
    // the code of an earlier call.
    g_FormRegroupement->SetCodeAjout(CodeAjout);
    // The result is not tested, since groupings may have been changed whichever way the window was
    // closed.
    g_FormRegroupement->exec();
    // The groupings as the window left them: the label and the next check see a created code.
    TableREGROUPEMENT->Close();
    Ouvert(TableREGROUPEMENT);
    rafraichirRegroupement();
}

// ---- Pickers

bool TFormModifCompte::choisir(TMemDataSet* Source, const QString& NomChamp, bool Majuscule,
                               bool PremierEnreg) {
    // One ChoixEnreg serves several pickers, so each property is set again here; one left out
    // would keep the previous picker's value. After a true answer the chosen record is the current
    // one of Source, which is where the callers read their code.
    ChoixEnreg->DataSource = Source;
    ChoixEnreg->NomChamp = NomChamp;
    ChoixEnreg->Titre = QStringLiteral("Sélection");
    ChoixEnreg->Majuscule = Majuscule ? ecUpperCase : ecNormal;
    ChoixEnreg->PremierEnreg = PremierEnreg;
    return ChoixEnreg->Executer();
}

bool TFormModifCompte::ChoisirCollectif() {
    TZuvDataSet* t = Ouvert(TableCollectif);
    t->SetFiltered(true);
    if (!choisir(t, QStringLiteral("N° de collectif"), true, true))
        return false;
    // Without an account number the choice is not written, yet the answer stays true: it says that
    // a record was picked, not that the column changed.
    if (!Numero().isEmpty())
        ecrire(QStringLiteral("CPT_CPT_COL"), t->FieldByName(QStringLiteral("CPT_CODE"))->AsString());
    return true;
}

bool TFormModifCompte::ChoisirCleRepartition() {
    TZuvDataSet* t = Ouvert(TableCLE_REPARTITION);
    if (!choisir(t, QStringLiteral("Code clé de répartition"), true, true))
        return false;
    ecrire(QStringLiteral("CR_CODE"), t->FieldByName(QStringLiteral("CR_CODE"))->AsString());
    return true;
}

bool TFormModifCompte::ChoisirBudget() {
    TZuvDataSet* t = Ouvert(TableBUDGET_SECTION);
    if (!choisir(t, QStringLiteral("N° de collectif"), true, true))
        return false;
    ecrire(QStringLiteral("BS_CODE"), t->FieldByName(QStringLiteral("BS_CODE"))->AsString());
    return true;
}

bool TFormModifCompte::ChoisirPlanEcheancier() {
    TZuvDataSet* t = Ouvert(TablePLAN_ECHEANCIER);
    if (!choisir(t, QStringLiteral("Code"), true, true))
        return false;
    // Column and label change under the same test, so the label shown always belongs to the code
    // just written.
    if (!Numero().isEmpty()) {
        ecrire(QStringLiteral("CPT_PEC_CODE"), t->FieldByName(QStringLiteral("PEC_CODE"))->AsString());
        LabelPlanEcheancier->setText(t->FieldByName(QStringLiteral("PEC_LIB"))->AsString());
    }
    return true;
}

bool TFormModifCompte::ChoisirDevise() {
    TZuvDataSet* t = Ouvert(TablePARITES);
    if (!choisir(t, QStringLiteral("Code"), true, true))
        return false;
    if (!Numero().isEmpty())
        ecrire(QStringLiteral("CPT_MON"), t->FieldByName(QStringLiteral("PARITES_CODE"))->AsString());
    return true;
}

bool TFormModifCompte::ChoisirRegroupement() {
    TZuvDataSet* t = Ouvert(TableREGROUPEMENT);
    // No field name and no upper-casing here, unlike the other calls of choisir.
    if (!choisir(t, QString(), false, true))
        return false;
    ecrire(QStringLiteral("CPT_REGROUP_EC"), t->FieldByName(QStringLiteral("REG_CODE"))->AsString());
    rafraichirRegroupement();
    return true;
}

bool TFormModifCompte::ChoisirCodeTVA() {
    // Closed first so that the query runs again at each call; Ouvert alone is meant for a first
    // opening.
    if (QueryTVA->Active())
        QueryTVA->Close();
    TZuvDataSet* q = Ouvert(QueryTVA);
    // The code already typed positions the list, hence the false for PremierEnreg below. The
    // result of Locate is ignored: an unknown code does not prevent choosing another.
    const QString tape = EditCodeTVA->text().trimmed();
    if (!tape.isEmpty())
        q->Locate(QStringLiteral("TVA_CODE"), tape);
    if (!choisir(q, QStringLiteral("Code de TVA"), true, false))
        return false;
    const QString code = q->FieldByName(QStringLiteral("TVA_CODE"))->AsString();
    EditCodeTVA->setText(code);
    ecrire(QStringLiteral("TVA_CODE"), code);
    return true;
}

bool TFormModifCompte::ChoisirCompteHT() {
    TZuvDataSet* t = Ouvert(TableCOMPTE_HT);
    // The filter is switched on only when it has a text; the table stays open between calls, so
    // the state is set each time.
    t->SetFiltered(!t->Filter().isEmpty());
    const QString tape = EditCompteHT->text().trimmed();
    if (!tape.isEmpty())
        t->Locate(QStringLiteral("CPT_CODE"), tape);
    if (!choisir(t, QStringLiteral("Numéro de compte"), true, false))
        return false;
    // Only the edit is filled; unlike ChoisirCodeTVA, no column is written here.
    EditCompteHT->setText(t->FieldByName(QStringLiteral("CPT_CODE"))->AsString());
    return true;
}

bool TFormModifCompte::ChoisirMasque() {
    const QString code = valeur(QStringLiteral("CPT_ECR_TYPE"));
    TZuvDataSet* t = Ouvert(TableEcritureType);
    t->SetFiltered(true);
    // A mask code held by the account but absent from the filtered table stops the command before
    // a window opens. An account without a mask skips the search.
    if (!code.isEmpty() && !t->Locate(QStringLiteral("ET_CODE"), code))
        throw EGestion(QStringLiteral("Compte \"%1\" non trouvé !").arg(code));
    if (Ouvert(TableTVA)->IsEmpty()) {
        _MessageDlg(QStringLiteral("Il n'existe aucun code de TVA de paramétré sur le dossier !"), mtWarning,
                    mbOK);
        return false;
    }
    // The caller's window comes first; failing that, the one kept for the process is used. As a
    // QPointer, the member reads null once the caller's window is destroyed.
    TFormChoixEnreg* f = FicheModifMasques;
    if (!f) {
        FabriqueFiches().CreerFiche<TFormChoixEnreg>(g_FormMasques);
        f = g_FormMasques;
        // This line runs at each opening of the kept window; without UniqueConnection, the second
        // opening would make one double-click press OK twice.
        connect(f->DBGrid, &QAbstractItemView::doubleClicked, f->BitBtnOK, &QPushButton::click,
                Qt::UniqueConnection);
    }
    f->setWindowTitle(QStringLiteral("Choix du masque de saisie"));
    f->BitBtnAnnuler->setText(QStringLiteral("A&nnuler"));
    f->BitBtnOK->setVisible(true);
    f->SetDataSetSource(t);
    const bool choisi = f->exec() == QDialog::Accepted;
    f->SetDataSetSource(nullptr); // the kept window outlives this one's table
    if (!choisi)
        return false;
    // Read from the table itself, which keeps its current record after being detached from the
    // window.
    ecrire(QStringLiteral("CPT_ECR_TYPE"), t->FieldByName(QStringLiteral("ET_CODE"))->AsString());
    EditMasque->setText(t->FieldByName(QStringLiteral("ET_LIB"))->AsString());
    XPBitBtnAucunMasque->setEnabled(!EditMasque->text().isEmpty());
    return true;
}

void TFormModifCompte::AucunCollectif() {
    ecrire(QStringLiteral("CPT_CPT_COL"), QString());
}
void TFormModifCompte::AucuneCle() {
    ecrire(QStringLiteral("CR_CODE"), QString());
}
void TFormModifCompte::AucunBudget() {
    ecrire(QStringLiteral("BS_CODE"), QString());
}
void TFormModifCompte::AucunPlanEcheancier() {
    // Same condition as in ChoisirPlanEcheancier: without a number, neither the column nor the
    // label is touched.
    if (Numero().isEmpty())
        return;
    ecrire(QStringLiteral("CPT_PEC_CODE"), QString());
    LabelPlanEcheancier->clear();
}
void TFormModifCompte::AucuneDevise() {
    ecrire(QStringLiteral("CPT_MON"), QString());
}
void TFormModifCompte::AucunMasque() {
    // Column, text and button go together, undoing the three changes made at the end of
    // ChoisirMasque.
    ecrire(QStringLiteral("CPT_ECR_TYPE"), QString());
    EditMasque->clear();
    XPBitBtnAucunMasque->setEnabled(false);
}
