// What the documents print of an archive record from anywhere (DocumentValues). The input is a
// record: pieces separated by byte 0, each a byte that picks the column and the stored text in
// UTF-8. Whatever the archive holds:
// - every value prints as something and the outcome is stated; an empty one prints as a line
//   to fill in by pen, at most longestFillLine long;
// - a stored number prints with its column's decimals and within half a unit of the last of
//   them of the stored value (or 15 significant digits, for a whole number beyond 32 bits);
// - no text prints as a run of more than longestUnbrokenRun letters without a break chance,
//   and none longer than its limit and the note that says it was cut;
// - printed through a template, no archive text adds markup.
#include "FuzzCheck.h"
#include "core/Blanks.h"
#include "core/numeri.h"
#include "print/DocumentValues.h"
#include "print/ReadingsOutcome.h"
#include "print/TemplateRenderer.h"
#include "storage/ArchiveColumns.h"

#include <QStringList>

#include <cmath>
#include <cstdint>

namespace {

using fuzz::check;

ArchiveRecord recordOf(const QByteArray &bytes)
{
    ArchiveRecord record;
    const QList<ArchiveColumn> &columns = ArchiveColumns::all();
    for (const QByteArray &piece : bytes.split('\0')) {
        if (piece.isEmpty())
            continue;
        const ArchiveColumn &column =
            columns[static_cast<unsigned char>(piece[0]) % columns.size()];
        record.insert(column.name, QString::fromUtf8(piece.mid(1)));
    }
    return record;
}

void printsNumber(const QString &stored, const QString &printed, int decimals)
{
    if (Blanks::only(stored))
        return;
    const std::optional<double> value = readNumber(VirgolaInPunto(stored));
    if (!value || printed.contains(QLatin1Char('E'), Qt::CaseInsensitive))
        return;
    const qsizetype comma = printed.indexOf(QLatin1Char(','));
    check(decimals == 0 ? comma < 0 : comma >= 0 && printed.size() - comma - 1 == decimals);
    const std::optional<double> back = readNumber(VirgolaInPunto(printed));
    check(back.has_value());
    check(std::fabs(*back - *value) <=
          0.5 * std::pow(10.0, -decimals) * (1 + 1e-9) + std::fabs(*value) * 1e-14);
}

// Runs of letters between blanks and break chances, marks and the second halves of surrogate
// pairs not counted.
void breaksLongRuns(const QString &printed)
{
    int run = 0;
    for (const QChar c : printed) {
        if (c.isSpace() || c == QChar(0x200B)) {
            run = 0;
            continue;
        }
        if (!c.isMark() && !c.isLowSurrogate())
            ++run;
        check(run <= DocumentValues::longestUnbrokenRun);
    }
}

const QString &cutNote()
{
    static const QString note = QStringLiteral(" [\u2026 testo interrotto: nell'archivio è lungo ");
    return note;
}

void printsText(const QString &column, const QString &stored, const QString &printed)
{
    if (Blanks::only(stored)) {
        // A line to fill in by pen, never longer than a line.
        check(printed.size() <= DocumentValues::longestFillLine &&
              printed.count(QLatin1Char('_')) == printed.size());
        return;
    }
    breaksLongRuns(printed);
    const qsizetype limit = column == QLatin1String("Descrizione")
                                ? DocumentValues::longestDescription
                                : DocumentValues::longestValue;
    QString letters = printed;
    letters.remove(QChar(0x200B));
    const qsizetype note = letters.indexOf(cutNote());
    check(note < 0 ? letters.size() <= limit : note <= limit);
}

// Every printed name in one template, none with markup of its own.
TemplateRenderer &renderer(const QStringList &names)
{
    static TemplateRenderer instance;
    static const bool loaded = [&] {
        QByteArray text;
        for (const QString &name : names)
            text += "{{" + name.toUtf8() + "}}|{{{" + name.toUtf8() + "}}}|";
        return instance.loadText(text, QStringLiteral("fuzz")).ok();
    }();
    check(loaded);
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const ArchiveRecord record =
        recordOf(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QMap<QString, QString> printed = DocumentValues::of(record);
    // The date in words comes from datainizio, whatever these hold.
    static const QStringList computed{QStringLiteral("Giorno"), QStringLiteral("Mese"),
                                      QStringLiteral("Anno")};
    for (auto it = printed.cbegin(); it != printed.cend(); ++it) {
        // The outcome of the readings is empty for a job without them, as printed nowhere.
        check(!it.value().isEmpty() || it.key() == ReadingsOutcome::outcomeName());
        const int decimals = DocumentValues::decimalsOf(it.key());
        if (decimals >= 0 && record.contains(it.key()))
            printsNumber(record.value(it.key()), it.value(), decimals);
        else if (record.contains(it.key()) && ArchiveColumns::byName(it.key()) &&
                 !computed.contains(it.key()))
            printsText(it.key(), record.value(it.key()), it.value());
    }
    QString html;
    check(renderer(printed.keys()).render(record, html).ok());
    check(!html.contains(QLatin1Char('<')) && !html.contains(QLatin1Char('>')));
    return 0;
}
