/*
 * Lets the user attach a note, stored as a task, to an accounting entry or to a batch of bank
 * statement lines, and copies it to the web base. AfficherFeuille looks up the task already tied
 * to the given code, fills the controls, then opens the window or validates at once. Valider runs
 * the caller's callback, publishes the batch in batch mode, writes the local TACHE record, sends
 * the matching SQL to the web and lastly sends the mail. taCode_ decides between changing a task
 * (non-zero) and creating one (0).
 */
#include "accounting/entries/web/F_NoteEcr.h"

#include "accounting/copieweb/U_EcrituresWeb.h"
#include "accounting/copieweb/U_EnvoiWeb.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/echanges/U_UtilsDiversMail.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/DateJour.h"

#include <QtCore/QThread>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {
const QString kSujetEcriture = QStringLiteral("Ecriture incorrecte");
const QString kSujetLot = QStringLiteral("Lignes de relevés bancaires non affectés");

// The values of an insert, closing its list. Built by joining, so that a "%1" in a text stays text.
QString valeurs(const QStringList& v) {
    // The opening parenthesis comes from the caller's "values(": the parts 7 and 0 give "7, 0)".
    // The parts must already be SQL literals, since nothing is quoted here.
    return v.join(QStringLiteral(", ")) + u')';
}

} // namespace

// Counts over the whole of TMP_ZUV without a batch filter, so the number describes whatever lines
// that table holds at the time. A query that is not active or gives no row counts as 0.
QString SujetLignesNonAffectees() {
    // An account never written is null as well as empty.
    auto q = CreerObjetRequete(
        kTemp, QStringLiteral("SELECT COUNT(*) AS NB FROM TMP_ZUV WHERE (TMP_CPT = '' OR TMP_CPT IS NULL) "
                              "AND TMP_NATM = \"O\" "));
    const int nb = q->Active() && !q->IsEmpty() ? q->FieldByName(QStringLiteral("NB"))->AsInteger() : 0;
    return QStringLiteral("%1 lignes de relevés bancaires non affectées").arg(nb);
}

// Two lookups build the text: the batch record gives the bank codes, period and journal, then
// BANQUE, limited to the current cabinet and dossier, gives a readable bank name. The name falls
// back from BQE_DOM to BQE_LIB, then to the three bank codes.
QString DescriptionLotZuvBanque(int CodeZuvBanque) {
    auto lot = CreerObjetRequete(
        kCCompta, QStringLiteral("SELECT ZUV_BQBAN, ZUV_BQGUI, ZUV_BQCPT, ZUV_JNL, ZUV_PERD, ZUV_PERF FROM "
                                 "ZUV_BANQUE WHERE (ZUV_CODE = %1)")
                      .arg(CodeZuvBanque));
    const bool trouve = lot->Active() && !lot->IsEmpty();
    // An unknown batch gives empty texts here, so the function still returns a sentence instead of
    // failing on a missing record.
    const auto valeur = [&](const char* nom) {
        return trouve ? lot->FieldByName(QLatin1String(nom))->AsString() : QString();
    };
    const QString etab = valeur("ZUV_BQBAN"), guichet = valeur("ZUV_BQGUI"), compte = valeur("ZUV_BQCPT");
    // All five values go into one arg call, which replaces the markers in a single pass, so a "%4"
    // inside a value is not taken for a marker.
    auto banque = CreerObjetRequete(
        kCCommun, QStringLiteral("SELECT BQE_DOM, BQE_LIB FROM BANQUE WHERE ((BQE_ETAB = %1) AND "
                                 "(BQE_GUICHET = %2) AND (BQE_CPT = %3) "
                                 "AND (CAB_CODE = %4) AND (DOS_CODE = %5))")
                      .arg(LitteralTexteJet(etab), LitteralTexteJet(guichet), LitteralTexteJet(compte),
                           LitteralTexteJet(CodeCabinetCourant()), LitteralTexteJet(CodeDossierCourant())));
    QString nom;
    if (banque->Active() && !banque->IsEmpty()) {
        nom = banque->FieldByName(QStringLiteral("BQE_DOM"))->AsString().trimmed();
        if (nom.isEmpty())
            nom = banque->FieldByName(QStringLiteral("BQE_LIB"))->AsString().trimmed();
    }
    if (nom.isEmpty())
        nom = QStringLiteral("%1 %2 %3").arg(etab, guichet, compte);
    return QStringLiteral("%1, relevé du %2 au %3 sur journal %4.")
        .arg(nom, valeur("ZUV_PERD"), valeur("ZUV_PERF"), valeur("ZUV_JNL"));
}

TFormNoteEcr::TFormNoteEcr(QWidget* Owner) : TFicheBDD(Owner) {
    setObjectName(QStringLiteral("FormNoteEcr"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Notes concernant l'écriture"));

    TableTACHE = new TZuvTable(this);
    TableTACHE->setObjectName(QStringLiteral("TableTACHE"));
    TableTACHE->SetDatabaseName(kDCompta);
    TableTACHE->SetTableName(QStringLiteral("TACHE"));
    // Opened by AfficherFeuille, not by the showing of the window.
    TableTACHE->setProperty("Tag", -1);

    ComboBoxSujet = new QComboBox(this);
    ComboBoxSujet->setObjectName(QStringLiteral("ComboBoxSujet"));
    ComboBoxSujet->setEditable(true);
    ComboBoxSujet->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxSujet->lineEdit()->setMaxLength(64);
    ComboBoxSujet->addItems(
        {kSujetEcriture, QStringLiteral("Ecriture à supprimer"), QStringLiteral("Numéro de compte erroné"),
         QStringLiteral("Numéro de pièce incorrect ou manquant"),
         QStringLiteral("Débit à la place de crédit"), QStringLiteral("Crédit à la place de débit"),
         QStringLiteral("Plan comptable"), kSujetLot});
    MemoNote = new QPlainTextEdit(this);
    MemoNote->setObjectName(QStringLiteral("MemoNote"));
    CheckBoxTerminee = new QCheckBox(
        QStringLiteral("Le client a indiqué qu'il avait constaté et éventuellement corrigé"), this);
    CheckBoxTerminee->setObjectName(QStringLiteral("CheckBoxTerminee"));
    CheckBoxEnvoiMail = new QCheckBox(QStringLiteral("Envoi par e-mail au client"), this);
    CheckBoxEnvoiMail->setObjectName(QStringLiteral("CheckBoxEnvoiMail"));
    // The signal clicked comes from the user, not from setChecked, so preparing the box does not
    // write the setting back.
    connect(CheckBoxEnvoiMail, &QCheckBox::clicked, this, [this] {
        std::exception_ptr etrangere;
        ExecuterTacheFenetre([this] { CheckBoxEnvoiMailClick(); }, {}, etrangere);
    });
    BitBtnOk = new QPushButton(QStringLiteral("&OK"), this);
    BitBtnOk->setObjectName(QStringLiteral("BitBtnOk"));
    BitBtnOk->setDefault(true);
    connect(BitBtnOk, &QPushButton::clicked, this, [this] { BitBtnOkClick(); });
    BitBtnAnnuler = new QPushButton(QStringLiteral("&Annuler"), this);
    BitBtnAnnuler->setObjectName(QStringLiteral("BitBtnAnnuler"));
    connect(BitBtnAnnuler, &QPushButton::clicked, this, &QDialog::reject);

    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(BitBtnOk);
    boutons->addWidget(BitBtnAnnuler);
    auto* disposition = new QVBoxLayout(this);
    disposition->addWidget(ComboBoxSujet);
    disposition->addWidget(MemoNote);
    disposition->addWidget(CheckBoxTerminee);
    disposition->addWidget(CheckBoxEnvoiMail);
    disposition->addLayout(boutons);
    resize(520, 300);
}

TFormNoteEcr::~TFormNoteEcr() = default;

// Returns true only when the user closes with OK and the validation succeeds. The window can serve
// several calls, so the codes, the callback, the stored error and the mail box are reset first.
bool TFormNoteEcr::AfficherFeuille(const QString& Titre, int Ecr_Code, int Bqe_Code,
                                   TSurValiderTache SurValiderTache, bool Afficher) {
    codeEcr_ = Ecr_Code;
    codeZuvBanque_ = Bqe_Code;
    surValiderTache_ = std::move(SurValiderTache);
    erreurValidation_ = nullptr;
    setWindowTitle(Titre);
    // A box left checked by an earlier use never sends a mail from a hidden box.
    CheckBoxEnvoiMail->setChecked(false);
    CheckBoxEnvoiMail->setVisible(false);
    if (TableTACHE->Active())
        TableTACHE->Refresh();
    else
        TableTACHE->Open();
    // FindKey is called with TA_CODE alone, so the index in use must be the primary key.
    TableTACHE->SetIndexName(QStringLiteral("PrimaryKey"));

    taCode_ = 0;
    // With both codes 0 there is nothing to look up and a new task is prepared. Otherwise a result
    // of 0 is read as no task yet for this entry or batch, so 0 cannot serve as a real TA_CODE.
    if (codeEcr_ != 0 || codeZuvBanque_ != 0)
        taCode_ = ModeLot()
                      ? LireValeurChampEntier(kDCompta, QStringLiteral("TACHE"), QStringLiteral("ZUV_CODE"),
                                              codeZuvBanque_, QStringLiteral("TA_CODE"))
                      : LireValeurChampEntier(kDCompta, QStringLiteral("TACHE"), QStringLiteral("ECR_CODE"),
                                              codeEcr_, QStringLiteral("TA_CODE"));

    if (taCode_ == 0) {
        CheckBoxTerminee->setChecked(false);
        CheckBoxTerminee->setVisible(false);
        if (!ModeLot()) {
            ComboBoxSujet->setCurrentText(kSujetEcriture);
            MemoNote->clear();
        } else {
            // A batch task is tied to the statement batch alone; this 0 is what Valider later
            // writes to ECR_CODE.
            codeEcr_ = 0;
            ComboBoxSujet->setCurrentText(kSujetLot);
            // The counted subject and the mail box are for a shown window only; without it the
            // fixed subject stays.
            if (Afficher) {
                ComboBoxSujet->setCurrentText(SujetLignesNonAffectees());
                PreparerEnvoiMail();
            }
            MemoNote->setPlainText(DescriptionLotZuvBanque(codeZuvBanque_));
        }
    } else {
        if (!TableTACHE->FindKey({taCode_}))
            throw EGestion(QStringLiteral("Tache %1 introuvable !").arg(taCode_));
        CheckBoxTerminee->setVisible(!ModeLot());
        // The stored subject in both modes: a batch validated without the window keeps it.
        ComboBoxSujet->setCurrentText(TableTACHE->FieldByName(QStringLiteral("TA_SUJET"))->AsString());
        if (!ModeLot()) {
            CheckBoxTerminee->setChecked(TableTACHE->FieldByName(QStringLiteral("TA_TERMINE"))->AsBoolean());
        } else {
            // In batch mode the hidden box stays unchecked, so validating again writes TA_TERMINE
            // as false whatever it was.
            CheckBoxTerminee->setChecked(false);
            if (Afficher) {
                ComboBoxSujet->setCurrentText(SujetLignesNonAffectees());
                PreparerEnvoiMail();
            }
        }
        MemoNote->setPlainText(TableTACHE->FieldByName(QStringLiteral("TA_NOTE"))->AsString());
    }

    // Returns false even though the task has been stored, so the caller must not read the result
    // as a failure; errors of Valider reach it directly as exceptions.
    if (!Afficher) {
        Valider();
        return false;
    }
    const int resultat = exec();
    if (erreurValidation_)
        std::rethrow_exception(std::exchange(erreurValidation_, nullptr));
    return resultat == mrOk;
}

// Called in batch mode only, when the window is shown. Without an address the box appears disabled
// and unchecked, so Valider skips the mail; with one it takes the saved setting.
void TFormNoteEcr::PreparerEnvoiMail() {
    if (!EmailDossierCourant().trimmed().isEmpty()) {
        CheckBoxEnvoiMail->setEnabled(true);
        CheckBoxEnvoiMail->setChecked(DataModuleBDDCompta()
                                          .TablePARAMETRE()
                                          ->FieldByName(QStringLiteral("PAR_MAIL_ZUV_BANQUE"))
                                          ->AsBoolean());
    } else {
        CheckBoxEnvoiMail->setChecked(false);
        CheckBoxEnvoiMail->setEnabled(false);
    }
    CheckBoxEnvoiMail->setVisible(true);
}

// Saves the choice at once, not on OK, so cancelling the note still keeps the new setting for the
// next batch.
void TFormNoteEcr::CheckBoxEnvoiMailClick() {
    TZuvTable* t = DataModuleBDDCompta().TablePARAMETRE();
    t->Edit();
    t->FieldByName(QStringLiteral("PAR_MAIL_ZUV_BANQUE"))->SetAsBoolean(CheckBoxEnvoiMail->isChecked());
    t->Post();
}

void TFormNoteEcr::BitBtnOkClick() {
    // The window closes in every case; an error reaches the caller of AfficherFeuille.
    try {
        Valider();
        done(mrOk);
    } catch (...) {
        // An exception must not pass through the event loop that called this slot, so it is stored
        // here and raised again once exec has returned.
        erreurValidation_ = std::current_exception();
        done(mrCancel);
    }
}

// The order matters because an exception stops the rest: a failing callback leaves neither web
// lines nor task, and the web copy of the task is sent only after the local Post has succeeded.
void TFormNoteEcr::Valider() {
    if (surValiderTache_)
        surValiderTache_();
    if (ModeLot())
        PublierLotWeb();

    const QString sujet = ComboBoxSujet->currentText();
    const QString note = MemoNote->toPlainText();
    TZuvTable& t = *TableTACHE;
    if (taCode_ != 0) {
        if (!t.FindKey({taCode_}))
            throw EGestion(QStringLiteral("Tache %1 introuvable !").arg(taCode_));
        t.Edit();
        t.FieldByName(QStringLiteral("TA_SUJET"))->SetAsString(sujet);
        t.FieldByName(QStringLiteral("TA_NOTE"))->SetAsString(note);
        // A checked box means the client has dealt with the remark. Yes unchecks it, so TA_TERMINE
        // goes to 0 on both sides; No keeps it at 1.
        if (CheckBoxTerminee->isChecked() &&
            _MessageDlg(
                QStringLiteral("Voulez-vous que le client soit informé à nouveau de votre remarque ?"),
                mtConfirmation, mbYesNo) == mrYes) {
            CheckBoxTerminee->setChecked(false);
            // repaint draws at once, and the short pause lets the user see the unchecked box
            // before the window closes.
            CheckBoxTerminee->repaint();
            QThread::msleep(200);
        }
        const bool termine = CheckBoxTerminee->isChecked();
        t.FieldByName(QStringLiteral("TA_TERMINE"))->SetAsBoolean(termine);
        t.Post();
        // The last arg calls apply to the final literal only, because a member call binds tighter
        // than +. Subject and note are joined outside it, so a "%1" typed by the user stays text.
        EnvoyerSurBaseWeb(
            QStringLiteral("Tâche %1").arg(taCode_),
            QStringLiteral("update tache set ta_sujet = ") + TexteWeb(sujet) +
                QStringLiteral(", ta_note = ") + TexteWeb(note) +
                QStringLiteral(", ta_termine = %1 where (ta_code = %2)").arg(termine ? 1 : 0).arg(taCode_));
    } else {
        const QDate aujourdhui = QDate::currentDate();
        AjouterEnreg(t, -1);
        t.FieldByName(QStringLiteral("TA_DATE_CREATION"))->SetAsDateTime(DateEnJour(aujourdhui));
        t.FieldByName(QStringLiteral("TA_SUJET"))->SetAsString(sujet);
        t.FieldByName(QStringLiteral("TA_NOTE"))->SetAsString(note);
        t.FieldByName(QStringLiteral("TA_TERMINE"))->SetAsBoolean(false);
        t.FieldByName(QStringLiteral("TA_AVANCEMENT"))->SetAsInteger(0);
        t.FieldByName(QStringLiteral("TA_CATEGORIE"))->SetAsString(QStringLiteral("Client"));
        t.FieldByName(QStringLiteral("ECR_CODE"))->SetAsInteger(codeEcr_);
        t.FieldByName(QStringLiteral("ZUV_CODE"))->SetAsInteger(codeZuvBanque_);
        t.Post();
        // Read back after Post because the web row must carry the same key as the local one.
        taCode_ = t.FieldByName(QStringLiteral("TA_CODE"))->AsInteger();
        EnvoyerSurBaseWeb(
            QStringLiteral("Tâche %1").arg(taCode_),
            QStringLiteral("insert into tache (ta_code, ta_date_creation, ta_sujet, ta_note, "
                           "ta_termine, ecr_code, ta_categorie, zuv_code) values(") +
                valeurs({QString::number(taCode_), FormaterDateMySQL(aujourdhui), TexteWeb(sujet),
                         TexteWeb(note), QStringLiteral("0"), QString::number(codeEcr_),
                         TexteWeb(QStringLiteral("Client")), QString::number(codeZuvBanque_)}));
    }

    // Comes last, so a mail leaves only once the note is stored locally and handed over for the
    // web. The address is read again, and an empty one skips the mail without a message.
    if (ModeLot() && CheckBoxEnvoiMail->isChecked()) {
        const QString adresse = EmailDossierCourant().trimmed();
        if (!adresse.isEmpty())
            EnvoyerMailMAPI(adresse, sujet, note, QString());
    }
}

// Replaces the web copy of the batch in two groups, the unassigned lines and then the bank details
// of the statement. Each group starts with a delete on zuv_code, so validating the same batch
// twice leaves no duplicates.
void TFormNoteEcr::PublierLotWeb() {
    auto lignes = CreerObjetRequete(
        kDCompta,
        QStringLiteral(
            "SELECT ZUV_LI_CODE, ZUV_LI_LIB, ZUV_LI_DAT, ZUV_LI_LIBCPLT, ZUV_LI_CRE, ZUV_LI_DEB, "
            "ZUV_LI_PIE, ZUV_LI_NOTE, ZUV_LI_OPE, ZUV_LI_GED FROM ZUV_BANQUE_LIGNE WHERE ZUV_CODE = %1 "
            "AND ZUV_LI_CPT = '' AND ZUV_LI_NATM = \"O\"")
            .arg(codeZuvBanque_));
    const QString operation = QStringLiteral("Relevé %1").arg(codeZuvBanque_);
    if (lignes->Active() && !lignes->IsEmpty()) {
        TEcrituresWeb web(operation);
        // The delete must be added before the inserts, or it would remove the new rows. They all
        // gather in one object and leave together with Envoyer.
        web.Ajouter(QStringLiteral("delete from zuv_banque_info where zuv_code = %1").arg(codeZuvBanque_));
        for (lignes->First(); !lignes->Eof(); lignes->Next()) {
            const TZuvQuery& l = *lignes;
            // A day number that gives no valid date is sent as the origin date below, so the
            // insert still has a value there.
            const QDate date = JourEnDate(l.FieldByName(QStringLiteral("ZUV_LI_DAT"))->AsFloat());
            // The values follow the order of this column list, not that of the SELECT: ZUV_LI_CODE
            // is read first but goes fifth. A new column must take the same place in the list and
            // in the values.
            web.Ajouter(
                QStringLiteral("insert into zuv_banque_info (zuv_lib, zuv_libcplt, zuv_date, zuv_piece, "
                               "zuv_li_code, zuv_code, zuv_cre, zuv_deb, zuv_note, zuv_li_ope, zuv_li_ged) "
                               "values(") +
                valeurs({TexteWeb(l.FieldByName(QStringLiteral("ZUV_LI_LIB"))->AsString()),
                         TexteWeb(l.FieldByName(QStringLiteral("ZUV_LI_LIBCPLT"))->AsString()),
                         FormaterDateMySQL(date.isValid() ? date : DateOrigineJours()),
                         TexteWeb(l.FieldByName(QStringLiteral("ZUV_LI_PIE"))->AsString()),
                         QString::number(l.FieldByName(QStringLiteral("ZUV_LI_CODE"))->AsInteger()),
                         QString::number(codeZuvBanque_),
                         MontantEnTexteSQL(l.FieldByName(QStringLiteral("ZUV_LI_CRE"))->AsCurrency()),
                         MontantEnTexteSQL(l.FieldByName(QStringLiteral("ZUV_LI_DEB"))->AsCurrency()),
                         TexteWeb(l.FieldByName(QStringLiteral("ZUV_LI_NOTE"))->AsString()),
                         TexteWeb(l.FieldByName(QStringLiteral("ZUV_LI_OPE"))->AsString()),
                         TexteWeb(l.FieldByName(QStringLiteral("ZUV_LI_GED"))->AsString())}));
        }
        web.Envoyer();
    }

    auto banque = CreerObjetRequete(
        kCCompta, QStringLiteral("SELECT ZUV_CODE, ZUV_BQBAN, ZUV_BQGUI , ZUV_IBAN, ZUV_SWIFT, ZUV_BQCPT, "
                                 "ZUV_BQRIB FROM ZUV_BANQUE WHERE ZUV_CODE = %1 ")
                      .arg(codeZuvBanque_));
    // Exactly one record is required, so an unknown batch sends neither the delete nor the insert.
    if (banque->Active() && banque->RecordCount() == 1) {
        const TZuvQuery& b = *banque;
        TEcrituresWeb web(operation);
        web.Ajouter(QStringLiteral("delete from zuv_banque_releve where zuv_code = %1").arg(codeZuvBanque_));
        web.Ajouter(
            QStringLiteral("insert into zuv_banque_releve (zuv_code, bqr_etab, bqr_guichet, bqr_iban, "
                           "bqr_swift, bqr_cpt, bqr_rib ) values(") +
            valeurs({QString::number(b.FieldByName(QStringLiteral("ZUV_CODE"))->AsInteger()),
                     TexteWeb(b.FieldByName(QStringLiteral("ZUV_BQBAN"))->AsString()),
                     TexteWeb(b.FieldByName(QStringLiteral("ZUV_BQGUI"))->AsString()),
                     TexteWeb(b.FieldByName(QStringLiteral("ZUV_IBAN"))->AsString()),
                     TexteWeb(b.FieldByName(QStringLiteral("ZUV_SWIFT"))->AsString()),
                     TexteWeb(b.FieldByName(QStringLiteral("ZUV_BQCPT"))->AsString()),
                     TexteWeb(b.FieldByName(QStringLiteral("ZUV_BQRIB"))->AsString())}));
        web.Envoyer();
    }
}
