#pragma once

#include "PrintedDocument.h"
#include "ReportPreview.h"
#include "core/Esito.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class Dialogs;
class QTextDocument;

// The archive window's report control CrystalReport1: it takes the preview geometry, the
// destination, the template, the record-selection formula and the archive file, and on
// "start" reads the records the formula picks and sends them down the one road to a printed
// document (DocumentMaker), then shows it, prints it or writes its PDF. Every failure is a
// message; nothing ends the program.
class ReportControl : public QObject
{
    Q_OBJECT
public:
    enum class Destination
    {
        Window = 0,
        Printer = 1,
        File = 2
    };
    static constexpr int actionStart = 1;

    explicit ReportControl(Dialogs &dialogs, QObject *parent = nullptr);
    ~ReportControl() override;

    void setWindowLeft(int pixels) { m_left = pixels; }
    void setWindowTop(int pixels) { m_top = pixels; }
    void setWindowWidth(int pixels) { m_width = pixels; }
    void setWindowHeight(int pixels) { m_height = pixels; }
    void setDestination(Destination destination) { m_destination = destination; }
    // The template, by bare name (looked for in the current directory, then the share folder).
    void setReportFileName(const QString &name) { m_reportFileName = name; }
    void setSelectionFormula(const QString &formula) { m_formula = formula; }
    // The archive file the records are read from.
    void setDataFile(const QString &file) { m_dataFile = file; }
    // The PDF file written when the destination is File.
    void setPrintFileName(const QString &file) { m_printFileName = file; }
    // Action 1 starts the report; any other value does nothing.
    void setAction(int action);

    int windowLeft() const { return m_left; }
    int windowTop() const { return m_top; }
    int windowWidth() const { return m_width; }
    int windowHeight() const { return m_height; }
    Destination destination() const { return m_destination; }
    const QString &reportFileName() const { return m_reportFileName; }
    const QString &selectionFormula() const { return m_formula; }
    const QString &dataFile() const { return m_dataFile; }

    // Runs the report; a refusal has already been shown to the user.
    Esito start();

    // What the last start produced (nothing when it failed): the HTML of each record, in counter
    // order, and the finished document (all records, each from a new page).
    const QStringList &renderedHtml() const { return m_html; }
    const QTextDocument *document() const { return m_printed.text.get(); }
    const PrintedDocument &printed() const { return m_printed; }
    // The pages of the PDF file the last start wrote (0 when it wrote none).
    int pagesWritten() const { return m_pagesWritten; }
    // The preview window the last start opened, while it is open.
    ReportPreview *preview() const { return m_preview; }

signals:
    void previewOpened(ReportPreview *preview);

private:
    Esito produce();
    Esito deliver();
    void showPreview();

    Dialogs &m_dialogs;
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    Destination m_destination = Destination::Window;
    QString m_reportFileName;
    QString m_formula;
    QString m_dataFile;
    QString m_printFileName;
    QStringList m_html;
    PrintedDocument m_printed;
    int m_pagesWritten = 0;
    QPointer<ReportPreview> m_preview;
};
