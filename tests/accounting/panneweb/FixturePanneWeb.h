// The roads that write a dossier's base and its web copy, with the web copy's server stopped at
// each statement a road sends it, as a table of cases (TCasPanne: the road, what it needs, what it
// leaves in the dossier base).
//
// The firm is generated with its central server behind a relay of the test's own
// (test::TRelaisMariaDB): the environment file names the relay as the central client's server, so
// the program's own openings reach the server through it, and the test stops it (the server as
// the program sees it: connections cut, its port refusing) at the N-th statement of a road, then
// starts it again on its port; the private server runs on for the other test programs. The
// dossier (the accounting rows of FixtureDossierCompta, under a code of this test program so that
// its web copy "d_<code>" is its own) is published with its web copy and opened by the program's
// own opening as the accounting program does: the servers' system account on the command line,
// the central client's stand-in answering the server check, the web copy connected, its catch-up
// and the integration of the web data run.
//
// A road is run first on a healthy server, which counts its statements; then, for each of them,
// again with the server stopped at that statement, and again with the connection cut once at that
// statement, the server back at once (a COMMIT also with its answer lost once the server took it). After each
// failure the dossier base holds what the road writes, whole and balanced, and no failure reached the caller;
// the server back and the dossier opened again, the web copy equals the dossier base (entries, lines with
// their lettering, balances, accounts), the web copy is not behind any more, and a second catch-up of
// everything the road touched changes nothing.
//
// The server can also freeze at a statement (its answer held; the first statement and a COMMIT
// also held before the server: the process killed between its local commit and its first web
// statement, or before its web commit), the process running the road then killed as a user kills
// a program that hangs: the
// road runs in a child process of the test, which the test kills once the relay holds the
// statement; the server back, the dossier opened again levels the web copy with what the killed
// road left in the dossier base.
#pragma once
#include "accounting/U_EnregistrementCompta.h"
#include "accounting/copieweb/U_EcrituresWeb.h"
#include "accounting/copieweb/U_MarquesWeb.h"
#include "accounting/copieweb/U_RattrapageWeb.h"
#include "accounting/entries/U_GenEcr.h"
#include "data/U_AccesMoteur.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/donnees/U_CrochetsCopieWeb.h"
#include "environment/donnees/U_TachesMiroir.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/miseajour/U_EmplacementBase.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "environment/yavclient/U_EnregistrementYavClient.h"
#include "environment/yavclient/U_ServicesYavClient.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "generateur/BasesServeur.h"
#include "platform/Registre.h"
#include "platform/jet/JetStore.h"
#include "tests/accounting/support/FixtureCompta.h"
#include "tests/support/AutreProcessus.h"
#include "tests/support/ImpressionQString.h"
#include "tests/support/RelaisMariaDB.h"
#include "tests/support/Serveur.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QIODevice>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

class FixturePanneWeb;

// One road of the table.
struct TCasPanne {
    const char* nom;
    // With the server running: what the road needs (its rows, on both bases).
    std::function<void(FixturePanneWeb&)> preparer;
    // The road, as the program runs it; it must end without raising.
    std::function<void(FixturePanneWeb&)> parcourir;
    // What the road leaves in the dossier base, whatever the web copy did.
    std::function<void(FixturePanneWeb&)> verifier;
    // Once the server is back and the dossier opened again, what the web copy holds of the road
    // beside the ledger (when the road writes other tables).
    std::function<void(FixturePanneWeb&)> verifierWeb = {};
    // Entries taken from the web: the web copy keeps their web reference, a line there has no
    // lettering date where the dossier's has none either, and the web balance counts the entries
    // still waiting on the web; the ledgers are compared without references and balances (the
    // dossier's balance is checked against its lines).
    bool ecrituresDuWeb = false;
};
inline void PrintTo(const TCasPanne& Cas, std::ostream* os) {
    *os << Cas.nom;
}

class FixturePanneWeb : public FixtureDossierCompta {
public:
    // The relay of this test program, in front of the private server.
    static test::TRelaisMariaDB& relais() {
        static std::unique_ptr<test::TRelaisMariaDB> r;
        if (!r) {
            const test::ServeurMariaDB s = test::serveurMariaDB();
            r = std::make_unique<test::TRelaisMariaDB>(s.hote, s.port);
        }
        return *r;
    }
    // The dossier's code here, and its web copy's schema.
    static QString code() {
        return QStringLiteral("W%1").arg(QCoreApplication::applicationPid() % 100000000);
    }
    static QString schemaWeb() { return QStringLiteral("d_") + code().toLower(); }
    static QString schemaCentral() {
        return QStringLiteral("yav_panne_%1").arg(QCoreApplication::applicationPid());
    }

    // ---- Reading both bases

    static QStringList lignes(TZuvQuery& q) {
        QStringList r;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList l;
            for (int i = 0; i < q.FieldCount(); ++i)
                l << q.Fields(i)->AsString();
            r << l.join(u'|');
        }
        return r;
    }
    static QStringList local(const QString& sql) {
        return lignes(*CreerObjetRequete(QStringLiteral("DB_D_COMPTA"), sql));
    }
    static QStringList web(const QString& sql) {
        return lignes(*CreerObjetRequeteDAL(BaseWebDossierConnectee(), sql));
    }
    static QString valeurLocale(const QString& sql) { return local(sql).value(0); }
    static void executerWebDirect(const QString& sql) { ExecuterSQLDAL(BaseWebDossierConnectee(), sql); }

    // The dossier's ledger as both bases hold it, keyed by the local codes; amounts in cents,
    // Yes/No as 0 and 1, dates as day numbers.
    // One line per row, for readable differences.
    static std::string enLignes(const QStringList& Lignes) { return Lignes.join(u'\n').toStdString(); }
    // The ledger as a road of the case is compared (TCasPanne::ecrituresDuWeb).
    static std::string enLignes(const QStringList& Lignes, const TCasPanne& Cas) {
        if (!Cas.ecrituresDuWeb)
            return enLignes(Lignes);
        QStringList r;
        for (QString l : Lignes) {
            if (l.startsWith(QLatin1String("E "))) {
                QStringList champs = l.split(u'|');
                champs[4].clear();
                l = champs.join(u'|');
            } else if (l.startsWith(QLatin1String("L ")) && l.endsWith(u'|')) {
                l += u'0';
            } else if (l.startsWith(QLatin1String("B "))) {
                continue;
            }
            r << l;
        }
        return enLignes(r);
    }
    // The dossier base is a schema of the dossiers server (else a Jet store).
    static bool baseLocaleSurServeur() {
        return AccesMoteur::DialecteMySQL(DataModuleBDDCompta().DatabaseD_COMPTA.Moteur());
    }
    // An amount expression in whole cents, in the SQL of the dossier base's engine (MySQL: Web).
    static QString centimes(const QString& Expression, bool Web = false) {
        return (Web || baseLocaleSurServeur() ? QStringLiteral("ROUND((%1) * 100)")
                                              : QStringLiteral("CLNG(ROUND((%1) * 100, 0))"))
            .arg(Expression);
    }
    static QStringList grandLivre(bool Web) {
        const bool mysql = Web || baseLocaleSurServeur();
        const QString lettre = mysql ? QStringLiteral("IF(L.LE_LET_PARTIEL, 1, 0), IF(L.LE_LETP1, 1, 0), "
                                                      "IFNULL(DATEDIFF(L.LE_DATE_LET, '1899-12-30'), 0)")
                                     : QStringLiteral("IIF(L.LE_LET_PARTIEL, 1, 0), IIF(L.LE_LETP1, 1, 0), "
                                                      "INT(L.LE_DATE_LET)");
        const auto centimes = [Web](const char* c) {
            return FixturePanneWeb::centimes(QLatin1String(c), Web);
        };
        QStringList r;
        for (const QString& l :
             Web ? web(QStringLiteral("SELECT E.ECR_CODE_MDB, E.ECR_ANNEE, E.ECR_MOIS, E.JNL_CODE, "
                                      "E.ECR_REF, IF(E.ECR_EXT, 1, 0) "
                                      "FROM ECRITURE E WHERE E.ECR_CODE_MDB > 0 ORDER BY E.ECR_CODE_MDB"))
                 : local(QStringLiteral("SELECT E.ECR_CODE, E.ECR_ANNEE, E.ECR_MOIS, E.JNL_CODE, E.ECR_REF, "
                                        "IIF(E.ECR_EXT, 1, 0) "
                                        "FROM ECRITURE E ORDER BY E.ECR_CODE")))
            r << QStringLiteral("E ") + l;
        const QString lignesSql =
            QStringLiteral("SELECT %1, %2, L.CPT_CODE, L.LE_JOUR, L.LE_ORDRE, L.LE_LIB, %3, %4, L.LE_LET, %5 "
                           "FROM LIGNE_ECRITURE "
                           "L INNER JOIN ECRITURE E ON L.ECR_CODE = E.ECR_CODE %6 ORDER BY %1")
                .arg(Web ? QStringLiteral("L.LE_CODE_MDB") : QStringLiteral("L.LE_CODE"),
                     Web ? QStringLiteral("E.ECR_CODE_MDB") : QStringLiteral("E.ECR_CODE"),
                     centimes("L.LE_DEB_PIV"), centimes("L.LE_CRE_PIV"), lettre,
                     Web ? QStringLiteral("WHERE L.LE_CODE_MDB > 0") : QString());
        for (const QString& l : Web ? web(lignesSql) : local(lignesSql))
            r << QStringLiteral("L ") + l;
        const QString balance =
            QStringLiteral("SELECT CPT_CODE, %1, %2, %3, %4 FROM BALANCE ORDER BY CPT_CODE")
                .arg(centimes("BAL_DEB_N"), centimes("BAL_CRE_N"), centimes("BAL_DEB_NP1"),
                     centimes("BAL_CRE_NP1"));
        for (const QString& l : Web ? web(balance) : local(balance))
            r << QStringLiteral("B ") + l;
        const QString comptes =
            QStringLiteral("SELECT CPT_CODE, CPT_LIB, CPT_DER_LET FROM COMPTE ORDER BY CPT_CODE");
        for (const QString& l : Web ? web(comptes) : local(comptes))
            r << QStringLiteral("C ") + l;
        return r;
    }

    // Per account, the change of its balance row and of its lines since Avant (amounts in cents):
    // the dossier base is balanced when both moved alike and every entry balances.
    QMap<QString, QString> soldes() const {
        QMap<QString, QString> r;
        for (const QString& l :
             local(QStringLiteral("SELECT CPT_CODE, %1 FROM BALANCE")
                       .arg(centimes(QStringLiteral("BAL_DEB_N + BAL_DEB_NP1 - BAL_CRE_N - BAL_CRE_NP1")))))
            r[l.section(u'|', 0, 0)] = l.section(u'|', 1) + QStringLiteral("|0");
        for (const QString& l :
             local(QStringLiteral("SELECT CPT_CODE, %1 FROM LIGNE_ECRITURE GROUP BY CPT_CODE")
                       .arg(centimes(QStringLiteral("SUM(LE_DEB_PIV - LE_CRE_PIV)"))))) {
            const QString c = l.section(u'|', 0, 0);
            r[c] = r.value(c, QStringLiteral("0|0")).section(u'|', 0, 0) + u'|' + l.section(u'|', 1);
        }
        return r;
    }
    // EcrituresEquilibrees: every entry balances too (a road killed halfway leaves an entry whose
    // lines are not all written).
    static void verifierEquilibre(const QMap<QString, QString>& Avant, const QMap<QString, QString>& Apres,
                                  bool EcrituresEquilibrees = true) {
        if (EcrituresEquilibrees)
            EXPECT_EQ(local(QStringLiteral(
                          "SELECT ECR_CODE FROM LIGNE_ECRITURE GROUP BY ECR_CODE HAVING SUM(LE_DEB_PIV) <> "
                          "SUM(LE_CRE_PIV)")),
                      QStringList());
        QStringList comptes = Avant.keys() + Apres.keys();
        comptes.removeDuplicates();
        for (const QString& c : comptes) {
            const auto ecart = [](const QString& a, const QString& b, int i) {
                return b.section(u'|', i, i).toLongLong() - a.section(u'|', i, i).toLongLong();
            };
            const QString a = Avant.value(c, QStringLiteral("0|0")),
                          b = Apres.value(c, QStringLiteral("0|0"));
            EXPECT_EQ(ecart(a, b, 0), ecart(a, b, 1)) << "balance du compte " << c.toStdString();
        }
    }

    // ---- Entries through the program's engine

    // An entry of May 2025 on Journal (OD unless given): (account, debit, credit) lines; its code.
    static int saisir(const QList<std::tuple<QString, const char*, const char*>>& Lignes,
                      const QString& Reference = QString(), const QString& Journal = QStringLiteral("OD")) {
        TGenererEcriture m;
        m.SetAnalytique(false);
        EXPECT_EQ(m.InitEcriture(2025, 5, u'E', Journal, false, Reference, QString(), tesDefaut), eeOk);
        for (const auto& [compte, debit, credit] : Lignes)
            EXPECT_EQ(m._AjouterLigne(15, QString(), QString(), QStringLiteral("Ligne"), test::euros(debit),
                                      test::euros(credit), compte),
                      eeOk);
        EXPECT_EQ(m.Valider(true), eeOk);
        return m.GetEcriture().ECR_CODE;
    }
    static int premiereLigne(int EcrCode) {
        return valeurLocale(
                   QStringLiteral("SELECT MIN(LE_CODE) FROM LIGNE_ECRITURE WHERE ECR_CODE = %1").arg(EcrCode))
            .toInt();
    }
    // An entry of May 2025 the client types on the web (60700000 debit Montant, C000001 credit
    // Montant), counted in the web copy's balance rows as the web side counts it: its code there.
    static int saisieWebDuClient(int Montant) {
        executerWebDirect(QStringLiteral(
            "INSERT INTO ECRITURE (ECR_ANNEE, ECR_MOIS, ECR_MON, ECR_EXT, ECR_REF, JNL_CODE, ECR_GED, "
            "ECR_CODE_MDB) VALUES (2025, 5, 'E', 0, '', 'OD', '', 0)"));
        const int code = web(QStringLiteral("SELECT MAX(ECR_CODE) FROM ECRITURE")).value(0).toInt();
        executerWebDirect(
            QStringLiteral("INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, LE_PIECE, CPT_CODE, "
                           "LE_LIB, LE_LET, LE_LETP1, LE_DEB_PIV, LE_CRE_PIV, LE_DEB_ORG, LE_CRE_ORG) VALUES "
                           "(%1, 0, 12, 'W', '60700000', 'Web', '', 0, %2, 0, %2, 0), (%1, 1, 12, 'W', "
                           "'C000001', 'Web', '', 0, 0, %2, 0, %2)")
                .arg(code)
                .arg(Montant));
        for (const auto& [compte, colonne] :
             {std::pair("60700000", "BAL_DEB_N"), std::pair("C000001", "BAL_CRE_N")}) {
            executerWebDirect(
                QStringLiteral(
                    "INSERT INTO BALANCE (CPT_CODE, BAL_DEB_N, BAL_CRE_N, BAL_DEB_NP1, BAL_CRE_NP1) "
                    "VALUES ('%1', 0, 0, 0, 0) ON DUPLICATE KEY UPDATE CPT_CODE = CPT_CODE")
                    .arg(QLatin1String(compte)));
            executerWebDirect(
                QStringLiteral("UPDATE BALANCE SET %1 = IFNULL(%1, 0) + %2 WHERE CPT_CODE = '%3'")
                    .arg(QLatin1String(colonne))
                    .arg(Montant)
                    .arg(QLatin1String(compte)));
        }
        return code;
    }

    // ---- The dossier through the program

    // Closes the dossier and opens it again as the accounting program does (the integration's
    // questions answered No).
    void rouvrir() {
        AttendreTachesMiroir();
        FermerDossierGeneral(aCompta);
        TInterceptionMessages non(mrNo);
        OuvrirDossierGeneral(code(), aCompta);
        ASSERT_TRUE(DossierOuvert()) << journal().toStdString();
        ASSERT_TRUE(DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA.Connected()) << journal().toStdString();
    }

    // A second process of the program (another workstation, or the one a test kills):
    // tests/support/AutreProcessus.h.
    static pid_t autreProcessus() { return test::AutreProcessus(); }

    // The dossier's schema on the dossiers server (DossierSurServeur).
    static QString schemaDossier() { return QStringLiteral("compta_") + code().toLower(); }
    // The dossier moved to the dossiers server as a firm puts it there: its accounting bases copied
    // into its schema on the private server, the dossier marked as on that server; the dossier then
    // opened again there (its web copy, already level, stays where it is). ParRelais: the dossiers
    // server reached through a relay of its own (relaisDossier), which sees every statement of the
    // dossier base and nothing of the web copy's.
    void DossierSurServeur(bool ParRelais = false);
    // The relay of the dossiers server (made on first use).
    static test::TRelaisMariaDB& relaisDossier() {
        std::unique_ptr<test::TRelaisMariaDB>& r = relaisDossierCree();
        if (!r) {
            const test::ServeurMariaDB s = test::serveurMariaDB();
            r = std::make_unique<test::TRelaisMariaDB>(s.hote, s.port);
        }
        return *r;
    }
    // In a second process of the program: its own sessions on the servers (the web copy's and, on
    // a server, the dossier base's), the ones it shares with this process closed; this one opens
    // others at its next statements, as after a session the server closed while idle.
    // Web false: the web copy's session kept (a road the relay holds, in a process killed there).
    static void sessionsPropres(bool Web = true);

    // Runs the case: healthy first, then stopped at each statement.
    void eprouver(const TCasPanne& Cas);
    // Runs the case: healthy first, then frozen at each statement, the road's process killed.
    void eprouverGel(const TCasPanne& Cas);

    // The bounds of the exchanges with the servers, in seconds (0: the settings' defaults); the
    // dossier opened again takes them.
    static void definirDelais(int Connexion, int Lecture) {
        const QString cle = QStringLiteral("Software\\TILGO-DREMU\\Global\\ServeursSQL");
        if (Connexion == 0) {
            Registre(HKEY_CURRENT_USER).supprimerCle(cle);
            return;
        }
        ASSERT_TRUE(
            Registre(HKEY_CURRENT_USER)
                .ecrireValeurs(cle, {TValeurRegistre::entier(QStringLiteral("DelaiConnexion"), Connexion),
                                     TValeurRegistre::entier(QStringLiteral("DelaiLecture"), Lecture),
                                     TValeurRegistre::entier(QStringLiteral("DelaiEcriture"), Lecture)}));
    }

    // What a road touched, given to the second catch-up.
    QList<TRetardWeb> touches;
    void toucher(TGenreRetardWeb Genre, const QString& Cle) { touches.append({Genre, Cle, QString()}); }
    // The run of the road (0 the healthy one), for the rows each run makes of its own; the codes a
    // road hands to its check.
    int passage = 0;
    int ecr = 0, ecr2 = 0;
    QString texte;
    // The statements the last road sent the server.
    QStringList requetesRoute;

protected:
    void SetUp() override;
    void TearDown() override;

    // Runs Route in another process until the relay (Relais: the web copy's, unless given) holds
    // one of its statements (frozen as set by the caller), then kills it: true when the statement
    // was held (false: the road ended first, or never reached it).
    static bool tuerAuGel(const std::function<void()>& Route, test::TRelaisMariaDB* Relais = nullptr);
    // Two workstations on the dossier open here. The other one, a process of its own with its web
    // copy through a connection of its own, waits for its turn; this one runs CePoste with its
    // Occurrence-th statement holding Requete held before the server; once it is held, the other
    // runs AutrePoste (its answer: the process's exit status, an exception counting 1), then the
    // statement goes. Answer: whether the statement was held, and the other's status as waitpid
    // gives it (-1: it never ran).
    struct TDeuxPostes {
        bool retenue = false;
        int statut = -1;
    };
    static TDeuxPostes deuxPostes(const std::function<int()>& AutrePoste, const QString& Requete,
                                  int Occurrence, const std::function<void()>& CePoste);
    // Another workstation made ready now, before this one takes what it will wait for (a process of
    // its own, its web copy and, on a server, its dossier base through sessions of its own that
    // replace the ones it shares with this one, closed before this one opens others): it runs
    // AutrePoste once lancer() is called. One never run is killed with it.
    struct TPostePret {
        pid_t pid = -1;
        int depart = -1;
        TPostePret() = default;
        TPostePret(TPostePret&& Autre) noexcept
            : pid(std::exchange(Autre.pid, -1)), depart(std::exchange(Autre.depart, -1)) {}
        TPostePret& operator=(TPostePret&&) = delete;
        ~TPostePret();
    };
    static TPostePret posteEnAttente(const std::function<int()>& AutrePoste);
    // The other workstation's road run to its end (2 min at most, then it is killed): its exit
    // status as waitpid gives it (an exception counting 1; -1: it never ran).
    static int lancer(TPostePret& Poste);
    // Another workstation on the dossier open here (a process of its own, its web copy through a
    // connection of its own, opened before it runs) runs AutrePoste to its end while this one
    // waits (2 min at most, then it is killed): its exit status as waitpid gives it (an exception
    // counting 1; -1: it never ran). This one's connection is opened anew at its next statement.
    static int autrePoste(const std::function<int()>& AutrePoste);
    // The exit status of the other process as waitpid gives it, once it ended (2 min at most, then
    // it is killed: -1).
    static int attendreProcessus(pid_t Autre);

private:
    static std::unique_ptr<test::TRelaisMariaDB>& relaisDossierCree() {
        static std::unique_ptr<test::TRelaisMariaDB> r;
        return r;
    }
    // Coupure: the connection cut once at statement Arret, the server back at once (else the server
    // stays stopped until the road ends).
    void parcourirEtVerifier(const TCasPanne& Cas, int Arret, bool Apres, const QString& Requete,
                             bool Coupure = false);
    void gelerEtTuer(const TCasPanne& Cas, int Gel, bool Apres, const QString& Requete);
    // The case healthy, then Essai(N, Variante, statement) for each statement N the road sends (a
    // COMMIT a second time with Variante true).
    void eprouverChaque(const TCasPanne& Cas, const std::function<void(int, bool, const QString&)>& Essai);
    // The case's rows on a healthy server, the web copy level; the balances before its road.
    void preparerCas(const TCasPanne& Cas, QMap<QString, QString>& Avant);
    // A second catch-up of what the road touched changes nothing of the web copy (Copie).
    void rattraperEncore(const TCasPanne& Cas, const QStringList& Copie);
};

inline void FixturePanneWeb::SetUp() {
    FixtureDossiers::SetUp();
    EXIGER_SERVEUR_MARIADB();
    const test::ServeurMariaDB s = test::serveurMariaDB();
    // The accounting program run as the demo runs it: the servers' system account on its command
    // line; a workstation without the central client's component, whose stand-in answers.
    AjouterParametre(QStringLiteral("/UTIL_SQL=") + s.utilisateur);
    AjouterParametre(QStringLiteral("/MDPC_SQL=") + s.motDePasse);
    DefinirFournisseurYavClient(nullptr);
    InitialiserClientYav();
    generateur::TOptionsCabinet options;
    options.nbDossiers = 1;
    options.serveurCentral = generateur::TConnexionMariaDB{QString(), QStringLiteral("127.0.0.1"),
                                                           s.utilisateur, s.motDePasse, relais().Port()};
    options.schemaCentral = schemaCentral();
    ouvrirCabinetGenere(options);
    ASSERT_TRUE(DataModuleBDDCommun().ServeurYavAccessible) << journal().toStdString();
    ASSERT_EQ(YavClientSQLServeur, relais().Adresse());

    // The dossier under the code of this program, its accounting rows, published with its web copy.
    const QString dossier = RepCompta + u'/' + NomRepertoireDossier(cabinet.codeCabinet, code());
    ASSERT_TRUE(QDir().rename(RepCompta + u'/' + NomRepertoireDossier(cabinet.codeCabinet, dossierCompta()),
                              dossier));
    {
        TJetStore base(dossier + QStringLiteral("/D_COMPTA.MDB"));
        TJetTransaction t(base);
        completerDossier(base);
        base.executer(
            QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_CABDOS = \"\", PAR_MODE_PUBLICATION_TESSALD = 0, "
                           "PAR_LET_PARTIEL = TRUE"));
        base.executer(QStringLiteral("UPDATE COMPTE SET CPT_LETTRABLE = \"O\" WHERE CPT_CODE = \"C000001\""));
        t.valider();
    }
    ExecuterSQL(
        QStringLiteral("DB_C_COMMUN"),
        QStringLiteral("UPDATE DOSSIER SET DOS_CODE = \"%1\", DOS_PUBLI_WEB = TRUE WHERE DOS_CODE = \"%2\"")
            .arg(code(), dossierCompta()));
    generateur::PublierCopieWeb(
        generateur::TConnexionMariaDB{s.socket, s.hote, s.utilisateur, s.motDePasse, s.port},
        dossier + QStringLiteral("/D_COMPTA.MDB"), QString(), schemaWeb());

    EnregistrerComptabilite();
    DataModuleBDDCompta().NomProgrammeCourant = [] { return QStringLiteral("dazadoroz.exe"); };
    DataModuleBDDCompta().OuvrirCommun();
    TInterceptionMessages non(mrNo);
    OuvrirDossierGeneral(code(), aCompta);
    ASSERT_TRUE(DossierOuvert()) << journal().toStdString();
    ASSERT_TRUE(DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA.Connected()) << journal().toStdString();
    ASSERT_EQ(DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA.DatabaseName(), schemaWeb());
    EXPECT_EQ(enLignes(grandLivre(true)), enLignes(grandLivre(false)));
}

inline void FixturePanneWeb::DossierSurServeur(bool ParRelais) {
    AttendreTachesMiroir();
    FermerDossierGeneral(aCompta);
    const test::ServeurMariaDB s = test::serveurMariaDB();
    const QString repertoire = RepCompta + u'/' + NomRepertoireDossier(cabinet.codeCabinet, code());
    QList<generateur::TBaseACopier> bases;
    for (const QString& b :
         {QStringLiteral("D_COMPTA"), QStringLiteral("D_IMMO"), QStringLiteral("D_REVISION")})
        if (QFile::exists(repertoire + u'/' + b + QStringLiteral(".MDB")))
            bases.append({b, repertoire + u'/' + b + QStringLiteral(".MDB"), QString()});
    generateur::CopierBasesSurServeur(
        generateur::TConnexionMariaDB{s.socket, s.hote, s.utilisateur, s.motDePasse, s.port}, bases,
        schemaDossier());
    // The data and dossiers server (the commons already open stay on their files).
    AdrSrvDonnees = AdrSrvDossiers =
        ParRelais ? relaisDossier().Adresse() : QStringLiteral("%1:%2").arg(s.hote).arg(s.port);
    const QString dossier = code();
    DefinirBaseDossierSurServeur([dossier](const QString& Base, const QString& Dossier) {
        return Dossier.compare(dossier, Qt::CaseInsensitive) == 0 &&
               (Base == u"D_COMPTA" || Base == u"D_IMMO" || Base == u"D_REVISION");
    });
    TInterceptionMessages non(mrNo);
    try {
        OuvrirDossierGeneral(code(), aCompta);
    } catch (const std::exception& e) {
        FAIL() << e.what() << "\n" << journal().toStdString();
    }
    ASSERT_TRUE(DossierOuvert()) << journal().toStdString();
    ASSERT_TRUE(baseLocaleSurServeur());
    ASSERT_TRUE(DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA.Connected()) << journal().toStdString();
    EXPECT_EQ(enLignes(grandLivre(true)), enLignes(grandLivre(false)));
}

inline void FixturePanneWeb::sessionsPropres(bool Web) {
    if (Web)
        AccesMoteur::PlafonnerDelaisServeur(*DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA.Moteur(),
                                            kDelaiBaseWebInteractif - 1);
    if (baseLocaleSurServeur())
        AccesMoteur::PlafonnerDelaisServeur(*DataModuleBDDCompta().DatabaseD_COMPTA.Moteur(), 120);
}

inline void FixturePanneWeb::TearDown() {
    relais().Redemarrer();
    if (relaisDossierCree()) {
        relaisDossier().GelerALaRequete(0);
        relaisDossier().Redemarrer();
    }
    AttendreTachesMiroir();
    if (DossierOuvert())
        FermerDossierGeneral(aCompta);
    DataModuleBDDCompta().NomProgrammeCourant = &NomExecutable;
    CrochetsCopieWeb() = {};
    DefinirIntegrationDonneesWeb({});
    DefinirFournisseurYavClient(nullptr);
    definirDelais(0, 0);
    if (test::serveurMariaDB().disponible()) {
        const test::ServeurMariaDB s = test::serveurMariaDB();
        TZuvDataBase admin;
        admin.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), QStringLiteral("%1:%2").arg(s.hote).arg(s.port),
                          s.motDePasse, QStringLiteral("mysql.MDB"), QString(), s.utilisateur);
        for (const QString& schema : {schemaWeb(), schemaCentral(), schemaDossier()})
            admin.Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema);
    }
    FixtureDossiers::TearDown();
}

inline void FixturePanneWeb::parcourirEtVerifier(const TCasPanne& Cas, int Arret, bool Apres,
                                                 const QString& Requete, bool Coupure) {
    SCOPED_TRACE(Arret == 0 ? std::string("serveur en marche")
                            : QStringLiteral("%1 %2 à l'instruction %3 : %4")
                                  .arg(Coupure ? QStringLiteral("coupure") : QStringLiteral("arrêt"))
                                  .arg(Apres ? QStringLiteral("après") : QStringLiteral("avant"))
                                  .arg(Arret)
                                  .arg(Requete.left(160))
                                  .toStdString());
    QMap<QString, QString> avant;
    preparerCas(Cas, avant);
    ASSERT_FALSE(HasFatalFailure());
    relais().OublierRequetes();
    const int coupures = relais().Coupures();
    if (Coupure)
        relais().CouperALaRequete(Arret, Apres);
    else
        relais().ArreterALaRequete(Arret, Apres);
    {
        TInterceptionMessages messages;
        try {
            Cas.parcourir(*this);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "la route a levé : " << e.what();
        }
        AttendreTachesMiroir();
        requetesRoute = relais().Requetes();
        // One box at most, naming the dossier.
        EXPECT_LE(messages.Textes().size(), 1) << messages.Textes().join(u'\n').toStdString();
        for (const QString& m : messages.Textes())
            EXPECT_TRUE(m.contains(QStringLiteral("Dossier %1").arg(code()))) << m.toStdString();
    }
    relais().ArreterALaRequete(0);
    if (Arret > 0)
        EXPECT_TRUE(Coupure ? relais().Coupures() == coupures + 1 : relais().Arrete())
            << "la route n'a envoyé que " << relais().Requetes().size() << " instructions";
    Cas.verifier(*this);
    verifierEquilibre(avant, soldes());

    relais().Redemarrer();
    rouvrir();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(BaseWebEnRetard()) << journal().toStdString();
    const QStringList copie = grandLivre(true);
    EXPECT_EQ(enLignes(copie, Cas), enLignes(grandLivre(false), Cas));
    if (Cas.verifierWeb)
        Cas.verifierWeb(*this);
    // A second catch-up of all it touched changes nothing.
    rattraperEncore(Cas, copie);
}

inline void FixturePanneWeb::preparerCas(const TCasPanne& Cas, QMap<QString, QString>& Avant) {
    touches.clear();
    ++passage;
    Cas.preparer(*this);
    ASSERT_FALSE(HasFatalFailure());
    AttendreTachesMiroir();
    ASSERT_FALSE(BaseWebEnRetard());
    Avant = soldes();
}

inline void FixturePanneWeb::rattraperEncore(const TCasPanne& Cas, const QStringList& Copie) {
    NoterRetardsWeb(touches, QStringLiteral("Essai"));
    EXPECT_TRUE(RattraperBaseWeb());
    EXPECT_EQ(enLignes(grandLivre(true), Cas), enLignes(Copie, Cas));
}

inline void FixturePanneWeb::eprouverChaque(const TCasPanne& Cas,
                                            const std::function<void(int, bool, const QString&)>& Essai) {
    parcourirEtVerifier(Cas, 0, false, QString());
    ASSERT_FALSE(HasFatalFailure());
    const QStringList requetes = requetesRoute;
    ASSERT_FALSE(requetes.isEmpty());
    for (int i = 0; i < requetes.size(); ++i) {
        Essai(i + 1, false, requetes[i]);
        if (requetes[i].trimmed().compare(QStringLiteral("COMMIT"), Qt::CaseInsensitive) == 0)
            Essai(i + 1, true, requetes[i]);
        if (HasFatalFailure())
            return;
    }
    RecordProperty("instructions", int(requetes.size()));
}

inline void FixturePanneWeb::eprouver(const TCasPanne& Cas) {
    eprouverChaque(Cas, [&](int N, bool Apres, const QString& Requete) {
        parcourirEtVerifier(Cas, N, Apres, Requete);
        if (!HasFatalFailure())
            parcourirEtVerifier(Cas, N, Apres, Requete, true);
    });
}

inline bool FixturePanneWeb::tuerAuGel(const std::function<void()>& Route, test::TRelaisMariaDB* Relais) {
    test::TRelaisMariaDB& relaisGele = Relais ? *Relais : relais();
    const pid_t fils = autreProcessus();
    if (fils < 0)
        return false;
    if (fils == 0) {
        // The program running the road: it hangs on the frozen server until it is killed (had the
        // road not reached the statement, it ends by itself).
        TInterceptionMessages messages;
        try {
            sessionsPropres(false);
            Route();
        } catch (...) {
        }
        AttendreTachesMiroir();
        _exit(3);
    }
    bool gele = false, fini = false;
    for (int i = 0; i < 12000 && !(gele = relaisGele.Gele()); ++i) {
        if (waitpid(fils, nullptr, WNOHANG) == fils) {
            fini = true;
            break;
        }
        QThread::msleep(10);
    }
    kill(fils, SIGKILL);
    if (!fini)
        waitpid(fils, nullptr, 0);
    return gele;
}

inline FixturePanneWeb::TPostePret::~TPostePret() {
    if (depart >= 0)
        close(depart);
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

inline FixturePanneWeb::TPostePret FixturePanneWeb::posteEnAttente(const std::function<int()>& AutrePoste) {
    TPostePret r;
    int pret[2], depart[2];
    if (pipe(pret) != 0)
        return r;
    if (pipe(depart) != 0) {
        close(pret[0]);
        close(pret[1]);
        return r;
    }
    r.pid = autreProcessus();
    if (r.pid == 0) {
        // The other workstation, on the dossier open here: its web copy through a connection of its
        // own (the one it shares with this process closed; this one opens another at its next
        // statement, as after a connection the server closed while idle).
        close(pret[0]);
        close(depart[1]);
        int resultat = 1;
        try {
            sessionsPropres();
            char c = 'p';
            if (write(pret[1], &c, 1) != 1 || read(depart[0], &c, 1) != 1)
                _exit(2);
            resultat = AutrePoste();
        } catch (const std::exception& e) {
            fprintf(stderr, "autre poste : %s\n", e.what());
        }
        _exit(resultat);
    }
    close(pret[1]);
    close(depart[0]);
    char c = 0;
    if (r.pid < 0 || read(pret[0], &c, 1) != 1) {
        close(depart[1]);
        if (r.pid > 0)
            waitpid(r.pid, nullptr, 0);
        r.pid = -1;
    } else {
        r.depart = depart[1];
    }
    close(pret[0]);
    return r;
}

inline int FixturePanneWeb::lancer(TPostePret& Poste) {
    if (Poste.pid <= 0)
        return -1;
    const char go = 'x';
    const bool parti = write(Poste.depart, &go, 1) == 1;
    close(std::exchange(Poste.depart, -1));
    const int statut = attendreProcessus(std::exchange(Poste.pid, -1));
    return parti ? statut : -1;
}

inline FixturePanneWeb::TDeuxPostes FixturePanneWeb::deuxPostes(const std::function<int()>& AutrePoste,
                                                                const QString& Requete, int Occurrence,
                                                                const std::function<void()>& CePoste) {
    TDeuxPostes r;
    TPostePret autre = posteEnAttente(AutrePoste);
    if (autre.pid <= 0)
        return r;
    // This one's connection, whose session the other one closed, is opened anew too.
    AccesMoteur::PlafonnerDelaisServeur(*DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA.Moteur(),
                                        kDelaiBaseWebInteractif - 1);
    relais().RetenirALaRequete(Requete, Occurrence);
    std::thread suite([&] {
        for (int i = 0; i < 12000 && !(r.retenue = relais().Retenue()); ++i)
            QThread::msleep(10);
        r.statut = lancer(autre);
        relais().Relacher();
    });
    CePoste();
    suite.join();
    return r;
}

inline int FixturePanneWeb::attendreProcessus(pid_t Autre) {
    int statut = -1;
    bool fini = false;
    for (int i = 0; i < 12000 && !(fini = waitpid(Autre, &statut, WNOHANG) == Autre); ++i)
        QThread::msleep(10);
    if (!fini) {
        kill(Autre, SIGKILL);
        waitpid(Autre, nullptr, 0);
        statut = -1;
    }
    return statut;
}

inline int FixturePanneWeb::autrePoste(const std::function<int()>& AutrePoste) {
    const pid_t autre = autreProcessus();
    if (autre < 0)
        return -1;
    if (autre == 0) {
        int resultat = 1;
        try {
            sessionsPropres();
            resultat = AutrePoste();
            AttendreTachesMiroir();
        } catch (const std::exception& e) {
            fprintf(stderr, "autre poste : %s\n", e.what());
        }
        _exit(resultat);
    }
    const int statut = attendreProcessus(autre);
    AccesMoteur::PlafonnerDelaisServeur(*DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA.Moteur(),
                                        kDelaiBaseWebInteractif - 1);
    return statut;
}

inline void FixturePanneWeb::gelerEtTuer(const TCasPanne& Cas, int Gel, bool Apres, const QString& Requete) {
    SCOPED_TRACE(QStringLiteral("gel %1 l'instruction %2 : %3")
                     .arg(Apres ? QStringLiteral("après") : QStringLiteral("avant"))
                     .arg(Gel)
                     .arg(Requete.left(160))
                     .toStdString());
    QMap<QString, QString> avant;
    preparerCas(Cas, avant);
    ASSERT_FALSE(HasFatalFailure());
    const int derniere = valeurLocale(QStringLiteral("SELECT MAX(ECR_CODE) FROM ECRITURE")).toInt();
    relais().OublierRequetes();
    relais().GelerALaRequete(Gel, Apres);
    const bool gele = tuerAuGel([&] { Cas.parcourir(*this); });
    EXPECT_TRUE(gele) << "la route n'a envoyé que " << relais().Requetes().size() << " instructions :\n"
                      << relais().Requetes().join(u'\n').toStdString();

    relais().GelerALaRequete(0);
    relais().Redemarrer();
    rouvrir();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(BaseWebEnRetard()) << journal().toStdString();
    verifierEquilibre(avant, soldes(), false);
    const QStringList copie = grandLivre(true);
    EXPECT_EQ(enLignes(copie, Cas), enLignes(grandLivre(false), Cas));
    // A second catch-up of every entry the road may have touched, on both bases, and of their
    // accounts, changes nothing.
    touches.clear();
    QStringList ecritures =
        local(QStringLiteral("SELECT ECR_CODE FROM ECRITURE WHERE ECR_CODE > %1 OR ECR_CODE IN (%2, %3)")
                  .arg(derniere)
                  .arg(ecr)
                  .arg(ecr2)) +
        web(QStringLiteral(
                "SELECT ECR_CODE_MDB FROM ECRITURE WHERE ECR_CODE_MDB > %1 OR ECR_CODE_MDB IN (%2, %3)")
                .arg(derniere)
                .arg(ecr)
                .arg(ecr2));
    ecritures.removeDuplicates();
    for (const QString& e : std::as_const(ecritures))
        toucher(TGenreRetardWeb::Ecriture, e);
    for (const QString& c : local(QStringLiteral("SELECT DISTINCT CPT_CODE FROM LIGNE_ECRITURE")))
        toucher(TGenreRetardWeb::Compte, c);
    toucher(TGenreRetardWeb::Lettrage, QStringLiteral("C000001"));
    rattraperEncore(Cas, copie);
}

inline void FixturePanneWeb::eprouverGel(const TCasPanne& Cas) {
    // The answer held; the first statement (nothing of the road reached the server) and a COMMIT
    // also held before the server.
    eprouverChaque(Cas, [&](int N, bool Avant, const QString& Requete) {
        gelerEtTuer(Cas, N, !Avant, Requete);
        if (N == 1 && !Avant && !HasFatalFailure())
            gelerEtTuer(Cas, N, false, Requete);
    });
}
