// A step working on the engine's own component when the base is upgraded on the private MariaDB
// server: no DAO database, the structure routines do nothing, the data routines go to the server.
#include "data/U_AccesMoteur.h"
#include "data/U_ZuvDataSet.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/miseajour/U_ExecuterDB.h"
#include "environment/miseajour/U_MAJBase.h"
#include "foundation/noyau/U_Executer.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Serveur.h"
#include "upgrade/U_CatalogueEtapes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace {

struct Releve {
    bool executee = false, avecDB = true, tableStructure = false, tableAbsente = true, compacte = false;
    int indexTable = 0, indexRelation = 0;
    QString nomBase;
};
Releve& releve() {
    static Releve r;
    return r;
}

class TEtapeSurServeur : public TExecuterDB {
public:
    void Executer() override {
        Releve& r = releve();
        r.executee = true;
        r.avecDB = DB != nullptr;
        r.nomBase = DataBaseMAJ_SQL ? DataBaseMAJ_SQL->DatabaseName() : QString();
        r.tableStructure = TableExiste(QStringLiteral("cabinet"));
        r.tableAbsente = TableExiste(QStringLiteral("ABSENTE"));
        r.indexTable = IndexTable(QStringLiteral("CABINET"));
        r.indexRelation = IndexRelation(QStringLiteral("R"));
        AjouterChamp(QStringLiteral("CABINET"), QStringLiteral("NOUVEAU"), 5, PasDeValeurParDefaut, true, false);
        RenommerChamp(QStringLiteral("CABINET"), QStringLiteral("CAB_NOM"), QStringLiteral("CAB_NOM_2"));
        AjouterIndex(QStringLiteral("CABINET"), QStringLiteral("IX"), QStringLiteral("CAB_NOM"), false);
        SupprimerIndex(QStringLiteral("CABINET"), QStringLiteral("PRIMARY"));
        SupprimerRelations(QStringLiteral("CABINET"), QStringLiteral("CONTROLESECU"));
        r.compacte = Compacter();
        ControleSecu();
        RemplacerNull(QStringLiteral("CABINET"), QStringLiteral("CAB_CODE"), QStringLiteral("CAB_NOM"));
    }
};

struct DataSetLecture : TZuvDataSet {
    QString NomTable(bool) const override { return QString(); }
};

QString schema() { return QStringLiteral("test_etapes_%1").arg(QCoreApplication::applicationPid()); }

class EtapeSurServeur : public ::testing::Test {
protected:
    void SetUp() override {
        EXIGER_SERVEUR_MARIADB();
        EnregistrerMoteurMySQL();
        EnregistrerEtapesMiseAJour();
        EnregistrerClasseExecuter<TEtapeSurServeur>(QStringLiteral("TEtapeSurServeur"));
        releve() = {};
        const test::ServeurMariaDB s = test::serveurMariaDB();
        serveur = QStringLiteral("%1:%2").arg(s.hote).arg(s.port);
        repBase = dossier.fichier(QStringLiteral("Base"));
        QDir().mkpath(repBase);
        ModifierParametre(QStringLiteral("/REPBASE="), repBase, QStringLiteral("="));
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("serveur.rpt"), true));
        repDossier = dossier.fichier(QStringLiteral("AB 0001"));
        QDir().mkpath(repDossier);
        QFile(repBase + QStringLiteral("/donnees.ver")).open(QIODevice::WriteOnly);
        QFile st(repBase + QStringLiteral("/DB_D_COMPTA.STRUCT"));
        ASSERT_TRUE(st.open(QIODevice::WriteOnly));
        st.write("#STRUCTURE VERSION: 1\r\nCABINET;CAB_CODE;VARCHAR;10;N;O;\r\nCABINET;CAB_NOM;VARCHAR;50;O;N;\r\n"
                 "CONTROLESECU;SOMME;VARCHAR;20;O;N;\r\n#INDEX\r\nCABINET;PrimaryKey;P;CAB_CODE;A\r\n"
                 "#TABLES\r\nCABINET\r\nCONTROLESECU\r\n");
        st.close();
        QFile sc(repBase + QStringLiteral("/DB_D_COMPTA.ver"));
        ASSERT_TRUE(sc.open(QIODevice::WriteOnly));
        sc.write("D_COMPTA=311\r\n#311\r\nEXE=TEtapeSurServeur\r\n");
        sc.close();
        DefinirOuvertureBaseMiseAJour([this](TZuvDataBase& b, const QString& srv, const QString&, const QString&,
                                             const QString&, const QString&) {
            const test::ServeurMariaDB s = test::serveurMariaDB();
            b.SetRepertoireStructure(repBase);
            b.SetNomFichierStruct(QStringLiteral("DB_D_COMPTA"));
            b.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), srv, s.motDePasse, schema() + QStringLiteral(".MDB"), QString(),
                          s.utilisateur);
            b.Open();
        });
        base.Name = QStringLiteral("DB_TEST");
        base.SetDatabaseName(QStringLiteral("DB_TEST"));
        base.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), serveur, s.motDePasse, schema() + QStringLiteral(".MDB"),
                         QString(), s.utilisateur);
        TZuvDAL& m = *base.Moteur();
        AccesMoteur::Executer(m, QStringLiteral("DROP DATABASE IF EXISTS ") + schema());
        AccesMoteur::Executer(m, QStringLiteral("CREATE DATABASE ") + schema());
        const QString S = schema() + u'.';
        for (const QString& sql :
             {QStringLiteral("CREATE TABLE %1VERSION_COMPTA (VER_NUM INT)"),
              QStringLiteral("INSERT INTO %1VERSION_COMPTA (VER_NUM) VALUES (310)"),
              QStringLiteral("CREATE TABLE %1CABINET (CAB_CODE VARCHAR(10) PRIMARY KEY, CAB_NOM VARCHAR(50))"),
              QStringLiteral("INSERT INTO %1CABINET (CAB_CODE, CAB_NOM) VALUES ('C1', NULL), ('C2', 'nommé'), ('C3', NULL)"),
              QStringLiteral("CREATE TABLE %1CONTROLESECU (SOMME VARCHAR(20))"),
              QStringLiteral("INSERT INTO %1CONTROLESECU (SOMME) VALUES ('a'), ('b')")})
            AccesMoteur::Executer(m, sql.arg(S));
        base.Open();
        adrDonnees = AdrSrvDonnees;
        adrDossiers = AdrSrvDossiers;
    }
    void TearDown() override {
        DefinirOuvertureBaseMiseAJour({});
        FermerFichierErreurs();
        if (!base.Moteur() || !test::serveurMariaDB().disponible())
            return;
        AdrSrvDonnees = adrDonnees;
        AdrSrvDossiers = adrDossiers;
        base.Close();
        base.Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema());
    }
    QStringList colonne(const QString& sql) {
        DataSetLecture ds;
        ds.SetDataBase(&base);
        AccesMoteur::ExecuterSQL(*base.Moteur(), &ds, sql, true, false, false, false);
        QStringList r;
        for (ds.First(); !ds.Eof(); ds.Next())
            r.append(ds.Fields(0)->AsString());
        return r;
    }

    test::DossierTemporaire dossier;
    QString serveur, repBase, repDossier, adrDonnees, adrDossiers;
    TZuvDataBase base;
};

} // namespace

TEST_F(EtapeSurServeur, ComposantDuMoteurEtRoutinesDeDonnees) {
    TMiseAJourBase maj;
    maj.SetBase(QStringLiteral("D_COMPTA"));
    maj.RepBase = repDossier;
    maj.Donnees = repBase + QStringLiteral("/donnees.ver");
    maj.ServeurSQLDossiers = serveur;
    maj.ServeurSQLCommuns = serveur;
    maj.CurrVer = 310;
    TInterceptionMessages messages;
    EXPECT_EQ(maj.Executer(), TResultatMiseAJour::Effectuee);
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();

    const Releve& r = releve();
    ASSERT_TRUE(r.executee) << test::lireFichier(NomFichierErreurs()).toStdString();
    EXPECT_FALSE(r.avecDB);
    EXPECT_EQ(r.nomBase, QStringLiteral("DB_MAJ_BASE_SQL"));
    EXPECT_TRUE(r.tableStructure);
    EXPECT_FALSE(r.tableAbsente);
    EXPECT_EQ(r.indexTable, -1);
    EXPECT_EQ(r.indexRelation, -1);
    EXPECT_TRUE(r.compacte);
    // The structure is as it was; the data routines reached the server.
    EXPECT_EQ(colonne(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '") + schema() +
                      QStringLiteral("' AND TABLE_NAME = 'CABINET' ORDER BY ORDINAL_POSITION")),
              QStringList({QStringLiteral("CAB_CODE"), QStringLiteral("CAB_NOM")}));
    EXPECT_EQ(colonne(QStringLiteral("SELECT SOMME FROM CONTROLESECU")), QStringList{QStringLiteral("123456789")});
    EXPECT_EQ(colonne(QStringLiteral("SELECT CAB_NOM FROM CABINET ORDER BY CAB_CODE")),
              QStringList({QStringLiteral("C1"), QStringLiteral("nommé"), QStringLiteral("C3")}));
    EXPECT_EQ(colonne(QStringLiteral("SELECT VER_NUM FROM VERSION_COMPTA")), QStringList{QStringLiteral("311")});
}
