// The verification program run from end to end by a UI macro script, as a firm's unattended job
// runs it: a generated firm (three dossiers, 0002 exited, a faulty reference written twice in its
// column) with its central tables on the private MariaDB server, its commons and dossier bases in
// its folders or on that server too, the program's own start-up and firm opening on the command
// line, then the script's section of the main window. Each scenario is a script and what it must
// leave, whichever the firm: the states of the window it asked for, the boxes, the script's
// report, both report files, the dossier bases and the repairs that changed nothing in the log.
#include "Installation.h"
#include "data/U_AccesMoteur.h"
#include "data/U_EnregistrementDonnees.h"
#include "data/U_ZuvDataBase.h"
#include "data/mysql/U_ConnexionMySQL.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "environment/ouverture/U_OuvrirCabinet.h"
#include "foundation/noyau/U_Executer.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_UtilsGestionGeneral.h"
#include "generateur/GenerateurCabinet.h"
#include "platform/CodePages.h"
#include "platform/Plateforme.h"
#include "platform/jet/JetStore.h"
#include "tests/support/Dossiers.h"
#include "tests/support/ImpressionQString.h"
#include "tests/support/Macros.h"
#include "tests/support/Programme.h"
#include "tests/support/Serveur.h"
#include "tests/verification/generateur/CabinetSurServeur.h"
#include "tests/verification/generateur/ReferencesDossiers.h"
#include "tests/verification/support/AccordsClavier.h"
#include "verification/F_Ombrisel.h"
#include "verification/U_ProgrammeOmbrisel.h"
#include "verification/U_VerificationLiensGED.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <mysql.h>
#include <thread>
#include <tuple>
#include <unistd.h>

using namespace generateur;

namespace {

const QString enTeteAnomalies = QStringLiteral("***Liste des enregistrements en anomalie***");
const QString enTeteAVerifier = QStringLiteral("***Liste des lignes à vérifier lien GED Compta***");

TFormOmbrisel* fenetre() {
    return qobject_cast<TFormOmbrisel*>(FenetrePrincipale);
}

// States of the window taken by the script's "EXECUTER RELEVER" lines.
QStringList& releves() {
    static QStringList r;
    return r;
}

// "EXECUTER RELEVER": the dossier range and list, the run button and the range-deletion signs.
class TReleve : public TExecuter {
public:
    void Executer() override {
        TFormOmbrisel* f = fenetre();
        QStringList codes;
        for (f->TableDossiers().First(); !f->TableDossiers().Eof(); f->TableDossiers().Next())
            codes << f->TableDossiers().FieldByName(QStringLiteral("DOS_CODE"))->AsString();
        QString r = QStringLiteral("%1..%2 (%3) %4; %5")
                        .arg(f->EditDebut->text(), f->EditFin->text(), f->LabelNbDossier->text(),
                             codes.join(u','), f->BitBtnTraitement->text());
        if (!f->LabelSupprFourchetteDAAID->isHidden())
            r += QStringLiteral("; avertissement");
        if (f->CheckBoxDAAID->isChecked())
            r += f->CheckBoxDAAID->isEnabled() ? QStringLiteral("; DAA_ID") : QStringLiteral("; DAA_ID figé");
        releves() << r;
    }
};

// A file's lines (Windows-1252, CR LF); empty when there is none.
QStringList lignesFichier(const QString& chemin) {
    if (!QFileInfo::exists(chemin))
        return {};
    QString texte = AnsiVersUnicode(test::lireFichier(chemin));
    EXPECT_TRUE(texte.endsWith(QStringLiteral("\r\n"))) << chemin.toStdString();
    texte.chop(2);
    return texte.split(QStringLiteral("\r\n"));
}

// What a scenario's run leaves in the report files and the bases.
enum class TIssue {
    Rien,       // nothing ran: no report file, bases as generated
    Anomalies,  // a plain run: the planted faults reported, bases as generated
    Reparees,   // the repair: the planted faults reported and gone from the bases
    PlageVidee, // the range deletion: every reference above the smallest one listed and gone
};

struct TScenario {
    const char* nom;
    // The window's section after its first lines; "%MIN%" stands for the firm's smallest
    // document number.
    const char* script;
    QStringList releves;
    QStringList boites;
    // The script's report between its first and last lines: "@anomalies" stands for the report
    // window's lines after a plain run, "@plage" for its lines after the range deletion.
    QStringList rapport;
    TIssue issue;
    // The central base refuses the program's system account.
    bool centraleRefusee = false;
    // The program's exit status: 1 when its start-up or the last run it was asked for failed or
    // was refused, or when no run of the verification went to its end.
    int statut = 0;
    // No run went to its end, and nothing else failed: the log line that says so names the script.
    bool rienVerifie = false;
};

std::ostream& operator<<(std::ostream& os, const TScenario& s) {
    return os << s.nom;
}

// Where the firm's commons and dossier bases live: its folders, or the MariaDB server
// (TOptionsCabinet::basesSurServeur, the generator's --bases-serveur).
enum class TLieuBases { Fichiers, Serveur };
const char* NomLieuBases(TLieuBases g) {
    return g == TLieuBases::Serveur ? "Serveur" : "Fichiers";
}

const QString confirmationReparation = QStringLiteral(
    "Attention, vous allez supprimer l'ensemble des liens GED erronés des dossiers sélectionnés !\r\n"
    "Etes-vous sûr de vouloir continuer ?");
const QString confirmationPlage = QStringLiteral(
    "Attention, vous allez supprimer toutes les références GED comprises entre %MIN% et 999999999 "
    "(bornes exclues) des dossiers sélectionnés !\r\nEtes-vous sûr de vouloir continuer ?");
const QString numerosIncorrects =
    QStringLiteral("Veuillez renseigner correctement les numéros DAA_ID dans les champs début et fin");
const QString listeComplete = QStringLiteral("0001..0003 (3) 0001,0002,0003; &Traitement");

const TScenario scenarios[] = {
    {"ListeSortisEtSelecteur",
     "EXECUTER RELEVER\n"
     "RadioGroupDateDeSortie INDEX 0\n"
     "EXECUTER RELEVER\n"
     "RadioGroupDateDeSortie INDEX 1\n"
     "TXPBitBtnDebut CLIQUER\n"
     "#FORMCHOIXENREG\n"
     "EditIdent SAISIR 0002\n"
     "BitBtnOK CLIQUER\n"
     "EXECUTER RELEVER\n",
     {listeComplete, QStringLiteral("0001..0003 (2) 0001,0003; &Traitement"),
      QStringLiteral("0002..0003 (2) 0002,0003; &Traitement")},
     {},
     {},
     TIssue::Rien,
     false,
     1,
     true},
    {"FourchettesRefusees",
     "EditDebut SAISIR 0003\n"
     "EditFin SAISIR 0001\n"
     "BitBtnTraitement CLIQUER\n"
     "EditDebut SAISIR 0001\n"
     "EditFin SAISIR 0003\n"
     "CheckBoxDAAID CLIQUER VRAI\n"
     "EXECUTER RELEVER\n"
     "BitBtnTraitement CLIQUER\n"
     "EditDebutDAAID SAISIR 0\n"
     "EditFinDAAID SAISIR 100\n"
     "BitBtnTraitement CLIQUER\n"
     "EditDebutDAAID SAISIR 200\n"
     "BitBtnTraitement CLIQUER\n"
     "EditDebutDAAID SAISIR 12a\n"
     "BitBtnTraitement CLIQUER\n",
     {listeComplete + QStringLiteral("; DAA_ID")},
     {QStringLiteral("Le dossier de fin est supérieur au dossier de début"), numerosIncorrects,
      numerosIncorrects, numerosIncorrects, QStringLiteral("'12A' n'est pas une valeur entière correcte")},
     {QStringLiteral("Le dossier de fin est supérieur au dossier de début"), numerosIncorrects,
      numerosIncorrects, numerosIncorrects, QStringLiteral("'12A' n'est pas une valeur entière correcte")},
     TIssue::Rien,
     false,
     1},
    {"TraitementSimple",
     "BitBtnTraitement CLIQUER\n",
     {},
     {},
     {QStringLiteral("@anomalies")},
     TIssue::Anomalies},
    // "Non", then a script that does not answer: the safe answer, nothing runs.
    {"ReparationRefusee",
     "EXECUTER CTRLF2\n"
     "EXECUTER RELEVER\n"
     "BitBtnTraitement CLIQUER\n"
     "CONFIRMATION NON\n"
     "BitBtnTraitement CLIQUER\n",
     {QStringLiteral("0001..0003 (3) 0001,0002,0003; Suppression")},
     {confirmationReparation, confirmationReparation},
     {},
     TIssue::Rien,
     false,
     1,
     true},
    {"ReparationAcceptee",
     "EXECUTER CTRLF2\n"
     "BitBtnTraitement CLIQUER\n"
     "CONFIRMATION OUI\n",
     {},
     {confirmationReparation},
     {QStringLiteral("@anomalies")},
     TIssue::Reparees},
    {"SuppressionPlageRefusee",
     "EXECUTER CTRLF5\n"
     "EXECUTER RELEVER\n"
     "EditDebutDAAID SAISIR %MIN%\n"
     "EditFinDAAID SAISIR 999999999\n"
     "BitBtnTraitement CLIQUER\n"
     "CONFIRMATION NON\n",
     {QStringLiteral("0001..0003 (3) 0001,0002,0003; Suppression; avertissement; DAA_ID figé")},
     {confirmationPlage},
     {},
     TIssue::Rien,
     false,
     1,
     true},
    // A range the run refuses is not offered for confirmation.
    {"SuppressionPlageInvalide",
     "EXECUTER CTRLF5\n"
     "EditDebutDAAID SAISIR 200\n"
     "EditFinDAAID SAISIR 100\n"
     "BitBtnTraitement CLIQUER\n",
     {},
     {numerosIncorrects},
     {numerosIncorrects},
     TIssue::Rien,
     false,
     1},
    {"SuppressionPlageAcceptee",
     "EXECUTER CTRLF5\n"
     "EditDebutDAAID SAISIR %MIN%\n"
     "EditFinDAAID SAISIR 999999999\n"
     "BitBtnTraitement CLIQUER\n"
     "CONFIRMATION OUI\n",
     {},
     {confirmationPlage},
     {QStringLiteral("@plage")},
     TIssue::PlageVidee},
    // Both chords armed: the range deletion runs (and no repair of faulty links), so the only
    // question names the range; "Non" runs nothing.
    {"DeuxModesRefuses",
     "EXECUTER CTRLF2\n"
     "EXECUTER CTRLF5\n"
     "EditDebutDAAID SAISIR %MIN%\n"
     "EditFinDAAID SAISIR 999999999\n"
     "BitBtnTraitement CLIQUER\n"
     "CONFIRMATION NON\n",
     {},
     {confirmationPlage},
     {},
     TIssue::Rien,
     false,
     1,
     true},
    {"DeuxModesAcceptes",
     "EXECUTER CTRLF5\n"
     "EXECUTER CTRLF2\n"
     "EditDebutDAAID SAISIR %MIN%\n"
     "EditFinDAAID SAISIR 999999999\n"
     "BitBtnTraitement CLIQUER\n"
     "CONFIRMATION OUI\n",
     {},
     {confirmationPlage},
     {QStringLiteral("@plage")},
     TIssue::PlageVidee},
    // The central base's refusal is told at start-up; the window stays, a run is refused.
    {"BaseCentraleInjoignable",
     "EXECUTER RELEVER\n"
     "BitBtnTraitement CLIQUER\n",
     {listeComplete},
     {QStringLiteral("@refus"),
      QStringLiteral("La base YAV \"%BASE%\" (YavClientSqlBase) du serveur \"%SERVEUR%\" "
                     "(YavClientSQLServeur) n'a pas pu être lue : la vérification des liens GED "
                     "est impossible !\r\nParamètres YavClientSqlBase et YavClientSQLServeur du "
                     "fichier d'environnement \"%CONFIG%\"")},
     // the report starts with the script's replay, after the start-up's box (it keeps no double
     // quotes)
     {QStringLiteral(
         "La base YAV %BASE% (YavClientSqlBase) du serveur %SERVEUR% (YavClientSQLServeur) n'a pas pu être "
         "lue : la vérification des liens GED est impossible !\r\nParamètres YavClientSqlBase et "
         "YavClientSQLServeur du fichier d'environnement %CONFIG%")},
     TIssue::Rien,
     true,
     1},
};

// Drops a central schema the tests made on the private MariaDB server.
void supprimerSchemaCentral(const QString& schema) {
    if (!test::serveurMariaDB().disponible())
        return;
    try {
        test::ExecuterSurServeur(QStringLiteral("DROP DATABASE IF EXISTS ") + schema);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
}

// The scripts' own steps (a name already taken is kept).
void enregistrerEtapesScript() {
    EnregistrerClasseExecuter<TReleve>(QStringLiteral("RELEVER"));
    test::EnregistrerAccordsClavier(); // "CTRLF2", "CTRLF5"
}

// The program started on the firm's command line with the script's section of the main window
// (then "&Fermer"), ended with `statut`, no window left waiting; the script's printed reports go to
// `comptesRendus`.
void executerScript(const TCabinetGenere& cabinet, const test::ServeurMariaDB& serveur,
                    test::DossierTemporaire& dossier, const QString& section, bool centraleRefusee,
                    int statut, QList<QStringList>& comptesRendus) {
    const QString script = QStringLiteral("#FORMOMBRISEL\nTIMER 0\nDEBUT Scénario\n") + section +
                           QStringLiteral("XPBitBtnFermer CLIQUER\nFINCR Fin\n");
    const QStringList arguments = test::ArgumentsDuCabinet(
        cabinet, serveur, dossier.ecrire(QStringLiteral("script.mac"), script.toUtf8()),
        centraleRefusee ? QStringLiteral("faux") : QString());
    const TImprimeurTexte precedent = DefinirImprimeurTexte(
        [&comptesRendus](const TTexteAImprimer& t) { comptesRendus.append(t.Donnees); });
    test::GardeFouFenetres gardeFou;
    EXPECT_EQ(ExecuterProgrammeOmbrisel(arguments), statut);
    EXPECT_FALSE(gardeFou.Declenche()) << "a window waited for an answer";
    DefinirImprimeurTexte(precedent);
}

// The program's error log.
QString journalProgramme() {
    return RepertoireTemporairePrive() + QStringLiteral("/erreurs_%1.rpt").arg(NomProgramme().toLower());
}

// The "Correction sans effet" lines of the program's error log.
QStringList sansEffetJournal() {
    return AnsiVersUnicode(test::lireFichier(journalProgramme()))
        .split(QStringLiteral("\r\n"))
        .filter(QStringLiteral("Correction sans effet"));
}

class ProgrammeParScript : public ::testing::TestWithParam<std::tuple<TScenario, TLieuBases>> {
protected:
    static void SetUpTestSuite() { enregistrerEtapesScript(); }
    static void TearDownTestSuite() { supprimerSchemaCentral(schema()); }
    static QString schema() {
        return QStringLiteral("test_macro_%1").arg(QCoreApplication::applicationPid());
    }

    void SetUp() override {
        EXIGER_SERVEUR_MARIADB();
        serveur = test::serveurMariaDB();
        surServeur = std::get<1>(GetParam()) == TLieuBases::Serveur;
        TOptionsCabinet options;
        options.racine = dossier.fichier(QStringLiteral("cabinet"));
        options.referencesParColonne = 1;
        options.serveurCentral = TConnexionMariaDB{serveur.socket, serveur.hote, serveur.utilisateur,
                                                   serveur.motDePasse, serveur.port};
        options.schemaCentral = schema();
        options.basesSurServeur = surServeur;
        cabinet = GenererCabinet(options);
        if (surServeur)
            admin().Executer(QStringLiteral(
                "UPDATE prod_commun.DOSSIER SET DOS_DAT_SORTIE = '2024-12-31' WHERE DOS_CODE = '0002'"));
        else
            TJetStore(cabinet.repCommun + QStringLiteral("/C_COMMUN.MDB"))
                .executer(QStringLiteral(
                    "UPDATE DOSSIER SET DOS_DAT_SORTIE = #12/31/2024# WHERE DOS_CODE = \"0002\""));
        doublerUneAnomalie();
        releves().clear();
        QFile::remove(journalProgramme());
    }
    void TearDown() override {
        if (surServeur)
            cabinetServeur.supprimerSchemas(test::SchemasDossiers(cabinet));
        test::OublierProgramme();
    }
    TZuvDataBase& admin() { return cabinetServeur.admin(); }
    // Every document reference of the firm's dossier bases where the program reads them,
    // "<dossier> <table>.<column>=<value>", sorted.
    QStringList references() { return test::ReferencesDossiers(cabinet, surServeur ? &admin() : nullptr); }

    // A planted fault of a column without companion written twice: another reference of its
    // column in its dossier takes its value. Its report line comes twice, and its repair's second
    // statement finds nothing left to change.
    void doublerUneAnomalie() {
        const auto sansCompagnon = [](const TReferenceFautive& f) {
            const auto& colonnes = ColonnesGenerees();
            return std::any_of(colonnes.begin(), colonnes.end(), [&](const TColonneGeneree& c) {
                return f.table == QLatin1String(c.table) && !c.compagnon;
            });
        };
        const auto f = std::find_if(cabinet.anomalies.cbegin(), cabinet.anomalies.cend(), sansCompagnon);
        ASSERT_NE(f, cabinet.anomalies.cend());
        doublee = *f;
        const QString colonne = QStringLiteral("%1 %2.%3=").arg(f->dossier, f->table, f->colonne);
        QString autre;
        for (const QString& r : references())
            if (r.startsWith(colonne) && r.mid(colonne.size()) != f->valeur)
                autre = r.mid(colonne.size());
        ASSERT_FALSE(autre.isEmpty());
        const QString sql =
            QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 = %4").arg(f->table, f->colonne, f->valeur, autre);
        if (surServeur)
            admin().Executer(QString(sql).replace(
                QStringLiteral("UPDATE "), QStringLiteral("UPDATE compta_%1.").arg(f->dossier.toLower())));
        else
            TJetStore(cabinet.repertoiresDossiers[cabinet.codesDossiers.indexOf(f->dossier)] + u'/' +
                      f->base + QStringLiteral(".MDB"))
                .executer(sql);
    }

    // Runs the program with the script; the script's printed reports are kept.
    void executer(const QString& section, bool centraleRefusee, int statut) {
        executerScript(cabinet, serveur, dossier, section, centraleRefusee, statut, comptesRendus);
    }

    test::DossierTemporaire dossier;
    // where the generator writes the central client's file of a firm on the server
    test::CabinetSurServeur cabinetServeur{dossier.fichier(QStringLiteral("config"))};
    test::ServeurMariaDB serveur;
    bool surServeur = false;
    TCabinetGenere cabinet;
    TReferenceFautive doublee; // the fault written twice
    QList<QStringList> comptesRendus;
};

TEST_P(ProgrammeParScript, Scenario) {
    const TScenario& s = std::get<0>(GetParam());
    const QStringList avant = references();
    QList<qint64> numeros;
    for (const QString& r : avant) {
        const QString valeur = r.section(u'=', 1);
        numeros << (valeur.startsWith(QStringLiteral("GED;")) ? NumeroReferenceGED(valeur)
                                                              : valeur.toLongLong());
    }
    ASSERT_FALSE(numeros.isEmpty());
    const QString min = QString::number(*std::min_element(numeros.begin(), numeros.end()));
    // The central server as the generated environment file names it.
    const QString hote = serveur.hote.isEmpty() ? QStringLiteral("127.0.0.1") : serveur.hote;
    const QString serveurCentral = serveur.port > 0 ? hote + u':' + QString::number(serveur.port) : hote;
    auto remplacer = [&](QString t) {
        return t.replace(QStringLiteral("%MIN%"), min)
            .replace(QStringLiteral("%BASE%"), schema())
            .replace(QStringLiteral("%SERVEUR%"), serveurCentral)
            .replace(QStringLiteral("%CONFIG%"), cabinet.fichierConfiguration);
    };

    TInterceptionMessages boites;
    executer(remplacer(QString::fromUtf8(s.script)), s.centraleRefusee, s.statut);

    // "@refus": the server's refusal of the account, as the connection reports it.
    const QString refus = QStringLiteral("Access denied for user '%1'").arg(serveur.utilisateur);
    auto texteAttendu = [&](const QString& attendu, const QString& recu) {
        return attendu == u"@refus" && recu.contains(refus) ? recu : remplacer(attendu);
    };
    // The start-up's warning about the machine's date format depends on the machine's locale.
    QStringList textes = boites.Textes();
    textes.removeIf([](const QString& t) {
        return t.startsWith(QStringLiteral("ATTENTION : le format de date courte"));
    });
    QStringList attendues;
    for (qsizetype i = 0; i < s.boites.size(); ++i)
        attendues << texteAttendu(s.boites[i], textes.value(i));
    EXPECT_EQ(textes, attendues);
    EXPECT_EQ(releves(), s.releves);

    // The files and the bases the run leaves.
    const QStringList fichier1 =
        lignesFichier(cabinet.repTemporaire + QStringLiteral("/Vérification lien GED COMPTA.txt"));
    const QStringList fichier2 =
        lignesFichier(cabinet.repTemporaire + QStringLiteral("/Ligne à vérifier lien GED Compta.txt"));
    QStringList anomalies;
    for (const TReferenceFautive& f : cabinet.anomalies) {
        const auto colonne =
            std::find_if(ColonnesReference.begin(), ColonnesReference.end(),
                         [&](const TColonneReference& r) { return f.table == QLatin1String(r.table); });
        ASSERT_NE(colonne, ColonnesReference.end());
        const TLigneReference l = LigneReference(*colonne, f.dossier, f.valeur, f.compagnon);
        anomalies << (f.autreDossier.isEmpty() ? LigneNonReferencee(l)
                                               : LigneAutreDossier(l, f.autreDossier));
        if (f.dossier == doublee.dossier && f.table == doublee.table)
            anomalies << anomalies.last(); // its two rows, one line each
    }
    anomalies.prepend(enTeteAnomalies);
    anomalies << QStringLiteral("***%1 Enregistrement trouvés***").arg(anomalies.size() - 1);
    // The second statement of the fault written twice, in the runs that repair it.
    const bool suppression = doublee.table == u"DOCUMENT_COMPTE" || doublee.table == u"DOCUMENT_CYCLE" ||
                             doublee.table == u"CORRESP_MODELES_CYCLES";
    const QString sansEffet = QStringLiteral("Correction sans effet sur la base %1 : ").arg(doublee.base) +
                              (suppression ? QStringLiteral("DELETE * FROM %1 WHERE (%2 = %3)")
                                           : QStringLiteral("UPDATE %1 SET %2 = -1 WHERE (%2 = %3)"))
                                  .arg(doublee.table, doublee.colonne, doublee.valeur);
    QStringList apresAttendu = avant;
    QStringList aVerifier; // the lines to verify the report window shows
    switch (s.issue) {
    case TIssue::Rien:
        EXPECT_TRUE(fichier1.isEmpty());
        EXPECT_TRUE(fichier2.isEmpty());
        break;
    case TIssue::Anomalies:
    case TIssue::Reparees:
        EXPECT_EQ(fichier1, anomalies);
        EXPECT_EQ(fichier2, (QStringList{enTeteAVerifier,
                                         QStringLiteral("***0 Lignes à vérifier lien GED Compta***")}));
        if (s.issue == TIssue::Reparees) {
            for (const TReferenceFautive& f : cabinet.anomalies)
                EXPECT_EQ(apresAttendu.removeAll(
                              QStringLiteral("%1 %2.%3=%4").arg(f.dossier, f.table, f.colonne, f.valeur)),
                          f.dossier == doublee.dossier && f.table == doublee.table ? 2 : 1)
                    << f.valeur.toStdString();
        }
        break;
    case TIssue::PlageVidee: {
        apresAttendu.clear();
        for (const QString& r : avant)
            if (r.endsWith(u'=' + min) || r.endsWith(QStringLiteral("=GED;") + min))
                apresAttendu << r;
        const qsizetype n = avant.size() - apresAttendu.size();
        ASSERT_GT(n, 0);
        EXPECT_EQ(fichier1, (QStringList{enTeteAnomalies, QStringLiteral("***0 Enregistrement trouvés***")}));
        ASSERT_EQ(fichier2.size(), n + 2);
        EXPECT_EQ(fichier2.first(), enTeteAVerifier);
        EXPECT_EQ(fichier2.last(), QStringLiteral("***%1 Lignes à vérifier lien GED Compta***").arg(n));
        for (qsizetype i = 1; i <= n; ++i)
            EXPECT_TRUE(fichier2[i].endsWith(QStringLiteral(" est à vérifier dans la base YAV")))
                << fichier2[i].toStdString();
        aVerifier = QStringList{QStringLiteral(" "),
                                QStringLiteral("***Liste des Lignes à vérifier lien GED Compta***")} +
                    fichier2.mid(1);
        break;
    }
    }
    EXPECT_EQ(references(), apresAttendu);
    // A scheduled run that verified nothing says so, naming its script, once.
    EXPECT_EQ(AnsiVersUnicode(test::lireFichier(journalProgramme()))
                  .count(QStringLiteral("script.mac\" : aucune vérification menée à son terme, le traitement "
                                        "programmé n'a pas été fait !")),
              s.rienVerifie ? 1 : 0);
    // Of the repairs, only the second of the fault written twice changed nothing.
    const QStringList sansEffetLignes = sansEffetJournal();
    if (s.issue == TIssue::Reparees || s.issue == TIssue::PlageVidee) {
        ASSERT_EQ(sansEffetLignes.size(), 1) << sansEffetLignes.join(u'\n').toStdString();
        EXPECT_TRUE(sansEffetLignes[0].endsWith(sansEffet)) << sansEffetLignes[0].toStdString();
    } else {
        EXPECT_TRUE(sansEffetLignes.isEmpty()) << sansEffetLignes.join(u'\n').toStdString();
    }

    // The script's report: its first and last lines around the boxes with only OK and the report
    // window's lines.
    QStringList rapport = {QStringLiteral("Scénario")};
    for (const QString& l : s.rapport) {
        if (l == u"@anomalies")
            rapport << anomalies;
        else if (l == u"@plage")
            rapport << enTeteAnomalies << QStringLiteral("***0 Enregistrement trouvés***") << aVerifier;
        else
            rapport << remplacer(l);
    }
    rapport << QStringLiteral("FIN"); // a "FINCR" line is upper-cased whole
    ASSERT_EQ(comptesRendus.size(), 1);
    EXPECT_EQ(comptesRendus[0], rapport);

    // The next pass of a repair, the same script again, finds nothing left: no faulty reference
    // or none in the range, no statement queued (so none without effect), the rows as they were.
    if (s.issue == TIssue::Reparees || s.issue == TIssue::PlageVidee) {
        test::OublierProgramme();
        executer(remplacer(QString::fromUtf8(s.script)), s.centraleRefusee, s.statut);
        EXPECT_EQ(lignesFichier(cabinet.repTemporaire + QStringLiteral("/Vérification lien GED COMPTA.txt")),
                  (QStringList{enTeteAnomalies, QStringLiteral("***0 Enregistrement trouvés***")}));
        EXPECT_EQ(
            lignesFichier(cabinet.repTemporaire + QStringLiteral("/Ligne à vérifier lien GED Compta.txt")),
            (QStringList{enTeteAVerifier, QStringLiteral("***0 Lignes à vérifier lien GED Compta***")}));
        EXPECT_EQ(references(), apresAttendu);
        EXPECT_TRUE(sansEffetJournal().isEmpty()) << sansEffetJournal().join(u'\n').toStdString();
    }
}

// Each scenario on both kinds of firm, but the central base's refusal: on a firm on the server the
// same account opens the commons, and the refused account is a firm that does not open.
std::vector<std::tuple<TScenario, TLieuBases>> scenariosParCabinet() {
    std::vector<std::tuple<TScenario, TLieuBases>> r;
    for (const TScenario& s : scenarios)
        for (TLieuBases g : {TLieuBases::Fichiers, TLieuBases::Serveur})
            if (g == TLieuBases::Fichiers || !s.centraleRefusee)
                r.emplace_back(s, g);
    return r;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ProgrammeParScript, ::testing::ValuesIn(scenariosParCabinet()),
                         [](const ::testing::TestParamInfo<std::tuple<TScenario, TLieuBases>>& i) {
                             return std::string(std::get<0>(i.param).nom) + '_' +
                                    NomLieuBases(std::get<1>(i.param));
                         });

// A firm whose commons and dossier bases live on the private server, its central tables in a
// schema of the test's own; `changer` adjusts the options first.
TCabinetGenere cabinetSurServeur(const test::DossierTemporaire& dossier, const QString& schemaCentral,
                                 const std::function<void(TOptionsCabinet&)>& changer) {
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    TOptionsCabinet options;
    options.racine = dossier.fichier(QStringLiteral("cabinet"));
    options.serveurCentral = TConnexionMariaDB{serveur.socket, serveur.hote, serveur.utilisateur,
                                               serveur.motDePasse, serveur.port};
    options.schemaCentral = schemaCentral;
    options.basesSurServeur = true;
    changer(options);
    return GenererCabinet(options);
}

// A range deletion on a firm whose dossier bases live on the server, whose 401 statements for
// D_COMPTA (a batch of 300, then 101) end with one the server refuses: the base's repairs are one
// server transaction, so none of the first batch stays; the run ends the program in failure, its
// box and the log say where and that the base's repairs were undone.
TEST(ReparationSurServeur, DerniereCorrectionRefuseeToutEstAnnule) {
    EXIGER_SERVEUR_MARIADB();
    enregistrerEtapesScript();
    EnregistrerCoucheDonnees(); // the set-up's own connection, before the program registers it
    test::DossierTemporaire dossier;
    test::CabinetSurServeur surServeur(dossier.fichier(QStringLiteral("config")));
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    const QString schemaCentral = QStringLiteral("test_lot_%1").arg(QCoreApplication::applicationPid());
    const TCabinetGenere cabinet = cabinetSurServeur(dossier, schemaCentral, [](TOptionsCabinet& options) {
        options.nbDossiers = 1;
        options.anomalies = false;
        options.referencesParColonne = 44; // 9 columns of D_COMPTA: 396 statements, RELEVE_BQ's last
    });
    const auto nettoyer = qScopeGuard([&] {
        surServeur.supprimerSchemas(test::SchemasDossiers(cabinet));
        supprimerSchemaCentral(schemaCentral);
        test::OublierProgramme();
    });
    // five bank statements more, read after the others: the 401st statement is the last one's
    const QString base = QStringLiteral("compta_") + cabinet.codesDossiers[0].toLower();
    for (int n = 990001; n <= 990005; ++n)
        surServeur.admin().Executer(
            QStringLiteral("INSERT INTO %1.RELEVE_BQ (DAA_ID) VALUES (%2)").arg(base).arg(n));
    AccesMoteur::ExecuterServeur(
        *surServeur.admin().Moteur(),
        QStringLiteral("CREATE TRIGGER %1.REFUS BEFORE UPDATE ON %1.RELEVE_BQ FOR EACH ROW IF OLD.DAA_ID = "
                       "990005 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'releve verrouille'; END IF")
            .arg(base));
    const QStringList avant = test::ReferencesDossiers(cabinet, &surServeur.admin());
    ASSERT_EQ(
        avant
            .filter(QRegularExpression(QStringLiteral("^\\S+ (ECRITURE|HISTO_ECRITURE|HISTO_LIGNE_ECRITURE|"
                                                      "LIGNE_ECRITURE|CERFA_TVA|CORRESP_MODELES_CYCLES|"
                                                      "DOCUMENT_COMPTE|DOCUMENT_CYCLE|RELEVE_BQ)\\.")))
            .size(),
        401);

    TInterceptionMessages boites;
    QList<QStringList> comptesRendus;
    executerScript(cabinet, serveur, dossier,
                   QStringLiteral("EXECUTER CTRLF5\nEditDebutDAAID SAISIR 1\nEditFinDAAID SAISIR 999999999\n"
                                  "BitBtnTraitement CLIQUER\nCONFIRMATION OUI\n"),
                   false, 1, comptesRendus);

    EXPECT_EQ(test::ReferencesDossiers(cabinet, &surServeur.admin()), avant);
    const QString arret =
        QStringLiteral("Traitement arrêté au dossier %1, base D_COMPTA : une correction a échoué, les "
                       "corrections de cette base ont été annulées.")
            .arg(cabinet.codesDossiers[0]);
    const QStringList textes = boites.Textes();
    EXPECT_TRUE(std::any_of(textes.begin(), textes.end(), [&](const QString& t) {
        return t.startsWith(arret) && t.contains(QStringLiteral("releve verrouille")) &&
               t.contains(
                   QStringLiteral("Ordre n°101 : UPDATE RELEVE_BQ SET DAA_ID = -1 WHERE (DAA_ID = 990005);"));
    })) << textes.join(u'\n').toStdString();
    const QString journal = AnsiVersUnicode(test::lireFichier(journalProgramme()));
    EXPECT_TRUE(journal.contains(arret)) << journal.toStdString();
    // Said once, on one dated line (the server's refusal and the statement with it).
    EXPECT_EQ(journal.count(QStringLiteral("releve verrouille")), 1) << journal.toStdString();
    static const QRegularExpression date(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d "));
    for (const QString& l :
         journal.split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r")), Qt::SkipEmptyParts))
        EXPECT_TRUE(date.match(l).hasMatch()) << l.toStdString();
    // The report files are closed as they stand: the lines to verify of the dossier, no count.
    const QStringList aVerifier =
        lignesFichier(cabinet.repTemporaire + QStringLiteral("/Ligne à vérifier lien GED Compta.txt"));
    ASSERT_FALSE(aVerifier.isEmpty());
    EXPECT_EQ(aVerifier.first(), enTeteAVerifier);
    EXPECT_FALSE(aVerifier.last().endsWith(QStringLiteral("Lignes à vérifier lien GED Compta***")))
        << aVerifier.last().toStdString();
}

// Bad set-ups of a firm, each run as a scheduled check runs the program (the command line of the
// firm, a script that asks for one run and closes): whatever goes wrong, the program ends with a
// non-zero status, the error log names the file or setting at fault (once, or once more in the
// line of a layer that says what it was doing), the person's box (when one is shown) says it
// too, no report file claims a complete run and no window waits.
struct TMiseEnPlace {
    const char* nom;
    // Makes the generated firm faulty; returns the text the log line and the box must hold (as a
    // QString: a text expression returned as such would refer to temporaries already gone).
    std::function<QString(const TCabinetGenere&)> gacher;
    bool serveurCentral = false; // the firm's central tables on the private MariaDB server
    // Log lines that name the cause: the failure's own, and the line of a layer that adds what it
    // was doing (the commons' opening names the table it opened).
    int lignes = 1;
};

std::ostream& operator<<(std::ostream& os, const TMiseEnPlace& m) {
    return os << m.nom;
}

// Bytes that are no text file of any kind.
QByteArray auHasard() {
    QByteArray octets;
    quint32 x = 12345;
    for (int i = 0; i < 4000; ++i) {
        x = x * 1103515245u + 12345u;
        octets.append(char(x >> 24));
    }
    return octets;
}

void ecrireFichier(const QString& chemin, const QByteArray& octets) {
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << chemin.toStdString();
    f.write(octets);
}

const TMiseEnPlace misesEnPlace[] = {
    {"RepCommunAbsent",
     [](const TCabinetGenere& c) -> QString {
         test::ChangerReglage(c, QStringLiteral("RepCommun"), c.racine + QStringLiteral("/Absent"));
         return c.racine + QStringLiteral("/Absent/Base");
     }},
    {"RepTemporaireEstUnFichier",
     [](const TCabinetGenere& c) -> QString {
         const QString fichier = c.racine + QStringLiteral("/temp.txt");
         ecrireFichier(fichier, "x");
         test::ChangerReglage(c, QStringLiteral("RepTemporaire"), fichier);
         return fichier;
     }},
    {"RepComptaAbsent",
     [](const TCabinetGenere& c) -> QString {
         test::ChangerReglage(c, QStringLiteral("RepCompta"), c.racine + QStringLiteral("/Absent"));
         return QStringLiteral("\"%1/Absent\" (RepCompta)").arg(c.racine);
     },
     true},
    {"FichierEnvironnementIllisible",
     [](const TCabinetGenere& c) -> QString {
         ecrireFichier(c.fichierConfiguration, auHasard());
         return c.fichierConfiguration;
     }},
    {"FichierEnvironnementAbsent",
     [](const TCabinetGenere& c) -> QString {
         EXPECT_TRUE(QFile::remove(c.fichierConfiguration));
         return c.fichierConfiguration;
     }},
    {"StructureIllisible",
     [](const TCabinetGenere& c) -> QString {
         ecrireFichier(c.repBase + QStringLiteral("/DB_C_COMMUN.STRUCT"), auHasard());
         return c.repBase + QStringLiteral("/DB_C_COMMUN.STRUCT");
     }},
    // A section line, then a field line that describes nothing of the bases, in every file.
    {"StructureSansLesTables",
     [](const TCabinetGenere& c) -> QString {
         for (const QString& f : QDir(c.repBase).entryList({QStringLiteral("DB_*.STRUCT")}, QDir::Files))
             ecrireFichier(c.repBase + u'/' + f, "#STRUCTURE VERSION:1\r\nECRITURE;A;B\r\n");
         return c.repBase + QStringLiteral("/DB_C_COMMUN.STRUCT");
     },
     false, 2},
    {"StructureVide",
     [](const TCabinetGenere& c) -> QString {
         ecrireFichier(c.repBase + QStringLiteral("/DB_C_COMMUN.STRUCT"), "");
         return c.repBase + QStringLiteral("/DB_C_COMMUN.STRUCT");
     },
     false, 2},
    {"StructureAbsente",
     [](const TCabinetGenere& c) -> QString {
         EXPECT_TRUE(QFile::remove(c.repBase + QStringLiteral("/DB_C_COMMUN.STRUCT")));
         return QStringLiteral("Fichier de structure absent : \"%1/DB_C_COMMUN.STRUCT\"").arg(c.repBase);
     },
     false, 2},
    {"TypeDeChampInconnu",
     [](const TCabinetGenere& c) -> QString {
         const QString f = c.repBase + QStringLiteral("/DB_C_COMMUN.STRUCT");
         ecrireFichier(f, test::lireFichier(f).replace("CABINET;CAB_CODE;VARCHAR", "CABINET;CAB_CODE;TEXTE"));
         return QStringLiteral("TEXTE: Type de donnée non géré !\r\nFichier de structure : \"%1\"").arg(f);
     }},
    {"BaseCentraleInconnue",
     [](const TCabinetGenere& c) -> QString {
         test::ChangerReglage(c, QStringLiteral("YavClientSqlBase"), QStringLiteral("base_inconnue"));
         return QStringLiteral("\"base_inconnue\" (YavClientSqlBase)");
     },
     true},
    // No server needed: nothing answers on port 1 of the loopback.
    {"ServeurCentralInjoignable",
     [](const TCabinetGenere& c) -> QString {
         test::ChangerReglage(c, QStringLiteral("YavClientSQLServeur"), QStringLiteral("127.0.0.1:1"));
         test::ChangerReglage(c, QStringLiteral("YavClientSqlBase"), QStringLiteral("yav"));
         return QStringLiteral("\"127.0.0.1:1\" (YavClientSQLServeur)");
     }},
    // A dossier base that is no base ends the run: its stop message, once.
    {"BaseDossierIllisible",
     [](const TCabinetGenere& c) -> QString {
         ecrireFichier(c.repertoiresDossiers[0] + QStringLiteral("/D_IMMO.MDB"), auHasard());
         return QStringLiteral("Traitement arrêté au dossier %1, base D_IMMO").arg(c.codesDossiers[0]);
     },
     true},
};

class DemarrageEchoue : public ::testing::TestWithParam<TMiseEnPlace> {
protected:
    static QString schema() {
        return QStringLiteral("test_echec_%1").arg(QCoreApplication::applicationPid());
    }
    static void TearDownTestSuite() { supprimerSchemaCentral(schema()); }
    void TearDown() override { test::OublierProgramme(); }

    test::DossierTemporaire dossier;
};

TEST_P(DemarrageEchoue, NommeLaCauseEtFinitEnEchec) {
    const TMiseEnPlace& m = GetParam();
    test::ServeurMariaDB serveur;
    TOptionsCabinet options;
    options.racine = dossier.fichier(QStringLiteral("cabinet"));
    options.nbDossiers = 1;
    options.referencesParColonne = 1;
    if (m.serveurCentral) {
        EXIGER_SERVEUR_MARIADB();
        serveur = test::serveurMariaDB();
        options.serveurCentral = TConnexionMariaDB{serveur.socket, serveur.hote, serveur.utilisateur,
                                                   serveur.motDePasse, serveur.port};
        options.schemaCentral = schema();
    }
    const TCabinetGenere cabinet = GenererCabinet(options);
    const QString cause = m.gacher(cabinet);
    const QString script = QStringLiteral("#FORMOMBRISEL\nTIMER 0\nDEBUT Contrôle\nBitBtnTraitement CLIQUER\n"
                                          "XPBitBtnFermer CLIQUER\nFIN Fin\n");

    TInterceptionMessages boites;
    QList<QStringList> comptesRendus;
    const TImprimeurTexte precedent =
        DefinirImprimeurTexte([&](const TTexteAImprimer& t) { comptesRendus.append(t.Donnees); });
    int statut = 0;
    {
        test::GardeFouFenetres gardeFou;
        statut = ExecuterProgrammeOmbrisel(test::ArgumentsDuCabinet(
            cabinet, serveur, dossier.ecrire(QStringLiteral("script.mac"), script.toUtf8())));
        EXPECT_FALSE(gardeFou.Declenche()) << "a window waited for an answer";
    }
    DefinirImprimeurTexte(precedent);
    EXPECT_NE(statut, 0);

    // The log: one line names the cause (line breaks become blanks there).
    const QString journal = AnsiVersUnicode(test::lireFichier(
        RepertoireTemporairePrive() + QStringLiteral("/erreurs_%1.rpt").arg(NomProgramme().toLower())));
    const QString causeJournal = QString(cause).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    EXPECT_EQ(journal.count(causeJournal), m.lignes) << causeJournal.toStdString() << "\n"
                                                     << journal.toStdString();
    // The person's box says it as well.
    QStringList textes = boites.Textes();
    textes.removeIf([](const QString& t) {
        return t.startsWith(QStringLiteral("ATTENTION : le format de date courte"));
    });
    EXPECT_TRUE(std::any_of(textes.begin(), textes.end(), [&](const QString& t) {
        return t.contains(cause);
    })) << textes.join(u'\n').toStdString();
    // No report file ends as a complete run does, with its count line.
    for (const QString& f : {QStringLiteral("/Vérification lien GED COMPTA.txt"),
                             QStringLiteral("/Ligne à vérifier lien GED Compta.txt")})
        EXPECT_FALSE(test::lireFichier(cabinet.repTemporaire + f).contains("***\r\n") &&
                     AnsiVersUnicode(test::lireFichier(cabinet.repTemporaire + f))
                         .contains(QStringLiteral(" trouvés***")))
            << f.toStdString();
}

INSTANTIATE_TEST_SUITE_P(MisesEnPlace, DemarrageEchoue, ::testing::ValuesIn(misesEnPlace),
                         [](const ::testing::TestParamInfo<TMiseEnPlace>& i) {
                             return std::string(i.param.nom);
                         });

} // namespace

namespace {

// A scheduled run whose script cannot be read ends at once, before the firm opens: the person at
// the screen gets the box, the log the same line, the job its status 1.
TEST(ScriptIllisible, UneBoiteEtLeStatutUnAvantLOuvertureDuCabinet) {
    test::DossierTemporaire dossier;
    const QString absent = dossier.fichier(QStringLiteral("verificaton.mac"));
    QFile::remove(journalProgramme());
    TInterceptionMessages boites;
    {
        test::GardeFouFenetres gardeFou;
        EXPECT_EQ(
            ExecuterProgrammeOmbrisel({QStringLiteral("/CABINET=1"), QStringLiteral("/MACRO=") + absent}), 1);
        EXPECT_FALSE(gardeFou.Declenche()) << "a window waited for an answer";
    }
    test::OublierProgramme();
    const QString erreur = QStringLiteral("Macro->Script \"%1\" illisible (fichier introuvable) : le "
                                          "traitement programmé n'a pas été joué !")
                               .arg(absent);
    EXPECT_TRUE(boites.Textes().contains(erreur)) << boites.Textes().join(u'\n').toStdString();
    EXPECT_EQ(AnsiVersUnicode(test::lireFichier(journalProgramme())).count(erreur), 1);
}

} // namespace

namespace {

// A client connection of the test's own to the private server, on the connector (usable from a
// thread of the test).
class TSessionServeur {
public:
    TSessionServeur() : m_(mysql_init(nullptr)) {
        const test::ServeurMariaDB s = test::serveurMariaDB();
        const QByteArray hote = s.hote.toUtf8(), socket = s.socket.toUtf8();
        if (!mysql_real_connect(m_, hote.isEmpty() ? nullptr : hote.constData(),
                                s.utilisateur.toUtf8().constData(), s.motDePasse.toUtf8().constData(),
                                nullptr, unsigned(s.port), socket.isEmpty() ? nullptr : socket.constData(),
                                0))
            ADD_FAILURE() << mysql_error(m_);
    }
    ~TSessionServeur() { mysql_close(m_); }
    TSessionServeur(const TSessionServeur&) = delete;
    TSessionServeur& operator=(const TSessionServeur&) = delete;
    bool executer(const QString& sql) { return mysql_query(m_, sql.toUtf8().constData()) == 0; }
    // The first column of the first row of a query (-1 when it fails).
    long long nombre(const QString& sql) {
        if (!executer(sql))
            return -1;
        MYSQL_RES* r = mysql_store_result(m_);
        const MYSQL_ROW l = r ? mysql_fetch_row(r) : nullptr;
        const long long n = l && l[0] ? QByteArray(l[0]).toLongLong() : -1;
        if (r)
            mysql_free_result(r);
        return n;
    }

private:
    MYSQL* m_;
};

} // namespace

// A scheduled repair stopped by its scheduler while a base's block waits for a table that another
// session keeps locked (read only) on the dossiers server: SIGTERM ends the program with the
// status 1 and one log line naming the signal and the block under way, the report holds every line
// found, no temporary base is left; the block stopped is whole or undone, never in part, every
// base repaired before it stays repaired, and the next run finds exactly what is left.
TEST(ArretParSignalPendantLesCorrections, BlocEntierOuAnnule) {
    EXIGER_SERVEUR_MARIADB();
    enregistrerEtapesScript();
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    test::DossierTemporaire dossier;
    test::CabinetSurServeur surServeur(dossier.fichier(QStringLiteral("config")));
    const QString schema = QStringLiteral("test_arret_%1").arg(QCoreApplication::applicationPid());
    const TCabinetGenere cabinet = cabinetSurServeur(
        dossier, schema, [](TOptionsCabinet& options) { options.referencesParColonne = 1; });
    const auto fin = qScopeGuard([&] {
        surServeur.supprimerSchemas(test::SchemasDossiers(cabinet));
        supprimerSchemaCentral(schema);
        test::OublierProgramme();
    });
    const auto references = [&] { return test::ReferencesDossiers(cabinet, &surServeur.admin()); };
    const auto presente = [](const QStringList& refs, const TReferenceFautive& f) {
        return refs.contains(QStringLiteral("%1 %2.%3=%4").arg(f.dossier, f.table, f.colonne, f.valeur));
    };
    // The last fault: the repair's last block waits for its table.
    const TReferenceFautive tenue = cabinet.anomalies.last();
    const auto dansLeBloc = [&](const TReferenceFautive& f) {
        return f.dossier == tenue.dossier && f.base == tenue.base;
    };
    QStringList lignes = {enTeteAnomalies};
    for (const TReferenceFautive& f : cabinet.anomalies) {
        const auto colonne =
            std::find_if(ColonnesReference.begin(), ColonnesReference.end(),
                         [&](const TColonneReference& r) { return f.table == QLatin1String(r.table); });
        ASSERT_NE(colonne, ColonnesReference.end());
        const TLigneReference l = LigneReference(*colonne, f.dossier, f.valeur, f.compagnon);
        lignes << (f.autreDossier.isEmpty() ? LigneNonReferencee(l) : LigneAutreDossier(l, f.autreDossier));
    }

    // Another session: the table locked for reading; a watcher sends SIGTERM to this process once
    // the repair's statement waits for it, and lets the lock go when the program has ended (at
    // once if the repair never waited).
    std::promise<void> verrouillee, finie;
    std::atomic<bool> envoye{false};
    std::thread autreSession([&] {
        TSessionServeur session, regard;
        session.executer(
            QStringLiteral("LOCK TABLES compta_%1.%2 READ").arg(tenue.dossier.toLower(), tenue.table));
        verrouillee.set_value();
        for (int i = 0; i < 900 && !envoye; ++i) {
            if (regard.nombre(
                    QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE STATE "
                                   "LIKE 'Waiting for table%' AND INFO LIKE '%%1%'")
                        .arg(tenue.table)) > 0) {
                envoye = true;
                ::kill(::getpid(), SIGTERM);
                break;
            }
            QThread::msleep(100);
        }
        if (envoye)
            finie.get_future().wait();
        session.executer(QStringLiteral("UNLOCK TABLES"));
    });
    verrouillee.get_future().wait();
    QList<QStringList> comptesRendus;
    executerScript(cabinet, serveur, dossier,
                   QStringLiteral("EXECUTER CTRLF2\nBitBtnTraitement CLIQUER\nCONFIRMATION OUI\n"), false, 1,
                   comptesRendus);
    finie.set_value();
    autreSession.join();
    EXPECT_TRUE(envoye.load()) << "the repair never waited for the locked table";

    const QStringList journal =
        AnsiVersUnicode(test::lireFichier(journalProgramme())).split(QStringLiteral("\r\n"));
    const QString ligne =
        QStringLiteral("Programme interrompu par le signal SIGTERM pendant les corrections de la base %1 "
                       "du dossier %2 (faites en entier ou pas du tout) : le travail est arrêté là, "
                       "les fichiers de rapport gardent les lignes trouvées jusque-là ; fin du programme")
            .arg(tenue.base, tenue.dossier);
    EXPECT_EQ(journal.filter(ligne).size(), 1) << journal.join(u'\n').toStdString();
    for (const QString& faute :
         {QStringLiteral("Traitement arrêté au dossier"), QStringLiteral("Erreur lors de l'envoi"),
          QStringLiteral("Lost connection"), QStringLiteral("joué jusqu'au bout")})
        EXPECT_TRUE(journal.filter(faute).isEmpty()) << faute.toStdString();
    EXPECT_EQ(lignesFichier(cabinet.repTemporaire + QStringLiteral("/Vérification lien GED COMPTA.txt")),
              lignes);
    EXPECT_TRUE(QDir(cabinet.repTemporaire).entryList({QStringLiteral("TEMP(*")}, QDir::Files).isEmpty());

    // Once the stopped session is gone from the server: the block whole or undone, the blocks
    // before it done.
    TSessionServeur regard;
    for (int i = 0;
         i < 300 && regard.nombre(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                                 "WHERE INFO LIKE '%%1%' AND INFO NOT LIKE '%PROCESSLIST%'")
                                      .arg(tenue.table)) != 0;
         ++i)
        QThread::msleep(100);
    const QStringList apres = references();
    const bool blocFait = !presente(apres, tenue);
    QStringList reste = {enTeteAnomalies};
    for (qsizetype i = 0; i < cabinet.anomalies.size(); ++i) {
        const TReferenceFautive& f = cabinet.anomalies[i];
        EXPECT_EQ(presente(apres, f), dansLeBloc(f) && !blocFait) << f.table.toStdString();
        if (dansLeBloc(f) && !blocFait)
            reste << lignes[i + 1];
    }
    reste << QStringLiteral("***%1 Enregistrement trouvés***").arg(reste.size() - 1);
    test::OublierProgramme();
    executerScript(cabinet, serveur, dossier, QStringLiteral("BitBtnTraitement CLIQUER\n"), false, 0,
                   comptesRendus);
    EXPECT_EQ(lignesFichier(cabinet.repTemporaire + QStringLiteral("/Vérification lien GED COMPTA.txt")),
              reste);
}
