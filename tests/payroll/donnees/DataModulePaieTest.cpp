// The payroll data module on a generated firm: the commons opening under its markers and the order
// of the payroll units' work, the vintages around the one in progress, the version check, the
// parameter row, the dossier's establishment and progress, and the personal-then-reference finders.
#include "FixturePaie.h"

#include "payroll/U_Paie.h"

#include "data/U_ZuvQuery.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_ZuvException.h"
#include "platform/DateJour.h"
#include "platform/Plateforme.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QStringList colonne(const QString& base, const QString& sql) {
    QStringList r;
    auto q = CreerObjetRequete(base, sql);
    for (q->First(); !q->Eof(); q->Next())
        r << q->Fields(0)->AsString();
    return r;
}

class DonneesPaie : public FixturePaie {};

// ---- Commons and their markers

// The work of the payroll units runs in order: under the markers the fund synchronisation and the
// reference update, then the calendar; at the dossier opening the statements, the fund lines of a
// new reference version and the dossier's holidays; at the closing the holidays and the DSN.
TEST_F(DonneesPaie, OrdreDesTravaux) {
    ouvrirCabinetPaie({2020});
    TJetStore(cPaie()).executer(QStringLiteral(
        "INSERT INTO BORDEREAUX (BDX_CODE, BDX_LIB) VALUES ('B1', 'Urssaf'), ('B2', 'Retraite')"));
    enregistrerCrochetsTraces(7);
    ASSERT_TRUE(ouvrirDossierPaie(2020));
    EXPECT_EQ(
        journalAppels,
        (QStringList{QStringLiteral("SynchroniserCaisses"), QStringLiteral("MettreAJourReferences(1)"),
                     QStringLiteral("CreerGestJourFerie"), QStringLiteral("CopierBordereauDossier B1"),
                     QStringLiteral("CopierBordereauDossier B2"), QStringLiteral("VersionCaisseReference"),
                     QStringLiteral("AjouterNouvellesLignesCaisse"), QStringLiteral("ChargerListeDossier")}));
    EXPECT_EQ(
        colonne(QStringLiteral("DB_D_PAIE"), QStringLiteral("SELECT PAR_VERSION_CAISSE FROM PARAMETRE")),
        QStringList{QStringLiteral("7")});
    EXPECT_FALSE(QFile::exists(cabinet.repCommun + QStringLiteral("/C_PAIE.MAJ")));
    EXPECT_FALSE(QFile::exists(cabinet.repCommun + QStringLiteral("/C_PAIE.UTL")));
    journalAppels.clear();
    DataModuleBDDPaie().FermerDossier();
    EXPECT_EQ(journalAppels,
              (QStringList{QStringLiteral("DechargerListeDossier"), QStringLiteral("LibererObjetComDsn")}));
    EXPECT_EQ(DataModuleBDDPaie().Millesime(), 0);
    EXPECT_FALSE(DataModuleBDDPaie().DatabaseD_PAIE.Connected());

    // The same reference version adds no fund line; without the update flag no update runs.
    journalAppels.clear();
    DataModuleBDDPaie().FermerCommun();
    DataModuleBDDPaie().ExecuterMaj = false;
    ASSERT_TRUE(ouvrirDossierPaie(2020));
    EXPECT_FALSE(journalAppels.contains(QStringLiteral("MettreAJourReferences(1)")));
    EXPECT_FALSE(journalAppels.contains(QStringLiteral("AjouterNouvellesLignesCaisse")));
}

// A marker left by a process that ended is removed and that opening skips the synchronisation and
// the update; the next opening runs them.
TEST_F(DonneesPaie, MarqueurAbandonne) {
    ouvrirCabinetPaie({2020});
    enregistrerCrochetsTraces();
    test::DossierTemporaire d;
    QFile::copy(d.ecrire(QStringLiteral("m"), "x"), cabinet.repCommun + QStringLiteral("/c_paie.maj"));
    QFile::copy(d.ecrire(QStringLiteral("u"), "ANCIEN\r\n"),
                cabinet.repCommun + QStringLiteral("/C_PAIE.UTL"));
    TAttente attente;
    DataModuleBDDPaie().OuvrirCommun(&attente);
    EXPECT_FALSE(journalAppels.contains(QStringLiteral("SynchroniserCaisses")));
    EXPECT_FALSE(QFile::exists(cabinet.repCommun + QStringLiteral("/c_paie.maj")));
    EXPECT_TRUE(avis.isEmpty());
    DataModuleBDDPaie().OuvrirCommun(&attente);
    EXPECT_EQ(journalAppels.count(QStringLiteral("SynchroniserCaisses")), 1);
    EXPECT_TRUE(DataModuleBDDPaie().TableRUBRIQUECD()->Active());
}

// A step that fails takes the markers away with it.
TEST_F(DonneesPaie, MarqueursRetiresSurEchec) {
    ouvrirCabinetPaie({2020});
    CrochetsPaie().MettreAJourReferences = [](bool) {
        throw EGestion(QStringLiteral("mise à jour en échec"));
    };
    TAttente attente;
    EXPECT_THROW(DataModuleBDDPaie().OuvrirCommun(&attente), EGestion);
    EXPECT_FALSE(QFile::exists(cabinet.repCommun + QStringLiteral("/C_PAIE.MAJ")));
    EXPECT_FALSE(QFile::exists(cabinet.repCommun + QStringLiteral("/C_PAIE.UTL")));
}

// Runs `travail` in a child process (its exit code), the parent going on at once.
pid_t lancer(const std::function<int()>& travail) {
    const pid_t pid = fork();
    if (pid == 0)
        _exit(travail());
    return pid;
}

int attendre(pid_t pid) {
    int etat = 0;
    waitpid(pid, &etat, 0);
    return WIFEXITED(etat) ? WEXITSTATUS(etat) : -1;
}

// Markers held by another process: the user it names is told, the program ends, nothing runs.
TEST_F(DonneesPaie, MarqueurTenuAilleurs) {
    ouvrirCabinetPaie({2020});
    enregistrerCrochetsTraces();
    int tube[2];
    ASSERT_EQ(pipe(tube), 0);
    int fin[2];
    ASSERT_EQ(pipe(fin), 0);
    const QString base = cPaie();
    const pid_t fils = lancer([&] {
        ::close(fin[1]); // the parent's end: closing it there ends the wait below
        TMarqueursMiseAJour m;
        char c = m.Prendre(base, QStringLiteral("DUPONT")) ? 1 : 0;
        if (::write(tube[1], &c, 1) != 1)
            return 1;
        (void)::read(fin[0], &c, 1);
        return 0;
    });
    ::close(fin[0]);
    char pret = 0;
    ASSERT_EQ(::read(tube[0], &pret, 1), 1);
    ASSERT_EQ(pret, 1);
    TAttente attente;
    EXPECT_THROW(DataModuleBDDPaie().OuvrirCommun(&attente), EAbort);
    EXPECT_EQ(avis, QStringList{QStringLiteral("DUPONT")});
    EXPECT_FALSE(journalAppels.contains(QStringLiteral("SynchroniserCaisses")));
    ::close(fin[1]);
    EXPECT_EQ(attendre(fils), 0);
    ::close(tube[0]);
    ::close(tube[1]);
}

// Two workstations opening at once: exactly one synchronises, the other is told and ends.
TEST_F(DonneesPaie, DeuxOuverturesSimultanees) {
    ouvrirCabinetPaie({2020});
    const QString trace = dossier.fichier(QStringLiteral("synchronisations.txt"));
    // Set by the one that finds the markers taken: the other holds them until then, however late
    // a loaded machine starts the second child.
    const QString averti = dossier.fichier(QStringLiteral("averti"));
    int depart[2];
    ASSERT_EQ(pipe(depart), 0);
    auto ouverture = [&]() -> int {
        char c = 0;
        if (::read(depart[0], &c, 1) != 1)
            return 3;
        int resultat = 0;
        DefinirAvisMajEnCours([&](const QString&) {
            resultat = 2;
            QFile a(averti);
            (void)a.open(QIODevice::WriteOnly);
        });
        CrochetsPaie().SynchroniserCaisses = [&] {
            QFile f(trace);
            if (f.open(QIODevice::Append))
                f.write(QByteArray::number(getpid()) + '\n');
            f.close();
            for (int i = 0; i < 300 && !QFile::exists(averti); ++i)
                usleep(50000);
        };
        try {
            TAttente attente;
            DataModuleBDDPaie().OuvrirCommun(&attente);
        } catch (const EAbort&) {
            return resultat == 2 ? 2 : 4;
        } catch (...) {
            return 5;
        }
        return resultat;
    };
    // The children open the payroll commons alone: none of this process's bases goes with them.
    LibererDataModuleBDDCommun();
    const pid_t a = lancer(ouverture), b = lancer(ouverture);
    ASSERT_EQ(::write(depart[1], "ab", 2), 2);
    QList<int> codes{attendre(a), attendre(b)};
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (QList<int>{0, 2}));
    EXPECT_EQ(test::lireFichier(trace).count('\n'), 1);
    EXPECT_FALSE(QFile::exists(cabinet.repCommun + QStringLiteral("/C_PAIE.MAJ")));
    ::close(depart[0]);
    ::close(depart[1]);
}

// ---- Vintages

// Vintage 2020 with the files of 2018 and 2021 besides: NM2 and NP1 are connected, the others not.
TEST_F(DonneesPaie, MillesimesVoisins) {
    ouvrirCabinetPaie({2018, 2020, 2021});
    ASSERT_TRUE(ouvrirDossierPaie(2020));
    TDataModuleBDDPaie& m = DataModuleBDDPaie();
    const std::pair<const char*, bool> connexions[] = {
        {"DB_D_PAIE", true},      {"DB_D_PAIE_NM1", false}, {"db_d_paie_nm2", true}, {"DB_D_PAIE_NM3", false},
        {"DB_D_PAIE_NM4", false}, {"DB_D_PAIE_NP1", true},  {"DB_C_PAIE", false},    {"DB_D_COMPTA", false}};
    for (const auto& [nom, attendu] : connexions)
        EXPECT_EQ(m.BaseDPaieConnecte(QString::fromLatin1(nom)), attendu) << nom;
    EXPECT_EQ(m.ObtenirVersionBase(bpDPaieNM2), 100);
    EXPECT_EQ(m.ObtenirVersionBase(bpDPaieNM1), -1);
    EXPECT_EQ(m.ObtenirVersionBase(bpCPaieCD), 100);
    EXPECT_THROW(m.ObtenirVersionBase(8), Exception);
    try {
        m.ObtenirDataBaseNM(5);
        ADD_FAILURE();
    } catch (const EGestion& e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("DB_D_PAIE_NM5")), -1);
    }

    // The database of a vintage, connected or not.
    struct Cas {
        int annee;
        bool suivante;
        TZuvDataBase* attendue; // null: refused
    };
    const Cas cas[] = {{2020, false, &m.DatabaseD_PAIE},
                       {2018, false, &m.DatabaseD_PAIE_NM2},
                       {2016, false, &m.DatabaseD_PAIE_NM4},
                       {2015, true, nullptr},
                       {2021, false, nullptr},
                       {2021, true, &m.DatabaseD_PAIE_NP1},
                       {2022, true, nullptr}};
    for (const Cas& c : cas) {
        if (c.attendue)
            EXPECT_EQ(&BaseDeDonneesMillesime(c.annee, c.suivante), c.attendue) << c.annee;
        else
            EXPECT_THROW(BaseDeDonneesMillesime(c.annee, c.suivante), EGestion) << c.annee;
    }
    EXPECT_EQ(MillesimePaieEnCours(), 2020);

    m.FermerDossier();
    for (const auto& [nom, attendu] : connexions)
        EXPECT_FALSE(m.BaseDPaieConnecte(QString::fromLatin1(nom))) << nom;
    m.FermerDossier(); // nothing open: nothing happens
}

// The dossier's folder and its vintages' files written in another case than the opening builds
// them ("Ab 0001", "D_PAIE2020.MDB"): the vintage and its neighbours are found and opened.
TEST_F(DonneesPaie, MillesimesDansUnDossierEnAutreCasse) {
    ouvrirCabinetPaie({2019, 2020, 2021}, aPaie, 1, false, QStringLiteral("Ab"));
    const QString autre = cabinet.repPaie + QStringLiteral("/AB 0001");
    ASSERT_TRUE(QDir().rename(repPaieDossier(), autre));
    for (const auto& [avant, apres] :
         {std::pair{"D_PAIE2019.MDB", "d_paie2019.mdb"}, std::pair{"D_PAIE2020.MDB", "D_Paie2020.mdb"}})
        ASSERT_TRUE(QDir(autre).rename(QString::fromLatin1(avant), QString::fromLatin1(apres))) << avant;
    ASSERT_TRUE(ouvrirDossierPaie(2020));
    TDataModuleBDDPaie& m = DataModuleBDDPaie();
    for (const char* nom : {"DB_D_PAIE", "DB_D_PAIE_NM1", "DB_D_PAIE_NP1"})
        EXPECT_TRUE(m.BaseDPaieConnecte(QString::fromLatin1(nom))) << nom;
    EXPECT_FALSE(m.BaseDPaieConnecte(QStringLiteral("DB_D_PAIE_NM2")));
    // Nothing was made beside the files found: the folder holds the three vintages only.
    EXPECT_EQ(QDir(autre).entryList(QStringList{QStringLiteral("*.mdb")}, QDir::Files).size(), 3);
    EXPECT_FALSE(QFileInfo::exists(repPaieDossier()));
}

// The latest vintage of a folder, names found without regard to case; other names are passed over.
TEST_F(DonneesPaie, DernierMillesime) {
    ouvrirCabinetPaie({2019, 2021, 2020}, aPaie, 2);
    const QString rep = NomRepertoireDossier(cabinet.codeCabinet, QStringLiteral("0001"));
    EXPECT_EQ(DernierMillesimePaie(rep), 2021);
    QFile::copy(baseMillesime(2019), repPaieDossier() + QStringLiteral("/d_paie2023.mdb"));
    QFile::copy(baseMillesime(2019), repPaieDossier() + QStringLiteral("/D_PAIE_OLD.MDB"));
    EXPECT_EQ(DernierMillesimePaie(rep), 2023);
    QDir().mkpath(cabinet.repPaie + QStringLiteral("/vide"));
    EXPECT_EQ(DernierMillesimePaie(QStringLiteral("vide")), 0);
}

// In an accounting run the dossier base must be at the script's last version; a payroll-only run
// makes no check.
TEST_F(DonneesPaie, VerificationDeVersion) {
    struct Cas {
        TAppli applis;
        int version;
        bool accepte;
    };
    ouvrirCabinetPaie({2020});
    QFile f(cabinet.repBase + QStringLiteral("/DB_D_PAIE.ver"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("D_PAIE=12\r\n#12\r\n");
    f.close();
    for (const Cas& c : {Cas{aCompta | aPaie, 10, false}, Cas{aCompta | aPaie, 13, true},
                         Cas{aCompta | aPaie, 12, true}, Cas{aPaie, 10, true}}) {
        DataModuleBDDPaie().FermerDossier();
        TJetStore(baseMillesime(2020))
            .executer(QStringLiteral("UPDATE VERSION SET VER_NUM = %1").arg(c.version));
        AppliEnCours = c.applis;
        TInterceptionMessages messages;
        EXPECT_EQ(ouvrirDossierPaie(2020), c.accepte) << c.version;
        EXPECT_EQ(DataModuleBDDPaie().DatabaseD_PAIE.Connected(), c.accepte);
        if (c.accepte) {
            EXPECT_TRUE(messages.Textes().isEmpty());
        } else {
            ASSERT_EQ(messages.Textes().size(), 1);
            EXPECT_TRUE(messages.Textes().first().contains(
                QStringLiteral("paie (10) est differente de celle attendue (12)")));
            EXPECT_EQ(DataModuleBDDPaie().Millesime(), 0);
        }
    }
}

// ---- Parameter row

TEST_F(DonneesPaie, LigneDeParametres) {
    ouvrirCabinetPaie({2020, 2021});
    {
        TJetStore s(baseMillesime(2020));
        s.executer(QStringLiteral("INSERT INTO PARAMETRE (PAR_SIREN) VALUES ('222222222')"));
        s.executer(QStringLiteral("INSERT INTO PARAMETRE (PAR_SIREN) VALUES ('333333333')"));
        TJetStore(baseMillesime(2021)).executer(QStringLiteral("DELETE FROM PARAMETRE"));
    }
    ASSERT_TRUE(ouvrirDossierPaie(2020));
    EXPECT_EQ(colonne(QStringLiteral("DB_D_PAIE"), QStringLiteral("SELECT PAR_CODE FROM PARAMETRE")),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(DataModuleBDDPaie().TablePARAMETRE()->RecordCount(), 1);
    EXPECT_TRUE(journal().contains(QStringLiteral("PAR_CODE 2, 3")));
    // The 99 fields of the row are there, with the edit mask of the dates.
    TZuvTable* p = DataModuleBDDPaie().TablePARAMETRE();
    EXPECT_EQ(p->FieldCount(), 99);
    EXPECT_EQ(p->FieldByName(QStringLiteral("PAR_CPF_DATE"))->EditMask, QStringLiteral("!99/99/0000;1; "));
    EXPECT_TRUE(p->FieldByName(QStringLiteral("PAR_SIREN"))->EditMask.isEmpty());

    DataModuleBDDPaie().FermerDossier();
    ASSERT_TRUE(ouvrirDossierPaie(2021));
    EXPECT_EQ(colonne(QStringLiteral("DB_D_PAIE"), QStringLiteral("SELECT COUNT(*) FROM PARAMETRE")),
              QStringList{QStringLiteral("1")});
    // The new row is tied to the dossier.
    EXPECT_FALSE(p->FieldByName(QStringLiteral("PAR_CABDOS"))->AsString().isEmpty());

    EXPECT_THROW(TDataModuleBDDPaie::CreerChampsTable(nullptr, DefinitionsChampsPARAMETRE()), EZuvException);
}

// ---- Establishment and progress

TEST_F(DonneesPaie, EtablissementDuDossier) {
    ouvrirCabinetPaie({2020});
    ASSERT_TRUE(ouvrirDossierPaie(2020));
    TDataModuleBDDPaie& m = DataModuleBDDPaie();
    EXPECT_EQ(m.EtaCodeDossierEnCours(), QStringLiteral("0001"));
    ExecuterSQL(QStringLiteral("DB_D_PAIE"),
                QStringLiteral("INSERT INTO ETABLISSEMENT (ETA_CODE) VALUES (\"#DOS\")"));
    EXPECT_EQ(m.EtaCodeDossierEnCours(), QStringLiteral("0001")); // kept until reset
    m.SetEtaCodeDossierEnCours(QString());
    EXPECT_EQ(m.EtaCodeDossierEnCours(), QStringLiteral("#DOS"));
    ExecuterSQL(QStringLiteral("DB_D_PAIE"), QStringLiteral("DELETE FROM ETABLISSEMENT"));
    m.SetEtaCodeDossierEnCours(QString());
    ContexteGestion().EnregDossier.DOS_CODE = QStringLiteral("00012");
    EXPECT_EQ(m.EtaCodeDossierEnCours(), QStringLiteral("#DOS"));
    EXPECT_THROW(m.SetEtaCodeDossierEnCours(QStringLiteral("E1")), Exception);
    EXPECT_EQ(CodeDossierEtablissement(QStringLiteral("#DOS")), QStringLiteral("00012"));
    EXPECT_EQ(CodeDossierEtablissement(QStringLiteral("E1")), QStringLiteral("E1"));
}

// Readings of the progress letters: "F" and "V" mark a month done, letters past a short text are
// months not done.
TEST_F(DonneesPaie, LecturesAvancement) {
    struct Cas {
        const char* avancement;
        int enCours, enCoursTolvi, validee, suivante;
    };
    const Cas cas[] = {{"FFFFFFFFFFFF", 12, 13, 12, 0},
                       {"FFFVV       ", 6, 6, 5, 6},
                       {"FFFVV", 6, 6, 5, 6},
                       {"", 1, 1, 0, 1},
                       {"FXF", 2, 2, 3, 4},
                       {"F     V", 2, 2, 7, 8},
                       {"VVVVVVVVVVVF", 12, 13, 12, 0}};
    ouvrirCabinetPaie({2020});
    ASSERT_TRUE(ouvrirDossierPaie(2020));
    TDataModuleBDDPaie& m = DataModuleBDDPaie();
    for (const Cas& c : cas) {
        ExecuterSQL(QStringLiteral("DB_D_PAIE"), QStringLiteral("DELETE FROM ETABLISSEMENT"));
        ExecuterSQL(QStringLiteral("DB_D_PAIE"),
                    QStringLiteral("INSERT INTO ETABLISSEMENT (ETA_CODE, ETA_AVANC) VALUES (\"#DOS\", %1)")
                        .arg(LitteralTexteJet(QString::fromLatin1(c.avancement))));
        EXPECT_EQ(m.TrouverPeriodeEnCoursDossier(false), c.enCours) << c.avancement;
        EXPECT_EQ(m.TrouverPeriodeEnCoursDossier(true), c.enCoursTolvi) << c.avancement;
        EXPECT_EQ(DernierePeriodeValidee(QStringLiteral("#DOS")), c.validee) << c.avancement;
        EXPECT_EQ(PeriodeSuivanteEtablissement(QStringLiteral("#DOS")), c.suivante) << c.avancement;
    }
    // Without the dossier's establishment the first one serves; an unknown one is refused.
    ExecuterSQL(QStringLiteral("DB_D_PAIE"),
                QStringLiteral("UPDATE ETABLISSEMENT SET ETA_CODE = \"E1\", ETA_AVANC = \"FF\""));
    EXPECT_EQ(m.TrouverPeriodeEnCoursDossier(false), 3);
    EXPECT_THROW(DernierePeriodeValidee(QStringLiteral("E\"9")), EGestion);
    ExecuterSQL(QStringLiteral("DB_D_PAIE"), QStringLiteral("DELETE FROM ETABLISSEMENT"));
    EXPECT_EQ(m.TrouverPeriodeEnCoursDossier(true), 1);
}

// Bounds of a period by the dossier's shift, and the leap year.
TEST_F(DonneesPaie, BornesDesPeriodes) {
    struct Cas {
        bool decalee;
        int millesime, periode;
        QDate debut, fin; // invalid: refused
    };
    const Cas cas[] = {{true, 2021, 1, QDate(2020, 12, 1), QDate(2020, 12, 31)},
                       {true, 2021, 3, QDate(2021, 2, 1), QDate(2021, 2, 28)},
                       {true, 2021, 12, QDate(2021, 11, 1), QDate(2021, 11, 30)},
                       {true, 2021, 14, {}, {}},
                       {false, 2024, 2, QDate(2024, 2, 1), QDate(2024, 2, 29)},
                       {false, 2024, 13, {}, {}},
                       {false, 2024, 0, {}, {}}};
    ouvrirCabinetPaie({2021, 2024});
    for (const Cas& c : cas) {
        if (DataModuleBDDPaie().Millesime() != c.millesime) {
            DataModuleBDDPaie().FermerDossier();
            TJetStore(baseMillesime(c.millesime))
                .executer(QStringLiteral("UPDATE PARAMETRE SET PAR_PAIE_DECAL = %1").arg(c.decalee ? 1 : 0));
            ASSERT_TRUE(ouvrirDossierPaie(c.millesime));
        }
        if (!c.debut.isValid()) {
            EXPECT_THROW(BornesPeriodePaie(c.periode), EGestion) << c.periode;
            continue;
        }
        const TPeriode p = BornesPeriodePaie(c.periode);
        EXPECT_EQ(JourEnDate(p.Deb), c.debut) << c.millesime << " " << c.periode;
        EXPECT_EQ(JourEnDate(p.Fin), c.fin) << c.millesime << " " << c.periode;
    }
}

// ---- Finders: the firm's own table first, then the reference.

class CachePersonnel : public TCacheRubriquesPaie {
public:
    bool EstRubriquePerso(int RubCode) override { return RubCode >= 9000; }
    QString LibelleRubrique(int RubCode) override { return QStringLiteral("  Rubrique %1 ").arg(RubCode); }
};

TEST_F(DonneesPaie, RecherchesPersonnelPuisReference) {
    ouvrirCabinetPaie({2020});
    CrochetsPaie().CreerModuleInfosVariables = [] { return std::make_unique<CachePersonnel>(); };
    for (const QString& base : {cPaie(), cPaieCD()}) {
        const QString lib = base == cPaie() ? QStringLiteral("perso") : QStringLiteral("reference");
        TJetStore s(base);
        s.executer(QStringLiteral("INSERT INTO CONV_COL VALUES ('CC1', ?)"), {lib});
        s.executer(QStringLiteral("INSERT INTO PLAN_PAIE (PP_CODE, PP_LIB) VALUES ('P1', ?)"), {lib});
        s.executer(QStringLiteral("INSERT INTO RUBRIQUE (RUB_CODE, RUB_LIB) VALUES (100, ?)"), {lib});
    }
    {
        TJetStore cd(cPaieCD());
        cd.executer(QStringLiteral("INSERT INTO CONV_COL VALUES ('CC2', 'reference')"));
        cd.executer(QStringLiteral("INSERT INTO GRILLE (GRI_CODE, GRI_LIB) VALUES ('G2', 'reference')"));
        cd.executer(QStringLiteral("INSERT INTO RUBRIQUE (RUB_CODE, RUB_LIB) VALUES (9001, 'reference')"));
        TJetStore(cPaie()).executer(
            QStringLiteral("INSERT INTO GRILLE (GRI_CODE, GRI_LIB) VALUES ('G1', 'perso')"));
    }
    ASSERT_TRUE(ouvrirDossierPaie(2020));
    TDataModuleBDDPaie& m = DataModuleBDDPaie();
    auto libelle = [](TZuvTable* t, const char* champ) {
        return t ? t->FieldByName(QString::fromLatin1(champ))->AsString() : QStringLiteral("(aucune)");
    };
    EXPECT_EQ(libelle(m.TrouverTableConvCol(QStringLiteral("CC1")), "CC_LIB"), QStringLiteral("perso"));
    EXPECT_EQ(libelle(m.TrouverTableConvCol(QStringLiteral("CC2")), "CC_LIB"), QStringLiteral("reference"));
    EXPECT_EQ(m.TrouverTableConvCol(QStringLiteral("CC9")), nullptr);
    EXPECT_EQ(libelle(m.TrouverTablePlanPaie(QStringLiteral("P1")), "PP_LIB"), QStringLiteral("perso"));
    EXPECT_EQ(libelle(m.TrouverTableGrille(QStringLiteral("G2")), "GRI_LIB"), QStringLiteral("reference"));
    EXPECT_EQ(m.TrouverTableLignesGrille(QStringLiteral("G1")), m.TableLIGNE_GRILLEPerso());
    EXPECT_EQ(m.TrouverTableLignesGrille(QStringLiteral("G2")), m.TableLIGNE_GRILLECD());
    EXPECT_EQ(m.TrouverTableLignesGrille(QStringLiteral("G9")), nullptr);
    EXPECT_EQ(m.TrouverBDDConvCol(QStringLiteral("CC1")), QStringLiteral("DB_C_PAIE"));
    EXPECT_EQ(m.TrouverBDDConvCol(QStringLiteral("CC9")), QStringLiteral("DB_C_PAIECD"));
    EXPECT_EQ(m.TrouverBDDGrille(QStringLiteral("G2")), QStringLiteral("DB_C_PAIECD"));
    // A reference rubrique is looked for in the reference only, a personal one in the firm's only.
    EXPECT_EQ(libelle(m.TrouverTableRubrique(100), "RUB_LIB"), QStringLiteral("reference"));
    EXPECT_EQ(m.TrouverTableRubrique(9001), nullptr);
}

} // namespace
