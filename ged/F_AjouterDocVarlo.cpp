/*
 * Lets the user choose PDF files, a document type and a comment, then sends the files to the web
 * basket one by one. Each time the program shows the window, the former choice is emptied and the
 * types are asked from the portal again. The chosen paths sit in fichiers_, which the file dialog
 * fills, the count label reflects and the deposit reads. Valider starts the deposit through the
 * wait window Attente, whose work is Deposer, and then closes the window whatever the outcome.
 * Status texts and errors are shown in message boxes.
 */
#include "ged/F_AjouterDocVarlo.h"

#include "environment/yavclient/U_DonneesVarlo.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "ged/U_PaniereGED.h"

#include <QtGui/QShowEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

// Zero stays singular as in French: 0 gives "0 document", 1 gives "1 document" and 2 gives "2
// documents".
QString TexteNombreDocuments(int Nombre) {
    return QStringLiteral("%1 document").arg(Nombre) + (Nombre > 1 ? QStringLiteral("s") : QString());
}

TFormAjouterDocVarlo::TFormAjouterDocVarlo(QWidget* Owner) : TFicheMacro(Owner) {
    setObjectName(QStringLiteral("FormAjouterDocVarlo"));
    setWindowTitle(QStringLiteral("Ajouter un document dans Varlo"));
    XPBitBtnChoixDocument = new QPushButton(QStringLiteral("..."), this);
    XPBitBtnChoixDocument->setObjectName(QStringLiteral("XPBitBtnChoixDocument"));
    LabelNombreDocuments = new QLabel(TexteNombreDocuments(0), this);
    LabelNombreDocuments->setObjectName(QStringLiteral("LabelNombreDocuments"));
    ComboBoxType = new QComboBox(this);
    ComboBoxType->setObjectName(QStringLiteral("ComboBoxType"));
    MemoCommentaire = new QPlainTextEdit(this);
    MemoCommentaire->setObjectName(QStringLiteral("MemoCommentaire"));
    BitBtnValider = new QPushButton(QStringLiteral("&Valider "), this);
    BitBtnValider->setObjectName(QStringLiteral("BitBtnValider"));
    BitBtnValider->setToolTip(QStringLiteral("Valide l'écriture (la touche \"+\" ou Shift et Entrée)"));

    auto* document = new QHBoxLayout;
    document->addWidget(XPBitBtnChoixDocument);
    document->addWidget(LabelNombreDocuments, 1);
    auto* champs = new QFormLayout;
    champs->addRow(QStringLiteral("Document"), document);
    champs->addRow(QStringLiteral("Type"), ComboBoxType);
    champs->addRow(QStringLiteral("Commentaire"), MemoCommentaire);
    auto* bas = new QHBoxLayout;
    bas->addStretch();
    bas->addWidget(BitBtnValider);
    auto* l = new QVBoxLayout(this);
    l->addLayout(champs);
    l->addLayout(bas);

    OpenDialogDocument = new QFileDialog(this);
    OpenDialogDocument->setObjectName(QStringLiteral("OpenDialogDocument"));
    // Several existing files may be picked at once; selectedFiles then returns all of them.
    OpenDialogDocument->setFileMode(QFileDialog::ExistingFiles);
    OpenDialogDocument->setNameFilter(QStringLiteral("*.pdf"));
    OpenDialogDocument->setOption(QFileDialog::DontUseNativeDialog);

    Attente = new TAttente(this);
    Attente->setObjectName(QStringLiteral("Attente"));
    Attente->SetTitre(QStringLiteral("Patientez"));
    Attente->SetTexte(QStringLiteral("Traitement en cours..."));
    // The deposit is only stored here; it runs when Valider calls Executer.
    Attente->SurTraitement = [this](QObject*) { Deposer(); };

    // The basket client of the firm's portal settings, with the session of the command line.
    WebServiceVarlo = std::make_unique<TWebServicePaniere>();
    // The session values are read once, at construction, and serve as long as the window object
    // exists.
    WebServiceVarlo->SetCNX(ValeurParametre(QStringLiteral("/CNX=")));
    WebServiceVarlo->SetUUID(ValeurParametre(QStringLiteral("/UUID=")));

    connect(XPBitBtnChoixDocument, &QPushButton::clicked, this, [this] { ChoisirDocuments(); });
    connect(BitBtnValider, &QPushButton::clicked, this, [this] { Valider(); });
}

// Defined here because the header only declares TWebServicePaniere, and the unique_ptr needs the
// complete type to delete it.
TFormAjouterDocVarlo::~TFormAjouterDocVarlo() = default;

// A spontaneous show comes from the window system, for example when a minimised window is
// restored. Resetting then would lose the files and the comment already entered, so only a show
// made by the program runs FormShow.
void TFormAjouterDocVarlo::showEvent(QShowEvent* e) {
    TFicheMacro::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TFormAjouterDocVarlo::FormShow() {
    fichiers_.clear();
    MemoCommentaire->clear();
    MAJNombreDocuments();
    ComboBoxType->clear();
    TListeTypeDocument types;
    try {
        WebServiceVarlo->GetTypesDocuments(types);
    } catch (const std::exception&) {
        // With status 200 the portal did answer, so the error has another cause and goes on to the
        // caller. With another status the warning below reports it, so the exception is dropped
        // here.
        if (WebServiceVarlo->Status() == u"200")
            throw;
    }
    if (WebServiceVarlo->Status() == u"200" && types.Count() > 0) {
        // The type's id travels as the item's data; Deposer reads it back from there.
        for (int i = 0; i < types.Count(); ++i)
            ComboBoxType->addItem(types.Items(i)->Libelle(), types.Items(i)->IdId());
        ComboBoxType->setCurrentIndex(0);
    } else {
        _MessageDlg(
            QStringLiteral("Erreur lors de la récupération des types Varlo ! ") +
                QStringLiteral("%1 %2").arg(WebServiceVarlo->Status(), WebServiceVarlo->StatusTexte()),
            mtWarning, mbOK);
    }
}

void TFormAjouterDocVarlo::MAJNombreDocuments() {
    LabelNombreDocuments->setText(TexteNombreDocuments(int(fichiers_.size())));
}

void TFormAjouterDocVarlo::ChoisirDocuments() {
    // Cancelling the dialog keeps the files chosen before.
    if (OpenDialogDocument->exec() != QDialog::Accepted)
        return;
    // A new choice replaces the former one; it is not added to it.
    fichiers_ = OpenDialogDocument->selectedFiles();
    MAJNombreDocuments();
}

// The wait window runs Deposer, and errors that escape it are shown here, except the silent abort.
// The list is emptied and the window closes with mrOk in each case, even after a failed or empty
// deposit, so the caller can't read the result from the return value.
void TFormAjouterDocVarlo::Valider() {
    try {
        Attente->Executer();
    } catch (const std::exception& e) {
        if (!EstAbandonSilencieux(e))
            _MessageDlg(TexteException(e), mtError, mbOK);
    }
    fichiers_.clear();
    MAJNombreDocuments();
    done(mrOk);
}

void TFormAjouterDocVarlo::Deposer() {
    if (fichiers_.isEmpty()) {
        _MessageDlg(QStringLiteral("Aucun document à déposer"), mtInformation, mbOK);
        return;
    }
    Attente->SetValeurMax(int(fichiers_.size()));
    // -1 stands for no type, which happens when the types could not be loaded and the choice is
    // empty.
    const int type = ComboBoxType->currentIndex() < 0 ? -1 : ComboBoxType->currentData().toInt();
    const QString commentaire = MemoCommentaire->toPlainText();
    // An exception leaves envoye false, so it counts as a refused file. The return leaves the
    // files after it unsent, while those before it stay deposited: if the third of five fails, two
    // are in the basket.
    for (const QString& fichier : fichiers_) {
        bool envoye = false;
        try {
            envoye = WebServiceVarlo->EnvoyerDocument(fichier, type, commentaire);
        } catch (const std::exception&) {
        }
        if (!envoye) {
            _MessageDlg(QStringLiteral("Erreur lors de l'envoi des documents dans Varlo"), mtError, mbOK);
            return;
        }
        // One step per file sent, out of the maximum set above.
        Attente->SetPosition(Attente->Position() + 1);
    }
}
