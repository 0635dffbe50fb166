// provasta-archivio as a user runs it: everything it says is Italian, and the exit status
// tells success (0), failure (1) and wrong words (2).
#include "ToolRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestProvastaArchivio : public QObject
{
    Q_OBJECT
private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    void speaksItalian_data();
    void speaksItalian();

private:
    QTemporaryDir m_dir;
};

void TestProvastaArchivio::speaksItalian_data()
{
    QTest::addColumn<QStringList>("args"); // %1 stands for the test folder
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said"); // the first line written, %1 for the folder
    QTest::newRow("empty archive") << QStringList{"nuovo", "%1/lavori.mdb"} << 0
                                   << "Creato l'archivio vuoto \"%1/lavori.mdb\".";
    QTest::newRow("example archive")
        << QStringList{"esempio", "%1/esempio.mdb"} << 0
        << "Creato l'archivio di esempio \"%1/esempio.mdb\" con 2 lavori.";
    // A name the tool writes back may hold what reads like a placeholder.
    QTest::newRow("percent signs in the name")
        << QStringList{"esempio", "%1/Sconto %2e%3.mdb"} << 0
        << "Creato l'archivio di esempio \"%1/Sconto %2e%3.mdb\" con 2 lavori.";
    QTest::newRow("existing file") << QStringList{"nuovo", "%1/esiste.mdb"} << 1
                                   << "Il file \"%1/esiste.mdb\" esiste già: non viene "
                                      "sovrascritto.";
    QTest::newRow("no file name")
        << QStringList{"nuovo", ""} << 1
        << "Impossibile creare il file archivio \"\": non è stato indicato il nome del file.";
    QTest::newRow("folder missing")
        << QStringList{"esempio", "%1/manca/esempio.mdb"} << 1
        << "Impossibile creare il file archivio \"%1/manca/esempio.mdb\": la cartella "
           "\"%1/manca\" non esiste.";
    QTest::newRow("a folder") << QStringList{"nuovo", "%1"} << 1
                              << "Impossibile creare il file archivio \"%1\": esiste già una "
                                 "cartella con quel nome.";
    QTest::newRow("no file") << QStringList{"nuovo"} << 2 << "Argomenti non validi.";
    QTest::newRow("unknown command") << QStringList{"crea", "x.mdb"} << 2 << "Comando non valido.";
    QTest::newRow("help") << QStringList{"--help"} << 0
                          << "Uso: provasta-archivio COMANDO ARGOMENTI";
}

void TestProvastaArchivio::speaksItalian()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, said);
    QFile existing(m_dir.filePath(QStringLiteral("esiste.mdb")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    for (QString &arg : args)
        arg = arg.arg(m_dir.path());
    const ToolRun run = ToolRun::run(args);
    QCOMPARE(run.status, status);
    const QString told = status == 0 ? run.out : run.err;
    const QString line = told.section(u'\n', 0, 0);
    QVERIFY2(line.startsWith(said.arg(m_dir.path())), qPrintable(line));
    // Nothing else on the other stream: no warning of Qt's in English.
    QCOMPARE(status == 0 ? run.err : run.out, QString());
}

QTEST_GUILESS_MAIN(TestProvastaArchivio)
#include "tst_provastaarchivio.moc"
