// Texts written by statements into the number, date and Yes/No columns of every engine: a number
// typed as the firm types it, a text that is no number, a date whose year is typed with four
// digits, a Boolean in words, numbers at the edges of the large types; through an update, an
// insert of values, an insert of a selection and a query's text parameter; and the same texts as
// a column's default or in a text column given another type. Each engine keeps what its base
// keeps (ContexteMoteur::textesEcrits), the former value kept when it refuses. And what a base
// written before holds in a number column reads as it did.
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvQuery.h"
#include "platform/Formats.h"
#include "tests/data/moteurs/FixtureConformite.h"
#include "tests/support/ImpressionQString.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace conformite;
using TTextesEcrits = ContexteMoteur::TTextesEcrits;

// The roads a statement writes a text by: {T} the table, {C} the column, {N} the row an insert
// adds (an update changes row 1), {V} the text as a literal ('texte', or as written when it is
// a #date#); a query's text parameter :V.
struct TRoute {
    const char* nom;
    const char* modele;
    bool insertion = false;
    bool parametre = false;
};
constexpr TRoute kRoutes[] = {
    {"modification", "UPDATE {T} SET {C} = {V} WHERE ID = 1"},
    {"insertion", "INSERT INTO {T} (ID, {C}) VALUES ({N}, {V})", true},
    {"insertion d'une sélection", "INSERT INTO {T} (ID, {C}) SELECT {N}, {V} FROM {T} WHERE ID = 1", true},
    {"paramètre", "UPDATE {T} SET {C} = :V WHERE ID = 1", false, true},
};

class ValeursTapees : public BaseConformite, public testing::WithParamInterface<TMoteurTeste> {
protected:
    void SetUp() override { ouvrir(GetParam()); }

    // Writes, then reads the table's count at once: an engine that queues its writes answers a
    // refused one at the next request. The message of the refusal, empty when none.
    QString ecrire(const TRoute& route, const QString& table, const QString& colonne, const QString& texte,
                   int nouvelle) {
        const QString sql = QString::fromUtf8(route.modele)
                                .replace(QStringLiteral("{T}"), table)
                                .replace(QStringLiteral("{C}"), colonne)
                                .replace(QStringLiteral("{N}"), QString::number(nouvelle))
                                .replace(QStringLiteral("{V}"),
                                         texte.startsWith(u'#') ? texte : QStringLiteral("'%1'").arg(texte));
        try {
            if (route.parametre) {
                auto q = CreerObjetRequete(nom(), sql, false);
                q->ParamByName(QStringLiteral("V"))->SetAsString(texte);
                q->ExecSQL();
            } else {
                executer(sql);
            }
            lire(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
        } catch (const std::exception& e) {
            return MessageException(e);
        }
        return QString();
    }

    // A text the engine kept as written is refused by the layer as it reads the row back.
    void verifierLectureRefusee(const QString& sql, const QString& texte, TGenreValeur genre) {
        QString lecture;
        try {
            lire(sql);
        } catch (const std::exception& e) {
            lecture = MessageException(e);
        }
        EXPECT_TRUE(lecture.contains(TexteValeurIncorrecte(texte, genre))) << lecture.toStdString();
    }

    // The rows a query reads, or its refusal's text: a case the engine answers otherwise than
    // declared fails alone.
    QString lireOuRefus(const QString& sql) {
        try {
            return lire(sql);
        } catch (const std::exception& e) {
            return MessageException(e);
        }
    }

    // The row the road wrote: the new one for an insert, else row 1.
    static int ligneEcrite(const TRoute& route, int nouvelle) { return route.insertion ? nouvelle : 1; }

    // Writes a text into a column by every road, the table holding only the row `ligne` (of ID 1)
    // before each, and checks what the engine keeps of it: `attendu` read back; "texte" for the
    // text kept as written, which the layer then refuses to read as `genre`; "garde" for a number
    // the engine makes of it whatever its type (SQLite's); none for a refusal naming the column (on
    // a Jet base `refusJet`), the table as it was.
    void ecrireParChaqueRoute(const QString& table, const QString& colonne, const QString& ligne,
                              const QString& texte, const char* attendu, const QString& refusJet,
                              TGenreValeur genre) {
        for (const TRoute& r : kRoutes) {
            if (r.parametre && texte.startsWith(u'#'))
                continue;
            SCOPED_TRACE(QStringLiteral("'%1' dans %2 par %3")
                             .arg(texte, colonne, QString::fromUtf8(r.nom))
                             .toStdString());
            executer(QStringLiteral("DELETE FROM %1").arg(table));
            executer(ligne);
            const QString avant = lire(QStringLiteral("SELECT * FROM %1").arg(table));
            const QString message = ecrire(r, table, colonne, texte, ++nouvelle_);
            const QString lireEcrite = QStringLiteral("SELECT %1 FROM %2 WHERE ID = %3")
                                           .arg(colonne, table)
                                           .arg(ligneEcrite(r, nouvelle_));
            if (!attendu) {
                // the refusal names the column, but where the engine cannot read the statement (a
                // #date# on MariaDB or SQLite)
                EXPECT_TRUE(message.contains(colonne) || (genre == TGenreValeur::Date && !message.isEmpty()))
                    << message.toStdString();
                if (ctx->textesEcrits == TTextesEcrits::Jet)
                    EXPECT_TRUE(message.contains(refusJet)) << message.toStdString();
                EXPECT_EQ(lireOuRefus(QStringLiteral("SELECT * FROM %1").arg(table)), avant);
            } else if (qstrcmp(attendu, "texte") == 0) {
                EXPECT_EQ(message, QString());
                verifierLectureRefusee(lireEcrite, texte, genre);
            } else if (qstrcmp(attendu, "garde") == 0) {
                EXPECT_EQ(message, QString());
            } else {
                EXPECT_EQ(message, QString());
                EXPECT_EQ(lireOuRefus(lireEcrite), QLatin1String(attendu));
            }
        }
    }
    // The engine's answer among the three kinds of answers a case declares.
    const char* reponse(const char* jet, const char* mysql, const char* sqlite) const {
        return ctx->textesEcrits == TTextesEcrits::Jet     ? jet
               : ctx->textesEcrits == TTextesEcrits::MySQL ? mysql
                                                           : sqlite;
    }
    int nouvelle_ = 100;
};

// Jet's refusal of a text that writes no value of its column.
QString TypeIncompatible(const QString& texte, const QString& colonne, const char* typeJet,
                         const QString& table) {
    return QStringLiteral(
               "Type incompatible : la valeur \"%1\" n'est pas un nombre pour le champ \"%2\" (%3) "
               "de la table \"%4\".")
        .arg(texte, colonne, QLatin1String(typeJet), table);
}

} // namespace

// 'abc', '12abc', '12,5', ' 7 ' and '' written into a Long, a Double and a Currency column. On a Jet
// base (and the data service in front of one) a number typed as the firm types it is stored as that
// number, rounded as its column keeps it ('12,5' is 12 in a Long); any other text, a zero-length
// one included, is refused as Jet refuses it, "Type incompatible", naming the column, and nothing is
// written. MariaDB reads its own form only; SQLite keeps the text.
TEST_P(ValeursTapees, TexteEcritDansUnNombre) {
    ctx->structure(QStringLiteral("CREATE TABLE NOMBRES (ID INTEGER, N_LONG %1, N_REEL %2, N_MONNAIE %3)")
                       .arg(ctx->typeNumerique(QStringLiteral("LONG")),
                            ctx->typeNumerique(QStringLiteral("DOUBLE")),
                            ctx->typeNumerique(QStringLiteral("CURRENCY"))));
    const struct {
        const char* colonne;
        const char* typeJet;
        TGenreValeur genre; // the layer's refusal to read a text kept there
    } colonnes[] = {{"N_LONG", "LONG", TGenreValeur::Entiere},
                    {"N_REEL", "DOUBLE", TGenreValeur::Numerique},
                    {"N_MONNAIE", "CURRENCY", TGenreValeur::Numerique}};
    // The value each column reads back, by engine: null when refused; "texte" when the text is kept.
    const struct {
        const char* texte;
        std::vector<const char*> jet, mysql, sqlite; // per column
    } cas[] = {
        {"abc", {nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr}, {"texte", "texte", "texte"}},
        {"12abc", {nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr}, {"texte", "texte", "texte"}},
        {"12,5", {"12", "12,5", "12,5"}, {nullptr, nullptr, nullptr}, {"texte", "texte", "texte"}},
        {" 7 ", {"7", "7", "7"}, {"7", "7", "7"}, {"7", "7", "7"}},
        {"", {nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr}, {"texte", "texte", "texte"}},
    };
    for (const auto& c : cas) {
        for (std::size_t k = 0; k < std::size(colonnes); ++k) {
            const QString colonne = QLatin1String(colonnes[k].colonne);
            const QString texte = QString::fromUtf8(c.texte);
            ecrireParChaqueRoute(
                QStringLiteral("NOMBRES"), colonne,
                QStringLiteral("INSERT INTO NOMBRES (ID, N_LONG, N_REEL, N_MONNAIE) VALUES (1, 3, 3, 3)"),
                texte, reponse(c.jet[k], c.mysql[k], c.sqlite[k]),
                TypeIncompatible(texte, colonne, colonnes[k].typeJet, QStringLiteral("NOMBRES")),
                colonnes[k].genre);
        }
    }
}

// A date typed with a four-digit year below 100 ('31/12/0099', '15/06/0050', '01/01/0001', the
// literal #12/31/0099#) keeps that year: on a Jet base a day no date column holds, refused as the
// base refuses a day computed outside 01/01/0100-31/12/9999, naming the column, the former date
// kept. A two-digit year keeps Jet's window. MariaDB reads its own forms (year first: '01/01/0001'
// is 1 January 2001) and refuses the others and the #date#; SQLite keeps the text.
TEST_P(ValeursTapees, AnneeTapeeSurQuatreChiffres) {
    CreerSaisies(*ctx);
    // The date read back, by engine: null when refused, "texte" when the text is kept.
    const struct {
        const char* texte;
        const char *jet, *mysql, *sqlite;
    } cas[] = {
        {"31/12/0099", nullptr, nullptr, "texte"},      {"15/06/0050", nullptr, nullptr, "texte"},
        {"01/01/0001", nullptr, "01/01/2001", "texte"}, {"#12/31/0099#", nullptr, nullptr, nullptr},
        {"31/12/99", "31/12/1999", nullptr, "texte"},   {"01/01/0100", "01/01/0100", nullptr, "texte"},
    };
    for (const auto& c : cas)
        ecrireParChaqueRoute(
            QStringLiteral("SAISIES"), QStringLiteral("D"),
            QStringLiteral("INSERT INTO SAISIES (ID, D) VALUES (1, %1)").arg(date(2024, 3, 5)),
            QLatin1String(c.texte), reponse(c.jet, c.mysql, c.sqlite),
            QStringLiteral("Valeur hors des dates admises pour le champ \"D\" de la table \"SAISIES\" (du "
                           "01/01/0100 au 31/12/9999)."),
            TGenreValeur::Date);
}

// Texts written into a Yes/No column. On a Jet base the words Jet reads as Booleans (True/False,
// Vrai/Faux, Yes/No, Oui/Non, On/Off, whatever their case and the blanks around them) and a number
// typed as the firm types it (0 False, any other True) are stored as True or False; any other
// text, a zero-length one included, is refused naming the column, nothing written. MariaDB takes
// its own number form only; SQLite keeps the text, which the layer reads as its fields read a
// Boolean (a blank one as False, "on" and "Off" refused).
TEST_P(ValeursTapees, TexteEcritDansUnOuiNon) {
    CreerSaisies(*ctx);
    // The value read back, by engine: null when refused, "texte" when the text is kept.
    const struct {
        const char* texte;
        const char *jet, *mysql, *sqlite;
    } cas[] = {
        {"Faux", "False", nullptr, "False"}, {"false", "False", nullptr, "False"},
        {"NON", "False", nullptr, "False"},  {" Off ", "False", nullptr, "texte"},
        {"No", "False", nullptr, "False"},   {"0", "False", "False", "False"},
        {"Vrai", "True", nullptr, "True"},   {"oui", "True", nullptr, "True"},
        {" Yes", "True", nullptr, "True"},   {"on", "True", nullptr, "texte"},
        {"12,5", "True", nullptr, "texte"},  {"-1", "True", "True", "True"},
        {"", nullptr, nullptr, "False"},     {" ", nullptr, nullptr, "False"},
        {"abc", nullptr, nullptr, "texte"},  {"31/12/2024", nullptr, nullptr, "texte"},
    };
    for (const auto& c : cas) {
        const QString texte = QString::fromUtf8(c.texte);
        // the row first holds the other value, False where the text is refused
        const bool vrai = c.jet && qstrcmp(c.jet, "False") == 0;
        ecrireParChaqueRoute(QStringLiteral("SAISIES"), QStringLiteral("B"),
                             QStringLiteral("INSERT INTO SAISIES (ID, B) VALUES (1, %1)")
                                 .arg(vrai ? QStringLiteral("TRUE") : QStringLiteral("FALSE")),
                             texte, reponse(c.jet, c.mysql, c.sqlite),
                             TypeIncompatible(texte, QStringLiteral("B"), "YESNO", QStringLiteral("SAISIES")),
                             TGenreValeur::Booleenne);
    }
}

// A column's default that the column's type cannot take is refused when the column is made (by
// CREATE TABLE) or added (by ALTER TABLE), the table as it was; one it takes is read as a value
// written into the column is: the row already there holds it ('12,5' is 12 in a Long), as does a
// row added without it. MariaDB takes its own forms only; SQLite keeps the text.
TEST_P(ValeursTapees, DefautDUneColonne) {
    ctx->structure(QStringLiteral("CREATE TABLE DEFAUTS (ID INTEGER)"));
    executer(QStringLiteral("INSERT INTO DEFAUTS (ID) VALUES (1)"));
    // The rows (1, there before, and 2, added), by engine: null when the statement is refused,
    // "texte" when the text is kept.
    const struct {
        const char* typeJet;
        TGenreValeur genre;
        const char* defaut;
        const char *jet, *mysql, *sqlite;
    } cas[] = {
        {"LONG", TGenreValeur::Entiere, "12,5", "1|12,2|12", nullptr, "texte"},
        {"LONG", TGenreValeur::Entiere, "abc", nullptr, nullptr, "texte"},
        {"DOUBLE", TGenreValeur::Numerique, "12,5", "1|12,5,2|12,5", nullptr, "texte"},
        {"DOUBLE", TGenreValeur::Numerique, "", nullptr, nullptr, "texte"},
        {"DATETIME", TGenreValeur::Date, "31/12/2024", "1|31/12/2024,2|31/12/2024", nullptr, "texte"},
        {"DATETIME", TGenreValeur::Date, "abc", nullptr, nullptr, "texte"},
        {"DATETIME", TGenreValeur::Date, "31/12/0099", nullptr, nullptr, "texte"},
        {"BOOLEAN", TGenreValeur::Booleenne, "Faux", "1|False,2|False", nullptr, "1|False,2|False"},
        {"BOOLEAN", TGenreValeur::Booleenne, "abc", nullptr, nullptr, "texte"},
    };
    for (const auto& c : cas) {
        const QString type = ctx->typeNumerique(QLatin1String(c.typeJet));
        const QString defaut = QStringLiteral("'%1'").arg(QLatin1String(c.defaut));
        SCOPED_TRACE(QStringLiteral("%1 DEFAULT %2").arg(type, defaut).toStdString());
        const char* attendu = reponse(c.jet, c.mysql, c.sqlite);
        // made with the table
        const QString creation = ctx->essayerStructure(
            QStringLiteral("CREATE TABLE FAITE (ID INTEGER, N %1 DEFAULT %2)").arg(type, defaut));
        EXPECT_EQ(creation.isEmpty(), attendu != nullptr) << creation.toStdString();
        if (creation.isEmpty())
            ctx->structure(QStringLiteral("DROP TABLE FAITE"));
        // added to a table with a row
        const QString ajout = ctx->essayerStructure(
            QStringLiteral("ALTER TABLE DEFAUTS ADD COLUMN N %1 DEFAULT %2").arg(type, defaut));
        if (!attendu) {
            EXPECT_NE(ajout, QString());
            EXPECT_EQ(lireOuRefus(QStringLiteral("SELECT * FROM DEFAUTS")), QStringLiteral("1"));
            if (ajout.isEmpty()) // taken all the same: gone for the next case
                ctx->structure(QStringLiteral("ALTER TABLE DEFAUTS DROP COLUMN N"));
            continue;
        }
        ASSERT_EQ(ajout, QString());
        executer(QStringLiteral("INSERT INTO DEFAUTS (ID) VALUES (2)"));
        const QString lecture = QStringLiteral("SELECT ID, N FROM DEFAUTS ORDER BY ID");
        if (qstrcmp(attendu, "texte") == 0)
            verifierLectureRefusee(lecture, QLatin1String(c.defaut), c.genre);
        else
            EXPECT_EQ(lireOuRefus(lecture), QLatin1String(attendu));
        executer(QStringLiteral("DELETE FROM DEFAUTS WHERE ID = 2"));
        ctx->structure(QStringLiteral("ALTER TABLE DEFAUTS DROP COLUMN N"));
    }
}

// A text column given a date or Yes/No type keeps, of each row's text, what a statement writing it
// into the new column keeps, or the change is refused as the statement is, naming the column, the
// table as it was: '31/12/0099' is no date of a Jet base. A row without a value is False in the
// Yes/No column of a Jet base, which is never Null. MariaDB reads its own forms; SQLite cannot
// change a column's type.
TEST_P(ValeursTapees, ColonneDeTexteChangeeDeType) {
    const struct {
        const char* typeJet;
        const char* texte;
        const char *jet, *mysql, *sqlite; // the value read back, null when refused
        const char* refusJet;
    } cas[] = {
        {"DATETIME", "31/12/2024", "31/12/2024", nullptr, nullptr, ""},
        {"DATETIME", "31/12/0099", nullptr, nullptr, nullptr,
         "Valeur hors des dates admises pour le champ \"T\" de la table \"CHANGEE\""},
        {"BOOLEAN", "Faux", "False", nullptr, nullptr, ""},
        {"BOOLEAN", " oui", "True", nullptr, nullptr, ""},
        {"BOOLEAN", "abc", nullptr, nullptr, nullptr,
         "Type incompatible : la valeur \"abc\" n'est pas un nombre pour le champ \"T\" (YESNO)"},
        {"BOOLEAN", nullptr, "False", "NULL", nullptr, ""}, // a row without a value
        {"BIGINT", "1e19", nullptr, nullptr, nullptr, "champ \"T\" (BIGINT) de la table \"CHANGEE\""},
    };
    for (const auto& c : cas) {
        // the value as a statement writes it, and as the row reads before the change
        const QString valeur =
            c.texte ? QStringLiteral("'%1'").arg(QLatin1String(c.texte)) : QStringLiteral("NULL");
        const QString avant = c.texte ? QString::fromUtf8(c.texte) : valeur;
        SCOPED_TRACE(QStringLiteral("%1 en %2").arg(valeur, QLatin1String(c.typeJet)).toStdString());
        ctx->structure(QStringLiteral("CREATE TABLE CHANGEE (ID INTEGER, T VARCHAR(20))"));
        executer(QStringLiteral("INSERT INTO CHANGEE (ID, T) VALUES (1, %1)").arg(valeur));
        const char* attendu = reponse(c.jet, c.mysql, c.sqlite);
        const QString message = ctx->essayerStructure(
            ctx->changerType(QStringLiteral("CHANGEE"), QStringLiteral("T"), QLatin1String(c.typeJet)));
        if (attendu) {
            EXPECT_EQ(message, QString());
            EXPECT_EQ(lireOuRefus(QStringLiteral("SELECT T FROM CHANGEE")), QLatin1String(attendu));
        } else {
            EXPECT_NE(message, QString());
            if (ctx->textesEcrits == TTextesEcrits::Jet)
                EXPECT_TRUE(message.contains(QLatin1String(c.refusJet))) << message.toStdString();
            // the text as it was, in a column that takes any text
            EXPECT_EQ(lireOuRefus(QStringLiteral("SELECT T FROM CHANGEE")), avant);
            QString ecrit;
            try {
                executer(QStringLiteral("UPDATE CHANGEE SET T = 'xyz'"));
                ecrit = lire(QStringLiteral("SELECT T FROM CHANGEE"));
            } catch (const std::exception& e) {
                ecrit = MessageException(e);
            }
            EXPECT_EQ(ecrit, QStringLiteral("xyz"));
        }
        ctx->structure(QStringLiteral("DROP TABLE CHANGEE"));
    }
}

// The edges of the large number types: a BigInt holds no number past a 64-bit integer at either
// end (its least one kept), a Decimal none of 28 digits or more as it keeps it (10^28 and 28 nines
// both become the double read back as 1E+28), infinity neither; a Currency none past
// its bounds, compared exactly (-922337203685477,5808 to 922337203685477,5807). On a Jet base
// each is refused with the conversion error naming the column, the former value kept. MariaDB
// refuses past its own types' bounds and reads its own form only (its DECIMAL(19,4) takes what the
// layer then cannot read as an amount); SQLite keeps what it makes of the text.
TEST_P(ValeursTapees, BornesDesGrandsNombres) {
    ctx->structure(
        QStringLiteral("CREATE TABLE GRANDS (ID INTEGER, N_GRAND BIGINT, N_DECIMAL %1, N_MONNAIE %2)")
            .arg(ctx->typeNumerique(QStringLiteral("DECIMAL")),
                 ctx->typeNumerique(QStringLiteral("CURRENCY"))));
    const struct {
        const char* colonne;
        const char* texte;
        const char *jet, *mysql, *sqlite; // the value read back: null when refused
    } cas[] = {
        {"N_GRAND", "1e400", nullptr, nullptr, "garde"},
        {"N_GRAND", "999999999999999999999", nullptr, nullptr, "garde"},
        {"N_GRAND", "9223372036854775808", nullptr, nullptr, "garde"},
        {"N_GRAND", "-1e19", nullptr, nullptr, "garde"},
        {"N_GRAND", "-9223372036854775809", nullptr, nullptr, "garde"},
        {"N_GRAND", "-9223372036854775808", "-9223372036854775808", "-9223372036854775808",
         "-9223372036854775808"},
        {"N_GRAND", "9223372036854775807", "9223372036854775807", "9223372036854775807",
         "9223372036854775807"},
        {"N_GRAND", "2,5", "2", nullptr, "texte"}, // a whole number, rounded half to even
        {"N_DECIMAL", "1e400", nullptr, nullptr, "garde"},
        {"N_DECIMAL", "3,5E38", nullptr, nullptr, "texte"},
        {"N_DECIMAL", "-1e29", nullptr, nullptr, "garde"},
        // 10^28 and 28 nines, which a Decimal kept as a double holds as the one double 1E+28
        {"N_DECIMAL", "1e28", nullptr, nullptr, "garde"},
        {"N_DECIMAL", "9999999999999999999999999999", nullptr, nullptr, "garde"},
        {"N_MONNAIE", "922337203685477,5808", nullptr, nullptr, "texte"},
        {"N_MONNAIE", "922337203685477.5808", nullptr, "texte", "garde"},
        {"N_MONNAIE", "-922337203685477,5809", nullptr, nullptr, "texte"},
    };
    for (const auto& c : cas) {
        const QString colonne = QLatin1String(c.colonne);
        const bool monnaie = colonne == u"N_MONNAIE";
        const QString type = colonne == u"N_GRAND" ? QStringLiteral("BIGINT")
                             : monnaie             ? QStringLiteral("CURRENCY")
                                                   : QStringLiteral("DECIMAL");
        // a text kept in an amount column of MariaDB is refused by the layer as an amount, one in a
        // BigInt as a whole number
        const TGenreValeur genre = colonne == u"N_GRAND" ? TGenreValeur::Entiere
                                   : monnaie && ctx->textesEcrits == TTextesEcrits::MySQL
                                       ? TGenreValeur::Monetaire
                                       : TGenreValeur::Numerique;
        ecrireParChaqueRoute(
            QStringLiteral("GRANDS"), colonne,
            QStringLiteral("INSERT INTO GRANDS (ID, N_GRAND, N_DECIMAL, N_MONNAIE) VALUES (1, 3, 3, 3)"),
            QLatin1String(c.texte), reponse(c.jet, c.mysql, c.sqlite),
            QStringLiteral("Erreur de conversion : la valeur dépasse la capacité du champ \"%1\" (%2) "
                           "de la table \"GRANDS\".")
                .arg(colonne, type),
            genre);
    }
}

// A number typed as the firm types it into a table one of whose columns is named ROWID is stored
// as that number, as in any table.
TEST_P(ValeursTapees, TableAvecUneColonneRowid) {
    ctx->structure(QStringLiteral("CREATE TABLE AVEC_ROWID (ID INTEGER, ROWID INTEGER, N %1)")
                       .arg(ctx->typeNumerique(QStringLiteral("LONG"))));
    for (const char* texte : {"12,5", "abc"})
        ecrireParChaqueRoute(
            QStringLiteral("AVEC_ROWID"), QStringLiteral("N"),
            QStringLiteral("INSERT INTO AVEC_ROWID (ID, N) VALUES (1, 3)"), QLatin1String(texte),
            qstrcmp(texte, "abc") == 0 ? reponse(nullptr, nullptr, "texte") : reponse("12", nullptr, "texte"),
            TypeIncompatible(QLatin1String(texte), QStringLiteral("N"), "LONG", QStringLiteral("AVEC_ROWID")),
            TGenreValeur::Entiere);
}

// A text a base written before the rules holds in its number columns reads as it did: the Jet
// engine reads it as 0, the data service's reader and SQLite's refuse it with the layer's one
// wording; and the row's other columns are still written (the text itself stays untouched). A
// server holds no such text.
TEST_P(ValeursTapees, TexteDUneBaseAnterieureLuCommeAvant) {
    ctx->structure(
        QStringLiteral("CREATE TABLE NOMBRES (ID INTEGER, N_LONG %1, N_REEL %2)")
            .arg(ctx->typeNumerique(QStringLiteral("LONG")), ctx->typeNumerique(QStringLiteral("DOUBLE"))));
    executer(QStringLiteral("INSERT INTO NOMBRES (ID, N_LONG, N_REEL) VALUES (1, 3, 3)"));
    lire(QStringLiteral("SELECT COUNT(*) FROM NOMBRES")); // the row in the base (a queue sent)
    if (!ctx->ecrireTexteAilleurs(QStringLiteral("NOMBRES"), QStringLiteral("N_REEL"), 1,
                                  QStringLiteral("abc")))
        return;
    ASSERT_TRUE(ctx->ecrireTexteAilleurs(QStringLiteral("NOMBRES"), QStringLiteral("N_LONG"), 1,
                                         QStringLiteral("7,5")));
    QString lecture;
    try {
        lecture = lire(QStringLiteral("SELECT N_REEL FROM NOMBRES WHERE ID = 1"));
    } catch (const std::exception& e) {
        lecture = MessageException(e);
    }
    if (ctx->moteur() == TMoteurTeste::Jet)
        EXPECT_EQ(lecture, QStringLiteral("0"));
    else
        EXPECT_TRUE(lecture.endsWith(QStringLiteral("'abc' n'est pas une valeur numérique correcte")))
            << lecture.toStdString();
    executer(QStringLiteral("UPDATE NOMBRES SET N_REEL = 5 WHERE ID = 1"));
    EXPECT_EQ(lire(QStringLiteral("SELECT N_REEL FROM NOMBRES WHERE ID = 1")), QStringLiteral("5"));
    EXPECT_EQ(lire(QStringLiteral("SELECT COUNT(*) FROM NOMBRES WHERE N_LONG = '7,5'")), QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(Moteurs, ValeursTapees,
                         testing::Values(TMoteurTeste::Jet, TMoteurTeste::SQLite, TMoteurTeste::MySQL,
                                         TMoteurTeste::ServiceWeb),
                         NomParametre);
