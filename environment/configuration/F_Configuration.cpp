/*
 * Edits the numbered configurations kept in the registry, checks them, and writes them to or
 * restores them from one text file. The window works on a single record, ConfigRep: AfficherConfig
 * copies it to the fields, Valider checks the fields through ValiderValeursConfiguration, and
 * Enregistrer copies them back and saves. Number -1 is the default configuration and 0 to 99 are
 * the listed ones; the combo box, libelles_ and numeros_ run in parallel and must change together.
 * Connecter logs in to the central client, then prepares a database server and, for the commons,
 * its schema. Leaving the window goes through terminer, which validates, saves and makes the shown
 * configuration the default.
 */
#include "environment/configuration/F_Configuration.h"

#include "data/U_NomsBases.h"
#include "foundation/macros/U_FicheMacro.h"

#include "data/U_AccesMoteur.h"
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

// ---- Rules

QString DevelopperLocalAppData(const QString& texte) {
    const QString motif = QStringLiteral("%localAppData%");
    const qsizetype i = texte.indexOf(motif, 0, Qt::CaseInsensitive);
    if (i < 0)
        return texte;
    // The replacement is done on a copy at the position found, so the caller's text is untouched
    // and a second marker in the same text would stay.
    return QString(texte).replace(i, motif.size(), DevelopperVariables(QStringLiteral("%LOCALAPPDATA%")));
}

// A transfer entry may be a numeric host with a port instead of a folder: dots and colons are
// removed and what is left must be a number. Any other text has to start with "/", which also
// refuses a path whose variable has not been expanded.
bool CheminConfigurationValide(const QString& texte, bool transfert) {
    if (transfert) {
        QString chiffres = texte;
        chiffres.remove(u'.').remove(u':');
        if (EstNumerique(chiffres))
            return true;
    }
    return texte.startsWith(u'/');
}

namespace {

const QString kPointVirgule =
    QStringLiteral("Le caractère \";\" n'est pas autorisé dans un paramètre de configuration (%1) !");

} // namespace

// Returns the message to show, or an empty string when the name can be used. A final "*" is
// refused because the list adds that character to mark the default configuration.
QString VerifierNomConfiguration(const QString& nom, const QStringList& entrees) {
    if (nom.isEmpty() || nom.endsWith(u'*'))
        return QStringLiteral(
                   "Vous ne pouvez pas utiliser un nom de configuration vide ou qui se termine par le "
                   "caractère \"%1\".")
            .arg(QStringLiteral("*"));
    if (nom.contains(u';'))
        return kPointVirgule.arg(nom);
    const QString cle = SupprimerAccents(nom);
    // Each entry is taken by value, so cutting its "*" does not change the caller's list. Names
    // are compared after SupprimerAccents, so two that differ by accents alone count as the same.
    for (QString e : entrees) {
        if (e.endsWith(u'*'))
            e.chop(1);
        if (SupprimerAccents(e) == cle)
            return QStringLiteral("Cette configuration existe déjà !");
    }
    return QString();
}

// Stops at the first failure, in this order: paths, semicolons in the server texts, the pair of
// SQL servers, their pending connections, then the Ged server and base. It touches no widget: the
// values come in v and the one question to the user goes through the callback.
TResultatValidation ValiderValeursConfiguration(const TValeursValidation& v,
                                                const TQuestionDisque& question) {
    TResultatValidation r;
    // Fills the shared result and returns a copy of it. As r is captured by reference, a caller
    // can also run this and then complete r itself, as the Ged check does with PageGed.
    auto echec = [&r](const QString& message, const QString& controle = QString(), bool edition = false) {
        r.Valide = false;
        r.Message = message;
        r.Controle = controle;
        r.ModeEdition = edition;
        return r;
    };
    // Set once the question of the temporary folder is settled, so that the user is asked about a
    // non-local disk and agrees at most one time although several paths may be marked temporary.
    bool repondu = false;
    for (const TCheminAValider& c : v.Chemins) {
        if (!c.Texte.isEmpty()) {
            if (c.Texte.contains(u';'))
                return echec(kPointVirgule.arg(c.Texte), c.Controle, true);
            if (!CheminConfigurationValide(c.Texte, c.Transfert))
                return echec(QStringLiteral("Le chemin spécifié n'est pas valide (%1) !").arg(c.Texte),
                             c.Controle, true);
        }
        if (!c.Temporaire || repondu)
            continue;
        // An empty temporary path settles the question for those after it. A local one does not:
        // with a local first path and a network second path, the second still raises the question.
        if (c.Texte.isEmpty()) {
            repondu = true;
        } else if (DisqueNonLocal(c.Texte)) {
            const QString q =
                QStringLiteral(
                    "Le disque spécifié pour le répertoire temporaire n'est pas un lecteur local. Nous vous "
                    "conseillons d'utiliser un disque local (par exemple le disque \"C\").\r\nVoulez-vous "
                    "continuer et utiliser le répertoire \"%1\" ?")
                    .arg(c.Texte);
            // A refusal returns no message, since the user has just answered a dialog; the caller
            // then only goes back to the field in edit mode.
            if (!question(q))
                return echec(QString(), c.Controle, true);
            repondu = true;
        }
    }
    for (const QString* t :
         {&v.SrvCommuns, &v.SrvDossiers, &v.YavServeur, &v.YavBase, &v.GedServeur, &v.GedBase})
        if (t->contains(u';'))
            return echec(kPointVirgule.arg(*t));

    const QString communsVide = QStringLiteral("Le Serveur SQL des communs n'est pas renseigné !");
    const QString dossiersVide = QStringLiteral("Le Serveur SQL des dossiers n'est pas renseigné !");
    const bool communs = !v.SrvCommuns.trimmed().isEmpty(), dossiers = !v.SrvDossiers.trimmed().isEmpty();
    // A new configuration needs both servers or neither. With the commons filled and the dossiers
    // blank, the message names the dossiers' server.
    if (v.NouvelleConfig && communs != dossiers)
        return echec(communs ? dossiersVide : communsVide);
    // An existing configuration on SQL commons needs both servers; when both are blank the commons
    // are reported.
    if (!v.NouvelleConfig && v.CommunsSQLExiges && (!communs || !dossiers))
        return echec(communs ? dossiersVide : communsVide);
    if (communs && dossiers) {
        // Tested before the two connections because their buttons are enabled in edit mode only
        // once the client's server and base are filled.
        if (v.YavServeur.trimmed().isEmpty() || v.YavBase.trimmed().isEmpty())
            return echec(QStringLiteral(
                "Vous devez renseigner le serveur et la base de l'onglet \"YavClient SQL\".\r\n"
                "Ensuite vous devrez vous connecter aux Serveurs SQL des communs et des dossiers."));
        // An active button means that the server typed is not yet connected: Connecter disables it
        // on success and serveurModifie enables it again when the text changes.
        if (v.ConnecterCommunsActif)
            return echec(QStringLiteral("Vous devez vous connecter au Serveur SQL des communs !"));
        if (v.ConnecterDossiersActif)
            return echec(QStringLiteral("Vous devez vous connecter au Serveur SQL des dossiers !"));
    }
    if (v.PanelGedVisible && v.GedVantorChoisi && (v.GedServeur.isEmpty() || v.GedBase.isEmpty())) {
        echec(v.GedServeur.isEmpty() ? QStringLiteral("Le nom du serveur Ged-Vantor n'est pas renseigné !")
                                     : QStringLiteral("Le nom de la base Ged-Vantor n'est pas renseigné !"));
        // This failure concerns a whole page, so it carries no field name and asks the caller to
        // open the Ged page.
        r.PageGed = true;
        return r;
    }
    return r;
}

// Closes the gap left by a deleted configuration, since the loops over the registry stop at the
// first missing number. Deleting 2 when the last is 4 copies 3 to 2, then 4 to 3, and removes 4.
// When the deleted one is the last, nothing is copied.
void DecalerConfigurations(int Supprimee, int Derniere) {
    for (int i = Supprimee; i < Derniere; ++i) {
        TConfigRep c;
        // One object is read under number i + 1 and saved under i. Going upwards matters: each
        // configuration is read before its own number is overwritten.
        c.NumConfig = i + 1;
        c.Lire(false);
        c.NumConfig = i;
        c.Enregistrer(false, c.ConfigRecupereeDepuisGI());
    }
    // After the shift the last number is the one left over, so it is removed here, whichever
    // configuration was chosen for deletion.
    EnvironnementZuv().SupprimerEnvironnementYAV(Derniere);
    TConfigRep derniere;
    derniere.NumConfig = Derniere;
    derniere.Supprimer();
}

// ---- Hooks

namespace {

// Whether the schema exists on the server "host[:port]", with the system account: a connection
// without schema and a query of INFORMATION_SCHEMA.
bool schemaExiste(const QString& serveur, const QString& utilisateur, const QString& motDePasse,
                  const QString& schema) {
    QString hote;
    int port = 0;
    DecomposerServeurMySQL(serveur, hote, port);
    return AccesMoteur::SchemaServeurExiste(hote, port, utilisateur, motDePasse, schema);
}

} // namespace

// One set of hooks for the process, returned by reference so that a caller can install a
// replacement.
TCrochetsFormConfiguration& CrochetsFormConfiguration() {
    static TCrochetsFormConfiguration c;
    return c;
}

namespace {

bool saisirTexte(const QString& titre, const QString& invite, QString& valeur) {
    // An installed hook takes the place of the input box, so names can be supplied without a
    // dialog. In the box, valeur is both the proposed text and the answer, and it stays as it was
    // on cancel.
    if (const auto& f = CrochetsFormConfiguration().SaisirTexte)
        return f(titre, invite, valeur);
    bool ok = false;
    const QString v =
        QInputDialog::getText(QApplication::activeWindow(), titre, invite, QLineEdit::Normal, valeur, &ok);
    if (ok)
        valeur = v;
    return ok;
}

void informer(const QString& message) {
    _MessageDlg(message, mtInformation, mbOK, 0);
}

// Fields whose browse button follows the same naming: "EditWinCommun" goes with
// "XPBitBtnWinCommun". changerModeEdition uses both widgets without a null test, so a name added
// here needs both to exist. The program folder is left out because it has a rule of its own there.
const char* const kEditsProduction[] = {"EditWinCommun",     "EditWinCompta",  "EditWinPaie",
                                        "EditWinTemporaire", "EditWinEtats",   "EditWinImages",
                                        "EditWinTransfert",  "EditWinScanBank"};

QString cleActualites(const QString& produit) {
    return QStringLiteral("Software\\TILGO-DREMU\\") + produit + QStringLiteral("\\ZuvNotification");
}

} // namespace

// ---- Window

TFormConfiguration::TFormConfiguration(QWidget* Owner)
    : TFicheMacro(Owner), ConfigRep(std::make_unique<TConfigRep>()) {
    setObjectName(QStringLiteral("FormConfiguration"));
    setWindowTitle(QStringLiteral("Configuration"));
    // The widgets have to exist before anything else, as the other methods look them up by name or
    // use them directly.
    construire();
    // The running executable's name decides what may be edited. The third value, tecZUVConfigProd,
    // is not chosen here; it is the one that makes configurationEditable answer true without
    // condition.
    ExeEnCours =
        NomExecutable().contains(QStringLiteral("joxmenu"), Qt::CaseInsensitive) ? tecJOXMenu : tecProduction;
}

TFormConfiguration::~TFormConfiguration() = default;

void TFormConfiguration::SetBoutonsParamDefaut(bool v) {
    PanelBas->setVisible(v);
}

void TFormConfiguration::showEvent(QShowEvent* e) {
    TFicheMacro::showEvent(e);
    // Qt sends a show event each time the window is shown again. The flag lets the loading run
    // once, so that a later one does not replace what the user has typed.
    if (!affiche_) {
        affiche_ = true;
        FormShow();
    }
}

// Prepares the registry before filling the window: the default entry and configuration 0 are
// written when missing, and then the list is loaded. The choice of the visible pages comes last
// because it depends on the configuration then shown.
void TFormConfiguration::FormShow() {
    try {
        UserAdmin = UtilisateurAdministrateur();
    } catch (const EAbort&) {
        // EAbort is the request to end the program and must go through. Any other failure just
        // leaves the user without administrator rights in this window.
        throw;
    } catch (const std::exception& e) {
        UserAdmin = false;
        _MessageDlg(QStringLiteral("Erreur lors de la récupération des droits administrateur : \"%1\")")
                        .arg(MessageException(e)),
                    mtError, mbOK, 0);
    }
    modifEnCours_ = false;
    RepExeSpec = RepertoireExecutablesProduit();
    for (const auto& [boite, produit] : {std::pair{CheckBoxActuPaie, QStringLiteral("JoxPaie")},
                                         std::pair{CheckBoxActuCompta, QStringLiteral("DazAdoroz")}}) {
        const QString v =
            LireRegistreIni(HKEY_CURRENT_USER, cleActualites(produit), QStringLiteral("MontrerAuLancement"));
        // A value never written counts as ticked; otherwise the box is ticked for "VRAI" alone.
        boite->setChecked(v.isEmpty() || v == u"VRAI");
    }
    // Has to be read before the saves below, which write configurations to the registry and would
    // hide that this is a first installation.
    InstalEnCours = NouvelleConfig = !ConfigurationRegistreExiste();
    ConfigRep->NumConfig = -1;
    ConfigRep->Lire(false);
    // The default entry is saved again when it has no label or lacks the "Programme GED" value, so
    // that the later reads find both.
    if (ConfigRep->Libelle.isEmpty() ||
        !Registre(HKEY_CURRENT_USER).valeur(CleConfiguration(-1), QStringLiteral("Programme GED"))) {
        if (ConfigRep->Libelle.isEmpty())
            ConfigRep->Libelle = QStringLiteral("Défaut");
        ConfigRep->Enregistrer(false, false);
    }
    if (!Registre(HKEY_CURRENT_USER).valeur(CleConfiguration(0), QStringLiteral("Libelle"))) {
        // Configuration 0 is made from the default entry just read: the record keeps its values
        // and only its number changes before the save.
        ConfigRep->NumConfig = 0;
        ConfigRep->Enregistrer(NouvelleConfig, false);
    }
    afficherConfigurationParDefaut();
    if (ComboBoxConfig->isEnabled())
        ComboBoxConfig->setFocus();
    PageControl->setCurrentWidget(TabSheetProduction);
    // The DOS page stays hidden until the key combination handled in keyPressEvent shows it.
    PageControl->setTabVisible(PageControl->indexOf(TabSheetDOS), false);
    PanelRepExeSpec->setVisible(ExeEnCours != tecProduction);

    // The page of the central client depends on the first case that applies: the open firm's link,
    // the client's ini section for a new installation, SQL commons, else the flag stored in the
    // file commons.
    bool yavVisible = false;
    if (CabinetOuvert()) {
        yavVisible = CabinetLieYavClient();
    } else if (NouvelleConfig) {
        yavVisible = IniSectionExiste(CheminIniClientVeskel(), QStringLiteral("DOVIVADUZIR"));
    } else if (EnvironnementZuv().EnvironnementCommunsSQL(ConfigRep->NumConfig)) {
        yavVisible = true;
    } else {
        // The commons file is looked up without regard to case. When it is not found, no base is
        // opened and the page stays hidden.
        const QString communs = TrouverFichierSansCasse(ConfigRep->WinCommun, kFichierCCommun);
        if (!communs.isEmpty()) {
            try {
                TZuvDataBase base;
                base.SetDatabaseName(QStringLiteral("DB_CONFIG"));
                InitBDD(&base, communs, false);
                QStringList valeurs;
                base.Executer(QStringLiteral("SELECT CAB_YAV_CLIENT FROM CABINET WHERE (CAB_CODE = \"1\")"),
                              valeurs);
                // Firm "1" decides, with "O" meaning linked; an empty result counts as not linked.
                yavVisible = !valeurs.isEmpty() && valeurs.first().trimmed() == u"O";
                base.Close();
            } catch (const EAbort&) {
                throw;
            } catch (const std::exception&) {
                yavVisible = false; // an unreadable commons base hides the page
            }
        }
    }
    PageControl->setTabVisible(PageControl->indexOf(TabSheetYavClient), yavVisible);
    // Must come after the page's visibility is set, as adapterPageGed reads it to decide which
    // panels to show.
    adapterPageGed();
}

void TFormConfiguration::adapterPageGed() {
    const bool yavVisible = PageControl->isTabVisible(PageControl->indexOf(TabSheetYavClient));
    const bool installee =
        IniSectionExiste(CheminIniClientVeskel(), QStringLiteral("DOVIVADUZIR")) || GedInstallee();
    QPalette p = LabelInfoGed->palette();
    // The Ged server and base can be typed on either of two pages, so one set is shown: the client
    // page's when that page is visible, else the Ged page's own. Enregistrer makes the same choice
    // when it reads them back.
    if (installee) {
        PanelYavClient->show();
        PanelGedVantorServeur->setVisible(!yavVisible);
        CheckBoxGedVantorForcerCodeCabinet->setVisible(!yavVisible);
        LabelInfoGed->setText(
            QStringLiteral("Le paramétrage utilisé par GedVantor est défini dans l'onglet YavClient"));
        p.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
        LabelInfoGed->setVisible(yavVisible);
    } else {
        PanelYavClient->hide();
        PanelGedVantorServeur->hide();
        LabelInfoGed->setText(QStringLiteral("Attention: Installation de GedVantor introuvable."));
        p.setColor(QPalette::WindowText, Qt::red);
        LabelInfoGed->show();
    }
    // palette() gave a copy, so the new colour takes effect only once it is set back on the label.
    LabelInfoGed->setPalette(p);
}

void TFormConfiguration::ChargerListe() {
    // The switch is on just while the list is read. The scope guard turns it off on each way out,
    // an exception included, so it cannot leak into later work.
    EnvironnementZuv().UtiliserConnexionEnCours = true;
    const auto fin = qScopeGuard([] { EnvironnementZuv().UtiliserConnexionEnCours = false; });
    TConfigRep defaut;
    defaut.Lire(true);
    ComboBoxConfig->clear();
    libelles_.clear();
    numeros_.clear();
    for (int i = 0; i <= 99; ++i) {
        TConfigRep c;
        c.NumConfig = i;
        // Configurations are numbered without gaps, so the first missing number ends the list; one
        // stored after a gap would not be shown.
        if (!c.Existe())
            break;
        c.Lire(false);
        // An entry without a label is passed over, so list position and number can differ: if
        // number 1 has no label, position 1 is number 2. That is why numeros_ is kept beside the
        // list.
        if (c.Libelle.isEmpty())
            continue;
        const bool estDefaut = c.Libelle.compare(defaut.Libelle, Qt::CaseInsensitive) == 0;
        // The shown text is cut to 40 characters and may carry the "*", so comparisons use
        // libelles_, which holds the full label.
        ComboBoxConfig->addItem(c.Libelle.left(40) + (estDefaut ? QStringLiteral("*") : QString()));
        libelles_ << c.Libelle;
        numeros_ << i;
    }
}

// The list rebuilt, and the entry of the default configuration's label read and shown.
void TFormConfiguration::afficherConfigurationParDefaut() {
    ChargerListe();
    TConfigRep defaut;
    defaut.Lire(true);
    int index = -1;
    for (int i = 0; i < libelles_.size() && index < 0; ++i)
        if (libelles_[i].compare(defaut.Libelle, Qt::CaseInsensitive) == 0)
            index = i;
    // When no label matches, index stays -1 and value() answers -1, so the default entry itself is
    // read and shown.
    ConfigRep->NumConfig = numeros_.value(index, -1);
    ConfigRep->Lire(false);
    AfficherConfig();
}

// The input box, then the name check (its message shown); false when cancelled or refused.
bool TFormConfiguration::saisirNom(const QString& titre, const QString& invite, QString& nom) {
    if (!saisirTexte(titre, invite, nom))
        return false;
    // Checked against the full labels rather than the combo texts, where two long names could look
    // the same after the cut at 40 characters.
    const QString erreur = VerifierNomConfiguration(nom, libelles_);
    if (erreur.isEmpty())
        return true;
    MessageAvertissement(erreur);
    return false;
}

// The default is recognised by its label as the registry holds it now, without regard to case. An
// index out of range answers false, so a caller may pass -1.
bool TFormConfiguration::estConfigurationParDefaut(int index) const {
    return index >= 0 && index < libelles_.size() &&
           libelles_[index].compare(
               LireRegistreIni(HKEY_CURRENT_USER, CleConfiguration(-1), QStringLiteral("Libelle")),
               Qt::CaseInsensitive) == 0;
}

bool TFormConfiguration::configurationEditable() const {
    switch (ExeEnCours) {
    case tecZUVConfigProd:
        return true;
    case tecJOXMenu:
        // From the menu, a configuration with both a central server and a central base is
        // read-only, as it is then kept centrally; if either is empty it can be edited.
        return ConfigRep->GedVantorServeur.isEmpty() || ConfigRep->GedVantorBase.isEmpty();
    default:
        return false;
    }
}

// Refreshes the whole window from ConfigRep: texts, boxes, visible panels and what is enabled. It
// discards what is in the fields, so callers save or validate before replacing the record.
void TFormConfiguration::AfficherConfig() {
    const TConfigRep& c = *ConfigRep;
    resize(width(), 640);
    // Stored before the combo box moves, so that ChangerConfiguration, if called for that move,
    // sees the same index and returns. The value is -1 when the record is not in the list, which
    // clears the selection.
    indexCourant_ = numeros_.indexOf(c.NumConfig);
    ComboBoxConfig->setCurrentIndex(indexCourant_);
    LabelNumero->setText(QStringLiteral("N°: %1").arg(indexCourant_));
    ligne(QStringLiteral("EditWinProgramme"))->setText(c.WinProgramme);
    QLineEdit* programmesSpecifiques = ligne(QStringLiteral("EditWinProgrammeSpec"));
    // When a program folder is set for the machine, it is shown in a field of its own beside the
    // configuration's folder.
    if (!RepExeSpec.isEmpty()) {
        programmesSpecifiques->setText(RepExeSpec);
        programmesSpecifiques->show();
    } else {
        programmesSpecifiques->hide();
    }
    // Field names paired with the values they show. The Ged and client pages both receive the same
    // server and base, so the two pages agree whichever one is visible.
    const std::pair<const char*, const QString*> textes[] = {{"EditWinCommun", &c.WinCommun},
                                                             {"EditWinCompta", &c.WinCompta},
                                                             {"EditWinPaie", &c.WinPaie},
                                                             {"EditWinTemporaire", &c.WinTemporaire},
                                                             {"EditWinEtats", &c.WinEtats},
                                                             {"EditWinImages", &c.WinImages},
                                                             {"EditWinTransfert", &c.WinTransfert},
                                                             {"EditWinScanBank", &c.WinScanBank},
                                                             {"EditDOSProgramme", &c.DOSProgramme},
                                                             {"EditDOSCommun", &c.DOSCommun},
                                                             {"EditDOSCompta", &c.DOSCompta},
                                                             {"EditDOSPaie", &c.DOSPaie},
                                                             {"EditDOSGestCab", &c.DOSGestCab},
                                                             {"EditDOSTemporaire", &c.DOSTemporaire},
                                                             {"EditDOSRevAO", &c.DOSRevAO},
                                                             {"EditGedVantorServeur", &c.GedVantorServeur},
                                                             {"EditGedVantorBase", &c.GedVantorBase},
                                                             {"EditYavClientServeur", &c.GedVantorServeur},
                                                             {"EditYavClientBase", &c.GedVantorBase},
                                                             {"EditWinSrvSQLCommun", &c.WinAdrSrvCommuns},
                                                             {"EditWinSrvSQLDonnee", &c.WinAdrSrvDonnees},
                                                             {"EditImageFond", &c.ImageFond}};
    for (const auto& [nom, valeur] : textes)
        ligne(QString::fromLatin1(nom))->setText(*valeur);
    CheckBoxConfigMaj->setChecked(c.WinConfigMaj);
    CheckBoxRecupParamPerso->setChecked(c.WinRecupParamPerso);
    CheckBoxRecupParamPerso->setEnabled(c.WinConfigMaj);
    (c.ProgrammeGed == 2 ? RadioButtonGedVantor : RadioButtonAucun)->setChecked(true);
    CheckBoxGedVantorForcerCodeCabinet->setChecked(c.GedVantorForcerCodeCabinet);
    CheckBoxYavClientForcerCodeCabinet->setChecked(c.GedVantorForcerCodeCabinet);
    const QString cheminGed = RepertoireInstallationGed();
    ligne(QStringLiteral("EditGedVantorChemin"))->setText(cheminGed);
    ligne(QStringLiteral("EditYavClientChemin"))->setText(cheminGed);

    // The server panels appear for a configuration on SQL commons, or in the configuration program
    // when the configuration is new, as that is where the servers are first chosen.
    const bool serveurs = EnvironnementZuv().EnvironnementCommunsSQL(c.NumConfig) ||
                          (ExeEnCours == tecZUVConfigProd && NouvelleConfig);
    PanelSrvSQLCommun->setVisible(serveurs);
    PanelSrvSQLDonnee->setVisible(serveurs);
    if (serveurs)
        resize(width(), 720);
    // On a smaller screen (800x600) the window keeps inside it.
    GarderDansEcran(this);
    // The servers as saved. serveurModifie compares the typed text with them to tell whether a new
    // connection is needed.
    SrvSQLCommunsEnCours = c.WinAdrSrvCommuns;
    SrvSQLDossiersEnCours = c.WinAdrSrvDonnees;
    CheckBoxVerifierMaj->setChecked(c.VerifierMajFtp);

    const bool editable = configurationEditable();
    findChild<QWidget*>(QStringLiteral("PanelRacine"))->setEnabled(editable);
    BitBtnModifier->setEnabled(editable);
    BitBtnSupprimer->setEnabled(editable);
    findChild<QWidget*>(QStringLiteral("RadioGroupProduit"))->setEnabled(editable);
    const bool liste = ExeEnCours != tecProduction;
    PanelBoutons->setEnabled(liste);
    BitBtnAjouter->setEnabled(liste);
    ComboBoxConfig->setEnabled(liste);
    CheckBoxConfigMaj->setEnabled(liste);
    CheckBoxRecupParamPerso->setEnabled(liste && c.WinConfigMaj);
    // Set whatever the mode, so the window can still be closed when the configuration is
    // read-only.
    BitBtnFermer->setEnabled(true);
    BitBtnDefinirParDefaut->setVisible(ExeEnCours == tecZUVConfigProd);
    BitBtnReprendreParDefaut->setVisible(ExeEnCours == tecZUVConfigProd);
    for (const char* nom : {"EditYavClientServeur", "EditYavClientBase"})
        ligne(QString::fromLatin1(nom))->setEnabled(ExeEnCours == tecZUVConfigProd);
    LabelConfigCentrale = findChild<QLabel*>(QStringLiteral("LabelConfigCentrale"));
    // AfficherConfig runs at each change of configuration, so the label is created once and found
    // by its name afterwards; without this test labels would pile up on the page.
    if (!LabelConfigCentrale) {
        LabelConfigCentrale =
            new QLabel(QStringLiteral("Configuration enregistrée dans la gestion interne et déploiement "
                                      "implicite sur les postes et/ou sessions TSE."),
                       TabSheetProduction);
        LabelConfigCentrale->setObjectName(QStringLiteral("LabelConfigCentrale"));
        LabelConfigCentrale->setWordWrap(true);
        TabSheetProduction->layout()->addWidget(LabelConfigCentrale);
    }
    LabelConfigCentrale->setVisible(!c.GedVantorServeur.isEmpty() && !c.GedVantorBase.isEmpty());
    QLineEdit* repExe = ligne(QStringLiteral("EditRepExeSpec"));
    repExe->setText(RepExeSpec);
    repExe->setEnabled(UserAdmin);
    findChild<QPushButton*>(QStringLiteral("XPBitBtnRepExeSpec"))->setVisible(UserAdmin);
    // Comes last because it reads the client's server and base from the fields just filled; it
    // leaves the paths locked until the user asks to modify them.
    changerModeEdition(false);
}

void TFormConfiguration::changerModeEdition(bool actif) {
    modifEnCours_ = actif;
    for (const char* nom : kEditsProduction) {
        ligne(QString::fromLatin1(nom))->setEnabled(actif);
        // mid(4) drops "Edit" from the field's name, which gives the end of its button's name.
        findChild<QPushButton*>(QStringLiteral("XPBitBtn") + QString::fromLatin1(nom).mid(4))
            ->setEnabled(actif);
    }
    // With a machine-wide program folder in force the configuration's own folder stays locked,
    // even in edit mode.
    ligne(QStringLiteral("EditWinProgramme"))->setEnabled(actif && RepExeSpec.isEmpty());
    findChild<QPushButton*>(QStringLiteral("XPBitBtnWinProgramme"))->setEnabled(actif);
    const bool yav = !ligne(QStringLiteral("EditYavClientServeur"))->text().isEmpty() &&
                     !ligne(QStringLiteral("EditYavClientBase"))->text().isEmpty();
    // The server texts can be changed in two cases: a new configuration whose client server and
    // base are known, or SQL commons while neither the aCompta nor the aPaie bit is set in
    // AppliEnCours.
    const bool serveurs =
        (NouvelleConfig && yav) || (EnvironnementZuv().EnvironnementCommunsSQL(ConfigRep->NumConfig) &&
                                    !(AppliEnCours & (aCompta | aPaie)));
    for (const char* nom : {"EditWinSrvSQLCommun", "EditWinSrvSQLDonnee"})
        ligne(QString::fromLatin1(nom))->setEnabled(serveurs && actif);
    // Connecting, which may create the commons schema, is offered for a new configuration and
    // needs the client's server and base, since the login goes there first.
    BitBtnConnecterCommun->setEnabled(actif && NouvelleConfig && yav);
    BitBtnConnecterDonnee->setEnabled(actif && NouvelleConfig && yav);
}

void TFormConfiguration::activerControle(const QString& nom, bool pageGed) {
    if (pageGed) {
        PageControl->setCurrentWidget(TabSheetGED);
        PageControlGED->setCurrentIndex(1);
        return;
    }
    QLineEdit* e = ligne(nom);
    if (!e)
        return;
    // The page that holds the field is brought forward before the focus is given, so the user sees
    // the field the message is about.
    for (QWidget* page : {TabSheetProduction, TabSheetDOS})
        if (page->isAncestorOf(e))
            PageControl->setCurrentWidget(page);
    e->setFocus();
}

bool TFormConfiguration::Valider() {
    // Expanded before the checks, because a path still starting with "%" would be refused for not
    // starting with "/".
    for (const char* nom : {"EditWinCommun", "EditWinCompta", "EditWinPaie"})
        remplacerLocalAppData(ligne(QString::fromLatin1(nom)));
    TValeursValidation v;
    // Each entry gives the field, whether it is a transfer entry and whether it is a temporary
    // folder. The order is the order of checking, so it decides which error the user sees first.
    const std::tuple<const char*, bool, bool> chemins[] = {
        {"EditWinProgramme", false, false}, {"EditWinCommun", false, false},
        {"EditWinCompta", false, false},    {"EditWinPaie", false, false},
        {"EditWinTemporaire", false, true}, {"EditWinEtats", false, false},
        {"EditWinImages", false, false},    {"EditWinTransfert", true, false},
        {"EditWinScanBank", false, false},  {"EditDOSProgramme", false, false},
        {"EditDOSCommun", false, false},    {"EditDOSCompta", false, false},
        {"EditDOSPaie", false, false},      {"EditDOSGestCab", false, false},
        {"EditDOSTemporaire", false, true}, {"EditDOSRevAO", false, false}};
    for (const auto& [nom, transfert, temporaire] : chemins)
        v.Chemins << TCheminAValider{QString::fromLatin1(nom), ligne(QString::fromLatin1(nom))->text(),
                                     transfert, temporaire};
    v.NouvelleConfig = NouvelleConfig;
    // Same condition as the one that unlocks the server fields in changerModeEdition, so a server
    // is not demanded while accounting or payroll keeps those fields locked.
    v.CommunsSQLExiges = !NouvelleConfig &&
                         EnvironnementZuv().EnvironnementCommunsSQL(ConfigRep->NumConfig) &&
                         !(AppliEnCours & (aCompta | aPaie));
    v.SrvCommuns = ligne(QStringLiteral("EditWinSrvSQLCommun"))->text();
    v.SrvDossiers = ligne(QStringLiteral("EditWinSrvSQLDonnee"))->text();
    v.YavServeur = ligne(QStringLiteral("EditYavClientServeur"))->text();
    v.YavBase = ligne(QStringLiteral("EditYavClientBase"))->text();
    // isHidden tells whether the panel itself was hidden. isVisible would also be false while
    // another tab is in front, and the pending connection would then be missed.
    v.ConnecterCommunsActif = !PanelSrvSQLCommun->isHidden() && BitBtnConnecterCommun->isEnabled();
    v.ConnecterDossiersActif = !PanelSrvSQLDonnee->isHidden() && BitBtnConnecterDonnee->isEnabled();
    v.PanelGedVisible = !PanelGedVantorServeur->isHidden();
    v.GedVantorChoisi = RadioButtonGedVantor->isChecked();
    v.GedServeur = ligne(QStringLiteral("EditGedVantorServeur"))->text();
    v.GedBase = ligne(QStringLiteral("EditGedVantorBase"))->text();
    const TResultatValidation r = ValiderValeursConfiguration(
        v, [](const QString& q) { return _MessageDlg(q, mtConfirmation, mbYesNo, 0) == mrYes; });
    if (r.Valide)
        return true;
    if (!r.Controle.isEmpty() || r.PageGed)
        activerControle(r.Controle, r.PageGed);
    if (!r.Message.isEmpty())
        MessageAvertissement(r.Message);
    if (r.ModeEdition) {
        // A disabled field cannot take the focus, so edit mode is switched on first and the focus
        // is given again after it.
        changerModeEdition(true);
        if (QLineEdit* e = ligne(r.Controle))
            e->setFocus();
    }
    return false;
}

// Copies the fields to ConfigRep and saves it under its current number. It checks nothing itself:
// the callers run Valider before it, and they set NouvelleConfig, which is passed on to the save.
void TFormConfiguration::Enregistrer() {
    TConfigRep& c = *ConfigRep;
    const std::pair<const char*, QString*> textes[] = {{"EditWinProgramme", &c.WinProgramme},
                                                       {"EditWinCommun", &c.WinCommun},
                                                       {"EditWinCompta", &c.WinCompta},
                                                       {"EditWinPaie", &c.WinPaie},
                                                       {"EditWinTemporaire", &c.WinTemporaire},
                                                       {"EditWinEtats", &c.WinEtats},
                                                       {"EditWinImages", &c.WinImages},
                                                       {"EditWinTransfert", &c.WinTransfert},
                                                       {"EditWinScanBank", &c.WinScanBank},
                                                       {"EditWinSrvSQLCommun", &c.WinAdrSrvCommuns},
                                                       {"EditWinSrvSQLDonnee", &c.WinAdrSrvDonnees},
                                                       {"EditDOSProgramme", &c.DOSProgramme},
                                                       {"EditDOSCommun", &c.DOSCommun},
                                                       {"EditDOSCompta", &c.DOSCompta},
                                                       {"EditDOSPaie", &c.DOSPaie},
                                                       {"EditDOSGestCab", &c.DOSGestCab},
                                                       {"EditDOSTemporaire", &c.DOSTemporaire},
                                                       {"EditDOSRevAO", &c.DOSRevAO},
                                                       {"EditImageFond", &c.ImageFond}};
    for (const auto& [nom, valeur] : textes)
        *valeur = ligne(QString::fromLatin1(nom))->text();
    c.WinConfigMaj = CheckBoxConfigMaj->isChecked();
    c.WinRecupParamPerso = CheckBoxRecupParamPerso->isChecked();
    // 2 stands for GedVantor and 0 for none; AfficherConfig ticks the GedVantor button for the
    // value 2 and the other one for anything else.
    c.ProgrammeGed = RadioButtonGedVantor->isChecked() ? 2 : 0;
    // The visible client page is the source of the Ged values. Taking them from the other page
    // would lose what was typed, as the two sets of fields are brought together only by
    // AfficherConfig.
    const bool pageYav = PageControl->isTabVisible(PageControl->indexOf(TabSheetYavClient));
    if (pageYav) {
        c.GedVantorForcerCodeCabinet = CheckBoxYavClientForcerCodeCabinet->isChecked();
        c.GedVantorServeur = ligne(QStringLiteral("EditYavClientServeur"))->text();
        c.GedVantorBase = ligne(QStringLiteral("EditYavClientBase"))->text();
    } else {
        c.GedVantorForcerCodeCabinet = CheckBoxGedVantorForcerCodeCabinet->isChecked();
        c.GedVantorServeur = ligne(QStringLiteral("EditGedVantorServeur"))->text();
        c.GedVantorBase = ligne(QStringLiteral("EditGedVantorBase"))->text();
    }
    c.VerifierMajFtp = CheckBoxVerifierMaj->isChecked();
    c.Enregistrer(NouvelleConfig, false);
}

void TFormConfiguration::ChangerConfiguration(int index) {
    // The first test also stops the call that may come from putting the combo box back on the old
    // entry below, which would otherwise validate a second time.
    if (index == indexCourant_ || index < 0 || index >= numeros_.size())
        return;
    if (!Valider()) {
        // The fields still show the refused configuration, so the list must return to it.
        ComboBoxConfig->setCurrentIndex(indexCourant_);
        return;
    }
    NouvelleConfig = false;
    // The shown configuration is saved before the number changes; in the other order its values
    // would be written over the one just chosen.
    Enregistrer();
    ConfigRep->NumConfig = numeros_[index];
    ConfigRep->Lire(false);
    AfficherConfig();
}

void TFormConfiguration::Ajouter() {
    // The configuration on screen must be valid before another takes its place in the fields.
    if (!Valider())
        return;
    // Numbers run from 0 to 99, the range that the loops over the registry read, so a hundred
    // entries is the limit.
    if (ComboBoxConfig->count() >= 100) {
        MessageAvertissement(
            QStringLiteral("Vous avez atteint le nombre maximum de configuration autorisées !"));
        return;
    }
    QString nom;
    if (!saisirNom(QStringLiteral("Ajout d'une configuration"), QStringLiteral("Entrez le nom"), nom))
        return;
    // The new number follows the entries present: with five numbered 0 to 4 it is 5. The three
    // parallel lists then grow together.
    const int numero = ComboBoxConfig->count();
    ComboBoxConfig->addItem(nom.left(40));
    libelles_ << nom;
    numeros_ << numero;
    NouvelleConfig = true;
    ConfigRep->NumConfig = numero;
    ConfigRep->Lire(false);
    // Whatever the read brought, a new configuration starts without database servers; they are
    // chosen through the connection buttons.
    ConfigRep->WinAdrSrvCommuns.clear();
    ConfigRep->WinAdrSrvDonnees.clear();
    ConfigRep->Libelle = nom;
    ConfigRep->Enregistrer(true, false);
    AfficherConfig();
    PageControl->setCurrentWidget(TabSheetProduction);
    ligne(QStringLiteral("EditRacine"))->setFocus();
}

void TFormConfiguration::ModifierLibelle() {
    const int index = indexCourant_;
    if (index < 0)
        return;
    QString nom = libelles_[index];
    if (!saisirNom(QStringLiteral("Modifier le libellé de la configuration"),
                   QStringLiteral("Entrez le nouveau libellé"), nom))
        return;
    // Tested before anything changes, as the default is found by comparing labels. Its label is
    // then written to the default entry too; otherwise no listed configuration would match the
    // default any more.
    if (estConfigurationParDefaut(index)) {
        EcrireRegistreIni(HKEY_CURRENT_USER, CleConfiguration(-1), QStringLiteral("Libelle"), nom);
        ComboBoxConfig->setItemText(index, nom.left(40) + u'*');
    } else {
        ComboBoxConfig->setItemText(index, nom.left(40));
    }
    libelles_[index] = nom;
    ConfigRep->Libelle = nom;
    ConfigRep->Enregistrer(NouvelleConfig, false);
}

void TFormConfiguration::Supprimer() {
    const int index = indexCourant_;
    if (index < 0)
        return;
    // The default entry points to this configuration by its label, so deleting it would leave the
    // default without a match in the list.
    if (estConfigurationParDefaut(index)) {
        MessageAvertissement(QStringLiteral("Impossible de supprimer la configuration active !"));
        return;
    }
    if (_MessageDlg(QStringLiteral("Etes-vous sûr de vouloir supprimer cette configuration ?"),
                    mtConfirmation, mbYesNo, 0, mrNo) != mrYes)
        return;
    if (ComboBoxConfig->count() <= 1) {
        MessageAvertissement(QStringLiteral("Impossible de supprimer la dernière configuration !"));
        return;
    }
    // Registry numbers are passed, not list positions, as the two can differ. The configurations
    // above the deleted one change number, so the list is read again afterwards.
    DecalerConfigurations(numeros_[index], numeros_.last());
    NouvelleConfig = false;
    ChargerListe();
    // Keeps the same position, or the new last one: deleting position 3 of 0 to 3 leaves three
    // entries and selects 2.
    const int nouvelIndex = std::min(index, int(numeros_.size()) - 1);
    ConfigRep->NumConfig = numeros_.value(nouvelIndex, -1);
    ConfigRep->Lire(false);
    AfficherConfig();
}

bool TFormConfiguration::FormCloseQuery() {
    return Valider();
}

void TFormConfiguration::FormClose() {
    Enregistrer();
    // The same values are saved a second time under -1, which makes the configuration shown at
    // closing the default one.
    ConfigRep->NumConfig = -1;
    ConfigRep->Enregistrer(false, false);
    // With a server for the commons the folders are not created here.
    if (!ConfigRep->WinAdrSrvCommuns.trimmed().isEmpty())
        return;
    const TConfigRep& c = *ConfigRep;
    // The "Base" subfolder is added when the commons folder is filled; joined to an empty text it
    // would name "/Base" at the root of the disk.
    const QString dossiers[] = {c.WinProgramme,
                                c.WinCommun,
                                c.WinCommun.isEmpty() ? QString() : c.WinCommun + QStringLiteral("/Base"),
                                c.WinCompta,
                                c.WinPaie,
                                c.WinTemporaire,
                                c.WinEtats,
                                c.WinImages,
                                c.WinTransfert,
                                c.WinScanBank,
                                c.DOSProgramme,
                                c.DOSCommun,
                                c.DOSCompta,
                                c.DOSPaie,
                                c.DOSGestCab,
                                c.DOSTemporaire,
                                c.DOSRevAO};
    for (const QString& d : dossiers)
        if (!d.trimmed().isEmpty() && QDir::isAbsolutePath(d) && !QFileInfo::exists(d))
            QDir().mkpath(d);
}

// OnCloseQuery then OnClose, once: the closing box and the Escape key both come here.
bool TFormConfiguration::terminer() {
    // QDialog's own close handling calls reject, so one closing can come through here twice. The
    // flag keeps the checks and the save from running again.
    if (fermee_)
        return true;
    if (!FormCloseQuery())
        return false;
    FormClose();
    fermee_ = true;
    return true;
}

void TFormConfiguration::closeEvent(QCloseEvent* e) {
    if (!terminer()) {
        // Ignoring the event keeps the window open on the field that Valider has pointed out.
        e->ignore();
        return;
    }
    TFicheMacro::closeEvent(e);
}

void TFormConfiguration::reject() {
    if (terminer())
        TFicheMacro::reject();
}

void TFormConfiguration::keyPressEvent(QKeyEvent* e) {
    // Ctrl with this key reveals the DOS page, the firm-code box of the client page and the bottom
    // panel. The return stops the key from also reaching the base class.
    if ((e->modifiers() & Qt::ControlModifier) && e->key() == ToucheSuppression) {
        PageControl->setTabVisible(PageControl->indexOf(TabSheetDOS), true);
        CheckBoxYavClientForcerCodeCabinet->show();
        PanelBas->show();
        return;
    }
    TFicheMacro::keyPressEvent(e);
}

// ---- Handlers

void TFormConfiguration::serveurModifie() {
    for (const auto& [edit, bouton, enCours] : {std::tuple{ligne(QStringLiteral("EditWinSrvSQLCommun")),
                                                           BitBtnConnecterCommun, &SrvSQLCommunsEnCours},
                                                std::tuple{ligne(QStringLiteral("EditWinSrvSQLDonnee")),
                                                           BitBtnConnecterDonnee, &SrvSQLDossiersEnCours}})
        if (!bouton->isHidden() && !edit->text().trimmed().isEmpty())
            bouton->setEnabled(edit->text() != *enCours);
}

void TFormConfiguration::yavClientQuitte() {
    // With both server panels hidden, neither the warnings nor the servers concern this
    // configuration.
    if (PanelSrvSQLCommun->isHidden() && PanelSrvSQLDonnee->isHidden())
        return;
    auto* avertCommun = findChild<QLabel*>(QStringLiteral("ImageAvertCommun"));
    auto* avertDonnee = findChild<QLabel*>(QStringLiteral("ImageAvertDonnee"));
    const bool remplis = !ligne(QStringLiteral("EditYavClientServeur"))->text().isEmpty() &&
                         !ligne(QStringLiteral("EditYavClientBase"))->text().isEmpty();
    avertCommun->setVisible(!remplis);
    avertDonnee->setVisible(!remplis);
    QLineEdit* communs = ligne(QStringLiteral("EditWinSrvSQLCommun"));
    QLineEdit* dossiers = ligne(QStringLiteral("EditWinSrvSQLDonnee"));
    // Once the client's server and base are known and no database server has been typed, both
    // servers can be entered and connected. The test on the commons field keeps a locked window
    // locked.
    if (remplis && communs->isEnabled() && communs->text().isEmpty() && dossiers->text().isEmpty()) {
        for (QWidget* w :
             std::initializer_list<QWidget*>{BitBtnConnecterCommun, BitBtnConnecterDonnee, communs, dossiers})
            w->setEnabled(true);
    }
}

void TFormConfiguration::choisirDossier(QPushButton* bouton) {
    // mid(8) drops "XPBitBtn" from the button's name: "XPBitBtnWinCommun" leads to
    // "EditWinCommun".
    QLineEdit* edit = ligne(QStringLiteral("Edit") + bouton->objectName().mid(8));
    if (!edit)
        return;
    const QString choix = choisirRepertoire(QString(), edit->text());
    // An empty answer means that no folder was chosen, and the field keeps its text.
    if (!choix.isEmpty())
        edit->setText(choix);
}

void TFormConfiguration::remplacerLocalAppData(QLineEdit* edit) {
    const QString avant = edit->text();
    const qsizetype i = avant.indexOf(QStringLiteral("%localAppData%"), 0, Qt::CaseInsensitive);
    if (i < 0)
        return;
    const QString apres = DevelopperLocalAppData(avant);
    edit->setText(apres);
    // Puts the cursor just after the inserted folder; 14 is the length of "%localAppData%". With
    // "%localAppData%/x", 16 characters and the marker at 0, two characters follow it, so the
    // cursor goes two before the end.
    edit->setCursorPosition(int(apres.size() - (avant.size() - i - 14)));
}

void TFormConfiguration::appliquerRacine() {
    QString racine = ligne(QStringLiteral("EditRacine"))->text();
    if (racine.isEmpty()) {
        MessageAvertissement(QStringLiteral("Le champ Racine doit être renseigné !"));
        return;
    }
    // Either kind of separator is accepted at the end, so a root typed with one does not get a
    // second.
    if (!racine.endsWith(u'/') && !racine.endsWith(u'\\'))
        racine += u'/';
    for (const char* nom :
         {"EditWinProgramme", "EditWinCommun", "EditWinCompta", "EditWinPaie", "EditWinEtats"}) {
        QLineEdit* e = ligne(QString::fromLatin1(nom));
        if (e->text().trimmed().isEmpty())
            continue;
        QString chemin = QString(e->text()).replace(u'\\', u'/');
        // Trailing separators are cut first, as the last section of "/old/Commun/" would be empty.
        // With the root "/new" that path becomes "/new/Commun": the last folder name is kept and
        // the rest replaced.
        while (chemin.endsWith(u'/') && chemin.size() > 1)
            chemin.chop(1);
        e->setText(racine + chemin.section(u'/', -1));
    }
    // Read after the loop, so the images folder follows the new folder of the states.
    const QString etats = ligne(QStringLiteral("EditWinEtats"))->text();
    if (!etats.trimmed().isEmpty())
        ligne(QStringLiteral("EditWinImages"))->setText(etats + QStringLiteral("/Bmp"));
}

void TFormConfiguration::repExeSpecQuitte() {
    // The folder is written under the machine's registry root, so the step is left to
    // administrators.
    if (!UserAdmin)
        return;
    QLineEdit* e = ligne(QStringLiteral("EditRepExeSpec"));
    const QString texte = e->text();
    // An empty text is accepted and removes the special folder; any other must be an existing
    // folder.
    if (!texte.isEmpty() && !QFileInfo(texte).isDir()) {
        MessageAvertissement(QStringLiteral("Le chemin spécifié n'est pas valide (%1) !").arg(texte));
        e->setFocus();
        return;
    }
    FichierRegistre hklm(FichierRacineRegistre(HKEY_LOCAL_MACHINE), false);
    // The value in memory changes only when the write succeeds, so the window does not show a
    // folder that was not stored.
    if (hklm.ecrireValeur(QStringLiteral("SOFTWARE\\DareduDarera\\Production"),
                          TValeurRegistre::chaine(QStringLiteral("RepExe"), texte)))
        RepExeSpec = texte;
}

void TFormConfiguration::configMajModifiee(bool coche) {
    // The second option depends on the first, so it is cleared at each change and can be ticked
    // only while the first is on.
    CheckBoxRecupParamPerso->setChecked(false);
    CheckBoxRecupParamPerso->setEnabled(coche);
    if (!coche)
        return;
    const int courant = ConfigRep->NumConfig;
    // At most one configuration carries this option: ticking it here removes it from the others in
    // the registry at once. The current one is passed over because its own tick is written by
    // Enregistrer.
    for (int i = 0; i <= 99; ++i) {
        TConfigRep c;
        c.NumConfig = i;
        if (!c.Existe())
            break;
        if (i == courant)
            continue;
        c.Lire(true);
        if (c.WinConfigMaj) {
            c.WinConfigMaj = false;
            c.WinRecupParamPerso = false;
            c.Enregistrer(false, false);
        }
    }
}

void TFormConfiguration::actualitesModifiees(QCheckBox* boite, const QString& produit) {
    // FormShow reads these same words back; any text other than "VRAI" leaves the box unticked.
    EcrireRegistreIni(HKEY_CURRENT_USER, cleActualites(produit), QStringLiteral("MontrerAuLancement"),
                      boite->isChecked() ? QStringLiteral("VRAI") : QStringLiteral("FAUX"));
}

// ---- The default parameters file

namespace {

QString fichierListe(const QString& communs) {
    return communs + u'/' + QString::fromUtf16(kFichierListeConfigurations);
}

} // namespace

void TFormConfiguration::DefinirParDefaut() {
    if (!Valider())
        return;
    // The loop below reads the registry, so the edits on screen must be saved first or the file
    // would hold the old values.
    Enregistrer();
    QByteArray contenu;
    // The default entry, -1, is written first. It may be missing without ending the loop, whereas
    // the first missing number from 0 on means that there are no more.
    for (int n = -1; n <= 99; ++n) {
        TConfigRep c;
        c.NumConfig = n;
        if (!c.Existe()) {
            if (n == -1)
                continue;
            break;
        }
        c.Lire(true);
        // One line per configuration in the ANSI code page; ReprendreParDefaut splits on the same
        // line ends.
        contenu += UnicodeVersAnsi(c.Texte()) + "\r\n";
    }
    const QString communs = ConfigRep->WinCommun;
    QFile f(fichierListe(communs));
    // A write shorter than the content counts as a failure, so a full disk is reported and not
    // taken for success.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(contenu) != contenu.size()) {
        MessageAvertissement(
            QStringLiteral("Impossible d'écrire le fichier \"%1\" : %2").arg(f.fileName(), f.errorString()));
        return;
    }
    informer(QStringLiteral("Enregistrement terminé dans le répertoire \"%1\".").arg(communs));
}

void TFormConfiguration::ReprendreParDefaut() {
    // Taken from the field before the configurations are deleted, as the file is found through the
    // commons folder.
    const QString chemin = fichierListe(ligne(QStringLiteral("EditWinCommun"))->text());
    if (_MessageDlg(
            QStringLiteral(
                "Attention cette manipulation va remplacer les configurations existantes par celles qui "
                "ont été définies par défaut dans le fichier \"%1\"\r\nVoulez-vous continuer ?")
                .arg(chemin),
            mtConfirmation, mbYesNo, 0, mrNo) != mrYes)
        return;
    QFile f(chemin);
    // Opened before anything is removed: when the file is missing the existing configurations stay
    // as they are.
    if (!f.open(QIODevice::ReadOnly)) {
        MessageAvertissement(QStringLiteral("Fichier introuvable ! \r\n") + chemin);
        return;
    }
    const QStringList lignes = AnsiVersUnicode(f.readAll()).split(QStringLiteral("\n"));
    // Goes through the whole range without stopping at a gap, so nothing old is left among the
    // configurations read from the file.
    for (int n = -1; n <= 99; ++n) {
        TConfigRep c;
        c.NumConfig = n;
        c.Supprimer();
    }
    for (QString l : lignes) {
        if (l.endsWith(u'\r'))
            l.chop(1);
        if (l.trimmed().isEmpty())
            continue;
        TConfigRep c;
        if (c.AffecterTexte(l)) // a line that does not convert writes nothing
            c.Enregistrer(false, false);
    }
    NouvelleConfig = false;
    afficherConfigurationParDefaut();
    PageControl->setCurrentWidget(TabSheetProduction);
    informer(QStringLiteral("Récupération terminée."));
}

// ---- Connection of the SQL servers

void TFormConfiguration::Connecter(bool communs) {
    // Runs in three stages: a login to the central client, a maintenance login to the chosen
    // server, and the creation of the system account there. For the commons, the schema is then
    // created if absent. Each failure shows its message and returns; the server text is set and
    // the button disabled only once the account step has been passed.
    QLineEdit* serveurEdit =
        ligne(communs ? QStringLiteral("EditWinSrvSQLCommun") : QStringLiteral("EditWinSrvSQLDonnee"));
    const QString yavServeur = ligne(QStringLiteral("EditYavClientServeur"))->text();
    const QString yavBase = ligne(QStringLiteral("EditYavClientBase"))->text();
    QString repBase;
    if (communs) {
        const QString programmes =
            ligne(QStringLiteral("EditWinProgramme"))->text() + QStringLiteral("/Base");
        // The program folder's "Base" is preferred and the commons folder's is used when it does
        // not exist. The ini file is checked before any login, so the user does not type
        // identifiers for a creation that cannot succeed.
        repBase = (QFileInfo(programmes).isDir()
                       ? programmes
                       : ligne(QStringLiteral("EditWinCommun"))->text() + QStringLiteral("/Base")) +
                  u'/';
        if (!QFileInfo::exists(repBase + QStringLiteral("prod_commun.ini"))) {
            MessageAvertissement(QStringLiteral(
                "Initialisation du serveur SQL des communs impossible ! \r\nVeuillez vérifier le chemin du "
                "répertoire des programmes ainsi que le chemin du répertoire des communs."));
            return;
        }
    }
    std::unique_ptr<TIConnexion> connexion = CreerDialogueYavClient<TIConnexion>(true);
    if (!connexion) {
        MessageAvertissement(QStringLiteral("Impossible de dialoguer avec YavClient !"));
        return;
    }
    const auto valeur = [](const char* nom) { return ValeurParametre(QString::fromLatin1(nom), u'=', u' '); };
    const auto clair = [](const QString& brouille) { return DecrypterMotDePasse(brouille, CleMotDePasse()); };
    bool ok = false;
    QString echec;
    // The command line is used first when it names user, password, server and base together. With
    // the user and password alone, the server and base come from the client page; otherwise the
    // user logs in by hand.
    if (!valeur("/USER=").isEmpty() && !valeur("/PASSCRYPTE=").isEmpty() && !valeur("/SERVER=").isEmpty() &&
        !valeur("/BASE=").isEmpty()) {
        ok = connexion->Connecter(valeur("/USER="), clair(valeur("/PASSCRYPTE=")), valeur("/SERVER="),
                                  valeur("/BASE="));
    } else if (ParametrePresent(QStringLiteral("/UTIL=")) &&
               ParametrePresent(QStringLiteral("/PASSCRYPTE="))) {
        ok = connexion->Connecter(valeur("/UTIL="), clair(valeur("/PASSCRYPTE=")), yavServeur, yavBase);
    } else {
        informer(QStringLiteral(
            "Afin d'initialiser la connexion veuillez saisir vos identifiants administrateur de YavClient."));
        ok = connexion->ConnectAvecIHM(QString(), yavServeur, yavBase, QStringLiteral("Choix collaborateur"));
        const QString s = connexion->GetServeur();
        // The client may answer without the port, so an entered "host:3306", MySQL's default port,
        // is taken as equal to an answered "host".
        const bool memeServeur = s.compare(yavServeur, Qt::CaseInsensitive) == 0 ||
                                 yavServeur.compare(s + QStringLiteral(":3306"), Qt::CaseInsensitive) == 0;
        // The login window may lead to another server or base than the page names; such a login is
        // refused, because the configuration would be saved with the page's values.
        if (ok && (!memeServeur || connexion->GetDatabase().compare(yavBase, Qt::CaseInsensitive) != 0)) {
            ok = false;
            echec = QStringLiteral(
                "Erreur de connexion ! Les informations serveur/base sélectionnées sont différentes de "
                "celles saisies de l'onglet \"YavClient SQL\"");
        }
    }
    if (!ok) {
        MessageAvertissement(echec.isEmpty() ? QStringLiteral("Connexion échouée avec YavClient !") : echec);
        return;
    }
    // The collaborator just logged in is handed to the rest of the program when a hook is
    // installed; the stored password is unscrambled first, as the hook takes it in clear.
    if (const std::optional<TCollaborateurYav> collab = connexion->GetCollab())
        if (const auto& f = CrochetsYavClient().ConnecterCollaborateurViaYav)
            f(collab->Code, clair(collab->MotpasseCrypte), connexion->GetServeur(), connexion->GetDatabase());

    // A second dialogue, separate from the collaborator's, is used for the maintenance login on
    // the database server.
    std::unique_ptr<TIConnexion> maintenance = CreerDialogueYavClient<TIConnexion>(true);
    if (!maintenance) {
        MessageAvertissement(QStringLiteral("Impossible de dialoguer avec YavClient !"));
        return;
    }
    const QString titre = communs ? QStringLiteral("Choix du serveur des communs")
                                  : QStringLiteral("Choix du serveur des dossiers");
    // Asks again until the server is a MariaDB one or the user gives up, in which case nothing has
    // been changed on a server or in the fields.
    for (;;) {
        const bool connecte = maintenance->ConnectMaintenanceAvecIHM(serveurEdit->text(), titre);
        if (!connecte || maintenance->GetServeur().isEmpty())
            return; // the user gave up
        if (maintenance->IsMariaDb())
            break;
        MessageAvertissement(
            QStringLiteral("Le système de gestion de base de données du serveur doit être en MariaDB !"));
    }
    TCompteSystemeBDD compte;
    try {
        compte = CompteSystemeServeurs();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        MessageAvertissement(MessageException(e));
        return;
    }
    // Must come before the schema check, which connects to this server with the same account.
    maintenance->CreerUtilisateur(compte.Login, compte.Password);
    const QString serveur = maintenance->GetServeur();
    // The text, its reference value and the button change in that order: a run of serveurModifie
    // while text and reference still differ would enable the button, so it is disabled last.
    serveurEdit->setText(serveur);
    (communs ? SrvSQLCommunsEnCours : SrvSQLDossiersEnCours) = serveur;
    (communs ? BitBtnConnecterCommun : BitBtnConnecterDonnee)->setEnabled(false);
    if (!communs)
        return;
    bool existe = false;
    try {
        // An existing schema is kept as it is. If the check itself fails, nothing is created, as
        // it is not known whether the schema is there.
        existe = schemaExiste(serveur, compte.Login, compte.Password, QStringLiteral("prod_commun"));
    } catch (const std::exception& e) {
        MessageAvertissement(QStringLiteral("Erreur lors de la création des communs : ") +
                             MessageException(e));
        return;
    }
    if (!existe && !maintenance->CreerBaseDeDonneesSQL(QStringLiteral("prod_commun"),
                                                       repBase + QStringLiteral("prod_commun.ini"),
                                                       repBase + QStringLiteral("prod_commun.sql")))
        MessageAvertissement(QStringLiteral("Erreur lors de la création des communs : ") +
                             maintenance->MessageErreurComplet());
}

// ---- Starter

TConfiguration::TConfiguration(QObject* AOwner) : QObject(AOwner) {
    setObjectName(QStringLiteral("Configuration"));
}

void TConfiguration::Executer() {
    TFormConfiguration f;
    // Set before exec, since showing the window triggers its loading.
    f.SetBoutonsParamDefaut(BoutonsParamDefaut);
    EnvironnementZuv().SetAutoriserConnexion(AutoriserConnexionSQL);
    f.exec();
}

void EnregistrerConfiguration() {
    // Gives the commons module the two actions it cannot perform alone. Each call of the second
    // one builds its own starter, so no window is kept between two uses.
    CrochetsCommun().ChoisirConfiguration = [](int numero) { DefinirConfigurationParDefaut(numero); };
    CrochetsCommun().ExecuterConfiguration = [] {
        TConfiguration c;
        c.Executer();
    };
}
