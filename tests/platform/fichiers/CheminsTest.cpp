#include "platform/Chemins.h"
#include "tests/support/Dossiers.h"
#include <QtCore/QDir>
#include <gtest/gtest.h>

namespace {

TEST(Chemins, Masques) {
    struct Cas {
        const char* nom;
        const char* masque;
        bool attendu;
    };
    const Cas cas[] = {
        {"DB_COMPTA.STRUCT", "db_*.struct", true}, {"db_compta.struct", "DB_*.STRUCT", true},
        {"a.tmp", "*.TMP", true},                  {"a.tmp.bak", "*.tmp", false},
        {"sansext", "*.*", true},                  {"abc", "a?c", true},
        {"ac", "a?c", false},                      {"Écu.txt", "é*", true},
        {"aXbXc", "*b*c", true},                   {"aXbXd", "*b*c", false},
        {"", "*", true},                           {"x", "", false},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(CorrespondMasque(QString::fromUtf8(c.nom), QString::fromUtf8(c.masque)), c.attendu)
            << c.nom << " / " << c.masque;
}

TEST(Chemins, RacinesSysteme) {
    for (const char* racine : {"", "  ", "/", "\\", "//", "\\\\", "/..", "/../..", "C:", "c:\\", "C:/", "/./", "/tmp/.."})
        EXPECT_TRUE(EstRacineSysteme(QString::fromUtf8(racine))) << racine;
    test::DossierTemporaire d;
    const QString lien = d.fichier(QStringLiteral("lien"));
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
    EXPECT_EQ(TrouverFichierSansCasse(r, QStringLiteral("Base\\TEMP.MDB")), r + QStringLiteral("/base/temp.mdb"));
    EXPECT_EQ(TrouverFichierSansCasse(r + u'\\', QStringLiteral("dossier/D_COMPTA.MDB")),
              r + QStringLiteral("/Dossier/D_COMPTA.MDB"));
    EXPECT_EQ(TrouverFichierSansCasse(r, QStringLiteral("BASE/Nouveau/C_COMMUN.MDB")),
              r + QStringLiteral("/base/Nouveau/C_COMMUN.MDB"));
    EXPECT_EQ(JoindreChemin(QStringLiteral("C:\\a\\"), QStringLiteral("\\b")), QStringLiteral("C:/a/b"));
    EXPECT_EQ(EntreesSelonMasque(r + QStringLiteral("/dossier"), QStringLiteral("*.mdb"), false), QStringList());
    EXPECT_EQ(EntreesSelonMasque(r + QStringLiteral("/Dossier"), QStringLiteral("D_*.MDB"), false),
              (QStringList{QStringLiteral("D_COMPTA.MDB"), QStringLiteral("d_compta.mdb")}));
    EXPECT_EQ(EntreesSelonMasque(r, QStringLiteral("*"), true),
              (QStringList{QStringLiteral("base"), QStringLiteral("Dossier")}));
}

} // namespace
