// The program's entries booked in one go, their process killed at chosen points, on a dossier base
// in Jet files and on the dossiers server (FixturePanneWeb). A total lettering that books its
// counterpart entry (killed after the counterpart's header, after its first line, after its
// second, before its transaction commits, after its road ended): the dossier base holds either the
// lettered group with its whole, balanced counterpart entry, or neither (no counterpart entry, not
// even its header, nothing lettered, no code taken), every balance as its lines; once the dossier
// is opened again, the web copy equals it; asked again, the lettering books one counterpart at
// most. A reversal (killed after its first line, or after its road): the reversing entry whole
// with the reversed entry marked, or neither. A reversal and an entry save on a dossier base on
// the dossiers server, killed at each statement the dossier base takes: the web marks of what the
// road changed commit with it, so that the next opening levels the web copy.
#include "tests/accounting/panneweb/CasLettrageWeb.h"
#include "tests/accounting/support/MessageGestion.h"

#include "accounting/entries/U_Lettrage.h"
#include "accounting/entries/U_SuppressionEcriture.h"
#include "data/U_ZuvTable.h"
#include "foundation/noyau/U_Test.h"

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class TPointArret { Entete, PremiereLigne, DeuxiemeLigne, AvantValidation, ApresRoute };

struct TCasTuerLettrage {
    const char* nom;
    bool serveur; // the dossier base on the dossiers server
    TPointArret point;
};
void PrintTo(const TCasTuerLettrage& Cas, std::ostream* os) {
    *os << Cas.nom;
}

const QString kLibelleContrepartie = QStringLiteral("Contrepartie lettrage automatique");

// The program's processes on the dossier open here.
class FixtureTuer : public FixturePanneWeb {
protected:
    // Route run by another process of the program, with its own sessions on the servers, killed as
    // a power cut would where Route kills it, else as soon as Route ends.
    static void tuer(const std::function<void()>& Route) {
        const pid_t fils = autreProcessus();
        ASSERT_GE(fils, 0);
        if (fils == 0) {
            TInterceptionMessages messages;
            try {
                sessionsPropres();
                Route();
            } catch (...) {
            }
            raise(SIGKILL);
            _exit(3);
        }
        const int statut = attendreProcessus(fils);
        ASSERT_TRUE(WIFSIGNALED(statut) && WTERMSIG(statut) == SIGKILL) << "statut " << statut;
    }
    // No entry header without lines, every entry balanced and every balance moved as its lines
    // since Avant, the web copy level and equal to the dossier base.
    void verifierEntier(const QMap<QString, QString>& Avant) {
        EXPECT_EQ(local(QStringLiteral("SELECT ECR_CODE FROM ECRITURE WHERE ECR_CODE NOT IN (SELECT ECR_CODE "
                                       "FROM LIGNE_ECRITURE)")),
                  QStringList());
        verifierEquilibre(Avant, soldes());
        EXPECT_FALSE(BaseWebEnRetard()) << journal().toStdString();
        EXPECT_EQ(enLignes(grandLivre(true)), enLignes(grandLivre(false)));
    }
};

class TuerLettrage : public FixtureTuer, public ::testing::WithParamInterface<TCasTuerLettrage> {
protected:
    void SetUp() override {
        FixtureTuer::SetUp();
        if (!HasFatalFailure() && GetParam().serveur)
            DossierSurServeur();
    }
    void lettrer() const {
        TDictionnaireLeCodeDate lignes{{ecr, 0}, {ecr2, 0}};
        TLettrage(QStringLiteral("C000001"), Monnaie(), -1, 0).LettrerLignes(lignes, test::euros("1"));
    }
    // In this process, killed as a power cut would at the case's point.
    void lettrerEtMourir(TPointArret Point) const {
        TDataModuleBDDCompta& m = DataModuleBDDCompta();
        int lignes = 0;
        const auto mourir = [] { raise(SIGKILL); };
        switch (Point) {
        case TPointArret::Entete:
            m.TableECRITURE()->AfterPost = [&](TMemDataSet*) { mourir(); };
            break;
        case TPointArret::PremiereLigne:
        case TPointArret::DeuxiemeLigne:
            m.TableLIGNE_ECRITURE()->AfterPost = [&](TMemDataSet*) {
                if (++lignes == (Point == TPointArret::PremiereLigne ? 1 : 2))
                    mourir();
            };
            break;
        case TPointArret::AvantValidation:
            // The account's next code taken: the lettering writes its lines, then commits.
            m.TableCOMPTE()->AfterPost = [&](TMemDataSet*) { mourir(); };
            break;
        case TPointArret::ApresRoute:
            break;
        }
        lettrer();
    }
    static int contreparties() {
        return valeurLocale(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE LE_LIB = \"%1\"")
                                .arg(kLibelleContrepartie))
            .toInt();
    }
};

TEST_P(TuerLettrage, LaContrepartieEtLeLettrageToutOuRien) {
    const TCasTuerLettrage& c = GetParam();
    cas_lettrage_web::factureEtReglementAEcart(*this);
    AttendreTachesMiroir();
    const QMap<QString, QString> avant = soldes();
    const int ecritures = valeurLocale(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")).toInt();

    tuer([&] { lettrerEtMourir(c.point); });
    ASSERT_FALSE(HasFatalFailure());

    rouvrir();
    ASSERT_FALSE(HasFatalFailure());
    // All or nothing: after the road, the group and its counterpart entry; before, neither.
    const bool lettre = c.point == TPointArret::ApresRoute;
    const QString code =
        valeurLocale(QStringLiteral("SELECT LE_LET FROM LIGNE_ECRITURE WHERE LE_CODE = %1").arg(ecr));
    EXPECT_EQ(!code.isEmpty(), lettre) << code.toStdString();
    EXPECT_EQ(valeurLocale(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")).toInt(),
              ecritures + (lettre ? 1 : 0));
    EXPECT_EQ(contreparties(), lettre ? 2 : 0);
    EXPECT_EQ(valeurLocale(QStringLiteral("SELECT CPT_DER_LET FROM COMPTE WHERE CPT_CODE = \"C000001\"")),
              code);
    verifierEntier(avant);

    // Asked again: refused when the group stands, else lettered with one counterpart.
    {
        TInterceptionMessages messages;
        const QString message = test::messageEGestion([this] { lettrer(); });
        AttendreTachesMiroir();
        EXPECT_EQ(message,
                  lettre ? QStringLiteral("La ligne %1 est déjà lettrée avec le code %2 !").arg(ecr).arg(code)
                         : QString());
        EXPECT_EQ(messages.Textes(), QStringList());
    }
    EXPECT_EQ(contreparties(), 2);
    EXPECT_EQ(valeurLocale(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")).toInt(), ecritures + 1);
    EXPECT_EQ(
        local(QStringLiteral("SELECT DISTINCT LE_LET FROM LIGNE_ECRITURE WHERE CPT_CODE = \"C000001\" AND "
                             "(LE_CODE IN (%1, %2) OR LE_LIB = \"%3\")")
                  .arg(ecr)
                  .arg(ecr2)
                  .arg(kLibelleContrepartie)),
        QStringList{QStringLiteral("A")});
    verifierEntier(avant);
}

INSTANTIATE_TEST_SUITE_P(
    Points, TuerLettrage,
    ::testing::Values(TCasTuerLettrage{"JetEntete", false, TPointArret::Entete},
                      TCasTuerLettrage{"JetPremiereLigne", false, TPointArret::PremiereLigne},
                      TCasTuerLettrage{"JetDeuxiemeLigne", false, TPointArret::DeuxiemeLigne},
                      TCasTuerLettrage{"JetAvantValidation", false, TPointArret::AvantValidation},
                      TCasTuerLettrage{"JetApresRoute", false, TPointArret::ApresRoute},
                      TCasTuerLettrage{"ServeurEntete", true, TPointArret::Entete},
                      TCasTuerLettrage{"ServeurPremiereLigne", true, TPointArret::PremiereLigne},
                      TCasTuerLettrage{"ServeurDeuxiemeLigne", true, TPointArret::DeuxiemeLigne},
                      TCasTuerLettrage{"ServeurAvantValidation", true, TPointArret::AvantValidation},
                      TCasTuerLettrage{"ServeurApresRoute", true, TPointArret::ApresRoute}),
    [](const ::testing::TestParamInfo<TCasTuerLettrage>& i) { return std::string(i.param.nom); });

// ---- A reversal

struct TCasTuerExtourne {
    const char* nom;
    bool serveur;
    bool apresRoute; // else killed after the reversing entry's first line
};
void PrintTo(const TCasTuerExtourne& Cas, std::ostream* os) {
    *os << Cas.nom;
}

class TuerExtourne : public FixtureTuer, public ::testing::WithParamInterface<TCasTuerExtourne> {
protected:
    void SetUp() override {
        FixtureTuer::SetUp();
        if (!HasFatalFailure() && GetParam().serveur)
            DossierSurServeur();
    }
};

TEST_P(TuerExtourne, LExtourneToutOuRien) {
    const TCasTuerExtourne& c = GetParam();
    ecr = saisir({{QStringLiteral("60700000"), "100", "0"}, {QStringLiteral("70700000"), "0", "100"}},
                 QStringLiteral("REF"));
    AttendreTachesMiroir();
    const QMap<QString, QString> avant = soldes();
    const int ecritures = valeurLocale(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")).toInt();
    tuer([&] {
        if (!c.apresRoute)
            DataModuleBDDCompta().TableLIGNE_ECRITURE()->AfterPost = [](TMemDataSet*) { raise(SIGKILL); };
        ExtournerEcriture(ecr, 0);
    });
    ASSERT_FALSE(HasFatalFailure());
    rouvrir();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(valeurLocale(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")).toInt(),
              ecritures + (c.apresRoute ? 1 : 0));
    EXPECT_EQ(
        local(QStringLiteral("SELECT ECR_REF FROM ECRITURE WHERE ECR_REF LIKE \"*REF\" ORDER BY ECR_CODE")),
        c.apresRoute ? QStringList({QStringLiteral("EXT-REF"), QStringLiteral("EXT-REF")})
                     : QStringList{QStringLiteral("REF")});
    verifierEntier(avant);
}

INSTANTIATE_TEST_SUITE_P(Points, TuerExtourne,
                         ::testing::Values(TCasTuerExtourne{"JetPremiereLigne", false, false},
                                           TCasTuerExtourne{"JetApresRoute", false, true},
                                           TCasTuerExtourne{"ServeurPremiereLigne", true, false},
                                           TCasTuerExtourne{"ServeurApresRoute", true, true}),
                         [](const ::testing::TestParamInfo<TCasTuerExtourne>& i) {
                             return std::string(i.param.nom);
                         });

// ---- A road killed at each statement of its dossier base on the dossiers server

// The road runs in another process, the dossiers server frozen at one of the statements the
// dossier base takes (its answer held, a COMMIT also held before the server), and is killed there,
// as a power cut would; the server back, the dossier opened again, the web copy equals the dossier
// base and nothing is left behind. Run first to its end, which counts its statements.
struct TCasTuerInstruction {
    const char* nom;
    // In this process before each run: the rows the road needs, their code in ecr.
    void (*preparer)(FixtureTuer& F);
    // In the process killed.
    void (*route)(FixtureTuer& F);
    // The road books its entry in one local transaction: every entry of the dossier base balances.
    bool entiere;
};
void PrintTo(const TCasTuerInstruction& Cas, std::ostream* os) {
    *os << Cas.nom;
}

class TuerAChaqueInstruction : public FixtureTuer, public ::testing::WithParamInterface<TCasTuerInstruction> {
protected:
    void SetUp() override {
        FixtureTuer::SetUp();
        if (!HasFatalFailure())
            DossierSurServeur(true);
        ecritureAvant_ = valeurLocale(QStringLiteral("SELECT MAX(ECR_CODE) FROM ECRITURE")).toInt();
    }
    // The last entry before the road's runs.
    int ecritureAvant_ = 0;
    // The road's rows prepared, its run killed where the dossiers server is frozen (Gel; 0: at its
    // end), then the dossier opened again and checked.
    void tuerEtVerifier(const TCasTuerInstruction& Cas, int Gel, bool Apres) {
        Cas.preparer(*this);
        AttendreTachesMiroir();
        ASSERT_FALSE(BaseWebEnRetard());
        const QMap<QString, QString> avant = soldes();
        relaisDossier().OublierRequetes();
        if (Gel == 0) {
            tuer([&] { Cas.route(*this); });
        } else {
            relaisDossier().GelerALaRequete(Gel, Apres);
            // A road whose run takes fewer statements than the first one (rows it finds already
            // as it would leave them: an account active) may end before it.
            if (!tuerAuGel([&] { Cas.route(*this); }, &relaisDossier()))
                EXPECT_LT(relaisDossier().Requetes().size(), Gel) << "la route n'a pas été gelée";
            relaisDossier().GelerALaRequete(0);
            relaisDossier().Redemarrer();
        }
        requetesRoute = relaisDossier().Requetes();
        rouvrir();
        ASSERT_FALSE(HasFatalFailure());
        // No entry header without lines, but those of saves killed after their header.
        EXPECT_EQ(local(QStringLiteral("SELECT ECR_CODE FROM ECRITURE WHERE ECR_CODE NOT IN (SELECT ECR_CODE "
                                       "FROM LIGNE_ECRITURE) AND ECR_CODE <= %1")
                            .arg(Cas.entiere ? INT_MAX : ecritureAvant_)),
                  QStringList());
        verifierEquilibre(avant, soldes(), Cas.entiere);
        EXPECT_FALSE(BaseWebEnRetard()) << journal().toStdString();
        EXPECT_EQ(enLignes(grandLivre(true)), enLignes(grandLivre(false)));
    }
};

TEST_P(TuerAChaqueInstruction, LaCopieWebSuitLeDossier) {
    const TCasTuerInstruction& c = GetParam();
    tuerEtVerifier(c, 0, false);
    ASSERT_FALSE(HasFatalFailure());
    const QStringList requetes = requetesRoute;
    ASSERT_FALSE(requetes.isEmpty());
    for (int i = 0; i < requetes.size() && !HasFatalFailure(); ++i) {
        const bool commit = requetes[i].trimmed().compare(QStringLiteral("COMMIT"), Qt::CaseInsensitive) == 0;
        for (const bool apres : {true, false}) {
            if (!apres && !commit)
                continue;
            SCOPED_TRACE(QStringLiteral("gel %1 l'instruction %2 : %3")
                             .arg(apres ? QStringLiteral("après") : QStringLiteral("avant"))
                             .arg(i + 1)
                             .arg(requetes[i].left(160))
                             .toStdString());
            tuerEtVerifier(c, i + 1, apres);
        }
    }
    RecordProperty("instructions", int(requetes.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Routes, TuerAChaqueInstruction,
    ::testing::Values(TCasTuerInstruction{"Extourne",
                                          [](FixtureTuer& F) {
                                              F.ecr = FixtureTuer::saisir(
                                                  {{QStringLiteral("60700000"), "100", "0"},
                                                   {QStringLiteral("70700000"), "0", "100"}},
                                                  QStringLiteral("REF"));
                                          },
                                          [](FixtureTuer& F) { ExtournerEcriture(F.ecr, 0); }, true},
                      TCasTuerInstruction{"Saisie", [](FixtureTuer&) {},
                                          [](FixtureTuer&) {
                                              FixtureTuer::saisir({{QStringLiteral("60700000"), "30", "0"},
                                                                   {QStringLiteral("C000001"), "0", "30"}});
                                          },
                                          false}),
    [](const ::testing::TestParamInfo<TCasTuerInstruction>& i) { return std::string(i.param.nom); });
} // namespace
