// Lettering: the code sequence, total and partial groups with their completion and dissolution,
// the next-exercise mark, unlettering whole groups, the counterpart date, and the web copy.
#include "tests/accounting/support/DossierMariaDB.h"
#include "tests/accounting/support/FixtureCompta.h"

#include "accounting/copieweb/U_MarquesWeb.h"
#include "accounting/entries/U_GenEcr.h"
#include "accounting/entries/U_Lettrage.h"
#include "data/U_ZuvDAL.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Exception.h"
#include "platform/dataset/TMemDataSet.h"

#include <QtCore/QThread>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <mysql.h>
#include <optional>
#include <thread>
#include <utility>

namespace {

using test::jourCompta;
using test::messageEGestion;

// The dossier letters partially; C000001 and F000123 are lettrable, 21540000 is not.
template <class Base> class FixtureLettrageBase : public Base {
protected:
    void completerDossier(TJetStore& base) override {
        Base::completerDossier(base);
        base.executer(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_LET_PARTIEL = TRUE"));
        base.executer(
            QStringLiteral("UPDATE COMPTE SET CPT_LETTRABLE = \"O\", CPT_DER_LET = \"\", CPT_NIV_REL = 3"));
        base.executer(
            QStringLiteral("UPDATE COMPTE SET CPT_LETTRABLE = \"N\" WHERE CPT_CODE = \"21540000\""));
    }

    static int inserer(const QString& sql) {
        return int(ExecuterSQLInsert(QStringLiteral("DB_D_COMPTA"), sql, true));
    }
    // A line of an entry of that date; its LE_CODE.
    static int ligne(const QDate& date, const char* debit, const char* credit = "0",
                     const QString& compte = QStringLiteral("C000001")) {
        const int ecr = inserer(
            QStringLiteral("INSERT INTO ECRITURE (ECR_ANNEE, ECR_MOIS, ECR_MON, JNL_CODE) VALUES (%1, %2, "
                           "\"E\", \"OD\")")
                .arg(date.year())
                .arg(date.month()));
        return inserer(
            QStringLiteral(
                "INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, CPT_CODE, LE_DEB_PIV, "
                "LE_CRE_PIV, LE_LET, LE_LET_PARTIEL, LE_LETP1, LE_DATE_LET) VALUES (%1, 0, %2, %3, %4, "
                "%5, \"\", FALSE, FALSE, 0)")
                .arg(ecr)
                .arg(date.day())
                .arg(LitteralTexteJet(compte), QLatin1String(debit), QLatin1String(credit)));
    }
    // "code|P|N1|dd/mm/yyyy": code, partial mark, next-exercise mark, lettering date (empty for 0).
    static QString etat(int leCode) {
        auto q = CreerObjetRequete(
            QStringLiteral("DB_D_COMPTA"),
            QStringLiteral("SELECT LE_LET, LE_LET_PARTIEL, LE_LETP1, LE_DATE_LET FROM LIGNE_ECRITURE "
                           "WHERE LE_CODE = %1")
                .arg(leCode));
        const double date = q->Fields(3)->AsDateTime();
        return QStringList{q->Fields(0)->AsString(),
                           q->Fields(1)->AsBoolean() ? QStringLiteral("P") : QString(),
                           q->Fields(2)->AsBoolean() ? QStringLiteral("N1") : QString(),
                           date == 0 ? QString() : JourEnDate(date).toString(QStringLiteral("dd/MM/yyyy"))}
            .join(u'|');
    }
    static QStringList etats(std::initializer_list<int> lignes) {
        QStringList r;
        for (int l : lignes)
            r << etat(l);
        return r;
    }
    static QString compte(const QString& colonnes, const QString& cpt = QStringLiteral("C000001")) {
        return FixtureDossierCompta::valeurDossier(
            QStringLiteral("SELECT %1 FROM COMPTE WHERE CPT_CODE = %2").arg(colonnes, LitteralTexteJet(cpt)));
    }
    static void parametre(const QString& affectation) {
        FixtureDossierCompta::executerDossier(QStringLiteral("UPDATE PARAMETRE_COMPTA SET ") + affectation);
        FixtureDossierCompta::rafraichir({&TDataModuleBDDCompta::TablePARAMETRE});
    }
    // Lines A (5/3/2025) and B (10/4/2025) lettered with a counterpart of 1.50 whose difference
    // account is missing (its first line written, the second refused): the message raised.
    static QString lettrerContrepartieRefusee(TLettrage& Moteur, int A, int B) {
        parametre(QStringLiteral("PAR_CPT_ECART_DEB = \"99999999\", PAR_CPT_ECART_CRE = \"99999999\""));
        TInterceptionMessages messages;
        TDictionnaireLeCodeDate lignes{{A, jourCompta(2025, 3, 5)}, {B, jourCompta(2025, 4, 10)}};
        return messageEGestion([&] { Moteur.LettrerLignes(lignes, test::euros("1.50")); });
    }
};

// The same cases on the dossier base as a Jet store and as a schema of the private MariaDB server
// (the dossier opened on its files, then its base moved to the server with the same rows).
class Lettrage : public FixtureLettrageBase<FixtureDossierCompta>,
                 public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        if (GetParam())
            EXIGER_SERVEUR_MARIADB();
        FixtureLettrageBase<FixtureDossierCompta>::SetUp();
        if (HasFatalFailure() || !GetParam())
            return;
        mariaDB_.emplace(QStringLiteral("d_compta_let"));
        mariaDB_->deplacer(
            cabinet.repBase,
            {QStringLiteral(
                 "INSERT INTO %1.PARAMETRE_COMPTA (PAR_CODE, PAR_LET_PARTIEL, PAR_CONTR_DATE, "
                 "PAR_CONTR_JNL, PAR_MODE_PUBLICATION_TESSALD, PAR_ECH) VALUES (1, 1, 'N', 'OD', 0, "
                 "'N')"),
             QStringLiteral("INSERT INTO %1.COMPTE (CPT_CODE, CPT_LIB, CPT_COL, CPT_LETTRABLE, CPT_DER_LET, "
                            "CPT_NIV_REL) VALUES ('C000001', 'Client', 0, 'O', '', 3), ('F000123', "
                            "'Fournisseur', 0, 'O', '', 3), ('21540000', 'Matériel', 0, 'N', '', 3)"),
             QStringLiteral(
                 "INSERT INTO %1.JOURNAL (JNL_CODE, JNL_LIB, JNL_NATURE, ARBOGED_ID) VALUES ('OD', "
                 "'Opérations diverses', 4, 0)")});
    }
    void TearDown() override {
        FixtureLettrageBase<FixtureDossierCompta>::TearDown();
        mariaDB_.reset();
    }
    // Another workstation's transaction on the server base: the account's row read locked, then
    // Ordres, committed 1.5 s later while Pendant runs here; what Pendant raised.
    QString pendantAutreTransaction(const QStringList& Ordres, const std::function<void()>& Pendant) {
        const test::ServeurMariaDB s = test::serveurMariaDB();
        MYSQL* autre = mysql_init(nullptr);
        if (!mysql_real_connect(autre, s.hote.toUtf8().constData(), s.utilisateur.toUtf8().constData(),
                                s.motDePasse.toUtf8().constData(), mariaDB_->schema().toUtf8().constData(),
                                unsigned(s.port), nullptr, 0)) {
            ADD_FAILURE() << mysql_error(autre);
            mysql_close(autre);
            return QString();
        }
        for (const QString& sql :
             QStringList{
                 QStringLiteral("START TRANSACTION"),
                 QStringLiteral("SELECT CPT_DER_LET FROM COMPTE WHERE CPT_CODE = 'C000001' FOR UPDATE")} +
                 Ordres) {
            EXPECT_EQ(mysql_query(autre, sql.toUtf8().constData()), 0) << mysql_error(autre);
            mysql_free_result(mysql_store_result(autre));
        }
        std::thread validation([autre] {
            QThread::msleep(1500);
            mysql_query(autre, "COMMIT");
        });
        QString message;
        try {
            Pendant();
        } catch (const std::exception& e) {
            message = QString::fromUtf8(e.what());
        }
        validation.join();
        mysql_close(autre);
        return message;
    }

private:
    std::optional<test::DossierMariaDB> mariaDB_;
};
INSTANTIATE_TEST_SUITE_P(Bases, Lettrage, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "MariaDB" : "Jet"; });

// Lettering that queues requests as its callers do.
class TLettrageFile : public TLettrage {
public:
    using TLettrage::TLettrage;
    void mettreEnFile(const QString& compte, const TDictionnaireLeCodeDate& lignes, bool partiel,
                      const QString& code, Monnaie contrepartie = Monnaie()) {
        ListeLettrage.emplace_back(compte,
                                   std::make_unique<TListeALettrer>(lignes, contrepartie, partiel, code));
    }
    int enFile() const { return int(ListeLettrage.size()); }
};

const QDate kMars(2025, 3, 5), kAvril(2025, 4, 10), kFevrier(2025, 2, 1), kN1(2026, 2, 15);

// ---- Codes

TEST(CodeLettrage, Sequence) {
    const std::pair<const char*, const char*> cas[] = {
        {"", "A"},     {"A", "B"},      {"Y", "Z"},    {"Z", "AA"},    {"AZ", "BA"},     {"az", "BA"},
        {"ZZ", "AAA"}, {"ZZZ", "AAAA"}, {"ZZZZ", "A"}, {"ZAZ", "ZBA"}, {"AZZZ", "BAAA"}, {"ABCD", "ABCE"}};
    for (const auto& [code, suivant] : cas)
        EXPECT_EQ(CodeLettrageSuivant(QString::fromLatin1(code)), QString::fromLatin1(suivant)) << code;
    EXPECT_EQ(messageEGestion([] { CodeLettrageSuivant(QStringLiteral("ABCDE")); }),
              QStringLiteral("Le numéro de lettrage doit avoir entre 0 et 4 caractères !"));
}

// A new code is the account's next one, stored with the reminder level reset; a code still on a
// line of the account is skipped (here after the sequence wrapped), one on another account is not.
TEST_P(Lettrage, CodeSuivantDuCompte) {
    TLettrage l(QStringLiteral("C000001"), Monnaie(), -1, 0);
    EXPECT_EQ(l.DernierLettrage(), QString());
    EXPECT_EQ(l.IncDernierLettrage(), QStringLiteral("A"));
    EXPECT_EQ(compte(QStringLiteral("CPT_DER_LET")), QStringLiteral("A"));
    EXPECT_EQ(compte(QStringLiteral("CPT_NIV_REL")), QStringLiteral("0"));
    executerDossier(QStringLiteral("UPDATE COMPTE SET CPT_DER_LET = \"ZZZZ\""));
    rafraichir({&TDataModuleBDDCompta::TableCOMPTE});
    executerDossier(
        QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LET = \"A\" WHERE LE_CODE = %1").arg(ligne(kMars, "1")));
    executerDossier(
        QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LET = \"b\" WHERE LE_CODE = %1").arg(ligne(kMars, "1")));
    executerDossier(QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LET = \"C\" WHERE LE_CODE = %1")
                        .arg(ligne(kMars, "1", "0", QStringLiteral("F000123"))));
    EXPECT_EQ(l.IncDernierLettrage(), QStringLiteral("C"));
    EXPECT_EQ(l.DernierLettrage(), QStringLiteral("C"));

    TLettrage inconnu(QStringLiteral("X\"9"), Monnaie(), -1, 0);
    EXPECT_EQ(messageEGestion([&] { inconnu.IncDernierLettrage(); }),
              QStringLiteral("Compte \"X\"9\" non trouvé !"));
}

// The account must exist and be lettrable; no account, nothing checked.
TEST_P(Lettrage, CompteLettrable) {
    const std::pair<const char*, bool> cas[] = {
        {"C000001", true}, {"", true}, {"21540000", false}, {"99\"", false}};
    for (const auto& [cpt, accepte] : cas) {
        TLettrage l(QString::fromLatin1(cpt), Monnaie(), -1, 0);
        EXPECT_EQ(messageEGestion([&] { l.Lettrage(); }),
                  accepte ? QString()
                          : QStringLiteral("Compte %1 non trouvé ou non lettrable").arg(QLatin1String(cpt)))
            << cpt;
    }
}

// ---- Total lettering

// 120 lines in one call (three statements) all carry the new code, dated on the latest lettering
// date given; the next call takes the next code.
TEST_P(Lettrage, CentVingtLignesTotales) {
    TDictionnaireLeCodeDate lignes;
    for (int i = 0; i < 120; ++i)
        lignes[i % 2 ? ligne(kMars, "0", "1") : ligne(kMars, "1")] = jourCompta(2025, 5, 1) + (i * 7) % 120;
    TLettrage l(QStringLiteral("C000001"), Monnaie(), -1, 0);
    l.LettrerLignes(lignes, Monnaie());
    EXPECT_EQ(valeurDossier(QStringLiteral(
                  "SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE LE_LET = \"A\" AND LE_LET_PARTIEL = "
                  "FALSE AND LE_DATE_LET = DATESERIAL(2025, 8, 28)")),
              QStringLiteral("120"));
    TDictionnaireLeCodeDate autre{{ligne(kAvril, "2"), jourCompta(2025, 4, 30)},
                                  {ligne(kAvril, "0", "2"), jourCompta(2025, 4, 30)}};
    l.LettrerLignes(autre, Monnaie());
    EXPECT_EQ(etat(autre.begin()->first), QStringLiteral("B|||30/04/2025"));
    EXPECT_EQ(compte(QStringLiteral("CPT_DER_LET")), QStringLiteral("B"));
}

// A lettering never takes a line out of another group: a line holding another code (a partial
// lettering may add to the group it names, unless that group is total by then) or gone from the
// base is refused, nothing written.
TEST_P(Lettrage, UneLigneDUnAutreGroupeEstRefusee) {
    const struct {
        const char* nom;
        bool partiel;
        const char* code;    // the partial lettering's group ("" for a new one)
        const char* occupee; // the second line's code beforehand
        bool total;          // the second line's group total beforehand (else as the lettering)
        bool supprimee;      // the second line deleted beforehand
        bool refusee;
    } cas[] = {{"total, ligne lettrée", false, "", "A", true, false, true},
               {"partiel, ligne d'un autre groupe", true, "A", "B", false, false, true},
               {"partiel, ligne de son groupe", true, "A", "A", false, false, false},
               {"partiel, son groupe devenu total", true, "A", "A", true, false, true},
               {"total, ligne supprimée", false, "", "", true, true, true}};
    for (const auto& c : cas) {
        // Each case on its own groups: the former cases' lines unlettered.
        executerDossier(QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LET = \"\", LE_LET_PARTIEL = FALSE"));
        executerDossier(QStringLiteral("UPDATE COMPTE SET CPT_DER_LET = \"B\" WHERE CPT_CODE = \"C000001\""));
        const int a = ligne(kMars, "100"), b = ligne(kAvril, "0", "60"), autre = ligne(kAvril, "0", "40");
        executerDossier(
            QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LET = \"%1\", LE_LET_PARTIEL = %2 WHERE "
                           "LE_CODE IN (%3, %4)")
                .arg(QLatin1String(c.occupee), c.total ? QStringLiteral("FALSE") : QStringLiteral("TRUE"))
                .arg(b)
                .arg(autre));
        if (c.supprimee)
            executerDossier(QStringLiteral("DELETE FROM LIGNE_ECRITURE WHERE LE_CODE = %1").arg(b));
        TLettrage l(QStringLiteral("C000001"), Monnaie(), -1, 0);
        TDictionnaireLeCodeDate lignes{{a, 0}, {b, 0}};
        const QString message = messageEGestion([&] {
            if (c.partiel)
                l.LettrerLignesPartiel(lignes, QString::fromLatin1(c.code));
            else
                l.LettrerLignes(lignes, Monnaie());
        });
        const QString attendu = !c.refusee ? QString()
                                : c.supprimee
                                    ? QStringLiteral("Ligne écriture %1 non trouvée !").arg(b)
                                    : QStringLiteral("La ligne %1 est déjà lettrée avec le code %2 !")
                                          .arg(b)
                                          .arg(QLatin1String(c.occupee));
        EXPECT_EQ(message, attendu) << c.nom;
        EXPECT_EQ(etat(a).section(u'|', 0, 0), c.refusee ? QString() : QString::fromLatin1(c.code)) << c.nom;
        EXPECT_EQ(etat(autre).section(u'|', 0, 0), QString::fromLatin1(c.occupee)) << c.nom;
        EXPECT_EQ(compte(QStringLiteral("CPT_DER_LET")), QStringLiteral("B")) << c.nom;
    }
}

// The other workstation unletters a line of the partial group this one's screen shows, and a
// group left on one line is dissolved. This one then adds a line to the group by its code,
// directly or through the entry engine holding that line's entry: refused, nothing written (the
// line stood alone under the code before). A group still standing on two lines takes it.
TEST_P(Lettrage, UnGroupePartielDissousAilleursNePrendPlusDeLigne) {
    const struct {
        const char* nom;
        bool moteur;      // through the entry engine, else the lettering engine
        bool troisLignes; // the group held three lines: still standing after the other's change
    } cas[] = {{"lettrage", false, false},
               {"moteur", true, false},
               {"groupe debout", false, true},
               {"groupe debout, moteur", true, true}};
    for (const auto& c : cas) {
        executerDossier(QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LET = \"\", LE_LET_PARTIEL = FALSE"));
        executerDossier(QStringLiteral("UPDATE COMPTE SET CPT_DER_LET = \"\""));
        const int a = ligne(kMars, "100"), b = ligne(kAvril, "0", "30"), d = ligne(kAvril, "0", "10"),
                  e = ligne(kAvril, "0", "20");
        TLettrage(QStringLiteral("C000001"), Monnaie(), -1, 0)
            .LettrerLignesPartiel(c.troisLignes ? TDictionnaireLeCodeDate{{a, 0}, {b, 0}, {d, 0}}
                                                : TDictionnaireLeCodeDate{{a, 0}, {b, 0}},
                                  QString());
        TGenererEcriture moteur;
        moteur.SetAnalytique(false);
        moteur.ChargerEcriturePartiel(
            valeurDossier(QStringLiteral("SELECT ECR_CODE FROM LIGNE_ECRITURE WHERE LE_CODE = %1").arg(e))
                .toInt());
        // The other workstation's unlettering.
        TLettrage(QStringLiteral("C000001"), Monnaie(), -1, 0).DelettrerLignePartiel(b);
        const QString message = messageEGestion([&] {
            if (c.moteur)
                moteur.AjouterLettrage(QStringLiteral("C000001"), {{e, 0}}, QStringLiteral("A"), true);
            else
                TLettrage(QStringLiteral("C000001"), Monnaie(), -1, 0)
                    .LettrerLignesPartiel({{e, 0}}, QStringLiteral("A"));
        });
        EXPECT_EQ(message, c.troisLignes ? QString()
                                         : QStringLiteral("Le lettrage partiel A du compte C000001 n'existe "
                                                          "plus : il a pu être modifié sur un autre poste, "
                                                          "rechargez-le !"))
            << c.nom;
        EXPECT_EQ(etats({a, d, e}),
                  QStringList(3, c.troisLignes ? QStringLiteral("A|P||") : QStringLiteral("|||")))
            << c.nom;
        EXPECT_EQ(compte(QStringLiteral("CPT_DER_LET")), QStringLiteral("A")) << c.nom;
    }
}

// The lines of the request as a list of the dossier's lines shows them.
TLignesMontrees montrees(std::initializer_list<int> Lignes) {
    TLignesMontrees r;
    for (const int l : Lignes)
        r.insert(LigneMontree(
            *CreerObjetRequete(QStringLiteral("DB_D_COMPTA"),
                               QStringLiteral("SELECT * FROM LIGNE_ECRITURE WHERE LE_CODE = %1").arg(l))));
    return r;
}

// A lettering is judged by its lines as the base holds them: each on the account lettered (a
// partial lettering too), a total group balanced with the counterpart it books; refused, nothing
// is written, no code taken, no counterpart left. A total group that does not balance asks for a
// reload when a line as the base holds it differs from what the person was shown (its amounts,
// its amounts in euros alone, its rate, its account, changed elsewhere since), or when the caller
// did not say how a line was shown; it is refused without asking for a reload when every line is
// as shown: the request never balanced. (The second line is on F000123, or its credit does not
// match the first line's debit of 100.)
TEST_P(Lettrage, LignesJugeesSurLaBase) {
    const QString recharger =
        QStringLiteral(" : elles ont pu être modifiées sur un autre poste, rechargez-les !");
    const struct {
        const char* nom;
        bool partiel;
        const char* compteB; // the second line's account
        const char* creditB;
        const char* contrepartie;
        const char* refus;         // "" when it goes
        const char* ailleurs = ""; // the second line's columns changed once shown
        bool bMontree = true;      // the caller says how the second line was shown
    } cas[] = {
        {"total, ligne d'un autre compte", false, "F000123", "100", "0",
         "La ligne %2 est sur le compte F000123 : elle ne peut pas être lettrée sur le compte C000001 !"},
        {"partiel, ligne d'un autre compte", true, "F000123", "100", "0",
         "La ligne %2 est sur le compte F000123 : elle ne peut pas être lettrée sur le compte C000001 !"},
        // Never balanced: nothing to reload.
        {"total, non soldé", false, "C000001", "60", "0",
         "Les lignes à lettrer ne sont pas soldées (écart de 40,00) !"},
        {"total, la contrepartie ne solde pas", false, "C000001", "60", "30",
         "Les lignes à lettrer ne sont pas soldées (écart de 10,00) !"},
        // Changed since it was shown, or not known as shown.
        {"total, montants changés", false, "C000001", "100", "0",
         "Les lignes à lettrer ne sont pas soldées (écart de -1,00)%3", "LE_CRE_ORG = 101, LE_CRE_PIV = 101"},
        {"total, montant en euros changé", false, "C000001", "100", "0",
         "Les lignes à lettrer ne sont pas soldées (écart de -1,00)%3", "LE_CRE_PIV = 101"},
        {"total, taux changé", false, "C000001", "100", "0",
         "Les lignes à lettrer ne sont pas soldées (écart de 50,00)%3", "LE_TAUX = 0.5, LE_CRE_PIV = 50"},
        {"total, compte changé", false, "F000123", "60", "0",
         "Les lignes à lettrer ne sont pas soldées (écart de 40,00)%3", "CPT_CODE = \"C000001\""},
        {"total, ligne non montrée", false, "C000001", "60", "0",
         "Les lignes à lettrer ne sont pas soldées (écart de 40,00)%3", "", false},
        {"total, soldé par la contrepartie", false, "C000001", "60", "40", ""},
        {"total, soldé", false, "C000001", "100", "0", ""},
        {"partiel, non soldé", true, "C000001", "60", "0", ""}};
    parametre(QStringLiteral("PAR_CPT_ECART_DEB = \"F000123\", PAR_CPT_ECART_CRE = \"F000123\""));
    for (const auto& c : cas) {
        executerDossier(QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LET = \"\", LE_LET_PARTIEL = FALSE"));
        executerDossier(QStringLiteral("UPDATE COMPTE SET CPT_DER_LET = \"\""));
        const int a = ligne(kMars, "100"), b = ligne(kAvril, "0", c.creditB, QString::fromLatin1(c.compteB));
        executerDossier(
            QStringLiteral(
                "UPDATE LIGNE_ECRITURE SET LE_DEB_ORG = LE_DEB_PIV, LE_CRE_ORG = LE_CRE_PIV, LE_TAUX "
                "= 1 WHERE LE_CODE IN (%1, %2)")
                .arg(a)
                .arg(b));
        const TLignesMontrees vues = c.bMontree ? montrees({a, b}) : montrees({a});
        if (*c.ailleurs)
            executerDossier(QStringLiteral("UPDATE LIGNE_ECRITURE SET %1 WHERE LE_CODE = %2")
                                .arg(QString::fromUtf8(c.ailleurs))
                                .arg(b));
        const QString ecritures = valeurDossier(QStringLiteral("SELECT COUNT(*) FROM ECRITURE"));
        TLettrage l(QStringLiteral("C000001"), Monnaie(), -1, 0);
        TDictionnaireLeCodeDate lignes{{a, 0}, {b, 0}};
        const QString message = messageEGestion([&] {
            if (c.partiel)
                l.LettrerLignesPartiel(lignes, QString());
            else
                l.LettrerLignes(lignes, test::euros(c.contrepartie), vues);
        });
        const bool refuse = *c.refus != 0;
        EXPECT_EQ(message, QString::fromUtf8(c.refus)
                               .replace(QStringLiteral("%2"), QString::number(b))
                               .replace(QStringLiteral("%3"), recharger))
            << c.nom;
        // Code and partial mark of each line.
        const QString attendu = refuse      ? QStringLiteral("|")
                                : c.partiel ? QStringLiteral("A|P")
                                            : QStringLiteral("A|");
        EXPECT_EQ(etat(a).section(u'|', 0, 1), attendu) << c.nom;
        EXPECT_EQ(etat(b).section(u'|', 0, 1), attendu) << c.nom;
        EXPECT_EQ(compte(QStringLiteral("CPT_DER_LET")), refuse ? QString() : QStringLiteral("A")) << c.nom;
        const bool contrepartie = !refuse && QLatin1String(c.contrepartie) != QLatin1String("0");
        EXPECT_EQ(valeurDossier(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")).toInt(),
                  ecritures.toInt() + (contrepartie ? 1 : 0))
            << c.nom;
        if (contrepartie)
            EXPECT_EQ(etat(l.CodeContrepartie()).section(u'|', 0, 0), QStringLiteral("A")) << c.nom;
    }
}

// A franc invoice of 1000 F settled by two payments of 500 F balances in francs: the entry engine
// holding the invoice letters the three lines, though they leave 0,01 EUR (the conversion's
// rounding); with one payment the group never balanced and, its lines as a list showed them, is
// refused without asking for a reload, nothing lettered.
TEST_P(Lettrage, UnGroupeEnFrancsSeJugeEnFrancs) {
    // An entry in francs of April: C000001 (debit, credit) against Contre; the C000001 line's code.
    const auto ecriture = [](const char* Debit, const char* Credit, const char* Contre) {
        TInterceptionMessages messages;
        TGenererEcriture m;
        m.SetAnalytique(false);
        EXPECT_EQ(m.InitEcriture(2025, 4, u'F', QStringLiteral("OD"), false, QString(), QString(), tesDefaut),
                  eeOk);
        EXPECT_EQ(m._AjouterLigne(10, QString(), QString(), QStringLiteral("Client"), test::euros(Debit),
                                  test::euros(Credit), QStringLiteral("C000001")),
                  eeOk);
        EXPECT_EQ(m._AjouterLigne(10, QString(), QString(), QStringLiteral("Contrepartie"),
                                  test::euros(Credit), test::euros(Debit), QString::fromLatin1(Contre)),
                  eeOk);
        EXPECT_EQ(m.Valider(true), eeOk);
        EXPECT_EQ(messages.Textes(), QStringList());
        return m.LLignes(0).LE_CODE;
    };
    const struct {
        const char* nom;
        int reglements;
        const char* refus;
    } cas[] = {{"soldé en francs", 2, ""},
               {"jamais soldé", 1, "Les lignes à lettrer ne sont pas soldées (écart de 76,23) !"}};
    for (const auto& c : cas) {
        const int facture = ecriture("1000", "0", "21540000");
        TDictionnaireLeCodeDate lignes{{facture, 0}};
        for (int i = 0; i < c.reglements; ++i)
            lignes[ecriture("0", "500", "21540000")] = 0;
        TGenererEcriture moteur;
        moteur.SetAnalytique(false);
        moteur.ChargerEcriture(
            valeurDossier(
                QStringLiteral("SELECT ECR_CODE FROM LIGNE_ECRITURE WHERE LE_CODE = %1").arg(facture))
                .toInt());
        TLignesMontrees reglements;
        for (const auto& [leCode, date] : lignes)
            if (leCode != facture)
                reglements.merge(montrees({leCode}));
        const QString message = messageEGestion(
            [&] { moteur.AjouterLettrage(QStringLiteral("C000001"), lignes, QString(), false, reglements); });
        EXPECT_EQ(message, QString::fromUtf8(c.refus)) << c.nom;
        const QString code = etat(facture).section(u'|', 0, 0);
        EXPECT_EQ(code.isEmpty(), *c.refus != 0) << c.nom;
        for (const auto& [leCode, date] : lignes)
            EXPECT_EQ(etat(leCode).section(u'|', 0, 1), code + u'|') << c.nom;
    }
}

// Another workstation changes the amount of a line while this one letters it: this one's
// lettering checked the lines before, then waits for the other's transaction, and judges the
// group on the amounts the base then holds: refused, nothing lettered, its counterpart taken back.
// (On the Jet store a transaction holds the whole base.)
TEST_P(Lettrage, UnLettrageSeJugeSurLesMontantsDeLAutre) {
    if (!GetParam())
        GTEST_SKIP() << "on the Jet store a transaction holds the whole base";
    parametre(QStringLiteral("PAR_CPT_ECART_DEB = \"F000123\", PAR_CPT_ECART_CRE = \"F000123\""));
    const struct {
        const char* nom;
        const char* credit;       // of the second line, against a debit of 10
        const char* contrepartie; // that balances the two
        const char* creditAutre;  // the other's change of the second line
        const char* ecart;
    } cas[] = {{"sans contrepartie", "10", "0", "11", "-1,00"},
               {"avec contrepartie", "8.50", "1.50", "8.60", "-0,10"}};
    for (const auto& c : cas) {
        const int a = ligne(kMars, "10"), b = ligne(kAvril, "0", c.credit);
        const QString ecritures = valeurDossier(QStringLiteral("SELECT COUNT(*) FROM ECRITURE"));
        TDictionnaireLeCodeDate lignes{{a, 0}, {b, 0}};
        EXPECT_EQ(pendantAutreTransaction(
                      {QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_CRE_PIV = %1 WHERE LE_CODE = %2")
                           .arg(QLatin1String(c.creditAutre))
                           .arg(b)},
                      [&] {
                          TLettrage(QStringLiteral("C000001"), Monnaie(), -1, 0)
                              .LettrerLignes(lignes, test::euros(c.contrepartie));
                      }),
                  QStringLiteral("Les lignes à lettrer ne sont pas soldées (écart de %1) : elles ont pu être "
                                 "modifiées sur un autre poste, rechargez-les !")
                      .arg(QLatin1String(c.ecart)))
            << c.nom;
        EXPECT_EQ(etats({a, b}), QStringList(2, QStringLiteral("|||"))) << c.nom;
        EXPECT_EQ(compte(QStringLiteral("CPT_DER_LET")), QString()) << c.nom;
        EXPECT_EQ(valeurDossier(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")), ecritures) << c.nom;
    }
}

// A queued lettering with its counterpart, refused because another workstation changed a line's
// amount while it ran, stays queued as it was asked: its counterpart taken back, not its line in
// the request. Once the other puts the amount back, the next run letters it with a new
// counterpart. (On the Jet store a transaction holds the whole base.)
TEST_P(Lettrage, UneDemandeEnFileRefuseeSeRejoueTelleQuelle) {
    if (!GetParam())
        GTEST_SKIP() << "on the Jet store a transaction holds the whole base";
    parametre(QStringLiteral("PAR_CPT_ECART_DEB = \"F000123\", PAR_CPT_ECART_CRE = \"F000123\""));
    const int a = ligne(kMars, "10"), b = ligne(kAvril, "0", "8.50");
    const QString ecritures = valeurDossier(QStringLiteral("SELECT COUNT(*) FROM ECRITURE"));
    TLettrageFile l(QStringLiteral("C000001"), Monnaie(), -1, 0);
    l.mettreEnFile(QStringLiteral("C000001"), {{a, 0}, {b, 0}}, false, {}, test::euros("1.50"));
    EXPECT_EQ(pendantAutreTransaction(
                  {QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_CRE_PIV = 8.60 WHERE LE_CODE = %1").arg(b)},
                  [&] { l.LettrageContinu(); }),
              QStringLiteral("Les lignes à lettrer ne sont pas soldées (écart de -0,10) : elles ont pu être "
                             "modifiées sur un autre poste, rechargez-les !"));
    EXPECT_EQ(l.enFile(), 1);
    EXPECT_EQ(l.CodeContrepartie(), -1);
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")), ecritures);

    executerDossier(QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_CRE_PIV = 8.50 WHERE LE_CODE = %1").arg(b));
    EXPECT_EQ(messageEGestion([&] { l.LettrageContinu(); }), QString());
    EXPECT_EQ(l.enFile(), 0);
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")).toInt(), ecritures.toInt() + 1);
    EXPECT_EQ(etats({a, b, l.CodeContrepartie()}), QStringList(3, QStringLiteral("A|||10/04/2025")));
}

// Another workstation letters on the account at the same moment: its transaction has taken the
// account's next code and lettered its lines, not yet committed. This one's lettering waits for it
// and takes the code after, never the same one. (On the Jet store a transaction holds the whole
// base.)
TEST_P(Lettrage, DeuxLettragesSimultanesPrennentDeuxCodes) {
    if (!GetParam())
        GTEST_SKIP() << "on the Jet store a transaction holds the whole base";
    const int a = ligne(kMars, "10"), b = ligne(kAvril, "0", "10"), c = ligne(kMars, "20"),
              d = ligne(kAvril, "0", "20");
    executerDossier(QStringLiteral("UPDATE COMPTE SET CPT_DER_LET = \"B\" WHERE CPT_CODE = \"C000001\""));
    rafraichir({&TDataModuleBDDCompta::TableCOMPTE});
    TDictionnaireLeCodeDate lignes{{c, 0}, {d, 0}};
    EXPECT_EQ(
        pendantAutreTransaction(
            {QStringLiteral("UPDATE COMPTE SET CPT_DER_LET = 'C' WHERE CPT_CODE = 'C000001'"),
             QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LET = 'C' WHERE LE_CODE IN (%1, %2)")
                 .arg(a)
                 .arg(b)},
            [&] { TLettrage(QStringLiteral("C000001"), Monnaie(), -1, 0).LettrerLignes(lignes, Monnaie()); }),
        QString());
    QStringList codes;
    for (int l : {a, b, c, d})
        codes << etat(l).section(u'|', 0, 0);
    EXPECT_EQ(codes, (QStringList{u"C"_qs, u"C"_qs, u"D"_qs, u"D"_qs}));
    EXPECT_EQ(compte(QStringLiteral("CPT_DER_LET")), QStringLiteral("D"));
}

// Another workstation adds a line to a partial group while this one's entry engine, holding an
// entry of the account, adds one to it or unletters one of it: once the other's transaction is
// committed, whether the group balances is judged on every line it then holds, the other's
// included. (On the Jet store a transaction holds the whole base.)
TEST_P(Lettrage, UnGroupePartielSeJugeSurLesLignesDeLAutre) {
    if (!GetParam())
        GTEST_SKIP() << "on the Jet store a transaction holds the whole base";
    const struct {
        const char* nom;
        // Debit and credit of the group's first two lines, the other's line, this one's line.
        std::array<std::pair<const char*, const char*>, 4> montants;
        bool groupeAvecLaLigne; // this one's line is in the group beforehand (and leaves it)
    } cas[] = {{"ajout", {{{"100", "0"}, {"0", "60"}, {"10", "0"}, {"0", "40"}}}, false},
               {"délettrage", {{{"100", "0"}, {"0", "100"}, {"7", "0"}, {"0", "5"}}}, true}};
    for (const auto& c : cas) {
        executerDossier(QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LET = \"\", LE_LET_PARTIEL = FALSE"));
        std::array<int, 4> l{};
        for (size_t i = 0; i < l.size(); ++i)
            l[i] = ligne(kMars, c.montants[i].first, c.montants[i].second);
        TLettrage(QStringLiteral("C000001"), Monnaie(), -1, 0)
            .LettrerLignesPartiel(c.groupeAvecLaLigne
                                      ? TDictionnaireLeCodeDate{{l[0], 0}, {l[1], 0}, {l[3], 0}}
                                      : TDictionnaireLeCodeDate{{l[0], 0}, {l[1], 0}},
                                  QString());
        const QString code = etat(l[0]).section(u'|', 0, 0);
        TGenererEcriture moteur;
        moteur.SetAnalytique(false);
        moteur.ChargerEcriturePartiel(
            valeurDossier(QStringLiteral("SELECT ECR_CODE FROM LIGNE_ECRITURE WHERE LE_CODE = %1").arg(l[3]))
                .toInt());
        EXPECT_EQ(pendantAutreTransaction(
                      {QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LET = '%1', LE_LET_PARTIEL = "
                                      "1 WHERE LE_CODE = %2")
                           .arg(code)
                           .arg(l[2])},
                      [&] {
                          if (c.groupeAvecLaLigne)
                              moteur.SupprimerTousLesLettrages();
                          else
                              moteur.AjouterLettrage(QStringLiteral("C000001"), {{l[3], 0}}, code, true);
                      }),
                  QString())
            << c.nom;
        const QString partiel = code + QStringLiteral("|P||");
        EXPECT_EQ(
            etats({l[0], l[1], l[2], l[3]}),
            (QStringList{partiel, partiel, partiel, c.groupeAvecLaLigne ? QStringLiteral("|||") : partiel}))
            << c.nom;
    }
}

// An empty set of lines changes nothing.
TEST_P(Lettrage, EnsembleVide) {
    TLettrage l(QStringLiteral("C000001"), Monnaie(), -1, 0);
    TDictionnaireLeCodeDate vide;
    l.LettrerLignesPartiel(vide, QStringLiteral("A"));
    l.DelettrerLignes(vide);
    EXPECT_EQ(compte(QStringLiteral("CPT_DER_LET")), QString());
}

// A counterpart refused halfway (its difference account missing, its first line written) is taken
// back whole: no entry of one line stays, the balances and the lines are as before, unlettered.
TEST_P(Lettrage, ContrepartieRefuseeNeLaisseRien) {
    const int c = ligne(kMars, "10"), d = ligne(kAvril, "0", "8.50");
    const auto etatDossier = [] {
        return QStringList{valeurDossier(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")),
                           valeurDossier(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE"))} +
               lignesDossier(QStringLiteral("SELECT CPT_CODE, BAL_DEB_N, BAL_CRE_N, BAL_DEB_NP1, BAL_CRE_NP1 "
                                            "FROM BALANCE WHERE (BAL_DEB_N <> BAL_CRE_N) OR (BAL_DEB_NP1 "
                                            "<> BAL_CRE_NP1) ORDER BY CPT_CODE"));
    };
    const QStringList avant = etatDossier();
    TLettrage l(QStringLiteral("C000001"), Monnaie(), -1, 0);
    EXPECT_EQ(lettrerContrepartieRefusee(l, c, d),
              QStringLiteral("L'écriture de contrepartie automatique du lettrage a été refusée !"));
    EXPECT_EQ(etatDossier(), avant);
    EXPECT_EQ(etats({c, d}), QStringList(2, QStringLiteral("|||")));
    EXPECT_EQ(l.CodeContrepartie(), -1);
    EXPECT_EQ(compte(QStringLiteral("CPT_DER_LET")), QString());
}

// The counterpart entry of a lettering (booked through the entry engine on the dossier's files).
class LettrageContrepartie : public FixtureLettrageBase<FixtureDossierCompta> {};

// S = 0 books nothing; S = 1.50 books the account's credit and the difference account's debit,
// and the account's line joins the group.
TEST_F(LettrageContrepartie, EcritureDeContrepartie) {
    parametre(QStringLiteral("PAR_CPT_ECART_DEB = \"60700000\", PAR_CPT_ECART_CRE = \"70700000\""));
    const auto nbEcritures = [] {
        return valeurDossier(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")).toInt();
    };
    const int a = ligne(kMars, "10"), b = ligne(kMars, "0", "10");
    const int avant = nbEcritures();
    TLettrage l(QStringLiteral("C000001"), Monnaie(), -1, 0);
    TDictionnaireLeCodeDate lignes{{a, jourCompta(2025, 3, 5)}, {b, jourCompta(2025, 3, 5)}};
    l.LettrerLignes(lignes, Monnaie());
    EXPECT_EQ(nbEcritures(), avant);
    EXPECT_EQ(etats({a, b}),
              QStringList({QStringLiteral("A|||05/03/2025"), QStringLiteral("A|||05/03/2025")}));

    const int c = ligne(kMars, "10"), d = ligne(kAvril, "0", "8.50");
    const int avant2 = nbEcritures();
    TDictionnaireLeCodeDate autres{{c, jourCompta(2025, 3, 5)}, {d, jourCompta(2025, 4, 10)}};
    l.LettrerLignes(autres, test::euros("1.50"));
    EXPECT_EQ(nbEcritures(), avant2 + 1);
    const int contre = l.CodeContrepartie();
    ASSERT_TRUE(autres.count(contre));
    // Dated on the latest line, 10/04/2025.
    EXPECT_EQ(etats({c, d, contre}),
              QStringList({QStringLiteral("B|||10/04/2025"), QStringLiteral("B|||10/04/2025"),
                           QStringLiteral("B|||10/04/2025")}));
    EXPECT_EQ(
        valeurDossier(
            QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE INNER JOIN ECRITURE ON "
                           "LIGNE_ECRITURE.ECR_CODE = ECRITURE.ECR_CODE WHERE ECRITURE.ECR_CODE = (SELECT "
                           "ECR_CODE FROM LIGNE_ECRITURE WHERE LE_CODE = %1) AND JNL_CODE = \"OD\" AND "
                           "LE_LIB = \"Contrepartie lettrage automatique\" AND ((CPT_CODE = \"C000001\" AND "
                           "LE_CRE_PIV = 1.5 AND LE_DEB_PIV = 0) OR (CPT_CODE = \"60700000\" AND LE_DEB_PIV "
                           "= 1.5 AND LE_CRE_PIV = 0))")
                .arg(contre)),
        QStringLiteral("2"));
}

// ---- Partial lettering

// Three lines that do not balance; unlettering one leaves two; unlettering a second dissolves the
// group (the last line loses code, partial mark and date).
TEST_P(Lettrage, VieDUnGroupePartiel) {
    const int a = ligne(kMars, "100"), b = ligne(kAvril, "0", "30"), c = ligne(kFevrier, "0", "20");
    TLettrage l(QStringLiteral("C000001"), Monnaie(), -1, 0);
    l.LettrerLignesPartiel({{a, 0}, {b, 0}, {c, 0}}, QString());
    EXPECT_EQ(etats({a, b, c}),
              QStringList({QStringLiteral("A|P||"), QStringLiteral("A|P||"), QStringLiteral("A|P||")}));
    l.DelettrerLignePartiel(c);
    EXPECT_EQ(etats({a, b, c}),
              QStringList({QStringLiteral("A|P||"), QStringLiteral("A|P||"), QStringLiteral("|||")}));
    l.DelettrerLignePartiel(b);
    EXPECT_EQ(etats({a, b, c}),
              QStringList({QStringLiteral("|||"), QStringLiteral("|||"), QStringLiteral("|||")}));
    EXPECT_EQ(compte(QStringLiteral("CPT_DER_LET")), QStringLiteral("A"));
}

// A partial group turns total, dated on its latest entry date, once its lines balance: exactly
// in euros (0.10 + 0.20 - 0.30), or, its entries all in francs, in francs (1000 F against twice
// 500 F: 152,45 EUR against twice 76,22), as any group that balances is judged: by adding the last
// line, and after unlettering the line that kept it open. Lines that sum to zero in their entries'
// amounts but in two currencies stay partial.
TEST_P(Lettrage, GroupePartielQuiSEquilibre) {
    // A line of an entry in Monnaie of that date: amounts in the entry's currency, then in euros.
    const auto ligneEn = [](const QDate& Date, const char* Monnaie, const char* DebitOrg,
                            const char* CreditOrg, const char* DebitPiv, const char* CreditPiv) {
        const int le = ligne(Date, DebitPiv, CreditPiv);
        executerDossier(QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_DEB_ORG = %1, LE_CRE_ORG = %2 WHERE "
                                       "LE_CODE = %3")
                            .arg(QLatin1String(DebitOrg), QLatin1String(CreditOrg))
                            .arg(le));
        executerDossier(
            QStringLiteral("UPDATE ECRITURE SET ECR_MON = \"%1\" WHERE ECR_CODE = %2")
                .arg(QLatin1String(Monnaie),
                     valeurDossier(
                         QStringLiteral("SELECT ECR_CODE FROM LIGNE_ECRITURE WHERE LE_CODE = %1").arg(le))));
        return le;
    };
    // The i-th line (0 to 2) of a group that balances, of that date.
    const auto ligneDuGroupe = [&](bool Francs, int i, const QDate& Date) {
        if (Francs)
            return i == 0 ? ligneEn(Date, "F", "1000", "0", "152.45", "0")
                          : ligneEn(Date, "F", "0", "500", "0", "76.22");
        const char* debit = i == 0 ? "0.10" : i == 1 ? "0.20" : "0";
        const char* credit = i == 2 ? "0.30" : "0";
        return ligneEn(Date, "E", debit, credit, debit, credit);
    };
    TLettrage l(QStringLiteral("C000001"), Monnaie(), -1, 0);
    for (const bool francs : {false, true}) {
        const QString total = francs ? QStringLiteral("C") : QStringLiteral("A"),
                      nettoye = francs ? QStringLiteral("D") : QStringLiteral("B");
        const int a = ligneDuGroupe(francs, 0, kMars), b = ligneDuGroupe(francs, 1, kAvril),
                  c = ligneDuGroupe(francs, 2, kFevrier);
        l.LettrerLignesPartiel({{a, 0}, {b, 0}}, QString());
        EXPECT_EQ(etat(a), total + QStringLiteral("|P||"));
        l.LettrerLignesPartiel({{c, 0}}, total);
        EXPECT_EQ(etats({a, b, c}), QStringList(3, total + QStringLiteral("|||10/04/2025")));

        const int d = ligneDuGroupe(francs, 0, kMars), e = ligneDuGroupe(francs, 1, kFevrier),
                  f = ligneDuGroupe(francs, 2, kFevrier), g = ligne(kAvril, "0.05");
        l.LettrerLignesPartiel({{d, 0}, {e, 0}, {f, 0}, {g, 0}}, QString());
        EXPECT_EQ(etat(d), nettoye + QStringLiteral("|P||"));
        l.DelettrerLignePartiel(g);
        EXPECT_EQ(
            etats({d, e, f, g}),
            QStringList({nettoye + QStringLiteral("|||05/03/2025"), nettoye + QStringLiteral("|||05/03/2025"),
                         nettoye + QStringLiteral("|||05/03/2025"), QStringLiteral("|||")}));
    }

    // 1000 F against 1000 EUR: zero in the entries' amounts, in two currencies.
    const int h = ligneDuGroupe(true, 0, kMars), i = ligneEn(kAvril, "E", "0", "1000", "0", "1000"),
              j = ligne(kAvril, "1");
    l.LettrerLignesPartiel({{h, 0}, {i, 0}, {j, 0}}, QString());
    l.DelettrerLignePartiel(j);
    EXPECT_EQ(etats({h, i}), QStringList(2, QStringLiteral("E|P||")));
}

// Without partial lettering in the dossier, unlettering leaves the other lines of the group as
// they are.
TEST_P(Lettrage, SansLettragePartielPasDeNettoyage) {
    parametre(QStringLiteral("PAR_LET_PARTIEL = FALSE"));
    const int a = ligne(kMars, "100"), b = ligne(kAvril, "0", "30");
    TLettrage l(QStringLiteral("C000001"), Monnaie(), -1, 0);
    l.LettrerLignesPartiel({{a, 0}, {b, 0}}, QString());
    l.DelettrerLignePartiel(b);
    EXPECT_EQ(etats({a, b}), QStringList({QStringLiteral("A|P||"), QStringLiteral("|||")}));
}

// ---- Next exercise

// A group holding a line after the exercise end (not after the last date taken into account when
// one is given) is marked, in one-account and in range mode; unlettering clears the mark.
TEST_P(Lettrage, MarqueExerciceSuivant) {
    const TFourchettes fourchettes{{{QStringLiteral("C"), QStringLiteral("CZ")}, {}, {}}};
    const struct {
        const char* nom;
        bool plage;
        double fin;
        bool marque;
    } cas[] = {{"compte", false, 0, true},
               {"compte, fin après", false, jourCompta(2026, 2, 28), true},
               {"compte, fin avant", false, jourCompta(2026, 1, 31), false},
               {"plages", true, 0, true},
               {"plages, fin avant", true, jourCompta(2026, 1, 31), false}};
    for (const auto& c : cas) {
        const int n = ligne(kMars, "100"), np1 = ligne(kN1, "0", "100");
        auto l = c.plage ? std::make_unique<TLettrage>(fourchettes, Monnaie(), -1, c.fin)
                         : std::make_unique<TLettrage>(QStringLiteral("C000001"), Monnaie(), -1, c.fin);
        l->SetCptCode(QStringLiteral("C000001"));
        TDictionnaireLeCodeDate lignes{{n, jourCompta(2026, 3, 1)}, {np1, jourCompta(2026, 3, 1)}};
        l->LettrerLignes(lignes, Monnaie());
        const QString code = compte(QStringLiteral("CPT_DER_LET"));
        const QString attendu =
            code + (c.marque ? QStringLiteral("||N1|01/03/2026") : QStringLiteral("|||01/03/2026"));
        EXPECT_EQ(etats({n, np1}), QStringList(2, attendu)) << c.nom;
        l->DelettrerLignes(lignes);
        EXPECT_EQ(etats({n, np1}), QStringList(2, QStringLiteral("|||"))) << c.nom;
    }
}

// A partial group is marked by its line of the next exercise and loses the mark when that line
// is unlettered.
TEST_P(Lettrage, MarqueDUnGroupePartiel) {
    const int a = ligne(kMars, "100"), b = ligne(kAvril, "0", "30"), np1 = ligne(kN1, "0", "20");
    TLettrage l(QStringLiteral("C000001"), Monnaie(), -1, 0);
    l.LettrerLignesPartiel({{a, 0}, {b, 0}}, QString());
    EXPECT_EQ(etat(a), QStringLiteral("A|P||"));
    l.LettrerLignesPartiel({{np1, 0}}, QStringLiteral("A"));
    EXPECT_EQ(etats({a, b, np1}), QStringList(3, QStringLiteral("A|P|N1|")));
    l.DelettrerLignePartiel(np1);
    EXPECT_EQ(etats({a, b, np1}),
              QStringList({QStringLiteral("A|P||"), QStringLiteral("A|P||"), QStringLiteral("|||")}));
}

// ---- Whole groups

// Groups are unlettered on the accounts of the list, of the ranges or on the account, and only
// there; with no account at all the call says so.
TEST_P(Lettrage, DelettrerGroupe) {
    auto lettrer = [](const QString& cpt, const char* code) {
        const int le = ligne(kMars, "1", "0", cpt);
        executerDossier(QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LET = \"%1\", LE_LETP1 = TRUE, "
                                       "LE_DATE_LET = DATESERIAL(2025, 3, 5) WHERE "
                                       "LE_CODE = %2")
                            .arg(QLatin1String(code))
                            .arg(le));
        return le;
    };
    const QString client = QStringLiteral("C000001"), fournisseur = QStringLiteral("F000123");
    const int ca = lettrer(client, "A"), cb = lettrer(client, "B"), cc = lettrer(client, "C"),
              fa = lettrer(fournisseur, "A");
    auto lettres = [&] {
        QStringList r;
        for (int le : {ca, cb, cc, fa})
            r << (etat(le).startsWith(u'|') ? QStringLiteral("-") : etat(le).left(1));
        return r.join(QString());
    };
    TLettrage(client, Monnaie(), -1, 0).DelettrerGroupe(QStringLiteral("A; B"), true);
    EXPECT_EQ(lettres(), QStringLiteral("--CA"));
    EXPECT_EQ(etat(ca), QStringLiteral("|||"));
    // Accounts and codes are values, whatever quotes they hold.
    const QStringList liste{fournisseur, QStringLiteral("X\") OR (\"1\" = \"1")};
    TLettrage(&liste, TFourchettes{}, Monnaie(), -1, 0)
        .DelettrerGroupe(QStringLiteral("A;Z\") OR (\"1\" = \"1"), false);
    EXPECT_EQ(lettres(), QStringLiteral("--C-"));
    TLettrage(TFourchettes{{{QStringLiteral("B"), QStringLiteral("D")}, {}, {}}}, Monnaie(), -1, 0)
        .DelettrerGroupe(QStringLiteral("C"), false);
    EXPECT_EQ(lettres(), QStringLiteral("----"));
    EXPECT_EQ(etat(cc), QStringLiteral("|||"));

    const QStringList aucune;
    for (auto* l : {new TLettrage(QString(), Monnaie(), -1, 0),
                    new TLettrage(&aucune, TFourchettes{}, Monnaie(), -1, 0)}) {
        std::unique_ptr<TLettrage> garde(l);
        QString message;
        try {
            l->DelettrerGroupe(QStringLiteral("A"), false);
        } catch (const Exception& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, QStringLiteral("Aucun compte n'a été indiqué !"));
        EXPECT_NO_THROW(l->DelettrerGroupe(QStringLiteral("  "), false));
    }
}

// ---- Counterpart date and queued requests

// With "J", today while today is not later than the day after the next exercise's end; else,
// and without "J", the latest entry date of the lines (read 50 at a time); no line, no date.
TEST_P(Lettrage, DateContrepartie) {
    TDictionnaireLeCodeDate lignes;
    for (int i = 0; i < 60; ++i)
        lignes[ligne(i == 55 ? kAvril : kMars, "1")] = 0;
    const QDate aujourdhui = QDate::currentDate();
    const double jour = DateEnJour(aujourdhui);
    const double lignesDate = jourCompta(2025, 4, 10);
    const struct {
        const char* controle;
        QDate fin; // end of the current exercise
        double attendu;
    } cas[] = {{"J", aujourdhui.addYears(-1).addDays(-1), jour}, // limit: today
               {"J", aujourdhui.addYears(-1).addDays(-2), lignesDate},
               {"N", aujourdhui.addYears(-1), lignesDate}};
    TLettrage l(QStringLiteral("C000001"), Monnaie(), -1, 0);
    for (const auto& c : cas) {
        parametre(QStringLiteral("PAR_CONTR_DATE = \"%1\"").arg(QLatin1String(c.controle)));
        ContexteGestion().EnregDossier.DOS_FIN_EX0 = DateEnJour(c.fin);
        EXPECT_EQ(l.DateContrepartie(lignes), c.attendu)
            << c.controle << " " << c.fin.toString().toStdString();
    }
    EXPECT_EQ(l.DateContrepartie({}), 0);
}

// The requests of the account are run in order, total or partial, and dropped; the others stay.
TEST_P(Lettrage, LettrageContinu) {
    const int a = ligne(kMars, "10"), b = ligne(kAvril, "0", "10"), c = ligne(kMars, "5"),
              f = ligne(kMars, "1", "0", QStringLiteral("F000123"));
    TLettrageFile l(QStringLiteral("C000001"), Monnaie(), -1, 0);
    l.mettreEnFile(QStringLiteral("c000001"), {{a, jourCompta(2025, 6, 1)}, {b, jourCompta(2025, 6, 2)}},
                   false, {});
    l.mettreEnFile(QStringLiteral("F000123"), {{f, 0}}, false, {});
    l.mettreEnFile(QStringLiteral("C000001"), {{c, 0}}, true, {});
    l.LettrageContinu();
    EXPECT_EQ(etats({a, b, c, f}),
              QStringList({QStringLiteral("A|||02/06/2025"), QStringLiteral("A|||02/06/2025"),
                           QStringLiteral("B|P||"), QStringLiteral("|||")}));
    EXPECT_EQ(l.enFile(), 1);
}

// A total lettering links the invoices of the VAT-on-receipts table to its single payment.
TEST_P(Lettrage, TVASurEncaissements) {
    const int f1 = ligne(kMars, "100"), f2 = ligne(kMars, "50"), r = ligne(kAvril, "0", "151"),
              autre = ligne(kAvril, "1");
    TLettrage l(QStringLiteral("C000001"), Monnaie(), -1, 0);
    EXPECT_FALSE(l.AffecterTVAEncDec());
    EXPECT_EQ(l.kbmMemTableTVAEncDec, nullptr);
    l.SetAffecterTVAEncDec(true);
    ASSERT_TRUE(l.AffecterTVAEncDec());
    TMemDataSet& t = *l.kbmMemTableTVAEncDec;
    for (const auto& [le, nature] : {std::pair{f1, 1}, {f2, 2}, {r, 3}})
        t.AppendRecord({QString::number(le), QStringLiteral("C000001"), nature, QVariant()});
    TDictionnaireLeCodeDate lignes{{f1, 0}, {f2, 0}, {r, 0}, {autre, 0}};
    l.LettrerLignes(lignes, Monnaie());
    ASSERT_TRUE(t.FindKey({QVariant(QString::number(r))}));
    EXPECT_EQ(t.FieldByName(QStringLiteral("LECODEFACTURE"))->AsString(),
              QStringLiteral("%1;%2").arg(f1).arg(f2));
    ASSERT_TRUE(t.FindKey({QVariant(QString::number(f1))}));
    EXPECT_EQ(t.FieldByName(QStringLiteral("LECODEFACTURE"))->AsString(), QString());
}

} // namespace

namespace {

class LettrageWeb : public FixtureLettrageBase<FixtureBaseWeb> {
protected:
    void SetUp() override {
        FixtureLettrageBase<FixtureBaseWeb>::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        executerWeb(QStringLiteral(
            "INSERT INTO COMPTE (CPT_CODE, CPT_LIB, CPT_DER_LET) VALUES (\"C000001\", \"\", \"\")"));
    }
    // A local line and its web copy (other web codes, same account and amounts).
    static int ligneEtCopie(const QDate& date, const char* debit, const char* credit = "0") {
        const int le = ligne(date, debit, credit);
        executerWeb(
            QStringLiteral(
                "INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, CPT_CODE, LE_DEB_PIV, LE_CRE_PIV, "
                "LE_LET, LE_LET_PARTIEL, LE_LETP1, LE_CODE_MDB) VALUES (%1, 0, %2, \"C000001\", %3, %4, "
                "\"\", 0, 0, %5)")
                .arg(le + 1000)
                .arg(date.day())
                .arg(QLatin1String(debit), QLatin1String(credit))
                .arg(le));
        return le;
    }
    // "code|partial|next exercise|date" of the web copy.
    static QString etatWeb(int leCode) {
        return valeurWeb(
            QStringLiteral(
                "SELECT LE_LET, LE_LET_PARTIEL + 0, LE_LETP1 + 0, IF(YEAR(LE_DATE_LET) > 0, "
                "DATE_FORMAT(LE_DATE_LET, '%d/%m/%Y'), '') FROM LIGNE_ECRITURE WHERE LE_CODE_MDB = "
                "%1")
                .arg(leCode));
    }
    static QStringList etatsWeb(std::initializer_list<int> lignes) {
        QStringList r;
        for (int l : lignes)
            r << etatWeb(l);
        return r;
    }
};

// Each change reaches the web copy: total lettering with its date, next-exercise mark and the
// account's last code; partial lettering and its completion; unlettering and the dissolution of
// a group; whole groups.
TEST_F(LettrageWeb, CopieSurLaBaseWeb) {
    const int a = ligneEtCopie(kMars, "100"), np1 = ligneEtCopie(kN1, "0", "100");
    TLettrage l(QStringLiteral("C000001"), Monnaie(), -1, 0);
    TDictionnaireLeCodeDate lignes{{a, jourCompta(2026, 3, 1)}, {np1, jourCompta(2026, 3, 1)}};
    l.LettrerLignes(lignes, Monnaie());
    EXPECT_EQ(etatsWeb({a, np1}), QStringList(2, QStringLiteral("A|0|1|01/03/2026")));
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT CPT_DER_LET FROM COMPTE WHERE CPT_CODE = 'C000001'")),
              QStringLiteral("A"));
    l.DelettrerLignes({{a, 0}, {np1, 0}});
    EXPECT_EQ(etatsWeb({a, np1}), QStringList(2, QStringLiteral("|0|0|")));

    const int b = ligneEtCopie(kMars, "0.10"), c = ligneEtCopie(kAvril, "0.20"),
              d = ligneEtCopie(kFevrier, "0", "0.30");
    l.LettrerLignesPartiel({{b, 0}, {c, 0}}, QString());
    EXPECT_EQ(etatsWeb({b, c}), QStringList(2, QStringLiteral("B|1|0|")));
    l.LettrerLignesPartiel({{d, 0}}, QStringLiteral("B"));
    EXPECT_EQ(etatsWeb({b, c, d}), QStringList(3, QStringLiteral("B|0|0|10/04/2025")));
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT CPT_DER_LET FROM COMPTE WHERE CPT_CODE = 'C000001'")),
              QStringLiteral("B"));

    const int e = ligneEtCopie(kMars, "5"), f = ligneEtCopie(kMars, "0", "1");
    l.LettrerLignesPartiel({{e, 0}, {f, 0}}, QString());
    l.DelettrerLignePartiel(f);
    EXPECT_EQ(etatsWeb({e, f}), QStringList(2, QStringLiteral("|0|0|")));

    l.DelettrerGroupe(QStringLiteral("B"), true);
    EXPECT_EQ(etatsWeb({b, c, d}), QStringList(3, QStringLiteral("|0|0|")));
    EXPECT_EQ(etat(b), QStringLiteral("|||"));
}

// Published in the mode that does not keep the web copy in step: nothing is sent.
TEST_F(LettrageWeb, SansReplication) {
    parametre(QStringLiteral("PAR_MODE_PUBLICATION_TESSALD = 1"));
    const int a = ligneEtCopie(kMars, "100"), b = ligneEtCopie(kAvril, "0", "100");
    TDictionnaireLeCodeDate lignes{{a, jourCompta(2025, 5, 1)}, {b, jourCompta(2025, 5, 1)}};
    TLettrage(QStringLiteral("C000001"), Monnaie(), -1, 0).LettrerLignes(lignes, Monnaie());
    EXPECT_EQ(etat(a), QStringLiteral("A|||01/05/2025"));
    EXPECT_EQ(etatsWeb({a, b}), QStringList(2, QStringLiteral("|0|0|")));
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT CPT_DER_LET FROM COMPTE")), QString());
}

// A counterpart refused halfway and taken back leaves the web copy as it was and nothing marked
// behind: its entry, its line and the lettering never reach it.
TEST_F(LettrageWeb, ContrepartieRefuseeSansRetard) {
    const int a = ligneEtCopie(kMars, "10"), b = ligneEtCopie(kAvril, "0", "8.50");
    const auto copies = []() -> QStringList {
        return {valeurDossier(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")),
                valeurWeb(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")),
                valeurWeb(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE"))};
    };
    const QStringList avant = copies();
    TLettrage l(QStringLiteral("C000001"), Monnaie(), -1, 0);
    EXPECT_EQ(lettrerContrepartieRefusee(l, a, b),
              QStringLiteral("L'écriture de contrepartie automatique du lettrage a été refusée !"));
    EXPECT_EQ(copies(), avant);
    EXPECT_FALSE(BaseWebEnRetard()) << journal().toStdString();
    EXPECT_EQ(etatsWeb({a, b}), QStringList(2, QStringLiteral("|0|0|")));
}

} // namespace
