#pragma once

#include "core/Esito.h"

#include <QByteArray>
#include <QString>

// Where an office archive lives: a database on a PostgreSQL server, and the user who reaches it.
struct ServerAddress
{
    static constexpr int defaultPort = 5432;

    QString host; // a host name or address, or the folder of the server's Unix socket
    int port = defaultPort;
    QString database;
    QString user;

    // One text per server, database and user: what a password is remembered by.
    QString key() const;
    // "database "provasta" on server "host" (porta 5432), user "rossi"", in Italian.
    QString description() const;
};

// A connection file, conventionally *.archivio: a short UTF-8 text the user chooses with
// "APRI ARCHIVIO" as they choose an archive file, naming the server archive to open:
//
//   [archivio]
//   tipo=postgresql
//   host=server-dello-studio
//   porta=5432
//   database=provasta
//   utente=rossi
//
// Blank lines and lines starting with # or ; are comments. porta may be left out (5432). The
// password is never written here: it comes from libpq's password file (~/.pgpass, PGPASSFILE)
// or, in the program, from the user, who is asked for it.
class ConnectionFile
{
public:
    // Beyond any connection file: a larger one is refused before it is read.
    static constexpr qint64 maxSize = 64 * 1024;

    // Whether the file at path is to be read as a connection file: it does not begin with
    // SQLite's header and either is named *.archivio or begins, after blank and comment lines,
    // with a line in square brackets. Anything else is left to be opened as an archive file.
    static bool isConnectionFile(const QString &path);

    // The address the file names; a refusal says, in Italian, which line is wrong and why
    // (without the file's name, which the caller adds).
    static Esito read(const QString &path, ServerAddress &address);
    static Esito parse(const QByteArray &content, ServerAddress &address);
    // The text of a connection file for address.
    static QByteArray text(const ServerAddress &address);
};
