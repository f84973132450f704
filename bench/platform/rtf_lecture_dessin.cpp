// Rich texts read (LireRTF) and drawn page by page (DessinerLignesRTF, a rectangle of 110 x 50 mm
// at 96 pixels per inch, as a sheet's comment prints) at 1x, 2x and 4x a base size: lists in the
// "\ls" and "\pn" forms, plain paragraphs, one-line paragraphs and a long table. The time of each
// row should grow as its size does; the plain row is set beside QTextDocument's own floor. Counter:
// pages drawn.
#include "platform/CodecRTF.h"
#include "platform/rendu/DessinRTF.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

QByteArray Repeter(const QByteArray& motif, int n) {
    QByteArray corps;
    corps.reserve(motif.size() * n + 64);
    corps += "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 ";
    for (int i = 0; i < n; ++i)
        corps += motif;
    corps += '}';
    return corps;
}

QByteArray Paragraphes(int n) {
    QByteArray corps = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 ";
    for (int i = 0; i < n; ++i)
        corps += "Ligne " + QByteArray::number(i) + " du commentaire de la feuille\\par\n";
    return corps + '}';
}

QByteArray Tableau(int lignes) {
    QByteArray corps = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 ";
    for (int i = 0; i < lignes; ++i)
        corps +=
            "\\trowd\\cellx2000\\cellx4000\\pard\\intbl " + QByteArray::number(i) + "\\cell b\\cell\\row\n";
    return corps + '}';
}

// The row's text at its size: the base count times the multiplier.
QByteArray Texte(int ligne, int fois) {
    switch (ligne) {
    case 0:
        return Repeter("\\ls1 a\\par ", 4000 * fois);
    case 1:
        return Repeter("{\\*\\pn\\pnlvlbody\\pndec} a\\par ", 4000 * fois);
    case 2:
        return Repeter("{\\*\\pn\\pnlvlbody\\pndec}\\ilvl9\\ls99999 a\\par ", 50000 * fois);
    case 3:
        return Repeter("a\\par ", 500000 * fois);
    case 4:
        return Paragraphes(2000 * fois);
    default:
        return Tableau(20000 * fois);
    }
}

const char* const NomsLignes[] = {"ls", "pn", "pn_ilvl9_ls99999", "a_par", "paragraphes", "tableau"};

void BM_Lecture(benchmark::State& state) {
    const QByteArray rtf = Texte(int(state.range(0)), int(state.range(1)));
    state.SetLabel(NomsLignes[state.range(0)]);
    for (auto _ : state) {
        auto doc = std::make_unique<QTextDocument>();
        benchmark::DoNotOptimize(LireRTF(rtf, *doc));
        state.PauseTiming(); // the document's destruction is not part of reading
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
}

// The floor QTextDocument itself sets for the paragraphs of the plain row, put in two ways: one
// insertion of the whole text (the fastest: setPlainText does the same, a QTextDocumentFragment
// takes about twice as long), or the letters first and the paragraph marks then put between them
// from the end (fewer instructions, no less time).
void BM_PlancherDocument(benchmark::State& state) {
    const int paragraphes = 500000 * int(state.range(0));
    const QString texte = QStringLiteral("a\u2029").repeated(paragraphes);
    for (auto _ : state) {
        auto doc = std::make_unique<QTextDocument>();
        doc->setUndoRedoEnabled(false);
        QTextCursor c(doc.get());
        if (state.range(1) == 0) {
            c.insertText(texte);
        } else {
            c.beginEditBlock();
            c.insertText(QString(paragraphes, u'a'));
            for (int i = paragraphes - 1; i > 0; --i) {
                c.setPosition(i);
                c.insertBlock();
            }
            c.endEditBlock();
        }
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetLabel(state.range(1) == 0 ? "une_insertion" : "marques_depuis_la_fin");
}

void BM_DessinParPages(benchmark::State& state) {
    QTextDocument doc;
    LireRTF(Texte(int(state.range(0)), int(state.range(1))), doc);
    state.SetLabel(NomsLignes[state.range(0)]);
    const QRect zone(0, 0, 416, 189); // 110 x 50 mm
    QImage page(zone.size(), QImage::Format_RGB32);
    int pages = 0;
    for (auto _ : state) {
        pages = 0;
        int ligne = 0;
        do {
            page.fill(Qt::white);
            QPainter p(&page);
            ligne = DessinerLignesRTF(p, doc, ligne, zone);
            ++pages;
        } while (ligne >= 0);
    }
    state.counters["pages"] = pages;
}

void Tailles(benchmark::internal::Benchmark* b, std::initializer_list<int> lignes) {
    for (int ligne : lignes)
        for (int fois : {1, 2, 4})
            b->Args({ligne, fois});
}

// With --benchmark_repetitions, the fastest run of each row beside the median: the one least
// disturbed by the rest of the machine.
double Minimum(const std::vector<double>& temps) {
    return *std::min_element(temps.begin(), temps.end());
}

BENCHMARK(BM_Lecture)->Apply([](auto* b) {
                         Tailles(b, {0, 1, 2, 3, 5});
                     }) -> ComputeStatistics("min", Minimum) -> Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlancherDocument)->ArgsProduct({{1, 2, 4}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DessinParPages)->Apply([](auto* b) { Tailles(b, {4, 5}); }) -> Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Fonts need a GUI application; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
