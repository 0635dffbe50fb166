#include "Commands.h"

#include "Progress.h"
#include "storage/ArchiveCopy.h"

// copia SORGENTE DESTINAZIONE: every record of an archive and its readings, with their counters,
// into another, empty archive of either kind (file or server), compared with the original
// before it is committed.
// Progress on a terminal; the last line gives the records copied and how many differ.
int runCopia(const QStringList &args, ToolStreams io)
{
    if (args.size() != 2)
        return 2;
    const QString &source = args[0];
    const QString &destination = args[1];
    // A copy that ends within a second shows no progress at all.
    Progress progress(io.err, Progress::isTerminal(io.err), 1000);
    ArchiveCopy::Stage stage = ArchiveCopy::Stage::Copying;
    progress.start(QStringLiteral("Copia"), 0);
    ArchiveCopy::Outcome outcome;
    const Esito esito = ArchiveCopy::run(
        source, destination, outcome, [&](ArchiveCopy::Stage now, qint64 done, qint64 total) {
            if (now != stage || done == 1) {
                stage = now;
                progress.start(now == ArchiveCopy::Stage::Copying ? QStringLiteral("Copia")
                                                                  : QStringLiteral("Controllo"),
                               total);
            }
            progress.step(done);
        });
    progress.finish();
    if (!esito.ok()) {
        io.err << esito.errore << Qt::endl;
        return 1;
    }
    if (outcome.differing > 0)
        io.err << QStringLiteral("La copia non è uguale all'originale: %1.")
                      .arg(outcome.firstDifference)
               << Qt::endl;
    io.out << QStringLiteral("Copiati %1 lavori (e %2 righe di letture) da \"%3\" a \"%4\"; "
                             "riletti e confrontati: %5 uguali, %6 diversi.")
                  .arg(QString::number(outcome.copied), QString::number(outcome.readingRows),
                       source, destination, QString::number(outcome.checked - outcome.differing),
                       QString::number(outcome.differing))
           << Qt::endl;
    return outcome.differing == 0 ? 0 : 1;
}
