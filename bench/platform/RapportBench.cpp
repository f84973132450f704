// Report engine: preparing a strings report (A4, header with title and rule, one word-wrapped
// line a band, footer with the page number) of 10,000 and 100,000 lines against a plain loop that
// lays out and draws the same lines with QPainter into QPicture pages (same font, same width,
// same page breaks by height). Both measure text with the installed fonts. Counters: pages and
// octets_par_ligne, the heap the prepared pages keep per line.
#include "platform/rendu/Rapport.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPicture>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <vector>

namespace {

// Times two ways of paginating the same generated lines, a QuickRep made of bands and a
// hand-written QPainter loop, and reads the heap around each run to work out the bytes kept per
// line. Both take their text from lignes(), so a given size means identical input. The report is
// built once and prepared again in each iteration, while the plain loop starts from an empty page
// list each time. The two geometries are written out separately: header 45, footer 25, row width
// 710 and least row height 14 must change together or the comparison loses its meaning.
size_t octetsAlloues() {
    const struct mallinfo2 m = mallinfo2();
    // glibc counts blocks obtained by mmap apart from those in its arenas, so both fields are
    // added; uordblks alone would miss large buffers.
    return m.uordblks + m.hblkhd;
}

// Line i: a numbered accounting-like line of about 70 characters; one in ten is long enough to
// wrap.
QString texteLigne(int i) {
    QString t = QStringLiteral("%1  411%2  Client %3  Facture n° %4 du 12/03/2026  1 234,56")
                    .arg(i, 6, 10, QLatin1Char('0'))
                    .arg(i % 1000, 5, 10, QLatin1Char('0'))
                    .arg(i % 97)
                    .arg(i);
    if (i % 10 == 0)
        t += QStringLiteral("  Observation : règlement partiel attendu avant la fin du mois, relance faite");
    return t;
}

QStringList lignes(int n) {
    QStringList l;
    l.reserve(n);
    for (int i = 0; i < n; ++i)
        l << texteLigne(i);
    return l;
}

void BM_EtatListe(benchmark::State& state) {
    const int n = int(state.range(0));
    QuickRep rapport;
    TQRBand* entete = rapport.AjouterBande(rbPageHeader, QStringLiteral("QRBandEntete"));
    entete->Height = 45;
    auto* filet = entete->Ajouter<TQRShape>(QStringLiteral("QRShapeEnTete"));
    filet->Shape = qrsHorLine;
    filet->Width = 718;
    filet->Height = 5;
    auto* titre = entete->Ajouter<TQRLabel>(QStringLiteral("QRLabelTitre"));
    titre->SetCaption(QStringLiteral("Grand livre"));
    titre->Font = QFont(QStringLiteral("Arial"), 14);
    titre->Top = 10;
    titre->Width = 718;
    titre->SetAlignment(Qt::AlignHCenter);
    TQRStringsBand* bande = rapport.AjouterStringsBand(QStringLiteral("QRStringsBand"));
    bande->Height = 14;
    auto* ligne = bande->Ajouter<TQRExpr>(QStringLiteral("QRExprLigne"));
    // The expression spells the name the strings band was created with, so the two strings must
    // stay equal.
    ligne->Expression = QStringLiteral("QRStringsBand");
    ligne->Font = QFont(QStringLiteral("Arial"), 8);
    ligne->Left = 4;
    ligne->Width = 710;
    ligne->Height = 13;
    ligne->AutoSize = false;
    ligne->WordWrap = true;
    ligne->AutoStretch = true;
    TQRBand* pied = rapport.AjouterBande(rbPageFooter, QStringLiteral("QRBandPiedPage"));
    pied->Height = 25;
    auto* page = pied->Ajouter<TQRSysData>(QStringLiteral("QRSysDataPage"));
    page->Data = qrsPageNumber;
    page->Text = QStringLiteral("Page - ");
    page->Left = 600;
    page->Top = 5;
    // Filled before the loop, so making the texts is not timed.
    bande->Items = lignes(n);
    size_t octets = 0;
    for (auto _ : state) {
        // Comes before the heap reading, so that whatever it releases from the previous iteration
        // does not lower this one's growth. It is still inside the timed region.
        rapport.QRPrinter().Cleanup();
        const size_t avant = octetsAlloues();
        rapport.Prepare();
        octets = octetsAlloues() - avant;
    }
    state.counters["pages"] = rapport.PageCount();
    state.counters["octets_par_ligne"] = double(octets) / n;
}

void BM_BouclePlaine(benchmark::State& state) {
    const int n = int(state.range(0));
    const QStringList textes = lignes(n);
    // The same geometry: A4 at 96 pixels per inch, 10 mm margins.
    const QRect zone(38, 38, 794 - 76, 1123 - 76);
    QFont titre(QStringLiteral("Arial"));
    // Point sizes turned into pixels at 96 per inch: the report's 14 pt title is 14 * 96 / 72 =
    // 18.7, taken as 19, and its 8 pt row font is 10.7, taken as 11.
    titre.setPixelSize(19);
    QFont police(QStringLiteral("Arial"));
    police.setPixelSize(11);
    QFont piedPolice(QStringLiteral("Arial"));
    piedPolice.setPixelSize(13);
    size_t octets = 0;
    int nombrePages = 0;
    for (auto _ : state) {
        const size_t avant = octetsAlloues();
        std::vector<QPicture> pages;
        std::unique_ptr<QPicture> image;
        std::unique_ptr<QPainter> p;
        int y = 0;
        // QRect::bottom() is the last row inside the rectangle, hence the + 1: 1084 + 1 - 25 =
        // 1060 is where the footer starts.
        const int bas = zone.bottom() + 1 - 25;
        const QFontMetrics metriques(police);
        // Replaces the picture before the painter, so the old painter must have ended already:
        // after the first page, call this only after fermer().
        const auto ouvrir = [&] {
            image = std::make_unique<QPicture>();
            p = std::make_unique<QPainter>(image.get());
            p->drawLine(zone.left(), zone.top() + 2, zone.right(), zone.top() + 2);
            p->setFont(titre);
            p->drawText(QRect(zone.left(), zone.top() + 10, zone.width(), 30),
                        Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Grand livre"));
            p->setFont(police);
            y = zone.top() + 45;
        };
        const auto fermer = [&] {
            p->setFont(piedPolice);
            // A QPoint gives the text's baseline, not its top, hence 12 more than the footer
            // offset of 5. The page being closed is not in the vector yet, so its number is size()
            // + 1.
            p->drawText(QPoint(zone.left() + 600, bas + 5 + 12),
                        QStringLiteral("Page - %1").arg(pages.size() + 1));
            // The recording has to be finished before the picture is copied into the vector.
            p->end();
            pages.push_back(*image);
        };
        ouvrir();
        for (const QString& t : textes) {
            const QRect r =
                metriques.boundingRect(QRect(zone.left() + 4, 0, 710, 100000), Qt::TextWordWrap, t);
            const int h = std::max(14, r.height());
            // Rows start at y = 83. With rows of 14, the 69th ends at 1049 and the next would
            // reach 1063, past 1060, so it opens a new page.
            if (y + h > bas) {
                fermer();
                ouvrir();
            }
            p->drawText(QRect(zone.left() + 4, y, 710, h), Qt::TextWordWrap, t);
            y += h;
        }
        // The loop closes a page only when a further line does not fit, so the last one is closed
        // here.
        fermer();
        // Frees the painter before the heap is read, so its memory is not counted with the pages.
        p.reset();
        octets = octetsAlloues() - avant;
        nombrePages = int(pages.size());
        benchmark::DoNotOptimize(pages.data());
    }
    state.counters["pages"] = nombrePages;
    state.counters["octets_par_ligne"] = double(octets) / n;
}

BENCHMARK(BM_EtatListe)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BouclePlaine)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Fonts need a GUI application; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Built before Initialize so that Qt takes its own options out of argv first; what neither
    // library recognises is then reported as an error.
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
