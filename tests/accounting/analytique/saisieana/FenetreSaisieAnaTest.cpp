// The analytic entry window offscreen, its controls found by name: the closing rules, the keys
// ("+", F2, F6, the key picker), the section offered for creation, the automatic key on
// activation, the entry engine's line writer opening the window through the start-up's hook, and
// the web copy made again at each closing.
#include "FixtureSaisieAna.h"

#include "accounting/U_EnregistrementCompta.h"
#include "accounting/entries/U_GenEcr.h"
#include "accounting/entries/analytique/F_RechSectionAna.h"
#include "accounting/entries/analytique/F_SaisieAna.h"
#include "accounting/entries/analytique/U_EditListe.h"
#include "data/U_AccesMoteur.h"
#include "data/fenetres/F_ChoixEnreg.h"
#include "foundation/monnaie/U_EditMonnaie.h"
#include "foundation/noyau/U_Test.h"
#include "tests/support/GardeCrochets.h"
#include "tests/support/Textes.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

void toucheSaisieAna(QWidget* w, int Touche, Qt::KeyboardModifiers Modificateurs = Qt::NoModifier,
                     const QString& Texte = {}) {
    QKeyEvent appui(QEvent::KeyPress, Touche, Modificateurs, Texte);
    QCoreApplication::sendEvent(w, &appui);
}

// Runs Action on the modal window of class T once it shows; cancels it if Action left it open.
template <class T> void pendantLaSaisieAna(std::function<void(T&)> Action) {
    QTimer::singleShot(0, [Action] {
        auto* f = qobject_cast<T*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        Action(*f);
        if (f->isVisible())
            f->QDialog::done(mrCancel);
    });
}

const QString kSolde = S("La somme des répartitions doit être égale au montant de la ligne d'écriture !");

template <class Base> class FenetreSur : public FixtureSaisieAnaSur<Base> {
protected:
    void TearDown() override {
        f.reset();
        FixtureSaisieAnaSur<Base>::TearDown();
    }
    // The window shown on line LeCode of entry Ecr, its first activation done.
    void ouvrir(int Ecr, int LeCode) {
        if (!f)
            f = std::make_unique<TFormSaisieAna>();
        f->Preparer(LeCode, Ecr);
        f->show();
        QCoreApplication::processEvents();
    }
    // Sections typed, the amount field entered (the sections checked), an amount typed and Enter.
    void entrerMontant() {
        QFocusEvent entree(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(f->EditMonnaieMt, &entree);
    }
    void saisirLigne(const char* N1, const char* N2, const char* Montant) {
        f->EditListeN1->setText(S(N1));
        f->EditListeN2->setText(S(N2));
        entrerMontant();
        f->EditMonnaieMt->setText(S(Montant));
        toucheSaisieAna(f->EditMonnaieMt, Qt::Key_Return);
    }
    std::unique_ptr<TFormSaisieAna> f;
};
using FenetreSaisieAna = FenetreSur<FixtureDossierCompta>;

// The width the window takes for its columns, brought down to the screen's on a smaller screen
// (the test run's is 800 pixels wide).
int largeurDansEcran(const QWidget& Fenetre, int Largeur) {
    return std::min(Largeur, Fenetre.screen()->availableGeometry().width());
}

} // namespace

TEST_F(FenetreSaisieAna, FermetureRefuseeEtTouchePlus) {
    ouvrir(1, 10);
    EXPECT_EQ(f->windowTitle(), S("Saisie analytique"));
    EXPECT_EQ(f->width(), largeurDansEcran(*f, 1100)); // quantities, euros
    EXPECT_TRUE(f->EditMonnaieQte->isVisible());
    EXPECT_FALSE(f->EditMonnaieMtEuro->isVisible());
    EXPECT_FALSE(f->EditListeN3->isEnabled());
    EXPECT_EQ(f->StaticTextN2->text(), S("Site"));
    EXPECT_EQ(f->EditPiece->text(), S("P10"));
    EXPECT_EQ(f->EditListeN1->ListeCode().Textes(), QStringList({S("A"), S("D")}));
    EXPECT_EQ(f->EditMonnaieMt->Montant(), M("100"));
    EXPECT_EQ(f->EditMonnaiePourc->Montant(), M("100"));

    TInterceptionMessages messages;
    saisirLigne("A", "B", "99,99");
    EXPECT_EQ(rangs(10), L({"A/B 99.99 0 99.99 0 9.999 3.9996"}));
    EXPECT_EQ(f->EditMonnaieMt->Montant(), M("0.01"));
    EXPECT_TRUE(f->EditListeN1->text().isEmpty());
    // One cent left: closing is refused, with the button as with Escape.
    f->BitBtnValider->click();
    toucheSaisieAna(f.get(), Qt::Key_Escape);
    EXPECT_EQ(messages.Textes(), QStringList({kSolde, kSolde}));
    EXPECT_TRUE(f->isVisible());

    // The row modified from the grid: closing is refused while it is edited, even with "+".
    messages.Vider();
    f->DBGridAnalytique->setCurrentIndex(f->ModeleGrille()->index(0, 0));
    toucheSaisieAna(f->DBGridAnalytique, Qt::Key_Return);
    EXPECT_FALSE(f->DBGridAnalytique->isEnabled());
    EXPECT_EQ(f->EditListeN2->text(), S("B"));
    EXPECT_EQ(f->EditMonnaieMt->Montant(), M("99.99"));
    toucheSaisieAna(f->EditListeN1, Qt::Key_Plus, Qt::NoModifier, S("+"));
    EXPECT_EQ(messages.Textes(), QStringList{S("Veuillez valider la ligne en cours !")});
    EXPECT_TRUE(f->isVisible());

    // Validated with the whole amount: updated, not duplicated; "+" then closes.
    f->EditMonnaieMt->setText(S("100"));
    toucheSaisieAna(f->EditMonnaieMt, Qt::Key_Return);
    EXPECT_EQ(rangs(10), L({"A/B 100 0 100 0 10 4"}));
    EXPECT_TRUE(f->DBGridAnalytique->isEnabled());
    toucheSaisieAna(f->EditMonnaieMt, Qt::Key_Plus, Qt::NoModifier, S("+"));
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->result(), int(mrOk));
    EXPECT_EQ(messages.Textes().size(), 1);
}

TEST_F(FenetreSaisieAna, MontantRefuseEtChampsLies) {
    ouvrir(1, 10);
    TInterceptionMessages messages;
    saisirLigne("A", "B", "120");
    EXPECT_EQ(messages.Textes(), QStringList{S("Le montant saisi ne peut être supérieur à 100,00 !")});
    EXPECT_EQ(f->EditMonnaieMt->Montant(), M("100"));
    EXPECT_TRUE(rangs(10).isEmpty());
    // 25 % typed: the amount follows on Enter, the quantities on leaving.
    f->EditMonnaiePourc->setText(S("25"));
    toucheSaisieAna(f->EditMonnaiePourc, Qt::Key_Return);
    EXPECT_EQ(f->EditMonnaieMt->Montant(), M("25"));
    QFocusEvent sortie(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(f->EditMonnaiePourc, &sortie);
    EXPECT_EQ(f->EditMonnaieQte->Montant(), M("2.5"));
    EXPECT_EQ(f->EditMonnaieQte2->Montant(), M("1"));
}

TEST_F(FenetreSaisieAna, EcritureEnFrancsMontantEuros) {
    ouvrir(2, 12);
    EXPECT_EQ(f->width(), largeurDansEcran(*f, 1150)); // quantities, another currency
    EXPECT_TRUE(f->EditMonnaieMtEuro->isVisible());
    EXPECT_FALSE(f->DBGridAnalytique->isColumnHidden(8));
    EXPECT_EQ(f->EditMonnaieMtEuro->Montant(), M("100"));
    f->EditMonnaieMt->setText(S("65,60"));
    EXPECT_EQ(f->EditMonnaieMtEuro->Montant(), M("10"));
    TInterceptionMessages messages;
    saisirLigne("D", "E", "655,96");
    EXPECT_EQ(f->ModeleGrille()->item(0, 8)->text(), S("100,00"));
}

TEST_F(FenetreSaisieAna, ToucheF2RechercheEtChoixDeCle) {
    ouvrir(1, 10);
    toucheSaisieAna(f->EditListeN1, Qt::Key_F2);
    EXPECT_EQ(f->focusWidget(), f->DBGridAnalytique);
    // Shift+Enter in a section edit validates (refused: all is left); Enter moves on.
    TInterceptionMessages messages;
    toucheSaisieAna(f->EditListeN1, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(messages.Textes(), QStringList{kSolde});
    EXPECT_TRUE(f->isVisible());

    // F6: the search window of the hierarchical dossier; its choice fills the section edits.
    pendantLaSaisieAna<TFormRechSectionAna>([](TFormRechSectionAna& r) {
        EXPECT_TRUE(r.Detail);
        for (int i = 0; i < r.Noeuds().size(); ++i)
            if (r.Noeuds().at(i).Texte == S("C - Chantier"))
                r.SelectionnerNoeud(i);
        r.BitBtnOK->click();
    });
    toucheSaisieAna(f->EditListeN1, Qt::Key_F6);
    EXPECT_EQ(f->EditListeN1->text(), S("A"));
    EXPECT_EQ(f->EditListeN2->text(), S("C"));
    EXPECT_EQ(f->focusWidget(), f->EditMonnaieMt);

    // F7 in a section edit: the key picker; the key chosen is applied, the window stays open.
    pendantLaSaisieAna<TFormChoixEnreg>([](TFormChoixEnreg& c) {
        EXPECT_EQ(c.windowTitle(), S("Sélection d'une clé de répartition"));
        c.EditIdent->setText(S("SOIXANTE"));
        c.BitBtnOK->click();
    });
    toucheSaisieAna(f->EditListeN2, Qt::Key_F7);
    EXPECT_EQ(rangs(10), L({"A/B 60 0 60 0 6 2.4", "D/E 40 0 40 0 4 1.6"}));
    EXPECT_EQ(f->ModeleGrille()->rowCount(), 2);
    EXPECT_EQ(f->ModeleGrille()->item(1, 3)->text(), S("Entrepôt"));
    EXPECT_EQ(f->ModeleGrille()->item(1, 4)->text(), S("40,00"));
    EXPECT_FALSE(f->DBGridAnalytique->grab().isNull()); // the drawn columns painted
    EXPECT_TRUE(f->isVisible());

    // "&Supprimer" on the first row, confirmed: its amount is proposed again.
    messages.Vider();
    f->DBGridAnalytique->setCurrentIndex(f->ModeleGrille()->index(0, 0));
    f->Supprimer1->trigger();
    EXPECT_EQ(messages.Textes(), QStringList{S("Etes-vous-sûr ?")});
    EXPECT_EQ(rangs(10), L({"D/E 40 0 40 0 4 1.6"}));
    EXPECT_EQ(f->EditMonnaieMt->Montant(), M("60"));
    EXPECT_EQ(f->ModeleGrille()->rowCount(), 1);
}

TEST_F(FenetreSaisieAna, SectionManquanteProposeeALaCreation) {
    ouvrir(1, 10);
    TInterceptionMessages messages;
    messages.AjouterReponse(mrNo);
    f->EditListeN1->setText(S("A"));
    f->EditListeN2->setText(S("Z"));
    entrerMontant();
    EXPECT_EQ(messages.Textes(),
              QStringList{S("La chaine de section A / Z /  n'existe pas. Voulez-vous la créer ?")});
    EXPECT_EQ(f->focusWidget(), f->EditListeN1);

    messages.Vider();
    messages.AjouterReponse(mrYes);
    messages.AjouterReponse(mrOk);
    messages.AjouterSaisie(S("Zone"));
    entrerMontant();
    ASSERT_EQ(messages.Messages().size(), 2);
    EXPECT_EQ(messages.Messages()[1].Titre, S("Ajout dans Site"));
    EXPECT_EQ(f->EditLibAna->text(), S("Zone"));

    messages.Vider();
    f->EditListeN2->clear();
    entrerMontant();
    EXPECT_EQ(messages.Textes(), QStringList{S("Tous les niveaux doivent être précisés !")});
}

TEST_F(FenetreSaisieAna, CleAutomatiqueDuCompteALActivation) {
    executerDossier(QStringLiteral("UPDATE COMPTE SET CR_CODE = \"TIERS\" WHERE CPT_CODE = \"60700000\""));
    f = std::make_unique<TFormSaisieAna>();
    // Watchdog only: the window must close by itself on its activation.
    bool fermeeParLeTest = false;
    QTimer garde;
    garde.setSingleShot(true);
    QObject::connect(&garde, &QTimer::timeout, [&] {
        fermeeParLeTest = true;
        f->QDialog::done(mrCancel);
    });
    garde.start(60000);
    EXPECT_TRUE(f->AfficherFeuille(10, 1));
    EXPECT_FALSE(fermeeParLeTest);
    EXPECT_EQ(rangs(10), L({"A/B 33.33 0 33.33 0 3.333 1.3332", "A/C 33.33 0 33.33 0 3.333 1.3332",
                            "D/E 33.34 0 33.34 0 3.334 1.3336"}));
    // A missing entry.
    EXPECT_EQ(test::messageEGestion([this] { f->AfficherFeuille(10, 77); }),
              S("Ecriture \"77\" non trouvée !"));
}

namespace {

class BalanceMuette final : public IBalanceEcriture {
public:
    void MAJBalance(const QString&, Monnaie, Monnaie, double, bool, bool, bool, bool) override {}
    void GererDerevision(const QString&, Monnaie, Monnaie, double, bool) override {}
};

} // namespace

TEST_F(FenetreSaisieAna, LeMoteurDEcritureOuvreLaFenetre) {
    test::GardeCrochets crochets(CrochetsSaisieEcriture());
    EnregistrerComptabilite();
    ASSERT_EQ(CrochetsSaisieEcriture().SaisieAnalytique, &SaisieAnalytiqueLigne);

    BalanceMuette balance;
    TGenererEcriture moteur;
    moteur.SetBalance(&balance);
    moteur.SetAnalytique(true);
    moteur.AfficherSaisieAna = true;
    ASSERT_EQ(moteur._InitEcriture(2025, 3, u'E', QStringLiteral("OD")), eeOk);
    int vue = 0;
    pendantLaSaisieAna<TFormSaisieAna>([&vue](TFormSaisieAna& fenetre) {
        vue = fenetre.LeCode();
        EXPECT_EQ(fenetre.EditMonnaieMt->Montant(), M("50"));
        fenetre.AppliquerCleRepartition(S("SOIXANTE"));
        fenetre.BitBtnValider->click();
    });
    ASSERT_EQ(moteur.AjouterLigne(15, QString(), QString(), QStringLiteral("Achat"), QString(), false, 0, 0,
                                  M("50"), Monnaie(), QStringLiteral("60700000"), 0, 0, 0, 0, u'R', QString(),
                                  Monnaie(), QString(), QString(), QString(), 1.0, 0, QString(), false,
                                  QString(), QString(), Monnaie(), QString(), 0, QString()),
              eeOk);
    const int leCode = moteur.LLignes(0).LE_CODE;
    EXPECT_EQ(vue, leCode);
    EXPECT_EQ(rangs(leCode), L({"A/B 30 0 30 0 0 0", "D/E 20 0 20 0 0 0"}));
    EXPECT_FALSE(FormSaisieAna().isVisible());
}

namespace {

// The same dossier with its web copy, which holds line 10 under its own code.
class FenetreSaisieAnaWeb : public FenetreSur<FixtureBaseWeb> {
protected:
    void creerTablesWeb() override {
        // As the accounting module connects the web copy: literals are escaped by their authors.
        AccesMoteur::SetGestionCaractereEchappement(*moteurWeb, false);
        FixtureBaseWeb::creerTablesWeb();
    }
};

} // namespace

TEST_F(FenetreSaisieAnaWeb, CopieWebAChaqueFermeture) {
    executerWeb(
        QStringLiteral("INSERT INTO LIGNE_ECRITURE (LE_CODE_MDB, ECR_CODE, LE_ORDRE) VALUES (10, 1, 1)"));
    const QString ligneWeb =
        valeurWeb(QStringLiteral("SELECT LE_CODE FROM LIGNE_ECRITURE WHERE LE_CODE_MDB = 10"));
    ASSERT_FALSE(ligneWeb.isEmpty());
    const auto rangsWeb = [&] {
        auto q = CreerObjetRequeteDAL(
            DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA,
            QStringLiteral("SELECT ANA_N1, ANA_N2, ANA_DEB_ORG, ANA_QTE, ANA_QTE2 FROM ANALYTIQUE "
                           "WHERE LE_CODE = %1 ORDER BY ANA_CODE")
                .arg(ligneWeb));
        QStringList r;
        for (q->First(); !q->Eof(); q->Next())
            r << QStringLiteral("%1/%2 %3 %4 %5")
                     .arg(q->Fields(0)->AsString(), q->Fields(1)->AsString())
                     .arg(q->Fields(2)->AsCurrency().versDouble())
                     .arg(q->Fields(3)->AsCurrency().versDouble())
                     .arg(q->Fields(4)->AsCurrency().versDouble());
        return r;
    };

    TInterceptionMessages messages;
    ouvrir(1, 10);
    saisirLigne("A", "B", "60");
    // A refused closing copies what is there already.
    f->BitBtnValider->click();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(rangsWeb(), L({"A/B 60 6 2.4"}));
    saisirLigne("D", "E", "40");
    f->BitBtnValider->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(rangsWeb(), L({"A/B 60 6 2.4", "D/E 40 4 1.6"}));

    // Opened again and a row changed: the web line's rows are replaced, not added to.
    ouvrir(1, 10);
    f->DBGridAnalytique->setCurrentIndex(f->ModeleGrille()->index(0, 0));
    toucheSaisieAna(f->DBGridAnalytique, Qt::Key_Return);
    f->EditListeN2->setText(S("C"));
    toucheSaisieAna(f->EditMonnaieMt, Qt::Key_Return);
    f->BitBtnValider->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(rangsWeb(), L({"A/C 60 6 2.4", "D/E 40 4 1.6"}));
    EXPECT_EQ(messages.Textes(), QStringList{kSolde});
}
