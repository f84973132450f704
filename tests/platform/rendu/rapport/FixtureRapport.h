// Tools of the report tests: fixed text metrics (7 pixels a character, 13 a line), an export
// filter that keeps every text page by page, a print device that keeps each page as an image,
// and a small strings report (100 mm square paper, 10 mm margins: the printable area is 302
// pixels square from (38, 38); header 40, footer 30, lines of 20, so 11 lines a page).
#pragma once
#include "platform/rendu/Dessin.h"
#include "platform/rendu/Impression.h"
#include "platform/rendu/Rapport.h"
#include "tests/platform/support/MesureTexteFixe.h"

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <gtest/gtest.h>
#include <memory>

// Positions are in sheet pixels, margins included: a text at the left edge of the printable area
// has x = 38, not 0. Tests therefore write their expected values as 38 plus an offset.
struct TexteRecu {
    double x = 0, y = 0;
    QString texte;
};

class FiltreEnregistreur final : public TQRExportFilter {
public:
    QStringList appels;
    // One inner list per NewPage call, indexed from 0, whereas the report counts its pages from 1:
    // the texts of page 2 are in pages.at(1).
    QList<QList<TexteRecu>> pages;
    QSize papier;
    void Start(int largeur, int hauteur, const QFont&) override {
        appels << QStringLiteral("Start");
        papier = QSize(largeur, hauteur);
    }
    void NewPage() override {
        appels << QStringLiteral("NewPage");
        pages.append(QList<TexteRecu>());
    }
    void TextOut(double x, double y, const QFont&, const QColor&, Qt::Alignment,
                 const QString& texte) override {
        // Needs a NewPage call first, since last() must not be called on an empty list.
        pages.last().append({x, y, texte});
    }
    void EndPage() override { appels << QStringLiteral("EndPage"); }
    void Finish() override { appels << QStringLiteral("Finish"); }
    QStringList textes(int page) const {
        QStringList l;
        for (const TexteRecu& t : pages.at(page))
            l << t.texte;
        return l;
    }
    // Returns the first match in page order, then drawing order, or null when the text was not
    // received. The pointer leads into pages, so it dangles once the filter is assigned again or
    // receives more.
    const TexteRecu* chercher(const QString& texte) const {
        for (const auto& page : pages)
            for (const TexteRecu& t : page)
                if (t.texte == texte)
                    return &t;
        return nullptr;
    }
};

// Records "BeginDoc Titre", "NewPage", "EndDoc", "Abort" and keeps every page drawn as an image
// of the printable area.
class PeripheriqueImages final : public TPeripheriqueImpression {
public:
    PeripheriqueImages(std::shared_ptr<QStringList> journal, TGeometrieImpression geometrie)
        : journal_(std::move(journal)), geometrie_(geometrie) {}
    QList<QImage> images;
    void BeginDoc(TOrientationImpression, const QString& titre) override {
        journal_->append(QStringLiteral("BeginDoc ") + titre);
        images.clear();
        enCours_ = true;
        nouvelle();
    }
    void NewPage() override {
        journal_->append(QStringLiteral("NewPage"));
        nouvelle();
    }
    void EndDoc() override {
        journal_->append(QStringLiteral("EndDoc"));
        fin();
    }
    void Abort() override {
        journal_->append(QStringLiteral("Abort"));
        fin();
    }
    bool Printing() const override { return enCours_; }
    bool Aborted() const override { return false; }
    QPainter* Canvas() override { return peintre_.get(); }
    TGeometrieImpression Geometrie(TOrientationImpression) const override { return geometrie_; }

private:
    void nouvelle() {
        // The old painter must end before the list grows: it paints on an element of images, and
        // append may move the elements or free their storage.
        peintre_.reset();
        images.append(
            QImage(geometrie_.LargeurImprimable, geometrie_.HauteurImprimable, QImage::Format_RGB32));
        // A new QImage holds undefined pixels, so the white sheet has to be painted explicitly.
        images.last().fill(Qt::white);
        peintre_ = std::make_unique<QPainter>(&images.last());
    }
    void fin() {
        // Ends painting on the last image, which tests may then read or copy. Both EndDoc and
        // Abort come through here.
        peintre_.reset();
        enCours_ = false;
    }
    std::shared_ptr<QStringList> journal_;
    TGeometrieImpression geometrie_;
    bool enCours_ = false;
    // Declared after images, so it is destroyed first: a painter must not outlive the image it
    // paints on.
    std::unique_ptr<QPainter> peintre_;
};

class FixtureRapport : public ::testing::Test {
protected:
    std::shared_ptr<const TMesureTexte> precedente;
    QuickRep rapport;
    TQRBand* entete = nullptr;
    TQRLabel* titre = nullptr;
    TQRStringsBand* lignes = nullptr;
    TQRExpr* ligne = nullptr;
    TQRBand* pied = nullptr;
    TQRSysData* numero = nullptr;

    void SetUp() override {
        // The text measure is shared beyond this report. The one in force is kept here and put
        // back by TearDown, so that other tests do not inherit the fixed metrics.
        precedente = DefinirMesureTexte(std::make_shared<MesureFixe>());
        rapport.ReportTitle = QStringLiteral("Liste");
        rapport.Page.PaperSize = Custom;
        // Sizes are in tenths of a millimetre: 1000 is 100 mm, which at 96 pixels per inch gives
        // 377.95, rounded to 378 pixels.
        rapport.Page.Width = 1000;
        rapport.Page.Length = 1000;
        entete = rapport.AjouterBande(rbPageHeader, QStringLiteral("QRBandEntete"));
        entete->Height = 40;
        titre = entete->Ajouter<TQRLabel>(QStringLiteral("QRLabelTitre"));
        titre->SetCaption(QStringLiteral("Titre"));
        titre->Top = 10;
        lignes = rapport.AjouterStringsBand(QStringLiteral("QRStringsBand"));
        lignes->Height = 20;
        ligne = lignes->Ajouter<TQRExpr>(QStringLiteral("QRExprLigne"));
        // The expression is the name of the strings band, and it prints the line that band is on.
        ligne->Expression = QStringLiteral("QRSTRINGSBAND");
        ligne->Left = 4;
        // One line ends at 2 + 13 = 15, inside the band's 20 pixels, so a single line does not
        // stretch it. Two lines end at 28 and do.
        ligne->Top = 2;
        // At 7 pixels a character, 290 pixels hold 41 characters (287 pixels); a 42nd would need
        // 294.
        ligne->Width = 290;
        ligne->Height = 13;
        ligne->AutoSize = false;
        ligne->WordWrap = true;
        ligne->AutoStretch = true;
        pied = rapport.AjouterBande(rbPageFooter, QStringLiteral("QRBandPiedPage"));
        pied->Height = 30;
        numero = pied->Ajouter<TQRSysData>(QStringLiteral("QRSysDataPage"));
        numero->Data = qrsPageNumber;
        numero->Text = QStringLiteral("Page - ");
        numero->Left = 200;
        numero->Top = 5;
    }
    void TearDown() override { DefinirMesureTexte(precedente); }

    // "L01", "L02"...
    static QStringList Lignes(int nombre) {
        QStringList l;
        // Numbers are padded to two digits with zeros, which keeps the texts distinct and of equal
        // width up to 99.
        for (int i = 1; i <= nombre; ++i)
            l << QStringLiteral("L%1").arg(i, 2, 10, QLatin1Char('0'));
        return l;
    }
    // The page as an image of the sheet on white.
    QImage Image(int page) const {
        // Takes a page number from 1. The image covers the whole sheet, so pixel coordinates
        // include the 38-pixel margin, as the filter's do.
        QImage image(rapport.TaillePapier(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.drawPicture(0, 0, rapport.QRPrinter().Page(page));
        return image;
    }
};
