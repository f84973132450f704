/*
 * Checks how the TZuvDataBase component drives its engine, a TZuvDAL, without a real database. A
 * recording engine is handed to the component, or built by it through a registered factory, and
 * notes the calls it receives in order; the tests compare that list and the number of engines
 * destroyed. Two pieces of state outlive a test: the destruction counter, and the factory
 * registered for the Jet kind, which has to be emptied again after use. The remaining tests cover
 * pure rules: time-outs, structure file names, the engine kind deduced from a location, generated
 * SQL and final blanks.
 */
#include "data/U_BlancsFinaux.h"
#include "data/U_UtilsDiversDonnees.h"
#include "data/U_ZuvDAL.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/CodePages.h"
#include "tests/support/Dossiers.h"
#include <gtest/gtest.h>

namespace {

// Recording engine: counts what the component asks of it.
struct MoteurEnregistreur : TZuvDAL {
    // Static because it is read after the engines are gone. Engines of other tests count too, so a
    // test that relies on it resets it first.
    static inline int detruits = 0;
    // Keeps the calls in the order received, with their arguments where these matter, so one
    // comparison checks both order and absence of extra calls.
    QStringList appels;
    // Read at each opening, so a test can let the same engine fail first and succeed afterwards.
    bool echecConnexion = false;
    explicit MoteurEnregistreur(TTypeMoteurZuv c = ClasseMoteur(TGenreMoteur::Jet)) : TZuvDAL(c) {}
    ~MoteurEnregistreur() override { ++detruits; }
    void AppliquerTimeOut(int ms) override { appels << QStringLiteral("TimeOut %1").arg(ms); }
    // The attempt is noted before the exception is thrown, so a refused connection leaves its
    // "Ouvrir" in the list too.
    void OuvrirConnexion() override {
        appels << QStringLiteral("Ouvrir");
        if (echecConnexion)
            throw TZuvDALException(QStringLiteral("connexion refusée"));
    }
    void FermerConnexion() override { appels << QStringLiteral("Fermer"); }
    // An override replaces the base class's version, so the three block methods switch the active
    // state themselves. Without that, BlocTransactionnelActif would not follow the blocks.
    void DebutBlocTransactionnel() override {
        ActiverBlocTransactionnel();
        appels << QStringLiteral("Debut");
    }
    void FinBlocTransactionnel() override {
        DesactiverBlocTransactionnel();
        appels << QStringLiteral("Fin");
    }
    // Cancelling happens while an exception is unwinding the stack, as in
    // GardeDeBlocValideOuAnnule. An exception leaving this method would end the program, hence
    // noexcept.
    void AnnulerBlocTransactionnel() noexcept override {
        DesactiverBlocTransactionnel();
        appels << QStringLiteral("Annuler");
    }
    // Notes the path and the password only; the three other parameters are unnamed because no test
    // looks at them here.
    void ParametrerCreation(const QString& chemin, const QString& mdp, const QString&, const QString&,
                            const QString&) override {
        appels << QStringLiteral("Creation %1 %2").arg(chemin, mdp);
    }
};

// Gives a test a fresh error log in a folder of its own, so the lines in it can be counted.
class Journalise : public ::testing::Test {
protected:
    void SetUp() override { InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("j.rpt"), true); }
    void TearDown() override { FermerFichierErreurs(); }
    QString journal() const { return AnsiVersUnicode(test::lireFichier(NomFichierErreurs())); }
    test::DossierTemporaire dossier;
};

} // namespace

TEST_F(Journalise, ExceptionJournaliseeSaufTexteVide) {
    // Nothing is thrown: building the exception object is enough to write the log line. A message
    // made only of blanks counts as empty and writes none.
    TZuvDALException(QStringLiteral("   "));
    TZuvDALException(QStringLiteral("Erreur visible !"));
    const QString j = journal();
    EXPECT_TRUE(j.contains(QStringLiteral("Erreur visible !")));
    EXPECT_EQ(j.count(QStringLiteral("\r\n")), 2); // header + one line
}

// The first call asks for tmNormal and leaves no trace, as that is already the current value.
// tmLong is applied once although asked twice, then tmCourt, so four calls give two entries: 60000
// and 10000 ms.
TEST(ZuvDAL, TimeOutAppliqueSeulementQuandIlChange) {
    MoteurEnregistreur m;
    m.SetTimeOut(tmNormal);
    m.SetTimeOut(tmLong);
    m.SetTimeOut(tmLong);
    m.SetTimeOut(tmCourt);
    EXPECT_EQ(m.appels, (QStringList{QStringLiteral("TimeOut 60000"), QStringLiteral("TimeOut 10000")}));
}

// Executer is not overridden by the recording engine, so the base class's refusal is reached. The
// engine name in the message comes from the class passed to the constructor, SQLite here, not from
// the C++ type.
TEST(ZuvDAL, OperationNonGereeNommeOperationEtMoteur) {
    MoteurEnregistreur m(ClasseMoteur(TGenreMoteur::SQLite));
    try {
        m.Executer(QStringLiteral("SELECT 1"));
        FAIL();
    } catch (const TZuvDALException& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("\"Executer\" - n'est pas géré par le moteur \"TZuvMoteurSQLite\" !"));
    }
}

TEST(ZuvDAL, BlocsNeSImbriquentPas) {
    TZuvDataBase base;
    // The component owns the engine after AdopterMoteur; the raw pointer is kept only to look
    // inside and is valid as long as the component keeps that engine.
    auto* m = new MoteurEnregistreur;
    base.AdopterMoteur(std::unique_ptr<TZuvDAL>(m));
    // The argument raises ChampAutoAIgnorer for the length of the block, and the end of the block
    // lowers it again.
    base.DebutBlocTransactionnel(true);
    EXPECT_TRUE(m->ChampAutoAIgnorer);
    // The refused second start must leave the first block usable: it can still be ended normally
    // just below.
    EXPECT_THROW(base.DebutBlocTransactionnel(), TZuvDALException);
    base.FinBlocTransactionnel();
    EXPECT_FALSE(m->ChampAutoAIgnorer);
    EXPECT_FALSE(m->BlocTransactionnelActif());
}

TEST(ZuvDAL, GardeDeBlocValideOuAnnule) {
    TZuvDataBase base;
    auto* m = new MoteurEnregistreur;
    base.AdopterMoteur(std::unique_ptr<TZuvDAL>(m));
    {
        // The guard starts the block when built. Valider ends it, and the destructor then has
        // nothing left to do.
        TBlocTransactionnel b(base);
        b.Valider();
    }
    try {
        // Here the scope is left by an exception without Valider, so the guard's destructor
        // cancels the block.
        TBlocTransactionnel b(base);
        throw std::runtime_error("échec dans le bloc");
    } catch (const std::runtime_error&) {
    }
    // "Ouvrir" appears once: the first guard finds the component closed and opens it, the second
    // one reuses the connection. No "Fermer" follows either block.
    EXPECT_EQ(m->appels,
              (QStringList{QStringLiteral("Ouvrir"), QStringLiteral("Debut"), QStringLiteral("Fin"),
                           QStringLiteral("Debut"), QStringLiteral("Annuler")}));
}

TEST(ZuvDataBase, ProprieteDuMoteur) {
    // The counts below are absolute, so engines destroyed by earlier tests must not be included.
    MoteurEnregistreur::detruits = 0;
    {
        TZuvDataBase base;
        base.SetDatabaseName(QStringLiteral("DB_A"));
        MoteurEnregistreur prete;
        // SetMoteur only lends the engine, here a local object. Freeing it would delete something
        // not allocated on the heap, so unlinking has to be all that happens.
        base.SetMoteur(&prete);
        EXPECT_EQ(prete.ZuvDataBaseReliee, &base);
        base.SetMoteur(nullptr); // given: only unlinked
        EXPECT_EQ(prete.ZuvDataBaseReliee, nullptr);
        EXPECT_EQ(MoteurEnregistreur::detruits, 0);

        base.AdopterMoteur(std::make_unique<MoteurEnregistreur>());
        base.SetMoteur(nullptr); // owned: freed
        EXPECT_EQ(MoteurEnregistreur::detruits, 1);

        // From here CreerMoteur obtains recording engines through the factory, which lets the test
        // read the parameters they were created with.
        EnregistrerClasseMoteur(TGenreMoteur::Jet, [] { return std::make_unique<MoteurEnregistreur>(); });
        base.Password = QStringLiteral("defaut");
        // Without a password argument the component's own Password is used, hence "defaut"; the
        // next call passes "mdp", which takes precedence.
        base.CreerMoteur(nullptr, QStringLiteral("/x/D.MDB"));
        auto* premier = static_cast<MoteurEnregistreur*>(base.Moteur());
        EXPECT_EQ(premier->appels, QStringList{QStringLiteral("Creation /x/D.MDB defaut")});
        base.CreerMoteur(nullptr, QStringLiteral("/x/D.MDB"), QStringLiteral("mdp"));
        EXPECT_EQ(MoteurEnregistreur::detruits, 2); // the first engine was freed
        EXPECT_EQ(static_cast<MoteurEnregistreur*>(base.Moteur())->appels,
                  QStringList{QStringLiteral("Creation /x/D.MDB mdp")});

        TZuvDataBase autre;
        autre.SetDatabaseName(QStringLiteral("DB_B"));
        // An engine linked to one component is refused by a second one, so two components cannot
        // share it.
        EXPECT_THROW(autre.SetMoteur(base.Moteur()), TZuvDALException);
        // An empty factory withdraws the registration. The engine already created stays with its
        // component; only later creations are affected, as the last check of the test shows.
        EnregistrerClasseMoteur(TGenreMoteur::Jet, {});
    }
    // Adds up to 4: the adopted engine, the first created one replaced by the second, then at the
    // end of the block the second one and the lent local.
    EXPECT_EQ(MoteurEnregistreur::detruits, 4); // the component's last engine and the lent one
    EXPECT_THROW(TZuvDataBase().CreerMoteur(nullptr), TZuvDALException); // no Jet engine registered
}

TEST(ZuvDataBase, OuvertureEtRenommage) {
    TZuvDataBase base;
    // Name identifies the component in the message for a missing engine; DatabaseName does not
    // appear there.
    base.Name = QStringLiteral("Base1");
    base.SetDatabaseName(QStringLiteral("DB_X"));
    try {
        base.Open();
        FAIL();
    } catch (const TZuvDALException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Aucun moteur d'attribué pour Base1 !"));
    }
    auto* m = new MoteurEnregistreur;
    base.AdopterMoteur(std::unique_ptr<TZuvDAL>(m));
    // A failed opening has to leave the component closed, and a later attempt on the same engine
    // must still work.
    m->echecConnexion = true;
    EXPECT_THROW(base.Open(), TZuvDALException);
    EXPECT_FALSE(base.Connected());
    m->echecConnexion = false;
    base.SetConnected(true);
    EXPECT_TRUE(base.Connected());
    // While connected, giving the same name again is accepted, but a different one is refused.
    EXPECT_NO_THROW(base.SetDatabaseName(QStringLiteral("DB_X")));
    EXPECT_THROW(base.SetDatabaseName(QStringLiteral("DB_Y")), TZuvDALException);
    base.Close();
    EXPECT_EQ(m->appels.last(), QStringLiteral("Fermer"));
}

TEST(ZuvDataBase, ListeEtRecherche) {
    TZuvDataBase a, b;
    a.SetDatabaseName(QStringLiteral("DB_D_COMPTA"));
    b.SetDatabaseName(QStringLiteral("db_d_compta"));
    // The search ignores case, so both components match; the first one declared is returned.
    EXPECT_EQ(TrouverDataBase(QStringLiteral("Db_D_Compta")), &a);
    EXPECT_EQ(TrouverDataBase(QStringLiteral("DB_AUTRE")), nullptr);
    EXPECT_TRUE(ListeZuvDataBase().contains(&b));
}

// A stored name is trimmed and used first, and gets .STRUCT only if it has no extension: " AUTRE "
// gives AUTRE.STRUCT, DB_Y.STR stays. With no stored name, DatabaseName loses its folder and
// extension, and DB_ is put in front unless already there: C:\f\D_IMMO.MDB gives DB_D_IMMO.STRUCT,
// DB_C_COMMUN just gets the extension.
TEST(ZuvDataBase, NomDuFichierStructure) {
    struct Cas {
        QString databaseName, stocke, attendu;
    } cas[] = {
        {QStringLiteral("DB_C_COMMUN"), {}, QStringLiteral("DB_C_COMMUN.STRUCT")},
        {QStringLiteral("/f/A0001/D_COMPTA.MDB"), {}, QStringLiteral("DB_D_COMPTA.STRUCT")},
        {QStringLiteral("C:\\f\\D_IMMO.MDB"), {}, QStringLiteral("DB_D_IMMO.STRUCT")},
        {QStringLiteral("DB_X"), QStringLiteral(" AUTRE "), QStringLiteral("AUTRE.STRUCT")},
        {QStringLiteral("DB_X"), QStringLiteral("DB_Y.STR"), QStringLiteral("DB_Y.STR")},
    };
    for (const auto& c : cas) {
        TZuvDataBase base;
        base.SetDatabaseName(c.databaseName);
        base.SetNomFichierStruct(c.stocke);
        EXPECT_EQ(base.NomFichierStruct(), c.attendu) << c.databaseName.toStdString();
    }
}

TEST(ZuvDataBase, ClasseDeMoteurSelonLEmplacement) {
    test::DossierTemporaire d;
    // The cases fix the order of the decision: an http address in either case is a web service, a
    // name with a .db or .MDB extension is a base file even without a folder, and a bare name or
    // host:port is a server. An empty location falls back to Jet.
    struct Cas {
        QString chemin;
        TGenreMoteur genre;
    } cas[] = {
        {QString(), TGenreMoteur::Jet},
        {QStringLiteral("https://serveur/ServiceZuvProd.svc"), TGenreMoteur::WebService},
        {QStringLiteral("srv-sql:3306"), TGenreMoteur::MySQL},
        {QStringLiteral("db1"), TGenreMoteur::MySQL},
        {d.chemin() + QStringLiteral("/C_PLAQCD.db"), TGenreMoteur::SQLite},
        {d.chemin() + QStringLiteral("/D_COMPTA.MDB"), TGenreMoteur::Jet},
        // A base file whose folder is missing stays a file (its opening reports the folder).
        {d.chemin() + QStringLiteral("/absent/D_COMPTA.MDB"), TGenreMoteur::Jet},
        {QStringLiteral("D_COMPTA.MDB"), TGenreMoteur::Jet},
        {QStringLiteral("C_GRCD.DB"), TGenreMoteur::SQLite},
        {QStringLiteral("HTTP://srv/x"), TGenreMoteur::WebService},
    };
    for (const auto& c : cas)
        EXPECT_EQ(ObtenirTypeMoteur(c.chemin)->genre, c.genre) << c.chemin.toStdString();
}

TEST(ZuvDAL, RequeteGenereeAdapteeParDefaut) {
    MoteurEnregistreur m;
    QString sql = QStringLiteral("sELECT * FROM T WHERE A = NULL AND B <> NULL");
    // The operator is replaced with a text that brings its own leading blank, while the blank
    // already before it stays, hence the two blanks in "A  IS NULL". The rest, including the odd
    // case of sELECT, is untouched.
    m.AdapterRequeteGeneree(sql);
    EXPECT_EQ(sql, QStringLiteral("sELECT * FROM T WHERE A  IS NULL AND B  IS NOT NULL"));
}

TEST(ZuvDataBase, CreationPourUnFichierEtSynchronisationSansFichier) {
    // Registered for the whole program, not just this test, so it has to be withdrawn at the end
    // or a later test would receive a recording engine.
    EnregistrerClasseMoteur(TGenreMoteur::Jet, [] { return std::make_unique<MoteurEnregistreur>(); });
    test::DossierTemporaire d;
    auto base =
        CreerDataBase(d.chemin() + QStringLiteral("/A0001/D_COMPTA.MDB"), QStringLiteral("DB_D_COMPTA"),
                      false, QStringLiteral("mdp"), d.chemin(), QString());
    EXPECT_EQ(base->DatabaseName(), QStringLiteral("DB_D_COMPTA"));
    EXPECT_EQ(base->NomFichierStruct(), QStringLiteral("DB_D_COMPTA.STRUCT"));
    // The single entry shows that the engine received path and password, and that creation with
    // false opened nothing: there is no "Ouvrir".
    EXPECT_EQ(
        static_cast<MoteurEnregistreur*>(base->Moteur())->appels,
        QStringList{QStringLiteral("Creation ") + d.chemin() + QStringLiteral("/A0001/D_COMPTA.MDB mdp")});
    // No companion file: no companion base and no block; the end does nothing harmful.
    base->DebutBlocSynchronisation(d.chemin() + QStringLiteral("/absente.MDB"), {}, {}, {});
    EXPECT_FALSE(base->Moteur()->BlocSynchronisationActif());
    EXPECT_NO_THROW(base->FinBlocSynchronisation());
    EnregistrerClasseMoteur(TGenreMoteur::Jet, {});
}

// The final-blank rule of texts read from a base, on texts and on UTF-8 bytes alike: final
// characters up to U+0020 go, a lone blank stays, other characters (a no-break space) stay.
TEST(BlancsFinaux, RegleDesTextesLus) {
    // The pair to watch is one blank against two: " " stays as it is, while "  " becomes empty.
    // Leading blanks are not touched.
    const struct {
        QString lu, attendu;
    } cas[] = {
        {u"0001 "_qs, u"0001"_qs},
        {u"GED;286  "_qs, u"GED;286"_qs},
        {u" "_qs, u" "_qs},
        {u"  "_qs, QString()},
        {u"a\t\r\n"_qs, u"a"_qs},
        {u"é "_qs, u"é"_qs},
        {u"x\u00a0"_qs, u"x\u00a0"_qs},
        {u" x"_qs, u" x"_qs},
        {QString(), QString()},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(SansBlancsFinaux(c.lu), c.attendu) << c.lu.toStdString();
        // The byte version can work without decoding: in UTF-8 the bytes of a character beyond
        // ASCII are all 0x80 or more, so none falls under the U+0020 limit. They must be compared
        // as unsigned values, otherwise the end of "é" would look like a blank.
        const QByteArray octets = c.lu.toUtf8();
        EXPECT_EQ(SansBlancsFinaux(QByteArrayView(octets)).toByteArray(), c.attendu.toUtf8())
            << c.lu.toStdString();
    }
    // Which columns follow it: texts of more than one character.
    EXPECT_TRUE(BlancsFinauxRetires(ftString, 20));
    // Length 2 is the smallest that qualifies. A one-character text keeps its blank, which may be
    // its value.
    EXPECT_TRUE(BlancsFinauxRetires(ftWideString, 2));
    EXPECT_FALSE(BlancsFinauxRetires(ftString, 1));
    EXPECT_FALSE(BlancsFinauxRetires(ftWideMemo, 0));
    // The length alone does not decide: an integer column is left out even with a size of 10.
    EXPECT_FALSE(BlancsFinauxRetires(ftInteger, 10));
}
