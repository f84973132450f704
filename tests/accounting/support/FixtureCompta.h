// The fixtures of the entry tests, layered so that each entry area adds what it needs:
//
// - FixtureDossierCompta: a generated firm whose dossier "0001" (exercise 01/01/2025-31/12/2025,
//   euros) gets the accounting rows the entries need before it opens in the accounting data
//   module with the accounting commons: review date 30/06/2025, final edition 31/01/2025, the
//   journals AC (purchases), VT (sales), BQ (treasury), OD and BQB (treasury, locked up to
//   31/03/2025), general, customer, supplier, collective, VAT, class 2, 6 and 7 accounts with
//   their BALANCE rows, and the firm's parameter rows. A derived fixture adds rows by overriding
//   completerDossier, which runs on the dossier base before it opens.
// - FixtureBaseWeb: the same dossier with its web base, a schema of the private MariaDB server
//   made from the D_QUOREL family (one per test program, dropped afterwards) and connected as
//   the accounting data module's MySQLDataBaseDB_D_COMPTA.
#pragma once
#include "data/U_AccesMoteur.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvQuery.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/donnees/U_CrochetsCopieWeb.h"
#include "environment/donnees/U_TachesMiroir.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "foundation/noyau/U_Test.h"
#include "generateur/StructuresCabinet.h"
#include "platform/DateJour.h"
#include "platform/jet/JetStore.h"
#include "tests/accounting/support/MessageGestion.h"
#include "tests/environment/ouverture/dossiers/FixtureDossiers.h"
#include "tests/support/Serveur.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <functional>

namespace test {

inline double jourCompta(int a, int m, int j) {
    return DateEnJour(QDate(a, m, j));
}
inline Monnaie euros(const char* texte) {
    return Monnaie::depuisDouble(QString::fromLatin1(texte).toDouble(), Arrondi::AuPlusProcheLoinDeZero);
}
// An amount as the tests compare it: "1234.50".
inline QString montantTexte(Monnaie m) {
    return QString::number(m.versDouble(), 'f', 2);
}

} // namespace test

class FixtureDossierCompta : public FixtureDossiers {
protected:
    static QString dossierCompta() { return QStringLiteral("0001"); }

    void SetUp() override {
        FixtureDossiers::SetUp();
        generateur::TOptionsCabinet options;
        options.nbDossiers = 1;
        ouvrirCabinetGenere(options);
        {
            TJetStore base(RepCompta + u'/' + NomRepertoireDossier(cabinet.codeCabinet, dossierCompta()) +
                           QStringLiteral("/D_COMPTA.MDB"));
            TJetTransaction t(base);
            completerDossier(base);
            t.valider();
        }
        {
            TJetStore commun(cabinet.repCommun + QStringLiteral("/C_COMPTA.MDB"));
            completerCommun(commun);
        }
        DataModuleBDDCompta().OuvrirCommun();
        OuvrirDossierGeneral(dossierCompta(), aCompta);
        ASSERT_TRUE(DossierOuvert()) << journal().toStdString();
    }
    void TearDown() override {
        if (DossierOuvert())
            FermerDossierGeneral(aCompta);
        FixtureDossiers::TearDown();
    }

    // The accounting rows of the dossier base, before it opens.
    virtual void completerDossier(TJetStore& base) {
        using test::jourCompta;
        base.executer(QStringLiteral(
                          "UPDATE PARAMETRE_COMPTA SET PAR_REV_DATE = ?, PAR_ED_DEF = ?, PAR_SAISIE_SUPERV = "
                          "\"C\", PAR_ECH = \"N\", PAR_CONTR_DATE = \"N\", PAR_CONTR_JNL = \"OD\""),
                      {jourCompta(2025, 6, 30), jourCompta(2025, 1, 31)});
        base.executer(
            QStringLiteral("INSERT INTO JOURNAL (JNL_CODE, JNL_LIB, JNL_NATURE, ARBOGED_ID, JNL_DATE_BLOQ) "
                           "VALUES (\"BQB\", \"Banque bloquée\", 3, 0, ?)"),
            {jourCompta(2025, 3, 31)});
        const struct {
            const char* code;
            const char* libelle;
            bool collectif;
        } comptes[] = {
            {"C000001", "Client Dupont", false},           {"F000123", "Fournisseur Martin", false},
            {"44566000", "TVA déductible", false},         {"44571000", "TVA collectée", false},
            {"60700000", "Achats de marchandises", false}, {"70700000", "Ventes de marchandises", false},
            {"21540000", "Matériel industriel", false}};
        for (const auto& c : comptes)
            base.executer(
                QStringLiteral(
                    "INSERT INTO COMPTE (CPT_CODE, CPT_LIB, CPT_COL, CPT_ACT, CPT_QTE) VALUES (?, ?, ?, "
                    "\"N\", \"N\")"),
                {QString::fromLatin1(c.code), QString::fromUtf8(c.libelle), c.collectif});
        // One balance row per account, without amounts or review marks.
        base.executer(QStringLiteral(
            "INSERT INTO BALANCE (CPT_CODE, CPT_CATEG, CYC_CODE, BAL_DEB_N, BAL_CRE_N, BAL_DEB_NP1, "
            "BAL_CRE_NP1, BAL_DEB_N_REV, BAL_CRE_N_REV, BAL_DEB_NP1_REV, BAL_CRE_NP1_REV, BAL_REV, "
            "BAL_REV_NP1, COL_CODE_REV, COL_CODE_SUP, COL_CODE_REV_NP1, COL_CODE_SUP_NP1) "
            "SELECT CPT_CODE, \"G\", \"\", 0, 0, 0, 0, 0, 0, 0, 0, \"N\", \"N\", \"\", \"\", \"\", "
            "\"\" FROM COMPTE WHERE CPT_COL = FALSE"));
    }
    // The firm's rows of the accounting commons, before they open.
    virtual void completerCommun(TJetStore&) {}

    // The first column of the first row of a query on the dossier base, as text.
    static QString valeurDossier(const QString& sql) {
        auto q = CreerObjetRequete(QStringLiteral("DB_D_COMPTA"), sql);
        return q->IsEmpty() ? QString() : q->Fields(0)->AsString();
    }
    static void executerDossier(const QString& sql) { ExecuterSQL(QStringLiteral("DB_D_COMPTA"), sql); }
    // The rows of a query on the dossier base, their columns as text joined by "|".
    static QStringList lignesDossier(const QString& sql) {
        auto q = CreerObjetRequete(QStringLiteral("DB_D_COMPTA"), sql);
        QStringList lignes;
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList l;
            for (int i = 0; i < q->FieldCount(); ++i)
                l << q->Fields(i)->AsString();
            lignes << l.join(u'|');
        }
        return lignes;
    }
    // The data module's tables read again after a change made by SQL.
    static void rafraichir(std::initializer_list<TZuvTable* (TDataModuleBDDCompta::*)()> tables) {
        for (auto t : tables)
            (DataModuleBDDCompta().*t)()->Refresh();
    }
};

class FixtureBaseWeb : public FixtureDossierCompta {
protected:
    static QString schemaWeb() {
        return QStringLiteral("d_quorel_%1").arg(QCoreApplication::applicationPid());
    }

    void SetUp() override {
        FixtureDossierCompta::SetUp();
        if (HasFatalFailure())
            return;
        EXIGER_SERVEUR_MARIADB();
        const test::ServeurMariaDB s = test::serveurMariaDB();
        TZuvDataBase& web = DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA;
        web.SetDatabaseName(schemaWeb());
        web.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), QStringLiteral("%1:%2").arg(s.hote).arg(s.port),
                        s.motDePasse, schemaWeb() + QStringLiteral(".MDB"), QString(), s.utilisateur);
        moteurWeb = web.Moteur();
        AccesMoteur::Executer(*moteurWeb, QStringLiteral("DROP DATABASE IF EXISTS ") + schemaWeb());
        AccesMoteur::Executer(*moteurWeb, QStringLiteral("CREATE DATABASE ") + schemaWeb());
        creerTablesWeb();
        web.SetRepertoireStructure(cabinet.repBase);
        web.SetNomFichierStruct(QStringLiteral("DB_D_QUOREL.STRUCT"));
        web.Open();
        ASSERT_TRUE(web.Connected());
    }
    void TearDown() override {
        // The catch-up a test installed (the program's, EnregistrerComptabilite) goes with it.
        CrochetsCopieWeb() = {};
        if (moteurWeb) {
            try {
                AttendreTachesMiroir(); // as the data module does before it closes the web base
                TZuvDataBase& web = DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA;
                web.Close();
                web.Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schemaWeb());
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
        FixtureDossierCompta::TearDown();
    }
    // The tables of the web base in the new schema, with their first rows.
    virtual void creerTablesWeb() {
        // The engine is not yet bound to the schema: names are qualified.
        for (const QString& sql : generateur::CreationTablesMySQL(
                 generateur::FamilleBase(QStringLiteral("D_QUOREL")), schemaWeb()))
            AccesMoteur::Executer(*moteurWeb, sql);
        AccesMoteur::Executer(
            *moteurWeb,
            QStringLiteral("INSERT INTO %1.PARAMETRE (PAR_CODE, PAR_QUOREL, PAR_MODE_PUBLICATION_TESSALD) "
                           "VALUES (1, 1, 0)")
                .arg(schemaWeb()));
    }
    // The columns of the first row of a query on the web base, joined by "|".
    static QString valeurWeb(const QString& sql) {
        auto q = CreerObjetRequeteDAL(DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA, sql);
        QStringList r;
        for (int i = 0; !q->IsEmpty() && i < q->FieldCount(); ++i)
            r << q->Fields(i)->AsString();
        return r.join(u'|');
    }
    static void executerWeb(const QString& sql) {
        ExecuterSQLDAL(DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA, sql);
    }
    // A statement straight to the web engine, "$." standing for the schema (also before the web
    // base is connected).
    void executerSchemaWeb(const QString& sql) {
        AccesMoteur::Executer(*moteurWeb, QString(sql).replace(QStringLiteral("$."), schemaWeb() + u'.'));
    }
    // The web base refuses Operation ("INSERT", "UPDATE", "DELETE") on Table ("panne web") until
    // repaired.
    void panne(const char* Table, const char* Operation) {
        executerSchemaWeb(
            QStringLiteral("CREATE TRIGGER $.panne BEFORE %1 ON $.%2 FOR EACH ROW SIGNAL SQLSTATE '45000' "
                           "SET MESSAGE_TEXT = 'panne web'")
                .arg(QLatin1String(Operation), QLatin1String(Table)));
    }
    void reparer() { executerSchemaWeb(QStringLiteral("DROP TRIGGER IF EXISTS $.panne")); }

    TZuvDAL* moteurWeb = nullptr;
};
