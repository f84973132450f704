// Another base than the dossier's for the analytic routines and windows: a dossier base made from
// the firm's description, with two hierarchical levels "Région" and "Ville" and the sections given, open
// under the logical name "DB_ANA_AUTRE" while the object lives.
#pragma once
#include "data/U_AccesMoteur.h"
#include "data/U_ZuvDataBase.h"
#include "platform/jet/JetStore.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/Dossiers.h"

#include <initializer_list>

class BaseAnalytiqueAutre {
public:
    // Each section is the text of its VALUES list: "\"N\", \"L\", \"\", \"Lille\"".
    explicit BaseAnalytiqueAutre(std::initializer_list<const char*> Sections) {
        const QString fichier = dossier_.fichier(QStringLiteral("AUTRE.MDB"));
        {
            TJetStore s = test::creerBaseFamille(QStringLiteral("D_COMPTA"), fichier);
            s.executer(QStringLiteral(
                "INSERT INTO PARAMETRE_COMPTA (PAR_CODE, PAR_NIV_ANA, PAR_ANA_LIB_N1, PAR_ANA_LIB_N2, "
                "PAR_ANA_NON_HIERARCHIQUE) VALUES (1, 2, \"Région\", \"Ville\", FALSE)"));
            for (const char* v : Sections)
                s.executer(
                    QStringLiteral("INSERT INTO SECTION_ANA (SEC_N1, SEC_N2, SEC_N3, SEC_LIB) VALUES (%1)")
                        .arg(QString::fromUtf8(v)));
        }
        base_.SetDatabaseName(Nom());
        base_.CreerMoteur(ClasseMoteur(TGenreMoteur::Jet), fichier);
    }
    static QString Nom() { return QStringLiteral("DB_ANA_AUTRE"); }

private:
    test::DossierTemporaire dossier_;
    TZuvDataBase base_;
};
