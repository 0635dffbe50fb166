// The readings' CSV files, as spreadsheets and loggers write them and as anyone may edit them.
// Every input is read, as the window imports it, into a test that already holds gauges, rows
// and settings:
// - a file that reads replaces the gauges and rows and keeps the settings; written out, it reads
//   back to the same readings, and writing those again gives the same bytes;
// - a file that does not read names a line and a column it has, and leaves the test as it was;
// - exported to a real file and imported again, the readings are the same.
// (Under the sanitizer an import from a file takes about 5 ms, for its 16 MB read buffer, so
// only the files that read go through a real file.)
#include "FuzzCheck.h"
#include "core/LoadTest.h"
#include "core/LoadTestCsv.h"

#include <QByteArray>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdint>

namespace {

using fuzz::check;

// The test the file is imported into: its gauges are the ones a file without positions or
// resolutions falls back on.
LoadTest startingTest()
{
    LoadTest test;
    Gauge f1{QStringLiteral("F1"), GaugePosition::Midspan, 0.01};
    Gauge a1{QStringLiteral("A1"), GaugePosition::Support, 0.001};
    Gauge t{QStringLiteral("T"), GaugePosition::Other, 0.5};
    ReadingRow row;
    row.readings = {0.0, 0.0, std::nullopt};
    check(test.setReadings({f1, a1, t}, {row}).ok());
    LoadTestSettings settings;
    settings.referenceGauge = QStringLiteral("F1");
    settings.residualLimit = 0.2;
    settings.calculatedDeflection = 4.06;
    check(test.setSettings(settings).ok());
    return test;
}

// "Riga N, colonna C: ..." or "Riga N: ..." (a time earlier than the line before): N is a line
// of the file and C at most one past its last field.
void namesItsPlace(const QByteArray &bytes, const QString &message)
{
    check(!message.isEmpty());
    static const QRegularExpression place(QStringLiteral(R"(^Riga (\d+)(?:, colonna (\d+))?: )"));
    const QRegularExpressionMatch match = place.match(message);
    if (!match.hasMatch())
        return;
    const QList<QByteArray> lines = bytes.split('\n');
    const qsizetype line = match.captured(1).toLongLong();
    check(line >= 1 && line <= lines.size());
    if (match.captured(2).isEmpty())
        return;
    const qsizetype column = match.captured(2).toLongLong();
    check(column >= 1 && column <= lines[line - 1].count(';') + 2);
}

// Written out, the readings read back the same, and are written the same again.
void roundTrip(const LoadTest &test)
{
    const QByteArray written = LoadTestCsv::write(test);
    const Parsed<LoadTestCsv::Contents> again = LoadTestCsv::read(written);
    check(again.ok());
    check(again.value.gauges == test.gauges() && again.value.rows == test.rows());
    LoadTest copy;
    check(copy.setReadings(again.value.gauges, again.value.rows).ok());
    check(LoadTestCsv::write(copy) == written);
}

// Written and synced in memory: many runs a second.
const QString &filePath()
{
    static const QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                       ? QStringLiteral("/dev/shm/fuzz_csv-XXXXXX")
                                       : QDir::tempPath() + QStringLiteral("/fuzz_csv-XXXXXX"));
    static const QString path = dir.filePath(QStringLiteral("letture.csv"));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    static const LoadTest before = startingTest();

    const Parsed<LoadTestCsv::Contents> contents = LoadTestCsv::read(bytes, before.gauges());
    LoadTest test = before;
    Esito esito = contents.ok() ? test.setReadings(contents.value.gauges, contents.value.rows)
                                : Esito::rifiuto(contents.errore);
    if (!esito.ok()) {
        namesItsPlace(bytes, esito.errore);
        check(test == before);
        return 0;
    }
    check(test.settings() == before.settings());
    roundTrip(test);
    // The window's export, imported again from the real file into the starting test.
    check(LoadTestCsv::exportFile(filePath(), test).ok());
    LoadTest reimported = before;
    check(LoadTestCsv::importFile(filePath(), reimported).ok());
    check(reimported == test);
    return 0;
}
