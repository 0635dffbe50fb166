#include "LoadTestJournal.h"

#include "numeri.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

// A line: fields separated by tabs (backslash escapes in texts), a tab, and the first 16 hex
// digits of the SHA-256 of what comes before it. The first line is the header
// "H provasta-letture 2 <start> <description>"; then records, each applied in turn:
//   P <settings> <gauge count> <gauges> <row count> <rows>   the whole test
//   R <index> <row>      I <index> <row>      D <index>      S <settings>
// settings: reference, residual limit, linearity limit, tolerance, calculated deflection, test
// load, later cycles' residual limit, minimum hold, temperature span; gauge: name, position,
// resolution; row: step, phase, load, time, temperature, readings. Numbers are in their
// shortest form with the decimal comma; empty means none. A file of version 1 (written before
// the last four settings) reads with their defaults.

namespace {

const QString kKind = QStringLiteral("provasta-letture");
const QString kVersion = QStringLiteral("2");
const QString kFirstVersion = QStringLiteral("1"); // settings without the last four
const QString kPattern = QStringLiteral("letture-*.journal");

QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else
            out += c;
    }
    return out;
}

QString unescaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\\') || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        out += next == QLatin1Char('t')   ? QChar(QLatin1Char('\t'))
               : next == QLatin1Char('n') ? QChar(QLatin1Char('\n'))
               : next == QLatin1Char('r') ? QChar(QLatin1Char('\r'))
                                          : next;
    }
    return out;
}

QByteArray checksum(const QByteArray &payload)
{
    return QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex().left(16);
}

QByteArray encodeLine(const QStringList &fields)
{
    QStringList escapedFields;
    for (const QString &field : fields)
        escapedFields << escaped(field);
    const QByteArray payload = escapedFields.join(QLatin1Char('\t')).toUtf8();
    return payload + '\t' + checksum(payload) + '\n';
}

// The fields of a line whose checksum holds, or nothing.
std::optional<QStringList> decodeLine(const QByteArray &line)
{
    const qsizetype tab = line.lastIndexOf('\t');
    if (tab < 0 || line.mid(tab + 1) != checksum(line.left(tab)))
        return std::nullopt;
    QStringList fields;
    for (const QString &field : QString::fromUtf8(line.left(tab)).split(QLatin1Char('\t')))
        fields << unescaped(field);
    return fields;
}

QString number(double value)
{
    return shortestDecimalComma(value);
}

QString optionalNumber(const std::optional<double> &value)
{
    return value ? shortestDecimalComma(*value) : QString();
}

void putSettings(QStringList &f, const LoadTestSettings &s)
{
    f << s.referenceGauge << number(s.residualLimit) << number(s.linearityLimit)
      << optionalNumber(s.settlingTolerance) << optionalNumber(s.calculatedDeflection)
      << optionalNumber(s.testLoad) << number(s.laterCycleLimit) << number(s.minimumHold)
      << number(s.temperatureSpan);
}

void putGauge(QStringList &f, const Gauge &g)
{
    f << g.name << Gauge::positionText(g.position) << number(g.resolution);
}

void putRow(QStringList &f, const ReadingRow &r)
{
    f << plainForm(qint32(r.step)) << ReadingRow::phaseText(r.phase) << number(r.load) << r.time
      << optionalNumber(r.temperature);
    for (const std::optional<double> &reading : r.readings)
        f << optionalNumber(reading);
}

QStringList wholeTest(const LoadTest &test)
{
    QStringList f{QStringLiteral("P")};
    putSettings(f, test.settings());
    f << plainForm(qint32(test.gauges().size()));
    for (const Gauge &gauge : test.gauges())
        putGauge(f, gauge);
    f << plainForm(qint32(test.rows().size()));
    for (const ReadingRow &row : test.rows())
        putRow(f, row);
    return f;
}

// Takes the fields of a record one by one; any that does not fit fails the record.
class Fields
{
public:
    // first: a record of a version 1 file.
    explicit Fields(const QStringList &fields, bool first = false)
        : m_fields(fields), m_first(first)
    {
    }

    bool ok() const { return m_ok && m_at == m_fields.size(); }
    QString text() { return m_at < m_fields.size() ? m_fields[m_at++] : fail(); }
    qsizetype count()
    {
        const double n = real();
        m_ok = m_ok && n >= 0 && n <= 1e9 && n == qsizetype(n);
        return m_ok ? qsizetype(n) : 0;
    }
    // How many items of `width` fields each follow: no more than the fields left can hold, so
    // that a count damaged or made up never sizes a list beyond the line.
    qsizetype count(qsizetype width)
    {
        const qsizetype n = count();
        m_ok = m_ok && n <= (m_fields.size() - m_at) / width;
        return m_ok ? n : 0;
    }
    double real()
    {
        const std::optional<double> v = readDecimal(text());
        m_ok = m_ok && v;
        return v.value_or(0);
    }
    std::optional<double> optionalReal()
    {
        const QString t = text();
        if (t.isEmpty())
            return std::nullopt;
        const std::optional<double> v = readDecimal(t);
        m_ok = m_ok && v;
        return v;
    }
    template <typename T> T parsed(Parsed<T> (*reader)(QStringView))
    {
        const Parsed<T> p = reader(text());
        m_ok = m_ok && p.ok();
        return p.value;
    }

    LoadTestSettings settings()
    {
        LoadTestSettings s;
        s.referenceGauge = text();
        s.residualLimit = real();
        s.linearityLimit = real();
        s.settlingTolerance = optionalReal();
        s.calculatedDeflection = optionalReal();
        if (m_first)
            return s;
        s.testLoad = optionalReal();
        s.laterCycleLimit = real();
        s.minimumHold = real();
        s.temperatureSpan = real();
        return s;
    }
    Gauge gauge()
    {
        Gauge g;
        g.name = text();
        g.position = parsed(&Gauge::parsePosition);
        g.resolution = real();
        return g;
    }
    ReadingRow row(qsizetype gauges)
    {
        ReadingRow r;
        r.step = parsed(&ReadingRow::parseStep);
        r.phase = parsed(&ReadingRow::parsePhase);
        r.load = real();
        r.time = text();
        r.temperature = optionalReal();
        for (qsizetype g = 0; g < gauges && m_ok; ++g)
            r.readings << optionalReal();
        return r;
    }

private:
    QString fail()
    {
        m_ok = false;
        return {};
    }

    QStringList m_fields;
    bool m_first = false;
    qsizetype m_at = 1; // after the kind
    bool m_ok = true;
};

// Applies one record to the test; false (test unchanged) when it does not fit. first: a record
// of a version 1 file.
bool applyRecord(LoadTest &test, const QStringList &record, bool first = false)
{
    Fields f(record, first);
    const QString kind = record.value(0);
    if (kind == QLatin1String("P")) {
        const LoadTestSettings settings = f.settings();
        QList<Gauge> gauges(f.count(3));
        for (Gauge &gauge : gauges)
            gauge = f.gauge();
        QList<ReadingRow> rows(f.count(5 + gauges.size()));
        for (ReadingRow &row : rows)
            row = f.row(gauges.size());
        LoadTest whole;
        if (!f.ok() || !whole.setReadings(gauges, rows).ok() || !whole.setSettings(settings).ok())
            return false;
        test = whole;
        return true;
    }
    if (kind == QLatin1String("S")) {
        const LoadTestSettings settings = f.settings();
        return f.ok() && test.setSettings(settings).ok();
    }
    const qsizetype index = f.count();
    if (kind == QLatin1String("D"))
        return f.ok() && test.removeRow(index).ok();
    const ReadingRow row = f.row(test.gauges().size());
    if (!f.ok())
        return false;
    if (kind == QLatin1String("R"))
        return test.setRow(index, row).ok();
    if (kind == QLatin1String("I"))
        return test.insertRow(index, row).ok();
    return false;
}

// A new name or a removed file lasts only once its folder is synced too.
void syncFolder(const QString &file)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString notBegun()
{
    return QStringLiteral("Il file di recupero delle letture non è aperto.");
}

} // namespace

LoadTestJournal::LoadTestJournal() = default;

LoadTestJournal::~LoadTestJournal()
{
    close();
}

Esito LoadTestJournal::begin(const QString &folder, const LoadTest &test,
                             const QString &description)
{
    close();
    if (!QDir().mkpath(folder))
        return Esito::rifiuto(
            QStringLiteral("La cartella «%1» del file di recupero delle letture non si può "
                           "creare.")
                .arg(folder));
    m_started = QDateTime::currentDateTimeUtc();
    // Two journals begun by one program in the same millisecond get names of their own.
    QString path;
    for (int n = 0; n < 1000 && !m_lock.held(); ++n) {
        path = QDir(folder).filePath(QStringLiteral("letture-%1-%2%3.journal")
                                         .arg(QCoreApplication::applicationPid())
                                         .arg(m_started.toMSecsSinceEpoch())
                                         .arg(n == 0 ? QString() : QStringLiteral("-%1").arg(n)));
        // A link of that name, even one to nothing, is someone else's: never written through.
        if (QFile::exists(path) || QFileInfo(path).isSymLink() ||
            QFile::exists(JournalLock::lockPath(path)))
            continue;
        m_lock = JournalLock::take(path);
    }
    m_file.setFileName(path);
    if (!m_lock.held()) {
        const Esito failed = writeFailed();
        m_file.setFileName(QString());
        return failed;
    }
    m_test = test;
    m_description = description;
    m_rewriteNeeded = false;
    const Esito written = rewrite();
    if (!written.ok()) {
        QFile::remove(path);
        m_file.setFileName(QString());
        m_lock.removeAndRelease();
    }
    return written;
}

Esito LoadTestJournal::recordRow(qsizetype index, const ReadingRow &row)
{
    QStringList f{QStringLiteral("R"), plainForm(qint32(index))};
    putRow(f, row);
    return record(f);
}

Esito LoadTestJournal::recordInsertedRow(qsizetype index, const ReadingRow &row)
{
    QStringList f{QStringLiteral("I"), plainForm(qint32(index))};
    putRow(f, row);
    return record(f);
}

Esito LoadTestJournal::recordRemovedRow(qsizetype index)
{
    return record({QStringLiteral("D"), plainForm(qint32(index))});
}

Esito LoadTestJournal::recordSettings(const LoadTestSettings &settings)
{
    const Esito valid = settings.check();
    if (!valid.ok())
        return valid;
    QStringList f{QStringLiteral("S")};
    putSettings(f, settings);
    return record(f);
}

Esito LoadTestJournal::recordTest(const LoadTest &test)
{
    return record(wholeTest(test));
}

// The record is checked by applying what the file will give back, so the journal's test is
// always what a recovery rebuilds.
Esito LoadTestJournal::record(const QStringList &fields)
{
    if (!isOpen())
        return Esito::rifiuto(notBegun());
    LoadTest next = m_test;
    if (!applyRecord(next, fields))
        return Esito::rifiuto(QStringLiteral(
            "La modifica non corrisponde alle letture del file di recupero: non è registrata."));
    m_test = next;
    if (m_rewriteNeeded || m_file.size() > std::max(m_compactionSize, 4 * m_rewrittenSize))
        return rewrite();
    const QByteArray line = encodeLine(fields);
    if (m_file.write(line) != line.size() || !m_file.flush() || ::fsync(m_file.handle()) != 0) {
        // What was written of the line may be torn: the next record rewrites the file whole.
        m_rewriteNeeded = true;
        return writeFailed();
    }
    return Esito::fatto();
}

Esito LoadTestJournal::rewrite()
{
    m_file.close();
    if (QFileInfo(m_file.fileName()).isSymLink()) {
        m_rewriteNeeded = true;
        return writeFailed();
    }
    QSaveFile save(m_file.fileName());
    const QByteArray bytes = encodeLine({QStringLiteral("H"), kKind, kVersion,
                                         m_started.toString(Qt::ISODateWithMs), m_description}) +
                             encodeLine(wholeTest(m_test));
    const bool saved = save.open(QIODevice::WriteOnly) && save.write(bytes) == bytes.size() &&
                       save.flush() && ::fsync(save.handle()) == 0 && save.commit();
    if (saved)
        syncFolder(m_file.fileName());
    m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    m_rewriteNeeded = !saved || !m_file.isOpen();
    if (m_rewriteNeeded)
        return writeFailed();
    m_rewrittenSize = bytes.size();
    return Esito::fatto();
}

Esito LoadTestJournal::writeFailed() const
{
    return Esito::rifiuto(
        QStringLiteral("Il file di recupero delle letture «%1» non si può scrivere: le ultime "
                       "letture non sono al sicuro finché non si salvano nell'archivio.")
            .arg(QDir::toNativeSeparators(m_file.fileName())));
}

Esito LoadTestJournal::remove()
{
    if (m_file.fileName().isEmpty())
        return Esito::rifiuto(notBegun());
    const QString path = m_file.fileName();
    m_file.close();
    if (QFile::exists(path) && !QFile::remove(path))
        return Esito::rifiuto(
            QStringLiteral("Il file di recupero delle letture «%1» non si può eliminare.")
                .arg(QDir::toNativeSeparators(path)));
    m_lock.removeAndRelease();
    syncFolder(path);
    m_file.setFileName(QString());
    return Esito::fatto();
}

void LoadTestJournal::close()
{
    m_file.close();
    m_lock.release();
}

QStringList LoadTestJournal::leftovers(const QString &folder)
{
    QStringList out;
    const QDir dir(folder);
    for (const QFileInfo &file : dir.entryInfoList({kPattern}, QDir::Files, QDir::Time)) {
        if (JournalLock::take(file.filePath()).held())
            out << file.filePath();
    }
    // A program killed while it began its file may leave a lock with no file.
    for (const QFileInfo &lockFile :
         dir.entryInfoList({JournalLock::lockPath(kPattern)}, QDir::Files | QDir::Hidden)) {
        const QString journal = lockFile.filePath().chopped(JournalLock::lockPath({}).size());
        JournalLock lock = JournalLock::take(journal);
        if (lock.held() && !QFile::exists(journal))
            lock.removeAndRelease();
    }
    return out;
}

LoadTestJournal::Recovered LoadTestJournal::read(const QString &path)
{
    Recovered r;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        r.problem = QStringLiteral("Il file di recupero delle letture «%1» non si può leggere.")
                        .arg(QDir::toNativeSeparators(path));
        return r;
    }
    r.lastChange = QFileInfo(file).lastModified().toUTC();
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The last piece follows the last line end: empty, or a line cut short.
    const qsizetype complete = lines.size() - 1;
    r.droppedLines = lines.last().isEmpty() ? 0 : 1;
    bool first = false;
    for (qsizetype i = 0; i < complete; ++i) {
        const std::optional<QStringList> fields = decodeLine(lines[i]);
        if (i == 0) {
            if (!fields || fields->size() != 5 || (*fields)[0] != QLatin1String("H") ||
                (*fields)[1] != kKind ||
                ((*fields)[2] != kVersion && (*fields)[2] != kFirstVersion)) {
                r.problem = QStringLiteral("Il file «%1» non è un file di recupero delle letture.")
                                .arg(QDir::toNativeSeparators(path));
                r.droppedLines = int(lines.size());
                return r;
            }
            r.started = QDateTime::fromString((*fields)[3], Qt::ISODateWithMs);
            r.description = (*fields)[4];
            first = (*fields)[2] == kFirstVersion;
            continue;
        }
        if (!fields || !applyRecord(r.test, *fields, first)) {
            r.problem = QStringLiteral("Il file di recupero delle letture è danneggiato alla riga "
                                       "%1: le letture sono quelle fino alla riga precedente.")
                            .arg(i + 1);
            r.droppedLines += int(complete - i);
            return r;
        }
    }
    if (complete == 0)
        r.problem = QStringLiteral("Il file «%1» non è un file di recupero delle letture.")
                        .arg(QDir::toNativeSeparators(path));
    return r;
}

Esito LoadTestJournal::discard(const QString &path)
{
    JournalLock lock = JournalLock::take(path);
    if (!lock.held())
        return Esito::rifiuto(
            QStringLiteral("Il file di recupero delle letture «%1» è in uso da un altro "
                           "programma.")
                .arg(QDir::toNativeSeparators(path)));
    if (QFile::exists(path) && !QFile::remove(path))
        return Esito::rifiuto(
            QStringLiteral("Il file di recupero delle letture «%1» non si può eliminare.")
                .arg(QDir::toNativeSeparators(path)));
    lock.removeAndRelease();
    syncFolder(path);
    return Esito::fatto();
}
