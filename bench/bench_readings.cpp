// The readings of a long load test, 200 rows x 12 gauges: the checks recomputed after one typed
// reading (the reading set, the analysis, the texts of the checks), against the floor of the
// bare arithmetic of the net deflections over plain arrays; the same reading confirmed in the
// readings window, up to its checks and diagram painted, against the floor of the analysis
// and the diagram alone drawn anew; and one confirmed row written to the recovery journal, against
// a bare write and fsync of the same line. Google Benchmark runs each figure; medians of the
// repetitions are printed as rows "figure<TAB>median<TAB>floor<TAB>unit".
#include "SilentDialogs.h"
#include "chart/AnalysisDiagram.h"
#include "chart/LoadDeflectionView.h"
#include "core/ExampleJobs.h"
#include "core/LoadTestAnalysis.h"
#include "core/LoadTestJournal.h"
#include "core/LoadTestReport.h"
#include "core/StatoLavoro.h"
#include "readings/ChecksPanel.h"
#include "readings/ReadingsHistory.h"
#include "readings/ReadingsModel.h"
#include "readings/ReadingsWindow.h"
#include "readings/SheetView.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kRows = 200;
constexpr int kGauges = 12;

// 4 midspan gauges, 6 at the supports, 2 elsewhere; steps of 4 rows (a reading and three
// hold readings): a first cycle to 500 kg/m² in 10 steps, the unloading, a second cycle.
LoadTest longTest()
{
    LoadTest test;
    for (int g = 0; g < kGauges; ++g) {
        Gauge gauge;
        gauge.name = g < 4    ? QStringLiteral("F%1").arg(g + 1)
                     : g < 10 ? QStringLiteral("A%1").arg(g - 3)
                              : QStringLiteral("T%1").arg(g - 9);
        gauge.position = g < 4    ? GaugePosition::Midspan
                         : g < 10 ? GaugePosition::Support
                                  : GaugePosition::Other;
        test.insertGauge(g, gauge);
    }
    const int loads[] = {0,   50,  100, 150, 200, 250, 300, 350, 400, 450, 500, 400, 300,
                         200, 100, 0,   100, 200, 300, 400, 500, 400, 300, 200, 100, 0};
    for (int i = 0; i < kRows; ++i) {
        const int step = i / 4;
        ReadingRow row = test.blankRow();
        row.step = step;
        row.load = loads[step % 26];
        row.phase = step % 26 <= 10 || (step % 26 > 15 && step % 26 <= 20) ? Phase::Loading
                                                                           : Phase::Unloading;
        row.time = QStringLiteral("%1:%2")
                       .arg(8 + i / 60, 2, 10, QLatin1Char('0'))
                       .arg(i % 60, 2, 10, QLatin1Char('0'));
        row.temperature = 14 + i * 0.01;
        for (int g = 0; g < kGauges; ++g) {
            const double creep = 0.002 * (i % 4);
            const double f = row.load * (g < 4 ? 0.0042 : 0.0003) + creep + 0.01 * g;
            row.readings[g] = std::round(f * 100) / 100;
        }
        test.insertRow(i, row);
    }
    return test;
}

// The least arithmetic the checks need: the net deflection of every row.
double bareDeflections(const std::array<std::array<double, kGauges>, kRows> &r)
{
    double sum = 0;
    for (int i = 0; i < kRows; ++i) {
        double settlement = 0;
        for (int g = 4; g < 10; ++g)
            settlement += r[i][g] - r[0][g];
        sum += r[i][0] - r[0][0] - settlement / 6;
    }
    return sum;
}

void checksAfterOneReading(benchmark::State &state)
{
    LoadTest test = longTest();
    int flip = 0;
    for (auto _ : state) {
        // A typed correction of a hold reading in the middle of the first cycle.
        test.setReading(kRows / 4 + 1, 0, (++flip % 2) ? 2.11 : 2.12);
        const LoadTestAnalysis analysis(test, ExampleJobs::firstTestJob());
        const QStringList lines = verificaLines(analysis);
        benchmark::DoNotOptimize(lines.size());
        benchmark::DoNotOptimize(analysis.loadingSeries().size());
    }
}

// The reading confirmed as Enter confirms it in its cell (without the recovery file, measured
// on its own below), then the window brought up to date at once: its layout, then the checks
// and the diagram painted, and with them whatever else the reading changed (its cell, its net
// deflection), at the size of a laptop screen.
void windowAfterOneReading(benchmark::State &state)
{
    StatoLavoro stato;
    stato.lavoro().frecciateor = 4.06;
    stato.setLetture(longTest());
    SilentDialogs dialogs;
    ReadingsWindow window(stato, dialogs, nullptr, nullptr);
    window.resize(1280, 720);
    window.show();
    QApplication::processEvents();
    SheetModel *readings = window.readingsView()->sheet();
    auto *checks = window.findChild<ChecksPanel *>();
    const int row = kRows / 4 + 1;
    window.readingsView()->scrollTo(readings->index(row, ReadingsModel::FirstGaugeColumn));
    window.repaint();
    int flip = 0;
    for (auto _ : state) {
        const QString typed = (++flip % 2) ? QStringLiteral("2,11") : QStringLiteral("2,12");
        if (!readings->setCells(row, ReadingsModel::FirstGaugeColumn, {{typed}}).ok())
            state.SkipWithError("reading refused");
        // Both marked for painting whatever the reading changed in them, then the posted
        // layout and paint requests handled as the event loop handles them: one paint of all
        // that changed.
        checks->update();
        window.diagram()->update();
        QCoreApplication::sendPostedEvents();
    }
}

// The least a refresh does: the analysis, and the diagram alone drawn anew at the size it has
// in the window.
void analysisAndDiagram(benchmark::State &state)
{
    LoadTest test = longTest();
    LoadDeflectionView view;
    view.resize(520, 330);
    view.show();
    QApplication::processEvents();
    int flip = 0;
    for (auto _ : state) {
        test.setReading(kRows / 4 + 1, 0, (++flip % 2) ? 2.11 : 2.12);
        const LoadTestAnalysis analysis(test, ExampleJobs::firstTestJob());
        view.setData(diagramData(analysis));
        QCoreApplication::sendPostedEvents();
    }
}

void bareChecks(benchmark::State &state)
{
    std::array<std::array<double, kGauges>, kRows> readings{};
    const LoadTest test = longTest();
    for (int i = 0; i < kRows; ++i)
        for (int g = 0; g < kGauges; ++g)
            readings[i][g] = test.rows()[i].readings[g].value_or(0);
    int flip = 0;
    for (auto _ : state) {
        readings[kRows / 4 + 1][0] = (++flip % 2) ? 2.11 : 2.12;
        benchmark::DoNotOptimize(bareDeflections(readings));
    }
}

void journalRow(benchmark::State &state)
{
    QTemporaryDir dir;
    LoadTest test = longTest();
    LoadTestJournal journal;
    journal.begin(dir.path(), test);
    qsizetype row = 0;
    for (auto _ : state) {
        ReadingRow changed = test.rows()[row];
        changed.readings[3] = changed.readings[3].value_or(0) + 0.01;
        if (!journal.recordRow(row, changed).ok())
            state.SkipWithError("journal refused the row");
        row = (row + 1) % kRows;
    }
}

void bareFsync(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("bare")));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // A row of 12 readings as the journal writes it is about this long.
    const QByteArray line(130, 'x');
    for (auto _ : state) {
        if (::write(fd, line.constData(), size_t(line.size())) != line.size() || ::fsync(fd) != 0)
            state.SkipWithError("write failed");
    }
    ::close(fd);
}

// The long test repeated to `rows` rows.
LoadTest longerTest(int rows)
{
    const LoadTest base = longTest();
    LoadTest test = base;
    while (test.rows().size() < rows)
        test.insertRow(test.rows().size(), base.rows()[test.rows().size() % kRows]);
    return test;
}

// One typed reading as the window's funnel hands it to the undo history, against the floor of
// what the reading costs anyway before it: the readings copied and the row set.
void typedReading(benchmark::State &state, bool history)
{
    LoadTest before = longerTest(int(state.range(0)));
    const qsizetype at = before.rows().size() / 4 + 1;
    ReadingsHistory steps;
    int flip = 0;
    for (auto _ : state) {
        LoadTest after = before;
        ReadingRow row = after.rows()[at];
        row.readings[0] = (++flip % 2) ? 2.11 : 2.12;
        after.setRow(at, row);
        if (history)
            steps.record(before, after);
        benchmark::DoNotOptimize(after);
        before = std::move(after);
    }
}

void historyAfterOneReading(benchmark::State &state)
{
    typedReading(state, true);
}

void bareTypedReading(benchmark::State &state)
{
    typedReading(state, false);
}

// Keeps the medians and prints nothing else: stdout carries only the table rows.
class MedianReporter : public benchmark::BenchmarkReporter
{
public:
    bool ReportContext(const Context &) override { return true; }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.aggregate_name == "median")
                medians[run.run_name.function_name +
                        (run.run_name.args.empty() ? std::string() : "/" + run.run_name.args)] =
                    run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> medians;
};

} // namespace

BENCHMARK(checksAfterOneReading)->Unit(benchmark::kMillisecond)->Repetitions(25);
BENCHMARK(bareChecks)->Unit(benchmark::kMillisecond)->Repetitions(25);
BENCHMARK(windowAfterOneReading)->Unit(benchmark::kMillisecond)->Repetitions(25);
BENCHMARK(analysisAndDiagram)->Unit(benchmark::kMillisecond)->Repetitions(25);
BENCHMARK(historyAfterOneReading)
    ->Arg(kRows)
    ->Arg(25 * kRows)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15);
BENCHMARK(bareTypedReading)
    ->Arg(kRows)
    ->Arg(25 * kRows)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15);
BENCHMARK(journalRow)->Unit(benchmark::kMillisecond)->Repetitions(15);
BENCHMARK(bareFsync)->Unit(benchmark::kMillisecond)->Repetitions(15);

int main(int argc, char *argv[])
{
    // The offscreen platform's notes on every window shown would bury the table; only errors.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("readings: checks after one reading, 200 x 12\t%.4f\t%.4f\tms\n",
                reporter.medians["checksAfterOneReading"], reporter.medians["bareChecks"]);
    std::printf("readings: one reading, window repainted\t%.4f\t%.4f\tms\n",
                reporter.medians["windowAfterOneReading"], reporter.medians["analysisAndDiagram"]);
    std::printf("readings: one row into the recovery journal\t%.4f\t%.4f\tms\n",
                reporter.medians["journalRow"], reporter.medians["bareFsync"]);
    for (const char *rows : {"200", "5000"})
        std::printf("readings: one reading into the undo history, %s x 12\t%.4f\t%.4f\tms\n", rows,
                    reporter.medians[std::string("historyAfterOneReading/") + rows],
                    reporter.medians[std::string("bareTypedReading/") + rows]);
    benchmark::Shutdown();
    return 0;
}
