#include "ArchiveCopy.h"

#include "ArchiveColumns.h"
#include "ArchiveFile.h"
#include "ReadingsArchive.h"
#include "ReadingsSchema.h"
#include "ReadingsTables.h"
#include "ServerArchive.h"
#include "SqliteArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <memory>

namespace {

using Schema = ReadingsSchema;

QString archiveName(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The columns of Provasta, the counter first.
QStringList recordColumns()
{
    QStringList names{ArchiveColumns::byBox(ArchiveColumns::counterBox)->name};
    for (const ArchiveColumn &c : ArchiveColumns::all())
        if (c.form != ArchiveColumn::Form::Counter)
            names << c.name;
    return names;
}

QString recordSelect(const ArchiveDialect &dialect)
{
    QStringList names;
    for (const QString &column : recordColumns())
        names << dialect.name(column);
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
        .arg(names.join(QStringLiteral(", ")), dialect.table(), dialect.counter());
}

QString recordInsert(const ArchiveDialect &dialect)
{
    QStringList names;
    QStringList marks;
    for (const QString &column : recordColumns()) {
        names << dialect.name(column);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("%1 %2 (%3) VALUES (%4)")
        .arg(dialect.insertInto(), dialect.table(), names.join(QStringLiteral(", ")),
             marks.join(QStringLiteral(", ")));
}

bool isWhole(const Schema::Column &column)
{
    return QLatin1String(column.type).startsWith(QLatin1String("INTEGER"));
}

QVariant textValue(const QVariant &value)
{
    return value.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value.toString());
}

// A value as it is compared: no value apart from an empty text.
QString shown(const QVariant &value)
{
    return value.isNull() ? QStringLiteral("nessun valore")
                          : QStringLiteral("«%1»").arg(value.toString());
}

std::optional<qint64> wholeOf(const QVariant &value)
{
    bool ok = false;
    const qint64 whole = value.toLongLong(&ok);
    return ok && !value.isNull() ? std::optional<qint64>(whole) : std::nullopt;
}

class Copier
{
public:
    Copier(const QString &source, const QString &destination, ArchiveCopy::Outcome &outcome,
           const ArchiveCopy::Progress &progress)
        : m_sourcePath(source), m_destinationPath(destination), m_outcome(outcome),
          m_progress(progress)
    {
    }

    Esito run();

private:
    Esito openSource();
    Esito refuseSame() const;
    Esito openDestination();
    Esito destinationEmpty();
    QSqlError copyRecords(QSqlDatabase &db);
    QSqlError copyReadings(QSqlDatabase &db);
    QSqlError continueCounter(QSqlDatabase &db);
    Esito checkRecords();
    Esito checkReadings();
    void differs(qint64 counter, const QString &what);
    void tell(ArchiveCopy::Stage stage, qint64 done) const;
    // A refusal of the copy's own inside its transaction: it rolls back, and the user reads why.
    QSqlError refuse(const QString &why);
    Esito engineFailure(ArchiveFile &file, const QSqlError &error) const;

    QString m_sourcePath;
    QString m_destinationPath;
    ArchiveCopy::Outcome &m_outcome;
    const ArchiveCopy::Progress &m_progress;
    std::unique_ptr<ArchiveFile> m_source;
    std::unique_ptr<ArchiveFile> m_destination;
    Schema::Inspection m_sourceTables;
    qint64 m_total = 0;
    qint64 m_highest = 0;
    QSet<qint64> m_counters;
    QSet<qint64> m_differing;
    QString m_refused;
};

QSqlError Copier::refuse(const QString &why)
{
    m_refused = why;
    return QSqlError(QString(), why, QSqlError::StatementError);
}

void Copier::tell(ArchiveCopy::Stage stage, qint64 done) const
{
    if (m_progress)
        m_progress(stage, done, m_total);
}

Esito Copier::engineFailure(ArchiveFile &file, const QSqlError &error) const
{
    return Esito::rifiuto(file.problemFrom(error).text);
}

Esito Copier::openSource()
{
    m_source = std::make_unique<ArchiveFile>(m_sourcePath);
    const ArchiveProblem problem = m_source->open();
    if (!problem.ok())
        return Esito::rifiuto(problem.text);
    const Esito readings = ReadingsTables(m_source->database(), m_sourcePath).check();
    if (!readings.ok())
        return readings;
    m_sourceTables = Schema::inspect(m_source->database());
    if (m_sourceTables.error.type() != QSqlError::NoError)
        return engineFailure(*m_source, m_sourceTables.error);
    QSqlQuery count(m_source->database());
    if (!count.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(m_source->dialect().table())) ||
        !count.next())
        return engineFailure(*m_source, count.lastError());
    m_total = count.value(0).toLongLong();
    return Esito::fatto();
}

Esito Copier::refuseSame() const
{
    const QFileInfo source(m_sourcePath);
    const QFileInfo destination(m_destinationPath);
    bool same =
        destination.exists() && source.canonicalFilePath() == destination.canonicalFilePath();
    ServerAddress from, to;
    if (!same && m_source->isServer() && destination.isFile() &&
        ConnectionFile::isConnectionFile(m_destinationPath) &&
        ConnectionFile::read(m_sourcePath, from).ok() &&
        ConnectionFile::read(m_destinationPath, to).ok())
        same = from.host == to.host && from.port == to.port && from.database == to.database;
    if (!same)
        return Esito::fatto();
    return Esito::rifiuto(
        QStringLiteral("La sorgente e la destinazione della copia sono lo stesso archivio: "
                       "\"%1\".")
            .arg(archiveName(m_destinationPath)));
}

Esito Copier::openDestination()
{
    const QFileInfo info(m_destinationPath);
    if (!info.exists()) {
        const Esito made = ReadingsArchive::create(m_destinationPath);
        if (!made.ok())
            return made;
    }
    m_destination = std::make_unique<ArchiveFile>(m_destinationPath);
    ArchiveProblem problem = m_destination->open();
    if (problem.kind == ArchiveProblem::NoTable && m_destination->isServer()) {
        // An empty database: it gets the archive's tables first, as "nuovo" makes them.
        const Esito made = ReadingsArchive::create(m_destinationPath);
        if (!made.ok())
            return made;
        problem = m_destination->open();
    }
    if (!problem.ok())
        return Esito::rifiuto(problem.text);
    if (m_destination->isReadOnly())
        return Esito::rifiuto(m_destination->problem(ArchiveProblem::ReadOnly).text);
    return destinationEmpty();
}

Esito Copier::destinationEmpty()
{
    QSqlDatabase db = m_destination->database();
    const ArchiveDialect dialect = m_destination->dialect();
    const Schema::Inspection tables = Schema::inspect(db);
    if (tables.error.type() != QSqlError::NoError)
        return engineFailure(*m_destination, tables.error);
    if (!tables.malformed.isEmpty())
        return ReadingsTables(db, m_destinationPath).check();
    QStringList names{dialect.table()};
    for (qsizetype t = 0; t < Schema::tables().size(); ++t)
        if (tables.present[t])
            names << dialect.name(Schema::tables()[t].name);
    QSqlQuery query(db);
    for (qsizetype n = 0; n < names.size(); ++n) {
        if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(names[n])) || !query.next())
            return engineFailure(*m_destination, query.lastError());
        const qint64 rows = query.value(0).toLongLong();
        if (rows == 0)
            continue;
        return Esito::rifiuto(
            QStringLiteral("L'archivio di destinazione \"%1\" non è vuoto (%2): la copia si fa "
                           "solo in un archivio vuoto, e nulla è stato copiato.")
                .arg(archiveName(m_destinationPath),
                     n == 0 ? QStringLiteral("contiene %1 lavori").arg(rows)
                            : QStringLiteral("la tabella %1 contiene %2 righe")
                                  .arg(Schema::tables()[n - 1].name)
                                  .arg(rows)));
    }
    return Esito::fatto();
}

QSqlError Copier::copyRecords(QSqlDatabase &db)
{
    QSqlQuery read(m_source->database());
    read.setForwardOnly(true);
    if (!read.exec(recordSelect(m_source->dialect())))
        return read.lastError();
    QSqlQuery insert(db);
    if (!insert.prepare(recordInsert(m_destination->dialect())))
        return insert.lastError();
    const int columns = int(recordColumns().size());
    while (read.next()) {
        const std::optional<qint64> counter = wholeOf(read.value(0));
        if (!counter)
            return refuse(QStringLiteral("un lavoro ha come contatore %1, che non è un numero "
                                         "intero")
                              .arg(shown(read.value(0))));
        insert.addBindValue(*counter);
        for (int c = 1; c < columns; ++c)
            insert.addBindValue(textValue(read.value(c)));
        if (!insert.exec())
            return insert.lastError();
        m_counters.insert(*counter);
        m_highest = m_outcome.copied == 0 ? *counter : std::max(m_highest, *counter);
        tell(ArchiveCopy::Stage::Copying, ++m_outcome.copied);
    }
    return read.lastError().type() == QSqlError::NoError ? QSqlError() : read.lastError();
}

QSqlError Copier::copyReadings(QSqlDatabase &db)
{
    const QSqlError made = ReadingsTables(db, m_destinationPath).create();
    if (made.type() != QSqlError::NoError)
        return made;
    for (qsizetype t = 0; t < Schema::tables().size(); ++t) {
        if (!m_sourceTables.present[t])
            continue;
        // The columns the source has: an older archive's later ones are empty in the copy.
        const Schema::TableDef table = m_sourceTables.found(Schema::Table(t));
        QSqlQuery read(m_source->database());
        read.setForwardOnly(true);
        if (!read.exec(Schema::selectAllStatement(table, m_source->dialect())))
            return read.lastError();
        QSqlQuery insert(db);
        if (!insert.prepare(Schema::insertStatement(table, m_destination->dialect())))
            return insert.lastError();
        while (read.next()) {
            const std::optional<qint64> counter = wholeOf(read.value(0));
            if (!counter || !m_counters.contains(*counter))
                continue; // readings of no record
            for (int c = 0; c < table.columns.size(); ++c) {
                const QVariant value = read.value(c);
                if (!isWhole(table.columns[c])) {
                    insert.addBindValue(textValue(value));
                    continue;
                }
                const std::optional<qint64> whole = wholeOf(value);
                if (!whole)
                    return refuse(QStringLiteral("nella tabella %1 il lavoro numero %2 ha nella "
                                                 "colonna %3 %4, che non è un numero intero")
                                      .arg(table.name)
                                      .arg(*counter)
                                      .arg(table.columns[c].name, shown(value)));
                insert.addBindValue(*whole);
            }
            if (!insert.exec())
                return insert.lastError();
            ++m_outcome.readingRows;
        }
        if (read.lastError().type() != QSqlError::NoError)
            return read.lastError();
    }
    return QSqlError();
}

QSqlError Copier::continueCounter(QSqlDatabase &db)
{
    if (m_outcome.copied == 0)
        return QSqlError();
    if (m_destination->isServer())
        return ServerArchive::continueAfter(db, m_highest);
    if (!m_destination->countersFromSequence())
        return QSqlError(); // a table without a sequence gives the counter after the highest
    const QString table = ArchiveColumns::tableName();
    qint64 sequence = 0;
    const QSqlError error = SqliteArchive::sequence(db, table, sequence);
    if (error.type() != QSqlError::NoError || sequence >= m_highest)
        return error;
    return SqliteArchive::setSequence(db, table, m_highest);
}

void Copier::differs(qint64 counter, const QString &what)
{
    m_differing.insert(counter);
    if (m_outcome.firstDifference.isEmpty())
        m_outcome.firstDifference = QStringLiteral("lavoro numero %1: %2").arg(counter).arg(what);
}

Esito Copier::checkRecords()
{
    QSqlQuery original(m_source->database());
    QSqlQuery copy(m_destination->database());
    original.setForwardOnly(true);
    copy.setForwardOnly(true);
    if (!original.exec(recordSelect(m_source->dialect())))
        return engineFailure(*m_source, original.lastError());
    if (!copy.exec(recordSelect(m_destination->dialect())))
        return engineFailure(*m_destination, copy.lastError());
    const QStringList columns = recordColumns();
    for (;;) {
        const bool more = original.next();
        const bool copied = copy.next();
        if (!more && !copied)
            break;
        const qint64 counter = (more ? original : copy).value(0).toLongLong();
        if (more != copied) {
            differs(counter, more ? QStringLiteral("manca nella copia")
                                  : QStringLiteral("nella copia è in più"));
            if (!more)
                continue;
            break;
        }
        for (int c = 0; c < columns.size(); ++c) {
            const QString was = shown(original.value(c));
            const QString is = shown(copy.value(c));
            if (was != is) {
                differs(counter,
                        QStringLiteral("la colonna %1 è %2 invece di %3").arg(columns[c], is, was));
                break;
            }
        }
        tell(ArchiveCopy::Stage::Checking, ++m_outcome.checked);
    }
    for (QSqlQuery *query : {&original, &copy})
        if (query->lastError().type() != QSqlError::NoError)
            return engineFailure(query == &original ? *m_source : *m_destination,
                                 query->lastError());
    return Esito::fatto();
}

Esito Copier::checkReadings()
{
    for (qsizetype t = 0; t < Schema::tables().size(); ++t) {
        if (!m_sourceTables.present[t])
            continue;
        const Schema::TableDef table = m_sourceTables.found(Schema::Table(t));
        QSqlQuery original(m_source->database());
        QSqlQuery copy(m_destination->database());
        original.setForwardOnly(true);
        copy.setForwardOnly(true);
        if (!original.exec(Schema::selectAllStatement(table, m_source->dialect())))
            return engineFailure(*m_source, original.lastError());
        if (!copy.exec(Schema::selectAllStatement(table, m_destination->dialect())))
            return engineFailure(*m_destination, copy.lastError());
        for (;;) {
            bool more = original.next();
            while (more && !m_counters.contains(original.value(0).toLongLong()))
                more = original.next();
            const bool copied = copy.next();
            if (!more && !copied)
                break;
            const qint64 counter = (more ? original : copy).value(0).toLongLong();
            if (more != copied) {
                differs(counter, QStringLiteral("una riga della tabella %1 %2")
                                     .arg(table.name, more ? QStringLiteral("manca nella copia")
                                                           : QStringLiteral("è in più")));
                break;
            }
            for (int c = 0; c < table.columns.size(); ++c) {
                const QString was = shown(original.value(c));
                const QString is = shown(copy.value(c));
                if (was != is) {
                    differs(counter, QStringLiteral("nella tabella %1 la colonna %2 è %3 invece "
                                                    "di %4")
                                         .arg(table.name, table.columns[c].name, is, was));
                    break;
                }
            }
        }
    }
    return Esito::fatto();
}

Esito Copier::run()
{
    Esito esito = openSource();
    if (esito.ok())
        esito = refuseSame();
    const bool madeHere = esito.ok() && !QFileInfo::exists(m_destinationPath);
    if (esito.ok())
        esito = openDestination();
    if (esito.ok()) {
        const ArchiveProblem problem = m_destination->write([&](QSqlDatabase &db) {
            QSqlError error = copyRecords(db);
            if (error.type() == QSqlError::NoError)
                error = copyReadings(db);
            if (error.type() == QSqlError::NoError)
                error = continueCounter(db);
            return error;
        });
        if (!m_refused.isEmpty())
            esito = Esito::rifiuto(
                QStringLiteral("Impossibile copiare l'archivio \"%1\": %2. Nulla è stato copiato.")
                    .arg(archiveName(m_sourcePath), m_refused));
        else if (!problem.ok())
            esito = Esito::rifiuto(problem.text + QStringLiteral(" Nulla è stato copiato."));
    }
    if (!esito.ok()) {
        m_destination.reset();
        // A file made for the copy goes with it; a server's tables stay, empty.
        if (madeHere)
            QFile::remove(m_destinationPath);
        m_outcome.copied = 0;
        m_outcome.readingRows = 0;
        return esito;
    }
    esito = checkRecords();
    if (esito.ok())
        esito = checkReadings();
    m_outcome.differing = m_differing.size();
    return esito;
}

} // namespace

Esito ArchiveCopy::run(const QString &source, const QString &destination, Outcome &outcome,
                       const Progress &progress)
{
    outcome = Outcome();
    return Copier(source, destination, outcome, progress).run();
}
