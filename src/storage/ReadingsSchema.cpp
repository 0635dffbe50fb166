/*
 * Builds the SQL text for the four tables of the readings from one static list of definitions, and
 * compares that list with what a database really holds. The statement builders only return text
 * and run nothing; inspect() is the part that queries, through SQLite's own catalog or through
 * ServerArchive on a server. The order of the columns in the definitions is a contract: inserts
 * bind in that order, and the selects for one counter return the same columns without the first. A
 * caller looks at an Inspection's error first, since after one its per-table lists may be shorter
 * than tables().
 */
#include "ReadingsSchema.h"

#include "ArchiveColumns.h"
#include "ServerArchive.h"

#include <QSet>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace {

// The columns of the readings' tables. The counter is the one of the table Provasta.
constexpr char kRiferimento[] = "riferimento";
constexpr char kLimiteResiduo[] = "limite_residuo";
constexpr char kLimiteLinearita[] = "limite_linearita";
constexpr char kTolleranza[] = "tolleranza";
constexpr char kFrecciaCalcolata[] = "freccia_calcolata";
constexpr char kCaricoDiProva[] = "carico_di_prova";
constexpr char kLimiteResiduoCicli[] = "limite_residuo_cicli";
constexpr char kDurataMinima[] = "durata_minima";
constexpr char kEscursioneTemperatura[] = "escursione_temperatura";
constexpr char kOrdine[] = "ordine";
constexpr char kNome[] = "nome";
constexpr char kPosizione[] = "posizione";
constexpr char kRisoluzione[] = "risoluzione";
constexpr char kRiga[] = "riga";
constexpr char kGradino[] = "gradino";
constexpr char kFase[] = "fase";
constexpr char kCarico[] = "carico";
constexpr char kOra[] = "ora";
constexpr char kTemperatura[] = "temperatura";
constexpr char kLettura[] = "lettura";

QString name(const char *column)
{
    return QString::fromLatin1(column);
}

// Only the leading word changes on a server: the 7 characters of "INTEGER" give way to the
// dialect's whole type and the rest, such as " NOT NULL", stays. TEXT columns keep their type on
// both.
QString columnType(const ReadingsSchema::Column &column, const ArchiveDialect &dialect)
{
    QString type = QString::fromLatin1(column.type);
    if (dialect.isServer() && type.startsWith(QLatin1String("INTEGER")))
        type.replace(0, 7, dialect.wholeType());
    return type;
}

// The words follow the table's name in Inspection::malformed, as in "ProvastaRighe è una vista,
// non una tabella"; a type not named here gets the general ending.
QString typeWords(const QString &type)
{
    if (type == QLatin1String("view"))
        return QStringLiteral("è una vista, non una tabella");
    if (type == QLatin1String("index"))
        return QStringLiteral("è un indice, non una tabella");
    if (type == QLatin1String("trigger"))
        return QStringLiteral("è un trigger, non una tabella");
    return QStringLiteral("non è una tabella");
}

} // namespace

QString ReadingsSchema::counterColumn()
{
    return ArchiveColumns::byBox(ArchiveColumns::counterBox)->name;
}

// Built once, at the first call, and kept until the program ends, so the references that table()
// hands out stay valid.
const QList<ReadingsSchema::TableDef> &ReadingsSchema::tables()
{
    static const QList<TableDef> defs = [] {
        // The counter opens the columns and the key of each table; selectStatement() relies on it
        // when it starts from index 1.
        const QString c = counterColumn();
        const char *key = "INTEGER NOT NULL";
        const char *text = "TEXT NOT NULL";
        const char *optional = "TEXT";
        QList<TableDef> list(4);
        // Assigned by enum value, so a table's place in the list is its Table number.
        // ReadingsTables binds and reads these columns by position: a column put in the middle
        // shifts the ones after it there too.
        list[Settings] = {QStringLiteral("ProvastaVerifica"),
                          {{c, key},
                           {name(kRiferimento), optional},
                           {name(kLimiteResiduo), text},
                           {name(kLimiteLinearita), text},
                           {name(kTolleranza), optional},
                           {name(kFrecciaCalcolata), optional},
                           {name(kCaricoDiProva), optional, true},
                           {name(kLimiteResiduoCicli), optional, true},
                           {name(kDurataMinima), optional, true},
                           {name(kEscursioneTemperatura), optional, true}},
                          {c}};
        list[Gauges] = {QStringLiteral("ProvastaComparatori"),
                        {{c, key},
                         {name(kOrdine), key},
                         {name(kNome), text},
                         {name(kPosizione), text},
                         {name(kRisoluzione), text}},
                        {c, name(kOrdine)}};
        list[Rows] = {QStringLiteral("ProvastaRighe"),
                      {{c, key},
                       {name(kRiga), key},
                       {name(kGradino), text},
                       {name(kFase), text},
                       {name(kCarico), text},
                       {name(kOra), optional},
                       {name(kTemperatura), optional}},
                      {c, name(kRiga)}};
        // A reading refers to its row and gauge by their numbers alone. No foreign key ties them,
        // so ReadingsTables::readReadings looks for both when it reads.
        list[Readings] = {
            QStringLiteral("ProvastaLetture"),
            {{c, key}, {name(kRiga), key}, {name(kOrdine), key}, {name(kLettura), text}},
            {c, name(kRiga), name(kOrdine)}};
        return list;
    }();
    return defs;
}

// The key is a clause of its own after the columns because it mostly spans several: for
// ProvastaLetture it is the counter, riga and ordine together, which allows one reading for each
// gauge in a row.
QString ReadingsSchema::createStatement(const TableDef &table, const ArchiveDialect &dialect)
{
    QStringList parts;
    for (const Column &column : table.columns)
        parts << dialect.name(column.name) + u' ' + columnType(column, dialect);
    QStringList key;
    for (const QString &column : table.key)
        key << dialect.name(column);
    parts << QStringLiteral("PRIMARY KEY (%1)").arg(key.join(QStringLiteral(", ")));
    // Both texts go in with a single arg() call, so a "%" sequence inside a name is not taken for
    // a place to fill.
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(dialect.name(table.name), parts.join(QStringLiteral(", ")));
}

QString ReadingsSchema::insertStatement(const TableDef &table, const ArchiveDialect &dialect)
{
    QStringList columns;
    QStringList marks;
    for (const Column &column : table.columns) {
        columns << dialect.name(column.name);
        marks << QStringLiteral("?");
    }
    // As the record's: a conflict rule another tool stored with the table never removes
    // another job's rows to make room for these.
    return QStringLiteral("%1 %2 (%3) VALUES (%4)")
        .arg(dialect.insertInto(), dialect.name(table.name), columns.join(QStringLiteral(", ")),
             marks.join(QStringLiteral(", ")));
}

// Since the counter is left out, value(0) of a result is columns[1] of the definition. Passing
// Inspection::found() instead of the full table keeps columns the archive lacks out of the
// statement.
QString ReadingsSchema::selectStatement(const TableDef &table, const ArchiveDialect &dialect)
{
    QStringList columns;
    for (qsizetype i = 1; i < table.columns.size(); ++i)
        columns << dialect.name(table.columns[i].name);
    QStringList order;
    for (qsizetype i = 1; i < table.key.size(); ++i)
        order << dialect.name(table.key[i]);
    QString statement = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                            .arg(columns.join(QStringLiteral(", ")), dialect.name(table.name),
                                 dialect.name(counterColumn()));
    // The settings have the counter alone as key, so at most one row is expected and there is
    // nothing to sort by.
    if (!order.isEmpty())
        statement += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    return statement;
}

// The counter is included here, so a result's index equals the column's index in the definition,
// unlike in selectStatement().
QString ReadingsSchema::selectAllStatement(const TableDef &table, const ArchiveDialect &dialect)
{
    QStringList columns;
    for (const Column &column : table.columns)
        columns << dialect.name(column.name);
    QStringList order;
    for (const QString &column : table.key)
        order << dialect.name(column);
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
        .arg(columns.join(QStringLiteral(", ")), dialect.name(table.name),
             order.join(QStringLiteral(", ")));
}

// The rows already in the table get NULL in the new column. A later column must therefore be
// declared without NOT NULL, which SQLite refuses to add when there is no default.
QString ReadingsSchema::addColumnStatement(const TableDef &table, const Column &column,
                                           const ArchiveDialect &dialect)
{
    return QStringLiteral("ALTER TABLE %1 %2 %3 %4")
        .arg(dialect.name(table.name), dialect.addColumn(), dialect.name(column.name),
             columnType(column, dialect));
}

QString ReadingsSchema::deleteStatement(const TableDef &table, const ArchiveDialect &dialect)
{
    return QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
        .arg(dialect.name(table.name), dialect.name(counterColumn()));
}

bool ReadingsSchema::Inspection::any() const
{
    return std::any_of(present.cbegin(), present.cend(), [](bool p) { return p; });
}

// A malformed table does not count by itself, because compareColumns() empties its list.
bool ReadingsSchema::Inspection::older() const
{
    return std::any_of(lacking.cbegin(), lacking.cend(),
                       [](const QStringList &names) { return !names.isEmpty(); });
}

// An absent table has an empty list too and comes back whole, so look at present first. Without
// carico_di_prova the settings have 9 columns instead of 10, and limite_residuo_cicli moves from
// index 7 to 6: look columns up by name in the result.
ReadingsSchema::TableDef ReadingsSchema::Inspection::found(Table t) const
{
    TableDef def = table(t);
    const QStringList absent = lacking.value(t);
    def.columns.removeIf([&](const Column &column) { return absent.contains(column.name); });
    return def;
}

namespace {

// Compares the columns of a table found with the program's: a later column may be missing
// (an older archive), any other makes the table another program's.
void compareColumns(const ReadingsSchema::TableDef &table, const QSet<QString> &found,
                    ReadingsSchema::Inspection &result)
{
    // The caller must have appended this table's list already; last() is that entry.
    QStringList &lacking = result.lacking.last();
    for (const ReadingsSchema::Column &column : table.columns) {
        // Names are compared in lower case, so the set must hold them so. Types are not compared,
        // and columns the program does not know are ignored.
        if (found.contains(column.name.toLower()))
            continue;
        if (column.later) {
            lacking << column.name;
            continue;
        }
        result.malformed =
            QStringLiteral("nella tabella %1 manca la colonna %2").arg(table.name, column.name);
        // Columns noted before the missing one are dropped: the table is not an older one to be
        // completed.
        lacking.clear();
        return;
    }
}

// The same look on a server, through its catalog.
ReadingsSchema::Inspection inspectServer(QSqlDatabase db)
{
    ReadingsSchema::Inspection result;
    for (const ReadingsSchema::TableDef &table : ReadingsSchema::tables()) {
        QString type;
        QSet<QString> found;
        result.error = ServerArchive::describe(db, table.name, type, found);
        if (result.error.type() != QSqlError::NoError)
            return result;
        const bool exists = !type.isEmpty();
        result.present << exists;
        result.lacking << QStringList();
        // Once one table is malformed the others are still listed as present or not, which keeps
        // the lists one entry per table, but only the first problem is described.
        if (!exists || !result.malformed.isEmpty())
            continue;
        if (type != QLatin1String("table")) {
            result.malformed = QStringLiteral("%1 %2").arg(table.name, typeWords(type));
            continue;
        }
        compareColumns(table, found, result);
    }
    return result;
}

} // namespace

ReadingsSchema::Inspection ReadingsSchema::inspect(const QSqlDatabase &db)
{
    if (ArchiveDialect::of(db).isServer())
        return inspectServer(db);
    Inspection result;
    QSqlQuery kind(db);
    QSqlQuery columns(db);
    if (!kind.prepare(
            QStringLiteral("SELECT type FROM sqlite_master WHERE name = ? COLLATE NOCASE")) ||
        !columns.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"))) {
        // The second prepare is not tried when the first fails, so the first error found belongs
        // to the statement that failed.
        result.error =
            kind.lastError().type() != QSqlError::NoError ? kind.lastError() : columns.lastError();
        return result;
    }
    for (const TableDef &table : tables()) {
        kind.bindValue(0, table.name);
        if (!kind.exec()) {
            result.error = kind.lastError();
            return result;
        }
        const bool exists = kind.next();
        const QString type = exists ? kind.value(0).toString() : QString();
        // Only one row was fetched. Finishing the query resets it, so no open SELECT holds a read
        // lock and it can be bound again for the next table.
        kind.finish();
        result.present << exists;
        result.lacking << QStringList();
        if (!exists || !result.malformed.isEmpty())
            continue;
        if (type != QLatin1String("table")) {
            result.malformed = QStringLiteral("%1 %2").arg(table.name, typeWords(type));
            continue;
        }
        columns.bindValue(0, table.name);
        if (!columns.exec()) {
            result.error = columns.lastError();
            return result;
        }
        QSet<QString> found;
        while (columns.next())
            found.insert(columns.value(0).toString().toLower());
        columns.finish();
        compareColumns(table, found, result);
    }
    return result;
}
