/*
 * Tests of the path functions that give Windows naming habits to a disk that tells case apart:
 * wildcard masks, detection of a root, and the look-up of an entry whatever its case. The look-up
 * tests build small trees in a temporary folder, ask for entries under various spellings and
 * compare the full path returned. They need a file system where two names may differ by case
 * alone.
 */
#include "platform/Chemins.h"
#include "platform/EntreeTrouvee.h"
#include "tests/support/Dossiers.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace {

TEST(Chemins, Masques) {
    struct Cas {
        const char* nom;
        const char* masque;
        bool attendu;
    };
    // Case counts on neither side, accented letters included (Écu.txt matches é*). A star may take
    // nothing or several characters, a question mark takes exactly one, so ac fails a?c. As in
    // Windows, *.* also takes a name without a dot. For aXbXc and *b*c the stars take aX and X; in
    // aXbXd the final c finds no match.
    const Cas cas[] = {
        {"DB_COMPTA.STRUCT", "db_*.struct", true},
        {"db_compta.struct", "DB_*.STRUCT", true},
        {"a.tmp", "*.TMP", true},
        {"a.tmp.bak", "*.tmp", false},
        {"sansext", "*.*", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"Écu.txt", "é*", true},
        {"aXbXc", "*b*c", true},
        {"aXbXd", "*b*c", false},
        {"", "*", true},
        {"x", "", false},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(CorrespondMasque(QString::fromUtf8(c.nom), QString::fromUtf8(c.masque)), c.attendu)
            << c.nom << " / " << c.masque;
}

TEST(Chemins, RacinesSysteme) {
    // Blank text and a bare drive count as roots. Parent steps are taken into account: /tmp/.. is
    // a root, while /../tmp below is not.
    for (const char* racine :
         {"", "  ", "/", "\\", "//", "\\\\", "/..", "/../..", "C:", "c:\\", "C:/", "/./", "/tmp/.."})
        EXPECT_TRUE(EstRacineSysteme(QString::fromUtf8(racine))) << racine;
    test::DossierTemporaire d;
    const QString lien = d.fichier(QStringLiteral("lien"));
    // A link is judged by its target, not by its own place in the temporary folder.
    ASSERT_TRUE(QFile::link(QStringLiteral("/"), lien));
    EXPECT_TRUE(EstRacineSysteme(lien));
    for (const char* autre : {"/tmp", "C:\\Dossier", "\\\\serveur\\partage", "relatif", "/../tmp"})
        EXPECT_FALSE(EstRacineSysteme(QString::fromUtf8(autre))) << autre;
}

TEST(Chemins, FichiersSansRegardALaCasse) {
    test::DossierTemporaire d;
    d.ecrire(QStringLiteral("base/temp.mdb"), "x");
    d.ecrire(QStringLiteral("Dossier/d_compta.mdb"), "x");
    d.ecrire(QStringLiteral("Dossier/D_COMPTA.MDB"), "y");
    const QString r = d.chemin();
    EXPECT_EQ(TrouverFichierSansCasse(r, QStringLiteral("Base\\TEMP.MDB")),
              r + QStringLiteral("/base/temp.mdb"));
    // Two files differ by case alone here, and the exact spelling wins.
    EXPECT_EQ(TrouverFichierSansCasse(r + u'\\', QStringLiteral("dossier/D_COMPTA.MDB")),
              r + QStringLiteral("/Dossier/D_COMPTA.MDB"));
    // The part that exists takes the disk's spelling and the rest keeps the caller's: BASE/Nouveau
    // gives base/Nouveau.
    EXPECT_EQ(TrouverFichierSansCasse(r, QStringLiteral("BASE/Nouveau/C_COMMUN.MDB")),
              r + QStringLiteral("/base/Nouveau/C_COMMUN.MDB"));
    EXPECT_EQ(JoindreChemin(QStringLiteral("C:\\a\\"), QStringLiteral("\\b")), QStringLiteral("C:/a/b"));
    // The mask ignores case, but the folder's own path must be spelled as on disk.
    EXPECT_EQ(EntreesSelonMasque(r + QStringLiteral("/dossier"), QStringLiteral("*.mdb"), false),
              QStringList());
    EXPECT_EQ(EntreesSelonMasque(r + QStringLiteral("/Dossier"), QStringLiteral("D_*.MDB"), false),
              (QStringList{QStringLiteral("D_COMPTA.MDB"), QStringLiteral("d_compta.mdb")}));
    // A plain character sort would put Dossier before base, since capitals come first.
    EXPECT_EQ(EntreesSelonMasque(r, QStringLiteral("*"), true),
              (QStringList{QStringLiteral("base"), QStringLiteral("Dossier")}));
}

// The look-up that also tells what it found gives the same path as the plain one, and the kind of
// that path whether it was found as spelled, by another case, or not at all.
TEST(Chemins, EntreeTrouveeEtSonGenre) {
    test::DossierTemporaire d;
    d.ecrire(QStringLiteral("Compta/A0042/D_COMPTA.MDB"), "x");
    d.ecrire(QStringLiteral("Compta/A0042/d_immo.mdb"), "x");
    // A folder named like a database: the kind must come from the disk, not from the extension.
    QDir().mkpath(d.fichier(QStringLiteral("Compta/A0042/D_REVISION.MDB")));
    ASSERT_TRUE(QFile::link(d.fichier(QStringLiteral("Compta/A0042/D_COMPTA.MDB")),
                            d.fichier(QStringLiteral("Compta/A0042/LIEN.MDB"))));
    const QString r = d.chemin() + QStringLiteral("/Compta");
    struct Cas {
        const char* nom;
        const char* attendu; // under r
        TGenreEntree genre;
    };
    // A missing folder is not cancelled by the .. after it: A0043/.. is Absente while A0042/.. is
    // Dossier, and neither path is simplified.
    const Cas cas[] = {
        {"A0042", "/A0042", TGenreEntree::Dossier},
        {"a0042", "/A0042", TGenreEntree::Dossier},
        {"A0042/D_COMPTA.MDB", "/A0042/D_COMPTA.MDB", TGenreEntree::Fichier},
        {"a0042/d_compta.mdb", "/A0042/D_COMPTA.MDB", TGenreEntree::Fichier},
        {"A0042/D_IMMO.MDB", "/A0042/d_immo.mdb", TGenreEntree::Fichier},
        {"A0042/D_REVISION.MDB", "/A0042/D_REVISION.MDB", TGenreEntree::Dossier},
        {"A0042/LIEN.MDB", "/A0042/LIEN.MDB", TGenreEntree::Fichier},
        {"A0042/D_PAIE.MDB", "/A0042/D_PAIE.MDB", TGenreEntree::Absente},
        {"A0043/D_COMPTA.MDB", "/A0043/D_COMPTA.MDB", TGenreEntree::Absente},
        {"A0042/D_COMPTA.MDB/X", "/A0042/D_COMPTA.MDB/X", TGenreEntree::Absente},
        {"A0043/..", "/A0043/..", TGenreEntree::Absente},
        {"A0042/..", "/A0042/..", TGenreEntree::Dossier},
        {"", "", TGenreEntree::Dossier},
    };
    for (const Cas& c : cas) {
        const QString nom = QString::fromLatin1(c.nom);
        // No case expects Autre, so a look-up that leaves genre unset fails.
        TGenreEntree genre = TGenreEntree::Autre;
        const QString trouve = TrouverEntreeSansCasse(r, nom, genre);
        EXPECT_EQ(trouve, r + QString::fromLatin1(c.attendu)) << c.nom;
        EXPECT_EQ(trouve, TrouverFichierSansCasse(r, nom)) << c.nom;
        EXPECT_EQ(genre, c.genre) << c.nom;
    }
}

} // namespace
