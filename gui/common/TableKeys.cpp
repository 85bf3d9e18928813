/*
 * Turns key presses on a rule table into spreadsheet moves and edits. The free functions do the
 * work and can also be called on their own. Key presses reach key_pressed through eventFilter. The
 * Ctrl+Tab check comes before the test for an open editor, so it works from inside one, while
 * plain Tab, Delete and Backspace act only when no editor is open. Cell moves use the columns in
 * their shown order and rows counted from 1, as the grid counts them. At the table's ends the
 * moves hand over to leave_table, and clearing goes through change_rows so it forms one undo step.
 */
#include "gui/common/TableKeys.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

#include "gui/common/RuleTableView.h"

namespace tessera::gui {
namespace {

// Reports Tab without modifiers as forward and Shift+Tab as backward. Shift+Tab may arrive as
// Key_Backtab or as Key_Tab with Shift, so both are taken. The keypad flag is masked out so it
// cannot spoil the comparison.
bool plain_tab(const QKeyEvent* event, bool& forward) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Tab && mods == Qt::NoModifier) {
        forward = true;
        return true;
    }
    if ((event->key() == Qt::Key_Backtab || event->key() == Qt::Key_Tab) && mods == Qt::ShiftModifier) {
        forward = false;
        return true;
    }
    return false;
}

// The table's columns as the user sees them, left to right, without the numbering column and hidden ones.
std::vector<int> shown_columns(const RuleTableView* view) {
    std::vector<int> columns;
    const QHeaderView* header = view->horizontalHeader();
    // Walks the header's visual positions and maps each to its logical column, so a column the
    // user dragged is listed where it is shown; logical column 0 is the numbering column.
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (c > 0 && !view->isColumnHidden(c))
            columns.push_back(c);
    }
    return columns;
}

// A cell can be emptied unless it is in the numbering column or is neither editable nor checkable.
// A list column counts only when its items include an empty string, so Delete writes only a value
// the drop-down offers.
bool can_be_emptied(const RuleTableView* view, const QModelIndex& index) {
    const RuleTableModel* model = view->rule_model();
    if (index.column() == 0 || !(model->flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    if (view->grid().column_kind(index.column()) == RuleGrid::ColumnKind::List)
        return model->column_items(index.column()).contains(QString());
    return true;
}

} // namespace

// The filter is a child of the view, so it lives exactly as long as the table it serves.
TableKeys::TableKeys(RuleTableView* view) : QObject(view), view_(view) {
    view->installEventFilter(this);
}

// Swallows a key press only when key_pressed handled it; every other event goes on as usual.
bool TableKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::KeyPress && key_pressed(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool TableKeys::key_pressed(QKeyEvent* event) {
    bool forward = true;
    if (is_leave_table_key(event, forward)) {
        // Commits the open editor's text before the focus moves out of the table.
        view_->commit_open_editor();
        leave_table(view_, forward);
        return true;
    }
    // Keys typed into an open editor are the editor's.
    if (view_->editing())
        return false;
    if (plain_tab(event, forward)) {
        tab_to_next_cell(view_, forward);
        return true;
    }
    // Keys with any other modifier, such as Ctrl+Delete or Shift+Backspace, are left to the view.
    if (event->modifiers() != Qt::NoModifier)
        return false;
    if (event->key() == Qt::Key_Delete) {
        clear_selected_cells(view_);
        return true;
    }
    if (event->key() == Qt::Key_Backspace) {
        const QModelIndex current = view_->currentIndex();
        // List is only a filler kind for the case with no current cell; the condition below checks
        // validity first anyway.
        const RuleGrid::ColumnKind kind =
            current.isValid() ? view_->grid().column_kind(current.column()) : RuleGrid::ColumnKind::List;
        if (current.isValid() && current.column() > 0 && kind == RuleGrid::ColumnKind::Text &&
            (view_->rule_model()->flags(current) & Qt::ItemIsEditable)) {
            // Opens the editor through the view, then empties it if the delegate opened a line
            // edit, so typing starts from nothing. Backspace is consumed even when no cell
            // qualifies.
            view_->edit(current);
            if (auto* line = qobject_cast<QLineEdit*>(view_->delegate()->open_editor()))
                line->clear();
        }
        return true;
    }
    return false;
}

// Accepts Ctrl alone or Ctrl+Shift (the keypad flag aside); Alt or Meta refuses the key. Forward
// needs Key_Tab without Shift, so Ctrl+Shift+Tab and a Ctrl+Backtab both go backward.
bool is_leave_table_key(const QKeyEvent* event, bool& forward) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (!(mods & Qt::ControlModifier) || (mods & ~(Qt::ControlModifier | Qt::ShiftModifier)))
        return false;
    if (event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab)
        return false;
    forward = event->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier);
    return true;
}

// Walks the focus chain from the view and takes the first widget that accepts Tab focus, is
// visible and enabled, and has no focus proxy. It skips the table's own children, such as an open
// editor, and widgets of other windows. The guard caps the walk at 10000 steps.
void leave_table(RuleTableView* view, bool forward) {
    QWidget* window = view->window();
    QWidget* w = view;
    // The focus chain is circular; a window whose only stop is the table keeps the focus where it is.
    for (int guard = 0; guard < 10000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == view)
            return;
        if (view->isAncestorOf(w) || w->window() != window)
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && !w->focusProxy()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

// Example: with shown columns {1,2,4}, three rows and the current cell at model row 0, column 4,
// row becomes 1 and pos 2. Forward, ++pos reaches 3, so the move goes to row 2, column 1; from row
// 3 it would leave the table instead.
void tab_to_next_cell(RuleTableView* view, bool forward) {
    const std::vector<int> columns = shown_columns(view);
    const QModelIndex current = view->currentIndex();
    const int rows = view->grid().row_count();
    if (columns.empty() || rows == 0) {
        leave_table(view, forward);
        return;
    }
    // Model rows start at 0 and grid rows at 1, hence the +1; with no current cell the walk starts
    // at row 1.
    int row = current.isValid() ? current.row() + 1 : 1;
    const auto at = std::find(columns.begin(), columns.end(), current.isValid() ? current.column() : -1);
    int pos = at == columns.end() ? -1 : int(at - columns.begin());
    if (forward) {
        if (!current.isValid() || pos < 0) {
            // From the numbering column (or nowhere) to the row's first cell.
            pos = 0;
        } else if (++pos == int(columns.size())) {
            if (row == rows)
                return leave_table(view, true);
            pos = 0;
            ++row;
        }
    } else {
        // From the first shown cell, or from the numbering column, backward goes to the previous
        // row's last cell. On row 1, or with no current cell, the focus leaves the table backward.
        if (!current.isValid() || pos <= 0) {
            if (row <= 1 || !current.isValid())
                return leave_table(view, false);
            pos = int(columns.size()) - 1;
            --row;
        } else {
            --pos;
        }
    }
    view->set_current_cell(row, columns[size_t(pos)]);
}

// Without a selection only the current cell is cleared, and cells that cannot be emptied are
// dropped first.
void clear_selected_cells(RuleTableView* view) {
    QModelIndexList cells = view->selectionModel()->selectedIndexes();
    if (cells.isEmpty() && view->currentIndex().isValid())
        cells << view->currentIndex();
    cells.erase(std::remove_if(cells.begin(), cells.end(),
                               [view](const QModelIndex& index) { return !can_be_emptied(view, index); }),
                cells.end());
    if (cells.isEmpty())
        return;
    // Starts first at the highest row and last at the lowest so min and max settle on the span;
    // model rows 2 and 5 give first 3, last 6 for change_rows.
    int first = view->grid().row_count();
    int last = 1;
    for (const QModelIndex& index : cells) {
        first = std::min(first, index.row() + 1);
        last = std::max(last, index.row() + 1);
    }
    RuleTableModel* model = view->rule_model();
    view->change_rows(first, last, [&] {
        for (const QModelIndex& index : cells) {
            switch (view->grid().column_kind(index.column())) {
            case RuleGrid::ColumnKind::CellCheck:
                // Check columns are unticked through the check-state role rather than given an
                // empty text.
                model->setData(index, Qt::Unchecked, Qt::CheckStateRole);
                break;
            case RuleGrid::ColumnKind::DataCheck:
                // "N" is an unticked box in every file, where an empty text is not.
                model->setData(index, QStringLiteral("N"), Qt::EditRole);
                break;
            default:
                model->setData(index, QString(), Qt::EditRole);
                break;
            }
        }
    });
}

} // namespace tessera::gui
