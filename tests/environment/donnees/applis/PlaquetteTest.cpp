// The plaquette data module on a generated firm: the radical from the registry, the personalised
// base beside the standard SQLite one, the searches in both, and the services of other subsystems
// reached through their hooks.
#include "tests/environment/donnees/applis/FixtureApplis.h"

#include "data/U_AccesMoteur.h"
#include "tests/support/ServiceWebTest.h"
#include "tests/support/VariableEnvironnement.h"

namespace {

// Opens the plaquette commons under different registry radicals and checks which base answers. The
// radical names the personalised base, C_PLAQ followed by the radical, which OuvrirCommun opens
// beside the standard C_PLAQCD; it therefore has to be written before the opening. The
// TrouverTable searches return the table that holds a code, the personalised one first, or null.
// Warnings are caught by TInterceptionMessages, and two tests install their own functions in the
// module's hooks after checking that the call throws EGestion without them.
class Plaquette : public FixtureApplis {};

TEST_F(Plaquette, RadicalPERSEcritAuPremierUsage) {
    // The test is about a first use, so it stops here if the registry already holds a radical.
    ASSERT_TRUE(lireRadical().isEmpty());
    TDataModuleBDDPlaq& m = DataModuleBDDPlaq();
    // Has to exist before the opening in order to collect what that shows.
    TInterceptionMessages messages;
    m.OuvrirCommun();
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
    EXPECT_EQ(lireRadical(), QStringLiteral("PERS"));
    EXPECT_EQ(m.Radical(), QStringLiteral("PERS"));
    EXPECT_TRUE(m.DatabaseC_PLAQCD.Connected());
    EXPECT_TRUE(m.DatabaseC_PLAQPERS.Connected());
    EXPECT_TRUE(m.TableEtatPers->Active());
    EXPECT_TRUE(m.TableControleCD->Active());
    EXPECT_EQ(m.RepertoirePlaquettePersonnalisee(), CheminUnix(RepEtat) + QStringLiteral("/PERS"));
    // The personalised folder takes the name of the radical under the statements folder, and it
    // exists once the commons have been opened.
    EXPECT_TRUE(QFileInfo(m.RepertoirePlaquettePersonnalisee()).isDir());

    // Another radical of the registry opens its own base.
    m.FermerCommun();
    EXPECT_FALSE(m.DatabaseC_PLAQPERS.Connected());
    // In the firm's usual bases CR is found only in the standard one. Adding it to AUTRE makes the
    // search below tell the two personalised bases apart: had PERS been opened again, it would
    // answer with the standard table.
    creerPlaquettePersonnalisee(QStringLiteral("AUTRE"))
        .executer(QStringLiteral("INSERT INTO ETAT (ETA_CODE, ETA_LIB, ETA_DETAIL) VALUES ('CR', 'Résultat "
                                 "du cabinet AUTRE', TRUE)"));
    ecrireRadical(QStringLiteral("AUTRE"));
    // The radical is read again at this opening, so the same module can change base once it has
    // been closed.
    m.OuvrirCommun();
    EXPECT_EQ(m.Radical(), QStringLiteral("AUTRE"));
    EXPECT_EQ(m.TrouverTableEtat(QStringLiteral("CR")), m.TableEtatPers.get());
}

TEST_F(Plaquette, BasePersonnaliseeIndisponibleOuRadicalRefuseGardeLaBaseStandard) {
    struct Cas {
        const char* radical;
        const char* texte;
    };
    // ABSENT is a valid name with no file behind it; the others hold a separator or climb to a
    // parent folder and are refused as names before any file is looked for.
    const Cas cas[] = {
        {"ABSENT", "C_PLAQABSENT.MDB\" absent !"},   {"../../Commun/x", "n'est pas un nom de base valide"},
        {"a/b", "n'est pas un nom de base valide"},  {"..", "n'est pas un nom de base valide"},
        {"a\\b", "n'est pas un nom de base valide"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.radical);
        ecrireRadical(QString::fromLatin1(c.radical));
        // Asked for again at each turn, because the module is freed at the end of the loop and a
        // reference kept from the turn before would no longer be valid.
        TDataModuleBDDPlaq& m = DataModuleBDDPlaq();
        TInterceptionMessages messages;
        m.OuvrirCommun();
        // Exactly one warning, and ASSERT because first() needs an element.
        ASSERT_EQ(messages.Messages().size(), 1);
        const TMessageIntercepte& avertissement = messages.Messages().first();
        EXPECT_EQ(avertissement.Type, mtWarning);
        EXPECT_TRUE(avertissement.Texte.startsWith(QStringLiteral(
            "Impossible d'accéder au paramétrage personnalisé de plaquette. \r\nVeuillez vérifier son "
            "paramétrage. "
            "(Menu -> Options -> Choix de la base de données personnelle de la plaquette)\r\n\r\n")));
        // The fixed introduction is followed by the cause, which differs from case to case; only a
        // part of it is compared.
        EXPECT_TRUE(avertissement.Texte.contains(QString::fromLatin1(c.texte)))
            << avertissement.Texte.toStdString();
        EXPECT_FALSE(m.DatabaseC_PLAQPERS.Connected());
        EXPECT_TRUE(m.DatabaseC_PLAQCD.Connected());
        // Only the standard statements are found.
        EXPECT_EQ(m.TrouverTableEtat(QStringLiteral("BILAN")), m.TableEtatCD.get());
        // Gives the next radical a new module, with nothing left from this opening.
        LibererDataModuleBDDPlaq();
    }
    // No folder was made outside the statements folder.
    EXPECT_FALSE(QFileInfo::exists(cabinet.repCommun + QStringLiteral("/x")));
    // The radical a/b, joined to the statements folder as a path, would have made a folder named a
    // here.
    EXPECT_FALSE(QFileInfo::exists(CheminUnix(RepEtat) + QStringLiteral("/a")));
}

TEST_F(Plaquette, CommunsSurLeServiceDeDonneesForcentPERS) {
    // The service holds the firm's personalised base.
    const QString base = dossier.fichier(QStringLiteral("service/C_PLAQPERS.MDB"));
    // QFile::copy does not create folders, so the one that receives the copy is made first.
    QDir().mkpath(QFileInfo(base).path());
    QFile::copy(cabinet.repCommun + QStringLiteral("/C_PLAQPERS.MDB"), base);
    // Holds the variable without a value during the test, so that a key set on the machine does
    // not change how the service answers.
    const test::VariableEnvironnement sansCle("OMBRISEL_CLE_SERVICE_WEB", std::nullopt);
    test::ServiceWebTest service(base);
    // The address and the account given on the command line have to be in place before
    // OuvrirCommun connects to the service.
    AdrSrvDonnees = service.url();
    AjouterParametre(QStringLiteral("/UTIL_SQL=sys"));
    AjouterParametre(QStringLiteral("/MDPC_SQL=sys"));
    // Commons reached through the data service.
    DataModuleBDDCommun().DatabaseC_COMMUN.Close();
    // Only the kind of engine is changed, and the commons are not connected again: the kind is
    // enough for the module to choose PERS.
    DataModuleBDDCommun().DatabaseC_COMMUN.CreerMoteur(ClasseMoteur(TGenreMoteur::WebService));
    // No base of that name is made in this test, so following the registry would bring up the
    // warning instead of a silent opening.
    ecrireRadical(QStringLiteral("AUTRE"));

    TDataModuleBDDPlaq& m = DataModuleBDDPlaq();
    TInterceptionMessages messages;
    m.OuvrirCommun();
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
    EXPECT_EQ(m.Radical(), QStringLiteral("PERS"));
    EXPECT_EQ(lireRadical(), QStringLiteral("AUTRE")); // the registry is left as it is
    ASSERT_TRUE(m.DatabaseC_PLAQPERS.Connected());
    EXPECT_TRUE(AccesMoteur::EstDuGenre(m.DatabaseC_PLAQPERS.Moteur(), TGenreMoteur::WebService));
    EXPECT_EQ(m.TrouverTableEtat(QStringLiteral("BILAN")), m.TableEtatPers.get());
    // A successful search leaves its table on the row found, so the label can be read without
    // another search.
    EXPECT_EQ(m.TableEtatPers->FieldByName(QStringLiteral("ETA_LIB"))->AsString(),
              QStringLiteral("Bilan du cabinet"));
    m.FermerCommun();
}

TEST_F(Plaquette, TablesTrouveesDansLaBasePersonnaliseeAvantLaStandard) {
    TDataModuleBDDPlaq& m = DataModuleBDDPlaq();
    EXPECT_THROW(m.TrouverTableRegroupement(QStringLiteral("ACT°001")), EGestion); // no generic form yet
    QStringList generiques;
    // Stands in for the function that gives a grouping its generic form. It changes the code in
    // place: the degree sign and the three characters after it become one #, so ACT°001 gives
    // ACT#, while PAS has no sign and stays as it is. It also notes each code as received, before
    // the change.
    DefinirCodeRegroupementGenerique([&](QString& code) {
        generiques << code;
        const qsizetype p = code.indexOf(u'°');
        if (p >= 0)
            code.replace(p, 4, u'#');
    });
    m.OuvrirCommun();
    struct Cas {
        const char* quoi;
        QString code;
        TZuvTable* attendue;
    };
    // BILAN gives the personalised table and CR the standard one. PAS°002 becomes PAS#, which
    // neither base holds, although PAS itself is found.
    const Cas cas[] = {
        {"etat", QStringLiteral("BILAN"), m.TableEtatPers.get()},
        {"etat", QStringLiteral("CR"), m.TableEtatCD.get()},
        {"etat", QStringLiteral("AUCUN"), nullptr},
        {"controle", QStringLiteral("C1"), m.TableControlePers.get()},
        {"controle", QStringLiteral("C2"), m.TableControleCD.get()},
        {"controle", QStringLiteral("C9"), nullptr},
        {"regroupement", QStringLiteral("ACT°001"), m.TableRegroupementPers.get()},
        {"regroupement", QStringLiteral("PAS"), m.TableRegroupementCD.get()},
        {"regroupement", QStringLiteral("PAS°002"), nullptr},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.code.toStdString());
        const QString quoi = QString::fromLatin1(c.quoi);
        // Whatever is neither etat nor controle is searched as a grouping.
        TZuvTable* t = quoi == u"etat"       ? m.TrouverTableEtat(c.code)
                       : quoi == u"controle" ? m.TrouverTableControle(c.code)
                                             : m.TrouverTableRegroupement(c.code);
        EXPECT_EQ(t, c.attendue);
    }
    // The later searches, PAS and PAS°002, find nothing in the personalised table and leave it on
    // the row that ACT°001 reached.
    EXPECT_EQ(m.TableRegroupementPers->FieldByName(QStringLiteral("REG_LIB"))->AsString(),
              QStringLiteral("Actif du cabinet"));
    // The function runs once for each grouping search and for no other. The first search of the
    // test is absent, as nothing was installed then.
    EXPECT_EQ(generiques,
              (QStringList{QStringLiteral("ACT°001"), QStringLiteral("PAS"), QStringLiteral("PAS°002")}));
}

TEST_F(Plaquette, EtatDetailModifiable) {
    TDataModuleBDDPlaq& m = DataModuleBDDPlaq();
    m.OuvrirCommun();
    // A statement is modifiable when its row has the detail and none of its groupings is of level
    // 0. BILAN shows that the personalised row decides when there is one.
    const std::pair<QString, bool> cas[] = {
        {QStringLiteral("CR"), true},                 // detail, groupings of level 1 only
        {QStringLiteral("NIV0"), false},              // a grouping of level 0
        {QStringLiteral("FIXE"), false},              // no detail
        {QStringLiteral("BILAN"), false},             // the personalised row has no detail
        {QStringLiteral("AUCUN"), false},             // in neither table
        {QStringLiteral("CR\" OR \"1\"=\"1"), false}, // a code is a literal, never SQL
    };
    for (const auto& [code, attendu] : cas)
        EXPECT_EQ(m.EtatDetailModifiable(code), attendu) << code.toStdString();
    EXPECT_TRUE(journal().isEmpty() || !journal().contains(QStringLiteral("ETAT_REGROUPEMENT")))
        << journal().toStdString();
}

// The sheet loader's lists, recording what happens to them.
struct ListesDouble : TListesFichierCDE {
    // Points to the list of the test, which has to outlive this object since its destructor still
    // writes there.
    QStringList* appels;
    QString commentaire;
    bool echec = false;
    ListesDouble(QStringList* a, QString c, bool e) : appels(a), commentaire(std::move(c)), echec(e) {}
    QString ChargerFichierCDE(const QString& Fichier) override {
        *appels << QStringLiteral("charger ") + Fichier;
        // The call has been noted before this throw, so a failed loading appears in the list too.
        if (echec)
            throw EGestion(QStringLiteral("Fichier d'état illisible !"));
        return commentaire;
    }
    // Noted apart from the destructor, to show that the components are destroyed explicitly before
    // the lists are freed.
    void DetruireComposants() override { *appels << QStringLiteral("detruire"); }
    ~ListesDouble() override { *appels << QStringLiteral("liberer"); }
};

TEST_F(Plaquette, CodeEtatTDFCParLeChargeurDEtats) {
    TDataModuleBDDPlaq& m = DataModuleBDDPlaq();
    // Without a loader installed the call is refused.
    EXPECT_THROW(m.CodeEtatTDFC(QStringLiteral("bilan.cde")), EGestion);
    QStringList appels;
    bool echec = false;
    // Makes new lists at each call and hands over their ownership. The flag echec is captured by
    // reference, so changing it later is enough to make the next loading fail.
    DefinirListesFichierCDE(
        [&] { return std::make_unique<ListesDouble>(&appels, QStringLiteral("2050"), echec); });
    // The code is the text the loader returns, passed on as it is.
    EXPECT_EQ(m.CodeEtatTDFC(QStringLiteral("bilan.cde")), QStringLiteral("2050"));
    EXPECT_EQ(appels, (QStringList{QStringLiteral("charger bilan.cde"), QStringLiteral("detruire"),
                                   QStringLiteral("liberer")}));
    // A failed loading still frees what the lists hold.
    appels.clear();
    echec = true;
    // The loader's exception reaches the caller, but only after the same cleaning as in a success.
    EXPECT_THROW(m.CodeEtatTDFC(QStringLiteral("abime.cde")), EGestion);
    EXPECT_EQ(appels, (QStringList{QStringLiteral("charger abime.cde"), QStringLiteral("detruire"),
                                   QStringLiteral("liberer")}));
}

TEST_F(Plaquette, OuvertureParLaFenetreDAttente) {
    TDataModuleBDDPlaq& m = DataModuleBDDPlaq();
    EXPECT_EQ(m.AttenteOuvrirCommun->Texte(), QStringLiteral("Ouverture des résidents (plaquette)..."));
    // Answers mrOk to any dialog, so the waiting window cannot hold up the test.
    TInterceptionMessages messages(mrOk);
    m.OuvrirCommun(true);
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
    // Shows that the work given to the window was really done by the time OuvrirCommun returned.
    EXPECT_TRUE(m.DatabaseC_PLAQPERS.Connected());
    EXPECT_TRUE(m.TableRegroupementCD->Active());
}

} // namespace
