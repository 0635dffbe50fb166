#pragma once

#include "core/Esito.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <optional>

// A table typed as in a spreadsheet (SheetView). Its last row is an empty row for typing a new
// one: what is typed there adds a row.
class SheetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Sets a block of cell texts (rows of cells) from (row, column) on, as typed or pasted: one
    // cell for a typed value, several for a block; rows past the end are added. All or nothing:
    // a refusal names the first cell at fault and changes nothing.
    virtual Esito setCells(int row, int column, const QList<QStringList> &block) = 0;

    // The block of a text copied from a spreadsheet: lines of cells separated by tabs, the
    // line end after the last line (LF or CRLF) not counting as a row.
    static QList<QStringList> blockFromText(const QString &text);
    static QString textFromBlock(const QList<QStringList> &block);

protected:
    // What a block set at (row, column) of a table holding `rows` rows comes to before its cells
    // are read: refused when the cell is not in the table (the empty row for a new one is), done
    // when it is one blank line on that empty row, which adds nothing; none when it is to be read.
    static std::optional<Esito> settledBeforeReading(int row, int column, qsizetype rows,
                                                     const QList<QStringList> &block);
};
