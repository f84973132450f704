// What an entry's save and a balance rebuild cost on a published dossier whose web copy holds K
// lines the client typed on the web that the firm has not integrated yet (their entries'
// ECR_CODE_MDB 0), on the private MariaDB server:
// - BM_Enregistrement/K/MemeCompte: a 20-line entry (10 debits on 51210000, 10 credits on
//   10130000) saved by the entry engine on the generated dossier (its chart grown by 2,000
//   accounts, 100,000 entry lines spread over them, Jet files),
//   its web copy levelled by each line's road and by the save; the K lines on 40100000 (another
//   account, MemeCompte 0) or on 51210000 (MemeCompte 1). Time a save; counters: the rows the web
//   server read during a save (its session's Handler_read_* counters: index entries and rows
//   alike), the statements it ran, and the rows read by the statements that level the web balance
//   row of 51210000 alone (lignes_balance: the row set to the dossier's totals, then the waiting
//   lines added), beside that account's web lines (lignes_compte).
// - BM_Reconstruction: the dossier's balance rebuilt (CreerBalance), both copies: the local rows
//   from the 100,000 lines, then every account's web row levelled; K = 10,000 lines spread over
//   100 accounts. Time a rebuild; the same counters.
// Needs the server's variables OMBRISEL_MYSQL_* (source the env file of scripts/mariadb start).
// OMBRISEL_BENCH_LIGNES changes the number of the dossier's lines (default 100,000).
#include "accounting/U_EnregistrementCompta.h"
#include "accounting/copieweb/U_MarquesWeb.h"
#include "accounting/entries/U_GenEcr.h"
#include "bench/accounting/DossierBench.h"
#include "data/U_AccesMoteur.h"
#include "data/U_ZuvDAL.h"
#include "environment/donnees/U_TachesMiroir.h"
#include "environment/miseajour/U_MAJBase.h"
#include "generateur/BasesServeur.h"
#include "platform/jet/JetStore.h"

#include <QtCore/QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int LignesParEcriture = 20;
constexpr int LignesParEcritureDossier = 10;
constexpr int PremiereEcritureWeb = 10000000;
constexpr int NbComptesAjoutes = 2000;
const QString kBanque = QStringLiteral("51210000");
const QString kAutreCompte = QStringLiteral("40100000");

QString variable(const char* nom) {
    return QString::fromLocal8Bit(qgetenv(nom));
}

int nbLignesDossier() {
    const int n = qEnvironmentVariableIntValue("OMBRISEL_BENCH_LIGNES");
    return n >= LignesParEcritureDossier ? n : 100000;
}

QString schemaWeb() {
    return QStringLiteral("d_bench_%1").arg(QCoreApplication::applicationPid());
}

TZuvDAL& moteurWeb() {
    return *DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA.Moteur();
}

// Statements straight on the web copy's connection (the data module's).
void web(const QString& sql) {
    AccesMoteur::ExecuterServeur(moteurWeb(), sql);
}
qint64 entierWeb(const QString& sql) {
    return AccesMoteur::LignesServeur(moteurWeb(), sql).value(0).value(0).toLongLong();
}

// The web session's counters: rows read (every Handler_read_*) and statements run.
struct Compteurs {
    qint64 lignes = 0, requetes = 0;
    static Compteurs lire() {
        Compteurs c;
        for (const QStringList& l :
             AccesMoteur::LignesServeur(moteurWeb(), QStringLiteral("SHOW SESSION STATUS WHERE Variable_name "
                                                                    "LIKE 'Handler_read%' OR Variable_name = "
                                                                    "'Questions'"))) {
            if (l.value(0).compare(QStringLiteral("Questions"), Qt::CaseInsensitive) == 0)
                c.requetes = l.value(1).toLongLong();
            else
                c.lignes += l.value(1).toLongLong();
        }
        return c;
    }
};
// What reading the counters costs itself, measured once.
Compteurs surcout() {
    static const Compteurs s = [] {
        const Compteurs a = Compteurs::lire(), b = Compteurs::lire();
        return Compteurs{b.lignes - a.lignes, b.requetes - a.requetes};
    }();
    return s;
}
// The counters' change since Avant, the readings' own cost taken out.
Compteurs depuis(const Compteurs& Avant) {
    const Compteurs apres = Compteurs::lire();
    return {apres.lignes - Avant.lignes - surcout().lignes,
            apres.requetes - Avant.requetes - surcout().requetes};
}

// The generated firm, its dossier grown to the dossier's lines, published on the server and opened
// with its web copy, the web copy's writer installed.
struct DossierPublie {
    CabinetBench cabinet{QStringLiteral("bench_balance_web.log")};
    DossierPublie() {
        EnregistrerComptabilite();
        {
            TJetStore s(cabinet.base);
            TJetTransaction t(s);
            s.executer(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_MODE_PUBLICATION_TESSALD = 0"));
            // The chart of a firm's dossier: 2,000 general accounts beside the generated ones.
            for (int i = 1; i <= NbComptesAjoutes; ++i)
                s.executer(
                    QStringLiteral("INSERT INTO COMPTE (CPT_CODE, CPT_LIB, CPT_ACT, CPT_QTE, CPT_CATEG, "
                                   "CPT_LETTRABLE, CPT_NIV_REL, CPT_ANA, CPT_TYPE_TVA) VALUES (?, ?, 'O', "
                                   "'N', 'G', 'N', 0, 'N', 'D')"),
                    {QStringLiteral("6%1").arg(i, 7, 10, QChar(u'0')), QStringLiteral("Compte %1").arg(i)});
            QStringList comptes;
            for (TJetCurseur c = s.curseur(QStringLiteral("SELECT CPT_CODE FROM COMPTE ORDER BY CPT_CODE"));
                 c.suivant();)
                comptes << c.texte(0);
            const qint64 existantes = s.requete(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE"))
                                          .lignes.value(0)
                                          .value(0)
                                          .toLongLong();
            qint64 ecr = s.requete(QStringLiteral("SELECT MAX(ECR_CODE) FROM ECRITURE"))
                             .lignes.value(0)
                             .value(0)
                             .toLongLong();
            const QString sqlEcriture = QStringLiteral(
                "INSERT INTO ECRITURE (ECR_CODE, ECR_ANNEE, ECR_MOIS, ECR_MON, ECR_EXT, ECR_EXT_AFF, "
                "ECR_REF, "
                "JNL_CODE, ECR_GED, ECR_STATUT, ECR_EIC, ECR_NUM_FEC) VALUES (?, 2025, ?, 'E', FALSE, FALSE, "
                "'', 'OD', '', 0, 0, 0)");
            const QString sqlLigne = QStringLiteral(
                "INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, LE_PIECE, LE_LIB, LE_LET, "
                "LE_DEB_ORG, "
                "LE_CRE_ORG, LE_DEB_PIV, LE_CRE_PIV, CPT_CODE, LE_CONV) VALUES (?, ?, ?, 'B', 'Banc', '', ?, "
                "?, ?, ?, ?, FALSE)");
            for (qint64 n = existantes, i = 0; n < nbLignesDossier(); ++i) {
                s.executer(sqlEcriture, {++ecr, int(1 + i % 12)});
                for (int l = 0; l < LignesParEcritureDossier; ++l, ++n) {
                    const double montant = 10 + (i * 7 + l) % 900;
                    const bool debit = l % 2 == 0;
                    const QString compte = comptes[int((i * LignesParEcritureDossier + l) % comptes.size())];
                    s.executer(sqlLigne,
                               {ecr, l, int(1 + i % 28), debit ? montant : 0.0, debit ? 0.0 : montant,
                                debit ? montant : 0.0, debit ? 0.0 : montant, compte});
                }
            }
            t.valider();
        }
        const generateur::TConnexionMariaDB serveur{
            variable("OMBRISEL_MYSQL_SOCKET"), variable("OMBRISEL_MYSQL_HOST"),
            variable("OMBRISEL_MYSQL_USER"), variable("OMBRISEL_MYSQL_PASSWORD"),
            variable("OMBRISEL_MYSQL_PORT").toInt()};
        generateur::PublierCopieWeb(serveur, cabinet.base, QString(), schemaWeb());
        cabinet.OuvrirDossierBench();
        TZuvDataBase& w = DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA;
        w.SetDatabaseName(schemaWeb());
        w.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), serveur.hote + u':' + QString::number(serveur.port),
                      serveur.motDePasse, schemaWeb() + QStringLiteral(".MDB"), QString(),
                      serveur.utilisateur);
        AccesMoteur::SetGestionCaractereEchappement(*w.Moteur(), false);
        w.SetRepertoireStructure(RepertoireBase());
        w.SetNomFichierStruct(QStringLiteral("DB_D_QUOREL.STRUCT"));
        w.Open();
        if (!RepliquerSurBaseWeb(false))
            echec(QStringLiteral("La copie web du dossier n'est pas suivie."));
        web(QStringLiteral("ANALYZE TABLE LIGNE_ECRITURE, ECRITURE"));
    }
    // The web copy's schema dropped (before the dossier closes).
    void supprimerCopieWeb() {
        AttendreTachesMiroir();
        web(QStringLiteral("DROP DATABASE IF EXISTS ") + schemaWeb());
    }

    // The client's K waiting lines on the web copy: entries of 10 lines of 1.00 on Compte (a
    // debit, then a credit on the same account), none before.
    void lignesEnAttente(qint64 K, const QStringList& Comptes) {
        web(QStringLiteral("DELETE FROM LIGNE_ECRITURE WHERE ECR_CODE >= %1").arg(PremiereEcritureWeb));
        web(QStringLiteral("DELETE FROM ECRITURE WHERE ECR_CODE >= %1").arg(PremiereEcritureWeb));
        if (K > 0) {
            web(QStringLiteral(
                    "INSERT INTO ECRITURE (ECR_CODE, ECR_ANNEE, ECR_MOIS, ECR_MON, ECR_EXT, ECR_REF, "
                    "JNL_CODE, ECR_GED, ECR_CODE_MDB) SELECT %1 + seq, 2025, 5, 'E', 0, '', 'OD', '', "
                    "0 FROM seq_0_to_%2")
                    .arg(PremiereEcritureWeb)
                    .arg((K - 1) / 10));
            QStringList cas;
            for (int i = 0; i < Comptes.size(); ++i)
                cas << QStringLiteral("WHEN %1 THEN '%2'").arg(i).arg(Comptes[i]);
            web(QStringLiteral(
                    "INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, LE_PIECE, CPT_CODE, LE_LIB, "
                    "LE_LET, "
                    "LE_DEB_PIV, LE_CRE_PIV, LE_DEB_ORG, LE_CRE_ORG, LE_CODE_MDB) SELECT %1 + seq DIV 10, "
                    "seq MOD "
                    "10, 12, 'W', CASE (seq DIV 10) MOD %3 %4 END, 'Web', '', IF(seq MOD 2 = 0, 1, 0), "
                    "IF(seq "
                    "MOD 2 = 0, 0, 1), IF(seq MOD 2 = 0, 1, 0), IF(seq MOD 2 = 0, 0, 1), 0 FROM seq_0_to_%2")
                    .arg(PremiereEcritureWeb)
                    .arg(K - 1)
                    .arg(Comptes.size())
                    .arg(cas.join(u' ')));
        }
        web(QStringLiteral("ANALYZE TABLE LIGNE_ECRITURE, ECRITURE"));
    }
};

std::unique_ptr<DossierPublie>& dossier() {
    static std::unique_ptr<DossierPublie> d;
    return d;
}

bool serveurAbsent(benchmark::State& etat) {
    if (variable("OMBRISEL_MYSQL_PORT").isEmpty()) {
        etat.SkipWithError("no server (source the env file of scripts/mariadb start)");
        return true;
    }
    if (!dossier())
        dossier() = std::make_unique<DossierPublie>();
    return false;
}

void BM_Enregistrement(benchmark::State& etat) {
    if (serveurAbsent(etat))
        return;
    const qint64 K = etat.range(0);
    const bool memeCompte = etat.range(1) != 0;
    dossier()->lignesEnAttente(K, {memeCompte ? kBanque : kAutreCompte});
    TGenererEcriture moteur;
    QStringList erreurs;
    moteur.SetMethodeErreurEcriture([&](TErreurEcriture& e) { erreurs << QString::number(int(e)); });
    Compteurs total;
    int n = 0;
    for (auto _ : etat) {
        ++n;
        const Compteurs avant = Compteurs::lire();
        const TErreurEcriture r = EnregistrerEcritureBench(moteur, n, LignesParEcriture);
        if (r != eeOk)
            echec(QStringLiteral("Écriture refusée : %1 %2").arg(int(r)).arg(erreurs.join(u' ')));
        const Compteurs d = depuis(avant);
        total.lignes += d.lignes;
        total.requetes += d.requetes;
    }
    if (BaseWebEnRetard())
        echec(QStringLiteral("La copie web est restée en retard."));
    // The levelling of the bank account's web balance row alone.
    const Compteurs avant = Compteurs::lire();
    {
        TNiveauBalancesWeb niveau;
        QStringList requetes = DataModuleBDDCompta().RequetesBalanceMySQL(kBanque);
        requetes << niveau.Requetes();
        for (const QString& sql : std::as_const(requetes))
            web(sql);
    }
    const Compteurs balance = depuis(avant);
    etat.counters["lignes_lues"] = double(total.lignes) / n;
    etat.counters["requetes"] = double(total.requetes) / n;
    etat.counters["lignes_balance"] = double(balance.lignes);
    etat.counters["lignes_compte"] = double(
        entierWeb(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE CPT_CODE = '%1'").arg(kBanque)));
}
BENCHMARK(BM_Enregistrement)
    ->ArgNames({"K", "MemeCompte"})
    ->ArgsProduct({{0, 10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_Reconstruction(benchmark::State& etat) {
    if (serveurAbsent(etat))
        return;
    QStringList comptes;
    for (const QStringList& l : AccesMoteur::LignesServeur(
             moteurWeb(), QStringLiteral("SELECT CPT_CODE FROM BALANCE ORDER BY CPT_CODE LIMIT 100")))
        comptes << l.value(0);
    dossier()->lignesEnAttente(etat.range(0), comptes);
    Compteurs total;
    int n = 0;
    for (auto _ : etat) {
        ++n;
        const Compteurs avant = Compteurs::lire();
        DataModuleBDDCompta().CreerBalance();
        const Compteurs d = depuis(avant);
        total.lignes += d.lignes;
        total.requetes += d.requetes;
    }
    etat.counters["lignes_lues"] = double(total.lignes) / n;
    etat.counters["requetes"] = double(total.requetes) / n;
    etat.counters["comptes"] = double(entierWeb(QStringLiteral("SELECT COUNT(*) FROM BALANCE")));
}
BENCHMARK(BM_Reconstruction)->ArgNames({"K"})->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    return ExecuterBancs(argc, argv, [] {
        if (dossier()) {
            dossier()->supprimerCopieWeb();
            FermerDossierBench();
            dossier().reset();
        }
    });
}
