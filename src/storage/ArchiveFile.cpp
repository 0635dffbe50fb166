/*
 * Opens an archive, either an SQLite file or a small connection file that leads to a PostgreSQL
 * database, and carries the writes made to it. open() chooses the path by the file's content,
 * proves that the table and its columns are there, and closes the connection again when a step
 * fails. write() refuses an archive that is read-only or damaged, then hands the caller's work to
 * transaction(), which commits or rolls back as a whole. Damage and the integrity check are
 * remembered in an ArchiveSession by path, while m_server and m_dialect decide throughout which
 * engine's statements and messages are used.
 */
#include "ArchiveFile.h"

#include "ArchiveColumns.h"
#include "ArchiveSession.h"
#include "ServerArchive.h"
#include "ServerLogin.h"
#include "SqliteArchive.h"
#include "core/FileCause.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

bool markedReadOnly(const QFileInfo &info)
{
    // The permission bits count even for a user the system would let write anyway (root):
    // a file the user marked read-only is never written.
    return !info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner);
}

} // namespace

// The UUID gives each object a Qt connection name of its own, so two objects on the same path
// never replace each other's connection. Nothing is opened here. A session passed in is only
// pointed to and must outlive this object; with none, session() makes a private one when first
// needed.
ArchiveFile::ArchiveFile(const QString &path, int busyTimeoutMs, ArchiveSession *session)
    : m_path(path), m_connection(QStringLiteral("archivio-") +
                                 QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_busyTimeoutMs(busyTimeoutMs), m_session(session)
{
    SqliteArchive::configureProcess();
}

ArchiveFile::~ArchiveFile()
{
    close();
}

QString ArchiveFile::uri(const QString &path, bool readOnly)
{
    return SqliteArchive::uri(path, readOnly);
}

// An empty text and a null one both become a NULL of string type, so the two cannot be told apart
// once stored. A text of spaces is not empty and is kept as it is.
QVariant ArchiveFile::storedValue(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

// An inner quote is doubled, so a"b becomes "a""b" and cannot end the identifier early. Letter
// case is kept, as SQLite compares names without regard to it.
QString ArchiveFile::quoted(const QString &name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// The statement is for files only; the server's table comes from ServerArchive.
QString ArchiveFile::createTableStatement()
{
    QStringList columns;
    for (const ArchiveColumn &c : ArchiveColumns::all()) {
        // The counter is put in front wherever it stands in the column list. In SQLite this
        // declaration makes it the rowid itself, and AUTOINCREMENT keeps the number of a deleted
        // record from being given again.
        if (c.form == ArchiveColumn::Form::Counter)
            columns.prepend(quoted(c.name) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT"));
        else
            columns << quoted(c.name) + QStringLiteral(" TEXT");
    }
    return QStringLiteral("CREATE TABLE ") + quoted(ArchiveColumns::tableName()) +
           QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString ArchiveFile::createCounterIndexStatement()
{
    // The counters alone, a few bytes each: counting the records, as the last one's position
    // needs, reads this small index instead of every record of the table.
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
        .arg(quoted(ArchiveColumns::tableName() + QStringLiteral("Contatore")),
             quoted(ArchiveColumns::tableName()),
             quoted(ArchiveColumns::byBox(ArchiveColumns::counterBox)->name));
}

// The wording follows m_server, so a problem found before m_server is set speaks of a file, and
// one found after it speaks of a server.
ArchiveProblem ArchiveFile::problem(ArchiveProblem::Kind kind, const QString &detail) const
{
    return m_server ? ArchiveProblem::ofServer(m_path, kind, detail)
                    : problem(m_path, kind, detail);
}

ArchiveProblem ArchiveFile::problem(const QString &path, ArchiveProblem::Kind kind,
                                    const QString &detail)
{
    return ArchiveProblem::ofFile(path, kind, detail);
}

// Whether the connection is lost is asked at the moment of the error, because on a server the same
// failed statement means something else once the link is gone.
ArchiveProblem ArchiveFile::problemFrom(const QSqlError &error) const
{
    if (m_server)
        return ServerArchive::problemFrom(m_path, error, ServerArchive::isLost(m_db));
    return problemFrom(m_path, error);
}

// For callers that hold a connection but no ArchiveFile: the engine is told from the connection's
// driver instead of from m_server.
ArchiveProblem ArchiveFile::problemFrom(const QSqlDatabase &db, const QString &path,
                                        const QSqlError &error)
{
    if (ArchiveDialect::of(db).isServer())
        return ServerArchive::problemFrom(path, error, ServerArchive::isLost(db));
    return problemFrom(path, error);
}

ArchiveProblem ArchiveFile::problemFrom(const QString &path, const QSqlError &error)
{
    return SqliteArchive::problemFrom(path, error);
}

// The tests on the file come first, cheapest first, so most wrong paths are refused before a
// connection exists and need no close(). They hold for a connection file too, which must exist and
// have content before it is recognised.
ArchiveProblem ArchiveFile::open()
{
    if (m_path.isEmpty())
        return problem(ArchiveProblem::NoFile);
    const QFileInfo info(m_path);
    if (!info.exists())
        return problem(ArchiveProblem::Missing);
    if (info.isDir())
        return problem(ArchiveProblem::NotArchive, QStringLiteral("è una cartella"));
    // SQLite takes a file of zero bytes for a valid empty database, so without this test the
    // complaint would be about a missing table.
    if (info.size() == 0)
        return problem(ArchiveProblem::NotArchive, QStringLiteral("il file è vuoto"));
    if (ConnectionFile::isConnectionFile(m_path))
        return openServer();
    m_readOnly = markedReadOnly(info);
    m_damaged = false;
    m_notice = ArchiveProblem();

    m_db = QSqlDatabase::addDatabase(SqliteArchive::driverName(), m_connection);
    m_db.setDatabaseName(uri(m_path, m_readOnly));
    m_db.setConnectOptions(SqliteArchive::connectOptions(m_busyTimeoutMs, m_readOnly));
    // The problem is built before close(), which replaces m_db and with it the error to be
    // reported.
    if (!m_db.open()) {
        const ArchiveProblem p = problemFrom(m_db.lastError());
        close();
        return p;
    }
    // Before any statement reads the file's schema: what the file itself stores never runs.
    if (!SqliteArchive::harden(m_db) && !m_readOnly) {
        // A file whose connection could not be hardened still opens, but only for reading. The
        // notice is kept so that write() gives this cause instead of the plain read-only one, and
        // it also makes checkTable() take the longer way through explainTable().
        m_readOnly = true;
        m_notice = problem(ArchiveProblem::Unsafe);
    }
    // Nothing is written before the file has proved to be an archive, so a wrong file is left
    // exactly as it was; opening writes nothing at all.
    ArchiveProblem p = checkTable();
    if (p.ok())
        p = applySettings();
    if (!p.ok()) {
        close();
        return p;
    }
    // Asked last, once the table and its counter column are known to exist.
    m_countersFromSequence = SqliteArchive::autoIncrement(
        m_db, ArchiveColumns::tableName(), ArchiveColumns::byBox(ArchiveColumns::counterBox)->name);
    return p;
}

// The order matters. The dialect is set first because checkTable() quotes names through it, and
// m_server before connecting because problem(), applySettings() and connectServer() read it.
// m_serverOpen comes last, so ready() never tries to renew a connection whose opening did not
// finish.
ArchiveProblem ArchiveFile::openServer()
{
    m_dialect = ArchiveDialect::server();
    m_readOnly = false;
    m_damaged = false;
    m_notice = ArchiveProblem();
    ServerAddress address;
    const Esito read = ConnectionFile::read(m_path, address);
    // m_server is not set yet, so problem() would speak of a file; the server's wording is asked
    // for by name.
    if (!read.ok())
        return ArchiveProblem::ofServer(m_path, ArchiveProblem::BadConnectionFile, read.errore);
    m_server = address;
    if (!QSqlDatabase::isDriverAvailable(ServerArchive::driverName()))
        return problem(ArchiveProblem::NoServer,
                       QStringLiteral("manca il driver PostgreSQL di Qt (pacchetto "
                                      "libqt6sql6-psql)"));
    m_db = ServerArchive::addDatabase(m_connection, address);
    ArchiveProblem p = connectServer();
    if (p.ok())
        p = applySettings();
    if (p.ok())
        p = checkServerTable();
    if (!p.ok()) {
        close();
        return p;
    }
    m_serverOpen = true;
    m_countersFromSequence = true;
    return p;
}

ArchiveProblem ArchiveFile::connectServer()
{
    return ServerLogin::open(m_db, *m_server, m_path, session(), m_passwordSource);
}

ArchiveProblem ArchiveFile::checkServerTable()
{
    ArchiveProblem p = checkTable();
    if (!p.ok())
        return p;
    bool counter = false;
    // An error here passes by the next two tests, whose conditions ask for no error, and is
    // reported by the last one together with an error of mayWrite().
    QSqlError error = ServerArchive::counterIsServers(m_db, counter);
    if (error.type() == QSqlError::NoError && !counter)
        return problem(ArchiveProblem::NotArchive,
                       QStringLiteral("la colonna contatore della tabella Provasta non è un "
                                      "contatore del server con chiave primaria"));
    bool writable = false;
    if (error.type() == QSqlError::NoError)
        error = ServerArchive::mayWrite(m_db, writable);
    if (error.type() != QSqlError::NoError)
        return problemFrom(error);
    // Lacking the right to write does not fail the opening: the archive can be browsed, and
    // write() refuses.
    m_readOnly = !writable;
    return {};
}

// Renews a server connection that broke after a complete opening; in the other cases it returns at
// once with no problem. It has to run before BEGIN, since a transaction cannot go on over a new
// connection.
ArchiveProblem ArchiveFile::ready()
{
    if (!m_server || !m_serverOpen || !ServerArchive::isLost(m_db))
        return {};
    // Statements prepared on the broken connection are gone; what others wrote meanwhile is
    // not known.
    m_versionQuery.reset();
    // A mark that is not empty and matches no real one: the next changedByOthers() finds, say, "-"
    // against "812" and reports a change. An empty mark would mean "nothing seen yet" and report
    // none.
    m_seenVersion = QStringLiteral("-");
    ++m_generation;
    m_db.close();
    // Opens again with the address and login details already held by m_db, without passing through
    // ServerLogin.
    if (!m_db.open())
        return problem(ArchiveProblem::ConnectionLost)
            .withWords(ServerArchive::engineWords(m_db.lastError()));
    // The settings went with the old connection, so they are made again on the new one before it
    // is used.
    return applySettings();
}

ArchiveProblem ArchiveFile::checkTable()
{
    // Quick when all is well: a statement naming the table and every column prepares only on
    // an archive (a view of that name cannot be read on a connection whose views are off).
    if (!m_notice.ok() || !namesEveryColumn())
        return explainTable();
    return {};
}

// The statement is only prepared, never run: the engine resolves the names while preparing, so no
// record is read however large the table is.
bool ArchiveFile::namesEveryColumn()
{
    QStringList columns;
    for (const ArchiveColumn &c : ArchiveColumns::all())
        columns << m_dialect.name(c.name);
    QSqlQuery query(m_db);
    return query.prepare(QStringLiteral("SELECT %1 FROM %2 LIMIT 0")
                             .arg(columns.join(QStringLiteral(", ")), m_dialect.table()));
}

// Gives the verdict when the quick test failed or was passed over, so it may well answer that
// nothing is wrong. Names are compared in lower case on both engines, and the first missing column
// in the order of the column list is the one reported.
ArchiveProblem ArchiveFile::explainTable()
{
    if (m_server) {
        QString type;
        QSet<QString> present;
        const QSqlError error =
            ServerArchive::describe(m_db, ArchiveColumns::tableName(), type, present);
        if (error.type() != QSqlError::NoError)
            return problemFrom(error);
        if (type != QLatin1String("table"))
            return problem(ArchiveProblem::NoTable);
        for (const ArchiveColumn &c : ArchiveColumns::all())
            if (!present.contains(c.name.toLower()))
                return problem(ArchiveProblem::MissingColumn, c.name);
        return {};
    }
    // One statement: the table's columns, none when there is no such table.
    QSqlQuery columns(m_db);
    columns.setForwardOnly(true);
    if (!columns.prepare(QStringLiteral("SELECT c.name FROM sqlite_master AS t, "
                                        "pragma_table_info(t.name) AS c WHERE t.type = 'table' "
                                        "AND t.name = ? COLLATE NOCASE")))
        return problemFrom(columns.lastError());
    columns.addBindValue(ArchiveColumns::tableName());
    if (!columns.exec())
        return problemFrom(columns.lastError());
    QSet<QString> present;
    while (columns.next())
        present.insert(columns.value(0).toString().toLower());
    // next() returns false at the end and on an error alike. Without this test a read broken off
    // halfway would be reported as a missing table or column.
    if (columns.lastError().type() != QSqlError::NoError)
        return problemFrom(columns.lastError());
    // A table has at least one column, so no rows means no table of that name; a view does not
    // count, because the query asks for type 'table'.
    if (present.isEmpty())
        return problem(ArchiveProblem::NoTable);
    for (const ArchiveColumn &c : ArchiveColumns::all())
        if (!present.contains(c.name.toLower()))
            return problem(ArchiveProblem::MissingColumn, c.name);
    return {};
}

ArchiveProblem ArchiveFile::applySettings()
{
    const QSqlError error = m_server ? ServerArchive::applySettings(m_db, m_busyTimeoutMs)
                                     : SqliteArchive::applySettings(m_db);
    return error.type() == QSqlError::NoError ? ArchiveProblem() : problemFrom(error);
}

ArchiveSession &ArchiveFile::session()
{
    if (!m_session) {
        m_ownSession = std::make_unique<ArchiveSession>();
        m_session = m_ownSession.get();
    }
    return *m_session;
}

// Being const, this cannot call session(), which may create one; without a session only the
// object's own flag speaks.
bool ArchiveFile::isDamaged() const
{
    return m_damaged || (m_session && m_session->isDamaged(m_path));
}

// Set in both places: the flag is cleared by the next open(), while the session's mark is kept by
// path and is seen by other objects sharing that session.
void ArchiveFile::markDamaged()
{
    m_damaged = true;
    session().markDamaged(m_path);
}

// The way for errors met while writing: unlike problemFrom(), it remembers damage found in an open
// file, so later writes are refused before they begin. A server's error is only translated.
ArchiveProblem ArchiveFile::failure(const QSqlError &error)
{
    if (isOpen() && !m_server && SqliteArchive::isDamage(error)) {
        markDamaged();
        return problem(ArchiveProblem::Damaged);
    }
    return problemFrom(error);
}

// The statement is prepared once and kept for later calls; if preparing fails it is dropped, so
// the next call tries afresh.
bool ArchiveFile::readChangeMark(QString &mark)
{
    if (!m_versionQuery) {
        m_versionQuery = std::make_unique<QSqlQuery>(m_db);
        m_versionQuery->setForwardOnly(true);
        if (!m_versionQuery->prepare(m_server ? ServerArchive::changeMarkStatement()
                                              : SqliteArchive::dataVersionStatement())) {
            m_versionQuery.reset();
            return false;
        }
    }
    if (!m_versionQuery->exec() || !m_versionQuery->next())
        return false;
    mark = m_versionQuery->value(0).toString();
    // Ends the read while keeping the statement prepared, so that no unfinished SELECT stays open
    // on the connection between calls.
    m_versionQuery->finish();
    return true;
}

// Each call compares with the mark of the call before and then stores the new one, so a change is
// reported once. Marks read as 7, 7, 9, 9 give false, false, true, false; the first call has
// nothing to compare with.
bool ArchiveFile::changedByOthers()
{
    QString version;
    if (!readChangeMark(version))
        return true; // not known: as if changed, so nothing stale is trusted
    const bool changed = !m_seenVersion.isEmpty() && version != m_seenVersion;
    m_seenVersion = version;
    return changed;
}

// The work runs inside a transaction already begun and must not begin or end one itself. It
// returns an error of type NoError to have its changes committed; another type rolls them all
// back.
ArchiveProblem ArchiveFile::write(const std::function<QSqlError(QSqlDatabase &)> &work)
{
    if (m_readOnly)
        return m_notice.ok() ? problem(ArchiveProblem::ReadOnly) : m_notice;
    if (isDamaged())
        return problem(ArchiveProblem::Damaged);
    if (m_server) {
        // The server checks and indexes its own tables.
        const ArchiveProblem connected = ready();
        return connected.ok() ? transaction(work) : connected;
    }
    // The file is checked before the transaction begins, so one found damaged is left untouched
    // and the work is not run.
    if (session().needsCheck(m_path)) {
        const ArchiveProblem checked = checkBeforeFirstWrite();
        if (!checked.ok())
            return checked;
    }
    const ArchiveProblem written = transaction(work);
    // The session is asked about the first write only after a commit, so a failed write does not
    // use up the occasion. The outcome of making the index does not alter the result returned for
    // the write.
    if (written.ok() && session().firstWrite(m_path))
        makeCounterIndex();
    return written;
}

ArchiveProblem ArchiveFile::transaction(const std::function<QSqlError(QSqlDatabase &)> &work)
{
    // A file does not count its own writes as changes; a server's mark changes with every
    // write, the program's own too: it is taken as unchanged when nobody else wrote meanwhile.
    QString before;
    // Before the transaction begins, the server's mark must still equal the one last seen. If it
    // differs, somebody else has written, m_seenVersion is left alone and the next
    // changedByOthers() reports it.
    const bool ownWrite =
        m_server && !m_seenVersion.isEmpty() && readChangeMark(before) && before == m_seenVersion;
    QSqlQuery control(m_db);
    if (!control.exec(m_dialect.begin()))
        return failure(control.lastError());
    const QSqlError failed = work(m_db);
    // The transaction's identifier has to be read before COMMIT, while the transaction is still
    // the current one.
    QString xid;
    if (ownWrite && failed.type() == QSqlError::NoError &&
        control.exec(ServerArchive::ownTransactionStatement()) && control.next())
        xid = control.value(0).toString();
    if (failed.type() == QSqlError::NoError && control.exec(QStringLiteral("COMMIT"))) {
        QString after;
        // The mark expected after this write alone is worked out from the earlier mark and the
        // identifier. Only an exact match is taken as seen; if another program committed meanwhile
        // the marks differ, and the change is reported later.
        if (ownWrite && readChangeMark(after) &&
            after == ServerArchive::markAfterOwnWrite(before, xid))
            m_seenVersion = after;
        return {};
    }
    // When the work succeeded, the error is that of COMMIT. It is copied before ROLLBACK, which
    // runs on the same query and would overwrite it.
    const QSqlError error = failed.type() != QSqlError::NoError ? failed : control.lastError();
    control.exec(QStringLiteral("ROLLBACK"));
    return failure(error);
}

// The password is taken from the open connection, so a background read can log in with it without
// asking the user again.
BackgroundRead::Source ArchiveFile::backgroundSource() const
{
    BackgroundRead::Source source;
    source.path = m_path;
    source.busyTimeoutMs = m_busyTimeoutMs;
    source.server = m_server;
    if (m_server)
        source.password = m_db.password();
    return source;
}

// Begins the integrity check early, so that the first write need not wait for all of it. It may be
// called repeatedly: nothing starts while a check is under way, or once the session no longer
// needs one for this path.
void ArchiveFile::startCheck()
{
    // The server checks its own tables.
    if (!isOpen() || m_server || m_readOnly || isDamaged() || m_check ||
        !session().needsCheck(m_path))
        return;
    m_check = std::make_unique<BackgroundRead>(
        backgroundSource(),
        [](QSqlDatabase &db, std::vector<qint64> &figures) {
            bool whole = true;
            const QSqlError error = SqliteArchive::quickCheck(db, whole);
            // A single figure carries the answer, 1 for a whole file and 0 for a damaged one. An
            // error travels separately.
            figures = {whole ? 1 : 0};
            return error;
        },
        [this] {
            // Found damaged while nobody writes: no write starts on the file from now on. This
            // runs inside the read's own event, which it ends after.
            if (m_check && m_check->isRead())
                takeCheck(std::unique_ptr<BackgroundRead>(m_check.release()), true);
        });
}

// Waits for the read if it is still running, then passes its outcome to checked(). No figures at
// all count as whole, since then the error has to tell what happened.
ArchiveProblem ArchiveFile::takeCheck(std::unique_ptr<BackgroundRead> read, bool inItsEvent)
{
    read->wait();
    const QSqlError error = read->error();
    const bool whole = read->figures().empty() || read->figures().front() != 0;
    // Called from the read's own event, the object is still executing and must not be deleted
    // under its own feet; deleteLater() leaves that to the event loop. Otherwise the unique_ptr
    // deletes it on return.
    if (inItsEvent)
        read.release()->deleteLater();
    return checked(error, whole);
}

ArchiveProblem ArchiveFile::checkBeforeFirstWrite()
{
    // A check already started is waited for instead of reading the file a second time. Moving it
    // out leaves m_check null, so its callback can no longer take it.
    if (m_check)
        return takeCheck(std::move(m_check), false); // its outcome, still queued, goes with it
    // Whatever the size: a damaged page elsewhere than the write would not be met by it.
    bool whole = true;
    const QSqlError error = SqliteArchive::quickCheck(m_db, whole);
    return checked(error, whole);
}

// Sorts the outcome in three: whole, damaged, or not known. The first two mark the file as
// checked, and damage is then held by markDamaged(), which write() tests earlier. An unknown
// outcome marks nothing and stops the present write.
ArchiveProblem ArchiveFile::checked(const QSqlError &error, bool whole)
{
    if (error.type() != QSqlError::NoError) {
        // A check that could not run (a lock held meanwhile, the read interrupted) is run
        // again before the next write.
        if (SqliteArchive::isDamage(error)) {
            session().markChecked(m_path);
            markDamaged();
            return problem(ArchiveProblem::Damaged);
        }
        return problemFrom(error);
    }
    session().markChecked(m_path);
    if (!whole) {
        markDamaged();
        return problem(ArchiveProblem::Damaged);
    }
    return {};
}

void ArchiveFile::makeCounterIndex()
{
    // Older archives lack it: without it the count of the records reads the whole table.
    // Made once, after the first write of a session succeeded, in a transaction of its own;
    // when it cannot be made the archive works as before, only slower.
    bool found = false;
    const QString counter = ArchiveColumns::byBox(ArchiveColumns::counterBox)->name;
    const QSqlError error =
        SqliteArchive::hasIndexOn(m_db, ArchiveColumns::tableName(), counter, found);
    // An error while looking also ends the attempt quietly, as the index only serves speed.
    if (error.type() != QSqlError::NoError || found)
        return;
    transaction([](QSqlDatabase &db) {
        QSqlQuery query(db);
        return query.exec(createCounterIndexStatement()) ? QSqlError() : query.lastError();
    });
}

// All the records go into one transaction: if the third of five fails, the first two are rolled
// back as well.
ArchiveProblem ArchiveFile::appendRecords(const QList<Record> &records)
{
    const ArchiveDialect dialect = m_dialect;
    return write([&records, &dialect](QSqlDatabase &db) {
        QSqlQuery query(db);
        QString prepared;
        for (const Record &record : records) {
            QStringList columns;
            QStringList marks;
            QVariantList values;
            for (const auto &[box, text] : record) {
                const ArchiveColumn *column = ArchiveColumns::byBox(box);
                // Boxes that match no column are passed over, and so is the counter, whose number
                // the database assigns itself.
                if (!column || column->form == ArchiveColumn::Form::Counter)
                    continue;
                columns << dialect.name(column->name);
                marks << QStringLiteral("?");
                values << storedValue(text);
            }
            // A record left with no column still makes a row, holding just its new counter. VALUES
            // with an empty list is not valid SQL, hence the other form.
            const QString statement = columns.isEmpty()
                                          ? QStringLiteral("%1 %2 DEFAULT VALUES")
                                                .arg(dialect.insertInto(), dialect.table())
                                          : QStringLiteral("%1 %2 (%3) VALUES (%4)")
                                                .arg(dialect.insertInto(), dialect.table(),
                                                     columns.join(QStringLiteral(", ")),
                                                     marks.join(QStringLiteral(", ")));
            // Records of the same shape share one prepared statement.
            if (statement != prepared) {
                if (!query.prepare(statement))
                    return query.lastError();
                prepared = statement;
            }
            // Values are bound by position, in the order in which their columns were listed.
            // exec() resets the position, so the next record starts again from the first mark.
            for (const QVariant &v : values)
                query.addBindValue(v);
            if (!query.exec())
                return query.lastError();
        }
        return QSqlError();
    });
}

// May be called more than once, and after an opening that failed halfway: the second time m_db is
// no longer valid and the function returns early.
void ArchiveFile::close()
{
    m_check.reset();        // interrupted: the check runs again before the first write
    m_versionQuery.reset(); // its statement before its connection
    m_seenVersion.clear();
    m_serverOpen = false;
    if (!m_db.isValid())
        return;
    m_db.close();
    // Qt wants no QSqlDatabase object left on a connection when it is removed, so m_db lets go of
    // it first.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

// Makes the file first and the tables after. On failure nothing is left at the path, and a file
// that was there before is neither changed nor removed.
Esito ArchiveFile::create(const QString &path)
{
    const QString file = QDir::toNativeSeparators(path);
    const auto cannotCreate = [&file](const QString &cause) {
        return Esito::rifiuto(
            QStringLiteral("Impossibile creare il file archivio \"%1\": %2.").arg(file, cause));
    };
    if (path.trimmed().isEmpty())
        return cannotCreate(whyNotWritten(path));
    QFile newFile(path);
    // NewOnly fails when the file exists, so an archive is never overwritten, not even one
    // that appeared a moment ago.
    if (!newFile.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (QFileInfo(path).isDir())
            return cannotCreate(QStringLiteral("esiste già una cartella con quel nome"));
        if (QFileInfo::exists(path))
            return Esito::rifiuto(
                QStringLiteral("Il file \"%1\" esiste già: non viene sovrascritto.").arg(file));
        return cannotCreate(whyNotWritten(path, newFile.errorString()));
    }
    newFile.close();

    // The inner block ends the archive object, and so its connection, before the file may be
    // removed: some systems refuse to delete a file still open. Only the error text outlives it.
    QString error;
    {
        ArchiveFile archive(path);
        archive.m_db = QSqlDatabase::addDatabase(SqliteArchive::driverName(), archive.m_connection);
        archive.m_db.setDatabaseName(uri(path, false));
        archive.m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        ArchiveProblem p;
        if (!archive.m_db.open())
            p = archive.problemFrom(archive.m_db.lastError());
        if (p.ok())
            p = archive.applySettings();
        // Calls transaction() directly, as a file just made has nothing to check. The table and
        // its index are committed together or not at all.
        if (p.ok())
            p = archive.transaction([](QSqlDatabase &db) {
                QSqlQuery query(db);
                for (const QString &statement :
                     {createTableStatement(), createCounterIndexStatement()})
                    if (!query.exec(statement))
                        return query.lastError();
                return QSqlError();
            });
        error = p.text;
    }
    if (error.isEmpty())
        return Esito::fatto();
    // Reached only after NewOnly succeeded, so the file removed is the one made by this call.
    QFile::remove(path);
    return Esito::rifiuto(error);
}

// Creates the archive's table in an empty database, then runs alsoInside, if given, in the same
// transaction: when that fails, the table goes too. The connection closes when the local archive
// object ends, on every way out.
Esito ArchiveFile::createOnServer(const QString &connectionFile,
                                  const std::function<QSqlError(QSqlDatabase &)> &alsoInside)
{
    ArchiveFile archive(connectionFile);
    ServerAddress address;
    const Esito read = ConnectionFile::read(connectionFile, address);
    if (!read.ok())
        return Esito::rifiuto(
            ArchiveProblem::ofServer(connectionFile, ArchiveProblem::BadConnectionFile, read.errore)
                .text);
    archive.m_server = address;
    archive.m_dialect = ArchiveDialect::server();
    archive.m_db = ServerArchive::addDatabase(archive.m_connection, address);
    ArchiveProblem p = archive.connectServer();
    if (p.ok())
        p = archive.applySettings();
    if (!p.ok())
        return Esito::rifiuto(p.text);
    // From here on ready(), called by write(), may renew the connection if it breaks.
    archive.m_serverOpen = true;
    QStringList objects;
    bool noSchema = false;
    const QSqlError error = ServerArchive::objectsInSchema(archive.m_db, objects, noSchema);
    if (error.type() != QSqlError::NoError)
        return Esito::rifiuto(archive.problemFrom(error).text);
    const QString archiveName = QDir::toNativeSeparators(connectionFile);
    if (noSchema)
        return Esito::rifiuto(QStringLiteral("Il database dell'archivio \"%1\" non ha uno schema "
                                             "in cui creare le tabelle.")
                                  .arg(archiveName));
    if (!objects.isEmpty())
        return Esito::rifiuto(QStringLiteral("Il database dell'archivio \"%1\" non è vuoto "
                                             "(contiene %2): un archivio nuovo si crea solo in "
                                             "un database vuoto.")
                                  .arg(archiveName, objects.join(QStringLiteral(", "))));
    p = archive.write([&](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (!query.exec(ServerArchive::createTableStatement()))
            return query.lastError();
        QSqlError failed = alsoInside ? alsoInside(db) : QSqlError();
        // The schema was found empty above, so whatever it holds now counts as made here,
        // including what alsoInside added, and is handed to the database's owner before the
        // commit.
        QStringList made;
        bool absent = false;
        if (failed.type() == QSqlError::NoError)
            failed = ServerArchive::objectsInSchema(db, made, absent);
        return failed.type() == QSqlError::NoError ? ServerArchive::giveToDatabaseOwner(db, made)
                                                   : failed;
    });
    return p.ok() ? Esito::fatto() : Esito::rifiuto(p.text);
}
