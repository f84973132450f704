// The relief window of 2012: its list of employees, the reset of the establishments, and the
// window itself shown by its step, driven through its components' names.
#include "FixtureRecalcul.h"

#include "foundation/noyau/U_ImpressionTexte.h"
#include "foundation/theme/mdBUTTONS.h"
#include "upgrade/U_EtapeMiseAJour.h"
#include "upgrade/paie/F_MajVaresk2011.h"
#include "upgrade/paie/U_MajVaresk2011.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>

using namespace Qt::StringLiterals;

namespace {

// Checks which employees the 2012 relief window lists, how an establishment's ETA_AVANC is
// rewritten, and that the window's buttons lead to that rewrite or leave the data alone. SetUp
// places four activities around the edges of the period; liste reads them from a given year's
// base, and avancements reads the establishments back. The window is modal, so its test queues a
// callback before running the step, and the callback acts once the window's own event loop is
// running.
class Varesk2011 : public FixtureRecalcul {
protected:
    void SetUp() override {
        FixtureRecalcul::SetUp();
        // The stray spaces around 'Martin ' and ' Jeanne' exercise the trimming. The long first
        // name has 46 characters, so with a space only "Pet" of "Petit" fits within 50.
        executer(basePaie(2020), {u"INSERT INTO SALARIE (SAL_CODE, SAL_NOM, SAL_NOM_MAR, SAL_PRE) VALUES "
                                  u"('S1', 'Nom1', 'Martin ', ' Jeanne'), "
                                  "('S2', 'Nom2', 'Durand', 'Paul'), ('S3', 'Nom3', 'Petit', "
                                  "'Anne-Marie-Louise-Charlotte-Eugenie-Ferdinande'), "
                                  "('S4', 'Nom4', 'Grand', 'Luc')"_s,
                                  u"UPDATE ETABLISSEMENT SET ETA_AVANC = 'FFFFVVV' WHERE ETA_CODE = 'E1'"_s,
                                  u"UPDATE ETABLISSEMENT SET ETA_AVANC = 'F' WHERE ETA_CODE = 'E2'"_s});
        // Activity 1 starts in December 2011 and counts only with the shift; activity 2 starts in
        // February 2012 and counts only without it. Activity 3 ends on 10 January, inside both
        // periods. Activity 4 ends on 1 March, one day after the later period closes, and is in
        // neither.
        activite(1, "E1", "DATESERIAL(2011, 12, 15)");
        activite(2, "#DOS", "DATESERIAL(2012, 2, 15)");
        activite(3, "E2", "DATESERIAL(2010, 4, 1)", "DATESERIAL(2012, 1, 10)");
        activite(4, "E1", "DATESERIAL(2010, 4, 1)", "DATESERIAL(2012, 3, 1)");
    }
    // The list finds its base through the connection name, so the connection is opened first and
    // stays in scope until the lines are built. DOS1 is the code shown for "#DOS".
    QStringList liste(int annee) {
        TConnexionEtape c(u"DB_MAJ_D_PAIE"_s);
        c.OuvrirBaseDossier(base(annee));
        return TListeVaresk2011(u"DB_MAJ_D_PAIE"_s, u"DOS1"_s).Lignes();
    }
    static QString avancements(const QString& chemin) {
        return lignes(chemin, u"SELECT ETA_CODE, ETA_AVANC FROM ETABLISSEMENT ORDER BY ETA_CODE"_s)
            .join(u',');
    }
};

// The period moves one month back with a shift; "#DOS" shows the dossier code; the name is the
// trimmed first name and married name cut to 50 characters; no end date, no " au ".
TEST_F(Varesk2011, ListWithAndWithoutShift) {
    EXPECT_EQ(liste(2012),
              QStringList({u"DOS1 / S2 Paul Durand Activité du 15/02/2012"_s,
                           u"E2 / S3 Anne-Marie-Louise-Charlotte-Eugenie-Ferdinande Pet Activité du "
                           "01/04/2010 au 10/01/2012"_s}));
    // The 2012 file was copied before this change and does not see it, so the next call asks for
    // 2013, which is copied afresh.
    executer(basePaie(2020), {u"UPDATE PARAMETRE SET PAR_PAIE_DECAL = TRUE"_s});
    EXPECT_EQ(liste(2013),
              QStringList({u"E1 / S1 Jeanne Martin Activité du 15/12/2011"_s,
                           u"E2 / S3 Anne-Marie-Louise-Charlotte-Eugenie-Ferdinande Pet Activité du "
                           "01/04/2010 au 10/01/2012"_s}));
    executer(basePaie(2020), {u"DELETE FROM ACTIVITE"_s});
    // With no activity left, the list holds one message line instead of being empty. Year 2020
    // reads the edited file directly.
    EXPECT_EQ(
        liste(2020),
        QStringList(
            {u"Aucun salarié n'a de date de début et/ou de fin d'activité depuis le 1er janvier 2012."_s}));

    QDate debut, fin;
    TListeVaresk2011::Periode(false, debut, fin);
    EXPECT_EQ(std::pair(debut, fin), std::pair(QDate(2012, 1, 1), QDate(2012, 2, 29)));
    // Both bounds move by whole months, so the end goes from 29 February to 31 January, not to 29
    // January.
    TListeVaresk2011::Periode(true, debut, fin);
    EXPECT_EQ(std::pair(debut, fin), std::pair(QDate(2011, 12, 1), QDate(2012, 1, 31)));
}

// In the 14-character case, characters 3 to 12 are kept after XX and the final "AB" is dropped.
// Text of two characters or fewer leaves just "XX".
TEST(Varesk2011Avancement, XXThenCharacters3To12) {
    const std::pair<const char*, const char*> cas[] = {
        {"FFFFVVVVVVVVAB", "XXFFVVVVVVVV"}, {"FV", "XX"}, {"", "XX"}, {"FFF", "XXF"}};
    for (const auto& [avant, apres] : cas)
        EXPECT_EQ(TRecalculVaresk2011::Avancement(QLatin1String(avant)), QLatin1String(apres)) << avant;
}

// Vintage 2011 shows nothing; 2012 shows the window: its list, printing with the two sentences
// and an empty line first, then "Recalculer les bulletins" resets every establishment and closes.
// "&Annuler" only closes. The window is the step's own: called alone, without the upgrade's wait
// window in front of it.
TEST_F(Varesk2011, WindowShownAfter2011) {
    bool vue = false;
    const auto fermer = [&vue] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            vue = true;
            w->close();
        }
    };
    // Queued before the step runs, because a modal window would block the test until something
    // closed it.
    QTimer::singleShot(0, fermer);
    ASSERT_TRUE(executerEtapeSeule(u"TMajVaresk2011"_s, base(2011)));
    // If no window appeared, the callback may still be pending; running it now, while vue is in
    // scope, finds no modal widget and leaves vue false.
    QCoreApplication::processEvents();
    EXPECT_FALSE(vue);

    QList<TTexteAImprimer> imprimes;
    // The replacement collects print requests instead of printing them; the former printer is kept
    // so it can be put back afterwards.
    const TImprimeurTexte avant =
        DefinirImprimeurTexte([&imprimes](const TTexteAImprimer& t) { imprimes << t; });
    QStringList lignesListe;
    QString titre;
    // The cancelling button goes first: both rounds share the 2012 file, and its untouched values
    // can be checked only before the reset.
    for (const char* bouton : {"XPBitBtnRien", "XPBitBtnrRecal"}) {
        // The button name is captured by value and the rest by reference, as those variables
        // outlive the call to the step.
        QTimer::singleShot(0, [&, bouton] {
            auto* fiche = qobject_cast<TFormMajVaresk2011*>(QApplication::activeModalWidget());
            ASSERT_NE(fiche, nullptr);
            titre = fiche->windowTitle();
            auto* liste = fiche->findChild<QListWidget*>(u"ListBox"_s);
            ASSERT_NE(liste, nullptr);
            // Each round refills the list, so without this the second would double the lines
            // compared with the printout.
            lignesListe.clear();
            for (int i = 0; i < liste->count(); ++i)
                lignesListe << liste->item(i)->text();
            auto* edition = fiche->findChild<TXPBitBtn*>(u"XPBitBtnEdition"_s);
            ASSERT_NE(edition, nullptr);
            EXPECT_EQ(edition->text(), u"&Edition"_s);
            // Printing comes before the final button, which closes the window; one print per round
            // makes the two requests expected below.
            edition->click();
            auto* b = fiche->findChild<TXPBitBtn*>(QLatin1String(bouton));
            ASSERT_NE(b, nullptr);
            EXPECT_TRUE(b->font().bold());
            b->click();
        });
        ASSERT_TRUE(executerEtapeSeule(u"TMajVaresk2011"_s, base(2012))) << bouton;
        if (QLatin1String(bouton) == QLatin1String("XPBitBtnRien")) {
            EXPECT_EQ(avancements(base(2012)), u"E1|FFFFVVV,E2|F"_s);
        }
    }
    DefinirImprimeurTexte(avant);
    EXPECT_EQ(titre, u"Réduction Varesk annualisée 2012"_s);
    // "FFFFVVV" keeps its third character onwards behind XX, and "F" has nothing left to keep.
    EXPECT_EQ(avancements(base(2012)), u"E1|XXFFVVV,E2|XX"_s);
    ASSERT_EQ(imprimes.size(), 2);
    const TTexteAImprimer& t = imprimes.first();
    EXPECT_EQ(t.Titre, u"Salariés ayant une date de début et/ou de fin d'activité."_s);
    EXPECT_TRUE(t.Encadre2.startsWith(codeDossier() + u" - "_s)) << t.Encadre2.toStdString();
    ASSERT_EQ(t.Donnees.size(), 3 + lignesListe.size());
    EXPECT_EQ(t.Donnees[0],
              u"Les salariés suivants ont une date de début et/ou de fin d'activité depuis le 1er janvier "
              "2012 (décembre 2011 en décalage de paie)."_s);
    EXPECT_EQ(t.Donnees[1],
              u"Veuillez vérifier la réduction varesk. Assurez-vous d'avoir renseigné pour les salariés "
              "ci-dessous, dans l'onglet \"Exonérations\" :"_s);
    EXPECT_EQ(t.Donnees[2], QString());
    EXPECT_EQ(t.Donnees.mid(3), lignesListe);
    // These are the employees of activities 2 and 3, as the 2012 file has no shift.
    EXPECT_EQ(lignesListe.size(), 2);
}

} // namespace
