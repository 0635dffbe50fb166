/*
 * Checks the help window from the outside: where its controls stand, which help text it shows, how
 * it closes and that its text cannot be edited. The tests write small RTF files into an empty
 * current directory and an empty folder standing for the installed help, then open the window
 * through a HelpLauncher. prepare() is enough to look at a filled window that is not shown.
 * showHelp() runs modally, so what must happen in the window has to be queued with
 * whenHelpIsShown() before that call. The current directory belongs to the whole process, so
 * init() and cleanup() switch and restore it around the tests.
 */
#include "ScriptedDialogs.h"
#include "app/MainWindow.h"
#include "core/StatoLavoro.h"
#include "help/HelpLauncher.h"
#include "help/HelpWindow.h"
#include "ui/Twips.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <functional>

namespace {

const QString kCaption = QStringLiteral("< VENDIL >       < P R G >      INFORMAZIONI SU..");

// Opening for writing truncates, so a second call on the same path replaces the content. The QFile
// closes on return, which puts the bytes on disk before the caller opens the help. QVERIFY only
// leaves this helper: a failed open marks the test as failed, but the caller carries on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The closing \par starts a new, empty paragraph, so plain text read back ends with a line end:
// helpSaying("parola") shows as "parola\n". The text goes in unescaped and must hold no braces or
// backslashes.
QByteArray helpSaying(const QByteArray &text)
{
    return "{\\rtf1\\ansi {\\b " + text + "}\\par}";
}

// Gives null when the window has no text edit named RTB; the callers use the result without a
// check.
QTextEdit *textBox(QWidget *window)
{
    return window->findChild<QTextEdit *>(QStringLiteral("RTB"));
}

QString helpText(QWidget *window)
{
    return textBox(window)->toPlainText();
}

// Runs action on the help window once it is shown modally: the test drives the window from
// inside its own event loop instead of waiting for it.
void whenHelpIsShown(const std::function<void(QWidget *)> &action)
{
    // The zero timer fires in the first event loop that runs, which is the window's own once
    // showHelp() blocks. The action is captured by copy because this function has returned by
    // then. Callers may capture their own locals by reference, since they are still inside
    // showHelp() when the action runs.
    QTimer::singleShot(0, [action] {
        QWidget *window = QApplication::activeModalWidget();
        QVERIFY(window);
        action(window);
        // A failed check inside action must not leave the test waiting on the window.
        if (window->isVisible())
            window->close();
    });
}

// Clicks the real button instead of calling close(), so the tests go through the path a user
// takes.
void pressChiudi(QWidget *window)
{
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("Command2")), Qt::LeftButton);
}

} // namespace

class TestHelpWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loadStepPlacesTheControls_data();
    void loadStepPlacesTheControls();
    void captionAndButtons();
    void readsTheHelpOfTheCurrentDirectory();
    void fallsBackToTheInstalledHelp();
    void saysWhichFileCouldNotBeRead_data();
    void saysWhichFileCouldNotBeRead();
    void chiudiKeepsThePlace();
    void doubleClickOnTheSurfaceResetsThePlace();
    void longWordWrapsAnywhere_data();
    void longWordWrapsAnywhere();
    void doubleClickInTheTextKeepsTheWindow();
    void typingChangesNothing();
    void helpFollowsTheArchiveFolder();

private:
    // The directory the process was in before the test, put back by cleanup().
    QString m_startDir;
    // The current directory while a test runs, where the help is looked for first.
    QTemporaryDir m_dir;
    // Handed to HelpLauncher as the folder of the installed help, the second place to look.
    QTemporaryDir m_share;
};

// Qt Test runs this before each test function and again for each data row, so a help file written
// by one row cannot reach the next. Both folders are deleted and made again under the same path.
// The order matters: the folder must exist before it can become the current directory.
void TestHelpWindow::init()
{
    m_startDir = QDir::currentPath();
    QVERIFY(m_dir.isValid() && m_share.isValid());
    QDir(m_dir.path()).removeRecursively();
    QDir(m_share.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
    QDir().mkpath(m_share.path());
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

// Runs after a failed test too. Leaving m_dir also lets the next init() and the final clean-up
// delete it on systems that refuse to remove a directory in use.
void TestHelpWindow::cleanup()
{
    QDir::setCurrent(m_startDir);
}

void TestHelpWindow::loadStepPlacesTheControls_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRectF>("twips");

    // An empty control name stands for the window itself. On the 12000 x 9000 screen used below
    // the window takes 70 percent each way and is centred: (12000 - 8400) / 2 = 1800 and (9000 -
    // 6300) / 2 = 1350. The other rows are relative to the window, and Command2 ends at 5500 +
    // 2000 = 7500, the right edge of the text box (900 + 6600).
    QTest::newRow("window") << QString() << QRectF(1800, 1350, 8400, 6300);
    QTest::newRow("RTB") << QStringLiteral("RTB") << QRectF(900, 240, 6600, 4950);
    QTest::newRow("Command1") << QStringLiteral("Command1") << QRectF(900, 5670, 2000, 375);
    QTest::newRow("Command2") << QStringLiteral("Command2") << QRectF(5500, 5670, 2000, 375);
}

void TestHelpWindow::loadStepPlacesTheControls()
{
    QFETCH(QString, control);
    QFETCH(QRectF, twips);

    HelpLauncher launcher(m_share.path(), nullptr);
    HelpWindow *window = launcher.prepare();
    window->placeOnScreen(QSizeF(12000, 9000)); // an 800 x 600 screen at 15 twips a pixel
    QWidget *widget = control.isEmpty() ? window : window->findChild<QWidget *>(control);
    QVERIFY(widget);
    // One pixel is 15 twips: positions are exact to the nearest pixel.
    const QRectF actual = Twips::geometry(widget);
    // Rounding to a whole pixel moves a value by at most 7.5 twips, hence the limit of 8. A width
    // of 2000 twips is 133.3 pixels; at 133 pixels it reads back as 1995, 5 off.
    QVERIFY2(qAbs(actual.x() - twips.x()) <= 8 && qAbs(actual.y() - twips.y()) <= 8 &&
                 qAbs(actual.width() - twips.width()) <= 8 &&
                 qAbs(actual.height() - twips.height()) <= 8,
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(actual.x())
                            .arg(actual.y())
                            .arg(actual.width())
                            .arg(actual.height())));
}

void TestHelpWindow::captionAndButtons()
{
    HelpLauncher launcher(m_share.path(), nullptr);
    HelpWindow *window = launcher.prepare();
    // Spoils the caption so that the comparison below passes only if the second prepare() sets it
    // again on the same window.
    window->setWindowTitle(QStringLiteral("altro"));
    QCOMPARE(launcher.prepare(), window);
    QCOMPARE(window->windowTitle(), kCaption); // set again at every opening
    QVERIFY(window->isModal());
    auto *save = window->findChild<QPushButton *>(QStringLiteral("Command1"));
    auto *close = window->findChild<QPushButton *>(QStringLiteral("Command2"));
    QCOMPARE(save->text(), QStringLiteral("Salva eventuali modifiche"));
    QCOMPARE(close->text(), QStringLiteral("Chiudi"));
    // Command1 has to be checked while the window is open: isVisible() is false for a child of a
    // hidden window, so the check would prove nothing before showHelp().
    whenHelpIsShown([](QWidget *shown) {
        QVERIFY(!shown->findChild<QPushButton *>(QStringLiteral("Command1"))->isVisible());
        pressChiudi(shown);
    });
    launcher.showHelp(nullptr);
    QVERIFY(!window->isVisible());
}

// Both folders hold a help file here, so the text shown tells which one wins.
void TestHelpWindow::readsTheHelpOfTheCurrentDirectory()
{
    writeFile(m_dir.filePath(QStringLiteral("Provasta.rtf")), helpSaying("guida corrente"));
    writeFile(m_share.filePath(QStringLiteral("Provasta.rtf")), helpSaying("guida installata"));
    HelpLauncher launcher(m_share.path(), nullptr);
    HelpWindow *window = launcher.prepare();
    QCOMPARE(launcher.helpPath(),
             QDir::toNativeSeparators(QDir::currentPath()) + QDir::separator() + "Provasta.rtf");
    QCOMPARE(helpText(window), QStringLiteral("guida corrente\n"));
    QTextCursor cursor(textBox(window)->document());
    // charFormat() describes the character before the cursor, so position 1 asks about the first
    // letter.
    cursor.setPosition(1);
    QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));

    // Read again at every opening: a changed file shows its new text.
    writeFile(m_dir.filePath(QStringLiteral("Provasta.rtf")), helpSaying("guida nuova"));
    QCOMPARE(helpText(launcher.prepare()), QStringLiteral("guida nuova\n"));
}

void TestHelpWindow::fallsBackToTheInstalledHelp()
{
    writeFile(m_share.filePath(QStringLiteral("Provasta.rtf")), helpSaying("guida installata"));
    HelpLauncher launcher(m_share.path(), nullptr);
    QCOMPARE(helpText(launcher.prepare()), QStringLiteral("guida installata\n"));
    // The help path still names the current directory, where it was looked for first.
    QCOMPARE(launcher.helpPath(),
             QDir::toNativeSeparators(m_dir.filePath(QStringLiteral("Provasta.rtf"))));
}

void TestHelpWindow::saysWhichFileCouldNotBeRead_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<bool>("inShare");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing everywhere")
        << QByteArray() << false << QStringLiteral("Il file non esiste.");
    QTest::newRow("not rich text")
        << QByteArray("Testo semplice") << false
        << QStringLiteral("Il file non è in formato RTF (testo formattato).");
    // The length is given because the content starts with a zero byte, where a plain C string
    // would end: 3 control bytes and 7 letters make 10.
    QTest::newRow("installed one not rich text")
        << QByteArray("\x00\x01\x02garbage", 10) << true
        << QStringLiteral("Il file non è in formato RTF (testo formattato).");
}

void TestHelpWindow::saysWhichFileCouldNotBeRead()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, inShare);
    QFETCH(QString, reason);
    const QString here = m_dir.filePath(QStringLiteral("Provasta.rtf"));
    const QString installed = m_share.filePath(QStringLiteral("Provasta.rtf"));
    if (!content.isEmpty())
        writeFile(inShare ? installed : here, content);

    HelpLauncher launcher(m_share.path(), nullptr);
    const QString text = helpText(launcher.prepare());
    QVERIFY2(text.startsWith(QStringLiteral("Impossibile leggere la guida del programma.")),
             qPrintable(text));
    QVERIFY2(text.contains(QDir::toNativeSeparators(here)), qPrintable(text));
    // The installed path may appear only when that file was tried. With no file at all both paths
    // are named. In the "not rich text" row the bad file lies in the current directory, so both
    // conditions are false and the message must not mention the installed one: a file that is
    // present but unreadable does not lead to the fallback.
    QCOMPARE(text.contains(QDir::toNativeSeparators(installed)), content.isEmpty() || inShare);
    QVERIFY2(text.endsWith(reason), qPrintable(text));
}

void TestHelpWindow::chiudiKeepsThePlace()
{
    HelpLauncher launcher(m_share.path(), nullptr);
    QPoint moved;
    whenHelpIsShown([&moved](QWidget *window) {
        window->move(window->pos() + QPoint(37, 21));
        // Read back after the move, so the later comparison uses the place the window really took.
        moved = window->pos();
        pressChiudi(window);
    });
    launcher.showHelp(nullptr);
    // A QPointer turns null if its window is destroyed. The last comparison therefore fails for a
    // window made anew, even one that happened to get the same address.
    QPointer<HelpWindow> first = launcher.window();
    QVERIFY(first);
    QVERIFY(!first->isVisible());

    whenHelpIsShown([&moved](QWidget *window) {
        QCOMPARE(window->pos(), moved);
        pressChiudi(window);
    });
    launcher.showHelp(nullptr);
    QCOMPARE(launcher.window(), first.data());
}

// The counterpart of chiudiKeepsThePlace(): here the window is destroyed, so the next showHelp()
// builds a new one at the first position and the move by 37, 21 is forgotten.
void TestHelpWindow::doubleClickOnTheSurfaceResetsThePlace()
{
    HelpLauncher launcher(m_share.path(), nullptr);
    QPoint initial;
    whenHelpIsShown([&initial](QWidget *window) {
        initial = window->pos();
        window->move(window->pos() + QPoint(37, 21));
        // Left of the text box: the window's own surface.
        QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(5, 5));
    });
    launcher.showHelp(nullptr);
    QVERIFY(!launcher.window()); // destroyed

    whenHelpIsShown([&initial](QWidget *window) {
        QCOMPARE(window->pos(), initial);
        QCOMPARE(window->windowTitle(), kCaption);
        pressChiudi(window);
    });
    launcher.showHelp(nullptr);
    QVERIFY(launcher.window());
}

void TestHelpWindow::longWordWrapsAnywhere_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("wrap");
    QTest::newRow("words wrap at their ends")
        << QByteArray("La prova di carico e valida quando la freccia letta resta minore. ")
               .repeated(40)
        << int(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // A word of 1 MB from a help file made elsewhere froze the window for 188 s.
    QTest::newRow("a word of 1 MB")
        << QByteArray(1024 * 1024, 'x') << int(QTextOption::WrapAnywhere);
}

// Uses HelpWindow directly, without a launcher. The wrap mode depends on the text loaded: ordinary
// words break at their ends, while one huge word may break at any character.
void TestHelpWindow::longWordWrapsAnywhere()
{
    QFETCH(QByteArray, text);
    HelpWindow window;
    const QString file = m_dir.filePath(QStringLiteral("Provasta.rtf"));
    writeFile(file, "{\\rtf1\\ansi " + text + "\\par}");
    window.loadHelp(file, {file});
    QTextEdit *box = textBox(&window);
    QTEST(int(box->wordWrapMode()), "wrap");
    window.show();
    // The scroll range is worth reading only after the box has been laid out at its shown size.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // All of it inside the box's width: nothing to scroll sideways.
    QCOMPARE(box->horizontalScrollBar()->maximum(), 0);
    // Counts the characters to show that none was lost. Both sides are trimmed because the
    // repeated sentence ends in a blank and \par adds a line end.
    QCOMPARE(box->toPlainText().trimmed().size(), qsizetype(text.trimmed().size()));
}

void TestHelpWindow::doubleClickInTheTextKeepsTheWindow()
{
    writeFile(m_dir.filePath(QStringLiteral("Provasta.rtf")), helpSaying("parola"));
    HelpLauncher launcher(m_share.path(), nullptr);
    whenHelpIsShown([](QWidget *window) {
        // Mouse events on the text go to the viewport of the text edit. A double click passed on
        // from there to the window would close it, as on the window's own surface.
        QTest::mouseDClick(textBox(window)->viewport(), Qt::LeftButton, {}, QPoint(10, 8));
        QVERIFY(window->isVisible());
        pressChiudi(window);
    });
    launcher.showHelp(nullptr);
    QVERIFY(launcher.window());
}

// Tries typing, Return, paste, Delete, and select all with Backspace, then looks at the text, the
// undo history and the file.
void TestHelpWindow::typingChangesNothing()
{
    writeFile(m_dir.filePath(QStringLiteral("Provasta.rtf")), helpSaying("testo della guida"));
    HelpLauncher launcher(m_share.path(), nullptr);
    QString typedOver;
    whenHelpIsShown([&typedOver](QWidget *window) {
        QTextEdit *box = textBox(window);
        QApplication::clipboard()->setText(QStringLiteral("incollato"));
        box->moveCursor(QTextCursor::End);
        QTest::keyClicks(box, QStringLiteral("scritto da me"));
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        // Delete needs a character after the cursor; at the end of the text it would change
        // nothing even in an editable box.
        box->moveCursor(QTextCursor::Start);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Backspace);
        // Taken before closing, because the next opening reads the file again and would hide a
        // change.
        typedOver = helpText(window);
        pressChiudi(window);
    });
    launcher.showHelp(nullptr);
    QCOMPARE(typedOver, QStringLiteral("testo della guida\n"));

    whenHelpIsShown([](QWidget *window) {
        QCOMPARE(helpText(window), QStringLiteral("testo della guida\n"));
        QVERIFY(!textBox(window)->document()->isUndoAvailable());
        pressChiudi(window);
    });
    launcher.showHelp(nullptr);
    // The help file itself is never written.
    QFile file(m_dir.filePath(QStringLiteral("Provasta.rtf")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), helpSaying("testo della guida"));
}

// Follows the whole chain: the archive chosen in the main window changes the current directory,
// and the next help is read from there.
void TestHelpWindow::helpFollowsTheArchiveFolder()
{
    writeFile(m_dir.filePath(QStringLiteral("Provasta.rtf")), helpSaying("guida di partenza"));
    QTemporaryDir other;
    writeFile(other.filePath(QStringLiteral("Provasta.rtf")), helpSaying("guida dell'archivio"));

    StatoLavoro stato;
    ScriptedDialogs dialogs;
    MainWindow main(stato, dialogs);
    auto *aiuto = main.findChild<QPushButton *>(QStringLiteral("cmdAiuto"));

    QString seen;
    whenHelpIsShown([&seen](QWidget *window) {
        seen = helpText(window);
        pressChiudi(window);
    });
    QTest::mouseClick(aiuto, Qt::LeftButton);
    QCOMPARE(seen, QStringLiteral("guida di partenza\n"));

    dialogs.fileAnswers.enqueue(other.filePath(QStringLiteral("lavori.mdb")));
    // The archive window, if it opens on the chosen file, is closed at once: only the folder
    // matters here.
    QTimer::singleShot(0, [] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() != QStringLiteral("AIUTO"))
            modal->close();
    });
    QTest::mouseClick(main.findChild<QPushButton *>(QStringLiteral("cmdarchivio")), Qt::LeftButton);
    // If the click opened no modal window, the timer above is still waiting. Running it here keeps
    // it from firing inside the help window opened next.
    QCoreApplication::processEvents();
    // currentPath() comes back with symbolic links resolved, so the expected path is resolved as
    // well.
    QCOMPARE(QDir::currentPath(), QDir(other.path()).canonicalPath());
    whenHelpIsShown([&seen](QWidget *window) {
        seen = helpText(window);
        pressChiudi(window);
    });
    QTest::mouseClick(aiuto, Qt::LeftButton);
    QCOMPARE(seen, QStringLiteral("guida dell'archivio\n"));
}

QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
