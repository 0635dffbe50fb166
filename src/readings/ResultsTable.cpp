/*
 * Fills a table in place and measures its columns as rarely as it can. A fill calls setShape, then
 * setCell for its cells, then fitColumns. They share m_fit, which goes up when a change may alter
 * a column's width and comes down once the columns have been measured. A fill made out of sight
 * leaves it up, and showEvent then does the fitting.
 */
#include "ResultsTable.h"

#include <QHeaderView>

ResultsTable::ResultsTable(QWidget *parent) : QTableWidget(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
}

void ResultsTable::fitColumns()
{
    if (!m_fit || !isVisible())
        return;
    resizeColumnsToContents();
    m_fit = false;
}

void ResultsTable::showEvent(QShowEvent *event)
{
    QTableWidget::showEvent(event);
    fitColumns();
}

// Cells that stay within the new shape keep their items and their old text, so a fill has to set
// each cell whose content should change.
void ResultsTable::setShape(const QStringList &columns, int count)
{
    if (columnCount() != columns.size()) {
        setColumnCount(int(columns.size()));
        m_fit = true;
    }
    for (int c = 0; c < columns.size(); ++c) {
        QTableWidgetItem *header = horizontalHeaderItem(c);
        if (!header)
            setHorizontalHeaderItem(c, new QTableWidgetItem(columns[c]));
        else if (header->text() != columns[c])
            header->setText(columns[c]);
    }
    if (rowCount() != count) {
        setRowCount(count);
        m_fit = true;
    }
}

void ResultsTable::setCell(int row, int column, const QString &text, const QColor &colour,
                           const QString &tooltip, bool bold)
{
    QTableWidgetItem *cell = item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        cell->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                           : Qt::AlignRight | Qt::AlignVCenter);
        setItem(row, column, cell);
        m_fit = true;
    }
    if (cell->text() != text) {
        // Only a change of length asks for a new fit: "1,25" becoming "1,30" keeps the widths,
        // "9,95" becoming "10,05" does not.
        m_fit = m_fit || cell->text().size() != text.size();
        cell->setText(text);
    }
    // No colour given means the palette's, so a cell once coloured goes back to the normal text
    // colour.
    const QColor shown = colour.isValid() ? colour : palette().color(QPalette::Text);
    if (cell->foreground().color() != shown)
        cell->setForeground(shown);
    if (cell->toolTip() != tooltip)
        cell->setToolTip(tooltip);
    if (cell->font().bold() != bold) {
        QFont font = cell->font();
        font.setBold(bold);
        cell->setFont(font);
        m_fit = true;
    }
}

QString ResultsTable::cellText(int row, int column) const
{
    const QTableWidgetItem *cell = item(row, column);
    return cell ? cell->text() : QString();
}
