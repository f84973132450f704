// The dossier sheet of the GED on a generated firm ("1", dossier 0001 open in accounting, exercise
// 2025): client sheet rubrics from DOSSIER rows, bank and recipient actions, fiscal years and
// their periods, a payroll-only dossier through the payroll hooks, and the bulk sending with its
// report. The GED program is not installed here: a run stops at its checks (a warning) and leaves
// the actions built for the test to read.
#include "ged/U_UtilsGed.h"

#include "environment/donnees/D_BDDCommun.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "tests/accounting/support/FixtureCompta.h"
#include "tests/ged/support/FenetresErreurs.h"
#include "tests/ged/support/Textes.h"
#include "tests/support/GardeCrochets.h"

#include <optional>

// The GED utilities' names are seen by this file's code alone: in a unity unit a directive at
// file scope would make them meet the client library's document classes in the headers that
// follow.
namespace test_fiche {
using namespace U_UtilsGed;
using test::jourCompta;
using test::liste;

namespace {

// The value of the first tag of that name; nullopt when absent.
std::optional<QString> balise(const TListeBalise& l, const QString& nom) {
    for (int i = 0; i < l.Count(); ++i)
        if (l[i].Nom() == nom)
            return l[i].GetValeur();
    return std::nullopt;
}
// The optional keeps two results apart that the tests treat differently: nullopt means the tag was
// not emitted, an empty string means it was emitted with no value.
std::optional<QString> rubrique(const TAction& a, const char* nom) {
    return balise(a.Rubriques(), QLatin1String(nom));
}
std::optional<QString> parametre(const TAction& a, const char* nom) {
    return balise(a.Parametres(), QLatin1String(nom));
}
// Keeps the order of emission and any duplicates, so a comparison with a list also checks the
// sequence.
QStringList noms(const TListeBalise& l) {
    QStringList r;
    for (int i = 0; i < l.Count(); ++i)
        r << l[i].Nom();
    return r;
}
// The pointers lead into the list held by g: collect them once the actions are built, and use them
// while g lives.
QList<const TAction*> actions(TGedVantor& g, TValAction type) {
    QList<const TAction*> r;
    for (int i = 0; i < g.Actions().Count(); ++i)
        if (g.Actions()[i].Action() == type)
            r << &g.Actions()[i];
    return r;
}

} // namespace

class FicheDossier : public FixtureDossierCompta {
protected:
    void SetUp() override {
        FixtureDossierCompta::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be tested here before going on.
        if (HasFatalFailure())
            return;
        // The current program is a global; it is saved here and put back in TearDown so that other
        // fixtures find it unchanged.
        appli = AppliEnCours;
        AppliEnCours = aCompta;
    }
    void TearDown() override {
        AppliEnCours = appli;
        FixtureDossierCompta::TearDown();
    }
    void completerDossier(TJetStore& base) override {
        // The base part goes first, since the UPDATE below has no WHERE clause and changes only
        // rows that already exist.
        FixtureDossierCompta::completerDossier(base);
        // Exercises 1 and 2 (2024, 2023) before the current one; the association data.
        base.executer(
            QStringLiteral(
                "UPDATE PARAMETRE_COMPTA SET PAR_DEB_EX1 = ?, PAR_FIN_EX1 = ?, PAR_DEB_EX2 = ?, "
                "PAR_FIN_EX2 = ?, PAR_NUMADH = \"ADH-7\", PAR_ID_OGA = \"OGA1\", PAR_ID_CDI = \"SIE9\", "
                "PAR_ID_CONSEIL = \"CONS\", PAR_ID_OGA_ANNEE = \"2019\""),
            {jourCompta(2024, 1, 1), jourCompta(2024, 12, 31), jourCompta(2023, 1, 1),
             jourCompta(2023, 12, 31)});
    }
    static void commun(const QString& sql) { ExecuterSQL(QStringLiteral("DB_C_COMMUN"), sql); }
    // The Refresh matters: the parameter table is already open, and without it the code under test
    // could go on reading the row as it was before the UPDATE.
    static void parametres(const QString& sql) {
        executerDossier(sql);
        DataModuleBDDCompta().TablePARAMETRE()->Refresh();
    }
    // Bank accounts: 1 and 2 of dossier 0001 (2 is its default), 3 of another firm's dossier 0001.
    static void banques() {
        commun(QStringLiteral("UPDATE DOSSIER SET BQE_CODE = 2 WHERE DOS_CODE = \"0001\""));
        // Account 1 has an empty BQE_DOM, an "&" in its name and a mandate date, to exercise the
        // fallback to the name, the escaping and the date format.
        commun(QStringLiteral(
            "INSERT INTO BANQUE (BQE_CODE, CAB_CODE, DOS_CODE, BQE_LIB, BQE_ETAB, BQE_GUICHET, BQE_CPT, "
            "BQE_IBAN, "
            "BQE_SWIFT, BQE_DOM, BQE_NUM_VOIE, BQE_NAT_VOIE, BQE_POSTAL, BQE_BUREAU, BQE_RUM, BQE_DATE_RUM, "
            "BQE_RECUP_YAV) VALUES (1, \"1\", \"0001\", \"Banque Populaire & Co\", \"10107\", \"00175\", "
            "\"00020103010\", \"FR76\", \"\", \"\", \"3\", \"rue Neuve\", \"69001\", \"LYON\", \"RUM-1\", "
            "45000, FALSE)"));
        // Account 2 is the opposite case: a name longer than 30 characters, a domiciliation with
        // spaces around it, and no mandate date.
        commun(QStringLiteral(
            "INSERT INTO BANQUE (BQE_CODE, CAB_CODE, DOS_CODE, BQE_LIB, BQE_ETAB, BQE_GUICHET, BQE_CPT, "
            "BQE_IBAN, "
            "BQE_SWIFT, BQE_DOM, BQE_NUM_VOIE, BQE_NAT_VOIE, BQE_POSTAL, BQE_BUREAU, BQE_RUM, BQE_RECUP_YAV) "
            "VALUES "
            "(2, \"1\", \"0001\", \"Crédit du Nord centre-ville de Lyon Part-Dieu\", \"30076\", \"02011\", "
            "\"12345678901\", \"FR7630076\", \"NORDFRPP\", \" Agence Part-Dieu \", \"12\", \"cours "
            "Lafayette\", "
            "\"69003\", \"LYON\", \"\", FALSE)"));
        // Same dossier code but firm "2": a selection on DOS_CODE alone would wrongly pick this
        // row.
        commun(
            QStringLiteral("INSERT INTO BANQUE (BQE_CODE, CAB_CODE, DOS_CODE, BQE_LIB, BQE_RECUP_YAV) VALUES "
                           "(3, \"2\", \"0001\", \"Autre cabinet\", FALSE)"));
    }

    TAppli appli = 0;
    TInterceptionMessages boites;
    // Must stay declared before the two references below, which are bound to its members in
    // declaration order.
    test::FenetresErreursFermees erreurs;
    QList<QStringList>& fenetres = erreurs.lignes;
    QStringList& titres = erreurs.titres;
};

// Each case updates the same row and leaves the other columns alone, so settings pile up from case
// to case; that is why SIRET sets DOS_SIREN again after the short one. Cases that need no dossier
// change use DOS_CEE = "" as a filler, because the SET clause cannot be empty. Example: DOS_CEE
// "12" and SIREN "123456789" give "FR12123456789", while an eight-digit SIREN gives a rubric that
// is present but empty.
TEST_F(FicheDossier, ClientSheetRubricsFollowTheDossierRow) {
    const struct {
        const char* nom;
        const char* dossier;   // SET clause of the DOSSIER row of 0001
        const char* parametre; // SET clause of PARAMETRE_COMPTA, or nullptr
        const char* rubrique;
        const char* attendu; // nullptr: rubric absent
    } cas[] = {
        {"blank group type", "DOS_GRP_TYPE = \" \"", nullptr, "ADR_I_TYPEINT_FISC", nullptr},
        {"group head", "DOS_GRP_TYPE = \"M\", DOS_GRP_SORTIE = TRUE", nullptr, "ADR_B_SSF", "1"},
        {"group member", "DOS_GRP_TYPE = \"F\", DOS_GRP_MERE = \"0009\"", nullptr, "ADR_I_TYPEINT_FISC", "3"},
        {"VAT number", "DOS_CEE = \"12\", DOS_SIREN = \"123456789\"", nullptr, "ADR_NUMTVA", "FR12123456789"},
        {"VAT number of a short SIREN", "DOS_CEE = \"12\", DOS_SIREN = \"12345678\"", nullptr, "ADR_NUMTVA",
         ""},
        {"SIRET", "DOS_SIREN = \"123456789\", DOS_NIC = \"00012\"", nullptr, "ADR_SIRET", "12345678900012"},
        {"association year", "DOS_CEE = \"\"", "PAR_ID_OGA_ANNEE = \"2019\"", "ADR_OGA_DATE", "20190101"},
        {"association empty date", "DOS_CEE = \"\"", "PAR_ID_OGA_ANNEE = \"30/12/1899\"", "ADR_OGA_DATE", ""},
        {"association date", "DOS_CEE = \"\"", "PAR_ID_OGA_ANNEE = \"15/03/2021\"", "ADR_OGA_DATE",
         "20210315"},
        {"association number", "DOS_CEE = \"\"", nullptr, "ADR_OGA_NUMADHR", "ADH-7"},
        {"name escaped once", "DOS_RS = \"Durand & Fils <SARL>\"", nullptr, "ADR_NOM",
         "Durand &amp; Fils &lt;SARL&gt;"},
        {"empty name", "DOS_RS = \"\"", nullptr, "ADR_NOM", "Dossier 0001"},
        {"street", "DOS_NUM_VOIE = \" 12 \", DOS_NAT_VOIE = \" rue Haute \"", nullptr, "ADR_ADR1",
         "12 rue Haute"},
        {"rich-text memo", "DOS_OBS = \"{\\rtf1\\ansi Client {\\b fid\\'e8le}}\"", nullptr, "ADR_MEMO_1",
         "Client fidèle"},
        {"taxation", "DOS_IMP = \"S\"", nullptr, "ADR_IMPOSITION", "IS"},
        {"title", "DOS_TITRE = \"  \"", nullptr, "TITRE_LIBELLE", nullptr},
        {"accounting dossier code", "DOS_CEE = \"\"", nullptr, "ADR_DOSSCPTA", "0001"},
        {"payroll dossier code without payroll", "DOS_CEE = \"\"", nullptr, "ADR_DOSSPAIE", ""},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        commun(QStringLiteral("UPDATE DOSSIER SET %1 WHERE DOS_CODE = \"0001\"")
                   .arg(QString::fromUtf8(c.dossier)));
        if (c.parametre)
            parametres(QStringLiteral("UPDATE PARAMETRE_COMPTA SET %1").arg(QString::fromUtf8(c.parametre)));
        // A new object for each case, so the sheet is its only action and index 0 is the one to
        // read.
        TGedVantor g;
        g.AjouterFicheClient(false, false);
        ASSERT_EQ(g.Actions().Count(), 1);
        const std::optional<QString> v = rubrique(g.Actions()[0], c.rubrique);
        // An expected "" requires the rubric to be present and empty; nullptr requires it to be
        // absent. The failure message may dereference v, since it is built only when the check
        // fails, that is when v has a value.
        if (c.attendu)
            EXPECT_EQ(v, QString::fromUtf8(c.attendu));
        else
            EXPECT_FALSE(v.has_value()) << v->toStdString();
    }
}

// The first argument adds the bank rubrics and the second forces the update. The dossier is made a
// group member, so that the parent code appears between the title and the group type.
TEST_F(FicheDossier, ClientSheetOrderTypeAndDefaultBank) {
    banques();
    commun(QStringLiteral(
        "UPDATE DOSSIER SET DOS_GRP_TYPE = \"F\", DOS_GRP_MERE = \"0009\", DOS_TITRE = \"SARL\" "
        "WHERE DOS_CODE = \"0001\""));
    TGedVantor g;
    g.AjouterFicheClient(true, false);
    ASSERT_EQ(g.Actions().Count(), 1);
    const TAction& a = g.Actions()[0];
    EXPECT_EQ(a.Action(), aGererClient);
    // The dossier has its central code: the sheet creates only; forced, it creates or updates.
    EXPECT_EQ(noms(a.Parametres()), (liste({"TYPE_MAJ", "ADR_CODE"})));
    EXPECT_EQ(parametre(a, "TYPE_MAJ"), QStringLiteral("CREE"));
    const QStringList n = noms(a.Rubriques());
    EXPECT_EQ(n.first(), QStringLiteral("SOC_CODE"));
    EXPECT_EQ(rubrique(a, "SOC_CODE"), QStringLiteral("1"));
    // Only the run of six rubrics starting at the title is compared, so rubrics placed before or
    // after it can change without breaking this check.
    const qsizetype titre = n.indexOf(QStringLiteral("TITRE_LIBELLE"));
    EXPECT_EQ(n.mid(titre, 6), (liste({"TITRE_LIBELLE", "ADR_CODE_MERE", "ADR_I_TYPEINT_FISC", "ADR_B_SSF",
                                       "ADR_DOSSCPTA", "ADR_DOSSPAIE"})));
    // The default bank (2): RIB with its key, name cut at 30 characters.
    EXPECT_EQ(rubrique(a, "ADR_RIB"),
              QStringLiteral("30076 02011 12345678901 ") +
                  CleRIB(QStringLiteral("30076"), QStringLiteral("02011"), QStringLiteral("12345678901")));
    // The cut falls just after "de": "Crédit du Nord centre-ville de" is exactly 30 characters
    // long.
    EXPECT_EQ(rubrique(a, "ADR_NOMBANQ"), QStringLiteral("Crédit du Nord centre-ville de"));
    EXPECT_EQ(rubrique(a, "ADR_BIC"), QStringLiteral("NORDFRPP"));
    EXPECT_EQ(rubrique(a, "ADR_VILLBANQ"), QStringLiteral("69003 LYON"));
    // Account 2 has no mandate date; the rubric is still emitted, with an empty value.
    EXPECT_EQ(rubrique(a, "DATE_RUM"), QString());

    TGedVantor forcee;
    forcee.AjouterFicheClient(false, true);
    EXPECT_EQ(parametre(forcee.Actions()[0], "TYPE_MAJ"), QStringLiteral("CREE_MODIF"));
    // The bank rubrics are absent rather than empty, although the dossier does have a default
    // bank.
    EXPECT_FALSE(rubrique(forcee.Actions()[0], "ADR_RIB").has_value());
}

// Two of the three rows belong to firm "1", dossier 0001. They must give one action each and be
// marked as sent in BQE_RECUP_YAV; the row of firm "2" must be left alone.
TEST_F(FicheDossier, BankActionsFlagOnlyThisFirmsRows) {
    banques();
    TGedVantor g;
    g.AjouterBanquesDossier(false);
    const QList<const TAction*> b = actions(g, aBanque);
    ASSERT_EQ(b.size(), 2);
    const TAction& premiere = *b[0];
    // Here the parts of the RIB are joined by dots, where the client sheet uses spaces. The key
    // comes from CleRIB in both, so the layout is what gets checked.
    EXPECT_EQ(parametre(premiere, "REL_RIB"),
              QStringLiteral("10107.00175.00020103010.") +
                  CleRIB(QStringLiteral("10107"), QStringLiteral("00175"), QStringLiteral("00020103010")));
    EXPECT_EQ(parametre(premiere, "REL_LIBELLE"), QStringLiteral("Banque Populaire &amp; Co"));
    // With no BQE_DOM the bank's name stands in for the domiciliation, escaped once like the
    // label.
    EXPECT_EQ(parametre(premiere, "BQ_CLT_DOMICILIATION"), QStringLiteral("Banque Populaire &amp; Co"));
    // The default flag follows BQE_CODE = 2 in the DOSSIER row: "0" for account 1 here, "1" for
    // account 2 below.
    EXPECT_EQ(parametre(premiere, "DEFAUT_B_BANQUE"), QStringLiteral("0"));
    EXPECT_EQ(rubrique(premiere, "DATE_RUM"), JourEnDate(45000).toString(QStringLiteral("yyyyMMdd")));
    EXPECT_EQ(rubrique(premiere, "BQ_CLT_ADR1"), QStringLiteral("3 rue Neuve"));
    EXPECT_EQ(parametre(*b[1], "DEFAUT_B_BANQUE"), QStringLiteral("1"));
    // The stored value is " Agence Part-Dieu "; the outer spaces are trimmed.
    EXPECT_EQ(parametre(*b[1], "BQ_CLT_DOMICILIATION"), QStringLiteral("Agence Part-Dieu"));
    EXPECT_EQ(rubrique(*b[1], "DATE_FRST"), QString());

    // Reads the flags back from the shared base, since the actions alone do not show which rows
    // were marked.
    auto q =
        CreerObjetRequete(QStringLiteral("DB_C_COMMUN"),
                          QStringLiteral("SELECT BQE_CODE, BQE_RECUP_YAV FROM BANQUE ORDER BY BQE_CODE"));
    QStringList marques;
    // Each entry reads "code=flag", so "3=0" says that account 3 was not marked. The ORDER BY
    // makes the list comparison stable.
    for (q->First(); !q->Eof(); q->Next())
        marques << q->Fields(0)->AsString() + u'=' + QString::number(q->Fields(1)->AsBoolean());
    EXPECT_EQ(marques, (liste({"1=1", "2=1", "3=0"})));
}

// Years 2023 and 2024 come from the columns filled in completerDossier, 2025 is the current one
// and 2026 follows it. They must come out oldest first, each naming the year before it as its
// predecessor.
TEST_F(FicheDossier, FiscalYearsChainFromTheOldest) {
    TGedVantor g;
    EXPECT_EQ(g.NombreExercicesGED(), 4);
    g.AjouterExercicesDossier();
    const QList<const TAction*> e = actions(g, aExercice);
    ASSERT_EQ(e.size(), 4);
    // A nullptr stands for a rubric that must be absent, "" for one that must be present and
    // empty. The current year carries no closing flag at all, whereas the next year carries "0";
    // only the oldest year has an empty predecessor.
    const struct {
        const char *debut, *fin, *courant, *cloture, *dateCloture, *precedent;
    } attendus[] = {{"20230101", "20231231", "0", "1", "20231231", ""},
                    {"20240101", "20241231", "0", "1", "20241231", "2023"},
                    {"20250101", "20251231", "1", nullptr, nullptr, "2024"},
                    {"20260101", "20261231", "0", "0", nullptr, "2025"}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TAction& a = *e[i];
        const auto& x = attendus[i];
        EXPECT_EQ(parametre(a, "TYPE_MAJ"), QStringLiteral("CREE_MODIF"));
        EXPECT_EQ(rubrique(a, "EXO_DATE_DEB"), QLatin1String(x.debut));
        EXPECT_EQ(rubrique(a, "EXO_DATE_FIN"), QLatin1String(x.fin));
        EXPECT_EQ(rubrique(a, "EXO_B_COURANT"), QLatin1String(x.courant));
        EXPECT_EQ(rubrique(a, "EXO_B_CLOTURE"),
                  x.cloture ? std::optional<QString>(QLatin1String(x.cloture)) : std::nullopt);
        EXPECT_EQ(rubrique(a, "EXO_DATE_CLOTURE"),
                  x.dateCloture ? std::optional<QString>(QLatin1String(x.dateCloture)) : std::nullopt);
        EXPECT_EQ(rubrique(a, "EXO_CODE_PRECEDENT"), QLatin1String(x.precedent));
    }

    // The bounds are inclusive and the time of day is ignored: 31/12/2025 plus 0.75 is 18:00 on
    // the last day and still belongs to the current year, and 01/01/2023 already belongs to the
    // oldest. A date before every exercise, or a zero date, is assigned to none.
    const std::pair<double, TExerciceGED> dates[] = {
        {jourCompta(2024, 6, 15), tegNM1},       {jourCompta(2025, 12, 31) + 0.75, tegN},
        {jourCompta(2026, 3, 1), tegNP1},        {jourCompta(2023, 1, 1), tegNM2},
        {jourCompta(2020, 5, 5), tegNonAffecte}, {0, tegNonAffecte}};
    for (const auto& [date, exercice] : dates)
        EXPECT_EQ(g.ExerciceGEDDeDate(date), exercice) << JourEnDate(date).toString().toStdString();
}

// Payroll alone runs; dossier 0002 has payroll only and its vintages 2023 and 2024.
class FicheDossierPaie : public FicheDossier {
protected:
    void SetUp() override {
        FicheDossier::SetUp();
        if (HasFatalFailure())
            return;
        // The accounting dossier opened by the base fixture has to be closed first, so that
        // DossierOuvert() at the end of a test speaks of the payroll dossier alone.
        FermerDossierGeneral(aCompta);
        AppliEnCours = aPaie;
        commun(QStringLiteral(
                   "INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, DOS_RS, DOS_APPLI, DOS_DEB_EX0, DOS_FIN_EX0, "
                   "DOS_MON_EX0, DOS_IMP, ADR_CODE, BQE_CODE, DOS_MORALE) VALUES (\"1\", \"0002\", \"Paie "
                   "seule\", \"P\", %1, %2, "
                   "\"E\", \"N\", \"\", 0, TRUE)")
                   .arg(jourCompta(2025, 1, 1))
                   .arg(jourCompta(2025, 12, 31)));
        // The folder name is the firm code followed by the dossier code, "1" and "0002". The file
        // is empty because the opening is answered by a hook and its content is not needed.
        dossier.ecrire(QStringLiteral("paie/10002/D_PAIE2024.MDB"), QByteArray());
        RepPaie = dossier.fichier(QStringLiteral("paie"));
    }
    // The payroll library's answers as a test gives them: a shifted social year (December to
    // November) so that it cannot be mistaken for an exercise.
    void crochetsPaie() {
        // The lambdas capture this fixture while the hook table is global, so they must not
        // outlive the test; the crochetsDossier guard is declared for that table.
        TCrochetsBasesDossier& c = CrochetsBasesDossier();
        c.MillesimePaie = [this] { return millesime; };
        c.DefinirMillesimePaie = [this](int m) { millesime = m; };
        // Records the folder it is asked about, so a test can check both the name passed and the
        // number of calls.
        c.DernierMillesimePaie = [this](const QString& rep) {
            repertoires << rep;
            return 2024;
        };
        // For vintage 2024 this gives 01/12/2023 to 30/11/2024. The period argument is checked
        // here because its value shows nowhere in the actions.
        c.AnneeSociale = [](int periode, int m) {
            EXPECT_EQ(periode, 12);
            return TPeriode{jourCompta(m - 1, 12, 1), jourCompta(m, 11, 30)};
        };
        c.OuvrirDossierPaie = [this](const QString& code, bool, bool) {
            ouverts << code;
            return true;
        };
        c.FermerDossierPaie = [] {};
    }
    // Starts at 0, so finding 2024 afterwards proves that the code under test set the vintage
    // through its hook.
    int millesime = 0;
    QStringList repertoires, ouverts;
    test::GardeCrochets<TCrochetsBasesDossier> crochetsDossier{CrochetsBasesDossier()};
};

// The chain goes from the payroll folder to its latest vintage, 2024, then to the social year of
// that vintage. The dates expected below are those of the shifted year, not the 2025 exercise
// written in the DOSSIER row.
TEST_F(FicheDossierPaie, PayrollOnlyDossierTakesTheSocialYearOfItsLatestVintage) {
    crochetsPaie();
    TGedVantor g;
    g.CreerTousLesDossiers(true, QStringLiteral("0002"), false);
    EXPECT_EQ(repertoires, liste({"10002"}));
    EXPECT_EQ(ouverts, liste({"0002"}));
    EXPECT_EQ(millesime, 2024);
    const QList<const TAction*> fiche = actions(g, aGererClient);
    ASSERT_EQ(fiche.size(), 1);
    // The accounting code is present but empty, while the association data, which lives in the
    // accounting parameters, is absent altogether.
    EXPECT_EQ(rubrique(*fiche[0], "ADR_DOSSCPTA"), QString());
    EXPECT_EQ(rubrique(*fiche[0], "ADR_DOSSPAIE"), QStringLiteral("0002"));
    EXPECT_FALSE(rubrique(*fiche[0], "ADR_OGA_NUMADHR").has_value());
    const QList<const TAction*> e = actions(g, aExercice);
    ASSERT_EQ(e.size(), 1);
    EXPECT_EQ(rubrique(*e[0], "EXO_DATE_DEB"), QStringLiteral("20231201"));
    EXPECT_EQ(rubrique(*e[0], "EXO_DATE_FIN"), QStringLiteral("20241130"));
    EXPECT_EQ(rubrique(*e[0], "EXO_B_COURANT"), QStringLiteral("1"));
    EXPECT_FALSE(rubrique(*e[0], "EXO_B_CLOTURE").has_value());
    ASSERT_EQ(fenetres.size(), 1);
    // One window with three lines: the number to handle, the dossier as firm code, dossier code
    // and name, then the number handled.
    EXPECT_EQ(fenetres[0],
              (liste({"1 dossier(s) à traiter", "1 0002 Paie seule", "1 dossier(s) traité(s)."})));
    EXPECT_FALSE(DossierOuvert());
}

TEST_F(FicheDossierPaie, WithoutThePayrollHooksThereIsNoPeriodAndNothingOpens) {
    // No hook at all: no vintage, so no base to open. The vintage hooks alone: the dossier opens
    // but has no social year.
    for (const bool millesimes : {false, true}) {
        SCOPED_TRACE(millesimes);
        // Installed again in each round, because the previous one emptied some of the hooks.
        crochetsPaie();
        TCrochetsBasesDossier& c = CrochetsBasesDossier();
        // Left empty in both rounds, which is why neither of them yields a fiscal year.
        c.AnneeSociale = {};
        if (!millesimes)
            c.MillesimePaie = {}, c.DernierMillesimePaie = {}, c.DefinirMillesimePaie = {};
        // The record would otherwise carry over from one round to the next.
        ouverts.clear();
        TGedVantor g;
        g.CreerTousLesDossiers(true, QStringLiteral("0002"), false);
        EXPECT_EQ(ouverts, millesimes ? liste({"0002"}) : QStringList());
        // The sheet is built from the DOSSIER row and so does not depend on the payroll base being
        // opened.
        EXPECT_EQ(actions(g, aGererClient).size(), 1);
        EXPECT_TRUE(actions(g, aExercice).isEmpty());
    }
}

// Four dossiers cover the four outcomes: 0001 is sent in full, 0002 is left to payroll, 0003 is
// active in neither program, and 0004 fails on its bank. The report must mention each of them
// under the right heading.
TEST_F(FicheDossier, SendingEveryDossierComposesTheReport) {
    banques();
    // The label is left empty on purpose: the name sent then falls back to "Dossier EC1".
    ExecuterSQL(
        QStringLiteral("DB_C_COMPTA"),
        QStringLiteral(
            "INSERT INTO DESTINATAIRE (DEST_CODE, DEST_TYPE, DEST_LIB, DEST_NUM_VOIE, DEST_NAT_VOIE, "
            "DEST_CP, DEST_SIREN, DEST_NIC) VALUES (\"EC1\", \"CEC\", \"\", \"5\", \"place Bellecour\", "
            "\"69002\", \"111222333\", \"00011\")"));
    ExecuterSQL(
        QStringLiteral("DB_C_COMPTA"),
        QStringLiteral(
            "INSERT INTO DESTINATAIRE (DEST_CODE, DEST_TYPE, DEST_LIB) VALUES (\"X1\", \"URS\", \"Autre\")"));
    // 0002 payroll only, 0003 fixed assets only, 0004 accounting with an account number that has
    // no key (no folder of its own: its record alone is sent).
    const std::pair<const char*, const char*> autres[] = {{"0002", "P"}, {"0003", "I"}, {"0004", "C"}};
    // The two-argument arg() replaces %1 and %2 in one pass, including the second %1 inside the
    // name; the dates then fill %3 and %4.
    for (const auto& [code, applis] : autres)
        commun(QStringLiteral(
                   "INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, DOS_RS, DOS_APPLI, DOS_DEB_EX0, DOS_FIN_EX0, "
                   "DOS_MON_EX0, DOS_IMP, ADR_CODE, BQE_CODE, DOS_MORALE) VALUES (\"1\", \"%1\", \"Dossier "
                   "%1\", \"%2\", %3, %4, "
                   "\"E\", \"N\", \"\", 0, TRUE)")
                   .arg(QLatin1String(code), QLatin1String(applis))
                   .arg(jourCompta(2025, 1, 1))
                   .arg(jourCompta(2025, 12, 31)));
    // The "#" in the account number makes the RIB key computation fail, and the message quotes the
    // bank, branch and account as stored: "1 2 3#4".
    commun(QStringLiteral(
        "INSERT INTO BANQUE (BQE_CODE, CAB_CODE, DOS_CODE, BQE_LIB, BQE_ETAB, BQE_GUICHET, BQE_CPT) "
        "VALUES (4, \"1\", \"0004\", \"Erreur\", \"1\", \"2\", \"3#4\")"));

    TGedVantor g;
    // An empty code selects all the dossiers of the firm instead of a single one.
    g.CreerTousLesDossiers(true, QString(), false);
    ASSERT_EQ(fenetres.size(), 1);
    EXPECT_EQ(titres.value(0), QStringLiteral("Dossier(s) créé(s) dans Yav Client"));
    // Errors come first, then the dossiers handled, those to create from payroll, and those not
    // created. 0004 is both in error and among the two handled, as its sheet went out before its
    // bank failed; the four to handle include the two that are then set aside.
    EXPECT_EQ(
        fenetres[0],
        liste(
            {"1 dossier(s) présentent des erreurs.",
             "0004: Clé RIB : caractère non autorisé dans le numéro de compte (1 2 3#4)!", "",
             "4 dossier(s) à traiter", "1 0001 Dossier 0001", "1 0004 Dossier 0004",
             "2 dossier(s) traité(s).", "",
             "Les dossiers suivants sont à créer à partir de la paie (dossiers activés en paie uniquement).",
             "1 0002 Dossier 0002", "1 dossiers.", "",
             "Les dossiers suivants n'ont pas été créés (ils ne sont activés ni en comptabilité ni en paie).",
             "1 0003 Dossier 0003", "1 dossiers."}));
    // The recipients first (the unknown kind skipped), then 0001 opened (sheet with the association
    // data, its banks, four fiscal years), then 0004's sheet; the closing action last.
    ASSERT_GE(g.Actions().Count(), 2);
    const TAction& destinataire = g.Actions()[0];
    EXPECT_EQ(parametre(destinataire, "ADR_CODE"), QStringLiteral("EC1"));
    EXPECT_EQ(rubrique(destinataire, "GENRE_CODE"), QStringLiteral("CONF"));
    EXPECT_EQ(rubrique(destinataire, "ADR_NOM"), QStringLiteral("Dossier EC1"));
    EXPECT_EQ(rubrique(destinataire, "ADR_ADR1"), QStringLiteral("5 place Bellecour"));
    // SIREN "111222333" followed by NIC "00011".
    EXPECT_EQ(rubrique(destinataire, "ADR_SIRET"), QStringLiteral("11122233300011"));
    const QList<const TAction*> fiches = actions(g, aGererClient);
    // The recipient is sent with the same kind of action as a dossier, so it takes index 0 and the
    // sheets of 0001 and 0004 are at 1 and 2.
    ASSERT_EQ(fiches.size(), 3);
    EXPECT_EQ(parametre(*fiches[1], "ADR_CODE"), QStringLiteral("0001"));
    EXPECT_EQ(rubrique(*fiches[1], "ADR_OGA_NUMADHR"), QStringLiteral("ADH-7"));
    EXPECT_EQ(parametre(*fiches[2], "ADR_CODE"), QStringLiteral("0004"));
    // Both belong to 0001: the failing account of 0004 leaves no half-built action behind.
    EXPECT_EQ(actions(g, aBanque).size(), 2);
    // Four fiscal years for 0001; 0004 stopped at its bank.
    EXPECT_EQ(actions(g, aExercice).size(), 4);
    EXPECT_EQ(g.Actions()[g.Actions().Count() - 1].Action(), aFermer);
    EXPECT_FALSE(DossierOuvert());
}

// A dossier with fixed assets only, asked for by its code, has nothing to send. The run must then
// stay silent: no action, not even the closing one, no report window and no message box.
TEST_F(FicheDossier, NothingToSendShowsNothing) {
    commun(QStringLiteral(
        "INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, DOS_RS, DOS_APPLI, BQE_CODE) VALUES (\"1\", \"0003\", "
        "\"Immobilisations\", \"I\", 0)"));
    TGedVantor g;
    g.CreerTousLesDossiers(false, QStringLiteral("0003"), true);
    EXPECT_EQ(g.Actions().Count(), 0);
    EXPECT_TRUE(fenetres.isEmpty());
    EXPECT_TRUE(boites.Textes().isEmpty());
}

} // namespace test_fiche
