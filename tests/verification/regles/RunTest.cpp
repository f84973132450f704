/*
 * Runs the dossier verification on real Jet files and compares the report files, the log and the
 * rows left in the bases. The fixture builds a small firm and a snapshot filled by hand; each test
 * sets the mode, lets VerifierDossiers walk the dossiers, then reopens the base to see what
 * changed. Further tests cover renamed or missing files, codes leading out of the accounting
 * folder, and a repair that fails midway. The last ones load the snapshot itself from a Jet base
 * and from a MariaDB server.
 */
#include "data/U_ZuvDAL.h"
#include "data/jet/U_ZuvMoteurJet.h"
#include "data/mysql/U_ZuvMoteurMySQL.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "generateur/GenerateurCabinet.h"
#include "platform/CodePages.h"
#include "platform/Plateforme.h"
#include "platform/jet/JetStore.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Serveur.h"
#include "verification/U_VerificationDossiers.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A small firm "A": dossier 0042 with a D_COMPTA and a D_IMMO base (no D_REVISION), dossier 0043
// without folder.
class Run : public ::testing::Test {
protected:
    // The rows are chosen so that a plain run finds three anomalies, all in D_COMPTA: 1234 and 999
    // are unknown to the snapshot, and 200 belongs to dossier 0077. Several tests count on these
    // numbers, so a row added here changes their expected reports.
    void SetUp() override {
        EnregistrerMoteurJet();
        InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("journal.rpt"), true);
        TJetStore compta = test::creerBaseFamille(
            QStringLiteral("D_COMPTA"), dossier.fichier(QStringLiteral("compta/A0042/D_COMPTA.MDB")));
        // An older base, without the history tables: the run logs them as missing and reads the rest.
        compta.executer(QStringLiteral("DROP TABLE HISTO_LIGNE_ECRITURE"));
        compta.executer(QStringLiteral("DROP TABLE HISTO_ECRITURE"));
        for (const char* sql : {
                 "INSERT INTO ECRITURE (JNL_CODE, ECR_GED) VALUES (\"VT\", \"GED;1234\")",     // unknown
                 "INSERT INTO ECRITURE (JNL_CODE, ECR_GED) VALUES (\"AC\", \"GED;100\")",      // own
                 "INSERT INTO ECRITURE (JNL_CODE, ECR_GED) VALUES (\"AC\", \"PANIERE;5\")",    // not a GED
                                                                                               // reference
                 "INSERT INTO LIGNE_ECRITURE (LE_PIECE, LE_GED) VALUES (\"17\", \"GED;200\")", // other
                                                                                               // dossier
                 "INSERT INTO DOCUMENT_COMPTE (DAA_ID) VALUES (999)",                          // unknown
                 "INSERT INTO DOCUMENT_COMPTE (DAA_ID) VALUES (150)", // own, in range
                 "INSERT INTO RELEVE_BQ (DAA_ID) VALUES (0)",         // not read
             })
            compta.executer(QString::fromLatin1(sql));
        // The runs open this file on their own, so the store is closed once the rows are in.
        compta.fermer();
        TJetStore immo = test::creerBaseFamille(QStringLiteral("D_IMMO"),
                                                dossier.fichier(QStringLiteral("compta/A0042/D_IMMO.MDB")));
        immo.executer(QStringLiteral(
            "INSERT INTO IMMOBILISATIONS (IM_NUM, IM_DAA_ID) VALUES (\"000001\", 300)")); // empty central
                                                                                          // code
        immo.fermer();
        // Each entry ties a dossier code to a document number. 300 has an empty code, and the
        // reference to it in D_IMMO brings no line in the expected reports.
        yav.Ajouter(QStringLiteral("0042"), 100);
        yav.Ajouter(QStringLiteral("0042"), 150);
        yav.Ajouter(QStringLiteral("0077"), 200);
        yav.Ajouter(QString(), 300);
        // Puts the hand-filled snapshot in the state that a successful Charger leaves.
        yav.MarquerCharge(true);
        // The firm code followed by the dossier code names the folder: "A" and "0042" give A0042
        // under the accounting folder.
        p.codeCabinet = QStringLiteral("A");
        p.repCompta = dossier.chemin() + QStringLiteral("/compta");
        p.repTemporaire = dossier.chemin();
    }
    void TearDown() override { FermerFichierErreurs(); }
    // The log is stored in the ANSI code page, so it is decoded before being searched for accented
    // text.
    QString journal() const { return AnsiVersUnicode(test::lireFichier(NomFichierErreurs())); }
    // The base is opened again at each call, so the count comes from the file as the run left it.
    // It always reads D_COMPTA of dossier 0042.
    int lignes(const QString& sql) {
        TJetStore s(dossier.chemin() + QStringLiteral("/compta/A0042/D_COMPTA.MDB"));
        return int(s.requete(sql).lignes.size());
    }

    test::DossierTemporaire dossier;
    TInstantaneYav yav;
    TParametresVerification p;
    // Dossier 0043 has no folder, so each run over this list also goes through the not-found path.
    const QList<TDossierAVerifier> dossiers = {{QStringLiteral("0042"), QStringLiteral("0042")},
                                               {QStringLiteral("0043"), QStringLiteral("0043")}};
};

} // namespace

TEST_F(Run, RapportsEtJournal) {
    TVerificationDossiers v;
    QStringList textes;
    int maximum = -1, position = -1;
    // The callbacks keep the texts in order but only the last maximum and position, which is
    // enough to see that the progress reached its end.
    v.SurTexte = [&](const QString& t) { textes << t; };
    v.SurMaximum = [&](int m) { maximum = m; };
    v.SurPosition = [&](int n) { position = n; };
    // In a verification without deletion, the range adds a second report: the dossier's own
    // references strictly between the bounds. 150 is listed there, while 100 equals the lower
    // bound and is left out.
    p.mode.fourchetteActive = true;
    p.mode.debut = 100;
    p.mode.fin = 200;
    v.VerifierDossiers(dossiers, yav, p);

    EXPECT_EQ(maximum, 2);
    // The position counts dossier 0043 too, although it was not found.
    EXPECT_EQ(position, 2);
    EXPECT_EQ(textes.first(), QStringLiteral("Traitement du dossier 0042 en cours..."));
    // Compared byte for byte, so the encoding, the line ends and the order of the tables all
    // count. The ECRITURE line begins with the journal code VT, and the LIGNE_ECRITURE line ends
    // its references with the piece number 17.
    const QByteArray attendu = UnicodeVersAnsi(QStringLiteral(
        "***Liste des enregistrements en anomalie***\r\n"
        "VT - 0042 - D_COMPTA - ECRITURE - ECR_GED - 1234 n'est pas référencée dans la base YAV\r\n"
        "0042 - D_COMPTA - LIGNE_ECRITURE - LE_GED - 200 - 17 est référencée dans le dossier YAV 0077\r\n"
        "0042 - D_COMPTA - DOCUMENT_COMPTE - DAA_ID - 999 n'est pas référencée dans la base YAV\r\n"
        "***3 Enregistrement trouvés***\r\n"));
    EXPECT_EQ(test::lireFichier(v.FichierLog), attendu);
    EXPECT_EQ(test::lireFichier(v.FichierLigneAVerif),
              UnicodeVersAnsi(QStringLiteral(
                  "***Liste des lignes à vérifier lien GED Compta***\r\n"
                  "0042 - D_COMPTA - DOCUMENT_COMPTE - DAA_ID - 150 est à vérifier dans la base YAV\r\n"
                  "***1 Lignes à vérifier lien GED Compta***\r\n")));
    // The list joins both reports: a title, three anomalies and a total make five lines, then a
    // separator of one space at index 5, then the three lines of the second report, nine in all.
    ASSERT_EQ(v.ListeRapport.size(), 9);
    EXPECT_EQ(v.ListeRapport[4], QStringLiteral("***3 Enregistrement trouvés***"));
    EXPECT_EQ(v.ListeRapport[5], QStringLiteral(" "));
    const QString j = journal();
    EXPECT_TRUE(j.contains(QStringLiteral(" Dossier 0043 non trouvé")));
    EXPECT_TRUE(j.contains(QStringLiteral(" Base D_REVISION.MDB non trouvée dans le dossier 0042")));
    // Older base: the missing tables each leave two lines and the other columns are still read.
    EXPECT_TRUE(j.contains(
        QStringLiteral(" RecupérerLigneTable  Dossier:0042 table:HISTO_ECRITURE Champ:HE_GED DAA_ID:")));
    EXPECT_TRUE(j.contains(QStringLiteral("RecupereLigneTable ")));
    // The log dates each line once: the run's own lines carry no time of their own.
    static const QRegularExpression deuxHeures(
        QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d \\s*\\d\\d/\\d\\d/\\d{4}"));
    for (const QString& l : j.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        EXPECT_FALSE(deuxHeures.match(l).hasMatch()) << l.toStdString();
    EXPECT_EQ(lignes(QStringLiteral("SELECT * FROM DOCUMENT_COMPTE")), 2); // nothing repaired
}

// Two runs follow each other on the same base, the second working on what the first left. The
// first repairs wrong links; the second removes references by number, right or wrong.
TEST_F(Run, ReparationEtSuppressionParFourchette) {
    TVerificationDossiers v;
    p.mode.suppressionActivee = true;
    v.VerifierDossiers(dossiers, yav, p);
    // A wrong link held in a numeric column costs the whole row, so only the row of 150 remains.
    // In the text columns checked next, the reference is blanked and the row stays.
    EXPECT_EQ(lignes(QStringLiteral("SELECT * FROM DOCUMENT_COMPTE")), 1);               // 999 deleted
    EXPECT_EQ(lignes(QStringLiteral("SELECT * FROM ECRITURE WHERE ECR_GED = \"\"")), 1); // 1234 blanked
    // 200 exists in the snapshot but under dossier 0077: a link to another dossier is repaired
    // like an unknown one.
    EXPECT_EQ(lignes(QStringLiteral("SELECT * FROM LIGNE_ECRITURE WHERE LE_GED = \"\"")), 1);
    EXPECT_EQ(lignes(QStringLiteral("SELECT * FROM ECRITURE WHERE ECR_GED = \"GED;100\"")), 1); // own kept

    TVerificationDossiers suppression;
    TParametresVerification q = p;
    // Clears the repair flag copied from the first run, so that only the range deletion acts.
    q.mode = {};
    q.mode.suppressionFourchette = true;
    q.mode.fourchetteActive = true;
    // Bounds being excluded, 99 to 101 targets the number 100 alone. It is the dossier's own valid
    // reference, kept by the repair above and yet removed here.
    q.mode.debut = 99;
    q.mode.fin = 101;
    suppression.VerifierDossiers(dossiers, yav, q);
    EXPECT_EQ(lignes(QStringLiteral("SELECT * FROM ECRITURE WHERE ECR_GED = \"GED;100\"")), 0);
    EXPECT_EQ(suppression.ListeLigneAVerif.size(), 1);
}

namespace {

// A change of the firm's files before the run, and what the run then logs.
struct CasFichiers {
    // Also becomes the last part of the test's name, so it must be unique and made of letters,
    // digits or underscores, as GoogleTest requires.
    const char* nom;
    std::function<void(const QString& compta)> preparer; // given the accounting folder
    const char* journalAttendu;                          // a line the log must hold
    const char* journalExclu;                            // a line it must not hold (empty: none)
    qsizetype anomalies;                                 // report lines of dossier 0042
};

// The parameter comes through WithParamInterface because Run already derives from the GoogleTest
// base class; TestWithParam would bring in that base a second time.
class RunFichiers : public Run, public ::testing::WithParamInterface<CasFichiers> {};

// A failed ASSERT leaves only this function: the failure is recorded and the calling test goes on.
void renommer(const QString& de, const QString& vers) {
    ASSERT_TRUE(QDir().rename(de, vers)) << de.toStdString();
}

} // namespace

// Folders and bases are found whatever the case of their names; a folder in the place of a base, a
// file in the place of a dossier's folder, or a missing base is reported as not found.
TEST_P(RunFichiers, DossiersEtBasesTrouvesOuSignales) {
    const CasFichiers& c = GetParam();
    // SetUp has already built the usual firm, so each case describes only its difference from it.
    c.preparer(p.repCompta);
    TVerificationDossiers v;
    v.VerifierDossiers(dossiers, yav, p);
    const QString j = journal();
    EXPECT_TRUE(j.contains(QString::fromUtf8(c.journalAttendu))) << j.toStdString();
    // An empty text is found in any string, so the check would fail without this condition for the
    // cases that exclude nothing.
    if (*c.journalExclu) {
        EXPECT_FALSE(j.contains(QString::fromUtf8(c.journalExclu))) << j.toStdString();
    }
    // No range is active, so the line about 150 is not added and the count is that of the three
    // anomalies.
    EXPECT_EQ(v.ListeRapport.filter(QStringLiteral("0042 - D_COMPTA")).size(), c.anomalies);
}

INSTANTIATE_TEST_SUITE_P(
    Run, RunFichiers,
    ::testing::Values(CasFichiers{"DossierAutreCasse",
                                  [](const QString& r) {
                                      // The missing D_REVISION is reported only once the dossier's
                                      // folder has been found, so that line in the log shows that
                                      // the renamed folder was entered.
                                      renommer(r + QStringLiteral("/A0042"), r + QStringLiteral("/a0042"));
                                  },
                                  " Base D_REVISION.MDB non trouvée dans le dossier 0042",
                                  " Dossier 0042 non trouvé", 3},
                      CasFichiers{"BaseAutreCasse",
                                  [](const QString& r) {
                                      renommer(r + QStringLiteral("/A0042/D_IMMO.MDB"),
                                               r + QStringLiteral("/A0042/d_immo.Mdb"));
                                  },
                                  " Base D_REVISION.MDB non trouvée dans le dossier 0042",
                                  " Base D_IMMO.MDB non trouvée dans le dossier 0042", 3},
                      CasFichiers{"DossierALaPlaceDeLaBase",
                                  [](const QString& r) {
                                      // Makes a folder bearing the base's name: a test of mere
                                      // existence would take it for the base.
                                      ASSERT_TRUE(QDir().mkpath(r + QStringLiteral("/A0042/D_REVISION.MDB")));
                                  },
                                  " Base D_REVISION.MDB non trouvée dans le dossier 0042", "", 3},
                      CasFichiers{"FichierALaPlaceDuDossier",
                                  [](const QString& r) {
                                      // Opening for writing creates an empty file. Its lower-case
                                      // name is one that the search ignoring case could match, so
                                      // being a folder is what must decide.
                                      QFile f(r + QStringLiteral("/a0043"));
                                      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                                  },
                                  " Dossier 0043 non trouvé", "", 3},
                      CasFichiers{"BaseAbsente",
                                  [](const QString& r) {
                                      // The three expected anomalies all come from this base,
                                      // hence a count of zero without it.
                                      ASSERT_TRUE(QFile::remove(r + QStringLiteral("/A0042/D_COMPTA.MDB")));
                                  },
                                  " Base D_COMPTA.MDB non trouvée dans le dossier 0042", "", 0}),
    [](const ::testing::TestParamInfo<CasFichiers>& i) { return std::string(i.param.nom); });

// A code that would lead the dossier folder elsewhere (here to A0042, through a folder "A") is
// refused with a line naming it: nothing of A0042 is read or repaired and the run goes on.
TEST_F(Run, CodeSortantDuRepertoireRefuse) {
    // The path A/../A0042 leads to A0042 only when A exists. With the folder in place, it is the
    // refusal and not a broken path that keeps A0042 unchanged.
    QDir().mkpath(p.repCompta + QStringLiteral("/A"));
    struct Cas {
        QString cabinet, code, nomJournal;
    };
    // The codes cover both slashes, a bare "..", a control character and a colon. The line feed is
    // logged as a question mark, which keeps the message on one line. In the last row the firm
    // code alone is enough to have both dossiers refused.
    const Cas cas[] = {
        {QStringLiteral("A"), QStringLiteral("/../A0042"), QStringLiteral("/../A0042")},
        {QStringLiteral("A"), QStringLiteral("\\..\\A0042"), QStringLiteral("\\..\\A0042")},
        {QStringLiteral("A"), QStringLiteral(".."), QStringLiteral("..")},
        {QStringLiteral("A"), QStringLiteral("0042\n"), QStringLiteral("0042?")},
        {QStringLiteral("A"), QStringLiteral("C:0042"), QStringLiteral("C:0042")},
        {QStringLiteral("A/.."), QStringLiteral("/A0042"), QStringLiteral("/A0042")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.code.toStdString());
        InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("journal.rpt"), true);
        TVerificationDossiers v;
        TParametresVerification q = p;
        q.codeCabinet = c.cabinet;
        // Repair mode makes an entry into A0042 visible: it would delete the row of 999 and blank
        // 1234, both counted at the end of the loop.
        q.mode.suppressionActivee = true;
        int position = 0;
        v.SurPosition = [&](int n) { position = n; };
        v.VerifierDossiers({{c.code, c.code}, {QStringLiteral("0043"), QStringLiteral("0043")}}, yav, q);
        const QString j = journal();
        EXPECT_TRUE(j.contains(
            QStringLiteral(" Dossier \"") + c.nomJournal + QStringLiteral("\" du cabinet \"") + c.cabinet +
            QStringLiteral("\" refusé : son code ne peut pas servir de nom de répertoire")))
            << j.toStdString();
        // the next dossier is treated (refused too when the firm code is at fault)
        EXPECT_TRUE(j.contains(c.cabinet == u"A"
                                   ? QStringLiteral(" Dossier 0043 non trouvé")
                                   : QStringLiteral(" Dossier \"0043\" du cabinet \"A/..\" refusé")));
        EXPECT_EQ(position, 2);
        // A refused dossier adds nothing to the report, which is left with its title and a total
        // of zero.
        EXPECT_EQ(v.ListeRapport, QStringList({QStringLiteral("***Liste des enregistrements en anomalie***"),
                                               QStringLiteral("***0 Enregistrement trouvés***")}));
        EXPECT_EQ(lignes(QStringLiteral("SELECT * FROM DOCUMENT_COMPTE")), 2);
        EXPECT_EQ(lignes(QStringLiteral("SELECT * FROM ECRITURE WHERE ECR_GED = \"GED;1234\"")), 1);
    }
}

// A generated firm whose DOSSIER table gains a row leading to another dossier's folder
// ("/../10002" under firm 1, through a folder named "1"): the repair run of the table's rows
// leaves that dossier's bases as they were and treats its own row normally.
TEST(RunCabinetGenere, LigneDossierVersUnAutreDossier) {
    // This test has no fixture, so it registers the engine, opens the log and closes it by itself.
    EnregistrerMoteurJet();
    test::DossierTemporaire dossier;
    InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("journal.rpt"), true);
    generateur::TOptionsCabinet options;
    options.racine = dossier.fichier(QStringLiteral("cabinet"));
    options.nbDossiers = 2;
    options.referencesParColonne = 1;
    const generateur::TCabinetGenere cabinet = generateur::GenererCabinet(options);
    // The folder and the inserted code below are built on the firm code 1: "1" followed by
    // "/../10002" resolves to the folder of dossier 0002.
    ASSERT_EQ(cabinet.codeCabinet, QStringLiteral("1"));
    QDir().mkpath(cabinet.repCompta + QStringLiteral("/1"));
    // The store is a temporary destroyed at the end of the statement, before the run opens any
    // base.
    TJetStore(cabinet.repCommun + QStringLiteral("/C_COMMUN.MDB"))
        .executer(QStringLiteral(
            "INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, DOS_RS) VALUES (\"1\", \"/../10002\", \"X\")"));
    // Gives one "name=hash" entry for each base of the second dossier, so that a changed content,
    // an added file or a removed one all show.
    auto empreintes = [&] {
        QStringList r;
        for (const QString& nom :
             QDir(cabinet.repertoiresDossiers.at(1)).entryList({QStringLiteral("*.MDB")}, QDir::Files))
            r << nom + u'=' +
                     QString::number(
                         qHash(test::lireFichier(cabinet.repertoiresDossiers.at(1) + u'/' + nom)));
        return r;
    };
    const QStringList avant = empreintes();
    // Without this count, a folder where no base was found would compare equal to itself and prove
    // nothing.
    ASSERT_EQ(avant.size(), 3);

    QList<TDossierAVerifier> dossiers; // the firm's rows but the other dossier's own
    // The row of 0002 is left out because the run could rightly repair that dossier under its own
    // code, which would hide a change made through the other row.
    for (const QVariantList& l :
         TJetStore(cabinet.repCommun + QStringLiteral("/C_COMMUN.MDB"))
             .requete(QStringLiteral("SELECT DOS_CODE FROM DOSSIER WHERE DOS_CODE <> \"0002\" "
                                     "ORDER BY DOS_CODE"))
             .lignes)
        dossiers.append({l.first().toString(), l.first().toString()});
    ASSERT_EQ(dossiers.size(), 2);
    // An empty snapshot marked as loaded knows no reference, so the repair would alter the other
    // dossier's generated links if it reached them.
    TInstantaneYav vide;
    vide.MarquerCharge(true);
    TParametresVerification p;
    p.codeCabinet = cabinet.codeCabinet;
    p.repCompta = cabinet.repCompta;
    p.repTemporaire = dossier.chemin();
    p.mode.suppressionActivee = true;
    TVerificationDossiers v;
    v.VerifierDossiers(dossiers, vide, p);

    EXPECT_EQ(empreintes().join(u' ').toStdString(), avant.join(u' ').toStdString());
    const QString journal = AnsiVersUnicode(test::lireFichier(NomFichierErreurs()));
    EXPECT_TRUE(journal.contains(QStringLiteral("Dossier \"/../10002\" du cabinet \"1\" refusé")))
        << journal.toStdString();
    // Shows that the run did not simply stop at the refused row: dossier 0001 has its anomalies in
    // the report.
    EXPECT_FALSE(v.ListeRapport.filter(QStringLiteral("0001 - ")).isEmpty()); // its own row was treated
    EXPECT_TRUE(v.ListeRapport.filter(QStringLiteral("/../")).isEmpty());
    FermerFichierErreurs();
}

namespace {

// Jet engine whose repair of LIGNE_ECRITURE fails, after the repair of ECRITURE in the same block.
struct MoteurEchecLigne : TZuvMoteurJet {
    // The failing statement is recognised by the beginning of its text. If the repair were worded
    // otherwise nothing would throw, and the test would say so through its ADD_FAILURE.
    void ExecuterSQL(TZuvDataSet* ds, const QString& sql, bool a, bool b, bool c, bool d) override {
        if (sql.startsWith(QStringLiteral("UPDATE LIGNE_ECRITURE")))
            throw TZuvDALException(QStringLiteral("écriture refusée"));
        TZuvMoteurJet::ExecuterSQL(ds, sql, a, b, c, d);
    }
};

} // namespace

TEST_F(Run, CorrectionEnEchecAnnuleToutLaBase) {
    TVerificationDossiers v;
    // Replaces the way the run opens each base. The source path is set while the pointer is still
    // held, since the engine then passes to the base, which is opened last.
    v.OuvrirBase = [](TZuvDataBase& base, const QString& chemin, const QString&, const QString&) {
        auto m = std::make_unique<MoteurEchecLigne>();
        m->Source = chemin;
        base.AdopterMoteur(std::move(m));
        base.Open();
    };
    p.mode.suppressionActivee = true;
    try {
        v.VerifierDossiers(dossiers, yav, p);
        ADD_FAILURE() << "the failing repair was not reported";
    } catch (const std::exception& e) {
        // The message names the dossier and the base where the run stopped, then repeats the
        // engine's own error on its last line.
        EXPECT_EQ(MessageException(e),
                  QStringLiteral("Traitement arrêté au dossier 0042, base D_COMPTA : une correction a "
                                 "échoué, les corrections de cette base ont été annulées.\r\n"
                                 "écriture refusée"));
    }
    // The blanking of ECRITURE ran before the failing statement in the same block: rolled back.
    EXPECT_EQ(lignes(QStringLiteral("SELECT * FROM ECRITURE WHERE ECR_GED = \"GED;1234\"")), 1);
    // The row of 999 is still there beside that of 150, as before the run.
    EXPECT_EQ(lignes(QStringLiteral("SELECT * FROM DOCUMENT_COMPTE")), 2);
    // Both report files are closed as they stand.
    EXPECT_TRUE(
        test::lireFichier(v.FichierLog).startsWith("***Liste des enregistrements en anomalie***\r\n"));
}

// With the shared system temporary folder configured, the reports go to the private folder.
TEST_F(Run, RapportsDuDossierTemporairePartage) {
    TVerificationDossiers v;
    p.repTemporaire = QStringLiteral("/tmp");
    v.VerifierDossiers(dossiers, yav, p);
    EXPECT_EQ(QFileInfo(v.FichierLog).path(), RepertoireTemporairePrive());
    EXPECT_EQ(QFileInfo(v.FichierLigneAVerif).path(), RepertoireTemporairePrive());
    EXPECT_TRUE(QFileInfo::exists(v.FichierLog));
}

// The shared folder is recognised despite its final slash, and an empty setting is treated the
// same way. A folder of the firm's own is kept, only losing the slash.
TEST(RepertoireTemporaireEffectif, DossierPartageRemplace) {
    EXPECT_EQ(RepertoireTemporaireEffectif(QStringLiteral("/tmp/")), RepertoireTemporairePrive());
    EXPECT_EQ(RepertoireTemporaireEffectif(QString()), RepertoireTemporairePrive());
    EXPECT_EQ(RepertoireTemporaireEffectif(QStringLiteral("/srv/rapports/")),
              QStringLiteral("/srv/rapports"));
}

TEST(InstantaneYav, ChargeDepuisLaBaseCentrale) {
    EnregistrerMoteurJet();
    test::DossierTemporaire d;
    const QString chemin = d.fichier(QStringLiteral("YAV.MDB"));
    {
        // The inner block destroys the store before the central base reads the same file.
        TJetStore s = test::creerBaseFamille(QStringLiteral("YAV_CLIENT"), chemin);
        s.executer(QStringLiteral("INSERT INTO ADRESSE (ADR_ID, ADR_CODE) VALUES (1, \"0042\")"));
        s.executer(QStringLiteral("INSERT INTO ADRESSE (ADR_ID, ADR_CODE) VALUES (2, \"0077\")"));
        s.executer(
            QStringLiteral("INSERT INTO ADRESSE (ADR_ID, ADR_CODE) VALUES (3, \"0099\")")); // no document
        s.executer(QStringLiteral("INSERT INTO DOC_ARBO_ADR (ADR_ID, DAA_ID) VALUES (1, 100)"));
        s.executer(QStringLiteral("INSERT INTO DOC_ARBO_ADR (ADR_ID, DAA_ID) VALUES (2, 200)"));
        s.executer(QStringLiteral("INSERT INTO DOC_ARBO_ADR (ADR_ID, DAA_ID) VALUES (1, 300)"));
    }
    TZuvDataBase central;
    central.SetDatabaseName(QStringLiteral("DB_YAV_CLIENT"));
    central.CreerMoteur(ClasseMoteur(TGenreMoteur::Jet), chemin);
    TInstantaneYav yav;
    yav.Charger(central);
    EXPECT_TRUE(yav.Charge());
    // Three document links and the address 0099, which has none but is kept with its code, make
    // four entries.
    EXPECT_EQ(yav.Nombre(), 4);
    QString autre;
    EXPECT_EQ(yav.Chercher(300, QStringLiteral("0042"), autre), TInstantaneYav::Resultat::MemeDossier);
    // A document of another dossier also returns that dossier's code through the last argument.
    EXPECT_EQ(yav.Chercher(200, QStringLiteral("0042"), autre), TInstantaneYav::Resultat::AutreDossier);
    EXPECT_EQ(autre, QStringLiteral("0077"));
    EXPECT_EQ(yav.Chercher(999, QStringLiteral("0042"), autre), TInstantaneYav::Resultat::NonReference);
    // A failing load leaves the snapshot empty and not loaded.
    central.Close();
    {
        TJetStore s(chemin);
        s.executer(QStringLiteral("DROP TABLE DOC_ARBO_ADR"));
    }
    // The same object held four entries from the first load. They must go, or later lookups would
    // answer from data that the failed load did not confirm.
    EXPECT_ANY_THROW(yav.Charger(central));
    EXPECT_FALSE(yav.Charge());
    EXPECT_EQ(yav.Nombre(), 0);
}

// The snapshot read from the central database on the MariaDB server, as the program reads it.
TEST(InstantaneYav, ChargeDepuisMariaDB) {
    EXIGER_SERVEUR_MARIADB();
    EnregistrerMoteurMySQL();
    const test::ServeurMariaDB s = test::serveurMariaDB();
    // The process number in the name keeps test processes running at the same time on one server
    // apart.
    const QString schema = QStringLiteral("test_verif_yav_%1").arg(QCoreApplication::applicationPid());
    TZuvDataBase central;
    central.SetDatabaseName(QStringLiteral("DB_YAV_CLIENT"));
    central.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), QStringLiteral("%1:%2").arg(s.hote).arg(s.port),
                        s.motDePasse, schema + QStringLiteral(".MDB"), QString(), s.utilisateur);
    TZuvDAL& m = *central.Moteur();
    // The name was given with an .MDB extension, as for a file, and the engine must have removed
    // it. This is checked before anything is dropped or created under that name.
    ASSERT_EQ(dynamic_cast<TZuvMoteurMySQL&>(m).NomBaseDeDonnees(), schema);
    m.Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema);
    m.Executer(QStringLiteral("CREATE DATABASE ") + schema);
    for (const QString& sql :
         generateur::CreationTablesMySQL(generateur::FamilleBase(QStringLiteral("YAV_CLIENT")), schema))
        m.Executer(sql);
    // Document 100 is tied to two addresses, address 3 has an empty code, and 5000000000 does not
    // fit in 32 bits, so a number cut short on its way would not be found.
    for (const char* sql :
         {"INSERT INTO %1.ADRESSE (ADR_ID, ADR_CODE) VALUES (1, '0042'), (2, '0077'), (3, ''), (4, '0099')",
          "INSERT INTO %1.DOC_ARBO_ADR (ADR_ID, DAA_ID) VALUES (1, 100), (2, 100), (3, 300), (1, "
          "5000000000)"})
        m.Executer(QString::fromLatin1(sql).arg(schema));
    TInstantaneYav yav;
    // the schema is dropped with the base closed (an open connection would reconnect to it)
    auto supprimer = [&] {
        central.Close();
        m.Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema);
    };
    // A failing load must still drop the schema, so the error is caught, the cleaning done and the
    // same exception thrown again for the test to report.
    try {
        yav.Charger(central);
    } catch (...) {
        supprimer();
        throw;
    }
    // The lookups work on the snapshot in memory, so the schema can go before the first check; a
    // failed assertion then leaves nothing on the server.
    supprimer();
    ASSERT_TRUE(yav.Charge());
    // Four document links and address 4 alone.
    EXPECT_EQ(yav.Nombre(), 5); // the address without a document is kept
    QString autre;
    // a document tied to two addresses is the dossier's when one of them carries its code
    EXPECT_EQ(yav.Chercher(100, QStringLiteral("0077"), autre), TInstantaneYav::Resultat::MemeDossier);
    // Neither address of document 100 carries 0099, and the code returned is the one of address 1.
    EXPECT_EQ(yav.Chercher(100, QStringLiteral("0099"), autre), TInstantaneYav::Resultat::AutreDossier);
    EXPECT_EQ(autre, QStringLiteral("0042"));
    // A document whose address has no code gets an answer of its own, distinct from belonging to
    // another dossier.
    EXPECT_EQ(yav.Chercher(300, QStringLiteral("0042"), autre), TInstantaneYav::Resultat::CodeVide);
    EXPECT_EQ(yav.Chercher(5000000000, QStringLiteral("0042"), autre), TInstantaneYav::Resultat::MemeDossier);
}
