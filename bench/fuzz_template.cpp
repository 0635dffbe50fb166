// Templates and archive texts from outside. Input starting with byte 0: the rest is a text
// stored in the archive, printed through a fixed template; it must never reach the document
// as markup. Otherwise the input is a template: loading and rendering the worked example
// through it never crashes and either succeeds or says why.
// Coverage of the program's own code needs it instrumented too: configure with clang and
// CXXFLAGS="-fsanitize=fuzzer-no-link,address,undefined" -DPROVASTA_FUZZ=ON.
#include "../tests/print/TestArchive.h"
#include "print/TemplateRenderer.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TemplateRenderer renderer;
    if (!bytes.isEmpty() && bytes.at(0) == '\0') {
        if (!renderer.loadText("<p>{{Proprietario}}|{{Descrizione}}</p>", QStringLiteral("fuzz"))
                 .ok())
            std::abort();
        ArchiveRecord record;
        const QString value = QString::fromUtf8(bytes.mid(1));
        record.insert(QStringLiteral("Proprietario"), value);
        record.insert(QStringLiteral("Descrizione"), value);
        QString html;
        if (!renderer.render(record, html).ok())
            std::abort();
        const QString inner = html.mid(3, html.size() - 7);
        if (inner.contains(QLatin1Char('<')) || inner.contains(QLatin1Char('>')) ||
            inner.contains(QLatin1Char('"')) || inner.contains(QLatin1Char('\'')))
            std::abort();
        return 0;
    }
    const Esito loaded = renderer.loadText(bytes, QStringLiteral("fuzz"));
    if (!loaded.ok()) {
        if (loaded.errore.isEmpty())
            std::abort();
        return 0;
    }
    QString html;
    const Esito rendered = renderer.render(TestArchive::workedExample(), html);
    if (!rendered.ok() && rendered.errore.isEmpty())
        std::abort();
    return 0;
}
