// Balance and cycle maintenance of the accounting data module on a dossier of Jet store files:
// line-by-line updates with their date routing and review visas, the de-reviewed accounts, the
// balance lock, the rebuild, the accounts' activity and the review cycles.
#include "data/U_AccesMoteur.h"
#include "data/U_BlocImmediat.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvTable.h"
#include "data/webservice/U_ZuvMoteurWebService.h"
#include "environment/donnees/U_CreationTableBalArc.h"
#include "environment/donnees/U_CrochetsCopieWeb.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "environment/miseajour/U_InitBDD.h"
#include "environment/miseajour/U_Semaphore.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "generateur/StructuresCabinet.h"
#include "platform/Plateforme.h"
#include "tests/environment/donnees/compta/FixtureCompta.h"
#include "tests/support/Serveur.h"

#include <QtCore/QScopeGuard>
#include <QtWidgets/QWidget>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

const Monnaie cent = Monnaie::depuisUnites(100);

class Balance : public BDDCompta {
protected:
    // Opens the commons (roots 40 -> A, 60 -> C, B for the other accounts) and the dossier
    // with that review date, after the rows given.
    TDataModuleBDDCompta& ouvrir(double revision, const QStringList& lignes = {}) {
        TJetStore c(RepCommun + QStringLiteral("/C_COMPTA.MDB"));
        c.executer(QStringLiteral("INSERT INTO RACINE_CYCLE (RC_RACINE, CYC_CODE) VALUES ('40', 'A')"));
        c.executer(QStringLiteral("INSERT INTO RACINE_CYCLE (RC_RACINE, CYC_CODE) VALUES ('60', 'C')"));
        c.fermer();
        QStringList sql = {
            QStringLiteral("INSERT INTO PARAMETRE_COMPTA (PAR_CODE, PAR_REV_DATE, PAR_INIT_ECR_SIMU) "
                           "VALUES (1, #%1#, FALSE)")
                .arg(JourEnDate(revision).toString(QStringLiteral("yyyy-MM-dd")))};
        for (const char* code : {"601", "120", "411CLI"})
            sql << compte(QString::fromLatin1(code));
        creerDossier(sql + lignes).fermer();
        TDataModuleBDDCompta& m = DataModuleBDDCompta();
        m.OuvrirCommun(false);
        EXPECT_TRUE(m.OuvrirDossier(QStringLiteral("D1"))) << journal().toStdString();
        return m;
    }
    TJetStore base() { return TJetStore(RepCompta + QStringLiteral("/CD1/D_COMPTA.MDB")); }
    // The firm's commons C_COMMUN.MDB with those collaborators and the dossier D1, opened.
    TJetStore communsAvecCollaborateurs(const QStringList& collaborateurs) {
        TJetStore c = creerCommuns(RepCommun + QStringLiteral("/C_COMMUN.MDB"));
        c.executer(
            QStringLiteral("INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, BQE_CODE, DOS_OBS, DOS_MDP, DOS_APPLI) "
                           "VALUES ('C', 'D1', 0, '', '', '')"));
        for (const QString& code : collaborateurs)
            c.executer(QStringLiteral("INSERT INTO COLLABORATEUR (COL_CODE) VALUES (?)"), {code});
        InitBDD(&DataModuleBDDCommun().DatabaseC_COMMUN, RepCommun + QStringLiteral("/C_COMMUN.MDB"), false);
        return c;
    }
    QString valeur(const QString& sql) {
        const TJetResultat r = base().requete(sql);
        return r.lignes.isEmpty() ? QStringLiteral("<aucune>") : r.lignes[0].value(0).toString();
    }
};

// A reviewed balance row: visas and supervisors of years N and N+1.
QString ligneRevisee(const char* compte) {
    return QStringLiteral(
               "INSERT INTO BALANCE (CPT_CODE, CPT_CATEG, BAL_DEB_N, BAL_REV, COL_CODE_REV, COL_CODE_SUP, "
               "BAL_REV_NP1, COL_CODE_REV_NP1, COL_CODE_SUP_NP1, BAL_DEB_N_REV, BAL_CRE_N_REV) VALUES ('%1', "
               "'G', 10, "
               "'O', 'REV', 'SUP', 'O', 'REV1', 'SUP1', 0, 0)")
        .arg(QString::fromLatin1(compte));
}

struct CasMaintenance {
    const char* nom;
    double revision;
    QStringList lignes;
    std::function<void(TDataModuleBDDCompta&)> action;
    std::vector<std::pair<const char*, const char*>> attendus; // query, first value
};

class MaintenanceBalance : public Balance, public testing::WithParamInterface<CasMaintenance> {};

TEST_P(MaintenanceBalance, RoutageDesDatesEtVisas) {
    const CasMaintenance& c = GetParam();
    TDataModuleBDDCompta& m = ouvrir(c.revision, c.lignes);
    c.action(m);
    for (const auto& [sql, attendu] : c.attendus)
        EXPECT_EQ(valeur(QString::fromLatin1(sql)), QString::fromUtf8(attendu)) << sql;
    // The balance lock is released.
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM SEMAPHORE")), QStringLiteral("0"));
}

const double fin = jour(2021, 12, 31);

INSTANTIATE_TEST_SUITE_P(
    Cas, MaintenanceBalance,
    testing::Values(
        // An entry after the exercise end goes to N+1 (and to the review N+1 columns).
        CasMaintenance{
            "apres_fin",
            fin,
            {},
            [](TDataModuleBDDCompta& m) {
                m.MAJBalance(QStringLiteral("401"), cent, Monnaie(), jour(2022, 1, 15), false, false, true,
                             true);
            },
            {{"SELECT BAL_DEB_NP1 FROM BALANCE WHERE CPT_CODE = '401'", "100"},
             {"SELECT IIF(BAL_DEB_N IS NULL, 'vide', BAL_DEB_N) FROM BALANCE WHERE CPT_CODE = '401'", "0"},
             {"SELECT BAL_DEB_NP1_REV FROM BALANCE WHERE CPT_CODE = '401'", "100"},
             {"SELECT CPT_CATEG & CYC_CODE FROM BALANCE WHERE CPT_CODE = '401'", "GA"},
             {"SELECT CPT_ACT FROM COMPTE WHERE CPT_CODE = '401'", "O"}}},
        // Interim review at 30/06: a line of 15/06 takes the N visa, its amounts go to both N columns.
        CasMaintenance{
            "situation_avant",
            jour(2021, 6, 30),
            {ligneRevisee("512")},
            [](TDataModuleBDDCompta& m) {
                m.MAJBalance(QStringLiteral("512"), cent, Monnaie(), jour(2021, 6, 15), false, false, false,
                             true);
            },
            {{"SELECT BAL_REV & '/' & COL_CODE_REV & '/' & COL_CODE_SUP FROM BALANCE WHERE CPT_CODE = '512'",
              "N//"},
             {"SELECT BAL_REV_NP1 FROM BALANCE WHERE CPT_CODE = '512'", "O"},
             {"SELECT BAL_DEB_N FROM BALANCE WHERE CPT_CODE = '512'", "110"},
             {"SELECT BAL_DEB_N_REV FROM BALANCE WHERE CPT_CODE = '512'", "100"}}},
        // ... a line of 15/07 keeps it and goes to the review N+1 column.
        CasMaintenance{"situation_apres",
                       jour(2021, 6, 30),
                       {ligneRevisee("512")},
                       [](TDataModuleBDDCompta& m) {
                           m.MAJBalance(QStringLiteral("512"), Monnaie(), cent, jour(2021, 7, 15), false,
                                        false, false, true);
                       },
                       {{"SELECT BAL_REV & '/' & COL_CODE_SUP FROM BALANCE WHERE CPT_CODE = '512'", "O/SUP"},
                        {"SELECT BAL_CRE_N FROM BALANCE WHERE CPT_CODE = '512'", "100"},
                        {"SELECT BAL_CRE_NP1_REV FROM BALANCE WHERE CPT_CODE = '512'", "100"}}},
        // Review after the exercise end, a line within the exercise on an expense account: the
        // result accounts lose their N+1 visas, the account keeps its own, the review columns stay,
        // and the simulation entries are to be initialised again.
        CasMaintenance{
            "revision_apres_fin_charge",
            jour(2022, 3, 31),
            {ligneRevisee("601"), ligneRevisee("120"),
             QStringLiteral("INSERT INTO ECRITURE (ECR_CODE, ECR_REF) VALUES (1, 'SIMU_1')")},
            [](TDataModuleBDDCompta& m) {
                m.MAJBalance(QStringLiteral("601"), cent, Monnaie(), jour(2021, 6, 15), false, false, false,
                             true);
            },
            {{"SELECT BAL_REV_NP1 & '/' & COL_CODE_SUP_NP1 FROM BALANCE WHERE CPT_CODE = '120'", "N/"},
             {"SELECT BAL_REV_NP1 & '/' & COL_CODE_SUP_NP1 FROM BALANCE WHERE CPT_CODE = '601'", "O/SUP1"},
             {"SELECT BAL_REV FROM BALANCE WHERE CPT_CODE = '601'", "N"},
             {"SELECT BAL_DEB_N FROM BALANCE WHERE CPT_CODE = '601'", "110"},
             {"SELECT BAL_DEB_N_REV FROM BALANCE WHERE CPT_CODE = '601'", "0"},
             {"SELECT PAR_INIT_ECR_SIMU FROM PARAMETRE_COMPTA", "true"}}},
        // Zero amounts only create the row, with its category and cycle.
        CasMaintenance{
            "montants_nuls",
            fin,
            {},
            [](TDataModuleBDDCompta& m) {
                m.MAJBalance(QStringLiteral("411CLI"), Monnaie(), Monnaie(), jour(2021, 3, 1), false, false,
                             false, true);
            },
            {{"SELECT CPT_CATEG & CYC_CODE FROM BALANCE WHERE CPT_CODE = '411CLI'", "GB"},
             {"SELECT CYC_CODE FROM BALANCE WHERE CPT_CODE = '601'", "<aucune>"},
             {"SELECT IIF(BAL_DEB_N IS NULL, 'vide', BAL_DEB_N) FROM BALANCE WHERE CPT_CODE = '411CLI'", "0"},
             {"SELECT CPT_ACT FROM COMPTE WHERE CPT_CODE = '411CLI'", "N"}}},
        // De-review: an interim review takes the N visa of a line before it...
        CasMaintenance{
            "derevision_situation",
            jour(2021, 6, 30),
            {ligneRevisee("512")},
            [](TDataModuleBDDCompta& m) {
                m.GererDerevision(QStringLiteral("512"), cent, Monnaie(), jour(2021, 6, 15), false);
                m.GererDerevision(QStringLiteral("401"), cent, Monnaie(), jour(2021, 6, 15), false);
            },
            {{"SELECT NZ(CD_N, 0) & '/' & NZ(CD_NP1, 0) FROM COMPTE_DEREVISE WHERE CPT_CODE = '512'", "-1/0"},
             {"SELECT COUNT(*) FROM COMPTE_DEREVISE", "1"}}},
        // ... a review after the end: a balance-sheet line after the end takes the N+1 visa only;
        // an expense line within the exercise takes its N visa and both visas of the "12" accounts.
        CasMaintenance{
            "derevision_apres_fin",
            jour(2022, 3, 31),
            {ligneRevisee("512"), ligneRevisee("601"), ligneRevisee("120")},
            [](TDataModuleBDDCompta& m) {
                m.GererDerevision(QStringLiteral("512"), cent, Monnaie(), jour(2022, 1, 15), false);
                m.GererDerevision(QStringLiteral("601"), cent, Monnaie(), jour(2021, 6, 15), false);
                m.GererDerevision(QStringLiteral("601"), Monnaie(), Monnaie(), jour(2021, 6, 15), false);
            },
            {{"SELECT NZ(CD_N, 0) & '/' & NZ(CD_NP1, 0) FROM COMPTE_DEREVISE WHERE CPT_CODE = '512'", "0/-1"},
             {"SELECT NZ(CD_N, 0) & '/' & NZ(CD_NP1, 0) FROM COMPTE_DEREVISE WHERE CPT_CODE = '601'", "-1/0"},
             {"SELECT NZ(CD_N, 0) & '/' & NZ(CD_NP1, 0) FROM COMPTE_DEREVISE WHERE CPT_CODE = '120'",
              "-1/-1"}}}),
    [](const testing::TestParamInfo<CasMaintenance>& i) { return std::string(i.param.nom); });

// The de-reviewed accounts a line records show in the module's table as the base holds them: a
// flag another workstation set on the row after the module read the table is kept beside the one
// the line sets, and a row the line adds is there, without the table being read again.
TEST_F(Balance, DerevisesDuModuleCommeLaBaseLesTient) {
    TDataModuleBDDCompta& m = ouvrir(jour(2022, 3, 31), {ligneRevisee("601"), ligneRevisee("120")});
    TZuvTable* cd = m.TableCOMPTE_DEREVISE();
    ASSERT_TRUE(cd->Active());
    ASSERT_EQ(cd->RecordCount(), 0); // read by the module before the other workstation writes
    base().executer(
        QStringLiteral("INSERT INTO COMPTE_DEREVISE (CPT_CODE, CD_N, CD_NP1) VALUES ('601', FALSE, TRUE)"));
    m.GererDerevision(QStringLiteral("601"), cent, Monnaie(), jour(2021, 6, 15), false);
    for (const auto& [compte, attendu] : {std::pair("601", "1/1"), std::pair("120", "1/1")}) {
        ASSERT_TRUE(cd->FindKey({QVariant(QString::fromLatin1(compte))}, false)) << compte;
        EXPECT_EQ(QStringLiteral("%1/%2")
                      .arg(int(cd->FieldByName(QStringLiteral("CD_N"))->AsBoolean()))
                      .arg(int(cd->FieldByName(QStringLiteral("CD_NP1"))->AsBoolean())),
                  QString::fromLatin1(attendu))
            << compte;
    }
}

// A row another workstation wrote after this one read the table: the insertion fails on the key,
// the row is read again and the amounts are added to its totals.
TEST_F(Balance, LigneCreeeAilleursEntreTempsEstReprise) {
    TDataModuleBDDCompta& m = ouvrir(fin);
    ASSERT_TRUE(m.TableBALANCEBrute()->Active());
    base().executer(QStringLiteral(
        "INSERT INTO BALANCE (CPT_CODE, CPT_CATEG, CYC_CODE, BAL_DEB_N) VALUES ('401', 'G', 'A', 50)"));
    m.MAJBalance(QStringLiteral("401"), cent, Monnaie(), jour(2021, 5, 1), false, false, false, false);
    EXPECT_EQ(valeur(QStringLiteral("SELECT BAL_DEB_N FROM BALANCE WHERE CPT_CODE = '401'")),
              QStringLiteral("150"));
    // An existing row changed elsewhere is read again before the amounts are added.
    base().executer(QStringLiteral("UPDATE BALANCE SET BAL_DEB_N = 1000 WHERE CPT_CODE = '401'"));
    m.MAJBalance(QStringLiteral("401"), cent, Monnaie(), jour(2021, 5, 1), false, false, false, false);
    EXPECT_EQ(valeur(QStringLiteral("SELECT BAL_DEB_N FROM BALANCE WHERE CPT_CODE = '401'")),
              QStringLiteral("1100"));
    // An unknown account cannot be activated.
    try {
        m.MAJBalance(QStringLiteral("999"), cent, Monnaie(), jour(2021, 5, 1), false, false, true, false);
        ADD_FAILURE();
    } catch (const EGestion& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Compte \"999\" non trouvé !"));
    }
}

// The balance lock held by another process: the update waits for it its bound, then is refused
// with the holder's name, and writes nothing. Once that process ended (without giving the lock
// back), the update goes at once, its row replacing the one the dead holder left.
TEST_F(Balance, VerrouTenuParUnAutreProcessus) {
    TDataModuleBDDCompta& m = ouvrir(fin);
    int versFils[2], versPere[2];
    ASSERT_EQ(pipe(versFils), 0);
    ASSERT_EQ(pipe(versPere), 0);
    // The child opens the base with its own connection (the store's connection is never shared
    // with a copy of the process), takes the lock, and keeps it until told.
    m.DatabaseD_COMPTA.Close();
    const pid_t fils = fork();
    ASSERT_GE(fils, 0);
    if (fils == 0) {
        char c = 0;
        int code = 1;
        try {
            m.DatabaseD_COMPTA.Open();
            if (TSemaphore::Create().ActiverSemaphore(QStringLiteral("MAJBALANCE"), QStringLiteral("AUTRE"),
                                                      1, 0))
                code = 0;
        } catch (...) {
        }
        (void)!write(versPere[1], &c, 1);
        (void)!read(versFils[0], &c, 1);
        _exit(code);
    }
    char c = 0;
    ASSERT_EQ(read(versPere[0], &c, 1), 1);
    ASSERT_TRUE(m.OuvrirDossier(QStringLiteral("D1"))) << journal().toStdString();
    try {
        m.MAJBalance(QStringLiteral("401"), cent, Monnaie(), jour(2021, 5, 1), false, false, false, false);
        ADD_FAILURE();
    } catch (const EGestion& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("La balance du dossier est en cours de mise à jour par \"AUTRE\" "
                                 "(verrou \"MAJBALANCE\"), veuillez réessayer plus tard."));
    }
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM BALANCE")), QStringLiteral("0"));
    (void)!write(versFils[1], &c, 1);
    int statut = 0;
    waitpid(fils, &statut, 0);
    EXPECT_EQ(WEXITSTATUS(statut), 0);
    EXPECT_EQ(valeur(QStringLiteral("SELECT SE_VAL FROM SEMAPHORE")), QStringLiteral("AUTRE"));
    EXPECT_EQ(TSemaphore::Create().ValeurSemaphore(QStringLiteral("MAJBALANCE")), QString());
    m.MAJBalance(QStringLiteral("401"), cent, Monnaie(), jour(2021, 5, 1), false, false, false, false);
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM BALANCE")), QStringLiteral("1"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM SEMAPHORE")), QStringLiteral("0"));
    for (int d : {versFils[0], versFils[1], versPere[0], versPere[1]})
        close(d);
}

// Balance engine double: the amounts of each period, per account.
struct MoteurBalanceTest : TCreationTableBalArc {
    std::vector<std::pair<QString, std::array<int, 4>>> debits;
    TPeriodes* periodesVues = nullptr;
    void Executer() override {
        if (periodesVues)
            *periodesVues = Periodes;
        for (const auto& [code, montants] : debits) {
            const int i = table_.Ajouter(code);
            for (int p = 0; p < 4; ++p)
                table_.Ecrire(i, p, cdcDebit, Monnaie::depuisUnites(montants[size_t(p)]));
        }
    }
};

struct EnregistrementMoteur {
    explicit EnregistrementMoteur(std::vector<std::pair<QString, std::array<int, 4>>> d,
                                  TPeriodes* vues = nullptr) {
        DefinirCreationTableBalArc([d, vues] {
            auto m = std::make_unique<MoteurBalanceTest>();
            m->debits = d;
            m->periodesVues = vues;
            return std::unique_ptr<TCreationTableBalArc>(std::move(m));
        });
    }
    ~EnregistrementMoteur() { DefinirCreationTableBalArc(nullptr); }
};

// The rebuild: amounts by period, visas restored except for de-reviewed accounts, archived
// accounts added, accounts of the balance activated, de-reviews forgotten, cycles assigned.
TEST_F(Balance, ReconstructionDeLaBalance) {
    TJetStore(RepCommun + QStringLiteral("/C_COMPTA.MDB"))
        .executer(QStringLiteral("INSERT INTO PARAMETRAGE (PAR_VER_CYCLE) VALUES (2)"));
    TPeriodes periodes{};
    EnregistrementMoteur moteur({{QStringLiteral("401"), {100, 5, 40, 60}},
                                 {QStringLiteral("601"), {7, 0, 0, 0}},
                                 {QStringLiteral("999"), {1, 1, 1, 1}}},
                                &periodes);
    TDataModuleBDDCompta& m = ouvrir(
        jour(2021, 6, 30),
        {ligneRevisee("401"), ligneRevisee("601"),
         QStringLiteral("INSERT INTO COMPTE_DEREVISE (CPT_CODE, CD_N, CD_NP1) VALUES ('601', TRUE, FALSE)"),
         QStringLiteral("INSERT INTO ARCHIVAGE (ARC_MOIS, ARC_ANNEE, CPT_CODE, ARC_DEB_CUM, ARC_CRE_CUM) "
                        "VALUES (12, 2020, '512', 1, 0)"),
         QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_VER_CYCLE = 1")});
    TInterceptionMessages messages;
    m.CreerBalance();
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
    EXPECT_EQ(JourEnDate(periodes[2].Deb), QDate(2021, 1, 1));
    EXPECT_EQ(JourEnDate(periodes[3].Fin), QDate(2023, 7, 1));
    const std::pair<const char*, const char*> attendus[] = {
        {"SELECT COUNT(*) FROM BALANCE", "3"},
        {"SELECT BAL_DEB_N & '/' & BAL_DEB_NP1 & '/' & BAL_DEB_N_REV & '/' & BAL_DEB_NP1_REV FROM BALANCE "
         "WHERE CPT_CODE = '401'",
         "100/5/40/60"},
        {"SELECT BAL_REV & COL_CODE_REV & COL_CODE_SUP & BAL_REV_NP1 & COL_CODE_REV_NP1 & COL_CODE_SUP_NP1 "
         "FROM BALANCE "
         "WHERE CPT_CODE = '401'",
         "OREVSUPOREV1SUP1"},
        {"SELECT BAL_REV & '/' & COL_CODE_SUP & '/' & BAL_REV_NP1 & COL_CODE_SUP_NP1 FROM BALANCE WHERE "
         "CPT_CODE = '601'",
         "N//OSUP1"},
        {"SELECT BAL_DEB_N & '/' & CPT_CATEG FROM BALANCE WHERE CPT_CODE = '512'", "0/G"},
        {"SELECT CYC_CODE FROM BALANCE WHERE CPT_CODE = '401'", "A"},
        {"SELECT CYC_CODE FROM BALANCE WHERE CPT_CODE = '601'", "C"},
        {"SELECT CYC_CODE FROM BALANCE WHERE CPT_CODE = '512'", "B"},
        {"SELECT COUNT(*) FROM COMPTE WHERE CPT_ACT = 'O'", "3"},
        {"SELECT COUNT(*) FROM COMPTE_DEREVISE", "0"},
        {"SELECT PAR_VER_CYCLE FROM PARAMETRE_COMPTA", "2"},
        {"SELECT COUNT(*) FROM SEMAPHORE", "0"},
    };
    for (const auto& [sql, attendu] : attendus)
        EXPECT_EQ(valeur(QString::fromLatin1(sql)), QString::fromLatin1(attendu)) << sql;
    EXPECT_EQ(m.TableBALANCEBrute()->RecordCount(), 3);
}

// A rebuild that fails while writing the new rows leaves the old balance and its visas.
TEST_F(Balance, ReconstructionEnEchecGardeLAncienneBalance) {
    EnregistrementMoteur moteur(
        {{QStringLiteral("401"), {100, 0, 0, 0}}, {QStringLiteral("512"), {1, 0, 0, 0}}});
    TDataModuleBDDCompta& m = ouvrir(fin, {ligneRevisee("401")});
    // 512 disappears from the base while the module still knows it: its balance row is refused.
    TJetStore b = base();
    b.creerRelation(TRelationJet{QStringLiteral("COMPTEBALANCE"),
                                 QStringLiteral("COMPTE"),
                                 {QStringLiteral("CPT_CODE")},
                                 QStringLiteral("BALANCE"),
                                 {QStringLiteral("CPT_CODE")},
                                 0});
    b.executer(QStringLiteral("DELETE * FROM COMPTE WHERE CPT_CODE = '512'"));
    b.fermer();
    TInterceptionMessages messages;
    EXPECT_THROW(m.CreerBalance(), EAbort);
    EXPECT_EQ(messages.Textes().size(), 1);
    EXPECT_EQ(valeur(QStringLiteral("SELECT BAL_DEB_N & BAL_REV & COL_CODE_SUP FROM BALANCE")),
              QStringLiteral("10OSUP"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM SEMAPHORE")), QStringLiteral("0"));
    EXPECT_EQ(m.TableBALANCEBrute()->RecordCount(), 1);
}

TEST_F(Balance, SansMoteurDeBalanceLaReconstructionEstRefusee) {
    TDataModuleBDDCompta& m = ouvrir(fin, {ligneRevisee("401")});
    TInterceptionMessages messages;
    EXPECT_THROW(m.CreerBalance(), EAbort);
    EXPECT_EQ(messages.Textes(),
              QStringList(QStringLiteral("Le calcul de la balance n'est pas disponible !")));
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM BALANCE")), QStringLiteral("1"));
}

TEST_F(Balance, ActivationDesComptesSelonLeurUtilisation) {
    TDataModuleBDDCompta& m = ouvrir(
        fin,
        {QStringLiteral("INSERT INTO ARCHIVAGE (ARC_MOIS, ARC_ANNEE, CPT_CODE, ARC_DEB_CUM, ARC_CRE_CUM) "
                        "VALUES (12, 2020, '401', 1, 0)"),
         QStringLiteral("INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, CPT_CODE) VALUES (1, 1, '512')"),
         QStringLiteral("INSERT INTO HISTO_LIGNE_ECRITURE (HLE_CODE, CPT_CODE) VALUES (1, '120')"),
         QStringLiteral("UPDATE COMPTE SET CPT_ACT = 'O' WHERE CPT_CODE = '601'")});
    TInterceptionMessages messages;
    m.RecadrerCompteActiveDesactive();
    EXPECT_EQ(valeur(QStringLiteral(
                  "SELECT COUNT(*) FROM COMPTE WHERE CPT_ACT = 'O' AND CPT_CODE IN ('401', '512', '120')")),
              QStringLiteral("3"));
    EXPECT_EQ(valeur(QStringLiteral(
                  "SELECT CPT_ACT & '/' & (SELECT CPT_ACT FROM COMPTE WHERE CPT_CODE = '40') FROM COMPTE "
                  "WHERE CPT_CODE = '601'")),
              QStringLiteral("N/N")); // collective accounts are left alone
}

TEST_F(Balance, CycleDeLaRacineLaPlusLongue) {
    TJetStore c(RepCommun + QStringLiteral("/C_COMPTA.MDB"));
    for (const char* r : {"INSERT INTO RACINE_CYCLE (RC_RACINE, CYC_CODE) VALUES ('401', 'D')",
                          "INSERT INTO RACINE_CYCLE (RC_RACINE, CYC_CODE) VALUES ('4011', 'E')",
                          "INSERT INTO RACINE_CYCLE (RC_RACINE, CYC_CODE) VALUES ('402', 'F')"})
        c.executer(QString::fromLatin1(r));
    c.fermer();
    TDataModuleBDDCompta& m = ouvrir(fin);
    const std::pair<const char*, const char*> cas[] = {
        {"40110000", "E"}, {"4019", "D"},  {"40", "A"}, {"41", "B"},
        {"5", "B"},        {"60100", "C"}, {"0", "B"},  {"99", "B"},
    };
    for (const auto& [compte, cycle] : cas)
        EXPECT_EQ(m.TrouverCycle(QString::fromLatin1(compte)), QString::fromLatin1(cycle)) << compte;
    // The roots table is given back to its master.
    EXPECT_EQ(m.TableRACINE_CYCLE()->IndexFieldNames(), QStringLiteral("CYC_CODE"));
}

// At opening: the firm's changed cycles classify the balance again; a balance without its review
// amounts, or the parameter asking for it, is rebuilt once a balance engine exists (the dossier
// opens without it).
TEST_F(Balance, OuvertureReclasseEtRecalculeLaBalance) {
    TJetStore(RepCommun + QStringLiteral("/C_COMPTA.MDB"))
        .executer(QStringLiteral("INSERT INTO PARAMETRAGE (PAR_VER_CYCLE) VALUES (2)"));
    TDataModuleBDDCompta& m = ouvrir(
        fin, {QStringLiteral("INSERT INTO BALANCE (CPT_CODE, BAL_DEB_N) VALUES ('401', 5)"),
              QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_VER_CYCLE = 1, PAR_RECALCULER_BALANCE = 'O'")});
    EXPECT_EQ(valeur(QStringLiteral("SELECT CYC_CODE FROM BALANCE WHERE CPT_CODE = '401'")),
              QStringLiteral("A"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT PAR_VER_CYCLE & PAR_RECALCULER_BALANCE FROM PARAMETRE_COMPTA")),
              QStringLiteral("2O"));
    EXPECT_TRUE(journal().contains(QStringLiteral("La balance du dossier n'a pas pu être recalculée")));
    m.FermerDossier();
    EnregistrementMoteur moteur(
        {{QStringLiteral("401"), {100, 0, 0, 0}}, {QStringLiteral("512"), {3, 0, 0, 0}}});
    TInterceptionMessages messages;
    ASSERT_TRUE(m.OuvrirDossier(QStringLiteral("D1"))) << journal().toStdString();
    EXPECT_EQ(
        valeur(QStringLiteral("SELECT SUM(BAL_DEB_N) & '/' & COUNT(*) FROM BALANCE WHERE BAL_CRE_N_REV = 0")),
        QStringLiteral("103/2"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT PAR_RECALCULER_BALANCE FROM PARAMETRE_COMPTA")),
              QStringLiteral("N"));
    EXPECT_TRUE(messages.Textes().isEmpty());
}

// A row of the collaborator's lock that a dead holder left on the dossier goes at the next
// opening; the locks this process holds on the dossier go with its closing. The presence row
// follows the opening and the closing.
TEST_F(Balance, VerrousLaissesParLeCollaborateurLibresALOuverture) {
    ContexteGestion().Collaborateur = QStringLiteral("MOI");
    TDataModuleBDDCompta& m =
        ouvrir(fin, {QStringLiteral("INSERT INTO SEMAPHORE (SE_CODE, SE_VAL) VALUES ('AILLEURS', 'MOI')")});
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM SEMAPHORE")), QStringLiteral("0"));
    ASSERT_TRUE(
        TSemaphore::Create().ActiverSemaphore(QStringLiteral("LETTRAGE"), QStringLiteral("MOI"), 1, 0));
    EXPECT_EQ(valeur(QStringLiteral("SELECT SE_CODE FROM SEMAPHORE")), QStringLiteral("LETTRAGE"));
    m.FermerDossier();
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM SEMAPHORE")), QStringLiteral("0"));
    ASSERT_TRUE(m.OuvrirDossier(QStringLiteral("D1"))) << journal().toStdString();
    // The workstation's presence row lives while the dossier is open.
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM UTILISATEUR")), QStringLiteral("1"));
    m.FermerDossier();
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM UTILISATEUR")), QStringLiteral("0"));
}

// The currency of a previous exercise: its own letter when it has a start, else the dossier's.
TEST_F(Balance, MonnaieDesExercicesAnterieurs) {
    ContexteGestion().EnregDossier.DOS_MON_EX0 = u'E';
    ouvrir(
        fin,
        {QStringLiteral(
            "UPDATE PARAMETRE_COMPTA SET PAR_DEB_EX1 = #2020-01-01#, PAR_MON_EX1 = 'F', PAR_MON_EX2 = 'F'")});
    EXPECT_EQ(MonnaieExerciceAnterieur(0), QChar(u'E'));
    EXPECT_EQ(MonnaieExerciceAnterieur(1), QChar(u'F'));
    EXPECT_EQ(MonnaieExerciceAnterieur(2), QChar(u'E')); // no start date
    EXPECT_EQ(DateRevisionDossier(), fin);
}

TEST(CyclesBalance, TrenteRacinesAuPlusParInstruction) {
    std::vector<std::pair<QString, QString>> racines;
    for (int i = 0; i < 31; ++i)
        racines.emplace_back(QString::number(100 + i), QStringLiteral("A"));
    racines.emplace_back(QStringLiteral("4\"*"), QStringLiteral("B"));
    const QStringList r = RequetesCyclesBalance(racines);
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].count(QStringLiteral(" LIKE ")), 30);
    EXPECT_EQ(
        r[1],
        QStringLiteral(
            "UPDATE BALANCE SET CYC_CODE = \"A\" WHERE (CYC_CODE IS NULL) AND ((CPT_CODE LIKE \"130*\"))"));
    EXPECT_EQ(r[2], QStringLiteral("UPDATE BALANCE SET CYC_CODE = \"B\" WHERE (CYC_CODE IS NULL) AND "
                                   "((CPT_CODE LIKE \"4\"\"[*]*\"))"));
    EXPECT_TRUE(RequetesCyclesBalance({}).isEmpty());
}

} // namespace

namespace {

// A road of the web copy's writer as the module sees it: under way on this thread while it lives,
// it takes the module's statements (what joined: "operation|account"); sent, they go to the
// mirror in one transaction.
class TRouteEssai final : public TRouteBaseWeb {
public:
    TRouteEssai() : englobante_(std::exchange(RouteBaseWebEnCours(), this)) {}
    ~TRouteEssai() { RouteBaseWebEnCours() = englobante_; }
    TRouteEssai(const TRouteEssai&) = delete;
    TRouteEssai& operator=(const TRouteEssai&) = delete;
    void Joindre(const QString& Operation, const QStringList& Requetes, const QString& Compte) override {
        jointes << Operation + u'|' + Compte;
        requetes << Requetes;
    }
    void envoyer() {
        TZuvDataBase& web = DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA;
        TBlocTransactionnelImmediat bloc(web);
        for (const QString& sql : std::exchange(requetes, QStringList()))
            ExecuterSQLDAL(web, sql);
        bloc.Valider();
    }
    QStringList jointes, requetes;

private:
    TRouteBaseWeb* englobante_;
};

// The dossier's web mirror on the private MariaDB server.
class BalanceMiroir : public Balance {
protected:
    void SetUp() override {
        Balance::SetUp();
        EXIGER_SERVEUR_MARIADB();
        dossier.ecrire(QStringLiteral("Base/DB_D_QUOREL.STRUCT"),
                       generateur::TexteStructure(generateur::FamilleBase(QStringLiteral("D_QUOREL"))));
        const test::ServeurMariaDB s = test::serveurMariaDB();
        TZuvDataBase& miroir = DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA;
        miroir.SetDatabaseName(schema());
        miroir.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), QStringLiteral("%1:%2").arg(s.hote).arg(s.port),
                           s.motDePasse, schema() + QStringLiteral(".MDB"), QString(), s.utilisateur);
        moteur = miroir.Moteur();
        const QString S = schema() + u'.';
        creerBaseWeb(schema());
        AccesMoteur::Executer(
            *moteur, QStringLiteral(
                         "INSERT INTO %1COMPTE (CPT_CODE, CPT_ACT) VALUES ('401', 'N'), ('O''B\"\\\\', 'O')")
                         .arg(S));
        // A table the structure file does not name is left alone.
        AccesMoteur::Executer(*moteur, QStringLiteral("CREATE TABLE %1AUTRE (X INT)").arg(S));
        miroir.SetRepertoireStructure(repBase);
        miroir.SetNomFichierStruct(QStringLiteral("DB_D_QUOREL.STRUCT"));
    }
    void TearDown() override {
        if (moteur) {
            try {
                // The engine may have been replaced by the mirror's opening.
                TZuvDataBase& miroir = DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA;
                miroir.Close();
                miroir.Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema());
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
        CrochetsCopieWeb() = {};
        Balance::TearDown();
    }
    static QString schema() { return QStringLiteral("d_d1_%1").arg(QCoreApplication::applicationPid()); }
    // The dossier's web base `nom`, made anew with the firm's tables.
    void creerBaseWeb(const QString& nom) {
        AccesMoteur::Executer(*moteur, QStringLiteral("DROP DATABASE IF EXISTS ") + nom);
        AccesMoteur::Executer(*moteur, QStringLiteral("CREATE DATABASE ") + nom);
        for (const QString& sql :
             generateur::CreationTablesMySQL(generateur::FamilleBase(QStringLiteral("D_QUOREL")), nom))
            AccesMoteur::Executer(*moteur, sql);
    }
    QString miroir(const QString& sql) {
        auto q = CreerObjetRequeteDAL(DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA, sql);
        QStringList r;
        for (int i = 0; !q->IsEmpty() && i < q->FieldCount(); ++i)
            r << q->Fields(i)->AsString();
        return r.join(u'|');
    }
    TZuvDAL* moteur = nullptr;
};

// The module's balance statements for the web copy go through the copy's writer only. An update
// made outside the writer's roads asks it for a road of its own, naming the account while the row
// here is still as it was (marked before it is written); without the writer it is refused, nothing
// written on either base. In the road the statements join it: an absent web row is inserted (the
// account activated), a present one takes the dossier's totals: set, not added, so that sending
// them again changes nothing.
TEST_F(BalanceMiroir, LignesDuMiroirApresUneMiseAJour) {
    TDataModuleBDDCompta& m = ouvrir(fin);
    m.MySQLDataBaseDB_D_COMPTA.Open();
    // As the accounting module connects the web copy: literals are escaped by their authors.
    AccesMoteur::SetGestionCaractereEchappement(*m.MySQLDataBaseDB_D_COMPTA.Moteur(), false);
    ASSERT_TRUE(RepliquerSurBaseWeb(false));
    try {
        m.MAJBalance(QStringLiteral("401"), cent, Monnaie(), jour(2021, 5, 1), false, false, false, false);
        ADD_FAILURE();
    } catch (const EGestion& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Balance du compte 401 : l'écrivain de la base web du dossier D1 n'est pas "
                                 "installé, rien n'est écrit !"));
    }
    EXPECT_THROW(m.MAJBalanceMySQL(QStringLiteral("401"), QStringLiteral("A"), u'G'), EGestion);
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM BALANCE WHERE CPT_CODE = '401'")),
              QStringLiteral("0"));
    EXPECT_EQ(miroir(QStringLiteral("SELECT COUNT(*) FROM BALANCE")), QStringLiteral("0"));

    // The writer's road of its own: what the module asked, with the account's debit here then.
    QStringList routes;
    CrochetsCopieWeb().Route = [&](const QString& Operation, const QString& Compte,
                                   const std::function<void()>& Ecriture) {
        routes << Operation + u'|' + Compte + u'|' +
                      valeur(QStringLiteral("SELECT BAL_DEB_N FROM BALANCE WHERE CPT_CODE = %1")
                                 .arg(LitteralTexteJet(Compte)));
        TRouteEssai route;
        Ecriture();
        routes << route.jointes;
        route.envoyer();
        return true;
    };
    m.MAJBalance(QStringLiteral("401"), cent, Monnaie(), jour(2021, 5, 1), false, false, false, false);
    EXPECT_EQ(miroir(QStringLiteral(
                  "SELECT CPT_CATEG, CYC_CODE, BAL_DEB_N, BAL_CRE_N FROM BALANCE WHERE CPT_CODE = '401'")),
              QStringLiteral("G|A|100|0"));
    EXPECT_EQ(miroir(QStringLiteral("SELECT CPT_ACT FROM COMPTE WHERE CPT_CODE = '401'")),
              QStringLiteral("O"));
    m.MAJBalance(QStringLiteral("401"), Monnaie::depuisDixMilliemes(12345), cent, jour(2021, 6, 1), false,
                 false, false, false);
    EXPECT_EQ(routes, QStringList({QStringLiteral("Balance du compte 401|401|<aucune>"),
                                   QStringLiteral("Balance du compte 401|401"),
                                   QStringLiteral("Balance du compte 401|401|100"),
                                   QStringLiteral("Balance du compte 401|401")}));
    // Inside a road under way (an entry's write), the update joins it: no road of its own.
    {
        TRouteEssai route;
        m.MAJBalance(QStringLiteral("401"), Monnaie(), cent, jour(2022, 1, 10), false, false, false, false);
        EXPECT_EQ(route.jointes, QStringList(QStringLiteral("Balance du compte 401|401")));
        route.envoyer();
    }
    EXPECT_EQ(routes.size(), 4);
    // The totals are rounded to the cent; a second send sets the same values.
    const QString totaux =
        QStringLiteral("SELECT BAL_DEB_N * 10000, BAL_CRE_N, BAL_DEB_NP1, BAL_CRE_NP1 FROM BALANCE WHERE "
                       "CPT_CODE = '401'");
    EXPECT_EQ(miroir(totaux), QStringLiteral("1012300|100|0|100"));
    EXPECT_TRUE(m.MAJBalanceMySQL(QStringLiteral("401"), QStringLiteral("A"), u'G'));
    EXPECT_EQ(miroir(totaux), QStringLiteral("1012300|100|0|100"));
    // Codes reach the server as literals, quotes and backslashes included.
    const QString code = QStringLiteral("O'B\"\\");
    m.MAJBalance(code, cent, Monnaie(), jour(2021, 5, 1), false, false, false, false);
    EXPECT_EQ(miroir(QStringLiteral("SELECT CPT_CODE, BAL_DEB_N * 100 FROM BALANCE WHERE CPT_CODE <> '401'")),
              code + QStringLiteral("|10000"));
    // An account's N+1 amounts, its row made there with its cycle.
    m.MAJBalance(QStringLiteral("512"), cent, Monnaie(), jour(2022, 5, 1), false, false, false, false);
    EXPECT_EQ(miroir(QStringLiteral(
                  "SELECT CYC_CODE, BAL_DEB_N, BAL_DEB_NP1 * 100 FROM BALANCE WHERE CPT_CODE = '512'")),
              QStringLiteral("B|0|10000"));
}

} // namespace

namespace {

// Calculated fields: balances of the stored amounts and the previous years' amounts of the
// balance rows; the journal's last entry month and blocking date while attached.
TEST_F(Balance, ChampsCalculesDeLaBalanceEtDesJournaux) {
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    EXPECT_EQ(m.TableEXTRA_COMPTABLE()->FindField(QStringLiteral("EC_CODE"))->EditMask,
              QStringLiteral(">ccccccccccccc;1;_"));
    EXPECT_EQ(m.TableEXTRA_COMPTABLE()->FieldCount(), 14);
    ouvrir(
        fin,
        {QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_FIN_EX1 = #2020-12-31#"),
         QStringLiteral("INSERT INTO ARCHIVAGE (ARC_MOIS, ARC_ANNEE, CPT_CODE, ARC_DEB_CUM, ARC_CRE_CUM) "
                        "VALUES (12, 2020, '401', 70, 20)"),
         QStringLiteral(
             "INSERT INTO BALANCE (CPT_CODE, BAL_DEB_N, BAL_CRE_N, BAL_DEB_NP1, BAL_CRE_NP1, BAL_DEB_N_REV, "
             "BAL_CRE_N_REV) VALUES ('401', 100, 30, 0, 5, 0, 0)"),
         QStringLiteral("INSERT INTO JOURNAL (JNL_CODE, JNL_DER_MOIS, JNL_DER_ANNEE, JNL_DATE_BLOQ) VALUES "
                        "('AC', 3, 2021, #2021-04-30#)"),
         QStringLiteral(
             "INSERT INTO JOURNAL (JNL_CODE, JNL_DER_MOIS, JNL_DER_ANNEE) VALUES ('OD', 0, 2021)")});
    TZuvTable* b = m.TableBALANCE();
    ASSERT_TRUE(b->FindKey({QVariant(QStringLiteral("401"))}, false));
    const std::pair<const char*, qint64> montants[] = {
        {"BAL_SOLDE_N", 70},   {"BAL_SOLDE_NP1", -5},     {"BAL_SOLDE_N_REV", 0}, {"BAL_DEB_NM1", 70},
        {"BAL_SOLDE_NM1", 50}, {"BAL_SOLDE_NM1_REV", 50}, {"BAL_DEB_NM2", 0},
    };
    for (const auto& [champ, unites] : montants)
        EXPECT_EQ(b->FieldByName(QString::fromLatin1(champ))->AsCurrency(), Monnaie::depuisUnites(unites))
            << champ;
    EXPECT_FALSE(b->FieldByName(QStringLiteral("CPT_COL"))->AsBoolean());
    EXPECT_EQ(b->FieldByName(QStringLiteral("CPT_CODE"))->DisplayLabel(), QStringLiteral("N° de compte"));
    EXPECT_FALSE(b->FieldByName(QStringLiteral("BAL_DEB_N"))->Visible);
    // A balance row's previous years come from the archives.
    EXPECT_EQ(m.BalanceAnterieure().Count(), 1);

    TZuvTable* j = m.TableJOURNAL();
    ASSERT_TRUE(j->FindKey({QVariant(QStringLiteral("AC"))}, false));
    EXPECT_EQ(j->FieldByName(QStringLiteral("JNL_DATE"))->AsString(), QString()); // not attached
    m.CalculerDateJnl(true);
    j->Refresh();
    ASSERT_TRUE(j->FindKey({QVariant(QStringLiteral("AC"))}, false));
    EXPECT_EQ(j->FieldByName(QStringLiteral("JNL_DATE"))->AsString(), QStringLiteral("03/2021"));
    EXPECT_EQ(j->FieldByName(QStringLiteral("DATE_BLOCAGE"))->AsString(), QStringLiteral("30/04/2021"));
    ASSERT_TRUE(j->FindKey({QVariant(QStringLiteral("OD"))}, false));
    EXPECT_EQ(j->FieldByName(QStringLiteral("JNL_DATE"))->AsString(), QString());
    EXPECT_EQ(j->FieldByName(QStringLiteral("DATE_BLOCAGE"))->AsString(), QString());
    m.CalculerDateJnl(false);
}

} // namespace

namespace {

// Opening of the dossier's web mirror on the private MariaDB server, its publication flag and
// its closing; the refusals when the firm has no ADMIN collaborator or no central server.
TEST_F(BalanceMiroir, OuvertureDuMiroirDuDossier) {
    TJetStore c = communsAvecCollaborateurs({});
    const test::ServeurMariaDB s = test::serveurMariaDB();
    YavClientSQLServeur = QStringLiteral("%1:%2").arg(s.hote).arg(s.port);
    AjouterParametre(QStringLiteral("/UTIL_SQL=") + s.utilisateur);
    AjouterParametre(QStringLiteral("/MDPC_SQL=") + s.motDePasse);
    const QString code = schema().mid(2); // the mirror is "d_" + the dossier code
    ContexteGestion().EnregDossier.DOS_CODE = code.toUpper();
    AccesMoteur::Executer(
        *moteur,
        QStringLiteral("INSERT INTO %1.PARAMETRE (PAR_CODE, PAR_QUOREL) VALUES (1, 0)").arg(schema()));
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    TDataModuleBDDCommun& commun = DataModuleBDDCommun();
    TInterceptionMessages messages;
    EXPECT_FALSE(m.OuvrirDossierMySQL(true));
    EXPECT_EQ(
        messages.Textes(),
        QStringList(QStringLiteral(
            "Vous devez créer le code collaborateur \"ADMIN\" pour vous connecter à la base YavClient !")));
    c.executer(QStringLiteral("INSERT INTO COLLABORATEUR (COL_CODE) VALUES ('ADMIN')"));
    messages.Vider();
    commun.ServeurYavAccessible = false;
    EXPECT_FALSE(m.OuvrirDossierMySQL(true));
    ASSERT_EQ(messages.Textes().size(), 1);
    EXPECT_TRUE(messages.Textes()[0].startsWith(
        QStringLiteral("ATTENTION !!!\r\nComptabilité Vantor ne peut plus se connecter")));
    messages.Vider();
    commun.ServeurYavAccessible = true;
    ASSERT_TRUE(m.OuvrirDossierMySQL(true)) << messages.Textes().join(u'\n').toStdString();
    EXPECT_TRUE(m.MySQLDataBaseDB_D_COMPTA.Connected());
    EXPECT_EQ(m.MySQLDataBaseDB_D_COMPTA.DatabaseName(), schema());
    {
        // Set inside a road of the web copy's writer, whose statements the flag's join.
        TRouteEssai route;
        m.SetParQuorel(true);
        EXPECT_EQ(route.jointes, QStringList(QStringLiteral("Publication du dossier|")));
        route.envoyer();
    }
    EXPECT_TRUE(m.ParQuorel());
    EXPECT_EQ(miroir(QStringLiteral("SELECT PAR_QUOREL FROM PARAMETRE")), QStringLiteral("1"));
    // The web user's functions: its own rights when it has some, else every function.
    for (const char* sql : {"INSERT INTO %1.FONCTION (FONC_CODE) VALUES ('SAIS'), ('EDIT'), ('LETT')",
                            "INSERT INTO %1.WUSER_DROIT (WUSER_ID, WUSERDRT_CODE, WUSERDRT_I_TYPE) "
                            "VALUES (7, 'edit', 1), (7, 'SAIS', 2), (8, 'LETT', 1)"})
        m.MySQLDataBaseDB_D_COMPTA.Executer(QString::fromLatin1(sql).arg(schema()));
    const std::pair<int, int> cas[] = {{-1, 3}, {9, 3}, {7, 1}};
    for (const auto& [utilisateur, nombre] : cas) {
        commun.WebUserId = utilisateur;
        m.ChargerFonctionsAccesClient();
        EXPECT_EQ(m.kbmMemTableFonctionAccesClient().RecordCount(), nombre) << utilisateur;
    }
    EXPECT_TRUE(
        m.kbmMemTableFonctionAccesClient().FindKey({QVariant(QStringLiteral("EDIT"))})); // case ignored
    m.FermerDossierMySQL();
    EXPECT_FALSE(m.MySQLDataBaseDB_D_COMPTA.Connected());
    EXPECT_TRUE(messages.Textes().isEmpty());
}

} // namespace

namespace {

// A mirror on the remote data service takes the first 16 characters of a long enough "/UUID="
// as its key; a shorter one leaves the engine's key.
TEST_F(Balance, CleDuMiroirSurLeServiceDistant) {
    communsAvecCollaborateurs({QStringLiteral("ADMIN")});
    DataModuleBDDCommun().ServeurYavAccessible = true;
    const QString adrDonnees = AdrSrvDonnees, adrDossiers = AdrSrvDossiers;
    AdrSrvDonnees = AdrSrvDossiers = QStringLiteral("https://127.0.0.1:9/service/");
    const std::pair<const char*, const char*> cas[] = {{"123456789012345", nullptr},
                                                       {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"}};
    for (const auto& [uuid, cle] : cas) {
        ModifierParametre(QStringLiteral("/UUID="), QString::fromLatin1(uuid), QStringLiteral("="));
        TInterceptionMessages messages;
        TDataModuleBDDCompta& m = DataModuleBDDCompta();
        ASSERT_TRUE(m.OuvrirDossierMySQL(false)) << messages.Textes().join(u'\n').toStdString();
        const auto* ws = dynamic_cast<const TZuvMoteurWebService*>(m.MySQLDataBaseDB_D_COMPTA.Moteur());
        ASSERT_NE(ws, nullptr);
        EXPECT_EQ(ws->Parametres.CleEncryptage(), cle ? QString::fromLatin1(cle) : CleEncryptageWSParDefaut())
            << uuid;
        EXPECT_FALSE(m.MySQLDataBaseDB_D_COMPTA.Connected());
    }
    AdrSrvDonnees = adrDonnees;
    AdrSrvDossiers = adrDossiers;
}

} // namespace

namespace {

// A dossier kept in francs is announced at its opening; the main window names the dossier's
// currency unless the dossier asks not to.
TEST_F(Balance, DossierEnFrancsAnnonceALOuverture) {
    QWidget fenetre;
    fenetre.setWindowTitle(QStringLiteral("Ombrisel"));
    FenetrePrincipale = &fenetre;
    const auto remise = qScopeGuard([] { FenetrePrincipale = nullptr; });
    ContexteGestion().EnregDossier.DOS_MON_EX0 = u'F';
    TInterceptionMessages messages;
    ouvrir(fin);
    EXPECT_EQ(messages.Textes(),
              QStringList(QStringLiteral("ATTENTION : ce dossier est paramétré en Francs. ")));
    EXPECT_EQ(fenetre.windowTitle(), QStringLiteral("Ombrisel (dossier exprimé en francs)"));
}

} // namespace

namespace {

// The firm's web commons on a server that does not answer: one EGestion naming the cause. The
// web integration answers "not available" until the entries layer registers it.
TEST_F(Balance, CommunsWebEtIntegrationIndisponibles) {
    YavClientSQLServeur = QStringLiteral("127.0.0.1:1");
    AjouterParametre(QStringLiteral("/UTIL_SQL=personne"));
    AjouterParametre(QStringLiteral("/MDPC_SQL=rien"));
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    try {
        m._MySQLDatabaseDB_C_COMPTA();
        ADD_FAILURE();
    } catch (const EGestion& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
            QStringLiteral("Erreur lors de la connexion à la base de données de "
                           "YavClient !")))
            << e.what();
    }
    EXPECT_FALSE(m.MySQLDatabaseDB_C_COMPTA.Connected());
    EXPECT_THROW(m.IntegrerDonneesQuorel(false), EGestion);
    bool force = false;
    DefinirIntegrationDonneesWeb([&](bool f) {
        force = f;
        return true;
    });
    const auto remise = qScopeGuard([] { DefinirIntegrationDonneesWeb(nullptr); });
    EXPECT_TRUE(m.IntegrerDonneesQuorel(true));
    EXPECT_TRUE(force);
}

} // namespace

namespace {

// A dossier published on the web, opened by the accounting program in client access: its mirror
// is connected and the web user's functions loaded; when the dossier is published for the web
// accounting module and the user has no company web access, the opening is refused.
TEST_F(BalanceMiroir, DossierPublieOuvertAvecSonMiroir) {
    communsAvecCollaborateurs({QStringLiteral("ADMIN")});
    const test::ServeurMariaDB s = test::serveurMariaDB();
    YavClientSQLServeur = QStringLiteral("%1:%2").arg(s.hote).arg(s.port);
    AjouterParametre(QStringLiteral("/UTIL_SQL=") + s.utilisateur);
    AjouterParametre(QStringLiteral("/MDPC_SQL=") + s.motDePasse);
    creerBaseWeb(QStringLiteral("d_d1"));
    for (const char* sql : {"INSERT INTO d_d1.PARAMETRE (PAR_CODE, PAR_QUOREL) VALUES (1, 1)",
                            "INSERT INTO d_d1.FONCTION (FONC_CODE) VALUES ('SAIS')"})
        AccesMoteur::Executer(*moteur, QString::fromLatin1(sql));
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    const auto nettoyage = qScopeGuard([&m] {
        m.FermerDossier();
        if (TZuvDAL* e = m.MySQLDataBaseDB_D_COMPTA.Moteur())
            AccesMoteur::Executer(*e, QStringLiteral("DROP DATABASE IF EXISTS d_d1"));
    });
    m.NomProgrammeCourant = [] { return QStringLiteral("DAZADOROZ.EXE"); };
    ContexteGestion().EnregDossier.DOS_PUBLI_WEB = true;
    TDataModuleBDDCommun& commun = DataModuleBDDCommun();
    commun.ServeurYavAccessible = true;
    commun.ModeAccesClient = true;
    creerDossier(
        {QStringLiteral("INSERT INTO PARAMETRE_COMPTA (PAR_CODE, PAR_REV_DATE) VALUES (1, #2021-12-31#)")})
        .fermer();
    TInterceptionMessages messages;
    EXPECT_FALSE(m.OuvrirDossier(QStringLiteral("D1")));
    ASSERT_EQ(messages.Textes().size(), 1) << journal().toStdString();
    EXPECT_TRUE(
        messages.Textes()[0].startsWith(QStringLiteral("Ce dossier a été publié pour Quorel ! \r\n")));
    EXPECT_TRUE(m.ParQuorel());
    m.MySQLDataBaseDB_D_COMPTA.Executer(QStringLiteral("UPDATE d_d1.PARAMETRE SET PAR_QUOREL = 0"));
    m.FermerDossier();
    messages.Vider();
    ASSERT_TRUE(m.OuvrirDossier(QStringLiteral("D1"))) << journal().toStdString();
    EXPECT_TRUE(messages.Textes().isEmpty());
    EXPECT_FALSE(m.ParQuorel());
    EXPECT_TRUE(m.MySQLDataBaseDB_D_COMPTA.Connected());
    EXPECT_EQ(m.kbmMemTableFonctionAccesClient().RecordCount(), 1);
    m.FermerDossier();
    EXPECT_FALSE(m.MySQLDataBaseDB_D_COMPTA.Connected());
}

} // namespace
