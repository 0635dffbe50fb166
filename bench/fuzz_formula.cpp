// The record-selection formula reader on arbitrary text: it never crashes, what it accepts
// names an archive column written between braces in the text, and what it reads is what the
// text says.
//
// The formula is matched by a regular expression, and the expression library (PCRE2, compiled
// to machine code at run time) is not instrumented: on the text alone every input that does not
// match takes the same path through the program's code, so the fuzzer sees no difference
// between them and keeps a single input. The same bytes are therefore also put, as the value,
// into formulas that do match, one with a number and one with a quoted text, so the number
// rules and the quoting behind the expression give the fuzzer its feedback; and the committed
// seeds (bench/corpus/fuzz_formula) start it from formulas that match.
#include "FuzzCheck.h"
#include "print/SelectionFormula.h"
#include "storage/ArchiveColumns.h"

#include <QString>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <locale.h>

namespace {

using fuzz::check;

const ArchiveColumn &columnFor(uint8_t byte)
{
    const QList<ArchiveColumn> &all = ArchiveColumns::all();
    return all[byte % all.size()];
}

// The text as the user wrote it: whatever is accepted says back what the text says.
void parsesText(const QString &text)
{
    SelectionFormula formula;
    const Esito esito = SelectionFormula::parse(text, formula);
    if (!esito.ok()) {
        check(!esito.errore.isEmpty());
        return;
    }
    check(ArchiveColumns::byName(formula.column()) != nullptr);
    // The column must stand between braces in the text, so nothing else became a name.
    check(text.contains(QLatin1Char('{') + formula.column() + QLatin1Char('}')));
    if (!formula.comparesNumber()) {
        // Quoted again, the text gives the same text back.
        QString quoted = formula.text();
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        SelectionFormula again;
        check(SelectionFormula::parse(QLatin1Char('{') + formula.column() +
                                          QStringLiteral("} = '") + quoted + QLatin1Char('\''),
                                      again)
                  .ok());
        check(again.text() == formula.text());
    } else if (formula.wholeNumber()) {
        // A whole counter written by the program reads back as the same counter.
        SelectionFormula again;
        check(SelectionFormula::parse(SelectionFormula::forCounter(*formula.wholeNumber()), again)
                  .ok());
        check(again.wholeNumber() == formula.wholeNumber());
    }
}

// Any text between quotes is a text formula for any column, read back exactly.
void quotesValue(const ArchiveColumn &column, const QString &value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    SelectionFormula formula;
    check(SelectionFormula::parse(QLatin1Char('{') + column.name + QStringLiteral("} = '") +
                                      quoted + QLatin1Char('\''),
                                  formula)
              .ok());
    check(formula.column() == column.name && !formula.comparesNumber() && formula.text() == value);
}

// Digits from the bytes, with a sign and a point where the first byte says: the number the
// formula holds is the one the C library reads under "C" (refused when too large for a real);
// a whole number is the counter exactly while it fits 64 bits.
void readsNumber(const ArchiveColumn &column, const uint8_t *data, size_t size)
{
    if (size < 2)
        return;
    const uint8_t shape = data[0];
    QByteArray digits;
    const size_t count = size - 1;
    const size_t point = (shape & 2) ? (shape >> 2) % (count + 1) : count;
    for (size_t i = 0; i < count; ++i) {
        if (i == point)
            digits += '.';
        digits += char('0' + data[1 + i] % 10);
    }
    const QByteArray number = ((shape & 1) ? "-" : ((shape & 0x80) ? "+" : "")) + digits;
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const double expected = strtod_l(number.constData(), nullptr, cLocale);
    SelectionFormula formula;
    const Esito esito = SelectionFormula::parse(
        QLatin1Char('{') + column.name + QStringLiteral("}= ") + QString::fromLatin1(number),
        formula);
    // A number too large for a real is refused, with a message.
    if (std::isinf(expected)) {
        check(!esito.ok() && !esito.errore.isEmpty());
        return;
    }
    check(esito.ok() && formula.column() == column.name && formula.comparesNumber());
    // Compared as values: "-0" may read as 0.
    check(formula.number() == expected);
    if (number.contains('.')) {
        check(!formula.wholeNumber());
        return;
    }
    bool fits = false;
    const qlonglong whole = number.toLongLong(&fits);
    check(fits ? formula.wholeNumber() == whole : !formula.wholeNumber());
}

// Every 64-bit counter makes a formula that selects that counter.
void selectsCounter(const uint8_t *data, size_t size)
{
    if (size < sizeof(qint64))
        return;
    qint64 counter;
    std::memcpy(&counter, data, sizeof counter);
    SelectionFormula formula;
    check(SelectionFormula::parse(SelectionFormula::forCounter(counter), formula).ok());
    check(formula.column() == QLatin1String("contatore") && formula.wholeNumber() == counter);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    parsesText(text);
    if (size == 0)
        return 0;
    const ArchiveColumn &column = columnFor(data[0]);
    quotesValue(column, text);
    readsNumber(column, data, size);
    selectsCounter(data, size);
    return 0;
}
