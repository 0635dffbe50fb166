/*
 * Works out the verdict of a load test from its raw readings, all of it in the constructor; the
 * accessors only read or combine the results. Rows are grouped into steps and steps into load
 * cycles, while readings become net deflections by taking off the zero, the witness drift and the
 * support settlement. Each midspan gauge gets its own figures and checks; the one with the largest
 * deflection governs the single figures reported, and the plotted series come from the reference
 * gauge. Whatever prevents a judgement is collected in m_causes, where one entry makes the outcome
 * incomplete even if a check has failed.
 */
#include "LoadTestAnalysis.h"

#include "LoadTestReport.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {

// Twice the signed area of the closed polygon through the points (shoelace formula).
double shoelace(const QList<QPointF> &points)
{
    double sum = 0;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPointF &a = points[i];
        // The modulo joins the last point to the first, so callers need not repeat the start to
        // close the polygon.
        const QPointF &b = points[(i + 1) % points.size()];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum;
}

// The area under the polyline by the trapezoid rule, along x.
double trapezoid(const QList<QPointF> &points)
{
    double area = 0;
    // A stretch where x goes back counts as negative area. The points (0, 0), (10, 400) and (12,
    // 500) give 2000 + 900 = 2900.
    for (qsizetype i = 1; i < points.size(); ++i)
        area += (points[i].x() - points[i - 1].x()) * (points[i].y() + points[i - 1].y()) / 2;
    return area;
}

// Empty rather than 0 when nothing was read, so that a caller can tell a missing mean from one of
// no movement, and nothing is divided by zero.
std::optional<double> meanOf(double sum, int count)
{
    return count > 0 ? std::optional<double>(sum / count) : std::nullopt;
}

QString missingZeroCause(const QStringList &names)
{
    if (names.size() == 1)
        return QStringLiteral("manca la lettura iniziale del comparatore %1").arg(names[0]);
    return QStringLiteral("mancano le letture iniziali dei comparatori %1")
        .arg(names.join(QStringLiteral(", ")));
}

// The text keeps its %1 open; the caller fills it with numbersText() of the same list.
QString stepsWord(const QList<int> &numbers)
{
    return numbers.size() == 1 ? QStringLiteral("gradino %1 non stabilizzato")
                               : QStringLiteral("gradini %1 non stabilizzati");
}

QString numbersText(const QList<int> &numbers)
{
    QStringList out;
    for (const int n : numbers)
        out << QString::number(n);
    return out.join(QStringLiteral(", "));
}

// The same step number can return in a later run of rows. Lists shown to the user hold it once, in
// order of first appearance.
void addOnce(QList<int> &numbers, int n)
{
    if (!numbers.contains(n))
        numbers << n;
}

} // namespace

// The order of the calls matters. The zeros come before the steps and cycles, which need to know
// where step 0 ends; readTimes() fills the holds that checkLoadAndHold() reads, and that in turn
// sets the calculated deflection used by the elastic check. The causes are shown in the order in
// which they were added.
LoadTestAnalysis::LoadTestAnalysis(const LoadTest &test, const LoadTestJob &job)
    : m_job(job), m_settings(test.settings()), m_tolerance(test.settlingTolerance()),
      m_testLoad(test.settings().testLoad.value_or(job.testLoad))
{
    m_rowCount = test.rows().size();
    m_hasMidspan = test.referenceGauge() >= 0;
    const bool hasMidspan = m_hasMidspan;
    if (!hasMidspan)
        m_causes << QStringLiteral("nessun comparatore in mezzeria");
    findZero(test);
    buildSteps(test);
    followCycles();
    // Without a midspan gauge or without rows a cause is already listed, and the incomplete cycle
    // would only repeat it.
    if (hasMidspan && !test.rows().isEmpty() && !m_cycleCause.isEmpty())
        m_causes << QStringLiteral("primo ciclo incompleto (%1)").arg(m_cycleCause);
    readTimes(test);
    checkLoadAndHold();
    analyseGauges(test);
    judgeSupports(test);
    checkTemperatures(test);
    chooseGoverning();
    buildCalculatedLine(test);
    bool unjudged = false;
    for (const GaugeResult &g : m_gauges)
        unjudged = unjudged || !g.residualCheck || !g.elasticCheck || !g.linearityCheck;
    // Every cause above leaves a check empty; this keeps the verdict honest if one slips by.
    if (m_causes.isEmpty() && (unjudged || m_gauges.isEmpty()))
        m_causes << QStringLiteral("verifiche non calcolabili");
}

// Step 0 is the run of rows at the start with step 0 and load 0; each gauge's zero is its last
// reading there. A test that does not start so is judged from its first row, and is incomplete.
void LoadTestAnalysis::findZero(const LoadTest &test)
{
    const QList<ReadingRow> &rows = test.rows();
    const QList<Gauge> &gauges = test.gauges();
    // Sized before any early return, because gaugeD() and judgeGauge() index it by gauge.
    m_zero.fill(std::nullopt, gauges.size());
    for (qsizetype g = 0; g < gauges.size(); ++g) {
        if (gauges[g].position == GaugePosition::Support)
            m_supports << g;
        else if (gauges[g].position == GaugePosition::Witness)
            m_witnesses << g;
    }
    m_hasWitness = !m_witnesses.isEmpty();
    // The constructor has already named this cause. The zeros stay empty, so gaugeD() gives no
    // value for any row.
    if (test.referenceGauge() < 0)
        return;
    if (rows.isEmpty()) {
        m_causes << QStringLiteral("nessuna lettura");
        return;
    }
    while (m_zeroRows < rows.size() && rows[m_zeroRows].step == 0 && rows[m_zeroRows].load == 0)
        ++m_zeroRows;
    m_zeroFound = m_zeroRows > 0;
    if (!m_zeroFound) {
        m_causes << QStringLiteral("la prima riga non è il gradino 0 a carico 0");
        // The first row still serves as zero, so the figures can be computed and shown; the cause
        // just added keeps the outcome incomplete.
        m_zeroRows = 1;
    }
    QStringList missing;
    for (qsizetype g = 0; g < gauges.size(); ++g) {
        // Later readings replace earlier ones and empty ones are passed over: 5.02, 5.00 and then
        // nothing leave a zero of 5.00.
        for (qsizetype i = 0; i < m_zeroRows; ++i) {
            if (rows[i].readings[g])
                m_zero[g] = rows[i].readings[g];
        }
        // A gauge in the Other position takes no part in any correction or check, so its missing
        // zero is not a cause.
        if (!m_zero[g] && gauges[g].position != GaugePosition::Other)
            missing << gauges[g].name;
    }
    if (!missing.isEmpty())
        m_causes << missingZeroCause(missing);

    // The mean witness movement of each row, worked out once the zeros are known because gaugeD()
    // takes it off the other gauges. A witness lacking its zero or its reading in that row is left
    // out of the mean.
    m_rowWitness.fill(std::nullopt, rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        double sum = 0;
        int read = 0;
        for (const qsizetype w : m_witnesses) {
            if (m_zero[w] && rows[i].readings[w]) {
                sum += *rows[i].readings[w] - *m_zero[w];
                ++read;
            }
        }
        m_rowWitness[i] = meanOf(sum, read);
    }
}

std::optional<double> LoadTestAnalysis::gaugeD(const LoadTest &test, qsizetype row,
                                               qsizetype gauge) const
{
    const std::optional<double> &r = test.rows()[row].readings[gauge];
    if (!r || !m_zero[gauge])
        return std::nullopt;
    double d = *r - *m_zero[gauge];
    // A witness keeps its full movement; taking off the mean would cancel the very drift it is
    // there to show. Rows without a witness value go uncorrected.
    if (test.gauges()[gauge].position != GaugePosition::Witness && row < m_rowWitness.size() &&
        m_rowWitness[row])
        d -= *m_rowWitness[row];
    return d;
}

void LoadTestAnalysis::buildSteps(const LoadTest &test)
{
    const QList<ReadingRow> &rows = test.rows();
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype j = i;
        // Only neighbouring rows are joined. Step numbers 0, 0, 1, 1, 0 make three steps, so a
        // number that comes back opens a new one, and m_steps must be addressed by index and not
        // by step number.
        while (j + 1 < rows.size() && rows[j + 1].step == rows[i].step)
            ++j;
        Step step;
        step.number = rows[i].step;
        step.firstRow = i;
        step.lastRow = j;
        // The last row speaks for the whole step, in line with the deflection, which is also the
        // last one read.
        step.load = rows[j].load;
        step.calculated = m_job.deflectionAt(step.load);
        m_steps.append(step);
        i = j + 1;
    }
}

void LoadTestAnalysis::followCycles()
{
    const qsizetype n = m_steps.size();
    if (n == 0) {
        m_cycleCause = QStringLiteral("nessun gradino");
        return;
    }
    const auto load = [&](qsizetype k) { return m_steps[k].load; };
    // Climbs while the load does not fall, so the peak is the last step of a plateau: loads 0,
    // 100, 200, 200, 100, 0 put it at index 3.
    qsizetype m = 0;
    while (m + 1 < n && load(m + 1) >= load(m))
        ++m;
    for (qsizetype k = 0; k <= m; ++k) {
        m_steps[k].branch = Branch::Loading;
        m_steps[k].cycle = 1;
    }
    // The whole first step must lie in the zero run. If one of its rows already carries load, it
    // remains a loading step.
    if (m_zeroFound && m_steps[0].lastRow < m_zeroRows) {
        m_steps[0].branch = Branch::Zero;
        m_steps[0].cycle = 0;
    }
    // From here on an empty m_peak means that no step was under load, and the methods that need
    // the largest load return early on it.
    if (!(load(m) > 0)) {
        m_cycleCause = QStringLiteral("nessun gradino sotto carico");
        return;
    }
    m_peak = m;
    Cycle first{1, 0, m, std::nullopt, load(m)};
    if (m == n - 1) {
        m_cycleCause = QStringLiteral("manca lo scarico");
        m_cycles << first;
        return;
    }
    m_unloadingBegun = true;
    // Ends at the first step back at load 0. With loads 0, 200, 400, 200, 0 the peak is index 2
    // and m_end is 4. A rise before that leaves m_end empty, and with it the residual and every
    // later cycle.
    for (qsizetype k = m + 1; k < n && !m_end; ++k) {
        if (load(k) > load(k - 1)) {
            m_cycleCause = QStringLiteral("il carico risale prima di tornare a 0");
            m_cycles << first;
            return;
        }
        m_steps[k].branch = Branch::Unloading;
        m_steps[k].cycle = 1;
        if (load(k) == 0)
            m_end = k;
    }
    m_cycles << first;
    if (!m_end) {
        m_cycleCause = QStringLiteral("manca il gradino a carico 0");
        return;
    }
    m_cycles.front().endStep = m_end;

    // Later cycles: each rises from the last step at load 0 before it and falls back to load 0.
    qsizetype k = *m_end;
    for (int number = 2;; ++number) {
        // Several steps at load 0 may follow each other, and the cycle starts from the last of
        // them, so that recovery in between is not charged to it.
        while (k + 1 < n && load(k + 1) == 0)
            ++k;
        if (k + 1 >= n)
            return;
        Cycle cycle{number, k, std::nullopt, std::nullopt, 0};
        qsizetype p = k;
        // Same climb as in the first cycle: on a plateau the last step is the peak.
        while (p + 1 < n && load(p + 1) >= load(p))
            ++p;
        cycle.peakStep = p;
        cycle.maxLoad = load(p);
        qsizetype q = p + 1;
        // Descends until the load is 0, rises again or the steps run out; only the first case
        // completes the cycle.
        while (q < n && load(q) <= load(q - 1) && load(q) > 0)
            ++q;
        const bool complete = q < n && load(q) == 0;
        if (complete)
            cycle.endStep = q;
        // An incomplete cycle may have run past the last step, hence the limit. The step that
        // interrupted the descent still receives this cycle's number.
        const qsizetype last = complete ? q : std::min(q, n - 1);
        for (qsizetype s = k + 1; s <= last; ++s)
            m_steps[s].cycle = number;
        m_cycles << cycle;
        if (!complete)
            return;
        // The end of this cycle is where the search for the next one starts; its load 0 is the
        // next cycle's possible starting point.
        k = q;
    }
}

// Each row's moment: a row without a date has the date of the last row that had one, before
// any the day the test began (without one, a day of its own: holds are still measured).
void LoadTestAnalysis::readTimes(const LoadTest &test)
{
    const QList<ReadingRow> &rows = test.rows();
    const QList<std::optional<QDateTime>> moments = ReadingRow::momentsOf(
        rows, m_job.startDate.isValid() ? m_job.startDate : QDate(2000, 1, 1));
    if (const QList<qsizetype> back = ReadingRow::timesBack(moments); !back.isEmpty())
        m_causes << QStringLiteral("l'ora della riga %1 (%2) è precedente a quella di una riga "
                                   "prima: scrivere la data (gg/mm/aaaa hh:mm)")
                        .arg(QString::number(back.front() + 1), rows[back.front()].time);
    for (Step &step : m_steps) {
        // The hold runs from the first to the last row of the step that has a time. Readings at
        // 10:00, without a time, and at 11:15 give 75 minutes. With a single timed row holdMinutes
        // stays empty, which differs from a hold of 0.
        std::optional<qsizetype> first, last;
        for (qsizetype i = step.firstRow; i <= step.lastRow; ++i) {
            if (moments[i]) {
                if (!first)
                    first = i;
                last = i;
            }
        }
        if (!first)
            continue;
        step.firstTime = rows[*first].time;
        step.lastTime = rows[*last].time;
        if (*first != *last)
            step.holdMinutes = moments[*first]->secsTo(*moments[*last]) / 60.0;
    }
}

// The test load must be reached, and held at least as long as the collaudatore asks; the
// calculated deflection is the one for the load applied unless a value was typed.
void LoadTestAnalysis::checkLoadAndHold()
{
    // A typed value is taken as it is, even when no step was loaded. The flag lets
    // buildCalculatedLine() know that it must not derive the deflection from the load.
    if (m_settings.calculatedDeflection) {
        m_calculated = m_settings.calculatedDeflection;
        m_calculatedTyped = true;
    } else if (m_peak) {
        m_calculated = m_job.deflectionAt(m_steps[*m_peak].load);
    }
    // Either condition has already put a cause in the list, so no more are added here.
    if (!m_hasMidspan || !m_peak)
        return;
    const double pMax = m_steps[*m_peak].load;
    // Written as a negation so that a value that is not a number is refused along with 0 and
    // negative ones.
    if (!(m_testLoad > 0))
        m_causes << QStringLiteral("carico di prova non indicato");
    else if (pMax < m_testLoad)
        m_causes << QStringLiteral("carico massimo applicato %1 kg/m² inferiore al carico di "
                                   "prova %2 kg/m²")
                        .arg(loadText(pMax), loadText(m_testLoad));
    if (!m_calculated)
        m_causes << QStringLiteral("freccia calcolata non disponibile");
    else if (!(*m_calculated > 0))
        m_causes << QStringLiteral("freccia calcolata non maggiore di 0");
    // The setting is in hours and holdMinutes in minutes: a minimum of 0.5 asks for 30 minutes.
    // With 0 no hold is asked for and missing times do no harm.
    if (m_settings.minimumHold > 0) {
        const std::optional<double> hold = m_steps[*m_peak].holdMinutes;
        if (!hold)
            m_causes << QStringLiteral("mancano le ore delle letture al carico massimo: la durata "
                                       "della tenuta non è dimostrata");
        else if (*hold < m_settings.minimumHold * 60)
            m_causes << QStringLiteral("tenuta al carico massimo di %1 h inferiore alla durata "
                                       "minima di %2 h")
                            .arg(loadText(*hold / 60), loadText(m_settings.minimumHold));
    }
}

void LoadTestAnalysis::analyseGauges(const LoadTest &test)
{
    const qsizetype reference = test.referenceGauge();
    for (qsizetype g = 0; g < test.gauges().size(); ++g) {
        if (test.gauges()[g].position != GaugePosition::Midspan)
            continue;
        // Each stage reads what the one before left in result: deflections first, then figures,
        // then checks. The result is stored only when finished, since m_gauges takes a copy.
        GaugeResult result = analyseGauge(test, g);
        result.reference = g == reference;
        computeFigures(result, test.gauges()[g].resolution);
        judgeGauge(result);
        buildSeries(result);
        // m_gauges holds midspan gauges only, so its indexes are not those of the test. With a
        // support gauge first and the reference second, the reference is 1 in the test and 0 here.
        if (result.reference)
            m_referenceIndex = m_gauges.size();
        m_gauges << result;
    }
}

// Fills the net deflection of each row, then condenses the rows of each step into one GaugeStep.
// result.steps has one entry per step even where nothing was read, so it shares its indexes with
// m_steps.
LoadTestAnalysis::GaugeResult LoadTestAnalysis::analyseGauge(const LoadTest &test,
                                                             qsizetype gauge) const
{
    GaugeResult result;
    result.gauge = gauge;
    result.name = test.gauges()[gauge].name;
    const qsizetype rowCount = test.rows().size();
    result.rowDeflections.fill(std::nullopt, rowCount);
    for (qsizetype i = 0; i < rowCount; ++i) {
        const std::optional<double> d = gaugeD(test, i, gauge);
        if (!d)
            continue;
        double sum = 0;
        int read = 0;
        // The mean settlement of the supports read in this row is taken off: 3.00 at midspan with
        // supports at 0.20 and 0.40 leaves 2.70. If no support was read, nothing is subtracted.
        for (const qsizetype s : m_supports) {
            if (const std::optional<double> ds = gaugeD(test, i, s)) {
                sum += *ds;
                ++read;
            }
        }
        result.rowDeflections[i] = *d - meanOf(sum, read).value_or(0);
    }
    // Without a typed tolerance each gauge is held to its own resolution, not to that of the
    // reference gauge.
    result.tolerance = m_settings.settlingTolerance.value_or(test.gauges()[gauge].resolution);
    // The small margin keeps a difference exactly at the tolerance from being rejected through
    // binary rounding.
    const double allowed = result.tolerance + settlingNoise;
    for (const Step &step : m_steps) {
        GaugeStep value;
        for (qsizetype i = step.firstRow; i <= step.lastRow; ++i) {
            if (!result.rowDeflections[i])
                continue;
            // Keeps the last two deflections of the step. Values 2.00, 2.35 and 2.36 end as
            // previous 2.35 and deflection 2.36; with a tolerance of 0.01 the step is settled,
            // whatever the first reading was.
            value.previous = value.deflection;
            value.deflection = result.rowDeflections[i];
            value.valueRow = i;
            ++value.rowsRead;
        }
        if (value.rowsRead >= 2)
            value.settling = std::abs(*value.deflection - *value.previous) <= allowed
                                 ? Settling::Settled
                                 : Settling::Unsettled;
        result.steps << value;
    }
    return result;
}

void LoadTestAnalysis::computeFigures(GaugeResult &r, double resolution) const
{
    if (!m_peak)
        return;
    const qsizetype m = *m_peak;
    r.maxDeflection = r.steps[m].deflection;

    // Deviation from linearity: secant slopes P/f of the loading steps after the reference,
    // against the reference: the first loading step after step 0 that reads enough divisions
    // for its slope to mean something.
    const double enough = linearityDivisions * resolution - settlingNoise;
    std::optional<double> referenceSlope;
    bool compared = false;
    for (qsizetype k = 0; k <= m; ++k) {
        const std::optional<double> &f = r.steps[k].deflection;
        const double p = m_steps[k].load;
        // Skips the zero step and readings that are missing or not positive, for which a slope P/f
        // would be meaningless.
        if (m_steps[k].branch != Branch::Loading || !f || !(p > 0 && *f > 0))
            continue;
        if (!referenceSlope) {
            // The peak cannot be its own reference, since nothing after it would be left to
            // compare. linearitySmall only serves to choose the message when no index results.
            if (k < m && *f >= enough) {
                referenceSlope = p / *f;
                r.linearityReference = k;
                r.linearityIndex = 0.0;
            } else if (k < m) {
                r.linearitySmall = true;
            }
            continue;
        }
        compared = true;
        // Keeps the largest loss of slope. With 200 kg/m² at 1.00 mm as reference and 300 at 1.60
        // mm, the slopes are 200 and 187.5 and the index is 0.0625. It starts from 0, so a step
        // stiffer than the reference does not make it negative.
        if (const double index = 1 - (p / *f) / *referenceSlope; index > *r.linearityIndex) {
            r.linearityIndex = index;
            r.linearityGoverning = k;
        }
    }
    // A reference with no later step to compare with shows nothing of the linearity.
    if (!compared) {
        r.linearityIndex.reset();
        r.linearityGoverning.reset();
    }

    if (!m_end || !r.maxDeflection)
        return;
    const qsizetype e = *m_end;
    r.residualDeflection = r.steps[e].deflection;
    if (!r.residualDeflection)
        return;
    r.elasticDeflection = *r.maxDeflection - *r.residualDeflection;
    // The ratio is taken only over a positive maximum. With a maximum of 10 mm and a residual of 1
    // mm the elastic part is 9 mm and the ratio 0.1.
    if (*r.maxDeflection > 0)
        r.residualRatio = *r.residualDeflection / *r.maxDeflection;

    // Both curves start from the origin, so they are complete even when there is no reading at
    // load 0. A zero step at (0, 0) repeats the point without adding area.
    QList<QPointF> loading{QPointF(0, 0)};
    for (qsizetype k = 0; k <= m; ++k) {
        if (r.steps[k].deflection)
            loading << QPointF(*r.steps[k].deflection, m_steps[k].load);
    }
    // The polygon goes up the loading curve and down the unloading one, and shoelace() closes it
    // along load 0.
    QList<QPointF> polygon = loading;
    for (qsizetype k = m + 1; k <= e; ++k) {
        if (r.steps[k].deflection)
            polygon << QPointF(*r.steps[k].deflection, m_steps[k].load);
    }
    const double under = trapezoid(loading);
    // For (0, 0), (10, 400), (1, 0) the area under loading is 2000 and the loop encloses 200, a
    // ratio of 0.1. The absolute value is needed because this path gives a negative sum.
    if (under > 0) {
        r.cycleArea = std::abs(shoelace(polygon)) / 2;
        r.areaUnderLoading = under;
        r.hysteresisRatio = *r.cycleArea / under;
    }
}

void LoadTestAnalysis::judgeLaterCycles(GaugeResult &r) const
{
    const double firstMax = m_peak ? m_steps[*m_peak].load : 0;
    // Starts from 1 because the first entry of m_cycles is the first cycle, already covered by
    // computeFigures().
    for (qsizetype c = 1; c < m_cycles.size(); ++c) {
        const Cycle &cycle = m_cycles[c];
        LaterCycle later;
        later.number = cycle.number;
        later.start = r.steps[cycle.startStep].deflection;
        if (cycle.peakStep)
            later.max = r.steps[*cycle.peakStep].deflection;
        if (cycle.endStep)
            later.residual = r.steps[*cycle.endStep].deflection;
        // Measured from where the cycle began, so the residual left by earlier cycles is not
        // counted again. Start 1.0, maximum 11.0 and residual 1.3 give 0.03.
        if (later.start && later.max && later.residual && *later.max > *later.start)
            later.ratio = (*later.residual - *later.start) / (*later.max - *later.start);
        // A later cycle can stand in for the first only if it came back to 0 and reached at least
        // the same load. For the others the ratio is kept but not judged.
        later.counts = cycle.endStep.has_value() && cycle.maxLoad >= firstMax;
        if (later.counts && later.ratio)
            later.residualCheck = *later.ratio <= m_settings.laterCycleLimit;
        r.laterCycles << later;
    }
}

// Returns the reason why a step is not proven settled, or an empty string if it is. The callers
// have already made sure that the step has a deflection, so fewer than two rows read means exactly
// one.
QString LoadTestAnalysis::settlingCause(const GaugeResult &r, qsizetype k,
                                        const QString &what) const
{
    const GaugeStep &s = r.steps[k];
    const QString where = QStringLiteral("%1, gradino %2 (%3): ")
                              .arg(r.name, QString::number(m_steps[k].number), what);
    if (s.rowsRead < 2)
        return where + QStringLiteral("una sola lettura: la stabilizzazione non è dimostrata");
    if (s.settling == Settling::Unsettled)
        return where + QStringLiteral("non stabilizzato: ultime due frecce %1 e %2 mm")
                           .arg(deflectionText(s.previous), deflectionText(s.deflection));
    return {};
}

// Turns the figures into causes, checks and failed names. A check is left empty when its figure
// could not be computed, and an empty check is neither passed nor failed. Only the peak and the
// end of the first cycle can add a cause for settling.
void LoadTestAnalysis::judgeGauge(GaugeResult &r)
{
    judgeLaterCycles(r);
    // A gauge without its zero is already named among the causes.
    if (!m_peak || !m_zero[r.gauge])
        return;
    const qsizetype m = *m_peak;
    const QString maxWord = QStringLiteral("carico massimo");
    const QString residualWord = QStringLiteral("residuo");
    if (!r.steps[m].deflection)
        m_causes << QStringLiteral("manca la lettura del comparatore %1 al gradino %2 (%3)")
                        .arg(r.name, QString::number(m_steps[m].number), maxWord);
    else if (const QString cause = settlingCause(r, m, maxWord); !cause.isEmpty())
        m_causes << cause;
    if (m_end) {
        const qsizetype e = *m_end;
        if (!r.steps[e].deflection)
            m_causes << QStringLiteral("manca la lettura del comparatore %1 al gradino %2 (%3)")
                            .arg(r.name, QString::number(m_steps[e].number), residualWord);
        else if (const QString cause = settlingCause(r, e, residualWord); !cause.isEmpty())
            m_causes << cause;
    }
    if (r.maxDeflection && *r.maxDeflection <= 0)
        m_causes << QStringLiteral("%1: freccia massima non maggiore di 0 (il comparatore è "
                                   "montato al rovescio?)")
                        .arg(r.name);
    else if (r.maxDeflection && !r.linearityIndex)
        m_causes << (r.linearitySmall
                         ? QStringLiteral("%1: frecce troppo piccole per l'indice di linearità")
                         : QStringLiteral("%1: nessun gradino di carico prima del carico massimo "
                                          "per l'indice di linearità"))
                        .arg(r.name);

    if (r.residualRatio)
        r.residualCheck = *r.residualRatio <= m_settings.residualLimit;
    // Both deflections must be positive before they are compared: a reversed gauge would otherwise
    // pass easily with a negative elastic deflection.
    if (r.elasticDeflection && r.maxDeflection && *r.maxDeflection > 0 && m_calculated &&
        *m_calculated > 0)
        r.elasticCheck = *r.elasticDeflection <= *m_calculated;
    if (r.linearityIndex && r.linearityReference)
        r.linearityCheck = *r.linearityIndex <= m_settings.linearityLimit;
    if (r.residualCheck == true)
        r.residualCycle = 1;
    // A residual over the limit alone may be met by a later cycle up to the same load.
    if (r.residualCheck == false && r.elasticCheck == true && r.linearityCheck == true) {
        // The first later cycle that meets its limit is enough. residualCheck is set to true here,
        // before the failed names are gathered, so the first cycle's excess is no longer reported
        // as a failure.
        for (const LaterCycle &later : r.laterCycles) {
            if (later.residualCheck == true) {
                r.residualCheck = true;
                r.residualCycle = later.number;
                break;
            }
        }
    }
    if (r.residualCheck == false)
        r.failed << QStringLiteral("rapporto residuo");
    if (r.elasticCheck == false)
        r.failed << QStringLiteral("freccia elastica");
    if (r.linearityCheck == false)
        r.failed << QStringLiteral("indice di linearità");

    // Step 0 is left out: its last reading is the zero, so a drift before it counts nowhere.
    // Steps m and e are causes of their own; the others are warnings.
    QList<int> warned;
    for (qsizetype k = 0; k < m_steps.size(); ++k) {
        if (r.steps[k].settling != Settling::Unsettled || m_steps[k].branch == Branch::Zero)
            continue;
        addOnce(r.unsettledSteps, m_steps[k].number);
        // If the first cycle never ended, m_end is empty and differs from every k, so only the
        // peak is held back from the warnings.
        if (k != m && k != m_end)
            addOnce(warned, m_steps[k].number);
    }
    // arg() applies to the text of stepsWord() alone, so a %1 typed in a gauge name is left as it
    // is.
    if (!warned.isEmpty())
        m_warnings << r.name + QStringLiteral(": ") + stepsWord(warned).arg(numbersText(warned));
}

// Splits the load-deflection points into curves for plotting. Each curve after the loading one
// begins with the last point before it, so that the drawn lines join up; steps without a
// deflection are passed over.
void LoadTestAnalysis::buildSeries(GaugeResult &r) const
{
    std::optional<QPointF> last;
    QList<QPointF> later;
    bool loaded = false;
    for (qsizetype k = 0; k < m_steps.size(); ++k) {
        if (!r.steps[k].deflection)
            continue;
        const QPointF point(*r.steps[k].deflection, m_steps[k].load);
        switch (m_steps[k].branch) {
        case Branch::Zero:
        case Branch::Loading:
            r.loadingSeries << point;
            break;
        case Branch::Unloading:
            if (r.unloadingSeries.isEmpty() && last)
                r.unloadingSeries << *last;
            r.unloadingSeries << point;
            break;
        case Branch::Later:
            // Each later cycle ends where the load is back at 0 after rising.
            if (later.isEmpty() && last)
                later << *last;
            later << point;
            loaded = loaded || m_steps[k].load > 0;
            // The load must have been above 0 since the curve began, otherwise repeated steps at
            // load 0 would each close a cycle. The closing point also opens the next curve.
            if (loaded && m_steps[k].load == 0) {
                r.laterSeries << later;
                later = {point};
                loaded = false;
            }
            break;
        }
        last = point;
    }
    // Keeps a cycle that never came back to 0. A single point is just the joint left by the curve
    // before.
    if (later.size() > 1)
        r.laterSeries << later;
}

// A support gauge is judged on its own reading: one that rises at the largest load by more
// than two of its divisions is mounted reversed, and would hide the settlement of the others.
void LoadTestAnalysis::judgeSupports(const LoadTest &test)
{
    if (!m_peak || m_gauges.isEmpty())
        return;
    const Step &peak = m_steps[*m_peak];
    for (const qsizetype s : m_supports) {
        std::optional<double> d;
        // The last value read in the peak step counts, as for the midspan gauges.
        for (qsizetype i = peak.firstRow; i <= peak.lastRow; ++i) {
            if (const std::optional<double> v = gaugeD(test, i, s))
                d = v;
        }
        const Gauge &gauge = test.gauges()[s];
        // With divisions of 0.01 mm a movement below -0.02 mm is reported. The sign is turned in
        // the message, which speaks of how far the gauge rises.
        if (d && *d < -2 * gauge.resolution - settlingNoise)
            m_causes << QStringLiteral("il comparatore d'appoggio %1 sale di %2 mm al carico "
                                       "massimo: è montato al rovescio")
                            .arg(gauge.name, deflectionText(-*d));
    }
}

void LoadTestAnalysis::checkTemperatures(const LoadTest &test)
{
    std::optional<double> low, high;
    for (const ReadingRow &row : test.rows()) {
        if (!row.temperature)
            continue;
        // The first temperature is compared with itself, so low and high need no artificial
        // starting values. Rows without a temperature are skipped.
        low = std::min(low.value_or(*row.temperature), *row.temperature);
        high = std::max(high.value_or(*row.temperature), *row.temperature);
    }
    if (low && high)
        m_temperatureSpan = *high - *low;
    // A warning and not a cause: the verdict stands. A witness gauge makes it unnecessary because
    // its drift is already taken off the readings. The small margin lets a span exactly at the
    // limit pass.
    if (m_temperatureSpan && *m_temperatureSpan > m_settings.temperatureSpan + 1e-9 &&
        !m_hasWitness)
        m_warnings << QStringLiteral("le temperature variano di %1 °C (oltre %2 °C) e non c'è "
                                     "un comparatore testimone")
                          .arg(loadText(*m_temperatureSpan), loadText(m_settings.temperatureSpan));
}

// Starts from the reference gauge and moves only to a strictly larger deflection, so on a tie the
// reference keeps its place. If the reference has no deflection at the peak, the first gauge that
// has one replaces it.
void LoadTestAnalysis::chooseGoverning()
{
    m_governingIndex = m_referenceIndex;
    for (qsizetype i = 0; i < m_gauges.size(); ++i) {
        const std::optional<double> f = m_gauges[i].maxDeflection;
        if (!f)
            continue;
        const std::optional<double> best =
            m_governingIndex < 0 ? std::nullopt : m_gauges[m_governingIndex].maxDeflection;
        if (!best || *f > *best)
            m_governingIndex = i;
    }
}

void LoadTestAnalysis::buildCalculatedLine(const LoadTest &test)
{
    double load = 0;
    // Once unloading has begun the peak of the first cycle is fixed, and higher loads of later
    // cycles do not stretch the line. Until then the line reaches the largest load entered so far,
    // also in rows not yet read.
    if (m_unloadingBegun) {
        load = m_steps[*m_peak].load;
    } else {
        for (const ReadingRow &row : test.rows())
            load = std::max(load, row.load);
    }
    // A typed deflection is used whatever the load; otherwise it is worked out for the load at the
    // end of the line.
    const std::optional<double> f = m_calculatedTyped ? m_calculated : m_job.deflectionAt(load);
    if (f && *f > 0 && load > 0)
        m_calculatedLine = QLineF(0, 0, *f, load);
}

// Null when there is no midspan gauge. The pointer leads into m_gauges, so it must not outlive
// this analysis.
const LoadTestAnalysis::GaugeResult *LoadTestAnalysis::governing() const
{
    return m_governingIndex < 0 ? nullptr : &m_gauges[m_governingIndex];
}

const LoadTestAnalysis::GaugeResult *LoadTestAnalysis::reference() const
{
    return m_referenceIndex < 0 ? nullptr : &m_gauges[m_referenceIndex];
}

QString LoadTestAnalysis::governingName() const
{
    return governing() ? governing()->name : QString();
}

QString LoadTestAnalysis::referenceName() const
{
    return reference() ? reference()->name : QString();
}

// Without a reference gauge the list still has one empty entry per row, so it can be indexed by
// row in either case.
QList<std::optional<double>> LoadTestAnalysis::rowDeflections() const
{
    if (const GaugeResult *r = reference())
        return r->rowDeflections;
    QList<std::optional<double>> none;
    none.fill(std::nullopt, m_rowCount);
    return none;
}

std::optional<double> LoadTestAnalysis::maxLoad() const
{
    if (!m_peak)
        return std::nullopt;
    return m_steps[*m_peak].load;
}

// Lets the accessors below share one null test by passing the member they want. An empty result
// can mean that there is no governing gauge or that its figure could not be computed.
template <typename T>
std::optional<T> LoadTestAnalysis::governingFigure(std::optional<T> GaugeResult::*field) const
{
    const GaugeResult *g = governing();
    return g ? g->*field : std::nullopt;
}

std::optional<double> LoadTestAnalysis::maxDeflection() const
{
    return governingFigure(&GaugeResult::maxDeflection);
}

std::optional<double> LoadTestAnalysis::residualDeflection() const
{
    return governingFigure(&GaugeResult::residualDeflection);
}

std::optional<double> LoadTestAnalysis::elasticDeflection() const
{
    return governingFigure(&GaugeResult::elasticDeflection);
}

std::optional<double> LoadTestAnalysis::residualRatio() const
{
    return governingFigure(&GaugeResult::residualRatio);
}

std::optional<double> LoadTestAnalysis::linearityIndex() const
{
    return governingFigure(&GaugeResult::linearityIndex);
}

std::optional<double> LoadTestAnalysis::hysteresisRatio() const
{
    return governingFigure(&GaugeResult::hysteresisRatio);
}

std::optional<bool> LoadTestAnalysis::residualCheck() const
{
    return governingFigure(&GaugeResult::residualCheck);
}

std::optional<bool> LoadTestAnalysis::elasticCheck() const
{
    return governingFigure(&GaugeResult::elasticCheck);
}

std::optional<bool> LoadTestAnalysis::linearityCheck() const
{
    return governingFigure(&GaugeResult::linearityCheck);
}

// The cycle by which all midspan gauges have met the residual limit. If one met it in cycle 1 and
// another in cycle 2, the answer is 2; a single gauge that never met it makes it empty.
std::optional<int> LoadTestAnalysis::residualCycle() const
{
    std::optional<int> cycle;
    for (const GaugeResult &g : m_gauges) {
        if (!g.residualCycle)
            return std::nullopt;
        cycle = std::max(cycle.value_or(1), *g.residualCycle);
    }
    return cycle;
}

QList<int> LoadTestAnalysis::unsettledSteps() const
{
    const GaugeResult *g = governing();
    return g ? g->unsettledSteps : QList<int>();
}

// A step is listed only if every midspan gauge proved it settled. When a number occurs in several
// runs of rows, one unsettled run excludes it altogether, so no number appears in both lists.
QList<int> LoadTestAnalysis::settledStepNumbers() const
{
    const QList<int> unsettled = unsettledStepNumbers();
    QList<int> numbers;
    for (qsizetype k = 0; k < m_steps.size(); ++k) {
        if (m_steps[k].branch == Branch::Zero || unsettled.contains(m_steps[k].number))
            continue;
        bool settled = !m_gauges.isEmpty();
        for (const GaugeResult &g : m_gauges)
            settled = settled && g.steps[k].settling == Settling::Settled;
        if (settled)
            addOnce(numbers, m_steps[k].number);
    }
    return numbers;
}

QList<int> LoadTestAnalysis::unsettledStepNumbers() const
{
    QList<int> numbers;
    for (qsizetype k = 0; k < m_steps.size(); ++k) {
        if (m_steps[k].branch == Branch::Zero)
            continue;
        for (const GaugeResult &g : m_gauges) {
            // Stricter than unsettledSteps(): a step with fewer than two readings counts too,
            // because nothing shows that it settled, and one such gauge is enough.
            if (g.steps[k].settling != Settling::Settled) {
                addOnce(numbers, m_steps[k].number);
                break;
            }
        }
    }
    return numbers;
}

LoadTestAnalysis::Outcome LoadTestAnalysis::outcome() const
{
    // Causes are looked at first, so a test that cannot be judged in full is incomplete even if
    // one of its checks has failed. After that, one gauge with a failed check fails the whole
    // test.
    if (!m_causes.isEmpty())
        return Outcome::Incomplete;
    for (const GaugeResult &g : m_gauges) {
        if (!g.failed.isEmpty())
            return Outcome::Failed;
    }
    return Outcome::Passed;
}

QStringList LoadTestAnalysis::failedChecks() const
{
    QStringList out;
    for (const GaugeResult &g : m_gauges) {
        if (!g.failed.isEmpty())
            out << g.name + QStringLiteral(": ") + g.failed.join(QStringLiteral(", "));
    }
    return out;
}

QString LoadTestAnalysis::outcomeText() const
{
    switch (outcome()) {
    case Outcome::Passed: {
        const std::optional<int> cycle = residualCycle();
        // A pass that depended on a later cycle says so, because the first cycle alone did not
        // meet the residual limit.
        if (cycle && *cycle > 1)
            return QStringLiteral("PROVA SUPERATA: freccia residua verificata al ciclo %1")
                .arg(*cycle);
        return QStringLiteral("PROVA SUPERATA");
    }
    case Outcome::Failed:
        return QStringLiteral("PROVA NON SUPERATA: ") + failedChecks().join(QStringLiteral("; "));
    case Outcome::Incomplete:
        break;
    }
    return QStringLiteral("VERIFICA INCOMPLETA: ") + m_causes.join(QStringLiteral("; "));
}

const QList<QPointF> &LoadTestAnalysis::loadingSeries() const
{
    // The method returns a reference, so the empty case needs a list that outlives the call. The
    // two accessors that follow do the same.
    static const QList<QPointF> none;
    return reference() ? reference()->loadingSeries : none;
}

const QList<QPointF> &LoadTestAnalysis::unloadingSeries() const
{
    static const QList<QPointF> none;
    return reference() ? reference()->unloadingSeries : none;
}

const QList<QList<QPointF>> &LoadTestAnalysis::laterCycles() const
{
    static const QList<QList<QPointF>> none;
    return reference() ? reference()->laterSeries : none;
}

std::optional<double> LoadTestAnalysis::largestDeflection() const
{
    return maxDeflection();
}

// Takes the deflection from the peak step of the governing gauge, that is the last value read
// there and not the largest. Empty when no step was loaded or that step has no usable reading.
std::optional<double> LoadTestAnalysis::finalDeflectionAtMaxLoad() const
{
    const GaugeResult *g = governing();
    if (!g || !m_peak)
        return std::nullopt;
    return g->steps[*m_peak].deflection;
}
