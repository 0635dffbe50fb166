#pragma once

// The records of an archive are counted in the background: a record shown without its position
// (the last one, a new one) gets it at a later turn of the event loop.

#include "archive/RecordBinding.h"

#include <QSignalSpy>

namespace archivetest {

// Turns the event loop until the binding knows the position of its record, for at most 10 s.
inline bool positionFollows(RecordBinding &binding)
{
    if (binding.isPositionKnown())
        return true;
    QSignalSpy known(&binding, &RecordBinding::positionKnown);
    return known.wait(10000) || binding.isPositionKnown();
}

} // namespace archivetest
