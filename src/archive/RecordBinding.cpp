/*
 * Puts a row of navigation buttons and a caption over the moves of RecordCursor. A click calls the
 * cursor's move directly; the cursor answers through the virtual functions overridden here, which
 * emit the signals and rewrite the caption. Errors left unhandled and password requests go to the
 * dialogs, when there are any.
 */
#include "RecordBinding.h"

#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

RecordBinding::RecordBinding(Dialogs *dialogs, QWidget *parent)
    : QWidget(parent), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("Data1"));
    buildBar();
}

void RecordBinding::buildBar()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto addButton = [this, layout](const QString &name, const QString &text,
                                    bool (RecordCursor::*move)()) {
        auto *button = new QToolButton(this);
        button->setObjectName(name);
        button->setText(text);
        // A click on the bar leaves the keyboard focus in the box being edited.
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        connect(button, &QToolButton::clicked, this, [this, move] { (this->*move)(); });
        layout->addWidget(button);
    };
    addButton(QStringLiteral("first"), QStringLiteral("|◀"), &RecordCursor::moveFirst);
    addButton(QStringLiteral("previous"), QStringLiteral("◀"), &RecordCursor::movePrevious);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->setAutoFillBackground(true);
    m_caption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_caption->setIndent(6);
    QPalette palette = m_caption->palette();
    palette.setColor(QPalette::Window, Qt::white);
    m_caption->setPalette(palette);
    layout->addWidget(m_caption, 1);
    addButton(QStringLiteral("next"), QStringLiteral("▶"), &RecordCursor::moveNext);
    addButton(QStringLiteral("last"), QStringLiteral("▶|"), &RecordCursor::moveLast);
}

QString RecordBinding::caption() const
{
    return m_caption->text();
}

void RecordBinding::setCaption(const QString &caption)
{
    m_caption->setText(caption);
}

// Positions count from 0, so position 0 reads "Record: 1". With no record on show the position is
// -1 and counts as known, which gives "Record: 0".
void RecordBinding::showPosition()
{
    setCaption(isPositionKnown()
                   ? QStringLiteral("Record: ") + QString::number(absolutePosition() + 1)
                   : QStringLiteral("Record: …"));
}

void RecordBinding::onRepositioned()
{
    emit repositioned();
    // After whoever listens: the caption is the binding's own word on the position.
    showPosition();
}

void RecordBinding::onPositionKnown()
{
    // Here the caption comes first, so that listeners to positionKnown() already find the number
    // in it.
    showPosition();
    emit positionKnown();
}

// Reached only when showError() returned false. Without dialogs the text is not displayed, but
// raiseError() has already kept the problem in m_lastProblem.
void RecordBinding::onErrorNotShown(const QString &text)
{
    if (m_dialogs)
        m_dialogs->message(this, text);
}

ArchiveFile::PasswordSource RecordBinding::passwordSource()
{
    if (!m_dialogs)
        return {};
    // The window is looked up when the password is asked for, not when the source is made, since
    // its visibility may change in between.
    return [this](const QString &prompt) {
        // Over the window the user sees: the archive window is not shown yet while it opens
        // its file.
        QWidget *over = window()->isVisible() || !window()->parentWidget()
                            ? window()
                            : window()->parentWidget();
        return m_dialogs->password(over, prompt, QStringLiteral("Password dell'archivio"));
    };
}
