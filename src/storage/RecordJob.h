#pragma once

#include "core/LoadTestJob.h"

#include <QHash>
#include <QString>
#include <QStringList>

// What the checks of a load test take from a job stored in the archive: the columns it needs,
// and the job read from their texts as reading the record into the job reads them (the self
// weights ppc, ppn and ppm stand for pp, which the archive does not keep).
namespace RecordJob {

const QStringList &columns();
LoadTestJob of(const QHash<QString, QString> &texts);

} // namespace RecordJob
