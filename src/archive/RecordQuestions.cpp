/*
 * Gives the answers used when nobody overrides a question: the error counts as not shown, edits
 * are kept, and conflicts stay undecided.
 */
#include "RecordQuestions.h"

bool RecordQuestions::showError(int, const QString &)
{
    return false;
}

bool RecordQuestions::keepEdits(Action)
{
    return true;
}

RecordQuestions::Resolution RecordQuestions::changedElsewhere(qint64)
{
    return Resolution::Undecided;
}

RecordQuestions::Resolution RecordQuestions::changedBeforeRemoval(qint64)
{
    return Resolution::Undecided;
}
