/*
 * Places the load-deflection diagram in a QTextDocument as an inline object that is painted when
 * the text is drawn. The HTML carries placeholder(), an image with a reserved name; once the
 * document is built from it, embed() turns those images into objects of type objectType. The
 * document's layout then asks intrinsicSize() for the room and calls drawObject(), provided this
 * object is registered as the handler of that type.
 */
#include "DiagramObject.h"

#include "chart/AnalysisDiagram.h"
#include "chart/LoadDeflectionChart.h"
#include "core/LoadTestAnalysis.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The key that joins placeholder() and embed(): both must use the same name, or the images are not
// found.
const QString kPlaceholderName = QStringLiteral("provasta:diagramma-carico-freccia");
constexpr double kMillimetresPerInch = 25.4;
// A layout without a device of its own measures as the screen does offscreen.
constexpr double kDefaultDpi = 96;

} // namespace

DiagramObject::DiagramObject(LoadDeflectionData data, QObject *parent)
    : QObject(parent), m_data(std::move(data))
{
}

QString DiagramObject::placeholder()
{
    // A paragraph of its own, centred: the image only holds the place until embed().
    return QStringLiteral("<p align=\"center\" style=\"margin-top: 4px; margin-bottom: 4px;\">"
                          "<img src=\"%1\" width=\"%2\" height=\"%3\"></p>")
        .arg(kPlaceholderName)
        .arg(int(widthMm / kMillimetresPerInch * kDefaultDpi))
        .arg(int(heightMm / kMillimetresPerInch * kDefaultDpi));
}

// Returns how many places were converted, 0 when the text holds no placeholder. A second call
// finds none, since the new format is no longer an image format.
int DiagramObject::embed(QTextDocument &text)
{
    // Places are collected first, because changing formats during the walk would alter the
    // fragments being walked. Setting a format adds and removes no characters, so the later
    // positions stay right.
    QList<std::pair<int, int>> places;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat() && format.toImageFormat().name() == kPlaceholderName)
                places << std::pair{fragment.position(), fragment.length()};
        }
    }
    QTextCursor cursor(&text);
    for (const auto &[position, length] : std::as_const(places)) {
        cursor.setPosition(position);
        cursor.setPosition(position + length, QTextCursor::KeepAnchor);
        QTextCharFormat object;
        object.setObjectType(objectType);
        cursor.setCharFormat(object);
    }
    return int(places.size());
}

LoadDeflectionData DiagramObject::dataOf(const LoadTestAnalysis &analysis)
{
    // The same diagram as the readings window shows.
    return diagramData(analysis);
}

// Millimetres become units of the device the layout measures for: 100 mm are about 378 units at 96
// dpi and 1181 at 300. The horizontal resolution serves for both sides.
QSizeF DiagramObject::intrinsicSize(QTextDocument *document, int, const QTextFormat &)
{
    double dpi = kDefaultDpi;
    if (document)
        if (const QPaintDevice *device = document->documentLayout()->paintDevice())
            dpi = device->logicalDpiX();
    const double perMm = dpi / kMillimetresPerInch;
    return QSizeF(widthMm * perMm, heightMm * perMm);
}

// Position and format are ignored, so every embedded place shows the same data, the one given to
// the constructor.
void DiagramObject::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int,
                               const QTextFormat &)
{
    if (painter)
        LoadDeflectionChart::paint(*painter, rect, m_data);
}
