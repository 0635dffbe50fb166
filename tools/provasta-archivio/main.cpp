// provasta-archivio: creates the archive files Provasta works on.
//   provasta-archivio nuovo FILE     an empty archive
//   provasta-archivio esempio FILE   an archive holding a few complete example jobs

#include "archive/ArchiveFile.h"
#include "archive/ArchiviaLavoro.h"
#include "core/Lavoro.h"
#include "core/StatoLavoro.h"
#include "core/calcoli.h"
#include "core/datainlettere.h"
#include "core/numeri.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

namespace {

const char *const kHelp =
    "Uso: provasta-archivio COMANDO FILE\n"
    "\n"
    "Crea un file archivio per Provasta (un database SQLite con la tabella Provasta).\n"
    "Un file che esiste già non viene mai sovrascritto.\n"
    "\n"
    "Comandi:\n"
    "  nuovo FILE     crea un archivio vuoto\n"
    "  esempio FILE   crea un archivio con alcuni lavori completi di esempio\n"
    "  --help         mostra questo aiuto\n"
    "\n"
    "Esempio:\n"
    "  provasta-archivio nuovo lavori.mdb\n";

void fillCommon(Lavoro &l)
{
    l.Domicilio = QStringLiteral("Via Roma 12");
    l.residenza = QStringLiteral("Bologna");
    l.TipoEdificio = QStringLiteral("Civile abitazione");
    l.Progettista = QStringLiteral("Ing. Paolo Bianchi");
    l.DirLav = QStringLiteral("Ing. Paolo Bianchi");
    l.Calcolatore = QStringLiteral("Ing. Anna Verdi");
    l.collaudatore = QStringLiteral("Ing. Luca Neri");
    l.pperm1 = 120;
    l.pperm2 = 80;
    l.solIT = QStringLiteral("T");
}

// The examples hold what the engineer types; the rest is computed as the windows compute it.

// The strip L = 500, I = 50, B = 100, H = 24, s = 4, b0 = 8, restrained ends, works completed.
Lavoro firstExample()
{
    Lavoro l;
    fillCommon(l);
    l.Proprietario = QStringLiteral("Rossi Mario");
    l.Ubicazione = QStringLiteral("Via dei Mille 3");
    l.Comune = QStringLiteral("Bologna");
    l.Impresa = QStringLiteral("Edil Costruzioni srl");
    l.datacomm = QStringLiteral("10/01/2003");
    l.dataconcess = QStringLiteral("15/06/2002");
    l.numconc = QStringLiteral("1234/02");
    l.luce = 500;
    l.inter = 50;
    l.larghf = 100;
    l.altsol = 24;
    l.spesscal = 4;
    l.spessnerv = 8;
    l.vinc = QStringLiteral("S");
    l.modelas = 200000;
    l.tipsol = 0.5;
    l.distpar = 12.5;
    l.carmat = 14;
    l.carut = 150;
    l.carmagg = 50;
    l.pesomatcar = 30;
    l.datainizio = QStringLiteral("12/03/2003");
    l.frecciamax = 2.35;
    l.frecciafine = 0.5;
    l.datacertif = QStringLiteral("20/03/2003");
    l.Descrizione = QStringLiteral("Solaio del primo piano, campata di testata.");
    return l;
}

// The strip L = 420, I = 40, B = 100, H = 20, s = 4, b0 = 10, simply supported, in the rough.
Lavoro secondExample()
{
    Lavoro l;
    fillCommon(l);
    l.Proprietario = QStringLiteral("Ferrari Giulia");
    l.Ubicazione = QStringLiteral("Piazza Garibaldi 8");
    l.Comune = QStringLiteral("Modena");
    l.Impresa = QStringLiteral("Costruzioni Emiliane spa");
    l.datacomm = QStringLiteral("03/02/2004");
    l.dataconcess = QStringLiteral("21/09/2003");
    l.numconc = QStringLiteral("567/03");
    l.luce = 420;
    l.inter = 40;
    l.larghf = 100;
    l.altsol = 20;
    l.spesscal = 4;
    l.spessnerv = 10;
    l.vinc = QStringLiteral("A");
    l.modelas = 250000;
    l.tipsol = 0.25;
    l.distpar = 30;
    l.carmat = 7;
    l.carut = 200;
    l.carmagg = 100;
    l.pesomatcar = 25;
    l.datainizio = QStringLiteral("05/05/2004");
    l.frecciamax = 1.9;
    l.frecciafine = 0.2;
    l.datacertif = QStringLiteral("14/05/2004");
    l.Descrizione = QStringLiteral("Solaio di copertura, campata intermedia.");
    l.solIT = QStringLiteral("I");
    return l;
}

// The section, the test load, the load elements and the theoretical deflection of a job, from
// its entered data and the state of the works.
bool derive(Lavoro &job, const QString &avanz, QTextStream &err)
{
    StatoLavoro stato;
    stato.lavoro() = job;
    Esito esito = calcsezione(stato);
    if (esito.ok())
        esito = calcprova(stato, avanz, plainForm(qint32(job.pesomatcar))).esito;
    if (!esito.ok()) {
        err << esito.errore << Qt::endl;
        return false;
    }
    job = stato.lavoro();
    return true;
}

int createEmpty(const QString &file, QTextStream &err)
{
    const Esito esito = ArchiveFile::create(file);
    if (!esito.ok()) {
        err << esito.errore << Qt::endl;
        return 1;
    }
    return 0;
}

int createExample(const QString &file, QTextStream &out, QTextStream &err)
{
    if (createEmpty(file, err) != 0)
        return 1;
    QList<ArchiveFile::Record> records;
    const std::pair<Lavoro, QString> examples[] = {{firstExample(), QStringLiteral("C")},
                                                   {secondExample(), QStringLiteral("R")}};
    for (auto [job, avanz] : examples) {
        if (!derive(job, avanz, err)) {
            QFile::remove(file);
            return 1;
        }
        datainlettere(job); // the date in words, as reading the record would write it
        records << testiArchivio(job);
    }
    ArchiveProblem problem;
    {
        ArchiveFile archive(file);
        problem = archive.open();
        if (problem.ok())
            problem = archive.appendRecords(records);
    }
    if (!problem.ok()) {
        QFile::remove(file);
        err << problem.text << Qt::endl;
        return 1;
    }
    out << QStringLiteral("Creato l'archivio di esempio \"%1\" con %2 lavori.")
               .arg(file)
               .arg(records.size())
        << Qt::endl;
    return 0;
}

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
    if (args.size() != 2 ||
        (args[0] != QLatin1String("nuovo") && args[0] != QLatin1String("esempio"))) {
        err << "Comando non valido.\n\n" << kHelp;
        return 2;
    }
    if (args[0] == QLatin1String("nuovo")) {
        const int rc = createEmpty(args[1], err);
        if (rc == 0)
            out << QStringLiteral("Creato l'archivio vuoto \"%1\".").arg(args[1]) << Qt::endl;
        return rc;
    }
    return createExample(args[1], out, err);
}
