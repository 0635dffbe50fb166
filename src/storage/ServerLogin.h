#pragma once

#include "ArchiveProblem.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

class ArchiveSession;
struct ServerAddress;

// Opens the connection to an archive on a server, with the password it needs: one typed
// earlier in the program's session, or given to a connection of the program still open; else
// libpq's own password file (~/.pgpass, PGPASSFILE); else, when there is someone to ask, the
// user, again as long as the server refuses it. A typed password is kept by the session, in
// memory only; it is never written anywhere.
class ServerLogin
{
public:
    // Asks the user for a password; empty when the user declines.
    using PasswordSource = std::function<std::optional<QString>(const QString &prompt)>;

    // db: set up for the address (ServerArchive::addDatabase); path names the archive in
    // messages. Without ask, a password that is missing is told about, with where to write it.
    static ArchiveProblem open(QSqlDatabase &db, const ServerAddress &address, const QString &path,
                               ArchiveSession &session, const PasswordSource &ask);

private:
    static QString prompt(const ServerAddress &address, bool refused);
    static ArchiveProblem withoutAsking(const ServerAddress &address, const QString &path,
                                        bool refused);
};
