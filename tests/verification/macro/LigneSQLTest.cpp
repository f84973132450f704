// A scheduled job's script whose SQL line writes into the firm's common base, run by the program on
// the firm's command line: a number typed as the firm types it into a number column, a text that
// is no number, a date typed with a four-digit year before 100, a Boolean typed in words into a
// Yes/No column and a text that is none. On a Jet-store firm the base keeps numbers in its number
// columns and True or False in its Yes/No columns, and refuses the other texts and the date naming
// the column, nothing written; a firm whose bases live on the server refuses them as the server
// does.
#include "Installation.h"
#include "data/U_UtilsDiversRequetes.h"
#include "generateur/GenerateurCabinet.h"
#include "platform/CodePages.h"
#include "platform/Plateforme.h"
#include "platform/jet/JetStore.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Macros.h"
#include "tests/support/Programme.h"
#include "tests/support/Serveur.h"
#include "tests/verification/generateur/CabinetSurServeur.h"
#include "verification/U_ProgrammeOmbrisel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <gtest/gtest.h>
#include <string>
#include <tuple>

namespace lignesql {

using namespace generateur;

struct CasLigneSQL {
    const char* nom;
    const char* ligne; // the script's line
    // What the base then holds: "<NIV_CODE>|<NIV_ANC_CODE>" of the function TSVG, the exit date of
    // the firm's first dossier ("NULL" when none), then the number of functions open to clients
    // (TGED alone at first), on a Jet-store firm and on the server.
    const char *jet, *serveur;
    // The refusal the log says on a Jet-store firm (the script reads its lines upper-cased and its
    // report keeps no double quotes); none when the line runs.
    const char* refus;
};

const CasLigneSQL kCas[] = {
    {"NombreTape", "SQL DB_C_COMMUN UPDATE INST_FONCTION SET NIV_CODE = '12,5'", "12|NULL|NULL|1",
     "NULL|NULL|NULL|1", nullptr},
    {"TexteDansUnNombre", "SQL DB_C_COMMUN UPDATE INST_FONCTION SET NIV_CODE = '12,5', NIV_ANC_CODE = 'abc'",
     "NULL|NULL|NULL|1", "NULL|NULL|NULL|1",
     "Type incompatible : la valeur ABC n'est pas un nombre pour le champ NIV_ANC_CODE (LONG) de la table "
     "INST_FONCTION."},
    {"AnneeSurQuatreChiffres",
     "SQL DB_C_COMMUN UPDATE DOSSIER SET DOS_DAT_SORTIE = '31/12/0099' WHERE DOS_CODE = '%1'",
     "NULL|NULL|NULL|1", "NULL|NULL|NULL|1",
     "Valeur hors des dates admises pour le champ DOS_DAT_SORTIE de la table DOSSIER (du 01/01/0100 au "
     "31/12/9999)."},
    {"OuiNonEnToutesLettres",
     "SQL DB_C_COMMUN UPDATE INST_FONCTION SET FONC_ACCESCLIENT = 'Faux' WHERE FONC_CODE = 'TGED'",
     "NULL|NULL|NULL|0", "NULL|NULL|NULL|1", nullptr},
    {"TexteDansUnOuiNon",
     "SQL DB_C_COMMUN UPDATE INST_FONCTION SET FONC_ACCESCLIENT = 'abc' WHERE FONC_CODE = 'TSVG'",
     "NULL|NULL|NULL|1", "NULL|NULL|NULL|1",
     "Type incompatible : la valeur ABC n'est pas un nombre pour le champ FONC_ACCESCLIENT (YESNO) de la "
     "table INST_FONCTION."},
};

void PrintTo(const CasLigneSQL& c, std::ostream* os) {
    *os << c.nom;
}

// The program's error log.
QString journalDuProgramme() {
    return RepertoireTemporairePrive() + QStringLiteral("/erreurs_%1.rpt").arg(NomProgramme().toLower());
}

class LigneSQLDuScript : public ::testing::TestWithParam<std::tuple<CasLigneSQL, bool>> {
protected:
    static QString schemaCentral() {
        return QStringLiteral("test_lignesql_%1").arg(QCoreApplication::applicationPid());
    }
    static void TearDownTestSuite() {
        if (test::serveurMariaDB().disponible())
            test::ExecuterSurServeur(QStringLiteral("DROP DATABASE IF EXISTS ") + schemaCentral());
    }
    void SetUp() override {
        EXIGER_SERVEUR_MARIADB();
        EnregistrerCoucheDonnees();
        surServeur = std::get<1>(GetParam());
        const test::ServeurMariaDB serveur = test::serveurMariaDB();
        TOptionsCabinet options;
        options.racine = dossier.fichier(QStringLiteral("cabinet"));
        options.nbDossiers = 1;
        options.anomalies = false;
        options.serveurCentral = TConnexionMariaDB{serveur.socket, serveur.hote, serveur.utilisateur,
                                                   serveur.motDePasse, serveur.port};
        options.schemaCentral = schemaCentral();
        options.basesSurServeur = surServeur;
        cabinet = GenererCabinet(options);
    }
    void TearDown() override {
        if (surServeur)
            cabinetServeur.supprimerSchemas(test::SchemasDossiers(cabinet));
        test::OublierProgramme();
    }

    // What the common base holds, as the case states it.
    QString etat() {
        const QString prefixe = surServeur ? QStringLiteral("prod_commun.") : QString();
        const QStringList lectures = {
            QStringLiteral("SELECT NIV_CODE, NIV_ANC_CODE FROM %1INST_FONCTION WHERE FONC_CODE = 'TSVG'")
                .arg(prefixe),
            QStringLiteral("SELECT DOS_DAT_SORTIE FROM %1DOSSIER WHERE DOS_CODE = '%2'")
                .arg(prefixe, cabinet.codesDossiers[0]),
            QStringLiteral("SELECT COUNT(*) FROM %1INST_FONCTION WHERE FONC_ACCESCLIENT <> 0").arg(prefixe)};
        QStringList valeurs;
        for (const QString& sql : lectures) {
            if (surServeur) {
                for (const QString& v : LignesTexteDAL(cabinetServeur.admin(), sql).value(0))
                    valeurs << (v.isNull() ? QStringLiteral("NULL") : v);
            } else {
                TJetStore commun(cabinet.repCommun + QStringLiteral("/C_COMMUN.MDB"));
                for (const QVariant& v : commun.requete(sql).lignes.value(0))
                    valeurs << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            }
        }
        return valeurs.join(u'|');
    }

    test::DossierTemporaire dossier;
    test::CabinetSurServeur cabinetServeur{dossier.fichier(QStringLiteral("config"))};
    bool surServeur = false;
    TCabinetGenere cabinet;
};

// The program started as a scheduled job on the firm, its script's one SQL line, then its window
// closed: the base as the line leaves it, and a refusal said in the log, naming the column.
TEST_P(LigneSQLDuScript, EcritCeQueLaBaseGarde) {
    const CasLigneSQL& c = std::get<0>(GetParam());
    ASSERT_EQ(etat(), QStringLiteral("NULL|NULL|NULL|1"));
    const QString ligne = QString::fromUtf8(c.ligne).replace(QStringLiteral("%1"), cabinet.codesDossiers[0]);
    const QString script = QStringLiteral("#FORMOMBRISEL\nTIMER 0\nDEBUT Ligne SQL\n") + ligne +
                           QStringLiteral("\nXPBitBtnFermer CLIQUER\nFINCR Fin\n");
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    QFile::remove(journalDuProgramme());
    {
        test::GardeFouFenetres gardeFou;
        ExecuterProgrammeOmbrisel(test::ArgumentsDuCabinet(
            cabinet, serveur, dossier.ecrire(QStringLiteral("script.mac"), script.toUtf8())));
        EXPECT_FALSE(gardeFou.Declenche()) << "a window waited for an answer";
    }
    EXPECT_EQ(etat(), QLatin1String(surServeur ? c.serveur : c.jet));
    const QString journal = AnsiVersUnicode(test::lireFichier(journalDuProgramme()));
    // A refused line stops the script there and says why; an accepted one does not stop it.
    const QString arret = QStringLiteral("arrêté à la ligne 4 (%1) : ").arg(ligne);
    if (surServeur || !c.refus)
        EXPECT_EQ(journal.contains(arret), surServeur) << journal.toStdString();
    else
        EXPECT_TRUE(journal.contains(arret + QString::fromUtf8(c.refus))) << journal.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cas, LigneSQLDuScript,
                         ::testing::Combine(::testing::ValuesIn(kCas), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<CasLigneSQL, bool>>& i) {
                             return std::string(std::get<0>(i.param).nom) +
                                    (std::get<1>(i.param) ? "_Serveur" : "_Jet");
                         });

} // namespace lignesql
