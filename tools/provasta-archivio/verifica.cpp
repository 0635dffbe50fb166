#include "Commands.h"

#include "core/LoadTestAnalysis.h"
#include "core/LoadTestReport.h"
#include "storage/ReadingsArchive.h"

// verifica ARCHIVIO CONTATORE: the checks of the record's load test, one "name<TAB>value"
// line each. The outcome is what the lines say: the status is 0 whatever it is, 1 only when
// the checks cannot be made (no such record, no readings, a bad archive).
int runVerifica(const QStringList &args, ToolStreams io)
{
    if (args.size() != 2)
        return 2;
    const QString &archive = args[0];
    const std::optional<qint64> counter = counterArgument(args[1], io);
    if (!counter)
        return 1;
    ReadingsArchive::RecordReadings record;
    const Esito esito = ReadingsArchive::read(archive, *counter, record);
    if (!esito.ok()) {
        io.err << esito.errore << Qt::endl;
        return 1;
    }
    if (!record.hasReadings) {
        io.err << ReadingsArchive::noReadingsMessage(archive, *counter) << Qt::endl;
        return 1;
    }
    const LoadTestAnalysis analysis(record.readings, record.job);
    for (const QString &line : verificaLines(analysis))
        io.out << line << '\n';
    io.out.flush();
    return 0;
}
