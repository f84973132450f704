// Values as a Jet base keeps them, whatever a statement or a bound value wrote: Yes/No as -1 or 0,
// dates as day numbers (a typed date's year as written), amounts exact to four decimals, fractions
// rounded into whole-number columns, and a text written into a number column read as the firm
// writes a number, any other text refused naming the column.
#include "FixtureJet.h"
#include "platform/DateJour.h"
#include "platform/Monnaie.h"
#include "platform/jet/JetComparaisons.h"
#include "platform/jet/JetDates.h"
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <cmath>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

class ValeursJet : public BaseJetTest {
protected:
    // The message of a refused statement (empty when it ran), its category checked.
    QString refus(const QString& jet, const QVariantList& parametres = {}) {
        try {
            store().executer(jet, parametres);
        } catch (const EJetStore& e) {
            EXPECT_EQ(e.categorie(), TCategorieJet::Contrainte) << e.message().toStdString();
            return e.message();
        }
        return QString();
    }
};

} // namespace

TEST_F(ValeursJet, OuiNonEtDatesNormalises) {
    store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_LETTRE, LE_DATE) VALUES (1, ?)"),
                     {QStringLiteral("05/03/2024")});
    store().executer(
        QStringLiteral("INSERT INTO T_ECRITURE (LE_LETTRE, LE_DATE) VALUES (?, '2024-03-05 12:00:00')"),
        {true});
    EXPECT_EQ(
        compter(QStringLiteral("SELECT COUNT(*) FROM T_ECRITURE WHERE LE_LETTRE = TRUE AND LE_DATE >= 45356 "
                               "AND LE_DATE <= 45356.5")),
        2);
    store().executer(QStringLiteral("UPDATE T_ECRITURE SET LE_LETTRE = 7, LE_DATE = '06/03/2024'"));
    EXPECT_EQ(compter(QStringLiteral(
                  "SELECT COUNT(*) FROM T_ECRITURE WHERE LE_LETTRE = -1 AND LE_DATE = #3/6/2024#")),
              2);
    store().executer(QStringLiteral("DELETE FROM T_ECRITURE"));
    store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_DATE, LE_QTE) VALUES (?, 1), (?, 2)"),
                     {QDate(2024, 3, 5), QDateTime(QDate(2024, 3, 5), QTime(12, 0))});
    EXPECT_EQ(valeur(QStringLiteral("SELECT SUM(LE_DATE) FROM T_ECRITURE")).toDouble(), 45356 * 2 + 0.5);
    EXPECT_THROW(store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_DATE) VALUES (?)"),
                                  {QStringLiteral("pas une date")}),
                 EJetStore);
}

TEST_F(ValeursJet, DatesLuesCommeDates) {
    remplirEcritures();
    const TJetResultat r = store().requete(
        QStringLiteral("SELECT LE_DATE, MAX(LE_DATE) AS DERNIERE, DATESERIAL(2024, 1, 1) AS D, LE_QTE "
                       "FROM T_ECRITURE WHERE LE_QTE = 2"));
    ASSERT_EQ(r.colonnes.size(), 4);
    EXPECT_EQ(r.colonnes[0].type, TTypeJet::DateHeure);
    EXPECT_EQ(r.colonnes[1].type, TTypeJet::DateHeure);
    EXPECT_EQ(r.colonnes[2].type, TTypeJet::DateHeure);
    EXPECT_EQ(r.colonnes[3].type, TTypeJet::EntierLong);
    EXPECT_NEAR(r.lignes[0][0].toDouble(), 45356 + (14 * 3600 + 5 * 60 + 9) / 86400.0, 1e-9);
    const TJetResultat ordre =
        store().requete(QStringLiteral("SELECT LE_QTE FROM T_ECRITURE ORDER BY LE_DATE DESC"));
    EXPECT_EQ(ordre.lignes[0][0].toLongLong(), 3);
    EXPECT_EQ(ordre.lignes[3][0].toLongLong(), 4); // no date (0) sorts first
    EXPECT_EQ(store().requete(QStringLiteral("SELECT * FROM T_ECRITURE")).colonnes[3].type,
              TTypeJet::DateHeure);
    // the presence test of the firm's users: texts formatted from dates compared in seconds
    EXPECT_EQ(
        compter(QStringLiteral(
            "SELECT COUNT(*) FROM T_ECRITURE WHERE (DateDiff(\"s\", Format(LE_DATE, \"dd/mm/yyyy hh:mm:ss\"),"
            "Format(#3/5/2024 14:07:00#, \"dd/mm/yyyy hh:mm:ss\")) <= 135) AND LE_DATE > 0")),
        2);
}

TEST_F(ValeursJet, MontantsExacts) {
    remplirEcritures();
    // 0,10 + 0,20 - 0,30 is exactly zero
    const QVariant somme = valeur(
        QStringLiteral("SELECT SUM(LE_DEB_PIV - LE_CRE_PIV) FROM T_ECRITURE WHERE LE_COMPTE = '411A'"));
    EXPECT_EQ(somme.toDouble(), 0.0);
    EXPECT_EQ(
        compter(QStringLiteral("SELECT COUNT(*) FROM (SELECT LE_COMPTE FROM T_ECRITURE GROUP BY LE_COMPTE "
                               "HAVING SUM(LE_DEB_PIV - LE_CRE_PIV) = 0)")),
        1);
    EXPECT_EQ(
        compter(QStringLiteral("SELECT COUNT(*) FROM (SELECT LE_COMPTE FROM T_ECRITURE GROUP BY LE_COMPTE "
                               "HAVING SUM(LE_DEB_PIV) - SUM(LE_CRE_PIV) = 0)")),
        1);
    // comparisons of amounts computed row by row or from sums
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM T_ECRITURE WHERE LE_DEB_PIV + 0.2 = 0.3")), 1);
    EXPECT_EQ(compter(QStringLiteral(
                  "SELECT COUNT(*) FROM T_ECRITURE WHERE 0.3 - LE_DEB_PIV = 0.1 AND LE_QTE = 2")),
              1);
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM T_ECRITURE AS A, T_ECRITURE AS B WHERE "
                                     "A.LE_DEB_PIV + B.LE_DEB_PIV = 0.3 AND A.LE_QTE < B.LE_QTE")),
              1);
    EXPECT_EQ(
        compter(QStringLiteral("SELECT COUNT(*) FROM (SELECT LE_COMPTE FROM T_ECRITURE GROUP BY LE_COMPTE "
                               "HAVING SUM(LE_DEB_PIV) - SUM(LE_CRE_PIV) = 10)")),
        1);
    // the rows of 0,10 three times and -0,30
    store().executer(QStringLiteral("CREATE TABLE M (V CURRENCY)"));
    for (const char* v : {"0.1", "0.1", "0.1", "-0.3", "1234567.89", "-1234567.89"})
        store().executer(QStringLiteral("INSERT INTO M (V) VALUES (%1)").arg(QLatin1String(v)));
    EXPECT_EQ(valeur(QStringLiteral("SELECT SUM(V) FROM M")).toDouble(), 0.0);
    EXPECT_EQ(valeur(QStringLiteral("SELECT AVG(V) FROM M WHERE V > 0 AND V < 1")).toDouble(), 0.1);
    const TJetResultat r =
        store().requete(QStringLiteral("SELECT SUM(V) AS S, CCUR(V * 1.196) FROM M WHERE V > 1"));
    EXPECT_EQ(r.colonnes[0].type, TTypeJet::Monnaie);
    EXPECT_EQ(r.colonnes[1].type, TTypeJet::Monnaie);
    EXPECT_EQ(Monnaie::depuisDouble(r.lignes[0][0].toDouble(), Arrondi::AuPlusProchePair).dixMilliemes(),
              12345678900LL);
    EXPECT_EQ(Monnaie::depuisDouble(r.lignes[0][1].toDouble(), Arrondi::AuPlusProchePair).dixMilliemes(),
              14765431964LL); // 1 476 543,19644 rounded to 4 decimals
    // a CURRENCY column keeps four decimals, rounded half to even, whatever the statement wrote
    store().executer(QStringLiteral("DELETE * FROM M"));
    store().executer(QStringLiteral("INSERT INTO M (V) VALUES (0.123456)"));
    store().executer(QStringLiteral("INSERT INTO M (V) VALUES (?)"), {QStringLiteral("2,00005")});
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM M WHERE V = 0.1235 OR V = 2")), 2);
    store().executer(QStringLiteral("UPDATE M SET V = V / 3"));
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM M WHERE V = 0.0412 OR V = 0.6667")), 2);
    // SUM of whole numbers stays whole
    EXPECT_EQ(valeur(QStringLiteral("SELECT SUM(LE_QTE) FROM T_ECRITURE")).typeId(), QMetaType::LongLong);
}

// A fraction written into a whole-number column is kept rounded half to even, as Jet rounds it,
// never as a fraction, and refused only when the rounded number is out of the type's range; a
// counter takes no number beyond a Long. Alike through a literal, a bound value and an update.
TEST_F(ValeursJet, FractionsArrondiesDansLesEntiers) {
    store().executer(QStringLiteral("CREATE TABLE N (ID LONG, N_OCTET BYTE, N_ENTIER SHORT, N_LONG LONG)"));
    store().executer(QStringLiteral("CREATE TABLE C (NUM COUNTER, LIB TEXT(10))"));
    const struct {
        const char* table;
        const char* colonne;
        const char* valeur;
        std::optional<qint64> garde;
    } cas[] = {
        {"N", "N_OCTET", "254.5", 254},
        {"N", "N_OCTET", "255.4", 255},
        {"N", "N_OCTET", "-0.4", 0},
        {"N", "N_OCTET", "1.5", 2},
        {"N", "N_OCTET", "255.5", {}},
        {"N", "N_OCTET", "-0.5", 0},
        {"N", "N_OCTET", "-0.6", {}},
        {"N", "N_ENTIER", "-32768.5", -32768},
        {"N", "N_ENTIER", "32767.5", {}},
        {"N", "N_LONG", "2.5", 2},
        {"N", "N_LONG", "7.6", 8},
        {"N", "N_LONG", "-2.5", -2},
        {"N", "N_LONG", "2147483647.4", 2147483647},
        {"N", "N_LONG", "2147483647.5", {}},
        {"C", "NUM", "3000000000", {}},
        {"C", "NUM", "-2147483649", {}},
        {"C", "NUM", "2.5", 2},
        {"C", "NUM", "7.5", 8},
    };
    int id = 0;
    for (const auto& c : cas) {
        SCOPED_TRACE(std::string(c.colonne) + " " + c.valeur);
        const QString table = QLatin1String(c.table), colonne = QLatin1String(c.colonne);
        const bool compteur = table == u"C";
        const double valeur = QString::fromLatin1(c.valeur).toDouble();
        // the stored number, and twice it as the store computes it (a fraction would show there)
        auto lu = [&](int ligne) {
            const QString cle =
                compteur ? QStringLiteral("LIB = '%1'").arg(ligne) : QStringLiteral("ID = %1").arg(ligne);
            const TJetResultat r = store().requete(
                QStringLiteral("SELECT %1, %1 * 2 FROM %2 WHERE %3").arg(colonne, table, cle));
            return r.lignes.isEmpty() ? QVariantList() : r.lignes[0];
        };
        for (bool lie : {false, true}) {
            const int ligne = ++id;
            const QString sql = compteur ? QStringLiteral("INSERT INTO C (NUM, LIB) VALUES (%1, '%2')")
                                               .arg(lie ? QStringLiteral("?") : QLatin1String(c.valeur))
                                               .arg(ligne)
                                         : QStringLiteral("INSERT INTO N (ID, %1) VALUES (%2, %3)")
                                               .arg(colonne)
                                               .arg(ligne)
                                               .arg(lie ? QStringLiteral("?") : QLatin1String(c.valeur));
            const QVariantList parametres = lie ? QVariantList{valeur} : QVariantList();
            if (compteur && c.garde)
                store().executer(QStringLiteral("DELETE * FROM C")); // the number is free again
            if (!c.garde) {
                try {
                    store().executer(sql, parametres);
                    ADD_FAILURE() << "accepté " << (lie ? "lié" : "littéral");
                } catch (const EJetStore& e) {
                    EXPECT_TRUE(
                        e.Message().startsWith(QStringLiteral("Erreur de conversion : la valeur dépasse la "
                                                              "capacité du champ \"%1\"")
                                                   .arg(colonne)))
                        << e.Message().toStdString();
                }
                EXPECT_TRUE(lu(ligne).isEmpty());
                continue;
            }
            store().executer(sql, parametres);
            EXPECT_EQ(lu(ligne).value(0).toLongLong(), *c.garde) << (lie ? "lié" : "littéral");
            EXPECT_EQ(lu(ligne).value(1).toDouble(), double(*c.garde * 2)) << (lie ? "lié" : "littéral");
            if (compteur)
                continue;
            store().executer(QStringLiteral("UPDATE N SET %1 = 0 WHERE ID = %2").arg(colonne).arg(ligne));
            store().executer(QStringLiteral("UPDATE N SET %1 = ? WHERE ID = %2").arg(colonne).arg(ligne),
                             {valeur});
            EXPECT_EQ(lu(ligne).value(1).toDouble(), double(*c.garde * 2)) << "modifié";
        }
    }
    // A counter numbers on from the last number given.
    store().executer(QStringLiteral("INSERT INTO C (LIB) VALUES ('suivant')"));
    EXPECT_EQ(store().dernierCompteur(), 9);
}

// A text written into a number column, as a literal or a bound value, by an insert or an update:
// a number typed as the firm types it (decimal ",", blanks around, an exponent) is stored as that
// number, rounded as its column keeps it and refused when the rounded number is out of its range;
// any other text, a zero-length one included, is refused with "Type incompatible" naming the column,
// nothing written.
TEST_F(ValeursJet, TexteEcritDansUnNombre) {
    store().executer(QStringLiteral("CREATE TABLE N (ID LONG, N_OCTET BYTE, N_ENTIER SHORT, N_LONG LONG, "
                                    "N_GRAND BIGINT, N_SIMPLE SINGLE, N_REEL DOUBLE, N_MONNAIE CURRENCY, "
                                    "N_DECIMAL DECIMAL)"));
    const QString colonnes =
        QStringLiteral("N_OCTET, N_ENTIER, N_LONG, N_GRAND, N_SIMPLE, N_REEL, N_MONNAIE, "
                       "N_DECIMAL");
    store().executer(
        QStringLiteral("INSERT INTO N (ID, %1) VALUES (0, 1, 1, 1, 1, 1, 1, 1, 1)").arg(colonnes));
    const struct {
        const char* colonne;
        const char* type;
        const char* texte;
        std::optional<double> garde; // else refused
        bool horsPlage = false;      // refused as out of the column's range
    } cas[] = {
        {"N_LONG", "LONG", "12,5", 12},
        {"N_LONG", "LONG", "13,5", 14},
        {"N_LONG", "LONG", " -2,5 ", -2},
        {"N_OCTET", "BYTE", "254,5", 254},
        {"N_OCTET", "BYTE", "255,5", {}, true},
        {"N_ENTIER", "SHORT", "-32768,4", -32768},
        {"N_GRAND", "BIGINT", "-1E3", -1000},
        {"N_SIMPLE", "SINGLE", "1,5", 1.5},
        {"N_REEL", "DOUBLE", "-1,5E3", -1500},
        {"N_REEL", "DOUBLE", "12.5", 12.5}, // as SQL writes it
        {"N_MONNAIE", "CURRENCY", "1,23456", 1.2346},
        {"N_DECIMAL", "DECIMAL", "3,25", 3.25},
        {"N_LONG", "LONG", "abc", {}},
        {"N_LONG", "LONG", "   ", {}},
        {"N_REEL", "DOUBLE", "12abc", {}},
        {"N_MONNAIE", "CURRENCY", "", {}},
        {"N_ENTIER", "SHORT", "1 234", {}}, // no thousands separator
        {"N_OCTET", "BYTE", "0x10", {}},
        {"N_SIMPLE", "SINGLE", "inf", {}},
        {"N_DECIMAL", "DECIMAL", "12,5,3", {}},
    };
    int id = 0;
    for (const auto& c : cas) {
        const QString colonne = QLatin1String(c.colonne), texte = QString::fromUtf8(c.texte);
        const QString litteral = u'\'' + texte + u'\'';
        const struct {
            const char* nom;
            QString jet;
            QVariantList parametres;
            int ligne;
        } ecritures[] = {
            {"insertion",
             QStringLiteral("INSERT INTO N (ID, %1) VALUES (%2, %3)").arg(colonne).arg(++id).arg(litteral),
             {},
             id},
            {"insertion liée",
             QStringLiteral("INSERT INTO N (ID, %1) VALUES (%2, ?)").arg(colonne).arg(++id),
             {texte},
             id},
            {"modification",
             QStringLiteral("UPDATE N SET %1 = %2 WHERE ID = 0").arg(colonne, litteral),
             {},
             0},
            {"modification liée",
             QStringLiteral("UPDATE N SET %1 = ? WHERE ID = 0").arg(colonne),
             {texte},
             0},
        };
        for (const auto& e : ecritures) {
            SCOPED_TRACE(
                QStringLiteral("'%1' dans %2 (%3)").arg(texte, colonne, QLatin1String(e.nom)).toStdString());
            store().executer(QStringLiteral("UPDATE N SET %1 = 1 WHERE ID = 0").arg(colonne));
            const qint64 lignes = compter(QStringLiteral("SELECT COUNT(*) FROM N"));
            const QString message = refus(e.jet, e.parametres);
            if (c.garde) {
                EXPECT_EQ(message, QString());
                const QVariant v =
                    valeur(QStringLiteral("SELECT %1 FROM N WHERE ID = %2").arg(colonne).arg(e.ligne));
                EXPECT_NEAR(v.toDouble(), *c.garde, std::abs(*c.garde) * 1e-7) << v.toString().toStdString();
                EXPECT_NE(v.typeId(), QMetaType::QString);
                continue;
            }
            EXPECT_EQ(message,
                      c.horsPlage ? QStringLiteral("Erreur de conversion : la valeur dépasse la capacité du "
                                                   "champ \"%1\" (%2) de la table \"N\".")
                                        .arg(colonne, QLatin1String(c.type))
                                  : QStringLiteral("Type incompatible : la valeur \"%1\" n'est pas un nombre "
                                                   "pour le champ \"%2\" (%3) de la table \"N\".")
                                        .arg(texte, colonne, QLatin1String(c.type)));
            EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM N")), lignes);
            EXPECT_EQ(valeur(QStringLiteral("SELECT %1 FROM N WHERE ID = 0").arg(colonne)).toDouble(), 1.0);
        }
    }
}

// A date typed with a year of four digits keeps that year, also below 100: written into a date
// column, a literal, a bound text or a #date#, such a day is refused as the column's rule refuses
// any day outside 01/01/0100-31/12/9999; read by the store's functions, it is that year. A year of
// one or two digits is read in Jet's window (0-29: 2000-2029, 30-99: 1930-1999).
TEST_F(ValeursJet, AnneeTapeeSurQuatreChiffres) {
    store().executer(QStringLiteral("CREATE TABLE D (ID LONG, D DATETIME)"));
    store().executer(QStringLiteral("INSERT INTO D (ID, D) VALUES (0, #3/5/2024#)"));
    const QString refusee = QStringLiteral(
        "Valeur hors des dates admises pour le champ \"D\" de la table \"D\" (du 01/01/0100 au "
        "31/12/9999).");
    const struct {
        const char* valeur; // a literal, or (without quotes) a bound text
        QDate garde;        // invalid: refused
    } cas[] = {
        {"'31/12/0099'", {}},
        {"15/06/0050", {}},
        {"#12/31/0099#", {}},
        {"'0099-12-31'", {}},
        {"'01/01/0001 10:00'", {}},
        {"'31/12/99'", QDate(1999, 12, 31)},
        {"1/1/29", QDate(2029, 1, 1)},
        {"'1/1/30'", QDate(1930, 1, 1)},
        {"'01/01/0100'", QDate(100, 1, 1)},
        {"#1/1/0100#", QDate(100, 1, 1)},
    };
    int id = 0;
    for (const auto& c : cas) {
        const QString v = QLatin1String(c.valeur);
        const bool lie = !v.startsWith(u'\'') && !v.startsWith(u'#');
        const QVariantList parametres = lie ? QVariantList{v} : QVariantList();
        const QString ecrite = lie ? QStringLiteral("?") : v;
        for (const QString& jet :
             {QStringLiteral("INSERT INTO D (ID, D) VALUES (%1, %2)").arg(++id).arg(ecrite),
              QStringLiteral("UPDATE D SET D = %1 WHERE ID = 0").arg(ecrite)}) {
            SCOPED_TRACE(jet.toStdString());
            const QString message = refus(jet, parametres);
            const int ligne = jet.startsWith(u"INSERT") ? id : 0;
            const QVariant lu = valeur(QStringLiteral("SELECT D FROM D WHERE ID = %1").arg(ligne));
            if (!c.garde.isValid()) {
                EXPECT_EQ(message, refusee);
                EXPECT_EQ(lu.toDouble(), ligne == 0 ? DateEnJour(QDate(2024, 3, 5)) : 0.0) << "rien d'écrit";
                continue;
            }
            EXPECT_EQ(message, QString());
            EXPECT_EQ(lu.toDouble(), DateEnJour(c.garde));
            store().executer(QStringLiteral("UPDATE D SET D = #3/5/2024# WHERE ID = 0"));
        }
    }
    // The store's functions read a typed date the same way.
    EXPECT_EQ(valeur(QStringLiteral("SELECT YEAR('31/12/0099') FROM D WHERE ID = 0")).toLongLong(), 99);
    EXPECT_EQ(valeur(QStringLiteral("SELECT YEAR('31/12/99') FROM D WHERE ID = 0")).toLongLong(), 1999);
    EXPECT_EQ(jet::TexteEnJour(u"01/01/0000"), std::nullopt); // no year 0
    EXPECT_EQ(jet::TexteEnJour(u"01/01/099"), std::nullopt);  // nor of three digits
}

// A text column made a number column (an upgrade's ALTER COLUMN) keeps the numbers its texts write
// as the firm writes them, rounded as the new column keeps numbers; a text that writes none refuses
// the change, naming it and the column, and the table stays as it was. A text a base written before
// holds in a column that was already a number column stays as it is.
TEST_F(ValeursJet, ColonneDeTexteChangeeEnNombre) {
    const struct {
        const char* type;
        std::vector<const char*> textes;
        const char* lus;   // the column read back after the change, rows joined by "|"
        const char* refus; // else the text refused
    } cas[] = {
        {"LONG", {"12,5", " 7 ", "-1,5E3", "13,5"}, "12|7|-1500|14", nullptr},
        {"DOUBLE", {"2,5", "abc"}, nullptr, "abc"},
        {"SHORT", {"1", ""}, nullptr, ""},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.type);
        store().executer(QStringLiteral("CREATE TABLE A (ID LONG, C TEXT(10), ANCIEN LONG)"));
        int id = 0;
        for (const char* t : c.textes)
            store().executer(QStringLiteral("INSERT INTO A (ID, C, ANCIEN) VALUES (?, ?, 1)"),
                             {++id, QString::fromUtf8(t)});
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(chemin_).constData(), &db), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(db, "UPDATE A SET ANCIEN = 'x' WHERE ID = 1", nullptr, nullptr, nullptr),
                      SQLITE_OK);
            sqlite3_close(db);
        }
        QString message;
        try {
            store().executer(QStringLiteral("ALTER TABLE A ALTER COLUMN C %1").arg(QLatin1String(c.type)));
        } catch (const EJetStore& e) {
            message = e.message();
        }
        QStringList lus;
        for (const QVariantList& l : store().requete(QStringLiteral("SELECT C FROM A ORDER BY ID")).lignes)
            lus << l.value(0).toString();
        EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM A WHERE ANCIEN = 'x'")), 1);
        if (c.refus) {
            EXPECT_EQ(message,
                      QStringLiteral("Type incompatible : la valeur \"%1\" n'est pas un nombre pour le "
                                     "champ \"C\" (%2) de la table \"A\".")
                          .arg(QString::fromUtf8(c.refus), QLatin1String(c.type)));
            QStringList textes;
            for (const char* t : c.textes)
                textes << QString::fromUtf8(t);
            EXPECT_EQ(lus, textes) << "the column still a text column";
        } else {
            EXPECT_EQ(message, QString());
            EXPECT_EQ(lus.join(u'|'), QLatin1String(c.lus));
        }
        store().executer(QStringLiteral("DROP TABLE A"));
    }
}

// A text a base written before holds in a date column becomes its day when another column of the
// row changes and the row is normalised, under the dates' rule: a day outside the dates Jet holds
// refuses the change, naming the date column, the row as it was.
TEST_F(ValeursJet, DateDUneBaseAnterieureJugeeAuChangementDUneAutreColonne) {
    store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_COMPTE, LE_DATE) VALUES ('411', 1)"));
    store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_COMPTE, LE_DATE) VALUES ('512', 1)"));
    store_.reset();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(chemin_).constData(), &db), SQLITE_OK);
        jet::EnregistrerComparaisonsJet(db);
        sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr); // as written before them
        EXPECT_EQ(sqlite3_exec(db,
                               "UPDATE T_ECRITURE SET LE_DATE = '31/12/0099' WHERE LE_COMPTE = '411';"
                               "UPDATE T_ECRITURE SET LE_DATE = '15/06/2024' WHERE LE_COMPTE = '512'",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    store_.emplace(chemin_);
    try {
        store().executer(QStringLiteral("UPDATE T_ECRITURE SET LE_DEB_PIV = 2 WHERE LE_COMPTE = '411'"));
        ADD_FAILURE() << "accepté";
    } catch (const EJetStore& e) {
        EXPECT_TRUE(
            e.message().startsWith(QStringLiteral("Valeur hors des dates admises pour le champ \"LE_DATE\"")))
            << e.message().toStdString();
    }
    EXPECT_EQ(compter(QStringLiteral(
                  "SELECT COUNT(*) FROM T_ECRITURE WHERE LE_DEB_PIV IS NULL AND LE_COMPTE = '411'")),
              1);
    store().executer(QStringLiteral("UPDATE T_ECRITURE SET LE_DEB_PIV = 3 WHERE LE_COMPTE = '512'"));
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM T_ECRITURE WHERE LE_DEB_PIV = 3 AND LE_DATE = "
                                     "DATESERIAL(2024, 6, 15)")),
              1);
}
