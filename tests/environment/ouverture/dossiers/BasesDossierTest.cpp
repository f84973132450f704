// Where a dossier's bases are and which engine opens them, the preparation of a dossier's base
// files, the applications of a dossier and the refusals of the dossier opening.
#include "data/U_AccesMoteur.h"
#include "data/U_ModeleBase.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvTable.h"
#include "environment/configuration/U_Environnement.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/miseajour/U_EmplacementBase.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "environment/ouverture/U_LiaisonBaseDossier.h"
#include "environment/securite/F_SaisieMotDePasse.h"
#include "environment/securite/U_Securite.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "generateur/StructuresCabinet.h"
#include "platform/DateJour.h"
#include "platform/Monnaie.h"
#include "tests/environment/ouverture/dossiers/FixtureDossiers.h"
#include "tests/environment/ouverture/dossiers/SchemaMySQL.h"
#include "tests/support/DoubleYavClient.h"
#include "tests/support/Serveur.h"

#include <QtCore/QCoreApplication>

namespace {

template <class F> QString messageOuRien(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return MessageException(e);
    }
    return QStringLiteral("(rien)");
}

using BasesDossier = FixtureDossiers;

TEST_F(BasesDossier, CheminsDesBases) {
    const QString dossier = QStringLiteral("/10042/");
    const struct {
        const char* nom;
        QString attendu;
    } cas[] = {
        {"D_COMPTA.MDB", RepCompta + dossier + QStringLiteral("D_COMPTA.MDB")},
        {"d_immo", RepCompta + dossier + QStringLiteral("D_IMMO.MDB")},
        {"D_REVISION", RepCompta + dossier + QStringLiteral("D_REVISION.MDB")},
        {"D_DSN.MDB", RepPaie + dossier + QStringLiteral("D_DSN.MDB")},
        {"D_PAIE2024", RepPaie + dossier + QStringLiteral("D_PAIE2024.MDB")},
        {"C_COMMUN.MDB", RepCommun + QStringLiteral("/C_COMMUN.MDB")},
        {"C_GRCD.DB", RepertoireAppDataApplication(false) + QStringLiteral("/C_GRCD.DB")},
        {"C_PAIECD", RepertoireAppDataApplication(false) + QStringLiteral("/C_PAIECD.MDB")},
    };
    for (const auto& c : cas)
        EXPECT_EQ(CheminBaseDossier(QString::fromLatin1(c.nom), QStringLiteral("1"), QStringLiteral("0042")),
                  c.attendu)
            << c.nom;
    // A file already there keeps its own spelling.
    QDir().mkpath(RepCompta + QStringLiteral("/10042"));
    TJetStore::creer(RepCompta + QStringLiteral("/10042/d_compta.mdb"));
    EXPECT_EQ(CheminBaseDossier(QStringLiteral("D_COMPTA"), QStringLiteral("1"), QStringLiteral("0042")),
              RepCompta + QStringLiteral("/10042/d_compta.mdb"));
    for (const char* nom : {"D_TRUC.MDB", "X_COMPTA.MDB", ""})
        EXPECT_EQ(messageOuRien([&] {
                      CheminBaseDossier(QString::fromLatin1(nom), QStringLiteral("1"),
                                        QStringLiteral("0042"));
                  }),
                  QStringLiteral("Impossible d'identifier le chemin de la base de données \"%1\" !")
                      .arg(QString::fromLatin1(nom)));
}

// The schema name follows the engine: file engines keep the name, MySQL takes the schema, the
// data service's own bases are qualified by firm and dossier.
TEST_F(BasesDossier, NomDeSchemaSelonLeMoteur) {
    const struct {
        TGenreMoteur genre;
        const char* base;
        const char* dossier;
        const char* attendu;
    } cas[] = {
        {TGenreMoteur::Jet, "D_COMPTA.MDB", "0042", "D_COMPTA.MDB"},
        {TGenreMoteur::SQLite, "C_GRCD.DB", "0042", "C_GRCD.DB"},
        {TGenreMoteur::MySQL, "D_COMPTA.MDB", "0042", "compta_0042"},
        {TGenreMoteur::WebService, "D_COMPTA.MDB", "0042", "d_1_0042_COMPTA"},
        {TGenreMoteur::WebService, "d_immo.mdb", "0042", "d_1_0042_immo"},
        {TGenreMoteur::WebService, "D_COMPTA.MDB", "", "D_COMPTA"},
        {TGenreMoteur::WebService, "C_COMMUN.MDB", "0042", "C_COMMUN"},
    };
    for (const auto& c : cas) {
        TZuvDataBase base;
        base.CreerMoteur(ClasseMoteur(c.genre));
        EXPECT_EQ(NomSchemaBase(*base.Moteur(), QString::fromLatin1(c.base), QStringLiteral("1"),
                                QString::fromLatin1(c.dossier)),
                  QString::fromLatin1(c.attendu))
            << c.base;
    }
    TZuvDataBase sansMoteur;
    EXPECT_EQ(messageOuRien([&] { EstBaseSQL(sansMoteur); }),
              QStringLiteral("Le moteur de la base de donnée sélectionné n'est pas initialisé !"));
}

// Without a dossiers server every dossier is on Jet files; a data-service address gives its
// engine; on a MySQL server an application set without accounting nor payroll has no engine.
TEST_F(BasesDossier, MoteurDesDossiersSansServeurMySQL) {
    creerCommuns({{QStringLiteral("0042"), QString(), QString()}});
    EXPECT_FALSE(CommunsSurServeurSQL());
    EXPECT_TRUE(SansServeurCommuns());
    EXPECT_FALSE(DossierSurServeurSQL(QStringLiteral("0042")));
    EXPECT_EQ(TypeMoteurDossier(QStringLiteral("0042"), aCompta), ClasseMoteur(TGenreMoteur::Jet));
    EXPECT_FALSE(BaseExiste(QStringLiteral("D_COMPTA"), QStringLiteral("1"), QStringLiteral("0042")));
    QDir().mkpath(RepCompta + QStringLiteral("/10042"));
    TJetStore::creer(RepCompta + QStringLiteral("/10042/D_COMPTA.MDB"));
    EXPECT_TRUE(BaseExiste(QStringLiteral("d_compta.mdb"), QStringLiteral("1"), QStringLiteral("0042")));
    EXPECT_TRUE(BaseExiste(QStringLiteral("C_COMMUN"), QStringLiteral("1"), QString()));
    EXPECT_FALSE(BaseExiste(QStringLiteral("C_COMPTA"), QStringLiteral("1"), QString()));
    AdrSrvDossiers = QStringLiteral("https://donnees.example/ws");
    EXPECT_EQ(TypeMoteurDossier(QStringLiteral("0042"), aCompta), ClasseMoteur(TGenreMoteur::WebService));
    AdrSrvDossiers = QStringLiteral("dossiers:3306");
    EXPECT_EQ(messageOuRien([] { TypeMoteurDossier(QStringLiteral("0042"), aImmo); }),
              QStringLiteral("Impossible d'identifier le type de moteur à utiliser !"));
    // The commons are files: the dossier's existing file keeps it on Jet.
    EXPECT_EQ(TypeMoteurDossier(QStringLiteral("0042"), aCompta), ClasseMoteur(TGenreMoteur::Jet));
    // With no dossier open the engine of "the open dossier" cannot be told.
    AdrSrvDonnees = QStringLiteral("communs:3306");
    DataModuleBDDCommun().DatabaseC_COMMUN.Close();
    LibererDataModuleBDDCommun();
    EXPECT_TRUE(CommunsSurServeurSQL());
    EXPECT_EQ(messageOuRien([] { DossierSurServeurSQL(QString()); }),
              QStringLiteral("La récupération du moteur est impossible lorsque le dossier est fermé !"));
    // Neither a commons engine nor an address: the firm's central environment answers (here it
    // cannot be reached), its current-connection switch left off.
    AdrSrvDonnees.clear();
    EXPECT_FALSE(CommunsSurServeurSQL());
    EXPECT_FALSE(EnvironnementZuv().UtiliserConnexionEnCours);
    // Payroll alone never looks at commons on a server.
    AdrSrvDonnees = QStringLiteral("communs:3306");
    AppliEnCours = aPaie;
    EXPECT_FALSE(CommunsSurServeurSQL());
}

TEST_F(BasesDossier, LettresDesApplicationsDuDossier) {
    const struct {
        const char* avant;
        TAppli applis;
        const char* apres;
    } cas[] = {
        {"CP", aCompta | aPaie, "CP"},
        {"CP", aCompta | aPaie | aImmo, "CPI"},
        {"", aPlaq | aORI, "C"},
        {"I", aCompta | aPlaq, "IC"},
    };
    for (const auto& c : cas) {
        TJetStore communs = creerCommuns({{QStringLiteral("0042"), QString(), QString::fromLatin1(c.avant)},
                                          {QStringLiteral("0043"), QString(), QStringLiteral("C")}});
        MettreAJourApplisDossier(QStringLiteral("1"), QStringLiteral("0042"), c.applis);
        EXPECT_EQ(communs.requete(QStringLiteral("SELECT DOS_APPLI FROM DOSSIER ORDER BY DOS_CODE")).lignes,
                  (QList<QVariantList>{{QString::fromLatin1(c.apres)}, {QStringLiteral("C")}}))
            << c.avant;
        DataModuleBDDCommun().DatabaseC_COMMUN.Close();
        communs.fermer();
        QFile::remove(RepCommun + QStringLiteral("/C_COMMUN.MDB"));
    }
    creerCommuns({});
    EXPECT_EQ(messageOuRien(
                  [] { MettreAJourApplisDossier(QStringLiteral("1"), QStringLiteral("0\"42"), aCompta); }),
              QStringLiteral("Dossier \"10\"42\" non trouvé !"));
}

TEST_F(BasesDossier, OuvertureRefuseeSiUnAutreDossierEstActif) {
    ContexteGestion().EnregDossier.DOS_CODE = QStringLiteral("0007");
    EXPECT_EQ(
        messageOuRien([] { OuvrirDossierGeneral(QStringLiteral("0042"), aCompta); }),
        QStringLiteral("Le dossier \"0042\" ne peut être ouvert car le dossier \"0007\" est déjà actif !"));
    ContexteGestion().EnregDossier = {};
    AppliEnCours = 0;
    EXPECT_EQ(messageOuRien([] { OuvrirDossierGeneral(QStringLiteral("0042"), 0); }),
              QStringLiteral("Impossible d'ouvrir le dossier aucune application active !"));
}

// ---- Dossier openings on a generated firm

class OuvertureDossier : public FixtureDossiers {
protected:
    void SetUp() override {
        FixtureDossiers::SetUp();
        base.SetDatabaseName(QStringLiteral("DB_DOSSIER_TEST"));
        // The dossier password box answers "secret".
        DefinirSaisieMotDePasse([this](const QString&, const QString&, QString& motDePasse) {
            ++saisies;
            motDePasse = QStringLiteral("secret");
            return true;
        });
    }
    void TearDown() override {
        base.Close();
        DefinirSaisieMotDePasse({});
        OublierMotsDePasseDossiers();
        FixtureDossiers::TearDown();
    }
    // Models of the Base folder, made from the firm's structure files as the program makes them.
    void creerModeles(std::initializer_list<const char*> modeles) {
        for (const char* modele : modeles) {
            const QString nom = QString::fromLatin1(modele);
            const QString structure = cabinet.repBase + QStringLiteral("/DB_") + nom.section(u'.', 0, 0) +
                                      QStringLiteral(".STRUCT");
            ASSERT_TRUE(QFileInfo::exists(structure)) << structure.toStdString();
            CreerBaseModele(structure, cabinet.repBase + u'/' + nom);
        }
    }
    QString fichier(const QString& racine, const QString& code, const QString& nom) const {
        return racine + u'/' + NomRepertoireDossier(cabinet.codeCabinet, code) + u'/' + nom;
    }
    int saisies = 0;
    TZuvDataBase base;
};

// A generated dossier opens in the accounting data module and closes again; a base missing from
// its folder is made from the Base folder's model; a second dossier is refused while it is open.
TEST_F(OuvertureDossier, DossierGenereOuvertPuisFerme) {
    ouvrirCabinetGenere();
    creerModeles({"D_IMMO.MDB"});
    QFile::remove(fichier(RepCompta, QStringLiteral("0001"), QStringLiteral("D_IMMO.MDB")));
    OuvrirDossierGeneral(QStringLiteral("0001"), aCompta);
    TDataModuleBDDCompta& compta = DataModuleBDDCompta();
    ASSERT_TRUE(DossierOuvert()) << journal().toStdString();
    EXPECT_EQ(CodeDossierCourant(), QStringLiteral("0001"));
    EXPECT_EQ(ContexteGestion().EnregDossier.DOS_RS, QStringLiteral("Dossier 0001"));
    ASSERT_TRUE(compta.DatabaseD_COMPTA.Connected());
    EXPECT_FALSE(EstBaseSQL(compta.DatabaseD_COMPTA));
    EXPECT_FALSE(DossierSurServeurSQL(QString()));
    EXPECT_EQ(compta.TableJOURNAL()->RecordCount(), 4);
    EXPECT_TRUE(QFileInfo(fichier(RepCompta, QStringLiteral("0001"), QStringLiteral("D_IMMO.MDB"))).isFile());
    EXPECT_EQ(
        messageOuRien([] { OuvrirDossierGeneral(QStringLiteral("0002")); }),
        QStringLiteral("Le dossier \"0002\" ne peut être ouvert car le dossier \"0001\" est déjà actif !"));
    OuvrirDossierGeneral(QStringLiteral("0001")); // the same one again
    EXPECT_TRUE(compta.DatabaseD_COMPTA.Connected());
    FermerDossierGeneral();
    EXPECT_FALSE(compta.DatabaseD_COMPTA.Connected());
    EXPECT_FALSE(DossierOuvert());
    // Another dossier now opens.
    OuvrirDossierGeneral(QStringLiteral("0002"));
    EXPECT_EQ(CodeDossierCourant(), QStringLiteral("0002"));
    FermerDossierGeneral(aCompta);
}

// Fixed assets and the review guide open after the accounting, through their modules, and close
// after it; without the module the opening says so.
TEST_F(OuvertureDossier, ImmobilisationsEtGuideDeRevision) {
    ouvrirCabinetGenere();
    EXPECT_EQ(messageOuRien([] { OuvrirDossierGeneral(QStringLiteral("0001"), aCompta | aImmo); }),
              QStringLiteral("Le module de données \"Immobilisations\" n'est pas disponible !"));
    FermerDossierGeneral(aCompta);
    QStringList appels;
    TCrochetsBasesDossier& c = CrochetsBasesDossier();
    c.OuvrirDossierImmo = [&](const QString& code, bool verifier) {
        appels << QStringLiteral("immo %1 %2").arg(code).arg(verifier);
    };
    c.OuvrirDossierGuideRev = [&](const QString& code, bool verifier) {
        appels << QStringLiteral("ori %1 %2").arg(code).arg(verifier);
    };
    c.FermerDossierImmo = [&] { appels << QStringLiteral("fermer immo"); };
    c.FermerDossierGuideRev = [&] { appels << QStringLiteral("fermer ori"); };
    OuvrirDossierGeneral(QStringLiteral("0001"), aCompta | aImmo | aORI, false, false, true, true);
    EXPECT_TRUE(DataModuleBDDCompta().DatabaseD_COMPTA.Connected());
    FermerDossierGeneral(aCompta | aImmo | aORI);
    EXPECT_EQ(appels, (QStringList{QStringLiteral("immo 0001 1"), QStringLiteral("ori 0001 1"),
                                   QStringLiteral("fermer immo"), QStringLiteral("fermer ori")}));
    EXPECT_FALSE(DataModuleBDDCompta().DatabaseD_COMPTA.Connected());
}

// A dossier that no data module opens is forgotten again: an error when asked for, the end of
// the program in the client-access mode, nothing otherwise; no base is made for it.
TEST_F(OuvertureDossier, DossierQuiNeSOuvrePas) {
    ouvrirCabinetGenere();
    // Neither the dossier's base nor a model to make it from.
    const QString compta = fichier(RepCompta, QStringLiteral("0001"), QStringLiteral("D_COMPTA.MDB"));
    QFile::remove(compta);
    QFile::remove(cabinet.repBase + QStringLiteral("/D_COMPTA.MDB"));
    EXPECT_EQ(
        messageOuRien([] { OuvrirDossierGeneral(QStringLiteral("0001"), aCompta, false, false, true); }),
        QStringLiteral("Impossible d'ouvrir le dossier !"));
    EXPECT_FALSE(DossierOuvert());
    EXPECT_FALSE(QFileInfo::exists(compta));
    EXPECT_NO_THROW(OuvrirDossierGeneral(QStringLiteral("0001"), aCompta, false, false, false));
    EXPECT_FALSE(FinApplicationDemandee());
    DataModuleBDDCommun().ModeAccesClient = true;
    EXPECT_THROW(OuvrirDossierGeneral(QStringLiteral("0001"), aCompta, false, false, false), EAbort);
    EXPECT_TRUE(FinApplicationDemandee());
    // A dossier the commons do not know.
    DataModuleBDDCommun().ModeAccesClient = false;
    EXPECT_EQ(messageOuRien([] { OuvrirDossierGeneral(QStringLiteral("0099"), aCompta); }),
              QStringLiteral("Dossier \"10099\" non trouvé !"));
}

// Payroll goes through its data module's opening and closing; without that module the opening
// says so.
TEST_F(OuvertureDossier, DossierDePaie) {
    ouvrirCabinetGenere();
    EXPECT_EQ(messageOuRien([] { OuvrirDossierGeneral(QStringLiteral("0001"), aPaie); }),
              QStringLiteral("Le module de données \"Paie\" n'est pas disponible !"));
    QStringList appels;
    bool ouvre = false;
    CrochetsBasesDossier().OuvrirDossierPaie = [&](const QString& code, bool script, bool verifier) {
        appels << QStringLiteral("ouvrir %1 %2 %3").arg(code).arg(script).arg(verifier);
        return ouvre;
    };
    CrochetsBasesDossier().FermerDossierPaie = [&] { appels << QStringLiteral("fermer"); };
    AppliEnCours = aPaie;
    EXPECT_THROW(OuvrirDossierGeneral(QStringLiteral("0001"), aPaie, true, false, true, true), EGestion);
    EXPECT_EQ(appels, (QStringList{QStringLiteral("ouvrir 0001 1 1"), QStringLiteral("fermer")}));
    EXPECT_FALSE(DossierOuvert());
    appels.clear();
    ouvre = true;
    OuvrirDossierGeneral(QStringLiteral("0001"));
    EXPECT_EQ(CodeDossierCourant(), QStringLiteral("0001"));
    FermerDossierGeneral();
    EXPECT_EQ(appels, (QStringList{QStringLiteral("ouvrir 0001 0 0"), QStringLiteral("fermer")}));
    EXPECT_FALSE(DossierOuvert());
}

// Base files prepared from the Base folder's models before the secured opening: a protected
// dossier's new accounting base gets its password row and the Jet password; a payroll opening
// without vintage stops before anything is touched.
TEST_F(OuvertureDossier, PaieSansMillesimeRefuseeAvantToutFichier) {
    ouvrirCabinetGenere();
    creerModeles({"D_PAIE.MDB"});
    EXPECT_EQ(messageOuRien([&] {
                  OuvrirBaseDossier(QStringLiteral("1"), QStringLiteral("0001"), RepPaie,
                                    QStringLiteral("D_PAIE"), base, true);
              }),
              QStringLiteral("Millesime de \"Paie\" non indiqué ! Ouverture du dossier impossible !"));
    EXPECT_FALSE(QFileInfo::exists(RepPaie + QStringLiteral("/10001")));
    EXPECT_FALSE(base.Connected());
    EXPECT_FALSE(DossierOuvert());
    // With the vintage the payroll file of that year is made from the payroll model and opened.
    CrochetsBasesDossier().MillesimePaie = [] { return 2024; };
    EXPECT_TRUE(OuvrirBaseDossier(QStringLiteral("1"), QStringLiteral("0001"), RepPaie,
                                  QStringLiteral("D_PAIE"), base, false));
    EXPECT_TRUE(base.Connected());
    EXPECT_TRUE(
        QFileInfo(fichier(RepPaie, QStringLiteral("0001"), QStringLiteral("D_PAIE2024.MDB"))).isFile());
    EXPECT_EQ(CodeDossierCourant(), QStringLiteral("0001"));
    EXPECT_EQ(saisies, 0);
}

// The balance of a generated dossier is kept up by the accounting data module: an entry line's
// amounts reach the account's row, filed under the cycle of its longest root.
TEST_F(OuvertureDossier, BalanceDUnDossierGenere) {
    ouvrirCabinetGenere();
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    m.OuvrirCommun(false);
    OuvrirDossierGeneral(QStringLiteral("0001"), aCompta);
    ASSERT_TRUE(DossierOuvert()) << journal().toStdString();
    m.MAJBalance(QStringLiteral("60600000"), Monnaie::depuisDixMilliemes(1000000), Monnaie(),
                 DateEnJour(QDate(2025, 6, 15)), false, false, true, true);
    m.MAJBalance(QStringLiteral("41100000"), Monnaie(), Monnaie::depuisDixMilliemes(250000),
                 DateEnJour(QDate(2025, 6, 15)), false, false, true, true);
    auto q =
        CreerObjetRequete(QStringLiteral("DB_D_COMPTA"),
                          QStringLiteral("SELECT CPT_CODE, CYC_CODE, BAL_DEB_N, BAL_CRE_N FROM BALANCE "
                                         "WHERE CPT_CODE IN ('60600000', '41100000') ORDER BY CPT_CODE"));
    QStringList lignes;
    for (q->First(); !q->Eof(); q->Next())
        lignes << QStringLiteral("%1 %2 %3 %4")
                      .arg(q->FieldByName(QStringLiteral("CPT_CODE"))->AsString(),
                           q->FieldByName(QStringLiteral("CYC_CODE"))->AsString())
                      .arg(q->FieldByName(QStringLiteral("BAL_DEB_N"))->AsFloat())
                      .arg(q->FieldByName(QStringLiteral("BAL_CRE_N"))->AsFloat());
    EXPECT_EQ(lignes, (QStringList{QStringLiteral("41100000 D 0 25"), QStringLiteral("60600000 G 100 0")}))
        << journal().toStdString();
    FermerDossierGeneral(aCompta);
}

// A protected dossier opens in the accounting data module only with its password, and only when
// its base belongs to it.
TEST_F(OuvertureDossier, DossierProtegeOuvertParLeModuleComptable) {
    generateur::TOptionsCabinet options;
    options.motsDePasseDossiers = {{QStringLiteral("0003"), QStringLiteral("secret")}};
    ouvrirCabinetGenere(options);
    const QString chemin = fichier(RepCompta, QStringLiteral("0003"), QStringLiteral("D_COMPTA.MDB"));
    TDataModuleBDDCompta& compta = DataModuleBDDCompta();
    struct Cas {
        const char* nom;
        const char* donne; // what the password box answers
        const char* lieeA; // the dossier the base is tied to
        bool ouvert;
        const char* message; // warning shown, if any
    } cas[] = {
        {"mauvais mot de passe", "faux", "0003", false, ""},
        {"base d'un autre dossier", "secret", "0004", false,
         "Erreur \"Sécurité Dossier\" : la base de données ne correspond pas au dossier d'ouverture en cours "
         "! \r\n"
         "Le dossier va être fermé !"},
        {"bon mot de passe", "secret", "0003", true, ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        OublierMotsDePasseDossiers();
        TJetStore(chemin, MotDePasseBaseJetDossier())
            .executer(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_CABDOS = '%1'")
                          .arg(CrypterMotDePasse(QStringLiteral("1") + QString::fromUtf8(c.lieeA),
                                                 CleMotDePasse())));
        saisies = 0;
        DefinirSaisieMotDePasse([&](const QString&, const QString&, QString& motDePasse) {
            ++saisies;
            motDePasse = QString::fromUtf8(c.donne);
            return true;
        });
        TInterceptionMessages boites(mrOk);
        const QString erreur =
            messageOuRien([] { OuvrirDossierGeneral(QStringLiteral("0003"), aCompta, false, false, true); });
        EXPECT_EQ(DossierOuvert(), c.ouvert) << journal().toStdString();
        EXPECT_EQ(compta.DatabaseD_COMPTA.Connected(), c.ouvert);
        EXPECT_EQ(erreur,
                  c.ouvert ? QStringLiteral("(rien)") : QStringLiteral("Impossible d'ouvrir le dossier !"));
        EXPECT_EQ(saisies, c.donne == std::string_view("faux") ? 3 : 1);
        if (*c.message) {
            EXPECT_TRUE(boites.Textes().contains(QString::fromUtf8(c.message)))
                << boites.Textes().join(u'|').toStdString();
        }
        if (DossierOuvert())
            FermerDossierGeneral(aCompta);
    }
}

TEST_F(OuvertureDossier, NouvelleBaseDUnDossierProtege) {
    generateur::TOptionsCabinet options;
    options.motsDePasseDossiers = {{QStringLiteral("0003"), QStringLiteral("SECRET")}};
    ouvrirCabinetGenere(options);
    creerModeles({"D_COMPTA.MDB", "D_IMMO.MDB"});
    TJetStore(cabinet.repBase + QStringLiteral("/D_COMPTA.MDB"))
        .executer(
            QStringLiteral("INSERT INTO PARAMETRE_COMPTA (PAR_CODE, PAR_REV_DATE) VALUES (1, #2024-12-31#)"));
    const QString dosMdp = MotDePasseDossier(QStringLiteral("1"), QStringLiteral("0003"));
    QDir(RepCompta + QStringLiteral("/10003")).removeRecursively();
    const QString chemin = fichier(RepCompta, QStringLiteral("0003"), QStringLiteral("D_COMPTA.MDB"));
    ASSERT_TRUE(OuvrirBaseDossier(QStringLiteral("1"), QStringLiteral("0003"), RepCompta,
                                  QStringLiteral("D_COMPTA.MDB"), base, true))
        << journal().toStdString();
    EXPECT_TRUE(base.Connected());
    EXPECT_EQ(saisies, 1);
    // The new base holds the dossier's password and opens only with the dossier bases' Jet password.
    EXPECT_EQ(TJetStore(chemin, MotDePasseBaseJetDossier())
                  .requete(QStringLiteral("SELECT PAR_MDP FROM PARAMETRE_COMPTA"))
                  .lignes,
              (QList<QVariantList>{{dosMdp}}));
    EXPECT_THROW(TJetStore{chemin}, std::exception);
    // The base passes its dossier's checks, also once the commons keep the password as a hash.
    TZuvTable parametres;
    parametres.SetDatabaseName(QStringLiteral("DB_DOSSIER_TEST"));
    parametres.SetTableName(QStringLiteral("PARAMETRE_COMPTA"));
    parametres.Open();
    LierBaseAuDossier(parametres, QStringLiteral("0003"));
    TInterceptionMessages messages(mrOk);
    EXPECT_TRUE(VerifierLiaisonBaseDossier(parametres, QStringLiteral("0003")));
    EXPECT_TRUE(VerifierMDPDossierBDD(parametres, QStringLiteral("0003")));
    EXPECT_TRUE(messages.Textes().isEmpty());
    parametres.Close();
    // The password given once is not asked again.
    EXPECT_TRUE(OuvrirBaseDossier(QStringLiteral("1"), QStringLiteral("0003"), RepCompta,
                                  QStringLiteral("D_COMPTA.MDB"), base, true));
    EXPECT_EQ(saisies, 1);
    // Fixed assets and review bases: copies only.
    CompleterBasesDossier(QStringLiteral("1"), QStringLiteral("0003"));
    EXPECT_NO_THROW(TJetStore{fichier(RepCompta, QStringLiteral("0003"), QStringLiteral("D_IMMO.MDB"))});
    EXPECT_FALSE(QFileInfo::exists(
        fichier(RepCompta, QStringLiteral("0003"), QStringLiteral("D_REVISION.MDB")))); // no model
}

TEST_F(OuvertureDossier, BaseSansModeleNiMotDePasse) {
    ouvrirCabinetGenere();
    creerModeles({"D_COMPTA.MDB"});
    QDir(RepCompta + QStringLiteral("/10002")).removeRecursively();
    const QString revision = fichier(RepCompta, QStringLiteral("0002"), QStringLiteral("D_REVISION.MDB"));
    EXPECT_EQ(messageOuRien([&] {
                  OuvrirBaseDossier(QStringLiteral("1"), QStringLiteral("0002"), RepCompta,
                                    QStringLiteral("D_REVISION.MDB"), base, false);
              }),
              QStringLiteral("Fichier \"%1\" absent !").arg(revision));
    EXPECT_TRUE(QFileInfo(RepCompta + QStringLiteral("/10002")).isDir());
    EXPECT_FALSE(QFileInfo::exists(revision));
    EXPECT_TRUE(OuvrirBaseDossier(QStringLiteral("1"), QStringLiteral("0002"), RepCompta,
                                  QStringLiteral("D_COMPTA.MDB"), base, false));
    EXPECT_EQ(saisies, 0);
    EXPECT_TRUE(TJetStore(fichier(RepCompta, QStringLiteral("0002"), QStringLiteral("D_COMPTA.MDB")))
                    .requete(QStringLiteral("SELECT * FROM PARAMETRE_COMPTA"))
                    .lignes.isEmpty());
}

// ---- The dossiers server

class DossiersSurServeur : public FixtureDossiers {
protected:
    void SetUp() override {
        EXIGER_SERVEUR_MARIADB();
        FixtureDossiers::SetUp();
        const test::ServeurMariaDB s = serveurCommunsEtDossiers();
        code = QStringLiteral("E%1").arg(QCoreApplication::applicationPid());
        admin.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), AdrSrvDossiers, s.motDePasse,
                          QStringLiteral("mysql.MDB"), QString(), s.utilisateur);
        admin.Executer(QStringLiteral("DROP DATABASE IF EXISTS compta_") + code);
    }
    void TearDown() override {
        if (!test::serveurMariaDB().disponible())
            return;
        admin.Executer(QStringLiteral("DROP DATABASE IF EXISTS compta_") + code);
        admin.Executer(QStringLiteral("DROP DATABASE IF EXISTS prod_commun_") + code.toLower());
        FixtureDossiers::TearDown();
    }
    QString code;
    TZuvDataBase admin;
};

// A dossier stays on its Jet files until its schema exists on the server; then its accounting
// bases (only those) are on the server and open with the MySQL engine. A dossier with nothing left
// on files is on the server.
TEST_F(DossiersSurServeur, MoteurSelonLeSchemaDuDossier) {
    const QString nom = NomRepertoireDossier(QStringLiteral("1"), code);
    const QString immo = RepCompta + u'/' + nom + QStringLiteral("/D_IMMO.MDB");
    ASSERT_TRUE(CommunsSurServeurSQL());
    EXPECT_FALSE(DossierSurServeurSQL(code));
    EXPECT_EQ(TypeMoteurDossier(code, aCompta), ClasseMoteur(TGenreMoteur::MySQL)); // nothing anywhere yet
    EXPECT_EQ(EmplacementBase(immo).Classe, ClasseMoteur(TGenreMoteur::MySQL));
    QDir().mkpath(RepCompta + u'/' + nom);
    TJetStore::creer(RepCompta + u'/' + nom + QStringLiteral("/D_COMPTA.MDB"));
    EXPECT_TRUE(BaseExiste(QStringLiteral("D_COMPTA"), QStringLiteral("1"), code));
    EXPECT_EQ(TypeMoteurDossier(code, aCompta), ClasseMoteur(TGenreMoteur::Jet));
    // The accounting bases follow D_COMPTA.MDB, the file of the dossier's reference base.
    EXPECT_EQ(EmplacementBase(immo).Classe, ClasseMoteur(TGenreMoteur::Jet));
    EXPECT_FALSE(EmplacementBase(immo).SurServeur());

    admin.Executer(QStringLiteral("CREATE DATABASE compta_") + code);
    EXPECT_TRUE(DossierSurServeurSQL(code));
    EXPECT_FALSE(DossierSurServeurSQL(QStringLiteral("E0")));
    const struct {
        const char* base;
        bool serveur;
    } cas[] = {{"D_COMPTA", true},   {"d_immo.mdb", true},  {"D_REVISION.MDB", true},
               {"D_DSN.MDB", false}, {"D_PAIE2024", false}, {"C_COMMUN.MDB", false}};
    for (const auto& c : cas)
        EXPECT_EQ(BaseDossierSurServeur(QString::fromLatin1(c.base), code), c.serveur) << c.base;
    EXPECT_EQ(TypeMoteurDossier(code, aCompta), ClasseMoteur(TGenreMoteur::MySQL));
    const TEmplacementBase surServeur = EmplacementBase(immo);
    EXPECT_EQ(surServeur.Classe, ClasseMoteur(TGenreMoteur::MySQL));
    EXPECT_EQ(surServeur.Serveur, AdrSrvDossiers.trimmed());
    EXPECT_EQ(surServeur.CodeDossier, code);
    // Payroll bases stay files while a vintage is one, whatever the accounting schema.
    const QString paie = RepPaie + u'/' + nom;
    QDir().mkpath(paie);
    TJetStore::creer(paie + QStringLiteral("/D_PAIE2024.MDB"));
    EXPECT_EQ(EmplacementBase(paie + QStringLiteral("/D_DSN.MDB")).Classe, ClasseMoteur(TGenreMoteur::Jet));
    EXPECT_EQ(TypeMoteurDossier(code, aPaie), ClasseMoteur(TGenreMoteur::Jet));
}

// The dossier's password written straight into its schema: the column added where missing, the
// value stored as given (quotes and backslashes included), over any former one.
TEST_F(DossiersSurServeur, MotDePasseTransfereDansLeSchemaDuDossier) {
    const QString schema = QStringLiteral("compta_") + code.toLower();
    auto lire = [&](const QString& table) {
        QStringList valeurs;
        admin.Executer(QStringLiteral("SELECT PAR_MDP FROM %1.%2").arg(schema, table), valeurs);
        return valeurs;
    };
    const QString valeur = QStringLiteral("#4A'\"\\x");
    // The dossier's schema as the firm's are made, then changed into an older one: without PAR_MDP
    // (made before the dossier password), or with the parameters under their former name PARAMETRE.
    const std::pair<const char*, QString> formes[] = {
        {"ALTER TABLE %1.PARAMETRE_COMPTA DROP COLUMN PAR_MDP", QStringLiteral("PARAMETRE_COMPTA")},
        {"RENAME TABLE %1.PARAMETRE_COMPTA TO %1.PARAMETRE", QStringLiteral("PARAMETRE")}};
    for (const auto& [forme, table] : formes) {
        test::creerSchemaMySQL(*admin.Moteur(), schema,
                               generateur::FamilleBase(QStringLiteral("D_COMPTA")).tables);
        admin.Executer(QString::fromLatin1(forme).arg(schema));
        admin.Executer(QStringLiteral("INSERT INTO %1.%2 (PAR_CODE) VALUES (1)").arg(schema, table));
        TransfererMDPDossierDansBaseMariaDB(code, QStringLiteral("ancien"));
        TransfererMDPDossierDansBaseMariaDB(code, valeur);
        EXPECT_EQ(lire(table), QStringList{valeur}) << table.toStdString();
    }
    admin.Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema);
}

// A dossier whose accounting schema is on the dossiers server, the commons being a MySQL base too:
// a dossier without folder gets its schema made by the central client and is marked as migrated,
// then it opens on the MySQL engine; a dossiers server that is not MariaDB ends the program; a
// migrated dossier whose schema is gone gets it made again only when the opening asks for it.
TEST_F(DossiersSurServeur, DossierOuvertSurLeServeur) {
    generateur::TOptionsCabinet options;
    options.racine = dossier.fichier(QStringLiteral("cabinet"));
    options.nbDossiers = 1;
    cabinet = generateur::GenererCabinet(options);
    RepCommun = cabinet.repCommun;
    RepCompta = cabinet.repCompta;
    ModifierParametre(QStringLiteral("/REPBASE="), cabinet.repBase, QStringLiteral("="));
    // The commons' schema of this test, in place of the firm's one.
    const QString communs = QStringLiteral("prod_commun_") + code.toLower();
    DefinirNomSchemaBase([communs](TZuvDAL& m, const QString& nom, const QString& cab, const QString& dos) {
        const QString schema = NomSchemaBase(m, nom, cab, dos);
        return schema == u"prod_commun" ? communs : schema;
    });
    TZuvDAL& a = *admin.Moteur();
    test::creerSchemaMySQL(a, communs, generateur::FamilleBase(QStringLiteral("C_COMMUN")).tables);
    AccesMoteur::Executer(
        a, QStringLiteral(
               "INSERT INTO %1.DOSSIER (CAB_CODE, DOS_CODE, DOS_RS, DOS_DEB_EX0, DOS_FIN_EX0, DOS_MON_EX0, "
               "DOS_IMP, DOS_APPLI, PR_CODE, DOS_MIGRE, BQE_CODE) VALUES ('1', '%2', 'Sur le serveur', "
               "'2024-01-01', '2024-12-31', 'E', 'N', 'C', 'PCG', 0, 0)")
               .arg(communs, code));
    const QString schema = QStringLiteral("compta_") + code;
    test::creerSchemaMySQL(a, schema, generateur::FamilleBase(QStringLiteral("D_COMPTA")).tables);
    for (const QString& sql :
         {QStringLiteral("INSERT INTO %1.VERSION VALUES (100)"),
          QStringLiteral("INSERT INTO %1.PARAMETRE_COMPTA (PAR_CODE, PAR_REV_DATE) VALUES (1, '2024-12-31')"),
          QStringLiteral("INSERT INTO %1.JOURNAL (JNL_CODE, JNL_LIB) VALUES ('AC', 'Achats')"),
          QStringLiteral("INSERT INTO %1.JOURNAL (JNL_CODE, JNL_LIB) VALUES ('VT', 'Ventes')")})
        AccesMoteur::Executer(a, sql.arg(schema));

    TDataModuleBDDCommun& m = DataModuleBDDCommun();
    InitBDD(&m.DatabaseC_COMMUN, RepCommun + QStringLiteral("/C_COMMUN.MDB"), false);
    ASSERT_TRUE(EstBaseSQL(m.DatabaseC_COMMUN));
    ContexteGestion().EnregCabinet.CAB_CODE = QStringLiteral("1");
    auto yav = std::make_shared<test::DoubleYavClient>();
    test::InstallationYavClient installation(yav);

    OuvrirDossierGeneral(code, aCompta);
    const auto creations = yav->Appels(QStringLiteral("Connexion.creeBDD"));
    ASSERT_EQ(creations.size(), 1u);
    EXPECT_EQ(creations.front().Arguments.value(0), schema);
    EXPECT_EQ(creations.front().Arguments.value(1), cabinet.repBase + QStringLiteral("/compta.ini"));
    QStringList migre;
    AccesMoteur::Executer(a, QStringLiteral("SELECT DOS_MIGRE FROM %1.DOSSIER").arg(communs), migre);
    EXPECT_EQ(migre, QStringList{QStringLiteral("1")});

    TDataModuleBDDCompta& compta = DataModuleBDDCompta();
    ASSERT_TRUE(DossierOuvert()) << journal().toStdString();
    ASSERT_TRUE(compta.DatabaseD_COMPTA.Connected()) << journal().toStdString();
    QString schemaCompta;
    ASSERT_TRUE(AccesMoteur::SchemaMySQL(compta.DatabaseD_COMPTA.Moteur(), schemaCompta));
    EXPECT_EQ(schemaCompta, schema);
    EXPECT_TRUE(DossierSurServeurSQL(QString()));
    EXPECT_EQ(compta.TableJOURNAL()->RecordCount(), 2);
    FermerDossierGeneral(aCompta);
    EXPECT_FALSE(compta.DatabaseD_COMPTA.Connected());
    EXPECT_FALSE(DossierOuvert());

    // The folder now exists: no second creation. A server that is not MariaDB ends the program.
    QDir().mkpath(RepCompta + u'/' + NomRepertoireDossier(QStringLiteral("1"), code));
    yav->MariaDb = false;
    TInterceptionMessages messages(mrOk);
    EXPECT_THROW(OuvrirDossierGeneral(code, aCompta), EAbort);
    EXPECT_EQ(
        messages.Textes(),
        QStringList{QStringLiteral(
            "Le système de gestion de base de données du serveur des dossiers doit être en MariaDB !")});
    EXPECT_TRUE(FinApplicationDemandee());
    EXPECT_EQ(yav->NombreAppels(QStringLiteral("Connexion.creeBDD")), 1);
    FermerDossierGeneral(aCompta);

    // A dossier marked as migrated whose schema is missing gets it again only when asked.
    AccesMoteur::Executer(a, QStringLiteral("DROP DATABASE ") + schema);
    OuvrirDossierGeneral(code, aCompta, false, false, false);
    EXPECT_EQ(yav->NombreAppels(QStringLiteral("Connexion.creeBDD")), 1);
    EXPECT_FALSE(DossierOuvert()); // nor on the server, nor in its folder
    OuvrirDossierGeneral(code, aCompta, false, false, false, false, true);
    EXPECT_EQ(yav->NombreAppels(QStringLiteral("Connexion.creeBDD")), 2);
}

} // namespace
