#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/CodePages.h"
#include "platform/Verrous.h"
#include "tests/support/Dossiers.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace {

class Journal : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("journal.rpt"), true));
        ModeTrace = false;
    }
    void TearDown() override {
        FermerFichierErreurs();
        ModeTrace = false;
    }
    // Lines of the log without their date and time.
    QStringList lignes() const {
        const QString texte = AnsiVersUnicode(test::lireFichier(NomFichierErreurs()));
        QStringList r;
        for (const QString& l : texte.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            r << l.mid(20);
        return r;
    }
    test::DossierTemporaire dossier;
};

} // namespace

TEST_F(Journal, EnteteEtLignesDatees) {
    EXPECT_TRUE(EcrireLigneErreur(QStringLiteral("a\r\nb")));
    EXPECT_TRUE(EcrireErreur(QStringLiteral("montant 12 €")));
    const QByteArray brut = test::lireFichier(NomFichierErreurs());
    EXPECT_TRUE(brut.contains("12 \x80\r\n")); // Windows-1252, CR LF
    const QStringList l = lignes();
    ASSERT_EQ(l.size(), 3);
    EXPECT_TRUE(l[0].startsWith(QStringLiteral("Rapport d'erreurs (")));
    EXPECT_EQ(l[1], QStringLiteral("a b"));
    // dd/mm/yyyy hh:nn:ss and one blank
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d "))
                    .match(QString::fromLatin1(brut))
                    .hasMatch());
}

// The bytes Windows-1252 leaves undefined, reaching a line as the C1 controls of the same value,
// are written as \xNN: the file reads whole as Windows-1252.
TEST_F(Journal, OctetsIndefinisEnWindows1252) {
    EXPECT_TRUE(EcrireLigneErreur(QStringLiteral("a\u0081b\u008Dc\u008Fd\u0090e\u009Df\u0080")));
    const QByteArray brut = test::lireFichier(NomFichierErreurs());
    EXPECT_TRUE(brut.contains("a\\x81b\\x8Dc\\x8Fd\\x90e\\x9Df")) << brut.toStdString();
    for (const char octet : {'\x81', '\x8d', '\x8f', '\x90', '\x9d'})
        EXPECT_FALSE(brut.contains(octet)) << int(uchar(octet));
}

TEST_F(Journal, FichierEffaceRecree) {
    EcrireLigneErreur(QStringLiteral("avant"));
    QFile::remove(NomFichierErreurs());
    EXPECT_TRUE(EcrireLigneErreur(QStringLiteral("après")));
    const QStringList l = lignes();
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0], QStringLiteral("*** Droits insuffisants sur le répertoire (droit de listage) ou fichier "
                                   "de log recréé suite à effacement !"));
    EXPECT_EQ(l[1], QStringLiteral("après"));
}

TEST_F(Journal, TraceTronqueeMasqueeEtSansTexte) {
    Tracer(QStringLiteral("Hors trace"), QStringLiteral("x"));
    ModeTrace = true;
    const QString long300 = QStringLiteral("a\r\n") + QString(297, u'z');
    Tracer(QStringLiteral("L"), long300);
    Tracer(QStringLiteral("Vide"));
    Tracer(QStringLiteral("Paramètres"),
           QStringLiteral(" /UTIL=JEAN /PASSCRYPTE=secret /MDPC=abc /UUID=u-1 /CNX=42"));
    const QStringList l = lignes();
    ASSERT_EQ(l.size(), 4);
    const QRegularExpression prefixe(QStringLiteral("^TRACE\\|\\(\\d+\\)\\|"));
    EXPECT_TRUE(prefixe.match(l[1]).hasMatch()) << l[1].toStdString();
    const QString corps = l[1].mid(l[1].indexOf(u"|L") + 2);
    EXPECT_EQ(corps, QStringLiteral(" -> a<CRLF>") + QString(253, u'z') + QStringLiteral("[...]"));
    EXPECT_TRUE(l[2].endsWith(QStringLiteral("|Vide")));
    EXPECT_TRUE(
        l[3].endsWith(QStringLiteral(" ->  /UTIL=JEAN /PASSCRYPTE=**** /MDPC=**** /UUID=**** /CNX=****")))
        << l[3].toStdString();
}

// Qt's messages: what the program's use of Qt warns of goes to the log; the platform's notices
// and the debug chatter only to the trace; a fatal message, and any while the log is off, go back
// to the caller.
TEST_F(Journal, MessagesDeQt) {
    const struct {
        QtMsgType type;
        const char* categorie;
        const char* texte;
        bool journalise;
    } cas[] = {
        {QtWarningMsg, "default", "QPainter::begin: Paint device returned engine == 0, type: 3", true},
        {QtCriticalMsg, "default", "QPixmap::scaled: Pixmap is a null pixmap", true},
        {QtWarningMsg, "qt.core.qobject.connect", "QObject::connect: No such signal QObject::x()", true},
        {QtWarningMsg, "default", "This plugin does not support propagateSizeHints()", false},
        {QtWarningMsg, "default", "This plugin does not support raise()", false},
        {QtWarningMsg, "default", "QWindow::fromWinId(): platform plugin does not support foreign windows.",
         false},
        {QtWarningMsg, "qt.qpa.xcb", "QXcbConnection: XCB error: 3 (BadWindow)", false},
        {QtInfoMsg, "qt.qpa.fonts", "Populating font family aliases took 120 ms", false},
        {QtWarningMsg, "qt.xkbcommon", "Qt: Failed to create xkb context", false},
        {QtWarningMsg, "qt.glx", "qglx_findConfig: Failed to finding matching FBConfig", false},
        {QtWarningMsg, "qt.accessibility.atspi", "Could not connect to the accessibility bus", false},
        {QtDebugMsg, "default", "QFileSystemWatcher: ready", false},
        {QtWarningMsg, nullptr, "QString::arg: Argument missing: x, 2", true},
        // the program names the runtime folder it refused itself
        {QtWarningMsg, "default", "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-u'",
         false},
        {QtWarningMsg, "default",
         "QStandardPaths: wrong permissions on runtime directory /r, 0500 instead of 0700", false},
    };
    for (bool trace : {false, true}) {
        ModeTrace = trace;
        for (const auto& c : cas)
            EXPECT_TRUE(JournaliserMessageQt(c.type, c.categorie, QString::fromLatin1(c.texte))) << c.texte;
        QStringList attendues;
        for (const auto& c : cas)
            if (c.journalise)
                attendues << QStringLiteral("Qt : ") + QString::fromLatin1(c.texte);
        QStringList l = lignes().mid(1);
        if (trace) {
            // every message is there, the others as trace lines
            ASSERT_EQ(l.size(), qsizetype(std::size(cas)));
            for (qsizetype i = 0; i < l.size(); ++i)
                EXPECT_TRUE(cas[i].journalise
                                ? l[i] == u"Qt : " + QString::fromLatin1(cas[i].texte)
                                : l[i].startsWith(u"TRACE|") &&
                                      l[i].endsWith(u"|Qt -> " + QString::fromLatin1(cas[i].texte)))
                    << l[i].toStdString();
        } else {
            EXPECT_EQ(l, attendues);
        }
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("journal.rpt"), true));
    }
    EXPECT_FALSE(JournaliserMessageQt(QtFatalMsg, "default", QStringLiteral("fin")));
    FermerFichierErreurs();
    EXPECT_FALSE(JournaliserMessageQt(QtWarningMsg, "default", QStringLiteral("journal éteint")));
}

TEST_F(Journal, EcrituresConcurrentesNeSEntremelentPas) {
    constexpr int kThreads = 8, kLignes = 200;
    std::vector<std::thread> t;
    for (int i = 0; i < kThreads; ++i)
        t.emplace_back([i] {
            for (int j = 0; j < kLignes; ++j)
                EcrireLigneErreur(QStringLiteral("thread %1 ligne %2 ").arg(i).arg(j) + QString(50, u'x'));
        });
    for (auto& th : t)
        th.join();
    const QStringList l = lignes();
    ASSERT_EQ(l.size(), 1 + kThreads * kLignes);
    const QRegularExpression forme(QStringLiteral("^thread \\d ligne \\d+ x{50}$"));
    for (int i = 1; i < l.size(); ++i)
        ASSERT_TRUE(forme.match(l[i]).hasMatch()) << l[i].toStdString();
}

// Two runs of the program under one user share one log: a start empties it only when no other run
// holds it, else adds to it; while they share it, each line says which run wrote it (from the
// moment a run meets the other to its end). Another run is a hold on the file taken elsewhere.
TEST(JournalPartage, UnDemarrageNEffaceQueLeJournalQueNulNeTient) {
    test::DossierTemporaire d;
    const QString fichier = d.fichier(QStringLiteral("erreurs.rpt"));
    const QString marque = QStringLiteral("[cabinet C1, processus %1] ").arg(::getpid());
    const auto lignes = [&] {
        QStringList r;
        for (const QString& l :
             AnsiVersUnicode(test::lireFichier(fichier)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            r << l.mid(20);
        return r;
    };
    const auto entete = [] {
        return QStringLiteral("Rapport d'erreurs (%1/%2)").arg(NomOrdinateur(), NomUtilisateurWindows());
    };
    DefinirCabinetJournal(QStringLiteral(" C1 "));

    // Alone: the former run's lines go, its own carry no mark.
    d.ecrire(QStringLiteral("erreurs.rpt"), "01/01/2026 00:00:00 ligne d'une ancienne exécution\r\n");
    ASSERT_TRUE(InitialiserFichierErreurs(d.chemin(), QStringLiteral("erreurs.rpt"), false));
    EcrireLigneErreur(QStringLiteral("seul"));
    EXPECT_EQ(lignes(), (QStringList{entete(), QStringLiteral("seul")}));
    EXPECT_FALSE(JournalPartage());
    // Another run comes and takes its hold: from then on, this run's lines are marked, even once
    // that run has gone.
    {
        VerrouFichier autre;
        ASSERT_TRUE(autre.prendre(fichier, TTypeVerrou::Partage));
        EcrireLigneErreur(QStringLiteral("à deux"));
    }
    EcrireLigneErreur(QStringLiteral("après"));
    EXPECT_EQ(lignes(), (QStringList{entete(), QStringLiteral("seul"), marque + QStringLiteral("à deux"),
                                     marque + QStringLiteral("après")}));
    EXPECT_TRUE(JournalPartage());
    FermerFichierErreurs();

    // Started while another run holds the log: its lines are kept, this run's added, all marked,
    // its header first.
    {
        VerrouFichier autre;
        ASSERT_TRUE(autre.prendre(fichier, TTypeVerrou::Partage));
        DefinirCabinetJournal(QStringLiteral("C1"));
        ASSERT_TRUE(InitialiserFichierErreurs(d.chemin(), QStringLiteral("erreurs.rpt"), false));
        EcrireLigneErreur(QStringLiteral("ajoutée"));
        const QStringList l = lignes();
        ASSERT_EQ(l.size(), 6);
        EXPECT_EQ(l.mid(4), (QStringList{marque + entete(), marque + QStringLiteral("ajoutée")}));
        // and this run's hold keeps a third one from emptying it
        EXPECT_TRUE(FichierEnUtilisation(fichier));
    }
    FermerFichierErreurs();
    // Without a firm, the process alone; closed, the log is no longer held.
    EXPECT_FALSE(FichierEnUtilisation(fichier));
    {
        VerrouFichier autre;
        ASSERT_TRUE(autre.prendre(fichier, TTypeVerrou::Partage));
        ASSERT_TRUE(InitialiserFichierErreurs(d.chemin(), QStringLiteral("erreurs.rpt"), false));
        EXPECT_EQ(lignes().last(), QStringLiteral("[processus %1] ").arg(::getpid()) + entete());
    }
    FermerFichierErreurs();
}

TEST(JournalPanne, DossierAbsentOuLienSymboliqueLaisseLeJournalEteint) {
    test::DossierTemporaire d;
    EXPECT_FALSE(InitialiserFichierErreurs(d.chemin() + QStringLiteral("/absent"), QString(), true));
    EXPECT_FALSE(EcrireLigneErreur(QStringLiteral("x")));
    // A log name that is a symbolic link is not followed.
    const QString cible = d.ecrire(QStringLiteral("cible"), "intact");
    ASSERT_EQ(symlink(QFile::encodeName(cible).constData(),
                      QFile::encodeName(d.fichier(QStringLiteral("lien.rpt"))).constData()),
              0);
    EXPECT_FALSE(InitialiserFichierErreurs(d.chemin(), QStringLiteral("lien.rpt"), true));
    EXPECT_EQ(test::lireFichier(cible), QByteArray("intact"));
    FermerFichierErreurs();
}

TEST(JournalPanne, EcritureImpossibleEteintLeJournalSansLever) {
    test::DossierTemporaire d;
    ASSERT_TRUE(InitialiserFichierErreurs(d.chemin(), QStringLiteral("j.rpt"), true));
    // Replace the log by a folder: the next write fails, is reported once, and the log goes off.
    QFile::remove(NomFichierErreurs());
    QDir().mkpath(NomFichierErreurs());
    EXPECT_NO_THROW(EXPECT_FALSE(EcrireLigneErreur(QStringLiteral("perdu"))));
    EXPECT_TRUE(NomFichierErreurs().isEmpty());
    EXPECT_FALSE(EcrireLigneErreur(QStringLiteral("encore")));
    FermerFichierErreurs();
}

namespace {

// What the process writes on standard error while the object lives.
class TSortieErreurCapturee {
public:
    TSortieErreurCapturee() : fichier_(dossier_.fichier(QStringLiteral("stderr"))) {
        std::fflush(stderr);
        ancienne_ = ::dup(2);
        const int fd = ::open(QFile::encodeName(fichier_).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~TSortieErreurCapturee() { rendre(); }
    QString Texte() {
        rendre();
        return QString::fromLocal8Bit(test::lireFichier(fichier_));
    }

private:
    void rendre() {
        if (ancienne_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(ancienne_, 2);
        ::close(ancienne_);
        ancienne_ = -1;
    }
    test::DossierTemporaire dossier_;
    QString fichier_;
    int ancienne_ = -1;
};

} // namespace

// A log that cannot be written (no private folder, a read-only one, a file that went): said once
// on standard error, and every later line goes there, dated, Qt's warnings included; its platform
// notices stay in the trace. A log closed on purpose stays silent.
TEST(JournalPanne, LignesSurLaSortieErreur) {
    test::DossierTemporaire d;
    const QString lectureSeule = d.fichier(QStringLiteral("lecture-seule"));
    ASSERT_TRUE(QDir().mkpath(lectureSeule));
    ASSERT_TRUE(QFile::setPermissions(lectureSeule, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const bool root = ::geteuid() == 0;
    const struct {
        const char* nom;
        QString dossier;
        bool enPanne;
    } cas[] = {
        {"sans dossier", QString(), true},
        {"dossier en lecture seule", lectureSeule, !root},
        {"dossier absent", d.fichier(QStringLiteral("absent")), true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        if (!c.enPanne)
            continue;
        TSortieErreurCapturee sortie;
        EXPECT_FALSE(InitialiserFichierErreurs(c.dossier, QString(), false));
        EXPECT_TRUE(JournalSurSortieErreur());
        EXPECT_FALSE(EcrireLigneErreur(QStringLiteral("première cause")));
        EXPECT_TRUE(JournaliserMessageQt(QtWarningMsg, "default", QStringLiteral("QPainter::begin: échec")));
        EXPECT_TRUE(JournaliserMessageQt(QtWarningMsg, "qt.qpa.xcb", QStringLiteral("notice du serveur X")));
        const QString texte = sortie.Texte();
        EXPECT_EQ(texte.count(QStringLiteral("Ecriture dans le fichier de log impossible")), 1)
            << texte.toStdString();
        EXPECT_TRUE(texte.contains(QStringLiteral("Les lignes du journal suivent sur la sortie d'erreur.")));
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d première cause\n"))
                .match(texte)
                .hasMatch())
            << texte.toStdString();
        EXPECT_TRUE(texte.contains(QStringLiteral(" Qt : QPainter::begin: échec\n"))) << texte.toStdString();
        EXPECT_FALSE(texte.contains(QStringLiteral("notice du serveur X"))) << texte.toStdString();
        FermerFichierErreurs();
    }
    // closed: nothing, anywhere
    TSortieErreurCapturee sortie;
    EXPECT_FALSE(EcrireLigneErreur(QStringLiteral("journal fermé")));
    EXPECT_FALSE(JournalSurSortieErreur());
    EXPECT_TRUE(sortie.Texte().isEmpty());
    QFile::setPermissions(lectureSeule,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(JournalDuree, Format) {
    EXPECT_EQ(FormaterDuree(0), QStringLiteral("00 s 000 ms"));
    EXPECT_EQ(FormaterDuree(3042), QStringLiteral("03 s 042 ms"));
    EXPECT_EQ(FormaterDuree(125007), QStringLiteral("125 s 007 ms"));
}

TEST(JournalNoms, OrdinateurEtUtilisateur) {
    EXPECT_FALSE(NomOrdinateur().isEmpty());
    EXPECT_LE(NomOrdinateur().size(), 15);
    EXPECT_FALSE(NomUtilisateurWindows().isEmpty());
}
