// The note window: a remark of the collaborator for the firm's client, kept as a task (TACHE) of
// the dossier's base and of its web copy, where the client reads it. The task belongs to a web
// entry (entry mode) or to a batch of bank-statement lines (batch mode, when a batch code is
// given). In batch mode the validation also publishes again on the web the batch's unassigned
// lines and bank details, and can send the remark to the dossier's e-mail address.
#pragma once
#include "data/fenetres/U_FicheBDD.h"

#include <QtCore/QString>
#include <exception>
#include <functional>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class TZuvTable;

// Called first when the user validates a note.
using TSurValiderTache = std::function<void()>;

class TFormNoteEcr : public TFicheBDD {
    Q_OBJECT
public:
    explicit TFormNoteEcr(QWidget* Owner = nullptr);
    ~TFormNoteEcr() override;

    // Prepares the window for the entry Ecr_Code or the batch Bqe_Code (batch mode when it is not
    // 0; both 0: a task of nothing). With Afficher, shows it modally and returns true when it was
    // closed by "&OK"; without, validates at once and returns false. An existing task whose row is
    // missing raises EGestion; an error of the validation (a web statement, after the local row
    // was posted) is raised to the caller once the window has closed.
    bool AfficherFeuille(const QString& Titre, int Ecr_Code, int Bqe_Code, TSurValiderTache SurValiderTache,
                         bool Afficher);

    int CodeEcr() const { return codeEcr_; }
    int CodeZuvBanque() const { return codeZuvBanque_; }
    // The task shown; 0 before a new one is written, its code afterwards.
    int TaCode() const { return taCode_; }
    bool ModeLot() const { return codeZuvBanque_ != 0; }

    // Validation: the caller's callback, the batch's web publication, the task on both bases and,
    // in batch mode, the mail.
    void BitBtnOkClick();
    // Keeps the e-mail box's state in the dossier parameter PAR_MAIL_ZUV_BANQUE.
    void CheckBoxEnvoiMailClick();

    TZuvTable* TableTACHE;
    QComboBox* ComboBoxSujet;
    QPlainTextEdit* MemoNote;
    QCheckBox* CheckBoxTerminee;
    QCheckBox* CheckBoxEnvoiMail;
    QPushButton* BitBtnOk;
    QPushButton* BitBtnAnnuler;

private:
    void PreparerEnvoiMail();
    void Valider();
    void PublierLotWeb();

    int codeEcr_ = 0;
    int codeZuvBanque_ = 0;
    int taCode_ = 0;
    TSurValiderTache surValiderTache_;
    std::exception_ptr erreurValidation_;
};

// "%d lignes de relevés bancaires non affectées" with the unassigned lines of TMP_ZUV (DB_TEMP); 0
// lines when the table cannot be read.
QString SujetLignesNonAffectees();
// "<bank>, relevé du <start> au <end> sur journal <journal>." for the batch of "DB_C_COMPTA"; the
// bank is named by its domiciliation or label in the dossier's BANQUE row, else by its codes.
QString DescriptionLotZuvBanque(int CodeZuvBanque);
