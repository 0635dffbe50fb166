// provasta-archivio: the archive files Provasta works on, from the command line.

#include "Commands.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// One entry of the command table, which main() uses to run a command and needsPages() to choose
// the kind of application before any command runs.
struct Command
{
    // Compared exactly, including case, with the first word after the program's name.
    const char *name;
    std::function<int(const QStringList &, ToolStreams)> run;
    // Entries that leave this out get false and run on a plain QCoreApplication.
    bool pages = false; // lays out pages: needs a QGuiApplication
};

// A new command needs its entry here to be found at all; nothing links the table to the help text
// below, so that has to be updated by hand.
const Command kCommands[] = {
    {"nuovo", runNuovo},     {"esempio", runEsempio},   {"stampa", runStampa, true},
    {"letture", runLetture}, {"verifica", runVerifica}, {"copia", runCopia},
};

// Written to standard output when asked for, and to standard error after a wrong command or wrong
// arguments.
const char *const kHelp =
    "Uso: provasta-archivio COMANDO ARGOMENTI\n"
    "\n"
    "Crea e tratta i file archivio di Provasta (database SQLite con la tabella Provasta e le\n"
    "tabelle delle letture della prova di carico) e gli archivi dello studio su un server\n"
    "PostgreSQL: dove si scrive ARCHIVIO o FILE si può dare anche un file di connessione\n"
    "(.archivio) che indica il server, il database e l'utente.\n"
    "Un file archivio che esiste già non viene mai sovrascritto.\n"
    "\n"
    "Comandi:\n"
    "  nuovo FILE     crea un archivio vuoto; con un file di connessione crea le tabelle\n"
    "                 nel database vuoto del server\n"
    "  esempio FILE   crea un archivio con alcuni lavori completi di esempio\n"
    "  stampa ARCHIVIO CONTATORE DOCUMENTO FILE.pdf\n"
    "                 stampa in un file PDF/A un documento del lavoro numero CONTATORE;\n"
    "                 DOCUMENTO: docprel, daticol, RelCol, Nomina o verbale. L'archivio è\n"
    "                 solo letto; il modello si cerca nella cartella corrente, poi in quella\n"
    "                 installata\n"
    "  stampa ARCHIVIO tutti DOCUMENTO CARTELLA\n"
    "                 stampa il documento di ogni lavoro dell'archivio, in ordine di\n"
    "                 contatore, in un file PDF/A per lavoro nella CARTELLA, che deve\n"
    "                 esistere: \"CONTATORE-PROPRIETARIO.pdf\" (un file con lo stesso nome\n"
    "                 viene sostituito). Per il verbale i lavori senza letture sono saltati.\n"
    "                 Un lavoro non stampato viene segnalato e la stampa continua; l'ultima\n"
    "                 riga conta i documenti stampati, saltati e non riusciti. Su un\n"
    "                 terminale l'avanzamento si legge sull'errore standard\n"
    "  letture ARCHIVIO CONTATORE --importa FILE.csv\n"
    "                 sostituisce comparatori e letture del lavoro numero CONTATORE con quelli\n"
    "                 del file CSV; le impostazioni della verifica del lavoro (comparatore di\n"
    "                 riferimento, limiti, tolleranza, freccia calcolata, carico di prova,\n"
    "                 durata minima, escursione di temperatura) restano\n"
    "  letture ARCHIVIO CONTATORE --esporta FILE.csv\n"
    "                 scrive comparatori e letture del lavoro numero CONTATORE in un file CSV\n"
    "  verifica ARCHIVIO CONTATORE\n"
    "                 scrive le verifiche della prova di carico del lavoro numero CONTATORE,\n"
    "                 una riga \"nome<TAB>valore\" per ciascuna, e l'esito; le figure sono\n"
    "                 quelle del comparatore di mezzeria con la freccia massima maggiore\n"
    "  copia SORGENTE DESTINAZIONE\n"
    "                 copia ogni lavoro con le sue letture e il suo contatore in un archivio\n"
    "                 vuoto (anche da un file a un server e viceversa) e la confronta con\n"
    "                 l'originale prima di confermarla; una DESTINAZIONE che non esiste\n"
    "                 viene creata come con nuovo\n"
    "  --help         mostra questo aiuto\n"
    "\n"
    "Esempi:\n"
    "  provasta-archivio nuovo lavori.mdb\n"
    "  provasta-archivio stampa lavori.mdb 12 RelCol relazione-12.pdf\n"
    "  provasta-archivio stampa lavori.mdb tutti RelCol relazioni\n"
    "  provasta-archivio letture lavori.mdb 12 --importa letture-12.csv\n"
    "  provasta-archivio verifica lavori.mdb 12\n"
    "  provasta-archivio copia lavori.mdb studio.archivio\n";

// Qt's own notes (fonts, runtime folders, the SQL drivers' warnings on a connection the server
// ended) are English and for developers: the user reads only the tool's Italian lines.
void onlyCriticalMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Debug, info and warning messages are dropped. The stream is made on the spot because the
    // handler is installed before main() has its own; a fatal message still ends the program after
    // this returns.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        QTextStream(stderr) << message << Qt::endl;
}

// Looks at the raw argv because it runs before any application object exists, and the answer
// decides which kind to make.
bool needsPages(int argc, char *argv[])
{
    // Without a command there is no argv[1] to compare.
    if (argc < 2)
        return false;
    for (const Command &command : kCommands)
        if (command.pages && std::strcmp(argv[1], command.name) == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // Held through the base class, since either kind may be made. Declared first, it is destroyed
    // after the streams and the arguments.
    std::unique_ptr<QCoreApplication> app;
    // Installed before the application is made, so that messages from its start-up are filtered
    // too.
    qInstallMessageHandler(onlyCriticalMessages);
    if (needsPages(argc, argv)) {
        // No display needed: the platform is chosen before the application is made.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Only "stampa" pays for starting the graphical side; the other commands run without a
        // platform plugin.
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Drops the program's name, so args[0] is the command.
    const QStringList args = QCoreApplication::arguments().mid(1);
    // Help is recognised only as the sole word: "--help nuovo" ends as an unknown command with
    // status 2.
    if (args.size() == 1 &&
        (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))) {
        out << kHelp;
        return 0;
    }
    for (const Command &command : kCommands) {
        // With no words at all every entry is skipped, and the run ends at the unknown command
        // message below.
        if (args.isEmpty() || args[0] != QLatin1String(command.name))
            continue;
        // The command gets only the words after its name: "copia a b" passes "a" and "b", the two
        // that runCopia() requires. Both streams are passed by reference, so its output and
        // main()'s keep their order within each stream.
        const int status = command.run(args.mid(1), ToolStreams{out, err});
        // Status 2 means that the words didn't fit, so the help follows. Status 1 adds nothing
        // here, and either value is passed on as the exit status.
        if (status == 2)
            err << "Argomenti non validi.\n\n" << kHelp;
        return status;
    }
    err << "Comando non valido.\n\n" << kHelp;
    return 2;
}
