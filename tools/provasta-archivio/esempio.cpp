/*
 * Builds a new archive from the example jobs in stages: the jobs are prepared, the archive is
 * created, the records are appended, and readings are attached to the first one. Each stage runs
 * only if the one before it succeeded, and a failure after creation removes the file.
 */
#include "Commands.h"

#include "core/ExampleJobs.h"
#include "storage/ArchiveFile.h"
#include "storage/ArchiveTexts.h"
#include "storage/ConnectionFile.h"
#include "storage/ReadingsArchive.h"

#include <QFile>
#include <QFileInfo>

// esempio FILE: an archive holding the complete example jobs, the first with the readings of
// its load test.
int runEsempio(const QStringList &args, ToolStreams io)
{
    if (args.size() != 1)
        return 2;
    const QString &file = args[0];
    if (QFileInfo(file).isFile() && ConnectionFile::isConnectionFile(file)) {
        io.err << QStringLiteral("\"%1\" è un file di connessione: l'archivio di esempio è un "
                                 "file nuovo. Un archivio sul server si riempie con \"copia\" "
                                 "da un file.")
                      .arg(file)
               << Qt::endl;
        return 1;
    }
    QList<Lavoro> jobs;
    Esito esito = ExampleJobs::complete(jobs);
    if (esito.ok())
        esito = ReadingsArchive::create(file);
    if (!esito.ok()) {
        io.err << esito.errore << Qt::endl;
        return 1;
    }
    QList<ArchiveFile::Record> records;
    for (const Lavoro &job : jobs)
        records << testiArchivio(job);
    // Appending reports an ArchiveProblem and the other stages an Esito, so both are checked
    // below.
    ArchiveProblem problem;
    {
        // The inner block destroys this object before ReadingsArchive::write() works on the same
        // file.
        ArchiveFile archive(file);
        problem = archive.open();
        if (problem.ok())
            problem = archive.appendRecords(records);
    }
    // A new archive numbers its records from 1, in the order they were added.
    if (problem.ok())
        esito = ReadingsArchive::write(file, 1, ExampleJobs::firstReadings());
    // Failures before this point return without removing anything.
    if (!problem.ok() || !esito.ok()) {
        QFile::remove(file);
        io.err << (problem.ok() ? esito.errore : problem.text) << Qt::endl;
        return 1;
    }
    io.out << QStringLiteral("Creato l'archivio di esempio \"%1\" con %2 lavori.")
                  .arg(file, QString::number(records.size()))
           << Qt::endl;
    return 0;
}
