// The verification run on generated firms as a firm's own data meets it: stored values with final
// blanks, dossiers whose bases live on the dossiers server (MariaDB), repairs of more than one
// batch, runs that stop, dossier folders whose names differ in case.
#include "data/U_AccesMoteur.h"
#include "data/U_EnregistrementDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDAL.h"
#include "data/mysql/U_ConnexionMySQL.h"
#include "data/mysql/U_ZuvMoteurMySQL.h"
#include "editions/U_EnregistrementEditions.h"
#include "editions/impression/F_PrevisuGen.h"
#include "editions/impression/U_QRTexte.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/miseajour/U_InitBDD.h"
#include "foundation/fenetres/F_IntErreurs.h"
#include "foundation/noyau/U_ImpressionTexte.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/texte/U_UtilsGestionGeneral.h"
#include "generateur/BasesServeur.h"
#include "generateur/GenerateurCabinet.h"
#include "platform/CodePages.h"
#include "platform/Registre.h"
#include "platform/jet/JetStore.h"
#include "platform/rendu/DocumentPDF.h"
#include "platform/rendu/Rapport.h"
#include "tests/support/Dossiers.h"
#include "tests/support/ImpressionQString.h"
#include "tests/support/RegistreTemporaire.h"
#include "tests/support/Serveur.h"
#include "verification/U_VerificationDossiers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace generateur;

namespace {

const QString enTete = QStringLiteral("***Liste des enregistrements en anomalie***");

QString l1(const char* s) {
    return QString::fromLatin1(s);
}

// The planted faults as the report lists them, but those of a part the run left aside.
QStringList rapportAttendu(const TCabinetGenere& c,
                           const std::function<bool(const TReferenceFautive&)>& laissee = {}) {
    QStringList r = {enTete};
    for (const TReferenceFautive& f : c.anomalies) {
        if (laissee && laissee(f))
            continue;
        const auto colonne =
            std::find_if(ColonnesReference.begin(), ColonnesReference.end(),
                         [&](const TColonneReference& k) { return f.table == QLatin1String(k.table); });
        const TLigneReference l = LigneReference(*colonne, f.dossier, f.valeur, f.compagnon);
        r << (f.autreDossier.isEmpty() ? LigneNonReferencee(l) : LigneAutreDossier(l, f.autreDossier));
    }
    r << QStringLiteral("***%1 Enregistrement trouvés***").arg(r.size() - 1);
    return r;
}

// The first planted fault of a base.
const TReferenceFautive* fauteDansLaBase(const TCabinetGenere& c, const QString& base) {
    for (const TReferenceFautive& f : c.anomalies)
        if (f.base == base)
            return &f;
    return nullptr;
}

class Execution : public ::testing::Test {
protected:
    void SetUp() override {
        EnregistrerCoucheDonnees();
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("execution.rpt"), true));
        options.racine = dossier.fichier(QStringLiteral("cabinet"));
        options.nbDossiers = 2;
    }
    void TearDown() override {
        for (const QString& s : schemas)
            try {
                admin().Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + s);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        DefinirBaseDossierSurServeur({});
        DefinirNomSchemaBase({});
        DefinirCompteSystemeServeurs({});
        ViderReglagesEnvironnement();
        FermerFichierErreurs();
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
    }
    QString journal() const { return AnsiVersUnicode(test::lireFichier(NomFichierErreurs())); }
    QString schema(const QString& nom) {
        const QString s = QStringLiteral("test_exec_%1_%2").arg(nom).arg(QCoreApplication::applicationPid());
        if (!schemas.contains(s))
            schemas << s;
        return s;
    }
    TZuvDAL& admin() {
        if (!admin_) {
            const test::ServeurMariaDB s = test::serveurMariaDB();
            admin_ = std::make_unique<TZuvDataBase>();
            admin_->CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL),
                                QStringLiteral("%1:%2").arg(s.hote).arg(s.port), s.motDePasse,
                                QStringLiteral("mysql.MDB"), QString(), s.utilisateur);
        }
        return *admin_->Moteur();
    }
    // The snapshot of the generated central documents.
    void instantaneGenere() {
        for (const TDocumentCentral& d : cabinet.documentsCentraux)
            yav.Ajouter(d.adrCode, d.daaId);
        yav.MarquerCharge(true);
    }
    TParametresVerification parametres() const {
        TParametresVerification p;
        p.codeCabinet = cabinet.codeCabinet;
        p.repCompta = cabinet.repCompta;
        p.repTemporaire = cabinet.repTemporaire;
        return p;
    }
    QList<TDossierAVerifier> dossiers() const {
        QList<TDossierAVerifier> d;
        for (const QString& code : cabinet.codesDossiers)
            d.append({code, code});
        return d;
    }
    QStringList verifier(const TModeVerification& mode = {}) {
        TParametresVerification p = parametres();
        p.mode = mode;
        TVerificationDossiers v;
        v.VerifierDossiers(dossiers(), yav, p);
        return v.ListeRapport;
    }

    // The dossier's bases on the dossiers server: its three accounting bases copied into one
    // schema as the generator puts a firm there, which the run's opening then finds for the dossier.
    void dossierSurServeur(const QString& code) {
        const test::ServeurMariaDB s = test::serveurMariaDB();
        const QString repertoire = cabinet.repertoiresDossiers[cabinet.codesDossiers.indexOf(code)];
        QList<generateur::TBaseACopier> bases;
        for (const QString& b :
             {QStringLiteral("D_COMPTA"), QStringLiteral("D_IMMO"), QStringLiteral("D_REVISION")})
            bases.append({b, repertoire + u'/' + b + QStringLiteral(".MDB"), QString()});
        generateur::CopierBasesSurServeur(
            TConnexionMariaDB{s.socket, s.hote, s.utilisateur, s.motDePasse, s.port}, bases,
            schema(QStringLiteral("compta_") + code));
        // The environment's opening: this dossier's accounting bases on the server, in that schema.
        AdrSrvDonnees = AdrSrvDossiers = QStringLiteral("%1:%2").arg(s.hote).arg(s.port);
        DefinirBaseDossierSurServeur([code](const QString& base, const QString& dossier) {
            return dossier == code && (base == u"D_COMPTA" || base == u"D_IMMO" || base == u"D_REVISION");
        });
        DefinirNomSchemaBase([this](TZuvDAL&, const QString& base, const QString&, const QString& dossier) {
            return base.startsWith(u'D') ? schema(QStringLiteral("compta_") + dossier) : base;
        });
        DefinirCompteSystemeServeurs([s] { return TCompteSystemeBDD{s.utilisateur, s.motDePasse, {}}; });
    }
    // Every reference of a dossier in its files (of one base only when named),
    // "<table>.<column>=[<value>]", sorted.
    QStringList referencesJet(const QString& code, const char* seule = nullptr) {
        QStringList r;
        const QString repertoire = cabinet.repertoiresDossiers[cabinet.codesDossiers.indexOf(code)];
        for (const TColonneGeneree& c : ColonnesGenerees()) {
            if (seule && qstrcmp(seule, c.base) != 0)
                continue;
            TJetStore base(repertoire + u'/' + l1(c.base) + QStringLiteral(".MDB"));
            for (const QVariantList& l :
                 base.requete(QStringLiteral("SELECT %1 FROM %2").arg(l1(c.colonne), l1(c.table))).lignes)
                r << l1(c.table) + u'.' + l1(c.colonne) + QStringLiteral("=[") + l[0].toString() + u']';
        }
        r.sort();
        return r;
    }
    // Every reference of a dossier on the server, "<table>.<column>=[<value>]", sorted.
    QStringList referencesServeur(const QString& code) {
        QStringList r;
        for (const TColonneGeneree& c : ColonnesGenerees()) {
            QStringList valeurs;
            admin().Executer(QStringLiteral("SELECT CONCAT('[', IFNULL(%1, ''), ']') FROM %2.%3")
                                 .arg(l1(c.colonne), schema(QStringLiteral("compta_") + code), l1(c.table)),
                             valeurs);
            for (const QString& v : valeurs)
                r << l1(c.table) + u'.' + l1(c.colonne) + u'=' + v;
        }
        r.sort();
        return r;
    }

    test::DossierTemporaire dossier;
    TOptionsCabinet options;
    TCabinetGenere cabinet;
    TInstantaneYav yav;
    QStringList schemas;
    std::unique_ptr<TZuvDataBase> admin_;
};

} // namespace

const QStringList rienTrouve = {enTete, QStringLiteral("***0 Enregistrement trouvés***")};

// Central codes stored with a final blank ("0001 ") are the dossiers' own codes, read through the
// MySQL engine's streamed rows as through any dataset: a plain run reports nothing and a repair
// changes nothing (dossier 0002's bases are read from the server by the same engine).
TEST_F(Execution, CodesCentrauxAvecBlancsFinaux) {
    EXIGER_SERVEUR_MARIADB();
    const test::ServeurMariaDB s = test::serveurMariaDB();
    options.anomalies = false;
    options.serveurCentral = TConnexionMariaDB{s.socket, s.hote, s.utilisateur, s.motDePasse, s.port};
    options.schemaCentral = schema(QStringLiteral("yav"));
    cabinet = GenererCabinet(options);
    admin().Executer(
        QStringLiteral("UPDATE %1.ADRESSE SET ADR_CODE = CONCAT(ADR_CODE, ' ')").arg(options.schemaCentral));
    TZuvDataBase central;
    central.SetDatabaseName(QStringLiteral("DB_YAV_CLIENT"));
    central.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), QStringLiteral("%1:%2").arg(s.hote).arg(s.port),
                        s.motDePasse, options.schemaCentral + QStringLiteral(".MDB"), QString(),
                        s.utilisateur);
    yav.Charger(central);
    central.Close();
    dossierSurServeur(QStringLiteral("0002"));
    const QStringList jet = referencesJet(QStringLiteral("0001")),
                      serveur = referencesServeur(QStringLiteral("0002"));
    ASSERT_FALSE(jet.isEmpty());
    ASSERT_FALSE(serveur.isEmpty());

    EXPECT_EQ(verifier(), rienTrouve);
    TModeVerification reparation;
    reparation.suppressionActivee = true;
    EXPECT_EQ(verifier(reparation), rienTrouve);
    EXPECT_EQ(referencesJet(QStringLiteral("0001")), jet);
    EXPECT_EQ(referencesServeur(QStringLiteral("0002")), serveur);
}

// A reference stored with a final blank ("GED;999000 ") beside the same without it is reported
// with its number on both rows, and the repair reaches both rows: the next run reports nothing. On
// the Jet store the two texts differ, each repair changes its row; the server's comparison ignores
// the final blank, so its first repair changes both rows and the second is logged as changing
// nothing.
TEST_F(Execution, ReferenceAvecBlancFinalReparee) {
    const QString ligne = QStringLiteral(
        "VT - 0001 - D_COMPTA - ECRITURE - ECR_GED - 999000 n'est pas référencée dans la base YAV");
    for (const bool serveur : {false, true}) {
        SCOPED_TRACE(serveur ? "dossiers server" : "Jet store");
        if (serveur && !test::serveurMariaDB().disponible())
            continue;
        options.racine = dossier.fichier(serveur ? QStringLiteral("serveur") : QStringLiteral("jet"));
        cabinet = GenererCabinet(options);
        yav = TInstantaneYav();
        instantaneGenere();
        TJetStore compta(cabinet.repertoiresDossiers[0] + QStringLiteral("/D_COMPTA.MDB"));
        for (const char* valeur : {"GED;999000 ", "GED;999000"})
            compta.executer(QStringLiteral("INSERT INTO ECRITURE (JNL_CODE, ECR_GED) VALUES (\"VT\", \"%1\")")
                                .arg(l1(valeur)));
        compta.fermer();
        if (serveur)
            dossierSurServeur(QStringLiteral("0001"));
        const QStringList avant = verifier();
        EXPECT_EQ(avant.size(), rapportAttendu(cabinet).size() + 2);
        EXPECT_EQ(avant.count(ligne), 2) << avant.join(u'\n').toStdString();

        const qsizetype sansEffetAvant = journal().count(QStringLiteral("Correction sans effet"));
        TModeVerification reparation;
        reparation.suppressionActivee = true;
        EXPECT_EQ(verifier(reparation), avant);
        EXPECT_EQ(verifier(), rienTrouve);
        const QStringList restantes =
            serveur ? referencesServeur(QStringLiteral("0001")) : referencesJet(QStringLiteral("0001"));
        EXPECT_TRUE(restantes.filter(QStringLiteral("999000")).isEmpty())
            << restantes.join(u' ').toStdString();
        const QString j = journal();
        EXPECT_EQ(j.count(QStringLiteral("Correction sans effet")) - sansEffetAvant, serveur ? 1 : 0)
            << j.toStdString();
        if (serveur) {
            EXPECT_TRUE(
                j.contains(QStringLiteral("Correction sans effet sur la base D_COMPTA : UPDATE ECRITURE SET "
                                          "ECR_GED = \"\" WHERE (ECR_GED = \"GED;999000")))
                << j.toStdString();
        }
    }
}

// A dossier on the dossiers server whose range deletion queues 401 statements (a full batch, then
// 101) and whose last one is refused: the base's statements are one server transaction, so none
// of the first batch stays; the run stops saying where, which statement failed and that the
// base's repairs were undone.
TEST_F(Execution, CorrectionsDuServeurToutOuRien) {
    EXIGER_SERVEUR_MARIADB();
    options.nbDossiers = 1;
    options.anomalies = false;
    options.referencesParColonne = 44; // 9 columns of D_COMPTA: 396 statements, RELEVE_BQ's last
    cabinet = GenererCabinet(options);
    instantaneGenere();
    { // five bank statements more, read after the others: the 401st statement is the last one's
        TJetStore compta(cabinet.repertoiresDossiers[0] + QStringLiteral("/D_COMPTA.MDB"));
        for (int n = 990001; n <= 990005; ++n)
            compta.executer(QStringLiteral("INSERT INTO RELEVE_BQ (DAA_ID) VALUES (%1)").arg(n));
    }
    dossierSurServeur(QStringLiteral("0001"));
    const QString base = schema(QStringLiteral("compta_0001"));
    AccesMoteur::ExecuterServeur(
        admin(),
        QStringLiteral("CREATE TRIGGER %1.REFUS BEFORE UPDATE ON %1.RELEVE_BQ FOR EACH ROW IF OLD.DAA_ID = "
                       "990005 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'releve verrouille'; END IF")
            .arg(base));
    const QStringList avant = referencesServeur(QStringLiteral("0001"));
    ASSERT_GT(avant.size(), TZuvMoteurMySQL::NbOrdresParLot);

    TParametresVerification p = parametres();
    p.mode.suppressionFourchette = p.mode.fourchetteActive = true;
    p.mode.debut = 0;
    p.mode.fin = qint64(1) << 62;
    TVerificationDossiers v;
    try {
        v.VerifierDossiers(dossiers(), yav, p);
        ADD_FAILURE() << "the failing repair was not reported";
    } catch (const std::exception& e) {
        const QString message = MessageException(e);
        EXPECT_TRUE(message.startsWith(
            QStringLiteral("Traitement arrêté au dossier 0001, base D_COMPTA : une correction a "
                           "échoué, les corrections de cette base ont été annulées.\r\n")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("releve verrouille"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("Erreur lors de l'envoi d'un lot de 101 ordres")) &&
                    message.contains(QStringLiteral(
                        "Ordre n°101 : UPDATE RELEVE_BQ SET DAA_ID = -1 WHERE (DAA_ID = 990005);")))
            << message.toStdString();
    }
    EXPECT_EQ(referencesServeur(QStringLiteral("0001")), avant);
    EXPECT_TRUE(journal().contains(
        QStringLiteral(" Traitement arrêté au dossier 0001, base D_COMPTA : une correction a échoué")))
        << journal().toStdString();
    // The report files are closed as they stand: the lines to verify of the dossier, no count.
    const QString aVerifier = AnsiVersUnicode(test::lireFichier(v.FichierLigneAVerif));
    EXPECT_TRUE(aVerifier.contains(QStringLiteral(" est à vérifier dans la base YAV\r\n")));
    EXPECT_FALSE(aVerifier.contains(QStringLiteral("Lignes à vérifier lien GED Compta***\r\n")));
}

// A review or fixed-asset base that cannot be opened ends the run: the message says at which
// dossier and base, and that none of the dossier's repairs was made.
TEST_F(Execution, BaseIllisibleArreteLeTraitement) {
    struct Cas {
        bool reparation;
        const char* suite;
    };
    for (const Cas& k : {Cas{false, ""}, Cas{true, " Aucune correction de ce dossier n'a été faite."}}) {
        SCOPED_TRACE(k.reparation);
        options.racine = dossier.fichier(QStringLiteral("cabinet%1").arg(k.reparation));
        cabinet = GenererCabinet(options);
        yav = TInstantaneYav();
        instantaneGenere();
        QFile immo(cabinet.repertoiresDossiers[0] + QStringLiteral("/D_IMMO.MDB"));
        ASSERT_TRUE(immo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        immo.write("pas une base");
        immo.close();
        const QStringList compta = referencesJet(QStringLiteral("0001"), "D_COMPTA");
        TParametresVerification p = parametres();
        p.mode.suppressionActivee = k.reparation;
        TVerificationDossiers v;
        const QString debut =
            QStringLiteral("Traitement arrêté au dossier 0001, base D_IMMO : la base n'a pas pu être "
                           "ouverte.") +
            QString::fromUtf8(k.suite);
        try {
            v.VerifierDossiers(dossiers(), yav, p);
            ADD_FAILURE() << "the run went on";
        } catch (const std::exception& e) {
            EXPECT_TRUE(MessageException(e).startsWith(debut + QStringLiteral("\r\n")))
                << MessageException(e).toStdString();
        }
        EXPECT_TRUE(journal().contains(u' ' + debut + u' ')) << journal().toStdString();
        EXPECT_EQ(referencesJet(QStringLiteral("0001"), "D_COMPTA"), compta);
        EXPECT_EQ(v.ListeRapport, QStringList{enTete}); // the dossier's faults never reached the report
    }
}

// Parts of the job a fault leaves undone: a reference table with a damaged page (the base opens,
// the table's rows cannot be read), a D_COMPTA base that another process holds. The run goes on:
// every other reference is reported exactly, and in the repair mode repaired; the part is counted
// and named once in the log with its dossier, base and cause. Once the other process lets the base
// go, its faults, left untouched, are found.
TEST_F(Execution, PartiesLaisseesDeCote) {
    struct Cas {
        const char* nom;
        const char* base;
        bool reparation;
    };
    for (const Cas& k :
         {Cas{"table endommagée", "D_REVISION", false}, Cas{"table endommagée", "D_REVISION", true},
          Cas{"base tenue", "D_COMPTA", false}, Cas{"base tenue", "D_COMPTA", true}}) {
        SCOPED_TRACE(std::string(k.nom) + (k.reparation ? ", repair" : ""));
        const bool tenue = qstrcmp(k.base, "D_COMPTA") == 0;
        options.racine = dossier.fichier(QStringLiteral("cabinet_%1_%2").arg(tenue).arg(k.reparation));
        cabinet = GenererCabinet(options);
        yav = TInstantaneYav();
        instantaneGenere();
        const TReferenceFautive* f = fauteDansLaBase(cabinet, l1(k.base));
        ASSERT_NE(f, nullptr);
        const TReferenceFautive faute = *f;
        const QString fichier = cabinet.repertoiresDossiers[cabinet.codesDossiers.indexOf(faute.dossier)] +
                                u'/' + faute.base + QStringLiteral(".MDB");
        std::unique_ptr<test::BaseTenueAilleurs> autreProcessus;
        std::function<bool(const TReferenceFautive&)> laissee;
        QString nomme, cause;
        if (tenue) {
            autreProcessus = std::make_unique<test::BaseTenueAilleurs>(fichier);
            ASSERT_TRUE(autreProcessus->tenue());
            laissee = [&](const TReferenceFautive& r) {
                return r.dossier == faute.dossier && r.base == faute.base;
            };
            nomme = QStringLiteral("La base D_COMPTA du dossier %1 n'a pas pu être ouverte, elle est laissée "
                                   "de côté : ")
                        .arg(faute.dossier);
            cause = QStringLiteral("D_COMPTA.MDB\" est ouverte en mode exclusif par un autre utilisateur.");
        } else {
            ASSERT_GT(test::endommagerTable(fichier, faute.table), 0);
            laissee = [&](const TReferenceFautive& r) {
                return r.dossier == faute.dossier && r.table == faute.table;
            };
            nomme = QStringLiteral(
                        "Table %1 de la base D_REVISION du dossier %2 non lue en entier, ses références "
                        "non lues sont laissées de côté : ")
                        .arg(faute.table, faute.dossier);
            cause = QStringLiteral("D_REVISION.MDB\" : database disk image is malformed");
        }
        const qsizetype lignesAvant = journal().count(nomme);
        TParametresVerification p = parametres();
        p.mode.suppressionActivee = k.reparation;
        TVerificationDossiers v;
        v.VerifierDossiers(dossiers(), yav, p);
        EXPECT_EQ(v.ListeRapport, rapportAttendu(cabinet, laissee));
        EXPECT_EQ(v.PartiesIgnorees, 1);
        EXPECT_EQ(v.LignesIgnorees, 0);
        const QString j = journal();
        EXPECT_EQ(j.count(nomme) - lignesAvant, 1) << j.toStdString();
        // the cause in the engine's own words, at the end of the line that names the part
        EXPECT_EQ(j.count(QRegularExpression(
                      QStringLiteral("%1[^\r\n]*%2\r\n")
                          .arg(QRegularExpression::escape(nomme), QRegularExpression::escape(cause)))),
                  j.count(nomme))
            << j.toStdString();
        // Repaired: the next run finds nothing but what was left aside, which is left aside again.
        // Plain: nothing was changed, the same report.
        const QStringList ensuite = verifier();
        EXPECT_EQ(ensuite, k.reparation ? rienTrouve : rapportAttendu(cabinet, laissee));
        if (tenue) {
            autreProcessus.reset();
            EXPECT_EQ(verifier(),
                      k.reparation
                          ? rapportAttendu(cabinet, [&](const TReferenceFautive& r) { return !laissee(r); })
                          : rapportAttendu(cabinet));
        }
    }
}

// A reference table that another session keeps locked on the dossiers server (LOCK TABLES ...
// WRITE) past the read bound: its reading ends at the bound, the table is named with the cause and
// left aside, and the dossier's other tables are read, and repaired, as usual. Once the lock is
// gone the table's own faults, left untouched, are found.
TEST_F(Execution, TableVerrouilleeSurLeServeur) {
    EXIGER_SERVEUR_MARIADB();
    test::RegistreTemporaire registre;
    ASSERT_TRUE(Registre(HKEY_CURRENT_USER)
                    .ecrireValeur(QStringLiteral("Software\\TILGO-DREMU\\Global\\ServeursSQL"),
                                  TValeurRegistre::entier(QStringLiteral("DelaiLecture"), 2)));
    cabinet = GenererCabinet(options);
    instantaneGenere();
    const TReferenceFautive* f = fauteDansLaBase(cabinet, QStringLiteral("D_REVISION"));
    ASSERT_NE(f, nullptr);
    const TReferenceFautive faute = *f;
    dossierSurServeur(faute.dossier);
    const auto laissee = [&](const TReferenceFautive& r) {
        return r.dossier == faute.dossier && r.table == faute.table;
    };
    const test::ServeurMariaDB s = test::serveurMariaDB();
    TZuvDataBase autreSession;
    autreSession.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL),
                             QStringLiteral("%1:%2").arg(s.hote).arg(s.port), s.motDePasse,
                             QStringLiteral("mysql.MDB"), QString(), s.utilisateur);
    AccesMoteur::ExecuterServeur(*autreSession.Moteur(),
                                 QStringLiteral("LOCK TABLES %1.%2 WRITE")
                                     .arg(schema(QStringLiteral("compta_") + faute.dossier), faute.table));
    auto deverrouiller = qScopeGuard([&] {
        AccesMoteur::ExecuterServeur(*autreSession.Moteur(), QStringLiteral("UNLOCK TABLES"));
        autreSession.Close();
    });
    const QString nomme =
        QStringLiteral("Table %1 de la base D_REVISION du dossier %2 non lue en entier, ses "
                       "références non lues sont laissées de côté : ")
            .arg(faute.table, faute.dossier);
    for (const bool reparation : {false, true}) {
        SCOPED_TRACE(reparation ? "repair" : "plain");
        const qsizetype avant = journal().count(nomme);
        TParametresVerification p = parametres();
        p.mode.suppressionActivee = reparation;
        TVerificationDossiers v;
        v.VerifierDossiers(dossiers(), yav, p);
        EXPECT_EQ(v.ListeRapport, rapportAttendu(cabinet, laissee));
        EXPECT_EQ(v.PartiesIgnorees, 1);
        const QString j = journal();
        EXPECT_EQ(j.count(nomme) - avant, 1) << j.toStdString();
        // the read given up at the bound, named in French with the bound, and not logged a first
        // time bare by the data layer
        const QString cause =
            QStringLiteral("Le serveur de données n'a pas répondu dans le délai de lecture de 2 "
                           "secondes (réglage DelaiLecture) : l'ordre est abandonné.");
        EXPECT_TRUE(j.contains(nomme + cause + QStringLiteral("\r\n"))) << j.toStdString();
        EXPECT_FALSE(j.contains(
            QRegularExpression(QStringLiteral("\\d\\d:\\d\\d ") + QRegularExpression::escape(cause))))
            << j.toStdString();
        EXPECT_FALSE(j.contains(QStringLiteral("Lost connection"))) << j.toStdString();
    }
    deverrouiller.dismiss();
    AccesMoteur::ExecuterServeur(*autreSession.Moteur(), QStringLiteral("UNLOCK TABLES"));
    autreSession.Close();
    EXPECT_EQ(verifier(), rapportAttendu(cabinet, [&](const TReferenceFautive& r) { return !laissee(r); }));
}

// A dossier folder whose name differs in case from the firm and dossier codes is found, as its
// bases are.
TEST_F(Execution, RepertoireDossierSansCasse) {
    options.codeCabinet = QStringLiteral("AB");
    cabinet = GenererCabinet(options);
    instantaneGenere();
    const QString exact = cabinet.repertoiresDossiers[0];
    ASSERT_TRUE(exact.endsWith(QStringLiteral("/AB 0001")));
    ASSERT_TRUE(QDir().rename(exact, cabinet.repCompta + QStringLiteral("/ab 0001")));
    EXPECT_EQ(verifier(), rapportAttendu(cabinet));
    EXPECT_FALSE(journal().contains(QStringLiteral("non trouvé"))) << journal().toStdString();
}

// The report window of a run on a generated firm prints through the text-list report: its preview
// shows the run's lines with the firm's header and writes them to a PDF file.
TEST_F(Execution, RapportImprimeParLApercu) {
    cabinet = GenererCabinet(options);
    instantaneGenere();
    const QStringList lignes = verifier();
    ASSERT_EQ(lignes, rapportAttendu(cabinet));
    DemarrerImpression();
    EnregistrerImpressionTexte();
    const auto fin = qScopeGuard([] {
        DefinirImprimeurTexte({});
        ArreterImpression();
    });
    TFormIntErreurs rapport;
    rapport.setWindowTitle(QStringLiteral("Compte-rendu de traitement"));
    for (const QString& l : lignes)
        rapport.AjouterLigne(l);
    const QString pdf = dossier.fichier(QStringLiteral("rapport.pdf"));
    QStringList imprimees;
    bool entete = false;
    QTimer minuterie;
    minuterie.setInterval(10);
    QObject::connect(&minuterie, &QTimer::timeout, [&] {
        auto* p = qobject_cast<TFormPrevisuGen*>(QApplication::activeModalWidget());
        if (!p)
            return;
        minuterie.stop();
        imprimees =
            static_cast<TQRStringsBand*>(p->QuickRepActif()->ChercherBande(QStringLiteral("QRStringsBand")))
                ->Items;
        entete = !p->QuickRepActif()->ControlesCommencantPar(QStringLiteral("QRLabelNomCabinet")).isEmpty();
        p->ExportQuickRepFichierPDF(pdf, false, false, false);
        p->close();
    });
    minuterie.start();
    rapport.BitBtnImprimer->click();
    EXPECT_EQ(imprimees, lignes);
    EXPECT_TRUE(entete);
    TDocumentPDF document;
    document.Ouvrir(pdf);
    EXPECT_GE(document.NombrePages(), 1);
}
