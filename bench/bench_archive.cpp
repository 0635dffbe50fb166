// The archive window on an archive of 100,000 records: open and show the first, go to the
// last, 1000 moves to the next, one update, and the peak memory. Prints a table.
//   bench_archive [RECORDS]   (offscreen: QT_QPA_PLATFORM=offscreen)

#include "archive/ArchiveFile.h"
#include "archive/ArchiveWindow.h"
#include "archive/ArchiviaLavoro.h"
#include "core/StatoLavoro.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

class SilentDialogs : public Dialogs
{
public:
    void message(QWidget *, const QString &text) override { messages << text; }
    QString inputBox(QWidget *, const QString &, const QString &, const QString &d) override
    {
        return d;
    }
    std::optional<QString> openFile(QWidget *, const QString &, int) override { return {}; }
    void setPointer(Pointer) override {}
    QStringList messages;
};

Lavoro sampleJob(int n)
{
    Lavoro l;
    l.Proprietario = QStringLiteral("Proprietario %1").arg(n);
    l.Comune = QStringLiteral("Bologna");
    l.luce = 500;
    l.inter = 50;
    l.larghf = 100;
    l.altsol = 24;
    l.vinc = QStringLiteral("S");
    l.modelas = 200000;
    l.tipsol = 0.5;
    l.distpar = 12.5;
    l.ij = 36800;
    l.alfa = 0.5625;
    l.bb = 218.96875;
    l.frecciateor = 4.06;
    l.frecciamax = 2.35;
    l.datainizio = QStringLiteral("12/03/2003");
    l.Descrizione = QStringLiteral("Solaio del piano %1").arg(n % 7);
    return l;
}

bool fill(const QString &file, int records)
{
    if (!ArchiveFile::create(file).ok())
        return false;
    ArchiveFile archive(file);
    if (!archive.open().ok())
        return false;
    const int batch = 5000;
    for (int done = 0; done < records; done += batch) {
        QList<ArchiveFile::Record> chunk;
        for (int i = done; i < std::min(records, done + batch); ++i)
            chunk << testiArchivio(sampleJob(i + 1));
        if (!archive.appendRecords(chunk).ok())
            return false;
    }
    return true;
}

long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLong();
    return -1;
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

struct Row
{
    QString what;
    std::vector<double> ms;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int records = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int runs = 5;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("grande.mdb"));
    QElapsedTimer clock;
    clock.start();
    if (!fill(file, records)) {
        std::fprintf(stderr, "impossibile creare l'archivio di prova\n");
        return 1;
    }
    const double fillMs = clock.elapsed();

    StatoLavoro stato;
    stato.setArchivioScelto(file);
    SilentDialogs dialogs;
    const long baselineKb = statusKb("VmRSS:");
    resetPeak();

    Row open{QStringLiteral("open + first record"), {}};
    Row last{QStringLiteral("move to the last record"), {}};
    Row next{QStringLiteral("1000 x move next"), {}};
    Row update{QStringLiteral("update one record"), {}};
    QString lastCaption;
    for (int run = 0; run < runs; ++run) {
        clock.restart();
        ArchiveWindow window(stato, dialogs, {});
        open.ms.push_back(clock.nsecsElapsed() / 1e6);

        clock.restart();
        window.binding()->moveLast();
        last.ms.push_back(clock.nsecsElapsed() / 1e6);
        lastCaption = window.recordCaption();

        window.binding()->moveFirst();
        clock.restart();
        for (int i = 0; i < 1000; ++i)
            window.binding()->moveNext();
        next.ms.push_back(clock.nsecsElapsed() / 1e6);

        window.setFieldText(60, QStringLiteral("P%1").arg(run));
        clock.restart();
        window.binding()->update();
        update.ms.push_back(clock.nsecsElapsed() / 1e6);
        window.unload();
    }
    const long peakKb = statusKb("VmHWM:");

    QTextStream out(stdout);
    out << "archive: " << records << " records, " << QFile(file).size() / 1024 << " KiB, filled in "
        << fillMs / 1000 << " s; last record caption: " << lastCaption << "\n\n";
    out << QStringLiteral("| %1 | %2 | %3 |\n")
               .arg(QStringLiteral("operation"), -26)
               .arg(QStringLiteral("median ms"), 10)
               .arg(QStringLiteral("min ms"), 10);
    out << "|" << QString(28, QLatin1Char('-')) << "|" << QString(12, QLatin1Char('-')) << "|"
        << QString(12, QLatin1Char('-')) << "|\n";
    for (const Row *row : {&open, &last, &next, &update})
        out << QStringLiteral("| %1 | %2 | %3 |\n")
                   .arg(row->what, -26)
                   .arg(median(row->ms), 10, 'f', 3)
                   .arg(*std::min_element(row->ms.begin(), row->ms.end()), 10, 'f', 3);
    out << "\nmemory: resident before opening " << baselineKb / 1024.0
        << " MiB, peak while working " << peakKb / 1024.0 << " MiB (growth "
        << (peakKb - baselineKb) / 1024.0 << " MiB)\n";
    if (!dialogs.messages.isEmpty())
        out << "messages: " << dialogs.messages.join(QStringLiteral(" / ")) << "\n";
    return 0;
}
