#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class QTextStream;

// How far a long piece of work of the tool is, on one line of standard error redrawn in place:
// "Stampa 12 di 40 (2 non riuscite)…". Drawn only when that stream is a terminal: a log file or
// a pipe gets nothing of it, so what a script reads from the tool does not change. Redrawn at
// most ten times a second, and always for the first step, the last one and a new failure, so
// that a step per row costs nothing on the screen.
class Progress
{
public:
    // Milliseconds on a steady clock.
    using Clock = std::function<qint64()>;
    static constexpr qint64 redrawMs = 100;

    // err: the stream the tool writes its messages to (standard error); terminal: whether it is
    // one (isTerminal); delayMs: how long the work runs before the line first appears (a
    // command that ends sooner shows nothing); clock: the steady clock unless given.
    Progress(QTextStream &err, bool terminal, qint64 delayMs = 0, Clock clock = {});
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    static bool isTerminal(QTextStream &stream);

    // A piece of work begins: what it is ("Stampa", "Copia") and the count it ends at. The
    // delay is counted from the first start, for a command of several pieces as a whole.
    void start(const QString &title, qint64 total);
    // done of the total are through, failed of them did not succeed.
    void step(qint64 done, qint64 failed = 0);
    // Takes the line away, so that a message can be written in its place; the next step draws
    // it again.
    void clear();
    // Takes the line away for good, before the work's last line.
    void finish();

    // Whether the line is drawn at all (standard error is a terminal).
    bool shown() const { return m_terminal; }

    // The line's text: "Stampa 12 di 40 (2 non riuscite)…".
    static QString text(const QString &title, qint64 done, qint64 total, qint64 failed);

private:
    void draw(const QString &line);

    QTextStream &m_err;
    bool m_terminal = false;
    qint64 m_delayMs = 0;
    Clock m_clock;
    QString m_title;
    qint64 m_total = 0;
    qint64 m_started = -1;
    qint64 m_lastDrawn = -1;
    qint64 m_lastFailed = 0;
    bool m_finished = false;
    qsizetype m_drawnWidth = 0; // the characters on the line now, 0 when it is clear
};
