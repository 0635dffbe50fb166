/*
 * Turns the stored column texts of one record into a job for the load test checks. The numeric
 * texts go through number(), which settles the decimal sign by column, while two texts are copied
 * unchanged. The values fill a Lavoro that LoadTestJob::of then converts, and columns() names the
 * keys of() looks up.
 */
#include "RecordJob.h"

#include "ArchiveColumns.h"

#include "core/numeri.h"

namespace {

double number(const QHash<QString, QString> &texts, const QString &name)
{
    // The column's form decides the decimal sign: under SignColumnComma a text such as "12,5" is
    // converted first, others are read as they stand. A text without a readable number counts as
    // 0.
    const ArchiveColumn *column = ArchiveColumns::byName(name);
    const QString stored = texts.value(name);
    const bool comma = column && column->form == ArchiveColumn::Form::SignColumnComma;
    return readNumber(comma ? VirgolaInPunto(stored) : stored).value_or(0);
}

} // namespace

namespace RecordJob {

const QStringList &columns()
{
    // A name used in of() must also stand here, since a key absent from texts silently reads as
    // empty.
    static const QStringList names{
        QStringLiteral("vinc"),       QStringLiteral("datainizio"), QStringLiteral("luce"),
        QStringLiteral("modelas"),    QStringLiteral("ij"),         QStringLiteral("carprovamq"),
        QStringLiteral("carut"),      QStringLiteral("carmagg"),    QStringLiteral("ppc"),
        QStringLiteral("ppn"),        QStringLiteral("ppm"),        QStringLiteral("pperm1"),
        QStringLiteral("frecciateor")};
    return names;
}

LoadTestJob of(const QHash<QString, QString> &texts)
{
    const auto n = [&texts](const char *name) { return number(texts, QString::fromLatin1(name)); };
    Lavoro lavoro;
    lavoro.vinc = texts.value(QStringLiteral("vinc"));
    lavoro.datainizio = texts.value(QStringLiteral("datainizio"));
    // The casts to whole numbers drop any fraction, so 12.7 becomes 12; frecciateor keeps its
    // decimals.
    lavoro.luce = qint16(n("luce"));
    lavoro.modelas = qint32(n("modelas"));
    lavoro.ij = qint32(n("ij"));
    lavoro.carprovamq = qint16(n("carprovamq"));
    lavoro.carut = qint16(n("carut"));
    lavoro.carmagg = qint16(n("carmagg"));
    lavoro.ppc = qint16(n("ppc"));
    lavoro.ppn = qint16(n("ppn"));
    lavoro.ppm = qint16(n("ppm"));
    lavoro.pperm1 = qint16(n("pperm1"));
    lavoro.frecciateor = n("frecciateor");
    return LoadTestJob::of(lavoro);
}

} // namespace RecordJob
