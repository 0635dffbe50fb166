/*
 * Covers what an archive on a PostgreSQL server needs beyond common SQL, partly through Qt's
 * driver and partly through libpq directly. A connection is set up by addDatabase(), opened by the
 * caller and then given its session settings by applySettings(); whyRefused() makes a separate
 * trial connection to explain a failure. Catalog queries tell what the schema holds and whether
 * its counter can be used, while reserveCounter() and continueAfter() move the counter's sequence.
 * Statements report failure as a QSqlError, which problemFrom() turns into the user's message. No
 * state is kept here between calls.
 */
#include "ServerArchive.h"

#include "ArchiveColumns.h"
#include "ArchiveDialect.h"
#include "ConnectionFile.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <libpq-fe.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Beyond it an unreachable server is reported rather than waited for.
constexpr int kConnectTimeoutSeconds = 10;
// The lock that makes the reservation of counters one at a time, when a counter written by
// another tool has to be stepped over: "Provasta" in ASCII.
constexpr qint64 kCounterLock = 0x50726f7661737461;

// Borrows the libpq connection inside Qt's driver, which goes on owning it: it must not be
// finished here. Null when there is no driver or the handle is of another type, so callers check
// it.
PGconn *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The driver names the type by its struct, pg_conn.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    // The variant holds the pointer itself, so its data is a pointer to that pointer.
    return *static_cast<PGconn *const *>(handle.constData());
}

// Joins the non-empty lines of a message and collapses the blanks within each: "FATAL:  no entry",
// an empty line and " HINT: ask" become "FATAL: no entry; HINT: ask".
QString oneLine(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.simplified();
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    return lines.join(QStringLiteral("; "));
}

QString tableText()
{
    // As the server's functions read a table name: quoted, so the case is kept.
    return ArchiveDialect::server().table();
}

QString counterText()
{
    // A column name, which these functions take literally.
    return ArchiveColumns::byBox(ArchiveColumns::counterBox)->name.toLower();
}

// The first value of a statement with bound values.
QSqlError valueOf(QSqlDatabase &db, const QString &statement, const QVariantList &values,
                  QVariant &value)
{
    QSqlQuery query(db);
    if (!query.prepare(statement))
        return query.lastError();
    // Bound by position, so values must follow the order of the question marks, with a value
    // repeated where the statement needs it twice.
    for (const QVariant &v : values)
        query.addBindValue(v);
    if (!query.exec())
        return query.lastError();
    // No row gives an invalid QVariant, which callers read as null, false or 0. A failed fetch
    // also makes next() false, so the error is looked at once more below.
    value = query.next() ? query.value(0) : QVariant();
    return query.lastError().type() == QSqlError::NoError ? QSqlError() : query.lastError();
}

QString identifier(const QString &name)
{
    // Doubling the inner quotes keeps the name one identifier: my"role becomes "my""role".
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

QSqlDatabase ServerArchive::addDatabase(const QString &connection, const ServerAddress &address)
{
    // Qt replaces a connection already registered under this name. The password is not set here;
    // passwordInUse() later compares the four address values stored below.
    QSqlDatabase db = QSqlDatabase::addDatabase(driverName(), connection);
    db.setHostName(address.host);
    db.setPort(address.port);
    db.setDatabaseName(address.database);
    db.setUserName(address.user);
    // Named, so that whoever looks after the server sees which connections are the program's.
    db.setConnectOptions(
        QStringLiteral("connect_timeout=%1;application_name=provasta").arg(kConnectTimeoutSeconds));
    return db;
}

ServerArchive::Refusal ServerArchive::whyRefused(const ServerAddress &address,
                                                 const QString &password, QString &words)
{
    // These arrays own the bytes that the pointer lists below refer to, so they have to live until
    // PQconnectdbParams() returns.
    const QByteArray host = address.host.toUtf8();
    const QByteArray port = QByteArray::number(address.port);
    const QByteArray database = address.database.toUtf8();
    const QByteArray user = address.user.toUtf8();
    const QByteArray secret = password.toUtf8();
    const QByteArray timeout = QByteArray::number(kConnectTimeoutSeconds);
    std::vector<const char *> keys{"host", "port", "dbname", "user", "connect_timeout"};
    std::vector<const char *> values{host.constData(), port.constData(), database.constData(),
                                     user.constData(), timeout.constData()};
    if (!password.isEmpty()) {
        keys.push_back("password");
        values.push_back(secret.constData());
    }
    // libpq finds the end of both lists by a null key, so this comes after the optional password.
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // The 0 turns off the expansion of dbname: a database name containing "=" is taken as a name,
    // not as a connection string.
    PGconn *connection = PQconnectdbParams(keys.data(), values.data(), 0);
    Refusal refusal = Refusal::Unreachable;
    // libpq returns null only when it cannot allocate the connection object; other failures come
    // back as an object with a bad status and a message.
    if (!connection) {
        words = QStringLiteral("memoria insufficiente");
        return refusal;
    }
    words = oneLine(QString::fromUtf8(PQerrorMessage(connection)));
    if (PQstatus(connection) == CONNECTION_OK)
        refusal = Refusal::Accepted;
    else if (PQconnectionNeedsPassword(connection))
        refusal = Refusal::NeedsPassword;
    else if (PQconnectionUsedPassword(connection))
        refusal = Refusal::PasswordRefused;
    // A failed connection has to be freed as well, and only after its message has been copied into
    // words.
    PQfinish(connection);
    return refusal;
}

QString ServerArchive::passwordInUse(const ServerAddress &address)
{
    for (const QString &name : QSqlDatabase::connectionNames()) {
        // With false, looking a connection up does not open it.
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.driverName() == driverName() && db.hostName() == address.host &&
            db.port() == address.port && db.databaseName() == address.database &&
            db.userName() == address.user && !db.password().isEmpty())
            return db.password();
    }
    return QString();
}

QSqlError ServerArchive::applySettings(QSqlDatabase &db, int lockTimeoutMs)
{
    // These settings last for the session, but a SET inside a transaction that is rolled back is
    // undone with it, so they belong outside one. The first failure ends the loop and leaves the
    // earlier settings in force.
    QSqlQuery query(db);
    for (const QString &statement :
         {QStringLiteral("SET synchronous_commit = on"),
          QStringLiteral("SET client_min_messages = warning"),
          QStringLiteral("SET lock_timeout = %1").arg(std::max(1, lockTimeoutMs))})
        if (!query.exec(statement))
            return query.lastError();
    return QSqlError();
}

// The cancel object is made now, while the connection is at hand, so that the returned function
// can run on another thread without touching the PGconn. Without a connection the function does
// nothing, and callers need not test it.
std::function<void()> ServerArchive::interrupter(const QSqlDatabase &db)
{
    PGconn *connection = handleOf(db);
    PGcancel *cancel = connection ? PQgetCancel(connection) : nullptr;
    if (!cancel)
        return [] {};
    // Shared, because std::function copies what it holds; the last copy frees the cancel object.
    const std::shared_ptr<PGcancel> shared(cancel, PQfreeCancel);
    return [shared] {
        char words[256];
        // This only sends the request. A statement that is stopped fails on its own connection,
        // with its own error.
        PQcancel(shared.get(), words, sizeof words);
    };
}

bool ServerArchive::isLost(const QSqlDatabase &db)
{
    if (!db.isOpen())
        return true;
    PGconn *connection = handleOf(db);
    // PQstatus() reports what libpq has already noticed and does not probe the server, so the
    // answer is of use after a statement has failed.
    return !connection || PQstatus(connection) == CONNECTION_BAD;
}

QString ServerArchive::engineWords(const QSqlError &error)
{
    QStringList words;
    // Only the first line, since the lines after it may quote the statement or give its position.
    const QString server = oneLine(error.databaseText().section(QLatin1Char('\n'), 0, 0));
    for (const QString &text : {server, error.driverText().trimmed()})
        if (!text.isEmpty() && !words.contains(text))
            words << text;
    return words.join(QStringLiteral(" - "));
}

// Chooses the kind of problem from the server's five-character SQLSTATE, by whole code or by its
// class prefix. The order counts: a full disk, 53100, has to be tested before the general class
// 53.
ArchiveProblem ServerArchive::problemFrom(const QString &path, const QSqlError &error, bool lost)
{
    const QString state = error.nativeErrorCode();
    const QString words = engineWords(error);
    const auto told = [&](ArchiveProblem::Kind kind, const QString &detail = QString()) {
        return ArchiveProblem::ofServer(path, kind, detail).withWords(words);
    };
    // A lost connection goes first, whatever code the error carries. The prefix is 57P and not 57,
    // so a statement cancelled through interrupter(), 57014, does not pass for a broken
    // connection.
    if (lost || state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
        return told(ArchiveProblem::ConnectionLost);
    // Lock timeout, deadlock, serialization failure and object in use: all four come from other
    // users' activity.
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01") ||
        state == QLatin1String("40001") || state == QLatin1String("55006"))
        return told(ArchiveProblem::Locked);
    if (state == QLatin1String("25006") || state == QLatin1String("42501"))
        return told(ArchiveProblem::ReadOnly);
    if (state == QLatin1String("53100"))
        return told(ArchiveProblem::DiskFull);
    // The sequence has reached its limit; the detail gives the highest bigint,
    // 9223372036854775807.
    if (state == QLatin1String("2200H"))
        return told(ArchiveProblem::CountersUsedUp,
                    QString::number(std::numeric_limits<qint64>::max()));
    if (state == QLatin1String("42P01"))
        return told(ArchiveProblem::NoTable);
    if (state.startsWith(QLatin1String("XX")))
        return told(ArchiveProblem::Damaged);
    if (state == QLatin1String("23505"))
        return told(ArchiveProblem::Other,
                    QStringLiteral("un altro record ha già lo stesso contatore"));
    if (state.startsWith(QLatin1String("53")))
        return told(ArchiveProblem::Other, QStringLiteral("il server non ha risorse sufficienti"));
    return told(ArchiveProblem::Other, QStringLiteral("l'operazione sull'archivio non è riuscita"));
}

QSqlError ServerArchive::describe(QSqlDatabase &db, const QString &name, QString &type,
                                  QSet<QString> &columns)
{
    // Emptied first, so that a name not found returns no error, an empty type and no columns.
    type.clear();
    columns.clear();
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral(
            "SELECT c.oid, c.relkind FROM pg_catalog.pg_class AS c JOIN pg_catalog.pg_namespace "
            "AS n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() AND c.relname = ?")))
        return query.lastError();
    // relname is compared exactly, so only an object whose stored name is in lower case can be
    // found.
    query.addBindValue(name.toLower());
    if (!query.exec())
        return query.lastError();
    if (!query.next())
        return query.lastError().type() == QSqlError::NoError ? QSqlError() : query.lastError();
    // Both values are copied out because the same query object is prepared again below, which
    // drops this row.
    const QVariant oid = query.value(0);
    const QString kind = query.value(1).toString();
    if (kind == QLatin1String("r") || kind == QLatin1String("p"))
        type = QStringLiteral("table");
    else if (kind == QLatin1String("v") || kind == QLatin1String("m"))
        type = QStringLiteral("view");
    else if (kind == QLatin1String("i") || kind == QLatin1String("I"))
        type = QStringLiteral("index");
    else if (kind == QLatin1String("S"))
        type = QStringLiteral("sequence");
    else
        type = QStringLiteral("other");
    // Positive numbers leave out system columns such as xmin; a dropped column keeps its catalog
    // row and has to be excluded by its flag.
    if (!query.prepare(QStringLiteral("SELECT attname FROM pg_catalog.pg_attribute WHERE "
                                      "attrelid = ? AND attnum > 0 AND NOT attisdropped")))
        return query.lastError();
    query.addBindValue(oid);
    if (!query.exec())
        return query.lastError();
    while (query.next())
        columns.insert(query.value(0).toString().toLower());
    return query.lastError().type() == QSqlError::NoError ? QSqlError() : query.lastError();
}

QSqlError ServerArchive::objectsInSchema(QSqlDatabase &db, QStringList &names, bool &absent)
{
    names.clear();
    QVariant schema;
    QSqlError error = valueOf(db, QStringLiteral("SELECT current_schema()"), {}, schema);
    if (error.type() != QSqlError::NoError)
        return error;
    // current_schema() is NULL when no schema of the search path exists. That is reported through
    // absent, not as an error, and names stays empty.
    absent = schema.isNull();
    if (absent)
        return QSqlError();
    QSqlQuery query(db);
    // Tables, partitioned tables, views, materialized views and foreign tables; indexes and
    // sequences are left out. Names keep their case here, while describe() looks them up in lower
    // case.
    if (!query.exec(QStringLiteral(
            "SELECT c.relname FROM pg_catalog.pg_class AS c JOIN pg_catalog.pg_namespace AS n ON "
            "n.oid = c.relnamespace WHERE n.nspname = current_schema() AND c.relkind IN ('r', "
            "'p', 'v', 'm', 'f') ORDER BY c.relname")))
        return query.lastError();
    while (query.next())
        names << query.value(0).toString();
    return query.lastError().type() == QSqlError::NoError ? QSqlError() : query.lastError();
}

// Asks for two things: a sequence belonging to the column, and a unique index on that column
// alone. An index on several columns, or a partial one with a predicate, would still let a counter
// occur twice.
QSqlError ServerArchive::counterIsServers(QSqlDatabase &db, bool &yes)
{
    QVariant value;
    const QSqlError error =
        valueOf(db,
                QStringLiteral(
                    "SELECT pg_get_serial_sequence(?, ?) IS NOT NULL AND EXISTS (SELECT 1 FROM "
                    "pg_catalog.pg_index AS i JOIN pg_catalog.pg_attribute AS a ON a.attrelid = "
                    "i.indrelid AND a.attnum = i.indkey[0] WHERE i.indrelid = ?::regclass AND "
                    "i.indisunique AND i.indnkeyatts = 1 AND i.indpred IS NULL AND a.attname = ?)"),
                {tableText(), counterText(), tableText(), counterText()}, value);
    // After a failed statement value is still invalid and yes becomes false, so the error has to
    // be looked at before a false is believed.
    yes = value.toBool();
    return error;
}

QSqlError ServerArchive::mayWrite(QSqlDatabase &db, bool &yes)
{
    QVariant value;
    const QSqlError error =
        valueOf(db,
                QStringLiteral("SELECT has_table_privilege(?, 'INSERT, UPDATE, DELETE') AND "
                               "has_sequence_privilege(pg_get_serial_sequence(?, ?), 'USAGE') AND "
                               "current_setting('transaction_read_only') = 'off'"),
                {tableText(), tableText(), counterText()}, value);
    // NULL reads as false too, which is the answer when the column has no sequence.
    yes = value.toBool();
    return error;
}

// Takes the sequence's next number and moves the sequence only when that number is not above both
// the table and above. With 8 from the sequence, 12 as the highest counter and above 10, top is
// 12: setval() stores 12 and the second nextval() gives 13.
QSqlError ServerArchive::reserveCounter(QSqlDatabase &db, qint64 above, qint64 &next)
{
    QVariant value;
    // Held until the transaction ends. Without it two programs could both read 12, both set the
    // sequence to 12 and both receive 13; outside a transaction it would be released as soon as
    // this statement ended.
    QSqlError error =
        valueOf(db, QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {kCounterLock}, value);
    const QString sequence = QStringLiteral("pg_get_serial_sequence(?, ?)");
    if (error.type() == QSqlError::NoError)
        error = valueOf(db, QStringLiteral("SELECT nextval(%1)").arg(sequence),
                        {tableText(), counterText()}, value);
    if (error.type() != QSqlError::NoError)
        return error;
    // Sequence steps are not rolled back, so a number taken here and not used leaves a gap.
    next = value.toLongLong();
    error = valueOf(db,
                    QStringLiteral("SELECT MAX(%1) FROM %2")
                        .arg(ArchiveDialect::server().counter(), ArchiveDialect::server().table()),
                    {}, value);
    if (error.type() != QSqlError::NoError)
        return error;
    // MAX of an empty table is NULL and counts as 0.
    const qint64 top = std::max(value.isNull() ? 0 : value.toLongLong(), above);
    if (next > top)
        return QSqlError();
    // Counters written beyond the sequence by another tool: the sequence steps over them.
    error = valueOf(db, QStringLiteral("SELECT setval(%1, ?)").arg(sequence),
                    {tableText(), counterText(), top}, value);
    if (error.type() == QSqlError::NoError)
        error = valueOf(db, QStringLiteral("SELECT nextval(%1)").arg(sequence),
                        {tableText(), counterText()}, value);
    // Has a meaning only when error is empty: after a failure value may still hold an earlier
    // result.
    next = value.toLongLong();
    return error;
}

QSqlError ServerArchive::continueAfter(QSqlDatabase &db, qint64 highest)
{
    if (highest < 1)
        return QSqlError(); // a sequence starts at 1 by itself
    QVariant value;
    // GREATEST keeps the sequence from going back: with highest 40, a sequence at 25 moves to 40
    // and next gives 41, while one at 60 stays and gives 61. A sequence not used yet has no last
    // value and counts as 0.
    return valueOf(db,
                   QStringLiteral("SELECT setval(s.name, GREATEST(?, COALESCE("
                                  "pg_sequence_last_value(s.name::regclass), 0)), true) FROM "
                                  "(SELECT pg_get_serial_sequence(?, ?) AS name) AS s"),
                   {highest, tableText(), counterText()}, value);
}

QString ServerArchive::markAfterOwnWrite(const QString &before, const QString &xid)
{
    // "xmin:xmax:in-progress": with nobody else's transaction going on, the program's own was
    // the next one, and after it the next is one more.
    const QStringList parts = before.split(QLatin1Char(':'));
    // "750:750:" passes, with nothing after the last colon; "748:750:748" does not, since
    // transaction 748 was still running and its writes could not be told apart.
    if (parts.size() != 3 || !parts[2].isEmpty() || parts[0] != parts[1])
        return QString();
    // Without a number of its own the transaction has not moved the mark.
    if (xid.isEmpty())
        return before;
    bool ok = false;
    const qulonglong next = parts[1].toULongLong(&ok);
    // Another number than the expected one means that somebody else's transaction came in between.
    if (!ok || xid != parts[1])
        return QString();
    // From "750:750:" and the program's own 750 this gives "751:751:".
    return QStringLiteral("%1:%1:").arg(next + 1);
}

QString ServerArchive::createTableStatement()
{
    const ArchiveDialect dialect = ArchiveDialect::server();
    QStringList columns;
    for (const ArchiveColumn &c : ArchiveColumns::all()) {
        // Put in front, so the counter is the first column of the table wherever it stands in the
        // list.
        if (c.form == ArchiveColumn::Form::Counter)
            columns.prepend(dialect.name(c.name) +
                            QStringLiteral(" bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
        else
            columns << dialect.name(c.name) + QStringLiteral(" text");
    }
    return QStringLiteral("CREATE TABLE ") + dialect.table() + QStringLiteral(" (") +
           columns.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QSqlError ServerArchive::giveToDatabaseOwner(QSqlDatabase &db, const QStringList &tables)
{
    // Gives a row only when the database belongs to another role of which the current user is a
    // member; ALTER TABLE ... OWNER TO requires that membership.
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral(
            "SELECT pg_get_userbyid(datdba) FROM pg_catalog.pg_database WHERE datname = "
            "current_database() AND datdba <> (SELECT oid FROM pg_catalog.pg_roles WHERE "
            "rolname = current_user) AND pg_has_role(datdba, 'MEMBER')")))
        return query.lastError();
    if (!query.next())
        return QSqlError(); // the user owns the database, or does not belong to its owner
    const QString owner = query.value(0).toString();
    // Releases the result before the same query object runs the ALTER statements; the owner's name
    // has been copied already.
    query.finish();
    // Stops at the first table that fails. Those before it have changed owner by then, unless the
    // caller runs this in a transaction and rolls it back.
    for (const QString &table : tables)
        if (!query.exec(QStringLiteral("ALTER TABLE %1 OWNER TO %2")
                            .arg(ArchiveDialect::server().name(table), identifier(owner))))
            return query.lastError();
    return QSqlError();
}
