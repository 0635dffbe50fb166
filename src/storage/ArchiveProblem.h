#pragma once

#include <QString>

// What went wrong with an archive, with the Italian text the user reads.
struct ArchiveProblem
{
    enum Kind
    {
        None = 0,
        NoFile,        // no archive file chosen
        Missing,       // the file does not exist
        NotArchive,    // empty, a folder, or not an SQLite database
        NoTable,       // no table Provasta
        MissingColumn, // the table lacks a column the program needs
        ReadOnly,      // the file may only be read
        Locked,        // another program holds the file
        DiskFull,      // no room left for the write
        RecordGone,    // the record was removed by another program
        Other,
        Damaged,           // a page of the file cannot be read: never written again
        CountersUsedUp,    // the highest counter is taken: no record can be added
        CounterNotUnique,  // more records share the counter a write would touch
        Changed,           // the record changed in the file after it was shown
        Unsafe,            // the file's triggers cannot be switched off: read only
        BadConnectionFile, // a connection file that cannot be read as one
        NoServer,          // the server a connection file names cannot be reached
        Password,          // the server wants a password that was not given or not accepted
        ConnectionLost,    // the connection to the server broke off
    };

    Kind kind = None;
    QString text;

    bool ok() const { return kind == None; }

    // The user's text for an archive file at path.
    static ArchiveProblem ofFile(const QString &path, Kind kind, const QString &detail = QString());
    // The same for an archive on a server, reached through the connection file at path.
    static ArchiveProblem ofServer(const QString &path, Kind kind,
                                   const QString &detail = QString());
    // The engine's own words after the Italian sentence, in brackets.
    ArchiveProblem withWords(const QString &words) const;
};
