// Document names from the filing-plan masks: the recorded values and their "everything" bounds,
// the range codes, the dossier's codes in accounting and in payroll, the fallbacks, the GED date,
// and the SQL comparison of a typed value run on the commons.
#include "FixtureEditions.h"

#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvQuery.h"

namespace {

// Adds nothing to the fixture; it gives these tests their own suite name.
class MasqueDocument : public FixtureEditions {};

// Each case files its mask under the same function, records its values and compares the name built
// from them.
TEST_F(MasqueDocument, NomsDesMasques) {
    struct Cas {
        const char* nom;
        TAppli appli;
        const char* masque;
        // A list of pairs and not a map, because one case records JNL_DEB twice and expects the
        // later value, VT, to win.
        std::vector<std::pair<const char*, const char*>> valeurs;
        const char* attendu;
    };
    // What the expected names fix for ranges: codes match whatever their case, values are trimmed
    // (" 401 " gives 401), a start of "1" or an end of "999999999999" counts as open and is left
    // out, equal bounds are written once, and a range open at both ends falls back on the default
    // name. An end of "9999" for REG is open in payroll but kept in accounting, where "ZZZ" is the
    // open one. The end "czzzzzzzzzzzz" is dropped when recorded as CPT_FIN and kept when recorded
    // with brackets.
    const Cas cas[] = {
        {"fin en minuscules vidée",
         aCompta,
         "[CPT_FOURCHETTE]",
         {{"cpt_deb", "401"}, {"CPT_FIN", "czzzzzzzzzzzz"}},
         "401"},
        {"fin entre crochets gardée",
         aCompta,
         "[CPT_FOURCHETTE]",
         {{"CPT_DEB", "401"}, {"[CPT_FIN]", "czzzzzzzzzzzz"}},
         "401 à czzzzzzzzzzzz"},
        {"début et fin",
         aCompta,
         "[CPT_FOURCHETTE]",
         {{"CPT_DEB", " 401 "}, {"CPT_FIN", "409"}},
         "401 à 409"},
        {"fin seule", aCompta, "[CPT_FOURCHETTE]", {{"CPT_DEB", "1"}, {"CPT_FIN", "409"}}, "409"},
        {"mêmes bornes", aCompta, "[JNL_FOURCHETTE]", {{"JNL_DEB", "AC"}, {"JNL_FIN", "AC"}}, "AC"},
        {"tout: nom par défaut",
         aCompta,
         "[CPT_FOURCHETTE]",
         {{"CPT_DEB", "1"}, {"CPT_FIN", "999999999999"}},
         "Grand livre"},
        {"valeur remplacée", aCompta, "[JNL_DEB]", {{"JNL_DEB", "AC"}, {"JNL_DEB", "VT"}}, "VT"},
        {"régime comptable", aCompta, "R[REG_FOURCHETTE]", {{"REG_DEB", "A"}, {"REG_FIN", "ZZZ"}}, "RA"},
        {"régime de paie gardé en compta",
         aCompta,
         "R[REG_FOURCHETTE]",
         {{"REG_DEB", "A"}, {"REG_FIN", "9999"}},
         "RA à 9999"},
        {"régime de paie", aPaie, "R[REG_FOURCHETTE]", {{"REG_DEB", "A"}, {"REG_FIN", "9999"}}, "RA"},
        {"titre et fin enregistrée",
         aCompta,
         "[TITRE] au [DATE_FIN]",
         {{"[DATE_FIN]", "15/06/2024"}},
         "Grand livre au 15/06/2024"},
        {"fin d'exercice", aCompta, "[TITRE] au [DATE_FIN]", {}, "Grand livre au 31/12/2024"},
        {"titre enregistré", aCompta, "[TITRE] [CODE_DOSSIER]", {{"TITRE", "Balance"}}, "Balance 0002"},
        {"dossier",
         aCompta,
         "[NOM_DOSSIER] - [RS_DOSSIER] [ANNEE_FEX_N] [DATE_DEX_N]",
         {},
         "Boulangerie du Port - Boulangerie du Port 2024 01/01/2024"},
        {"compte client", aCompta, "Relevé [CPT_CLIE]", {}, "Relevé 411DUPONT"},
        {"paie", aPaie, "[MILLESIME] du [DATE_DEB] au [DATE_FIN_N]", {}, "2024 du 01/12/2023 au 30/11/2024"},
    };
    // The payroll hooks stay in place for the accounting cases too: "fin d'exercice" still expects
    // 31/12/2024 from the dossier and not the 30/11/2024 of payroll.
    CrochetsBasesDossier().MillesimePaie = [] { return 2024; };
    // Any period other than 1 answers November 2024, which is enough here: the name takes its
    // start from the first period (01/12/2023) and its end from the last (30/11/2024).
    CrochetsBasesDossier().BornesPeriodePaie = [](int periode) {
        // Shifted payroll: period 1 is December of the year before, period 12 November.
        return periode == 1 ? TPeriode{DateEnJour(QDate(2023, 12, 1)), DateEnJour(QDate(2023, 12, 31))}
                            : TPeriode{DateEnJour(QDate(2024, 11, 1)), DateEnJour(QDate(2024, 11, 30))};
    };
    for (const Cas& c : cas) {
        // Set before the name is asked for, since the open bound of REG and the source of the
        // dates depend on the running application.
        AppliEnCours = c.appli;
        plan(QStringLiteral("CGLI"), QStringLiteral("Grand livre général"), QString::fromUtf8(c.masque));
        // A new object for each case, so that values recorded for one mask cannot fill the next.
        TMasqueDocument m;
        for (const auto& [code, valeur] : c.valeurs)
            m.AjouterCodeValeur(QString::fromUtf8(code), QString::fromUtf8(valeur));
        // The client account is passed every time but appears only where the mask holds
        // [CPT_CLIE]. Correction is off, so the slashes of the dates stay in the name.
        EXPECT_EQ(m.NomDocument(QStringLiteral("CGLI"), QStringLiteral("Grand livre"), false,
                                QStringLiteral("411DUPONT")),
                  QString::fromUtf8(c.attendu))
            << c.nom;
    }
}

// Without a filing-plan mask the default name, then the function's label, then the program's
// title; Corriger takes out what a file name cannot hold; without dossier the dossier's codes
// stay.
TEST_F(MasqueDocument, RepliEtCorrection) {
    // A mask made of blanks counts as no mask, which is what sends the next calls to the
    // fallbacks.
    plan(QStringLiteral("CBAL"), QStringLiteral("Balance générale"), QStringLiteral("  "));
    TMasqueDocument m;
    EXPECT_EQ(m.NomDocument(QStringLiteral("CBAL"), QStringLiteral("Balance")), QStringLiteral("Balance"));
    EXPECT_EQ(m.NomDocument(QStringLiteral("CBAL"), QString()), QStringLiteral("Balance générale"));
    EXPECT_EQ(m.NomDocument(QStringLiteral("ZZZZ"), QString()), TitreApplication());
    plan(QStringLiteral("CBAL"), QStringLiteral("Balance générale"),
         QStringLiteral("[TITRE] : [CODE_DOSSIER]/[JNL_DEB]"));
    m.AjouterCodeValeur(QStringLiteral("JNL_DEB"), QStringLiteral("A?C"));
    // The mask first gives "Balance : 0002/A?C"; taking out ":", "/" and "?" leaves the blanks on
    // both sides of the colon, hence the two spaces expected.
    EXPECT_EQ(m.NomDocument(QStringLiteral("CBAL"), QStringLiteral("Balance"), true),
              QStringLiteral("Balance  0002AC"));
    // The same object gives the raw name afterwards: correction works on the result and leaves the
    // recorded JNL_DEB as it was.
    EXPECT_EQ(m.NomDocument(QStringLiteral("CBAL"), QStringLiteral("Balance"), false),
              QStringLiteral("Balance : 0002/A?C"));
    // The object is kept on purpose: the dossier is read from the context at each call, so
    // clearing its code changes the next name.
    ContexteGestion().EnregDossier.DOS_CODE.clear();
    EXPECT_EQ(m.NomDocument(QStringLiteral("CBAL"), QStringLiteral("Balance")),
              QStringLiteral("Balance : [CODE_DOSSIER]/A?C"));
}

// The GED date: the recorded end, else the recorded start, else the review date of a review-guide
// regularisation edition while accounting runs.
TEST_F(MasqueDocument, DateGed) {
    // The row for RCAP is what makes that function a regularisation edition; CBAL has none and
    // gets no date.
    TableORI() = {TEnregORI{1, QStringLiteral("Charges à payer"), QStringLiteral("K"), QStringLiteral("RCAP"),
                            QString()}};
    // Stored as a day number, the form in which the expected dates are compared below.
    test::ParametresDossier().insert(QStringLiteral("PAR_REV_DATE"), DateEnJour(QDate(2024, 9, 30)));
    struct Cas {
        const char* nom;
        TAppli appli;
        const char* fonction;
        // A null end or start means that the value is not recorded at all, unlike the text "fin",
        // which is recorded but cannot be read as a date.
        const char* fin;
        const char* debut;
        QDate attendue; // invalid: 0
    };
    // The recorded end wins over the start, an unreadable end gives way to it, and the function
    // code is trimmed (" RCAP " finds RCAP). The same RCAP gives no date once payroll is the
    // running application.
    const Cas cas[] = {
        {"fin enregistrée", aCompta, "RCAP", "31/03/2024", "01/01/2024", QDate(2024, 3, 31)},
        {"fin illisible: début", aCompta, "RCAP", "fin", "01/01/2024", QDate(2024, 1, 1)},
        {"régularisation", aCompta, " RCAP ", nullptr, nullptr, QDate(2024, 9, 30)},
        {"autre édition", aCompta, "CBAL", nullptr, nullptr, QDate()},
        {"régularisation hors compta", aPaie, "RCAP", nullptr, nullptr, QDate()},
    };
    for (const Cas& c : cas) {
        AppliEnCours = c.appli;
        TMasqueDocument m;
        if (c.fin)
            m.AjouterCodeValeur(QStringLiteral("DATE_FIN"), QString::fromUtf8(c.fin));
        if (c.debut)
            m.AjouterCodeValeur(QStringLiteral("DATE_DEB"), QString::fromUtf8(c.debut));
        // 0.0 stands for "no date", so an invalid QDate in the table is turned into it rather than
        // passed to DateEnJour.
        EXPECT_EQ(m.DateGed(QString::fromUtf8(c.fonction)),
                  c.attendue.isValid() ? DateEnJour(c.attendue) : 0.0)
            << c.nom;
    }
    ContexteGestion().EnregDossier.DOS_CODE.clear();
    // The last case left payroll running; without this line the zero expected below would come
    // from the application and not from the missing dossier.
    AppliEnCours = aCompta;
    EXPECT_EQ(TMasqueDocument().DateGed(QStringLiteral("RCAP")), 0.0);
}

// The comparison of a typed value, as text and run on the commons' functions.
TEST_F(MasqueDocument, ConditionSQL) {
    // The table is emptied so that the row counts depend on the four labels inserted here and on
    // nothing else.
    executer(QStringLiteral("DELETE FROM FONCTION"));
    // Numbers the rows F1 to F4, to give each label its own code.
    int numero = 0;
    for (const char* libelle : {"Compta", "Comptes", "Paie", "l'édition"})
        executer(QStringLiteral("INSERT INTO FONCTION (FONC_CODE, FONC_LIB) VALUES (?, ?)"),
                 {QStringLiteral("F%1").arg(++numero), QString::fromUtf8(libelle)});
    struct Cas {
        const char* valeur;
        const char* condition;
        int lignes;
    };
    // A value with "*" or "?" becomes a LIKE, any other an equality, and each quote is doubled.
    // "Comp*" finds Compta and Comptes, hence 2 rows. In the last case the whole text must stay
    // one literal, equal to no label: if its first quote closed the string, '1'='1' would hold for
    // each row and 4 would come back instead of 0.
    const Cas cas[] = {{"Comp*", "LIKE 'Comp*'", 2},
                       {"Compta", "= 'Compta'", 1},
                       {"l'édition", "= 'l''édition'", 1},
                       {"l'?dition", "LIKE 'l''?dition'", 1},
                       {"x' OR '1'='1", "= 'x'' OR ''1''=''1'", 0}};
    for (const Cas& c : cas) {
        // Checked first as text, then by running it, since the right text alone would not show
        // that "*" and "?" act as wildcards in the query.
        const QString condition = ConditionSQLMasque(QString::fromUtf8(c.valeur));
        EXPECT_EQ(condition, QString::fromUtf8(c.condition));
        auto q =
            CreerObjetRequete(QStringLiteral("DB_C_COMMUN"),
                              QStringLiteral("SELECT FONC_CODE FROM FONCTION WHERE FONC_LIB ") + condition);
        EXPECT_EQ(q->RecordCount(), c.lignes) << c.valeur;
    }
}

} // namespace
