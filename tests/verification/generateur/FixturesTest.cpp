// The tests take the firm's tables from the generator: no test source creates a table of the
// firm's description, nor adds a column to one, on its own. A test that needs an unusual shape
// (an old layout an upgrade step converts, a table of another shape left on a server) says why on
// the line or the line above with the mark "hors-description"; a file whose statements are only
// texts a builder is expected to give, never run, says so once with "hors-description-fichier".
// Former layouts shared by several tests live in tests/support/AnciennesStructures.h, their place.
#include "generateur/StructuresCabinet.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <gtest/gtest.h>

namespace {

const QString kMarque = QStringLiteral("hors-description");

// The described tables of every family, in capitals.
QSet<QString> TablesDecrites() {
    QSet<QString> r;
    for (const generateur::TFamilleBase& f : generateur::FamillesBases())
        for (const generateur::TTableStructure& t : f.tables)
            r.insert(QString::fromLatin1(t.nom).toUpper());
    return r;
}

// "<fichier>:<line>: <statement>" for each line of `texte` that creates a described table or adds
// a column to one (indexes and keys aside), unless the line or the one above carries the mark, or
// the file carries the file's mark.
QStringList TablesFaitesSurPlace(const QString& fichier, const QString& texte,
                                 const QSet<QString>& decrites) {
    static const QRegularExpression instruction(
        QStringLiteral(
            "\\b(CREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?|ALTER\\s+TABLE\\s+)[`\\[\"]?(?:[%\\w]+\\.)?"
            "[`\\[\"]?(\\w+)[`\\]\"]?(\\s+ADD\\b(?!\\s+(?:INDEX|KEY|UNIQUE|PRIMARY|CONSTRAINT|FOREIGN)\\b))"
            "?"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList r;
    if (texte.contains(kMarque + QStringLiteral("-fichier")))
        return r;
    const QStringList lignes = texte.split(u'\n');
    for (qsizetype i = 0; i < lignes.size(); ++i) {
        if (lignes[i].contains(kMarque) || (i > 0 && lignes[i - 1].contains(kMarque)))
            continue;
        for (auto it = instruction.globalMatch(lignes[i]); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const bool creation = m.captured(1).startsWith(QStringLiteral("CREATE"), Qt::CaseInsensitive);
            if ((creation || m.hasCaptured(3)) && decrites.contains(m.captured(2).toUpper()))
                r << QStringLiteral("%1:%2: %3").arg(fichier).arg(i + 1).arg(m.captured(0).simplified());
        }
    }
    return r;
}

TEST(Fixtures, LectureDesInstructions) {
    const QSet<QString> decrites = {QStringLiteral("COMPTE"), QStringLiteral("ECRITURE")};
    const struct {
        const char* texte;
        int signalees;
    } cas[] = {
        {"s.executer(\"CREATE TABLE COMPTE (CPT_CODE TEXT(10))\");", 1},
        {"\"create table if not exists `ecriture` (A INT)\"", 1},
        {"\"CREATE TABLE %1.[Compte] (X INT)\"", 1},
        {"\"ALTER TABLE ECRITURE ADD COLUMN ECR_X TEXT(1)\"", 1},
        {"\"ALTER TABLE d_0001.compte ADD CPT_X INT\"", 1},
        {"\"CREATE TABLE T_COMPTE (X INT)\", \"CREATE TABLE COMPTEUR (X INT)\"", 0},
        {"\"ALTER TABLE COMPTE ALTER COLUMN CPT_LIB TEXT(5)\", \"ALTER TABLE COMPTE DROP COLUMN CPT_X\"", 0},
        {"\"ALTER TABLE ECRITURE ADD INDEX (ECR_CODE)\", \"DROP TABLE COMPTE\"", 0},
        {"\"CREATE TABLE COMPTE (A INT)\" // hors-description: an old layout", 0},
        {"// hors-description: an old layout\n\"CREATE TABLE COMPTE (A INT)\"", 0},
        {"// hors-description: an old layout\n\n\"CREATE TABLE COMPTE (A INT)\"", 1},
        {"\"CREATE TABLE COMPTE (A INT)\", \"ALTER TABLE ECRITURE ADD X INT\"", 2},
        {"// hors-description-fichier: expected texts\n\n\"CREATE TABLE COMPTE (A INT)\"", 0},
    };
    for (const auto& c : cas)
        EXPECT_EQ(TablesFaitesSurPlace(QStringLiteral("t.cpp"), QString::fromUtf8(c.texte), decrites).size(),
                  c.signalees)
            << c.texte;
    EXPECT_EQ(TablesFaitesSurPlace(QStringLiteral("t.cpp"), QStringLiteral("\n  CREATE TABLE COMPTE (A INT)"),
                                   decrites),
              QStringList(QStringLiteral("t.cpp:2: CREATE TABLE COMPTE")));
}

TEST(Fixtures, AucunTestNeFaitUneTableDecrite) {
    const QString racine = qEnvironmentVariable("OMBRISEL_TEST_DATA");
    ASSERT_FALSE(racine.isEmpty()) << "OMBRISEL_TEST_DATA";
    const QSet<QString> decrites = TablesDecrites();
    ASSERT_TRUE(decrites.contains(QStringLiteral("COMPTE")));
    // The former layouts' own place and this file's cases.
    const QStringList exclus = {QStringLiteral("support/AnciennesStructures.h"),
                                QStringLiteral("verification/generateur/FixturesTest.cpp")};
    QStringList trouvees;
    int fichiers = 0;
    QDirIterator it(racine, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString chemin = it.next();
        const QString relatif = QDir(racine).relativeFilePath(chemin);
        if (exclus.contains(relatif))
            continue;
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << chemin.toStdString();
        ++fichiers;
        trouvees << TablesFaitesSurPlace(relatif, QString::fromUtf8(f.readAll()), decrites);
    }
    ASSERT_GT(fichiers, 100) << "sources introuvables sous " << racine.toStdString();
    trouvees.sort();
    EXPECT_TRUE(trouvees.isEmpty())
        << "tables de la description faites par un test (les prendre du générateur, ou dire "
           "pourquoi avec « hors-description ») :\n"
        << trouvees.join(u'\n').toStdString();
}

} // namespace
