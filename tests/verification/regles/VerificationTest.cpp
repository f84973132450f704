/*
 * Checks how document numbers stored in dossier tables are read, compared with a central snapshot
 * of (code, number) rows, and turned into messages and SQL. The first tests fix the exact text of
 * the read queries, messages and corrections for single lines. The fixture tests then fill a small
 * snapshot and pass lines through ComparerDossier, whose result separates anomalies, lines to
 * verify, corrections and log entries. The last tests check the snapshot's search against simple
 * reference searches over the same rows. A search needs MarquerCharge(true) first; rows may be
 * added before or after that call, and between searches.
 */
#include "verification/U_VerificationLiensGED.h"
#include <QtCore/QVariant>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <map>
#include <vector>

namespace {

// Finds the column by the text of its table name, not by pointer. The first match wins, so a table
// listed with several columns yields its first one. An unknown name throws, so a typo in a test
// stops it instead of returning a wrong column.
const TColonneReference& colonne(const char* table) {
    for (const TColonneReference& c : ColonnesReference)
        if (QString::fromLatin1(c.table) == QString::fromLatin1(table))
            return c;
    throw std::logic_error("table");
}

// The dossier code is fixed at 0042, which is why the expected messages carry 0042 even when the
// comparison is run with another code. An empty companion leaves no trace or extra separator in
// the message.
TLigneReference ligne(const char* table, const QString& valeur, const QString& compagnon = QString()) {
    return LigneReference(colonne(table), QStringLiteral("0042"), valeur, compagnon);
}

// The framework builds a new fixture for each test, so a test can add rows or mark the snapshot as
// not loaded without affecting the others.
class Comparaison : public ::testing::Test {
protected:
    void SetUp() override {
        yav.Ajouter(QStringLiteral("0042"), 100);
        yav.Ajouter(QStringLiteral("0077"), 200);
        yav.Ajouter(QString(), 300);              // address without code
        yav.Ajouter(QStringLiteral("0099"), 400); // one document, three addresses
        yav.Ajouter(QStringLiteral("0042"), 400);
        yav.Ajouter(QStringLiteral("0088"), 500);
        yav.Ajouter(QStringLiteral("0077"), 500);
        yav.Ajouter(QStringLiteral("0050"), QVariant()); // address without document
        yav.MarquerCharge(true);
    }
    TInstantaneYav yav;
};

} // namespace

TEST(ColonnesReference, RequetesDeLecture) {
    EXPECT_EQ(ColonnesReference.size(), 19u);
    // The text is compared exactly, including spacing around the comma. Using indexes 0 and 3 also
    // fixes the position of these columns in the table. Text columns are filtered on non-empty
    // values, the numeric one further down on values above 0.
    EXPECT_EQ(RequeteLectureColonne(ColonnesReference[0]),
              QStringLiteral("SELECT ECR_GED,JNL_CODE FROM ECRITURE WHERE ECR_GED <> \"\""));
    EXPECT_EQ(RequeteLectureColonne(ColonnesReference[3]),
              QStringLiteral("SELECT LE_GED, LE_PIECE FROM LIGNE_ECRITURE WHERE LE_GED <> \"\""));
    EXPECT_EQ(RequeteLectureColonne(colonne("IMMOBILISATIONS")),
              QStringLiteral("SELECT IM_DAA_ID FROM IMMOBILISATIONS WHERE IM_DAA_ID > 0"));
}

TEST(ColonnesReference, LignesLues) {
    // A text column needs the GED; prefix followed by digits alone: another prefix, a letter or a
    // space gives -1, meaning no document. 99999999999 also gives -1, although a qint64 could hold
    // it, because it is beyond the 32-bit range. RELEVE_BQ holds the bare number.
    struct Cas {
        const char* table;
        QString valeur;
        qint64 daa;
    } cas[] = {
        {"ECRITURE", QStringLiteral("GED;1234"), 1234},      {"ECRITURE", QStringLiteral("PANIERE;1234"), -1},
        {"ECRITURE", QStringLiteral("GED;12a"), -1},         {"ECRITURE", QStringLiteral("GED; 12"), -1},
        {"ECRITURE", QStringLiteral("GED;99999999999"), -1}, {"RELEVE_BQ", QStringLiteral("1234"), 1234},
    };
    for (const auto& c : cas)
        EXPECT_EQ(ligne(c.table, c.valeur, QStringLiteral("VT")).DAA_ID, c.daa) << c.valeur.toStdString();
    // The companion's place depends on the column: for ECRITURE it opens the message (VT), for
    // LIGNE_ECRITURE it follows the document number (17).
    const TLigneReference e = ligne("ECRITURE", QStringLiteral("GED;1234"), QStringLiteral("VT"));
    EXPECT_EQ(LigneNonReferencee(e),
              QStringLiteral(
                  "VT - 0042 - D_COMPTA - ECRITURE - ECR_GED - 1234 n'est pas référencée dans la base YAV"));
    const TLigneReference le = ligne("LIGNE_ECRITURE", QStringLiteral("GED;1234"), QStringLiteral("17"));
    EXPECT_EQ(
        LigneAutreDossier(le, QStringLiteral("0077")),
        QStringLiteral(
            "0042 - D_COMPTA - LIGNE_ECRITURE - LE_GED - 1234 - 17 est référencée dans le dossier YAV 0077"));
}

TEST(ColonnesReference, RequetesDeCorrection) {
    // There are three forms of correction: a text reference is emptied, a numeric one is set to
    // -1, and a DOCUMENT_COMPTE row is deleted. The WHERE clause matches on the stored value,
    // quoted for text and bare for numbers.
    EXPECT_EQ(RequeteCorrection(ligne("ECRITURE", QStringLiteral("GED;1234"))),
              QStringLiteral("UPDATE ECRITURE SET ECR_GED = \"\" WHERE (ECR_GED = \"GED;1234\")"));
    EXPECT_EQ(RequeteCorrection(ligne("IMMOBILISATIONS", QStringLiteral("1234"))),
              QStringLiteral("UPDATE IMMOBILISATIONS SET IM_DAA_ID = -1 WHERE (IM_DAA_ID = 1234)"));
    EXPECT_EQ(RequeteCorrection(ligne("DOCUMENT_COMPTE", QStringLiteral("1234"))),
              QStringLiteral("DELETE * FROM DOCUMENT_COMPTE WHERE (DAA_ID = 1234)"));
    // The whole value read is used, not its first 30 characters.
    const QString longue = QStringLiteral("GED;") + QString(40, u'0') + QStringLiteral("7");
    // The value has 45 characters: the prefix, 40 zeros and a 7. It must still parse as document
    // 7, while the correction repeats the full text, since a shortened value would not equal the
    // stored one and the UPDATE would touch no row.
    const TLigneReference l = ligne("ECRITURE", longue);
    EXPECT_EQ(l.DAA_ID, 7);
    EXPECT_TRUE(RequeteCorrection(l).endsWith(u'"' + longue + QStringLiteral("\")")));
}

TEST_F(Comparaison, Classification) {
    // The range is open at both ends: with 100 to 450, document 100 is not listed for verification
    // but 400 is. It does not limit anomalies, so 999 and 500 are still reported although they lie
    // outside.
    TModeVerification mode;
    mode.fourchetteActive = true;
    mode.debut = 100;
    mode.fin = 450;
    const QList<TLigneReference> lignes = {
        ligne("RELEVE_BQ", QStringLiteral("999")), // unknown
        ligne("RELEVE_BQ", QStringLiteral("200")), // other dossier
        ligne("RELEVE_BQ", QStringLiteral("100")), // same dossier, on the bound: nothing
        ligne("RELEVE_BQ", QStringLiteral("400")), // same dossier (one of three rows), in range
        ligne("RELEVE_BQ", QStringLiteral("300")), // empty central code: nothing
        ligne("RELEVE_BQ", QStringLiteral("500")), // two other dossiers: the smallest code
        ligne("ECRITURE", QStringLiteral("PANIERE;999")),
    };
    const TResultatDossier r = ComparerDossier(lignes, yav, QStringLiteral("0042"), mode);
    // Anomalies come out in the order of the input lines. Document 200 is inside the range but
    // appears here and not in aVerifier, which receives lines whose document belongs to the
    // dossier itself.
    EXPECT_EQ(
        r.anomalies,
        (QStringList{
            QStringLiteral(
                "0042 - D_COMPTA - RELEVE_BQ - DAA_ID - 999 n'est pas référencée dans la base YAV"),
            QStringLiteral(
                "0042 - D_COMPTA - RELEVE_BQ - DAA_ID - 200 est référencée dans le dossier YAV 0077"),
            QStringLiteral(
                "0042 - D_COMPTA - RELEVE_BQ - DAA_ID - 500 est référencée dans le dossier YAV 0077")}));
    EXPECT_EQ(r.aVerifier,
              QStringList{QStringLiteral(
                  "0042 - D_COMPTA - RELEVE_BQ - DAA_ID - 400 est à vérifier dans la base YAV")});
    // Anomalies produce SQL only when suppressionActivee is set, and this mode leaves it off.
    EXPECT_TRUE(r.corrections.isEmpty());
}

TEST_F(Comparaison, LeCodeGedDuDossierDecide) {
    // The dossier 0042 is known centrally as C0042: its own documents are then those of C0042.
    yav.Ajouter(QStringLiteral("C0042"), 600);
    const QList<TLigneReference> lignes = {ligne("RELEVE_BQ", QStringLiteral("600")),
                                           ligne("RELEVE_BQ", QStringLiteral("100"))};
    // The code passed here decides ownership, not the 0042 carried by the lines. Document 600
    // therefore gives nothing, while 100, filed under 0042, counts as belonging to another
    // dossier.
    const TResultatDossier r = ComparerDossier(lignes, yav, QStringLiteral("C0042"), {});
    ASSERT_EQ(r.anomalies.size(), 1);
    EXPECT_TRUE(r.anomalies[0].contains(QStringLiteral("- 100 est référencée dans le dossier YAV 0042")));
}

TEST_F(Comparaison, ModesDeReparation) {
    const QList<TLigneReference> lignes = {
        ligne("DOCUMENT_COMPTE", QStringLiteral("999")),
        ligne("IMMOBILISATIONS", QStringLiteral("200")),
        ligne("ECRITURE", QStringLiteral("GED;101")),
        ligne("ECRITURE", QStringLiteral("GED;400")),
    };
    // In repair mode each anomaly also yields a correction, grouped by database name. Documents
    // 999 and 101 are unknown and 200 belongs to 0077, so all three are corrected; 400 belongs to
    // 0042 and is left alone.
    TModeVerification reparation;
    reparation.suppressionActivee = true;
    TResultatDossier r = ComparerDossier(lignes, yav, QStringLiteral("0042"), reparation);
    EXPECT_EQ(
        r.corrections.value(QStringLiteral("D_COMPTA")),
        (QStringList{QStringLiteral("DELETE * FROM DOCUMENT_COMPTE WHERE (DAA_ID = 999)"),
                     QStringLiteral("UPDATE ECRITURE SET ECR_GED = \"\" WHERE (ECR_GED = \"GED;101\")")}));
    EXPECT_EQ(
        r.corrections.value(QStringLiteral("D_IMMO")),
        QStringList{QStringLiteral("UPDATE IMMOBILISATIONS SET IM_DAA_ID = -1 WHERE (IM_DAA_ID = 200)")});

    // Range deletion: every reference strictly inside the range, without lookup; others give nothing.
    TModeVerification fourchette;
    fourchette.suppressionFourchette = true;
    fourchette.fourchetteActive = true;
    fourchette.debut = 150;
    fourchette.fin = 500;
    // Documents 200 and 400 lie between 150 and 500, so both are listed and corrected, even though
    // 400 is properly referenced by 0042. Documents 101 and 999 fall outside and give no
    // correction.
    r = ComparerDossier(lignes, yav, QStringLiteral("0042"), fourchette);
    EXPECT_TRUE(r.anomalies.isEmpty());
    EXPECT_EQ(r.aVerifier.size(), 2);
    EXPECT_EQ(r.corrections.value(QStringLiteral("D_IMMO")).size(), 1);
    EXPECT_EQ(
        r.corrections.value(QStringLiteral("D_COMPTA")),
        QStringList{QStringLiteral("UPDATE ECRITURE SET ECR_GED = \"\" WHERE (ECR_GED = \"GED;400\")")});
}

// With a loaded snapshot, document 200 would be reported as belonging to 0077. Without one the
// lookup fails, and that must go to the log and not pass for a missing reference, which in repair
// mode would lead to a correction.
TEST_F(Comparaison, InstantaneNonChargeJournalise) {
    yav.MarquerCharge(false);
    const TResultatDossier r =
        ComparerDossier({ligne("RELEVE_BQ", QStringLiteral("200"))}, yav, QStringLiteral("0042"), {});
    ASSERT_EQ(r.journal.size(), 1);
    // the log puts the one time stamp in front
    EXPECT_EQ(r.journal[0], QStringLiteral("ComparerDossier Dossier:0042 DAA_ID:200"));
    EXPECT_TRUE(r.anomalies.isEmpty());
}

TEST_F(Comparaison, LigneSansSuiteNeDonneRien) {
    // A line the reader may skip gives nothing when compared, whatever the mode; the others give
    // something in at least one mode.
    TModeVerification normal, reparation, fourchette, suppressionFourchette;
    reparation.suppressionActivee = true;
    fourchette.fourchetteActive = true;
    fourchette.debut = 150;
    fourchette.fin = 450;
    suppressionFourchette = fourchette;
    suppressionFourchette.suppressionFourchette = true;
    for (const TModeVerification& mode : {normal, reparation, fourchette, suppressionFourchette}) {
        // The numbers cover each outcome: no document (-1, 0), own dossier (100, 400), other
        // dossier (200, 500), empty code (300), unknown (150, 449, 999), and the range bound 150.
        // The answer depends on the mode: 400 can be skipped in normal mode, but not when the
        // range 150 to 450 is active.
        for (const qint64 n : {-1LL, 0LL, 100LL, 150LL, 200LL, 300LL, 400LL, 449LL, 500LL, 999LL}) {
            // A new comparison object is built for each number so that Resultat describes that
            // number alone; results left from an earlier one would make the emptiness test below
            // meaningless.
            TComparaisonDossier c(yav, QStringLiteral("0042"), mode);
            const bool sansSuite = c.SansSuite(n);
            c.Comparer(ligne("RELEVE_BQ", QString::number(n)));
            const TResultatDossier& r = c.Resultat;
            const bool rien = r.anomalies.isEmpty() && r.aVerifier.isEmpty() && r.corrections.isEmpty() &&
                              r.journal.isEmpty();
            EXPECT_EQ(sansSuite, rien)
                << n << " fourchette " << mode.fourchetteActive << mode.suppressionFourchette;
        }
    }
    yav.MarquerCharge(false); // the log line of a failing lookup is not skipped
    TComparaisonDossier c(yav, QStringLiteral("0042"), {});
    EXPECT_FALSE(c.SansSuite(200));
}

TEST(InstantaneYav, RechercheSurDesNumerosEpars) {
    // Numbers spread over the whole range, some shared by several addresses, found as a plain
    // walk of the rows finds them, before and after rows are added.
    std::vector<std::pair<qint64, QString>> lignes;
    const qint64 numeros[] = {
        std::numeric_limits<qint64>::min(), -5, 0, 1, 2, 3, 1000, 1001, 1LL << 40, (1LL << 40) + 7,
        std::numeric_limits<qint64>::max()};
    // Every fourth number gets a second row with the next code. Number 2, at index 4, has C1 and
    // C2: searching with C2 finds the same dossier, searching with C0 must return C1, the smaller
    // of the two.
    for (size_t i = 0; i < std::size(numeros); ++i) {
        lignes.emplace_back(numeros[i], QStringLiteral("C%1").arg(i % 3));
        if (i % 4 == 0)
            lignes.emplace_back(numeros[i], QStringLiteral("C%1").arg(i % 3 + 1));
    }
    // Reference answer by a full walk of the rows. A row with the wanted code wins at once and
    // clears any other code noted earlier; otherwise the smallest code is kept. It captures the
    // rows by reference, so it also sees those added at the end of each round.
    auto attendu = [&](qint64 n, const QString& code, QString& autre) {
        autre.clear();
        bool trouve = false;
        for (const auto& [numero, c] : lignes) {
            if (numero != n)
                continue;
            trouve = true;
            if (c == code) {
                autre.clear();
                return TInstantaneYav::Resultat::MemeDossier;
            }
            if (autre.isEmpty() || c < autre)
                autre = c;
        }
        return !trouve ? TInstantaneYav::Resultat::NonReference : TInstantaneYav::Resultat::AutreDossier;
    };
    TInstantaneYav yav;
    for (auto it = lignes.rbegin(); it != lignes.rend(); ++it) // out of order
        yav.Ajouter(it->second, it->first);
    yav.MarquerCharge(true);
    for (int tour = 0; tour < 2; ++tour) {
        // The neighbours check that a near miss is not taken for a hit. The step is done on
        // unsigned values because signed overflow is undefined; one below the minimum becomes the
        // maximum, which is itself in the list.
        for (const qint64 n : numeros)
            for (const qint64 voisin :
                 {qint64(quint64(n) - 1), n, qint64(quint64(n) + 1)}) // wraps at both ends
                for (const QString& code : {QStringLiteral("C0"), QStringLiteral("C2")}) {
                    QString autre, autreAttendu;
                    EXPECT_EQ(yav.Chercher(voisin, code, autre), attendu(voisin, code, autreAttendu))
                        << voisin;
                    EXPECT_EQ(autre, autreAttendu) << voisin;
                }
        // Rows added after searches must be visible in the next round. Number 4, absent at first,
        // becomes referenced, and -5, which had only C1, now also matches C0. The same rows are
        // added to both sides to keep them comparable.
        lignes.emplace_back(4, QStringLiteral("C2"));
        lignes.emplace_back(-5, QStringLiteral("C0"));
        yav.Ajouter(QStringLiteral("C2"), 4);
        yav.Ajouter(QStringLiteral("C0"), -5);
    }
    // Duplicates count as rows: 14 at the start plus two for each of the two rounds gives 18.
    EXPECT_EQ(yav.Nombre(), int(lignes.size()));
}

TEST(InstantaneYav, SequencesFusionnees) {
    // Rows coming in ascending runs of uneven lengths (an odd count of them, over several growth
    // blocks, numbers repeated across runs), then more rows after a search: found as a sorted copy
    // of the rows finds them.
    std::vector<std::pair<qint64, int>> lignes;
    quint32 graine = 11;
    // The comma expression advances the seed, then returns a value from 0 to 999 taken from its
    // upper bits. The unsigned arithmetic wraps by definition, and the fixed starting seed makes a
    // given build repeat the same data.
    auto hasard = [&] { return graine = graine * 1103515245u + 12345u, int((graine >> 8) % 1000); };
    for (int sequence = 0; sequence < 7; ++sequence) {
        qint64 n = hasard();
        // Runs 0, 3 and 6 have a factor of 0 and so hold a single row; the others can reach
        // 199801. Steps of 0 to 2 keep a run ascending while repeating some numbers, and starts
        // below 1000 let the long runs overlap.
        for (int i = 0, longueur = 1 + hasard() * 100 * (sequence % 3); i < longueur; ++i)
            lignes.emplace_back(n += hasard() % 3, hasard() % 5);
    }
    TInstantaneYav yav;
    auto ajouter = [&](size_t de, size_t a) {
        for (size_t i = de; i < a; ++i)
            yav.Ajouter(QStringLiteral("C%1").arg(lignes[i].second), lignes[i].first);
    };
    // Rebuilds the expected answers from the first jusqua rows, which must be exactly those
    // already added to the snapshot. Codes are single digits, so the smallest integer here is also
    // the smallest code in text order.
    auto verifier = [&](size_t jusqua) {
        std::multimap<qint64, int> tri;
        for (size_t i = 0; i < jusqua; ++i)
            tri.emplace(lignes[i].first, lignes[i].second);
        // Starts at -1, which no row holds. The step of 7 limits the number of searches while
        // still mixing present and absent numbers.
        for (qint64 n = -1; n < 300000; n += 7) {
            const auto [debut, fin] = tri.equal_range(n);
            bool meme = false;
            int autre = -1;
            for (auto it = debut; it != fin; ++it) {
                meme = meme || it->second == 2;
                autre = autre < 0 ? it->second : std::min(autre, it->second);
            }
            QString code;
            const auto r = yav.Chercher(n, QStringLiteral("C2"), code);
            EXPECT_EQ(r, debut == fin ? TInstantaneYav::Resultat::NonReference
                         : meme       ? TInstantaneYav::Resultat::MemeDossier
                                      : TInstantaneYav::Resultat::AutreDossier)
                << n;
            // The returned code is compared only when the document belongs solely to other
            // dossiers, the one case where a smallest other code is expected.
            if (!meme && debut != fin) {
                EXPECT_EQ(code, QStringLiteral("C%1").arg(autre)) << n;
            }
        }
    };
    // The flag is set before any row exists, so adding rows afterwards must not cancel it.
    yav.MarquerCharge(true);
    // Guards the test's own premise: changing the generator so that it gives 131072 rows or fewer
    // stops the test here, instead of letting it pass on too little data.
    ASSERT_GT(lignes.size(), size_t(1 << 17));
    ajouter(0, lignes.size() / 2);
    verifier(lignes.size() / 2);
    // The second half arrives after searches have already run on the first, so the new rows have
    // to be combined with rows already searched. The split is by count and may fall inside a run.
    ajouter(lignes.size() / 2, lignes.size());
    verifier(lignes.size());
    EXPECT_EQ(yav.Nombre(), int(lignes.size()));
}
