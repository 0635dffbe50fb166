#pragma once

#include "core/Esito.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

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
};
