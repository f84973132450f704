// The entries' balance engine: the source of each period, the accumulation into collective,
// detail and per-side keys, the currency conversion and its gap, the result of the exercise in a
// simulated next exercise, and the rebuild of BALANCE by the accounting data module.
#include "tests/accounting/support/DossierMariaDB.h"
#include "tests/accounting/support/FixtureCompta.h"

#include "accounting/U_EnregistrementCompta.h"
#include "accounting/accounts/U_EditCompteRegles.h"
#include "accounting/entries/U_CreationTableBalArcEcritures.h"

#include "data/U_UtilsDiversDonnees.h"
#include "environment/donnees/D_BDDCompta.h"
#include "foundation/fenetres/F_Erreurs.h"
#include "foundation/noyau/U_UtilsDivers.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

namespace {

using test::jourCompta;

// One line of an entry, in whole euros. The entry number is a small one: every insertion adds 9000
// to it, so that number 1 is stored as ECR_CODE 9001, the code the later updates and queries use.
struct Ligne {
    int ecriture, annee, mois, jour;
    const char *journal, *reference, *compte;
    int debit, credit;
};
// Each entry balances: 100 + 20 = 120 for the first, 240 = 200 + 40 for the second, 3 = 1 + 2 for
// the third, 12 = 12 for the fourth. The lines of one entry must stay next to each other, because
// the MariaDB road writes an entry's header whenever the number changes from one line to the next.
// A change of amount here also changes kExercice2025 and the totals written out in the tests.
const Ligne kLignes[] = {
    {1, 2025, 3, 10, "AC", "", "60700000", 100, 0}, {1, 2025, 3, 10, "AC", "", "44566000", 20, 0},
    {1, 2025, 3, 10, "AC", "", "F000123", 0, 120},  {2, 2025, 5, 15, "VT", "", "C000001", 240, 0},
    {2, 2025, 5, 15, "VT", "", "70700000", 0, 200}, {2, 2025, 5, 15, "VT", "", "44571000", 0, 40},
    {3, 2025, 7, 1, "OD", "", "21540000", 3, 0},    {3, 2025, 7, 1, "OD", "", "21540000", 0, 1},
    {3, 2025, 7, 1, "OD", "", "70700000", 0, 2},    {4, 2026, 2, 1, "VT", "", "C000001", 12, 0},
    {4, 2026, 2, 1, "VT", "", "70700000", 0, 12},
};

// Entries of 2025 (the current exercise), one of 2026, a history entry of 2024 and the archive
// of December 2024.
class Balances : public FixtureDossierCompta {
protected:
    // Overrides call their parent first and then add rows, so each derived fixture sees the
    // accounts and entries of the one above it. What is added here is shared by every test built
    // on Balances.
    void completerDossier(TJetStore& base) override {
        FixtureDossierCompta::completerDossier(base);
        // The previous exercise is 2024, the year in which the history entry and the December
        // archive below fall.
        base.executer(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_DEB_EX1 = ?, PAR_FIN_EX1 = ?"),
                      {jourCompta(2024, 1, 1), jourCompta(2024, 12, 31)});
        base.executer(
            QStringLiteral("INSERT INTO COMPTE (CPT_CODE, CPT_LIB, CPT_COL, CPT_ACT, CPT_QTE) VALUES "
                           "(\"40800000\", \"Fournisseurs\", TRUE, \"N\", \"N\")"));
        // F000123 is tied to a collective account while C000001 is left without one. Folding
        // therefore shows both outcomes: the supplier's 120 goes to 40800000 and the customer's
        // 240 to the key 41.
        base.executer(
            QStringLiteral("UPDATE COMPTE SET CPT_CPT_COL = \"40800000\" WHERE CPT_CODE = \"F000123\""));
        // 60700000 is the one account given the code R1 here, so a filter on R1 must leave a
        // single row.
        base.executer(
            QStringLiteral("UPDATE COMPTE SET CPT_REGROUP_EC = \"R1\" WHERE CPT_CODE = \"60700000\""));
        // The order number runs on through all the entries and does not restart at each header.
        int ordre = 0;
        for (const Ligne& l : kLignes) {
            // The header is written with the first line of its entry. The following lines find it
            // already there, which avoids a second insertion of the same ECR_CODE.
            if (base.requete(QStringLiteral("SELECT ECR_CODE FROM ECRITURE WHERE ECR_CODE = ?"),
                             {l.ecriture + 9000})
                    .lignes.isEmpty())
                base.executer(
                    QStringLiteral(
                        "INSERT INTO ECRITURE (ECR_CODE, ECR_ANNEE, ECR_MOIS, JNL_CODE, ECR_REF) VALUES "
                        "(?, ?, ?, ?, ?)"),
                    {l.ecriture + 9000, l.annee, l.mois, QString::fromLatin1(l.journal),
                     QString::fromLatin1(l.reference)});
            base.executer(
                QStringLiteral(
                    "INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, CPT_CODE, LE_DEB_PIV, "
                    "LE_CRE_PIV) VALUES (?, ?, ?, ?, ?, ?)"),
                {l.ecriture + 9000, ordre++, l.jour, QString::fromLatin1(l.compte), l.debit, l.credit});
        }
        // The history holds 30 for 60700000 and the archive below holds 35. The amounts differ on
        // purpose of comparison: the figure that comes out tells which of the two sources was
        // read.
        base.executer(QStringLiteral("INSERT INTO HISTO_ECRITURE (HE_CODE, JNL_CODE, HE_ANNEE, HE_MOIS) "
                                     "VALUES (9001, \"AC\", 2024, 6)"));
        base.executer(QStringLiteral(
            "INSERT INTO HISTO_LIGNE_ECRITURE (HE_CODE, CPT_CODE, HLE_JOUR, HLE_DEB_PIV, HLE_CRE_PIV) "
            "VALUES (9001, \"60700000\", 5, 30, 0)"));
        base.executer(QStringLiteral("INSERT INTO ARCHIVAGE (ARC_MOIS, ARC_ANNEE, CPT_CODE, ARC_DEB_CUM, "
                                     "ARC_CRE_CUM) VALUES (12, 2024, \"60700000\", 35, 0)"));
    }

    // An engine as the balance rebuild sets it: every account, no folding, no conversion.
    static std::unique_ptr<TCreationTableBalArcEcritures> moteur(std::initializer_list<TPeriode> periodes) {
        // The periods and the account ranges are fixed-size arrays handed over whole. The copy
        // into them does not check the length, so a caller must not give more periods than
        // TPeriodes holds. The unused places stay at zero, and a period without a start ends the
        // run.
        auto m = std::make_unique<TCreationTableBalArcEcritures>();
        TPeriodes p{};
        std::copy(periodes.begin(), periodes.end(), p.begin());
        m->SetPeriodes(p);
        TFourchettes f{};
        FourchettesTousComptes(f);
        m->SetFourchettes(f);
        m->CollectifsG = false;
        m->CollectifsCF = false;
        m->DetailCF = true;
        m->SimulANouveauNp1 = false;
        // ChoixDesSources and ExerciceSuivant change these settings case by case. As set here, an
        // archive within the current exercise is not proposed, and the entries are summed instead
        // of reading the stored BALANCE.
        m->IgnorerBalanceArchiveeSurN = true;
        m->ForcerCalculBalance = true;
        m->GestionSansAttente = true;
        return m;
    }
    // "key=debit/credit" of every row for a period, amounts in cents.
    static QStringList lignes(const TTableMemBalArc& t, int periode = 0) {
        // Rows with neither debit nor credit are skipped, so an account kept without movement does
        // not show in this list; a test that cares about such a key must read Cle itself. Debit
        // and credit are not netted: 21540000 gives 21540000=3.00/1.00 and not 2.00. The rows come
        // in the table's own order, which the comparisons of whole lists depend on.
        QStringList r;
        for (int i = 0; i < t.Count(); ++i) {
            const Monnaie d = t.Lire(i, periode, cdcDebit), c = t.Lire(i, periode, cdcCredit);
            if (d != Monnaie() || c != Monnaie())
                r << QStringLiteral("%1=%2/%3")
                         .arg(t.Cle(i))
                         .arg(d.versDouble(), 0, 'f', 2)
                         .arg(c.versDouble(), 0, 'f', 2);
        }
        return r;
    }
    // The current exercise, 2025, both ends included.
    static TPeriode exercice() { return {jourCompta(2025, 1, 1), jourCompta(2025, 12, 31)}; }
};

// The totals of kLignes for 2025, in key order. 70700000 has 200 from the second entry and 2 from
// the third, hence 202; its 12 of February 2026 is outside. The two lines of 21540000 stay on
// their own sides.
const QStringList kExercice2025 = {
    QStringLiteral("21540000=3.00/1.00"),   QStringLiteral("44566000=20.00/0.00"),
    QStringLiteral("44571000=0.00/40.00"),  QStringLiteral("60700000=100.00/0.00"),
    QStringLiteral("70700000=0.00/202.00"), QStringLiteral("C000001=240.00/0.00"),
    QStringLiteral("F000123=0.00/120.00")};

// Closes the error list when it shows, keeping its title and lines.
std::unique_ptr<QTimer> guetterErreurs(QString& titre, QStringList& erreurs) {
    // The error window is modal and holds up the call that opens it, so it has to be closed from a
    // timer running in its event loop. The lambda keeps references: the two strings must outlive
    // the returned timer, which callers ensure by declaring them first. Destroying the timer stops
    // the watch.
    auto guetteur = std::make_unique<QTimer>();
    QObject::connect(guetteur.get(), &QTimer::timeout, [&titre, &erreurs] {
        // With no modal window, or with one of another type, the cast gives null and the next tick
        // tries again.
        if (auto* f = qobject_cast<TFormErreurs*>(QApplication::activeModalWidget())) {
            // Title and lines are copied before the click, since the window is closing afterwards.
            titre = f->windowTitle();
            erreurs = f->Lignes();
            f->BitBtnFermer->click();
        }
    });
    // A tick every 20 ms, so a window that opens is closed shortly after without anyone at the
    // screen.
    guetteur->start(20);
    return guetteur;
}

// The rebuild's road on the dossier base as a Jet store and as a schema of the private MariaDB
// server holding the same accounts, journals and entries.
class BalancesSurBases : public Balances, public ::testing::WithParamInterface<bool> {
protected:
    // The parameter chooses the base: false keeps the Jet store, true moves the dossier to
    // MariaDB. The server requirement is evaluated before the dossier is built.
    void SetUp() override {
        if (GetParam())
            EXIGER_SERVEUR_MARIADB();
        Balances::SetUp();
        // A fatal failure inside Balances::SetUp returns from that function alone, so it has to be
        // looked for here before a half-built dossier is moved.
        if (HasFatalFailure() || !GetParam())
            return;
        // These statements repeat for MariaDB what the Jet fixture holds, with single-quoted texts
        // and 0 or 1 for the booleans. The %1 before each table name is left in place for the
        // schema. An account or column changed in Balances::completerDossier must be changed here
        // too, or the two roads no longer sum the same data. No history or archive row is added by
        // them.
        QStringList lignes = {
            QStringLiteral("INSERT INTO %1.PARAMETRE_COMPTA (PAR_CODE, PAR_CONTR_DATE, PAR_CONTR_JNL, "
                           "PAR_MODE_PUBLICATION_TESSALD) VALUES (1, 'N', 'OD', 0)"),
            QStringLiteral("INSERT INTO %1.JOURNAL (JNL_CODE, JNL_LIB, JNL_NATURE, ARBOGED_ID) VALUES ('AC', "
                           "'Achats', 1, 0), "
                           "('VT', 'Ventes', 2, 0), ('OD', 'Opérations diverses', 4, 0)"),
            QStringLiteral(
                "INSERT INTO %1.COMPTE (CPT_CODE, CPT_LIB, CPT_COL, CPT_ACT, CPT_QTE, CPT_CPT_COL, "
                "CPT_REGROUP_EC) "
                "VALUES ('C000001', 'Client Dupont', 0, 'N', 'N', '', ''), ('F000123', 'Fournisseur Martin', "
                "0, "
                "'N', 'N', '40800000', ''), ('44566000', 'TVA déductible', 0, 'N', 'N', '', ''), "
                "('44571000', "
                "'TVA collectée', 0, 'N', 'N', '', ''), ('60700000', 'Achats de marchandises', 0, 'N', 'N', "
                "'', "
                "'R1'), ('70700000', 'Ventes de marchandises', 0, 'N', 'N', '', ''), ('21540000', 'Matériel "
                "industriel', 0, 'N', 'N', '', ''), ('40800000', 'Fournisseurs', 1, 'N', 'N', '', '')")};
        // The header is written when the entry number differs from that of the line before. No
        // entry has the number 0, so the first line always writes one.
        int ordre = 0, precedente = 0;
        for (const Ligne& l : kLignes) {
            if (l.ecriture != precedente)
                lignes << QStringLiteral("INSERT INTO %1.ECRITURE (ECR_CODE, ECR_ANNEE, ECR_MOIS, JNL_CODE, "
                                         "ECR_REF) VALUES "
                                         "(%2, %3, %4, '%5', '%6')")
                              .arg(QStringLiteral("%1"), QString::number(l.ecriture + 9000),
                                   QString::number(l.annee), QString::number(l.mois),
                                   QLatin1String(l.journal), QLatin1String(l.reference));
            precedente = l.ecriture;
            // The multi-argument form of arg replaces all the markers in one pass. Giving it the
            // text %1 for the first marker puts %1 back as it was, for the schema name to be
            // filled in later. Chained calls would renumber the work: the next call would take the
            // restored %1 for its own value.
            lignes << QStringLiteral(
                          "INSERT INTO %1.LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, CPT_CODE, LE_DEB_PIV, "
                          "LE_CRE_PIV) VALUES (%2, %3, %4, '%5', %6, %7)")
                          .arg(QStringLiteral("%1"), QString::number(l.ecriture + 9000),
                               QString::number(ordre++), QString::number(l.jour), QLatin1String(l.compte),
                               QString::number(l.debit), QString::number(l.credit));
        }
        mariaDB_.emplace(QStringLiteral("d_compta_bal"));
        // The dossier built by Balances::SetUp is moved only now, with the complete list of
        // statements.
        mariaDB_->deplacer(cabinet.repBase, lignes);
    }
    void TearDown() override {
        // The dossier is taken down while the MariaDB object still exists, and that object goes
        // last. For the Jet parameter the optional is empty and the reset does nothing.
        Balances::TearDown();
        mariaDB_.reset();
    }

private:
    // Filled for the MariaDB parameter only, and kept for the whole test because the dossier lives
    // on it.
    std::optional<test::DossierMariaDB> mariaDB_;
};
// The names returned here become part of the test names, which lets one of the two bases be picked
// by a filter.
INSTANTIATE_TEST_SUITE_P(Bases, BalancesSurBases, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "MariaDB" : "Jet"; });

// The rebuild's road: the current exercise and what follows, summed from the entries.
TEST_P(BalancesSurBases, SommesDesEcrituresParPeriode) {
    // The third period lies inside the first, so the entry of 15 May 2025 must count in both: 240
    // for C000001 in period 0 and again in period 2. A line is not used up by the first period
    // that takes it.
    auto m = moteur({exercice(),
                     {jourCompta(2026, 1, 1), jourCompta(2027, 12, 31)},
                     {jourCompta(2025, 5, 1), jourCompta(2025, 6, 30)}});
    EXPECT_EQ(m->MaxPeriodes(), 3);
    m->Executer();
    EXPECT_EQ(lignes(m->TableMemBalArc(), 0), kExercice2025);
    EXPECT_EQ(lignes(m->TableMemBalArc(), 1),
              QStringList({QStringLiteral("70700000=0.00/12.00"), QStringLiteral("C000001=12.00/0.00")}));
    EXPECT_EQ(lignes(m->TableMemBalArc(), 2),
              QStringList({QStringLiteral("44571000=0.00/40.00"), QStringLiteral("70700000=0.00/200.00"),
                           QStringLiteral("C000001=240.00/0.00")}));
    // Equal to the direct sums of the entries.
    for (int i = 0; i < m->TableMemBalArc().Count(); ++i) {
        // No folding is asked for, so each key is an account code and can go straight into the
        // query.
        const QString cle = m->TableMemBalArc().Cle(i);
        // The sum has no condition on the reference, which is right here because all the
        // references of kLignes are empty. For 21540000 it gives 3 - 1 = 2, the balance the engine
        // must have for period 0.
        const QString somme = valeurDossier(
            QStringLiteral(
                "SELECT SUM(LE_DEB_PIV - LE_CRE_PIV) FROM LIGNE_ECRITURE INNER JOIN ECRITURE ON "
                "ECRITURE.ECR_CODE = LIGNE_ECRITURE.ECR_CODE WHERE ECR_ANNEE = 2025 AND CPT_CODE = \"%1\"")
                .arg(cle));
        // The amounts are whole euros, exact as doubles, so strict equality can be asked for.
        EXPECT_EQ(m->TableMemBalArc().LireSolde(i, 0).versDouble(), somme.toDouble()) << cle.toStdString();
    }
}

// The source of each period.
TEST_F(Balances, ChoixDesSources) {
    // The stored balance is given an amount no entry can produce: 999 means that BALANCE was read,
    // 3.00/1.00 that the entries were summed.
    executerDossier(QStringLiteral("UPDATE BALANCE SET BAL_DEB_N = 999 WHERE CPT_CODE = \"21540000\""));
    // An archive of June 2025 with 7, against 100 in the entries, marks the use of an archive
    // within the current exercise.
    executerDossier(QStringLiteral("INSERT INTO ARCHIVAGE (ARC_MOIS, ARC_ANNEE, CPT_CODE, ARC_DEB_CUM, "
                                   "ARC_CRE_CUM) VALUES (6, 2025, \"60700000\", 7, 0)"));
    const QString stockee = QStringLiteral("21540000=999.00/0.00");
    // Each case is recognised by its amount. For 60700000, 100 comes from the entry of 10 March
    // 2025, 7 from the June 2025 archive, 35 from the December 2024 archive and 30 from the
    // history line of 5 June 2024. A period of 2024 that stops on 30 December does not end with
    // the month, so it gives 30 and not 35. The answer mrNone means that no question is expected.
    const struct {
        const char* cas;
        TPeriode periode;
        bool forcer, ignorerArchive;
        QString regroupement;
        int reponse;
        QString attendu; // the row of 21540000 or 60700000, or nothing
    } cas[] = {
        {"exercice, balance stockée", exercice(), false, true, QString(), mrNone, stockee},
        {"exercice, calcul forcé", exercice(), true, true, QString(), mrNone,
         QStringLiteral("21540000=3.00/1.00")},
        {"exercice filtré", exercice(), false, true, QStringLiteral(" R1 "), mrNone,
         QStringLiteral("60700000=100.00/0.00")},
        {"début d'exercice, archive acceptée",
         {jourCompta(2025, 1, 1), jourCompta(2025, 6, 30)},
         true,
         false,
         QString(),
         mrYes,
         QStringLiteral("60700000=7.00/0.00")},
        {"début d'exercice, archive refusée",
         {jourCompta(2025, 1, 1), jourCompta(2025, 6, 30)},
         true,
         false,
         QString(),
         mrNo,
         QStringLiteral("60700000=100.00/0.00")},
        {"début d'exercice, archive ignorée",
         {jourCompta(2025, 1, 1), jourCompta(2025, 6, 30)},
         true,
         true,
         QString(),
         mrNone,
         QStringLiteral("60700000=100.00/0.00")},
        {"exercice précédent : archive",
         {jourCompta(2024, 1, 1), jourCompta(2024, 12, 31)},
         true,
         true,
         QString(),
         mrNone,
         QStringLiteral("60700000=35.00/0.00")},
        {"exercice précédent coupé : historique",
         {jourCompta(2024, 1, 1), jourCompta(2024, 6, 30)},
         true,
         true,
         QString(),
         mrNone,
         QStringLiteral("60700000=30.00/0.00")},
        {"exercice précédent, hors fin de mois : historique",
         {jourCompta(2024, 1, 1), jourCompta(2024, 12, 30)},
         true,
         true,
         QString(),
         mrNone,
         QStringLiteral("60700000=30.00/0.00")},
    };
    for (const auto& c : cas) {
        auto m = moteur({c.periode});
        // The three settings are put back for each case on a new engine, so nothing carries over
        // from one case to the next.
        m->ForcerCalculBalance = c.forcer;
        m->IgnorerBalanceArchiveeSurN = c.ignorerArchive;
        m->Regroupement = c.regroupement;
        // A new interception for each case keeps the count of questions at that of this run alone.
        // An answer is queued only where the question about the archive must come up.
        TInterceptionMessages messages;
        if (c.reponse != mrNone)
            messages.AjouterReponse(c.reponse);
        m->Executer();
        const QStringList l = lignes(m->TableMemBalArc());
        // The first eight characters of the expected row are the account code, and they pick the
        // row to compare. If the engine has no such row, the empty text differs from the expected
        // one and the case fails.
        const QString compte = c.attendu.left(8);
        QString trouve;
        for (const QString& s : l)
            if (s.startsWith(compte))
                trouve = s;
        EXPECT_EQ(trouve, c.attendu) << c.cas;
        // The count matters as much as the amount: an archive that is ignored, or that belongs to
        // the previous exercise, must be settled without asking.
        EXPECT_EQ(messages.Textes().size(), c.reponse == mrNone ? 0 : 1) << c.cas;
        if (c.reponse != mrNone) {
            EXPECT_EQ(messages.Textes().value(0),
                      QStringLiteral("Un archivage a été trouvé pour la période du 01/01/2025 au "
                                     "30/06/2025. Désirez-vous utiliser cet archivage ?"));
        }
        // Under the R1 filter the other accounts must be gone, and not merely leave 60700000
        // right.
        if (!c.regroupement.isEmpty()) {
            EXPECT_EQ(l.size(), 1) << c.cas;
        }
    }
}

// Folding into collective accounts, detail lines and per-side lines; keys out of the ranges.
TEST_F(Balances, CollectifsDetailsEtCumuls) {
    // This gives a general account a collective of its own, which the last case needs to obtain
    // 445 and the detail row 044566000.
    executerDossier(QStringLiteral("UPDATE COMPTE SET CPT_CPT_COL = \"445\" WHERE CPT_CODE = \"44566000\""));
    // A leading 0 marks the added keys: 0F000123 is a detail row below its collective, 040C 00000
    // and 041D are per-side rows. The supplier's 120 falls on the credit side and the customer's
    // 240 on the debit side. With empty ranges the ordinary keys, 41 and 40800000 included,
    // disappear while those starting with 0 remain.
    const struct {
        const char* cas;
        bool collectifsG, detailG, collectifsCF, detailCollectifs, cumul, fourchettes;
        QStringList autres; // rows whose key is not a row of the plain balance
    } cas[] = {
        {"repliés",
         false,
         false,
         true,
         false,
         false,
         true,
         {QStringLiteral("40800000=0.00/120.00"), QStringLiteral("41=240.00/0.00")}},
        {"repliés avec détail",
         false,
         false,
         true,
         true,
         false,
         true,
         {QStringLiteral("0F000123=0.00/120.00"), QStringLiteral("40800000=0.00/120.00"),
          QStringLiteral("41=240.00/0.00")}},
        {"cumuls par sens",
         false,
         false,
         false,
         false,
         true,
         true,
         {QStringLiteral("040C 00000=0.00/120.00"), QStringLiteral("041D=240.00/0.00")}},
        {"fourchettes vides",
         false,
         false,
         true,
         true,
         true,
         false,
         {QStringLiteral("040C 00000=0.00/120.00"), QStringLiteral("041D=240.00/0.00"),
          QStringLiteral("0F000123=0.00/120.00")}},
        {"comptes généraux repliés",
         true,
         true,
         false,
         false,
         false,
         true,
         {QStringLiteral("044566000=20.00/0.00"), QStringLiteral("445=20.00/0.00")}},
    };
    for (const auto& c : cas) {
        auto m = moteur({exercice()});
        // The default of moteur is undone here, so that the third-party accounts appear through
        // the folding settings of the case.
        m->DetailCF = false;
        m->CollectifsG = c.collectifsG;
        m->DetailCollectifsG = c.detailG;
        m->CollectifsCF = c.collectifsCF;
        m->DetailCollectifsCF = c.detailCollectifs;
        m->Cumul4041DC = c.cumul;
        // Every range is emptied, which takes all the ordinary accounts out of the result.
        if (!c.fourchettes)
            m->SetFourchettes(TFourchettes{});
        m->Executer();
        // Whole rows are compared, key and amounts together, so a plain key whose amount changed
        // would be listed here as well as a new key.
        QStringList autres;
        for (const QString& l : lignes(m->TableMemBalArc()))
            if (!kExercice2025.contains(l))
                autres << l;
        EXPECT_EQ(autres, c.autres) << c.cas;
        // A folded general account leaves its own key.
        EXPECT_EQ(lignes(m->TableMemBalArc()).contains(QStringLiteral("44566000=20.00/0.00")),
                  !c.collectifsG && c.fourchettes)
            << c.cas;
    }
}

TEST_F(Balances, FourchettesEtListeDeComptes) {
    // The engine is used without moteur, because the check of an account needs the ranges only and
    // no calculation.
    TCreationTableBalArcEcritures m;
    m.SetFourchettes(
        {TFourchette{QStringLiteral("401"), QStringLiteral("409")}, TFourchette{}, TFourchette{}});
    // Both ends belong to the range and codes are compared as text. 4011 comes after 401 and
    // before 409, so it is inside; 4091 comes after 409, so it is outside although it begins with
    // the upper end. 0512 is accepted though 512 is in no range, the leading 0 marking the
    // engine's own detail and per-side keys. The two empty ranges let nothing in, as 400 shows.
    const struct {
        const char* compte;
        bool dedans;
    } cas[] = {{"401", true}, {"4011", true}, {"409", true}, {"4091", false}, {"400", false}, {"0512", true}};
    for (const auto& c : cas)
        EXPECT_EQ(m.CompteDansFourchettes(QString::fromLatin1(c.compte)), c.dedans) << c.compte;
    // Once the list has an account, it replaces the ranges: 401 is still within 401 to 409 but is
    // now refused.
    m.ListeComptes << QStringLiteral("4011");
    EXPECT_TRUE(m.CompteDansFourchettes(QStringLiteral("4011")));
    EXPECT_FALSE(m.CompteDansFourchettes(QStringLiteral("401")));
}

// Periods: the first without start ends the run; dynamic periods count one short.
TEST_F(Balances, Periodes) {
    // A full exercise follows the empty period and is nevertheless not reached, since the count
    // stops at the first period without a start.
    auto m = moteur({{0, 0}, exercice()});
    EXPECT_EQ(m->MaxPeriodes(), 0);
    m->Executer();
    EXPECT_EQ(m->TableMemBalArc().Count(), 0);
    // Three periods give 2, the index of the last one. The third is still calculated, which the
    // reading at index 2 confirms.
    m->SetPeriodesDyn({exercice(), exercice(), exercice()});
    EXPECT_EQ(m->MaxPeriodes(), 2);
    m->Executer();
    EXPECT_EQ(lignes(m->TableMemBalArc(), 2), kExercice2025);
    // Back to the fixed periods on the same engine: a new run replaces the former result. The
    // first key is 21540000, so its debit of 3 is what must be found at the first place.
    m->SetPeriodes({exercice()});
    m->Executer();
    EXPECT_EQ(m->TableMemBalArc().PerDC(0)[0].Debit, Monnaie::depuisUnites(3));
}

// Francs from euros: the converted balance is the conversion of the balance, and the gap goes to
// the gap accounts.
TEST_F(Balances, ConversionEtEcart) {
    // At 6.55957 francs to the euro, 3 euros make 19.67871, rounded to 19.68, and 1 euro makes
    // 6.56.
    auto m = moteur({exercice()});
    m->MonnaieBal = u'F';
    m->Executer();
    EXPECT_TRUE(lignes(m->TableMemBalArc()).contains(QStringLiteral("21540000=19.68/6.56")))
        << lignes(m->TableMemBalArc()).join(u' ').toStdString();
    // Rounding each account leaves 2381.13 of debits (19.68 + 131.19 + 655.96 + 1574.30) against
    // 2381.12 of credits (6.56 + 262.38 + 1325.03 + 787.15). The missing 0.01 is a credit, so it
    // goes to 47700000, the account given for that side.
    m->Equilibrer = true;
    m->CptEcartDeb = QStringLiteral("47600000");
    m->CptEcartCre = QStringLiteral("47700000");
    m->Executer();
    // With the gap row included, the balances of all the rows must add up to exactly zero.
    Monnaie total;
    for (int i = 0; i < m->TableMemBalArc().Count(); ++i)
        total += m->TableMemBalArc().LireSolde(i, 0);
    EXPECT_EQ(total, Monnaie());
    EXPECT_TRUE(lignes(m->TableMemBalArc()).contains(QStringLiteral("47700000=0.00/0.01")))
        << lignes(m->TableMemBalArc()).join(u' ').toStdString();
    // A currency the engine does not know must stop the run with a message naming it, rather than
    // leave the amounts unconverted.
    m->MonnaieBal = u'X';
    EXPECT_EQ(test::messageEGestion([&] { m->Executer(); }), QStringLiteral("Monnaie \"X\" non supportée !"));
}

// The result of the exercise carried into a simulated next exercise.
TEST_F(Balances, ResultatDansLExerciceSuivant) {
    // A profit of 500 opens account 120 on the credit side; a negative income stands for a loss
    // and opens 129 with 300 on the debit side. The entries alone would give 202 - 100 = 102, so
    // 500 and 300 also show that the result is taken from BALANCE.
    const struct {
        int credit7;
        const char* racine;
        const char* montant;
    } cas[] = {{500, "120", "0.00/500.00"}, {-300, "129", "300.00/0.00"}};
    for (const auto& c : cas) {
        executerDossier(
            QStringLiteral("UPDATE BALANCE SET BAL_CRE_N = %1 WHERE CPT_CODE = \"70700000\"").arg(c.credit7));
        // The balance changed behind the data module: its remembered result goes, as after the
        // program's own balance updates.
        DataModuleBDDCompta().ResultatAJour = false;
        auto m = moteur({{jourCompta(2026, 1, 1), jourCompta(2026, 12, 31)}});
        m->SimulANouveauNp1 = true;
        m->Executer();
        // The root is filled with zeros up to the account length of the dossier: with a length of
        // 8, 120 becomes 12000000. With a length of 2 or less the root is used as it stands.
        const QString cle = ObtenirLongueurCompte() > 2
                                ? QString::fromLatin1(c.racine).leftJustified(ObtenirLongueurCompte(), u'0')
                                : QString::fromLatin1(c.racine);
        EXPECT_TRUE(lignes(m->TableMemBalArc()).contains(cle + u'=' + QString::fromLatin1(c.montant)))
            << lignes(m->TableMemBalArc()).join(u' ').toStdString();
    }
}

// With the engine registered, the data module rebuilds BALANCE from the entries.
TEST_F(Balances, ReconstructionDeBALANCE) {
    // The registration is global to the program. It is withdrawn right after the rebuild so that
    // the following tests do not inherit the engine.
    EnregistrerComptabilite();
    TInterceptionMessages messages;
    DataModuleBDDCompta().CreerBalance();
    DefinirCreationTableBalArc(nullptr);
    // The 12 of 2026 must land in the column of the next exercise and stay out of BAL_CRE_N, which
    // keeps 202 for 70700000. The values are compared as numbers because the text of an amount may
    // differ from one base to another.
    const std::pair<const char*, const char*> attendus[] = {
        {"SELECT BAL_DEB_N FROM BALANCE WHERE CPT_CODE = \"60700000\"", "100"},
        {"SELECT BAL_CRE_N FROM BALANCE WHERE CPT_CODE = \"F000123\"", "120"},
        {"SELECT BAL_DEB_NP1 FROM BALANCE WHERE CPT_CODE = \"C000001\"", "12"},
        {"SELECT BAL_CRE_N FROM BALANCE WHERE CPT_CODE = \"70700000\"", "202"},
    };
    for (const auto& [sql, attendu] : attendus)
        EXPECT_EQ(valeurDossier(QString::fromLatin1(sql)).toDouble(), QString::fromLatin1(attendu).toDouble())
            << sql;
}

// Entries of the exercise generated with every kind of reference: null (rows written by SQL),
// empty, of simulation entries (left out, in any case) and of the column's full length; amounts
// in cents. The engine and the rebuilt BALANCE are checked against a plain sum of the same rows.
class BalancesReferences : public Balances {
protected:
    void completerDossier(TJetStore& base) override {
        Balances::completerDossier(base);
        // The five references are taken in turn over twenty entries, so each kind has four. The
        // eight entries with a simulation reference must not be counted. A null QVariant is stored
        // as NULL and differs from the empty text next to it.
        const QVariant references[] = {QVariant(), QStringLiteral(""), QStringLiteral("SIMU_REP"),
                                       QStringLiteral("simu_ext"), QStringLiteral("REFERENCE-LONGUE-%1")};
        const char* comptes[] = {"60700000", "70700000", "44566000", "21540000"};
        for (int i = 0; i < 20; ++i) {
            QVariant ref = references[i % 5];
            // Only the long reference begins with a capital R. Its marker becomes the entry's
            // index on three digits: the 17 characters of REFERENCE-LONGUE- and 3 digits make 20.
            if (ref.toString().startsWith(u'R'))
                ref = ref.toString().arg(i, 3, 10, QLatin1Char('0')); // 20 characters
            // The codes start at 9100, clear of the 9001 to 9004 of kLignes, and the months run
            // from 2 to 11, so all the entries fall within the exercise.
            base.executer(
                QStringLiteral(
                    "INSERT INTO ECRITURE (ECR_CODE, ECR_ANNEE, ECR_MOIS, JNL_CODE, ECR_REF) VALUES "
                    "(?, 2025, ?, \"OD\", ?)"),
                {9100 + i, 2 + i % 10, ref});
            // 33.33, 41.10 ... : cents that a sum of doubles would not keep.
            const double montant = (3333 + 777 * i) / 100.0;
            // The debit goes to one account and the credit to the next in the list, the last
            // wrapping round to the first. Each entry therefore balances, and each account
            // receives amounts on both sides.
            const QString debit = QString::fromLatin1(comptes[i % 4]),
                          credit = QString::fromLatin1(comptes[(i + 1) % 4]);
            for (const auto& [compte, d, c] :
                 {std::tuple{debit, montant, 0.0}, std::tuple{credit, 0.0, montant}})
                base.executer(
                    QStringLiteral(
                        "INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, CPT_CODE, LE_DEB_PIV, "
                        "LE_CRE_PIV) VALUES (?, 0, 12, ?, ?, ?)"),
                    {9100 + i, compte, d, c});
        }
    }
    // "account=debit/credit" of the exercise's lines, simulation entries left out, summed by the
    // base itself.
    static QStringList sommesAttendues() {
        // The expected list is built by a road that does not go through the engine, in the same
        // format and key order as lignes.
        QStringList r;
        // NULL needs its own condition, because comparing it with a text is not true in SQL and
        // those lines would drop out of the sum. The comparison of the first five characters
        // ignores case in this base, which also removes simu_ext.
        for (const QString& l :
             lignesDossier(QStringLiteral("SELECT LIGNE_ECRITURE.CPT_CODE, SUM(LE_DEB_PIV * 100), "
                                          "SUM(LE_CRE_PIV * 100) FROM LIGNE_ECRITURE INNER "
                                          "JOIN ECRITURE ON ECRITURE.ECR_CODE = LIGNE_ECRITURE.ECR_CODE "
                                          "WHERE ECR_ANNEE = 2025 AND ((ECR_REF IS NULL) "
                                          "OR (LEFT(ECR_REF, 5) <> \"SIMU_\")) GROUP BY "
                                          "LIGNE_ECRITURE.CPT_CODE ORDER BY LIGNE_ECRITURE.CPT_CODE"))) {
            const QStringList c = l.split(u'|');
            // The sums come in hundredths as doubles and are rounded to whole cents first. A total
            // such as 3332.9999999 thus becomes 3333, then 33.33.
            const auto euros = [](const QString& centimes) {
                return QString::number(qRound64(centimes.toDouble()) / 100.0, 'f', 2);
            };
            r << c.value(0) + u'=' + euros(c.value(1)) + u'/' + euros(c.value(2));
        }
        return r;
    }
};

TEST_F(BalancesReferences, LesSommesDuMoteurEtDeBALANCESontCellesDesLignes) {
    // The expected sums are taken before the engine runs or BALANCE is rebuilt.
    const QStringList attendu = sommesAttendues();
    // The lines of null reference are in: without them 60700000 would be short of its 33.33.
    ASSERT_EQ(valeurDossier(QStringLiteral("SELECT COUNT(*) FROM ECRITURE WHERE ECR_REF IS NULL")),
              QStringLiteral("4"));
    auto m = moteur({exercice()});
    m->Executer();
    EXPECT_EQ(lignes(m->TableMemBalArc()), attendu);

    // The data module's rebuild of BALANCE through the program's registration.
    EnregistrerComptabilite();
    // The guard withdraws both registrations at the end of the test, whichever way it is left.
    // Otherwise the engine and the web data integration would stay registered for the tests that
    // follow.
    const auto remettre = qScopeGuard([] {
        DefinirCreationTableBalArc(nullptr);
        DefinirIntegrationDonneesWeb(nullptr);
    });
    TInterceptionMessages messages;
    DataModuleBDDCompta().CreerBalance();
    QStringList balance;
    // Accounts with two zero amounts are left out, as lignes does, so the rebuilt table can be
    // compared with the same expected list.
    for (const QString& l :
         lignesDossier(QStringLiteral("SELECT CPT_CODE, BAL_DEB_N * 100, BAL_CRE_N * 100 FROM BALANCE "
                                      "WHERE (BAL_DEB_N <> 0) OR (BAL_CRE_N <> 0) ORDER BY CPT_CODE"))) {
        const QStringList c = l.split(u'|');
        balance << c.value(0) + u'=' + QString::number(qRound64(c.value(1).toDouble()) / 100.0, 'f', 2) +
                       u'/' + QString::number(qRound64(c.value(2).toDouble()) / 100.0, 'f', 2);
    }
    EXPECT_EQ(balance, attendu);
}

// Periods summed from the lines together give, period by period, what each period gives alone
// (its own statement): the same amounts and the same keys, at the periods' common edges, with
// simulation entries kept by one period and left out by another, null references, an active
// account whose lines sum to nothing (kept) and an inactive one (left out), with folding, and with
// the grouping code's and the situation journals' filters.
TEST_F(BalancesReferences, PeriodesLuesEnsembleCommeChacuneSeule) {
    // 58200000 is active (O) and 58100000 below is not (N). Both receive lines of zero, so
    // activity alone decides whether the key is kept.
    executerDossier(QStringLiteral(
        "INSERT INTO COMPTE (CPT_CODE, CPT_LIB, CPT_COL, CPT_ACT, CPT_QTE) VALUES (\"58200000\", "
        "\"Banque\", FALSE, \"O\", \"N\")"));
    executerDossier(QStringLiteral(
        "INSERT INTO COMPTE (CPT_CODE, CPT_LIB, CPT_COL, CPT_ACT, CPT_QTE) VALUES (\"58100000\", "
        "\"Valeurs\", FALSE, \"N\", \"N\")"));
    // 01/01/2026: a simulation entry and one without reference; 31/12/2025: the exercise's last day.
    const struct {
        // A null pointer in reference is written as SQL NULL, whereas an empty text stays an empty
        // text.
        int code, annee, mois, jour;
        const char *reference, *compte;
        int debit, credit;
    } ajouts[] = {
        {9200, 2026, 1, 1, "SIMU_FIN", "C000001", 50, 0}, {9200, 2026, 1, 1, "SIMU_FIN", "70700000", 0, 50},
        {9201, 2026, 1, 1, nullptr, "58200000", 0, 0},    {9201, 2026, 1, 1, nullptr, "58100000", 0, 0},
        {9202, 2025, 12, 31, "", "F000123", 0, 9},        {9202, 2025, 12, 31, "", "60700000", 9, 0}};
    int ordre = 0, precedente = 0;
    for (const auto& a : ajouts) {
        // The exchange stores the current code and returns the previous one, so the header is
        // written once at the first line of each entry. As in kLignes, the lines of an entry must
        // follow one another.
        if (std::exchange(precedente, a.code) != a.code)
            executerDossier(
                QStringLiteral(
                    "INSERT INTO ECRITURE (ECR_CODE, ECR_ANNEE, ECR_MOIS, JNL_CODE, ECR_REF) VALUES (%1, %2, "
                    "%3, \"OD\", %4)")
                    .arg(a.code)
                    .arg(a.annee)
                    .arg(a.mois)
                    .arg(a.reference ? u'"' + QString::fromLatin1(a.reference) + u'"'
                                     : QStringLiteral("NULL")));
        executerDossier(
            QStringLiteral(
                "INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, CPT_CODE, LE_DEB_PIV, LE_CRE_PIV) "
                "VALUES (%1, %2, %3, \"%4\", %5, %6)")
                .arg(a.code)
                .arg(ordre++)
                .arg(a.jour)
                .arg(QString::fromLatin1(a.compte))
                .arg(a.debit)
                .arg(a.credit));
    }
    // A situation journal (nature 5) with an entry of the exercise on an account with a grouping code.
    executerDossier(
        QStringLiteral("INSERT INTO JOURNAL (JNL_CODE, JNL_LIB, JNL_NATURE, ARBOGED_ID) VALUES (\"SIT\", "
                       "\"Situation\", 5, 0)"));
    executerDossier(QStringLiteral(
        "INSERT INTO ECRITURE (ECR_CODE, ECR_ANNEE, ECR_MOIS, JNL_CODE, ECR_REF) VALUES (9203, 2025, 8, "
        "\"SIT\", \"\")"));
    // The 7 on each side shows up in both accounts unless the situation journals are left out.
    // 58200000 must keep its key even then, because it is active.
    executerDossier(QStringLiteral(
        "INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, CPT_CODE, LE_DEB_PIV, LE_CRE_PIV) "
        "VALUES (9203, 0, 20, \"60700000\", 7, 0), (9203, 1, 20, \"58200000\", 0, 7)"));
    const TPeriode suite = {jourCompta(2026, 1, 1), jourCompta(2027, 12, 31)};
    // The periods overlap: the first two follow each other, while the last two cut the same span
    // at 30 June 2025. The fourth goes across the end of the exercise, so one line can belong to
    // two periods.
    const TPeriode reconstruction[] = {exercice(),
                                       suite,
                                       {jourCompta(2025, 1, 1), jourCompta(2025, 6, 30)},
                                       {jourCompta(2025, 7, 1), jourCompta(2027, 6, 30)}};
    // An empty regroupement means no filter, R1 between spaces keeps the accounts with that code,
    // and spaces alone keep those without any. The common-edge case puts 31 December 2025 in two
    // periods at once and has another that lasts a single day.
    const struct {
        const char* cas;
        std::vector<TPeriode> periodes;
        bool replies;
        const char* regroupement;
        bool sansSituation;
    } cas[] = {
        {"reconstruction : exercice, suite, coupés à la révision",
         {std::begin(reconstruction), std::end(reconstruction)},
         false,
         "",
         false},
        {"bornes communes",
         {{jourCompta(2025, 12, 31), jourCompta(2026, 1, 1)},
          {jourCompta(2025, 3, 10), jourCompta(2025, 12, 31)},
          {jourCompta(2025, 5, 15), jourCompta(2025, 5, 15)}},
         false,
         "",
         false},
        {"avec et sans écritures de simulation",
         {{jourCompta(2025, 12, 1), jourCompta(2026, 12, 31)}, suite},
         false,
         "",
         false},
        {"repliés, détaillés et cumulés par sens",
         {exercice(), suite, {jourCompta(2025, 7, 1), jourCompta(2027, 6, 30)}},
         true,
         "",
         false},
        {"un code de regroupement",
         {std::begin(reconstruction), std::end(reconstruction)},
         false,
         " R1 ",
         false},
        {"les comptes sans regroupement",
         {std::begin(reconstruction), std::end(reconstruction)},
         false,
         "   ",
         false},
        {"sans les journaux de situation",
         {std::begin(reconstruction), std::end(reconstruction)},
         false,
         "",
         true},
    };
    for (const auto& c : cas) {
        // The same settings serve for the joint run and the single ones, so the number of periods
        // is the only difference between the results compared.
        auto executer = [&c](const std::vector<TPeriode>& periodes) {
            auto m = moteur({});
            // moteur accepts only a braced list, hence the periods being set again here from the
            // vector. The cases have four at most; the remaining places stay at zero and end the
            // run.
            TPeriodes p{};
            std::copy(periodes.begin(), periodes.end(), p.begin());
            m->SetPeriodes(p);
            m->Regroupement = QString::fromLatin1(c.regroupement);
            m->ExclureJnxODS = c.sansSituation;
            if (c.replies) {
                m->CollectifsCF = true;
                m->DetailCollectifsCF = true;
                m->Cumul4041DC = true;
            }
            m->Executer();
            return m;
        };
        const auto ensemble = executer(c.periodes);
        QStringList clesSeules;
        // The period at index p in the joint result is at index 0 when calculated alone.
        for (size_t p = 0; p < c.periodes.size(); ++p) {
            const auto seule = executer({c.periodes[p]});
            EXPECT_EQ(lignes(ensemble->TableMemBalArc(), int(p)), lignes(seule->TableMemBalArc(), 0))
                << c.cas << ", période " << p;
            // Keys are collected from the table itself, because lignes would hide the active
            // account whose amounts are zero.
            for (int i = 0; i < seule->TableMemBalArc().Count(); ++i)
                clesSeules << seule->TableMemBalArc().Cle(i);
        }
        QStringList cles;
        for (int i = 0; i < ensemble->TableMemBalArc().Count(); ++i)
            cles << ensemble->TableMemBalArc().Cle(i);
        // A key found in several periods is collected several times. Once the duplicates are gone
        // and the list is sorted, it must match the joint table, which also checks that the table
        // is in key order without duplicates.
        clesSeules.removeDuplicates();
        clesSeules.sort();
        EXPECT_EQ(cles, clesSeules) << c.cas;
        // The active bank account without grouping code stays, with or without movement.
        EXPECT_EQ(cles.contains(QStringLiteral("58200000")), c.regroupement != std::string_view(" R1 "))
            << c.cas;
        EXPECT_FALSE(cles.contains(QStringLiteral("58100000"))) << c.cas;
    }
}

} // namespace

namespace {

// A dossier base without its table of collective labels, so that some rows of a result fail.
class BalancesSansCollectif : public Balances {
protected:
    void completerDossier(TJetStore& base) override {
        Balances::completerDossier(base);
        base.executer(QStringLiteral("DROP TABLE COLLECTIF"));
    }
};

// The result written into a temporary table of the temporary base: one row per key with its
// category, label and amounts; a row that fails is listed in the error window and the others go on.
TEST_F(BalancesSansCollectif, TableTemporaire) {
    // With UtiliserRadicalAssimile, this root is put before the account, and the key of the row
    // becomes 607#60700000.
    executerDossier(QStringLiteral("UPDATE COMPTE SET CPT_ASSIMILE = \"607\" WHERE CPT_CODE = \"60700000\""));
    auto m = moteur({exercice()});
    m->NomTable = QStringLiteral("TMP_BALANCE_PERIODES");
    m->UtiliserRadicalAssimile = true;
    m->DetailCF = false;
    m->CollectifsCF = true;
    m->Cumul4041DC = true;
    // The strings are declared before the watcher, so they are destroyed after it and its
    // references stay valid to the end.
    QString titre;
    QStringList erreurs;
    const auto guetteur = guetterErreurs(titre, erreurs);
    // The run stops in the error window until the watcher closes it, and the rows can be read
    // afterwards.
    m->Executer();
    // Without the table of collective labels the rows of the per-side lines fail, are listed and
    // the others are written.
    EXPECT_EQ(titre, QStringLiteral("Erreur lors de la création de la balance"));
    EXPECT_EQ(erreurs,
              QStringList({QStringLiteral("Compte 040C 00000 : La table \"COLLECTIF\" est introuvable."),
                           QStringLiteral("Compte 041D : La table \"COLLECTIF\" est introuvable.")}));
    // Reads the first row of a query on the temporary base, its fields joined by a bar. A query
    // without rows gives an empty text, which then differs from the expected one.
    auto valeur = [](const QString& sql) {
        auto q = CreerObjetRequete(QStringLiteral("DB_TEMP"), sql);
        QStringList r;
        for (int i = 0; !q->IsEmpty() && i < q->FieldCount(); ++i)
            r << q->Fields(i)->AsString();
        return r.join(u'|');
    };
    // Seven rows are five general accounts and the two collectives 41 and 40800000; the two
    // per-side rows failed. One period was asked for, yet DEB_PER4 exists and holds 0: the columns
    // of unused periods are there too. The balance is debit minus credit, so 202 of income gives
    // -202.
    const std::pair<const char*, const char*> attendus[] = {
        {"SELECT COUNT(*) FROM TMP_BALANCE_PERIODES", "7"},
        {"SELECT CPT_CATEG, CPT_LIB, DEB_PER0, CRE_PER0, SOLDE_PER0 FROM TMP_BALANCE_PERIODES WHERE CPT_CODE "
         "= \"607#60700000\"",
         "G||100|0|100"},
        {"SELECT CPT_CATEG, CPT_LIB, SOLDE_PER0, DEB_PER4 FROM TMP_BALANCE_PERIODES WHERE CPT_CODE = "
         "\"70700000\"",
         "G|Ventes de marchandises|-202|0"},
        {"SELECT CPT_CATEG, DEB_PER0 FROM TMP_BALANCE_PERIODES WHERE CPT_CODE = \"41\"", "G|240"},
        {"SELECT CPT_CATEG, CRE_PER0 FROM TMP_BALANCE_PERIODES WHERE CPT_CODE = \"40800000\"", "G|120"},
    };
    for (const auto& [sql, attendu] : attendus)
        EXPECT_EQ(valeur(QString::fromLatin1(sql)), QString::fromUtf8(attendu)) << sql;
    // Only a plain temporary name is dropped and created.
    m->NomTable = QStringLiteral("BALANCE");
    EXPECT_THROW(m->CalculerBalance(), EDetruireTableTemp);
}

// A period before the exercise that starts no exercise: the sums of the monthly archive's months
// it covers, collective accounts left out.
class BalancesArchiveMensuelle : public Balances {
protected:
    void completerDossier(TJetStore& base) override {
        Balances::completerDossier(base);
        // Each row outside the expected result checks one limit: May and December fall on either
        // side of June to November, and 40800000 is a collective account. The cumulated columns
        // are written as 0 so that the amounts must come from those of the month.
        const struct {
            int mois;
            const char* compte;
            int debit, credit;
        } mois[] = {{5, "60700000", 1, 0},  {6, "60700000", 10, 0},  {11, "60700000", 20, 5},
                    {6, "70700000", 0, 40}, {12, "70700000", 0, 99}, {6, "40800000", 7, 0}};
        for (const auto& m : mois)
            base.executer(QStringLiteral("INSERT INTO ARCHIVAGE (ARC_MOIS, ARC_ANNEE, CPT_CODE, ARC_DEB_CUM, "
                                         "ARC_CRE_CUM, ARC_DEB, "
                                         "ARC_CRE) VALUES (?, 2024, ?, 0, 0, ?, ?)"),
                          {m.mois, QString::fromLatin1(m.compte), m.debit, m.credit});
    }
};

TEST_F(BalancesArchiveMensuelle, MoisArchives) {
    // 60700000 has 10 + 20 = 30 of debit and 5 of credit. The history line of June 2024 is also
    // 30, but without a credit, so the 5 shows that the archive was read.
    auto m = moteur({{jourCompta(2024, 6, 1), jourCompta(2024, 11, 30)}});
    m->Executer();
    EXPECT_EQ(lignes(m->TableMemBalArc()),
              QStringList({QStringLiteral("60700000=30.00/5.00"), QStringLiteral("70700000=0.00/40.00")}));
}

// The analytic balance of the previous exercise: its month-end analytic archive, else its history's
// analytic lines when the archive has nothing for that month.
class BalancesAnalytiquesAnterieures : public Balances {
protected:
    void completerDossier(TJetStore& base) override {
        Balances::completerDossier(base);
        // The insertion names no columns, so the values must follow the table's order: month,
        // year, account, three levels, debit, credit.
        base.executer(QStringLiteral(
            "INSERT INTO ARCHIVAGE_ANALYTIQUE VALUES (12, 2024, \"60700000\", \"A1\", \"\", \"\", 35, 0)"));
        base.executer(QStringLiteral(
            "INSERT INTO ARCHIVAGE_ANALYTIQUE VALUES (12, 2024, \"60700000\", \"A2\", \"\", \"\", 5, 0)"));
        // The text supplies three levels and the debit. The insertion reads the history lines to
        // attach a row to each HLE_CODE, whatever code the base gave it.
        for (const char* section : {"\"A1\", \"\", \"\", 20", "\"A2\", \"\", \"\", 10"})
            base.executer(
                QStringLiteral(
                    "INSERT INTO HISTO_ANALYTIQUE (HLE_CODE, HANA_N1, HANA_N2, HANA_N3, HANA_DEB_PIV, "
                    "HANA_CRE_PIV) SELECT HLE_CODE, %1, 0 FROM HISTO_LIGNE_ECRITURE")
                    .arg(QLatin1String(section)));
    }
};

// The archive is of December, so a period ending on 30 June falls back on the history. The
// sections of A2 must stay out of both: 35 and not 40, 20 and not 30.
TEST_F(BalancesAnalytiquesAnterieures, ArchiveEtHistorique) {
    const struct {
        const char* cas;
        TPeriode periode;
        QStringList attendu;
    } cas[] = {
        {"exercice précédent, archive",
         {jourCompta(2024, 1, 1), jourCompta(2024, 12, 31)},
         {QStringLiteral("60700000=35.00/0.00")}},
        {"début de l'exercice précédent, historique",
         {jourCompta(2024, 1, 1), jourCompta(2024, 6, 30)},
         {QStringLiteral("60700000=20.00/0.00")}},
    };
    for (const auto& c : cas) {
        auto m = moteur({c.periode});
        // The order matters: setting the level also replaces the account ranges, with class 7
        // alone when the dossier has no analytic classes. The ranges are opened again afterwards,
        // or 60700000 would be missing.
        m->SetNiveauAnalytique(QStringLiteral("A1"));
        FourchettesTousComptes(m->Fourchettes);
        m->Executer();
        EXPECT_EQ(lignes(m->TableMemBalArc()), c.attendu) << c.cas;
    }
}

// The labels of a language: its column where filled, else the base label.
class BalancesTraduites : public Balances {
protected:
    void completerDossier(TJetStore& base) override {
        Balances::completerDossier(base);
        base.executer(
            QStringLiteral("UPDATE COMPTE SET CPT_LIB2 = \"Sales of goods\" WHERE CPT_CODE = \"70700000\""));
    }
};

TEST_F(BalancesTraduites, LibellesDeLaLangue) {
    // Language 2 reads CPT_LIB2, which is filled for 70700000 alone; 60700000 therefore shows the
    // fallback to the base label in the same run.
    const struct {
        int langue;
        QStringList attendu;
    } cas[] = {
        {0,
         {QStringLiteral("60700000=Achats de marchandises"),
          QStringLiteral("70700000=Ventes de marchandises")}},
        {2, {QStringLiteral("60700000=Achats de marchandises"), QStringLiteral("70700000=Sales of goods")}}};
    for (const auto& c : cas) {
        auto m = moteur({exercice()});
        // The same name is used for both languages, so the second run must replace the table left
        // by the first.
        m->NomTable = QStringLiteral("TMP_BALANCE_LANGUE");
        m->Langue = c.langue;
        QString titre;
        QStringList erreurs;
        const auto guetteur = guetterErreurs(titre, erreurs);
        m->Executer();
        // The watcher keeps an unexpected error window from blocking the run, and this check then
        // reports its lines.
        EXPECT_EQ(erreurs, QStringList()) << c.langue;
        auto q =
            CreerObjetRequete(QStringLiteral("DB_TEMP"),
                              QStringLiteral("SELECT CPT_CODE, CPT_LIB FROM TMP_BALANCE_LANGUE WHERE "
                                             "CPT_CODE IN (\"60700000\", \"70700000\") ORDER BY CPT_CODE"));
        QStringList libelles;
        for (q->First(); !q->Eof(); q->Next())
            libelles << q->Fields(0)->AsString() + u'=' + q->Fields(1)->AsString();
        EXPECT_EQ(libelles, c.attendu) << c.langue;
    }
}

} // namespace

namespace {

// A period that starts the day after the exercise: the simulated opening (balance-sheet accounts
// cumulate every entry), its shortcut through BALANCE, or the entries when simulation entries
// exist or the simulation is off.
TEST_F(Balances, ExerciceSuivant) {
    // BALANCE is given amounts that differ from the entries. For 70700000 the next exercise is 3
    // there and 12 in the entries, which tells the two roads apart.
    executerDossier(
        QStringLiteral("UPDATE BALANCE SET BAL_DEB_N = 5, BAL_DEB_NP1 = 7 WHERE CPT_CODE = \"C000001\""));
    executerDossier(
        QStringLiteral("UPDATE BALANCE SET BAL_CRE_N = 100, BAL_CRE_NP1 = 3 WHERE CPT_CODE = \"70700000\""));
    // A balance-sheet account carries on: 240 + 12 = 252 from the entries, 5 + 7 = 12 from
    // BALANCE. An income account starts again, with 12 or 3 and nothing of the exercise before.
    // Without the simulated opening C000001 has the 12 of 2026 alone. That is the same figure as
    // through BALANCE, so it is the row of 70700000 that separates these cases.
    const struct {
        const char* cas;
        bool simuler, forcer, ecritureSimu;
        QStringList attendu; // rows of C000001 and 70700000
    } cas[] = {
        {"simulé depuis les écritures",
         true,
         true,
         false,
         {QStringLiteral("70700000=0.00/12.00"), QStringLiteral("C000001=252.00/0.00")}},
        {"simulé depuis BALANCE",
         true,
         false,
         false,
         {QStringLiteral("70700000=0.00/3.00"), QStringLiteral("C000001=12.00/0.00")}},
        {"simulation désactivée",
         false,
         true,
         false,
         {QStringLiteral("70700000=0.00/12.00"), QStringLiteral("C000001=12.00/0.00")}},
        {"écritures de simulation",
         true,
         true,
         true,
         {QStringLiteral("70700000=0.00/12.00"), QStringLiteral("C000001=12.00/0.00")}},
    };
    for (const auto& c : cas) {
        // The simulation entry stays in the base once written, so its case must remain the last.
        // The check after the loop also needs it: its 50 on C000001 falls on 31 December 2025 and
        // would turn 240 into 290 if it were counted.
        if (c.ecritureSimu) {
            executerDossier(QStringLiteral(
                "INSERT INTO ECRITURE (ECR_CODE, ECR_ANNEE, ECR_MOIS, JNL_CODE, ECR_REF) VALUES (9100, "
                "2025, 12, \"OD\", \"SIMU_1\")"));
            executerDossier(QStringLiteral(
                "INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, CPT_CODE, LE_DEB_PIV, "
                "LE_CRE_PIV) VALUES (9100, 1, 31, \"C000001\", 50, 0)"));
        }
        auto m = moteur({{jourCompta(2026, 1, 1), jourCompta(2026, 12, 31)}});
        m->SimulANouveauNp1 = c.simuler;
        m->ForcerCalculBalance = c.forcer;
        m->Executer();
        // Two accounts are enough to compare, since the simulated opening adds other rows such as
        // the result.
        QStringList l;
        for (const QString& s : lignes(m->TableMemBalArc()))
            if (s.startsWith(QStringLiteral("C000001")) || s.startsWith(QStringLiteral("70700000")))
                l << s;
        EXPECT_EQ(l, c.attendu) << c.cas;
    }
    // The current exercise leaves simulation entries out.
    auto m = moteur({exercice()});
    m->Executer();
    EXPECT_EQ(lignes(m->TableMemBalArc()), kExercice2025);
}

// The grouping and journal filters.
TEST_F(Balances, FiltresDeRegroupementEtDeJournaux) {
    // The journal is of nature 5, the one ExclureJnxODS leaves out.
    executerDossier(QStringLiteral(
        "INSERT INTO JOURNAL (JNL_CODE, JNL_LIB, JNL_NATURE, ARBOGED_ID) VALUES (\"ODS\", \"Situation\", "
        "5, 0)"));
    // Entry 9003 moves to the situation journal. Without it 21540000 disappears and 70700000 falls
    // from 202 to 200, so both rows of the plain balance are missing in the second case.
    executerDossier(QStringLiteral("UPDATE ECRITURE SET JNL_CODE = \"ODS\" WHERE ECR_CODE = 9003"));
    const struct {
        const char* cas;
        QString regroupement;
        bool exclureODS;
        QStringList absents;
    } cas[] = {
        {"sans code de regroupement", QStringLiteral("   "), false, {QStringLiteral("60700000=100.00/0.00")}},
        {"sans journaux de situation",
         QString(),
         true,
         {QStringLiteral("21540000=3.00/1.00"), QStringLiteral("70700000=0.00/202.00")}},
    };
    for (const auto& c : cas) {
        auto m = moteur({exercice()});
        m->Regroupement = c.regroupement;
        m->ExclureJnxODS = c.exclureODS;
        m->Executer();
        // What is listed is the rows of the plain balance that are no longer found as they were,
        // either gone or with another amount.
        QStringList absents;
        for (const QString& s : kExercice2025)
            if (!lignes(m->TableMemBalArc()).contains(s))
                absents << s;
        EXPECT_EQ(absents, c.absents) << c.cas;
    }
}

} // namespace

namespace {

// With the engine registered, a dossier marked for it rebuilds its balance when it opens.
class BalancesRecalculees : public Balances {
protected:
    void SetUp() override {
        // The engine must be registered before the dossier opens, because the rebuild takes place
        // during the opening.
        EnregistrerComptabilite();
        Balances::SetUp();
    }
    void TearDown() override {
        // The registration is withdrawn after the dossier is closed, so the engine is there for as
        // long as the dossier is.
        Balances::TearDown();
        DefinirCreationTableBalArc(nullptr);
    }
    void completerDossier(TJetStore& base) override {
        Balances::completerDossier(base);
        base.executer(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_RECALCULER_BALANCE = \"O\""));
    }
};

TEST_F(BalancesRecalculees, OuvertureAvecRecalcul) {
    // Nothing in the test asks for the rebuild: the 100 of the March entry can be read in BALANCE
    // as soon as the dossier is open.
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT BAL_DEB_N FROM BALANCE WHERE CPT_CODE = \"60700000\""))
                  .toDouble(),
              100.0);
    // The mark has gone from O to N, so the next opening does not rebuild again.
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT PAR_RECALCULER_BALANCE FROM PARAMETRE_COMPTA")),
              QStringLiteral("N"));
    EXPECT_FALSE(journal().contains(QStringLiteral("n'a pas pu être recalculée"))) << journal().toStdString();
}

} // namespace

namespace {

// The text is cut at the semicolons into three levels, and a fourth is ignored. An empty level
// adds no condition. A star or a question mark turns the equality into LIKE, spaces are removed
// and a quote is doubled so that it stays within the SQL text. The prefix goes before the column
// names, H giving the columns of the history.
TEST(ConditionsAnalytiques, ParNiveau) {
    const struct {
        const char* niveau;
        const char* prefixe;
        const char* attendu;
    } cas[] = {
        {";B", "", " AND (ANA_N2 = 'B')"},
        {"A 1;;X*", "H", " AND (HANA_N1 = 'A1') AND (HANA_N3 LIKE 'X*')"},
        {"a;b;c;d", "", " AND (ANA_N1 = 'a') AND (ANA_N2 = 'b') AND (ANA_N3 = 'c')"},
        {"O'K?", "", " AND (ANA_N1 LIKE 'O''K?')"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(ConditionNiveauAnalytique(QString::fromLatin1(c.niveau), QString::fromLatin1(c.prefixe)),
                  QString::fromLatin1(c.attendu))
            << c.niveau;
}

// The analytic balance of the current lines, filtered by level.
TEST_F(Balances, BalanceAnalytique) {
    // LE_CODE is given by the base at insertion, so it has to be read back to attach the analytic
    // rows to the line.
    const QString ligne = valeurDossier(
        QStringLiteral("SELECT LE_CODE FROM LIGNE_ECRITURE WHERE ECR_CODE = 9001 AND CPT_CODE = "
                       "\"60700000\""));
    // The three sections share out the 100 of the line: 60 + 30 + 10.
    const char* sections[][5] = {
        {"A1", "B", "X", "60", "0"}, {"A2", "B", "Y", "30", "0"}, {"A1", "C", "X", "10", "0"}};
    for (const auto& s : sections)
        executerDossier(
            QStringLiteral(
                "INSERT INTO ANALYTIQUE (LE_CODE, ANA_N1, ANA_N2, ANA_N3, ANA_DEB_PIV, ANA_CRE_PIV) "
                "VALUES (%1, \"%2\", \"%3\", \"%4\", %5, %6)")
                .arg(ligne, QString::fromLatin1(s[0]), QString::fromLatin1(s[1]), QString::fromLatin1(s[2]),
                     QString::fromLatin1(s[3]), QString::fromLatin1(s[4])));
    // The filters combine by level: B in second place gives 60 + 30 = 90, A1 gives 60 + 10 = 70.
    // A* takes both A1 and A2, but X in third place leaves out the 30 of Y, hence 70 again. A1
    // with Z matches no row and gives an empty list.
    const struct {
        const char* niveau;
        QStringList attendu;
    } cas[] = {
        {";B", {QStringLiteral("60700000=90.00/0.00")}},
        {"A1", {QStringLiteral("60700000=70.00/0.00")}},
        {"A*;;X", {QStringLiteral("60700000=70.00/0.00")}},
        {"A1;Z", {}},
    };
    for (const auto& c : cas) {
        auto m = moteur({exercice()});
        m->SetNiveauAnalytique(QString::fromLatin1(c.niveau));
        EXPECT_TRUE(m->Analytique());
        // The ranges are opened after the level is set, since that call narrows them and 60700000
        // would otherwise be left out.
        FourchettesTousComptes(m->Fourchettes);
        m->Executer();
        EXPECT_EQ(lignes(m->TableMemBalArc()), c.attendu) << c.niveau;
    }
    // Without analytic classes set for the dossier, the ranges keep class 7 only.
    auto m = moteur({exercice()});
    m->SetNiveauAnalytique(QStringLiteral("A1"));
    EXPECT_EQ(m->Fourchettes[0].Deb, QString());
    // Codes are compared as text, so a code such as 70700000 lies between these two ends whatever
    // the account length.
    EXPECT_EQ(m->Fourchettes[2].Deb, QStringLiteral("7"));
    EXPECT_EQ(m->Fourchettes[2].Fin, QStringLiteral("799999999999"));
}

} // namespace

namespace {

// The budget of the months covered, income on the credit side.
TEST_F(Balances, BalanceBudgetaire) {
    // A budget row has an amount but no side; the account settles it, debit for 60700000 and
    // credit for 70700000.
    for (const char* valeurs : {"\"60700000\", 2025, 1, 10", "\"60700000\", 2025, 2, 15",
                                "\"70700000\", 2025, 2, 40", "\"70700000\", 2025, 3, 1000"})
        executerDossier(QStringLiteral("INSERT INTO BUDGET (BU_CPT, BU_ANNEE, BU_MOIS, BU_MT) VALUES (%1)")
                            .arg(QString::fromLatin1(valeurs)));
    // January and February give 10 + 15 = 25 for 60700000 and 40 for 70700000. The 1000 of March
    // lies outside and would be plain to see if it were taken.
    auto m = moteur({{jourCompta(2025, 1, 1), jourCompta(2025, 2, 28)}});
    m->Budgetaire = true;
    m->Executer();
    EXPECT_EQ(lignes(m->TableMemBalArc()),
              QStringList({QStringLiteral("60700000=25.00/0.00"), QStringLiteral("70700000=0.00/40.00")}));
}

} // namespace
