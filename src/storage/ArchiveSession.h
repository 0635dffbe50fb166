#pragma once

#include <QHash>
#include <QSet>
#include <QString>

// What the program learns about archive files while it runs and keeps until it ends: the
// files found damaged, which are never written again, the files already checked and written
// once, so that what a session does once is done once, and the passwords typed for server
// archives. One per program, owned by the main window; a record binding without one keeps its
// own.
class ArchiveSession
{
public:
    bool isDamaged(const QString &file) const;
    void markDamaged(const QString &file);
    // Whether the file still waits for its check before the first write: until a check of it
    // has ended (markChecked), whatever it found.
    bool needsCheck(const QString &file) const;
    void markChecked(const QString &file);
    // True only the first time it is asked for a file.
    bool firstWrite(const QString &file);
    // The password the user typed for a server archive (by ServerAddress::key()): kept in memory
    // only, for as long as the program runs, so that it is asked once.
    QString password(const QString &server) const { return m_passwords.value(server); }
    void rememberPassword(const QString &server, const QString &password);

private:
    static QString key(const QString &file);

    QSet<QString> m_damaged;
    QSet<QString> m_checked;
    QSet<QString> m_written;
    QHash<QString, QString> m_passwords;
};
