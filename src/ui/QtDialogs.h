/*
 * Declares the Qt implementation of the Dialogs interface, which callers can use through the base
 * type without knowing about Qt's own dialog classes. Calls take the parent widget first, apart
 * from setPointer, whose effect has no window argument.
 */
#pragma once

#include "Dialogs.h"

// The real dialogs of the program, on Qt.
class QtDialogs : public Dialogs
{
public:
    void message(QWidget *parent, const QString &text) override;
    QString inputBox(QWidget *parent, const QString &prompt, const QString &title,
                     const QString &defaultAnswer) override;
    // The optional separates "no file" from a string that happens to be empty; inputBox returns a
    // plain string and cannot make that distinction.
    std::optional<QString> openFile(QWidget *parent, const QString &filter,
                                    int filterIndex) override;
    std::optional<QString> saveFile(QWidget *parent, const QString &filter,
                                    const QString &suggestedName) override;
    bool question(QWidget *parent, const QString &text, const QString &first,
                  const QString &second) override;
    int choose(QWidget *parent, const QString &text, const QStringList &buttons, int defaultButton,
               int escapeButton) override;
    std::optional<QString> password(QWidget *parent, const QString &prompt,
                                    const QString &title) override;
    void setPointer(Pointer pointer) override;

private:
    bool m_hourglass = false;
};
