// The formatted-text editor window: a QTextEdit with a main menu, two tool bars, a context menu,
// the "Outils" menu that callers fill with tool objects, codes between square brackets replaced
// by a caller's handler in what prints, named bookmarks, table helpers and a limit of the text's
// size. Texts are read and written in RTF through platform/CodecRTF; printing goes through the
// installed rich-text printer wrapper. What the window does to its text lives in U_EditeurRTF.
//
// Child objects carry names so that tests and macros find them: "RichText", "MainMenu",
// "BarreOutils1" and "BarreOutils2", "StatusBar", "MenuOutils", "PopupMenu" and every action
// ("ActionImprimer"...).
#pragma once
#include "data/fenetres/U_FicheBDD.h"
#include "editions/rtf/U_EditeurRTF.h"
#include "foundation/noyau/U_Test.h"

#include <QtCore/QHash>
#include <QtCore/QMargins>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QAction>
#include <QtWidgets/QTextEdit>
#include <memory>

class QComboBox;
class QMenu;
class QMenuBar;
class QStatusBar;
class QSyntaxHighlighter;
class QToolBar;
class TFormEditeurRTFEtendu;

// A command a caller adds to the "Outils" menu.
class TOutilsEditeurRTF {
public:
    virtual ~TOutilsEditeurRTF() = default;
    // Run by a click on the tool's menu item.
    virtual void Executer(TFormEditeurRTFEtendu* Sender) = 0;

    // The tool stays in the menu after the window is closed.
    bool Persistant() const { return FPersistant; }
    void SetPersistant(bool Valeur) { FPersistant = Valeur; }
    // The menu item's caption.
    QString Libelle() const { return FLibelle; }
    void SetLibelle(const QString& Valeur) { FLibelle = Valeur; }

protected:
    bool FPersistant = false;
    QString FLibelle;
};

// A menu item of "Outils": owns its tool.
class TMenuItemEditeurRTF : public QAction {
    Q_OBJECT
public:
    TMenuItemEditeurRTF(TOutilsEditeurRTF* Outil, QObject* Parent);
    ~TMenuItemEditeurRTF() override;
    TOutilsEditeurRTF* Outil() const { return FOutil.get(); }

private:
    std::unique_ptr<TOutilsEditeurRTF> FOutil;
};

// The editor's language. Made by the first editor window, kept until the end of the program.
// Qt's own dialogs that the editor opens (colour, font, file, print) speak the user's language
// as everywhere in the program: the foundation's start-up loads Qt's translation.
class TDataModuleRTF : public QObject {
public:
    explicit TDataModuleRTF(QObject* Parent = nullptr);
    // The language selected ("FR").
    QString Langue() const { return QStringLiteral("FR"); }
};
// The process's module, made on first use (its parent is the application object).
TDataModuleRTF* DataModuleRTF();

class TFormEditeurRTFEtendu : public TFicheBDD {
    Q_OBJECT
public:
    explicit TFormEditeurRTFEtendu(QWidget* Owner = nullptr);
    ~TFormEditeurRTFEtendu() override;

    // Code handler called for each code before printing or previewing.
    TCodeCommentaireRTFEvnt SurCodeCommentaire;
    // Called when the window closes with a text within the size limit.
    TNotifyEvent SurFermetureFenetre;
    // Whether the last close found the text within the size limit.
    bool TexteRTFCorrecte() const { return FTexteRTFCorrecte; }
    // Non-persistent tools are removed when the window closes.
    bool SupprimerMenuOutils = true;

    // The whole text in RTF; setting it replaces the text in one step (a text that is not RTF is
    // taken as plain text).
    QString TexteRTF() const;
    void SetTexteRTF(const QString& Texte);
    bool DocModifie() const;
    void SetDocModifie(bool Valeur);
    QString Document() const { return FDocument; }
    // Opens that file (OuvrirFichier).
    void SetDocument(const QString& Nom);
    TModeUtilisation ModeUtilisation() const { return FModeUtilisation; }
    void SetModeUtilisation(TModeUtilisation Mode) { FModeUtilisation = Mode; }
    bool EstVide() const;
    // The text at the last showing (or last load or save).
    QString TexteOrigine;
    // The four recent file names read at showing (empty when absent).
    QString TabFichier[4];

    // The rich-text control.
    QTextEdit* RichText() const { return richText_; }
    // The last file name opened or saved.
    QString DernierFichier() const { return dernierFichier_; }

    // Tools of the "Outils" menu: one item per tool object (adding it again does nothing); the
    // item owns its tool. SupprimerOutil frees the items carrying the tool, or every item with
    // nullptr.
    void AjouterOutil(TOutilsEditeurRTF* Outil);
    void SupprimerOutil(TOutilsEditeurRTF* Outil);
    QMenu* MenuOutils() const { return menuOutils_; }

    // Clears the text and loads the file (RTF, or plain Windows-1252 text), or asks for one when
    // Nom is empty; in the several-files mode the save question comes first. Raises EInOutError
    // when the file cannot be read.
    void OuvrirFichier(const QString& Nom);
    // Saves in RTF under Nom, or asks for a name when Nom is empty; false when no name was given.
    // Raises EInOutError when the file cannot be written.
    bool Enregistrer(const QString& Nom);
    // When the text differs from TexteOrigine (an empty text before the first showing never
    // does) in a mode with files, asks whether to save it.
    void QuestionEnregistrer();

    // Enables the table and bookmark commands and the context menu's items for the cursor.
    void GererMenu();
    // InsererTableauRequete of U_EditeurRTF.
    static void InsererTableauRequete(QTextEdit* RichText, TMemDataSet* Requete, bool NouvelleLigne) {
        ::InsererTableauRequete(RichText, Requete, NouvelleLigne);
    }

    // "&Imprimer..." (after its confirmation) and "&Aperçu avant impression": the text with its
    // codes replaced and its hidden text left out. The caller owns the copy.
    QTextDocument* DocumentAImprimer() const;
    void Imprimer();
    void Apercu();
    // The print dialog ("DialogueImpression", answered by a macro's "IMPRIMANTE" line), then the
    // document printed through the installed rich-text wrapper on the printer, copies and
    // orientation chosen; false when the dialog was cancelled.
    bool ImprimerDocument(const QTextDocument& Document);

    // Bookmarks: shown or hidden (the display switch), made from the selection, managed.
    bool AfficherSignets() const { return afficherSignets_; }
    void SetAfficherSignets(bool Valeur);
    // Creates the bookmark named after the selection; false when the selection gives no name.
    bool CreerSignetSelection();
    void GestionSignets();

    // Table commands.
    void LargeurColonne();
    void HauteurLigne();
    void FractionnerTableauCourant();

    // Zoom in per cent (above 1,000 brought back to 100), shown in the status bar. It scales what
    // the screen shows of the text, never the document.
    int Zoom() const { return zoom_; }
    void SetZoom(int Valeur);

    // Page set-up: A4, orientation and the four margins in twips. The text wraps at the page's
    // width less its side margins (set again at showing and by "Mise en &page...").
    bool Paysage = false;
    int MargesTwips[4] = {1420, 1420, 1420, 1420}; // left, top, right, bottom

    // Every action by its object name.
    QAction* Action(const QString& Nom) const { return actions_.value(Nom); }
    QToolBar* BarreOutils1() const { return barre1_; }
    QToolBar* BarreOutils2() const { return barre2_; }
    QMenu* PopupMenu() const { return popup_; }

protected:
    void showEvent(QShowEvent* e) override;
    void done(int Resultat) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QAction* CreerAction(QMenu* Menu, const QString& Nom, const QString& Libelle,
                         void (TFormEditeurRTFEtendu::*Commande)());
    void ConstruireMenus();
    void ConstruireBarre(QToolBar* Barre, const QString& Configuration);
    void AppliquerMode();
    void LireFichiersRecents();
    void AfficherZoom();
    bool FermetureAutorisee();
    void Fermer();
    // Runs a command, showing what it raises.
    void Executer(const std::function<void()>& Commande);
    QMarginsF MargesMm() const;
    void AppliquerLargeurPage();
    // Replaces the text with RTF bytes, or with plain Windows-1252 text when they are not RTF.
    void ChargerOctets(const QByteArray& Octets);
    // Inserts a page-number or page-count field showing Texte.
    void InsererChamp(const QString& Champ, const QString& Texte);

    // Commands.
    void CmdOuvrir();
    void CmdEnregistrer();
    void CmdEnregistrerSous();
    void CmdMiseEnPage();
    void CmdImprimer() { Imprimer(); }
    void CmdApercu() { Apercu(); }
    void CmdQuitter() { close(); }
    void CmdSautPage();
    void CmdImage();
    void CmdDate();
    void CmdHeure();
    void CmdNumeroPage();
    void CmdNombrePages();
    void CmdPolice();
    void CmdParagraphe();
    void CmdPuces();
    void CmdBordures();
    void CmdTabulations();
    void CmdInsererTableau();
    void CmdInsererColonne();
    void CmdInsererLigne();
    void CmdSupprimerTableau();
    void CmdSupprimerColonne();
    void CmdSupprimerLigne();
    void CmdSelectionnerTableau();
    void CmdSelectionnerColonne();
    void CmdSelectionnerLigne();
    void CmdFusionnerCellules();
    void CmdScinderCellules();
    void CmdLargeurColonne() { LargeurColonne(); }
    void CmdHauteurLigne() { HauteurLigne(); }
    void CmdFractionnerTableau() { FractionnerTableauCourant(); }
    void CmdCreerSignet();
    void CmdAfficherSignets();
    void CmdGestionSignets() { GestionSignets(); }
    void CmdRetoursChariots();
    void CmdTabulationsVisibles();
    void CmdRechercher();
    void CmdRemplacer();
    void CmdSymbole();
    void CmdAPropos();
    void CmdGras();
    void CmdItalique();
    void CmdSouligne();
    void CmdBarre();
    void CmdAlignement(Qt::Alignment Alignement);
    void CmdCouleurTexte();
    void CmdSurlignage();
    void CmdExposant(bool Haut);
    void CmdListe(bool Numerotee);
    void CmdRetrait(int Sens);
    void OuvrirRecent(int Index);
    void MettreAJourFormat();

    QTextEdit* richText_ = nullptr;
    QMenuBar* menu_ = nullptr;
    QMenu* menuOutils_ = nullptr;
    QMenu* popup_ = nullptr;
    QToolBar* barre1_ = nullptr;
    QToolBar* barre2_ = nullptr;
    QStatusBar* statut_ = nullptr;
    QWidget* regle_ = nullptr;
    QComboBox* comboZoom_ = nullptr;
    QComboBox* comboPolice_ = nullptr;
    QComboBox* comboTaille_ = nullptr;
    QSyntaxHighlighter* masque_ = nullptr;
    QHash<QString, QAction*> actions_;
    QList<QPixmap> icones_;
    bool FTexteRTFCorrecte = true;
    TModeUtilisation FModeUtilisation = tmuUnFichier;
    QString FDocument;
    QString dernierFichier_;
    bool afficherSignets_ = false;
    int zoom_ = 100;
    bool fermetureAcceptee_ = false;
};
