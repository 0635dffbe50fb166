#include "Progress.h"

#include <QFileDevice>
#include <QTextStream>

#include <unistd.h>

namespace {

constexpr qint64 kRedrawMs = 100;

bool isTerminal(QTextStream &stream)
{
    const auto *file = qobject_cast<QFileDevice *>(stream.device());
    return file && file->handle() >= 0 && ::isatty(file->handle()) == 1;
}

} // namespace

Progress::Progress(QTextStream &err, qint64 total, const QString &title)
    : m_err(err), m_total(total), m_title(title), m_terminal(isTerminal(err))
{
}

Progress::~Progress()
{
    finish();
}

QString Progress::text(const QString &title, qint64 done, qint64 total, qint64 failed)
{
    QString line = QStringLiteral("%1 %2 di %3").arg(title).arg(done).arg(total);
    if (failed == 1)
        line += QStringLiteral(" (1 non riuscita)");
    else if (failed > 1)
        line += QStringLiteral(" (%1 non riuscite)").arg(failed);
    return line + QChar(0x2026);
}

void Progress::step(qint64 done, qint64 failed)
{
    if (!m_terminal || m_finished)
        return;
    const bool due = m_drawnWidth == 0 || !m_sinceDrawn.isValid() || done >= m_total ||
                     failed != m_lastFailed || m_sinceDrawn.elapsed() >= kRedrawMs;
    if (!due)
        return;
    m_lastFailed = failed;
    draw(text(m_title, done, m_total, failed));
}

void Progress::draw(const QString &line)
{
    // Blanks over what a longer line left, then back to the start of the line.
    const qsizetype width = line.size();
    m_err << '\r' << line;
    if (m_drawnWidth > width)
        m_err << QString(m_drawnWidth - width, QLatin1Char(' ')) << '\r' << line;
    m_err.flush();
    m_drawnWidth = width;
    m_sinceDrawn.start();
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
