// The configuration dialog: its rules without a display, then the window headless through the
// object names of its components.
#include "FixtureConfiguration.h"

#include "data/mysql/U_ConnexionMySQL.h"
#include "environment/configuration/F_Configuration.h"
#include "environment/configuration/U_ChargementEnvironnement.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/ouverture/F_ParamComptaNomade.h"
#include "platform/CodePages.h"
#include "tests/support/GardeCrochets.h"
#include "tests/support/Serveur.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>

namespace {

// ---- Rules

TEST(RegleConfiguration, CheminsValides) {
    // The same address and port appear in two rows that differ only in the flag, since the text
    // alone does not decide the result.
    struct Cas {
        const char* texte;
        bool transfert, valide;
    } const table[] = {
        {"/srv/cabinet/donnees", false, true},
        {"192.168.1.10:8080", true, true}, // address and port, only for the transfer edit
        {"192.168.1.10:8080", false, false},
        {"serveur", true, false},         // bare server name
        {"Donnees/compta", false, false}, // relative path
        {"C:\\Donnees", false, false},    // no drive on this system
    };
    for (const Cas& c : table)
        EXPECT_EQ(CheminConfigurationValide(QString::fromUtf8(c.texte), c.transfert), c.valide)
            << c.texte << c.transfert;
}

TEST(RegleConfiguration, NomsDeConfiguration) {
    // An empty result means that the name is accepted. The comparison ignores accents as well as
    // case, so "societe ETE" collides with "Société été".
    const QStringList entrees{QStringLiteral("Cabinet"), QStringLiteral("Société été")};
    const QString vide =
        QStringLiteral("Vous ne pouvez pas utiliser un nom de configuration vide ou qui se termine par "
                       "le caractère \"*\".");
    const QString existe = QStringLiteral("Cette configuration existe déjà !");
    struct Cas {
        const char* nom;
        QString attendu;
    } const table[] = {
        {"", vide},
        {"Nouveau*", vide},
        {"CABINET", existe},
        {"societe ETE", existe}, // accents and case ignored
        {"Cabinet 2", QString()},
    };
    for (const Cas& c : table)
        EXPECT_EQ(VerifierNomConfiguration(QString::fromUtf8(c.nom), entrees), c.attendu) << c.nom;
    // The semicolon separates the fields in the one-line text of a configuration, so a name
    // containing one would shift the fields after it.
    EXPECT_TRUE(VerifierNomConfiguration(QStringLiteral("a;b"), entrees).contains(QStringLiteral("\";\"")));
}

// A set of values that passes validation, from which each case changes only what it needs. The
// first flag of an entry allows an address with a port, as for the transfer edit, and the second
// marks a temporary folder. Tests reach the entries by index (0, 1 and 3), so their order must not
// change.
TValeursValidation valeursValides() {
    TValeursValidation v;
    v.Chemins = {{QStringLiteral("EditWinCompta"), QStringLiteral("/srv/compta")},
                 {QStringLiteral("EditWinTemporaire"), QString(), false, true},
                 {QStringLiteral("EditWinTransfert"), QStringLiteral("10.0.0.1:3000"), true},
                 {QStringLiteral("EditDOSTemporaire"), QString(), false, true}};
    return v;
}

TEST(RegleConfiguration, Validation) {
    const QString communs = QStringLiteral("Le Serveur SQL des communs n'est pas renseigné !");
    const QString dossiers = QStringLiteral("Le Serveur SQL des dossiers n'est pas renseigné !");
    // Each row applies its change to a fresh valid set and gives the first refusal expected. An
    // empty message means valid, and an empty control name means that no single edit is to blame.
    struct Cas {
        const char* nom;
        std::function<void(TValeursValidation&)> modifier;
        QString message, controle;
        bool pageGed = false;
    } const table[] = {
        {"valide", [](TValeursValidation&) {}, QString(), QString()},
        {"chemin relatif", [](TValeursValidation& v) { v.Chemins[0].Texte = QStringLiteral("compta"); },
         QStringLiteral("Le chemin spécifié n'est pas valide (compta) !"), QStringLiteral("EditWinCompta")},
        {"point-virgule", [](TValeursValidation& v) { v.Chemins[0].Texte = QStringLiteral("/a;b"); },
         QStringLiteral("Le caractère \";\" n'est pas autorisé dans un paramètre de configuration (/a;b) !"),
         QStringLiteral("EditWinCompta")},
        {"nouvelle, communs seul",
         [](TValeursValidation& v) {
             // A new configuration needs both SQL servers: with only the commons one given, the
             // message is about the other, and the next row does the reverse.
             v.NouvelleConfig = true;
             v.SrvCommuns = QStringLiteral("c:3306");
         },
         dossiers, QString()},
        {"nouvelle, dossiers seul",
         [](TValeursValidation& v) {
             v.NouvelleConfig = true;
             v.SrvDossiers = QStringLiteral("d:3306");
         },
         communs, QString()},
        {"existante aux communs SQL", [](TValeursValidation& v) { v.CommunsSQLExiges = true; }, communs,
         QString()},
        {"existante sans communs SQL", [](TValeursValidation& v) { v.SrvCommuns = QStringLiteral("c"); },
         QString(), QString()},
        {"serveurs sans YavClient",
         [](TValeursValidation& v) {
             // Two servers are not enough: the YavClient server and base, left empty here, are
             // required before any question of being connected arises.
             v.SrvCommuns = QStringLiteral("c");
             v.SrvDossiers = QStringLiteral("d");
         },
         QStringLiteral("Vous devez renseigner le serveur et la base de l'onglet \"YavClient "
                        "SQL\".\r\nEnsuite vous devrez "
                        "vous connecter aux Serveurs SQL des communs et des dossiers."),
         QString()},
        {"serveurs non connectés",
         [](TValeursValidation& v) {
             v.SrvCommuns = QStringLiteral("c");
             v.SrvDossiers = QStringLiteral("d");
             v.YavServeur = QStringLiteral("y");
             v.YavBase = QStringLiteral("b");
             // A connect button that is still active stands for a connection not yet made. Only
             // the one of the dossiers is active here, so the message names that server.
             v.ConnecterDossiersActif = true;
         },
         QStringLiteral("Vous devez vous connecter au Serveur SQL des dossiers !"), QString()},
        {"GED sans serveur",
         [](TValeursValidation& v) {
             // Both flags are needed for the GED checks. The last row leaves the panel hidden with
             // the same choice made, and nothing is then refused.
             v.PanelGedVisible = v.GedVantorChoisi = true;
             v.GedBase = QStringLiteral("b");
         },
         QStringLiteral("Le nom du serveur Ged-Vantor n'est pas renseigné !"), QString(), true},
        {"GED sans base",
         [](TValeursValidation& v) {
             v.PanelGedVisible = v.GedVantorChoisi = true;
             v.GedServeur = QStringLiteral("s");
         },
         QStringLiteral("Le nom de la base Ged-Vantor n'est pas renseigné !"), QString(), true},
        {"GED cachée", [](TValeursValidation& v) { v.GedVantorChoisi = true; }, QString(), QString()},
    };
    for (const Cas& c : table) {
        TValeursValidation v = valeursValides();
        c.modifier(v);
        // The temporary folders of the valid set are empty, so no disk question may be asked. The
        // callback makes the test fail if one is.
        const TResultatValidation r = ValiderValeursConfiguration(v, [](const QString&) {
            ADD_FAILURE() << "no question expected";
            return false;
        });
        // Validity and an empty message go together in this table only: a "No" to the disk
        // question, tested further down, is refused without a message.
        EXPECT_EQ(r.Valide, c.message.isEmpty()) << c.nom;
        EXPECT_EQ(r.Message, c.message) << c.nom;
        EXPECT_EQ(r.Controle, c.controle) << c.nom;
        // Editing mode is asked for only when the result names an edit to correct.
        EXPECT_EQ(r.ModeEdition, !c.controle.isEmpty()) << c.nom;
        EXPECT_EQ(r.PageGed, c.pageGed) << c.nom;
    }
}

// The disk rule depends on the configuration hooks alone, so this fixture empties them without
// setting up a registry or a client double.
class RegleDisque : public ::testing::Test {
protected:
    test::GardeCrochets<TCrochetsConfiguration> crochets{CrochetsConfiguration(), test::vides};
};

// A temporary folder on a network disk asks once per validation; No fails on that edit.
TEST_F(RegleDisque, QuestionDuRepertoireTemporaire) {
    // Stands in for the system's disk test: whatever lies under "/mnt/" counts as a network disk.
    CrochetsConfiguration().DisqueNonLocal = [](const QString& c) {
        return c.startsWith(QStringLiteral("/mnt/"));
    };
    TValeursValidation v = valeursValides();
    v.Chemins[1].Texte = QStringLiteral("/mnt/partage/tmp");
    v.Chemins[3].Texte = QStringLiteral("/mnt/partage/dos");
    QStringList questions;
    // Builds the answer callback. oui is captured by value because it is a parameter of this
    // lambda and is gone by the time the callback runs; questions is captured by reference to
    // collect the texts.
    auto repondre = [&](bool oui) {
        return [&questions, oui](const QString& q) {
            questions << q;
            return oui;
        };
    };
    // Both temporary folders are on the network disk, yet one question is expected: the answer
    // given for the first also covers the DOS folder.
    EXPECT_TRUE(ValiderValeursConfiguration(v, repondre(true)).Valide);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith(
        QStringLiteral("Le disque spécifié pour le répertoire temporaire n'est pas un lecteur local.")));
    EXPECT_TRUE(questions[0].endsWith(QStringLiteral("utiliser le répertoire \"/mnt/partage/tmp\" ?")));

    questions.clear();
    // After a "No" the result carries no message, since the user has just answered the question,
    // but it still names the edit to go back to.
    const TResultatValidation non = ValiderValeursConfiguration(v, repondre(false));
    EXPECT_FALSE(non.Valide);
    EXPECT_TRUE(non.Message.isEmpty());
    EXPECT_EQ(non.Controle, QStringLiteral("EditWinTemporaire"));
    EXPECT_TRUE(non.ModeEdition);

    // an empty Windows temporary folder counts as answered: the DOS one is not asked
    questions.clear();
    v.Chemins[1].Texte.clear();
    EXPECT_TRUE(ValiderValeursConfiguration(v, repondre(false)).Valide);
    EXPECT_TRUE(questions.isEmpty());
    // a local disk is never asked about
    CrochetsConfiguration() = TCrochetsConfiguration();
    // With the hooks emptied the real disk test runs. The folder does not exist, and it must still
    // be reported as local.
    EXPECT_FALSE(DisqueNonLocal(QDir::tempPath() + QStringLiteral("/absent/sous-dossier")));
}

// ---- Window

class FormConfig : public FixtureConfiguration {
protected:
    // The base version runs first, so that the registry and the globals are clean before a test
    // opens the window.
    void SetUp() override {
        FixtureConfiguration::SetUp();
        // Replaces the input box. Each call records the title and takes the next prepared answer;
        // with none left it returns false, as if the user had cancelled, and leaves valeur as it
        // was.
        crochetsForm->SaisirTexte = [this](const QString& titre, const QString&, QString& valeur) {
            titres << titre;
            if (saisies.isEmpty())
                return false;
            valeur = saisies.takeFirst();
            return true;
        };
    }
    // The order matters: the window goes first, then the commons' data module, and only then does
    // the base class release the singletons they may still be using.
    void TearDown() override {
        form.reset();
        LibererDataModuleBDDCommun();
        FixtureConfiguration::TearDown();
    }
    // The mode is set before show() because the window's state depends on it. On a second call the
    // new window is built before the assignment destroys the previous one.
    TFormConfiguration& ouvrir(TExeConfig mode = tecJOXMenu) {
        form = std::make_unique<TFormConfiguration>();
        form->ExeEnCours = mode;
        form->show();
        return *form;
    }
    // Looks the component up by its object name. An unknown name gives a null pointer, which the
    // tests use unchecked, so renaming a component breaks them at run time and not at compile
    // time.
    QLineEdit* edit(const char* nom) const { return form->findChild<QLineEdit*>(QString::fromLatin1(nom)); }
    QPushButton* bouton(const char* nom) const {
        return form->findChild<QPushButton*>(QString::fromLatin1(nom));
    }
    QComboBox* combo() const { return form->findChild<QComboBox*>(QStringLiteral("ComboBoxConfig")); }
    QStringList entrees() const {
        QStringList r;
        for (int i = 0; i < combo()->count(); ++i)
            r << combo()->itemText(i);
        return r;
    }
    // Configurations 0..n-1 labelled by the given names, the default one being the first.
    void configurations(const QStringList& noms) {
        for (int i = 0; i < noms.size(); ++i) {
            TConfigRep c;
            c.NumConfig = i;
            // Reading an absent section fills in the default paths, which are absolute. Without
            // them the window would refuse to leave a configuration whose folders are relative.
            c.Lire(true);
            c.Libelle = noms[i];
            c.WinCompta = QStringLiteral("/compta/") + noms[i];
            c.Enregistrer(false, false);
        }
        // Configuration 0 is read, then saved under -1, so the default section has the same label
        // as section 0 and the window marks that entry as the default.
        TConfigRep d;
        d.NumConfig = 0;
        d.Lire(true);
        d.NumConfig = -1;
        d.Enregistrer(false, false);
    }

    std::unique_ptr<TFormConfiguration> form;
    // saisies holds the answers for the input box, used in order, and titres the titles of the
    // boxes that were really opened.
    QStringList saisies, titres;
    test::GardeCrochets<TCrochetsFormConfiguration> crochetsForm{CrochetsFormConfiguration(), test::vides};
};

TEST_F(FormConfig, PremierLancement) {
    TInterceptionMessages messages;
    ouvrir();
    // Opening the window on an empty registry is enough to create two sections, the default one
    // and number 0, under the same label.
    EXPECT_EQ(lireRegistre(QStringLiteral("Repertoires"), QStringLiteral("Libelle")),
              QStringLiteral("Défaut"));
    EXPECT_EQ(lireRegistre(QStringLiteral("Repertoires0"), QStringLiteral("Libelle")),
              QStringLiteral("Défaut"));
    // The star is added to the entry shown and is not part of the stored label. That is why a name
    // ending with "*" is refused elsewhere.
    EXPECT_EQ(entrees(), QStringList{QStringLiteral("Défaut*")});
    // The configuration has just been created by the opening, so it follows the stricter rules of
    // a new one.
    EXPECT_TRUE(form->NouvelleConfig);
    EXPECT_EQ(form->ConfigRepCourante().NumConfig, 0);
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("LabelNumero"))->text(), QStringLiteral("N°: 0"));
    auto* pages = form->findChild<QTabWidget*>(QStringLiteral("PageControl"));
    EXPECT_FALSE(pages->isTabVisible(pages->indexOf(form->TabSheetDOS)));
    EXPECT_FALSE(pages->isTabVisible(pages->indexOf(form->TabSheetYavClient)));
    EXPECT_TRUE(messages.Textes().isEmpty());
    // the window closes and writes the configuration as the default one
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    // The default section must match what the edit shows, which proves that closing wrote the
    // window's values and not only the label.
    EXPECT_EQ(lireRegistre(QStringLiteral("Repertoires"), QStringLiteral("WinCompta")),
              edit("EditWinCompta")->text());
}

TEST_F(FormConfig, AjoutEtControleDuNom) {
    configurations({QStringLiteral("Défaut"), QStringLiteral("Société")});
    ouvrir();
    EXPECT_EQ(entrees(), (QStringList{QStringLiteral("Défaut*"), QStringLiteral("Société")}));
    TInterceptionMessages messages;
    // Three answers for three clicks: one equal to "Société" apart from case and accents, one
    // ending with the reserved star, and one that is accepted but longer than 40 characters.
    saisies = {QStringLiteral("SOCIETE"), QStringLiteral("Fin*"),
               QStringLiteral("Un nom de configuration qui dépasse quarante caractères")};
    for (int i = 0; i < 3; ++i)
        bouton("BitBtnAjouter")->click();
    // The box was opened three times while only two messages follow, so the long name went through
    // without a refusal.
    EXPECT_EQ(titres, QStringList(3, QStringLiteral("Ajout d'une configuration")));
    EXPECT_EQ(messages.Textes(),
              (QStringList{
                  QStringLiteral("Cette configuration existe déjà !"),
                  QStringLiteral("Vous ne pouvez pas utiliser un nom de configuration vide ou qui se termine "
                                 "par le caractère \"*\".")}));
    ASSERT_EQ(combo()->count(), 3);
    // The list keeps the first 40 characters, up to "quar", whereas the registry check below
    // expects the full label.
    EXPECT_EQ(combo()->itemText(2), QStringLiteral("Un nom de configuration qui dépasse quar"));
    EXPECT_EQ(combo()->currentIndex(), 2);
    EXPECT_TRUE(form->NouvelleConfig);
    EXPECT_EQ(lireRegistre(QStringLiteral("Repertoires2"), QStringLiteral("Libelle")),
              QStringLiteral("Un nom de configuration qui dépasse quarante caractères"));
    EXPECT_TRUE(lireRegistre(QStringLiteral("Repertoires2"), QStringLiteral("WinAdrSrvDonnees")).isEmpty());
    // the long name stays the default configuration's once closed
    EXPECT_TRUE(form->close());
    // The default configuration is found again by its label. Had the window stored the shortened
    // text from the list, it would no longer match the label in section 2.
    EXPECT_EQ(NumeroConfigurationParDefaut(-1), 2);
}

TEST_F(FormConfig, LimiteDeCentConfigurations) {
    QStringList noms;
    // Numbers 0 to 99 are all taken, so the next one would be 100, which the configuration model
    // does not accept.
    for (int i = 0; i < 100; ++i)
        noms << QStringLiteral("C%1").arg(i);
    configurations(noms);
    ouvrir();
    ASSERT_EQ(combo()->count(), 100);
    TInterceptionMessages messages;
    saisies = {QStringLiteral("Une de trop")};
    bouton("BitBtnAjouter")->click();
    EXPECT_EQ(messages.Textes(), QStringList{QStringLiteral(
                                     "Vous avez atteint le nombre maximum de configuration autorisées !")});
    // An answer was ready but no box was opened: the limit is checked before the name is asked
    // for.
    EXPECT_TRUE(titres.isEmpty());
}

TEST_F(FormConfig, RenommageDeLaConfigurationParDefaut) {
    configurations({QStringLiteral("Défaut"), QStringLiteral("Autre")});
    ouvrir();
    saisies = {QStringLiteral("Principal")};
    bouton("BitBtnModifier")->click();
    EXPECT_EQ(entrees(), (QStringList{QStringLiteral("Principal*"), QStringLiteral("Autre")}));
    // Renaming the default configuration has to update both sections. They are matched by label,
    // so changing just the numbered one would break the link.
    EXPECT_EQ(lireRegistre(QStringLiteral("Repertoires"), QStringLiteral("Libelle")),
              QStringLiteral("Principal"));
    EXPECT_EQ(lireRegistre(QStringLiteral("Repertoires0"), QStringLiteral("Libelle")),
              QStringLiteral("Principal"));
    // another one keeps the default untouched
    combo()->setCurrentIndex(1);
    // Loads configuration 1 into the window explicitly, so that the rename below does not apply to
    // the entry that was open before.
    form->ChangerConfiguration(1);
    saisies = {QStringLiteral("Secondaire")};
    bouton("BitBtnModifier")->click();
    EXPECT_EQ(entrees(), (QStringList{QStringLiteral("Principal*"), QStringLiteral("Secondaire")}));
    EXPECT_EQ(lireRegistre(QStringLiteral("Repertoires"), QStringLiteral("Libelle")),
              QStringLiteral("Principal"));
    EXPECT_EQ(lireRegistre(QStringLiteral("Repertoires1"), QStringLiteral("Libelle")),
              QStringLiteral("Secondaire"));
}

TEST_F(FormConfig, SuppressionDeLaConfigurationDeuxSurCinq) {
    configurations({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                    QStringLiteral("E")});
    ouvrir();
    TInterceptionMessages messages;
    // No answer is prepared because none is needed: the default configuration is refused before
    // any confirmation is asked.
    bouton("BitBtnSupprimer")->click(); // the default one
    EXPECT_EQ(messages.Textes(),
              QStringList{QStringLiteral("Impossible de supprimer la configuration active !")});

    form->ChangerConfiguration(2);
    ASSERT_EQ(form->ConfigRepCourante().NumConfig, 2);
    // The answer has to be queued before the click, since the confirmation is asked while the
    // click is being handled.
    messages.AjouterReponse(mrYes);
    bouton("BitBtnSupprimer")->click();
    EXPECT_EQ(messages.Textes().last(),
              QStringLiteral("Etes-vous sûr de vouloir supprimer cette configuration ?"));
    // The numbers stay without gaps: once C (2) is deleted, D moves from 3 to 2, E from 4 to 3,
    // and section 4 disappears.
    EXPECT_EQ(entrees(), (QStringList{QStringLiteral("A*"), QStringLiteral("B"), QStringLiteral("D"),
                                      QStringLiteral("E")}));
    // The folders move along with the label, so the whole section was shifted and not just its
    // name.
    EXPECT_EQ(lireRegistre(QStringLiteral("Repertoires2"), QStringLiteral("WinCompta")),
              QStringLiteral("/compta/D"));
    EXPECT_EQ(lireRegistre(QStringLiteral("Repertoires3"), QStringLiteral("Libelle")), QStringLiteral("E"));
    EXPECT_FALSE(sectionExiste(QStringLiteral("Repertoires4")));
    // The selected index stays at 2, which is now D, and the edits must show D's values rather
    // than those of the deleted entry.
    EXPECT_EQ(combo()->currentIndex(), 2);
    EXPECT_EQ(edit("EditWinCompta")->text(), QStringLiteral("/compta/D"));

    // the last entry: the selection moves to the new last one
    form->ChangerConfiguration(3);
    messages.AjouterReponse(mrYes);
    bouton("BitBtnSupprimer")->click();
    // Four entries were left and the last one, index 3, is deleted. That index no longer exists,
    // so the selection falls back to 2.
    EXPECT_EQ(combo()->currentIndex(), 2);
    EXPECT_FALSE(sectionExiste(QStringLiteral("Repertoires3")));
}

TEST_F(FormConfig, ValidationDansLaFenetre) {
    configurations({QStringLiteral("A"), QStringLiteral("B")});
    ouvrir();
    TInterceptionMessages messages;
    edit("EditDOSRevAO")->setText(QStringLiteral("relatif"));
    // Changing configuration first validates and saves the one being edited, so a wrong path
    // cancels the change.
    form->ChangerConfiguration(1);
    EXPECT_EQ(messages.Textes(),
              QStringList{QStringLiteral("Le chemin spécifié n'est pas valide (relatif) !")});
    // The window opens the page that holds the edit at fault, otherwise the user could not see
    // what to correct.
    EXPECT_EQ(form->PageControl->currentWidget(), form->TabSheetDOS);
    EXPECT_TRUE(form->ModifEnCours());
    EXPECT_EQ(combo()->currentIndex(), 0); // back to the configuration being edited
    EXPECT_EQ(form->ConfigRepCourante().NumConfig, 0);

    // "%localAppData%" of the commons edit is expanded before the check
    edit("EditDOSRevAO")->clear();
    // Written in upper case here and in mixed case in the expected value below: the variable is
    // recognised whatever its case.
    edit("EditWinCommun")->setText(QStringLiteral("%LOCALAPPDATA%/Commun"));
    form->ChangerConfiguration(1);
    EXPECT_EQ(lireRegistre(QStringLiteral("Repertoires0"), QStringLiteral("WinCommun")),
              DevelopperLocalAppData(QStringLiteral("%localAppData%")) + QStringLiteral("/Commun"));
    // The stored path starts with "/", so the text was replaced before it was saved; a path still
    // starting with "%" would count as relative.
    EXPECT_TRUE(lireRegistre(QStringLiteral("Repertoires0"), QStringLiteral("WinCommun")).startsWith(u'/'));
    EXPECT_EQ(form->ConfigRepCourante().NumConfig, 1);
}

TEST_F(FormConfig, FermetureRefuseeSansLaBaseGED) {
    // Reports the GED program as installed, so that its panel takes part in the validation; a
    // hidden panel is not checked.
    CrochetsConfiguration().GedInstallee = [] { return true; };
    configurations({QStringLiteral("A")});
    ouvrir();
    // A folder that does not exist yet, so its "Base" subfolder at the end of the test can only
    // have been created by the window.
    const QString communs = dossier.chemin() + QStringLiteral("/cabinet/Commun");
    edit("EditWinCommun")->setText(communs);
    form->RadioButtonGedVantor->setChecked(true);
    edit("EditGedVantorServeur")->setText(QStringLiteral("srv-ged"));
    TInterceptionMessages messages;
    // close() returns false when the window refuses the closing, here because the GED server has
    // no base.
    EXPECT_FALSE(form->close());
    // Escape reaches the dialog through reject() and not through close(). Both ways have to run
    // the same validation, hence the same message twice below.
    form->reject(); // Escape
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(messages.Textes(),
              QStringList(2, QStringLiteral("Le nom de la base Ged-Vantor n'est pas renseigné !")));
    EXPECT_EQ(form->PageControl->currentWidget(), form->TabSheetGED);

    edit("EditGedVantorBase")->setText(QStringLiteral("GED"));
    form->reject();
    EXPECT_FALSE(form->isVisible());
    // One closing saves to two places: the default section here and section 0 further down.
    EXPECT_EQ(lireRegistre(QStringLiteral("Repertoires"), QStringLiteral("GedVantorBase")),
              QStringLiteral("GED"));
    // Choosing the Ged-Vantor button is stored as program number 2.
    EXPECT_EQ(lireRegistre(QStringLiteral("Repertoires"), QStringLiteral("Programme GED")),
              QStringLiteral("2"));
    EXPECT_EQ(lireRegistre(QStringLiteral("Repertoires0"), QStringLiteral("GedVantorServeur")),
              QStringLiteral("srv-ged"));
    // without a commons server the folders are created
    EXPECT_TRUE(QFileInfo(communs + QStringLiteral("/Base")).isDir());
}

TEST_F(FormConfig, FichierDesConfigurationsEcritEtRelu) {
    configurations({QStringLiteral("Défaut"), QStringLiteral("Deux")});
    // Configuration 1 gets an accented label, so that the test also covers the encoding of the
    // file in both directions.
    TConfigRep deux;
    deux.NumConfig = 1;
    deux.Lire(true);
    deux.Libelle = QStringLiteral("Deux été");
    deux.Enregistrer(false, false);
    ouvrir(tecZUVConfigProd);
    EXPECT_FALSE(form->BitBtnDefinirParDefaut->isHidden());
    const QString communs = dossier.chemin();
    edit("EditWinCommun")->setText(communs);
    TInterceptionMessages messages;
    // Writes every configuration, one line each, to a file in the commons folder shown in the
    // edit.
    form->BitBtnDefinirParDefaut->click();
    EXPECT_EQ(messages.Textes().last(),
              QStringLiteral("Enregistrement terminé dans le répertoire \"%1\".").arg(communs));
    const QString fichier = communs + QStringLiteral("/Configuration_repertoires.cfg");
    const QStringList lignes = AnsiVersUnicode(test::lireFichier(fichier)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lignes.size(), 4); // default, 0, 1, and the final line break
    EXPECT_TRUE(lignes[0].startsWith(QStringLiteral("-1;")));
    EXPECT_TRUE(lignes[2].startsWith(QStringLiteral("1;")));
    EXPECT_TRUE(lignes[2].contains(QStringLiteral(";Deux été;")));

    // the registry is replaced by the file's configurations; a line that does not convert is left out
    QFile ajout(fichier);
    ASSERT_TRUE(ajout.open(QIODevice::Append));
    // A line with 2 fields where 28 are expected. It produces the error message checked below, and
    // the lines before it are still taken.
    ajout.write("2;/a\r\n");
    ajout.close();
    // Configuration 5 exists in the registry but not in the file. It has to vanish, which shows
    // that the registry is replaced and not merged.
    TConfigRep autre;
    autre.NumConfig = 5;
    autre.Libelle = QStringLiteral("Disparue");
    autre.Enregistrer(false, false);
    messages.AjouterReponse(mrYes);
    form->BitBtnReprendreParDefaut->click();
    EXPECT_EQ(messages.Textes().last(), QStringLiteral("Récupération terminée."));
    EXPECT_TRUE(messages.Textes().contains(
        QStringLiteral("Erreur lors de la lecture des données de configuration !")));
    EXPECT_FALSE(sectionExiste(QStringLiteral("Repertoires5")));
    EXPECT_FALSE(sectionExiste(QStringLiteral("Repertoires2")));
    EXPECT_EQ(lireRegistre(QStringLiteral("Repertoires1"), QStringLiteral("Libelle")),
              QStringLiteral("Deux été"));
    // The folder typed before the export was in the file, so the window's current values were part
    // of what was written.
    EXPECT_EQ(lireRegistre(QStringLiteral("Repertoires0"), QStringLiteral("WinCommun")), communs);
    // The list is loaded again from the new registry contents, and the default entry keeps its
    // star.
    EXPECT_EQ(entrees(), (QStringList{QStringLiteral("Défaut*"), QStringLiteral("Deux été")}));

    // absent file
    edit("EditWinCommun")->setText(communs + QStringLiteral("/absent"));
    messages.AjouterReponse(mrYes);
    form->BitBtnReprendreParDefaut->click();
    EXPECT_EQ(messages.Textes().last(), QStringLiteral("Fichier introuvable ! \r\n") + communs +
                                            QStringLiteral("/absent/Configuration_repertoires.cfg"));
}

TEST_F(FormConfig, ModesDuProgramme) {
    // The two tecJOXMenu rows differ only in the central link: it blocks renaming and deleting but
    // still allows adding and choosing. In tecZUVConfigProd mode the same link blocks nothing.
    struct Cas {
        TExeConfig mode;
        bool central, liste, editable, boutonsDefaut;
    } const table[] = {
        {tecProduction, false, false, false, false},
        {tecJOXMenu, false, true, true, false},
        {tecJOXMenu, true, true, false, false}, // a configuration tied to the central client
        {tecZUVConfigProd, true, true, true, true},
    };
    configurations({QStringLiteral("A")});
    for (const Cas& c : table) {
        // A configuration counts as central once it has a server and a base. The empty text
        // matters too, because it clears what the previous row left in the registry.
        const QString srv = c.central ? QStringLiteral("srv") : QString();
        ecrireRegistre(QStringLiteral("Repertoires0"), QStringLiteral("GedVantorServeur"), srv);
        ecrireRegistre(QStringLiteral("Repertoires0"), QStringLiteral("GedVantorBase"), srv);
        ouvrir(c.mode);
        const std::string cas = std::to_string(c.mode) + (c.central ? " central" : "");
        EXPECT_EQ(combo()->isEnabled(), c.liste) << cas;
        EXPECT_EQ(form->BitBtnAjouter->isEnabled(), c.liste) << cas;
        EXPECT_EQ(form->BitBtnModifier->isEnabled(), c.editable) << cas;
        EXPECT_EQ(form->BitBtnSupprimer->isEnabled(), c.editable) << cas;
        // isHidden() tells whether the component itself was hidden. isVisible() would also be
        // false for one that sits on a page not currently shown.
        EXPECT_EQ(!form->BitBtnDefinirParDefaut->isHidden(), c.boutonsDefaut) << cas;
        EXPECT_EQ(edit("EditYavClientServeur")->isEnabled(), c.boutonsDefaut) << cas;
        EXPECT_EQ(!form->LabelConfigCentrale->isHidden(), c.central) << cas;
        EXPECT_EQ(!form->PanelRepExeSpec->isHidden(), c.mode != tecProduction) << cas;
        // Whatever the mode, the paths are locked when the window opens; the advanced button
        // unlocks them, as the next test shows.
        EXPECT_FALSE(edit("EditWinCompta")->isEnabled()) << cas; // editing mode off
        form->close();
    }
}

TEST_F(FormConfig, ServeursSQLDUneNouvelleConfiguration) {
    ouvrir(tecZUVConfigProd); // first run: a new configuration
    // The SQL server panel has to be shown for the rest of the test to make sense, hence a fatal
    // check.
    ASSERT_FALSE(form->PanelSrvSQLCommun->isHidden());
    EXPECT_FALSE(form->BitBtnConnecterCommun->isEnabled());
    edit("EditYavClientServeur")->setText(yav->Serveur);
    edit("EditYavClientBase")->setText(yav->Base);
    // The advanced button turns editing mode on, and the checks below show what it unlocks. The
    // YavClient server and base are filled in beforehand, since the connections need them.
    form->BitBtnAvance->click();
    EXPECT_TRUE(form->ModifEnCours());
    EXPECT_TRUE(edit("EditWinCompta")->isEnabled());
    EXPECT_TRUE(edit("EditWinSrvSQLCommun")->isEnabled());
    EXPECT_TRUE(form->BitBtnConnecterCommun->isEnabled());

    TInterceptionMessages messages;
    edit("EditWinSrvSQLCommun")->setText(QStringLiteral("communs:3306"));
    // Only the commons server is filled in, and a new configuration needs both, so the first
    // refusal is about the dossiers server.
    EXPECT_FALSE(form->Valider());
    edit("EditWinSrvSQLDonnee")->setText(QStringLiteral("dossiers:3306"));
    // Both servers are now given but the connect buttons are still active, so the refusal moves on
    // to the missing connection, the commons one first.
    EXPECT_FALSE(form->Valider());
    EXPECT_EQ(messages.Textes(),
              (QStringList{QStringLiteral("Le Serveur SQL des dossiers n'est pas renseigné !"),
                           QStringLiteral("Vous devez vous connecter au Serveur SQL des communs !")}));
    // a server typed again equal to the connected one needs no connection
    form->BitBtnConnecterCommun->setEnabled(false);
    // Disabling the two buttons by hand puts the window in the state that follows a successful
    // connection, without a server.
    form->BitBtnConnecterDonnee->setEnabled(false);
    EXPECT_TRUE(form->Valider());
    // setText() does not emit textEdited, so the signal is sent by hand to act as typing. A
    // different server makes the earlier connection worthless, and its button becomes active
    // again.
    emit edit("EditWinSrvSQLDonnee")->textEdited(QStringLiteral("autre:3306"));
    EXPECT_TRUE(form->BitBtnConnecterDonnee->isEnabled());
}

TEST_F(FormConfig, RacineEtProgrammesSpecifiques) {
    configurations({QStringLiteral("A")});
    CrochetsConfiguration().UtilisateurAdministrateur = [] { return true; };
    ouvrir();
    TInterceptionMessages messages;
    // The root is still empty at this first click, so it gives the first message in the list at
    // the end and changes no path.
    form->findChild<QPushButton*>(QStringLiteral("BitBtnAppliquer"))->click();
    edit("EditRacine")->setText(QStringLiteral("/nouveau"));
    form->findChild<QPushButton*>(QStringLiteral("BitBtnAppliquer"))->click();
    EXPECT_EQ(edit("EditWinCompta")->text(), QStringLiteral("/nouveau/A")); // last component kept
    EXPECT_EQ(edit("EditWinEtats")->text(), QStringLiteral("/nouveau/Etats"));
    // Two components are kept here, while "/compta/A" keeps just its last one and becomes
    // "/nouveau/A". The images folder has to stay inside the states folder.
    EXPECT_EQ(edit("EditWinImages")->text(), QStringLiteral("/nouveau/Etats/Bmp"));

    // a "..." fills the edit of its own name, starting from its text
    QString depart;
    // Replaces the folder dialog: it records the folder proposed at the start and returns a fixed
    // choice.
    CrochetsFormConfiguration().ChoisirRepertoire = [&](const QString&, const QString& d) {
        depart = d;
        return QStringLiteral("/choisi/paie");
    };
    form->BitBtnAvance->click();
    // Button and edit are paired by name: "XPBitBtnWinPaie" fills "EditWinPaie". Renaming one
    // without the other breaks the link.
    form->findChild<QPushButton*>(QStringLiteral("XPBitBtnWinPaie"))->click();
    EXPECT_EQ(depart, QStringLiteral("/nouveau/Paie"));
    EXPECT_EQ(edit("EditWinPaie")->text(), QStringLiteral("/choisi/paie"));

    // the specific programs folder goes to the installation's settings only when it exists
    edit("EditRepExeSpec")->setText(dossier.chemin() + QStringLiteral("/absent"));
    // setText() does not emit editingFinished either, and that signal is what triggers the check
    // of the folder.
    emit edit("EditRepExeSpec")->editingFinished();
    // A folder that does not exist is refused with a message and the installation's setting stays
    // empty.
    EXPECT_TRUE(RepertoireExecutablesProduit().isEmpty());
    edit("EditRepExeSpec")->setText(dossier.chemin());
    emit edit("EditRepExeSpec")->editingFinished();
    EXPECT_EQ(RepertoireExecutablesProduit(), dossier.chemin());
    EXPECT_EQ(
        messages.Textes(),
        (QStringList{
            QStringLiteral("Le champ Racine doit être renseigné !"),
            QStringLiteral("Le chemin spécifié n'est pas valide (%1/absent) !").arg(dossier.chemin())}));
}

TEST_F(FormConfig, SourceUniqueDesMisesAJourLocales) {
    configurations({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // Both other configurations already claim to be the source of the updates, so the window has
    // to clear more than one.
    for (const QString& s : {QStringLiteral("Repertoires1"), QStringLiteral("Repertoires2")}) {
        ecrireRegistre(s, QStringLiteral("WinConfigMaj"), QStringLiteral("1"));
        ecrireRegistre(s, QStringLiteral("WinRecupParamPerso"), QStringLiteral("1"));
    }
    ouvrir();
    // click() toggles the box and emits its signals as a user would. Making A the source must take
    // the role away from B and C.
    form->CheckBoxConfigMaj->click();
    // The second box depends on the first: it becomes available once the first is ticked, but
    // stays unticked until the user chooses it.
    EXPECT_TRUE(form->CheckBoxRecupParamPerso->isEnabled());
    EXPECT_FALSE(form->CheckBoxRecupParamPerso->isChecked());
    for (const QString& s : {QStringLiteral("Repertoires1"), QStringLiteral("Repertoires2")}) {
        EXPECT_EQ(lireRegistre(s, QStringLiteral("WinConfigMaj")), QStringLiteral("0"));
        EXPECT_EQ(lireRegistre(s, QStringLiteral("WinRecupParamPerso")), QStringLiteral("0"));
    }
    // the news boxes
    form->CheckBoxActuPaie->click();
    // Stored as the word "FAUX" and not "0", and under the program's own key instead of the Global
    // one used for the configurations.
    EXPECT_EQ(LireRegistreIni(HKEY_CURRENT_USER,
                              QStringLiteral("Software\\TILGO-DREMU\\JoxPaie\\ZuvNotification"),
                              QStringLiteral("MontrerAuLancement")),
              QStringLiteral("FAUX"));
}

// ---- "Connecter..."

class ConnexionServeurs : public FormConfig {
protected:
    // Opens the window with all that a connection needs. It is a separate method and not part of
    // SetUp because the first test has to begin without the commons' file.
    void preparer() {
        configurations({QStringLiteral("A")});
        ouvrir();
        const QString programmes = dossier.chemin() + QStringLiteral("/Exe");
        // Connecting to the commons requires this file in the "Base" subfolder of the programs
        // folder. Writing it also creates the folders.
        dossier.ecrire(QStringLiteral("Exe/Base/prod_commun.ini"), "[prod_commun]\r\n");
        edit("EditWinProgramme")->setText(programmes);
        edit("EditYavClientServeur")->setText(yav->Serveur);
        edit("EditYavClientBase")->setText(yav->Base);
        form->PanelSrvSQLCommun->show();
        // Ends with a slash, so a file name can be added directly when the arguments are checked.
        base = programmes + QStringLiteral("/Base/");
    }
    QString base;
};

TEST_F(ConnexionServeurs, FichierDesCommunsAbsentEtServeurDifferent) {
    configurations({QStringLiteral("A")});
    ouvrir();
    // The programs folder has no "Base/prod_commun.ini", which is enough to stop the connection to
    // the commons.
    edit("EditWinProgramme")->setText(dossier.chemin());
    edit("EditWinCommun")->setText(dossier.chemin());
    TInterceptionMessages messages;
    // The argument chooses the server: true for the commons, false for the dossiers.
    form->Connecter(true);
    EXPECT_TRUE(messages.Textes().last().startsWith(
        QStringLiteral("Initialisation du serveur SQL des communs impossible !")));

    // the interactive login lands on another server than the one typed
    preparer();
    yav->ProgrammerResultat(QStringLiteral("Connexion.ConnectavecIHM"), true);
    // The login succeeds and the base is the right one; only the server differs from the one
    // typed, and that alone must stop the connection.
    yav->ProgrammerResultat(QStringLiteral("Connexion.getServer"), QStringLiteral("autre:3306"));
    yav->ProgrammerResultat(QStringLiteral("Connexion.getDatabase"), yav->Base);
    TInterceptionMessages suite;
    form->Connecter(false);
    EXPECT_EQ(
        suite.Textes(),
        (QStringList{QStringLiteral("Afin d'initialiser la connexion veuillez saisir vos identifiants "
                                    "administrateur de YavClient."),
                     QStringLiteral(
                         "Erreur de connexion ! Les informations serveur/base sélectionnées sont différentes "
                         "de celles saisies de l'onglet \"YavClient SQL\"")}));
    // The maintenance login comes after the comparison of the servers, so it must not have been
    // reached.
    EXPECT_EQ(yav->NombreAppels(QStringLiteral("Connexion.ConnectMaintenanceavecIHM")), 0);
    // the same server followed by ":3306" is accepted
    yav->ProgrammerResultat(QStringLiteral("Connexion.getServer"), yav->Serveur.section(u':', 0, 0));
    edit("EditYavClientServeur")->setText(yav->Serveur.section(u':', 0, 0) + QStringLiteral(":3306"));
    // The comparison now passes and the next step is refused instead, as if the user had closed
    // the maintenance login.
    yav->ProgrammerResultat(QStringLiteral("Connexion.ConnectMaintenanceavecIHM"), false);
    TInterceptionMessages fin;
    form->Connecter(false);
    EXPECT_EQ(fin.Textes().size(), 1); // the information only
    EXPECT_EQ(yav->NombreAppels(QStringLiteral("Connexion.ConnectMaintenanceavecIHM")), 1);
    EXPECT_EQ(edit("EditWinSrvSQLDonnee")->text(), QString()); // the maintenance login was abandoned
}

TEST_F(ConnexionServeurs, BoucleMariaDBEtCreationDesCommuns) {
    EXIGER_SERVEUR_MARIADB();
    const test::ServeurMariaDB srv = test::serveurMariaDB();
    // A missing port stops the test here rather than in a connection failure further on.
    ASSERT_GT(srv.port, 0);
    preparer();
    collaborateurCourant();
    EnregistrerDataModuleBDDCommun(); // the window takes the system account from the commons' module
    // The double hands out the real server's account, so the connections that the window opens
    // with it succeed.
    yav->CompteSysteme = {srv.utilisateur, srv.motDePasse};
    // The first server chosen is reported as not being MariaDB, which forces one refusal and a
    // second pass.
    yav->MariaDb = false;
    AjouterParametre(QStringLiteral("/UTIL=ADM"));
    // With the collaborator and an encrypted password on the command line, the login needs no
    // window. The check of the Connect arguments below expects the password back in clear,
    // "secret".
    AjouterParametre(QStringLiteral("/PASSCRYPTE=") +
                     CrypterMotDePasse(QStringLiteral("secret"), CleMotDePasse()));
    const QString serveur = srv.hote + u':' + QString::number(srv.port);
    yav->ProgrammerResultat(QStringLiteral("Connexion.ConnectMaintenanceavecIHM"), true);
    QStringList collab;
    CrochetsYavClient().ConnecterCollaborateurViaYav = [&](const QString& u, const QString& p,
                                                           const QString& s,
                                                           const QString& b) { collab << u << p << s << b; };
    QStringList messages;
    // A handler of its own is needed because it has to act in the middle of the loop: on the
    // refusal message it turns the double into a MariaDB server, so the second pass can succeed.
    // Without that change the same refusal would come back.
    const TGestionnaireMessages precedent =
        DefinirGestionnaireMessages([&](const QString& t, TMsgDlgType, TMsgDlgButtons) {
            messages << t;
            yav->MariaDb = true; // the second server chosen is a MariaDB one
            yav->ProgrammerResultat(QStringLiteral("Connexion.getServer"), serveur);
            return int(mrOk);
        });
    yav->ProgrammerResultat(QStringLiteral("Connexion.getServer"), serveur);
    form->Connecter(true);
    // The handler refers to local variables of this test, so the previous one must be put back
    // before they go out of scope.
    DefinirGestionnaireMessages(precedent);

    EXPECT_EQ(messages, QStringList{QStringLiteral(
                            "Le système de gestion de base de données du serveur doit être en MariaDB !")});
    // Fatal because front() is called on this list of calls further down.
    ASSERT_EQ(yav->NombreAppels(QStringLiteral("Connexion.creeBDD")), 1);
    EXPECT_EQ(yav->Appels(QStringLiteral("Connexion.Connect")).front().Arguments,
              (QStringList{QStringLiteral("ADM"), QStringLiteral("secret"), yav->Serveur, yav->Base}));
    EXPECT_EQ(collab.value(0), QStringLiteral("ADM"));
    // One maintenance login for the refused server and one for the accepted one.
    EXPECT_EQ(yav->NombreAppels(QStringLiteral("Connexion.ConnectMaintenanceavecIHM")), 2);
    EXPECT_EQ(yav->Appels(QStringLiteral("Connexion.ConnectMaintenanceavecIHM")).front().Arguments.value(1),
              QStringLiteral("Choix du serveur des communs"));
    EXPECT_EQ(yav->Appels(QStringLiteral("Connexion.creerUtilisateur")).front().Arguments,
              (QStringList{srv.utilisateur, srv.motDePasse}));
    EXPECT_EQ(edit("EditWinSrvSQLCommun")->text(), serveur);
    // The disabled button is how the window remembers that it is connected: validation refuses as
    // long as the button is active.
    EXPECT_FALSE(form->BitBtnConnecterCommun->isEnabled());
    // the private server has no "prod_commun": the central client creates it from the Base folder
    EXPECT_EQ(yav->Appels(QStringLiteral("Connexion.creeBDD")).front().Arguments,
              (QStringList{QStringLiteral("prod_commun"), base + QStringLiteral("prod_commun.ini"),
                           base + QStringLiteral("prod_commun.sql")}));

    // once the schema exists on the server, nothing is created
    TConnexionMySQL racine;
    racine.Host = srv.hote;
    racine.Port = srv.port;
    racine.UserName = srv.utilisateur;
    racine.Password = srv.motDePasse;
    racine.Executer("CREATE DATABASE IF NOT EXISTS prod_commun");
    // The schema is dropped even if a check ends the test early, so the next run again starts on a
    // server without it. racine is declared before the guard and therefore still exists when the
    // guard runs.
    const auto suppression = qScopeGuard([&] { racine.Executer("DROP DATABASE IF EXISTS prod_commun"); });
    // Forgets the calls of the first connection, so the counts below concern the second one alone.
    yav->EffacerAppels();
    // the common data module, created for the system account, installed its own collaborator login
    CrochetsYavClient().ConnecterCollaborateurViaYav = [](const QString&, const QString&, const QString&,
                                                          const QString&) {};
    TInterceptionMessages silence;
    form->Connecter(true);
    // The account is still set up when the schema already exists; only the creation of the schema
    // is skipped.
    EXPECT_EQ(yav->NombreAppels(QStringLiteral("Connexion.creerUtilisateur")), 1);
    EXPECT_EQ(yav->NombreAppels(QStringLiteral("Connexion.creeBDD")), 0);
    EXPECT_TRUE(silence.Textes().isEmpty());
}

// ---- Read-only window and starter

TEST_F(FormConfig, FenetreDesParametresDeConnexion) {
    TConfigRep c;
    c.WinCompta = QStringLiteral("/compta");
    c.GedVantorServeur = QStringLiteral("srv");
    c.ProgrammeGed = 2;
    TFormParamComptaNomade f;
    // The window is filled from the object alone: c was neither read from nor saved to the
    // registry.
    RemplirParamComptaNomade(f, c);
    EXPECT_EQ(f.findChild<QLineEdit*>(QStringLiteral("EditRepCompta"))->text(), QStringLiteral("/compta"));
    EXPECT_EQ(f.findChild<QLineEdit*>(QStringLiteral("EditYavClientServeur"))->text(), QStringLiteral("srv"));
    // Program number 2 selects the Ged-Vantor button, the same number that the configuration
    // window stores for it.
    EXPECT_TRUE(f.findChild<QRadioButton*>(QStringLiteral("RadioButtonGedVantor"))->isChecked());
    EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("LabelFichierConnexion"))->text(),
              QStringLiteral("Fichier de connexion"));
}

TEST_F(FormConfig, EnregistrementDansLesCrochetsDesCommuns) {
    // EnregistrerConfiguration() fills hooks shared by the whole process, so they are placed under
    // a guard for the length of this test.
    test::GardeCrochets crochets(CrochetsCommun());
    EnregistrerConfiguration();
    // Fatal, so that the test stops here instead of calling an empty hook below.
    ASSERT_TRUE(CrochetsCommun().ChoisirConfiguration);
    ASSERT_TRUE(CrochetsCommun().ExecuterConfiguration);
    configurations({QStringLiteral("A"), QStringLiteral("B")});
    // Choosing configuration 1 has two effects, both checked: its section is copied into the
    // default one, and "/CONFIG:" is added to the command line with the number 1.
    CrochetsCommun().ChoisirConfiguration(1);
    EXPECT_EQ(lireRegistre(QStringLiteral("Repertoires"), QStringLiteral("Libelle")), QStringLiteral("B"));
    EXPECT_EQ(ValeurParametre(QStringLiteral("/CONFIG:"), u':', u' '), QStringLiteral("1"));
}

} // namespace
