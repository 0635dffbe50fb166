#pragma once

#include "ArchiveDialect.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

// The readings' tables as the program makes them (ReadingsTables says what they hold): their
// names and columns, the statements on them, all built from these constants alone, and the
// look at a file that tells which of them it holds and whether they are the program's.
class ReadingsSchema
{
public:
    enum Table
    {
        Settings = 0, // ProvastaVerifica
        Gauges,       // ProvastaComparatori
        Rows,         // ProvastaRighe
        Readings,     // ProvastaLetture
    };

    struct Column
    {
        QString name;
        const char *type; // as a file has it; a server's whole numbers are 64-bit
        // Added after the first archives were made: an older table may lack it (it then reads as
        // NULL) and gets it when readings are next written into the archive.
        bool later = false;
    };

    struct TableDef
    {
        QString name;
        QList<Column> columns; // the counter first, then in the order the statements bind
        QStringList key;       // the counter first
    };

    // What a file holds of the readings' tables.
    struct Inspection
    {
        QSqlError error;            // the engine failed
        QString malformed;          // what is wrong with a table of one of the names, in Italian
        QList<bool> present;        // per table
        QList<QStringList> lacking; // per table present: its later columns it does not have
        bool any() const;
        // Whether a table present lacks later columns.
        bool older() const;
        // The table as the archive has it: without the later columns it lacks.
        TableDef found(Table t) const;
    };

    static const QList<TableDef> &tables();
    static const TableDef &table(Table t) { return tables()[t]; }
    // The record's counter, as the table Provasta names it.
    static QString counterColumn();

    static QString createStatement(const TableDef &table,
                                   const ArchiveDialect &dialect = ArchiveDialect::sqlite());
    // Every column, bound in their order; never replacing another row on a conflict.
    static QString insertStatement(const TableDef &table,
                                   const ArchiveDialect &dialect = ArchiveDialect::sqlite());
    // The columns after the counter, of one counter (bound), in the test's order.
    static QString selectStatement(const TableDef &table,
                                   const ArchiveDialect &dialect = ArchiveDialect::sqlite());
    // Every column of every row, in the order of the key.
    static QString selectAllStatement(const TableDef &table, const ArchiveDialect &dialect);
    // The rows of one counter (bound).
    static QString deleteStatement(const TableDef &table,
                                   const ArchiveDialect &dialect = ArchiveDialect::sqlite());

    // Adds a later column the table lacks.
    static QString addColumnStatement(const TableDef &table, const Column &column,
                                      const ArchiveDialect &dialect = ArchiveDialect::sqlite());

    static Inspection inspect(const QSqlDatabase &db);
};
