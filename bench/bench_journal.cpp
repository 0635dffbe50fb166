// Reading a recovery file at start-up, as a whole process meets it: a fresh process per run
// reads a large generated file, against floors taken in the same run, in turns:
//   - time: a process that reads the file's bytes once (in blocks, nothing kept);
//   - memory: a process that holds the same readings, built in memory without any file.
// The file has the largest shape the program leaves before it writes the file whole again: a
// whole copy of the test, then about three times as many bytes of single changes (rows
// replaced, settings). Two sizes, so that a cost growing faster than the file shows.
//
// A third figure, for where the time goes: a process that makes the same changes to the same
// readings in memory, each checked as reading checks it, without any file.
//
// Run without arguments it prints "figure<TAB>median<TAB>floor<TAB>unit" rows.
#include "Timing.h"
#include "core/LoadTestJournal.h"
#include "core/numeri.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int kGauges = 20;
constexpr int kRuns = 5;

// Row k of the generated test: every field filled, as a long test typed in full would be.
ReadingRow generatedRow(qsizetype k, int variant = 0)
{
    ReadingRow row;
    row.step = int(k % 40);
    row.phase = k % 40 < 20 ? Phase::Loading : Phase::Unloading;
    row.load = double(k % 40 < 20 ? k % 40 : 40 - k % 40) * 51.25;
    row.time = QStringLiteral("%1:%2")
                   .arg(8 + k / 60 % 16, 2, 10, QLatin1Char('0'))
                   .arg(k % 60, 2, 10, QLatin1Char('0'));
    row.temperature = 14.5 + double(k % 100) / 10;
    for (int g = 0; g < kGauges; ++g)
        row.readings << double((k * 37 + g * 11 + variant) % 100000) / 1000;
    return row;
}

LoadTest generatedTest(qsizetype rows)
{
    QList<Gauge> gauges;
    for (int g = 0; g < kGauges; ++g)
        gauges << Gauge{QStringLiteral("F%1").arg(g + 1),
                        g < 2 ? GaugePosition::Midspan : GaugePosition::Support, 0.01};
    QList<ReadingRow> list;
    list.reserve(rows);
    for (qsizetype k = 0; k < rows; ++k)
        list << generatedRow(k);
    LoadTest test;
    if (!test.setReadings(gauges, list).ok())
        qFatal("generated test refused");
    return test;
}

// One line of a recovery file, as the program writes it.
QByteArray line(const QByteArray &payload)
{
    return payload + '\t' +
           QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex().left(16) + '\n';
}

QByteArray rowChange(qsizetype index, const ReadingRow &row)
{
    QStringList f{QStringLiteral("R"),
                  QString::number(index),
                  QString::number(row.step),
                  ReadingRow::phaseText(row.phase),
                  shortestDecimalComma(row.load),
                  row.time,
                  shortestDecimalComma(*row.temperature)};
    for (const std::optional<double> &reading : row.readings)
        f << shortestDecimalComma(*reading);
    return line(f.join(QLatin1Char('\t')).toUtf8());
}

QByteArray settingsChange(int k)
{
    return line(QStringLiteral("S\tF1\t0,%1\t0,25\t\t4,06\t\t0,2\t0\t3").arg(10 + k % 10).toUtf8());
}

// The whole test written by the journal itself, then the single changes after it; changes
// tells how many.
QString writeFile(const QString &folder, qsizetype rows, qint64 bytes, qsizetype *changes = nullptr)
{
    QString path;
    {
        LoadTestJournal journal;
        if (!journal.begin(folder, generatedTest(rows), QStringLiteral("Rossi Mario – Padova"))
                 .ok())
            qFatal("journal not begun");
        path = journal.filePath();
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        qFatal("cannot append to %s", qPrintable(path));
    QByteArray block;
    qsizetype k = 0;
    for (; file.size() + block.size() < bytes; ++k) {
        block +=
            k % 50 == 49 ? settingsChange(int(k)) : rowChange(k % rows, generatedRow(k % rows, 1));
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    file.write(block);
    if (changes)
        *changes = k;
    return path;
}

long statusKb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &l : status.readAll().split('\n'))
        if (l.startsWith(key))
            return l.mid(qstrlen(key)).trimmed().split(' ').first().toLong();
    return 0;
}

void print(const char *key, double value)
{
    std::printf("%s=%s\n", key, QByteArray::number(value, 'f', 4).constData());
}

// A child: one way of meeting the file, its time and its peak memory (the whole process's).
int child(const QString &how, const QString &path, qsizetype rows)
{
    QElapsedTimer clock;
    clock.start();
    if (how == QLatin1String("leggi")) {
        const LoadTestJournal::Recovered r = LoadTestJournal::read(path);
        if (r.test.rows().size() != rows || !r.problem.isEmpty()) {
            std::fprintf(stderr, "read %lld rows: %s\n", qlonglong(r.test.rows().size()),
                         qPrintable(r.problem));
            return 1;
        }
        print("ms", clock.nsecsElapsed() / 1e6);
    } else if (how == QLatin1String("byte")) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        QByteArray block(1 << 20, Qt::Uninitialized);
        qint64 total = 0;
        for (qint64 n; (n = file.read(block.data(), block.size())) > 0;)
            total += n;
        if (total != QFileInfo(path).size())
            return 1;
        print("ms", clock.nsecsElapsed() / 1e6);
    } else if (how == QLatin1String("applica")) {
        LoadTest test = generatedTest(rows);
        const qsizetype changes = QFileInfo(path).fileName().toLongLong();
        LoadTestSettings settings = test.settings();
        for (qsizetype k = 0; k < changes; ++k) {
            settings.residualLimit = 0.1 + double(k % 10) / 100;
            if (!(k % 50 == 49 ? test.setSettings(settings)
                               : test.setRow(k % rows, generatedRow(k % rows, 1)))
                     .ok())
                return 1;
        }
        print("ms", clock.nsecsElapsed() / 1e6);
    } else {
        const LoadTest test = generatedTest(rows);
        if (test.rows().size() != rows)
            return 1;
        print("ms", clock.nsecsElapsed() / 1e6);
    }
    print("mb", statusKb("VmHWM:") / 1024.0);
    return 0;
}

using Readings = std::map<QByteArray, std::vector<double>>;

bool runChild(const QString &how, const QString &path, qsizetype rows, Readings &out)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--figlio"), how, path, QString::number(rows)});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return false;
    for (const QByteArray &l : p.readAllStandardOutput().split('\n')) {
        const qsizetype eq = l.indexOf('=');
        if (eq > 0)
            out[how.toLatin1() + l.left(eq)].push_back(l.mid(eq + 1).toDouble());
    }
    return true;
}

void row(const QString &name, double median, double floor, const char *unit)
{
    std::printf("%s\t%s\t%s\t%s\n", qPrintable(name),
                QByteArray::number(median, 'f', 3).constData(),
                QByteArray::number(floor, 'f', 3).constData(), unit);
    std::fflush(stdout);
}

int runAll()
{
    QTemporaryDir dir;
    // A row of the whole copy takes about 170 bytes: 1,470 rows make a quarter of a megabyte,
    // and the single changes the rest.
    for (const qint64 megabytes : {5, 53}) {
        const qsizetype rows = megabytes * 1470;
        qsizetype changes = 0;
        const QString path = writeFile(dir.path(), rows, megabytes * 1000 * 1000, &changes);
        const double mb = QFileInfo(path).size() / 1e6;
        Readings r;
        for (int i = 0; i < kRuns; ++i)
            for (const char *how : {"leggi", "byte", "tiene", "applica"})
                if (!runChild(QString::fromLatin1(how),
                              qstrcmp(how, "applica") == 0 ? QString::number(changes) : path, rows,
                              r))
                    return 1;
        const QString size = QStringLiteral("recovery file %1 MB").arg(mb, 0, 'f', 1);
        row(size + QStringLiteral(" read, fresh process"), timing::median(r["leggims"]),
            timing::median(r["bytems"]), "ms");
        row(size + QStringLiteral(" read, peak memory"), timing::median(r["leggimb"]),
            timing::median(r["tienemb"]), "MB");
        row(size + QStringLiteral(" read, against its changes made in memory"),
            timing::median(r["leggims"]), timing::median(r["applicams"]), "ms");
        QFile::remove(path);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--figlio") == 0)
        return child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                     QByteArray(argv[4]).toLongLong());
    // A file kept for whole-command timings: --genera FOLDER MEGABYTES.
    if (argc == 4 && qstrcmp(argv[1], "--genera") == 0) {
        const qint64 megabytes = QByteArray(argv[3]).toLongLong();
        std::printf("%s\n", qPrintable(writeFile(QString::fromLocal8Bit(argv[2]), megabytes * 1470,
                                                 megabytes * 1000 * 1000)));
        return 0;
    }
    return runAll();
}
