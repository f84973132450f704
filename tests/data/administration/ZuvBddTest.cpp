// Compaction of Jet-store bases and the ready-made database components.
#include "data/U_EnregistrementDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvBdd.h"
#include "data/U_ZuvDAL.h"
#include "data/jet/U_ZuvMoteurJet.h"
#include "data/mysql/U_ZuvMoteurMySQL.h"
#include "data/webservice/U_ZuvMoteurWebService.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/CodePages.h"
#include "platform/Plateforme.h"
#include "platform/dataset/TMemDataSet.h"
#include "platform/jet/JetStore.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Serveur.h"
#include "tests/support/ServiceWebTest.h"
#include "tests/support/VariableEnvironnement.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

namespace {

// Finds the working folders by their name pattern in the private temporary directory. The tests
// use it twice, before and after a compaction, and only the difference counts.
QStringList DossiersDeTravail() {
    return QDir(RepertoireTemporairePrive()).entryList({QStringLiteral("CompactageZUV*")}, QDir::Dirs);
}

// Opens the base with a store of its own and reads the numbers sorted, so rows inserted as 3, 7, 5
// come back as 3, 5, 7. A component connected to the same base is closed before this is called, so
// that the two do not hold the file together.
QList<int> Versions(const QString& chemin) {
    TJetStore store(chemin);
    QList<int> v;
    for (const QVariantList& ligne :
         store.requete(QStringLiteral("SELECT VER_NUM FROM VERSION ORDER BY VER_NUM")).lignes)
        v << ligne.value(0).toInt();
    return v;
}

class Compactage : public ::testing::Test {
protected:
    // Runs once, before the first SetUp of the suite: the components created in the tests rely on
    // the registered data layer.
    static void SetUpTestSuite() { EnregistrerCoucheDonnees(); }
    void SetUp() override {
        // The error log goes to the test's own folder, so journal() sees what this test wrote. The
        // fatal assertion in SetUp makes googletest skip the test body when the log cannot be
        // opened.
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("erreurs.rpt"), true));
        base = creerBase(QStringLiteral("D_COMPTA.MDB"));
        // Must be taken before the test body starts a compaction, otherwise a folder that it
        // leaves behind would pass for an old one.
        dossiersAvant = DossiersDeTravail();
    }
    // Working folders left by this test (a folder of an earlier, interrupted run is not counted).
    QStringList nouveauxDossiers() const {
        QStringList l = DossiersDeTravail();
        // A set difference by name: what was there at the end of SetUp is taken out, what remains
        // appeared during the test.
        for (const QString& d : dossiersAvant)
            l.removeAll(d);
        return l;
    }
    void TearDown() override { FermerFichierErreurs(); }

    // A dossier's accounting base with a large entry deleted again (space to reclaim) and VERSION
    // 3, 7, 5. With `libelleRequis`, VERSION has a required label column no firm base has, which
    // the reduction to the last row cannot fill.
    QString creerBase(const QString& nom, bool libelleRequis = false) {
        const QString chemin = dossier.fichier(nom);
        TJetStore store = test::creerBaseFamille(QStringLiteral("D_COMPTA"), chemin);
        // The 100000-character note makes the file grow, and deleting the row leaves that room
        // unused. Without it, the size comparison in ReussiteAvecLdbPerimee would have nothing
        // sure to measure.
        store.executer(
            QStringLiteral("INSERT INTO ECRITURE (ECR_NOTE) VALUES (\"%1\")").arg(QString(100000, u'x')));
        store.executer(QStringLiteral("DELETE * FROM ECRITURE"));
        // Empties the table first, so that VERSION holds exactly the three rows inserted below,
        // whatever the family's creation puts there.
        store.executer(QStringLiteral("DELETE * FROM VERSION"));
        // The column is added while VERSION is empty, and the inserts below then fill it with "v".
        // An insert that names VER_NUM alone would be refused because of the required label.
        if (libelleRequis) {
            TColonneJet libelle;
            libelle.nom = QStringLiteral("VER_LIB");
            libelle.type = TTypeJet::Texte;
            libelle.taille = 5;
            libelle.requis = true;
            store.ajouterChamp(QStringLiteral("VERSION"), libelle);
        }
        // The highest number is deliberately not the last one inserted: a reduction that kept the
        // latest insertion would leave 5, one that keeps the highest number leaves 7.
        for (int v : {3, 7, 5})
            store.executer(
                libelleRequis
                    ? QStringLiteral("INSERT INTO VERSION (VER_NUM, VER_LIB) VALUES (%1, \"v\")").arg(v)
                    : QStringLiteral("INSERT INTO VERSION (VER_NUM) VALUES (%1)").arg(v));
        // The store has to let go of the file here, because a compaction refuses a base that
        // someone still holds.
        store.fermer();
        return chemin;
    }
    // Reads the file again at each call, so it reflects the log at that moment. The bytes are
    // converted from the ANSI code page, without which the accented words searched for would not
    // match.
    QString journal() const { return AnsiVersUnicode(test::lireFichier(NomFichierErreurs())); }
    // Builds the path of a file lying beside the base under the same name: .AOK for the copy of a
    // successful compaction, .AER for the copy of a damaged base, .ldb for the lock file.
    QString avec(const QString& extension) const {
        return dossier.fichier(QStringLiteral("D_COMPTA") + extension);
    }

    test::DossierTemporaire dossier;
    QString base;
    QStringList dossiersAvant;
};

} // namespace

TEST_F(Compactage, BaseOuverteAilleursRefuseeSansRienCreer) {
    TJetStore autre(base); // another holder of the base
    const QByteArray avant = test::lireFichier(base);
    // A try block rather than EXPECT_THROW, because the full message with the path is compared.
    // ADD_FAILURE does not stop the test, so the checks on leftover files still run if nothing is
    // thrown.
    try {
        ZuvBdd::CompacterBase(base, QString());
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Erreur : compactage impossible : la base %1 est verrouillée !").arg(base));
    }
    EXPECT_FALSE(QFileInfo::exists(avec(QStringLiteral(".AOK"))));
    EXPECT_TRUE(nouveauxDossiers().isEmpty());
    autre.fermer();
    // The refusal has to come before any write: the base is compared byte for byte with its
    // content before the attempt.
    EXPECT_EQ(test::lireFichier(base), avant);
}

TEST_F(Compactage, ReussiteAvecLdbPerimee) {
    // A lock file merely lying there must not count as a holder. The compaction goes through and
    // the stale file is gone afterwards.
    dossier.ecrire(QStringLiteral("D_COMPTA.ldb"), "poste oublié"); // nobody holds it
    const qint64 tailleAvant = QFileInfo(base).size();
    // This overload takes a path and leaves the VERSION rows alone. The overload taking a
    // component also reduces that table, as TableVersionReduiteALaDerniere shows.
    ZuvBdd::CompacterBase(base, QString());
    EXPECT_LT(QFileInfo(base).size(), tailleAvant);
    // The .AOK file is a copy of the compacted base, not of the base as it was before.
    EXPECT_EQ(test::lireFichier(avec(QStringLiteral(".AOK"))), test::lireFichier(base));
    EXPECT_FALSE(QFileInfo::exists(avec(QStringLiteral(".ldb"))));
    EXPECT_FALSE(QFileInfo::exists(avec(QStringLiteral(".AER"))));
    EXPECT_TRUE(nouveauxDossiers().isEmpty());
    EXPECT_EQ(Versions(base), QList<int>({3, 5, 7})) << "a file alone keeps its version rows";
    EXPECT_TRUE(journal().contains(
        QStringLiteral("Compactage de la base \"%1\" réussi").arg(avec(QStringLiteral(".AOK")))));
}

TEST_F(Compactage, BaseEndommageeGardeLaPremiereCopieAER) {
    // Writes over the base made by SetUp: 12 bytes of text and 3000 bytes of filler, which can be
    // neither repaired nor compacted.
    const QString abimee = dossier.ecrire(QStringLiteral("D_COMPTA.MDB"),
                                          QByteArray("pas une base", 12) + QByteArray(3000, '\x07'));
    EXPECT_ANY_THROW(ZuvBdd::CompacterBase(abimee, QString()));
    const QByteArray premiere = test::lireFichier(abimee);
    EXPECT_EQ(test::lireFichier(avec(QStringLiteral(".AER"))), premiere);
    EXPECT_FALSE(QFileInfo::exists(avec(QStringLiteral(".AOK"))));
    EXPECT_TRUE(journal().contains(QStringLiteral("Echec de réparation puis compactage de la base \"%1\"")
                                       .arg(avec(QStringLiteral(".AOK")))));

    // A second failure: the first copy stays, the base is left as it is.
    const QByteArray seconde = QByteArray("autre contenu abîmé") + QByteArray(500, '\x01');
    dossier.ecrire(QStringLiteral("D_COMPTA.MDB"), seconde);
    EXPECT_ANY_THROW(ZuvBdd::CompacterBase(abimee, QString()));
    EXPECT_EQ(test::lireFichier(avec(QStringLiteral(".AER"))), premiere);
    EXPECT_EQ(test::lireFichier(abimee), seconde);
    EXPECT_FALSE(QFileInfo::exists(avec(QStringLiteral(".AOK"))));
    EXPECT_TRUE(nouveauxDossiers().isEmpty());
}

TEST_F(Compactage, TableVersionReduiteALaDerniere) {
    // The last argument asks for the connection to be opened at once. The compaction needs the
    // file to itself, so the component has to be disconnected meanwhile and connected again at the
    // end.
    auto composant = ZuvBdd::CreerConnexionJET(base, QString(), dossier.chemin(), QString(), true);
    ASSERT_TRUE(composant->Connected());
    ZuvBdd::CompacterBase(*composant, QString());
    EXPECT_TRUE(composant->Connected()) << "connected again as before";
    // Closed so that Versions can open the file itself. Of 3, 7 and 5 only 7 is left.
    composant->Close();
    EXPECT_EQ(Versions(base), QList<int>({7}));
}

// A failure while reducing VERSION does not make the compaction fail: no exception comes out, the
// error goes to the log and the old rows 3, 5, 7 are still there, so deletion and insertion count
// as one whole. The component was created closed and stays closed.
TEST_F(Compactage, EchecDansLaReductionGardeLesLignes) {
    const QString autre = creerBase(QStringLiteral("AUTRE.MDB"), true);
    auto composant = ZuvBdd::CreerConnexionJET(autre, QString(), dossier.chemin(), QString(), false);
    EXPECT_NO_THROW(ZuvBdd::CompacterBase(*composant, QString()));
    EXPECT_FALSE(composant->Connected());
    EXPECT_EQ(Versions(autre), QList<int>({3, 5, 7}));
    EXPECT_TRUE(journal().contains(QStringLiteral("VER_LIB")))
        << journal().toStdString(); // the INSERT failed
}

// This variant turns the failure into a false result and leaves the reason in the log. The same
// component can be used again: once the other holder has closed, the second call succeeds and
// reduces VERSION to 7.
TEST_F(Compactage, AvecAttenteFauxSurErreur) {
    auto composant = ZuvBdd::CreerConnexionJET(base, QString(), dossier.chemin(), QString(), false);
    TJetStore autre(base);
    EXPECT_FALSE(ZuvBdd::CompacterBaseAvecAttente(*composant, QString()));
    EXPECT_TRUE(journal().contains(QStringLiteral("verrouillée")));
    autre.fermer();
    EXPECT_TRUE(ZuvBdd::CompacterBaseAvecAttente(*composant, QString()));
    EXPECT_EQ(Versions(base), QList<int>({7}));
}

TEST(ConnexionsPretes, JetEtServiceWeb) {
    EnregistrerCoucheDonnees();
    test::DossierTemporaire dossier;
    const QString chemin = dossier.fichier(QStringLiteral("bases/D_COMPTA.MDB"));
    TJetStore::creer(chemin, QStringLiteral("secret")).fermer();

    // The path is given with backslashes on purpose. The structure file name is still derived from
    // the bare file name: D_COMPTA.MDB gives DB_D_COMPTA.STRUCT.
    auto jet = ZuvBdd::CreerConnexionJET(QString(chemin).replace(u'/', u'\\'), QStringLiteral("secret"),
                                         dossier.chemin(), QString(), false);
    EXPECT_EQ(jet->NomFichierStruct(), QStringLiteral("DB_D_COMPTA.STRUCT"));
    EXPECT_EQ(jet->RepertoireStructure(), dossier.chemin());
    // DatabaseName stays empty, so the structure name above cannot come from it.
    EXPECT_TRUE(jet->DatabaseName().isEmpty());
    EXPECT_FALSE(jet->Connected());
    // A structure name passed explicitly takes precedence over the derived one.
    auto jet2 = ZuvBdd::CreerConnexionJET(chemin, QStringLiteral("secret"), dossier.chemin(),
                                          QStringLiteral("DB_X.STRUCT"), true);
    EXPECT_EQ(jet2->NomFichierStruct(), QStringLiteral("DB_X.STRUCT"));
    EXPECT_TRUE(jet2->Connected());

    test::ServiceWebTest service(chemin, QStringLiteral("@QX_Vemlor_#5830"));
    const test::VariableEnvironnement sansCle("OMBRISEL_CLE_SERVICE_WEB", std::nullopt);
    auto ws = ZuvBdd::CreerConnexionWebService(service.url(), QStringLiteral("D_COMPTA"), dossier.chemin(),
                                               QString(), true);
    auto* m = dynamic_cast<TZuvMoteurWebService*>(ws->Moteur());
    // Fatal, because the engine pointer is dereferenced just below; the cast gives null if the
    // component received another kind of engine.
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(ws->NomFichierStruct(), QStringLiteral("DB_D_COMPTA.STRUCT"));
    // The web service component comes with the long time-out already set, without a call from the
    // test.
    EXPECT_EQ(m->TimeOut(), tmLong);
    EXPECT_TRUE(m->Connecte());
    ws->Close();
}

TEST(ConnexionsPretes, MariaDBPortVideEt3306) {
    EnregistrerCoucheDonnees();
    auto vide = ZuvBdd::CreerConnexionMariaDB(QStringLiteral("compta_00042"), QStringLiteral("h"), QString(),
                                              QStringLiteral("u"), QStringLiteral("p"),
                                              QStringLiteral("/rep"), QString(), false);
    auto* m = dynamic_cast<TZuvMoteurMySQL*>(vide->Moteur());
    ASSERT_NE(m, nullptr);
    // An empty port text is kept as 0 in the engine, while the connection settings resolve it to
    // 3306, the usual MySQL port. Both values are checked because they differ.
    EXPECT_EQ(m->Port(), 0);
    EXPECT_EQ(m->MySQLDataBase().Port, 3306);
    EXPECT_EQ(m->NomBaseDeDonnees(), QStringLiteral("compta_00042"));
    EXPECT_EQ(vide->NomFichierStruct(), QStringLiteral("DB_compta_00042.STRUCT"));

    // The checks above need no server, since that component is created without being opened. From
    // here on a real connection is made.
    EXIGER_SERVEUR_MARIADB();
    const test::ServeurMariaDB s = test::serveurMariaDB();
    // The database named mysql is the server's own system database, so none has to be created for
    // the test.
    auto reelle = ZuvBdd::CreerConnexionMariaDB(QStringLiteral("mysql"), s.hote, QString::number(s.port),
                                                s.utilisateur, s.motDePasse, QString(), QString(), true);
    EXPECT_TRUE(reelle->Connected());
    reelle->Close();
}

TEST_F(Compactage, BaseProtegeeCompacteeAvecSonMotDePasse) {
    const QString protegee = dossier.fichier(QStringLiteral("D_PAIE.MDB"));
    {
        // The store lives in its own block so that it is gone before the compaction, which needs
        // the base free.
        TJetStore store = test::creerBaseFamille(QStringLiteral("D_PAIE"), protegee);
        store.executer(QStringLiteral("INSERT INTO SALARIE (SAL_CODE, SAL_NOM) VALUES (\"S1\", \"Durand\")"));
        // The password is set after the row is written, so the compaction meets a protected base
        // with data in it. Reading "Durand" back shows that the content survived as well.
        store.changerMotDePasse(QString(), QStringLiteral("secret"));
    }
    ZuvBdd::CompacterBase(protegee, QStringLiteral("secret"));
    TJetStore relue(protegee, QStringLiteral("secret"));
    EXPECT_EQ(
        relue.requete(QStringLiteral("SELECT SAL_NOM FROM SALARIE")).lignes.value(0).value(0).toString(),
        QStringLiteral("Durand"));
    EXPECT_THROW(TJetStore(protegee, QStringLiteral("faux")), Exception) << "the password goes with the base";
}
