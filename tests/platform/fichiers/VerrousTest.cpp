/*
 * Tests of shared and exclusive file locks, and of the check that tells whether a file is in use.
 * Locks are tried between objects of one process, then between a parent and a forked child that
 * take turns through pipes.
 */
#include "platform/Verrous.h"
#include "tests/support/Dossiers.h"
#include <QtCore/QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(Verrous, VerrousDuMemeProcessus) {
    test::DossierTemporaire d;
    const QString f = d.ecrire(QStringLiteral("BASE.ldb"), "x");
    EXPECT_FALSE(FichierEnUtilisation(f));
    EXPECT_FALSE(FichierEnUtilisation(d.fichier(QStringLiteral("absent.ldb"))));

    // Objects of one process must exclude each other, which classic POSIX record locks, owned by
    // the process, would not do.
    VerrouFichier lecteur1, lecteur2, redacteur;
    ASSERT_TRUE(lecteur1.prendre(f, TTypeVerrou::Partage));
    ASSERT_TRUE(lecteur2.prendre(f, TTypeVerrou::Partage));
    EXPECT_TRUE(FichierEnUtilisation(f));
    EXPECT_FALSE(redacteur.prendre(f, TTypeVerrou::Exclusif));
    // Testing the file (open and close) must not drop the locks held.
    EXPECT_TRUE(FichierEnUtilisation(f));
    // One reader is left, which is enough to refuse the writer.
    lecteur1.liberer();
    EXPECT_FALSE(redacteur.prendre(f, TTypeVerrou::Exclusif));
    lecteur2.liberer();
    EXPECT_FALSE(FichierEnUtilisation(f));
    ASSERT_TRUE(redacteur.prendre(f, TTypeVerrou::Exclusif));
    EXPECT_TRUE(FichierEnUtilisation(f));
    EXPECT_FALSE(lecteur1.prendre(f, TTypeVerrou::Partage));
    // Moving hands the lock over without a gap; the emptied object can take another lock later.
    VerrouFichier deplace = std::move(redacteur);
    EXPECT_FALSE(redacteur.estPris());
    EXPECT_TRUE(FichierEnUtilisation(f));
    deplace.liberer();
    EXPECT_FALSE(FichierEnUtilisation(f));

    const QString marqueur = d.fichier(QStringLiteral("D_COMPTA.MAJ"));
    // A missing file is not created unless the last argument asks for it.
    EXPECT_FALSE(redacteur.prendre(marqueur, TTypeVerrou::Exclusif));
    EXPECT_TRUE(redacteur.prendre(marqueur, TTypeVerrou::Exclusif, false, true));
    EXPECT_TRUE(FichierEnUtilisation(marqueur));
}

TEST(Verrous, VerrouDUnAutreProcessus) {
    test::DossierTemporaire d;
    const QString f = d.ecrire(QStringLiteral("base.ldb"), "x");
    // One pipe for each direction: the child reports its lock, then holds it until the parent
    // writes back.
    int versPere[2], versFils[2];
    ASSERT_EQ(pipe(versPere), 0);
    ASSERT_EQ(pipe(versFils), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        VerrouFichier v;
        const char ok = v.prendre(f, TTypeVerrou::Partage) ? 'o' : 'n';
        char c;
        if (write(versPere[1], &ok, 1) != 1 || read(versFils[0], &c, 1) != 1)
            _exit(2);
        // No destructor runs, so the lock ends with the process.
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(versPere[0], &c, 1), 1);
    EXPECT_EQ(c, 'o');
    EXPECT_TRUE(FichierEnUtilisation(f));
    VerrouFichier v;
    EXPECT_FALSE(v.prendre(f, TTypeVerrou::Exclusif));
    EXPECT_TRUE(v.prendre(f, TTypeVerrou::Partage));
    v.liberer();
    ASSERT_EQ(write(versFils[1], "x", 1), 1);
    int statut = 0;
    // The child must be gone before the file is expected to be free.
    waitpid(pid, &statut, 0);
    EXPECT_FALSE(FichierEnUtilisation(f));
    // Waiting for the lock succeeds once the other process is gone.
    EXPECT_TRUE(v.prendre(f, TTypeVerrou::Exclusif, true));
    for (int fd : {versPere[0], versPere[1], versFils[0], versFils[1]})
        close(fd);
}

} // namespace

namespace {

TEST(Verrous, TubeNommeNeBloquePas) {
    test::DossierTemporaire d;
    const QString tube = d.fichier(QStringLiteral("tube"));
    // Opening a pipe to read normally waits for a writer, and none exists here: a faulty check
    // would hang.
    ASSERT_EQ(mkfifo(QFile::encodeName(tube).constData(), 0600), 0);
    EXPECT_FALSE(FichierEnUtilisation(tube));
}

} // namespace
