// Data utility routines on the Jet engine over a Jet-store file, and the grid copy.
#include "BaseJet.h"
#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "platform/DateJour.h"
#include "platform/dataset/TModeleDataSet.h"
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>

using test::BaseJet;

TEST_F(BaseJet, DetruireTableTemp) {
    ExecuterSQL(nom, QStringLiteral("CREATE TABLE TMP_ESSAI (X TEXT(5))"));
    EXPECT_TRUE(DetruireTableTemp(nom, QStringLiteral("TMP_ESSAI")));
    EXPECT_FALSE(TableExiste(nom, QStringLiteral("TMP_ESSAI")));
    // A temporary table that does not exist: the error is swallowed.
    EXPECT_FALSE(DetruireTableTemp(nom, QStringLiteral("TMP_ESSAI")));

    // Names refused before any statement: not temporary (the test counts letter case), or not a
    // plain name that could change the statement.
    for (const QString& table :
         {QStringLiteral("tmp_essai"), QStringLiteral("CLIENT"), QStringLiteral("TMP"),
          QStringLiteral("TMP_X; DROP TABLE CLIENT"), QStringLiteral("TMP_X, CLIENT")}) {
        try {
            DetruireTableTemp(nom, table);
            ADD_FAILURE() << table.toStdString();
        } catch (const EDetruireTableTemp& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Nom de table temporaire incorrect \"%1\" ! ").arg(table));
        }
    }
    EXPECT_TRUE(TableExiste(nom, QStringLiteral("CLIENT")));
}

TEST_F(BaseJet, NomTableParametre) {
    struct Cas {
        QStringList tables;
        QString attendu;
    };
    const Cas cas[] = {
        {{}, QStringLiteral("PARAMETRE")},
        {{QStringLiteral("PARAMETRE")}, QStringLiteral("PARAMETRE")},
        {{QStringLiteral("PARAMETRE_PAIE"), QStringLiteral("PARAMETRE")}, QStringLiteral("PARAMETRE_PAIE")},
        {{QStringLiteral("PARAMETRE_COMPTA"), QStringLiteral("PARAMETRE")},
         QStringLiteral("PARAMETRE_COMPTA")},
        {{QStringLiteral("PARAMETRE_PAIE"), QStringLiteral("PARAMETRE_COMPTA")},
         QStringLiteral("PARAMETRE_COMPTA")},
    };
    for (const Cas& c : cas) {
        // hors-description: only which of the parameter tables are there counts, not their columns.
        for (const QString& t : c.tables)
            ExecuterSQL(nom, QStringLiteral("CREATE TABLE %1 (X TEXT(5))").arg(t));
        EXPECT_EQ(NomTableParametre(nom), c.attendu) << c.tables.join(u',').toStdString();
        for (const QString& t : c.tables)
            ExecuterSQL(nom, QStringLiteral("DROP TABLE %1").arg(t));
    }
    // A base that cannot be asked is an error, never "PARAMETRE".
    EXPECT_ANY_THROW(NomTableParametre(QStringLiteral("DB_INCONNUE")));
}

TEST_F(BaseJet, MemTableDepuisRequete) {
    auto table =
        CreerMemTableRequete(nom, QStringLiteral("SELECT CLI_CODE, CLI_NOM FROM CLIENT ORDER BY CLI_NOM"));
    ASSERT_TRUE(table->Active());
    EXPECT_EQ(table->FieldCount(), 2);
    EXPECT_EQ(table->RecordCount(), 3);
    EXPECT_EQ(table->FieldByName(QStringLiteral("CLI_CODE"))->AsString(), QStringLiteral("C2"));
    // The query is gone: nothing stays linked to the base.
    EXPECT_TRUE(base->ZuvDataSetsRelies().isEmpty());

    auto indexee =
        CreerMemTableRequeteIndexee(nom, QStringLiteral("SELECT * FROM CLIENT"), 0,
                                    {QStringLiteral("PAR_CODE"), QStringLiteral("PAR_NOM")},
                                    {QStringLiteral("CLI_CODE"), QStringLiteral("CLI_ACTIF;CLI_NOM")},
                                    {ixPrimary | ixUnique, 0}, QStringLiteral("PAR_CODE"));
    EXPECT_EQ(indexee->IndexName(), QStringLiteral("PAR_CODE"));
    indexee->First();
    EXPECT_EQ(indexee->FieldByName(QStringLiteral("CLI_CODE"))->AsString(), QStringLiteral("C1"));
    EXPECT_TRUE(indexee->FindKey({QStringLiteral("C3")}));
    indexee->SetIndexName(QStringLiteral("PAR_NOM"));
    indexee->First();
    EXPECT_EQ(indexee->FieldByName(QStringLiteral("CLI_CODE"))->AsString(),
              QStringLiteral("C1")); // FALSE first

    struct Cas {
        QStringList noms, champs;
        QList<TIndexOptions> options;
        QString message;
    };
    const Cas erreurs[] = {
        {{QStringLiteral("A"), QStringLiteral("B")},
         {QStringLiteral("CLI_CODE")},
         {0, 0},
         QStringLiteral("Le nombre d'index diffère du nombre de champs index !")},
        {{QStringLiteral("A")},
         {QStringLiteral("CLI_CODE")},
         {0, 0},
         QStringLiteral("Le nombre d'index diffère du nombre d'options d'index !")},
    };
    for (const Cas& c : erreurs) {
        try {
            CreerMemTableRequeteIndexee(nom, QStringLiteral("SELECT * FROM CLIENT"), 0, c.noms, c.champs,
                                        c.options);
            ADD_FAILURE() << c.message.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

namespace {

// A grid over a memory table: CODE, NOM, ACTIF, DATE, NOTE (hidden).
struct Grille {
    TMemDataSet ds;
    QTableView vue;
    std::unique_ptr<TModeleDataSet> modele;
    Grille() {
        ds.CreerChamp(QStringLiteral("CODE"), ftString, 10)->SetDisplayLabel(QStringLiteral("Code"));
        ds.CreerChamp(QStringLiteral("NOM"), ftString, 40);
        ds.CreerChamp(QStringLiteral("ACTIF"), ftBoolean);
        ds.CreerChamp(QStringLiteral("DATE"), ftDateTime);
        ds.CreerChamp(QStringLiteral("NOTE"), ftString, 10);
        ds.Open();
        ds.AppendRecord(
            {QStringLiteral("A"), QStringLiteral("Tab\there"), true, 45356.0, QStringLiteral("x")});
        ds.AppendRecord({QStringLiteral("B"), QStringLiteral("\"Léa\"\r\nsuite\nfin"), false, QVariant(),
                         QStringLiteral("y")});
        ds.AppendRecord({QStringLiteral("C"), QStringLiteral("trois"), QVariant(), 0.0, QStringLiteral("z")});
        modele = std::make_unique<TModeleDataSet>(&ds);
        vue.setModel(modele.get());
        vue.setColumnHidden(4, true);
        vue.setSelectionBehavior(QAbstractItemView::SelectRows);
    }
};

} // namespace

TEST(CopierGrille, TexteEtPressePapier) {
    Grille g;
    g.ds.SetRecNo(2);
    const QString attendu = QStringLiteral("Code\tNOM\tACTIF\tDATE\r\n"
                                           "A\tTab here\tO\t05/03/2024\r\n"
                                           "B\tLéa suite fin\tN\t\r\n"
                                           "C\ttrois\tN\t\r\n");
    EXPECT_EQ(CopierGrillePressePapier(g.vue, true), attendu);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), attendu);
    EXPECT_EQ(g.ds.RecNo(), 2); // position kept
    EXPECT_FALSE(g.ds.ControlsDisabled());
    EXPECT_TRUE(g.vue.updatesEnabled());

    // Without titles, in a multiple-selection grid: one selected row copies every row, several
    // copy only those, in the order they were selected.
    g.vue.horizontalHeader()->hide();
    g.vue.setSelectionMode(QAbstractItemView::MultiSelection);
    g.vue.selectRow(1);
    EXPECT_EQ(CopierGrillePressePapier(g.vue, false).count(QStringLiteral("\r\n")), 3);
    g.vue.clearSelection();
    g.vue.selectRow(2);
    g.vue.selectRow(0);
    EXPECT_EQ(CopierGrillePressePapier(g.vue, true),
              QStringLiteral("C\ttrois\tN\t\r\nA\tTab here\tO\t05/03/2024\r\n"));

    // A grid without a dataset model copies nothing.
    QTableView vide;
    EXPECT_EQ(CopierGrillePressePapier(vide, true), QString());
}

// Fields read by name where the dataset may lack them (columns that vary with the base's
// version): a missing field, a Null value and a date at 0 read as empty; a value as itself.
TEST(ChampsParNom, AbsentsEtNulsLusVides) {
    TMemDataSet ds;
    ds.CreerChamp(QStringLiteral("TXT"), ftString, 10);
    ds.CreerChamp(QStringLiteral("NUM"), ftInteger);
    ds.CreerChamp(QStringLiteral("OUI"), ftBoolean);
    ds.CreerChamp(QStringLiteral("JOUR"), ftDateTime);
    ds.Open();
    ds.Append();
    ds.Post();
    for (const char* nom : {"TXT", "ABSENT"})
        EXPECT_EQ(TexteChamp(ds, nom), QString()) << nom;
    for (const char* nom : {"NUM", "ABSENT"}) {
        EXPECT_EQ(EntierChamp(ds, nom), 0) << nom;
        EXPECT_FALSE(BooleenChamp(ds, nom)) << nom;
    }
    EXPECT_FALSE(BooleenChamp(ds, "OUI"));
    for (const char* nom : {"JOUR", "ABSENT"})
        EXPECT_FALSE(DateChamp(ds, nom).isValid()) << nom;

    ds.Edit();
    ds.FieldByName(QStringLiteral("JOUR"))->SetAsDateTime(0);
    ds.Post();
    EXPECT_FALSE(DateChamp(ds, "JOUR").isValid());

    ds.Edit();
    ds.FieldByName(QStringLiteral("TXT"))->SetAsString(QStringLiteral("401000"));
    ds.FieldByName(QStringLiteral("NUM"))->SetAsInteger(-7);
    ds.FieldByName(QStringLiteral("OUI"))->SetAsBoolean(true);
    ds.FieldByName(QStringLiteral("JOUR"))->SetAsDateTime(DateEnJour(QDate(2024, 2, 29)) + 0.5);
    ds.Post();
    EXPECT_EQ(TexteChamp(ds, "TXT"), QStringLiteral("401000"));
    EXPECT_EQ(EntierChamp(ds, "NUM"), -7);
    EXPECT_TRUE(BooleenChamp(ds, "OUI"));
    EXPECT_EQ(DateChamp(ds, "JOUR"), QDate(2024, 2, 29));
}
