// A small firm base for the table and cascade tests: a structure file, a Jet store holding the
// same tables, the database component on the recording engine or on the Jet engine, and an
// integrity definition (scratch tables, T_DOSSIER and T_JOURNAL named apart from the firm's own)
// CLIENT <- T_DOSSIER <- PIECE <- LIGNE, with TRANSFERT linked twice to CLIENT.
#pragma once
#include "data/U_Relations.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvTable.h"
#include "tests/data/table/MoteurTest.h"
#include "tests/support/Dossiers.h"
#include <gtest/gtest.h>
#include <optional>

namespace test {

inline const char* const kStructureTest =
    "#STRUCTURE VERSION: 1\r\n"
    "CLIENT;CLI_CODE;VARCHAR;10;N;O;\r\n"
    "CLIENT;CLI_NOM;VARCHAR;40;O;N;\r\n"
    "CLIENT;CLI_NOTE;MEMO;;O;N;\r\n"
    "CLIENT;CLI_ACTIF;BOOLEAN;;N;N;\r\n"
    "T_DOSSIER;DOS_CODE;VARCHAR;10;N;O;\r\n"
    "T_DOSSIER;DOS_NUM;INTEGER;;N;O;\r\n"
    "T_DOSSIER;CLI_CODE;VARCHAR;10;O;N;\r\n"
    "T_DOSSIER;DOS_LIB;VARCHAR;40;O;N;\r\n"
    "PIECE;PIE_ID;AUTOINC;;N;O;\r\n"
    "PIECE;DOS_CODE;VARCHAR;10;N;N;\r\n"
    "PIECE;DOS_NUM;INTEGER;;N;N;\r\n"
    "PIECE;PIE_LIB;VARCHAR;40;O;N;\r\n"
    "LIGNE;LIG_ID;INTEGER;;N;O;\r\n"
    "LIGNE;PIE_ID;INTEGER;;N;N;\r\n"
    "LIGNE;LIG_MT;FLOAT;;N;N;\r\n"
    "TRANSFERT;TRF_ID;INTEGER;;N;O;\r\n"
    "TRANSFERT;CLI_SOURCE;VARCHAR;10;O;N;\r\n"
    "TRANSFERT;CLI_DEST;VARCHAR;10;O;N;\r\n"
    "T_JOURNAL;JOU_TEXTE;VARCHAR;40;O;N;\r\n"
    "VERSION;VER_NUM;INTEGER;;O;N;\r\n"
    "#INDEX\r\n"
    "CLIENT;PK_CLIENT;P;CLI_CODE;A\r\n"
    "T_DOSSIER;PK_DOSSIER;P;DOS_CODE;A;DOS_NUM;A\r\n"
    "T_DOSSIER;IDX_CLIENT;N;CLI_CODE;A\r\n"
    "PIECE;PK_PIECE;P;PIE_ID;A\r\n"
    "PIECE;IDX_DOSSIER;N;DOS_CODE;A;DOS_NUM;A\r\n"
    "LIGNE;PK_LIGNE;P;LIG_ID;A\r\n"
    "TRANSFERT;PK_TRANSFERT;P;TRF_ID;A\r\n"
    "#TABLES\r\n"
    "CLIENT\r\nT_DOSSIER\r\nPIECE\r\nLIGNE\r\nTRANSFERT\r\nT_JOURNAL\r\nVERSION\r\n";

// The engine under the base: the scriptable test engine (statements recorded, errors injected),
// or the Jet engine itself on the same kind of store file.
enum class TMoteur { Enregistreur, Jet };

class BaseTest : public ::testing::Test {
protected:
    virtual TMoteur Moteur() const { return TMoteur::Enregistreur; }

    void SetUp() override {
        dossier.ecrire(QStringLiteral("DB_TEST.STRUCT"), QByteArray(kStructureTest));
        const QString chemin = dossier.fichier(QStringLiteral("D_TEST.MDB"));
        store.emplace(TJetStore::creer(chemin));
        TJetStore& s = *store;
        s.executer(
            QStringLiteral("CREATE TABLE CLIENT (CLI_CODE TEXT(10) NOT NULL PRIMARY KEY, CLI_NOM TEXT(40), "
                           "CLI_NOTE MEMO, CLI_ACTIF YESNO)"));
        s.executer(
            QStringLiteral("CREATE TABLE T_DOSSIER (DOS_CODE TEXT(10), DOS_NUM LONG, CLI_CODE TEXT(10), "
                           "DOS_LIB TEXT(40), CONSTRAINT PK_DOSSIER PRIMARY KEY (DOS_CODE, DOS_NUM))"));
        s.executer(
            QStringLiteral("CREATE TABLE PIECE (PIE_ID COUNTER PRIMARY KEY, DOS_CODE TEXT(10), DOS_NUM LONG, "
                           "PIE_LIB TEXT(40))"));
        s.executer(
            QStringLiteral("CREATE TABLE LIGNE (LIG_ID LONG PRIMARY KEY, PIE_ID LONG, LIG_MT DOUBLE)"));
        s.executer(QStringLiteral("CREATE TABLE TRANSFERT (TRF_ID LONG PRIMARY KEY, CLI_SOURCE TEXT(10), "
                                  "CLI_DEST TEXT(10))"));
        s.executer(QStringLiteral("CREATE TABLE T_JOURNAL (JOU_TEXTE TEXT(40))"));
        // VERSION as every base of the firm holds it (one number, no key), which the data layer reads
        // whole by its name (hors-description: the store is the engine's alone).
        s.executer(QStringLiteral("CREATE TABLE VERSION (VER_NUM LONG)"));
        base.SetDatabaseName(QStringLiteral("DB_TEST"));
        base.SetRepertoireStructure(dossier.chemin() + u'/');
        if (Moteur() == TMoteur::Jet) {
            EnregistrerMoteurJet();
            base.CreerMoteur(ClasseMoteur(TGenreMoteur::Jet), chemin);
        } else {
            auto m = std::make_unique<MoteurTest>(chemin);
            moteur = m.get();
            base.AdopterMoteur(std::move(m));
        }
        base.Open();
    }

    // Statements sent since the last clearing (the recording engine only).
    void viderJournal() {
        if (moteur) {
            moteur->journal.clear();
            moteur->lots.clear();
        }
    }

    // The definition of the firm's tables, children before parents.
    void InstallerIntegrite() {
        auto& d = TIntegritesBase::Installer(base);
        TTableIntegrite* ligne = d.AjouterRelation(QStringLiteral("LIGNE"), {});
        TTableIntegrite* piece = d.AjouterRelation(QStringLiteral("PIECE"), {ligne});
        TTableIntegrite* dossierN = d.AjouterRelation(QStringLiteral("T_DOSSIER"), {piece});
        TTableIntegrite* source =
            d.AjouterRelation(QStringLiteral("TRANSFERT"), {}, QStringLiteral("CLI_SOURCE"));
        TTableIntegrite* dest =
            d.AjouterRelation(QStringLiteral("TRANSFERT__2"), {}, QStringLiteral("CLI_DEST"));
        d.AjouterRelation(QStringLiteral("CLIENT"), {dossierN, source, dest});
    }

    void executer(const QString& jet) { store->executer(jet); }
    qint64 compter(const QString& table, const QString& where = QString()) {
        const TJetResultat r =
            store->requete(QStringLiteral("SELECT COUNT(*) FROM %1%2")
                               .arg(table, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
        return r.lignes.value(0).value(0).toLongLong();
    }
    QVariant valeur(const QString& jet) { return store->requete(jet).lignes.value(0).value(0); }

    std::unique_ptr<TZuvTable> table(const QString& nom, TZuvModeChargement mode) {
        auto t = std::make_unique<TZuvTable>();
        t->SetDatabaseName(QStringLiteral("DB_TEST"));
        t->SetTableName(nom);
        t->SetModeChargement(mode);
        return t;
    }

    DossierTemporaire dossier;
    std::optional<TJetStore> store; // the file's shared connection, as another user sees it
    TZuvDataBase base;
    MoteurTest* moteur = nullptr; // the recording engine, when it is the one under the base
};

// A fixture run once on each engine.
template <class Base> class SurChaqueMoteur : public Base, public ::testing::WithParamInterface<TMoteur> {
protected:
    TMoteur Moteur() const override { return this->GetParam(); }
};

inline std::string NomMoteur(const ::testing::TestParamInfo<TMoteur>& info) {
    return info.param == TMoteur::Jet ? "Jet" : "Enregistreur";
}

} // namespace test
