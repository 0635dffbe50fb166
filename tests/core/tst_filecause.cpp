// Why a file could not be written, as the user reads it: a cause the file system shows is said
// in Italian alone, without the library's English after it.

#include "core/FileCause.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestFileCause : public QObject
{
    Q_OBJECT
private slots:
    void causeInItalian_data();
    void causeInItalian();
};

void TestFileCause::causeInItalian_data()
{
    // The file, in the test's folder; the library's words; what the user reads.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("said");
    QTest::newRow("a folder that does not exist") << "manca/verbale.pdf"
                                                  << "No such file or directory"
                                                  << "la cartella \"%1/manca\" non esiste";
    QTest::newRow("a folder in the way") << "."
                                         << "Is a directory"
                                         << "è una cartella, non un file";
    QTest::newRow("no cause shown, Qt's words saying nothing")
        << "verbale.pdf"
        << "Unknown error"
        << "il sistema non ne permette la scrittura";
    QTest::newRow("no cause shown, the system's words the one clue")
        << "verbale.pdf"
        << "Input/output error"
        << "il sistema non ne permette la scrittura (Input/output error)";
}

void TestFileCause::causeInItalian()
{
    QFETCH(QString, file);
    QFETCH(QString, words);
    QFETCH(QString, said);
    const QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(file);
    if (said.contains(QLatin1String("%1")))
        said = said.arg(QDir::toNativeSeparators(dir.path()));
    QCOMPARE(whyNotWritten(path, words), said);
}

QTEST_MAIN(TestFileCause)
#include "tst_filecause.moc"
