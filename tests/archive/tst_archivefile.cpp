/*
 * Checks what happens when an archive is missing, damaged, locked, read-only or full, and how odd
 * file names and engine errors are handled. The window tests choose a file in a StatoLavoro, build
 * an ArchiveWindow on it and read the messages that ScriptedDialogs has collected; the others call
 * ArchiveFile directly. All of them work in a temporary folder that init replaces. Where an
 * operation must be refused, the file's bytes or the folder's listing are compared with what they
 * were before, which shows that nothing was written.
 */
#include "ArchiveTestFiles.h"
#include "PositionFollows.h"
#include "ScriptedDialogs.h"
#include "archive/ArchiveWindow.h"
#include "core/StatoLavoro.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using archivetest::Peek;
using archivetest::record;

namespace {
// Start of the messages that report a data error. The "Manca il record numero" message that
// follows a failed update from the button does not carry it.
const QString kPrefix = QStringLiteral("Intercettato errore dei dati:");
}

// Qt Test runs the private slots by name: a slot ending in _data fills the table for the slot it
// is named after, and init runs before each row of that table.
class TestArchiveFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void badFiles_data();
    void badFiles();
    void readOnlyFileBrowsesButNeverWrites();
    void lockedFile();
    void fileLockedWhileWriting();
    void diskFull();
    void awkwardFileNames_data();
    void awkwardFileNames();
    void uriIsNeverReadAsOptions();
    void createRefusesExistingFile();
    void createSaysWhyInItalian_data();
    void createSaysWhyInItalian();
    void engineErrorsAreToldInItalian_data();
    void engineErrorsAreToldInItalian();
    void durabilitySettings();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Owns the folder of the current test; the folder and its files are deleted with the object.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestArchiveFile::init()
{
    // A new folder for each data row too, so the rows of badFiles can all use the name
    // archivio.mdb without finding the file of the row before.
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestArchiveFile::badFiles_data()
{
    // "kind" selects how badFiles builds the file, and "cause" is the part of the message that
    // tells this fault from the others.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cause");
    // No branch of badFiles builds anything for this kind, so the path stays free.
    QTest::newRow("missing") << "missing"
                             << "non esiste";
    QTest::newRow("empty") << "empty"
                           << "il file è vuoto";
    QTest::newRow("random bytes") << "random"
                                  << "non è un archivio di Provasta";
    QTest::newRow("text file") << "text"
                               << "non è un archivio di Provasta";
    QTest::newRow("SQLite without the table") << "notable"
                                              << "non contiene la tabella Provasta";
    // The table made for this row has only contatore and Proprietario, and the message has to name
    // Domicilio as the missing column.
    QTest::newRow("table without a column") << "nocolumn"
                                            << "manca la colonna Domicilio";
    QTest::newRow("a folder") << "folder"
                              << "è una cartella";
}

// Builds the faulty file, notes the state of the folder, then opens a window on it. The window
// must tell the cause once, show no record, refuse a new one and still close normally.
void TestArchiveFile::badFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, cause);
    const QString file = path(QStringLiteral("archivio.mdb"));
    if (kind == QLatin1String("empty")) {
        QFile f(file);
        // Opening for writing is enough to create a file of zero bytes.
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (kind == QLatin1String("random") || kind == QLatin1String("text")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray data;
        if (kind == QLatin1String("text")) {
            data = "Proprietario;luce\nRossi;450\n";
        } else {
            // The fixed seed gives the same 8192 bytes in each run, so a failure can be repeated.
            QRandomGenerator random(42);
            for (int i = 0; i < 8192; ++i)
                data.append(char(random.bounded(256)));
        }
        // The data reaches the disk when f is destroyed at the end of this branch, before the
        // window opens the file.
        f.write(data);
    } else if (kind == QLatin1String("notable") || kind == QLatin1String("nocolumn")) {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(kind == QLatin1String("notable")
                           ? QStringLiteral("CREATE TABLE Lavori (contatore INTEGER PRIMARY KEY)")
                           : QStringLiteral("CREATE TABLE Provasta (contatore INTEGER PRIMARY "
                                            "KEY, Proprietario TEXT)")));
        // One record is present, so the structure of the table is the only thing wrong with the
        // archive.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO %1 (contatore) VALUES (1)")
                           .arg(kind == QLatin1String("notable") ? "Lavori" : "Provasta")));
        q.finish();
        db.close();
        // removeDatabase expects no QSqlDatabase object to be using the connection any more, so db
        // is replaced by an empty one first. The next row can then register the name "make" again.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("make"));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(file));
    }
    // Taken before the window exists, so that a journal or a new archive left behind by the failed
    // opening would show up as an extra entry.
    const QStringList before =
        QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // A missing file and a folder have no bytes to compare; the same isFile test skips them at the
    // end.
    const QByteArray bytes = QFileInfo(file).isFile() ? archivetest::bytes(file) : QByteArray();

    StatoLavoro stato;
    stato.setArchivioScelto(file);
    ScriptedDialogs dialogs;
    ArchiveWindow w(stato, dialogs, {});
    // The archive is opened in the window's constructor, so the message is already there.
    QCOMPARE(dialogs.messages.size(), 1);
    const QString message = dialogs.messages.first();
    QVERIFY2(message.startsWith(kPrefix), qPrintable(message));
    QVERIFY2(message.contains(cause), qPrintable(message));
    QVERIFY2(message.contains(file), qPrintable(message));
    // An archive that could not be opened leaves the caption empty; "Record: 0" is for an open
    // archive without records.
    QCOMPARE(w.recordCaption(), QString());
    QCOMPARE(w.fieldText(0), QString());
    QCOMPARE(w.fieldText(53), QString());
    QVERIFY(!w.addRecord());
    w.findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
    QVERIFY(w.isUnloaded());

    // Nothing created beside it, nothing changed in it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    if (QFileInfo(file).isFile())
        QCOMPARE(archivetest::bytes(file), bytes);
}

// Browsing a read-only archive must work without a message. An update and a new record are both
// refused with the reason, and unloading fails as long as the edit cannot be written.
void TestArchiveFile::readOnlyFileBrowsesButNeverWrites()
{
    const QString file = path(QStringLiteral("sola.mdb"));
    QVERIFY(archivetest::makeArchive(
                file, {record(QStringLiteral("Primo")), record(QStringLiteral("Secondo"))})
                .isEmpty());
    // The permissions are taken away only now, since makeArchive has to write the two records
    // first.
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ReadOther));
    const QByteArray bytes = archivetest::bytes(file);

    StatoLavoro stato;
    stato.setArchivioScelto(file);
    ScriptedDialogs dialogs;
    {
        ArchiveWindow w(stato, dialogs, {});
        QVERIFY(dialogs.messages.isEmpty());
        QCOMPARE(w.fieldText(0), QStringLiteral("Primo"));
        QVERIFY(w.binding()->isReadOnly());
        w.binding()->moveLast();
        QVERIFY(archivetest::positionFollows(*w.binding()));
        QCOMPARE(w.recordCaption(), QStringLiteral("Record: 2"));

        w.setFieldText(60, QStringLiteral("BO"));
        w.findChild<QPushButton *>(QStringLiteral("cmdUpdate"))->click();
        // The button gives two messages for one failure: first the reason, then the number of the
        // record that was not written.
        QCOMPARE(dialogs.messages.size(), 2);
        QVERIFY(dialogs.messages[0].startsWith(kPrefix));
        QVERIFY2(dialogs.messages[0].contains(QStringLiteral("sola lettura")),
                 qPrintable(dialogs.messages[0]));
        QCOMPARE(dialogs.messages[1], QStringLiteral("Manca il record numero 2"));

        QVERIFY(!w.addRecord());
        QCOMPARE(dialogs.messages.size(), 3);
        QVERIFY(dialogs.messages[2].contains(QStringLiteral("sola lettura")));

        // The edit cannot be written, so the window is not let go silently.
        const Esito unloaded = w.unload();
        QVERIFY(!unloaded.ok());
        QVERIFY2(unloaded.errore.contains(QStringLiteral("record numero 2")),
                 qPrintable(unloaded.errore));
        // A failed unload leaves the window loaded, so the user's edit is still there.
        QVERIFY(!w.isUnloaded());
    }
    // Compared after the window has been destroyed, so a write made by its destructor would be
    // noticed as well.
    QCOMPARE(archivetest::bytes(file), bytes);
}

void TestArchiveFile::lockedFile()
{
    const QString file = path(QStringLiteral("bloccato.mdb"));
    QVERIFY(archivetest::makeArchive(file, {record(QStringLiteral("Primo"))}).isEmpty());
    const QByteArray bytes = archivetest::bytes(file);
    Peek other(file);
    // An exclusive transaction on a rollback-journal database keeps other connections from reading
    // too, so the window cannot even load the first record.
    QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));

    StatoLavoro stato;
    stato.setArchivioScelto(file);
    ScriptedDialogs dialogs;
    {
        ArchiveWindow w(stato, dialogs, {});
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages[0].startsWith(kPrefix));
        QVERIFY2(dialogs.messages[0].contains(QStringLiteral("bloccato da un altro programma")),
                 qPrintable(dialogs.messages[0]));
        QCOMPARE(w.recordCaption(), QString());
    }
    // Ends the lock without having written anything, so the bytes must match those taken before
    // it.
    QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
    QCOMPARE(archivetest::bytes(file), bytes);
}

void TestArchiveFile::fileLockedWhileWriting()
{
    // Another program in the middle of a write: browsing goes on, writing says why it cannot.
    const QString file = path(QStringLiteral("occupato.mdb"));
    QVERIFY(archivetest::makeArchive(file, {record(QStringLiteral("Primo"))}).isEmpty());
    StatoLavoro stato;
    stato.setArchivioScelto(file);
    ScriptedDialogs dialogs;
    ArchiveWindow w(stato, dialogs, {});
    // The window has to load its record before the lock is taken; the update below then meets the
    // lock on an archive that is already open.
    QCOMPARE(w.fieldText(0), QStringLiteral("Primo"));
    Peek other(file);
    // An immediate transaction reserves the right to write but still lets others read, unlike the
    // exclusive one in lockedFile.
    QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
    w.setFieldText(60, QStringLiteral("BO"));
    QVERIFY(!w.binding()->update());
    // One message only, because update is called directly; the "Manca il record numero" line is
    // added when the button is used.
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY(dialogs.messages[0].contains(QStringLiteral("bloccato")));
    // Nothing is typed again after this, so the second update can succeed only if the failed one
    // kept the edit.
    QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
    // Once the other program is done, the same edit goes through.
    QVERIFY(w.binding()->update());
    // Peek opens the file separately, so the value comes from what was committed and not from the
    // window.
    QCOMPARE(Peek(file).value(1, QStringLiteral("Provincia")).toString(), QStringLiteral("BO"));
}

void TestArchiveFile::diskFull()
{
    const QString file = path(QStringLiteral("pieno.mdb"));
    QVERIFY(archivetest::makeArchive(file, {record(QStringLiteral("Primo"))}).isEmpty());
    StatoLavoro stato;
    stato.setArchivioScelto(file);
    ScriptedDialogs dialogs;
    ArchiveWindow w(stato, dialogs, {});
    // The file may not grow by a single page: as a full disk would have it.
    QSqlDatabase db = QSqlDatabase::database(w.binding()->connectionName(), false);
    QSqlQuery q(db);
    // The page limit applies to a single connection and is not stored in the file, so it has to be
    // set on the window's own connection. Setting it to the present page count leaves no room to
    // grow.
    QVERIFY(q.exec(QStringLiteral("PRAGMA page_count")) && q.next());
    const int pages = q.value(0).toInt();
    QVERIFY(q.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
    // Ends the statement, so that this query is no longer active on the connection when the window
    // writes through it.
    q.finish();
    const QByteArray bytes = archivetest::bytes(file);

    // Even with SQLite's largest page, 65536 bytes, this text needs more than three pages, so the
    // room left over in a page cannot hold it.
    w.setDescriptionText(QString(200000, QLatin1Char('d')));
    w.findChild<QPushButton *>(QStringLiteral("cmdUpdate"))->click();
    QCOMPARE(dialogs.messages.size(), 2);
    QVERIFY2(dialogs.messages[0].contains(QStringLiteral("è pieno")),
             qPrintable(dialogs.messages[0]));
    QCOMPARE(dialogs.messages[1], QStringLiteral("Manca il record numero 1"));
    // The refused write must be rolled back completely, leaving no half-written page.
    QCOMPARE(archivetest::bytes(file), bytes);
}

// Names with characters that mean something in a URI, or that need encoding there. Each one must
// reach the engine as a plain file name.
void TestArchiveFile::awkwardFileNames_data()
{
    QTest::addColumn<QString>("name");
    // Read as a URI, the name would end at "lavori" and the rest would become an option that lets
    // SQLite create files.
    QTest::newRow("question mark") << "lavori?mode=rwc.mdb";
    QTest::newRow("hash") << "lavori#1.mdb";
    // Decoding "%25" would give a single percent sign and so point at another file, "100%
    // lavori.mdb".
    QTest::newRow("percent") << "100%25 lavori.mdb";
    QTest::newRow("blanks") << "archivio lavori 2003.mdb";
    QTest::newRow("accents") << "città e perché.mdb";
}

// Creates, opens, extends and closes an archive under the awkward name. The folder is listed after
// creation and again after unloading, and must hold just that one name.
void TestArchiveFile::awkwardFileNames()
{
    QFETCH(QString, name);
    const QString file = path(name);
    QVERIFY(archivetest::makeArchive(file, {record(QStringLiteral("Strano"))}).isEmpty());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{name});
    StatoLavoro stato;
    stato.setArchivioScelto(file);
    ScriptedDialogs dialogs;
    ArchiveWindow w(stato, dialogs, {});
    QVERIFY(dialogs.messages.isEmpty());
    QCOMPARE(w.fieldText(0), QStringLiteral("Strano"));
    QVERIFY(w.addRecord());
    QVERIFY(w.binding()->update());
    QVERIFY(w.unload().ok());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{name});
    // The second counter shows that the new record went into this very file.
    QCOMPARE(Peek(file).counters(), (QList<qint64>{1, 2}));
}

void TestArchiveFile::uriIsNeverReadAsOptions()
{
    // A name that looks like URI options must not create, or open, another file.
    const QString file = path(QStringLiteral("nuovo.mdb?mode=rwc"));
    StatoLavoro stato;
    stato.setArchivioScelto(file);
    ScriptedDialogs dialogs;
    ArchiveWindow w(stato, dialogs, {});
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY(dialogs.messages[0].contains(QStringLiteral("non esiste")));
    // Had the ending been taken as an option, a file "nuovo.mdb" would now be in the folder.
    QVERIFY(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    // The blank, "?", "#" and "%" of the path become %20, %3F, %23 and %25, while the slashes
    // stay. The only bare question mark is then the one before mode=rw, a mode that opens a file
    // but never creates it.
    QVERIFY(ArchiveFile::uri(QStringLiteral("/a b/c?d#e%f.mdb"), false)
                .startsWith(QStringLiteral("file:///a%20b/c%3Fd%23e%25f.mdb?mode=rw")));
}

void TestArchiveFile::createRefusesExistingFile()
{
    const QString file = path(QStringLiteral("esiste.mdb"));
    {
        // The inner block closes the file, so its content is on disk before create is tried.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("dati preziosi");
    }
    const Esito esito = ArchiveFile::create(file);
    QVERIFY(!esito.ok());
    QVERIFY(esito.errore.contains(QStringLiteral("esiste già")));
    QCOMPARE(archivetest::bytes(file), QByteArray("dati preziosi"));
}

void TestArchiveFile::createSaysWhyInItalian_data()
{
    QTest::addColumn<QString>("name"); // inside the test folder; "" for no name at all
    QTest::addColumn<QString>("cause");
    QTest::newRow("no name") << ""
                             << "non è stato indicato il nome del file.";
    QTest::newRow("a folder") << "cartella"
                              << "esiste già una cartella con quel nome.";
    // The test puts the path of its temporary folder in place of %1, as the path is not known when
    // the rows are made. The missing parent folder is expected to be named, not the file.
    QTest::newRow("folder missing") << "manca/lavori.mdb"
                                    << "la cartella \"%1/manca\" non esiste.";
}

void TestArchiveFile::createSaysWhyInItalian()
{
    QFETCH(QString, name);
    QFETCH(QString, cause);
    // Made for every row, so that the name "cartella" is already taken by a folder when its row
    // comes.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("cartella")));
    // path() would turn an empty name into the path of the test folder itself, so no name at all
    // is passed as an empty string.
    const QString file = name.isEmpty() ? QString() : path(name);
    const Esito esito = ArchiveFile::create(file);
    QVERIFY(!esito.ok());
    // The message quotes the name even when it is empty, so the first row expects a pair of quotes
    // with nothing between them.
    const QString start = QStringLiteral("Impossibile creare il file archivio \"%1\": ").arg(file);
    QVERIFY2(esito.errore.startsWith(start), qPrintable(esito.errore));
    QVERIFY2(esito.errore.contains(cause.arg(m_dir->path())), qPrintable(esito.errore));
    // Only files are listed, which leaves out the folder made above.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
}

// The codes are SQLite result codes as text. An extended code keeps its primary code in the low
// byte: 262 = 256 + 6 is a locked table, 522 = 512 + 10 a disk error and 1299 = 1280 + 19 a broken
// constraint.
void TestArchiveFile::engineErrorsAreToldInItalian_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("told");
    QTest::newRow("busy") << "5"
                          << "database is locked"
                          << "è bloccato da un altro programma";
    QTest::newRow("locked, extended code") << "262"
                                           << "database table is locked"
                                           << "è bloccato da un altro programma";
    QTest::newRow("read-only") << "8"
                               << "attempt to write a readonly database"
                               << "è di sola lettura";
    QTest::newRow("damaged") << "11"
                             << "database disk image is malformed"
                             << "è danneggiato";
    QTest::newRow("disk full") << "13"
                               << "database or disk is full"
                               << "è pieno";
    QTest::newRow("not an archive") << "26"
                                    << "file is not a database"
                                    << "non è un archivio di Provasta";
    QTest::newRow("disk error") << "522"
                                << "disk I/O error"
                                << "errore di lettura o di scrittura sul disco";
    QTest::newRow("a rule of the table") << "1299"
                                         << "NOT NULL constraint failed: Provasta.Comune"
                                         << "una regola della tabella";
    // A code without a sentence of its own gets the general one, and so does an error without any
    // code.
    QTest::newRow("anything else") << "1"
                                   << "no such column: x"
                                   << "l'operazione sull'archivio non è riuscita";
    QTest::newRow("no code") << ""
                             << ""
                             << "l'operazione sull'archivio non è riuscita";
}

void TestArchiveFile::engineErrorsAreToldInItalian()
{
    QFETCH(QString, code);
    QFETCH(QString, engine);
    QFETCH(QString, told);
    const QString file = path(QStringLiteral("lavori.mdb"));
    // The first text is the driver's and the second the engine's. The error is built by hand, so
    // no archive has to exist at the path.
    const QSqlError error(QStringLiteral("Unable to fetch row"), engine, QSqlError::StatementError,
                          code);
    const ArchiveProblem problem = ArchiveFile(file).problemFrom(error);
    QVERIFY2(problem.text.contains(told), qPrintable(problem.text));
    QVERIFY2(problem.text.contains(file), qPrintable(problem.text));
    // The engine's words come last, in brackets, after the Italian sentence.
    const QString words = engine.isEmpty()
                              ? QStringLiteral("(Unable to fetch row)")
                              : QStringLiteral("(%1 - Unable to fetch row)").arg(engine);
    // For the busy row the ending is "(database is locked - Unable to fetch row)"; without engine
    // words only the driver's text stands in the brackets.
    QVERIFY2(problem.text.endsWith(words), qPrintable(problem.text));
    QVERIFY(problem.text.indexOf(told) < problem.text.indexOf(words));
    // The static form, which is given the path, must word the problem just as the member function
    // does.
    QCOMPARE(ArchiveFile::problemFrom(file, error).text, problem.text);
}

// Reads the settings through the connection that ArchiveFile itself has opened, because
// synchronous belongs to the connection and another one could report a different value.
void TestArchiveFile::durabilitySettings()
{
    const QString file = path(QStringLiteral("sicuro.mdb"));
    QVERIFY(archivetest::makeArchive(file).isEmpty());
    ArchiveFile archive(file);
    QVERIFY(archive.open().ok());
    QSqlQuery q(archive.database());
    QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
    // With "delete" the rollback journal is removed at the end of each transaction, so a closed
    // archive is a single file.
    QCOMPARE(q.value(0).toString(), QStringLiteral("delete"));
    QVERIFY(q.exec(QStringLiteral("PRAGMA synchronous")) && q.next());
    QCOMPARE(q.value(0).toInt(), 2); // FULL
    QVERIFY(q.exec(QStringLiteral("SELECT type FROM pragma_table_info('Provasta') WHERE name = "
                                  "'contatore'")) &&
            q.next());
    // A primary key is the rowid itself in SQLite only when its declared type is exactly INTEGER.
    QCOMPARE(q.value(0).toString(), QStringLiteral("INTEGER"));
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('Provasta') WHERE "
                                  "type <> 'TEXT' AND name <> 'contatore'")) &&
            q.next());
    // Counts the columns, apart from contatore, that are not TEXT; there must be none.
    QCOMPARE(q.value(0).toInt(), 0);
    // The records are counted in a small index, not by a pass over every record.
    QVERIFY(q.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT COUNT(*) FROM Provasta")) && q.next());
    // Column 3 of a query plan row holds the readable description of the step.
    QVERIFY2(q.value(3).toString().contains(QStringLiteral("COVERING INDEX")),
             qPrintable(q.value(3).toString()));
}

// The windows need the application object that this macro sets up. The moc file is included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestArchiveFile)
#include "tst_archivefile.moc"
