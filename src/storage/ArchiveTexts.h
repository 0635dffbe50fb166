#pragma once

#include "ArchiveFile.h"

struct Lavoro;

// The box texts a job is saved with, in the order the boxes are filled: boxes 0 to 49, the
// description (under ArchiveColumns::descriptionKey, only when it is not blank), then 50 to 52.
// Numbers in the sign-column form (with a comma where the column wants one), texts cut to the
// box's limit. The counter and the archive-only boxes are not among them.
ArchiveFile::Record testiArchivio(const Lavoro &lavoro);
