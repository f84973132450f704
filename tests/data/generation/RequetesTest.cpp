/*
 * Checks the SQL text that the engines build and how values read from an engine enter the fields.
 * A structure file describes one table, the database creates the fields of the dataset from it,
 * and a recording engine turns the state of that dataset into insert, update, delete and select
 * statements. Statements are compared as strings or read back from the list of sent ones, so no
 * server is needed. Literals, name delimiters and escapes differ between Jet and MySQL, which is
 * why some cases create a second engine.
 */
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDataSet.h"
#include "platform/DateJour.h"
#include "platform/Formats.h"
#include "tests/data/support/JeuxDeDonnees.h"
#include "tests/support/Dossiers.h"
#include <gtest/gtest.h>

namespace {

using test::DataSetTable;

// Engine that records what it is asked to send; dates as the Jet engine writes them.
struct MoteurTexte : TZuvDAL {
    QStringList envoyees;
    explicit MoteurTexte(TGenreMoteur g = TGenreMoteur::Jet) : TZuvDAL(ClasseMoteur(g)) {}
    // Uses the separate year, month and day and ignores the raw number, so expected texts stay
    // readable: 31 March 2024 gives DATESERIAL(2024,3,31).
    QString ValeurDateHeure(double, int a, int m, int j) override {
        return QStringLiteral("DATESERIAL(%1,%2,%3)").arg(a).arg(m).arg(j);
    }
    void EnvoyerRequete(const QString& r) override { envoyees << r; }
    // Does nothing, so base.Open succeeds without a real database.
    void OuvrirConnexion() override {}
};

// The order of the ECRITURE lines becomes the field order: it fixes the column lists expected
// below, the values of AppendRecord and the positions 0 and 2 used in the update. AUTOINC on
// ECR_CODE is what makes the insertion leave it out.
const char* const kStructureRequetes = "#STRUCTURE VERSION: 1\n"
                                       "ECRITURE;ECR_CODE;AUTOINC;;N;O;\n"
                                       "ECRITURE;JNL_CODE;VARCHAR;5;N;O;\n"
                                       "ECRITURE;ECR_GED;VARCHAR;50;N;N;\n"
                                       "ECRITURE;ECR_LIB;VARCHAR;50;O;N;\n"
                                       "ECRITURE;ECR_DATE;DATETIME;;N;N;\n"
                                       "ECRITURE;ECR_MONTANT;FLOAT;;N;N;\n"
                                       "ECRITURE;ECR_VALIDE;BOOLEAN;;N;N;\n"
                                       "#INDEX\n"
                                       "ECRITURE;PK;P;ECR_CODE;A\n"
                                       "LIGNE;PK;P;JNL_CODE;A;ECR_CODE;A\n";

class Requetes : public ::testing::Test {
protected:
    // The order matters: the file must exist under the name of the database before base.Open, the
    // engine must be adopted before that opening, and the fields must be created before the
    // dataset is opened.
    void SetUp() override {
        dossier.ecrire(QStringLiteral("DB_D_COMPTA.STRUCT"), QByteArray(kStructureRequetes));
        base.SetDatabaseName(QStringLiteral("DB_D_COMPTA"));
        base.SetRepertoireStructure(dossier.chemin());
        // Kept as a raw pointer for the tests, while base becomes the owner on the next line.
        moteur = new MoteurTexte;
        base.AdopterMoteur(std::unique_ptr<TZuvDAL>(moteur));
        base.Open();
        ds.SetDatabaseName(QStringLiteral("DB_D_COMPTA"));
        base.CreerChampsPersistantsTable(ds);
        ds.ChampsClePrimaire = QStringLiteral("ECR_CODE");
        ds.Open(); // finds its auto-increment field in the structure
    }
    // Declared first and so destroyed last: the folder outlives the database that reads it, and
    // the dataset goes before both.
    test::DossierTemporaire dossier;
    TZuvDataBase base;
    MoteurTexte* moteur = nullptr;
    DataSetTable ds{QStringLiteral("ECRITURE")};
};

} // namespace

TEST(ValeurSQL, LitterauxParType) {
    // Puts the default formats back, because the cases depend on the decimal comma and on the
    // day/month/year order, which another test may have changed.
    FormatSettings() = TFormatSettings();
    struct Cas {
        TFieldType type;
        const char16_t* valeur;
        const char16_t* attendu;
    } cas[] = {
        {ftString, u"L'été", u"'L''été'"},
        {ftString, u"C:\\dossier", u"'C:\\dossier'"},
        {ftWideMemo, u"texte", u"'texte'"},
        {ftInteger, u"42", u"42"},
        {ftInteger, u" ", u"NULL"},
        {ftBoolean, u"faux", u"FALSE"},
        {ftBoolean, u"", u"FALSE"},
        {ftBoolean, u"0", u"FALSE"},
        {ftBoolean, u"Vrai", u"TRUE"},
        {ftBoolean, u"-1", u"TRUE"},
        {ftBoolean, u"true", u"TRUE"},
        {ftFloat, u"1234,5", u"1234.5"},
        {ftCurrency, u"", u"NULL"},
        {ftDateTime, u"01/02/2023", u"DATESERIAL(2023,2,1)"},
        {ftDateTime, u"01/02/2023 10:00:00", u"'01-02-2023 10:00:00'"},
        {ftDateTime, u"30/12/1899 14:05:09", u"TIMESERIAL(14,5,9)"},
        {ftDateTime, u"30/12/1899", u"0"},
    };
    // An empty number gives NULL but an empty boolean gives FALSE. Dates split in four: a date
    // alone gives DATESERIAL, a date with a time gives quoted text, a time on the zero day
    // 30/12/1899 gives TIMESERIAL, and the zero day alone gives 0.
    for (const auto& c : cas)
        EXPECT_EQ(ValeurSQL(c.type, QString::fromUtf16(c.valeur)), QString::fromUtf16(c.attendu))
            << QString::fromUtf16(c.valeur).toStdString();
    // Outside text never reaches the statement as SQL.
    EXPECT_THROW(ValeurSQL(ftInteger, QStringLiteral("1 OR 1=1")), TZuvDALException);
    EXPECT_THROW(ValeurSQL(ftBoolean, QStringLiteral("TRUE OR 1=1")), TZuvDALException);
    // Expects the general exception type, as a float may be refused by the number conversion and
    // not by the engine code.
    EXPECT_THROW(ValeurSQL(ftFloat, QStringLiteral("1; DROP TABLE T")), std::exception);
    EXPECT_EQ(ValeurSQL(ftInteger, QStringLiteral(" -12 ")), QStringLiteral("-12"));
}

TEST_F(Requetes, NomsToujoursEntreDelimiteurs) {
    EXPECT_EQ(moteur->NomTableMotReserve(QStringLiteral("ECRITURE")), QStringLiteral("[ECRITURE]"));
    // Attached to no database: quoting a name needs only the kind of engine, brackets for Jet and
    // back quotes for MySQL. ORDER shows that a reserved word becomes usable as a name.
    MoteurTexte mysql(TGenreMoteur::MySQL);
    EXPECT_EQ(mysql.NomTableMotReserve(QStringLiteral("ORDER")), QStringLiteral("`ORDER`"));
    EXPECT_EQ(mysql.NomChampMotReserve(QStringLiteral("A")), QStringLiteral("`A`"));
}

TEST_F(Requetes, InsertionSansCompteurSaufForce) {
    ds.Append();
    // The value is set although ECR_CODE is the counter, to show that it is left out of the first
    // statement. With ChampAutoIncForce the same field comes back at the head of the list.
    ds.FieldByName(QStringLiteral("ECR_CODE"))->SetAsInteger(7);
    ds.FieldByName(QStringLiteral("JNL_CODE"))->SetAsString(QStringLiteral("VT"));
    ds.FieldByName(QStringLiteral("ECR_GED"))->SetAsString(QString()); // empty text refused: null
    ds.FieldByName(QStringLiteral("ECR_LIB"))->SetAsString(QStringLiteral("l'achat"));
    ds.FieldByName(QStringLiteral("ECR_DATE"))->SetAsDateTime(DateEnJour(QDate(2024, 3, 31)));
    ds.FieldByName(QStringLiteral("ECR_MONTANT"))->SetAsFloat(12.5);
    ds.FieldByName(QStringLiteral("ECR_VALIDE"))->SetAsBoolean(true);
    EXPECT_EQ(
        moteur->RequeteInsert(ds, {}),
        QStringLiteral(
            "iNSERT INTO [ECRITURE] ([JNL_CODE],[ECR_GED],[ECR_LIB],[ECR_DATE],[ECR_MONTANT],[ECR_VALIDE]) "
            "VALUES ('VT',null,'l''achat',DATESERIAL(2024,3,31),12.5,TRUE)"));
    ds.ChampAutoIncForce = true;
    EXPECT_TRUE(moteur->RequeteInsert(ds, {}).startsWith(
        QStringLiteral("iNSERT INTO [ECRITURE] ([ECR_CODE],[JNL_CODE]")));
    // The statements were only built, so the pending insertion is dropped instead of posted.
    ds.Cancel();
}

TEST_F(Requetes, MiseAJourEtSuppressionParLaCle) {
    ds.AppendRecord(
        {7, QStringLiteral("VT"), QStringLiteral("GED;12"), QStringLiteral("x"), QVariant(), 1.0, false});
    ds.Edit();
    // Only this field changes, so ListeChampsModifies puts it alone in SET. The semicolon in
    // GED;13 checks that the value is not cut as if it were a list.
    ds.FieldByName(QStringLiteral("ECR_GED"))->SetAsString(QStringLiteral("GED;13"));
    // Indexed by field position, not by order of change: 0 is ECR_CODE, needed for WHERE, and 2 is
    // ECR_GED, needed for SET. The other places may stay empty.
    QVariantList valeurs(ds.FieldCount());
    valeurs[2] = QStringLiteral("GED;13");
    valeurs[0] = 7;
    EXPECT_EQ(moteur->RequeteUpdate(ds, ds.ListeChampsModifies.join(u','), valeurs,
                                    ds.ListeChampsClePrimaireModifies),
              QStringLiteral("uPDATE [ECRITURE] SET [ECR_GED] = 'GED;13' WHERE [ECR_CODE] = 7"));
    // An old key value wins over the array.
    EXPECT_EQ(moteur->ClauseWhereModification(ds, {QStringLiteral("ecr_code=5")}, valeurs),
              QStringLiteral("[ECR_CODE] = 5"));
    ds.Post();
    // The key comes from the current record, hence the 7. The list of sent statements holds this
    // one alone, so the Post before it went through no EnvoyerRequete.
    moteur->EnvoyerRequeteDelete(ds);
    EXPECT_EQ(moteur->envoyees, QStringList{QStringLiteral("dELETE FROM [ECRITURE] WHERE [ECR_CODE] = 7")});
}

TEST_F(Requetes, ListesDeClesEtDetail) {
    // The parts of a composite key are joined by £¤. With a single key field only the first part
    // is used, so 2£¤x gives 2, and the keys are gathered in one IN list.
    EXPECT_EQ(moteur->RequeteSelectCles(ds, QStringLiteral("ECR_CODE"),
                                        {QStringLiteral("1"), QStringLiteral("2£¤x")}),
              QStringLiteral(
                  "sELECT ECR_CODE,JNL_CODE,ECR_GED,ECR_LIB,ECR_DATE,ECR_MONTANT,ECR_VALIDE FROM [ECRITURE] "
                  "WHERE [ECR_CODE] IN (1,2)"));
    // With two key fields, IN is no longer possible: each entry becomes a group joined by AND, and
    // the groups are joined by OR. Each part follows the type of its own field, so VT is quoted
    // and 1 is not.
    const QString deux = moteur->RequeteSelectCles(ds, QStringLiteral("JNL_CODE;ECR_CODE"),
                                                   {QStringLiteral("VT£¤1"), QStringLiteral("AC£¤2")});
    EXPECT_TRUE(deux.endsWith(
        QStringLiteral("WHERE ([JNL_CODE]='VT' AND [ECR_CODE]=1) OR ([JNL_CODE]='AC' AND [ECR_CODE]=2)")))
        << deux.toStdString();
    EXPECT_TRUE(moteur->RequeteSelectDetail(ds, QStringLiteral("JNL_CODE"), {QStringLiteral("O'K")})
                    .endsWith(QStringLiteral("WHERE [JNL_CODE] = 'O''K'")));
    EXPECT_EQ(moteur->RequeteSelect(ds, QStringLiteral("A,B"), false),
              QStringLiteral("sELECT A,B FROM [ECRITURE]"));
}

TEST_F(Requetes, ValeursMySQLEchappeesParLeConnecteur) {
    MoteurTexte mysql(TGenreMoteur::MySQL);
    const TField* lib = ds.FieldByName(QStringLiteral("ECR_LIB"));
    // With true, quotes, backslash and line break each get a backslash, the break becoming the two
    // characters \n. With false, the quote is simply doubled, as in standard SQL.
    EXPECT_EQ(mysql.ValeurChamp(*lib, QStringLiteral("a'b\\c\"d\ne"), true),
              QStringLiteral("'a\\'b\\\\c\\\"d\\ne'"));
    EXPECT_EQ(mysql.ValeurChamp(*lib, QStringLiteral("a'b"), false), QStringLiteral("'a''b'"));
}

TEST_F(Requetes, ValeursDuMoteurDansLesChamps) {
    // Values can only be assigned while the record is being changed, so a new one is opened for
    // all the cases and cancelled at the end.
    ds.Append();
    struct Cas {
        const char* champ;
        QString texte;
        QString lu;
    } cas[] = {
        {"ECR_LIB", QStringLiteral("abc   "), QStringLiteral("abc")},
        {"ECR_LIB", QStringLiteral(" "), QStringLiteral(" ")},
        {"ECR_CODE", QStringLiteral("VRAI"), QStringLiteral("1")},
        {"ECR_CODE", QStringLiteral("x"), QStringLiteral("0")},
        {"ECR_VALIDE", QStringLiteral("faux"), QStringLiteral("False")},
        {"ECR_MONTANT", QStringLiteral("1.5"), QStringLiteral("1,5")},
        {"ECR_DATE", QStringLiteral("31/03/2024"), QStringLiteral("31/03/2024")},
    };
    // Trailing spaces are cut from a text, but a text made of one space stays as it is. In an
    // integer field VRAI becomes 1 and an unreadable text becomes 0 without an exception, and the
    // decimal point of the engine is read back as a comma.
    for (const auto& c : cas) {
        TField* f = ds.FieldByName(QString::fromLatin1(c.champ));
        moteur->AttribuerValeurChamp(*f, c.texte);
        if (f->DataType() == ftBoolean)
            EXPECT_EQ(f->AsBoolean(), false) << c.champ;
        else
            EXPECT_EQ(f->AsString(), c.lu) << c.champ;
    }
    // The word null coming from the engine empties the field; it is not stored as four letters.
    moteur->AttribuerValeurChamp(*ds.FieldByName(QStringLiteral("ECR_LIB")), QStringLiteral("null"));
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("ECR_LIB"))->IsNull());
    // Turns off the trimming seen in the first case, so abc followed by two spaces is kept whole.
    ds.IgnorerTrimRight = true;
    moteur->AttribuerValeurChamp(*ds.FieldByName(QStringLiteral("ECR_LIB")), QStringLiteral("abc  "));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ECR_LIB"))->AsString(), QStringLiteral("abc  "));
    ds.Cancel();
}
