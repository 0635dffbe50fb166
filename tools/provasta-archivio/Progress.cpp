#include "Progress.h"

#include <QElapsedTimer>

#include <cstdio>
#include <memory>

#include <unistd.h>

Progress::Progress(QTextStream &err, bool terminal, Clock clock)
    : m_err(err), m_terminal(terminal), m_clock(std::move(clock))
{
    if (!m_clock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        m_clock = [timer] { return timer->elapsed(); };
    }
}

Progress::~Progress()
{
    done();
}

bool Progress::standardErrorIsTerminal()
{
    return ::isatty(::fileno(stderr)) == 1;
}

void Progress::start(const QString &what, const QString &unit, qint64 total)
{
    m_what = what;
    m_unit = unit;
    m_total = total;
    if (m_started < 0)
        m_started = m_clock();
    m_lastShown = -1;
}

void Progress::show(qint64 done)
{
    if (!m_terminal)
        return;
    const qint64 now = m_clock();
    if (now - m_started <= delayMs)
        return;
    if (m_lastShown >= 0 && now - m_lastShown < intervalMs && done < m_total)
        return;
    m_lastShown = now;
    QString line = m_total > 0 ? QStringLiteral("%1: %2 di %3 %4 (%5 %)")
                                     .arg(m_what)
                                     .arg(done)
                                     .arg(m_total)
                                     .arg(m_unit)
                                     .arg(done * 100 / m_total)
                               : QStringLiteral("%1: %2 %3").arg(m_what).arg(done).arg(m_unit);
    write(line);
}

void Progress::done()
{
    if (m_width == 0)
        return;
    m_err << '\r' << QString(m_width, QLatin1Char(' ')) << '\r';
    m_err.flush();
    m_width = 0;
}

void Progress::write(const QString &line)
{
    // A shorter line covers what a longer one left.
    const int width = int(line.size());
    m_err << '\r' << line;
    if (width < m_width)
        m_err << QString(m_width - width, QLatin1Char(' ')) << '\r' << line;
    m_err.flush();
    m_width = std::max(m_width, width);
}
