// The configuration window's construction: its pages, fields and buttons, and their connections.
#include "environment/configuration/F_Configuration.h"

#include "data/U_ZuvDataBase.h"
#include "environment/configuration/U_ChargementEnvironnement.h"
#include "environment/configuration/U_Environnement.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "environment/miseajour/U_InitBDD.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "environment/yavclient/U_EnregistrementYavClient.h"
#include "foundation/fichiers/U_Registre.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_Cryptage.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/Chemins.h"
#include "platform/CodePages.h"
#include "platform/Plateforme.h"
#include "platform/Registre.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

// A folder picker installed in the hook answers first, so tests get by without a display; the Qt
// dialog is the fallback. Both routes return an empty string when the user cancels, so callers
// must test for that before they overwrite an edit.
QString TFormConfiguration::choisirRepertoire(const QString& titre, const QString& depart) {
    if (const auto& f = CrochetsFormConfiguration().ChoisirRepertoire)
        return f(titre, depart);
    // The method is static and has no window of its own to pass, so the active window becomes the
    // dialog's parent and the choice stays modal above it.
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), titre, depart);
}

// Unlike the folder choice, this one has no hook: calling it opens the real file dialog. `filtre`
// uses Qt's syntax, with ";;" between the entries. An empty result means the user cancelled.
QString TFormConfiguration::choisirImage(const QString& filtre, const QString& depart) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), depart, filtre);
}

// The search by object name goes through the whole widget tree, so a row is found on whichever
// page it sits. It returns null for an unknown name, and the callers in the construction
// dereference the result directly: renaming an edit means changing each string that looks it up.
QLineEdit* TFormConfiguration::ligne(const QString& nom) const {
    return findChild<QLineEdit*>(nom);
}

// Builds one row (label, edit, optional "...") and appends it to `page`, which must already have a
// layout. The edit gets `nom` as its object name, the key that `ligne` searches for. The row
// itself is returned unnamed, so that the caller can name it, hide it or append more widgets to
// it.
QWidget* TFormConfiguration::ligneDossier(QWidget* page, const char* libelle, const char* nom, bool bouton) {
    auto* rangee = new QWidget(page);
    auto* l = new QHBoxLayout(rangee);
    l->setContentsMargins(0, 0, 0, 0);
    auto* etiquette = new QLabel(QString::fromUtf8(libelle), rangee);
    // Labels shorter than this share one width, so their edits line up in a column; a longer label
    // pushes its own edit to the right.
    etiquette->setMinimumWidth(220);
    l->addWidget(etiquette);
    auto* edit = new QLineEdit(rangee);
    edit->setObjectName(QString::fromLatin1(nom));
    l->addWidget(edit, 1);
    if (bouton) {
        auto* b = new QPushButton(QStringLiteral("..."), rangee);
        // The button's name is derived from the edit's by dropping the first four letters:
        // "EditWinCompta" gives "XPBitBtnWinCompta". `nom` must therefore start with "Edit", or
        // the lookups by button name no longer match.
        b->setObjectName(QStringLiteral("XPBitBtn") + QString::fromLatin1(nom).mid(4));
        b->setMaximumWidth(30);
        // One method serves the rows, so the button is passed along to tell which row was clicked.
        // The row owns the button, and the captured pointer is valid whenever the signal fires.
        // The special rows have this connection replaced in brancherChoixSpeciaux.
        connect(b, &QPushButton::clicked, this, [this, b] { choisirDossier(b); });
        l->addWidget(b);
    }
    page->layout()->addWidget(rangee);
    return rangee;
}

// `parent` needs its layout before the call, since the button is appended to it; the order of the
// calls is thus the order on screen. The text is read as UTF-8 for its accents, and an "&" in it
// marks the keyboard shortcut.
QPushButton* TFormConfiguration::boutonDans(QWidget* parent, const char* nom, const char* texte) {
    auto* b = new QPushButton(QString::fromUtf8(texte), parent);
    b->setObjectName(QString::fromLatin1(nom));
    parent->layout()->addWidget(b);
    return b;
}

// The window is built top-down: the configuration choice, the pages beside the list buttons, the
// default parameters' buttons below; the creation order is the order of the children.
void TFormConfiguration::construire() {
    // Passing `this` installs the layout on the window. The helpers receive it by reference and
    // only add to it; the window keeps the ownership.
    auto* principal = new QVBoxLayout(this);
    construireChoixConfiguration(*principal);
    auto* centre = new QHBoxLayout();
    // The stretch of 1 gives the spare height to this middle band, while the choice above and the
    // buttons below keep their natural height.
    principal->addLayout(centre, 1);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // Added before construireBoutonsListe fills the same row, which places the pages on the left
    // and the list buttons on the right.
    centre->addWidget(PageControl, 1);
    construireBoutonsListe(*centre);
    construirePageProduction();
    construirePageYavClient();
    construirePageGed();
    construirePageDOS();
    construirePagePreferences();
    // The page pointers are null until the construirePage... calls above have run, so the tabs can
    // be added only now. The order of the tabs comes from these lines, not from the order in which
    // the pages were built.
    PageControl->addTab(TabSheetProduction, QStringLiteral("Applications de production"));
    PageControl->addTab(TabSheetYavClient, QStringLiteral("YavClient SQL"));
    PageControl->addTab(TabSheetGED, QStringLiteral("G.E.D."));
    PageControl->addTab(TabSheetDOS, QStringLiteral("Applications DOS"));
    PageControl->addTab(TabSheetPreferences, QStringLiteral("Préférences"));
    construireParametrageParDefaut(*principal);
    // Must stay after the pages: it finds the "..." buttons by name and changes their connections,
    // so they have to exist already.
    brancherChoixSpeciaux();
}

// Top: the configuration choice and its number.
void TFormConfiguration::construireChoixConfiguration(QVBoxLayout& principal) {
    auto* haut = new QHBoxLayout();
    haut->addWidget(new QLabel(QStringLiteral("Choix de la configuration"), this));
    ComboBoxConfig = new QComboBox(this);
    ComboBoxConfig->setObjectName(QStringLiteral("ComboBoxConfig"));
    haut->addWidget(ComboBoxConfig, 1);
    LabelNumero = new QLabel(QStringLiteral("N° :"), this);
    LabelNumero->setObjectName(QStringLiteral("LabelNumero"));
    haut->addWidget(LabelNumero);
    principal.addLayout(haut);
    // `activated` is emitted for a choice made by the user, not for setCurrentIndex, so filling
    // the list or selecting an entry in code does not start a change of configuration. It is also
    // emitted when the user picks the current entry again.
    connect(ComboBoxConfig, &QComboBox::activated, this, &TFormConfiguration::ChangerConfiguration);
}

// Right: the list buttons, the note and "Fermer".
void TFormConfiguration::construireBoutonsListe(QHBoxLayout& centre) {
    PanelBoutons = new QWidget(this);
    PanelBoutons->setObjectName(QStringLiteral("PanelBoutons"));
    // The layout has to be in place before the boutonDans calls, which append through
    // PanelBoutons->layout().
    auto* droite = new QVBoxLayout(PanelBoutons);
    BitBtnAjouter = boutonDans(PanelBoutons, "BitBtnAjouter", "&Ajouter config.");
    BitBtnModifier = boutonDans(PanelBoutons, "BitBtnModifier", "&Modifier le lib.");
    BitBtnSupprimer = boutonDans(PanelBoutons, "BitBtnSupprimer", "&Suppr. config.");
    LabelNote = new QLabel(QStringLiteral("* : Configuration en cours d'utilisation"), PanelBoutons);
    LabelNote->setObjectName(QStringLiteral("LabelNote"));
    LabelNote->setWordWrap(true);
    droite->addWidget(LabelNote);
    // Takes up the free height, which keeps the list buttons and the note at the top and "Fermer"
    // at the bottom.
    droite->addStretch(1);
    centre.addWidget(PanelBoutons);
    BitBtnFermer = new QPushButton(QStringLiteral("&Fermer"), this);
    BitBtnFermer->setObjectName(QStringLiteral("BitBtnFermer"));
    // Adding the button to this layout moves it from the window to PanelBoutons, so hiding or
    // disabling that panel also affects "Fermer".
    droite->addWidget(BitBtnFermer);
    connect(BitBtnAjouter, &QPushButton::clicked, this, &TFormConfiguration::Ajouter);
    connect(BitBtnModifier, &QPushButton::clicked, this, &TFormConfiguration::ModifierLibelle);
    connect(BitBtnSupprimer, &QPushButton::clicked, this, &TFormConfiguration::Supprimer);
    // Goes through QWidget::close, hence through the overridden closeEvent, just like the close
    // button of the title bar.
    connect(BitBtnFermer, &QPushButton::clicked, this, &QWidget::close);
}

// Page "Applications de production": the folders, the SQL servers with their connection buttons,
// the root and the advanced mode.
void TFormConfiguration::construirePageProduction() {
    TabSheetProduction = new QWidget(this);
    TabSheetProduction->setObjectName(QStringLiteral("TabSheetProduction"));
    new QVBoxLayout(TabSheetProduction);
    CheckBoxConfigMaj = new QCheckBox(
        QStringLiteral("Utiliser cette configuration comme source pour les mises à jour locales"),
        TabSheetProduction);
    CheckBoxConfigMaj->setObjectName(QStringLiteral("CheckBoxConfigMaj"));
    CheckBoxRecupParamPerso =
        new QCheckBox(QStringLiteral("Récupération des paramétrages personnels"), TabSheetProduction);
    CheckBoxRecupParamPerso->setObjectName(QStringLiteral("CheckBoxRecupParamPerso"));
    CheckBoxRecupParamPerso->setEnabled(false);
    TabSheetProduction->layout()->addWidget(CheckBoxConfigMaj);
    TabSheetProduction->layout()->addWidget(CheckBoxRecupParamPerso);
    // `clicked` rather than `toggled`: setChecked in code does not emit it, so showing a
    // configuration does not run the handler as if the user had ticked the box.
    connect(CheckBoxConfigMaj, &QCheckBox::clicked, this, &TFormConfiguration::configMajModifiee);
    ligneDossier(TabSheetProduction, "Programmes", "EditWinProgramme");
    // An edit without label or row, disabled and hidden. It is still a child of the window, so
    // `ligne` finds it under its name like the visible ones.
    auto* programmesSpecifiques = new QLineEdit(TabSheetProduction);
    programmesSpecifiques->setObjectName(QStringLiteral("EditWinProgrammeSpec"));
    programmesSpecifiques->setEnabled(false);
    programmesSpecifiques->hide();
    TabSheetProduction->layout()->addWidget(programmesSpecifiques);
    // Completes a server row with its connection button and a "!" label that starts hidden. The
    // label's name takes what follows the 15 letters of "BitBtnConnecter": "BitBtnConnecterCommun"
    // gives "ImageAvertCommun", and "BitBtnConnecterDonnee" gives "ImageAvertDonnee".
    auto connecter = [](QWidget* panel, const char* nom) {
        auto* b = new QPushButton(QStringLiteral("Connecter..."), panel);
        b->setObjectName(QString::fromLatin1(nom));
        panel->layout()->addWidget(b);
        auto* icone = new QLabel(QStringLiteral("!"), panel);
        icone->setObjectName(QStringLiteral("ImageAvert") + QString::fromLatin1(nom).mid(15));
        icone->hide();
        panel->layout()->addWidget(icone);
        return b;
    };
    // The last argument is false because a server name cannot be picked as a folder. The row has
    // no "...", and no XPBitBtn of that name exists to be looked up.
    PanelSrvSQLCommun =
        ligneDossier(TabSheetProduction, "Serveur SQL des communs", "EditWinSrvSQLCommun", false);
    PanelSrvSQLCommun->setObjectName(QStringLiteral("PanelSrvSQLCommun"));
    BitBtnConnecterCommun = connecter(PanelSrvSQLCommun, "BitBtnConnecterCommun");
    // The explicit hide lasts when the window is shown: the row appears only after a show() or
    // setVisible(true) on the panel itself. The same holds for the server row of the dossiers.
    PanelSrvSQLCommun->hide();
    ligneDossier(TabSheetProduction, "Répertoire des communs", "EditWinCommun");
    PanelSrvSQLDonnee =
        ligneDossier(TabSheetProduction, "Serveur SQL des dossiers", "EditWinSrvSQLDonnee", false);
    PanelSrvSQLDonnee->setObjectName(QStringLiteral("PanelSrvSQLDonnee"));
    BitBtnConnecterDonnee = connecter(PanelSrvSQLDonnee, "BitBtnConnecterDonnee");
    PanelSrvSQLDonnee->hide();
    ligneDossier(TabSheetProduction, "Répertoire de comptabilité/immobilisation", "EditWinCompta");
    ligneDossier(TabSheetProduction, "Répertoire de paie", "EditWinPaie");
    ligneDossier(TabSheetProduction,
                 "Répertoire temporaire (si vide, le logiciel utilise le répertoire temporaire utilisateur "
                 "de windows)",
                 "EditWinTemporaire");
    ligneDossier(TabSheetProduction, "Répertoire des états", "EditWinEtats");
    ligneDossier(TabSheetProduction, "Répertoire des images", "EditWinImages");
    // The text may be a folder or an address with its port. The "..." button helps with the first
    // form; the second has to be typed.
    ligneDossier(TabSheetProduction,
                 "Répertoire de transfert sur le serveur ou adresse IP et port de communication du serveur",
                 "EditWinTransfert");
    ligneDossier(TabSheetProduction, "Répertoire de SCANBANK", "EditWinScanBank");
    PanelRepExeSpec = ligneDossier(TabSheetProduction, "Chemin des programmes spécifique", "EditRepExeSpec");
    PanelRepExeSpec->setObjectName(QStringLiteral("PanelRepExeSpec"));
    auto* racine = ligneDossier(TabSheetProduction, "Racine", "EditRacine");
    racine->setObjectName(QStringLiteral("PanelRacine"));
    // Appended after the row's edit and "...". Neither typing a root nor choosing one touches the
    // other folders, since EditRacine has no slot of its own; appliquerRacine runs from this
    // button.
    BitBtnAppliquer = new QPushButton(QStringLiteral("Appliquer"), racine);
    BitBtnAppliquer->setObjectName(QStringLiteral("BitBtnAppliquer"));
    racine->layout()->addWidget(BitBtnAppliquer);
    connect(BitBtnAppliquer, &QPushButton::clicked, this, &TFormConfiguration::appliquerRacine);
    BitBtnAvance = new QPushButton(QStringLiteral("Avancé"), TabSheetProduction);
    BitBtnAvance->setObjectName(QStringLiteral("BitBtnAvance"));
    TabSheetProduction->layout()->addWidget(BitBtnAvance);
    // The edit mode is switched on first and the programs row adjusted afterwards, so these two
    // settings have the last word. The programs folder can be typed only while RepExeSpec is
    // empty; once a specific folder is set, the edit is disabled although its "..." button is
    // shown.
    connect(BitBtnAvance, &QPushButton::clicked, this, [this] {
        changerModeEdition(true);
        findChild<QPushButton*>(QStringLiteral("XPBitBtnWinProgramme"))->show();
        ligne(QStringLiteral("EditWinProgramme"))->setEnabled(RepExeSpec.isEmpty());
    });
    // The two buttons share Connecter, and the flag tells the servers apart: true for the commons,
    // false for the dossiers.
    connect(BitBtnConnecterCommun, &QPushButton::clicked, this, [this] { Connecter(true); });
    connect(BitBtnConnecterDonnee, &QPushButton::clicked, this, [this] { Connecter(false); });
    // `textEdited` fires for the user's typing and not for setText, so loading a configuration's
    // servers into the edits does not count as a modification.
    for (const char* nom : {"EditWinSrvSQLCommun", "EditWinSrvSQLDonnee"})
        connect(ligne(QString::fromLatin1(nom)), &QLineEdit::textEdited, this,
                &TFormConfiguration::serveurModifie);
    // `editingFinished` comes when the user presses Enter or leaves the edit, so the replacement
    // of "%localAppData%" works on the finished text and not on a half-typed one. The loop
    // variable is captured by value, which gives each connection its own edit.
    for (const char* nom : {"EditWinCommun", "EditWinCompta", "EditWinPaie"}) {
        QLineEdit* e = ligne(QString::fromLatin1(nom));
        connect(e, &QLineEdit::editingFinished, this, [this, e] { remplacerLocalAppData(e); });
    }
    connect(ligne(QStringLiteral("EditRepExeSpec")), &QLineEdit::editingFinished, this,
            &TFormConfiguration::repExeSpecQuitte);
}

// Page "YavClient SQL": the central client's server, base and program.
void TFormConfiguration::construirePageYavClient() {
    TabSheetYavClient = new QWidget(this);
    TabSheetYavClient->setObjectName(QStringLiteral("TabSheetYavClient"));
    new QVBoxLayout(TabSheetYavClient);
    // These three rows have no "..." button, the program's path included, so their texts are typed
    // or set by code.
    ligneDossier(TabSheetYavClient, "Serveur", "EditYavClientServeur", false);
    ligneDossier(TabSheetYavClient, "Base", "EditYavClientBase", false);
    ligneDossier(TabSheetYavClient, "Chemin du programme", "EditYavClientChemin", false);
    CheckBoxYavClientForcerCodeCabinet =
        new QCheckBox(QStringLiteral("&Forcer le code cabinet devant le code client"), TabSheetYavClient);
    CheckBoxYavClientForcerCodeCabinet->setObjectName(QStringLiteral("CheckBoxYavClientForcerCodeCabinet"));
    CheckBoxYavClientForcerCodeCabinet->hide();
    TabSheetYavClient->layout()->addWidget(CheckBoxYavClientForcerCodeCabinet);
    // Both edits lead to one slot without an argument, so it is not told which of the two was
    // left. Leaving the program's path does not call it.
    for (const char* nom : {"EditYavClientServeur", "EditYavClientBase"})
        connect(ligne(QString::fromLatin1(nom)), &QLineEdit::editingFinished, this,
                &TFormConfiguration::yavClientQuitte);
}

// Page "G.E.D.": the product used and, for the document store, its server or its program.
void TFormConfiguration::construirePageGed() {
    TabSheetGED = new QWidget(this);
    TabSheetGED->setObjectName(QStringLiteral("TabSheetGED"));
    auto* lged = new QVBoxLayout(TabSheetGED);
    // Radio buttons with the same parent exclude each other, so both must stay children of this
    // group box for the choice to remain a single one.
    auto* groupe = new QGroupBox(QStringLiteral("Produit utilisé"), TabSheetGED);
    groupe->setObjectName(QStringLiteral("RadioGroupProduit"));
    auto* lgroupe = new QHBoxLayout(groupe);
    RadioButtonAucun = new QRadioButton(QStringLiteral("Aucun"), groupe);
    RadioButtonAucun->setObjectName(QStringLiteral("RadioButtonAucun"));
    RadioButtonGedVantor = new QRadioButton(QStringLiteral("Ged-Vantor"), groupe);
    RadioButtonGedVantor->setObjectName(QStringLiteral("RadioButtonGedVantor"));
    lgroupe->addWidget(RadioButtonAucun);
    lgroupe->addWidget(RadioButtonGedVantor);
    lged->addWidget(groupe);
    PageControlGED = new QStackedWidget(TabSheetGED);
    PageControlGED->setObjectName(QStringLiteral("PageControlGED"));
    lged->addWidget(PageControlGED, 1);
    // The two pages are created without a parent; PageControlGED takes ownership of them when they
    // are added.
    auto* aucun = new QWidget();
    aucun->setObjectName(QStringLiteral("TabSheetAucun"));
    new QVBoxLayout(aucun);
    aucun->layout()->addWidget(new QLabel(QStringLiteral("Aucun"), aucun));
    auto* produit = new QWidget();
    produit->setObjectName(QStringLiteral("TabSheetGedVantor"));
    new QVBoxLayout(produit);
    // The order of these two calls fixes the indexes used by the radio buttons below: 0 for
    // "Aucun", 1 for Ged-Vantor. The first page added is also the one displayed until a button is
    // checked.
    PageControlGED->addWidget(aucun);
    PageControlGED->addWidget(produit);
    // Created after `produit` has joined the stack. The server panel, the program panel and the
    // information label follow each other in that page's layout, and each panel has its own layout
    // so that it can be shown or hidden as a block.
    PanelGedVantorServeur = new QWidget(produit);
    PanelGedVantorServeur->setObjectName(QStringLiteral("PanelGedVantorServeur"));
    new QVBoxLayout(PanelGedVantorServeur);
    produit->layout()->addWidget(PanelGedVantorServeur);
    ligneDossier(PanelGedVantorServeur, "Serveur", "EditGedVantorServeur", false);
    ligneDossier(PanelGedVantorServeur, "Base", "EditGedVantorBase", false);
    CheckBoxGedVantorForcerCodeCabinet =
        new QCheckBox(QStringLiteral("&Forcer le code cabinet devant le code client"), PanelGedVantorServeur);
    CheckBoxGedVantorForcerCodeCabinet->setObjectName(QStringLiteral("CheckBoxGedVantorForcerCodeCabinet"));
    PanelGedVantorServeur->layout()->addWidget(CheckBoxGedVantorForcerCodeCabinet);
    PanelYavClient = new QWidget(produit);
    PanelYavClient->setObjectName(QStringLiteral("PanelYavClient"));
    new QVBoxLayout(PanelYavClient);
    produit->layout()->addWidget(PanelYavClient);
    ligneDossier(PanelYavClient, "Chemin du programme", "EditGedVantorChemin", false);
    LabelInfoGed = new QLabel(produit);
    LabelInfoGed->setObjectName(QStringLiteral("LabelInfoGed"));
    produit->layout()->addWidget(LabelInfoGed);
    // `toggled` also fires when code checks the button, so the page follows a configuration being
    // loaded as well as a click. A change of choice signals both buttons, one with false and one
    // with true; the test on `coche` lets just the newly checked one act.
    connect(RadioButtonAucun, &QRadioButton::toggled, this, [this](bool coche) {
        if (coche)
            PageControlGED->setCurrentIndex(0);
    });
    connect(RadioButtonGedVantor, &QRadioButton::toggled, this, [this](bool coche) {
        if (coche) {
            // The product's page is brought to the front before its content is adapted. Checking a
            // button that is already checked emits nothing, so adapterPageGed is not run again by
            // that route.
            PageControlGED->setCurrentIndex(1);
            adapterPageGed();
        }
    });
}

// Page "Applications DOS": the folders of the DOS applications.
void TFormConfiguration::construirePageDOS() {
    TabSheetDOS = new QWidget(this);
    TabSheetDOS->setObjectName(QStringLiteral("TabSheetDOS"));
    new QVBoxLayout(TabSheetDOS);
    // These rows keep the default "..." connection, so their buttons go to choisirDossier, with
    // names such as "XPBitBtnDOSPaie" for "EditDOSPaie".
    ligneDossier(TabSheetDOS, "Programmes", "EditDOSProgramme");
    ligneDossier(TabSheetDOS, "Résidents", "EditDOSCommun");
    ligneDossier(TabSheetDOS, "Comptabilité/Immobilisation", "EditDOSCompta");
    ligneDossier(TabSheetDOS, "Paie", "EditDOSPaie");
    ligneDossier(TabSheetDOS, "Gestion de cabinet", "EditDOSGestCab");
    ligneDossier(TabSheetDOS, "Temporaire", "EditDOSTemporaire");
    // The returned row is kept in a member and named, because label, edit and button have to
    // appear or disappear together. It starts hidden.
    PanelRevAO = ligneDossier(TabSheetDOS, "Répertoire de configuration REV'AO", "EditDOSRevAO");
    PanelRevAO->setObjectName(QStringLiteral("PanelRevAO"));
    PanelRevAO->hide();
}

// Page "Préférences": the background image and the start-up checks.
void TFormConfiguration::construirePagePreferences() {
    TabSheetPreferences = new QWidget(this);
    TabSheetPreferences->setObjectName(QStringLiteral("TabSheetPreferences"));
    new QVBoxLayout(TabSheetPreferences);
    // Built like a folder row, but the text is the path of an image file, so brancherChoixSpeciaux
    // replaces the folder choice of its button with a file choice.
    ligneDossier(TabSheetPreferences, "Image de fond", "EditImageFond");
    // Creates a check box at the bottom of the page and returns it, so the order of the three
    // calls is the order on screen.
    auto boite = [this](const char* nom, const char* texte) {
        auto* c = new QCheckBox(QString::fromUtf8(texte), TabSheetPreferences);
        c->setObjectName(QString::fromLatin1(nom));
        TabSheetPreferences->layout()->addWidget(c);
        return c;
    };
    CheckBoxVerifierMaj =
        boite("CheckBoxVerifierMaj",
              "Vérifier la présence d'une mise à jour internet lors du lancement de l'application ");
    CheckBoxActuPaie = boite("CheckBoxActuPaie", "Affichage des actualités de la paie");
    CheckBoxActuCompta = boite("CheckBoxActuCompta", "Affichage des actualités de la comptabilité");
    // Both news boxes share actualitesModifiees, which receives the box and the product it stands
    // for. With `clicked`, setting the box from code does not call it.
    connect(CheckBoxActuPaie, &QCheckBox::clicked, this,
            [this] { actualitesModifiees(CheckBoxActuPaie, QStringLiteral("JoxPaie")); });
    connect(CheckBoxActuCompta, &QCheckBox::clicked, this,
            [this] { actualitesModifiees(CheckBoxActuCompta, QStringLiteral("DazAdoroz")); });
}

// Bottom: the default parameters' buttons.
void TFormConfiguration::construireParametrageParDefaut(QVBoxLayout& principal) {
    PanelBas = new QWidget(this);
    PanelBas->setObjectName(QStringLiteral("PanelBas"));
    // Installed before the two boutonDans calls, which would otherwise find no layout on PanelBas.
    new QHBoxLayout(PanelBas);
    BitBtnDefinirParDefaut =
        boutonDans(PanelBas, "BitBtnDefinirParDefaut", "&Définir comme paramétrage par défaut");
    BitBtnReprendreParDefaut =
        boutonDans(PanelBas, "BitBtnReprendreParDefaut", "Reprendre le &paramétrage par défaut");
    principal.addWidget(PanelBas);
    connect(BitBtnDefinirParDefaut, &QPushButton::clicked, this, &TFormConfiguration::DefinirParDefaut);
    connect(BitBtnReprendreParDefaut, &QPushButton::clicked, this, &TFormConfiguration::ReprendreParDefaut);
}

// The "..." of the special rows: the root, the specific programs' folder and the background image.
void TFormConfiguration::brancherChoixSpeciaux() {
    // With null for the signal and the method, this removes every connection from the button to
    // the window, here the choisirDossier one made by ligneDossier. Without it, one click would
    // open two choices in a row. It has to come before the new connection, which it would remove
    // as well.
    disconnect(findChild<QPushButton*>(QStringLiteral("XPBitBtnRacine")), nullptr, this, nullptr);
    connect(findChild<QPushButton*>(QStringLiteral("XPBitBtnRacine")), &QPushButton::clicked, this, [this] {
        const QString r = choisirRepertoire(QStringLiteral("Choix du répertoire racine"),
                                            ligne(QStringLiteral("EditRacine"))->text());
        // Cancelling returns an empty string and leaves the text as it was. A chosen root is just
        // written in the edit; "Appliquer" does the rest.
        if (!r.isEmpty())
            ligne(QStringLiteral("EditRacine"))->setText(r);
    });
    disconnect(findChild<QPushButton*>(QStringLiteral("XPBitBtnRepExeSpec")), nullptr, this, nullptr);
    connect(
        findChild<QPushButton*>(QStringLiteral("XPBitBtnRepExeSpec")), &QPushButton::clicked, this, [this] {
            const QString r = choisirRepertoire(QString(), ligne(QStringLiteral("EditRepExeSpec"))->text());
            if (!r.isEmpty()) {
                ligne(QStringLiteral("EditRepExeSpec"))->setText(r);
                // setText does not emit `editingFinished`, so the handler that runs when the user
                // leaves the edit is called by hand. Otherwise a folder chosen here would be shown
                // without being taken into account until the edit was next left.
                repExeSpecQuitte();
            }
        });
    disconnect(findChild<QPushButton*>(QStringLiteral("XPBitBtnImageFond")), nullptr, this, nullptr);
    // The current image path is passed as the starting point of the file dialog, and the edit
    // changes only if a file was chosen.
    connect(findChild<QPushButton*>(QStringLiteral("XPBitBtnImageFond")), &QPushButton::clicked, this,
            [this] {
                const QString r = choisirImage(QStringLiteral("Bitmaps (*.bmp);;JPEG (*.jpg)"),
                                               ligne(QStringLiteral("EditImageFond"))->text());
                if (!r.isEmpty())
                    ligne(QStringLiteral("EditImageFond"))->setText(r);
            });
}
