#pragma once

#include "ArchiveFile.h"

#include <functional>

class ArchiveWindow;
class Dialogs;
class StatoLavoro;
class QWidget;
struct Lavoro;

// The box texts a job is saved with, in the order the boxes are filled: boxes 0 to 49, the
// description (under ArchiveColumns::descriptionBox, only when it is not blank), then 50 to 52.
// Numbers in the sign-column form (with a comma where the column wants one), texts cut to the
// box's limit. The counter and the archive-only boxes are not among them.
ArchiveFile::Record testiArchivio(const Lavoro &lavoro);

// "SALVA": with the four groups done, adds a record to the archive window, fills it from the
// job and shows the window on it. "PRIMA BISOGNA CHIAMARE L'ARCHIVIO" when no archive is open
// or a step fails. The job is never changed.
void archivialavoro(StatoLavoro &stato, Dialogs &dialogs,
                    const std::function<ArchiveWindow *()> &archiveWindow, QWidget *parent);
