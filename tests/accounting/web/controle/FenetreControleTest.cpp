// The integration control window offscreen, through its components' names: shown only on a
// difference or when forced, the filter box and the red frames, the debit and credit columns, the
// publication label, the failure of a query, and the edition printed to PDF with totals equal to
// the grid's.
#include "accounting/entries/web/F_ControlRecupWeb.h"
#include "accounting/entries/web/F_EditionControlRecupWeb.h"
#include "editions/impression/F_PrevisuGen.h"
#include "foundation/noyau/U_CreerFiches.h"
#include "platform/Plateforme.h"
#include "platform/dataset/TModeleDataSet.h"
#include "platform/rendu/DocumentPDF.h"
#include "platform/rendu/Rapport.h"
#include "tests/accounting/web/controle/FixtureControle.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtPdf/QPdfDocument>
#include <QtPdf/QPdfSelection>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Counts the showings of a window and runs an action once it is up (its modal loop running).
class PendantAffichage : public QObject {
public:
    // The event filter only sees events from here on, so build the object before calling
    // ControlerRecupWeb. An empty Action is accepted: showings are still counted and the window is
    // still closed.
    PendantAffichage(TFormControlRecupWeb& Fenetre, std::function<void(TFormControlRecupWeb&)> Action)
        : fenetre_(Fenetre), action_(std::move(Action)) {
        Fenetre.installEventFilter(this);
    }
    // Touches the window, so this object must die before it. As a local of the test body it does:
    // TearDown deletes the window later.
    ~PendantAffichage() override { fenetre_.removeEventFilter(this); }
    int affichages = 0;

protected:
    // Returns false so that the window still handles its own events; the filter only observes.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show) {
            ++affichages;
            // The Show event comes before the modal loop is running, so the action is posted with
            // a zero timer and runs once the loop turns. Passing this as context drops the call if
            // the object is destroyed first.
            QTimer::singleShot(0, this, [this] {
                if (action_)
                    action_(fenetre_);
                // Without this click the modal loop would wait for a user and the test would hang.
                // A failed ASSERT inside the action returns from the action alone, so the click
                // still happens; the visibility check covers an action that has already closed the
                // window.
                if (fenetre_.isVisible())
                    fenetre_.BitBtnFermer->click();
            });
        }
        return false;
    }

private:
    TFormControlRecupWeb& fenetre_;
    std::function<void(TFormControlRecupWeb&)> action_;
};

// ControlerRecupWeb blocks while the window is up, so what concerns the visible window is checked
// inside a PendantAffichage action, and what concerns the return value after the call.
class FenetreControle : public FixtureControle {
protected:
    void SetUp() override {
        FixtureControle::SetUp();
        // An ASSERT failing in the base SetUp only leaves that function; without this test the
        // window would be created on a half-built fixture.
        if (HasFatalFailure())
            return;
        CreerFiche<TFormControlRecupWeb>(FormControlRecupWeb);
    }
    // The edition exists only in tests that print; deleting a null pointer does nothing. Both
    // windows go before the base fixture takes its databases down.
    void TearDown() override {
        delete FormEditionControlRecupWeb;
        delete FormControlRecupWeb;
        FixtureControle::TearDown();
    }
    static void publication(int Mode, const QDate& Date) {
        executerDossier(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_MODE_PUBLICATION_TESSALD = %1, "
                                       "PAR_DATE_VALEUR_TESSALD = %2")
                            .arg(Mode)
                            .arg(DateEnJour(Date)));
        // The UPDATE goes around the open parameter table, which has to be reloaded for the new
        // mode and date to be seen through it.
        rafraichir({&TDataModuleBDDCompta::TablePARAMETRE});
    }
    // The first entry, an entry on accounts only the dossier has, and a web copy of the first
    // whose purchase differs by a cent.
    static void ecartsDUnCentime() {
        // Resulting debits: 0.10 + 0.20 + 0.06 + 5 = 5.36 on the dossier against 0.31 + 0.06 =
        // 0.37 on the web, a gap of 4.99. Credits: 0.36 + 5 = 5.36 against 0.36, a gap of 5. The
        // tests below rely on these amounts.
        premiereEcriture();
        ecritureLocale(2, kAvril, QDate(), {{"21540000", "5", "0"}, {"C000001", "0", "5"}});
        ecritureWeb(101, 1, kMars, QDate(2025, 4, 1),
                    {{"60700000", "0.31", "0"}, {"44566000", "0.06", "0"}, {"F000123", "0", "0.36"}});
    }
    // Reads through the model, so the list follows the current filter and row order.
    static QStringList comptesGrille(const TFormControlRecupWeb& f) {
        QStringList r;
        for (int l = 0; l < f.DataSourceCtrl->rowCount(); ++l)
            r << f.DataSourceCtrl->index(l, 0).data().toString();
        return r;
    }
};

TEST_F(FenetreControle, IdenticalLedgersShowNothingUnlessForced) {
    premiereEcriture();
    premiereCopieWeb();
    TFormControlRecupWeb* fenetre = FormControlRecupWeb;
    {
        // The inner scope removes this filter before the second one is installed; otherwise both
        // would act on the forced showing.
        PendantAffichage pendant(*fenetre, nullptr);
        EXPECT_TRUE(ControlerRecupWeb(0, false));
        EXPECT_EQ(pendant.affichages, 0);
    }
    EXPECT_EQ(FormControlRecupWeb, fenetre); // made once, then reused
    EXPECT_EQ(fenetre->DerEcritureQuorel(), 0);

    // Guards against an action that never runs: its expectations would be skipped and the test
    // would pass without checking anything.
    bool vu = false;
    PendantAffichage pendant(*fenetre, [&](TFormControlRecupWeb& f) {
        vu = true;
        EXPECT_EQ(f.windowTitle(), S("Contrôle de l'intégration i-Ordane Vantor"));
        EXPECT_EQ(f.LabelResultat->text(), S("Le contrôle n'a décelé aucun écart."));
        EXPECT_NE(f.LabelResultat->palette().color(QPalette::WindowText), QColor(Qt::red));
        EXPECT_FALSE(f.LabelConseil->isVisible());
        EXPECT_FALSE(f.CheckBoxEcarts->isChecked());
        EXPECT_FALSE(f.CheckBoxEcarts->isEnabled());
        EXPECT_FALSE(f.BitBtnEdition->isEnabled());
        EXPECT_EQ(f.LabelPublication->text(), S("Consultation des comptes actualisée en temps réel"));
        EXPECT_EQ(f.DataSourceCtrl->rowCount(), 3);
        for (int l = 0; l < 3; ++l)
            EXPECT_FALSE(f.LigneEncadree(l)) << l;
        EXPECT_EQ(f.LabelDebitCE->text(), S("0,36"));
        EXPECT_EQ(f.LabelEcartSolde->text(), f.LabelSoldeCE->text());
    });
    // Forcing shows the window although the control succeeds. Code 101 is the only web entry and
    // copies local entry 1, so both sides still agree.
    EXPECT_TRUE(ControlerRecupWeb(101, true));
    EXPECT_TRUE(vu);
    EXPECT_EQ(fenetre->DerEcritureQuorel(), 101);
}

TEST_F(FenetreControle, DifferencesShowTheFilteredGridAndItsColumns) {
    ecartsDUnCentime();
    // The date falls after both local entries, so neither is left out and the totals keep their
    // 5.36.
    publication(4, QDate(2025, 12, 31));
    bool vu = false;
    PendantAffichage pendant(*FormControlRecupWeb, [&](TFormControlRecupWeb& f) {
        vu = true;
        EXPECT_EQ(f.LabelResultat->text(), S("Le contrôle a décelé des écarts."));
        EXPECT_EQ(f.LabelResultat->palette().color(QPalette::WindowText), QColor(Qt::red));
        EXPECT_TRUE(f.LabelConseil->isVisible());
        EXPECT_EQ(f.LabelConseil->text(),
                  S("Si après vérification du dossier des écarts subsistent, nous vous conseillons "
                    "de republier le dossier sur le web."));
        EXPECT_TRUE(f.BitBtnEdition->isEnabled());
        EXPECT_EQ(f.LabelPublication->text(),
                  S("Consultation des comptes actualisée à la date du 31/12/2025"));
        EXPECT_EQ(f.LabelDebitCE->text(), S("5,36"));
        EXPECT_EQ(f.LabelDebitIC->text(), S("0,37"));
        EXPECT_EQ(f.LabelEcartDebit->text(), S("4,99"));
        // The dossier balances to 0 while the web has 0.37 - 0.36 = 0.01, hence 0 - 0.01.
        EXPECT_EQ(f.LabelEcartSolde->text(), S("-0,01"));

        // Only the accounts whose balances differ, none of them framed.
        ASSERT_TRUE(f.CheckBoxEcarts->isChecked());
        // click() does nothing on a disabled box, so going on would check the wrong view.
        ASSERT_TRUE(f.CheckBoxEcarts->isEnabled());
        EXPECT_EQ(comptesGrille(f), (QStringList{S("21540000"), S("60700000"), S("C000001")}));
        // Row 0 is 21540000 in both views: unframed here, framed once the filter is off. The frame
        // thus depends on the box as well as on the gap.
        EXPECT_FALSE(f.LigneEncadree(0));
        // Every account, the differing ones framed in red.
        f.CheckBoxEcarts->click();
        EXPECT_EQ(comptesGrille(f),
                  (QStringList{S("21540000"), S("44566000"), S("60700000"), S("C000001"), S("F000123")}));
        // Gaps by row: 5, 0, -0.01, -5, 0. The VAT (0.06) and the supplier (0.36) agree on both
        // sides.
        const bool encadrees[] = {true, false, true, true, false};
        for (int l = 0; l < 5; ++l)
            EXPECT_EQ(f.LigneEncadree(l), encadrees[l]) << l;
        EXPECT_EQ(f.DataSourceCtrl->index(2, 4).data().toString(), S("-0,01"));
        // Lets the repaint caused by the click finish before the pixels are read.
        QApplication::processEvents();
        const QImage image = f.DBGridCtrl->viewport()->grab().toImage();
        const auto bordHaut = [&](int Ligne) {
            const QRect r = f.DBGridCtrl->visualRect(f.DataSourceCtrl->index(Ligne, 0));
            // visualRect and the grabbed image share the viewport's coordinates, which match pixel
            // for pixel at a device pixel ratio of 1. The 20 pixels to the right keep the sample
            // on the top edge, away from the corner.
            return QColor(image.pixel(r.left() + 20, r.top()));
        };
        EXPECT_EQ(bordHaut(0), QColor(Qt::red));
        EXPECT_NE(bordHaut(1), QColor(Qt::red));

        // The debit and credit masses: hidden, then shown at their widths.
        const QStringList masses{S("Débit"),  S("Débit i-DareduDarera"),  S("Ecart débit"),
                                 S("Crédit"), S("Crédit i-DareduDarera"), S("Ecart crédit")};
        // Titles must be right even while the columns are hidden; column 5 maps to the first
        // title, column 10 to the last.
        for (int c = 5; c < 11; ++c) {
            EXPECT_EQ(f.DataSourceCtrl->headerData(c, Qt::Horizontal).toString(), masses.at(c - 5));
            EXPECT_TRUE(f.DBGridCtrl->isColumnHidden(c)) << c;
        }
        f.CheckBoxMasses->click();
        for (int c = 5; c < 11; ++c) {
            EXPECT_FALSE(f.DBGridCtrl->isColumnHidden(c)) << c;
            // Columns 6 and 9 carry the two longer titles. Together the six take 4 x 100 + 2 x 115
            // = 630 pixels, which is what squeezes the label column down to its minimum.
            EXPECT_EQ(f.DBGridCtrl->columnWidth(c), c == 6 || c == 9 ? 115 : 100) << c;
        }
        EXPECT_EQ(f.DBGridCtrl->columnWidth(1), 200); // the label keeps its least width
        f.CheckBoxMasses->click();
        EXPECT_TRUE(f.DBGridCtrl->isColumnHidden(5));
        EXPECT_GE(f.DBGridCtrl->columnWidth(1), 200);
    });
    EXPECT_FALSE(ControlerRecupWeb(0, false));
    EXPECT_TRUE(vu);
}

// Whatever the window's width, down to 800 pixels, the balance and gap columns stay in the grid's
// viewport: the label column takes what is left of the viewport once it has its new width.
TEST_F(FenetreControle, BalanceAndGapColumnsStayInView) {
    ecartsDUnCentime();
    bool vu = false;
    PendantAffichage pendant(*FormControlRecupWeb, [&](TFormControlRecupWeb& f) {
        vu = true;
        // Growing and shrinking are both covered: a label width kept from a wider window would
        // push the balance and gap columns out of view.
        for (int largeur : {1200, 800, 1000, 800}) {
            f.resize(largeur, f.height());
            QApplication::processEvents();
            // A minimum size above the requested width would make the checks below measure another
            // width.
            ASSERT_EQ(f.width(), largeur);
            const QHeaderView* h = f.DBGridCtrl->horizontalHeader();
            // Column 4 is the last visible one, since the debit and credit columns start hidden;
            // its right edge must fit in the viewport.
            EXPECT_LE(h->sectionViewportPosition(4) + h->sectionSize(4), f.DBGridCtrl->viewport()->width())
                << largeur;
            EXPECT_EQ(f.DBGridCtrl->horizontalScrollBar()->maximum(), 0) << largeur;
            EXPECT_GE(f.DBGridCtrl->columnWidth(1), 200) << largeur;
        }
    });
    EXPECT_FALSE(ControlerRecupWeb(0, false));
    EXPECT_TRUE(vu);
}

TEST_F(FenetreControle, AFailingQueryIsShownOnceAndAbortsSilently) {
    premiereEcriture();
    // The web copy without its entry lines: the comparison's query fails.
    executerWeb(QStringLiteral("DROP TABLE LIGNE_ECRITURE"));
    // Must exist before the call, so that the error message is collected.
    TInterceptionMessages messages;
    PendantAffichage pendant(*FormControlRecupWeb, nullptr);
    // Even forced, the window must not appear: the exception leaves before the showing, and EAbort
    // follows the one message already displayed.
    EXPECT_THROW(ControlerRecupWeb(0, true), EAbort);
    EXPECT_EQ(messages.Textes().size(), 1);
    EXPECT_EQ(pendant.affichages, 0);
}

// The edition prints the accounts whose balances differ; its running totals are those of the
// printed lines, and a second print starts them again.
TEST_F(FenetreControle, TheEditionPrintsTheDifferencesWithTheGridsTotals) {
    ecartsDUnCentime();
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString pdf = dossier.filePath(QStringLiteral("controle.pdf"));
    int previsualisations = 0;
    bool filtreEnImpression = false;
    // Stands in for the preview: it runs inside the click on the edition button, exports the
    // prepared report and returns no preview form.
    const auto precedente = DefinirFabriquePrevisuFiche([&](TFicheBDD& Fiche) -> TFormPrevisuGen* {
        ++previsualisations;
        // Only observable here, since the box is back to its former state once the click returns.
        filtreEnImpression = FormControlRecupWeb->CheckBoxEcarts->isChecked();
        EXPECT_TRUE(Fiche.QuickRep->Prepared());
        EXPECT_TRUE(ExporterQuickRepEnPDF(*Fiche.QuickRep, pdf));
        return nullptr;
    });
    // Restores the factory even when an ASSERT leaves the test early; the lambda refers to locals
    // of this test and must not outlive them.
    const auto remettre = qScopeGuard([&] { DefinirFabriquePrevisuFiche(precedente); });

    TFormEditionControlRecupWeb* edition = nullptr;
    PendantAffichage pendant(*FormControlRecupWeb, [&](TFormControlRecupWeb& f) {
        // Starting unchecked proves that printing sets the filter itself, then restores it.
        f.CheckBoxEcarts->click(); // every account shown
        for (int fois = 0; fois < 2; ++fois) {
            f.BitBtnEdition->click();
            ASSERT_NE(FormEditionControlRecupWeb, nullptr);
            if (!edition)
                edition = FormEditionControlRecupWeb;
            EXPECT_EQ(FormEditionControlRecupWeb, edition);
            EXPECT_TRUE(filtreEnImpression);
            EXPECT_FALSE(f.CheckBoxEcarts->isChecked()); // put back
            const TFormEditionControlRecupWeb& e = *edition;
            EXPECT_EQ(MontantEnTexteSQL(e.TotalEcart), QStringLiteral("-0.01"));
            // The printed gap equals that of the whole ledgers because the accounts left out have
            // a gap of zero: 5 - 0.01 - 5 = -0.01.
            EXPECT_EQ(e.EcartSolde, f.Resultat().Ecarts.Solde);
            EXPECT_EQ(e.QRLabelEcartSolde->Caption(), f.LabelEcartSolde->text());
            // Sums of the printed lines only: debit 5 + 0.30 = 5.30, without the VAT's 0.06, and
            // balance 5 + 0.30 - 5 = 0.30. Totals not reset would give 0.60 for that balance on
            // the second round.
            const QStringList totaux{MontantEnTexteSQL(e.TotalSolde), MontantEnTexteSQL(e.TotalSoldei),
                                     MontantEnTexteSQL(e.DebitCE),    MontantEnTexteSQL(e.CreditCE),
                                     MontantEnTexteSQL(e.SoldeCE),    MontantEnTexteSQL(e.DebitIC),
                                     MontantEnTexteSQL(e.CreditIC),   MontantEnTexteSQL(e.SoldeIC),
                                     MontantEnTexteSQL(e.EcartDebit), MontantEnTexteSQL(e.EcartCredit)};
            // 21540000, 60700000 and C000001 printed; 44566000 and F000123 agree and are left out.
            EXPECT_EQ(totaux, (QStringList{S("0.3"), S("0.31"), S("5.3"), S("5"), S("0.3"), S("0.31"), S("0"),
                                           S("0.31"), S("4.99"), S("5")}));
        }
    });
    EXPECT_FALSE(ControlerRecupWeb(0, false));
    EXPECT_EQ(previsualisations, 2);
    ASSERT_NE(edition, nullptr);
    EXPECT_EQ(edition->FctCode(), QStringLiteral("TDOS"));
    EXPECT_EQ(edition->windowTitle(), S("Contrôle de l'intégration Quorel"));

    TDocumentPDF document;
    document.Ouvrir(pdf);
    // Page 0 is read next, so an empty document must stop the test here.
    ASSERT_EQ(document.NombrePages(), 1);
    const QString texte = document.Document().getAllText(0).text();
    for (const char* attendu :
         {"Contrôle de l'intégration i-Ordane Vantor", "Comptabilité Vantor", "Quorel", "21540000",
          "Matériel industriel", "60700000", "C000001", "Totaux", "-0,01", "4,99"})
        EXPECT_TRUE(texte.contains(S(attendu))) << attendu;
    // The supplier is 0.36 on both sides; finding it would mean the filter did not reach the
    // printed page.
    EXPECT_FALSE(texte.contains(S("F000123")));
    EXPECT_TRUE(texte.contains(RaisonSocialeCabinetCourant()));
}

} // namespace
