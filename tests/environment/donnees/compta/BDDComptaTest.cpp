// The accounting data module on a firm of Jet store files: its tables by index, the table-use
// registry, the commons opening, the dossier opening with its parameters, and the closing.
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/donnees/U_RelationsComptaVantor.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "environment/miseajour/U_InitBDD.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/DateJour.h"
#include "tests/environment/donnees/compta/FixtureCompta.h"
#include "tests/support/GardeCrochets.h"

#include <QtCore/QDate>
#include <thread>

TEST_F(BDDCompta, TablesParIndexEtIndexHorsListe) {
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    EXPECT_EQ(m.GetTableParIndex(itCOMPTE)->TableName(), QStringLiteral("COMPTE"));
    EXPECT_EQ(m.TableCOLLECTIF()->TableName(), QStringLiteral("COMPTE"));
    EXPECT_EQ(m.TableCABINET_PARAMETRE()->DatabaseName(), QStringLiteral("DB_C_COMPTA"));
    for (int i : {-1, 23}) {
        try {
            m.GetTableParIndex(i);
            ADD_FAILURE() << i;
        } catch (const EGestion& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("La table demandée n'est pas gérée : %1").arg(i));
        }
        EXPECT_THROW(m.SetTableParIndex(i, nullptr), EGestion);
    }
}

TEST_F(BDDCompta, TableReserveeParUnAutreThreadFaitAttendre) {
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    TZuvTable* t = m.TableJOURNAL();
    {
        // The calling thread's own reservation never makes it wait.
        TUtilisationTableDansThread garde(m, t);
        EXPECT_EQ(m.TableJOURNAL(), t);
    }
    std::atomic<bool> reservee{false}, liberer{false};
    std::thread travailleur([&] {
        TUtilisationTableDansThread garde(m, t);
        reservee = true;
        while (!liberer)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    while (!reservee)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    m.DelaiAttenteTableMs = 50;
    EXPECT_THROW(m.TableJOURNAL(), EGestion);
    m.DelaiAttenteTableMs = 5000;
    std::thread liberation([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        liberer = true;
    });
    EXPECT_EQ(m.TableJOURNAL(), t); // waits until the worker's guard releases the table
    travailleur.join();
    liberation.join();
}

struct CasExercices {
    std::array<double, 9> fins;
    double revision;
    int nbAnterieures;
    std::vector<TMoisAnneeJour> attendusRev; // from index 1
    int nbFins;
};

TEST(ExercicesAnterieurs, DatesDesExercicesPrecedents) {
    const double f = jour(2020, 12, 31);
    const std::vector<CasExercices> cas = {
        // Six stored ends, then none: six entries, four previous years.
        {{f, f, f, f, f, f, 0, f, f}, jour(2021, 3, 15), 4, {{3, 2020, 15}, {3, 2019, 15}}, 6},
        // End of February stays at the end of the month, leap year or not.
        {{f, f, 0}, jour(2021, 2, 28), 2, {{2, 2020, 29}, {2, 2019, 28}}, 2},
        {{0}, jour(2021, 2, 28), 0, {}, 0},
    };
    for (const CasExercices& c : cas) {
        const TExercicesAnterieurs r = CalculerExercicesAnterieurs(c.fins, c.revision);
        EXPECT_EQ(r.NbAnneesAnterieures, c.nbAnterieures);
        for (size_t i = 0; i < 9; ++i)
            EXPECT_EQ(r.NMoins[i].Annee != 0, int(i) < c.nbFins) << i;
        for (size_t i = 0; i < c.attendusRev.size(); ++i) {
            EXPECT_EQ(r.NMoinsRev[i].Mois, c.attendusRev[i].Mois);
            EXPECT_EQ(r.NMoinsRev[i].Annee, c.attendusRev[i].Annee);
            EXPECT_EQ(r.NMoinsRev[i].Jour, c.attendusRev[i].Jour);
        }
    }
}

TEST_F(BDDCompta, CommunsOuvertsAvecLaLigneDuCabinet) {
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    EXPECT_EQ(m.AttenteOuvrirCommun().Texte(),
              QStringLiteral("Ouverture des communs (Comptabilité Vantor)..."));
    m.OuvrirCommun(true); // in its wait window
    EXPECT_TRUE(m.DatabaseC_COMPTA.Connected());
    EXPECT_NE(dynamic_cast<TIntegritesC_COMPTA*>(m.DatabaseC_COMPTA.RelationsIntegrites()), nullptr);
    EXPECT_EQ(m.CycleAutres(), QStringLiteral("B"));
    TZuvTable* cab = m.TableCABINET_PARAMETRE();
    EXPECT_EQ(cab->RecordCount(), 1);
    EXPECT_EQ(cab->FieldByName(QStringLiteral("CAB_CODE"))->AsString(), QStringLiteral("C"));
    m.FermerCommun();
    EXPECT_FALSE(m.DatabaseC_COMPTA.Connected());
    // The firm's row was written to the base.
    EXPECT_EQ(TJetStore(RepCommun + QStringLiteral("/C_COMPTA.MDB"))
                  .requete(QStringLiteral("SELECT COUNT(*) FROM CABINET_PARAMETRE WHERE CAB_CODE = 'C'"))
                  .lignes.value(0)
                  .value(0)
                  .toInt(),
              1);
}

TEST_F(BDDCompta, DossierOuvertAvecSesParametresPuisFerme) {
    creerDossier(
        {QStringLiteral("INSERT INTO PARAMETRE_COMPTA (PAR_CODE, PAR_REV_DATE, PAR_FIN_EX1, PAR_FIN_EX2, "
                        "PAR_RETIRER_CTS, PAR_CABDOS) VALUES (1, #2019-06-30#, #2020-12-31#, #2019-12-31#, "
                        "TRUE, 'x')")});
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    m.RazParCabDos = true;
    ASSERT_TRUE(m.OuvrirDossier(QStringLiteral("D1"))) << journal().toStdString();
    EXPECT_TRUE(m.DossierValide());
    EXPECT_NE(dynamic_cast<TIntegritesD_COMPTA*>(m.DatabaseD_COMPTA.RelationsIntegrites()), nullptr);
    EXPECT_EQ(m.NbAnneesAnterieures(), 2);
    EXPECT_EQ(m.LNMoins(1).Annee, 2020);
    EXPECT_EQ(m.LNMoins(2).Annee, 2019);
    EXPECT_THROW(m.LNMoins(10), std::out_of_range);
    // A review date before the exercise is moved to its end, then moved back year by year.
    EXPECT_EQ(JourEnDate(m.TablePARAMETRE()->FieldByName(QStringLiteral("PAR_REV_DATE"))->AsDateTime()),
              QDate(2021, 12, 31));
    EXPECT_EQ(m.LNMoinsRev(1).Annee, 2020);
    EXPECT_EQ(m.LNMoinsRev(1).Jour, 31);
    EXPECT_TRUE(AffichageSansCentimes);
    EXPECT_FALSE(m.RazParCabDos);
    EXPECT_EQ(m.TablePARAMETRE()->FieldByName(QStringLiteral("PAR_CABDOS"))->AsString(), QString());
    EXPECT_EQ(m.NbCompteSansCol(), 2);
    EXPECT_EQ(m.TableCOLLECTIF()->RecordCount(), 1);
    EXPECT_EQ(m.TablePARAMETRE_SAISIE()->RecordCount(), 1);
    EXPECT_TRUE(m.TableECRITURE()->Active());
    m.FermerDossier();
    EXPECT_FALSE(m.DatabaseD_COMPTA.Connected());
    EXPECT_FALSE(AffichageSansCentimes);
}

// Two parameter rows that open without error are kept: only a failed opening with duplicates
// repairs the table.
TEST_F(BDDCompta, DeuxLignesDeParametresQuiSOuvrentSontGardees) {
    TJetStore d = creerDossier(
        {QStringLiteral("INSERT INTO PARAMETRE_COMPTA (PAR_CODE, PAR_REV_DATE) VALUES (1, #2021-12-31#)"),
         QStringLiteral("INSERT INTO PARAMETRE_COMPTA (PAR_CODE, PAR_REV_DATE) VALUES (2, #2021-12-31#)")});
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    ASSERT_TRUE(m.OuvrirDossier(QStringLiteral("D1"))) << journal().toStdString();
    EXPECT_EQ(d.requete(QStringLiteral("SELECT PAR_CODE FROM PARAMETRE_COMPTA")).lignes.size(), 2);
}

TEST_F(BDDCompta, DossierAbsentRenvoieFauxAvecLeMessage) {
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    EXPECT_FALSE(m.OuvrirDossier(QStringLiteral("D1")));
    EXPECT_TRUE(journal().contains(QStringLiteral("Une erreur est survenue lors de l'ouverture du dossier")));
    EXPECT_FALSE(m.DatabaseD_COMPTA.Connected());
}

// A table that cannot be opened stops the opening, unless in masked mode where the dossier opens
// marked as not valid.
TEST_F(BDDCompta, TableIllisibleArreteLOuvertureSaufEnModeMasque) {
    TJetStore d = creerDossier(
        {QStringLiteral("INSERT INTO PARAMETRE_COMPTA (PAR_CODE, PAR_REV_DATE) VALUES (1, #2021-12-31#)")});
    // TVA is no longer described by the structure file: its fields and indexes are taken out.
    const QString structure = repBase + QStringLiteral("/DB_D_COMPTA.STRUCT");
    QByteArray texte;
    for (const QByteArray& ligne : test::lireFichier(structure).split('\n'))
        if (!ligne.startsWith("TVA;") && !ligne.isEmpty())
            texte += ligne + '\n';
    QFile f(structure);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texte);
    f.close();
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    TInterceptionMessages messages;
    EXPECT_FALSE(m.OuvrirDossier(QStringLiteral("D1")));
    // Shown once by the wait window, which then aborts the opening.
    ASSERT_EQ(messages.Textes().size(), 1);
    EXPECT_TRUE(messages.Textes()[0].startsWith(
        QStringLiteral("Un problème est survenu lors de l'ouverture de la table TVA")));
    EXPECT_TRUE(journal().contains(QStringLiteral("Une erreur est survenue lors de l'ouverture du dossier")));
    m.FermerDossier();
    m.ModeMasque = true;
    ASSERT_TRUE(m.OuvrirDossier(QStringLiteral("D1"))) << journal().toStdString();
    EXPECT_FALSE(m.DossierValide());
    EXPECT_TRUE(m.TableJOURNAL()->Active());
}

// Previous-year amounts from the year-end archives: converted when the exercise was kept in
// another currency, zero beyond the known exercises or without archive, emptied at each opening.
TEST_F(BDDCompta, BalanceAnterieureDepuisLesArchives) {
    TJetStore d = creerDossier(
        {QStringLiteral(
             "INSERT INTO PARAMETRE_COMPTA (PAR_CODE, PAR_REV_DATE, PAR_FIN_EX1, PAR_FIN_EX2) VALUES "
             "(1, #2021-12-31#, #2020-12-31#, #2019-12-31#)"),
         QStringLiteral("INSERT INTO ARCHIVAGE (ARC_MOIS, ARC_ANNEE, CPT_CODE, ARC_DEB_CUM, ARC_CRE_CUM) "
                        "VALUES (12, 2020, '401', 100, 40)"),
         QStringLiteral("INSERT INTO ARCHIVAGE (ARC_MOIS, ARC_ANNEE, CPT_CODE, ARC_DEB_CUM, ARC_CRE_CUM) "
                        "VALUES (12, 2019, '401', 655.957, 0)"),
         QStringLiteral("INSERT INTO ARCHIVAGE (ARC_MOIS, ARC_ANNEE, CPT_CODE, ARC_DEB_CUM, ARC_CRE_CUM) "
                        "VALUES (12, 2018, '401', 7, 7)")});
    ContexteGestion().EnregDossier.DOS_MON_EX0 = u'E';
    struct Remise {
        std::function<QChar(int)> f = MonnaieExerciceAnterieur;
        ~Remise() { MonnaieExerciceAnterieur = f; }
    } remise;
    MonnaieExerciceAnterieur = [](int k) { return k == 2 ? QChar(u'F') : QChar(u'E'); };
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    ASSERT_TRUE(m.OuvrirDossier(QStringLiteral("D1"))) << journal().toStdString();
    const TAnteriorite a = m.BalanceAnterieure().AnterioriteCompte(QStringLiteral("401"));
    EXPECT_EQ(a[0].BAL_DEB, Monnaie::depuisUnites(100));
    EXPECT_EQ(a[0].BAL_SOLDE, Monnaie::depuisUnites(60));
    EXPECT_EQ(a[0].BAL_SOLDE_REV, Monnaie::depuisUnites(60)); // review date 31/12/2021 moved back one year
    EXPECT_EQ(a[1].BAL_DEB, Monnaie::depuisUnites(100));      // francs to euros
    EXPECT_EQ(a[2].BAL_DEB, Monnaie());                       // only two previous exercises known
    const TAnteriorite vide = m.BalanceAnterieure().AnterioriteCompte(QStringLiteral("512"));
    EXPECT_EQ(vide[0].BAL_SOLDE, Monnaie());
    EXPECT_EQ(m.BalanceAnterieure().Count(), 2);
    m.FermerDossier();
    ASSERT_TRUE(m.OuvrirDossier(QStringLiteral("D1")));
    EXPECT_EQ(m.BalanceAnterieure().Count(), 0);
}

TEST_F(BDDCompta, DossiersGEDDesJournauxEtDesNatures) {
    TJetStore d = creerDossier(
        {QStringLiteral("INSERT INTO PARAMETRE_COMPTA (PAR_CODE, PAR_REV_DATE, PAR_NIV_ANA) "
                        "VALUES (1, #2021-12-31#, 2)"),
         QStringLiteral("INSERT INTO JOURNAL (JNL_CODE, JNL_NATURE, ARBOGED_ID) VALUES ('AC', 1, 17)"),
         QStringLiteral("INSERT INTO JOURNAL (JNL_CODE, JNL_NATURE, ARBOGED_ID) VALUES ('OD', 4, 18)")});
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    // Natures other than purchases and sales need no firm.
    EXPECT_EQ(m.ArbogedIDNature(3), -1);
    TJetStore(RepCommun + QStringLiteral("/C_COMPTA.MDB"))
        .executer(
            QStringLiteral("INSERT INTO CABINET_PARAMETRE (CAB_CODE, CAB_LA0, ARBOGED_ID_AC, ARBOGED_ID_VE) "
                           "VALUES ('C', '', 3, 4)"));
    m.OuvrirCommun(false);
    ASSERT_TRUE(m.OuvrirDossier(QStringLiteral("D1"))) << journal().toStdString();
    // With analytics the sections are opened on their index; the firm parameters get their row.
    EXPECT_TRUE(m.TableSECTION_ANA()->Active());
    EXPECT_EQ(m.TableSECTION_ANA_REV()->IndexName(), QStringLiteral("N1_N2_N3"));
    EXPECT_EQ(m.TablePARAMETRAGE()->RecordCount(), 1);
    EXPECT_EQ(m.ArbogedIdJournal(QStringLiteral("AC")), 17);
    EXPECT_EQ(m.ArbogedIDNature(QStringLiteral("AC")), 3);
    EXPECT_EQ(m.ArbogedIDNature(2), 4);
    EXPECT_EQ(m.ArbogedIDNature(QStringLiteral("OD")), -1);
    try {
        m.ArbogedIdJournal(QStringLiteral("XX"));
        ADD_FAILURE();
    } catch (const EGestion& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Journal \"XX\" introuvable !"));
    }
    EXPECT_FALSE(m.DossierAvecCompteActif());
    d.executer(QStringLiteral("UPDATE COMPTE SET CPT_ACT = 'O' WHERE CPT_CODE = '512'"));
    EXPECT_TRUE(m.DossierAvecCompteActif());
    // No mirror connected: nothing is repeated on it, even when forced.
    EXPECT_FALSE(RepliquerSurBaseWeb(true));
}

// The payment mode comes from the dossier's bank in the commons; the codes are plain literals.
TEST_F(BDDCompta, ModeDeReglementDeLaBanqueDuDossier) {
    TJetStore c = creerCommuns(RepCommun + QStringLiteral("/C_COMMUN.MDB"));
    for (const char* sql :
         {"INSERT INTO BANQUE (BQE_CODE, BQE_REGL) VALUES (1, 'V')",
          "INSERT INTO BANQUE (BQE_CODE, BQE_REGL) VALUES (2, '')",
          "INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, BQE_CODE, DOS_MDP) VALUES ('C', 'D1', 1, '')",
          "INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, BQE_CODE, DOS_MDP) VALUES ('C', 'D2', 2, '')",
          "INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, BQE_CODE, DOS_MDP) VALUES ('C', 'D\"3', 0, '')"})
        c.executer(QString::fromLatin1(sql));
    InitBDD(&DataModuleBDDCommun().DatabaseC_COMMUN, RepCommun + QStringLiteral("/C_COMMUN.MDB"), false);
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    const std::pair<const char*, char16_t> cas[] = {{"D1", u'V'}, {"D2", u'R'}, {"D\"3", u'R'}, {"D9", u'R'}};
    for (const auto& [dossierCode, mode] : cas) {
        ContexteGestion().EnregDossier.DOS_CODE = QString::fromLatin1(dossierCode);
        m.ChargerModeReglBqDossier();
        EXPECT_EQ(m.ModeReglBqDossier(), QChar(mode)) << dossierCode;
    }
}

// On a replica of the commons, an observation changed while the dossier was open is written back
// to the source commons, quotes and all, when the dossier closes.
TEST_F(BDDCompta, ObservationDuDossierRecopieeVersLesCommunsDOrigine) {
    creerDossier(
        {QStringLiteral("INSERT INTO PARAMETRE_COMPTA (PAR_CODE, PAR_REV_DATE) VALUES (1, #2021-12-31#)")});
    RepCommun = dossier.fichier(QStringLiteral("Replicas/RCommun"));
    QDir().mkpath(RepCommun);
    auto commun = [&](const QString& fichier) {
        TJetStore c = creerCommuns(fichier);
        c.executer(
            QStringLiteral("INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, BQE_CODE, DOS_OBS, DOS_MDP, DOS_APPLI) "
                           "VALUES ('C', 'D1', 0, 'avant', '', 'P')"));
        return c;
    };
    TJetStore origine = commun(dossier.fichier(QStringLiteral("C_COMMUN.MDB")));
    TJetStore replique = commun(RepCommun + QStringLiteral("/C_COMMUN.MDB"));
    InitBDD(&DataModuleBDDCommun().DatabaseC_COMMUN, RepCommun + QStringLiteral("/C_COMMUN.MDB"), false);
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    ASSERT_TRUE(m.OuvrirDossier(QStringLiteral("D1"))) << journal().toStdString();
    const QString texte = QStringLiteral("l'avis \"net\" 100%_");
    replique.executer(QStringLiteral("UPDATE DOSSIER SET DOS_OBS = 'l''avis \"net\" 100%_'"));
    // The dossier's row lists the accounting among its applications.
    EXPECT_EQ(
        replique.requete(QStringLiteral("SELECT DOS_APPLI FROM DOSSIER")).lignes.value(0).value(0).toString(),
        QStringLiteral("PC"));
    m.FermerDossier();
    EXPECT_EQ(
        origine.requete(QStringLiteral("SELECT DOS_OBS FROM DOSSIER")).lignes.value(0).value(0).toString(),
        texte);
}

TEST_F(BDDCompta, DossierAbsentDesCommunsNeSOuvrePas) {
    creerDossier(
        {QStringLiteral("INSERT INTO PARAMETRE_COMPTA (PAR_CODE, PAR_REV_DATE) VALUES (1, #2021-12-31#)")});
    creerCommuns(RepCommun + QStringLiteral("/C_COMMUN.MDB"));
    InitBDD(&DataModuleBDDCommun().DatabaseC_COMMUN, RepCommun + QStringLiteral("/C_COMMUN.MDB"), false);
    EXPECT_FALSE(DataModuleBDDCompta().OuvrirDossier(QStringLiteral("D1")));
    EXPECT_TRUE(journal().contains(QStringLiteral("Dossier \"CD1\" non trouvé !")));
}

// Cycles of the review tools: the defaults with the standard firm cycles, else the cycle of the
// other accounts; then the firm's choices per tool, consecutive rows of one tool joined.
TEST_F(BDDCompta, CyclesDesOutilsDeRevision) {
    test::GardeCrochets defauts(TableORIParDefaut());
    *defauts = {{4, QStringLiteral("Outil 4"), QStringLiteral("12"), QStringLiteral("F4"), QString()},
                {5, QStringLiteral("Outil 5"), QStringLiteral("C"), QStringLiteral("F5"), QString()}};
    {
        TJetStore c(RepCommun + QStringLiteral("/C_COMPTA.MDB"));
        for (const char* sql :
             {"INSERT INTO CYCLE_ORI VALUES (5, 'D')", "INSERT INTO CYCLE_ORI VALUES (5, 'A')",
              "INSERT INTO CYCLE_ORI VALUES (5, 'B')", "INSERT INTO CYCLE_ORI VALUES (9, 'A')"})
            c.executer(QString::fromLatin1(sql));
    }
    struct Cas {
        const char* cycles; // of the firm, "B" for the other accounts
        const char* outil4;
    };
    for (const Cas& cas : {Cas{"AB", "B"}, Cas{"123ABCDEFGHIJKLMN", "12"}}) {
        TJetStore c(RepCommun + QStringLiteral("/C_COMPTA.MDB"));
        c.executer(QStringLiteral("DELETE * FROM CYCLE"));
        for (QChar cycle : QString::fromLatin1(cas.cycles))
            c.executer(QStringLiteral("INSERT INTO CYCLE (CYC_CODE, CYC_AUTRES) VALUES ('%1', %2)")
                           .arg(cycle)
                           .arg(cycle == u'B' ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
        c.fermer();
        TDataModuleBDDCompta& m = DataModuleBDDCompta();
        m.OuvrirCommun(false);
        ASSERT_EQ(TableORI().size(), 2u);
        EXPECT_EQ(TableORI()[0].Cycles, QString::fromLatin1(cas.outil4)) << cas.cycles;
        EXPECT_EQ(TableORI()[1].Cycles, QStringLiteral("ABD")) << cas.cycles; // in key order
        EXPECT_EQ(TableORI()[1].FctCode, QStringLiteral("F5"));
        m.FermerCommun();
    }
}

// The commons' opening in its wait window: a failure is shown there and the caller gets the
// silent abort.
TEST_F(BDDCompta, EchecDesCommunsMontreDansLaFenetreDAttente) {
    QFile::remove(RepCommun + QStringLiteral("/C_COMPTA.MDB"));
    TInterceptionMessages messages;
    EXPECT_THROW(DataModuleBDDCompta().OuvrirCommun(true), EAbort);
    EXPECT_EQ(messages.Textes().size(), 1);
    EXPECT_FALSE(DataModuleBDDCompta().DatabaseC_COMPTA.Connected());
}

// A base tied to another dossier does not open; a new base gets tied to the dossier it opens as.
TEST_F(BDDCompta, BaseLieeAUnAutreDossierRefusee) {
    TJetStore d = creerDossier(
        {QStringLiteral("INSERT INTO PARAMETRE_COMPTA (PAR_CODE, PAR_REV_DATE) VALUES (1, #2021-12-31#)")});
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    ASSERT_TRUE(m.OuvrirDossier(QStringLiteral("D1"))) << journal().toStdString();
    const QString lien = d.requete(QStringLiteral("SELECT PAR_CABDOS FROM PARAMETRE_COMPTA"))
                             .lignes.value(0)
                             .value(0)
                             .toString();
    EXPECT_FALSE(lien.isEmpty());
    m.FermerDossier();
    d.executer(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_CABDOS = 'x'"));
    TInterceptionMessages messages;
    EXPECT_FALSE(m.OuvrirDossier(QStringLiteral("D1")));
    EXPECT_EQ(messages.Textes().size(), 1);
}
