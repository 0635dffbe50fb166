/*
 * Keeps a single progress line current by returning to the start of the line and writing over it.
 * start() sets the title and total, step() decides whether a redraw is due and passes the text to
 * draw(), and clear() blanks it out. The drawn width ties them together: it says how much to
 * erase, and 0 means nothing is showing.
 */
#include "Progress.h"

#include <QElapsedTimer>
#include <QFileDevice>
#include <QTextStream>

#include <memory>

#include <unistd.h>

Progress::Progress(QTextStream &err, bool terminal, qint64 delayMs, Clock clock)
    : m_err(err), m_terminal(terminal), m_delayMs(delayMs), m_clock(std::move(clock))
{
    // The timer is shared so that every copy of the function reads the same start.
    if (!m_clock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        m_clock = [timer] { return timer->elapsed(); };
    }
}

Progress::~Progress()
{
    finish();
}

bool Progress::isTerminal(QTextStream &stream)
{
    const auto *file = qobject_cast<QFileDevice *>(stream.device());
    return file && file->handle() >= 0 && ::isatty(file->handle()) == 1;
}

QString Progress::text(const QString &title, qint64 done, qint64 total, qint64 failed)
{
    QString line =
        QStringLiteral("%1 %2 di %3").arg(title, QString::number(done), QString::number(total));
    if (failed == 1)
        line += QStringLiteral(" (1 non riuscita)");
    else if (failed > 1)
        line += QStringLiteral(" (%1 non riuscite)").arg(failed);
    return line + QChar(0x2026);
}

void Progress::start(const QString &title, qint64 total)
{
    m_title = title;
    m_total = total;
    m_lastFailed = 0;
    // Makes the first step of each piece due at once.
    m_lastDrawn = -1;
    if (m_started < 0)
        m_started = m_clock();
}

void Progress::step(qint64 done, qint64 failed)
{
    if (!m_terminal || m_finished)
        return;
    if (m_started < 0)
        m_started = m_clock();
    const qint64 now = m_clock();
    // With a delay of 1000, a step at 1000 ms is still silent and one at 1001 ms may draw.
    if (m_delayMs > 0 && now - m_started <= m_delayMs)
        return;
    const bool due = m_drawnWidth == 0 || m_lastDrawn < 0 || done >= m_total ||
                     failed != m_lastFailed || now - m_lastDrawn >= redrawMs;
    if (!due)
        return;
    m_lastFailed = failed;
    m_lastDrawn = now;
    draw(text(m_title, done, m_total, failed));
}

void Progress::draw(const QString &line)
{
    // Blanks over what a longer line left, then back to the start of the line.
    const qsizetype width = line.size();
    m_err << '\r' << line;
    // From 12 characters to 9, 3 blanks cover the rest; the line is rewritten to leave the cursor
    // at its end.
    if (m_drawnWidth > width)
        m_err << QString(m_drawnWidth - width, QLatin1Char(' ')) << '\r' << line;
    m_err.flush();
    m_drawnWidth = width;
}

void Progress::clear()
{
    if (!m_terminal || m_drawnWidth == 0)
        return;
    m_err << '\r' << QString(m_drawnWidth, QLatin1Char(' ')) << '\r';
    m_err.flush();
    m_drawnWidth = 0;
}

void Progress::finish()
{
    clear();
    m_finished = true;
}
