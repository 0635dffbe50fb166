// A program killed while readings are typed keeps every row it had confirmed. The test starts
// this same executable as a writer ("--scrittore FOLDER"): a program with the readings window
// open, which at its start restores what the last writer left (as the user answers the
// question "Ripristina"), then types rows with key events, cell after cell, and prints each row's
// number once the Enter of its last cell has returned. The test kills it with SIGKILL at random
// moments; the recovery file then holds every row printed.

#include "ReadingsDriver.h"
#include "core/LoadTestJournal.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>

#include <cmath>
#include <cstdio>

using readingstest::Program;

namespace {

const QStringList kGauges = {QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F3")};

// Row r of the writer: each row tells its own number, so a row mixed up with another shows.
ReadingRow expectedRow(int r)
{
    ReadingRow row;
    row.step = r / 3;
    row.phase = Phase::Loading;
    row.load = 50.0 * (r / 3);
    row.time = QStringLiteral("%1:%2")
                   .arg(8 + (r / 60) % 16, 2, 10, QLatin1Char('0'))
                   .arg(r % 60, 2, 10, QLatin1Char('0'));
    row.temperature = std::round((14 + r * 0.1) * 10) / 10;
    for (int g = 0; g < kGauges.size(); ++g)
        row.readings << std::round(r * (0.37 + 0.01 * g) * 100) / 100;
    return row;
}

// The cells of a row as the user types them.
QStringList typedCells(int r)
{
    const ReadingRow row = expectedRow(r);
    QStringList cells = {QString::number(row.step), ReadingRow::phaseText(row.phase),
                         QString::number(row.load), row.time,
                         QString::number(*row.temperature).replace('.', ',')};
    for (const std::optional<double> &reading : row.readings)
        cells << QString::number(*reading, 'f', 2).replace('.', ',');
    return cells;
}

int runWriter(const QString &folder)
{
    StatoLavoro stato;
    ScriptedDialogs dialogs;
    ReadingsRecovery recovery(stato, folder);
    // Unscripted, the question takes its first button: "Ripristina".
    recovery.offerLeftovers(dialogs, nullptr);
    ReadingsWindow window(stato, dialogs, &recovery, nullptr);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return 2;
    for (qsizetype g = stato.letture().gauges().size(); g < kGauges.size(); ++g)
        Program::enter(window.gaugesView(), int(g), GaugesModel::NameColumn, kGauges[g]);
    if (stato.letture().gauges().size() != kGauges.size()) {
        std::fprintf(stderr, "gauges: %s\n", qPrintable(window.gaugesView()->refusal()));
        return 3;
    }
    std::printf("inizio %lld\n", qlonglong(stato.letture().rows().size()));
    std::fflush(stdout);
    for (int r = int(stato.letture().rows().size());; ++r) {
        Program::select(window.readingsView(), r, ReadingsModel::StepColumn);
        const QStringList cells = typedCells(r);
        for (int c = 0; c < cells.size(); ++c) {
            Program::type(cells[c]);
            Program::key(c + 1 < cells.size() ? Qt::Key_Tab : Qt::Key_Return);
        }
        if (stato.letture().rows().size() != r + 1 || stato.letture().rows()[r] != expectedRow(r)) {
            std::fprintf(stderr, "row %d: %s\n", r, qPrintable(window.readingsView()->refusal()));
            return 4;
        }
        std::printf("%d\n", r);
        std::fflush(stdout);
    }
}

} // namespace

class TestKillWindow : public QObject
{
    Q_OBJECT
private slots:
    void killedWhileTypingLosesNoConfirmedRow();

private:
    static QList<int> confirmedRows(const QByteArray &output);
};

QList<int> TestKillWindow::confirmedRows(const QByteArray &output)
{
    // Only whole lines after the start line: a row is confirmed once its line ends.
    QList<int> rows;
    const QList<QByteArray> lines = output.split('\n');
    for (int i = 1; i + 1 < lines.size(); ++i)
        rows << lines[i].toInt();
    return rows;
}

void TestKillWindow::killedWhileTypingLosesNoConfirmedRow()
{
    QTemporaryDir folder;
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);
    QList<int> allConfirmed;
    for (int round = 0; round < 25; ++round) {
        QProcess writer;
        writer.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--scrittore"), folder.path()});
        QVERIFY(writer.waitForStarted());
        // Kill it after a random number of confirmed rows, a random moment into the next one.
        const int rows = int(random.bounded(4));
        QByteArray output;
        while (output.count('\n') < rows + 1) {
            if (!writer.waitForReadyRead(20000))
                QFAIL(qPrintable(QStringLiteral("writer stopped: ") +
                                 QString::fromLocal8Bit(writer.readAllStandardError())));
            output += writer.readAllStandardOutput();
        }
        QElapsedTimer spin;
        spin.start();
        const qint64 delayNs = random.bounded(20000) * 1000;
        while (spin.nsecsElapsed() < delayNs) {
        }
        writer.kill();
        QVERIFY(writer.waitForFinished());
        output += writer.readAllStandardOutput();
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
        const QList<int> now = confirmedRows(output);
        allConfirmed += now;

        // One file left, holding every row ever confirmed, each as typed.
        const QStringList left = LoadTestJournal::leftovers(folder.path());
        QCOMPARE(left.size(), 1);
        const LoadTestJournal::Recovered recovered = LoadTestJournal::read(left[0]);
        QCOMPARE(recovered.problem, QString());
        QCOMPARE(recovered.test.gauges().size(), kGauges.size());
        for (const int r : allConfirmed) {
            QVERIFY2(
                r < recovered.test.rows().size(),
                qPrintable(
                    QStringLiteral("row %1 lost, round %2, seed %3").arg(r).arg(round).arg(seed)));
            QCOMPARE(recovered.test.rows()[r], expectedRow(r));
        }
    }
    qInfo("%lld rows confirmed in 25 rounds", qlonglong(allConfirmed.size()));
    QVERIFY(!allConfirmed.isEmpty());
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--scrittore") == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]));
    TestKillWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_killwindow.moc"
