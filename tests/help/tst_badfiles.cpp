// Bad help files: each one is told in the help box in Italian, is left exactly as it was, and
// the help opens normally once the file is good again.

#include "help/HelpLauncher.h"
#include "help/HelpWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

namespace {

QByteArray realHelp()
{
    QFile file(QStringLiteral(PROVASTA_SOURCE_DIR "/share/Provasta.rtf"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

QString helpText(HelpWindow *window)
{
    return window->findChild<QTextEdit *>()->toPlainText();
}

} // namespace

class TestBadHelpFiles : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void badHelpFile_data();
    void badHelpFile();

private:
    QString m_startDir;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_share;
};

void TestBadHelpFiles::init()
{
    m_startDir = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    m_share = std::make_unique<QTemporaryDir>(); // no installed help to fall back on
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestBadHelpFiles::cleanup()
{
    QDir::setCurrent(m_startDir);
}

void TestBadHelpFiles::badHelpFile_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QString>("kept"); // a piece of the text that is still shown, if any

    const QByteArray help = realHelp();
    QVERIFY(help.size() > 1000);
    QTest::newRow("missing") << false << QByteArray() << "Il file non esiste."
                             << "";
    QTest::newRow("empty") << true << QByteArray() << "Il file è vuoto."
                           << "";
    QTest::newRow("binary") << true << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\0", 18)
                            << "Il file non è in formato RTF"
                            << "";
    QTest::newRow("truncated") << true << help.left(help.size() / 2)
                               << "Attenzione: il file della guida"
                               << "COLLAUDO";
    QTest::newRow("cut inside a control word")
        << true << help.left(help.indexOf("\\par") + 2) << "è incompleto"
        << "";
}

void TestBadHelpFiles::badHelpFile()
{
    QFETCH(bool, present);
    QFETCH(QByteArray, content);
    QFETCH(QString, told);
    QFETCH(QString, kept);
    const QString file = m_dir->filePath(HelpLauncher::fileName());
    if (present) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    const QStringList before =
        QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    HelpLauncher launcher(m_share->path(), nullptr);
    const QString text = helpText(launcher.prepare());
    QVERIFY2(text.contains(told), qPrintable(text.left(400)));
    QVERIFY2(text.contains(QDir::toNativeSeparators(file)), qPrintable(text.left(400)));
    if (!kept.isEmpty())
        QVERIFY2(text.contains(kept), qPrintable(text.left(400)));
    // The file is only read: not changed, not made, nothing left beside it.
    QCOMPARE(QFile::exists(file), present);
    if (present)
        QCOMPARE(contents(file), content);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);

    // The program goes on: with the good file back, the next opening shows it and nothing else.
    QFile::remove(file);
    QVERIFY(QFile::copy(QStringLiteral(PROVASTA_SOURCE_DIR "/share/Provasta.rtf"), file));
    const QString good = helpText(launcher.prepare());
    QVERIFY(!good.contains(QStringLiteral("Impossibile leggere")));
    QVERIFY(!good.contains(QStringLiteral("Attenzione: il file della guida")));
    QVERIFY(good.size() > 1000);
}

QTEST_MAIN(TestBadHelpFiles)
#include "tst_badfiles.moc"
