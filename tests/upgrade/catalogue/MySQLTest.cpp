// A step working on the engine's own component when the firm's commons are upgraded on the private
// MariaDB server: no DAO database, the structure routines do nothing, the data routines go to the
// server.
#include "data/U_AccesMoteur.h"
#include "data/U_ZuvDataSet.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/miseajour/U_ExecuterDB.h"
#include "environment/miseajour/U_MAJBase.h"
#include "foundation/noyau/U_Executer.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "generateur/BasesServeur.h"
#include "tests/environment/support/FichiersEtBases.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/Dossiers.h"
#include "tests/support/FixtureMiseAJourServeur.h"
#include "tests/support/Serveur.h"
#include "upgrade/U_CatalogueEtapes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace {

// What the step saw, kept outside it because the engine creates the step by class name and the
// test never holds the object. Each flag starts at the opposite of the value the test expects, and
// the indexes at 0 where -1 is expected, so a field the step never wrote fails its check.
struct Releve {
    bool executee = false, avecDB = true, tableStructure = false, tableAbsente = true, compacte = false;
    int indexTable = 0, indexRelation = 0;
    QString nomBase;
};
// The one record shared by the step, which writes it, and the test, which reads it. It lives as
// long as the process, so SetUp has to reset it.
Releve& releve() {
    static Releve r;
    return r;
}

// Calls the inherited routines in turn and asserts nothing itself: the answers go to the record,
// and the effects are read back from the server by the test.
class TEtapeSurServeur : public TExecuterDB {
public:
    void Executer() override {
        Releve& r = releve();
        r.executee = true;
        r.avecDB = DB != nullptr;
        r.nomBase = DataBaseMAJ_SQL ? DataBaseMAJ_SQL->DatabaseName() : QString();
        // Asked in lower case although the table is CABINET: the lookup has to succeed whatever
        // the case.
        r.tableStructure = TableExiste(QStringLiteral("cabinet"));
        r.tableAbsente = TableExiste(QStringLiteral("ABSENTE"));
        r.indexTable = IndexTable(QStringLiteral("CABINET"));
        r.indexRelation = IndexRelation(QStringLiteral("R"));
        AjouterChamp(QStringLiteral("CABINET"), QStringLiteral("NOUVEAU"), 5, PasDeValeurParDefaut, true,
                     false);
        RenommerChamp(QStringLiteral("CABINET"), QStringLiteral("CAB_RS"), QStringLiteral("CAB_RS_2"));
        AjouterIndex(QStringLiteral("CABINET"), QStringLiteral("IX"), QStringLiteral("CAB_RS"), false);
        SupprimerIndex(QStringLiteral("CABINET"), QStringLiteral("PRIMARY"));
        SupprimerRelations(QStringLiteral("CABINET"), QStringLiteral("CONTROLESECU"));
        r.compacte = Compacter();
        // The two rows seeded in CONTROLESECU, 'a' and 'b', give way to the single row
        // '123456789'.
        ControleSecu();
        // A null CAB_RS takes the row's CAB_CODE: C1 and C3 receive their own code, while C2 keeps
        // 'nommé'.
        RemplacerNull(QStringLiteral("CABINET"), QStringLiteral("CAB_CODE"), QStringLiteral("CAB_RS"));
    }
};

// The process id keeps runs sharing one server apart, and stays the same within a run, so the
// copy, the opening and the queries all name the same schema.
QString schema() {
    return QStringLiteral("test_etapes_%1").arg(QCoreApplication::applicationPid());
}

class EtapeSurServeur : public test::FixtureMiseAJourServeur {
protected:
    EtapeSurServeur() : FixtureMiseAJourServeur(schema(), QStringLiteral("serveur.rpt")) {}
    void SetUp() override {
        // A skip or fatal failure in the parent's SetUp only returns from that function, hence the
        // test below before anything touches the server.
        FixtureMiseAJourServeur::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        EnregistrerMoteurMySQL();
        EnregistrerEtapesMiseAJour();
        EnregistrerClasseExecuter<TEtapeSurServeur>(QStringLiteral("TEtapeSurServeur"));
        releve() = {};
        const test::ServeurMariaDB s = test::serveurMariaDB();
        repCommun = dossier.fichier(QStringLiteral("Commun"));
        QDir().mkpath(repCommun);
        // Opening for writing is enough to create the empty file; the temporary QFile closes it at
        // once.
        QFile(repBase + QStringLiteral("/donnees.ver")).open(QIODevice::WriteOnly);
        // The firm's commons on the server, made from the generator's description (whose structure
        // file the engine's component reads), at version 310.
        const QString modele = dossier.fichier(QStringLiteral("Modele/C_COMMUN.MDB"));
        test::creerBaseFamille(QStringLiteral("C_COMMUN"), modele, repBase);
        // Needs the model base written just above, which is its source.
        generateur::CopierBasesSurServeur(
            generateur::TConnexionMariaDB{s.socket, s.hote, s.utilisateur, s.motDePasse, s.port},
            {{QStringLiteral("C_COMMUN"), modele, QString()}}, schema());
        QFile sc(repBase + QStringLiteral("/DB_C_COMMUN.ver"));
        ASSERT_TRUE(sc.open(QIODevice::WriteOnly));
        // One block, 311, just above the seeded version 310, so the engine runs it and then writes
        // 311.
        sc.write("C_COMMUN=311\r\n#311\r\nEXE=TEtapeSurServeur\r\n");
        sc.close();
        // Replaces how the engine opens its component. The lambda keeps this and reads repBase
        // when called, so it is only valid while the fixture lives.
        DefinirOuvertureBaseMiseAJour([this](TZuvDataBase& b, const TEmplacementBase& e, const QString&) {
            const QString& srv = e.Serveur;
            const test::ServeurMariaDB s = test::serveurMariaDB();
            b.SetRepertoireStructure(repBase);
            b.SetNomFichierStruct(QStringLiteral("DB_C_COMMUN"));
            b.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), srv, s.motDePasse,
                          schema() + QStringLiteral(".MDB"), QString(), s.utilisateur);
            b.Open();
        });
        // The statements run before ouvrirBase, so each table carries its schema as a prefix.
        // VERSION_COMMUN is emptied first to leave exactly one row, 310.
        TZuvDAL& m = creerBase();
        const QString S = schema() + u'.';
        for (const QString& sql : {QStringLiteral("DELETE FROM %1VERSION_COMMUN"),
                                   QStringLiteral("INSERT INTO %1VERSION_COMMUN (VER_NUM) VALUES (310)"),
                                   QStringLiteral("INSERT INTO %1CABINET (CAB_CODE, CAB_RS) VALUES ('C1', "
                                                  "NULL), ('C2', 'nommé'), ('C3', NULL)"),
                                   QStringLiteral("INSERT INTO %1CONTROLESECU (SOMME) VALUES ('a'), ('b')")})
            AccesMoteur::Executer(m, sql.arg(S));
        ouvrirBase();
    }
    // Reads through the fixture's own connection, not the engine's component, so it sees what
    // really reached the server.
    QStringList colonne(const QString& sql) { return test::colonne(base, sql); }

    QString repCommun;
};

} // namespace

TEST_F(EtapeSurServeur, ComposantDuMoteurEtRoutinesDeDonnees) {
    // Sorted by position, so an added, renamed or moved column makes the two lists differ.
    const QString colonnesCabinet =
        QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '") +
        schema() + QStringLiteral("' AND TABLE_NAME = 'CABINET' ORDER BY ORDINAL_POSITION");
    const QStringList structure = colonne(colonnesCabinet);
    // Without this, two empty lists would compare equal and prove nothing.
    ASSERT_TRUE(structure.contains(QStringLiteral("CAB_RS")));
    TMiseAJourBase maj;
    maj.Donnees = repBase + QStringLiteral("/donnees.ver");
    // Set before EmplacementBase is called: the opening hook takes its server from the location.
    AdrSrvDonnees = AdrSrvDossiers = serveur;
    maj.Emplacement = EmplacementBase(repCommun + QStringLiteral("/C_COMMUN.MDB"));
    maj.CurrVer = 310;
    TInterceptionMessages messages;
    EXPECT_EQ(maj.Executer(), TResultatMiseAJour::Effectuee);
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();

    const Releve& r = releve();
    // Stops here if the step never ran, since the checks below would only report the record's
    // initial values; the log is printed to tell why.
    ASSERT_TRUE(r.executee) << test::lireFichier(NomFichierErreurs()).toStdString();
    EXPECT_FALSE(r.avecDB);
    EXPECT_EQ(r.nomBase, QStringLiteral("DB_MAJ_BASE_SQL"));
    EXPECT_TRUE(r.tableStructure);
    EXPECT_FALSE(r.tableAbsente);
    EXPECT_EQ(r.indexTable, -1);
    EXPECT_EQ(r.indexRelation, -1);
    EXPECT_TRUE(r.compacte);
    // The structure is as it was; the data routines reached the server.
    EXPECT_EQ(colonne(colonnesCabinet), structure);
    EXPECT_EQ(colonne(QStringLiteral("SELECT SOMME FROM CONTROLESECU")),
              QStringList{QStringLiteral("123456789")});
    EXPECT_EQ(colonne(QStringLiteral("SELECT CAB_RS FROM CABINET ORDER BY CAB_CODE")),
              QStringList({QStringLiteral("C1"), QStringLiteral("nommé"), QStringLiteral("C3")}));
    EXPECT_EQ(colonne(QStringLiteral("SELECT VER_NUM FROM VERSION_COMMUN")),
              QStringList{QStringLiteral("311")});
}
