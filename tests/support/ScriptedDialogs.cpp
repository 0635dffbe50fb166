/*
 * Each call is recorded first, then answered from the front of its own queue, or with a fallback
 * once that queue is empty. The queues are independent, so a test fills each in the order its kind
 * of dialog appears. Messages and pointer changes are only recorded.
 */
#include "ScriptedDialogs.h"

void ScriptedDialogs::message(QWidget *, const QString &text)
{
    messages << text;
}

QString ScriptedDialogs::inputBox(QWidget *, const QString &prompt, const QString &title,
                                  const QString &defaultAnswer)
{
    inputCalls.append({prompt, title, defaultAnswer});
    // A queued empty string is returned as it is; only an empty queue gives the default.
    return inputAnswers.isEmpty() ? defaultAnswer : inputAnswers.dequeue();
}

std::optional<QString> ScriptedDialogs::openFile(QWidget *, const QString &filter, int filterIndex)
{
    fileCalls.append({filter, filterIndex});
    // A queued nullopt also cancels, so a script can cancel one call and answer the next.
    return fileAnswers.isEmpty() ? std::nullopt : fileAnswers.dequeue();
}

std::optional<QString> ScriptedDialogs::saveFile(QWidget *, const QString &filter,
                                                 const QString &suggestedName)
{
    saveCalls.append({filter, suggestedName});
    return saveAnswers.isEmpty() ? std::nullopt : saveAnswers.dequeue();
}

bool ScriptedDialogs::question(QWidget *, const QString &text, const QString &first,
                               const QString &second)
{
    questions.append({text, first, second});
    // The question is already recorded and its answer not yet taken, so the callback can inspect
    // the one and still queue the other.
    if (onQuestion)
        onQuestion();
    return questionAnswers.isEmpty() ? true : questionAnswers.dequeue();
}

int ScriptedDialogs::choose(QWidget *, const QString &text, const QStringList &buttons,
                            int defaultButton, int escapeButton)
{
    choices.append({text, buttons, defaultButton, escapeButton});
    if (choiceAnswers.isEmpty())
        return defaultButton;
    const QString answer = choiceAnswers.dequeue();
    // The caption must match exactly, case included; with buttons Yes, No, Cancel the answer "No"
    // returns 1.
    const qsizetype chosen = buttons.indexOf(answer);
    if (chosen < 0) {
        // A script that answers with a button the question does not have: the box is left
        // with Esc, and the test sees the question it did not expect.
        qWarning("no button \"%s\" in: %s", qPrintable(answer), qPrintable(buttons.join('|')));
        return escapeButton;
    }
    return int(chosen);
}

std::optional<QString> ScriptedDialogs::password(QWidget *, const QString &prompt,
                                                 const QString &title)
{
    passwordCalls.append({prompt, title});
    return passwordAnswers.isEmpty() ? std::nullopt : passwordAnswers.dequeue();
}

void ScriptedDialogs::setPointer(Pointer pointer)
{
    pointers << pointer;
}
