#pragma once

#include <QColor>
#include <QStringList>
#include <QTableWidget>

// A read-only table of figures that is filled again at every refresh: cells are kept and only
// what changed is set, so that a reading typed on a long test repaints little. The columns are
// fitted to their contents once a fill has changed the shape or the length of a text, and only
// while the table is in sight (measuring every cell at every reading would cost more than the
// checks themselves).
class ResultsTable : public QTableWidget
{
    Q_OBJECT
public:
    explicit ResultsTable(QWidget *parent = nullptr);

    // The header; the rows become count, each cell empty until set.
    void setShape(const QStringList &columns, int count);
    void setCell(int row, int column, const QString &text, const QColor &colour = QColor(),
                 const QString &tooltip = QString(), bool bold = false);
    // Ends a fill: fits the columns if the fill asked for it.
    void fitColumns();
    // The text of a cell, empty outside the table (for the tests and the copy).
    QString cellText(int row, int column) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_fit = true;
};
