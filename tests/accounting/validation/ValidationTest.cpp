// Saving an entry: the line order, the conversion difference, the last hook and the one-line
// refusal; the web copy of every write and of a whole entry; the balance thread behind the engine.
#include "tests/accounting/support/FixtureCompta.h"

#include "accounting/accounts/U_EditCompteRegles.h"
#include "accounting/copieweb/U_EcrituresWeb.h"
#include "accounting/copieweb/U_MarquesWeb.h"
#include "accounting/entries/U_GenEcr.h"
#include "accounting/entries/U_ThreadBalanceCpt.h"
#include "data/U_ZuvTable.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "tests/support/GardeCrochets.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

using test::euros;
using test::jourCompta;
using test::messageEGestion;
using test::montantTexte;

// Records the balance calls ("account debit credit" and whether the account was to be
// activated); a call on 21540000 fails. Thread-safe: the balance thread
// calls it.
class BalanceEnregistreeValidation final : public IBalanceEcriture {
public:
    void MAJBalance(const QString& CptCode, Monnaie Debit, Monnaie Credit, double, bool, bool,
                    bool ActiverCompte, bool) override {
        // A slow update, so that what another thread does meanwhile shows in the record.
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs.load()));
        std::lock_guard v(sc);
        if (CptCode == u"21540000")
            throw EGestion(QStringLiteral("Balance du compte %1 verrouillée !").arg(CptCode));
        appels << QStringLiteral("%1 %2 %3%4")
                      .arg(CptCode, montantTexte(Debit), montantTexte(Credit),
                           ActiverCompte ? QString() : QStringLiteral(" (thread)"));
    }
    void GererDerevision(const QString&, Monnaie, Monnaie, double, bool) override {}
    QStringList lus() {
        std::lock_guard v(sc);
        return appels;
    }
    void noter(const QString& Evenement) {
        std::lock_guard v(sc);
        appels << Evenement;
    }
    std::atomic<int> pauseMs{0};
    std::mutex sc;
    QStringList appels;
};

// The dossier's commons carry the conversion accounts "768" and "668" (neither exists yet).
template <class Base> class FixtureValidationBase : public Base {
protected:
    void completerCommun(TJetStore& commun) override {
        Base::completerCommun(commun);
        commun.executer(
            QStringLiteral("UPDATE PARAMETRAGE SET PAR_CPT_EURO_DEB = \"668\", PAR_CPT_EURO_CRE = \"768\""));
    }
    void SetUp() override {
        Base::SetUp();
        if (this->HasFatalFailure())
            return;
        moteur = std::make_unique<TGenererEcriture>();
        moteur->SetBalance(&balance);
        moteur->SetAnalytique(false);
        moteur->GenCompteAuto = true;
        moteur->SetMethodeErreurEcriture([this](TErreurEcriture& e) { erreurs << int(e); });
    }
    void TearDown() override {
        moteur.reset();
        Base::TearDown();
    }
    TErreurEcriture ligne(int jour, const char* compte, const char* debit, const char* credit,
                          const QString& lib = QStringLiteral("Libellé"), const QString& piece = QString()) {
        return moteur->_AjouterLigne(quint8(jour), piece, QString(), lib, euros(debit), euros(credit),
                                     QString::fromLatin1(compte));
    }
    static QString rang(const QString& sql) {
        auto q = CreerObjetRequete(QStringLiteral("DB_D_COMPTA"), sql);
        QStringList r;
        for (int i = 0; !q->IsEmpty() && i < q->FieldCount(); ++i)
            r << q->Fields(i)->AsString().replace(u',', u'.');
        return r.join(u'|');
    }
    // LE_ORDRE of lines in the base, by code.
    static QList<int> ordresBase(const QList<int>& codes) {
        QList<int> r;
        for (int c : codes)
            r << FixtureDossierCompta::valeurDossier(
                     QStringLiteral("SELECT LE_ORDRE FROM LIGNE_ECRITURE WHERE LE_CODE = %1").arg(c))
                     .toInt();
        return r;
    }
    QList<int> ordresCache() const {
        QList<int> r;
        for (int i = 0; i < moteur->GetNbLignes(); ++i)
            r << moteur->LLignes(i).LE_ORDRE;
        return r;
    }
    QList<int> codesCache() const {
        QList<int> r;
        for (int i = 0; i < moteur->GetNbLignes(); ++i)
            r << moteur->LLignes(i).LE_CODE;
        return r;
    }

    BalanceEnregistreeValidation balance;
    std::unique_ptr<TGenererEcriture> moteur;
    QList<int> erreurs;
};

using Validation = FixtureValidationBase<FixtureDossierCompta>;

TEST_F(Validation, LesLignesPrennentLOrdreDesDates) {
    ASSERT_EQ(moteur->_InitEcriture(2025, 3, u'E', QStringLiteral("OD")), eeOk);
    ASSERT_EQ(ligne(5, "60700000", "100", "0"), eeOk);
    ASSERT_EQ(ligne(3, "70700000", "0", "60"), eeOk);
    ASSERT_EQ(ligne(3, "70700000", "0", "40"), eeOk);
    executerDossier(QStringLiteral("UPDATE ECRITURE SET ECR_COL_SAI = \"AUTRE\" WHERE ECR_CODE = %1")
                        .arg(moteur->GetEcriture().ECR_CODE));
    rafraichir({&TDataModuleBDDCompta::TableECRITURE});
    int appelsEvenement = 0;
    moteur->SetSurAvantValiderECRITURE([&](TGenererEcriture& m) {
        ++appelsEvenement;
        EXPECT_EQ(DataModuleBDDCompta().TableECRITURE()->FieldByName(QStringLiteral("ECR_CODE"))->AsInteger(),
                  m.GetEcriture().ECR_CODE);
    });
    ASSERT_EQ(moteur->Valider(true), eeOk);
    const QList<int> codes = codesCache();
    EXPECT_EQ(ordresBase(codes), QList<int>({2, 0, 1}));
    EXPECT_EQ(ordresCache(), QList<int>({2, 0, 1}));
    EXPECT_EQ(appelsEvenement, 1);
    EXPECT_EQ(moteur->DerNumEcrValidee(), moteur->GetEcriture().ECR_CODE);
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT ECR_COL_SAI FROM ECRITURE WHERE ECR_CODE = %1")
                                .arg(moteur->GetEcriture().ECR_CODE)),
              CodeCollaborateurCourant());
    // A euro entry gets no conversion line.
    EXPECT_EQ(moteur->GetLigneEcartConv().LE_CODE, -1);
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE ECR_CODE = %1")
                                .arg(moteur->GetEcriture().ECR_CODE)),
              QStringLiteral("3"));

    // Ordered already: nothing is written again (a value changed behind the engine's back stays).
    executerDossier(
        QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_ORDRE = 7 WHERE LE_CODE = %1").arg(codes[0]));
    ASSERT_EQ(moteur->Valider(true), eeOk);
    EXPECT_EQ(ordresBase(codes), QList<int>({7, 0, 1}));
}

// Lines of the same day and order follow the text of their codes: 12 before 9 (here 12 and 9
// times a power of ten above every code of the base, rows made first and then written by the
// engine as existing lines).
TEST_F(Validation, MemeJourEtMemeOrdreSelonLeTexteDuCode) {
    ASSERT_EQ(moteur->_InitEcriture(2025, 3, u'E', QStringLiteral("OD")), eeOk);
    const int max = valeurDossier(QStringLiteral("SELECT MAX(LE_CODE) FROM LIGNE_ECRITURE")).toInt();
    int p = 1;
    while (p <= max)
        p *= 10;
    const int neuf = 9 * p, douze = 12 * p;
    for (int code : {neuf, douze})
        executerDossier(
            QStringLiteral("INSERT INTO LIGNE_ECRITURE (LE_CODE, ECR_CODE, LE_ORDRE, LE_JOUR, CPT_CODE, "
                           "LE_DEB_PIV, LE_CRE_PIV) VALUES (%1, %2, 0, 4, \"60700000\", 0, 0)")
                .arg(code)
                .arg(moteur->GetEcriture().ECR_CODE));
    rafraichir({&TDataModuleBDDCompta::TableLIGNE_ECRITURE});
    TLigneEcriture l;
    l.LE_CODE = neuf;
    l.LE_JOUR = 4;
    l.LE_ORDRE = 0;
    l.LE_DEB_ORG = euros("10");
    l.CPT_CODE = QStringLiteral("60700000");
    ASSERT_EQ(moteur->AjouterEnregLigne(l), eeOk);
    l.LE_CODE = douze;
    l.LE_DEB_ORG = Monnaie();
    l.LE_CRE_ORG = euros("10");
    l.CPT_CODE = QStringLiteral("70700000");
    ASSERT_EQ(moteur->AjouterEnregLigne(l), eeOk);
    ASSERT_EQ(moteur->Valider(false), eeOk);
    EXPECT_EQ(ordresBase({neuf, douze}), QList<int>({1, 0}));
    EXPECT_EQ(ordresCache(), QList<int>({1, 0}));
}

// A foreign-currency entry gets the line that balances its pivot amounts, on the zero-padded
// account of its side, created when missing; the line stays out of the cache.
TEST_F(Validation, EcartDeConversion) {
    const struct {
        const char* nom;
        std::vector<std::pair<const char*, const char*>> lignes; // debit, credit in francs
        const char* compte;
        const char* debit;
        const char* credit;
    } cas[] = {
        // 1 F = 0.15 €, 0.50 F = 0.08 €: the pivot credits are larger.
        {"crédits plus grands", {{"1", "0"}, {"0", "0.5"}, {"0", "0.5"}}, "668", "0.01", "0.00"},
        {"débits plus grands", {{"0.5", "0"}, {"0.5", "0"}, {"0", "1"}}, "768", "0.00", "0.01"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        balance.appels.clear();
        ASSERT_EQ(moteur->_InitEcriture(2025, 3, u'F', QStringLiteral("OD")), eeOk);
        for (const auto& [d, cr] : c.lignes)
            ASSERT_EQ(ligne(12, "60700000", d, cr), eeOk);
        ASSERT_EQ(moteur->Valider(true), eeOk);
        const QString compte = AjouterZerosCompte(QString::fromLatin1(c.compte));
        const TLigneEcartConv conv = moteur->GetLigneEcartConv();
        EXPECT_EQ(conv.CPT_CODE, compte);
        EXPECT_EQ(conv.LE_LIB, QStringLiteral("Ecart de conversion"));
        EXPECT_EQ(conv.LE_ORDRE, 3);
        EXPECT_EQ(conv.LE_JOUR, 12);
        EXPECT_EQ(montantTexte(conv.LE_DEB_PIV), QLatin1String(c.debit));
        EXPECT_EQ(montantTexte(conv.LE_CRE_PIV), QLatin1String(c.credit));
        EXPECT_EQ(moteur->GetNbLignes(), 3);
        EXPECT_EQ(valeurDossier(
                      QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE LE_CODE = %1 AND LE_CONV = "
                                     "TRUE AND LE_TAUX = 1 AND CPT_CODE = \"%2\"")
                          .arg(conv.LE_CODE)
                          .arg(compte)),
                  QStringLiteral("1"));
        EXPECT_EQ(
            valeurDossier(QStringLiteral("SELECT CPT_LIB FROM COMPTE WHERE CPT_CODE = \"%1\"").arg(compte)),
            QStringLiteral("Ecart de conversion"));
        EXPECT_EQ(balance.appels.last(),
                  QStringLiteral("%1 %2 %3").arg(compte, QLatin1String(c.debit), QLatin1String(c.credit)));
    }
}

// Kept as it is: the one-line entry is refused after its order and its conversion step.
TEST_F(Validation, UneSeuleLigneRefuseeApresLeClassement) {
    moteur->SetControles(false);
    ASSERT_EQ(moteur->_InitEcriture(2025, 3, u'E', QStringLiteral("OD")), eeOk);
    TLigneEcriture l;
    l.LE_JOUR = 4;
    l.LE_ORDRE = 5;
    l.LE_DEB_ORG = euros("10");
    l.CPT_CODE = QStringLiteral("60700000");
    ASSERT_EQ(moteur->AjouterEnregLigne(l), eeOk);
    EXPECT_EQ(messageEGestion([&] { moteur->Valider(true); }),
              QStringLiteral("L'écriture doit être composée d'au moins deux lignes !"));
    EXPECT_EQ(ordresBase(codesCache()), QList<int>({0}));
    EXPECT_EQ(moteur->DerNumEcrValidee(), -1);
}

// ---- Balance thread behind the engine

TEST_F(Validation, ThreadDeBalance) {
    ASSERT_EQ(moteur->_InitEcriture(2025, 3, u'E', QStringLiteral("OD")), eeOk);
    ASSERT_EQ(ligne(3, "60700000", "10", "0"), eeOk);
    EXPECT_EQ(moteur->ThreadBalanceCpt(), nullptr); // off: never created

    moteur->SetBalanceThreadSecondaire(true);
    executerDossier(QStringLiteral("UPDATE COMPTE SET CPT_ACT = \"N\" WHERE CPT_CODE = \"70700000\""));
    rafraichir({&TDataModuleBDDCompta::TableCOMPTE});
    ASSERT_EQ(ligne(3, "70700000", "0", "10"), eeOk);
    ASSERT_NE(moteur->ThreadBalanceCpt(), nullptr);
    moteur->AttendreThreadBalance();
    EXPECT_EQ(balance.lus(), QStringList({QStringLiteral("60700000 10.00 0.00"),
                                          QStringLiteral("70700000 0.00 10.00 (thread)")}));
    // The engine activated the account before the hand-over.
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT CPT_ACT FROM COMPTE WHERE CPT_CODE = \"70700000\"")),
              QStringLiteral("O"));

    // A failing update is reported at the next balance call; that call's request is served.
    moteur->MettreAJourBalanceCompte(QStringLiteral("21540000"), euros("1"), Monnaie(),
                                     jourCompta(2025, 3, 3), true, false);
    EXPECT_EQ(messageEGestion([&] {
                  moteur->MettreAJourBalanceCompte(QStringLiteral("60700000"), euros("2"), Monnaie(),
                                                   jourCompta(2025, 3, 3), true, false);
              }),
              QStringLiteral("Balance du compte 21540000 verrouillée !"));
    moteur->AttendreThreadBalance();
    EXPECT_EQ(balance.lus().last(), QStringLiteral("60700000 2.00 0.00 (thread)"));
    // An unknown account is refused before the hand-over.
    EXPECT_EQ(messageEGestion([&] {
                  moteur->MettreAJourBalanceCompte(QStringLiteral("99999999"), euros("2"), Monnaie(),
                                                   jourCompta(2025, 3, 3), true, false);
              }),
              QStringLiteral("Compte \"99999999\" non trouvé !"));
    // A failure pending when the entry is saved is raised by the save.
    moteur->MettreAJourBalanceCompte(QStringLiteral("21540000"), euros("1"), Monnaie(),
                                     jourCompta(2025, 3, 3), true, false);
    EXPECT_EQ(messageEGestion([&] { moteur->Valider(true); }),
              QStringLiteral("Balance du compte 21540000 verrouillée !"));
}

// Writing a line reads the accounts (creation, checks) only once the balance thread has ended the
// previous line's update: the engine and the thread never use the account table at once.
TEST_F(Validation, LesLecturesDUneLigneAttendentLeThread) {
    ASSERT_EQ(moteur->_InitEcriture(2025, 3, u'E', QStringLiteral("OD")), eeOk);
    moteur->SetBalanceThreadSecondaire(true);
    moteur->SetMethodeErreurEcriture(
        [this](TErreurEcriture&) { balance.noter(QStringLiteral("contrôle refusé")); });
    balance.pauseMs = 200;
    ASSERT_EQ(ligne(3, "60700000", "10", "0"), eeOk);
    EXPECT_EQ(ligne(3, "62999999", "0", "10"), eeCptCodeNonTrouve); // an account of no table
    moteur->AttendreThreadBalance();
    EXPECT_EQ(balance.lus(), QStringList({QStringLiteral("60700000 10.00 0.00 (thread)"),
                                          QStringLiteral("contrôle refusé")}));
}

// 1,000 lines' balance changes handed over on one account through the accounting data module:
// the balance holds the exact sum.
TEST_F(Validation, MilleMisesAJourSurUnCompte) {
    moteur->SetBalance(nullptr);
    moteur->SetBalanceThreadSecondaire(true);
    for (int i = 0; i < 1000; ++i)
        moteur->MettreAJourBalanceCompte(QStringLiteral("60700000"), euros("0.01"), Monnaie(),
                                         jourCompta(2025, 3, 3), true, false);
    moteur->AttendreThreadBalance();
    EXPECT_EQ(rang(QStringLiteral(
                       "SELECT BAL_DEB_N * 100, BAL_CRE_N * 100 FROM BALANCE WHERE CPT_CODE = \"60700000\""))
                  .replace(QStringLiteral(".0000"), QString()),
              QStringLiteral("1000|0"));
}

// ---- Web copy

// The web account hook of the tests: the account goes to the web base's COMPTE.
int comptesWebCrees = 0;
void compteWebDouble(TZuvDataSet&, const QString& CptCode) {
    ++comptesWebCrees;
    ExecuterSQLDAL(
        DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA,
        QStringLiteral(
            "INSERT INTO COMPTE (CPT_CODE, CPT_LIB, CPT_COL, CPT_ACT) VALUES (%1, \"Web\", 0, \"N\")")
            .arg(LitteralTexteJet(CptCode)),
        true);
}

class ValidationWeb : public FixtureValidationBase<FixtureBaseWeb> {
protected:
    void creerTablesWeb() override {
        // As the accounting module connects the web copy: literals are escaped by their authors.
        AccesMoteur::SetGestionCaractereEchappement(*moteurWeb, false);
        FixtureValidationBase<FixtureBaseWeb>::creerTablesWeb();
    }
    void SetUp() override {
        FixtureValidationBase<FixtureBaseWeb>::SetUp();
        if (HasFatalFailure())
            return;
        CrochetsSaisieEcriture().AjouterCompteWeb = &compteWebDouble;
        comptesWebCrees = 0;
        executerWeb(QStringLiteral(
            "INSERT INTO JOURNAL (JNL_CODE, JNL_LIB, JNL_NATURE) VALUES (\"OD\", \"Divers\", 0)"));
        publication(0);
    }
    static void publication(int mode) {
        executerDossier(
            QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_MODE_PUBLICATION_TESSALD = %1").arg(mode));
        rafraichir({&TDataModuleBDDCompta::TablePARAMETRE});
    }
    // "LE_ORDRE|LE_PIECE|LE_LIB|LE_DEB_PIV|LE_CRE_PIV" of the web line of a local line.
    static QString ligneWeb(int leCode) {
        return valeurWeb(
            QStringLiteral(
                "SELECT LE_ORDRE, LE_PIECE, LE_LIB, CAST(ROUND(LE_DEB_PIV * 100) AS SIGNED), "
                "CAST(ROUND(LE_CRE_PIV * 100) AS SIGNED) FROM LIGNE_ECRITURE WHERE LE_CODE_MDB = %1")
                .arg(leCode));
    }
    static int nbWeb(const QString& table) {
        return valeurWeb(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }

    test::GardeCrochets<TCrochetsSaisieEcriture> crochets_{CrochetsSaisieEcriture()};
};

TEST_F(ValidationWeb, SansPublicationAucuneInstructionWeb) {
    publication(1);
    ASSERT_EQ(moteur->_InitEcriture(2025, 3, u'E', QStringLiteral("OD")), eeOk);
    ASSERT_EQ(ligne(5, "60700000", "100", "0"), eeOk);
    ASSERT_EQ(ligne(3, "70700000", "0", "100"), eeOk);
    ASSERT_EQ(moteur->ModifierLibelleLigne(0, QStringLiteral("Autre")), eeOk);
    ASSERT_EQ(moteur->Valider(true), eeOk);
    moteur->SupprimerEnregLigne(1);
    AttendreTachesMiroir();
    EXPECT_EQ(nbWeb(QStringLiteral("ECRITURE")), 0);
    EXPECT_EQ(nbWeb(QStringLiteral("LIGNE_ECRITURE")), 0);
    EXPECT_EQ(nbWeb(QStringLiteral("COMPTE")), 0);
    EXPECT_FALSE(moteur->EcrQuorelExiste());
    EXPECT_TRUE(moteur->IgnorerSynchroMySQL());
}

// Texts with quotes, backslashes and accents reach the web base as they are, through the
// header, new, changed, inserted and removed lines and the order sent after the save.
TEST_F(ValidationWeb, LesEcrituresSuiventSurLaBaseWeb) {
    const QString ref = QStringLiteral("Réf \"A\" l'an \\ 2"), lib = QStringLiteral("L'été \"chaud\" \\n é");
    ASSERT_EQ(moteur->InitEcriture(2025, 3, u'E', QStringLiteral("OD"), false, ref, QString(), tesDefaut),
              eeOk);
    const int ecr = moteur->GetEcriture().ECR_CODE;
    EXPECT_TRUE(moteur->EcrQuorelExiste());
    EXPECT_EQ(
        valeurWeb(QStringLiteral("SELECT ECR_CODE, ECR_REF FROM ECRITURE WHERE ECR_CODE_MDB = %1").arg(ecr)),
        QStringLiteral("%1|%2").arg(moteur->GetEcriture().ECR_CODE_MYSQL).arg(ref));
    ASSERT_EQ(ligne(5, "60700000", "100", "0", lib, QStringLiteral("P'1\\")), eeOk);
    ASSERT_EQ(ligne(3, "70700000", "0", "100"), eeOk);
    const int l0 = moteur->LLignes(0).LE_CODE, l1 = moteur->LLignes(1).LE_CODE;
    EXPECT_EQ(ligneWeb(l0), QStringLiteral("0|P'1\\|%1|10000|0").arg(lib));
    // Both accounts were missing from the web base: they went there with their lines.
    EXPECT_EQ(nbWeb(QStringLiteral("COMPTE WHERE CPT_CODE IN ('60700000', '70700000')")), 2);

    ASSERT_EQ(moteur->ModifierLibelleLigne(1, lib + QStringLiteral("²")), eeOk);
    // (The label is appended, not given to arg(): "%1²" would read as the placeholder %12.)
    EXPECT_EQ(ligneWeb(l1), QStringLiteral("1||") + lib + QStringLiteral("²|0|10000"));

    TLigneEcriture insere;
    insere.LE_JOUR = 4;
    insere.LE_ORDRE = 1;
    insere.LE_LIB = QStringLiteral("Insérée");
    insere.LE_DEB_ORG = euros("5");
    insere.CPT_CODE = QStringLiteral("60700000");
    ASSERT_EQ(moteur->InsererEnregLigne(1, insere), eeOk);
    const int l2 = moteur->LLignes(1).LE_CODE;
    EXPECT_EQ(ligneWeb(l2), QStringLiteral("1||Insérée|500|0"));
    EXPECT_EQ(ligneWeb(l1).section(u'|', 0, 0), QStringLiteral("2"));
    ASSERT_EQ(moteur->ModifierLigne(0, 5, QStringLiteral("P'1\\"), lib, euros("95"), Monnaie(),
                                    QStringLiteral("60700000"), QString(), Monnaie(), QString(), QString(),
                                    Monnaie(), QString()),
              eeOk);

    // Days 5, 4, 3 with orders 0, 1, 2: the save reverses them, in the base and on the web.
    ASSERT_EQ(moteur->Valider(true), eeOk);
    AttendreTachesMiroir();
    EXPECT_EQ(ligneWeb(l0).section(u'|', 0, 0), QStringLiteral("2"));
    EXPECT_EQ(ligneWeb(l2).section(u'|', 0, 0), QStringLiteral("1"));
    EXPECT_EQ(ligneWeb(l1).section(u'|', 0, 0), QStringLiteral("0"));

    moteur->SupprimerEnregLigne(1);
    EXPECT_EQ(ligneWeb(l2), QString());
    EXPECT_EQ(nbWeb(QStringLiteral("LIGNE_ECRITURE")), 2);
}

// An account the web copy lacks goes there with the line, in the same transaction, without the
// account hook; a web copy that refuses it takes neither, the line and its balance stand locally
// and the entry is kept behind there.
TEST_F(ValidationWeb, CompteWebAbsentVaAvecLaLigne) {
    CrochetsSaisieEcriture().AjouterCompteWeb = nullptr;
    ASSERT_EQ(moteur->_InitEcriture(2025, 3, u'E', QStringLiteral("OD")), eeOk);
    TInterceptionMessages messages;
    EXPECT_EQ(ligne(5, "60700000", "100", "0"), eeOk);
    EXPECT_EQ(messages.Textes(), QStringList());
    EXPECT_EQ(nbWeb(QStringLiteral("COMPTE WHERE CPT_CODE = '60700000'")), 1);
    EXPECT_EQ(nbWeb(QStringLiteral("LIGNE_ECRITURE")), 1);
    executerWeb(QStringLiteral(
        "CREATE TRIGGER panne BEFORE INSERT ON COMPTE FOR EACH ROW SIGNAL SQLSTATE '45000' SET "
        "MESSAGE_TEXT = 'panne web'"));
    EXPECT_EQ(ligne(6, "70700000", "0", "100"), eeOk);
    executerWeb(QStringLiteral("DROP TRIGGER panne"));
    ASSERT_EQ(messages.Textes().size(), 1);
    EXPECT_TRUE(messages.Textes()[0].contains(
        QStringLiteral("Dossier %1 : Ajout d'une ligne à l'écriture").arg(dossierCompta())))
        << messages.Textes()[0].toStdString();
    EXPECT_EQ(balance.lus().size(), 2);
    EXPECT_EQ(nbWeb(QStringLiteral("LIGNE_ECRITURE")), 1);
    EXPECT_EQ(nbWeb(QStringLiteral("COMPTE WHERE CPT_CODE = '70700000'")), 0);
    EXPECT_TRUE(BaseWebEnRetard());
}

// The web side asked for the deletion of an entry that is not there: the entry is known as
// deleted and the engine leaves the web base alone.
TEST_F(ValidationWeb, EcritureSupprimeeCoteWeb) {
    publication(1);
    ASSERT_EQ(moteur->_InitEcriture(2025, 3, u'E', QStringLiteral("OD")), eeOk);
    const int ecr = moteur->GetEcriture().ECR_CODE;
    publication(0);
    executerWeb(
        QStringLiteral("INSERT INTO SYNCHRO_ENREG (SE_FONC_CODE, SE_COMMENTAIRE) VALUES (\"CCOR\", \"%1\")")
            .arg(ecr));
    EXPECT_FALSE(moteur->EcrQuorelExiste());
    EXPECT_TRUE(moteur->EcrQuorelSupprime());
    ASSERT_EQ(moteur->ModifierEcriture(2025, 3, QStringLiteral("OD"), false, QStringLiteral("R")), eeOk);
    ASSERT_EQ(ligne(5, "60700000", "100", "0"), eeOk);
    ASSERT_EQ(ligne(6, "70700000", "0", "100"), eeOk);
    moteur->SupprimerEnregLigne(0);
    EXPECT_EQ(nbWeb(QStringLiteral("ECRITURE")), 0);
    EXPECT_EQ(nbWeb(QStringLiteral("LIGNE_ECRITURE")), 0);
}

TEST_F(ValidationWeb, CopierDansQuorelRefus) {
    const QString prefixe = QStringLiteral("Copie d'écriture impossible. ");
    // No entry loaded.
    EXPECT_EQ(messageEGestion([&] { moteur->CopierDansQuorel(); }),
              prefixe + QStringLiteral("Ecriture non chargée !"));
    // Already on the web base.
    ASSERT_EQ(moteur->_InitEcriture(2025, 3, u'E', QStringLiteral("OD")), eeOk);
    EXPECT_EQ(messageEGestion([&] { moteur->CopierDansQuorel(); }),
              prefixe + QStringLiteral("Ecriture déjà présente dans Quorel !"));
    // Not replicated.
    publication(1);
    ASSERT_EQ(moteur->_InitEcriture(2025, 3, u'E', QStringLiteral("BQ")), eeOk);
    EXPECT_EQ(messageEGestion([&] { moteur->CopierDansQuorel(); }),
              prefixe + QStringLiteral(
                            "Pas de connexion au dossier i-Ordane Vantor ou Dossier publié avec une date "
                            "arrêtée (mode photo) !"));
    // The journal is not on the web base.
    publication(0);
    EXPECT_EQ(messageEGestion([&] { moteur->CopierDansQuorel(); }),
              prefixe + QStringLiteral("Journal Quorel introuvable !"));
    EXPECT_EQ(nbWeb(QStringLiteral("ECRITURE")), 1);
}

// The copy drops the lettering of a lettered line and says so in a task, written on both sides
// under the same code.
TEST_F(ValidationWeb, CopierDansQuorelAvecLettrage) {
    publication(1);
    ASSERT_EQ(moteur->_InitEcriture(2025, 3, u'E', QStringLiteral("OD")), eeOk);
    ASSERT_EQ(moteur->AjouterLigne(5, QStringLiteral("P\"1"), QString(), QStringLiteral("Réglé"),
                                   QStringLiteral("AB"), false, 0, 0, euros("100"), Monnaie(),
                                   QStringLiteral("C000001"), 0, 0, 0, 0, u'R', QString(), Monnaie(),
                                   QString(), QString(), QString(), 1.0, 0, QString(), false, QString(),
                                   QString(), Monnaie(), QString(), 0, QString()),
              eeOk);
    ASSERT_EQ(ligne(5, "70700000", "0", "100"), eeOk);
    publication(0);
    moteur->CopierDansQuorel();
    const int web = moteur->GetEcriture().ECR_CODE_MYSQL;
    ASSERT_GT(web, 0);
    EXPECT_TRUE(moteur->EcrQuorelExiste());
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE ECR_CODE = %1").arg(web)),
              QStringLiteral("2"));
    EXPECT_EQ(
        valeurWeb(QStringLiteral("SELECT LE_LET, LE_PIECE, CAST(ROUND(LE_DEB_PIV * 100) AS SIGNED) FROM "
                                 "LIGNE_ECRITURE WHERE LE_CODE_MDB = %1")
                      .arg(moteur->LLignes(0).LE_CODE)),
        QStringLiteral("|P\"1|10000"));
    const QString tache = valeurDossier(QStringLiteral("SELECT MAX(TA_CODE) FROM TACHE"));
    const QString note =
        QStringLiteral("La suppression de cette écriture Quorel a été refusée par le cabinet. Veuillez "
                       "vérifier le lettrage.");
    EXPECT_EQ(
        rang(QStringLiteral("SELECT TA_SUJET, TA_NOTE, TA_CATEGORIE, ECR_CODE FROM TACHE WHERE TA_CODE = %1")
                 .arg(tache)),
        QStringLiteral("Annulation de suppression.|%1|Client|%2").arg(note).arg(web));
    EXPECT_EQ(valeurWeb(QStringLiteral(
                            "SELECT TA_SUJET, TA_NOTE, TA_CATEGORIE, ECR_CODE FROM TACHE WHERE TA_CODE = %1")
                            .arg(tache)),
              QStringLiteral("Annulation de suppression.|%1|Client|%2").arg(note).arg(web));
}

} // namespace
