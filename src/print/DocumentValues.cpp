#include "DocumentValues.h"

#include "ReadingsOutcome.h"
#include "core/Blanks.h"
#include "core/Lavoro.h"
#include "core/StatoLavoro.h"
#include "core/calcoli.h"
#include "core/datainlettere.h"
#include "core/numeri.h"
#include "storage/ArchiveColumns.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

#include <variant>

namespace {

constexpr QChar kBreakChance(0x200B);
constexpr int kNumberFillWidth = 8;

bool isWholeNumberField(const ArchiveColumn::Field &field)
{
    return std::holds_alternative<qint16 Lavoro::*>(field) ||
           std::holds_alternative<qint32 Lavoro::*>(field);
}

bool isNumber(const ArchiveColumn &column)
{
    return column.form == ArchiveColumn::Form::SignColumn ||
           column.form == ArchiveColumn::Form::SignColumnComma;
}

// Decimals of the real quantities; every whole-number field prints whole.
const QHash<QString, int> &realDecimals()
{
    static const QHash<QString, int> decimals = {
        {QStringLiteral("tipsol"), 2},     {QStringLiteral("distpar"), 1},
        {QStringLiteral("alfa"), 4},       {QStringLiteral("aa"), 2},
        {QStringLiteral("bb"), 2},         {QStringLiteral("frecciateor"), 2},
        {QStringLiteral("frecciamax"), 2}, {QStringLiteral("frecciafine"), 2},
    };
    return decimals;
}

// Width of the archive-only columns, which have no field in the job: dates and the register
// number as the job's dates, the office's town, address and province as its other texts.
const QHash<QString, int> &archiveOnlyWidths()
{
    static const QHash<QString, int> widths = {
        {QStringLiteral("DataNomina"), 10}, {QStringLiteral("DataAccettazione"), 10},
        {QStringLiteral("Iscrizione"), 10}, {QStringLiteral("Res_Studio"), 25},
        {QStringLiteral("Ind_Studio"), 25}, {QStringLiteral("Provincia"), 25},
    };
    return widths;
}

// The width of a text field of the job: what it keeps of a text longer than any field.
int textFieldWidth(const ArchiveColumn::TextField &field)
{
    Lavoro probe;
    field.set(probe, QString(1000, QLatin1Char('x')));
    return int(field.get(probe).size());
}

int fieldWidth(const QString &name)
{
    if (name == QLatin1String("datainlettere"))
        return DocumentValues::longestFillLine;
    if (const auto it = archiveOnlyWidths().constFind(name); it != archiveOnlyWidths().cend())
        return *it;
    const ArchiveColumn *column = ArchiveColumns::byName(name);
    if (column)
        if (const auto *text = std::get_if<ArchiveColumn::TextField>(&column->field))
            return textFieldWidth(*text);
    return kNumberFillWidth;
}

QString verdictOf(const ArchiveRecord &record)
{
    // The verdict is not stored: it is given again by the program's own rule on the two
    // stored deflections. With either missing no document may state an outcome never read.
    const QString theoretical = record.value(QStringLiteral("frecciateor"));
    const QString read = record.value(QStringLiteral("frecciamax"));
    if (Blanks::only(theoretical) || Blanks::only(read))
        return QStringLiteral("ESITO NON DETERMINABILE: manca la freccia teorica o quella letta");
    StatoLavoro scratch;
    return verificaprova(scratch, theoretical, read);
}

QString printedValue(const ArchiveColumn &column, const QString &stored)
{
    if (isNumber(column))
        return DocumentValues::number(
            stored, isWholeNumberField(column.field) ? 0 : realDecimals().value(column.name, 2));
    const qsizetype limit = column.name == QLatin1String("Descrizione")
                                ? DocumentValues::longestDescription
                                : DocumentValues::longestValue;
    return DocumentValues::breakable(
        DocumentValues::bounded(Blanks::trimmed(stored).toString(), limit));
}

} // namespace

int DocumentValues::decimalsOf(const QString &column)
{
    const ArchiveColumn *c = ArchiveColumns::byName(column);
    if (!c || !isNumber(*c))
        return -1;
    return isWholeNumberField(c->field) ? 0 : realDecimals().value(column, 2);
}

QString DocumentValues::fillLine(const QString &field)
{
    return QString(std::min(fieldWidth(field), longestFillLine), QLatin1Char('_'));
}

QString DocumentValues::number(const QString &stored, int decimals)
{
    if (Blanks::only(stored))
        return QString();
    const std::optional<double> value = readNumber(VirgolaInPunto(stored));
    if (!value)
        return breakable(bounded(Blanks::trimmed(stored).toString(), longestValue));
    if (decimals == 0) {
        if (const std::optional<qint32> whole = toLong(*value))
            return plainForm(*whole);
    }
    const QString digits = signColumnForm(*value);
    if (digits.contains(QLatin1Char('E'), Qt::CaseInsensitive) || digits.contains(u"inf") ||
        digits.contains(u"nan")) {
        QString text = plainForm(*value);
        return text.replace(QLocale().decimalPoint(), QStringLiteral(","));
    }
    // Rounded on the value's shortest decimal form, as the engineer reads the stored text:
    // 2,345 gives 2,35, not its binary neighbour's 2,34.
    return fixedDecimalComma(*value, decimals);
}

DocumentValues::DateInWords DocumentValues::dateInWords(const QString &datainizio)
{
    // The printed words, in correct Italian; the archive's Anno, Mese and Giorno stay as stored.
    const std::optional<DataInParole> date = dataInParole(datainizio);
    if (!date)
        return {};
    return {date->giorno, date->mese, date->anno};
}

QString DocumentValues::bounded(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype cut = limit;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    while (cut > 0 && text.at(cut - 1).isSpace())
        --cut;
    return text.left(cut) +
           QStringLiteral(" [\u2026 testo interrotto: nell'archivio è lungo %1 caratteri]")
               .arg(text.size());
}

QString DocumentValues::breakable(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / longestUnbrokenRun + 1);
    int run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSpace() || c == kBreakChance) {
            run = 0;
            out.append(c);
            continue;
        }
        // A break chance never splits a surrogate pair or a letter from its accent.
        if (run >= longestUnbrokenRun && !c.isLowSurrogate() && !c.isMark()) {
            out.append(kBreakChance);
            run = 0;
        }
        out.append(c);
        if (!c.isHighSurrogate())
            ++run;
    }
    return out;
}

QMap<QString, QString> DocumentValues::of(const ArchiveRecord &record)
{
    QMap<QString, QString> out;
    for (const ArchiveColumn &column : ArchiveColumns::all())
        out.insert(column.name, printedValue(column, record.value(column.name)));

    const DateInWords date = dateInWords(record.value(QStringLiteral("datainizio")));
    out.insert(QStringLiteral("Giorno"), date.giorno);
    out.insert(QStringLiteral("Mese"), date.mese);
    out.insert(QStringLiteral("Anno"), date.anno);
    out.insert(QStringLiteral("datainlettere"),
               date.ok() ? date.giorno + QLatin1Char(' ') + date.mese + QLatin1Char(' ') + date.anno
                         : QString());

    for (auto it = out.begin(); it != out.end(); ++it)
        if (it.value().isEmpty())
            it.value() = fillLine(it.key());
    out.insert(QStringLiteral("esito"), verdictOf(record));
    // Empty without readings, never a line to fill in: no outcome is asked for by pen.
    out.insert(ReadingsOutcome::outcomeName(), ReadingsOutcome::text(record));
    return out;
}
