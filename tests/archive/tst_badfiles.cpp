// Archives cut short (a copy that stopped, a full disk): opened in the archive window, each is
// told in Italian, is never written, and a good archive opens normally afterwards. The other
// bad archives (missing, empty, random bytes, wrong table, missing columns, read-only,
// locked) are in tst_archivefile; damaged, odd and hostile ones in tst_hostile.

#include "ArchiveTestFiles.h"
#include "ScriptedDialogs.h"
#include "archive/ArchiveWindow.h"
#include "core/StatoLavoro.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using archivetest::record;

class TestBadArchives : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void truncatedArchive_data();
    void truncatedArchive();

private:
    QString goodArchive(const QString &name);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestBadArchives::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

QString TestBadArchives::goodArchive(const QString &name)
{
    // Enough records, with long descriptions, to fill many pages of the file.
    QList<ArchiveFile::Record> records;
    for (int i = 0; i < 300; ++i)
        records << record(QStringLiteral("Proprietario %1").arg(i),
                          {{ArchiveColumns::descriptionKey, QString(300, QChar(u'a' + i % 26))}});
    const QString file = m_dir->filePath(name);
    const QString error = archivetest::makeArchive(file, records);
    if (!error.isEmpty())
        qWarning() << error;
    return file;
}

void TestBadArchives::truncatedArchive_data()
{
    QTest::addColumn<double>("kept"); // the share of the file left; below 0: bytes left
    QTest::newRow("within the header") << -60.0;
    QTest::newRow("first page only") << -4096.0;
    QTest::newRow("half") << 0.5;
    QTest::newRow("all but the last page") << -1.0;
    QTest::newRow("in the middle of a page") << 0.8;
}

void TestBadArchives::truncatedArchive()
{
    QFETCH(double, kept);
    const QString file = goodArchive(QStringLiteral("troncato.mdb"));
    QByteArray data = archivetest::bytes(file);
    QVERIFY(data.size() > 20 * 4096);
    if (kept == -1.0)
        data.chop(4096);
    else
        data.truncate(kept < 0 ? qsizetype(-kept) : qsizetype(data.size() * kept));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }

    StatoLavoro stato;
    stato.setArchivioScelto(file);
    ScriptedDialogs dialogs;
    {
        ArchiveWindow window(stato, dialogs, {});
        // Whatever the cut hit, the window tells at once and shows no records.
        QVERIFY2(!dialogs.messages.isEmpty(), "a truncated archive opened without a word");
        const QString message = dialogs.messages.first();
        QVERIFY2(message.contains(QStringLiteral("è danneggiato")), qPrintable(message));
        QVERIFY2(message.contains(file), qPrintable(message));
        QCOMPARE(window.recordCaption(), QString());
        QVERIFY(!window.addRecord());
        window.findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
        QVERIFY(window.isUnloaded());
    }
    QCOMPARE(archivetest::bytes(file), data);
    QVERIFY(!QFile::exists(file + QStringLiteral("-journal")));

    // The program goes on with a good archive.
    const QString good = goodArchive(QStringLiteral("buono.mdb"));
    stato.setArchivioScelto(good);
    dialogs.messages.clear();
    ArchiveWindow window(stato, dialogs, {});
    QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.messages.join('\n')));
    QCOMPARE(window.recordCaption(), QStringLiteral("Record: 1"));
    QCOMPARE(window.fieldText(0).trimmed(), QStringLiteral("Proprietario 0"));
    QVERIFY(window.binding()->moveLast());
    QCOMPARE(window.fieldText(0).trimmed(), QStringLiteral("Proprietario 299"));
}

QTEST_MAIN(TestBadArchives)
#include "tst_badfiles.moc"
