#pragma once

#include <QStringList>
#include <QtGlobal>

#include <functional>

class ArchiveWindow;
class Dialogs;
class RecordBinding;
class StatoLavoro;
class QWidget;

// "SALVA": with the four groups done, adds a record to the archive window, fills it from the
// job and shows the window on it. "PRIMA BISOGNA CHIAMARE L'ARCHIVIO" when no archive is open
// or a step fails. The job is never changed. filled, when given, learns the new record's
// counter once the record holds the job, before the window is shown.
void archivialavoro(StatoLavoro &stato, Dialogs &dialogs,
                    const std::function<ArchiveWindow *()> &archiveWindow, QWidget *parent,
                    const std::function<void(ArchiveWindow &, qint64 counter)> &filled = {});

// "Leggi": the readings of the record on show become the job's; a record without readings
// leaves the job without readings. A pending new record has the readings it was saved with.
// Returns the messages for the user (none when all went well).
QStringList takeRecordReadings(StatoLavoro &stato, const RecordBinding &binding);
