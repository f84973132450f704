// The print-choice dialog ("Génération de document") that the preview shows before producing a
// document: the document's name and any combination of outputs (printer, filing in the GED,
// e-mail, PDF file, sealing of the generated files). It validates the combination and gives it
// as a set of choices; it produces nothing itself. The check boxes and the PDF folder are
// remembered in the registry under the key the edition gives (CheminEtats), except while a UI
// macro script runs.
//
// The set's byte form keeps one bit per choice (1 << ordinal): filing in the GED gives 0x80,
// with 0x10 (automatic) or 0x20 (manual).
#pragma once
#include "foundation/macros/U_FicheMacro.h"
#include "foundation/texte/U_UtilsDiversTexte.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPrintDialog;
class QPrinter;
class QPushButton;
class QRadioButton;
class TRegistre;

class TFormChoixImpression : public TFicheMacro {
    Q_OBJECT
public:
    explicit TFormChoixImpression(QWidget* Owner = nullptr);
    ~TFormChoixImpression() override;

    // The choices of the last showing: only cuiAucun for nothing (cancelled, or not yet chosen).
    TEnsembleChoixUtilImpression ChoixUtilImpression() const { return FChoixUtilImpression; }
    QString NomDocument() const;
    void SetNomDocument(const QString& Nom);
    // Recipient address shown beside the e-mail choice.
    void SetEmailDossier(const QString& Adresse);
    // The sealing box.
    bool Certifier() const;
    // Registry key of the remembered choices (empty: nothing is read at showing, and the choices
    // go to the settings component's default key).
    void SetCheminEtats(const QString& Cle) { FCheminEtats = Cle; }
    QString CheminEtats() const { return FCheminEtats; }
    QString CheminNomDuPDF() const;
    bool OuvrirPDF() const;
    // The print dialog ("Configuration"): the form's own unless another was given (the caller
    // keeps that one; null gives the form's own back).
    QPrintDialog* PrintDialog() const;
    void SetPrintDialog(QPrintDialog* Dialogue) { printDialogExterne_ = Dialogue; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void afficher();
    void lireRegistre();
    void remplirImprimantes();
    void appliquerReglePDF();
    void nomDocumentChange(const QString& Texte);
    void cheminPDFChange(const QString& Texte);
    void imprimanteChoisie(int Index);
    void configurer();
    void parcourir();
    bool valider();
    void generer();
    void annuler();
    void enregistrerRegistre();

    TEnsembleChoixUtilImpression FChoixUtilImpression = EnsembleChoix(cuiAucun);
    QString FCheminEtats;
    std::unique_ptr<QPrinter> imprimante_;
    QPrintDialog* FPrintDialog = nullptr;
    QPrintDialog* printDialogExterne_ = nullptr;
    TRegistre* Registre = nullptr;

    QLineEdit* EditNomDoc = nullptr;
    QCheckBox* CheckBoxImprimer = nullptr;
    QComboBox* ComboBoxListPrinters = nullptr;
    QPushButton* XPBitBtnImprimantes = nullptr;
    QLabel* ContexteImprimante = nullptr;
    QCheckBox* CheckBoxGed = nullptr;
    QRadioButton* RadioButtonGedAuto = nullptr;
    QRadioButton* RadioButtonGedManuel = nullptr;
    QCheckBox* CheckBoxMail = nullptr;
    QLabel* LabelMail = nullptr;
    QCheckBox* CheckBoxPdf = nullptr;
    QGroupBox* GroupBoxPDF = nullptr;
    QLineEdit* EditCheminNomPDF = nullptr;
    QPushButton* XPBitBtnCheminPDF = nullptr;
    QCheckBox* CheckBoxOuvrirPDF = nullptr;
    QCheckBox* CheckBoxCertifier = nullptr;
    QPushButton* XPBitBtnGenerer = nullptr;
    QPushButton* XPBitBtnAnnuler = nullptr;
    QFileDialog* SaveDialog = nullptr;
};
