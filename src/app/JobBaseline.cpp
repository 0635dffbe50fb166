#include "JobBaseline.h"

#include "archive/ArchiveWindow.h"
#include "archive/RecordBinding.h"
#include "core/StatoLavoro.h"

JobBaseline::JobBaseline(const StatoLavoro &stato, QObject *parent)
    : QObject(parent), m_stato(stato)
{
    take();
}

void JobBaseline::take()
{
    stopFollowing();
    m_lavoro = m_stato.lavoro();
    m_letture = m_stato.letture();
    m_recordLost = false;
}

void JobBaseline::takeSaved(ArchiveWindow &window, qint64 counter)
{
    take();
    m_window = &window;
    m_counter = counter;
    // Every write of the record moves the binding or unloads the window: the record's fate is
    // looked at then, not only when it is asked for, since the window may go in between.
    m_moved =
        connect(window.binding(), &RecordBinding::repositioned, this, &JobBaseline::followRecord);
    m_unloaded = connect(&window, &ArchiveWindow::unloaded, this, &JobBaseline::followRecord);
}

bool JobBaseline::isChanged()
{
    followRecord();
    return m_recordLost || !(m_stato.lavoro() == m_lavoro) || !(m_stato.letture() == m_letture);
}

void JobBaseline::followRecord()
{
    if (m_counter < 0)
        return;
    if (!m_window) {
        // Gone without being seen to write it.
        m_recordLost = true;
        stopFollowing();
        return;
    }
    const RecordBinding &binding = *m_window->binding();
    if (binding.lastWritten() == m_counter) {
        stopFollowing(); // in the file: saved for good
        return;
    }
    if (binding.isNewRecord() && binding.currentCounter() == m_counter)
        return; // still waiting to be written
    m_recordLost = true;
    stopFollowing();
}

void JobBaseline::stopFollowing()
{
    disconnect(m_moved);
    disconnect(m_unloaded);
    m_window = nullptr;
    m_counter = -1;
}
