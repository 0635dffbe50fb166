/*
 * Turns a template's HTML into a text document, and takes the page heading and the PDF's metadata
 * from one archive record. The heading and the metadata read their columns through the same
 * trimming step, so a column of blanks counts as missing and leaves no stray separator in the
 * joined text.
 */
#include "DocumentText.h"

#include "core/Blanks.h"

#include <QFont>
#include <QStringList>
#include <QTextDocument>
#include <QTextOption>

std::unique_ptr<QTextDocument> DocumentText::fromHtml(const QString &html)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 10));
    // Changed on a copy and set back, so the document's other text options keep their defaults.
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(option);
    document->setHtml(html);
    return document;
}

QString DocumentText::stored(const ArchiveRecord &record, const char *column)
{
    return Blanks::trimmed(record.value(QString::fromLatin1(column))).toString();
}

QString DocumentText::headingOf(const QString &title, const ArchiveRecord &record)
{
    QStringList parts{title};
    if (const QString counter = stored(record, "contatore"); !counter.isEmpty())
        parts << QStringLiteral("scheda d'archivio n. ") + counter;
    if (const QString owner = stored(record, "Proprietario"); !owner.isEmpty())
        parts << owner;
    return parts.join(QStringLiteral(" \u2014 "));
}

DocumentMetadata DocumentText::metadataOf(const QString &title, const ArchiveRecord &record)
{
    QStringList building;
    // The order here is the printed order; without an Ubicazione, "Villa" and "Siena" give "Villa,
    // Siena".
    for (const char *column : {"TipoEdificio", "Ubicazione", "Comune"})
        if (const QString text = stored(record, column); !text.isEmpty())
            building << text;
    return {title, stored(record, "collaudatore"), building.join(QStringLiteral(", "))};
}
