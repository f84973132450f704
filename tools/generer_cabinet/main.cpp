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
#include "environment/yavclient/U_FournisseurYavClientLocal.h"
#include "generateur/GenerateurCabinet.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTextStream>
#include <cstdio>
#include <stdexcept>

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
        throw std::runtime_error(QStringLiteral("Impossible d'écrire la liste des anomalies \"%1\" : %2")
                                     .arg(chemin, f.errorString())
                                     .toStdString());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("generer_cabinet"));

    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("Génère un cabinet de démonstration complet dans un répertoire."));
    p.addHelpOption();
    p.addPositionalArgument(
        QStringLiteral("dossier"),
        QStringLiteral("Répertoire du cabinet (créé ; ne doit pas déjà contenir un cabinet)."));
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
        {QStringLiteral("mot-de-passe-pdf"), QStringLiteral("Mot de passe des PDF du cabinet (CAB_MDP_PDF)."),
         QStringLiteral("MDP")},
        {QStringLiteral("collaborateur"),
         QStringLiteral(
             "Collaborateur CODE:MOTDEPASSE[:SECURITE] (répétable ; ADMIN:ADMIN:ADMI par défaut)."),
         QStringLiteral("COLLAB")},
        {QStringLiteral("sans-collaborateur"), QStringLiteral("Aucun collaborateur ni droit.")},
        {QStringLiteral("mot-de-passe-dossier"),
         QStringLiteral("Mot de passe d'un dossier CODE:MOTDEPASSE (répétable)."), QStringLiteral("DOSSIER")},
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
    p.process(app);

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
    o.motDePassePdf = p.value(QStringLiteral("mot-de-passe-pdf"));
    o.anomalies = !p.isSet(QStringLiteral("sans-anomalie"));
    if (p.isSet(QStringLiteral("sans-collaborateur")) || p.isSet(QStringLiteral("collaborateur")))
        o.collaborateurs.clear();
    for (const QString& c : p.values(QStringLiteral("collaborateur"))) {
        const QStringList parties = c.split(u':');
        if (parties.size() < 2 || parties.size() > 3 || parties[0].trimmed().isEmpty())
            refuser(QStringLiteral("--collaborateur attend CODE:MOTDEPASSE[:SECURITE] (\"%1\").").arg(c));
        generateur::TCollaborateurGenere g;
        g.code = parties[0].trimmed().toUpper();
        g.motDePasse = parties[1];
        if (parties.size() == 3)
            g.securite = parties[2].trimmed().toUpper();
        o.collaborateurs.push_back(g);
    }
    for (const QString& d : p.values(QStringLiteral("mot-de-passe-dossier"))) {
        const qsizetype deuxPoints = d.indexOf(u':');
        if (deuxPoints <= 0 || deuxPoints == d.size() - 1)
            refuser(QStringLiteral("--mot-de-passe-dossier attend CODE:MOTDEPASSE."));
        o.motsDePasseDossiers.insert(d.left(deuxPoints).trimmed(), d.mid(deuxPoints + 1));
    }
    if (p.isSet(QStringLiteral("mariadb"))) {
        const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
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
