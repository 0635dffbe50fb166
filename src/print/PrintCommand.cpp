#include "PrintCommand.h"

#include "ReportControl.h"
#include "ReportPreview.h"
#include "SelectionFormula.h"
#include "archive/ArchiveColumns.h"
#include "archive/ArchiveWindow.h"
#include "core/numeri.h"
#include "ui/Dialogs.h"
#include "ui/ProgramEnd.h"

namespace {

// A whole number from text by the tolerant reading. Counters and positions are read as longs:
// in 16 bits a counter above 32767 would wrap onto another record, or onto none.
qint32 wholeNumber(const QString &text)
{
    const std::optional<double> value = readNumber(text);
    if (!value)
        return 0;
    return toLong(*value).value_or(0);
}

// The caption reads "Record: n"; empty before any archive was opened in the window.
bool recordOnShow(const QString &caption)
{
    const qsizetype colon = caption.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    return wholeNumber(caption.mid(colon + 1)) != 0;
}

ReportControl *reportControlOf(ArchiveWindow &archive, Dialogs &dialogs)
{
    if (auto *control = archive.findChild<ReportControl *>(QStringLiteral("CrystalReport1")))
        return control;
    return new ReportControl(dialogs, &archive);
}

} // namespace

QStringList PrintCommand::choiceLines()
{
    return {QStringLiteral("1-  STAMPA DOCUMENTAZIONE PRELIMINARE"),
            QStringLiteral("2-  STAMPA DATI TECNICI DEL COLLAUDO"),
            QStringLiteral("3-  RELAZIONE DI COLLAUDO"),
            QStringLiteral("4-  NOMINA del COLLAUDATORE e ACCETTAZIONE")};
}

QStringList PrintCommand::templateNames()
{
    return {QStringLiteral("docprel.rpt"), QStringLiteral("daticol.rpt"),
            QStringLiteral("RelCol.rpt"), QStringLiteral("Nomina.rpt")};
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
    ArchiveWindow *archive = host.archiveWindow();
    if (!archive || !recordOnShow(archive->recordCaption())) {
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
    const qint32 counter = wholeNumber(archive->fieldText(ArchiveColumns::counterBox));
    // Only the exact texts "1" to "4" choose a document: " 1", "1 " and "1." choose none.
    const qsizetype document = QStringList{QStringLiteral("1"), QStringLiteral("2"),
                                           QStringLiteral("3"), QStringLiteral("4")}
                                   .indexOf(answer);
    if (document < 0)
        return;

    ReportControl *control = reportControlOf(*archive, dialogs);
    control->setWindowLeft(70);
    control->setWindowTop(50);
    control->setWindowWidth(850);
    control->setWindowHeight(700);
    control->setDestination(ReportControl::Destination::Window);
    control->setReportFileName(templateNames().at(document));
    control->setSelectionFormula(SelectionFormula::forCounter(counter));
    // The records are read from the file the archive window has open, the one its record and
    // counter belong to.
    control->setDataFile(archive->databaseName());
    control->setAction(ReportControl::actionStart);
    // The preview has no parent; it closes when the program ends.
    if (ReportPreview *preview = control->preview(); preview && host.programEnd)
        QObject::connect(host.programEnd, &ProgramEnd::ending, preview, &QWidget::close);
}
