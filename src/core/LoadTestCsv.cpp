/*
 * Turns the semicolon-separated text of a load test's readings into gauges and rows, and writes a
 * test back in the same layout. On import the bytes become decoded lines, a Reader takes the gauge
 * lines, the header and then the rows, and the test is changed by one call at the very end, so an
 * earlier refusal leaves it as it was. The header is the turning point: it fixes the gauges and
 * their column order, against which the other lines are checked. Export replaces its target only
 * once the new bytes are on disk.
 */
#include "LoadTestCsv.h"

#include "numeri.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <unistd.h>

#include <optional>

namespace {

// Lower case, because what is read is lower-cased before it is compared. The order is also that of
// the fields in readRow() and write(), and the first word is what marks a line as the header.
const QStringList kHeader = {QStringLiteral("gradino"), QStringLiteral("fase"),
                             QStringLiteral("carico"), QStringLiteral("ora"),
                             QStringLiteral("temperatura")};
const QString kGaugesLine = QStringLiteral("comparatori");
const QString kPositionsLine = QStringLiteral("posizioni");
const QString kResolutionsLine = QStringLiteral("risoluzioni");
// Must equal the size of kHeader. Gauge g has its readings at field kFixed + g, so the first gauge
// is at index 5, shown to the user as column 6.
const qsizetype kFixed = 5; // fields before the readings

// The parsers' messages are put after "Riga 4, colonna 2: ", where a capital would be out of
// place.
QString lowerFirst(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

// A line of the file, split into trimmed fields; its number counts from 1.
struct Line
{
    int number = 0;
    QStringList fields;

    // Takes the column as an index from 0 and prints it from 1. The text is filled in last, so a
    // "%1" typed in the file is not taken for a place marker.
    QString problem(qsizetype column, const QString &text) const
    {
        return QStringLiteral("Riga %1, colonna %2: %3").arg(number).arg(column + 1).arg(text);
    }
    // The fields without the empty ones a spreadsheet leaves at the end.
    qsizetype used() const
    {
        // Only the tail is cut: "F1;;2;;" splits into five fields and uses three, the empty one in
        // the middle still counting.
        qsizetype n = fields.size();
        while (n > 0 && fields[n - 1].isEmpty())
            --n;
        return n;
    }
};

// The lines that count: decoded, without comments and empty lines. A field that is not UTF-8
// is named by its line and column (";" never occurs inside a UTF-8 sequence).
Parsed<QList<Line>> splitLines(const QByteArray &bytes)
{
    // A byte order mark left in place would stick to the first field, and the first line would not
    // be recognised.
    QByteArray text = bytes;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    QList<Line> lines;
    const QList<QByteArray> raw = text.split('\n');
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QByteArray bytesOfLine = raw[i];
        if (bytesOfLine.endsWith('\r'))
            bytesOfLine.chop(1);
        // Tested on the raw bytes, before any decoding, so a comment in another encoding does not
        // get the file refused.
        if (bytesOfLine.trimmed().startsWith('#'))
            continue;
        Line line;
        // Skipped lines are counted too, so the number matches what an editor shows.
        line.number = int(i + 1);
        const QList<QByteArray> fields = bytesOfLine.split(';');
        for (qsizetype f = 0; f < fields.size(); ++f) {
            // Stateless: a sequence cut short at the end of the field is an error too, never
            // a letter dropped.
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString field = decoder(fields[f]);
            if (decoder.hasError())
                return Parsed<QList<Line>>::rifiuto(line.problem(
                    f, QStringLiteral("il testo non è in UTF-8 (salvare il file come CSV "
                                      "UTF-8).")));
            line.fields << field.trimmed();
        }
        // A line of separators alone, such as ";;;", is dropped like an empty one.
        if (line.used() == 0)
            continue;
        lines << line;
    }
    return Parsed<QList<Line>>::fatto(lines);
}

// Reads one file, line by line, and serves once: its members gather the result as it goes. Until
// m_header is set a line is a gauge line or the header; after that every line is a row. The
// private readers return the message of the problem, empty when there is none.
class Reader
{
public:
    explicit Reader(const QList<Gauge> &known) : m_known(known) {}
    Parsed<LoadTestCsv::Contents> read(const QList<Line> &lines);

private:
    QString readGaugeLine(const Line &line);
    QString readHeader(const Line &line);
    QString checkGaugeLine(const std::optional<Line> &line, const QString &what) const;
    QString readPositions();
    QString readResolutions();
    QString readRow(const Line &line);
    // Null when no gauge has that name; otherwise it points into m_known and lives as long as the
    // Reader.
    const Gauge *known(const QString &name) const;
    Esito checkTimeOrder() const;

    QList<Gauge> m_known;
    // Grows together with m_contents.rows, one entry per row, in ascending order; checkTimeOrder()
    // relies on both.
    QList<int> m_rowLines; // the line of each row
    // Kept as read until the header arrives, since the number and names of the gauges are not
    // known before it.
    std::optional<Line> m_names, m_positions, m_resolutions;
    std::optional<Line> m_header;
    LoadTestCsv::Contents m_contents;
};

// Stops at the first problem. The order of the times is checked last because it concerns the rows
// as a whole.
Parsed<LoadTestCsv::Contents> Reader::read(const QList<Line> &lines)
{
    for (const Line &line : lines) {
        const QString problem = m_header ? readRow(line) : readGaugeLine(line);
        if (!problem.isEmpty())
            return Parsed<LoadTestCsv::Contents>::rifiuto(problem);
    }
    if (!m_header)
        return Parsed<LoadTestCsv::Contents>::rifiuto(
            QStringLiteral("Il file non contiene la riga d'intestazione "
                           "«gradino;fase;carico;ora;temperatura» seguita dai comparatori."));
    const Esito order = checkTimeOrder();
    if (!order.ok())
        return Parsed<LoadTestCsv::Contents>::rifiuto(order.errore);
    return Parsed<LoadTestCsv::Contents>::fatto(m_contents);
}

// The rows' times as the test holds them to, in a message that names the lines of the file:
// each row is checked at the place of its line, the places between holding no time.
Esito Reader::checkTimeOrder() const
{
    const Esito order = LoadTest::checkTimeOrder(m_contents.rows);
    if (order.ok() || m_rowLines.isEmpty())
        return order;
    QList<ReadingRow> byLine(m_rowLines.last());
    for (qsizetype r = 0; r < m_contents.rows.size(); ++r)
        byLine[m_rowLines[r] - 1].time = m_contents.rows[r].time;
    return LoadTest::checkTimeOrder(byLine);
}

// The three gauge lines may come in any order and each may be left out, but they must precede the
// header: after it they would be read as rows. The first field can be taken unchecked because
// splitLines() keeps no line without fields.
QString Reader::readGaugeLine(const Line &line)
{
    const QString kind = line.fields[0].toLower();
    std::optional<Line> *slot = nullptr;
    if (kind == kGaugesLine)
        slot = &m_names;
    else if (kind == kPositionsLine)
        slot = &m_positions;
    else if (kind == kResolutionsLine)
        slot = &m_resolutions;
    else if (kind == kHeader[0])
        return readHeader(line);
    else
        return line.problem(0, QStringLiteral("la riga «%1» non è riconosciuta: sono attese le "
                                              "righe comparatori, posizioni, risoluzioni e "
                                              "l'intestazione gradino;fase;carico;ora;"
                                              "temperatura.")
                                   .arg(line.fields[0]));
    // A repeated line is refused instead of replacing the first, as there is no telling which one
    // holds.
    if (slot->has_value())
        return line.problem(0, QStringLiteral("la riga «%1» è ripetuta (già alla riga %2).")
                                   .arg(kind, QString::number((*slot)->number)));
    *slot = line;
    return {};
}

// Starts from the second column, the first having been matched by readGaugeLine(). A header that
// ends early yields empty fields, so the missing column is reported by name.
QString Reader::readHeader(const Line &line)
{
    for (qsizetype c = 1; c < kFixed; ++c) {
        if (line.fields.value(c).toLower() != kHeader[c])
            return line.problem(c, QStringLiteral("è attesa la colonna «%1», non «%2».")
                                       .arg(kHeader[c], line.fields.value(c)));
    }
    const qsizetype used = line.used();
    if (used <= kFixed)
        return line.problem(kFixed, QStringLiteral("l'intestazione non nomina alcun comparatore."));
    for (qsizetype c = kFixed; c < used; ++c) {
        const Parsed<QString> name = Gauge::parseName(LoadTestCsv::unquotedText(line.fields[c]));
        if (!name.ok())
            return line.problem(c, lowerFirst(name.errore));
        for (qsizetype other = 0; other < m_contents.gauges.size(); ++other) {
            if (Gauge::sameName(m_contents.gauges[other].name, name.value))
                return line.problem(c, QStringLiteral("il comparatore %1 è già nella colonna %2.")
                                           .arg(name.value, QString::number(kFixed + other + 1)));
        }
        Gauge gauge;
        gauge.name = name.value;
        m_contents.gauges << gauge;
    }
    // Set before the checks below, which name the header's line in their messages.
    m_header = line;
    QString problem = checkGaugeLine(m_names, kGaugesLine);
    if (problem.isEmpty())
        problem = readPositions();
    if (problem.isEmpty())
        problem = readResolutions();
    return problem;
}

// A gauge line holds one value per gauge of the header, nothing after them.
QString Reader::checkGaugeLine(const std::optional<Line> &line, const QString &what) const
{
    // A missing line is no problem here; readPositions() and readResolutions() decide what to use
    // in its place.
    if (!line)
        return {};
    const qsizetype count = m_contents.gauges.size();
    // The label takes the first field: with two gauges the line may use three fields, and a fourth
    // is reported.
    if (line->used() > count + 1)
        return line->problem(
            count + 1, QStringLiteral("la riga %1 ha più valori dei %2 comparatori "
                                      "dell'intestazione (riga %3).")
                           .arg(what, QString::number(count), QString::number(m_header->number)));
    // A short line reads as empty values and is refused, so once this passes the callers can index
    // a field for every gauge.
    for (qsizetype g = 0; g < count; ++g) {
        const QString value = what == kGaugesLine
                                  ? LoadTestCsv::unquotedText(line->fields.value(g + 1))
                                  : line->fields.value(g + 1);
        if (value.isEmpty())
            return line->problem(g + 1, QStringLiteral("manca il valore del comparatore %1.")
                                            .arg(m_contents.gauges[g].name));
        // An exact comparison, upper and lower case included, which catches columns that were
        // swapped in one line but not in the other.
        if (what == kGaugesLine && value != m_contents.gauges[g].name)
            return line->problem(g + 1, QStringLiteral("il comparatore «%1» non è quello della "
                                                       "colonna %2 dell'intestazione (%3, riga "
                                                       "%4).")
                                            .arg(value, QString::number(kFixed + g + 1),
                                                 m_contents.gauges[g].name,
                                                 QString::number(m_header->number)));
    }
    return {};
}

const Gauge *Reader::known(const QString &name) const
{
    for (const Gauge &gauge : m_known) {
        if (Gauge::sameName(gauge.name, name))
            return &gauge;
    }
    return nullptr;
}

// The file's own line comes first, then the gauge of the same name already in the test. With
// neither the file is refused, at the gauge's column in the header, because a position is not
// assumed.
QString Reader::readPositions()
{
    const QString problem = checkGaugeLine(m_positions, kPositionsLine);
    if (!problem.isEmpty())
        return problem;
    for (qsizetype g = 0; g < m_contents.gauges.size(); ++g) {
        Gauge &gauge = m_contents.gauges[g];
        if (m_positions) {
            const Parsed<GaugePosition> position = Gauge::parsePosition(m_positions->fields[g + 1]);
            if (!position.ok())
                return m_positions->problem(g + 1, lowerFirst(position.errore));
            gauge.position = position.value;
        } else if (const Gauge *same = known(gauge.name)) {
            gauge.position = same->position;
        } else {
            return m_header->problem(kFixed + g,
                                     QStringLiteral("la posizione del comparatore %1 non è data: "
                                                    "manca la riga posizioni.")
                                         .arg(gauge.name));
        }
    }
    return {};
}

// Same order of sources as the positions, but a gauge found in neither keeps the resolution a new
// Gauge starts with.
QString Reader::readResolutions()
{
    const QString problem = checkGaugeLine(m_resolutions, kResolutionsLine);
    if (!problem.isEmpty())
        return problem;
    for (qsizetype g = 0; g < m_contents.gauges.size(); ++g) {
        Gauge &gauge = m_contents.gauges[g];
        if (m_resolutions) {
            const Parsed<double> resolution = Gauge::parseResolution(m_resolutions->fields[g + 1]);
            if (!resolution.ok())
                return m_resolutions->problem(g + 1, lowerFirst(resolution.errore));
            gauge.resolution = resolution.value;
        } else if (const Gauge *same = known(gauge.name)) {
            gauge.resolution = same->resolution;
        }
    }
    return {};
}

QString Reader::readRow(const Line &line)
{
    // Every row must have this many fields, empty ones included: with two gauges seven fields,
    // hence six separators even if the last readings are missing.
    const qsizetype count = kFixed + m_contents.gauges.size();
    if (line.fields.size() < count)
        return line.problem(line.fields.size(),
                            QStringLiteral("la riga finisce prima: sono attesi %1 campi, ne ha %2.")
                                .arg(count)
                                .arg(line.fields.size()));
    if (line.used() > count) {
        // More than count fields are in use, so a filled one exists from here on and the search
        // ends inside the list.
        qsizetype extra = count;
        while (line.fields[extra].isEmpty())
            ++extra;
        return line.problem(extra, QStringLiteral("c'è un valore oltre l'ultimo comparatore: «%1».")
                                       .arg(line.fields[extra]));
    }
    const QStringList &f = line.fields;
    ReadingRow row;
    // Stores a parsed value in the row, or leaves the row alone and returns the message with its
    // column. The calls below run only while there is no problem, so the leftmost bad field is the
    // one reported.
    const auto take = [&](auto parsed, qsizetype column, auto &into) {
        if (!parsed.ok())
            return line.problem(column, lowerFirst(parsed.errore));
        into = parsed.value;
        return QString();
    };
    QString problem = take(ReadingRow::parseStep(f[0]), 0, row.step);
    if (problem.isEmpty())
        problem = take(ReadingRow::parsePhase(f[1]), 1, row.phase);
    if (problem.isEmpty())
        problem = take(ReadingRow::parseLoad(f[2]), 2, row.load);
    if (problem.isEmpty())
        problem = take(ReadingRow::parseTime(f[3]), 3, row.time);
    if (problem.isEmpty())
        problem = take(ReadingRow::parseTemperature(f[4]), 4, row.temperature);
    row.readings.resize(m_contents.gauges.size());
    for (qsizetype g = 0; problem.isEmpty() && g < row.readings.size(); ++g)
        problem = take(ReadingRow::parseReading(f[kFixed + g]), kFixed + g, row.readings[g]);
    // Row and line number are added together, and only for a row read in full, which keeps the two
    // lists in step.
    if (problem.isEmpty()) {
        m_contents.rows << row;
        m_rowLines << line.number;
    }
    return problem;
}

// A missing value becomes an empty field, which keeps it distinct from a reading of 0.
QString optionalText(const std::optional<double> &value, int minDecimals)
{
    return value ? shortestDecimalComma(*value, minDecimals) : QString();
}

} // namespace

// The apostrophe makes a spreadsheet take the name as text, not as a formula: "=A1" is written
// "'=A1". A name that already begins with one gets a second, "'x" becoming "''x", so that
// unquotedText() can restore it exactly.
QString LoadTestCsv::quotedText(const QString &text)
{
    return startsAsFormula(text) || text.startsWith(QLatin1Char('\'')) ? QLatin1Char('\'') + text
                                                                       : text;
}

// Removes the apostrophe only where quotedText() would have put it: "'=A1" gives "=A1" and "''x"
// gives "'x", while "'F1" stays whole. An empty field comes back empty.
QString LoadTestCsv::unquotedText(const QString &field)
{
    const QString rest = field.mid(1);
    return field.startsWith(QLatin1Char('\'')) &&
                   (startsAsFormula(rest) || rest.startsWith(QLatin1Char('\'')))
               ? rest
               : field;
}

bool LoadTestCsv::startsAsFormula(const QString &text)
{
    return !text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.front());
}

// The known gauges only fill in positions and resolutions the file leaves out; which gauges there
// are is decided by its header.
Parsed<LoadTestCsv::Contents> LoadTestCsv::read(const QByteArray &bytes, const QList<Gauge> &known)
{
    const Parsed<QList<Line>> lines = splitLines(bytes);
    if (!lines.ok())
        return Parsed<Contents>::rifiuto(lines.errore);
    return Reader(known).read(lines.value);
}

// Puts the gauge lines before the header, as the Reader requires, and gives every list the order
// of test.gauges(), so a column means the same gauge throughout.
QByteArray LoadTestCsv::write(const LoadTest &test)
{
    QStringList names{kGaugesLine}, positions{kPositionsLine}, resolutions{kResolutionsLine};
    QList<int> decimals;
    for (const Gauge &gauge : test.gauges()) {
        names << quotedText(gauge.name);
        positions << Gauge::positionText(gauge.position);
        resolutions << shortestDecimalComma(gauge.resolution);
        decimals << gauge.decimals();
    }
    // The header reuses the names already quoted, without the label in front of them.
    QStringList lines{names.join(QLatin1Char(';')), positions.join(QLatin1Char(';')),
                      resolutions.join(QLatin1Char(';')),
                      (kHeader + names.mid(1)).join(QLatin1Char(';'))};
    for (const ReadingRow &row : test.rows()) {
        QStringList fields{plainForm(qint32(row.step)), ReadingRow::phaseText(row.phase),
                           shortestDecimalComma(row.load), row.time,
                           optionalText(row.temperature, 0)};
        // The gauge's decimals are a minimum, so trailing zeros are kept: with two decimals 1.5 is
        // written "1,50".
        for (qsizetype g = 0; g < row.readings.size(); ++g)
            fields << optionalText(row.readings[g], decimals.value(g));
        lines << fields.join(QLatin1Char(';'));
    }
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

Esito LoadTestCsv::importFile(const QString &path, LoadTest &test)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Esito::rifiuto(QStringLiteral("Il file «%1» non si può leggere.").arg(path));
    if (file.size() > maxFileSize)
        return Esito::rifiuto(
            QStringLiteral("Il file «%1» è troppo grande per essere un file di letture.")
                .arg(path));
    // The read has its own bound, since the size asked for above can change before the bytes are
    // read.
    const QByteArray bytes = file.read(maxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return Esito::rifiuto(QStringLiteral("Il file «%1» non si può leggere.").arg(path));
    const Parsed<Contents> contents = read(bytes, test.gauges());
    if (!contents.ok())
        return Esito::rifiuto(contents.errore);
    // The only step that touches the test; its own refusal is passed on to the caller.
    return test.setReadings(contents.value.gauges, contents.value.rows);
}

Esito LoadTestCsv::exportFile(const QString &path, const LoadTest &test)
{
    // Replacing through a link, or creating a dangling link's target, would write elsewhere.
    if (QFileInfo(path).isSymLink())
        return Esito::rifiuto(QStringLiteral("Il file «%1» è un collegamento simbolico: non viene "
                                             "seguito né sostituito.")
                                  .arg(path));
    const QByteArray bytes = write(test);
    // Writes to a temporary file and puts it in place of the target at commit(), so a failure
    // before that leaves the old file untouched.
    QSaveFile file(path);
    // A full disk can take the bytes into a buffer and leave the file empty: every byte is
    // flushed to the disk and counted before the file takes the place of the old one.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
                         file.flush() && ::fsync(file.handle()) == 0 && file.size() == bytes.size();
    if (!written) {
        file.cancelWriting();
        return Esito::rifiuto(QStringLiteral("Il file «%1» non si può scrivere.").arg(path));
    }
    // The replacement itself can still fail, so success is reported only after it.
    if (!file.commit())
        return Esito::rifiuto(QStringLiteral("Il file «%1» non si può scrivere.").arg(path));
    return Esito::fatto();
}
