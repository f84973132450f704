// The review-annex fillers on the items of FixtureRecup's review base, and the CICE checks on
// detail files of the dossier.
#include "FixtureRecup.h"

#include "accounting/fiscal/U_RecupAnnexes.h"
#include "data/U_UtilsDiversRequetes.h"
#include "environment/donnees/D_BDDCompta.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "foundation/texte/U_ZuvException.h"

// Runs the annex fillers and the CICE checks by class name and compares what they leave behind:
// the rows of an annex's copy, or the total of a check. Set-up writes one model per annex; a test
// then opens the review dossier, runs a class with a "year;period end" parameter and reads the
// copy back without its header. The dossier has to be opened first, since a filler refuses to run
// otherwise, while the CICE test sets a statement context instead. Tables of cases drive the
// tests.
class RecupAnnexes : public FixtureRecup {
protected:
    void SetUp() override {
        FixtureRecup::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so the failure has
        // to be tested here before the models are written.
        if (HasFatalFailure())
            return;
        // Each model is a header line alone, so a row found later in a copy comes from the filler.
        for (TAnnexeORI a :
             {taoChargeConstateAvance, taoProduitConstateAvance, taoChargeAPayer, taoProduitARecevoir})
            modele(NomDetailAnnexe(a),
                   QStringLiteral("Annexe#(Libellé) LIB TEXT(100);(Montant) MT DOUBLE\r\n"));
    }
    static void dateRevision(double jour) {
        // The date goes in as year, month and day numbers, so no date text depends on a local
        // format.
        ExecuterSQL(QStringLiteral("DB_D_COMPTA"),
                    QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_REV_DATE = DATESERIAL(%1, %2, %3)")
                        .arg(JourEnDate(jour).year())
                        .arg(JourEnDate(jour).month())
                        .arg(JourEnDate(jour).day()));
        // The SQL update goes past the module's own table, which has to read the row again before
        // the next run.
        DataModuleBDDCompta().TablePARAMETRE()->Refresh();
    }
    // The rows of an annex's copy after its header.
    static QStringList rangees(TAnnexeORI a, int millesime = 2025) {
        // A copy holding only its header gives an empty list, which is how an annex without items
        // is recognised.
        return lignes(copie(NomDetailAnnexe(a), millesime)).mid(1);
    }
};

TEST_F(RecupAnnexes, ParametreDuMillesimeEtDeLaPeriode) {
    // Has to stay before OuvrirDossier: the parameter is valid, so the refusal comes from the
    // unopened review base alone.
    EXPECT_EQ(test::messageEGestion(
                  [] { executer(QStringLiteral("TRecupAnnexePAR"), QStringLiteral("2025;31/12/2025")); }),
              QStringLiteral("Récupération impossible. ORI non installés !"));
    DataModuleBDDGuideRev().OuvrirDossier();
    const QString refus = QStringLiteral("Paramètre de millésime ou de période incorrecte !");
    // 30/06/2025 gives period 6, while the year end and 15/12/2025, which is no month end, both
    // give 0. The refused texts lack the date, name a month 13, have no numeric year or are not in
    // this form at all.
    const struct {
        const char* param;
        int periode; // -2: refused
    } cas[] = {{"2025;31/12/2025", 0},
               {"2025;30/06/2025", 6},
               {"2025;15/12/2025", 0},
               {"2025;", -2},
               {"2025;31/13/2025", -2},
               {"abc;31/12/2025", -2},
               {"", -2},
               {"/dossiers/D_COMPTA.MDB", -2}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.param);
        // The accepted cases run first and leave a copy; without this removal the check that a
        // refused run writes none would fail.
        QFile::remove(copie(NomDetailAnnexe(taoProduitARecevoir)));
        // Built by hand rather than through executer, so that the object outlives the run and its
        // fields can be read.
        std::unique_ptr<TExecuter> e = CreerExecuter(QStringLiteral("TRecupAnnexePAR"));
        e->Param = QString::fromLatin1(c.param);
        auto* annexe = static_cast<TRecupAnnexeORI*>(e.get());
        if (c.periode == -2) {
            EXPECT_EQ(test::messageEGestion([&] { e->Executer(); }), refus);
            EXPECT_FALSE(QFile::exists(copie(NomDetailAnnexe(taoProduitARecevoir))));
        } else {
            e->Executer();
            EXPECT_EQ(annexe->FPeriode, c.periode);
            EXPECT_EQ(annexe->FMillesime, 2025);
            // No item of this annex: the copy is the model.
            EXPECT_EQ(rangees(taoProduitARecevoir), QStringList());
        }
    }
}

TEST_F(RecupAnnexes, LignesDesAnnexes) {
    DataModuleBDDGuideRev().OuvrirDossier();
    // Prepaid rows hold label, start, end and three amounts, of which one is filled; missing dates
    // stay as empty fields. Rows of charges to pay hold only label and amount, and the last annex
    // has no items.
    const struct {
        const char* classe;
        TAnnexeORI annexe;
        QStringList attendu;
    } cas[] = {
        {"TRecupAnnexeCCA",
         taoChargeConstateAvance,
         {QStringLiteral("Loyer  janvier;01/01/2026;31/01/2026;1500,5;0;0"),
          QStringLiteral("Assurance;;;0;300;0"), QStringLiteral("Abonnement;;;0;0;120")}},
        {"TRecupAnnexePCA",
         taoProduitConstateAvance,
         {QStringLiteral("Subvention;;;1000;0;0"), QStringLiteral("Avance;;;0;200;0")}},
        {"TRecupAnnexeCAP",
         taoChargeAPayer,
         {QStringLiteral("Électricité  EDF;250,75"), QStringLiteral("Gaz;80")}},
        {"TRecupAnnexePAR", taoProduitARecevoir, {}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.classe);
        executer(QString::fromLatin1(c.classe), QStringLiteral("2025;31/12/2025"));
        EXPECT_EQ(rangees(c.annexe), c.attendu);
    }
}

// The items of the next exercise are taken only when the review date lies after the exercise end
// and is the period's end.
TEST_F(RecupAnnexes, ClauseExerciceSuivant) {
    DataModuleBDDGuideRev().OuvrirDossier();
    // The copy is built from the model of the year in the parameter, so the 2026 cases need a
    // model in that folder too.
    QDir().mkpath(RepEtat + QStringLiteral("/2026"));
    ecrire(RepEtat + QStringLiteral("/2026/") + NomDetailAnnexe(taoChargeConstateAvance) +
               QStringLiteral(".det"),
           QByteArray("Annexe\r\n"));
    // With a review date of 30/06/2026, only the period ending that same day takes the next
    // exercise's item. Ending on 31/05/2026, or asking for 2025, gives the current items again.
    const struct {
        double revision;
        const char* param;
        bool suivant;
    } cas[] = {{jour(2025, 12, 31), "2025;31/12/2025", false},
               {jour(2026, 6, 30), "2026;30/06/2026", true},
               {jour(2026, 6, 30), "2026;31/05/2026", false},
               {jour(2026, 6, 30), "2025;31/12/2025", false}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.param);
        dateRevision(c.revision);
        executer(QStringLiteral("TRecupAnnexeCCA"), QString::fromLatin1(c.param));
        // The copy is named after the parameter's year: "2026;31/05/2026" is read back from the
        // 2026 copy.
        const QStringList r = rangees(taoChargeConstateAvance, QString::fromLatin1(c.param).left(4).toInt());
        const QStringList attendu =
            c.suivant
                ? QStringList{QStringLiteral("Exercice suivant;;;10;0;0")}
                : QStringList{QStringLiteral("Loyer  janvier;01/01/2026;31/01/2026;1500,5;0;0"),
                              QStringLiteral("Assurance;;;0;300;0"), QStringLiteral("Abonnement;;;0;0;120")};
        EXPECT_EQ(r, attendu);
    }
}

TEST_F(RecupAnnexes, ColonneDuMontantSelonLeCompte) {
    DataModuleBDDGuideRev().OuvrirDossier();
    // The fixture's items would add rows of their own to the expected lists.
    ExecuterSQL(QStringLiteral("DB_D_REVISION"), QStringLiteral("DELETE * FROM CENTRAL_ANNEXE_ORI"));
    // For annex 0, accounts 4860 and 4865 fill the first amount, 4866 the second, 4867 and 4869
    // the third; annex 1 follows the same pattern on 487 and also takes 1940. Accounts just
    // outside, such as 4859 and 4880, give no row.
    const struct {
        int annexe;
        const char* compte;
        int colonne; // 0: no row
    } cas[] = {{0, "4860", 1}, {0, "48650000", 1}, {0, "4866", 2}, {0, "4867", 3}, {0, "4869", 3},
               {0, "4870", 0}, {0, "4859", 0},     {0, "1940", 0}, {1, "4870", 1}, {1, "4875", 1},
               {1, "1940", 1}, {1, "4876", 2},     {1, "4878", 3}, {1, "4880", 0}, {1, "4860", 0}};
    int ordre = 0;
    // The account doubles as the label, so a wrong row names its own case, and the rising CODE_ORI
    // keeps the items distinct and in table order.
    for (const auto& c : cas)
        ExecuterSQL(
            QStringLiteral("DB_D_REVISION"),
            QStringLiteral(
                "INSERT INTO CENTRAL_ANNEXE_ORI (CAO_ANNEXE, CAO_NP1, CAO_LIB, CAO_MT, CPT_CODE, CODE_ORI) "
                "VALUES (%1, FALSE, \"%2\", 7, \"%2\", %3)")
                .arg(c.annexe)
                .arg(QString::fromLatin1(c.compte))
                .arg(++ordre));
    QStringList attendus[2];
    for (const auto& c : cas)
        if (c.colonne) {
            // Account 4866 of annex 0 has column 2, so the expected row is "4866;;;0;7;0".
            QStringList m{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
            m[c.colonne - 1] = QStringLiteral("7");
            attendus[c.annexe] << QString::fromLatin1(c.compte) + QStringLiteral(";;;") + m.join(u';');
        }
    // Both fillers read the same table, so this also proves that each keeps to its own annex: 4870
    // appears under annex 1 only.
    executer(QStringLiteral("TRecupAnnexeCCA"), QStringLiteral("2025;31/12/2025"));
    executer(QStringLiteral("TRecupAnnexePCA"), QStringLiteral("2025;31/12/2025"));
    EXPECT_EQ(rangees(taoChargeConstateAvance), attendus[0]);
    EXPECT_EQ(rangees(taoProduitConstateAvance), attendus[1]);
}

TEST_F(RecupAnnexes, TotalDesControlesCICE) {
    // The checks refuse to run without a statement being prepared.
    etat(2025);
    const QString entete = QStringLiteral("CICE#(A) A TEXT(10)\r\n");
    // A line adds (field 7 - field 8) x field 9 as a percentage: (1000 - 400) x 25 % = 150. The
    // second line of the third case adds 10,5 x 33,33 % = 3,49965, and the total comes out as
    // 153,4996. The first six fields and a tenth are ignored, but a missing ninth is an error.
    const struct {
        const char* quoi;
        const char* lignes; // after the header; nullptr: no file
        const char* total;  // nullptr: conversion error
    } cas[] = {
        {"1000, 400 et 25", "a;b;c;d;e;f;1000;400;25\r\n", "150"},
        {"taux nul", "a;b;c;d;e;f;1000;400;0\r\n", "0"},
        {"plusieurs lignes, décimales arrondies", "a;b;c;d;e;f;1000;400;25;x\r\n;;;;;;10,5;0;33,33\r\n",
         "153,4996"},
        {"en-tête seul", "", "0"},
        {"fichier absent", nullptr, "0"},
        {"ligne de huit champs", "a;b;c;d;e;f;1000;400\r\n", nullptr},
        {"montant illisible", "a;b;c;d;e;f;mille;400;25\r\n", nullptr},
    };
    const QString fichier = copie(QStringLiteral("2079CICEM1_DET1-1"));
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        // Otherwise the case without a file would read the one left by the case before.
        QFile::remove(fichier);
        // An empty text is not a null pointer: the header-only case still writes its file.
        if (c.lignes)
            ecrire(fichier, UnicodeVersAnsi(QString(entete + QString::fromLatin1(c.lignes))));
        std::unique_ptr<TExecuter> e = CreerExecuter(QStringLiteral("TValid2079CICE3"));
        if (!c.total) {
            // A short line or an unreadable amount has to stop the check rather than count as
            // zero; there is then no total to compare.
            EXPECT_THROW(e->Executer(), EConvertError);
            continue;
        }
        e->Executer();
        EXPECT_EQ(MontantEnTexte(static_cast<TCalculDetailPointDet*>(e.get())->TotMt()),
                  QString::fromLatin1(c.total));
    }
}
