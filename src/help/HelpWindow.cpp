#include "HelpWindow.h"

#include "RtfReader.h"
#include "ui/Twips.h"

#include <QDir>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace {

constexpr double kTextTop = 240;
constexpr double kButtonWidth = 2000;
constexpr double kButtonHeight = 375;
// A run of characters without a blank longer than any line of the box can only be broken
// anywhere; Qt's word wrap looks for a word end across the whole run at every line, which is
// quadratic (a 1 MB word froze the window for minutes).
constexpr qsizetype kLongestWord = 200;

qsizetype longestRun(const QString &text)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

} // namespace

HelpWindow::HelpWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AIUTO"));
    setModal(true);
    buildControls();
    placeOnScreen(Twips::screen());
    m_save->setVisible(false);
}

void HelpWindow::buildControls()
{
    m_text = new QTextEdit(this);
    m_text->setObjectName(QStringLiteral("RTB"));
    m_text->setAcceptRichText(true);
    // The help is to be read: keys scroll and select, and nothing typed changes it.
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    m_save = new QPushButton(QStringLiteral("Salva eventuali modifiche"), this);
    m_save->setObjectName(QStringLiteral("Command1"));
    m_save->setAutoDefault(false);

    m_close = new QPushButton(QStringLiteral("Chiudi"), this);
    m_close->setObjectName(QStringLiteral("Command2"));
    m_close->setAutoDefault(false);
    // Closing only hides the window: it keeps its place for the next opening.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

void HelpWindow::placeOnScreen(const QSizeF &screen)
{
    const double X = 0.15 * screen.width();
    const double Y = 0.15 * screen.height();
    const double W = 0.7 * screen.width();
    const double H = 0.7 * screen.height();
    Twips::place(this, X, Y, W, H);

    // The box is placed from the window's own place and size, which centres it.
    const double textLeft = X / 2;
    const double textWidth = W - X;
    Twips::place(m_text, textLeft, kTextTop, textWidth, H - Y);

    const double buttonTop = 0.9 * H;
    Twips::place(m_save, textLeft, buttonTop, kButtonWidth, kButtonHeight);
    Twips::place(m_close, textLeft + textWidth - kButtonWidth, buttonTop, kButtonWidth,
                 kButtonHeight);
}

void HelpWindow::setHelpCaption()
{
    setWindowTitle(QStringLiteral("< VENDIL >       < P R G >      INFORMAZIONI SU.."));
}

void HelpWindow::loadHelp(const QString &file, const QStringList &lookedFor)
{
    auto *document = new QTextDocument(m_text);
    document->setDefaultFont(m_text->font());
    bool complete = false;
    const Esito esito = RtfReader::readFile(file, *document, &complete);
    if (esito.ok() && !complete)
        noteIncomplete(*document, file);
    // The box gets a fresh document: nothing typed at an earlier opening survives, and the
    // old layout is not recomputed at every insertion while reading.
    // The box may delete a document it owns itself; one of ours goes here.
    QPointer<QTextDocument> old = m_text->document();
    m_text->setWordWrapMode(longestRun(document->toPlainText()) > kLongestWord
                                ? QTextOption::WrapAnywhere
                                : QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_text->setDocument(document);
    if (old && old->parent() == m_text)
        delete old.data();
    if (!esito.ok())
        showUnreadable(lookedFor, esito.errore);
    m_text->moveCursor(QTextCursor::Start);
}

void HelpWindow::noteIncomplete(QTextDocument &document, const QString &file)
{
    // The text read so far is still shown, after a line that says it is not all there.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::Start);
    cursor.insertBlock();
    cursor.movePosition(QTextCursor::Start);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("Attenzione: il file della guida \"%1\" è incompleto (termina "
                                     "prima della fine del testo); è mostrata la parte letta.")
                          .arg(QDir::toNativeSeparators(file)),
                      bold);
    document.setUndoRedoEnabled(undo);
}

void HelpWindow::showUnreadable(const QStringList &lookedFor, const QString &reason)
{
    QStringList lines;
    lines << QStringLiteral("Impossibile leggere la guida del programma.") << QString();
    lines << (lookedFor.size() > 1 ? QStringLiteral("File cercati:")
                                   : QStringLiteral("File cercato:"));
    for (const QString &path : lookedFor)
        lines << QStringLiteral("    ") + QDir::toNativeSeparators(path);
    lines << QString() << reason;
    m_text->setPlainText(lines.join(u'\n'));
}

void HelpWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Only the window's own surface: the box and the buttons handle their double-clicks.
    if (childAt(event->position().toPoint()) == nullptr) {
        m_discard = true;
        reject();
        return;
    }
    QDialog::mouseDoubleClickEvent(event);
}
