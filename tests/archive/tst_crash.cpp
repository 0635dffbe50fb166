// A program killed while it writes records keeps every record it had confirmed. The test
// starts this same executable as a writer ("--scrittore FILE"): it adds records through the
// record binding, as the archive window does, and prints each counter once update() has
// returned. The test kills it with SIGKILL at random moments, then checks the file.

#include "ArchiveTestFiles.h"
#include "KilledWriter.h"
#include "archive/RecordBinding.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using archivetest::Peek;

namespace {

const QStringList kLineColumns = {QStringLiteral("Proprietario"), QStringLiteral("Comune"),
                                  QStringLiteral("luce"), QStringLiteral("frecciamax")};

// What the writer puts into record counter, column by column: each record tells its own
// counter, so a record mixed up with another or half written shows.
QString expectedText(const QString &column, qint64 counter)
{
    if (column == QLatin1String("Proprietario"))
        return QStringLiteral("Rossi n. %1").arg(counter);
    if (column == QLatin1String("Comune"))
        return QStringLiteral("Città %1").arg(counter % 97);
    if (column == QLatin1String("luce"))
        return QStringLiteral(" %1").arg(300 + counter % 400);
    if (column == QLatin1String("frecciamax"))
        return QStringLiteral(" %1,5").arg(counter % 10);
    // The description: several lines, long enough to span more than one page of the file.
    QString text;
    for (int line = 0; line < 60; ++line)
        text += QStringLiteral("Solaio %1, riga %2: è già collaudato.\n").arg(counter).arg(line);
    return text;
}

int runWriter(const QString &file)
{
    QWidget parent;
    RecordBinding binding(nullptr, &parent);
    QHash<QString, QLineEdit *> lines;
    for (const QString &name : kLineColumns + QStringList{QStringLiteral("contatore")}) {
        auto *box = new QLineEdit(&parent);
        lines.insert(name, box);
        binding.bindBox(box, *ArchiveColumns::byName(name));
    }
    auto *description = new QPlainTextEdit(&parent);
    binding.bindBox(description, *ArchiveColumns::byName(QStringLiteral("Descrizione")));
    binding.setDatabaseName(file);
    if (!binding.open()) {
        std::fprintf(stderr, "open: %s\n", qPrintable(binding.lastProblem().text));
        return 2;
    }
    for (;;) {
        if (!binding.addNew()) {
            std::fprintf(stderr, "addNew: %s\n", qPrintable(binding.lastProblem().text));
            return 3;
        }
        const qint64 counter = binding.currentCounter();
        for (const QString &name : kLineColumns)
            lines.value(name)->setText(expectedText(name, counter));
        description->setPlainText(expectedText(QStringLiteral("Descrizione"), counter));
        if (!binding.update()) {
            std::fprintf(stderr, "update: %s\n", qPrintable(binding.lastProblem().text));
            return 4;
        }
        std::printf("%lld\n", qlonglong(counter));
        std::fflush(stdout);
    }
}

} // namespace

class TestCrash : public QObject
{
    Q_OBJECT
private slots:
    void killedWriterLosesNoConfirmedRecord();

private:
    static QList<qint64> confirmed(const QByteArray &output);
    static void checkFile(const QString &file, const QList<qint64> &confirmed);
};

QList<qint64> TestCrash::confirmed(const QByteArray &output)
{
    // Only whole lines: a counter is confirmed once its line ends.
    QList<qint64> counters;
    const QList<QByteArray> lines = output.split('\n');
    for (int i = 0; i + 1 < lines.size(); ++i)
        counters << lines[i].toLongLong();
    return counters;
}

void TestCrash::checkFile(const QString &file, const QList<qint64> &confirmed)
{
    Peek peek(file);
    QSqlQuery q(peek.db());
    QVERIFY(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));

    // Every record in the file is whole, confirmed or not.
    const QList<qint64> present = peek.counters();
    for (const qint64 counter : present) {
        for (const QString &column : kLineColumns + QStringList{QStringLiteral("Descrizione")})
            QCOMPARE(peek.value(counter, column).toString(), expectedText(column, counter));
    }
    for (const qint64 counter : confirmed)
        QVERIFY2(present.contains(counter),
                 qPrintable(QStringLiteral("record %1 lost").arg(counter)));
}

void TestCrash::killedWriterLosesNoConfirmedRecord()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("crash.mdb"));
    QCOMPARE(archivetest::makeArchive(file), QString());

    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);
    QList<qint64> allConfirmed;
    for (int round = 0; round < 50; ++round) {
        // Kill it after a random number of confirmed records, a random moment into the next
        // write; now and then before it has confirmed anything.
        const int records = int(random.bounded(5));
        const KilledWriter::Result killed =
            KilledWriter::run(file, records, random.bounded(4000) * 1000);
        QVERIFY2(killed.error.isEmpty(), qPrintable(killed.error));
        const QByteArray &output = killed.output;
        const QList<qint64> now = confirmed(output);
        allConfirmed += now;
        checkFile(file, allConfirmed);
        if (QTest::currentTestFailed()) {
            qWarning("round %d, seed %u", round, seed);
            return;
        }
    }
    // The file still takes records after all that.
    QProcess last;
    last.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--scrittore"), file});
    QVERIFY(last.waitForReadyRead(10000));
    last.kill();
    last.waitForFinished();
    qInfo("%lld records confirmed in 50 rounds", qlonglong(allConfirmed.size()));
    QVERIFY(!allConfirmed.isEmpty());
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--scrittore") == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]));
    TestCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crash.moc"
