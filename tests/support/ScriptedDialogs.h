#pragma once

#include "ui/Dialogs.h"

#include <QQueue>
#include <QStringList>

#include <functional>
#include <optional>

// A scripted stand-in for the program's dialogs: it records what the program showed and
// answers from queues, so no test waits on a modal box.
class ScriptedDialogs : public Dialogs
{
public:
    void message(QWidget *parent, const QString &text) override;
    QString inputBox(QWidget *parent, const QString &prompt, const QString &title,
                     const QString &defaultAnswer) override;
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

    // Answers, taken in order. An input box with no scripted answer gives its default
    // (the user pressed Enter); a file dialog with none is cancelled.
    QQueue<QString> inputAnswers;
    QQueue<std::optional<QString>> fileAnswers;
    // Answers of the save dialog; one with none is cancelled.
    QQueue<std::optional<QString>> saveAnswers;
    // Answers of two-button questions, true for the first button; one with none takes the
    // first (the default). onQuestion, when set, runs before each answer is given.
    QQueue<bool> questionAnswers;
    std::function<void()> onQuestion;
    // Answers of questions with more buttons, by caption; one with none takes the default.
    QQueue<QString> choiceAnswers;
    // Answers of the password box; one with none is cancelled.
    QQueue<std::optional<QString>> passwordAnswers;

    QStringList messages;
    struct InputBoxCall
    {
        QString prompt, title, defaultAnswer;
    };
    QList<InputBoxCall> inputCalls;
    struct FileCall
    {
        QString filter;
        int filterIndex = 0;
    };
    QList<FileCall> fileCalls;
    struct SaveCall
    {
        QString filter, suggestedName;
    };
    QList<SaveCall> saveCalls;
    struct QuestionCall
    {
        QString text, first, second;
    };
    QList<QuestionCall> questions;
    struct ChoiceCall
    {
        QString text;
        QStringList buttons;
        int defaultButton = -1;
        int escapeButton = -1;
    };
    QList<ChoiceCall> choices;
    struct PasswordCall
    {
        QString prompt, title;
    };
    QList<PasswordCall> passwordCalls;
    QList<Pointer> pointers;
};
