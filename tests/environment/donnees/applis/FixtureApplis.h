// A generated firm opened as the firm opening does (commons and accounting commons for ADMIN),
// completed with small fixtures of the other applications' bases: the SQLite reference bases
// "C_PLAQCD.DB" and "C_GRCD.DB" of the Base folder, the firm's "C_PLAQPERS.MDB", "C_GRPERS.MDB",
// "C_REVISION.MDB", and a first dossier whose "D_IMMO.MDB" holds the fixed-asset tables.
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
#include "foundation/F_Attente.h"
#include "foundation/U_LigneCommande.h"
#include "foundation/U_Registre.h"
#include "foundation/U_Test.h"
#include "generateur/GenerateurCabinet.h"
#include "platform/Chemins.h"
#include "tests/environment/donnees/communs/FixtureCommuns.h"
#include "tests/environment/donnees/compta/BaseDecrite.h"

#include <QtCore/QFileInfo>
#include <sqlite3.h>

namespace test {

// Runs statements on a SQLite file (created when missing).
inline void executerSQLite(const QString& chemin, const std::vector<QByteArray>& instructions) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(chemin.toUtf8().constData(), &db), SQLITE_OK);
    for (const QByteArray& sql : instructions) {
        char* erreur = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, &erreur), SQLITE_OK)
            << sql.constData() << " : " << (erreur ? erreur : "");
        sqlite3_free(erreur);
    }
    sqlite3_close(db);
}

inline QStringList liste(std::initializer_list<const char*> l) {
    QStringList r;
    for (const char* c : l)
        r << QString::fromLatin1(c);
    return r;
}

inline TableDecrite tab(const char* nom, std::initializer_list<const char*> c, std::initializer_list<const char*> cle,
                        std::initializer_list<const char*> index = {}) {
    return TableDecrite{QString::fromLatin1(nom), liste(c), liste(cle), liste(index)};
}

} // namespace test

class FixtureApplis : public FixtureCommuns {
protected:
    void SetUp() override {
        FixtureCommuns::SetUp();
        contexte = ContexteGestion();
        crochets = CrochetsBasesDossier();
        registre = qEnvironmentVariable("OMBRISEL_REGISTRE");
        qputenv("OMBRISEL_REGISTRE", dossier.fichier(QStringLiteral("registre")).toUtf8());
        QDir().mkpath(dossier.fichier(QStringLiteral("registre")));

        generateur::TOptionsCabinet options;
        options.racine = dossier.fichier(QStringLiteral("cabinet"));
        options.nbDossiers = 1;
        options.referencesParColonne = 0;
        options.documentsNonReferences = 0;
        options.anomalies = false;
        options.millesimesPaie = millesimesPaie;
        cabinet = generateur::GenererCabinet(options);
        ModifierParametre(QStringLiteral("/REPBASE="), cabinet.repBase, QStringLiteral("="));
        AjouterParametre(QStringLiteral("/FICHIERCONFIG=") + cabinet.fichierConfiguration);
        // The reference bases open where they are shipped.
        AjouterParametre(QStringLiteral("/BASECDLOCALE-"));
        creerBasesPlaquette();
        creerBasesGuide();
        creerBaseImmo();

        TDataModuleBDDCommun& m = DataModuleBDDCommun();
        m.InitialiserCommun();
        TAttente attente;
        m.OuvrirCommunGeneral(cabinet.codeCabinet, QStringLiteral("ADMIN"), aCompta | aImmo | aPlaq | aORI, &attente);
        DataModuleBDDCompta().OuvrirCommun();
        installerServicesDossier();
    }
    void TearDown() override {
        LibererDataModuleBDDImmo();
        LibererDataModuleBDDGuideRev();
        LibererDataModuleBDDPlaq();
        LibererDataModuleBDDCompta();
        DataModuleBDDCommun().DatabaseC_COMMUN.Close();
        DefinirCodeRegroupementGenerique({});
        DefinirListesFichierCDE({});
        CrochetsBasesDossier() = crochets;
        DefinirBaseDossierSurServeur({});
        DefinirNomSchemaBase({});
        ViderReglagesEnvironnement();
        ContexteGestion() = contexte;
        if (registre.isEmpty())
            qunsetenv("OMBRISEL_REGISTRE");
        else
            qputenv("OMBRISEL_REGISTRE", registre.toUtf8());
        FixtureCommuns::TearDown();
    }

    // The dossier opening with its password checks, as the start-up wires it.
    void installerServicesDossier() {
        EnregistrerBasesDossier();
    }

    // The first dossier made current and its accounting base opened.
    void ouvrirDossierCompta() {
        const QString code = cabinet.codesDossiers.first();
        DataModuleBDDCommun().InitialiserDossier(code);
        ASSERT_TRUE(DataModuleBDDCompta().OuvrirDossier(code)) << journal().toStdString();
    }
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
        TJetStore p = test::creerBaseDecrite(
            cabinet.repCommun + QStringLiteral("/C_PLAQ%1.MDB").arg(radical),
            cabinet.repBase + QStringLiteral("/DB_C_PLAQPERS.STRUCT"),
            {test::tab("VERSION", {"VER_NUM:INTEGER"}, {}),
             test::tab("REGROUPEMENT", {"REG_CODE:VARCHAR:20", "REG_LIB:VARCHAR:50"}, {"REG_CODE"}),
             test::tab("ETAT", {"ETA_CODE:VARCHAR:20", "ETA_LIB:VARCHAR:50", "ETA_DETAIL:BOOLEAN"}, {"ETA_CODE"}),
             test::tab("CONTROLE", {"CON_CODE:VARCHAR:20", "CON_LIB:VARCHAR:50"}, {"CON_CODE"}),
             test::tab("ETAT_REGROUPEMENT", {"ETA_CODE:VARCHAR:20", "REG_CODE:VARCHAR:20", "ER_NIVEAU:INTEGER"},
                       {"ETA_CODE", "REG_CODE"})});
        p.executer(QStringLiteral("INSERT INTO VERSION VALUES (100)"));
        return p;
    }

private:
    // A reference base of the Base folder: its structure file and the SQLite file "<nom>.DB".
    void creerBaseReference(const QString& nom, const std::vector<test::TableDecrite>& tables,
                            std::initializer_list<const char*> lignes) {
        // The structure is written beside a scratch Jet file of the same description.
        test::creerBaseDecrite(dossier.fichier(nom + QStringLiteral(".MDB")),
                               cabinet.repBase + QStringLiteral("/DB_") + nom + QStringLiteral(".STRUCT"), tables);
        std::vector<QByteArray> sql;
        for (const test::TableDecrite& t : tables) {
            QStringList colonnes;
            for (const QString& c : t.colonnes) {
                const QStringList p = c.split(u':');
                const QString type = p[1] == u"VARCHAR"   ? QStringLiteral("VARCHAR(%1)").arg(p[2])
                                     : p[1] == u"BOOLEAN" ? QStringLiteral("BIT")
                                                          : p[1];
                colonnes << p[0] + u' ' + type;
            }
            colonnes << QStringLiteral("CONSTRAINT PrimaryKey PRIMARY KEY (%1)").arg(t.cle.join(u','));
            sql.push_back(QStringLiteral("CREATE TABLE %1 (%2)").arg(t.nom, colonnes.join(QStringLiteral(", "))).toUtf8());
            for (const QString& i : t.index) {
                const QStringList p = i.split(u'=');
                sql.push_back(QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(p[0], t.nom, p[1].split(u';').join(u',')).toUtf8());
            }
        }
        for (const char* l : lignes)
            sql.push_back(QByteArray(l));
        test::executerSQLite(cabinet.repBase + u'/' + nom + QStringLiteral(".DB"), sql);
    }

    void creerBasesPlaquette() {
        creerBaseReference(QStringLiteral("C_PLAQCD"),
                           {test::tab("REGROUPEMENT", {"REG_CODE:VARCHAR:20", "REG_LIB:VARCHAR:50"}, {"REG_CODE"}),
                            test::tab("ETAT", {"ETA_CODE:VARCHAR:20", "ETA_LIB:VARCHAR:50", "ETA_DETAIL:BOOLEAN"}, {"ETA_CODE"}),
                            test::tab("CONTROLE", {"CON_CODE:VARCHAR:20", "CON_LIB:VARCHAR:50"}, {"CON_CODE"}),
                            test::tab("ETAT_REGROUPEMENT", {"ETA_CODE:VARCHAR:20", "REG_CODE:VARCHAR:20", "ER_NIVEAU:INTEGER"},
                                      {"ETA_CODE", "REG_CODE"})},
                           {"INSERT INTO REGROUPEMENT VALUES ('ACT#', 'Actif standard')",
                            "INSERT INTO REGROUPEMENT VALUES ('PAS', 'Passif standard')",
                            "INSERT INTO ETAT VALUES ('BILAN', 'Bilan standard', 1)",
                            "INSERT INTO ETAT VALUES ('CR', 'Compte de résultat', 1)",
                            "INSERT INTO ETAT VALUES ('FIXE', 'Sans détail', 0)",
                            "INSERT INTO ETAT VALUES ('NIV0', 'Regroupé au niveau 0', 1)",
                            "INSERT INTO ETAT_REGROUPEMENT VALUES ('NIV0', 'ACT#', 0)",
                            "INSERT INTO ETAT_REGROUPEMENT VALUES ('CR', 'PAS', 1)",
                            "INSERT INTO CONTROLE VALUES ('C1', 'Contrôle standard')",
                            "INSERT INTO CONTROLE VALUES ('C2', 'Contrôle standard 2')"});
        TJetStore p = creerPlaquettePersonnalisee(QStringLiteral("PERS"));
        for (const char* sql : {"INSERT INTO REGROUPEMENT VALUES ('ACT#', 'Actif du cabinet')",
                                "INSERT INTO ETAT VALUES ('BILAN', 'Bilan du cabinet', FALSE)",
                                "INSERT INTO CONTROLE VALUES ('C1', 'Contrôle du cabinet')"})
            p.executer(QString::fromUtf8(sql));
    }

    void creerBasesGuide() {
        const std::vector<test::TableDecrite> tablesGuide = {
            test::tab("VERSION", {"VER_NUM:INTEGER"}, {}),
            test::tab("CHAPITRE", {"CHA_CODE:VARCHAR:10", "CHA_LIB:VARCHAR:50"}, {"CHA_CODE"}),
            test::tab("LETTRE", {"LET_CODE:VARCHAR:10", "LET_LIB:VARCHAR:50"}, {"LET_CODE"}),
            test::tab("QUESTION", {"QUE_CODE:VARCHAR:10", "QUE_LIB:VARCHAR:50"}, {"QUE_CODE"}),
            test::tab("QUESTION_LETTRE", {"LET_CODE:VARCHAR:10", "CHA_CODE:VARCHAR:10", "QUE_CODE:VARCHAR:10"},
                      {"LET_CODE", "CHA_CODE", "QUE_CODE"}, {"ChaQueKey=CHA_CODE;QUE_CODE"})};
        creerBaseReference(QStringLiteral("C_GRCD"), {tablesGuide.begin() + 1, tablesGuide.end()},
                           {"INSERT INTO CHAPITRE VALUES ('A', 'Chapitre standard')",
                            "INSERT INTO QUESTION_LETTRE VALUES ('L1', 'B', 'Q1')",
                            "INSERT INTO QUESTION_LETTRE VALUES ('L2', 'A', 'Q2')"});
        test::creerBaseDecrite(cabinet.repCommun + QStringLiteral("/C_GRPERS.MDB"),
                               cabinet.repBase + QStringLiteral("/DB_C_GRPERS.STRUCT"), tablesGuide)
            .executer(QStringLiteral("INSERT INTO VERSION VALUES (100)"));
        test::creerBaseDecrite(cabinet.repCommun + QStringLiteral("/C_REVISION.MDB"),
                               cabinet.repBase + QStringLiteral("/DB_C_REVISION.STRUCT"),
                               {test::tab("VERSION", {"VER_NUM:INTEGER"}, {}),
                                test::tab("PARAM_TVA", {"PT_CODE:INTEGER", "PT_TAUX:FLOAT"}, {"PT_CODE"})})
            .executer(QStringLiteral("INSERT INTO VERSION VALUES (100)"));
    }

    // D_IMMO of the first dossier, its IMMOBILISATIONS holding the module's stored fields.
    void creerBaseImmo() {
        QStringList colonnes;
        TDataModuleBDDImmo modele;
        for (int i = 0; i < modele.TableIMMOBILISATIONS->FieldCount(); ++i) {
            TField* f = modele.TableIMMOBILISATIONS->Fields(i);
            if (f->Calcule())
                continue;
            const QString type = f->DataType() == ftCurrency ? QStringLiteral("FLOAT")
                                 : f->DataType() == ftDateTime ? QStringLiteral("DATETIME")
                                                               : TZuvDataBase::NomTypeChamp(f->DataType());
            colonnes << f->FieldName() + u':' + type + (f->DataType() == ftString ? u':' + QString::number(f->Size()) : QString());
        }
        const QString base = repertoireDossier() + QStringLiteral("/D_IMMO.MDB");
        QFile::remove(base);
        TJetStore s = test::creerBaseDecrite(
            base, cabinet.repBase + QStringLiteral("/DB_D_IMMO.STRUCT"),
            {test::tab("VERSION", {"VER_NUM:INTEGER"}, {}),
             test::TableDecrite{QStringLiteral("IMMOBILISATIONS"), colonnes, {QStringLiteral("IM_NUM")}},
             test::tab("SECTION", {"CODE_SEC:VARCHAR:20", "LIB_SEC:VARCHAR:50"}, {"CODE_SEC"}),
             test::tab("REGROUPEMENT_IMMO", {"CODE_REG:VARCHAR:20", "LIB_REG:VARCHAR:50"}, {"CODE_REG"}),
             test::tab("PARAMS", {"PA_CODE:AUTOINC", "PA_COD_JOUR:VARCHAR:4", "PA_DI:VARCHAR:12", "PA_DATE:DATETIME"},
                       {"PA_CODE"}),
             test::tab("CESSION", {"CES_CODE:AUTOINC", "IM_NUM:VARCHAR:6"}, {"CES_CODE"}),
             test::tab("IMMO_MANUELLES", {"IM_NUM:VARCHAR:6", "IMM_ANNEE:INTEGER", "IMM_MT:FLOAT"}, {"IM_NUM", "IMM_ANNEE"}),
             test::tab("IMMO_MANUELLES_FIS", {"IM_NUM:VARCHAR:6", "IMF_ANNEE:INTEGER", "IMF_MT:FLOAT"},
                       {"IM_NUM", "IMF_ANNEE"}),
             test::tab("PLAFOND_VEH_PART", {"PVP_CODE:AUTOINC", "PVP_MT:FLOAT"}, {"PVP_CODE"}),
             test::tab("ARCHIVAGE_IMMO", {"IM_NUM:VARCHAR:6", "ARC_ANNEE:INTEGER", "ARC_VAL:FLOAT"},
                       {"IM_NUM", "ARC_ANNEE"})});
        for (const char* sql : {"INSERT INTO VERSION VALUES (100)",
                                "INSERT INTO SECTION VALUES ('S1', 'Atelier')",
                                "INSERT INTO IMMOBILISATIONS (IM_NUM, IM_LIB, IM_NPCI, IM_SEC, IM_REG, IM_DATE) VALUES "
                                "('000002', 'Tour', '2154', 'S1', 'R2', #03/15/2020#)",
                                "INSERT INTO IMMOBILISATIONS (IM_NUM, IM_LIB, IM_NPCI, IM_SEC, IM_REG, IM_DATE) VALUES "
                                "('000005', 'Fraiseuse', '2183', 'S2', 'R1', #06/01/2021#)",
                                "INSERT INTO IMMOBILISATIONS (IM_NUM, IM_LIB, IM_NPCI, IM_SEC, IM_REG, IM_DATE) VALUES "
                                "('000010', 'Camion', '2182', 'S1', 'R3', #01/10/2019#)",
                                "INSERT INTO ARCHIVAGE_IMMO VALUES ('000005', 2020, 100)",
                                "INSERT INTO ARCHIVAGE_IMMO VALUES ('000005', 2021, 80)",
                                "INSERT INTO ARCHIVAGE_IMMO VALUES ('000010', 2020, 50)",
                                "INSERT INTO IMMO_MANUELLES VALUES ('000010', 2020, 12.5)"})
            s.executer(QString::fromUtf8(sql));
        TJetStore compta(repertoireDossier() + QStringLiteral("/D_COMPTA.MDB"));
        for (const char* sql : {"INSERT INTO COMPTE (CPT_CODE, CPT_LIB, CPT_COL, CPT_ACT) VALUES ('2154', 'Matériel', FALSE, 'O')",
                                "INSERT INTO COMPTE (CPT_CODE, CPT_LIB, CPT_COL, CPT_ACT) VALUES ('2182', 'Transport', FALSE, 'O')"})
            compta.executer(QString::fromUtf8(sql));
    }

protected:
    TContexteGestion contexte;
    TCrochetsBasesDossier crochets;
    QString registre;
    // The payroll vintages generated for each dossier (none unless a fixture asks before SetUp).
    QList<int> millesimesPaie;
    generateur::TCabinetGenere cabinet;
};
