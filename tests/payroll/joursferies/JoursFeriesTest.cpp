// The public-holiday calendar over the three JOUR_FERIE tables of a generated firm: movable feasts,
// the search order of EstFerie, the dossier's list, the upkeep of the standard list at creation,
// and the changes made through a view.
#include "payroll/U_GestJourFerie.h"
#include "tests/payroll/donnees/FixturePaie.h"

#include "environment/miseajour/U_InitBDD.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Chemins.h"
#include "platform/dataset/TMemDataSet.h"
#include "platform/jet/JetStore.h"

#include <gtest/gtest.h>

namespace {

// ---- Movable feasts

struct CasPaques {
    int annee;
    QDate paques;
};

// Gregorian Easter can fall from 22 March to 25 April. 1818 and 2285 check the early limit and
// 2038 the late one; 2024 gives an ordinary March date, 2019 and 2025 April ones.
TEST(JoursFeriesMobiles, DimancheDePaques) {
    for (const CasPaques& c : {CasPaques{2019, QDate(2019, 4, 21)}, CasPaques{2024, QDate(2024, 3, 31)},
                               CasPaques{2025, QDate(2025, 4, 20)}, CasPaques{2038, QDate(2038, 4, 25)},
                               CasPaques{1818, QDate(1818, 3, 22)}, CasPaques{2285, QDate(2285, 3, 22)}})
        EXPECT_EQ(TGestJourFerie::ObtenirDatePaques(quint16(c.annee)), c.paques) << c.annee;
}

// Each feast is a fixed distance from Easter, here 31 March 2024: one day later is 1 April, 39
// days later 9 May, 50 days later 20 May, and two days earlier 29 March. The first three also
// cross a month end.
TEST(JoursFeriesMobiles, FetesDerivees2024) {
    EXPECT_EQ(TGestJourFerie::ObtenirDateLundiPaques(2024), QDate(2024, 4, 1));
    EXPECT_EQ(TGestJourFerie::ObtenirDateJeudiAscension(2024), QDate(2024, 5, 9));
    EXPECT_EQ(TGestJourFerie::ObtenirDateLundiPentecote(2024), QDate(2024, 5, 20));
    EXPECT_EQ(TGestJourFerie::ObtenirDateVendrediSaint(2024), QDate(2024, 3, 29));
}

// ---- Calendar over the firm's bases

// One JOUR_FERIE row; actif is ignored for the standard table, which has no such column.
struct Jour {
    // A year of 0 makes the row recur every year; another value ties it to that single date.
    int annee, mois, jour;
    const char* libelle;
    bool actif = true;
};

// Gives each test a firm with the 2025 payroll year. The helpers write and read JOUR_FERIE
// straight through a TJetStore, so the bases can be checked without relying on the calendar under
// test.
class JoursFeries : public FixturePaie {
protected:
    void SetUp() override {
        FixturePaie::SetUp();
        ouvrirCabinetPaie({2025});
    }

    // Pass avecActif as false for the standard base, since an INSERT naming JF_ACTIF would fail on
    // a table without that column.
    static void inserer(const QString& base, const QList<Jour>& jours, bool avecActif = true) {
        TJetStore s(base);
        for (const Jour& j : jours)
            if (avecActif)
                s.executer(QStringLiteral(
                               "INSERT INTO JOUR_FERIE (JF_ANNEE, JF_MOIS, JF_JOUR, JF_LIBELLE, JF_ACTIF) "
                               "VALUES (?, ?, ?, ?, ?)"),
                           {j.annee, j.mois, j.jour, QString::fromUtf8(j.libelle), j.actif});
            else
                s.executer(QStringLiteral("INSERT INTO JOUR_FERIE (JF_ANNEE, JF_MOIS, JF_JOUR, JF_LIBELLE) "
                                          "VALUES (?, ?, ?, ?)"),
                           {j.annee, j.mois, j.jour, QString::fromUtf8(j.libelle)});
    }
    // "year-month-day label [actif]" of every row, in key order.
    static QStringList lignes(const QString& base, bool avecActif = true) {
        TJetStore s(base);
        QStringList l;
        const TJetResultat r = s.requete(
            avecActif
                ? QStringLiteral("SELECT JF_ANNEE, JF_MOIS, JF_JOUR, JF_LIBELLE, JF_ACTIF FROM JOUR_FERIE "
                                 "ORDER BY JF_ANNEE, JF_MOIS, JF_JOUR")
                : QStringLiteral("SELECT JF_ANNEE, JF_MOIS, JF_JOUR, JF_LIBELLE FROM JOUR_FERIE "
                                 "ORDER BY JF_ANNEE, JF_MOIS, JF_JOUR"));
        for (const auto& ligne : r.lignes) {
            // The label goes in last, because chained arg() calls would take a "%1" inside an
            // already inserted label for a marker. Numbers are not padded: 1 September 2025 reads
            // "2025-9-1".
            QString t = QStringLiteral("%1-%2-%3 %4")
                            .arg(ligne.value(0).toInt())
                            .arg(ligne.value(1).toInt())
                            .arg(ligne.value(2).toInt())
                            .arg(ligne.value(3).toString());
            if (avecActif)
                t += ligne.value(4).toBool() ? QStringLiteral(" actif") : QStringLiteral(" inactif");
            l << t;
        }
        return l;
    }
    QString dPaie() const { return baseMillesime(2025); }
    // The reference commons are opened from their local copy, made at the opening.
    static QString cPaieCDOuverte() {
        // Tests put their standard rows in cPaieCD() before the opening, then read the result
        // here, since the calendar's additions and removals land in this copy.
        return TrouverFichierSansCasse(RepertoireAppDataApplication(false), QStringLiteral("C_PAIECD.MDB"));
    }
    // The payroll commons opened without a calendar, so that each test makes its own.
    void ouvrirCommunsSansCalendrier() {
        // The hook has to be emptied before OuvrirCommun; otherwise a calendar could already have
        // done its upkeep before the test builds the one it examines.
        CrochetsPaie().CreerGestJourFerie = {};
        TAttente attente;
        DataModuleBDDPaie().OuvrirCommun(&attente);
    }
};

struct CasRecherche {
    QDate date;
    bool alsaceMoselle;
    bool ferie;
    const char* libelle; // "-": left as it was
};

// The search goes through the dossier, then the firm, then the standard list, and the first row
// found decides. An inactive row therefore answers false, hides the lists after it and still gives
// its label.
TEST_F(JoursFeries, OrdreDeRecherche) {
    inserer(cPaieCD(),
            {{0, 5, 1, "Fête du travail"},
             {0, 5, 8, "Victoire 1945"},
             {0, 7, 14, "Fête nationale"},
             {0, 11, 11, "Armistice"},
             {0, 12, 26, "Saint-Étienne"},
             {2025, 4, 3, "Standard daté"}},
            false);
    // The two 15 August rows differ in activity on purpose: the inactive one dated 2025 wins in
    // 2025, while 2026 falls back on the active every-year row.
    inserer(cPaie(), {{0, 7, 14, "Fête nationale cabinet", false},
                      {2025, 8, 15, "Assomption 2025", false},
                      {0, 8, 15, "Assomption cabinet"},
                      {0, 4, 3, "Cabinet chaque année", false},
                      {0, 12, 26, "Saint-Étienne cabinet", false}});
    // 3 April 2025 is now in all three lists and 26 December too, so the label returned tells
    // which list answered.
    inserer(dPaie(), {{2025, 5, 8, "Victoire travaillée", false},
                      {0, 11, 11, "Armistice dossier"},
                      {2025, 4, 3, "Dossier daté"},
                      {0, 12, 26, "Saint-Étienne dossier", false}});
    // The dossier's rows must be in place by now: its list is read once when loaded, and a later
    // insertion would go unnoticed, as ListeDuDossier shows.
    ASSERT_TRUE(ouvrirDossierPaie(2025));
    TGestJourFerie* g = GestJourFerie();
    ASSERT_NE(g, nullptr);

    // Easter 2025 is 20 April, so 18 April is Good Friday: a holiday with the Alsace-Moselle
    // argument, unknown without it. With that argument 26 December is a holiday even though the
    // dossier and the firm hold it inactive.
    const CasRecherche cas[] = {
        {QDate(2025, 5, 1), false, true, "Fête du travail"},          // standard, every year
        {QDate(2025, 5, 8), false, false, "Victoire travaillée"},     // inactive dated dossier record
        {QDate(2024, 5, 8), false, true, "Victoire 1945"},            // ... of 2025 only
        {QDate(2025, 7, 14), false, false, "Fête nationale cabinet"}, // the firm hides the standard
        {QDate(2025, 8, 15), false, false, "Assomption 2025"},        // dated before every-year
        {QDate(2026, 8, 15), false, true, "Assomption cabinet"},
        {QDate(2025, 11, 11), false, true, "Armistice dossier"}, // the dossier first
        {QDate(2025, 4, 3), false, true, "Dossier daté"},        // dossier over firm over standard
        {QDate(2026, 4, 3), false, false, "Cabinet chaque année"},
        {QDate(2025, 3, 2), false, false, "-"}, // nowhere
        {QDate(2025, 12, 26), false, false, "Saint-Étienne dossier"},
        {QDate(2025, 12, 26), true, true, "Lendemain de Noël"}, // Alsace-Moselle, lists ignored
        {QDate(2025, 4, 18), true, true, "Vendredi Saint"},
        {QDate(2025, 4, 18), false, false, "-"},
        {QDate(2025, 4, 21), true, true, "Lundi de Pâques"}, // added at creation
    };
    for (const CasRecherche& c : cas) {
        // The label is preset so that a look-up finding nothing can be seen to leave the caller's
        // string untouched.
        QString libelle = QStringLiteral("-");
        EXPECT_EQ(g->EstFerie(c.date, libelle, c.alsaceMoselle), c.ferie)
            << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(libelle, QString::fromUtf8(c.libelle)) << c.date.toString(Qt::ISODate).toStdString();
    }
    // A view stays filtered after a look-up.
    g->SetVue(vjfPerso);
    // 11 November is in the dossier and standard lists but not in the firm's, so the look-up has
    // to reach beyond the current view. The loop then checks that the firm's rows alone are
    // visible again.
    g->EstFerie(QDate(2025, 11, 11), false);
    for (g->Liste().First(); !g->Liste().Eof(); g->Liste().Next())
        EXPECT_EQ(g->Liste().FieldByName(QStringLiteral("JF_SOURCE"))->AsString(), QStringLiteral("P"));
}

// Follows the dossier's list through its states: not loaded, loaded, loaded again without effect,
// unloaded, then reloaded.
TEST_F(JoursFeries, ListeDuDossier) {
    inserer(dPaie(), {{0, 6, 2, "Jour du dossier"}});
    ouvrirCommunsSansCalendrier();
    TGestJourFerie g(2025);
    // Without the dossier's list a look-up throws rather than answer from the other two, whose
    // result a dossier row could have overridden.
    EXPECT_THROW(g.EstFerie(QDate(2025, 6, 2), false), EGestJourFerie);
    EXPECT_THROW(g.SetVue(vjfDossier), EGestJourFerie);
    ASSERT_TRUE(ouvrirDossierPaie(2025));

    g.ChargerListeDossier();
    EXPECT_TRUE(g.EstFerie(QDate(2025, 6, 2), false));
    // A second call reads nothing: a row added since stays unknown.
    inserer(dPaie(), {{0, 6, 3, "Ajouté depuis"}});
    g.ChargerListeDossier();
    EXPECT_FALSE(g.EstFerie(QDate(2025, 6, 3), false));
    g.SetVue(vjfDossier);
    // The base now holds two rows and the list still one, which confirms that the second call did
    // not read the base again.
    EXPECT_EQ(g.Liste().RecordCount(), 1);

    // Unloading also drops the current view, and look-ups throw once more. The next load reads the
    // base afresh, so 3 June becomes known.
    g.DechargerListeDossier();
    EXPECT_EQ(g.Vue(), vjfAucune);
    EXPECT_FALSE(g.DossierCharge());
    EXPECT_THROW(g.EstFerie(QDate(2025, 6, 2), false), EGestJourFerie);
    g.ChargerListeDossier();
    EXPECT_TRUE(g.EstFerie(QDate(2025, 6, 3), false));
}

// For 2025, creation removes standard rows dated 2020 or earlier, keeps 2021, and adds the three
// movable feasts for 2023 to 2026. Year 0 rows are spared although 0 is below the limit.
TEST_F(JoursFeries, CreationEntretientLaListeStandard) {
    inserer(cPaieCD(),
            {{0, 1, 1, "Jour de l'an"},
             {2019, 6, 10, "Pentecôte 2019"},
             {2020, 4, 13, "Pâques 2020"},
             {2021, 4, 5, "Pâques 2021"},
             {2024, 4, 1, "Pâques à garder"}},
            false);
    inserer(cPaie(), {{2010, 3, 3, "Cabinet ancien"}});
    ouvrirCommunsSansCalendrier();
    TGestJourFerie g(2025);
    EXPECT_EQ(g.AnneeEnCours(), 2025);
    EXPECT_EQ(g.Vue(), vjfAucune);

    QStringList attendu{QStringLiteral("0-1-1 Jour de l'an"), QStringLiteral("2021-4-5 Pâques 2021")};
    for (int y = 2023; y <= 2026; ++y) {
        attendu << QStringLiteral("%1-%2-%3 Lundi de Pâques")
                       .arg(y)
                       .arg(TGestJourFerie::ObtenirDateLundiPaques(quint16(y)).month())
                       .arg(TGestJourFerie::ObtenirDateLundiPaques(quint16(y)).day());
        attendu << QStringLiteral("%1-%2-%3 Lundi de Pentecôte")
                       .arg(y)
                       .arg(TGestJourFerie::ObtenirDateLundiPentecote(quint16(y)).month())
                       .arg(TGestJourFerie::ObtenirDateLundiPentecote(quint16(y)).day());
        attendu << QStringLiteral("%1-%2-%3 Jeudi de l'Ascension")
                       .arg(y)
                       .arg(TGestJourFerie::ObtenirDateJeudiAscension(quint16(y)).month())
                       .arg(TGestJourFerie::ObtenirDateJeudiAscension(quint16(y)).day());
    }
    // Easter Monday 2024 falls on a date the base already holds, so no second row is added and the
    // existing label stays. The total is 14: two kept rows, eleven added feasts and this one.
    attendu.removeOne(QStringLiteral("2024-4-1 Lundi de Pâques"));
    attendu << QStringLiteral("2024-4-1 Pâques à garder");
    QStringList base = lignes(cPaieCDOuverte(), false);
    // The expected rows were built feast by feast, not in key order, so both sides are sorted as
    // text before being compared.
    base.sort();
    attendu.sort();
    EXPECT_EQ(base.join(u'|').toStdString(), attendu.join(u'|').toStdString());
    // The purge concerns the standard list alone: the firm's row of 2010 survives, however old.
    EXPECT_EQ(lignes(cPaie()), QStringList{QStringLiteral("2010-3-3 Cabinet ancien actif")});
    // The list follows the base.
    g.SetVue(vjfStandard);
    EXPECT_EQ(g.Liste().RecordCount(), attendu.size());

    // Created again, nothing changes.
    TGestJourFerie encore(2025);
    base = lignes(cPaieCDOuverte(), false);
    base.sort();
    EXPECT_EQ(base.join(u'|').toStdString(), attendu.join(u'|').toStdString());
}

// Another workstation removes an old standard holiday while this one creates its calendar: the
// purge counts it as done.
TEST_F(JoursFeries, PurgeDUnJourDejaSupprime) {
    inserer(cPaieCD(), {{2019, 6, 10, "Pentecôte 2019"}, {2018, 4, 2, "Pâques 2018"}}, false);
    // The trigger plays the other workstation: the first feast inserted by the creation fires it
    // and takes the 2019 row away. It is set after the test's own insertions, which would
    // otherwise fire it too early. The 2018 row is left for the purge itself.
    ASSERT_EQ(test::erreurSQLite(cPaieCD(), "CREATE TRIGGER autre_poste AFTER INSERT ON JOUR_FERIE BEGIN "
                                            "DELETE FROM JOUR_FERIE WHERE JF_ANNEE = 2019; END"),
              QString());
    ouvrirCommunsSansCalendrier();
    std::unique_ptr<TGestJourFerie> g;
    ASSERT_NO_THROW(g = std::make_unique<TGestJourFerie>(2025));
    g->SetVue(vjfStandard);
    // This check needs a standard base without every-year rows, as their year 0 would not exceed
    // 2020.
    for (g->Liste().First(); !g->Liste().Eof(); g->Liste().Next())
        EXPECT_GT(g->Liste().FieldByName(QStringLiteral("JF_ANNEE"))->AsInteger(), 2020);
    for (const QString& l : lignes(cPaieCDOuverte(), false))
        EXPECT_FALSE(l.startsWith(QStringLiteral("201"))) << l.toStdString();
}

TEST_F(JoursFeries, ValidationEtSuppressionDansUneVue) {
    inserer(cPaie(), {{0, 9, 1, "Rentrée"}});
    ouvrirCommunsSansCalendrier();
    TGestJourFerie g(2025);
    QList<TInfosJourFerie> validations;
    QList<QList<int>> suppressions;
    // The two callbacks record what the calendar announces, so the test can also tell when a
    // refused operation announces nothing.
    g.ApresValidation = [&](TInfosJourFerie& j) { validations << j; };
    g.ApresSuppression = [&](quint16 a, quint16 m, quint16 j) { suppressions << QList<int>{a, m, j}; };

    // Outside a view.
    EXPECT_THROW(g.ValiderJour(QDate(2025, 9, 1), QStringLiteral("x"), false, true), EGestJourFerie);
    EXPECT_THROW(g.SupprimerJour(), EGestJourFerie);
    EXPECT_THROW(g.Libelle(), EGestJourFerie);

    g.SetVue(vjfPerso);
    ASSERT_TRUE(g.PossedeDesEnregs());
    EXPECT_TRUE(g.Repete());
    // The stored year is 0; the date shown takes the calendar's current year, 2025.
    EXPECT_EQ(g.DateJour(), QDate(2025, 9, 1));
    {
        // Refused: nothing changes.
        TInterceptionMessages boites(mrNo);
        // The date matches the every-year row 0-9-1, so this is an update and needs confirmation.
        // The question quotes the new label, not the stored one, and a refusal returns false.
        EXPECT_FALSE(g.ValiderJour(QDate(2025, 9, 1), QStringLiteral("Rentrée 2025"), false, false));
        ASSERT_EQ(boites.Messages().size(), 1);
        EXPECT_EQ(boites.Messages()[0].Texte,
                  QStringLiteral("Vous êtes sur le point de mettre à jour \"Rentrée 2025\" en date du "
                                 "01/09/2025\r\nConfirmez-vous l'opération ?"));
        EXPECT_EQ(lignes(cPaie()), QStringList{QStringLiteral("0-9-1 Rentrée actif")});
    }
    {
        // Accepted: the every-year record becomes a dated one, in the list and in the base.
        TInterceptionMessages boites(mrYes);
        EXPECT_TRUE(g.ValiderJour(QDate(2025, 9, 1), QStringLiteral("Rentrée 2025"), false, false));
        EXPECT_EQ(lignes(cPaie()), QStringList{QStringLiteral("2025-9-1 Rentrée 2025 inactif")});
        EXPECT_EQ(g.Liste().RecordCount(), 1);
        EXPECT_FALSE(g.Repete());
        EXPECT_FALSE(g.Actif());
        // A single entry shows that the refused attempt before did not call ApresValidation.
        ASSERT_EQ(validations.size(), 1);
        EXPECT_EQ(validations[0].DateJour, QDate(2025, 9, 1));
        EXPECT_EQ(validations[0].Source, sjfPerso);
        EXPECT_FALSE(validations[0].Repete);
    }
    // A new day, every year: no question.
    {
        // Answering "No" makes the check strict: had a question been asked, the addition would
        // have been refused.
        TInterceptionMessages boites(mrNo);
        EXPECT_TRUE(g.ValiderJour(QDate(2025, 10, 2), QStringLiteral("Fête locale"), true, true));
        EXPECT_TRUE(boites.Messages().isEmpty());
        EXPECT_EQ(lignes(cPaie()), (QStringList{QStringLiteral("0-10-2 Fête locale actif"),
                                                QStringLiteral("2025-9-1 Rentrée 2025 inactif")}));
        EXPECT_TRUE(validations.last().Repete);
        // The row is stored under year 0, yet the callback receives the date in 2025, with Repete
        // telling that it recurs.
        EXPECT_EQ(validations.last().DateJour, QDate(2025, 10, 2));
    }
    // SupprimerJour acts on the current record, so the cursor is placed first. The key is source,
    // year, month and day, with the stored year 0 rather than 2025.
    ASSERT_TRUE(g.Liste().FindKey({QStringLiteral("P"), 0, 10, 2}));
    {
        // "No" keeps the day and still answers true.
        TInterceptionMessages boites(mrNo);
        EXPECT_TRUE(g.SupprimerJour());
        ASSERT_EQ(boites.Messages().size(), 1);
        EXPECT_EQ(
            boites.Messages()[0].Texte,
            QStringLiteral("Vous êtes sur le point de supprimer le jour férié \"Fête locale\" en date du "
                           "02/10/2025\r\nConfirmez-vous l'opération ?"));
        EXPECT_EQ(g.Liste().RecordCount(), 2);
        EXPECT_TRUE(suppressions.isEmpty());
    }
    {
        TInterceptionMessages boites(mrYes);
        EXPECT_TRUE(g.SupprimerJour());
        EXPECT_EQ(lignes(cPaie()), QStringList{QStringLiteral("2025-9-1 Rentrée 2025 inactif")});
        // The deletion callback gets the stored key, hence year 0, although the question showed
        // 02/10/2025.
        EXPECT_EQ(suppressions, QList<QList<int>>{(QList<int>{0, 10, 2})});
    }
    // An empty view.
    {
        TInterceptionMessages boites(mrYes);
        // No repositioning is needed: the row dated 2025 is the last one left in the view and has
        // become the current record.
        EXPECT_TRUE(g.SupprimerJour());
        EXPECT_TRUE(lignes(cPaie()).isEmpty());
        EXPECT_EQ(suppressions.last(), (QList<int>{2025, 9, 1}));
    }
    ASSERT_FALSE(g.PossedeDesEnregs());
    // In an empty view the accessors return an empty label and an invalid date; they throw only
    // when no view is set.
    EXPECT_EQ(g.Libelle(), QString());
    EXPECT_FALSE(g.DateJour().isValid());
    {
        TInterceptionMessages boites(mrOk);
        // With no record to delete, the user gets a notice instead of a confirmation and the
        // result is false, unlike a declined deletion.
        EXPECT_FALSE(g.SupprimerJour());
        EXPECT_EQ(boites.Textes(),
                  QStringList{QStringLiteral("Aucun jour férié de sélectionné pour suppression")});
    }
}

} // namespace
