// Reference data of the firm's commons: the dossiers' legal-status codes, the collaborators'
// rights, the account categories and their check against the reference plans, the agricultural
// plan; the obsolete files of the program and commons folders.
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/CodePages.h"
#include "platform/jet/JetStore.h"
#include "tests/support/FixtureEtapes.h"
#include "tests/support/LignesJet.h"
#include "upgrade/U_CatalogueEtapes.h"
#include "upgrade/reference/U_EtapesCommun.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

class Commun : public FixtureEtapes {
protected:
    void SetUp() override {
        FixtureEtapes::SetUp();
        EnregistrerEtapesMiseAJour();
        commun = cabinet.repCommun + QStringLiteral("/C_COMMUN.MDB");
        compta = cabinet.repCommun + QStringLiteral("/C_COMPTA.MDB");
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("reference.rpt"), true));
    }
    void TearDown() override {
        FermerFichierErreurs();
        FixtureEtapes::TearDown();
    }
    // The lines of the error log that begin (after their time stamp) with this text.
    QStringList journal(const QString& debut) const {
        static const QRegularExpression horodatage(
            QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d "));
        QStringList r;
        for (QString l :
             AnsiVersUnicode(test::lireFichier(NomFichierErreurs())).split(QStringLiteral("\r\n"))) {
            l.remove(horodatage);
            if (l.startsWith(debut))
                r << l;
        }
        return r;
    }
    static void ecrireFichier(const QString& chemin, const QByteArray& contenu) {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << chemin.toStdString();
        f.write(contenu);
    }
    void ecrireDonnees(const QString& contenu) {
        ecrireFichier(cabinet.repBase + QStringLiteral("/donnees.ver"),
                      UnicodeVersAnsi(QString(contenu).replace(u'\n', QStringLiteral("\r\n"))));
    }
    // Three dossiers of their own with these codes; the firm's dossiers get a code of their own.
    void definirStatuts(const QStringList& codes) {
        TJetStore s(commun);
        s.executer(QStringLiteral("UPDATE DOSSIER SET STA_CODE = 'X' + DOS_CODE"));
        for (qsizetype i = 0; i < codes.size(); ++i)
            s.executer(
                QStringLiteral("INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, STA_CODE) VALUES ('%1', 'T%2', %3)")
                    .arg(cabinet.codeCabinet)
                    .arg(i)
                    .arg(codes[i].isNull() ? QStringLiteral("NULL") : u'\'' + codes[i] + u'\''));
    }
    QStringList statuts() const {
        QStringList r;
        for (const QVariantList& l :
             TJetStore(commun)
                 .requete(QStringLiteral(
                     "SELECT STA_CODE FROM DOSSIER WHERE DOS_CODE LIKE 'T*' ORDER BY DOS_CODE"))
                 .lignes)
            r << l.value(0).toString();
        return r;
    }
    QString commun, compta;
};

// Former codes take their new value once; new codes, unknown codes and empty ones stay.
TEST_F(Commun, ConvStatut) {
    const struct {
        QStringList avant, apres;
    } cas[] = {
        {{u"1221"_s, u"5499"_s, u"121310"_s}, {u"5499"_s, u"5499"_s, u"2320"_s}},
        {{u"1"_s, u"3"_s, u"12"_s}, {u"0005"_s, u"0004"_s, u"0024"_s}},
        {{u"999"_s, u"0005"_s, QString()}, {u"999"_s, u"0005"_s, QString()}},
        {{u"12139"_s, u"122252"_s, u"23"_s}, {u"6589"_s, u"5308"_s, u"9300"_s}},
    };
    for (const auto& c : cas) {
        TJetStore(commun).executer(QStringLiteral("DELETE FROM DOSSIER WHERE DOS_CODE LIKE 'T*'"));
        definirStatuts(c.avant);
        ASSERT_TRUE(executerEtape(QStringLiteral("TMajConvStatut"), commun));
        EXPECT_EQ(statuts(), c.apres) << c.avant.join(u',').toStdString();
    }
}

// With the codes unique, "1212" cannot become "5202" once "121" has: the block is rolled back,
// so "121" keeps its former code too.
TEST_F(Commun, ConvStatutAnnuleSurEchec) {
    definirStatuts({QStringLiteral("121"), QStringLiteral("1212")});
    TJetStore(commun).executer(QStringLiteral("CREATE UNIQUE INDEX STA_UNIQUE ON DOSSIER (STA_CODE)"));
    EXPECT_ANY_THROW(executerEtape(QStringLiteral("TMajConvStatut"), commun));
    EXPECT_EQ(statuts(), QStringList({QStringLiteral("121"), QStringLiteral("1212")}));
}

// A right without firm code takes its collaborator's; one whose firm code is set keeps it.
TEST_F(Commun, Collaborateur) {
    TJetStore s(commun);
    s.executer(QStringLiteral("DELETE FROM DOSSIER_COLLABORATEUR_SECURITE"));
    s.executer(QStringLiteral("INSERT INTO COLLABORATEUR (COL_CODE, COL_LIB, CAB_CODE) VALUES ('ZA', 'A', "
                              "'C1'), ('ZB', 'B', 'C2')"));
    s.executer(QStringLiteral(
        "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, SECU_CODE, CAB_CODE, DOS_CODE) VALUES "
        "('ZA', 'S', NULL, 'D1'), ('ZA', 'S', 'AUTRE', 'D2'), ('ZB', 'S', NULL, 'D3'), ('ZC', 'S', NULL, "
        "'D4')"));
    ASSERT_TRUE(executerEtape(QStringLiteral("TMajCollaborateur"), commun));
    EXPECT_EQ(
        test::LignesJet(
            commun,
            QStringLiteral("SELECT DOS_CODE, CAB_CODE FROM DOSSIER_COLLABORATEUR_SECURITE ORDER BY DOS_CODE"),
            u'|', QString()),
        QStringList({u"D1|C1"_s, u"D2|AUTRE"_s, u"D3|C2"_s, u"D4|"_s}));
}

class Categorie : public Commun {
protected:
    void SetUp() override {
        Commun::SetUp();
        TJetStore c(compta);
        // The step's work on this test's categories alone, in place of the generated firm's.
        c.executer(QStringLiteral("DELETE FROM CATEGORIE"));
        c.executer(QStringLiteral("INSERT INTO CATEGORIE (CAT_LIB, CAT_RACINES, PR_CODE) VALUES "
                                  "('Achats', '60', 'PCG'), ('Vide', '', 'PCG')"));
    }
    QStringList categories() const {
        return test::LignesJet(
            compta, QStringLiteral("SELECT CAT_LIB, CAT_RACINES, PR_CODE FROM CATEGORIE ORDER BY CAT_LIB"),
            u'|', QString());
    }
};

// The section of the data script against the plan PCG (roots 401, 411, 512, 6, 7): a new
// category gets its roots in the plan, a category with roots gets the script's, one present with
// none is left alone; roots outside the plan are logged one line each, a row with none left
// writes nothing, an unknown plan and a short row are passed over without a line; what follows
// the section is not read.
TEST_F(Categorie, SectionDuScript) {
    ecrireDonnees(uR"(@AUTRE
Ignorée;601;PCG
@CATEGORIE
passée
; commentaire
CAT_LIB;CAT_RACINES;PR_CODE

"Frais divers";"6064, 6226";PCG
Achats;"601,602,999";PCG
Vide;601;PCG
HorsPlan;"999,888";PCG
Inconnu;601;XXX
Court;601
"Dit ""X"" d'or";7;pcg
@FIN
Après;601;PCG
)"_s);
    ASSERT_TRUE(executerEtape(QStringLiteral("TMajCategorie"), compta));
    EXPECT_EQ(categories().join(u'\n').toStdString(),
              QStringList({u"Achats|601,602|PCG"_s, u"Dit \"X\" d'or|7|pcg"_s,
                           u"Frais divers|6064,6226|PCG"_s, u"Vide||PCG"_s})
                  .join(u'\n')
                  .toStdString());
    EXPECT_EQ(
        journal(u"TMajCategorie"_s).join(u'\n').toStdString(),
        QStringList(
            {u"TMajCategorie : Racine \"999\" non trouvée pour la catégorie \"Achats\" dans le plan de référence \"PCG\""_s,
             u"TMajCategorie : Racine \"999\" non trouvée pour la catégorie \"HorsPlan\" dans le plan de référence \"PCG\""_s,
             u"TMajCategorie : Racine \"888\" non trouvée pour la catégorie \"HorsPlan\" dans le plan de référence \"PCG\""_s})
            .join(u'\n')
            .toStdString());
}

TEST_F(Categorie, SectionAbsente) {
    ecrireDonnees(u"@AUTRE\nx\nCAT_LIB;CAT_RACINES;PR_CODE\nAchats;601;PCG\n"_s);
    try {
        executerEtape(QStringLiteral("TMajCategorie"), compta);
        ADD_FAILURE();
    } catch (const EGestion& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Section \"CATEGORIE\" non trouvée !"));
    }
    EXPECT_EQ(categories(), QStringList({u"Achats|60|PCG"_s, u"Vide||PCG"_s}));
}

class RacinesAGR : public Commun {
protected:
    QStringList plan() const {
        return test::LignesJet(
            commun,
            QStringLiteral(
                "SELECT RR_RAC, RR_LIB FROM RACINE_REFERENCE WHERE PR_CODE = 'AGR' ORDER BY RR_RAC, RR_LIB"),
            u'|', QString());
    }
};

// The former plan: a kept label is renamed, an edited one stays, an obsolete root goes (the PCG
// keeps its own), the new roots arrive; a second run changes nothing.
TEST_F(RacinesAGR, DeuxPassages) {
    TJetStore s(commun);
    s.executer(QStringLiteral(
        "INSERT INTO RACINE_REFERENCE (PR_CODE, RR_RAC, RR_LIB) VALUES "
        "('AGR', '217', 'Amélioration du fonds'), ('AGR', '241', 'Mes reproducteurs'), "
        "('AGR', '207', 'Fonds'), ('AGR', '739', 'Autre'), ('AGR', '36', 'En cours prod B&S Court'), "
        "('PCG', '207', 'Fonds PCG')"));
    QStringList attendu = {u"217|Améliorations des sols et des milieux"_s, u"241|Mes reproducteurs"_s,
                           u"36|Stocks provenant d'immobilisations"_s};
    for (const TRacineAGR& r : RacinesAjouteesAGR)
        attendu << QString::fromUtf8(r.Racine) + u'|' + QString::fromUtf8(r.Libelle);
    attendu.sort();
    for (int passage = 0; passage < 2; ++passage) {
        ASSERT_TRUE(executerEtape(QStringLiteral("TMajRacineRefAGR"), commun));
        QStringList obtenu = plan();
        obtenu.sort();
        EXPECT_EQ(obtenu, attendu) << passage;
    }
    EXPECT_EQ(
        test::LignesJet(
            commun,
            QStringLiteral("SELECT RR_LIB FROM RACINE_REFERENCE WHERE PR_CODE = 'PCG' AND RR_RAC = '207'"),
            u'|', QString()),
        QStringList{u"Fonds PCG"_s});
}

// A root added already by hand ("2070") keeps the others out; with "207" gone there is nothing
// to delete either: only the labels change.
TEST_F(RacinesAGR, NouveauPlanDejaLa) {
    TJetStore(commun).executer(
        QStringLiteral("INSERT INTO RACINE_REFERENCE (PR_CODE, RR_RAC, RR_LIB) VALUES "
                       "('AGR', '2070', 'Fonds'), ('AGR', '745', 'Subventions exploitation'), "
                       "('AGR', '739', 'Autre')"));
    ASSERT_TRUE(executerEtape(QStringLiteral("TMajRacineRefAGR"), commun));
    EXPECT_EQ(plan(), QStringList({u"2070|Fonds"_s, u"739|Autre"_s, u"745|Subventions au revenu"_s}));
}

// Each block is all or nothing. With the labels unique in a plan, "242" cannot take the label
// "241" took: "217" keeps its former label too. With "3111" there already (and the roots unique),
// the roots added before it are taken back, so that a later run, not finding "2070", adds them.
TEST_F(RacinesAGR, BlocsAnnulesSurEchec) {
    const auto sql = [&](const QString& texte) { TJetStore(commun).executer(texte); };
    sql(QStringLiteral(
        "INSERT INTO RACINE_REFERENCE (PR_CODE, RR_RAC, RR_LIB) VALUES "
        "('AGR', '217', 'Amélioration du fonds'), ('AGR', '241', 'Animaux reproducteurs adultes'), "
        "('AGR', '242', 'Animaux reproducteurs jeunes')"));
    sql(QStringLiteral("CREATE UNIQUE INDEX LIB_UNIQUE ON RACINE_REFERENCE (PR_CODE, RR_LIB)"));
    EXPECT_ANY_THROW(executerEtape(QStringLiteral("TMajRacineRefAGR"), commun));
    EXPECT_EQ(plan(), QStringList({u"217|Amélioration du fonds"_s, u"241|Animaux reproducteurs adultes"_s,
                                   u"242|Animaux reproducteurs jeunes"_s}));

    sql(QStringLiteral("DROP INDEX LIB_UNIQUE ON RACINE_REFERENCE"));
    sql(QStringLiteral("DELETE FROM RACINE_REFERENCE WHERE PR_CODE = 'AGR'"));
    sql(QStringLiteral(
        "INSERT INTO RACINE_REFERENCE (PR_CODE, RR_RAC, RR_LIB) VALUES ('AGR', '3111', 'Appros')"));
    sql(QStringLiteral("CREATE UNIQUE INDEX RAC_UNIQUE ON RACINE_REFERENCE (PR_CODE, RR_RAC)"));
    EXPECT_ANY_THROW(executerEtape(QStringLiteral("TMajRacineRefAGR"), commun));
    EXPECT_EQ(plan(), QStringList{u"3111|Appros"_s});
}

// None of the 41 files there: one line each with its full path, and the step ends normally. A
// file that is there goes, whatever the case of its name.
TEST_F(Commun, NettoyerRepExe) {
    const QString programmes = dossier.fichier(QStringLiteral("programmes"));
    QDir().mkpath(programmes);
    const QString repProgramme = RepProgramme;
    RepProgramme = programmes;
    ASSERT_TRUE(executerEtape(QStringLiteral("TNettoyerRepExe"), commun));
    QStringList attendu;
    for (const char* nom : FichiersObsoletesProgramme)
        attendu
            << QStringLiteral("Impossible d'effacer \"%1/%2\" !").arg(programmes, QString::fromLatin1(nom));
    EXPECT_EQ(journal(u"Impossible"_s), attendu);
    EXPECT_EQ(attendu.size(), 41);

    ecrireFichier(programmes + QStringLiteral("/joxzip.BPL"), "x");
    ecrireFichier(programmes + QStringLiteral("/JoxPaie.exe"), "x");
    ASSERT_TRUE(executerEtape(QStringLiteral("TNettoyerRepExe"), commun));
    RepProgramme = repProgramme;
    EXPECT_FALSE(QFile::exists(programmes + QStringLiteral("/joxzip.BPL")));
    EXPECT_TRUE(QFile::exists(programmes + QStringLiteral("/JoxPaie.exe")));
    EXPECT_EQ(journal(u"Impossible"_s).size(), 81);
}

// Without a program folder nothing is deleted, not even in the current folder: one line says so.
TEST_F(Commun, NettoyerRepExeSansRepProgramme) {
    const QString courant = dossier.fichier(QStringLiteral("courant"));
    QDir().mkpath(courant);
    ecrireFichier(courant + QStringLiteral("/JoxZip.bpl"), "x");
    const QString repProgramme = RepProgramme;
    const QString repCourant = QDir::currentPath();
    RepProgramme.clear();
    ASSERT_TRUE(QDir::setCurrent(courant));
    const bool execute = executerEtape(QStringLiteral("TNettoyerRepExe"), commun);
    QDir::setCurrent(repCourant);
    RepProgramme = repProgramme;
    ASSERT_TRUE(execute);
    EXPECT_TRUE(QFile::exists(courant + QStringLiteral("/JoxZip.bpl")));
    EXPECT_EQ(journal(u"TNettoyerRepExe"_s),
              QStringList{u"TNettoyerRepExe : dossier des programmes non renseigné (RepProgramme), aucun "
                          u"fichier supprimé."_s});
    EXPECT_TRUE(journal(u"Impossible"_s).isEmpty());
}

// The two files of the commons folder go; their absence is not reported.
TEST_F(Commun, SupprFicZuv) {
    // One file of each name, in a case of its own unless the commons hold one already.
    for (const QString& nom : {u"jet.ZUV"_s, u"ACCESSCD.zuv"_s})
        if (!QFileInfo::exists(TrouverFichierSansCasse(RepCommun, nom)))
            ecrireFichier(RepCommun + u'/' + nom, "x");
    const QString autre = RepCommun + QStringLiteral("/Autre.zuv");
    ecrireFichier(autre, "x");
    for (int passage = 0; passage < 2; ++passage)
        ASSERT_TRUE(executerEtape(QStringLiteral("TMajSupprFicZuv"), compta));
    EXPECT_FALSE(QFileInfo::exists(TrouverFichierSansCasse(RepCommun, QStringLiteral("Jet.zuv"))));
    EXPECT_FALSE(QFileInfo::exists(TrouverFichierSansCasse(RepCommun, QStringLiteral("AccessCD.zuv"))));
    EXPECT_TRUE(QFile::exists(autre));
    EXPECT_TRUE(journal(u"Impossible"_s).isEmpty());
}

} // namespace
