// The Jet store: statements in Jet SQL on real store files, text comparison, atomicity,
// transactions, counters, passwords, foreign files, sharing and locks (the values it keeps:
// ValeursJetTest).
#include "FixtureJet.h"
#include "platform/jet/JetComparaisons.h"
#include "platform/jet/JetCopie.h"
#include "platform/jet/JetFonctions.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <atomic>
#include <csignal>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Exercises the Jet store on real files: statements are sent in Jet SQL and their effects read
// back through the same store, another handle, a raw SQLite connection or another process. The
// fixture opens one base in store_ at chemin_, with the tables T_ECRITURE and UN, the latter
// holding a single row. Handles on the same file in one process share a connection, so tests that
// need a fresh opening first reset store_. Tests about locks and crashes fork a child that reports
// when ready and is then killed. Refusals arrive as EJetStore, often checked by category and
// followed by a check that nothing changed.
class StoreJet : public BaseJetTest {};

// ---------------------------------------------------------------------------------------------
// Statements of the Jet dialect: the table gives the statement and the count it must find
// ---------------------------------------------------------------------------------------------
struct CasInstruction {
    const char* nom;
    const char* jet;
    // Often a COUNT(*), but not for the TOP cases: "SELECT TOP 2 LE_QTE ... DESC" is judged by its
    // first row, the largest quantity, 4.
    qint64 attendu; // first value of the first row
};
void PrintTo(const CasInstruction& c, std::ostream* os) {
    *os << c.nom;
}

// The counts rest on the four rows of remplirEcritures: accounts 411A, 411A, 411a and 512 with
// quantities 1 to 4. A double-quoted word is a text here even when it is also a column's name,
// whereas plain SQLite would read the column. A date without a time means midnight, so BETWEEN
// '01/03/2024' AND '05/03/2024' leaves out the row of 5 March at 14:05:09 and finds one row, while
// the range from #3/5/2024# up to #3/6/2024# finds two.
const CasInstruction casInstructions[] = {
    {"Crochets", "SELECT COUNT(*) FROM [T_ECRITURE] WHERE [LE_COMPTE] = '512'", 1},
    {"LitteralEgalNomDeColonne", "SELECT COUNT(*) FROM T_ECRITURE WHERE LE_LIB = \"LE_COMPTE\"", 1},
    {"LitteralNomDeColonneAilleurs", "SELECT COUNT(*) FROM T_ECRITURE WHERE LE_COMPTE = \"LE_COMPTE\"", 0},
    {"CasseIgnoree", "SELECT COUNT(*) FROM T_ECRITURE WHERE LE_COMPTE = \"411a\"", 3},
    {"AccentCompte", "SELECT COUNT(*) FROM T_ECRITURE WHERE LE_LIB = \"reglement\"", 0},
    {"AccentCasse", "SELECT COUNT(*) FROM T_ECRITURE WHERE LE_LIB = \"RÈGLEMENT\"", 1},
    {"InCasse", "SELECT COUNT(*) FROM T_ECRITURE WHERE LE_COMPTE IN (\"411A\", \"x\")", 3},
    {"Vrai", "SELECT COUNT(*) FROM T_ECRITURE WHERE LE_LETTRE = TRUE", 2},
    {"Faux", "SELECT COUNT(*) FROM T_ECRITURE WHERE LE_LETTRE = False", 2},
    {"IsNull", "SELECT COUNT(*) FROM T_ECRITURE WHERE LE_NOTE Is Null", 4},
    {"IsNotNull", "SELECT COUNT(*) FROM T_ECRITURE WHERE LE_DATE IS NOT NULL", 4},
    {"DateNonNulle", "SELECT COUNT(*) FROM T_ECRITURE WHERE LE_DATE <> 0", 3},
    {"DateLitteralDiese",
     "SELECT COUNT(*) FROM T_ECRITURE WHERE LE_DATE >= #3/5/2024# AND LE_DATE < #3/6/2024#", 2},
    {"DateLitteralCouche", "SELECT COUNT(*) FROM T_ECRITURE WHERE LE_DATE = '05-03-2024 14:05:09'", 1},
    {"DateLitteralEntre",
     "SELECT COUNT(*) FROM T_ECRITURE WHERE LE_DATE BETWEEN '01/03/2024' AND '05/03/2024'", 1},
    {"DateSerialComparee", "SELECT COUNT(*) FROM T_ECRITURE WHERE LE_DATE > DATESERIAL(2024,3,5)", 2},
    {"DateArithmetique", "SELECT COUNT(*) FROM T_ECRITURE WHERE LE_DATE + 1 = #3/7/2024#", 1},
    {"Top", "SELECT TOP 2 LE_QTE FROM T_ECRITURE ORDER BY LE_QTE DESC", 4},
    {"DistinctTop", "SELECT DISTINCT TOP 1 LE_QTE FROM T_ECRITURE ORDER BY LE_QTE", 1},
    {"TopSousRequete",
     "SELECT COUNT(*) FROM T_ECRITURE WHERE LE_QTE IN (SELECT TOP 2 LE_QTE FROM T_ECRITURE ORDER BY LE_QTE)",
     2},
    {"ConcatEtoile", "SELECT COUNT(*) FROM T_ECRITURE WHERE LE_COMPTE & \"-\" & LE_QTE = \"411a-3\"", 1},
    {"PlusTexteColonne", "SELECT COUNT(*) FROM T_ECRITURE WHERE LE_COMPTE + \"x\" = \"512X\"", 1},
    {"ModEtDivision", "SELECT COUNT(*) FROM T_ECRITURE WHERE LE_QTE MOD 2 = 0 AND LE_QTE \\ 2 >= 1", 2},
    {"GroupeCasse", "SELECT COUNT(*) FROM (SELECT LE_COMPTE FROM T_ECRITURE GROUP BY LE_COMPTE)", 2},
    {"ParametreNomme", "SELECT COUNT(*) FROM T_ECRITURE WHERE LE_QTE >= 3", 2},
    {"FonctionDansWhere", "SELECT COUNT(*) FROM T_ECRITURE WHERE LEFT(LE_LIB, 3) = \"fac\"", 2},
    {"JointureParentheses",
     "SELECT COUNT(*) FROM (T_ECRITURE AS E INNER JOIN UN ON E.LE_QTE = UN.X) INNER JOIN UN AS U2 ON U2.X = "
     "UN.X",
     1},
    {"PointVirguleFinal", "SELECT COUNT(*) FROM T_ECRITURE;", 4},
};

class InstructionsJet : public StoreJet, public ::testing::WithParamInterface<CasInstruction> {};

TEST_P(InstructionsJet, TrouventLesLignesDeJet) {
    remplirEcritures();
    // On failure the SQL the store made of the Jet statement is printed, which shows whether the
    // translation or the data is at fault.
    EXPECT_EQ(compter(QString::fromUtf8(GetParam().jet)), GetParam().attendu)
        << store().traduire(QString::fromUtf8(GetParam().jet)).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cas, InstructionsJet, ::testing::ValuesIn(casInstructions),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(StoreJet, InstructionsIllisiblesRefusees) {
    const char* mauvaises[] = {
        "SELECT * FROM T_ECRITURE WHERE LE_LIB = 'abc",
        "SELECT * FROM [T_ECRITURE WHERE",
        "SELECT (1 FROM UN",
        "SELECT 1 FROM UN; DELETE * FROM UN",
        "SELECT * FROM T_ECRITURE WHERE LE_DATE = #32/13/2024#",
        "SELECT * FROM TABLE_ABSENTE",
        "PRAGMA table_info(UN)",
        "UPDATE T_ECRITURE LEFT JOIN UN ON UN.X = T_ECRITURE.LE_QTE SET LE_QTE = 0",
        "UPDATE T_ECRITURE INNER JOIN UN ON UN.X = T_ECRITURE.LE_QTE SET T_ECRITURE.LE_QTE = 0, UN.X = 1",
        "SELECT 2 ^ FROM UN"};
    for (const char* m : mauvaises) {
        try {
            store().requete(QString::fromUtf8(m));
            ADD_FAILURE() << m;
        } catch (const EJetStore& e) {
            // The category is the same whether the reading of the Jet text or the preparation of
            // the SQL fails, so a caller has a single case to handle for a bad statement.
            EXPECT_EQ(e.categorie(), TCategorieJet::Syntaxe) << m;
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM UN")), 1); // the DELETE never ran
    // Here the whole message is compared: these are the texts a user reads, with the name taken
    // from the statement put inside a French sentence.
    struct {
        const char* jet;
        const char* message;
    } francais[] = {
        {"SELECT * FROM ABSENTE", "La table \"ABSENTE\" est introuvable."},
        {"SELECT NUL_PART FROM UN", "Le champ \"NUL_PART\" est introuvable."},
        {"CREATE TABLE UN (A LONG)", "La table \"UN\" existe déjà."},
        {"SELECT INCONNUE(X) FROM UN", "Fonction \"INCONNUE\" non définie dans l'expression."},
    };
    for (const auto& f : francais) {
        try {
            store().executer(QString::fromUtf8(f.jet));
            ADD_FAILURE() << f.jet;
        } catch (const EJetStore& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(f.message));
            // The exception carries the Jet statement as the caller wrote it, not its translation,
            // and keeps a non-zero native code beside the French text.
            EXPECT_EQ(e.contexte(), QString::fromUtf8(f.jet));
            EXPECT_NE(e.codeNatif(), 0);
        }
    }
}

TEST_F(StoreJet, ParametresDeclaresLiesDansLOrdreDeLaDeclaration) {
    remplirEcritures();
    // The names are matched whatever their case and with or without brackets: [Compte] is used as
    // [compte], and Qte both as [Qte] and bare. Qte occurs twice in the WHERE but takes one value,
    // because values follow the declaration and not the places of use.
    const QString jet =
        QStringLiteral("PARAMETERS [Compte] TEXT(10), Qte LONG;\r\n"
                       "SELECT COUNT(*) FROM T_ECRITURE WHERE (LE_COMPTE = [compte] AND LE_QTE >= [Qte]) "
                       "OR LE_QTE = Qte + 100");
    // With 411a and 2, the three 411 rows hold quantities 1, 2 and 3, so two pass; the second
    // branch looks for quantity 102 and adds none.
    EXPECT_EQ(store().requete(jet, {QStringLiteral("411a"), 2}).lignes[0][0].toLongLong(), 2);
    // a value is a value, never SQL
    EXPECT_EQ(store().requete(jet, {QStringLiteral("x' OR 1=1 OR 'x"), 0}).lignes[0][0].toLongLong(), 0);
    // The first declaration lacks a type, the second the semicolon that ends it. Both get the
    // message about PARAMETERS rather than a general syntax error.
    for (const char* mauvaise : {"PARAMETERS [A];SELECT 1 FROM UN", "PARAMETERS [A] TEXT SELECT 1 FROM UN"}) {
        try {
            store().requete(QString::fromUtf8(mauvaise), {1});
            ADD_FAILURE() << mauvaise;
        } catch (const EJetStore& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Erreur de syntaxe dans la déclaration PARAMETERS."))
                << mauvaise;
        }
    }
}

// The steps build on one another: later counts depend on the rows the earlier updates and
// deletions left, so inserting a step means following the numbers through to the end.
TEST_F(StoreJet, SuppressionsEtMisesAJourJet) {
    remplirEcritures();
    store().executer(
        QStringLiteral("CREATE TABLE T_COMPTE (CPT_CODE TEXT(20), CPT_LIB TEXT(50), CPT_SOLDE CURRENCY)"));
    store().executer(QStringLiteral("INSERT INTO T_COMPTE VALUES ('411A', 'Clients', 0)"));
    store().executer(QStringLiteral("INSERT INTO T_COMPTE VALUES ('512', 'Banque', 0)"));

    // UPDATE over a join, the target column qualified as Jet writes it; text keys match in any case
    EXPECT_EQ(store().executer(QStringLiteral(
                  "UPDATE T_ECRITURE INNER JOIN T_COMPTE ON T_ECRITURE.LE_COMPTE = T_COMPTE.CPT_CODE "
                  "SET T_ECRITURE.LE_LIB = T_COMPTE.CPT_LIB & \" \" & T_ECRITURE.LE_QTE WHERE "
                  "T_ECRITURE.LE_QTE > 1")),
              3);
    // This row's account is 411a while the key in T_COMPTE is 411A: the join compares text without
    // case, or the row would have kept its old label.
    EXPECT_EQ(valeur(QStringLiteral("SELECT LE_LIB FROM T_ECRITURE WHERE LE_QTE = 3")).toString(),
              QStringLiteral("Clients 3"));
    // Quantity 1 is outside the WHERE, so its label must be the one it was filled with.
    EXPECT_EQ(valeur(QStringLiteral("SELECT LE_LIB FROM T_ECRITURE WHERE LE_QTE = 1")).toString(),
              QStringLiteral("Facture"));
    // aliases
    store().executer(
        QStringLiteral("UPDATE T_COMPTE AS C INNER JOIN T_ECRITURE AS E ON C.CPT_CODE = E.LE_COMPTE "
                       "SET C.CPT_SOLDE = E.LE_DEB_PIV WHERE E.LE_QTE = 4"));
    // The target is named through its alias C and takes a value from the other table of the join,
    // here the amount of row 4.
    EXPECT_DOUBLE_EQ(
        valeur(QStringLiteral("SELECT CPT_SOLDE FROM T_COMPTE WHERE CPT_CODE = '512'")).toDouble(), 10.01);
    // nested joins, aliases without AS (the target's included), an unqualified SET column naming
    // the last table of the join, a null test in the WHERE
    for (const char* sql :
         {"CREATE TABLE FP (FP_ID LONG)", "CREATE TABLE FPA (FP_ID LONG, ACT LONG)",
          "CREATE TABLE FPR (FPR_ID LONG, FP_ID LONG)", "CREATE TABLE FPE (FPR_ID LONG, TAUX DOUBLE)",
          "INSERT INTO FP VALUES (1)", "INSERT INTO FPA VALUES (1, 7)", "INSERT INTO FPR VALUES (10, 1)",
          "INSERT INTO FPE VALUES (10, NULL)", "INSERT INTO FPE VALUES (10, 3)",
          "INSERT INTO FPE VALUES (11, NULL)"})
        store().executer(QString::fromLatin1(sql));
    // The join gives two rows, both with FPR_ID 10: one with a null TAUX, one with 3. The null
    // test keeps the first, so one row changes. TAUX and ACT are written without a table and must
    // be resolved through both levels of parentheses.
    EXPECT_EQ(store().executer(QStringLiteral(
                  "UPDATE (FP P INNER JOIN FPA A ON P.FP_ID = A.FP_ID) INNER JOIN (FPR R INNER JOIN FPE E ON "
                  "R.FPR_ID = "
                  "E.FPR_ID) ON P.FP_ID = R.FP_ID SET TAUX = 2.5 WHERE (ACT = 7) AND (TAUX IS NULL)")),
              1);
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM FPE WHERE TAUX = 2.5")), 1);
    // The row that stays null has FPR_ID 11, which no row of FPR carries: it never entered the
    // join, and an UPDATE that lost the join condition would have filled it.
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM FPE WHERE TAUX IS NULL")), 1);

    // DELETE T.* over a join deletes only the target's rows
    EXPECT_EQ(store().executer(
                  QStringLiteral("DELETE T_ECRITURE.* FROM T_ECRITURE INNER JOIN T_COMPTE ON "
                                 "T_ECRITURE.LE_COMPTE = T_COMPTE.CPT_CODE WHERE T_COMPTE.CPT_CODE = '512'")),
              1);
    // T_COMPTE supplied the condition but lost nothing; the 512 row went from T_ECRITURE alone.
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM T_COMPTE")), 2);
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM T_ECRITURE")), 3);
    // the target may be the joined table, filtered on the first one
    EXPECT_EQ(store().executer(
                  QStringLiteral("DELETE T_COMPTE.* FROM T_ECRITURE INNER JOIN T_COMPTE ON "
                                 "T_ECRITURE.LE_COMPTE = T_COMPTE.CPT_CODE WHERE T_ECRITURE.LE_QTE = 1")),
              1);
    // Row 1 belongs to account 411A, so that account goes and 512 remains, while the three rows of
    // T_ECRITURE stay.
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM T_COMPTE")), 1);
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM T_ECRITURE")), 3);
    EXPECT_EQ(store().executer(QStringLiteral("DELETE * FROM T_ECRITURE WHERE LE_QTE = 1")), 1);
    // DELETE is accepted with or without the star. The row with quantity 1 went just before, so
    // two of the three are left to count.
    EXPECT_EQ(store().executer(QStringLiteral("DELETE FROM T_ECRITURE")), 2);
}

TEST_F(StoreJet, LitteralNeDevientJamaisDuSql) {
    // a value holding quotes and SQL stays one literal, through the tokenizer
    store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_LIB) VALUES (\"a'); DELETE FROM UN; --\")"));
    // The reverse case: brackets, double quotes, an ampersand and a # date inside single quotes
    // must stay characters and not be translated as a name, an operator or a date.
    store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_LIB) VALUES ('[x] & \"y\" #1/1/2024#')"));
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM UN")), 1);
    // In the pattern, [[] stands for a literal opening bracket; the closing one after x needs no
    // escape. The value read back must equal the one written, character for character.
    EXPECT_EQ(valeur(QStringLiteral("SELECT LE_LIB FROM T_ECRITURE WHERE LE_LIB LIKE '[[]x]*'")).toString(),
              QStringLiteral("[x] & \"y\" #1/1/2024#"));
}

// ---------------------------------------------------------------------------------------------
// Text: case ignored in comparisons, sorts and indexes; accents sort after their letter
// ---------------------------------------------------------------------------------------------
TEST_F(StoreJet, TexteTrieEtIndexeSansCasse) {
    // The insertion order is mixed on purpose of the sort: lower and upper case alternate, and é
    // arrives before e, so an order by bytes or by insertion would show.
    store().executer(QStringLiteral("CREATE TABLE NOMS (NOM TEXT(20))"));
    for (const char* n : {"b", "A", "é", "f", "C", "e", "E"})
        store().executer(QStringLiteral("INSERT INTO NOMS (NOM) VALUES (?)"), {QString::fromUtf8(n)});
    const TJetResultat r = store().requete(QStringLiteral("SELECT NOM FROM NOMS ORDER BY NOM, NOM DESC"));
    QStringList ordre;
    for (const auto& l : r.lignes)
        ordre << l[0].toString().toLower();
    // The result is lowered first because e and E compare equal and may come in either order. In
    // byte order A, C and E would precede b, and é would follow f.
    EXPECT_EQ(ordre.join(u','), QStringLiteral("a,b,c,e,e,é,f"));
    // The rows kept are e, E and é. The bound 'F' equals f without case, so f is excluded; by
    // bytes, 'F' would sort before 'd' and the count would be 0.
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM NOMS WHERE NOM > 'd' AND NOM < 'F'")), 3);
    EXPECT_EQ(valeur(QStringLiteral("SELECT MAX(NOM) FROM NOMS")).toString(), QStringLiteral("f"));

    store().executer(
        QStringLiteral("CREATE TABLE CODES (CODE TEXT(10) NOT NULL, CONSTRAINT PK PRIMARY KEY (CODE))"));
    // The key uses the same comparison as the sorts, so ABC and abc are one value and the second
    // insertion must fail as a broken constraint.
    store().executer(QStringLiteral("INSERT INTO CODES VALUES ('ABC')"));
    try {
        store().executer(QStringLiteral("INSERT INTO CODES VALUES ('abc')"));
        ADD_FAILURE() << "doublon accepté";
    } catch (const EJetStore& e) {
        EXPECT_EQ(e.categorie(), TCategorieJet::Contrainte);
    }
    store().executer(QStringLiteral("INSERT INTO CODES VALUES ('abé')"));
    // "e" and "E" are the same key
    EXPECT_THROW(store().executer(QStringLiteral("CREATE UNIQUE INDEX IX ON NOMS (NOM)")), EJetStore);
    // The accent is part of the comparison: the condition takes e and E but spares é. Seven rows
    // become five, and the same unique index that was refused just before can then be made.
    store().executer(QStringLiteral("DELETE FROM NOMS WHERE NOM = 'E' AND NOM <> 'é'"));
    store().executer(QStringLiteral("CREATE UNIQUE INDEX IX ON NOMS (NOM)"));
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM NOMS")), 5);
}

TEST_F(StoreJet, TexteTropLongRefuse) {
    EXPECT_THROW(store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_COMPTE) VALUES (?)"),
                                  {QString(21, u'x')}),
                 EJetStore);
    // The limit counts characters, not bytes: twenty é take forty bytes in UTF-8 and still fit a
    // column of 20.
    store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_COMPTE) VALUES (?)"), {QString(20, u'é')});
    // The rules made again inside a transaction (after a change of structure) that is rolled back
    // still hold after it.
    store().executer(QStringLiteral("CREATE INDEX IX_LIB ON T_ECRITURE (LE_LIB)"));
    {
        // The transaction is left without valider(), so its destructor rolls it back together with
        // whatever the insertion set up for the text rules.
        TJetTransaction t(store());
        store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_COMPTE) VALUES ('x')"));
    }
    // One value is a literal of 21 characters. The other is known only when the row is computed:
    // three times the 20 characters of LE_COMPTE make 60, more than the 50 of LE_LIB. The rule
    // must therefore look at the stored value and not just at the literals of the statement.
    for (const char* jet : {"INSERT INTO T_ECRITURE (LE_COMPTE) VALUES ('123456789012345678901')",
                            "UPDATE T_ECRITURE SET LE_LIB = LE_COMPTE & LE_COMPTE & LE_COMPTE"}) {
        try {
            store().executer(QString::fromUtf8(jet));
            ADD_FAILURE() << jet;
        } catch (const EJetStore& e) {
            EXPECT_EQ(e.categorie(), TCategorieJet::Contrainte) << jet;
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Le champ est trop petit")))
                << e.message().toStdString();
        }
    }
    // The row with twenty é is the one left: the rolled back insertion and the refused ones added
    // nothing.
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM T_ECRITURE")), 1);
}

// The text rules follow each change of structure: those of the changed table become its new
// ones, the other tables keep theirs, a change rolled back leaves the rules it replaced, and a
// connection opened anew has them all.
TEST_F(StoreJet, ReglesDeTexteSuiventLaStructure) {
    // What must hold after a step: the longest text this column of this table accepts.
    struct Regle {
        const char* table;
        const char* champ;
        int taille;
    };
    // One change of structure and the full set of limits expected after it, including those of the
    // table the change did not touch.
    struct Etape {
        const char* nom;
        std::function<void(TJetStore&)> changer;
        std::vector<Regle> regles;
    };
    auto jet = [](const char* instruction) {
        return [instruction](TJetStore& s) { s.executer(QString::fromUtf8(instruction)); };
    };
    store().executer(QStringLiteral("CREATE TABLE A (T TEXT(5), N LONG)"));
    store().executer(QStringLiteral("CREATE TABLE B (U TEXT(3))"));
    // The steps are cumulative: each runs on the structure left by the one before, so their order
    // matters and a renamed table or field goes by its new name from then on. In the cancelled
    // step, U is widened to 6 and used at that size inside the transaction; after the rollback the
    // limit must be 3 again. Renaming "a" also shows that the table is found without regard to
    // case.
    const std::vector<Etape> etapes = {
        {"départ", [](TJetStore&) {}, {{"A", "T", 5}, {"B", "U", 3}}},
        {"colonne agrandie", jet("ALTER TABLE A ALTER COLUMN T TEXT(8)"), {{"A", "T", 8}, {"B", "U", 3}}},
        {"changement annulé",
         [](TJetStore& s) {
             TJetTransaction t(s);
             s.executer(QStringLiteral("ALTER TABLE B ALTER COLUMN U TEXT(6)"));
             s.executer(QStringLiteral("INSERT INTO B (U) VALUES ('abcdef')"));
         },
         {{"A", "T", 8}, {"B", "U", 3}}},
        {"index", jet("CREATE INDEX IX_N ON A (N)"), {{"A", "T", 8}, {"B", "U", 3}}},
        {"table renommée",
         [](TJetStore& s) { s.renommerTable(QStringLiteral("a"), QStringLiteral("C")); },
         {{"C", "T", 8}, {"B", "U", 3}}},
        {"champ renommé",
         [](TJetStore& s) { s.renommerChamp(QStringLiteral("B"), QStringLiteral("U"), QStringLiteral("V")); },
         {{"C", "T", 8}, {"B", "V", 3}}},
        {"champ ajouté",
         jet("ALTER TABLE B ADD COLUMN W TEXT(2)"),
         {{"C", "T", 8}, {"B", "V", 3}, {"B", "W", 2}}},
        {"colonne réduite",
         jet("ALTER TABLE C ALTER COLUMN T TEXT(4)"),
         {{"C", "T", 4}, {"B", "V", 3}, {"B", "W", 2}}},
        {"connexion nouvelle",
         [this](TJetStore&) { store_.emplace(chemin_); },
         {{"C", "T", 4}, {"B", "V", 3}, {"B", "W", 2}}},
    };
    for (const Etape& e : etapes) {
        // store() is asked for again after the change and not kept in a variable: the last step
        // replaces the object in store_, which would leave an earlier reference dangling.
        e.changer(store());
        for (const Regle& r : e.regles) {
            const QString ajout = QStringLiteral("INSERT INTO %1 (%2) VALUES (?)")
                                      .arg(QString::fromUtf8(r.table), QString::fromUtf8(r.champ));
            const QString modif = QStringLiteral("UPDATE %1 SET %2 = ?")
                                      .arg(QString::fromUtf8(r.table), QString::fromUtf8(r.champ));
            // The insertion at the exact limit has to come first: it shows that the rule is not
            // too strict and gives the UPDATE a row to work on. Without a row the over-long UPDATE
            // would change nothing and raise no error.
            store().executer(ajout, {QString(r.taille, u'x')});
            store().executer(modif, {QString(r.taille, u'y')});
            for (const QString& instruction : {ajout, modif}) {
                try {
                    // One character past the limit, tried as an insertion and as an update, since
                    // both ways of writing must obey the rule.
                    store().executer(instruction, {QString(r.taille + 1, u'z')});
                    ADD_FAILURE() << e.nom << " " << instruction.toStdString();
                } catch (const EJetStore& x) {
                    EXPECT_EQ(x.categorie(), TCategorieJet::Contrainte)
                        << e.nom << " " << instruction.toStdString();
                }
            }
            // The table is emptied before the next rule or step: a row of 8 characters left in C
            // would make the later reduction to 4 fail for a reason this test is not about.
            store().executer(QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(r.table)));
        }
    }
}

// A base opened anew registers Jet's functions when a statement first needs them: a reading that
// calls them, a write whose triggers do, even while a reading is under way.
TEST_F(StoreJet, FonctionsAuPremierBesoin) {
    remplirEcritures();
    // The base is filled first and then closed, so that the openings below start with a connection
    // on which no statement has run.
    store_.reset();
    for (const char* jet : {"SELECT COUNT(*) FROM T_ECRITURE WHERE LE_COMPTE LIKE '41*'",
                            "SELECT COUNT(*) FROM T_ECRITURE WHERE LEFT(LE_COMPTE, 3) = '411'"}) {
        // The handle lives for one turn of the loop. The connection closes with it, and the second
        // statement cannot profit from functions registered for the first.
        TJetStore s(chemin_);
        EXPECT_EQ(s.requete(QString::fromUtf8(jet)).lignes.value(0).value(0).toLongLong(), 3) << jet;
    }
    TJetStore s(chemin_);
    TJetCurseur c = s.curseur(QStringLiteral("SELECT LE_QTE FROM T_ECRITURE ORDER BY LE_QTE"));
    ASSERT_TRUE(c.suivant());
    // The cursor stands on its first row while this write runs. The triggers round the amount to
    // four decimals, so 1.23456 is stored as 1.2346, which needs the functions on a connection
    // that is busy reading.
    s.executer(QStringLiteral("UPDATE T_ECRITURE SET LE_DEB_PIV = 1.23456 WHERE LE_QTE = 4"));
    // The row the cursor stood on is still readable after the write, and the loop that follows
    // takes it to its end before the result is checked.
    EXPECT_EQ(c.entier(0), 1);
    while (c.suivant()) {
    }
    EXPECT_DOUBLE_EQ(s.requete(QStringLiteral("SELECT LE_DEB_PIV FROM T_ECRITURE WHERE LE_QTE = 4"))
                         .lignes[0][0]
                         .toDouble(),
                     1.2346);
}

// A base written when the text rules were CHECK constraints of its columns: still read and
// written with the same rules, also once a change of the table has rebuilt it without them.
TEST(StoreJetAncienFormat, ReglesDeTexteGardees) {
    test::DossierTemporaire d;
    const QString chemin = d.fichier(QStringLiteral("D_REVISION.MDB"));
    {
        // The store creates the base and describes T in its own tables, then closes. The raw
        // connection below replaces only the table itself, so the descriptions remain those the
        // store wrote, including the ban on empty texts in B.
        TJetStore s = TJetStore::creer(chemin);
        s.executer(QStringLiteral("CREATE TABLE T (A TEXT(5), B TEXT(3), N LONG)"));
        s.modifierProprietesChamp(QStringLiteral("T"), QStringLiteral("B"), QString(), false, false);
    }
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(chemin).constData(), &db), SQLITE_OK);
        jet::EnregistrerFonctionsJet(db);
        // Dropping a table in SQLite drops its triggers too, so afterwards the limits are carried
        // by the CHECK clauses alone. The Jet functions are registered beforehand because the new
        // table names the collation JET, which plain SQLite does not have.
        ASSERT_EQ(sqlite3_exec(
                      db,
                      "DROP TABLE T; CREATE TABLE \"T\" (\"A\" TEXT COLLATE JET CHECK (length(\"A\") <= 5), "
                      "\"B\" TEXT COLLATE JET CHECK (length(\"B\") <= 3) CHECK (\"B\" <> ''), \"N\" INTEGER)",
                      nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    TJetStore s(chemin);
    // Runs a statement that must fail as a broken constraint; an accepted statement is reported
    // with its text and the test goes on.
    auto refuse = [&](const char* jet) {
        try {
            s.executer(QString::fromUtf8(jet));
            ADD_FAILURE() << jet;
        } catch (const EJetStore& e) {
            EXPECT_EQ(e.categorie(), TCategorieJet::Contrainte) << jet;
        }
    };
    // The first turn works on the table with CHECK clauses, where A takes 5 characters; the second
    // works on the table rebuilt by ALTER COLUMN, where it takes 8. The turn's number goes into N,
    // so each turn reads back its own row.
    for (int fois = 0; fois < 2; ++fois) {
        const int taille = fois == 0 ? 5 : 8;
        s.executer(QStringLiteral("INSERT INTO T (A, B, N) VALUES (?, 'abc', ?)"),
                   {QString(taille, u'a'), fois});
        EXPECT_EQ(s.requete(QStringLiteral("SELECT A FROM T WHERE N = ?"), {fois})
                      .lignes.value(0)
                      .value(0)
                      .toString(),
                  QString(taille, u'a'));
        refuse(fois == 0 ? "INSERT INTO T (A) VALUES ('abcdef')" : "INSERT INTO T (A) VALUES ('abcdefghi')");
        refuse("INSERT INTO T (B) VALUES ('')");
        // The row just inserted is what this UPDATE acts on; 'abcd' exceeds the 3 characters of B
        // in both turns, before and after the rebuild.
        refuse("UPDATE T SET B = 'abcd'");
        if (fois == 0) // rebuilt without the constraints
            s.executer(QStringLiteral("ALTER TABLE T ALTER COLUMN A TEXT(8)"));
    }
    // The second turn stored a text of 8 characters, so a limit of 6 cannot be set. The two checks
    // that follow confirm that the size stays 8 and that both accepted rows are still there.
    refuse("ALTER TABLE T ALTER COLUMN A TEXT(6)"); // a row is longer
    EXPECT_EQ(s.colonnes(QStringLiteral("T"))[0].taille, 8);
    EXPECT_EQ(s.requete(QStringLiteral("SELECT COUNT(*) FROM T")).lignes[0][0].toLongLong(), 2);
}

TEST_F(StoreJet, TriDesExpressionsSansCasse) {
    for (const char* n : {"b1", "A2", "a3", "B4"})
        store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_COMPTE) VALUES (?)"),
                         {QString::fromUtf8(n)});
    // Sorting and grouping on a computed text has no column to take the comparison from, so it
    // must be supplied with the expression. The four accounts then form two groups, a and b, of
    // two rows each.
    const TJetResultat r = store().requete(
        QStringLiteral("SELECT LEFT(LE_COMPTE, 1) AS L, COUNT(*) FROM T_ECRITURE GROUP BY LEFT(LE_COMPTE, 1) "
                       "ORDER BY LEFT(LE_COMPTE, 1) DESC"));
    ASSERT_EQ(r.lignes.size(), 2);
    // Lowered before the comparison, since the group holds both b1 and B4 and may be shown under
    // either letter.
    EXPECT_EQ(r.lignes[0][0].toString().toLower(), QStringLiteral("b"));
    EXPECT_EQ(r.lignes[0][1].toLongLong(), 2);
    // The final 1 in ORDER BY means the first selected column. With case ignored the order is A2,
    // a3, b1, B4; in byte order B4 would come second, before the lower-case letters.
    const TJetResultat t =
        store().requete(QStringLiteral("SELECT LE_COMPTE FROM T_ECRITURE ORDER BY MID(LE_COMPTE, 1, 1), 1"));
    EXPECT_EQ(t.lignes[0][0].toString(), QStringLiteral("A2"));
    EXPECT_EQ(t.lignes[1][0].toString(), QStringLiteral("a3"));
}

// ---------------------------------------------------------------------------------------------
// Atomic statements, transactions, counters
// ---------------------------------------------------------------------------------------------
TEST_F(StoreJet, InstructionEnEchecNeChangeRien) {
    store().executer(QStringLiteral("CREATE TABLE U (K LONG, CONSTRAINT PK PRIMARY KEY (K))"));
    for (int k = 1; k <= 5; ++k)
        store().executer(QStringLiteral("INSERT INTO U (K) VALUES (?)"), {k});
    // K+1 collides on the way: every change of the statement is undone
    EXPECT_THROW(store().executer(QStringLiteral("UPDATE U SET K = K + 1")), EJetStore);
    EXPECT_EQ(compter(QStringLiteral("SELECT SUM(K) FROM U")), 15);
    // K + 3 gives 4 to 8. The values 4 and 5 exist already while 6, 7 and 8 would fit, so a count
    // still at 5 shows that no part of the insertion stayed.
    EXPECT_THROW(store().executer(QStringLiteral("INSERT INTO U (K) SELECT K + 3 FROM U")), EJetStore);
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM U")), 5);
}

TEST_F(StoreJet, TransactionsValideesOuAnnulees) {
    {
        // This block has no valider(): leaving it destroys the transaction object, which rolls
        // back. The refused second start and the failing statement must not end the transaction by
        // themselves, as transactionActive() checks.
        TJetTransaction t(store());
        store().executer(QStringLiteral("INSERT INTO UN (X) VALUES (2)"));
        EXPECT_THROW(store().debutTransaction(), EJetStore); // never nested
        // a failing statement inside leaves the earlier ones
        EXPECT_THROW(store().executer(QStringLiteral("INSERT INTO ABSENTE VALUES (1)")), EJetStore);
        EXPECT_TRUE(store().transactionActive());
    } // rolled back
    EXPECT_FALSE(store().transactionActive());
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM UN")), 1);
    {
        TJetTransaction t(store());
        store().executer(QStringLiteral("INSERT INTO UN (X) VALUES (2)"));
        // The call that separates this block from the first: the row survives the end of the block
        // because the transaction was committed before the destructor ran.
        t.valider();
    }
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM UN")), 2);
    // Outside a transaction a commit is an error and not a silent success, so an unbalanced caller
    // is noticed.
    EXPECT_THROW(store().validerTransaction(), EJetStore);
}

// Grouped readings share one read lock: another connection cannot commit a write meanwhile, and
// can once they end. A write or a transaction inside them commits as it would outside.
TEST_F(StoreJet, LecturesGroupeesSousUnVerrou) {
    // A plain SQLite connection, separate from the one the store shares within the process. It has
    // no busy timeout, so a lock shows at once as SQLITE_BUSY instead of a wait.
    sqlite3* autre = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(chemin_).constData(), &autre), SQLITE_OK);
    // Changes no value but needs the write lock and a commit, which is enough to test whether the
    // store still holds its read lock.
    const auto autreEcrit = [&] {
        return sqlite3_exec(autre, "UPDATE UN SET X = X", nullptr, nullptr, nullptr);
    };
    // what the other connection sees of UN
    const auto autreCompte = [&] {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(autre, "SELECT COUNT(*) FROM UN", -1, &s, nullptr);
        const int n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
        sqlite3_finalize(s);
        return n;
    };
    store().debutLecture();
    store().debutLecture(); // nested: the lock stays until the outer end
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM UN")), 1);
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM T_ECRITURE")), 0);
    // The group of readings is not a transaction for callers: code that asks transactionActive()
    // before starting its own must still get false.
    EXPECT_FALSE(store().transactionActive());
    store().finLecture();
    // Two starts and one end leave the group open, so the other connection is refused. After the
    // second end the same write succeeds.
    EXPECT_EQ(autreEcrit(), SQLITE_BUSY);
    store().finLecture();
    EXPECT_EQ(autreEcrit(), SQLITE_OK);

    // a write inside ends the sharing: committed at once, the readings go on
    store().debutLecture();
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM UN")), 1);
    // The other connection sees two rows at once and can write itself, although finLecture() has
    // not been called: the insertion was committed on its own and the read lock was not taken up
    // again by it.
    store().executer(QStringLiteral("INSERT INTO UN (X) VALUES (2)"));
    EXPECT_EQ(autreCompte(), 2);
    EXPECT_EQ(autreEcrit(), SQLITE_OK);
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM UN")), 2);
    store().finLecture();

    // so does a transaction, abandoned or committed
    store().debutLecture();
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM UN")), 2);
    {
        TJetTransaction t(store());
        store().executer(QStringLiteral("INSERT INTO UN (X) VALUES (3)"));
        EXPECT_TRUE(store().transactionActive());
    }
    {
        TJetTransaction t(store());
        store().executer(QStringLiteral("INSERT INTO UN (X) VALUES (4)"));
        t.valider();
    }
    store().finLecture();
    EXPECT_FALSE(store().transactionActive());
    EXPECT_EQ(autreCompte(), 3);
    EXPECT_EQ(compter(QStringLiteral("SELECT SUM(X) FROM UN")), 7);
    sqlite3_close(autre);
}

// A base left in write-ahead-log mode by another program is put back in the store's journal
// mode when opened, and what is written reaches the file itself.
TEST_F(StoreJet, JournalDuStoreRetabliALOuverture) {
    // (the library started by the store keeps no memory statistics: nothing reads them)
    EXPECT_EQ(sqlite3_memory_used(), 0);
    // The store must be closed before the journal mode can be changed: SQLite switches to
    // write-ahead logging only when no other connection is using the file.
    store_.reset();
    // Reads the mode through a new plain connection, so the answer is what the file itself records
    // and not the state of an open store.
    const auto modeJournal = [&] {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(chemin_).constData(), &db);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr);
        // The QByteArray copies the text here. SQLite frees it when the statement is finalized on
        // the next line, so a kept pointer would be dangling.
        const QByteArray mode =
            sqlite3_step(s) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "";
        sqlite3_finalize(s);
        sqlite3_close(db);
        return mode;
    };
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(chemin_).constData(), &db), SQLITE_OK);
        // Write-ahead logging is recorded in the file, so it outlasts this connection; the check
        // that follows makes sure the store really has something to put back.
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    ASSERT_EQ(modeJournal(), "wal");
    {
        TJetStore s(chemin_);
        s.executer(QStringLiteral("INSERT INTO UN (X) VALUES (2)"));
        // Checked while the store is open and has just written: in write-ahead mode the -wal file
        // would exist at this moment.
        EXPECT_FALSE(QFile::exists(chemin_ + QStringLiteral("-wal")));
    }
    EXPECT_EQ(modeJournal(), "delete");
    // A fresh opening finds the original 1 and the 2 just added, hence 3.
    EXPECT_EQ(TJetStore(chemin_).requete(QStringLiteral("SELECT SUM(X) FROM UN")).lignes[0][0].toLongLong(),
              3);
}

TEST_F(StoreJet, CompteurNeReutiliseJamaisUneValeur) {
    store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_COMPTE) VALUES ('A')"));
    store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_COMPTE) VALUES ('B')"));
    EXPECT_EQ(store().dernierCompteur(), 2);
    // The highest number is the one deleted. A counter derived from the largest ID present would
    // give 2 again; the next row must take 3.
    store().executer(QStringLiteral("DELETE * FROM T_ECRITURE WHERE ID = 2"));
    store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_COMPTE) VALUES ('C')"));
    EXPECT_EQ(store().dernierCompteur(), 3);
    // a counter beside another primary key: the key stays unique
    store().executer(
        QStringLiteral("CREATE TABLE P (N COUNTER, CODE TEXT(5), CONSTRAINT PK PRIMARY KEY (CODE))"));
    // The key is CODE and not the counter N, so the number still comes out as 1, and X is then
    // refused as the same key as x.
    store().executer(QStringLiteral("INSERT INTO P (CODE) VALUES ('x')"));
    EXPECT_EQ(store().dernierCompteur(), 1);
    EXPECT_THROW(store().executer(QStringLiteral("INSERT INTO P (CODE) VALUES ('X')")), EJetStore);
}

TEST_F(StoreJet, DescriptionsDesColonnesEtTables) {
    store().executer(QStringLiteral("CREATE TABLE [Ma Table] ([Nom Client] TEXT(30) NOT NULL, ACTIF YESNO, "
                                    "SOLDE CURRENCY DEFAULT 0, NOTE MEMO)"));
    // The list is sorted, and the tables in which the store keeps its own descriptions, such as
    // MSysJetColonnes, do not appear in it.
    EXPECT_EQ(store().tables(),
              QStringList({QStringLiteral("Ma Table"), QStringLiteral("T_ECRITURE"), QStringLiteral("UN")}));
    // The name is given in another case than at creation. The columns come in the order of the
    // CREATE TABLE, which the indexes used below rely on.
    const QList<TColonneJet> c = store().colonnes(QStringLiteral("ma table"));
    ASSERT_EQ(c.size(), 4);
    EXPECT_EQ(c[0].nom, QStringLiteral("Nom Client"));
    EXPECT_EQ(c[0].type, TTypeJet::Texte);
    EXPECT_EQ(c[0].taille, 30);
    EXPECT_TRUE(c[0].requis);
    EXPECT_EQ(c[1].type, TTypeJet::OuiNon);
    EXPECT_EQ(c[2].type, TTypeJet::Monnaie);
    EXPECT_EQ(c[2].defaut, QStringLiteral("0"));
    EXPECT_EQ(c[3].type, TTypeJet::Memo);
    EXPECT_TRUE(store().colonnes(QStringLiteral("T_ECRITURE"))[0].compteur);
    store().executer(QStringLiteral("INSERT INTO [Ma Table] ([Nom Client]) VALUES ('x')"));
    const TJetResultat r = store().requete(QStringLiteral("SELECT ACTIF, SOLDE FROM [Ma Table]"));
    // ACTIF was not given a value, yet it reads as a boolean false: a Yes/No column has no third
    // state for the row to fall into.
    EXPECT_EQ(r.lignes[0][0], QVariant(false));
    store().executer(QStringLiteral("ALTER TABLE [Ma Table] ADD COLUMN QUAND DATETIME"));
    EXPECT_EQ(store().colonnes(QStringLiteral("Ma Table")).last().type, TTypeJet::DateHeure);
    store().executer(QStringLiteral("DROP TABLE [Ma Table]"));
    // For a table that is gone, colonnes() returns an empty list rather than throwing, so callers
    // can use it as a test of existence.
    EXPECT_TRUE(store().colonnes(QStringLiteral("Ma Table")).isEmpty());
    store().executer(QStringLiteral("CREATE INDEX IDX1 ON T_ECRITURE (LE_COMPTE, LE_DATE DESC)"));
    store().executer(QStringLiteral("DROP INDEX IDX1 ON T_ECRITURE"));
    // the forms the data layer and the upgrade scripts write
    store().executer(
        QStringLiteral("CREATE TABLE CPT (CPT_CATEG TEXT(2), CPT_CODE TEXT(10), CPT_SOLDE CURRENCY)"));
    store().executer(QStringLiteral("INSERT INTO CPT VALUES (NULL, '1', 1)"));
    EXPECT_THROW(
        store().executer(QStringLiteral("CREATE INDEX PrimaryKey ON CPT (CPT_CATEG, CPT_CODE) WITH PRIMARY")),
        EJetStore); // a key with Null
    // The refused key must not leave its columns marked as required; the mark appears only once
    // the key is made, after the row with Null has been deleted.
    EXPECT_FALSE(store().colonnes(QStringLiteral("CPT"))[0].requis);
    store().executer(QStringLiteral("DELETE FROM CPT"));
    store().executer(QStringLiteral("CREATE INDEX PrimaryKey ON CPT (CPT_CATEG, CPT_CODE) WITH PRIMARY"));
    EXPECT_TRUE(store().colonnes(QStringLiteral("CPT"))[0].requis);
    store().executer(QStringLiteral("INSERT INTO CPT VALUES ('G', '411', 1)"));
    // The key compares without case, so ('g', '411') repeats ('G', '411'). The next line checks
    // that the key also forbids a Null in one of its columns.
    EXPECT_THROW(store().executer(QStringLiteral("INSERT INTO CPT VALUES ('g', '411', 2)")), EJetStore);
    EXPECT_THROW(store().executer(QStringLiteral("INSERT INTO CPT VALUES (NULL, '412', 2)")), EJetStore);
    store().executer(QStringLiteral("ALTER TABLE CPT DROP CONSTRAINT PrimaryKey"));
    // The key now covers CPT_CODE alone, which the end of the test uses: X and Y differ, but the
    // second 512 is refused.
    store().executer(QStringLiteral("ALTER TABLE CPT ADD CONSTRAINT PK PRIMARY KEY (CPT_CODE)"));
    store().executer(QStringLiteral("ALTER TABLE CPT ADD INDEX (CPT_CATEG)"));
    // The word COLUMN is left out and the type is written TINYINT(1); the store must still read it
    // as a byte column, with its default.
    store().executer(QStringLiteral("ALTER TABLE CPT ADD PAR_QUOREL TINYINT(1) DEFAULT 0"));
    store().executer(QStringLiteral("ALTER TABLE CPT DROP COLUMN CPT_SOLDE"));
    // CPT_SOLDE went and PAR_QUOREL came, so three columns remain: CPT_CATEG, CPT_CODE and
    // PAR_QUOREL.
    EXPECT_EQ(store().colonnes(QStringLiteral("CPT")).size(), 3);
    EXPECT_EQ(store().colonnes(QStringLiteral("CPT")).last().type, TTypeJet::Octet);
    store().executer(QStringLiteral("INSERT INTO CPT VALUES ('X', '512', 1)"));
    EXPECT_THROW(store().executer(QStringLiteral("INSERT INTO CPT VALUES ('Y', '512', 1)")), EJetStore);
}

// ---------------------------------------------------------------------------------------------
// Password, foreign files, sharing, locks
// ---------------------------------------------------------------------------------------------
TEST_F(StoreJet, MotDePasseVerifieALOuverture) {
    const QString chemin = dossier_.fichier(QStringLiteral("PROTEGEE.MDB"));
    {
        TJetStore s = TJetStore::creer(chemin, QStringLiteral("Secret8264"));
        s.executer(QStringLiteral("CREATE TABLE T (A LONG)"));
    }
    // The wrong passwords are an empty one, the right one in another case, and an unrelated one:
    // unlike texts in the tables, a password is compared with its case.
    for (const QString& faux : {QString(), QStringLiteral("secret8264"), QStringLiteral("x")}) {
        try {
            TJetStore s(chemin, faux);
            ADD_FAILURE() << "ouverte";
        } catch (const EJetStore& e) {
            EXPECT_EQ(e.categorie(), TCategorieJet::MotDePasse);
            EXPECT_EQ(e.message(), QStringLiteral("Mot de passe non valide."));
        }
    }
    TJetStore s(chemin, QStringLiteral("Secret8264"));
    // a second opener on the shared connection must give the password too
    EXPECT_THROW(TJetStore(chemin, QStringLiteral("faux")), EJetStore);
    // The password must not be readable in the bytes of the file.
    EXPECT_FALSE(test::lireFichier(chemin).contains("Secret8264"));
    // An empty new password lifts the protection. The handle is then closed so that the next
    // opening reads the file anew instead of joining the shared connection.
    s.changerMotDePasse(QStringLiteral("Secret8264"), QString());
    s.fermer();
    TJetStore libre(chemin, QStringLiteral("peu importe")); // ignored on an unprotected base
    EXPECT_TRUE(libre.tables().contains(QStringLiteral("T")));
}

TEST_F(StoreJet, FichierEtrangerRefuseAvecSonNom) {
    // Imitates the start of an Access file: its signature stands at byte 4, after which zeros fill
    // the 2048 bytes. The text file and the empty file beside it are other things a user may pick;
    // SQLite by itself would take the empty one for a new database.
    QByteArray access(2048, '\0');
    access.replace(4, 15, "Standard Jet DB");
    const QString chemins[] = {dossier_.ecrire(QStringLiteral("ACCESS.MDB"), access),
                               dossier_.ecrire(QStringLiteral("TEXTE.MDB"), "bonjour"),
                               dossier_.ecrire(QStringLiteral("VIDE.MDB"), QByteArray())};
    for (const QString& c : chemins) {
        // The bytes are kept from before the attempt, so the comparison after it shows that a
        // refused opening wrote nothing, not even a header into the empty file.
        const QByteArray avant = test::lireFichier(c);
        try {
            TJetStore s(c);
            ADD_FAILURE() << c.toStdString();
        } catch (const EJetStore& e) {
            EXPECT_EQ(e.categorie(), TCategorieJet::FormatInconnu);
            EXPECT_TRUE(e.message().contains(QFileInfo(c).fileName())) << e.message().toStdString();
        }
        EXPECT_EQ(test::lireFichier(c), avant) << c.toStdString(); // left as it was
    }
    // a plain SQLite file without the store's metadata
    const QString sqlite = dossier_.fichier(QStringLiteral("AUTRE.MDB"));
    {
        // Created by the store and then stripped of MSysJetStore, the file is a valid SQLite
        // database that the store must still refuse as not its own.
        TJetStore s = TJetStore::creer(sqlite);
        s.executer(QStringLiteral("DROP TABLE MSysJetStore"));
    }
    EXPECT_THROW(TJetStore s(sqlite), EJetStore);
    try {
        TJetStore s(dossier_.fichier(QStringLiteral("ABSENTE.MDB")));
    } catch (const EJetStore& e) {
        // A missing file has its own category, apart from the unknown formats above, and the
        // message names it.
        EXPECT_EQ(e.categorie(), TCategorieJet::FichierIntrouvable);
        EXPECT_TRUE(e.message().contains(QStringLiteral("ABSENTE.MDB")));
    }
}

TEST_F(StoreJet, ConnexionPartageeParFichier) {
    TJetStore autre(chemin_);
    autre.executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_COMPTE) VALUES ('A')"));
    // The insertion went through the other handle, yet this one knows its number: the last counter
    // belongs to the connection that both use.
    EXPECT_EQ(store().dernierCompteur(), 1); // same connection
    store().debutTransaction();
    // A consequence of sharing: a transaction started by one handle is in force for the other,
    // whose writes would be committed or rolled back with it.
    EXPECT_TRUE(autre.transactionActive());
    store().annulerTransaction();
    store_.reset();
    // Closing one handle must leave the connection to the handles still using it; the two tables
    // of the fixture can still be listed.
    EXPECT_EQ(autre.tables().size(), 2);
    // a name differing only by case is another file
    const QString autreCasse = dossier_.fichier(QStringLiteral("d_compta.mdb"));
    EXPECT_THROW(TJetStore s(autreCasse), EJetStore);
    // The second file, whose name differs in its case alone, is created and given a table. The
    // open base must not show that table, as it would if connections were looked up without regard
    // to case.
    TJetStore::creer(autreCasse).executer(QStringLiteral("CREATE TABLE SEULE (A LONG)"));
    EXPECT_FALSE(autre.tables().contains(QStringLiteral("SEULE")));
    // backslashes are path separators
    TJetStore barre(QString(chemin_).replace(u'/', u'\\'));
    // Both handles report the same path, so the one given with backslashes was brought to the
    // common form when it was opened.
    EXPECT_EQ(barre.chemin(), autre.chemin());
}

// A file has one connection whatever the path that reaches it (a link, "." and ".." parts), and a
// file put in the place of an open one gets its own.
TEST_F(StoreJet, ConnexionParFichierEtNonParChemin) {
    const QString dossier = QFileInfo(chemin_).absolutePath();
    // The folder has to exist for "./sous/../D_COMPTA.MDB" to lead anywhere: the system resolves
    // the ".." by going through it.
    ASSERT_TRUE(QDir(dossier).mkdir(QStringLiteral("sous")));
    const QString lien = dossier + QStringLiteral("/lien.mdb");
    ASSERT_EQ(::symlink(QFile::encodeName(chemin_).constData(), QFile::encodeName(lien).constData()), 0);
    for (const QString& chemin : {lien, QString(dossier + QStringLiteral("/./sous/../D_COMPTA.MDB"))}) {
        TJetStore s(chemin);
        // Sharing is made visible by a transaction: it is started on the fixture's handle, and the
        // handle opened by the other path must report it.
        store().debutTransaction();
        EXPECT_TRUE(s.transactionActive()) << chemin.toStdString();
        store().annulerTransaction();
    }
    // opened first through the link, the base takes its lock file beside the file itself
    store_.reset();
    // Removes a lock file that might remain, so that the one found next can only come from the
    // opening through the link.
    QFile::remove(dossier + QStringLiteral("/D_COMPTA.ldb"));
    {
        TJetStore parLien(lien);
        EXPECT_TRUE(QFileInfo::exists(dossier + QStringLiteral("/D_COMPTA.ldb")));
        EXPECT_FALSE(QFileInfo::exists(dossier + QStringLiteral("/lien.ldb")));
    }
    // replaced under its name while still open: the new file is another base
    TJetStore ancien(chemin_);
    // On this platform a file can be renamed while open: the old handle keeps following the same
    // file, now called .ancien, and the name is free for a new base.
    ASSERT_TRUE(QFile::rename(chemin_, chemin_ + QStringLiteral(".ancien")));
    TJetStore::creer(chemin_).executer(QStringLiteral("CREATE TABLE SEULE (A LONG)"));
    EXPECT_FALSE(ancien.tables().contains(QStringLiteral("SEULE")));
    // Same path, two files: the old handle does not see SEULE, a new opening does. Connections
    // looked up by path alone would give the old one to both.
    EXPECT_TRUE(TJetStore(chemin_).tables().contains(QStringLiteral("SEULE")));
}

// Runs fn in a child process; the parent gets its pid and reads one byte the child writes when ready.
pid_t Enfant(const std::function<void()>& fn) {
    int tube[2];
    if (pipe(tube) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(tube[0]);
        fn();
        const char c = 'p';
        if (write(tube[1], &c, 1) != 1)
            _exit(3);
        for (;;)
            pause();
    }
    // The parent closes its copy of the writing end before reading. Otherwise the read would not
    // see the end of the pipe if the child died early, and the test would hang.
    close(tube[1]);
    char c = 0;
    const bool pret = read(tube[0], &c, 1) == 1;
    close(tube[0]);
    return pret ? pid : -1;
}

// A child process that holds the base open until it is killed.
pid_t EnfantQuiOuvre(const QString& chemin) {
    return Enfant([chemin] {
        // Static, so the store outlives fn: a local one would be closed on return, before the
        // child has even reported that it is ready.
        static std::optional<TJetStore> s;
        s.emplace(chemin);
    });
}

TEST_F(StoreJet, BaseUtiliseeParUnAutreProcessus) {
    // The question is about other processes: a base open here does not count, whether through this
    // handle or, after the reset, not at all.
    EXPECT_FALSE(TJetStore::baseUtiliseeAilleurs(chemin_)); // only this process
    store_.reset();
    EXPECT_FALSE(TJetStore::baseUtiliseeAilleurs(chemin_));
    const pid_t pid = EnfantQuiOuvre(chemin_);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(TJetStore::baseUtiliseeAilleurs(chemin_));
    {
        // The child's hold does not prevent this process from opening the base too, and with both
        // in use the answer is still yes.
        TJetStore s(chemin_); // shared use is allowed
        EXPECT_TRUE(TJetStore::baseUtiliseeAilleurs(chemin_));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // The child was killed without closing anything, yet the base counts as free: the answer
    // follows living processes, not traces they leave.
    EXPECT_FALSE(TJetStore::baseUtiliseeAilleurs(chemin_));
}

// Columns added by another process, through the store or by a program that keeps no stamp of the
// base's columns, are seen at the next opening, not the schema this process read before.
TEST_F(StoreJet, ColonnesAjouteesParUnAutreProcessusVuesALOuverture) {
    store().executer(QStringLiteral("CREATE TABLE T (C LONG)"));
    store().executer(QStringLiteral("INSERT INTO T (C) VALUES (1)"));
    store_.reset();
    // A new store is opened for each question and closed after it, so the type comes from the
    // structure as it stands at that opening.
    auto type = [&](const char* colonne) {
        TJetStore s(chemin_);
        return s.requete(QStringLiteral("SELECT %1 FROM T").arg(QLatin1String(colonne)))
            .colonnes.value(0)
            .type;
    };
    // Asked before the change so that this process has read the table once; a description
    // remembered from here is what the later questions could wrongly reuse.
    EXPECT_EQ(type("C"), TTypeJet::EntierLong);
    // The store is a local of the function, so it is closed, and the new column committed, before
    // the child reports and is killed.
    const pid_t pid = Enfant([this] {
        TJetStore s(chemin_);
        s.executer(QStringLiteral("ALTER TABLE T ADD COLUMN O YESNO"));
    });
    ASSERT_GT(pid, 0);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(type("O"), TTypeJet::OuiNon);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(chemin_).constData(), &db), SQLITE_OK);
    jet::EnregistrerComparaisonsJet(db);
    // SQLite knows E only as REAL. That it is a date stands in the row added to MSysJetColonnes,
    // at position 2 after C and O, and that is where the store must find it.
    EXPECT_EQ(
        sqlite3_exec(db,
                     "ALTER TABLE T ADD COLUMN E REAL; INSERT INTO MSysJetColonnes (nom_table, nom_colonne, "
                     "position, type_jet) VALUES ('T', 'E', 2, 'DATETIME')",
                     nullptr, nullptr, nullptr),
        SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    EXPECT_EQ(type("E"), TTypeJet::DateHeure);
    EXPECT_EQ(type("O"), TTypeJet::OuiNon);
}

// A base held open while another process changes a table's structure through the store, or a
// program changes it through SQLite: the next statement of the open base runs on the new
// structure, its columns named and typed by it. A dropped column: the first reading names the
// columns that remain (SQLite prepares the statement again at its first step); an added date:
// a text given to it is written as a date; a retyped column: read in its new type.
TEST_F(StoreJet, StructureChangeeAilleursBaseOuverte) {
    store().executer(QStringLiteral("CREATE TABLE T (C LONG, N DOUBLE, M DOUBLE, A TEXT(10))"));
    store().executer(QStringLiteral("INSERT INTO T (C, N, M, A) VALUES (1, 1.5, 2.5, 'x')"));
    // Describes the first row as "name:type=value". The columns are asked for before the first
    // step, so a description taken from the old structure would show in the names, or no longer
    // fit the values added by position afterwards.
    const auto ligne = [&](const QString& jet) {
        TJetCurseur c = store().curseur(jet);
        QStringList r;
        for (const TColonneResultat& col : c.colonnes())
            r << col.nom + u':' + NomTypeJet(col.type);
        if (c.suivant())
            for (int i = 0; i < c.colonnes().size(); ++i)
                r[i] += u'=' + (c.estNul(i) ? QStringLiteral("NULL") : c.texte(i));
        return r.join(u' ');
    };
    EXPECT_EQ(ligne(QStringLiteral("SELECT * FROM T")),
              QStringLiteral("C:LONG=1 N:DOUBLE=1.5 M:DOUBLE=2.5 A:TEXT=x"));
    const QString chemin = chemin_;
    // Runs one statement in a child and returns once it is done: the temporary store is closed
    // before the child reports. The fixture's own store stays open throughout, which is the
    // situation under test.
    auto autreProcessus = [&chemin](const char* jet) {
        const pid_t pid = Enfant([chemin, jet] { TJetStore(chemin).executer(QString::fromLatin1(jet)); });
        ASSERT_GT(pid, 0);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    };
    autreProcessus("ALTER TABLE T DROP COLUMN N");
    EXPECT_EQ(ligne(QStringLiteral("SELECT * FROM T")), QStringLiteral("C:LONG=1 M:DOUBLE=2.5 A:TEXT=x"));
    autreProcessus("ALTER TABLE T ADD COLUMN D DATETIME");
    // The text is day first and must be stored as the day number 45657, the day before 45658 (1
    // January 2025). That requires the open store to know D as a date although another process
    // added it.
    store().executer(QStringLiteral("UPDATE T SET D = '31/12/2024'"));
    EXPECT_EQ(ligne(QStringLiteral("SELECT D FROM T")), QStringLiteral("D:DATETIME=45657"));
    autreProcessus("ALTER TABLE T ALTER COLUMN M LONG");
    // M held 2.5, and the conversion to LONG gives 2: halves go to the even number, as CLNG does.
    EXPECT_EQ(ligne(QStringLiteral("SELECT M FROM T")), QStringLiteral("M:LONG=2"));
    // A program that keeps no stamp of the columns: a column dropped straight through SQLite.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(chemin_).constData(), &db), SQLITE_OK);
    jet::EnregistrerFonctionsJet(db);
    // The column and its description are removed together by hand, without going through the
    // store. The open base must notice it from the database itself on its next statement.
    EXPECT_EQ(
        sqlite3_exec(db,
                     "ALTER TABLE T DROP COLUMN M; DELETE FROM MSysJetColonnes WHERE nom_table = 'T' AND "
                     "nom_colonne = 'M'",
                     nullptr, nullptr, nullptr),
        SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    // The position of the remaining columns is part of the check: A moves up after C, and D, added
    // later, stays last.
    EXPECT_EQ(ligne(QStringLiteral("SELECT * FROM T")), QStringLiteral("C:LONG=1 A:TEXT=x D:DATETIME=45657"));
    // A reading that gives no row is named as well, and ends at once.
    EXPECT_EQ(ligne(QStringLiteral("SELECT A, C FROM T WHERE C = 2")), QStringLiteral("A:TEXT C:LONG"));
}

// The lock file goes with the last user of the base: a closing user leaves it to the others still
// holding the base, and the file of a process killed while holding it goes with the next user.
TEST_F(StoreJet, FichierLdbRetireParLeDernierUtilisateur) {
    const QFileInfo fi(chemin_);
    // The lock file sits beside the base under its name without the last extension: D_COMPTA.MDB
    // gives D_COMPTA.ldb.
    const QString ldb = fi.absolutePath() + u'/' + fi.completeBaseName() + QStringLiteral(".ldb");
    EXPECT_TRUE(QFileInfo::exists(ldb));
    store_.reset();
    EXPECT_FALSE(QFileInfo::exists(ldb));
    const pid_t pid = EnfantQuiOuvre(chemin_);
    ASSERT_GT(pid, 0);
    { TJetStore s(chemin_); }
    EXPECT_TRUE(QFileInfo::exists(ldb)) << "still held by the other process";
    // The file alone would prove little, so the base is also asked whether another process uses
    // it: closing here must not have undone the child's hold.
    EXPECT_TRUE(TJetStore::baseUtiliseeAilleurs(chemin_));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_TRUE(QFileInfo::exists(ldb)) << "a killed process removes nothing";
    {
        // This user finds the file of the dead process, works normally and, being the last one,
        // takes the file away on closing.
        TJetStore s(chemin_);
        s.executer(QStringLiteral("INSERT INTO UN (X) VALUES (4)"));
    }
    EXPECT_FALSE(QFileInfo::exists(ldb));
}

TEST_F(StoreJet, ProcessusTueEnPleineTransaction) {
    store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_COMPTE) VALUES ('avant')"));
    store_.reset();
    const QString chemin = chemin_;
    const pid_t pid = Enfant([chemin] {
        static std::optional<TJetStore> s;
        s.emplace(chemin);
        // The child never ends this transaction. Its 2000 insertions and the deletion of the row
        // "avant" may partly have reached the file by the time it is killed, so the next opening
        // has to undo them from the journal.
        s->debutTransaction();
        for (int i = 0; i < 2000; ++i)
            s->executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_COMPTE, LE_QTE) VALUES ('pendant', ?)"),
                        {i});
        s->executer(QStringLiteral("DELETE * FROM T_ECRITURE WHERE LE_COMPTE = 'avant'"));
    });
    ASSERT_GT(pid, 0);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    TJetStore s(chemin_);
    EXPECT_EQ(s.requete(QStringLiteral("SELECT COUNT(*) FROM T_ECRITURE WHERE LE_COMPTE = 'pendant'"))
                  .lignes[0][0]
                  .toLongLong(),
              0);
    // The surviving row is "avant": the deletion made in the unfinished transaction was undone as
    // well as the insertions.
    EXPECT_EQ(s.requete(QStringLiteral("SELECT LE_COMPTE FROM T_ECRITURE")).lignes.size(), 1);
    // One more write shows that the dead process left no lock behind.
    s.executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_COMPTE) VALUES ('après')"));
}

TEST_F(StoreJet, BaseVerrouilleeParUnAutreProcessusAttendPuisEchoue) {
    store_.reset();
    const QString chemin = chemin_;
    const pid_t pid = Enfant([chemin] {
        static std::optional<TJetStore> s;
        s.emplace(chemin);
        s->debutTransaction(); // holds the write lock
        s->executer(QStringLiteral("INSERT INTO UN (X) VALUES (2)"));
    });
    ASSERT_GT(pid, 0);
    // The third argument bounds the wait for the lock, which the child will not release by itself;
    // without a bound suited to a test, the write below would take longer to fail.
    TJetStore s(chemin_, QString(), 200);
    try {
        s.executer(QStringLiteral("INSERT INTO UN (X) VALUES (3)"));
        ADD_FAILURE() << "écrit malgré le verrou";
    } catch (const EJetStore& e) {
        EXPECT_EQ(e.categorie(), TCategorieJet::Verrouillage);
        // The message names the base that is locked, which a program with several bases open needs
        // in order to say which one.
        EXPECT_TRUE(e.message().contains(QStringLiteral("D_COMPTA.MDB")));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // The very handle that was refused can write once the holder is dead. The child's 2 was rolled
    // back, so UN holds 1 and 3, and the sum is 4.
    s.executer(QStringLiteral("INSERT INTO UN (X) VALUES (3)"));
    EXPECT_EQ(s.requete(QStringLiteral("SELECT SUM(X) FROM UN")).lignes[0][0].toLongLong(), 4);
}

TEST_F(StoreJet, PlusieursThreadsSurUneConnexion) {
    std::vector<std::thread> threads;
    // Errors are counted here and checked after the joins: an exception leaving a thread's
    // function would end the whole test program.
    std::atomic<int> erreurs = 0;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t, &erreurs] {
            try {
                // Four handles opened at once on one connection, so opening, writing, reading and
                // closing all run against each other.
                TJetStore propre(chemin_); // same connection, other handle
                for (int i = 0; i < 100; ++i) {
                    propre.executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_QTE) VALUES (?)"),
                                    {t * 1000 + i});
                    // The cursor is local to the turn and read for one row only; its destruction
                    // must free the connection, or the other threads would stay blocked. MAX(ID)
                    // is at least 1 since this thread has already inserted a row.
                    TJetCurseur c = propre.curseur(QStringLiteral("SELECT MAX(ID) FROM T_ECRITURE"));
                    if (!c.suivant() || c.entier(0) < 1)
                        ++erreurs;
                }
            } catch (const EJetStore&) {
                ++erreurs;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(erreurs, 0);
    // 4 threads of 100 insertions: none is lost, and none was added twice.
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM T_ECRITURE")), 400);
}

TEST_F(StoreJet, CompactageDUneBaseFermee) {
    const QString cible = dossier_.fichier(QStringLiteral("D_COMPTA.AOK"));
    remplirEcritures();
    for (int i = 0; i < 300; ++i)
        store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_NOTE) VALUES (?)"),
                         {QString(2000, u'x')});
    store().executer(QStringLiteral("DELETE * FROM T_ECRITURE WHERE LE_NOTE IS NOT NULL"));
    store().changerMotDePasse(QString(), QStringLiteral("mdp"));
    // open here: refused, nothing written
    EXPECT_THROW(TJetStore::compacter(chemin_, cible, QStringLiteral("mdp")), EJetStore);
    // The refusal comes before the target is created, so a caller can try again under the same
    // name. The base is then closed, and a wrong password is refused in the same way.
    EXPECT_FALSE(QFileInfo::exists(cible));
    store_.reset();
    EXPECT_THROW(TJetStore::compacter(chemin_, cible, QStringLiteral("faux")), EJetStore);
    TJetStore::compacter(chemin_, cible, QStringLiteral("mdp"));
    // The target must be smaller than the source once the space of the 300 deleted rows is gone.
    EXPECT_LT(QFileInfo(cible).size(), QFileInfo(chemin_).size());
    TJetStore compacte(cible, QStringLiteral("mdp"));
    EXPECT_EQ(compacte.requete(QStringLiteral("SELECT COUNT(*) FROM T_ECRITURE WHERE LE_COMPTE = '411a'"))
                  .lignes[0][0]
                  .toLongLong(),
              3);
    // The descriptions of the columns have to be carried over with the rows; the store would
    // otherwise not know their types.
    EXPECT_EQ(compacte.colonnes(QStringLiteral("T_ECRITURE")).size(), 9);
    compacte.executer(
        QStringLiteral("INSERT INTO T_ECRITURE (LE_DEB_PIV) VALUES (0.123456)")); // triggers kept
    EXPECT_EQ(compacte.requete(QStringLiteral("SELECT COUNT(*) FROM T_ECRITURE WHERE LE_DEB_PIV = 0.1235"))
                  .lignes[0][0]
                  .toLongLong(),
              1);
    EXPECT_THROW(TJetStore::compacter(chemin_, cible, QStringLiteral("mdp")), EJetStore); // target exists
}

// A copy of a base open here, with its password, written over an older file; a target that cannot
// be written leaves the older file and no partial copy.
TEST_F(StoreJet, CopieDUneBaseOuverte) {
    remplirEcritures();
    store().changerMotDePasse(QString(), QStringLiteral("mdp"));
    const QString cible = dossier_.fichier(QStringLiteral("C_PAIE.SAV"));
    {
        // Puts a file of other content at the target, so the copy has to replace something rather
        // than create it.
        QFile ancienne(cible);
        ASSERT_TRUE(ancienne.open(QIODevice::WriteOnly) && ancienne.write("ancienne") > 0);
    }
    EXPECT_THROW(CopierBaseJet(chemin_, cible, QStringLiteral("faux")), EJetStore);
    CopierBaseJet(chemin_, cible, QStringLiteral("mdp"));
    // The source is emptied after the copy. The rows found in the copy below therefore show that
    // it is a file of its own.
    store().executer(QStringLiteral("DELETE * FROM T_ECRITURE"));
    {
        // The copy is protected like its source: it refuses a wrong password and opens with the
        // one set before the copy.
        EXPECT_THROW(TJetStore(cible, QStringLiteral("faux")), EJetStore);
        TJetStore copie(cible, QStringLiteral("mdp"));
        EXPECT_EQ(copie.requete(QStringLiteral("SELECT COUNT(*) FROM T_ECRITURE WHERE LE_COMPTE = '411a'"))
                      .lignes[0][0]
                      .toLongLong(),
                  3);
    }
    const QString dossierCible = dossier_.fichier(QStringLiteral("occupe/C_PAIE.SAV"));
    // Makes the target a folder that is not empty, which no file can replace, so the copy fails at
    // its last step at the latest.
    ASSERT_TRUE(QDir().mkpath(dossierCible + QStringLiteral("/x")));
    EXPECT_THROW(CopierBaseJet(chemin_, dossierCible, QStringLiteral("mdp")), EJetStore);
    EXPECT_TRUE(QFileInfo(dossierCible).isDir());
    // The copy is made under a ".copie" name beside the target; after the failure that
    // intermediate file must be gone.
    EXPECT_FALSE(QFileInfo::exists(dossierCible + QStringLiteral(".copie")));
}

TEST_F(StoreJet, CurseurFiniResteFini) {
    TJetCurseur c = store().curseur(QStringLiteral("SELECT X FROM UN"));
    ASSERT_TRUE(c.suivant());
    EXPECT_EQ(c.entier(0), 1);
    EXPECT_FALSE(c.suivant());
    // SQLite restarts a finished statement when it is stepped again, so the cursor has to remember
    // its end by itself, or a loop would read the rows a second time.
    EXPECT_FALSE(c.suivant()); // never starts over
    // The insertion runs in another thread because the connection is guarded per thread: if the
    // finished cursor still held it, this thread would block and join() would not return.
    std::thread autre([this] { store().executer(QStringLiteral("INSERT INTO UN (X) VALUES (2)")); });
    autre.join(); // the finished cursor no longer holds the connection
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM UN")), 2);
}

TEST_F(StoreJet, ColonneModifieeParReconstruction) {
    remplirEcritures();
    // Indexes and the counter are put in place before the column changes because the table is
    // rebuilt by them; the later steps check that both came through.
    store().executer(QStringLiteral("CREATE UNIQUE INDEX UQ ON T_ECRITURE (LE_QTE)"));
    store().executer(QStringLiteral("DELETE * FROM T_ECRITURE WHERE LE_QTE = 4")); // counter reached 4
    // too short for the rows: refused, the table as it was
    EXPECT_THROW(store().executer(QStringLiteral("ALTER TABLE T_ECRITURE ALTER COLUMN LE_LIB TEXT(5)")),
                 EJetStore);
    // After the refusal the description still says 50, in step with the table, and the three rows
    // are there.
    EXPECT_EQ(store().colonnes(QStringLiteral("T_ECRITURE"))[2].taille, 50);
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM T_ECRITURE")), 3);
    // longer text, a currency column becoming a text, a text becoming a currency
    store().executer(QStringLiteral("ALTER TABLE T_ECRITURE ALTER COLUMN LE_LIB TEXT(100)"));
    // The texts use a decimal comma. Turned into currency they become numbers rounded to four
    // decimals: 12,345678 gives 12.3457.
    store().executer(QStringLiteral("UPDATE T_ECRITURE SET LE_COMPTE = '12,345678'"));
    store().executer(QStringLiteral("ALTER TABLE T_ECRITURE ALTER COLUMN LE_COMPTE CURRENCY"));
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM T_ECRITURE WHERE LE_COMPTE = 12.3457")), 3);
    EXPECT_EQ(store().requete(QStringLiteral("SELECT LE_COMPTE FROM T_ECRITURE")).colonnes[0].type,
              TTypeJet::Monnaie);
    store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_LIB, LE_QTE) VALUES (?, 9)"),
                     {QString(80, u'x')});
    // Numbers 1 to 4 had been given and row 4 deleted, so the new row must be 5. A rebuild that
    // restarted the counter from the largest remaining ID, 3, would give 4.
    EXPECT_EQ(store().dernierCompteur(), 5); // never reused, indexes kept
    EXPECT_THROW(store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_QTE) VALUES (9)")), EJetStore);
    // field properties
    store().modifierProprietesChamp(QStringLiteral("T_ECRITURE"), QStringLiteral("le_lib"),
                                    QStringLiteral("\"sans\""), false, false);
    EXPECT_THROW(store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_LIB) VALUES ('')")), EJetStore);
    store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_QTE) VALUES (10)"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT LE_LIB FROM T_ECRITURE WHERE LE_QTE = 10")).toString(),
              QStringLiteral("sans"));
    const TColonneJet lib = store().colonnes(QStringLiteral("T_ECRITURE"))[2];
    EXPECT_FALSE(lib.videAutorise);
    // The call gave no size, so the one set by the earlier ALTER COLUMN must be kept.
    EXPECT_EQ(lib.taille, 100);
    // The reverse setting: no default, required, empty text allowed. An insertion without LE_LIB
    // now fails for want of a value, while an explicit empty text passes.
    store().modifierProprietesChamp(QStringLiteral("T_ECRITURE"), QStringLiteral("LE_LIB"), QString(), true,
                                    true);
    EXPECT_THROW(store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_QTE) VALUES (11)")), EJetStore);
    store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_LIB, LE_QTE) VALUES ('', 11)"));
    EXPECT_THROW(store().modifierProprietesChamp(QStringLiteral("T_ECRITURE"), QStringLiteral("ABSENT"),
                                                 QString(), false, true),
                 EJetStore);
    // a rule the rows break leaves everything as it was
    store().executer(
        QStringLiteral("INSERT INTO T_ECRITURE (LE_LIB, LE_QTE, LE_NOTE) VALUES ('x', 12, NULL)"));
    // LE_NOTE is Null in the row just added, so it cannot become required.
    EXPECT_THROW(store().modifierProprietesChamp(QStringLiteral("T_ECRITURE"), QStringLiteral("LE_NOTE"),
                                                 QString(), true, true),
                 EJetStore);
    EXPECT_FALSE(store().colonnes(QStringLiteral("T_ECRITURE"))[8].requis);
    // Three rows after the deletion, then those with quantities 9, 10, 11 and 12: seven, with
    // nothing from the refused insertions.
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM T_ECRITURE")), 7);
}

TEST_F(StoreJet, ProprietesDePlusieursChampsEnUneReconstruction) {
    remplirEcritures();
    const QString t = QStringLiteral("T_ECRITURE");
    // Finds a column by its exact name. If there is none it returns a column with default values,
    // so a missing field shows as a failed check and not as a crash.
    auto colonne = [&](const char* nom) {
        for (const TColonneJet& c : store().colonnes(t))
            if (c.nom == QLatin1String(nom))
                return c;
        return TColonneJet{};
    };
    // The two fields get different rules in one call, so the checks below also show that neither
    // takes the settings of the other.
    store().modifierProprietesChamps(t,
                                     {{QStringLiteral("LE_LIB"), QStringLiteral("\"sans\""), false, false},
                                      {QStringLiteral("le_compte"), QStringLiteral("\"471\""), true, true}});
    // The default was given in the double quotes of Jet and is described in single quotes, the
    // form in which the store keeps a text default.
    EXPECT_EQ(colonne("LE_LIB").defaut, QStringLiteral("'sans'"));
    EXPECT_FALSE(colonne("LE_LIB").videAutorise);
    EXPECT_TRUE(colonne("LE_COMPTE").requis);
    store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_QTE) VALUES (5)"));
    EXPECT_EQ(
        valeur(QStringLiteral("SELECT LE_LIB & '/' & LE_COMPTE FROM T_ECRITURE WHERE LE_QTE = 5")).toString(),
        QStringLiteral("sans/471"));
    EXPECT_THROW(store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_LIB) VALUES ('')")), EJetStore);

    // An unknown field, or rows breaking one field's new rule: no field of the call changes.
    store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_QTE, LE_NOTE) VALUES (6, NULL)"));
    // In both lists the first change would succeed alone and the second cannot: one names a field
    // that does not exist, the other requires a value where rows hold Null. If the changes were
    // applied one by one, LE_LIB would lose its default.
    const QList<QList<TJetStore::TProprietesChamp>> refuses = {
        {{QStringLiteral("LE_LIB"), QString(), false, true},
         {QStringLiteral("ABSENT"), QString(), false, true}},
        {{QStringLiteral("LE_LIB"), QString(), false, true},
         {QStringLiteral("LE_NOTE"), QString(), true, true}}};
    for (const auto& champs : refuses) {
        EXPECT_THROW(store().modifierProprietesChamps(t, champs), EJetStore);
        EXPECT_EQ(colonne("LE_LIB").defaut, QStringLiteral("'sans'"));
        EXPECT_FALSE(colonne("LE_LIB").videAutorise);
        EXPECT_FALSE(colonne("LE_NOTE").requis);
    }
    // Four rows at the start and those with quantities 5 and 6; the refused rebuilds neither lost
    // nor doubled one.
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM T_ECRITURE")), 6);
}

TEST_F(StoreJet, TableRenommee) {
    remplirEcritures();
    store().executer(QStringLiteral("CREATE UNIQUE INDEX UQ ON T_ECRITURE (LE_QTE)"));
    store().renommerTable(QStringLiteral("T_ECRITURE"), QStringLiteral("ECRITURE_2024"));
    EXPECT_EQ(store().tables(), QStringList({QStringLiteral("ECRITURE_2024"), QStringLiteral("UN")}));
    EXPECT_EQ(store().colonnes(QStringLiteral("ECRITURE_2024")).size(), 9);
    // Quantity 1 exists already: the unique index went along with the table under its new name.
    EXPECT_THROW(store().executer(QStringLiteral("INSERT INTO ECRITURE_2024 (LE_QTE) VALUES (1)")),
                 EJetStore);
    store().executer(QStringLiteral("INSERT INTO ECRITURE_2024 (LE_QTE, LE_DEB_PIV) VALUES (5, 0.123456)"));
    // The amount was rounded to four decimals, so the triggers follow the renamed table too.
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM ECRITURE_2024 WHERE LE_DEB_PIV = 0.1235")), 1);
    store().executer(QStringLiteral("DROP INDEX UQ ON ECRITURE_2024"));
    // The same insertion that was refused above passes once the index has been dropped by its own
    // name on the new table.
    store().executer(QStringLiteral("INSERT INTO ECRITURE_2024 (LE_QTE) VALUES (1)"));
    // UN exists, so the name is taken; the renaming must fail without disturbing either table.
    EXPECT_THROW(store().renommerTable(QStringLiteral("ECRITURE_2024"), QStringLiteral("UN")), EJetStore);
    EXPECT_EQ(store().colonnes(QStringLiteral("ECRITURE_2024")).size(), 9);
}

TEST_F(StoreJet, RelationsAvecCascades) {
    store().executer(QStringLiteral(
        "CREATE TABLE T_COMPTE (CPT_CODE TEXT(10), CPT_LIB TEXT(20), CONSTRAINT PK PRIMARY KEY (CPT_CODE))"));
    store().executer(QStringLiteral("INSERT INTO T_COMPTE VALUES ('411A', 'Clients')"));
    store().executer(QStringLiteral("INSERT INTO T_COMPTE VALUES ('512', 'Banque')"));
    remplirEcritures(); // 411A, 411A, 411a, 512
    store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_COMPTE) VALUES ('999')"));
    // The order is the relation's name, the table and fields referred to, then the table and
    // fields that refer to them, and last the attributes, here both cascades.
    TRelationJet r{QStringLiteral("COMPTEECRITURE"),
                   QStringLiteral("T_COMPTE"),
                   {QStringLiteral("CPT_CODE")},
                   QStringLiteral("T_ECRITURE"),
                   {QStringLiteral("LE_COMPTE")},
                   TRelationJet::MiseAJourEnCascade | TRelationJet::SuppressionEnCascade};
    EXPECT_THROW(store().creerRelation(r), EJetStore); // "999" has no account
    // The refusal leaves no description of the relation behind; it can be made once the row 999 is
    // gone.
    EXPECT_TRUE(store().relations().isEmpty());
    store().executer(QStringLiteral("DELETE * FROM T_ECRITURE WHERE LE_COMPTE = '999'"));
    store().creerRelation(r);
    ASSERT_EQ(store().relations().size(), 1);
    EXPECT_EQ(store().relations()[0].champsEtrangers, QStringList(QStringLiteral("LE_COMPTE")));
    // a referencing row needs its row (case ignored, as keys compare); Null is free
    EXPECT_THROW(store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_COMPTE) VALUES ('401')")),
                 EJetStore);
    // The account exists as 411A, and 411a is accepted as a reference to it. The Null in the next
    // line refers to nothing and is exempt from the rule.
    store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_COMPTE) VALUES ('411a')"));
    store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_COMPTE) VALUES (NULL)"));
    // changes and deletions cascade
    store().executer(QStringLiteral("UPDATE T_COMPTE SET CPT_CODE = '411C' WHERE CPT_CODE = '411A'"));
    // The three rows filled in and the one added as 411a follow the new code, whatever case they
    // were written in.
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM T_ECRITURE WHERE LE_COMPTE = '411C'")), 4);
    store().executer(QStringLiteral("DELETE * FROM T_COMPTE WHERE CPT_CODE = '512'"));
    // Six rows existed: four on 411C, one on 512 and one Null. Deleting account 512 takes its row
    // along, which leaves five.
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM T_ECRITURE")), 5);
    // kept through rebuilds and renames
    store().executer(QStringLiteral("ALTER TABLE T_ECRITURE ALTER COLUMN LE_LIB TEXT(80)"));
    store().renommerChamp(QStringLiteral("T_ECRITURE"), QStringLiteral("LE_COMPTE"),
                          QStringLiteral("LE_CPT"));
    store().renommerTable(QStringLiteral("T_COMPTE"), QStringLiteral("PLAN"));
    EXPECT_EQ(store().relations()[0].table, QStringLiteral("PLAN"));
    EXPECT_EQ(store().relations()[0].champsEtrangers, QStringList(QStringLiteral("LE_CPT")));
    try {
        store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_CPT) VALUES ('401')"));
        ADD_FAILURE() << "ligne sans compte";
    } catch (const EJetStore& e) {
        EXPECT_EQ(e.categorie(), TCategorieJet::Contrainte);
        // The error names the table under its new name, so the message is made from the current
        // description.
        EXPECT_TRUE(e.message().contains(QStringLiteral("PLAN"))) << e.message().toStdString();
    }
    store().executer(QStringLiteral("DELETE * FROM PLAN"));
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM T_ECRITURE")), 1); // the Null one
    // without cascades: refused while referenced
    store().supprimerRelation(QStringLiteral("compteecriture"));
    store().executer(QStringLiteral("INSERT INTO PLAN VALUES ('6', 'Charges')"));
    store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_CPT) VALUES ('6')"));
    r.table = QStringLiteral("PLAN");
    r.champsEtrangers = {QStringLiteral("LE_CPT")};
    // No attribute means no cascade: the relation then protects the referenced rows instead of
    // passing changes on.
    r.attributs = 0;
    store().creerRelation(r);
    EXPECT_THROW(store().executer(QStringLiteral("DELETE * FROM PLAN")), EJetStore);
    EXPECT_THROW(store().executer(QStringLiteral("UPDATE PLAN SET CPT_CODE = '7'")), EJetStore);
    // Only the key is protected: another column of a referenced row can still change.
    store().executer(QStringLiteral("UPDATE PLAN SET CPT_LIB = 'Achats'"));
    // Dropping the referring table takes the relation with it, and the accounts can then be
    // deleted freely.
    store().executer(QStringLiteral("DROP TABLE T_ECRITURE"));
    EXPECT_TRUE(store().relations().isEmpty());
    store().executer(QStringLiteral("DELETE * FROM PLAN"));
}

TEST_F(StoreJet, ReparationDUneBaseEndommagee) {
    // Enough rows for the table to spread over several pages, so that one can be destroyed and the
    // others still hold most of the data.
    for (int i = 0; i < 400; ++i)
        store().executer(
            QStringLiteral("INSERT INTO T_ECRITURE (LE_COMPTE, LE_LIB, LE_QTE) VALUES (?, ?, ?)"),
            {QStringLiteral("C%1").arg(i), QString(40, u'x'), i});
    store().executer(QStringLiteral("CREATE INDEX IQ ON T_ECRITURE (LE_QTE)"));
    const qint64 racine =
        compter(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'T_ECRITURE'"));
    store_.reset();
    // The result says whether a repair was needed: false for a sound base, true after the damage
    // below, and false again on the second run because the first one mended it.
    EXPECT_FALSE(TJetStore::reparer(chemin_)); // sound: left alone
    // a page of rows (a leaf below the table's root) overwritten
    QFile f(chemin_);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 page = 4096;
    // For a root at page 5 the offset is 4096 * 6 = 24576, where page 7 begins. The rows nearest
    // the start of the file, with its header and schema, stay intact.
    f.seek(page * (racine + 1)); // page numbers start at 1: this is page racine + 2
    // The whole page is overwritten, its header included, so the rows in it are lost for good.
    // That is why fewer than 400 are expected afterwards.
    f.write(QByteArray(int(page), '\xAB'));
    f.close();
    EXPECT_TRUE(TJetStore::reparer(chemin_));
    EXPECT_FALSE(TJetStore::reparer(chemin_));
    TJetStore s(chemin_);
    const qint64 n = s.requete(QStringLiteral("SELECT COUNT(*) FROM T_ECRITURE")).lignes[0][0].toLongLong();
    EXPECT_GT(n, 300); // the rows of the other pages, found through the index
    EXPECT_LT(n, 400);
    // The repaired base must be usable as before: the columns are described, and the insertion
    // that follows is rounded by the triggers.
    EXPECT_EQ(s.colonnes(QStringLiteral("T_ECRITURE")).size(), 9);
    s.executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_DEB_PIV) VALUES (0.123456)"));
    EXPECT_EQ(s.requete(QStringLiteral("SELECT COUNT(*) FROM T_ECRITURE WHERE LE_DEB_PIV = 0.1235"))
                  .lignes[0][0]
                  .toLongLong(),
              1);
    EXPECT_GT(s.dernierCompteur(), 400); // the counter goes on
}

TEST_F(StoreJet, TraductionGardeeEnCache) {
    const QString jet = QStringLiteral("SELECT LE_COMPTE FROM T_ECRITURE WHERE LE_LIB = \"x\"");
    // Translating the same statement twice must give the same text, whether the second answer is
    // worked out or taken from memory.
    EXPECT_EQ(store().traduire(jet), store().traduire(jet));
    // The double-quoted text becomes a single-quoted literal, and the comparison names the JET
    // collation that ignores case.
    EXPECT_EQ(store().traduire(jet).toStdString(),
              "SELECT LE_COMPTE FROM T_ECRITURE WHERE LE_LIB = 'x' COLLATE JET");
}

} // namespace

TEST(StoreJetIndex, IndexDecritsSansPrefixe) {
    test::DossierTemporaire d;
    TJetStore s = TJetStore::creer(d.fichier(QStringLiteral("I.MDB")));
    s.executer(
        QStringLiteral("CREATE TABLE T (N COUNTER, A TEXT(10), B LONG, CONSTRAINT PK PRIMARY KEY (N))"));
    s.executer(QStringLiteral("CREATE INDEX IX_AB ON T (A, B DESC)"));
    s.executer(QStringLiteral("CREATE TABLE U (C TEXT(5), D LONG, CONSTRAINT PK PRIMARY KEY (C, D))"));
    const QList<TIndexJet> t = s.index(QStringLiteral("T"));
    ASSERT_EQ(t.size(), 2);
    // The key was declared under the name PK but is reported as PrimaryKey, the name Jet uses for
    // it.
    EXPECT_EQ(t[0].nom, QStringLiteral("PrimaryKey"));
    EXPECT_EQ(t[0].champs, QStringList{QStringLiteral("N")});
    EXPECT_EQ(t[1].nom, QStringLiteral("IX_AB"));
    EXPECT_FALSE(t[1].unique);
    EXPECT_EQ(t[1].champs, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // The directions stand in a list parallel to the fields: A ascending, B descending. The two
    // lists must be read by the same index.
    EXPECT_EQ(t[1].descendant, (QList<bool>{false, true}));
    const QList<TIndexJet> u = s.index(QStringLiteral("U"));
    // A key over two fields is one index with both names in their declared order, not one index
    // per field.
    ASSERT_EQ(u.size(), 1);
    EXPECT_TRUE(u[0].primaire);
    EXPECT_EQ(u[0].champs, (QStringList{QStringLiteral("C"), QStringLiteral("D")}));
}

TEST_F(StoreJet, InstructionTraduiteSelonLesColonnesDeChaqueBase) {
    // Bases whose table has the same name: a statement is translated for each base's own columns,
    // also once one of them has changed, and bases with the same columns read alike.
    const QString insert = QStringLiteral("INSERT INTO T (C) VALUES (45356)");
    const QString max = QStringLiteral("SELECT MAX(C) FROM T");
    TJetStore date = TJetStore::creer(dossier_.fichier(QStringLiteral("DATE.MDB")));
    TJetStore entier = TJetStore::creer(dossier_.fichier(QStringLiteral("ENTIER.MDB")));
    TJetStore date2 = TJetStore::creer(dossier_.fichier(QStringLiteral("DATE2.MDB")));
    date.executer(QStringLiteral("CREATE TABLE T (C DATETIME)"));
    entier.executer(QStringLiteral("CREATE TABLE T (C LONG)"));
    date2.executer(QStringLiteral("CREATE TABLE T (C DATETIME)"));
    for (TJetStore* s : {&date, &entier, &date2})
        s->executer(insert);
    // The C++ type of the value tells how the column was understood: a date comes back as a
    // Double, a LONG as a LongLong, though 45356 was inserted in each.
    auto type = [&](TJetStore& s) { return s.requete(max).lignes.value(0).value(0).typeId(); };
    EXPECT_EQ(type(date), QMetaType::Double);
    EXPECT_EQ(type(entier), QMetaType::LongLong);
    EXPECT_EQ(type(date2), QMetaType::Double);
    date2.executer(QStringLiteral("ALTER TABLE T ALTER COLUMN C LONG"));
    EXPECT_EQ(type(date2), QMetaType::LongLong);
    // date2 changed while date did not: the change must not reach a base that merely had the same
    // columns before.
    EXPECT_EQ(type(date), QMetaType::Double);
}

// A field appended to a table with rows: the rows hold nothing in it, new rows take its default,
// "required" is enforced from the table's next rebuild on; keys made and dropped by name.
TEST_F(StoreJet, ChampEtIndexAjoutes) {
    TJetStore& s = store();
    s.executer(QStringLiteral("CREATE TABLE T (A TEXT(5), B LONG)"));
    s.executer(QStringLiteral("INSERT INTO T (A, B) VALUES ('x', 1)"));
    s.executer(QStringLiteral("INSERT INTO T (A, B) VALUES ('y', 1)"));
    TColonneJet c;
    c.nom = QStringLiteral("C");
    c.type = TTypeJet::Texte;
    c.taille = 3;
    // Required and given a default, on a table that already has two rows without it: the
    // combination that separates what the description says from what the old rows hold.
    c.requis = true;
    c.videAutorise = false;
    c.defaut = QStringLiteral("\"d\"");
    s.ajouterChamp(QStringLiteral("T"), c);
    EXPECT_THROW(s.ajouterChamp(QStringLiteral("T"), c), EJetStore);       // already there
    EXPECT_THROW(s.ajouterChamp(QStringLiteral("ABSENTE"), c), EJetStore); // no table
    // Both old rows hold Null in spite of the default and the requirement; the default reaches the
    // row inserted next.
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM T WHERE C Is Null")), 2);
    s.executer(QStringLiteral("INSERT INTO T (A, B) VALUES ('z', 2)"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT C FROM T WHERE A = 'z'")).toString(), QStringLiteral("d"));
    EXPECT_THROW(s.executer(QStringLiteral("UPDATE T SET C = 'long' WHERE A = 'x'")), EJetStore); // size
    EXPECT_THROW(s.executer(QStringLiteral("UPDATE T SET C = '' WHERE A = 'x'")), EJetStore); // zero length
    const QList<TColonneJet> colonnes = s.colonnes(QStringLiteral("T"));
    EXPECT_TRUE(colonnes.last().requis);
    EXPECT_EQ(colonnes.last().defaut, QStringLiteral("'d'"));

    // Makes an index on T through the structured face of the store instead of an SQL statement; a
    // refusal comes out as the exception of creerIndex.
    auto index = [&](const QString& nom, const QStringList& champs, bool primaire) {
        TIndexJet ix;
        ix.nom = nom;
        ix.primaire = primaire;
        ix.champs = champs;
        s.creerIndex(QStringLiteral("T"), ix);
    };
    // A key refuses nulls and repeated values, and leaves the table as it was.
    EXPECT_THROW(index(QStringLiteral("PrimaryKey"), {QStringLiteral("C")}, true), EJetStore);
    // B holds 1 twice, so it cannot be a key; C was refused just before because it holds Null in
    // the old rows.
    EXPECT_THROW(index(QStringLiteral("PrimaryKey"), {QStringLiteral("B")}, true), EJetStore);
    // Fills C from A, which gives x, y and z: no Null and no repetition, so the key on (C, B) can
    // be made.
    s.executer(QStringLiteral("UPDATE T SET C = A"));
    index(QStringLiteral("PrimaryKey"), {QStringLiteral("C"), QStringLiteral("B")}, true);
    index(QStringLiteral("IX_B"), {QStringLiteral("B")}, false);
    EXPECT_THROW(index(QStringLiteral("Autre"), {QStringLiteral("A")}, true), EJetStore); // one key per table
    QStringList vus;
    for (const TIndexJet& i : s.index(QStringLiteral("T")))
        vus << i.nom + (i.primaire ? QStringLiteral("*") : QString()) + u':' + i.champs.join(u',');
    // Sorted because the order in which the indexes are listed is not what is being checked.
    vus.sort();
    EXPECT_EQ(vus, QStringList({QStringLiteral("IX_B:B"), QStringLiteral("PrimaryKey*:C,B")}));
    // The pair C = x, B = 1 is already that of the first row. The same statement succeeds at the
    // end, once the key is dropped, and makes the fourth row.
    EXPECT_THROW(s.executer(QStringLiteral("INSERT INTO T (A, B, C) VALUES ('w', 1, 'x')")), EJetStore);

    // The key is dropped by its name in lower case. After that the index IX_B goes as well, and
    // asking for it again is an error.
    s.supprimerIndex(QStringLiteral("T"), QStringLiteral("primarykey"));
    s.supprimerIndex(QStringLiteral("T"), QStringLiteral("IX_B"));
    EXPECT_TRUE(s.index(QStringLiteral("T")).isEmpty());
    EXPECT_THROW(s.supprimerIndex(QStringLiteral("T"), QStringLiteral("IX_B")), EJetStore);
    s.executer(QStringLiteral("INSERT INTO T (A, B, C) VALUES ('w', 1, 'x')"));
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM T")), 4);
}

// A Yes/No field appended as the upgrade steps do (not required, no default) is False in the rows
// already there and required from then on, as when it comes with the table; a default of True,
// given as a number or as the DAO gives it, only reaches new rows.
TEST_F(StoreJet, ChampOuiNonAjoute) {
    TJetStore& s = store();
    s.executer(QStringLiteral("CREATE TABLE T (A TEXT(5))"));
    s.executer(QStringLiteral("INSERT INTO T (A) VALUES ('x')"));
    s.executer(QStringLiteral("INSERT INTO T (A) VALUES ('y')"));
    s.executer(QStringLiteral("CREATE TABLE VIDE (A TEXT(5))"));
    // The same steps run on a table with rows and on an empty one, since adding a required column
    // must work in both situations.
    for (const char* table : {"T", "VIDE"}) {
        SCOPED_TRACE(table);
        const QString t = QString::fromLatin1(table);
        // The four fields cover no default, true as a number, true as a word and false as a word
        // in lower case. The descriptions do not ask for a required field, yet the column must
        // come out as required.
        for (const auto& [nom, defaut] : {std::pair{"SANS", ""}, std::pair{"VRAI", "-1"},
                                          std::pair{"OUI", "True"}, std::pair{"NON", "false"}}) {
            TColonneJet c;
            c.nom = QString::fromLatin1(nom);
            c.type = TTypeJet::OuiNon;
            c.defaut = QString::fromLatin1(defaut);
            s.ajouterChamp(t, c);
            EXPECT_TRUE(s.colonnes(t).last().requis) << nom;
        }
        // The rows where the four fields are False must be all the rows: two in T, none in VIDE. A
        // Null in one of them would make its comparison fail and lower the count.
        EXPECT_EQ(compter(QStringLiteral(
                              "SELECT COUNT(*) FROM %1 WHERE SANS = False AND VRAI = False AND OUI = False "
                              "AND NON = False")
                              .arg(t)),
                  compter(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)));
        s.executer(QStringLiteral("INSERT INTO %1 (A) VALUES ('z')").arg(t));
        EXPECT_EQ(
            compter(
                QStringLiteral(
                    "SELECT COUNT(*) FROM %1 WHERE A = 'z' AND SANS = False AND VRAI = True AND OUI = True "
                    "AND NON = False")
                    .arg(t)),
            1);
        // The column refuses Null even on this table, which was not rebuilt by a further change.
        EXPECT_THROW(s.executer(QStringLiteral("UPDATE %1 SET SANS = Null").arg(t)), EJetStore);
    }
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM T")), 3);
    // Any other word is no default the store knows.
    TColonneJet autre;
    autre.nom = QStringLiteral("AUTRE");
    autre.type = TTypeJet::OuiNon;
    // A word outside the known ones is refused when the field is added, not later at the first
    // insertion that would take the default.
    autre.defaut = QStringLiteral("Peut-être");
    EXPECT_THROW(s.ajouterChamp(QStringLiteral("T"), autre), EJetStore);
}
