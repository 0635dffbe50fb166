// Templates and archive texts from outside: both come from files that travel (a template edited
// by hand, an archive from a colleague), so both are fuzzed, together.
// - Input starting with byte 0: the rest is a text stored in the archive, printed through a
//   fixed template that uses every tag form; it must never reach the document as markup.
// - Otherwise the input is a template, then, after a byte 0 if there is one, a text the archive
//   holds in several fields of the worked example. Loading and rendering never crash and either
//   succeed or say why; markup stored in the archive never reaches the document, whatever the
//   template does with it (every "<" and ">" of the document comes from the template).
// Coverage of the program's own code needs it instrumented too: configure with clang and
// -DPROVASTA_FUZZ=ON (scripts/fuzz does).
#include "../tests/print/TestArchive.h"
#include "FuzzCheck.h"
#include "print/TemplateRenderer.h"

#include <cstdint>

namespace {

using fuzz::check;

// The same record with its markup characters in the archive texts changed into brackets of the
// same length: every "<" and ">" of the document comes from the template, never from the
// archive, so the two documents hold as many of them.
QString withoutMarkup(QString text)
{
    return text.replace(QLatin1Char('<'), QLatin1Char('('))
        .replace(QLatin1Char('>'), QLatin1Char(')'));
}

void archiveText(const QByteArray &bytes)
{
    TemplateRenderer renderer;
    check(renderer
              .loadText("<p>{{Proprietario}}|{{{Descrizione}}}|{{&Comune}}|{{#Impresa}}{{.}}"
                        "{{/Impresa}}</p>",
                        QStringLiteral("fuzz"))
              .ok());
    ArchiveRecord record;
    const QString value = QString::fromUtf8(bytes);
    for (const char *field : {"Proprietario", "Descrizione", "Comune", "Impresa"})
        record.insert(QString::fromLatin1(field), value);
    QString html;
    check(renderer.render(record, html).ok());
    check(html.startsWith(QLatin1String("<p>")) && html.endsWith(QLatin1String("</p>")));
    const QString inner = html.mid(3, html.size() - 7);
    check(!inner.contains(QLatin1Char('<')) && !inner.contains(QLatin1Char('>')) &&
          !inner.contains(QLatin1Char('"')) && !inner.contains(QLatin1Char('\'')));
}

Esito render(TemplateRenderer &renderer, const QByteArray *archiveValue, bool markup, QString &html)
{
    ArchiveRecord record = TestArchive::workedExample();
    const auto put = [&](const char *field, const QString &value) {
        record.insert(QString::fromLatin1(field), markup ? value : withoutMarkup(value));
    };
    put("Impresa", QStringLiteral("<i id=\"x\">"));
    if (archiveValue) {
        const QString value = QString::fromUtf8(*archiveValue);
        for (const char *field : {"Proprietario", "Descrizione", "Comune"})
            put(field, value);
    }
    return renderer.render(record, html);
}

void templateAndText(const QByteArray &templateText, const QByteArray *archiveValue)
{
    TemplateRenderer renderer;
    const Esito loaded = renderer.loadText(templateText, QStringLiteral("fuzz"));
    if (!loaded.ok()) {
        check(!loaded.errore.isEmpty());
        return;
    }
    QString html;
    const Esito rendered = render(renderer, archiveValue, true, html);
    if (!rendered.ok()) {
        check(!rendered.errore.isEmpty());
        return;
    }
    QString plain;
    check(render(renderer, archiveValue, false, plain).ok());
    check(html.count(QLatin1Char('<')) == plain.count(QLatin1Char('<')) &&
          html.count(QLatin1Char('>')) == plain.count(QLatin1Char('>')));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!bytes.isEmpty() && bytes.at(0) == '\0') {
        archiveText(bytes.mid(1));
        return 0;
    }
    const qsizetype split = bytes.indexOf('\0');
    if (split < 0) {
        templateAndText(bytes, nullptr);
        return 0;
    }
    const QByteArray value = bytes.mid(split + 1);
    templateAndText(bytes.left(split), &value);
    return 0;
}
