/*
 * Copies a job's beam data and loads into plain numbers once, so that deflections for different
 * loads can then be worked out without the job.
 */
#include "LoadTestJob.h"

#include "ReadingRow.h"
#include "calcoli.h"

#include <cmath>

LoadTestJob LoadTestJob::of(const Lavoro &lavoro)
{
    LoadTestJob job;
    job.deflectionCoefficient = coefficienteFreccia(lavoro.vinc);
    job.span = lavoro.luce;
    job.elasticModulus = lavoro.modelas;
    job.inertia = lavoro.ij;
    job.testLoad = lavoro.carprovamq;
    job.theoreticalDeflection = lavoro.frecciateor;
    // The archive keeps the three self weights, not their sum.
    const double selfWeight =
        lavoro.pp != 0 ? double(lavoro.pp) : double(lavoro.ppc) + lavoro.ppn + lavoro.ppm;
    // The leading double makes the whole sum floating point, so large whole-number loads cannot
    // overflow.
    job.theoreticalLoad = double(lavoro.carut) + lavoro.carmagg + selfWeight + lavoro.pperm1;
    const QString start = QString(lavoro.datainizio).trimmed();
    // The midnight time only completes the text for whenOf; unreadable text leaves startDate
    // invalid.
    if (const auto when = ReadingRow::whenOf(start + QStringLiteral(" 00:00")))
        job.startDate = when->date;
    return job;
}

std::optional<double> LoadTestJob::deflectionAt(double load) const
{
    // With n 5, load 200, span 500, E 300000 and J 20000: 6.25e11 / 2.304e12 is 0.271 cm, returned
    // as 2.71 mm.
    const double denominator = 384 * elasticModulus * inertia;
    if (deflectionCoefficient == 0 || denominator == 0)
        return std::nullopt;
    // cm to mm.
    return deflectionCoefficient * (load / 100) * std::pow(span, 4) / denominator * 10;
}
