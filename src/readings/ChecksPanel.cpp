/*
 * Shows a finished LoadTestAnalysis as one table row per gauge and a column of text lines below
 * it. The constructor builds the table and the labels once; display then refills them in place,
 * passing the same analysis to four methods that keep nothing of it. The table gives every gauge's
 * figures, while the lines for the checks speak of the governing gauge alone. Nothing is judged
 * here: passes, limits and figures are read from the analysis, and a missing optional means the
 * check could not be computed, which has its own wording and the grey of openColour.
 */
#include "ChecksPanel.h"

#include "ResultsTable.h"
#include "core/LoadTestAnalysis.h"
#include "core/LoadTestReport.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Analysis = LoadTestAnalysis;

// The unit is appended whether or not there is a value, so a caller that wants other words for a
// missing figure has to test the optional first, as showChecks does.
QString percent(std::optional<double> fraction)
{
    return percentText(fraction) + QStringLiteral(" %");
}

QString millimetres(std::optional<double> value)
{
    return deflectionText(value) + QStringLiteral(" mm");
}

// "≤ limit: verificata", "> limit: NON verificata", or "≤ limit: non calcolabile".
QString verdict(std::optional<bool> passed, const QString &limit)
{
    // A missing result keeps the "≤", since the text then states the condition and not a finding.
    // With the limit "15 %", true gives " ≤ 15 %: verificata" and false " > 15 %: NON verificata".
    // The leading space lets the result be joined straight onto the formula or its figures.
    if (!passed)
        return QStringLiteral(" ≤ %1: non calcolabile").arg(limit);
    return *passed ? QStringLiteral(" ≤ %1: verificata").arg(limit)
                   : QStringLiteral(" > %1: NON verificata").arg(limit);
}

QString numbers(const QList<int> &values)
{
    QStringList texts;
    for (const int v : values)
        texts << QString::number(v);
    return texts.join(QStringLiteral(", "));
}

// The step number of an index into the steps, or empty.
QString stepNumber(const Analysis &a, std::optional<qsizetype> step)
{
    // The analysis refers to a step by its index, while the user knows it by its own number, so
    // the two must not be mixed. A missing, negative or too large index gives an empty string,
    // which showGauges uses to leave out the tooltip.
    if (!step || *step < 0 || *step >= a.steps().size())
        return {};
    return QString::number(a.steps()[*step].number);
}

QString gaugeTitle(const Analysis &a, qsizetype index)
{
    // The index must be a valid one, as it is not checked. A gauge can carry both marks: "C1" that
    // is governing and reference becomes "C1 (determinante, riferimento)". Both texts go into a
    // single arg call, so a "%2" typed in a gauge's name is not taken for a placeholder.
    const Analysis::GaugeResult &g = a.gauges()[index];
    QStringList marks;
    if (index == a.governingIndex())
        marks << QStringLiteral("determinante");
    if (g.reference)
        marks << QStringLiteral("riferimento");
    return marks.isEmpty()
               ? g.name
               : QStringLiteral("%1 (%2)").arg(g.name, marks.join(QStringLiteral(", ")));
}

} // namespace

ChecksPanel::ChecksPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PnlVerifiche"));
    // The layout has to exist before the first addLine, which adds its label through layout().
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_gauges = new ResultsTable(this);
    m_gauges->setObjectName(QStringLiteral("GrdVerificheComparatori"));
    // The headings stand in the order of GaugeColumn, one for each value before GaugeColumnCount;
    // a column added or moved in one must be added or moved in the other, or figures land under
    // the wrong heading.
    m_gauges->setShape({QStringLiteral("Comparatore"), QStringLiteral("f_max\n[mm]"),
                        QStringLiteral("f_res\n[mm]"), QStringLiteral("ρ\n[%]"),
                        QStringLiteral("f_el\n[mm]"), QStringLiteral("f_calc\n[mm]"),
                        QStringLiteral("I [%]\n(grad. rif.)"), QStringLiteral("Isteresi\n[%]"),
                        QStringLiteral("ρ ≤\nlimite"), QStringLiteral("f_el ≤\nf_calc"),
                        QStringLiteral("I ≤\nlimite"), QStringLiteral("ρ al\nciclo")},
                       0);
    layout->addWidget(m_gauges);
    // The order of these calls is the order on screen. It differs from the order of filling: the
    // calculated and theoretical deflections sit between the elastic and linearity checks but are
    // written by showDeflections.
    m_governing = addLine(QStringLiteral("LblDeterminante"));
    m_residual = addLine(QStringLiteral("LblResiduo"));
    m_elastic = addLine(QStringLiteral("LblElastica"));
    m_calculated = addLine(QStringLiteral("LblFrecciaCalcolata"));
    m_theoretical = addLine(QStringLiteral("LblFrecciaTeorica"));
    m_linearity = addLine(QStringLiteral("LblLinearita"));
    m_hysteresis = addLine(QStringLiteral("LblIsteresi"));
    m_settling = addLine(QStringLiteral("LblStabilizzazione"));
    m_notes = addLine(QStringLiteral("LblAvvisi"));
    m_outcome = addLine(QStringLiteral("LblEsito"), true);
    m_causes = addLine(QStringLiteral("LblCause"));
    // The stretch takes the spare height, so the lines stay together under the table when some of
    // them are hidden.
    layout->addStretch(1);
}

QLabel *ChecksPanel::addLine(const QString &name, bool large)
{
    auto *label = new QLabel(this);
    label->setObjectName(name);
    label->setWordWrap(true);
    // Gauge names and warnings can hold characters such as "<"; as plain text they are shown as
    // they are, and the line breaks put in by showOutcome are kept.
    label->setTextFormat(Qt::PlainText);
    if (large) {
        QFont font = label->font();
        // Scales the font the label already has, so a 10 point font gives a 15 point outcome.
        font.setPointSizeF(font.pointSizeF() * 1.5);
        font.setBold(true);
        label->setFont(font);
    }
    layout()->addWidget(label);
    return label;
}

// Text and colour are written only when they differ from what the label shows, which spares a new
// layout and repaint when display runs again with the same results. An empty text is how the
// callers remove a line: the label is hidden and the layout gives its room to the others.
void ChecksPanel::setLine(QLabel *label, const QString &text, const QColor &colour)
{
    if (label->text() != text)
        label->setText(text);
    if (label->palette().color(QPalette::WindowText) != colour) {
        QPalette palette = label->palette();
        // Setting the role without a colour group covers the active, inactive and disabled states
        // alike, so the line keeps its colour when the window loses focus.
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    }
    label->setVisible(!text.isEmpty());
}

// A check that could not be computed is grey and never red, so that missing readings do not look
// like a failure. CyclesTable colours its check column with this method too.
QColor ChecksPanel::colourOf(std::optional<bool> passed)
{
    if (!passed)
        return openColour();
    return *passed ? passedColour() : failedColour();
}

QString ChecksPanel::checkMark(std::optional<bool> passed)
{
    if (!passed)
        return QStringLiteral("—");
    return *passed ? QStringLiteral("sì") : QStringLiteral("NO");
}

// CyclesTable puts these words in its check column and showGauges uses them as tooltips for the
// short marks, so a change of wording shows in both tables.
QString ChecksPanel::checkText(std::optional<bool> passed)
{
    if (!passed)
        return QStringLiteral("non calcolabile");
    return *passed ? QStringLiteral("verificata") : QStringLiteral("NON verificata");
}

// The four parts write to separate widgets and can run in any order. Each call must pass the whole
// analysis, because lines that no longer apply are cleared only by being written again as empty.
void ChecksPanel::display(const LoadTestAnalysis &a)
{
    showGauges(a);
    showChecks(a);
    showDeflections(a);
    showOutcome(a);
}

void ChecksPanel::showGauges(const LoadTestAnalysis &a)
{
    const int count = int(a.gauges().size());
    m_gauges->setVisible(count > 0);
    // The rows must be there before the cells are written. When the count is unchanged the
    // existing rows are simply overwritten, every column of each.
    if (m_gauges->rowCount() != count)
        m_gauges->setRowCount(count);
    // The calculated deflection belongs to the test and not to a gauge, so its text is made once
    // and repeated in every row.
    const QString calculated = deflectionText(a.calculatedDeflection());
    for (int r = 0; r < count; ++r) {
        const Analysis::GaugeResult &g = a.gauges()[r];
        const bool governing = r == a.governingIndex();
        // A default QColor is invalid, which marks the cells that have no colour of their own.
        const QColor plain;
        m_gauges->setCell(r, NameColumn, gaugeTitle(a, r),
                          g.failed.isEmpty() ? plain : failedColour(),
                          g.failed.isEmpty() ? QString()
                                             : QStringLiteral("Verifiche non superate: %1")
                                                   .arg(g.failed.join(QStringLiteral(", "))),
                          governing);
        m_gauges->setCell(r, MaxColumn, deflectionText(g.maxDeflection), plain, {}, governing);
        m_gauges->setCell(r, ResidualColumn, deflectionText(g.residualDeflection), plain, {},
                          governing);
        m_gauges->setCell(r, RatioColumn, percentText(g.residualRatio), plain, {}, governing);
        m_gauges->setCell(r, ElasticColumn, deflectionText(g.elasticDeflection), plain, {},
                          governing);
        m_gauges->setCell(r, CalculatedColumn, calculated, plain, {}, governing);
        // Each gauge has its own reference step for the index, so the number is shown beside the
        // index in brackets and again in the tooltip. Without an index the brackets are left out.
        const QString reference = stepNumber(a, g.linearityReference);
        m_gauges->setCell(
            r, LinearityColumn,
            g.linearityIndex
                ? QStringLiteral("%1 (%2)").arg(percentText(g.linearityIndex), reference)
                : percentText(g.linearityIndex),
            plain,
            reference.isEmpty()
                ? QString()
                : QStringLiteral("Gradino di riferimento dell'indice: %1").arg(reference),
            governing);
        // Grey even when there is a figure, because the hysteresis is shown without being judged.
        m_gauges->setCell(r, HysteresisColumn, percentText(g.hysteresisRatio), openColour(), {},
                          governing);
        m_gauges->setCell(r, ResidualCheckColumn, checkMark(g.residualCheck),
                          colourOf(g.residualCheck), checkText(g.residualCheck), governing);
        m_gauges->setCell(r, ElasticCheckColumn, checkMark(g.elasticCheck),
                          colourOf(g.elasticCheck), checkText(g.elasticCheck), governing);
        m_gauges->setCell(r, LinearityCheckColumn, checkMark(g.linearityCheck),
                          colourOf(g.linearityCheck), checkText(g.linearityCheck), governing);
        m_gauges->setCell(r, ResidualCycleColumn,
                          g.residualCycle ? QString::number(*g.residualCycle) : QString(), plain,
                          {}, governing);
    }
    m_gauges->fitColumns();
    // Every gauge in sight without a scroll bar of its own, up to a handful.
    const int shown = std::clamp(count, 1, 6);
    // The count is held between 1 and 6: no gauges give 1, four give 4, nine give 6 and the rest
    // are reached by scrolling. As m_gaugeRowsShown starts at 0, the first display always sets the
    // height; later ones do so only when the clamped count changes.
    if (shown == m_gaugeRowsShown)
        return;
    m_gaugeRowsShown = shown;
    // Header, rows, horizontal scroll bar and both frame edges are added up. The scroll bar's room
    // is reserved even when it is not shown, so its appearance does not cover the last row.
    m_gauges->setFixedHeight(m_gauges->horizontalHeader()->sizeHint().height() +
                             shown * m_gauges->verticalHeader()->defaultSectionSize() +
                             m_gauges->horizontalScrollBar()->sizeHint().height() +
                             2 * m_gauges->frameWidth());
}

// Each check line is built from the formula, the figures put into it and the verdict. The figures
// are left out when the result is missing, so the line goes from the formula straight to "non
// calcolabile" with no gaps in between.
void ChecksPanel::showChecks(const LoadTestAnalysis &a)
{
    setLine(m_governing,
            a.governing() ? QStringLiteral("Comparatore determinante (freccia massima maggiore): "
                                           "%1; le verifiche qui sotto sono le sue.")
                                .arg(a.governingName())
                          : QString(),
            openColour());

    const QString residualFigures =
        a.residualRatio() ? QStringLiteral(" = %1 / %2 = %3")
                                .arg(deflectionText(a.residualDeflection()),
                                     deflectionText(a.maxDeflection()), percent(a.residualRatio()))
                          : QString();
    setLine(m_residual,
            QStringLiteral("Freccia residua: ρ = f_res / f_max") + residualFigures +
                verdict(a.residualCheck(), percent(a.residualLimit())),
            colourOf(a.residualCheck()));

    // The line shows the subtraction with its numbers: an f_max of 2 and an f_res of 0.5 give an
    // f_el of 1.5, which is then set against f_calc. A missing f_calc is named "non disponibile"
    // inside the verdict, so the reader sees which side of the comparison is lacking.
    const QString elasticFigures =
        a.elasticDeflection()
            ? QStringLiteral(" = %1 − %2 = %3")
                  .arg(deflectionText(a.maxDeflection()), deflectionText(a.residualDeflection()),
                       millimetres(a.elasticDeflection()))
            : QString();
    setLine(m_elastic,
            QStringLiteral("Freccia elastica: f_el = f_max − f_res") + elasticFigures +
                verdict(a.elasticCheck(),
                        QStringLiteral("f_calc = ") + (a.calculatedDeflection()
                                                           ? millimetres(a.calculatedDeflection())
                                                           : QStringLiteral("non disponibile"))),
            colourOf(a.elasticCheck()));

    // governing() is null when no gauge governs, so it is tested before its reference step is
    // read.
    const QString reference =
        a.governing() ? stepNumber(a, a.governing()->linearityReference) : QString();
    const QString linearityFigures = a.linearityIndex()
                                         ? QStringLiteral(" = %1 (gradino di riferimento %2)")
                                               .arg(percent(a.linearityIndex()), reference)
                                         : QString();
    setLine(m_linearity,
            QStringLiteral("Linearità: I = max (1 − tan α_k / tan α_rif), tan α = P / f") +
                linearityFigures + verdict(a.linearityCheck(), percent(a.linearityLimit())),
            colourOf(a.linearityCheck()));

    setLine(m_hysteresis,
            a.hysteresisRatio() ? QStringLiteral("Isteresi del primo ciclo (non giudicata): %1")
                                      .arg(percent(a.hysteresisRatio()))
                                : QString(),
            openColour());

    const QList<int> unsettled = a.unsettledSteps();
    const QString tolerance = millimetres(a.settlingTolerance());
    // Three cases: no steps at all hide the line, steps without an unsettled one give the
    // reassuring sentence in grey, and the others are listed in the warning colour. The
    // placeholders are numbered, not positional: %1 is the tolerance though it comes second in the
    // sentence, so steps 3 and 5 read "Gradini 3, 5 non stabilizzati".
    setLine(m_settling,
            unsettled.isEmpty()
                ? (a.steps().isEmpty()
                       ? QString()
                       : QStringLiteral("Nessun gradino non stabilizzato (tolleranza %1).")
                             .arg(tolerance))
                : (unsettled.size() == 1
                       ? QStringLiteral("Gradino %2 non stabilizzato (tolleranza %1).")
                       : QStringLiteral("Gradini %2 non stabilizzati (tolleranza %1)."))
                      .arg(tolerance, numbers(unsettled)),
            unsettled.isEmpty() ? openColour() : warningColour());
}

void ChecksPanel::showDeflections(const LoadTestAnalysis &a)
{
    // The order of the tests matters. A typed deflection comes first and is shown even without a
    // load; a computed one is shown only with the load it is for; a load alone gives the hint on
    // which data to fill in. With none of these the text stays empty and the line is hidden.
    QString calculated;
    if (a.calculatedTyped())
        calculated = QStringLiteral("Freccia calcolata per il carico applicato: %1 (scritta dal "
                                    "collaudatore)")
                         .arg(millimetres(a.calculatedDeflection()));
    else if (a.calculatedDeflection() && a.maxLoad())
        calculated = QStringLiteral("Freccia calcolata per il carico applicato (%1 kg/m²): %2")
                         .arg(loadText(*a.maxLoad()), millimetres(a.calculatedDeflection()));
    else if (a.maxLoad())
        calculated = QStringLiteral("Freccia calcolata per il carico applicato: non disponibile "
                                    "(luce, vincolo, modulo elastico e inerzia del lavoro, o "
                                    "scriverla nei limiti)");
    setLine(m_calculated, calculated, openColour());
    // Zero stands for no theoretical deflection here, since this figure is a plain number and not
    // an optional.
    setLine(m_theoretical,
            a.theoreticalDeflection() > 0
                ? QStringLiteral("Freccia teorica del lavoro (carico totale %1 kg/m²): %2")
                      .arg(loadText(a.theoreticalLoad()), millimetres(a.theoreticalDeflection()))
                : QString(),
            openColour());
}

void ChecksPanel::showOutcome(const LoadTestAnalysis &a)
{
    setLine(m_notes, a.warnings().join(QLatin1Char('\n')), warningColour());
    const LoadTestAnalysis::Outcome outcome = a.outcome();
    // Any outcome other than Passed and Failed takes the warning colour, so an incomplete verdict
    // is never shown in green or red.
    setLine(m_outcome, a.outcomeText(),
            outcome == LoadTestAnalysis::Outcome::Passed   ? passedColour()
            : outcome == LoadTestAnalysis::Outcome::Failed ? failedColour()
                                                           : warningColour());
    // The heading is added only when there is at least one cause, otherwise it would stand alone
    // on the panel.
    QStringList causes;
    for (const QString &cause : a.incompleteCauses())
        causes << QStringLiteral("– ") + cause;
    setLine(m_causes,
            causes.isEmpty() ? QString()
                             : QStringLiteral("Perché la verifica è incompleta:\n") +
                                   causes.join(QLatin1Char('\n')),
            warningColour());
}
