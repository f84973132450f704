// What an entry costs the review of a generated Jet dossier (exercise 2025, reviewed up to its end),
// its balance kept by the entry engine:
// - BM_VisasEcriture: the review visas of a 200-line entry of May taken away (the entry engine's
//   MajVisasRevCompte, per entry): twenty lines on each of ten accounts, five of them reviewed (a
//   visa and a reviewer), given back their visas before each measure;
// - BM_Derevision: the de-reviewed account a line of May on a reviewed account records (the data
//   module's GererDerevision, per call), COMPTE_DEREVISE holding 5,000 rows: Ajout, a new account
//   each time (its row added); MiseAJour, the same account (its row there already).
// Instructions: run under valgrind's callgrind with collection off at start (bench/accounting/
// revision.sh does): only the measured calls are counted. OMBRISEL_BENCH_ITERATIONS fixes the
// number of calls (a tenth of it for the entries, at least 2; 50 and 5 when not set).
#include "accounting/entries/U_GenEcr.h"
#include "bench/accounting/DossierBench.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "platform/DateJour.h"
#include "platform/jet/JetStore.h"

#include <QtCore/QDate>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int NbComptesEcriture = 10;
constexpr int LignesParCompte = 20;
constexpr int NbDerevisesStockes = 5000;
constexpr int NbComptesDerevision = 1000; // the most calls of BM_Derevision/Ajout

QString compteEcriture(int i) {
    return QStringLiteral("6251%1").arg(i, 4, 10, QLatin1Char('0'));
}
QString compteDerevision(int i) {
    return QStringLiteral("6252%1").arg(i, 4, 10, QLatin1Char('0'));
}

// The calls OMBRISEL_BENCH_ITERATIONS asks, divided by `part` (at least 2), else `defaut`.
int iterations(int part, int defaut) {
    const int n = qEnvironmentVariableIntValue("OMBRISEL_BENCH_ITERATIONS");
    return n > 0 ? std::max(2, n / part) : defaut;
}

// The generated firm, its dossier given the accounts of the cases before it is opened.
struct Dossier : CabinetBench {
    Dossier() : CabinetBench(QStringLiteral("revision.rpt")) {
        {
            TJetStore s(base);
            TJetTransaction t(s);
            s.executer(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_REV_DATE = ?"),
                       {DateEnJour(QDate(2025, 12, 31))});
            const auto compte = [&](const QString& code, bool revise) {
                s.executer(QStringLiteral("INSERT INTO COMPTE (CPT_CODE, CPT_LIB, CPT_COL, CPT_ACT, CPT_QTE) "
                                          "VALUES (?, ?, FALSE, 'O', 'N')"),
                           {code, QStringLiteral("Compte ") + code});
                s.executer(
                    QStringLiteral("INSERT INTO BALANCE (CPT_CODE, CPT_CATEG, CYC_CODE, BAL_DEB_N, "
                                   "BAL_CRE_N, BAL_DEB_NP1, BAL_CRE_NP1, BAL_DEB_N_REV, BAL_CRE_N_REV, "
                                   "BAL_DEB_NP1_REV, BAL_CRE_NP1_REV, BAL_REV, COL_CODE_REV, "
                                   "COL_CODE_SUP, BAL_REV_NP1, COL_CODE_REV_NP1, COL_CODE_SUP_NP1) "
                                   "VALUES (?, 'G', '', 0, 0, 0, 0, 0, 0, 0, 0, ?, ?, '', 'N', '', '')"),
                    {code, revise ? QStringLiteral("O") : QStringLiteral("N"),
                     revise ? QStringLiteral("ADMI") : QString()});
            };
            for (int i = 0; i < NbComptesEcriture; ++i)
                compte(compteEcriture(i), i % 2 == 0);
            for (int i = 0; i < NbComptesDerevision; ++i)
                compte(compteDerevision(i), true);
            for (int i = 0; i < NbDerevisesStockes; ++i)
                s.executer(
                    QStringLiteral("INSERT INTO COMPTE_DEREVISE (CPT_CODE, CD_N, CD_NP1) VALUES (?, ?, ?)"),
                    {QStringLiteral("4%1").arg(i, 7, 10, QLatin1Char('0')), i % 2 == 0, i % 3 == 0});
            t.valider();
        }
        OuvrirDossierBench();
    }
};

std::unique_ptr<Dossier>& DossierOuvertParLeBanc() {
    static std::unique_ptr<Dossier> d;
    return d;
}

void LeDossier() {
    if (!DossierOuvertParLeBanc())
        DossierOuvertParLeBanc() = std::make_unique<Dossier>();
}

void BM_VisasEcriture(benchmark::State& etat) {
    LeDossier();
    TGenererEcriture moteur;
    TErreurEcriture r = moteur._InitEcriture(2025, 5, u'E', QStringLiteral("OD"));
    for (int i = 0; r == eeOk && i < NbComptesEcriture * LignesParCompte; ++i) {
        const Monnaie montant = Monnaie::depuisDouble(10 + i + 0.25 * (i % 4), Arrondi::AuPlusProchePair);
        const bool debit = i % 2 == 0;
        r = moteur._AjouterLigne(quint8(1 + i % 28), QStringLiteral("R%1").arg(i), QString(),
                                 QStringLiteral("Ligne %1").arg(i), debit ? montant : Monnaie(),
                                 debit ? Monnaie() : montant, compteEcriture(i % NbComptesEcriture));
    }
    if (r != eeOk)
        echec(QStringLiteral("Ligne refusée : %1").arg(int(r)));
    QStringList revises;
    for (int i = 0; i < NbComptesEcriture; i += 2)
        revises << QStringLiteral("\"%1\"").arg(compteEcriture(i));
    const QString viser =
        QStringLiteral("UPDATE BALANCE SET BAL_REV = \"O\", COL_CODE_REV = \"ADMI\" WHERE CPT_CODE IN (%1)")
            .arg(revises.join(QStringLiteral(", ")));
    const QString vises =
        QStringLiteral("SELECT CPT_CODE FROM BALANCE WHERE BAL_REV = \"O\" AND CPT_CODE IN (%1)")
            .arg(revises.join(QStringLiteral(", ")));
    for (auto _ : etat) {
        etat.PauseTiming();
        ExecuterSQL(kDCompta, viser, true);
        RafraichirTables({DataModuleBDDCompta().TableBALANCEBrute()});
        etat.ResumeTiming();
        {
            MesureInstructions m;
            moteur.MajVisasRevCompte();
        }
        etat.PauseTiming();
        if (NbEnregRequete(kDCompta, vises) != 0)
            echec(QStringLiteral("Visas restés sur les comptes revus."));
        etat.ResumeTiming();
    }
    etat.SetItemsProcessed(etat.iterations() * NbComptesEcriture * LignesParCompte);
}
BENCHMARK(BM_VisasEcriture)->Unit(benchmark::kMillisecond)->Iterations(iterations(10, 5));

void BM_Derevision(benchmark::State& etat, bool ajout) {
    LeDossier();
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    const double mai = DateEnJour(QDate(2025, 5, 15));
    const Monnaie montant = Monnaie::depuisDouble(12.5, Arrondi::AuPlusProchePair);
    static int suivant = 0;
    if (!ajout)
        m.GererDerevision(compteDerevision(suivant++), montant, Monnaie(), mai, false);
    const QString meme = compteDerevision(suivant - 1);
    for (auto _ : etat) {
        if (suivant >= NbComptesDerevision)
            echec(QStringLiteral("Plus de %1 comptes demandés.").arg(NbComptesDerevision));
        const QString compte = ajout ? compteDerevision(suivant++) : meme;
        MesureInstructions mesure;
        m.GererDerevision(compte, montant, Monnaie(), mai, false);
    }
    if (NbEnregRequete(kDCompta, QStringLiteral("SELECT CPT_CODE FROM COMPTE_DEREVISE WHERE CD_N = TRUE AND "
                                                "CPT_CODE LIKE \"6252*\"")) != suivant)
        echec(QStringLiteral("Comptes dérévisés manquants."));
}
BENCHMARK_CAPTURE(BM_Derevision, Ajout, true)->Unit(benchmark::kMicrosecond)->Iterations(iterations(1, 50));
BENCHMARK_CAPTURE(BM_Derevision, MiseAJour, false)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(iterations(1, 50));

} // namespace

int main(int argc, char** argv) {
    return ExecuterBancsDossier(argc, argv, DossierOuvertParLeBanc());
}
