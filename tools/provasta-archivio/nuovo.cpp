#include "Commands.h"

#include "storage/ReadingsArchive.h"

// nuovo FILE: an empty archive, with the readings' tables; an existing file is never
// overwritten.
int runNuovo(const QStringList &args, ToolStreams io)
{
    if (args.size() != 1)
        return 2;
    const Esito esito = ReadingsArchive::create(args[0]);
    if (!esito.ok()) {
        io.err << esito.errore << Qt::endl;
        return 1;
    }
    io.out << QStringLiteral("Creato l'archivio vuoto \"%1\".").arg(args[0]) << Qt::endl;
    return 0;
}
