#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <string>

struct sqlite3;

// An order-independent digest of the rows of a table: the number of rows and the sums of
// four 32-bit words of a hash of each row, so that the same rows give the same digest in any
// order. For the server a row is hashed with md5 of its text as the server writes a row
// ("(1,abc,,\"a b\")"), so that the program and the server (in SQL) compute the same digest of
// the same rows; between files, where only this program
// computes it (the rows read, and a function of its own in the file's connection), a faster
// hash of each value in its place.
class RowDigest
{
public:
    enum class Kind
    {
        Md5,  // the server computes it too
        Fast, // only this program computes it: a file's function and the rows read
    };

    explicit RowDigest(Kind kind) : m_kind(kind) { m_row.reserve(4096); }

    // One row, value after value, then endRow().
    void add(QByteArrayView utf8);
    void addNull();
    void addWhole(qint64 number); // as its decimal text

    void endRow();

    qint64 rows() const { return m_rows; }
    // "rows:sum:sum:sum:sum", as the file's function and the server's statement give it.
    QString text() const;

    // The aggregate provasta_digest(column, ...) on an archive file's connection, of the kind.
    static bool registerOn(sqlite3 *db, Kind kind);
    static QString sqliteStatement(const QStringList &columns, const QString &table);
    // The same digest computed by the server.
    static QString serverStatement(const QStringList &columns, const QString &table);

private:
    void addFast(quint64 value);
    void separate();

    Kind m_kind;
    quint64 m_fast1 = 0x243f6a8885a308d3ULL;
    quint64 m_fast2 = 0x13198a2e03707344ULL;
    std::string m_row;
    qint64 m_rows = 0;
    std::array<quint64, 4> m_sums{};
};
