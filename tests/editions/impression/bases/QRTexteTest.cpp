// Text-list reports: the "#SDP" page break read back through the text export, the box of the
// management list, its dossier and firm lines, printing without preview on a recording device,
// the long title, the report form freed when the engine raises, the foundation's text printing
// through the modal preview, and the hint window's preview.
#include "FixtureEditions.h"

#include "editions/U_EnregistrementEditions.h"
#include "editions/impression/F_PrevisuGen.h"
#include "editions/impression/U_ExportTexte.h"
#include "editions/impression/U_MoteurImpression.h"
#include "editions/impression/U_QRTexte.h"
#include "foundation/fenetres/F_HintFenetre.h"
#include "foundation/noyau/U_ImpressionTexte.h"
#include "platform/CodePages.h"
#include "platform/rendu/DocumentPDF.h"
#include "platform/rendu/Rapport.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPlainTextEdit>

namespace {

// A device with one printer that records its jobs ("BeginDoc <title>", "Page", "EndDoc", "Abort");
// with Panne, its pages cannot be started.
class PeripheriqueJournal final : public TPeripheriqueImpression {
public:
    // The journal is shared with the test, which no longer holds the device once it has been given
    // to DemarrerImpression.
    explicit PeripheriqueJournal(std::shared_ptr<QStringList> journal) : journal_(std::move(journal)) {}
    // The title is logged before the page is started and the flag raised after it: when the page
    // fails, the journal keeps "BeginDoc" without "Page" and Printing() stays false.
    void BeginDoc(TOrientationImpression, const QString& Titre) override {
        journal_->append(QStringLiteral("BeginDoc ") + Titre);
        nouvellePage();
        enCours_ = true;
    }
    void NewPage() override { nouvellePage(); }
    void EndDoc() override { fin(QStringLiteral("EndDoc")); }
    void Abort() override { fin(QStringLiteral("Abort")); }
    bool Printing() const override { return enCours_; }
    bool Aborted() const override { return false; }
    // Null before the first page and again after EndDoc or Abort, as the painter lives only while
    // a page is open.
    QPainter* Canvas() override { return canevas_.get(); }
    TGeometrieImpression Geometrie(TOrientationImpression) const override {
        // The same figures serve both orientations. The last two follow from the others and must
        // change with them: 4961 - 2 × 47 = 4867 and 7016 - 2 × 47 = 6922.
        return {4961, 7016, 47, 47, 600, 600, 4867, 6922};
    }
    QStringList Imprimantes() const override { return {QStringLiteral("Bureau")}; }
    int IndexImprimante() const override { return 0; }
    // Static because the tests cannot reach the device itself; as it outlives each device, SetUp
    // and TearDown both reset it.
    static inline bool Panne = false;

private:
    // Starts a page for BeginDoc and NewPage alike; a failure is thrown before anything is logged
    // or the current painter is touched.
    void nouvellePage() {
        if (Panne)
            throw Exception(QStringLiteral("Imprimante hors ligne"));
        journal_->append(QStringLiteral("Page"));
        // The old painter must end before its image is replaced, since a QPainter may not outlive
        // the device it paints on.
        canevas_.reset();
        image_ = QImage(100, 100, QImage::Format_RGB32);
        canevas_ = std::make_unique<QPainter>(&image_);
    }
    // Common end of EndDoc and Abort; only the word written to the journal tells them apart.
    void fin(const QString& quoi) {
        canevas_.reset();
        enCours_ = false;
        journal_->append(quoi);
    }
    std::shared_ptr<QStringList> journal_;
    bool enCours_ = false;
    QImage image_;
    // Declared after image_ so that it is destroyed before it, members being destroyed in reverse
    // order.
    std::unique_ptr<QPainter> canevas_;
};

// Opens the written file again, so the count comes from the PDF itself and not from the report
// that made it.
int pagesPDF(const QString& fichier) {
    TDocumentPDF d;
    d.Ouvrir(fichier);
    return d.NombrePages();
}

// Counts the report forms of both kinds among all the widgets of the application, shown or not, so
// a form left behind unseen is found too.
int formesVivantes() {
    int n = 0;
    for (QWidget* w : QApplication::allWidgets())
        n += qobject_cast<TFormQRTexte*>(w) || qobject_cast<TFormQRTexteGestion*>(w) ? 1 : 0;
    return n;
}

class QRTexte : public FixtureEditions {
protected:
    // The failure flag is cleared before the device is installed, and the text printing is
    // registered last, over a running print service.
    void SetUp() override {
        FixtureEditions::SetUp();
        PeripheriqueJournal::Panne = false;
        DemarrerImpression(std::make_unique<PeripheriqueJournal>(journal));
        EnregistrerImpressionTexte();
    }
    // The timer goes first, so that no tick can act on a window while the rest is taken down; the
    // base fixture comes last.
    void TearDown() override {
        minuterie.reset();
        PeripheriqueJournal::Panne = false;
        DefinirImprimeurTexte({});
        ArreterImpression();
        FixtureEditions::TearDown();
    }
    // The report's text export: one line of the file each, without the quotes and ";".
    QStringList texte(::QuickRep& rapport) {
        const QString fichier = dossier.fichier(QStringLiteral("export.txt"));
        // The filter writes the file during ExportToFilter; the lines are read back only
        // afterwards.
        TTexteExportFilter filtre(fichier);
        rapport.ExportToFilter(filtre);
        QStringList lignes;
        // The file holds ANSI text, decoded line by line; cutting at the line feed leaves a
        // carriage return, removed with the quotes and separators. A quote or ";" in the printed
        // text would be lost as well.
        for (const QByteArray& l : test::lireFichier(fichier).split('\n'))
            lignes << AnsiVersUnicode(l).remove(u'\r').remove(u'"').remove(u';');
        return lignes;
    }
    // Runs f when the preview window shows modally, then closes it (once, while the test runs).
    void quandApercu(std::function<void(TFormPrevisuGen&)> f) {
        // To be called before the code that opens the preview: that call blocks, and the timer
        // fires from the event loop the modal window runs.
        minuterie = std::make_unique<QTimer>();
        minuterie->setInterval(10);
        // The action is copied into the connection, and the timer is its context object, so
        // destroying the timer also drops the action.
        QObject::connect(minuterie.get(), &QTimer::timeout, minuterie.get(), [this, f] {
            // Until the active modal window is a preview, the tick does nothing and the next one,
            // 10 ms later, looks again.
            auto* p = qobject_cast<TFormPrevisuGen*>(QApplication::activeModalWidget());
            if (!p)
                return;
            // Stopped before the action runs: if the action handled events, a further tick would
            // enter it a second time.
            minuterie->stop();
            apercus += 1;
            f(*p);
            // Closing the window ends its modal loop and lets the blocked call of the test return.
            p->close();
        });
        minuterie->start();
    }
    std::unique_ptr<QTimer> minuterie;
    std::shared_ptr<QStringList> journal = std::make_shared<QStringList>();
    int apercus = 0;
};

TEST_F(QRTexte, SautDePage) {
    struct Cas {
        QStringList lignes;
        int pages;
        QStringList imprimees; // in order, the page breaks shown as "|"
    };
    // The marker is trimmed but its case counts: " #SDP " breaks the page, "#sdp" is printed as
    // text. A marker on the last line adds no empty page.
    const Cas cas[] = {{{QStringLiteral("A"), QStringLiteral(" #SDP "), QStringLiteral("B")},
                        2,
                        {QStringLiteral("A"), QStringLiteral("|"), QStringLiteral("B")}},
                       {{QStringLiteral("A"), QStringLiteral("#sdp"), QStringLiteral("B")},
                        1,
                        {QStringLiteral("A"), QStringLiteral("#sdp"), QStringLiteral("B")}},
                       {{QStringLiteral("A"), QStringLiteral("#SDP")}, 1, {QStringLiteral("A")}}};
    for (bool gestion : {false, true}) {
        for (const Cas& c : cas) {
            // Held through the common base, so that the checks below serve both forms; Remplir is
            // called on the concrete type before the move.
            std::unique_ptr<TFicheBDD> fiche;
            if (gestion) {
                auto f = std::make_unique<TFormQRTexteGestion>();
                f->Remplir(QStringLiteral("Liste"), c.lignes);
                fiche = std::move(f);
            } else {
                auto f = std::make_unique<TFormQRTexte>();
                f->Remplir(QStringLiteral("Liste"), c.lignes);
                fiche = std::move(f);
            }
            // The page count is read after Prepare, which lays the report out.
            fiche->QuickRep->Prepare();
            EXPECT_EQ(fiche->QuickRep->PageCount(), c.pages) << c.lignes.join(u',').toStdString() << gestion;
            QStringList vues;
            for (const QString& l : texte(*fiche->QuickRep)) {
                // The line with the page number marks the change of page, and nothing is noted
                // while no text has been seen. Whether that line comes before or after the text of
                // its page, A and B on two pages give A, |, B once a trailing "|" is removed.
                if (l.contains(QStringLiteral("Page - ")) && !vues.isEmpty())
                    vues << QStringLiteral("|");
                else if (l == u"A" || l == u"B" || l.contains(u'#'))
                    vues << l;
            }
            // constLast() needs a list that is not empty, hence the first test.
            if (!vues.isEmpty() && vues.constLast() == u"|")
                vues.removeLast();
            EXPECT_EQ(vues, c.imprimees) << c.lignes.join(u',').toStdString() << gestion;
        }
    }
}

// The box: left and right edges on every line, the bottom edge under the last line only; the
// dossier line and the firm's name.
TEST_F(QRTexte, CadreEtEnTeteDeGestion) {
    for (bool avecDossier : {true, false}) {
        // Set before the form is built, so that its construction and its filling both see the same
        // dossier.
        ContexteGestion().EnregDossier.DOS_CODE = avecDossier ? QStringLiteral("0002") : QString();
        TFormQRTexteGestion f(QStringLiteral("CGLI"));
        f.Remplir(QStringLiteral("Compte-rendu"),
                  {QStringLiteral("un"), QStringLiteral("deux"), QStringLiteral("trois")});
        QStringList bords;
        TQRStringsBand& bande = *f.QRStringsBand;
        // The band's own handler is kept and called from the new one, so that watching the edges
        // does not change how the report prints.
        const TQRBandAfterPrint apres = bande.AfterPrint();
        bande.SetAfterPrint([&](TQRCustomBand& b, bool imprimee) {
            // One word for each printed line: G for the left edge, D for the right, B for the
            // bottom. Three lines must give GD, GD, GDB.
            bords << QString::fromLatin1(b.Frame.DrawLeft ? "G" : "") +
                         QString::fromLatin1(b.Frame.DrawRight ? "D" : "") +
                         QString::fromLatin1(b.Frame.DrawBottom ? "B" : "");
            if (apres)
                apres(b, imprimee);
        });
        f.QuickRep->Prepare();
        EXPECT_EQ(bords, (QStringList{QStringLiteral("GD"), QStringLiteral("GD"), QStringLiteral("GDB")}));
        // The firm's code A stands directly before the dossier's, 0002. Without a code the name is
        // left out as well, although DOS_RS is still set in the context.
        EXPECT_EQ(f.QRLabelNomDossier->Caption(),
                  avecDossier ? QStringLiteral(" A0002 - Boulangerie du Port") : QStringLiteral(" A - "));
        EXPECT_EQ(f.QRLabelNomCabinet->Caption(), QStringLiteral("Lefebvre Martin et Associés SA"));
    }
}

// Apercu false prints on the current printer without any preview; a long title wraps inside the
// header.
TEST_F(QRTexte, ImpressionDirecteEtTitreLong) {
    TQRTexte q;
    q.Titre = QStringLiteral("Liste");
    q.SetDonnees({QStringLiteral("A"), QStringLiteral("#SDP"), QStringLiteral("B")});
    q.Apercu = false;
    // Armed with an empty action only to count: a preview shown by mistake would be closed and
    // counted instead of blocking the test.
    quandApercu([](TFormPrevisuGen&) {});
    q.Imprimer();
    // Gives a due tick the chance to run before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(apercus, 0);
    // One job with two pages: the "#SDP" line between A and B starts the second.
    EXPECT_EQ(*journal, (QStringList{QStringLiteral("BeginDoc Liste"), QStringLiteral("Page"),
                                     QStringLiteral("Page"), QStringLiteral("EndDoc")}));
    EXPECT_EQ(formesVivantes(), 0);

    const QString long_ =
        QStringLiteral("Compte-rendu du traitement de vérification des liens GED de tous les dossiers du "
                       "cabinet, du premier au dernier, sorties comprises");
    TFormQRTexte f;
    f.Remplir(long_, {QStringLiteral("ligne")});
    int lignesTitre = 0;
    // Each piece of the wrapped title is a part of the full text. Empty lines are ruled out
    // because every string contains the empty one; two pieces or more prove the wrap.
    for (const QString& l : texte(*f.QuickRep))
        lignesTitre += long_.contains(l) && !l.isEmpty() ? 1 : 0;
    EXPECT_GE(lignesTitre, 2);
}

// The engine's failure goes on to the caller and the report form goes with the call.
TEST_F(QRTexte, FormeLibereeQuandLeMoteurEchoue) {
    // Stays set for both report classes; TearDown clears it, even if a check fails.
    PeripheriqueJournal::Panne = true;
    for (bool gestion : {false, true}) {
        try {
            if (gestion) {
                TQRTexteGestion q;
                q.Apercu = false;
                q.Imprimer();
            } else {
                TQRTexte q;
                q.Apercu = false;
                q.Imprimer();
            }
            // Reached only when no exception came; ADD_FAILURE does not leave the test, so the
            // other class is still tried.
            ADD_FAILURE() << gestion;
        } catch (const std::exception& e) {
            EXPECT_EQ(MessageException(e), QStringLiteral("Imprimante hors ligne"));
        }
        // Checked outside the try block, once unwinding has destroyed the report object.
        EXPECT_EQ(formesVivantes(), 0) << gestion;
    }
}

// The foundation's text printing: the management header picks the management list, shown in the
// modal preview, which Imprimer waits for; the title names the document.
TEST_F(QRTexte, ImpressionDeLaFondation) {
    for (bool gestion : {true, false}) {
        TTexteAImprimer t;
        t.Titre = QStringLiteral("Compte-rendu de traitement");
        t.Donnees = {QStringLiteral("Dossier 0002 : 3 références")};
        t.EnteteGestion = gestion;
        QString vu;
        bool bandeGestion = false;
        // The locals can be captured by reference because ImprimerTexte returns only after the
        // preview, and with it this action, is over.
        quandApercu([&](TFormPrevisuGen& p) {
            vu = p.windowTitle();
            // The label for the firm's name tells the management list from the plain one, so its
            // presence must follow EnteteGestion.
            bandeGestion =
                !p.QuickRepActif()->ControlesCommencantPar(QStringLiteral("QRLabelNomCabinet")).isEmpty();
            // Exported from within the preview, while its report still exists; the page count is
            // read from the file afterwards.
            p.ExportQuickRepFichierPDF(dossier.fichier(QStringLiteral("liste.pdf")), false, false, false);
        });
        EXPECT_TRUE(ImprimerTexte(t));
        EXPECT_EQ(vu, QStringLiteral("Compte-rendu de traitement"));
        EXPECT_EQ(bandeGestion, gestion);
        EXPECT_EQ(pagesPDF(dossier.fichier(QStringLiteral("liste.pdf"))), 1);
        EXPECT_EQ(formesVivantes(), 0);
    }
    // ExportPDF writes without showing anything.
    TQRTexteGestion q;
    q.SetDonnees({QStringLiteral("a"), QStringLiteral("#SDP"), QStringLiteral("b")});
    // No timer is running at this point, so a modal window opened by mistake would hold the test
    // up here.
    q.ExportPDF(dossier.fichier(QStringLiteral("deux.pdf")));
    EXPECT_EQ(pagesPDF(dossier.fichier(QStringLiteral("deux.pdf"))), 2);
}

// The hint window's preview shows its text.
TEST_F(QRTexte, ApercuDeLaFenetreDInformation) {
    // A QPointer, since the window deletes itself: it becomes null at that moment and the last
    // check can see it.
    QPointer<TFormHintFenetre> hint =
        new TFormHintFenetre(nullptr, QStringLiteral("Première ligne\nSeconde ligne"), true,
                             QStringLiteral("Aide"), QString(), QString());
    QStringList lignes;
    QString titre;
    quandApercu([&](TFormPrevisuGen& p) {
        titre = p.windowTitle();
        // The items are copied out while the preview is open. The cast relies on the band of that
        // name being a TQRStringsBand.
        lignes =
            static_cast<TQRStringsBand*>(p.QuickRepActif()->ChercherBande(QStringLiteral("QRStringsBand")))
                ->Items;
    });
    // Returns once the timer has closed the preview, so the title and the lines are filled in when
    // they are compared.
    hint->XPBitBtnApercuClick();
    EXPECT_EQ(titre, QStringLiteral("Aide"));
    EXPECT_EQ(lignes, (QStringList{QStringLiteral("Première ligne"), QStringLiteral("Seconde ligne")}));
    // The test runs no event loop that would carry out a deferred deletion, so it is delivered by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(hint.isNull());
}

} // namespace
