#pragma once

#include "RecordCursor.h"

#include <QWidget>

class Dialogs;
class QLabel;

// The archive window's data control Data1 as the user sees it: the navigation bar (first,
// previous, next, last, with the record caption between them) over the record cursor. It
// tells the cursor's changes as signals, shows an error nobody else showed and asks for a
// server's password, through the dialogs. Its caption follows the record on show: "Record: n",
// or "Record: …" while the position waits for the records' count.
class RecordBinding : public QWidget, public RecordCursor
{
    Q_OBJECT
public:
    // dialogs shows an error nobody showed and asks for passwords; may be null.
    explicit RecordBinding(Dialogs *dialogs = nullptr, QWidget *parent = nullptr);

    // The cursor's, as the data control's: a widget's close() and update() are not asked of it.
    using RecordCursor::close;
    using RecordCursor::update;

    QString caption() const;
    void setCaption(const QString &caption);

signals:
    // The current record changed (also on the first positioning).
    void repositioned();
    // The position of the current record, unknown when it was shown, is known now.
    void positionKnown();
    // A new record has reached the file together with the readings of its load test.
    void readingsStored(qint64 counter);

private:
    void buildBar();
    void showPosition();
    void onRepositioned() override;
    void onPositionKnown() override;
    void onReadingsStored(qint64 counter) override { emit readingsStored(counter); }
    void onErrorNotShown(const QString &text) override;
    ArchiveFile::PasswordSource passwordSource() override;

    Dialogs *m_dialogs;
    QLabel *m_caption = nullptr;
};
