// Add-document window: deposits the PDF files the user chooses into the firm's web basket, with a
// document type and a comment, one file after the other in a wait window; the first failure stops
// the deposit. Opened modally by the basket viewer in client-access mode.
#pragma once
#include "foundation/macros/U_FicheMacro.h"

#include <QtCore/QStringList>
#include <memory>

class QComboBox;
class QFileDialog;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TAttente;
class TWebServicePaniere;

// "<n> document", with an "s" when n is more than one.
QString TexteNombreDocuments(int Nombre);

class TFormAjouterDocVarlo : public TFicheMacro {
    Q_OBJECT
public:
    explicit TFormAjouterDocVarlo(QWidget* Owner = nullptr);
    ~TFormAjouterDocVarlo() override;

    // The files chosen in the dialog.
    const QStringList& Fichiers() const { return fichiers_; }
    // "...": the file dialog; the count follows when it is confirmed.
    void ChoisirDocuments();
    // "&Valider ": the deposit of the files chosen, then the window closes.
    void Valider();
    void MAJNombreDocuments();

    QPushButton* XPBitBtnChoixDocument;
    QFileDialog* OpenDialogDocument;
    QLabel* LabelNombreDocuments;
    QComboBox* ComboBoxType;
    QPlainTextEdit* MemoCommentaire;
    QPushButton* BitBtnValider;
    TAttente* Attente;
    std::unique_ptr<TWebServicePaniere> WebServiceVarlo;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
    void Deposer();

    QStringList fichiers_;
};
