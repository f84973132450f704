// The entry roads with the web copy's server stopped at each of their statements
// (FixturePanneWeb): an entry's save (also beside an entry the client typed on the web), the
// deletion of a lettered entry, a reversal; on a healthy server, the statements of a long save and
// of a reversal.
#include "tests/accounting/panneweb/CasEcrituresWeb.h"

#include "accounting/copieweb/U_EcrituresWeb.h"
#include "accounting/copieweb/U_MarquesWeb.h"
#include "accounting/copieweb/U_RattrapageWeb.h"
#include "accounting/entries/U_GenEcr.h"
#include "accounting/entries/U_SuppressionEcriture.h"
#include "foundation/noyau/U_Test.h"
#include "tests/accounting/support/FixtureCompta.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <tuple>

namespace {

using namespace cas_ecritures_web;

class PanneEcritures : public FixturePanneWeb, public ::testing::WithParamInterface<TCasPanne> {};

TEST_P(PanneEcritures, LaRouteResteEntiereEtLaCopieWebLaRattrape) {
    eprouver(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Routes, PanneEcritures,
                         ::testing::Values(kSaisie, kSaisieAvecSaisieWeb, kSuppression, kExtourne),
                         [](const ::testing::TestParamInfo<TCasPanne>& i) {
                             return std::string(i.param.nom);
                         });

// A long entry saved on a healthy server: the entry is levelled on the web copy once, by the
// save's end, whatever its number of lines; each line's road sends only the line's own
// statements and levels its account. The statements of the save grow with its lines, not faster.
class SaisieLongue : public FixturePanneWeb {
protected:
    struct TMesure {
        int instructions = 0;
        int insertionsPremiereLigne = 0;
    };
    // A save of N lines on 60700000 balanced by one on C000001, as the entry window saves it.
    TMesure saisir(int N) {
        const QByteArray total = QByteArray::number(2 * (N - 1));
        QList<std::tuple<QString, const char*, const char*>> lignes;
        for (int i = 0; i < N - 1; ++i)
            lignes.append({QStringLiteral("60700000"), "2", "0"});
        lignes.append({QStringLiteral("C000001"), "0", total.constData()});
        relais().OublierRequetes();
        const int ecriture = FixturePanneWeb::saisir(lignes);
        AttendreTachesMiroir();
        TMesure m;
        const QStringList requetes = relais().Requetes();
        m.instructions = int(requetes.size());
        const QString premiere = QStringLiteral("LE_CODE_MDB = %1)").arg(premiereLigne(ecriture));
        for (const QString& r : requetes)
            if (r.startsWith(QLatin1String("INSERT INTO LIGNE_ECRITURE")) && r.contains(premiere))
                ++m.insertionsPremiereLigne;
        return m;
    }
};

TEST_F(SaisieLongue, LEcritureEstMiseANiveauUneSeuleFois) {
    QMap<int, TMesure> mesures;
    for (int n : {2, 5, 20}) {
        SCOPED_TRACE(n);
        mesures[n] = saisir(n);
        std::printf("Saisie de %d lignes : %d instructions sur la base web\n", n, mesures[n].instructions);
        RecordProperty("instructions_" + std::to_string(n), mesures[n].instructions);
        // The first line goes with its own road, then with the save's levelling of the entry.
        EXPECT_EQ(mesures[n].insertionsPremiereLigne, 2);
        EXPECT_FALSE(BaseWebEnRetard()) << journal().toStdString();
        EXPECT_EQ(enLignes(grandLivre(true)), enLignes(grandLivre(false)));
    }
    // As many statements for each line more.
    EXPECT_EQ((mesures[20].instructions - mesures[5].instructions) * 3,
              (mesures[5].instructions - mesures[2].instructions) * 15);
}

// Between two lines of a new entry another workstation levels the web copy (its catch-up takes the
// entry, marked while it is being built, and removes the mark): the next line's road marks it
// again as its own, without a box, and the save still levels it.
TEST_F(SaisieLongue, UneMiseANiveauPendantLaSaisieNeLaRomptPas) {
    TInterceptionMessages messages;
    TGenererEcriture m;
    m.SetAnalytique(false);
    ASSERT_EQ(m.InitEcriture(2025, 5, u'E', QStringLiteral("OD"), false, QString(), QString(), tesDefaut),
              eeOk);
    const auto ligne = [&m](const char* Compte, const char* Debit, const char* Credit) {
        EXPECT_EQ(m._AjouterLigne(15, QString(), QString(), QStringLiteral("Ligne"), test::euros(Debit),
                                  test::euros(Credit), QString::fromLatin1(Compte)),
                  eeOk);
    };
    ligne("60700000", "5", "0");
    const TRetardWeb entree{TGenreRetardWeb::Ecriture, QString::number(m.GetEcriture().ECR_CODE)};
    // Kept behind while it is being built.
    EXPECT_TRUE(RetardsWeb().contains(entree));
    EXPECT_TRUE(RattraperBaseWeb());
    EXPECT_FALSE(BaseWebEnRetard());
    ligne("C000001", "0", "5");
    EXPECT_TRUE(RetardsWeb().contains(entree));
    EXPECT_EQ(m.Valider(true), eeOk);
    AttendreTachesMiroir();
    EXPECT_EQ(messages.Textes(), QStringList());
    EXPECT_FALSE(BaseWebEnRetard()) << journal().toStdString();
    EXPECT_EQ(enLignes(grandLivre(true)), enLignes(grandLivre(false)));
}

// A validated entry of two lines reversed on a healthy server: the roads of the reversing entry join
// the reversal's, which sends everything in one web transaction and levels each item once (the
// two entries, their two accounts).
TEST_F(SaisieLongue, UneExtourneMetChaqueElementANiveauUneFois) {
    const int extournee = FixturePanneWeb::saisir(
        {{QStringLiteral("60700000"), "100", "0"}, {QStringLiteral("70700000"), "0", "100"}},
        QStringLiteral("AUD-X"));
    AttendreTachesMiroir();
    relais().OublierRequetes();
    {
        TInterceptionMessages messages;
        ASSERT_EQ(ExtournerEcriture(extournee, 0), eeOk);
        AttendreTachesMiroir();
        EXPECT_EQ(messages.Textes(), QStringList());
    }
    const QStringList requetes = relais().Requetes();
    std::printf("Extourne d'une écriture de 2 lignes : %d instructions sur la base web\n",
                int(requetes.size()));
    RecordProperty("instructions", int(requetes.size()));
    const auto nombre = [&requetes](const QString& Debut) {
        return std::count_if(requetes.begin(), requetes.end(),
                             [&Debut](const QString& r) { return r.startsWith(Debut); });
    };
    EXPECT_EQ(nombre(QStringLiteral("COMMIT")), 1);
    const int extourne = valeurLocale(QStringLiteral("SELECT MAX(ECR_CODE) FROM ECRITURE")).toInt();
    // An entry's levelling reads its web lines first; an account's sets its last letter code.
    for (const int e : {extournee, extourne})
        EXPECT_EQ(nombre(QStringLiteral("SELECT L.LE_CODE_MDB, L.CPT_CODE FROM LIGNE_ECRITURE L INNER JOIN "
                                        "ECRITURE E ON L.ECR_CODE = E.ECR_CODE WHERE E.ECR_CODE_MDB = %1")
                             .arg(e)),
                  1)
            << e;
    for (const char* compte : {"60700000", "70700000"})
        EXPECT_EQ(nombre(QStringLiteral("UPDATE COMPTE SET CPT_DER_LET = \"\" WHERE CPT_CODE = \"%1\"")
                             .arg(QLatin1String(compte))),
                  1)
            << compte;
    EXPECT_FALSE(BaseWebEnRetard()) << journal().toStdString();
    EXPECT_EQ(enLignes(grandLivre(true)), enLignes(grandLivre(false)));
}

} // namespace
