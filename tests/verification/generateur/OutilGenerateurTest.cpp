// tools/generer_cabinet as a user runs it: its passwords read from a file or the environment (the
// command-line forms warned about), its command line and help in French, and a generation that
// fails or is killed leaving nothing of the firm, so that the same command made again works.
#include "generateur/BasesServeur.h"
#include "generateur/GenerateurCabinet.h"

#include "OutilGenerateur.h"
#include "data/U_EnregistrementDonnees.h"
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDataBase.h"
#include "foundation/texte/U_Cryptage.h"
#include "platform/jet/JetStore.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Serveur.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using TVariables = std::vector<std::pair<QString, QString>>;

// What a folder holds, hidden entries included.
QStringList contenu(const QString& dossier) {
    return QDir(dossier).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                   QDir::Name);
}

// The biggest file under a folder.
qint64 plusGrosFichier(const QString& dossier) {
    qint64 taille = 0;
    QDirIterator it(dossier, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        taille = std::max(taille, QFileInfo(it.next()).size());
    return taille;
}

// The passwords a firm holds: "ADMIN=...|JD=..." (collaborators), the PDF files', dossier 0002's.
QString motsDePasse(const QString& racine) {
    TJetStore s(racine + QStringLiteral("/Commun/C_COMMUN.MDB"));
    QStringList r;
    for (const QVariantList& l :
         s.requete(QStringLiteral("SELECT COL_CODE, COL_MDP FROM COLLABORATEUR ORDER BY COL_CODE")).lignes)
        r << l[0].toString() + u'=' + DecrypterMotDePasse(l[1].toString(), CleMotDePasse());
    r << QStringLiteral("pdf=") +
             s.requete(QStringLiteral("SELECT CAB_MDP_PDF FROM CABINET")).lignes[0][0].toString();
    r << QStringLiteral("0002=") +
             DecrypterMotDePasse(
                 s.requete(QStringLiteral("SELECT DOS_MDP FROM DOSSIER WHERE DOS_CODE = '0002'"))
                     .lignes[0][0]
                     .toString(),
                 CleMotDePasse());
    return r.join(u'|');
}

// The variables of the passwords taken out, so that the test's own environment plays no part.
const TVariables kSansVariables = {{QStringLiteral("OMBRISEL_COLLABORATEURS"), QString()},
                                   {QStringLiteral("OMBRISEL_MOT_DE_PASSE_PDF"), QString()},
                                   {QStringLiteral("OMBRISEL_MOTS_DE_PASSE_DOSSIERS"), QString()}};

} // namespace

// Each source of the passwords gives the firm the same ones; only the command line's are warned
// about, once per option, naming the file option and the variable to use instead; a file's
// options win over the variables.
TEST(OutilGenerateur, MotsDePasseDUnFichierOuDeLEnvironnement) {
    test::DossierTemporaire dossier;
    const QString collaborateurs = dossier.ecrire(QStringLiteral("collaborateurs.txt"),
                                                  "# code:mot de passe:profil\r\nJD:Secret fichier:COMP\r\n"
                                                  "\r\nADMIN:Adm1n\r\n");
    const QString pdf = dossier.ecrire(QStringLiteral("pdf.txt"), "Pdf secret\nligne suivante ignorée\n");
    const QString dossiers = dossier.ecrire(QStringLiteral("dossiers.txt"), "0002:Dossier secret\n");
    const TVariables variables = {
        {QStringLiteral("OMBRISEL_COLLABORATEURS"), QStringLiteral("JD:Secret fichier:COMP\nADMIN:Adm1n")},
        {QStringLiteral("OMBRISEL_MOT_DE_PASSE_PDF"), QStringLiteral("Pdf secret")},
        {QStringLiteral("OMBRISEL_MOTS_DE_PASSE_DOSSIERS"), QStringLiteral("0002:Dossier secret")}};
    const TVariables autresVariables = {
        {QStringLiteral("OMBRISEL_COLLABORATEURS"), QStringLiteral("ZZ:autre")},
        {QStringLiteral("OMBRISEL_MOT_DE_PASSE_PDF"), QStringLiteral("autre")},
        {QStringLiteral("OMBRISEL_MOTS_DE_PASSE_DOSSIERS"), QStringLiteral("0002:autre")}};
    const QStringList fichiers = {QStringLiteral("--fichier-collaborateurs"),         collaborateurs,
                                  QStringLiteral("--fichier-mot-de-passe-pdf"),       pdf,
                                  QStringLiteral("--fichier-mots-de-passe-dossiers"), dossiers};
    const struct {
        const char* cas;
        QStringList arguments;
        TVariables variables;
        QStringList averties; // the options warned about
    } cas[] = {
        {"fichiers", fichiers, kSansVariables, {}},
        {"environnement", {}, variables, {}},
        {"fichiers plutôt que variables", fichiers, autresVariables, {}},
        {"ligne de commande",
         {QStringLiteral("--collaborateur"), QStringLiteral("JD:Secret fichier:COMP"),
          QStringLiteral("--collaborateur"), QStringLiteral("ADMIN:Adm1n"),
          QStringLiteral("--mot-de-passe-pdf"), QStringLiteral("Pdf secret"),
          QStringLiteral("--mot-de-passe-dossier"), QStringLiteral("0002:Dossier secret")},
         kSansVariables,
         {QStringLiteral("collaborateur"), QStringLiteral("mot-de-passe-pdf"),
          QStringLiteral("mot-de-passe-dossier")}},
    };
    const QMap<QString, QStringList> remplacements = {
        {QStringLiteral("collaborateur"),
         {QStringLiteral("fichier-collaborateurs"), QStringLiteral("OMBRISEL_COLLABORATEURS")}},
        {QStringLiteral("mot-de-passe-pdf"),
         {QStringLiteral("fichier-mot-de-passe-pdf"), QStringLiteral("OMBRISEL_MOT_DE_PASSE_PDF")}},
        {QStringLiteral("mot-de-passe-dossier"),
         {QStringLiteral("fichier-mots-de-passe-dossiers"),
          QStringLiteral("OMBRISEL_MOTS_DE_PASSE_DOSSIERS")}}};
    int n = 0;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        const QString racine = dossier.fichier(QStringLiteral("cabinet%1").arg(n++));
        const test::TExecutionOutil r = test::GenererAvecOutil(
            QStringList{racine, QStringLiteral("--dossiers"), QStringLiteral("2"),
                        QStringLiteral("--references"), QStringLiteral("0"), QStringLiteral("--silencieux")} +
                c.arguments,
            c.variables);
        ASSERT_EQ(r.statut, 0) << r.erreurs.toStdString();
        EXPECT_EQ(motsDePasse(racine),
                  QStringLiteral("ADMIN=Adm1n|JD=Secret fichier|pdf=Pdf secret|0002=Dossier secret"));
        QStringList attendus;
        for (const QString& option : c.averties)
            attendus
                << QStringLiteral(
                       "generer_cabinet : attention : le mot de passe donné par --%1 sur la ligne de "
                       "commande "
                       "est lisible par tous les utilisateurs de cette machine tant que le programme tourne "
                       "(ps, /proc/<pid>/cmdline) ; donnez-le plutôt dans un fichier (--%2) ou par la "
                       "variable %3.")
                       .arg(option, remplacements[option][0], remplacements[option][1]);
        QStringList obtenus = r.erreurs.split(u'\n', Qt::SkipEmptyParts);
        obtenus.sort();
        attendus.sort();
        EXPECT_EQ(obtenus.join(u'\n').toStdString(), attendus.join(u'\n').toStdString());
    }
}

// The command line in French: an unknown option, a value missing, the help; a password file that
// cannot be read; a wrong entry named by its file and line, never shown.
TEST(OutilGenerateur, LigneDeCommandeEnFrancais) {
    test::DossierTemporaire dossier;
    const QString racine = dossier.fichier(QStringLiteral("cabinet"));
    const QString absent = dossier.fichier(QStringLiteral("absent.txt"));
    const QString faux = dossier.ecrire(QStringLiteral("faux.txt"), "ADMIN:Adm1n\nJD:a:b:c\n");
    const struct {
        const char* cas;
        QStringList arguments;
        int statut;
        QString erreurs;
    } cas[] = {
        {"option inconnue",
         {racine, QStringLiteral("--inconnue")},
         2,
         QStringLiteral("generer_cabinet : option inconnue « inconnue » (--help pour l'aide).\n")},
        {"valeur manquante",
         {racine, QStringLiteral("--dossiers")},
         2,
         QStringLiteral("generer_cabinet : valeur manquante après « --dossiers ».\n")},
        // (before: the system's English words, "No such file or directory")
        {"fichier absent",
         {racine, QStringLiteral("--fichier-collaborateurs"), absent},
         2,
         QStringLiteral(
             "generer_cabinet : impossible de lire le fichier \"%1\" de --fichier-collaborateurs : "
             "fichier ou répertoire introuvable.\n")
             .arg(absent)},
        {"répertoire",
         {racine, QStringLiteral("--fichier-mot-de-passe-pdf"), dossier.chemin()},
         2,
         QStringLiteral(
             "generer_cabinet : impossible de lire le fichier \"%1\" de --fichier-mot-de-passe-pdf : "
             "c'est un répertoire.\n")
             .arg(dossier.chemin())},
        {"entrée fausse",
         {racine, QStringLiteral("--fichier-collaborateurs"), faux},
         2,
         QStringLiteral("generer_cabinet : fichier \"%1\", ligne 2 : un collaborateur s'écrit "
                        "CODE:MOTDEPASSE[:SECURITE].\n")
             .arg(faux)},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        const test::TExecutionOutil r = test::GenererAvecOutil(c.arguments, kSansVariables);
        EXPECT_EQ(r.statut, c.statut);
        EXPECT_TRUE(r.erreurs.startsWith(c.erreurs)) << r.erreurs.toStdString();
        EXPECT_FALSE(r.erreurs.contains(QStringLiteral("a:b:c")));
        EXPECT_FALSE(QFileInfo::exists(racine));
    }
    const test::TExecutionOutil aide = test::GenererAvecOutil({QStringLiteral("--help")});
    EXPECT_EQ(aide.statut, 0);
    EXPECT_TRUE(aide.sortie.startsWith(QStringLiteral("Utilisation : "))) << aide.sortie.toStdString();
    for (const char* texte : {"\nOptions :\n", "\nArguments :\n", "--fichier-collaborateurs <FICHIER>",
                              "OMBRISEL_MOT_DE_PASSE_PDF", "-h, --help"})
        EXPECT_TRUE(aide.sortie.contains(QString::fromUtf8(texte))) << texte;
    for (const char* anglais : {"Usage", "Displays", "Arguments:", "Options:"})
        EXPECT_FALSE(aide.sortie.contains(QString::fromUtf8(anglais))) << anglais;
}

// A generation that fails for want of room (the files limited below a dossier base's size, as a
// full disk refuses a write) leaves nothing beside the firm's folder, nor the folder; one killed
// at that same write leaves its building folder, which the same command made again removes as it
// makes the firm whole. A building folder another generation of the firm still holds is refused.
TEST(OutilGenerateur, UneGenerationInterrompueNeLaissePasDeCabinet) {
    test::DossierTemporaire dossier;
    const QString modeles = qEnvironmentVariable("OMBRISEL_MODELES_BASES").isEmpty()
                                ? dossier.fichier(QStringLiteral("modeles"))
                                : qEnvironmentVariable("OMBRISEL_MODELES_BASES");
    const TVariables variables = {{QStringLiteral("OMBRISEL_MODELES_BASES"), modeles}};
    const auto arguments = [](const QString& racine) {
        return QStringList{racine, QStringLiteral("--dossiers"), QStringLiteral("4"),
                           QStringLiteral("--silencieux")};
    };
    // A sound firm first (its models made for the next ones): the limit lets its commons through and
    // stops its dossiers' bases.
    const QString temoin = dossier.fichier(QStringLiteral("temoin/cabinet"));
    ASSERT_EQ(test::GenererAvecOutil(arguments(temoin), variables).statut, 0);
    const qint64 communs = plusGrosFichier(temoin + QStringLiteral("/Commun"));
    const qint64 dossiers = plusGrosFichier(temoin + QStringLiteral("/Compta"));
    ASSERT_LT(communs + 65536, dossiers);
    static rlim_t limite;
    limite = rlim_t(communs + 65536);
    const auto limiter = [](bool tue) {
        return [tue] {
            const rlimit taille{limite, limite}, coeur{0, 0};
            ::setrlimit(RLIMIT_FSIZE, &taille);
            ::setrlimit(RLIMIT_CORE, &coeur);
            ::signal(SIGXFSZ, tue ? SIG_DFL : SIG_IGN);
        };
    };

    const QString parent = dossier.fichier(QStringLiteral("cabinets"));
    const QString racine = parent + QStringLiteral("/cabinet");
    // Disk full: the error, and nothing.
    const test::TExecutionOutil plein = test::GenererAvecOutil(arguments(racine), variables, limiter(false));
    EXPECT_EQ(plein.statut, 1);
    // (before: "Impossible de copier ... vers ..." without why)
    EXPECT_TRUE(plein.erreurs.startsWith(QStringLiteral("Erreur : Impossible de copier \"")))
        << plein.erreurs.toStdString();
    EXPECT_TRUE(plein.erreurs.contains(
        QStringLiteral("/D_COMPTA.MDB\" : fichier trop gros (taille maximale des fichiers atteinte)")))
        << plein.erreurs.toStdString();
    EXPECT_EQ(contenu(parent), QStringList());
    // Killed: its building folder stays, hidden.
    EXPECT_EQ(test::GenererAvecOutil(arguments(racine), variables, limiter(true)).statut, -1);
    const QStringList restes = contenu(parent);
    ASSERT_EQ(restes.size(), 1);
    EXPECT_TRUE(restes[0].startsWith(QStringLiteral(".cabinet.en-cours-"))) << restes[0].toStdString();
    // While another generation holds it, the same command is refused and leaves it.
    {
        const int fd =
            ::open(QFile::encodeName(parent + u'/' + restes[0]).constData(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(fd, 0);
        const auto fermer = qScopeGuard([fd] { ::close(fd); });
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        const test::TExecutionOutil occupe = test::GenererAvecOutil(arguments(racine), variables);
        EXPECT_EQ(occupe.statut, 1);
        EXPECT_TRUE(occupe.erreurs.startsWith(
            QStringLiteral("Erreur : Une autre génération du cabinet \"%1\" est en cours").arg(racine)))
            << occupe.erreurs.toStdString();
        EXPECT_EQ(contenu(parent), restes);
    }
    // The same command again: the firm whole, and nothing else.
    const test::TExecutionOutil encore = test::GenererAvecOutil(arguments(racine), variables);
    ASSERT_EQ(encore.statut, 0) << encore.erreurs.toStdString();
    EXPECT_EQ(contenu(parent), QStringList{QStringLiteral("cabinet")});
    EXPECT_EQ(contenu(racine), contenu(temoin));
    const auto ecritures = [](const QString& cabinet) {
        return TJetStore(cabinet + QStringLiteral("/Compta/10004/D_COMPTA.MDB"))
            .requete(QStringLiteral("SELECT COUNT(*) FROM ECRITURE"))
            .lignes[0][0]
            .toInt();
    };
    EXPECT_EQ(ecritures(racine), ecritures(temoin));
    EXPECT_TRUE(test::lireFichier(racine + QStringLiteral("/ombrisel.cfg"))
                    .contains(QFile::encodeName(racine + QStringLiteral("/Commun"))));
}

// A firm on the server whose last step fails (its central client's file cannot be written, its
// folder being a file): no folder, no schema of its own left on the server, no file; the same
// command with a folder that can be written makes it.
TEST(OutilGenerateur, UnEchecApresLeServeurNeLaisseRien) {
    EXIGER_SERVEUR_MARIADB();
    EnregistrerCoucheDonnees();
    const test::ServeurMariaDB s = test::serveurMariaDB();
    const QString schemaCentral = QStringLiteral("test_echec_%1").arg(QCoreApplication::applicationPid());
    TZuvDataBase admin;
    admin.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), QStringLiteral("%1:%2").arg(s.hote).arg(s.port),
                      s.motDePasse, QStringLiteral("mysql.MDB"), QString(), s.utilisateur);
    const QStringList schemas = {schemaCentral, QStringLiteral("prod_commun"), QStringLiteral("compta_0001"),
                                 QStringLiteral("d_0001")};
    const auto supprimer = [&] {
        for (const QString& schema : schemas)
            admin.Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema);
    };
    supprimer();
    const auto nettoyage = qScopeGuard(supprimer);
    const auto presents = [&] {
        QStringList r;
        admin.Moteur()->Executer(
            QStringLiteral("SELECT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA WHERE SCHEMA_NAME IN "
                           "('prod_commun', 'compta_0001', 'd_0001') ORDER BY SCHEMA_NAME"),
            r);
        return r;
    };
    test::DossierTemporaire dossier;
    const QString racine = dossier.fichier(QStringLiteral("cabinets/cabinet"));
    const auto arguments = [&](const QString& configuration) {
        return QStringList{racine,
                           QStringLiteral("--dossiers"),
                           QStringLiteral("1"),
                           QStringLiteral("--references"),
                           QStringLiteral("1"),
                           QStringLiteral("--mariadb"),
                           QStringLiteral("--bases-serveur"),
                           QStringLiteral("--schema"),
                           schemaCentral,
                           QStringLiteral("--config-yavclient"),
                           configuration,
                           QStringLiteral("--silencieux")};
    };
    const QString fichier = dossier.ecrire(QStringLiteral("config-fichier"), "x");
    const test::TExecutionOutil echec = test::GenererAvecOutil(arguments(fichier));
    EXPECT_EQ(echec.statut, 1);
    EXPECT_TRUE(echec.erreurs.startsWith(QStringLiteral("Erreur : Impossible de créer le répertoire")))
        << echec.erreurs.toStdString();
    EXPECT_EQ(contenu(QFileInfo(racine).path()), QStringList());
    EXPECT_EQ(presents(), QStringList());

    const QString configuration = dossier.fichier(QStringLiteral("config"));
    const test::TExecutionOutil r = test::GenererAvecOutil(arguments(configuration));
    ASSERT_EQ(r.statut, 0) << r.erreurs.toStdString();
    EXPECT_EQ(presents(), (QStringList{QStringLiteral("compta_0001"), QStringLiteral("d_0001"),
                                       QStringLiteral("prod_commun")}));
    EXPECT_TRUE(QFileInfo::exists(racine + QStringLiteral("/Commun/C_COMMUN.MDB")));
    EXPECT_TRUE(QFileInfo::exists(configuration + QStringLiteral("/ombrisel/yavclient.json")));
}
