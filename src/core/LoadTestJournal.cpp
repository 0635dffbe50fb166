#include "LoadTestJournal.h"

#include "numeri.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

// A line: fields separated by tabs (backslash escapes in texts), a tab, and the first 16 hex
// digits of the SHA-256 of what comes before it. The first line is the header
// "H provasta-letture 3 <start> <description>"; then records, each applied in turn:
//   P <settings> <gauge count> <gauges> <row count> <rows>   the whole test
//   R <index> <row>      I <index> <row>      D <index>      S <settings>
//   L <field count> <name> <value> ...   the job the readings belong to, every field of it
// settings: reference, residual limit, linearity limit, tolerance, calculated deflection, test
// load, later cycles' residual limit, minimum hold, temperature span; gauge: name, position,
// resolution; row: step, phase, load, time, temperature, readings. Numbers are in their
// shortest form with the decimal comma; empty means none. The job's fields go by the archive's
// column names, numbers as above and texts as the job holds them (empty for a text never
// stored). A file of version 1 (written before the last four settings) reads with their
// defaults, one of version 1 or 2 (before the job was kept) without a job; a file of a later
// version is told apart and not read, since its records may mean something else.

namespace {

const QString kKind = QStringLiteral("provasta-letture");
const QString kVersion = QStringLiteral("3");
constexpr int kFirstVersion = 1; // settings without the last four
constexpr int kJobVersion = 3;   // the first with the job
const QString kPattern = QStringLiteral("letture-*.journal");

// The version of a header's text, 0 when it is none.
int versionOf(const QString &text)
{
    bool ok = false;
    const int version = text.toInt(&ok);
    return ok && version > 0 && text == QString::number(version) ? version : 0;
}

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

// A field of the job, by its column name, as the journal writes and reads it.
struct JobField
{
    QLatin1StringView name;
    QString (*get)(const Lavoro &);
    bool (*set)(Lavoro &, const QString &); // false: the text is not one of the field's values
};

template <auto Member> JobField textField(QLatin1StringView name)
{
    // A text never stored is empty, one stored is padded: both come back as they were.
    return {name, [](const Lavoro &l) { return (l.*Member).value(); },
            [](Lavoro &l, const QString &t) {
                l.*Member = std::remove_cvref_t<decltype(l.*Member)>();
                if (!t.isEmpty())
                    (l.*Member).set(t);
                return true;
            }};
}

template <auto Member> JobField wholeField(QLatin1StringView name)
{
    using Whole = std::remove_cvref_t<decltype(std::declval<Lavoro &>().*Member)>;
    return {name, [](const Lavoro &l) { return plainForm(qint32(l.*Member)); },
            [](Lavoro &l, const QString &t) {
                const std::optional<double> v = readDecimal(t);
                if (!v || *v != std::trunc(*v) || *v < std::numeric_limits<Whole>::min() ||
                    *v > std::numeric_limits<Whole>::max())
                    return false;
                l.*Member = Whole(*v);
                return true;
            }};
}

template <auto Member> JobField realField(QLatin1StringView name)
{
    return {name, [](const Lavoro &l) { return shortestDecimalComma(l.*Member); },
            [](Lavoro &l, const QString &t) {
                const std::optional<double> v = readDecimal(t);
                if (v)
                    l.*Member = *v;
                return v.has_value();
            }};
}

using namespace Qt::Literals::StringLiterals;

// Every field of the job: what the checks and the documents take from it, and the rest, so
// that a job restored is the job as it was.
const QList<JobField> &jobFields()
{
    static const QList<JobField> fields{
        wholeField<&Lavoro::luce>("luce"_L1),
        wholeField<&Lavoro::inter>("inter"_L1),
        wholeField<&Lavoro::larghf>("larghf"_L1),
        wholeField<&Lavoro::altsol>("altsol"_L1),
        wholeField<&Lavoro::spesscal>("spesscal"_L1),
        wholeField<&Lavoro::spessnerv>("spessnerv"_L1),
        textField<&Lavoro::vinc>("vinc"_L1),
        wholeField<&Lavoro::modelas>("modelas"_L1),
        wholeField<&Lavoro::carmat>("carmat"_L1),
        wholeField<&Lavoro::carut>("carut"_L1),
        wholeField<&Lavoro::carmagg>("carmagg"_L1),
        realField<&Lavoro::tipsol>("tipsol"_L1),
        realField<&Lavoro::distpar>("distpar"_L1),
        textField<&Lavoro::solIT>("solIT"_L1),
        wholeField<&Lavoro::ppc>("ppc"_L1),
        wholeField<&Lavoro::ppn>("ppn"_L1),
        wholeField<&Lavoro::ppm>("ppm"_L1),
        wholeField<&Lavoro::pp>("pp"_L1),
        wholeField<&Lavoro::ij>("ij"_L1),
        realField<&Lavoro::alfa>("alfa"_L1),
        realField<&Lavoro::aa>("aa"_L1),
        realField<&Lavoro::bb>("bb"_L1),
        wholeField<&Lavoro::pperm1>("pperm1"_L1),
        wholeField<&Lavoro::pperm2>("pperm2"_L1),
        textField<&Lavoro::avanz>("avanz"_L1),
        wholeField<&Lavoro::pesomatcar>("pesomatcar"_L1),
        wholeField<&Lavoro::carprovamq>("carprovamq"_L1),
        wholeField<&Lavoro::carprovafascia>("carprovafascia"_L1),
        wholeField<&Lavoro::nummatmq>("nummatmq"_L1),
        wholeField<&Lavoro::nummatot>("nummatot"_L1),
        textField<&Lavoro::Proprietario>("Proprietario"_L1),
        textField<&Lavoro::Domicilio>("Domicilio"_L1),
        textField<&Lavoro::residenza>("residenza"_L1),
        textField<&Lavoro::TipoEdificio>("TipoEdificio"_L1),
        textField<&Lavoro::Ubicazione>("Ubicazione"_L1),
        textField<&Lavoro::Comune>("Comune"_L1),
        textField<&Lavoro::datacomm>("datacomm"_L1),
        textField<&Lavoro::dataconcess>("dataconcess"_L1),
        textField<&Lavoro::numconc>("numconc"_L1),
        textField<&Lavoro::Progettista>("Progettista"_L1),
        textField<&Lavoro::DirLav>("DirLav"_L1),
        textField<&Lavoro::Calcolatore>("Calcolatore"_L1),
        textField<&Lavoro::Impresa>("Impresa"_L1),
        textField<&Lavoro::collaudatore>("collaudatore"_L1),
        textField<&Lavoro::Descrizione>("Descrizione"_L1),
        realField<&Lavoro::frecciateor>("frecciateor"_L1),
        textField<&Lavoro::datainizio>("datainizio"_L1),
        realField<&Lavoro::frecciamax>("frecciamax"_L1),
        realField<&Lavoro::frecciafine>("frecciafine"_L1),
        textField<&Lavoro::datacertif>("datacertif"_L1),
        textField<&Lavoro::Anno>("Anno"_L1),
        textField<&Lavoro::Mese>("Mese"_L1),
        textField<&Lavoro::Giorno>("Giorno"_L1),
        textField<&Lavoro::nomefile>("nomefile"_L1),
        textField<&Lavoro::DATA>("DATA"_L1),
    };
    return fields;
}

const JobField *jobField(QStringView name)
{
    const QList<JobField> &fields = jobFields();
    const auto found = std::find_if(fields.begin(), fields.end(),
                                    [&](const JobField &f) { return f.name == name; });
    return found == fields.end() ? nullptr : &*found;
}

QStringList wholeJob(const Lavoro &job)
{
    QStringList f{QStringLiteral("L"), plainForm(qint32(jobFields().size()))};
    for (const JobField &field : jobFields())
        f << field.name << field.get(job);
    return f;
}

// Reads a recovery file in blocks and gives each line's fields one at a time, taking the line's
// checksum as it goes: memory holds one block and one field, however long the line (a whole
// test is one line).
class LineReader
{
public:
    static constexpr qsizetype blockSize = 64 * 1024;
    // Far beyond any field the program writes: a longer one is damage, and is not kept.
    static constexpr qsizetype maxField = 1024 * 1024;

    explicit LineReader(QIODevice &device) : m_device(device) {}

    // Begins the next line: false at the end of the file, or when reading failed.
    bool beginLine()
    {
        if (!fill())
            return false;
        ++m_line;
        m_more = true;
        m_ended = false;
        m_tooLong = false;
        m_count = 0;
        m_payload.clear();
        m_hash.reset();
        return true;
    }

    // The next field of the line as written (escaped), valid until the next call; none at the
    // line's end. The field before it is then known to be no checksum, and joins the payload.
    std::optional<QByteArrayView> next()
    {
        if (!m_more)
            return std::nullopt;
        if (m_count > 0) {
            if (m_count > 1)
                m_payload += '\t';
            m_payload += m_field;
            if (qsizetype(m_payload.size()) >= blockSize) {
                m_hash.addData(QByteArrayView(m_payload.data(), qsizetype(m_payload.size())));
                m_payload.clear();
            }
        }
        readField();
        ++m_count;
        return QByteArrayView(m_field.data(), qsizetype(m_field.size()));
    }

    // Reads the rest of the line: how many fields were left.
    qsizetype skipRest()
    {
        qsizetype left = 0;
        while (next())
            ++left;
        return left;
    }

    // The line ended with a line end (not cut short by the end of the file).
    bool ended() const { return m_ended; }
    // Once the line is read: its last field is the checksum of what comes before it.
    bool verified()
    {
        if (!m_ended || m_tooLong || m_count < 2)
            return false;
        m_hash.addData(QByteArrayView(m_payload.data(), qsizetype(m_payload.size())));
        m_payload.clear();
        return QByteArrayView(m_field.data(), qsizetype(m_field.size())) ==
               m_hash.resultView().toByteArray().toHex().left(16);
    }
    qsizetype lineNumber() const { return m_line; }
    bool failed() const { return m_failed; }

private:
    bool fill()
    {
        if (m_at < m_end)
            return true;
        if (m_block.isEmpty())
            m_block.resize(blockSize);
        const qint64 n = m_failed ? -1 : m_device.read(m_block.data(), m_block.size());
        m_failed = n < 0;
        m_at = 0;
        m_end = std::max<qint64>(n, 0);
        return n > 0;
    }

    void readField()
    {
        m_field.clear();
        while (fill()) {
            const char *data = m_block.constData();
            qsizetype i = m_at;
            while (i < m_end && data[i] != '\t' && data[i] != '\n')
                ++i;
            const qsizetype length = i - m_at;
            if (qsizetype(m_field.size()) + length > maxField)
                m_tooLong = true;
            else
                m_field.append(data + m_at, length);
            m_at = i;
            if (i < m_end) {
                m_ended = data[m_at++] == '\n';
                m_more = !m_ended;
                return;
            }
        }
        m_more = false; // the end of the file: the line is cut short
    }

    QIODevice &m_device;
    QByteArray m_block;
    qsizetype m_at = 0;
    qsizetype m_end = 0;
    bool m_failed = false;
    qsizetype m_line = 0;
    // std::string keeps its storage when cleared: no allocation per field.
    std::string m_field;
    std::string m_payload; // what is known to be payload, not yet in the checksum
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    qsizetype m_count = 0;
    bool m_more = false;
    bool m_ended = false;
    bool m_tooLong = false;
};

QString textOf(QByteArrayView raw)
{
    const QString text = QString::fromUtf8(raw);
    return raw.contains('\\') ? unescaped(text) : text;
}

// A number as the journal writes it ("-12,5") is read straight from its bytes; any other form
// goes through readDecimal, which decides whether it is a number.
std::optional<double> numberOf(QByteArrayView raw)
{
    char plain[40];
    bool digits = false;
    bool separator = false;
    bool simple = raw.size() < qsizetype(sizeof plain);
    for (qsizetype i = 0; simple && i < raw.size(); ++i) {
        const char c = raw[i];
        digits = digits || (c >= '0' && c <= '9');
        simple = (c >= '0' && c <= '9') || (c == '-' && i == 0) || (c == ',' && !separator);
        separator = separator || c == ',';
        plain[i] = c == ',' ? '.' : c;
    }
    if (simple && digits) {
        double value = 0;
        const auto [end, error] = std::from_chars(plain, plain + raw.size(), value);
        if (error == std::errc() && end == plain + raw.size() && std::isfinite(value))
            return value;
    }
    return readDecimal(textOf(raw));
}

// Takes the fields of a record one by one from its line; any that does not fit fails the
// record.
class Fields
{
public:
    // first: a record of a version 1 file.
    Fields(LineReader &line, bool first) : m_line(line), m_first(first) {}

    bool ok() const { return m_ok; }
    std::optional<QByteArrayView> raw()
    {
        const std::optional<QByteArrayView> field = m_line.next();
        m_ok = m_ok && field;
        return field;
    }
    QString text()
    {
        const std::optional<QByteArrayView> field = raw();
        return field ? textOf(*field) : QString();
    }
    // A count bounds no list: items are read while the line holds them, so a count damaged or
    // made up never sizes anything beyond the line.
    qsizetype count()
    {
        const double n = real();
        m_ok = m_ok && n >= 0 && n <= 1e9 && n == qsizetype(n);
        return m_ok ? qsizetype(n) : 0;
    }
    double real()
    {
        const std::optional<QByteArrayView> field = raw();
        const std::optional<double> v = field ? numberOf(*field) : std::nullopt;
        m_ok = m_ok && v;
        return v.value_or(0);
    }
    std::optional<double> optionalReal()
    {
        const std::optional<QByteArrayView> field = raw();
        if (!field || field->isEmpty())
            return std::nullopt;
        const std::optional<double> v = numberOf(*field);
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
    // A step of up to four digits, as the journal writes it, is read from its bytes; any other
    // text goes through the step's own reader, which decides.
    int step()
    {
        const std::optional<QByteArrayView> field = raw();
        if (!field)
            return 0;
        int value = 0;
        bool digits = !field->isEmpty() && field->size() <= 4;
        for (qsizetype i = 0; digits && i < field->size(); ++i) {
            digits = (*field)[i] >= '0' && (*field)[i] <= '9';
            value = value * 10 + ((*field)[i] - '0');
        }
        if (digits && value <= ReadingRow::maxStep)
            return value;
        const Parsed<int> p = ReadingRow::parseStep(textOf(*field));
        m_ok = m_ok && p.ok();
        return p.value;
    }
    Phase phase()
    {
        const std::optional<QByteArrayView> field = raw();
        if (field && *field == "carico")
            return Phase::Loading;
        if (field && *field == "scarico")
            return Phase::Unloading;
        const Parsed<Phase> p = ReadingRow::parsePhase(field ? textOf(*field) : QString());
        m_ok = m_ok && field && p.ok();
        return p.value;
    }

    ReadingRow row(qsizetype gauges)
    {
        ReadingRow r;
        r.step = step();
        r.phase = phase();
        r.load = real();
        r.time = text();
        r.temperature = optionalReal();
        r.readings.reserve(gauges);
        for (qsizetype g = 0; g < gauges && m_ok; ++g)
            r.readings << optionalReal();
        return r;
    }

private:
    LineReader &m_line;
    bool m_first = false;
    bool m_ok = true;
};

// One record of a line, read whole before it is applied: a line is applied only once its
// checksum holds, and reading it first leaves the test as it is meanwhile.
struct Record
{
    QByteArray kind; // P whole test, S settings, R row replaced, I row inserted, D row removed
    qsizetype index = 0;
    LoadTestSettings settings;
    QList<Gauge> gauges;
    QList<ReadingRow> rows;    // one for R and I
    std::optional<Lavoro> job; // for L
};

// The job's fields of an L record: every one the line names must be one of the job and hold
// one of its values; any the line does not name keeps its default.
bool readJob(Fields &f, Lavoro &job)
{
    for (qsizetype n = f.count(), i = 0; i < n && f.ok(); ++i) {
        const QString name = f.text();
        const QString value = f.text();
        const JobField *field = jobField(name);
        if (!f.ok() || !field || !field->set(job, value))
            return false;
    }
    return f.ok();
}

// The record of the line the reader has begun, read up to its checksum; false when its fields
// do not make one. test: the readings before it (a row holds one reading per gauge).
bool readRecord(LineReader &line, const LoadTest &test, int version, Record &record)
{
    Fields f(line, version == kFirstVersion);
    const std::optional<QByteArrayView> kind = f.raw();
    record.kind = kind ? kind->toByteArray() : QByteArray();
    if (record.kind == "P") {
        record.settings = f.settings();
        for (qsizetype n = f.count(), i = 0; i < n && f.ok(); ++i)
            record.gauges << f.gauge();
        for (qsizetype n = f.count(), i = 0; i < n && f.ok(); ++i)
            record.rows << f.row(record.gauges.size());
    } else if (record.kind == "S") {
        record.settings = f.settings();
    } else if (record.kind == "D") {
        record.index = f.count();
    } else if (record.kind == "R" || record.kind == "I") {
        record.index = f.count();
        record.rows << f.row(test.gauges().size());
    } else if (record.kind == "L" && version >= kJobVersion) {
        return readJob(f, record.job.emplace());
    } else {
        return false;
    }
    return f.ok();
}

// Applies a record to the test and the job; false (both unchanged) when it does not fit.
// afterLoss: a line before it was lost, so a row inserted past the end is one of the rows typed
// after the lost one, and goes at the end.
bool applyRecord(LoadTest &test, std::optional<Lavoro> &job, Record &record, bool afterLoss = false)
{
    if (record.kind == "L") {
        job = std::move(record.job);
        return true;
    }
    if (record.kind == "P") {
        LoadTest whole;
        if (!whole.setReadings(record.gauges, record.rows).ok() ||
            !whole.setSettings(record.settings).ok())
            return false;
        record = {};
        test = std::move(whole);
        return true;
    }
    if (record.kind == "S")
        return test.setSettings(record.settings).ok();
    if (record.kind == "D")
        return test.removeRow(record.index).ok();
    if (record.kind == "R")
        return test.setRow(record.index, record.rows.value(0)).ok();
    if (afterLoss)
        record.index = std::min(record.index, test.rows().size());
    return test.insertRow(record.index, record.rows.value(0)).ok();
}

// Reads the next line whole: its record when the line ends, verifies and holds one.
enum class LineRead
{
    Record,   // a record, in `record`
    Damaged,  // a complete line that does not verify or holds no record
    CutShort, // the end of the file came before the line's end
};

LineRead readLine(LineReader &line, const LoadTest &test, int version, Record &record)
{
    const bool read = readRecord(line, test, version, record);
    const qsizetype left = line.skipRest();
    if (!line.ended())
        return LineRead::CutShort;
    return read && left == 1 && line.verified() ? LineRead::Record : LineRead::Damaged;
}

// Applies one encoded line, as reading a file of this version would.
bool applyLine(LoadTest &test, std::optional<Lavoro> &job, const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    LineReader line(buffer);
    Record record;
    return line.beginLine() &&
           readLine(line, test, versionOf(kVersion), record) == LineRead::Record &&
           applyRecord(test, job, record);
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
                             const QString &description, const std::optional<Lavoro> &job)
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
    m_job = job;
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

Esito LoadTestJournal::recordJob(const Lavoro &job)
{
    if (isOpen() && m_job == job)
        return Esito::fatto();
    return record(wholeJob(job));
}

// The record is checked by applying the line as the file will give it back, so the journal's
// test is always what a recovery rebuilds.
Esito LoadTestJournal::record(const QStringList &fields)
{
    if (!isOpen())
        return Esito::rifiuto(notBegun());
    const QByteArray line = encodeLine(fields);
    LoadTest next = m_test;
    std::optional<Lavoro> nextJob = m_job;
    if (!applyLine(next, nextJob, line))
        return Esito::rifiuto(QStringLiteral(
            "La modifica non corrisponde alle letture del file di recupero: non è registrata."));
    m_test = std::move(next);
    m_job = std::move(nextJob);
    if (m_rewriteNeeded || m_file.size() > std::max(m_compactionSize, 4 * m_rewrittenSize))
        return rewrite();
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
    QByteArray bytes = encodeLine({QStringLiteral("H"), kKind, kVersion,
                                   m_started.toString(Qt::ISODateWithMs), m_description});
    if (m_job)
        bytes += encodeLine(wholeJob(*m_job));
    bytes += encodeLine(wholeTest(m_test));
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

namespace {

constexpr int kLostLinesNamed = 10;

// "3", "3 e 5", "3, 5 e 8", "3, 5, … 30 e altre 12".
QString lineList(const QList<qsizetype> &lines, qsizetype total)
{
    QStringList numbers;
    for (const qsizetype line : lines)
        numbers << QString::number(line);
    if (total > lines.size())
        return QStringLiteral("%1 e altre %2")
            .arg(numbers.join(QStringLiteral(", ")), QString::number(total - lines.size()));
    const QString last = numbers.takeLast();
    return numbers.isEmpty()
               ? last
               : QStringLiteral("%1 e %2").arg(numbers.join(QStringLiteral(", ")), last);
}

QString lostLinesText(const QList<qsizetype> &lines, qsizetype total)
{
    if (total == 1)
        return QStringLiteral("Il file di recupero delle letture è danneggiato alla riga %1: la "
                              "modifica di quella riga è persa, tutte le altre si ripristinano. "
                              "Controllare le letture ripristinate.")
            .arg(lines.value(0));
    return QStringLiteral("Il file di recupero delle letture è danneggiato alle righe %1: le "
                          "modifiche di quelle righe sono perse, tutte le altre si ripristinano. "
                          "Controllare le letture ripristinate.")
        .arg(lineList(lines, total));
}

QString notAJournal(const QString &path)
{
    return QStringLiteral("Il file «%1» non è un file di recupero delle letture.")
        .arg(QDir::toNativeSeparators(path));
}

} // namespace

LoadTestJournal::Recovered LoadTestJournal::read(const QString &path)
{
    using Outcome = Recovered::Outcome;
    Recovered r;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        r.outcome = Outcome::Unreadable;
        r.problem = QStringLiteral("Il file di recupero delle letture «%1» non si può leggere.")
                        .arg(QDir::toNativeSeparators(path));
        return r;
    }
    r.lastChange = QFileInfo(file).lastModified().toUTC();
    LineReader line(file);

    // The header: "H", the kind, the version, when it was begun, the description.
    QStringList header;
    if (line.beginLine()) {
        while (header.size() < 8)
            if (const std::optional<QByteArrayView> field = line.next())
                header << textOf(*field);
            else
                break;
        line.skipRest();
    }
    const int version = header.size() >= 3 ? versionOf(header[2]) : 0;
    const int current = versionOf(kVersion);
    if (!line.verified() || header.size() < 4 || header[0] != QLatin1String("H") ||
        header[1] != kKind || version == 0 || (version <= current && header.size() != 6)) {
        r.outcome = line.failed() ? Outcome::Unreadable : Outcome::NotAJournal;
        r.problem = line.failed() ? QStringLiteral("Il file di recupero delle letture «%1» non "
                                                   "si può leggere.")
                                        .arg(QDir::toNativeSeparators(path))
                                  : notAJournal(path);
        return r;
    }
    if (version > current) {
        r.outcome = Outcome::Newer;
        r.problem = QStringLiteral("Il file di recupero delle letture «%1» viene da una versione "
                                   "più recente del programma: le sue letture si possono "
                                   "ripristinare solo con quella versione.")
                        .arg(QDir::toNativeSeparators(path));
        return r;
    }

    r.started = QDateTime::fromString(header[3], Qt::ISODateWithMs);
    r.description = header[4];
    qsizetype lost = 0;
    while (line.beginLine()) {
        Record record;
        const LineRead read = readLine(line, r.test, version, record);
        if (read == LineRead::CutShort) {
            if (!line.failed())
                ++r.droppedLines; // the change being written when the program ended
            break;
        }
        if (read == LineRead::Record && applyRecord(r.test, r.job, record, lost > 0))
            continue;
        ++lost;
        ++r.droppedLines;
        if (r.lostLines.size() < kLostLinesNamed)
            r.lostLines << line.lineNumber();
    }
    if (lost > 0) {
        r.outcome = Outcome::Partly;
        r.problem = lostLinesText(r.lostLines, lost);
    }
    if (line.failed()) {
        r.outcome = Outcome::Partly;
        const QString unread =
            QStringLiteral("Il file di recupero delle letture «%1» non si può leggere oltre la "
                           "riga %2: le letture sono quelle fino alla riga precedente.")
                .arg(QDir::toNativeSeparators(path), QString::number(line.lineNumber()));
        r.problem = r.problem.isEmpty() ? unread : r.problem + QLatin1Char('\n') + unread;
    }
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

Parsed<QString> LoadTestJournal::setAside(const QString &path)
{
    JournalLock lock = JournalLock::take(path);
    if (!lock.held())
        return Parsed<QString>::rifiuto(
            QStringLiteral("Il file di recupero delle letture «%1» è in uso da un altro "
                           "programma.")
                .arg(QDir::toNativeSeparators(path)));
    const QByteArray from = QFile::encodeName(path);
    for (int n = 1; n <= 100; ++n) {
        const QString aside = path + QStringLiteral(".danneggiato") +
                              (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
        // The name itself is renamed, whatever it is; nothing in the way is ever replaced.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, QFile::encodeName(aside).constData(),
                        RENAME_NOREPLACE) == 0) {
            lock.removeAndRelease();
            syncFolder(path);
            return Parsed<QString>::fatto(aside);
        }
        if (errno != EEXIST)
            break;
    }
    return Parsed<QString>::rifiuto(
        QStringLiteral("Il file di recupero delle letture «%1» non si può rinominare.")
            .arg(QDir::toNativeSeparators(path)));
}
