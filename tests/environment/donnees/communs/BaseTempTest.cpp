// The per-user temporary base: file names, the choice among running instances, the kept file and
// the failures that end the program.
#include "environment/donnees/D_BDDCommun.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Verrous.h"
#include "tests/environment/donnees/communs/FixtureCommuns.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <vector>

namespace {

// Exercises the naming and opening of the per-user temporary base, by calling CheminBaseTemp
// directly and ConnexionDBTemp through the shared data module. The tests first arrange files,
// locks and parameters in the fixture's folders, then connect, since the number is chosen during
// that call. They read the files back with a separate TJetStore to tell a fresh copy of the model
// from a file kept or left alone. The failure cases share one parameterised body and differ in
// what they break and in the reason shown.
TEST(NomBaseTemp, PartieUtilisateurSansBlancs) {
    struct Cas {
        const char* utilisateur;
        const char* fichier;
    };
    // Blanks inside the user name are dropped, and a name with nothing else in it becomes LOCAL,
    // so the file name has a user part in these cases too.
    for (const Cas& c : {Cas{"Jean Dupont", "/t/TEMP(JeanDupont_0).MDB"}, Cas{"", "/t/TEMP(LOCAL_0).MDB"},
                         Cas{"  ", "/t/TEMP(LOCAL_0).MDB"}, Cas{"marie", "/t/TEMP(marie_0).MDB"}})
        EXPECT_EQ(CheminBaseTemp(QStringLiteral("/t"), QString::fromUtf8(c.utilisateur), 0),
                  QString::fromUtf8(c.fichier));
    // A folder that already ends with a slash must not get a second one: "/t/", "a b" and 7 give
    // "/t/TEMP(ab_7).MDB".
    EXPECT_EQ(CheminBaseTemp(QStringLiteral("/t/"), QStringLiteral("a b"), 7),
              QStringLiteral("/t/TEMP(ab_7).MDB"));
}

class BaseTemp : public FixtureCommuns {
protected:
    // Reads the file through its own store, so the answer comes from the disk and not from the
    // module's connection.
    static QStringList tables(const QString& chemin) { return TJetStore(chemin).tables(); }
};

// The first free number is taken: a file another instance holds open is left alone, a leftover
// nobody holds is replaced by a fresh copy of the model.
TEST_F(BaseTemp, PremierNumeroLibre) {
    // A leftover of an earlier run on number 0, and another instance on number 1.
    TJetStore::creer(baseTemp(0)).executer(QStringLiteral("CREATE TABLE RESTE (X INTEGER)"));
    // The table AUTRE is a marker: finding it alone at the end shows that number 1 was not
    // overwritten with the model.
    TJetStore::creer(baseTemp(1)).executer(QStringLiteral("CREATE TABLE AUTRE (X INTEGER)"));
    VerrouFichier autreInstance;
    // What marks a base as in use is a lock on the ".ldb" beside it: "TEMP(marie_1).MDB" goes with
    // "TEMP(marie_1).ldb". completeBaseName cuts at the last dot, so a user name containing dots
    // stays whole. The lock object lives until the end of the test and so covers the connection.
    ASSERT_TRUE(autreInstance.prendre(
        QFileInfo(baseTemp(1))
            .dir()
            .filePath(QFileInfo(baseTemp(1)).completeBaseName() + QStringLiteral(".ldb")),
        TTypeVerrou::Partage, false, true));

    TDataModuleBDDCommun& m = DataModuleBDDCommun();
    m.ConnexionDBTemp();
    EXPECT_TRUE(m.DatabaseTEMP.Connected());
    EXPECT_EQ(m.ObtenirFicBaseTemp(), baseTemp(0));
    EXPECT_TRUE(journal().contains(QStringLiteral("Connexion au temporaires : \"%1\"").arg(baseTemp(0))));
    // The module lets go of the file before a second store reads it.
    m.DatabaseTEMP.Close();
    EXPECT_TRUE(tables(baseTemp(0)).contains(QStringLiteral("TMP_LISTE")));
    // Equality with the model also proves that RESTE is gone: the leftover was replaced, not
    // completed.
    EXPECT_EQ(tables(baseTemp(0)), tables(repBase + QStringLiteral("/TEMP.MDB")));
    EXPECT_EQ(tables(baseTemp(1)), QStringList{QStringLiteral("AUTRE")});
}

// A second instance of the same user (its base 0 open in the first one) takes number 1.
TEST_F(BaseTemp, DeuxiemeInstance) {
    TZuvDataBase premiere;
    // The first instance needs a logical name of its own, because the module registers its base as
    // "DB_TEMP" in the same process.
    premiere.SetDatabaseName(QStringLiteral("DB_TEMP_PREMIERE"));
    QFile::copy(repBase + QStringLiteral("/TEMP.MDB"), baseTemp(0));
    premiere.CreerMoteur(ClasseMoteur(TGenreMoteur::Jet), baseTemp(0));
    // Opening the base is what makes number 0 busy; an unopened copy would be a leftover and would
    // be replaced.
    premiere.Open();
    DataModuleBDDCommun().ConnexionDBTemp();
    EXPECT_EQ(DataModuleBDDCommun().ObtenirFicBaseTemp(), baseTemp(1));
    EXPECT_TRUE(QFileInfo::exists(baseTemp(0)));
}

// "/NONRAZTEMP" opens the file kept from an earlier run with its content.
TEST_F(BaseTemp, FichierConserve) {
    TJetStore::creer(baseTemp(0)).executer(QStringLiteral("CREATE TABLE GARDEE (X INTEGER)"));
    AjouterParametre(QStringLiteral("/NONRAZTEMP"));
    DataModuleBDDCommun().ConnexionDBTemp();
    EXPECT_EQ(DataModuleBDDCommun().ObtenirFicBaseTemp(), baseTemp(0));
    DataModuleBDDCommun().DatabaseTEMP.Close();
    // GARDEE alone, without the model's TMP_LISTE, shows that no copy was made over the kept file.
    EXPECT_EQ(tables(baseTemp(0)), QStringList{QStringLiteral("GARDEE")});
}

// Every failure shows one message and ends the program: it never goes on without "DB_TEMP".
struct CasEchec {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* nom;
    void (*preparer)(const QString& repBase, std::vector<VerrouFichier>& verrous);
    // A function and not a text, because the cases are built before a fixture exists and the
    // folder is known once SetUp has run.
    QString (*raison)(const QString& repBase);
};

class EchecBaseTemp : public FixtureCommuns, public ::testing::WithParamInterface<CasEchec> {};

TEST_P(EchecBaseTemp, TermineLeProgramme) {
    // Owned by the test body, so the locks a case takes are still held during the connection.
    std::vector<VerrouFichier> verrous;
    GetParam().preparer(repBase, verrous);
    TInterceptionMessages messages;
    EXPECT_THROW(DataModuleBDDCommun().ConnexionDBTemp(), EAbort);
    EXPECT_EQ(
        messages.Textes(),
        QStringList{
            QStringLiteral(
                "Erreur lors de la connexion de l'application à la base de données temporaire.\r\n\r\n") +
            GetParam().raison(repBase) + QStringLiteral("\r\n\r\nL'application va se fermer.")});
    // SetUp cleared this request, so it can be set here by the failed connection.
    EXPECT_TRUE(FinApplicationDemandee());
    EXPECT_FALSE(DataModuleBDDCommun().DatabaseTEMP.Connected());
}

INSTANTIATE_TEST_SUITE_P(
    Cas, EchecBaseTemp,
    ::testing::Values(
        CasEchec{"SansDossierBase",
                 [](const QString& repBase, std::vector<VerrouFichier>&) {
                     // Replaces the value given by SetUp with a folder that is not created.
                     ModifierParametre(QStringLiteral("/REPBASE="), repBase + QStringLiteral("/absent"),
                                       QStringLiteral("="));
                 },
                 [](const QString& repBase) {
                     // the failure names the setting that gives the folder
                     return QStringLiteral("Répertoire \"Base\" introuvable !\r\n\"%1/absent\"\r\n"
                                           "Paramètre /REPBASE de la ligne de commande")
                         .arg(repBase);
                 }},
        CasEchec{
            "SansModele",
            [](const QString& repBase, std::vector<VerrouFichier>&) {
                // The Base folder itself stays, so the check on the folder passes and the missing
                // model is what fails.
                QFile::remove(repBase + QStringLiteral("/TEMP.MDB"));
            },
            [](const QString& repBase) {
                return QStringLiteral(
                           "Fichier source de base de données temporaire introuvable !\r\n\"%1/TEMP.MDB\"\r\n"
                           "Paramètre /REPBASE de la ligne de commande")
                    .arg(repBase);
            }},
        CasEchec{"DixInstances",
                 [](const QString&, std::vector<VerrouFichier>& verrous) {
                     // Numbers run from 0 to 9, hence ten locks. No base file is created: a held
                     // ".ldb" is enough for a number to count as taken.
                     verrous.resize(10);
                     for (int n = 0; n < 10; ++n) {
                         const QFileInfo fi(FixtureCommuns::baseTempPublic(n));
                         ASSERT_TRUE(verrous[size_t(n)].prendre(
                             fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".ldb")),
                             TTypeVerrou::Partage, false, true));
                     }
                 },
                 [](const QString&) {
                     // The message quotes the last number tried, 9.
                     return QStringLiteral(
                                "Toutes les bases de données temporaires sont utilisées !\r\n\"%1\"\r\n"
                                "Paramètre RepTemporaire")
                         .arg(FixtureCommuns::baseTempPublic(9));
                 }}),
    [](const ::testing::TestParamInfo<CasEchec>& i) { return std::string(i.param.nom); });

} // namespace
