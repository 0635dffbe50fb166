// The menu entry's launcher, provasta-avvio, as the package installs it: run from the build in
// a home folder of the test's own, with the real xdg-user-dir and the build's
// provasta-archivio, and a stand-in for the program that writes down the folder it was
// started in. PATH finds the stand-ins first, as it finds /usr/bin for a menu start.

#include "core/ExampleJobs.h"
#include "storage/ArchiveFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

// Builds a small world of folders on disk, runs the real launcher in it as a separate process, and
// judges the run from outside: by exit code, standard error, the folder the started program
// recorded, and what lies on the disk afterwards. init() lays out home, bin and config under one
// root before every test row. A test then names the documents folder, may swap a program in bin
// for a script of its own, and calls start(). The setting up has to come before start(), which
// builds the environment and reads the record of the run. Folders are checked with
// verifyMadeFolder() when they should be new and complete, and with two snapshot() maps when
// nothing should have changed.
const QStringList kMadeFiles = {QStringLiteral("LEGGIMI.txt"), QStringLiteral("esempio.mdb"),
                                QStringLiteral("lavori.mdb")};

// What one run of the launcher showed. The initial values also serve as the answer for a launcher
// that had to be killed after the time limit.
struct Start
{
    // Stays -1 when the launcher did not end by itself, so a comparison with 0 fails for a crash
    // as well as for a timeout.
    int exitCode = -1;
    QString err;
    QString startedIn; // empty when the program was not started
};

// Everything under root: each path with its kind, size, modification time to the nanosecond
// and bytes, so that any change shows.
QMap<QString, QString> snapshot(const QString &root)
{
    QMap<QString, QString> out;
    // The iterator lists what is below root but not root itself, so root is put in by hand. Its
    // key becomes ".", and its modification time shows that an entry was made or removed directly
    // in it, even when nothing is left of it.
    QStringList paths{root};
    // Hidden brings in dot files, such as a temporary folder with a dot name, and System brings in
    // dangling links and special files, which would otherwise go unnoticed.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    for (const QString &path : paths) {
        struct stat st = {};
        // lstat describes a symbolic link itself and not its target, so a link put in place of a
        // file shows in the mode.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
            // A path that cannot be examined still gets an entry; skipping it would make it look
            // absent.
            out.insert(path, QStringLiteral("<lstat failed>"));
            continue;
        }
        // The mode is octal and includes the kind: a plain file with rw-r--r-- reads 100644, a
        // folder with rwxr-xr-x 40755. Nanoseconds are not padded, so 5 ns reads ".5"; the text is
        // for comparing, not for reading as a number. The access time is left out because reading
        // the bytes below may change it.
        QString entry = QStringLiteral("mode %1 size %2 mtime %3.%4")
                            .arg(st.st_mode, 0, 8)
                            .arg(qint64(st.st_size))
                            .arg(qint64(st.st_mtim.tv_sec))
                            .arg(qint64(st.st_mtim.tv_nsec));
        // Opening a pipe could block and opening a link would read its target, so bytes are taken
        // from regular files alone.
        if (S_ISREG(st.st_mode)) {
            QFile f(path);
            // Hex keeps bytes that are not valid text distinct. An empty file ends in " bytes "
            // with nothing after it, which still differs from an unreadable one.
            entry += QStringLiteral(" bytes ") + QString::fromLatin1(f.open(QIODevice::ReadOnly)
                                                                         ? f.readAll().toHex()
                                                                         : "<unreadable>");
        }
        out.insert(QDir(root).relativeFilePath(path), entry);
    }
    return out;
}

// Names sorted with case counting, so "LEGGIMI.txt" comes before "esempio.mdb" (L is 76, e is
// 101). kMadeFiles is written in this order and has to stay so, as the lists are compared element
// by element.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Creates the file or replaces its content. With the default permissions the file keeps the ones
// it was created with.
bool writeFile(const QString &path, const QByteArray &bytes,
               QFileDevice::Permissions permissions = {})
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return false;
    // Closing flushes the buffered bytes and ends the write access before a script becomes
    // executable; Linux refuses to run a file that is still open for writing.
    f.close();
    return permissions == QFileDevice::Permissions() || f.setPermissions(permissions);
}

const QFileDevice::Permissions kExecutable =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// The number of records of an archive, or -1 with a warning when it does not open as one.
int recordCount(const QString &path)
{
    // Declared before the query, so it is destroyed after it: the query has to be gone before its
    // connection goes.
    ArchiveFile file(path);
    // The failure value -1 can never be a count, so a caller expecting 0 records does not mistake
    // a broken file for an empty archive.
    const ArchiveProblem problem = file.open();
    if (!problem.ok()) {
        qWarning("%s", qPrintable(problem.text));
        return -1;
    }
    QSqlQuery q(file.database());
    // A result starts before its first row; next() has to succeed before value(0) can be read.
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM Provasta")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

} // namespace

// A slot whose name ends in _data fills the table for the slot of the same name, which QTest then
// runs once for each row, with init() before it. Rows therefore share no files.
class TestFirstStart : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void firstStartMakesTheFolderOnce();
    void documentsFolderFallsBackToHome_data();
    void documentsFolderFallsBackToHome();
    void existingFolderIsNeverTouched_data();
    void existingFolderIsNeverTouched();
    void folderMadeMeanwhileIsKept_data();
    void folderMadeMeanwhileIsKept();
    void failedFirstStartLeavesNothing_data();
    void failedFirstStartLeavesNothing();
    void interruptedFirstStartLeavesNoHalfFolder_data();
    void interruptedFirstStartLeavesNoHalfFolder();

private:
    QString path(const QString &name) const { return m_root + QLatin1Char('/') + name; }
    QString home() const { return path(QStringLiteral("home")); }
    // Just the name: init() does not make this folder, so a test can leave it missing. It counts
    // as the documents folder only after setDocumentsDir() has said so.
    QString documents() const { return home() + QStringLiteral("/Documenti"); }
    QString bin() const { return path(QStringLiteral("bin")); }
    // The user's configuration of the documents folder, as xdg-user-dirs-update writes it.
    void setDocumentsDir(const QByteArray &value);
    void putStandIn(const QString &name, const QByteArray &script);
    Start start();
    void verifyMadeFolder(const QString &folder);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root; // m_dir without symbolic links, as the program's current folder reads
};

void TestFirstStart::init()
{
    // The assignment destroys the previous QTemporaryDir, which removes the tree of the row
    // before.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The script below prints its folder with pwd -P, which resolves links. If /tmp were a link to
    // /var/tmp, it would print /var/tmp/... and a root kept as /tmp/... would not match.
    m_root = QDir(m_dir->path()).canonicalPath();
    QVERIFY(QDir().mkpath(home()));
    QVERIFY(QDir().mkpath(bin()));
    QVERIFY(QDir().mkpath(path(QStringLiteral("config"))));
    // The script makes this file when it runs, so its absence after a run means that the program
    // was not started.
    const QString started = path(QStringLiteral("avviato"));
    putStandIn(QStringLiteral("provasta"),
               "#!/bin/sh\npwd -P > '" + QFile::encodeName(started) + "'\n");
    // A link to the built tool, which a test can replace with a script that fails or interferes.
    QVERIFY(QFile::link(QStringLiteral(PROVASTA_BINARY_DIR "/provasta-archivio"),
                        bin() + QStringLiteral("/provasta-archivio")));
}

void TestFirstStart::setDocumentsDir(const QByteArray &value)
{
    // "$HOME" goes into the file as these five characters; whoever reads the configuration expands
    // it, with the HOME that start() sets.
    QVERIFY(
        writeFile(path(QStringLiteral("config/user-dirs.dirs")),
                  "XDG_DESKTOP_DIR=\"$HOME/Scrivania\"\nXDG_DOCUMENTS_DIR=\"" + value + "\"\n"));
}

void TestFirstStart::putStandIn(const QString &name, const QByteArray &script)
{
    const QString file = bin() + QLatin1Char('/') + name;
    // The name may be the link that init() made to the built provasta-archivio. Writing without
    // removing it first would follow the link and overwrite the tool in the build folder.
    QFile::remove(file);
    QVERIFY(writeFile(file, script, kExecutable));
}

// Runs the launcher as a menu start would, with no terminal and no display (so its messages
// go to standard error only).
Start TestFirstStart::start()
{
    // Starts from the environment of the test run, so that settings not replaced below, such as
    // the language, reach the launcher unchanged.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home());
    // Keeps the launcher away from the configuration of whoever runs the tests, and makes the file
    // written by setDocumentsDir() the one that counts.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    // The old PATH stays behind bin, since the scripts and the launcher still need the system's
    // programs; xdg-user-dir comes from there unless a test puts its own in bin.
    env.insert(QStringLiteral("PATH"),
               bin() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess launcher;
    launcher.setProcessEnvironment(env);
    launcher.setWorkingDirectory(home());
    launcher.start(QStringLiteral(PROVASTA_BINARY_DIR "/provasta-avvio"), {});
    Start result;
    // A launcher that hangs is killed and then waited for, so no process goes on working in a
    // folder about to be removed.
    if (!launcher.waitForFinished(60000)) {
        launcher.kill();
        launcher.waitForFinished();
        result.err = QStringLiteral("<the launcher did not end>");
        return result;
    }
    // After a crash or a kill exitCode() has no meaning, hence the -1.
    result.exitCode = launcher.exitStatus() == QProcess::NormalExit ? launcher.exitCode() : -1;
    result.err = QString::fromUtf8(launcher.readAllStandardError());
    QFile started(path(QStringLiteral("avviato")));
    if (started.open(QIODevice::ReadOnly))
        result.startedIn = QString::fromUtf8(started.readAll()).trimmed();
    // Removed so that a later start in the same test cannot read the record of this one:
    // firstStartMakesTheFolderOnce() runs the launcher twice.
    started.remove();
    return result;
}

// A folder of a first start: the three files and nothing else, archives that open as archives.
void TestFirstStart::verifyMadeFolder(const QString &folder)
{
    // The comparison is exact, so a temporary file left among the three fails it too.
    QCOMPARE(entries(folder), kMadeFiles);
    QCOMPARE(recordCount(folder + QStringLiteral("/lavori.mdb")), 0);
    QList<Lavoro> jobs;
    // The expected number comes from the same list of examples the program has, so adding an
    // example needs no change here.
    QVERIFY(ExampleJobs::complete(jobs).ok());
    QCOMPARE(recordCount(folder + QStringLiteral("/esempio.mdb")), jobs.size());

    QFile readme(folder + QStringLiteral("/LEGGIMI.txt"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    // QString::fromUtf8 would quietly replace bad bytes; the decoder remembers them, and
    // hasError() tells after the conversion.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(readme.readAll());
    QVERIFY(!utf8.hasError());
    // The cp command is looked for with the real folder in it, which shows that the text was
    // written for this folder and not for a fixed one. The closing quote is not part of the
    // search.
    for (const QString &expected :
         {QStringLiteral("lavori.mdb"), QStringLiteral("esempio.mdb"),
          QStringLiteral("provasta-archivio nuovo "), QStringLiteral(PROVASTA_SHARE_DIR "/"),
          QStringLiteral("cp \"" PROVASTA_SHARE_DIR "/RelCol.rpt\" \"") + folder,
          QStringLiteral("docprel.rpt"), QStringLiteral("daticol.rpt"),
          QStringLiteral("Nomina.rpt"), QStringLiteral("è")})
        QVERIFY2(text.contains(expected), qPrintable(expected));
}

void TestFirstStart::firstStartMakesTheFolderOnce()
{
    // Without this folder the launcher would fall back to home, as
    // documentsFolderFallsBackToHome() checks.
    QVERIFY(QDir().mkpath(documents()));
    setDocumentsDir("$HOME/Documenti");
    const QString work = documents() + QStringLiteral("/Provasta");

    const Start first = start();
    QCOMPARE(first.err, QString());
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(first.startedIn, work);
    QCOMPARE(entries(documents()), QStringList{QStringLiteral("Provasta")});
    verifyMadeFolder(work);

    // Taken of the documents folder rather than of Provasta, so that a temporary folder made and
    // removed beside it by the second start changes the time of "." and shows.
    const QMap<QString, QString> before = snapshot(documents());
    const Start second = start();
    QCOMPARE(second.err, QString());
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(second.startedIn, work);
    QCOMPARE(snapshot(documents()), before);
}

void TestFirstStart::documentsFolderFallsBackToHome_data()
{
    QTest::addColumn<QByteArray>("configured"); // empty: no configuration at all
    QTest::addColumn<QByteArray>("xdgUserDir"); // a stand-in for xdg-user-dir, or the real one
    QTest::addColumn<bool>("makeDocumenti");    // whether home holds a folder Documenti
    QTest::newRow("documents folder does not exist")
        << QByteArray("$HOME/Documenti") << QByteArray() << false;
    // The answer exists but is a file, note.txt, which the test writes for every row.
    QTest::newRow("documents answer is a file")
        << QByteArray("$HOME/note.txt") << QByteArray() << true;
    QTest::newRow("no user-dirs configuration") << QByteArray() << QByteArray() << true;
    QTest::newRow("xdg-user-dir answers nothing")
        << QByteArray() << QByteArray("#!/bin/sh\nexit 0\n") << true;
    // The complaint on standard error also has to be held back: the test expects the launcher to
    // print nothing.
    QTest::newRow("xdg-user-dir fails")
        << QByteArray() << QByteArray("#!/bin/sh\necho rotto >&2\nexit 1\n") << true;
    // Not read against the folder the launcher was started in (home, which holds Documenti).
    QTest::newRow("relative answer")
        << QByteArray() << QByteArray("#!/bin/sh\necho Documenti\n") << true;
}

void TestFirstStart::documentsFolderFallsBackToHome()
{
    QFETCH(QByteArray, configured);
    QFETCH(QByteArray, xdgUserDir);
    QVERIFY(writeFile(home() + QStringLiteral("/note.txt"), "appunti\n"));
    // An empty value means that no configuration file is written, not a file with an empty entry.
    if (!configured.isEmpty())
        setDocumentsDir(configured);
    QFETCH(bool, makeDocumenti);
    if (!xdgUserDir.isEmpty())
        putStandIn(QStringLiteral("xdg-user-dir"), xdgUserDir);
    // With a Documenti folder present but not usable as the answer, ending up in home shows that
    // the launcher does not guess the folder by its name.
    if (makeDocumenti)
        QVERIFY(QDir().mkpath(documents()));

    const Start result = start();
    QCOMPARE(result.err, QString());
    QCOMPARE(result.startedIn, home() + QStringLiteral("/Provasta"));
    verifyMadeFolder(home() + QStringLiteral("/Provasta"));
}

void TestFirstStart::existingFolderIsNeverTouched_data()
{
    QTest::addColumn<QStringList>("files"); // the user's files, each holding its own name
    // Even an empty folder is left empty: that it exists is enough for the launcher not to fill
    // it.
    QTest::newRow("empty folder") << QStringList();
    QTest::newRow("the user's own files")
        << QStringList{QStringLiteral("cantiere.mdb"), QStringLiteral("RelCol.rpt")};
    // The content is just the text "lavori.mdb", so a launcher that repaired or replaced a broken
    // archive would be caught.
    QTest::newRow("only lavori.mdb, not an archive") << QStringList{QStringLiteral("lavori.mdb")};
}

void TestFirstStart::existingFolderIsNeverTouched()
{
    QFETCH(QStringList, files);
    setDocumentsDir("$HOME/Documenti");
    const QString work = documents() + QStringLiteral("/Provasta");
    QVERIFY(QDir().mkpath(work));
    for (const QString &name : files)
        QVERIFY(writeFile(work + QLatin1Char('/') + name, name.toUtf8()));
    const QMap<QString, QString> before = snapshot(documents());

    const Start result = start();
    QCOMPARE(result.err, QString());
    QCOMPARE(result.startedIn, work);
    QCOMPARE(snapshot(documents()), before);
}

void TestFirstStart::folderMadeMeanwhileIsKept_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::newRow("empty") << QStringList();
    QTest::newRow("with the user's file") << QStringList{QStringLiteral("cantiere.mdb")};
}

// Another start, or the user, makes the folder while the first start fills its own: the
// folder that is there first stays as it is, and the program starts in it.
void TestFirstStart::folderMadeMeanwhileIsKept()
{
    QFETCH(QStringList, files);
    QVERIFY(QDir().mkpath(documents()));
    setDocumentsDir("$HOME/Documenti");
    const QByteArray work = QFile::encodeName(documents() + QStringLiteral("/Provasta"));
    // This part of the script runs when the launcher asks for the example archive, so the folder
    // appears after the launcher found none and before its own is finished.
    QByteArray makeIt = "  mkdir '" + work + "'\n";
    // printf %s adds no newline, so the file holds exactly its own name, which the end of the test
    // compares.
    for (const QString &name : files)
        makeIt += "  printf %s " + name.toUtf8() + " > '" + work + "/" + name.toUtf8() + "'\n";
    putStandIn(QStringLiteral("provasta-archivio"), "#!/bin/sh\n"
                                                    "if [ \"$1\" = esempio ]; then\n" +
                                                        makeIt +
                                                        "fi\n"
                                                        "exec '" PROVASTA_BINARY_DIR
                                                        "/provasta-archivio' \"$@\"\n");

    const Start result = start();
    QCOMPARE(result.err, QString());
    QCOMPARE(result.startedIn, QFile::decodeName(work));
    // The folder the launcher was filling must be gone, and the next check shows that none of its
    // files were moved into the one already there.
    QCOMPARE(entries(documents()), QStringList{QStringLiteral("Provasta")});
    QCOMPARE(entries(QFile::decodeName(work)), files);
    for (const QString &name : files) {
        QFile f(QFile::decodeName(work) + QLatin1Char('/') + name);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), name.toUtf8());
    }
}

void TestFirstStart::failedFirstStartLeavesNothing_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message");
    QTest::newRow("Provasta is a file") << "file in the way"
                                        << "ma non è una cartella";
    QTest::newRow("example archive fails") << "tool fails"
                                           << "spazio esaurito sul disco";
    QTest::newRow("documents folder not writable") << "read-only documents"
                                                   << "non si può scrivere";
}

void TestFirstStart::failedFirstStartLeavesNothing()
{
    QFETCH(QString, failure);
    QFETCH(QString, message);
    QVERIFY(QDir().mkpath(documents()));
    setDocumentsDir("$HOME/Documenti");
    // The names are matched as text, and one that is neither of the first two falls into the last
    // branch, the read-only folder.
    if (failure == QLatin1String("file in the way")) {
        QVERIFY(writeFile(documents() + QStringLiteral("/Provasta"), "non una cartella\n"));
    } else if (failure == QLatin1String("tool fails")) {
        putStandIn(
            QStringLiteral("provasta-archivio"),
            "#!/bin/sh\n"
            "if [ \"$1\" = esempio ]; then echo 'spazio esaurito sul disco' >&2; exit 1; fi\n"
            "exec '" PROVASTA_BINARY_DIR "/provasta-archivio' \"$@\"\n");
    } else {
        // Permission bits do not stop root, so the failure could not be brought about.
        if (::geteuid() == 0)
            QSKIP("root writes into a read-only folder");
        QVERIFY(QFile::setPermissions(documents(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    // A failed check returns early, and the guard still restores write access then; without it the
    // temporary tree could not be removed. In the other rows it changes nothing that matters.
    const auto writable = qScopeGuard([this] {
        QFile::setPermissions(documents(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner);
    });
    // What the folder holds; its own time changes when a temporary folder came and went.
    const auto inside = [this] {
        QMap<QString, QString> entries = snapshot(documents());
        // "." is the key snapshot() gives to the folder itself.
        entries.remove(QStringLiteral("."));
        return entries;
    };
    const QMap<QString, QString> before = inside();

    const Start result = start();
    QVERIFY2(result.err.startsWith(QStringLiteral("provasta-avvio: ")), qPrintable(result.err));
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    QVERIFY2(result.err.contains(QStringLiteral("Provasta si avvia nella cartella personale")),
             qPrintable(result.err));
    // The first start failed, but the program was still started, in home, so this does not count
    // as an error of the launcher.
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.startedIn, home());
    QCOMPARE(inside(), before);
}

void TestFirstStart::interruptedFirstStartLeavesNoHalfFolder_data()
{
    QTest::addColumn<QByteArray>("signal");
    // TERM can be caught by a shell script, which may then clean up; KILL cannot. The two rows
    // therefore differ in what may be left behind.
    QTest::newRow("terminated") << QByteArray("TERM");
    QTest::newRow("killed") << QByteArray("KILL");
}

// The launcher is stopped while it makes the example archive: there is no Provasta folder
// then, and the next start makes it complete.
void TestFirstStart::interruptedFirstStartLeavesNoHalfFolder()
{
    QFETCH(QByteArray, signal);
    QVERIFY(QDir().mkpath(documents()));
    setDocumentsDir("$HOME/Documenti");
    // The stand-in stops the launcher that started it: the topmost of its ancestors that runs
    // provasta-avvio (a command substitution runs in a copy of the launcher).
    putStandIn(
        QStringLiteral("provasta-archivio"),
        "#!/bin/sh\n"
        "if [ \"$1\" = esempio ]; then\n"
        "  '" PROVASTA_BINARY_DIR "/provasta-archivio' \"$@\" >/dev/null\n"
        "  p=$PPID launcher=\n"
        "  while [ \"$p\" -gt 1 ]; do\n"
        "    case $(tr '\\0' ' ' </proc/$p/cmdline) in *provasta-avvio*) launcher=$p ;; esac\n"
        "    p=$(sed 's/.*) . //; s/ .*//' /proc/$p/stat)\n"
        "  done\n"
        "  kill -" +
            signal +
            " \"$launcher\"\n"
            "  exit 1\n"
            "fi\n"
            "exec '" PROVASTA_BINARY_DIR "/provasta-archivio' \"$@\"\n");
    // The script has the real tool finish the example, then climbs from its parent to the top of
    // the process tree. From "42 (sh) S 17 42 ..." sed keeps 17, the parent. Each match overwrites
    // the last, so the outermost launcher gets the signal, with the archive made but the folder
    // not yet in place.
    const Start interrupted = start();
    QCOMPARE(interrupted.startedIn, QString());
    QVERIFY(!QFileInfo::exists(documents() + QStringLiteral("/Provasta")));
    // After KILL a temporary folder may remain, so an empty documents folder is asked for after
    // TERM alone.
    if (signal == "TERM")
        QCOMPARE(entries(documents()), QStringList());

    // Creating a link fails when the name exists, so the script has to go before the real tool
    // comes back.
    QFile::remove(bin() + QStringLiteral("/provasta-archivio"));
    QVERIFY(QFile::link(QStringLiteral(PROVASTA_BINARY_DIR "/provasta-archivio"),
                        bin() + QStringLiteral("/provasta-archivio")));
    // Runs in the same documents folder, so whatever the killed start left there must not hinder a
    // complete one.
    const Start next = start();
    QCOMPARE(next.err, QString());
    QCOMPARE(next.startedIn, documents() + QStringLiteral("/Provasta"));
    verifyMadeFolder(documents() + QStringLiteral("/Provasta"));
}

// Needs no display: the tests start processes and read files, without widgets.
QTEST_GUILESS_MAIN(TestFirstStart)
#include "tst_firststart.moc"
