#include "DocumentPages.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>

#include <cmath>

const QString DocumentPages::keepTogetherAnchor = QStringLiteral("insieme");

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr double kPaperWidthMm = 210;
constexpr double kPaperHeightMm = 297;
constexpr double kMarginMm = 20;
// The repeated heading and the page number stand in the top and bottom margins.
constexpr double kHeadingTopMm = 9;
constexpr double kHeadingRuleMm = 15;
constexpr double kFooterFromBottomMm = 13;
constexpr double kMarginTextPoints = 8;
constexpr qsizetype kLongestMarginText = 300;

double layoutUnits(double millimetres)
{
    return millimetres / kMillimetresPerInch * DocumentPages::layoutDpi;
}

bool startsGroup(const QTextBlock &block)
{
    if (block.charFormat().anchorNames().contains(DocumentPages::keepTogetherAnchor))
        return true;
    const QTextBlock::iterator first = block.begin();
    return !first.atEnd() &&
           first.fragment().charFormat().anchorNames().contains(DocumentPages::keepTogetherAnchor);
}

// The frame of the root frame that holds the block (a table), or nullptr for a block of its own.
QTextFrame *outerFrameOf(const QTextBlock &block, QTextFrame *root)
{
    QTextFrame *frame = QTextCursor(block).currentFrame();
    while (frame && frame != root && frame->parentFrame() != root)
        frame = frame->parentFrame();
    return frame == root ? nullptr : frame;
}

// Where a block's text stands. A line that would cross a page's end is moved down to the next
// page inside the block's own layout, which the block's bounding rectangle does not show: a
// block that begins at the very end of a page has its text on the next one.
QRectF textRectOf(const QTextBlock &block, QAbstractTextDocumentLayout *layout)
{
    const QRectF rect = layout->blockBoundingRect(block);
    const QTextLayout *text = block.layout();
    if (!text || text->lineCount() == 0)
        return rect;
    const QTextLine first = text->lineAt(0);
    const QTextLine last = text->lineAt(text->lineCount() - 1);
    // The rectangle starts where the block's layout does, in the document's coordinates also
    // for a block in a table's cell; the lines stand below that.
    const double top = rect.top() + first.y();
    const double bottom = rect.top() + last.y() + last.height();
    return QRectF(rect.left(), top, rect.width(), bottom - top);
}

// Where the first text after a block stands: the next block with text, or a table's first cell.
// Negative when nothing follows.
double topOfWhatFollows(const QTextBlock &block, QAbstractTextDocumentLayout *layout,
                        QTextFrame *root)
{
    for (QTextBlock b = block.next(); b.isValid(); b = b.next())
        if (outerFrameOf(b, root) || !b.text().trimmed().isEmpty())
            return textRectOf(b, layout).top();
    return -1;
}

void breakBefore(const QTextBlock &block)
{
    QTextCursor cursor(block);
    QTextBlockFormat format = cursor.blockFormat();
    format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
    cursor.setBlockFormat(format);
}

} // namespace

DocumentPages::DocumentPages(const PrintedDocument &document)
    : m_layoutDevice(1, 1, QImage::Format_RGB32), m_parts(document.parts),
      m_objects(document.objects)
{
    // A device of its own at 96 dpi: the layout is the same whatever screen the program has.
    const int dotsPerMetre = int(std::lround(layoutDpi / 0.0254));
    m_layoutDevice.setDotsPerMeterX(dotsPerMetre);
    m_layoutDevice.setDotsPerMeterY(dotsPerMetre);
    // The text is laid out once, as it comes into a copy whose layout already has its page, its
    // device and the objects: a layout made for a text lays it all out for the screen, in
    // steps, and laying it out again while a step is pending can leave paragraphs without lines,
    // which print as nothing. The copy is made as QTextDocument::clone makes it, from the whole
    // text as a fragment, with the settings that shape the layout.
    m_text = std::make_unique<QTextDocument>();
    const QTextDocument &source = *document.text;
    m_text->setDefaultFont(source.defaultFont());
    m_text->setDefaultTextOption(source.defaultTextOption());
    m_text->setIndentWidth(source.indentWidth());
    m_text->setUseDesignMetrics(true);
    QTextFrameFormat root = source.rootFrame()->frameFormat();
    root.setMargin(layoutUnits(kMarginMm));
    m_text->rootFrame()->setFrameFormat(root);
    m_pageSize = QSizeF(layoutUnits(kPaperWidthMm), layoutUnits(kPaperHeightMm));
    m_text->setPageSize(m_pageSize);
    QAbstractTextDocumentLayout *layout = m_text->documentLayout();
    // A layout of its own knows no object until told, as the copy of the text is new.
    for (const DocumentObject &object : std::as_const(m_objects))
        layout->registerHandler(object.type, object.handler.get());
    layout->setPaintDevice(&m_layoutDevice);
    // The empty copy's own first layout, finished, so that the text coming in is laid out
    // whole rather than in steps.
    layout->documentSize();
    if (!source.isEmpty())
        QTextCursor(m_text.get()).insertFragment(QTextDocumentFragment(&source));
    if (m_parts.isEmpty())
        m_parts << DocumentPart{0, QString()};
    keepGroupsTogether();
    layOut();
}

DocumentPages::~DocumentPages() = default;

int DocumentPages::pageOf(double y) const
{
    return std::max(0, int(std::floor(y / m_pageSize.height())));
}

int DocumentPages::pageOfBlock(int blockNumber) const
{
    const QTextBlock block = m_text->findBlockByNumber(blockNumber);
    if (!block.isValid())
        return 0;
    return pageOf(textRectOf(block, m_text->documentLayout()).top());
}

// The bottom of what stands before end (or before the end of the text): the last table, or the
// last block with text, so that an empty line pushed to the next page does not count.
double DocumentPages::bottomOfContentBefore(const QTextBlock &end) const
{
    QAbstractTextDocumentLayout *layout = m_text->documentLayout();
    for (QTextBlock b = end.isValid() ? end.previous() : m_text->lastBlock(); b.isValid();
         b = b.previous()) {
        if (QTextFrame *frame = outerFrameOf(b, m_text->rootFrame()))
            return layout->frameBoundingRect(frame).bottom();
        if (!b.text().trimmed().isEmpty())
            return textRectOf(b, layout).bottom();
    }
    return 0;
}

void DocumentPages::keepGroupsTogether()
{
    QList<int> boundaries;
    for (const DocumentPart &part : std::as_const(m_parts))
        boundaries << part.firstBlock;
    QList<QTextBlock> starts;
    for (QTextBlock b = m_text->begin(); b.isValid(); b = b.next())
        if (startsGroup(b) && !outerFrameOf(b, m_text->rootFrame())) {
            starts << b;
            boundaries << b.blockNumber();
        }
    std::sort(boundaries.begin(), boundaries.end());

    const double body = m_pageSize.height() - 2 * layoutUnits(kMarginMm);
    QAbstractTextDocumentLayout *layout = m_text->documentLayout();
    for (const QTextBlock &start : std::as_const(starts)) {
        // A group runs to the next group or the next record.
        const auto next =
            std::upper_bound(boundaries.cbegin(), boundaries.cend(), start.blockNumber());
        const QTextBlock end =
            next == boundaries.cend() ? QTextBlock() : m_text->findBlockByNumber(*next);
        const double top = textRectOf(start, layout).top();
        const double bottom = bottomOfContentBefore(end);
        if (bottom - top > body) {
            // Too tall for one page (a long table and its heading): the first block stays with
            // what follows it.
            const double follows = topOfWhatFollows(start, layout, m_text->rootFrame());
            if (follows >= 0 && pageOf(top) != pageOf(follows))
                breakBefore(start);
        } else if (pageOf(top) != pageOf(bottom - 1)) {
            breakBefore(start);
        }
    }
}

void DocumentPages::layOut()
{
    const int pages = std::max(1, m_text->pageCount());
    QList<int> firstPages;
    for (const DocumentPart &part : std::as_const(m_parts))
        firstPages << pageOfBlock(part.firstBlock);
    firstPages.first() = 0;
    m_pageParts.clear();
    for (int p = 0; p < pages; ++p) {
        int part = 0;
        while (part + 1 < firstPages.size() && firstPages[part + 1] <= p)
            ++part;
        const int last = part + 1 < firstPages.size() ? firstPages[part + 1] : pages;
        m_pageParts << Page{part, p - firstPages[part] + 1, std::max(1, last - firstPages[part])};
    }
}

QString DocumentPages::footer(int index) const
{
    const Page p = page(index);
    if (p.of < 2)
        return QString();
    return QStringLiteral("pagina %1 di %2").arg(p.number).arg(p.of);
}

QString DocumentPages::heading(int index) const
{
    const Page p = page(index);
    if (p.of < 2 || p.number < 2)
        return QString();
    return m_parts.at(p.part).heading;
}

void DocumentPages::paint(QPainter &painter, QPagedPaintDevice &device) const
{
    const double scaleX = device.logicalDpiX() / layoutDpi;
    const double scaleY = device.logicalDpiY() / layoutDpi;
    // The painter starts at the printable area; the layout is measured from the paper's corner.
    const QPageLayout pageLayout = device.pageLayout();
    const QPointF paperCorner = pageLayout.fullRectPixels(device.logicalDpiX()).topLeft() -
                                pageLayout.paintRectPixels(device.logicalDpiX()).topLeft();
    const QRectF pageOnDevice(paperCorner,
                              QSizeF(m_pageSize.width() * scaleX, m_pageSize.height() * scaleY));
    for (int index = 0; index < pageCount(); ++index) {
        if (index > 0)
            device.newPage();
        painter.save();
        painter.translate(paperCorner);
        painter.scale(scaleX, scaleY);
        paintPage(painter, index);
        painter.restore();
        paintMargins(painter, index, pageOnDevice);
    }
}

void DocumentPages::paintPage(QPainter &painter, int index) const
{
    const QRectF view(0, index * m_pageSize.height(), m_pageSize.width(), m_pageSize.height());
    painter.save();
    painter.translate(0, -view.top());
    painter.setClipRect(view);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = view;
    context.palette.setColor(QPalette::Text, Qt::black);
    m_text->documentLayout()->draw(&painter, context);
    painter.restore();
}

void DocumentPages::paintMargins(QPainter &painter, int index, const QRectF &page) const
{
    const QString top = heading(index);
    const QString bottom = footer(index);
    if (top.isEmpty() && bottom.isEmpty())
        return;
    const double perMm = page.width() / kPaperWidthMm;
    const QRectF line(page.left() + kMarginMm * perMm, 0, page.width() - 2 * kMarginMm * perMm, 0);
    painter.save();
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(kMarginTextPoints);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(font, painter.device());
    if (!top.isEmpty()) {
        const QRectF box(line.left(), page.top() + kHeadingTopMm * perMm, line.width(),
                         metrics.height() * 1.2);
        // A line holds some hundred characters: only those are measured for the ellipsis.
        painter.drawText(
            box, Qt::AlignHCenter | Qt::AlignTop,
            metrics.elidedText(top.left(kLongestMarginText), Qt::ElideRight, box.width()));
        QPen rule(QColor(0x55, 0x55, 0x55));
        rule.setWidthF(0.25 * perMm);
        painter.setPen(rule);
        const double y = page.top() + kHeadingRuleMm * perMm;
        painter.drawLine(QPointF(line.left(), y), QPointF(line.right(), y));
        painter.setPen(Qt::black);
    }
    if (!bottom.isEmpty()) {
        const QRectF box(line.left(), page.bottom() - kFooterFromBottomMm * perMm, line.width(),
                         metrics.height() * 1.2);
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, bottom);
    }
    painter.restore();
}
