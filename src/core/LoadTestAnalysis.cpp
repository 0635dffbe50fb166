#include "LoadTestAnalysis.h"

#include <algorithm>
#include <cmath>

namespace {

QPointF pointOf(const LoadTestAnalysis::Step &step)
{
    return {step.deflection, step.load};
}

// Twice the signed area of the closed polygon through the points (shoelace formula).
double shoelace(const QList<QPointF> &points)
{
    double sum = 0;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPointF &a = points[i];
        const QPointF &b = points[(i + 1) % points.size()];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum;
}

// The area under the polyline by the trapezoid rule, along x.
double trapezoid(const QList<QPointF> &points)
{
    double area = 0;
    for (qsizetype i = 1; i < points.size(); ++i)
        area += (points[i].x() - points[i - 1].x()) * (points[i].y() + points[i - 1].y()) / 2;
    return area;
}

QString namesList(const QStringList &names)
{
    return names.join(QStringLiteral(", "));
}

} // namespace

LoadTestAnalysis::LoadTestAnalysis(const LoadTest &test, double jobDeflection)
    : m_calculated(test.calculatedDeflection(jobDeflection)), m_tolerance(test.settlingTolerance()),
      m_residualLimit(test.settings().residualLimit),
      m_linearityLimit(test.settings().linearityLimit)
{
    computeRowDeflections(test);
    if (m_reference < 0)
        m_causes << QStringLiteral("nessun comparatore in mezzeria");
    else
        checkFirstRow(test);
    buildSteps(test);
    followFirstCycle();
    if (m_reference >= 0 && !test.rows().isEmpty() && !m_cycleCause.isEmpty())
        m_causes << QStringLiteral("primo ciclo incompleto (%1)").arg(m_cycleCause);
    computeFigures();
    computeChecks();
    buildSeries(test);
    computeRiporta(test);
}

void LoadTestAnalysis::computeRowDeflections(const LoadTest &test)
{
    const QList<ReadingRow> &rows = test.rows();
    m_reference = test.referenceGauge();
    m_rowDeflections.fill(std::nullopt, rows.size());
    if (m_reference < 0)
        return;
    m_referenceName = test.gauges()[m_reference].name;
    if (rows.isEmpty())
        return;

    QList<qsizetype> supports;
    for (qsizetype g = 0; g < test.gauges().size(); ++g) {
        if (test.gauges()[g].position == GaugePosition::Support)
            supports << g;
    }
    const QList<std::optional<double>> &base = rows.front().readings;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QList<std::optional<double>> &r = rows[i].readings;
        if (!base[m_reference] || !r[m_reference]) {
            m_rowsWithoutDeflection << i;
            continue;
        }
        double f = *r[m_reference] - *base[m_reference];
        double settlement = 0;
        int read = 0;
        for (const qsizetype s : supports) {
            if (base[s] && r[s]) {
                settlement += *r[s] - *base[s];
                ++read;
            }
        }
        if (read > 0)
            f -= settlement / read;
        m_rowDeflections[i] = f;
    }
}

// The first row is the zero of every gauge: step 0 at load 0, and every gauge that enters the
// net deflection (the reference and the supports) read.
void LoadTestAnalysis::checkFirstRow(const LoadTest &test)
{
    if (test.rows().isEmpty()) {
        m_causes << QStringLiteral("nessuna lettura");
        return;
    }
    const ReadingRow &first = test.rows().front();
    if (first.step != 0 || first.load != 0)
        m_causes << QStringLiteral("la prima riga non è il gradino 0 a carico 0");
    QStringList missing;
    for (qsizetype g = 0; g < test.gauges().size(); ++g) {
        const Gauge &gauge = test.gauges()[g];
        const bool used = g == m_reference || gauge.position == GaugePosition::Support;
        if (used && !first.readings[g])
            missing << gauge.name;
    }
    if (missing.size() == 1)
        m_causes << QStringLiteral("manca la lettura iniziale del comparatore %1").arg(missing[0]);
    else if (!missing.isEmpty())
        m_causes << QStringLiteral("mancano le letture iniziali dei comparatori %1")
                        .arg(namesList(missing));
}

void LoadTestAnalysis::buildSteps(const LoadTest &test)
{
    const QList<ReadingRow> &rows = test.rows();
    const double allowed = m_tolerance + settlingNoise;
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype j = i;
        while (j + 1 < rows.size() && rows[j + 1].step == rows[i].step)
            ++j;
        qsizetype last = -1;
        qsizetype previous = -1;
        for (qsizetype k = i; k <= j; ++k) {
            if (m_rowDeflections[k]) {
                previous = last;
                last = k;
            }
        }
        if (last < 0) {
            m_skipped.append({rows[i].step, i, j});
        } else {
            Step step;
            step.number = rows[i].step;
            step.firstRow = i;
            step.lastRow = j;
            step.valueRow = last;
            step.load = rows[last].load;
            step.deflection = *m_rowDeflections[last];
            if (previous >= 0)
                step.settling = std::abs(step.deflection - *m_rowDeflections[previous]) <= allowed
                                    ? Settling::Settled
                                    : Settling::Unsettled;
            m_steps.append(step);
        }
        i = j + 1;
    }
}

void LoadTestAnalysis::followFirstCycle()
{
    const qsizetype n = m_steps.size();
    if (n == 0) {
        m_cycleCause = QStringLiteral("nessun gradino con la freccia");
        return;
    }
    qsizetype m = 0;
    while (m + 1 < n && m_steps[m + 1].load >= m_steps[m].load)
        ++m;
    for (qsizetype k = 0; k <= m; ++k)
        m_steps[k].branch = Branch::Loading;
    if (!(m_steps[m].load > 0)) {
        m_cycleCause = QStringLiteral("nessun gradino sotto carico");
        return;
    }
    m_peak = m;
    if (m == n - 1) {
        m_cycleCause = QStringLiteral("manca lo scarico");
        return;
    }
    m_unloadingBegun = true;
    for (qsizetype k = m + 1; k < n; ++k) {
        if (m_steps[k].load > m_steps[k - 1].load) {
            m_cycleCause = QStringLiteral("il carico risale prima di tornare a 0");
            return;
        }
        m_steps[k].branch = Branch::Unloading;
        if (m_steps[k].load == 0) {
            m_end = k;
            return;
        }
    }
    m_cycleCause = QStringLiteral("manca il gradino a carico 0");
}

void LoadTestAnalysis::computeFigures()
{
    if (!m_peak)
        return;
    const qsizetype m = *m_peak;
    m_fMax = m_steps[m].deflection;

    // Deviation from linearity: secant slopes P/f of the loading steps after the first,
    // against the first of them with P > 0 and f > 0.
    std::optional<double> firstSlope;
    for (qsizetype k = 1; k <= m; ++k) {
        const double p = m_steps[k].load;
        const double f = m_steps[k].deflection;
        if (!(p > 0 && f > 0))
            continue;
        const double slope = p / f;
        if (!firstSlope) {
            firstSlope = slope;
            m_linearity = 0.0;
            m_linearityReference = k;
        } else if (const double index = 1 - slope / *firstSlope; index > *m_linearity) {
            m_linearity = index;
            m_linearityGoverning = k;
        }
    }

    if (!m_end)
        return;
    const qsizetype e = *m_end;
    m_fRes = m_steps[e].deflection;
    m_fEl = *m_fMax - *m_fRes;
    if (*m_fMax > 0)
        m_ratio = *m_fRes / *m_fMax;

    QList<QPointF> loading{QPointF(0, 0)};
    for (qsizetype k = 0; k <= m; ++k)
        loading << pointOf(m_steps[k]);
    QList<QPointF> polygon = loading;
    for (qsizetype k = m + 1; k <= e; ++k)
        polygon << pointOf(m_steps[k]);
    const double under = trapezoid(loading);
    if (under > 0) {
        m_cycleArea = std::abs(shoelace(polygon)) / 2;
        m_areaUnderLoading = under;
        m_hysteresis = *m_cycleArea / under;
    }
}

void LoadTestAnalysis::computeChecks()
{
    if (m_ratio)
        m_residualCheck = *m_ratio <= m_residualLimit;
    if (m_fEl && *m_fMax > 0 && m_calculated > 0)
        m_elasticCheck = *m_fEl <= m_calculated;
    if (m_linearity)
        m_linearityCheck = *m_linearity <= m_linearityLimit;

    if (m_residualCheck == false)
        m_failed << QStringLiteral("rapporto residuo oltre il limite");
    if (m_elasticCheck == false)
        m_failed << QStringLiteral("freccia elastica oltre la freccia calcolata");
    if (m_linearityCheck == false)
        m_failed << QStringLiteral("indice di linearità oltre il limite");

    if (m_fMax && *m_fMax <= 0)
        m_causes << QStringLiteral(
            "freccia massima non maggiore di 0 (un comparatore è montato al rovescio)");
    if (!(m_calculated > 0))
        m_causes << QStringLiteral("freccia calcolata non maggiore di 0");
    // Every cause above leaves a check empty; this keeps the verdict honest if one slips by.
    if (m_causes.isEmpty() && (!m_residualCheck || !m_elasticCheck || !m_linearityCheck))
        m_causes << QStringLiteral("verifiche non calcolabili");
}

void LoadTestAnalysis::buildSeries(const LoadTest &test)
{
    qsizetype firstLater = -1;
    for (qsizetype k = 0; k < m_steps.size(); ++k) {
        const Step &step = m_steps[k];
        if (step.branch == Branch::Loading) {
            m_loadingSeries << pointOf(step);
        } else if (step.branch == Branch::Unloading) {
            if (m_unloadingSeries.isEmpty())
                m_unloadingSeries << pointOf(m_steps[*m_peak]);
            m_unloadingSeries << pointOf(step);
        } else if (firstLater < 0) {
            firstLater = k;
        }
    }
    if (firstLater > 0) {
        // Each later cycle ends where the load is back at 0 after rising.
        QList<QPointF> cycle{pointOf(m_steps[firstLater - 1])};
        bool loaded = false;
        for (qsizetype k = firstLater; k < m_steps.size(); ++k) {
            cycle << pointOf(m_steps[k]);
            loaded = loaded || m_steps[k].load > 0;
            if (loaded && m_steps[k].load == 0) {
                m_laterCycles << cycle;
                cycle = {pointOf(m_steps[k])};
                loaded = false;
            }
        }
        if (cycle.size() > 1)
            m_laterCycles << cycle;
    }

    double load = 0;
    if (m_unloadingBegun) {
        load = m_steps[*m_peak].load;
    } else {
        for (const ReadingRow &row : test.rows())
            load = std::max(load, row.load);
    }
    if (m_calculated > 0 && load > 0)
        m_calculatedLine = QLineF(0, 0, m_calculated, load);
}

void LoadTestAnalysis::computeRiporta(const LoadTest &test)
{
    qsizetype last = -1;
    for (qsizetype k = 0; k < m_steps.size(); ++k) {
        if (m_steps[k].branch != Branch::Later)
            last = k;
    }
    if (last < 0)
        return;
    const std::optional<double> maxLoad = this->maxLoad();
    for (qsizetype i = m_steps.front().firstRow; i <= m_steps[last].lastRow; ++i) {
        const std::optional<double> &f = m_rowDeflections[i];
        if (!f)
            continue;
        m_largest = m_largest ? std::max(*m_largest, *f) : *f;
        if (maxLoad && test.rows()[i].load == *maxLoad)
            m_atMaxLoad = *f;
    }
}

std::optional<double> LoadTestAnalysis::maxLoad() const
{
    if (!m_peak)
        return std::nullopt;
    return m_steps[*m_peak].load;
}

QList<int> LoadTestAnalysis::unsettledSteps() const
{
    QList<int> numbers;
    for (const Step &step : m_steps) {
        if (step.settling == Settling::Unsettled && !numbers.contains(step.number))
            numbers << step.number;
    }
    return numbers;
}

LoadTestAnalysis::Outcome LoadTestAnalysis::outcome() const
{
    if (!m_causes.isEmpty())
        return Outcome::Incomplete;
    return m_failed.isEmpty() ? Outcome::Passed : Outcome::Failed;
}

QString LoadTestAnalysis::outcomeText() const
{
    switch (outcome()) {
    case Outcome::Passed:
        return QStringLiteral("PROVA SUPERATA");
    case Outcome::Failed:
        return QStringLiteral("PROVA NON SUPERATA: ") + m_failed.join(QStringLiteral(", "));
    case Outcome::Incomplete:
        break;
    }
    return QStringLiteral("VERIFICA INCOMPLETA: ") + m_causes.join(QStringLiteral("; "));
}
