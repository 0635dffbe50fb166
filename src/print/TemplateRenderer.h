#pragma once

#include "ArchiveRecord.h"
#include "core/Esito.h"

#include <QMap>
#include <QString>

#include <memory>

// A report template: UTF-8 HTML with Mustache tags ({{Proprietario}}), rendered once per
// archive record. Every value is escaped, so nothing stored in the archive can change the
// document's markup.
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

    Esito render(const ArchiveRecord &record, QString &html);

    // What a template sees of a record: every archive column, texts without their padding
    // blanks, numbers as an Italian reader writes them ("0,5", "450"; an empty number stays
    // empty), and "esito", the outcome of the test by the verdict rule.
    static QMap<QString, QString> values(const ArchiveRecord &record);

private:
    struct Parsed;
    std::unique_ptr<Parsed> m_parsed;
    QString m_filePath;
};
