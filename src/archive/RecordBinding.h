#pragma once

#include "ArchiveFile.h"
#include "core/LoadTest.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

struct ArchiveColumn;
class Dialogs;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class RecordTable;
class QToolButton;

// The archive window's data control Data1: it opens the table Provasta of one archive file,
// keeps one record current and ties boxes to its columns. It holds only the ordered list of
// counters and the record on show, so moving to the last of many records costs what a move
// to the next one costs. Edits reach the file when the record is left, updated or closed.
// Its navigation bar (first, previous, next, last, with the record caption between them) is
// this widget itself.
class RecordBinding : public QWidget
{
    Q_OBJECT
public:
    enum class Action
    {
        Move,
        Add,
        Delete,
        Refresh,
        Close
    };

    // dialogs shows an error no handler dealt with; may be null.
    explicit RecordBinding(Dialogs *dialogs = nullptr, QWidget *parent = nullptr);
    ~RecordBinding() override;

    void setDatabaseName(const QString &file) { m_databaseName = file; }
    const QString &databaseName() const { return m_databaseName; }
    QString recordSource() const;
    void setBusyTimeout(int ms) { m_busyTimeoutMs = ms; }

    // Ties a box to a column of the column table. A text box takes at most limit characters
    // when typed (0: no limit); a longer text from the file is still shown whole.
    void bindBox(QLineEdit *box, const ArchiveColumn &column);
    void bindBox(QPlainTextEdit *box, const ArchiveColumn &column);

    // Opens the file and the table and shows the first record; raises the error event and
    // leaves no records when that fails.
    bool open();
    // Writes a pending record and the edits on show, then closes the file. False, with the
    // file still open and the record still pending, when the write failed.
    bool close();
    // Closes the file without writing anything.
    void discard();
    bool isOpen() const;
    bool isReadOnly() const;

    QString caption() const;
    void setCaption(const QString &caption);

    int recordCount() const { return int(m_counters.size()); }
    // 0-based position of the current record, -1 when none. A new record not yet written
    // stands after the last one.
    int absolutePosition() const;
    bool hasCurrent() const { return m_isNew || m_index >= 0; }
    bool isNewRecord() const { return m_isNew; }
    bool isEdited() const;
    // The counter of the record on show, -1 when none.
    qint64 currentCounter() const;
    // The counter of the record last written by update or on leaving it, -1 when none.
    qint64 lastWritten() const { return m_lastWritten; }
    const ArchiveProblem &lastProblem() const { return m_lastProblem; }
    QString connectionName() const;

    bool moveFirst();
    bool movePrevious();
    bool moveNext();
    bool moveLast();
    bool moveTo(int position);
    bool moveToCounter(qint64 counter);
    // A new, empty record becomes current with its counter already reserved in the file.
    bool addNew();
    // The readings of the load test that the pending new record is written with, in the same
    // transaction (SALVA sets them after addNew). A new record starts without readings.
    void setNewRecordReadings(const LoadTest &readings);
    const LoadTest &newRecordReadings() const { return m_newReadings; }
    // Writes the boxes into the current record (adds a new one to the file), without the
    // validate event.
    bool update();
    // Removes the current record at once; there is no current record until the next move.
    bool remove();
    // Reads the table again and shows its first record; opens the file when it is not open.
    bool refresh();

signals:
    // An engine error. A handler that shows it sets *handled, so the binding shows nothing.
    void errorOccurred(int number, const QString &text, bool *handled);
    // The current record changed (also on the first positioning).
    void repositioned();
    // The record on show is about to be left; a handler may clear *save to drop its edits.
    void validating(RecordBinding::Action action, bool *save);
    // A new record has reached the file together with the readings of its load test.
    void readingsStored(qint64 counter);

private:
    struct Bound
    {
        QPointer<QWidget> box;
        QString column;
        int limit = 0;
        bool counter = false;
        QString shown; // the text as it was loaded into the box
    };

    void buildBar();
    void raiseError(const ArchiveProblem &problem);
    bool readCounters();
    bool leave(Action action);
    bool writeCurrent();
    bool insertNew();
    bool updateExisting();
    bool load(int index);
    void showTexts(const QList<QString> &texts);
    void clearBoxes();
    qint64 reserveCounter();
    QString boxText(const Bound &bound) const;
    void setBoxText(Bound &bound, const QString &text);
    RecordTable &table();

    Dialogs *m_dialogs;
    QString m_databaseName;
    int m_busyTimeoutMs = ArchiveFile::defaultBusyTimeoutMs;
    std::unique_ptr<ArchiveFile> m_file;
    std::unique_ptr<RecordTable> m_table;
    QList<Bound> m_bound;
    QList<qint64> m_counters;
    int m_index = -1;
    int m_deletedAt = -1;
    bool m_isNew = false;
    qint64 m_newCounter = -1;
    LoadTest m_newReadings;
    qint64 m_lastReserved = -1;
    qint64 m_lastWritten = -1;
    ArchiveProblem m_lastProblem;
    QLabel *m_caption = nullptr;
};
