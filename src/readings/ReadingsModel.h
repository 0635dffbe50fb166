#pragma once

#include "ReadingsChange.h"
#include "SheetModel.h"

#include <QList>

#include <optional>

// The readings table: one row per row read (step, phase, load, time, temperature, one reading
// per gauge) and, computed, its net deflection f; the last row is empty for typing a new one,
// which starts as a hold reading of the row before it (same step, phase and load). What is
// typed goes through the readers of the readings and the checks of LoadTest.
class ReadingsModel : public SheetModel
{
    Q_OBJECT
public:
    enum Column
    {
        StepColumn,
        PhaseColumn,
        LoadColumn,
        TimeColumn,
        TemperatureColumn,
        FirstGaugeColumn
    };

    explicit ReadingsModel(ApplyReadings apply, QObject *parent = nullptr);

    const LoadTest &test() const { return m_test; }
    // Shows the readings after a change, with the net deflection of each row.
    void show(const LoadTest &test, const ReadingsChange &change,
              const QList<std::optional<double>> &deflections);

    int deflectionColumn() const { return FirstGaugeColumn + int(m_test.gauges().size()); }
    // The row a new one typed at the end of test starts from.
    static ReadingRow newRow(const LoadTest &test);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Esito setCells(int row, int column, const QList<QStringList> &block) override;

private:
    QString cellText(int row, int column) const;
    QString columnName(int column) const;
    // Reads text into the field of row that column shows; a refusal says why.
    Esito setField(ReadingRow &row, int column, const QString &text) const;
    // A time typed earlier than the one before it on the same date is refused.
    Esito checkTimeOrder(int column, const QList<QStringList> &block, const LoadTest &after) const;

    ApplyReadings m_apply;
    LoadTest m_test;
    QList<std::optional<double>> m_deflections;
};
