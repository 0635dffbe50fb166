#pragma once

#include <QString>
#include <QTextStream>

#include <functional>

// The progress of a long command, for the user who waits at a terminal: one line on standard
// error, written over in place, that appears only once the work has taken more than a second,
// and only when standard error is a terminal, so that what a script reads from the tool does
// not change. done() takes the line away again.
class Progress
{
public:
    // Milliseconds on a steady clock.
    using Clock = std::function<qint64()>;
    static constexpr qint64 delayMs = 1000;
    static constexpr qint64 intervalMs = 100;

    // terminal: whether err is one (standardErrorIsTerminal()); clock: the steady clock unless
    // given.
    Progress(QTextStream &err, bool terminal, Clock clock = {});
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    static bool standardErrorIsTerminal();

    // A piece of work begins: what it is ("Copia") and what it counts ("lavori"), with the
    // count it ends at (0: not known). The second is counted from the first start: a command
    // of several pieces shows its progress once it, as a whole, takes more than a second.
    void start(const QString &what, const QString &unit, qint64 total);
    // So many are done: shown when a second has gone since start and a tenth since the line
    // was last written.
    void show(qint64 done);
    void done();
    bool isShown() const { return m_width > 0; }

private:
    void write(const QString &line);

    QTextStream &m_err;
    bool m_terminal;
    Clock m_clock;
    QString m_what;
    QString m_unit;
    qint64 m_total = 0;
    qint64 m_started = -1;
    qint64 m_lastShown = -1;
    int m_width = 0; // of the line on show
};
