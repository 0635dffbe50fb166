// provasta-archivio: the archive files Provasta works on, from the command line.

#include "Commands.h"

#include <QCoreApplication>

#include <functional>

namespace {

struct Command
{
    const char *name;
    std::function<int(const QStringList &, ToolStreams)> run;
};

const Command kCommands[] = {
    {"nuovo", runNuovo},
    {"esempio", runEsempio},
};

const char *const kHelp =
    "Uso: provasta-archivio COMANDO ARGOMENTI\n"
    "\n"
    "Crea e tratta i file archivio di Provasta (database SQLite con la tabella Provasta).\n"
    "Un file che esiste già non viene mai sovrascritto.\n"
    "\n"
    "Comandi:\n"
    "  nuovo FILE     crea un archivio vuoto\n"
    "  esempio FILE   crea un archivio con alcuni lavori completi di esempio\n"
    "  --help         mostra questo aiuto\n"
    "\n"
    "Esempio:\n"
    "  provasta-archivio nuovo lavori.mdb\n";

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 1 &&
        (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))) {
        out << kHelp;
        return 0;
    }
    for (const Command &command : kCommands) {
        if (args.isEmpty() || args[0] != QLatin1String(command.name))
            continue;
        const int status = command.run(args.mid(1), ToolStreams{out, err});
        if (status == 2)
            err << "Argomenti non validi.\n\n" << kHelp;
        return status;
    }
    err << "Comando non valido.\n\n" << kHelp;
    return 2;
}
