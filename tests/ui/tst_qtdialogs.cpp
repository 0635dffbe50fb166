// The program's real dialogs on Qt: the file dialog of "APRI ARCHIVIO", the message box, the
// input box and the password box, in Italian, with every file under "Tutti i file (*.*)" (a
// connection file of an office archive among them).
#include "ModalDriver.h"
#include "ui/QtDialogs.h"
#include "ui/QtTranslations.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

// The filter list of the main window's "APRI ARCHIVIO".
const QString kArchiveFilter =
    QStringLiteral("Tutti i file (*.*)|*.*|File di testo(*.txt)|*.txt|File archivio (*.mdb)|*.mdb");

// The files the dialog lists as choosable in its folder, sorted.
QStringList choosableFiles(QFileDialog *dialog)
{
    // The view is found by its object name inside Qt's own file dialog. When it is missing, the
    // text returned instead of a list makes the caller's comparison fail with a readable reason
    // rather than crash on a null pointer.
    auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
    if (!view)
        return {QStringLiteral("no list view")};
    QStringList names;
    // Rows are counted under the view's root index, the folder being shown, because the model
    // holds a whole tree of folders.
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row) {
        const QModelIndex index = view->model()->index(row, 0, root);
        // A file the name filter rejects can be either hidden or left in the list but disabled, so
        // a name counts only when its row is visible and enabled.
        if (!view->isRowHidden(row) && (index.flags() & Qt::ItemIsEnabled))
            names << index.data().toString();
    }
    // Sorted here so that the comparisons don't depend on the order the view shows.
    names.sort();
    return names;
}

// Gathers the captions from the button boxes at any depth under the window. Sorting makes the
// result independent of the order in which a platform lays out its buttons, so expected lists must
// be written in sorted order too: "Annulla" comes before "OK", and "&Apri" before "Annulla"
// because '&' sorts before the letters.
QStringList buttonTexts(QWidget *window)
{
    QStringList texts;
    for (auto *box : window->findChildren<QDialogButtonBox *>())
        for (QAbstractButton *button : box->buttons())
            texts << button->text();
    texts.sort();
    return texts;
}

} // namespace

// Runs the dialogs against one shared folder of known files, which initTestCase() makes current
// for all the tests and cleanupTestCase() leaves again. Each slot ending in _data supplies the
// rows for the slot of the same name, which runs once per row.
class TestQtDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void fileDialogSpeaksItalian();
    void messageAndInputBoxesSpeakItalian();
    void allFilesShowsFilesWithoutExtension();
    void fileColumnsShowTheirWholeTexts();
    void passwordBoxHidesWhatIsTyped_data();
    void passwordBoxHidesWhatIsTyped();
    void choiceBoxKeepsItsDefaultAndEscape_data();
    void choiceBoxKeepsItsDefaultAndEscape();

private:
    // The folder that was current before the tests, kept so that it can be restored.
    QString m_startDir;
    // Removed with its files when the test object is destroyed, after cleanupTestCase() has moved
    // the current folder out of it.
    QTemporaryDir m_dir;
};

void TestQtDialogs::initTestCase()
{
    // Comes first because the tests compare Italian captions: a failure here stops the run with
    // this explanation instead of one failed comparison per dialog.
    QVERIFY2(installQtTranslations(*QCoreApplication::instance(), QLocale(QLocale::Italian)),
             "Qt's Italian translations are missing: run scripts/setup "
             "(package qt6-translations-l10n)");
    QVERIFY(m_dir.isValid());
    // Four empty files, one of them without an extension: the "*.mdb" filter must list 1 of them
    // and "Tutti i file" all 4.
    for (const char *name : {"lavori", "lavori.mdb", "note.txt", "studio.archivio"}) {
        QFile file(m_dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Must be read before setCurrent() below replaces it.
    m_startDir = QDir::currentPath();
    QDir::setCurrent(m_dir.path()); // the dialog opens on the current folder
}

void TestQtDialogs::cleanupTestCase()
{
    QDir::setCurrent(m_startDir);
}

void TestQtDialogs::fileDialogSpeaksItalian()
{
    QtDialogs dialogs;
    QStringList labels;
    QStringList buttons;
    QString title;
    // The first function opens the dialog, the second inspects it while it is open. What it reads
    // is copied into locals and compared after the run, because a failing QCOMPARE returns only
    // from the function it stands in, here the lambda. The filter number counts from 1, so 3
    // selects "*.mdb".
    ModalDriver::run([&] { dialogs.openFile(nullptr, kArchiveFilter, 3); },
                     [&](QWidget *w) {
                         title = w->windowTitle();
                         for (const char *name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
                             labels << w->findChild<QLabel *>(QLatin1String(name))->text();
                         buttons = buttonTexts(w);
                     });
    QCOMPARE(title, QStringLiteral("Apri"));
    // The '&' marks the keyboard shortcut letter and is part of the label's text.
    QCOMPARE(labels, (QStringList{"Cerca in:", "&Nome del file:", "File di tipo:"}));
    QCOMPARE(buttons, (QStringList{"&Apri", "Annulla"}));
}

void TestQtDialogs::messageAndInputBoxesSpeakItalian()
{
    QtDialogs dialogs;
    QStringList message;
    ModalDriver::run([&] { dialogs.message(nullptr, QStringLiteral("MANCA SELEZIONE")); },
                     [&](QWidget *w) { message = buttonTexts(w); });
    QCOMPARE(message, QStringList{"OK"});
    QStringList input;
    ModalDriver::run(
        [&] {
            dialogs.inputBox(nullptr, QStringLiteral("1-  STAMPA"),
                             QStringLiteral("SCELTA DI STAMPA"), QStringLiteral("3"));
        },
        [&](QWidget *w) { input = buttonTexts(w); });
    QCOMPARE(input, (QStringList{"Annulla", "OK"}));
}

void TestQtDialogs::allFilesShowsFilesWithoutExtension()
{
    QtDialogs dialogs;
    QString caption;
    QStringList archives;
    QStringList all;
    ModalDriver::run([&] { dialogs.openFile(nullptr, kArchiveFilter, 3); },
                     [&](QWidget *w) {
                         // The cast gives null for any other kind of window. QVERIFY then leaves
                         // only this lambda, but the failure is still recorded against the test.
                         auto *dialog = qobject_cast<QFileDialog *>(w);
                         QVERIFY(dialog);
                         // Qt reads the folder in the background, so the list may still be empty
                         // or partial at this point; QTRY_COMPARE keeps checking until it matches
                         // or its time runs out.
                         QTRY_COMPARE(choosableFiles(dialog), QStringList{"lavori.mdb"});
                         archives = choosableFiles(dialog);
                         // The user picks the first filter of the list.
                         auto *types = w->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
                         // A key press makes the combo box emit its activated signal, as a user's
                         // choice does; setting the index from code would not.
                         QTest::keyClick(types, Qt::Key_Home);
                         caption = types->currentText();
                         // Taken as a plain wildcard, "*.*" needs a dot and would leave out
                         // "lavori", giving 3 files. The count of 4 shows that the filter really
                         // means every file.
                         QTRY_COMPARE(choosableFiles(dialog).size(), 4);
                         all = choosableFiles(dialog);
                     });
    QCOMPARE(archives, QStringList{"lavori.mdb"});
    QCOMPARE(caption, QStringLiteral("Tutti i file (*.*)"));
    QCOMPARE(all, (QStringList{"lavori", "lavori.mdb", "note.txt", "studio.archivio"}));
}

// Columns whose texts do not fit, by name ("Tipo 90 < 104"); empty when every text is whole.
QStringList cutColumns(QFileDialog *dialog)
{
    auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!tree)
        return {QStringLiteral("no details view")};
    // sizeHintForColumn() is public in QAbstractItemView but protected in QTreeView, so it has to
    // be called through the base class.
    const QAbstractItemView *view = tree;
    QHeaderView *header = tree->header();
    QStringList cut;
    for (int c = 0; c < header->count(); ++c) {
        // A hidden column shows no text, so it can't cut any.
        if (header->isSectionHidden(c))
            continue;
        // A column must fit both its widest cell and its own heading, so the larger hint decides.
        // With hints of 104 and 60, a section 90 wide is reported as "90 < 104", and one exactly
        // 104 wide passes.
        const int needed = std::max(view->sizeHintForColumn(c), header->sectionSizeHint(c));
        if (header->sectionSize(c) < needed)
            cut << QStringLiteral("%1 %2 < %3")
                       .arg(tree->model()->headerData(c, Qt::Horizontal).toString())
                       .arg(header->sectionSize(c))
                       .arg(needed);
    }
    return cut;
}

void TestQtDialogs::fileColumnsShowTheirWholeTexts()
{
    // The test screen is 800 x 600, the smallest the program is used on.
    QtDialogs dialogs;
    QStringList cut;
    QRect dialogPlace;
    ModalDriver::run([&] { dialogs.openFile(nullptr, kArchiveFilter, 1); },
                     [&](QWidget *w) {
                         auto *dialog = qobject_cast<QFileDialog *>(w);
                         QVERIFY(dialog);
                         // Column widths matter only in the details view; filter 1 above lists all
                         // four files in it.
                         dialog->setViewMode(QFileDialog::Detail);
                         // Waits for the rows before measuring: with no cells yet, only the
                         // headings would count and the columns could pass too early.
                         QTRY_COMPARE(choosableFiles(dialog).size(), 4);
                         // Retried as well, since the widths may be adjusted only after the rows
                         // have arrived.
                         QTRY_COMPARE(cutColumns(dialog), QStringList());
                         cut = cutColumns(dialog);
                         // Includes the window's frame, and is taken while the dialog is still
                         // open.
                         dialogPlace = w->frameGeometry();
                     });
    QCOMPARE(cut, QStringList());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The whole rectangle must lie within the area left free by panels; on failure the message
    // gives it as "x,y widthxheight".
    QVERIFY2(screen.contains(dialogPlace), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                          .arg(dialogPlace.x())
                                                          .arg(dialogPlace.y())
                                                          .arg(dialogPlace.width())
                                                          .arg(dialogPlace.height())));
}

// One row for each way of closing the box; the row names appear in the test's output.
void TestQtDialogs::passwordBoxHidesWhatIsTyped_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("OK") << true;
    QTest::newRow("Annulla") << false;
}

void TestQtDialogs::passwordBoxHidesWhatIsTyped()
{
    QFETCH(bool, confirmed);
    QtDialogs dialogs;
    // A starting value that neither outcome can produce, so an answer that was never assigned
    // can't pass for a cancelled one, which is nullopt.
    std::optional<QString> answer = QStringLiteral("<not asked>");
    QString title;
    QString prompt;
    QStringList buttons;
    // Starts at the wrong mode, so the check below passes only if the real one was read from the
    // edit field.
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    ModalDriver::run(
        [&] {
            answer = dialogs.password(nullptr, QStringLiteral("Password dell'utente \"rossi\":"),
                                      QStringLiteral("Password dell'archivio"));
        },
        [&](QWidget *w) {
            title = w->windowTitle();
            prompt = w->findChild<QLabel *>()->text();
            buttons = buttonTexts(w);
            auto *edit = w->findChild<QLineEdit *>();
            echo = edit->echoMode();
            QTest::keyClicks(edit, QStringLiteral("segreta"));
            // Inserted at the cursor, after the typed letters, so the field holds "segreta è": the
            // space and the accented letter must both come back unchanged.
            edit->insert(QStringLiteral(" è")); // as an input method types it
            auto *box = qobject_cast<QInputDialog *>(w);
            // Closes the box with the result that its OK or Annulla button would give.
            if (confirmed)
                box->accept();
            else
                box->reject();
        });
    QCOMPARE(title, QStringLiteral("Password dell'archivio"));
    QCOMPARE(prompt, QStringLiteral("Password dell'utente \"rossi\":"));
    QCOMPARE(buttons, (QStringList{"Annulla", "OK"}));
    QCOMPARE(echo, QLineEdit::Password);
    // Cancelling must give no value at all, which a caller can tell apart from an empty password.
    QCOMPARE(answer,
             confirmed ? std::optional<QString>(QStringLiteral("segreta è")) : std::nullopt);
}

// The expected number is the position in the captions passed to choose(), counted from 0: "Salva"
// is 0, "Azzera senza salvare" 1 and "Annulla" 2.
void TestQtDialogs::choiceBoxKeepsItsDefaultAndEscape_data()
{
    QTest::addColumn<QString>("how"); // a key, "frame", or the caption of the button clicked
    QTest::addColumn<int>("chosen");
    QTest::newRow("Enter: the default") << "Enter" << 1;
    QTest::newRow("Esc: the escape button") << "Esc" << 2;
    QTest::newRow("the frame: the escape button") << "frame" << 2;
    QTest::newRow("a click on the first") << "Salva" << 0;
    QTest::newRow("a click on the last") << "Annulla" << 2;
}

void TestQtDialogs::choiceBoxKeepsItsDefaultAndEscape()
{
    QFETCH(QString, how);
    QFETCH(int, chosen);
    QtDialogs dialogs;
    const QStringList captions{"Salva", "Azzera senza salvare", "Annulla"};
    // No caption has this position, so the test fails if choose() never sets the answer.
    int answer = -1;
    QStringList buttons;
    QString text;
    ModalDriver::run(
        [&] {
            // The last two arguments are the default button, 1, and the escape button, 2. They
            // differ, so the Enter and Esc rows can't pass by giving the same answer.
            answer = dialogs.choose(
                nullptr, QStringLiteral("Il lavoro corrente non è stato salvato."), captions, 1, 2);
        },
        [&](QWidget *w) {
            buttons = buttonTexts(w);
            text = qobject_cast<QMessageBox *>(w)->text();
            // The keys go to the box itself, not to a button, so it is the box that must turn them
            // into the default or the escape choice.
            if (how == QLatin1String("Enter"))
                QTest::keyClick(w, Qt::Key_Return);
            else if (how == QLatin1String("Esc"))
                QTest::keyClick(w, Qt::Key_Escape);
            else if (how == QLatin1String("frame"))
                w->close();
            else
                for (QPushButton *b : w->findChildren<QPushButton *>())
                    if (b->text() == how)
                        b->click();
        });
    // buttonTexts() returns sorted captions, so the comparison needs a sorted copy; the original
    // order gives the positions and must stay as it is.
    QStringList sorted = captions;
    sorted.sort();
    QCOMPARE(buttons, sorted);
    QCOMPARE(text, QStringLiteral("Il lavoro corrente non è stato salvato."));
    QCOMPARE(answer, chosen);
}

// Supplies a main() with a QApplication, which widgets need. The .moc file is included because the
// class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
