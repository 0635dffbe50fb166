#include "TemplateRenderer.h"

#include "DocumentValues.h"
#include "ReadingsOutcome.h"
#include "TemplateCheck.h"
#include "ui/RuntimeFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <kainjow/mustache.hpp>

#include <algorithm>
#include <unordered_map>

struct TemplateRenderer::Parsed
{
    explicit Parsed(const std::string &text) : tmpl(text) {}
    kainjow::mustache::mustache tmpl;
    std::string source;
    // The template shows the outcome of the readings ({{esito_prova}} or a section on
    // {{#ha_letture}}).
    bool showsOutcome = false;
};

namespace {

// Follows a value that ends with a full stop, until the page is made: a template's own full
// stop right after it is dropped ("S.r.l." then "." prints "S.r.l."). A character of the
// private use area, which no value brings in unescaped (escapeHtml).
const std::string kEndsWithFullStop = "\xEE\x80\x80"; // U+E000
const std::string kPrivateMarkEscaped = "&#57344;";

// The library writes &apos;, which the rich-text reader does not know: a numeric reference
// prints the apostrophe of "Dell'Acqua" everywhere.
std::string escapeHtml(const std::string &text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (text.compare(i, kEndsWithFullStop.size(), kEndsWithFullStop) == 0) {
            out += kPrivateMarkEscaped;
            i += kEndsWithFullStop.size() - 1;
            continue;
        }
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += ch;
            break;
        }
    }
    return out;
}

// The longest value and the largest list of each name: what a tag or a section of that name
// gives when rendered, for TemplateCheck::output.
struct Sizes
{
    std::unordered_map<std::string, qint64> lengths;
    std::unordered_map<std::string, qint64> lists;

    void value(const std::string &name, qint64 length)
    {
        qint64 &longest = lengths[name];
        longest = std::max(longest, length);
    }
    void list(const std::string &name, qint64 size)
    {
        qint64 &largest = lists[name];
        largest = std::max(largest, size);
    }
    static qint64 of(const std::unordered_map<std::string, qint64> &map, const std::string &name)
    {
        // A dotted name ("righe.letture") repeats at most as its largest part.
        qint64 size = 0;
        std::size_t from = 0;
        while (from <= name.size()) {
            std::size_t dot = name.find('.', from);
            if (dot == std::string::npos)
                dot = name.size();
            if (const auto it = map.find(name.substr(from, dot - from)); it != map.end())
                size = std::max(size, it->second);
            from = dot + 1;
        }
        return size;
    }
};

void setText(kainjow::mustache::data &context, Sizes &sizes, const QString &name,
             const std::string &text)
{
    const std::string key = name.toStdString();
    sizes.value(key, qint64(text.size()));
    context.set(key, text);
}

// A text of the archive or of the program, escaped, and marked when it ends with a full stop.
void setValue(kainjow::mustache::data &context, Sizes &sizes, const QString &name,
              const QString &value)
{
    std::string text = escapeHtml(value.toStdString());
    if (!text.empty() && text.back() == '.')
        text += kEndsWithFullStop;
    setText(context, sizes, name, text);
}

// Drops the template's full stop that follows a value ending with one, across the end tags
// between them ("<b>S.r.l.</b>." prints "<b>S.r.l.</b>"), and every mark. A run of full stops
// in the template (an ellipsis) is the template's own and stays.
std::string joinFullStops(const std::string &page)
{
    std::string out;
    out.reserve(page.size());
    std::size_t from = 0;
    while (true) {
        const std::size_t mark = page.find(kEndsWithFullStop, from);
        if (mark == std::string::npos) {
            out.append(page, from, std::string::npos);
            return out;
        }
        out.append(page, from, mark - from);
        std::size_t next = mark + kEndsWithFullStop.size();
        std::size_t after = next;
        while (page.compare(after, 2, "</") == 0) {
            const std::size_t close = page.find('>', after);
            if (close == std::string::npos)
                break;
            after = close + 1;
        }
        if (after < page.size() && page[after] == '.' &&
            (after + 1 >= page.size() || page[after + 1] != '.')) {
            out.append(page, next, after - next);
            next = after + 1;
        }
        from = next;
    }
}

kainjow::mustache::data contextOf(const TemplateData &data, Sizes &sizes)
{
    kainjow::mustache::data context;
    for (auto it = data.texts.cbegin(); it != data.texts.cend(); ++it)
        setValue(context, sizes, it.key(), it.value());
    for (auto it = data.flags.cbegin(); it != data.flags.cend(); ++it)
        context.set(it.key().toStdString(), kainjow::mustache::data(it.value()));
    for (auto it = data.lists.cbegin(); it != data.lists.cend(); ++it) {
        kainjow::mustache::data list(kainjow::mustache::data::type::list);
        for (const TemplateData &item : it.value())
            list.push_back(contextOf(item, sizes));
        sizes.list(it.key().toStdString(), it.value().size());
        context.set(it.key().toStdString(), list);
    }
    return context;
}

bool showsOutcome(const QString &source)
{
    static const QRegularExpression tag(
        QStringLiteral(R"(\{\{\s*[#^/&{]?\s*(%1|%2)\s*\})")
            .arg(ReadingsOutcome::outcomeName(), ReadingsOutcome::flagName()));
    return tag.match(source).hasMatch();
}

Esito malformed(const QString &origin, const QString &cause)
{
    return Esito::rifiuto(
        QStringLiteral("Il modello di stampa %1 non è valido:\n%2").arg(origin, cause));
}

} // namespace

TemplateRenderer::TemplateRenderer() = default;
TemplateRenderer::~TemplateRenderer() = default;

Esito TemplateRenderer::load(const QString &fileName)
{
    m_parsed.reset();
    const QString path =
        QFileInfo(fileName).isAbsolute() ? fileName : RuntimeFiles::locate(fileName);
    m_filePath = path;
    if (!QFileInfo(path).isFile())
        return Esito::rifiuto(
            QStringLiteral("Modello di stampa non trovato: %1\nCercato in: %2")
                .arg(fileName, RuntimeFiles::searchFolders().join(QStringLiteral(", "))));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Esito::rifiuto(QStringLiteral("Impossibile leggere il modello di stampa %1:\n%2")
                                  .arg(path, file.errorString()));
    const Esito size = TemplateCheck::size(file.size(), path);
    if (!size.ok())
        return size;
    // Read one byte past the limit: a file that grew since its size was taken is refused too.
    const QByteArray bytes = file.read(TemplateCheck::maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return Esito::rifiuto(QStringLiteral("Impossibile leggere il modello di stampa %1:\n%2")
                                  .arg(path, file.errorString()));
    return loadText(bytes, path);
}

Esito TemplateRenderer::loadText(const QByteArray &utf8, const QString &origin)
{
    m_parsed.reset();
    m_filePath = origin;
    const Esito size = TemplateCheck::size(utf8.size(), origin);
    if (!size.ok())
        return size;
    QByteArray text = utf8;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder.decode(text);
    if (decoder.hasError())
        return malformed(origin, QStringLiteral("il file non è un testo UTF-8"));
    if (text.trimmed().isEmpty())
        return malformed(origin, QStringLiteral("il file è vuoto"));
    const std::string source = text.toStdString();
    const Esito nesting = TemplateCheck::nesting(source, origin);
    if (!nesting.ok())
        return nesting;
    const Esito markup = TemplateCheck::markup(source, origin, false);
    if (!markup.ok())
        return markup;
    try {
        auto parsed = std::make_unique<Parsed>(source);
        if (!parsed->tmpl.is_valid())
            return malformed(origin,
                             TemplateCheck::italianError(source, parsed->tmpl.error_message()));
        // Archive values go in escaped already, whatever the tag ({{x}}, {{{x}}}, {{&x}}); the
        // library escapes nothing more, so what the program inserts itself goes in as it is.
        parsed->tmpl.set_custom_escape([](const std::string &s) { return s; });
        parsed->source = source;
        parsed->showsOutcome = showsOutcome(decoded);
        m_parsed = std::move(parsed);
    } catch (const std::exception &e) {
        return malformed(origin, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return malformed(origin, QStringLiteral("errore sconosciuto"));
    }
    return Esito::fatto();
}

Esito TemplateRenderer::render(const ArchiveRecord &record, QString &html,
                               const QMap<QString, QString> &inserts)
{
    return render(record, html, inserts, TemplateData());
}

Esito TemplateRenderer::render(const ArchiveRecord &record, QString &html,
                               const QMap<QString, QString> &inserts, const TemplateData &data)
{
    if (!m_parsed)
        return Esito::rifiuto(QStringLiteral("Nessun modello di stampa caricato."));
    if (m_parsed->showsOutcome) {
        const Esito readable = ReadingsOutcome::readable(record);
        if (!readable.ok())
            return readable;
    }
    try {
        TemplateData own = data;
        const QMap<QString, QString> fields = values(record);
        const QMap<QString, bool> recordFlags = flags(record);
        for (const QString &name : fields.keys() + recordFlags.keys()) {
            own.texts.remove(name);
            own.flags.remove(name);
            own.lists.remove(name);
        }
        own.flags.insert(recordFlags);
        Sizes sizes;
        kainjow::mustache::data context = contextOf(own, sizes);
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            setValue(context, sizes, it.key(), it.value());
        // The program's own markup, each under a name of its own that no archive value has.
        for (auto it = inserts.cbegin(); it != inserts.cend(); ++it)
            if (!fields.contains(it.key()))
                setText(context, sizes, it.key(), it.value().toStdString());
        // Sections repeated inside each other multiply: the whole is measured before any of it
        // is made.
        const TemplateCheck::OutputSizes measure{
            [&sizes](const std::string &name) { return Sizes::of(sizes.lists, name); },
            [&sizes](const std::string &name) { return Sizes::of(sizes.lengths, name); }};
        const Esito bounded = TemplateCheck::output(m_parsed->source, measure, m_filePath);
        if (!bounded.ok())
            return bounded;
        const std::string out = m_parsed->tmpl.render(context);
        if (!m_parsed->tmpl.is_valid())
            return malformed(m_filePath, TemplateCheck::italianError(
                                             m_parsed->source, m_parsed->tmpl.error_message()));
        const Esito laidOut = TemplateCheck::markup(out, m_filePath, true);
        if (!laidOut.ok())
            return laidOut;
        html = QString::fromStdString(joinFullStops(out));
    } catch (const std::exception &e) {
        return malformed(m_filePath, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return malformed(m_filePath, QStringLiteral("errore sconosciuto"));
    }
    return Esito::fatto();
}

QMap<QString, QString> TemplateRenderer::values(const ArchiveRecord &record)
{
    return DocumentValues::of(record);
}

QMap<QString, bool> TemplateRenderer::flags(const ArchiveRecord &record)
{
    return {{ReadingsOutcome::flagName(), ReadingsOutcome::hasReadings(record)}};
}
