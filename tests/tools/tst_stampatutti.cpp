// provasta-archivio stampa ARCHIVIO tutti DOCUMENTO CARTELLA: a document for every job of an
// archive in one go, one PDF per job, as an engineer prints a year's reports; run as the user
// runs it, from a shell whose standard error is a terminal or a pipe.

#include "../print/PdfTools.h"
#include "../print/TestArchive.h"
#include "TestFiles.h"
#include "ToolRun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace {

bool sql(const QString &archive, const QString &statement)
{
    return TestArchive::withDatabase(archive, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        return query.exec(statement) && query.numRowsAffected() > 0;
    });
}

struct Run
{
    int status = -1;
    QString out;
    QString err;      // standard error when it is a pipe
    QString terminal; // what the terminal standard error is on showed, when it is one
};

// One side of a pipe or terminal the test reads, gathered until it ends.
struct Reader
{
    int fd = -1;
    QByteArray bytes;
    bool open() const { return fd >= 0; }
    // Reads what is there; false once the other side is gone.
    bool read()
    {
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            bytes.append(buffer, got);
            return true;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            return true;
        // 0 for a pipe; EIO for a terminal whose last user has gone.
        ::close(fd);
        fd = -1;
        return false;
    }
};

void closeOnExec(int fd)
{
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// A pipe of one page, full: whoever writes to it waits until the test reads.
bool fullPipe(int ends[2], int &filled)
{
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    ::fcntl(ends[1], F_SETPIPE_SZ, 4096);
    const int flags = ::fcntl(ends[1], F_GETFL);
    ::fcntl(ends[1], F_SETFL, flags | O_NONBLOCK);
    filled = 0;
    const QByteArray page(4096, '#');
    for (;;) {
        const ssize_t put = ::write(ends[1], page.constData(), page.size());
        if (put <= 0)
            break;
        filled += int(put);
    }
    // The tool's standard output waits, as a terminal's does, rather than failing.
    ::fcntl(ends[1], F_SETFL, flags);
    return filled > 0;
}

// The tool with its standard error on a terminal of the test's own (a pseudo-terminal) and its
// standard output a pipe. With `until`, the tool's standard output is a full pipe until the
// terminal shows `until`: then `meanwhile` runs, and only then can the tool write its first
// line of output.
Run onTerminal(const QStringList &args, const QString &folder, const QString &until = QString(),
               const std::function<void()> &meanwhile = {})
{
    Run run;
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return run;
    closeOnExec(master);
    closeOnExec(slave);
    int out[2] = {-1, -1};
    int filled = 0;
    const bool hold = !until.isEmpty();
    if (hold && !fullPipe(out, filled))
        return run;

    QProcess process;
    process.setWorkingDirectory(folder);
    process.setStandardErrorFile(QProcess::nullDevice());
    if (hold)
        process.setStandardOutputFile(QProcess::nullDevice());
    process.setChildProcessModifier([slave, hold, out] {
        ::dup2(slave, STDERR_FILENO);
        if (hold)
            ::dup2(out[1], STDOUT_FILENO);
    });
    process.start(ToolRun::toolPath(), QStringList{QStringLiteral("stampa")} + args);
    const bool started = process.waitForStarted(60000);
    ::close(slave);
    if (hold)
        ::close(out[1]);
    Reader terminal{master, {}};
    Reader output{hold ? out[0] : -1, {}};
    bool held = hold;
    while (started && (terminal.open() || output.open())) {
        pollfd watched[2] = {{terminal.fd, POLLIN, 0}, {held ? -1 : output.fd, POLLIN, 0}};
        if (::poll(watched, 2, 60000) <= 0)
            break;
        if (watched[0].revents)
            terminal.read();
        if (watched[1].revents)
            output.read();
        if (held && terminal.bytes.contains(until.toUtf8())) {
            if (meanwhile)
                meanwhile();
            held = false;
        }
        // The terminal gone, nothing more can show there.
        if (held && !terminal.open())
            break;
    }
    if (terminal.open())
        ::close(terminal.fd);
    if (output.open())
        ::close(output.fd);
    if (!process.waitForFinished(60000))
        return run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(hold ? output.bytes.mid(filled) : process.readAllStandardOutput());
    // The terminal ends its lines with CR LF; the tool wrote LF.
    run.terminal = QString::fromUtf8(terminal.bytes).replace(QStringLiteral("\r\n"), "\n");
    return run;
}

Run onPipes(const QStringList &args, const QString &folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(ToolRun::toolPath(), QStringList{QStringLiteral("stampa")} + args);
    Run run;
    if (!process.waitForFinished(60000))
        return run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString lastLine(const QString &out)
{
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last();
}

bool runTool(const QStringList &args)
{
    QProcess process;
    process.start(ToolRun::toolPath(), args);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

class TestStampaTutti : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void printsEveryJob_data();
    void printsEveryJob();
    void oneJobFails_data();
    void oneJobFails();
    void linkInTheWay_data();
    void linkInTheWay();
    void jobDeletedWhileItRuns();
    void progressOnlyOnATerminal();
    void fileNames_data();
    void fileNames();
    void refusals_data();
    void refusals();

private:
    QString example() const { return m_dir->filePath(QStringLiteral("esempio.mdb")); }
    QString output() const { return m_dir->filePath(QStringLiteral("stampe")); }
    QStringList printed() const { return QDir(output()).entryList(QDir::Files, QDir::Name); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestStampaTutti::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(runTool({QStringLiteral("esempio"), example()}));
    QVERIFY(QDir().mkpath(output()));
}

void TestStampaTutti::printsEveryJob_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("skipped"); // the line of a job left out, if any
    QTest::addColumn<QString>("last");
    const QStringList both{"1-Rossi Mario.pdf", "2-Ferrari Giulia.pdf"};
    const QString twoDone = "Fine della stampa: 2 stampati, 0 saltati, 0 non riusciti.";
    QTest::newRow("docprel") << "docprel"
                             << "MODULO PER INDAGINE PRELIMINARE" << both << "" << twoDone;
    QTest::newRow("daticol") << "daticol"
                             << "DATI TECNICI DI COLLAUDO" << both << "" << twoDone;
    QTest::newRow("RelCol") << "RelCol"
                            << "RELAZIONE DI COLLAUDO" << both << "" << twoDone;
    QTest::newRow("Nomina") << "nomina"
                            << "LETTERA DI INCARICO E ACCETTAZIONE" << both << "" << twoDone;
    // Only the first job of the example has the readings of its load test.
    QTest::newRow("verbale") << "verbale"
                             << "VERBALE DI PROVA DI CARICO" << QStringList{"1-Rossi Mario.pdf"}
                             << "Lavoro numero 2 (Ferrari Giulia) saltato: non ha letture della "
                                "prova di carico."
                             << "Fine della stampa: 1 stampato, 1 saltato, 0 non riusciti.";
}

void TestStampaTutti::printsEveryJob()
{
    QFETCH(QString, document);
    QFETCH(QString, title);
    QFETCH(QStringList, files);
    QFETCH(QString, skipped);
    QFETCH(QString, last);
    const QByteArray before = TestFiles::sha256Of(example());
    // A print of an earlier day, replaced.
    QVERIFY(TestFiles::writeBytes(QDir(output()).filePath(files.first()), "stampa di ieri"));
    const Run run =
        onPipes({example(), QStringLiteral("tutti"), document, output()}, TestFiles::shareFolder());
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    // Nothing beside the PDFs: no temporary file left.
    QCOMPARE(printed(), files);
    QCOMPARE(QDir(output()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             files);
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.last(), last);
    // A line per job, in counter order.
    const QStringList owners{"Rossi Mario", "Ferrari Giulia"};
    for (int job = 1; job <= 2; ++job) {
        const QString file = QStringLiteral("%1-%2.pdf").arg(job).arg(owners[job - 1]);
        if (!files.contains(file)) {
            QCOMPARE(lines[job - 1], skipped);
            continue;
        }
        const QString pdf = QDir(output()).filePath(file);
        QVERIFY2(lines[job - 1].startsWith(QStringLiteral("Stampato \"%1\": %2").arg(pdf, title)),
                 qPrintable(lines[job - 1]));
        QVERIFY(lines[job - 1].contains(QStringLiteral("del lavoro numero %1,").arg(job)));
        QString error;
        const QString text = PdfTools::pages(pdf, &error).join('\n').simplified();
        QVERIFY2(!text.isEmpty(), qPrintable(error));
        QVERIFY2(text.contains(title), qPrintable(text));
        // Each file holds its own job, and only that.
        QVERIFY2(text.contains(owners[job - 1]), qPrintable(text));
        QVERIFY2(!text.contains(owners[2 - job]), qPrintable(text));
    }
    // Read-only.
    QCOMPARE(TestFiles::sha256Of(example()), before);
}

void TestStampaTutti::oneJobFails_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QStringList>("files");
    // A folder of the same name as the first job's PDF, made by hand: that file cannot be
    // written.
    QTest::newRow("a folder where the PDF goes")
        << "RelCol"
        << "Lavoro numero 1 (Rossi Mario) non stampato: Impossibile scrivere il file PDF"
        << QStringList{"2-Ferrari Giulia.pdf"};
    // Both jobs have readings, the first one's spoilt by another program.
    QTest::newRow("readings spoilt") << "verbale"
                                     << "Lavoro numero 1 (Rossi Mario) non stampato: Le letture "
                                        "del lavoro numero 1 nel file archivio"
                                     << QStringList{"2-Ferrari Giulia.pdf"};
}

void TestStampaTutti::oneJobFails()
{
    QFETCH(QString, document);
    QFETCH(QString, told);
    QFETCH(QStringList, files);
    // What a failure must not touch: an earlier print of the failing job.
    const QString earlier = QDir(output()).filePath(QStringLiteral("1-Rossi Mario.pdf"));
    if (document == QLatin1String("verbale")) {
        const QString csv = m_dir->filePath(QStringLiteral("letture.csv"));
        QVERIFY(runTool({"letture", example(), "1", "--esporta", csv}));
        QVERIFY(runTool({"letture", example(), "2", "--importa", csv}));
        QVERIFY(sql(example(), "UPDATE ProvastaRighe SET fase = 'forse' WHERE contatore = 1"));
        QVERIFY(TestFiles::writeBytes(earlier, "stampa di ieri"));
    } else {
        QVERIFY(QDir().mkdir(earlier));
    }
    const Run run =
        onPipes({example(), QStringLiteral("tutti"), document, output()}, TestFiles::shareFolder());
    QCOMPARE(run.status, 1);
    // Named on standard error, on a line of its own; the rest of the batch went on.
    QVERIFY2(run.err.startsWith(told), qPrintable(run.err));
    QCOMPARE(run.err.count(QStringLiteral("non stampato")), 1);
    QCOMPARE(lastLine(run.out), "Fine della stampa: 1 stampato, 0 saltati, 1 non riuscito.");
    QVERIFY(run.out.contains(QStringLiteral("del lavoro numero 2,")));
    QStringList all = printed();
    all.removeAll(QStringLiteral("1-Rossi Mario.pdf"));
    QCOMPARE(all, files);
    const QString text = PdfTools::pages(QDir(output()).filePath(files.first())).join(' ');
    QVERIFY2(text.contains(QStringLiteral("Ferrari Giulia")), qPrintable(text));
    if (document == QLatin1String("verbale"))
        QCOMPARE(TestFiles::sha256Of(earlier),
                 QCryptographicHash::hash("stampa di ieri", QCryptographicHash::Sha256));
}

// A link named as a job's PDF, made by someone else: followed, it would overwrite what it points
// to (here the archive itself) or put a file outside the folder.
void TestStampaTutti::linkInTheWay_data()
{
    QTest::addColumn<bool>("toTheArchive"); // or to a file that does not exist, elsewhere
    QTest::newRow("to the archive") << true;
    QTest::newRow("dangling, out of the folder") << false;
}

void TestStampaTutti::linkInTheWay()
{
    QFETCH(bool, toTheArchive);
    const QString link = QDir(output()).filePath(QStringLiteral("1-Rossi Mario.pdf"));
    const QString target =
        toTheArchive ? example() : m_dir->filePath(QStringLiteral("fuori/altrove.pdf"));
    QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
    const QByteArray archiveBefore = TestFiles::sha256Of(example());
    QVERIFY(QFile::link(target, link));
    const Run run =
        onPipes({example(), QStringLiteral("tutti"), QStringLiteral("RelCol"), output()},
                TestFiles::shareFolder());
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.startsWith(QStringLiteral("Lavoro numero 1 (Rossi Mario) non stampato: "
                                               "Impossibile scrivere il file PDF")),
             qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("collegamento simbolico")), qPrintable(run.err));
    QCOMPARE(lastLine(run.out), "Fine della stampa: 1 stampato, 0 saltati, 1 non riuscito.");
    QCOMPARE(TestFiles::sha256Of(example()), archiveBefore);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo::exists(target), toTheArchive);
}

void TestStampaTutti::jobDeletedWhileItRuns()
{
    // A third job after the two of the example, so that one follows the deleted one.
    ArchiveRecord third = TestArchive::workedExample();
    third.insert(QStringLiteral("Proprietario"), QStringLiteral("Bianchi Luca"));
    QCOMPARE(TestArchive::insert(example(), third), 3);
    // The tool has read which jobs there are once it shows its progress; it reads the second
    // job only after writing what became of the first, which waits until the test reads it.
    bool deleted = false;
    const Run run =
        onTerminal({example(), QStringLiteral("tutti"), QStringLiteral("RelCol"), output()},
                   TestFiles::shareFolder(), QStringLiteral("Stampa 0 di 3"),
                   [&] { deleted = sql(example(), "DELETE FROM Provasta WHERE contatore = 2"); });
    QVERIFY(deleted);
    QCOMPARE(run.status, 1);
    QVERIFY2(run.terminal.contains(
                 QStringLiteral(
                     "Lavoro numero 2 non stampato: nell'archivio \"%1\" non c'è più: è stato "
                     "eliminato durante la stampa.\n")
                     .arg(example())),
             qPrintable(run.terminal));
    QCOMPARE(lastLine(run.out), "Fine della stampa: 2 stampati, 0 saltati, 1 non riuscito.");
    QCOMPARE(printed(), (QStringList{"1-Rossi Mario.pdf", "3-Bianchi Luca.pdf"}));
}

void TestStampaTutti::progressOnlyOnATerminal()
{
    // The first job fails, so that a message stands among the progress lines.
    QVERIFY(QDir().mkdir(QDir(output()).filePath(QStringLiteral("1-Rossi Mario.pdf"))));
    const QStringList args{example(), QStringLiteral("tutti"), QStringLiteral("daticol"), output()};
    const QString error = "Lavoro numero 1 (Rossi Mario) non stampato: Impossibile scrivere";
    const QString last = "Fine della stampa: 1 stampato, 0 saltati, 1 non riuscito.";

    // On a terminal: the line redrawn in place, taken away for the message and at the end.
    const Run shown = onTerminal(args, TestFiles::shareFolder());
    QCOMPARE(shown.status, 1);
    const QString start = QStringLiteral("\rStampa 0 di 2…");
    const QString end = QStringLiteral("\rStampa 2 di 2 (1 non riuscita)…");
    const QString blank = '\r' + QString(end.size() - 1, ' ') + '\r';
    QVERIFY2(shown.terminal.startsWith(start), qPrintable(shown.terminal));
    QVERIFY2(shown.terminal.contains('\r' + QString(start.size() - 1, ' ') + '\r' + error),
             qPrintable(shown.terminal));
    QVERIFY2(shown.terminal.contains(QStringLiteral("\rStampa 1 di 2 (1 non riuscita)…")),
             qPrintable(shown.terminal));
    QVERIFY2(shown.terminal.endsWith(end + blank), qPrintable(shown.terminal));
    // Standard output, a pipe, has no progress.
    QVERIFY(!shown.out.contains('\r'));
    QCOMPARE(lastLine(shown.out), last);

    // On a pipe: standard error holds the message and nothing else.
    const Run piped = onPipes(args, TestFiles::shareFolder());
    QCOMPARE(piped.status, 1);
    QVERIFY2(piped.err.startsWith(error), qPrintable(piped.err));
    QCOMPARE(piped.err.count(QStringLiteral("Lavoro numero")), 1);
    QVERIFY(!piped.err.contains('\r'));
    QVERIFY(!piped.err.contains(QStringLiteral("Stampa ")));
    QCOMPARE(piped.out, shown.out);
}

// The rules of the names are BatchFileName's, in tests/print/tst_batchfilename.cpp; here the
// files the batch writes carry them, and the lines that name a job reach a terminal harmless.
void TestStampaTutti::fileNames_data()
{
    QTest::addColumn<QStringList>("owners"); // one job each, counters from 1
    QTest::addColumn<QStringList>("files");
    QTest::newRow("accented letters kept")
        << QStringList{"Niccolò Città d'Oltrepò"} << QStringList{"1-Niccolò Città d'Oltrepò.pdf"};
    QTest::newRow("control characters")
        << QStringList{"Rossi\tMario\nsecondo\x7f", "Rossi\x1b[2J"}
        << QStringList{"1-Rossi_Mario_secondo_.pdf", "2-Rossi_[2J.pdf"};
    // A mark that turns text around would show "Rossiexe.pdf" as "Rossifdp.exe".
    QTest::newRow("invisible marks")
        << QStringList{"Rossi\u202Efdp.exe\u200B"} << QStringList{"1-Rossi_fdp.exe_.pdf"};
    QTest::newRow("no owner") << QStringList{"", "  \t  ", "\x01"}
                              << QStringList{"1.pdf", "2.pdf", "3-_.pdf"};
    QTest::newRow("names that would be the same")
        << QStringList{"Rossi/Mario", "Rossi:Mario", "Rossi/Mario"}
        << QStringList{"1-Rossi_Mario.pdf", "2-Rossi_Mario.pdf", "3-Rossi_Mario.pdf"};
    QTest::newRow("long, a letter and its accent")
        << QStringList{QStringLiteral("q\u0301").repeated(40)}
        << QStringList{"1-" + QStringLiteral("q\u0301").repeated(33) + ".pdf"};
}

void TestStampaTutti::fileNames()
{
    QFETCH(QStringList, owners);
    QFETCH(QStringList, files);
    const QString archive = m_dir->filePath(QStringLiteral("nomi.mdb"));
    QVERIFY(TestArchive::create(archive));
    for (const QString &owner : owners) {
        ArchiveRecord record = TestArchive::workedExample();
        record.insert(QStringLiteral("Proprietario"), owner);
        QVERIFY(TestArchive::insert(archive, record) > 0);
    }
    const Run run = onPipes({archive, QStringLiteral("tutti"), QStringLiteral("Nomina"), output()},
                            TestFiles::shareFolder());
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(printed(), files);
    for (const QString &file : files) {
        QVERIFY(file.toUtf8().size() <= int(sizeof "1-") - 1 + 100 + int(sizeof ".pdf") - 1);
        QVERIFY2(run.out.contains(QDir(output()).filePath(file)), qPrintable(run.out));
        QFile pdf(QDir(output()).filePath(file));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QCOMPARE(pdf.read(5), QByteArray("%PDF-"));
    }
    // No job has readings: each one is skipped, named by its owner, whose text cannot reach
    // the terminal as a command of its own.
    const Run skipped =
        onPipes({archive, QStringLiteral("tutti"), QStringLiteral("verbale"), output()},
                TestFiles::shareFolder());
    QCOMPARE(skipped.status, 0);
    QCOMPARE(skipped.out.count(QStringLiteral(" saltato: non ha letture")), owners.size());
    QCOMPARE(lastLine(skipped.out),
             QStringLiteral("Fine della stampa: 0 stampati, %1, 0 non riusciti.")
                 .arg(owners.size() == 1 ? QStringLiteral("1 saltato")
                                         : QStringLiteral("%1 saltati").arg(owners.size())));
    for (const QChar c : skipped.out)
        QVERIFY2(c == '\n' || (c >= ' ' && c != QChar(0x7f) && c.category() != QChar::Other_Format),
                 qPrintable(skipped.out));
}

void TestStampaTutti::refusals_data()
{
    QTest::addColumn<QStringList>("args"); // %a the example archive, %o the output folder
    QTest::addColumn<QString>("folder");   // where it runs: "share" or "" (no templates)
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("told");
    QTest::newRow("output folder missing")
        << QStringList{"%a", "tutti", "RelCol", "%o/manca"} << "share" << 1
        << "La cartella \"%o/manca\" non esiste: crearla e ripetere la stampa.";
    QTest::newRow("output folder a file") << QStringList{"%a", "tutti", "RelCol", "%a"} << "share"
                                          << 1 << "\"%a\" non è una cartella";
    QTest::newRow("template missing") << QStringList{"%a", "tutti", "verbale", "%o"} << "" << 1
                                      << "Modello di stampa non trovato: verbale.rpt";
    QTest::newRow("archive missing") << QStringList{"%o/manca.mdb", "TUTTI", "RelCol", "%o"}
                                     << "share" << 1 << "L'archivio %o/manca.mdb non esiste.";
    QTest::newRow("unknown document") << QStringList{"%a", "tutti", "Verbali", "%o"} << "share" << 1
                                      << "Documento sconosciuto: \"Verbali\"";
    QTest::newRow("no folder") << QStringList{"%a", "tutti", "RelCol"} << "share" << 2
                               << "Argomenti non validi.";
}

void TestStampaTutti::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, folder);
    QFETCH(int, status);
    QFETCH(QString, told);
    const auto fill = [this](QString text) {
        return text.replace(QStringLiteral("%a"), example())
            .replace(QStringLiteral("%o"), output());
    };
    for (QString &arg : args)
        arg = fill(arg);
    const Run run =
        onPipes(args, folder == QLatin1String("share") ? TestFiles::shareFolder() : m_dir->path());
    QCOMPARE(run.status, status);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.startsWith(fill(told)), qPrintable(run.err));
    QCOMPARE(QDir(output()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

QTEST_MAIN(TestStampaTutti)
#include "tst_stampatutti.moc"
