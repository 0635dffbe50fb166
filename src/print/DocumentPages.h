#pragma once

#include "PrintedDocument.h"

#include <QImage>
#include <QList>
#include <QSizeF>

#include <memory>

class QPainter;
class QPagedPaintDevice;
class QTextBlock;
class QTextDocument;

// A finished document on A4 pages, the same on screen, on paper and in a PDF: the text is laid
// out once at 96 dots per inch with 2 cm margins and scaled to the device, so page breaks never
// depend on where it is printed.
// - A group that the template marks with <a name="insieme"></a> before its first block (a
//   signature block with what it signs) is kept on one page: when it would cross a page end it
//   starts on a new page. A group taller than a page (a long table with its heading) starts on
//   a new page only when its first block would stand alone at the end of one.
// - A record's text of more than one page repeats its heading at the top of every later page
//   and numbers its pages at the bottom, "pagina 1 di 2".
class DocumentPages
{
public:
    static constexpr double layoutDpi = 96;
    static const QString keepTogetherAnchor;

    explicit DocumentPages(const PrintedDocument &document);
    ~DocumentPages();
    DocumentPages(const DocumentPages &) = delete;
    DocumentPages &operator=(const DocumentPages &) = delete;

    int pageCount() const { return int(m_pageParts.size()); }
    // For each page: the part it belongs to, its number within the part and the part's pages.
    struct Page
    {
        int part = 0;
        int number = 1;
        int of = 1;
    };
    Page page(int index) const { return m_pageParts.at(index); }
    // The footer of a page: "pagina 2 di 3", empty for a part of one page.
    QString footer(int index) const;
    // The heading repeated on a page: empty on a part's first page and for a part of one page.
    QString heading(int index) const;
    // The page on which a block of the text is laid (its first line).
    int pageOfBlock(int blockNumber) const;

    // Paints every page on the device, starting a new device page for each after the first.
    void paint(QPainter &painter, QPagedPaintDevice &device) const;

private:
    void layOut();
    void keepGroupsTogether();
    int pageOf(double y) const;
    double bottomOfContentBefore(const QTextBlock &end) const;
    void paintPage(QPainter &painter, int index) const;
    void paintMargins(QPainter &painter, int index, const QRectF &pageOnDevice) const;

    QImage m_layoutDevice;
    std::unique_ptr<QTextDocument> m_text;
    QList<DocumentPart> m_parts;
    QList<DocumentObject> m_objects;
    QSizeF m_pageSize;
    QList<Page> m_pageParts;
};
