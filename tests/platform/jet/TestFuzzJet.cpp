// Random and deeply nested statements: the store answers each with rows or with its own error,
// never with a crash (this program runs under AddressSanitizer and UBSan).
#include "FixtureJet.h"
#include "platform/jet/JetTraducteur.h"

#include <random>

namespace {

QString Imbrique(int niveaux, const QString& ouvrant, const QString& fermant) {
    return ouvrant.repeated(niveaux) + u'1' + fermant.repeated(niveaux);
}

// The statement through the whole road (translation, then SQLite): a result or an EJetStore.
enum class Issue { Lignes, Refus, AutreErreur };
Issue Essayer(TJetStore& s, const QString& jet, TCategorieJet* categorie = nullptr) {
    try {
        s.requete(jet);
        return Issue::Lignes;
    } catch (const EJetStore& e) {
        if (categorie)
            *categorie = e.categorie();
        return Issue::Refus;
    } catch (...) {
        return Issue::AutreErreur;
    }
}

} // namespace

class FuzzJet : public BaseJetTest {};

// Nesting up to the limit is translated (SQLite may still refuse it with its own parser limit);
// one level more, or thousands, is a syntax error of the store, never a crash.
TEST_F(FuzzJet, ImbricationBornee) {
    struct Cas {
        const char* nom;
        QString ouvrant, fermant;
        int niveaux;
        bool traduit;
    };
    const QString p = QStringLiteral(")");
    const Cas cas[] = {
        {"groupes à la limite", QStringLiteral("("), p, ProfondeurMaxJet, true},
        {"fonctions à la limite", QStringLiteral("INT("), p, ProfondeurMaxJet, true},
        {"mélange à la limite", QStringLiteral("(ABS("), QStringLiteral("))"), ProfondeurMaxJet / 2, true},
        {"groupes au-delà", QStringLiteral("("), p, ProfondeurMaxJet + 1, false},
        {"conditions au-delà", QStringLiteral("IIF(1=1,"), QStringLiteral(",0)"), ProfondeurMaxJet + 1,
         false},
        {"trois mille groupes", QStringLiteral("("), p, 3000, false},
        {"cent mille groupes", QStringLiteral("("), p, 100000, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString jet = QStringLiteral("SELECT ") + Imbrique(c.niveaux, c.ouvrant, c.fermant) +
                            QStringLiteral(" AS V FROM UN");
        if (c.traduit) {
            EXPECT_FALSE(store().traduire(jet).isEmpty());
            EXPECT_NE(Essayer(store(), jet), Issue::AutreErreur);
            continue;
        }
        try {
            store().requete(jet);
            ADD_FAILURE() << "accepted";
        } catch (const EJetStore& e) {
            EXPECT_EQ(e.categorie(), TCategorieJet::Syntaxe);
            EXPECT_TRUE(e.message().contains(QStringLiteral("parenthèses imbriquées")))
                << e.message().toStdString();
        }
    }
    // An ordinary nesting runs to its rows.
    EXPECT_EQ(valeur(QStringLiteral("SELECT ") + Imbrique(10, QStringLiteral("INT(("), QStringLiteral("))")) +
                     QStringLiteral(" AS V FROM UN"))
                  .toLongLong(),
              1);
    // Opening parentheses that never close, deeper than the limit: refused the same way.
    TCategorieJet categorie{};
    EXPECT_EQ(
        Essayer(store(), QStringLiteral("SELECT ") + QStringLiteral("(").repeated(50000) + u'1', &categorie),
        Issue::Refus);
    EXPECT_EQ(categorie, TCategorieJet::Syntaxe);
}

// Token soups and byte soups drawn from a fixed seed: each is read or refused by the store.
TEST_F(FuzzJet, InstructionsAuHasard) {
    const QStringList vocabulaire = {
        QStringLiteral("SELECT"),   QStringLiteral("FROM"),       QStringLiteral("WHERE"),
        QStringLiteral("UN"),       QStringLiteral("T_ECRITURE"), QStringLiteral("X"),
        QStringLiteral("LE_LIB"),   QStringLiteral("LE_DATE"),    QStringLiteral("LE_DEB_PIV"),
        QStringLiteral("("),        QStringLiteral(")"),          QStringLiteral(","),
        QStringLiteral("+"),        QStringLiteral("-"),          QStringLiteral("*"),
        QStringLiteral("/"),        QStringLiteral("\\"),         QStringLiteral("&"),
        QStringLiteral("MOD"),      QStringLiteral("="),          QStringLiteral("<>"),
        QStringLiteral("AND"),      QStringLiteral("OR"),         QStringLiteral("NOT"),
        QStringLiteral("IS"),       QStringLiteral("NULL"),       QStringLiteral("LIKE"),
        QStringLiteral("\"a*\""),   QStringLiteral("'b'"),        QStringLiteral("\"\""),
        QStringLiteral("\""),       QStringLiteral("'"),          QStringLiteral("[UN]"),
        QStringLiteral("["),        QStringLiteral("]"),          QStringLiteral("#01/02/2024#"),
        QStringLiteral("#"),        QStringLiteral("TOP"),        QStringLiteral("5"),
        QStringLiteral("1.5"),      QStringLiteral("TRUE"),       QStringLiteral("IIF("),
        QStringLiteral("LEFT("),    QStringLiteral("MID("),       QStringLiteral("DATESERIAL("),
        QStringLiteral("FORMAT("),  QStringLiteral("NZ("),        QStringLiteral("ORDER"),
        QStringLiteral("BY"),       QStringLiteral("GROUP"),      QStringLiteral("INNER"),
        QStringLiteral("JOIN"),     QStringLiteral("ON"),         QStringLiteral("UNION"),
        QStringLiteral("DISTINCT"), QStringLiteral("AS"),         QStringLiteral("."),
        QStringLiteral(";"),        QStringLiteral("DELETE"),     QStringLiteral("UPDATE"),
        QStringLiteral("SET"),      QStringLiteral("INSERT"),     QStringLiteral("INTO"),
        QStringLiteral("VALUES")};
    std::mt19937 alea(20261212);
    auto tirage = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(alea)); };
    int lues = 0, refusees = 0;
    for (int n = 0; n < 3000; ++n) {
        QString jet;
        switch (n % 3) {
        case 0: // a token soup that starts like a query
            jet = QStringLiteral("SELECT ");
            for (int k = tirage(40); k >= 0; --k)
                jet += vocabulaire.at(tirage(int(vocabulaire.size()))) + u' ';
            break;
        case 1: { // a deep and ragged nesting of groups and calls
            const int profondeur = tirage(2 * ProfondeurMaxJet + 50);
            jet = QStringLiteral("SELECT ");
            for (int k = 0; k < profondeur; ++k)
                jet += tirage(2) ? QStringLiteral("(") : QStringLiteral("INT(");
            jet += QStringLiteral("X");
            jet += QStringLiteral(")").repeated(profondeur - tirage(3));
            jet += QStringLiteral(" FROM UN");
            break;
        }
        default: // printable bytes and a few controls
            for (int k = tirage(120); k >= 0; --k)
                jet += QChar(char16_t(tirage(10) == 0 ? tirage(32) : 32 + tirage(95)));
            break;
        }
        const Issue issue = Essayer(store(), jet);
        ASSERT_NE(issue, Issue::AutreErreur) << jet.left(300).toStdString();
        (issue == Issue::Lignes ? lues : refusees)++;
    }
    // Both outcomes are met, so the soups reach past the tokenizer.
    EXPECT_GT(lues, 0);
    EXPECT_GT(refusees, 0);
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM UN")).toLongLong(), 1);
}
