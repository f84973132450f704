/*
 * Checks a query object from its SQL text to the rows it shows, with a scripted engine in place of
 * a database. The first tests look only at text: how parameters are found and turned into
 * literals, and which tables a statement names. The later ones open, execute, edit and follow a
 * master dataset, then compare the engine's recorded calls with the exact statements expected.
 * Calls pile up in the script, so a test clears them when it wants to look at one step alone.
 */
#include "MoteurScriptable.h"
#include "data/U_ZuvQuery.h"
#include "platform/DateJour.h"

using test::BaseScriptable;

namespace {

// Text the engine receives for a query whose parameters a case fills in.
struct CasParametres {
    // Becomes the end of the test's name, so it must be unique in the suite and made of letters
    // and digits.
    const char* nom;
    const char* sql;
    std::function<void(TZuvQuery&)> remplir;
    const char* attendu;
};

class Parametres : public BaseScriptable, public ::testing::WithParamInterface<CasParametres> {};

} // namespace

TEST_P(Parametres, TexteEnvoye) {
    const CasParametres& c = GetParam();
    TZuvQuery q;
    q.SetDatabaseName(QStringLiteral("DB_C_COMMUN"));
    q.SetSQL(QString::fromUtf8(c.sql));
    // Runs after SetSQL, because the parameters exist only once the text has been parsed.
    c.remplir(q);
    // The query is never opened: building the text is enough, and the engine is sent nothing.
    EXPECT_EQ(q.TexteRequete(), QString::fromUtf8(c.attendu));
}

// The last two cases are about line breaks. Outside literals a break becomes a single space and
// trailing blanks disappear, so "DOSSIER\r\nWHERE" gives "DOSSIER WHERE". Inside a literal, or in
// a parameter's value, the break is data and stays as it is, whether "\r\n" or a lone "\n".
INSTANTIATE_TEST_SUITE_P(
    Query, Parametres,
    ::testing::Values(
        CasParametres{"GuillemetsDansLaValeur", "SELECT * FROM DOSSIER WHERE DOS_RS = :RS",
                      [](TZuvQuery& q) {
                          // The literal is enclosed in double quotes, so only the double quote is
                          // doubled; the apostrophe passes unchanged.
                          q.ParamByName(QStringLiteral("RS"))->SetAsString(QStringLiteral("O\"Neil l'a"));
                      },
                      "SELECT * FROM DOSSIER WHERE DOS_RS = \"O\"\"Neil l'a\""},
        CasParametres{"NomEntierEtCasse", "SELECT * FROM DOSSIER WHERE A = :a AND B = :AB AND C = :A",
                      [](TZuvQuery& q) {
                          // :a and :A are one parameter, so one assignment fills both places. :AB
                          // is a name of its own: replacing :A inside it would give "1B" instead
                          // of 22.
                          q.ParamByName(QStringLiteral("A"))->SetAsInteger(1);
                          q.ParamByName(QStringLiteral("ab"))->SetAsInteger(22);
                      },
                      "SELECT * FROM DOSSIER WHERE A = 1 AND B = 22 AND C = 1"},
        CasParametres{"DeuxPointsDansLesLitteraux",
                      "SELECT * FROM DOSSIER WHERE H = '10:30' AND D = #12/31/2023 10:30:00# AND [X:Y] = :V "
                      "AND Z = \":V\"",
                      [](TZuvQuery& q) {
                          // One parameter only: the colons of the time, the # date, the bracketed
                          // name and the quoted ":V" are plain text.
                          EXPECT_EQ(q.GetParamsCount(), 1);
                          q.ParamByName(QStringLiteral("V"))->SetAsString(QStringLiteral(":V"));
                      },
                      "SELECT * FROM DOSSIER WHERE H = '10:30' AND D = #12/31/2023 10:30:00# AND [X:Y] = "
                      "\":V\" AND Z = \":V\""},
        CasParametres{"ValeurAvecDeuxPointsNonReinterpretee", "SELECT * FROM DOSSIER WHERE A = :A AND B = :B",
                      [](TZuvQuery& q) {
                          // Values go in without a second reading. If the text were scanned again
                          // after A was replaced, the ":B" it brought in would become x.
                          q.ParamByName(QStringLiteral("A"))->SetAsString(QStringLiteral(":B"));
                          q.ParamByName(QStringLiteral("B"))->SetAsString(QStringLiteral("x"));
                      },
                      "SELECT * FROM DOSSIER WHERE A = \":B\" AND B = \"x\""},
        CasParametres{
            "TypesDeValeurs",
            "SELECT * FROM DOSSIER WHERE D = :D AND M = :M AND F = :F AND N = :N AND O = :O",
            [](TZuvQuery& q) {
                q.ParamByName(QStringLiteral("D"))->SetAsDate(QDate(2023, 12, 31));
                // 125000 ten-thousandths are 12.5, written with a point and no trailing zeros.
                q.ParamByName(QStringLiteral("M"))->SetAsCurrency(Monnaie::depuisDixMilliemes(125000));
                q.ParamByName(QStringLiteral("F"))->SetAsFloat(1.23456);
                // A type without a value gives NULL, whereas a parameter without a type is
                // refused.
                q.ParamByName(QStringLiteral("N"))->DataType = ftInteger; // no value
                q.ParamByName(QStringLiteral("O"))->SetAsBoolean(true);
            },
            // an amount has at most four decimals; a real is no amount: its digits and magnitude stay
            "SELECT * FROM DOSSIER WHERE D = \"31/12/2023\" AND M = 12.5 AND F = 1.23456 AND N = NULL AND O "
            "= "
            "True"},
        CasParametres{"DateEnNumeroDeJour", "SELECT * FROM DOSSIER WHERE D = :D",
                      [](TZuvQuery& q) {
                          q.ParamByName(QStringLiteral("D"))->DataType = ftDateTime;
                          // The type is set first so that the number is read as a date: the whole
                          // part is the day and 0.5 is half of it, hence 12:00:00.
                          q.ParamByName(QStringLiteral("D"))->SetValue(DateEnJour(QDate(2023, 12, 31)) + 0.5);
                      },
                      "SELECT * FROM DOSSIER WHERE D = \"31/12/2023 12:00:00\""},
        CasParametres{"SautsDeLigne", "SELECT * FROM DOSSIER\r\nWHERE DOS_RS = 'ligne 1\r\nligne 2'\r\n  ",
                      [](TZuvQuery&) {}, "SELECT * FROM DOSSIER WHERE DOS_RS = 'ligne 1\r\nligne 2'"},
        CasParametres{
            "SautDeLigneSeulDansUnLitteral", "SELECT * FROM DOSSIER\nWHERE DOS_RS = \"a\nb\" OR DOS_RS = :P",
            [](TZuvQuery& q) { q.ParamByName(QStringLiteral("P"))->SetAsString(QStringLiteral("c\nd")); },
            "SELECT * FROM DOSSIER WHERE DOS_RS = \"a\nb\" OR DOS_RS = \"c\nd\""}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(BaseScriptable, ParametresErreursEtValeursConservees) {
    TZuvQuery q;
    q.SetDatabaseName(QStringLiteral("DB_C_COMMUN"));
    q.SetSQL(QStringLiteral("SELECT * FROM DOSSIER WHERE DOS_CODE = :CODE"));
    try {
        // Nothing has given CODE a type yet, so no literal can be written for it, and the error
        // names the parameter.
        q.TexteRequete();
        FAIL();
    } catch (const TZuvDALException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Le type de paramètre du champ \"CODE\" n'est pas affecté !"));
    }
    q.ParamByName(QStringLiteral("CODE"))->DataType = ftInteger;
    // The type stays integer while the value is text that is not a number: building the statement
    // must fail rather than copy the text into it.
    q.ParamByName(QStringLiteral("CODE"))->SetValue(QStringLiteral("1 OR 1=1"));
    EXPECT_THROW(q.TexteRequete(), TZuvDALException);
    // An unknown name raises EDatabaseError, not the TZuvDALException of the two refusals above.
    EXPECT_THROW(q.ParamByName(QStringLiteral("INCONNU")), EDatabaseError);

    q.ParamByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("0001"));
    // Changing the SQL keeps the values of parameters that are still named, whatever their case:
    // CODE keeps "0001" under :code, and RS is added, which makes two.
    q.SetSQL(QStringLiteral("SELECT * FROM DOSSIER WHERE DOS_CODE = :code OR DOS_RS = :RS"));
    EXPECT_EQ(q.GetParamsCount(), 2);
    EXPECT_EQ(q.ParamByName(QStringLiteral("CODE"))->AsString(), QStringLiteral("0001"));
    // Text shows markers in place of the parameters; TexteRequete is the one that writes the
    // values.
    EXPECT_EQ(q.Text(), QStringLiteral("SELECT * FROM DOSSIER WHERE DOS_CODE = ? OR DOS_RS = ?"));

    q.SetParamCheck(false);
    EXPECT_EQ(q.GetParamsCount(), 2); // kept, but the text is no longer parsed
    // Without parsing, Text is the SQL as typed, with :code and :RS where the markers stood.
    EXPECT_EQ(q.Text(), q.SQL().join(QStringLiteral("\r\n")));
}

namespace {

struct CasTables {
    const char* nom;
    const char* sql;
    const char* tables; // comma text, or the expected error
    // When true, the tables field holds the message SetSQL must raise.
    bool erreur = false;
};

class NomsTables : public BaseScriptable, public ::testing::WithParamInterface<CasTables> {};

} // namespace

TEST_P(NomsTables, Extraction) {
    const CasTables& c = GetParam();
    TZuvQuery q;
    q.SetDatabaseName(QStringLiteral("DB_C_COMMUN"));
    // The refusal comes from SetSQL itself, before any opening, so the call sits inside the try.
    if (c.erreur) {
        try {
            q.SetSQL(QString::fromUtf8(c.sql));
            FAIL() << c.sql;
        } catch (const TZuvDALException& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.tables));
        }
        EXPECT_TRUE(q.SQL().join(QString()).isEmpty()); // refused text not kept
        return;
    }
    q.SetSQL(QString::fromUtf8(c.sql));
    // With true, several tables are allowed and come back separated by commas; with false they are
    // an error.
    EXPECT_EQ(q.NomTable(true), QString::fromUtf8(c.tables));
}

// In the join, aliases are followed back to their tables, and the FROM inside 'FROM X' is not
// taken for a clause. A single table loses its brackets but keeps its case: [Dossier] gives
// Dossier. SHOW names no table and that is accepted. TMP_X is absent from the structure yet
// accepted in CREATE and DROP, while a SELECT naming only unknown tables is refused.
INSTANTIATE_TEST_SUITE_P(
    Query, NomsTables,
    ::testing::Values(
        CasTables{
            "JointureAliasEtColonnesQualifiees",
            "SELECT D.DOS_CODE, E.ECR_LIB FROM DOSSIER AS D INNER JOIN Ecriture E ON D.DOS_CODE = E.DOS_CODE "
            "WHERE E.ECR_LIB = 'FROM X'",
            "DOSSIER,ECRITURE"},
        CasTables{"TableSeuleTelleQuelle", "select count(*) as NB from [Dossier] order by 1", "Dossier"},
        CasTables{"SautsDeLigneAvantWhere", "SELECT *\r\nFROM DOSSIER D\r\nWHERE D.DOS_CODE = '1'",
                  "DOSSIER"},
        CasTables{"Show", "SHOW TABLES", ""},
        CasTables{"InformationSchema", "SELECT table_name FROM information_schema.tables",
                  "INFORMATION_SCHEMA"},
        CasTables{"Update", "UPDATE DOSSIER SET DOS_RS = 'a' WHERE DOS_CODE = '1'", "DOSSIER"},
        CasTables{"InsertColonnes", "INSERT INTO ECRITURE (DOS_CODE) VALUES ('1')", "ECRITURE"},
        CasTables{"InsertValues", "INSERT INTO ECRITURE VALUES (1, '1', 'x')", "ECRITURE"},
        CasTables{"Delete", "DELETE * FROM ECRITURE WHERE ECR_NUM = 3", "ECRITURE"},
        CasTables{"CreateIndex", "CREATE UNIQUE INDEX IX ON ECRITURE (ECR_LIB)", "ECRITURE"},
        CasTables{"CreateTable", "CREATE TABLE TMP_X(A INTEGER)", "TMP_X"},
        CasTables{"DropTable", "DROP TABLE TMP_X", "TMP_X"},
        CasTables{"OrdreInconnu", "TRUNCATE TABLE DOSSIER", "Ordre SQL non reconnu !", true},
        CasTables{"AucuneTableDeLaStructure", "SELECT * FROM INCONNUE I, AUTRE A",
                  "Aucune table n'a été identifiée dans la requête !", true}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(BaseScriptable, PlusieursTablesRefuseesAuxRequetesModifiables) {
    TZuvQuery q;
    q.SetDatabaseName(QStringLiteral("DB_C_COMMUN"));
    q.SetSQL(QStringLiteral("SELECT * FROM DOSSIER D, ECRITURE E WHERE D.DOS_CODE = E.DOS_CODE"));
    const QString message = QStringLiteral("La clause \"FROM\" contient plusieurs tables !");
    try {
        q.NomTable(false);
        FAIL();
    } catch (const TZuvDALException& e) {
        EXPECT_EQ(e.Message(), message);
    }
    // A live query writes its changes back to one table, so a statement with two cannot become
    // live.
    EXPECT_THROW(q.SetRequestLive(true), TZuvDALException);
    q.SetSQL(QStringLiteral("SELECT * FROM DOSSIER"));
    q.SetRequestLive(true);
    EXPECT_FALSE(q.ReadOnly);
    // The rule also holds in the other order: once the query is live, a text with two tables is
    // refused and the previous text stays in place.
    EXPECT_THROW(q.SetSQL(QStringLiteral("SELECT * FROM DOSSIER D, ECRITURE E")), TZuvDALException);
    EXPECT_EQ(q.SQL().join(QString()), QStringLiteral("SELECT * FROM DOSSIER"));
}

TEST_F(BaseScriptable, OuvertureSansChampsPuisAvecChampsPersistants) {
    TZuvQuery q;
    q.setObjectName(QStringLiteral("Q"));
    q.SetDatabaseName(QStringLiteral("DB_C_COMMUN"));
    // The brackets are needed to match the programmed result; without them the query would open
    // with no rows.
    q.SetSQL(QStringLiteral("SELECT * FROM [DOSSIER] WHERE DOS_CODE <> :C"));
    q.ParamByName(QStringLiteral("C"))->SetAsString(QStringLiteral("x"));
    int ouvertures = 0, defilements = 0;
    q.AfterOpen = [&](TMemDataSet*) { ++ouvertures; };
    q.AfterScroll = [&](TMemDataSet*) { ++defilements; };
    q.Open();
    // Two rows were loaded but a single scroll is reported: loading runs with the events off, and
    // the only notice is for the final position.
    EXPECT_EQ(defilements, 1);
    EXPECT_EQ(moteur->appels,
              QStringList{QStringLiteral("ExecuterSQL C SELECT * FROM [DOSSIER] WHERE DOS_CODE <> \"x\"")});
    EXPECT_EQ(ouvertures, 1);
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("DOS_RS"))->AsString(), QStringLiteral("Dupont")); // first row
    EXPECT_FALSE(q.OperationInterneEnCours());
    // An open query is listed among the datasets tied to its base.
    EXPECT_TRUE(base.ZuvDataSetsRelies().contains(&q));
    q.Close();
    EXPECT_EQ(q.FieldCount(), 0); // fields made by the open go with it

    moteur->appels.clear();
    // A field made by hand before opening is persistent: the engine is now told not to create any
    // ("-" instead of "C"), and only DOS_CODE is filled.
    q.CreerChamp(QStringLiteral("DOS_CODE"), ftString, 10);
    q.Open();
    EXPECT_EQ(ouvertures, 2);
    // One more scroll for the second opening, the same as when the engine made the fields.
    EXPECT_EQ(defilements, 2);
    EXPECT_EQ(moteur->appels,
              QStringList{QStringLiteral("ExecuterSQL - SELECT * FROM [DOSSIER] WHERE DOS_CODE <> \"x\"")});
    EXPECT_EQ(q.FieldCount(), 1);
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("DOS_CODE"))->AsString(), QStringLiteral("0001"));
}

TEST_F(BaseScriptable, EchecDuMoteurLaisseLaRequeteFermee) {
    moteur->echecSi = QStringLiteral("DOSSIER");
    // Both ways of opening are tried, with fields made by the engine and with persistent ones,
    // since each must undo its own preparations after a failure.
    for (bool persistants : {false, true}) {
        TZuvQuery q;
        q.SetDatabaseName(QStringLiteral("DB_C_COMMUN"));
        q.SetSQL(QStringLiteral("SELECT * FROM DOSSIER"));
        if (persistants)
            q.CreerChamp(QStringLiteral("DOS_CODE"), ftString, 10);
        // Set beforehand to check that a failed opening leaves the caller's choice as it was.
        q.ReadOnly = true;
        EXPECT_THROW(q.Open(), TZuvDALException);
        EXPECT_FALSE(q.Active());
        EXPECT_TRUE(q.ReadOnly);
        EXPECT_FALSE(q.EnAlimentation);
        EXPECT_FALSE(q.OperationInterneEnCours());
    }
}

TEST_F(BaseScriptable, ControlesAvantOuverture) {
    struct Cas {
        // Each case breaks one condition and leaves the others good, so the message shows which
        // check spoke. SQL made of a single space counts as missing.
        QString nomBase, sql, message;
    } cas[] = {
        {QString(), QStringLiteral("SELECT * FROM DOSSIER"), QStringLiteral("Connexion manquante !")},
        {QStringLiteral("DB_C_COMMUN"), QStringLiteral(" "), QStringLiteral("Q: Propriété SQL manquante !")},
        {QStringLiteral("DB_INCONNUE"), QStringLiteral("SELECT * FROM DOSSIER"),
         QStringLiteral("Aucun moteur est relié à la base de données \"DB_INCONNUE\" !")},
    };
    for (const Cas& c : cas) {
        TZuvQuery q;
        q.setObjectName(QStringLiteral("Q"));
        q.SetDatabaseName(c.nomBase);
        q.SetSQL(c.sql);
        try {
            q.Open();
            // ADD_FAILURE records the problem and goes on to the next case, where FAIL would leave
            // the test.
            ADD_FAILURE() << c.message.toStdString();
        } catch (const TZuvDALException& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST_F(BaseScriptable, ExecSQLEtExecSQLInsert) {
    TZuvQuery q;
    q.SetDatabaseName(QStringLiteral("DB_C_COMMUN"));
    q.Synchrone = true;
    q.SetSQL(QStringLiteral("UPDATE DOSSIER SET DOS_RS = 'x'"));
    q.ExecSQL();
    EXPECT_EQ(moteur->appels.last(), QStringLiteral("ExecuterSQL - UPDATE DOSSIER SET DOS_RS = 'x'"));
    // Synchrone on the query reaches the engine as its forcerSynchrone argument.
    EXPECT_TRUE(moteur->dernierForcerSynchrone);

    struct Cas {
        QString sql;
        bool autoInc;
        QString message;
    } cas[] = {
        {QStringLiteral("UPDATE DOSSIER SET DOS_RS = 'x'"), false,
         QStringLiteral("La requête indiquée ne correspond pas à une insertion !")},
        {QStringLiteral("INSERT INTO DOSSIER (DOS_CODE) VALUES ('9')"), true,
         QStringLiteral("La requête ne contient pas de champ auto incrémenté !")},
    };
    for (const Cas& c : cas) {
        // Cleared on each turn so that the empty list below proves this statement was stopped
        // before the engine. The second case is refused because the structure gives DOSSIER no
        // AUTOINC column.
        moteur->appels.clear();
        q.SetSQL(c.sql);
        try {
            q.ExecSQLInsert(c.autoInc);
            ADD_FAILURE();
        } catch (const TZuvDALException& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_TRUE(moteur->appels.isEmpty());
    }
    q.SetSQL(QStringLiteral("INSERT INTO ECRITURE (DOS_CODE) VALUES ('9')"));
    // ECRITURE has the AUTOINC column ECR_NUM, so the call goes through: the script's counter
    // starts at 41 and gives 42.
    EXPECT_EQ(q.ExecSQLInsert(true), 42);
    EXPECT_EQ(q.ExecSQLInsert(false), -1);
}

namespace {

// DOSSIER's rows as a live query would read them, with the key from the structure.
struct RequeteModifiable : BaseScriptable {
    void SetUp() override {
        // First, because it opens the base and programs the result copied below.
        BaseScriptable::SetUp();
        q.SetDatabaseName(QStringLiteral("DB_C_COMMUN"));
        q.SetSQL(QStringLiteral("SELECT DOS_CODE, DOS_RS FROM DOSSIER"));
        q.CreerChamp(QStringLiteral("DOS_CODE"), ftString, 10);
        q.CreerChamp(QStringLiteral("DOS_RS"), ftString, 60);
        // Asked before Open, so the key and the writing rules are ready when the rows arrive.
        q.SetRequestLive(true);
        // The programmed rows answer to the bracketed name, but this query writes DOSSIER without
        // brackets. The same rows are therefore added again under that key.
        moteur->resultats.push_back(moteur->resultats.front());
        moteur->resultats.back().cle = QStringLiteral("FROM DOSSIER");
        q.Open();
        // Forgets the statement sent by the opening, so that tests compare only the writes.
        moteur->appels.clear();
    }
    // A member of the derived fixture, hence destroyed before the base and the script it uses.
    TZuvQuery q;
};

} // namespace

TEST_F(RequeteModifiable, EcrituresParLeMoteur) {
    EXPECT_EQ(q.ChampsClePrimaire, QStringLiteral("DOS_CODE"));
    q.Edit();
    // The key itself is changed, so the engine must find the row by its old value: the call
    // expected below says DOS_CODE=0001, not 0009.
    q.FieldByName(QStringLiteral("DOS_CODE"))->SetAsString(QStringLiteral("0009"));
    q.FieldByName(QStringLiteral("DOS_RS"))->SetAsString(QStringLiteral("Durand"));
    q.Post();
    q.Append();
    q.FieldByName(QStringLiteral("DOS_CODE"))->SetAsString(QStringLiteral("0003"));
    q.Post();
    // Deletes the current row, which is the one just appended: 2 rows + 1 - 1 leaves 2.
    q.Delete();
    EXPECT_EQ(moteur->appels, (QStringList{QStringLiteral("Modifier DOS_CODE,DOS_RS [DOS_CODE=0001]"),
                                           QStringLiteral("Ajouter"), QStringLiteral("Supprimer")}));
    EXPECT_EQ(q.RecordCount(), 2);
}

TEST_F(RequeteModifiable, EcritureRefuseeLaisseLEnregistrementEnEdition) {
    moteur->echecEcriture = QStringLiteral("Enregistrement verrouillé");
    q.Edit();
    q.FieldByName(QStringLiteral("DOS_RS"))->SetAsString(QStringLiteral("Durand"));
    // The engine's refusal must reach the caller without losing the entry: the record stays in
    // edition, ready to be corrected or cancelled.
    EXPECT_THROW(q.Post(), TZuvDALException);
    EXPECT_EQ(q.State(), dsEdit);
    EXPECT_FALSE(q.PostEnCours);
    q.Cancel();
    // Cancel brings back the value read at opening, not the "Durand" that was refused.
    EXPECT_EQ(q.FieldByName(QStringLiteral("DOS_RS"))->AsString(), QStringLiteral("Dupont"));
    // A deletion refused by the engine leaves the row in memory too, so the count stays at 2.
    EXPECT_THROW(q.Delete(), TZuvDALException);
    EXPECT_EQ(q.RecordCount(), 2);
}

TEST_F(BaseScriptable, ParametresDuMaitre) {
    TMemDataSet maitre;
    maitre.setObjectName(QStringLiteral("Maitre"));
    maitre.CreerChamp(QStringLiteral("CODE"), ftString, 10);
    maitre.Open();
    maitre.AppendRecord({QStringLiteral("0001")});
    maitre.AppendRecord({QStringLiteral("0002")});
    // Appending leaves the master on its last row; going back to the first makes the opening use
    // "0001".
    maitre.First();
    TZuvQuery q;
    q.SetDatabaseName(QStringLiteral("DB_C_COMMUN"));
    q.SetSQL(QStringLiteral("SELECT * FROM [DOSSIER] WHERE DOS_CODE = :code"));
    // The query's :code takes its value from the master's CODE field, found without regard to
    // case, so no parameter is set by hand.
    q.SetDataSource(&maitre);
    q.Open();
    // Moving the master is enough to run the query again: the second call recorded has "0002".
    maitre.Next();
    EXPECT_EQ(
        moteur->appels,
        (QStringList{QStringLiteral("ExecuterSQL C SELECT * FROM [DOSSIER] WHERE DOS_CODE = \"0001\""),
                     QStringLiteral("ExecuterSQL C SELECT * FROM [DOSSIER] WHERE DOS_CODE = \"0002\"")}));
    q.Close();
    // The master has no AUTRE field to supply this parameter. The opening fails, and the message
    // starts with the master's object name.
    q.SetSQL(QStringLiteral("SELECT * FROM [DOSSIER] WHERE DOS_CODE = :AUTRE"));
    try {
        q.Open();
        FAIL();
    } catch (const TZuvDALException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Maitre: Champ 'AUTRE' non trouvé."));
    }
}
