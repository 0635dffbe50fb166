/*
 * Opens one archive, an SQLite database with the Provasta table, on a connection of its own, and
 * turns what goes wrong into an ArchiveProblem with a text for the user. open() checks the file
 * and its table before it can be used; changes go through write(), which refuses a read-only or
 * damaged file and then runs the work in one transaction. Damage and the checks tied to a first
 * write are remembered per path in an ArchiveSession, so that several objects on one file can
 * share them. create() makes a new archive by its own route, since open() refuses an empty file.
 */
#include "ArchiveFile.h"

#include "ArchiveColumns.h"
#include "ArchiveSession.h"
#include "SqliteArchive.h"
#include "core/FileCause.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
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

// SQLite's extended codes keep the primary one in their lowest byte, so 517, a variant of Busy,
// gives 517 & 0xff = 5. Without a number the result is -1, which problemFrom() treats as any other
// failure.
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

// Nothing is opened here. Qt keeps connections in a table by name, and adding one under a name in
// use would replace the other, so a random part lets several objects work on the same path. A
// session passed in is not owned and must outlive this object.
ArchiveFile::ArchiveFile(const QString &path, int busyTimeoutMs, ArchiveSession *session)
    : m_path(path), m_connection(QStringLiteral("archivio-") +
                                 QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_busyTimeoutMs(busyTimeoutMs), m_session(session)
{
}

ArchiveFile::~ArchiveFile()
{
    close();
}

QString ArchiveFile::uri(const QString &path, bool readOnly)
{
    return SqliteArchive::uri(path, readOnly);
}

// Empty text is stored as NULL, not as an empty string; the null variant still has the type of a
// string.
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

// The counter goes in front wherever it stands in the column list. AUTOINCREMENT keeps SQLite from
// giving a deleted record's counter to a new one; the other columns are plain TEXT.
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
    // The counters alone, a few bytes each: counting the records, as the last one's position
    // needs, reads this small index instead of every record of the table.
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
        .arg(quoted(ArchiveColumns::tableName() + QStringLiteral("Contatore")),
             quoted(ArchiveColumns::tableName()),
             quoted(ArchiveColumns::byBox(ArchiveColumns::counterBox)->name));
}

ArchiveProblem ArchiveFile::problem(ArchiveProblem::Kind kind, const QString &detail) const
{
    return problem(m_path, kind, detail);
}

// What detail holds depends on the kind: a column name, a record's counter, a cause. arg(file,
// detail) fills both places in one pass, so a path that itself contains %2 is not filled in again;
// %1 is the file even where %2 comes first in the sentence.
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
    case ArchiveProblem::Other:
        text = QStringLiteral("Errore nel file archivio \"%1\": %2.").arg(file, detail);
        break;
    case ArchiveProblem::Damaged:
        text = QStringLiteral("Il file archivio \"%1\" è danneggiato: una sua parte non si può "
                              "leggere. Per non peggiorare il danno, da ora il programma non vi "
                              "scrive più nulla. Conservare subito una copia del file così "
                              "com'è, prima di ogni altra operazione.")
                   .arg(file);
        break;
    case ArchiveProblem::CountersUsedUp:
        text = QStringLiteral("Nel file archivio \"%1\" i contatori sono esauriti: un record ha "
                              "già il contatore più alto possibile (%2). Non si possono "
                              "aggiungere altri record a questo archivio.")
                   .arg(file, detail);
        break;
    case ArchiveProblem::CounterNotUnique:
        text = QStringLiteral("Nel file archivio \"%1\" più record hanno il contatore %2: la "
                              "modifica li toccherebbe tutti e non viene eseguita.")
                   .arg(file, detail);
        break;
    case ArchiveProblem::Changed:
        text = QStringLiteral("Il record numero %2 del file archivio \"%1\" è stato modificato "
                              "da un altro programma dopo che è stato visualizzato.")
                   .arg(file, detail);
        break;
    case ArchiveProblem::Unsafe:
        text = QStringLiteral("Il file archivio \"%1\" contiene istruzioni proprie (trigger o "
                              "viste) che il programma non riesce a disattivare: viene aperto "
                              "in sola lettura.")
                   .arg(file);
        break;
    }
    return {kind, text};
}

ArchiveProblem ArchiveFile::problemFrom(const QSqlError &error) const
{
    return problemFrom(m_path, error);
}

// Sorts the engine's error into a kind by its primary code and adds the engine's own words. It
// only describes: recording damage for later is left to failure().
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

// Tests on the path come first, as they give clearer messages than the engine would. Then the
// order is fixed: connect, harden, check the table, apply the settings. When connecting, the table
// or the settings fail, the connection is closed again, so a failed open leaves none behind.
ArchiveProblem ArchiveFile::open()
{
    if (m_path.isEmpty())
        return problem(ArchiveProblem::NoFile);
    const QFileInfo info(m_path);
    if (!info.exists())
        return problem(ArchiveProblem::Missing);
    if (info.isDir())
        return problem(ArchiveProblem::NotArchive, QStringLiteral("è una cartella"));
    // SQLite takes an empty file for a valid empty database, so it has to be caught here.
    if (info.size() == 0)
        return problem(ArchiveProblem::NotArchive, QStringLiteral("il file è vuoto"));
    m_readOnly = markedReadOnly(info);
    m_damaged = false;
    m_notice = ArchiveProblem();

    m_db = QSqlDatabase::addDatabase(SqliteArchive::driverName(), m_connection);
    m_db.setDatabaseName(uri(m_path, m_readOnly));
    m_db.setConnectOptions(SqliteArchive::connectOptions(m_busyTimeoutMs, m_readOnly));
    if (!m_db.open()) {
        // Read before close(), which lets go of the connection that holds the error.
        const ArchiveProblem p = problemFrom(m_db.lastError());
        close();
        return p;
    }
    // Before any statement reads the file's schema: what the file itself stores never runs.
    if (!SqliteArchive::harden(m_db) && !m_readOnly) {
        // The connection was already opened for writing; from here it is this flag, tested in
        // write(), that stops changes. The notice then replaces the plain read-only message. A
        // file already read-only needs neither.
        m_readOnly = true;
        m_notice = problem(ArchiveProblem::Unsafe);
    }
    // Nothing is written before the file has proved to be an archive, so a wrong file is left
    // exactly as it was; opening writes nothing at all.
    ArchiveProblem p = checkTable();
    if (p.ok())
        p = applySettings();
    if (!p.ok()) {
        close();
        return p;
    }
    m_countersFromSequence = SqliteArchive::autoIncrement(
        m_db, ArchiveColumns::tableName(), ArchiveColumns::byBox(ArchiveColumns::counterBox)->name);
    return p;
}

// With a notice set, the hardening did not fully work and a view could pass the quick test, so the
// longer one, which asks for a real table, is taken directly.
ArchiveProblem ArchiveFile::checkTable()
{
    // Quick when all is well: a statement naming the table and every column prepares only on
    // an archive (a view of that name cannot be read on a connection whose views are off).
    if (!m_notice.ok() || !namesEveryColumn())
        return explainTable();
    return {};
}

bool ArchiveFile::namesEveryColumn()
{
    QStringList columns;
    for (const ArchiveColumn &c : ArchiveColumns::all())
        columns << quoted(c.name);
    QSqlQuery query(m_db);
    return query.prepare(
        QStringLiteral("SELECT %1 FROM %2 LIMIT 0")
            .arg(columns.join(QStringLiteral(", ")), quoted(ArchiveColumns::tableName())));
}

ArchiveProblem ArchiveFile::explainTable()
{
    // One statement: the table's columns, none when there is no such table.
    QSqlQuery columns(m_db);
    columns.setForwardOnly(true);
    if (!columns.prepare(QStringLiteral("SELECT c.name FROM sqlite_master AS t, "
                                        "pragma_table_info(t.name) AS c WHERE t.type = 'table' "
                                        "AND t.name = ? COLLATE NOCASE")))
        return problemFrom(columns.lastError());
    columns.addBindValue(ArchiveColumns::tableName());
    if (!columns.exec())
        return problemFrom(columns.lastError());
    QSet<QString> present;
    // next() returns false both at the end and on an error. Without the test after the loop, a
    // reading broken off would be reported as a missing table or column.
    while (columns.next())
        present.insert(columns.value(0).toString().toLower());
    if (columns.lastError().type() != QSqlError::NoError)
        return problemFrom(columns.lastError());
    if (present.isEmpty())
        return problem(ArchiveProblem::NoTable);
    for (const ArchiveColumn &c : ArchiveColumns::all())
        if (!present.contains(c.name.toLower()))
            return problem(ArchiveProblem::MissingColumn, c.name);
    return {};
}

ArchiveProblem ArchiveFile::applySettings()
{
    const QSqlError error = SqliteArchive::applySettings(m_db);
    return error.type() == QSqlError::NoError ? ArchiveProblem() : problemFrom(error);
}

// Without a session from outside, one is made at first need and kept by this object. m_session
// then points to it, so isDamaged(), which cannot make one, sees it too.
ArchiveSession &ArchiveFile::session()
{
    if (!m_session) {
        m_ownSession = std::make_unique<ArchiveSession>();
        m_session = m_ownSession.get();
    }
    return *m_session;
}

bool ArchiveFile::isDamaged() const
{
    return m_damaged || (m_session && m_session->isDamaged(m_path));
}

// Both marks are set because they end at different times: open() clears m_damaged, but leaves the
// session's mark alone.
void ArchiveFile::markDamaged()
{
    m_damaged = true;
    session().markDamaged(m_path);
}

// For errors met while working on the open archive: it describes them as problemFrom() does, but
// also marks the file when the engine reports damage, so that later writes are refused.
ArchiveProblem ArchiveFile::failure(const QSqlError &error)
{
    if (isOpen() && SqliteArchive::isDamage(error)) {
        markDamaged();
        return problem(ArchiveProblem::Damaged);
    }
    return problemFrom(error);
}

// Compares the file's version number with the one seen at the last successful call. The first one
// after opening has nothing to compare with and returns false: for the versions 4, 4, 5, 5 the
// answers are false, false, true, false. A change is thus reported once, and the caller must act
// on it then.
bool ArchiveFile::changedByOthers()
{
    if (!m_versionQuery) {
        m_versionQuery = std::make_unique<QSqlQuery>(m_db);
        m_versionQuery->setForwardOnly(true);
        if (!m_versionQuery->prepare(SqliteArchive::dataVersionStatement())) {
            m_versionQuery.reset();
            return true;
        }
    }
    // A failure leaves m_seenVersion as it was, so the next successful call still compares with
    // the last version really seen.
    if (!m_versionQuery->exec() || !m_versionQuery->next())
        return true; // not known: as if changed, so nothing stale is trusted
    const qint64 version = m_versionQuery->value(0).toLongLong();
    m_versionQuery->finish();
    const bool changed = m_seenVersion >= 0 && version != m_seenVersion;
    m_seenVersion = version;
    return changed;
}

// The way in for changes to an open archive: work makes them on the given connection and returns
// its error, or one of type NoError to have them committed. It must not begin or end a transaction
// itself. The refusals come before any change is sent to the file.
ArchiveProblem ArchiveFile::write(const std::function<QSqlError(QSqlDatabase &)> &work)
{
    if (m_readOnly)
        return m_notice.ok() ? problem(ArchiveProblem::ReadOnly) : m_notice;
    if (isDamaged())
        return problem(ArchiveProblem::Damaged);
    if (session().firstCheck(m_path)) {
        const ArchiveProblem checked = checkBeforeFirstWrite();
        if (!checked.ok())
            return checked;
    }
    const ArchiveProblem written = transaction(work);
    // Only after a write that succeeded, and its outcome does not alter the result: the user's
    // data are already in the file.
    if (written.ok() && session().firstWrite(m_path))
        makeCounterIndex();
    return written;
}

ArchiveProblem ArchiveFile::transaction(const std::function<QSqlError(QSqlDatabase &)> &work)
{
    QSqlQuery control(m_db);
    // IMMEDIATE takes the write lock at once, so a file locked by another program is refused
    // before work has done anything, not halfway through.
    if (!control.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return failure(control.lastError());
    const QSqlError failed = work(m_db);
    if (failed.type() == QSqlError::NoError && control.exec(QStringLiteral("COMMIT")))
        return {};
    // Kept before ROLLBACK, which runs on the same query and would replace its last error. The
    // result of ROLLBACK is not looked at, since SQLite may have rolled back by itself already.
    const QSqlError error = failed.type() != QSqlError::NoError ? failed : control.lastError();
    control.exec(QStringLiteral("ROLLBACK"));
    return failure(error);
}

// An ok result means that no damage was found, or that the file has more than quickCheckPages
// pages and was not checked.
ArchiveProblem ArchiveFile::checkBeforeFirstWrite()
{
    // Only where it costs little: on a large archive the check would cost more than the whole
    // window; a damaged page met later still ends the writing.
    qint64 pages = 0;
    QSqlError error = SqliteArchive::pageCount(m_db, pages);
    if (error.type() == QSqlError::NoError && pages > quickCheckPages)
        return {};
    bool whole = true;
    if (error.type() == QSqlError::NoError)
        error = SqliteArchive::quickCheck(m_db, whole);
    if (error.type() != QSqlError::NoError)
        return failure(error);
    // The check itself ran without an SQL error here, so failure() would see no damage; it is
    // marked by hand.
    if (!whole) {
        markDamaged();
        return problem(ArchiveProblem::Damaged);
    }
    return {};
}

void ArchiveFile::makeCounterIndex()
{
    // Older archives lack it: without it the count of the records reads the whole table.
    // Made once, after the first write of a session succeeded, in a transaction of its own;
    // when it cannot be made the archive works as before, only slower.
    bool found = false;
    const QString counter = ArchiveColumns::byBox(ArchiveColumns::counterBox)->name;
    const QSqlError error =
        SqliteArchive::hasIndexOn(m_db, ArchiveColumns::tableName(), counter, found);
    if (error.type() != QSqlError::NoError || found)
        return;
    // Calls transaction() and not write(), whose checks have just been passed. The result is
    // dropped, but failure() inside it still marks the file if damage turns up.
    transaction([](QSqlDatabase &db) {
        QSqlQuery query(db);
        return query.exec(createCounterIndexStatement()) ? QSqlError() : query.lastError();
    });
}

// All records go into one transaction, so if one fails none is added. Boxes without a column are
// passed over, and so is the counter, which SQLite assigns.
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
            // A record with no usable box still adds a row, through DEFAULT VALUES, as SQLite does
            // not accept an empty column list. OR ABORT overrides a conflict rule declared in the
            // table, such as REPLACE, so a clash is an error and not the loss of an older record.
            const QString statement =
                columns.isEmpty() ? QStringLiteral("INSERT OR ABORT INTO %1 DEFAULT VALUES")
                                        .arg(quoted(ArchiveColumns::tableName()))
                                  : QStringLiteral("INSERT OR ABORT INTO %1 (%2) VALUES (%3)")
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

// May be called again when already closed. Qt wants no handle left when a connection is removed,
// so the version query goes first, then m_db is emptied, then the name is removed. m_seenVersion
// goes back to -1, as a number from one connection means nothing on the next.
void ArchiveFile::close()
{
    m_versionQuery.reset(); // its statement before its connection
    m_seenVersion = -1;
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
        // The object lives in this block alone so that its destructor closes the connection before
        // the file is removed below. open() is not used, as it would refuse the file while empty.
        // Each step runs only if p is still ok, so error holds the first failure, or stays empty.
        ArchiveFile archive(path);
        archive.m_db = QSqlDatabase::addDatabase(SqliteArchive::driverName(), archive.m_connection);
        archive.m_db.setDatabaseName(uri(path, false));
        archive.m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        ArchiveProblem p;
        if (!archive.m_db.open())
            p = archive.problemFrom(archive.m_db.lastError());
        if (p.ok())
            p = archive.applySettings();
        if (p.ok())
            p = archive.transaction([](QSqlDatabase &db) {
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
    // This can only be the file made above: NewOnly would have failed on one that already existed.
    QFile::remove(path);
    return Esito::rifiuto(error);
}
