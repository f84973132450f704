// The period rules of the payroll dossier, read through a source of vintages held in memory: the
// shift kinds with their 2017 rules, fiscal and social years, period and date conversions.
#include "payroll/U_PeriodesDePaie.h"

#include "environment/gestion/U_TypesGestion.h"
#include "platform/DateJour.h"

#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

namespace {

struct Parametres {
    Parametres(bool d = false, bool f = false, QString dp = {}, bool c = true, bool i = false)
        : decal(d), fiscal(f), decalage(std::move(dp)), connectee(c), illisible(i) {}
    bool decal, fiscal;
    QString decalage; // PAR_DECALAGE_PAIE
    bool connectee;
    bool illisible; // reading its base raises
};

// Vintages by year; the one in progress is `enCours`.
class SourceTest : public TSourcePeriodesPaie {
public:
    bool ouverte = true;
    int enCours = 2020;
    std::map<int, Parametres> millesimes;

    bool PaieOuverte() override { return ouverte; }
    int Millesime() override { return enCours; }
    QVariant ParametreEnCours(const QString& Champ) override { return valeur(enCours, Champ); }
    bool BaseConnectee(int d) override {
        auto it = millesimes.find(enCours + d);
        if (it != millesimes.end() && it->second.illisible)
            throw std::runtime_error("base illisible");
        return it != millesimes.end() && it->second.connectee;
    }
    QVariant LireParametre(int d, const QString& Champ) override {
        auto it = millesimes.find(enCours + d);
        if (it != millesimes.end() && it->second.illisible)
            throw std::runtime_error("base illisible");
        if (it == millesimes.end() || !it->second.connectee)
            return QVariant();
        return valeur(enCours + d, Champ);
    }

private:
    QVariant valeur(int annee, const QString& champ) {
        const Parametres& m = millesimes[annee];
        if (champ == u"PAR_PAIE_DECAL")
            return m.decal;
        if (champ == u"PAR_PAIE_DECAL_FISCAL")
            return m.fiscal;
        if (champ == u"PAR_DECALAGE_PAIE")
            return m.decalage;
        return QVariant();
    }
};

class Periodes : public ::testing::Test {
protected:
    void SetUp() override { DefinirSourcePeriodesPaie(source); }
    void TearDown() override { DefinirSourcePeriodesPaie(nullptr); }
    std::shared_ptr<SourceTest> source = std::make_shared<SourceTest>();
};

QString texte(const TPeriode& p) {
    return JourEnDate(p.Deb).toString(QStringLiteral("dd/MM/yyyy")) + u'-' +
           JourEnDate(p.Fin).toString(QStringLiteral("dd/MM/yyyy"));
}

// ---- Kinds of shift

struct CasType {
    const char* nom;
    int enCours, annee;
    std::map<int, Parametres> millesimes;
    TTypePaieDecalee attendu;
};

class TypePaie : public Periodes, public ::testing::WithParamInterface<CasType> {};

TEST_P(TypePaie, PremiereRegleQuiSApplique) {
    const CasType& c = GetParam();
    source->enCours = c.enCours;
    source->millesimes = c.millesimes;
    EXPECT_EQ(TPeriodesDePaie::TypePaieDecalee(c.annee), c.attendu) << c.nom;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TypePaie,
    ::testing::Values(
        CasType{"aucun", 2020, 2020, {{2020, {}}, {2019, {}}}, tpdAucun},
        CasType{"tout", 2020, 2020, {{2020, {true}}, {2019, {}}}, tpdTout},
        // The fiscal flag is not read when the vintage is fully shifted.
        CasType{"tout_et_fiscal", 2020, 2020, {{2020, {true, true}}}, tpdTout},
        CasType{"abandon_social", 2020, 2020, {{2020, {false, true}}, {2019, {true}}}, tpdAbandonSocial},
        CasType{"fiscal", 2020, 2020, {{2020, {false, true}}, {2019, {}}}, tpdFiscal},
        CasType{"abandon_tous", 2020, 2020, {{2020, {}}, {2019, {true}}}, tpdAbandonTous},
        CasType{"abandon_fiscal", 2020, 2020, {{2020, {}}, {2019, {false, true}}}, tpdAbandonFiscal},
        // A previous base that cannot be read counts as unshifted.
        CasType{
            "precedent_illisible", 2020, 2020, {{2020, {}}, {2019, {true, false, {}, true, true}}}, tpdAucun},
        // Five years back lies outside the reachable vintages: its flags read false.
        CasType{"hors_portee", 2025, 2021, {{2025, {}}, {2021, {}}, {2020, {true}}}, tpdAucun},
        // 2017 without the 2016 base: a tax-only shift follows a full shift, "04" stands for a
        // shifted 2016.
        CasType{"2017_fiscal_sans_2016", 2017, 2017, {{2017, {false, true}}}, tpdAbandonSocial},
        CasType{
            "2017_04_sans_2016", 2017, 2017, {{2017, {false, false, QStringLiteral("04")}}}, tpdAbandonTous},
        CasType{"2017_autre_valeur", 2017, 2017, {{2017, {false, false, QStringLiteral("01")}}}, tpdAucun},
        CasType{"2017_04_avec_2016",
                2017,
                2017,
                {{2017, {false, false, QStringLiteral("04")}}, {2016, {}}},
                tpdAucun},
        CasType{"2017_fiscal_avec_2016", 2017, 2017, {{2017, {false, true}}, {2016, {}}}, tpdFiscal}),
    [](const auto& info) { return std::string(info.param.nom); });

// Without a payroll dossier every vintage reads unshifted and none is in progress.
TEST_F(Periodes, SansDossierDePaie) {
    source->ouverte = false;
    source->millesimes = {{2020, {true}}, {2019, {true}}};
    EXPECT_EQ(TPeriodesDePaie::MillesimeEnCours(), 0);
    EXPECT_FALSE(TPeriodesDePaie::PaieDecalee(2019));
    EXPECT_FALSE(TPeriodesDePaie::PaieDecalee(2020));
    EXPECT_EQ(TPeriodesDePaie::TypePaieDecalee(2020), tpdAucun);
}

// The next vintage without its base answers as the vintage in progress; with it, its own flags.
TEST_F(Periodes, MillesimeSuivant) {
    source->millesimes = {{2020, {true}}, {2021, {false, false, {}, false}}};
    EXPECT_TRUE(TPeriodesDePaie::PaieDecalee(2021));
    source->millesimes[2021].connectee = true;
    EXPECT_FALSE(TPeriodesDePaie::PaieDecalee(2021));
    EXPECT_FALSE(TPeriodesDePaie::PaieDecalee(2022));
}

// ---- Fiscal and social years

struct CasAnnee {
    const char* nom;
    std::map<int, Parametres> millesimes; // vintage in progress 2020
    int periode;
    const char* fiscale;
    const char* sociale;
};

class Annees : public Periodes, public ::testing::WithParamInterface<CasAnnee> {};

TEST_P(Annees, SelonLeDecalage) {
    const CasAnnee& c = GetParam();
    source->millesimes = c.millesimes;
    EXPECT_EQ(texte(TPeriodesDePaie::AnneeFiscale(c.periode, 2020)), QString::fromLatin1(c.fiscale)) << c.nom;
    EXPECT_EQ(texte(TPeriodesDePaie::AnneeSociale(c.periode, 0)), QString::fromLatin1(c.sociale)) << c.nom;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Annees,
    ::testing::Values(
        CasAnnee{"aucun", {{2020, {}}}, 5, "01/01/2020-31/12/2020", "01/01/2020-31/12/2020"},
        CasAnnee{"tout", {{2020, {true}}}, 5, "01/12/2019-30/11/2020", "01/12/2019-30/11/2020"},
        CasAnnee{"abandon_tous",
                 {{2020, {}}, {2019, {true}}},
                 5,
                 "01/12/2019-31/12/2020",
                 "01/12/2019-31/12/2020"},
        CasAnnee{"abandon_fiscal",
                 {{2020, {}}, {2019, {false, true}}},
                 5,
                 "01/12/2019-31/12/2020",
                 "01/01/2020-31/12/2020"},
        CasAnnee{"abandon_social_p11",
                 {{2020, {false, true}}, {2019, {true}}},
                 11,
                 "01/12/2019-30/11/2020",
                 "01/12/2019-31/12/2020"},
        CasAnnee{"fiscal_p11", {{2020, {false, true}}}, 11, "01/12/2019-30/11/2020", "01/01/2020-31/12/2020"},
        CasAnnee{"fiscal_p12",
                 {{2020, {false, true}}, {2021, {false, true, {}, true}}},
                 12,
                 "01/12/2020-30/11/2021",
                 "01/01/2020-31/12/2020"},
        // Period 12 of a tax-only shift whose next vintage gives up the tax shift.
        CasAnnee{"fiscal_p12_puis_abandon",
                 {{2020, {false, true}}, {2021, {false, false, {}, true}}},
                 12,
                 "01/12/2020-31/12/2021",
                 "01/01/2020-31/12/2020"}),
    [](const auto& info) { return std::string(info.param.nom); });

// 2017 not shifted, 2016 out of reach and "04": both years run from December 2016 to 2017's end.
TEST_F(Periodes, Annees2017AbandonDuDecalage) {
    source->enCours = 2017;
    source->millesimes = {{2017, {false, false, QStringLiteral("04")}}};
    EXPECT_EQ(texte(TPeriodesDePaie::AnneeFiscale(3, 0)), QStringLiteral("01/12/2016-31/12/2017"));
    EXPECT_EQ(texte(TPeriodesDePaie::AnneeSociale(3, 2017)), QStringLiteral("01/12/2016-31/12/2017"));
}

// ---- Periods, months and dates

TEST_F(Periodes, PeriodesEtBornes) {
    source->millesimes = {{2020, {true}}, {2024, {}}};
    source->enCours = 2020;
    int mois = 0, annee = 0;
    TPeriodesDePaie::PeriodeMillesimeToMoisAnnee(1, 2020, mois, annee);
    EXPECT_EQ(std::pair(mois, annee), std::pair(12, 2019));
    TPeriodesDePaie::PeriodeMillesimeToMoisAnnee(12, mois, annee);
    EXPECT_EQ(std::pair(mois, annee), std::pair(11, 2020));
    EXPECT_EQ(texte(TPeriodesDePaie::PeriodeToBornes(1, 2020)), QStringLiteral("01/12/2019-31/12/2019"));
    EXPECT_EQ(texte(TPeriodesDePaie::PeriodeToBornes(4, 0)), QStringLiteral("01/03/2020-31/03/2020"));
    // Unshifted vintage 2024 (reached as the vintage in progress): February of a leap year, and a
    // period that gives no month.
    source->enCours = 2024;
    EXPECT_EQ(texte(TPeriodesDePaie::PeriodeToBornes(2, 2024)), QStringLiteral("01/02/2024-29/02/2024"));
    EXPECT_THROW(TPeriodesDePaie::PeriodeToBornes(13, 2024), EGestion);
    EXPECT_THROW(TPeriodesDePaie::PeriodeToBornes(0, 2024), EGestion);
}

struct CasDate {
    bool decale;
    QDate date;
    int periode, millesime;
};

TEST_F(Periodes, DatesVersPeriodeEtMillesime) {
    const CasDate cas[] = {{true, QDate(2020, 12, 15), 1, 2021},
                           {true, QDate(2021, 1, 15), 2, 2021},
                           {true, QDate(2021, 11, 30), 12, 2021},
                           {false, QDate(2020, 12, 15), 12, 2020},
                           {false, QDate(2021, 1, 15), 1, 2021}};
    for (const CasDate& c : cas) {
        source->enCours = 2021;
        source->millesimes = {{2021, {c.decale}}};
        EXPECT_EQ(TPeriodesDePaie::DateToPeriode(c.date), c.periode) << c.date.toString().toStdString();
        EXPECT_EQ(TPeriodesDePaie::DateToMillesime(c.date), c.millesime) << c.date.toString().toStdString();
    }
}

} // namespace
