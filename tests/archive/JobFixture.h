/*
 * Fills a Lavoro with one fixed set of values and gives access to its fields through the archive's
 * column descriptors. fillExample supplies the data, and makeComplete puts the same data into a
 * StatoLavoro and marks its steps as done. fieldValue and setField read and write a field by the
 * kind of member that ArchiveColumn::field holds, so a test can loop over columns without naming
 * members.
 */
#pragma once

// A complete job for saving and reading tests, and a way to compare jobs column by column.

#include "archive/ArchiveColumns.h"
#include "core/Lavoro.h"
#include "core/StatoLavoro.h"
#include "core/datainlettere.h"

#include <QVariant>

#include <type_traits>

namespace jobtest {

// The strip of the worked example (L = 500, B = 100, restrained ends, E = 200000, works
// completed, load elements of 30 kg) with its section values and test load, a personal group
// and a reading.
inline void fillExample(Lavoro &l)
{
    l.luce = 500;
    l.inter = 50;
    l.larghf = 100;
    l.altsol = 24;
    l.spesscal = 4;
    l.spessnerv = 8;
    l.vinc = QStringLiteral("S");
    l.modelas = 200000;
    l.carmat = 14;
    l.carut = 150;
    l.carmagg = 50;
    l.tipsol = 0.5;
    l.distpar = 12.5;
    l.solIT = QStringLiteral("T");
    l.ij = 36800;
    l.alfa = 0.5625;
    l.aa = 235;
    l.bb = 218.96875;
    l.ppc = 100;
    l.ppn = 80;
    l.ppm = 112;
    // The sum of the three values above: 100 + 80 + 112 = 292.
    l.pp = 292;
    l.pperm1 = 120;
    // Negative, so a sign lost between saving and reading would show.
    l.pperm2 = -3;
    l.avanz = QStringLiteral("C");
    l.pesomatcar = 30;
    l.carprovamq = 438;
    // 438 on a strip 5 m long and 1 m wide: 438 * 5 = 2190.
    l.carprovafascia = 2190;
    // Elements of 30 kg: 438 / 30 = 14.6, rounded up to 15 here, while 2190 / 30 gives exactly 73
    // below.
    l.nummatmq = 15;
    l.nummatot = 73;
    l.frecciateor = 4.06;

    l.Proprietario = QStringLiteral("Rossi Mario");
    l.Domicilio = QStringLiteral("Via Roma 12");
    l.residenza = QStringLiteral("Bologna");
    l.TipoEdificio = QStringLiteral("Civile abitazione");
    l.Ubicazione = QStringLiteral("Via dei Mille 3");
    l.Comune = QStringLiteral("Casalecchio di Reno");
    l.datacomm = QStringLiteral("10/01/2003");
    l.dataconcess = QStringLiteral("15/06/2002");
    l.numconc = QStringLiteral("1234/02");
    l.Progettista = QStringLiteral("Ing. Paolo Bianchi");
    l.DirLav = QStringLiteral("Ing. Paolo Bianchi");
    l.Calcolatore = QStringLiteral("Ing. Anna Verdi");
    l.Impresa = QStringLiteral("Edil Costruzioni srl");
    l.collaudatore = QStringLiteral("Ing. Luca Neri");
    l.Descrizione = QStringLiteral("Solaio del primo piano, campata di testata.");

    l.datainizio = QStringLiteral("12/03/2003");
    l.frecciamax = 2.35;
    l.frecciafine = 0.15;
    l.datacertif = QStringLiteral("20/03/2003");
    l.nomefile = QStringLiteral("rossi_solaio_primo.p"); // 20 characters
    l.DATA = QStringLiteral("01/04/2003");
    datainlettere(l);
}

// The marker is read back from the job's Proprietario, so the job has to be filled first.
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
            // The quotes keep an empty text apart from a column without a field, which gives an
            // empty string. The branches must be if constexpr, because get and the member pointer
            // access do not compile for each other's types.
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

// Converts the value to the type of the field. A column that holds std::monostate matches no
// branch and leaves the job as it was, and a value that QVariant cannot convert to a number is
// stored as 0.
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
