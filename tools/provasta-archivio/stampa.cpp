#include "Commands.h"

#include "print/ArchiveReader.h"
#include "print/DocumentPrinter.h"
#include "print/PrintCommand.h"
#include "print/ReportControl.h"
#include "print/SelectionFormula.h"
#include "print/VerbaleReport.h"
#include "ui/Dialogs.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The report control tells its refusals through the dialog seam: here they are kept, to be
// written on standard error.
class KeptMessages : public Dialogs
{
public:
    void message(QWidget *, const QString &text) override { messages << text; }
    QString inputBox(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    std::optional<QString> openFile(QWidget *, const QString &, int) override { return {}; }
    void setPointer(Pointer) override {}

    QStringList messages;
};

QString documentNames()
{
    QStringList names;
    for (const PrintableDocument &document : PrintCommand::documents())
        names << document.name;
    return names.join(QStringLiteral(", "));
}

int fail(ToolStreams io, const QString &message)
{
    io.err << message << Qt::endl;
    return 1;
}

int printed(ToolStreams io, const QString &pdf, const QString &title,
            const PrintableDocument &document, qint64 counter, int pages)
{
    io.out << QStringLiteral("Stampato \"%1\": %2 (%3) del lavoro numero %4, %5.")
                  .arg(pdf, title, document.templateFile)
                  .arg(counter)
                  .arg(pages == 1 ? QStringLiteral("1 pagina")
                                  : QStringLiteral("%1 pagine").arg(pages))
           << Qt::endl;
    return 0;
}

// The test report: the record with the readings of its load test.
int printWithReadings(ToolStreams io, const QString &archive, qint64 counter,
                      const PrintableDocument &document, const QString &pdf)
{
    int pages = 0;
    QString title;
    const Esito esito = VerbaleReport::printArchived(
        archive, counter, VerbaleReport::archiveReadings(), pdf, &pages, &title);
    if (!esito.ok())
        return fail(io, esito.errore);
    return printed(io, pdf, title, document, counter, pages);
}

} // namespace

// stampa ARCHIVIO CONTATORE DOCUMENTO FILE.pdf: one document of one record into a PDF/A file,
// without the program's windows. The archive is only read; the PDF is written whole or not at
// all, replacing an existing file only once complete.
int runStampa(const QStringList &args, ToolStreams io)
{
    if (args.size() != 4)
        return 2;
    const QString &archive = args[0];
    const QString &counterText = args[1];
    const QString &pdf = args[3];
    const PrintableDocument *document = PrintCommand::documentNamed(args[2]);
    if (!document)
        return fail(io, QStringLiteral("Documento sconosciuto: \"%1\". I documenti sono: %2.")
                            .arg(args[2], documentNames()));
    static const QRegularExpression digits(QStringLiteral(R"(^\s*\d+\s*$)"));
    const std::optional<qint64> counter = digits.match(counterText).hasMatch()
                                              ? SelectionFormula::counterOf(counterText)
                                              : std::nullopt;
    if (!counter)
        return fail(io, QStringLiteral("Contatore non valido: \"%1\". Il contatore è il numero "
                                       "del lavoro nell'archivio, per esempio 12.")
                            .arg(counterText));
    if (QFileInfo(pdf).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        return fail(
            io,
            QStringLiteral("Il file da scrivere deve avere l'estensione .pdf: \"%1\".").arg(pdf));

    const QString formula = SelectionFormula::forCounter(*counter);
    SelectionFormula parsed;
    SelectionFormula::parse(formula, parsed);
    QList<ArchiveRecord> records;
    const Esito read = ArchiveReader::read(archive, parsed, records);
    if (!read.ok())
        return fail(io, read.errore);
    if (records.isEmpty())
        return fail(io, QStringLiteral("Nell'archivio \"%1\" non c'è il lavoro numero %2.")
                            .arg(archive)
                            .arg(*counter));

    if (document->withReadings)
        return printWithReadings(io, archive, *counter, *document, pdf);

    KeptMessages messages;
    ReportControl control(messages);
    control.setDestination(ReportControl::Destination::File);
    control.setReportFileName(document->templateFile);
    control.setSelectionFormula(formula);
    control.setDataFile(archive);
    control.setPrintFileName(pdf);
    if (!control.start().ok())
        return fail(io, messages.messages.join(QLatin1Char('\n')));
    return printed(io, pdf, control.printed().metadata.title, *document, *counter,
                   control.pagesWritten());
}
