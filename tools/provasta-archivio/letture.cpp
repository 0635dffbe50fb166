#include "Commands.h"

#include "storage/ReadingsArchive.h"

#include <QFileInfo>

// letture ARCHIVIO CONTATORE --importa FILE.csv | --esporta FILE.csv: the readings of one
// record from or into a CSV file. An import replaces the record's gauges and rows in one
// transaction and keeps its settings; an export writes a new file, whole or not at all (a CSV
// that exists may be the only copy of a logger's readings: it is never overwritten).
int runLetture(const QStringList &args, ToolStreams io)
{
    if (args.size() != 4)
        return 2;
    const QString &archive = args[0];
    const QString &option = args[2];
    const QString &csv = args[3];
    const bool importing = option == QLatin1String("--importa");
    if (!importing && option != QLatin1String("--esporta"))
        return 2;
    const std::optional<qint64> counter = counterArgument(args[1], io);
    if (!counter)
        return 1;
    if (!importing && QFileInfo::exists(csv)) {
        io.err << QStringLiteral("Il file \"%1\" esiste già: non viene sovrascritto.").arg(csv)
               << Qt::endl;
        return 1;
    }
    const Esito esito = importing ? ReadingsArchive::importCsv(archive, *counter, csv)
                                  : ReadingsArchive::exportCsv(archive, *counter, csv);
    if (!esito.ok()) {
        io.err << esito.errore << Qt::endl;
        return 1;
    }
    io.out << (importing ? QStringLiteral("Importate nel lavoro numero %2 dell'archivio \"%1\" "
                                          "le letture del file \"%3\".")
                         : QStringLiteral("Esportate le letture del lavoro numero %2 "
                                          "dell'archivio \"%1\" nel file \"%3\"."))
                  .arg(archive, QString::number(*counter), csv)
           << Qt::endl;
    return 0;
}
