// The end of the program with the archive window still loaded: nothing pending is lost.

#include "ArchiveTestFiles.h"
#include "ArchiveWindowDriver.h"
#include "JobFixture.h"
#include "ScriptedDialogs.h"
#include "app/MainWindow.h"
#include "archive/ArchiveWindow.h"
#include "core/StatoLavoro.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using archivetest::Peek;
using archivetest::record;

using archivetest::click;
using archivetest::pressWithArchive;

class TestUscita : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void savedRecordWrittenAtExit_data();
    void savedRecordWrittenAtExit();
    void editOnHiddenWindowWrittenAtExit();
    void failedWriteAtExitIsTold();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StatoLavoro> m_stato;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<MainWindow> m_main;
    QString m_file;
};

void TestUscita::init()
{
    m_main.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    m_stato = std::make_unique<StatoLavoro>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_main = std::make_unique<MainWindow>(*m_stato, *m_dialogs);
    m_file = m_dir->filePath(QStringLiteral("lavori.mdb"));
    QVERIFY(archivetest::makeArchive(m_file, {record(QStringLiteral("Primo"))}).isEmpty());
    m_stato->setArchivioScelto(m_file);
}

void TestUscita::savedRecordWrittenAtExit_data()
{
    QTest::addColumn<bool>("byFrame");
    QTest::newRow("CHIUDI") << false;
    QTest::newRow("the frame") << true;
}

void TestUscita::savedRecordWrittenAtExit()
{
    QFETCH(bool, byFrame);
    jobtest::makeComplete(*m_stato);
    QString counter;
    QVERIFY(pressWithArchive(*m_main, "CmdSalva", [&](ArchiveWindow &w) {
        counter = w.fieldText(53);
        click(w, "cmdClose"); // hidden, the record still pending
    }));
    QCOMPARE(counter, QStringLiteral("2"));
    QVERIFY(m_main->loadedArchiveWindow());
    QCOMPARE(Peek(m_file).counters(), QList<qint64>{1});

    QSignalSpy ending(m_main.get(), &MainWindow::programEnding);
    if (byFrame)
        m_main->close();
    else
        click(*m_main, "cmdchiudi");
    QCOMPARE(ending.count(), 1);
    QVERIFY(!m_main->loadedArchiveWindow());
    QVERIFY(m_dialogs->messages.isEmpty());
    Peek peek(m_file);
    QCOMPARE(peek.counters(), (QList<qint64>{1, 2}));
    QCOMPARE(peek.value(2, QStringLiteral("Proprietario")).toString(),
             QStringLiteral("Rossi Mario").leftJustified(25));
    QCOMPARE(peek.value(2, QStringLiteral("luce")).toString(), QStringLiteral(" 500"));
}

void TestUscita::editOnHiddenWindowWrittenAtExit()
{
    m_dialogs->fileAnswers.enqueue(m_file);
    QVERIFY(pressWithArchive(*m_main, "cmdarchivio", [&](ArchiveWindow &w) {
        w.setFieldText(60, QStringLiteral("BO"));
        click(w, "cmdClose");
    }));
    QVERIFY(Peek(m_file).value(1, QStringLiteral("Provincia")).isNull());
    m_main->close();
    QCOMPARE(Peek(m_file).value(1, QStringLiteral("Provincia")).toString(), QStringLiteral("BO"));
}

void TestUscita::failedWriteAtExitIsTold()
{
    jobtest::makeComplete(*m_stato);
    QVERIFY(pressWithArchive(*m_main, "CmdSalva", [&](ArchiveWindow &w) { click(w, "cmdClose"); }));
    Peek other(m_file);
    QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    click(*m_main, "cmdchiudi");
    QCOMPARE(m_dialogs->messages.size(), 2);
    QVERIFY(m_dialogs->messages[0].contains(QStringLiteral("bloccato")));
    QVERIFY2(m_dialogs->messages[1].contains(QStringLiteral("Il record numero 2 non è stato "
                                                            "scritto")),
             qPrintable(m_dialogs->messages[1]));
    QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
}

QTEST_MAIN(TestUscita)
#include "tst_uscita.moc"
