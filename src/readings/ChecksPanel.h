#pragma once

#include <QWidget>

class LoadTestAnalysis;
class QLabel;

// The checks of the load test as the readings stand: each with its formula, its figures and
// its limit, green when it holds and red when it fails; the hysteresis and the steps not
// settled (shown, not judged); the rows and steps left out; the outcome.
class ChecksPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ChecksPanel(QWidget *parent = nullptr);

    void display(const LoadTestAnalysis &analysis);

    static QColor passedColour() { return QColor(0, 128, 0); }
    static QColor failedColour() { return QColor(192, 0, 0); }
    static QColor openColour() { return QColor(96, 96, 96); }
    static QColor warningColour() { return QColor(176, 96, 0); }

private:
    QLabel *addLine(const QString &name, bool large = false);
    static void setLine(QLabel *label, const QString &text, const QColor &colour);

    QLabel *m_residual = nullptr;
    QLabel *m_elastic = nullptr;
    QLabel *m_linearity = nullptr;
    QLabel *m_hysteresis = nullptr;
    QLabel *m_settling = nullptr;
    QLabel *m_notes = nullptr;
    QLabel *m_outcome = nullptr;
};
