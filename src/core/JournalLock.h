#pragma once

#include <QString>

// The lock beside a recovery file: an exclusive flock on "<file>.lock", held by the program
// that writes the file for as long as it runs. The system lets it go when the program ends,
// however it ends (SIGKILL, power cut), so a lock file left behind never holds anything and
// nothing has to judge whether it is stale.
class JournalLock
{
public:
    JournalLock() = default;
    ~JournalLock() { release(); }
    JournalLock(JournalLock &&other) noexcept;
    JournalLock &operator=(JournalLock &&other) noexcept;
    JournalLock(const JournalLock &) = delete;
    JournalLock &operator=(const JournalLock &) = delete;

    static QString lockPath(const QString &file) { return file + QStringLiteral(".lock"); }

    // Takes the lock of file, without waiting: held() is false when a running program holds it
    // (this one included) or the lock file cannot be made.
    static JournalLock take(const QString &file);
    bool held() const { return m_fd >= 0; }

    // Lets the lock go; the lock file stays.
    void release();
    // Removes the lock file, then lets the lock go (the file it guards is gone).
    void removeAndRelease();

private:
    int m_fd = -1;
    QString m_path;
};
