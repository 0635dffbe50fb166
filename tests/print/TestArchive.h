/*
 * Puts records into a SQLite archive so that the print code has something to read. A test calls
 * create first, because insert writes to a table, Provasta, that must already be in the file, and
 * then hands insert the record from workedExample, changed as the case needs, for instance by
 * withOwner. Each insert goes through withDatabase, which opens a connection for that one call and
 * drops it again, so the calls share nothing but the file on disk.
 */
#pragma once

#include "print/ArchiveRecord.h"
#include "storage/ArchiveColumns.h"
#include "storage/ArchiveFile.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>

// Archive files for the printing tests, made as the archive tool makes them, and records put
// into them with a connection of the test's own.
namespace TestArchive {

// Fills up with spaces but doesn't cut: "Perugia" at width 25 gains 18 spaces, while a text longer
// than the width comes back whole.
inline QString padded(const QString &text, int width)
{
    return text.leftJustified(width, ' ');
}

// Work takes a QSqlDatabase & and returns whether it succeeded. It isn't called when the file
// can't be opened, and the result is then false.
template <typename Work> bool withDatabase(const QString &file, Work work)
{
    // A fresh name for each call, since addDatabase replaces a connection that already has the
    // same name.
    const QString name = QStringLiteral("test-") + QUuid::createUuid().toString();
    // The block ends the life of db before removeDatabase runs: Qt warns that the connection is
    // still in use if a handle or a query on it survives. For the same reason Work must keep no
    // query beyond its return.
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ok = db.open() && work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

inline bool create(const QString &file)
{
    return ArchiveFile::create(file).ok();
}

// Adds a record; a "contatore" in it sets the counter. Returns the counter, -1 on failure.
inline qint64 insert(const QString &file, const ArchiveRecord &record)
{
    // Stays -1 when opening, preparing or executing fails, so the bool from withDatabase isn't
    // needed.
    qint64 counter = -1;
    withDatabase(file, [&](QSqlDatabase &db) {
        // Both lists come from one pass over the record, giving for example ("Comune", "luce") and
        // (?, ?). Column names can't be bound, so they stand quoted in the statement.
        QStringList names, marks;
        for (auto it = record.cbegin(); it != record.cend(); ++it) {
            names << QStringLiteral("\"%1\"").arg(it.key());
            marks << QStringLiteral("?");
        }
        QSqlQuery q(db);
        // A column the table lacks is refused here, and so is an empty record, whose empty
        // brackets aren't valid SQL.
        if (!q.prepare(QStringLiteral("INSERT INTO Provasta (%1) VALUES (%2)")
                           .arg(names.join(", "), marks.join(", "))))
            return false;
        // Binding is by position, so this must walk the unchanged record in the same order as the
        // loop that built the names.
        for (auto it = record.cbegin(); it != record.cend(); ++it)
            q.addBindValue(it.value());
        if (!q.exec()) {
            qWarning() << q.lastError().text();
            return false;
        }
        // SQLite keeps the last row id per connection, so it has to be read here, before this one
        // closes.
        counter = q.lastInsertId().toLongLong();
        return true;
    });
    return counter;
}

// The worked example job as saving stores it: texts padded to their width, numbers in the
// sign-column form (some with a comma), the start date in words, the archive-only columns.
inline ArchiveRecord workedExample()
{
    // No "contatore" is set, so the archive numbers the row: the first one in a new file gets 1,
    // which the tests select.
    ArchiveRecord r;
    auto text = [&r](const char *name, const QString &value, int width) {
        r.insert(QString::fromLatin1(name), padded(value, width));
    };
    text("Proprietario", QStringLiteral("Mario Rossi"), 25);
    text("Domicilio", QStringLiteral("Via Garibaldi 12"), 25);
    text("residenza", QStringLiteral("Perugia"), 25);
    text("TipoEdificio", QStringLiteral("Civile abitazione"), 25);
    text("Ubicazione", QStringLiteral("Via dei Tigli 4"), 25);
    // Accents here and the apostrophe in Impresa need no escaping, because insert binds the
    // values.
    text("Comune", QStringLiteral("Città di Castello"), 25);
    text("Progettista", QStringLiteral("Ing. Luca Bianchi"), 25);
    text("DirLav", QStringLiteral("Arch. Anna Verdi"), 25);
    text("Calcolatore", QStringLiteral("Ing. Luca Bianchi"), 25);
    text("Impresa", QStringLiteral("Edilizia Dell'Acqua Srl"), 25);
    text("datacomm", QStringLiteral("15/01/2003"), 10);
    text("dataconcess", QStringLiteral("10/01/2003"), 10);
    text("numconc", QStringLiteral("123/2002"), 10);
    text("collaudatore", QStringLiteral("Ing. Niccolò Neri"), 25);
    // The leading space is the place of the sign, a zero before the comma is left out (" ,5"), and
    // nothing is padded on the right. The figures agree with each other: 2190 is 5 times 438, 73
    // is 2190 / 30, and 15 is 438 / 30 = 14.6 as a whole number. Changing one means working out
    // the others again.
    const QList<std::pair<const char *, const char *>> numbers = {{"luce", " 500"},
                                                                  {"inter", " 50"},
                                                                  {"larghf", " 100"},
                                                                  {"altsol", " 24"},
                                                                  {"spesscal", " 4"},
                                                                  {"spessnerv", " 8"},
                                                                  {"modelas", " 200000"},
                                                                  {"tipsol", " ,5"},
                                                                  {"distpar", " 12.5"},
                                                                  {"carmat", " 14"},
                                                                  {"carut", " 150"},
                                                                  {"carmagg", " 50"},
                                                                  {"ppc", " 100"},
                                                                  {"ppn", " 80"},
                                                                  {"ppm", " 112"},
                                                                  {"pperm1", " 120"},
                                                                  {"pperm2", " 0"},
                                                                  {"carprovamq", " 438"},
                                                                  {"carprovafascia", " 2190"},
                                                                  {"pesomatcar", " 30"},
                                                                  {"nummatmq", " 15"},
                                                                  {"nummatot", " 73"},
                                                                  {"frecciateor", " 4,06"},
                                                                  {"frecciamax", " 2,35"},
                                                                  {"frecciafine", " ,5"},
                                                                  {"ij", " 36800"},
                                                                  {"alfa", " ,5625"},
                                                                  {"aa", " 235"},
                                                                  {"bb", " 218,96875"}};
    for (const auto &[name, value] : numbers)
        r.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    text("vinc", QStringLiteral("S"), 1);
    text("solIT", QStringLiteral("T"), 1);
    text("avanz", QStringLiteral("C"), 1);
    text("datainizio", QStringLiteral("12/03/2003"), 10);
    text("datacertif", QStringLiteral("20/03/2003"), 10);
    text("nomefile", QStringLiteral("rossi03"), 10);
    text("DATA", QStringLiteral("20/03/2003"), 10);
    text("Anno", QStringLiteral("duemilatre"), 25);
    // Month and day go in without padding, unlike Anno. Together the three spell out datainizio,
    // 12/03/2003, so they must change with it.
    r.insert(QStringLiteral("Mese"), QStringLiteral("marzo"));
    r.insert(QStringLiteral("Giorno"), QStringLiteral("dodici"));
    // The line break counts as one of the 500 characters, so the text prints on two lines and then
    // trails off in spaces.
    r.insert(QStringLiteral("Descrizione"),
             padded(QStringLiteral("Solaio del primo piano, campata terminale verso la corte.\n"
                                   "Nervature gettate in opera, pignatte da 20 cm."),
                    500));
    // The office columns are stored at their own length, without trailing spaces.
    r.insert(QStringLiteral("DataNomina"), QStringLiteral("10/02/2003"));
    r.insert(QStringLiteral("DataAccettazione"), QStringLiteral("12/02/2003"));
    r.insert(QStringLiteral("Res_Studio"), QStringLiteral("Perugia"));
    r.insert(QStringLiteral("Ind_Studio"), QStringLiteral("Corso Vannucci 7"));
    r.insert(QStringLiteral("Iscrizione"), QStringLiteral("A1234"));
    r.insert(QStringLiteral("Provincia"), QStringLiteral("Perugia"));
    return r;
}

// Works on its own copy, so one base record can serve for several owners. The name is padded as in
// workedExample, and one over 25 characters isn't shortened.
inline ArchiveRecord withOwner(ArchiveRecord record, const QString &owner)
{
    record.insert(QStringLiteral("Proprietario"), padded(owner, 25));
    return record;
}

} // namespace TestArchive
