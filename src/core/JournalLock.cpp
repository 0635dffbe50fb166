/*
 * Holds an flock through an open descriptor: m_fd is -1 when nothing is held, and closing it lets
 * the lock go. A move empties its source, so one object alone closes each descriptor.
 */
#include "JournalLock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

JournalLock::JournalLock(JournalLock &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path))
{
}

JournalLock &JournalLock::operator=(JournalLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

JournalLock JournalLock::take(const QString &file)
{
    JournalLock lock;
    lock.m_path = lockPath(file);
    const QByteArray path = QFile::encodeName(lock.m_path);
    // Another program may remove the lock file between our open and our flock: the lock is
    // ours only if the name still leads to the file we locked.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Without O_CLOEXEC a program started from this one would inherit the descriptor and keep
        // the lock after release().
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return lock;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return lock;
        }
        struct stat opened = {};
        struct stat named = {};
        if (::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            lock.m_fd = fd;
            return lock;
        }
        ::close(fd);
    }
    return lock;
}

void JournalLock::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void JournalLock::removeAndRelease()
{
    // The name goes while the lock is still held; after the close, another program could have
    // locked the file, and its name would be removed.
    if (m_fd >= 0)
        QFile::remove(m_path);
    release();
}
