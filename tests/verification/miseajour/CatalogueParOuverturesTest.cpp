// The whole catalogue of coded steps run by the program's own road on a generated firm, its bases
// Jet files or schemas of the tests' MariaDB server: each family's script names every step of the
// family, one block each, after the bases' version; the program starts, opens the firm for its
// accounting, payroll and review applications, then the dossier for three payroll vintages (each
// opening brings the vintage and its neighbours up to date). Every step then ran without a failure
// in the error log and left what it does in the bases, every base is at its script's last
// version, and a second start with the same openings changes nothing and lets the administrator
// in. One firm of each kind serves every row.
#include "data/U_AccesMoteur.h"
#include "data/U_EnregistrementDonnees.h"
#include "data/U_LigneLue.h"
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/miseajour/U_MAJBase.h"
#include "environment/miseajour/U_ZuvGestionBdd.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "environment/ouverture/U_OuvrirCabinet.h"
#include "environment/securite/U_Securite.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_ZuvException.h"
#include "generateur/GenerateurCabinet.h"
#include "generateur/StructuresCabinet.h"
#include "platform/Chemins.h"
#include "platform/CodePages.h"
#include "platform/Plateforme.h"
#include "platform/jet/JetStore.h"
#include "tests/support/Dossiers.h"
#include "tests/support/LignesJet.h"
#include "tests/support/Macros.h"
#include "tests/support/Programme.h"
#include "tests/support/Serveur.h"
#include "tests/support/VariableEnvironnement.h"
#include "tests/upgrade/support/EtapesParBase.h"
#include "verification/U_ProgrammeOmbrisel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

enum class TGenreCabinet { Jet, Serveur };

// The payroll vintages the dossier is opened for: each opening brings its vintage, the four before
// and the one after up to date, which covers every vintage a step of the catalogue acts on.
constexpr int kMillesimesOuverts[] = {2014, 2020, 2022};

const char* famille(TBaseCas b) {
    switch (b) {
    case TBaseCas::Commun:
        return "C_COMMUN";
    case TBaseCas::CommunCompta:
        return "C_COMPTA";
    case TBaseCas::Compta:
        return "D_COMPTA";
    case TBaseCas::Revision:
        return "D_REVISION";
    case TBaseCas::CommunPaie:
        return "C_PAIE";
    case TBaseCas::Paie:
        return "D_PAIE";
    }
    return "";
}

// What a step leaves on the generated firm: rows planted before the run (the rows it converts),
// then a query on its base read back after the run. "%1" in the statements stands for the base's
// schema and a point on the server, for nothing on a Jet file. `jetSeul`: the change is one of the
// Jet file's structure, which a server schema takes from its description instead.
struct TEffetEtape {
    const char* etape;
    TBaseCas base;
    int millesime = 0;
    std::vector<const char*> plantation;
    const char* lecture = "";
    QStringList attendu;
    bool jetSeul = false;
};

const TEffetEtape kEffets[] = {
    // Every profile but the administrator's and the empty one gets the GED function.
    {"TAjouterFonctionTGED",
     TBaseCas::Commun,
     0,
     {"INSERT INTO %1SECURITE (SECU_CODE, SECU_LIB) VALUES ('PAIE', 'Paie')",
      "INSERT INTO %1SECURITE_FONCTION (SECU_CODE, FONC_CODE) VALUES ('PAIE', 'OECH')"},
     "SELECT SECU_CODE FROM %1SECURITE_FONCTION WHERE FONC_CODE = 'TGED' AND SECU_CODE = 'PAIE'",
     {QStringLiteral("PAIE")}},
    // The agricultural plan: a former label renamed.
    {"TMajRacineRefAGR",
     TBaseCas::Commun,
     0,
     {"INSERT INTO %1RACINE_REFERENCE (PR_CODE, RR_RAC, RR_LIB) VALUES ('AGR', '217', 'Amélioration du "
      "fonds')"},
     "SELECT RR_LIB FROM %1RACINE_REFERENCE WHERE PR_CODE = 'AGR' AND RR_RAC = '217'",
     {QStringLiteral("Améliorations des sols et des milieux")}},
    // Collaborator and profile codes widened: the former columns stay beside the new ones.
    {"TMajSecuCol10",
     TBaseCas::Commun,
     0,
     {},
     "SELECT COL_CODE_4 FROM %1COLLABORATEUR WHERE COL_CODE = 'ADMIN'",
     {QStringLiteral("ADMIN")},
     true},
    {"TMajCodeCab10Commun",
     TBaseCas::Commun,
     0,
     {},
     "SELECT CAB_CODE_1 FROM %1CABINET",
     {QStringLiteral("1")},
     true},
    {"TMajCodeCab10Compta",
     TBaseCas::CommunCompta,
     0,
     {},
     "SELECT CAB_CODE_1 FROM %1CABINET_PARAMETRE",
     {QStringLiteral("1")},
     true},
    // The CO2 ceilings of 2017 to 2021.
    {"TMajPlafond",
     TBaseCas::CommunCompta,
     0,
     {},
     "SELECT PLC_MONTANT FROM %1PLAFOND_CO2 WHERE PLC_TX_CO2 IN (155, 150, 140, 135, 130) ORDER BY "
     "PLC_TX_CO2",
     {QStringLiteral("9900"), QStringLiteral("9900"), QStringLiteral("9900"), QStringLiteral("9900"),
      QStringLiteral("9900")}},
    // The account categories of the data script.
    {"TMajCategorie",
     TBaseCas::CommunCompta,
     0,
     {"DELETE FROM %1CATEGORIE WHERE CAT_LIB = 'Charges'"},
     "SELECT CAT_RACINES FROM %1CATEGORIE WHERE CAT_LIB = 'Charges' AND PR_CODE = 'PCG'",
     {QStringLiteral("6")}},
    // Tax-form copy numbers widened after "°" (a text join, never a sum).
    {"TMajFormatIndice",
     TBaseCas::Compta,
     0,
     {"INSERT INTO %1EXTRA_COMPTABLE (EC_CODE, EC_MOIS, EC_LIB) VALUES ('2033A°1', 0, 'copie')"},
     "SELECT EC_CODE FROM %1EXTRA_COMPTABLE WHERE EC_LIB = 'copie'",
     {QStringLiteral("2033A°01")}},
    // Pointing details take the number of their reciprocal account.
    {"TMajTransfertCRCodeDetailCRPointage",
     TBaseCas::Compta,
     0,
     {"INSERT INTO %1COMPTE_RECIPROQUE (CR_CODE, CR_NUM, CR_CAB_PARA) VALUES (901, 10, NULL)",
      "INSERT INTO %1DETAIL_CR_POINTAGE (CR_CODE, CR_NUM) VALUES (901, 0)"},
     "SELECT CR_NUM FROM %1DETAIL_CR_POINTAGE WHERE CR_CODE = 901",
     {QStringLiteral("10")}},
    // The review base's reconciliation lines 29 to 50, read against the firm's review commons.
    {"TMajDateRevORITVADecaiss",
     TBaseCas::Revision,
     0,
     {},
     "SELECT COUNT(*) FROM %1RAPPROCHEMENT_TVA WHERE RT_CODE >= 29 AND RT_CODE <= 50",
     {QStringLiteral("22")}},
    // The payroll commons: accounting transfer marks, the 2561 item in every plan, grid lines.
    {"TMajTrfComptable",
     TBaseCas::CommunPaie,
     0,
     {"INSERT INTO %1PARAM_OD_DUCS (RUB_CODE, POD_SAL_DEB, POD_SAL_CRE, POD_CHG_DEB, POD_CHG_CRE) VALUES "
      "(2050, '', "
      "'', 'X', 'X')"},
     "SELECT POD_SAL_DEB FROM %1PARAM_OD_DUCS WHERE RUB_CODE = 2050",
     {QStringLiteral("#")}},
    {"TMajVareskPerso",
     TBaseCas::CommunPaie,
     0,
     {"INSERT INTO %1PLAN_PAIE (PP_CODE, PP_LIB) VALUES ('PO', 'Plan des ouvertures')"},
     "SELECT PP_CODE FROM %1LIGNE_PLAN_PAIE WHERE RUB_CODE = 2561 AND PP_CODE = 'PO'",
     {QStringLiteral("PO")}},
    {"TMajLgnGrilleDesc1",
     TBaseCas::CommunPaie,
     0,
     {"INSERT INTO %1GRILLE (GRI_CODE, GRI_REF_VAL_E1, GRI_REF_VAL_E2) VALUES ('GOUV', 'MOISANCIEN', 'AGE')",
      "INSERT INTO %1LIGNE_GRILLE (GRI_CODE, LGR_VAL_E1, LGR_VAL_E2) VALUES ('GOUV', '12', '18')"},
     "SELECT LGR_VAL_E1 FROM %1LIGNE_GRILLE WHERE GRI_CODE = 'GOUV'",
     {QStringLiteral("11")}},
    // A shifted 2018 payroll: CICE details one period earlier, period 1 becoming December 2017.
    {"TMajCICE2018",
     TBaseCas::Paie,
     2018,
     {"UPDATE %1PARAMETRE SET PAR_PAIE_DECAL = TRUE", "DELETE FROM %1CICE_DETAIL",
      "INSERT INTO %1CICE_DETAIL (CD_MILLESIME, CD_PERIODE) VALUES (2018, 5)"},
     "SELECT CD_PERIODE FROM %1CICE_DETAIL",
     {QStringLiteral("4")}},
};

// Steps written for a former layout of their base: on the generated firm, in the current layout,
// they report the table or column they convert from, and the upgrade goes on. (The lettering
// step finds the generated firm's codes set in every table, its history lines' among them, and
// copies nothing back.)
const std::pair<const char*, const char*> kAnciennesStructures[] = {
    {"TTransfertLISTE_DOSSIERVersPARAMETRE", "La table \"PARAMETRE\" est introuvable."},
    {"TRecupDateRappro", "La table \"PARAMETRE\" est introuvable."},
    {"TMajRecupDOS_NIV_REL", "La table \"PARAMETRE\" est introuvable."},
    {"TMajCptAssocie", "La table \"PARAMETRE\" est introuvable."},
    {"TMajAnaCpt", "La table \"PARAMETRE\" est introuvable."},
    {"TMajColOGCodeTVAExo", "Le champ \"TVA_COL_OGBIC03\" est introuvable."},
    {"TMajCptLibLet", "Le champ \"TMP_CPT_LIB\" est introuvable."},
    {"TRecupererRapprochementTVA", "La table \"RAPPROCHEMENT_TVA_OLD\" est introuvable."},
};

QString compteRenduAttendu(const char* etape) {
    for (const auto& [nom, message] : kAnciennesStructures)
        if (qstrcmp(nom, etape) == 0)
            return QString::fromUtf8(message);
    return QString();
}

const TEffetEtape* effet(const char* etape) {
    for (const TEffetEtape& e : kEffets)
        if (qstrcmp(e.etape, etape) == 0)
            return &e;
    return nullptr;
}

// The error log's lines of the program's private temporary folder, from an offset.
QString journalDepuis(qint64 debut) {
    QFile f(NomFichierErreurs());
    if (!f.open(QIODevice::ReadOnly) || !f.seek(qMax<qint64>(debut, 0)))
        return QString();
    return AnsiVersUnicode(f.readAll());
}

// What the run left on one firm, recorded once for every row.
struct TExecutionCabinet {
    QString saut;                           // why the kind cannot run here
    QString echec;                          // a failure of the run itself
    QString journal;                        // the error log of the first start
    QStringList messages;                   // boxes shown by the first start
    QMap<QString, QStringList> lectures;    // by step
    QMap<QString, int> versions, attendues; // by base ("D_PAIE2019"...)
    QString differences;                    // what the second start changed
    bool administrateur = false;            // ADMIN logged in at the second start
    QStringList messagesSeconds;            // boxes shown by the second start
    QStringList fenetres;                   // other windows that waited for an answer
    QStringList profil;                     // a profile of ten characters written, read back
    QString refus;                          // the error of a profile of eleven
};

// The windows the run shows: the contribution-relief window of 2012 is answered "nothing to do";
// any other window waiting for an answer (a wait window apart) is noted and closed, so that the
// run always ends.
class TReponsesFenetres {
public:
    explicit TReponsesFenetres(QStringList& fenetres) {
        QObject::connect(&minuteur_, &QTimer::timeout, [&fenetres] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w->objectName() == u"FormAttente")
                return;
            if (auto* rien = w->findChild<QAbstractButton*>(QStringLiteral("XPBitBtnRien"))) {
                rien->click();
                return;
            }
            fenetres << w->objectName() + QStringLiteral(" : ") + w->windowTitle();
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
            else
                w->close();
        });
        minuteur_.start(50);
    }

private:
    QTimer minuteur_;
};

class TCabinetOuvert {
public:
    explicit TCabinetOuvert(TGenreCabinet genre) : genre_(genre) {}
    ~TCabinetOuvert() { nettoyer(); }

    TExecutionCabinet executer() {
        TExecutionCabinet r;
        if (genre_ == TGenreCabinet::Serveur && !test::serveurMariaDB().disponible()) {
            r.saut = QStringLiteral("no private MariaDB server (run through scripts/test)");
            return r;
        }
        try {
            generer();
            ecrireScripts();
            planter();
            const qint64 debut = QFileInfo(NomFichierErreurs()).size();
            {
                TInterceptionMessages boites(mrOk);
                TReponsesFenetres reponses(r.fenetres);
                if (!demarrerEtOuvrir(r))
                    return r;
                r.messages = boites.Textes();
            }
            r.journal = journalDepuis(debut);
            for (const TEffetEtape& e : kEffets)
                if (!(e.jetSeul && surServeur(e.base)))
                    r.lectures[QString::fromLatin1(e.etape)] =
                        lire(e.base, e.millesime, QString::fromUtf8(e.lecture));
            lireVersions(r);
            arreter();

            const QMap<QString, QStringList> avant = instantane();
            {
                TInterceptionMessages boites(mrOk);
                TReponsesFenetres reponses(r.fenetres);
                if (!demarrerEtOuvrir(r))
                    return r;
                r.administrateur =
                    VerifierMotDePasseCollaborateur(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"));
                r.messagesSeconds = boites.Textes();
            }
            arreter();
            const QMap<QString, QStringList> apres = instantane();
            QStringList cles = avant.keys() + apres.keys();
            cles.removeDuplicates();
            QStringList changees;
            for (const QString& c : cles)
                if (avant.value(c) != apres.value(c))
                    changees << c;
            r.differences = changees.join(QStringLiteral(", "));
            ecrireProfils(r);
        } catch (const std::exception& e) {
            r.echec = MessageException(e);
            arreter();
        }
        return r;
    }

private:
    void generer() {
        dossier_ = std::make_unique<test::DossierTemporaire>();
        configuration_.emplace("XDG_CONFIG_HOME",
                               QFile::encodeName(dossier_->fichier(QStringLiteral("config"))));
        generateur::TOptionsCabinet o;
        o.racine = dossier_->fichier(QStringLiteral("cabinet"));
        o.nbDossiers = 1;
        o.referencesParColonne = 0;
        o.documentsNonReferences = 0;
        o.anomalies = false;
        for (int m = 2009; m <= 2022; ++m)
            o.millesimesPaie << m;
        o.donneesPaie = true;
        if (genre_ == TGenreCabinet::Serveur) {
            serveur_ = test::serveurMariaDB();
            // The server's engine for the generator and for the rows planted and read back.
            EnregistrerCoucheDonnees();
            o.serveurCentral = generateur::TConnexionMariaDB{
                serveur_.socket, serveur_.hote, serveur_.utilisateur, serveur_.motDePasse, serveur_.port};
            o.schemaCentral = QStringLiteral("test_catouv_%1").arg(QCoreApplication::applicationPid());
            o.basesSurServeur = true;
            serveurPrepare_ = true;
        }
        cabinet_ = generateur::GenererCabinet(o);
        code_ = cabinet_.codesDossiers.first();
    }

    QString schema(TBaseCas b) const {
        return ZuvGestionBddSQL::ObtenirNomSchema(QString::fromLatin1(famille(b)), code_);
    }
    QString fichier(TBaseCas b, int millesime) const {
        switch (b) {
        case TBaseCas::Commun:
        case TBaseCas::CommunCompta:
        case TBaseCas::CommunPaie:
            return TrouverFichierSansCasse(cabinet_.repCommun,
                                           QString::fromLatin1(famille(b)) + QStringLiteral(".MDB"));
        case TBaseCas::Compta:
        case TBaseCas::Revision:
            return TrouverFichierSansCasse(cabinet_.repertoiresDossiers.first(),
                                           QString::fromLatin1(famille(b)) + QStringLiteral(".MDB"));
        case TBaseCas::Paie:
            return JoindreChemin(cabinet_.repPaie, NomRepertoireDossier(cabinet_.codeCabinet, code_)) +
                   QStringLiteral("/D_PAIE%1.MDB").arg(millesime);
        }
        return QString();
    }
    // On a server firm every commons and the accounting dossier bases are schemas; the payroll
    // dossier bases stay files.
    bool surServeur(TBaseCas b) const { return genre_ == TGenreCabinet::Serveur && b != TBaseCas::Paie; }

    TZuvDataBase& admin() {
        if (!admin_.Moteur())
            admin_.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL),
                               QStringLiteral("%1:%2").arg(serveur_.hote).arg(serveur_.port),
                               serveur_.motDePasse, QStringLiteral("mysql.MDB"), QString(),
                               serveur_.utilisateur);
        return admin_;
    }
    // The rows of a query on the server, each value's text joined by "|".
    QStringList lignesServeur(const QString& sql) {
        QStringList r;
        AccesMoteur::ParcourirRequete(*admin().Moteur(), sql, [&r](const TLigneLue& l) {
            QStringList v;
            for (int i = 0; i < l.NbColonnes(); ++i)
                v << (l.EstNul(i) ? QStringLiteral("<nul>") : l.Texte(i));
            r << v.join(u'|');
        });
        return r;
    }
    QStringList lire(TBaseCas b, int millesime, const QString& sql) {
        if (surServeur(b))
            return lignesServeur(sql.arg(schema(b) + u'.'));
        return test::LignesJet(fichier(b, millesime), sql.arg(QString()));
    }

    // Each family's script: its steps, one block each, after the version of its bases; the data
    // script holds the account categories TMajCategorie reads.
    void ecrireScripts() {
        for (TBaseCas b : {TBaseCas::Commun, TBaseCas::CommunCompta, TBaseCas::Compta, TBaseCas::Revision,
                           TBaseCas::CommunPaie, TBaseCas::Paie}) {
            const QString nom = QString::fromLatin1(famille(b));
            const int version = generateur::FamilleBase(nom).version;
            QStringList blocs;
            int n = 0;
            for (const TEtapeParBase& e : kEtapesParBase)
                if (e.base == b)
                    blocs << QStringLiteral("#%1\r\nEXE=%2\r\n")
                                 .arg(version + ++n)
                                 .arg(QString::fromLatin1(e.nom));
            derniere_[nom] = version + n;
            QFile f(cabinet_.repBase + QStringLiteral("/DB_") + nom + QStringLiteral(".ver"));
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw Exception(QStringLiteral("Script %1 non écrit").arg(f.fileName()));
            f.write(QStringLiteral("%1=%2\r\n").arg(nom).arg(version + n).toLatin1() +
                    blocs.join(QString()).toLatin1());
        }
        QFile donnees(cabinet_.repBase + QStringLiteral("/donnees.ver"));
        if (!donnees.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Exception(QStringLiteral("Script de données non écrit"));
        donnees.write("@CATEGORIE\r\nCategories\r\nCAT_LIB;CAT_RACINES;PR_CODE\r\nCharges;6;PCG\r\nProduits;"
                      "7;PCG\r\n@FIN\r\n");
    }

    void planter() {
        // The profile codes of four characters an older firm holds (the dossiers' security
        // evolutions' too), that TMajSecuCol10 widens.
        for (const char* c :
             {"SECURITE.SECU_CODE", "SECURITE_FONCTION.SECU_CODE", "DOSSIER_COLLABORATEUR_SECURITE.SECU_CODE",
              "DOSSIER_SECU_EVOLUTION.SECU_CODE", "DOSSIER_SECU_EVOLUTION.DSE_SECU_EVO"}) {
            const QStringList tc = QString::fromLatin1(c).split(u'.');
            if (surServeur(TBaseCas::Commun))
                AccesMoteur::Executer(*admin().Moteur(),
                                      QStringLiteral("ALTER TABLE %1.%2 MODIFY COLUMN %3 VARCHAR(4)")
                                          .arg(schema(TBaseCas::Commun), tc[0], tc[1]));
            else
                TJetStore(fichier(TBaseCas::Commun, 0))
                    .executer(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TEXT(4)").arg(tc[0], tc[1]));
        }
        for (const TEffetEtape& e : kEffets) {
            for (const char* sql : e.plantation) {
                const QString s = QString::fromUtf8(sql);
                try {
                    if (surServeur(e.base))
                        AccesMoteur::Executer(*admin().Moteur(), s.arg(schema(e.base) + u'.'));
                    else
                        TJetStore(fichier(e.base, e.millesime)).executer(s.arg(QString()));
                } catch (const std::exception& x) {
                    throw Exception(QString::fromLatin1(e.etape) + QStringLiteral(" : ") + s +
                                    QStringLiteral(" : ") + MessageException(x));
                }
            }
        }
    }

    // The program's start with the firm's command line, the firm opened for the accounting, payroll
    // and review applications, and the dossier opened for each payroll vintage in turn.
    bool demarrerEtOuvrir(TExecutionCabinet& r) {
        QStringList arguments{QStringLiteral("/FICHIERCONFIG=") + cabinet_.fichierConfiguration,
                              QStringLiteral("/CABINET=") + cabinet_.codeCabinet,
                              QStringLiteral("/UTIL=ADMIN"), QStringLiteral("/MDPC=ADMIN")};
        if (genre_ == TGenreCabinet::Serveur)
            arguments << QStringLiteral("/UTIL_SQL=") + serveur_.utilisateur
                      << QStringLiteral("/MDPC_SQL=") + serveur_.motDePasse;
        DemarrerProgrammeOmbrisel(arguments);
        demarre_ = true;
        const TAppli applis = TAppli(aCompta | aPaie | aORI);
        TOuvrirCabinet ouverture;
        ouverture.Appli = applis;
        if (!ouverture.Executer()) {
            r.echec = QStringLiteral("Le cabinet ne s'ouvre pas : ") + journalDepuis(0);
            arreter();
            return false;
        }
        for (int millesime : kMillesimesOuverts) {
            CrochetsBasesDossier().DefinirMillesimePaie(millesime);
            OuvrirDossierGeneral(code_, applis, true);
            FermerDossierGeneral(applis);
        }
        return true;
    }

    void arreter() {
        if (!demarre_)
            return;
        demarre_ = false;
        ArreterProgrammeOmbrisel();
        test::OublierProgramme();
    }

    void lireVersions(TExecutionCabinet& r) {
        for (TBaseCas b : {TBaseCas::Commun, TBaseCas::CommunCompta, TBaseCas::Compta, TBaseCas::Revision,
                           TBaseCas::CommunPaie}) {
            const QString nom = QString::fromLatin1(famille(b));
            const QString sql = surServeur(b) ? QStringLiteral("SELECT MAX(VER_NUM) FROM %1") +
                                                    NomTableVersionAvecSuffixe(nom)
                                              : QStringLiteral("SELECT MAX(VER_NUM) FROM %1VERSION");
            r.versions[nom] = lire(b, 0, sql).value(0).toInt();
            r.attendues[nom] = derniere_.value(nom);
        }
        for (int m = kMillesimesOuverts[0] - 4; m <= 2022; ++m) {
            const QString nom = QStringLiteral("D_PAIE%1").arg(m);
            r.versions[nom] = lire(TBaseCas::Paie, m, QStringLiteral("SELECT MAX(VER_NUM) FROM %1VERSION"))
                                  .value(0)
                                  .toInt();
            r.attendues[nom] = derniere_.value(QStringLiteral("D_PAIE"));
        }
    }

    // Once the profile codes are ten characters wide: a profile of ten written in the commons and
    // read back, one of eleven refused (on the server, by the program's own strict connection).
    void ecrireProfils(TExecutionCabinet& r) {
        const QString sql =
            QStringLiteral("INSERT INTO %1SECURITE (SECU_CODE, SECU_LIB) VALUES ('%2', 'Profil')");
        auto ecrire = [&](const QString& code) {
            if (surServeur(TBaseCas::Commun))
                AccesMoteur::Executer(*admin().Moteur(), sql.arg(schema(TBaseCas::Commun) + u'.', code));
            else
                TJetStore(fichier(TBaseCas::Commun, 0)).executer(sql.arg(QString(), code));
        };
        ecrire(QStringLiteral("DIXLETTRES"));
        r.profil = lire(TBaseCas::Commun, 0,
                        QStringLiteral("SELECT SECU_CODE FROM %1SECURITE WHERE SECU_LIB = 'Profil'"));
        // A dossier's security evolution to and from that profile.
        const QString evolution = QStringLiteral(
            "INSERT INTO %1DOSSIER_SECU_EVOLUTION (CAB_CODE, DOS_CODE, SECU_CODE, DSE_SECU_EVO) "
            "VALUES ('%2', '%3', 'DIXLETTRES', 'DIXLETTRES')");
        if (surServeur(TBaseCas::Commun))
            AccesMoteur::Executer(*admin().Moteur(), evolution.arg(schema(TBaseCas::Commun) + u'.',
                                                                   cabinet_.codeCabinet, code_));
        else
            TJetStore(fichier(TBaseCas::Commun, 0))
                .executer(evolution.arg(QString(), cabinet_.codeCabinet, code_));
        r.profil += lire(TBaseCas::Commun, 0,
                         QStringLiteral("SELECT SECU_CODE, DSE_SECU_EVO FROM %1DOSSIER_SECU_EVOLUTION WHERE "
                                        "SECU_CODE = 'DIXLETTRES'"));
        try {
            ecrire(QStringLiteral("ONZELETTRES"));
        } catch (const std::exception& e) {
            r.refus = MessageException(e);
        }
    }

    // Every row of every base of the firm: its Jet files, and its schemas on the server.
    QMap<QString, QStringList> instantane() {
        QMap<QString, QStringList> r;
        QDirIterator it(cabinet_.racine, {QStringLiteral("*.MDB"), QStringLiteral("*.mdb")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            // The per-user temporary base is made again at each start.
            if (f.startsWith(cabinet_.repTemporaire + u'/'))
                continue;
            TJetStore s(f);
            for (const QString& table : s.tables()) {
                QStringList lignes = test::LignesJet(f, QStringLiteral("SELECT * FROM [%1]").arg(table));
                lignes.sort();
                r[QDir(cabinet_.racine).relativeFilePath(f) + u':' + table] = lignes;
            }
        }
        if (genre_ != TGenreCabinet::Serveur)
            return r;
        for (TBaseCas b : {TBaseCas::Commun, TBaseCas::Compta}) {
            const QString s = schema(b);
            for (const QString& table :
                 lignesServeur(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                                              "TABLE_SCHEMA = '%1'")
                                   .arg(s))) {
                QStringList lignes = lignesServeur(QStringLiteral("SELECT * FROM %1.%2").arg(s, table));
                lignes.sort();
                r[s + u'.' + table] = lignes;
            }
        }
        return r;
    }

    void nettoyer() {
        arreter();
        if (serveurPrepare_ && test::serveurMariaDB().disponible()) {
            try {
                for (const QString& s :
                     {cabinet_.schemaCentral, schema(TBaseCas::Commun), schema(TBaseCas::Compta)})
                    if (!s.isEmpty())
                        AccesMoteur::Executer(*admin().Moteur(),
                                              QStringLiteral("DROP DATABASE IF EXISTS ") + s);
            } catch (...) {
            }
        }
        configuration_.reset();
    }

    TGenreCabinet genre_;
    std::unique_ptr<test::DossierTemporaire> dossier_;
    std::optional<test::VariableEnvironnement> configuration_;
    test::ServeurMariaDB serveur_;
    bool serveurPrepare_ = false;
    bool demarre_ = false;
    generateur::TCabinetGenere cabinet_;
    QString code_;
    QMap<QString, int> derniere_;
    TZuvDataBase admin_;
};

// The run of each kind of firm, made on the first row that needs it.
struct TCabinets {
    std::map<TGenreCabinet, std::unique_ptr<TCabinetOuvert>> cabinets;
    std::map<TGenreCabinet, TExecutionCabinet> executions;
};
TCabinets& cabinets() {
    static TCabinets c;
    return c;
}
const TExecutionCabinet& execution(TGenreCabinet genre) {
    TCabinets& c = cabinets();
    if (!c.executions.count(genre)) {
        c.cabinets[genre] = std::make_unique<TCabinetOuvert>(genre);
        c.executions[genre] = c.cabinets[genre]->executer();
    }
    return c.executions.at(genre);
}

struct TCasEtape {
    TGenreCabinet genre;
    TEtapeParBase etape;
};

void PrintTo(const TCasEtape& c, std::ostream* os) {
    *os << (c.genre == TGenreCabinet::Jet ? "Jet " : "Serveur ") << c.etape.nom;
}

std::vector<TCasEtape> casEtapes() {
    std::vector<TCasEtape> r;
    for (TGenreCabinet g : {TGenreCabinet::Jet, TGenreCabinet::Serveur})
        for (const TEtapeParBase& e : kEtapesParBase)
            r.push_back({g, e});
    return r;
}

// The firms go when the tests end, before the program's application object.
class TFinCabinets : public ::testing::Environment {
public:
    void TearDown() override { cabinets() = {}; }
};
[[maybe_unused]] ::testing::Environment* const kFinCabinets =
    ::testing::AddGlobalTestEnvironment(new TFinCabinets);

using CatalogueParOuvertures = ::testing::TestWithParam<TCasEtape>;

TEST_P(CatalogueParOuvertures, EtapeJoueeParLesOuvertures) {
    const TCasEtape& c = GetParam();
    const TExecutionCabinet& r = execution(c.genre);
    if (!r.saut.isEmpty())
        GTEST_SKIP() << r.saut.toStdString();
    ASSERT_EQ(r.echec.toStdString(), std::string());
    const QString etape = QString::fromLatin1(c.etape.nom);
    // The step ran: its line in the error log is only the report of a step written for a former
    // layout (a stop would name the line too).
    QStringList comptesRendus;
    for (const QString& ligne : r.journal.split(QRegularExpression(QStringLiteral("[\r\n]+"))))
        if (ligne.endsWith(QStringLiteral("-> EXE=") + etape))
            comptesRendus << ligne;
    const QString attendu = compteRenduAttendu(c.etape.nom);
    if (attendu.isEmpty())
        EXPECT_EQ(comptesRendus.join(u'\n').toStdString(), std::string());
    else // the server's engine words the missing table or column its own way
        EXPECT_TRUE(comptesRendus.size() == 1 &&
                    (c.genre == TGenreCabinet::Serveur || comptesRendus.first().contains(attendu)))
            << comptesRendus.join(u'\n').toStdString();
    // Its base passed every block.
    const QString nom = QString::fromLatin1(famille(c.etape.base));
    if (c.etape.base == TBaseCas::Paie) {
        const QString base = QStringLiteral("D_PAIE%1").arg(c.etape.millesime ? c.etape.millesime : 2020);
        EXPECT_EQ(r.versions.value(base), r.attendues.value(base)) << base.toStdString();
    } else {
        EXPECT_EQ(r.versions.value(nom), r.attendues.value(nom)) << nom.toStdString();
    }
    // What it does, read back from its base.
    if (const TEffetEtape* e = effet(c.etape.nom); e && r.lectures.contains(etape))
        EXPECT_EQ(r.lectures.value(etape), e->attendu);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, CatalogueParOuvertures, ::testing::ValuesIn(casEtapes()),
                         [](const ::testing::TestParamInfo<TCasEtape>& i) {
                             return std::string(i.param.genre == TGenreCabinet::Jet ? "Jet_" : "Serveur_") +
                                    i.param.etape.nom;
                         });

// The firm as a whole after the run: nothing shown that waited for an answer but what the run
// reports, no line in the error log that is not a failure (a probe's answer, a version table
// looked for where the base has none), a second start with the same openings changes no row, and
// the administrator logs in.
using CabinetApresOuvertures = ::testing::TestWithParam<TGenreCabinet>;

TEST_P(CabinetApresOuvertures, SecondeOuvertureSansChangementEtAdministrateurConnecte) {
    const TExecutionCabinet& r = execution(GetParam());
    if (!r.saut.isEmpty())
        GTEST_SKIP() << r.saut.toStdString();
    ASSERT_EQ(r.echec.toStdString(), std::string());
    // No upgrade stopped (a stop is shown in a box), at either start.
    for (const QString& m : r.messages + r.messagesSeconds)
        EXPECT_FALSE(m.contains(QStringLiteral("Mise à jour de la base"))) << m.toStdString();
    EXPECT_FALSE(r.journal.contains(QRegularExpression(QStringLiteral("Unknown column 'TMP_[A-Z_]*LET'"))))
        << r.journal.toStdString();
    EXPECT_FALSE(r.journal.contains(QRegularExpression(QStringLiteral("\\.version' doesn't exist"),
                                                       QRegularExpression::CaseInsensitiveOption)))
        << r.journal.toStdString();
    EXPECT_EQ(r.differences.toStdString(), std::string());
    EXPECT_TRUE(r.administrateur);
    EXPECT_EQ(r.fenetres.join(u'\n').toStdString(), std::string());
}

// The profile codes widened on both kinds of firm (the dossiers' security evolutions' included):
// ten characters stored and read back whole, an eleventh refused with an error, never cut (the
// server's names the statement).
TEST_P(CabinetApresOuvertures, ProfilDeDixCaracteres) {
    const TExecutionCabinet& r = execution(GetParam());
    if (!r.saut.isEmpty())
        GTEST_SKIP() << r.saut.toStdString();
    ASSERT_EQ(r.echec.toStdString(), std::string());
    EXPECT_EQ(r.profil, (QStringList{QStringLiteral("DIXLETTRES"), QStringLiteral("DIXLETTRES|DIXLETTRES")}));
    EXPECT_FALSE(r.refus.isEmpty());
    if (GetParam() == TGenreCabinet::Serveur)
        EXPECT_TRUE(r.refus.contains(QStringLiteral("Data too long for column 'SECU_CODE'")) &&
                    r.refus.contains(QStringLiteral("ONZELETTRES")))
            << r.refus.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cabinets, CabinetApresOuvertures,
                         ::testing::Values(TGenreCabinet::Jet, TGenreCabinet::Serveur),
                         [](const ::testing::TestParamInfo<TGenreCabinet>& i) {
                             return std::string(i.param == TGenreCabinet::Jet ? "Jet" : "Serveur");
                         });

} // namespace
