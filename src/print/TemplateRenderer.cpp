#include "TemplateRenderer.h"

#include "archive/ArchiveColumns.h"
#include "core/StatoLavoro.h"
#include "core/calcoli.h"
#include "core/numeri.h"
#include "ui/RuntimeFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

#include <kainjow/mustache.hpp>

#include <type_traits>

struct TemplateRenderer::Parsed
{
    explicit Parsed(const std::string &text) : tmpl(text) {}
    kainjow::mustache::mustache tmpl;
};

namespace {

// The library writes &apos;, which the rich-text reader does not know: a numeric reference
// prints the apostrophe of "Dell'Acqua" everywhere.
std::string escapeHtml(const std::string &text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char ch : text) {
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

bool isWholeNumberField(const ArchiveColumn::Field &field)
{
    return std::holds_alternative<qint16 Lavoro::*>(field) ||
           std::holds_alternative<qint32 Lavoro::*>(field);
}

// A stored number as the documents print it: the program's own reading of the column, then
// the plain form with the decimal comma whatever the regional settings are.
QString numberForReader(const QString &stored, const ArchiveColumn &column)
{
    if (stored.trimmed().isEmpty())
        return QString();
    const std::optional<double> value = readNumber(VirgolaInPunto(stored));
    if (!value)
        return stored.trimmed();
    if (isWholeNumberField(column.field)) {
        const std::optional<qint32> whole = toLong(*value);
        return whole ? plainForm(*whole) : stored.trimmed();
    }
    QString text = plainForm(*value);
    text.replace(QLocale().decimalPoint(), QStringLiteral(","));
    return text;
}

QString valueForReader(const QString &stored, const ArchiveColumn &column)
{
    switch (column.form) {
    case ArchiveColumn::Form::SignColumn:
    case ArchiveColumn::Form::SignColumnComma:
        return numberForReader(stored, column);
    default:
        return stored.trimmed();
    }
}

// The verdict is not stored: it is given again by the program's own rule on the two stored
// deflections. With either missing no document may state an outcome that was never read.
QString verdictOf(const ArchiveRecord &record)
{
    const QString theoretical = record.value(QStringLiteral("frecciateor"));
    const QString read = record.value(QStringLiteral("frecciamax"));
    if (theoretical.trimmed().isEmpty() || read.trimmed().isEmpty())
        return QStringLiteral("ESITO NON DETERMINABILE: manca la freccia teorica o quella letta");
    StatoLavoro scratch;
    return verificaprova(scratch, theoretical, read);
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
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Esito::rifiuto(QStringLiteral("Impossibile leggere il modello di stampa %1:\n%2")
                                  .arg(path, file.errorString()));
    return loadText(bytes, path);
}

Esito TemplateRenderer::loadText(const QByteArray &utf8, const QString &origin)
{
    m_parsed.reset();
    m_filePath = origin;
    QByteArray text = utf8;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder.decode(text);
    if (decoder.hasError())
        return malformed(origin, QStringLiteral("il file non è un testo UTF-8"));
    if (text.trimmed().isEmpty())
        return malformed(origin, QStringLiteral("il file è vuoto"));
    try {
        auto parsed = std::make_unique<Parsed>(text.toStdString());
        if (!parsed->tmpl.is_valid())
            return malformed(origin, QString::fromStdString(parsed->tmpl.error_message()));
        parsed->tmpl.set_custom_escape(escapeHtml);
        m_parsed = std::move(parsed);
    } catch (const std::exception &e) {
        return malformed(origin, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return malformed(origin, QStringLiteral("errore sconosciuto"));
    }
    return Esito::fatto();
}

Esito TemplateRenderer::render(const ArchiveRecord &record, QString &html)
{
    if (!m_parsed)
        return Esito::rifiuto(QStringLiteral("Nessun modello di stampa caricato."));
    try {
        kainjow::mustache::data context;
        const QMap<QString, QString> fields = values(record);
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            context.set(it.key().toStdString(), it.value().toStdString());
        const std::string out = m_parsed->tmpl.render(context);
        if (!m_parsed->tmpl.is_valid())
            return malformed(m_filePath, QString::fromStdString(m_parsed->tmpl.error_message()));
        html = QString::fromStdString(out);
    } catch (const std::exception &e) {
        return malformed(m_filePath, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return malformed(m_filePath, QStringLiteral("errore sconosciuto"));
    }
    return Esito::fatto();
}

QMap<QString, QString> TemplateRenderer::values(const ArchiveRecord &record)
{
    QMap<QString, QString> out;
    for (const ArchiveColumn &column : ArchiveColumns::all())
        out.insert(column.name, valueForReader(record.value(column.name), column));
    out.insert(QStringLiteral("esito"), verdictOf(record));
    return out;
}
