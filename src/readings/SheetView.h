#pragma once

#include "SheetModel.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

class QLabel;

// A table typed as in a spreadsheet: typing on a cell replaces it, Enter confirms and moves
// down (back to the column a run of Tabs began in), Tab confirms and moves right, Shift with
// either moves back, Delete empties the cell, Ctrl+V pastes a block copied from a spreadsheet
// from the current cell on (rows added as needed), Ctrl+C copies the selection. Every value
// goes through the model's setCells: a refusal is shown in red under its cell, and what was
// typed stays in the cell's editor, selected, until it is typed over or Escape drops it.
class SheetView : public QTableView
{
    Q_OBJECT
public:
    explicit SheetView(QWidget *parent = nullptr);

    void setSheet(SheetModel *model);
    SheetModel *sheet() const { return m_sheet; }

    // The message shown at a cell, empty when none is.
    QString refusal() const;
    // Pastes a block (as the clipboard gives it) from the current cell on.
    void pasteText(const QString &text);
    void paste();
    void copy();
    // Confirms what an open editor holds, as leaving the cell would (the window is closing).
    void finishEditing();

signals:
    // A value or block was refused (the message is shown at its cell), or went through (or a
    // refused value was dropped with Escape).
    void refused(const QString &message);
    void accepted();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    using QTableView::edit;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

public slots:
    // A model reset drops every editor.
    void reset() override;

private:
    friend class SheetDelegate;

    enum class Move
    {
        Down,
        Up,
        Right,
        Left
    };

    // The editor's text into the model; false (message shown) when refused.
    bool commitEditor(QWidget *editor);
    // Enter or Tab in an editor: confirm, close, move from (row, column). False when refused.
    bool confirmAndMove(QWidget *editor, Move move);
    void move(int row, int column, Move move);
    // The columns up to the last one that can be typed in (the ones after it are computed).
    int editableColumns(int row) const;
    void clearCurrent();
    void showRefusal(const QModelIndex &index, const QString &message);
    void hideRefusal();
    void placeRefusal();
    void returnToRefusedEditor();

    SheetModel *m_sheet = nullptr;
    QLabel *m_refusal = nullptr;
    QPersistentModelIndex m_editIndex;
    QPersistentModelIndex m_refusalIndex;
    QPointer<QWidget> m_openEditor;
    QPointer<QWidget> m_refusedEditor;
    int m_tabAnchor = -1; // the column a run of Tabs began in
    bool m_tabbing = false;
};
