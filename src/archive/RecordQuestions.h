#pragma once

#include <QString>

// What the record binding asks of whoever shows its record, in place of a user. Each answer
// left to this base is the one that loses nothing: an error is not taken as shown (the binding
// shows it through its dialogs, if it has any), the edits on show are kept and written, and a
// record another program changed is neither written over nor removed.
class RecordQuestions
{
public:
    enum class Action
    {
        Move,
        Add,
        Delete,
        Refresh,
        Close
    };
    // What to do with edits to a record that another program changed after it was shown.
    enum class Resolution
    {
        Undecided, // nobody chose: nothing is written, the edits stay
        Reload,    // show the record as the file has it now; the edits are dropped
        Overwrite, // write the edits over it
    };

    virtual ~RecordQuestions() = default;

    // An engine error; true when it was shown, so that the binding shows nothing.
    virtual bool showError(int number, const QString &text);
    // The record on show is about to be left by action: false drops its edits. Removing a
    // record asks too, and removes it whatever the answer.
    virtual bool keepEdits(Action action);
    // The record with that counter changed in the file after it was shown: what becomes of
    // the edits.
    virtual Resolution changedElsewhere(qint64 counter);
    // The same, when it is about to be removed: Overwrite removes it all the same.
    virtual Resolution changedBeforeRemoval(qint64 counter);
};
