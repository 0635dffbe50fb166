#pragma once

#include <QWidget>

class LoadTestAnalysis;
class QLabel;
class ResultsTable;

// The checks of the load test as the readings stand. Every midspan gauge's figures and checks
// in a table, the governing gauge (the largest f_max) marked; the governing gauge's checks each
// with its formula, its figures and its limit, green when it holds and red when it fails; the
// calculated deflection for the load applied and the job's theoretical one, each with its load;
// the hysteresis and the steps not settled (shown, not judged); the warnings; the outcome and,
// when the verdict is incomplete, each of its causes.
class ChecksPanel : public QWidget
{
    Q_OBJECT
public:
    enum GaugeColumn
    {
        NameColumn,
        MaxColumn,
        ResidualColumn,
        RatioColumn,
        ElasticColumn,
        CalculatedColumn,
        LinearityColumn,
        HysteresisColumn,
        ResidualCheckColumn,
        ElasticCheckColumn,
        LinearityCheckColumn,
        ResidualCycleColumn,
        GaugeColumnCount
    };

    explicit ChecksPanel(QWidget *parent = nullptr);

    void display(const LoadTestAnalysis &analysis);
    ResultsTable *gaugesTable() const { return m_gauges; }

    static QColor passedColour() { return QColor(0, 128, 0); }
    static QColor failedColour() { return QColor(192, 0, 0); }
    static QColor openColour() { return QColor(96, 96, 96); }
    static QColor warningColour() { return QColor(176, 96, 0); }
    static QColor colourOf(std::optional<bool> passed);
    // "sì", "NO" or "—" (not computed), for the tables.
    static QString checkMark(std::optional<bool> passed);
    // "verificata", "NON verificata" or "non calcolabile".
    static QString checkText(std::optional<bool> passed);

private:
    QLabel *addLine(const QString &name, bool large = false);
    static void setLine(QLabel *label, const QString &text, const QColor &colour);
    void showGauges(const LoadTestAnalysis &analysis);
    void showChecks(const LoadTestAnalysis &analysis);
    void showDeflections(const LoadTestAnalysis &analysis);
    void showOutcome(const LoadTestAnalysis &analysis);

    ResultsTable *m_gauges = nullptr;
    int m_gaugeRowsShown = 0;
    QLabel *m_governing = nullptr;
    QLabel *m_residual = nullptr;
    QLabel *m_elastic = nullptr;
    QLabel *m_calculated = nullptr;
    QLabel *m_theoretical = nullptr;
    QLabel *m_linearity = nullptr;
    QLabel *m_hysteresis = nullptr;
    QLabel *m_settling = nullptr;
    QLabel *m_notes = nullptr;
    QLabel *m_outcome = nullptr;
    QLabel *m_causes = nullptr;
};
