// The connection details window, headless, on a commons base with presence rows.
#include "data/U_EnregistrementDonnees.h"
#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "environment/miseajour/F_AProposDetailsConnexions.h"
#include "platform/Formats.h"
#include "platform/jet/JetStore.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/Dossiers.h"

#include <QtGui/QFont>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// Holds one open commons base and, once ouvrir() is called, one window on it. Tests add presence
// rows, open the window and compare what its query returns with the texts it shows.
class DetailsConnexions : public ::testing::Test {
protected:
    void SetUp() override {
        EnregistrerCoucheDonnees();
        // The format settings are global, so they are put back to their defaults here; otherwise
        // the expected date texts would depend on what ran earlier in the process.
        FormatSettings() = TFormatSettings();
        chemin = dossier.fichier(QStringLiteral("C_COMMUN.MDB"));
        // The base is created and closed at once, then opened again under the name DB_C_COMMUN,
        // the name presence() uses to reach it.
        test::creerBaseFamille(QStringLiteral("C_COMMUN"), chemin).fermer();
        commun = CreerDataBase(chemin, QStringLiteral("DB_C_COMMUN"), true, QString(),
                               dossier.chemin() + u'/', QString());
    }
    // The window goes first because its query works on the base; releasing the base first would
    // leave the query without its connection.
    void TearDown() override {
        fenetre.reset();
        commun.reset();
    }
    // The date goes into a Jet #...# literal, which is read month first: "12/11/2026" is the 11th
    // of December and shows as 11/12/2026.
    void presence(const QString& code, const QString& date, const QString& appli) {
        ExecuterSQL(
            QStringLiteral("DB_C_COMMUN"),
            QStringLiteral(
                "INSERT INTO UTILISATEUR (UTI_CODE, UTI_DATE_HEURE, UTI_APPLI) VALUES (\"%1\", #%2#, \"%3\")")
                .arg(code, date, appli),
            true);
    }
    // Each row as "COLLABORATEUR|POSTE|DATE_HEURE|APPLI".
    QStringList lignes() const {
        // Walks the window's own query, so the order is the one the grid shows. It moves the
        // cursor and leaves it at the end.
        QStringList l;
        TZuvQuery& q = *fenetre->QueryUTILISATEUR;
        for (q.First(); !q.Eof(); q.Next())
            l << QStringList{q.FieldByName(QStringLiteral("COLLABORATEUR"))->AsString(),
                             q.FieldByName(QStringLiteral("POSTE"))->AsString(),
                             q.FieldByName(QStringLiteral("DATE_HEURE"))->AsString(),
                             q.FieldByName(QStringLiteral("APPLI"))->AsString()}
                     .join(u'|');
        return l;
    }
    // The settings must be in place before show(): no later call here loads the rows, and both the
    // row filter and the top panel depend on them.
    void ouvrir(bool loadBalancing, bool majBase = false, const QString& base = QString()) {
        fenetre = std::make_unique<TFormAProposDetailsConnexions>();
        fenetre->LireModeLoadBalancing = [loadBalancing] { return loadBalancing; };
        fenetre->ModeMajBase = majBase;
        fenetre->NomBase = base;
        fenetre->show();
    }
    QString nombre() const { return fenetre->StaticTextNbrUtilisateurs->text(); }

    test::DossierTemporaire dossier;
    QString chemin;
    std::unique_ptr<TZuvDataBase> commun;
    std::unique_ptr<TFormAProposDetailsConnexions> fenetre;
};

} // namespace

// A code such as "PC02@bob" is split into workstation PC02 and login bob. Bob is inserted first
// but listed second, so the order comes from the login and not from insertion or workstation.
TEST_F(DetailsConnexions, PostesEtUtilisateursTriesParLogin) {
    presence(QStringLiteral("PC02@bob"), QStringLiteral("12/12/2026 10:05:07"), QStringLiteral("P"));
    presence(QStringLiteral("PC01@alice"), QStringLiteral("12/11/2026"), QStringLiteral("C"));
    ouvrir(false);
    EXPECT_EQ(fenetre->windowTitle(), QStringLiteral("Détail connexions"));
    EXPECT_FALSE(fenetre->PanelHaut->isVisible());
    EXPECT_FALSE(fenetre->LabelGestionLB->isVisible());
    // Alice's row was stored without a time, so only the date is shown; bob's has one and shows it
    // after a dash.
    EXPECT_EQ(lignes(), QStringList({QStringLiteral("alice|PC01|11/12/2026|Comptabilité Vantor"),
                                     QStringLiteral("bob|PC02|12/12/2026 - 10:05:07|Salaire Vantor")}));
    EXPECT_EQ(nombre(), QStringLiteral("2"));

    // A new presence shows at the refresh.
    presence(QStringLiteral("PC03@carole"), QStringLiteral("12/12/2026 11:00:00"), QStringLiteral("C"));
    // The row was added while the window was open, so this checks that the button runs the query
    // again and updates the counter too.
    fenetre->BitBtnRafraichir->click();
    EXPECT_EQ(lignes().size(), 3);
    EXPECT_EQ(nombre(), QStringLiteral("3"));
}

// In this mode the codes carry no "@": the whole code is the login and the workstation stays
// empty. Sorting on the first column can then use UTI_CODE directly.
TEST_F(DetailsConnexions, ModeLoadBalancing) {
    presence(QStringLiteral("bob"), QStringLiteral("12/12/2026 10:05:07"), QStringLiteral("C"));
    presence(QStringLiteral("alice"), QStringLiteral("12/12/2026 09:00:00"), QStringLiteral("C"));
    ouvrir(true);
    EXPECT_TRUE(fenetre->LabelGestionLB->isVisible());
    EXPECT_EQ(lignes(), QStringList({QStringLiteral("alice||12/12/2026 - 09:00:00|Comptabilité Vantor"),
                                     QStringLiteral("bob||12/12/2026 - 10:05:07|Comptabilité Vantor")}));
    EXPECT_TRUE(fenetre->TexteRequete(1).endsWith(QStringLiteral("ORDER BY UTI_CODE")));
}

// When an upgrade is refused, the list is limited to the users who block it. For a payroll base,
// alice's "C" row is left out and the two "P" rows remain, so the counter says 2 and not 3.
TEST_F(DetailsConnexions, MiseAJourDeLaPaieRefusee) {
    presence(QStringLiteral("PC01@alice"), QStringLiteral("12/12/2026 10:00:00"), QStringLiteral("C"));
    presence(QStringLiteral("PC02@bob"), QStringLiteral("12/12/2026 10:05:07"), QStringLiteral("P"));
    presence(QStringLiteral("PC03@carole"), QStringLiteral("12/12/2026 10:06:00"), QStringLiteral("P"));
    ouvrir(false, true, QStringLiteral("C_PAIEZUV"));
    EXPECT_TRUE(fenetre->PanelHaut->isVisible());
    EXPECT_EQ(fenetre->LabelMaj1->text(),
              QStringLiteral("Mise à jour de la base de données (C_PAIEZUV) impossible !"));
    EXPECT_EQ(fenetre->LabelMaj3->text(), QStringLiteral("Salaire Vantor - Liaison Excel"));
    EXPECT_EQ(lignes().size(), 2);
    for (const QString& l : lignes())
        EXPECT_TRUE(l.endsWith(QStringLiteral("|Salaire Vantor"))) << l.toStdString();
    EXPECT_EQ(nombre(), QStringLiteral("2"));

    // The programs to quit depend on the family: C_PAIE2023 gives the same text as C_PAIEZUV
    // above, and C_COMMUN, shared by both applications, names all three programs.
    const QPair<QString, QString> programmes[] = {
        {QStringLiteral("C_COMMUN"), QStringLiteral("Comptabilité Vantor - Salaire Vantor - Liaison Excel")},
        {QStringLiteral("C_PAIE2023"), QStringLiteral("Salaire Vantor - Liaison Excel")},
        {QStringLiteral("C_PLAQ"), QStringLiteral("Comptabilité Vantor - Liaison Excel")},
    };
    for (const auto& [base, texte] : programmes)
        EXPECT_EQ(TFormAProposDetailsConnexions::ProgrammesAQuitter(base), texte);
}

// The logins and the times are in opposite orders, alice at 11:00 and bob at 10:00, so a change of
// sort column is visible in the first row.
TEST_F(DetailsConnexions, DeuxClicsSurUnTitreUnSeulMarqueur) {
    presence(QStringLiteral("PC01@alice"), QStringLiteral("12/12/2026 11:00:00"), QStringLiteral("C"));
    presence(QStringLiteral("PC02@bob"), QStringLiteral("12/12/2026 10:00:00"), QStringLiteral("P"));
    ouvrir(false);
    EXPECT_EQ(fenetre->Titres(),
              QStringList({QStringLiteral("Login Windows >"), QStringLiteral("Poste"),
                           QStringLiteral("Date connexion"), QStringLiteral("Application")}));
    // The second click on the same title must neither add another ">" nor reverse the order: bob,
    // the earlier connection, stays first.
    fenetre->TitreClick(2);
    fenetre->TitreClick(2);
    EXPECT_EQ(fenetre->Titres(),
              QStringList({QStringLiteral("Login Windows"), QStringLiteral("Poste"),
                           QStringLiteral("Date connexion >"), QStringLiteral("Application")}));
    // Counted over all the titles joined together, so a marker left on the old column would be
    // caught as well as a doubled one.
    EXPECT_EQ(fenetre->Titres().join(QString()).count(u'>'), 1);
    EXPECT_TRUE(fenetre->DBGridDetailsConnexions->model()
                    ->headerData(2, Qt::Horizontal, Qt::FontRole)
                    .value<QFont>()
                    .bold());
    // The bold font must leave the former sort column when it moves to the new one.
    EXPECT_FALSE(fenetre->DBGridDetailsConnexions->model()
                     ->headerData(0, Qt::Horizontal, Qt::FontRole)
                     .value<QFont>()
                     .bold());
    // Stops the test here if rows are missing, since first() on an empty list is not allowed.
    ASSERT_EQ(lignes().size(), 2);
    EXPECT_TRUE(lignes().first().startsWith(QStringLiteral("bob|"))) << "sorted by the connection time";
    EXPECT_EQ(nombre(), QStringLiteral("2"));
}
