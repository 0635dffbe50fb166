// The record-selection formula reader on arbitrary text: it never crashes, and what it
// accepts names an archive column, written between braces in the text.
// Coverage of the program's own code needs it instrumented too: configure with clang and
// CXXFLAGS="-fsanitize=fuzzer-no-link,address,undefined" -DPROVASTA_FUZZ=ON.
#include "archive/ArchiveColumns.h"
#include "print/SelectionFormula.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    SelectionFormula formula;
    const Esito esito = SelectionFormula::parse(text, formula);
    if (esito.ok()) {
        if (!ArchiveColumns::byName(formula.column()))
            std::abort();
        // The column must stand between braces in the text, so nothing else became a name.
        if (!text.contains(QLatin1Char('{') + formula.column() + QLatin1Char('}')))
            std::abort();
    } else if (esito.errore.isEmpty()) {
        std::abort();
    }
    return 0;
}
