// Contribution funds over a generated firm: the firm's commons brought to the reference fund
// version, the statements and new fund lines carried into a dossier, the fund and grid files.
#include "payroll/U_CaissesPaie.h"
#include "tests/payroll/donnees/FixturePaie.h"

#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Formats.h"
#include "platform/jet/JetStore.h"
#include "tests/support/Dossiers.h"
#include "tests/support/ImpressionQString.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QScopeGuard>
#include <gtest/gtest.h>

namespace {

// Reads the literals as UTF-8, which the accented labels and the « » marks of the expected rows
// need: read as Latin-1, an "é" would become two characters and the comparison would fail.
QStringList L(std::initializer_list<const char*> textes) {
    QStringList r;
    for (const char* t : textes)
        r << QString::fromUtf8(t);
    return r;
}

// The name passes through QLatin1String, so it has to be plain ASCII. When the environment
// variable is unset the path starts at /payroll and no longer leads to the test files.
QString donnees(const char* fichier) {
    return QString::fromLocal8Bit(qgetenv("OMBRISEL_TEST_DATA")) +
           QStringLiteral("/payroll/caisses/donnees/") + QLatin1String(fichier);
}

// Fills and reads the files through short-lived TJetStore objects, beside the data module the
// tested routines work through. Each test writes its rows in a block of its own, so the stores are
// destroyed before the routine runs. The version number on a row carries most of the rules: 0
// stands for a row with no delivered version, which the synchronisation treats as the firm's, and
// another number for the fund version the row came with.
class Caisses : public FixturePaie {
protected:
    void SetUp() override {
        FixturePaie::SetUp();
        // Two years are needed because the statements of a dossier are treated differently in 2014
        // and in 2015.
        ouvrirCabinetPaie({2014, 2015});
        RepCommun = cabinet.repCommun;
    }
    // Opening also runs what CrochetsPaie().SynchroniserCaisses holds. A test that calls
    // SynchroniserCaisses itself to watch its result empties that hook first, otherwise the work
    // would already be done, or have failed, in here.
    void ouvrirCommuns() {
        TAttente attente;
        DataModuleBDDPaie().OuvrirCommun(&attente);
    }
    // The rows of a query as "a|b|c" texts.
    static QStringList lignes(const QString& base, const QString& sql) {
        QStringList r;
        TJetStore s(base);
        for (const QVariantList& l : s.requete(sql).lignes) {
            QStringList valeurs;
            // Null is tested before the type, because a null Yes/No value would convert to 0 and a
            // null text to an empty one. So "-" in an expected row means NULL, and nothing between
            // two bars means an empty text.
            for (const QVariant& v : l)
                valeurs << (v.isNull()                      ? QStringLiteral("-")
                            : v.typeId() == QMetaType::Bool ? QString::number(int(v.toBool()))
                                                            : v.toString());
            r << valeurs.join(u'|');
        }
        return r;
    }
    // Deletes before inserting so that the table holds a single row, whatever it held before; the
    // tests compare its whole content with one number.
    static void versions(TJetStore& s, int version) {
        s.executer(QStringLiteral("DELETE FROM VERSION_CAISSE"));
        s.executer(QStringLiteral("INSERT INTO VERSION_CAISSE (VER_CAI_NUM) VALUES (?)"), {version});
    }
    static void typeBordereau(TJetStore& s, const QString& code, const QString& lib, const QString& ops,
                              int version) {
        s.executer(QStringLiteral("INSERT INTO TYPE_BORDEREAU (TB_CODE, TB_LIB, TB_OPS, TB_VERSION_CAISSE) "
                                  "VALUES (?, ?, ?, ?)"),
                   {code, lib, ops, version});
    }
    // Rows built with the same account and the default label differ only by their version.
    // VersionsDesLignes relies on that to make a firm line which equals the delivered one.
    static void ligneCaisse(TJetStore& s, const QString& tb, int rub, const QString& compte, int version,
                            const QString& lib = QStringLiteral("Cotisation")) {
        s.executer(QStringLiteral("INSERT INTO LIGNE_CAISSE (TB_CODE, RUB_CODE, PODC_SAL_DEB, PODC_EXCLURE, "
                                  "PODC_VERSION_CAISSE, PODC_LIB) VALUES (?, ?, ?, ?, ?, ?)"),
                   {tb, rub, compte, false, version, lib});
    }
    static void libelleDucs(TJetStore& s, const QString& tb, const QString& ld, const QString& lib,
                            int version) {
        s.executer(QStringLiteral("INSERT INTO LIBELLE_DUCS (TB_CODE, LD_CODE, LD_LIB, LD_PLAF, LD_DEPLAF, "
                                  "LD_VERSION_CAISSE) VALUES (?, ?, ?, ?, ?, ?)"),
                   {tb, ld, lib, true, false, version});
    }
    // Year, month and VARC_CRDS are fixed, so the fund and the code are what tell two variables
    // apart.
    static void varCaisse(TJetStore& s, const QString& tb, int code, double taux, int version) {
        s.executer(
            QStringLiteral("INSERT INTO VAR_CAISSE (TB_CODE, VARC_CODE, VARC_ANNEE, VARC_MOIS, VARC_CRDS, "
                           "VARC_TX_SAL, VC_VERSION_CAISSE) VALUES (?, ?, 2024, 1, ?, ?, ?)"),
            {tb, code, true, taux, version});
    }
};

// A firm at fund version 0 receives every reference row; the next synchronisation finds the
// version reached and leaves the firm's rows as they are.
TEST_F(Caisses, CopieCompleteEtSecondPassage) {
    {
        TJetStore cd(cPaieCD());
        versions(cd, 12);
        typeBordereau(cd, QStringLiteral("#URS"), QStringLiteral("Urssaf"), QString(), 12);
        // The versions run from 1 to 12 on purpose: for a firm that has received nothing, even the
        // line at version 1 counts as new.
        typeBordereau(cd, QStringLiteral("#RET"), QStringLiteral("Retraite"), QStringLiteral("M"), 3);
        ligneCaisse(cd, QStringLiteral("#URS"), 100, QStringLiteral("431"), 12);
        ligneCaisse(cd, QStringLiteral("#RET"), 200, QStringLiteral("437"), 1);
        libelleDucs(cd, QStringLiteral("#URS"), QStringLiteral("L1"), QStringLiteral("Base plafonnée"), 5);
        varCaisse(cd, QStringLiteral("#URS"), 500, 6.9, 12);
    }
    {
        TJetStore p(cPaie());
        // With the table emptied the firm has no version row at all, not even a 0, so the
        // synchronisation has to create the row that is read back as 12.
        p.executer(QStringLiteral("DELETE FROM VERSION_CAISSE"));
    }
    // Opening the commons runs it.
    ouvrirCommuns();
    EXPECT_EQ(lignes(cPaie(), QStringLiteral("SELECT VER_CAI_NUM FROM VERSION_CAISSE")), L({"12"}));
    // A copied row keeps its own version (3 for #RET) instead of taking the 12 of the whole
    // reference. The statement given without TB_OPS receives "T".
    EXPECT_EQ(lignes(cPaie(), QStringLiteral("SELECT TB_CODE, TB_LIB, TB_OPS, TB_VERSION_CAISSE FROM "
                                             "TYPE_BORDEREAU ORDER BY TB_CODE")),
              (L({"#RET|Retraite|M|3", "#URS|Urssaf|T|12"})));
    const QString sqlLignes =
        QStringLiteral("SELECT TB_CODE, RUB_CODE, PODC_SAL_DEB, PODC_VERSION_CAISSE FROM "
                       "LIGNE_CAISSE ORDER BY RUB_CODE");
    EXPECT_EQ(lignes(cPaie(), sqlLignes), (L({"#URS|100|431|12", "#RET|200|437|1"})));
    EXPECT_EQ(
        lignes(cPaie(), QStringLiteral("SELECT TB_CODE, LD_CODE, LD_LIB, LD_PLAF, LD_VERSION_CAISSE FROM "
                                       "LIBELLE_DUCS")),
        L({"#URS|L1|Base plafonnée|1|5"}));
    EXPECT_EQ(lignes(cPaie(), QStringLiteral("SELECT TB_CODE, VARC_CODE, VARC_CRDS, VARC_TX_SAL, "
                                             "VC_VERSION_CAISSE FROM VAR_CAISSE")),
              L({"#URS|500|1|6.9|12"}));

    // At the version reached, a changed reference row is not read.
    {
        // The rows change but VERSION_CAISSE stays at 12, equal to the firm's. Had the rows been
        // compared, the account would become 999 and label L1 would go as withdrawn.
        TJetStore cd(cPaieCD());
        cd.executer(QStringLiteral("UPDATE LIGNE_CAISSE SET PODC_SAL_DEB = '999'"));
        cd.executer(QStringLiteral("DELETE FROM LIBELLE_DUCS"));
    }
    SynchroniserCaisses();
    EXPECT_EQ(lignes(cPaie(), sqlLignes), (L({"#URS|100|431|12", "#RET|200|437|1"})));
    EXPECT_EQ(lignes(cPaie(), QStringLiteral("SELECT LD_CODE FROM LIBELLE_DUCS")), L({"L1"}));
}

// The firm at version 10 and the reference at 12, row by row: what the firm changed stays, what
// it left as delivered follows the reference, copies of withdrawn reference rows go.
TEST_F(Caisses, VersionsDesLignes) {
    {
        TJetStore cd(cPaieCD());
        versions(cd, 12);
        typeBordereau(cd, QStringLiteral("#URS"), QStringLiteral("Urssaf"), QStringLiteral("M"), 12);
        typeBordereau(cd, QStringLiteral("#RET"), QStringLiteral("Retraite"), QStringLiteral("M"), 3);
        typeBordereau(cd, QStringLiteral("#PRE"), QStringLiteral("Prévoyance"), QStringLiteral("M"), 11);
        ligneCaisse(cd, QStringLiteral("#URS"), 100, QStringLiteral("431"), 12);
        ligneCaisse(cd, QStringLiteral("#URS"), 200, QStringLiteral("432"), 11);
        ligneCaisse(cd, QStringLiteral("#URS"), 600, QStringLiteral("Y"), 11);
        ligneCaisse(cd, QStringLiteral("#URS"), 700, QStringLiteral("437"), 11, QStringLiteral("Nouveau"));
        ligneCaisse(cd, QStringLiteral("#URS"), 800, QStringLiteral("438"), 9);
        libelleDucs(cd, QStringLiteral("#URS"), QStringLiteral("L1"), QStringLiteral("Base"), 11);
        varCaisse(cd, QStringLiteral("#URS"), 500, 6.9, 11);
    }
    {
        TJetStore p(cPaie());
        versions(p, 10);
        typeBordereau(p, QStringLiteral("#URS"), QStringLiteral("Mon Urssaf"), QStringLiteral("M"), 0);
        // The two statements show that row versions are not simply compared with each other: #RET
        // at 7 is overwritten by a reference row numbered 3 and ends at 3, while #PRE, already at
        // the reference's 12, keeps its label.
        typeBordereau(p, QStringLiteral("#RET"), QStringLiteral("Ancienne"), QStringLiteral("M"), 7);
        typeBordereau(p, QStringLiteral("#PRE"), QStringLiteral("Déjà à jour"), QStringLiteral("M"), 12);
        ligneCaisse(p, QStringLiteral("#URS"), 100, QStringLiteral("999"), 0);  // the firm's change
        ligneCaisse(p, QStringLiteral("#URS"), 200, QStringLiteral("432"), 0);  // as delivered
        ligneCaisse(p, QStringLiteral("#URS"), 300, QStringLiteral("433"), 10); // withdrawn
        // Only the fund code differs from the line above. Both are missing from the reference and
        // both bear version 10, yet a line under a code without "#" is not taken for a reference
        // copy.
        ligneCaisse(p, QStringLiteral("CAIS"), 300, QStringLiteral("433"), 10); // a firm fund
        ligneCaisse(p, QStringLiteral("#URS"), 400, QStringLiteral("434"), 0);  // the firm's own line
        ligneCaisse(p, QStringLiteral("#URS"), 600, QStringLiteral("X"), 12);   // newer than the reference
        // An ordinary update: version 5 is neither 0 nor up to date, so account and label both
        // follow the reference, from 436 "Ancien" to 437 "Nouveau".
        ligneCaisse(p, QStringLiteral("#URS"), 700, QStringLiteral("436"), 5, QStringLiteral("Ancien"));
        ligneCaisse(p, QStringLiteral("#URS"), 800, QStringLiteral("999"), 9); // not read again
        // L2 at version 3 and L3 at 0 are both missing from the reference. The first is removed,
        // the second kept; variables 501 and 502 below repeat the pair.
        libelleDucs(p, QStringLiteral("CAIS"), QStringLiteral("L2"), QStringLiteral("Retiré"), 3);
        libelleDucs(p, QStringLiteral("CAIS"), QStringLiteral("L3"), QStringLiteral("Le mien"), 0);
        varCaisse(p, QStringLiteral("CAIS"), 501, 1.0, 4);
        varCaisse(p, QStringLiteral("CAIS"), 502, 2.0, 0);
    }
    // Emptied so that the opening leaves the rows alone and the single pass under test is the
    // explicit call. It stays empty for the second opening further down, hence the second explicit
    // call there.
    CrochetsPaie().SynchroniserCaisses = {};
    ouvrirCommuns();
    SynchroniserCaisses();

    EXPECT_EQ(lignes(cPaie(), QStringLiteral("SELECT TB_CODE, TB_LIB, TB_VERSION_CAISSE FROM TYPE_BORDEREAU "
                                             "ORDER BY TB_CODE")),
              (L({"#PRE|Déjà à jour|12", "#RET|Retraite|3", "#URS|Mon Urssaf|0"})));
    const QString sqlLignes =
        QStringLiteral("SELECT TB_CODE, RUB_CODE, PODC_SAL_DEB, PODC_LIB, PODC_VERSION_CAISSE "
                       "FROM LIGNE_CAISSE ORDER BY RUB_CODE, TB_CODE");
    EXPECT_EQ(lignes(cPaie(), sqlLignes), (L({
                                              "#URS|100|999|Cotisation|0",
                                              "#URS|200|432|Cotisation|11",
                                              "CAIS|300|433|Cotisation|10",
                                              "#URS|400|434|Cotisation|0",
                                              "#URS|600|X|Cotisation|12",
                                              "#URS|700|437|Nouveau|11",
                                              "#URS|800|999|Cotisation|9",
                                          })));
    // Labels and fund variables go whatever their fund's code.
    EXPECT_EQ(lignes(cPaie(), QStringLiteral("SELECT TB_CODE, LD_CODE, LD_VERSION_CAISSE FROM LIBELLE_DUCS "
                                             "ORDER BY LD_CODE")),
              (L({"#URS|L1|11", "CAIS|L3|0"})));
    EXPECT_EQ(lignes(cPaie(), QStringLiteral("SELECT TB_CODE, VARC_CODE, VC_VERSION_CAISSE FROM VAR_CAISSE "
                                             "ORDER BY VARC_CODE")),
              (L({"#URS|500|11", "CAIS|502|0"})));

    // The line recognised as delivered follows the next reference change; the firm's stays.
    {
        TJetStore cd(cPaieCD());
        versions(cd, 13);
        cd.executer(QStringLiteral("UPDATE LIGNE_CAISSE SET PODC_SAL_DEB = '4321', PODC_VERSION_CAISSE = 13 "
                                   "WHERE RUB_CODE IN (100, 200)"));
    }
    DataModuleBDDPaie().FermerCommun();
    ouvrirCommuns();
    SynchroniserCaisses();
    const QStringList apres = lignes(cPaie(), sqlLignes);
    // value() yields an empty text when the list is too short, so a missing row fails the
    // comparison instead of stopping the program.
    EXPECT_EQ(apres.value(0), QStringLiteral("#URS|100|999|Cotisation|0"));
    EXPECT_EQ(apres.value(1), QStringLiteral("#URS|200|4321|Cotisation|13"));
    EXPECT_EQ(lignes(cPaie(), QStringLiteral("SELECT VER_CAI_NUM FROM VERSION_CAISSE")), L({"13"}));
}

// A table that fails half-way is rolled back and the firm's version stays, so the next opening
// does it again in full.
TEST_F(Caisses, EchecEnCoursDeTable) {
    {
        TJetStore cd(cPaieCD());
        versions(cd, 12);
        typeBordereau(cd, QStringLiteral("#URS"), QStringLiteral("Urssaf"), QStringLiteral("M"), 12);
        for (const int rub : {100, 200, 300})
            ligneCaisse(cd, QStringLiteral("#URS"), rub, QStringLiteral("431"), 12);
    }
    ASSERT_EQ(test::erreurSQLite(cPaie(), "CREATE TRIGGER refus BEFORE INSERT ON LIGNE_CAISSE WHEN "
                                          "NEW.RUB_CODE = 200 BEGIN SELECT RAISE(ABORT, 'refus'); END"),
              QString());
    // The exception has to come out of the explicit call below; with the hook in place it would
    // arise in ouvrirCommuns, outside EXPECT_ANY_THROW.
    CrochetsPaie().SynchroniserCaisses = {};
    ouvrirCommuns();
    EXPECT_ANY_THROW(SynchroniserCaisses());
    // The statements were written before the lines failed and stay: each table stands or falls
    // alone. The version is still 0, and that is what makes the next pass start again.
    EXPECT_EQ(lignes(cPaie(), QStringLiteral("SELECT TB_CODE FROM TYPE_BORDEREAU")), L({"#URS"}));
    EXPECT_EQ(lignes(cPaie(), QStringLiteral("SELECT COUNT(*) FROM LIGNE_CAISSE")), L({"0"}));
    EXPECT_EQ(lignes(cPaie(), QStringLiteral("SELECT VER_CAI_NUM FROM VERSION_CAISSE")), L({"0"}));

    ASSERT_EQ(test::erreurSQLite(cPaie(), "DROP TRIGGER refus"), QString());
    DataModuleBDDPaie().FermerCommun();
    ouvrirCommuns();
    SynchroniserCaisses();
    // The second pass meets the #URS statement left by the first and still completes; the version
    // moves to 12 only now that the lines are in.
    EXPECT_EQ(lignes(cPaie(), QStringLiteral("SELECT RUB_CODE FROM LIGNE_CAISSE ORDER BY RUB_CODE")),
              L({"100", "200", "300"}));
    EXPECT_EQ(lignes(cPaie(), QStringLiteral("SELECT VER_CAI_NUM FROM VERSION_CAISSE")), L({"12"}));
}

// The commons' statement is copied onto the dossier's, labels as written; from 2015 the Alsace-
// Moselle Urssaf is the dossier's "URSSAF". A statement the dossier lacks is not created.
TEST_F(Caisses, BordereauxDuDossier) {
    // Apostrophe, double quotes and colon, with the comma and "#" of the address below, are
    // characters that a statement built as text could take for delimiters or parameters. They must
    // reach the dossier unchanged.
    const QString libelle = QStringLiteral("L'Urssaf \"Alsace\" : Strasbourg");
    {
        TJetStore p(cPaie());
        p.executer(
            QStringLiteral("INSERT INTO BORDEREAUX (BDX_CODE, BDX_LIB, BDX_ADR1, BDX_VILLE, TB_CODE, "
                           "BDX_TOTAUX, BDX_PAS_ARRONDIR, BDX_COMPTE) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("B1"), libelle, QStringLiteral("1, rue du 22 # 3"), QStringLiteral("Strasbourg"),
             QStringLiteral("#URS_ALSMO"), true, false, QStringLiteral("12345")});
        // B2 exists in the commons alone. The dossiers below get only B1, and the single row
        // expected at the end shows that B2 was not added.
        p.executer(QStringLiteral(
            "INSERT INTO BORDEREAUX (BDX_CODE, BDX_LIB, TB_CODE) VALUES ('B2', 'Autre', 'RET')"));
    }
    for (const int annee : {2014, 2015}) {
        TJetStore d(baseMillesime(annee));
        // Label, fund, totals flag and account all differ from the commons' values, so each of
        // them must be seen to change. BDX_ADR2 is given on neither side and stays NULL.
        d.executer(
            QStringLiteral(
                "INSERT INTO BORDEREAUX (ETA_CODE, BDX_CODE, BDX_LIB, TB_CODE, BDX_TOTAUX, BDX_COMPTE) "
                "VALUES ('E1', 'B1', 'Ancien', 'X', ?, '999')"),
            {false});
    }
    const QString sql = QStringLiteral("SELECT BDX_CODE, BDX_LIB, BDX_ADR1, BDX_VILLE, TB_CODE, BDX_TOTAUX, "
                                       "BDX_PAS_ARRONDIR, BDX_COMPTE, BDX_ADR2 FROM BORDEREAUX");
    struct Cas {
        int annee;
        const char* caisse;
    };
    // The same commons row is expected under two fund codes: unchanged in 2014, "URSSAF" in 2015.
    for (const Cas& c : {Cas{2014, "#URS_ALSMO"}, Cas{2015, "URSSAF"}}) {
        SCOPED_TRACE(c.annee);
        // Opening the dossier is enough to bring the statement over. The dossier is closed again
        // before its file is read through a separate store.
        ASSERT_TRUE(ouvrirDossierPaie(c.annee));
        DataModuleBDDPaie().FermerDossier();
        // The two-argument arg() fills %1 and %2 in one pass, so nothing inside the label can be
        // taken for a place marker.
        EXPECT_EQ(lignes(baseMillesime(c.annee), sql),
                  QStringList{QStringLiteral("B1|%1|1, rue du 22 # 3|Strasbourg|%2|1|0|12345|")
                                  .arg(libelle, QLatin1String(c.caisse))});
    }
}

// Reference funds' lines newer than the dossier's fund version go to the establishments that
// already have lines of that fund, unless the establishment holds the rubrique in another fund.
TEST_F(Caisses, NouvellesLignesDesEtablissements) {
    {
        TJetStore cd(cPaieCD());
        // Reference and firm both stand at 12, so opening the commons leaves these rows alone.
        // With the firm lower, its "#" lines, which the reference lacks, would be removed as
        // withdrawn before the dossier could receive them.
        versions(cd, 12);
        TJetStore p(cPaie());
        versions(p, 12);
        typeBordereau(p, QStringLiteral("#URS"), QStringLiteral("Urssaf"), QStringLiteral("M"), 12);
        typeBordereau(p, QStringLiteral("#RET"), QStringLiteral("Retraite"), QStringLiteral("M"), 12);
        typeBordereau(p, QStringLiteral("CAIS"), QStringLiteral("La mienne"), QStringLiteral("M"), 0);
        ligneCaisse(p, QStringLiteral("#URS"), 100, QStringLiteral("431"), 12);
        ligneCaisse(p, QStringLiteral("#URS"), 200, QStringLiteral("431"), 12);
        ligneCaisse(p, QStringLiteral("#URS"), 250, QStringLiteral("431"), 12);
        // Version 3 is not above the dossier's 5, so this line is not offered to E1 even though E1
        // has the fund.
        ligneCaisse(p, QStringLiteral("#URS"), 300, QStringLiteral("431"), 3);
        ligneCaisse(p, QStringLiteral("#RET"), 400, QStringLiteral("437"), 12);
        // E1 has a CAIS line but not rubrique 500, and does not receive it although 12 is above 5:
        // CAIS is the firm's own fund.
        ligneCaisse(p, QStringLiteral("CAIS"), 500, QStringLiteral("438"), 12);
        TJetStore d(baseMillesime(2015));
        // This is the threshold the versions of the commons' lines are compared with: lines at 12
        // are new to the dossier, the one at 3 is not.
        d.executer(QStringLiteral("UPDATE PARAMETRE SET PAR_VERSION_CAISSE = 5"));
        const QString ligne =
            QStringLiteral("INSERT INTO LIGNE_CAISSE (ETA_CODE, TB_CODE, RUB_CODE) VALUES (?, ?, ?)");
        d.executer(ligne, {QStringLiteral("E1"), QStringLiteral("#URS"), 100});
        d.executer(ligne, {QStringLiteral("E1"), QStringLiteral("CAIS"), 200});
        d.executer(ligne, {QStringLiteral("E2"), QStringLiteral("#RET"), 999});
        d.executer(ligne, {QStringLiteral("E3"), QStringLiteral("CAIS"), 500});
    }
    ASSERT_TRUE(ouvrirDossierPaie(2015));
    DataModuleBDDPaie().FermerDossier();
    EXPECT_EQ(
        lignes(baseMillesime(2015), QStringLiteral("SELECT ETA_CODE, TB_CODE, RUB_CODE FROM LIGNE_CAISSE "
                                                   "ORDER BY ETA_CODE, RUB_CODE")),
        (L({"E1|#URS|100", "E1|CAIS|200", "E1|#URS|250", "E2|#RET|400", "E2|#RET|999", "E3|CAIS|500"})));
    // The dossier takes the commons' version once the lines are added, so those at 12 are no
    // longer above its threshold at the next opening.
    EXPECT_EQ(lignes(baseMillesime(2015), QStringLiteral("SELECT PAR_VERSION_CAISSE FROM PARAMETRE")),
              L({"12"}));
    EXPECT_TRUE(journal().contains(QStringLiteral("Ajout de rubrique de caisse : E2, #RET, 400")));
    EXPECT_TRUE(journal().contains(QStringLiteral("Ajout de rubrique de caisse : E1, #URS, 250")));
}

TEST_F(Caisses, FichierDeCaisses) {
    {
        TJetStore p(cPaie());
        // Version 0 would shield this row from the synchronisation, but not from a file: its label
        // is replaced below.
        typeBordereau(p, QStringLiteral("#URS"), QStringLiteral("Ancienne"), QStringLiteral("T"), 0);
        // VARC_FORF_SOC starts as true and is expected as 0 after the import, so the false read
        // back is not just what the row held before.
        p.executer(
            QStringLiteral("INSERT INTO VAR_CAISSE (TB_CODE, VARC_CODE, VARC_ANNEE, VARC_MOIS, VARC_TX_SAL, "
                           "VARC_FORF_SOC) VALUES ('#URS', 501, 2013, 2, 9, ?)"),
            {true});
    }
    CrochetsPaie().SynchroniserCaisses = {};
    ouvrirCommuns();
    QStringList compte;
    ASSERT_TRUE(ImporterCaisses(donnees("caisses.cai"), compte, QStringLiteral("DB_C_PAIE")));
    // The report lists the funds in another order than the query below, which sorts #NEW before
    // #URS.
    EXPECT_EQ(compte, (L({"Mise à jour de la caisse - #URS", "Mise à jour de la caisse - #NEW"})));
    EXPECT_EQ(lignes(cPaie(),
                     QStringLiteral("SELECT TB_CODE, TB_LIB, TB_OPS FROM TYPE_BORDEREAU ORDER BY TB_CODE")),
              (L({"#NEW|Nouvelle caisse|M", "#URS|Urssaf générale|T"})));
    EXPECT_EQ(lignes(cPaie(), QStringLiteral("SELECT TB_CODE, LD_CODE, LD_LIB, LD_FORMAT, LD_PLAF, LD_DEPLAF "
                                             "FROM LIBELLE_DUCS")),
              L({"#URS|L1|Libellé « un »|F1|1|0"}));
    // An account that the file leaves out is stored as NULL, shown by the "-" for PODC_SAL_CRE,
    // and not as an empty text.
    EXPECT_EQ(
        lignes(cPaie(), QStringLiteral("SELECT TB_CODE, RUB_CODE, PODC_SAL_DEB, PODC_SAL_CRE, PODC_CHG_DEB, "
                                       "PODC_EXCLURE, PODC_NAT_ASS, PODC_CODE_QUAL, LD_CODE, "
                                       "PODC_VERSION_CAISSE, PODC_LIB FROM LIGNE_CAISSE")),
        L({"#URS|100|431|-|645|1|NA|QUA|L1|12|Cotisation d'Urssaf"}));
    // 2011 reads the sixth field as VARC_TCPP and has no VARC_FORF_SOC; 2013 skips the sixth
    // field and reads VARC_FORF_SOC last; a short line leaves what it does not give (a Yes/No
    // column then holds false, never Null).
    EXPECT_EQ(
        lignes(cPaie(), QStringLiteral("SELECT VARC_CODE, VARC_ANNEE, VARC_CRDS, VARC_TCPP, VARC_BASE_SAL, "
                                       "VARC_TX_SAL, VARC_MT_PAT, VARC_EXCEDENT_RETPREV, VARC_FORF_SOC FROM "
                                       "VAR_CAISSE ORDER BY VARC_CODE, VARC_ANNEE")),
        (L({"500|2011|1|1|1.5|2.25|6|7|0", "500|2013|0|0|1.5|2.25|6|7|1", "501|2013|1|0|-|9|-|-|0"})));
}

TEST_F(Caisses, FichierDeGrilles) {
    {
        TJetStore p(cPaie());
        // G01 is there to be replaced and G03 to be refused, so the one import shows both what is
        // deleted and what has to survive.
        p.executer(QStringLiteral("INSERT INTO GRILLE (GRI_CODE, GRI_LIB) VALUES ('G01', 'Ancienne'), "
                                  "('G03', 'Gardée')"));
        const QString ligne = QStringLiteral("INSERT INTO LIGNE_GRILLE (GRI_CODE, LGR_VAL_E1) VALUES (?, ?)");
        for (const char* g : {"G01", "G01", "G03"})
            p.executer(ligne, {QLatin1String(g), QStringLiteral("ancienne")});
    }
    ouvrirCommuns();
    QStringList compte;
    ASSERT_TRUE(ImporterGrilles(donnees("grilles.gri"), compte, false));
    // One entry for each grid, imported or not. Refused grids do not stop the import, which still
    // returns true.
    EXPECT_EQ(compte, (L({"Importation de la grille - G01 Grille « un »",
                          "Importation de la grille - G02 Grille deux",
                          "La grille G03 n'est pas importée : ses colonnes de sortie sont incorrectes.",
                          "La grille G04 n'est pas importée : ses colonnes de sortie sont incorrectes."})));
    // G03 keeps its old head, so a refusal must come before anything is deleted. The empty types
    // of G01 are empty texts from the file; the "-" of G03 are columns never filled.
    EXPECT_EQ(lignes(cPaie(), QStringLiteral("SELECT GRI_CODE, GRI_LIB, GRI_REF_VAL_E1, GRI_LIB_VAL_E2, "
                                             "GRI_SORTIE_BASE_SAL, GRI_SORTIE_TAUX_SAL, GRI_SORTIE_MTT_SAL, "
                                             "GRI_SORTIE_BASE_PAT, GRI_SORTIE_TAUX_PAT, GRI_SORTIE_MTT_PAT, "
                                             "GRI_TYP_VAL_E1, GRI_TYP_VAL_E2 FROM GRILLE ORDER BY GRI_CODE")),
              (L({"G01|Grille « un »|E1|Libellé 2|0|0|0|0|1|0||", "G02|Grille deux|A|LB|0|1|0|0|0|0|N|T",
                  "G03|Gardée|-|-|0|0|0|0|0|0|-|-"})));
    // The old lines of the replaced grid are gone (dates are day numbers: 1 January and 1 July
    // 2024); the refused grids got no lines.
    EXPECT_EQ(
        lignes(cPaie(), QStringLiteral("SELECT GRI_CODE, LGR_DATE, LGR_VAL_E1, LGR_VAL_E2, "
                                       "LGR_VAL_SORTIE FROM LIGNE_GRILLE ORDER BY GRI_CODE, LGR_VAL_E1")),
        (L({"G01|45292|12,5|3|1.25", "G01|45474|20||2", "G03|-|ancienne|-|-"})));

    // With the question, a No keeps the grid and skips its lines.
    {
        TInterceptionMessages boites(mrNo);
        // The imports append to the list they are given, so the entries of the first import have
        // to go before the count.
        compte.clear();
        ASSERT_TRUE(ImporterGrilles(donnees("grilles.gri"), compte, true));
        EXPECT_EQ(boites.Textes().value(0),
                  QStringLiteral("La grille \"G01\" existe déjà ! Etes-vous sûr de vouloir la supprimer ?"));
        // Two instead of four: G02 exists as well since the first import, so it is refused by the
        // No just like G01.
        EXPECT_EQ(compte.size(), 2);
    }
    // Still two lines: the old ones were not removed, nor were those of the file added to them.
    EXPECT_EQ(lignes(cPaie(), QStringLiteral("SELECT COUNT(*) FROM LIGNE_GRILLE WHERE GRI_CODE = 'G01'")),
              L({"2"}));
}

// A grid whose new head cannot be written keeps its old head and lines.
TEST_F(Caisses, RemplacementInterrompu) {
    {
        TJetStore p(cPaie());
        p.executer(QStringLiteral("INSERT INTO GRILLE (GRI_CODE, GRI_LIB) VALUES ('G01', 'Ancienne')"));
        // Two lines, so that a partial loss would show as well as a complete one. Head and lines
        // must be in place before the trigger is created, since it would refuse this head too.
        p.executer(QStringLiteral(
            "INSERT INTO LIGNE_GRILLE (GRI_CODE, LGR_VAL_E1) VALUES ('G01', 'a'), ('G01', 'b')"));
    }
    // The store refuses the new head as a full disk or a lost connection would.
    ASSERT_EQ(test::erreurSQLite(cPaie(),
                                 "CREATE TRIGGER refus BEFORE INSERT ON GRILLE WHEN NEW.GRI_CODE = 'G01' "
                                 "BEGIN SELECT RAISE(ABORT, 'refus'); END"),
              QString());
    ouvrirCommuns();
    QStringList compte;
    // The trigger watches insertions only, so the old grid can still be deleted; its return below
    // then depends on deletion and insertion being undone together. The exception reaches the
    // caller and ends the import: G02 is not there either.
    EXPECT_ANY_THROW(ImporterGrilles(donnees("grilles.gri"), compte, false));
    EXPECT_EQ(lignes(cPaie(), QStringLiteral("SELECT GRI_CODE, GRI_LIB FROM GRILLE")), L({"G01|Ancienne"}));
    EXPECT_EQ(lignes(cPaie(), QStringLiteral("SELECT LGR_VAL_E1 FROM LIGNE_GRILLE ORDER BY LGR_VAL_E1")),
              L({"a", "b"}));
}

TEST_F(Caisses, FichierIntrouvable) {
    ouvrirCommuns();
    const QString absent = dossier.fichier(QStringLiteral("absent.cai"));
    QStringList compte;
    // A missing file gives false and an entry in the report, not an exception. Both routines use
    // the same list and the same wording, hence the message twice.
    EXPECT_FALSE(ImporterCaisses(absent, compte, QStringLiteral("DB_C_PAIE")));
    EXPECT_FALSE(ImporterGrilles(absent, compte, false));
    const QString message = QStringLiteral("Le fichier %1 est introuvable !").arg(absent);
    EXPECT_EQ(compte, (QStringList{message, message}));
}

TEST(ParametrageReference, SelonLeProgrammeEtHisto) {
    // The collected command line outlives the test, so the guard puts back the program path alone,
    // however the test is left.
    const auto remettre =
        qScopeGuard([] { CollecterLigneDeCommande({QCoreApplication::applicationFilePath()}); });
    struct Cas {
        const char* executable;
        bool histo, attendu;
    };
    // Case is ignored and ".exe" may be missing, but the rest of the name must match exactly: one
    // more "2" is enough for false. With /histo even the right name gives false.
    const Cas cas[] = {
        {"JoxParamPaie.exe", false, true},      {"joxparampaie", false, true},
        {"JOXPARAMPAIE.EXE", false, true},      {"JoxParamPaie.exe", true, false},
        {"JoxPaie.exe", false, false},          {"JoxParamPaie2.exe", false, false},
        {"test_payroll_caisses", false, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.executable);
        // A fresh list each round, with the program path first as on a real command line, so that
        // the /histo of one case does not reach the next.
        QStringList ligne{QCoreApplication::applicationFilePath()};
        if (c.histo)
            ligne << QStringLiteral("/histo");
        CollecterLigneDeCommande(ligne);
        EXPECT_EQ(EstParametrageReference(QLatin1String(c.executable)), c.attendu);
    }
    // The last case collected a line without /histo, so it is not that switch which makes the call
    // without a name false.
    EXPECT_FALSE(EstParametrageReference());
}

} // namespace
