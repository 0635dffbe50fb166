#pragma once

#include "ReadingsChange.h"
#include "SheetModel.h"

// The gauges table: name, position and resolution of each gauge, the reference gauge in bold;
// the last row is empty for typing a new gauge, which starts with its name. Each gauge is a
// column of the readings table.
class GaugesModel : public SheetModel
{
    Q_OBJECT
public:
    enum Column
    {
        NameColumn,
        PositionColumn,
        ResolutionColumn,
        ColumnCount
    };

    explicit GaugesModel(ApplyReadings apply, QObject *parent = nullptr);

    const LoadTest &test() const { return m_test; }
    void show(const LoadTest &test);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Esito setCells(int row, int column, const QList<QStringList> &block) override;

private:
    static QString columnName(int column);
    QString cellText(int row, int column) const;
    static Esito setField(Gauge &gauge, int column, const QString &text);

    ApplyReadings m_apply;
    LoadTest m_test;
};
