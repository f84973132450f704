// generer_cabinet: builds a demo firm in a folder (see generateur/GenerateurCabinet.h).
//
//   generer_cabinet DOSSIER [--dossiers N] [--references N] [--documents N] [--cabinet CODE] ...
//
// The central tables go to a MariaDB server with --mariadb: the server is named by the variables
// OMBRISEL_MYSQL_SOCKET, _HOST, _PORT, _USER and _PASSWORD (those of scripts/mariadb), which
// --mariadb-socket, --mariadb-hote, --mariadb-port and --mariadb-utilisateur override. The password
// is read from OMBRISEL_MYSQL_PASSWORD only, never from the command line. With --mariadb every
// dossier's web copy "d_<dossier>" is published there too (the dossiers marked as published);
// --bases-serveur also puts the commons and the dossiers' accounting bases on that server, named
// in the environment file as the data and dossiers server, so that the program opens them there;
// with --mariadb the central client's local file is written for the program (mode 0600) into
// $XDG_CONFIG_HOME/ombrisel/ (a file already there kept aside under its name and the date), or
// under the configuration folder --config-yavclient names (give it to the program as
// XDG_CONFIG_HOME): the program checks the central server through it, and reaches the published
// dossiers' web copies and the server's bases only once that check answers. Those schemas bear the
// program's own names, after the dossier code alone: a server where another firm generated
// elsewhere still holds one of them is refused.
//
// Passwords (the collaborators', the PDF files', the dossiers') are read from a file
// (--fichier-collaborateurs, --fichier-mot-de-passe-pdf, --fichier-mots-de-passe-dossiers) or from
// the environment (OMBRISEL_COLLABORATEURS, OMBRISEL_MOT_DE_PASSE_PDF,
// OMBRISEL_MOTS_DE_PASSE_DOSSIERS, read when no option of their kind is given): a process's
// environment is its user's alone, its command line every local user's. The command-line forms
// (--collaborateur, --mot-de-passe-pdf, --mot-de-passe-dossier) still work, with a warning.
//
// The firm is built beside its folder and put in its place whole (generateur/ChantierCabinet.h):
// a generation that fails leaves nothing, and the same command can be run again. Every text,
// Qt's parser's included, is French.
#include "environment/yavclient/U_FournisseurYavClientLocal.h"
#include "generateur/GenerateurCabinet.h"
#include "platform/ErreurSysteme.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTextStream>
#include <QtCore/QTranslator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>
#include <utility>

namespace {

QTextStream& sortie() {
    static QTextStream s(stdout);
    return s;
}
QTextStream& erreurs() {
    static QTextStream s(stderr);
    return s;
}

[[noreturn]] void refuser(const QString& message) {
    erreurs() << QStringLiteral("generer_cabinet : ") << message << Qt::endl;
    std::exit(2);
}

// The texts of Qt's command-line parser (an unknown option, a value missing or unexpected, the
// usage lines), which it would give in English, in French.
class TTraductionParseur : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* contexte, const char* source, const char* /*precision*/,
                      int /*n*/) const override {
        if (qstrcmp(contexte, "QCommandLineParser") != 0)
            return {};
        static const std::pair<const char*, const char*> textes[] = {
            {"Unknown option '%1'.", "option inconnue « %1 » (--help pour l'aide)."},
            {"Unknown options: %1.", "options inconnues : %1 (--help pour l'aide)."},
            {"Missing value after '%1'.", "valeur manquante après « %1 »."},
            {"Unexpected value after '%1'.", "valeur inattendue après « %1 »."},
            {"Usage: %1", "Utilisation : %1"},
            {"Options:", "Options :"},
            {"Arguments:", "Arguments :"},
            {"[options]", "[options]"},
        };
        for (const auto& [anglais, francais] : textes)
            if (qstrcmp(source, anglais) == 0)
                return QString::fromUtf8(francais);
        return {};
    }
};

// The entries of a password file or variable, one a line, blank lines and lines starting with "#"
// left out: each with where it was read ("<origine>, ligne <n>") for a refusal, which never shows
// the entry itself.
using TEntrees = QList<std::pair<QString, QString>>;
TEntrees lignesSecretes(const QString& texte, const QString& origine) {
    TEntrees r;
    int numero = 0;
    for (QString ligne : texte.split(u'\n')) {
        ++numero;
        if (ligne.endsWith(u'\r'))
            ligne.chop(1);
        if (!ligne.trimmed().isEmpty() && !ligne.trimmed().startsWith(u'#'))
            r.append({QStringLiteral("%1, ligne %2").arg(origine).arg(numero), ligne});
    }
    return r;
}

// (the cause said in French, whatever the machine's language)
QString lireFichierSecret(const QString& chemin, const QString& option) {
    const auto refus = [&](int erreur) {
        refuser(QStringLiteral("impossible de lire le fichier \"%1\" de --%2 : %3.")
                    .arg(chemin, option, TexteErreurSysteme(erreur)));
    };
    const int fd = ::open(QFile::encodeName(chemin).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        refus(errno);
    QByteArray contenu;
    char tampon[65536];
    for (;;) {
        const ssize_t n = ::read(fd, tampon, sizeof tampon);
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int erreur = errno;
            ::close(fd);
            refus(erreur);
        }
        contenu.append(tampon, qsizetype(n));
    }
    ::close(fd);
    return QString::fromUtf8(contenu);
}

// A password given on the command line: every local user reads it there for the whole run.
void avertirLigneDeCommande(const QString& option, const QString& fichier, const QString& variable) {
    erreurs() << QStringLiteral(
                     "generer_cabinet : attention : le mot de passe donné par --%1 sur la ligne de commande "
                     "est lisible par tous les utilisateurs de cette machine tant que le programme tourne "
                     "(ps, /proc/<pid>/cmdline) ; donnez-le plutôt dans un fichier (--%2) ou par la variable "
                     "%3.")
                     .arg(option, fichier, variable)
              << Qt::endl;
}

// CODE:MOTDEPASSE[:SECURITE]; `origine` names where it was read, for the refusal.
generateur::TCollaborateurGenere collaborateur(const QString& texte, const QString& origine) {
    const QStringList parties = texte.split(u':');
    if (parties.size() < 2 || parties.size() > 3 || parties[0].trimmed().isEmpty())
        refuser(QStringLiteral("%1 : un collaborateur s'écrit CODE:MOTDEPASSE[:SECURITE].").arg(origine));
    generateur::TCollaborateurGenere g;
    g.code = parties[0].trimmed().toUpper();
    g.motDePasse = parties[1];
    if (parties.size() == 3)
        g.securite = parties[2].trimmed().toUpper();
    return g;
}

// CODE:MOTDEPASSE of a dossier.
std::pair<QString, QString> motDePasseDossier(const QString& texte, const QString& origine) {
    const qsizetype deuxPoints = texte.indexOf(u':');
    if (deuxPoints <= 0 || deuxPoints == texte.size() - 1)
        refuser(QStringLiteral("%1 : le mot de passe d'un dossier s'écrit CODE:MOTDEPASSE.").arg(origine));
    return {texte.left(deuxPoints).trimmed(), texte.mid(deuxPoints + 1)};
}

int entier(const QCommandLineParser& p, const QString& option, int minimum) {
    bool ok = false;
    const int n = p.value(option).toInt(&ok);
    if (!ok || n < minimum)
        refuser(QStringLiteral("valeur incorrecte pour --%1 : \"%2\" (nombre entier ≥ %3 attendu)")
                    .arg(option, p.value(option))
                    .arg(minimum));
    return n;
}

// The planted faults, one a line, for a script that checks the program's report against them.
void ecrireListeAnomalies(const QString& chemin, const generateur::TCabinetGenere& r) {
    QFile f(chemin);
    bool ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (ok) {
        QTextStream l(&f);
        for (const generateur::TReferenceFautive& a : r.anomalies)
            l << a.dossier << u'\t' << a.base << u'\t' << a.table << u'\t' << a.colonne << u'\t' << a.daaId
              << u'\t' << a.autreDossier << u'\n';
        l.flush();
        ok = l.status() == QTextStream::Ok && f.flush();
    }
    if (!ok)
        throw std::runtime_error(
            QStringLiteral("Impossible d'écrire la liste des anomalies \"%1\" (le cabinet est généré) : %2")
                .arg(chemin, f.errorString())
                .toStdString());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("generer_cabinet"));
    QCoreApplication::installTranslator(new TTraductionParseur(&app));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Génère un cabinet de démonstration complet dans un répertoire.\n\n"
        "Les mots de passe se donnent dans un fichier (--fichier-collaborateurs, "
        "--fichier-mot-de-passe-pdf, --fichier-mots-de-passe-dossiers) ou par les variables "
        "d'environnement OMBRISEL_COLLABORATEURS, OMBRISEL_MOT_DE_PASSE_PDF et "
        "OMBRISEL_MOTS_DE_PASSE_DOSSIERS (mêmes lignes que les fichiers ; lues quand aucune option "
        "de leur sorte n'est donnée) : sur la ligne de commande, tout utilisateur de la machine les "
        "lit.\n"
        "Le cabinet se construit à côté de son répertoire et n'y est mis qu'une fois complet : une "
        "génération qui échoue ne laisse rien, et la même commande peut être relancée."));
    const QCommandLineOption aide({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Affiche cette aide."));
    p.addOption(aide);
    p.addPositionalArgument(QStringLiteral("dossier"),
                            QStringLiteral("Répertoire du cabinet (créé, ou vide)."));
    const QList<QCommandLineOption> options = {
        {QStringLiteral("dossiers"), QStringLiteral("Nombre de dossiers (3 par défaut)."),
         QStringLiteral("N"), QStringLiteral("3")},
        {QStringLiteral("references"),
         QStringLiteral("Références GED par colonne et par dossier (2 par défaut)."), QStringLiteral("N"),
         QStringLiteral("2")},
        {QStringLiteral("documents"),
         QStringLiteral("Documents centraux non référencés par dossier (1 par défaut)."), QStringLiteral("N"),
         QStringLiteral("1")},
        {QStringLiteral("cabinet"), QStringLiteral("Code du cabinet (1 par défaut)."), QStringLiteral("CODE"),
         QStringLiteral("1")},
        {QStringLiteral("raison-sociale"), QStringLiteral("Raison sociale du cabinet."),
         QStringLiteral("TEXTE")},
        {QStringLiteral("type"), QStringLiteral("Type du cabinet CAB_TYPE (E par défaut)."),
         QStringLiteral("T"), QStringLiteral("E")},
        {QStringLiteral("yav-client"), QStringLiteral("CAB_YAV_CLIENT : O ou N (N par défaut)."),
         QStringLiteral("O|N"), QStringLiteral("N")},
        {QStringLiteral("proteger-pdf"), QStringLiteral("Protéger les PDF du cabinet (CAB_PROTEGER_PDF).")},
        {QStringLiteral("fichier-mot-de-passe-pdf"),
         QStringLiteral(
             "Fichier dont la première ligne est le mot de passe des PDF du cabinet (CAB_MDP_PDF)."),
         QStringLiteral("FICHIER")},
        {QStringLiteral("mot-de-passe-pdf"),
         QStringLiteral("Mot de passe des PDF du cabinet, lisible sur la ligne de commande (déconseillé)."),
         QStringLiteral("MDP")},
        {QStringLiteral("fichier-collaborateurs"),
         QStringLiteral(
             "Fichier des collaborateurs, une ligne CODE:MOTDEPASSE[:SECURITE] chacun (lignes vides ou "
             "commençant par # ignorées ; ADMIN:ADMIN:ADMI par défaut)."),
         QStringLiteral("FICHIER")},
        {QStringLiteral("collaborateur"),
         QStringLiteral(
             "Collaborateur CODE:MOTDEPASSE[:SECURITE] (répétable), mot de passe lisible sur la ligne "
             "de commande (déconseillé)."),
         QStringLiteral("COLLAB")},
        {QStringLiteral("sans-collaborateur"), QStringLiteral("Aucun collaborateur ni droit.")},
        {QStringLiteral("fichier-mots-de-passe-dossiers"),
         QStringLiteral("Fichier des mots de passe des dossiers, une ligne CODE:MOTDEPASSE chacun."),
         QStringLiteral("FICHIER")},
        {QStringLiteral("mot-de-passe-dossier"),
         QStringLiteral(
             "Mot de passe d'un dossier CODE:MOTDEPASSE (répétable), lisible sur la ligne de commande "
             "(déconseillé)."),
         QStringLiteral("DOSSIER")},
        {QStringLiteral("sans-anomalie"), QStringLiteral("Aucune référence en anomalie.")},
        {QStringLiteral("paie"),
         QStringLiteral("Paie : communs de paie et, pour chaque dossier, les bases des millésimes indiqués "
                        "(ex. 2024,2025), "
                        "avec leurs données de travail (établissements, salariés, rubriques, caisse, "
                        "convention, bulletins)."),
         QStringLiteral("ANNEES")},
        {QStringLiteral("graine"), QStringLiteral("Graine du tirage (29 par défaut)."), QStringLiteral("N"),
         QStringLiteral("29")},
        {QStringLiteral("mariadb"),
         QStringLiteral(
             "Charge les tables centrales sur le serveur MariaDB des variables OMBRISEL_MYSQL_*.")},
        {QStringLiteral("mariadb-socket"), QStringLiteral("Socket du serveur MariaDB."),
         QStringLiteral("CHEMIN")},
        {QStringLiteral("mariadb-hote"), QStringLiteral("Hôte du serveur MariaDB."), QStringLiteral("HOTE")},
        {QStringLiteral("mariadb-port"), QStringLiteral("Port du serveur MariaDB."), QStringLiteral("PORT")},
        {QStringLiteral("mariadb-utilisateur"), QStringLiteral("Utilisateur MariaDB."),
         QStringLiteral("UTIL")},
        {QStringLiteral("schema"),
         QStringLiteral("Schéma des tables centrales, créé au besoin ; ses tables ADRESSE et DOC_ARBO_ADR "
                        "sont remplacées "
                        "(yav_demo par défaut)."),
         QStringLiteral("NOM"), QStringLiteral("yav_demo")},
        {QStringLiteral("bases-serveur"),
         QStringLiteral(
             "Avec --mariadb : communs (schéma prod_commun) et bases comptables des dossiers (schémas "
             "compta_<dossier>) sur ce serveur, désigné comme serveur des données et des dossiers.")},
        {QStringLiteral("config-yavclient"),
         QStringLiteral(
             "Avec --mariadb : répertoire de configuration (XDG_CONFIG_HOME du programme) où écrire "
             "ombrisel/yavclient.json, le fichier de YavClient du cabinet (par défaut celui de "
             "l'utilisateur, "
             "un fichier déjà présent étant mis de côté)."),
         QStringLiteral("REPERTOIRE")},
        {QStringLiteral("fils"),
         QStringLiteral("Nombre de dossiers écrits en parallèle (0 : un par processeur)."),
         QStringLiteral("N"), QStringLiteral("0")},
        {QStringLiteral("silencieux"), QStringLiteral("Sans affichage de la progression.")},
        {QStringLiteral("liste-anomalies"),
         QStringLiteral(
             "Fichier où écrire les références en anomalie, une par ligne (UTF-8, champs séparés par des "
             "tabulations) : dossier, base, table, colonne, numéro du document, dossier YAV du document "
             "(vide : inconnu de la base YAV)."),
         QStringLiteral("FICHIER")},
    };
    p.addOptions(options);
    if (!p.parse(QCoreApplication::arguments()))
        refuser(p.errorText());
    if (p.isSet(aide)) {
        sortie() << p.helpText() << Qt::flush;
        return 0;
    }

    const QStringList positions = p.positionalArguments();
    if (positions.size() != 1)
        refuser(QStringLiteral("indiquez un et un seul répertoire de cabinet (--help pour l'aide)."));

    generateur::TOptionsCabinet o;
    o.racine = positions.first();
    o.nbDossiers = entier(p, QStringLiteral("dossiers"), 0);
    o.referencesParColonne = entier(p, QStringLiteral("references"), 0);
    o.documentsNonReferences = entier(p, QStringLiteral("documents"), 0);
    o.graine = quint32(entier(p, QStringLiteral("graine"), 0));
    o.fils = entier(p, QStringLiteral("fils"), 0);
    o.codeCabinet = p.value(QStringLiteral("cabinet")).trimmed();
    if (p.isSet(QStringLiteral("paie"))) {
        for (const QString& a : p.value(QStringLiteral("paie")).split(u',', Qt::SkipEmptyParts)) {
            bool ok = false;
            const int annee = a.trimmed().toInt(&ok);
            if (!ok || annee < 2000 || annee > 2099 || o.millesimesPaie.contains(annee))
                refuser(
                    QStringLiteral("--paie attend des années distinctes séparées par des virgules (\"%1\").")
                        .arg(p.value(QStringLiteral("paie"))));
            o.millesimesPaie.append(annee);
        }
        if (o.millesimesPaie.isEmpty())
            refuser(QStringLiteral("--paie attend au moins une année."));
        o.donneesPaie = true;
    }
    if (p.isSet(QStringLiteral("raison-sociale")))
        o.raisonSociale = p.value(QStringLiteral("raison-sociale"));
    o.typeCabinet = p.value(QStringLiteral("type")).trimmed();
    o.yavClient = p.value(QStringLiteral("yav-client")).trimmed().toUpper();
    if (o.yavClient != u"O" && o.yavClient != u"N")
        refuser(QStringLiteral("--yav-client attend O ou N."));
    o.protegerPdf = p.isSet(QStringLiteral("proteger-pdf"));
    o.anomalies = !p.isSet(QStringLiteral("sans-anomalie"));
    const QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    // Each kind of password from its options (the file's and the command line's together), else
    // from its variable.
    const auto entreesFichier = [&](const QString& option) {
        return p.isSet(option) ? lignesSecretes(lireFichierSecret(p.value(option), option),
                                                QStringLiteral("fichier \"%1\"").arg(p.value(option)))
                               : TEntrees();
    };
    const auto entreesVariable = [&](const QString& variable) {
        return lignesSecretes(environnement.value(variable), variable);
    };
    // The PDF files' password.
    if (p.isSet(QStringLiteral("mot-de-passe-pdf")) && p.isSet(QStringLiteral("fichier-mot-de-passe-pdf")))
        refuser(QStringLiteral(
            "--mot-de-passe-pdf et --fichier-mot-de-passe-pdf : un seul mot de passe des PDF."));
    if (p.isSet(QStringLiteral("fichier-mot-de-passe-pdf"))) {
        const QString texte = lireFichierSecret(p.value(QStringLiteral("fichier-mot-de-passe-pdf")),
                                                QStringLiteral("fichier-mot-de-passe-pdf"));
        o.motDePassePdf = texte.section(u'\n', 0, 0);
        if (o.motDePassePdf.endsWith(u'\r'))
            o.motDePassePdf.chop(1);
    } else if (p.isSet(QStringLiteral("mot-de-passe-pdf"))) {
        o.motDePassePdf = p.value(QStringLiteral("mot-de-passe-pdf"));
        if (!o.motDePassePdf.isEmpty())
            avertirLigneDeCommande(QStringLiteral("mot-de-passe-pdf"),
                                   QStringLiteral("fichier-mot-de-passe-pdf"),
                                   QStringLiteral("OMBRISEL_MOT_DE_PASSE_PDF"));
    } else {
        o.motDePassePdf = environnement.value(QStringLiteral("OMBRISEL_MOT_DE_PASSE_PDF"));
    }
    // The collaborators: --sans-collaborateur, or the options', or the variable's, or the default.
    TEntrees collaborateurs = entreesFichier(QStringLiteral("fichier-collaborateurs"));
    for (const QString& c : p.values(QStringLiteral("collaborateur")))
        collaborateurs.append({QStringLiteral("--collaborateur"), c});
    if (std::any_of(collaborateurs.cbegin(), collaborateurs.cend(), [](const auto& c) {
            return c.first == u"--collaborateur" && !c.second.section(u':', 1, 1).isEmpty();
        }))
        avertirLigneDeCommande(QStringLiteral("collaborateur"), QStringLiteral("fichier-collaborateurs"),
                               QStringLiteral("OMBRISEL_COLLABORATEURS"));
    const bool collaborateursDonnes =
        p.isSet(QStringLiteral("fichier-collaborateurs")) || p.isSet(QStringLiteral("collaborateur"));
    // (a variable set empty counts as one not set)
    const QString variableCollaborateurs = QStringLiteral("OMBRISEL_COLLABORATEURS");
    const bool collaborateursVariable = !environnement.value(variableCollaborateurs).trimmed().isEmpty();
    if (!collaborateursDonnes && !p.isSet(QStringLiteral("sans-collaborateur")) && collaborateursVariable)
        collaborateurs = entreesVariable(variableCollaborateurs);
    if (collaborateursDonnes || p.isSet(QStringLiteral("sans-collaborateur")) || collaborateursVariable)
        o.collaborateurs.clear();
    for (const auto& [origine, texte] : collaborateurs)
        o.collaborateurs.push_back(collaborateur(texte, origine));
    // The dossiers' passwords.
    TEntrees dossiers = entreesFichier(QStringLiteral("fichier-mots-de-passe-dossiers"));
    for (const QString& d : p.values(QStringLiteral("mot-de-passe-dossier")))
        dossiers.append({QStringLiteral("--mot-de-passe-dossier"), d});
    if (p.isSet(QStringLiteral("mot-de-passe-dossier")))
        avertirLigneDeCommande(QStringLiteral("mot-de-passe-dossier"),
                               QStringLiteral("fichier-mots-de-passe-dossiers"),
                               QStringLiteral("OMBRISEL_MOTS_DE_PASSE_DOSSIERS"));
    if (!p.isSet(QStringLiteral("fichier-mots-de-passe-dossiers")) &&
        !p.isSet(QStringLiteral("mot-de-passe-dossier")))
        dossiers = entreesVariable(QStringLiteral("OMBRISEL_MOTS_DE_PASSE_DOSSIERS"));
    for (const auto& [origine, texte] : dossiers) {
        const auto [code, motDePasse] = motDePasseDossier(texte, origine);
        o.motsDePasseDossiers.insert(code, motDePasse);
    }
    if (p.isSet(QStringLiteral("mariadb"))) {
        const QProcessEnvironment& env = environnement;
        generateur::TConnexionMariaDB c;
        c.socket = p.isSet(QStringLiteral("mariadb-socket"))
                       ? p.value(QStringLiteral("mariadb-socket"))
                       : env.value(QStringLiteral("OMBRISEL_MYSQL_SOCKET"));
        c.hote = p.isSet(QStringLiteral("mariadb-hote"))
                     ? p.value(QStringLiteral("mariadb-hote"))
                     : env.value(QStringLiteral("OMBRISEL_MYSQL_HOST"), QStringLiteral("127.0.0.1"));
        c.port = p.isSet(QStringLiteral("mariadb-port"))
                     ? entier(p, QStringLiteral("mariadb-port"), 1)
                     : env.value(QStringLiteral("OMBRISEL_MYSQL_PORT")).toInt();
        c.utilisateur = p.isSet(QStringLiteral("mariadb-utilisateur"))
                            ? p.value(QStringLiteral("mariadb-utilisateur"))
                            : env.value(QStringLiteral("OMBRISEL_MYSQL_USER"));
        c.motDePasse = env.value(QStringLiteral("OMBRISEL_MYSQL_PASSWORD"));
        if (c.socket.isEmpty() && c.port <= 0)
            refuser(QStringLiteral(
                "--mariadb : aucun serveur indiqué (socket ou port ; variables OMBRISEL_MYSQL_*)."));
        o.serveurCentral = c;
        o.schemaCentral = p.value(QStringLiteral("schema"));
        o.copieWeb = true;
        o.basesSurServeur = p.isSet(QStringLiteral("bases-serveur"));
    } else if (p.isSet(QStringLiteral("bases-serveur"))) {
        refuser(QStringLiteral("--bases-serveur demande --mariadb."));
    }
    if (p.isSet(QStringLiteral("config-yavclient"))) {
        if (!o.serveurCentral)
            refuser(QStringLiteral("--config-yavclient demande --mariadb."));
        o.fichierYavClient =
            p.value(QStringLiteral("config-yavclient")) + QStringLiteral("/ombrisel/yavclient.json");
    } else if (o.serveurCentral) {
        // The dossiers are published: the program opens their web copies once the central client's
        // server check answers, and that check reads the user's file.
        o.fichierYavClient = FichierYavClientLocal();
    }
    if (!p.isSet(QStringLiteral("silencieux"))) {
        // One line per tenth of the work, and the text of each stage.
        o.progression = [derniere = -1, texte = QString()](int fait, int total, const QString& t) mutable {
            const int dixieme = total > 0 ? fait * 10 / total : 10;
            if (dixieme != derniere || (t != texte && !t.startsWith(QStringLiteral("Dossier ")))) {
                erreurs() << QStringLiteral("[%1/%2] %3").arg(fait).arg(total).arg(t) << Qt::endl;
                derniere = dixieme;
                texte = t;
            }
        };
    }

    // The faults' list is written once the firm is made: a place where it cannot be is refused first.
    if (p.isSet(QStringLiteral("liste-anomalies"))) {
        const QFileInfo liste(p.value(QStringLiteral("liste-anomalies")));
        const QFileInfo dossierListe(liste.absolutePath());
        if (liste.exists() ? !liste.isFile() || !liste.isWritable()
                           : !dossierListe.isDir() || !dossierListe.isWritable())
            refuser(QStringLiteral("impossible d'écrire la liste des anomalies \"%1\" (répertoire absent, ou "
                                   "fichier non modifiable).")
                        .arg(liste.filePath()));
    }

    QElapsedTimer chrono;
    chrono.start();
    try {
        const generateur::TCabinetGenere r = generateur::GenererCabinet(o);
        QTextStream& s = sortie();
        s << QStringLiteral("Cabinet \"%1\" généré dans %2 en %3 s\n")
                 .arg(r.codeCabinet, r.racine)
                 .arg(double(chrono.elapsed()) / 1000.0, 0, 'f', 1);
        s << QStringLiteral("Fichier de configuration : %1\n").arg(r.fichierConfiguration);
        s << QStringLiteral("Dossiers : %1 ; références : %2 ; documents centraux : %3 ; anomalies : %4\n")
                 .arg(r.codesDossiers.size())
                 .arg(r.nbReferences)
                 .arg(r.documentsCentraux.size())
                 .arg(r.anomalies.size());
        if (!r.schemaCentral.isEmpty())
            s << QStringLiteral("Tables centrales : schéma %1\n").arg(r.schemaCentral);
        if (o.basesSurServeur)
            s << QStringLiteral(
                "Bases sur le serveur : communs dans prod_commun, dossiers dans compta_<dossier>\n");
        if (!r.fichierYavClient.isEmpty())
            s << QStringLiteral("Fichier de YavClient : %1\n").arg(r.fichierYavClient);
        if (p.isSet(QStringLiteral("liste-anomalies")))
            ecrireListeAnomalies(p.value(QStringLiteral("liste-anomalies")), r);
        if (!r.fichierYavClientPrecedent.isEmpty())
            s << QStringLiteral("Ancien fichier de YavClient conservé : %1\n")
                     .arg(r.fichierYavClientPrecedent);
        s.flush();
    } catch (const std::exception& e) {
        erreurs() << QStringLiteral("Erreur : ") << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
    return 0;
}
