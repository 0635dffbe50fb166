// The recovery journal of the readings, read back after a crash: a file that may be cut short,
// damaged, or of another kind. Each line ends with a checksum the fuzzer cannot forge, so an
// input starting with "#" holds the lines without it and each complete line gets its own
// (a last piece without a line end stays as it is, cut short); any other input is the file
// as it is. Whatever the file:
// - reading never crashes, and what it gives back is a test the program accepts;
// - a file cut anywhere gives what its complete lines give, the piece after them left out;
// - a file damaged at line N reads past it, and its first N - 1 lines read alone whole;
// - a journal begun with what was recovered (readings and job) reads back the same.
#include "FuzzCheck.h"
#include "core/LoadTestJournal.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

using fuzz::check;

const QTemporaryDir &folder()
{
    return fuzz::scratchFolder(QStringLiteral("fuzz_journal"));
}

QByteArray withChecksums(const QByteArray &lines)
{
    QByteArray file;
    qsizetype from = 0;
    for (qsizetype end = lines.indexOf('\n'); end >= 0; end = lines.indexOf('\n', from)) {
        const QByteArray payload = lines.mid(from, end - from);
        file += payload + '\t' +
                QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex().left(16) +
                '\n';
        from = end + 1;
    }
    return file + lines.mid(from);
}

LoadTestJournal::Recovered readBytes(const QByteArray &bytes)
{
    const QString path = folder().filePath(QStringLiteral("letto.journal"));
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
          file.write(bytes) == bytes.size());
    file.close();
    return LoadTestJournal::read(path);
}

bool sameTest(const LoadTestJournal::Recovered &a, const LoadTestJournal::Recovered &b)
{
    return a.test == b.test && a.job == b.job && a.description == b.description &&
           a.started == b.started;
}

// The complete lines of bytes, up to line `lines` (all of them when -1).
QByteArray completeLines(const QByteArray &bytes, qsizetype lines = -1)
{
    qsizetype end = -1;
    for (qsizetype n = 0; lines < 0 || n < lines; ++n) {
        const qsizetype next = bytes.indexOf('\n', end + 1);
        if (next < 0)
            break;
        end = next;
    }
    return bytes.left(end + 1);
}

void beginsWithWhatWasRecovered(const LoadTestJournal::Recovered &recovered)
{
    const QString where = folder().filePath(QStringLiteral("nuovo"));
    LoadTestJournal journal;
    check(journal.begin(where, recovered.test, recovered.description, recovered.job).ok());
    const LoadTestJournal::Recovered again = LoadTestJournal::read(journal.filePath());
    check(again.problem.isEmpty() && again.droppedLines == 0);
    check(again.test == recovered.test && again.job == recovered.job &&
          again.description == recovered.description);
    check(journal.remove().ok());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (bytes.startsWith('#'))
        bytes = withChecksums(bytes.mid(1));

    const LoadTestJournal::Recovered recovered = readBytes(bytes);
    check(LoadTest::check(recovered.test.gauges(), recovered.test.rows()).ok());
    check(recovered.test.settings().check().ok());
    check(recovered.droppedLines >= 0 && recovered.droppedLines <= bytes.count('\n') + 1);

    // Cut short at the end: the same as the complete lines.
    const QByteArray complete = completeLines(bytes);
    if (complete.size() != bytes.size()) {
        const LoadTestJournal::Recovered whole = readBytes(complete);
        check(sameTest(recovered, whole) && recovered.problem == whole.problem);
        check(recovered.droppedLines == whole.droppedLines + 1 || !whole.problem.isEmpty());
    }
    // Damaged at line N (the first named): the lines before it read alone whole, and the
    // message names the line.
    if (!recovered.lostLines.isEmpty()) {
        const qsizetype line = recovered.lostLines.first();
        check(line >= 2 && recovered.outcome == LoadTestJournal::Recovered::Outcome::Partly);
        check(recovered.problem.contains(QString::number(line)));
        const LoadTestJournal::Recovered before = readBytes(completeLines(bytes, line - 1));
        check(before.problem.isEmpty());
    }
    check(recovered.whole() == recovered.problem.isEmpty());
    if (recovered.problem.isEmpty())
        beginsWithWhatWasRecovered(recovered);
    return 0;
}
