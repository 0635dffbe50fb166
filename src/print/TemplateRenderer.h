#pragma once

#include "ArchiveRecord.h"
#include "TemplateData.h"
#include "core/Esito.h"

#include <QMap>
#include <QString>

#include <memory>

// A report template: UTF-8 HTML with Mustache tags ({{Proprietario}}), rendered once per
// archive record. Every archive value is escaped whatever tag the template puts it in, so
// nothing stored in the archive can change the document's markup; what the program inserts
// itself (a diagram) goes in through a name of its own. A template is at most 1 MB and nests
// its sections at most 100 levels (TemplateCheck).
class TemplateRenderer
{
public:
    TemplateRenderer();
    ~TemplateRenderer();
    TemplateRenderer(const TemplateRenderer &) = delete;
    TemplateRenderer &operator=(const TemplateRenderer &) = delete;

    // Finds the template (current directory first, then the installed share folder), reads
    // and parses it. A refusal names the file and what is wrong with it.
    Esito load(const QString &fileName);
    // Parses template text directly; origin names it in messages.
    Esito loadText(const QByteArray &utf8, const QString &origin);

    // The full name of the file last loaded.
    const QString &filePath() const { return m_filePath; }

    // inserts: the program's own HTML by name; a name that an archive value has is ignored.
    Esito render(const ArchiveRecord &record, QString &html,
                 const QMap<QString, QString> &inserts = {});
    // The same with the program's own texts, flags and repeated sections (escaped like archive
    // values); a name that an archive value has is ignored, as for inserts.
    Esito render(const ArchiveRecord &record, QString &html, const QMap<QString, QString> &inserts,
                 const TemplateData &data);

    // What a template sees of a record (DocumentValues): every archive column, texts without
    // their padding blanks, numbers to their printed precision with the decimal comma, the
    // date in words worked out from datainizio, an empty field as a line to fill in, "esito",
    // "datainlettere" and the outcome of the readings "esito_prova" (ReadingsOutcome).
    static QMap<QString, QString> values(const ArchiveRecord &record);
    // The flags a template sees of a record: "ha_letture", the job has readings. A template
    // that shows the readings' outcome is refused for a record whose readings could not be
    // read.
    static QMap<QString, bool> flags(const ArchiveRecord &record);

private:
    struct Parsed;
    std::unique_ptr<Parsed> m_parsed;
    QString m_filePath;
};
