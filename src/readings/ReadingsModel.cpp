/*
 * Presents a LoadTest as a table with one extra empty row at the bottom and the computed
 * deflection in the last column. show() is where m_test and m_deflections change, and it turns the
 * difference into the reset, row or data signals that views need. Edits travel the other way:
 * setCells() builds a changed copy, checks it and hands it to m_apply without touching m_test, so
 * the table displays an edit once show() is called with it.
 */
#include "ReadingsModel.h"

#include "core/LoadTestReport.h"
#include "core/numeri.h"

#include <QBrush>

#include <utility>

ReadingsModel::ReadingsModel(ApplyReadings apply, QObject *parent)
    : SheetModel(parent), m_apply(std::move(apply))
{
}

// Needs one entry in deflections for each row of test, because the last loop indexes it by row.
// The kind of change is only a hint: the sizes before and after decide which signals are sent.
void ReadingsModel::show(const LoadTest &test, const ReadingsChange &change,
                         const QList<std::optional<double>> &deflections)
{
    const qsizetype before = m_test.rows().size();
    const bool sameGauges = test.gauges() == m_test.gauges();
    // A whole change that also adds or removes rows changes rows already shown as well: a view
    // told of an insertion alone would keep their old texts.
    const bool wholeResized =
        change.kind == ReadingsChange::Kind::Whole && test.rows().size() != m_test.rows().size();
    // Other gauges mean other columns, which row signals can't express, so the model is reset.
    if (!sameGauges || wholeResized) {
        beginResetModel();
        m_test = test;
        m_deflections = deflections;
        endResetModel();
        return;
    }
    const qsizetype after = test.rows().size();
    // The index is used only when the row count really grew by one. With 3 rows and index 3, the
    // new row goes in at 3 and the empty row moves from 3 to 4.
    if (change.kind == ReadingsChange::Kind::InsertedRow && after == before + 1) {
        beginInsertRows({}, int(change.index), int(change.index));
        m_test = test;
        endInsertRows();
    } else if (change.kind == ReadingsChange::Kind::RemovedRow && after + 1 == before) {
        beginRemoveRows({}, int(change.index), int(change.index));
        m_test = test;
        endRemoveRows();
    } else if (after > before) {
        // With no matching hint the difference is placed at the end: going from 3 rows to 5
        // inserts 3 and 4, ahead of the empty row.
        beginInsertRows({}, int(before), int(after - 1));
        m_test = test;
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows({}, int(after), int(before - 1));
        m_test = test;
        endRemoveRows();
    } else {
        m_test = test;
    }
    // The old deflections are kept for the comparison below. Until this line m_deflections still
    // belongs to the old rows, even while the insert and remove signals are sent.
    const QList<std::optional<double>> previous = std::exchange(m_deflections, deflections);
    const int lastColumn = deflectionColumn();
    if (change.kind == ReadingsChange::Kind::Row) {
        emit dataChanged(index(int(change.index), 0), index(int(change.index), lastColumn - 1));
    } else if (change.kind == ReadingsChange::Kind::Whole) {
        if (after > 0)
            emit dataChanged(index(0, 0), index(int(after) - 1, lastColumn - 1));
    }
    // Only the net deflections that changed are repainted (a reading of the first row or a
    // new reference changes them all; a hold reading only its own).
    for (int r = 0; r < after;) {
        // Neighbouring changed rows share one signal: from [0, 1, 2, 3] to [0, 5, 6, 3] only rows
        // 1 to 2 are announced. Values are compared by position, so after an insertion the shifted
        // rows count as changed where their values differ, and rows past the end of the old list
        // always do.
        if (r < previous.size() && previous[r] == m_deflections[r]) {
            ++r;
            continue;
        }
        int end = r;
        while (end + 1 < after &&
               !(end + 1 < previous.size() && previous[end + 1] == m_deflections[end + 1]))
            ++end;
        emit dataChanged(index(r, lastColumn), index(end, lastColumn), {Qt::DisplayRole});
        r = end + 1;
    }
}

// Takes the test as an argument instead of using m_test, so that in a block of several new lines
// each one starts from the line added just before it. Time, temperature and readings stay as
// blankRow() gives them.
ReadingRow ReadingsModel::newRow(const LoadTest &test)
{
    ReadingRow row = test.blankRow();
    if (!test.rows().isEmpty()) {
        const ReadingRow &last = test.rows().last();
        row.step = last.step;
        row.phase = last.phase;
        row.load = last.load;
    }
    return row;
}

int ReadingsModel::rowCount(const QModelIndex &parent) const
{
    // The extra row is the empty one for typing. It has no entry in m_test, so code that indexes
    // rows must check for it first.
    return parent.isValid() ? 0 : int(m_test.rows().size()) + 1;
}

int ReadingsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : deflectionColumn() + 1;
}

QString ReadingsModel::cellText(int row, int column) const
{
    if (row < 0 || row >= m_test.rows().size())
        return {};
    const ReadingRow &r = m_test.rows()[row];
    // value() gives an empty optional past the end of the list, which can happen when a view asks
    // for a cell while show() is still inserting rows.
    if (column == deflectionColumn())
        return deflectionText(m_deflections.value(row));
    switch (column) {
    case StepColumn:
        return QString::number(r.step);
    case PhaseColumn:
        return ReadingRow::phaseText(r.phase);
    case LoadColumn:
        return shortestDecimalComma(r.load);
    case TimeColumn:
        return r.time;
    case TemperatureColumn:
        return r.temperature ? shortestDecimalComma(*r.temperature, 1) : QString();
    default:
        break;
    }
    const int gauge = column - FirstGaugeColumn;
    // Column 5 is gauge 0. The decimals come from the gauge at the same position, so a row may not
    // hold more readings than the test has gauges.
    if (gauge < 0 || gauge >= r.readings.size() || !r.readings[gauge])
        return {};
    return shortestDecimalComma(*r.readings[gauge], m_test.gauges()[gauge].decimals());
}

QVariant ReadingsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return index.column() == PhaseColumn || index.column() == TimeColumn
                   ? QVariant(Qt::AlignCenter)
                   : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (index.column() == deflectionColumn())
            return QBrush(QColor(235, 235, 235));
        return {};
    case Qt::ToolTipRole:
        if (index.column() == deflectionColumn() && index.row() < m_test.rows().size() &&
            !m_deflections.value(index.row()))
            return QStringLiteral("Senza la lettura del comparatore di riferimento (in questa "
                                  "riga o al gradino 0) la riga non ha freccia.");
        return {};
    default:
        return {};
    }
}

QString ReadingsModel::columnName(int column) const
{
    switch (column) {
    case StepColumn:
        return QStringLiteral("Gradino");
    case PhaseColumn:
        return QStringLiteral("Fase");
    case LoadColumn:
        return QStringLiteral("Carico [kg/m²]");
    case TimeColumn:
        return QStringLiteral("Ora");
    case TemperatureColumn:
        return QStringLiteral("Temp. [°C]");
    default:
        break;
    }
    if (column == deflectionColumn())
        return QStringLiteral("f netta [mm]");
    const int gauge = column - FirstGaugeColumn;
    return gauge >= 0 && gauge < m_test.gauges().size() ? m_test.gauges()[gauge].name : QString();
}

QVariant ReadingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return SheetModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal) {
        // Units on a line of their own keep the columns narrow.
        QString name = columnName(section).replace(QStringLiteral(" ["), QStringLiteral("\n["));
        // Gauge names carry no unit, so it is added here and not in columnName(), whose text also
        // goes into the refusals of setCells().
        if (section >= FirstGaugeColumn && section < deflectionColumn())
            name += QStringLiteral("\n[mm]");
        return name;
    }
    return section < m_test.rows().size() ? QString::number(section + 1) : QStringLiteral("*");
}

Qt::ItemFlags ReadingsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() != deflectionColumn())
        f |= Qt::ItemIsEditable;
    return f;
}

// Writes into the caller's working copy of the row. The deflection column falls outside
// row.readings and is refused like an unknown one.
Esito ReadingsModel::setField(ReadingRow &row, int column, const QString &text) const
{
    switch (column) {
    case StepColumn:
        return takeParsed(ReadingRow::parseStep(text), row.step);
    case PhaseColumn:
        return takeParsed(ReadingRow::parsePhase(text), row.phase);
    case LoadColumn:
        return takeParsed(ReadingRow::parseLoad(text), row.load);
    case TimeColumn:
        return takeParsed(ReadingRow::parseTime(text), row.time);
    case TemperatureColumn:
        return takeParsed(ReadingRow::parseTemperature(text), row.temperature);
    default:
        break;
    }
    const int gauge = column - FirstGaugeColumn;
    if (gauge < 0 || gauge >= row.readings.size())
        return Esito::rifiuto(QStringLiteral("La colonna non è tra quelle delle letture."));
    return takeParsed(ReadingRow::parseReading(text), row.readings[gauge]);
}

Esito ReadingsModel::checkTimeOrder(int column, const QList<QStringList> &block,
                                    const LoadTest &after) const
{
    bool timeTyped = false;
    // True when a line of the block covers the time column, number 3: two cells from column 2 do
    // (2 <= 3 and 4 > 3), three cells from column 0 do not (3 > 3 fails).
    for (const QStringList &line : block)
        timeTyped = timeTyped || (column <= TimeColumn && column + line.size() > TimeColumn);
    if (!timeTyped)
        return Esito::fatto();
    // Readings already out of order (from an archive) stay editable: only a new fault is
    // refused.
    const QList<qsizetype> before = LoadTest::rowsBackInTime(m_test.rows());
    // Row numbers can be compared between the two tests because setCells() replaces rows in place
    // or appends them, so the existing rows keep their positions.
    for (const qsizetype row : LoadTest::rowsBackInTime(after.rows())) {
        if (!before.contains(row))
            return LoadTest::timeBackRefusal(after.rows(), row);
    }
    return Esito::fatto();
}

// All or nothing: lines are applied to a copy, and the first refusal returns before m_apply is
// called, leaving the readings as they were.
Esito ReadingsModel::setCells(int row, int column, const QList<QStringList> &block)
{
    if (const std::optional<Esito> settled =
            settledBeforeReading(row, column, m_test.rows().size(), block))
        return *settled;
    LoadTest after = m_test;
    for (qsizetype i = 0; i < block.size(); ++i) {
        const qsizetype r = row + i;
        // Compared with the growing copy, not with m_test. Two lines put at row 2 of 3 replace row
        // 2, then append row 3.
        const bool added = r >= after.rows().size();
        ReadingRow target = added ? newRow(after) : after.rows()[r];
        // Checked for each line, since lines may differ in length. With two gauges the deflection
        // is column 7: two cells from column 5 fit, three are refused.
        if (column + block[i].size() > deflectionColumn())
            return Esito::rifiuto(QStringLiteral("Riga %1: il blocco va oltre l'ultima colonna "
                                                 "delle letture (la freccia netta si calcola da "
                                                 "sé).")
                                      .arg(r + 1));
        for (qsizetype j = 0; j < block[i].size(); ++j) {
            const int c = column + int(j);
            const Esito field = setField(target, c, block[i][j]);
            if (!field.ok())
                return Esito::rifiuto(
                    QStringLiteral("Riga %1, %2: %3").arg(r + 1).arg(columnName(c), field.errore));
        }
        // The row is stored only once its cells have all been read, so LoadTest checks the
        // finished row and not a half-typed one.
        const Esito stored = added ? after.insertRow(r, target) : after.setRow(r, target);
        if (!stored.ok())
            return stored;
    }
    // Typing the same values again succeeds without calling m_apply.
    if (after == m_test)
        return Esito::fatto();
    if (const Esito order = checkTimeOrder(column, block, after); !order.ok())
        return order;
    ReadingsChange change = ReadingsChange::whole();
    // A single line touches one row and can be announced as such. m_test still has the old size
    // here, which tells a replaced row from one typed in the empty row.
    if (block.size() == 1)
        change = row < m_test.rows().size() ? ReadingsChange::row(row)
                                            : ReadingsChange::insertedRow(row);
    m_apply(after, change);
    return Esito::fatto();
}
