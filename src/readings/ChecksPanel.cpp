#include "ChecksPanel.h"

#include "core/LoadTestAnalysis.h"
#include "core/LoadTestReport.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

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
    if (!passed)
        return QStringLiteral(" ≤ %1: non calcolabile").arg(limit);
    return *passed ? QStringLiteral(" ≤ %1: verificata").arg(limit)
                   : QStringLiteral(" > %1: NON verificata").arg(limit);
}

QColor colourOf(std::optional<bool> passed)
{
    if (!passed)
        return ChecksPanel::openColour();
    return *passed ? ChecksPanel::passedColour() : ChecksPanel::failedColour();
}

QString numbers(const QList<int> &values)
{
    QStringList texts;
    for (const int v : values)
        texts << QString::number(v);
    return texts.join(QStringLiteral(", "));
}

} // namespace

ChecksPanel::ChecksPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PnlVerifiche"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_residual = addLine(QStringLiteral("LblResiduo"));
    m_elastic = addLine(QStringLiteral("LblElastica"));
    m_linearity = addLine(QStringLiteral("LblLinearita"));
    m_hysteresis = addLine(QStringLiteral("LblIsteresi"));
    m_settling = addLine(QStringLiteral("LblStabilizzazione"));
    m_notes = addLine(QStringLiteral("LblAvvisi"));
    m_outcome = addLine(QStringLiteral("LblEsito"), true);
}

QLabel *ChecksPanel::addLine(const QString &name, bool large)
{
    auto *label = new QLabel(this);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    if (large) {
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * 1.5);
        font.setBold(true);
        label->setFont(font);
    }
    layout()->addWidget(label);
    return label;
}

void ChecksPanel::setLine(QLabel *label, const QString &text, const QColor &colour)
{
    if (label->text() != text)
        label->setText(text);
    if (label->palette().color(QPalette::WindowText) != colour) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    }
    label->setVisible(!text.isEmpty());
}

void ChecksPanel::display(const LoadTestAnalysis &a)
{
    const QString residualFigures =
        a.residualRatio() ? QStringLiteral(" = %1 / %2 = %3")
                                .arg(deflectionText(a.residualDeflection()),
                                     deflectionText(a.maxDeflection()), percent(a.residualRatio()))
                          : QString();
    setLine(m_residual,
            QStringLiteral("Freccia residua: ρ = f_res / f_max") + residualFigures +
                verdict(a.residualCheck(), percent(a.residualLimit())),
            colourOf(a.residualCheck()));

    const QString elasticFigures =
        a.elasticDeflection()
            ? QStringLiteral(" = %1 − %2 = %3")
                  .arg(deflectionText(a.maxDeflection()), deflectionText(a.residualDeflection()),
                       millimetres(a.elasticDeflection()))
            : QString();
    setLine(m_elastic,
            QStringLiteral("Freccia elastica: f_el = f_max − f_res") + elasticFigures +
                verdict(a.elasticCheck(),
                        QStringLiteral("f_calcolata = ") + millimetres(a.calculatedDeflection())),
            colourOf(a.elasticCheck()));

    const QString linearityFigures =
        a.linearityIndex() ? QStringLiteral(" = %1").arg(percent(a.linearityIndex())) : QString();
    setLine(m_linearity,
            QStringLiteral("Linearità: I = max (1 − tan α_k / tan α_1), tan α = P / f") +
                linearityFigures + verdict(a.linearityCheck(), percent(a.linearityLimit())),
            colourOf(a.linearityCheck()));

    setLine(m_hysteresis,
            a.hysteresisRatio() ? QStringLiteral("Isteresi del primo ciclo (non giudicata): %1")
                                      .arg(percent(a.hysteresisRatio()))
                                : QString(),
            openColour());

    const QList<int> unsettled = a.unsettledSteps();
    const QString tolerance = millimetres(a.settlingTolerance());
    setLine(m_settling,
            unsettled.isEmpty()
                ? (a.steps().isEmpty()
                       ? QString()
                       : QStringLiteral("Nessun gradino non stabilizzato (tolleranza %1).")
                             .arg(tolerance))
                : QStringLiteral("Gradini non stabilizzati (tolleranza %1): %2")
                      .arg(tolerance, numbers(unsettled)),
            unsettled.isEmpty() ? openColour() : warningColour());

    QStringList notes = a.warnings();
    setLine(m_notes, notes.join(QLatin1Char('\n')), warningColour());

    const LoadTestAnalysis::Outcome outcome = a.outcome();
    setLine(m_outcome, a.outcomeText(),
            outcome == LoadTestAnalysis::Outcome::Passed   ? passedColour()
            : outcome == LoadTestAnalysis::Outcome::Failed ? failedColour()
                                                           : warningColour());
}
