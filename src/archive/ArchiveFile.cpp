#include "ArchiveFile.h"

#include "ArchiveColumns.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

namespace {

// SQLite primary result codes the program tells apart.
enum SqliteCode
{
    Busy = 5,
    Locked = 6,
    ReadOnly = 8,
    Corrupt = 11,
    Full = 13,
    CantOpen = 14,
    NotADatabase = 26,
};

int primaryCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

bool markedReadOnly(const QFileInfo &info)
{
    // The permission bits count even for a user the system would let write anyway (root):
    // a file the user marked read-only is never written.
    return !info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner);
}

} // namespace

ArchiveFile::ArchiveFile(const QString &path, int busyTimeoutMs)
    : m_path(path), m_connection(QStringLiteral("archivio-") +
                                 QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_busyTimeoutMs(busyTimeoutMs)
{
}

ArchiveFile::~ArchiveFile()
{
    close();
}

QString ArchiveFile::uri(const QString &path, bool readOnly)
{
    // '?', '#' and '%' would end or change the path inside a URI; everything but letters,
    // digits, "-._~" and the separators is written as %HH of its UTF-8 bytes.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QByteArray encoded = QUrl::toPercentEncoding(absolute, "/");
    return QStringLiteral("file://") + QString::fromLatin1(encoded) +
           (readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw"));
}

QVariant ArchiveFile::storedValue(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

QString ArchiveFile::quoted(const QString &name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString ArchiveFile::createTableStatement()
{
    QStringList columns;
    for (const ArchiveColumn &c : ArchiveColumns::all()) {
        if (c.form == ArchiveColumn::Form::Counter)
            columns.prepend(quoted(c.name) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT"));
        else
            columns << quoted(c.name) + QStringLiteral(" TEXT");
    }
    return QStringLiteral("CREATE TABLE ") + quoted(ArchiveColumns::tableName()) +
           QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
}

ArchiveProblem ArchiveFile::problem(ArchiveProblem::Kind kind, const QString &detail) const
{
    const QString file = QDir::toNativeSeparators(m_path);
    QString text;
    switch (kind) {
    case ArchiveProblem::None:
        return {};
    case ArchiveProblem::NoFile:
        text = QStringLiteral("Nessun file archivio è stato scelto.");
        break;
    case ArchiveProblem::Missing:
        text = QStringLiteral("Il file archivio \"%1\" non esiste.").arg(file);
        break;
    case ArchiveProblem::NotArchive:
        text = detail.isEmpty()
                   ? QStringLiteral("Il file \"%1\" non è un archivio di Provasta (non è un "
                                    "database SQLite valido).")
                         .arg(file)
                   : QStringLiteral("Il file \"%1\" non è un archivio di Provasta (%2).")
                         .arg(file, detail);
        break;
    case ArchiveProblem::NoTable:
        text = QStringLiteral("Il file \"%1\" non contiene la tabella Provasta: non è un "
                              "archivio di Provasta.")
                   .arg(file);
        break;
    case ArchiveProblem::MissingColumn:
        text = QStringLiteral("Nella tabella Provasta del file \"%1\" manca la colonna %2.")
                   .arg(file, detail);
        break;
    case ArchiveProblem::ReadOnly:
        text = QStringLiteral("Il file archivio \"%1\" è di sola lettura: le modifiche non "
                              "possono essere salvate.")
                   .arg(file);
        break;
    case ArchiveProblem::Locked:
        text = QStringLiteral("Il file archivio \"%1\" è bloccato da un altro programma: "
                              "riprovare più tardi.")
                   .arg(file);
        break;
    case ArchiveProblem::DiskFull:
        text = QStringLiteral("Il disco del file archivio \"%1\" è pieno: le modifiche non sono "
                              "state salvate.")
                   .arg(file);
        break;
    case ArchiveProblem::RecordGone:
        text = QStringLiteral("Il record numero %2 non si trova più nel file archivio \"%1\".")
                   .arg(file, detail);
        break;
    case ArchiveProblem::Other:
        text = QStringLiteral("Errore nel file archivio \"%1\": %2").arg(file, detail);
        break;
    }
    return {kind, text};
}

ArchiveProblem ArchiveFile::problemFrom(const QSqlError &error) const
{
    switch (primaryCode(error)) {
    case Busy:
    case Locked:
        return problem(ArchiveProblem::Locked);
    case ReadOnly:
        return problem(ArchiveProblem::ReadOnly);
    case Full:
        return problem(ArchiveProblem::DiskFull);
    case Corrupt:
    case NotADatabase:
        return problem(ArchiveProblem::NotArchive);
    case CantOpen:
        if (!QFileInfo::exists(m_path))
            return problem(ArchiveProblem::Missing);
        return problem(ArchiveProblem::Other, QStringLiteral("impossibile aprire il file"));
    default:
        break;
    }
    const QString detail = error.driverText().isEmpty() ? error.text() : error.driverText();
    return problem(ArchiveProblem::Other, detail);
}

ArchiveProblem ArchiveFile::open()
{
    if (m_path.isEmpty())
        return problem(ArchiveProblem::NoFile);
    const QFileInfo info(m_path);
    if (!info.exists())
        return problem(ArchiveProblem::Missing);
    if (info.isDir())
        return problem(ArchiveProblem::NotArchive, QStringLiteral("è una cartella"));
    if (info.size() == 0)
        return problem(ArchiveProblem::NotArchive, QStringLiteral("il file è vuoto"));
    m_readOnly = markedReadOnly(info);

    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(uri(m_path, m_readOnly));
    QString options =
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs);
    if (m_readOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    m_db.setConnectOptions(options);
    if (!m_db.open()) {
        const ArchiveProblem p = problemFrom(m_db.lastError());
        close();
        return p;
    }
    // Nothing is written before the file has proved to be an archive, so a wrong file is left
    // exactly as it was.
    ArchiveProblem p = checkTable();
    if (p.ok())
        p = applySettings();
    if (!p.ok())
        close();
    return p;
}

ArchiveProblem ArchiveFile::checkTable()
{
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                      "name = :table COLLATE NOCASE")))
        return problemFrom(query.lastError());
    query.bindValue(QStringLiteral(":table"), ArchiveColumns::tableName());
    if (!query.exec())
        return problemFrom(query.lastError());
    if (!query.next())
        return problem(ArchiveProblem::NoTable);

    QSqlQuery columns(m_db);
    if (!columns.prepare(QStringLiteral("SELECT name FROM pragma_table_info(:table)")))
        return problemFrom(columns.lastError());
    columns.bindValue(QStringLiteral(":table"), ArchiveColumns::tableName());
    if (!columns.exec())
        return problemFrom(columns.lastError());
    QSet<QString> present;
    while (columns.next())
        present.insert(columns.value(0).toString().toLower());
    for (const ArchiveColumn &c : ArchiveColumns::all())
        if (!present.contains(c.name.toLower()))
            return problem(ArchiveProblem::MissingColumn, c.name);
    return {};
}

ArchiveProblem ArchiveFile::applySettings()
{
    QSqlQuery query(m_db);
    if (!m_readOnly && !query.exec(QStringLiteral("PRAGMA journal_mode = DELETE")))
        return problemFrom(query.lastError());
    if (!query.exec(QStringLiteral("PRAGMA synchronous = FULL")))
        return problemFrom(query.lastError());
    return {};
}

ArchiveProblem ArchiveFile::write(const std::function<QSqlError(QSqlDatabase &)> &work)
{
    if (m_readOnly)
        return problem(ArchiveProblem::ReadOnly);
    QSqlQuery control(m_db);
    if (!control.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return problemFrom(control.lastError());
    const QSqlError failed = work(m_db);
    if (failed.type() == QSqlError::NoError && control.exec(QStringLiteral("COMMIT")))
        return {};
    const QSqlError error = failed.type() != QSqlError::NoError ? failed : control.lastError();
    control.exec(QStringLiteral("ROLLBACK"));
    return problemFrom(error);
}

ArchiveProblem ArchiveFile::appendRecords(const QList<Record> &records)
{
    return write([&records](QSqlDatabase &db) {
        QSqlQuery query(db);
        for (const Record &record : records) {
            QStringList columns;
            QStringList marks;
            QVariantList values;
            for (const auto &[box, text] : record) {
                const ArchiveColumn *column = ArchiveColumns::byBox(box);
                if (!column || column->form == ArchiveColumn::Form::Counter)
                    continue;
                columns << quoted(column->name);
                marks << QStringLiteral("?");
                values << storedValue(text);
            }
            const QString statement = columns.isEmpty()
                                          ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES")
                                                .arg(quoted(ArchiveColumns::tableName()))
                                          : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                .arg(quoted(ArchiveColumns::tableName()),
                                                     columns.join(QStringLiteral(", ")),
                                                     marks.join(QStringLiteral(", ")));
            if (!query.prepare(statement))
                return query.lastError();
            for (const QVariant &v : values)
                query.addBindValue(v);
            if (!query.exec())
                return query.lastError();
        }
        return QSqlError();
    });
}

void ArchiveFile::close()
{
    if (!m_db.isValid())
        return;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

Esito ArchiveFile::create(const QString &path)
{
    const QString file = QDir::toNativeSeparators(path);
    QFile newFile(path);
    // NewOnly fails when the file exists, so an archive is never overwritten, not even one
    // that appeared a moment ago.
    if (!newFile.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (QFileInfo::exists(path))
            return Esito::rifiuto(
                QStringLiteral("Il file \"%1\" esiste già: non viene sovrascritto.").arg(file));
        return Esito::rifiuto(QStringLiteral("Impossibile creare il file \"%1\": %2")
                                  .arg(file, newFile.errorString()));
    }
    newFile.close();

    QString error;
    {
        ArchiveFile archive(path);
        archive.m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), archive.m_connection);
        archive.m_db.setDatabaseName(uri(path, false));
        archive.m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        ArchiveProblem p;
        if (!archive.m_db.open())
            p = archive.problemFrom(archive.m_db.lastError());
        if (p.ok())
            p = archive.applySettings();
        if (p.ok())
            p = archive.write([](QSqlDatabase &db) {
                QSqlQuery query(db);
                return query.exec(createTableStatement()) ? QSqlError() : query.lastError();
            });
        error = p.text;
    }
    if (error.isEmpty())
        return Esito::fatto();
    QFile::remove(path);
    return Esito::rifiuto(error);
}
