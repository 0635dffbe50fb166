#pragma once

#include "PrintedDocument.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>

class Dialogs;
class QPrinter;
class QPrintPreviewWidget;
class QTextDocument;

// The print preview: a window of its own beside the main window, not modal, showing the
// finished document on A4 pages, with printing on any installed printer and export to a PDF
// file. It deletes itself when closed and closes when the program ends.
class ReportPreview : public QWidget
{
    Q_OBJECT
public:
    ReportPreview(PrintedDocument document, Dialogs &dialogs, const QString &reportName,
                  QWidget *parent = nullptr);
    ~ReportPreview() override;

    // Where every document's preview opens, in pixels: beside the main window.
    static QRect documentsPlace() { return QRect(70, 50, 850, 700); }
    // The end of the road to the screen: the printed document in a preview of its own at
    // place, shown. It has no parent but the one given, so that it outlives the window that
    // asked for it.
    static ReportPreview *open(PrintedDocument document, Dialogs &dialogs,
                               const QString &reportName, const QRect &place,
                               QWidget *parent = nullptr);

    const QTextDocument &document() const { return *m_document.text; }
    // The pages as the preview lays them out.
    int pageCount() const;

    void printOnPrinter();
    void exportPdf();

private:
    void buildToolBar();
    void paintPages(QPrinter *printer);

    PrintedDocument m_document;
    Dialogs &m_dialogs;
    QString m_reportName;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget *m_view = nullptr;
};
