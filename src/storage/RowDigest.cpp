/*
 * Turns the rows of a table into a short text that can be compared between two copies. Values
 * enter one by one through add(), addNull() or addWhole(); endRow() then hashes the row and adds
 * four words of the hash to running sums, which text() prints after the row count. registerOn()
 * puts the same class behind a SQLite aggregate, and serverStatement() expresses the Md5 kind in
 * PostgreSQL's SQL. Both sides must use the same kind and the same column order, or equal rows
 * give different texts.
 */
#include "RowDigest.h"

#include <QCryptographicHash>
#include <QHashFunctions>

#include <sqlite3.h>

#include <charconv>
#include <cstring>
#include <memory>

namespace {

// The bytes the server quotes a value for when it writes a row as text.
constexpr std::array<bool, 256> kQuoted = [] {
    std::array<bool, 256> quoted{};
    for (const char c : {'"', '\\', '(', ')', ',', ' ', '\t', '\n', '\r', '\v', '\f'})
        quoted[uchar(c)] = true;
    return quoted;
}();

bool needsQuotes(char c)
{
    // Through uchar, since a plain char may be signed and a byte of an accented letter would then
    // be a negative index.
    return kQuoted[uchar(c)];
}

// The same values as the initialisers of m_fast1 and m_fast2 in the class: endRow() returns to
// these, so a difference would hash the first row unlike the later ones.
constexpr quint64 kStart1 = 0x243f6a8885a308d3ULL;
constexpr quint64 kStart2 = 0x13198a2e03707344ULL;
constexpr quint64 kNoValue = 0xa4093822299f31d0ULL;

quint32 word(const uchar *bytes)
{
    // Most significant byte first, as the server reads eight hex digits as bit(32): 01 02 03 04
    // gives 0x01020304.
    return (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) |
           quint32(bytes[3]);
}

// The aggregate's state: a digest made on first use in SQLite's own memory.
struct Context
{
    RowDigest *digest;
};

RowDigest::Kind kindOf(sqlite3_context *context)
{
    return *static_cast<RowDigest::Kind *>(sqlite3_user_data(context));
}

void step(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    auto *state = static_cast<Context *>(sqlite3_aggregate_context(context, sizeof(Context)));
    if (!state)
        return sqlite3_result_error_nomem(context);
    // SQLite zeroes this memory when it first hands it out, so a null pointer means no digest has
    // been made yet.
    if (!state->digest)
        state->digest = new RowDigest(kindOf(context));
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            state->digest->addNull();
            continue;
        }
        // The text is asked for before its length, because the conversion to text can change the
        // number of bytes.
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[i]));
        state->digest->add(QByteArrayView(text, sqlite3_value_bytes(argv[i])));
    }
    state->digest->endRow();
}

void final(sqlite3_context *context)
{
    // A size of 0 allocates nothing: state is null when step() never ran, and an empty table then
    // gives "0:0:0:0:0".
    auto *state = static_cast<Context *>(sqlite3_aggregate_context(context, 0));
    const std::unique_ptr<RowDigest> digest(state ? state->digest : nullptr);
    const QByteArray text = (digest ? *digest : RowDigest(kindOf(context))).text().toLatin1();
    sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

} // namespace

void RowDigest::addFast(quint64 value)
{
    m_fast1 = m_fast1 * 0x9e3779b97f4a7c15ULL + value + 1;
    m_fast2 = (m_fast2 ^ value) * 0xc2b2ae3d27d4eb4fULL + 7;
}

void RowDigest::add(QByteArrayView utf8)
{
    if (m_kind == Kind::Fast) {
        // Each value on its own, in its place: the same process hashes both sides of the copy.
        return addFast(qHashBits(utf8.data(), size_t(utf8.size()), 0x50726f76));
    }
    // As the server writes a row as text: a value in double quotes when it is empty or holds
    // a quote, a backslash, a bracket, a comma or a blank, its quotes and backslashes doubled.
    separate();
    bool quote = utf8.isEmpty();
    for (const char c : utf8)
        quote |= needsQuotes(c);
    if (!quote) {
        m_row.append(utf8.data(), size_t(utf8.size()));
        return;
    }
    // Room for the worst case, two quotes and every byte doubled, cut back at the end: a"b takes 8
    // bytes here, is written as "a""b" and leaves 6.
    const size_t at = m_row.size();
    m_row.resize(at + 2 + 2 * size_t(utf8.size()));
    char *out = m_row.data() + at;
    *out++ = '"';
    for (const char c : utf8) {
        if (c == '"' || c == '\\')
            *out++ = c;
        *out++ = c;
    }
    *out++ = '"';
    m_row.resize(size_t(out - m_row.data()));
}

void RowDigest::separate()
{
    // An empty m_row marks the start of a row, which is why endRow() has to clear it.
    m_row.push_back(m_row.empty() ? '(' : ',');
}

void RowDigest::addWhole(qint64 number)
{
    // The longest qint64, the lowest negative one, has 20 characters, so the conversion cannot run
    // out of room.
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof(digits), number);
    add(QByteArrayView(digits, end - digits));
}

void RowDigest::addNull()
{
    if (m_kind == Kind::Fast)
        return addFast(kNoValue);
    separate(); // no value: nothing between the commas
}

void RowDigest::endRow()
{
    uchar hash[16];
    if (m_kind == Kind::Md5) {
        m_row.push_back(')');
        const QByteArray md5 = QCryptographicHash::hash(
            QByteArrayView(m_row.data(), qsizetype(m_row.size())), QCryptographicHash::Md5);
        memcpy(hash, md5.constData(), 16);
        m_row.clear();
    } else {
        for (int i = 0; i < 8; ++i) {
            hash[i] = uchar(m_fast1 >> (8 * i));
            hash[8 + i] = uchar(m_fast2 >> (8 * i));
        }
        m_fast1 = kStart1;
        m_fast2 = kStart2;
    }
    // Addition makes the order of rows irrelevant, and the 64-bit sums cannot wrap below 2^32
    // rows, so they equal the server's.
    for (int w = 0; w < 4; ++w)
        m_sums[w] += word(hash + 4 * w);
    ++m_rows;
}

QString RowDigest::text() const
{
    return QStringLiteral("%1:%2:%3:%4:%5")
        .arg(QString::number(m_rows), QString::number(m_sums[0]), QString::number(m_sums[1]),
             QString::number(m_sums[2]), QString::number(m_sums[3]));
}

bool RowDigest::registerOn(sqlite3 *db, Kind kind)
{
    // Static, because SQLite keeps the pointer and kindOf() reads through it for as long as the
    // function is registered.
    static Kind kinds[] = {Kind::Md5, Kind::Fast};
    // Direct only: a view or trigger stored in a file can never call it.
    return db && sqlite3_create_function_v2(db, "provasta_digest", -1,
                                            SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                                            &kinds[kind == Kind::Md5 ? 0 : 1], nullptr, step, final,
                                            nullptr) == SQLITE_OK;
}

QString RowDigest::sqliteStatement(const QStringList &columns, const QString &table)
{
    return QStringLiteral("SELECT provasta_digest(%1) FROM %2")
        .arg(columns.join(QStringLiteral(", ")), table);
}

QString RowDigest::serverStatement(const QStringList &columns, const QString &table)
{
    QStringList sums;
    // Words start at hex digits 1, 9, 17 and 25; coalesce turns the NULL sum of an empty table
    // into the 0 that text() prints.
    for (int w = 0; w < 4; ++w)
        sums << QStringLiteral("coalesce(sum(('x' || substr(h, %1, 8))::bit(32)::bigint), 0)")
                    .arg(1 + 8 * w);
    return QStringLiteral("SELECT count(*)::text || ':' || %1 FROM (SELECT md5(convert_to(ROW(%2)::"
                          "text, 'UTF8')) AS h FROM %3) AS d")
        .arg(sums.join(QStringLiteral(" || ':' || ")), columns.join(QStringLiteral(", ")), table);
}
