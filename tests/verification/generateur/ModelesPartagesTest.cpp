// The empty model bases shared by the processes of one test run (OMBRISEL_MODELES_BASES): the
// first generating process publishes them whole, the next one copies its firm from them.
#include "generateur/GenerateurCabinet.h"
#include "platform/jet/JetStore.h"
#include "tests/support/Dossiers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

// This test program started again to generate a small firm in `racine`, sharing `modeles`.
int genererDansUnEnfant(const QString& modeles, const QString& racine) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OMBRISEL_MODELES_BASES"), modeles);
    env.insert(QStringLiteral("OMBRISEL_TEST_CABINET_ENFANT"), racine);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=ModelesPartages.Enfant")});
    if (!p.waitForFinished(300000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

// The child side: nothing to do when not started by the test below.
TEST(ModelesPartages, Enfant) {
    const QString racine = qEnvironmentVariable("OMBRISEL_TEST_CABINET_ENFANT");
    if (racine.isEmpty())
        GTEST_SKIP() << "started by ModelesPartages.PubliesUneFoisPuisCopies";
    generateur::TOptionsCabinet o;
    o.racine = racine;
    o.nbDossiers = 1;
    o.donneesDeTravail = false;
    generateur::GenererCabinet(o);
}

TEST(ModelesPartages, PubliesUneFoisPuisCopies) {
    test::DossierTemporaire d;
    const QString modeles = d.fichier(QStringLiteral("modeles"));
    ASSERT_EQ(genererDansUnEnfant(modeles, d.fichier(QStringLiteral("premier"))), 0);
    const QStringList publies = QDir(modeles).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(publies.size(), 1) << publies.join(u' ').toStdString(); // nothing left half made
    const QString publie = modeles + u'/' + publies.first();
    EXPECT_TRUE(QFileInfo::exists(publie + QStringLiteral("/D_COMPTA.MDB")));
    const QDateTime faitLe = QFileInfo(publie + QStringLiteral("/D_COMPTA.MDB")).lastModified();

    ASSERT_EQ(genererDansUnEnfant(modeles, d.fichier(QStringLiteral("second"))), 0);
    EXPECT_EQ(QDir(modeles).entryList(QDir::Dirs | QDir::NoDotAndDotDot), publies);
    EXPECT_EQ(QFileInfo(publie + QStringLiteral("/D_COMPTA.MDB")).lastModified(), faitLe);
    // The second firm's dossier base is made from them like the first's.
    const auto tables = [&](const char* racine) {
        return TJetStore(
                   d.fichier(QString::fromLatin1(racine) + QStringLiteral("/Compta/10001/D_COMPTA.MDB")))
            .tables();
    };
    EXPECT_FALSE(tables("premier").isEmpty());
    EXPECT_EQ(tables("second"), tables("premier"));
}
