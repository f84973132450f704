// The configuration model: reading precedence, writing, the one-line text, the exported
// environment file, the default configuration and the move of the older GED settings.
#include "FixtureConfiguration.h"

#include "environment/gestion/U_TypesGestion.h"
#include "platform/CodePages.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

namespace {

using ConfigRep = FixtureConfiguration;

// Parent of the folder that holds the test executable: for a program in "/x/bin", absolutePath()
// drops the last component and gives "/x".
QString racine() {
    return QFileInfo(QCoreApplication::applicationDirPath()).absolutePath();
}

TEST_F(ConfigRep, DefautsSousLaRacineDeLInstallation) {
    TConfigRep c;
    // Set before the reading and checked after it: a reading that falls back on the defaults
    // replaces the other paths but leaves this field as it was.
    c.WinGestCab = QStringLiteral("garde");
    c.NumConfig = 5;
    c.Lire(true); // no section: the defaults
    EXPECT_EQ(c.WinProgramme, racine() + QStringLiteral("/Exe"));
    EXPECT_EQ(c.WinImages, racine() + QStringLiteral("/Etats/Bmp"));
    EXPECT_EQ(c.WinScanBank, racine() + QStringLiteral("/WScan"));
    EXPECT_EQ(c.ImageFond, racine() + QStringLiteral("/Etats/Bmp/daredudarera.jpg"));
    // The temporary folder has no default under the installation, so an absent section leaves it
    // empty.
    EXPECT_TRUE(c.WinTemporaire.isEmpty());
    EXPECT_EQ(c.WinGestCab, QStringLiteral("garde"));
    EXPECT_FALSE(c.ConfigRecupereeDepuisGI());
}

TEST_F(ConfigRep, RegistreEcritEtRelu) {
    TConfigRep c;
    c.NumConfig = 3;
    c.WinCompta = QStringLiteral("/srv/compta/");
    c.WinGestCab = QStringLiteral("/srv/gestcab/");
    c.GedVantorServeur = QStringLiteral("srv/");
    c.Libelle = QStringLiteral("Trois");
    c.WinConfigMaj = c.VerifierMajFtp = true;
    c.ProgrammeGed = 2;
    // This address must not reach the registry: the check further down expects no value of that
    // name in the section.
    c.WinAdrSrvCommuns = QStringLiteral("communs:3306");
    c.Enregistrer(false, false);
    // paths lose their trailing delimiter except the kept ones; Booleans and integers as text
    EXPECT_EQ(lireRegistre(QStringLiteral("Repertoires3"), QStringLiteral("WinCompta")),
              QStringLiteral("/srv/compta"));
    EXPECT_EQ(lireRegistre(QStringLiteral("Repertoires3"), QStringLiteral("WinGestCab")),
              QStringLiteral("/srv/gestcab/"));
    EXPECT_EQ(lireRegistre(QStringLiteral("Repertoires3"), QStringLiteral("GedVantorServeur")),
              QStringLiteral("srv/"));
    EXPECT_EQ(lireRegistre(QStringLiteral("Repertoires3"), QStringLiteral("WinConfigMaj")),
              QStringLiteral("1"));
    EXPECT_EQ(lireRegistre(QStringLiteral("Repertoires3"), QStringLiteral("Programme GED")),
              QStringLiteral("2"));
    EXPECT_FALSE(Registre(HKEY_CURRENT_USER)
                     .valeur(cle(QStringLiteral("Repertoires3")), QStringLiteral("WinAdrSrvCommuns")));
    EXPECT_TRUE(
        yav->Appels(QStringLiteral("Production.setEnvironnement")).empty()); // no synchronisation asked

    // A second object is read, so the values checked below can come only from the registry and not
    // from what c still holds in memory.
    TConfigRep l;
    l.NumConfig = 3;
    l.WinGestCab = QStringLiteral("inchangé");
    l.Lire(true);
    EXPECT_EQ(l.WinCompta, QStringLiteral("/srv/compta"));
    EXPECT_EQ(l.Libelle, QStringLiteral("Trois"));
    EXPECT_TRUE(l.WinConfigMaj);
    EXPECT_TRUE(l.VerifierMajFtp);
    // Not set in c before the save, so it shows that a false Boolean survives the round trip next
    // to the two true ones.
    EXPECT_FALSE(l.WinRecupParamPerso);
    EXPECT_EQ(l.ProgrammeGed, 2);
    EXPECT_EQ(l.WinGestCab, QStringLiteral("inchangé")); // never read back
    EXPECT_TRUE(l.Existe());
    l.Supprimer();
    EXPECT_FALSE(l.Existe());
}

TEST_F(ConfigRep, NumerosHorsLimites) {
    ecrireRegistre(QStringLiteral("Repertoires"), QStringLiteral("Libelle"), QStringLiteral("Défaut"));
    // The two numbers just outside the range: numbered configurations go from 0 to 99, and -1
    // stands for the default one, kept in the section without a number. Reading either of these
    // gives the defaults, even with central access allowed.
    for (int n : {100, -2}) {
        TConfigRep c;
        c.NumConfig = n;
        EXPECT_FALSE(c.Existe()) << n;
        c.Lire(false);
        EXPECT_EQ(c.WinProgramme, racine() + QStringLiteral("/Exe")) << n;
        EXPECT_TRUE(c.Libelle.isEmpty()) << n;
        c.Libelle = QStringLiteral("X");
        // Saving and deleting must both do nothing for these numbers. The checks after the loop
        // find one section, "Repertoires", with its label intact, so neither number was taken for
        // the default configuration.
        c.Enregistrer(true, true);
        c.Supprimer();
    }
    const QStringList cles =
        Registre(HKEY_CURRENT_USER).sousCles(QStringLiteral("Software\\TILGO-DREMU\\Global"));
    EXPECT_EQ(cles, QStringList{QStringLiteral("Repertoires")});
    EXPECT_EQ(lireRegistre(QStringLiteral("Repertoires"), QStringLiteral("Libelle")),
              QStringLiteral("Défaut"));
    EXPECT_TRUE(yav->Operations().filter(QStringLiteral("Environnement")).isEmpty());
}

// Loaded environment file first, then the central environment, then the registry.
TEST_F(ConfigRep, PrecedenceDeLecture) {
    // The registry and the central environment get different values under the same names, so each
    // check below tells which source was read. For WinCompta, "/reg/compta" would mean the
    // registry and "/gi/compta" the central environment.
    ecrireRegistre(QStringLiteral("Repertoires2"), QStringLiteral("WinProgramme"),
                   QStringLiteral("/reg/exe"));
    ecrireRegistre(QStringLiteral("Repertoires2"), QStringLiteral("WinCompta"),
                   QStringLiteral("/reg/compta"));
    ecrireRegistre(QStringLiteral("Repertoires2"), QStringLiteral("Libelle"), QStringLiteral("Registre"));
    ecrireRegistre(QStringLiteral("Repertoires2"), QStringLiteral("Verifier mise a jour"),
                   QStringLiteral("1"));
    // Also writes the double's server and base into section "Repertoires2"; these are what lead
    // the reading of configuration 2 to the central environment.
    centralPour(2);
    // The Booleans are written in two ways, "-1" and "True", and both must be read as true.
    yav->Environnements.push_back(environnement(QStringLiteral("2"), QStringLiteral("communs:3306"),
                                                {{"WinProgramme", "/gi/exe"},
                                                 {"WinCompta", "/gi/compta"},
                                                 {"Libelle", "Central"},
                                                 {"WinConfigMaj", "-1"},
                                                 {"GedVantorForcerCodeCabinet", "True"},
                                                 {"ProgrammeGED", "2"}}));
    TConfigRep c;
    c.NumConfig = 2;
    c.Lire(false);
    EXPECT_TRUE(c.ConfigRecupereeDepuisGI());
    EXPECT_EQ(c.WinCompta, QStringLiteral("/gi/compta"));
    EXPECT_EQ(c.Libelle, QStringLiteral("Central"));
    EXPECT_EQ(c.WinAdrSrvCommuns, QStringLiteral("communs:3306"));
    // This value comes from the srvData field that environnement() fills in, not from the JSON
    // text.
    EXPECT_EQ(c.WinAdrSrvDonnees, QStringLiteral("srv-dossiers"));
    EXPECT_TRUE(c.WinConfigMaj);
    EXPECT_TRUE(c.GedVantorForcerCodeCabinet);
    // The key is "ProgrammeGED" in the central JSON but "Programme GED", with a space, in the
    // registry.
    EXPECT_EQ(c.ProgrammeGed, 2);
    EXPECT_EQ(c.WinProgramme, QStringLiteral("/reg/exe")); // the registry's programs folder still wins
    EXPECT_FALSE(c.VerifierMajFtp);                        // not taken from the registry

    // registry only
    c.Lire(true);
    // The same object is read again on purpose: the flag must go back to false and the central
    // values must give way to those of the registry.
    EXPECT_FALSE(c.ConfigRecupereeDepuisGI());
    EXPECT_EQ(c.WinCompta, QStringLiteral("/reg/compta"));
    EXPECT_TRUE(c.VerifierMajFtp);

    // a GED program that is not a number raises out of the reading
    yav->Environnements.back() = environnement(QStringLiteral("2"), QString(), {{"ProgrammeGED", "deux"}});
    EXPECT_THROW(c.Lire(false), std::exception);

    // the loaded environment file wins over everything, and nothing is written back
    AjouterParametre(QStringLiteral("/FICHIERCONFIG=/etc/env.txt"));
    // The file named in the parameter is not created by this test. The parameter alone switches
    // the source, and the values are taken from the globals set here by hand.
    RepCompta = QStringLiteral("/fichier/compta");
    YavClientSQLServeur = QStringLiteral("srv-fichier");
    // Counted before the reading and compared after it, to prove that the central client is not
    // called at all in this case.
    const int appels = int(yav->Appels().size());
    c.Lire(false);
    EXPECT_EQ(c.WinCompta, QStringLiteral("/fichier/compta"));
    EXPECT_EQ(c.GedVantorServeur, QStringLiteral("srv-fichier"));
    EXPECT_TRUE(c.WinAdrSrvCommuns.isEmpty());
    EXPECT_EQ(int(yav->Appels().size()), appels);
    // Configuration 7 has no section yet, so anything written by the save would show up as a new
    // one.
    c.NumConfig = 7;
    c.Enregistrer(false, true);
    EXPECT_FALSE(sectionExiste(QStringLiteral("Repertoires7")));
}

TEST_F(ConfigRep, SynchronisationAvecLEnvironnementCentral) {
    centralPour(4);
    TConfigRep c;
    c.NumConfig = 4;
    // Reading first brings the server and base written by centralPour() into c, so that the save
    // which follows can reach the central client.
    c.Lire(true);
    c.Libelle = QStringLiteral("Quatre");
    c.WinRecupParamPerso = true;
    c.WinAdrSrvDonnees = QStringLiteral("dossiers:3306");
    c.Enregistrer(true, true);
    // Fatal on purpose: front() on an empty list would be undefined behaviour.
    ASSERT_EQ(yav->Environnements.size(), 1u);
    // A reference into the double's list: do not use it after the second save below, since an
    // added entry could move the elements.
    const TEnvironnementYav& e = yav->Environnements.front();
    EXPECT_EQ(e.code, QStringLiteral("4"));
    EXPECT_EQ(e.srvData, QStringLiteral("dossiers:3306"));
    const auto json = nlohmann::json::parse(e.jsnSup.toStdString());
    // True is written as "-1" and false as "0" in the central JSON, while the registry holds "1"
    // for true. The two forms are not interchangeable when comparing text.
    EXPECT_EQ(json["WinRecupParamPerso"], "-1");
    EXPECT_EQ(json["WinConfigMaj"], "0");
    // the default configuration never goes to the central database
    c.NumConfig = -1;
    c.Enregistrer(false, true);
    EXPECT_EQ(yav->Environnements.size(), 1u);
}

TEST_F(ConfigRep, TexteAllerRetour) {
    TConfigRep c;
    c.NumConfig = 7;
    c.WinProgramme = QStringLiteral("/p");
    c.Libelle = QStringLiteral("Sept été");
    c.WinConfigMaj = c.GedVantorForcerCodeCabinet = c.VerifierMajFtp = c.WinRecupParamPerso = true;
    c.ProgrammeGed = 2;
    c.DOSRevAO = QStringLiteral("/rev");
    const QString t = c.Texte();
    // A trailing separator would give a 29th, empty field. The text carries no names, so a field
    // is known by its place alone, and inserting one in the middle would shift all those after it.
    EXPECT_EQ(t.split(u';').size(), 28);
    EXPECT_EQ(t.split(u';')[12], QStringLiteral("TRUE"));
    EXPECT_TRUE(t.startsWith(QStringLiteral("7;/p;")));
    EXPECT_TRUE(t.endsWith(QStringLiteral(";TRUE;TRUE")));

    TConfigRep r;
    r.SetTexte(t);
    // Writing the text again compares the 28 fields at once, including those that are not checked
    // by name.
    EXPECT_EQ(r.Texte(), t);
    EXPECT_EQ(r.Libelle, QStringLiteral("Sept été"));
    EXPECT_EQ(r.DOSRevAO, QStringLiteral("/rev"));

    // only the exact upper-case word is true
    r.SetTexte(QString(t).replace(QStringLiteral("TRUE"), QStringLiteral("True")));
    EXPECT_FALSE(r.WinConfigMaj);
    EXPECT_FALSE(r.WinRecupParamPerso);

    // a number that does not convert: defaults and the message
    TInterceptionMessages messages;
    // section(';', 1) is everything after the first field, so only the number changes: "7;/p;..."
    // becomes "x;/p;...".
    r.SetTexte(QStringLiteral("x;") + t.section(u';', 1));
    EXPECT_EQ(messages.Textes(),
              QStringList{QStringLiteral("Erreur lors de la lecture des données de configuration !")});
    // Before this call r held "/p" and "Sept été". Neither is kept, so a failed conversion leaves
    // the defaults and not a mix of old and new fields.
    EXPECT_EQ(r.WinProgramme, racine() + QStringLiteral("/Exe"));
    EXPECT_TRUE(r.Libelle.isEmpty());
}

TEST_F(ConfigRep, ExportDuFichierEnvironnement) {
    TConfigRep c;
    c.WinProgramme = QStringLiteral("/p");
    c.WinAdrSrvDonnees = QStringLiteral("srv");
    c.WinCommun = QStringLiteral("/c");
    c.WinCompta = QStringLiteral("/cpt");
    c.WinPaie = QStringLiteral("/paie");
    c.WinTemporaire = QStringLiteral("/tmp/é");
    c.WinEtats = QStringLiteral("/e");
    c.WinImages = QStringLiteral("/i");
    c.WinTransfert = QStringLiteral("/t");
    c.WinScanBank = QStringLiteral("/s");
    c.GedVantorServeur = QStringLiteral("gs");
    c.GedVantorBase = QStringLiteral("gb");
    c.ImageFond = QStringLiteral("/f.jpg");
    const QString chemin = dossier.fichier(QStringLiteral("env.txt"));
    c.Exporter(chemin);
    // The whole text is compared, so key names, their order and the CRLF line ends are all fixed.
    // Some names differ from those of the fields: WinEtats is written as "RepEtat" and
    // GedVantorServeur as "YavClientSQLServeur".
    EXPECT_EQ(
        AnsiVersUnicode(test::lireFichier(chemin)),
        QStringLiteral(
            "RepProgramme=/p\r\nAdrSrvDonnees=srv\r\nRepCommun=/c\r\nRepCompta=/cpt\r\nRepPaie=/paie\r\n"
            "RepTemporaire=/tmp/é\r\nRepEtat=/e\r\nRepImages=/i\r\nRepTransfert=/t\r\nRepScanBank=/s\r\n"
            "YavClientSQLServeur=gs\r\nYavClientSQLBase=gb\r\nImageFond=/f.jpg\r\n"));
    // In Windows-1252 "é" is the single byte E9. UTF-8 would write C3 A9 and the count would be 0.
    EXPECT_EQ(test::lireFichier(chemin).count('\xE9'), 1); // Windows-1252
    // the environment loading reads it back
    LireFichierConfiguration(chemin);
    // LireFichierConfiguration() puts the values in globals rather than in a TConfigRep, which is
    // why these two names are checked here.
    EXPECT_EQ(RepCompta, QStringLiteral("/cpt"));
    EXPECT_EQ(YavClientSqlBase, QStringLiteral("gb"));
}

TEST_F(ConfigRep, TransfertDesAnciensReglagesGED) {
    FichierRegistre r = Registre(HKEY_CURRENT_USER);
    const QString autres = QStringLiteral("Software\\TILGO-DREMU\\Global\\Autres");
    const QString ged = QStringLiteral("Software\\TILGO-DREMU\\GedVantor");
    // Written with their registry types, a number and a string, and not as text, because the move
    // has to keep those types.
    ASSERT_TRUE(r.ecrireValeurs(
        autres, {TValeurRegistre::entier(QStringLiteral("Programme GED"), 2),
                 TValeurRegistre::chaine(QStringLiteral("Image de fond"), QStringLiteral("/img.jpg"))}));
    ASSERT_TRUE(r.ecrireValeurs(
        ged, {TValeurRegistre::chaine(QStringLiteral("CheminProgramme"), QStringLiteral("/ged")),
              TValeurRegistre::chaine(QStringLiteral("Serveur"), QStringLiteral("gsrv")),
              TValeurRegistre::booleen(QStringLiteral("Forcer code cabinet"), true)}));
    // Sections 0 and 1 follow each other, 2 is missing and 3 exists. The move goes up through the
    // numbers and stops at the first absent one.
    for (const QString& s : {QStringLiteral("Repertoires"), QStringLiteral("Repertoires0"),
                             QStringLiteral("Repertoires1"), QStringLiteral("Repertoires3")})
        ecrireRegistre(s, QStringLiteral("Libelle"), s);
    TTransfertConfigGED t;
    t.Executer();
    for (const QString& s :
         {QStringLiteral("Repertoires"), QStringLiteral("Repertoires0"), QStringLiteral("Repertoires1")}) {
        // Compared as a typed value: the text "2" would not be equal to the integer 2.
        EXPECT_EQ(r.valeur(cle(s), QStringLiteral("Programme GED")),
                  TValeurRegistre::entier(QStringLiteral("Programme GED"), 2))
            << s.toStdString();
        EXPECT_EQ(lireRegistre(s, QStringLiteral("Image de fond")), QStringLiteral("/img.jpg"));
        EXPECT_EQ(lireRegistre(s, QStringLiteral("GedVantorServeur")), QStringLiteral("gsrv"));
        // The value changes name on the way: "Forcer code cabinet" becomes
        // "GedVantorForcerCodeCabinet", just as "Serveur" becomes "GedVantorServeur".
        EXPECT_EQ(r.valeur(cle(s), QStringLiteral("GedVantorForcerCodeCabinet")),
                  TValeurRegistre::booleen(QStringLiteral("GedVantorForcerCodeCabinet"), true));
        EXPECT_FALSE(r.valeur(cle(s), QStringLiteral("GedVantorBase"))); // absent old value: nothing
    }
    EXPECT_FALSE(
        r.valeur(cle(QStringLiteral("Repertoires3")), QStringLiteral("Image de fond"))); // after the gap at 2
    // The move empties the old section and deletes the old GED key, so the old settings cannot be
    // read a second time.
    EXPECT_TRUE(r.valeurs(autres).isEmpty());
    EXPECT_FALSE(r.cleExiste(ged));
    // the typed values read back through the configuration
    TConfigRep c;
    c.NumConfig = 1;
    c.Lire(true);
    // Here the value is a registry integer, while RegistreEcritEtRelu stores it as the text "2":
    // the reading has to accept both.
    EXPECT_EQ(c.ProgrammeGed, 2);
    EXPECT_TRUE(c.GedVantorForcerCodeCabinet);

    // once only: the default section now holds "Image de fond"
    ASSERT_TRUE(r.ecrireValeur(
        autres, TValeurRegistre::chaine(QStringLiteral("Image de fond"), QStringLiteral("/autre.jpg"))));
    t.Executer();
    EXPECT_EQ(lireRegistre(QStringLiteral("Repertoires"), QStringLiteral("Image de fond")),
              QStringLiteral("/img.jpg"));
    // The old value is still there, which shows that the second run stopped before its clean-up as
    // well as before its copy.
    EXPECT_TRUE(r.valeur(autres, QStringLiteral("Image de fond")));
}

TEST_F(ConfigRep, ConfigurationParDefaut) {
    ecrireRegistre(QStringLiteral("Repertoires"), QStringLiteral("Libelle"), QStringLiteral("Défaut"));
    ecrireRegistre(QStringLiteral("Repertoires"), QStringLiteral("Image de fond"), QStringLiteral("/f.jpg"));
    ecrireRegistre(QStringLiteral("Repertoires0"), QStringLiteral("Libelle"), QStringLiteral("Zéro"));
    ecrireRegistre(QStringLiteral("Repertoires1"), QStringLiteral("Libelle"), QStringLiteral("DÉFAUT"));
    ecrireRegistre(QStringLiteral("Repertoires2"), QStringLiteral("Libelle"), QStringLiteral("Deux"));
    ecrireRegistre(QStringLiteral("Repertoires2"), QStringLiteral("WinCompta"),
                   QStringLiteral("/deux/compta"));

    // With -1 the number is found by comparing labels without regard to case: "Zéro" differs from
    // the default's "Défaut", "DÉFAUT" matches it, so configuration 1 is chosen.
    DefinirConfigurationParDefaut(-1);
    EXPECT_EQ(ValeurParametre(QStringLiteral("/CONFIG:"), u':', u' '), QStringLiteral("1"));

    // The command line is emptied between the cases because a "/CONFIG:" already present is kept,
    // which would hide the result of the next call.
    CollecterLigneDeCommande({});
    // The inner catch checks the message, then throws the same exception again so that
    // EXPECT_THROW can still check its type.
    EXPECT_THROW(
        {
            try {
                DefinirConfigurationParDefaut(5);
            } catch (const EGestion& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("La configuration n°5 n'existe pas !!!"));
                throw;
            }
        },
        EGestion);
    CollecterLigneDeCommande({});
    DefinirConfigurationParDefaut(2);
    EXPECT_EQ(ValeurParametre(QStringLiteral("/CONFIG:"), u':', u' '), QStringLiteral("2"));
    // Choosing a number copies that configuration into the section without a number: the label and
    // the folders both follow.
    EXPECT_EQ(lireRegistre(QStringLiteral("Repertoires"), QStringLiteral("Libelle")), QStringLiteral("Deux"));
    EXPECT_EQ(lireRegistre(QStringLiteral("Repertoires"), QStringLiteral("WinCompta")),
              QStringLiteral("/deux/compta"));
    // an existing "/CONFIG:" stays
    DefinirConfigurationParDefaut(0);
    EXPECT_EQ(ValeurParametre(QStringLiteral("/CONFIG:"), u':', u' '), QStringLiteral("2"));
    // The default section does change here although the parameter stays at 2, so after this call
    // the two no longer name the same configuration.
    EXPECT_EQ(lireRegistre(QStringLiteral("Repertoires"), QStringLiteral("Libelle")), QStringLiteral("Zéro"));
}

} // namespace
