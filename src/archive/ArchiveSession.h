#pragma once

#include <QSet>
#include <QString>

// What the program learns about archive files while it runs and keeps until it ends: the
// files found damaged, which are never written again, and the files already checked and
// written once, so that what a session does once is done once. One per program, owned by the
// main window; a record binding without one keeps its own.
class ArchiveSession
{
public:
    bool isDamaged(const QString &file) const;
    void markDamaged(const QString &file);
    // Each true only the first time it is asked for a file.
    bool firstCheck(const QString &file);
    bool firstWrite(const QString &file);

private:
    static QString key(const QString &file);

    QSet<QString> m_damaged;
    QSet<QString> m_checked;
    QSet<QString> m_written;
};
