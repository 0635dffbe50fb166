#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>

class QTextStream;

// How far a long piece of work of the tool is, on one line of standard error redrawn in place:
// "Stampa 12 di 40 (2 non riuscite)…". Drawn only when that stream is a terminal: a log file or
// a pipe gets nothing of it. Redrawn at most ten times a second, and always for the first
// step, the last one and a new failure, so that a step per row costs nothing on the screen.
class Progress
{
public:
    // err: the stream the tool writes its messages to (standard error); title: the work,
    // "Stampa", "Copia".
    Progress(QTextStream &err, qint64 total, const QString &title);
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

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
    qint64 m_total = 0;
    QString m_title;
    bool m_terminal = false;
    bool m_finished = false;
    qsizetype m_drawnWidth = 0; // the characters on the line now, 0 when it is clear
    qint64 m_lastFailed = 0;
    QElapsedTimer m_sinceDrawn;
};
