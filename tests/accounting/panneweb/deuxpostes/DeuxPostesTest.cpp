// Two workstations on one published dossier (FixturePanneWeb): this one opened the dossier before
// the other one changed it. The other one's accounts created, renumbered or swapped while the web
// copy's server refused them are levelled from the dossier base by this one's next road; a save
// made before the other one's renumbering and sent after it leaves no trace of the former number;
// a workstation that falls silent holding the web copy's writers' lock holds the others up about
// 30 s at most, and the server takes the lock back; an entry the other one deletes takes no more
// line here. A line never lands on an account number the other one renumbered away, and a number
// it made is taken from the dossier base; an entry's deletion or cancel takes every line the
// dossier base holds for it with their balances, never a balance without its line, and so does a
// header moved to another period; a line's transfer account reaches the web copy by a levelling
// and stays through a load.
#include "tests/accounting/panneweb/CasComptesWeb.h"
#include "tests/accounting/panneweb/CasLettrageWeb.h"
#include "tests/accounting/support/MessageGestion.h"
#include "tests/support/ObservateurRapports.h"

#include "accounting/accounts/U_CompteurHT.h"
#include "accounting/copieweb/U_EcrituresWeb.h"
#include "accounting/copieweb/U_MarquesWeb.h"
#include "accounting/copieweb/U_RattrapageWeb.h"
#include "accounting/entries/U_CreationTableBalArcEcritures.h"
#include "accounting/entries/U_GenEcr.h"
#include "accounting/entries/U_Lettrage.h"
#include "accounting/entries/U_SuppressionEcriture.h"
#include "accounting/entries/web/F_ProgressionRecupEcrWeb.h"
#include "accounting/entries/web/U_IntegrationEcrWeb.h"
#include "accounting/entries/web/U_RecupEcrWeb.h"
#include "accounting/entries/web/U_SynchroWeb.h"
#include "data/U_BlocImmediat.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDGuideRev.h"
#include "environment/donnees/U_CreationTableBalArc.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "foundation/noyau/U_Test.h"
#include "platform/DateJour.h"
#include "platform/jet/JetStore.h"

#include <QtCore/QDate>
#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtCore/QVariant>
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace deux_postes {

using cas_comptes_web::sauvegarder;

class DeuxPostes : public FixturePanneWeb {
protected:
    // Nothing of the dossier is left behind, and both copies agree.
    void verifierANiveau() {
        EXPECT_FALSE(BaseWebEnRetard()) << journal().toStdString();
        EXPECT_EQ(enLignes(grandLivre(true)), enLignes(grandLivre(false)));
    }
    // This one's entry of 9 (60700000 against C000001, with Reference), level on the web copy,
    // loaded in Moteur (a window open on it); the balances before what follows.
    QMap<QString, QString> ecritureChargee(TGenererEcriture& Moteur, const QString& Reference = QString()) {
        ecr = saisir({{QStringLiteral("60700000"), "9", "0"}, {QStringLiteral("C000001"), "0", "9"}},
                     Reference);
        AttendreTachesMiroir();
        EXPECT_FALSE(BaseWebEnRetard());
        Moteur.SetAnalytique(false);
        Moteur.ChargerEcriture(ecr);
        return soldes();
    }
    // Two lines of 4 added to entry Code (21540000 against F000123) by an engine that loads it, and
    // saved: whether all went well.
    static bool ajouterDeuxLignes(int Code) {
        TGenererEcriture autre;
        autre.SetAnalytique(false);
        autre.ChargerEcriture(Code);
        return autre._AjouterLigne(15, QString(), QString(), QStringLiteral("Ajout"), test::euros("4"),
                                   test::euros("0"), QStringLiteral("21540000")) == eeOk &&
               autre._AjouterLigne(15, QString(), QString(), QStringLiteral("Ajout"), test::euros("0"),
                                   test::euros("4"), QStringLiteral("F000123")) == eeOk &&
               autre.Valider(true) == eeOk;
    }
    // Per account, its balance columns (the exercise and the next one, and both sides of the
    // review date) and its lines' sums on the same sides, in cents.
    static QMap<QString, std::array<qint64, 8>> soldesParCote() {
        QMap<QString, std::array<qint64, 8>> r;
        QStringList colonnes;
        for (const char* c : {"N", "NP1", "N_REV", "NP1_REV"})
            colonnes << centimes(
                QStringLiteral("IIF(BAL_DEB_%1 IS NULL, 0, BAL_DEB_%1) - IIF(BAL_CRE_%1 IS NULL, "
                               "0, BAL_CRE_%1)")
                    .arg(QLatin1String(c)));
        for (const QString& l : local(QStringLiteral("SELECT CPT_CODE, %1 FROM BALANCE")
                                          .arg(colonnes.join(QStringLiteral(", "))))) {
            std::array<qint64, 8>& s = r[l.section(u'|', 0, 0)];
            for (int i = 0; i < 4; ++i)
                s[size_t(i)] = l.section(u'|', i + 1, i + 1).toLongLong();
        }
        const QDate fin = JourEnDate(DateFinExerciceCourant()), revision = JourEnDate(DateRevisionDossier());
        for (const QString& l :
             local(QStringLiteral(
                       "SELECT L.CPT_CODE, E.ECR_ANNEE, E.ECR_MOIS, L.LE_JOUR, %1 FROM LIGNE_ECRITURE "
                       "L INNER JOIN ECRITURE E ON L.ECR_CODE = E.ECR_CODE")
                       .arg(centimes(QStringLiteral("L.LE_DEB_PIV - L.LE_CRE_PIV"))))) {
            const QDate d(l.section(u'|', 1, 1).toInt(), l.section(u'|', 2, 2).toInt(),
                          l.section(u'|', 3, 3).toInt());
            std::array<qint64, 8>& s = r[l.section(u'|', 0, 0)];
            const qint64 montant = l.section(u'|', 4, 4).toLongLong();
            s[d <= fin ? 4 : 5] += montant;
            s[d <= revision ? 6 : 7] += montant;
        }
        return r;
    }
    // Each balance column moved as the lines on its side did.
    static void verifierSoldesParCote(const QMap<QString, std::array<qint64, 8>>& Avant) {
        const QMap<QString, std::array<qint64, 8>> apres = soldesParCote();
        QStringList comptes = Avant.keys() + apres.keys();
        comptes.removeDuplicates();
        for (const QString& c : comptes) {
            const std::array<qint64, 8> a = Avant.value(c), b = apres.value(c);
            for (size_t i = 0; i < 4; ++i)
                EXPECT_EQ(b[i] - a[i], b[i + 4] - a[i + 4])
                    << "compte " << c.toStdString() << ", côté " << i << " (N, N+1, révisé, non révisé)";
        }
    }
    // No lettering group on one line, of two kinds, or unbalanced (total) or balanced (partial).
    static void verifierLettrages() {
        for (const QString& g :
             local(QStringLiteral(
                       "SELECT CPT_CODE, LE_LET, COUNT(*), %1, MIN(IIF(LE_LET_PARTIEL, 1, 0)), "
                       "MAX(IIF(LE_LET_PARTIEL, 1, 0)) FROM LIGNE_ECRITURE WHERE LE_LET <> \"\" GROUP "
                       "BY CPT_CODE, LE_LET")
                       .arg(centimes(QStringLiteral("SUM(LE_DEB_PIV - LE_CRE_PIV)"))))) {
            const QStringList c = g.split(u'|');
            EXPECT_GE(c[2].toInt(), 2) << "lettrage " << g.toStdString();
            EXPECT_EQ(c[4], c[5]) << "lettrage " << g.toStdString();
            if (c[5] == u"1")
                EXPECT_NE(c[3], QStringLiteral("0")) << "lettrage partiel soldé " << g.toStdString();
            else
                EXPECT_EQ(c[3], QStringLiteral("0")) << "lettrage " << g.toStdString();
        }
    }
    // So now, and after one opening of the dossier.
    void verifierANiveauEtRouvrir() {
        verifierANiveau();
        rouvrir();
        if (!HasFatalFailure())
            verifierANiveau();
    }
};

// ---- Accounts changed on the other workstation

// The other workstation creates an account, or renumbers accounts (each under a new label), while
// the web copy's server refuses it: its marks stay. This one, open before (its tables in memory
// still show the accounts as they were), then saves an entry or letters two lines with the server
// healthy: its road levels the other one's accounts from the dossier base on the way.
struct TCasComptes {
    const char* nom;
    QStringList comptes;                         // made here first, each with an entry line
    QList<QPair<QString, QString>> renumerotees; // then renumbered there in this order
    QString cree;                                // or made there
    bool lettrage = false;                       // this one's road: a lettering, else a save
};
void PrintTo(const TCasComptes& Cas, std::ostream* os) {
    *os << Cas.nom;
}

class ComptesDUnAutrePoste : public DeuxPostes, public ::testing::WithParamInterface<TCasComptes> {};

TEST_P(ComptesDUnAutrePoste, LaRouteSuivanteLesMetANiveau) {
    const TCasComptes& c = GetParam();
    for (const QString& compte : c.comptes) {
        sauvegarder(QString(), compte, QStringLiteral("Compte %1").arg(compte));
        saisir({{compte, "10", "0"}, {QStringLiteral("C000001"), "0", "10"}});
    }
    if (c.lettrage)
        cas_lettrage_web::factureEtReglement(*this);
    AttendreTachesMiroir();
    ASSERT_FALSE(BaseWebEnRetard()) << journal().toStdString();

    relais().Arreter();
    const int statut = autrePoste([&c] {
        TInterceptionMessages messages;
        if (!c.cree.isEmpty())
            sauvegarder(QString(), c.cree, QStringLiteral("Entretien"));
        for (const auto& [ancien, nouveau] : c.renumerotees)
            sauvegarder(ancien, nouveau, QStringLiteral("Compte %1 devenu %2").arg(ancien, nouveau));
        // Refused there: kept behind, said once.
        return BaseWebEnRetard() && messages.Textes().size() == 1 ? 0 : 1;
    });
    relais().Redemarrer();
    ASSERT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "statut " << statut;
    ASSERT_TRUE(BaseWebEnRetard());

    {
        TInterceptionMessages messages;
        if (c.lettrage) {
            TDictionnaireLeCodeDate lignes{{ecr, 0}, {ecr2, 0}};
            TLettrage(QStringLiteral("C000001"), Monnaie(), -1, 0).LettrerLignes(lignes, Monnaie());
        } else {
            saisir({{QStringLiteral("60700000"), "5", "0"}, {QStringLiteral("C000001"), "0", "5"}});
        }
        AttendreTachesMiroir();
        EXPECT_EQ(messages.Textes(), QStringList());
    }
    verifierANiveauEtRouvrir();
}

const QString kEchangeA = QStringLiteral("62660100"), kEchangeB = QStringLiteral("62660500"),
              kEchangeC = QStringLiteral("62660900"), kAvant = QStringLiteral("60650000"),
              kApres = QStringLiteral("60650900"), kCree = QStringLiteral("62650100");
INSTANTIATE_TEST_SUITE_P(
    Comptes, ComptesDUnAutrePoste,
    ::testing::Values(TCasComptes{"CreationPuisSaisie", {}, {}, kCree, false},
                      TCasComptes{"CreationPuisLettrage", {}, {}, kCree, true},
                      TCasComptes{"RenumerotationPuisSaisie", {kAvant}, {{kAvant, kApres}}, QString(), false},
                      TCasComptes{
                          "RenumerotationPuisLettrage", {kAvant}, {{kAvant, kApres}}, QString(), true},
                      TCasComptes{"EchangePuisSaisie",
                                  {kEchangeA, kEchangeB},
                                  {{kEchangeA, kEchangeC}, {kEchangeB, kEchangeA}, {kEchangeC, kEchangeB}},
                                  QString(),
                                  false},
                      TCasComptes{"EchangePuisLettrage",
                                  {kEchangeA, kEchangeB},
                                  {{kEchangeA, kEchangeC}, {kEchangeB, kEchangeA}, {kEchangeC, kEchangeB}},
                                  QString(),
                                  true}),
    [](const ::testing::TestParamInfo<TCasComptes>& i) { return std::string(i.param.nom); });

// This one's save writes its first line on an account and computes that line's web statements; its
// send waits on the network while the other one renumbers the account (the server healthy). The
// send goes after the renumbering: its levelling takes the line under the new number, and the
// former number, its account row and its balance row are gone from the web copy as from the
// dossier base.
TEST_F(DeuxPostes, UneSaisieCalculeeAvantUneRenumerotationEnvoyeeApres) {
    sauvegarder(QString(), kAvant, QStringLiteral("Locations"));
    AttendreTachesMiroir();
    ASSERT_FALSE(BaseWebEnRetard());
    const TDeuxPostes postes = deuxPostes(
        [] {
            TInterceptionMessages messages;
            sauvegarder(kAvant, kApres, QStringLiteral("Locations renumérotées"));
            return !BaseWebEnRetard() && messages.Textes().isEmpty() ? 0 : 1;
        },
        // The send of the first line's road (after the header's).
        QStringLiteral("GET_LOCK"), 2,
        [&] {
            TInterceptionMessages messages;
            ecr = saisir({{kAvant, "12", "0"}, {QStringLiteral("C000001"), "0", "12"}});
            AttendreTachesMiroir();
            EXPECT_EQ(messages.Textes(), QStringList());
        });
    EXPECT_TRUE(postes.retenue);
    ASSERT_TRUE(WIFEXITED(postes.statut) && WEXITSTATUS(postes.statut) == 0) << "statut " << postes.statut;
    EXPECT_EQ(
        local(
            QStringLiteral("SELECT CPT_CODE FROM LIGNE_ECRITURE WHERE LE_CODE = %1").arg(premiereLigne(ecr))),
        QStringList{kApres});
    for (const char* table : {"COMPTE", "BALANCE", "LIGNE_ECRITURE"})
        EXPECT_EQ(web(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CPT_CODE = '%2'")
                          .arg(QLatin1String(table), kAvant)),
                  QStringList{QStringLiteral("0")})
            << table;
    verifierANiveauEtRouvrir();
}

// The other workstation takes the writers' lock for its save and falls silent (suspended: the
// server keeps its session). This one's save of five lines returns within about 30 s, its entry
// whole here and kept behind; the server takes the lock back from the silent session and this
// workstation then levels the web copy.
TEST_F(DeuxPostes, UnPosteMuetNeRetientPasLesAutres) {
    // The statement held is the other workstation's: none of this one's sends is still under way.
    AttendreTachesMiroir();
    relais().RetenirALaRequete(QStringLiteral("START TRANSACTION"));
    const pid_t muet = autreProcessus();
    ASSERT_GE(muet, 0);
    if (muet == 0) {
        AccesMoteur::PlafonnerDelaisServeur(*DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA.Moteur(),
                                            kDelaiBaseWebInteractif - 1);
        TInterceptionMessages messages;
        try {
            saisir({{QStringLiteral("60700000"), "3", "0"}, {QStringLiteral("C000001"), "0", "3"}});
        } catch (...) {
        }
        _exit(0);
    }
    const auto finir = [muet] {
        kill(muet, SIGKILL);
        waitpid(muet, nullptr, 0);
    };
    bool retenue = false;
    for (int i = 0; i < 12000 && !(retenue = relais().Retenue()); ++i)
        QThread::msleep(10);
    // Its session holds the lock, its transaction begun, and says nothing more.
    kill(muet, SIGSTOP);
    QElapsedTimer silence;
    silence.start();
    relais().Relacher();
    if (!retenue)
        finir();
    ASSERT_TRUE(retenue);
    AccesMoteur::PlafonnerDelaisServeur(*DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA.Moteur(),
                                        kDelaiBaseWebInteractif - 1);

    QList<std::tuple<QString, const char*, const char*>> lignes;
    for (int i = 0; i < 4; ++i)
        lignes.append({QStringLiteral("60700000"), "2", "0"});
    lignes.append({QStringLiteral("C000001"), "0", "8"});
    QElapsedTimer duree;
    duree.start();
    {
        TInterceptionMessages messages;
        ecr = saisir(lignes);
        AttendreTachesMiroir();
        EXPECT_EQ(messages.Textes().size(), 1) << messages.Textes().join(u'\n').toStdString();
    }
    const qint64 saisie = duree.elapsed();
    std::printf("Saisie de 5 lignes devant un verrou muet : %.1f s\n", saisie / 1000.0);
    RecordProperty("saisie_ms", int(saisie));
    EXPECT_LT(saisie, 35000);
    EXPECT_EQ(
        valeurLocale(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE ECR_CODE = %1").arg(ecr)),
        QStringLiteral("5"));
    EXPECT_TRUE(BaseWebEnRetard());

    // The server frees the lock with the silent session; this workstation levels again.
    const QString verrou = QStringLiteral("ombrisel-web-") + schemaWeb();
    qint64 libere = -1, niveau = -1;
    while (silence.elapsed() < 180000 && libere < 0) {
        if (web(QStringLiteral("SELECT IS_FREE_LOCK('%1')").arg(verrou)) == QStringList{QStringLiteral("1")})
            libere = silence.elapsed();
        else
            QThread::msleep(500);
    }
    while (libere >= 0 && silence.elapsed() < 240000 && niveau < 0) {
        if (RattraperBaseWeb())
            niveau = silence.elapsed();
        else
            QThread::msleep(1000);
    }
    finir();
    const auto secondes = [](qint64 Ms) {
        return Ms < 0 ? QStringLiteral("jamais") : QStringLiteral("%1 s").arg(Ms / 1000.0, 0, 'f', 1);
    };
    std::printf("Verrou rendu par le serveur : %s de silence ; base web mise à niveau : %s\n",
                qPrintable(secondes(libere)), qPrintable(secondes(niveau)));
    RecordProperty("verrou_libere_ms", int(libere));
    RecordProperty("mise_a_niveau_ms", int(niveau));
    ASSERT_GE(libere, 0) << "le verrou est encore tenu";
    EXPECT_LT(libere, 90000);
    ASSERT_GE(niveau, 0) << journal().toStdString();
    EXPECT_LT(niveau, 120000);
    verifierANiveauEtRouvrir();
}

// The other workstation deletes this one's new entry while this one's first line waits on the
// network; this one's next line is refused with the engine's error and writes nothing, nor does the
// save: no line is left without its entry, the balances follow the lines, and one opening levels
// the web copy.
TEST_F(DeuxPostes, UneEcritureSupprimeeAilleursNePrendPlusDeLigne) {
    const QMap<QString, QString> avant = soldes();
    QString erreurLigne;
    bool sauvee = false;
    const TDeuxPostes postes = deuxPostes(
        [] {
            // The entry this one is making, the last one of the dossier.
            const int code = valeurLocale(QStringLiteral("SELECT MAX(ECR_CODE) FROM ECRITURE")).toInt();
            TInterceptionMessages messages;
            const bool supprimee = SupprimerEcriture(code, false, false, nullptr, true, false, false) == eeOk;
            return supprimee && messages.Textes().isEmpty() ? 0 : 1;
        },
        // The send of the first line's road (after the header's).
        QStringLiteral("GET_LOCK"), 2,
        [&] {
            TInterceptionMessages messages;
            TGenererEcriture m;
            m.SetAnalytique(false);
            ASSERT_EQ(
                m.InitEcriture(2025, 5, u'E', QStringLiteral("OD"), false, QString(), QString(), tesDefaut),
                eeOk);
            ecr = m.GetEcriture().ECR_CODE;
            EXPECT_EQ(m._AjouterLigne(15, QString(), QString(), QStringLiteral("Ligne"), test::euros("9"),
                                      test::euros("0"), QStringLiteral("60700000")),
                      eeOk);
            try {
                m._AjouterLigne(15, QString(), QString(), QStringLiteral("Ligne"), test::euros("0"),
                                test::euros("9"), QStringLiteral("C000001"));
            } catch (const EGestion& e) {
                erreurLigne = QString::fromUtf8(e.what());
            }
            try {
                sauvee = m.Valider(true) == eeOk;
            } catch (const EGestion&) {
            }
            AttendreTachesMiroir();
        });
    EXPECT_TRUE(postes.retenue);
    ASSERT_TRUE(WIFEXITED(postes.statut) && WEXITSTATUS(postes.statut) == 0) << "statut " << postes.statut;
    EXPECT_EQ(erreurLigne, QStringLiteral("Ecriture %1 non trouvée !").arg(ecr));
    EXPECT_FALSE(sauvee);
    EXPECT_EQ(
        local(QStringLiteral("SELECT LE_CODE FROM LIGNE_ECRITURE WHERE ECR_CODE NOT IN (SELECT ECR_CODE "
                             "FROM ECRITURE)")),
        QStringList());
    verifierEquilibre(avant, soldes());
    rouvrir();
    ASSERT_FALSE(HasFatalFailure());
    verifierANiveau();
}

// ---- A line on an account the other workstation renumbered

// The other workstation renumbers an account (the server healthy); this one, opened before (its
// tables in memory still show the former number), then saves an entry on one of the two numbers,
// its header written before or after the renumbering. The former number is refused ("Compte non
// créé !", the entry then cancelled), or made again where the road creates missing accounts; the
// new one is taken from the dossier base. No line is left on a number the chart lacks, every
// balance follows its lines, and one opening finds both copies equal.
struct TCasRenumerotation {
    const char* nom;
    bool enteteAvant;  // this one's header written before the renumbering
    bool ancienNumero; // the line on the former number, else on the new one
    bool creerCompte;  // the road creates missing accounts
};
void PrintTo(const TCasRenumerotation& Cas, std::ostream* os) {
    *os << Cas.nom;
}

class LigneSurUnCompteRenumeroteAilleurs : public DeuxPostes,
                                           public ::testing::WithParamInterface<TCasRenumerotation> {};

TEST_P(LigneSurUnCompteRenumeroteAilleurs, JamaisSurUnNumeroQueLePlanNAPas) {
    const TCasRenumerotation& c = GetParam();
    sauvegarder(QString(), kAvant, QStringLiteral("Locations"));
    AttendreTachesMiroir();
    ASSERT_FALSE(BaseWebEnRetard());
    const QMap<QString, QString> avant = soldes();
    const auto renumeroter = [] {
        const int statut = autrePoste([] {
            TInterceptionMessages messages;
            sauvegarder(kAvant, kApres, QStringLiteral("Locations renumérotées"));
            return !BaseWebEnRetard() && messages.Textes().isEmpty() ? 0 : 1;
        });
        return WIFEXITED(statut) && WEXITSTATUS(statut) == 0;
    };
    const QString compte = c.ancienNumero ? kAvant : kApres;
    const bool refusee = c.ancienNumero && !c.creerCompte;
    QStringList creations;
    {
        TInterceptionMessages messages;
        TGenererEcriture m;
        m.SetAnalytique(false);
        m.CreerCompte = c.creerCompte;
        m.GenCompteAuto = true;
        m.ListMsgGen = &creations;
        if (!c.enteteAvant)
            ASSERT_TRUE(renumeroter());
        ASSERT_EQ(m.InitEcriture(2025, 5, u'E', QStringLiteral("OD"), false, QString(), QString(), tesDefaut),
                  eeOk);
        if (c.enteteAvant)
            ASSERT_TRUE(renumeroter());
        EXPECT_EQ(m._AjouterLigne(15, QString(), QString(), QStringLiteral("Ligne"), test::euros("12"),
                                  test::euros("0"), compte),
                  refusee ? eeCptCodeNonTrouve : eeOk);
        EXPECT_EQ(m._AjouterLigne(15, QString(), QString(), QStringLiteral("Ligne"), test::euros("0"),
                                  test::euros("12"), QStringLiteral("C000001")),
                  eeOk);
        if (refusee)
            m.Annuler();
        else
            EXPECT_EQ(m.Valider(true), eeOk);
        AttendreTachesMiroir();
        EXPECT_EQ(messages.Textes(),
                  refusee ? QStringList{QStringLiteral("Compte non créé !")} : QStringList());
    }
    EXPECT_EQ(creations, c.ancienNumero && c.creerCompte
                             ? QStringList{QStringLiteral("Compte Créé: [%1] Ligne").arg(kAvant)}
                             : QStringList());
    EXPECT_EQ(valeurLocale(
                  QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE CPT_CODE = \"%1\"").arg(compte)),
              refusee ? QStringLiteral("0") : QStringLiteral("1"));
    EXPECT_EQ(local(QStringLiteral(
                  "SELECT LE_CODE FROM LIGNE_ECRITURE WHERE CPT_CODE NOT IN (SELECT CPT_CODE FROM COMPTE)")),
              QStringList());
    verifierEquilibre(avant, soldes());
    verifierANiveauEtRouvrir();
}

INSTANTIATE_TEST_SUITE_P(
    Comptes, LigneSurUnCompteRenumeroteAilleurs,
    ::testing::Values(TCasRenumerotation{"AncienNumeroEnteteApres", false, true, false},
                      TCasRenumerotation{"AncienNumeroEnteteAvant", true, true, false},
                      TCasRenumerotation{"AncienNumeroRecreeEnteteApres", false, true, true},
                      TCasRenumerotation{"AncienNumeroRecreeEnteteAvant", true, true, true},
                      TCasRenumerotation{"NouveauNumero", false, false, false}),
    [](const ::testing::TestParamInfo<TCasRenumerotation>& i) { return std::string(i.param.nom); });

// ---- Lines added while the other workstation deletes or cancels the entry

// This one has an entry of the review application loaded (its reference names an origin). The
// other workstation deletes it through that application: the entry gone from the dossier base, it
// clears the origin's marks in the review base, which a third party holds meanwhile, so that the
// deletion waits there. This one adds two lines to the entry at that moment: refused with the
// engine's error, nothing written; no balance is left without its line, and one opening finds
// both copies equal.
TEST_F(DeuxPostes, UneLigneAjouteePendantUneSuppressionNeLaissePasSonSolde) {
    TGenererEcriture m;
    const QMap<QString, QString> avant = ecritureChargee(m, QStringLiteral("ORI_TVA"));

    int tour[2];
    ASSERT_EQ(pipe(tour), 0);
    const pid_t autre = autreProcessus();
    ASSERT_GE(autre, 0);
    if (autre == 0) {
        // The other workstation, the review application running: its web copy through a
        // connection of its own; it deletes the entry once the review base is held.
        close(tour[1]);
        int resultat = 1;
        try {
            AccesMoteur::PlafonnerDelaisServeur(*DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA.Moteur(),
                                                kDelaiBaseWebInteractif - 1);
            AppliEnCours = AppliEnCours | aORI;
            TableORI() = {{7, QStringLiteral("TVA"), {}, {}, QStringLiteral("ORI_TVA*")}};
            DataModuleBDDGuideRev().OuvrirDossier();
            char c = 0;
            if (read(tour[0], &c, 1) != 1)
                _exit(2);
            TInterceptionMessages messages;
            const bool supprimee = SupprimerEcriture(ecr, false, true, nullptr, true, false, true) == eeOk;
            AttendreTachesMiroir();
            resultat = supprimee && messages.Textes().isEmpty() ? 0 : 1;
        } catch (const std::exception& e) {
            fprintf(stderr, "autre poste : %s\n", e.what());
        }
        _exit(resultat);
    }
    close(tour[0]);
    QString erreur;
    bool ajoutee = false;
    {
        // The review base held by a third party (taken once the other process runs: a lock of this
        // process would be its too).
        TJetStore revision(RepCompta + u'/' + NomRepertoireDossier(cabinet.codeCabinet, code()) +
                           QStringLiteral("/D_REVISION.MDB"));
        TJetTransaction tenue(revision);
        const char go = 'x';
        EXPECT_EQ(write(tour[1], &go, 1), 1);
        close(tour[1]);
        AccesMoteur::PlafonnerDelaisServeur(*DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA.Moteur(),
                                            kDelaiBaseWebInteractif - 1);
        bool partie = false;
        for (int i = 0; i < 2000 && !partie; ++i) {
            partie =
                valeurLocale(
                    QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE ECR_CODE = %1").arg(ecr)) ==
                u"0";
            if (!partie)
                QThread::msleep(10);
        }
        EXPECT_TRUE(partie) << "les lignes de l'écriture sont encore là";
        TInterceptionMessages messages;
        try {
            ajoutee = m._AjouterLigne(15, QString(), QString(), QStringLiteral("Ajout"), test::euros("4"),
                                      test::euros("0"), QStringLiteral("60700000")) == eeOk &&
                      m._AjouterLigne(15, QString(), QString(), QStringLiteral("Ajout"), test::euros("0"),
                                      test::euros("4"), QStringLiteral("C000001")) == eeOk;
        } catch (const EGestion& e) {
            erreur = QString::fromUtf8(e.what());
        }
        AttendreTachesMiroir();
    }
    const int statut = attendreProcessus(autre);
    ASSERT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "statut " << statut;
    AccesMoteur::PlafonnerDelaisServeur(*DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA.Moteur(),
                                        kDelaiBaseWebInteractif - 1);
    EXPECT_FALSE(ajoutee);
    EXPECT_EQ(erreur, QStringLiteral("Ecriture %1 non trouvée !").arg(ecr));
    EXPECT_EQ(local(QStringLiteral("SELECT LE_CODE FROM LIGNE_ECRITURE WHERE ECR_CODE = %1").arg(ecr)),
              QStringList());
    verifierEquilibre(avant, soldes());
    rouvrir();
    ASSERT_FALSE(HasFatalFailure());
    verifierANiveau();
}

// Both workstations save entries on the same accounts: this one's next save adds to the totals the
// other one's wrote since this one read the balance, never over them.
TEST_F(DeuxPostes, LesSoldesDesDeuxPostesSAjoutent) {
    saisir({{QStringLiteral("60700000"), "9", "0"}, {QStringLiteral("C000001"), "0", "9"}});
    AttendreTachesMiroir();
    const QMap<QString, QString> avant = soldes();
    const int statut = autrePoste([] {
        TInterceptionMessages messages;
        saisir({{QStringLiteral("60700000"), "4", "0"}, {QStringLiteral("C000001"), "0", "4"}});
        return messages.Textes().isEmpty() ? 0 : 1;
    });
    ASSERT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "statut " << statut;
    {
        TInterceptionMessages messages;
        saisir({{QStringLiteral("60700000"), "2", "0"}, {QStringLiteral("C000001"), "0", "2"}});
        AttendreTachesMiroir();
        EXPECT_EQ(messages.Textes(), QStringList());
    }
    verifierEquilibre(avant, soldes());
    verifierANiveau();
}

// This one has an entry loaded; the other workstation then adds two lines to it, on other accounts,
// and saves. This one cancels the entry: the other's lines go with it, their balances with them.
TEST_F(DeuxPostes, UneEcritureAnnuleeEmporteLesLignesDUnAutrePoste) {
    TGenererEcriture m;
    const QMap<QString, QString> avant = ecritureChargee(m);
    const int code = ecr;
    const int statut = autrePoste([code] {
        TInterceptionMessages messages;
        return ajouterDeuxLignes(code) && messages.Textes().isEmpty() ? 0 : 1;
    });
    ASSERT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "statut " << statut;
    ASSERT_EQ(
        valeurLocale(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE ECR_CODE = %1").arg(ecr)),
        QStringLiteral("4"));
    {
        TInterceptionMessages messages;
        m.Annuler();
        AttendreTachesMiroir();
        EXPECT_EQ(messages.Textes(), QStringList());
    }
    EXPECT_EQ(local(QStringLiteral("SELECT LE_CODE FROM LIGNE_ECRITURE WHERE ECR_CODE = %1").arg(ecr)),
              QStringList());
    EXPECT_EQ(local(QStringLiteral("SELECT ECR_CODE FROM ECRITURE WHERE ECR_CODE = %1").arg(ecr)),
              QStringList());
    verifierEquilibre(avant, soldes());
    verifierANiveauEtRouvrir();
}

// ---- A header moved after the other workstation changed the entry

// This one has an entry of May loaded; the other workstation then adds two lines to it on other
// accounts, or renumbers its account, and saves. This one moves the header to the next year: the
// lines the dossier base holds leave the year's balances for the next one's, under the accounts
// the base holds them on; each year's balance follows its lines, and one opening finds both copies
// equal.
struct TCasEnteteDeplacee {
    const char* nom;
    bool ajout; // the other one adds lines, else renumbers the account
};
void PrintTo(const TCasEnteteDeplacee& Cas, std::ostream* os) {
    *os << Cas.nom;
}

class EnteteDeplaceeApresUnAutrePoste : public DeuxPostes,
                                        public ::testing::WithParamInterface<TCasEnteteDeplacee> {
protected:
    // As soldes(), for the current year alone: its balance columns and its entries' lines.
    static QMap<QString, QString> soldesExercice() {
        QMap<QString, QString> r;
        for (const QString& l : local(QStringLiteral(
                 "SELECT CPT_CODE, CLNG(ROUND((BAL_DEB_N - BAL_CRE_N) * 100, 0)) FROM BALANCE")))
            r[l.section(u'|', 0, 0)] = l.section(u'|', 1) + QStringLiteral("|0");
        const QDate fin = JourEnDate(DateFinExerciceCourant());
        QMap<QString, qint64> lignes;
        for (const QString& l : local(QStringLiteral(
                 "SELECT L.CPT_CODE, E.ECR_ANNEE * 100 + E.ECR_MOIS, CLNG(ROUND((L.LE_DEB_PIV - "
                 "L.LE_CRE_PIV) * 100, 0)) FROM LIGNE_ECRITURE L INNER JOIN ECRITURE E ON L.ECR_CODE = "
                 "E.ECR_CODE")))
            if (l.section(u'|', 1, 1).toInt() <= fin.year() * 100 + fin.month())
                lignes[l.section(u'|', 0, 0)] += l.section(u'|', 2, 2).toLongLong();
        for (auto i = lignes.cbegin(); i != lignes.cend(); ++i)
            r[i.key()] = r.value(i.key(), QStringLiteral("0|0")).section(u'|', 0, 0) + u'|' +
                         QString::number(i.value());
        return r;
    }
};

TEST_P(EnteteDeplaceeApresUnAutrePoste, LesSoldesSuiventLesLignesDeLaBase) {
    const TCasEnteteDeplacee& c = GetParam();
    TGenererEcriture m;
    const QMap<QString, QString> avant = ecritureChargee(m);
    const QMap<QString, QString> avantExercice = soldesExercice();
    const int code = ecr;
    const int statut = autrePoste([code, &c] {
        TInterceptionMessages messages;
        if (!c.ajout) {
            sauvegarder(QStringLiteral("60700000"), QStringLiteral("60700900"), QStringLiteral("Achats"));
            return messages.Textes().isEmpty() ? 0 : 1;
        }
        return ajouterDeuxLignes(code) && messages.Textes().isEmpty() ? 0 : 1;
    });
    ASSERT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "statut " << statut;
    const QDate suivante = JourEnDate(DateFinExerciceCourant() + 1);
    {
        TInterceptionMessages messages;
        EXPECT_EQ(m.ModifierEcriture(suivante.year(), quint8(suivante.month()), QStringLiteral("OD"), false,
                                     QString()),
                  eeOk);
        AttendreTachesMiroir();
        EXPECT_EQ(messages.Textes(),
                  QStringList{QStringLiteral("Passage d'écriture en N+1 ! Etes-vous sûr ?")});
    }
    EXPECT_EQ(local(QStringLiteral(
                  "SELECT CPT_CODE FROM BALANCE WHERE CPT_CODE NOT IN (SELECT CPT_CODE FROM COMPTE)")),
              QStringList());
    verifierEquilibre(avantExercice, soldesExercice());
    verifierEquilibre(avant, soldes());
    verifierANiveauEtRouvrir();
}

INSTANTIATE_TEST_SUITE_P(Entetes, EnteteDeplaceeApresUnAutrePoste,
                         ::testing::Values(TCasEnteteDeplacee{"LignesAjoutees", true},
                                           TCasEnteteDeplacee{"CompteRenumerote", false}),
                         [](const ::testing::TestParamInfo<TCasEnteteDeplacee>& i) {
                             return std::string(i.param.nom);
                         });

// ---- A line's transfer account

// The other workstation saves an entry whose line holds a transfer account while the web copy's
// server refuses it; this one's next save levels it from the dossier base: the web line holds the
// transfer account. This one then loads the entry and changes that line's label: the transfer
// account stays, here and there.
TEST_F(DeuxPostes, LeCompteDeVirementDUneLigneSuitSaMiseANiveau) {
    const QString virement = QStringLiteral("51200000");
    relais().Arreter();
    const int statut = autrePoste([&virement] {
        TInterceptionMessages messages;
        TGenererEcriture m;
        m.SetAnalytique(false);
        if (m.InitEcriture(2025, 5, u'E', QStringLiteral("OD"), false, QString(), QString(), tesDefaut) !=
            eeOk)
            return 1;
        TLigneEcriture l;
        l.LE_JOUR = 15;
        l.LE_LIB = QStringLiteral("Virement");
        l.LE_DEB_ORG = test::euros("6");
        l.CPT_CODE = QStringLiteral("60700000");
        l.LE_CPT_TRF = virement;
        const bool sauvee =
            m.AjouterEnregLigne(l) == eeOk &&
            m._AjouterLigne(15, QString(), QString(), QStringLiteral("Virement"), test::euros("0"),
                            test::euros("6"), QStringLiteral("C000001")) == eeOk &&
            m.Valider(true) == eeOk;
        return sauvee && BaseWebEnRetard() && messages.Textes().size() == 1 ? 0 : 1;
    });
    relais().Redemarrer();
    ASSERT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "statut " << statut;
    ASSERT_TRUE(BaseWebEnRetard());
    ecr = valeurLocale(QStringLiteral("SELECT MAX(ECR_CODE) FROM ECRITURE")).toInt();
    const int ligne = premiereLigne(ecr);
    ASSERT_EQ(
        valeurLocale(QStringLiteral("SELECT LE_CPT_TRF FROM LIGNE_ECRITURE WHERE LE_CODE = %1").arg(ligne)),
        virement);
    const auto transferts = [ligne] {
        return QStringList{
            valeurLocale(
                QStringLiteral("SELECT LE_CPT_TRF FROM LIGNE_ECRITURE WHERE LE_CODE = %1").arg(ligne)),
            web(QStringLiteral("SELECT LE_CPT_TRF FROM LIGNE_ECRITURE WHERE LE_CODE_MDB = %1").arg(ligne))
                .value(0)};
    };
    {
        TInterceptionMessages messages;
        saisir({{QStringLiteral("60700000"), "5", "0"}, {QStringLiteral("C000001"), "0", "5"}});
        AttendreTachesMiroir();
        EXPECT_EQ(messages.Textes(), QStringList());
    }
    EXPECT_FALSE(BaseWebEnRetard()) << journal().toStdString();
    EXPECT_EQ(transferts(), (QStringList{virement, virement}));
    {
        TInterceptionMessages messages;
        TGenererEcriture m;
        m.SetAnalytique(false);
        m.ChargerEcriture(ecr);
        ASSERT_EQ(m.LLignes(0).LE_CODE, ligne);
        EXPECT_EQ(m.LLignes(0).LE_CPT_TRF, virement);
        EXPECT_EQ(m.ModifierLibelleLigne(0, QStringLiteral("Virement interne")), eeOk);
        EXPECT_EQ(m.Valider(true), eeOk);
        AttendreTachesMiroir();
        EXPECT_EQ(messages.Textes(), QStringList());
    }
    EXPECT_EQ(transferts(), (QStringList{virement, virement}));
    verifierANiveau();
}

// ---- An entry loaded here and changed on the other workstation

// This one has an entry loaded (a window open on it); the other workstation then changes it with
// the server healthy: moves it to the next year (answering yes to the question), changes its
// journal, moves it in the year past the review date, changes, adds or replaces lines and saves it,
// renumbers its account, letters or unletters one of its lines. This one then changes the entry as
// it loaded it: what the change does not touch is taken from the dossier base, so that the other's
// change stays, and its save checks the entry as the base holds it; what it cannot do from there
// (a move while the other moved the entry too, a lettering over the other's) is refused with the
// entry's message, nothing written; loaded again, the entry shows the other's change and the same
// change goes, and so does a first load made after the other's change. A lettering never takes a
// line out of the group the other one (or this one before) lettered it in: refused, naming the line
// and its code, nothing written; nor does it letter a line the other one moved to another account
// (refused naming the line and that account) or into a total group its amounts no longer balance
// (refused naming the difference). After each, every account's balance moved as its lines did on
// each side of the exercise's end and of the review date, no lettering group is left on one line or
// unbalanced (a partial one neither), this one's engine holds the entry as the base holds it, and
// one opening finds both copies equal.
struct TCasEcritureChargee {
    const char* nom;
    // The rows this one needs; the code of the entry it loads.
    int (*preparer)(FixturePanneWeb& F);
    // The other workstation's change of the entry Code: whether it went as asked.
    bool (*autre)(const FixturePanneWeb& F, int Code);
    // This one's change, on its engine holding the entry as loaded before.
    TErreurEcriture (*cePoste)(const FixturePanneWeb& F, TGenererEcriture& Moteur);
    // What the dossier base holds afterwards, beyond the table's checks.
    void (*verifier)(const FixturePanneWeb& F, int Code);
    bool refusee = false;
    // This one's web copy's server stopped during its change (the web part kept behind).
    bool serveurArrete = false;
    // Refused: this one then loads the entry again and makes the same change, which goes.
    bool recharger = false;
    // This one loads the entry only once the other changed it (the dossier open before).
    bool chargerApres = false;
    // The other's change made on this workstation.
    bool memePoste = false;
    // The refusal's text, when it is not the entry's message.
    QString (*refus)(const FixturePanneWeb& F) = nullptr;
};
void PrintTo(const TCasEcritureChargee& Cas, std::ostream* os) {
    *os << Cas.nom;
}

const QString kQuestionNp1 = QStringLiteral("Passage d'écriture en N+1 ! Etes-vous sûr ?");

// A column of a line as the dossier base holds it.
QString colonneLigne(int LeCode, const char* Colonne);

// The other workstation's changes.
bool deplacerAilleurs(int Code, int Annee, int Mois, const QString& Journal) {
    TInterceptionMessages messages;
    TGenererEcriture m;
    m.SetAnalytique(false);
    m.ChargerEcriture(Code);
    const TEcriture e = m.GetEcriture();
    return m.ModifierEcriture(Annee, quint8(Mois), Journal, e.ECR_EXT, e.ECR_REF) == eeOk &&
           messages.Textes().size() <= 1;
}
bool versNp1(const FixturePanneWeb&, int Code) {
    const QDate suivante = JourEnDate(DateFinExerciceCourant() + 1);
    return deplacerAilleurs(Code, suivante.year(), suivante.month(), QStringLiteral("OD"));
}
bool journalBQ(const FixturePanneWeb&, int Code) {
    return deplacerAilleurs(Code, 2025, 5, QStringLiteral("BQ"));
}
bool aout(const FixturePanneWeb&, int Code) {
    return deplacerAilleurs(Code, 2025, 8, QStringLiteral("OD"));
}
bool renumeroter(const FixturePanneWeb&, int) {
    TInterceptionMessages messages;
    sauvegarder(QStringLiteral("60700000"), QStringLiteral("60700900"), QStringLiteral("Achats"));
    return messages.Textes().isEmpty();
}
bool lettrerAvec(int Ligne1, int Ligne2) {
    TInterceptionMessages messages;
    TDictionnaireLeCodeDate lignes{{Ligne1, 0}, {Ligne2, 0}};
    TLettrage(QStringLiteral("C000001"), Monnaie(), -1, 0).LettrerLignes(lignes, Monnaie());
    return messages.Textes().isEmpty();
}
bool lettrer(const FixturePanneWeb& F, int) {
    return lettrerAvec(F.ecr, F.ecr2);
}
bool lettrerAvecLAutreReglement(const FixturePanneWeb& F, int) {
    return lettrerAvec(F.ecr, F.texte.toInt());
}
// The payment added to the invoice's partial group, which it balances.
bool solderLePartiel(const FixturePanneWeb& F, int) {
    TInterceptionMessages messages;
    TLettrage(QStringLiteral("C000001"), Monnaie(), -1, 0)
        .LettrerLignesPartiel({{F.ecr2, 0}}, colonneLigne(F.ecr, "LE_LET"));
    return messages.Textes().isEmpty();
}
// The first line's note and quantity with its unit, saved.
bool noteEtQuantiteAilleurs(const FixturePanneWeb&, int Code) {
    TInterceptionMessages messages;
    TGenererEcriture m;
    m.SetAnalytique(false);
    m.ChargerEcriture(Code);
    TLigneEcriture l = m.LLignes(0);
    l.LE_NOTE = QStringLiteral("Note d'ailleurs");
    l.LE_QTE = test::euros("3");
    l.UN_CODE = QStringLiteral("KG");
    return m.ModifierEnregLigne(0, l) == eeOk && m.Valider(true) == eeOk && messages.Textes().isEmpty();
}
bool delettrer(const FixturePanneWeb& F, int) {
    TInterceptionMessages messages;
    const QString code = FixturePanneWeb::valeurLocale(
        QStringLiteral("SELECT LE_LET FROM LIGNE_ECRITURE WHERE LE_CODE = %1").arg(F.ecr));
    TLettrage(QStringLiteral("C000001"), Monnaie(), -1, 0).DelettrerGroupe(code, true);
    return !code.isEmpty() && messages.Textes().isEmpty();
}

// The entries this one loads.
int ecritureSimple(FixturePanneWeb& F) {
    F.ecr = FixturePanneWeb::saisir(
        {{QStringLiteral("60700000"), "9", "0"}, {QStringLiteral("C000001"), "0", "9"}});
    return F.ecr;
}
int ecritureDeLaLigne(int LeCode) {
    return FixturePanneWeb::valeurLocale(
               QStringLiteral("SELECT ECR_CODE FROM LIGNE_ECRITURE WHERE LE_CODE = %1").arg(LeCode))
        .toInt();
}
int facture(FixturePanneWeb& F) {
    cas_lettrage_web::factureEtReglement(F);
    return ecritureDeLaLigne(F.ecr);
}
int reglement(FixturePanneWeb& F) {
    cas_lettrage_web::factureEtReglement(F);
    return ecritureDeLaLigne(F.ecr2);
}
int factureLettree(FixturePanneWeb& F) {
    const int code = facture(F);
    EXPECT_TRUE(lettrer(F, code));
    return code;
}
// An invoice, its payment and a second payment (its line's code in F.texte).
int factureEtDeuxReglements(FixturePanneWeb& F) {
    const int code = facture(F);
    F.texte = QString::number(FixturePanneWeb::premiereLigne(FixturePanneWeb::saisir(
        {{QStringLiteral("C000001"), "0", "50"}, {QStringLiteral("60700000"), "50", "0"}})));
    return code;
}

// The second payment's entry (its line in F.texte).
int deuxiemeReglement(FixturePanneWeb& F) {
    factureEtDeuxReglements(F);
    return ecritureDeLaLigne(F.texte.toInt());
}
// The same, the invoice alone in a partial group.
int deuxiemeReglementFactureEnPartiel(FixturePanneWeb& F) {
    const int code = deuxiemeReglement(F);
    TLettrage(QStringLiteral("C000001"), Monnaie(), -1, 0).LettrerLignesPartiel({{F.ecr, 0}}, QString());
    return code;
}

// This one's changes.
int indexLigne(const TGenererEcriture& Moteur, int LeCode) {
    for (int i = 0; i < Moteur.GetNbLignes(); ++i)
        if (Moteur.LLignes(i).LE_CODE == LeCode)
            return i;
    ADD_FAILURE() << "ligne " << LeCode << " absente du moteur";
    return 0;
}
TErreurEcriture journalAC(const FixturePanneWeb&, TGenererEcriture& Moteur) {
    const TEcriture e = Moteur.GetEcriture();
    return Moteur.ModifierEcriture(e.ECR_ANNEE, e.ECR_MOIS, QStringLiteral("AC"), e.ECR_EXT, e.ECR_REF);
}
TErreurEcriture juillet(const FixturePanneWeb&, TGenererEcriture& Moteur) {
    const TEcriture e = Moteur.GetEcriture();
    return Moteur.ModifierEcriture(e.ECR_ANNEE, 7, e.JNL_CODE, e.ECR_EXT, e.ECR_REF);
}
// Every line's amount becomes Montant, on its side; the entry saved.
TErreurEcriture montants(TGenererEcriture& Moteur, const char* Montant) {
    for (int i = 0; i < Moteur.GetNbLignes(); ++i) {
        TLigneEcriture l = Moteur.LLignes(i);
        (l.LE_DEB_ORG != Monnaie() ? l.LE_DEB_ORG : l.LE_CRE_ORG) = test::euros(Montant);
        if (const TErreurEcriture r = Moteur.ModifierEnregLigne(i, l); r != eeOk)
            return r;
    }
    return Moteur.Valider(true);
}
TErreurEcriture montants11(const FixturePanneWeb&, TGenererEcriture& Moteur) {
    return montants(Moteur, "11");
}
TErreurEcriture montants60(const FixturePanneWeb&, TGenererEcriture& Moteur) {
    return montants(Moteur, "60");
}
// The other workstation's change of its amounts, saved.
bool montantsAilleurs(const FixturePanneWeb&, int Code) {
    TInterceptionMessages messages;
    TGenererEcriture m;
    m.SetAnalytique(false);
    m.ChargerEcriture(Code);
    return montants(m, "11") == eeOk && messages.Textes().isEmpty();
}
// The other workstation's lines, saved: the first one raised to 13 with a line of 4 added, or the
// second one replaced.
bool ligneAjouteeAilleurs(const FixturePanneWeb&, int Code) {
    TInterceptionMessages messages;
    TGenererEcriture m;
    m.SetAnalytique(false);
    m.ChargerEcriture(Code);
    TLigneEcriture l = m.LLignes(0);
    l.LE_DEB_ORG = test::euros("13");
    return m.ModifierEnregLigne(0, l) == eeOk &&
           m._AjouterLigne(15, QString(), QString(), QStringLiteral("Ajout ailleurs"), test::euros("0"),
                           test::euros("4"), QStringLiteral("C000001")) == eeOk &&
           m.Valider(true) == eeOk && messages.Textes().isEmpty();
}
bool ligneRemplaceeAilleurs(const FixturePanneWeb&, int Code) {
    TInterceptionMessages messages;
    TGenererEcriture m;
    m.SetAnalytique(false);
    m.ChargerEcriture(Code);
    m.SupprimerEnregLigne(1);
    return m._AjouterLigne(15, QString(), QString(), QStringLiteral("Remplacement"), test::euros("0"),
                           test::euros("9"), QStringLiteral("C000001")) == eeOk &&
           m.Valider(true) == eeOk && messages.Textes().isEmpty();
}
TErreurEcriture ajout(const FixturePanneWeb&, TGenererEcriture& Moteur) {
    const TErreurEcriture r =
        Moteur._AjouterLigne(15, QString(), QString(), QStringLiteral("Ajout"), test::euros("4"),
                             test::euros("0"), QStringLiteral("21540000"));
    if (r != eeOk)
        return r;
    if (const TErreurEcriture s =
            Moteur._AjouterLigne(15, QString(), QString(), QStringLiteral("Ajout"), test::euros("0"),
                                 test::euros("4"), QStringLiteral("F000123"));
        s != eeOk)
        return s;
    return Moteur.Valider(true);
}
TErreurEcriture annulation(const FixturePanneWeb&, TGenererEcriture& Moteur) {
    Moteur.Annuler();
    return eeOk;
}
TErreurEcriture suppressionDesLignes(const FixturePanneWeb&, TGenererEcriture& Moteur) {
    while (Moteur.GetNbLignes() > 0)
        Moteur.SupprimerEnregLigne(Moteur.GetNbLignes() - 1);
    return eeOk;
}
TErreurEcriture libelle(const FixturePanneWeb&, TGenererEcriture& Moteur) {
    return Moteur.ModifierLibelleLigne(0, QStringLiteral("Libellé corrigé"));
}
TErreurEcriture libelleEtEnregistrement(const FixturePanneWeb& F, TGenererEcriture& Moteur) {
    if (const TErreurEcriture r = libelle(F, Moteur); r != eeOk)
        return r;
    return Moteur.Valider(true);
}
TErreurEcriture libelleFacture(const FixturePanneWeb& F, TGenererEcriture& Moteur) {
    return Moteur.ModifierLibelleLigne(indexLigne(Moteur, F.ecr), QStringLiteral("Libellé corrigé"));
}
TErreurEcriture libelleReglement(const FixturePanneWeb& F, TGenererEcriture& Moteur) {
    return Moteur.ModifierLibelleLigne(indexLigne(Moteur, F.ecr2), QStringLiteral("Libellé corrigé"));
}
TErreurEcriture jourFacture(const FixturePanneWeb& F, TGenererEcriture& Moteur) {
    return Moteur.ModifierJourLigne(indexLigne(Moteur, F.ecr), 20);
}
TErreurEcriture lettrageFactureReglement(const FixturePanneWeb& F, TGenererEcriture& Moteur) {
    Moteur.AjouterLettrage(QStringLiteral("C000001"), {{F.ecr, 0}, {F.ecr2, 0}}, QString(), false);
    return eeOk;
}
// The payment lettered with the second one, by the entry engine holding the second one's entry,
// or by the lettering engine.
TErreurEcriture lettrageDesReglementsParLeMoteur(const FixturePanneWeb& F, TGenererEcriture& Moteur) {
    Moteur.AjouterLettrage(QStringLiteral("C000001"), {{F.ecr2, 0}, {F.texte.toInt(), 0}}, QString(), false);
    return eeOk;
}
// The second payment added to the invoice's partial group, by the entry engine holding its entry.
TErreurEcriture ajoutAuPartielParLeMoteur(const FixturePanneWeb& F, TGenererEcriture& Moteur) {
    Moteur.AjouterLettrage(QStringLiteral("C000001"), {{F.texte.toInt(), 0}}, colonneLigne(F.ecr, "LE_LET"),
                           true);
    return eeOk;
}
TErreurEcriture lettrageDesReglements(const FixturePanneWeb& F, TGenererEcriture&) {
    TDictionnaireLeCodeDate lignes{{F.ecr2, 0}, {F.texte.toInt(), 0}};
    TLettrage(QStringLiteral("C000001"), Monnaie(), -1, 0).LettrerLignes(lignes, Monnaie());
    return eeOk;
}
// The invoice lettered with its payment by the lettering engine.
TErreurEcriture lettrageFactureReglementDirect(const FixturePanneWeb& F, TGenererEcriture&) {
    TDictionnaireLeCodeDate lignes{{F.ecr, 0}, {F.ecr2, 0}};
    TLettrage(QStringLiteral("C000001"), Monnaie(), -1, 0).LettrerLignes(lignes, Monnaie());
    return eeOk;
}
// The other workstation's change of the payment's line (not in this one's entry), saved: Changer
// gets the line.
bool changerLeReglement(const FixturePanneWeb& F, void (*Changer)(TLigneEcriture& Ligne)) {
    TInterceptionMessages messages;
    TGenererEcriture m;
    m.SetAnalytique(false);
    m.ChargerEcriture(ecritureDeLaLigne(F.ecr2));
    const int i = indexLigne(m, F.ecr2);
    TLigneEcriture l = m.LLignes(i);
    Changer(l);
    return m.ModifierEnregLigne(i, l) == eeOk && m.Valider(true) == eeOk && messages.Textes().isEmpty();
}
// Its amounts 51 (both lines), its line moved to F000123, its label.
bool reglementA51(const FixturePanneWeb& F, int) {
    TInterceptionMessages messages;
    TGenererEcriture m;
    m.SetAnalytique(false);
    m.ChargerEcriture(ecritureDeLaLigne(F.ecr2));
    return montants(m, "51") == eeOk && messages.Textes().isEmpty();
}
bool reglementSurF000123(const FixturePanneWeb& F, int) {
    return changerLeReglement(F, [](TLigneEcriture& l) { l.CPT_CODE = QStringLiteral("F000123"); });
}
bool libelleDuReglement(const FixturePanneWeb& F, int) {
    return changerLeReglement(F, [](TLigneEcriture& l) { l.LE_LIB = QStringLiteral("Règlement corrigé"); });
}

// What the dossier base holds afterwards.
QString entete(int Code) {
    return FixturePanneWeb::valeurLocale(
        QStringLiteral("SELECT ECR_ANNEE, ECR_MOIS, JNL_CODE FROM ECRITURE WHERE ECR_CODE = %1").arg(Code));
}
QString colonneLigne(int LeCode, const char* Colonne) {
    return FixturePanneWeb::valeurLocale(QStringLiteral("SELECT %1 FROM LIGNE_ECRITURE WHERE LE_CODE = %2")
                                             .arg(QLatin1String(Colonne))
                                             .arg(LeCode));
}
void enNp1AvecAC(const FixturePanneWeb&, int Code) {
    EXPECT_EQ(entete(Code), QStringLiteral("2026|1|AC"));
}
void enJuilletNp1(const FixturePanneWeb&, int Code) {
    EXPECT_EQ(entete(Code), QStringLiteral("2026|7|OD"));
}
void surAC(const FixturePanneWeb&, int Code) {
    EXPECT_EQ(entete(Code), QStringLiteral("2025|5|AC"));
}
void enNp1(const FixturePanneWeb&, int Code) {
    EXPECT_EQ(entete(Code).section(u'|', 0, 1), QStringLiteral("2026|1"));
}
void enNp1AvecAjout(const FixturePanneWeb&, int Code) {
    EXPECT_EQ(entete(Code).section(u'|', 0, 1), QStringLiteral("2026|1"));
    EXPECT_EQ(FixturePanneWeb::valeurLocale(
                  QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE ECR_CODE = %1").arg(Code)),
              QStringLiteral("4"));
}
void annulee(const FixturePanneWeb&, int Code) {
    EXPECT_EQ(entete(Code), QString());
}
void juilletSurBQ(const FixturePanneWeb&, int Code) {
    EXPECT_EQ(entete(Code), QStringLiteral("2025|7|BQ"));
}
void libelleSurBQ(const FixturePanneWeb& F, int Code) {
    EXPECT_EQ(entete(Code), QStringLiteral("2025|5|BQ"));
    EXPECT_EQ(colonneLigne(FixturePanneWeb::premiereLigne(F.ecr), "LE_LIB"),
              QStringLiteral("Libellé corrigé"));
}
void sansLignes(const FixturePanneWeb&, int Code) {
    EXPECT_EQ(entete(Code), QStringLiteral("2025|8|OD"));
    EXPECT_EQ(FixturePanneWeb::valeurLocale(
                  QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE ECR_CODE = %1").arg(Code)),
              QStringLiteral("0"));
}
// Each line's label and amount, in the entry's order.
QStringList libellesEtMontants(int Code) {
    return FixturePanneWeb::local(
        QStringLiteral("SELECT LE_LIB, CLNG(ROUND((LE_DEB_ORG + LE_CRE_ORG) * 100, 0)) FROM LIGNE_ECRITURE "
                       "WHERE ECR_CODE = %1 ORDER BY LE_ORDRE")
            .arg(Code));
}
void libelleSurMontants11(const FixturePanneWeb&, int Code) {
    EXPECT_EQ(libellesEtMontants(Code),
              QStringList({QStringLiteral("Libellé corrigé|1100"), QStringLiteral("Ligne|1100")}));
}
void ajoutSurMontants11(const FixturePanneWeb&, int Code) {
    EXPECT_EQ(libellesEtMontants(Code),
              QStringList({QStringLiteral("Ligne|1100"), QStringLiteral("Ligne|1100"),
                           QStringLiteral("Ajout|400"), QStringLiteral("Ajout|400")}));
}
void libelleSurLigneAjoutee(const FixturePanneWeb&, int Code) {
    EXPECT_EQ(libellesEtMontants(Code),
              QStringList({QStringLiteral("Libellé corrigé|1300"), QStringLiteral("Ligne|900"),
                           QStringLiteral("Ajout ailleurs|400")}));
}
void libelleSurLigneRemplacee(const FixturePanneWeb&, int Code) {
    EXPECT_EQ(libellesEtMontants(Code),
              QStringList({QStringLiteral("Libellé corrigé|900"), QStringLiteral("Remplacement|900")}));
}
void surMontants60(const FixturePanneWeb&, int Code) {
    EXPECT_EQ(libellesEtMontants(Code),
              QStringList({QStringLiteral("Ligne|6000"), QStringLiteral("Ligne|6000")}));
}
void libelleSurNoteEtQuantite(const FixturePanneWeb& F, int) {
    const int ligne = FixturePanneWeb::premiereLigne(F.ecr);
    EXPECT_EQ(FixturePanneWeb::valeurLocale(
                  QStringLiteral("SELECT LE_LIB, LE_NOTE, CLNG(LE_QTE * 100), UN_CODE FROM LIGNE_ECRITURE "
                                 "WHERE LE_CODE = %1")
                      .arg(ligne)),
              QStringLiteral("Libellé corrigé|Note d'ailleurs|300|KG"));
}
// The payment is in the invoice's group, as the other workstation lettered it.
QString reglementDejaLettre(const FixturePanneWeb& F) {
    return QStringLiteral("La ligne %1 est déjà lettrée avec le code %2 !")
        .arg(F.ecr2)
        .arg(colonneLigne(F.ecr2, "LE_LET"));
}
// The invoice's group is total, as the other workstation made it.
QString factureDejaLettree(const FixturePanneWeb& F) {
    return QStringLiteral("La ligne %1 est déjà lettrée avec le code %2 !")
        .arg(F.ecr)
        .arg(colonneLigne(F.ecr, "LE_LET"));
}
// The payment is on F000123 now.
QString reglementSurUnAutreCompte(const FixturePanneWeb& F) {
    return QStringLiteral("La ligne %1 est sur le compte F000123 : elle ne peut pas être lettrée sur le "
                          "compte C000001 !")
        .arg(F.ecr2);
}
// The payment of 51 leaves the invoice of 50 a credit of 1.
QString ecartDUnEuro(const FixturePanneWeb&) {
    return QStringLiteral("Les lignes à lettrer ne sont pas soldées (écart de -1,00) : elles ont pu être "
                          "modifiées sur un autre poste, rechargez-les !");
}
void libelleSurLeNouveauNumero(const FixturePanneWeb& F, int) {
    const int ligne = FixturePanneWeb::premiereLigne(F.ecr);
    EXPECT_EQ(colonneLigne(ligne, "CPT_CODE"), QStringLiteral("60700900"));
    EXPECT_EQ(colonneLigne(ligne, "LE_LIB"), QStringLiteral("Libellé corrigé"));
}
void paireLettree(const FixturePanneWeb& F, int) {
    const QString code = colonneLigne(F.ecr, "LE_LET");
    EXPECT_FALSE(code.isEmpty());
    EXPECT_EQ(colonneLigne(F.ecr2, "LE_LET"), code);
}
void paireDelettree(const FixturePanneWeb& F, int) {
    EXPECT_EQ(colonneLigne(F.ecr, "LE_LET"), QString());
    EXPECT_EQ(colonneLigne(F.ecr2, "LE_LET"), QString());
}
void factureAvecLAutreReglement(const FixturePanneWeb& F, int) {
    const QString code = colonneLigne(F.ecr, "LE_LET");
    EXPECT_FALSE(code.isEmpty());
    EXPECT_EQ(colonneLigne(F.texte.toInt(), "LE_LET"), code);
    EXPECT_EQ(colonneLigne(F.ecr2, "LE_LET"), QString());
}

class EcritureChargeeChangeeAilleurs : public DeuxPostes,
                                       public ::testing::WithParamInterface<TCasEcritureChargee> {
protected:
    // The engine holds the entry as the dossier base holds it.
    static void verifierMoteur(const TGenererEcriture& Moteur) {
        const TEcriture e = Moteur.GetEcriture();
        EXPECT_EQ(entete(e.ECR_CODE),
                  QStringLiteral("%1|%2|%3").arg(e.ECR_ANNEE).arg(e.ECR_MOIS).arg(e.JNL_CODE));
        const auto centimes = [](Monnaie m) { return QString::number(qRound64(m.versDouble() * 100)); };
        for (int i = 0; i < Moteur.GetNbLignes(); ++i) {
            const TLigneEcriture l = Moteur.LLignes(i);
            EXPECT_EQ(
                local(QStringLiteral("SELECT CPT_CODE, LE_JOUR, LE_LIB, LE_LET, CLNG(ROUND(LE_DEB_ORG * "
                                     "100, 0)), CLNG(ROUND(LE_CRE_ORG * 100, 0)) FROM LIGNE_ECRITURE "
                                     "WHERE LE_CODE = %1")
                          .arg(l.LE_CODE))
                    .value(0),
                QStringList({l.CPT_CODE, QString::number(l.LE_JOUR), l.LE_LIB, l.LE_LET,
                             centimes(l.LE_DEB_ORG), centimes(l.LE_CRE_ORG)})
                    .join(u'|'))
                << "ligne " << l.LE_CODE;
        }
    }
};

TEST_P(EcritureChargeeChangeeAilleurs, PrendDeLaBaseCeQuIlNeChangePas) {
    const TCasEcritureChargee& c = GetParam();
    const int code = c.preparer(*this);
    AttendreTachesMiroir();
    ASSERT_FALSE(BaseWebEnRetard());
    TGenererEcriture m;
    m.SetAnalytique(false);
    if (!c.chargerApres)
        m.ChargerEcriture(code);
    const QMap<QString, std::array<qint64, 8>> avant = soldesParCote();
    if (c.memePoste) {
        ASSERT_TRUE(c.autre(*this, code));
        AttendreTachesMiroir();
    } else {
        const int statut = autrePoste([this, &c, code] { return c.autre(*this, code) ? 0 : 1; });
        ASSERT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "statut " << statut;
    }
    if (c.chargerApres)
        m.ChargerEcriture(code);
    const QStringList avantCePoste = grandLivre(false);
    if (c.serveurArrete)
        relais().Arreter();
    // This one's change: its answer, the error it raised, the boxes it showed.
    struct TEssai {
        TErreurEcriture r = eeFichier;
        QString erreur;
        QStringList boites;
    };
    const auto essayer = [&] {
        TEssai e;
        TInterceptionMessages messages;
        try {
            e.r = c.cePoste(*this, m);
        } catch (const EGestion& x) {
            e.erreur = QString::fromUtf8(x.what());
        }
        AttendreTachesMiroir();
        e.boites = messages.Textes();
        return e;
    };
    TEssai essai = essayer();
    relais().Redemarrer();
    if (c.refusee) {
        EXPECT_EQ(essai.erreur, c.refus ? c.refus(*this)
                                        : QStringLiteral("L'écriture %1 a été modifiée sur un autre poste "
                                                         "depuis son chargement : rechargez-la !")
                                              .arg(code));
        EXPECT_EQ(essai.boites, QStringList());
        EXPECT_EQ(enLignes(grandLivre(false)), enLignes(avantCePoste));
        // Loaded again, the entry shows the other's change, and the same change goes.
        if (c.recharger) {
            m.ChargerEcriture(code);
            essai = essayer();
        }
    }
    if (!c.refusee || c.recharger) {
        EXPECT_EQ(essai.erreur, QString());
        EXPECT_EQ(essai.r, eeOk);
        if (c.serveurArrete)
            EXPECT_EQ(essai.boites.size(), 1) << essai.boites.join(u'\n').toStdString();
        else
            for (const QString& b : essai.boites)
                EXPECT_EQ(b, kQuestionNp1);
        if (!entete(code).isEmpty())
            verifierMoteur(m);
        if (c.verifier)
            c.verifier(*this, code);
    }
    verifierSoldesParCote(avant);
    verifierLettrages();
    if (c.serveurArrete)
        rouvrir();
    ASSERT_FALSE(HasFatalFailure());
    verifierANiveauEtRouvrir();
    verifierLettrages();
}

INSTANTIATE_TEST_SUITE_P(
    Ecritures, EcritureChargeeChangeeAilleurs,
    ::testing::Values(
        // Moved to the next year there.
        TCasEcritureChargee{"Np1PuisJournal", ecritureSimple, versNp1, journalAC, enNp1AvecAC},
        TCasEcritureChargee{"Np1PuisMois", ecritureSimple, versNp1, juillet, nullptr, true},
        TCasEcritureChargee{"Np1PuisMontants", ecritureSimple, versNp1, montants11, enNp1},
        TCasEcritureChargee{"Np1PuisAjout", ecritureSimple, versNp1, ajout, enNp1AvecAjout},
        TCasEcritureChargee{"Np1PuisAnnulation", ecritureSimple, versNp1, annulation, annulee},
        // Its journal changed, or moved in the year past the review date, there.
        TCasEcritureChargee{"JournalPuisMois", ecritureSimple, journalBQ, juillet, juilletSurBQ},
        TCasEcritureChargee{"JournalPuisLibelle", ecritureSimple, journalBQ, libelle, libelleSurBQ},
        TCasEcritureChargee{"MoisPuisSuppression", ecritureSimple, aout, suppressionDesLignes, sansLignes},
        // Its lines changed, added or replaced and saved there.
        TCasEcritureChargee{"MontantsPuisLibelle", ecritureSimple, montantsAilleurs, libelleEtEnregistrement,
                            libelleSurMontants11},
        TCasEcritureChargee{"MontantsPuisAjout", ecritureSimple, montantsAilleurs, ajout, ajoutSurMontants11},
        TCasEcritureChargee{"LigneAjouteePuisLibelle", ecritureSimple, ligneAjouteeAilleurs,
                            libelleEtEnregistrement, libelleSurLigneAjoutee},
        TCasEcritureChargee{"LigneRemplaceePuisLibelle", ecritureSimple, ligneRemplaceeAilleurs,
                            libelleEtEnregistrement, libelleSurLigneRemplacee},
        // Its account renumbered there.
        TCasEcritureChargee{"RenumerotationPuisLibelle", ecritureSimple, renumeroter, libelle,
                            libelleSurLeNouveauNumero},
        // A line of it lettered or unlettered there.
        TCasEcritureChargee{"LettragePuisLibelle", facture, lettrer, libelleFacture, paireLettree},
        TCasEcritureChargee{"LettragePuisJour", facture, lettrer, jourFacture, paireLettree},
        TCasEcritureChargee{"LettragePuisMontants", facture, lettrer, montants60, paireDelettree},
        TCasEcritureChargee{"LettragePuisLibelleDuPartenaire", reglement, lettrer, libelleReglement,
                            paireLettree},
        TCasEcritureChargee{"DelettragePuisLibelle", factureLettree, delettrer, libelleFacture,
                            paireDelettree},
        TCasEcritureChargee{"LettragePuisLibelleServeurRefuse", facture, lettrer, libelleFacture,
                            paireLettree, false, true},
        TCasEcritureChargee{"LettrageAilleursPuisLettrage", factureEtDeuxReglements,
                            lettrerAvecLAutreReglement, lettrageFactureReglement, factureAvecLAutreReglement,
                            true},
        // Refused, then loaded again: the same change goes.
        TCasEcritureChargee{.nom = "Np1PuisMoisRecharge",
                            .preparer = ecritureSimple,
                            .autre = versNp1,
                            .cePoste = juillet,
                            .verifier = enJuilletNp1,
                            .refusee = true,
                            .recharger = true},
        TCasEcritureChargee{.nom = "JournalPuisJournalRecharge",
                            .preparer = ecritureSimple,
                            .autre = journalBQ,
                            .cePoste = journalAC,
                            .verifier = surAC,
                            .refusee = true,
                            .recharger = true},
        TCasEcritureChargee{.nom = "MontantsPuisMontantsRecharge",
                            .preparer = ecritureSimple,
                            .autre = montantsAilleurs,
                            .cePoste = montants60,
                            .verifier = surMontants60,
                            .refusee = true,
                            .recharger = true},
        TCasEcritureChargee{.nom = "DelettragePuisLettrageRecharge",
                            .preparer = factureLettree,
                            .autre = delettrer,
                            .cePoste = lettrageFactureReglement,
                            .verifier = paireLettree,
                            .refusee = true,
                            .recharger = true},
        // Loaded only after the other's change: the load shows it.
        TCasEcritureChargee{.nom = "Np1PuisPremierChargement",
                            .preparer = ecritureSimple,
                            .autre = versNp1,
                            .cePoste = juillet,
                            .verifier = enJuilletNp1,
                            .chargerApres = true},
        // The payment lettered with the invoice there (or here before), then with the second
        // payment here: refused, naming the line and its group's code, the group whole.
        TCasEcritureChargee{.nom = "LettrageAilleursPuisLettrageDUneAutreEcriture",
                            .preparer = deuxiemeReglement,
                            .autre = lettrer,
                            .cePoste = lettrageDesReglementsParLeMoteur,
                            .refusee = true,
                            .refus = reglementDejaLettre},
        TCasEcritureChargee{.nom = "LettrageAilleursPuisLettrageDirect",
                            .preparer = deuxiemeReglement,
                            .autre = lettrer,
                            .cePoste = lettrageDesReglements,
                            .refusee = true,
                            .refus = reglementDejaLettre},
        TCasEcritureChargee{.nom = "LettrageIciPuisLettrageDUneAutreEcriture",
                            .preparer = deuxiemeReglement,
                            .autre = lettrer,
                            .cePoste = lettrageDesReglementsParLeMoteur,
                            .refusee = true,
                            .memePoste = true,
                            .refus = reglementDejaLettre},
        TCasEcritureChargee{.nom = "LettrageIciPuisLettrageDirect",
                            .preparer = deuxiemeReglement,
                            .autre = lettrer,
                            .cePoste = lettrageDesReglements,
                            .refusee = true,
                            .memePoste = true,
                            .refus = reglementDejaLettre},
        // The invoice's partial group balanced there by the payment, then the second payment added
        // to it here: refused, naming the group's first line and its code, the group left total.
        TCasEcritureChargee{.nom = "PartielSoldeAilleursPuisAjout",
                            .preparer = deuxiemeReglementFactureEnPartiel,
                            .autre = solderLePartiel,
                            .cePoste = ajoutAuPartielParLeMoteur,
                            .refusee = true,
                            .refus = factureDejaLettree},
        // The invoice's amounts changed there, then the invoice lettered here with its payment by
        // the engine holding it as loaded before: refused, nothing lettered (lettered into a total
        // group that did not balance before).
        TCasEcritureChargee{.nom = "MontantsPuisLettrage",
                            .preparer = facture,
                            .autre = montantsAilleurs,
                            .cePoste = lettrageFactureReglement,
                            .refusee = true},
        // The payment's amounts changed (50 to 51), or its line moved to another account, there;
        // then the invoice lettered with it here, by the engine holding the invoice as loaded
        // before or by the lettering engine: refused, naming the difference or the line and its
        // account, nothing lettered (a total group of -1.00, or the invoice alone in its group and
        // the payment lettered on F000123 with C000001's code, before). The payment's label changed
        // there leaves the amounts balanced: the lettering goes.
        TCasEcritureChargee{.nom = "MontantsDuReglementPuisLettrage",
                            .preparer = facture,
                            .autre = reglementA51,
                            .cePoste = lettrageFactureReglement,
                            .refusee = true,
                            .refus = ecartDUnEuro},
        TCasEcritureChargee{.nom = "MontantsDuReglementPuisLettrageDirect",
                            .preparer = facture,
                            .autre = reglementA51,
                            .cePoste = lettrageFactureReglementDirect,
                            .refusee = true,
                            .refus = ecartDUnEuro},
        TCasEcritureChargee{.nom = "CompteDuReglementPuisLettrage",
                            .preparer = facture,
                            .autre = reglementSurF000123,
                            .cePoste = lettrageFactureReglement,
                            .refusee = true,
                            .refus = reglementSurUnAutreCompte},
        TCasEcritureChargee{.nom = "CompteDuReglementPuisLettrageDirect",
                            .preparer = facture,
                            .autre = reglementSurF000123,
                            .cePoste = lettrageFactureReglementDirect,
                            .refusee = true,
                            .refus = reglementSurUnAutreCompte},
        TCasEcritureChargee{"LibelleDuReglementPuisLettrage", facture, libelleDuReglement,
                            lettrageFactureReglement, paireLettree},
        // A column no other row changes: the other's note and quantity stay beside this one's label.
        TCasEcritureChargee{"NoteEtQuantitePuisLibelle", ecritureSimple, noteEtQuantiteAilleurs, libelle,
                            libelleSurNoteEtQuantite}),
    [](const ::testing::TestParamInfo<TCasEcritureChargee>& i) { return std::string(i.param.nom); });

// This one reverses an entry into the next year; while its reversing entry is being made (at the
// N+1 question, answered yes) the other workstation changes the entry's amounts and saves it. The
// reversal no longer mirrors the entry: it is refused with the entry's message, the reversing
// entry taken back and the entry not marked reversed; every balance moved as its lines did and the
// next opening finds both copies equal.
TEST_F(DeuxPostes, UneExtourneDUneEcritureChangeeAilleursEstRetiree) {
    ecr = saisir({{QStringLiteral("60700000"), "9", "0"}, {QStringLiteral("C000001"), "0", "9"}},
                 QStringLiteral("REF"));
    AttendreTachesMiroir();
    const QMap<QString, std::array<qint64, 8>> avant = soldesParCote();
    const int code = ecr;
    int statut = -1;
    const TGestionnaireMessages precedent =
        DefinirGestionnaireMessages([&](const QString& Texte, TMsgDlgType, TMsgDlgButtons) {
            if (Texte == kQuestionNp1 && statut == -1)
                statut = autrePoste([code] {
                    TInterceptionMessages messages;
                    TGenererEcriture m;
                    m.SetAnalytique(false);
                    m.ChargerEcriture(code);
                    return montants(m, "11") == eeOk && messages.Textes().isEmpty() ? 0 : 1;
                });
            return int(mrYes);
        });
    QString erreur;
    const double date = DateFinExerciceCourant() + 1;
    try {
        ExtournerEcriture(code, date);
    } catch (const EGestion& e) {
        erreur = QString::fromUtf8(e.what());
    }
    AttendreTachesMiroir();
    DefinirGestionnaireMessages(precedent);
    ASSERT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "statut " << statut;
    EXPECT_EQ(erreur,
              QStringLiteral("L'écriture %1 a été modifiée sur un autre poste depuis son chargement : "
                             "rechargez-la !")
                  .arg(code));
    EXPECT_EQ(local(QStringLiteral("SELECT ECR_CODE FROM ECRITURE WHERE ECR_REF LIKE \"EXT-*\"")),
              QStringList());
    EXPECT_EQ(valeurLocale(QStringLiteral("SELECT ECR_REF FROM ECRITURE WHERE ECR_CODE = %1").arg(code)),
              QStringLiteral("REF"));
    verifierSoldesParCote(avant);
    // The other workstation, forked inside this one's road, left its web part to it: the opening
    // levels it.
    rouvrir();
    ASSERT_FALSE(HasFatalFailure());
    verifierANiveauEtRouvrir();
}

// ---- The same on a dossier base in Jet files and on the dossiers server

// A table of cases, each on a Jet dossier or on one whose base is on the dossiers server (its
// serveur, or the case itself when it is that bool).
inline bool surServeur(bool Cas) {
    return Cas;
}
template <class C> bool surServeur(const C& Cas) {
    return Cas.serveur;
}
template <class P> class SurDeuxBases : public DeuxPostes, public ::testing::WithParamInterface<P> {
protected:
    void SetUp() override {
        DeuxPostes::SetUp();
        if (!HasFatalFailure() && surServeur(this->GetParam()))
            DossierSurServeur();
    }
};

// ---- Balances of two workstations on the same accounts, on a Jet and a server dossier

// This one saved an entry on 60700000 and C000001 and an invoice on C000001 (its data module holds
// their balance rows); the other workstation then saves an entry of 7 on the two accounts; this
// one then saves an entry on them, changes the amounts of its entry, deletes or reverses it, or
// letters its payment with the invoice and a counterpart of 1 on 60700000. Every balance row adds
// to the totals the base holds: each column (the exercise, the next one, both sides of the review
// date) moves as its lines did, and the web copy's rows equal the dossier's, now and after an
// opening. The control saves the 7 on this workstation.
struct TCasSoldesDeuxPostes {
    const char* nom;
    bool serveur; // the dossier base on the dossiers server
    bool autre;   // the entry of 7 saved on the other workstation (else here)
    bool (*cePoste)(FixturePanneWeb& F);
};
void PrintTo(const TCasSoldesDeuxPostes& Cas, std::ostream* os) {
    *os << Cas.nom;
}

class SoldesDeDeuxPostes : public SurDeuxBases<TCasSoldesDeuxPostes> {};

bool saisieDeCinq(FixturePanneWeb&) {
    return FixturePanneWeb::saisir(
               {{QStringLiteral("60700000"), "5", "0"}, {QStringLiteral("C000001"), "0", "5"}}) > 0;
}
bool montantsOnze(FixturePanneWeb& F) {
    TGenererEcriture m;
    m.SetAnalytique(false);
    m.ChargerEcriture(F.ecr);
    return montants(m, "11") == eeOk;
}
bool suppression(FixturePanneWeb& F) {
    return SupprimerEcriture(F.ecr, false, false, nullptr, true, false, false) == eeOk;
}
bool extourne(FixturePanneWeb& F) {
    return ExtournerEcriture(F.ecr, 0) == eeOk;
}
bool lettrageAvecContrepartie(FixturePanneWeb& F) {
    TDictionnaireLeCodeDate lignes{{F.ecr2, 0}, {F.texte.toInt(), 0}};
    TLettrage(QStringLiteral("C000001"), Monnaie(), -1, 0).LettrerLignes(lignes, test::euros("1"));
    return lignes.size() == 3;
}

TEST_P(SoldesDeDeuxPostes, ChaqueSoldeSAjouteAuxTotauxDeLaBase) {
    const TCasSoldesDeuxPostes& c = GetParam();
    executerDossier(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_CPT_ECART_DEB = \"60700000\", "
                                   "PAR_CPT_ECART_CRE = \"70700000\""));
    rafraichir({&TDataModuleBDDCompta::TablePARAMETRE});
    ecr = saisir({{QStringLiteral("60700000"), "9", "0"}, {QStringLiteral("C000001"), "0", "9"}});
    texte = valeurLocale(
        QStringLiteral("SELECT LE_CODE FROM LIGNE_ECRITURE WHERE ECR_CODE = %1 AND CPT_CODE = \"C000001\"")
            .arg(ecr));
    ecr2 = premiereLigne(
        saisir({{QStringLiteral("C000001"), "10", "0"}, {QStringLiteral("70700000"), "0", "10"}}));
    AttendreTachesMiroir();
    ASSERT_FALSE(BaseWebEnRetard());
    const QMap<QString, std::array<qint64, 8>> avant = soldesParCote();
    const auto sept = [] {
        TInterceptionMessages messages;
        return saisir({{QStringLiteral("60700000"), "7", "0"}, {QStringLiteral("C000001"), "0", "7"}}) > 0 &&
                       messages.Textes().isEmpty()
                   ? 0
                   : 1;
    };
    if (c.autre) {
        const int statut = autrePoste(sept);
        ASSERT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "statut " << statut;
    } else {
        ASSERT_EQ(sept(), 0);
    }
    {
        TInterceptionMessages messages;
        EXPECT_TRUE(c.cePoste(*this));
        AttendreTachesMiroir();
        EXPECT_EQ(messages.Textes(), QStringList());
    }
    verifierSoldesParCote(avant);
    verifierLettrages();
    verifierANiveauEtRouvrir();
    verifierSoldesParCote(avant);
}

INSTANTIATE_TEST_SUITE_P(
    Soldes, SoldesDeDeuxPostes,
    ::testing::Values(TCasSoldesDeuxPostes{"JetSaisie", false, true, saisieDeCinq},
                      TCasSoldesDeuxPostes{"JetMontants", false, true, montantsOnze},
                      TCasSoldesDeuxPostes{"JetSuppression", false, true, suppression},
                      TCasSoldesDeuxPostes{"JetExtourne", false, true, extourne},
                      TCasSoldesDeuxPostes{"JetContrepartie", false, true, lettrageAvecContrepartie},
                      TCasSoldesDeuxPostes{"ServeurSaisie", true, true, saisieDeCinq},
                      TCasSoldesDeuxPostes{"ServeurMontants", true, true, montantsOnze},
                      TCasSoldesDeuxPostes{"ServeurSuppression", true, true, suppression},
                      TCasSoldesDeuxPostes{"ServeurExtourne", true, true, extourne},
                      TCasSoldesDeuxPostes{"ServeurContrepartie", true, true, lettrageAvecContrepartie},
                      TCasSoldesDeuxPostes{"ServeurUnPoste", true, false, saisieDeCinq}),
    [](const ::testing::TestParamInfo<TCasSoldesDeuxPostes>& i) { return std::string(i.param.nom); });

// This one rebuilds the balance; while its engine computes the totals from the lines, the other
// workstation saves an entry of 7 on 60700000 and C000001: the balance's lock, taken before the
// computation, holds it up for its bound, then its save is refused naming this one's collaborator,
// its line not booked, so that no line lands between the totals computed and the rows that replace
// them. Every balance row then holds its lines' sums, and the web copy's rows are the dossier's.
class ReconstructionPendantUnAutrePoste : public SurDeuxBases<bool> {};

// The accounting's balance engine, Apres run once it has computed.
class TBalArcPuisAutrePoste : public TCreationTableBalArc {
public:
    explicit TBalArcPuisAutrePoste(std::function<void()> Apres) : apres_(std::move(Apres)) {}
    void Executer() override {
        TCreationTableBalArcEcritures reel;
        reel.SimulANouveauNp1 = SimulANouveauNp1;
        reel.IgnorerBalanceArchiveeSurN = IgnorerBalanceArchiveeSurN;
        reel.ForcerCalculBalance = ForcerCalculBalance;
        reel.Periodes = Periodes;
        reel.Fourchettes = Fourchettes;
        reel.MonnaieBal = MonnaieBal;
        reel.CollectifsG = CollectifsG;
        reel.CollectifsCF = CollectifsCF;
        reel.DetailCF = DetailCF;
        reel.Executer();
        table_ = reel.TableMemBalArc();
        apres_();
    }

private:
    std::function<void()> apres_;
};

// The balance engine of the program made again (after a test's own).
void remettreBalArc() {
    DefinirCreationTableBalArc([] { return std::make_unique<TCreationTableBalArcEcritures>(); });
}

// An entry of Paires times 5 on 60700000 against 5 on C000001 through the engine as the entry window
// runs it (the balance thread with BalanceThread); the refusal's text, empty when it is saved whole.
// The boxes shown go to Boites when given, else they count as the refusal; Code gets the entry's
// code.
QString enregistrerEcriture(int Paires, bool BalanceThread = false, QStringList* Boites = nullptr,
                            int* Code = nullptr) {
    TInterceptionMessages messages;
    QString refus;
    try {
        TGenererEcriture m;
        m.SetAnalytique(false);
        m.SetBalanceThreadSecondaire(BalanceThread);
        bool ok = m.InitEcriture(2025, 5, u'E', QStringLiteral("OD"), false, QString(), QString(),
                                 tesDefaut) == eeOk;
        for (int i = 0; ok && i < Paires; ++i)
            ok = m._AjouterLigne(15, QString(), QString(), QStringLiteral("Ligne"), test::euros("5"),
                                 test::euros("0"), QStringLiteral("60700000")) == eeOk &&
                 m._AjouterLigne(15, QString(), QString(), QStringLiteral("Ligne"), test::euros("0"),
                                 test::euros("5"), QStringLiteral("C000001")) == eeOk;
        if (!ok || m.Valider(true) != eeOk)
            refus = QStringLiteral("écriture refusée");
        if (Code)
            *Code = m.GetEcriture().ECR_CODE;
    } catch (const std::exception& e) {
        refus = MessageException(e);
    }
    AttendreTachesMiroir();
    if (Boites)
        *Boites << messages.Textes();
    else if (refus.isEmpty() && !messages.Textes().isEmpty())
        refus = messages.Textes().join(u'\n');
    return refus;
}
QString enregistrerCinq(bool BalanceThread = false) {
    return enregistrerEcriture(1, BalanceThread);
}

TEST_P(ReconstructionPendantUnAutrePoste, LesTotauxSontCeuxDesLignes) {
    saisir({{QStringLiteral("60700000"), "9", "0"}, {QStringLiteral("C000001"), "0", "9"}});
    AttendreTachesMiroir();
    const QString attendu =
        QStringLiteral("La balance du dossier est en cours de mise à jour par \"%1\" (verrou "
                       "\"MAJBALANCE\"), veuillez réessayer plus tard.")
            .arg(CodeCollaborateurCourant());
    const int ecritures = valeurLocale(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")).toInt();
    TPostePret poste = posteEnAttente([&attendu] {
        const QString refus = enregistrerCinq();
        if (refus != attendu)
            fprintf(stderr, "autre poste : %s\n", qPrintable(refus));
        return refus == attendu ? 0 : 1;
    });
    ASSERT_GT(poste.pid, 0);
    int statut = -1;
    const auto autre = [&] { statut = lancer(poste); };
    DefinirCreationTableBalArc([&autre] { return std::make_unique<TBalArcPuisAutrePoste>(autre); });
    const auto remettre = qScopeGuard(remettreBalArc);
    {
        TInterceptionMessages messages;
        DataModuleBDDCompta().CreerBalance();
        AttendreTachesMiroir();
        EXPECT_EQ(messages.Textes(), QStringList());
    }
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "statut " << statut;
    EXPECT_EQ(valeurLocale(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")).toInt(), ecritures);
    // Each account's balance (N and N+1) is its lines' sum, on both copies.
    const QMap<QString, QString> apres = soldes();
    for (auto i = apres.cbegin(); i != apres.cend(); ++i)
        EXPECT_EQ(i.value().section(u'|', 0, 0), i.value().section(u'|', 1, 1)) << i.key().toStdString();
    verifierANiveauEtRouvrir();
}

INSTANTIATE_TEST_SUITE_P(Bases, ReconstructionPendantUnAutrePoste, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Serveur" : "Jet"; });

// Both copies' balances are off: 60700000 carries 50 more than its lines on each, 21540000, which
// has no line, a debit of 30; and a history line has no account. The rebuild mends both copies at
// once, without waiting for an opening: every row of the dossier holds its lines' sums, none has an
// empty account, 21540000's row is gone from both copies, the web copy's rows are the dossier's and
// nothing is left behind.
class ReconstructionDesDeuxCopies : public SurDeuxBases<bool> {};

TEST_P(ReconstructionDesDeuxCopies, LesDeuxCopiesSontRemisesANiveau) {
    saisir({{QStringLiteral("60700000"), "9", "0"}, {QStringLiteral("C000001"), "0", "9"}});
    AttendreTachesMiroir();
    ASSERT_EQ(
        valeurLocale(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE CPT_CODE = \"21540000\"")),
        QStringLiteral("0"));
    for (const bool web : {false, true}) {
        const auto executer = web ? &FixturePanneWeb::executerWebDirect : &FixturePanneWeb::executerDossier;
        executer(
            QStringLiteral("UPDATE BALANCE SET BAL_DEB_N = BAL_DEB_N + 50 WHERE CPT_CODE = \"60700000\""));
        executer(QStringLiteral("UPDATE BALANCE SET BAL_DEB_N = 30 WHERE CPT_CODE = \"21540000\""));
    }
    executerDossier(
        QStringLiteral("INSERT INTO HISTO_LIGNE_ECRITURE (HE_CODE, CPT_CODE, HLE_JOUR, HLE_DEB_PIV, "
                       "HLE_CRE_PIV) SELECT MIN(HE_CODE), \"\", 1, 0, 0 FROM HISTO_ECRITURE"));
    {
        TInterceptionMessages messages;
        DataModuleBDDCompta().CreerBalance();
        AttendreTachesMiroir();
        EXPECT_EQ(messages.Textes(), QStringList());
    }
    const QMap<QString, QString> apres = soldes();
    for (auto i = apres.cbegin(); i != apres.cend(); ++i)
        EXPECT_EQ(i.value().section(u'|', 0, 0), i.value().section(u'|', 1, 1)) << i.key().toStdString();
    EXPECT_EQ(local(QStringLiteral("SELECT COUNT(*) FROM BALANCE WHERE CPT_CODE = \"\" OR CPT_CODE IS NULL")),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(local(QStringLiteral("SELECT CPT_CODE FROM BALANCE WHERE CPT_CODE = \"21540000\"")),
              QStringList());
    verifierANiveau();
}

INSTANTIATE_TEST_SUITE_P(Bases, ReconstructionDesDeuxCopies, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Serveur" : "Jet"; });

// ---- A workstation that lost its server session while it held the balance's lock

// The other workstation's road: its entry of 5 saved (0), else refused (1, the refusal on its
// standard error).
int enregistrerCinqAilleurs() {
    const QString refus = enregistrerCinq();
    if (!refus.isEmpty())
        fprintf(stderr, "autre poste : %s\n", qPrintable(refus));
    return refus.isEmpty() ? 0 : 1;
}

// This one rebuilds the balance of a server dossier reached through a relay. While its engine
// computes the totals (the lock taken), its session on the server ends: killed on the server (a
// restart), cut by the network, or frozen past its idle time-out (a laptop asleep); the other
// workstation then saves an entry of 5, the lock being free. This one's rebuild is refused, telling
// in French that it was not saved and to start it again, rather than writing its totals over the
// other's entry on a new session: every balance row stays its lines' sum, the other's entry
// counted.
enum class TPerteSession { Tuee, Coupee, Gelee };
struct TCasPerteSession {
    const char* nom;
    TPerteSession perte;
};
void PrintTo(const TCasPerteSession& Cas, std::ostream* os) {
    *os << Cas.nom;
}

// Cases on a server dossier reached through a relay of its own.
template <class P> class SurServeurParRelais : public DeuxPostes, public ::testing::WithParamInterface<P> {
protected:
    void SetUp() override {
        DeuxPostes::SetUp();
        if (!HasFatalFailure())
            DossierSurServeur(true);
    }
};

class ReconstructionSessionPerdue : public SurServeurParRelais<TCasPerteSession> {};

TEST_P(ReconstructionSessionPerdue, RefuseeSansEcraserLEcritureDeLAutre) {
    saisir({{QStringLiteral("60700000"), "9", "0"}, {QStringLiteral("C000001"), "0", "9"}});
    AttendreTachesMiroir();
    const int ecritures = valeurLocale(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")).toInt();
    TPostePret poste = posteEnAttente(enregistrerCinqAilleurs);
    ASSERT_GT(poste.pid, 0);
    int statut = -1;
    const auto perte = [&] {
        switch (GetParam().perte) {
        case TPerteSession::Tuee: {
            const QString id = AccesMoteur::LignesServeur(*DataModuleBDDCompta().DatabaseD_COMPTA.Moteur(),
                                                          QStringLiteral("SELECT CONNECTION_ID()"))
                                   .value(0)
                                   .value(0);
            // (from the web copy's session, on the same server)
            AccesMoteur::ExecuterServeur(*DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA.Moteur(),
                                         QStringLiteral("KILL CONNECTION ") + id);
            break;
        }
        case TPerteSession::Coupee:
            // (a word of this one's on its session meets the cut)
            relaisDossier().CouperALaRequete(1);
            try {
                AccesMoteur::LignesServeur(*DataModuleBDDCompta().DatabaseD_COMPTA.Moteur(),
                                           QStringLiteral("SELECT 1"));
            } catch (const std::exception&) {
            }
            break;
        case TPerteSession::Gelee:
            relaisDossier().Geler();
            QThread::msleep(9000); // past the session's idle time-out while the lock is held
            relaisDossier().Degeler();
            break;
        }
        statut = lancer(poste);
    };
    DefinirCreationTableBalArc([&perte] { return std::make_unique<TBalArcPuisAutrePoste>(perte); });
    const auto remettre = qScopeGuard(remettreBalArc);
    {
        TInterceptionMessages messages;
        // (the failure shown, the road ends as a silent abort)
        EXPECT_THROW(DataModuleBDDCompta().CreerBalance(), EAbort);
        AttendreTachesMiroir();
        ASSERT_EQ(messages.Textes().size(), 1) << messages.Textes().join(u'\n').toStdString();
        const QString refus = messages.Textes().first();
        EXPECT_TRUE(refus.contains(QStringLiteral("n'a pas été enregistré")) &&
                    refus.contains(QStringLiteral("recommence")))
            << refus.toStdString();
        EXPECT_FALSE(refus.contains(QStringLiteral("server"), Qt::CaseInsensitive)) << refus.toStdString();
    }
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "statut " << statut;
    EXPECT_EQ(valeurLocale(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")).toInt(), ecritures + 1);
    const QMap<QString, QString> apres = soldes();
    for (auto i = apres.cbegin(); i != apres.cend(); ++i)
        EXPECT_EQ(i.value().section(u'|', 0, 0), i.value().section(u'|', 1, 1)) << i.key().toStdString();
    verifierANiveauEtRouvrir();
}

INSTANTIATE_TEST_SUITE_P(Pertes, ReconstructionSessionPerdue,
                         ::testing::Values(TCasPerteSession{"SessionTuee", TPerteSession::Tuee},
                                           TCasPerteSession{"ConnexionCoupee", TPerteSession::Coupee},
                                           TCasPerteSession{"ReseauGele", TPerteSession::Gelee}),
                         [](const ::testing::TestParamInfo<TCasPerteSession>& i) {
                             return std::string(i.param.nom);
                         });

// A save and a reversal on a server dossier reached through a relay, whose session is lost inside
// their transaction (the server gone as the first line is written): no line of them stands nor any
// amount on a balance (the reversal's header neither; a save's header is written as the entry
// begins, before its transaction), and the person is told in French that nothing was saved and
// what to do, never in the client library's words. One opening then finds both copies level.
struct TCasRouteSessionPerdue {
    const char* nom;
    bool extourne;
};
void PrintTo(const TCasRouteSessionPerdue& Cas, std::ostream* os) {
    *os << Cas.nom;
}

class RouteDansUnBlocSessionPerdue : public SurServeurParRelais<TCasRouteSessionPerdue> {};

TEST_P(RouteDansUnBlocSessionPerdue, RienNeResteEtLePosteLeDit) {
    const int code = saisir({{QStringLiteral("60700000"), "9", "0"}, {QStringLiteral("C000001"), "0", "9"}});
    AttendreTachesMiroir();
    const int ecritures = valeurLocale(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")).toInt();
    const int lignes = valeurLocale(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE")).toInt();
    const QMap<QString, QString> avant = soldes();
    relaisDossier().OublierRequetes();
    relaisDossier().ArreterALaRequete(QStringLiteral("INTO `LIGNE_ECRITURE`"));
    QStringList dits;
    {
        TInterceptionMessages messages;
        try {
            if (GetParam().extourne) {
                if (ExtournerEcriture(code, 0) == eeOk)
                    dits << QStringLiteral("extourne enregistrée");
            } else {
                const QString refus = enregistrerEcriture(1, false, &dits);
                if (!refus.isEmpty())
                    dits << refus;
            }
        } catch (const EAbort&) {
        } catch (const std::exception& e) {
            dits << MessageException(e);
        }
        dits << messages.Textes();
    }
    relaisDossier().ArreterALaRequete(0);
    EXPECT_TRUE(relaisDossier().Arrete()) << "la route n'a pas écrit de ligne";
    relaisDossier().Redemarrer();
    const QString tout = dits.join(u'\n');
    EXPECT_TRUE(tout.contains(QStringLiteral("enregistré")) && tout.contains(QStringLiteral("recommence")))
        << tout.toStdString();
    for (const char* anglais : {"server", "connection", "aborted"})
        EXPECT_FALSE(tout.contains(QLatin1String(anglais), Qt::CaseInsensitive)) << tout.toStdString();
    EXPECT_EQ(valeurLocale(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE")).toInt(), lignes);
    if (GetParam().extourne)
        EXPECT_EQ(valeurLocale(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")).toInt(), ecritures);
    EXPECT_EQ(soldes(), avant);
    rouvrir();
    ASSERT_FALSE(HasFatalFailure());
    verifierANiveau();
}

INSTANTIATE_TEST_SUITE_P(Routes, RouteDansUnBlocSessionPerdue,
                         ::testing::Values(TCasRouteSessionPerdue{"Enregistrement", false},
                                           TCasRouteSessionPerdue{"Extourne", true}),
                         [](const ::testing::TestParamInfo<TCasRouteSessionPerdue>& i) {
                             return std::string(i.param.nom);
                         });

// This one holds a transaction of a server dossier's base that only reads (the balance read in a
// block left open) while the other workstation saves an entry: the save goes through at once,
// nothing waiting for a balance that nobody updates.
TEST_F(DeuxPostes, UneTransactionQuiLitNeRetientPersonne) {
    DossierSurServeur();
    ASSERT_FALSE(HasFatalFailure());
    const int ecritures = valeurLocale(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")).toInt();
    TPostePret poste = posteEnAttente(enregistrerCinqAilleurs);
    ASSERT_GT(poste.pid, 0);
    int statut = -1;
    {
        TBlocTransactionnel bloc(DataModuleBDDCompta().DatabaseD_COMPTA);
        EXPECT_FALSE(local(QStringLiteral("SELECT CPT_CODE FROM BALANCE")).isEmpty());
        statut = lancer(poste);
        bloc.Valider();
    }
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "statut " << statut;
    EXPECT_EQ(valeurLocale(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")).toInt(), ecritures + 1);
    verifierANiveau();
}

// ---- The balance's lock dies with its holder

// The other workstation holds the balance's lock and dies as a power cut would: killed while its
// rebuild computes the totals (the lock taken and named), or as it activates the first account
// after writing the rows (the rows' transaction under way), or inside an entry's save, while the
// balance thread updates its line's balance (the lock taken and named outside a transaction); on a
// server dossier also stopped dead while its rebuild computes (a machine frozen: its session falls
// silent). This one then saves an entry within the lock's bound, every balance row is whole (its
// lines' sums, with its cycle) and one opening finds both copies equal.
enum class TMortDetenteur { Calcul, Activation, ThreadBalance, Gel };
struct TCasDetenteurMort {
    const char* nom;
    bool serveur;
    TMortDetenteur mort;
};
void PrintTo(const TCasDetenteurMort& Cas, std::ostream* os) {
    *os << Cas.nom;
}

class DetenteurDuVerrouMort : public SurDeuxBases<TCasDetenteurMort> {};

TEST_P(DetenteurDuVerrouMort, LePosteSuivantEnregistreDansLeDelai) {
    const TCasDetenteurMort& c = GetParam();
    saisir({{QStringLiteral("60700000"), "9", "0"}, {QStringLiteral("C000001"), "0", "9"}});
    AttendreTachesMiroir();
    // An account the rebuild activates.
    executerDossier(QStringLiteral("UPDATE COMPTE SET CPT_ACT = \"N\" WHERE CPT_CODE = \"60700000\""));
    rafraichir({&TDataModuleBDDCompta::TableCOMPTE});
    // No connection of this one to the web copy's relay is open when the other is made: one it
    // copied would stay open while it stands stopped, and hold this one's exchanges through it.
    TZuvDAL& web = *DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA.Moteur();
    AccesMoteur::PlafonnerDelaisServeur(web, kDelaiBaseWebInteractif - 2);
    AccesMoteur::PlafonnerDelaisServeur(web, kDelaiBaseWebInteractif - 1);
    const pid_t fils = autreProcessus();
    ASSERT_GE(fils, 0);
    if (fils == 0) {
        TInterceptionMessages messages;
        try {
            sessionsPropres();
            TDataModuleBDDCompta& m = DataModuleBDDCompta();
            const auto mourir = [](int Signal) { return [Signal] { raise(Signal); }; };
            switch (c.mort) {
            case TMortDetenteur::Calcul:
            case TMortDetenteur::Gel:
                DefinirCreationTableBalArc([&] {
                    return std::make_unique<TBalArcPuisAutrePoste>(
                        mourir(c.mort == TMortDetenteur::Gel ? SIGSTOP : SIGKILL));
                });
                m.CreerBalance();
                break;
            case TMortDetenteur::Activation:
                m.TableCOMPTE()->AfterPost = [](TMemDataSet*) { raise(SIGKILL); };
                m.CreerBalance();
                break;
            case TMortDetenteur::ThreadBalance:
                m.TableBALANCEBrute()->AfterPost = [](TMemDataSet*) { raise(SIGKILL); };
                enregistrerCinq(true);
                break;
            }
        } catch (...) {
        }
        _exit(3);
    }
    int statut = -1;
    bool vu = false;
    for (int i = 0; i < 12000 && !(vu = waitpid(fils, &statut, WNOHANG | WUNTRACED) == fils); ++i)
        QThread::msleep(10);
    // A process stopped, or never seen to end, is killed at the end (one that ended was reaped).
    const auto finir = qScopeGuard([fils, reste = !vu || WIFSTOPPED(statut)] {
        if (reste) {
            kill(fils, SIGKILL);
            waitpid(fils, nullptr, 0);
        }
    });
    ASSERT_TRUE(c.mort == TMortDetenteur::Gel ? WIFSTOPPED(statut)
                                              : WIFSIGNALED(statut) && WTERMSIG(statut) == SIGKILL)
        << "statut " << statut;

    const QMap<QString, QString> avant = soldes();
    EXPECT_EQ(enregistrerCinq(), QString());
    // This one's entry moved every balance as its lines (the killed save's entry left unbalanced);
    // the rebuild left every row with its cycle.
    verifierEquilibre(avant, soldes(), c.mort != TMortDetenteur::ThreadBalance);
    EXPECT_EQ(local(QStringLiteral("SELECT CPT_CODE FROM BALANCE WHERE CYC_CODE IS NULL")), QStringList());
    if (c.mort != TMortDetenteur::ThreadBalance) {
        const QMap<QString, QString> apres = soldes();
        for (auto i = apres.cbegin(); i != apres.cend(); ++i)
            EXPECT_EQ(i.value().section(u'|', 0, 0), i.value().section(u'|', 1, 1)) << i.key().toStdString();
    }
    verifierANiveauEtRouvrir();
}

INSTANTIATE_TEST_SUITE_P(
    Morts, DetenteurDuVerrouMort,
    ::testing::Values(TCasDetenteurMort{"JetCalcul", false, TMortDetenteur::Calcul},
                      TCasDetenteurMort{"JetActivation", false, TMortDetenteur::Activation},
                      TCasDetenteurMort{"JetThreadBalance", false, TMortDetenteur::ThreadBalance},
                      TCasDetenteurMort{"ServeurCalcul", true, TMortDetenteur::Calcul},
                      TCasDetenteurMort{"ServeurActivation", true, TMortDetenteur::Activation},
                      TCasDetenteurMort{"ServeurThreadBalance", true, TMortDetenteur::ThreadBalance},
                      TCasDetenteurMort{"ServeurGel", true, TMortDetenteur::Gel}),
    [](const ::testing::TestParamInfo<TCasDetenteurMort>& i) { return std::string(i.param.nom); });

// This one holds the balance's lock in a transaction of its own (a line's balance written there,
// the transaction left open) while the other workstation saves an entry: the other waits for it
// the lock's bound, then is refused in French, telling to try again and naming no holder it cannot
// know; nothing of its entry is written.
class AttenteDuVerrouBornee : public SurDeuxBases<bool> {};

TEST_P(AttenteDuVerrouBornee, LeRefusDitQuoiFaire) {
    const int ecritures = valeurLocale(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")).toInt();
    TPostePret poste = posteEnAttente([] {
        const QString refus = enregistrerCinq();
        const QString attendu = QStringLiteral(
            "La balance du dossier est en cours de mise à jour sur un autre poste (verrou \"MAJBALANCE\"), "
            "veuillez réessayer plus tard.");
        if (refus != attendu)
            fprintf(stderr, "autre poste : %s\n", qPrintable(refus));
        return refus == attendu ? 0 : 1;
    });
    ASSERT_GT(poste.pid, 0);
    int statut = -1;
    {
        TBlocTransactionnelImmediat bloc(DataModuleBDDCompta().DatabaseD_COMPTA);
        DataModuleBDDCompta().MAJBalance(QStringLiteral("60700000"), test::euros("1"), Monnaie(),
                                         DateDansPeriode(2025, 5, 15), true, false, true, false);
        statut = lancer(poste);
    }
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "statut " << statut;
    EXPECT_EQ(valeurLocale(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")).toInt(), ecritures);
    verifierANiveau();
}

INSTANTIATE_TEST_SUITE_P(Bases, AttenteDuVerrouBornee, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Serveur" : "Jet"; });

// Three workstations (processes of their own, with their own sessions) save entries on the same
// accounts of a server dossier at once, each deleting its previous one as it goes (a deletion takes
// the balances of its two lines in one transaction): none is refused. The web copy's server is
// stopped meanwhile (each road fails there at once and keeps what it changed behind, rather than
// levelling the others' roads under way at each of its own); once it is back, one opening levels
// the web copy, and every balance of both copies is its lines' sum.
TEST_F(DeuxPostes, TroisPostesEnMemeTempsSurUnDossierServeur) {
    DossierSurServeur();
    ASSERT_FALSE(HasFatalFailure());
    constexpr int kTours = 30;
    const QMap<QString, QString> avant = soldes();
    const int ecritures = valeurLocale(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")).toInt();
    relais().Arreter();
    int depart[2];
    ASSERT_EQ(pipe(depart), 0);
    QList<pid_t> postes;
    for (int p = 0; p < 3; ++p) {
        const pid_t f = autreProcessus();
        ASSERT_GE(f, 0);
        if (f == 0) {
            close(depart[1]);
            int refus = 1;
            try {
                sessionsPropres();
                char go = 0;
                (void)!read(depart[0], &go, 1); // all three go when the pipe closes
                refus = 0;
                int precedente = 0;
                for (int i = 0; i < kTours; ++i) {
                    QStringList boites;
                    int code = 0;
                    QString r = enregistrerEcriture(1, false, &boites, &code);
                    if (r.isEmpty() && precedente > 0) {
                        TInterceptionMessages messages;
                        try {
                            if (SupprimerEcriture(precedente, false, false, nullptr, true, false, false) !=
                                eeOk)
                                r = QStringLiteral("suppression de l'écriture %1 refusée").arg(precedente);
                        } catch (const std::exception& e) {
                            r = MessageException(e);
                        }
                    }
                    if (!r.isEmpty()) {
                        fprintf(stderr, "poste %d, tour %d : %s\n", p, i, qPrintable(r));
                        ++refus;
                    }
                    precedente = code;
                }
            } catch (const std::exception& e) {
                fprintf(stderr, "poste %d : %s\n", p, e.what());
            }
            _exit(refus == 0 ? 0 : 1);
        }
        postes << f;
    }
    close(depart[0]);
    close(depart[1]);
    for (const pid_t f : std::as_const(postes)) {
        const int statut = attendreProcessus(f);
        EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "statut " << statut;
    }
    relais().Redemarrer();
    EXPECT_EQ(valeurLocale(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")).toInt(), ecritures + 3);
    verifierEquilibre(avant, soldes());
    rouvrir();
    ASSERT_FALSE(HasFatalFailure());
    verifierANiveau();
}

// The other workstation gives 60700000 a review visa (its year N visa and reviewer, as a review
// writes them) after this one read the account's balance row. This one's entry of May on the
// account then takes the visa away, judged on the row as the base holds it, not on the one this
// one's data module read; with the balance left to others (the entry engine's MAJBalance off), the
// account is recorded as de-reviewed instead.
struct TCasVisaAilleurs {
    const char* nom;
    bool serveur;
    bool majBalance;
};
void PrintTo(const TCasVisaAilleurs& Cas, std::ostream* os) {
    *os << Cas.nom;
}

class VisaPoseAilleurs : public SurDeuxBases<TCasVisaAilleurs> {};

TEST_P(VisaPoseAilleurs, LaLigneJugeLeVisaSurLaBase) {
    const TCasVisaAilleurs& c = GetParam();
    saisir({{QStringLiteral("60700000"), "9", "0"}, {QStringLiteral("C000001"), "0", "9"}});
    AttendreTachesMiroir();
    const int statut = autrePoste([] {
        executerDossier(QStringLiteral(
            "UPDATE BALANCE SET BAL_REV = \"O\", COL_CODE_REV = \"ADMI\" WHERE CPT_CODE = \"60700000\""));
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "statut " << statut;
    {
        TInterceptionMessages messages;
        TGenererEcriture m;
        m.SetAnalytique(false);
        m.SetMAJBalance(c.majBalance);
        ASSERT_EQ(m.InitEcriture(2025, 5, u'E', QStringLiteral("OD"), false, QString(), QString(), tesDefaut),
                  eeOk);
        EXPECT_EQ(m._AjouterLigne(15, QString(), QString(), QStringLiteral("Ligne"), test::euros("5"),
                                  test::euros("0"), QStringLiteral("60700000")),
                  eeOk);
        EXPECT_EQ(m._AjouterLigne(15, QString(), QString(), QStringLiteral("Ligne"), test::euros("0"),
                                  test::euros("5"), QStringLiteral("C000001")),
                  eeOk);
        EXPECT_EQ(m.Valider(true), eeOk);
        AttendreTachesMiroir();
        EXPECT_EQ(messages.Textes(), QStringList());
    }
    EXPECT_EQ(
        local(QStringLiteral("SELECT BAL_REV, COL_CODE_REV FROM BALANCE WHERE CPT_CODE = \"60700000\"")),
        QStringList{c.majBalance ? QStringLiteral("N|") : QStringLiteral("O|ADMI")});
    EXPECT_EQ(
        local(QStringLiteral("SELECT IIF(CD_N, 1, 0) FROM COMPTE_DEREVISE WHERE CPT_CODE = \"60700000\"")),
        c.majBalance ? QStringList() : QStringList{QStringLiteral("1")});
}

INSTANTIATE_TEST_SUITE_P(Visas, VisaPoseAilleurs,
                         ::testing::Values(TCasVisaAilleurs{"JetBalance", false, true},
                                           TCasVisaAilleurs{"JetDerevision", false, false},
                                           TCasVisaAilleurs{"ServeurBalance", true, true},
                                           TCasVisaAilleurs{"ServeurDerevision", true, false}),
                         [](const ::testing::TestParamInfo<TCasVisaAilleurs>& i) {
                             return std::string(i.param.nom);
                         });

// ---- A lettering with its counterpart, and the web's lettering, beside the other workstation

class DeuxPostesSurDeuxBases : public SurDeuxBases<bool> {
protected:
    static int contrepartiesLocales() {
        return valeurLocale(
                   QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE LE_LIB = \"Contrepartie "
                                  "lettrage automatique\""))
            .toInt();
    }
    static int contrepartiesWeb() {
        return web(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE LE_LIB = 'Contrepartie lettrage "
                                  "automatique'"))
            .value(0)
            .toInt();
    }
};

// This one letters an invoice of 50 with a payment of 49, booking a counterpart of 1; just after
// it checked the lines, the other workstation changes the payment to 51. The lettering books its
// counterpart in its transaction, finds the lines unbalanced there and is refused, asking for a
// reload: no counterpart entry stands on either copy, nothing is lettered, no code is taken, and
// every balance moved as its lines did.
class LettrageRefuseAvecContrepartie : public DeuxPostesSurDeuxBases {};

TEST_P(LettrageRefuseAvecContrepartie, AucuneCopieNeGardeLaContrepartie) {
    cas_lettrage_web::factureEtReglementAEcart(*this);
    AttendreTachesMiroir();
    ASSERT_FALSE(BaseWebEnRetard());
    const QMap<QString, std::array<qint64, 8>> avant = soldesParCote();
    const QString ecritures = valeurLocale(QStringLiteral("SELECT COUNT(*) FROM ECRITURE"));
    int statut = -1;
    TLettrage lettrage(QStringLiteral("C000001"), Monnaie(), -1, 0);
    lettrage.SetControleLigne({}, [&](TMemDataSet&) {
        if (statut == -1)
            statut = autrePoste([this] { return reglementA51(*this, 0) ? 0 : 1; });
    });
    QString message;
    {
        TInterceptionMessages messages;
        TDictionnaireLeCodeDate lignes{{ecr, 0}, {ecr2, 0}};
        message = test::messageEGestion([&] { lettrage.LettrerLignes(lignes, test::euros("1")); });
        AttendreTachesMiroir();
        EXPECT_EQ(messages.Textes(), QStringList());
        EXPECT_EQ(lignes.size(), size_t(2));
    }
    ASSERT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "statut " << statut;
    EXPECT_EQ(message,
              QStringLiteral("Les lignes à lettrer ne sont pas soldées (écart de -2,00) : elles ont pu être "
                             "modifiées sur un autre poste, rechargez-les !"));
    EXPECT_EQ(contrepartiesLocales(), 0);
    EXPECT_EQ(contrepartiesWeb(), 0);
    EXPECT_EQ(valeurLocale(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")), ecritures);
    EXPECT_EQ(colonneLigne(ecr, "LE_LET"), QString());
    EXPECT_EQ(colonneLigne(ecr2, "LE_LET"), QString());
    EXPECT_EQ(lettrage.CodeContrepartie(), -1);
    verifierSoldesParCote(avant);
    verifierLettrages();
    verifierANiveauEtRouvrir();
    EXPECT_EQ(contrepartiesWeb(), 0);
}

INSTANTIATE_TEST_SUITE_P(Bases, LettrageRefuseAvecContrepartie, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Serveur" : "Jet"; });

// This one letters an invoice of 50 with a payment of 20, partially; on the web, the firm's client
// adds a second payment of 30 to the group and makes it total. The synchronisation of the
// lettering takes the payment into the group and leaves the group of one kind: total on its three
// lines, dated as the web dates it, both copies alike.
class GroupeDuWebCompletantUnPartiel : public DeuxPostesSurDeuxBases {};

TEST_P(GroupeDuWebCompletantUnPartiel, LeGroupeEstDUnSeulGenre) {
    const int facture = premiereLigne(
        saisir({{QStringLiteral("C000001"), "50", "0"}, {QStringLiteral("70700000"), "0", "50"}}));
    const int premier = premiereLigne(
        saisir({{QStringLiteral("C000001"), "0", "20"}, {QStringLiteral("60700000"), "20", "0"}}));
    const int second = premiereLigne(
        saisir({{QStringLiteral("C000001"), "0", "30"}, {QStringLiteral("60700000"), "30", "0"}}));
    TLettrage(QStringLiteral("C000001"), Monnaie(), -1, 0)
        .LettrerLignesPartiel({{facture, 0}, {premier, 0}}, QString());
    AttendreTachesMiroir();
    ASSERT_FALSE(BaseWebEnRetard());
    const QString code = colonneLigne(facture, "LE_LET");
    ASSERT_FALSE(code.isEmpty());
    executerWebDirect(
        QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LET = '%1', LE_LET_PARTIEL = 0, LE_DATE_LET = "
                       "'2025-05-20' WHERE LE_CODE_MDB IN (%2, %3, %4)")
            .arg(code)
            .arg(facture)
            .arg(premier)
            .arg(second));
    {
        TInterceptionMessages messages;
        TFormProgressionRecupEcrWeb progression;
        SynchroniserLettrageWeb(progression);
        EXPECT_EQ(messages.Textes(), QStringList());
    }
    for (const int ligne : {facture, premier, second})
        EXPECT_EQ(local(QStringLiteral(
                            "SELECT LE_LET, IIF(LE_LET_PARTIEL, 1, 0), LE_DATE_LET FROM LIGNE_ECRITURE WHERE "
                            "LE_CODE = %1")
                            .arg(ligne)),
                  QStringList{code + QStringLiteral("|0|20/05/2025")})
            << "ligne " << ligne;
    verifierLettrages();
    verifierANiveauEtRouvrir();
}

INSTANTIATE_TEST_SUITE_P(Bases, GroupeDuWebCompletantUnPartiel, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Serveur" : "Jet"; });

// ---- A group's state, one on both copies, on a Jet and a server dossier

// An entry of May 2025 on OD in currency Monnaie at rate Taux: C000001 (Debit, Credit) against
// 70700000; the C000001 line's code.
int ligneEn(QChar Monnaie, const char* Debit, const char* Credit, double Taux = 1.0) {
    TInterceptionMessages messages;
    TGenererEcriture m;
    m.SetAnalytique(false);
    EXPECT_EQ(m.InitEcriture(2025, 5, Monnaie, QStringLiteral("OD"), false, QString(), QString(), tesDefaut),
              eeOk);
    EXPECT_EQ(m._AjouterLigne(15, QString(), QString(), QStringLiteral("Ligne"), test::euros(Debit),
                              test::euros(Credit), QStringLiteral("C000001"), QString(), Taux),
              eeOk);
    EXPECT_EQ(m._AjouterLigne(15, QString(), QString(), QStringLiteral("Ligne"), test::euros(Credit),
                              test::euros(Debit), QStringLiteral("70700000"), QString(), Taux),
              eeOk);
    EXPECT_EQ(m.Valider(true), eeOk);
    EXPECT_EQ(messages.Textes(), QStringList());
    return FixturePanneWeb::premiereLigne(m.GetEcriture().ECR_CODE);
}
// An invoice of 1000 F and two payments of 500 F on C000001: they balance in francs and leave
// 0,01 EUR (152,45 against twice 76,22); their lines' codes.
std::vector<int> factureEtReglementsEnFrancs() {
    return {ligneEn(u'F', "1000", "0"), ligneEn(u'F', "0", "500"), ligneEn(u'F', "0", "500")};
}
// "code|partial|lettering date" of a line in the dossier base.
QString etatLettrage(int LeCode) {
    return FixturePanneWeb::valeurLocale(
        QStringLiteral("SELECT LE_LET, IIF(LE_LET_PARTIEL, 1, 0), LE_DATE_LET FROM LIGNE_ECRITURE WHERE "
                       "LE_CODE = %1")
            .arg(LeCode));
}
// The web copy's partial group W of Lignes, as the firm's client lettered them there.
void partielSurLeWeb(const std::vector<int>& Lignes) {
    QStringList codes;
    for (const int l : Lignes)
        codes << QString::number(l);
    FixturePanneWeb::executerWebDirect(
        QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LET = 'W', LE_LET_PARTIEL = 1, "
                       "LE_DATE_LET = NULL WHERE LE_CODE_MDB IN (%1)")
            .arg(codes.join(u',')));
}
void synchroniserLeLettrage() {
    TFormProgressionRecupEcrWeb progression;
    SynchroniserLettrageWeb(progression);
}

// Lines that balance, in francs (their euros leaving a cent) or in euros, settled by each road
// that decides a group's final state: the web synchronisation of a group partial on the web (also
// with the web copy's server stopped when it would level the web copy), the lettering's completion
// of a partial group by its last line, and its clean-up after the unlettering of the line that
// kept a group open. The group stands total on every line, dated on its latest entry, on both
// copies alike, now and after an opening (the account marked until then when the server stopped).
struct TCasEtatGroupe {
    const char* nom;
    bool serveur;
    // The lines (on C000001) the group is to hold in the end, and any other one the road uses.
    std::vector<int> (*lignes)(FixturePanneWeb& F);
    // The road, with the lines; the code of the group.
    QString (*route)(FixturePanneWeb& F, const std::vector<int>& Lignes);
    bool serveurWebArrete = false;
};
void PrintTo(const TCasEtatGroupe& Cas, std::ostream* os) {
    *os << Cas.nom;
}

std::vector<int> enFrancs(FixturePanneWeb&) {
    return factureEtReglementsEnFrancs();
}
std::vector<int> enEuros(FixturePanneWeb& F) {
    cas_lettrage_web::factureEtReglement(F);
    return {F.ecr, F.ecr2};
}
QString synchronisation(FixturePanneWeb&, const std::vector<int>& Lignes) {
    partielSurLeWeb(Lignes);
    synchroniserLeLettrage();
    return QStringLiteral("W");
}
QString completion(FixturePanneWeb&, const std::vector<int>& Lignes) {
    TLettrage l(QStringLiteral("C000001"), Monnaie(), -1, 0);
    l.LettrerLignesPartiel({{Lignes[0], 0}, {Lignes[1], 0}}, QString());
    const QString code = FixturePanneWeb::valeurLocale(
        QStringLiteral("SELECT LE_LET FROM LIGNE_ECRITURE WHERE LE_CODE = %1").arg(Lignes[0]));
    EXPECT_EQ(etatLettrage(Lignes[0]).section(u'|', 0, 1), code + QStringLiteral("|1"));
    l.LettrerLignesPartiel({{Lignes[2], 0}}, code);
    return code;
}
QString nettoyage(FixturePanneWeb&, const std::vector<int>& Lignes) {
    const int ouverte = ligneEn(u'E', "10", "0");
    TLettrage l(QStringLiteral("C000001"), Monnaie(), -1, 0);
    TDictionnaireLeCodeDate groupe{{ouverte, 0}};
    for (const int ligne : Lignes)
        groupe[ligne] = 0;
    l.LettrerLignesPartiel(groupe, QString());
    const QString code = FixturePanneWeb::valeurLocale(
        QStringLiteral("SELECT LE_LET FROM LIGNE_ECRITURE WHERE LE_CODE = %1").arg(ouverte));
    l.DelettrerLignePartiel(ouverte);
    EXPECT_EQ(etatLettrage(ouverte).section(u'|', 0, 1), QStringLiteral("|0"));
    return code;
}

class EtatDUnGroupe : public SurDeuxBases<TCasEtatGroupe> {};

TEST_P(EtatDUnGroupe, UnSeulEtatSurLesDeuxCopies) {
    const TCasEtatGroupe& c = GetParam();
    const std::vector<int> lignes = c.lignes(*this);
    AttendreTachesMiroir();
    ASSERT_FALSE(BaseWebEnRetard()) << journal().toStdString();
    if (c.serveurWebArrete)
        relais().ArreterALaRequete(QStringLiteral("GET_LOCK"));
    QString code;
    QStringList boites;
    {
        TInterceptionMessages messages;
        code = c.route(*this, lignes);
        AttendreTachesMiroir();
        boites = messages.Textes();
    }
    relais().ArreterALaRequete(QString());
    ASSERT_FALSE(code.isEmpty());
    for (const int ligne : lignes)
        EXPECT_EQ(etatLettrage(ligne), code + QStringLiteral("|0|15/05/2025")) << "ligne " << ligne;
    if (c.serveurWebArrete) {
        // Left behind on the web copy, the account's lettering stays marked, and the user is told.
        EXPECT_TRUE(relais().Arrete());
        EXPECT_TRUE(BaseWebEnRetard());
        EXPECT_EQ(boites.size(), 1) << boites.join(u'\n').toStdString();
        relais().Redemarrer();
        rouvrir();
        ASSERT_FALSE(HasFatalFailure());
    } else {
        EXPECT_EQ(boites, QStringList());
    }
    verifierANiveauEtRouvrir();
}

INSTANTIATE_TEST_SUITE_P(
    Groupes, EtatDUnGroupe,
    ::testing::Values(
        TCasEtatGroupe{"SynchronisationEnFrancsJet", false, enFrancs, synchronisation},
        TCasEtatGroupe{"SynchronisationEnFrancsServeur", true, enFrancs, synchronisation},
        TCasEtatGroupe{"SynchronisationEnEurosJet", false, enEuros, synchronisation},
        TCasEtatGroupe{"SynchronisationEnEurosServeur", true, enEuros, synchronisation},
        TCasEtatGroupe{"SynchronisationBaseWebArreteeJet", false, enEuros, synchronisation, true},
        TCasEtatGroupe{"SynchronisationBaseWebArreteeServeur", true, enEuros, synchronisation, true},
        TCasEtatGroupe{"CompletionEnFrancsJet", false, enFrancs, completion},
        TCasEtatGroupe{"CompletionEnFrancsServeur", true, enFrancs, completion},
        TCasEtatGroupe{"NettoyageEnFrancsJet", false, enFrancs, nettoyage},
        TCasEtatGroupe{"NettoyageEnFrancsServeur", true, enFrancs, nettoyage}),
    [](const ::testing::TestParamInfo<TCasEtatGroupe>& i) { return std::string(i.param.nom); });

// ---- A lettering refused: a reload asked for when a line differs from what the person was shown

// The lines of C000001 not lettered, as the lettering's list of the account shows them.
TLignesMontrees listeDuCompte(const FixturePanneWeb&) {
    TLignesMontrees r;
    auto q =
        CreerObjetRequete(QStringLiteral("DB_D_COMPTA"),
                          QStringLiteral("SELECT * FROM LIGNE_ECRITURE WHERE (CPT_CODE = \"C000001\") AND "
                                         "(LE_LET = \"\")"));
    for (q->First(); !q->Eof(); q->Next())
        r.insert(LigneMontree(*q));
    return r;
}
// The invoice and its payment as the data module's tables show them, each entry with its lines.
TLignesMontrees tableDuModule(const FixturePanneWeb& F) {
    TLignesMontrees r;
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    for (const int ligne : {F.ecr, F.ecr2}) {
        EXPECT_TRUE(m.TableECRITURE()->FindKey({QVariant(qlonglong(ecritureDeLaLigne(ligne)))}, true));
        TZuvTable& lignes = *m.TableLIGNE_ECRITURE();
        EXPECT_TRUE(lignes.Locate(QStringLiteral("LE_CODE"), QVariant(qlonglong(ligne))))
            << "ligne " << ligne;
        r.insert(LigneMontree(lignes));
    }
    return r;
}

// The roads that letter the invoice with its payment, told what the person was shown.
void parLeMoteur(const FixturePanneWeb& F, const TLignesMontrees& Montrees) {
    // The entry engine holding the invoice's entry, the payment shown by the account's list.
    TGenererEcriture m;
    m.SetAnalytique(false);
    m.ChargerEcriture(ecritureDeLaLigne(F.ecr));
    TLignesMontrees reglement;
    reglement.insert(*Montrees.find(F.ecr2));
    m.AjouterLettrage(QStringLiteral("C000001"), {{F.ecr, 0}, {F.ecr2, 0}}, QString(), false, reglement);
}
void directement(const FixturePanneWeb& F, const TLignesMontrees& Montrees) {
    TDictionnaireLeCodeDate lignes{{F.ecr, 0}, {F.ecr2, 0}};
    TLettrage(QStringLiteral("C000001"), Monnaie(), -1, 0).LettrerLignes(lignes, Monnaie(), Montrees);
}
class TLettrageEnFile : public TLettrage {
public:
    using TLettrage::TLettrage;
    void mettreEnFile(const TDictionnaireLeCodeDate& Lignes, const TLignesMontrees& Montrees) {
        ListeLettrage.emplace_back(
            CptCode(), std::make_unique<TListeALettrer>(Lignes, Monnaie(), false, QString(), Montrees));
    }
};
void enFile(const FixturePanneWeb& F, const TLignesMontrees& Montrees) {
    TLettrageEnFile l(QStringLiteral("C000001"), Monnaie(), -1, 0);
    l.mettreEnFile({{F.ecr, 0}, {F.ecr2, 0}}, Montrees);
    l.LettrageContinu();
}

// The other workstation's changes of the payment: its amounts 51, or its rate 1.2 (both lines).
bool reglementAuTaux12(const FixturePanneWeb& F, int) {
    TInterceptionMessages messages;
    TGenererEcriture m;
    m.SetAnalytique(false);
    m.ChargerEcriture(ecritureDeLaLigne(F.ecr2));
    for (int i = 0; i < m.GetNbLignes(); ++i) {
        TLigneEcriture l = m.LLignes(i);
        l.LE_TAUX = 1.2;
        if (m.ModifierEnregLigne(i, l) != eeOk)
            return false;
    }
    return m.Valider(true) == eeOk && messages.Textes().isEmpty();
}

// An invoice of 50 and its payment of 50 on C000001 (of 49 when the request never balanced; of
// 50 D at the rate of 1.1 for an invoice of 55 when the rate changes), the dossier opened again
// (the lines this workstation knows are those its screen shows). The person is shown the lines by
// a list; the other workstation then changes the payment, and this one letters the two as shown:
// refused, nothing lettered, with the reload asked for (a payment of 51, or of 60 EUR at its new
// rate); the plain message only when the lines never balanced and nobody changed them.
struct TCasRefusLettrage {
    const char* nom;
    bool serveur;
    TLignesMontrees (*liste)(const FixturePanneWeb& F);
    void (*cePoste)(const FixturePanneWeb& F, const TLignesMontrees& Montrees);
    bool (*autre)(const FixturePanneWeb& F, int); // null: nothing changed elsewhere
    const char* reglement = "50";
    bool enDollars = false;
    const char* message = "Les lignes à lettrer ne sont pas soldées (écart de -1,00) : elles ont pu être "
                          "modifiées sur un autre poste, rechargez-les !";
};
void PrintTo(const TCasRefusLettrage& Cas, std::ostream* os) {
    *os << Cas.nom;
}

class RefusDUnLettrage : public SurDeuxBases<TCasRefusLettrage> {};

TEST_P(RefusDUnLettrage, RechargerQuandUneLigneDiffereDeCeQuiEtaitMontre) {
    const TCasRefusLettrage& c = GetParam();
    if (c.enDollars) {
        ecr = ligneEn(u'E', "55", "0");
        ecr2 = ligneEn(u'D', "0", "50", 1.1);
    } else {
        cas_lettrage_web::factureEtReglement(*this, c.reglement);
    }
    rouvrir();
    ASSERT_FALSE(HasFatalFailure());
    const TLignesMontrees montrees = c.liste(*this);
    ASSERT_EQ(montrees.count(ecr) + montrees.count(ecr2), size_t(2));
    if (c.autre) {
        const int statut = autrePoste([this, &c] { return c.autre(*this, 0) ? 0 : 1; });
        ASSERT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "statut " << statut;
    }
    QString message;
    {
        TInterceptionMessages messages;
        message = test::messageEGestion([&] { c.cePoste(*this, montrees); });
        AttendreTachesMiroir();
        EXPECT_EQ(messages.Textes(), QStringList());
    }
    EXPECT_EQ(message, QString::fromUtf8(c.message));
    EXPECT_EQ(colonneLigne(ecr, "LE_LET"), QString());
    EXPECT_EQ(colonneLigne(ecr2, "LE_LET"), QString());
    verifierANiveauEtRouvrir();
}

constexpr const char* kJamaisSoldee = "Les lignes à lettrer ne sont pas soldées (écart de 1,00) !";
constexpr const char* kTauxChange =
    "Les lignes à lettrer ne sont pas soldées (écart de -5,00) : elles ont pu "
    "être modifiées sur un autre poste, rechargez-les !";

INSTANTIATE_TEST_SUITE_P(
    Refus, RefusDUnLettrage,
    ::testing::Values(TCasRefusLettrage{"MoteurJet", false, listeDuCompte, parLeMoteur, reglementA51},
                      TCasRefusLettrage{"MoteurServeur", true, listeDuCompte, parLeMoteur, reglementA51},
                      TCasRefusLettrage{"DirectJet", false, listeDuCompte, directement, reglementA51},
                      TCasRefusLettrage{"DirectServeur", true, listeDuCompte, directement, reglementA51},
                      TCasRefusLettrage{"FileTableDuModuleJet", false, tableDuModule, enFile, reglementA51},
                      TCasRefusLettrage{"FileTableDuModuleServeur", true, tableDuModule, enFile,
                                        reglementA51},
                      TCasRefusLettrage{"TauxJet", false, listeDuCompte, directement, reglementAuTaux12, "50",
                                        true, kTauxChange},
                      TCasRefusLettrage{"TauxServeur", true, listeDuCompte, directement, reglementAuTaux12,
                                        "50", true, kTauxChange},
                      TCasRefusLettrage{"JamaisSoldeeJet", false, listeDuCompte, parLeMoteur, nullptr, "49",
                                        false, kJamaisSoldee},
                      TCasRefusLettrage{"JamaisSoldeeServeur", true, listeDuCompte, parLeMoteur, nullptr,
                                        "49", false, kJamaisSoldee}),
    [](const ::testing::TestParamInfo<TCasRefusLettrage>& i) { return std::string(i.param.nom); });

// ---- The client's entries typed on the web beside the firm's, on a Jet and a server dossier

// Per account, the debit and credit of its balance rows (N and N+1) and of its lines, in cents, on
// the web copy or in the dossier base.
using TSommes = QMap<QString, std::array<qint64, 4>>;
TSommes sommesCopie(bool Web) {
    TSommes r;
    const auto c = [Web](const char* Expression) {
        return FixturePanneWeb::centimes(QLatin1String(Expression), Web);
    };
    const QString sql =
        Web ? QStringLiteral("SELECT CPT_CODE, %1, %2 FROM BALANCE")
                  .arg(c("IFNULL(BAL_DEB_N, 0) + IFNULL(BAL_DEB_NP1, 0)"),
                       c("IFNULL(BAL_CRE_N, 0) + IFNULL(BAL_CRE_NP1, 0)"))
            : QStringLiteral("SELECT CPT_CODE, %1, %2 FROM BALANCE")
                  .arg(c("IIF(BAL_DEB_N IS NULL, 0, BAL_DEB_N) + IIF(BAL_DEB_NP1 IS NULL, 0, BAL_DEB_NP1)"),
                       c("IIF(BAL_CRE_N IS NULL, 0, BAL_CRE_N) + IIF(BAL_CRE_NP1 IS NULL, 0, BAL_CRE_NP1)"));
    for (const QString& l : Web ? FixturePanneWeb::web(sql) : FixturePanneWeb::local(sql)) {
        std::array<qint64, 4>& s = r[l.section(u'|', 0, 0)];
        s[0] = l.section(u'|', 1, 1).toLongLong();
        s[1] = l.section(u'|', 2, 2).toLongLong();
    }
    const QString lignes = QStringLiteral("SELECT CPT_CODE, %1, %2 FROM LIGNE_ECRITURE GROUP BY CPT_CODE")
                               .arg(c("SUM(LE_DEB_PIV)"), c("SUM(LE_CRE_PIV)"));
    for (const QString& l : Web ? FixturePanneWeb::web(lignes) : FixturePanneWeb::local(lignes)) {
        std::array<qint64, 4>& s = r[l.section(u'|', 0, 0)];
        s[2] = l.section(u'|', 1, 1).toLongLong();
        s[3] = l.section(u'|', 2, 2).toLongLong();
    }
    return r;
}
// Both copies' sums now: the dossier's, then the web copy's.
std::array<TSommes, 2> sommesCopies() {
    return {sommesCopie(false), sommesCopie(true)};
}
// On each copy, every account's balance rows moved as its own lines did since Avant.
void verifierCopies(const std::array<TSommes, 2>& Avant, const char* Etape) {
    for (const bool w : {false, true}) {
        const TSommes apres = sommesCopie(w);
        QStringList comptes = Avant[w].keys() + apres.keys();
        comptes.removeDuplicates();
        for (const QString& c : comptes) {
            const std::array<qint64, 4> a = Avant[w].value(c), b = apres.value(c);
            for (size_t i = 0; i < 2; ++i)
                EXPECT_EQ(b[i] - a[i], b[i + 2] - a[i + 2])
                    << Etape << ", " << (w ? "copie web" : "dossier") << ", compte " << c.toStdString()
                    << (i == 0 ? ", débit" : ", crédit");
        }
    }
}
// The ledgers of both copies alike, the web copy's integrated entries compared as the integration
// leaves them (its entries still waiting there aside); with Balances, the balance rows too.
void verifierGrandsLivres(bool Balances) {
    const TCasPanne duWeb{"SaisieWeb", {}, {}, {}, {}, true};
    EXPECT_EQ(FixturePanneWeb::enLignes(FixturePanneWeb::grandLivre(true), duWeb),
              FixturePanneWeb::enLignes(FixturePanneWeb::grandLivre(false), duWeb));
    if (!Balances)
        return;
    const auto balances = [](bool Web) {
        return FixturePanneWeb::grandLivre(Web).filter(QRegularExpression(QStringLiteral("^B ")));
    };
    EXPECT_EQ(FixturePanneWeb::enLignes(balances(true)), FixturePanneWeb::enLignes(balances(false)));
}
// The client's entries selected in the review and integrated (without the run's final rebuild of
// the balance): the run's errors.
QStringList integrerSaisies(const QList<int>& CodesWeb) {
    TRecupEcrWeb revue;
    for (const int c : CodesWeb)
        revue.FListeEcr.Ajouter(c);
    ObservateurRapports rapports;
    TIntegrationEcrWeb integration(revue);
    integration.IntegrerEcritures();
    return integration.Erreurs();
}
// The firm's entry of Montant on 60700000 and C000001, saved without a box: whether it was.
bool saisieDuCabinet(const char* Montant) {
    TInterceptionMessages messages;
    const bool saisie = FixturePanneWeb::saisir({{QStringLiteral("60700000"), Montant, "0"},
                                                 {QStringLiteral("C000001"), "0", Montant}}) > 0;
    AttendreTachesMiroir();
    for (const QString& m : messages.Textes())
        std::fprintf(stderr, "boîte : %s\n", qPrintable(m));
    return saisie && messages.Textes().isEmpty();
}

// The client types an entry on the web copy (60700000 debit 10, C000001 credit 10), which the web
// side counts in the web copy's balance rows. The firm then books an entry of 5 on the same
// accounts, on the other workstation or on this one, or the two accounts are levelled from the
// dossier base by this one's next opening; this one integrates the client's entry, after that or
// before it. After each step each copy's balance rows moved as its own lines did (debit and credit,
// the client's entry counted on the web copy while it waits there), and once it is integrated both
// copies are alike, balances included, now and after an opening.
enum class TCabinet { AutrePoste, CePoste, Ouverture };
struct TCasSaisieWeb {
    const char* nom;
    bool serveur;
    TCabinet cabinet;
    bool integrerDabord; // the client's entry integrated before the firm's step
};
void PrintTo(const TCasSaisieWeb& Cas, std::ostream* os) {
    *os << Cas.nom;
}

class SaisieWebEtCabinet : public SurDeuxBases<TCasSaisieWeb> {};

TEST_P(SaisieWebEtCabinet, ChaqueCopieSuitSesLignes) {
    const TCasSaisieWeb& c = GetParam();
    AttendreTachesMiroir();
    ASSERT_FALSE(BaseWebEnRetard());
    const std::array<TSommes, 2> avant = sommesCopies();
    const int codeWeb = saisieWebDuClient(10);
    verifierCopies(avant, "saisie du client");
    const auto integration = [&] {
        TInterceptionMessages messages;
        EXPECT_EQ(integrerSaisies({codeWeb}), QStringList());
        AttendreTachesMiroir();
        EXPECT_EQ(messages.Textes(), QStringList());
        verifierCopies(avant, "intégration");
    };
    if (c.integrerDabord)
        integration();
    switch (c.cabinet) {
    case TCabinet::AutrePoste: {
        const int statut = autrePoste([] { return saisieDuCabinet("5") ? 0 : 1; });
        ASSERT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "statut " << statut;
        break;
    }
    case TCabinet::CePoste:
        EXPECT_TRUE(saisieDuCabinet("5"));
        break;
    case TCabinet::Ouverture:
        NoterRetardsWeb({{TGenreRetardWeb::Compte, QStringLiteral("60700000")},
                         {TGenreRetardWeb::Compte, QStringLiteral("C000001")}},
                        QStringLiteral("Essai"));
        rouvrir();
        ASSERT_FALSE(HasFatalFailure());
        break;
    }
    verifierCopies(avant, "écriture du cabinet");
    if (!c.integrerDabord)
        integration();
    EXPECT_FALSE(BaseWebEnRetard()) << journal().toStdString();
    verifierGrandsLivres(true);
    rouvrir();
    ASSERT_FALSE(HasFatalFailure());
    verifierCopies(avant, "réouverture");
    verifierGrandsLivres(true);
}

INSTANTIATE_TEST_SUITE_P(
    Saisies, SaisieWebEtCabinet,
    ::testing::Values(TCasSaisieWeb{"JetAutrePoste", false, TCabinet::AutrePoste, false},
                      TCasSaisieWeb{"JetCePoste", false, TCabinet::CePoste, false},
                      TCasSaisieWeb{"JetOuverture", false, TCabinet::Ouverture, false},
                      TCasSaisieWeb{"JetIntegrationDabord", false, TCabinet::AutrePoste, true},
                      TCasSaisieWeb{"ServeurAutrePoste", true, TCabinet::AutrePoste, false},
                      TCasSaisieWeb{"ServeurCePoste", true, TCabinet::CePoste, false},
                      TCasSaisieWeb{"ServeurOuverture", true, TCabinet::Ouverture, false},
                      TCasSaisieWeb{"ServeurIntegrationDabord", true, TCabinet::AutrePoste, true}),
    [](const ::testing::TestParamInfo<TCasSaisieWeb>& i) { return std::string(i.param.nom); });

// ---- A web synchronisation while the other workstation books

// The client typed four entries on the web and lettered an invoice with its payment there. This
// one runs the web synchronisation (the entries integrated, the lettering and the reconciliation
// taken) and then books three entries, while the other workstation books six entries on the same
// accounts at the same time: each one's roads find the web copy behind the other's marks and level
// it on their way. Neither shows a box (none of their roads left the web copy behind); at the end
// nothing is behind, each copy's balance rows moved as its own lines did (an entry the other one's
// catch-up took back waits on the web, listed in the run's errors), and the ledgers agree, now and
// after an opening.
class SynchronisationPendantUnAutrePoste : public SurDeuxBases<bool> {};

TEST_P(SynchronisationPendantUnAutrePoste, AucuneBoiteSiRienNEstEnRetard) {
    QList<int> codesWeb;
    for (int i = 1; i <= 4; ++i)
        codesWeb << saisieWebDuClient(i);
    const int facture = premiereLigne(
        saisir({{QStringLiteral("C000001"), "50", "0"}, {QStringLiteral("70700000"), "0", "50"}}));
    const int reglement = premiereLigne(
        saisir({{QStringLiteral("C000001"), "0", "50"}, {QStringLiteral("60700000"), "50", "0"}}));
    AttendreTachesMiroir();
    ASSERT_FALSE(BaseWebEnRetard());
    executerWebDirect(
        QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LET = 'ZZ', LE_LET_PARTIEL = 0, LE_DATE_LET = "
                       "'2025-05-20' WHERE LE_CODE_MDB IN (%1, %2)")
            .arg(facture)
            .arg(reglement));
    const std::array<TSommes, 2> avant = sommesCopies();
    // The other workstation starts once its sessions are its own (this one's opened anew then).
    int pret[2];
    ASSERT_EQ(pipe(pret), 0);
    const pid_t autre = autreProcessus();
    if (autre == 0) {
        close(pret[0]);
        sessionsPropres();
        const char c = 'p';
        bool sansBoite = write(pret[1], &c, 1) == 1;
        for (int i = 0; i < 6; ++i)
            sansBoite = saisieDuCabinet("7") && sansBoite;
        _exit(sansBoite ? 0 : 1);
    }
    close(pret[1]);
    char c = 0;
    const bool pretAutre = autre > 0 && read(pret[0], &c, 1) == 1;
    close(pret[0]);
    ASSERT_TRUE(pretAutre);
    sessionsPropres();
    {
        TInterceptionMessages messages;
        const QStringList erreurs = integrerSaisies(codesWeb);
        for (const QString& e : erreurs)
            EXPECT_TRUE(e.contains(QStringLiteral("reprise entre-temps par un autre poste")))
                << e.toStdString();
        TFormProgressionRecupEcrWeb progression;
        SynchroniserLettrageWeb(progression);
        SynchroniserRapprochementWeb(progression);
        AttendreTachesMiroir();
        EXPECT_EQ(messages.Textes(), QStringList());
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(saisieDuCabinet("3"));
    const int statut = attendreProcessus(autre);
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "statut " << statut;
    AccesMoteur::PlafonnerDelaisServeur(*DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA.Moteur(),
                                        kDelaiBaseWebInteractif - 1);
    EXPECT_FALSE(BaseWebEnRetard()) << journal().toStdString();
    verifierCopies(avant, "synchronisation");
    verifierGrandsLivres(false);
    rouvrir();
    ASSERT_FALSE(HasFatalFailure());
    verifierCopies(avant, "réouverture");
    verifierGrandsLivres(false);
}

INSTANTIATE_TEST_SUITE_P(Bases, SynchronisationPendantUnAutrePoste, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Serveur" : "Jet"; });

// ---- The net-of-tax counter beside the other workstation's account window

// This one's counter loads the list of C000001 (as an integration does); the other workstation
// then moves 60700000 up in the account window (the orders of two rows swapped). This one counts
// a use of 60700000 and saves: its frequency takes the use, its order stays as the other one set it.
class CompteurHTAutrePoste : public SurDeuxBases<bool> {};

TEST_P(CompteurHTAutrePoste, LOrdreChangeAilleursReste) {
    for (const auto& [compte, frequence, ordre] :
         {std::tuple("21540000", 3, 1), std::tuple("60700000", 5, 2), std::tuple("70700000", 1, 3)})
        executerDossier(QStringLiteral("INSERT INTO AUTRE_COMPTE_HT (CPT_CODE, ACH_CPT_CODE, ACH_FREQUENCE, "
                                       "ACH_ORDRE) VALUES (\"C000001\", \"%1\", %2, %3)")
                            .arg(QLatin1String(compte))
                            .arg(frequence)
                            .arg(ordre));
    const auto ligne = [](const char* Compte) {
        return valeurLocale(QStringLiteral("SELECT ACH_FREQUENCE, ACH_ORDRE FROM AUTRE_COMPTE_HT WHERE "
                                           "CPT_CODE = \"C000001\" AND ACH_CPT_CODE = \"%1\"")
                                .arg(QLatin1String(Compte)));
    };
    TGestionCompteurHTJet compteur;
    compteur.Charger(QStringLiteral("C000001"));
    const int statut = autrePoste([] {
        // The account window's move of a row up: the two orders swapped.
        for (const auto& [compte, ordre] : {std::pair("60700000", 1), std::pair("21540000", 2)})
            executerDossier(
                QStringLiteral("UPDATE AUTRE_COMPTE_HT SET ACH_ORDRE=%1 WHERE (ACH_CPT_CODE=\"%2\") "
                               "AND (CPT_CODE=\"C000001\") ")
                    .arg(ordre)
                    .arg(QLatin1String(compte)));
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "statut " << statut;
    compteur.Incrementer(QStringLiteral("60700000"));
    compteur.Enregistrer();
    EXPECT_EQ(ligne("60700000"), QStringLiteral("6|1"));
    EXPECT_EQ(ligne("21540000"), QStringLiteral("3|2"));
    EXPECT_EQ(ligne("70700000"), QStringLiteral("1|3"));
}

INSTANTIATE_TEST_SUITE_P(Bases, CompteurHTAutrePoste, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Serveur" : "Jet"; });

} // namespace deux_postes
