/*
 * Tests upgrades of Jet bases across processes: markers left or held, a base open elsewhere, two
 * upgrades racing and one killed midway. The program starts itself again, filtered to a single
 * test that takes its role from the environment. Parent and child share no memory, so where timing
 * matters they meet through files: the child creates a .pret file once ready, and the parent
 * creates another to let it go on. The parent then judges the outcome from result files, the
 * version and the rows of TRACE.
 */
#include "FixtureMAJ.h"

#include <QtCore/QProcessEnvironment>

using namespace test_maj;

namespace {

// Polls every 10 ms and gives up once more than ms milliseconds have passed. It sees only that the
// file exists, not that its content is complete, so it suits empty signal files; results are read
// after the child has ended.
bool attendreFichier(const QString& chemin, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(chemin)) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(10);
    }
    return true;
}

// The file is created empty, or emptied if it exists, and closed when f goes out of scope. Its
// existence is the whole message.
void toucher(const QString& chemin) {
    QFile f(chemin);
    f.open(QIODevice::WriteOnly);
}

// This test program started again as a child process for one role (see ProcessusEnfantMAJ.Role).
QProcess* lancerEnfant(const QStringList& role) {
    // The caller owns the process and wraps it in a unique_ptr; destroying a QProcess that still
    // runs kills it.
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The role and its arguments travel as one string, so no path passed here may contain a '|':
    // the child would split it into extra fields.
    env.insert(QStringLiteral("OMBRISEL_TEST_MAJ_ROLE"), role.join(u'|'));
    p->setProcessEnvironment(env);
    // The child's errors show directly in this program's error stream, while its standard output
    // stays buffered for the parent to read after a failure.
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--gtest_filter=ProcessusEnfantMAJ.Role")});
    return p;
}

} // namespace

// The child side: "ouvrir|base|fin" keeps the base open until the file "fin" exists;
// "maj|repBase|repDossier|signal|resultat" upgrades D_COMPTA from 310 once "signal" exists and
// writes the result's number.
TEST(ProcessusEnfantMAJ, Role) {
    // In an ordinary run the variable is unset, and splitting the empty string gives one empty
    // element: size 1 is below 3, so the test passes without doing anything.
    const QStringList role = qEnvironmentVariable("OMBRISEL_TEST_MAJ_ROLE").split(u'|');
    if (role.size() < 3)
        return; // not started as a child
    TInterceptionMessages messages;
    // "garde|base|resultat" checks the markers once and writes the state's number, whether the end
    // of the program was asked for, and the intercepted messages, separated by '|'.
    if (role.at(0) == u"garde") {
        const TEtatMajEnCours etat = VerifierMajEnCours(role.at(1));
        QFile f(role.at(2));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((QString::number(int(etat)) + u'|' + QString::number(FinApplicationDemandee()) + u'|' +
                 messages.Textes().join(u'/'))
                    .toUtf8());
        return;
    }
    if (role.at(0) == u"tuer") { // upgrades D_COMPTA until TEtapeMort kills the process
        enregistrerEtapes();
        // Set in the child alone: the parent's own flag stays false, so the same step gets through
        // when the parent runs the upgrade again.
        traces().tuer = true;
        ModifierParametre(QStringLiteral("/REPBASE="), role.at(1), QStringLiteral("="));
        TMiseAJourBase maj;
        maj.Emplacement = EmplacementBase(role.at(2) + QStringLiteral("/D_COMPTA.MDB"));
        maj.Donnees = role.at(1) + QStringLiteral("/donnees.ver");
        maj.CurrVer = 310;
        maj.Executer();
        // Reached only if the upgrade returns, which means the step that kills was not run or did
        // not kill.
        ADD_FAILURE() << "the step did not kill the process";
        return;
    }
    if (role.at(0) == u"ouvrir") {
        TJetStore s(role.at(1));
        // Created after the store is opened, so a parent that sees it knows the base is in use.
        // The store stays open until the role returns, once the file "fin" has appeared.
        toucher(role.at(2) + QStringLiteral(".pret"));
        ASSERT_TRUE(attendreFichier(role.at(2)));
        return;
    }
    enregistrerEtapes();
    ModifierParametre(QStringLiteral("/REPBASE="), role.at(1), QStringLiteral("="));
    // Announced before waiting for the signal, so that the parent can hold several children at the
    // same point and release them together.
    toucher(role.at(4) + QStringLiteral(".pret"));
    ASSERT_TRUE(attendreFichier(role.at(3)));
    TMiseAJourBase maj;
    maj.Emplacement = EmplacementBase(role.at(2) + QStringLiteral("/D_COMPTA.MDB"));
    maj.Donnees = role.at(1) + QStringLiteral("/donnees.ver");
    maj.CurrVer = 310;
    const int r = int(maj.Executer());
    QFile f(role.at(4));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::number(r));
}

// A marker left by a process that ended is removed without a word; a held one stops the opening
// with the name of the user who upgrades.
TEST_F(MiseAJourJet, GardeMarqueursAbandonnesEtTenus) {
    script(QStringLiteral("D_COMPTA=312\n#311\nSQL=INSERT INTO TRACE (TXT) VALUES (\"x\")\n"));
    // The marker is written in lower case although the base is D_COMPTA: the guard has to find it
    // whatever its case.
    const QString maj = repDossier + QStringLiteral("/d_compta.maj"),
                  utl = repDossier + QStringLiteral("/D_COMPTA.UTL");
    ecrireAnsi(maj, QString());
    ecrireAnsi(utl, QStringLiteral("ANCIEN\n"));
    TInterceptionMessages messages;
    EXPECT_EQ(VerifierMajEnCours(base), TEtatMajEnCours::Libre);
    EXPECT_FALSE(QFileInfo::exists(maj));
    EXPECT_FALSE(QFileInfo::exists(utl));
    EXPECT_TRUE(messages.Textes().isEmpty());

    {
        // The markers are held until the end of this block; the checks after it rely on their
        // release, both for the missing files and for the upgrade that then succeeds.
        TMarqueursMiseAJour tenus;
        ASSERT_TRUE(tenus.Prendre(base, QStringLiteral("Collab é")));
        TMarqueursMiseAJour second;
        EXPECT_FALSE(second.Prendre(base, QStringLiteral("autre")))
            << "the lock conflicts between descriptors";
        // Another process meets the held marker: the default notice, then the end of the program.
        const QString resultat = dossier.fichier(QStringLiteral("garde.txt"));
        std::unique_ptr<QProcess> enfant(lancerEnfant({QStringLiteral("garde"), base, resultat}));
        ASSERT_TRUE(enfant->waitForFinished(30000));
        EXPECT_EQ(QString::fromUtf8(test::lireFichier(resultat)),
                  QStringLiteral("1|1|Une procédure de mise à jour des bases de données est effectuée par "
                                 "l'utilisateur \"Collab é\". Veuillez patienter quelques minutes avant de "
                                 "retourner dans le programme."));
        // In this process the notice is replaced (the default would end the test program).
        QStringList avis;
        // The lambda refers to the local list avis, so the default notice is put back before that
        // list goes out of scope. The direct check and the attempted upgrade each give one notice,
        // hence the name twice in avis.
        DefinirAvisMajEnCours([&](const QString& u) { avis.append(u); });
        EXPECT_EQ(VerifierMajEnCours(base), TEtatMajEnCours::Occupee);
        EXPECT_EQ(executer(), TResultatMiseAJour::Occupee);
        DefinirAvisMajEnCours({});
        EXPECT_EQ(avis, QStringList({QStringLiteral("Collab é"), QStringLiteral("Collab é")}));
        EXPECT_EQ(version(), QStringLiteral("310"));
        EXPECT_TRUE(marqueurs());
    }
    EXPECT_FALSE(marqueurs());
    EXPECT_EQ(executer(), TResultatMiseAJour::Effectuee);
    EXPECT_EQ(version(), QStringLiteral("312"));
}

// A base open in another process is not upgraded: dossier bases log it, the commons bring up the
// connections window, other bases say nothing.
TEST_F(MiseAJourJet, BaseOuverteAilleurs) {
    struct Cas {
        QString nom;
        bool ligneJournal, fenetre;
    };
    QStringList fenetres;
    // Keeps a reference to fenetres, which is why the handler is removed at the end of the test.
    DefinirFenetreConnexionsMiseAJour([&](const QString& nom) { fenetres.append(nom); });
    // The dossier base last: the log line of the earlier cases would be that of d_compta.
    for (const Cas& c :
         {Cas{QStringLiteral("C_COMMUN"), false, true}, Cas{QStringLiteral("X_BASE"), false, false},
          Cas{QStringLiteral("D_COMPTA"), true, false}}) {
        SCOPED_TRACE(c.nom.toStdString());
        fenetres.clear();
        const QString chemin = repDossier + u'/' + c.nom + QStringLiteral(".MDB");
        // The copy is made before the child opens it, and brings along version 310 and the TRACE
        // table the script writes to.
        if (c.nom != u"D_COMPTA")
            QFile::copy(base, chemin);
        ecrireAnsi(repBase + QStringLiteral("/DB_") + c.nom + QStringLiteral(".ver"),
                   c.nom + QStringLiteral("=312\n#311\nSQL=INSERT INTO TRACE (TXT) VALUES (\"x\")\n"));
        const QString fin = dossier.fichier(QStringLiteral("fin_") + c.nom);
        std::unique_ptr<QProcess> enfant(lancerEnfant({QStringLiteral("ouvrir"), chemin, fin}));
        ASSERT_TRUE(attendreFichier(fin + QStringLiteral(".pret")));
        TInterceptionMessages messages;
        // The child still holds the base here; it is released only afterwards, and the version is
        // read once the child has ended.
        EXPECT_EQ(executer(310, c.nom), TResultatMiseAJour::BaseUtilisee);
        toucher(fin);
        ASSERT_TRUE(enfant->waitForFinished(30000));
        EXPECT_EQ(enfant->exitCode(), 0);
        EXPECT_TRUE(messages.Textes().isEmpty());
        EXPECT_EQ(journal().contains(QStringLiteral("impossible, présence du fichier")), c.ligneJournal);
        EXPECT_EQ(journal().contains(
                      QStringLiteral("Mise à jour de la base (d_compta) impossible, présence du fichier (") +
                      (repDossier + QStringLiteral("/D_COMPTA.ldb")).toLower() + QStringLiteral(")...")),
                  c.ligneJournal);
        EXPECT_EQ(fenetres, c.fenetre ? QStringList{c.nom} : QStringList());
        EXPECT_EQ(colonne(chemin, QStringLiteral("SELECT VER_NUM FROM VERSION")),
                  QStringList{QStringLiteral("310")});
    }
    DefinirFenetreConnexionsMiseAJour({});
}

// Two processes racing to upgrade one base: the script runs once.
TEST_F(MiseAJourJet, DeuxProcessusNeJouentLeScriptQuUneFois) {
    // TEtapeLente sleeps 400 ms in the first block, which keeps the first upgrade running long
    // enough for the other process to run into it.
    script(
        QStringLiteral("D_COMPTA=312\n#311\nEXE=TEtapeLente\nSQL=INSERT INTO TRACE (TXT) VALUES (\"311\")\n"
                       "#312\nSQL=INSERT INTO TRACE (TXT) VALUES (\"312\")\n"));
    for (int tour = 0; tour < 3; ++tour) {
        SCOPED_TRACE(tour);
        {
            // Each round starts again from version 310 with an empty TRACE. The inner block closes
            // the store before the children start, since a base open in another process is not
            // upgraded.
            TJetStore s(base);
            s.executer(QStringLiteral("DELETE * FROM TRACE"));
            s.executer(QStringLiteral("UPDATE VERSION SET VER_NUM = 310"));
        }
        // The names carry the round, such as go0, r0_0 and r0_1: a signal or .pret file left by an
        // earlier round would otherwise release a wait too soon.
        const QString signal = dossier.fichier(QStringLiteral("go%1").arg(tour));
        QList<QString> resultats;
        std::vector<std::unique_ptr<QProcess>> enfants;
        for (int i = 0; i < 2; ++i) {
            resultats.append(dossier.fichier(QStringLiteral("r%1_%2").arg(tour).arg(i)));
            enfants.emplace_back(
                lancerEnfant({QStringLiteral("maj"), repBase, repDossier, signal, resultats.last()}));
        }
        for (const QString& r : resultats)
            ASSERT_TRUE(attendreFichier(r + QStringLiteral(".pret")));
        toucher(signal);
        QStringList obtenus;
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(enfants[size_t(i)]->waitForFinished(60000));
            // A failed assertion in the child makes its test program exit with a non-zero code, so
            // it surfaces here.
            EXPECT_EQ(enfants[size_t(i)]->exitCode(), 0)
                << enfants[size_t(i)]->readAllStandardOutput().toStdString();
            obtenus.append(QString::fromLatin1(test::lireFichier(resultats.at(i))));
        }
        // The result of the process that lost is left open, as it depends on when it met the
        // other; what matters is that exactly one did the upgrade.
        EXPECT_EQ(obtenus.count(QString::number(int(TResultatMiseAJour::Effectuee))), 1)
            << obtenus.join(u',').toStdString();
        EXPECT_EQ(colonne(base, QStringLiteral("SELECT TXT FROM TRACE ORDER BY TXT")),
                  QStringList({QStringLiteral("311"), QStringLiteral("312")}));
        EXPECT_EQ(version(), QStringLiteral("312"));
        EXPECT_FALSE(marqueurs());
    }
}

// A process killed inside a block: the blocks it finished stay with their version mark, the one
// it was in keeps only what it committed before a step that works on the file, and the next
// upgrade gives every block's rows and structure changes exactly once.
TEST_F(MiseAJourJet, ProcessusTueAuMilieuDuScript) {
    // apresMort is what TRACE holds after the kill, fin what it holds once the upgrade has been
    // run again.
    struct Cas {
        const char* nom;
        const char* etape;
        QStringList apresMort, fin;
    };
    // Both kills strike in block 312, after 312a is inserted. With TEtapeMort that row is gone;
    // with TEtapeFichier it was committed before the step and must not be inserted a second time.
    const QList<Cas> cas = {
        {"dans une étape",
         "TEtapeMort",
         {QStringLiteral("311")},
         {QStringLiteral("311"), QStringLiteral("312a"), QStringLiteral("312b"), QStringLiteral("313")}},
        {"dans une étape qui travaille sur le fichier",
         "TEtapeFichier",
         {QStringLiteral("311"), QStringLiteral("312a")},
         {QStringLiteral("311"), QStringLiteral("312a"), QStringLiteral("312b"), QStringLiteral("313"),
          QStringLiteral("fichier")}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        creerBaseDossier();
        // Remaking the base replaces only the MDB file; a .savscript left beside it by the
        // previous case would otherwise be met by the new one.
        QFile::remove(repDossier + QStringLiteral("/D_COMPTA.savscript"));
        // Each kind of change shows a replay in its own way: creating T311 or T312 twice or
        // renaming N again would fail, and a repeated insert would add a row to TRACE.
        script(QStringLiteral("D_COMPTA=313\n"
                              "#311\n"
                              "SQL=CREATE TABLE T311 (X LONG)\n"
                              "SQL=INSERT INTO TRACE (TXT) VALUES (\"311\")\n"
                              "MAJ=REF\n"
                              "#312\n"
                              "SQL=CREATE TABLE T312 (X LONG)\n"
                              "SQL=INSERT INTO TRACE (TXT) VALUES (\"312a\")\n"
                              "DAO=RENOMMER;T;N;N2\n"
                              "EXE=%1\n"
                              "SQL=INSERT INTO TRACE (TXT) VALUES (\"312b\")\n"
                              "#313\n"
                              "SQL=INSERT INTO TRACE (TXT) VALUES (\"313\")\n")
                   .arg(QLatin1String(c.etape)));
        std::unique_ptr<QProcess> enfant(lancerEnfant({QStringLiteral("tuer"), repBase, repDossier}));
        ASSERT_TRUE(enfant->waitForFinished(60000));
        // Death by a signal counts as a crash, which tells the kill apart from a child that merely
        // failed and exited.
        ASSERT_EQ(enfant->exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(version(), QStringLiteral("311"));
        EXPECT_EQ(journalBase(), c.apresMort);

        TInterceptionMessages messages;
        // The version passed is still 310 although the base is at 311, so block 311 must be
        // skipped on the strength of what the base itself records.
        EXPECT_EQ(executer(), TResultatMiseAJour::Effectuee);
        EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
        EXPECT_EQ(version(), QStringLiteral("313"));
        EXPECT_EQ(journalBase(), c.fin);
        // The @ref section of the data file has two rows, A and B.
        EXPECT_EQ(colonne(base, QStringLiteral("SELECT COUNT(*) FROM REF")),
                  QStringList{QStringLiteral("2")});
        // T has no rows, so the count is 0; the query succeeds only if N was really renamed to N2.
        EXPECT_EQ(colonne(base, QStringLiteral("SELECT COUNT(N2) FROM T")), QStringList{QStringLiteral("0")});
        EXPECT_FALSE(journal().contains(QStringLiteral("en erreur"))) << journal().toStdString();
        // Nothing may remain to be resumed once the upgrade has completed.
        EXPECT_TRUE(reprise().isEmpty());
        EXPECT_FALSE(marqueurs());
    }
}
