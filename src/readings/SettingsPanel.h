#pragma once

#include "ReadingsChange.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

// What the collaudatore judges the test by: the reference gauge (a midspan gauge), the limits
// of the residual ratio, of the linearity index and of the later cycles' residual ratio typed
// in percent (kept as fractions), the settling tolerance (empty: the reference gauge's
// resolution), the calculated deflection (empty: the one for the load applied), the test load
// (empty: the job's), the shortest hold at the largest load (0: not checked) and the span of
// temperatures allowed without a witness gauge. A value is taken on Enter or on leaving its
// box; a refused one stays in its box with the message under the boxes, and nothing changes.
class SettingsPanel : public QWidget
{
    Q_OBJECT
public:
    SettingsPanel(ApplyReadings apply, QWidget *parent = nullptr);

    // What an empty box stands for, shown in it: the job's test load and the calculated
    // deflection for the largest load applied (empty when it cannot be computed).
    struct Defaults
    {
        double testLoad = 0;
        std::optional<double> calculated;
        bool operator==(const Defaults &other) const = default;
    };

    // Shows the settings of test.
    void display(const LoadTest &test, const Defaults &defaults);
    QString refusal() const;

    // A limit (a fraction) as the percent typed for it: 0.25 gives "25".
    static QString percentForm(double fraction);

private:
    enum class Box
    {
        Residual,
        Linearity,
        Tolerance,
        Calculated,
        TestLoad,
        LaterCycle,
        MinimumHold,
        TemperatureSpan
    };

    QLineEdit *addBox(const QString &name, Box box);
    void fill();
    QLineEdit *editOf(Box box) const;
    static QString unitOf(Box box);
    void onReference(int item);
    void onEdited(Box box);
    Esito read(Box box, const QString &text, LoadTestSettings &settings) const;
    void take(const LoadTestSettings &settings);
    void refuse(const QString &message);

    ApplyReadings m_apply;
    LoadTest m_test;
    Defaults m_defaults;
    bool m_filling = false;

    QComboBox *m_reference = nullptr;
    QLineEdit *m_residual = nullptr;
    QLineEdit *m_linearity = nullptr;
    QLineEdit *m_tolerance = nullptr;
    QLineEdit *m_calculated = nullptr;
    QLineEdit *m_testLoad = nullptr;
    QLineEdit *m_laterCycle = nullptr;
    QLineEdit *m_minimumHold = nullptr;
    QLineEdit *m_temperatureSpan = nullptr;
    QLabel *m_refusal = nullptr;
};
