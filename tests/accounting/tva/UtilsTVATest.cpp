// VAT routines: account classification, the VAT table at a date, the review bases' roots and the
// receipts tests on the accounting fixture.
#include "accounting/accounts/U_UtilsTVA.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDGuideRev.h"
#include "tests/accounting/support/FixtureCompta.h"

#include <gtest/gtest.h>

namespace {

TEST(ClassementTVA, ComptesParRacine) {
    const struct {
        const char* compte;
        // The same account is classified twice, with the second argument true and then false.
        // Fixed-asset accounts show the difference: 2154 and 2071 give 2 with it and 0 without,
        // while 2815 and 2801 give 0 both ways. An empty account gives 0.
        int typeAvecImmo, typeSansImmo;
        // The service flags need a longer root than the type does: 709 has type 1 but no sales
        // flag, while 7094 and 7096 have it. 445890 is flagged although its type is 0, and the
        // shorter 4458 is not.
        bool venteService, achatService;
    } cas[] = {
        {"2154", 2, 0, false, false}, {"2815", 0, 0, false, false}, {"706000", 1, 1, true, false},
        {"", 0, 0, false, false},     {"7094", 1, 1, true, false},  {"445890", 0, 0, true, false},
        {"709", 1, 1, false, false},  {"4458", 0, 0, false, false}, {"6228", 2, 2, false, true},
        {"6011", 2, 2, false, false}, {"604", 2, 2, false, true},   {"70", 1, 1, false, false},
        {"7096", 1, 1, true, false},  {"61", 2, 2, false, true},    {"2071", 2, 0, false, false},
        {"2801", 0, 0, false, false},
    };
    for (const auto& c : cas) {
        const QString compte = QString::fromLatin1(c.compte);
        EXPECT_EQ(TypeCompteTVA(compte, true), c.typeAvecImmo) << c.compte;
        EXPECT_EQ(TypeCompteTVA(compte, false), c.typeSansImmo) << c.compte;
        EXPECT_EQ(EstComptePrestationVente(compte), c.venteService) << c.compte;
        EXPECT_EQ(EstComptePrestationAchat(compte), c.achatService) << c.compte;
    }
    // The bare root 419 is too short to be a customer advance, whereas 41910000 is one. The last
    // check makes sure that a customer advance is not also taken for a supplier one.
    EXPECT_TRUE(EstCompteAcompteClient(QStringLiteral("41910000")));
    EXPECT_FALSE(EstCompteAcompteClient(QStringLiteral("419")));
    EXPECT_TRUE(EstCompteAcompteFournisseur(QStringLiteral("4091")));
    EXPECT_FALSE(EstCompteAcompteFournisseur(QStringLiteral("41910000")));
}

TEST(ClassementTVA, CodesDesLignesDesDeclarations) {
    const QStringList ca3 = QString::fromUtf16(CodesLignesCA3).split(u';');
    // split keeps empty pieces, so a doubled or trailing semicolon changes the count just as an
    // added or lost code does.
    EXPECT_EQ(ca3.size(), 43);
    EXPECT_EQ(ca3.first(), QStringLiteral("01"));
    EXPECT_EQ(ca3.last(), QStringLiteral("21"));
    const QStringList ca12 = QString::fromUtf16(CodesLignesCA12).split(u';');
    EXPECT_EQ(ca12.size(), 34);
    EXPECT_EQ(ca12.last(), QStringLiteral("15"));
    // Every former reference names a line of the list, and so does its replacement.
    for (const TModifRefCa3& m : ModifRefCa3) {
        EXPECT_TRUE(ca3.contains(QString::fromUtf16(m.AncRef))) << QString::fromUtf16(m.AncRef).toStdString();
        EXPECT_TRUE(ca3.contains(QString::fromUtf16(m.NouvRef)))
            << QString::fromUtf16(m.NouvRef).toStdString();
    }
}

// Code 2 holds three periods, stored out of date order: 10 % without limit, 7 % until 31/12/2013,
// 5.5 % until 31/12/2011.
class TVA : public FixtureDossierCompta {
protected:
    void SetUp() override {
        // Taken before the base SetUp runs, because AppliEnCours is a global whose aORI flag the
        // tests below set and clear; TearDown puts this value back.
        applis_ = AppliEnCours;
        FixtureDossierCompta::SetUp();
    }
    void TearDown() override {
        // RacinesDesBasesDeRevision leaves both review bases open on the fixture's files, so the
        // module is released before the base class tears down. RacinesDonnees also counts on
        // starting with no connected base.
        LibererDataModuleBDDGuideRev();
        AppliEnCours = applis_;
        FixtureDossierCompta::TearDown();
    }
    void completerDossier(TJetStore& base) override {
        FixtureDossierCompta::completerDossier(base);
        const struct {
            const char* taux;
            // Last day of the period, 0 meaning no limit.
            double validite;
            // Marks every text of the row so that a result shows which period it came from: "07"
            // gives accounts 44571007 and 44566007 and lines A07, B07, C07 and D07.
            const char* suffixe;
        } lignes[] = {{"10", 0, "10"},
                      {"7", test::jourCompta(2013, 12, 31), "07"},
                      {"5.5", test::jourCompta(2011, 12, 31), "55"}};
        for (const auto& l : lignes) {
            const QString s = QString::fromLatin1(l.suffixe);
            // The rate is put into the SQL text as a literal, hence the %1; the seven other values
            // are bound in the order of the columns.
            base.executer(
                QStringLiteral(
                    "INSERT INTO TVA (TVA_CODE, TVA_TAUX, TVA_CPT_COLLECTEE, TVA_CPT_DEDUCTIBLE, "
                    "TVA_CA3_COL, TVA_CA3_DED, TVA_CA12_COL, TVA_CA12_DED, TVA_DATE_VALIDITE) VALUES "
                    "(2, %1, ?, ?, ?, ?, ?, ?, ?)")
                    .arg(QString::fromLatin1(l.taux)),
                QVariantList{QString(QStringLiteral("445710") + s), QString(QStringLiteral("445660") + s),
                             QString(u'A' + s), QString(u'B' + s), QString(u'C' + s), QString(u'D' + s),
                             l.validite});
        }
        // EncaissementsSurLePlanDeComptes marks these accounts with an UPDATE, which changes
        // nothing when the account is absent. A new case there needs its account in the chart
        // first.
        const char* comptes[] = {"70940000", "44589000", "62280000", "60400000", "41910000"};
        for (const char* c : comptes)
            base.executer(
                QStringLiteral("INSERT INTO COMPTE (CPT_CODE, CPT_LIB, CPT_COL, CPT_ACT, CPT_QTE) VALUES (?, "
                               "\"Compte\", FALSE, \"N\", \"N\")"),
                {QString::fromLatin1(c)});
    }

    // The row read at a date: "rate|collected|deductible|CA3 col|CA3 ded|CA12 col|CA12 ded|code".
    static QString lire(const QString& code, double date, bool* resultat = nullptr) {
        // Every output starts with a marker, "?" for the texts and 99 for the rate, so a value the
        // routine leaves alone can be told from one it writes.
        QString c = QStringLiteral("?"), ca12c = c, ca3c = c, ca12d = c, ca3d = c, cptc = c, cptd = c;
        Monnaie taux = test::euros("99");
        // The CA12 line comes before the CA3 line in the arguments, but after it in the text
        // returned below. All are QString, so a swap would compile and show up only in the
        // results.
        const bool r = LireInfosTVA(QStringLiteral("TVA_CODE"), code, c, taux, ca12c, ca3c, ca12d, ca3d, cptc,
                                    cptd, date);
        if (resultat)
            *resultat = r;
        return QStringList{QString::number(taux.versDouble()), cptc, cptd, ca3c, ca3d, ca12c, ca12d, c}.join(
            u'|');
    }

    TAppli applis_ = 0;
};

TEST_F(TVA, LigneApplicableALaDate) {
    TZuvTable* t = DataModuleBDDCompta().TableTVA();
    const QString index = t->IndexName();
    // Among the rows whose limit has not passed, the earliest limit wins and the unlimited row
    // comes last: on 1/6/2011 all three rows apply and 5.5 is read. The limit day counts in full,
    // so 31/12/2011 at 18:00 (+ 0.75) still gives 5.5, and 1/1/2012 gives 7.
    const struct {
        double date;
        const char* attendu;
    } cas[] = {
        {test::jourCompta(2011, 6, 1), "5.5|44571055|44566055|A55|B55|C55|D55|2"},
        {test::jourCompta(2011, 12, 31) + 0.75, "5.5|44571055|44566055|A55|B55|C55|D55|2"},
        {test::jourCompta(2012, 1, 1), "7|44571007|44566007|A07|B07|C07|D07|2"},
        {test::jourCompta(2012, 6, 1), "7|44571007|44566007|A07|B07|C07|D07|2"},
        {test::jourCompta(2013, 12, 31), "7|44571007|44566007|A07|B07|C07|D07|2"},
        {test::jourCompta(2014, 1, 1), "10|44571010|44566010|A10|B10|C10|D10|2"},
    };
    for (const auto& c : cas) {
        bool r = false;
        EXPECT_EQ(lire(QStringLiteral("2"), c.date, &r), QString::fromLatin1(c.attendu))
            << JourEnDate(c.date).toString().toStdString();
        EXPECT_TRUE(r);
        // The table is shared, so each reading has to leave it on the index it found.
        EXPECT_EQ(t->IndexName(), index);
    }
    // The generator's code 1 has one row without limit.
    EXPECT_TRUE(lire(QStringLiteral("1"), test::jourCompta(2030, 1, 1)).startsWith(QStringLiteral("20|")));

    // LireInfosCodeTVA takes the deductible account before the collected one, the reverse of
    // LireInfosTVA.
    QString deductible, collectee;
    Monnaie taux;
    EXPECT_TRUE(
        LireInfosCodeTVA(QStringLiteral("2"), deductible, collectee, taux, test::jourCompta(2012, 3, 1)));
    EXPECT_EQ(taux, test::euros("7"));
    EXPECT_EQ(collectee, QStringLiteral("44571007"));
    EXPECT_EQ(deductible, QStringLiteral("44566007"));
}

TEST_F(TVA, SansLigneApplicableOuSansDate) {
    TZuvTable* t = DataModuleBDDCompta().TableTVA();
    const QString index = t->IndexName();
    bool r = false;
    // Rows exist but none for that code: true, rate 0, the caller's texts kept.
    EXPECT_EQ(lire(QStringLiteral("9"), test::jourCompta(2012, 1, 1), &r), QStringLiteral("0|?|?|?|?|?|?|?"));
    EXPECT_TRUE(r);
    // A date of 0 is refused with a message, even though code 2 has a row without limit that could
    // have answered.
    EXPECT_EQ(test::messageEGestion([] { lire(QStringLiteral("2"), 0); }),
              QStringLiteral("Erreur Informations TVA : date non renseignée !"));
    EXPECT_EQ(t->IndexName(), index);
    // The index is put back when the reading fails.
    QString a, b, c, d, e, f, g;
    Monnaie m;
    // The first argument is the name of the field to search; an unknown one makes the reading
    // fail.
    EXPECT_ANY_THROW(LireInfosTVA(QStringLiteral("TVA_INCONNUE"), QStringLiteral("2"), a, m, b, c, d, e, f, g,
                                  test::jourCompta(2012, 1, 1)));
    EXPECT_EQ(t->IndexName(), index);

    executerDossier(QStringLiteral("DELETE * FROM TVA"));
    // The rows were deleted through SQL, so the table is refreshed before it is read again.
    rafraichir({&TDataModuleBDDCompta::TableTVA});
    EXPECT_EQ(lire(QStringLiteral("2"), test::jourCompta(2012, 1, 1), &r), QStringLiteral("0|?|?|?|?|?|?|?"));
    // An empty table gives the same texts and rate as an unknown code; the return value alone
    // tells them apart. It was true after the earlier reading, so false comes from this call.
    EXPECT_FALSE(r);
}

TEST_F(TVA, RacinesDonnees) {
    // Roots are separated by semicolons or by line breaks, and both kinds are mixed here.
    const QString liste = QStringLiteral("601;2154;6\r\n215");
    QString racines = QStringLiteral("x");
    // Without aORI the routines empty their output even when a list is given; the "x" put in
    // beforehand proves that it is overwritten.
    AppliEnCours &= TAppli(~aORI);
    RacinesComptesInvestissement(liste, racines);
    EXPECT_EQ(racines, QString());
    racines = QStringLiteral("x");
    RacinesComptesTTC(liste, racines);
    EXPECT_EQ(racines, QString());
    QString ttc = QStringLiteral("x"), inv = ttc, fran = ttc;
    ChargerRacinesParamTVA(ttc, inv, fran);
    EXPECT_EQ(QStringList({ttc, inv, fran}), QStringList({QString(), QString(), QString()}));

    AppliEnCours |= aORI;
    RacinesComptesInvestissement(liste, racines);
    // The investment list keeps the roots in 2 and drops 601 and 6. The list below keeps all four,
    // with the line break turned into a semicolon.
    EXPECT_EQ(racines, QStringLiteral("2154;215"));
    RacinesComptesTTC(liste, racines);
    EXPECT_EQ(racines, QStringLiteral("601;2154;6;215"));
    RacinesComptesAchatsFranchise(QStringLiteral("607\r\n608"), racines);
    EXPECT_EQ(racines, QStringLiteral("607;608"));
    // The dossier's review base is not connected: nothing is read.
    ChargerRacinesParamTVA(ttc, inv, fran);
    EXPECT_EQ(QStringList({ttc, inv, fran}), QStringList({QString(), QString(), QString()}));
}

// The dossier's review base gives its lists, the firm's fills those it leaves empty.
TEST_F(TVA, RacinesDesBasesDeRevision) {
    const QString fichierDossier = RepCompta + u'/' +
                                   NomRepertoireDossier(cabinet.codeCabinet, dossierCompta()) +
                                   QStringLiteral("/D_REVISION.MDB");
    {
        // Both stores live in this block alone, so they are gone before the module opens the same
        // files.
        TJetStore d(fichierDossier);
        // The two ways a list can be missing, an empty text and NULL, must both fall back to the
        // firm's base. The list that is given carries a leading space and a final null character,
        // which must not reach the roots.
        d.executer(
            QStringLiteral(
                "INSERT INTO PARAM_TVA (TP_RAC_TTC, TP_RAC_INV6, TP_RAC_ACH_FRAN) VALUES (?, \"\", NULL)"),
            {QVariant(QStringLiteral(" 411\r\n512") + QChar(0))});
        TJetStore c(cabinet.repCommun + QStringLiteral("/C_REVISION.MDB"));
        // The 999 must never come out, since the dossier has its own list for that column.
        c.executer(QStringLiteral(
            "INSERT INTO PARAM_TVA (TP_RAC_TTC, TP_RAC_INV6, TP_RAC_ACH_FRAN) VALUES (\"999\", "
            "\"601;2154;6\r\n215\", \"607\r\n6081\")"));
    }
    AppliEnCours |= aORI;
    TDataModuleBDDGuideRev& rev = DataModuleBDDGuideRev();
    rev.DatabaseD_REVISION.CreerMoteur(ClasseMoteur(TGenreMoteur::Jet), fichierDossier);
    rev.DatabaseD_REVISION.Open();
    rev.DatabaseC_REVISION.CreerMoteur(ClasseMoteur(TGenreMoteur::Jet),
                                       cabinet.repCommun + QStringLiteral("/C_REVISION.MDB"));
    rev.DatabaseC_REVISION.Open();
    // An unconnected base is silently not read, as RacinesDonnees shows, so the test stops here
    // rather than fail later on empty lists.
    ASSERT_TRUE(rev.DatabaseD_REVISION.Connected());

    QString ttc, inv, fran;
    ChargerRacinesParamTVA(ttc, inv, fran);
    EXPECT_EQ(ttc, QStringLiteral("411;512"));
    // Taken from the firm's "601;2154;6;215", then filtered as a given list would be.
    EXPECT_EQ(inv, QStringLiteral("2154;215"));
    EXPECT_EQ(fran, QStringLiteral("607;6081"));
    // The single-list routines read the same bases when no list is given.
    QString racines;
    RacinesComptesTTC(QString(), racines);
    EXPECT_EQ(racines, QStringLiteral("411;512"));
    RacinesComptesInvestissement(QString(), racines);
    EXPECT_EQ(racines, QStringLiteral("2154;215"));
}

TEST_F(TVA, EncaissementsSurLePlanDeComptes) {
    EXPECT_FALSE(ExisteCompteTVAEncaissementClient());
    EXPECT_FALSE(ExisteCompteTVAEncaissementFournisseur());
    // The account must be active as well as marked "E": C000001 counts with "O" and not with "N".
    // Customer and service accounts count, but 70700000, 60700000 and the advance account 41910000
    // count for neither side.
    const struct {
        const char* compte;
        const char* actif;
        bool client, fournisseur;
    } cas[] = {
        {"C000001", "O", true, false},   {"C000001", "N", false, false},  {"70940000", "O", true, false},
        {"44589000", "O", true, false},  {"70700000", "O", false, false}, {"F000123", "O", false, true},
        {"62280000", "O", false, true},  {"60400000", "O", false, true},  {"60700000", "O", false, false},
        {"41910000", "O", false, false},
    };
    for (const auto& c : cas) {
        // Clears the mark left by the previous case, so that one account at most can answer.
        executerDossier(QStringLiteral("UPDATE COMPTE SET CPT_TYPE_TVA = \"\", CPT_ACT = \"N\""));
        executerDossier(
            QStringLiteral("UPDATE COMPTE SET CPT_TYPE_TVA = \"E\", CPT_ACT = \"%1\" WHERE CPT_CODE = \"%2\"")
                .arg(QString::fromLatin1(c.actif), QString::fromLatin1(c.compte)));
        EXPECT_EQ(ExisteCompteTVAEncaissementClient(), c.client) << c.compte << c.actif;
        EXPECT_EQ(ExisteCompteTVAEncaissementFournisseur(), c.fournisseur) << c.compte << c.actif;
    }

    EXPECT_FALSE(SaisieEncaissementClient());
    EXPECT_FALSE(SaisieEncaissementFournisseur());
    TZuvTable* p = DataModuleBDDCompta().TablePARAMETRE();
    // Turns on the supplier option alone; the customer one must stay off, which shows that the two
    // are read separately.
    p->Edit();
    p->FieldByName(QStringLiteral("PAR_SAISIE_ENC_FOURN"))->SetAsBoolean(true);
    p->Post();
    EXPECT_FALSE(SaisieEncaissementClient());
    EXPECT_TRUE(SaisieEncaissementFournisseur());
}

} // namespace
