// What the steps share: the base path read, the bases a step expects open, its own connection.
#include "upgrade/U_EtapeMiseAJour.h"

#include "data/U_UtilsDiversRequetes.h"
#include "environment/securite/F_SaisieMotDePasse.h"
#include "foundation/texte/U_Cryptage.h"
#include "tests/support/EtapeNonConstruite.h"
#include "tests/support/FixtureEtapes.h"
#include "upgrade/U_CatalogueEtapes.h"

TEST(EtapeMiseAJour, LectureDuChemin) {
    struct Cas {
        const char* chemin;
        int millesime;
        const char* cabinet;
        const char* dossier;
    };
    const Cas cas[] = {
        {"/paie/1 0001/D_PAIE2019.MDB", 2019, "1", "0001"},
        {"C:\\Paie\\AB 0002\\d_paie2020.mdb", 2020, "AB", "0002"},
        {"/paie/10042/D_PAIE2019.SAUVE.MDB", 2019, "1", "0042"},
        {"/compta/2019 X/D_COMPTA.MDB", 0, "2019", "X"}, // the folder never gives the vintage
        {"/p/1A/PAIE.MDB", 0, "1", "A"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.chemin);
        EXPECT_EQ(MillesimeBase(QString::fromUtf8(c.chemin)), c.millesime);
        QString cabinet, dossier;
        CabinetDossierBase(QString::fromUtf8(c.chemin), cabinet, dossier);
        EXPECT_EQ(cabinet, QString::fromUtf8(c.cabinet));
        EXPECT_EQ(dossier, QString::fromUtf8(c.dossier));
    }
}

class EtapesCabinet : public FixtureEtapes {};

TEST_F(EtapesCabinet, MillesimePrecedentEtBasesOuvertes) {
    const QString p2023 = creerBasePaie(2023, {});
    const QString p2024 = creerBasePaie(2024, {});
    EXPECT_EQ(CheminMillesimePrecedent(p2024), p2023);
    QFile::rename(p2023, repDossierPaie + QStringLiteral("/d_paie2023.mdb"));
    EXPECT_EQ(CheminMillesimePrecedent(p2024), repDossierPaie + QStringLiteral("/d_paie2023.mdb"));
    EXPECT_EQ(CheminMillesimePrecedent(baseDossier(QStringLiteral("D_COMPTA.MDB"))), QString());

    // The commons are open, the dossier's accounting base not yet.
    EXPECT_NO_THROW(VerifierBasesOuvertes({QStringLiteral("DB_C_COMMUN"), QStringLiteral("DB_TEMP")}));
    try {
        VerifierBasesOuvertes({QStringLiteral("DB_C_COMMUN"), QStringLiteral("DB_D_COMPTA")});
        ADD_FAILURE();
    } catch (const EGestion& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("La base DB_D_COMPTA n'est pas ouverte !"));
    }
    ouvrirDossierCompta();
    EXPECT_NO_THROW(VerifierBasesOuvertes({QStringLiteral("DB_D_COMPTA")}));
}

// A step's own connection to a dossier base: under its name, beside the application's, gone with
// the object; a dossier the commons do not know is refused; a protected dossier whose password is
// not given is the connection error naming the base.
TEST_F(EtapesCabinet, ConnexionEtape) {
    const QString compta = baseDossier(QStringLiteral("D_COMPTA.MDB"));
    {
        TConnexionEtape c(QStringLiteral("DB_MAJ_D_COMPTA"));
        c.OuvrirBaseDossier(compta);
        EXPECT_TRUE(c.Base().Connected());
        EXPECT_EQ(TrouverDataBase(QStringLiteral("DB_MAJ_D_COMPTA")), &c.Base());
    }
    EXPECT_EQ(TrouverDataBase(QStringLiteral("DB_MAJ_D_COMPTA")), nullptr);

    const QString absent = JoindreChemin(RepCompta, QStringLiteral("1ZZZZ/D_COMPTA.MDB"));
    TConnexionEtape c(QStringLiteral("DB_MAJ_D_COMPTA"));
    try {
        c.OuvrirBaseDossier(absent);
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_TRUE(MessageException(e).contains(QStringLiteral("ZZZZ")))
            << MessageException(e).toStdString();
    }

    ExecuterSQL(QStringLiteral("DB_C_COMMUN"),
                QStringLiteral("UPDATE DOSSIER SET DOS_MDP = \"%1\" WHERE DOS_CODE = \"%2\"")
                    .arg(CrypterMotDePasse(QStringLiteral("SECRET"), CleMotDePasse()), codeDossier()));
    OublierMotsDePasseDossiers();
    const TSaisieMotDePasse precedente =
        DefinirSaisieMotDePasse([](const QString&, const QString&, QString&) { return false; });
    try {
        TConnexionEtape p(QStringLiteral("DB_MAJ_D_COMPTA"));
        p.OuvrirBaseDossier(compta);
        ADD_FAILURE();
    } catch (const EGestion& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Erreur de connexion à la base %1 !").arg(compta));
    }
    DefinirSaisieMotDePasse(precedente);

    // The harness runs a registered step by name.
    EnregistrerEtapesMiseAJour();
    EXPECT_TRUE(executerEtape(QStringLiteral("TTransfertRubriqueC_PAIE"), compta));
    EXPECT_FALSE(executerEtape(etapeNonConstruite(), compta));
}
