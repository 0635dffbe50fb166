/*
 * Presents the gauges of a LoadTest as an editable sheet with one extra blank row at the end for
 * adding a gauge. Edits never touch the model's own copy: setCells changes a copy of the test and
 * hands it to the ApplyReadings callback, and the model's content changes only when show is called
 * with a test. show then tells the views as little as it can, so that the cell cursor survives an
 * edit or an added gauge.
 */
#include "GaugesModel.h"

#include "core/numeri.h"

#include <QFont>

#include <algorithm>

// The callback must not be empty, because setCells calls it without testing it.
GaugesModel::GaugesModel(ApplyReadings apply, QObject *parent)
    : SheetModel(parent), m_apply(std::move(apply))
{
}

void GaugesModel::show(const LoadTest &test)
{
    // This refers to the list inside m_test, so it holds the old gauges only until m_test is
    // assigned; the comparisons and row numbers below have to be worked out before that.
    const QList<Gauge> &before = m_test.gauges();
    const QList<Gauge> &after = test.gauges();
    const qsizetype kept = std::min(before.size(), after.size());
    if (after.size() > before.size() &&
        std::equal(before.begin(), before.end(), after.begin(), after.begin() + kept)) {
        // Gauges added at the end keep the cell cursor where it is.
        beginInsertRows({}, int(before.size()), int(after.size() - 1));
        m_test = test;
        endInsertRows();
    } else if (after.size() == before.size()) {
        // The reference gauge is compared too, as moving it changes the bold row without changing
        // any gauge. The new test is stored even when both are the same: setCells starts from the
        // whole of m_test and would otherwise hand back old readings.
        const bool same = after == before && test.referenceGauge() == m_test.referenceGauge();
        m_test = test;
        if (same)
            return;
    } else {
        // Fewer gauges, or more of them with the earlier ones changed, cannot be told as rows
        // added at the end. The reset makes the views read everything again, so no dataChanged
        // follows.
        beginResetModel();
        m_test = test;
        endResetModel();
        return;
    }
    // Also reached after an insertion, since the reference gauge may have changed among the rows
    // already there. With no gauges the last index would be row -1, hence the test.
    if (!after.isEmpty())
        emit dataChanged(index(0, 0), index(int(after.size()) - 1, ColumnCount - 1));
}

int GaugesModel::rowCount(const QModelIndex &parent) const
{
    // The extra row is the blank one. A valid parent has no children, as the model is a flat
    // table.
    return parent.isValid() ? 0 : int(m_test.gauges().size()) + 1;
}

int GaugesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString GaugesModel::columnName(int column)
{
    switch (column) {
    case NameColumn:
        return QStringLiteral("Comparatore");
    case PositionColumn:
        return QStringLiteral("Posizione");
    case ResolutionColumn:
        return QStringLiteral("Risoluzione [mm]");
    default:
        return {};
    }
}

QString GaugesModel::cellText(int row, int column) const
{
    // The blank row has the index just past the last gauge and ends here with an empty text.
    if (row < 0 || row >= m_test.gauges().size())
        return {};
    const Gauge &g = m_test.gauges()[row];
    switch (column) {
    case NameColumn:
        return g.name;
    case PositionColumn:
        return Gauge::positionText(g.position);
    case ResolutionColumn:
        return shortestDecimalComma(g.resolution, 2);
    default:
        return {};
    }
}

QVariant GaugesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    // The editor opens with the same text as the cell, so what it offers is in the form the user
    // sees.
    case Qt::EditRole:
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return index.column() == ResolutionColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                  : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::FontRole:
        if (index.row() == m_test.referenceGauge()) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ToolTipRole:
        if (index.row() == m_test.referenceGauge())
            return QStringLiteral("Comparatore di riferimento: la freccia si legge su questo.");
        return {};
    default:
        return {};
    }
}

QVariant GaugesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return SheetModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return columnName(section);
    // Rows are numbered from 1, as in the messages of setCells, and the blank row is marked with a
    // star.
    return section < m_test.gauges().size() ? QString::number(section + 1) : QStringLiteral("*");
}

Qt::ItemFlags GaugesModel::flags(const QModelIndex &index) const
{
    // The blank row is editable like the others, which is how a gauge gets typed in.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                           : Qt::NoItemFlags;
}

Esito GaugesModel::setField(Gauge &gauge, int column, const QString &text)
{
    switch (column) {
    case NameColumn:
        return takeParsed(Gauge::parseName(text), gauge.name);
    case PositionColumn:
        return takeParsed(Gauge::parsePosition(text), gauge.position);
    case ResolutionColumn:
        return takeParsed(Gauge::parseResolution(text), gauge.resolution);
    default:
        return Esito::rifiuto(QStringLiteral("La colonna non è tra quelle dei comparatori."));
    }
}

// Takes a typed cell or a pasted block, all or nothing: each row is checked and stored in a copy,
// and a refusal at any point returns before the callback, leaving the test as it was. The message
// names the gauge and, for a bad cell, its column.
Esito GaugesModel::setCells(int row, int column, const QList<QStringList> &block)
{
    if (const std::optional<Esito> settled =
            settledBeforeReading(row, column, m_test.gauges().size(), block))
        return *settled;
    LoadTest after = m_test;
    for (qsizetype i = 0; i < block.size(); ++i) {
        const qsizetype r = row + i;
        // The count is read from the copy, which grows as rows are added. With 2 gauges and a
        // block of three rows at row 1, the first changes the second gauge, and the others become
        // rows 2 and 3, each following the one just inserted.
        const bool added = r >= after.gauges().size();
        Gauge gauge = added ? Gauge{} : after.gauges()[r];
        // Checked for each row, as rows may differ in length. From column 1, two cells fit (1 + 2
        // = 3) and three do not.
        if (column + block[i].size() > ColumnCount)
            return Esito::rifiuto(QStringLiteral("Comparatore %1: il blocco va oltre l'ultima "
                                                 "colonna dei comparatori.")
                                      .arg(r + 1));
        for (qsizetype j = 0; j < block[i].size(); ++j) {
            const int c = column + int(j);
            const Esito field = setField(gauge, c, block[i][j]);
            if (!field.ok())
                return Esito::rifiuto(QStringLiteral("Comparatore %1, %2: %3")
                                          .arg(r + 1)
                                          .arg(columnName(c), field.errore));
        }
        // Tested once the row's cells are in, so a pasted row may bring its name with it, while a
        // position typed alone in the blank row is refused.
        if (added && gauge.name.isEmpty())
            return Esito::rifiuto(QStringLiteral("Comparatore %1: scrivere prima il nome del "
                                                 "comparatore.")
                                      .arg(r + 1));
        const Esito stored = added ? after.insertGauge(r, gauge) : after.setGauge(r, gauge);
        if (!stored.ok())
            return Esito::rifiuto(
                QStringLiteral("Comparatore %1: %2").arg(r + 1).arg(stored.errore));
    }
    // Confirming a cell without changing it succeeds without calling the callback, so no change is
    // reported.
    if (after == m_test)
        return Esito::fatto();
    // ReadingsChange has no kind for gauges, and each gauge is a column of the readings table, so
    // the change is passed as a whole one.
    m_apply(after, ReadingsChange::whole());
    return Esito::fatto();
}
