// Connection service wrapper: forwarding, conversions of records, failure paths, log lines.
#include "FixtureYav.h"

#include "environment/gestion/U_ContexteGestion.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/texte/U_Cryptage.h"

#include <any>
#include <functional>

namespace {

using Connexion = FixtureYav;

// Drives the connection wrapper against the simulated service behind yav: a test programs data,
// answers or exceptions, calls the wrapper, then reads its result, its messages and the calls
// recorded by the service. One table of forwarding operations feeds two tests, one for normal
// answers and one for failures. The remaining tests follow records and lists as they are copied,
// the login and nomad state, the system account and the release of services. Programming meant for
// one row must not reach the next, so the table loops that use it clear it first.
const QString U = QStringLiteral("ADM"), P = QStringLiteral("mdp-secret");

// One forwarding operation: how the wrapper is called, the component operation and arguments
// expected, the answer programmed and the wrapper's result as text.
struct Transmission {
    const char* nom;
    // Takes the wrapper as a parameter so that each test can run the entry on a new one. Returning
    // text lets booleans, counts and strings share a table: true is expected as "1" and a count of
    // 7 as "7".
    std::function<QString(TIConnexionBase&)> appeler;
    // The component's own spelling, which may differ from the wrapper's: GetServeur must reach
    // getServer. The tests add the "Connexion." prefix.
    QString operation;
    // Compared as recorded text, so the number 42 is expected as "42".
    QStringList arguments;
    // std::any keeps the exact type of its initialiser: true is held as a bool and 7 as an int.
    std::any reponse; // empty: an operation without result
    QString resultat; // the wrapper's result with that answer
    // "0" for booleans and counts, and an empty text for strings and for operations without
    // result.
    QString defaut;   // the wrapper's result when the service fails
};

// Both table tests walk these same rows, so an operation added here is checked for success and for
// failure at once.
std::vector<Transmission> transmissions() {
    using C = TIConnexionBase;
    // Rows are filled by position. The last two texts are the success result and then the failure
    // result, and swapping them would still compile.
    return {
        {"ConnecterService",
         [](C& c) { return b(c.ConnecterService(L("u"), L("p"), L("a"), L("b"))); },
         L("ConnectService"),
         {L("u"), L("p"), L("a"), L("b")},
         true,
         L("1"),
         L("0")},
        {"ConnectMaintenance",
         [](C& c) { return b(c.ConnectMaintenance(L("root"), L("pw"), L("srv"))); },
         L("ConnectMaintenance"),
         {L("root"), L("pw"), L("srv")},
         true,
         L("1"),
         L("0")},
        {"ConnectMaintenanceAvecIHM",
         [](C& c) { return b(c.ConnectMaintenanceAvecIHM(L("srv"), L("Titre"))); },
         L("ConnectMaintenanceavecIHM"),
         {L("srv"), L("Titre")},
         true,
         L("1"),
         L("0")},
        {"ConnectAvecIHM",
         [](C& c) { return b(c.ConnectAvecIHM(L("u"), L("srv"), L("base"), L("Titre"))); },
         L("ConnectavecIHM"),
         {L("u"), L("srv"), L("base"), L("Titre")},
         true,
         L("1"),
         L("0")},
        {"CreerUtilisateur",
         [](C& c) { return b(c.CreerUtilisateur(L("u"), L("p"))); },
         L("creerUtilisateur"),
         {L("u"), L("p")},
         true,
         L("1"),
         L("0")},
        {"GetServeur",
         [](C& c) { return c.GetServeur(); },
         L("getServer"),
         {},
         L("srv:3306"),
         L("srv:3306"),
         {}},
        {"GetDatabase", [](C& c) { return c.GetDatabase(); }, L("getDatabase"), {}, L("YAV"), L("YAV"), {}},
        {"RecupererPhotoCollaborateur",
         [](C& c) { return c.RecupererPhotoCollaborateur(); },
         L("RecupererPhotoCollaborateur"),
         {},
         L("/tmp/photo.jpg"),
         L("/tmp/photo.jpg"),
         {}},
        {"AvacActif",
         [](C& c) { return b(c.AvacActif(L("D1"))); },
         L("IsAvac"),
         {L("D1")},
         true,
         L("1"),
         L("0")},
        {"NbDossiersAVAC",
         [](C& c) { return n(c.NbDossiersAVAC()); },
         L("getNbDossiersAVAC"),
         {},
         7,
         L("7"),
         L("0")},
        {"CodeDossierAutorise",
         [](C& c) { return b(c.CodeDossierAutorise(42)); },
         L("isDossierAutorise"),
         {L("42")},
         true,
         L("1"),
         L("0")},
        {"MySqlAccessible",
         [](C& c) { return b(c.MySqlAccessible(L("h:1"))); },
         L("isMySQLAccessible"),
         {L("h:1")},
         true,
         L("1"),
         L("0")},
        {"IsMariaDb", [](C& c) { return b(c.IsMariaDb()); }, L("isMariaDb"), {}, true, L("1"), L("0")},
        {"DossierExiste",
         [](C& c) { return b(c.DossierExiste(L("D9"))); },
         L("isDossierExiste"),
         {L("D9")},
         true,
         L("1"),
         L("0")},
        {"RecupererListeSocietesProduction",
         [](C& c) { return n(c.RecupererListeSocietesProduction(2)); },
         L("RecupererListeSocietesProduction"),
         {L("2")},
         3,
         L("3"),
         L("0")},
        {"RecupererVersionProduit",
         [](C& c) { return c.RecupererVersionProduit(1); },
         L("getVersionProduit"),
         {L("1")},
         L("12.4"),
         L("12.4"),
         {}},
        {"AjouterVersionProduit",
         [](C& c) {
             // There is no result to convert, so the empty text is expected on success and on
             // failure alike. What tells the two apart is the message kept by the wrapper.
             c.AjouterVersionProduit(2, L("8.1"));
             return QString();
         },
         L("setVersionProduit"),
         {L("2"), L("8.1")},
         {},
         {},
         {}},
        {"RecupererParmetres",
         [](C& c) { return c.RecupererParmetres(1, L("Entree")); },
         L("getValeurParametre"),
         {L("1"), L("Entree")},
         L("v"),
         L("v"),
         {}},
        {"ModifierParametres",
         [](C& c) {
             c.ModifierParametres(1, L("E"), L("V"));
             return QString();
         },
         L("setParametre"),
         {L("1"), L("E"), L("V")},
         {},
         {},
         {}},
        {"MajNecessaire",
         [](C& c) { return b(c.MajNecessaire(L("schema"), L("desc.xml"))); },
         L("isMajNecessaire"),
         {L("schema"), L("desc.xml")},
         true,
         L("1"),
         L("0")},
        {"MettreAJourBaseSQL",
         [](C& c) { return b(c.MettreAJourBaseSQL(L("s"), L("d"), L("dump"))); },
         L("majBDD"),
         {L("s"), L("d"), L("dump")},
         true,
         L("1"),
         L("0")},
        {"CreerBaseDeDonneesSQL",
         [](C& c) { return b(c.CreerBaseDeDonneesSQL(L("s"), L("d"), L("dump"))); },
         L("creeBDD"),
         {L("s"), L("d"), L("dump")},
         true,
         L("1"),
         L("0")},
        {"ActiverLog",
         [](C& c) {
             // The caller gives only a path; the wrapper adds the second argument, expected as
             // "true".
             c.ActiverLog(L("/tmp/l.rpt"));
             return QString();
         },
         L("setLog"),
         {L("/tmp/l.rpt"), L("true")},
         {},
         {},
         {}},
    };
}

TEST_F(Connexion, OperationsTransmisesDansLOrdreEtResultatsRendus) {
    for (const Transmission& t : transmissions()) {
        SCOPED_TRACE(t.nom);
        // Drops the previous row's answer and its recorded calls, so that the count of exactly one
        // below concerns this row alone.
        yav->RetirerProgrammation();
        yav->EffacerAppels();
        const QString operation = QStringLiteral("Connexion.") + t.operation;
        // Operations without result have nothing to program, and the service is then left to its
        // normal behaviour.
        if (t.reponse.has_value())
            yav->ProgrammerResultat(operation, t.reponse);
        // A new wrapper for each row carries no message over from the previous one. Its
        // destruction sends a Deconnect, which the lookup by operation name keeps out of the
        // count.
        TIConnexionBase c;
        EXPECT_EQ(t.appeler(c), t.resultat);
        const auto appels = yav->Appels(operation);
        // Must stop the test on a mismatch, because the next line reads the first element.
        ASSERT_EQ(appels.size(), 1u);
        EXPECT_EQ(appels[0].Arguments, t.arguments);
        EXPECT_TRUE(c.MessageErreur().isEmpty());
    }
}

TEST_F(Connexion, ExceptionDuServiceDevientResultatParDefautEtMessage) {
    for (const Transmission& t : transmissions()) {
        SCOPED_TRACE(t.nom);
        yav->RetirerProgrammation();
        const QString operation = QStringLiteral("Connexion.") + t.operation;
        // The service throws instead of answering. The wrapper has to stop the exception, return
        // its default and keep the text for the caller.
        yav->InjecterException(operation, QStringLiteral("Service injoignable"));
        TIConnexionBase c;
        EXPECT_EQ(t.appeler(c), t.defaut);
        EXPECT_EQ(c.MessageErreur(), QStringLiteral("Service injoignable"));
        // The complete message puts the exception's class in brackets before the text, while the
        // short message holds the text alone.
        EXPECT_EQ(c.MessageErreurComplet(), QStringLiteral("[EConnexionYav] Service injoignable"));
        // the next call starts clean and reads the service's own texts again
        yav->RetirerProgrammation();
        // Here the service returns normally but reports an error of its own, so the short and long
        // messages come from the service and no longer from an exception. Keeping the same wrapper
        // shows that the earlier exception text does not linger.
        yav->InjecterErreur(QStringLiteral("Connexion.getServer"), QStringLiteral("court"),
                            QStringLiteral("long"));
        c.GetServeur();
        EXPECT_EQ(c.MessageErreur(), QStringLiteral("court"));
        EXPECT_EQ(c.MessageErreurComplet(), QStringLiteral("long"));
    }
}

TEST_F(Connexion, EnregistrementsParDefautQuandLeServiceLeve) {
    yav->AjouterCollaborateur(U, QStringLiteral("Admin"), P);
    // Set directly on the stored collaborator, since the call above takes only the code, the name
    // and the plain password. The wrapper must hand this text back unchanged.
    yav->Collaborateurs[0].MotpasseCrypte = QStringLiteral("#0A0B");
    // AjouterDossier returns a reference to the stored dossier, so this assignment changes the
    // service's own data. The number "1" ties the dossier to the environment added next.
    yav->AjouterDossier(DossierComplet(QStringLiteral("D1"))).Environnement = QStringLiteral("1");
    yav->Environnements.push_back({QStringLiteral("1"), QStringLiteral("E"), {}, {}, {}, {}, {}});
    yav->Societes.emplace_back().Code = QStringLiteral("S1");
    TIConnexionBase c;
    // Logging in comes first because the service gives out no system account before it, as
    // CompteSystemeCopieOuVide shows.
    ASSERT_TRUE(c.Connecter(U, P, yav->Serveur, yav->Base));
    const std::optional<TCollaborateurYav> collab = c.GetCollab();
    ASSERT_TRUE(collab);
    EXPECT_EQ(collab->Code, U);
    EXPECT_EQ(collab->Nom, QStringLiteral("Admin"));
    EXPECT_EQ(collab->MotpasseCrypte, QStringLiteral("#0A0B"));

    struct Cas {
        const char* operation;
        std::function<bool()> vide; // true when the wrapper gave its empty answer
    };
    const Cas cas[] = {
        {"getCollab", [&] { return !c.GetCollab(); }},
        {"getCompteZuvSys",
         [&] { return c.GetCompteZuvSys(AuthentificationCompteZuvSys()).Login.isEmpty(); }},
        {"getDossier",
         [&] {
             // Under the exception, both the copied record and the whole object must come back
             // empty. In the healthy pass a single filled part is enough to make this false.
             const TypeIDossier d = c.GetDossier(QStringLiteral("D1"));
             return d.Code.isEmpty() && d.OptionIOrdane.EstNil() &&
                    !c.RecupererDossierComplet(QStringLiteral("D1"));
         }},
        {"getDossierParSIRET",
         [&] { return c.RecupererDossierParSIRET(QStringLiteral("123456789D1")).Code.isEmpty(); }},
        {"RecupererEnvironnementParDossier",
         [&] { return c.RecupererEnvironnementParDossier(QStringLiteral("D1")).Numero.isEmpty(); }},
        {"RecupererSocieteProduction", [&] { return c.RecupererSocieteProduction(0).Code.isEmpty(); }},
        {"getNbDossiersAutorises", [&] { return c.DossiersAutorises().empty(); }},
        {"CodesDossiersAutorises", [&] { return c.CodesDossiersAutorises().empty(); }},
    };
    for (const Cas& k : cas) {
        const QString operation = QStringLiteral("Connexion.") + QString::fromLatin1(k.operation);
        yav->RetirerProgrammation();
        // Run first without a fault: if the data were missing, the empty answer checked afterwards
        // would prove nothing about the exception.
        EXPECT_FALSE(k.vide()) << k.operation; // the data are there
        yav->InjecterException(operation, QStringLiteral("rompu"));
        EXPECT_TRUE(k.vide()) << k.operation;
        EXPECT_EQ(c.MessageErreur(), QStringLiteral("rompu")) << k.operation;
    }
}

TEST_F(Connexion, ConnecterEtBaseNomade) {
    yav->AjouterCollaborateur(U, QStringLiteral("Admin"), P);
    TIConnexionBase c;
    // A refused login is an ordinary answer and not an exception: the result is false and the text
    // comes from the service.
    EXPECT_FALSE(c.Connecter(U, QStringLiteral("faux"), yav->Serveur, yav->Base));
    EXPECT_EQ(c.MessageErreur(), QStringLiteral("Identifiant ou mot de passe incorrect"));
    EXPECT_TRUE(c.Connecter(U, P, yav->Serveur, yav->Base));
    // The refused attempt was recorded as well, so the successful one is the last call and not the
    // first.
    EXPECT_EQ(yav->Appels(QStringLiteral("Connexion.Connect")).back().Arguments,
              (QStringList{U, P, yav->Serveur, yav->Base}));
    EXPECT_FALSE(c.BaseYavClientNomade);
    EXPECT_TRUE(journal().isEmpty());

    yav->Nomade = true;
    EXPECT_TRUE(c.Connecter(U, P, yav->Serveur, yav->Base));
    // Connecting a second time shows that the nomad line is written at each successful connection,
    // hence the two identical lines expected below.
    EXPECT_TRUE(c.Connecter(U, P, yav->Serveur, yav->Base));
    EXPECT_TRUE(c.BaseYavClientNomade);
    EXPECT_EQ(journal(), QStringList(2, QStringLiteral("TIConnexionBaseBase:YavClientNomade=OUI")));

    // a failing nomad question keeps the connection's answer and reads as not nomad
    yav->InjecterException(QStringLiteral("Connexion.isConnexionNomade"), QStringLiteral("x"));
    EXPECT_TRUE(c.Connecter(U, P, yav->Serveur, yav->Base));
    EXPECT_FALSE(c.BaseYavClientNomade);
    EXPECT_TRUE(c.MessageErreur().isEmpty());
}

TEST_F(Connexion, DestructionDeconnecteLeService) {
    { TIConnexionBase c; }
    { TZuvProductionBase p; }
    { TZuvERPBase e; }
    // The recorded operations cover all three wrappers, so this single entry shows that the
    // connection wrapper alone disconnects. The other two only release their service, and creating
    // a wrapper here calls nothing.
    EXPECT_EQ(yav->Operations(), QStringList{QStringLiteral("Connexion.Deconnect")});
    EXPECT_EQ(yav->ServicesLiberes(QStringLiteral("Connexion")), 1);
    EXPECT_EQ(yav->ServicesLiberes(QStringLiteral("Production")), 1);
    EXPECT_EQ(yav->ServicesLiberes(QStringLiteral("ERP")), 1);
    // A C++ destructor is noexcept by default, so an exception leaving it would end the whole
    // program. The wrapper must absorb a failing Deconnect.
    yav->InjecterException(QStringLiteral("Connexion.Deconnect"), QStringLiteral("déjà fermé"));
    EXPECT_NO_THROW({ TIConnexionBase c; });
}

TEST_F(Connexion, CompteSystemeCopieOuVide) {
    // Trace mode is the setting that writes more to the log, which gives weight to the final check
    // that the password is not there.
    ModeTrace = true;
    yav->AjouterCollaborateur(U, QString(), P);
    TIConnexionBase c;
    // not connected: nothing comes back, an empty record
    TZuvConnexionSysteme r = c.GetCompteZuvSys(AuthentificationCompteZuvSys());
    EXPECT_TRUE(r.Login.isEmpty() && r.Password.isEmpty());
    ASSERT_TRUE(c.Connecter(U, P, yav->Serveur, yav->Base));
    // Being connected is not enough: with another authentication text the record stays empty.
    r = c.GetCompteZuvSys(QStringLiteral("@autre"));
    EXPECT_TRUE(r.Login.isEmpty() && r.Password.isEmpty());
    r = c.GetCompteZuvSys(AuthentificationCompteZuvSys());
    EXPECT_EQ(r.Login, yav->CompteSysteme.Login);
    EXPECT_EQ(r.Password, yav->CompteSysteme.Password);
    // The calls above pass on whatever the function returns; this line pins the value itself.
    EXPECT_EQ(AuthentificationCompteZuvSys(), QStringLiteral("@vnbtlsmk5827"));
    // the account is never written to the log, even in trace mode
    EXPECT_FALSE(test::lireFichier(NomFichierErreurs()).contains(yav->CompteSysteme.Password.toUtf8()));
}

TEST_F(Connexion, ListesDeDossiersNeCopientQueLesChampsDeListe) {
    yav->AjouterDossier(DossierComplet(QStringLiteral("D1")));
    // D1 is a plain dossier, D2 also has the JFE mark and D3 is not authorised. The general lists
    // must therefore give D1 and D2, and the JFE list D2 alone.
    yav->AjouterDossier(DossierComplet(QStringLiteral("D2"))).JFE = true;
    yav->AjouterDossier(DossierComplet(QStringLiteral("D3"))).Autorise = false;
    TIConnexionBase c;

    struct Liste {
        const char* nom;
        std::function<TArrayOfIDossier()> lire;
        QStringList codes;
        // Whether entries of this list carry their company. PortefeuilleProduction is the one that
        // leaves it nil.
        bool societe;
    };
    const Liste listes[] = {
        {"DossiersAutorises",
         [&] { return c.DossiersAutorises(); },
         {QStringLiteral("D1"), QStringLiteral("D2")},
         true},
        {"DossiersAutorisesProduction",
         [&] { return c.DossiersAutorisesProduction(1, QStringLiteral("S1")); },
         {QStringLiteral("D1"), QStringLiteral("D2")},
         true},
        {"PortefeuilleProduction",
         [&] { return c.PortefeuilleProduction(1, QString()); },
         {QStringLiteral("D1"), QStringLiteral("D2")},
         false},
        {"ListeDossiersJFE", [&] { return c.ListeDossiersJFE(); }, {QStringLiteral("D2")}, true},
    };
    for (const Liste& l : listes) {
        SCOPED_TRACE(l.nom);
        const TArrayOfIDossier r = l.lire();
        QStringList codes;
        for (const TypeIDossier& d : r) {
            codes << d.Code;
            // The expected values are built from the code, so a field copied from another field or
            // another dossier shows up: D1 must give "Dossier D1", "9D1", "PD1" and "CD1".
            EXPECT_EQ(d.Nom, QStringLiteral("Dossier ") + d.Code);
            EXPECT_EQ(d.AdrId, QStringLiteral("9") + d.Code);
            EXPECT_EQ(d.CodePaie, QStringLiteral("P") + d.Code);
            EXPECT_EQ(d.CodeCompta, QStringLiteral("C") + d.Code);
            EXPECT_EQ(bool(d.Societe), l.societe);
            // Presence was already compared with the expectation above; this guard only avoids
            // dereferencing a nil company.
            if (d.Societe) {
                EXPECT_EQ(d.Societe->Nom, QStringLiteral("Société 1"));
            }
            EXPECT_TRUE(d.OptionIOrdane.EstNil());
            // The source dossiers do have a SIRET and an OGA, as UnDossierEtSaLiberation reads
            // them. Their absence here shows that the list copy leaves them out.
            EXPECT_TRUE(d.SIRET.isEmpty() && d.Ville.isEmpty() && !d.Morale && d.OGA.EstNil() &&
                        d.ExerciceCourant.EstNil());
        }
        // Comparing whole lists checks the order and the number of entries as well as the codes.
        EXPECT_EQ(codes, l.codes);
    }
    EXPECT_EQ(yav->Appels(QStringLiteral("Connexion.getNbDossierAutorisesProduction")).at(0).Arguments,
              (QStringList{QStringLiteral("1"), QStringLiteral("S1")}));

    // a position the service answers with nil stays an empty record; the size is the count given
    yav->ProgrammerResultat(QStringLiteral("Connexion.getNbDossiersAutorises"), 3);
    const TArrayOfIDossier r = c.DossiersAutorises();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_TRUE(r[2].Code.isEmpty());

    // only codes
    const TArrayOfIDossier codes = c.CodesDossiersAutorises();
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[1].Code, QStringLiteral("D2"));
    EXPECT_TRUE(codes[1].Nom.isEmpty() && codes[1].Societe.EstNil());
    // An empty optional means that the service returned no list at all, which is different from a
    // list without entries. The wrapper must turn it into an empty array.
    yav->ProgrammerResultat(QStringLiteral("Connexion.CodesDossierAutorisesProduction"),
                            std::optional<QStringList>());
    EXPECT_TRUE(c.CodesDossierAutorisesProduction(2, QStringLiteral("S1")).empty());

    // a failure in the middle of a list gives an empty list
    yav->InjecterException(QStringLiteral("Connexion.getDossierJFE"), QStringLiteral("coupure"));
    EXPECT_TRUE(c.ListeDossiersJFE().empty());
    EXPECT_EQ(c.MessageErreur(), QStringLiteral("coupure"));
}

TEST_F(Connexion, UnDossierEtSaLiberation) {
    yav->AjouterDossier(DossierComplet(QStringLiteral("D1")));
    TIConnexionBase c;
    TypeIDossier d = c.GetDossier(QStringLiteral("D1"));
    EXPECT_EQ(d.Code, QStringLiteral("D1"));
    EXPECT_EQ(d.AdrId, QStringLiteral("9D1"));
    EXPECT_EQ(d.CodePaie, QStringLiteral("PD1"));
    EXPECT_EQ(d.CodeCompta, QStringLiteral("CD1"));
    EXPECT_EQ(d.Nom, QStringLiteral("Dossier D1"));
    // Stops the test here if the options are missing, because the next line dereferences them.
    ASSERT_TRUE(d.OptionIOrdane);
    EXPECT_EQ(*d.OptionIOrdane, (QStringList{QStringLiteral("OPT1"), QStringLiteral("OPT2")}));
    // Reading one dossier adds the options to the list fields but still gives no company or SIRET;
    // the whole object comes from RecupererDossierComplet.
    EXPECT_TRUE(d.Societe.EstNil() && d.SIRET.isEmpty());

    TypeIDossier copie = d; // values: releasing one record leaves the other whole
    // Releasing empties the record's own option list. The copy taken just before must keep its
    // list, so the two may not share it.
    TIConnexionBase::LibererTypeIDossier(d);
    EXPECT_TRUE(d.OptionIOrdane.EstNil());
    EXPECT_TRUE(copie.OptionIOrdane);

    const TypeIDossier parSiret = c.RecupererDossierParSIRET(QStringLiteral("123456789D1"));
    EXPECT_EQ(parSiret.Code, QStringLiteral("D1"));
    EXPECT_TRUE(parSiret.OptionIOrdane);

    const TypeIDossier absent = c.GetDossier(QStringLiteral("ZZ"));
    // An unknown code gives an empty record here, so callers have to test Code.
    // RecupererDossierComplet reports the same case through an optional without value.
    EXPECT_TRUE(absent.Code.isEmpty() && absent.Nom.isEmpty() && absent.AdrId.isEmpty());
    EXPECT_TRUE(absent.OptionIOrdane.EstNil() && absent.Societe.EstNil() && absent.Prescripteur.EstNil() &&
                absent.SocieteMere.EstNil() && absent.SIE.EstNil() && absent.Conseil.EstNil() &&
                absent.OGA.EstNil() && absent.ExerciceCourant.EstNil());

    // the whole objects
    const std::optional<TypeIDossier> complet = c.RecupererDossierComplet(QStringLiteral("D1"));
    ASSERT_TRUE(complet);
    EXPECT_EQ(complet->SIRET, QStringLiteral("123456789D1"));
    EXPECT_EQ(complet->OGA->Code, QStringLiteral("OGA"));
    // The lookup uses the CodePaie of D1, "PD1", and not the dossier's own code.
    EXPECT_TRUE(c.RecupererDossierProduction(QStringLiteral("PD1"), 2));
    EXPECT_EQ(yav->Appels(QStringLiteral("Connexion.getDossierProduction")).at(0).Arguments,
              (QStringList{QStringLiteral("PD1"), QStringLiteral("2")}));
    EXPECT_FALSE(c.RecupererDossierComplet(QStringLiteral("ZZ")));
}

TEST_F(Connexion, EnvironnementsEtSocietes) {
    yav->Environnements.push_back({QStringLiteral("3"), QStringLiteral("Production"), QStringLiteral("srvc"),
                                   QStringLiteral("srvd"), QStringLiteral("CC"), QStringLiteral("CP"),
                                   QStringLiteral("{\"a\":1}")});
    // Company S1 and dossier D1 both lead to environment 3, so the two lookups below must return
    // the same record.
    yav->EnvironnementDesSocietes.insert(QStringLiteral("S1"), QStringLiteral("3"));
    yav->AjouterDossier(DossierComplet(QStringLiteral("D1"))).Environnement = QStringLiteral("3");
    TZuvSociete s;
    s.Code = QStringLiteral("S1");
    s.CodeTitre = QStringLiteral("SARL");
    s.Responsable = QStringLiteral("M. Dupont");
    s.NumeroTVA = QStringLiteral("FR00");
    yav->Societes.push_back(s);
    TIConnexionBase c;

    for (const TZuvEnvironnement& e : {c.RecupererEnvironnementParSociete(QStringLiteral("S1")),
                                       c.RecupererEnvironnementParDossier(QStringLiteral("D1"))}) {
        EXPECT_EQ(e.Numero, QStringLiteral("3"));
        EXPECT_EQ(e.Libelle, QStringLiteral("Production"));
        EXPECT_EQ(e.SrvSQLCommuns, QStringLiteral("srvc"));
        EXPECT_EQ(e.SrvSQLDossiers, QStringLiteral("srvd"));
        EXPECT_EQ(e.CodeCabCompta, QStringLiteral("CC"));
        EXPECT_EQ(e.CodeCabPaie, QStringLiteral("CP"));
        // The environment was stored with a JSON text, so an empty field here means that the
        // wrapper does not pass it on.
        EXPECT_TRUE(e.JsonConfig.isEmpty());
    }
    EXPECT_TRUE(c.RecupererEnvironnementParSociete(QStringLiteral("S9")).Numero.isEmpty());

    const TZuvSociete lue = c.RecupererSocieteProduction(0);
    EXPECT_EQ(lue.Code, s.Code);
    EXPECT_EQ(lue.CodeTitre, s.CodeTitre);
    EXPECT_EQ(lue.Responsable, s.Responsable);
    EXPECT_EQ(lue.NumeroTVA, s.NumeroTVA);
    // Only one company is stored, at index 0. A position outside the list gives an empty record
    // and no exception.
    EXPECT_TRUE(c.RecupererSocieteProduction(5).Code.isEmpty());
}

TEST_F(Connexion, ConnexionDuCollaborateurCourant) {
    yav->AjouterCollaborateur(U, QString(), P);
    // This form of Connecter takes no arguments. The user comes from the management context, the
    // server and base from global variables and the password from the installed function, so all
    // of them must be set beforehand.
    ContexteGestion().Collaborateur = U;
    YavClientSQLServeur = yav->Serveur;
    YavClientSqlBase = yav->Base;
    // The function supplies the scrambled form, while the recorded call must contain the plain
    // text: Connecter does the unscrambling.
    DefinirMotDePasseCollaborateurYav([] { return CrypterMotDePasse(P, CleMotDePasse()); });
    TIConnexion c;
    EXPECT_TRUE(c.Connecter());
    EXPECT_EQ(yav->Appels(QStringLiteral("Connexion.Connect")).at(0).Arguments,
              (QStringList{U, P, yav->Serveur, yav->Base}));
    // Without an argument, the wrapper asks about the configured server.
    c.MySqlAccessible();
    EXPECT_EQ(yav->Appels(QStringLiteral("Connexion.isMySQLAccessible")).at(0).Arguments,
              QStringList{yav->Serveur});

    // The production wrapper logs in from the same shared settings, with nothing passed to it.
    TZuvProduction p;
    EXPECT_TRUE(p.Connecter());

    DefinirMotDePasseCollaborateurYav(nullptr); // not installed: an empty password
    EXPECT_FALSE(c.Connecter());
    // These settings outlive the test, so they are emptied to keep later tests from logging in
    // with them.
    ContexteGestion().Collaborateur.clear();
    YavClientSQLServeur.clear();
    YavClientSqlBase.clear();
}

} // namespace
