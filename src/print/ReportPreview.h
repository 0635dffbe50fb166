#pragma once

#include "PrintedDocument.h"

#include <QPointer>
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
