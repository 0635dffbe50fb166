/*
 * Shows a finished document in a window that owns both the document and the printer object its
 * pages are laid out for. The view asks for pages through paintRequested, and paintPages() draws
 * them from the stored document; the toolbar drives the view's zoom, printing, PDF export and
 * closing. Printing and export work from the same stored document, not from the pages on screen.
 */
#include "ReportPreview.h"

#include "DocumentPages.h"
#include "DocumentPrinter.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

ReportPreview::ReportPreview(PrintedDocument document, Dialogs &dialogs, const QString &reportName,
                             QWidget *parent)
    : QWidget(parent, Qt::Window), m_document(std::move(document)), m_dialogs(dialogs),
      m_reportName(reportName), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::NonModal);
    setWindowTitle(QStringLiteral("Anteprima di stampa - %1").arg(reportName));
    // The page is set up before the view is built on this printer, because the view takes paper
    // size and orientation from it.
    DocumentPrinter::setUpA4(*m_printer);

    m_view = new QPrintPreviewWidget(m_printer.get(), this);
    m_view->setObjectName(QStringLiteral("PreviewPages"));
    // The view draws nothing of its own: without this connection the pages would stay blank.
    connect(m_view, &QPrintPreviewWidget::paintRequested, this, &ReportPreview::paintPages);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Must follow the creation of the layout, which it reaches through layout(), and precede the
    // view's addWidget, so that the bar sits above the pages.
    buildToolBar();
    layout->addWidget(m_view);
    m_view->fitToWidth();

    // The preview has no parent that would take it down: it goes with the program.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QWidget::close);
}

ReportPreview::~ReportPreview() = default;

ReportPreview *ReportPreview::open(PrintedDocument document, Dialogs &dialogs,
                                   const QString &reportName, const QRect &place, QWidget *parent)
{
    // No caller has to delete it: closing the window does. A pointer kept for later can therefore
    // dangle unless it is a QPointer.
    auto *preview = new ReportPreview(std::move(document), dialogs, reportName, parent);
    preview->setGeometry(place);
    preview->show();
    return preview;
}

void ReportPreview::buildToolBar()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("PreviewToolBar"));
    // The slots capture this without a context object. That holds because the actions belong to
    // the bar and the bar to this window, so they cannot fire after it is gone.
    auto add = [bar](const QString &name, const QString &text, auto slot) {
        QAction *action = bar->addAction(text);
        action->setObjectName(name);
        QObject::connect(action, &QAction::triggered, slot);
        return action;
    };
    add(QStringLiteral("actStampa"), QStringLiteral("Stampa..."), [this] { printOnPrinter(); });
    add(QStringLiteral("actPdf"), QStringLiteral("Esporta PDF..."), [this] { exportPdf(); });
    bar->addSeparator();
    add(QStringLiteral("actPagina"), QStringLiteral("Pagina intera"),
        [this] { m_view->fitInView(); });
    add(QStringLiteral("actLarghezza"), QStringLiteral("Larghezza pagina"),
        [this] { m_view->fitToWidth(); });
    add(QStringLiteral("actIngrandisci"), QStringLiteral("Ingrandisci"),
        [this] { m_view->zoomIn(); });
    add(QStringLiteral("actRiduci"), QStringLiteral("Riduci"), [this] { m_view->zoomOut(); });
    bar->addSeparator();
    add(QStringLiteral("actChiudi"), QStringLiteral("Chiudi"), [this] { close(); });
    layout()->addWidget(bar);
}

void ReportPreview::paintPages(QPrinter *printer)
{
    const DocumentPages pages(m_document);
    QPainter painter(printer);
    pages.paint(painter, *printer);
}

int ReportPreview::pageCount() const
{
    // Forces a fresh layout first, since the view counts only pages already generated; before the
    // first display it would report none. Each call therefore repaints the whole document.
    m_view->updatePreview();
    return m_view->pageCount();
}

void ReportPreview::printOnPrinter()
{
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        m_dialogs.message(this, QStringLiteral("Nessuna stampante installata.\n"
                                               "Per avere il documento usare \"Esporta PDF...\"."));
        return;
    }
    // A printer of its own, not m_printer: what the user picks in the dialog must not change the
    // layout of the open preview.
    QPrinter printer(QPrinter::HighResolution);
    DocumentPrinter::setUpA4(printer);
    printer.setDocName(m_reportName);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Stampa"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const Esito esito = DocumentPrinter::toPrinter(m_document, printer);
    if (!esito.ok())
        m_dialogs.message(this, esito.errore);
}

void ReportPreview::exportPdf()
{
    // Only the last suffix is replaced: "scheda.html" suggests "scheda.pdf" and "a.b.html"
    // suggests "a.b.pdf", in the current directory.
    const QString suggested = QDir::current().filePath(QFileInfo(m_reportName).completeBaseName() +
                                                       QStringLiteral(".pdf"));
    const std::optional<QString> file =
        m_dialogs.saveFile(this, QStringLiteral("File PDF (*.pdf)|*.pdf"), suggested);
    // No file name means the user cancelled, which ends without a message.
    if (!file)
        return;
    const Esito esito = DocumentPrinter::toPdf(m_document, *file);
    if (!esito.ok())
        m_dialogs.message(this, esito.errore);
}
