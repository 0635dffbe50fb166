/*
 * Builds two fixed jobs and the site readings of the first, then runs the program's own
 * calculations over the jobs to fill their derived fields. first() and second() start from
 * fillCommon() and set entered fields only; derive() computes on a separate StatoLavoro and copies
 * the result back. complete() does this for both jobs and adds the date in words, and
 * firstTestJob() takes its data from the first of them. firstReadings() calls none of these, so
 * its loads and the two deflections typed in first() have to be kept in agreement by hand.
 */
#include "ExampleJobs.h"

#include "StatoLavoro.h"
#include "calcoli.h"
#include "datainlettere.h"
#include "numeri.h"

namespace {

// The fields both jobs share. It runs before a job's own assignments, which may replace what it
// sets: second() turns the solIT "T" given here into "I".
void fillCommon(Lavoro &l)
{
    l.Domicilio = QStringLiteral("Via Roma 12");
    l.residenza = QStringLiteral("Bologna");
    l.TipoEdificio = QStringLiteral("Civile abitazione");
    l.Progettista = QStringLiteral("Ing. Paolo Bianchi");
    l.DirLav = QStringLiteral("Ing. Paolo Bianchi");
    l.Calcolatore = QStringLiteral("Ing. Anna Verdi");
    l.collaudatore = QStringLiteral("Ing. Luca Neri");
    l.pperm1 = 120;
    l.pperm2 = 80;
    l.solIT = QStringLiteral("T");
}

// The readings are positional: the first belongs to the first gauge of the list given to
// setReadings(), and so on, so a row needs one value for each gauge in the same order.
ReadingRow readingRow(int step, Phase phase, double load, const char *time, double temperature,
                      std::initializer_list<double> readings)
{
    ReadingRow row;
    row.step = step;
    row.phase = phase;
    row.load = load;
    row.time = QString::fromLatin1(time);
    row.temperature = temperature;
    for (const double reading : readings)
        row.readings << reading;
    return row;
}

} // namespace

namespace ExampleJobs {

Lavoro first()
{
    Lavoro l;
    fillCommon(l);
    l.Proprietario = QStringLiteral("Rossi Mario");
    l.Ubicazione = QStringLiteral("Via dei Mille 3");
    l.Comune = QStringLiteral("Bologna");
    l.Impresa = QStringLiteral("Edil Costruzioni srl");
    l.datacomm = QStringLiteral("10/01/2003");
    l.dataconcess = QStringLiteral("15/06/2002");
    l.numconc = QStringLiteral("1234/02");
    l.luce = 500;
    l.inter = 50;
    l.larghf = 100;
    l.altsol = 24;
    l.spesscal = 4;
    l.spessnerv = 8;
    l.vinc = QStringLiteral("S");
    l.modelas = 200000;
    l.tipsol = 0.5;
    l.distpar = 12.5;
    l.carmat = 14;
    l.carut = 150;
    l.carmagg = 50;
    l.pesomatcar = 30;
    l.avanz = QStringLiteral("C");
    l.datainizio = QStringLiteral("12/03/2003");
    // The figures of its own readings, as RIPORTA puts them: f_max of F1 and its f at the end
    // of the step at 438 kg/m².
    l.frecciamax = 2.35;
    l.frecciafine = 2.35;
    l.datacertif = QStringLiteral("20/03/2003");
    l.Descrizione = QStringLiteral("Solaio del primo piano, campata di testata.");
    return l;
}

Lavoro second()
{
    Lavoro l;
    fillCommon(l);
    l.Proprietario = QStringLiteral("Ferrari Giulia");
    l.Ubicazione = QStringLiteral("Piazza Garibaldi 8");
    l.Comune = QStringLiteral("Modena");
    l.Impresa = QStringLiteral("Costruzioni Emiliane spa");
    l.datacomm = QStringLiteral("03/02/2004");
    l.dataconcess = QStringLiteral("21/09/2003");
    l.numconc = QStringLiteral("567/03");
    l.luce = 420;
    l.inter = 40;
    l.larghf = 100;
    l.altsol = 20;
    l.spesscal = 4;
    l.spessnerv = 10;
    l.vinc = QStringLiteral("A");
    l.modelas = 250000;
    l.tipsol = 0.25;
    l.distpar = 30;
    l.carmat = 7;
    l.carut = 200;
    l.carmagg = 100;
    l.pesomatcar = 25;
    l.avanz = QStringLiteral("R");
    l.datainizio = QStringLiteral("05/05/2004");
    l.frecciamax = 1.9;
    l.frecciafine = 0.2;
    l.datacertif = QStringLiteral("14/05/2004");
    l.Descrizione = QStringLiteral("Solaio di copertura, campata intermedia.");
    l.solIT = QStringLiteral("I");
    return l;
}

LoadTest firstReadings()
{
    const QList<Gauge> gauges = {{QStringLiteral("F1"), GaugePosition::Midspan, 0.01},
                                 {QStringLiteral("A1"), GaugePosition::Support, 0.01},
                                 {QStringLiteral("A2"), GaugePosition::Support, 0.01}};
    const Phase on = Phase::Loading;
    const Phase off = Phase::Unloading;
    // Each row reads F1, A1, A2. The last row of a step gives its settled net deflection, midspan
    // less the mean of the supports: step 1 is 0.59 - (0.02 + 0.03) / 2 = 0.565, step 4 is 2.43 -
    // (0.08 + 0.08) / 2 = 2.35, the residual 0.32 - 0.02 = 0.30. Changing a reading here therefore
    // changes the deflections that first() must carry.
    const QList<ReadingRow> rows = {
        readingRow(0, on, 0, "08:00", 14.5, {0.00, 0.00, 0.00}),
        readingRow(1, on, 109.5, "08:20", 14.6, {0.58, 0.02, 0.02}),
        readingRow(1, on, 109.5, "08:35", 14.7, {0.59, 0.02, 0.03}),
        readingRow(2, on, 219, "08:55", 15.0, {1.18, 0.04, 0.04}),
        readingRow(2, on, 219, "09:10", 15.2, {1.19, 0.04, 0.05}),
        readingRow(3, on, 328.5, "09:30", 15.5, {1.80, 0.05, 0.06}),
        readingRow(3, on, 328.5, "09:45", 15.7, {1.81, 0.06, 0.06}),
        readingRow(4, on, 438, "10:05", 16.0, {2.41, 0.07, 0.08}),
        readingRow(4, on, 438, "10:35", 16.4, {2.42, 0.08, 0.08}),
        readingRow(4, on, 438, "11:05", 16.8, {2.43, 0.08, 0.08}),
        readingRow(5, off, 328.5, "11:25", 17.0, {2.02, 0.07, 0.07}),
        readingRow(6, off, 219, "11:45", 17.1, {1.55, 0.05, 0.06}),
        readingRow(7, off, 109.5, "12:05", 17.2, {1.02, 0.04, 0.04}),
        readingRow(8, off, 0, "12:25", 17.3, {0.33, 0.02, 0.02}),
        readingRow(8, off, 0, "12:55", 17.2, {0.32, 0.02, 0.02}),
    };
    LoadTest test;
    test.setReadings(gauges, rows);
    return test;
}

Esito derive(Lavoro &job, const QString &avanz)
{
    // The calculations work on a copy, and job is overwritten only when both succeed: after a
    // refusal it is exactly as the caller passed it.
    StatoLavoro stato;
    stato.lavoro() = job;
    Esito esito = calcsezione(stato);
    // The section goes first and its refusal ends the work, so calcprova() is not run on a section
    // that was refused. The weight of a load element is passed as text, hence the conversion of
    // the number.
    if (esito.ok())
        esito = calcprova(stato, avanz, plainForm(qint32(job.pesomatcar))).esito;
    if (esito.ok())
        job = stato.lavoro();
    return esito;
}

Esito complete(QList<Lavoro> &jobs)
{
    // Whatever the list held is replaced. A refusal stops at the job at fault and leaves both in
    // the list, that job and those after it without their derived fields.
    jobs = {first(), second()};
    for (Lavoro &job : jobs) {
        // The text passed is a reference into the same job that derive() overwrites; this works
        // because derive() assigns job only after its last use of avanz.
        const Esito esito = derive(job, static_cast<const QString &>(job.avanz));
        if (!esito.ok())
            return esito;
        datainlettere(job); // the date in words, as reading the record would write it
    }
    return Esito::fatto();
}

LoadTestJob firstTestJob()
{
    QList<Lavoro> jobs;
    complete(jobs);
    return LoadTestJob::of(jobs.value(0));
}

} // namespace ExampleJobs
