#pragma once

#include "ReadingsChange.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

// What the collaudatore judges the test by: the reference gauge (a midspan gauge), the limits
// of the residual ratio and of the linearity index typed in percent (kept as fractions), the
// settling tolerance (empty: the reference gauge's resolution) and the calculated deflection
// (empty: the job's theoretical deflection). A value is taken on Enter or on leaving its box;
// a refused one stays in its box with the message under the boxes.
class SettingsPanel : public QWidget
{
    Q_OBJECT
public:
    SettingsPanel(ApplyReadings apply, QWidget *parent = nullptr);

    // Shows the settings of test; jobDeflection is the job's frecciateor.
    void display(const LoadTest &test, double jobDeflection);
    QString refusal() const;

    // A limit (a fraction) as the percent typed for it: 0.25 gives "25".
    static QString percentForm(double fraction);

private:
    enum class Box
    {
        Residual,
        Linearity,
        Tolerance,
        Calculated
    };

    QLineEdit *addBox(const QString &name, Box box);
    void fill();
    void onReference(int item);
    void onEdited(Box box);
    Esito read(Box box, const QString &text, LoadTestSettings &settings) const;
    void take(const LoadTestSettings &settings);
    void refuse(const QString &message);

    ApplyReadings m_apply;
    LoadTest m_test;
    double m_jobDeflection = 0;
    bool m_filling = false;

    QComboBox *m_reference = nullptr;
    QLineEdit *m_residual = nullptr;
    QLineEdit *m_linearity = nullptr;
    QLineEdit *m_tolerance = nullptr;
    QLineEdit *m_calculated = nullptr;
    QLabel *m_refusal = nullptr;
};
