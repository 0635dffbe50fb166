// The archive window on an archive of many records (100,000 unless told): open and show the
// first, go to the last, 1,000 moves to the next, the peak memory growth, and one "&Aggiorna".
// Each figure is measured next to its floor, bare SQLite through its C interface doing the
// least the same step needs, in the same round; medians over the rounds.
//   bench_archive [RECORDS [FILE [ROUNDS]]]   FILE: an archive to reuse (made when missing)
// Prints rows "figure<TAB>median<TAB>floor<TAB>unit".

#include "archive/ArchiveColumns.h"
#include "archive/ArchiveFile.h"
#include "archive/ArchiveWindow.h"
#include "archive/ArchiviaLavoro.h"
#include "core/ExampleJobs.h"
#include "core/StatoLavoro.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <sqlite3.h>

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
    Lavoro l = ExampleJobs::first();
    ExampleJobs::derive(l, QStringLiteral("C"));
    l.Proprietario = QStringLiteral("Proprietario %1").arg(n);
    l.Descrizione = QStringLiteral("Solaio del piano %1").arg(n % 7);
    return l;
}

// The columns a record is written with, the counter left out.
QStringList dataColumns()
{
    QStringList names;
    for (const ArchiveColumn &c : ArchiveColumns::all())
        if (c.form != ArchiveColumn::Form::Counter)
            names << ArchiveFile::quoted(c.name);
    return names;
}

// A bare SQLite connection with the durability the program uses.
class Bare
{
public:
    explicit Bare(const QString &file)
    {
        sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        exec("PRAGMA journal_mode = DELETE");
        exec("PRAGMA synchronous = FULL");
    }
    ~Bare() { sqlite3_close(m_db); }
    Bare(const Bare &) = delete;
    Bare &operator=(const Bare &) = delete;

    bool exec(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == 0; }
    sqlite3_stmt *prepare(const QString &sql)
    {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr);
        return statement;
    }

private:
    sqlite3 *m_db = nullptr;
};

// One record written through the program, then multiplied inside SQLite, each copy with its
// own owner: filling 100,000 records takes a second, not minutes.
bool fill(const QString &file, int records)
{
    if (!ArchiveFile::create(file).ok())
        return false;
    {
        ArchiveFile archive(file);
        if (!archive.open().ok() || !archive.appendRecords({testiArchivio(sampleJob(1))}).ok())
            return false;
    }
    QStringList select = dataColumns();
    select.replaceInStrings(QStringLiteral("\"Proprietario\""),
                            QStringLiteral("'Proprietario ' || n.i"));
    const QString sql =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 "
                       "FROM n WHERE i < %1) INSERT INTO Provasta (%2) SELECT %3 "
                       "FROM Provasta, n WHERE contatore = 1")
            .arg(records)
            .arg(dataColumns().join(QStringLiteral(", ")), select.join(QStringLiteral(", ")));
    Bare bare(file);
    return records < 2 || bare.exec(sql.toUtf8().constData());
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

double milliseconds(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figure
{
    QString name;
    QString unit;
    std::vector<double> ours, floor;
};

// What the window does to show a record: the row by its counter, every column as text.
void readRow(sqlite3_stmt *row, qint64 counter)
{
    sqlite3_bind_int64(row, 1, counter);
    if (sqlite3_step(row) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(row); ++c)
            sqlite3_column_text(row, c);
    sqlite3_reset(row);
}

// The floor of opening: a connection, the ordered counters in memory, the first row shown.
void bareOpen(const QString &file, const QString &rowSql)
{
    Bare bare(file);
    std::vector<qint64> counters;
    sqlite3_stmt *all = bare.prepare(QStringLiteral("SELECT contatore FROM Provasta ORDER BY 1"));
    while (sqlite3_step(all) == SQLITE_ROW)
        counters.push_back(sqlite3_column_int64(all, 0));
    sqlite3_finalize(all);
    sqlite3_stmt *row = bare.prepare(rowSql);
    if (!counters.empty())
        readRow(row, counters.front());
    sqlite3_finalize(row);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int records = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int rounds = argc > 3 ? std::max(1, QByteArray(argv[3]).toInt()) : 7;
    QTemporaryDir dir;
    const QString file =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("grande.mdb"));
    if (!QFile::exists(file) && !fill(file, records)) {
        std::fprintf(stderr, "impossibile creare l'archivio di prova\n");
        return 1;
    }

    QStringList all = dataColumns();
    all.prepend(QStringLiteral("contatore"));
    const QString rowSql = QStringLiteral("SELECT %1 FROM Provasta WHERE contatore = ?")
                               .arg(all.join(QStringLiteral(", ")));
    QStringList marks;
    for (int i = 0; i < dataColumns().size(); ++i)
        marks << QStringLiteral("?");
    const QString insertSql =
        QStringLiteral("INSERT INTO Provasta (%1) VALUES (%2)")
            .arg(dataColumns().join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    const ArchiveFile::Record texts = testiArchivio(sampleJob(records + 1));

    StatoLavoro stato;
    stato.setArchivioScelto(file);
    SilentDialogs dialogs;
    const QString n = QLocale(QLocale::English).toString(records);
    Figure open{QStringLiteral("archive %1: open + first record").arg(n), QStringLiteral("ms")};
    Figure last{QStringLiteral("archive %1: go to the last").arg(n), QStringLiteral("ms")};
    Figure next{QStringLiteral("archive %1: 1,000 x next").arg(n), QStringLiteral("ms")};
    Figure memory{QStringLiteral("archive %1: peak memory growth").arg(n), QStringLiteral("MB")};
    Figure update{QStringLiteral("archive: &Aggiorna, durable insert"), QStringLiteral("ms")};

    for (int round = 0; round < rounds; ++round) {
        open.floor.push_back(milliseconds([&] { bareOpen(file, rowSql); }));
        {
            Bare bare(file);
            sqlite3_stmt *row = bare.prepare(rowSql);
            last.floor.push_back(milliseconds([&] { readRow(row, records); }));
            next.floor.push_back(milliseconds([&] {
                for (int i = 1; i <= 1000; ++i)
                    readRow(row, i);
            }));
            sqlite3_finalize(row);

            sqlite3_stmt *insert = bare.prepare(insertSql);
            update.floor.push_back(milliseconds([&] {
                bare.exec("BEGIN IMMEDIATE");
                int i = 0;
                for (const auto &pair : texts)
                    if (++i <= marks.size())
                        sqlite3_bind_text16(insert, i, pair.second.utf16(),
                                            int(pair.second.size() * 2), SQLITE_TRANSIENT);
                sqlite3_step(insert);
                sqlite3_reset(insert);
                bare.exec("COMMIT");
            }));
            sqlite3_finalize(insert);
        }

        const long beforeKb = statusKb("VmRSS:");
        resetPeak();
        ArchiveWindow *window = nullptr;
        open.ours.push_back(milliseconds([&] { window = new ArchiveWindow(stato, dialogs, {}); }));
        last.ours.push_back(milliseconds([&] { window->binding()->moveLast(); }));
        window->binding()->moveFirst();
        next.ours.push_back(milliseconds([&] {
            for (int i = 0; i < 1000; ++i)
                window->binding()->moveNext();
        }));
        memory.ours.push_back((statusKb("VmHWM:") - beforeKb) / 1024.0);

        window->addRecord();
        for (const auto &[box, text] : texts)
            if (box == ArchiveColumns::descriptionBox)
                window->setDescriptionText(text);
            else
                window->setFieldText(box, text);
        auto *button = window->findChild<QPushButton *>(QStringLiteral("cmdUpdate"));
        update.ours.push_back(milliseconds([&] { button->click(); }));
        window->unload();
        delete window;
    }
    if (!dialogs.messages.isEmpty())
        std::fprintf(stderr, "messages: %s\n", qPrintable(dialogs.messages.join(" / ")));

    for (const Figure *f : {&open, &last, &next, &memory, &update})
        // QByteArray::number always writes the point: the table is read the same under any
        // locale.
        std::printf("%s\t%s\t%s\t%s\n", qPrintable(f->name),
                    QByteArray::number(median(f->ours), 'f', 3).constData(),
                    QByteArray::number(median(f->floor), 'f', 3).constData(), qPrintable(f->unit));
    return 0;
}
