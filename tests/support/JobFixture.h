#pragma once

// A complete job for saving and reading tests, and a way to compare jobs column by column.

#include "core/ExampleJobs.h"
#include "core/Lavoro.h"
#include "core/StatoLavoro.h"
#include "core/datainlettere.h"
#include "storage/ArchiveColumns.h"

#include <QVariant>

#include <type_traits>

namespace jobtest {

// The worked example of the example archive (L = 500, B = 100, restrained ends, E = 200000,
// works completed, load elements of 30 kg) with its section values and test load, with what
// these tests need besides: a negative load, a town, an end reading, a file name of 20
// characters and a date of their own.
inline void fillExample(Lavoro &l)
{
    l = ExampleJobs::first();
    ExampleJobs::derive(l, QStringLiteral("C"));
    l.pperm2 = -3;
    l.Comune = QStringLiteral("Casalecchio di Reno");
    l.frecciafine = 0.15;
    l.nomefile = QStringLiteral("rossi_solaio_primo.p"); // 20 characters
    l.DATA = QStringLiteral("01/04/2003");
    datainlettere(l);
}

inline void makeComplete(StatoLavoro &stato)
{
    fillExample(stato.lavoro());
    for (int k = 0; k < 4; ++k)
        stato.segnaFatto(k);
    stato.setMarcatore(stato.lavoro().Proprietario);
}

// The value of a job field as comparable text; reals to 15 significant digits.
inline QString fieldValue(const Lavoro &l, const ArchiveColumn &column)
{
    return std::visit(
        [&](auto &&field) -> QString {
            using T = std::decay_t<decltype(field)>;
            if constexpr (std::is_same_v<T, ArchiveColumn::TextField>)
                return QLatin1Char('"') + field.get(l) + QLatin1Char('"');
            else if constexpr (std::is_same_v<T, double Lavoro::*>)
                return QString::number(l.*field, 'g', 15);
            else if constexpr (std::is_same_v<T, std::monostate>)
                return QString();
            else
                return QString::number(l.*field);
        },
        column.field);
}

inline void setField(Lavoro &l, const ArchiveColumn &column, const QVariant &value)
{
    std::visit(
        [&](auto &&field) {
            using T = std::decay_t<decltype(field)>;
            if constexpr (std::is_same_v<T, ArchiveColumn::TextField>)
                field.set(l, value.toString());
            else if constexpr (std::is_same_v<T, qint16 Lavoro::*>)
                l.*field = qint16(value.toInt());
            else if constexpr (std::is_same_v<T, qint32 Lavoro::*>)
                l.*field = qint32(value.toInt());
            else if constexpr (std::is_same_v<T, double Lavoro::*>)
                l.*field = value.toDouble();
        },
        column.field);
}

} // namespace jobtest
