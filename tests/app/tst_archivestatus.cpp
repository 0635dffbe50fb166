// The main window's line on the open archive: its name and how many jobs it holds, in Italian.

#include "app/ArchiveStatus.h"
#include "storage/ConnectionFile.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QTest>

// Checks the pieces of the status line separately: the whole sentence, the short and long names of
// the archive, and the shortening of a name to a given width.
class TestArchiveStatus : public QObject
{
    Q_OBJECT
private slots:
    void text_data();
    void text();
    void nameOfAFileOrAnOfficeArchive();
    void longNameShortenedInItsMiddle();
};

void TestArchiveStatus::text_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << 0 << false << false << "Archivio: lavori.mdb — nessun lavoro";
    QTest::newRow("one") << 1 << false << false << "Archivio: lavori.mdb — 1 lavoro";
    QTest::newRow("twelve") << 12 << false << false << "Archivio: lavori.mdb — 12 lavori";
    QTest::newRow("thousands grouped as in Italian")
        << 1000000 << false << false << "Archivio: lavori.mdb — 1.000.000 lavori";
    // A count of -1 stands for "not counted" and must not be printed as a number or taken for an
    // empty archive.
    QTest::newRow("not counted") << -1 << false << false
                                 << "Archivio: lavori.mdb — lavori non contati";
    // The waiting record is not part of the count: 12 stays 12 and the extra one is announced
    // after it.
    QTest::newRow("a new record waiting")
        << 12 << true << false << "Archivio: lavori.mdb — 12 lavori, più 1 non ancora scritto";
    QTest::newRow("a new record in an empty archive")
        << 0 << true << false << "Archivio: lavori.mdb — nessun lavoro, più 1 non ancora scritto";
    QTest::newRow("read-only") << 3 << false << true
                               << "Archivio: lavori.mdb (sola lettura) — 3 lavori";
}

void TestArchiveStatus::text()
{
    QFETCH(int, records);
    QFETCH(bool, pending);
    QFETCH(bool, readOnly);
    QFETCH(QString, expected);
    QCOMPARE(ArchiveStatus::text(QStringLiteral("lavori.mdb"), records, pending, readOnly),
             expected);
}

// A plain file is known by its file name and its path; a connection file by the database and the
// address written inside it.
void TestArchiveStatus::nameOfAFileOrAnOfficeArchive()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lavori.mdb"));
    QCOMPARE(ArchiveStatus::name(file), QStringLiteral("lavori.mdb"));
    QCOMPARE(ArchiveStatus::where(file), file);

    ServerAddress address;
    address.host = QStringLiteral("server-dello-studio");
    address.database = QStringLiteral("provasta");
    address.user = QStringLiteral("rossi");
    const QString connection = dir.filePath(QStringLiteral("studio.archivio"));
    QFile out(connection);
    // The write is checked too, since an empty file would make the name test fail for the wrong
    // reason.
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(ConnectionFile::text(address)) > 0);
    // Closing flushes the text to disk before ArchiveStatus opens the same file by its path.
    out.close();
    // The name is read from the file alone: no server is reached.
    QCOMPARE(ArchiveStatus::name(connection), QStringLiteral("provasta"));
    QCOMPARE(ArchiveStatus::where(connection), address.description());
}

void TestArchiveStatus::longNameShortenedInItsMiddle()
{
    const QFontMetrics metrics{QFont()};
    const QString name = QStringLiteral("collaudi_del_condominio_di_via_della_repubblica.mdb");
    // The exact width of the prefix and the name together, so the full name just fits and must
    // come back unchanged.
    const int width = metrics.horizontalAdvance(QStringLiteral("Archivio: ") + name);
    QCOMPARE(ArchiveStatus::fitted(name, metrics, width), name);
    const QString shorter = ArchiveStatus::fitted(name, metrics, width / 2);
    // At half the width the cut falls in the middle: an ellipsis (U+2026) appears, while the
    // beginning and the extension still identify the archive.
    QVERIFY2(shorter.contains(QChar(0x2026)) && shorter.startsWith(QStringLiteral("collaudi")) &&
                 shorter.endsWith(QStringLiteral(".mdb")),
             qPrintable(shorter));
    // The prefix counts towards the limit, so the shortened name is measured together with it.
    QVERIFY(metrics.horizontalAdvance(QStringLiteral("Archivio: ") + shorter) <= width / 2);
}

QTEST_MAIN(TestArchiveStatus)
#include "tst_archivestatus.moc"
