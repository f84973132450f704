/*
 * Asks the user where a document should go (printer, GED, e-mail, PDF) and keeps the answer as a
 * set of flags in FChoixUtilImpression; producing the document is left to the caller. Each real
 * opening resets the boxes, recalls the last choices from the registry and lists the printers.
 * Générer runs valider, which checks the selection, builds the flags and stores the choices before
 * the window closes with mrOk; a refusal keeps it open. The document name and the PDF path update
 * each other, with signals blocked to stop the echo. In macro mode the registry and the PDF path
 * checks are left out.
 */
#include "editions/impression/F_ChoixImpression.h"

#include "foundation/fichiers/U_Registre.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/macros/U_TestImpression.h"
#include "foundation/noyau/U_Test.h"
#include "ged/U_SignVantor.h"
#include "platform/Chemins.h"
#include "platform/rendu/Impression.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QShowEvent>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>
#include <exception>

namespace {
// Shown as the sole row of the printer list when there is no printer; the list is then disabled,
// so the row cannot be taken for a printer.
const QString AucuneImprimante = QStringLiteral("Aucune imprimante disponible");

// Both separators count, whichever comes last. The result is -1 without one, which the callers
// turn into 0 by adding 1: the folder is then empty and the name is the whole text.
qsizetype dernierSeparateur(const QString& Chemin) {
    return std::max(Chemin.lastIndexOf(QLatin1Char('/')), Chemin.lastIndexOf(QLatin1Char('\\')));
}
// The folder part of a path with its separator; empty without one.
QString partieDossier(const QString& Chemin) {
    return Chemin.left(dernierSeparateur(Chemin) + 1);
}
// The file-name part of a path.
QString partieNom(const QString& Chemin) {
    return Chemin.mid(dernierSeparateur(Chemin) + 1);
}
// The folder part without its trailing separator (a root keeps it).
QString dossierSansSeparateur(const QString& Chemin) {
    // "/tmp/a.pdf" gives "/tmp", "/a.pdf" gives "/" and "a.pdf" gives an empty text, which valider
    // reads as a missing folder.
    QString d = partieDossier(Chemin);
    if (d.size() > 1)
        d.chop(1);
    return d;
}
// The name without its extension.
QString sansExtension(const QString& Nom) {
    // Cuts at the last dot: "bilan.v2.pdf" gives "bilan.v2", and a name that is only ".pdf" gives
    // an empty text.
    const qsizetype point = Nom.lastIndexOf(QLatin1Char('.'));
    return point < 0 ? Nom : Nom.left(point);
}

// The parent owns the widget and frees it. The object name makes it findable by name, so renaming
// one can break code that looks it up that way.
template <class T> T* creer(QWidget* parent, const char* nom) {
    T* w = new T(parent);
    w->setObjectName(QString::fromLatin1(nom));
    return w;
}
// Variant for widgets whose constructor takes their caption before the parent.
template <class T> T* creer(QWidget* parent, const char* nom, const QString& texte) {
    T* w = new T(texte, parent);
    w->setObjectName(QString::fromLatin1(nom));
    return w;
}
} // namespace

// Builds the window from top to bottom, then connects the signals last, so that setting initial
// states during construction triggers no handler. Choices and printers are filled in later, by
// afficher.
TFormChoixImpression::TFormChoixImpression(QWidget* Owner) : TFicheMacro(Owner) {
    setObjectName(QStringLiteral("FormChoixImpression"));
    setWindowTitle(QStringLiteral("Génération de document"));
    auto* principal = new QVBoxLayout(this);

    auto* panelFichier = creer<QWidget>(this, "PanelFichier");
    auto* lFichier = new QHBoxLayout(panelFichier);
    lFichier->addWidget(new QLabel(QStringLiteral("Nom du document"), panelFichier));
    EditNomDoc = creer<QLineEdit>(panelFichier, "EditNomDoc");
    lFichier->addWidget(EditNomDoc, 1);
    principal->addWidget(panelFichier);

    auto* panelImprimer = creer<QWidget>(this, "PanelImprimer");
    auto* lImprimer = new QHBoxLayout(panelImprimer);
    CheckBoxImprimer = creer<QCheckBox>(panelImprimer, "CheckBoxImprimer", QStringLiteral("Imprimer"));
    ComboBoxListPrinters = creer<QComboBox>(panelImprimer, "ComboBoxListPrinters");
    XPBitBtnImprimantes =
        creer<QPushButton>(panelImprimer, "XPBitBtnImprimantes", QStringLiteral("Configuration"));
    ContexteImprimante = creer<QLabel>(panelImprimer, "ContexteImprimante", QStringLiteral("(i)"));
    ContexteImprimante->setToolTip(QStringLiteral("L'impression n'est pas disponible car aucune imprimante "
                                                  "n'a été détectée. Veuillez résoudre ce problème "
                                                  "afin d'avoir accès à l'impression de vos documents."));
    lImprimer->addWidget(CheckBoxImprimer);
    lImprimer->addWidget(ComboBoxListPrinters, 1);
    lImprimer->addWidget(XPBitBtnImprimantes);
    lImprimer->addWidget(ContexteImprimante);
    principal->addWidget(panelImprimer);

    CheckBoxGed = creer<QCheckBox>(this, "CheckBoxGed", QStringLiteral("Classer le document dans la GED"));
    RadioButtonGedAuto = creer<QRadioButton>(this, "RadioButtonGedAuto", QStringLiteral("Automatique"));
    RadioButtonGedManuel = creer<QRadioButton>(this, "RadioButtonGedManuel", QStringLiteral("Manuel"));
    // The two radio buttons exclude each other because they have the same parent widget. Moving
    // one into another container would let both be checked.
    RadioButtonGedAuto->setChecked(true);
    auto* lGed = new QHBoxLayout();
    lGed->addWidget(CheckBoxGed);
    lGed->addWidget(RadioButtonGedAuto);
    lGed->addWidget(RadioButtonGedManuel);
    principal->addLayout(lGed);

    CheckBoxMail = creer<QCheckBox>(this, "CheckBoxMail", QStringLiteral("Envoyer par e-mail"));
    LabelMail = creer<QLabel>(this, "LabelMail");
    auto* lMail = new QHBoxLayout();
    lMail->addWidget(CheckBoxMail);
    lMail->addWidget(LabelMail, 1);
    principal->addLayout(lMail);

    CheckBoxPdf = creer<QCheckBox>(this, "CheckBoxPdf", QStringLiteral("Enregistrer au format PDF"));
    principal->addWidget(CheckBoxPdf);
    GroupBoxPDF = creer<QGroupBox>(this, "GroupBoxPDF");
    auto* lPdf = new QVBoxLayout(GroupBoxPDF);
    lPdf->addWidget(new QLabel(QStringLiteral("Sélectionner les nom et chemin d'enregistrement du fichier"),
                               GroupBoxPDF));
    EditCheminNomPDF = creer<QLineEdit>(GroupBoxPDF, "EditCheminNomPDF");
    XPBitBtnCheminPDF = creer<QPushButton>(GroupBoxPDF, "XPBitBtnCheminPDF", QStringLiteral("..."));
    auto* lChemin = new QHBoxLayout();
    lChemin->addWidget(EditCheminNomPDF, 1);
    lChemin->addWidget(XPBitBtnCheminPDF);
    lPdf->addLayout(lChemin);
    CheckBoxOuvrirPDF = creer<QCheckBox>(GroupBoxPDF, "CheckBoxOuvrirPDF",
                                         QStringLiteral("Ouvrir le fichier après génération"));
    lPdf->addWidget(CheckBoxOuvrirPDF);
    principal->addWidget(GroupBoxPDF);

    auto* groupeCertifier = creer<QGroupBox>(this, "GroupBoxCertifier");
    auto* lCertifier = new QVBoxLayout(groupeCertifier);
    CheckBoxCertifier =
        creer<QCheckBox>(groupeCertifier, "CheckBoxCertifier", QStringLiteral("Sceller les documents"));
    lCertifier->addWidget(CheckBoxCertifier);
    principal->addWidget(groupeCertifier);

    XPBitBtnGenerer = creer<QPushButton>(this, "XPBitBtnGenerer", QStringLiteral("Générer"));
    XPBitBtnAnnuler = creer<QPushButton>(this, "XPBitBtnAnnuler", QStringLiteral("&Annuler"));
    XPBitBtnGenerer->setDefault(true);
    auto* lBoutons = new QHBoxLayout();
    lBoutons->addStretch(1);
    lBoutons->addWidget(XPBitBtnGenerer);
    lBoutons->addWidget(XPBitBtnAnnuler);
    principal->addLayout(lBoutons);

    SaveDialog = new QFileDialog(this);
    SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
    SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    // Added by the file dialog when the user types a name without an extension.
    SaveDialog->setDefaultSuffix(QStringLiteral("pdf"));
    SaveDialog->setNameFilter(QStringLiteral("Fichiers pdf (*.pdf)"));
    Registre = new TRegistre(this);
    Registre->setObjectName(QStringLiteral("Registre"));

    // The print dialog works on a printer of its own: its choice goes to the current printer
    // object once accepted.
    imprimante_ = std::make_unique<QPrinter>();
    FPrintDialog = new QPrintDialog(imprimante_.get(), this);
    FPrintDialog->setObjectName(QStringLiteral("PrintDialog"));
    if (!ImprimanteCourante().Printers().isEmpty()) {
        imprimante_->setCollateCopies(true);
        imprimante_->setCopyCount(1);
    }
    ContexteImprimante->hide();

    // toggled also fires when the code changes the box, so the PDF fields follow the registry
    // values as well as the user's clicks.
    connect(CheckBoxPdf, &QCheckBox::toggled, this, [this] { appliquerReglePDF(); });
    connect(CheckBoxOuvrirPDF, &QCheckBox::clicked, this, [this] { appliquerReglePDF(); });
    // textChanged fires on setText too, not just on typing: each of these two handlers must
    // therefore block the other field while writing to it.
    connect(EditNomDoc, &QLineEdit::textChanged, this, [this](const QString& t) { nomDocumentChange(t); });
    connect(EditCheminNomPDF, &QLineEdit::textChanged, this,
            [this](const QString& t) { cheminPDFChange(t); });
    // activated comes from user choices alone, so filling the list or setting its current row does
    // not switch the printer.
    connect(ComboBoxListPrinters, &QComboBox::activated, this, [this](int i) { imprimanteChoisie(i); });
    connect(XPBitBtnImprimantes, &QPushButton::clicked, this, [this] { configurer(); });
    connect(XPBitBtnCheminPDF, &QPushButton::clicked, this, [this] { parcourir(); });
    connect(XPBitBtnGenerer, &QPushButton::clicked, this, [this] { generer(); });
    connect(XPBitBtnAnnuler, &QPushButton::clicked, this, [this] { annuler(); });
}

// Defined here, where QPrinter is a complete type, as deleting it through the unique_ptr requires.
TFormChoixImpression::~TFormChoixImpression() = default;

QString TFormChoixImpression::NomDocument() const {
    return EditNomDoc->text();
}
void TFormChoixImpression::SetNomDocument(const QString& Nom) {
    // A changed text emits textChanged, so the name in the PDF path follows through
    // nomDocumentChange.
    EditNomDoc->setText(Nom);
}
void TFormChoixImpression::SetEmailDossier(const QString& Adresse) {
    LabelMail->setText(Adresse);
}
bool TFormChoixImpression::Certifier() const {
    return CheckBoxCertifier->isChecked();
}
QString TFormChoixImpression::CheminNomDuPDF() const {
    return EditCheminNomPDF->text();
}
bool TFormChoixImpression::OuvrirPDF() const {
    return CheckBoxOuvrirPDF->isChecked();
}
QPrintDialog* TFormChoixImpression::PrintDialog() const {
    // A dialog supplied from outside takes precedence over the window's own.
    return printDialogExterne_ ? printDialogExterne_ : FPrintDialog;
}

void TFormChoixImpression::showEvent(QShowEvent* e) {
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Resetting then would wipe out what the user has already ticked.
    if (!e->spontaneous())
        afficher();
    TFicheMacro::showEvent(e);
}

// Puts the window in its opening state. The order matters: defaults first, then the registry over
// them, then the printers, which can withdraw a recalled choice.
void TFormChoixImpression::afficher() {
    FChoixUtilImpression = EnsembleChoix(cuiAucun);
    for (QCheckBox* c : {CheckBoxImprimer, CheckBoxGed, CheckBoxMail, CheckBoxPdf, CheckBoxCertifier})
        c->setChecked(false);
    RadioButtonGedAuto->setChecked(true);
    // Called explicitly because unticking a box that is already clear emits no toggled signal.
    appliquerReglePDF();
    // In macro mode, or without a report folder, the defaults set above stand.
    if (!EstModeMacro() && !FCheminEtats.isEmpty())
        lireRegistre();
    // Must follow lireRegistre: with no printer it unticks "Imprimer", even if the registry had
    // just ticked it.
    remplirImprimantes();
    CheckBoxCertifier->setEnabled(ClientSignatureInstalle());
}

void TFormChoixImpression::lireRegistre() {
    Registre->Chemin = FCheminEtats;
    Registre->Charger();
    CheckBoxImprimer->setChecked(Registre->Champ(QStringLiteral("Imprimer"), false).GetAsBoolean());
    // A GED box that has been disabled stays clear, whatever was stored.
    if (CheckBoxGed->isEnabled())
        CheckBoxGed->setChecked(Registre->Champ(QStringLiteral("Ged"), false).GetAsBoolean());
    RadioButtonGedAuto->setChecked(Registre->Champ(QStringLiteral("GedAuto"), true).GetAsBoolean());
    // Qt ignores unchecking the checked button of an exclusive pair, so a stored GedAuto of false
    // changes nothing by itself. Checking the manual button here is what moves the choice; if both
    // values are false, "Automatique" remains.
    RadioButtonGedManuel->setChecked(Registre->Champ(QStringLiteral("GedManu"), false).GetAsBoolean());
    CheckBoxMail->setChecked(Registre->Champ(QStringLiteral("Mail"), false).GetAsBoolean());
    CheckBoxPdf->setChecked(Registre->Champ(QStringLiteral("Pdf"), false).GetAsBoolean());
    CheckBoxOuvrirPDF->setChecked(Registre->Champ(QStringLiteral("OuvrirPdf"), false).GetAsBoolean());
    QString dossier = Registre->Champ(QStringLiteral("CheminPDF"), RepertoireBureau()).GetAsString();
    // Drops every trailing separator but leaves a lone one, so the root folder "/" survives.
    while (dossier.size() > 1 && (dossier.endsWith(QLatin1Char('/')) || dossier.endsWith(QLatin1Char('\\'))))
        dossier.chop(1);
    // enregistrerRegistre stores an empty folder when the path had none, which can happen when PDF
    // was not selected; the desktop is used in that case.
    if (dossier.isEmpty())
        dossier = RepertoireBureau();
    // Without the block, cheminPDFChange would copy the cleaned file name back into the document
    // name and lose the characters that are forbidden in files but allowed in a title.
    const QSignalBlocker bloque(EditCheminNomPDF);
    EditCheminNomPDF->setText(
        JoindreChemin(dossier, SupprimerCaracteresInterdits(EditNomDoc->text()) + QStringLiteral(".pdf")));
}

// Rebuilds the list from the printers known now and sets the printing controls to match. It runs
// at opening and again after the configuration dialog.
void TFormChoixImpression::remplirImprimantes() {
    const QSignalBlocker bloque(ComboBoxListPrinters);
    ComboBoxListPrinters->clear();
    // Undoes the state of an earlier call that found no printer, since one may have appeared
    // since.
    CheckBoxImprimer->setEnabled(true);
    ComboBoxListPrinters->setEnabled(true);
    XPBitBtnImprimantes->setVisible(true);
    ContexteImprimante->setVisible(false);
    TImprimanteSysteme& imprimante = ImprimanteCourante();
    const QStringList noms = imprimante.Printers();
    if (noms.isEmpty()) {
        // Printing is off: nothing to print on.
        CheckBoxImprimer->setChecked(false);
        CheckBoxImprimer->setEnabled(false);
        ComboBoxListPrinters->addItem(AucuneImprimante);
        ComboBoxListPrinters->setCurrentIndex(0);
        ComboBoxListPrinters->setEnabled(false);
        XPBitBtnImprimantes->setVisible(false);
        ContexteImprimante->setVisible(true);
        return;
    }
    ComboBoxListPrinters->addItems(noms);
    // Without a current printer the first one becomes current.
    int index = imprimante.PrinterIndex();
    // Also covers a current index left beyond the end of the list.
    if (index < 0 || index >= noms.size()) {
        index = 0;
        imprimante.SetPrinterIndex(0);
    }
    ComboBoxListPrinters->setCurrentIndex(index);
}

// The path, its browse button and the opening option are usable only while PDF is ticked. Their
// contents are kept when it is cleared.
void TFormChoixImpression::appliquerReglePDF() {
    const bool pdf = CheckBoxPdf->isChecked();
    EditCheminNomPDF->setEnabled(pdf);
    XPBitBtnCheminPDF->setEnabled(pdf);
    CheckBoxOuvrirPDF->setEnabled(pdf);
}

// Replaces the file name in the PDF path and keeps its folder: with "/docs/ancien.pdf", typing
// "Bilan" gives "/docs/Bilan.pdf".
void TFormChoixImpression::nomDocumentChange(const QString& Texte) {
    const QSignalBlocker bloque(EditCheminNomPDF);
    // partieNom drops everything up to a separator still present after cleaning, so typing in the
    // name cannot change the folder.
    EditCheminNomPDF->setText(partieDossier(EditCheminNomPDF->text()) +
                              partieNom(SupprimerCaracteresInterdits(Texte)) + QStringLiteral(".pdf"));
}

// The reverse direction: "/docs/Bilan.v2.pdf" gives the document name "Bilan.v2". The block keeps
// nomDocumentChange from rewriting the path while the user is typing in it.
void TFormChoixImpression::cheminPDFChange(const QString& Texte) {
    const QSignalBlocker bloque(EditNomDoc);
    EditNomDoc->setText(sansExtension(partieNom(Texte)));
}

void TFormChoixImpression::imprimanteChoisie(int Index) {
    // When the list is disabled its row is the "no printer" message, whose index designates no
    // printer.
    if (ComboBoxListPrinters->isEnabled())
        ImprimanteCourante().SetPrinterIndex(Index);
}

// Opens the print dialog on the current printer and carries the accepted printer and number of
// copies back to it.
void TFormChoixImpression::configurer() {
    QPrintDialog& dialogue = *PrintDialog();
    TImprimanteSysteme& imprimante = ImprimanteCourante();
    QString device, driver, port;
    imprimante.GetPrinter(device, driver, port);
    // An outside dialog may have no printer object, and the current device name may be empty; the
    // dialog then keeps its own selection.
    if (QPrinter* p = dialogue.printer(); p && !device.isEmpty())
        p->setPrinterName(device);
    std::exception_ptr etrangere;
    ExecuterTacheFenetre(
        [&] {
            // Cancelling leaves the current printer and its copies as they were.
            if (!ExecuterDialogueImpression(dialogue))
                return;
            if (QPrinter* p = dialogue.printer()) {
                imprimante.SetPrinter(p->printerName());
                imprimante.SetCopies(p->copyCount());
            }
        },
        {}, etrangere);
    // Done after a cancel or an error too, so the list shows the current printer before an
    // exception handed back through etrangere is raised again.
    remplirImprimantes();
    if (etrangere)
        std::rethrow_exception(etrangere);
}

void TFormChoixImpression::parcourir() {
    const QString chemin = EditCheminNomPDF->text().trimmed();
    const QString dossier = dossierSansSeparateur(chemin);
    // A missing or nonexistent folder opens the dialog on the desktop instead.
    SaveDialog->setDirectory(!dossier.isEmpty() && RepertoireExiste(dossier) ? dossier : RepertoireBureau());
    SaveDialog->selectFile(SupprimerCaracteresInterdits(partieNom(chemin)));
    // Writing the path emits textChanged, so the document name follows the chosen file through
    // cheminPDFChange. Cancelling changes nothing.
    if (SaveDialog->exec() == QDialog::Accepted && !SaveDialog->selectedFiles().isEmpty())
        EditCheminNomPDF->setText(SaveDialog->selectedFiles().constFirst());
}

// Checks the selection and turns it into flags; true means the window may close. Refusals that
// need only the boxes come first, then the confirmation, then the checks on the PDF path.
bool TFormChoixImpression::valider() {
    // Cleared on each attempt, because a refusal on the PDF path comes after other flags have been
    // set, and they must not carry over into the next try.
    FChoixUtilImpression = 0;
    const bool imprimer = CheckBoxImprimer->isChecked();
    const bool ged = CheckBoxGed->isChecked();
    const bool mail = CheckBoxMail->isChecked();
    const bool pdf = CheckBoxPdf->isChecked();
    // Sealing is not a destination and does not count as a choice.
    if (!imprimer && !ged && !mail && !pdf) {
        _MessageDlg(QStringLiteral("Vous devez au moins sélectionner un choix !"), mtWarning, mbOK);
        return false;
    }
    const bool autre = ged || mail || pdf;
    // Sealing applies to a file, so it is refused when paper is the only destination; with GED,
    // e-mail or PDF also ticked it is accepted.
    if (imprimer && !autre && CheckBoxCertifier->isChecked()) {
        _MessageDlg(QStringLiteral(
                        "L'option \"Certifier/Signer\" est compatible avec les sélections \"Classer dans la "
                        "GED - Envoyer par e-mail - Enregister au format PDF\" !"),
                    mtWarning, mbOK);
        return false;
    }
    // Asked only when printing is combined with another destination; printing alone goes ahead
    // without a question.
    if (imprimer && autre &&
        _MessageDlg(QStringLiteral(
                        "Attention ! Votre sélection inclut l'option \"Imprimer\", êtes-vous sûr de vouloir "
                        "continuer ?"),
                    mtConfirmation, mbYesNo) == mrNo)
        return false;
    if (imprimer)
        FChoixUtilImpression = EnsembleChoix(cuiImprimer);
    if (ged) {
        // Filing in the GED sets this flag plus the one for the chosen mode. Printing with
        // automatic filing thus gives cuiImprimer, cuiGEDAutreDossier and cuiGEDAuto together.
        FChoixUtilImpression |= EnsembleChoix(cuiGEDAutreDossier);
        if (RadioButtonGedAuto->isChecked())
            FChoixUtilImpression |= EnsembleChoix(cuiGEDAuto);
        if (RadioButtonGedManuel->isChecked())
            FChoixUtilImpression |= EnsembleChoix(cuiGEDManuelle);
    }
    if (mail)
        FChoixUtilImpression |= EnsembleChoix(cuiEMail);
    if (pdf) {
        // Macros skip the path checks, so the flag is set whatever the path field holds.
        if (!EstModeMacro()) {
            const QString chemin = EditCheminNomPDF->text().trimmed();
            const QString dossier = dossierSansSeparateur(chemin);
            const QString nom = SupprimerCaracteresInterdits(partieNom(chemin));
            QString refus;
            // The first failing test gives the message. The order matters: the access test joins
            // the folder and the name, so both must have been accepted before it. A path of just
            // "bilan.pdf" stops at the first test.
            if (dossier.isEmpty())
                refus = QStringLiteral("Vous devez renseigner le chemin d'enregistrement du fichier PDF !");
            else if (!RepertoireExiste(dossier))
                refus = QStringLiteral("Le chemin d'enregistrement du fichier PDF n'existe pas !");
            else if (nom.isEmpty())
                refus = QStringLiteral("Vous devez renseigner le nom du fichier PDF !");
            else if (!EstFichierAccessible(JoindreChemin(dossier, nom), true))
                refus = QStringLiteral("Impossible d'enregistrer le fichier \"%1\" !")
                            .arg(JoindreChemin(dossier, nom));
            if (!refus.isEmpty()) {
                _MessageDlg(refus, mtWarning, mbOK);
                return false;
            }
        }
        FChoixUtilImpression |= EnsembleChoix(cuiPDF);
    }
    // Stored only once everything is accepted, so a refused selection is not recalled next time,
    // and a macro run does not replace the user's own choices.
    if (!EstModeMacro())
        enregistrerRegistre();
    return true;
}

// The field names must stay the same as in lireRegistre, or a choice is saved without being
// recalled.
void TFormChoixImpression::enregistrerRegistre() {
    // Without a report folder, a new TRegistre provides its default location.
    Registre->Chemin = FCheminEtats.isEmpty() ? TRegistre().Chemin : FCheminEtats;
    Registre->Champ(QStringLiteral("Imprimer"), false).SetAsBoolean(CheckBoxImprimer->isChecked());
    Registre->Champ(QStringLiteral("Ged"), false).SetAsBoolean(CheckBoxGed->isChecked());
    Registre->Champ(QStringLiteral("GedAuto"), true).SetAsBoolean(RadioButtonGedAuto->isChecked());
    Registre->Champ(QStringLiteral("GedManu"), false).SetAsBoolean(RadioButtonGedManuel->isChecked());
    Registre->Champ(QStringLiteral("Mail"), false).SetAsBoolean(CheckBoxMail->isChecked());
    Registre->Champ(QStringLiteral("Pdf"), false).SetAsBoolean(CheckBoxPdf->isChecked());
    Registre->Champ(QStringLiteral("OuvrirPdf"), false).SetAsBoolean(CheckBoxOuvrirPDF->isChecked());
    // The folder alone is stored; at the next opening lireRegistre adds the name of the document
    // being produced then.
    Registre->Champ(QStringLiteral("CheminPDF"), QString())
        .SetAsString(dossierSansSeparateur(EditCheminNomPDF->text().trimmed()));
    Registre->Enregistrer();
}

// accepte stays false if valider fails with an exception, which is raised again here, so the
// window closes only after a successful validation.
void TFormChoixImpression::generer() {
    std::exception_ptr etrangere;
    bool accepte = false;
    ExecuterTacheFenetre([&] { accepte = valider(); }, {}, etrangere);
    if (etrangere)
        std::rethrow_exception(etrangere);
    // Closing waits until the task has returned, rather than happening inside it.
    if (accepte)
        done(mrOk);
}

void TFormChoixImpression::annuler() {
    // An earlier refused attempt may have left flags behind; a caller reading the choice after a
    // cancel must find none of them.
    FChoixUtilImpression = EnsembleChoix(cuiAucun);
    done(mrCancel);
}
