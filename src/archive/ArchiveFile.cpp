#include "ArchiveFile.h"

#include "ArchiveColumns.h"
#include "core/FileCause.h"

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
    Permission = 3,
    Busy = 5,
    Locked = 6,
    NoMemory = 7,
    ReadOnly = 8,
    IoError = 10,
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

// The engine's own words: SQLite's message and Qt's, as "database is locked - Unable to
// fetch row".
QString engineWords(const QSqlError &error)
{
    QStringList words;
    for (const QString &text : {error.databaseText().trimmed(), error.driverText().trimmed()})
        if (!text.isEmpty() && !words.contains(text))
            words << text;
    return words.join(QStringLiteral(" - "));
}

ArchiveProblem withWords(ArchiveProblem problem, const QString &words)
{
    if (!words.isEmpty())
        problem.text += QStringLiteral(" (") + words + u')';
    return problem;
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

QString ArchiveFile::createCounterIndexStatement()
{
    // The counters alone, a few bytes each: reading the ordered list of them need not read
    // every record of the table.
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
        .arg(quoted(ArchiveColumns::tableName() + QStringLiteral("Contatore")),
             quoted(ArchiveColumns::tableName()),
             quoted(ArchiveColumns::byBox(ArchiveColumns::counterBox)->name));
}

ArchiveProblem ArchiveFile::problem(ArchiveProblem::Kind kind, const QString &detail) const
{
    return problem(m_path, kind, detail);
}

ArchiveProblem ArchiveFile::problem(const QString &path, ArchiveProblem::Kind kind,
                                    const QString &detail)
{
    const QString file = QDir::toNativeSeparators(path);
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
    case ArchiveProblem::Damaged:
        text = QStringLiteral("Il file archivio \"%1\" è danneggiato: non si può usare. "
                              "Riprendere l'ultima copia di sicurezza dell'archivio.")
                   .arg(file);
        break;
    case ArchiveProblem::Other:
        text = QStringLiteral("Errore nel file archivio \"%1\": %2.").arg(file, detail);
        break;
    }
    return {kind, text};
}

ArchiveProblem ArchiveFile::problemFrom(const QSqlError &error) const
{
    return problemFrom(m_path, error);
}

ArchiveProblem ArchiveFile::problemFrom(const QString &path, const QSqlError &error)
{
    const QString words = engineWords(error);
    const auto told = [&](ArchiveProblem::Kind kind, const QString &detail = QString()) {
        return withWords(problem(path, kind, detail), words);
    };
    switch (primaryCode(error)) {
    case Busy:
    case Locked:
        return told(ArchiveProblem::Locked);
    case ReadOnly:
        return told(ArchiveProblem::ReadOnly);
    case Full:
        return told(ArchiveProblem::DiskFull);
    case Corrupt:
        return told(ArchiveProblem::Damaged);
    case NotADatabase:
        return told(ArchiveProblem::NotArchive);
    case Permission:
        return told(ArchiveProblem::Other,
                    QStringLiteral("il sistema non concede i permessi per usare il file"));
    case NoMemory:
        return told(ArchiveProblem::Other, QStringLiteral("la memoria non è sufficiente"));
    case IoError:
        return told(ArchiveProblem::Other,
                    QStringLiteral("errore di lettura o di scrittura sul disco"));
    case CantOpen:
        if (!QFileInfo::exists(path))
            return told(ArchiveProblem::Missing);
        return told(ArchiveProblem::Other, QStringLiteral("il file non si può aprire"));
    default:
        return told(ArchiveProblem::Other,
                    QStringLiteral("l'operazione sull'archivio non è riuscita"));
    }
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
        QString prepared;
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
            // Records of the same shape share one prepared statement.
            if (statement != prepared) {
                if (!query.prepare(statement))
                    return query.lastError();
                prepared = statement;
            }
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
    const auto cannotCreate = [&file](const QString &cause) {
        return Esito::rifiuto(
            QStringLiteral("Impossibile creare il file archivio \"%1\": %2.").arg(file, cause));
    };
    if (path.trimmed().isEmpty())
        return cannotCreate(whyNotWritten(path));
    QFile newFile(path);
    // NewOnly fails when the file exists, so an archive is never overwritten, not even one
    // that appeared a moment ago.
    if (!newFile.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (QFileInfo(path).isDir())
            return cannotCreate(QStringLiteral("esiste già una cartella con quel nome"));
        if (QFileInfo::exists(path))
            return Esito::rifiuto(
                QStringLiteral("Il file \"%1\" esiste già: non viene sovrascritto.").arg(file));
        return cannotCreate(whyNotWritten(path, newFile.errorString()));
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
                for (const QString &statement :
                     {createTableStatement(), createCounterIndexStatement()})
                    if (!query.exec(statement))
                        return query.lastError();
                return QSqlError();
            });
        error = p.text;
    }
    if (error.isEmpty())
        return Esito::fatto();
    QFile::remove(path);
    return Esito::rifiuto(error);
}
