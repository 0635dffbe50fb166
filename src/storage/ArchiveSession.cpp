/*
 * Keeps sets of file keys and a table of passwords in memory. Every file lookup and insertion goes
 * through key(), so different spellings of one path share their state.
 */
#include "ArchiveSession.h"

#include <QFileInfo>

QString ArchiveSession::key(const QString &file)
{
    // The same file reached by another name is the same file.
    const QFileInfo info(file);
    // Empty when the file does not exist; the absolute path then stands in, with symbolic links
    // unresolved.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

bool ArchiveSession::isDamaged(const QString &file) const
{
    return m_damaged.contains(key(file));
}

void ArchiveSession::markDamaged(const QString &file)
{
    m_damaged.insert(key(file));
}

namespace {

bool firstTime(QSet<QString> &seen, const QString &key)
{
    if (seen.contains(key))
        return false;
    seen.insert(key);
    return true;
}

} // namespace

bool ArchiveSession::needsCheck(const QString &file) const
{
    return !m_checked.contains(key(file));
}

void ArchiveSession::markChecked(const QString &file)
{
    m_checked.insert(key(file));
}

bool ArchiveSession::firstWrite(const QString &file)
{
    return firstTime(m_written, key(file));
}

void ArchiveSession::rememberPassword(const QString &server, const QString &password)
{
    // Forgetting the entry makes password() return an empty string again.
    if (password.isEmpty())
        m_passwords.remove(server);
    else
        m_passwords.insert(server, password);
}
