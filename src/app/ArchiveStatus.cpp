/*
 * Words the line on the open archive and keeps nothing between calls. The name and location come
 * from the connection file, reread at each call, or else from the path itself. text() uses the
 * name as given, so any shortening with fitted() has to come before it.
 */
#include "ArchiveStatus.h"

#include "storage/ConnectionFile.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLocale>

#include <algorithm>

namespace {

const QString kStart = QStringLiteral("Archivio: ");

bool serverAddress(const QString &databaseName, ServerAddress &address)
{
    // A connection file that fails to read counts as a plain file, so callers fall back to its
    // path.
    return ConnectionFile::isConnectionFile(databaseName) &&
           ConnectionFile::read(databaseName, address).ok();
}

QString records(int count)
{
    if (count < 0)
        return QStringLiteral("lavori non contati");
    if (count == 0)
        return QStringLiteral("nessun lavoro");
    if (count == 1)
        return QStringLiteral("1 lavoro");
    // Grouped the Italian way whatever the process locale: 12345 gives "12.345 lavori".
    return QLocale(QLocale::Italian, QLocale::Italy).toString(count) + QStringLiteral(" lavori");
}

} // namespace

QString ArchiveStatus::name(const QString &databaseName)
{
    ServerAddress address;
    if (serverAddress(databaseName, address))
        return address.database;
    return QFileInfo(databaseName).fileName();
}

QString ArchiveStatus::where(const QString &databaseName)
{
    ServerAddress address;
    if (serverAddress(databaseName, address))
        return address.description();
    return QDir::toNativeSeparators(QFileInfo(databaseName).absoluteFilePath());
}

QString ArchiveStatus::fitted(const QString &name, const QFontMetrics &metrics, int width)
{
    const int room = width - metrics.horizontalAdvance(kStart);
    if (metrics.horizontalAdvance(name) <= room)
        return name;
    // room is negative when width is less than the start alone; elide to zero then.
    return metrics.elidedText(name, Qt::ElideMiddle, std::max(room, 0));
}

QString ArchiveStatus::text(const QString &name, int count, bool pending, bool readOnly)
{
    QString text = kStart + name;
    if (readOnly)
        text += QStringLiteral(" (sola lettura)");
    text += QStringLiteral(" — ") + records(count);
    // The waiting record is stated apart, not added to count.
    if (pending)
        text += QStringLiteral(", più 1 non ancora scritto");
    return text;
}

QString ArchiveStatus::none()
{
    return QStringLiteral("Nessun archivio aperto");
}
