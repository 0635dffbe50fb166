#include "PrintCommand.h"

#include "ReportControl.h"
#include "ReportPreview.h"
#include "SelectionFormula.h"
#include "ui/Dialogs.h"
#include "ui/ProgramEnd.h"

namespace {

// A whole number from text by the tolerant reading. Counters and positions are 64-bit: in
// fewer bits a large counter would wrap onto another record, or onto none.
qint64 wholeNumber(const QString &text)
{
    return SelectionFormula::counterOf(text).value_or(0);
}

// The caption reads "Record: n", or "Record: …" while the records are counted; empty before
// any archive was opened in the window, "Record: 0" with none on show.
bool showsRecord(const QString &caption)
{
    const qsizetype colon = caption.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    const QString position = caption.mid(colon + 1).trimmed();
    return position == QStringLiteral("…") || wholeNumber(position) != 0;
}

ReportControl *reportControlOf(QWidget &archiveWindow, Dialogs &dialogs)
{
    if (auto *control = archiveWindow.findChild<ReportControl *>(QStringLiteral("CrystalReport1")))
        return control;
    return new ReportControl(dialogs, &archiveWindow);
}

} // namespace

const QList<PrintableDocument> &PrintCommand::documents()
{
    static const QList<PrintableDocument> table = {
        {QStringLiteral("docprel"), QStringLiteral("1-  STAMPA DOCUMENTAZIONE PRELIMINARE"),
         QStringLiteral("docprel.rpt")},
        {QStringLiteral("daticol"), QStringLiteral("2-  STAMPA DATI TECNICI DEL COLLAUDO"),
         QStringLiteral("daticol.rpt")},
        {QStringLiteral("RelCol"), QStringLiteral("3-  RELAZIONE DI COLLAUDO"),
         QStringLiteral("RelCol.rpt")},
        {QStringLiteral("Nomina"), QStringLiteral("4-  NOMINA del COLLAUDATORE e ACCETTAZIONE"),
         QStringLiteral("Nomina.rpt")},
        {QStringLiteral("verbale"), QString(), QStringLiteral("verbale.rpt"), true},
    };
    return table;
}

const PrintableDocument *PrintCommand::documentNamed(const QString &name)
{
    for (const PrintableDocument &document : documents())
        if (document.name.compare(name, Qt::CaseInsensitive) == 0)
            return &document;
    return nullptr;
}

QStringList PrintCommand::choiceLines()
{
    QStringList lines;
    for (const PrintableDocument &document : documents())
        if (!document.choiceLine.isEmpty())
            lines << document.choiceLine;
    return lines;
}

QStringList PrintCommand::templateNames()
{
    QStringList names;
    for (const PrintableDocument &document : documents())
        if (!document.choiceLine.isEmpty())
            names << document.templateFile;
    return names;
}

QString PrintCommand::choicePrompt()
{
    QString prompt;
    for (const QString &line : choiceLines())
        prompt += line + QLatin1Char('\n');
    return prompt;
}

void PrintCommand::run(const PrintHost &host)
{
    Dialogs &dialogs = *host.dialogs;
    const std::optional<RecordOnShow> record = host.recordOnShow();
    if (!record || !showsRecord(record->caption)) {
        dialogs.message(host.window, QStringLiteral("MANCA SELEZIONE") + QLatin1Char('\n') +
                                         QStringLiteral("DALL'ARCHIVIO"));
        host.unloadArchiveWindow();
        dialogs.setPointer(Dialogs::Pointer::Arrow);
        return;
    }

    const QString answer = dialogs.inputBox(
        host.window, choicePrompt(), QStringLiteral("SCELTA DI STAMPA"), QStringLiteral("3"));
    if (answer.isEmpty())
        return;
    // Only the exact number of a line ("1" to "4") chooses a document: " 1", "1 " and "1."
    // choose none.
    QStringList numbers;
    for (qsizetype line = 1; line <= choiceLines().size(); ++line)
        numbers << QString::number(line);
    const qsizetype document = numbers.indexOf(answer);
    if (document < 0)
        return;

    ReportControl *control = reportControlOf(*record->owner, dialogs);
    const QRect place = ReportPreview::documentsPlace();
    control->setWindowLeft(place.left());
    control->setWindowTop(place.top());
    control->setWindowWidth(place.width());
    control->setWindowHeight(place.height());
    control->setDestination(ReportControl::Destination::Window);
    control->setReportFileName(templateNames().at(document));
    control->setSelectionFormula(SelectionFormula::forCounter(record->counter));
    // The records are read from the file the archive window has open, the one its record and
    // counter belong to.
    control->setDataFile(record->archive);
    control->setAction(ReportControl::actionStart);
    // The preview has no parent; it closes when the program ends.
    if (ReportPreview *preview = control->preview(); preview && host.programEnd)
        QObject::connect(host.programEnd, &ProgramEnd::ending, preview, &QWidget::close);
}
