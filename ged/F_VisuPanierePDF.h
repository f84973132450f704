// Basket viewer: the PDF documents of the firm's web basket for one document family, the selected
// one shown in the PDF viewer, and the transfer of the shown document into the GED for the
// web-entry review. Documents come from the web portal in client-access mode, otherwise from the
// central client's deposit-portal service.
//
// - List: documents neither reserved nor of another extension than "PDF", as "name (ext)", each
//   carrying its id; after a reload the item before the previous selection is selected.
// - A downloaded document is written byte for byte as "<list index>_<portal file name>" in the
//   private temporary folder and remembered as the document's local file; the cache's local
//   files are deleted on each reload and when the window is destroyed.
// - Archiver: a failed transfer (any status but "200", or an error) releases the reservation and
//   marks the document unreserved, so that it never stays hidden from the basket.
// - Keys (GestionTouches): only the exact modifier Ctrl counts (the keypad flag aside); Ctrl + "-"
//   of the main keyboard or of the keypad zooms out; Ctrl + Insert is consumed without action.
#pragma once
#include "data/fenetres/U_FicheBDD.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QToolBar;
class QToolButton;
class TAttente;
class TCacheListeDocumentPaniere;
class TDocument;
class TDocumentPDF;
class TFormAjouterDocVarlo;
class TListeTypeDocument;
class TVarloYav;
class TVisualisateurPDF;
class TWebServicePaniere;

enum TModeAffichage { maDefaut, maAjouterLien, maVisualiserDoc };

// Called when the window closes (its sender), and after every change of the shown document.
using TCallBackFermerture = std::function<void(QObject* Sender)>;
using TCallBackChangementDocument = std::function<void()>;

// The help text of the keys: one line per key, each ended by CR LF.
QString TexteAideTouchesPaniere();

class TFormVisuPanierePDF : public TFicheBDD {
    Q_OBJECT
public:
    explicit TFormVisuPanierePDF(QWidget* Owner = nullptr);
    ~TFormVisuPanierePDF() override;

    // Shows the baskets of family TypeDocId (1 purchases, 2 sales, 4 other operations, 99 all),
    // loading them first; modal unless maDefaut.
    void AfficherFeuille(int TypeDocId, TCallBackFermerture CallBackFermerture, TModeAffichage ModeAffichage);

    // Reserves the selected document and transfers it into the GED folder ArbogedID (DateDoc: a day
    // number): the new GED document id, -1 when nothing is selected or the reservation is refused.
    int Archiver(int ArbogedID, double DateDoc, const QString& Nom, bool ReChargerListeDoc);

    // The selected item's document id, -1 without selection.
    qint64 DocIdSelectionne() const;
    // Name and comment of the selected document (empty without selection).
    QString NomDocEnCours() const;
    QString CommentaireDocEnCours() const;
    // The selected type id, -1 when none.
    int TypeDocEnCours() const;
    // Refills the list from the cache and shows the selected document, without reloading.
    void RechargerListeDocument();
    // Reserve or release: through the portal in client-access mode, else through the central
    // service when the firm is linked to the central client, else nothing.
    void ReserverDoc(qint64 DocID);
    void LibererDoc(qint64 DocID);

    // Loading: types, documents, list and shown document (AttenteChargerDocuments' task), and the
    // single document of DocIDAVisu (AttenteChargerDocument's task).
    void ChargerDocuments();
    void ChargerDocument();
    // The documents of the selected type, then the list and the shown document.
    void ChargerListeDocuments();
    // Shows the selected document.
    void AfficherDocument();

    // Navigation.
    void DocumentSuivant();
    void DocumentPrecedent();
    void PremierDocument();
    void DernierDocument();
    void PageSuivante();
    void PagePrecedente();
    void HautDocument();
    void BasDocument();
    void HautDansDocument();
    void BasDansDocument();
    void GaucheDansDocument();
    void DroiteDansDocument();
    void Zoomer(bool Plus);
    // The key map; true when the key was consumed.
    bool GestionTouches(int Key, Qt::KeyboardModifiers Shift);

    // Tool bar and menu commands.
    void ImprimerDocument();
    void EnvoyerParMail();
    void EnregistrerSous();
    void SupprimerDocument();
    void AjouterDocuments();
    void AfficherAide();
    // Enables the menu's items for the current mode and list.
    void MettreAJourMenu();

    qint64 DocIDAVisu() const { return FDocIDAVisu; }
    void SetDocIDAVisu(qint64 Valeur) { FDocIDAVisu = Valeur; }
    TCallBackFermerture CallBackFermerture() const { return FCallBackFermerture; }
    void SetCallBackFermerture(TCallBackFermerture Valeur) { FCallBackFermerture = std::move(Valeur); }
    TCallBackChangementDocument CallBackChangementDocument;

    TCacheListeDocumentPaniere& Cache() const { return *CacheListeDocument; }
    TModeAffichage ModeAffichage() const { return mode_; }
    int IdId() const { return idId_; }
    // The local file shown, empty when none.
    QString FichierAffiche() const;

    // Components.
    QWidget* PanelGauche;
    QGroupBox* GroupBoxListe;
    QComboBox* ComboBoxTypeDoc;
    QListWidget* ListBoxDocuments;
    QLabel* LabelNbDoc;
    QPushButton* BitBtnAjouter;
    QGroupBox* GroupBoxCommentaire;
    QPlainTextEdit* MemoCommentaire;
    QSplitter* Splitter;
    QToolBar* ToolBar;
    QAction* ActionImprimer;
    QAction* ActionMail;
    QAction* ActionPremierePage;
    QAction* ActionPagePrecedente;
    QAction* ActionPageSuivante;
    QAction* ActionDernierePage;
    QAction* ActionAjusterPage;
    QAction* ActionAjusterLargeur;
    QAction* ActionDeuxPages;
    QAction* ActionZoomAvant;
    QAction* ActionZoomArriere;
    QAction* ActionTailleReelle;
    QLineEdit* EditPageEnCour;
    QLabel* LabelNbrPage;
    QComboBox* ComboBoxPourcentage;
    QToolButton* ImageAide;
    QLabel* LabelNomFichierSelectionne;
    TVisualisateurPDF* WPViewPDFSelectionner;
    QPushButton* XPBitBtnValider;
    QPushButton* XPBitBtnFermer;
    QMenu* PopupMenu;
    QAction* MenuRafraichir;
    QAction* MenuVarlo;
    QAction* MenuEnregistrerSous;
    QAction* MenuSupprimer;
    QFileDialog* SaveDialog;
    TAttente* AttenteChargerDocuments;
    TAttente* AttenteChargerDocument;
    // The add-document window while it is open.
    QPointer<TFormAjouterDocVarlo> FormAjouterDoc;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // Refused while the add-document window is open; otherwise the closing callback runs.
    void done(int Resultat) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The window's building steps, in the constructor's order.
    void ConstruireListe();
    QWidget* ConstruireVisualisateur();
    void ConstruireBarreOutils(QWidget* Parent);
    void ConstruireDisposition(QWidget* Droite);
    void ConstruireMenu();
    void ConstruireAttentes();
    void ConnecterCommandes();

    TWebServicePaniere& Portail();
    // Connected central service, nullptr when the connection failed (an error box was shown).
    TVarloYav* ServiceVarlo();
    void ChargerTypes();
    void RemplirListe();
    void ViderVisualisateur();
    void AfficherFichier(const QString& Fichier);
    void AfficherPages();
    void AfficherZoom();
    void AppliquerPourcentage();
    void AllerALaPageSaisie();
    TDocument* DocumentSelectionne() const;
    bool AvecDocument() const;
    void SelectionnerDocument(int Index);
    void DefilerDe(int Dx, int Dy);

    qint64 FDocIDAVisu = -1;
    std::unique_ptr<TListeTypeDocument> ListeTypeDocument;
    std::unique_ptr<TCacheListeDocumentPaniere> CacheListeDocument;
    std::unique_ptr<TWebServicePaniere> webServicePaniere_;
    std::unique_ptr<TVarloYav> varloYav_;
    std::unique_ptr<TDocumentPDF> documentPDF_;
    int GarderZoom = 0;
    int idId_ = 0;
    TModeAffichage mode_ = maDefaut;
    TCallBackFermerture FCallBackFermerture;
    bool remplissage_ = false;
};
