/*
 * Runs the file, folder, text, variable and version helpers against real files on disk. Where
 * files are needed, a test builds a small tree in its own DossierTemporaire, calls the helpers,
 * then compares return values and, after deletions, the folder listing given by contenu(). Paths
 * are passed with either slash, with masks and with stray blanks, since the helpers accept these
 * forms. The working folder, the environment variable OMBRISEL_T and the application version
 * belong to the whole process, so the tests that change them move or clear them again before they
 * end.
 */
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/fichiers/U_ZuvChemin.h"
#include "foundation/fichiers/U_ZuvFichier.h"
#include "platform/Plateforme.h"
#include "platform/Verrous.h"
#include "tests/support/Dossiers.h"
#include "tests/support/ImpressionQString.h"
#include "tests/support/VariableEnvironnement.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace {

using test::DossierTemporaire;

// Returns bare names in QDir::Name order, hidden entries and sub-folders included, so a comparison
// shows a leftover file as well as one deleted by mistake.
QStringList contenu(const QString& dossier) {
    QStringList r =
        QDir(dossier).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    return r;
}

TEST(ZuvFichier, ExisteEtMasques) {
    DossierTemporaire d;
    const QString f = d.ecrire(QStringLiteral("D_COMPTA.MDB"), "x");
    QDir(d.chemin()).mkdir(QStringLiteral("Sous.dir"));
    const QString r = d.chemin();
    EXPECT_TRUE(ZuvFichier::Existe(f));
    // An exact name is compared with its case, so d_compta.mdb does not find D_COMPTA.MDB.
    EXPECT_FALSE(ZuvFichier::Existe(r + QStringLiteral("/d_compta.mdb")));
    EXPECT_FALSE(ZuvFichier::Existe(r)); // a folder is not a file
    EXPECT_FALSE(ZuvFichier::Existe(QString()));
    // A mask ignores case, unlike the exact name above, and may follow a backslash.
    EXPECT_TRUE(ZuvFichier::Existe(r + QStringLiteral("\\*.mdb")));
    EXPECT_TRUE(ZuvFichier::Existe(r + QStringLiteral("/*.DIR"))); // only a sub-folder matches
    EXPECT_FALSE(ZuvFichier::Existe(r + QStringLiteral("/*.ldb")));
    // The sub-folder is empty: its "." and ".." entries must not count as matches for "*".
    EXPECT_FALSE(ZuvFichier::Existe(r + QStringLiteral("/Sous.dir/*")));
}

TEST(ZuvFichier, Suppressions) {
    DossierTemporaire d;
    const QString r = d.chemin();
    for (const char* n : {"a.tmp", "B.TMP", ".cache.tmp", "c.bak", "d.ini", "e.INI", "garde.txt"})
        d.ecrire(QString::fromUtf8(n), "x");
    // The extension is given here without its dot. B.TMP goes in spite of its case, while
    // .cache.tmp stays because faHidden is not among the attributes passed.
    EXPECT_TRUE(ZuvFichier::SupprimerSelonExtension(r + u'/', faReadOnly | faArchive, QStringLiteral("tmp")));
    EXPECT_EQ(contenu(r),
              (QStringList{QStringLiteral(".cache.tmp"), QStringLiteral("c.bak"), QStringLiteral("d.ini"),
                           QStringLiteral("e.INI"), QStringLiteral("garde.txt")}));
    EXPECT_TRUE(ZuvFichier::SupprimerSelonExtension(r, QStringLiteral(".tmp"))); // hidden included
    // Finding nothing to delete still counts as success.
    EXPECT_TRUE(ZuvFichier::SupprimerSelonExtension(r, QStringLiteral(".absent")));
    // A lone dot names no extension: the call is refused, and the next listing shows that c.bak
    // and garde.txt were left alone.
    EXPECT_FALSE(ZuvFichier::SupprimerSelonExtension(r, QStringLiteral(".")));
    EXPECT_TRUE(ZuvFichier::SupprimerFichiers(r, QStringLiteral("\\*.ini")));
    EXPECT_EQ(contenu(r), (QStringList{QStringLiteral("c.bak"), QStringLiteral("garde.txt")}));
    // A folder whose name matches "bak" cannot be deleted as a file. The call then returns false,
    // yet garde.txt and c.bak are gone, so false does not mean that nothing was deleted.
    QDir(r).mkdir(QStringLiteral("dossier.bak"));
    EXPECT_FALSE(
        ZuvFichier::SupprimerSelonExtension(r, QStringList{QStringLiteral("txt"), QStringLiteral("bak")}));
    EXPECT_EQ(contenu(r), QStringList{QStringLiteral("dossier.bak")});
}

TEST(ZuvFichier, NomsEtUTF8) {
    EXPECT_EQ(ZuvFichier::SupprimerCaracteresInterdit(QStringLiteral("a\\b/c:d*e?f\"g<h>i|j")),
              QStringLiteral("a_b_c_d_e_f_g_h_i_j"));
    // Unlike the ZuvFichier method above, which puts an underscore for each forbidden character,
    // this free function drops them. It also drops the pair "\r\n" but keeps a lone "\r".
    EXPECT_EQ(SupprimerCaracteresInterdits(QStringLiteral("a\\b/c:d*e?f\"g<h>i|j\r\nk\rl")),
              QStringLiteral("abcdefghijk\rl"));
    struct Cas {
        const char* entree;
        const char* attendu;
    };
    // Just the last extension is cut, so f.tar.gz gives f.tar, and the dot of a folder such as a.b
    // is not mistaken for one.
    for (const Cas& c : {Cas{"C:\\a.b\\fic.txt", "C:\\a.b\\fic"}, Cas{"/a.b/fic", "/a.b/fic"},
                         Cas{"f.tar.gz", "f.tar"}, Cas{"sans", "sans"}})
        EXPECT_EQ(ZuvFichier::ExtraireNomSansExtension(QString::fromUtf8(c.entree)),
                  QString::fromUtf8(c.attendu));

    DossierTemporaire d;
    struct CasUtf8 {
        QByteArray octets;
        bool attendu;
    };
    // True needs evidence of UTF-8: plain ASCII and an empty file give false although both are
    // valid UTF-8. One stray byte against one valid pair still passes, two against one do not.
    // With 127 letters in front, the pair has its first byte at offset 127 and its second at 128,
    // on either side of a 128-byte block limit, and is not recognised.
    const CasUtf8 cas[] = {
        {"texte ASCII seul", false},
        {"\xC3\xA9t\xC3\xA9 sur UTF-8", true},
        {"\xE9t\xE9 en Windows-1252", false},
        {"a\xA9 puis \xC3\xA9", true}, // one invalid, one valid pair
        {"a\xA9 b\xA9 \xC3\xA9", false},
        {QByteArray(127, 'a') + "\xC3\xA9", false}, // the pair straddles two blocks
        {"", false},
    };
    for (const CasUtf8& c : cas)
        EXPECT_EQ(ZuvFichier::EstFichierUTF8(d.ecrire(QStringLiteral("f.txt"), c.octets)), c.attendu)
            << c.octets.constData();
    EXPECT_FALSE(ZuvFichier::EstFichierUTF8(d.fichier(QStringLiteral("absent"))));
}

TEST(UtilsDiversFichiers, RepertoireExisteEtParent) {
    DossierTemporaire d;
    // The relative cases below resolve against the working folder, so it has to be the one that
    // holds "rel".
    QDir::setCurrent(d.chemin());
    QDir().mkdir(QStringLiteral("rel"));
    struct Cas {
        QString chemin;
        // Expected results without the second argument, then with it set to true.
        bool relatifRefuse, relatifAccepte;
    };
    // By default a path starting with a dot or with a single backslash is refused even when the
    // folder exists, but a bare "rel" is accepted. Masks are refused in both modes: "/re?" would
    // otherwise match "rel".
    const Cas cas[] = {
        {d.chemin(), true, true},
        {d.chemin() + QStringLiteral("\\rel\\"), true, true},
        {QStringLiteral(".\\rel"), false, true},
        {QStringLiteral("./rel"), false, true},
        {QStringLiteral("rel"), true, true},
        {QStringLiteral("\\tmp"), false, true},
        {d.chemin() + QStringLiteral("/re?"), false, false},
        {d.chemin() + QStringLiteral("/*"), false, false},
        {d.chemin() + QStringLiteral("/absent"), false, false},
        {QString(), false, false},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(RepertoireExiste(c.chemin), c.relatifRefuse) << c.chemin.toStdString();
        EXPECT_EQ(RepertoireExiste(c.chemin, true), c.relatifAccepte) << c.chemin.toStdString();
    }
    // The working folder is shared by the process, so the test steps out of its temporary folder
    // before d goes out of scope.
    QDir::setCurrent(QDir::tempPath());
    // A trailing separator does not count as a level, and the result uses forward slashes. A name
    // without any folder has an empty parent.
    EXPECT_EQ(RepertoireParent(QStringLiteral("C:\\a\\b\\")), QStringLiteral("C:/a"));
    EXPECT_EQ(RepertoireParent(QStringLiteral("/a/b")), QStringLiteral("/a"));
    EXPECT_EQ(RepertoireParent(QStringLiteral("sans")), QString());
}

TEST(UtilsDiversFichiers, SupprimerRepertoire) {
    // Empty and blank text, bare separators, drives, and paths that climb back to the root through
    // ".." must all throw. The calls act on the real file system, so the refusal has to come
    // before any deletion.
    for (const char* racine : {"", " ", "\\", "/", "C:", "C:\\", "c:/", "//", "/..", "/tmp/../"}) {
        try {
            SupprimerRepertoire(QString::fromUtf8(racine), true);
            ADD_FAILURE() << "accepted: " << racine;
        } catch (const ESupprimerRepertoire& e) {
            // The message quotes the path exactly as it was passed, before any clean-up of slashes
            // or blanks.
            EXPECT_EQ(e.Message(), QStringLiteral("Chemin de suppression du répertoire \"%1\" incorrect ! ")
                                       .arg(QString::fromUtf8(racine)));
        }
    }
    DossierTemporaire d;
    const QString r = d.fichier(QStringLiteral("cible"));
    QDir().mkpath(r + QStringLiteral("/sous"));
    for (const char* n : {"cible/a.txt", "cible/b", "cible/.cache", "cible/lecture", "cible/sous/x"})
        d.ecrire(QString::fromUtf8(n), "x");
    // On POSIX systems the folder's permissions decide whether a file may be deleted, not the
    // file's own mode. Keeping "lecture" is therefore a choice of the function, not a refusal by
    // the system.
    chmod(QFile::encodeName(r + QStringLiteral("/lecture")).constData(), 0444);
    // Deletion does not go down into sub-folders: a.txt and b go, while the hidden file, the
    // read-only file and "sous" remain.
    SupprimerRepertoire(r + u'\\', true); // not empty: the folder stays
    EXPECT_EQ(contenu(r),
              (QStringList{QStringLiteral(".cache"), QStringLiteral("lecture"), QStringLiteral("sous")}));
    const QString vide = d.fichier(QStringLiteral("vide"));
    QDir().mkpath(vide);
    d.ecrire(QStringLiteral("vide/f"), "x");
    // Once f is deleted the folder is empty, so this time it is removed too.
    SupprimerRepertoire(vide, true);
    EXPECT_FALSE(QFileInfo::exists(vide));
}

TEST(UtilsDiversFichiers, TexteTailleEtListes) {
    DossierTemporaire d;
    // The three files cover the three line endings, CRLF, LF and CR, together with ASCII,
    // Windows-1252 and UTF-8 with a byte order mark.
    const QString crlf = d.ecrire(QStringLiteral("crlf.txt"), "un\r\ndeux\r\n\r\nquatre\r\n");
    const QString ansi = d.ecrire(QStringLiteral("ansi.txt"), "\xE9t\xE9\nfin");
    const QString bom = d.ecrire(QStringLiteral("bom.txt"), "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\rfin");
    // The empty third line counts, but the final line break does not open a fifth.
    EXPECT_EQ(NbLignesFichier(crlf), 4);
    // Lines are joined again with CRLF whatever the file used, and the last line break is lost.
    EXPECT_EQ(LireFichierTexte(crlf), QStringLiteral("un\r\ndeux\r\n\r\nquatre"));
    EXPECT_EQ(LireFichierTexte(ansi), QStringLiteral("été\r\nfin"));
    EXPECT_EQ(LireFichierTexte(bom), QStringLiteral("été\r\nfin"));
    EXPECT_EQ(NbLignesFichier(d.fichier(QStringLiteral("absent"))), 0);
    EXPECT_EQ(LireFichierTexte(d.fichier(QStringLiteral("absent"))), QString());
    // Bytes, line breaks included: 4 + 6 + 2 + 8 = 20.
    EXPECT_EQ(TailleFichier(crlf), 20);
    // A missing file throws here, whereas the line count gives 0 and the text is empty.
    EXPECT_THROW(TailleFichier(d.fichier(QStringLiteral("absent"))), EInOutError);

    d.ecrire(QStringLiteral("DB_COMPTA.STRUCT"), "x");
    d.ecrire(QStringLiteral(".db_cache.struct"), "x");
    QDir(d.chemin()).mkdir(QStringLiteral("db_dossier.struct"));
    // The entry already present shows that ListerFichiers appends and does not clear the caller's
    // list.
    QStringList liste{QStringLiteral("déjà")};
    ListerFichiers(d.chemin() + u'\\', QStringLiteral("*.STRUCT"), liste);
    EXPECT_EQ(liste, (QStringList{QStringLiteral("déjà"), d.chemin() + QStringLiteral("/.db_cache.struct"),
                                  d.chemin() + QStringLiteral("/DB_COMPTA.STRUCT")}));
    // Three text files and two .struct files, the hidden one included; the folder
    // db_dossier.struct is not counted.
    EXPECT_EQ(NbFichiers(d.chemin(), QStringLiteral("*.*")), 5);
    // Only DB_COMPTA.STRUCT fits: .db_cache.struct starts with a dot and db_dossier.struct is a
    // folder.
    EXPECT_EQ(NbFichiers(d.chemin(), QStringLiteral("db_*")), 1);
}

TEST(UtilsDiversFichiers, EstFichierAccessible) {
    DossierTemporaire d;
    const QString f = d.ecrire(QStringLiteral("D_COMPTA.MDB"), "x");
    EXPECT_TRUE(EstFichierAccessible(f, true));
    EXPECT_TRUE(EstFichierAccessible(QStringLiteral("  ") + f + QStringLiteral("  "), false));
    {
        // Even a shared lock makes the file inaccessible, for reading as well as writing. The
        // block ends the lock's life before the permission checks that follow.
        VerrouFichier tenu; // the base is open elsewhere
        ASSERT_TRUE(tenu.prendre(f, TTypeVerrou::Partage));
        EXPECT_FALSE(EstFichierAccessible(f, false));
        EXPECT_FALSE(EstFichierAccessible(f, true));
    }
    chmod(QFile::encodeName(f).constData(), 0444);
    EXPECT_TRUE(EstFichierAccessible(f, false));
    // Root bypasses the permission bits, so a write refusal can be expected only from another
    // user.
    if (geteuid() != 0) {
        EXPECT_FALSE(EstFichierAccessible(f, true));
    }
    // A file that does not exist yet is accessible if its folder is, and the check must leave
    // nothing behind.
    EXPECT_TRUE(EstFichierAccessible(d.chemin() + QStringLiteral("/nouveau.txt"), true));
    EXPECT_EQ(contenu(d.chemin()), QStringList{QStringLiteral("D_COMPTA.MDB")}); // no test file left
    EXPECT_FALSE(EstFichierAccessible(d.chemin() + QStringLiteral("/absent/x.txt"), true));
    // A path that names no full folder is refused, whatever the working folder holds.
    EXPECT_FALSE(EstFichierAccessible(QStringLiteral("x.txt"), true));
    EXPECT_FALSE(EstFichierAccessible(QStringLiteral(".\\x.txt"), true));
}

TEST(UtilsDiversFichiers, VariablesEtDossiers) {
    std::optional<test::VariableEnvironnement> variable;
    variable.emplace("OMBRISEL_T", "/srv/x");
    struct Cas {
        const char* texte;
        const char* attendu;
    };
    // Names match without regard to case and outer blanks are trimmed. An unknown variable stays
    // as written, and so does a percent sign that opens no known name: in "100% de %OMBRISEL_T%"
    // the text " de " is no variable, so the second sign is still free to open OMBRISEL_T.
    const Cas cas[] = {
        {"  %ombrisel_t%\\Base  ", "/srv/x\\Base"},
        {"%OMBRISEL_ABSENT%\\a", "%OMBRISEL_ABSENT%\\a"},
        {"100% de %OMBRISEL_T%", "100% de /srv/x"},
        {"%%OMBRISEL_T%", "%/srv/x"},
        {"fin %", "fin %"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(DevelopperVariables(QString::fromUtf8(c.texte)), QString::fromUtf8(c.attendu)) << c.texte;
    variable.reset();
    // With a value of 1030 characters the text comes back untouched, even its outer blanks, which
    // the cases above lose.
    variable.emplace("OMBRISEL_T", QByteArray(1030, 'x'));
    EXPECT_EQ(DevelopperVariables(QStringLiteral(" %OMBRISEL_T% ")), QStringLiteral(" %OMBRISEL_T% "));
    variable.reset();
    if (qEnvironmentVariableIsEmpty("APPDATA")) {
        EXPECT_FALSE(RepertoireAppData().isEmpty());
    }
    EXPECT_EQ(ZuvChemin::GetCheminTemp(), RepertoireTemporairePrive());
}

TEST(UtilsDiversFichiers, Versions) {
    DossierTemporaire d;
    const QString f = d.ecrire(QStringLiteral("outil.exe"), "x");
    // Starting from 9 proves that the zeros below were written by the call.
    int ma = 9, mi = 9, ed = 9, co = 9;
    QDateTime date;
    LireVersionFichier(ma, mi, ed, co, date, f);
    EXPECT_EQ(std::tuple(ma, mi, ed, co), std::tuple(0, 0, 0, 0));
    // A file without version information still gets its date filled in.
    EXPECT_EQ(date, QFileInfo(f).lastModified());
    QCoreApplication::setApplicationVersion(QStringLiteral("2.3.4.5-beta"));
    // An empty file name stands for the running application, and the suffix "-beta" does not
    // disturb the fourth number.
    VersionFichier(QString(), ma, mi, ed, co);
    EXPECT_EQ(std::tuple(ma, mi, ed, co), std::tuple(2, 3, 4, 5));
    EXPECT_TRUE(EstVersionPreliminaire());
    QCoreApplication::setApplicationVersion(QStringLiteral("2.3"));
    // The application's own path gives the same source as an empty name; parts absent from "2.3"
    // become 0.
    VersionFichier(QCoreApplication::applicationFilePath(), ma, mi, ed, co);
    EXPECT_EQ(std::tuple(ma, mi, ed, co), std::tuple(2, 3, 0, 0));
    EXPECT_FALSE(EstVersionPreliminaire());
    QCoreApplication::setApplicationVersion(QString());
}

TEST(ZuvChemin, AdresseVersHote) {
    // Every occurrence is replaced, the one inside the file name too.
    EXPECT_EQ(ZuvChemin::ConvertirCheminIPVersHote(QStringLiteral("\\\\127.0.0.1\\Partage\\127.0.0.1.txt")),
              QStringLiteral("\\\\localhost\\Partage\\localhost.txt"));
    EXPECT_EQ(ZuvChemin::ConvertirCheminIPVersHote(QStringLiteral("\\\\serveur\\1.2.3\\x")),
              QStringLiteral("\\\\serveur\\1.2.3\\x"));
    // 300 is above 255, so this is not an IPv4 address and the path stays as it is.
    EXPECT_EQ(ZuvChemin::ConvertirCheminIPVersHote(QStringLiteral("\\\\300.1.1.1\\x")),
              QStringLiteral("\\\\300.1.1.1\\x"));
}

} // namespace
