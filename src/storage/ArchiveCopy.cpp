/*
 * Copies a whole archive into an empty one, between SQLite files and PostgreSQL servers in any
 * pairing, and commits only when digests of the copy match those of the source. Copier opens the
 * source in a read snapshot, refuses a destination that is the same archive or holds rows, then
 * works in one transaction: records, readings, counter, check. Rows normally flow from a RowReader
 * through copyRow, which validates and digests them, to a RowWriter; between two files with like
 * tables SQLite copies the records itself. Records must come first, because their counters decide
 * which readings belong, and each table copied leaves a digest for the check.
 */
#include "ArchiveCopy.h"

#include "ArchiveColumns.h"
#include "ArchiveFile.h"
#include "ReadingsArchive.h"
#include "ReadingsSchema.h"
#include "ReadingsTables.h"
#include "RowDigest.h"
#include "ServerArchive.h"
#include "SqliteArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Schema = ReadingsSchema;

// One value of a row as an engine gives it: UTF-8 text, or no value.
struct Cell
{
    // A view, not a copy: the bytes belong to the reader that filled the cell and last only until
    // its next call to next().
    QByteArrayView text;
    bool null = true;
};
using Row = std::vector<Cell>;

QString archiveName(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The columns of Provasta, the counter first.
QStringList recordColumns()
{
    // The counter has to be first: recordShape marks column 0 as the whole number, copyRow and
    // stream take the record's counter from it, and checkRecords reads value(0). The loop then
    // passes over the counter's form so that it is not named twice.
    QStringList names{ArchiveColumns::byBox(ArchiveColumns::counterBox)->name};
    for (const ArchiveColumn &c : ArchiveColumns::all())
        if (c.form != ArchiveColumn::Form::Counter)
            names << c.name;
    return names;
}

// The order by counter lets checkRecords walk the source and the copy side by side, one row of
// each at a time.
QString recordSelect(const ArchiveDialect &dialect)
{
    QStringList names;
    for (const QString &column : recordColumns())
        names << dialect.name(column);
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
        .arg(names.join(QStringLiteral(", ")), dialect.table(), dialect.counter());
}

// One mark for each column, in the order of recordColumns, so that SqliteWriter can bind value c
// to parameter c + 1. A server destination does not use this statement: ServerWriter sends the
// rows by COPY.
QString recordInsert(const ArchiveDialect &dialect)
{
    QStringList names;
    QStringList marks;
    for (const QString &column : recordColumns()) {
        names << dialect.name(column);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("%1 %2 (%3) VALUES (%4)")
        .arg(dialect.insertInto(), dialect.table(), names.join(QStringLiteral(", ")),
             marks.join(QStringLiteral(", ")));
}

// Only the start of the declared type counts, so INTEGER NOT NULL would pass as well. Columns that
// pass go through wholeOf and travel as qint64, the others as text.
bool isWhole(const Schema::Column &column)
{
    return QLatin1String(column.type).startsWith(QLatin1String("INTEGER"));
}

// A value as it is compared: no value apart from an empty text.
QString shown(const QVariant &value)
{
    return value.isNull() ? QStringLiteral("nessun valore")
                          : QStringLiteral("«%1»").arg(value.toString());
}

QString shown(const Cell &cell)
{
    return cell.null ? QStringLiteral("nessun valore")
                     : QStringLiteral("«%1»").arg(QString::fromUtf8(cell.text));
}

// A whole number as another tool may have written it: blanks around it, a sign.
std::optional<qint64> wholeOf(const Cell &cell)
{
    if (cell.null)
        return std::nullopt;
    // std::from_chars takes neither blanks nor a plus sign, so both are removed first: +12 between
    // blanks gives 12.
    QByteArrayView text = cell.text.trimmed();
    if (text.startsWith('+'))
        text = text.sliced(1);
    qint64 whole = 0;
    const char *end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, whole);
    // The number must use up the text: 12.0 stops at the point and gives no value, as do an empty
    // text and a number beyond 64 bits.
    if (text.isEmpty() || error != std::errc() || at != end)
        return std::nullopt;
    return whole;
}

// The engines' own handles under Qt's connections: the copy streams its rows through them
// (SQLite's statements, PostgreSQL's COPY) instead of one bound statement per row.
sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    // The variant holds the pointer itself, so constData() points to a pointer and is read through
    // once. The type name is checked before the cast, because another driver's handle is no
    // sqlite3. Null goes back otherwise, and the readers and writers turn it into an error.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

PGconn *serverHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // pg_conn is the struct and PGconn libpq's typedef of it, so the same pointer may be
    // registered under either name.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

// Errors as Qt's drivers give them, so that the archive's own words for them apply.
QSqlError sqliteError(sqlite3 *db)
{
    if (!db)
        return QSqlError(QString(), QStringLiteral("no connection"), QSqlError::ConnectionError);
    // SQLite keeps the message and the code of the connection's latest call, so they have to be
    // read before another call on the same handle replaces them.
    return QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(db)), QSqlError::StatementError,
                     QString::number(sqlite3_extended_errcode(db)));
}

QSqlError serverError(PGconn *connection, const PGresult *result)
{
    // The result's own fields come first, with the SQLSTATE as the native code. Where there is no
    // result, as when PQputCopyData fails, the text comes from the connection and the code stays
    // empty.
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char *primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString text =
        primary ? QString::fromUtf8(primary)
                : QString::fromUtf8(connection ? PQerrorMessage(connection) : "no connection");
    return QSqlError(QString(), text.trimmed(), QSqlError::StatementError,
                     state ? QString::fromLatin1(state) : QString());
}

// The rows of one statement, one after the other.
class RowReader
{
public:
    virtual ~RowReader() = default;
    // False at the end, and on an error.
    virtual bool next() = 0;
    const Row &row() const { return m_row; }
    const QSqlError &error() const { return m_error; }

protected:
    // Sized once by the derived constructor to the number of columns asked for, then refilled in
    // place by next().
    Row m_row;
    QSqlError m_error;
};

class SqliteReader : public RowReader
{
public:
    // A failed prepare is left in m_error and the constructor returns as usual, so the caller has
    // to look at error() before it reads; next() then gives no row.
    SqliteReader(sqlite3 *db, const QString &select, int columns) : m_db(db)
    {
        m_row.resize(size_t(columns));
        if (!db || sqlite3_prepare_v2(db, select.toUtf8().constData(), -1, &m_statement, nullptr) !=
                       SQLITE_OK)
            m_error = sqliteError(db);
    }
    ~SqliteReader() override { sqlite3_finalize(m_statement); }

    bool next() override
    {
        if (!m_statement || m_error.type() != QSqlError::NoError)
            return false;
        const int rc = sqlite3_step(m_statement);
        // The end and a failure both return false, and only m_error tells them apart: the caller
        // has to ask error() after its loop.
        if (rc == SQLITE_DONE)
            return false;
        if (rc != SQLITE_ROW) {
            m_error = sqliteError(m_db);
            return false;
        }
        for (int c = 0; c < int(m_row.size()); ++c) {
            Cell &cell = m_row[size_t(c)];
            // The type is asked before the text, because sqlite3_column_text may convert the value
            // and the type is undefined after that. The byte count comes after the text, so that
            // it is the length of the UTF-8 form.
            cell.null = sqlite3_column_type(m_statement, c) == SQLITE_NULL;
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, c));
            cell.text = QByteArrayView(text, text ? sqlite3_column_bytes(m_statement, c) : 0);
        }
        return true;
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
};

// COPY (SELECT ...) TO STDOUT, in PostgreSQL's text form: a row a line, tabs between the values,
// \N for no value, backslash escapes.
class ServerReader : public RowReader
{
public:
    ServerReader(PGconn *connection, const QString &select, int columns) : m_connection(connection)
    {
        m_row.resize(size_t(columns));
        PGresult *result =
            connection
                ? PQexec(connection,
                         QStringLiteral("COPY (%1) TO STDOUT").arg(select).toUtf8().constData())
                : nullptr;
        // Without a connection the result is null, which PQresultStatus reports as a fatal error,
        // so that case takes the error branch too. PQclear accepts the null.
        if (PQresultStatus(result) == PGRES_COPY_OUT)
            m_copying = true;
        else
            m_error = serverError(connection, result);
        PQclear(result);
    }
    ~ServerReader() override
    {
        // An abandoned copy is read to its end, so that the connection can be used again.
        while (m_copying && next()) {
        }
        PQfreemem(m_line);
    }

    bool next() override
    {
        if (!m_copying)
            return false;
        PQfreemem(m_line);
        m_line = nullptr;
        // The 0 makes the call wait for a whole row. A positive length is a row, -1 the end of the
        // data, and -2 a failure whose text is on the connection.
        const int length = PQgetCopyData(m_connection, &m_line, 0);
        if (length > 0) {
            if (parse(m_line, length))
                return true;
            m_error = QSqlError(QString(), QStringLiteral("unexpected row from the server"),
                                QSqlError::StatementError);
        } else if (length == -2) {
            m_error = serverError(m_connection, nullptr);
        }
        finish();
        return false;
    }

private:
    void finish()
    {
        m_copying = false;
        // The command is over only when PQgetResult gives null; until then the connection takes no
        // other statement. The end of the data is not yet success: the server's verdict comes in
        // these results. An error noted earlier is kept, since it came first.
        while (PGresult *result = PQgetResult(m_connection)) {
            if (PQresultStatus(result) != PGRES_COMMAND_OK && m_error.type() == QSqlError::NoError)
                m_error = serverError(m_connection, result);
            PQclear(result);
        }
    }

    bool parse(const char *line, int length)
    {
        if (length > 0 && line[length - 1] == '\n')
            --length;
        m_buffer.resize(length); // never more than the line: the views stay valid
        char *out = m_buffer.data();
        qsizetype at = 0;
        size_t column = 0;
        // The step over the tab is taken after the last value too, so i ends at length + 1. The
        // bound i <= length lets a line that ends in a tab give one last empty value, and an empty
        // line give one empty value.
        for (int i = 0; i <= length; ++column) {
            if (column >= m_row.size())
                return false;
            const int start = i;
            const qsizetype from = at;
            while (i < length && line[i] != '\t') {
                if (line[i] != '\\' || i + 1 >= length) {
                    out[at++] = line[i++];
                    continue;
                }
                out[at++] = unescape(line, length, i);
            }
            Cell &cell = m_row[column];
            // Judged on the raw bytes, not on the unescaped text: a text that really reads \N
            // arrives as \\N, three bytes, and stays a text.
            cell.null = i - start == 2 && line[start] == '\\' && line[start + 1] == 'N';
            cell.text = cell.null ? QByteArrayView() : QByteArrayView(out + from, at - from);
            ++i; // the tab
        }
        return column == m_row.size();
    }

    static char unescape(const char *line, int length, int &i)
    {
        const char c = line[i + 1];
        // Moves the caller's position past the backslash and the character after it; octal digits
        // below move it further.
        i += 2;
        switch (c) {
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        case 'v':
            return '\v';
        default:
            break;
        }
        // One to three octal digits make a byte: \101 is 1 * 64 + 0 * 8 + 1 = 65, the letter A.
        // The first digit is already behind i, so the loop takes two more at most.
        if (c >= '0' && c <= '7') {
            int value = c - '0';
            for (int n = 0; n < 2 && i < length && line[i] >= '0' && line[i] <= '7'; ++n)
                value = value * 8 + (line[i++] - '0');
            return char(value);
        }
        return c;
    }

    PGconn *m_connection;
    char *m_line = nullptr;
    // The unescaped values of the current row, which the cells in m_row point into.
    QByteArray m_buffer;
    bool m_copying = false;
};

// Where the rows go: whole numbers in numbers, the other values in the row.
class RowWriter
{
public:
    virtual ~RowWriter() = default;
    // A number counts only where its column is whole. There the row's text is not looked at, so a
    // value written with blanks or a sign arrives in its plain form.
    virtual bool write(const Row &row, const std::vector<qint64> &numbers) = 0;
    // The last rows on their way, and the engine's answer.
    virtual QSqlError finish() = 0;
    const QSqlError &error() const { return m_error; }

protected:
    QSqlError m_error;
};

class SqliteWriter : public RowWriter
{
public:
    SqliteWriter(sqlite3 *db, const QString &insert, const QList<bool> &whole)
        : m_db(db), m_whole(whole)
    {
        if (!db || sqlite3_prepare_v2(db, insert.toUtf8().constData(), -1, &m_statement, nullptr) !=
                       SQLITE_OK)
            m_error = sqliteError(db);
    }
    ~SqliteWriter() override { sqlite3_finalize(m_statement); }

    bool write(const Row &row, const std::vector<qint64> &numbers) override
    {
        if (m_error.type() != QSqlError::NoError)
            return false;
        for (int c = 0; c < int(row.size()); ++c) {
            // SQLite counts parameters from 1. SQLITE_STATIC binds the text without copying it,
            // which holds because the reader's row does not change until the step below has run.
            if (m_whole[c])
                sqlite3_bind_int64(m_statement, c + 1, numbers[size_t(c)]);
            else if (row[size_t(c)].null)
                sqlite3_bind_null(m_statement, c + 1);
            else
                sqlite3_bind_text(m_statement, c + 1, row[size_t(c)].text.data(),
                                  int(row[size_t(c)].text.size()), SQLITE_STATIC);
        }
        // An insert gives no rows, so SQLITE_DONE is the only success. The error is read before
        // the reset, and the reset has to come before the next row can be bound.
        const int rc = sqlite3_step(m_statement);
        if (rc != SQLITE_DONE)
            m_error = sqliteError(m_db);
        sqlite3_reset(m_statement);
        return rc == SQLITE_DONE;
    }
    // Each row was stored by its own step, so nothing is still on its way.
    QSqlError finish() override { return m_error; }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
    QList<bool> m_whole;
};

// COPY table (columns) FROM STDIN, sent in large pieces.
class ServerWriter : public RowWriter
{
public:
    // While the sending thread lives, only that thread uses the connection, since libpq does not
    // allow two threads on one connection at once. The constructor starts it after the server has
    // accepted the COPY, and end() is called only after stopSending() has joined it.
    ServerWriter(PGconn *connection, const QString &table, const QStringList &columns,
                 const QList<bool> &whole)
        : m_connection(connection), m_whole(whole)
    {
        PGresult *result =
            connection ? PQexec(connection, QStringLiteral("COPY %1 (%2) FROM STDIN")
                                                .arg(table, columns.join(QStringLiteral(", ")))
                                                .toUtf8()
                                                .constData())
                       : nullptr;
        if (PQresultStatus(result) == PGRES_COPY_IN)
            m_copying = true;
        else
            m_error = serverError(connection, result);
        PQclear(result);
        // Room for a piece and for the row that carries it past kPiece: 262144 + 65536 = 327680
        // bytes, so that only a larger row makes the buffer grow.
        m_buffer.reserve(kPiece + 64 * 1024);
        if (m_copying)
            startSending();
    }
    // A copy that was not finished is ended with a failure text, so the server rejects it as a
    // whole instead of keeping the rows sent so far.
    ~ServerWriter() override
    {
        stopSending();
        if (m_copying)
            end("copia interrotta");
    }

    // Rows gather in m_buffer until it reaches kPiece, and a piece always ends at the end of a
    // row. True means that the row was taken, not that the server has it: a failure may show only
    // in a later write() or in finish().
    bool write(const Row &row, const std::vector<qint64> &numbers) override
    {
        if (!m_copying)
            return false;
        for (size_t c = 0; c < row.size(); ++c) {
            if (c > 0)
                m_buffer += '\t';
            if (m_whole[qsizetype(c)])
                m_buffer += QByteArray::number(numbers[c]);
            else if (row[c].null)
                m_buffer += "\\N";
            else
                escape(row[c].text);
        }
        m_buffer += '\n';
        return m_buffer.size() < kPiece || send();
    }

    QSqlError finish() override
    {
        // The rest is queued, the thread joined, and only then is the copy ended, so that the end
        // cannot overtake a piece. After the join m_failed can be read without the lock. If send()
        // fails here, it has already ended the copy itself.
        if (m_copying && (m_buffer.isEmpty() || send())) {
            stopSending();
            end(m_failed ? "copia interrotta" : nullptr);
        }
        return m_error;
    }

private:
    static constexpr qsizetype kPiece = 1 << 18;
    // Bounds the memory when the server is slower than the source: four pieces waiting, one being
    // sent and one being filled make about 1.5 MiB with rows of ordinary size.
    static constexpr size_t kPiecesAhead = 4;

    void escape(QByteArrayView text)
    {
        // Written straight into the piece: a value may grow to twice its size at most.
        const qsizetype at = m_buffer.size();
        // Sized for the worst case and cut back at the end: the three bytes a, tab, b ask for six
        // and use four.
        m_buffer.resize(at + 2 * text.size());
        char *out = m_buffer.data() + at;
        for (const char c : text) {
            const char escaped = c == '\\'   ? '\\'
                                 : c == '\t' ? 't'
                                 : c == '\n' ? 'n'
                                 : c == '\r' ? 'r'
                                             : 0;
            if (escaped) {
                *out++ = '\\';
                *out++ = escaped;
            } else {
                *out++ = c;
            }
        }
        m_buffer.resize(out - m_buffer.constData());
    }

    // The piece goes to the sending thread, so that the next one is made while the server
    // takes this one in: a blocking send would make the two wait for each other in turn.
    bool send()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // A failure ends the wait as well as free room does, so that the writing thread learns of
        // it without waiting for the queue.
        m_room.wait(lock, [this] { return m_pieces.size() < kPiecesAhead || m_failed; });
        if (m_failed) {
            // stopSending() takes the same mutex and then waits for the thread, which needs it
            // too: holding the lock here would block both for good.
            lock.unlock();
            stopSending();
            end("copia interrotta");
            return false;
        }
        m_pieces.push_back(std::move(m_buffer));
        m_buffer = QByteArray();
        m_buffer.reserve(kPiece + 64 * 1024);
        lock.unlock();
        m_ready.notify_one();
        return true;
    }

    void startSending()
    {
        m_sender = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            for (;;) {
                // Closing ends the thread only when the queue is empty, so pieces queued before
                // stopSending() still go out.
                m_ready.wait(lock, [this] { return !m_pieces.empty() || m_closing; });
                if (m_pieces.empty())
                    return;
                const QByteArray piece = std::move(m_pieces.front());
                m_pieces.pop_front();
                m_room.notify_one();
                // After a failure the remaining pieces are only taken off the queue, which has to
                // become empty for the thread to end.
                if (m_failed)
                    continue;
                // PQputCopyData may block for as long as the server is busy. Without the lock,
                // send() can queue the next piece meanwhile.
                lock.unlock();
                const bool sent =
                    PQputCopyData(m_connection, piece.constData(), int(piece.size())) == 1;
                lock.lock();
                if (!sent) {
                    m_error = serverError(m_connection, nullptr);
                    m_failed = true;
                    m_room.notify_one();
                }
            }
        });
    }

    // Every piece sent (or the sending failed); the thread gone.
    void stopSending()
    {
        // Some paths call this twice, as a failed send() and then the destructor. A thread that
        // was joined or never started is not joinable, and the call does nothing.
        if (!m_sender.joinable())
            return;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_closing = true;
        }
        m_ready.notify_one();
        m_sender.join();
    }

    void end(const char *failure)
    {
        m_copying = false;
        // Null ends the data normally, while a text makes the server fail the COPY. Either way the
        // verdict comes in the results that follow. The first error is kept, so that the answer to
        // a broken copy does not hide why the sending failed.
        PQputCopyEnd(m_connection, failure);
        while (PGresult *result = PQgetResult(m_connection)) {
            if (PQresultStatus(result) != PGRES_COMMAND_OK && m_error.type() == QSqlError::NoError)
                m_error = serverError(m_connection, result);
            PQclear(result);
        }
        // A lost connection may leave no failed result behind, so its state is asked for
        // separately; otherwise the copy would seem complete.
        if (m_error.type() == QSqlError::NoError && PQstatus(m_connection) == CONNECTION_BAD)
            m_error = serverError(m_connection, nullptr);
    }

    PGconn *m_connection;
    QList<bool> m_whole;
    QByteArray m_buffer;
    bool m_copying = false;
    // Between this thread and the sending one.
    std::thread m_sender;
    // Guards m_pieces, m_closing and m_failed while the sending thread runs.
    std::mutex m_mutex;
    // Wakes the sending thread for a new piece or for the closing; m_room wakes the writing thread
    // when a piece was taken or the sending failed.
    std::condition_variable m_ready;
    std::condition_variable m_room;
    std::deque<QByteArray> m_pieces;
    bool m_closing = false;
    bool m_failed = false;
};

// A table as the copy streams it: its columns (the program's names) and which are numbers.
struct Shape
{
    QString name; // the program's, for the messages
    QStringList columns;
    // One entry for each of the columns, at the same index.
    QList<bool> whole;
    // True for the records, whose rows fill Copier's m_counters; false for readings, whose rows
    // are matched against it.
    bool records = false;
};

Shape recordShape()
{
    Shape shape{ArchiveColumns::tableName(), recordColumns(), {}, true};
    // Only the counter is handled as a number. The other columns of a record travel as text, so an
    // odd value in one of them is not refused for not being whole.
    for (qsizetype c = 0; c < shape.columns.size(); ++c)
        shape.whole << (c == 0);
    return shape;
}

Shape readingsShape(const Schema::TableDef &table)
{
    Shape shape{table.name, {}, {}, false};
    for (const Schema::Column &column : table.columns) {
        shape.columns << column.name;
        shape.whole << isWhole(column);
    }
    return shape;
}

QStringList quotedColumns(const Shape &shape, const ArchiveDialect &dialect)
{
    QStringList names;
    for (const QString &column : shape.columns)
        names << dialect.name(column);
    return names;
}

std::unique_ptr<RowReader> readerOf(const ArchiveFile &file, const QString &select, int columns)
{
    if (file.isServer())
        return std::make_unique<ServerReader>(serverHandle(file.database()), select, columns);
    return std::make_unique<SqliteReader>(sqliteHandle(file.database()), select, columns);
}

std::unique_ptr<RowWriter> writerOf(const QSqlDatabase &db, const Shape &shape,
                                    const QString &insert)
{
    // The insert serves SQLite only; the server's writer builds its COPY from the shape. In both
    // cases the shape's columns have to be in the order of the select that the reader runs.
    const ArchiveDialect dialect = ArchiveDialect::of(db);
    if (dialect.isServer())
        return std::make_unique<ServerWriter>(serverHandle(db), dialect.name(shape.name),
                                              quotedColumns(shape, dialect), shape.whole);
    return std::make_unique<SqliteWriter>(sqliteHandle(db), insert, shape.whole);
}

class Copier
{
public:
    // The outcome and the progress are kept as references, so both must outlive the Copier.
    Copier(const QString &source, const QString &destination, ArchiveCopy::Outcome &outcome,
           const ArchiveCopy::Progress &progress)
        : m_sourcePath(source), m_destinationPath(destination), m_outcome(outcome),
          m_progress(progress)
    {
    }

    Esito run();

private:
    // One table's rows streamed from the source to the destination, and its digest.
    struct Streamed
    {
        Shape shape;
        RowDigest digest;
        QString original; // the digest the engine gave of the source, when it copied the rows
        // copyRecordsInside() fills original and leaves digest unused, while stream() fills digest
        // and leaves original empty.
        QString text() const { return original.isEmpty() ? digest.text() : original; }
    };

    Esito openSource();
    Esito refuseSame() const;
    Esito openDestination();
    Esito destinationEmpty();
    QSqlError copyRecords(QSqlDatabase &db);
    bool attachSource();
    void detachSource();
    QSqlError copyRecordsInside(QSqlDatabase &db);
    QSqlError copyReadings(QSqlDatabase &db);
    QSqlError stream(QSqlDatabase &db, const Shape &shape, const QString &select,
                     const QString &insert);
    QSqlError copyRow(const Shape &shape, const Row &row, std::vector<qint64> &numbers,
                      RowDigest &digest, bool &skip);
    QSqlError continueCounter(QSqlDatabase &db);
    QSqlError checkCopy(QSqlDatabase &db);
    void findDifference(QSqlDatabase &db, const Shape &shape);
    void checkRecords(QSqlDatabase &db);
    void checkReadings(QSqlDatabase &db, const Schema::TableDef &table);
    void differs(qint64 counter, const QString &what);
    void tell(ArchiveCopy::Stage stage, qint64 done) const;
    // A refusal of the copy's own inside its transaction: it rolls back, and the user reads why.
    QSqlError refuse(const QString &why);
    // A failure of the source met inside the destination's transaction: told as the source's.
    QSqlError sourceFailure(const QSqlError &error);
    Esito engineFailure(ArchiveFile &file, const QSqlError &error) const;
    RowDigest::Kind digestKind() const;
    void beginSnapshot();
    void endSnapshot();

    QString m_sourcePath;
    QString m_destinationPath;
    ArchiveCopy::Outcome &m_outcome;
    const ArchiveCopy::Progress &m_progress;
    std::unique_ptr<ArchiveFile> m_source;
    std::unique_ptr<ArchiveFile> m_destination;
    Schema::Inspection m_sourceTables;
    // The number of records counted at the start, given to the progress at each call. Rows of
    // readings are not in it.
    qint64 m_total = 0;
    // Means something only once m_outcome.copied is above 0.
    qint64 m_highest = 0;
    // The counters of the records copied so far. It finds duplicates among the records and then
    // tells which readings belong to one, so it has to be complete before copyReadings() starts.
    QSet<qint64> m_counters;
    QSet<qint64> m_differing;
    QString m_refused;
    std::optional<ArchiveProblem> m_sourceProblem;
    std::vector<Streamed> m_streamed;
    bool m_snapshot = false;
    bool m_attached = false;
};

QSqlError Copier::refuse(const QString &why)
{
    // Kept here as well as in the error, because run() builds the user's message from m_refused.
    m_refused = why;
    return QSqlError(QString(), why, QSqlError::StatementError);
}

QSqlError Copier::sourceFailure(const QSqlError &error)
{
    m_sourceProblem = m_source->problemFrom(error);
    // The transaction has to be given a failure in any case, so if the driver reports none, one is
    // made from the problem's text.
    return error.type() != QSqlError::NoError
               ? error
               : QSqlError(QString(), m_sourceProblem->text, QSqlError::StatementError);
}

void Copier::tell(ArchiveCopy::Stage stage, qint64 done) const
{
    if (m_progress)
        m_progress(stage, done, m_total);
}

Esito Copier::engineFailure(ArchiveFile &file, const QSqlError &error) const
{
    return Esito::rifiuto(file.problemFrom(error).text);
}

// Follows the destination even when the source is a server: checkCopy() has the destination's
// engine digest the copy, and the two digests can match only if they are of one kind.
// m_destination has to be open by then.
RowDigest::Kind Copier::digestKind() const
{
    // The server computes md5 in SQL; a file computes whatever the program gives it.
    return m_destination->isServer() ? RowDigest::Kind::Md5 : RowDigest::Kind::Fast;
}

void Copier::beginSnapshot()
{
    // The records and their readings as they are at one moment, though another program
    // writes meanwhile.
    QSqlQuery begin(m_source->database());
    // Both engines fix the snapshot at the first read after this statement, not at the statement
    // itself. If it fails, m_snapshot stays false and endSnapshot() has nothing to undo.
    m_snapshot = begin.exec(m_source->isServer()
                                ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
                                : QStringLiteral("BEGIN"));
}

void Copier::endSnapshot()
{
    if (!m_snapshot || !m_source || !m_source->isOpen())
        return;
    m_snapshot = false;
    QSqlQuery(m_source->database()).exec(QStringLiteral("ROLLBACK"));
}

Esito Copier::openSource()
{
    m_source = std::make_unique<ArchiveFile>(m_sourcePath);
    const ArchiveProblem problem = m_source->open();
    if (!problem.ok())
        return Esito::rifiuto(problem.text);
    // Begun before the checks and the count, so that they and the rows read later on this
    // connection belong to the same moment.
    beginSnapshot();
    const Esito readings = ReadingsTables(m_source->database(), m_sourcePath).check();
    if (!readings.ok())
        return readings;
    m_sourceTables = Schema::inspect(m_source->database());
    if (m_sourceTables.error.type() != QSqlError::NoError)
        return engineFailure(*m_source, m_sourceTables.error);
    QSqlQuery count(m_source->database());
    if (!count.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(m_source->dialect().table())) ||
        !count.next())
        return engineFailure(*m_source, count.lastError());
    m_total = count.value(0).toLongLong();
    return Esito::fatto();
}

Esito Copier::refuseSame() const
{
    // Has to run between the two openings: it asks the open source whether it is a server, and
    // openDestination() may already create a file or tables.
    const QFileInfo source(m_sourcePath);
    const QFileInfo destination(m_destinationPath);
    // Canonical paths see through links and dots. A file that does not exist has an empty one,
    // hence the test for existence first.
    bool same =
        destination.exists() && source.canonicalFilePath() == destination.canonicalFilePath();
    ServerAddress from, to;
    // Two different connection files can lead to one database, and the copy would then read the
    // tables it fills. They count as the same archive when host, port and database agree; the same
    // host and port with databases a and b are two archives.
    if (!same && m_source->isServer() && destination.isFile() &&
        ConnectionFile::isConnectionFile(m_destinationPath) &&
        ConnectionFile::read(m_sourcePath, from).ok() &&
        ConnectionFile::read(m_destinationPath, to).ok())
        same = from.host == to.host && from.port == to.port && from.database == to.database;
    if (!same)
        return Esito::fatto();
    return Esito::rifiuto(
        QStringLiteral("La sorgente e la destinazione della copia sono lo stesso archivio: "
                       "\"%1\".")
            .arg(archiveName(m_destinationPath)));
}

Esito Copier::openDestination()
{
    const QFileInfo info(m_destinationPath);
    if (!info.exists()) {
        // run() has noted beforehand that the file was not there, and removes it if the copy
        // fails.
        const Esito made = ReadingsArchive::create(m_destinationPath);
        if (!made.ok())
            return made;
    }
    m_destination = std::make_unique<ArchiveFile>(m_destinationPath);
    ArchiveProblem problem = m_destination->open();
    if (problem.kind == ArchiveProblem::NoTable && m_destination->isServer()) {
        // An empty database: it gets the archive's tables first, as "nuovo" makes them.
        const Esito made = ReadingsArchive::create(m_destinationPath);
        if (!made.ok())
            return made;
        problem = m_destination->open();
    }
    if (!problem.ok())
        return Esito::rifiuto(problem.text);
    if (m_destination->isReadOnly())
        return Esito::rifiuto(m_destination->problem(ArchiveProblem::ReadOnly).text);
    return destinationEmpty();
}

Esito Copier::destinationEmpty()
{
    QSqlDatabase db = m_destination->database();
    const ArchiveDialect dialect = m_destination->dialect();
    const Schema::Inspection tables = Schema::inspect(db);
    if (tables.error.type() != QSqlError::NoError)
        return engineFailure(*m_destination, tables.error);
    if (!tables.malformed.isEmpty())
        return ReadingsTables(db, m_destinationPath).check();
    QStringList names{dialect.table()};
    // A readings table that is absent is left out, since a count on it would fail.
    for (qsizetype t = 0; t < Schema::tables().size(); ++t)
        if (tables.present[t])
            names << dialect.name(Schema::tables()[t].name);
    QSqlQuery query(db);
    for (qsizetype n = 0; n < names.size(); ++n) {
        if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(names[n])) || !query.next())
            return engineFailure(*m_destination, query.lastError());
        const qint64 rows = query.value(0).toLongLong();
        if (rows == 0)
            continue;
        return Esito::rifiuto(
            QStringLiteral("L'archivio di destinazione \"%1\" non è vuoto (%2): la copia si fa "
                           "solo in un archivio vuoto, e nulla è stato copiato.")
                .arg(archiveName(m_destinationPath),
                     n == 0 ? QStringLiteral("contiene %1 lavori").arg(rows)
                            : QStringLiteral("la tabella %1 contiene %2 righe")
                                  .arg(Schema::tables()[n - 1].name)
                                  .arg(rows)));
    }
    return Esito::fatto();
}

QSqlError Copier::continueCounter(QSqlDatabase &db)
{
    if (m_outcome.copied == 0)
        return QSqlError();
    if (m_destination->isServer())
        return ServerArchive::continueAfter(db, m_highest);
    if (!m_destination->countersFromSequence())
        return QSqlError(); // a table without a sequence gives the counter after the highest
    const QString table = ArchiveColumns::tableName();
    qint64 sequence = 0;
    const QSqlError error = SqliteArchive::sequence(db, table, sequence);
    // The sequence is only ever raised. With m_highest at 120, a sequence at 80 becomes 120, so
    // that the next new record gets a counter above the copied ones, while one already at 150
    // stays.
    if (error.type() != QSqlError::NoError || sequence >= m_highest)
        return error;
    return SqliteArchive::setSequence(db, table, m_highest);
}

// The table as SQLite describes it: its columns in order, their types, keys and rules.
QString tableShape(const QSqlDatabase &db, const QString &schema)
{
    // One text for the whole table, made to be compared: a column n of type TEXT, outside the key
    // and free to be null, adds "n TEXT 0 0". A failed query gives an empty text, which
    // attachSource() takes as unlike.
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT group_concat(name || ' ' || type || ' ' || pk || ' ' || "
                                   "\"notnull\", ',') FROM pragma_table_info(%1, %2)")
                        .arg(ArchiveFile::quoted(ArchiveColumns::tableName()).replace('"', '\''),
                             QStringLiteral("'%1'").arg(schema))) ||
        !query.next())
        return QString();
    return query.value(0).toString();
}

// Between two files whose tables Provasta are alike (the program's own, with the counter the
// table's key), the records are copied by SQLite itself, page after page, as
// INSERT ... SELECT between two files does: the source is attached to the destination's
// connection (outside the transaction, where SQLite allows it).
bool Copier::attachSource()
{
    // False is no error: m_attached stays false and copyRecords() streams the rows instead. That
    // is why run() does not look at the result.
    if (m_source->isServer() || m_destination->isServer() || !m_source->countersFromSequence())
        return false;
    QSqlDatabase db = m_destination->database();
    const QString main = tableShape(db, QStringLiteral("main"));
    // copyRecordsInside() selects with *, which pairs the columns by position, so the two tables
    // have to agree in order as well as in names and types.
    if (main.isEmpty() || main != tableShape(m_source->database(), QStringLiteral("main")))
        return false;
    QSqlQuery attach(db);
    if (!attach.prepare(QStringLiteral("ATTACH DATABASE ? AS provasta_sorgente")))
        return false;
    attach.addBindValue(ArchiveFile::uri(m_sourcePath, true));
    m_attached = attach.exec();
    return m_attached;
}

void Copier::detachSource()
{
    if (!m_attached || !m_destination)
        return;
    m_attached = false;
    QSqlQuery(m_destination->database()).exec(QStringLiteral("DETACH DATABASE provasta_sorgente"));
}

// The rows do not pass through the program here, so copyRow() does not see them. SQLite computes
// the source's digest itself, with the function registered first, and the result is kept in
// Streamed::original for checkCopy().
QSqlError Copier::copyRecordsInside(QSqlDatabase &db)
{
    const Shape shape = recordShape();
    const QString table = m_destination->dialect().table();
    const QString source = QStringLiteral("provasta_sorgente.") + table;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!RowDigest::registerOn(sqliteHandle(db), digestKind()))
        return sqliteError(sqliteHandle(db));
    if (!query.exec(QStringLiteral("%1 %2 SELECT * FROM %3")
                        .arg(m_destination->dialect().insertInto(), table, source)))
        return query.lastError();
    m_streamed.push_back(Streamed{shape, RowDigest(digestKind()), QString()});
    if (!query.exec(
            RowDigest::sqliteStatement(quotedColumns(shape, m_destination->dialect()), source)) ||
        !query.next())
        return query.lastError();
    m_streamed.back().original = query.value(0).toString();
    // The counters are read back from the copy, because copyReadings() needs m_counters and
    // continueCounter() needs the highest one.
    if (!query.exec(
            QStringLiteral("SELECT %1 FROM %2").arg(m_destination->dialect().counter(), table)))
        return query.lastError();
    while (query.next()) {
        const qint64 counter = query.value(0).toLongLong();
        m_counters.insert(counter);
        // The first counter is taken as it is, not compared with the initial 0: for -5 and -3 the
        // highest has to be -3.
        m_highest = m_outcome.copied++ == 0 ? counter : std::max(m_highest, counter);
    }
    tell(ArchiveCopy::Stage::Copying, m_outcome.copied);
    return query.lastError();
}

void Copier::differs(qint64 counter, const QString &what)
{
    // A set, so that a record found different more than once is counted once; the text keeps only
    // the first difference found.
    m_differing.insert(counter);
    if (m_outcome.firstDifference.isEmpty())
        m_outcome.firstDifference = QStringLiteral("lavoro numero %1: %2").arg(counter).arg(what);
}

QSqlError Copier::copyRecords(QSqlDatabase &db)
{
    if (m_attached)
        return copyRecordsInside(db);
    return stream(db, recordShape(), recordSelect(m_source->dialect()),
                  recordInsert(m_destination->dialect()));
}

QSqlError Copier::copyReadings(QSqlDatabase &db)
{
    const QSqlError made = ReadingsTables(db, m_destinationPath).create();
    if (made.type() != QSqlError::NoError)
        return made;
    for (qsizetype t = 0; t < Schema::tables().size(); ++t) {
        if (!m_sourceTables.present[t])
            continue;
        // The columns the source has: an older archive's later ones are empty in the copy.
        const Schema::TableDef table = m_sourceTables.found(Schema::Table(t));
        const QSqlError error =
            stream(db, readingsShape(table), Schema::selectAllStatement(table, m_source->dialect()),
                   Schema::insertStatement(table, m_destination->dialect()));
        if (error.type() != QSqlError::NoError)
            return error;
    }
    return QSqlError();
}

QSqlError Copier::stream(QSqlDatabase &db, const Shape &shape, const QString &select,
                         const QString &insert)
{
    const std::unique_ptr<RowReader> reader =
        readerOf(*m_source, select, int(shape.columns.size()));
    if (reader->error().type() != QSqlError::NoError)
        return sourceFailure(reader->error());
    const std::unique_ptr<RowWriter> writer = writerOf(db, shape, insert);
    if (writer->error().type() != QSqlError::NoError)
        return writer->error();
    m_streamed.push_back(Streamed{shape, RowDigest(digestKind())});
    // The reference holds as long as nothing else is added to m_streamed, which is so until this
    // table is done.
    RowDigest &digest = m_streamed.back().digest;
    std::vector<qint64> numbers(size_t(shape.columns.size()));
    // copyRow() has to come before write(), because it fills numbers. A row is counted only after
    // the writer has taken it.
    while (reader->next()) {
        bool skip = false;
        const QSqlError refused = copyRow(shape, reader->row(), numbers, digest, skip);
        if (refused.type() != QSqlError::NoError)
            return refused;
        if (skip)
            continue;
        if (!writer->write(reader->row(), numbers))
            return writer->error();
        if (!shape.records) {
            ++m_outcome.readingRows;
            continue;
        }
        m_counters.insert(numbers[0]);
        m_highest = m_outcome.copied == 0 ? numbers[0] : std::max(m_highest, numbers[0]);
        tell(ArchiveCopy::Stage::Copying, ++m_outcome.copied);
    }
    // next() is false on a failure too, so without this question a source that breaks off halfway
    // would pass for a shorter table. Returning here skips finish(), and the writer's destructor
    // then ends a server copy as failed.
    if (reader->error().type() != QSqlError::NoError)
        return sourceFailure(reader->error());
    // The last piece and the server's verdict come only here, so rows that write() accepted may
    // still fail.
    return writer->finish();
}

// Checks a row on its way and adds it to the digest; skip: readings of no record, left out.
QSqlError Copier::copyRow(const Shape &shape, const Row &row, std::vector<qint64> &numbers,
                          RowDigest &digest, bool &skip)
{
    // Matched by value, so a reading whose counter is 7 with blanks around it belongs to record 7.
    // A row skipped here has not reached the digest, so the check expects a copy without it.
    const std::optional<qint64> counter = wholeOf(row[0]);
    if (!shape.records && (!counter || !m_counters.contains(*counter))) {
        skip = true;
        return QSqlError();
    }
    if (!counter)
        return refuse(QStringLiteral("un lavoro ha come contatore %1, che non è un numero intero")
                          .arg(shown(row[0])));
    // stream() adds a counter only once its row was written, so finding it here means that an
    // earlier record has it.
    if (shape.records && m_counters.contains(*counter))
        return refuse(QStringLiteral("più lavori hanno il contatore %1").arg(*counter));
    const QString where =
        shape.records
            ? QStringLiteral("il lavoro numero %1").arg(*counter)
            : QStringLiteral("nella tabella %1 il lavoro numero %2").arg(shape.name).arg(*counter);
    for (size_t c = 0; c < row.size(); ++c) {
        const QString &column = shape.columns[qsizetype(c)];
        if (shape.whole[qsizetype(c)]) {
            const std::optional<qint64> whole = wholeOf(row[c]);
            if (!whole)
                return refuse(QStringLiteral("%1 ha nella colonna %2 %3, che non è un numero "
                                             "intero")
                                  .arg(where, column, shown(row[c])));
            // The digest takes the number and not its text: 007 counts as 7, which is also what
            // the writer stores.
            numbers[c] = *whole;
            digest.addWhole(*whole);
            continue;
        }
        if (row[c].null) {
            digest.addNull();
            continue;
        }
        // The server keeps no NUL in a text, and only UTF-8: said by name, before it is sent.
        if (m_destination->isServer() && row[c].text.contains('\0'))
            return refuse(QStringLiteral("%1 ha nella colonna %2 un carattere nullo (NUL), che "
                                         "il server non può conservare in un testo")
                              .arg(where, column));
        if (m_destination->isServer() && !row[c].text.isValidUtf8())
            return refuse(QStringLiteral("%1 ha nella colonna %2 un testo che non è scritto in "
                                         "UTF-8 valido")
                              .arg(where, column));
        digest.add(row[c].text);
    }
    digest.endRow();
    return QSqlError();
}

QSqlError Copier::checkCopy(QSqlDatabase &db)
{
    tell(ArchiveCopy::Stage::Checking, 0);
    const ArchiveDialect dialect = ArchiveDialect::of(db);
    // An SQL function belongs to one connection in SQLite, so the destination's needs it before
    // the statement below can run.
    if (!dialect.isServer() && !RowDigest::registerOn(sqliteHandle(db), digestKind()))
        return sqliteError(sqliteHandle(db));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    for (const Streamed &table : m_streamed) {
        const QStringList columns = quotedColumns(table.shape, dialect);
        const QString statement =
            dialect.isServer()
                ? RowDigest::serverStatement(columns, dialect.name(table.shape.name))
                : RowDigest::sqliteStatement(columns, dialect.name(table.shape.name));
        if (!query.exec(statement) || !query.next())
            return query.lastError().type() != QSqlError::NoError
                       ? query.lastError()
                       : QSqlError(QString(), QStringLiteral("no digest"),
                                   QSqlError::StatementError);
        const QString copy = query.value(0).toString();
        query.finish();
        if (copy != table.text()) {
            // Has to happen before the error goes back: the rows of the copy are not committed,
            // and only this connection can still read them.
            findDifference(db, table.shape);
            return refuse(QStringLiteral("la copia non è uguale all'originale (%1)")
                              .arg(m_outcome.firstDifference));
        }
        if (table.shape.records) {
            // One digest covers the whole table, so the copied records become checked all at once.
            m_outcome.checked = m_outcome.copied;
            tell(ArchiveCopy::Stage::Checking, m_outcome.checked);
        }
    }
    return QSqlError();
}

// The digests differ: the records or rows compared one by one, to say which.
void Copier::findDifference(QSqlDatabase &db, const Shape &shape)
{
    if (shape.records) {
        checkRecords(db);
    } else {
        for (qsizetype t = 0; t < Schema::tables().size(); ++t)
            if (Schema::tables()[t].name == shape.name)
                checkReadings(db, m_sourceTables.found(Schema::Table(t)));
    }
    // The comparison may find nothing to name: a query failed, or two values differ in kind but
    // read alike, as the number 1 and the text 1. Then only the table is told.
    if (m_outcome.firstDifference.isEmpty())
        m_outcome.firstDifference =
            QStringLiteral("la tabella %1 della copia non ha le stesse righe").arg(shape.name);
}

void Copier::checkRecords(QSqlDatabase &db)
{
    QSqlQuery original(m_source->database());
    QSqlQuery copy(db);
    original.setForwardOnly(true);
    copy.setForwardOnly(true);
    if (!original.exec(recordSelect(m_source->dialect())) ||
        !copy.exec(recordSelect(ArchiveDialect::of(db))))
        return;
    const QStringList columns = recordColumns();
    // Pairs the rows by position. With counters 1, 2, 3 in the source and 1, 3 in the copy, the
    // second pair differs in the counter and is put down to 2, then 3 has no partner and is told
    // as missing. Both are counted, and the message is about 2.
    for (;;) {
        const bool more = original.next();
        const bool copied = copy.next();
        if (!more && !copied)
            break;
        const qint64 counter = (more ? original : copy).value(0).toLongLong();
        if (more != copied) {
            differs(counter, more ? QStringLiteral("manca nella copia")
                                  : QStringLiteral("nella copia è in più"));
            break;
        }
        for (int c = 0; c < columns.size(); ++c) {
            const QString was = shown(original.value(c));
            const QString is = shown(copy.value(c));
            if (was != is) {
                differs(counter,
                        QStringLiteral("la colonna %1 è %2 invece di %3").arg(columns[c], is, was));
                break;
            }
        }
    }
}

void Copier::checkReadings(QSqlDatabase &db, const Schema::TableDef &table)
{
    QSqlQuery original(m_source->database());
    QSqlQuery copy(db);
    original.setForwardOnly(true);
    copy.setForwardOnly(true);
    if (!original.exec(Schema::selectAllStatement(table, m_source->dialect())) ||
        !copy.exec(Schema::selectAllStatement(table, ArchiveDialect::of(db))))
        return;
    for (;;) {
        bool more = original.next();
        // Readings of no copied record were left out by copyRow(), so they are passed over here
        // too; otherwise the two sides would fall out of step.
        while (more && !m_counters.contains(original.value(0).toLongLong()))
            more = original.next();
        const bool copied = copy.next();
        if (!more && !copied)
            break;
        const qint64 counter = (more ? original : copy).value(0).toLongLong();
        if (more != copied) {
            differs(counter, QStringLiteral("una riga della tabella %1 %2")
                                 .arg(table.name, more ? QStringLiteral("manca nella copia")
                                                       : QStringLiteral("è in più")));
            break;
        }
        for (int c = 0; c < table.columns.size(); ++c) {
            const QString was = shown(original.value(c));
            const QString is = shown(copy.value(c));
            if (was != is) {
                differs(counter, QStringLiteral("nella tabella %1 la colonna %2 è %3 invece "
                                                "di %4")
                                     .arg(table.name, table.columns[c].name, is, was));
                // Stops at the first difference, unlike checkRecords(), which goes on to count the
                // records that differ.
                return;
            }
        }
    }
}

Esito Copier::run()
{
    Esito esito = openSource();
    if (esito.ok())
        esito = refuseSame();
    // Asked before openDestination(), which creates a missing file: afterwards a file made here
    // could not be told from one that was there already.
    const bool madeHere = esito.ok() && !QFileInfo::exists(m_destinationPath);
    if (esito.ok())
        esito = openDestination();
    if (esito.ok()) {
        attachSource();
        // One transaction: the rows, the counter, and the check of the copy before it commits,
        // so that a copy that differs is never left behind.
        const ArchiveProblem problem = m_destination->write([&](QSqlDatabase &db) {
            // Each step runs only if the earlier ones succeeded, and needs what they left: the
            // readings need m_counters, the counter needs m_highest, and the check needs
            // m_streamed.
            QSqlError error = copyRecords(db);
            if (error.type() == QSqlError::NoError)
                error = copyReadings(db);
            if (error.type() == QSqlError::NoError)
                error = continueCounter(db);
            if (error.type() == QSqlError::NoError)
                error = checkCopy(db);
            return error;
        });
        // The more exact reasons come first: a failure of the source and a refusal both reach the
        // transaction as its error, and the general problem would tell them less well.
        if (m_sourceProblem)
            esito =
                Esito::rifiuto(m_sourceProblem->text + QStringLiteral(" Nulla è stato copiato."));
        else if (!m_refused.isEmpty())
            esito = Esito::rifiuto(
                QStringLiteral("Impossibile copiare l'archivio \"%1\": %2. Nulla è stato copiato.")
                    .arg(archiveName(m_sourcePath), m_refused));
        else if (!problem.ok())
            esito = Esito::rifiuto(problem.text + QStringLiteral(" Nulla è stato copiato."));
    }
    endSnapshot();
    // Set on failure too, and not cleared below: with firstDifference it tells how the refused
    // copy differed.
    m_outcome.differing = m_differing.size();
    if (!esito.ok()) {
        // The archive is closed before its file is removed, because Windows does not delete a file
        // that is open.
        m_destination.reset();
        // A file made for the copy goes with it; a server's tables stay, empty.
        if (madeHere)
            QFile::remove(m_destinationPath);
        // These grew inside the transaction, whose rows are not kept, so they go back to zero.
        m_outcome.copied = 0;
        m_outcome.readingRows = 0;
        m_outcome.checked = 0;
    }
    return esito;
}

} // namespace

Esito ArchiveCopy::run(const QString &source, const QString &destination, Outcome &outcome,
                       const Progress &progress)
{
    // Cleared first, so that nothing of an earlier copy remains when this one stops early.
    outcome = Outcome();
    return Copier(source, destination, outcome, progress).run();
}
