// The backup frame: the base compacted then changed, or put back as it was.
#include "FixtureBase.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

using namespace test_etapes;

namespace {

// Both values go in through one arg call, so a "%1" or "%2" inside the path is not replaced in its
// turn.
QString message(const QString& base, const QString& cause) {
    return QStringLiteral(
               "TExecuterDB.SauvegarderExecuter: Erreur lors de l'exécution de la procédure de mise à jour "
               "sur le fichier \"%1\".\r\n%2")
        .arg(base, cause);
}

} // namespace

TEST_F(FixtureBase, SauvegarderExecuter) {
    const QString savscript = dossier.fichier(QStringLiteral("A0001/C_COMMUN.savscript"));
    struct Cas {
        const char* nom;
        bool ancienneCopie; // a ".savscript" left by an earlier run
        bool echec;
    };
    // The cases run in turn on one base, so each must leave the "ancien" row there for the next
    // one's DELETE.
    for (const Cas& c :
         {Cas{"succès", false, false}, Cas{"échec", false, true}, Cas{"échec, copie ancienne", true, true},
          Cas{"succès, copie ancienne", true, false}}) {
        SCOPED_TRACE(c.nom);
        // A failed case leaves its copy behind, and QFile::copy does not overwrite: without this
        // removal the third case could not make its older copy.
        QFile::remove(savscript);
        QByteArray ancienne;
        if (c.ancienneCopie) {
            ASSERT_TRUE(QFile::copy(base, savscript));
            ancienne = test::lireFichier(savscript);
            // Added after the copy is taken, so the older copy and the base differ and the
            // comparison after a failure tells which one came back.
            TJetStore(base).executer(QStringLiteral("INSERT INTO CONTROLESECU (SOMME) VALUES (\"après\")"));
        }
        const QByteArray avant = test::lireFichier(base);
        QString erreur;
        try {
            executer([&](TEtapeCorps& e) {
                e.SauvegarderExecuter([&] {
                    e.DB->Executer(QStringLiteral("DELETE * FROM CONTROLESECU WHERE SOMME = \"ancien\""));
                    // Thrown once the row is deleted, so the base has already changed and equal
                    // bytes afterwards prove a restore.
                    if (c.echec)
                        throw EGestion(QStringLiteral("procédure en échec"));
                });
                // The frame leaves the DAO database closed.
                EXPECT_TRUE(!e.DB || !e.DB->DAO().Ouverte());
            });
        } catch (const EExecuterDB& e) {
            // Stays empty when the step succeeds; an exception of another type is not caught here
            // and fails the test.
            erreur = e.Message();
        }
        if (!c.echec) {
            EXPECT_TRUE(erreur.isEmpty()) << erreur.toStdString();
            EXPECT_FALSE(QFileInfo::exists(savscript));
            EXPECT_FALSE(lignes(base, QStringLiteral("SELECT SOMME FROM CONTROLESECU"))
                             .contains(QStringLiteral("ancien")));
            // The successful step deleted this row; the next case needs it again.
            TJetStore(base).executer(QStringLiteral("INSERT INTO CONTROLESECU (SOMME) VALUES (\"ancien\")"));
        } else {
            EXPECT_EQ(erreur, message(base, QStringLiteral("procédure en échec")));
            EXPECT_TRUE(QFileInfo::exists(savscript));
            // Back to the state before the step, or to the older copy when one was left.
            EXPECT_EQ(test::lireFichier(base), c.ancienneCopie ? ancienne : avant);
        }
        // Deletes nothing after the failure with an older copy, since the restored base predates
        // that row.
        TJetStore(base).executer(QStringLiteral("DELETE * FROM CONTROLESECU WHERE SOMME = \"après\""));
    }
}

// A copy that cannot be made stops before anything runs.
TEST_F(FixtureBase, SauvegardeImpossible) {
    bool procedure = false;
    QString erreur;
    try {
        executer([&](TEtapeCorps& e) {
            // Only Param names the missing file; DB is still open on the fixture's base, so the
            // refusal comes from the path to copy.
            e.Param = dossier.fichier(QStringLiteral("A0001/ABSENTE.MDB"));
            e.SauvegarderExecuter([&] { procedure = true; });
        });
    } catch (const EExecuterDB& e) {
        erreur = e.Message();
    }
    EXPECT_FALSE(procedure);
    EXPECT_EQ(erreur, message(dossier.fichier(QStringLiteral("A0001/ABSENTE.MDB")),
                              QStringLiteral("Sauvegarde non effectuée.")));
}
