// Choice of the client variant, its registration, and the client ini.
#include "environment/yavclient/U_EnregistrementYavClient.h"
#include "environment/yavclient/U_FournisseurYavClientLocal.h"
#include "environment/yavclient/U_ServicesYavClient.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "tests/support/Dossiers.h"
#include "tests/support/VariableEnvironnement.h"

#include <QtCore/QtGlobal>
#include <gtest/gtest.h>

namespace {

// Checks which client variant is chosen for a program, what registering it installs, and how the
// client's ini file is found and read. Small files holding the text "dll" stand for the variants,
// so the choice rests on which paths exist and not on what they contain. The command line, the
// registered assemblies and the provider belong to the whole process, so TearDown resets all three
// to keep one test from changing the next. Files go into temporary folders, and the tests that
// depend on the user's folders redirect them there through environment variables.
class Enregistrement : public ::testing::Test {
protected:
    void TearDown() override {
        CollecterLigneDeCommande({});
        OublierAssembliesYavClient();
        DefinirFournisseurYavClient(nullptr);
    }
    // Installs the variants named by their letters under the base folder.
    void installer(const QString& lettres) {
        for (const QChar l : lettres)
            dossier.ecrire(chemin(l), "dll");
    }
    // C and P each have their own subfolder; another letter, D among them, gives the common file
    // directly under YavClientCOM.
    static QString chemin(QChar l) {
        if (l == u'C')
            return QStringLiteral("YavClientCOM/ComptabiliteVantor/ZuvYavClientCOM.dll");
        if (l == u'P')
            return QStringLiteral("YavClientCOM/SalaireVantor/ZuvYavClientCOM.dll");
        return QStringLiteral("YavClientCOM/ZuvYavClientCOM.dll");
    }
    test::DossierTemporaire dossier;
};

TEST_F(Enregistrement, ChoixDeLaVariante) {
    struct Cas {
        const char* nom;
        QString installees, force, exe;
        QChar attendue; // 0: none
    };
    // A forced letter wins if its variant is installed; otherwise the program's name decides. With
    // C, P and D installed, Dazadoroz.EXE takes C; without C it falls back to D but not to P. The
    // payroll program takes P, then D even when C is there. Another module takes P before D. The
    // name is matched without regard to case or to the .exe ending.
    const Cas cas[] = {
        {"P forcé, seule C installée, autre module", QStringLiteral("C"), QStringLiteral("P"),
         QStringLiteral("ombrisel"), u'C'},
        {"P forcé et installé", QStringLiteral("CP"), QStringLiteral("P"), QStringLiteral("dazadoroz"), u'P'},
        {"D forcé", QStringLiteral("CPD"), QStringLiteral("D"), QStringLiteral("ombrisel"), u'D'},
        {"comptabilité", QStringLiteral("CPD"), {}, QStringLiteral("Dazadoroz.EXE"), u'C'},
        {"comptabilité sans sa variante", QStringLiteral("PD"), {}, QStringLiteral("dazadoroz"), u'D'},
        {"comptabilité: jamais la paie", QStringLiteral("P"), {}, QStringLiteral("dazadoroz"), QChar()},
        {"paie", QStringLiteral("CP"), {}, QStringLiteral("joxpaie"), u'P'},
        {"paie sans sa variante", QStringLiteral("CD"), {}, QStringLiteral("joxpaie.exe"), u'D'},
        {"autre module", QStringLiteral("PD"), {}, QStringLiteral("ombrisel"), u'P'},
        {"rien d'installé", QString(), QStringLiteral("C"), QStringLiteral("ombrisel"), QChar()},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Each case needs its own folder: in a shared one, the variants of earlier cases would
        // still be installed and change the choice.
        test::DossierTemporaire d;
        for (const QChar l : c.installees)
            d.ecrire(chemin(l), "dll");
        // The empty list matters too: it clears the letter forced by the previous case.
        CollecterLigneDeCommande(c.force.isEmpty()
                                     ? QStringList()
                                     : QStringList{QStringLiteral("/FORCE_CHOIX_MODULE=") + c.force});
        const QString attendu = c.attendue.isNull() ? QString() : d.chemin() + u'/' + chemin(c.attendue);
        EXPECT_EQ(CheminAssemblyClientYav(d.chemin(), c.exe), attendu);
        // The same folder written with backslashes and a trailing one must give the same path,
        // with forward slashes and no doubled separator.
        EXPECT_EQ(CheminAssemblyClientYav(QString(d.chemin()).replace(u'/', u'\\') + u'\\', c.exe), attendu);
    }
}

TEST_F(Enregistrement, EnregistrementInstalleLeFournisseurLocal) {
    EnregistrerAssemblyClientYav(dossier.chemin()); // nothing installed: nothing happens
    EXPECT_TRUE(AssembliesYavClient().isEmpty());
    EXPECT_FALSE(FournisseurYavClientInstalle());

    installer(QStringLiteral("D"));
    // Registering twice must leave a single path in the list, as the comparison below requires.
    EnregistrerAssemblyClientYav(dossier.chemin());
    EnregistrerAssemblyClientYav(dossier.chemin());
    EXPECT_EQ(AssembliesYavClient(), QStringList{dossier.chemin() + QStringLiteral("/") + chemin(u'D')});
    auto* local = dynamic_cast<TFournisseurYavClientLocal*>(FournisseurYavClient().get());
    ASSERT_NE(local, nullptr);
    // The provider works on the user's configuration file, not on the assembly that was found.
    EXPECT_EQ(local->Fichier(), FichierYavClientLocal());
}

// Without a variant beside the program, the start-up installs the local provider once its file
// is in the user's configuration folder, and nothing before.
TEST_F(Enregistrement, DemarrageSansVarianteAvecLeFichierLocal) {
    // The configuration folder is redirected so that a real file of the user cannot make the first
    // start-up install the provider.
    test::VariableEnvironnement config("XDG_CONFIG_HOME", QFile::encodeName(dossier.chemin()));
    InitialiserClientYav();
    EXPECT_FALSE(FournisseurYavClientInstalle());

    // The path written is compared with the expected one, which also proves where the program
    // looks. An empty JSON object is enough for the installation.
    EXPECT_EQ(dossier.ecrire(QStringLiteral("ombrisel/yavclient.json"), "{}"), FichierYavClientLocal());
    InitialiserClientYav();
    auto* local = dynamic_cast<TFournisseurYavClientLocal*>(FournisseurYavClient().get());
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->Fichier(), FichierYavClientLocal());
}

TEST_F(Enregistrement, IniDuClient) {
    test::VariableEnvironnement donnees("XDG_DATA_HOME", QFile::encodeName(dossier.chemin()));
    EXPECT_TRUE(CheminIniClientVeskel().isEmpty());
    EXPECT_FALSE(ClientVeskelInstalle());

    struct Cas {
        QByteArray contenu;
        bool installe;
    };
    // A section header decides, under either of two names: spaces inside the brackets, lower case
    // and a missing line end are accepted, while a header behind a semicolon is a comment. The
    // REPEXE key under another section does not count.
    const Cas cas[] = {{"[Autre]\r\nREPEXE=x\r\n", false},
                       {"[Autre]\r\n[ dovivaduzir ]\r\nREPEXE=C:\\x\r\n", true},
                       {"; [DAZEVARE]\r\n", false},
                       {"[DAZEVARE]", true}};
    for (const Cas& c : cas) {
        // Each case overwrites the same ini, so the path found stays the same and only the content
        // changes the answer.
        const QString ini = dossier.ecrire(QStringLiteral("DareduDarera/nylveskel.ini"), c.contenu);
        EXPECT_EQ(CheminIniClientVeskel(), ini); // found without regard to case
        EXPECT_EQ(ClientVeskelInstalle(), c.installe) << c.contenu.constData();
    }
}

} // namespace
