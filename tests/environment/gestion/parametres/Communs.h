// A small firm "A" for the management-layer routines: commons (C_COMMUN.MDB, made from the firm's
// description) and the base of dossier 0042 (D_COMPTA.MDB), reachable as DB_C_COMMUN and
// DB_D_COMPTA. M(12.5) is an amount, rounded half away from zero.
#pragma once
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/Monnaie.h"
#include "platform/jet/JetStore.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/Dossiers.h"
#include "tests/support/GardeCrochets.h"
#include <QtCore/QHash>
#include <gtest/gtest.h>
#include <memory>

inline Monnaie M(double v) {
    return Monnaie::depuisDouble(v, Arrondi::AuPlusProcheLoinDeZero);
}

namespace test {

// Gives a test two Jet files in a temporary directory, the database objects that the routines look
// up by name, and dossier A/0042 as the current one. SetUp writes the files anew before each test,
// so a test may alter rows freely. The context, the settings and the parameter map are
// process-wide instead, which is why TearDown has to put them back.
class CabinetGestion : public ::testing::Test {
protected:
    void SetUp() override {
        EnregistrerMoteurJet();
        {
            // The TJetStore lives in its own block, so it is gone before a TZuvDataBase is created
            // on the same file further down.
            TJetStore c = test::creerBaseFamille(QStringLiteral("C_COMMUN"),
                                                 dossier.fichier(QStringLiteral("C_COMMUN.MDB")));
            // The rows differ in what the tests compare: firm B is not linked and firm C has no
            // address; 0042 has blanks around its title and name, 0043 has no payroll address.
            // DOS_FORCER_CAB_CODE is O, C and N for 0042, 0043 and 0044.
            for (const char* sql : {
                     "INSERT INTO CABINET (CAB_CODE, CAB_ADR_EMAIL, CAB_YAV_CLIENT) VALUES (\"A\", "
                     "\"cabinet@a.fr\", \"O\")",
                     "INSERT INTO CABINET (CAB_CODE, CAB_ADR_EMAIL, CAB_YAV_CLIENT) VALUES (\"B\", "
                     "\"cabinet@b.fr\", \"N\")",
                     "INSERT INTO CABINET (CAB_CODE, CAB_ADR_EMAIL, CAB_YAV_CLIENT) VALUES (\"C\", \"\", "
                     "\"O\")",
                     "INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, DOS_TITRE, DOS_RS, DOS_PRENOM, DOS_MORALE, "
                     "DOS_ADR_EMAIL, "
                     "DOS_ADR_EMAIL_PAIE, DOS_FORCER_CAB_CODE) VALUES (\"A\", \"0042\", \" SARL \", \" "
                     "Martin \", \"Jean\", "
                     "TRUE, \"dossier@a.fr\", \"paie@a.fr\", \"O\")",
                     "INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, DOS_TITRE, DOS_RS, DOS_PRENOM, DOS_MORALE, "
                     "DOS_ADR_EMAIL, "
                     "DOS_ADR_EMAIL_PAIE, DOS_FORCER_CAB_CODE) VALUES (\"A\", \"0043\", \"\", \"Durand\", \" "
                     "Marie \", "
                     "FALSE, \"durand@a.fr\", \"\", \"C\")",
                     "INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, DOS_TITRE, DOS_RS, DOS_PRENOM, DOS_MORALE, "
                     "DOS_ADR_EMAIL, "
                     "DOS_ADR_EMAIL_PAIE, DOS_FORCER_CAB_CODE) VALUES (\"A\", \"0044\", \"M.\", \"Petit\", "
                     "\"Paul\", "
                     "FALSE, \"\", \"\", \"N\")",
                     "INSERT INTO LANGUES (LAN_CONTEXTE, LAN_LIB_FR, LAN_LIB_L1, LAN_LIB_L2) VALUES "
                     "(\"Menu\", \"Fichier\", "
                     "\"File \", \"Datei\")",
                 })
                c.executer(QString::fromLatin1(sql));
        }
        {
            // The dossier base, its structure file DB_D_COMPTA.STRUCT beside it.
            TJetStore d =
                test::creerBaseFamille(QStringLiteral("D_COMPTA"),
                                       dossier.fichier(QStringLiteral("D_COMPTA.MDB")), dossier.chemin());
            // Dates between # signs are month/day/year. In the D rows the two rates are not
            // inverses (1/1.20 is 0.833, not 0.80), so a result shows which column was read.
            for (const char* sql : {
                     "(\"D\", #01/10/2024#, 1.10, 0.90)",
                     "(\"D\", #01/20/2024#, 1.20, 0.80)",
                     "(\"D\", #01/30/2024#, 1.30, 0.70)",
                     "(\"L\", #06/01/2030#, 0.85, 1.18)",
                 })
                d.executer(
                    QStringLiteral(
                        "INSERT INTO PARITES_JOUR (PARITES_CODE, PARITES_JOUR_DATE, PARITES_JOUR_TAUX, "
                        "PARITES_JOUR_TAUX_DIV) VALUES ") +
                    QString::fromLatin1(sql));
            // A derived fixture adds its rows while the store is still open. The call reaches the
            // override because SetUp runs after construction.
            completerCompta(d);
        }
        commun = base(QStringLiteral("DB_C_COMMUN"), QStringLiteral("C_COMMUN.MDB"));
        compta = base(QStringLiteral("DB_D_COMPTA"), QStringLiteral("D_COMPTA.MDB"));
        ParametreDossierCrochet = &parametre;
        // The map is replaced as a whole: a test starts with this single parameter and must add
        // the others it needs.
        parametres() = {{QStringLiteral("PAR_MULTI_DEVISE_DIV"), false}};
        ouvrir(QStringLiteral("A"), QStringLiteral("0042"));
    }
    void TearDown() override {
        // A leftover dossier code or application bit would change the branch taken by the next
        // test.
        ContexteGestion() = TContexteGestion();
        ViderReglagesEnvironnement();
        AppliEnCours = 0;
        parametres().clear();
    }
    // Further tables of the dossier base for a derived fixture.
    virtual void completerCompta(TJetStore&) {}
    std::unique_ptr<TZuvDataBase> base(const QString& nom, const QString& fichier) {
        auto b = std::make_unique<TZuvDataBase>();
        b->SetDatabaseName(nom);
        b->CreerMoteur(ClasseMoteur(TGenreMoteur::Jet), dossier.fichier(fichier));
        return b;
    }
    // Changes the two codes only; the bases and the other fields of the context records stay as
    // they were.
    static void ouvrir(const QString& cab, const QString& dos) {
        ContexteGestion().EnregCabinet.CAB_CODE = cab;
        ContexteGestion().EnregDossier.DOS_CODE = dos;
    }
    // Parameters of the dossier (PARAMETRE row) as the accounting data module would answer them.
    static QHash<QString, QVariant>& parametres() {
        static QHash<QString, QVariant> p;
        return p;
    }
    // Throws for an absent column, so a routine that reads a parameter the test did not prepare
    // fails instead of working on a null value.
    static QVariant parametre(const QString& colonne) {
        if (!parametres().contains(colonne))
            throw Exception(QStringLiteral("PARAMETRE: Champ '%1' non trouvé.").arg(colonne));
        return parametres().value(colonne);
    }

    // Members are destroyed in reverse order, so the databases go before the directory that holds
    // their files. This declaration must stay ahead of them.
    DossierTemporaire dossier;
    std::unique_ptr<TZuvDataBase> commun, compta;
    GardeCrochets<decltype(ParametreDossierCrochet)> crochetParametre{ParametreDossierCrochet, vides};
};

} // namespace test
