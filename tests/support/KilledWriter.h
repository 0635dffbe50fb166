#pragma once

#include <QByteArray>
#include <QString>

// A writer killed in the middle of its work: this test program started again as a child with
// "--scrittore" and one argument, printing a line for every write it has confirmed. It is killed
// once it has printed `lines` lines and `delayNs` more have passed, a moment into its next write.
class KilledWriter
{
public:
    struct Result
    {
        QByteArray output; // every line it printed, the killing included
        QString error;     // empty when it was started, printed its lines and was killed
    };

    static Result run(const QString &argument, int lines, qint64 delayNs);
};
