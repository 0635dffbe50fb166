/*
 * Edits a table as a spreadsheet does: a typed value, a cleared cell and a pasted block go to
 * SheetModel::setCells, and the view then emits accepted or shows a refusal by the cell. Enter and
 * Tab in an editor reach confirmAndMove through the delegate, while leaving it otherwise comes
 * through commitData and closeEditor. m_editIndex holds the cell being edited, m_openEditor its
 * editor and m_refusedEditor the editor whose text was turned down. A commit can reset the model
 * and take the editor away, so its pointer is compared with m_openEditor before it is closed.
 */
#include "SheetView.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

// Enter and Tab in a cell's editor confirm the value through the view, which keeps the editor
// open when the value is refused; the view does the moving.
class SheetDelegate : public QStyledItemDelegate
{
public:
    explicit SheetDelegate(SheetView *view) : QStyledItemDelegate(view), m_view(view) {}

    // The view stores the values itself (SheetView::commitData).
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}

    // A cell is one line of plain text: painted directly, without the style's text layout, so
    // that a table of a long test repaints within a few milliseconds of each reading.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette::ColorGroup group =
            option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
        // The selection hides a cell's own background, and its text then takes the highlighted
        // colour to stay readable.
        if (selected) {
            painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        } else {
            const QVariant background = index.data(Qt::BackgroundRole);
            if (background.canConvert<QBrush>())
                painter->fillRect(option.rect, background.value<QBrush>());
        }
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            const QVariant font = index.data(Qt::FontRole);
            painter->save();
            if (font.isValid())
                painter->setFont(font.value<QFont>());
            painter->setPen(
                option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
            const QVariant alignment = index.data(Qt::TextAlignmentRole);
            const int flags =
                alignment.isValid() ? alignment.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
            // Three pixels are left free on each side, and the text is shortened to that same
            // width.
            const QRect area = option.rect.adjusted(3, 0, -3, 0);
            painter->drawText(
                area, flags | Qt::TextSingleLine,
                painter->fontMetrics().elidedText(text, Qt::ElideRight, area.width()));
            painter->restore();
        }
        if (option.state & QStyle::State_HasFocus) {
            painter->save();
            painter->setPen(QPen(option.palette.color(group, QPalette::Highlight).darker(150), 2));
            // The pen is two pixels wide and straddles its line, so the frame is drawn one pixel
            // in to stay inside the cell.
            painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
            painter->restore();
        }
    }

protected:
    // Returning true keeps the base delegate from handling Enter and Tab a second time in its own
    // way. Other keys, Escape and the loss of focus go on to it, and come back to the view as
    // commitData and closeEditor.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Shift matters for Enter alone; Shift+Tab arrives as a key of its own, Key_Backtab.
            const bool back = key->modifiers() & Qt::ShiftModifier;
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                m_view->confirmAndMove(editor, back ? SheetView::Move::Up : SheetView::Move::Down);
                return true;
            case Qt::Key_Tab:
                m_view->confirmAndMove(editor, SheetView::Move::Right);
                return true;
            case Qt::Key_Backtab:
                m_view->confirmAndMove(editor, SheetView::Move::Left);
                return true;
            default:
                break;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    SheetView *m_view;
};

SheetView::SheetView(QWidget *parent) : QTableView(parent)
{
    // The view does not take ownership of a delegate set on it; this one is deleted because the
    // view is its parent.
    setItemDelegate(new SheetDelegate(this));
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setTabKeyNavigation(true);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

    // A child of the viewport, so that it shares the coordinates visualRect gives in placeRefusal.
    m_refusal = new QLabel(viewport());
    m_refusal->setObjectName(QStringLiteral("LblRifiuto"));
    m_refusal->setWordWrap(true);
    m_refusal->setAutoFillBackground(true);
    m_refusal->setFrameShape(QFrame::Box);
    m_refusal->setMargin(3);
    QPalette palette = m_refusal->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 225));
    // Red whichever role the text takes: inside the view it takes the view's (Text).
    palette.setColor(QPalette::WindowText, QColor(192, 0, 0));
    palette.setColor(QPalette::Text, QColor(192, 0, 0));
    m_refusal->setPalette(palette);
    m_refusal->setForegroundRole(QPalette::WindowText);
    m_refusal->hide();
}

void SheetView::setSheet(SheetModel *model)
{
    m_sheet = model;
    setModel(model);
}

QString SheetView::refusal() const
{
    return m_refusal->isVisible() ? m_refusal->text() : QString();
}

bool SheetView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const bool editing = QTableView::edit(index, trigger, event);
    // The base class can also answer true when the delegate has merely handled the event, so the
    // state tells whether an editor is really open.
    if (editing && state() == QAbstractItemView::EditingState) {
        m_editIndex = index;
        m_openEditor = indexWidget(index);
    }
    return editing;
}

void SheetView::reset()
{
    // Both pointers are dropped before the base class lets its editors go. A commit that led to
    // this reset then sees that its editor is no longer the open one.
    m_openEditor = nullptr;
    m_refusedEditor = nullptr;
    QTableView::reset();
}

// Stores the editor's text and tells whether the editor may close. With nothing to store to (no
// sheet, no line edit, no valid cell) the answer is true, so that closing is not held up.
bool SheetView::commitEditor(QWidget *editor)
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!m_sheet || !line || !m_editIndex.isValid())
        return true;
    const QModelIndex at = m_editIndex;
    const Esito esito = m_sheet->setCells(at.row(), at.column(), {{line->text()}});
    if (!esito.ok()) {
        m_refusedEditor = editor;
        // The next keys replace what was refused, as in a spreadsheet.
        line->selectAll();
        showRefusal(at, esito.errore);
        return false;
    }
    // Cleared before accepted is emitted and before the editor closes, or closeEditor would still
    // hold it back.
    m_refusedEditor = nullptr;
    hideRefusal();
    emit accepted();
    return true;
}

// The answer is not needed here: after a refusal m_refusedEditor makes the closeEditor that
// follows keep the editor open.
void SheetView::commitData(QWidget *editor)
{
    commitEditor(editor);
}

void SheetView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Queued because the focus may still be on its way to another widget: taking it back at once
    // could be undone by the change in progress.
    if (editor == m_refusedEditor && hint != QAbstractItemDelegate::RevertModelCache) {
        // What was typed stays at its cell until it is corrected or dropped with Escape.
        QMetaObject::invokeMethod(this, &SheetView::returnToRefusedEditor, Qt::QueuedConnection);
        return;
    }
    if (editor == m_refusedEditor) {
        // Escape: the cell shows its value before, and the message goes.
        m_refusedEditor = nullptr;
        hideRefusal();
        // Nothing was stored, but listeners are told that the refusal is over.
        emit accepted();
    }
    QTableView::closeEditor(editor, hint);
}

// Confirms an open editor from outside, without moving. A refused text leaves the editor open with
// its message.
void SheetView::finishEditing()
{
    QWidget *editor = m_openEditor;
    if (!editor || state() != QAbstractItemView::EditingState)
        return;
    if (commitEditor(editor) && editor == m_openEditor)
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void SheetView::returnToRefusedEditor()
{
    // This runs later than the call that queued it, and in between the text may have been accepted
    // or the model reset.
    if (!m_refusedEditor || !m_editIndex.isValid())
        return;
    // A click elsewhere has already moved the current cell. Moving it back keeps the message,
    // since currentChanged leaves it alone while an editor is refused.
    if (currentIndex() != QModelIndex(m_editIndex))
        selectionModel()->setCurrentIndex(m_editIndex, QItemSelectionModel::ClearAndSelect);
    m_refusedEditor->setFocus();
}

bool SheetView::confirmAndMove(QWidget *editor, Move where)
{
    // Where the value was typed: a row typed into the empty last row moves down with it.
    const int row = m_editIndex.row();
    const int column = m_editIndex.column();
    if (!commitEditor(editor))
        return false;
    // The change may have reset the model, which took the editor away with it.
    if (editor == m_openEditor)
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    move(row, column, where);
    return true;
}

// Moves as a spreadsheet does after a run of Tabs. Tab from column 1 sets m_tabAnchor to 1 and
// goes to columns 2 and 3; Enter then goes to column 1 of the next row and ends the run. Without a
// run Enter stays in its column.
void SheetView::move(int row, int column, Move where)
{
    if (!model())
        return;
    const int rows = model()->rowCount();
    const int columns = model()->columnCount();
    switch (where) {
    case Move::Down:
    case Move::Up:
        if (m_tabAnchor >= 0)
            column = m_tabAnchor;
        m_tabAnchor = -1;
        row += where == Move::Down ? 1 : -1;
        break;
    case Move::Right:
        if (m_tabAnchor < 0)
            m_tabAnchor = column;
        // With 4 editable columns, Tab in column 3 makes 4, so the move wraps to the column where
        // the run began, one row down.
        if (++column >= editableColumns(row)) {
            column = m_tabAnchor;
            m_tabAnchor = -1;
            ++row;
        }
        break;
    case Move::Left:
        column = std::max(column - 1, 0);
        break;
    }
    // At the edges the move stops at the last cell instead of leaving the table.
    row = std::clamp(row, 0, std::max(rows - 1, 0));
    column = std::clamp(column, 0, std::max(columns - 1, 0));
    // Tells currentChanged that this change of cell belongs to the run of Tabs; otherwise it would
    // forget the anchor at once.
    m_tabbing = m_tabAnchor >= 0;
    const QModelIndex target = model()->index(row, column);
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    scrollTo(target);
    m_tabbing = false;
}

// Counts up to the last editable column of the row: 5 columns with the last two read-only give 3.
// A read-only column between editable ones is still counted.
int SheetView::editableColumns(int row) const
{
    int columns = model()->columnCount();
    const int probe = std::min(row, model()->rowCount() - 1);
    while (columns > 0 && !(model()->index(probe, columns - 1).flags() & Qt::ItemIsEditable))
        --columns;
    return columns;
}

void SheetView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // A click or an arrow key ends the run of Tabs, so the next Enter stays in its own column.
    if (!m_tabbing)
        m_tabAnchor = -1;
    // The message of a refused paste or deletion goes as soon as another cell is chosen; that of a
    // refused editor stays with it.
    if (!m_refusedEditor)
        hideRefusal();
    QTableView::currentChanged(current, previous);
}

void SheetView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex at = currentIndex();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // While a cell is being edited these keys belong to its editor and the delegate.
    if (at.isValid() && state() != QAbstractItemView::EditingState) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            move(at.row(), at.column(), shift ? Move::Up : Move::Down);
            return;
        case Qt::Key_Tab:
            move(at.row(), at.column(), Move::Right);
            return;
        case Qt::Key_Backtab:
            move(at.row(), at.column(), Move::Left);
            return;
        case Qt::Key_Delete:
            clearCurrent();
            return;
        default:
            break;
        }
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    // Handled here because the base class would copy the current cell alone.
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    QTableView::keyPressEvent(event);
}

// Empties the current cell, not the whole selection. The model decides whether an empty value is
// acceptable there.
void SheetView::clearCurrent()
{
    const QModelIndex at = currentIndex();
    if (!m_sheet || !at.isValid() || !(at.flags() & Qt::ItemIsEditable))
        return;
    const Esito esito = m_sheet->setCells(at.row(), at.column(), {{QString()}});
    if (!esito.ok()) {
        showRefusal(at, esito.errore);
        return;
    }
    hideRefusal();
    emit accepted();
}

void SheetView::pasteText(const QString &text)
{
    const QModelIndex at = currentIndex();
    const QList<QStringList> block = SheetModel::blockFromText(text);
    if (!m_sheet || !at.isValid() || block.isEmpty())
        return;
    // Kept as plain numbers, because setCells may reset the model and leave the index pointing to
    // nothing.
    const int row = at.row();
    const int column = at.column();
    const Esito esito = m_sheet->setCells(row, column, block);
    if (!esito.ok()) {
        showRefusal(model()->index(row, column), esito.errore);
        return;
    }
    hideRefusal();
    emit accepted();
    // The block stays selected, as a spreadsheet leaves it.
    int width = 0;
    // Pasted lines may differ in length; the longest gives the width of the selection.
    for (const QStringList &line : block)
        width = std::max(width, int(line.size()));
    // Three lines of two cells pasted at row 4, column 1 end at row 6, column 2; the minimums keep
    // the corner inside the table.
    const QModelIndex last =
        model()->index(std::min(row + int(block.size()), model()->rowCount()) - 1,
                       std::min(column + width, model()->columnCount()) - 1);
    // The current cell is set first and without touching the selection, so that the block selected
    // next is not reduced to one cell.
    selectionModel()->setCurrentIndex(model()->index(row, column), QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(model()->index(row, column), last),
                             QItemSelectionModel::ClearAndSelect);
}

void SheetView::paste()
{
    pasteText(QApplication::clipboard()->text());
}

void SheetView::copy()
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    // Finds the rectangle around the selected cells, whatever order the indexes come in.
    int top = selected.first().row(), bottom = top;
    int left = selected.first().column(), right = left;
    for (const QModelIndex &index : selected) {
        top = std::min(top, index.row());
        bottom = std::max(bottom, index.row());
        left = std::min(left, index.column());
        right = std::max(right, index.column());
    }
    QList<QStringList> block;
    for (int r = top; r <= bottom; ++r) {
        QStringList line;
        // The text for editing is copied, not the displayed one, since that is the form setCells
        // takes back on a paste.
        for (int c = left; c <= right; ++c)
            line << model()->index(r, c).data(Qt::EditRole).toString();
        block << line;
    }
    QApplication::clipboard()->setText(SheetModel::textFromBlock(block));
}

void SheetView::showRefusal(const QModelIndex &index, const QString &message)
{
    m_refusalIndex = index;
    m_refusal->setText(message);
    placeRefusal();
    m_refusal->show();
    // Raised above the other children of the viewport, an open editor among them.
    m_refusal->raise();
    emit refused(message);
}

void SheetView::placeRefusal()
{
    // Without a refused cell the label is not touched, so the scrolling and layout calls below can
    // come at any time.
    if (!m_refusalIndex.isValid())
        return;
    const QRect cell = visualRect(m_refusalIndex);
    // In a viewport 500 wide a cell at 300 leaves 196 for the message. A cell at 450 would leave
    // 46, so the width becomes 120 and the label is drawn back to 380.
    const int width = std::max(120, std::min(360, viewport()->width() - cell.left() - 4));
    // The width is fixed first, because the height adjustSize finds depends on where the text
    // wraps.
    m_refusal->setFixedWidth(width);
    m_refusal->adjustSize();
    int top = cell.bottom() + 1;
    // With no room below the cell the message goes above it, but not past the top of the viewport.
    if (top + m_refusal->height() > viewport()->height())
        top = std::max(0, cell.top() - m_refusal->height() - 1);
    // Under its cell, but drawn back from the right edge of a narrow table so that it is read
    // whole.
    const int left = std::min(cell.left(), viewport()->width() - width);
    m_refusal->move(std::max(0, left), top);
}

void SheetView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // The message follows its cell when the table scrolls.
    placeRefusal();
}

void SheetView::updateGeometries()
{
    QTableView::updateGeometries();
    // A change in the size of the view or its headers moves the cell as well, so the message is
    // placed again.
    placeRefusal();
}

void SheetView::hideRefusal()
{
    // Forgetting the cell makes placeRefusal do nothing until the next refusal.
    m_refusalIndex = QPersistentModelIndex();
    m_refusal->hide();
}
