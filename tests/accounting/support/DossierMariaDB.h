// The opened dossier's base moved to a schema of the private MariaDB server: the schema is made
// from the D_COMPTA family and given the rows a test needs, then the accounting data module's
// dossier base reconnects to it and the module's open tables follow (same index). The schema is
// dropped with the object; destroy it after the dossier is closed.
#pragma once
#include "data/U_AccesMoteur.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCompta.h"
#include "generateur/StructuresCabinet.h"
#include "tests/support/Serveur.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace test {

// The rows of an account of the chart and of its balance row (no amounts; review mark and reviewer
// as given) for DossierMariaDB::deplacer, where "%1" names the schema.
inline QStringList lignesCompteMariaDB(const QString& compte, const QString& revision = QStringLiteral("N"),
                                       const QString& reviseur = QString()) {
    return {QStringLiteral("INSERT INTO %1.COMPTE (CPT_CODE, CPT_LIB, CPT_COL, CPT_ACT, CPT_LETTRABLE, "
                           "CPT_DER_LET, CPT_NIV_REL) "
                           "VALUES ('%2', 'Compte', 0, 'N', 'O', '', 3)")
                .arg(QStringLiteral("%1"), compte),
            QStringLiteral("INSERT INTO %1.BALANCE (CPT_CODE, CPT_CATEG, CYC_CODE, BAL_DEB_N, BAL_CRE_N, "
                           "BAL_DEB_NP1, BAL_CRE_NP1, "
                           "BAL_DEB_N_REV, BAL_CRE_N_REV, BAL_DEB_NP1_REV, BAL_CRE_NP1_REV, BAL_REV, "
                           "BAL_REV_NP1, COL_CODE_REV, "
                           "COL_CODE_SUP, COL_CODE_REV_NP1, COL_CODE_SUP_NP1) VALUES ('%2', 'G', '', 0, 0, "
                           "0, 0, 0, 0, 0, 0, "
                           "'%3', 'N', '%4', '', '', '')")
                .arg(QStringLiteral("%1"), compte, revision, reviseur)};
}

class DossierMariaDB {
public:
    // One schema per test program and name.
    explicit DossierMariaDB(const QString& nom)
        : schema_(QStringLiteral("%1_%2").arg(nom).arg(QCoreApplication::applicationPid())) {}
    ~DossierMariaDB() {
        if (!admin_.Moteur())
            return;
        try {
            AccesMoteur::Executer(*admin_.Moteur(), QStringLiteral("DROP DATABASE IF EXISTS ") + schema_);
        } catch (...) {
        }
    }
    DossierMariaDB(const DossierMariaDB&) = delete;
    DossierMariaDB& operator=(const DossierMariaDB&) = delete;

    const QString& schema() const { return schema_; }

    // Makes the schema with these rows (statements where "%1" names the schema) and moves the
    // dossier base there; repBase holds the family's structure files.
    void deplacer(const QString& repBase, const QStringList& lignes) {
        const ServeurMariaDB s = serveurMariaDB();
        const QString hote = QStringLiteral("%1:%2").arg(s.hote).arg(s.port);
        admin_.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), hote, s.motDePasse, QStringLiteral("mysql.MDB"),
                           QString(), s.utilisateur);
        AccesMoteur::Executer(*admin_.Moteur(), QStringLiteral("DROP DATABASE IF EXISTS ") + schema_);
        AccesMoteur::Executer(*admin_.Moteur(), QStringLiteral("CREATE DATABASE ") + schema_);
        for (const QString& sql :
             generateur::CreationTablesMySQL(generateur::FamilleBase(QStringLiteral("D_COMPTA")), schema_))
            AccesMoteur::Executer(*admin_.Moteur(), sql);
        for (const QString& sql : lignes)
            AccesMoteur::Executer(*admin_.Moteur(), sql.arg(schema_));
        TDataModuleBDDCompta& m = DataModuleBDDCompta();
        std::vector<std::pair<TZuvTable*, QString>> ouvertes;
        for (int i = 0; i < NbTablesCompta; ++i)
            if (TZuvTable* t = m.GetTableParIndex(i); t && t->Active()) {
                ouvertes.emplace_back(t, t->IndexName());
                t->Close();
            }
        TZuvDataBase& d = m.DatabaseD_COMPTA;
        d.Close();
        d.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), hote, s.motDePasse, schema_ + QStringLiteral(".MDB"),
                      QString(), s.utilisateur);
        d.SetRepertoireStructure(repBase);
        d.SetNomFichierStruct(QStringLiteral("DB_D_COMPTA.STRUCT"));
        d.Open();
        ASSERT_TRUE(d.Connected());
        for (auto& [t, index] : ouvertes) {
            t->Open();
            if (!index.isEmpty())
                t->SetIndexName(index);
        }
    }

private:
    QString schema_;
    TZuvDataBase admin_;
};

} // namespace test
