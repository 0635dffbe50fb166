#pragma once

#include "core/Lavoro.h"
#include "core/LoadTest.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

class ArchiveWindow;
class StatoLavoro;

// The job as it was when it was last reset, read from the archive or saved into it, so that
// AZZERA and CHIUDI can tell whether dropping it loses what the user typed. A job saved with
// SALVA stays saved while its record waits in the archive window and once it is written; when
// that record goes without reaching the file (deleted, or left unsaved), the job is unsaved
// again.
class JobBaseline : public QObject
{
    Q_OBJECT
public:
    explicit JobBaseline(const StatoLavoro &stato, QObject *parent = nullptr);

    // The job as it is now: nothing of it to lose.
    void take();
    // The job as it is now went into the new record counter of window, not yet written.
    void takeSaved(ArchiveWindow &window, qint64 counter);
    // Whether the job differs from the one taken, or the record it was saved into is gone.
    bool isChanged();

private:
    void followRecord();
    void stopFollowing();

    const StatoLavoro &m_stato;
    Lavoro m_lavoro;
    LoadTest m_letture;
    bool m_recordLost = false;
    // The record SALVA put the job into, while it waits in the archive window.
    QPointer<ArchiveWindow> m_window;
    qint64 m_counter = -1;
    QMetaObject::Connection m_moved;
    QMetaObject::Connection m_unloaded;
};
