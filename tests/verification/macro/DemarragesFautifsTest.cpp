// Starts of the program with an option or a setting wrong or missing, on a firm of Jet stores and
// on a firm whose commons and dossier bases live on the MariaDB server, scheduled (a script, status
// 1, the cause in the error log) and at a screen (the box a person reads): one line names in French
// what failed and what to check, the option or setting and its value (never a password nor a
// session identifier, in the log, the trace or the box), followed by the server's own words where
// a server refused. A run given no configuration makes no folder beside the program's and writes
// no setting.
#include "SansPersonne.h"
#include "data/U_EnregistrementDonnees.h"
#include "platform/CodePages.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Serveur.h"
#include "tests/verification/generateur/CabinetSurServeur.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QScopeGuard>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>

namespace execution_sans_personne {

namespace {

// Passwords of the rows that give a wrong one: no log line nor box may show them.
const QString motDePasseFaux = QStringLiteral("mdp-faux-4182");
// The portal's session identifiers of the rows that give them (/UUID=, /CNX=): the same.
const QString uuidSession = QStringLiteral("f3c1a9e2-5b7d-4e1a-9c3f-2d8e6b4a1c70");
const QString cnxSession = QStringLiteral("SessCnx-7741");

// The arguments with the one that begins with `nom` given `valeur`.
void changerArgument(QStringList& arguments, const QString& nom, const QString& valeur) {
    for (QString& a : arguments)
        if (a.startsWith(nom))
            a = nom + valeur;
}
// The arguments without the one that begins with `nom`.
void retirerArgument(QStringList& arguments, const QString& nom) {
    arguments.removeIf([&](const QString& a) { return a.startsWith(nom); });
}

// A setting of the firm's environment file as generated.
QString reglage(const TCabinetGenere& c, const QString& nom) {
    for (const QString& l :
         AnsiVersUnicode(test::lireFichier(c.fichierConfiguration)).split(QStringLiteral("\r\n")))
        if (l.startsWith(nom + u'='))
            return l.mid(nom.size() + 1);
    return QString();
}

// A copy of the firm's environment file with settings replaced, beside it.
QString fichierChange(const TCabinetGenere& c, const QString& nom,
                      const QList<std::pair<QString, QString>>& valeurs) {
    QStringList lignes = AnsiVersUnicode(test::lireFichier(c.fichierConfiguration))
                             .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const auto& v : valeurs) {
        lignes.removeIf([&](const QString& l) { return l.startsWith(v.first + u'='); });
        lignes << v.first + u'=' + v.second;
    }
    const QString chemin = QFileInfo(c.fichierConfiguration).path() + u'/' + nom;
    QFile f(chemin);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(UnicodeVersAnsi(QString(lignes.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))));
    return chemin;
}

// The arguments with a copy of the firm's environment file whose servers are nothing that answers
// (port 1 of the loopback); returns the copy's path.
QString serveursArretes(QStringList& arguments, const TCabinetGenere& c) {
    const QString fichier =
        fichierChange(c, QStringLiteral("arrete.cfg"),
                      {{QStringLiteral("AdrSrvDonnees"), QStringLiteral("127.0.0.1:1")},
                       {QStringLiteral("AdrSrvDossiers"), QStringLiteral("127.0.0.1:1")}});
    changerArgument(arguments, QStringLiteral("/FICHIERCONFIG="), fichier);
    return fichier;
}

struct TDemarrageFautif {
    const char* nom;
    bool serveur; // the firm's commons and dossier bases on the server
    bool ecran;   // also at a screen, a person reading the box
    // Changes the arguments; returns what the one log line (and the box) holds, the first text
    // naming the cause.
    std::function<QStringList(QStringList& arguments, const TCabinetGenere& c, const test::ServeurMariaDB& s)>
        changer;
    // A run given no configuration: no folder beside the program's, no setting written.
    bool sansConfiguration = false;
};

const QString sansFichierConfiguration = QStringLiteral(
    "Aucun fichier de configuration n'est indiqué (/FICHIERCONFIG=<fichier d'environnement>) et ce "
    "poste n'a pas de configuration dans le registre");

const QString sansCabinet = QStringLiteral(
    "Aucun cabinet n'est indiqué (/CABINET=) : personne ne peut le choisir pendant une exécution "
    "programmée (/MACRO=) ; donnez le code du cabinet à ouvrir (/CABINET=<code>) !");
const QString sansCompteSysteme =
    QStringLiteral("Impossible de dialoguer avec YavClient pour récupérer le compte système !");

const TDemarrageFautif demarrages[] = {
    // (before: blamed on the collaborator, 'Le collaborateur "ADMIN" n'existe pas...')
    {"CabinetInexistant", false, true,
     [](QStringList& a, const TCabinetGenere& c, const test::ServeurMariaDB&) -> QStringList {
         changerArgument(a, QStringLiteral("/CABINET="), QStringLiteral("9"));
         return {QStringLiteral(
                     "Le cabinet \"9\" (/CABINET=9) n'existe pas dans les communs \"%1/C_COMMUN.MDB\" : "
                     "vérifiez le code du cabinet !")
                     .arg(c.repCommun),
                 parametre(c, QStringLiteral("RepCommun"))};
     }},
    {"CabinetInexistant", true, false,
     [](QStringList& a, const TCabinetGenere& c, const test::ServeurMariaDB&) -> QStringList {
         changerArgument(a, QStringLiteral("/CABINET="), QStringLiteral("9"));
         return {
             QStringLiteral("Le cabinet \"9\" (/CABINET=9) n'existe pas dans les communs du serveur \"%1\"")
                 .arg(reglage(c, QStringLiteral("AdrSrvDonnees"))),
             parametre(c, QStringLiteral("AdrSrvDonnees"))};
     }},
    {"CabinetVide", false, false,
     [](QStringList& a, const TCabinetGenere&, const test::ServeurMariaDB&) -> QStringList {
         changerArgument(a, QStringLiteral("/CABINET="), QString());
         return {QStringLiteral("Aucun code de cabinet n'est indiqué après /CABINET=")};
     }},
    // Scheduled, nobody to choose the firm in its window. (before: 'Macro->Fenêtre
    // "FormOuvrirCabinet" non pilotée par le script : fermée !')
    {"SansCabinet", false, false,
     [](QStringList& a, const TCabinetGenere&, const test::ServeurMariaDB&) -> QStringList {
         retirerArgument(a, QStringLiteral("/CABINET="));
         return {sansCabinet};
     }},
    {"SansCabinet", true, false,
     [](QStringList& a, const TCabinetGenere&, const test::ServeurMariaDB&) -> QStringList {
         retirerArgument(a, QStringLiteral("/CABINET="));
         return {sansCabinet};
     }},
    // (before: 'Mot de passe incorrect pour le collaborateur "" !')
    {"SansCollaborateur", false, true,
     [](QStringList& a, const TCabinetGenere&, const test::ServeurMariaDB&) -> QStringList {
         retirerArgument(a, QStringLiteral("/UTIL="));
         return {QStringLiteral("Aucun collaborateur n'est indiqué (/UTIL=) : le cabinet \"1\" demande un "
                                "collaborateur et son mot de passe")};
     }},
    {"SansCollaborateur", true, false,
     [](QStringList& a, const TCabinetGenere&, const test::ServeurMariaDB&) -> QStringList {
         retirerArgument(a, QStringLiteral("/UTIL="));
         return {QStringLiteral("Aucun collaborateur n'est indiqué (/UTIL=)")};
     }},
    {"CollaborateurInconnu", false, false,
     [](QStringList& a, const TCabinetGenere&, const test::ServeurMariaDB&) -> QStringList {
         changerArgument(a, QStringLiteral("/UTIL="), QStringLiteral("PAUL"));
         return {QStringLiteral("Le collaborateur \"PAUL\" n'existe pas ou n'a pas de sécurité par défaut !"),
                 QStringLiteral("Paramètre /UTIL=PAUL de la ligne de commande")};
     }},
    {"MotDePasseFaux", false, true,
     [](QStringList& a, const TCabinetGenere&, const test::ServeurMariaDB&) -> QStringList {
         changerArgument(a, QStringLiteral("/MDPC="), motDePasseFaux);
         return {QStringLiteral("Mot de passe incorrect pour le collaborateur \"ADMIN\" !"),
                 QStringLiteral("Paramètre /MDPC= de la ligne de commande")};
     }},
    // (before: the registry blamed, 'Répertoire "Base" introuvable ! ... du registre')
    {"FichierConfigurationVide", false, true,
     [](QStringList& a, const TCabinetGenere&, const test::ServeurMariaDB&) -> QStringList {
         changerArgument(a, QStringLiteral("/FICHIERCONFIG="), QString());
         return {QStringLiteral("Aucun fichier d'environnement n'est indiqué après /FICHIERCONFIG=")};
     }},
    {"FichierConfigurationAbsent", false, false,
     [](QStringList& a, const TCabinetGenere& c, const test::ServeurMariaDB&) -> QStringList {
         const QString absent = c.racine + QStringLiteral("/absent.cfg");
         changerArgument(a, QStringLiteral("/FICHIERCONFIG="), absent);
         return {QStringLiteral("Lecture du fichier \"%1\" impossible : fichier introuvable !").arg(absent),
                 QStringLiteral("Paramètre /FICHIERCONFIG= de la ligne de commande")};
     }},
    // (before: seven empty folders beside the program's folder, the registry's file written, and
    // 'Répertoire "Base" introuvable ! ... du registre')
    {"SansFichierConfiguration", false, false,
     [](QStringList& a, const TCabinetGenere&, const test::ServeurMariaDB&) -> QStringList {
         retirerArgument(a, QStringLiteral("/FICHIERCONFIG="));
         return {sansFichierConfiguration};
     },
     true},
    {"FichierConfigurationMalOrthographie", false, false,
     [](QStringList& a, const TCabinetGenere& c, const test::ServeurMariaDB&) -> QStringList {
         retirerArgument(a, QStringLiteral("/FICHIERCONFIG="));
         a << QStringLiteral("/FICHIERCONFG=") + c.fichierConfiguration;
         return {sansFichierConfiguration};
     },
     true},
    // The central base on a Jet firm: its French line names the account as well.
    {"CompteCentralRefuse", false, false,
     [](QStringList& a, const TCabinetGenere&, const test::ServeurMariaDB&) -> QStringList {
         changerArgument(a, QStringLiteral("/UTIL_SQL="), QStringLiteral("inconnu"));
         return {QStringLiteral("La base YAV \"%1\" (YavClientSqlBase)").arg(schemaCentral()),
                 QStringLiteral(
                     "Le serveur refuse le compte système \"inconnu\" (/UTIL_SQL=inconnu et /MDPC_SQL= "
                     "de la ligne de commande)."),
                 QStringLiteral("Access denied for user 'inconnu'")};
     }},
    // (before: only the server's English words)
    {"CompteServeurRefuse", true, true,
     [](QStringList& a, const TCabinetGenere& c, const test::ServeurMariaDB&) -> QStringList {
         changerArgument(a, QStringLiteral("/UTIL_SQL="), QStringLiteral("inconnu"));
         return {QStringLiteral(
                     "Le serveur de données \"%1\" (AdrSrvDonnees) refuse le compte \"inconnu\" : la base "
                     "C_COMMUN (schéma \"prod_commun\") ne peut pas être ouverte.")
                     .arg(reglage(c, QStringLiteral("AdrSrvDonnees"))),
                 QStringLiteral(
                     "Vérifiez le compte système des serveurs et son mot de passe (/UTIL_SQL=inconnu et "
                     "/MDPC_SQL= de la ligne de commande) !"),
                 parametre(c, QStringLiteral("AdrSrvDonnees")),
                 QStringLiteral("(Access denied for user 'inconnu'")};
     }},
    {"MotDePasseServeurFaux", true, false,
     [](QStringList& a, const TCabinetGenere& c, const test::ServeurMariaDB& s) -> QStringList {
         changerArgument(a, QStringLiteral("/MDPC_SQL="), motDePasseFaux);
         return {QStringLiteral("Le serveur de données \"%1\" (AdrSrvDonnees) refuse le compte \"%2\"")
                     .arg(reglage(c, QStringLiteral("AdrSrvDonnees")), s.utilisateur),
                 QStringLiteral("(/UTIL_SQL=%1 et /MDPC_SQL= de la ligne de commande)").arg(s.utilisateur),
                 QStringLiteral("(Access denied for user '%1'").arg(s.utilisateur)};
     }},
    // The servers' system account without its password, or not at all, and no central client to
    // give it. (before: only 'Impossible de dialoguer avec YavClient pour récupérer le compte
    // système !')
    {"SansMotDePasseServeur", true, true,
     [](QStringList& a, const TCabinetGenere&, const test::ServeurMariaDB& s) -> QStringList {
         retirerArgument(a, QStringLiteral("/MDPC_SQL="));
         return {sansCompteSysteme,
                 QStringLiteral("Le mot de passe du compte système \"%1\" n'est pas donné sur la ligne de "
                                "commande (/MDPC_SQL=<mot de passe> avec /UTIL_SQL=%1) !")
                     .arg(s.utilisateur)};
     }},
    {"SansCompteServeur", true, false,
     [](QStringList& a, const TCabinetGenere&, const test::ServeurMariaDB&) -> QStringList {
         retirerArgument(a, QStringLiteral("/MDPC_SQL="));
         retirerArgument(a, QStringLiteral("/UTIL_SQL="));
         return {sansCompteSysteme,
                 QStringLiteral("Aucun compte système n'est donné sur la ligne de commande "
                                "(/UTIL_SQL=<compte> /MDPC_SQL=<mot de passe>) !")};
     }},
    // Nothing answers on port 1 of the loopback.
    {"ServeurArrete", true, true,
     [](QStringList& a, const TCabinetGenere& c, const test::ServeurMariaDB&) -> QStringList {
         const QString fichier = serveursArretes(a, c);
         return {QStringLiteral(
                     "Le serveur de données \"127.0.0.1:1\" (AdrSrvDonnees) ne répond pas : la base "
                     "C_COMMUN (schéma \"prod_commun\") ne peut pas être ouverte. Vérifiez que le serveur "
                     "est démarré et que son adresse est juste !"),
                 QStringLiteral("Paramètre AdrSrvDonnees du fichier d'environnement \"%1\"").arg(fichier),
                 QStringLiteral("(Can't connect to server on '127.0.0.1'")};
     }},
    // The portal's identifiers given (the address carries them in its query), traced: the address
    // is named with them masked, in the line, the box and the trace. (before: their values in all
    // three)
    {"ServeurArreteAvecSession", true, true,
     [](QStringList& a, const TCabinetGenere& c, const test::ServeurMariaDB&) -> QStringList {
         const QString fichier = serveursArretes(a, c);
         a << QStringLiteral("/UUID=") + uuidSession << QStringLiteral("/CNX=") + cnxSession
           << QStringLiteral("/TRACER");
         return {QStringLiteral(
                     "Le serveur de données \"127.0.0.1:1?cnx=****&UUID=****\" (AdrSrvDonnees) ne répond "
                     "pas : la base C_COMMUN (schéma \"prod_commun\") ne peut pas être ouverte."),
                 QStringLiteral("Paramètre AdrSrvDonnees du fichier d'environnement \"%1\"").arg(fichier),
                 QStringLiteral("(Can't connect to server on '127.0.0.1'")};
     }},
};

// The folders beside the program's folder.
QStringList dossiersAupresDuProgramme() {
    const QString programme = QFileInfo(QStringLiteral(PROGRAMME_OMBRISEL)).absolutePath();
    return QDir(QFileInfo(programme).path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

class DemarragesFautifs : public ::testing::Test {
protected:
    static void TearDownTestSuite() { supprimerSchemas(); }

    // Each row of the firm's kind, scheduled, then at a screen where the row says so.
    void executerLesLignes(bool serveur) {
        EXIGER_SERVEUR_MARIADB();
        EnregistrerCoucheDonnees(); // the MySQL engine of the test's own sessions
        const test::ServeurMariaDB s = test::serveurMariaDB();
        const QString configuration = dossier.fichier(QStringLiteral("configuration"));
        std::unique_ptr<test::CabinetSurServeur> surServeur;
        if (serveur)
            surServeur = std::make_unique<test::CabinetSurServeur>(configuration);
        const TCabinetGenere cabinet =
            cabinetDuCas(dossier, s, [serveur](TOptionsCabinet& o) { o.basesSurServeur = serveur; });
        const auto schemas = qScopeGuard([&] {
            if (surServeur)
                surServeur->supprimerSchemas(test::SchemasDossiers(cabinet));
        });
        for (const TDemarrageFautif& d : demarrages) {
            if (d.serveur != serveur)
                continue;
            for (const bool ecran : {false, true}) {
                if (ecran && !d.ecran)
                    continue;
                SCOPED_TRACE(std::string(d.nom) + (ecran ? " (à l'écran)" : " (programmée)"));
                executerLaLigne(d, ecran, cabinet, s, serveur ? configuration : QString());
            }
        }
    }

    void executerLaLigne(const TDemarrageFautif& d, bool ecran, const TCabinetGenere& cabinet,
                         const test::ServeurMariaDB& s, const QString& configuration) {
        const test::DossierTemporaire ici; // the person's answers, the user's registry and configuration
        const QString registre = ici.fichier(QStringLiteral("registre"));
        const QString configurationUtilisateur = ici.fichier(QStringLiteral("configuration"));
        QDir().mkpath(registre);
        QDir().mkpath(configurationUtilisateur);
        const QStringList avant = dossiersAupresDuProgramme();
        QStringList nomme;
        TLancement lancement;
        bool trace = false;
        lancement.arguments = [&](QStringList& a) {
            nomme = d.changer(a, cabinet, s);
            trace = a.contains(QStringLiteral("/TRACER"));
        };
        lancement.environnement = [&](QProcessEnvironment& env, const QString&) {
            env.insert(QStringLiteral("OMBRISEL_REGISTRE"), registre);
            env.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       configuration.isEmpty() ? configurationUtilisateur : configuration);
            env.insert(QStringLiteral("OMBRISEL_PERSONNE"), ici.chemin());
        };
        if (ecran) {
            lancement.sansScript = true;
            lancement.programme = QStringLiteral(PROGRAMME_AVEC_PERSONNE);
            lancement.journal = QStringLiteral("ombrisel/erreurs_ombrisel_avec_personne.rpt");
        }
        const TExecution r = executerSansPersonne(cabinet, s, scriptDemo(), lancement);
        verifierExecution(r, 1, nomme);
        // Never a password nor a session identifier: the wrong password given, the server's, the
        // portal's identifiers.
        for (const QString& secret : {motDePasseFaux, s.motDePasse, uuidSession, cnxSession})
            EXPECT_EQ(lignesAvec(r, secret), QStringList()) << secret.toStdString();
        // (the trace looked at, where the row asks for it)
        EXPECT_EQ(lignesAvec(r, QStringLiteral("TRACE|")).isEmpty(), !trace);
        EXPECT_FALSE(
            QFileInfo::exists(cabinet.repTemporaire + QStringLiteral("/Vérification lien GED COMPTA.txt")));
        if (ecran) {
            // The person read the same text in one box.
            QStringList boites;
            for (const QString& f : QDir(ici.chemin()).entryList({QStringLiteral("*.boites")}, QDir::Files))
                for (const QByteArray& b : test::lireFichier(ici.fichier(f)).split('\0'))
                    if (!b.isEmpty())
                        boites << QString::fromUtf8(b).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            for (const QString& secret : {motDePasseFaux, s.motDePasse, uuidSession, cnxSession})
                EXPECT_FALSE(boites.join(u'\n').contains(secret)) << secret.toStdString();
            QStringList cause;
            for (const QString& b : std::as_const(boites))
                if (b.contains(nomme.first()))
                    cause << b;
            ASSERT_EQ(cause.size(), 1) << boites.join(u'\n').toStdString();
            for (const QString& t : std::as_const(nomme))
                EXPECT_TRUE(cause.first().contains(t)) << t.toStdString() << "\n"
                                                       << cause.first().toStdString();
        }
        if (d.sansConfiguration) {
            EXPECT_EQ(dossiersAupresDuProgramme(), avant);
            EXPECT_EQ(QDir(registre).entryList(QDir::Files), QStringList());
        }
    }

    test::DossierTemporaire dossier;
};

TEST_F(DemarragesFautifs, CabinetJet) {
    executerLesLignes(false);
}

TEST_F(DemarragesFautifs, CabinetSurServeur) {
    executerLesLignes(true);
}

} // namespace

} // namespace execution_sans_personne
