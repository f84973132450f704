// The rubriques cache over a generated firm: the reference rubriques of the cache files with the
// firm's own laid over them, the rubrique settings, the family questions and the cache files'
// failures.
#include "payroll/D_BDDInfosVariables.h"
#include "tests/payroll/donnees/FixturePaie.h"

#include "data/U_ZuvTable.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "generateur/CachesRubriques.h"
#include "payroll/D_BDDPaie.h"
#include "platform/dataset/TMemDataSet.h"
#include "platform/jet/JetStore.h"

#include <QtCore/QDate>
#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace {

// Each test writes its rows first, opens the commons or the dossier next, and constructs
// TModuleInfosVariables last. The module reads the rubrique cache files in its constructor, as
// FichiersDeCache shows, so rubriques added after that point would not be seen.
class InfosVariables : public FixturePaie {
protected:
    // The generated firm has the single vintage 2025. RepCommun must follow ouvrirCabinetPaie,
    // which sets up the cabinet whose repCommun it copies; the tests rewrite or delete cache files
    // in that same folder.
    void SetUp() override {
        FixturePaie::SetUp();
        ouvrirCabinetPaie({2025});
        RepCommun = cabinet.repCommun;
    }
    // Opens the commons without a dossier, which is enough for rubriques, general variables, funds
    // and agreements. The tests that need establishments or plans call ouvrirDossierPaie instead.
    void ouvrirCommuns() {
        TAttente attente;
        DataModuleBDDPaie().OuvrirCommun(&attente);
    }
    // Reference rubriques 100, 2000, 3000, 4000 (cache files rewritten), firm rubriques 2000 (own
    // label, lines and formula), 3000 (neither lines nor formula) and 9001. A firm rubrique's
    // families are the firm's only.
    void remplir() {
        // RUB_TYPE_CHARGE drives the two rules checked in ReglagesDeLaRubrique: "1" gives
        // RegleDixieme, "2" gives RegleMaintien, "3" gives both and an empty value neither.
        // RUB_SAI_TYPE comes back as VarNat, a blank standing for an empty value.
        const QString rubrique = QStringLiteral("INSERT INTO RUBRIQUE (RUB_CODE, RUB_LIB, RUB_TYPE_CHARGE, "
                                                "RUB_FORMULE, RUB_SAI_TYPE, RUB_SAI_TAUX_PAT) "
                                                "VALUES (?, ?, ?, ?, ?, ?)");
        const QString ligne =
            QStringLiteral("INSERT INTO LIGNE_RUBRIQUE (RUB_CODE, LR_ORDRE, LR_OPE) VALUES (?, ?, ?)");
        const QString membre =
            QStringLiteral("INSERT INTO FAMILLE_RUBRIQUE (RUB_CODE, FAM_CODE, FR_VALEUR) VALUES (?, ?, ?)");
        {
            // The inner scope ends this store before the cache writer is handed the same base.
            TJetStore cd(cPaieCD());
            // The blanks around the label are deliberate: LibelleRubrique and InfosRubrique must
            // both give "Heures" without them.
            cd.executer(rubrique, {100, QStringLiteral(" Heures "), QString(), QString(), QString(), false});
            cd.executer(rubrique, {2000, QStringLiteral("Salaire"), QStringLiteral("2"),
                                   QStringLiteral("F3[100]"), QStringLiteral("S"), true});
            cd.executer(rubrique, {3000, QStringLiteral("Prime"), QStringLiteral("1"),
                                   QStringLiteral("F3[200]"), QString(), false});
            cd.executer(rubrique, {4000, QStringLiteral("Congés"), QStringLiteral("3"), QString(),
                                   QStringLiteral("T"), false});
            // This line must disappear from the result, because the firm has lines of its own for
            // 2000. The two lines of 3000 below must survive, because the firm's 3000 has none.
            cd.executer(ligne, {2000, 1, QStringLiteral("REF")});
            cd.executer(ligne, {3000, 1, QStringLiteral("R31")});
            cd.executer(ligne, {3000, 2, QStringLiteral("R32")});
            // FAMC exists for 2000 in the reference only, so a question on FAMC=* must answer
            // false once the firm has its own rubrique 2000.
            cd.executer(membre, {2000, QStringLiteral("FAMC"), QStringLiteral("Z")});
            // The reference puts 3000 in FAMA with value 2 and the firm with value 1. Only FAMA=1
            // may match afterwards, which shows that the two sets of memberships are not merged.
            cd.executer(membre, {3000, QStringLiteral("FAMA"), QStringLiteral("2")});
            cd.executer(membre, {4000, QStringLiteral("FAMB"), QStringLiteral("Y")});
            // A leading blank and a trailing null character surround the list of values;
            // ValeursFamille must return "1;2" without either.
            cd.executer(QStringLiteral("INSERT INTO FAMILLE (FAM_CODE, FAM_VALEUR) VALUES (?, ?)"),
                        {QStringLiteral("FAMA"), QString(QStringLiteral(" 1;2") + QChar(0))});
        }
        // The cache files are made from the reference base, so this has to come after all the
        // inserts into it. The firm's rows below are not part of these files; the module lays them
        // over when it is built.
        generateur::EcrireCachesRubriques(cPaieCD(), cabinet.repCommun);
        TJetStore p(cPaie());
        // Besides label and formula, this row differs from the reference in its entry settings:
        // RUB_SAI_TYPE goes from "S" to empty and RUB_SAI_TAUX_PAT from true to false. Both firm
        // values must win, even though they are empty or false.
        p.executer(rubrique, {2000, QStringLiteral("Salaire du cabinet"), QStringLiteral("2"),
                              QStringLiteral("F3[101]"), QString(), false});
        // The label is replaced but the formula is left empty, so F3[200] of the reference stays
        // in force: an empty formula does not erase the inherited one.
        p.executer(rubrique, {3000, QStringLiteral("Prime du cabinet"), QStringLiteral("1"), QString(),
                              QString(), false});
        p.executer(rubrique,
                   {9001, QStringLiteral("Rubrique du cabinet"), QString(), QString(), QString(), false});
        p.executer(ligne, {2000, 1, QStringLiteral("P1")});
        p.executer(ligne, {2000, 2, QStringLiteral("P2")});
        p.executer(membre, {2000, QStringLiteral("FAMA"), QStringLiteral("1")});
        p.executer(membre, {2000, QStringLiteral("FAMB"), QStringLiteral("X")});
        p.executer(membre, {3000, QStringLiteral("FAMA"), QStringLiteral("1")});
    }
    // Collects LR_OPE in the table's own order, so the comparison also checks the order of the
    // lines. It walks the module's table itself and leaves its cursor at the end.
    static QStringList lignesRubrique(TModuleInfosVariables& m, int code) {
        QStringList l;
        TMemDataSet& t = m.KbmMemTableLigneRUBRIQUE();
        for (t.First(); !t.Eof(); t.Next())
            if (t.FieldByName(QStringLiteral("RUB_CODE"))->AsInteger() == code)
                l << t.FieldByName(QStringLiteral("LR_OPE"))->AsString();
        return l;
    }
};

TEST_F(InfosVariables, RubriquesDuCabinetSurLaReference) {
    remplir();
    ouvrirCommuns();
    TModuleInfosVariables m;
    struct Cas {
        int code;
        const char* libelle;
        const char* formule;
        QStringList lignes;
        bool perso;
    };
    // 100 is in the reference only, 2000 is replaced with its lines and formula, 3000 mixes the
    // firm's label with the reference's formula and lines, and 9001 is the firm's alone. The
    // unknown 5555 gives empty results and counts as a reference rubrique rather than raising an
    // error.
    const Cas cas[] = {
        {100, "Heures", "", {}, false},
        {2000, "Salaire du cabinet", "F3[101]", {QStringLiteral("P1"), QStringLiteral("P2")}, true},
        {3000, "Prime du cabinet", "F3[200]", {QStringLiteral("R31"), QStringLiteral("R32")}, true},
        {9001, "Rubrique du cabinet", "", {}, true},
        {5555, "", "", {}, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(m.LibelleRubrique(c.code), QString::fromUtf8(c.libelle));
        EXPECT_EQ(m.FormuleRubrique(c.code), QString::fromUtf8(c.formule));
        EXPECT_EQ(lignesRubrique(m, c.code), c.lignes);
        EXPECT_EQ(m.EstRubriquePerso(c.code), c.perso);
        EXPECT_EQ(m.TrouverBDDRubrique(c.code),
                  c.perso ? QStringLiteral("DB_C_PAIE") : QStringLiteral("DB_C_PAIECD"));
    }
    // The firm's row replaces the entry settings too.
    EXPECT_FALSE(m.SAIRubrique(2000).TxPat);
    // An unknown family gives an empty string, not an error. Qt compares a null and an empty
    // QString as equal, so this check does not tell them apart.
    EXPECT_EQ(m.ValeursFamille(QStringLiteral("FAMA")), QStringLiteral("1;2"));
    EXPECT_EQ(m.ValeursFamille(QStringLiteral("FAMZ")), QString());
}

TEST_F(InfosVariables, ReglagesDeLaRubrique) {
    remplir();
    ouvrirCommuns();
    TModuleInfosVariables m;
    struct Cas {
        int code;
        bool dixieme, maintien;
        QChar nature;
    };
    // 2000 has nature "S" in the reference, but the firm's empty value replaces it, hence the
    // blank. 4000 has no firm row and keeps its "T". The unknown 5555 gives the same neutral
    // settings as 100.
    const Cas cas[] = {{100, false, false, u' '},
                       {2000, false, true, u' '},
                       {3000, true, false, u' '},
                       {4000, true, true, u'T'},
                       {5555, false, false, u' '}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.code);
        const TInfosVariable i = m.InfosRubrique(c.code);
        EXPECT_EQ(i.RegleDixieme, c.dixieme);
        EXPECT_EQ(i.RegleMaintien, c.maintien);
        // Element 8 (index 7) carries 100 as soon as one of the two rules applies, and is
        // otherwise marked as not given with a zero amount. For 3000, type "1" sets RegleDixieme,
        // so ZeroNull[7] is false and the amount is 100.
        EXPECT_EQ(i.ZeroNull[7], !(c.dixieme || c.maintien));
        EXPECT_EQ(i.Montants[7], c.dixieme || c.maintien ? Monnaie::depuisUnites(100) : Monnaie());
        EXPECT_EQ(i.VarNat, c.nature);
        EXPECT_EQ(i.VarExcedentRetPrev, 3);
    }
    EXPECT_EQ(m.InfosRubrique(100).VarLib, QStringLiteral("Heures"));
}

TEST_F(InfosVariables, Familles) {
    remplir();
    ouvrirCommuns();
    TModuleInfosVariables m;
    // Memberships come out as quoted CODE=VALUE items separated by commas. The reference's FAMC is
    // missing because the firm's own memberships replace it.
    EXPECT_EQ(m.FamillesRubrique(2000), QStringLiteral("\"FAMA=1\",\"FAMB=X\""));
    struct Cas {
        int code;
        const char* familles;
        bool dedans;
    };
    // All criteria of a comma-separated list must hold, "*" accepts any value of the family, and
    // blanks around codes and values are ignored. An empty or blank list accepts the rubrique. The
    // family code must match whole, so "FAM=*" does not find FAMA, and repeating FAMA=1 makes the
    // answer false although one membership fits.
    const Cas cas[] = {
        {2000, "", true},
        {2000, "  ", true},
        {2000, "FAMA=1", true},
        {2000, " FAMA = 1 ", true},
        {2000, "FAMA=1,FAMB=*", true},
        {2000, "FAMA=2", false},
        {2000, "FAMA=1,FAMC=*", false},
        {2000, "FAM=*", false},
        {3000, "FAMA=1", true}, // the firm's membership
        {3000, "FAMA=2", false},
        {4000, "FAMA=1,FAMB=*", false},
        {100, "FAMB=*", false},
        {2000, "FAMA=1,FAMA=1", false},
        {2000, "FAMC=*", false},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(m.RubriqueEstDansFamilles(c.code, QString::fromUtf8(c.familles)), c.dedans)
            << c.code << " " << c.familles;
    // The search runs over both origins: for FAMB, 2000 comes from the firm and 4000 from the
    // reference. For FAMA=1, 3000 is found through the firm's value, since its reference value is
    // 2.
    EXPECT_EQ(m.ListeRubriquesFamilles(QStringLiteral("FAMB=*")), QStringLiteral("2000;4000"));
    EXPECT_EQ(m.ListeRubriquesFamilles(QStringLiteral("FAMA=1")), QStringLiteral("2000;3000"));
}

TEST_F(InfosVariables, FichiersDeCache) {
    // Opening the commons before touching the file ties the errors below to the construction of
    // the module, the only call left in each try block.
    ouvrirCommuns();
    const QString rubriques = cabinet.repCommun + QStringLiteral("/CacheRUBRIQUE.ZUV");
    QFile::remove(rubriques);
    try {
        TModuleInfosVariables m;
        // Reached only when the constructor did not throw. ADD_FAILURE records the failure without
        // leaving the test, so the second case still runs.
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Le fichier contenant les rubriques \"%1\" est inexistant ou introuvable")
                      .arg(rubriques));
    }
    {
        // The scope closes the file, which pushes the buffered bytes to disk before the module
        // reads it. The file now exists but its content is unreadable, a different error from a
        // missing file.
        QFile f(rubriques);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("format du fabricant");
    }
    try {
        TModuleInfosVariables m;
        ADD_FAILURE();
    } catch (const Exception& e) {
        // Only the beginning of the message is compared; anything after it is shown on failure but
        // not checked.
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("Le fichier des rubriques \"%1\" n'est pas dans le format attendu")
                .arg(rubriques)))
            << e.Message().toStdString();
    }
}

// General variable 500 changed in March and in September 2021: each month reads the row of the
// latest change not after it; one period module per month asked.
TEST_F(InfosVariables, VariableGeneraleDatee) {
    remplir();
    {
        TJetStore p(cPaie());
        const QString variable = QStringLiteral(
            "INSERT INTO VARIABLE (VAR_CODE, VAR_ANNEE, VAR_MOIS, VAR_LIB, VAR_NAT, VAR_BASE_SAL, VAR_CRDS) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)");
        // The three rows of variable 500 differ in label, base and CRDS, so a mix of two rows
        // would show up. The oldest one has a null base, which must be reported as not given.
        p.executer(variable, {500, 2021, 3, QStringLiteral("Mars"), QStringLiteral("M"), 1000.5, true});
        p.executer(variable, {500, 2021, 9, QStringLiteral("Septembre"), QString(), 2000, false});
        p.executer(variable, {500, 2020, 12, QStringLiteral("Ancien"), QString(), QVariant(), false});
        // The general label of 2000 is a single blank, while the commons hold a label of type B
        // for the same code. The latter must be the one returned, stripped of its outer blanks.
        p.executer(variable, {2000, 2021, 1, QStringLiteral(" "), QString(), QVariant(), false});
        p.executer(QStringLiteral(
            "INSERT INTO LIBELLE (LIB_TYPE, LIB_CODE, LIB_LIB) VALUES ('B', 2000, ' Libellé commun ')"));
    }
    ouvrirCommuns();
    TModuleInfosVariables m;
    struct Cas {
        int annee, mois;
        const char* libelle;
        bool montant; // element 1 given
        double base;
        bool crds;
    };
    // June 2021 falls between the two changes and reads March; September itself already reads the
    // new row, so the month of the change is included. February 2021 goes back to December 2020
    // and January 2022 keeps September's values across the year end. Nothing precedes November
    // 2020, so it gives an empty label and no amount, but still the code.
    const Cas cas[] = {
        {2021, 6, "Mars", true, 1000.5, true}, {2021, 9, "Septembre", true, 2000, false},
        {2021, 2, "Ancien", false, 0, false},  {2022, 1, "Septembre", true, 2000, false},
        {2020, 11, "", false, 0, false},       {2021, 3, "Mars", true, 1000.5, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(QStringLiteral("%1-%2").arg(c.annee).arg(c.mois).toStdString());
        const TInfosVariable i = m.InfosVariableGenerale(500, c.annee, c.mois);
        EXPECT_EQ(i.VarCode, 500);
        EXPECT_EQ(i.VarLib, QString::fromUtf8(c.libelle));
        // ZeroNull is true when the element is not given; the amount is then zero. Element 2 is
        // never filled in these rows and must stay marked as not given in every case.
        EXPECT_EQ(i.ZeroNull[0], !c.montant);
        EXPECT_EQ(i.Montants[0], Monnaie::depuisDouble(c.base, Arrondi::AuPlusProchePair));
        EXPECT_TRUE(i.ZeroNull[1]);
        EXPECT_EQ(i.CRDS, c.crds);
    }
    EXPECT_EQ(m.InfosVariableGenerale(500, 2021, 6).VarNat, u'M');
    // Six different months were asked in the loop, and the repeated call for June 2021 just above
    // reused its module.
    EXPECT_EQ(m.ListeDataModules().size(), 6u);
    // The key is the month on two places, filled with a blank, followed by the year: June 2021
    // gives " 62021".
    ASSERT_TRUE(m.ListeDataModules().count(QStringLiteral(" 62021")));

    // The commons' label comes last, over the general one.
    EXPECT_EQ(m.InfosVariableGenerale(2000, 2021, 3).VarLib, QStringLiteral("Libellé commun"));

    // Init empties the list. Three calls over two different months then leave two modules, since
    // the second request for March finds the first one's.
    m.Init();
    m.InfosVariableGenerale(500, 2021, 3);
    m.InfosVariableGenerale(500, 2021, 4);
    m.InfosVariableGenerale(500, 2021, 3);
    EXPECT_EQ(m.ListeDataModules().size(), 2u);
}

// Fund and agreement levels of variable 600: the firm's agreement C01 reads the firm's values only;
// the reference agreement C02 reads the reference values, but the firm's for the firm's fund CAB1.
TEST_F(InfosVariables, CaissesEtConventions) {
    remplir();
    // Variable code and date are fixed, so the rows differ by agreement, fund and amounts alone.
    // An empty fund code marks the value of the agreement as a whole.
    const QString conv = QStringLiteral("INSERT INTO VARIABLE_CONVENTIONNELLE (PC_CODE, TB_CODE, VC_CODE, "
                                        "VC_ANNEE, VC_MOIS, VC_BASE_SAL, VC_TX_SAL) "
                                        "VALUES (?, ?, 600, 2021, 1, ?, ?)");
    const QVariant vide;
    {
        TJetStore cd(cPaieCD());
        cd.executer(QStringLiteral("INSERT INTO PARAMETRE_CONVENTIONNEL (PC_CODE) VALUES ('C02')"));
        cd.executer(conv, {QStringLiteral("C02"), QString(), 20, vide});
        cd.executer(conv, {QStringLiteral("C02"), QStringLiteral("#URS"), vide, 4});
        // The values 99 here and 77 below are decoys: CAB1 is the firm's fund and C01 the firm's
        // agreement, so neither may be read from the reference. The firm's 55 for C02 without a
        // fund is the decoy in the other direction.
        cd.executer(conv, {QStringLiteral("C02"), QStringLiteral("CAB1"), vide, 99});
        cd.executer(conv, {QStringLiteral("C01"), QString(), 77, vide});
    }
    {
        TJetStore p(cPaie());
        p.executer(QStringLiteral("INSERT INTO PARAMETRE_CONVENTIONNEL (PC_CODE) VALUES ('C01')"));
        p.executer(QStringLiteral("INSERT INTO TYPE_BORDEREAU (TB_CODE) VALUES ('#URS'), ('CAB1')"));
        // General level, the base under all the others: an element that no higher level gives
        // keeps 10 or 1.
        p.executer(
            QStringLiteral("INSERT INTO VARIABLE (VAR_CODE, VAR_ANNEE, VAR_MOIS, VAR_BASE_SAL, VAR_TX_SAL) "
                           "VALUES (600, 2021, 1, 10, 1)"));
        p.executer(
            QStringLiteral("INSERT INTO VAR_CAISSE (TB_CODE, VARC_CODE, VARC_ANNEE, VARC_MOIS, VARC_TX_SAL) "
                           "VALUES ('#URS', 600, 2021, 1, 2), ('CAB1', 600, 2021, 1, 3)"));
        p.executer(
            QStringLiteral("INSERT INTO LIGNE_CAISSE (TB_CODE, RUB_CODE, PODC_LIB) VALUES ('#URS', 600, "
                           "' Ligne URSSAF ')"));
        p.executer(conv, {QStringLiteral("C02"), QStringLiteral("CAB1"), vide, 5});
        p.executer(conv, {QStringLiteral("C02"), QString(), 55, vide});
        p.executer(conv, {QStringLiteral("C01"), QString(), 30, vide});
        p.executer(conv, {QStringLiteral("C01"), QStringLiteral("#URS"), vide, 6});
    }
    ouvrirCommuns();
    TModuleInfosVariables m;
    struct Cas {
        const char* convention; // "-": fund level
        const char* caisse;
        int base, taux;
        const char* libelle;
    };
    // Levels are laid over one another element by element. For C02 with CAB1, the base 20 comes
    // from the reference row without a fund and the rate 5 from the firm's row for that fund. For
    // C02 alone no rate is given, so the general 1 remains. The label follows the fund's line,
    // which exists for #URS only, and is trimmed.
    const Cas cas[] = {
        {"-", "", 10, 1, ""},   {"-", "#URS", 10, 2, "Ligne URSSAF"},   {"-", "CAB1", 10, 3, ""},
        {"C02", "", 20, 1, ""}, {"C02", "#URS", 20, 4, "Ligne URSSAF"}, {"C02", "CAB1", 20, 5, ""},
        {"C01", "", 30, 1, ""}, {"C01", "#URS", 30, 6, "Ligne URSSAF"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.convention) + " " + c.caisse);
        const QString caisse = QString::fromUtf8(c.caisse);
        const TInfosVariable i =
            qstrcmp(c.convention, "-") == 0
                ? m.InfosVariableCaisse(600, 2021, 6, caisse)
                : m.InfosVariableConventionnelle(600, 2021, 6, QString::fromUtf8(c.convention), caisse);
        EXPECT_EQ(i.Montants[0], Monnaie::depuisUnites(c.base));
        EXPECT_EQ(i.Montants[1], Monnaie::depuisUnites(c.taux));
        EXPECT_EQ(i.VarLib, QString::fromUtf8(c.libelle));
    }
    // Returns the text of an EGestion, or an empty string when nothing is thrown, which then fails
    // the comparison. An exception of another type is not caught and fails the test by itself.
    auto message = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const EGestion& e) {
            return e.Message();
        }
        return QString();
    };
    // An unknown fund or agreement is refused with its code in the message, rather than falling
    // back on the general values.
    EXPECT_EQ(message([&] { m.InfosVariableCaisse(600, 2021, 6, QStringLiteral("XXX")); }),
              QStringLiteral("La caisse \"XXX\" n'existe pas !"));
    EXPECT_EQ(
        message([&] { m.InfosVariableConventionnelle(600, 2021, 6, QStringLiteral("C09"), QString()); }),
        QStringLiteral("Le paramètre conventionnel \"C09\" n'existe pas !"));
}

// The establishment formulas follow the establishment asked; the same one is not read again until
// reset. Memories come from the reference commons.
TEST_F(InfosVariables, FormulesEtMemoires) {
    const QString vbe = QStringLiteral("INSERT INTO VARIABLE_BRUT_ETAB (ETA_CODE, RUB_CODE, VBE_SAL_RET, "
                                       "VBE_ELEM_NON_AFFECT, VBE_BASE_MIN_COT) VALUES (?, ?, ?, ?, ?)");
    {
        TJetStore d(baseMillesime(2025));
        d.executer(vbe, {QStringLiteral("E1"), 100, true, true, false});
        // Taken with the line above, this shows the rule for non-allocated elements: 100 has both
        // VBE_SAL_RET and VBE_ELEM_NON_AFFECT and is left out of that formula, while 200 has the
        // second alone and is kept. 400 has no flag and must appear nowhere.
        d.executer(vbe, {QStringLiteral("E1"), 200, false, true, true});
        d.executer(vbe, {QStringLiteral("E1"), 300, true, false, true});
        d.executer(vbe, {QStringLiteral("E1"), 400, false, false, false});
        d.executer(vbe, {QStringLiteral("E2"), 500, false, true, false});
        TJetStore(cPaieCD()).executer(
            QStringLiteral("INSERT INTO MEMOIRE (MEM_CODE, MEM_NUM) VALUES ('CUMUL', 12)"));
    }
    ASSERT_TRUE(ouvrirDossierPaie(2025));
    TModuleInfosVariables m;
    // Formulas start with "0", so an establishment without a matching rubrique still gets a valid
    // expression, the plain "0" expected further down.
    EXPECT_EQ(m.RetournerFormuleSalaireRetablit(QStringLiteral("E1")),
              QStringLiteral("0 + F3[100] + F3[300]"));
    EXPECT_EQ(m.RetournerFormuleEltNonAffAbs(QStringLiteral("E1")), QStringLiteral("0 + F3[200]"));
    EXPECT_EQ(m.RetournerFormuleBaseMinCot(QStringLiteral("E1")), QStringLiteral("0 + F3[200] + F3[300]"));
    // The quotes belong to the code being looked up: it is compared as text, matches no
    // establishment and gives the empty formula. Asking for it also changes the current
    // establishment, so E2 is read afresh next.
    EXPECT_EQ(m.RetournerFormuleSalaireRetablit(QStringLiteral("E' OR 'x'='x")), QStringLiteral("0"));
    EXPECT_EQ(m.RetournerFormuleEltNonAffAbs(QStringLiteral("E2")), QStringLiteral("0 + F3[500]"));
    // Added after E2 was read. The next line asks for another formula of E2 and still gets "0", so
    // one reading prepares all the formulas of an establishment; ReinitialiserVariableFormule is
    // what makes the new row visible.
    TJetStore(baseMillesime(2025)).executer(vbe, {QStringLiteral("E2"), 600, true, false, false});
    EXPECT_EQ(m.RetournerFormuleSalaireRetablit(QStringLiteral("E2")), QStringLiteral("0"));
    m.ReinitialiserVariableFormule();
    EXPECT_EQ(m.RetournerFormuleSalaireRetablit(QStringLiteral("E2")), QStringLiteral("0 + F3[600]"));
    // The module drops what it holds, but the payroll data module still has the dossier open, so
    // the formula of E1 can be read again.
    m.FermerDossier();
    EXPECT_EQ(m.RetournerFormuleSalaireRetablit(QStringLiteral("E1")),
              QStringLiteral("0 + F3[100] + F3[300]"));

    EXPECT_EQ(m.GetNumMemoire(QStringLiteral("CUMUL")), QStringLiteral("12"));
    EXPECT_EQ(m.GetNumMemoire(QStringLiteral("AUTRE")), QString());
}

// The plan lines of the dossier's vintage 2025: a firm plan hides the reference plan of its code
// whole; a plan valid up to an earlier vintage, or a line ended before the year or starting after
// it, is left out; a blank bound (zero date or none) limits nothing.
TEST_F(InfosVariables, LignesDesPlansDePaie) {
    const QString plan =
        QStringLiteral("INSERT INTO PLAN_PAIE (PP_CODE, PP_LIB, PP_MIL_VAL) VALUES (?, ?, ?)");
    const QString ligne = QStringLiteral("INSERT INTO LIGNE_PLAN_PAIE (PP_CODE, RUB_CODE, LPP_PER_DEB_VAL, "
                                         "LPP_PER_FIN_VAL) VALUES (?, ?, ?, ?)");
    const QVariant aucune;
    // Day zero of the Jet date type, which stands for an empty date.
    const QDate zero(1899, 12, 30);
    {
        TJetStore cd(cPaieCD());
        cd.executer(plan, {QStringLiteral("P1"), QStringLiteral("Référence"), QString()});
        cd.executer(plan, {QStringLiteral("P2"), QStringLiteral("Référence"), QStringLiteral("2025")});
        cd.executer(plan, {QStringLiteral("P3"), QStringLiteral("Ancien"), QStringLiteral("2024")});
        cd.executer(plan, {QStringLiteral("P4"), QStringLiteral("Sans millésime"), aucune});
        cd.executer(ligne, {QStringLiteral("P1"), 100, aucune, aucune});
        cd.executer(ligne, {QStringLiteral("P1"), 300, aucune, aucune});
        cd.executer(ligne, {QStringLiteral("P2"), 100, zero, zero});
        // Against the year 2025, this line ended the day before it starts and the next one begins
        // the day after it ends, so both are left out. The line of 400 overlaps January 2025 and
        // that of P4 starts on 31 December 2025: one common day is enough to be kept.
        cd.executer(ligne, {QStringLiteral("P2"), 200, QDate(2024, 1, 1), QDate(2024, 12, 31)});
        cd.executer(ligne, {QStringLiteral("P2"), 300, QDate(2026, 1, 1), aucune});
        cd.executer(ligne, {QStringLiteral("P2"), 400, QDate(2024, 6, 1), QDate(2025, 1, 31)});
        cd.executer(ligne, {QStringLiteral("P3"), 100, aucune, aucune});
        cd.executer(ligne, {QStringLiteral("P4"), 500, QDate(2025, 12, 31), aucune});
    }
    {
        TJetStore p(cPaie());
        p.executer(plan, {QStringLiteral("P1"), QStringLiteral("Cabinet"), QStringLiteral("2026")});
        p.executer(plan, {QStringLiteral("P5"), QStringLiteral("Cabinet expiré"), QStringLiteral("2020")});
        // Two lines share the same plan and rubrique, and both must be kept: the table's key does
        // not have to be unique.
        p.executer(ligne, {QStringLiteral("P1"), 200, aucune, aucune});
        p.executer(ligne, {QStringLiteral("P1"), 200, zero, aucune});
        p.executer(ligne, {QStringLiteral("P5"), 100, aucune, aucune});
    }
    ASSERT_TRUE(ouvrirDossierPaie(2025));
    TModuleInfosVariables m;
    TMemDataSet& t = m.KbmMemTableLignePlanPaie();
    QStringList lues;
    for (t.First(); !t.Eof(); t.Next())
        lues << t.FieldByName(QStringLiteral("PP_CODE"))->AsString() + u':' +
                    t.FieldByName(QStringLiteral("RUB_CODE"))->AsString();
    // The lines come in order of plan, then rubrique. P1 shows the firm's two lines and none of
    // the reference's 100 and 300. P3 and P5 are missing because their last vintages, 2024 and
    // 2020, are past, whereas P2 is still valid in 2025 itself.
    EXPECT_EQ(lues, (QStringList{QStringLiteral("P1:200"), QStringLiteral("P1:200"), QStringLiteral("P2:100"),
                                 QStringLiteral("P2:400"), QStringLiteral("P4:500")}));
    // The lookup relies on the table being indexed by plan and rubrique, in that order.
    EXPECT_TRUE(t.FindKey({QStringLiteral("P2"), 400}));
    EXPECT_FALSE(t.FindKey({QStringLiteral("P1"), 100}));
    // P5 has expired and has no line in the table, yet it still counts as a firm plan.
    EXPECT_TRUE(m.EstPlanPaiePerso(QStringLiteral("P5")));
}

// The dossier caches: agreements of the establishments and activities, and each period module's
// dossier rows, kept while the dossier is open and dropped when it closes.
TEST_F(InfosVariables, CachesDuDossier) {
    {
        TJetStore d(baseMillesime(2025));
        const QString eta = QStringLiteral("INSERT INTO ETABLISSEMENT (ETA_CODE, PC_CODE) VALUES (?, ?)");
        // Only E1 has an agreement. The empty code of E2 and the null of E3 are treated alike:
        // neither establishment enters the list.
        d.executer(eta, {QStringLiteral("E1"), QStringLiteral("C01")});
        d.executer(eta, {QStringLiteral("E2"), QString()});
        d.executer(eta, {QStringLiteral("E3"), QVariant()});
        const QString act = QStringLiteral("INSERT INTO ACTIVITE (ACT_CODE, SAL_CODE, ETA_CODE, PC_CODE) "
                                           "VALUES (?, 'S1', ?, ?)");
        d.executer(act, {901, QStringLiteral("E1"), QStringLiteral("C02")});
        d.executer(act, {902, QStringLiteral("E2"), QVariant()});
        const QString var = QStringLiteral("INSERT INTO VARIABLE (ETA_CODE, ACT_CODE, VAR_CODE, VAR_PERIODE, "
                                           "VAR_VALEUR) VALUES (?, ?, 500, ?, ?)");
        // Two rows belong to period 3, one for the establishment and one for activity 901. The row
        // of period 4 must not be counted in March's cache.
        d.executer(var, {QStringLiteral("E1"), 0, 3, 1.5});
        d.executer(var, {QString(), 901, 3, 2.5});
        d.executer(var, {QStringLiteral("E1"), 0, 4, 9.0});
    }
    ouvrirCommuns();
    {
        TModuleInfosVariables sansDossier;
        EXPECT_FALSE(sansDossier.ParamConvEstEnCache());
        // Without an open dossier the request to turn the cache on has no effect and raises no
        // error.
        sansDossier.InfosActEnCache(true);
        EXPECT_FALSE(sansDossier.VarDossierEstEnCache());
    }
    ASSERT_TRUE(ouvrirDossierPaie(2025));
    TModuleInfosVariables m;
    EXPECT_TRUE(m.ParamConvEstEnCache());
    EXPECT_EQ(m.ListeInfosEta().value(QStringLiteral("E1")), QStringLiteral("C01"));
    EXPECT_FALSE(m.ListeInfosEta().contains(QStringLiteral("E2")));
    EXPECT_FALSE(m.ListeInfosEta().contains(QStringLiteral("E3")));
    // An activity's entry is its establishment and its agreement separated by ";". Unlike
    // establishments, an activity without an agreement stays in the list, with nothing after the
    // separator.
    EXPECT_EQ(m.ListeInfosAct().value(QStringLiteral("901")), QStringLiteral("E1;C02"));
    EXPECT_EQ(m.ListeInfosAct().value(QStringLiteral("902")), QStringLiteral("E2;"));

    m.InfosVariableGenerale(500, 2025, 2); // made before the cache is on, filled when it turns on
    m.InfosActEnCache(true);
    m.InfosVariableGenerale(500, 2025, 3);
    m.InfosVariableGenerale(500, 2031, 3); // a vintage the dossier does not manage: no rows, no error
    struct Cas {
        const char* cle;
        int lignes; // -1: closed
    };
    // An open table with no rows differs from a closed one: February 2025 was read and has none,
    // while 2031 has no base to read and stays closed.
    for (const Cas& c : {Cas{" 22025", 0}, Cas{" 32025", 2}, Cas{" 32031", -1}}) {
        SCOPED_TRACE(c.cle);
        TMemDataSet& t = m.ListeDataModules().at(QString::fromLatin1(c.cle))->kbmMemTableVARIABLE_DOSSIER();
        EXPECT_EQ(t.Active(), c.lignes >= 0);
        if (c.lignes >= 0) {
            EXPECT_EQ(t.RecordCount(), c.lignes);
        }
    }
    // The reference is kept past FermerDossier to check that the table is closed while its period
    // module stays in the list.
    TMemDataSet& mars = m.ListeDataModules().at(QStringLiteral(" 32025"))->kbmMemTableVARIABLE_DOSSIER();
    // The key is establishment, activity, variable. The activity's row carries an empty
    // establishment code, so it is found with an empty string and not with E1.
    ASSERT_TRUE(mars.FindKey({QString(), 901, 500}));
    EXPECT_DOUBLE_EQ(mars.FieldByName(QStringLiteral("VAR_VALEUR"))->AsFloat(), 2.5);

    m.FermerDossier();
    EXPECT_FALSE(m.ParamConvEstEnCache());
    EXPECT_FALSE(m.VarDossierEstEnCache());
    EXPECT_TRUE(m.ListeInfosEta().isEmpty());
    EXPECT_TRUE(m.ListeInfosAct().isEmpty());
    EXPECT_FALSE(mars.Active());
}

// The dossier's levels over a firm with the vintages 2024 and 2025, the dossier opened on 2025.
class VariablesDuDossier : public FixturePaie {
protected:
    // 2024 is created beside 2025 so that a test can look into a vintage other than the one of the
    // open dossier.
    void SetUp() override {
        FixturePaie::SetUp();
        ouvrirCabinetPaie({2024, 2025});
        RepCommun = cabinet.repCommun;
    }
};

// One establishment row laid over the general value of its variable (element 1 given 10, element 2
// given 20, label "Général"): within the row an amount wins over a grid and a grid over a list; a
// one-blank label hides the inherited one, an empty one keeps it. Read from the dossier's table
// and from the period's cache alike; an activity row comes over its establishment's.
TEST_F(VariablesDuDossier, SurchargeDUneLigne) {
    struct Cas {
        int code;
        QVariant montant, grille, liste, libelle;
        bool donne; // element 1 given by an amount
        double base;
        const char *attenduGrille, *attenduListe, *attenduLibelle;
    };
    const QVariant rien;
    // 501 fills all three sources and keeps the amount alone; 502 drops the amount and keeps the
    // grid; 503 has the list alone. A grid or a list also hides the inherited 10, so element 1 is
    // then no longer given as an amount. With nothing filled, as in 504 and 505, the general 10
    // comes through.
    const Cas cas[] = {
        {501, 5.5, QStringLiteral("G1"), QStringLiteral("100;200"), rien, true, 5.5, "", "", "Général"},
        {502, rien, QStringLiteral("G1"), QStringLiteral("100;200"), rien, false, 0, "G1", "", "Général"},
        {503, rien, rien, QStringLiteral("100"), QStringLiteral(" "), false, 0, "", "100", " "},
        {504, rien, rien, rien, QString(), true, 10, "", "", "Général"},
        {505, rien, rien, rien, QStringLiteral("Propre"), true, 10, "", "", "Propre"},
    };
    {
        TJetStore p(cPaie());
        for (const Cas& c : cas)
            p.executer(
                QStringLiteral("INSERT INTO VARIABLE (VAR_CODE, VAR_ANNEE, VAR_MOIS, VAR_LIB, VAR_BASE_SAL, "
                               "VAR_TX_SAL) VALUES (?, 2025, 1, 'Général', 10, 20)"),
                {c.code});
        TJetStore d(baseMillesime(2025));
        d.executer(QStringLiteral("INSERT INTO ETABLISSEMENT (ETA_CODE) VALUES ('E1')"));
        // Attaches activity 901 to E1, the link through which it inherits the establishment's
        // values.
        d.executer(
            QStringLiteral("INSERT INTO ACTIVITE (ACT_CODE, SAL_CODE, ETA_CODE) VALUES (901, 'S1', 'E1')"));
        for (const Cas& c : cas)
            d.executer(
                QStringLiteral(
                    "INSERT INTO VARIABLE (ETA_CODE, ACT_CODE, VAR_CODE, VAR_PERIODE, VAR_BASE_SAL, "
                    "GRI_BASE_SAL, VAR_BASE_SAL_RUB_SELECT, VAR_LIB) VALUES ('E1', 0, ?, 3, ?, ?, ?, ?)"),
                {c.code, c.montant, c.grille, c.liste, c.libelle});
        // The activity's row sets the rate alone, so the two amounts checked on the activity come
        // from different levels: 5.5 from E1 and 7 from this row.
        d.executer(
            QStringLiteral("INSERT INTO VARIABLE (ETA_CODE, ACT_CODE, VAR_CODE, VAR_PERIODE, VAR_TX_SAL) "
                           "VALUES ('', 901, 501, 3, 7)"));
    }
    ASSERT_TRUE(ouvrirDossierPaie(2025));
    TModuleInfosVariables m;
    // The same expectations run first on the dossier's table and then on the period cache, so a
    // difference between the two ways of reading shows up as a failure of the second pass alone.
    for (bool enCache : {false, true}) {
        m.InfosActEnCache(enCache);
        for (const Cas& c : cas) {
            SCOPED_TRACE(QStringLiteral("%1 cache %2").arg(c.code).arg(enCache).toStdString());
            const TInfosVariable i = m.InfosVariableEtablissement(c.code, 2025, 3, QStringLiteral("E1"),
                                                                  QString(), QString(), nullptr, false);
            EXPECT_EQ(i.VarCode, c.code);
            EXPECT_EQ(i.ZeroNull[0], !c.donne);
            EXPECT_EQ(i.Montants[0], Monnaie::depuisDouble(c.base, Arrondi::AuPlusProchePair));
            EXPECT_EQ(i.GriCode[0], QString::fromLatin1(c.attenduGrille));
            EXPECT_EQ(i.RubsTot[0], QString::fromLatin1(c.attenduListe));
            EXPECT_EQ(i.VarLib, QString::fromUtf8(c.attenduLibelle));
            // No establishment row touches element 2, so the general 20 must pass through
            // unchanged whatever happened to element 1.
            EXPECT_EQ(i.Montants[1], Monnaie::depuisDouble(20, Arrondi::AuPlusProchePair));
        }
        const TInfosVariable a = m.InfosVariableActivite(501, 2025, 3, 901);
        EXPECT_EQ(a.Montants[0], Monnaie::depuisDouble(5.5, Arrondi::AuPlusProchePair));
        EXPECT_EQ(a.Montants[1], Monnaie::depuisDouble(7, Arrondi::AuPlusProchePair));
        // The upper level and a list that leaves the code out keep the inherited value.
        const QStringList autres{QStringLiteral("999")};
        // 501 is not in the list {999}, so the activity's own 7 is ignored and the rate returns to
        // the 20 inherited through E1.
        EXPECT_EQ(m.InfosVariableActivite(501, 2025, 3, 901, &autres, &autres, false).Montants[1],
                  Monnaie::depuisDouble(20, Arrondi::AuPlusProchePair));
        EXPECT_TRUE(m.InfosVariableEtablissement(501, 2025, 3, QStringLiteral("E1"), QString(), QString(),
                                                 nullptr, true)
                        .ZeroNull[0] == false);
    }
}

// A lookup in the former vintage reads its base through the dossier tables, and they are pointed
// back at the dossier's base afterwards, also when the lookup fails.
TEST_F(VariablesDuDossier, TablesRemisesSurLeDossier) {
    {
        // These rows exist in the 2024 base only. Finding 42 and "Libellé 2024" while the dossier
        // is open on 2025 therefore proves that the former base was read.
        TJetStore d(baseMillesime(2024));
        d.executer(
            QStringLiteral("INSERT INTO VARIABLE (ETA_CODE, ACT_CODE, VAR_CODE, VAR_PERIODE, VAR_BASE_SAL) "
                           "VALUES ('E1', 0, 500, 3, 42)"));
        d.executer(QStringLiteral("INSERT INTO LIBELLE (ETA_CODE, LIB_TYPE, LIB_CODE, LIB_LIB) "
                                  "VALUES ('', 'B', 500, 'Libellé 2024')"));
    }
    ASSERT_TRUE(ouvrirDossierPaie(2025));
    TModuleInfosVariables m;
    TDataModuleBDDPaie& paie = DataModuleBDDPaie();
    // Checks both the base name and that the tables are open again: a table pointed back but left
    // closed would break the next reading of the dossier.
    auto surLeDossier = [&] {
        for (TZuvTable* t :
             {paie.TableVARIABLEDossier(), paie.TableLIGNE_CAISSEDossier(), paie.TableLIBELLEDossier()}) {
            EXPECT_EQ(t->DatabaseName(), QStringLiteral("DB_D_PAIE"));
            EXPECT_TRUE(t->Active());
        }
    };
    const TInfosVariable i = m.InfosVariableEtablissement(500, 2024, 3, QStringLiteral("E1"), QString(),
                                                          QString(), nullptr, false);
    EXPECT_EQ(i.Montants[0], Monnaie::depuisDouble(42, Arrondi::AuPlusProchePair));
    EXPECT_EQ(i.VarLib, QStringLiteral("Libellé 2024"));
    surLeDossier();
    // The establishment and period are the ones that succeeded above; the unknown code makes the
    // lookup fail, and the tables must still come back to the dossier.
    EXPECT_THROW(m.InfosVariableEtablissement(500, 2024, 3, QStringLiteral("E1"), QStringLiteral("INCONNU"),
                                              QString(), nullptr, false),
                 EGestion);
    surLeDossier();

    // The module and the payroll data module are closed one after the other. With no dossier left
    // to read, asking for an activity is an error and does not return general values.
    m.FermerDossier();
    DataModuleBDDPaie().FermerDossier();
    EXPECT_THROW(m.InfosVariableActivite(500, 2025, 3, 901), EGestion);
}

} // namespace
