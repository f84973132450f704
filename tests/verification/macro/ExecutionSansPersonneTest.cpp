// Unattended runs as a firm's scheduled job makes them: the program itself, in a process of its own
// (its own start-up, firm opening and event loop), the firm of the generated environment file
// (central tables on the private MariaDB server), the demo's script, nobody at the screen. Each row
// breaks the firm one way, or the script; whatever breaks, the run ends with its exit status (1:
// the job was not done, 2: done with rows left aside), one log line names the cause (the setting
// and the environment file, the structure file, the script file and its line), every log line has
// one time stamp and a bounded size, none is a notice of the platform, and no lock file outlives
// the run. A run that does not end is killed by the watchdog and fails its row.
#include "SansPersonne.h"
#include "platform/CodePages.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Serveur.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace execution_sans_personne {

namespace {

// The planted fault of a number column that a text will follow in the reading (see the text row).
const TReferenceFautive* fauteNumerique(const TCabinetGenere& c) {
    for (const TReferenceFautive& f : c.anomalies)
        if (f.valeur == QString::number(f.daaId))
            return &f;
    return nullptr;
}

// integer holds.
const QByteArray registreAvecUneValeurIllisible = R"({"format": "ombrisel-registre", "version": 1, "cles": [
  {"nom": "Software", "cles": [{"nom": "TILGO-DREMU", "cles": [{"nom": "Global",
    "valeurs": [{"nom": "Tracer", "type": "chaine", "donnee": "1"}],
    "cles": [{"nom": "ServeursSQL", "valeurs": [
      {"nom": "DelaiConnexion", "type": "entier", "donnee": 7},
      {"nom": "DelaiLecture", "type": "entier", "donnee": 999999999999}]}]}]}]}]})";

const TCas cas[] = {
    {"BaseCentraleInconnue",
     [](const TCabinetGenere& c) -> QStringList {
         test::ChangerReglage(c, QStringLiteral("YavClientSqlBase"), QStringLiteral("base_inconnue"));
         return {QStringLiteral("\"base_inconnue\" (YavClientSqlBase)"),
                 QStringLiteral(
                     "Paramètres YavClientSqlBase et YavClientSQLServeur du fichier d'environnement \"%1\"")
                     .arg(c.fichierConfiguration)};
     },
     1},
    {"BaseCentraleVide",
     [](const TCabinetGenere& c) -> QStringList {
         test::ExecuterSurServeur(QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + schemaVide());
         test::ChangerReglage(c, QStringLiteral("YavClientSqlBase"), schemaVide());
         return {QStringLiteral("\"%1\" (YavClientSqlBase)").arg(schemaVide()), c.fichierConfiguration};
     },
     1},
    // Nothing answers on port 1 of the loopback.
    {"ServeurCentralInjoignable",
     [](const TCabinetGenere& c) -> QStringList {
         test::ChangerReglage(c, QStringLiteral("YavClientSQLServeur"), QStringLiteral("127.0.0.1:1"));
         return {QStringLiteral("\"127.0.0.1:1\" (YavClientSQLServeur)"), c.fichierConfiguration};
     },
     1},
    // A setting of 10 MB: refused by name in a line of bounded size, the box laid out at once.
    {"ReglageDeDixMo",
     [](const TCabinetGenere& c) -> QStringList {
         test::ChangerReglage(c, QStringLiteral("RepCompta"),
                              c.racine + u'/' + QString(10 * 1024 * 1024, u'x'));
         return {QStringLiteral("(RepCompta) introuvable"), QStringLiteral("(texte coupé : "),
                 parametre(c, QStringLiteral("RepCompta"))};
     },
     1},
    // A text in a number column: its row is named by its key and left aside, the rows after it in
    // the table are still read (among them the table's planted fault).
    {"TexteDansUneColonneNumerique",
     [](const TCabinetGenere& c) -> QStringList {
         const TReferenceFautive* f = fauteNumerique(c);
         EXPECT_NE(f, nullptr);
         if (!f)
             return {QStringLiteral("?")};
         const QString base = c.repertoiresDossiers[c.codesDossiers.indexOf(f->dossier)] + u'/' + f->base +
                              QStringLiteral(".MDB");
         // the table's first row, read before the fault's
         const QString sql =
             QStringLiteral("UPDATE %1 SET %2 = 'abc' WHERE rowid = (SELECT MIN(rowid) FROM %1) AND rowid < "
                            "(SELECT rowid FROM %1 WHERE %2 = %3)")
                 .arg(f->table, f->colonne)
                 .arg(f->daaId);
         EXPECT_EQ(test::erreurSQLite(base, sql.toUtf8().constData()), QString());
         return {QStringLiteral("table:%1 Champ:%2 DAA_ID:abc Clé:").arg(f->table, f->colonne),
                 QStringLiteral("ligne ignorée")};
     },
     2},
    casPageEndommageeDansD_REVISION(),
    casBaseD_COMPTATenue(),
    // One value of the user's registry that no 32-bit integer holds: named once, the file's other
    // values kept (the trace goes on), the job done.
    {"RegistreAvecUneValeurIllisible",
     [](const TCabinetGenere&) -> QStringList {
         return {
             QStringLiteral("valeur \"DelaiLecture\" de la clé "
                            "\"HKEY_CURRENT_USER\\Software\\TILGO-DREMU\\Global\\ServeursSQL\" illisible"),
             QStringLiteral("999999999999")};
     },
     0,
     {},
     registreAvecUneValeurIllisible},
    // Lines of garbage, one of them giving the commons folder a value that is no folder.
    {"FichierEnvironnementIllisible",
     [](const TCabinetGenere& c) -> QStringList {
         QFile f(c.fichierConfiguration);
         EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
         f.write("\x01\x7f==\r\n#@!&\r\nRepCommun=\x02zz\x7f\r\n\xff\xfe\r\n");
         return {parametre(c, QStringLiteral("RepCommun")),
                 QStringLiteral("Répertoire \"Base\" introuvable")};
     },
     1},
    {"RepCommunVide",
     [](const TCabinetGenere& c) -> QStringList {
         test::ChangerReglage(c, QStringLiteral("RepCommun"), QString());
         return {QStringLiteral("Paramètre RepCommun vide du fichier d'environnement \"%1\"")
                     .arg(c.fichierConfiguration)};
     },
     1},
    // The structure file names a field the commons do not have.
    {"ChampAbsentDeLaStructure",
     [](const TCabinetGenere& c) -> QStringList {
         const QString fichier = c.repBase + QStringLiteral("/DB_C_COMMUN.STRUCT");
         QByteArray texte = test::lireFichier(fichier);
         const qsizetype ligne = texte.indexOf("CABINET;CAB_CODE;");
         EXPECT_GE(ligne, 0);
         texte.insert(ligne, "CABINET;CAB_INEXISTANT;VARCHAR;10;O;N;\r\n");
         QFile f(fichier);
         EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
         f.write(texte);
         return {QStringLiteral("Fichier de structure : \"%1\"").arg(fichier),
                 QStringLiteral("\"CAB_INEXISTANT\"")};
     },
     1},
};

using ExecutionSansPersonne = SansPersonne<TCas>;

TEST_P(ExecutionSansPersonne, FinitEtNommeLaCause) {
    EXIGER_SERVEUR_MARIADB();
    const TCas& k = GetParam();
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    const TCabinetGenere cabinet = cabinetDuCas(dossier, serveur);
    const QStringList nomme = k.gacher(cabinet);

    // One line names the cause, with all it must say.
    TLancement lancement;
    lancement.registre = k.registre;
    const TExecution r = executerSansPersonne(cabinet, serveur, scriptDemo(), lancement);
    baseTenue.reset();
    verifierExecution(r, k.statut, nomme);
    if (HasFatalFailure())
        return;
    // A base is named by its real cause only (none of these is a password).
    EXPECT_EQ(lignesAvec(r, QStringLiteral("est protégée par un mot de passe")), QStringList());
    // The registry's other values were read: trace mode among them.
    if (!k.registre.isEmpty())
        EXPECT_FALSE(lignesAvec(r, QStringLiteral("TRACE|")).isEmpty());

    // No lock file outlives the run that made it.
    EXPECT_EQ(verrousLaisses(cabinet.racine), QStringList());

    // A job not done leaves no report that could be taken for a sound one.
    const QString rapport = cabinet.repTemporaire + QStringLiteral("/Vérification lien GED COMPTA.txt");
    if (k.statut == 1) {
        EXPECT_FALSE(QFileInfo::exists(rapport));
    }

    // What was left aside hid no other fault: the report holds every planted one but those of the
    // part left aside (a row left aside hides none: the table's own fault is there).
    if (k.statut == 2)
        verifierRapportHorsPartLaissee(cabinet, k.laissee);
}

INSTANTIATE_TEST_SUITE_P(Installations, ExecutionSansPersonne, ::testing::ValuesIn(cas),
                         [](const ::testing::TestParamInfo<TCas>& i) { return std::string(i.param.nom); });

// The scheduled job's script itself at fault, on a sound firm: whatever the fault, the run ends
// with its status, one log line names the script file and the cause (for a stop, the line's number
// in the file and the line as typed), and a job not done writes no report.
enum class TScript {
    Demo,       // the demo's script
    Change,     // the demo's script with a text replaced
    Absent,     // a file that is not there
    Dossier,    // a folder
    Contenu,    // a file holding `apres`
    SansValeur, // "/MACRO=" with nothing after it
    SansEgal,   // "/MACRO" alone
    Profond,    // the demo's script in a folder whose path runs over 600 characters
    YTrema,     // the demo's script in a folder and a file whose names hold "ÿ" and blanks
};

struct TCasScript {
    const char* nom;
    TScript script;
    const char* avant; // the text of the demo's script replaced, and what replaces it
    const char* apres;
    // What the log line says after the script's file name; empty: no line names a fault.
    QString cause;
    int statut;
    // Run after a good run of the demo's script on the same firm, whose reports stay.
    bool apresUneBonne = false;
};

const QString aucuneVerification =
    QStringLiteral(" : aucune vérification menée à son terme, le traitement programmé n'a pas été fait !");
const QString sansFichier = QStringLiteral(
    " illisible (aucun fichier indiqué après /MACRO=) : le traitement programmé n'a pas été joué !");

std::ostream& operator<<(std::ostream& os, const TCasScript& c) {
    return os << c.nom;
}

const TCasScript casScripts[] = {
    // Its last line closes the window: the script is still played to its end.
    {"ScriptDeLaDemo", TScript::Demo, nullptr, nullptr, joueJusquAuBout, 0},
    // The whole path is read, past the command line's window of old.
    {"CheminDeSixCentsCaracteres", TScript::Profond, nullptr, nullptr, joueJusquAuBout, 0},
    // A "ÿ" of the path is kept, its blanks too (a town's name: L'Haÿ-les-Roses).
    {"CheminAvecYTrema", TScript::YTrema, nullptr, nullptr, joueJusquAuBout, 0},
    {"ScriptAbsent", TScript::Absent, nullptr, nullptr, QStringLiteral(" illisible (fichier introuvable)"),
     1},
    {"RepertoireDonneCommeScript", TScript::Dossier, nullptr, nullptr,
     QStringLiteral(" illisible (c'est un répertoire)"), 1},
    {"ComposantMalOrthographie", TScript::Change, "BitBtnTraitement", "BitBtnTraitment",
     QStringLiteral(
         " arrêté à la ligne 5 (BitBtnTraitment CLIQUER) : Macro->Composant BITBTNTRAITMENT non trouvé !"),
     1},
    {"ComposantAvecCaracteresDeControle", TScript::Change, "BitBtnTraitement", "BitBtn\x01Trai\x1btement",
     QStringLiteral(" arrêté à la ligne 5 (BitBtn\\x01Trai\\x1Btement CLIQUER) : Macro->Composant "
                    "BITBTN\\x01TRAI\\x1BTEMENT "
                    "non trouvé !"),
     1},
    // The window closed before its section is done: the program ends with a line unplayed.
    {"FermetureAvantLaFinDuScript", TScript::Change, "BitBtnTraitement CLIQUER\nXPBitBtnFermer CLIQUER",
     "XPBitBtnFermer CLIQUER\nBitBtnTraitement CLIQUER",
     QStringLiteral(
         " arrêté à la ligne 6 (BitBtnTraitement CLIQUER) : Macro->Programme terminé avant la fin du script"),
     1},
    {"SectionInconnue", TScript::Change, "#FORMOMBRISEL", "#FormInconnue",
     QStringLiteral(
         " arrêté à la ligne 3 (#FormInconnue) : Macro->Ligne jouée par aucune fenêtre : fin du programme"),
     1},
    // The player passes a CLIQUER whose text is not one it clicks on (its own rule): the script
    // plays to its end, but nothing was verified.
    {"CliquerSuiviDUnCommentaire", TScript::Change, "BitBtnTraitement CLIQUER",
     "BitBtnTraitement CLIQUER ; lance la vérification", aucuneVerification, 1},
    // The same after a good run: yesterday's reports are there, the job is still not done.
    {"CliquerSuiviDUnCommentaireApresUneBonne", TScript::Change, "BitBtnTraitement CLIQUER",
     "BitBtnTraitement CLIQUER ; lance la vérification", aucuneVerification, 1, true},
    // A window's section without DEBUT ... FIN: the player skips to the end of the script.
    {"SectionSansDebut", TScript::Change, "BitBtnTraitement CLIQUER",
     "#CHOIXENREGDOSSIER\nBitBtnOk CLIQUER\nBitBtnTraitement CLIQUER", aucuneVerification, 1},
    {"FermetureSeule", TScript::Change, "BitBtnTraitement CLIQUER\n", "", aucuneVerification, 1},
    {"ScriptVide", TScript::Contenu, nullptr, "", aucuneVerification, 1},
    {"ScriptDeCommentaires", TScript::Contenu, nullptr, "; copie du partage\r\n\r\n  ; rien d'autre\r\n",
     aucuneVerification, 1},
    {"MacroSansValeur", TScript::SansValeur, nullptr, nullptr, sansFichier, 1},
    {"MacroSansEgal", TScript::SansEgal, nullptr, nullptr, sansFichier, 1},
};

// The "/MACRO=" value of a row, its script made in the folder (empty: no file named).
QString scriptDuCas(const TCasScript& k, const test::DossierTemporaire& d) {
    switch (k.script) {
    case TScript::Demo:
        return scriptDemo();
    case TScript::Absent:
        return d.fichier(QStringLiteral("verificaton.macro"));
    case TScript::Dossier:
        return d.chemin();
    case TScript::Contenu:
        return d.ecrire(QStringLiteral("verification.macro"), k.apres);
    case TScript::SansValeur:
    case TScript::SansEgal:
        return QString();
    case TScript::Profond:
        return d.ecrire(QString(200, u'p') + u'/' + QString(200, u'q') + u'/' + QString(200, u'r') +
                            QStringLiteral("/verification.macro"),
                        test::lireFichier(scriptDemo()));
    case TScript::YTrema:
        return d.ecrire(QStringLiteral("L'Haÿ-les-Roses ÿ/vérification ÿ.macro"),
                        test::lireFichier(scriptDemo()));
    case TScript::Change:
        break;
    }
    QByteArray texte = test::lireFichier(scriptDemo());
    EXPECT_TRUE(texte.contains(k.avant)) << k.avant;
    texte.replace(k.avant, k.apres);
    return d.ecrire(QStringLiteral("verification.macro"), texte);
}

using ScriptSansPersonne = SansPersonne<TCasScript>;

TEST_P(ScriptSansPersonne, FinitEtNommeLaCause) {
    EXIGER_SERVEUR_MARIADB();
    const TCasScript& k = GetParam();
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    const TCabinetGenere cabinet = cabinetDuCas(dossier, serveur);
    const test::DossierTemporaire scripts;
    const QString script = scriptDuCas(k, scripts);
    QStringList nomme;
    if (k.cause == joueJusquAuBout)
        nomme << k.cause;
    else if (!k.cause.isEmpty())
        nomme << QStringLiteral("Macro->Script \"%1\"").arg(script) + k.cause;
    TLancement lancement;
    if (k.script == TScript::SansValeur)
        lancement.argumentMacro = QStringLiteral("/MACRO=");
    else if (k.script == TScript::SansEgal)
        lancement.argumentMacro = QStringLiteral("/MACRO");

    const QString rapport = cabinet.repTemporaire + QStringLiteral("/Vérification lien GED COMPTA.txt");
    if (k.apresUneBonne) {
        verifierExecution(executerSansPersonne(cabinet, serveur), 0, {joueJusquAuBout});
        ASSERT_TRUE(QFileInfo::exists(rapport));
    }
    const TExecution r = executerSansPersonne(cabinet, serveur, script, lancement);
    verifierExecution(r, k.statut, nomme);
    EXPECT_EQ(QFileInfo::exists(rapport), k.statut == 0 || k.apresUneBonne);
    // A script played to its end says so, whatever the window's closing.
    if (k.cause == aucuneVerification)
        EXPECT_EQ(lignesAvec(r, joueJusquAuBout).size(), 1) << r.journal.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptSansPersonne, ::testing::ValuesIn(casScripts),
                         [](const ::testing::TestParamInfo<TCasScript>& i) {
                             return std::string(i.param.nom);
                         });

} // namespace

} // namespace execution_sans_personne
