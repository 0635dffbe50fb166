/*
 * Flattens a load test and its analysis into the texts, flags and lists that a report template
 * names. VerbaleValues::of starts from an empty TemplateData and passes it to the add functions
 * one after another, while gaugesOf, rowsOf, stepsOf, gaugeFiguresOf and cyclesOf build lists
 * whose items are TemplateData as well. The measured figures come from the analysis ready made,
 * and a missing one becomes a printed mark or phrase instead of a zero. Steps travel as indexes
 * into analysis.steps() and are turned into their own numbers just before printing.
 */
#include "VerbaleValues.h"

#include "storage/RecordJob.h"

#include "core/Blanks.h"
#include "core/LoadTest.h"
#include "core/LoadTestAnalysis.h"
#include "core/LoadTestReport.h"
#include "core/numeri.h"
#include "storage/ArchiveColumns.h"

#include <QLineF>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using Analysis = LoadTestAnalysis;

constexpr int kLongestLoadDecimals = 2;
// The minus sign U+2212 of the printed formulas, which a hyphen would make look like a dash
// between two figures.
constexpr QChar kMinus(0x2212);
// A figure and its unit stay on one line.
constexpr QChar kUnitSpace(0x00A0);

// For formatters that give an empty text when the figure is missing: without this the table cell
// would be blank and could be taken for a printing error.
QString orNotComputed(const QString &text)
{
    return text.isEmpty() ? VerbaleValues::notComputed() : text;
}

// Narrows to 32 bits, so it suits counts, row numbers and step numbers, not arbitrary 64-bit
// values.
QString wholeText(qsizetype value)
{
    return plainForm(qint32(value));
}

QString temperatureText(const std::optional<double> &celsius)
{
    if (!celsius)
        return VerbaleValues::notRead();
    QString text = shortestDecimalComma(*celsius, 1);
    // Counts the characters after the comma: "21,5" has 4 - 2 - 1 = 1 and stays, "21,375" has 6 -
    // 2 - 1 = 3 and is written again with two decimals.
    if (const qsizetype comma = text.indexOf(QLatin1Char(',')); text.size() - comma - 1 > 2)
        text = fixedDecimalComma(*celsius, 2);
    return text;
}

// A blank code gives ten underscores, a line to be filled in by hand; a code other than the three
// known ones is printed as it stands, so nothing in the archive is hidden.
QString restraintText(const ArchiveRecord &record)
{
    const QString code = Blanks::trimmed(record.value(QStringLiteral("vinc"))).toString();
    if (code == QLatin1String("A"))
        return QStringLiteral("appoggio semplice (A)");
    if (code == QLatin1String("S"))
        return QStringLiteral("semincastro (S)");
    if (code == QLatin1String("I"))
        return QStringLiteral("incastro (I)");
    return code.isEmpty() ? QString(10, QLatin1Char('_')) : code;
}

QString archiveReference(const ArchiveRecord &record)
{
    const QString counter = Blanks::trimmed(record.value(QStringLiteral("contatore"))).toString();
    if (counter.isEmpty())
        return QStringLiteral("lavoro non ancora salvato in archivio");
    return QStringLiteral("scheda d'archivio n. ") + counter;
}

// An item with a single text, for the lists nested in a row or a step: inside the section the
// template writes the same {{valore}} for whatever gauge the column belongs to.
TemplateData valueItem(const QString &text)
{
    TemplateData item;
    item.texts.insert(QStringLiteral("valore"), text);
    return item;
}

// Lists the gauges of the test itself, in its order, which is also the order of the readings in
// each row. The reference gauge is recognised by comparing names with the analysis.
QList<TemplateData> gaugesOf(const LoadTest &test, const Analysis &analysis)
{
    QList<TemplateData> gauges;
    for (qsizetype g = 0; g < test.gauges().size(); ++g) {
        const Gauge &gauge = test.gauges()[g];
        TemplateData item;
        item.texts.insert(QStringLiteral("nome"), gauge.name);
        item.texts.insert(QStringLiteral("posizione"), Gauge::positionText(gauge.position));
        item.texts.insert(QStringLiteral("risoluzione"), shortestDecimalComma(gauge.resolution));
        item.flags.insert(QStringLiteral("riferimento"), gauge.name == analysis.referenceName());
        gauges << item;
    }
    return gauges;
}

// Each row carries two nested lists of possibly different length: letture has a cell for each raw
// reading of the row, in the order of test.gauges(), while frecce has one for each gauge of the
// analysis. A template must head the two groups of columns from the matching lists, comparatori
// for the first and misure for the second.
QList<TemplateData> rowsOf(const LoadTest &test, const Analysis &analysis)
{
    QList<TemplateData> rows;
    rows.reserve(test.rows().size());
    for (qsizetype i = 0; i < test.rows().size(); ++i) {
        const ReadingRow &row = test.rows()[i];
        TemplateData item;
        item.texts.insert(QStringLiteral("numero"), wholeText(i + 1));
        item.texts.insert(QStringLiteral("gradino"), wholeText(row.step));
        item.texts.insert(QStringLiteral("fase"), ReadingRow::phaseText(row.phase));
        item.texts.insert(QStringLiteral("carico"), VerbaleValues::loadText(row.load));
        item.texts.insert(QStringLiteral("ora"),
                          row.time.isEmpty() ? VerbaleValues::notRead() : row.time);
        item.texts.insert(QStringLiteral("temperatura"), temperatureText(row.temperature));
        QList<TemplateData> cells;
        for (qsizetype g = 0; g < row.readings.size(); ++g) {
            TemplateData cell;
            const std::optional<double> &reading = row.readings[g];
            // A reading not taken prints the mark for it, never 0, which would pass for a measured
            // value. value(g) gives a default Gauge when the row has more readings than the test
            // has gauges, so the index cannot run past the list.
            cell.texts.insert(
                QStringLiteral("valore"),
                reading ? VerbaleValues::readingText(*reading, test.gauges().value(g).decimals())
                        : VerbaleValues::notRead());
            cells << cell;
        }
        item.lists.insert(QStringLiteral("letture"), cells);
        // value(i) yields an empty optional past the end of the list, so a row the analysis has no
        // deflection for prints as not computed.
        item.texts.insert(QStringLiteral("f"),
                          orNotComputed(deflectionText(analysis.rowDeflections().value(i))));
        QList<TemplateData> deflections;
        for (const Analysis::GaugeResult &gauge : analysis.gauges())
            deflections << valueItem(orNotComputed(deflectionText(gauge.rowDeflections.value(i))));
        item.lists.insert(QStringLiteral("frecce"), deflections);
        rows << item;
    }
    return rows;
}

QString branchText(Analysis::Branch branch)
{
    switch (branch) {
    case Analysis::Branch::Zero:
        return QStringLiteral("zero");
    case Analysis::Branch::Loading:
        return QStringLiteral("carico");
    case Analysis::Branch::Unloading:
        return QStringLiteral("scarico");
    // Leaves the switch for the return below it, which also covers a value outside the
    // enumeration. With no default label, a compiler can still warn when a new branch is added and
    // not handled here.
    case Analysis::Branch::Later:
        break;
    }
    return QStringLiteral("ciclo successivo");
}

std::optional<double> settlingDelta(const Analysis::GaugeStep &step)
{
    if (!step.previous || !step.deflection)
        return std::nullopt;
    return std::abs(*step.deflection - *step.previous);
}

QString settlingText(Analysis::Settling settling, int rowsRead, std::optional<double> delta)
{
    // To the thousandth: a difference just over a tolerance of 0,01 mm does not read as 0,01.
    const QString difference = QStringLiteral("\u0394\u00A0=\u00A0") +
                               (delta ? fixedDecimalComma(*delta, 3) : QString()) + kUnitSpace +
                               QStringLiteral("mm");
    switch (settling) {
    case Analysis::Settling::Settled:
        return QStringLiteral("stabilizzato (") + difference + QLatin1Char(')');
    case Analysis::Settling::Unsettled:
        return QStringLiteral("NON stabilizzato (") + difference + QLatin1Char(')');
    case Analysis::Settling::NotJudged:
        break;
    }
    // An unjudged step has too little to compare, and the count tells which case it is: no row at
    // all with a deflection, or one. The difference built above is left out of both phrases.
    return rowsRead == 0 ? QStringLiteral("nessuna riga con la freccia")
                         : QStringLiteral("una sola lettura");
}

// One state for the step when every midspan gauge has the same (with the largest difference),
// else each gauge's.
QString stepSettlingText(const Analysis &analysis, qsizetype k)
{
    // With no gauge in the analysis there is no first() to compare with, so the step is worded as
    // having no deflection before the lists are touched.
    const QList<Analysis::GaugeResult> &gauges = analysis.gauges();
    if (gauges.isEmpty())
        return settlingText(Analysis::Settling::NotJudged, 0, std::nullopt);
    bool same = true;
    int rowsRead = gauges.first().steps[k].rowsRead;
    std::optional<double> largest;
    for (const Analysis::GaugeResult &g : gauges) {
        // Two gauges agree when their state is the same and both or neither have rows with a
        // deflection. The exact number of rows is not compared, because settlingText words 0
        // differently from the rest and nothing more.
        same = same && g.steps[k].settling == gauges.first().steps[k].settling &&
               (g.steps[k].rowsRead == 0) == (rowsRead == 0);
        // Keeps the worst difference for the shared sentence: two settled gauges with 0.004 and
        // 0.007 print once, with 0,007. Starting from 0 is harmless, since settlingDelta gives no
        // negative value.
        if (const std::optional<double> delta = settlingDelta(g.steps[k]))
            largest = std::max(largest.value_or(0), *delta);
    }
    if (same)
        return settlingText(gauges.first().steps[k].settling, rowsRead, largest);
    // The gauges disagree, so each is named with its own state and its own difference; one common
    // phrase would hide the gauge that did not settle.
    QStringList each;
    for (const Analysis::GaugeResult &g : gauges)
        each << g.name + QStringLiteral(": ") +
                    settlingText(g.steps[k].settling, g.steps[k].rowsRead,
                                 settlingDelta(g.steps[k]));
    return each.join(QStringLiteral("; "));
}

// Takes zero-based indexes, both included, and prints the row numbers of the table of readings,
// which start at 1: 3 and 3 give "4", 3 and 5 give "4–6".
QString rowSpan(qsizetype first, qsizetype last)
{
    return first == last ? wholeText(first + 1)
                         : wholeText(first + 1) + QChar(0x2013) + wholeText(last + 1);
}

// "20 min", "1 h 05 min", "2 h"; a hold of less than a minute as such.
QString durationText(double minutes)
{
    // Rounded to whole minutes before it is split, so the rest can never come out as 60: 119.7
    // becomes 120 and prints "2 h", 65.4 becomes 65 and prints "1 h 05 min". A hold of 0.4 rounds
    // to 0 but is above 0, hence the wording below.
    const qint64 whole = std::llround(minutes);
    // A figure stays with its unit on the page.
    const QString minute = kUnitSpace + QStringLiteral("min");
    const QString hour = kUnitSpace + QStringLiteral("h");
    if (whole == 0)
        return minutes > 0 ? QStringLiteral("meno di 1") + minute : QStringLiteral("0") + minute;
    const qint64 hours = whole / 60;
    const qint64 rest = whole % 60;
    if (hours == 0)
        return QString::number(rest) + minute;
    if (rest == 0)
        return QString::number(hours) + hour;
    return QString::number(hours) + hour + QLatin1Char(' ') +
           QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0')) + minute;
}

// The hold has three wordings when it comes to the duration: the minutes when the analysis has
// them, a single time when only a start is usable, and times not written at all. ha_tenuta is true
// in the first case alone, so a template can tell a measured hold from a phrase.
void addHold(TemplateData &item, const Analysis::Step &step)
{
    const bool timed = !step.firstTime.isEmpty();
    item.texts.insert(QStringLiteral("ora_inizio"),
                      timed ? step.firstTime : VerbaleValues::notRead());
    item.texts.insert(QStringLiteral("ora_fine"), timed ? step.lastTime : VerbaleValues::notRead());
    QString hold;
    if (step.holdMinutes)
        hold = durationText(*step.holdMinutes);
    else if (timed)
        hold = QStringLiteral("una sola ora");
    else
        hold = QStringLiteral("ore non scritte");
    item.texts.insert(QStringLiteral("durata"), hold);
    item.flags.insert(QStringLiteral("ha_tenuta"), step.holdMinutes.has_value());
}

// Every step in reading order: the governing gauge's value (f), every midspan gauge's (frecce),
// f_calc at its load, its hold and its settling.
QList<TemplateData> stepsOf(const Analysis &analysis)
{
    QList<TemplateData> out;
    const Analysis::GaugeResult *gauge = analysis.governing();
    const QList<Analysis::Step> &steps = analysis.steps();
    for (qsizetype k = 0; k < steps.size(); ++k) {
        const Analysis::Step &step = steps[k];
        // The steps of a gauge run parallel to analysis.steps(), so one index k serves both.
        // Without a governing gauge an empty GaugeStep stands in, and the step is still listed,
        // with its f as not computed.
        const Analysis::GaugeStep value = gauge ? gauge->steps[k] : Analysis::GaugeStep();
        TemplateData item;
        item.texts.insert(QStringLiteral("gradino"), wholeText(step.number));
        item.texts.insert(QStringLiteral("righe"), rowSpan(step.firstRow, step.lastRow));
        item.texts.insert(QStringLiteral("ramo"), branchText(step.branch));
        // A step that belongs to no cycle has a cycle number not above 0 and gets the mark for a
        // missing reading instead of a number.
        item.texts.insert(QStringLiteral("ciclo"),
                          step.cycle > 0 ? wholeText(step.cycle) : VerbaleValues::notRead());
        item.texts.insert(QStringLiteral("carico"), VerbaleValues::loadText(step.load));
        item.texts.insert(QStringLiteral("f"), value.deflection ? deflectionText(value.deflection)
                                                                : VerbaleValues::notComputed());
        QList<TemplateData> deflections;
        for (const Analysis::GaugeResult &g : analysis.gauges())
            deflections << valueItem(orNotComputed(deflectionText(g.steps[k].deflection)));
        item.lists.insert(QStringLiteral("frecce"), deflections);
        item.texts.insert(QStringLiteral("f_calc"), orNotComputed(deflectionText(step.calculated)));
        addHold(item, step);
        item.texts.insert(QStringLiteral("stabilizzazione"), stepSettlingText(analysis, k));
        QString note;
        // An absent peak or end step is an empty optional, which equals no index, so no step gets
        // a note by accident. The end step is tested last and its note would replace the other on
        // the same step.
        if (analysis.peakStep() == k)
            note = QStringLiteral("carico massimo");
        if (analysis.endStep() == k)
            note = QStringLiteral("freccia residua");
        item.texts.insert(QStringLiteral("nota"), note);
        out << item;
    }
    return out;
}

// An empty optional means that the check could not be made. It must stay apart from false, or a
// test with missing readings would print as failed.
QString resultText(std::optional<bool> passed)
{
    if (!passed)
        return QStringLiteral("non determinabile");
    return *passed ? QStringLiteral("soddisfatta") : QStringLiteral("NON soddisfatta");
}

// Takes a fraction, not a percentage, and adds the sign whatever it is given. A caller with a
// figure that may be missing has to test it first, as percentOrNotComputed does, or the sign would
// be printed alone.
QString percentWithUnit(std::optional<double> fraction)
{
    return percentText(fraction) + kUnitSpace + QLatin1Char('%');
}

void addResidualCheck(TemplateData &data, const Analysis &a)
{
    QString figures = VerbaleValues::notComputed();
    // Prints the division with its result, residual over maximum: 0.5 mm over 5 mm ends in 10 per
    // cent. Ratio, limit and verdict are all read from the analysis and none is worked out again
    // here, so the line cannot contradict the verdict beside it.
    if (a.residualRatio())
        figures = deflectionText(a.residualDeflection()) + QStringLiteral(" / ") +
                  deflectionText(a.maxDeflection()) + QStringLiteral(" = ") +
                  percentWithUnit(a.residualRatio());
    data.texts.insert(QStringLiteral("residuo_calcolo"), figures);
    data.texts.insert(QStringLiteral("residuo_limite"), percentWithUnit(a.residualLimit()));
    data.texts.insert(QStringLiteral("residuo_esito"), resultText(a.residualCheck()));
}

void addElasticCheck(TemplateData &data, const Analysis &a)
{
    QString figures = VerbaleValues::notComputed();
    // Shows the subtraction behind the elastic deflection, maximum less residual: 5 mm less 0.5 mm
    // is 4.5 mm. The limit it is held against is the calculated deflection, printed under
    // elastica_limite.
    if (a.elasticDeflection())
        figures = deflectionText(a.maxDeflection()) + QLatin1Char(' ') + kMinus + QLatin1Char(' ') +
                  deflectionText(a.residualDeflection()) + QStringLiteral(" = ") +
                  deflectionText(a.elasticDeflection()) + kUnitSpace + QStringLiteral("mm");
    data.texts.insert(QStringLiteral("elastica_calcolo"), figures);
    data.texts.insert(QStringLiteral("elastica_limite"),
                      deflectionText(a.calculatedDeflection()) + kUnitSpace + QStringLiteral("mm"));
    data.texts.insert(QStringLiteral("elastica_esito"), resultText(a.elasticCheck()));
}

// The step that governs the index against the reference step, as the analysis found them.
void addLinearityCheck(TemplateData &data, const Analysis &a)
{
    const Analysis::GaugeResult *g = a.governing();
    const std::optional<qsizetype> first = g ? g->linearityReference : std::nullopt;
    const std::optional<qsizetype> governing = g ? g->linearityGoverning : std::nullopt;
    QString figures = VerbaleValues::notComputed();
    QString steps;
    // Compares stiffness, load over deflection, at two steps. With 100 kg/m² at 1 mm on the
    // reference step and 300 kg/m² at 4 mm on the governing one, the line reads 1 less (300 / 4) /
    // (100 / 1), which is 25 per cent. Both steps are needed to write it, so the index alone is
    // not enough to enter here.
    if (first && governing && a.linearityIndex()) {
        const Analysis::Step &k = a.steps()[*governing];
        const Analysis::Step &k1 = a.steps()[*first];
        figures = QStringLiteral("1 ") + kMinus + QStringLiteral(" (") +
                  VerbaleValues::loadText(k.load) + QStringLiteral(" / ") +
                  deflectionText(g->steps[*governing].deflection) + QStringLiteral(") / (") +
                  VerbaleValues::loadText(k1.load) + QStringLiteral(" / ") +
                  deflectionText(g->steps[*first].deflection) + QStringLiteral(") = ") +
                  percentWithUnit(a.linearityIndex());
        steps = QStringLiteral("gradino %1 rispetto al gradino %2")
                    .arg(wholeText(k.number), wholeText(k1.number));
    } else if (first && a.linearityIndex()) {
        // There is a reference step and an index, but no step governs: none was less stiff than
        // the reference. The index is printed without a formula, as there is no second step to put
        // in it. With no reference or no index, both texts keep their initial values.
        figures = percentWithUnit(a.linearityIndex());
        steps = QStringLiteral("nessun gradino meno rigido del gradino %1")
                    .arg(wholeText(a.steps()[*first].number));
    }
    data.texts.insert(QStringLiteral("linearita_calcolo"), figures);
    data.texts.insert(QStringLiteral("linearita_gradini"), steps);
    data.texts.insert(QStringLiteral("linearita_limite"), percentWithUnit(a.linearityLimit()));
    data.texts.insert(QStringLiteral("linearita_esito"), resultText(a.linearityCheck()));
}

// The two areas of the hysteresis ratio: the closed polygon of the first cycle, and the area
// under its loading branch.
void addHysteresis(TemplateData &data, const Analysis &a)
{
    QString figures = VerbaleValues::notComputed();
    const Analysis::GaugeResult *g = a.governing();
    // Each part of the division is tested, not just the ratio, because the two areas are
    // dereferenced to print them. The areas have one decimal, the ratio is the one of the
    // analysis.
    if (g && g->hysteresisRatio && g->cycleArea && g->areaUnderLoading)
        figures = fixedDecimalComma(*g->cycleArea, 1) + QStringLiteral(" / ") +
                  fixedDecimalComma(*g->areaUnderLoading, 1) + QStringLiteral(" = ") +
                  percentWithUnit(a.hysteresisRatio());
    data.texts.insert(QStringLiteral("isteresi_calcolo"), figures);
}

// The figures as `verifica` prints them, each under its name there; "n.c." for an empty figure,
// the outcome as esito_prova (esito is the archive's verdict of the two deflections).
void addVerificaFigures(TemplateData &data, const Analysis &a)
{
    // Each line is a name, a tab and a value; cutting at the first tab leaves any later one inside
    // the value.
    for (const QString &line : verificaLines(a)) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        const QString name = line.left(tab);
        const QString value = line.mid(tab + 1);
        if (name == QLatin1String("esito"))
            data.texts.insert(QStringLiteral("esito_prova"), value);
        else if (name == QLatin1String("gradini_non_stabilizzati"))
            data.texts.insert(name, value);
        else
            data.texts.insert(name, orNotComputed(value));
    }
}

// The wording for running text, where the abbreviation used in the tables would read badly. The
// unit is left out with a missing figure, so no "mm" stands alone.
QString withUnit(const QString &figure, const char *unit)
{
    return figure.isEmpty() ? QStringLiteral("non calcolabile")
                            : figure + kUnitSpace + QString::fromUtf8(unit);
}

QString firstCycleText(const Analysis &a)
{
    // Three states in order: no step under load, a peak never followed by a full unloading, and a
    // complete cycle. Past this test the maximum load is dereferenced without another one, so the
    // analysis must give a load whenever it gives a peak step.
    if (!a.peakStep())
        return QStringLiteral("nessun gradino sotto carico");
    const QString peak =
        QStringLiteral("carico massimo %1 kg/m² al gradino %2")
            .arg(VerbaleValues::loadText(*a.maxLoad()), wholeText(a.steps()[*a.peakStep()].number));
    if (!a.endStep())
        return peak + QStringLiteral(", scarico non completato");
    return peak + QStringLiteral(", scarico completo al gradino %1")
                      .arg(wholeText(a.steps()[*a.endStep()].number));
}

QString calculatedLineText(const Analysis &a)
{
    const std::optional<QLineF> line = a.calculatedLine();
    if (!line)
        return QStringLiteral("retta della freccia calcolata non tracciata (freccia calcolata o "
                              "carico non maggiore di 0)");
    // Deflection is the x of the line and load its y, as in the diagram, so x2 is printed in mm
    // and y2 in kg/m². The start is written as the origin in the text itself and not read from the
    // line.
    return QStringLiteral("retta della freccia calcolata da (0; 0) a (%1 mm; %2 kg/m²)")
        .arg(deflectionText(line->x2()), VerbaleValues::loadText(line->y2()));
}

void addFirstCycle(TemplateData &data, const Analysis &a)
{
    // Turns an index into the number the step has in the readings. The two differ, as indexes
    // start at 0 and follow the order of the steps, so printing an index would point the reader to
    // the wrong step.
    const auto stepNumber = [&a](std::optional<qsizetype> index) {
        return index ? wholeText(a.steps()[*index].number) : VerbaleValues::notComputed();
    };
    data.texts.insert(QStringLiteral("primo_ciclo"), firstCycleText(a));
    data.texts.insert(QStringLiteral("gradino_massimo"), stepNumber(a.peakStep()));
    data.texts.insert(QStringLiteral("gradino_residuo"), stepNumber(a.endStep()));
    data.texts.insert(QStringLiteral("carico_massimo"), a.maxLoad()
                                                            ? VerbaleValues::loadText(*a.maxLoad())
                                                            : VerbaleValues::notComputed());
    data.texts.insert(QStringLiteral("f_max_testo"),
                      withUnit(deflectionText(a.maxDeflection()), "mm"));
    data.texts.insert(QStringLiteral("f_res_testo"),
                      withUnit(deflectionText(a.residualDeflection()), "mm"));
    data.texts.insert(QStringLiteral("f_el_testo"),
                      withUnit(deflectionText(a.elasticDeflection()), "mm"));
    data.texts.insert(QStringLiteral("retta_calcolata"), calculatedLineText(a));
}

// Numbers of steps or rows for the text: "2, 5". A comma with no blank ("2,5", as `verifica`
// writes it) reads as a decimal number in an Italian document.
QString numbersText(const QList<int> &numbers)
{
    return stepListText(numbers).replace(QLatin1Char(','), QStringLiteral(", "));
}

void addWarnings(TemplateData &data, const Analysis &a)
{
    const QList<int> unsettled = a.unsettledSteps();
    data.flags.insert(QStringLiteral("ha_gradini_non_stabilizzati"), !unsettled.isEmpty());
    data.texts.insert(QStringLiteral("elenco_non_stabilizzati"),
                      unsettled.isEmpty() ? QStringLiteral("nessuno") : numbersText(unsettled));
    QList<int> skipped;
    QList<int> rows;
    // What was left out is told for the governing gauge, whose figures the verdict rests on. With
    // no governing gauge both lists stay empty and both flags false, so the template prints
    // neither paragraph.
    if (const Analysis::GaugeResult *g = a.governing()) {
        for (qsizetype k = 0; k < a.steps().size(); ++k) {
            if (g->steps[k].rowsRead == 0)
                skipped << a.steps()[k].number;
        }
        // Rows are numbered from 1 as in the table of readings, so the reader can find the row
        // there.
        for (qsizetype i = 0; i < g->rowDeflections.size(); ++i) {
            if (!g->rowDeflections[i])
                rows << int(i + 1);
        }
    }
    data.flags.insert(QStringLiteral("ha_gradini_esclusi"), !skipped.isEmpty());
    data.texts.insert(QStringLiteral("gradini_esclusi"), numbersText(skipped));
    data.flags.insert(QStringLiteral("ha_righe_senza_freccia"), !rows.isEmpty());
    data.texts.insert(QStringLiteral("righe_senza_freccia"), numbersText(rows));
}

void addOutcome(TemplateData &data, const Analysis &a)
{
    // The outcome has one value, so at most one of the three flags is true. Templates have no
    // comparison, which is why each outcome needs a flag of its own for its section.
    data.flags.insert(QStringLiteral("prova_superata"), a.outcome() == Analysis::Outcome::Passed);
    data.flags.insert(QStringLiteral("prova_non_superata"),
                      a.outcome() == Analysis::Outcome::Failed);
    data.flags.insert(QStringLiteral("verifica_incompleta"),
                      a.outcome() == Analysis::Outcome::Incomplete);
}

QString stepNumberOr(const Analysis &a, std::optional<qsizetype> index, const QString &none)
{
    return index ? wholeText(a.steps()[*index].number) : none;
}

// The short form of resultText for narrow table cells, with the same three cases; the capitals
// make a failed check stand out in the column.
QString shortResult(std::optional<bool> passed)
{
    if (!passed)
        return VerbaleValues::notComputed();
    return *passed ? QStringLiteral("sì") : QStringLiteral("NO");
}

QString percentOrNotComputed(std::optional<double> fraction)
{
    return fraction ? percentWithUnit(fraction) : VerbaleValues::notComputed();
}

QString cycleText(std::optional<int> cycle)
{
    return cycle ? wholeText(*cycle) : VerbaleValues::notRead();
}

// "tutte soddisfatte", the failed checks ("freccia elastica"), or what cannot be judged.
QString gaugeOutcome(const Analysis::GaugeResult &g)
{
    // A failed check decides at once, even when another could not be judged.
    if (!g.failed.isEmpty())
        return QStringLiteral("NON soddisfatte: ") + g.failed.join(QStringLiteral(", "));
    // Tests whether the three checks have a value, not whether that value is true: a false one is
    // expected in g.failed and has been dealt with above. A check with no value therefore falls
    // through to the last answer.
    if (g.residualCheck && g.elasticCheck && g.linearityCheck)
        return QStringLiteral("tutte soddisfatte");
    return QStringLiteral("non determinabile");
}

// The table of every midspan gauge's figures and checks; the governing gauge marked.
QList<TemplateData> gaugeFiguresOf(const Analysis &a)
{
    QList<TemplateData> out;
    for (qsizetype i = 0; i < a.gauges().size(); ++i) {
        const Analysis::GaugeResult &g = a.gauges()[i];
        TemplateData item;
        item.texts.insert(QStringLiteral("nome"), g.name);
        item.texts.insert(QStringLiteral("f_max"), orNotComputed(deflectionText(g.maxDeflection)));
        item.texts.insert(QStringLiteral("f_res"),
                          orNotComputed(deflectionText(g.residualDeflection)));
        item.texts.insert(QStringLiteral("rapporto_residuo"),
                          percentOrNotComputed(g.residualRatio));
        item.texts.insert(QStringLiteral("f_el"),
                          orNotComputed(deflectionText(g.elasticDeflection)));
        // The calculated deflection belongs to the whole test, so this column repeats the same
        // figure for each gauge.
        item.texts.insert(QStringLiteral("f_calc"),
                          orNotComputed(deflectionText(a.calculatedDeflection())));
        // An index without a reference step is shown as not computed, in keeping with
        // addLinearityCheck, which prints no figure in that case either.
        item.texts.insert(
            QStringLiteral("indice_linearita"),
            percentOrNotComputed(g.linearityReference ? g.linearityIndex : std::nullopt));
        item.texts.insert(QStringLiteral("linearita_riferimento"),
                          stepNumberOr(a, g.linearityReference, VerbaleValues::notRead()));
        item.texts.insert(QStringLiteral("linearita_gradino"),
                          stepNumberOr(a, g.linearityGoverning, VerbaleValues::notRead()));
        item.texts.insert(QStringLiteral("isteresi"), percentOrNotComputed(g.hysteresisRatio));
        item.texts.insert(QStringLiteral("verifica_residuo"), shortResult(g.residualCheck));
        item.texts.insert(QStringLiteral("verifica_elastica"), shortResult(g.elasticCheck));
        item.texts.insert(QStringLiteral("verifica_linearita"), shortResult(g.linearityCheck));
        item.texts.insert(QStringLiteral("ciclo_residuo"), cycleText(g.residualCycle));
        // Inside the section this name hides the archive's own esito, because Mustache looks in
        // the innermost item first. The renderer drops clashing names from the top level of the
        // data only, so the one in the item survives.
        item.texts.insert(QStringLiteral("esito"), gaugeOutcome(g));
        // Compared by position and not by name, so it marks one row even if two gauges were named
        // alike.
        item.flags.insert(QStringLiteral("governa"), i == a.governingIndex());
        item.flags.insert(QStringLiteral("riferimento"), g.reference);
        out << item;
    }
    return out;
}

QString stepsRange(const Analysis &a, const Analysis::Cycle &cycle)
{
    const QString first = wholeText(a.steps()[cycle.startStep].number);
    // A cycle that never comes back to 0 has no end step, so its range runs to the last step read
    // and says so: steps 10 to 14 print as "10–14 (incompleto)".
    const QString last = cycle.endStep
                             ? wholeText(a.steps()[*cycle.endStep].number)
                             : wholeText(a.steps().last().number) + QStringLiteral(" (incompleto)");
    return first + QChar(0x2013) + last;
}

// Whether a later cycle counts for the residual check, and why not when it does not.
QString countsText(const Analysis &a, const Analysis::Cycle &cycle)
{
    // The missing return to 0 is told first, since such a cycle has no final residual to judge
    // whatever its load. A cycle that reaches exactly the maximum load of the first one counts;
    // only a lower load excludes it.
    if (!cycle.endStep)
        return QStringLiteral("no: non torna a carico 0");
    if (a.maxLoad() && cycle.maxLoad < *a.maxLoad())
        return QStringLiteral("no: carico massimo inferiore a quello del primo ciclo");
    return QStringLiteral("sì");
}

TemplateData cycleRow(const Analysis &a, const Analysis::Cycle &cycle, const QString &gauge)
{
    TemplateData item;
    item.texts.insert(QStringLiteral("ciclo"), wholeText(cycle.number));
    item.texts.insert(QStringLiteral("gradini"), stepsRange(a, cycle));
    item.texts.insert(QStringLiteral("carico_massimo"), VerbaleValues::loadText(cycle.maxLoad));
    item.texts.insert(QStringLiteral("comparatore"), gauge);
    return item;
}

// Every cycle, for every midspan gauge: the first with its own figures, each later one from
// the f at its start, whether it counts and its residual check.
QList<TemplateData> cyclesOf(const Analysis &a)
{
    QList<TemplateData> out;
    for (qsizetype c = 0; c < a.cycles().size(); ++c) {
        const Analysis::Cycle &cycle = a.cycles()[c];
        // Cycles outside, gauges inside: the rows of one cycle stay together, and 2 cycles with 3
        // gauges make 6 rows. Column names are the same for first and later cycles, so a single
        // section prints them all.
        for (const Analysis::GaugeResult &g : a.gauges()) {
            TemplateData item = cycleRow(a, cycle, g.name);
            if (c == 0) {
                // Deflections are measured from the start of the first cycle, so its own starting
                // value is 0 by definition and not a figure of the analysis.
                item.texts.insert(QStringLiteral("f_inizio"), deflectionText(0.0));
                item.texts.insert(QStringLiteral("f_max"),
                                  orNotComputed(deflectionText(g.maxDeflection)));
                item.texts.insert(QStringLiteral("f_res"),
                                  orNotComputed(deflectionText(g.residualDeflection)));
                item.texts.insert(QStringLiteral("rapporto"),
                                  percentOrNotComputed(g.residualRatio));
                item.texts.insert(QStringLiteral("conta"), QStringLiteral("primo ciclo"));
                // Judged here from the ratio of the first cycle alone, because g.residualCheck is
                // the gauge's overall verdict and goes with residualCycle, which may be a later
                // cycle. A ratio equal to the limit passes: with a limit of 0.15, 0.15 prints "sì"
                // and 0.20 prints "NO".
                item.texts.insert(
                    QStringLiteral("verifica"),
                    shortResult(g.residualRatio
                                    ? std::optional<bool>(*g.residualRatio <= a.residualLimit())
                                    : std::nullopt));
            } else {
                // The later cycles are stored without the first, so the second cycle, c = 1, is at
                // position 0. A list shorter than expected gives a default LaterCycle, whose
                // missing figures print as not computed.
                const Analysis::LaterCycle later = g.laterCycles.value(c - 1);
                item.texts.insert(QStringLiteral("f_inizio"),
                                  orNotComputed(deflectionText(later.start)));
                item.texts.insert(QStringLiteral("f_max"),
                                  orNotComputed(deflectionText(later.max)));
                item.texts.insert(QStringLiteral("f_res"),
                                  orNotComputed(deflectionText(later.residual)));
                item.texts.insert(QStringLiteral("rapporto"), percentOrNotComputed(later.ratio));
                item.texts.insert(QStringLiteral("conta"), countsText(a, cycle));
                // A cycle that does not count shows the neutral mark, even if a result is stored
                // for it, since countsText has just said why it is not judged.
                item.texts.insert(QStringLiteral("verifica"), later.counts
                                                                  ? shortResult(later.residualCheck)
                                                                  : VerbaleValues::notRead());
            }
            out << item;
        }
    }
    return out;
}

QList<TemplateData> textItems(const QStringList &texts)
{
    QList<TemplateData> out;
    for (const QString &text : texts) {
        TemplateData item;
        item.texts.insert(QStringLiteral("testo"), text);
        out << item;
    }
    return out;
}

// The warnings, the causes of an incomplete verdict and each gauge's failed checks, each as a
// list of its own with a flag for its paragraph.
void addOutcomeDetails(TemplateData &data, const Analysis &a)
{
    // One name drives both keys: "cause" gives the list cause and the flag ha_cause. The flag is
    // needed because a section on the list repeats for each item, so a heading placed in it would
    // be printed as many times.
    const QList<std::pair<const char *, QStringList>> lists = {
        {"avvisi_elenco", a.warnings()},
        {"cause", a.incompleteCauses()},
        {"verifiche_mancate", a.failedChecks()},
    };
    for (const auto &[name, texts] : lists) {
        const QString list = QString::fromLatin1(name);
        data.lists.insert(list, textItems(texts));
        data.flags.insert(QStringLiteral("ha_") + list, !texts.isEmpty());
    }
    data.lists.insert(QStringLiteral("misure"), gaugeFiguresOf(a));
    data.lists.insert(QStringLiteral("cicli"), cyclesOf(a));
    data.flags.insert(QStringLiteral("ha_cicli_successivi"), a.cycles().size() > 1);
    data.texts.insert(QStringLiteral("numero_mezzeria"), wholeText(a.gauges().size()));
    data.texts.insert(QStringLiteral("limite_cicli_successivi"),
                      percentWithUnit(a.laterCycleLimit()));
    const std::optional<int> cycle = a.residualCycle();
    QString residualCycle = QStringLiteral("non verificata");
    // The first cycle has its own wording, later ones their number, so 2 gives "al ciclo 2". No
    // cycle means that the residual check was not met in any, and the flag below stays false.
    if (cycle)
        residualCycle = *cycle == 1 ? QStringLiteral("al primo ciclo")
                                    : QStringLiteral("al ciclo %1").arg(*cycle);
    data.texts.insert(QStringLiteral("ciclo_residuo_testo"), residualCycle);
    data.flags.insert(QStringLiteral("residuo_ciclo_successivo"), cycle && *cycle > 1);
}

// "5", "5 e 6", "1, 2, 3 e 4".
QString italianList(const QList<int> &numbers)
{
    QStringList parts;
    for (const int n : numbers)
        parts << wholeText(n);
    // None or one number needs no conjunction; an empty list gives an empty text, and taking the
    // last part below would fail on it.
    if (parts.size() < 2)
        return parts.join(QString());
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" e ") + last;
}

// Begins in lower case because it is used inside sentences; holdingSentence raises the first
// letter when it opens one. Callers pass at least one number, as an empty list would leave the
// plural with nothing after it.
QString atSteps(const QList<int> &numbers)
{
    return (numbers.size() == 1 ? QStringLiteral("al gradino ") : QStringLiteral("ai gradini ")) +
           italianList(numbers);
}

// The tolerance every midspan gauge's settling is judged with, when they share one.
std::optional<double> commonTolerance(const Analysis &a)
{
    std::optional<double> tolerance;
    for (const Analysis::GaugeResult &g : a.gauges()) {
        // Compared with a small margin and not for equality, since the same tolerance reached by
        // different arithmetic may differ in its last bits. Tolerances of 0.01 and 0.02 give no
        // common one, and neither does an analysis without gauges.
        if (tolerance && std::abs(*tolerance - g.tolerance) > 1e-9)
            return std::nullopt;
        tolerance = g.tolerance;
    }
    return tolerance;
}

// What the readings show of holding each step: the steps that settled on every midspan gauge,
// those whose last two deflections still moved, and those read once (nothing shown either way).
QString holdingSentence(const Analysis &a)
{
    QString sentence =
        QStringLiteral("Il carico è stato applicato sulla fascia per gradini successivi");
    sentence += a.firstCycleComplete()
                    ? QStringLiteral(" e poi rimosso per gradini fino allo scarico completo.")
                    : QStringLiteral("; lo scarico completo fino a carico 0 non risulta dalle "
                                     "letture.");
    // The steps not shown as settled are split in two, because the report must not say that a step
    // moved when it was merely read once.
    QList<int> moving, once;
    for (const int number : a.unsettledStepNumbers()) {
        bool moved = false;
        // All steps are searched, as a step number may come back in a later cycle. One gauge still
        // moving on any of them is enough to put the number among the moving ones.
        for (qsizetype k = 0; k < a.steps().size(); ++k) {
            if (a.steps()[k].number != number)
                continue;
            for (const Analysis::GaugeResult &g : a.gauges())
                moved = moved || g.steps[k].settling == Analysis::Settling::Unsettled;
        }
        (moved ? moving : once) << number;
    }
    const QList<int> settled = a.settledStepNumbers();
    const std::optional<double> tolerance = commonTolerance(a);
    // When gauges are judged with different tolerances no single figure would be true, so the
    // sentence speaks of the tolerance of each.
    const QString within =
        tolerance ? QStringLiteral(" entro %1 mm").arg(shortestDecimalComma(*tolerance, 2))
                  : QStringLiteral(" entro la tolleranza di ciascuno");
    if (!settled.isEmpty())
        sentence += QStringLiteral(" Le letture si sono stabilizzate %1 (ultime due frecce di "
                                   "ogni comparatore in mezzeria%2).")
                        .arg(atSteps(settled), within);
    else
        sentence += QStringLiteral(" Le letture non mostrano la stabilizzazione di alcun gradino.");
    if (!moving.isEmpty())
        sentence +=
            QStringLiteral(" Non si sono stabilizzate %1: le ultime due frecce differiscono "
                           "di più.")
                .arg(atSteps(moving));
    if (!once.isEmpty()) {
        // These words open the sentence, so the initial becomes a capital: "al gradino 3" turns
        // into "Al gradino 3". The text always has a first letter, as atSteps begins with a fixed
        // phrase.
        QString where = atSteps(once);
        where[0] = where[0].toUpper();
        sentence += QStringLiteral(" %1 la stabilizzazione non è dimostrata (una sola lettura con "
                                   "la freccia).")
                        .arg(where);
    }
    return sentence;
}

// The loads and the two calculated deflections, each with the load it is for: the test load
// of the readings, P_max as applied, f_calc for the load applied (or the value typed) and the
// job's theoretical deflection for the whole load.
void addLoadsAndDeflections(TemplateData &data, const LoadTest &test, const Analysis &a)
{
    // A load of 0 is taken as not known and printed as not computed, here and for the theoretical
    // load. The flag after it tells whether the load was given in the settings of the test,
    // whatever value the analysis ended up with.
    data.texts.insert(QStringLiteral("carico_di_prova"), a.testLoad() > 0
                                                             ? VerbaleValues::loadText(a.testLoad())
                                                             : VerbaleValues::notComputed());
    data.flags.insert(QStringLiteral("carico_prova_indicato"),
                      test.settings().testLoad.has_value());
    data.texts.insert(QStringLiteral("carico_teorico"),
                      a.theoreticalLoad() > 0 ? VerbaleValues::loadText(a.theoreticalLoad())
                                              : VerbaleValues::notComputed());
    data.flags.insert(QStringLiteral("f_calcolata_indicata"), a.calculatedTyped());
    // Says which load the calculated deflection belongs to. A typed value comes first, because
    // then it does not follow from the maximum load and naming that load would be misleading; with
    // neither at hand it is called unavailable.
    QString origin = QStringLiteral("non disponibile");
    if (a.calculatedTyped())
        origin = QStringLiteral("valore indicato dal collaudatore");
    else if (a.maxLoad() && a.calculatedDeflection())
        origin = QStringLiteral("P = ") + VerbaleValues::loadText(*a.maxLoad()) + kUnitSpace +
                 QStringLiteral("kg/m²");
    data.texts.insert(QStringLiteral("f_calcolata_origine"), origin);
    data.texts.insert(QStringLiteral("stabilizzazione_testo"), holdingSentence(a));
    data.texts.insert(QStringLiteral("comparatore_riferimento"), orNotComputed(a.referenceName()));
}

} // namespace

QString VerbaleValues::loadText(double load)
{
    QString text = shortestDecimalComma(load);
    // The comma is looked for first, because without one the position is -1 and the count of
    // decimals becomes the length of the text: "250" would count 3 and gain two zeros. A load of
    // 333.3333 has four decimals and prints "333,33".
    if (const qsizetype comma = text.indexOf(QLatin1Char(','));
        comma >= 0 && text.size() - comma - 1 > kLongestLoadDecimals)
        text = fixedDecimalComma(load, kLongestLoadDecimals);
    return text;
}

QString VerbaleValues::readingText(double millimetres, int decimals)
{
    // The number of decimals comes from the gauge, so that the readings of one column are written
    // to the fineness of its dial.
    return shortestDecimalComma(millimetres, decimals);
}

LoadTestJob VerbaleValues::jobOf(const ArchiveRecord &record)
{
    return RecordJob::of(record);
}

// The analysis must be the one made from this same test, since rowsOf looks up its deflections by
// the row positions of the test. Texts are put in unescaped: the renderer escapes them, and doing
// it here as well would print the entities.
TemplateData VerbaleValues::of(const ArchiveRecord &record, const LoadTest &test,
                               const LoadTestAnalysis &analysis)
{
    TemplateData data;
    data.texts.insert(QStringLiteral("riferimento_archivio"), archiveReference(record));
    data.texts.insert(QStringLiteral("vincolo"), restraintText(record));
    data.texts.insert(QStringLiteral("numero_comparatori"), wholeText(test.gauges().size()));
    data.texts.insert(QStringLiteral("numero_righe"), wholeText(test.rows().size()));
    data.texts.insert(QStringLiteral("tolleranza"),
                      shortestDecimalComma(analysis.settlingTolerance(), 2));
    data.lists.insert(QStringLiteral("comparatori"), gaugesOf(test, analysis));
    data.lists.insert(QStringLiteral("righe"), rowsOf(test, analysis));
    data.lists.insert(QStringLiteral("gradini"), stepsOf(analysis));
    // Inserting under a name already present replaces its value, so of two functions that write
    // the same name the later one wins. Keep this order, or check the names, when adding a figure.
    addVerificaFigures(data, analysis);
    addFirstCycle(data, analysis);
    addResidualCheck(data, analysis);
    addElasticCheck(data, analysis);
    addLinearityCheck(data, analysis);
    addHysteresis(data, analysis);
    addWarnings(data, analysis);
    addOutcome(data, analysis);
    addOutcomeDetails(data, analysis);
    addLoadsAndDeflections(data, test, analysis);
    return data;
}
