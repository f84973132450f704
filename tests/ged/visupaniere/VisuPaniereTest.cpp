// The basket viewer and the add-document window against a loopback portal: document types of
// three families, a basket of small PDF files written by our PDF output, reservation, transfer,
// deletion and upload statuses set by each test. Message boxes are intercepted; the file dialogs
// are answered by a timer that fills the dialog shown.
#include "ged/F_AjouterDocVarlo.h"
#include "ged/F_VisuPanierePDF.h"

#include "environment/gestion/U_ContexteGestion.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "environment/yavclient/U_DonneesVarlo.h"
#include "foundation/echanges/U_UtilsDiversMail.h"
#include "foundation/echanges/U_WebPostService.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_Cryptage.h"
#include "ged/U_PaniereGED.h"
#include "platform/Plateforme.h"
#include "platform/rendu/DocumentPDF.h"
#include "platform/rendu/ImpressionPDF.h"
#include "tests/ged/support/Textes.h"
#include "tests/support/Dossiers.h"
#include "tests/support/DoubleYavClient.h"
#include "tests/support/GardeCrochets.h"
#include "tests/support/ServeurHttp.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <gtest/gtest.h>
#include <mutex>
#include <nlohmann/json.hpp>

using test::ReponseHttp;
using test::RequeteHttp;
using test::ServeurHttp;

namespace {

// Writes a PDF with the given number of pages and returns its bytes, which the tests compare with
// what the viewer downloaded or saved.
QByteArray pdf(const QString& chemin, int pages) {
    TWPPDFPrinter p;
    p.Filename = chemin;
    p.BeginDoc();
    for (int i = 0; i < pages; ++i) {
        p.StartPage(794, 1123, 96, 96);
        p.Canvas()->drawText(100, 100, QStringLiteral("Page %1").arg(i + 1));
        p.EndPage();
    }
    // The document must be ended before the file is read back, or the bytes returned could be
    // incomplete.
    p.EndDoc();
    return test::lireFichier(chemin);
}

// Answers the file dialog that shows next with the files given (folder and names), or cancels it.
class DialogueFichiers {
public:
    // Must be built before the call that opens the dialog: that call blocks, and the timer then
    // runs inside the dialog's own event loop. The tests keep it in a small scope so that it stops
    // with the call.
    explicit DialogueFichiers(QString dossier, QStringList noms)
        : dossier_(std::move(dossier)), noms_(std::move(noms)) {
        minuterie_.setInterval(10);
        QObject::connect(&minuterie_, &QTimer::timeout, [this] {
            // Each tick does nothing until a file dialog is the active modal widget, so it may
            // start long before the dialog shows.
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d)
                return;
            // The folder is set first because the names given are relative to it.
            d->setDirectory(dossier_);
            // An empty list of names stands for the user cancelling.
            if (noms_.isEmpty()) {
                d->reject();
                return;
            }
            // Several names go in one field, each in double quotes and parted by spaces, as
            // "a.pdf" "b.pdf". A single name is typed bare.
            QStringList cites;
            for (const QString& n : noms_)
                cites << u'"' + n + u'"';
            // "fileNameEdit" is the object name inside Qt's own dialog. A native system dialog has
            // no such child, so these tests need the Qt one.
            d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                ->setText(noms_.size() == 1 ? noms_.first() : cites.join(u' '));
            // accept is protected in QFileDialog but public in QDialog. The cast makes it
            // callable, and the virtual call still runs the file dialog's version.
            static_cast<QDialog*>(d)->accept(); // reaches the dialog's own accept
        });
        minuterie_.start();
    }

private:
    QString dossier_;
    QStringList noms_;
    QTimer minuterie_;
};

// One basket document as the portal double serves it. The number is sent as text in the JSON
// answers, and the defaults describe a free document without a comment.
struct Document {
    qint64 id;
    const char* nom;
    const char* extension;
    bool reserve = false;
    const char* commentaire = "";
};

// Runs the viewer against a local server whose answers come from the fields at the end of the
// class. A test sets these fields, acts on the form, then reads the form, the message boxes and
// the requests received. The fields are shared with the server's handler, hence the lock.
class PortailVisuPaniere : public ::testing::Test {
protected:
    void SetUp() override {
        // These two values come back in the download address, "/downloadDocument/c1/u1/", which
        // the handler matches literally. Changing one side alone makes each download a 404.
        CollecterLigneDeCommande(
            {QCoreApplication::applicationFilePath(), QStringLiteral("/CNX=c1"), QStringLiteral("/UUID=u1")});
        // The two files differ in their page count, so the page label alone tells which document
        // is shown.
        deuxPages = pdf(dossier.fichier(QStringLiteral("deux.pdf")), 2);
        unePage = pdf(dossier.fichier(QStringLiteral("une.pdf")), 1);
        serveur = std::make_unique<ServeurHttp>([this](const RequeteHttp& r) { return repondre(r); });
        const int port = serveur->port();
        crochets->ModeAccesClient = [] { return true; };
        // The port is captured by value because the hook is called after SetUp has returned and
        // its local variable is gone.
        crochets->ParametrerServicePortail = [port](TWebPostService& w) {
            w.SetHeader(QStringLiteral("Content-Type: application/json"));
            w.SetServer(QStringLiteral("127.0.0.1"));
            w.SetPort(port);
        };
        // Three free PDF documents give the middle one a neighbour on both sides, which the
        // selection tests rely on.
        documents = {{11, "alpha", "PDF", false, "à voir"}, {12, "beta", "PDF"}, {13, "gamma", "PDF"}};
    }
    // The command line is shared by the whole process, so the connection parameters are taken off
    // again for the tests that follow.
    void TearDown() override { CollecterLigneDeCommande({QCoreApplication::applicationFilePath()}); }

    // Answers one request from the fields, chosen by its address. A branch that sets no status
    // keeps the default, which the messages show as "200 OK".
    ReponseHttp repondre(const RequeteHttp& r) {
        std::lock_guard<std::mutex> garde(verrou);
        const QByteArray c = r.cible;
        ReponseHttp rep;
        // The status text matters as well: the viewer's messages quote both, as in "500 Erreur".
        auto statut = [&rep](int s) {
            rep.statut = s;
            rep.texteStatut = s < 300 ? "OK" : "Erreur";
        };
        if (c.endsWith("/PANIERE/getTypesDocuments")) {
            statut(statutTypes);
            // Two types are of family 1, one of family 4 and one of family 2, so a filter by
            // family gives lists of different lengths.
            rep.corps =
                typesVides
                    ? QByteArray("[]")
                    : R"([{"idID":"1","sLibelle":"Achats","famille":1},{"idID":"2","sLibelle":"Ventes","famille":4},)"
                      R"({"idID":"3","sLibelle":"Divers","famille":2},{"idID":"5","sLibelle":"Frais","famille":1}])";
        } else if (c.contains("/PANIERE/GetDocument/")) {
            // The single-document address has a capital "G" and the list address a small one, and
            // the comparison keeps case. The id is the last part of the address; an unknown one
            // leaves the body empty.
            const QByteArray id = c.mid(c.lastIndexOf('/') + 1);
            for (const Document& d : documents)
                if (QByteArray::number(d.id) == id)
                    rep.corps = QByteArray::fromStdString(nlohmann::json{
                        {"id", id.toStdString()},
                        {"nom", d.nom},
                        {"extension", d.extension},
                        {"reserve", d.reserve}}.dump());
        } else if (c.contains("/PANIERE/getDocuments/")) {
            // Made an array explicitly so that an empty basket is sent as "[]"; a default JSON
            // value would be written "null".
            nlohmann::json l = nlohmann::json::array();
            for (const Document& d : documents)
                l.push_back({{"id", std::to_string(d.id)},
                             {"nom", d.nom},
                             {"extension", d.extension},
                             {"reserve", d.reserve},
                             {"commentaire", d.commentaire}});
            rep.corps = QByteArray::fromStdString(l.dump());
        } else if (c.contains("/PANIERE/downloadDocument/c1/u1/")) {
            // Only the status changes: the header and the PDF are sent even with a refusal, so the
            // viewer has to decide by the status.
            statut(statutTelechargement);
            const qint64 id = c.mid(c.lastIndexOf('/') + 1).toLongLong();
            // The viewer builds its local name from this one: document 11 at list index 0 becomes
            // "0_doc11.pdf".
            rep.entetes.append(
                {"Content-Disposition", "attachment; filename=\"doc" + QByteArray::number(id) + ".pdf\""});
            rep.corps = id == 12 ? unePage : deuxPages;
        } else if (c.contains("/PANIERE/reserveDocument/")) {
            // The answer is in the body, "true" or "false", while the status stays the default
            // one.
            rep.corps = reservation;
        } else if (c.contains("/PANIERE/libereDocument/")) {
            rep.corps = "true";
        } else if (c.endsWith("/transfereGed")) {
            statut(statutTransfert);
            // The number sent on success is what Archiver hands back to its caller.
            rep.corps = statutTransfert == 200 ? "1234" : "refus";
        } else if (c.endsWith("/supprimeDocuments")) {
            rep.corps = suppression;
            // The first document goes, whatever ids the request names, so a test must delete the
            // first row and have at least one document left.
            if (suppression == "true")
                documents.erase(documents.begin());
        } else if (c.endsWith("/api/v1/panieres/documents")) {
            // Each upload takes the next status of the queue; once it is empty, uploads succeed
            // with 201.
            statut(envois.isEmpty() ? 201 : envois.takeFirst());
        } else {
            // An address not expected above is refused, so a mistaken one shows up as an error in
            // the viewer.
            statut(404);
        }
        return rep;
    }
    // Gives the requests whose address holds the text anywhere, not just at its end, in the order
    // received. The server keeps them for the whole test, so tests with several steps compare
    // counts before and after.
    QList<RequeteHttp> requetes(const char* fin) const {
        QList<RequeteHttp> r;
        for (const RequeteHttp& q : serveur->requetes())
            if (q.cible.contains(fin))
                r << q;
        return r;
    }
    // Changes the answers while the server runs, under the lock the handler takes. The function
    // given must not wait for a request: the handler would be stuck on the same lock.
    void fixer(const std::function<void()>& f) {
        std::lock_guard<std::mutex> garde(verrou);
        f();
    }

    // A viewer of the family shown modelessly once loaded.
    std::unique_ptr<TFormVisuPanierePDF> ouvrir(int famille = 1) {
        auto f = std::make_unique<TFormVisuPanierePDF>();
        f->AfficherFeuille(famille, nullptr, maDefaut);
        return f;
    }
    static QStringList elements(const QListWidget* l) {
        QStringList r;
        for (int i = 0; i < l->count(); ++i)
            r << l->item(i)->text();
        return r;
    }
    static QStringList elements(const QComboBox* c) {
        QStringList r;
        for (int i = 0; i < c->count(); ++i)
            r << c->itemText(i);
        return r;
    }

    test::DossierTemporaire dossier;
    QByteArray deuxPages, unePage;
    std::unique_ptr<ServeurHttp> serveur;
    test::GardeCrochets<TCrochetsYavClient> crochets{CrochetsYavClient()};
    std::mutex verrou;
    std::vector<Document> documents;
    bool typesVides = false;
    // The defaults make each exchange succeed, so a test sets only what it wants to fail.
    int statutTypes = 200, statutTelechargement = 200, statutTransfert = 200;
    QByteArray reservation = "true", suppression = "true";
    // Statuses for the coming uploads, used from the front.
    QList<int> envois;
    TInterceptionMessages boites;
};

// ---- Basket viewer: types, list and shown document

TEST_F(PortailVisuPaniere, TypesOfTheFamilyShown) {
    // The viewer's family numbers are not the portal's: 2 shows the type the portal files under 4,
    // and 4 shows none of the types served. 99 shows them all.
    const struct {
        int famille;
        QStringList types;
        const char* titre;
    } cas[] = {{1, test::liste({"Achats", "Frais"}), "Panière Achat"},
               {2, test::liste({"Ventes"}), "Panière Vente"},
               {99, test::liste({"Achats", "Ventes", "Divers", "Frais"}), "Panière"},
               {4, {}, "Panière Opérations Diverses"}};
    for (const auto& c : cas) {
        auto f = ouvrir(c.famille);
        EXPECT_EQ(elements(f->ComboBoxTypeDoc), c.types) << c.famille;
        EXPECT_EQ(f->windowTitle(), QString::fromUtf8(c.titre));
        // The current type is the first one shown: Achats has id 1, for families 1 and 99, and
        // Ventes has id 2. Without a type it is -1.
        EXPECT_EQ(f->TypeDocEnCours(), c.types.isEmpty() ? -1 : (c.famille == 2 ? 2 : 1));
    }
    // The documents of the first type were asked for (no type: -1).
    EXPECT_FALSE(requetes("/getDocuments/-1/0").isEmpty());
    EXPECT_FALSE(requetes("/getDocuments/1/0").isEmpty());
    EXPECT_FALSE(requetes("/getDocuments/2/0").isEmpty());
    EXPECT_TRUE(boites.Textes().isEmpty());
}

// A refusal of the types is reported once and leaves the type box empty, but the documents are
// still asked for and listed.
TEST_F(PortailVisuPaniere, TypesRefusedLeaveTheBoxAndStillLoadTheDocuments) {
    statutTypes = 500;
    auto f = ouvrir(1);
    EXPECT_EQ(boites.Textes(), test::liste({"Impossible de charger la liste des documents! 500 Erreur"}));
    EXPECT_EQ(f->ComboBoxTypeDoc->count(), 0);
    EXPECT_EQ(f->ListBoxDocuments->count(), 3);
}

// The extension is compared whole and without its case: "pdf" is kept, "PDFX" is not. The reserved
// document is left out too, so two of the five remain.
TEST_F(PortailVisuPaniere, OnlyFreePdfDocumentsAreListed) {
    documents = {{11, "alpha", "PDF", false, "note"},
                 {12, "beta", "PDF", true},
                 {13, "gamma", "DOCX"},
                 {14, "delta", "pdf"},
                 {15, "epsilon", "PDFX"}};
    auto f = ouvrir();
    EXPECT_EQ(elements(f->ListBoxDocuments), test::liste({"alpha (PDF)", "delta (pdf)"}));
    // The label's wording stays singular whatever the count.
    EXPECT_EQ(f->LabelNbDoc->text(), QStringLiteral("2 document à saisir"));
    EXPECT_EQ(f->DocIdSelectionne(), 11);
    EXPECT_EQ(f->NomDocEnCours(), QStringLiteral("alpha"));
    EXPECT_EQ(f->CommentaireDocEnCours(), QStringLiteral("note"));
    EXPECT_EQ(f->MemoCommentaire->toPlainText(), QStringLiteral("note"));
    EXPECT_EQ(f->LabelNomFichierSelectionne->text(), QStringLiteral("alpha"));
}

TEST_F(PortailVisuPaniere, AnEmptyBasket) {
    documents.clear();
    auto f = ouvrir();
    EXPECT_EQ(f->ListBoxDocuments->count(), 0);
    EXPECT_EQ(f->LabelNbDoc->text(), QStringLiteral("0 document à saisir"));
    EXPECT_EQ(f->LabelNbrPage->text(), QStringLiteral("0"));
    EXPECT_EQ(f->EditPageEnCour->text(), QStringLiteral("0"));
    EXPECT_EQ(f->LabelNomFichierSelectionne->text(), QStringLiteral("Aucun document disponible"));
    EXPECT_FALSE(f->WPViewPDFSelectionner->isVisible());
    EXPECT_EQ(f->DocIdSelectionne(), -1);
    // With nothing selected Archiver returns -1 before it sends any request, as the check on the
    // reservations confirms.
    EXPECT_EQ(f->Archiver(3, 45000, QStringLiteral("x"), true), -1);
    EXPECT_TRUE(requetes("/reserveDocument/").isEmpty());
    f->ImprimerDocument();
    EXPECT_EQ(boites.Textes(), test::liste({"Aucun document disponible"}));
}

TEST_F(PortailVisuPaniere, TheDownloadedFileHoldsTheServersBytesUntilTheNextLoad) {
    auto f = ouvrir();
    int changements = 0;
    // Set once the first document is already shown, so that one is not counted: the two row
    // changes below give 2.
    f->CallBackChangementDocument = [&changements] { ++changements; };
    const QString fichier = f->FichierAffiche();
    EXPECT_EQ(fichier, RepertoireTemporairePrive() + QStringLiteral("/0_doc11.pdf"));
    EXPECT_EQ(test::lireFichier(fichier), deuxPages);
    EXPECT_EQ(f->LabelNbrPage->text(), QStringLiteral("2"));
    EXPECT_EQ(f->EditPageEnCour->text(), QStringLiteral("1"));

    // Another document: downloaded under its list index; the first one's file stays cached.
    f->ListBoxDocuments->setCurrentRow(1);
    EXPECT_EQ(f->FichierAffiche(), RepertoireTemporairePrive() + QStringLiteral("/1_doc12.pdf"));
    EXPECT_EQ(f->LabelNbrPage->text(), QStringLiteral("1"));
    // Coming back to the first row must send no new download; the count of requests is the proof
    // that the cached file is used.
    const int telechargements = int(requetes("/downloadDocument/").size());
    f->ListBoxDocuments->setCurrentRow(0);
    EXPECT_EQ(requetes("/downloadDocument/").size(), telechargements);
    EXPECT_EQ(changements, 2);

    // A reload of the documents deletes the cached files.
    f->ChargerListeDocuments();
    EXPECT_FALSE(QFileInfo::exists(RepertoireTemporairePrive() + QStringLiteral("/1_doc12.pdf")));

    // A refused download is shown with its status; a 400 shows nothing.
    fixer([this] { statutTelechargement = 500; });
    // Row 1 was shown before, but the reload emptied the cache, so this selection asks the portal
    // again and meets the 500.
    f->ListBoxDocuments->setCurrentRow(1);
    EXPECT_EQ(boites.Textes(), test::liste({"Impossible de charger le document! 500 Erreur"}));
    EXPECT_TRUE(f->FichierAffiche().isEmpty());
    fixer([this] { statutTelechargement = 400; });
    f->ListBoxDocuments->setCurrentRow(2);
    // Still the single message of the 500 above: the 400 added none.
    EXPECT_EQ(boites.Textes().size(), 1);
    // Destroying the viewer also removes its temporary files.
    f.reset();
    EXPECT_FALSE(QFileInfo::exists(fichier));
}

TEST_F(PortailVisuPaniere, AReloadSelectsTheDocumentBeforeThePreviousSelection) {
    auto f = ouvrir();
    // The new row is the old one less one, never below 0: 2 gives 1, while 0 and no selection (-1)
    // give 0.
    const struct { int avant, apres; } cas[] = {{1, 0}, {2, 1}, {0, 0}, {-1, 0}};
    for (const auto& c : cas) {
        f->ListBoxDocuments->setCurrentRow(c.avant);
        f->RechargerListeDocument();
        EXPECT_EQ(f->ListBoxDocuments->currentRow(), c.apres) << c.avant;
        EXPECT_EQ(f->LabelNomFichierSelectionne->text(), f->NomDocEnCours());
    }
}

TEST_F(PortailVisuPaniere, OneDocumentShownAlone) {
    // The list of the basket would leave a reserved document out, so showing it here proves that
    // the reservation does not matter for a single document.
    documents[1].reserve = true; // a document already attached is reserved
    TFormVisuPanierePDF f;
    f.SetDocIDAVisu(12);
    QStringList liste;
    QString fichier;
    bool panneau = true;
    QTimer t;
    t.setInterval(10);
    // AfficherFeuille blocks in this mode until the window closes, so the timer reads the form
    // from inside its event loop and copies what is checked afterwards.
    QObject::connect(&t, &QTimer::timeout, [&] {
        // Waits until this very form is the modal window; before that its contents are not ready
        // to be read.
        if (QApplication::activeModalWidget() != &f)
            return;
        liste = elements(f.ListBoxDocuments);
        fichier = f.FichierAffiche();
        panneau = f.PanelGauche->isVisible();
        EXPECT_EQ(f.DocIdSelectionne(), 12);
        // Closing the form ends the modal loop; without it AfficherFeuille would not return.
        f.XPBitBtnFermer->click();
    });
    t.start();
    f.AfficherFeuille(99, nullptr, maVisualiserDoc);
    EXPECT_EQ(liste, test::liste({"beta (PDF)"}));
    // The file can still be read after closing because the form object is still alive.
    EXPECT_EQ(test::lireFichier(fichier), unePage);
    EXPECT_FALSE(panneau);
    // The document was asked for by its id alone; the list of the basket was never requested.
    EXPECT_TRUE(requetes("/getDocuments/").isEmpty());
    EXPECT_EQ(f.DocIDAVisu(), -1);
}

// ---- Transfer into the GED

TEST_F(PortailVisuPaniere, ArchiverReservesTransfersAndReleasesOnFailure) {
    // A refused reservation ends with -1 and sends no transfer, so there is nothing to release.
    // Once reserved, a failed transfer must release the document, whether the failure is returned
    // (400 gives -1) or raised (500). Only success returns the portal's number and keeps the
    // reservation.
    const struct {
        const char* reservation;
        int statut;
        int resultat; // -2: raised
        bool libere, encoreListe;
    } cas[] = {{"false", 200, -1, false, true},
               {"true", 200, 1234, false, false},
               {"true", 400, -1, true, true},
               {"true", 500, -2, true, true}};
    for (const auto& c : cas) {
        fixer([&] {
            reservation = c.reservation;
            statutTransfert = c.statut;
        });
        auto f = ouvrir();
        f->ListBoxDocuments->setCurrentRow(1);
        // Read before archiving, since a successful transfer refills the list and moves the
        // selection.
        const qint64 id = f->DocIdSelectionne();
        // The server's record runs across the cases, so each case counts only what it adds.
        const qsizetype transferts = requetes("/transfereGed").size(),
                        liberations = requetes("/libereDocument/12").size();
        int r = 0;
        try {
            r = f->Archiver(3, 45000.5, QStringLiteral("Facture"), true);
        } catch (const EWebPostService&) {
            // -2 is the table's own mark for an exception, distinct from the -1 that Archiver
            // returns.
            r = -2;
        }
        SCOPED_TRACE(c.statut);
        EXPECT_EQ(r, c.resultat);
        // Comparing with a QByteArray compares the characters; two plain char pointers would be
        // compared by address.
        EXPECT_EQ(requetes("/transfereGed").size() - transferts, c.reservation == QByteArray("true") ? 1 : 0);
        EXPECT_EQ(requetes("/libereDocument/12").size() - liberations, c.libere ? 1 : 0);
        EXPECT_EQ(f->Cache().Document(id)->Reserve, !c.encoreListe);
        // Status 200: the list is refilled without the transferred document.
        EXPECT_EQ(f->ListBoxDocuments->count(), c.encoreListe ? 3 : 2);
        if (!c.encoreListe) {
            EXPECT_EQ(elements(f->ListBoxDocuments), test::liste({"alpha (PDF)", "gamma (PDF)"}));
        }
    }
}

// ---- Zoom, pages and keys

TEST_F(PortailVisuPaniere, TheZoomBoxTakesDigitsAndCapsAt500) {
    auto f = ouvrir();
    QLineEdit* saisie = f->ComboBoxPourcentage->lineEdit();
    saisie->clear();
    // The letter and the dash are dropped while typing, so "9x0-0" leaves 900. Nothing is capped
    // yet.
    for (QChar c : QStringLiteral("9x0-0")) {
        QKeyEvent e(QEvent::KeyPress, c.isDigit() ? Qt::Key_0 + c.digitValue() : int(c.unicode()),
                    Qt::NoModifier, c);
        QApplication::sendEvent(saisie, &e);
    }
    EXPECT_EQ(saisie->text(), QStringLiteral("900"));
    QKeyEvent entree(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // Return applies the value, and only then does 900 become 500, in the viewer and in the box.
    QApplication::sendEvent(saisie, &entree);
    EXPECT_EQ(f->WPViewPDFSelectionner->Zoom(), 500);
    EXPECT_EQ(f->ComboBoxPourcentage->currentText(), QStringLiteral("500 %"));

    // The page edit goes to the page typed.
    f->EditPageEnCour->setText(QStringLiteral("2"));
    QApplication::sendEvent(f->EditPageEnCour, &entree);
    // Pages are typed from 1 but counted from 0 in the viewer, so page 2 is index 1. The shown
    // document has two pages.
    EXPECT_EQ(f->WPViewPDFSelectionner->PageCourante(), 1);
    EXPECT_EQ(f->EditPageEnCour->text(), QStringLiteral("2"));

    // The zoom buttons step and show the percentage; zoom in stops at 500.
    f->ActionZoomAvant->trigger();
    EXPECT_EQ(f->WPViewPDFSelectionner->Zoom(), 500);
    // The step grows with the zoom: 50 here, from 500 to 450, against 25 around 200 in the key map
    // test.
    f->ActionZoomArriere->trigger();
    EXPECT_EQ(f->WPViewPDFSelectionner->Zoom(), 450);
    EXPECT_EQ(f->ComboBoxPourcentage->currentText(), QStringLiteral("450 %"));
    f->ActionTailleReelle->trigger();
    EXPECT_EQ(f->ComboBoxPourcentage->currentText(), QStringLiteral("100 %"));
}

TEST_F(PortailVisuPaniere, KeyMap) {
    auto f = ouvrir();
    // A fixed size leaves a page at 200 % larger than the view, so there is something to scroll.
    f->resize(900, 700);
    QApplication::processEvents();
    TVisualisateurPDF* v = f->WPViewPDFSelectionner;
    // The cases form one sequence: each starts from the state the previous one left, so their
    // order matters. An arrow with Ctrl scrolls by 10. Ctrl+F7 and Ctrl+F8 move one document and
    // stop at the ends, keeping the zoom at 175 and showing the first page. The modifiers must
    // match exactly: Ctrl+Alt+End moves nothing.
    const struct {
        int touche;
        Qt::KeyboardModifiers mod;
        int ligne, page; // list row and page shown (from 0) afterwards
        int zoom;        // viewer zoom afterwards
        int y;           // vertical scroll afterwards; -1: at the end; -2: any
    } cas[] = {
        {Qt::Key_PageDown, Qt::NoModifier, 0, 1, 200, -2},
        {Qt::Key_PageUp, Qt::NoModifier, 0, 0, 200, -2},
        {Qt::Key_Down, Qt::ControlModifier, 0, 0, 200, 10},
        {Qt::Key_Down, Qt::ControlModifier, 0, 0, 200, 20},
        {Qt::Key_Up, Qt::ControlModifier, 0, 0, 200, 10},
        {Qt::Key_PageDown, Qt::ControlModifier, 0, 1, 200, -1}, // end of the last page
        {Qt::Key_PageUp, Qt::ControlModifier, 0, 0, 200, 0},    // top of the first page
        {Qt::Key_Up, Qt::ControlModifier, 0, 0, 200, 0},        // stops at 0
        {Qt::Key_PageDown, Qt::ShiftModifier, 0, 0, 200, -2},   // another modifier: no page move
        {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 0, 0, 225, -2},
        {Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, 0, 0, 200, -2},
        {Qt::Key_Minus, Qt::ControlModifier, 0, 0, 175, -2},  // main keyboard "-"
        {Qt::Key_Insert, Qt::ControlModifier, 0, 0, 175, -2}, // consumed, nothing done
        {Qt::Key_F8, Qt::ControlModifier, 1, 0, 175, -2},
        {Qt::Key_F8, Qt::ControlModifier, 2, 0, 175, -2},
        {Qt::Key_F8, Qt::ControlModifier, 2, 0, 175, -2}, // stops at the last
        {Qt::Key_F7, Qt::ControlModifier, 1, 0, 175, -2},
        {Qt::Key_Home, Qt::ControlModifier, 0, 0, 175, -2},
        {Qt::Key_F7, Qt::ControlModifier, 0, 0, 175, -2}, // stops at the first
        {Qt::Key_End, Qt::ControlModifier | Qt::AltModifier, 0, 0, 175, -2},
        {Qt::Key_End, Qt::ControlModifier, 2, 0, 175, -2},
    };
    v->SetZoom(200);
    // The events are processed so that the scroll range follows the new zoom before positions are
    // read.
    QApplication::processEvents();
    int n = 0;
    for (const auto& c : cas) {
        // The case number is added to failure messages, as several cases have the same key.
        SCOPED_TRACE(n++);
        QKeyEvent e(QEvent::KeyPress, c.touche, c.mod);
        QApplication::sendEvent(v, &e);
        QApplication::processEvents();
        EXPECT_EQ(f->ListBoxDocuments->currentRow(), c.ligne);
        EXPECT_EQ(v->PageCourante(), c.page);
        EXPECT_EQ(v->Zoom(), c.zoom);
        if (c.y == -1) {
            // The end depends on the window's layout, so it is compared with the scroll bar's
            // maximum rather than a fixed number.
            EXPECT_EQ(v->PositionDefilement().y(), v->verticalScrollBar()->maximum());
        } else if (c.y >= 0) {
            EXPECT_EQ(v->PositionDefilement().y(), c.y);
        }
    }
    // The list takes the same keys.
    QKeyEvent premier(QEvent::KeyPress, Qt::Key_Home, Qt::ControlModifier);
    // The last case left row 2 selected, so reaching row 0 shows that the list handled the key.
    QApplication::sendEvent(f->ListBoxDocuments, &premier);
    EXPECT_EQ(f->ListBoxDocuments->currentRow(), 0);

    f->AfficherAide();
    // Exactly one message also shows that none of the keys above opened a box.
    ASSERT_EQ(boites.Messages().size(), 1);
    const QString aide = boites.Messages().constFirst().Texte;
    EXPECT_EQ(aide.count(QStringLiteral("\r\n")), 14);
    EXPECT_TRUE(aide.startsWith(
        QStringLiteral("Premier document: Ctrl + Début\r\nDocument précédent: Ctrl + F7\r\n")));
}

// ---- Menu commands

TEST_F(PortailVisuPaniere, MenuStates) {
    auto f = ouvrir();
    bool accesClient = true, lie = false;
    // The hooks read the two local flags by reference, so each case switches them without
    // installing new hooks.
    CrochetsYavClient().ModeAccesClient = [&accesClient] { return accesClient; };
    CrochetsYavClient().CabinetLieYavClient = [&lie](const QString&) { return lie; };
    // The portal menu follows the client access alone. Saving needs a document and either the
    // client access or a linked firm; deleting needs a document and the client access.
    const struct {
        bool accesClient, lie, vide;
        bool varlo, enregistrer, supprimer;
    } cas[] = {{true, false, false, true, true, true},
               {true, false, true, true, false, false},
               {false, true, false, false, true, false},
               {false, true, true, false, false, false},
               {false, false, false, false, false, false}};
    for (const auto& c : cas) {
        accesClient = c.accesClient;
        lie = c.lie;
        // The list widget is emptied directly for the cases without documents, and refilled only
        // when an earlier case left it empty.
        if (c.vide)
            f->ListBoxDocuments->clear();
        else if (f->ListBoxDocuments->count() == 0)
            f->RechargerListeDocument();
        f->MettreAJourMenu();
        EXPECT_EQ(f->MenuVarlo->isEnabled(), c.varlo);
        EXPECT_EQ(f->MenuEnregistrerSous->isEnabled(), c.enregistrer);
        EXPECT_EQ(f->MenuSupprimer->isEnabled(), c.supprimer);
    }
}

TEST_F(PortailVisuPaniere, SaveAsOntoAnExistingFile) {
    auto f = ouvrir();
    const QString cible = dossier.ecrire(QStringLiteral("copies/facture.pdf"), "ancien");
    {
        DialogueFichiers d(dossier.fichier(QStringLiteral("copies")), {QStringLiteral("facture.pdf")});
        // The reply is queued before the call because the question is asked and answered inside
        // it.
        boites.AjouterReponse(mrNo);
        f->EnregistrerSous();
    }
    // After "No" the old contents must still be there.
    EXPECT_EQ(test::lireFichier(cible), "ancien");
    {
        DialogueFichiers d(dossier.fichier(QStringLiteral("copies")), {QStringLiteral("facture.pdf")});
        boites.AjouterReponse(mrYes);
        f->EnregistrerSous();
    }
    EXPECT_EQ(test::lireFichier(cible), deuxPages);
    const QString question = cible + QStringLiteral(" existe déjà. \r\nVoulez-vous le remplacer ?");
    // One question for each attempt and one success: the refused attempt reports nothing more.
    EXPECT_EQ(boites.Textes(),
              QStringList({question, question, QStringLiteral("Fichier enregistré avec succès !")}));
    // Onto the shown file itself: nothing is lost.
    boites.Vider();
    {
        // Source and target are the same file here. No question is asked, and the two pages must
        // survive the save.
        DialogueFichiers d(RepertoireTemporairePrive(), {QStringLiteral("0_doc11.pdf")});
        f->EnregistrerSous();
    }
    EXPECT_EQ(test::lireFichier(f->FichierAffiche()), deuxPages);
    EXPECT_EQ(boites.Textes(), test::liste({"Fichier enregistré avec succès !"}));
}

TEST_F(PortailVisuPaniere, DeleteAsksThenReloads) {
    auto f = ouvrir();
    boites.AjouterReponse(mrNo);
    f->SupprimerDocument();
    // Refusing the question must send nothing to the portal.
    EXPECT_TRUE(requetes("/supprimeDocuments").isEmpty());
    EXPECT_EQ(
        boites.Textes(),
        test::liste({"Êtes-vous sûr de vouloir supprimer définitivement le document « alpha » d'Varlo ?"}));

    boites.Vider();
    boites.AjouterReponse(mrYes);
    f->SupprimerDocument();
    ASSERT_EQ(requetes("/supprimeDocuments").size(), 1);
    // The id travels as a number in a list, not as text.
    EXPECT_EQ(requetes("/supprimeDocuments").constFirst().corps, "{\"tabPdocId\":[11]}");
    EXPECT_EQ(elements(f->ListBoxDocuments), test::liste({"beta (PDF)", "gamma (PDF)"}));

    // The portal can refuse with a body of "false" under status 200, so success is judged by the
    // body. The message then reads "200 OK".
    fixer([this] { suppression = "false"; });
    boites.Vider();
    boites.AjouterReponse(mrYes);
    f->SupprimerDocument();
    // Index 0 is the question. value gives an empty text instead of failing hard when the second
    // message is absent.
    EXPECT_EQ(boites.Textes().value(1), QStringLiteral("Impossible de supprimer le document! 200 OK"));
    EXPECT_EQ(f->ListBoxDocuments->count(), 2);
}

TEST_F(PortailVisuPaniere, MailHandsTheShownFileToTheMailClient) {
    auto messagerie = std::make_shared<TMessagerieEnregistreuse>();
    const auto precedente = DefinirMessagerie(messagerie);
    auto f = ouvrir();
    f->ActionMail->trigger();
    // The previous mail client is put back before the checks: a failing ASSERT leaves the test at
    // once and would otherwise keep the recorder installed.
    DefinirMessagerie(precedente);
    ASSERT_EQ(messagerie->Envois.size(), 1);
    EXPECT_EQ(messagerie->Envois.constFirst().PiecesJointes, QStringList{f->FichierAffiche()});
    EXPECT_TRUE(messagerie->Envois.constFirst().Destinataires.isEmpty());
}

TEST_F(PortailVisuPaniere, ClosingRunsTheCallbackAndForgetsTheDocument) {
    auto f = std::make_unique<TFormVisuPanierePDF>();
    int fermetures = 0;
    f->AfficherFeuille(
        1, [&fermetures](QObject*) { ++fermetures; }, maDefaut);
    f->SetDocIDAVisu(12);
    // In this mode there is nothing to validate, so that button is hidden; adding is offered
    // because the client access is on.
    EXPECT_FALSE(f->XPBitBtnValider->isVisible());
    EXPECT_EQ(f->XPBitBtnFermer->text(), QStringLiteral("&Fermer"));
    EXPECT_TRUE(f->BitBtnAjouter->isVisible());
    f->close();
    EXPECT_EQ(fermetures, 1);
    // Closing forgets the document set for single display, so the next opening does not show it by
    // mistake.
    EXPECT_EQ(f->DocIDAVisu(), -1);
    EXPECT_FALSE(f->isVisible());
}

// ---- Add-document window

TEST_F(PortailVisuPaniere, AddDocumentCountsTheFilesChosen) {
    const struct {
        int nombre;
        const char* texte;
    } cas[] = {{0, "0 document"}, {1, "1 document"}, {2, "2 documents"}};
    for (const auto& c : cas)
        EXPECT_EQ(TexteNombreDocuments(c.nombre), QString::fromUtf8(c.texte));

    const QString a = dossier.ecrire(QStringLiteral("depot/a.pdf"), unePage);
    dossier.ecrire(QStringLiteral("depot/b.pdf"), unePage);
    TFormAjouterDocVarlo f;
    f.show();
    // This window offers the types of all families, unlike the viewer, which filters them.
    EXPECT_EQ(elements(f.ComboBoxType), test::liste({"Achats", "Ventes", "Divers", "Frais"}));
    EXPECT_EQ(f.LabelNombreDocuments->text(), QStringLiteral("0 document"));
    {
        DialogueFichiers d(dossier.fichier(QStringLiteral("depot")), {QStringLiteral("a.pdf")});
        f.ChoisirDocuments();
    }
    EXPECT_EQ(f.Fichiers(), QStringList{a});
    EXPECT_EQ(f.LabelNombreDocuments->text(), QStringLiteral("1 document"));
    {
        DialogueFichiers d(dossier.fichier(QStringLiteral("depot")),
                           {QStringLiteral("a.pdf"), QStringLiteral("b.pdf")});
        // A new choice replaces the earlier one: "a.pdf" is chosen twice, yet the count is 2 and
        // not 3.
        f.ChoisirDocuments();
    }
    EXPECT_EQ(f.LabelNombreDocuments->text(), QStringLiteral("2 documents"));
    {
        DialogueFichiers d(dossier.fichier(QStringLiteral("depot")), {});
        f.ChoisirDocuments();
    }
    // A cancelled dialog keeps the files already chosen.
    EXPECT_EQ(f.LabelNombreDocuments->text(), QStringLiteral("2 documents"));
}

TEST_F(PortailVisuPaniere, AddDocumentWarnsWhenTheTypesCannotBeHad) {
    // Both a refusal and a valid but empty answer leave no type to choose, and both give the
    // warning. The status quoted tells them apart.
    for (int statut : {500, 200}) {
        boites.Vider();
        // 200: a valid answer without any type.
        fixer([&] {
            statutTypes = statut;
            typesVides = statut == 200;
        });
        TFormAjouterDocVarlo f;
        f.show();
        EXPECT_EQ(boites.Textes(),
                  QStringList{QStringLiteral("Erreur lors de la récupération des types Varlo ! ") +
                              (statut == 200 ? QStringLiteral("200 OK") : QStringLiteral("500 Erreur"))});
        EXPECT_EQ(f.ComboBoxType->count(), 0);
    }
}

TEST_F(PortailVisuPaniere, AddDocumentWithoutFiles) {
    TFormAjouterDocVarlo f;
    f.show();
    // Validating without files warns and sends nothing, but still closes the window.
    f.BitBtnValider->click();
    EXPECT_EQ(boites.Textes(), test::liste({"Aucun document à déposer"}));
    EXPECT_TRUE(requetes("/api/v1/panieres/documents").isEmpty());
    EXPECT_FALSE(f.isVisible());
}

TEST_F(PortailVisuPaniere, AddDocumentStopsAtTheFirstFailure) {
    // The third status is never used: after the 500 on the second file the third is not sent, so
    // the portal receives two uploads.
    envois = {201, 500, 201};
    for (const char* n : {"un.pdf", "deux.pdf", "trois.pdf"})
        dossier.ecrire(QStringLiteral("depot/") + QLatin1String(n), unePage);
    TFormAjouterDocVarlo f;
    f.show();
    f.ComboBoxType->setCurrentIndex(1);
    f.MemoCommentaire->setPlainText(QStringLiteral("Relevés de mars"));
    {
        DialogueFichiers d(
            dossier.fichier(QStringLiteral("depot")),
            {QStringLiteral("un.pdf"), QStringLiteral("deux.pdf"), QStringLiteral("trois.pdf")});
        f.ChoisirDocuments();
    }
    ASSERT_EQ(f.Fichiers().size(), 3);
    f.BitBtnValider->click();
    const QList<RequeteHttp> depots = requetes("/api/v1/panieres/documents");
    ASSERT_EQ(depots.size(), 2);
    EXPECT_TRUE(depots[0].corps.contains("filename=\"un.pdf\""));
    EXPECT_TRUE(depots[1].corps.contains("filename=\"deux.pdf\""));
    // Only the start of the word is looked for, so the check does not depend on how the accented
    // letter is encoded.
    EXPECT_TRUE(depots[0].corps.contains("Relev"));
    EXPECT_EQ(boites.Textes(), test::liste({"Erreur lors de l'envoi des documents dans Varlo"}));
    EXPECT_FALSE(f.isVisible());
    // The choice is emptied after a failure too, including the file that was not sent.
    EXPECT_EQ(f.LabelNombreDocuments->text(), QStringLiteral("0 document"));
}

// ---- Outside the client access: the central client's deposit-portal service

class ServiceCentral : public ::testing::Test {
protected:
    // Puts a double of the central client in place of the portal: one collaborator whose password
    // matches, two types and three documents, of which one is reserved.
    void SetUp() override {
        contexte = ContexteGestion();
        ContexteGestion().Collaborateur = QStringLiteral("ALICE");
        ContexteGestion().EnregDossier.DOS_CODE = QStringLiteral("0001");
        // Differs from the dossier code on purpose, so that a test can tell which of the two is
        // sent to the service.
        ContexteGestion().EnregDossier.ADR_CODE = QStringLiteral("D42");
        yav->AjouterCollaborateur(QStringLiteral("ALICE"), QStringLiteral("Alice"), QStringLiteral("Secret"));
        YavClientSQLServeur = yav->Serveur;
        YavClientSqlBase = yav->Base;
        // The password is encrypted at each call, so a test may change motDePasse after SetUp, as
        // long as it does so before the viewer connects.
        DefinirMotDePasseCollaborateurYav(
            [this] { return CrypterMotDePasse(motDePasse, CleMotDePasse(), false); });
        CrochetsYavClient().ModeAccesClient = [] { return false; };
        CrochetsYavClient().CabinetLieYavClient = [](const QString&) { return true; };
        yav->TypesVarlo = {{QStringLiteral("7"), QStringLiteral("Achats")},
                           {QStringLiteral("8"), QStringLiteral("Ventes")}};
        auto document = [](const char* id, const char* nom, bool reserve, const char* type) {
            TInfoDocumentVarloYav d;
            d.id = QLatin1String(id);
            d.nomFichier = QLatin1String(nom);
            d.reserve = reserve;
            d.type = {QLatin1String(type), QString()};
            return d;
        };
        yav->DocumentsVarlo = {document("21", "f21.pdf", false, "7"), document("22", "f22.pdf", true, "7"),
                               document("23", "f23.pdf", false, "8")};
        const QString f21 = dossier.fichier(QStringLiteral("f21.pdf"));
        pdf(f21, 1);
        // The double answers a document request with the path of this file, which must therefore
        // exist before the viewer opens.
        yav->ProgrammerResultat(QStringLiteral("Varlo.getDocument"), f21);
    }
    void TearDown() override {
        // The earlier function holds a pointer to this fixture, which is about to be destroyed, so
        // one without a capture replaces it.
        DefinirMotDePasseCollaborateurYav([] { return QString(); });
        ContexteGestion() = contexte;
    }

    test::DossierTemporaire dossier;
    std::shared_ptr<test::DoubleYavClient> yav = std::make_shared<test::DoubleYavClient>();
    test::InstallationYavClient installation{yav};
    test::GardeCrochets<TCrochetsYavClient> crochetsYav{CrochetsYavClient(), test::vides};
    TContexteGestion contexte;
    QString motDePasse = QStringLiteral("Secret");
    TInterceptionMessages boites;
};

TEST_F(ServiceCentral, TypesDocumentsAndTheExtractedFile) {
    TFormVisuPanierePDF f;
    f.AfficherFeuille(99, nullptr, maDefaut);
    EXPECT_TRUE(boites.Textes().isEmpty()) << boites.Textes().join(u'|').toStdString();
    EXPECT_EQ(f.ComboBoxTypeDoc->count(), 2);
    EXPECT_FALSE(f.BitBtnAjouter->isVisible());
    // Only document 21 qualifies: 22 is reserved and 23 belongs to the second type, while the
    // first is selected.
    ASSERT_EQ(f.ListBoxDocuments->count(), 1);
    EXPECT_EQ(f.DocIdSelectionne(), 21);
    // The path given by the service is shown as it is, not a copy under an index name as with the
    // portal.
    EXPECT_EQ(f.FichierAffiche(), dossier.fichier(QStringLiteral("f21.pdf")));
    // The service is given the address code D42, not the dossier code 0001, and only once for the
    // whole opening.
    ASSERT_EQ(yav->Appels(QStringLiteral("Varlo.SetCodeDossier")).size(), 1u);
    EXPECT_EQ(yav->Appels(QStringLiteral("Varlo.SetCodeDossier")).front().Arguments,
              QStringList{QStringLiteral("D42")});

    // Reserve and release go to the central service.
    f.ReserverDoc(23);
    EXPECT_TRUE(yav->DocumentsVarlo[2].reserve);
    f.LibererDoc(23);
    EXPECT_FALSE(yav->DocumentsVarlo[2].reserve);
}

TEST_F(ServiceCentral, AFailedConnectionIsShown) {
    // Changed before the viewer is opened, so the password sent no longer matches the
    // collaborator's.
    motDePasse = QStringLiteral("faux");
    TFormVisuPanierePDF f;
    f.AfficherFeuille(99, nullptr, maDefaut);
    EXPECT_TRUE(boites.Textes().contains(QStringLiteral("Impossible de se connecter à Varlo !")));
    // A failed connection leaves both lists empty rather than raising an error to the caller.
    EXPECT_EQ(f.ComboBoxTypeDoc->count(), 0);
    EXPECT_EQ(f.ListBoxDocuments->count(), 0);
}

} // namespace
