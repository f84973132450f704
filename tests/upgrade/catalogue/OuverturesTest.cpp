// Steps run by the program's own openings: an upgrade script of the base's family with the line
// "EXE=<step>" in the block after the base's version, then the opening that checks the version
// (the firm's commons, a dossier's accounting base, the payroll commons, a payroll dossier of a
// vintage), then the rows the step changes read back from the base, and the version passed.
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/texte/U_ZuvException.h"
#include "platform/CodePages.h"
#include "platform/jet/JetStore.h"
#include "tests/support/EnregistrementPaieTest.h"
#include "tests/support/GardeCrochets.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>

#include <functional>
#include <iterator>
#include <utility>

namespace {

enum class TOuverture { Commun, DossierCompta, CommunPaie, DossierPaie };

class OuverturesAvecEtape;

struct CasOuverture {
    const char* etape;
    TOuverture ouverture;
    std::function<void(OuverturesAvecEtape&)> preparer; // the rows the step has to change
    const char* lecture;                                // what is read back from the base
    QStringList attendu;
};

void PrintTo(const CasOuverture& c, std::ostream* os) {
    *os << c.etape;
}

constexpr int kMillesime = 2018;

class OuverturesAvecEtape : public FixtureEtapesPaieEnregistree,
                            public ::testing::WithParamInterface<CasOuverture> {
public:
    OuverturesAvecEtape() : FixtureEtapesPaieEnregistree({kMillesime - 1, kMillesime}) {}

    QString base(TOuverture o) const {
        switch (o) {
        case TOuverture::Commun:
            return TrouverFichierSansCasse(cabinet.repCommun, QStringLiteral("C_COMMUN.MDB"));
        case TOuverture::DossierCompta:
            return baseDossier(QStringLiteral("D_COMPTA.MDB"));
        case TOuverture::CommunPaie:
            return cPaie();
        case TOuverture::DossierPaie:
            return basePaie(kMillesime);
        }
        return QString();
    }
    using FixtureEtapesPaie::basePaie;
    using FixtureEtapesPaie::cPaie;
    using FixtureEtapesPaie::cPaieCD;
    using FixtureEtapesPaie::executer;
    using FixtureEtapesPaie::lignes;
    QString referencePlaquette() const { return cabinet.repBase + QStringLiteral("/C_PLAQCD.DB"); }

protected:
    void SetUp() override {
        FixtureEtapesPaieEnregistree::SetUp();
        // The firm opening reaches the data modules as the start-up wires it; the plaquette's
        // opening is there, for a program whose applications hold it.
        CrochetsOuvertureCommuns().OuvrirCommuns = [](const QString& cabinet, const QString& collaborateur,
                                                      TAppli applis, TAttente& attente) {
            DataModuleBDDCommun().OuvrirCommunGeneral(cabinet, collaborateur, applis, &attente);
        };
        CrochetsOuvertureCommuns().OuvrirCommunsCompta = [] { DataModuleBDDCompta().OuvrirCommun(); };
        EnregistrerDataModuleBDDPlaq();
    }
    int version(const QString& chemin) const {
        return lignes(chemin, QStringLiteral("SELECT MAX(VER_NUM) FROM VERSION")).value(0).toInt();
    }

    // The family's script: one block after the base's version, the step its only line.
    int ecrireScript(const QString& chemin, const QString& etape) {
        const int suivante = version(chemin) + 1;
        const QString section = SectionMiseAJour(QFileInfo(chemin).completeBaseName().toUpper());
        QFile f(RepertoireBase() + QStringLiteral("/DB_") + section + QStringLiteral(".ver"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(
            QStringLiteral("%1=%2\r\n#%2\r\nEXE=%3\r\n").arg(section).arg(suivante).arg(etape).toLatin1());
        return suivante;
    }

    // The opening as the program makes it, the version checked and the upgrade run.
    void ouvrir(TOuverture o) {
        const QString code = codeDossier();
        switch (o) {
        case TOuverture::Commun:
            DataModuleBDDCommun().DatabaseC_COMMUN.Close();
            DataModuleBDDCommun().InitialiserCommun();
            ASSERT_TRUE(DataModuleBDDCommun().DatabaseC_COMMUN.Connected());
            break;
        case TOuverture::DossierCompta:
            // The accounting program opens the firm for its own application: the plaquette
            // reference stays closed.
            OuvrirCommunsCabinet(cabinet.codeCabinet, QStringLiteral("ADMIN"), aCompta);
            ASSERT_FALSE(DataModuleBDDPlaq().DatabaseC_PLAQCD.Connected());
            DataModuleBDDCommun().InitialiserDossier(code);
            ASSERT_TRUE(DataModuleBDDCompta().OuvrirDossier(code, true)) << journal().toStdString();
            break;
        case TOuverture::CommunPaie: {
            DataModuleBDDPaie().FermerCommun();
            TAttente attente;
            DataModuleBDDPaie().OuvrirCommun(&attente);
            ASSERT_TRUE(DataModuleBDDPaie().DatabaseC_PAIE.Connected());
            break;
        }
        case TOuverture::DossierPaie:
            DataModuleBDDCommun().InitialiserDossier(code);
            DataModuleBDDPaie().SetMillesime(kMillesime);
            ASSERT_TRUE(DataModuleBDDPaie().OuvrirDossier(code, true)) << journal().toStdString();
            break;
        }
    }

private:
    test::GardeCrochets<TCrochetsOuvertureCommuns> crochetsCommuns{CrochetsOuvertureCommuns()};
};

const CasOuverture kCasOuverture[] = {
    // The agricultural plan of the commons: a former label renamed, an obsolete root removed.
    {"TMajRacineRefAGR",
     TOuverture::Commun,
     [](OuverturesAvecEtape& f) {
         f.executer(f.base(TOuverture::Commun),
                    {QStringLiteral("INSERT INTO RACINE_REFERENCE (PR_CODE, RR_RAC, RR_LIB) VALUES "
                                    "('AGR', '217', 'Amélioration du fonds'), ('AGR', '207', 'Fonds')")});
     },
     "SELECT RR_RAC, RR_LIB FROM RACINE_REFERENCE WHERE PR_CODE = 'AGR' AND RR_RAC IN ('207', '217', '2070') "
     "ORDER BY RR_RAC",
     {QStringLiteral("2070|Fonds commercial"), QStringLiteral("217|Améliorations des sols et des milieux")}},
    // An empty menu table receives the commons' menu file.
    {"TMajMenuComplementaireNivCommun",
     TOuverture::Commun,
     [](OuverturesAvecEtape& f) {
         f.executer(f.base(TOuverture::Commun), {QStringLiteral("DELETE FROM MENU_COMPLEMENTAIRE")});
         QFile menu(RepCommun + QStringLiteral("/complementcompta.zuv"));
         ASSERT_TRUE(menu.open(QIODevice::WriteOnly));
         menu.write("Relev\xe9=releve.exe\r\n#\"Caisse\"=\"caisse.exe\"\r\n");
     },
     "SELECT MCOMP_ORDRE, MCOMP_LIBELLE, MCOMP_COMMANDE, IIF(MCOMP_ACTIF, 1, 0), IIF(MCOMP_COMPTA, 1, 0) "
     "FROM MENU_COMPLEMENTAIRE ORDER BY MCOMP_ORDRE",
     {QStringLiteral("1|Relevé|releve.exe|1|1"), QStringLiteral("2|Caisse|caisse.exe|0|1")}},
    // Tax-form codes widened after "°", with the marker of the change.
    {"TMajFormatIndice",
     TOuverture::DossierCompta,
     [](OuverturesAvecEtape& f) {
         f.executer(
             f.base(TOuverture::DossierCompta),
             {QStringLiteral(
                 "INSERT INTO EXTRA_COMPTABLE (EC_CODE, EC_MOIS, EC_LIB) VALUES ('36°0123', 0, 'x')")});
     },
     "SELECT EC_CODE FROM EXTRA_COMPTABLE WHERE EC_CODE LIKE '36°*' OR EC_CODE = 'VERSION#164' ORDER BY "
     "EC_CODE",
     {QStringLiteral("36°00123"), QStringLiteral("VERSION#164")}},
    // The statement models of 2013: the 2072 page C4 detail 2 becomes C8 at its order, with C8
    // detail 1 after it; the labels come from the plaquette reference, which the accounting
    // program leaves closed ("?": a page it does not hold).
    {"TMajModel2013",
     TOuverture::DossierCompta,
     [](OuverturesAvecEtape& f) {
         f.executer(f.base(TOuverture::DossierCompta),
                    {QStringLiteral("INSERT INTO INFOS_MODELE (MOD_CODE, IM_INFO) VALUES (3, "
                                    "'SELECTION=C2072C4_DET2;ancien;-1;-1;7;;Vrai;;;Vrai')")});
         test::executerSQLite(f.referencePlaquette(),
                              {QByteArray("INSERT INTO ETAT VALUES ('C2072C8', 'Annexe 2072 C8', 0)")});
     },
     "SELECT IM_INFO FROM INFOS_MODELE WHERE MOD_CODE = 3 ORDER BY IM_CODE",
     {QStringLiteral("SELECTION=C2072C8;Annexe 2072 C8;-1;-1;7;;Vrai;;;Vrai"),
      QStringLiteral("SELECTION=C2072C8_DET1;?;-1;-1;8;;Vrai;;;Vrai")}},
    // Pointing details take the account number of their reciprocal account's code.
    {"TMajTransfertCRCodeDetailCRPointage",
     TOuverture::DossierCompta,
     [](OuverturesAvecEtape& f) {
         f.executer(
             f.base(TOuverture::DossierCompta),
             {QStringLiteral(
                  "INSERT INTO COMPTE_RECIPROQUE (CR_CODE, CR_NUM, CR_CAB_PARA) VALUES (901, 10, NULL)"),
              QStringLiteral("INSERT INTO DETAIL_CR_POINTAGE (CR_CODE, CR_NUM) VALUES (901, 0)")});
     },
     "SELECT CR_NUM FROM DETAIL_CR_POINTAGE WHERE CR_CODE = 901",
     {QStringLiteral("10")}},
    // Grid lines of seniority in months or of age: one less.
    {"TMajLgnGrilleDesc1",
     TOuverture::CommunPaie,
     [](OuverturesAvecEtape& f) {
         f.executer(f.cPaie(),
                    {QStringLiteral("INSERT INTO GRILLE (GRI_CODE, GRI_REF_VAL_E1, GRI_REF_VAL_E2) VALUES "
                                    "('GOUV', 'MOISANCIEN', 'AGE')"),
                     QStringLiteral("INSERT INTO LIGNE_GRILLE (GRI_CODE, LGR_VAL_E1, LGR_VAL_E2) VALUES "
                                    "('GOUV', '12', '18')")});
     },
     "SELECT LGR_VAL_E1, LGR_VAL_E2 FROM LIGNE_GRILLE WHERE GRI_CODE = 'GOUV'",
     {QStringLiteral("11|17")}},
    // DUCS labels of the firm brought to the reference's.
    {"TMajLibelleDUCS",
     TOuverture::CommunPaie,
     [](OuverturesAvecEtape& f) {
         f.executer(f.cPaieCD(),
                    {QStringLiteral("INSERT INTO LIBELLE_DUCS VALUES ('URSSAF', 'UOUV', 'Réduction', "
                                    "'9.99', TRUE, FALSE, 3)")});
     },
     "SELECT TB_CODE, LD_CODE, LD_LIB FROM LIBELLE_DUCS WHERE LD_CODE = 'UOUV'",
     {QStringLiteral("URSSAF|UOUV|Réduction")}},
    // CICE details of a shifted 2018 dossier: period 1 is December 2017, the others one earlier.
    {"TMajCICE2018",
     TOuverture::DossierPaie,
     [](OuverturesAvecEtape& f) {
         f.executer(f.basePaie(kMillesime),
                    {QStringLiteral("UPDATE PARAMETRE SET PAR_PAIE_DECAL = TRUE"),
                     QStringLiteral("DELETE FROM CICE_DETAIL"),
                     QStringLiteral("INSERT INTO CICE_DETAIL (CD_MILLESIME, CD_PERIODE) VALUES (NULL, 1)"),
                     QStringLiteral("INSERT INTO CICE_DETAIL (CD_MILLESIME, CD_PERIODE) VALUES (2018, 5)")});
     },
     "SELECT CD_MILLESIME, CD_PERIODE FROM CICE_DETAIL ORDER BY CD_ID",
     {QStringLiteral("2017|12"), QStringLiteral("2018|4")}},
};

TEST_P(OuverturesAvecEtape, EtapeJoueeParLOuverture) {
    const CasOuverture& c = GetParam();
    const QString chemin = base(c.ouverture);
    c.preparer(*this);
    if (HasFatalFailure())
        return;
    const int attendue = ecrireScript(chemin, QString::fromLatin1(c.etape));
    const qint64 debutJournal = QFileInfo(NomFichierErreurs()).size();
    ouvrir(c.ouverture);
    QString ajoutJournal;
    if (QFile f(NomFichierErreurs()); f.open(QIODevice::ReadOnly) && f.seek(qMax<qint64>(debutJournal, 0)))
        ajoutJournal = AnsiVersUnicode(f.readAll());
    EXPECT_FALSE(ajoutJournal.contains(QStringLiteral("Mise à jour de la base")))
        << ajoutJournal.toStdString();
    EXPECT_EQ(lignes(chemin, QString::fromUtf8(c.lecture)), c.attendu);
    EXPECT_EQ(version(chemin), attendue);
}

INSTANTIATE_TEST_SUITE_P(Ouvertures, OuverturesAvecEtape, ::testing::ValuesIn(kCasOuverture),
                         [](const ::testing::TestParamInfo<CasOuverture>& i) {
                             return std::string(i.param.etape);
                         });

// A payroll firm whose environment file names no statement folder (no RepEtat line) nor program
// folder (no RepProgramme line, as the generated file), its commons, payroll commons and dossier
// opened by a program started from a folder that holds files of the names the steps use: the
// openings run the steps, which leave that folder as it was and each log why, and every base
// passes its block.
class OuverturesSansDossiersReglages : public OuverturesAvecEtape {};

TEST_F(OuverturesSansDossiersReglages, DossierCourantIntact) {
    QByteArray environnement;
    for (const QByteArray& l : test::lireFichier(cabinet.fichierConfiguration).split('\n'))
        if (!l.trimmed().isEmpty() && !l.startsWith("RepEtat="))
            environnement += l.trimmed() + "\r\n";
    {
        QFile f(cabinet.fichierConfiguration);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(environnement);
    }
    const QString courant = dossier.fichier(QStringLiteral("courant"));
    const char* const noms[] = {"2008/OG56_DET3-1.det",
                                "2008/OG56_DET3-1.CDE",
                                "Paie/Solde_Tout_Compte/Solde_Tout_Compte_Detail.cmt",
                                "Paie/Solde_Tout_Compte/Solde_Tout_Compte_Detail1.cmt",
                                "complementcompta.zuv",
                                "ComplementPaie.zuv"};
    for (const char* nom : noms) {
        const QString chemin = courant + u'/' + QLatin1String(nom);
        QDir().mkpath(QFileInfo(chemin).path());
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    const std::pair<TOuverture, const char*> etapes[] = {{TOuverture::Commun, "TMajMenuComplementaire"},
                                                         {TOuverture::CommunPaie, "TMajSupFdpage"},
                                                         {TOuverture::DossierCompta, "TMajCdeOG56"}};
    QList<int> attendues;
    for (const auto& [ouverture, etape] : etapes)
        attendues << ecrireScript(base(ouverture), QString::fromLatin1(etape));
    const qint64 debutJournal = QFileInfo(NomFichierErreurs()).size();
    const QString repCourant = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(courant));
    const auto retour = qScopeGuard([&repCourant] { QDir::setCurrent(repCourant); });
    for (const auto& [ouverture, etape] : etapes) {
        ouvrir(ouverture);
        if (HasFatalFailure())
            return;
    }
    EXPECT_EQ(RepEtat, QString());
    for (const char* nom : noms)
        EXPECT_TRUE(QFile::exists(courant + u'/' + QLatin1String(nom))) << nom;
    QStringList lignesJournal;
    if (QFile f(NomFichierErreurs()); f.open(QIODevice::ReadOnly) && f.seek(debutJournal))
        for (const QString& l :
             AnsiVersUnicode(f.readAll()).split(QRegularExpression(QStringLiteral("[\r\n]+"))))
            if (l.contains(QStringLiteral(" non renseigné (")))
                lignesJournal << l.mid(20);
    EXPECT_EQ(lignesJournal,
              QStringList({QStringLiteral("TMajMenuComplementaire : dossier des programmes non renseigné "
                                          "(RepProgramme), aucun fichier déplacé."),
                           QStringLiteral("TMajSupFdpage : dossier des états non renseigné (RepEtat), aucun "
                                          "fichier supprimé."),
                           QStringLiteral("TMajCdeOG56 : dossier des états non renseigné (RepEtat), aucun "
                                          "fichier supprimé ni renommé.")}));
    for (std::size_t i = 0; i < std::size(etapes); ++i)
        EXPECT_EQ(version(base(etapes[i].first)), attendues[i]) << etapes[i].second;
}

} // namespace
