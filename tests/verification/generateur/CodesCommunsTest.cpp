// Collaborator and profile codes of ten characters on a generated firm of each kind (Jet files,
// schemas of the private MariaDB server), written through the commons' table datasets of the
// program's own start and firm opening: stored and read back whole, a dossier's security
// evolution given to them, an eleventh character refused with an error naming the table, the
// field and its size, nothing written. Also with the structure file of a firm whose bases were
// widened before it was replaced (profile codes of four there): the key fields, and the fields
// that name a profile, take the bases' width. A dossier's evolution moved to another dossier
// through its dataset is written there, and the rights follow.
#include "CabinetSurServeur.h"
#include "data/U_AccesMoteur.h"
#include "data/U_EnregistrementDonnees.h"
#include "data/U_LigneLue.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDALException.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/ouverture/U_OuvrirCabinet.h"
#include "environment/securite/U_Securite.h"
#include "foundation/noyau/U_Test.h"
#include "generateur/GenerateurCabinet.h"
#include "platform/Chemins.h"
#include "platform/CodePages.h"
#include "platform/jet/JetStore.h"
#include "tests/support/Dossiers.h"
#include "tests/support/LignesJet.h"
#include "tests/support/Macros.h"
#include "tests/support/Programme.h"
#include "tests/support/Serveur.h"
#include "tests/support/VariableEnvironnement.h"
#include "verification/U_ProgrammeOmbrisel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <tuple>

using namespace generateur;

namespace {

enum class TGenre { Jet, Serveur };

// (kind of firm, structure file with the former codes of four characters)
using TCas = std::tuple<TGenre, bool>;

class CodesCommuns : public ::testing::TestWithParam<TCas> {
protected:
    void SetUp() override {
        EnregistrerCoucheDonnees();
        serveur_ = std::get<0>(GetParam()) == TGenre::Serveur;
        if (serveur_) {
            EXIGER_SERVEUR_MARIADB();
            cabinetServeur_.emplace(dossier_.fichier(QStringLiteral("config")));
            const test::ServeurMariaDB s = test::serveurMariaDB();
            options_.serveurCentral =
                TConnexionMariaDB{s.socket, s.hote, s.utilisateur, s.motDePasse, s.port};
            options_.schemaCentral = QStringLiteral("test_codes_%1").arg(QCoreApplication::applicationPid());
            options_.basesSurServeur = true;
            arguments_ << QStringLiteral("/UTIL_SQL=") + s.utilisateur
                       << QStringLiteral("/MDPC_SQL=") + s.motDePasse;
        } else {
            configuration_.emplace("XDG_CONFIG_HOME",
                                   QFile::encodeName(dossier_.fichier(QStringLiteral("config"))));
        }
        options_.racine = dossier_.fichier(QStringLiteral("cabinet"));
        options_.nbDossiers = 2;
        options_.referencesParColonne = 0;
        options_.documentsNonReferences = 0;
        options_.anomalies = false;
        cabinet_ = GenererCabinet(options_);
        if (std::get<1>(GetParam()))
            structureAnterieure();
        arguments_ << QStringLiteral("/FICHIERCONFIG=") + cabinet_.fichierConfiguration
                   << QStringLiteral("/CABINET=") + cabinet_.codeCabinet << QStringLiteral("/UTIL=ADMIN")
                   << QStringLiteral("/MDPC=ADMIN");
        boites_.emplace(mrOk);
        DemarrerProgrammeOmbrisel(arguments_);
        demarre_ = true;
        TOuvrirCabinet ouverture;
        ouverture.Appli = aCompta;
        ASSERT_TRUE(ouverture.Executer()) << boites_->Textes().join(u'\n').toStdString();
    }
    void TearDown() override {
        if (demarre_) {
            ArreterProgrammeOmbrisel();
            test::OublierProgramme();
        }
        boites_.reset();
        if (cabinetServeur_)
            cabinetServeur_->supprimerSchemas(QStringList{options_.schemaCentral} +
                                              test::SchemasDossiers(cabinet_));
    }

    // The firm's structure file as the installations before this one shipped it: four characters
    // for the profile codes (the bases keep their ten).
    void structureAnterieure() {
        const QString chemin = cabinet_.repBase + QStringLiteral("/DB_C_COMMUN.STRUCT");
        QString texte = AnsiVersUnicode(test::lireFichier(chemin));
        static const QRegularExpression codes(
            QStringLiteral("^((?:SECURITE|SECURITE_FONCTION|DOSSIER_COLLABORATEUR_SECURITE|DOSSIER_SECU_"
                           "EVOLUTION);SECU_CODE);VARCHAR;10;"),
            QRegularExpression::MultilineOption);
        ASSERT_EQ(texte.count(codes), 4);
        texte.replace(codes, QStringLiteral("\\1;VARCHAR;4;"));
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(UnicodeVersAnsi(texte));
    }

    // The rows of a query on the firm's commons, read straight from its base.
    QStringList lignes(const QString& sql) {
        if (!serveur_)
            return test::LignesJet(
                TrouverFichierSansCasse(cabinet_.repCommun, QStringLiteral("C_COMMUN.MDB")),
                sql.arg(QString()));
        QStringList r;
        AccesMoteur::ParcourirRequete(*cabinetServeur_->admin().Moteur(),
                                      sql.arg(QStringLiteral("prod_commun.")), [&r](const TLigneLue& l) {
                                          QStringList v;
                                          for (int i = 0; i < l.NbColonnes(); ++i)
                                              v << l.Texte(i);
                                          r << v.join(u'|');
                                      });
        return r;
    }

    // A row appended through a table dataset: its fields set in order, then posted.
    static void ajouter(TZuvTable& t, const std::vector<std::pair<const char*, QString>>& valeurs) {
        t.Append();
        for (const auto& [champ, valeur] : valeurs)
            t.FieldByName(QString::fromLatin1(champ))->SetAsString(valeur);
        t.Post();
    }

    test::DossierTemporaire dossier_;
    std::optional<test::VariableEnvironnement> configuration_;
    std::optional<test::CabinetSurServeur> cabinetServeur_;
    std::optional<TInterceptionMessages> boites_;
    TOptionsCabinet options_;
    TCabinetGenere cabinet_;
    QStringList arguments_;
    bool serveur_ = false;
    bool demarre_ = false;
};

TEST_P(CodesCommuns, DixCaracteresEntiersOnzeRefuses) {
    TDataModuleBDDCommun& m = DataModuleBDDCommun();
    const QString cab = cabinet_.codeCabinet, dos = cabinet_.codesDossiers.first();
    std::unique_ptr<TZuvTable> securite =
        CreerObjetTable(kCCommun, QStringLiteral("SECURITE"), QString(), mcComplet);
    // Two profiles alike in their first four characters, a collaborator, a function granted to a
    // profile and a dossier's evolution from one profile to the other.
    ajouter(*securite, {{"SECU_CODE", QStringLiteral("ZPROFIL123")}, {"SECU_LIB", QStringLiteral("Un")}});
    ajouter(*securite, {{"SECU_CODE", QStringLiteral("ZPROFIL124")}, {"SECU_LIB", QStringLiteral("Deux")}});
    ajouter(
        *m.TableCOLLABORATEUR,
        {{"COL_CODE", QStringLiteral("UNIQUE7890")}, {"COL_LIB", QStringLiteral("Dix")}, {"CAB_CODE", cab}});
    ajouter(*m.TableSECURITE_FONCTION,
            {{"SECU_CODE", QStringLiteral("ZPROFIL123")}, {"FONC_CODE", QStringLiteral("TGED")}});
    ajouter(*m.TableDOSSIER_SECU_EVOLUTION, {{"CAB_CODE", cab},
                                             {"DOS_CODE", dos},
                                             {"SECU_CODE", QStringLiteral("ZPROFIL123")},
                                             {"DSE_SECU_EVO", QStringLiteral("ZPROFIL124")}});

    // Eleven characters in a key: refused when set, the row left unposted.
    const struct {
        TZuvTable* table;
        const char* nomTable;
        const char* champ;
        const char* code;
    } refus[] = {{securite.get(), "SECURITE", "SECU_CODE", "ZPROFIL1234"},
                 {m.TableCOLLABORATEUR.get(), "COLLABORATEUR", "COL_CODE", "UNIQUE78901"},
                 {m.TableSECURITE_FONCTION.get(), "SECURITE_FONCTION", "SECU_CODE", "ZPROFIL1234"}};
    for (const auto& r : refus) {
        SCOPED_TRACE(r.nomTable);
        r.table->Append();
        try {
            r.table->FieldByName(QString::fromLatin1(r.champ))->SetAsString(QString::fromLatin1(r.code));
            ADD_FAILURE() << "accepté";
        } catch (const TZuvDALException& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Valeur \"%1\" trop longue pour le champ \"%2\" de la table \"%3\" (10 "
                                     "caractères au plus) !")
                          .arg(QLatin1String(r.code), QLatin1String(r.champ), QLatin1String(r.nomTable)));
        }
        r.table->Cancel();
    }

    EXPECT_EQ(lignes(QStringLiteral("SELECT SECU_CODE FROM %1SECURITE WHERE SECU_CODE LIKE 'ZPRO%' ORDER BY "
                                    "SECU_CODE")),
              (QStringList{QStringLiteral("ZPROFIL123"), QStringLiteral("ZPROFIL124")}));
    EXPECT_EQ(lignes(QStringLiteral("SELECT COL_CODE FROM %1COLLABORATEUR WHERE COL_CODE LIKE 'UNIQUE%'")),
              QStringList{QStringLiteral("UNIQUE7890")});
    EXPECT_EQ(
        lignes(QStringLiteral("SELECT SECU_CODE, FONC_CODE FROM %1SECURITE_FONCTION WHERE SECU_CODE LIKE "
                              "'ZPRO%'")),
        QStringList{QStringLiteral("ZPROFIL123|TGED")});
    EXPECT_EQ(lignes(QStringLiteral("SELECT SECU_CODE, DSE_SECU_EVO FROM %1DOSSIER_SECU_EVOLUTION")),
              QStringList{QStringLiteral("ZPROFIL123|ZPROFIL124")});
}

// A profile code that is no key but names a profile (a collaborator's profile, a dossier's
// evolution target) is stored whole at ten characters, and an eleventh is refused with the named
// error, nothing written. The collaborator's rights follow his profile and its evolution in a
// dossier; the evolution moved to the other dossier through its dataset is written there.
TEST_P(CodesCommuns, ProfilsNommesEntiersEtEvolutionDeplacee) {
    TDataModuleBDDCommun& m = DataModuleBDDCommun();
    const QString cab = cabinet_.codeCabinet, dos = cabinet_.codesDossiers.value(0),
                  autre = cabinet_.codesDossiers.value(1);
    ASSERT_FALSE(autre.isEmpty());
    std::unique_ptr<TZuvTable> securite =
        CreerObjetTable(kCCommun, QStringLiteral("SECURITE"), QString(), mcComplet);
    ajouter(*securite, {{"SECU_CODE", QStringLiteral("ZPROFIL123")}, {"SECU_LIB", QStringLiteral("Un")}});
    ajouter(*securite, {{"SECU_CODE", QStringLiteral("ZPROFIL124")}, {"SECU_LIB", QStringLiteral("Deux")}});
    ajouter(
        *m.TableCOLLABORATEUR,
        {{"COL_CODE", QStringLiteral("UNIQUE7890")}, {"COL_LIB", QStringLiteral("Dix")}, {"CAB_CODE", cab}});
    // the first profile holds the function, the collaborator has the second (which a cut code
    // would mistake for the first), which becomes the first in one dossier
    ajouter(*m.TableSECURITE_FONCTION,
            {{"SECU_CODE", QStringLiteral("ZPROFIL123")}, {"FONC_CODE", QStringLiteral("TGED")}});
    ajouter(*m.TableDOSSIER_COLLABORATEUR_SECURITE, {{"COL_CODE", QStringLiteral("UNIQUE7890")},
                                                     {"CAB_CODE", cab},
                                                     {"DOS_CODE", QString()},
                                                     {"SECU_CODE", QStringLiteral("ZPROFIL124")}});
    ajouter(*m.TableDOSSIER_SECU_EVOLUTION, {{"CAB_CODE", cab},
                                             {"DOS_CODE", dos},
                                             {"SECU_CODE", QStringLiteral("ZPROFIL124")},
                                             {"DSE_SECU_EVO", QStringLiteral("ZPROFIL123")}});

    const auto refuse = [](TZuvTable& t, const char* champ) {
        SCOPED_TRACE(champ);
        try {
            t.FieldByName(QString::fromLatin1(champ))->SetAsString(QStringLiteral("ZPROFIL1234"));
            ADD_FAILURE() << "accepté";
        } catch (const TZuvDALException& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Valeur \"ZPROFIL1234\" trop longue pour le champ \"%1\" de la "
                                     "table \"%2\" (10 caractères au plus) !")
                          .arg(QLatin1String(champ), t.TableName()));
        }
        t.Cancel();
    };
    m.TableDOSSIER_COLLABORATEUR_SECURITE->Append();
    m.TableDOSSIER_COLLABORATEUR_SECURITE->FieldByName(QStringLiteral("COL_CODE"))
        ->SetAsString(QStringLiteral("ADMIN"));
    refuse(*m.TableDOSSIER_COLLABORATEUR_SECURITE, "SECU_CODE");
    ASSERT_TRUE(m.TableDOSSIER_SECU_EVOLUTION->Locate(QStringLiteral("DOS_CODE;SECU_CODE"),
                                                      QVariantList{dos, QStringLiteral("ZPROFIL124")}));
    m.TableDOSSIER_SECU_EVOLUTION->Edit();
    refuse(*m.TableDOSSIER_SECU_EVOLUTION, "DSE_SECU_EVO");

    EXPECT_EQ(lignes(QStringLiteral(
                  "SELECT COL_CODE, SECU_CODE FROM %1DOSSIER_COLLABORATEUR_SECURITE WHERE SECU_CODE "
                  "LIKE 'ZPRO%'")),
              QStringList{QStringLiteral("UNIQUE7890|ZPROFIL124")});
    const QString evolutions =
        QStringLiteral("SELECT DOS_CODE, SECU_CODE, DSE_SECU_EVO FROM %1DOSSIER_SECU_EVOLUTION");
    EXPECT_EQ(lignes(evolutions), QStringList{dos + QStringLiteral("|ZPROFIL124|ZPROFIL123")});
    const auto droits = [&] {
        m.ChargerSecuritesEnMemoire();
        QString r;
        for (const QString& d : {QString(), dos, autre})
            r += DroitCollaborateur(QStringLiteral("UNIQUE7890"), QStringLiteral("TGED"), d, cab) ? u'O'
                                                                                                  : u'N';
        return r;
    };
    EXPECT_EQ(droits(), QStringLiteral("NON")); // firm-wide, first dossier, other dossier

    ASSERT_TRUE(m.TableDOSSIER_SECU_EVOLUTION->Locate(QStringLiteral("DOS_CODE;SECU_CODE"),
                                                      QVariantList{dos, QStringLiteral("ZPROFIL124")}));
    m.TableDOSSIER_SECU_EVOLUTION->Edit();
    m.TableDOSSIER_SECU_EVOLUTION->FieldByName(QStringLiteral("DOS_CODE"))->SetAsString(autre);
    m.TableDOSSIER_SECU_EVOLUTION->Post();
    EXPECT_EQ(lignes(evolutions), QStringList{autre + QStringLiteral("|ZPROFIL124|ZPROFIL123")});
    EXPECT_EQ(droits(), QStringLiteral("NNO"));
}

INSTANTIATE_TEST_SUITE_P(Cabinets, CodesCommuns,
                         ::testing::Combine(::testing::Values(TGenre::Jet, TGenre::Serveur),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<TCas>& i) {
                             return std::string(std::get<0>(i.param) == TGenre::Jet ? "Jet" : "Serveur") +
                                    (std::get<1>(i.param) ? "_StructureAnterieure" : "");
                         });

} // namespace
