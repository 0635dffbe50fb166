#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// Every message box, input box, file dialog and mouse pointer of the program goes through
// here, so tests can script them and no test waits on a modal box.
class Dialogs
{
public:
    enum class Pointer
    {
        Arrow,
        Hourglass
    };

    virtual ~Dialogs() = default;

    // A message box with only an OK button and the program's title.
    virtual void message(QWidget *parent, const QString &text) = 0;
    // An input box; Cancel gives an empty answer.
    virtual QString inputBox(QWidget *parent, const QString &prompt, const QString &title,
                             const QString &defaultAnswer) = 0;
    // A file-open dialog. filter is a list "description|pattern|description|pattern...",
    // filterIndex the 1-based entry selected at first. Empty when the user cancels.
    virtual std::optional<QString> openFile(QWidget *parent, const QString &filter,
                                            int filterIndex) = 0;
    // A file-save dialog (filter as for openFile), starting on suggestedName; it asks before
    // replacing a file. Empty when the user cancels.
    virtual std::optional<QString> saveFile(QWidget *parent, const QString &filter,
                                            const QString &suggestedName)
    {
        Q_UNUSED(parent);
        Q_UNUSED(filter);
        Q_UNUSED(suggestedName);
        return std::nullopt;
    }
    // A question with two buttons, the first the default (Enter and Esc choose it); true when
    // the user chose the first. Without a box of its own, the default is chosen.
    virtual bool question(QWidget *parent, const QString &text, const QString &first,
                          const QString &second)
    {
        Q_UNUSED(parent);
        Q_UNUSED(text);
        Q_UNUSED(first);
        Q_UNUSED(second);
        return true;
    }
    // A question with more buttons, their captions in order; defaultButton is chosen by Enter,
    // escapeButton by Esc and by the frame. The index of the button chosen; without a box of
    // its own, the default.
    virtual int choose(QWidget *parent, const QString &text, const QStringList &buttons,
                       int defaultButton, int escapeButton)
    {
        Q_UNUSED(parent);
        Q_UNUSED(text);
        Q_UNUSED(buttons);
        Q_UNUSED(escapeButton);
        return defaultButton;
    }
    // An input box whose text is not shown as it is typed (a password). Empty when the user
    // cancels; without a box of its own, nothing is ever answered.
    virtual std::optional<QString> password(QWidget *parent, const QString &prompt,
                                            const QString &title)
    {
        Q_UNUSED(parent);
        Q_UNUSED(prompt);
        Q_UNUSED(title);
        return std::nullopt;
    }
    virtual void setPointer(Pointer pointer) = 0;
};
