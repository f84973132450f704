// The step catalogue, its registration, and scripts run by the real upgrade engine with it.
#include "data/U_ZuvDataBase.h"
#include "environment/miseajour/U_ExecuterDB.h"
#include "environment/miseajour/U_MAJBase.h"
#include "foundation/noyau/U_Executer.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "platform/CodePages.h"
#include "platform/jet/JetDAO.h"
#include "platform/jet/JetStore.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/Dossiers.h"
#include "tests/support/EtapeNonConstruite.h"
#include "upgrade/U_CatalogueEtapes.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <gtest/gtest.h>

namespace {

// Steps of the tests, beside the catalogue: a widening that fails inside the backup frame, and
// the security-columns failure.
class TEtapeCadreEnEchec : public TExecuterDB {
public:
    void Executer() override {
        SauvegarderExecuter([this] {
            DB->Executer(QStringLiteral("DELETE * FROM T_ESSAI"));
            AjouterChamp(QStringLiteral("T_ESSAI"), QStringLiteral("NOUVEAU"), 5, PasDeValeurParDefaut, true,
                         false);
            throw EGestion(QStringLiteral("colonne refusée"));
        });
    }
};
class TEtapeSecuEnEchec : public TExecuterDB {
public:
    void Executer() override { throw EErreurMajSecuCol10(QStringLiteral("codes de sécurité trop longs")); }
};

void enregistrer() {
    static const bool fait = [] {
        EnregistrerMoteurJet();
        EnregistrerEtapesMiseAJour();
        EnregistrerClasseExecuter<TEtapeCadreEnEchec>(QStringLiteral("TEtapeCadreEnEchec"));
        EnregistrerClasseExecuter<TEtapeSecuEnEchec>(QStringLiteral("TEtapeSecuEnEchec"));
        return true;
    }();
    (void)fait;
}

} // namespace

// The catalogue as data: its names once each (without regard to case), the three bases.
TEST(Catalogue, NomsEtBases) {
    QSet<QString> noms;
    int db = 0, tuiles = 0;
    for (const TEtapeCatalogue& e : CatalogueEtapes()) {
        noms.insert(QString::fromLatin1(e.Nom).toUpper());
        db += e.Base == TBaseEtape::ExecuterDB;
        tuiles += e.Base == TBaseEtape::AjouterTuileParDefaut;
    }
    EXPECT_EQ(CatalogueEtapes().size(), 155u);
    EXPECT_EQ(noms.size(), 155);
    EXPECT_EQ(db, 49);
    EXPECT_EQ(tuiles, 2);
    EXPECT_STREQ(CatalogueEtapes().front().Nom, "TCompacterDatabase");
    EXPECT_STREQ(CatalogueEtapes().back().Nom, "TMajVareskRemInfSmic");
}

// The registration follows the catalogue's order, and each registered class derives from the
// base the catalogue gives it; a second call changes nothing.
TEST(Catalogue, Enregistrement) {
    enregistrer();
    EnregistrerEtapesMiseAJour();
    QStringList attendus;
    for (const TEtapeCatalogue& e : CatalogueEtapes()) {
        const QString nom = QString::fromLatin1(e.Nom);
        if (!ClassesExecuter().Existe(nom))
            continue;
        attendus << nom;
        const std::unique_ptr<TExecuter> etape = CreerExecuter(nom.toLower());
        ASSERT_TRUE(etape) << e.Nom;
        EXPECT_EQ(dynamic_cast<TExecuterDB*>(etape.get()) != nullptr, e.Base == TBaseEtape::ExecuterDB)
            << e.Nom;
    }
    EXPECT_EQ(attendus, EtapesConstruites());
    EXPECT_TRUE(EtapesConstruites().contains(QStringLiteral("TTransfertRubrique")));
    QStringList registres = ClassesExecuter().Noms();
    registres.removeIf([&](const QString& n) { return !attendus.contains(n); });
    EXPECT_EQ(registres, attendus);
}

namespace {

// A dossier folder with its D_COMPTA.MDB at version 310 (an empty base of the firm's description)
// and the Base folder of the scripts.
class ScriptAvecCatalogue : public ::testing::Test {
protected:
    void SetUp() override {
        enregistrer();
        repBase = dossier.fichier(QStringLiteral("Base"));
        QDir().mkpath(repBase);
        ModifierParametre(QStringLiteral("/REPBASE="), repBase, QStringLiteral("="));
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("catalogue.rpt"), true));
        repDossier = dossier.fichier(QStringLiteral("A0001"));
        QDir().mkpath(repDossier);
        base = repDossier + QStringLiteral("/D_COMPTA.MDB");
        TJetStore s = test::creerBaseFamille(QStringLiteral("D_COMPTA"), base);
        s.executer(QStringLiteral("UPDATE VERSION SET VER_NUM = 310"));
        // The scripts' own table, which the steps of these tests write.
        s.executer(QStringLiteral("CREATE TABLE T_ESSAI (TXT TEXT(50))"));
        s.executer(QStringLiteral("INSERT INTO T_ESSAI (TXT) VALUES (\"avant\")"));
        QFile d(repBase + QStringLiteral("/donnees.ver"));
        ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    }
    void TearDown() override { FermerFichierErreurs(); }

    TResultatMiseAJour executer(const QString& script) {
        QFile f(repBase + QStringLiteral("/DB_D_COMPTA.ver"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(UnicodeVersAnsi(QString(script).replace(u'\n', QStringLiteral("\r\n"))));
        f.close();
        TMiseAJourBase maj;
        maj.Emplacement = EmplacementBase(repDossier + QStringLiteral("/D_COMPTA.MDB"));
        maj.Donnees = repBase + QStringLiteral("/donnees.ver");
        maj.CurrVer = 310;
        return maj.Executer();
    }
    QString journal() const { return AnsiVersUnicode(test::lireFichier(NomFichierErreurs())); }
    QStringList valeurs(const QString& sql) const {
        TJetStore s(base);
        QStringList r;
        for (const QVariantList& l : s.requete(sql).lignes)
            r << l.first().toString();
        return r;
    }

    test::DossierTemporaire dossier;
    QString repBase, repDossier, base;
};

} // namespace

// A catalogue step reaches its class; a name not built yet is logged and passed; a step failing
// inside its backup frame is logged with the base put back, and the version is written.
TEST_F(ScriptAvecCatalogue, EtapesTrouveesEtEchecJournalise) {
    TInterceptionMessages messages;
    // Once every listed step is built, a name the catalogue does not know stands for one.
    QString inconnue = etapeNonConstruite();
    if (inconnue.isEmpty())
        inconnue = QStringLiteral("TMajEtapeAbsente");
    EXPECT_EQ(
        executer(QStringLiteral("D_COMPTA=311\n#311\nEXE=TTransfertRubrique\nEXE = %1\n"
                                "EXE=TEtapeCadreEnEchec\nSQL=INSERT INTO T_ESSAI (TXT) VALUES (\"après\")\n")
                     .arg(inconnue)),
        TResultatMiseAJour::Effectuee);
    EXPECT_TRUE(messages.Textes().isEmpty());
    const QString j = journal();
    EXPECT_FALSE(j.contains(QStringLiteral("\"TTransfertRubrique\"")));
    EXPECT_TRUE(j.contains(QStringLiteral("TraitementCmdExec : Classe non trouvée \"%1\"").arg(inconnue)));
    EXPECT_TRUE(j.contains(
        QStringLiteral("TExecuterDB.SauvegarderExecuter: Erreur lors de l'exécution de la procédure "
                       "de mise à jour sur le fichier")));
    EXPECT_TRUE(j.contains(QStringLiteral("colonne refusée")));
    EXPECT_EQ(valeurs(QStringLiteral("SELECT VER_NUM FROM VERSION")), QStringList{QStringLiteral("311")});
    // The frame put the base back: the deleted row is there, the column is not; the engine's
    // connection was opened again for the next line.
    EXPECT_EQ(valeurs(QStringLiteral("SELECT TXT FROM T_ESSAI ORDER BY TXT")),
              QStringList({QStringLiteral("après"), QStringLiteral("avant")}));
    TDatabaseDAO db(base, QString());
    EXPECT_EQ(db.TableDef(QStringLiteral("T_ESSAI")).Fields().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(repDossier + QStringLiteral("/D_COMPTA.savscript")));
}

// The security-columns failure stops the upgrade: the rest of the script is not read and the
// version stays; the message, named after the base, the block and the line, is shown and logged
// once.
TEST_F(ScriptAvecCatalogue, ErreurSecuriteArreteLaMiseAJour) {
    TInterceptionMessages messages;
    EXPECT_EQ(executer(QStringLiteral("D_COMPTA=312\n#311\nEXE=TEtapeSecuEnEchec\n#312\n"
                                      "SQL=INSERT INTO T_ESSAI (TXT) VALUES (\"après\")\n")),
              TResultatMiseAJour::Interrompue);
    const QString message =
        QStringLiteral("Mise à jour de la base (d_compta), version 311 : codes de sécurité trop longs "
                       "-> EXE=TEtapeSecuEnEchec");
    EXPECT_EQ(messages.Textes(), QStringList{message});
    EXPECT_EQ(valeurs(QStringLiteral("SELECT VER_NUM FROM VERSION")), QStringList{QStringLiteral("310")});
    EXPECT_EQ(valeurs(QStringLiteral("SELECT TXT FROM T_ESSAI")), QStringList{QStringLiteral("avant")});
    EXPECT_EQ(journal().count(QStringLiteral("codes de sécurité trop longs")), 1) << journal().toStdString();
    EXPECT_TRUE(journal().contains(message));
}

// The engine creates the dossier-base compaction step only in the script's last version block:
// named in an earlier block it is passed over; in the last one it runs (here it stops on the
// commons this fixture does not open, and says so in the log).
TEST_F(ScriptAvecCatalogue, CompactageSeulementAuDernierBloc) {
    TInterceptionMessages messages;
    EXPECT_EQ(executer(QStringLiteral("D_COMPTA=312\n#311\nEXE=TCompacterDatabase\n#312\n"
                                      "SQL=INSERT INTO T_ESSAI (TXT) VALUES (\"après\")\n")),
              TResultatMiseAJour::Effectuee);
    EXPECT_FALSE(journal().contains(QStringLiteral("DB_C_COMMUN"))) << journal().toStdString();
    EXPECT_FALSE(QFileInfo::exists(repDossier + QStringLiteral("/D_COMPTA.AOK")));
    {
        TJetStore s(base);
        s.executer(QStringLiteral("UPDATE VERSION SET VER_NUM = 310"));
    }
    EXPECT_EQ(
        executer(QStringLiteral("D_COMPTA=312\n#311\nSQL=DELETE FROM T_ESSAI WHERE TXT = \"après\"\n#312\n"
                                "EXE=TCompacterDatabase\n")),
        TResultatMiseAJour::Effectuee);
    // The step asked the commons for the dossier's password.
    EXPECT_TRUE(journal().contains(QStringLiteral("\"DB_C_COMMUN\""))) << journal().toStdString();
}
