/*
 * Renders laid-out pages into a PDF/A-1b byte array, together with the XMP packet that describes
 * them. Each attempt fixes a creation second, builds the packet from it, starts the painter and
 * paints the pages only if the clock still shows that second; otherwise the attempt is dropped and
 * a new one starts. Text taken from the record is shortened and escaped before it enters the XML,
 * so a value cannot break the packet's markup.
 */
#include "PdfA.h"

#include "DocumentPages.h"
#include "DocumentPrinter.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

namespace {

// Metadata name the document; its text stays in the pages.
constexpr qsizetype kLongestMetadata = 200;
// Bounds the retries in write, which would otherwise go on for as long as the clock kept changing
// between two readings.
constexpr int kAttempts = 5;

// Text for an XML element: escaped, without the characters XML 1.0 cannot hold.
QString xmlText(const QString &text)
{
    QString out;
    // The cut comes before escaping and counts UTF-16 units, so an entity such as "&amp;" is never
    // split, though the escaped result may be longer than the limit.
    const QString cut = text.left(kLongestMetadata);
    for (qsizetype i = 0; i < cut.size(); ++i) {
        const QChar c = cut.at(i);
        // Both halves of a pair are copied in one step; the extra increment keeps the low half
        // from being met alone on the next turn and dropped below.
        if (c.isHighSurrogate() && i + 1 < cut.size() && cut.at(i + 1).isLowSurrogate()) {
            out += c;
            out += cut.at(++i);
            continue;
        }
        const char16_t u = c.unicode();
        // A surrogate that gets here has no partner, as when the cut falls inside a pair: a high
        // half at index 199 is left out. Tab, line feed and carriage return are the control
        // characters below 0x20 that stay.
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF ||
            (u < 0x20 && u != '\t' && u != '\n' && u != '\r'))
            continue;
        switch (u) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString alternative(const QString &element, const QString &text)
{
    // Both arguments go in with a single arg call, so a "%1" inside the text is printed as it
    // stands and not taken for a placeholder. The element name is not escaped and must be a valid
    // XML name.
    return QStringLiteral("   <%1><rdf:Alt><rdf:li xml:lang=\"x-default\">%2</rdf:li></rdf:Alt>"
                          "</%1>\n")
        .arg(element, xmlText(text));
}

} // namespace

QString PdfA::xmpDate(const QDateTime &time)
{
    const QString local = time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    const int offset = time.offsetFromUtc();
    if (offset == 0)
        return local + QLatin1Char('Z');
    // The sign is written separately, so the division works on a positive number: an offset of
    // -12600 seconds is 210 minutes, which gives "-03:30".
    const int minutes = std::abs(offset) / 60;
    return local + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QByteArray PdfA::xmp(const DocumentMetadata &metadata, const QDateTime &created)
{
    // Formatted once and used for the creation, modification and metadata dates, so the three
    // cannot differ.
    const QString date = xmpDate(created);
    QString x;
    x += QStringLiteral("<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                        "  <rdf:Description rdf:about=\"\" "
                        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
                        "   <dc:format>application/pdf</dc:format>\n");
    x += alternative(QStringLiteral("dc:title"), metadata.title);
    // An empty author or subject leaves its element out altogether, while the title is written
    // even when empty.
    if (!metadata.author.isEmpty())
        x += QStringLiteral("   <dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator>\n")
                 .arg(xmlText(metadata.author));
    if (!metadata.subject.isEmpty())
        x += alternative(QStringLiteral("dc:description"), metadata.subject);
    // The arg call applies to this last literal alone, so percent signs in the title, author or
    // subject already appended are not touched. Part 1 and conformance B must match the PDF
    // version that write sets on the writer.
    x += QStringLiteral("  </rdf:Description>\n"
                        "  <rdf:Description rdf:about=\"\" "
                        "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
                        "   <xmp:CreatorTool>%1</xmp:CreatorTool>\n"
                        "   <xmp:CreateDate>%2</xmp:CreateDate>\n"
                        "   <xmp:ModifyDate>%2</xmp:ModifyDate>\n"
                        "   <xmp:MetadataDate>%2</xmp:MetadataDate>\n"
                        "  </rdf:Description>\n"
                        "  <rdf:Description rdf:about=\"\" "
                        "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
                        "   <pdf:Producer>%3</pdf:Producer>\n"
                        "  </rdf:Description>\n"
                        "  <rdf:Description rdf:about=\"\" "
                        "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
                        "   <pdfaid:part>1</pdfaid:part>\n"
                        "   <pdfaid:conformance>B</pdfaid:conformance>\n"
                        "  </rdf:Description>\n"
                        " </rdf:RDF>\n"
                        "</x:xmpmeta>\n"
                        "<?xpacket end=\"w\"?>")
             .arg(DocumentPrinter::creator(), date,
                  // Qt names itself so in the document information.
                  QStringLiteral("Qt ") + QString::fromLatin1(qVersion()));
    return x.toUtf8();
}

Esito PdfA::write(const DocumentPages &pages, const DocumentMetadata &metadata, QByteArray &pdf)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Buffer and writer are new on each attempt, so nothing of an abandoned file gets into the
        // next one.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        DocumentPrinter::setUpA4(writer);
        writer.setResolution(300);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        writer.setCreator(DocumentPrinter::creator());
        writer.setTitle(metadata.title.left(kLongestMetadata));
        // Qt dates the document when painting begins: a second that turns in between makes the
        // two dates differ, and the file is made again.
        const QDateTime created = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
        writer.setDocumentXmpMetadata(xmp(metadata, created));
        QPainter painter;
        if (!painter.begin(&writer))
            return Esito::rifiuto(QStringLiteral("Impossibile preparare il documento PDF."));
        // The second is read again after painting has begun: if it still equals the one in the
        // XMP, the date Qt took in between is the same.
        const bool sameSecond = QDateTime::currentSecsSinceEpoch() == created.toSecsSinceEpoch();
        if (sameSecond)
            pages.paint(painter, writer);
        // Ending the painter completes the PDF, so the buffer must not be read before this. The
        // caller's pdf is assigned only on success and keeps its old content on a refusal.
        painter.end();
        if (sameSecond) {
            pdf = buffer.data();
            return Esito::fatto();
        }
    }
    // Reached only when all the attempts saw the second change; a painter that cannot begin
    // returns at once, without a retry.
    return Esito::rifiuto(QStringLiteral("Impossibile datare il documento PDF: l'orologio del "
                                         "sistema cambia di continuo."));
}
