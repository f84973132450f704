// The demo firm generator: builds a whole firm environment in a folder from nothing, for the
// tests' fixtures, the benchmarks' large firms and the demo script.
//
//   <racine>/ombrisel.cfg            plain environment file (RepCommun, RepCompta, RepTemporaire...)
//   <racine>/Commun/Base/            structure files DB_*.STRUCT and TEMP.MDB
//   <racine>/Commun/C_COMMUN.MDB     commons: firm, dossiers, collaborators, rights, parameters
//   <racine>/Commun/C_COMPTA.MDB     accounting commons
//   <racine>/Commun/C_GRPERS.MDB, C_PLAQPERS.MDB, C_REVISION.MDB   the firm's review guide,
//                                    booklet and review commons (their maker's reference bases
//                                    C_GRCD.DB and C_PLAQCD.DB, SQLite files, in Base/)
//   <racine>/Commun/C_PAIECD.MDB, C_PAIE.MDB, CacheRUBRIQUE.ZUV, CacheLIGNE_RUBRIQUE.ZUV (payroll)
//   <racine>/Compta/<dossier>/       D_COMPTA.MDB, D_IMMO.MDB, D_REVISION.MDB with the document
//                                    references of the nineteen reference columns
//   <racine>/Paie/<dossier>/         D_PAIE<year>.MDB of the payroll vintages asked for
//   <racine>/Temp/                   temporary folder of the firm
//
// and, on request, the central tables ADRESSE and DOC_ARBO_ADR in a MariaDB schema. Everything
// is drawn from a seeded generator: the same options give the same firm. Every dossier keeps the
// exercise 01/01/2025-31/12/2025 (previous one ending 31/12/2024), in euros, applications "CIO";
// the central code of a dossier (ADR_CODE) is its dossier code.
#pragma once
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace generateur {

// A collaborator of the firm: code, clear password (stored scrambled), label and security
// profile for the firm (its rights row has an empty dossier code).
struct TCollaborateurGenere {
    QString code = {};
    QString motDePasse = {};
    QString securite = QStringLiteral("ADMI");
    QString libelle = {};
    // Firm code of the rights row: empty for the generated firm, "*" for every firm.
    QString cabinetDroits = {};
};

// Connection to a MariaDB server (tests: the OMBRISEL_MYSQL_* variables of scripts/test).
struct TConnexionMariaDB {
    QString socket, hote, utilisateur, motDePasse;
    int port = 0;
};

struct TOptionsCabinet {
    QString racine;                            // folder of the firm (created; must not hold a firm already)
    QString codeCabinet = QStringLiteral("1"); // 1 to 10 letters or digits (it names the dossier folders)
    QString raisonSociale = QStringLiteral("Cabinet de démonstration");
    QString typeCabinet = QStringLiteral("E"); // CAB_TYPE: one character (never empty for the opening)
    QString yavClient = QStringLiteral("N");   // CAB_YAV_CLIENT
    bool protegerPdf = false;                  // CAB_PROTEGER_PDF
    QString motDePassePdf;                     // CAB_MDP_PDF
    // Collaborators; an empty list gives a firm without any collaborator nor rights row.
    std::vector<TCollaborateurGenere> collaborateurs = {{QStringLiteral("ADMIN"), QStringLiteral("ADMIN"),
                                                         QStringLiteral("ADMI"),
                                                         QStringLiteral("Administrateur")}};

    // Size.
    int nbDossiers = 3;
    int referencesParColonne = 2;   // references per reference column and dossier
    int documentsNonReferences = 1; // documents of each dossier known centrally but referenced nowhere
    // Planted faults: per dossier, one reference unknown to the central database and one to a
    // document of another dossier (central code CodeDossierEtranger). Off: every reference is sound.
    bool anomalies = true;

    // Dossier passwords (clear) by dossier code; such a dossier's D_COMPTA.MDB carries the Jet
    // password of protected dossier bases (MotDePasseBaseJetDossier()).
    QMap<QString, QString> motsDePasseDossiers;

    // The working data of every subsystem in the commons and each dossier (DonneesCabinet.h:
    // chart, entries over two exercises, balance, bank statements, tax-form values). Off: the
    // dossiers hold their parameter rows, base accounts and journals (and the references) only,
    // for tests that write every row they then count.
    bool donneesDeTravail = true;

    // Payroll vintages: when given, the payroll commons C_PAIECD.MDB and C_PAIE.MDB, the model
    // D_PAIE.MDB of the Base folder, and for every dossier Paie/<folder>/D_PAIE<year>.MDB of each
    // vintage with its one parameter row tied to the dossier.
    QList<int> millesimesPaie;
    // With millesimesPaie: the payroll working data in those commons and every vintage
    // (DonneesPaie.h: establishments, employees and activities, rubriques, plan, grid, fund,
    // agreement, general values, payslips of three periods). Off: the payroll bases hold their
    // parameter rows only, for tests that write every payroll row they then count.
    bool donneesPaie = false;

    quint32 graine = 29;
    // Workers writing the dossier bases at once (0: one per processor, at most 8). The firm is the
    // same whatever their number.
    int fils = 0;

    // Central tables: loaded into `schemaCentral` (created, emptied first) when a server is given.
    std::optional<TConnexionMariaDB> serveurCentral;
    QString schemaCentral = QStringLiteral("yav_demo");
    // On that server too (the Jet files stay in their folders): the commons C_COMMUN, C_COMPTA
    // (and C_PAIE) in the schema "prod_commun" and each dossier's D_COMPTA, D_IMMO and D_REVISION
    // in "compta_<dossier>", the environment file naming the server as data and dossiers server
    // (AdrSrvDonnees, AdrSrvDossiers): the program then opens them there. Those names are the
    // program's own: a server holding one of them for another existing firm is refused (each
    // schema's comment names the machine and folder of the firm it was made for).
    bool basesSurServeur = false;
    // With basesSurServeur: the central client's local configuration file written for the firm
    // (mode 0600; the server and base of the central tables, the server's login given above as
    // the system and maintenance account, the collaborators' password hashes). Empty: the file
    // the program reads, FichierYavClientLocal() ("$XDG_CONFIG_HOME/ombrisel/yavclient.json"),
    // a file found there being kept aside under its name and the date. With copieWeb alone (the
    // bases in files), the file is written only where this names it: the program reaches the web
    // copies through the central client's server check and system account.
    QString fichierYavClient;
    // Each dossier's web copy "d_<dossier>" on that server: its chart, entries, balance and bank
    // statements, the local keys in the "_MDB" columns; every dossier is then published
    // (DOS_PUBLI_WEB), so that the accounting program's dossier opening connects to its copy.
    // The program finds a copy by the dossier code alone: a server holding a copy of the same
    // name for another existing firm is refused, as for basesSurServeur.
    bool copieWeb = false;

    // Progress of long work: (done, total, text), always called on the calling thread.
    std::function<void(int, int, const QString&)> progression;
};

// A reference planted as a fault, with what the verification reports for it.
struct TReferenceFautive {
    QString dossier;              // DOS_CODE
    QString base, table, colonne; // "D_COMPTA", "ECRITURE", "ECR_GED"
    qint64 daaId = 0;
    QString autreDossier; // central code of the document; empty: unknown centrally
    QString valeur;       // stored value ("GED;123" or "123")
    QString compagnon;    // the report line's journal or entry-number column value, if any
};

// One row of the central snapshot: a document (DAA_ID) tied to an address (ADR_CODE).
struct TDocumentCentral {
    qint64 adrId = 0;
    QString adrCode;
    qint64 daaId = 0; // 0: an address without document
};

struct TCabinetGenere {
    QString racine;
    QString fichierConfiguration; // ombrisel.cfg: give it with "/FICHIERCONFIG="
    QString repBase, repCommun, repCompta, repPaie, repTemporaire;
    QString codeCabinet;
    QStringList codesDossiers;
    QStringList repertoiresDossiers;    // full paths, in the order of codesDossiers
    QList<TReferenceFautive> anomalies; // in dossier order, then the column order
    std::vector<TDocumentCentral> documentsCentraux;
    qint64 nbReferences = 0;           // references written in the dossier bases
    QString schemaCentral;             // empty when no server was given
    QString fichierYavClient;          // the central client's file written (empty: none)
    QString fichierYavClientPrecedent; // where a file found in its place was kept (empty: none)
};

// Central code of the address holding the documents of the "other dossier" faults.
inline QString CodeDossierEtranger() {
    return QStringLiteral("ZZ99");
}

// Builds the firm. Raises std::exception (Exception of the foundation) with a French text on
// failure.
TCabinetGenere GenererCabinet(const TOptionsCabinet& options);

// The empty Jet base of a family ("D_COMPTA"...) as the generator copies it into a firm: made once
// per process, or once per test run through OMBRISEL_MODELES_BASES. A model to copy, never to
// open for writing. Empty for a family without Jet base (a server schema, a SQLite reference base)
// or unknown.
QString BaseVideFamille(const QString& famille);

// Code of the dossier of rank i (0-based): "0001", "0002"... (five digits from 10,000).
QString CodeDossierGenere(int i);

// The nineteen reference columns as the generator writes them: base, table, column, whether it
// holds a number (else a "GED;<n>" text), companion column. Tests compare it with the
// verification's list.
struct TColonneGeneree {
    const char* base;
    const char* table;
    const char* colonne;
    bool numerique;
    const char* compagnon;
};
const std::vector<TColonneGeneree>& ColonnesGenerees();

// Loads the central tables ADRESSE and DOC_ARBO_ADR of a generated firm into a schema (created
// when missing, tables dropped and made again).
void ChargerTablesCentrales(const TConnexionMariaDB& serveur, const QString& schema,
                            const std::vector<TDocumentCentral>& documents,
                            const std::function<void(int, int, const QString&)>& progression = {});

} // namespace generateur
