// A generated firm opened as the firm opening does (commons and accounting commons for ADMIN),
// with a few rows in the other applications' bases the generator made: the SQLite reference bases
// "C_PLAQCD.DB" and "C_GRCD.DB" of the Base folder, the firm's "C_PLAQPERS.MDB", and a few assets
// in the first dossier's "D_IMMO.MDB".
#pragma once
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/donnees/D_BDDGuideRev.h"
#include "environment/donnees/D_BDDImmo.h"
#include "environment/donnees/D_BDDPlaq.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/miseajour/U_InitBDD.h"
#include "environment/ouverture/U_BasesApplis.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "environment/securite/U_Securite.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/fichiers/U_Registre.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "generateur/GenerateurCabinet.h"
#include "platform/Chemins.h"
#include "tests/environment/donnees/communs/FixtureCommuns.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/CommunsGeneres.h"
#include "tests/support/GardeCrochets.h"
#include "tests/support/RegistreTemporaire.h"

#include <QtCore/QFileInfo>
#include <sqlite3.h>

namespace test {

// Runs statements on a SQLite file (created when missing).
inline void executerSQLite(const QString& chemin, const std::vector<QByteArray>& instructions) {
    // ASSERT_EQ only leaves this helper, not its caller: after a failed open no statement runs,
    // the test is marked failed, and the calling setup carries on.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(chemin.toUtf8().constData(), &db), SQLITE_OK);
    // There is no surrounding transaction, and EXPECT_EQ does not stop the loop. When one
    // statement fails, it is reported with its SQL and the SQLite message, the rows already
    // inserted stay, and the following statements are still tried.
    for (const QByteArray& sql : instructions) {
        char* erreur = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, &erreur), SQLITE_OK)
            << sql.constData() << " : " << (erreur ? erreur : "");
        // The message is allocated by sqlite3_exec and has to be freed after it has been streamed
        // into the report. On success the pointer is still null, which sqlite3_free accepts.
        sqlite3_free(erreur);
    }
    sqlite3_close(db);
}

// Each byte of a literal becomes one character, so keep these strings to plain ASCII: an accent
// stored as two UTF-8 bytes would come out as two characters. The SQL rows further down use
// fromUtf8 for that reason.
inline QStringList liste(std::initializer_list<const char*> l) {
    QStringList r;
    for (const char* c : l)
        r << QString::fromLatin1(c);
    return r;
}

} // namespace test

// Fixture whose SetUp works in a fixed order: generate the firm, add rows to its files, then open
// the commons. TearDown releases the modules and puts the global state back, so a derived fixture
// that overrides either one must call this version too.
class FixtureApplis : public FixtureCommuns {
protected:
    void SetUp() override {
        FixtureCommuns::SetUp();
        // Copy of the global management context, taken before the openings below can change it;
        // TearDown writes it back.
        contexte = ContexteGestion();

        generateur::TOptionsCabinet options;
        options.racine = dossier.fichier(QStringLiteral("cabinet"));
        // One dossier is enough for the helpers, which take the first entry of the generated
        // lists; with zero, their first() calls would have nothing to return.
        options.nbDossiers = 1;
        options.referencesParColonne = 0;
        options.documentsNonReferences = 0;
        options.anomalies = false;
        options.millesimesPaie = millesimesPaie;
        options.donneesPaie = donneesPaie;
        cabinet = generateur::GenererCabinet(options);
        test::ParametrerCabinetGenere(cabinet);
        // The reference bases open where they are shipped.
        AjouterParametre(QStringLiteral("/BASECDLOCALE-"));
        // The three fills use the paths held in cabinet, so they come after the generation. They
        // also come before the openings, and each works through its own local connection, gone by
        // the time the function returns.
        remplirBasesPlaquette();
        remplirBasesGuide();
        creerBaseImmo();

        test::OuvrirCommunsGeneres(cabinet, aCompta | aImmo | aPlaq | aORI);
        DataModuleBDDCompta().OuvrirCommun();
        installerServicesDossier();
    }
    // Runs the setup backwards: the application modules are released first, then the commons
    // database is closed, then the global hooks and the context are reset, and the parent fixture
    // cleans up last.
    void TearDown() override {
        LibererDataModuleBDDImmo();
        LibererDataModuleBDDGuideRev();
        LibererDataModuleBDDPlaq();
        LibererDataModuleBDDCompta();
        DataModuleBDDCommun().DatabaseC_COMMUN.Close();
        // An empty value replaces each of these process-wide hooks, so that nothing installed
        // during one test is still called in the next.
        DefinirCodeRegroupementGenerique({});
        DefinirListesFichierCDE({});
        DefinirBaseDossierSurServeur({});
        DefinirNomSchemaBase({});
        ViderReglagesEnvironnement();
        ContexteGestion() = contexte;
        FixtureCommuns::TearDown();
    }

    // The dossier opening with its password checks, as the start-up wires it.
    void installerServicesDossier() { EnregistrerBasesDossier(); }

    // The first dossier made current and its accounting base opened.
    void ouvrirDossierCompta() {
        // The dossier is made current in the commons before its accounting base is opened with the
        // same code. A failed opening prints the journal but only leaves this helper, so the test
        // body continues unless it checks for a fatal failure.
        const QString code = cabinet.codesDossiers.first();
        DataModuleBDDCommun().InitialiserDossier(code);
        ASSERT_TRUE(DataModuleBDDCompta().OuvrirDossier(code)) << journal().toStdString();
    }
    // Valid only once SetUp has filled cabinet; creerBaseImmo already relies on it during SetUp.
    QString repertoireDossier() const { return cabinet.repertoiresDossiers.first(); }

    static void ecrireRadical(const QString& radical) {
        EcrireRegistreIni(HKEY_CURRENT_USER, QStringLiteral("Software\\TILGO-DREMU\\JoxPlaquette"),
                          QStringLiteral("Radical"), radical);
    }
    static QString lireRadical() {
        return LireRegistreIni(HKEY_CURRENT_USER, QStringLiteral("Software\\TILGO-DREMU\\JoxPlaquette"),
                               QStringLiteral("Radical"));
    }

    // A personalised plaquette base of the commons named after its radical.
    TJetStore creerPlaquettePersonnalisee(const QString& radical) {
        // The radical completes the file name: "ABC" gives C_PLAQABC.MDB in the commons folder,
        // with the structure of the C_PLAQPERS family. "PERS" would name the very file that
        // remplirBasesPlaquette fills.
        return test::creerBaseFamille(QStringLiteral("C_PLAQPERS"),
                                      cabinet.repCommun + QStringLiteral("/C_PLAQ%1.MDB").arg(radical));
    }

private:
    void remplirBasesPlaquette() {
        // FIXE is the only state added with detail 0. NIV0 is linked to a grouping at level 0 and
        // CR at level 1, while BILAN and FIXE get no link.
        test::executerSQLite(
            cabinet.repBase + QStringLiteral("/C_PLAQCD.DB"),
            {"INSERT INTO REGROUPEMENT (REG_CODE, REG_LIB) VALUES ('ACT#', 'Actif standard')",
             "INSERT INTO REGROUPEMENT (REG_CODE, REG_LIB) VALUES ('PAS', 'Passif standard')",
             "INSERT INTO ETAT (ETA_CODE, ETA_LIB, ETA_DETAIL) VALUES ('BILAN', 'Bilan standard', 1)",
             "INSERT INTO ETAT (ETA_CODE, ETA_LIB, ETA_DETAIL) VALUES ('CR', 'Compte de résultat', 1)",
             "INSERT INTO ETAT (ETA_CODE, ETA_LIB, ETA_DETAIL) VALUES ('FIXE', 'Sans détail', 0)",
             "INSERT INTO ETAT (ETA_CODE, ETA_LIB, ETA_DETAIL) VALUES ('NIV0', 'Regroupé au niveau 0', 1)",
             "INSERT INTO ETAT_REGROUPEMENT (ETA_CODE, REG_CODE, ER_NIVEAU) VALUES ('NIV0', 'ACT#', 0)",
             "INSERT INTO ETAT_REGROUPEMENT (ETA_CODE, REG_CODE, ER_NIVEAU) VALUES ('CR', 'PAS', 1)",
             "INSERT INTO CONTROLE (CON_CODE, CON_LIB) VALUES ('C1', 'Contrôle standard')",
             "INSERT INTO CONTROLE (CON_CODE, CON_LIB) VALUES ('C2', 'Contrôle standard 2')"});
        // ACT#, BILAN and C1 repeat codes of the standard base with other labels, and BILAN also
        // goes from detail 1 to FALSE, so a result shows which base it came from. PAS, CR, FIXE,
        // NIV0 and C2 are added to the standard base only.
        TJetStore p(cabinet.repCommun + QStringLiteral("/C_PLAQPERS.MDB"));
        for (const char* sql :
             {"INSERT INTO REGROUPEMENT (REG_CODE, REG_LIB) VALUES ('ACT#', 'Actif du cabinet')",
              "INSERT INTO ETAT (ETA_CODE, ETA_LIB, ETA_DETAIL) VALUES ('BILAN', 'Bilan du cabinet', FALSE)",
              "INSERT INTO CONTROLE (CON_CODE, CON_LIB) VALUES ('C1', 'Contrôle du cabinet')"})
            p.executer(QString::fromUtf8(sql));
    }

    void remplirBasesGuide() {
        // L2 points to chapter A, inserted just above, whereas L1 points to chapter B, which is
        // not among the rows added here.
        test::executerSQLite(
            cabinet.repBase + QStringLiteral("/C_GRCD.DB"),
            {"INSERT INTO CHAPITRE (CHA_CODE, CHA_LIB) VALUES ('A', 'Chapitre standard')",
             "INSERT INTO QUESTION_LETTRE (LET_CODE, CHA_CODE, QUE_CODE) VALUES ('L1', 'B', 'Q1')",
             "INSERT INTO QUESTION_LETTRE (LET_CODE, CHA_CODE, QUE_CODE) VALUES ('L2', 'A', 'Q2')"});
    }

    // A few assets in the first dossier's generated D_IMMO, and their accounts.
    void creerBaseImmo() {
        TJetStore s(repertoireDossier() + QStringLiteral("/D_IMMO.MDB"));
        // Each sort key gives another order: by number 000002, 000005, 000010; by IM_REG 000005,
        // 000002, 000010; by date 000010, 000002, 000005; by account 000002, 000010, 000005. Jet
        // reads #01/10/2019# as month first, so 10 January. Section S2 of 000005 has no row
        // inserted in SECTION.
        for (const char* sql :
             {"INSERT INTO SECTION (CODE_SEC, LIB_SEC) VALUES ('S1', 'Atelier')",
              "INSERT INTO IMMOBILISATIONS (IM_NUM, IM_LIB, IM_NPCI, IM_SEC, IM_REG, IM_DATE) VALUES "
              "('000002', 'Tour', '2154', 'S1', 'R2', #03/15/2020#)",
              "INSERT INTO IMMOBILISATIONS (IM_NUM, IM_LIB, IM_NPCI, IM_SEC, IM_REG, IM_DATE) VALUES "
              "('000005', 'Fraiseuse', '2183', 'S2', 'R1', #06/01/2021#)",
              "INSERT INTO IMMOBILISATIONS (IM_NUM, IM_LIB, IM_NPCI, IM_SEC, IM_REG, IM_DATE) VALUES "
              "('000010', 'Camion', '2182', 'S1', 'R3', #01/10/2019#)",
              "INSERT INTO ARCHIVAGE_IMMO (IM_NUM, ARC_ANNEE, ARC_VAL) VALUES ('000005', 2020, 100)",
              "INSERT INTO ARCHIVAGE_IMMO (IM_NUM, ARC_ANNEE, ARC_VAL) VALUES ('000005', 2021, 80)",
              "INSERT INTO ARCHIVAGE_IMMO (IM_NUM, ARC_ANNEE, ARC_VAL) VALUES ('000010', 2020, 50)",
              "INSERT INTO IMMO_MANUELLES (IM_NUM, IMM_ANNEE, IMM_MT) VALUES ('000010', 2020, 12.5)"})
            s.executer(QString::fromUtf8(sql));
        TJetStore compta(repertoireDossier() + QStringLiteral("/D_COMPTA.MDB"));
        // Accounts are added for 2154 and 2182 but not for 2183, the account of asset 000005.
        for (const char* sql : {"INSERT INTO COMPTE (CPT_CODE, CPT_LIB, CPT_COL, CPT_ACT) VALUES ('2154', "
                                "'Matériel', FALSE, 'O')",
                                "INSERT INTO COMPTE (CPT_CODE, CPT_LIB, CPT_COL, CPT_ACT) VALUES ('2182', "
                                "'Transport', FALSE, 'O')"})
            compta.executer(QString::fromUtf8(sql));
    }

protected:
    TContexteGestion contexte;
    // Built with the fixture object, hence before SetUp registers the dossier services, and
    // destroyed only after TearDown has finished.
    test::GardeCrochets<TCrochetsBasesDossier> crochets{CrochetsBasesDossier()};
    test::RegistreTemporaire registre;
    // The payroll vintages generated for each dossier (none unless a fixture asks before SetUp),
    // and whether the payroll bases hold the generator's working data (parameter rows only unless
    // a fixture asks).
    QList<int> millesimesPaie;
    bool donneesPaie = false;
    // Filled by SetUp; the folders and dossier codes used by the helpers are read from it, so they
    // mean nothing earlier, for instance in a derived constructor.
    generateur::TCabinetGenere cabinet;
};
