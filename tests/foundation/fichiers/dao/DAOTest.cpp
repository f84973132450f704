/*
 * Sets a field's default value by path and checks it from two sides: the store inserts a row
 * without that field, and the DAO engine lists the tables.
 */
#include "foundation/fichiers/U_UtilsDiversDAO.h"
#include "platform/jet/JetStore.h"
#include "tests/support/Dossiers.h"
#include <gtest/gtest.h>

TEST(MoteurDAO, ProprietesDeChamp) {
    test::DossierTemporaire d;
    const QString base = d.fichier(QStringLiteral("B.MDB"));
    {
        // This store ends with the block, before the same file is changed by its path.
        TJetStore s = TJetStore::creer(base);
        s.executer(QStringLiteral("CREATE TABLE T (A TEXT(10), B LONG)"));
    }
    ModifierProprietesChampJet(base, QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("\"x\""), false,
                               true);
    TJetStore s(base);
    s.executer(QStringLiteral("INSERT INTO T (B) VALUES (1)"));
    // The insert names only B, so "x" comes from the default expression, whose quotes are not
    // stored.
    EXPECT_EQ(s.requete(QStringLiteral("SELECT A FROM T")).lignes.value(0).value(0).toString(),
              QStringLiteral("x"));
    std::unique_ptr<TMoteurDAO> moteur;
    CreerMoteurDAO(moteur);
    ASSERT_TRUE(moteur);
    EXPECT_EQ(moteur->OpenDataBase(base)->tables(), QStringList{QStringLiteral("T")});
    LibererMoteurDAO(moteur);
    EXPECT_FALSE(moteur);
    EXPECT_ANY_THROW(
        ModifierProprietesChampJet(base, QStringLiteral("T"), QStringLiteral("ABSENT"), {}, false, true));
}
