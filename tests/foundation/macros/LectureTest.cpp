// Replay of UI macro scripts on test windows: a whole input session, windows opened by the
// script, errors of the script, the control file and the instructions that reach outside.
#include "Fiches.h"
#include "foundation/echanges/U_UtilsDiversProcessus.h"
#include "foundation/noyau/U_DemarrageFondation.h"
#include "foundation/noyau/U_Executer.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/CodePages.h"
#include "tests/support/Macros.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using test::FicheClient;
using test::ScriptMacroTest;

namespace {

std::atomic<int> g_etapes{0};

class TEtapeCompteur : public TExecuter {
public:
    void Executer() override { ++g_etapes; }
};

class TEtapeEnErreur : public TExecuter {
public:
    void Executer() override { throw Exception(QStringLiteral("Étape en échec")); }
};

void enregistrerEtapes() {
    EnregistrerClasseExecuter<TEtapeCompteur>(QStringLiteral("TEtapeCompteur"));
    EnregistrerClasseExecuter<TEtapeEnErreur>(QStringLiteral("TEtapeEnErreur"));
}

QString journal() {
    return AnsiVersUnicode(test::lireFichier(NomFichierErreurs()));
}

// The library started as the program starts it (error log on), stopped at the end.
struct BibliothequeDemarree {
    explicit BibliothequeDemarree(const QStringList& arguments = {}) { DemarrerUtilsDivers(arguments); }
    ~BibliothequeDemarree() { ArreterUtilsDivers(); }
};

} // namespace

// A whole input session: typing, keys, choices, ticks, a tab, a list, a modal window opened by a
// click and replaying its own section, a confirmation answered by the script, an information box
// copied to the report, and the report printed at the end.
TEST(LectureMacro, SaisieCompleteDUnClient) {
    ScriptMacroTest script("; Saisie d'un client de bout en bout\r\n"
                           "#FicheClient\r\n"
                           "DEBUT Saisie du client\r\n"
                           "EditNom SAISIR Dupont\r\n"
                           "EditNom SAISIR +-Martin\r\n"
                           "EditVille TOUCHE P\r\n"
                           "EditVille TOUCHE a\r\n"
                           "EditVille TOUCHE ESPACE\r\n"
                           "EditVille TOUCHE U\r\n"
                           "ComboPays INDEX 1\r\n"
                           "CheckActif CLIQUER VRAI\r\n"
                           "GroupeType INDEX 1\r\n"
                           "Pages INDEX 1\r\n"
                           "ListeOptions FOCALISER\r\n"
                           "ListeOptions CLIQUER\r\n"
                           "BoutonDetail CLIQUER\r\n"
                           "  #FicheDetail\r\n"
                           "  MESSAGE Détail \"ouvert\"\r\n"
                           "  EditCommentaire SAISIR Client fidèle\r\n"
                           "  BoutonOK CLIQUER\r\n"
                           "BoutonValider CLIQUER\r\n"
                           "CONFIRMATION OUI\r\n"
                           "FINCR Client saisi\r\n");
    TInterceptionMessages boites;
    test::GardeFouFenetres gardeFou;
    FicheClient fiche;
    EXPECT_EQ(fiche.exec(), QDialog::Accepted);
    EXPECT_FALSE(gardeFou.Declenche());

    EXPECT_EQ(fiche.EditNom->text(), QStringLiteral("DUPONT-MARTIN")) << "instruction lines are upper-cased";
    EXPECT_EQ(fiche.EditVille->text(), QStringLiteral("PA U"));
    EXPECT_EQ(fiche.ComboPays->currentIndex(), 1);
    EXPECT_EQ(fiche.PaysChoisis, QList<int>({1})) << "the choice is announced as a person's";
    EXPECT_TRUE(fiche.CheckActif->isChecked());
    EXPECT_TRUE(fiche.RadioSociete->isChecked());
    EXPECT_FALSE(fiche.RadioParticulier->isChecked());
    EXPECT_EQ(fiche.Pages->currentIndex(), 1);
    EXPECT_EQ(fiche.ListeOptions->currentRow(), 0);
    EXPECT_EQ(fiche.ListeOptions->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(fiche.ResultatDetail, QDialog::Accepted);
    EXPECT_EQ(fiche.Commentaire, QStringLiteral("CLIENT FIDÈLE"));

    ASSERT_EQ(boites.Messages().size(), 2);
    EXPECT_EQ(boites.Messages()[0].Type, mtConfirmation);
    EXPECT_EQ(boites.Messages()[1].Texte, QStringLiteral("Client \"DUPONT-MARTIN\" enregistré"));
    EXPECT_FALSE(EstModeMacro()) << "every line was played";
    ASSERT_EQ(script.ComptesRendus().size(), 1);
    EXPECT_EQ(script.ComptesRendus()[0].Titre, QStringLiteral("Compte-rendu multi-traitement"));
    EXPECT_EQ(
        script.DernierCompteRendu(),
        QStringList({QStringLiteral("Saisie du client"), QStringLiteral("Détail ouvert"),
                     QStringLiteral("Client DUPONT-MARTIN enregistré"), QStringLiteral("CLIENT SAISI")}));
}

// Without a message handler the boxes answered by the script are really shown a moment, and the
// window's own closing ends the replay; "FIN" after it is played once the replay has ended.
TEST(LectureMacro, BoitesReellesEtFinApresFermeture) {
    ScriptMacroTest script("#FICHECLIENT\n"
                           "EditNom SAISIR Durand\n"
                           "BoutonValider CLIQUER\n"
                           "CONFIRMATION OUI\n"
                           "FIN Terminé\n"
                           "MESSAGE suite\n");
    test::GardeFouFenetres gardeFou;
    FicheClient fiche;
    EXPECT_EQ(fiche.exec(), QDialog::Accepted);
    EXPECT_FALSE(gardeFou.Declenche());
    EXPECT_EQ(LigneMacro, 5) << "only the \"FIN\" line after the closing";
    EXPECT_EQ(CompteRenduMacro->Donnees,
              QStringList({QStringLiteral("Client DURAND enregistré"), QStringLiteral("Terminé")}));
}

// A window opened without modality by a click replays its section during the pause that follows
// the click; the first window then goes on.
TEST(LectureMacro, FenetreNonModaleOuverteParUnClic) {
    ScriptMacroTest script("#FICHECLIENT\n"
                           "BoutonApercu CLIQUER\n"
                           "#FICHEDETAIL\n"
                           "EditCommentaire SAISIR vu\n"
                           "BoutonOK CLIQUER\n"
                           "EditNom SAISIR retour\n"
                           "BoutonResultat CLIQUER\n");
    test::GardeFouFenetres gardeFou;
    FicheClient fiche;
    EXPECT_EQ(fiche.exec(), mrYes) << "a result set without closing closes the window after the replay";
    EXPECT_FALSE(gardeFou.Declenche());
    EXPECT_EQ(fiche.Commentaire, QStringLiteral("VU"));
    EXPECT_EQ(fiche.EditNom->text(), QStringLiteral("RETOUR"));
    EXPECT_FALSE(EstModeMacro());
}

TEST(LectureMacro, FenetreNonModaleFermeeApresLaLecture) {
    ScriptMacroTest script("#FICHECLIENT\nBoutonResultat CLIQUER\n");
    FicheClient fiche;
    fiche.show();
    EXPECT_TRUE(test::AttendreQue([&] { return !fiche.isVisible(); }));
    EXPECT_FALSE(EstModeMacro());
}

// A section of a window that was not opened is passed up to the "FIN" of its first "DEBUT",
// nested blocks included.
TEST(LectureMacro, SectionDUneFenetreNonOuverteSautee) {
    ScriptMacroTest script("#FICHECLIENT\n"
                           "MESSAGE avant\n"
                           "#FICHEABSENTE\n"
                           "EditNom SAISIR hors bloc\n"
                           "DEBUT bloc\n"
                           "DEBUT imbriqué\n"
                           "FIN\n"
                           "EditNom SAISIR dedans\n"
                           "FIN bloc\n"
                           "EditVille SAISIR après\n"
                           "FINCR fin\n");
    FicheClient fiche;
    fiche.GererMacros = false;
    fiche.show();
    fiche.ExecuterMacro();
    EXPECT_TRUE(fiche.EditNom->text().isEmpty());
    EXPECT_EQ(fiche.EditVille->text(), QStringLiteral("APRÈS"));
    EXPECT_EQ(script.DernierCompteRendu(), QStringList({QStringLiteral("avant"), QStringLiteral("FIN")}));
}

TEST(LectureMacro, SectionDUneAutreFenetreNeDemarrePas) {
    ScriptMacroTest script("#FICHEDETAIL\nEditNom SAISIR x\n");
    FicheClient fiche;
    fiche.GererMacros = false;
    fiche.show();
    fiche.ExecuterMacro();
    EXPECT_EQ(LigneMacro, 0);
    EXPECT_TRUE(fiche.EditNom->text().isEmpty());
}

// Script errors never raise: their text goes to the report and the replay jumps to the last line
// (which prints the report); the instructions in between are not played. The script counts as
// stopped, and the error log names the line (its number in the file, as typed) and the cause.
TEST(LectureMacro, ErreursDuScript) {
    enregistrerEtapes();
    struct Cas {
        const char* ligne;
        QString compteRendu;
        QString ligneJournal; // the line as the log shows it, when it is not the line itself
    } cas[] = {
        {"Inconnu SAISIR x", QStringLiteral("Macro->Composant INCONNU non trouvé !"), {}},
        {"EditNom TAPER x", QStringLiteral("Macro->Instruction TAPER non connue !"), {}},
        {"CONFIRMATION OUI", QStringLiteral("Macro->Composant CONFIRMATION non trouvé !"), {}},
        {"EXECUTER TEtapeAbsente ; param", QStringLiteral("Macro->Classe TETAPEABSENTE non trouvée !"), {}},
        {"EXECUTER TEtapeEnErreur", QStringLiteral("Étape en échec"), {}},
        {"SQL Compta DELETE FROM CLIENT",
         QStringLiteral("Macro->Instruction SQL non disponible (base COMPTA) !"),
         {}},
        {"TIMER dix", QString(), {}}, // the conversion error's own text
        {"ComboPays INDEX premier", QString(), {}},
        {"Edit\x01Nom\tSAISIR x", QStringLiteral("Macro->Composant EDIT\\x01NOM\\x09SAISIR non trouvé !"),
         QStringLiteral("Edit\\x01Nom\\x09SAISIR x")},
        // bytes Windows-1252 leaves undefined (the script is read in that code page)
        {"Edit\x81Nom\x9d SAISIR x", QStringLiteral("Macro->Composant EDIT\\x81NOM\\x9D non trouvé !"),
         QStringLiteral("Edit\\x81Nom\\x9D SAISIR x")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.ligne);
        const BibliothequeDemarree bibliotheque;
        ScriptMacroTest script("; essai\n\n#FICHECLIENT\n" + QByteArray(c.ligne) +
                               "\nEditNom SAISIR jamais\nFINCR fin\n");
        EXPECT_FALSE(ScriptMacroArrete());
        FicheClient fiche;
        fiche.GererMacros = false;
        fiche.show();
        fiche.ExecuterMacro();
        EXPECT_FALSE(EstModeMacro());
        EXPECT_FALSE(fiche.EnExecutionMacro());
        EXPECT_TRUE(fiche.EditNom->text().isEmpty());
        const QStringList rapport = script.DernierCompteRendu();
        ASSERT_EQ(rapport.size(), 2);
        if (c.ligneJournal.isEmpty() && !c.compteRendu.isEmpty())
            EXPECT_EQ(rapport[0], c.compteRendu);
        else
            EXPECT_FALSE(rapport[0].isEmpty());
        EXPECT_EQ(rapport[1], QStringLiteral("FIN"))
            << "only \"DEBUT\", \"FIN\" and \"MESSAGE\" keep their case";
        EXPECT_TRUE(ScriptMacroArrete());
        const QString ligne = c.ligneJournal.isEmpty() ? QString::fromUtf8(c.ligne) : c.ligneJournal;
        const QString cause = c.ligneJournal.isEmpty() ? rapport[0] : c.compteRendu;
        const QStringList lignes =
            journal().split(QStringLiteral("\r\n")).filter(QStringLiteral(" arrêté à la ligne "));
        ASSERT_EQ(lignes.size(), 1) << journal().toStdString();
        EXPECT_TRUE(lignes[0].contains(QStringLiteral("Macro->Script \"")) &&
                    lignes[0].contains(QStringLiteral("script.mac\"")))
            << lignes[0].toStdString();
        EXPECT_TRUE(lignes[0].endsWith(QStringLiteral(" arrêté à la ligne 4 (%1) : %2").arg(ligne, cause)))
            << lignes[0].toStdString();
        // the log reads whole as Windows-1252
        const QByteArray brut = test::lireFichier(NomFichierErreurs());
        for (const char octet : {'\x81', '\x8d', '\x8f', '\x90', '\x9d'})
            EXPECT_FALSE(brut.contains(octet)) << int(uchar(octet));
    }
}

// A stop on a line of 200,000 characters: the log's line quotes the line within bounds and keeps
// its cause whole (the component's name in it quoted within bounds too).
TEST(LectureMacro, ArretSurUneLigneImmenseGardeSaCause) {
    const BibliothequeDemarree bibliotheque;
    const QByteArray immense(200000, 'a');
    ScriptMacroTest script("#FICHECLIENT\n" + immense + " CLIQUER\nFIN fin\n");
    FicheClient fiche;
    fiche.GererMacros = false;
    fiche.show();
    fiche.ExecuterMacro();
    ASSERT_TRUE(ScriptMacroArrete());
    const QStringList lignes =
        journal().split(QStringLiteral("\r\n")).filter(QStringLiteral(" arrêté à la ligne "));
    ASSERT_EQ(lignes.size(), 1);
    EXPECT_LT(lignes[0].size(), LongueurMaxLigneJournal);
    EXPECT_TRUE(lignes[0].contains(QStringLiteral(" arrêté à la ligne 2 (") + QString(200, u'a') +
                                   QStringLiteral(" [...] (texte coupé : 200008 caractères)) : ")))
        << lignes[0].left(1000).toStdString();
    EXPECT_TRUE(lignes[0].endsWith(QStringLiteral(" : Macro->Composant ") + QString(200, u'A') +
                                   QStringLiteral(" [...] (texte coupé : 200000 caractères) non trouvé !")))
        << lignes[0].right(1000).toStdString();
}

// A last line that fails ends the script: it is not played again.
TEST(LectureMacro, DerniereLigneEnEchecJoueeUneFois) {
    struct Cas {
        const char* script;
        bool impressionEnEchec;
    } cas[] = {
        {"#FICHECLIENT\nMESSAGE a\nInconnu CLIQUER\n", false},
        {"#FICHECLIENT\nMESSAGE a\nFINCR\n", true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.script);
        ScriptMacroTest script(c.script);
        int impressions = 0;
        TImprimeurTexte precedent;
        if (c.impressionEnEchec)
            precedent = DefinirImprimeurTexte([&](const TTexteAImprimer&) {
                ++impressions;
                throw Exception(QStringLiteral("Imprimante absente"));
            });
        FicheClient fiche;
        fiche.GererMacros = false;
        fiche.show();
        fiche.ExecuterMacro();
        if (c.impressionEnEchec)
            DefinirImprimeurTexte(precedent);
        EXPECT_FALSE(EstModeMacro());
        EXPECT_EQ(CompteRenduMacro->Donnees.size(), 2);
        EXPECT_EQ(impressions, c.impressionEnEchec ? 1 : 0);
    }
}

// "SQL" goes to the data layer's hook, "LANCEPRG" opens a document with the case of the line as
// typed, "EXECUTER" runs a registered step; statements and programs go to the error log.
TEST(LectureMacro, InstructionsVersLExterieur) {
    enregistrerEtapes();
    static QString ouvert;
    DefinirOuvreurDocument([](const QString& document, const QString&) {
        ouvert = document;
        return true;
    });
    QStringList requetes;
    const TExecuteurSQLMacro precedent =
        DefinirExecuteurSQLMacro([&](const QString& base, const QString& sql) { requetes << base << sql; });
    test::DossierTemporaire dossier;
    const QString document = dossier.ecrire(QStringLiteral("Notes Client.txt"), "x");
    BibliothequeDemarree bibliotheque;
    g_etapes = 0;
    ScriptMacroTest script("#FICHECLIENT\n"
                           "SQL Compta UPDATE Client SET Nom = 'x'\n"
                           "LANCEPRG " +
                           document.toUtf8() +
                           " ; -a\n"
                           "EXECUTER tetapecompteur ; ignoré\n"
                           "IMPRIMANTE PDF;1\n"
                           "TIMER 0\n"
                           "FINCR\n");
    FicheClient fiche;
    fiche.GererMacros = false;
    fiche.show();
    fiche.ExecuterMacro();
    DefinirExecuteurSQLMacro(precedent);
    DefinirOuvreurDocument(nullptr);

    EXPECT_EQ(requetes,
              QStringList({QStringLiteral("COMPTA"), QStringLiteral("UPDATE CLIENT SET NOM = 'X'")}));
    EXPECT_EQ(ouvert, document);
    EXPECT_EQ(g_etapes, 1);
    EXPECT_TRUE(script.DernierCompteRendu().isEmpty());
    const QString log = journal();
    EXPECT_TRUE(log.contains(QStringLiteral("UPDATE CLIENT SET NOM = 'X'")));
    EXPECT_TRUE(log.contains(QStringLiteral("Macro->Programme : ") + document + QStringLiteral(" -a")));
}

TEST(LectureMacro, ProgrammeNonLanceDansLeCompteRendu) {
    DefinirOuvreurDocument([](const QString&, const QString&) { return false; });
    ScriptMacroTest script("#FICHECLIENT\nLANCEPRG /chemin/Absent.pdf\nMESSAGE suite\nFINCR\n");
    FicheClient fiche;
    fiche.GererMacros = false;
    fiche.show();
    fiche.ExecuterMacro();
    DefinirOuvreurDocument(nullptr);
    EXPECT_EQ(script.DernierCompteRendu(),
              QStringList({QStringLiteral("Macro->Programme /chemin/Absent.pdf non lancé !"),
                           QStringLiteral("suite")}));
}

// The control file: "STOP" ends the replay at the last line and removes the file; "PAUSE" holds
// the replay until the file reads "LECTURE" (or "STOP"); a file being rewritten keeps the pause.
TEST(LectureMacro, FichierDeControle) {
    enregistrerEtapes();
    struct Cas {
        const char* nom;
        QByteArray avant;          // written before the replay
        QList<QByteArray> pendant; // written in turn from another thread during the replay
        int etapes;                // steps played
        bool stoppe;
    } cas[] = {
        {"stop", "STOP\r\n", {}, 0, true},
        {"pause puis lecture", "PAUSE", {"", "LECT", "LECTURE"}, 1, false},
        {"pause puis stop", "PAUSE\r\n", {"STOP"}, 0, true},
        {"autre texte", "PAUSE ", {}, 1, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        ScriptMacroTest script("#FICHECLIENT\nEXECUTER TEtapeCompteur\nFINCR fin\n");
        g_etapes = 0;
        ScriptMacroTest::EcrireControle(c.avant);
        std::atomic<int> etapesPendantPause{-1};
        std::thread controleur([&] {
            for (const QByteArray& texte : c.pendant) {
                QThread::msleep(600); // more than one reading of the file
                etapesPendantPause = g_etapes.load();
                ScriptMacroTest::EcrireControle(texte);
            }
        });
        FicheClient fiche;
        fiche.GererMacros = false;
        fiche.show();
        fiche.ExecuterMacro();
        controleur.join();
        EXPECT_EQ(g_etapes, c.etapes);
        if (!c.pendant.isEmpty()) {
            EXPECT_EQ(etapesPendantPause, 0) << "the replay waited";
        }
        EXPECT_EQ(script.DernierCompteRendu().contains(QStringLiteral("Traitement stoppé par l'utilisateur")),
                  c.stoppe);
        EXPECT_EQ(QFile::exists(FichierControleMacro()), !c.stoppe);
        EXPECT_EQ(ScriptMacroArrete(), c.stoppe) << "the job the script asked for was not done";
        EXPECT_FALSE(EstModeMacro());
    }
}

TEST(LectureMacro, ProcessusTermineALaFinDuScript) {
    QProcess processus;
    processus.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(processus.waitForStarted());
    ScriptMacroTest script("#FICHECLIENT\nMESSAGE a\nMESSAGE b\n");
    FicheClient fiche;
    fiche.GererMacros = false;
    fiche.show();
    fiche.ExecuterMacro(processus.processId());
    EXPECT_TRUE(processus.waitForFinished(5000));
    EXPECT_EQ(processus.exitStatus(), QProcess::CrashExit);
}

// The library start-up loads the script named by "/MACRO=" and reads the names mode.
TEST(LectureMacro, ScriptDeLaLigneDeCommande) {
    test::DossierTemporaire dossier;
    const QString fichier =
        dossier.ecrire(QStringLiteral("Script.mac"), "#FicheClient\nmessage D\xE9part\n"); // Windows-1252
    ScriptMacroTest::EcrireControle("STOP");
    {
        BibliothequeDemarree bibliotheque({QStringLiteral("/MACRO=") + fichier, QStringLiteral("/NOMS")});
        EXPECT_TRUE(EstModeMacro());
        EXPECT_TRUE(ModeNoms);
        ASSERT_TRUE(ScriptMacro);
        EXPECT_EQ(*ScriptMacro,
                  QStringList({QStringLiteral("#FICHECLIENT"), QStringLiteral("MESSAGE Départ")}));
        EXPECT_FALSE(QFile::exists(FichierControleMacro())) << "an old control file is removed";
    }
    EXPECT_FALSE(ScriptMacro);
    EXPECT_FALSE(ModeNoms);
}

// A "/MACRO=" script that cannot be read: one log line names the file and why, no script is
// loaded, and the run stays one that nobody attends (its boxes do not wait). A pipe is not read:
// nothing would ever come out of it.
TEST(LectureMacro, ScriptIllisibleDeLaLigneDeCommande) {
    test::DossierTemporaire dossier;
    const QString pipe = dossier.fichier(QStringLiteral("tube.mac"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString refuse = dossier.ecrire(QStringLiteral("refusé.mac"), "#FicheClient\n");
    ASSERT_TRUE(QFile::setPermissions(refuse, QFileDevice::WriteOwner));
    const bool root = ::geteuid() == 0; // reads whatever the permissions say
    // a folder the user may not enter hides its script
    const QString cache = dossier.ecrire(QStringLiteral("fermé/script.mac"), "#X\n");
    const QString ferme = dossier.fichier(QStringLiteral("fermé"));
    ASSERT_TRUE(QFile::setPermissions(ferme, QFileDevice::WriteOwner));
    // a path longer than a command line's window of old: named whole
    const QString profond = dossier.chemin() + QStringLiteral("/") + QString(240, u'r') + u'/' +
                            QString(240, u's') + QStringLiteral("/absent.mac");
    const struct {
        QString fichier;
        const char* raison;
        QString argument; // when it is not "/MACRO=" and the file
    } cas[] = {
        {dossier.fichier(QStringLiteral("absent.mac")), "fichier introuvable", {}},
        {profond, "fichier introuvable", {}},
        {dossier.chemin(), "c'est un répertoire", {}},
        {pipe, "ce n'est pas un fichier", {}},
        {refuse, root ? nullptr : "lecture refusée", {}},
        {cache, root ? nullptr : "accès refusé à son répertoire", {}},
        // no file named: a scheduler's variable left unset
        {QString(), "aucun fichier indiqué après /MACRO=", QStringLiteral("/MACRO=")},
        {QString(), "aucun fichier indiqué après /MACRO=", QStringLiteral("/macro")},
    };
    for (const auto& c : cas) {
        if (!c.raison)
            continue;
        SCOPED_TRACE(c.raison);
        const BibliothequeDemarree bibliotheque(
            {QStringLiteral("/CABINET=1"),
             c.argument.isEmpty() ? QStringLiteral("/MACRO=") + c.fichier : c.argument,
             QStringLiteral("/UTIL=ADMIN")});
        const QString erreur =
            QStringLiteral("Macro->Script \"%1\" illisible (%2) : le traitement programmé n'a pas été joué !")
                .arg(c.fichier, QString::fromUtf8(c.raison));
        EXPECT_EQ(ErreurScriptMacro(), erreur);
        EXPECT_EQ(journal().count(erreur), 1) << journal().toStdString();
        EXPECT_FALSE(ScriptMacro);
        EXPECT_FALSE(EstModeMacro());
        EXPECT_TRUE(EstExecutionScriptee());
    }
    QFile::setPermissions(ferme, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
