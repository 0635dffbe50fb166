#pragma once

#include "ReadingsSchema.h"
#include "core/Esito.h"
#include "core/LoadTest.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

class QSqlQuery;

// The readings of the load tests of an archive file, in four tables of their own beside
// Provasta, each keyed by the record's counter `contatore`:
//
//   ProvastaVerifica     (contatore, riferimento, limite_residuo, limite_linearita, tolleranza,
//                         freccia_calcolata, carico_di_prova, limite_residuo_cicli,
//                         durata_minima, escursione_temperatura): one row per record that has
//                         readings
//   ProvastaComparatori  (contatore, ordine, nome, posizione, risoluzione): the gauges
//   ProvastaRighe        (contatore, riga, gradino, fase, carico, ora, temperatura): the rows
//   ProvastaLetture      (contatore, riga, ordine, lettura): one row per reading taken
//
// `ordine` (the gauge's place, from 1) and `riga` (the row's place, from 1) are whole numbers
// and keep the order of the test; every other value is TEXT, so that any SQLite tool reads it:
// numbers with the point and no exponent, as short as reads back exactly ("0.01", "438",
// "2.15", "-0.3"); limits as fractions ("0.25" is 25 %); positions and phases as the user writes
// them ("mezzeria", "appoggio", "altro", "testimone"; "carico", "scarico"); the time as
// "hh:mm[:ss]", after "gg/mm/aaaa " when dated. A value not given (the default reference gauge,
// tolerance, calculated deflection or test load, a time or a temperature not written) is NULL;
// a gauge not read in a row has no row in ProvastaLetture.
//
// These are the only tables the program adds to a file, and only when readings are first
// written into it: an archive without them is an archive without readings. A table of one of
// these names that lacks a column (made by another program) makes the readings of the file
// unusable: it is reported, and nothing is written. The exception are the columns added since
// the first archives (the last four of ProvastaVerifica): an older archive without them reads
// with the default settings, and gets them, in the same transaction, when a job with readings
// is next written into it.
class ReadingsTables
{
public:
    // Beyond what a load test on site holds; a file holding more is refused, not loaded.
    static constexpr qsizetype maxGauges = 100;
    static constexpr qsizetype maxRows = 100000;

    static QStringList tableNames();

    // db: an open connection to the archive file at path (which only names it in messages).
    ReadingsTables(QSqlDatabase db, const QString &path);

    // Done when the file has no readings' tables or well-formed ones; otherwise the Italian
    // message on what is wrong (a malformed table, an engine error).
    Esito check() const;
    // Whether the file holds any of the readings' tables.
    bool present() const;

    // These three run inside a write transaction the caller holds (ArchiveFile::write) and
    // return the error that makes it roll back; a malformed table gives an error whose text
    // is the Italian sentence on it.

    // The readings' tables the file lacks, and the later columns its tables lack.
    QSqlError create();
    // The record's readings become test's: the tables are made when missing. An empty test
    // (a job without readings) only removes readings the counter may still have, and makes no
    // table.
    QSqlError replace(qint64 counter, const LoadTest &test);
    // The record's readings go (with the record).
    QSqlError remove(qint64 counter);

    // The record's readings: found is false (and test empty) when it has none. A value that
    // the test cannot hold is refused with a message naming its table and row.
    Esito read(qint64 counter, LoadTest &test, bool &found) const;

private:
    using Inspection = ReadingsSchema::Inspection;

    Inspection inspect() const { return ReadingsSchema::inspect(m_db); }
    QSqlError deleteRows(const Inspection &inspection, qint64 counter);
    QSqlError insertSettings(qint64 counter, const LoadTestSettings &settings);
    QSqlError insertGauges(qint64 counter, const QList<Gauge> &gauges);
    QSqlError insertRows(qint64 counter, const QList<ReadingRow> &rows);
    QSqlError insertReadings(qint64 counter, const QList<ReadingRow> &rows);

    // Runs the statement that reads a record's rows of one table, of the columns it has.
    Esito select(const ReadingsSchema::TableDef &table, qint64 counter, QSqlQuery &query) const;
    // stored: the table as the archive has it (an older one lacks the later settings).
    Esito readSettings(qint64 counter, const ReadingsSchema::TableDef &stored,
                       LoadTestSettings &settings, bool &found) const;
    Esito readGauges(qint64 counter, QList<Gauge> &gauges, QList<qint64> &places) const;
    Esito readRows(qint64 counter, QList<ReadingRow> &rows, QList<qint64> &places) const;
    Esito readReadings(qint64 counter, const QList<qint64> &gaugePlaces, QList<ReadingRow> &rows,
                       const QList<qint64> &rowPlaces) const;
    Esito engineProblem(const QSqlError &error) const;
    // Where the messages say the readings are: "nel file archivio", or "nell'archivio" on a
    // server.
    QString archiveWord() const;
    Esito badValue(qint64 counter, const QString &table, qint64 place, const QString &what) const;

    QSqlDatabase m_db;
    QString m_path;
    ArchiveDialect m_dialect;
};
