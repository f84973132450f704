// Base form of the editions: a database window whose report gets the standard page header (firm
// name, dossier name, date and page frames laid out to fit), the edition date hidden when the
// dossier's parameters say so, amounts shrunk to fit their label (GestionMilliard), the document
// name from the function code's filing-plan mask, and the preview's GED filing, e-mail and
// print-choice settings.
//
// A descendant builds its report (QuickRep, owned by the descendant) in its constructor, sets
// FctCode, then calls TerminerCreation(), which lays the header out and installs the date and
// amount handlers on the controls it finds. The preview, GED and mail handlers are installed by
// the constructor.
#pragma once
#include "data/fenetres/U_FicheBDD.h"
#include "editions/impression/U_MasqueDocument.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>
#include <vector>

class QCheckBox;
class QGroupBox;
class QRadioButton;
class QWidget;
class TQRCustomLabel;
class TQRCustomBand;
class TQRPrintable;
class TQRShape;

// A label shrunk by the amount handler, with its design font size.
struct TComposantMilliard {
    int TaillePoliceOrigine = 0;
    TQRCustomLabel* Composant = nullptr;
};

class TFicheBDDEdition : public TFicheBDD {
    Q_OBJECT
public:
    explicit TFicheBDDEdition(QWidget* Owner = nullptr);
    ~TFicheBDDEdition() override;

    TMasqueDocument& MasqueDocument() { return *FMasqueDocument; }
    QString FctCode() const { return FFctCode; }
    void SetFctCode(const QString& Code) { FFctCode = Code; }
    bool EnteteAuto() const { return FEnteteAuto; }
    void SetEnteteAuto(bool Valeur) { FEnteteAuto = Valeur; }
    // Shrinks the amounts too wide for their label, never below 6 points.
    bool GestionMilliard() const { return FGestionMilliard; }
    void SetGestionMilliard(bool Valeur) { FGestionMilliard = Valeur; }
    const std::vector<TComposantMilliard>& ComposantsMilliard() const { return TabComposantsMilliard; }
    // Identifier the GED gave the last filing of the edition (0: none yet).
    int IdentifiantGedEdition = 0;

    // Adapts the print-choice dialog's GED controls to the collaborator's right "TGED", the GED
    // program and the client-access mode; Image (the dialog's GED picture, may be null) is left
    // as it is.
    static void ActiverBoutonsGed(const QString& CodeFonction, QCheckBox* CheckBoxGed,
                                  QRadioButton* RadioButtonGedAuto, QRadioButton* RadioButtonGedManuel,
                                  QGroupBox* GroupBoxCertifier, QWidget* Image);
    // Sends one e-mail with at most one attachment: through the product line's mail program when
    // it is installed and the default mail client, else through the system's mail client.
    static bool EnvoyerMail(const QString& Destinataire, const QString& Sujet, const QString& Corps,
                            const QString& Fichier);

    // The handlers installed on the database window, callable directly.
    void PrevisualiserEdition(TFormPrevisuGen* Previsu);
    void ClasserDansGED(TFormPrevisuGen* Sender, const QString& Fichier, TEnsembleChoixUtilImpression Choix,
                        bool FichierCertifie);
    void EnvoyerParMail(TFormPrevisuGen* Sender, const QString& EMail, const QString& Fichier);

protected:
    // Ends the creation once the descendant's report is built: the header layout (with
    // EnteteAuto), then the date handling.
    void TerminerCreation();
    // The header layout alone (nothing without a report).
    void MettreEnPageEntete();

private:
    void gererDates();
    void installerGestionMontants();
    void ajusterMontant(TQRCustomLabel& Label);
    void restaurerMontants();
    // Lays a name label out in its frame (wrapping and growing the frame when the text needs it).
    void placerLibelle(TQRCustomLabel* Label, TQRShape* Cadre, const QString& Texte);

    std::unique_ptr<TMasqueDocument> FMasqueDocument;
    QString FFctCode;
    bool FEnteteAuto = true;
    bool FGestionMilliard = false;
    std::vector<TComposantMilliard> TabComposantsMilliard;
};
