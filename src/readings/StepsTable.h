#pragma once

#include "ResultsTable.h"

class LoadTestAnalysis;

// The load steps as the checks see them: each step's number, load, branch of the cycle (the
// maximum-load and residual steps marked), its hold from its first to its last reading, the
// calculated deflection at its load and, for every midspan gauge, its f (in the warning colour
// when the step did not settle on that gauge).
class StepsTable : public ResultsTable
{
    Q_OBJECT
public:
    enum Column
    {
        StepColumn,
        LoadColumn,
        BranchColumn,
        FirstTimeColumn,
        LastTimeColumn,
        HoldColumn,
        CalculatedColumn,
        FirstGaugeColumn
    };

    explicit StepsTable(QWidget *parent = nullptr);

    void display(const LoadTestAnalysis &analysis);

    // "20 min", "1 h 05 min"; empty without a hold.
    static QString holdText(std::optional<double> minutes);
};
