#pragma once

#include "ResultsTable.h"

class LoadTestAnalysis;

// Every cycle of the test, one row per midspan gauge: the first cycle's f_max, f_res and
// residual ratio, and each later cycle's figures from the f at its start, whether it counts
// (complete and up to the first cycle's maximum load) and its residual check.
class CyclesTable : public ResultsTable
{
    Q_OBJECT
public:
    enum Column
    {
        CycleColumn,
        MaxLoadColumn,
        CountsColumn,
        GaugeColumn,
        StartColumn,
        MaxColumn,
        ResidualColumn,
        RatioColumn,
        CheckColumn,
        ColumnCount
    };

    explicit CyclesTable(QWidget *parent = nullptr);

    void display(const LoadTestAnalysis &analysis);
};
