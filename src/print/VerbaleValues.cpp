#include "VerbaleValues.h"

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
constexpr QChar kMinus(0x2212);
// A figure and its unit stay on one line.
constexpr QChar kUnitSpace(0x00A0);

QString orNotComputed(const QString &text)
{
    return text.isEmpty() ? VerbaleValues::notComputed() : text;
}

QString wholeText(qsizetype value)
{
    return plainForm(qint32(value));
}

QString temperatureText(const std::optional<double> &celsius)
{
    if (!celsius)
        return VerbaleValues::notRead();
    QString text = shortestDecimalComma(*celsius, 1);
    if (const qsizetype comma = text.indexOf(QLatin1Char(',')); text.size() - comma - 1 > 2)
        text = fixedDecimalComma(*celsius, 2);
    return text;
}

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

QList<TemplateData> gaugesOf(const LoadTest &test, const Analysis &analysis)
{
    QList<TemplateData> gauges;
    for (qsizetype g = 0; g < test.gauges().size(); ++g) {
        const Gauge &gauge = test.gauges()[g];
        TemplateData item;
        item.texts.insert(QStringLiteral("nome"), gauge.name);
        item.texts.insert(QStringLiteral("posizione"), Gauge::positionText(gauge.position));
        item.texts.insert(QStringLiteral("risoluzione"), shortestDecimalComma(gauge.resolution));
        item.flags.insert(QStringLiteral("riferimento"), g == analysis.referenceGauge());
        gauges << item;
    }
    return gauges;
}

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
            cell.texts.insert(
                QStringLiteral("valore"),
                reading ? VerbaleValues::readingText(*reading, test.gauges().value(g).decimals())
                        : VerbaleValues::notRead());
            cells << cell;
        }
        item.lists.insert(QStringLiteral("letture"), cells);
        item.texts.insert(QStringLiteral("f"),
                          orNotComputed(deflectionText(analysis.rowDeflections().value(i))));
        rows << item;
    }
    return rows;
}

QString branchText(Analysis::Branch branch)
{
    switch (branch) {
    case Analysis::Branch::Loading:
        return QStringLiteral("carico");
    case Analysis::Branch::Unloading:
        return QStringLiteral("scarico");
    case Analysis::Branch::Later:
        break;
    }
    return QStringLiteral("ciclo successivo");
}

// The f of the row before the value row that has one: the step's last two f differ by this.
std::optional<double> settlingDifference(const Analysis &analysis, const Analysis::Step &step)
{
    for (qsizetype r = step.valueRow - 1; r >= step.firstRow; --r)
        if (const std::optional<double> f = analysis.rowDeflections().value(r))
            return std::abs(step.deflection - *f);
    return std::nullopt;
}

QString settlingText(const Analysis &analysis, const Analysis::Step &step)
{
    // To the thousandth: a difference just over a tolerance of 0,01 mm does not read as 0,01.
    const std::optional<double> delta = settlingDifference(analysis, step);
    const QString difference = QStringLiteral("\u0394\u00A0=\u00A0") +
                               (delta ? fixedDecimalComma(*delta, 3) : QString()) + kUnitSpace +
                               QStringLiteral("mm");
    switch (step.settling) {
    case Analysis::Settling::Settled:
        return QStringLiteral("stabilizzato (") + difference + QLatin1Char(')');
    case Analysis::Settling::Unsettled:
        return QStringLiteral("NON stabilizzato (") + difference + QLatin1Char(')');
    case Analysis::Settling::NotJudged:
        break;
    }
    return QStringLiteral("una sola lettura");
}

QString rowSpan(qsizetype first, qsizetype last)
{
    return first == last ? wholeText(first + 1)
                         : wholeText(first + 1) + QChar(0x2013) + wholeText(last + 1);
}

// Every step in reading order, those left out (no row with an f) among them.
QList<TemplateData> stepsOf(const Analysis &analysis)
{
    struct Entry
    {
        qsizetype firstRow;
        TemplateData item;
    };
    QList<Entry> entries;
    const QList<Analysis::Step> &steps = analysis.steps();
    for (qsizetype k = 0; k < steps.size(); ++k) {
        const Analysis::Step &step = steps[k];
        TemplateData item;
        item.texts.insert(QStringLiteral("gradino"), wholeText(step.number));
        item.texts.insert(QStringLiteral("righe"), rowSpan(step.firstRow, step.lastRow));
        item.texts.insert(QStringLiteral("ramo"), branchText(step.branch));
        item.texts.insert(QStringLiteral("carico"), VerbaleValues::loadText(step.load));
        item.texts.insert(QStringLiteral("f"), deflectionText(step.deflection));
        item.texts.insert(QStringLiteral("stabilizzazione"), settlingText(analysis, step));
        QString note;
        if (analysis.peakStep() == k)
            note = QStringLiteral("carico massimo");
        if (analysis.endStep() == k)
            note = QStringLiteral("freccia residua");
        item.texts.insert(QStringLiteral("nota"), note);
        entries << Entry{step.firstRow, item};
    }
    for (const Analysis::SkippedStep &skipped : analysis.skippedSteps()) {
        TemplateData item;
        item.texts.insert(QStringLiteral("gradino"), wholeText(skipped.number));
        item.texts.insert(QStringLiteral("righe"), rowSpan(skipped.firstRow, skipped.lastRow));
        item.texts.insert(QStringLiteral("ramo"), VerbaleValues::notRead());
        item.texts.insert(QStringLiteral("carico"), VerbaleValues::notRead());
        item.texts.insert(QStringLiteral("f"), VerbaleValues::notComputed());
        item.texts.insert(QStringLiteral("stabilizzazione"),
                          QStringLiteral("escluso: nessuna riga con la freccia"));
        item.texts.insert(QStringLiteral("nota"), QString());
        entries << Entry{skipped.firstRow, item};
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.firstRow < b.firstRow; });
    QList<TemplateData> out;
    for (const Entry &entry : std::as_const(entries))
        out << entry.item;
    return out;
}

QString resultText(std::optional<bool> passed)
{
    if (!passed)
        return QStringLiteral("non determinabile");
    return *passed ? QStringLiteral("soddisfatta") : QStringLiteral("NON soddisfatta");
}

QString percentWithUnit(std::optional<double> fraction)
{
    return percentText(fraction) + kUnitSpace + QLatin1Char('%');
}

void addResidualCheck(TemplateData &data, const Analysis &a)
{
    QString figures = VerbaleValues::notComputed();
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
    const std::optional<qsizetype> first = a.linearityReferenceStep();
    const std::optional<qsizetype> governing = a.linearityGoverningStep();
    QString figures = VerbaleValues::notComputed();
    QString steps;
    if (first && governing && a.linearityIndex()) {
        const Analysis::Step &k = a.steps()[*governing];
        const Analysis::Step &k1 = a.steps()[*first];
        figures = QStringLiteral("1 ") + kMinus + QStringLiteral(" (") +
                  VerbaleValues::loadText(k.load) + QStringLiteral(" / ") +
                  deflectionText(k.deflection) + QStringLiteral(") / (") +
                  VerbaleValues::loadText(k1.load) + QStringLiteral(" / ") +
                  deflectionText(k1.deflection) + QStringLiteral(") = ") +
                  percentWithUnit(a.linearityIndex());
        steps = QStringLiteral("gradino %1 rispetto al gradino %2")
                    .arg(wholeText(k.number), wholeText(k1.number));
    } else if (first && a.linearityIndex()) {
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
    if (a.hysteresisRatio() && a.cycleArea() && a.areaUnderLoading())
        figures = fixedDecimalComma(*a.cycleArea(), 1) + QStringLiteral(" / ") +
                  fixedDecimalComma(*a.areaUnderLoading(), 1) + QStringLiteral(" = ") +
                  percentWithUnit(a.hysteresisRatio());
    data.texts.insert(QStringLiteral("isteresi_calcolo"), figures);
}

// The figures as `verifica` prints them, each under its name there; "n.c." for an empty figure,
// the outcome as esito_prova (esito is the archive's verdict of the two deflections).
void addVerificaFigures(TemplateData &data, const Analysis &a)
{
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

QString withUnit(const QString &figure, const char *unit)
{
    return figure.isEmpty() ? QStringLiteral("non calcolabile")
                            : figure + kUnitSpace + QString::fromUtf8(unit);
}

QString firstCycleText(const Analysis &a)
{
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
    return QStringLiteral("retta della freccia calcolata da (0; 0) a (%1 mm; %2 kg/m²)")
        .arg(deflectionText(line->x2()), VerbaleValues::loadText(line->y2()));
}

void addFirstCycle(TemplateData &data, const Analysis &a)
{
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
    data.flags.insert(QStringLiteral("ha_cicli_successivi"), !a.laterCycles().isEmpty());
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
    for (const Analysis::SkippedStep &step : a.skippedSteps())
        skipped << step.number;
    data.flags.insert(QStringLiteral("ha_gradini_esclusi"), !skipped.isEmpty());
    data.texts.insert(QStringLiteral("gradini_esclusi"), numbersText(skipped));
    QList<int> rows;
    for (const qsizetype row : a.rowsWithoutDeflection())
        rows << int(row + 1);
    data.flags.insert(QStringLiteral("ha_righe_senza_freccia"), !rows.isEmpty());
    data.texts.insert(QStringLiteral("righe_senza_freccia"), numbersText(rows));
}

void addOutcome(TemplateData &data, const Analysis &a)
{
    data.flags.insert(QStringLiteral("prova_superata"), a.outcome() == Analysis::Outcome::Passed);
    data.flags.insert(QStringLiteral("prova_non_superata"),
                      a.outcome() == Analysis::Outcome::Failed);
    data.flags.insert(QStringLiteral("verifica_incompleta"),
                      a.outcome() == Analysis::Outcome::Incomplete);
}

} // namespace

QString VerbaleValues::loadText(double load)
{
    QString text = shortestDecimalComma(load);
    if (const qsizetype comma = text.indexOf(QLatin1Char(','));
        comma >= 0 && text.size() - comma - 1 > kLongestLoadDecimals)
        text = fixedDecimalComma(load, kLongestLoadDecimals);
    return text;
}

QString VerbaleValues::readingText(double millimetres, int decimals)
{
    return shortestDecimalComma(millimetres, decimals);
}

double VerbaleValues::jobDeflection(const ArchiveRecord &record)
{
    const QString stored = record.value(QStringLiteral("frecciateor"));
    const ArchiveColumn *column = ArchiveColumns::byName(QStringLiteral("frecciateor"));
    const bool comma = column && column->form == ArchiveColumn::Form::SignColumnComma;
    return readNumber(comma ? VirgolaInPunto(stored) : stored).value_or(0);
}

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
    data.texts.insert(QStringLiteral("f_calcolata_origine"),
                      test.settings().calculatedDeflection
                          ? QStringLiteral("valore indicato dal collaudatore")
                          : QStringLiteral("freccia teorica del lavoro"));
    data.lists.insert(QStringLiteral("comparatori"), gaugesOf(test, analysis));
    data.lists.insert(QStringLiteral("righe"), rowsOf(test, analysis));
    data.lists.insert(QStringLiteral("gradini"), stepsOf(analysis));
    addVerificaFigures(data, analysis);
    addFirstCycle(data, analysis);
    addResidualCheck(data, analysis);
    addElasticCheck(data, analysis);
    addLinearityCheck(data, analysis);
    addHysteresis(data, analysis);
    addWarnings(data, analysis);
    addOutcome(data, analysis);
    return data;
}
