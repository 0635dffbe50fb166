#pragma once

#include <QString>

class QFontMetrics;

// The main window's line on the open archive: "Archivio: lavori.mdb — 12 lavori", or
// "Nessun archivio aperto".
class ArchiveStatus
{
public:
    // The archive's name as the user knows it: the file's name, or for an office archive the
    // database its connection file names.
    static QString name(const QString &databaseName);
    // Where it lives, in full: the file's path, or the server, database and user.
    static QString where(const QString &databaseName);
    // The name, shortened in its middle when the line's start and the name do not fit in width.
    static QString fitted(const QString &name, const QFontMetrics &metrics, int width);
    // records: those in the file, -1 when they could not be counted; pending: a new record
    // waits in the archive window, not yet written.
    static QString text(const QString &name, int records, bool pending, bool readOnly);
    static QString none();
};
