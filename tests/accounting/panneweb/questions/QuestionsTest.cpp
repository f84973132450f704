// The roads that ask a question or open a window while they book, on a dossier base in Jet files
// and on the dossiers server (FixturePanneWeb): the reversal of a purchase and of a sale, whose
// supplier or customer line loses its credit or its debit (the journal's check asks "Etes-vous
// sûr ?"); a lettering's counterpart entry on an analytic account without distribution key (its
// analytic window opens); and, as a control, a line the entry engine writes in its own transaction,
// whose check asks before it. No box or window shows while the thread holds a transaction open
// (the test build's guard says so too), and another workstation's entry on the same accounts,
// saved while the box or the window waits on the person, goes through at once. The road then ends
// as answered, the web copy level with the dossier base.
#include "tests/accounting/panneweb/CasLettrageWeb.h"
#include "tests/accounting/panneweb/FixturePanneWeb.h"

#include "accounting/entries/U_GenEcr.h"
#include "accounting/entries/U_Lettrage.h"
#include "accounting/entries/U_SuppressionEcriture.h"
#include "accounting/entries/analytique/F_SaisieAna.h"
#include "foundation/noyau/U_GardeFenetres.h"
#include "foundation/noyau/U_Test.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kAchat =
    QStringLiteral("Journal d'achat avec crédit du compte fournisseur à 0 ! Etes-vous sûr ?");
const QString kVente = QStringLiteral("Journal de vente avec débit du compte client à 0 ! Etes-vous sûr ?");
const QString kSaisieAna = QStringLiteral("saisie analytique");

class Questions;

struct TCasQuestion {
    const char* nom;
    bool serveur; // the dossier base on the dossiers server
    // The rows the road needs, in this process.
    void (*preparer)(Questions& F);
    // The road; it meets the question (or the window) once.
    void (*route)(Questions& F);
    // The box's text; kSaisieAna for the analytic window.
    const QString* question;
    // What the road leaves, the question answered Yes (the window closed).
    void (*verifier)(Questions& F);
};
void PrintTo(const TCasQuestion& Cas, std::ostream* os) {
    *os << Cas.nom;
}

class Questions : public FixturePanneWeb, public ::testing::WithParamInterface<TCasQuestion> {
public:
    // What the person met: the boxes' texts (the window's name), whether a transaction was open
    // then, and the other workstation's save meanwhile (its exit status and its time).
    struct TRencontre {
        QString texte;
        QString transactions;
        int statut = -1;
        qint64 millisecondes = 0;
    };
    QList<TRencontre> rencontres;

    // The other workstation: a process of its own, made before the road (so that it holds
    // sessions of its own, none of this one's transaction), waiting to save an entry of 7 on
    // 60700000 and C000001.
    void preparerAutrePoste() {
        int go[2], pret[2];
        ASSERT_EQ(pipe(go), 0);
        ASSERT_EQ(pipe(pret), 0);
        autre_ = autreProcessus();
        ASSERT_GE(autre_, 0);
        if (autre_ == 0) {
            close(go[1]);
            close(pret[0]);
            int resultat = 1;
            try {
                sessionsPropres();
                char c = 'p';
                if (write(pret[1], &c, 1) != 1)
                    _exit(2);
                if (read(go[0], &c, 1) != 1 || c != 'x')
                    _exit(2);
                resultat = saisir({{QStringLiteral("60700000"), "7", "0"},
                                   {QStringLiteral("C000001"), "0", "7"}}) > 0
                               ? 0
                               : 1;
                AttendreTachesMiroir();
            } catch (const std::exception& e) {
                fprintf(stderr, "autre poste : %s\n", e.what());
            }
            _exit(resultat);
        }
        close(go[0]);
        close(pret[1]);
        go_ = go[1];
        // This one's sessions, which the other one closed, are opened anew at their next statement.
        char c = 0;
        ASSERT_EQ(read(pret[0], &c, 1), 1);
        close(pret[0]);
        sessionsPropres();
    }
    // The person at the box or the window: the other workstation saves meanwhile.
    void rencontrer(const QString& Texte) {
        TRencontre r;
        r.texte = Texte;
        r.transactions = TransactionsOuvertes();
        if (go_ >= 0) {
            QElapsedTimer chrono;
            chrono.start();
            const char c = 'x';
            if (write(go_, &c, 1) == 1)
                r.statut = attendreProcessus(autre_);
            r.millisecondes = chrono.elapsed();
            close(go_);
            go_ = -1;
            autre_ = -1;
        }
        rencontres << r;
    }
    // The other workstation, if it never saved, sent away.
    void finAutrePoste() {
        if (go_ < 0)
            return;
        close(go_);
        go_ = -1;
        attendreProcessus(autre_);
        autre_ = -1;
    }
    // The analytic window, when it shows (looked for until the road ends): met, then closed.
    void guetterSaisieAna() {
        guet_ = std::make_unique<QTimer>();
        QObject::connect(guet_.get(), &QTimer::timeout, [this] {
            auto* f = qobject_cast<TFormSaisieAna*>(QApplication::activeModalWidget());
            if (!f)
                return;
            guet_->stop();
            rencontrer(kSaisieAna);
            f->QDialog::done(mrCancel);
        });
        guet_->start(50);
    }
    void finGuet() { guet_.reset(); }
    static int entreesDeSept() {
        return valeurLocale(
                   QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE CPT_CODE = \"60700000\" "
                                  "AND LE_DEB_PIV = 7"))
            .toInt();
    }

protected:
    void SetUp() override {
        FixturePanneWeb::SetUp();
        if (!HasFatalFailure() && GetParam().serveur)
            DossierSurServeur();
    }

    void TearDown() override {
        finAutrePoste();
        FixturePanneWeb::TearDown();
    }

private:
    std::unique_ptr<QTimer> guet_;
    pid_t autre_ = -1;
    int go_ = -1;
};

TEST_P(Questions, AucuneFenetrePendantUneTransaction) {
    const TCasQuestion& c = GetParam();
    c.preparer(*this);
    ASSERT_FALSE(HasFatalFailure());
    AttendreTachesMiroir();
    const QMap<QString, QString> avant = soldes();
    const int sept = entreesDeSept();
    preparerAutrePoste();
    ASSERT_FALSE(HasFatalFailure());
    {
        // The person answers Yes, once the other workstation saved.
        const TGestionnaireMessages precedent =
            DefinirGestionnaireMessages([this](const QString& Texte, TMsgDlgType, TMsgDlgButtons Boutons) {
                rencontrer(Texte);
                return Boutons.testFlag(mbYes) ? int(mrYes) : ReponseParDefaut(Boutons);
            });
        if (*c.question == kSaisieAna)
            guetterSaisieAna();
        try {
            c.route(*this);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "la route a levé : " << e.what();
        }
        DefinirGestionnaireMessages(precedent);
        finGuet();
        finAutrePoste();
    }
    AttendreTachesMiroir();
    ASSERT_EQ(rencontres.size(), 1) << (rencontres.isEmpty() ? std::string()
                                                             : rencontres[0].texte.toStdString());
    const TRencontre& r = rencontres[0];
    EXPECT_EQ(r.texte, *c.question);
    EXPECT_EQ(r.transactions, QString()) << "transaction ouverte pendant : " << r.texte.toStdString();
    // The other workstation's save went through at once, not after the bound of a lock.
    EXPECT_TRUE(WIFEXITED(r.statut) && WEXITSTATUS(r.statut) == 0) << "statut " << r.statut;
    EXPECT_LT(r.millisecondes, 20000);
    EXPECT_EQ(entreesDeSept(), sept + 1);
    c.verifier(*this);
    verifierEquilibre(avant, soldes());
    EXPECT_FALSE(BaseWebEnRetard()) << journal().toStdString();
    EXPECT_EQ(enLignes(grandLivre(true)), enLignes(grandLivre(false)));
}

// ---- The roads

// The line whose check asks comes last: the reversal has moved balances when its question comes.
void achat(Questions& F) {
    F.ecr = FixturePanneWeb::saisir({{QStringLiteral("60700000"), "100", "0"},
                                     {QStringLiteral("44566000"), "20", "0"},
                                     {QStringLiteral("F000123"), "0", "120"}},
                                    QStringLiteral("REF"), QStringLiteral("AC"));
}
void vente(Questions& F) {
    F.ecr = FixturePanneWeb::saisir({{QStringLiteral("70700000"), "0", "100"},
                                     {QStringLiteral("44571000"), "0", "20"},
                                     {QStringLiteral("C000001"), "120", "0"}},
                                    QStringLiteral("REF"), QStringLiteral("VT"));
}
void extourner(Questions& F) {
    EXPECT_EQ(ExtournerEcriture(F.ecr, 0), eeOk);
}
// The reversing entry booked, the reversed entry marked.
void extournee(Questions& F) {
    EXPECT_EQ(FixturePanneWeb::local(QStringLiteral(
                  "SELECT ECR_REF FROM ECRITURE WHERE ECR_REF LIKE \"*REF\" ORDER BY ECR_CODE")),
              (QStringList{QStringLiteral("EXT-REF"), QStringLiteral("EXT-REF")}));
    EXPECT_EQ(
        FixturePanneWeb::valeurLocale(
            QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE INNER JOIN ECRITURE ON "
                           "LIGNE_ECRITURE.ECR_CODE = ECRITURE.ECR_CODE WHERE ECRITURE.ECR_CODE > %1 AND "
                           "ECR_REF = \"EXT-REF\"")
                .arg(F.ecr)),
        QStringLiteral("3"));
}

// 60700000, the counterpart's difference account, analytic without distribution key.
void contrepartieAnalytique(Questions& F) {
    cas_lettrage_web::factureEtReglementAEcart(F);
    ExecuterSQL(QStringLiteral("DB_D_COMPTA"),
                QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_NIV_ANA = 3, PAR_ANA6 = TRUE"));
    ExecuterSQL(QStringLiteral("DB_D_COMPTA"),
                QStringLiteral("UPDATE COMPTE SET CPT_ANA = \"O\" WHERE CPT_CODE = \"60700000\""));
    DataModuleBDDCompta().TablePARAMETRE()->Refresh();
    DataModuleBDDCompta().TableCOMPTE()->Refresh();
}
void lettrer(Questions& F) {
    TDictionnaireLeCodeDate lignes{{F.ecr, 0}, {F.ecr2, 0}};
    TLettrage(QStringLiteral("C000001"), Monnaie(), -1, 0).LettrerLignes(lignes, test::euros("1"));
}
// The invoice and its payment lettered with the counterpart.
void lettree(Questions& F) {
    const QStringList l = cas_lettrage_web::lettres(F);
    ASSERT_EQ(l.size(), 2);
    EXPECT_FALSE(l[0].isEmpty());
    EXPECT_EQ(l[0], l[1]);
    EXPECT_EQ(
        FixturePanneWeb::local(QStringLiteral("SELECT LE_LET FROM LIGNE_ECRITURE WHERE LE_LIB = "
                                              "\"Contrepartie lettrage automatique\" ORDER BY CPT_CODE")),
        (QStringList{QString(), l[0]}));
}

void rien(Questions&) {}
// A purchase typed line by line: the supplier's line without credit asks before it is written.
void saisirAchat(Questions& F) {
    TGenererEcriture m;
    m.SetAnalytique(false);
    ASSERT_EQ(m.InitEcriture(2025, 5, u'E', QStringLiteral("AC"), false, QString(), QString(), tesDefaut),
              eeOk);
    ASSERT_EQ(m._AjouterLigne(15, QString(), QString(), QStringLiteral("Avoir"), test::euros("120"),
                              test::euros("0"), QStringLiteral("F000123")),
              eeOk);
    ASSERT_EQ(m._AjouterLigne(15, QString(), QString(), QStringLiteral("Avoir"), test::euros("0"),
                              test::euros("120"), QStringLiteral("60700000")),
              eeOk);
    ASSERT_EQ(m.Valider(true), eeOk);
    F.ecr = m.GetEcriture().ECR_CODE;
}
void saisi(Questions& F) {
    EXPECT_EQ(FixturePanneWeb::valeurLocale(
                  QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE ECR_CODE = %1").arg(F.ecr)),
              QStringLiteral("2"));
}

INSTANTIATE_TEST_SUITE_P(
    Routes, Questions,
    ::testing::Values(TCasQuestion{"ExtourneAchatJet", false, achat, extourner, &kAchat, extournee},
                      TCasQuestion{"ExtourneAchatServeur", true, achat, extourner, &kAchat, extournee},
                      TCasQuestion{"ExtourneVenteJet", false, vente, extourner, &kVente, extournee},
                      TCasQuestion{"ExtourneVenteServeur", true, vente, extourner, &kVente, extournee},
                      TCasQuestion{"ContrepartieAnalytiqueJet", false, contrepartieAnalytique, lettrer,
                                   &kSaisieAna, lettree},
                      TCasQuestion{"ContrepartieAnalytiqueServeur", true, contrepartieAnalytique, lettrer,
                                   &kSaisieAna, lettree},
                      TCasQuestion{"SaisieTemoinJet", false, rien, saisirAchat, &kAchat, saisi},
                      TCasQuestion{"SaisieTemoinServeur", true, rien, saisirAchat, &kAchat, saisi}),
    [](const ::testing::TestParamInfo<TCasQuestion>& i) { return std::string(i.param.nom); });

} // namespace
